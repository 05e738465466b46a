// The window commands that open a modal dialog and go on after it, driven as
// a user does: while the dialog waits, another file is handed to the running
// copy (a second launch), or the data are closed, or another file replaces
// them at once (as a change that does not wait would), or the command's
// window goes; then the dialog is answered. Nothing crashes (under
// AddressSanitizer no freed window or data set is reached), no command shows
// or saves anything of the other data, and a handed-over file waits until no
// dialog is open, then is asked about and opened.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QPointer>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/analysis_info.h"
#include "analysis/progress/ui/progress_windows.h"
#include "analysis/ui/analysis_pref_dlg.h"
#include "common/zova_thread.h"
#include "data/input_dist_data.h"
#include "data/input_seq_data.h"
#include "data/seq_data_workers.h"
#include "editor/ui/editor_form.h"
#include "editor/ui/editor_memo.h"
#include "editor/ui/inner_form.h"
#include "explorers/ui/dist_data_explorer.h"
#include "explorers/ui/seq_data_explorer.h"
#include "explorers/ui/seq_explorer_install_host.h"
#include "main_window_fixture.h"
#include "platform/result_display.h"
#include "platform_qt/modal_wait.h"
#include "results/ui/write_output_dlg.h"
#include "treeexplorer/ui/export_options_dialogs.h"
#include "treeexplorer/ui/tree_view_form.h"
#include "trees/tree_list.h"

namespace zova {
void InstallAnalysisDispatch();

namespace {

namespace fs = std::filesystem;

// The data a command starts on, and the other file: every name of the other
// carries "beta", of the first "alpha".
constexpr char SeqA[] = R"(#zova
!Title Alpha set;
!Format DataType=DNA indel=- missing=? identical=.;

#alpha0  ACGTACGTACGTACGTACGTACGT
#alpha1  ACGTACGTACGAACGTACGTACGA
#alpha2  ACGTTCGTACGTACGAACGTTCGT
#alpha3  ACCTACGTACGTACGTACTTACGT
)";
constexpr char SeqB[] = R"(#zova
!Title Beta set;
!Format DataType=DNA indel=- missing=? identical=.;

#beta0  TTGTACGTACGT
#beta1  TTGTACGTACGA
#beta2  TTGTTCGTACGT
#beta3  TTCTACGTACGT
#beta4  TTCTACGTACTT
)";
constexpr char DistA[] = R"(#zova
!Title Alpha distances;
!Format DataType=Distance DataFormat=LowerLeft NTaxa=4;

[ taxa ]
#alpha0{ga}
#alpha1{ga}
#alpha2{gb}
#alpha3{gb}

[ distances ]
0.10
0.40   0.50
0.60   0.30   0.20
)";
constexpr char TreeA[] = "((alpha0:0.1,alpha1:0.2):0.05,(alpha2:0.1,alpha3:0.3):0.05);\n";

bool NamesOther(const std::string& Text) {
  return Text.find("beta") != std::string::npos || Text.find("Beta") != std::string::npos;
}
bool NamesOwn(const std::string& Text) {
  return Text.find("alpha") != std::string::npos || Text.find("Alpha") != std::string::npos;
}

// What the commands show: text pages, and the taxa of tree results.
class TShownResults : public IResultDisplay {
 public:
  TShownResults() : FPrevious(SetResultDisplay(this)) {}
  ~TShownResults() override { SetResultDisplay(FPrevious); }
  void ShowTextPage(const std::vector<std::string>& Lines, const std::string& Title) override {
    std::string text = Title + "\n";
    for (const std::string& l : Lines) text += l + "\n";
    Texts.push_back(text);
  }
  void ShowCaptionPage(const std::string& Html, int32_t, int32_t) override { Texts.push_back(Html); }
  void ShowDistTree(std::unique_ptr<TAnalysisInfo>& Info) override {
    Texts.push_back("tree of " + Info->MyOtuNames.Text());
  }
  std::vector<std::string> Texts;

 private:
  IResultDisplay* FPrevious;
};

enum class TChange { HandOver, CloseData, Replace, CloseWindow };

const char* ChangeName(TChange C) {
  switch (C) {
    case TChange::HandOver:
      return "a file handed over";
    case TChange::CloseData:
      return "the data closed";
    case TChange::Replace:
      return "another file opened at once";
    case TChange::CloseWindow:
      break;
  }
  return "the window gone";
}

