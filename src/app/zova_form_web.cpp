// TZovaForm: help, the web browser and the web import, and the unpacking of
// the manual and the option pages at start-up.
#include <QPointer>
#include <fstream>

#include "app/zova_form.h"
#include "browser/help_context.h"
#include "browser/help_files.h"
#include "browser/html_options.h"
#include "browser/ui/browser_services.h"
#include "browser/ui/zova_browser_frm.h"
#include "browser/web_links.h"
#include "common/error_handling.h"
#include "common/file_utils.h"
#include "common/private_files.h"
#include "common/string_utils.h"
#include "common/version.h"
#include "data/sequence_list.h"
#include "platform/dialogs.h"
#include "results/ui/write_output_dlg.h"

namespace zova {

namespace {


}  // namespace

// Connects the browser module to the main window, starts two background workers that prepare the
// help and web dialog files, and opens help and browser windows. The hooks capture nothing and
// look at the global ZovaForm when called, so they can be installed before it is set and give an
// empty or null result, or do nothing, while it is null. A worker reports back through OnTerminate
// to its Done method, which speaks up on failure alone. Help windows are then listed through
// AddWindowToTray, with the close-data button left as it is.
void TZovaForm::InstallBrowserServices() {
  InstallAlignmentExplorer();
  TBrowserHooks& h = BrowserHooks();
  h.MainWindow = [] { return static_cast<QWidget*>(ZovaForm); };
  h.DataFileNameOnly = [] { return ZovaForm ? ZovaForm->DataFileNameOnly() : std::string(); };
  h.ChooseFile = [](const std::string& Title, const std::string& Filter, const std::string& FileName, bool Save) {
    if (!ZovaForm) return std::string();
    TFileDialogRequest r;
    r.Title = Title;
    r.Filter = Filter;
    r.FileName = FileName;
    r.Save = Save;
    return ZovaForm->ChooseFile(r);
  };
  // A page's table is written as a spreadsheet or CSV, never as plain text.
  h.PromptUserWriteOutput = [](std::string& FileName, TExportType Default) {
    // The ban on EXtext spans this one prompt and is lifted before the choice is returned.
    // FileName goes in by reference, so the prompt can change it.
    WriteOutputDlg().Disallow(EXtext);
    const TExportType chosen = PromptUserWriteOutput(FileName, true, Default);
    WriteOutputDlg().Allow(EXtext);
    return chosen;
  };
  h.OpenFileAndFocus = [](const std::string& File, int32_t Line, int32_t Column) {
    if (ZovaForm) ZovaForm->OpenFileAndFocus(File, Line, Column);
  };
  h.DisplayHelpContents = [] {
    if (ZovaForm) ZovaForm->DisplayHelpContentsActionExecute();
  };
  // Comes after the hooks are assigned, so settings that fail to load cost none of them.
  try {
    LoadWebAddressSettings(GetPrivateFile(PreferencesFileRelativePath, true));
  } catch (const std::exception&) {
    // Without the settings file the default addresses stay.
  }
}

// ---- The manual and the option pages are unpacked in the background ----

void TZovaForm::CheckHelpFiles() {
  auto* thread = new TCheckHelpFilesThread(true);
  // The main window may be gone before the worker ends; the QPointer is then null and the result
  // is dropped.
  QPointer<TZovaForm> self(this);
  // Both this flag and OnTerminate are set before Start, so even a worker that ends at once is
  // reported and freed.
  thread->FreeOnTerminate = true;
  thread->OnTerminate = [self](TZOVAThread* Sender) {
    if (self) self->CheckHelpFilesDone(*static_cast<TCheckHelpFilesThread*>(Sender));
  };
  try {
    thread->Start();
  } catch (const std::exception& e) {
    // A worker that failed to start does not reach the end that would free it, so it is deleted by
    // hand here.
    delete thread;
    Dialogs().MessageDlg(std::string("Failed to initialize the help system: ") + UserErrorText(e), TMsgDlgType::mtError,
                         {mbOK}, 0);
  }
}

// The worker frees itself after this handler, so Thread is to be read here and not kept.
void TZovaForm::CheckHelpFilesDone(const TCheckHelpFilesThread& Thread) {
  if (!Thread.IsSuccess)
    Dialogs().MessageDlg(fmt::format("Application (build {}) error: failed to initialize the help system: {}",
                                     VER_ZOVA_BUILD(), Thread.LogText),
                         TMsgDlgType::mtError, {mbOK}, 0);
}

void TZovaForm::CheckWebDialogFiles() {
  auto* thread = new TWebDialogFilesThread(true);
  QPointer<TZovaForm> self(this);
  thread->FreeOnTerminate = true;
  // The cast holds because this handler is attached to a TWebDialogFilesThread and nothing else; a
  // handler shared between the two workers would need another way to tell them apart.
  thread->OnTerminate = [self](TZOVAThread* Sender) {
    if (self) self->CheckWebDialogFilesDone(*static_cast<TWebDialogFilesThread*>(Sender));
  };
  try {
    thread->Start();
  } catch (const std::exception& e) {
    delete thread;
    Dialogs().MessageDlg(std::string("Failed to initialize the web options dialogs system: ") + UserErrorText(e),
                         TMsgDlgType::mtError, {mbOK}, 0);
  }
}

void TZovaForm::CheckWebDialogFilesDone(const TWebDialogFilesThread& Thread) {
  if (!Thread.IsSuccess)
    Dialogs().MessageDlg(
        fmt::format("Application (build {}) error. Failed to initialize files for web options dialogs: {}",
                    VER_ZOVA_BUILD(), Thread.LogText),
        TMsgDlgType::mtError, {mbOK}, 0);
}

// ---- Help ----

void TZovaForm::DisplayHelpContentsActionExecute() {
  try {
    THelpFilesManager manager;
    const std::string start = manager.GetIndexFileName();
    // CheckHelpFiles is called only when the index page is not there. The message appears if that
    // call fails too; otherwise the path taken above is opened.
    if (!FileExistsNotDir(start) && !manager.CheckHelpFiles()) {
      Dialogs().MessageDlg(
          "Oh no! The help files are missing on your system. To view the ZOVA help, please go to " + WEBSITE_URL(),
          TMsgDlgType::mtError, {mbOK}, 0);
      return;
    }
    // Without a browser window nothing is listed.
    if (TZovaBrowserFrm* w = GetHelpBrowser(start)) AddWindowToTray(w, false);
  } catch (const std::exception& e) {
    Dialogs().MessageDlg(std::string("An error occurred when opening the help files: ") + UserErrorText(e) +
                             ". Please go to " + WEBSITE_URL() + " to view the help documentation",
                         TMsgDlgType::mtError, {mbOK}, 0);
  }
}

// The numeric context is first mapped to a keyword, which selects the topic; a null window adds no
// button.
void TZovaForm::ShowHelpTopicOfContext(int32_t HelpContext) {
  if (TZovaBrowserFrm* w = ShowContextSensitiveHelp(MapHelpContextToKeyword(HelpContext))) AddWindowToTray(w, false);
}

// ---- The web browser ----

void TZovaForm::QueryDatabankActionExecute() {
  try {
    CreateNewChromiumBrowserWindow(bmBrowser, this, false)->QueryGene(true);
  } catch (const std::exception& e) {
    ShowCommandError("An application error occurred when displaying the web browser: ", e);
  }
}

void TZovaForm::BLASTActionExecute() {
  try {
    CreateNewChromiumBrowserWindow(bmBrowser, this, false)->Blast("", true);
  } catch (const std::exception& e) {
    ShowCommandError("Oh no! An error occurred when displaying the web browser: ", e);
  }
}

void TZovaForm::ShowBrowserActionExecute() {
  try {
    // This command shows the window itself before asking for the page, while the databank and
    // BLAST commands leave everything after creation to the method they call.
    TZovaBrowserFrm* w = CreateNewChromiumBrowserWindow(bmBrowser, this, true);
    w->show();
    w->LoadPlaceholder(NcbiSiteUrl());
  } catch (const std::exception& e) {
    ShowCommandError("Oh no! An error occurred when launching the internal web browser: ", e);
  }
}

}  // namespace zova
