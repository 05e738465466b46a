// TZovaForm: the example files, the recently used files and the job list,
// the update check, the data-collection choice and the usage reports, the
// citation page, the about window and the web links. The rules live in
// app/shell; this file shows their answers. Outside services are settings:
// without an address a command says so and sends nothing.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "alignment/explorer_aligning.h"
#include "app/service_windows.h"
#include "app/shell/citations.h"
#include "app/shell/example_files.h"
#include "app/shell/job_queue.h"
#include "app/shell/service_settings.h"
#include "app/shell/update_check.h"
#include "app/shell/usage_reports.h"
#include "app/zova_form.h"
#include "browser/ui/zova_browser_frm.h"
#include "common/environment_info.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/file_utils.h"
#include "common/main_menu_preferences.h"
#include "common/private_files.h"
#include "common/string_utils.h"
#include "common/version.h"
#include "common/zova_switches.h"
#include "common/zova_thread.h"
#include "divtime/chronora_api.h"
#include "divtime/chronora_studies_export.h"
#include "editor/recently_used_files.h"
#include "launch/launch_results.h"
#include "platform/dialogs.h"
#include "platform/document_opener.h"
#include "platform/replace_file.h"
#include "platform_qt/command_dialog.h"
#include "platform_qt/qt_text.h"
#include "results/summary/analysis_summary.h"
#include "results/summary/usage_record.h"
#include "results/ui/write_output_dlg.h"

namespace zova {

namespace {
// A prepared usage record goes out only with a site and the user's consent.
void UploadUsageRecordWithConsent(const std::string& Json) {
  // Address and consent are read anew for each record, so a choice changed while the program runs
  // counts from the next record on. By the time QueueUsageRecord is called consent has been
  // tested, hence the plain true.
  const std::string site = ServiceSettings().Website;
  if (site.empty() || !CollectUsageDataIsAllowed()) return;
  QueueUsageRecord(Json, true, site);
}
}  // namespace

namespace {

constexpr char RecentFilesFile[] = "Private/Ini/ZovaMainMruFiles.txt";

// An empty file name asks for the folder itself. Callers join file names straight onto the result,
// and QueueChoiceReport takes an empty result to mean there is nowhere to keep its state.
std::string GlobalFolder() { return GetZovaGlobalFile("", false); }

// Runs the update check off the window's thread. It works on its own copies of the address and the
// ignore file's path, so it needs nothing from the window while it runs.
class TUpdateThread : public TZOVAThread {
 public:
  TUpdateThread(std::string Website, std::string IgnoreFile)
      : FWebsite(std::move(Website)), FIgnoreFile(std::move(IgnoreFile)) {}
  // Filled by Execute and read only in the OnTerminate handler. That handler passes it on by
  // reference, so the thread object has to outlive the whole of UpdateThreadDone, its dialog
  // included.
  TUpdateCheckResult Result;

 protected:
  void Execute() override { Result = RunUpdateCheck(FWebsite, FIgnoreFile); }