// Answers every dialog a command opens, as a user would, and makes the
// change while the first of them waits.
class TDialogAnswerer {
 public:
  TDialogAnswerer(std::function<void()> Change, std::vector<std::string> Inputs, fs::path Folder)
      : FChange(std::move(Change)), FInputs(std::move(Inputs)), FFolder(std::move(Folder)) {
    QObject::connect(&FPoll, &QTimer::timeout, [this] { Poll(); });
    FPoll.start(5);
  }
  bool Changed = false;
  int Answered = 0;

 private:
  void Poll() {
    if (FBusy) return;
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible() || modal->objectName() == QLatin1String("PleaseWaitDlg")) return;
    FBusy = true;
    if (!Changed) {
      Changed = true;
      FChange();
    }
    FBusy = false;
    // The change may have taken the dialog with its window.
    if (QWidget* still = QApplication::activeModalWidget(); still && still->isVisible()) Answer(still);
  }

  void Answer(QWidget* Modal) {
    ++Answered;
    if (auto* out = qobject_cast<TWriteOutputDlg*>(Modal)) {
      for (int32_t i = 0; QRadioButton* b = out->ChoiceButton(i); ++i)
        if (b->text().startsWith(QStringLiteral("TXT"))) b->click();
      out->DisplayOnlyBtn->setChecked(true);
      out->OkActionExecute();
    } else if (auto* files = qobject_cast<QFileDialog*>(Modal)) {
      const fs::path file = FFolder / ("chosen" + std::to_string(Answered) + ".txt");
      files->selectFile(QString::fromStdString(file.string()));
      // Through QDialog: the file dialog's own checks run, as for a click.
      static_cast<QDialog*>(files)->accept();
    } else if (auto* input = qobject_cast<QInputDialog*>(Modal)) {
      input->setTextValue(QString::fromStdString(FNextInput < FInputs.size() ? FInputs[FNextInput++] : "x"));
      input->accept();
    } else if (auto* options = qobject_cast<TAnalysisPrefDlg*>(Modal)) {
      options->findChild<QAction*>("OkAction")->trigger();
    } else if (auto* newick = qobject_cast<TNewickExportOptionsForm*>(Modal)) {
      newick->done(TNewickExportOptionsForm::ExportResult);
    } else if (auto* dialog = qobject_cast<QDialog*>(Modal)) {
      dialog->accept();
    }
  }

  std::function<void()> FChange;
  std::vector<std::string> FInputs;
  size_t FNextInput = 0;
  fs::path FFolder;
  QTimer FPoll;
  bool FBusy = false;
};

class ModalCommandsDataLifetime;

struct TCommandCase {
  const char* Name;
  enum TData { Sequences, Distances, Tree } Data = Sequences;
  // Runs the command; it returns once its dialogs were answered (or the
  // first is up, for a command that asks later).
  std::function<void(ModalCommandsDataLifetime&)> Start;
  std::vector<std::string> Inputs = {};  // typed into its input boxes, in order
  bool ShowsOwnData = false;             // with the data kept, what it shows names them
};

class ModalCommandsDataLifetime : public test::TMainWindowFixture {
 protected:
  static void SetUpTestSuite() {
    StartApplication("modal-commands");
    InstallProgressWindows();
    InstallAnalysisDispatch();
  }
  static void TearDownTestSuite() { StopApplication(); }
  void SetUp() override {
    OpenMainWindow("zova_modal_commands_" + std::to_string(getpid()));
    FExplorers = std::make_unique<TSeqExplorerInstallHost>([this] { return static_cast<QWidget*>(FForm.get()); });
    SetSeqDataInstallHost(FExplorers.get());
    FPrefs = std::make_unique<TQtAnalysisPrefDialogs>(FForm.get());
    // A save question on closing data is answered "Save Session...", whose
    // file is not given.
    FForm->FileDialogHook = [](const TFileDialogRequest&) { return std::string(); };
    FFolder = FUserDir / "answers";
    fs::create_directories(FFolder);
    Write("alpha.zov", SeqA);
    Write("beta.zov", SeqB);
    Write("alpha_dist.zov", DistA);
    Write("alpha.nwk", TreeA);
  }
  void TearDown() override {
    CloseResults();
    FPrefs.reset();
    SetSeqDataInstallHost(&FInstallHost);
    FExplorers.reset();
    CloseMainWindow();
  }

  void Write(const std::string& Name, const char* Text) { std::ofstream(FFolder / Name) << Text; }
  std::string File(const std::string& Name) const { return (FFolder / Name).string(); }

