// Results from the running application, the way a user gets them: open
// woodmouse, choose Construct/Test Neighbor-Joining Tree, press OK in the
// options dialog, and the Tree Explorer opens over the 15 taxa while the
// progress window goes (and, through a recording window factory, receives
// the run's descriptor); the same for a parsimony tree, pairwise distances
// (the matrix window) and Tajima's neutrality test (a result page).
// ZOVA_SCREENSHOT_DIR keeps pictures of the options dialogs and the result
// windows (looked at under Xvfb, not compared here).
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QPointer>
#include <QTableView>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "analysis/analysis_prefs.h"
#include "analysis/analysis_settings.h"
#include "analysis/process_pack.h"
#include "analysis/progress/ui/progress_windows.h"
#include "analysis/progress/ui/runtime_progress_dlg.h"
#include "analysis/ui/analysis_pref_dlg.h"
#include "app/app_result_display.h"
#include "app/image_form.h"
#include "app/proto_data_type_dlg.h"
#include "app/unique_instance.h"
#include "app/zova_application.h"
#include "app/zova_form.h"
#include "browser/help_context.h"
#include "browser/ui/browser_setup.h"
#include "browser/ui/zova_browser_frm.h"
#include "common/private_files.h"
#include "common/zova_switches.h"
#include "common/zova_thread.h"
#include "data/data_services.h"
#include "data/input_seq_data.h"
#include "editor/ui/editor_form.h"
#include "explorers/taxa_gps_state.h"
#include "formats/input_options_prompt.h"
#include "formats/install_seq_data.h"
#include "main_window_fixture.h"
#include "mlanalysis/ml_tree_analyzer.h"
#include "platform/child_process.h"
#include "platform/recording_dialogs.h"
#include "platform_qt/modal_wait.h"
#include "results/matrix/display_matrix.h"
#include "results/ui/display_matrix_dlg.h"
#include "treedraw/ui/tree_box.h"
#include "treeexplorer/tree_view_recorder.h"
#include "treeexplorer/ui/tree_view_form.h"

