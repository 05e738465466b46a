// The main window offscreen, driven the way a user drives it: files opened
// through the same commands the menus run, questions answered from a script.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "alignment/alignment_file_opener.h"
#include "analysis/analysis_info.h"
#include "analysis/analysis_launchers.h"
#include "app/image_form.h"
#include "app/proto_data_type_dlg.h"
#include "app/shell/analysis_commands.h"
#include "app/shell/composition_commands.h"
#include "app/shell/example_files.h"
#include "app/unique_instance.h"
#include "app/zova_application.h"
#include "app/zova_form.h"
#include "common/file_utils.h"
#include "common/main_menu_preferences.h"
#include "common/private_files.h"
#include "common/string_list.h"
#include "common/zova_switches.h"
#include "data/data_services.h"
#include "data/input_dist_data.h"
#include "data/input_seq_data.h"
#include "editor/ui/editor_form.h"
#include "editor/ui/editor_memo.h"
#include "editor/ui/inner_form.h"
#include "explorers/sequence/seq_explorer_state.h"
#include "explorers/ui/dist_data_explorer.h"
#include "explorers/ui/seq_data_explorer.h"
#include "explorers/ui/seq_explorer_install_host.h"
#include "explorers/ui/taxa_gps_dlg.h"
#include "formats/input_options_prompt.h"
#include "formats/install_seq_data.h"
#include "formats/open_data_file.h"
#include "main_window_fixture.h"
#include "platform/file_dialogs.h"
#include "platform/recording_dialogs.h"
#include "platform_qt/zova_window_info.h"
#include "results/ui/write_output_dlg.h"
#include "scratch_dir.h"
#include "tree_view_windows_cleanup.h"
#include "treedraw/ui/tree_box.h"
#include "treedraw/ui/tree_edit_box.h"
#include "treeexplorer/ui/tree_input_form.h"
#include "treeexplorer/ui/tree_view_form.h"
#include "tumour/tumivar_inference.h"
#include "tumour/ui/tumivar_main_form.h"

namespace fs = std::filesystem;

