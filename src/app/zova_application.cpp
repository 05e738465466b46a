#include "app/zova_application.h"

#include <QDir>
#include <QFileInfo>
#include <exception>
#include <filesystem>
#include <memory>
#include <vector>

#include "analysis/progress/ui/progress_windows.h"
#include "analysis/tree_input_editor.h"
#include "analysis/ui/analysis_pref_dlg.h"
#include "app/app_result_display.h"
#include "app/image_form.h"
#include "app/proto_data_type_dlg.h"
#include "app/shell/file_dispatch.h"
#include "app/shell/start_options.h"
#include "app/unique_instance.h"
#include "app/zova_form.h"
#include "browser/ui/browser_services.h"
#include "browser/ui/html_options_dialog.h"
#include "common/error_handling.h"
#include "common/zova_switches.h"
#include "common/zova_thread.h"
#include "data/data_services.h"
#include "data/input_seq_data.h"
#include "explorers/ui/seq_explorer_install_host.h"
#include "formats/input_options_prompt.h"
#include "formats/install_seq_data.h"
#include "formats/ui/input_data_options_dlg.h"
#include "parsimony/ui/evo_paths_dlg.h"
#include "platform/dialogs.h"
#include "platform/display_info.h"
#include "platform/document_opener.h"
#include "platform/file_dialogs.h"
#include "platform/result_display.h"
#include "platform_qt/qt_dialogs.h"
#include "platform_qt/qt_display_info.h"
#include "platform_qt/qt_document_opener.h"
#include "platform_qt/qt_file_dialogs.h"
#include "platform_qt/modal_wait.h"
#include "platform_qt/qt_main_thread.h"
#include "platform_qt/window_placement.h"
#include "results/tables/output_choice.h"
#include "treeexplorer/ui/tree_input_form.h"
#include "treeexplorer/ui/tree_view_form.h"
#include "genedups/ui/gd_explorer_link.h"