namespace zova {
void InstallAnalysisDispatch();
void InstallResultDisplay();

namespace {

namespace fs = std::filesystem;

void Shot(QWidget* W, const char* Name) {
  if (const char* Dir = std::getenv("ZOVA_SCREENSHOT_DIR"))
    W->grab().save(QString::fromStdString(std::string(Dir) + "/" + Name + ".png"));
}

// Makes each choice in the options dialog (a pick-list item by its text, an
// integer or another value by its text).
void ChooseOptions(TAnalysisPrefs& P, const std::vector<std::pair<std::string, std::string>>& Choices) {
  for (const auto& [Name, Value] : Choices)
    for (int32_t R = 1; R < P.GridRowCount(); ++R) {
      TAnalysisSetting* Row = P.ShownRow(R);
      if (!Row || Row->GetName() != Name) continue;
      if (Row->GetSettingType() == stPicklist)
        P.ChoosePickListItem(R, static_cast<TPickListAnalysisSetting*>(Row)->PickListStrings().IndexOf(Value));
      else if (Row->GetSettingType() == stInteger)
        P.SetIntegerValue(R, std::stoi(Value));
      else
        P.UpdateRow(Name, Value);
      break;
    }
}

class LaunchWalk : public test::TMainWindowFixture {
 protected:
  static void SetUpTestSuite() {
    // Result pages are web pages: the browser is set up before the
    // application, as the program's main does, and without the GPU.
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
      qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    PrepareBrowserFramework();
    StartApplication("test-walk", /*KeepForBrowser=*/true);
    InstallProgressWindows();
    InstallAnalysisDispatch();
    InstallResultDisplay();
  }
  static void TearDownTestSuite() { StopApplication(); }
  void SetUp() override {
    OpenMainWindow("zova_launch_walk_" + std::to_string(getpid()));
    FPrefs = std::make_unique<TQtAnalysisPrefDialogs>(FForm.get());
    FPrevHelpMap = SetHelpContextMap([](int32_t Context) { return HelpContextTopic(Context); });
  }
  void TearDown() override {
    for (QWidget* W : QApplication::topLevelWidgets()) {
      if (auto* T = qobject_cast<TTreeViewForm*>(W)) T->Release();
      if (auto* B = qobject_cast<TZovaBrowserFrm*>(W)) B->deleteLater();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    FPrefs.reset();
    CloseMainWindow();
    SetHelpContextMap(FPrevHelpMap);
  }

  // The pages the help key opens in Window.
  std::vector<std::string> HelpPagesOfF1(QWidget* Window) {
    Window->activateWindow();
    FDialogs.Clear();
    QTest::keyClick(Window, Qt::Key_F1);
    std::vector<std::string> pages;
    for (const TRecordedDialog& d : FDialogs.Shown())
      if (d.Kind == TRecordedDialog::TKind::HelpKeyword) pages.push_back(d.Msg);
    return pages;
  }

  // Opens woodmouse the way File > Open does ("Analyze", not protein-coding),
  // then runs the main window's Action and presses OK in its options dialog
  // once it is up (ShotName names its picture); false when the dialog never
  // came.
  bool RunOnWoodmouse(const char* Action, const char* ShotName) {
    return RunOnWoodmouse(ShotName, [this, Action] { FForm->Action(Action)->trigger(); });
  }
  // The same for a request started by Start (as a wizard sends its pack);
  // Choose makes choices in the dialog before OK.
  bool RunOnWoodmouse(const char* ShotName, const std::function<void()>& Start,
                      const std::function<void(TAnalysisPrefs&)>& Choose = {}) {
    return RunOn(std::string(ZOVA_TEST_DATA_DIR) + "/app/woodmouse.fas", ShotName, Start, Choose);
  }
  // The same on the data of File.
  bool RunOn(const std::string& File, const char* ShotName, const std::function<void()>& Start,
             const std::function<void(TAnalysisPrefs&)>& Choose = {}) {
    return OpenDataFile(File) && PressOk(ShotName, Start, Choose);
  }
  // Starts the request and presses OK in its options dialog (on the active data).
  bool PressOk(const char* ShotName, const std::function<void()>& Start,
               const std::function<void(TAnalysisPrefs&)>& Choose = {}) {
    bool Pressed = false;
    QTimer Presser;
    Presser.setInterval(50);
    QObject::connect(&Presser, &QTimer::timeout, [&] {
      auto* Dlg = qobject_cast<TAnalysisPrefDlg*>(QApplication::activeModalWidget());
      if (!Dlg || !Dlg->isVisible()) return;
      Presser.stop();
      if (Choose) Choose(Dlg->Prefs());
      Shot(Dlg, ShotName);
      Dlg->findChild<QAction*>("OkAction")->trigger();
      Pressed = true;
    });
    Presser.start();
    FDialogs.PushReply(mrYes);  // use the active data
    Start();
    return Pressed;
  }
  bool RunNeighborJoiningOnWoodmouse() { return RunOnWoodmouse("ConstructNJTreeAction", "nj_options"); }
  template <typename W>
  static W* WaitForWindow() {
    return TMainWindowFixture::WaitForWindow<W>(60000);
  }
  std::string LastMessage() const { return FDialogs.Shown().empty() ? "no message" : FDialogs.Shown().back().Msg; }
  // The bootstrap replicate a progress window's status grid shows ("Replicate
  // No." row, "4 of 1000"); 0 before the first or without the window.
  static int ReplicateShown(const TRuntimeProgressDlg* Progress) {
    const QAbstractItemModel* M = Progress ? Progress->RunStatusStrGrid->model() : nullptr;
    for (int r = 0; M && r < M->rowCount(); ++r)
      if (M->index(r, 0).data().toString().trimmed() == QLatin1String("Replicate No."))
        return M->index(r, 1).data().toString().section(' ', 0, 0).toInt();
    return 0;
  }
  // An ML bootstrap of 1,000 replicates on woodmouse, on one thread, with its
  // progress window once two replicates are finished (a Stop then offers
  // their tree).
  void StartAnMLBootstrapOnWoodmouse(QPointer<TRuntimeProgressDlg>& Progress);
  static bool NoProgressWindowShows() {
    return QTest::qWaitFor(
        [] {
          for (QWidget* W : QApplication::topLevelWidgets())
            if (W->isVisible() && dynamic_cast<TRuntimeProgressDlg*>(W)) return false;
          return true;
        },
        5000);
  }

  std::unique_ptr<TQtAnalysisPrefDialogs> FPrefs;
  THelpContextMap FPrevHelpMap = nullptr;
};

// The application installs the Tree Explorer's windows at start-up: the
// tree opens there.
TEST_F(LaunchWalk, WoodmouseNeighborJoiningOkOpensTheTreeExplorer) {
  ASSERT_TRUE(RunNeighborJoiningOnWoodmouse());
  TTreeViewForm* Window = WaitForWindow<TTreeViewForm>();
  ASSERT_NE(Window, nullptr) << LastMessage();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Window));
  ASSERT_NE(Window->OriTree, nullptr);
  EXPECT_EQ(Window->OriTree->NoOfOTUs(), 15);
  std::vector<std::string> Names;
  for (int32_t i = 0; i < Window->OriTree->NoOfOTUs(); ++i) Names.push_back(Window->OriTree->GetOTUName(i));
  EXPECT_NE(std::find(Names.begin(), Names.end(), "No0906S"), Names.end());
  // The tree fits the window it opened in, and the run's progress window went.
  EXPECT_GE(Window->width(), 400);
  EXPECT_TRUE(NoProgressWindowShows());
  QTest::qWait(200);
  Shot(Window, "nj_tree_window");
  // Only the question about the active data was asked; nothing failed.
  EXPECT_EQ(FDialogs.Shown().size(), 3u) << FDialogs.Shown().back().Msg;
}

TEST_F(LaunchWalk, WithTheTreeExplorerInstalledTheTreeGoesThere) {
  test::TScopedTreeViewRecorderFactory Windows;
  ASSERT_TRUE(RunNeighborJoiningOnWoodmouse());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Windows.Windows.empty() && Windows.Last().Shown; }, 60000))
      << (FDialogs.Shown().empty() ? "no message" : FDialogs.Shown().back().Msg);
  test::TTreeViewRecorder& W = Windows.Last();
  ASSERT_TRUE(W.AnalysisInfo);
  ASSERT_TRUE(W.AnalysisInfo->MyOriTreeList);
  EXPECT_EQ(W.AnalysisInfo->MyOriTreeList->NoOfOTUs(), 15);
  EXPECT_EQ(W.AnalysisInfo->MyOriTreeList->NoOfTrees(), 1);
  // The progress window went with the run, freed once.
  EXPECT_FALSE(W.AnalysisInfo->OwnsARP());
  EXPECT_EQ(W.AnalysisInfo->GetARP(), nullptr);
  EXPECT_TRUE(NoProgressWindowShows());
  EXPECT_EQ(FDialogs.Shown().size(), 3u) << FDialogs.Shown().back().Msg;
}