namespace zova {
namespace {

const std::string Fixtures = ZOVA_TEST_DATA_DIR;
const std::string Woodmouse = Fixtures + "/app/woodmouse.fas";
const std::string DistFile = Fixtures + "/formats/open_dist.zov";
const std::string DnaFile = Fixtures + "/formats/open_dna.zov";

// One application, scratch user folders, scripted dialogs and silent data
// windows; a fresh main window per test.
class MainWindow : public test::TMainWindowFixture {
 protected:
  static void SetUpTestSuite() { StartApplication("test"); }
  static void TearDownTestSuite() { StopApplication(); }
  void SetUp() override {
    // Each test starts with no preferences.
    OpenMainWindow("zova_mainwin_" + std::to_string(getpid()) +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  void TearDown() override {
    CloseMainWindow();
    FreeActiveDistData();
    VS_SeqDataExplorer = nullptr;
    IsPrototyper = false;
    ZovaRunMode = zrmGui;
  }

  void OpenWoodmouse() { ASSERT_TRUE(TMainWindowFixture::OpenWoodmouse()); }
  bool Enabled(const char* Action) const { return FForm->Action(Action)->isEnabled(); }
  // Saves a picture of the window when ZOVA_SCREENSHOT_DIR names a folder.
  void Screenshot(const char* Name) const {
    if (const char* dir = std::getenv("ZOVA_SCREENSHOT_DIR"))
      FForm->grab().save(QString::fromStdString(std::string(dir) + "/" + Name + ".png"));
  }
};

TEST_F(MainWindow, OpensWoodmouseThroughTheFileMenuAndEnablesItsCommands) {
  EXPECT_FALSE(FForm->HasActiveData());
  // Without data every sequence command is offered: it asks for a file when run.
  EXPECT_TRUE(Enabled("PairwiseDistanceAction"));
  EXPECT_FALSE(Enabled("AlignDnaMuscleAction"));
  Screenshot("main_window_empty");

  OpenWoodmouse();
  const auto shown = FDialogs.Shown();
  ASSERT_GE(shown.size(), 1u);
  EXPECT_EQ(shown[0].Kind, TRecordedDialog::TKind::Question);
  EXPECT_EQ(shown[0].Caption, "How would you like to open this fasta file?");
  EXPECT_EQ(shown[0].ButtonCaptions, (std::vector<std::string>{"Align", "Analyze"}));

  EXPECT_EQ(FForm->DataType(), snNucleotide);
  EXPECT_EQ(D_InputSeqData->GetNoOfTaxa(), 15);
  EXPECT_EQ(D_InputSeqData->GetNoOfSites(), 965);
  EXPECT_EQ(FForm->DataFileName(), Woodmouse);
  EXPECT_EQ(FForm->DataTypeString(), "nucleotide");
  EXPECT_EQ(FForm->DataFileNameOnly(), "woodmouse");
  EXPECT_TRUE(FForm->DataInfoLabel()->text().contains(QStringLiteral("woodmouse")));
  EXPECT_TRUE(FForm->DataInfoLabel()->text().contains(QStringLiteral("965")));
  const struct {
    const char* Action;
    bool Enabled;
  } table[] = {{"PairwiseDistanceAction", true},     {"TransitionBiasAction", true},     {"AlignDnaMuscleAction", true},
               {"AlignProteinClustalAction", false}, {"AlignCodonsMuscleAction", false}, {"CodonZTestAction", true},
               {"RatelinkBlensAction", false},       {"CloseDataAction", true}};
  for (const auto& t : table) EXPECT_EQ(Enabled(t.Action), t.Enabled) << t.Action;
  Screenshot("main_window_woodmouse");
}

TEST_F(MainWindow, UnreadableFileKeepsTheActiveData) {
  OpenWoodmouse();
  const std::string bad = test::ScratchDir().string() + "/zova_bad_" + std::to_string(getpid()) + ".zov";
  std::ofstream(bad) << "#zova\n!Title Broken;\n!Format DataType=DNA;\n#A ACGT\n#B AC\n";
  FDialogs.Clear();
  FDialogs.PushReply(mrYes);  // use another file
  EXPECT_FALSE(FForm->OpenFile(bad, ".zov", TOpenFrom::OOther));
  // The reader's message was shown, and woodmouse is still the active data.
  bool errorShown = false;
  for (const auto& d : FDialogs.Shown())
    if (d.Msg.find("A file is already activated") == std::string::npos) errorShown = true;
  EXPECT_TRUE(errorShown);
  ASSERT_NE(D_InputSeqData, nullptr);
  EXPECT_EQ(D_InputSeqData->GetNoOfTaxa(), 15);
  EXPECT_EQ(FForm->DataFileName(), Woodmouse);
  EXPECT_EQ(FForm->DataType(), snNucleotide);
  fs::remove(bad);

  // Answering no keeps the data without reading anything.
  FDialogs.Clear();
  FDialogs.PushReply(mrNo);
  EXPECT_FALSE(FForm->OpenFile(DistFile, ".zov", TOpenFrom::OOther));
  EXPECT_EQ(FForm->DataFileName(), Woodmouse);
}

// File > Open over data with unsaved changes: "use another?" Yes, then the
// save question; the chosen file becomes the active data unless the user
// cancels, and "Save Session..." writes the session first.
TEST_F(MainWindow, ASecondFileOpensAfterTheSaveQuestion) {
  const struct {
    TModalResult SaveAnswer;
    bool Opened;
    bool Saved;
  } cases[] = {{mrNo, true, false}, {mrYes, true, true}, {mrCancel, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.SaveAnswer);
    OpenWoodmouse();
    TSeqDataExplorerState explorer;
    explorer.SubsetChanged = true;
    VS_SeqDataExplorer = &explorer;
    const std::string session = (FUserDir / "woodmouse.zdsx").string();
    fs::remove(session);
    FForm->FileDialogHook = [&](const TFileDialogRequest& R) { return R.Save ? session : DnaFile; };
    FDialogs.Clear();
    FDialogs.PushReply(mrYes);  // use another file
    FDialogs.PushReply(c.SaveAnswer);
    FForm->Action("DataOpenAFileAction")->trigger();
    QTest::qWait(20);  // nothing may be left queued that releases the new data
    const auto shown = FDialogs.Shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].Caption, "Save Data Session?");
    EXPECT_EQ(FForm->DataFileName(), c.Opened ? DnaFile : Woodmouse);
    ASSERT_NE(D_InputSeqData, nullptr);
    EXPECT_EQ(D_InputSeqData->GetNoOfTaxa(), c.Opened ? 3 : 15);
    EXPECT_EQ(fs::exists(session), c.Saved);
    VS_SeqDataExplorer = nullptr;
    FForm->ClearData();
  }
}

TEST_F(MainWindow, NewickFileIsReadBesideTheActiveDataAndItsThreadFreedOnce) {
  OpenWoodmouse();
  const std::string nwk = test::ScratchDir().string() + "/zova_three_" + std::to_string(getpid()) + ".nwk";
  std::ofstream(nwk) << "((qwerty:0.1,asdf:0.2):0.05,zxcv:0.3);\n";
  FDialogs.Clear();
  EXPECT_FALSE(FForm->ProcessFile(nwk));
  // The reader's thread reports, then the window frees it (once).
  ASSERT_TRUE(QTest::qWaitFor([&] { return FForm->NewickLoadsPending() == 0; }, 5000));
  // The tree opens in a Tree Explorer of its own.
  TTreeViewForm* explorer = WaitForWindow<TTreeViewForm>(5000);
  ASSERT_NE(explorer, nullptr);
  EXPECT_EQ(explorer->OriTree->NoOfOTUs(), 3);
  EXPECT_NE(explorer->windowTitle().toStdString().find("zova_three_"), std::string::npos);
  EXPECT_TRUE(FDialogs.Shown().empty());
  explorer->Release();
  ASSERT_NE(D_InputSeqData, nullptr);
  EXPECT_EQ(FForm->DataFileName(), Woodmouse);

  // A window closed while a file is still being read waits for its reader
  // and shows nothing more.
  FDialogs.Clear();
  FForm->LaunchNewickThread(nwk, "");
  FProto.reset();
  FForm.reset();
  EXPECT_TRUE(FDialogs.Shown().empty());
  fs::remove(nwk);
}

TEST_F(MainWindow, DistanceDataChangeTheEnabledCommands) {
  ASSERT_TRUE(FForm->ProcessFile(DistFile));
  EXPECT_TRUE(FForm->HasDistanceData());
  EXPECT_EQ(FForm->DataTypeString(), "distances");
  EXPECT_FALSE(Enabled("PairwiseDistanceAction"));
  EXPECT_TRUE(Enabled("ConstructNJTreeAction"));
  EXPECT_TRUE(Enabled("TajimaNeutralityTestAction"));
  // Replacing distances by sequences after the question.
  FDialogs.PushReply(mrYes);
  ASSERT_TRUE(FForm->ProcessFile(DnaFile));
  EXPECT_EQ(D_InputDistData, nullptr);
  EXPECT_TRUE(Enabled("PairwiseDistanceAction"));
  // Closing releases everything.
  FForm->Action("CloseDataAction")->trigger();
  EXPECT_FALSE(FForm->HasActiveData());
  EXPECT_EQ(D_InputSeqData, nullptr);
  EXPECT_TRUE(FForm->DataFileName().empty());
}

TEST_F(MainWindow, TextResultsFaultyFilesAndDistancesOpenInTheirWindows) {
  TScopedRecordingFileDialogs files;
  // A faulty data file: its message, and the file in the editor at the faulty line.
  const std::string bad = (FUserDir / "bad.zov").string();
  fs::create_directories(FUserDir);
  std::ofstream(bad) << "#zova\n!Format DataType=DNA;\n#a ACGT\n#b AC!T\n";
  EXPECT_FALSE(FForm->ProcessFile(bad));
  ASSERT_TRUE(EditorForm);
  TInnerForm* page = EditorForm->GetActiveInnerForm();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->FileName(), bad);
  int line = -1, index = -1;
  page->SynMemo1->getCursorPosition(&line, &index);
  EXPECT_EQ(line, 3);  // the fourth line, where "!" stands
  // A text result in a page of its own.
  DataFileOpenerHost().OpenStringList(TStringList{"result line"}, "Results");
  EXPECT_EQ(EditorForm->GetActiveInnerForm()->Title(), "Results");
  EXPECT_EQ(EditorForm->PageCount(), 2);
  // The text editor command.
  FForm->Action("OpenTextEditorAction")->trigger();
  EXPECT_TRUE(EditorForm->isVisible());

  // Distance data open in the Distance Data Explorer with their Taxa/Groups dialog.
  ASSERT_TRUE(FForm->ProcessFile(DistFile));
  ASSERT_TRUE(V_DistDataExplorer);
  EXPECT_TRUE(V_DistDataExplorer->isVisible());
  EXPECT_EQ(V_DistDataExplorer->NumTaxa(), D_InputDistData->GetNoOfTaxa());
  EXPECT_EQ(V_DistDataExplorer->windowTitle().toStdString(), "Z12: Distance Data Explorer (open_dist.zov)");
  EXPECT_TRUE(TaxaGpsDlg);
  EXPECT_FALSE(FForm->HasDataViewChanged());
  V_DistDataExplorer->hide();
  FForm->Action("ExploreDataAction")->trigger();
  EXPECT_TRUE(V_DistDataExplorer->isVisible());
  // Closing the data frees the explorer and the dialog.
  FForm->Action("CloseDataAction")->trigger();
  EXPECT_FALSE(V_DistDataExplorer);
  EXPECT_FALSE(TaxaGpsDlg);
  EXPECT_EQ(VS_DistDataExplorer, nullptr);
}

TEST_F(MainWindow, ClosingWithUnsavedChangesAsksAndCancelLosesNothing) {
  OpenWoodmouse();
  TSeqDataExplorerState explorer;
  explorer.SubsetChanged = true;
  VS_SeqDataExplorer = &explorer;
  // Data active: the exit question first, then the save question.
  FDialogs.Clear();
  FDialogs.PushReply(mrYes, false);  // exit
  FDialogs.PushReply(mrCancel);      // save question: Cancel
  FForm->close();
  // The questions come from the event loop, one after the other.
  EXPECT_TRUE(QTest::qWaitFor([&] { return FDialogs.Shown().size() >= 2; }, 5000));
  QTest::qWait(20);
  EXPECT_TRUE(FForm->isVisible());
  ASSERT_NE(D_InputSeqData, nullptr);
  auto shown = FDialogs.Shown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].Caption, "Closing ZOVA");
  EXPECT_EQ(shown[1].Caption, "Save Data Session?");
  EXPECT_EQ(shown[1].ButtonCaptions, (std::vector<std::string>{"Save Session...", "Close Without Saving", "Cancel"}));
  EXPECT_FALSE(FForm->ExitConfirmed());

  // Again, this time without saving: the data go and the window closes.
  FDialogs.Clear();
  FDialogs.PushReply(mrYes, true);  // exit, and do not ask again
  FDialogs.PushReply(mrNo);         // close without saving
  FForm->close();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !FForm->isVisible(); }, 5000));
  EXPECT_EQ(D_InputSeqData, nullptr);
  VS_SeqDataExplorer = nullptr;
}