  // Opens the case's data (and its Tree Explorer); false when they did not come.
  bool OpenFor(const TCommandCase& C) {
    if (C.Data == TCommandCase::Distances) return FForm->ProcessFile(File("alpha_dist.zov")) && V_DistDataExplorer;
    if (!FForm->ProcessFile(File("alpha.zov")) || !V_SeqDataExplorer) return false;
    if (C.Data != TCommandCase::Tree) return true;
    FForm->ProcessFile(File("alpha.nwk"));
    Tree = WaitForWindow<TTreeViewForm>(30000);
    if (!Tree) return false;
    Tree->OpenTextPage = [this](const std::string& Title, const std::vector<std::string>& Lines) {
      FShown.ShowTextPage(Lines, Title);
    };
    return QTest::qWaitForWindowExposed(Tree);
  }

  // The command's window, gone as it goes with its data (an explorer) or
  // closed (a Tree Explorer).
  void CloseWindow(const TCommandCase& C) {
    if (C.Data == TCommandCase::Tree) {
      if (Tree) Tree->close();
    } else if (C.Data == TCommandCase::Distances) {
      delete V_DistDataExplorer.data();
    } else {
      delete V_SeqDataExplorer.data();
    }
  }

  // Every text a command may have shown, or saved in the answers' folder.
  std::vector<std::string> Results() const {
    std::vector<std::string> texts = FShown.Texts;
    for (const auto& entry : fs::directory_iterator(FFolder))
      if (!IsDataFile(entry.path())) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        texts.push_back(entry.path().filename().string() + ": " + s.str());
      }
    if (EditorForm)
      for (int32_t i = 0; i < EditorForm->PageCount(); ++i)
        texts.emplace_back(EditorForm->Page(i)->SynMemo1->TextView());
    return texts;
  }
  static bool IsDataFile(const fs::path& Path) {
    const std::string name = Path.filename().string();
    return name == "alpha.zov" || name == "beta.zov" || name == "alpha_dist.zov" || name == "alpha.nwk";
  }

  void CloseResults() {
    if (EditorForm) {
      for (int32_t i = 0; i < EditorForm->PageCount(); ++i) EditorForm->Page(i)->SetModified(false);
      delete EditorForm.data();
    }
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* t = qobject_cast<TTreeViewForm*>(w)) t->Release();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    FShown.Texts.clear();
    for (const auto& entry : fs::directory_iterator(FFolder))
      if (!IsDataFile(entry.path())) fs::remove_all(entry.path());
  }

  void RunWhile(const TCommandCase& C, TChange Change);
  static std::vector<TCommandCase> Cases();

  std::unique_ptr<TSeqExplorerInstallHost> FExplorers;
  std::unique_ptr<TQtAnalysisPrefDialogs> FPrefs;
  TShownResults FShown;
  QPointer<TTreeViewForm> Tree;
  fs::path FFolder;
};

void ModalCommandsDataLifetime::RunWhile(const TCommandCase& C, TChange Change) {
  SCOPED_TRACE(std::string(C.Name) + ", " + ChangeName(Change));
  ASSERT_TRUE(OpenFor(C));
  const std::shared_ptr<TD_InputSeqData> own = D_InputSeqData.Share();
  const TD_InputDistdata* ownDistances = D_InputDistData;
  FDialogs.Clear();
  bool ownWhileAnswered = false;
  size_t waitingWhileAnswered = 0;
  TDialogAnswerer answerer(
      [&] {
        switch (Change) {
          case TChange::HandOver:
            FForm->OnOtherInstance({File("beta.zov")});
            ownWhileAnswered = D_InputSeqData.get() == own.get() && D_InputDistData == ownDistances;
            waitingWhileAnswered = WorkWaitingForModalDialogs();
            break;
          case TChange::CloseData:
            FForm->ClearData();
            break;
          case TChange::Replace:
            FForm->OpenAsActiveData(File("beta.zov"), true, {});
            break;
          case TChange::CloseWindow:
            CloseWindow(C);
            break;
        }
      },
      C.Inputs, FFolder);
  const int32_t threads = TZOVAThread::LiveCount();
  C.Start(*this);
  ASSERT_TRUE(QTest::qWaitFor([&] { return answerer.Changed; }, 30000)) << "no dialog came";
  // The runs the command started end and go; nothing waits for a dialog any more.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return TZOVAThread::LiveCount() <= threads && RunningSeqDataWorkers() == 0 && !ModalDialogOpen() &&
               WorkWaitingForModalDialogs() == 0;
      },
      120000));
  if (Change == TChange::HandOver) {
    EXPECT_TRUE(ownWhileAnswered) << "the handed-over file did not wait for the dialog";
    EXPECT_EQ(waitingWhileAnswered, 1u);
    // Then it is asked about as ever, and opens.
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return D_InputSeqData && D_InputSeqData->GetNoOfTaxa() == 5 && V_SeqDataExplorer; }, 30000));
    bool asked = false;
    for (const TRecordedDialog& d : FDialogs.Shown())
      asked = asked || d.Msg == "A file is already activated for analysis. Would you like to use another?";
    EXPECT_TRUE(asked);
  }
  bool ownShown = false;
  for (const std::string& text : Results()) {
    EXPECT_FALSE(NamesOther(text)) << text;
    ownShown = ownShown || NamesOwn(text);
  }
  if (C.ShowsOwnData && Change == TChange::HandOver) {
    EXPECT_TRUE(ownShown) << "the command showed nothing";
  }
  CloseResults();
  FForm->ClearData();
}