// The other families from the main window, each to its own window.
TEST_F(LaunchWalk, MaximumParsimonyOpensTheTreeExplorer) {
  ASSERT_TRUE(RunOnWoodmouse("ConstructMPTreeAction", "mp_options"));
  TTreeViewForm* Window = WaitForWindow<TTreeViewForm>();
  ASSERT_NE(Window, nullptr) << LastMessage();
  EXPECT_EQ(Window->OriTree->NoOfOTUs(), 15);
  EXPECT_TRUE(NoProgressWindowShows());
  QTest::qWait(200);
  Shot(Window, "mp_tree_window");
}

// "Compute branch lengths?" Yes: the lengths are computed on a worker and
// reach the tree; then Quit closes the Tree Explorer (its save question
// answered No) and every other window, and ends the program.
TEST_F(LaunchWalk, ParsimonyBranchLengthsReachTheTreeAndQuitClosesEveryWindow) {
  ASSERT_TRUE(RunOnWoodmouse("mp_options_lengths", [this] {
    FDialogs.PushReply(mrYes, false);  // "Compute branch lengths?"
    FForm->Action("ConstructMPTreeAction")->trigger();
  }));
  QPointer<TTreeViewForm> Window = WaitForWindow<TTreeViewForm>();
  ASSERT_NE(Window, nullptr) << LastMessage();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Window->IsComputingMPBLens(); }, 60000));
  EXPECT_TRUE(NoProgressWindowShows());
  EXPECT_FALSE(Window->OriTree->GetShowTopologyOnly());
  EXPECT_TRUE(Window->OriTree->GetIsBranchLength());
  QTest::qWait(200);
  Shot(Window, "mp_tree_with_branch_lengths");

  int Quits = 0;
  FForm->QuitHook = [&Quits] { ++Quits; };
  FDialogs.Clear();
  FDialogs.PushReply(mrYes, false);  // "Are you sure you want to close ZOVA?"
  FDialogs.PushReply(mrNo);          // the Tree Explorer: close without saving
  FForm->Action("DataExitAction")->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !FForm->isVisible(); }, 10000)) << LastMessage();
  EXPECT_EQ(Quits, 1);
  EXPECT_TRUE(!Window || !Window->isVisible());
  for (QWidget* W : QApplication::topLevelWidgets())
    EXPECT_FALSE(W->isVisible() && W->isWindow() && !W->inherits("QMenu")) << W->metaObject()->className();
  EXPECT_EQ(FDialogs.Shown().size(), 2u) << LastMessage();
}