// Nucleotide composition with a highlight on: the output question offers
// the sites choice used last (here the highlighted sites); the unhighlighted
// sites alone, which the reports cannot count, are refused with a message
// and the last choice stays.
TEST_F(MainWindow, NucleotideCompositionOffersTheSitesChoiceUsedLast) {
  OpenWoodmouse();
  TVS_SeqDataExplorer explorer;
  TVS_SeqDataExplorer* view = &explorer;
  VS_SeqDataExplorer = view;
  view->CurAttrDisp = zovVar;
  view->StatsHighlightedSitesOnly = true;
  view->StatsAllSelectedSites = false;
  bool offeredHighlighted = false, sitesShown = false, answered = false;
  QTimer::singleShot(50, [&] {
    auto* dlg = qobject_cast<TWriteOutputDlg*>(QApplication::activeModalWidget());
    if (!dlg) return;
    answered = true;
    offeredHighlighted = dlg->GetIsUseHighlightedSites();
    sitesShown = dlg->SitesPanel->isVisible();
    dlg->SetSitesChoice(2);
    for (int32_t i = 0; QRadioButton* b = dlg->ChoiceButton(i); ++i)
      if (b->text().startsWith(QStringLiteral("TXT"))) b->click();
    dlg->DisplayOnlyBtn->setChecked(true);
    dlg->OkActionExecute();
  });
  FDialogs.Clear();
  FForm->Action("NucleotideCompAction")->trigger();
  VS_SeqDataExplorer = nullptr;
  ASSERT_TRUE(answered);
  EXPECT_TRUE(offeredHighlighted);
  EXPECT_TRUE(sitesShown);
  ASSERT_EQ(FDialogs.Shown().size(), 1u);
  EXPECT_EQ(FDialogs.Shown()[0].Msg, CompositionUnhighlightedRefusal);
  EXPECT_TRUE(view->StatsHighlightedSitesOnly);
  EXPECT_FALSE(view->StatsAllSelectedSites);
}

// Quit with data, two Tree Explorers and another window open: the exit
// question, then each Tree Explorer's save question once; Cancel there keeps
// the program (data and windows, also the one answered No) as it was, and
// the next Quit asks both again, closes every window and ends the program.
TEST_F(MainWindow, QuitClosesEveryWindowAskingEachOnceAndEndsTheProgram) {
  OpenWoodmouse();
  int quits = 0;
  FForm->QuitHook = [&quits] { ++quits; };
  std::vector<QPointer<TTreeViewForm>> explorers;
  for (const char* name : {"one", "two"}) {
    const std::string nwk = (FUserDir / (std::string(name) + ".nwk")).string();
    std::ofstream(nwk) << "((qwerty:0.1,asdf:0.2):0.05,zxcv:0.3);\n";
    FForm->ProcessFile(nwk);
    ASSERT_TRUE(QTest::qWaitFor([&] { return FForm->NewickLoadsPending() == 0; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* t = qobject_cast<TTreeViewForm*>(top);
                t && t->isVisible() && std::find(explorers.begin(), explorers.end(), t) == explorers.end()) {
              explorers.emplace_back(t);
              return true;
            }
          return false;
        },
        5000));
  }
  QWidget other;  // any other window of the program
  other.show();

  FDialogs.Clear();
  FDialogs.PushReply(mrYes, false);  // "Are you sure you want to close ZOVA?"
  FDialogs.PushReply(mrNo);          // first Tree Explorer: close without saving
  FDialogs.PushReply(mrCancel);      // second Tree Explorer: cancel
  FForm->close();
  QTest::qWait(100);
  auto shown = FDialogs.Shown();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].Caption, "Closing ZOVA");
  for (int i : {1, 2})
    EXPECT_EQ(shown[i].Msg.rfind("Exiting Tree Explorer will discard the results.", 0), 0u) << shown[i].Msg;
  EXPECT_TRUE(FForm->isVisible());
  EXPECT_EQ(quits, 0);
  ASSERT_NE(D_InputSeqData, nullptr);
  for (const auto& t : explorers) EXPECT_TRUE(t && t->isVisible());  // nothing closes before every answer
  EXPECT_TRUE(other.isVisible());

  FDialogs.Clear();
  FDialogs.PushReply(mrNo);  // each Tree Explorer: close without saving
  FDialogs.PushReply(mrNo);
  FForm->close();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !FForm->isVisible(); }, 5000));
  shown = FDialogs.Shown();
  ASSERT_EQ(shown.size(), 2u);  // the exit was confirmed already; one question for each window
  for (int i : {0, 1})
    EXPECT_EQ(shown[i].Msg.rfind("Exiting Tree Explorer will discard the results.", 0), 0u) << shown[i].Msg;
  for (const auto& t : explorers) EXPECT_TRUE(!t || !t->isVisible());
  EXPECT_FALSE(other.isVisible());
  EXPECT_EQ(quits, 1);
  EXPECT_EQ(D_InputSeqData, nullptr);
}

TEST_F(MainWindow, ExitQuestionIsRememberedAndCalculationsWarnOnce) {
  OpenWoodmouse();
  // A running calculation: warned once; "no" keeps the program running.
  struct TProgress : QWidget, ITrayWindow {
    TTrayWindowFacts TrayFacts() const override {
      TTrayWindowFacts f;
      f.ClassName = "TRuntimeProgressDlg";
      return f;
    }
  } dlg;
  AddWindowToTray(&dlg);
  EXPECT_EQ(FForm->ProgressWindowCount(), 1);
  FDialogs.Clear();
  FDialogs.PushReply(mrNo);  // calculations warning
  FForm->close();
  QTest::qWait(50);
  EXPECT_TRUE(FForm->isVisible());
  FDialogs.PushReply(mrNo, false);  // exit question: no
  FForm->close();
  QTest::qWait(50);
  auto shown = FDialogs.Shown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].Caption, "Confirm cancel calculation");
  EXPECT_EQ(shown[1].Caption, "Closing ZOVA");
  EXPECT_TRUE(FForm->isVisible());
  RemoveWindowFromTray(&dlg);
  EXPECT_EQ(FForm->ProgressWindowCount(), 0);

  // "Do not ask me again" checked with yes: later closes ask nothing.
  FDialogs.Clear();
  FDialogs.PushReply(mrYes, true);
  FForm->close();
  QTest::qWait(50);
  EXPECT_FALSE(FForm->isVisible());
  // The preferences were saved and closed with the window; the file keeps the answer.
  std::ifstream in(GetPrivateFile(PreferencesFileRelativePath, false));
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find(std::string(PrefExitWithoutConfirmation) + "=True"), std::string::npos) << text.str();
}

