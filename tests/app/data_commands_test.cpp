// The main window's data commands: Open Multiple Files (concatenate) joins a
// folder's alignments into the active data, asking first to close data that
// are active; Select Genetic Code Table hands the choice (the preset after a
// Cancel) to the main window and the sequence data.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QTest>
#include <algorithm>
#include <fstream>

#include "data/otu_info.h"
#include "explorers/sequence/seq_explorer_state.h"
#include "explorers/ui/genetic_code_dlg.h"
#include "explorers/ui/seq_explorer_install_host.h"
#include "formats/install_seq_data.h"
#include "main_window_fixture.h"

namespace zova {
namespace {

class MainWindowDataCommands : public test::TMainWindowFixture {
 protected:
  static void SetUpTestSuite() { StartApplication("datacmds"); }
  static void TearDownTestSuite() { StopApplication(); }
  void SetUp() override { OpenMainWindow("datacmds"); }
  void TearDown() override { CloseMainWindow(); }
  std::string Folder(const std::string& Name, const std::vector<std::pair<std::string, std::string>>& Files) {
    const std::string dir = FDir / Name;
    std::filesystem::create_directories(dir);
    for (const auto& [file, text] : Files) std::ofstream(dir + "/" + file) << text;
    return dir;
  }
  std::string LastMessage() const {
    const auto shown = FDialogs.Shown();
    return shown.empty() ? std::string() : shown.back().Msg;
  }
  test::TTempDir FDir;
};

TEST_F(MainWindowDataCommands, AFolderOfAlignmentsBecomesTheActiveData) {
  const std::string folder =
      Folder("two", {{"a.FAS", ">x\nACGT\n>y\nACGA\n"}, {"b.fasta", ">y\nTT\n>z\nGG\n"}, {"notes.txt", "none"}});
  int asked = 0;
  FForm->FolderDialogHook = [&](const std::string& Title, const std::string&) {
    ++asked;
    EXPECT_EQ(Title, "Select a Directory Containing Files To Concatenate");
    return folder;
  };
  FDialogs.PushReply(mrNo);  // not protein-coding
  FForm->Action("ConcatenateFilesAction")->trigger();
  ASSERT_TRUE(QTest::qWaitFor([] { return D_InputSeqData != nullptr; }, 10000)) << LastMessage();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(D_InputSeqData->GetNoOfTaxa(), 3);
  EXPECT_EQ(std::string(D_InputSeqData->GetOtuInfos()->GetOtuInfo(0)->GetSequence()), "ACGT??");
  EXPECT_EQ(std::string(D_InputSeqData->GetOtuInfos()->GetOtuInfo(2)->GetSequence()), "????GG");
  ASSERT_TRUE(QTest::qWaitFor([this] { return FForm->ConcatenationProgress() == nullptr; }, 5000));

  // Active data and the answer No: the data stay and no folder is asked for.
  TD_InputSeqData* active = D_InputSeqData;
  FDialogs.PushReply(mrNo);
  FForm->Action("ConcatenateFilesAction")->trigger();
  QTest::qWait(50);
  EXPECT_EQ(D_InputSeqData, active);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(LastMessage(), "The active data file must be closed first. Continue?");
}

// Unsaved selections: Yes to closing, then "Close Without Saving" closes the
// data and the folder is asked for next; Cancel keeps the data and asks for none.
TEST_F(MainWindowDataCommands, TheFolderIsAskedForOnceTheUnsavedDataAreClosed) {
  TSeqExplorerInstallHost host([this] { return static_cast<QWidget*>(FForm.get()); });
  SetSeqDataInstallHost(&host);
  ASSERT_TRUE(OpenWoodmouse());
  ASSERT_NE(VS_SeqDataExplorer, nullptr);
  const TD_InputSeqData* active = D_InputSeqData;
  const std::string folder = Folder("after", {{"a.fas", ">x\nACGT\n>y\nACGA\n>z\nACGG\n"}});
  int asked = 0;
  FForm->FolderDialogHook = [&](const std::string&, const std::string&) {
    ++asked;
    return folder;
  };
  for (const bool cancel : {true, false}) {
    SCOPED_TRACE(cancel ? "Cancel" : "Close Without Saving");
    VS_SeqDataExplorer->SubsetChanged = true;
    FDialogs.Clear();
    FDialogs.PushReply(mrYes);
    FDialogs.PushReply(cancel ? mrCancel : mrNo);
    FDialogs.PushReply(mrNo);  // not protein-coding
    FForm->Action("ConcatenateFilesAction")->trigger();
    QTest::qWait(50);
    ASSERT_GE(FDialogs.Shown().size(), 2u);
    EXPECT_EQ(FDialogs.Shown()[1].Msg,
              "Your data subset selection can be preserved by creating a session file. Would you like to create one?");
    EXPECT_EQ(asked, cancel ? 0 : 1);
    if (cancel) EXPECT_EQ(D_InputSeqData, active);
  }
  ASSERT_TRUE(QTest::qWaitFor([] { return D_InputSeqData != nullptr && D_InputSeqData->GetNoOfTaxa() == 3; }, 10000))
      << LastMessage();
  ASSERT_TRUE(QTest::qWaitFor([this] { return FForm->ConcatenationProgress() == nullptr; }, 5000));
  FForm->ClearData();
  SetSeqDataInstallHost(&FInstallHost);
}

TEST_F(MainWindowDataCommands, AFolderWithoutAlignmentsSaysSoAndLoadsNothing) {
  const std::string folder = Folder("none", {{"notes.txt", "none"}});
  FForm->FolderDialogHook = [&](const std::string&, const std::string&) { return folder; };
  FForm->Action("ConcatenateFilesAction")->trigger();
  ASSERT_TRUE(QTest::qWaitFor([this] { return !LastMessage().empty(); }, 5000));
  EXPECT_EQ(LastMessage().rfind("Failed to concatenate alignments: no sequence alignment files found", 0), 0u)
      << LastMessage();
  EXPECT_EQ(D_InputSeqData, nullptr);
  EXPECT_EQ(FForm->ConcatenationProgress(), nullptr);
}

TEST_F(MainWindowDataCommands, TheGeneticCodeGoesToTheWindowAndTheData) {
  FForm->Action("SelectGeneticCodeAction")->trigger();
  EXPECT_EQ(LastMessage(), "Please load a sequence alignment in order to select a genetic code table");
  ASSERT_TRUE(OpenWoodmouse());
  struct TCase {
    bool Confirm;
    std::string Choice, Expected;
    const char* Action;
  } cases[] = {{true, "Vertebrate Mitochondrial", "Vertebrate_Mitochondrial", "SelectGeneticCodeAction"},
               // Cancel keeps the preset, which is still written back.
               {false, "Standard", "Vertebrate_Mitochondrial", "SelectGeneticCodeAction"},
               // The main menu's command does the same.
               {true, "Standard", "Standard", "DataSelectGeneticCodeAction"},
               {true, "Vertebrate Mitochondrial", "Vertebrate_Mitochondrial", "DataSelectGeneticCodeAction"}};
  for (const TCase& c : cases) {
    FForm->GeneticCodeDialogHook = [&](TSelectGeneticCodeDlg& D) {
      D.SetCodeTableName(c.Choice);
      return c.Confirm;
    };
    FForm->Action(c.Action)->trigger();
    EXPECT_EQ(FForm->GetCodeTableName(), c.Expected);
    EXPECT_EQ(D_InputSeqData->GetCodeTable(), FForm->GetCodeTable());
  }
  // The vertebrate mitochondrial code reads TGA as tryptophan.
  EXPECT_EQ(FForm->GetCodeTable()[14], 'W');
}

// Without data each command says what it needs, or does nothing where there
// is nothing to show; none opens a dialog.
TEST_F(MainWindowDataCommands, WithoutDataTheCommandsSayWhatTheyNeed) {
  bool codeDialog = false;
  FForm->GeneticCodeDialogHook = [&](TSelectGeneticCodeDlg&) { return codeDialog = true; };
  const struct {
    const char* Action;
    const char* Message;  // "" for none
  } cases[] = {
      {"ExportDataAction", "Nothing to export, as no data sets are active."},
      {"SelectTaxaGroupAction", "Please load a data file to select taxa/groups."},
      {"SelectGeneDomainAction", "Please load a sequence alignment to select genes/domains."},
      {"SelectGeneticCodeAction", "Please load a sequence alignment in order to select a genetic code table"},
      {"ExploreDataAction", ""},
      {"DataSelectGeneticCodeAction", ""},
  };
  for (const auto& c : cases) {
    FDialogs.Clear();
    QAction* action = FForm->Action(c.Action);
    ASSERT_NE(action, nullptr) << c.Action;
    action->trigger();
    QTest::qWait(20);  // the export runs once the menu has closed
    EXPECT_EQ(LastMessage(), c.Message) << c.Action;
  }
  EXPECT_FALSE(codeDialog);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// The File menu offers one open command; the data-only one is in the Data
// menus, not beside its look-alike.
TEST_F(MainWindowDataCommands, TheFileMenuHasOneOpenCommandAndTheDataMenusTheOther) {
  auto* file = FForm->menuBar()->findChild<QMenu*>(QStringLiteral("FileMenu"));
  auto* data = FForm->menuBar()->findChild<QMenu*>(QStringLiteral("DataMenu"));
  auto* popup = FForm->findChild<QMenu*>(QStringLiteral("DataPopupMenu"));
  ASSERT_TRUE(file && data && popup);
  QAction* any = FForm->Action("OpenFileAction");
  QAction* dataOnly = FForm->Action("DataOpenAFileAction");
  EXPECT_TRUE(file->actions().contains(any));
  EXPECT_FALSE(file->actions().contains(dataOnly));
  EXPECT_TRUE(data->actions().contains(dataOnly));
  EXPECT_TRUE(popup->actions().contains(dataOnly));
}

// Printer Setup edits the main window's printer.
TEST_F(MainWindowDataCommands, PrinterSetupEditsTheSharedPrinter) {
  QAction* setup = FForm->Action("DataPrinterSetupAction");
  ASSERT_NE(setup, nullptr);
  EXPECT_EQ(setup->text().toStdString(), "&Printer Setup...");
  QPrinter* edited = nullptr;
  FForm->PrinterSetupDialogHook = [&](QPrinter& P) {
    edited = &P;
    P.setPageOrientation(QPageLayout::Landscape);
  };
  setup->trigger();
  EXPECT_EQ(edited, &FForm->Printer());
  EXPECT_EQ(FForm->Printer().pageLayout().orientation(), QPageLayout::Landscape);
  // It sits in the File menu, before Quit.
  auto* file = FForm->menuBar()->findChild<QMenu*>(QStringLiteral("FileMenu"));
  ASSERT_NE(file, nullptr);
  const QList<QAction*> items = file->actions();
  const auto at = std::find(items.begin(), items.end(), setup);
  ASSERT_NE(at, items.end());
  EXPECT_EQ(*(at + 1), FForm->Action("DataExitAction"));
}

}  // namespace
}  // namespace zova