// A look (run under Xvfb with ZOVA_SCREENSHOT_DIR and
// --gtest_also_run_disabled_tests): the progress window of Laurasiatherian's
// parsimony branch lengths, its Stop confirmed, and the tree with the
// lengths of the sites finished before it.
TEST_F(LaunchWalk, DISABLED_StopInTheParsimonyBranchLengthsProgress) {
  ASSERT_TRUE(RunOn(std::string(ZOVA_TEST_DATA_DIR) + "/parsimony/laurasiatherian.fasta", "mp_laura_options", [this] {
    FDialogs.PushReply(mrYes, false);  // "Compute branch lengths?"
    FForm->Action("ConstructMPTreeAction")->trigger();
  }));
  QPointer<TTreeViewForm> Window = WaitForWindow<TTreeViewForm>();
  ASSERT_NE(Window, nullptr) << LastMessage();
  TRuntimeProgressDlg* Progress = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        for (QWidget* W : QApplication::topLevelWidgets())
          if (auto* P = dynamic_cast<TRuntimeProgressDlg*>(W); P && P->isVisible() && Window->IsComputingMPBLens())
            Progress = P;
        return Progress != nullptr;
      },
      60000));
  QTest::qWait(1500);
  Shot(Window, "mp_laura_computing");
  Shot(Progress, "mp_laura_progress");
  FDialogs.PushReply(mrYes);  // "Do you want to abort the process?"
  Progress->StopBtnClick();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Window->IsComputingMPBLens(); }, 60000));
  QTest::qWait(300);
  Shot(Window, "mp_laura_after_stop");
  EXPECT_TRUE(Window->OriTree->GetIsBranchLength());
  for (const TRecordedDialog& D : FDialogs.Shown()) fprintf(stderr, "asked: %s\n", D.Msg.c_str());
}

