// TZovaForm: creation, showing and activation, the close query and its
// questions, destruction.
#include "app/zova_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QLabel>
#include <QPrinter>
#include <QStatusBar>
#include <QTimer>
#include <clocale>
#include <cstdio>
#include <filesystem>

#include "alignment/alignment_file_opener.h"
#include "alignment/ui/align_edit_main_form.h"
#include "analysis/progress/runtime_progress.h"
#include "analysis/progress/ui/runtime_progress_dlg.h"
#include "app/image_form.h"
#include "app/menu_renderer.h"
#include "app/shell/active_data_rules.h"
#include "app/shell/job_queue.h"
#include "app/shell/quit_silence.h"
#include "app/shell/time_tree_commands.h"
#include "app/unique_instance.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/file_utils.h"
#include "common/main_menu_preferences.h"
#include "common/private_files.h"
#include "common/version.h"
#include "common/zova_switches.h"
#include "common/zova_thread.h"
#include "data/input_seq_data.h"
#include "editor/recently_used_files.h"
#include "editor/ui/editor_form.h"
#include "explorers/ui/dist_data_explorer.h"
#include "explorers/ui/gene_domain_dlg.h"
#include "explorers/ui/seq_data_explorer.h"
#include "explorers/ui/taxa_gps_dlg.h"
#include "launch/ui/analysis_wizard_form.h"
#include "links/iqtree_wizard_rules.h"
#include "links/qvl_linker.h"
#include "links/ui/applink_options_manager.h"
#include "links/ui/qvl_ophrix_run.h"
#include "platform/data_change_hold.h"
#include "platform/dialogs.h"
#include "platform_qt/command_dialog.h"
#include "platform_qt/qt_text.h"
#include "platform_qt/quit_asked_window.h"
#include "platform_qt/window_tray.h"
#include "treeexplorer/ui/tree_view_form.h"
#include "trees/tree_loader.h"