namespace zova {

void InstallTimeTreeWizard();
void InstallAnalysisDispatch();
void InstallResultDisplay();

TZovaApplication::TZovaApplication(int& argc, char** argv)
    : QApplication(argc, argv),
      FDialogs(std::make_unique<TQtDialogs>()),
      FMainThread(std::make_unique<TQtMainThread>()),
      FInputOptionsPrompt(std::make_unique<TQtInputOptionsPrompt>()),
      FSeqDataInstallHost(std::make_unique<TSeqExplorerInstallHost>([] { return static_cast<QWidget*>(ZovaForm); })),
      FDisplayInfo(std::make_unique<TQtDisplayInfo>()),
      FDocumentOpener(std::make_unique<TQtDocumentOpener>()),
      FFileDialogs(std::make_unique<TQtFileDialogs>()) {
  setApplicationName(QStringLiteral("ZOVA12"));
  setApplicationDisplayName(QStringLiteral("ZOVA12"));
  SetDialogs(FDialogs.get());
  SetMainThread(FMainThread.get());
  SetInputOptionsPrompt(FInputOptionsPrompt.get());
  SetSeqDataInstallHost(FSeqDataInstallHost.get());
  InstallQtParsimDialogs();
  SetDisplayInfo(FDisplayInfo.get());
  SetDocumentOpener(FDocumentOpener.get());
  // Help opens the manual at its topic; result pages open in browser windows
  // and text pages in the text editor.
  InstallHelpContextTable();
  FDialogs->OnContextSensitiveHelp = [](const std::string& Topic) { ShowContextSensitiveHelp(Topic); };
  FResultDisplay =
      std::make_unique<TAppResultDisplay>([](const std::vector<std::string>& Lines, const std::string& Caption) {
        if (ZovaForm) ZovaForm->OpenStringList(TStringList(Lines), Caption);
      });
  SetResultDisplay(FResultDisplay.get());
  InstallLazyHtmlOptionsDialog();
  // Analyses whose user tree does not fit the data open the tree editor.
  SetTreeInputEditorFactory([] { return std::unique_ptr<ITreeInputEditor>(new TTreeInputForm()); });
  SetFileDialogs(FFileDialogs.get());
  // Tree results, tree files and tree sessions open in Tree Explorers.
  InstallTreeViewForms();
  InstallGeneDupsWizard();
  InstallLikelihoodResults();
  // The Clocks commands and the Tree Explorer's timing go through the wizard.
  InstallTimeTreeWizard();
  // Thread-count defaults of some analyses depend on the kind of active data.
  // Long loops on this thread let the windows repaint.
  SetPendingEventsPump([] { QCoreApplication::processEvents(); });
  TImageForm::UseIconTheme();
  SetActiveDataIsAminoOrCodingHook(
      [] { return D_InputSeqData && (D_InputSeqData->GetIsAmino() || D_InputSeqData->GetIsCoding()); });
}

namespace {

// The main-thread queues of the applications that went (see the destructor),
// never freed: still reachable, so that a process that makes a second
// application (a test program run twice) does not leave the first one's
// queue as a leak.
std::vector<std::unique_ptr<TQtMainThread>>& KeptMainThreads() {
  static auto* kept = new std::vector<std::unique_ptr<TQtMainThread>>;
  return *kept;
}

}  // namespace

TZovaApplication::~TZovaApplication() {
  if (&Dialogs() == FDialogs.get()) SetDialogs(nullptr);
  // Workers may outlive the windows: the queue refuses their work from now on
  // and releases those waiting on it. It stays installed and alive for the
  // rest of the process, as a worker may hold it between looking it up and
  // calling it; without it a late post would run on the worker's own thread.
  FMainThread->Close();
  KeptMainThreads().push_back(std::move(FMainThread));
  if (&InputOptionsPrompt() == FInputOptionsPrompt.get()) SetInputOptionsPrompt(nullptr);
  if (&SeqDataInstallHost() == FSeqDataInstallHost.get()) SetSeqDataInstallHost(nullptr);
  SetPendingEventsPump({});
  if (&DisplayInfo() == FDisplayInfo.get()) SetDisplayInfo(nullptr);
  if (&DocumentOpener() == FDocumentOpener.get()) SetDocumentOpener(nullptr);
  if (&ResultDisplay() == FResultDisplay.get()) SetResultDisplay(nullptr);
  SetTreeViewWindowFactory({});
  UninstallLikelihoodResults();
  // Displayed results were this run's only; their folder goes with it.
  RemoveResultsTempFolder();
  if (&FileDialogs() == FFileDialogs.get()) SetFileDialogs(nullptr);
}

void InstallProgramServices() {
  // Little bootstraps and Pruvex run to a result: the options offer them.
  EnableSubsamplingAnalyses = true;
  InstallProgressWindows();
  InstallAnalysisDispatch();
  InstallResultDisplay();
}

void TZovaApplication::ShowApplicationError(const std::string& Msg) {
  Dialogs().MessageDlg("ZOVA application error: " + Msg, TMsgDlgType::mtError, {mbOK}, 0);
}

bool TZovaApplication::notify(QObject* Receiver, QEvent* Event) {
  // Changes nobody asked for wait while a handler further down is still on.
  const TEventHandling handling;
  try {
    return QApplication::notify(Receiver, Event);
  } catch (const std::exception& e) {
    ShowApplicationError(UserErrorText(e));
  } catch (...) {
    ShowApplicationError("unknown exception");
  }
  return false;
}

std::vector<std::string> ProgramArguments() {
  std::vector<std::string> given;
  const QStringList all = QCoreApplication::arguments();
  for (qsizetype i = 1; i < all.size(); ++i) given.push_back(all[i].toStdString());
  // Our own options (and "--") are not files; Qt has taken out its own.
  std::vector<std::string> args = ParseStartOptions(given).Arguments;
  // A file named relative to where the program was started stays valid after
  // the main window changes the working folder.
  const TCommandLine c = ParseCommandLine(args);
  const size_t fileIndex = c.Kind == TCommandLineKind::VersionInfo ? 1 : 0;
  if (c.Kind != TCommandLineKind::None && c.Kind != TCommandLineKind::SessionTests && fileIndex < args.size() &&
      !args[fileIndex].empty())
    args[fileIndex] = QFileInfo(QString::fromStdString(args[fileIndex])).absoluteFilePath().toStdString();
  return args;
}

int RunZova(TZovaApplication& App) {
  const std::vector<std::string> args = ProgramArguments();
  // A second launch hands its arguments to the copy already running and ends.
  if (ParseCommandLine(args).Kind != TCommandLineKind::VersionInfo && TUniqueInstance::SendToRunningInstance(args))
    return 0;
  try {
    IsSessionTest = IsSessionTestCommandLine(args);
    TZovaForm form;
    InstallWindowPlacement(App, &form);
    form.CommandLineArgs = args;
    TImageForm images;
    TProtoDataTypeDlg protoDataType(&form);
    TQtAnalysisPrefDialogs analysisPrefs(&form);
    form.InstallBrowserServices();
    // A self-test run needs neither the manual nor the option pages, and a
    // run that ends at once must not leave their unpacking threads behind.
    if (!IsSessionTest) {
      form.CheckHelpFiles();
      form.CheckWebDialogFiles();
      form.CheckOphrixHelpFiles();
      form.EnableStartupServices();
    }
    form.show();
    const int result = App.exec();
    FreeBrowserWindows();
    return result;
  } catch (const std::exception& e) {
    TZovaApplication::ShowApplicationError(UserErrorText(e));
  } catch (...) {
    TZovaApplication::ShowApplicationError("unknown exception");
  }
  return 1;
}

}  // namespace zova