TEST_F(MainWindow, TrayButtonsAndWindowsMenus) {
  struct TWindow : QWidget, ITrayWindow {
    TTrayWindowFacts Facts;
    TTrayWindowFacts TrayFacts() const override { return Facts; }
  };
  TWindow tree, explorer, citation;
  tree.Facts.ClassName = "TTreeViewForm";
  tree.Facts.Count1 = 12;
  tree.Facts.Text = " - NJ Tree";
  explorer.Facts.ClassName = "TV_SeqDataExplorer";
  explorer.Facts.Count1 = 15;
  explorer.Facts.Count2 = 965;
  citation.Facts.ClassName = "TZovaBrowserFrm";
  citation.Facts.BrowserMode = bmCitation;

  AddWindowToTray(&tree);
  AddWindowToTray(&explorer);
  AddWindowToTray(&citation);
  QToolButton* treeButton = FForm->WindowButtonInTray(&tree);
  ASSERT_NE(treeButton, nullptr);
  EXPECT_EQ(treeButton->toolTip(), QStringLiteral("Tree Explorer (12 taxa)  - NJ Tree"));
  EXPECT_EQ(treeButton->parentWidget(), FForm->PinupsToolbar());
  QToolButton* explorerButton = FForm->WindowButtonInTray(&explorer);
  ASSERT_NE(explorerButton, nullptr);
  EXPECT_EQ(explorerButton->parentWidget(), FForm->TrayToolbar2());
  EXPECT_EQ(FForm->WindowButtonInTray(&citation), nullptr);
  // The close-data button stands right behind the data explorer.
  const QList<QAction*> trayActions = FForm->TrayToolbar2()->actions();
  ASSERT_GE(trayActions.size(), 2);
  EXPECT_EQ(FForm->TrayToolbar2()->widgetForAction(trayActions[0]), explorerButton);
  EXPECT_EQ(FForm->TrayToolbar2()->widgetForAction(trayActions[1]), FForm->CloseDataBtn());
  EXPECT_TRUE(trayActions[1]->isVisible());
  EXPECT_TRUE(FDialogs.Shown().empty());

  // Adding again only refreshes the hint.
  tree.Facts.Count1 = 13;
  AddWindowToTray(&tree);
  EXPECT_EQ(FForm->WindowButtonInTray(&tree), treeButton);
  EXPECT_EQ(treeButton->toolTip(), QStringLiteral("Tree Explorer (13 taxa)  - NJ Tree"));

  // A window's own menu lists the main window and the others, never itself.
  QMenu menu;
  UpdateMenuForPinupItems(&menu, &tree);
  QStringList items;
  for (QAction* a : menu.actions()) items << a->text();
  EXPECT_EQ(items, (QStringList{QStringLiteral("&Main Form"),
                                QStringLiteral("Sequence Data Explorer (15 sequences with 965 sites)")}));

  // Unknown classes are reported and get nothing.
  QWidget unknown;
  AddWindowToTray(&unknown);
  ASSERT_EQ(FDialogs.Shown().size(), 1u);
  EXPECT_NE(FDialogs.Shown()[0].Msg.find("could not locate the proper icon for the form: QWidget"), std::string::npos);

  RemoveWindowFromTray(&explorer);
  EXPECT_EQ(FForm->WindowButtonInTray(&explorer), nullptr);
  EXPECT_FALSE(FForm->TrayToolbar2()->actions()[0]->isVisible());
  // A destroyed window takes its button along.
  {
    TWindow shortLived;
    shortLived.Facts.ClassName = "TEditorForm";
    AddWindowToTray(&shortLived);
    EXPECT_EQ(FForm->PinupsToolbar()->actions().size(), 2);
  }
  EXPECT_EQ(FForm->PinupsToolbar()->actions().size(), 1);
}

TEST_F(MainWindow, PrototyperModeLoadsTemplatesAndAsksNothing) {
  // Accept the data-type question with "Pairwise Distances".
  QTimer::singleShot(0, [] {
    ProtoDataTypeDlg->SetItemIndex(3);
    ProtoDataTypeDlg->accept();
  });
  FForm->SetRunMode(zrmPrototyper);
  EXPECT_TRUE(IsPrototyper);
  EXPECT_EQ(FForm->DataType(), snDistance);
  EXPECT_TRUE(FForm->HasDistanceData());
  EXPECT_FALSE(Enabled("TajimaNeutralityTestAction"));
  EXPECT_FALSE(Enabled("CloseDataAction"));
  // The tree type loads nothing and leaves only the branch-length commands.
  FForm->SetProtoDataType(4);
  EXPECT_EQ(FForm->DataType(), snTree);
  EXPECT_TRUE(Enabled("RatelinkBlensAction"));
  EXPECT_TRUE(Enabled("VelocronBlensAction"));
  EXPECT_FALSE(Enabled("ConstructNJTreeAction"));
  // Coding nucleotides enable the codon alignments.
  FForm->SetProtoDataType(1);
  EXPECT_TRUE(FForm->HasCodonData()) << FDialogs.Shown().size();
  EXPECT_TRUE(Enabled("AlignCodonsMuscleAction"));
  auto* panel = FForm->findChild<QLabel*>(QStringLiteral("StatusMessagePanel"));
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->text().toStdString(), "Nucleotide (coding) data specified");
  // Back to the graphical mode: the template data are released without a question.
  FForm->SetRunMode(zrmGui);
  EXPECT_FALSE(IsPrototyper);
  EXPECT_FALSE(FForm->HasActiveData());
  EXPECT_TRUE(FDialogs.Shown().empty());
  // The prototype's data type is no longer named once real data can be used.
  EXPECT_TRUE(panel->text().isEmpty()) << panel->text().toStdString();
  OpenWoodmouse();
  EXPECT_TRUE(panel->text().isEmpty()) << panel->text().toStdString();
}

TEST_F(MainWindow, CancelledPrototyperQuestionKeepsTheData) {
  OpenWoodmouse();
  FDialogs.Clear();
  FDialogs.PushReply(mrCancel);
  FForm->SetRunMode(zrmPrototyper);
  EXPECT_FALSE(IsPrototyper);
  EXPECT_EQ(ZovaRunMode.load(), zrmGui);
  EXPECT_NE(D_InputSeqData, nullptr);
}

