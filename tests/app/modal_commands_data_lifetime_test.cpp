// The window commands that open a modal dialog and go on after it, driven as
// a user does: while the dialog waits, another file is handed to the running
// copy (a second launch), or the data are closed, or another file replaces
// them at once (as a change that does not wait would), or the command's
// window is freed (deleteLater, and the wait until it has gone); then the
// dialog is answered, if it is still there. Nothing crashes (under
// AddressSanitizer no freed window, dialog or data set is reached), no
// command shows or saves anything of the other data, and a handed-over file
// waits until no dialog is open, then is asked about and opened. The
// commands are of every kind of window that asks: the data explorers, the
// Tree Explorer, the main window (File > Open's input data too), the
// Alignment Explorer and its outside program, the analysis wizard, the
// time-tree and gene duplication wizards, the workflow editor and Tumivar.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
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

#include "alignment/explorer_rules.h"
#include "alignment/ui/align_edit_main_form.h"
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
#include "formats/ui/input_data_options_dlg.h"
#include "genedups/ui/gd_wizard_form.h"
#include "launch/ui/analysis_wizard_form.h"
#include "main_window_fixture.h"
#include "platform/file_dialogs.h"
#include "platform/result_display.h"
#include "platform_qt/modal_wait.h"
#include "results/ui/write_output_dlg.h"
#include "timewizard/ui/divizezo_wizard_form.h"
#include "treeexplorer/ui/export_options_dialogs.h"
#include "treeexplorer/ui/tree_view_form.h"
#include "trees/tree_list.h"
#include "tumour/ui/tumivar_main_form.h"
#include "workflow/ui/workflow_form.h"
#include "workflow/workflow_catalogue.h"
#include "workflow/workflow_nodes.h"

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
constexpr char FastaA[] =
    ">alpha0\nACGTACGTACGTACGTACGTACGT\n>alpha1\nACGTACGTACGAACGTACGTACGA\n"
    ">alpha2\nACGTTCGTACGTACGAACGTTCGT\n>alpha3\nACCTACGTACGTACGTACTTACGT\n";
// A gene tree of the gene duplication wizard.
constexpr char GeneTreeA[] = "((alpha0,alpha1),(alpha2,(alpha3,alpha4)));\n";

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
      // A file to save, else one that is there (or the folder itself). A
      // name no case has saved to: the box that asks to replace one would
      // wait inside this answer, where no answer reaches it.
      static int Saved = 0;
      const fs::path file = files->fileMode() == QFileDialog::Directory ? FFolder
                            : files->acceptMode() == QFileDialog::AcceptOpen
                                ? FFolder / "alpha.fas"
                                : FFolder / ("chosen" + std::to_string(++Saved) + ".txt");
      // Chosen, and typed as a user does: selectFile leaves the name out
      // while the box has the focus, and a name typed before the dialog has
      // settled gives way to the one it proposed.
      files->selectFile(QString::fromStdString(file.string()));
      if (auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        name->setText(QString::fromStdString(file.string()));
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
  // The data opened first (none for a window that brings its own).
  enum TData { Sequences, Distances, Tree, NoData } Data = Sequences;
  // Runs the command; it returns once its dialogs were answered (or the
  // first is up, for a command that asks later).
  std::function<void(ModalCommandsDataLifetime&)> Start;
  std::vector<std::string> Inputs = {};  // typed into its input boxes, in order
  bool ShowsOwnData = false;             // with the data kept, what it shows names them
  // Opens the command's window once the data are there and gives it (null:
  // it did not come); without one the window is the data's explorer, or the
  // Tree Explorer, or the main window's own command has none.
  std::function<QWidget*(ModalCommandsDataLifetime&)> Open = {};
  // Frees the window as its owner does, when that is not deleteLater.
  std::function<void(ModalCommandsDataLifetime&)> Free = {};
  // The window when the command makes it (a wizard that is itself the
  // command's dialog), asked while it waits.
  std::function<QWidget*()> MadeWindow = {};
};