namespace zova {

TZovaForm* ZovaForm = nullptr;

// ---- Creation ----

TZovaForm::TZovaForm(QWidget* Parent) : QMainWindow(Parent) {
  setObjectName(QStringLiteral("ZovaForm"));
  ZovaForm = this;
  FMenuRenderer = std::make_unique<TMenuRenderer>();

  ZovaRunMode = zrmGui;
  IsPrototyper = false;
  FDataType = snNoToken;

  // Hands the file of a second launch to this copy.
  FUniqueInstance = std::make_unique<TUniqueInstance>();
  FUniqueInstance->OnOtherInstance = [this](const std::vector<std::string>& Args) { OnOtherInstance(Args); };
  FUniqueInstance->Enable();

  // Relative paths in dialogs start from the user's documents.
  {
    std::error_code ec;
    const std::string home = GetHomeDirectory();
    if (std::filesystem::is_directory(home, ec)) QDir::setCurrent(ToQString(home));
  }

  // Number texts never follow the user's locale (Qt adopted it for the C library).
  std::setlocale(LC_NUMERIC, "C");

  CreateActions();
  CreateLinkActions();
  CreateMenus();
  AssignContextHelpToMenus();
  CreateToolBars();
  CreateCentralPanel();

  // The main-menu preferences, then the item every run has.
  PrefMenu = &FPrefMenu;
  FPrefMenu.OnChange = [this] { RebuildPreferencesMenu(); };
  try {
    LoadMainMenuPreferencesOnCreate(GetPrivateFile(PreferencesFileRelativePath, true));
  } catch (const std::exception& e) {
    Dialogs().MessageDlg(std::string("The preferences could not be loaded: ") + UserErrorText(e),
                         TMsgDlgType::mtWarning, {mbOK}, 0);
  }
  const bool noProtoNote = CloseProtoTyperPopup();
  UpdatePreferencesMainMenu(PrefNoPrototyperNotification, noProtoNote, PrefBoolToStr(noProtoNote));

  InitRecentlyUsedFiles();
  InitJobQueue();
  ZovaGuiFormCreate();
  setAcceptDrops(true);

  // The readers and the data sets report here.
  class TOpenerHost : public IDataFileOpenerHost {
   public:
    explicit TOpenerHost(TZovaForm& Form) : F(Form) {}
    void UpdateMainWindow(const std::string& File, const std::string& Title, const std::string& Descr,
                          TSnTokenCode Type) override {
      F.UpdateMainWindow(File, Title, Descr, Type);
    }
    void SetActiveDataFileName(const std::string& FileName) override { F.SetActiveDataFileName(FileName); }
    std::string GetActiveDataFileName() const override { return F.GetActiveDataFileName(); }
    bool OpenTreeFile(const std::string& FileName) override { return F.OpenTreeFile(FileName); }
    bool OpenAlignmentSession(const std::string& FileName) override {
      return AlignmentExplorerOpener().OpenSessionAsActiveData(FileName);
    }
    void OpenFileAndFocus(const std::string& FileName, int32_t Line, int32_t Column) override {
      F.OpenFileAndFocus(FileName, Line, Column);
    }
    void OpenStringList(const TStringList& Lines, const std::string& Caption) override {
      F.OpenStringList(Lines, Caption);
    }
    // The Distance Data Explorer and its Taxa/Groups dialog.
    void CreateDistTaxaGpsDlg() override { CreateTaxaGpsDlg(&F); }
    void CreateDistDataExplorerViewState() override { zova::CreateDistDataExplorerViewState(); }
    void CreateDistDataExplorer(const std::string& Caption) override { CreateDistDataExplorerWindow(&F, Caption); }
    void InitializeDistDataExplorer() override { zova::InitializeDistDataExplorer(); }
    void ShowDistDataExplorer() override {
      if (V_DistDataExplorer && !IsPrototyper) V_DistDataExplorer->show();
    }
    void FreeDistDataExplorers() override { zova::FreeDistDataExplorers(); }
    void SeqExplorerRestored(std::unique_ptr<TSeqExplorerView> View) override {
      if (!View || !D_InputSeqData) return;
      RestoreSeqDataExplorer(&F, *View,
                             VER_ZOVA_WIN_CAPTION_PREFIX() + ": Sequence Data Explorer (" +
                                 ExtractFileName(D_InputSeqData->GetDataFileName()) + ")");
    }
    void DistExplorerRestored(std::unique_ptr<TDistExplorerView> View) override {
      if (View) RestoreDistDataExplorer(&F, *View, VER_ZOVA_WIN_CAPTION_PREFIX() + ": Distance Data Explorer");
    }

   private:
    TZovaForm& F;
  };
  class TDataHostAdapter : public IDataHost {
   public:
    explicit TDataHostAdapter(TZovaForm& Form) : F(Form) {}
    void SetExplorersDisabledForLargeData(bool Value) override { F.SetExplorersDisabledForLargeData(Value); }
    bool GetExplorersDisabledForLargeData() const override { return F.GetExplorersDisabledForLargeData(); }
    std::string GetDataTitle() const override { return F.GetDataTitle(); }
    std::string GetDataDescr() const override { return F.GetDataDescr(); }
    std::string GetDataFileName() const override { return F.GetDataFileName(); }

   private:
    TZovaForm& F;
  };
  // The text editor belongs to this window and closes with it.
  SetEditorOwner(this);
  FOpenerHost = std::make_unique<TOpenerHost>(*this);
  FDataHost = std::make_unique<TDataHostAdapter>(*this);
  SetDataFileOpenerHost(FOpenerHost.get());
  SetDataHost(FDataHost.get());
  SetTrayHost(this);
  // The progress windows of running calculations put their buttons here too:
  // the quit's question about running calculations counts them.
  class TWindowTrayAdapter : public IWindowTray {
   public:
    explicit TWindowTrayAdapter(TZovaForm& Form) : F(Form) {}
    void AddWindowToTray(QWidget* Form, bool, std::function<QString()>) override { F.AddWindowToTray(Form, false); }
    void RemoveWindowFromTray(QWidget* Form) override { F.RemoveWindowFromTray(Form); }

   private:
    TZovaForm& F;
  };
  FWindowTray = std::make_unique<TWindowTrayAdapter>(*this);
  SetWindowTray(FWindowTray.get());
  // The genetic code chosen in the sequence explorer is the program's.
  SetSeqExplorerCodeTableHandler([this](const std::string& Name, const std::string& Table) {
    SetCodeTableName(Name);
    SetCodeTable(Table);
  });

  EnableMenusForActiveDataType();
  EnableMenusForRunMode();
}

void TZovaForm::ZovaGuiFormCreate() {
  setWindowTitle(ToQString(VER_ZOVA_CAPTION()));
  FStatusPanel0->setText(ToQString("Build #" + VER_ZOVA_BUILD() + " " + ZovaPlatformName));
  FStatusPanel1->clear();
  resize(1180, 700);
  RestoreWindowProperties();
}

TZovaForm::~TZovaForm() {
  // The finished runs' files go with their links.
  SetIQTreeResultsSink({});
  IQTreeAppLinksList().Clear();
  SetQvlResultsSink({});
  QvlAppLinksList().Clear();
  FClosing = true;
  FDestroying = true;
  FMenuRenderer->Closing = true;
  // Newick readers still running report to this window: let them finish
  // first (a delete waits for its thread; the handler sees FDestroying).
  for (TZOVAThread* t : FNewickThreads) delete t;
  FNewickThreads.clear();
  try {
    DeleteRecoveryFile(NewickRecoveryFileName());
  } catch (...) {
    // A leftover recovery file is harmless.
  }
  // The explorers' view states outlive no window of this one.
  SetSeqExplorerCodeTableHandler({});
  FreeSeqDataExplorers();
  FreeDistDataExplorers();
  if (&DataFileOpenerHost() == FOpenerHost.get()) SetDataFileOpenerHost(nullptr);
  if (&DataHost() == FDataHost.get()) SetDataHost(nullptr);
  SetTrayHost(nullptr);
  if (WindowTray() == FWindowTray.get()) SetWindowTray(nullptr);
  if (PrefMenu == &FPrefMenu) PrefMenu = nullptr;
  FPrefMenu.OnChange = nullptr;
  if (ZovaForm == this) ZovaForm = nullptr;
}

void TZovaForm::ShowCommandError(const std::string& Prefix, const std::exception& E) {
  Dialogs().MessageDlg(Prefix + UserErrorText(E), TMsgDlgType::mtError, {mbOK}, 0);
}

void TZovaForm::Queue(std::function<void()> Work) {
  // A later step of the command under way: a file handed over meanwhile
  // waits for it (platform_qt/modal_wait.h).
  QTimer::singleShot(0, this, [Work = std::move(Work), Hold = TDataChangeHold()] { Work(); });
}

std::string TZovaForm::ChooseFile(const TFileDialogRequest& Request) {
  if (FileDialogHook) return FileDialogHook(Request);
  TCommandDialog<QFileDialog> dialog(this, ToQString(Request.Title), ToQString(Request.InitialDir));
  if (Request.Save) {
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
  } else {
    dialog->setFileMode(QFileDialog::ExistingFile);
  }
  const QStringList filters = QtFileFilter(Request.Filter).split(QStringLiteral(";;"), Qt::SkipEmptyParts);
  dialog->setNameFilters(filters);
  if (Request.FilterIndex >= 1 && Request.FilterIndex <= filters.size())
    dialog->selectNameFilter(filters[Request.FilterIndex - 1]);
  if (!Request.FileName.empty()) dialog->selectFile(ToQString(Request.FileName));
  if (!dialog.Answered() || dialog->selectedFiles().isEmpty()) return {};
  return dialog->selectedFiles().front().toStdString();
}

// ---- Showing and activation ----

void TZovaForm::showEvent(QShowEvent* Event) {
  QMainWindow::showEvent(Event);
  if (!FCommandLineHandled) {
    // After the window is up, so that questions have a parent to show over.
    Queue([this] { ProcessCommandLineParams(); });
  }
  if (ImageForm) ImageForm->UpdateImgList(this);
  StartServicesOnce();
}

void TZovaForm::changeEvent(QEvent* Event) {
  QMainWindow::changeEvent(Event);
  if (Event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

void TZovaForm::FormActivate() {
  UpdateMenuForPinupItems(FWindowsMenuItem, this);
  CheckForHighDPI();
  StartServicesOnce();
}

void TZovaForm::StartServicesOnce() {
  // The first showing of a normal run settles the data-collection choice,
  // reports it when the server does not know it yet, then checks for updates.
  if (!FStartupServices || FDataCollectPrefsUpdated || IsSessionTest) return;
  FStartupServices = false;
  Queue([this] {
    GetUserType();
    CheckDataCollectionSettings();
    UploadUserPref();
    if (FDataCollectPrefsUpdated && !IsPrototyper)
      QTimer::singleShot(1500, this, [this] { LaunchUpdateThread(false); });
  });
}

// ---- Closing ----
//
// A quit asks everything, then ends everything. Every question comes first,
// in this order: the running calculations, the exit, the text editor's,
// Tree Explorers' and Alignment Explorers' unsaved work, the data's unsaved
// selection, the workflow's steps, the other windows' own work (edited
// traces, tumour results), then the rest of the windows close.
// Until the last answer nothing is stopped, closed or released, so a No or
// a Cancel anywhere leaves the program as it was. Then every run is told to
// stop, the program waits for their threads to end (nothing more is asked
// and no result window opens: the quit silence), closes the windows,
// releases the data and ends.

void TZovaForm::closeEvent(QCloseEvent* Event) {
  if (!FQuitAnswered) {
    Event->ignore();
    // The questions come once this close request has returned; another close
    // while they are asked, or while the quit ends, is the same quit.
    if (!FQuitUnderWay) {
      FQuitUnderWay = true;
      Queue([this] { RunQuit(); });
    }
    return;
  }
  Event->accept();
  SaveWindowProperties();
  // The other windows are closed; a window that stays hidden (or a thread's
  // window) must not keep the program running.
  if (QuitHook)
    QuitHook();
  else
    QCoreApplication::quit();
  // Nothing runs after this but the program's end; a window shown again
  // (tests) starts its next quit afresh.
  FQuitAnswered = false;
  FQuitUnderWay = false;
  FQuitSilence.reset();
}

void TZovaForm::RunQuit() {
  bool answered = false;
  {
    // A run that ends on its own while the questions wait completes after
    // the last answer: silently if the user goes on, as usual if not.
    TCompletionHold completions;
    try {
      answered = AskQuitQuestions();
    } catch (const std::exception& e) {
      ShowCommandError("An application error has occurred: ", e);
    }
    if (answered) FQuitSilence = std::make_unique<TQuitSilence>();
  }
  if (!answered) {
    FQuitUnderWay = false;
    return;
  }
  try {
    EndForQuit();
  } catch (const std::exception& e) {
    // The user chose to quit: what could not be released goes with the
    // program, and nothing more is asked.
    std::fprintf(stderr, "ZOVA: %s\n", UserErrorText(e, "Closing ZOVA could not release everything").c_str());
  }
  FQuitAnswered = true;
  close();
}

bool TZovaForm::CalculationsRunning() const { return FProgressWindowCount > 0 || TRuntimeProgress::RunsGoingOn() > 0; }

bool TZovaForm::AskQuitQuestions() {
  // The workflow mode ends first: the data it set aside are back to be
  // asked about below (the editor only hides, keeping its steps).
  if (!CloseWorkflowEditorForQuit()) return false;
  // Prototyper mode asks only about the workflow's steps, which cannot be saved.
  if (IsPrototyper) return WorkflowStepsMayGo();
  if (CalculationsRunning() && !FCloseDespiteCalculations && !WarnUserThatCalculationsAreRunning()) return false;
  if (HasActiveData() && !ExitConfirmedForQuit()) return false;
  if (!AskResultWindowsForQuit()) return false;
  if (HasActiveData() && !FDataSessionHandled && !OfferToSaveChanges()) {
    FExitConfirmed = false;
    return false;
  }
  return WorkflowStepsMayGo() && CloseOtherWindowsForQuit();
}

bool TZovaForm::ExitConfirmedForQuit() {
  try {
    bool checked = false;
    std::string value;
    if (TryToGetPreferencesMainMenu(PrefExitWithoutConfirmation, checked, value) && checked) {
      UpdatePreferencesMainMenu(PrefExitWithoutConfirmation, true, "True");
      return true;
    }
  } catch (...) {
    // A damaged preference never keeps the program from closing.
    return true;
  }
  return FExitConfirmed || ConfirmCloseZova(false);
}

std::vector<QPointer<QWidget>> TZovaForm::OtherVisibleWindows() const {
  // Closing one window may close or delete others: guarded pointers.
  std::vector<QPointer<QWidget>> windows;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w != this && w->isVisible() && w->isWindow()) windows.emplace_back(w);
  return windows;
}

bool TZovaForm::AskResultWindowsForQuit() {
  if (EditorForm && EditorForm->isVisible() && !EditorForm->AskForQuit()) return false;
  // The trees first, then the alignments, whatever the order of the windows.
  const std::vector<QPointer<QWidget>> windows = OtherVisibleWindows();
  for (const QPointer<QWidget>& w : windows)
    if (auto* tree = qobject_cast<TTreeViewForm*>(w.data()); tree && !tree->AskForQuit()) return false;
  for (const QPointer<QWidget>& w : windows)
    if (auto* align = qobject_cast<TAlignEditMainForm*>(w.data()); align && !align->AskForQuit()) return false;
  return true;
}

bool TZovaForm::ClosesWithItsOwner(QWidget* Window) {
  // A run's window goes with its run, the data's windows with the data;
  // the windows asked about above close once every answer is in.
  return qobject_cast<TRuntimeProgressDlg*>(Window) || qobject_cast<TV_SeqDataExplorer*>(Window) ||
         qobject_cast<TV_DistDataExplorer*>(Window) || qobject_cast<TTaxaGpsDlg*>(Window) ||
         qobject_cast<TGeneDomainDlg*>(Window) || qobject_cast<TTreeViewForm*>(Window) ||
         qobject_cast<TAlignEditMainForm*>(Window) || Window == EditorForm;
}

bool TZovaForm::CloseOtherWindowsForQuit() {
  // The last step of the questions. The windows with work of their own are
  // all asked before any window closes (they close once every answer is
  // in); the others close now, and one kept open keeps the program running.
  const std::vector<QPointer<QWidget>> windows = OtherVisibleWindows();
  for (const QPointer<QWidget>& w : windows)
    if (auto* asked = dynamic_cast<IQuitAskedWindow*>(w.data()); asked && !asked->AskForQuit()) return false;
  for (const QPointer<QWidget>& w : windows)
    if (w && w->isVisible() && !ClosesWithItsOwner(w.data()) && !dynamic_cast<IQuitAskedWindow*>(w.data()) &&
        !w->close())
      return false;
  return true;
}

void TZovaForm::EndForQuit() {
  StopRunsForQuit();
  auto savePreferences = [] {
    try {
      SaveMainMenuPreferencesOnDestroy();
    } catch (...) {
      // A damaged preference file never keeps the program from closing.
    }
  };
  if (IsPrototyper) {
    savePreferences();
    return;
  }
  if (EditorForm && EditorForm->isVisible()) EditorForm->CloseAfterQuitAnswers();
  for (const QPointer<QWidget>& w : OtherVisibleWindows()) {
    if (auto* tree = qobject_cast<TTreeViewForm*>(w.data())) {
      tree->SetFormIsClosing(true);
      tree->CloseAfterQuitAnswers();
    } else if (auto* align = qobject_cast<TAlignEditMainForm*>(w.data())) {
      align->CloseAfterQuitAnswers();
    } else if (auto* asked = dynamic_cast<IQuitAskedWindow*>(w.data())) {
      asked->CloseAfterQuitAnswers();
    }
  }
  savePreferences();
  if (HasActiveData()) {
    FClosing = true;
    ClearData();
    CleanUpTempFiles();
  }
  for (const QPointer<QWidget>& w : OtherVisibleWindows())
    if (w) w->close();
}

void TZovaForm::StopRunsForQuit() {
  if (TRuntimeProgress::RunsGoingOn() == 0) return;
  TRuntimeProgress::StopEveryRunForQuit();
  // No thread is freed while it runs: the program waits for every run to
  // end, serving what their threads need of this one (their windows say
  // that they stop). The user's input waits too.
  QEventLoop loop;
  QTimer poll;
  poll.setInterval(10);
  connect(&poll, &QTimer::timeout, &loop, [&loop] {
    if (TRuntimeProgress::RunsGoingOn() == 0) loop.quit();
  });
  poll.start();
  loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void TZovaForm::CleanUpTempFiles() { CleanUpTempResultFiles(GetTemp()); }

bool TZovaForm::ConfirmCloseZova(bool DoNotAsk) {
  TCheckDialogRequest request;
  request.Msg = "Are you sure you want to close ZOVA?                ";
  request.Caption = "Closing ZOVA";
  request.CheckText = "Do not ask me when closing ZOVA again.";
  request.UseYesNoButtons = true;
  bool checked = DoNotAsk;
  FExitConfirmed = Dialogs().MessageDlgCheck(request, checked) == mrYes;
  UpdatePreferencesMainMenu(PrefExitWithoutConfirmation, checked, FExitConfirmed ? "True" : "False");
  return FExitConfirmed;
}

bool TZovaForm::WarnUserThatCalculationsAreRunning() {
  FCloseDespiteCalculations = true;
  return Dialogs().MessageDlg(
             "At least one calculation is currently running in ZOVA. Are you sure you want to close ZOVA?",
             TMsgDlgType::mtConfirmation, {mbYes, mbNo}, 0, "Confirm cancel calculation") == mrYes;
}

}  // namespace zova