// "file session_test" opens a tree session, saves and reads it again, and
// ends the run: status 0 when that worked, the failure status when not (a
// damaged session is a failed test, not a passed one).
TEST_F(MainWindow, TreeSessionSelfTestsEndWithTheirStatus) {
  const std::string base = test::ScratchDir().string() + "/zova_selftest_" + std::to_string(getpid());
  std::ofstream(base + ".nwk") << "((qwerty:0.1,asdf:0.2):0.05,(zxcv:0.3,uiop:0.1):0.2);\n";
  FForm->ProcessFile(base + ".nwk");
  TTreeViewForm* explorer = WaitForWindow<TTreeViewForm>(5000);
  ASSERT_NE(explorer, nullptr);
  std::string err;
  ASSERT_TRUE(explorer->SaveSession(base + ".ztsx", err)) << err;
  explorer->Release();
  const auto size = fs::file_size(base + ".ztsx");
  fs::copy_file(base + ".ztsx", base + "_cut.ztsx", fs::copy_options::overwrite_existing);
  fs::resize_file(base + "_cut.ztsx", size / 2);

  for (const auto& [file, status] : {std::pair{base + ".ztsx", 0}, {base + "_cut.ztsx", SessionTestFailureExitCode}}) {
    SCOPED_TRACE(file);
    FProto.reset();
    FForm.reset();
    FForm = std::make_unique<TZovaForm>();
    FForm->CommandLineArgs = {file, "session_test"};
    QTimer::singleShot(0, FForm.get(), [this] { FForm->show(); });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
    guard.start(20000);
    EXPECT_EQ(QCoreApplication::exec(), status);
    guard.stop();
    test::ReleaseOpenTreeViewWindows();
  }
  IsSessionTest = false;
  IsLegacySessionTest = false;
  for (const char* ext : {".nwk", ".ztsx", "_cut.ztsx"}) fs::remove(base + ext);
}

TEST_F(MainWindow, CommandLineAndSecondLaunch) {
  // A missing file is reported, not ignored. The command line is read when
  // the window is first shown.
  FProto.reset();
  FForm.reset();
  FForm = std::make_unique<TZovaForm>();
  FForm->CommandLineArgs = {"/no/such/file.fas"};
  FForm->show();
  QTest::qWait(20);
  ASSERT_EQ(FDialogs.Shown().size(), 1u);
  EXPECT_NE(FDialogs.Shown()[0].Msg.find("/no/such/file.fas"), std::string::npos);
  // Handled once only.
  FForm->ProcessCommandLineParams();
  EXPECT_EQ(FDialogs.Shown().size(), 1u);

  // A second launch hands its file over the local socket.
  FDialogs.Clear();
  std::atomic<bool> sent{false};
  std::thread second([&] { sent = TUniqueInstance::SendToRunningInstance({DnaFile, "ignored"}); });
  EXPECT_TRUE(QTest::qWaitFor([] { return D_InputSeqData != nullptr; }, 5000));
  second.join();
  EXPECT_TRUE(sent);
  EXPECT_EQ(FForm->DataFileName(), DnaFile);
}

TEST_F(MainWindow, ANexusFileOpensFromTheCommandLineAndNoFileIsPassedOverInSilence) {
  const std::string nexus = Fixtures + "/formats/foreign/dna_biopython.nexus";
  FProto.reset();
  FForm.reset();
  FForm = std::make_unique<TZovaForm>();
  FForm->CommandLineArgs = {nexus};
  FForm->show();
  ASSERT_TRUE(QTest::qWaitFor([] { return D_InputSeqData != nullptr; }, 5000));
  EXPECT_EQ(FForm->DataFileName(), nexus);
  EXPECT_TRUE(FDialogs.Shown().empty());

  // A file of a kind no window opens: the user is asked, not ignored.
  const std::string other = test::ScratchDir().string() + "/zova_other_" + std::to_string(getpid()) + ".qwerty";
  std::ofstream(other) << "asdf\n";
  FDialogs.Clear();
  FDialogs.PushReply(mrNo);
  FForm->ProcessFile(other);
  ASSERT_EQ(FDialogs.Shown().size(), 1u);
  EXPECT_EQ(FDialogs.Shown()[0].Msg, "Would you like to view the file in Text editor?");
  fs::remove(other);
}

TEST_F(MainWindow, TheDataFileDialogOfAFreshCopyShowsEveryDataFile) {
  // A copy that has opened nothing yet and has no example files.
  const std::string examples = GetExampleFilesFolderName();
  if (fs::is_directory(examples)) GTEST_SKIP() << "the user has the example files";
  TFileDialogRequest asked;
  FForm->FileDialogHook = [&](const TFileDialogRequest& R) {
    asked = R;
    return std::string();
  };
  EXPECT_FALSE(FForm->AskUserToActivateDataFile({}));
  EXPECT_TRUE(fs::is_directory(asked.InitialDir)) << asked.InitialDir;
  // The filter the dialog opens with lets NEXUS files be seen.
  std::vector<std::string> parts;
  std::stringstream filter(asked.Filter);
  for (std::string p; std::getline(filter, p, '|');) parts.push_back(p);
  ASSERT_LE(2 * asked.FilterIndex, static_cast<int32_t>(parts.size()));
  const std::string patterns = parts[static_cast<size_t>(2 * asked.FilterIndex - 1)];
  EXPECT_TRUE(patterns == "*.*" || patterns.find("*.nex") != std::string::npos) << patterns;
  EXPECT_NE(asked.Filter.find("NEXUS file|*.nex"), std::string::npos);
}

TEST_F(MainWindow, AnalysisCommandAsksForDataThenHandsItsRequestOver) {
  FForm->FileDialogHook = [](const TFileDialogRequest& R) {
    EXPECT_EQ(R.Title, "Choose a Data File to Analyze");
    return Woodmouse;
  };
  FDialogs.PushReply(mrNo);  // not protein-coding
  std::vector<TAnalysisRequest> requests;
  const TAnalysisDispatcher previous = SetAnalysisDispatcher([&](const TAnalysisRequest& R) { requests.push_back(R); });
  FForm->Action("PairwiseDistanceAction")->trigger();
  ASSERT_NE(D_InputSeqData, nullptr);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].ProcessTypes, (std::vector<TProcessType>{ppDistEst, ppPairTaxa}));
  // With data active the next command asks whether to reuse them.
  FDialogs.Clear();
  FDialogs.PushReply(mrYes, false);
  FForm->Action("ConstructNJTreeAction")->trigger();
  ASSERT_EQ(requests.size(), 2u);
  ASSERT_EQ(FDialogs.Shown().size(), 1u);
  EXPECT_EQ(FDialogs.Shown()[0].Msg, "Would you like to use the currently active data (woodmouse.fas)?");
  // Without the dispatcher the command says the analyses are missing.
  SetAnalysisDispatcher({});
  FDialogs.Clear();
  FDialogs.PushReply(mrYes, true);  // reuse, and remember
  FForm->Action("ConstructMLTreeAction")->trigger();
  ASSERT_EQ(FDialogs.Shown().size(), 2u);
  EXPECT_EQ(
      FDialogs.Shown()[1].Msg,
      std::string("An error has occurred so that the analysis could not be completed: ") + MsgAnalysesNotInThisBuild);
  // Remembered: no question this time.
  FDialogs.Clear();
  FForm->Action("ConstructMLTreeAction")->trigger();
  ASSERT_EQ(FDialogs.Shown().size(), 1u);
  SetAnalysisDispatcher(previous);
}