class ModalCommandsDataLifetime : public test::TMainWindowFixture {
 protected:
  static void SetUpTestSuite() {
    // Kept for a repeated run: the output choice dialog, made once for the
    // program, keeps the fonts of the application it was made under.
    StartApplication("modal-commands", true);
    InstallProgressWindows();
    InstallAnalysisDispatch();
  }
  static void TearDownTestSuite() { StopApplication(); }
  void SetUp() override {
    OpenMainWindow("zova_modal_commands_" + std::to_string(getpid()));
    FExplorers = std::make_unique<TSeqExplorerInstallHost>([this] { return static_cast<QWidget*>(FForm.get()); });
    SetSeqDataInstallHost(FExplorers.get());
    FPrefs = std::make_unique<TQtAnalysisPrefDialogs>(FForm.get());
    // A save question on closing data is answered "Save Session...": the
    // session is written (outside the answers' folder, whose files are the
    // results), and the data go. A cancelled chooser would keep them.
    FForm->FileDialogHook = [this](const TFileDialogRequest& Request) {
      return Request.Title == "Save Data Session" ? (FUserDir / "closed.zdsx").string() : std::string();
    };
    FFolder = FUserDir / "answers";
    fs::create_directories(FFolder);
    Write("alpha.zov", SeqA);
    Write("beta.zov", SeqB);
    Write("alpha_dist.zov", DistA);
    Write("alpha.nwk", TreeA);
    Write("alpha.fas", FastaA);
    Write("alpha_genes.nwk", GeneTreeA);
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

  // Opens the case's data, then its window; false when they did not come.
  bool OpenFor(const TCommandCase& C) {
    FWindow = nullptr;
    if (!OpenData(C)) return false;
    if (C.Open) FWindow = C.Open(*this);
    return C.MadeWindow || !FWindow.isNull();
  }
  // The data and their explorer (or the Tree Explorer): the command's window.
  bool OpenData(const TCommandCase& C) {
    if (C.Data == TCommandCase::NoData) return true;
    if (C.Data == TCommandCase::Distances) {
      FWindow = FForm->ProcessFile(File("alpha_dist.zov")) ? V_DistDataExplorer.data() : nullptr;
      return !FWindow.isNull();
    }
    FWindow = FForm->ProcessFile(File("alpha.zov")) ? V_SeqDataExplorer.data() : nullptr;
    if (!FWindow || C.Data != TCommandCase::Tree) return !FWindow.isNull();
    FForm->ProcessFile(File("alpha.nwk"));
    Tree = WaitForWindow<TTreeViewForm>(30000);
    FWindow = Tree.data();
    if (!Tree) return false;
    Tree->OpenTextPage = [this](const std::string& Title, const std::vector<std::string>& Lines) {
      FShown.ShowTextPage(Lines, Title);
    };
    return QTest::qWaitForWindowExposed(Tree);
  }

  // The command's window, freed while its dialog waits (the dialog, made
  // over it, goes with it): as a window is freed (deleteLater, then the
  // event loop), or as its owner frees it.
  void FreeWindow(const TCommandCase& C) {
    const QPointer<QWidget> window = C.MadeWindow ? C.MadeWindow() : FWindow.data();
    ASSERT_TRUE(window) << "the command's window went before its dialog came";
    if (C.Free)
      C.Free(*this);
    else
      window->deleteLater();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }, 10000)) << "the window was not freed";
  }

  // The windows the cases opened that may still be there.
  void CloseCaseWindows() {
    if (TAlignEditMainForm* f = AlignEditMainForm()) {
      f->AlignGrid1->MarkSaved();
      delete f;
    }
    FForm->SetDiviZezoWizardFree();
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<TGDWizardForm*>(w) || qobject_cast<TWorkflowForm*>(w) || qobject_cast<TTumivarMainForm*>(w))
        w->deleteLater();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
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
    return name == "alpha.zov" || name == "beta.zov" || name == "alpha_dist.zov" || name == "alpha.nwk" ||
           name == "alpha.fas" || name == "alpha_genes.nwk";
  }

  void CloseResults() {
    CloseCaseWindows();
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
  void RunAll(const std::vector<TCommandCase>& Cases);
  static std::vector<TCommandCase> Cases();
  static std::vector<TCommandCase> OtherWindowsCases();

  // The windows of the cases beyond the data explorers and the Tree Explorer.
  static QWidget* OpenAlignmentExplorer(ModalCommandsDataLifetime& T);
  static QWidget* OpenTimeTreeWizard(ModalCommandsDataLifetime& T);
  static QWidget* OpenGeneDupsWizard(ModalCommandsDataLifetime& T);
  static QWidget* OpenWorkflowEditor(ModalCommandsDataLifetime& T);
  static QWidget* OpenTumivar(ModalCommandsDataLifetime& T);

  std::unique_ptr<TSeqExplorerInstallHost> FExplorers;
  std::unique_ptr<TQtAnalysisPrefDialogs> FPrefs;
  TShownResults FShown;
  QPointer<TTreeViewForm> Tree;
  QPointer<QWidget> FWindow;  // the command's window
  fs::path FFolder;
};