// Two groups made in Taxa/Groups, then Within and Between Groups Mean under
// Tamura-Nei: the matrix window opens over the two groups (the run used to
// fail with error 4523). The pictures show the means of ape's TN93 pair
// distances by group (tests/fixtures/launch/woodmouse_group_means_tn93.tsv;
// the numbers themselves are checked in GroupMeansLaunch).
TEST_F(LaunchWalk, GroupMeansOfTwoGroupsOpenTheMatrixWindow) {
  auto DefineGroups = [] {
    TTaxaGpsDlgState State;
    State.Initialize();
    const std::vector<std::pair<std::string, std::vector<std::string>>> Groups = {
        {"North", {"No305", "No304", "No306", "No0906S", "No0908S"}},
        {"South", {"No0909S", "No0910S", "No0912S", "No0913S", "No1103S", "No1007S"}}};
    for (const auto& [Name, Taxa] : Groups) {
      State.Select(State.Root());
      TTaxaGpsNode* Group = State.AddGroup();
      State.BeginEdit(Group);
      State.EndEdit(Name);
      State.ClearTaxaListSelection();
      for (size_t i = 0; i < State.TaxaList().size(); ++i)
        if (std::find(Taxa.begin(), Taxa.end(), State.TaxaList()[i].Otu->GetName()) != Taxa.end())
          State.SetTaxaListSelected(static_cast<int32_t>(i), true);
      State.Select(Group);
      State.MoveLeft();
    }
    State.Save();
  };
  ASSERT_TRUE(OpenDataFile(std::string(ZOVA_TEST_DATA_DIR) + "/app/woodmouse.fas"));
  for (const char* Action : {"WithinMeanDistanceAction", "BetweenMeanAction"}) {
    ASSERT_TRUE(PressOk(
        "group_means_options",
        [&] {
          DefineGroups();
          FForm->Action(Action)->trigger();
        },
        [](TAnalysisPrefs& P) {
          ChooseOptions(P, {{"Model/Method", "Tamura-Nei model"}, {"Variance Estimation Method", "None"}});
        }))
        << Action;
    TDisplayMatrixDlg* Window = WaitForWindow<TDisplayMatrixDlg>();
    ASSERT_NE(Window, nullptr) << LastMessage();
    EXPECT_EQ(Window->NumGroups(), 2) << Action;
    EXPECT_TRUE(NoProgressWindowShows());
    for (const TRecordedDialog& D : FDialogs.Shown()) EXPECT_EQ(D.Msg.find("4523"), std::string::npos) << D.Msg;
    QTest::qWait(200);
    Shot(Window, Action);
    Window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// A group-means request on a distance matrix (from a workflow or a
// command's pack; the main menu's commands need sequences) runs through the
// data set's own averages: the means by hand of
// tests/fixtures/app/four_taxa_two_groups_dist.zov (within g1 0.10, g2 0.20;
// between (0.40 + 0.50 + 0.60 + 0.30) / 4 = 0.45; net 0.45 - 0.15 = 0.30).
TEST_F(LaunchWalk, GroupMeansOfADistanceMatrixAreTheMeansByHand) {
  const std::string File = std::string(ZOVA_TEST_DATA_DIR) + "/app/four_taxa_two_groups_dist.zov";
  ASSERT_TRUE(FForm->ProcessFile(File)) << LastMessage();
  ASSERT_TRUE(FForm->HasDistanceData());
  struct TCase {
    TProcessType Kind;
    std::vector<double> Expected;  // per group, or the one value between the two groups
  };
  for (const TCase& C :
       {TCase{ppWithinGpAvg, {0.10, 0.20}}, TCase{ppBetweenGpAvg, {0.45}}, TCase{ppNetBetweenGpAvg, {0.30}}}) {
    TProcessPack Pack;
    Pack.AddProcessType(ppDistEst);
    Pack.AddProcessType(C.Kind);
    Pack.PerformAnalysis();
    TDisplayMatrixDlg* Window = WaitForWindow<TDisplayMatrixDlg>();
    ASSERT_NE(Window, nullptr) << C.Kind << ": " << LastMessage();
    const TD_DisplayMatrix* Data = Window->Data();
    ASSERT_EQ(Data->NoOfGps(), 2) << C.Kind;
    if (C.Expected.size() == 2) {
      EXPECT_NEAR(Data->F1xNDist[0], C.Expected[0], 1e-12);
      EXPECT_NEAR(Data->F1xNDist[1], C.Expected[1], 1e-12);
    } else {
      EXPECT_NEAR(Data->FNxNDist[1][0], C.Expected[0], 1e-12) << C.Kind;
    }
    for (const TRecordedDialog& D : FDialogs.Shown())
      EXPECT_EQ(D.Msg.find("cannot run the analysis"), std::string::npos) << D.Msg;
    Window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST_F(LaunchWalk, PairwiseDistancesOpenTheMatrixWindow) {
  ASSERT_TRUE(RunOnWoodmouse("PairwiseDistanceAction", "distance_options"));
  TDisplayMatrixDlg* Window = WaitForWindow<TDisplayMatrixDlg>();
  ASSERT_NE(Window, nullptr) << LastMessage();
  EXPECT_TRUE(NoProgressWindowShows());
  QTest::qWait(200);
  Shot(Window, "distance_matrix_window");
}

TEST_F(LaunchWalk, TajimasNeutralityTestOpensItsResultPage) {
  ASSERT_TRUE(RunOnWoodmouse("TajimaNeutralityTestAction", "tajima_options"));
  TZovaBrowserFrm* Window = WaitForWindow<TZovaBrowserFrm>();
  ASSERT_NE(Window, nullptr) << LastMessage();
  EXPECT_EQ(Window->DocumentTitle, "Tajima Neutrality Test");
  EXPECT_TRUE(NoProgressWindowShows());
  // Its help opens the page of the test, not the manual's contents.
  EXPECT_EQ(HelpPagesOfF1(Window), std::vector<std::string>{"Tajima_Test_of_Neutrality.htm"});
  QTest::qWait(500);
  Shot(Window, "tajima_result_window");
}

// The likelihood family from the main window. Construct/Test Maximum
// Likelihood Tree with the dialog's defaults (Tamura-Nei, uniform rates,
// NNI) reaches the Tree Explorer with IQ-TREE 2's log likelihood (within
// 0.01) of its best Tamura-Nei tree (tests/fixtures/app/woodmouse_tn_iqtree.sh), and the
// run is no longer counted on the main window.
TEST_F(LaunchWalk, MaximumLikelihoodOpensTheTreeExplorerNearIqTreesBestTree) {
  test::TScopedTreeViewRecorderFactory Windows;
  ASSERT_TRUE(RunOnWoodmouse("ConstructMLTreeAction", "ml_options"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Windows.Windows.empty() && Windows.Last().Shown; }, 120000))
      << LastMessage();
  test::TTreeViewRecorder& W = Windows.Last();
  ASSERT_TRUE(W.AnalysisInfo);
  ASSERT_TRUE(W.AnalysisInfo->MyOriTreeList);
  EXPECT_EQ(W.AnalysisInfo->MyOriTreeList->NoOfOTUs(), 15);
  auto* Analyzer = dynamic_cast<TMLTreeAnalyzer*>(W.AnalysisInfo->MyMLAnalyzer.get());
  ASSERT_NE(Analyzer, nullptr);
  std::ifstream Fixture(std::string(ZOVA_TEST_DATA_DIR) + "/app/woodmouse_tn_iqtree.txt");
  std::string Model;
  double IqTree = 0;
  Fixture >> Model >> IqTree;
  ASSERT_EQ(Model, "TN");
  EXPECT_NEAR(static_cast<double>(Analyzer->GetLogLikelihood()), IqTree, 0.01);
  EXPECT_FALSE(W.AnalysisInfo->OwnsARP());
  EXPECT_TRUE(NoProgressWindowShows());
  EXPECT_FALSE(FForm->MultithreadedCalcIsRunning.load());
  EXPECT_EQ(FForm->NumSingleThreadedMLAnalyses.load(), 0);
  EXPECT_EQ(FDialogs.Shown().size(), 3u) << LastMessage();
}

// Find Best DNA/Protein Models opens the models table in its result window;
// its progress window is freed once (the application used to crash here).
TEST_F(LaunchWalk, WoodmouseModelSelectionOpensTheModelsTable) {
  ASSERT_TRUE(RunOnWoodmouse("FindBestDNAAction", "model_test_options"));
  TZovaBrowserFrm* Window = WaitForWindow<TZovaBrowserFrm>();
  ASSERT_NE(Window, nullptr) << LastMessage();
  EXPECT_EQ(Window->DocumentTitle, "Models Test");
  EXPECT_TRUE(NoProgressWindowShows());
  // Its help opens the page of the model test, not the manual's contents.
  EXPECT_EQ(HelpPagesOfF1(Window), std::vector<std::string>{"Find_Best_DNA_Protein_Models_ML.htm"});
  EXPECT_FALSE(FForm->MultithreadedCalcIsRunning.load());
  QTest::qWait(500);
  Shot(Window, "model_test_window");
}

// IQ-TREE 2 on a user tree, sent as the analysis wizard sends it (user-tree
// analysis with IQ-TREE), the tree file given in the options dialog: the
// tree opens in the Tree Explorer and IQ-TREE's report in the text editor.
TEST_F(LaunchWalk, IqTreeOnAUserTreeOpensItsTreeAndItsReport) {
  if (FindExecutable("iqtree2").empty()) GTEST_SKIP() << "iqtree2 is not installed";
  test::TScopedTreeViewRecorderFactory Windows;
  const std::string Tree = std::string(ZOVA_TEST_DATA_DIR) + "/likelihood/tree/woodmouse.nwk";
  TProcessPack Pack;
  for (TProcessType T : {ppAnalyzeUserTree, ppMLIQTree}) Pack.AddProcessType(T);
  ASSERT_TRUE(RunOnWoodmouse(
      "iqtree_options", [&] { Pack.PerformAnalysis(); },
      [&](TAnalysisPrefs& P) {
        for (int32_t R = 1; R < P.GridRowCount(); ++R)
          if (TAnalysisSetting* Row = P.ShownRow(R); Row && Row->GetName() == "User Tree File")
            P.AcceptTreeFile(R, Tree);
      }));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Windows.Windows.empty() && Windows.Last().Shown; }, 120000))
      << LastMessage();
  TEditorForm* Report = WaitForWindow<TEditorForm>();
  ASSERT_NE(Report, nullptr) << LastMessage();
  // (a text the editor was handed is marked as not saved: "*")
  EXPECT_NE(Report->ActiveCaption().find("IQ-TREE 2 report"), std::string::npos) << Report->ActiveCaption();
  EXPECT_TRUE(NoProgressWindowShows());
  QTest::qWait(200);
  Shot(Report, "iqtree_report_window");
}