TEST(UniqueInstanceMessage, EncodingRoundTripsAndRefusesDamage) {
  const std::vector<std::string> args = {"/data/woodmouse.fas", "session_test", "", "\xC3\xA9t\xC3\xA9"};
  std::vector<std::string> back;
  ASSERT_TRUE(TUniqueInstance::DecodeArgs(TUniqueInstance::EncodeArgs(args), back));
  EXPECT_EQ(back, args);
  const QByteArray good = TUniqueInstance::EncodeArgs({"a"});
  const struct {
    const char* Why;
    QByteArray Message;
  } bad[] = {
      {"truncated", good.left(good.size() - 1)},
      {"trailing bytes", good + "x"},
      {"wrong magic", QByteArray("XOVA-ARGS1") + good.mid(10)},
      {"too many arguments", QByteArray("ZOVA-ARGS1") + QByteArray("\x00\x00\x00\x11", 4)},
      {"not UTF-8", QByteArray("ZOVA-ARGS1") + QByteArray("\x00\x00\x00\x01\x00\x00\x00\x01\xff", 9)},
      {"NUL inside", QByteArray("ZOVA-ARGS1") + QByteArray("\x00\x00\x00\x01\x00\x00\x00\x01\x00", 9)},
      {"huge length", QByteArray("ZOVA-ARGS1") + QByteArray("\x00\x00\x00\x01\x7f\xff\xff\xff", 8)},
  };
  for (const auto& b : bad) EXPECT_FALSE(TUniqueInstance::DecodeArgs(b.Message, back)) << b.Why;
}

TEST_F(MainWindow, EditTreeOpensTheTopologyEditorOverTheActiveData) {
  OpenWoodmouse();
  FDialogs.Clear();
  FDialogs.PushReply(1001);  // "From Scratch"
  FForm->Action("EditTreeAction")->trigger();
  TTreeInputForm* Editor = FForm->findChild<TTreeInputForm*>();
  ASSERT_NE(Editor, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Editor->TreeEditBox->NoOfOTUs() == 2; }, 5000));
  EXPECT_TRUE(Editor->isVisible());
  EXPECT_TRUE(Editor->GetShowAsTopologyEditor());
  EXPECT_EQ(Editor->State->ActiveNames.Count(), D_InputSeqData->GetNoOfTaxa());
  EXPECT_EQ(Editor->TreeEditBox->GetNode(1)->Name, Editor->State->ActiveNames.Names(0));
  EXPECT_NE(FForm->WindowButtonInTray(Editor), nullptr);
  Screenshot("tree_editor_from_main_window");
  if (const char* dir = std::getenv("ZOVA_SCREENSHOT_DIR"))
    Editor->grab().save(QString::fromStdString(std::string(dir) + "/tree_editor_opened.png"));
  Editor->close();
}

// The tumour window's clone tree opens in a Tree Explorer that the tumour
// window then raises instead of opening another; closing the explorer makes
// the next request open a fresh one.
TEST_F(MainWindow, TheTumourWindowKeepsTheCloneTreeWindowItOpened) {
  FForm->Action("TumivarAction")->trigger();
  TTumivarMainForm* tumour = FForm->findChild<TTumivarMainForm*>();
  ASSERT_NE(tumour, nullptr);
  std::string msg;
  ASSERT_TRUE(tumour->ParseTumorProfileFile(Fixtures + "/tumour/clone_mixture_read_counts.txt", msg)) << msg;
  std::filesystem::create_directories(test::ScratchDir() / "tumivar");
  TTumivarInference run(*tumour->TumorSampleProfiles(), TTumivarOptions(), {},
                        (test::ScratchDir() / "tumivar").string());
  tumour->TumivarResultsReady(std::make_unique<TTumivarResult>(run.Run()));
  tumour->ShowCloneTree();
  auto* viewer = qobject_cast<TTreeViewForm*>(tumour->CloneTreeViewer());
  ASSERT_NE(viewer, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(viewer));
  tumour->ShowCloneTree();
  EXPECT_EQ(tumour->CloneTreeViewer(), viewer);
  FDialogs.PushReply(mrNo);  // no session saved
  viewer->close();
  ASSERT_TRUE(QTest::qWaitFor([&] { return tumour->CloneTreeViewer() == nullptr; }, 5000));
  tumour->ShowCloneTree();
  ASSERT_NE(tumour->CloneTreeViewer(), nullptr);
  FDialogs.PushReply(mrNo);
  tumour->CloneTreeViewer()->close();
  ASSERT_TRUE(QTest::qWaitFor([&] { return tumour->CloneTreeViewer() == nullptr; }, 5000));
  FDialogs.PushReply(mrNo);  // the window's results are not saved
  tumour->close();
  delete tumour;
}

// Results the user chose not to save go with their windows, and with one
// question: the clone tree's Tree Explorer closes without asking about its
// session, and the Sequence Data Explorer of the clone sequences is freed.
// A clone tree window the user closes himself still asks.
TEST_F(MainWindow, DiscardedTumourResultsTakeTheirWindowsWithOneQuestion) {
  TSeqExplorerInstallHost host([this] { return static_cast<QWidget*>(FForm.get()); });
  SetSeqDataInstallHost(&host);
  TScopedRecordingFileDialogs files;
  const std::string counts = Fixtures + "/tumour/clone_mixture_read_counts.txt";
  FForm->Action("TumivarAction")->trigger();
  TTumivarMainForm* tumour = FForm->findChild<TTumivarMainForm*>();
  ASSERT_NE(tumour, nullptr);
  const fs::path runs = test::ScratchDir() / "tumivar-discard";
  fs::create_directories(runs);
  const auto runClones = [&] {
    TTumivarInference run(*tumour->TumorSampleProfiles(), TTumivarOptions(), {}, runs.string());
    tumour->TumivarResultsReady(std::make_unique<TTumivarResult>(run.Run()));
  };
  const auto questions = [&] {
    std::vector<std::string> asked;
    for (const auto& shown : FDialogs.Shown())
      if (shown.Kind != TRecordedDialog::TKind::Message) asked.push_back(shown.Msg);
    return asked;
  };
  for (const bool byInferClones : {false, true}) {
    SCOPED_TRACE(byInferClones ? "Infer Clones again" : "another read-count file");
    std::string msg;
    ASSERT_TRUE(tumour->ParseTumorProfileFile(counts, msg)) << msg;
    runClones();
    QPointer<QWidget> explorer = V_SeqDataExplorer.data();
    ASSERT_FALSE(explorer.isNull());
    EXPECT_EQ(D_InputSeqData->GetTaxaName(0), "Normal");
    tumour->ShowCloneTree();
    QPointer<TTreeViewForm> viewer = qobject_cast<TTreeViewForm*>(tumour->CloneTreeViewer());
    ASSERT_FALSE(viewer.isNull());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(viewer));

    FDialogs.Clear();
    FDialogs.PushReply(mrNo);      // the results are not saved
    FDialogs.PushReply(mrCancel);  // a second question would keep its window
    if (byInferClones) {
      // The run itself ends at its options, cancelled.
      TTumivarOptionsPrompt prompt = SetTumivarOptionsPrompt([] { return mrCancel; });
      tumour->InferClones();
      SetTumivarOptionsPrompt(std::move(prompt));
    } else {
      files.PushAnswer(counts);
      tumour->ReadCountsFileItem->trigger();
    }
    QTest::qWait(50);  // a queued question would be asked by now
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(viewer.isNull()) << "the clone tree window stayed open";
    EXPECT_TRUE(explorer.isNull()) << "the clone sequences' explorer stayed";
    EXPECT_EQ(tumour->CloneTreeViewer(), nullptr);
    const std::vector<std::string> asked = questions();
    ASSERT_EQ(asked.size(), 1u) << asked.back();
    EXPECT_EQ(asked[0].rfind("Do you want to save current results", 0), 0u) << asked[0];
    EXPECT_EQ(FDialogs.Shown()[0].Caption, "Save Active Results?");
  }

  // Closed by the user, the clone tree window asks about its own session.
  runClones();
  tumour->ShowCloneTree();
  QPointer<QWidget> viewer = tumour->CloneTreeViewer();
  ASSERT_FALSE(viewer.isNull());
  FDialogs.Clear();
  FDialogs.PushReply(mrNo);
  viewer->close();
  ASSERT_TRUE(QTest::qWaitFor([&] { return viewer.isNull(); }, 5000));
  ASSERT_EQ(questions().size(), 1u);
  EXPECT_EQ(questions()[0].rfind("Exiting Tree Explorer will discard the results.", 0), 0u);
  FDialogs.PushReply(mrNo);  // the window's results are not saved
  tumour->close();
  delete tumour;
  FForm->ClearData();
  SetSeqDataInstallHost(&FInstallHost);
}