std::vector<TCommandCase> ModalCommandsDataLifetime::Cases() {
  using TF = ModalCommandsDataLifetime;
  auto seqAction = [](const char* Name) { return [Name](TF&) { V_SeqDataExplorer->RunAction(Name); }; };
  auto distAction = [](const char* Name) {
    return [Name](TF&) { V_DistDataExplorer->findChild<QAction*>(Name)->trigger(); };
  };
  auto mainAction = [](const char* Name) {
    return [Name](TF& T) {
      T.FDialogs.PushReply(mrYes);  // the active data are used
      T.FForm->Action(Name)->trigger();
    };
  };
  auto treeAction = [](const char* Name) { return [Name](TF& T) { T.Tree->Action(Name)->trigger(); }; };
  return {
      {"Sequence Data Explorer: Nucleotide Composition",
       TCommandCase::Sequences,
       seqAction("ActionNucleotideComposition"),
       {},
       true},
      {"Sequence Data Explorer: Undirectional Pair Frequencies",
       TCommandCase::Sequences,
       seqAction("ActionPairFreqsUndirectional"),
       {},
       true},
      {"Sequence Data Explorer: Export Data", TCommandCase::Sequences, seqAction("ActionExportData"), {}, true},
      {"Sequence Data Explorer: Group Sequences by Identity", TCommandCase::Sequences,
       seqAction("ActionGroupSeqsByIdentity")},
      {"Sequence Data Explorer: Select & Edit Taxa/Groups", TCommandCase::Sequences, seqAction("ActionEditGroups")},
      {"Sequence Data Explorer: Add Group", TCommandCase::Sequences, seqAction("ActionAddGroup"), {"1-2", "answered"}},
      {"Sequence Data Explorer: Highlight Coverage", TCommandCase::Sequences, seqAction("ActionCoverage"), {"50"}},
      {"Sequence Data Explorer: Save Session", TCommandCase::Sequences, seqAction("ActionSaveSession")},
      {"Sequence Data Explorer: Change Font", TCommandCase::Sequences, seqAction("ActionChangeFont")},
      {"Sequence Data Explorer: Highlight Color", TCommandCase::Sequences, seqAction("ActionSelectHighlightColor")},
      {"Distance Data Explorer: Export Distances as Text",
       TCommandCase::Distances,
       distAction("ExportTextAction"),
       {},
       true},
      {"Distance Data Explorer: Select & Edit Taxa/Groups", TCommandCase::Distances,
       distAction("EditTaxaGroupsAction")},
      {"Distance Data Explorer: Save Session", TCommandCase::Distances, distAction("SaveSessionAction")},
      {"Distance Data Explorer: Change Font", TCommandCase::Distances, distAction("ChangeFontAction")},
      {"Main window: Nucleotide Composition", TCommandCase::Sequences, mainAction("NucleotideCompAction"), {}, true},
      {"Main window: Neighbor-Joining Tree", TCommandCase::Sequences, mainAction("ConstructNJTreeAction"), {}, true},
      {"Main window: Select Taxa/Groups", TCommandCase::Distances, mainAction("SelectTaxaGroupAction")},
      {"Tree Explorer: Export Current Tree (Newick)",
       TCommandCase::Tree,
       treeAction("ActionExportCurrentTree"),
       {},
       true},
      {"Tree Explorer: Save Session", TCommandCase::Tree, treeAction("ActionSaveSession")},
      {"Tree Explorer: Save Image as PNG", TCommandCase::Tree, treeAction("ActionSaveImageToPng")},
  };
}

TEST_F(ModalCommandsDataLifetime, EveryCommandThatAsksGoesOnOnlyWithItsOwnWindowAndData) {
  for (const TCommandCase& c : Cases())
    for (const TChange change : {TChange::HandOver, TChange::CloseData, TChange::Replace, TChange::CloseWindow}) {
      // The main window's commands have no window of their own to lose.
      if (change == TChange::CloseWindow && std::string(c.Name).rfind("Main window", 0) == 0) continue;
      RunWhile(c, change);
    }
}

}  // namespace
}  // namespace zova