// Little bootstraps, as the program offers them: an ML tree with "Little
// Bootstraps (fast)" opens in the Tree Explorer with median BCLs.
TEST_F(LaunchWalk, LittleBootstrapsOpenTheirTreeInTheTreeExplorer) {
  EnableSubsamplingAnalyses = true;
  ASSERT_TRUE(RunOnWoodmouse(
      "lbs_options", [this] { FForm->Action("ConstructMLTreeAction")->trigger(); },
      [](TAnalysisPrefs& P) {
        ChooseOptions(P, {{"Test of Phylogeny", "Little Bootstraps (fast)"},
                          {"Subsamples", "5"},
                          {"Replicates/subsample", "10"},
                          {"Subsample size (%)", "50"},
                          {"Number of Threads", "1"}});
      }));
  TTreeViewForm* Window = WaitForWindow<TTreeViewForm>();
  EnableSubsamplingAnalyses = false;
  ASSERT_NE(Window, nullptr) << LastMessage();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Window));
  EXPECT_EQ(Window->OriTree->NoOfOTUs(), 15);
  EXPECT_TRUE(NoProgressWindowShows());
  QTest::qWait(300);
  Shot(Window, "lbs_tree_window");
}

// The progress window of a running analysis, once it shows.
TRuntimeProgressDlg* WaitForProgressWindow() {
  TRuntimeProgressDlg* Progress = nullptr;
  QTest::qWaitFor(
      [&] {
        for (QWidget* W : QApplication::topLevelWidgets())
          if (auto* P = dynamic_cast<TRuntimeProgressDlg*>(W); P && P->isVisible()) Progress = P;
        return Progress != nullptr;
      },
      60000);
  return Progress;
}