// Infer Clones replaces other active data only after the main window's
// question: No keeps that data, the tumour window's results and its clone
// tree window; Yes lets the run go on with the table's own alignment.
TEST_F(MainWindow, InferClonesAsksBeforeItReplacesOtherActiveData) {
  TSeqExplorerInstallHost host([this] { return static_cast<QWidget*>(FForm.get()); });
  SetSeqDataInstallHost(&host);
  const std::string counts = Fixtures + "/tumour/clone_mixture_read_counts.txt";
  FForm->Action("TumivarAction")->trigger();
  TTumivarMainForm* tumour = FForm->findChild<TTumivarMainForm*>();
  ASSERT_NE(tumour, nullptr);
  std::string msg;
  ASSERT_TRUE(tumour->ParseTumorProfileFile(counts, msg)) << msg;
  const fs::path runs = test::ScratchDir() / "tumivar-replace";
  fs::create_directories(runs);
  TTumivarInference run(*tumour->TumorSampleProfiles(), TTumivarOptions(), {}, runs.string());
  tumour->TumivarResultsReady(std::make_unique<TTumivarResult>(run.Run()));
  ASSERT_NE(tumour->Results(), nullptr);
  FForm->ClearData();
  OpenWoodmouse();
  const TD_InputSeqData* other = D_InputSeqData;
  ASSERT_EQ(other->GetNoOfTaxa(), 15);

  TTumivarOptionsPrompt prompt = SetTumivarOptionsPrompt([] { return mrCancel; });
  FDialogs.Clear();
  FDialogs.PushReply(mrNo);  // keep the other data
  tumour->InferClones();
  ASSERT_FALSE(FDialogs.Shown().empty());
  EXPECT_EQ(FDialogs.Shown()[0].Msg, "A file is already activated for analysis. Would you like to use another?");
  EXPECT_EQ(FDialogs.Shown().size(), 1u) << FDialogs.Shown().back().Msg;
  EXPECT_EQ(D_InputSeqData, other);
  EXPECT_NE(tumour->Results(), nullptr) << "the results went";

  FDialogs.Clear();
  FDialogs.PushReply(mrYes);  // use the tumour data
  FDialogs.PushReply(mrNo);   // the results are not saved
  tumour->InferClones();
  SetTumivarOptionsPrompt(std::move(prompt));
  ASSERT_NE(D_InputSeqData, nullptr);
  EXPECT_EQ(D_InputSeqData->GetTaxaName(0), "Normal");
  EXPECT_EQ(fs::path(D_InputSeqData->GetDataFileName()).filename(), "clone_mixture_read_counts.zov");
  FDialogs.PushReply(mrNo);  // the window's results are not saved
  tumour->close();
  delete tumour;
  FForm->ClearData();
  SetSeqDataInstallHost(&FInstallHost);
}

// A data session of data the user called "not protein-coding" comes back
// as such: no translation, no code table, the heading names the session.
TEST_F(MainWindow, ANonCodingDataSessionStaysNonCoding) {
  TSeqExplorerInstallHost host([this] { return static_cast<QWidget*>(FForm.get()); });
  SetSeqDataInstallHost(&host);
  OpenWoodmouse();
  ASSERT_TRUE(V_SeqDataExplorer);
  EXPECT_FALSE(D_InputSeqData->GetIsCoding());
  EXPECT_FALSE(V_SeqDataExplorer->Action("ActionTranslate")->isEnabled());
  const std::string session = (FUserDir / "woodmouse.zdsx").string();
  FForm->FileDialogHook = [&](const TFileDialogRequest&) { return session; };
  FForm->SaveSession(true);
  ASSERT_TRUE(fs::exists(session));
  FForm->ClearData();

  FDialogs.Clear();
  ASSERT_TRUE(FForm->ProcessFile(session));
  ASSERT_NE(D_InputSeqData, nullptr);
  EXPECT_EQ(D_InputSeqData->GetNoOfTaxa(), 15);
  EXPECT_FALSE(D_InputSeqData->GetIsCoding());
  EXPECT_FALSE(FForm->HasCodonData());
  ASSERT_TRUE(V_SeqDataExplorer);
  for (const char* a : {"ActionTranslate", "ActionSelectCodeTable"})
    EXPECT_FALSE(V_SeqDataExplorer->Action(a)->isEnabled()) << a;
  EXPECT_TRUE(FForm->DataInfoLabel()->text().contains(QStringLiteral("Active data: woodmouse.zdsx")))
      << FForm->DataInfoLabel()->text().toStdString();
  EXPECT_TRUE(FDialogs.Shown().empty()) << FDialogs.Shown()[0].Msg;
  FForm->ClearData();
  SetSeqDataInstallHost(&FInstallHost);
}

TEST_F(MainWindow, SequenceDataOpenInTheSequenceDataExplorer) {
  // The program's own install host: the explorer and its dialogs are made.
  TSeqExplorerInstallHost host([this] { return static_cast<QWidget*>(FForm.get()); });
  SetSeqDataInstallHost(&host);
  ASSERT_TRUE(FForm->ProcessFile(DnaFile));
  ASSERT_TRUE(V_SeqDataExplorer);
  EXPECT_TRUE(V_SeqDataExplorer->isVisible());
  EXPECT_EQ(V_SeqDataExplorer->windowTitle().toStdString(), "Z12: Sequence Data Explorer (open_dna.zov)");
  EXPECT_EQ(V_SeqDataExplorer->Core().GetNumSeqs(), D_InputSeqData->GetNoOfTaxa());
  EXPECT_EQ(VS_SeqDataExplorer, SeqDataExplorerViewState());
  EXPECT_TRUE(TaxaGpsDlg);
  EXPECT_FALSE(FForm->HasDataViewChanged());
  V_SeqDataExplorer->hide();
  FForm->Action("ExploreDataAction")->trigger();
  EXPECT_TRUE(V_SeqDataExplorer->isVisible());
  // A change of view is one the main window asks about before the data go.
  V_SeqDataExplorer->Action("ActionHighlightConserved")->trigger();
  EXPECT_TRUE(FForm->HasDataViewChanged());
  V_SeqDataExplorer->View().ViewChanged = false;
  // Distances in their place: the sequence explorer goes; the Taxa/Groups dialog is the new data's.
  FDialogs.PushReply(mrYes);
  ASSERT_TRUE(FForm->ProcessFile(DistFile));
  EXPECT_FALSE(V_SeqDataExplorer);
  EXPECT_EQ(VS_SeqDataExplorer, nullptr);
  EXPECT_TRUE(V_DistDataExplorer);
  EXPECT_TRUE(TaxaGpsDlg);
  // Sequences again, then closing releases the explorer and the dialog.
  FDialogs.PushReply(mrYes);
  ASSERT_TRUE(FForm->ProcessFile(DnaFile));
  EXPECT_FALSE(V_DistDataExplorer);
  ASSERT_TRUE(V_SeqDataExplorer);
  EXPECT_TRUE(TaxaGpsDlg);
  FForm->Action("CloseDataAction")->trigger();
  EXPECT_FALSE(V_SeqDataExplorer);
  EXPECT_FALSE(TaxaGpsDlg);
  EXPECT_EQ(VS_SeqDataExplorer, nullptr);
  SetSeqDataInstallHost(&FInstallHost);
}

}  // namespace
}  // namespace zova