 private:
  std::string FWebsite, FIgnoreFile;
};

// Queues a report of the user's yes or no. Unlike a usage record it also goes out for a no: the
// choice is part of the report, not a condition for sending it.
void QueueChoiceReport() {
  const std::string site = ServiceSettings().Website;
  const std::string folder = GlobalFolder();
  if (site.empty() || folder.empty() || !ChoiceReportDue(folder)) return;
  // The choice and the identifier are fetched before the job is queued and captured by value, so
  // the job reports the choice as it stood here, even if it runs much later.
  const bool allowed = CollectUsageDataIsAllowed();
  const std::string guid = GetGuidString();
  ReportQueue().Add([site, folder, allowed, guid](const std::function<bool()>& Cancel) {
    SendChoiceReport(site, folder, allowed, guid, {}, Cancel);
  });
}

}  // namespace

// ---- Start-up ----

void TZovaForm::CreateServiceActions() {
  NewAction(
      "ExampleFilesAction", "E&xamples", [this] { ExampleFilesActionExecute(); },
      "Copy the example data to your documents and open one", "folder-documents");
  NewAction(
      "ExamplesBtn", "Examples", [this] { ExamplesBtnClick(); }, "Open an example data file", "folder-documents");
  NewAction(
      "UpdatesBtn", "Updates", [this] { UpdatesBtnClick(); }, "Check for a newer version of ZOVA",
      "software-update-available");
  NewAction(
      "CitationBtn", "Citation", [this] { CitationBtnClick(); }, "How to cite ZOVA", "accessories-text-editor");
  NewAction(
      "AboutWindowAction", "&About", [this] { AboutWindowActionExecute(); }, "Display the about window", "help-about");
  NewAction(
      "DataCollectPrefsAction", "Usage Data Collection...", [this] { ShowDataCollectionSettings(); },
      "Change whether ZOVA may collect anonymous usage data");
  // The address is looked up at the click, not here, so these commands may be created before
  // EnableStartupServices has read the settings.
  NewAction("ZOVAWebsiteAction", "ZOVA website",
            [this] { OpenServiceUrl(ServiceSettings().Website, "", "ZOVA web-site", "Website"); });
  NewAction(
      "ChronoraWebsiteAction", "Chronora website",
      [this] { OpenServiceUrl(ServiceSettings().Chronora, "", "Chronora web-site", "Chronora"); },
      "Go to the Chronora webpage.");
  NewAction(
      "OnlineManualAction", "ZOVA &Online Manual",
      [this] {
        OpenServiceUrl(ServiceSettings().Website, "/web_help/index.htm", "ZOVA web-site", "Website", "failed to open ");
      },
      "Open the online manual.");
  NewAction("AskZovaAssistantAction", "Ask &ZOVA Assistant",
            [this] { OpenServiceUrl(ServiceSettings().Assistant, "", "assistant", "Assistant"); });
  NewAction(
      "BugReportBtn", "Report a Bug", [this] { BugReportBtnClick(); }, "Report a problem to the makers of ZOVA",
      "dialog-warning");
  // The divergence-time service's pages in the program's own browser.
  struct TChronoraPage {
    const char* Action;
    const char* Caption;
    const char* Path;
    const char* Tab;
  };
  // Each path starts with a slash and is appended to the service address unchanged: the Timeline
  // entry opens the address followed by "/search/goto_timeline" in a tab named "Timeline".
  static constexpr TChronoraPage pages[] = {{"NodeTimeAction", "Node Time (pair)", "/#pairwise_search", "Pair Time"},
                                            {"TimelineAction", "Timeline", "/search/goto_timeline", "Timeline"},
                                            {"DivizezoAction", "Divizezo", "/search/goto_divizezo", "Divizezo"}};
  for (const TChronoraPage& p : pages) {
    // The row is captured by value. Its pointers lead to string literals, so they stay valid for
    // as long as the action exists.
    NewAction(p.Action, p.Caption, [this, p] {
      const std::string service = ServiceSettings().Chronora;
      if (service.empty()) {
        Dialogs().ShowMessage(ServiceNotSetMessage("Chronora web-site", "Chronora"));
        return;
      }
      try {
        CreateNewChromiumBrowserWindow(bmBrowser, this, false)->GoToUrl(service + p.Path, p.Tab);
      } catch (const std::exception& e) {
        ShowCommandError("Oh no! An error occurred when displaying the web browser: ", e);
      }
    });
  }
  FPrefMenu.OnDataCollectionClicked = [this](const TPreferenceItem&) {
    Queue([this] { ShowDataCollectionSettings(); });
  };
}

// Reads the service addresses first, then installs the hooks. A settings file that cannot be read
// costs only a warning: the hooks below are still installed, and they look up address and consent
// when they are called.
void TZovaForm::EnableStartupServices() {
  FStartupServices = true;
  try {
    TServiceSettings s = ReadServiceSettings(GetPrivateFile(PreferencesFileRelativePath, true));
    SetServiceSettings(s);
    // An empty website leaves the address already in use alone, whereas the Chronora address is
    // handed on even when it is empty.
    if (!s.Website.empty()) SetWebsiteUrl(s.Website);
    SetChronoraBaseUrl(s.ChronoraApi);
  } catch (const std::exception& e) {
    Dialogs().MessageDlg(std::string("The web addresses of the settings file could not be read: ") + UserErrorText(e),
                         TMsgDlgType::mtWarning, {mbOK}, 0);
  }
  // The divergence-time service's studies are a workbook: no text, FASTA or CSV.
  SetChronoraStudiesPrompt([](std::string& FileName) {
    // This is the one shared output dialog, which PromptUserWriteOutput uses without being given
    // it. The formats switched off for this question must be switched on again afterwards, or
    // later exports of other results would lack them.
    TWriteOutputDlg& Dlg = WriteOutputDlg();
    for (TExportType k : {EXfasta, EXtext, EXcsvDisp}) Dlg.Disallow(k);
    const TExportType Chosen = PromptUserWriteOutput(FileName, true, EXnone);
    for (TExportType k : {EXfasta, EXtext, EXcsvDisp}) Dlg.Allow(k);
    return Chosen;
  });
  SetUsageUploaders(
      [](const IAnalysisSummary* Summary) {
        // The cast gives null for another kind of summary, which is then not reported. Site and
        // consent are tested here as well as in the upload helper, so that no record is even built
        // when it could not be sent.
        auto* s = dynamic_cast<const TAnalysisSummary*>(Summary);
        if (!s || ServiceSettings().Website.empty() || !CollectUsageDataIsAllowed()) return;
        UploadUsageRecordWithConsent(GetUsageDataAsJsonString(const_cast<TAnalysisSummary&>(*s), false));
      },
      [](const std::string& Command, TSnTokenCode DataType, const std::vector<std::string>& Settings) {
        UploadUsageRecordWithConsent(GetSimpleCommandUsageJson(Command, DataType, Settings));
      });
  SetAlignUsageSink(UploadUsageRecordWithConsent);
}

// ---- Examples ----

void TZovaForm::ExampleFilesActionExecute() {
  if (IsPrototyper) {
    Dialogs().ShowMessage(
        "Cannot open example files in PROTOTYPE mode. Click the ANALYZE button to unlock this feature");
    return;
  }
  ExamplesBtnClick();
}

// Brings the example folder up to date, lets the user pick a file in it and opens that file.
// Errors thrown on the way end in one message instead of leaving the command.
void TZovaForm::ExamplesBtnClick() {
  try {
    const TExampleFiles examples;
    const TExampleCopyResult copied = examples.CheckExampleFiles();
    // An incomplete copy only warns, because examples already in the folder can still be opened.
    // Only a missing folder, tested next, ends the command.
    if (!copied.Ok) Dialogs().MessageDlg(ExampleCopyWarning(copied), TMsgDlgType::mtWarning, {mbOK}, 0);
    const std::string folder = examples.ExampleFilesFolderName();
    std::error_code ec;
    // With the error code argument the test does not throw: a folder that cannot be examined
    // counts as missing and gets the same message.
    if (!std::filesystem::is_directory(folder, ec)) {
      Dialogs().ShowMessage("Oh no! The example files directory (" + folder +
                            ") does not exist. Please ensure that you have permission to write to this directory");
      return;
    }
    TFileDialogRequest request;
    request.Title = "Open a File";
    request.Filter = "All Files|*.*|ZOVA Files|*.zov";
    request.InitialDir = folder;
    const std::string file = ChooseFile(request);
    if (file.empty()) return;
    // The extension is passed in lower case, the form SetProtoDataType uses too, so a file ending
    // in ".ZOV" is opened like one ending in ".zov".
    OpenFile(file, LowerCase(ExtractFileExt(file)), TOpenFrom::OOther);
  } catch (const std::exception& e) {
    ShowCommandError("Oh no! An error has occurred: ", e);
  }
}

// ---- Recently used files ----

void TZovaForm::InitRecentlyUsedFiles() {
  try {
    FRecentFiles = std::make_unique<TRecentlyUsedFilesList>(GetPrivateFile(RecentFilesFile, false));
    FRecentFiles->Load();
  } catch (const std::exception& e) {
    // The replacement list is not loaded, so it starts empty, but FRecentFiles is set and files
    // opened later can still be recorded.
    FRecentFiles = std::make_unique<TRecentlyUsedFilesList>(GetPrivateOutputFile(RecentFilesFile));
    Dialogs().MessageDlg(
        std::string("The list of recently used files could not be read and starts empty: ") + UserErrorText(e),
        TMsgDlgType::mtWarning, {mbOK}, 0);
  }
  // The list works without a menu, so it is loaded before this test. With a menu, the items are
  // rebuilt in the list's order.
  if (!FRecentFilesMenu) return;
  FRecentFilesMenu->clear();
  for (int32_t i = 0; i < FRecentFiles->GetCount(); ++i) AddRecentFileItem(FRecentFiles->GetItem(i)->FullName);
  FRecentFilesMenu->setEnabled(FRecentFiles->GetCount() > 0);
}

// The item shows the bare file name, so two files of the same name in different folders look
// alike. The tool tip holds the full path, and RecentlyUsedFilesItemClick finds the item by it:
// changing the tool tip's text breaks that removal.
void TZovaForm::AddRecentFileItem(const std::string& FileName) {
  QAction* a = FRecentFilesMenu->addAction(ToQString(ExtractFileName(FileName)));
  a->setToolTip(ToQString(FileName));
  a->setStatusTip(ToQString(FileName));
  // The click goes through Queue because its handler may remove this very action, and a rebuild of
  // the menu deletes its actions. The path is captured by value, so it does not depend on the
  // item.
  connect(a, &QAction::triggered, this,
          [this, FileName] { Queue([this, FileName] { RecentlyUsedFilesItemClick(FileName); }); });
}

void TZovaForm::AppendToRecentlyUsedFiles(const std::string& FileName) {
  if (!FRecentFiles || FileName.empty()) return;
  // When the list reports no addition, neither the file nor the menu is touched.
  if (!FRecentFiles->Add(FileName)) return;
  try {
    FRecentFiles->Save();
  } catch (const std::exception&) {
    // The menu still lists it for this run.
  }
  if (!FRecentFilesMenu) return;
  // The whole menu is rebuilt instead of gaining one item, so that its order and length follow the
  // list.
  FRecentFilesMenu->clear();
  for (int32_t i = 0; i < FRecentFiles->GetCount(); ++i) AddRecentFileItem(FRecentFiles->GetItem(i)->FullName);
  FRecentFilesMenu->setEnabled(true);
}

void TZovaForm::RecentlyUsedFilesItemClick(const std::string& FileName) {
  std::error_code ec;
  // A folder, a missing file and a path that cannot be examined all fail this test and are
  // reported as not found.
  if (std::filesystem::is_regular_file(FileName, ec)) {
    ProcessFile(FileName);
    return;
  }
  Dialogs().ShowMessage("Uh oh! Cannot find the file specified: " + FileName);
  // A negative result means the list did not hold the file, so there is nothing to save and no
  // item to take out.
  if (!FRecentFiles || FRecentFiles->Remove(FileName) < 0) return;
  try {
    if (FRecentFiles->GetCount() > 0) FRecentFiles->Save();
  } catch (const std::exception&) {
  }
  // actions() returns a copy of the menu's list, so taking an action out inside the loop is
  // allowed. The list holds a path at most once in the menu's eyes, and the loop stops at the
  // first match.
  for (QAction* a : FRecentFilesMenu->actions())
    if (a->toolTip() == ToQString(FileName)) {
      FRecentFilesMenu->removeAction(a);
      a->deleteLater();
      break;
    }
  FRecentFilesMenu->setEnabled(!FRecentFilesMenu->actions().isEmpty());
}

// ---- Job results ----

void TZovaForm::InitJobQueue() {
  FJobQueue = std::make_unique<TJobQueueList>(GetPrivateFile(JobQueueFile, false));
  FJobQueue->Load();
  if (!FJobResultsMenu) return;
  FJobResultsMenu->clear();
  for (const std::string& id : FJobQueue->Ids()) AddJobItem(id);
  // With no jobs the whole submenu is hidden, unlike the recent files menu, which stays visible
  // but disabled. UpdateJobQueueList shows it again with the first job.
  FJobResultsMenu->menuAction()->setVisible(FJobQueue->GetCount() > 0);
}

void TZovaForm::AddJobItem(const std::string& JobId) {
  QAction* a = FJobResultsMenu->addAction(ToQString(JobId));
  // No Queue is needed here: the handler opens a page and leaves the menu as it is.
  connect(a, &QAction::triggered, this, [this, JobId] { JobQueueMenuItemClick(JobId); });
}

void TZovaForm::UpdateJobQueueList(const std::string& JobId) {
  // A job the list does not take gets no second menu item. If saving fails below, the job is still
  // offered for the rest of this run.
  if (!FJobQueue || !FJobQueue->Add(JobId)) return;
  try {
    FJobQueue->Save();
  } catch (const std::exception&) {
  }
  if (!FJobResultsMenu) return;
  AddJobItem(JobId);
  FJobResultsMenu->menuAction()->setVisible(true);
}

void TZovaForm::JobQueueMenuItemClick(const std::string& JobId) {
  const std::string service = ServiceSettings().Datamonkey;
  if (service.empty()) {
    Dialogs().ShowMessage(ServiceNotSetMessage("codon-selection service", "Datamonkey"));
    return;
  }
  // An empty address means the identifier cannot form a result page, so the user is told and no
  // browser window is created.
  const std::string address = JobResultAddress(service, JobId);
  if (address.empty()) {
    Dialogs().ShowMessage("The job identifier \"" + JobId + "\" cannot name a result page.");
    return;
  }
  try {
    TZovaBrowserFrm* w = CreateNewChromiumBrowserWindow(bmDefaultBrowser, this, false);
    w->GoToUrl(address, "Datamonkey - SLAC");
  } catch (const std::exception& e) {
    ShowCommandError("Oh no! An error occurred when displaying the web browser: ", e);
  }
}

// ---- Update check ----

void TZovaForm::UpdatesBtnClick() {
  // UpdateThreadDone clears the running flag before it shows its offer, so the flag cannot tell
  // that an offer is still open. The dialog is a child of this window and is found that way, then
  // brought forward instead of starting another check.
  if (auto* open = findChild<TUpdatesDlg*>(); open && open->isVisible()) {
    open->raise();
    open->activateWindow();
    return;
  }
  LaunchUpdateThread(true);
}

void TZovaForm::LaunchUpdateThread(bool UserAsked) {
  // One check at a time: a request during a running check is dropped, and the running one keeps
  // its own UserAsked value.
  if (FUpdateCheckRunning) return;
  try {
    auto* thread = new TUpdateThread(ServiceSettings().Website, GetPrivateFile(IgnoreUpdatesFile, false));
    thread->FreeOnTerminate = true;
    // The window may close before the check ends. The guarded pointer is then null and the result
    // is dropped.
    QPointer<TZovaForm> self(this);
    thread->OnTerminate = [self, UserAsked](TZOVAThread* Sender) {
      if (self) self->UpdateThreadDone(static_cast<TUpdateThread*>(Sender)->Result, UserAsked);
    };
    // Set before Start, because a check that ends at once clears the flag again, and setting it
    // afterwards would block later checks. If Start throws, the handler below resets it.
    FUpdateCheckRunning = true;
    thread->Start();
  } catch (const std::exception& e) {
    FUpdateCheckRunning = false;
    ShowCommandError("ZOVA encountered an error when checking for updates: ", e);
  }
}

void TZovaForm::UpdateThreadDone(const TUpdateCheckResult& Result, bool UserAsked) {
  // Cleared first, so that an error further down cannot block later checks.
  FUpdateCheckRunning = false;
  try {
    // The notice depends on the result and on whether the user asked. A kind other than Message or
    // Offer shows nothing.
    const TUpdateNotice notice = UpdateCheckNotice(Result, UserAsked);
    if (notice.Kind == TUpdateNotice::Message) {
      Dialogs().ShowMessage(notice.Text);
    } else if (notice.Kind == TUpdateNotice::Offer) {
      FDownloadUrl = Result.DownloadUrl;
      TCommandDialog<TUpdatesDlg> dlg(this);
      dlg->ShowOffer(notice.Header, notice.Lines, Result.DownloadUrl);
      int answer = QDialog::Rejected;
      // The order of the tests matters: when Run returns false the dialog is gone with its window
      // and its check box must not be read. Declining with the box ticked stores this build's code
      // in the file the next TUpdateThread is given; accepting stores nothing, ticked or not.
      if (dlg.Run(&answer) && answer != QDialog::Accepted && dlg->IgnoreUpdateCheckBox->isChecked())
        SetIgnoreThisUpdate(GetPrivateFile(IgnoreUpdatesFile, false), Result.BuildCode);
    }
  } catch (const std::exception& e) {
    ShowCommandError("Notice: ZOVA tried checking for updates but encountered an error: ", e);
  }
}

// ---- Data collection ----

void TZovaForm::CheckDataCollectionSettings() {
  // Once the question has been settled, later calls in this run return here without reading the
  // preferences again.
  if (FDataCollectPrefsUpdated) return;
  try {
    if (!CheckIfDataCollectPrefSpecified()) {
      // The flag is not set here, because ShowDataCollectionSettings sets it itself, and only if
      // its dialog ran to an end.
      ShowDataCollectionSettings();
      return;
    }
    FDataCollectPrefsUpdated = true;
  } catch (const std::exception& e) {
    ShowCommandError("Application error when checking data collection preferences: ", e);
  }
}

void TZovaForm::ShowDataCollectionSettings() {
  try {
    const std::string folder = GlobalFolder();
    // Over the window the user sees: a file named at start opens its window
    // before this first-start question, and a question owned by the main
    // window stood hidden behind it, blocking every window.
    QWidget* front = QApplication::activeWindow();
    // No window of the program may be active, and a modal one is no fit owner either; the main
    // window then takes its place.
    if (!front || !front->isVisible() || front->isModal()) front = this;
    // Modal, it stays over any window that shows while it waits.
    TCommandDialog<TDataCollectionSettingsForm> form(front);
    TDemographics answers;
    {
      std::ifstream in(folder + DemographicsFileName, std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      std::string error;
      // Without a file the stream is in a failed state, parsing is skipped and the answers keep
      // their defaults.
      if (in) LoadFeedbackFromJSON(text.str(), answers, error);  // a damaged file leaves boxes unticked
    }
    // No value means the question was never answered, which the form can thus tell from an earlier
    // no.
    form->SetCurrentOptions(
        CheckIfDataCollectPrefSpecified() ? std::optional<bool>(CollectUsageDataIsAllowed()) : std::nullopt, answers);
    // The choice must be saved first: QueueChoiceReport takes no argument but reads the saved
    // preference again, so a later save would make it report the previous choice.
    form->OnSave = [folder](bool Allowed, const TDemographics& Answers) {
      SaveDataCollectPrefs(Allowed);
      SaveUserType(UserTypeString(Allowed, Answers));
      UpdatePreferencesMainMenu(PrefCollectUsageData, Allowed, PrefBoolToStr(Allowed));
      if (UpdateServerWithPrefs(folder, Allowed)) QueueChoiceReport();
      const std::string json = GetFeedbackJSON(GetGuidString(), Answers);
      std::string error;  // the answers still go out below; the local copy only fills the boxes next time
      ReplaceFileText(folder + DemographicsFileName, json + '\n', error);
      // The questionnaire goes out only with consent.
      QueueUsageRecord(json, Allowed, ServiceSettings().Website);
    };
    // Gone with the window it was asked over (maybe this one): nothing was asked.
    if (!form.Run(nullptr, this)) return;
    // Set however the dialog ended, so the question is not repeated in this run. If no choice was
    // saved, CheckDataCollectionSettings asks again at the next one.
    FDataCollectPrefsUpdated = true;
  } catch (const std::exception& e) {
    ShowCommandError("Application error when updating data collection preferences: ", e);
  }
}

void TZovaForm::UploadUserPref() { QueueChoiceReport(); }

// ---- Citation, about and links ----

void TZovaForm::CitationBtnClick() {
  try {
    TZovaBrowserFrm* w = CreateNewChromiumBrowserWindow(bmCitation, this, false);
    // A missing window is turned into an exception so that it ends in the same message as other
    // failures.
    if (!w) throw EZovaError("Failed to create chromium browser");
    w->LoadHtmlFromString(GetCitationHtmlString(WEBSITE_URL()));
    w->resize(750, 375);
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(UserErrorText(e, "Could not show the citation"));
  }
}

void TZovaForm::AboutWindowActionExecute() {
  TCommandDialog<TAboutBox> about(this);
  about->OnDeveloperSettings = [this] { DevSettingsActionExecute(); };
  static_cast<void>(about.Run());  // nothing follows it
}

// What and Key only fill the message for an address that is not set. The online manual, for
// example, opens the website address plus "/web_help/index.htm"; if that throws, the user sees
// "failed to open ", the full address and the reason in brackets.
void TZovaForm::OpenServiceUrl(const std::string& Service, const std::string& Path, const std::string& What,
                               const std::string& Key, const std::string& FailurePrefix) {
  if (Service.empty()) {
    Dialogs().ShowMessage(ServiceNotSetMessage(What, Key));
    return;
  }
  const std::string url = Service + Path;
  try {
    DocumentOpener().OpenUrl(url);
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(FailurePrefix + url + " (" + UserErrorText(e) + ")");
  }
}

}  // namespace zova