void LaunchWalk::StartAnMLBootstrapOnWoodmouse(QPointer<TRuntimeProgressDlg>& Progress) {
  ASSERT_TRUE(RunOnWoodmouse(
      "ml_bootstrap_options", [this] { FForm->Action("ConstructMLTreeAction")->trigger(); },
      [](TAnalysisPrefs& P) {
        ChooseOptions(P, {{"Test of Phylogeny", "Standard Bootstrap (slow)"},
                          {"Bootstrap Replicates", "1000"},
                          {"Number of Threads", "1"}});
      }));
  Progress = WaitForProgressWindow();
  ASSERT_NE(Progress, nullptr) << LastMessage();
  ASSERT_TRUE(QTest::qWaitFor([&] { return ReplicateShown(Progress) >= 4; }, 60000))
      << "replicate " << ReplicateShown(Progress);
}

// Stop during an ML bootstrap: the user confirms the stop and hears how many
// replicates were finished (never that the others "failed"); Yes shows the
// tree with their supports. The run is no longer counted on the main window,
// its progress window goes and no thread is left behind.
TEST_F(LaunchWalk, StopDuringAnMLBootstrapIsAStop) {
  const int32_t ThreadsBefore = TZOVAThread::LiveCount();
  QPointer<TRuntimeProgressDlg> Progress;
  ASSERT_NO_FATAL_FAILURE(StartAnMLBootstrapOnWoodmouse(Progress));
  Shot(Progress, "ml_bootstrap_progress");
  FDialogs.Clear();
  FDialogs.PushReply(mrYes);  // "Do you want to abort the process?"
  FDialogs.PushReply(mrYes);  // view the tree of the finished replicates
  Progress->StopBtnClick();
  TTreeViewForm* Window = WaitForWindow<TTreeViewForm>();
  ASSERT_NE(Window, nullptr) << LastMessage();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Window));
  ASSERT_GE(FDialogs.Shown().size(), 2u);
  for (const TRecordedDialog& D : FDialogs.Shown()) {
    EXPECT_EQ(D.Msg.find("failed"), std::string::npos) << D.Msg;
    EXPECT_EQ(D.Msg.find("Error"), std::string::npos) << D.Msg;
  }
  EXPECT_NE(FDialogs.Shown()[1].Msg.find("The bootstrap analysis was stopped after"), std::string::npos)
      << FDialogs.Shown()[1].Msg;
  EXPECT_TRUE(NoProgressWindowShows());
  EXPECT_FALSE(FForm->MultithreadedCalcIsRunning.load());
  EXPECT_EQ(FForm->NumSingleThreadedMLAnalyses.load(), 0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return TZOVAThread::LiveCount() == ThreadsBefore; }, 10000))
      << TZOVAThread::LiveCount() << " threads, " << ThreadsBefore << " before";
  QTest::qWait(300);
  Shot(Window, "ml_bootstrap_stopped_tree");
}