void ModalCommandsDataLifetime::RunWhile(const TCommandCase& C, TChange Change) {
  SCOPED_TRACE(std::string(C.Name) + ", " + ChangeName(Change));
  ASSERT_TRUE(OpenFor(C));
  FDialogs.Clear();
  bool ownWhileAnswered = false;
  size_t waitingWhileAnswered = 0;
  TDialogAnswerer answerer(
      [&] {
        switch (Change) {
          case TChange::HandOver: {
            const TD_InputSeqData* own = D_InputSeqData.get();
            const TD_InputDistdata* ownDistances = D_InputDistData;
            FForm->OnOtherInstance({File("beta.zov")});
            ownWhileAnswered = D_InputSeqData.get() == own && D_InputDistData == ownDistances;
            waitingWhileAnswered = WorkWaitingForModalDialogs();
            break;
          }
          case TChange::CloseData:
            FForm->ClearData();
            break;
          case TChange::Replace:
            FForm->OpenAsActiveData(File("beta.zov"), true, {});
            break;
          case TChange::CloseWindow:
            FreeWindow(C);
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
        [] { return D_InputSeqData && D_InputSeqData->GetNoOfTaxa() == 5 && V_SeqDataExplorer; }, 30000))
        << [&] {
             std::string shown;
             for (const TRecordedDialog& d : FDialogs.Shown()) shown += "\n" + d.Caption + " | " + d.Msg;
             return shown;
           }();
    bool asked = false;
    for (const TRecordedDialog& d : FDialogs.Shown())
      asked = asked || d.Msg == "A file is already activated for analysis. Would you like to use another?";
    // (Over no data it opens without asking.)
    EXPECT_TRUE(asked || C.Data == TCommandCase::NoData);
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

void ModalCommandsDataLifetime::RunAll(const std::vector<TCommandCase>& Cases) {
  for (const TCommandCase& c : Cases)
    for (const TChange change : {TChange::HandOver, TChange::CloseData, TChange::Replace, TChange::CloseWindow}) {
      // The main window's commands have no window of their own to lose.
      if (change == TChange::CloseWindow && std::string(c.Name).rfind("Main window", 0) == 0) continue;
      RunWhile(c, change);
    }
}

QWidget* ModalCommandsDataLifetime::OpenAlignmentExplorer(ModalCommandsDataLifetime& T) {
  T.FForm->InstallAlignmentExplorer();
  TAlignEditMainForm* f = ShowAlignmentFromFile(T.File("alpha.fas"));
  if (!f || !QTest::qWaitFor([f] { return f->AlignGrid1->GetNoOfSeqs() == 4; }, 10000)) return nullptr;
  return f;
}

QWidget* ModalCommandsDataLifetime::OpenTimeTreeWizard(ModalCommandsDataLifetime& T) {
  T.FForm->Action("ComputeDivizezoMLAction")->trigger();
  auto* w = WaitForWindow<TDiviZezoWizardForm>(10000);
  auto* load = w ? w->findChild<QPushButton*>(QStringLiteral("LoadTreeBtn")) : nullptr;
  if (!load) return nullptr;
  TScopedRecordingFileDialogs files;
  files.PushAnswer(T.File("alpha.nwk"));
  load->click();
  return QTest::qWaitFor([w] { return w->ProcessStep() == ttpsDoOutgroup; }, 10000) ? w : nullptr;
}

QWidget* ModalCommandsDataLifetime::OpenGeneDupsWizard(ModalCommandsDataLifetime& T) {
  T.FForm->Action("GeneDupsAction")->trigger();
  auto* w = WaitForWindow<TGDWizardForm>(10000);
  if (!w) return nullptr;
  TScopedRecordingFileDialogs files;
  files.PushAnswer(T.File("alpha_genes.nwk"));
  w->LoadGeneTreeActionExecute();
  return w->ProcessStep() == gdpsMapSpecies ? w : nullptr;
}

QWidget* ModalCommandsDataLifetime::OpenWorkflowEditor(ModalCommandsDataLifetime&) {
  auto* w = new TWorkflowForm;
  w->SetSequenceDataType(snNucleotide, false);
  TStringList lines;
  for (const TCatalogueApp& app : CatalogueApps())
    if (app.Name == "FASTA Alignment") lines.Add(CatalogueLine(app));
  w->show();
  if (!w->AddAppStoreSelections(lines)) return nullptr;
  return w;
}

QWidget* ModalCommandsDataLifetime::OpenTumivar(ModalCommandsDataLifetime& T) {
  T.FForm->Action("TumivarAction")->trigger();
  auto* w = T.FForm->findChild<TTumivarMainForm*>();
  std::string message;
  const std::string counts = std::string(ZOVA_TEST_DATA_DIR) + "/tumour/clone_mixture_read_counts.txt";
  return w && w->ParseTumorProfileFile(counts, message) ? w : nullptr;
}

// The commands of the windows beyond the data explorers and the Tree
// Explorer, and the main window's File > Open, which asks how to read a file.
std::vector<TCommandCase> ModalCommandsDataLifetime::OtherWindowsCases() {
  using TF = ModalCommandsDataLifetime;
  using TC = TCommandCase;
  auto alignAction = [](TAlignAct A) { return [A](TF&) { AlignEditMainForm()->Act(A)->trigger(); }; };
  return {
      // The options dialog is over no window: it is the one that goes.
      {.Name = "File > Open: the input data options",
       .Start =
           [](TF& T) {
             TQtInputOptionsPrompt prompt;
             IInputOptionsPrompt* previous = SetInputOptionsPrompt(&prompt);
             T.FForm->FileDialogHook = [&T](const TFileDialogRequest&) { return T.File("alpha.fas"); };
             T.FDialogs.PushReply(mrYes);  // another file replaces the active data
             T.FDialogs.PushReply(22);     // analyzed
             T.FForm->Action("DataOpenAFileAction")->trigger();
             T.FForm->FileDialogHook = [](const TFileDialogRequest&) { return std::string(); };
             SetInputOptionsPrompt(previous);
           },
       .MadeWindow = [] { return static_cast<QWidget*>(QApplication::activeModalWidget()); }},
      {.Name = "Analysis wizard (IQ-TREE): the wizard itself",
       .Start =
           [](TF& T) {
             T.FDialogs.PushReply(mrYes);  // the active data are used
             T.FForm->Action("IQTREETreeInfAction")->trigger();
           },
       .MadeWindow = [] { return static_cast<QWidget*>(QApplication::activeModalWidget()); }},
      {.Name = "Alignment Explorer: Genetic Code",
       .Data = TC::NoData,
       .Start = alignAction(TAlignAct::ActionGeneticCode),
       .Open = OpenAlignmentExplorer},
      {.Name = "Alignment Explorer: Find Motif",
       .Data = TC::NoData,
       .Start = alignAction(TAlignAct::ActionFind),
       .Inputs = {"ACGT"},
       .Open = OpenAlignmentExplorer},
      {.Name = "Alignment Explorer: Align by MUSCLE, the outside program's options",
       .Data = TC::NoData,
       .Start =
           [](TF&) {
             AlignEditMainForm()->AlignGrid1->SelectAll();
             AlignEditMainForm()->Act(TAlignAct::ActionMuscleAlign)->trigger();
           },
       .Open = OpenAlignmentExplorer},
      {.Name = "Time-tree wizard: Specify Outgroup Taxa",
       .Start = [](TF& T) { T.FWindow->findChild<QPushButton*>(QStringLiteral("SpecifyOutgroupTaxaBtn"))->click(); },
       .Open = OpenTimeTreeWizard,
       .Free = [](TF& T) { T.FForm->SetDiviZezoWizardFree(); }},
      {.Name = "Gene duplication wizard: Map Species",
       .Data = TC::NoData,
       .Start = [](TF& T) { qobject_cast<TGDWizardForm*>(T.FWindow)->MapSpeciesActionExecute(); },
       .Open = OpenGeneDupsWizard},
      {.Name = "Workflow editor: an input step's file",
       .Data = TC::NoData,
       .Start =
           [](TF& T) {
             TGuiNodeList& nodes = qobject_cast<TWorkflowForm*>(T.FWindow)->Editor().Nodes;
             for (const auto& node : nodes.Items())
               if (auto* input = dynamic_cast<TGuiInputNode*>(node.get())) return nodes.OnControlAction(*input);
           },
       .Open = OpenWorkflowEditor},
      {.Name = "Tumivar: Infer Clones, the options",
       .Data = TC::NoData,
       .Start = [](TF& T) { qobject_cast<TTumivarMainForm*>(T.FWindow)->InferClones(); },
       .Open = OpenTumivar},
  };
}

TEST_F(ModalCommandsDataLifetime, EveryCommandThatAsksGoesOnOnlyWithItsOwnWindowAndData) { RunAll(Cases()); }

TEST_F(ModalCommandsDataLifetime, TheOtherWindowsCommandsThatAskGoOnOnlyWithTheirOwnWindowAndData) {
  RunAll(OtherWindowsCases());
}

}  // namespace
}  // namespace zova
