// TZovaForm: the command line, the second launch, dropped files and the open
// commands, all ending in ProcessFile or OpenFile, which decide by the
// file's extension where the file goes.
#include <unistd.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QUrl>
#include <filesystem>
#include <fstream>

#include "alignment/alignment_file_opener.h"
#include "analysis/analysis_launchers.h"
#include "app/shell/session_self_tests.h"
#include "app/zova_form.h"
#include "common/date_time.h"
#include "common/error_handling.h"
#include "common/file_utils.h"
#include "common/private_files.h"
#include "common/string_utils.h"
#include "common/version_info.h"
#include "common/zova_switches.h"
#include "editor/ui/editor_form.h"
#include "platform/dialogs.h"
#include "platform_qt/modal_wait.h"
#include "platform_qt/window_order.h"
#include "traces/ui/trace_edit_form.h"
#include "treeexplorer/tree_display_setup.h"
#include "trees/tree_list.h"
#include "trees/tree_loader.h"

namespace zova {

namespace {

bool FileExists(const std::string& FileName) {
  std::error_code ec;
  return !FileName.empty() && std::filesystem::is_regular_file(FileName, ec);
}

// A file that the command line or a second launch names is opened only when
// it can be: else the user is told, in the window, what was given.
bool FileReadable(const std::string& FileName) {
  return FileExists(FileName) && std::ifstream(FileName, std::ios::binary).good();
}

// A Newick file read in the background into a list of its own.
class TNewickJob : public TLoadNewickTreeThread {
 public:
  TNewickJob() { SetTreeList(&List); }
  TTreeList List;
};

}  // namespace

// ---- Command line ----

void TZovaForm::AppendSessionLog(const std::string& Line) {
  // In the user's folder: an installed program cannot write beside its executable.
  try {
    zova::AppendSessionLog(SessionTestLogFile(), Line);
  } catch (const std::exception&) {
    // The exit status still tells the outcome.
  }
}

void TZovaForm::ProcessCommandLineParams() {
  if (FCommandLineHandled) return;
  FCommandLineHandled = true;
  const TCommandLine c = ParseCommandLine(CommandLineArgs);
  try {
    switch (c.Kind) {
      case TCommandLineKind::None:
        return;
      case TCommandLineKind::VersionInfo: {
        bool written = false;
        try {
          written = TZovaVersionInfo().VersionInfoToFile(c.File);
        } catch (const std::exception&) {
          written = false;
        }
        if (!written) Dialogs().ShowMessage("Failed to write version info to file");
        QApplication::exit(0);
        return;
      }
      case TCommandLineKind::SessionTests:
        if (IsPrototyper) SetRunMode(zrmGui);
        RunSessionFileTests();
        return;
      case TCommandLineKind::OpenFile:
        if (!FileReadable(c.File)) {
          Dialogs().MessageDlg("The file named on the command line does not exist or cannot be read: " + c.File,
                               TMsgDlgType::mtError, {mbOK}, 0);
          return;
        }
        ProcessFile(c.File);
        return;
      case TCommandLineKind::LegacySessionTest: {
        IsSessionTest = true;
        IsLegacySessionTest = true;
        const bool ok = ProcessFile(c.File);
        AppendSessionLog(LegacySessionTestLogLine(Now(), c.File, ok));
        // A file that did not open is a failed test, and says so in the status.
        QApplication::exit(ok ? 0 : SessionTestFailureExitCode);
        return;
      }
    }
  } catch (const std::exception& e) {
    if (IsSessionTest) {
      AppendSessionLog(SessionTestFailureLogLine(Now(), c.File, UserErrorText(e)));
      QApplication::exit(500);
      return;
    }
    ShowCommandError("An error occurred when processing command line parameters: ", e);
  }
}

// ---- Dispatch ----

bool TZovaForm::ProcessFile(const std::string& FileName) {
  if (!FileExists(FileName)) return false;
  const std::string ext = LowerCase(ExtractFileExt(FileName));
  // The command line, a drop, a second launch and the recent files open
  // files here: those that open are offered again under the recent files,
  // as File > Open does.
  auto opened = [this, &FileName](bool Ok, bool Shown) {
    if (Ok) AddToRecentAndStatus(FileName, Shown);
    return Ok;
  };
  switch (ProcessFileRouteOf(FileName, ext)) {
    case TProcessFileRoute::Newick:
      LaunchNewickThread(FileName, "");
      opened(true, false);
      return false;
    case TProcessFileRoute::Fasta:
      return OpenFile(FileName, ext, TOpenFrom::OOther);
    case TProcessFileRoute::OwnData:
    case TProcessFileRoute::Nexus:
    case TProcessFileRoute::Phylip:
      if (!PromptReplaceActive()) return false;
      return opened(OpenAsActiveData(FileName, true, {}), true);
    case TProcessFileRoute::TreeSession:
      return opened(OpenTreeFile(FileName), false);
    case TProcessFileRoute::AlignmentSession:
      return opened(AlignmentExplorerOpener().ShowAlignmentFromFile(FileName), false);
    // As File > Open: opened where it can be (the text editor, the trace
    // viewer), else the user is asked or told; never nothing at all.
    case TProcessFileRoute::Other:
      return OpenFile(FileName, ext, TOpenFrom::OOther);
  }
  return true;
}

void TZovaForm::AddToRecentAndStatus(const std::string& FileName, bool Shown) {
  if (IsPrototyper) return;
  AppendToRecentlyUsedFiles(FileName);
  if (Shown) AddFileNameToStatusBar(FileName);
}

bool TZovaForm::OpenFile(const std::string& FileName, const std::string& Ext, TOpenFrom OpenFrom) {
  // The question about the active data is asked once, before anything is read.
  bool replaceAgreed = false;
  if (OpenFileAsksToCloseFirst(Ext)) {
    if (!PromptReplaceActive()) return false;
    replaceAgreed = true;
  }
  auto mayReplace = [&] { return replaceAgreed || PromptReplaceActive(); };
  bool result = false;
  bool shown = false;
  try {
    switch (OpenFileRouteOf(FileName, Ext)) {
      case TOpenFileRoute::Data:
        if (!mayReplace()) return false;
        result = OpenAsActiveData(FileName, !IsPrototyper, {});
        shown = true;
        break;
      case TOpenFileRoute::Newick:
        LaunchNewickThread(FileName, "");
        break;
      case TOpenFileRoute::TreeSession:
        OpenTreeFile(FileName);
        break;
      case TOpenFileRoute::AlignmentSession: {
        BringProgramForward(*this);
        const TModalResult answer =
            Dialogs().QuestionDlg("How would you like to open this ZAS file?", "Analyze or Align File?",
                                  TMsgDlgType::mtInformation, {{"Align", 21}, {"Analyze", 22}}, 0);
        if (answer == 21) {
          result = AlignmentExplorerOpener().ShowAlignmentFromFile(FileName);
        } else {
          if (!LeavePrototyperFor(FileName) || !mayReplace()) return false;
          result = OpenAsActiveData(FileName, true, {});
          shown = true;
        }
        break;
      }
      case TOpenFileRoute::Fasta:
        if (OpenFrom == TOpenFrom::OAlign) {
          result = AlignmentExplorerOpener().ShowAlignmentFromFile(FileName);
        } else if (OpenFrom == TOpenFrom::OActivate) {
          if (!mayReplace()) return false;
          result = OpenAsActiveData(FileName, true, {});
          shown = true;
        } else {
          BringProgramForward(*this);
          // Asked once the question before has gone, and no dialog is open;
          // a file handed over meanwhile waits for it.
          NextStepWhenNoModalDialog([self = QPointer<TZovaForm>(this), FileName, replaceAgreed] {
            if (self) self->HandleFastaFile(FileName, replaceAgreed);
          });
        }
        break;
      case TOpenFileRoute::TextEditor:
        zova::OpenFileAndFocus(FileName, 0, 0);
        break;
      case TOpenFileRoute::Trace:
        if (TTraceEditForm* W = OpenFileInNewTraceEditorWindow(FileName)) {
          W->show();
          result = true;
        }
        break;
      case TOpenFileRoute::AskTextEditor:
        if (Dialogs().MessageDlg("Would you like to view the file in Text editor?", TMsgDlgType::mtConfirmation,
                                 {mbYes, mbNo}, 0) == mrYes)
          zova::OpenFileAndFocus(FileName, 0, 0);
        break;
    }
    AddToRecentAndStatus(FileName, shown && result);
  } catch (const std::exception& e) {
    ShowCommandError("Oh no! An error has occurred: ", e);
    return false;
  }
  return result;
}

void TZovaForm::HandleFastaFile(const std::string& FileName, bool ReplaceAgreed) {
  const TModalResult answer =
      Dialogs().QuestionDlg("How would you like to open this fasta file?", "Analyze or Align File?",
                            TMsgDlgType::mtInformation, {{"Align", 21}, {"Analyze", 22}}, 0);
  if (answer == 21) {
    AlignmentExplorerOpener().ShowAlignmentFromFile(FileName);
  } else if (answer == 22) {
    // Agreed in the prototyper, the replacing is asked again of the data
    // active once it has gone.
    if (IsPrototyper) {
      if (!LeavePrototyperFor(FileName)) return;
      ReplaceAgreed = false;
    }
    if ((ReplaceAgreed || PromptReplaceActive()) && OpenAsActiveData(FileName, true, {}))
      AddToRecentAndStatus(FileName, true);
  }
}

// ---- Second launch and drops ----

void TZovaForm::OnOtherInstance(const std::vector<std::string>& Parameters) {
  // A command under way (a file being read, its questions, a stopped run's
  // end) goes on with the data it started on: the file waits until it has
  // ended, behind the files handed over before it, then is asked about as
  // any file opened.
  WhenNoModalDialog([self = QPointer<TZovaForm>(this), Parameters] {
    if (!self) return;
    // Forward with the window the user should see: one that has just come
    // up (a run's result, the explorer of the file just read) keeps the
    // front, which the file's question gives back to it.
    BringProgramForward(*self);
    if (Parameters.empty()) return;
    // Only a file that can be read is acted on; the other copy's arguments
    // are not trusted further.
    if (!FileReadable(Parameters[0])) {
      Dialogs().MessageDlg(
          "The file given to ZOVA when it was started again does not exist or cannot be read: " + Parameters[0],
          TMsgDlgType::mtError, {mbOK}, 0);
      return;
    }
    if (self->HandedOverDataMayOpen(Parameters[0])) self->ProcessFile(Parameters[0]);
  });
}

bool TZovaForm::HandedOverDataMayOpen(const std::string& FileName) {
  switch (ProcessFileRouteOf(FileName, LowerCase(ExtractFileExt(FileName)))) {
    case TProcessFileRoute::OwnData:
    case TProcessFileRoute::Nexus:
    case TProcessFileRoute::Phylip:
      return LeavePrototyperFor(FileName);
    default:
      // A FASTA file is asked about at its "Analyze"; the others do not
      // replace the data.
      return true;
  }
}

bool TZovaForm::LeavePrototyperFor(const std::string& FileName) {
  // The prototyper's data are its template: a file from outside is data to
  // analyze, and read into the prototyper it would go with the mode.
  if (!IsPrototyper) return true;
  if (Dialogs().MessageDlg("ZOVA is in prototype mode. Would you like to switch to analyze mode and open " +
                               ExtractFileName(FileName) + "?",
                           TMsgDlgType::mtConfirmation, {mbYes, mbNo}, 0) != mrYes)
    return false;
  SetRunMode(zrmGui);
  return !IsPrototyper;
}

void TZovaForm::FormDropFiles(const std::vector<std::string>& FileNames) {
  try {
    if (FileNames.empty() || !FileExists(FileNames[0])) return;
    const std::string file = FileNames[0];
    const std::string ext = LowerCase(ExtractFileExt(file));
    if (ExtInList(ext, FastaExtList))
      NextStepWhenNoModalDialog([self = QPointer<TZovaForm>(this), file] {
        if (self) self->HandleFastaFile(file);
      });
    else if (HandedOverDataMayOpen(file))
      OpenFile(file, ext, TOpenFrom::OOther);
  } catch (const std::exception& e) {
    ShowCommandError("An application error has occurred: ", e);
  }
}

void TZovaForm::dragEnterEvent(QDragEnterEvent* Event) {
  if (Event->mimeData()->hasUrls()) Event->acceptProposedAction();
}

void TZovaForm::dropEvent(QDropEvent* Event) {
  std::vector<std::string> files;
  for (const QUrl& url : Event->mimeData()->urls())
    if (url.isLocalFile()) files.push_back(url.toLocalFile().toStdString());
  Event->acceptProposedAction();
  // The drop must finish before any question shows, and a dialog being
  // answered first.
  Queue([self = QPointer<TZovaForm>(this), files] {
    WhenNoModalDialog([self, files] {
      if (self) self->FormDropFiles(files);
    });
  });
}

// ---- Open commands ----

void TZovaForm::OpenFileActionExecute() {
  if (IsPrototyper) return;
  Queue([this] {
    try {
      TFileDialogRequest request;
      request.Title = "Open a File";
      request.Filter = OpenFileFilter;
      const std::string file = ChooseFile(request);
      if (!file.empty()) OpenFile(file, LowerCase(ExtractFileExt(file)), TOpenFrom::OOther);
    } catch (const std::exception& e) {
      ShowCommandError("An application error occurred when opening the data file: ", e);
    }
  });
}

void TZovaForm::DataOpenAFileActionExecute() {
  try {
    TFileDialogRequest request;
    request.Title = "Open a File";
    request.Filter = DataOpenFileFilter;
    const std::string file = ChooseFile(request);
    if (file.empty()) return;
    FOpenFileDir = file;
    OpenFile(file, LowerCase(ExtractFileExt(file)), TOpenFrom::OOther);
  } catch (const std::exception& e) {
    ShowCommandError("On no! An error occurred when opening a file: ", e);
  }
}

void TZovaForm::DisplayNewickTreeActionExecute() {
  try {
    TFileDialogRequest request;
    request.Title = "Select Newick Standard File";
    request.Filter = NewickFilesFilter;
    const std::string file = ChooseFile(request);
    if (!file.empty()) LaunchNewickThread(file, "");
  } catch (const std::exception& e) {
    ShowCommandError("Oh no! An error occurred when displaying a newick tree: ", e);
  }
}

void TZovaForm::OpenTreeSessionActionExecute() {
  try {
    TFileDialogRequest request;
    request.Title = "Select ZOVA Tree Session File";
    request.Filter = TreeSessionFilesFilter;
    std::error_code ec;
    request.InitialDir = std::filesystem::current_path(ec).string();
    const std::string file = ChooseFile(request);
    if (file.empty()) return;
    if (OpenTreeFile(file)) SwitchDirectory(file);
  } catch (const std::exception& e) {
    ShowCommandError("Application error occurred when loading a tree session: ", e);
  }
}

// ---- Newick files ----

void TZovaForm::LaunchNewickThread(const std::string& FileName, const std::string& Message) {
  try {
    if (!FileExists(FileName)) {
      Dialogs().ShowMessage("Oh no! The specified newick file does not exist");
      return;
    }
    FNewickMessage = Message;
    auto* job = new TNewickJob;
    // The window owns the job: it frees it after the handler below, or waits
    // for it when the window goes first. A job that freed itself as well
    // would be freed twice.
    job->FreeOnTerminate = false;
    job->FileName = FileName;
    job->OnTerminate = [this](TZOVAThread* Sender) { OnNewickThreadDone(Sender); };
    FNewickThreads.push_back(job);
    job->Start();
  } catch (const std::exception& e) {
    ShowCommandError("Oh no! An error occurred while loading the newick tree: ", e);
  }
}

void TZovaForm::OnNewickThreadDone(TZOVAThread* Sender) {
  // The window is going: its destructor frees the job.
  if (FDestroying) return;
  auto* job = static_cast<TNewickJob*>(Sender);
  if (job->IsSuccess && !job->FatalException) {
    // The window takes a list of its own; the job's list stays with the job.
    auto list = std::make_unique<TTreeList>();
    list->Assign(job->List);
    ShowTreeFromTreeList(std::move(list), job->FileName);
    if (job->List.HasParserWarnings())
      Dialogs().ShowMessage("The Newick parser generated the following warnings: \n" + job->List.ParserWarnings() +
                            "\n Please check the tree carefully.");
    if (!FNewickMessage.empty()) Dialogs().ShowMessage(FNewickMessage);
  } else {
    std::string text = "Data input error: failed to load the newick tree.\n";
    for (int32_t i = 0; i < job->MessagesLog.Count() && i < 2; ++i) text += job->MessagesLog[i] + "\n";
    Dialogs().ShowMessage(Trim(text));
  }
  // The thread is done with the list only after this handler; free it from the event loop.
  Queue([this, job] {
    std::erase(FNewickThreads, static_cast<TZOVAThread*>(job));
    delete job;  // waits for the worker's last steps after this handler
  });
}

}  // namespace zova