// A file handed to the running copy after a Stop's Yes waits for the stopped
// run's end: the question whether to show the finished replicates comes
// first (a box over the file's question would hide its Yes and No), then the
// file is asked about and opened.
TEST_F(LaunchWalk, AFileHandedOverAfterAStopIsAskedAboutAfterTheRunsEndQuestion) {
  QPointer<TRuntimeProgressDlg> Progress;
  ASSERT_NO_FATAL_FAILURE(StartAnMLBootstrapOnWoodmouse(Progress));
  FDialogs.Clear();
  FDialogs.PushReply(mrYes);  // "Do you want to abort the process?"
  FDialogs.PushReply(mrNo);   // the tree of the finished replicates is not wanted
  FDialogs.PushReply(mrYes);  // "A file is already activated ...": the handed-over one
  Progress->StopBtnClick();
  const std::string Other = std::string(ZOVA_TEST_DATA_DIR) + "/formats/open_dna.zov";
  FForm->OnOtherInstance({Other});
  EXPECT_EQ(WorkWaitingForModalDialogs(), 1u) << "the file did not wait for the stopped run";
  // The run's end question and the file's both asked, nothing waits.
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return FDialogs.Shown().size() >= 3 && WorkWaitingForModalDialogs() == 0; }, 120000))
      << LastMessage();
  EXPECT_TRUE(NoProgressWindowShows());
  ASSERT_EQ(FDialogs.Shown().size(), 3u) << LastMessage();
  EXPECT_EQ(FDialogs.Shown()[0].Msg, "Do you want to abort the process?");
  EXPECT_NE(FDialogs.Shown()[1].Msg.find("The bootstrap analysis was stopped after"), std::string::npos)
      << FDialogs.Shown()[1].Msg;
  EXPECT_EQ(FDialogs.Shown()[2].Msg, "A file is already activated for analysis. Would you like to use another?");
  EXPECT_EQ(FForm->DataFileName(), Other);
}

// A look (under Xvfb with ZOVA_SCREENSHOT_DIR and
// --gtest_also_run_disabled_tests): an ML search on Laurasiatherian, with
// the longest waits of the main thread's event loop printed from the start
// to the Tree Explorer's first paint, and pictures of the window as it
// comes.
TEST_F(LaunchWalk, DISABLED_MainThreadStaysResponsiveWhileAnMLSearchFinishes) {
  QElapsedTimer Clock;
  Clock.start();
  qint64 Last = 0;
  std::vector<std::pair<qint64, qint64>> Gaps;  // (at, length) in ms
  QTimer Beat;
  Beat.setInterval(5);
  QObject::connect(&Beat, &QTimer::timeout, [&] {
    const qint64 Now = Clock.elapsed();
    if (Now - Last > 60) Gaps.emplace_back(Last, Now - Last);
    Last = Now;
  });
  Beat.start();
  ASSERT_TRUE(RunOn(std::string(ZOVA_TEST_DATA_DIR) + "/parsimony/laurasiatherian.fasta", "ml_laura_options",
                    [this] { FForm->Action("ConstructMLTreeAction")->trigger(); }));
  TTreeViewForm* Window = WaitForWindow<TTreeViewForm>();
  ASSERT_NE(Window, nullptr) << LastMessage();
  const qint64 Shown = Clock.elapsed();
  for (int i = 0; i < 6; ++i) {
    QTest::qWait(150);
    Shot(Window, ("ml_laura_tree_" + std::to_string(i)).c_str());
  }
  Beat.stop();
  fprintf(stderr, "window found at %lld ms\n", static_cast<long long>(Shown));
  std::sort(Gaps.begin(), Gaps.end(), [](auto& a, auto& b) { return a.second > b.second; });
  for (size_t i = 0; i < Gaps.size() && i < 10; ++i)
    fprintf(stderr, "main thread busy %lld ms from %lld ms\n", static_cast<long long>(Gaps[i].second),
            static_cast<long long>(Gaps[i].first));
}

// Pruvex, the fast model selection, opens its table of models.
TEST_F(LaunchWalk, PruvexOpensItsModelTable) {
  EnableSubsamplingAnalyses = true;
  ASSERT_TRUE(RunOnWoodmouse(
      "pruvex_options", [this] { FForm->Action("FindBestDNAAction")->trigger(); },
      [](TAnalysisPrefs& P) {
        ChooseOptions(P, {{"Approach", "Pruvex (fast)"}, {"Number of Threads", "1"}});
      }));
  TZovaBrowserFrm* Page = WaitForWindow<TZovaBrowserFrm>();
  EnableSubsamplingAnalyses = false;
  ASSERT_NE(Page, nullptr) << LastMessage();
  EXPECT_TRUE(NoProgressWindowShows());
  QTest::qWait(1500);
  Shot(Page, "pruvex_models_window");
}

}  // namespace
}  // namespace zova