namespace zova {
namespace {

// Every road of the main window that means "align this file" reaches the
// alignment explorer's opener: an alignment session given on the command
// line or dropped, File > Open with "Align" (sessions and FASTA), the
// Align menu, and an alignment session opened as active data.
struct TRecordingAlignmentOpener : IAlignmentExplorerOpener {
  bool ShowAlignmentFromFile(const std::string& FileName) override {
    Shown.push_back(FileName);
    return true;
  }
  void ShowNewAlignment() override { Shown.push_back("<new>"); }
  void OpenAlignmentSessionDialog() override { Shown.push_back("<session dialog>"); }
  bool OpenSessionAsActiveData(const std::string& FileName) override {
    Shown.push_back("<analyze> " + FileName);
    return true;
  }
  std::vector<std::string> Shown;
};

TEST_F(MainWindow, AlignmentRoadsReachTheAlignmentExplorer) {
  TRecordingAlignmentOpener opener;
  IAlignmentExplorerOpener* previous = SetAlignmentExplorerOpener(&opener);
  const std::string session = test::ScratchDir().string() + "/zova_align_" + std::to_string(getpid()) + ".zas";
  std::ofstream(session) << "#ZAS";
  EXPECT_TRUE(FForm->ProcessFile(session));
  FDialogs.PushReply(21);  // Align
  EXPECT_TRUE(FForm->OpenFile(session, ".zas", TOpenFrom::OOther));
  EXPECT_TRUE(FForm->OpenFile(Woodmouse, ".fas", TOpenFrom::OAlign));
  FDialogs.PushReply(21);  // Align
  FForm->HandleFastaFile(Woodmouse);
  FForm->Action("BuildAlignmentAction")->trigger();
  FForm->Action("OpenAlignmentAction")->trigger();
  EXPECT_TRUE(DataFileOpenerHost().OpenAlignmentSession(session));
  EXPECT_EQ(opener.Shown, (std::vector<std::string>{session, session, Woodmouse, Woodmouse, "<new>", "<session dialog>",
                                                    "<analyze> " + session}));
  EXPECT_EQ(D_InputSeqData, nullptr);  // nothing became active data behind the explorer's back
  // Without an explorer window (the default opener, which the program
  // replaces at start-up) a developer error is shown and nothing opens.
  SetAlignmentExplorerOpener(nullptr);
  FDialogs.Clear();
  EXPECT_FALSE(FForm->ProcessFile(session));
  ASSERT_EQ(FDialogs.Shown().size(), 1u);
  EXPECT_EQ(FDialogs.Shown()[0].Msg, MsgAlignmentExplorerNotInstalled);
  fs::remove(session);

  // "Analyze" opens the session's alignment as the active data.
  FDialogs.Clear();
  FDialogs.PushReply(22);    // Analyze
  FDialogs.PushReply(mrNo);  // not protein-coding
  const std::string saved = Fixtures + "/alignment/session_v1200.zas";
  EXPECT_TRUE(FForm->OpenFile(saved, ".zas", TOpenFrom::OOther));
  EXPECT_NE(D_InputSeqData, nullptr);
  if (D_InputSeqData) EXPECT_EQ(D_InputSeqData->GetNoOfTaxa(), 3);
  SetAlignmentExplorerOpener(previous);
}

// IQ-TREE commands refuse data that IQ-TREE cannot use before anything is
// made: no wizard window, no tray button.
TEST_F(MainWindow, IQTreeCommandsRefuseTwoSequencesWithoutAWindowOrTrayButton) {
  const std::string file = test::ScratchDir().string() + "/zova_two_" + std::to_string(getpid()) + ".fas";
  std::ofstream(file) << ">a\nACGTACGTAC\n>b\nACGTACGTAA\n";
  ASSERT_TRUE(OpenDataFile(file));
  for (const char* action : {"IQTREEModelSelAction", "IQTREETreeInfAction"}) {
    EXPECT_TRUE(Enabled(action)) << action;
    const size_t buttons = FForm->TrayToolbar2()->actions().size() + FForm->PinupsToolbar()->actions().size();
    FDialogs.Clear();
    FForm->Action(action)->trigger();
    ASSERT_FALSE(FDialogs.Shown().empty()) << action;
    EXPECT_EQ(FDialogs.Shown().back().Msg,
              "Sequence data must have at least three sequences to run IQ-TREE2 analysis.");
    EXPECT_EQ(FForm->TrayToolbar2()->actions().size() + FForm->PinupsToolbar()->actions().size(), buttons) << action;
    EXPECT_EQ(FForm->findChild<QDialog*>(QStringLiteral("AnalysisWizardForm")), nullptr) << action;
  }
}

TEST_F(MainWindow, TheIQTreeButtonPopsItsCommandsUpLeftOfTheToolsColumn) {
  auto* button = FForm->findChild<QToolButton*>(QStringLiteral("IQTreeBtn"));
  auto* popup = FForm->findChild<QMenu*>(QStringLiteral("IQTreePopup"));
  ASSERT_NE(button, nullptr);
  ASSERT_NE(popup, nullptr);
  ASSERT_EQ(popup->actions().size(), 2);
  EXPECT_EQ(popup->actions()[0], FForm->Action("IQTREETreeInfAction"));
  EXPECT_EQ(popup->actions()[1], FForm->Action("IQTREEModelSelAction"));
  FForm->move(0, 0);
  FForm->resize(760, 560);
  FForm->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(FForm.get()));
  EXPECT_TRUE(button->isVisible());
  QTest::mouseClick(button, Qt::LeftButton);
  ASSERT_TRUE(popup->isVisible());
  // Right edge at the column's left edge, top at the button's bottom.
  const QPoint columnTopLeft = FForm->OutsideToolsColumn()->mapToGlobal(QPoint(0, 0));
  EXPECT_NEAR(popup->geometry().right() + 1, columnTopLeft.x(), 2);
  EXPECT_NEAR(popup->geometry().top(), button->mapToGlobal(QPoint(0, button->height())).y(), 2);
  popup->hide();
  Screenshot("iqtree_button");
  // The developer switch hides it, and shows it again.
  // (the tool bar lays its buttons out on its next pass).
  IQTreeEnabled = false;
  FForm->EnableMenusForRunMode();
  QTest::qWait(20);
  EXPECT_FALSE(button->isVisible());
  IQTreeEnabled = true;
  FForm->EnableMenusForRunMode();
  QTest::qWait(20);
  EXPECT_TRUE(button->isVisible());
}

}  // namespace
}  // namespace zova
