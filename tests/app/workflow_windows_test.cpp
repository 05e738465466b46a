// A workflow run inside the application: the distance-matrix window that
// the run's output step opens is kept by that step (the editor brings it up
// again) until the user closes it; closing the editor ends the workflow mode
// and hides the editor with its steps, which the mode shows again; a file
// handed over while the mode starts waits for its editor.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "analysis/analysis_info.h"
#include "analysis/progress/ui/progress_windows.h"
#include "analysis/ui/analysis_pref_dlg.h"
#include "app/proto_data_type_dlg.h"
#include "browser/ui/browser_setup.h"
#include "common/file_utils.h"
#include "common/zova_switches.h"
#include "data/data_export.h"
#include "explorers/ui/seq_data_explorer.h"
#include "main_window_fixture.h"
#include "platform_qt/modal_wait.h"
#include "results/ui/display_matrix_dlg.h"
#include "workflow/ui/workflow_form.h"
#include "workflow/workflow_catalogue.h"
#include "workflow/workflow_editor.h"
#include "workflow/workflow_elements.h"
#include "workflow/workflow_node_factory.h"

namespace zova {
void InstallAnalysisDispatch();
void InstallResultDisplay();

namespace {

struct TWorkflowWindowsHost : IWorkflowEditorHost {
  void ShowMessage(const std::string& Text) override { Shown.push_back(Text); }
  void AddLogLine(const std::string&) override {}
  void SetGuiRunMode() override { IsPrototyper = false; }
  std::vector<std::string> Shown;
};

class WorkflowWindows : public test::TMainWindowFixture {
 protected:
  static void SetUpTestSuite() {
    // The workflow mode opens the catalogue's embedded browser.
    PrepareBrowserFramework();
    StartApplication("workflow-windows", /*KeepForBrowser=*/true);
    InstallProgressWindows();
    InstallAnalysisDispatch();
    InstallResultDisplay();
  }
  static void TearDownTestSuite() { StopApplication(); }
  void SetUp() override { OpenMainWindow("workflow_windows"); }
  void TearDown() override {
    IsPrototyper = false;
    CloseMainWindow();
  }
  // The Workflow button, its data type the first: the editor it opened.
  TWorkflowForm* EnterWorkflowMode() {
    QTimer::singleShot(0, [] {
      ProtoDataTypeDlg->SetItemIndex(0);
      ProtoDataTypeDlg->accept();
    });
    FForm->Action("WorkflowBtn")->trigger();
    TWorkflowForm* editor = FindWorkflowForm();
    EXPECT_NE(editor, nullptr);
    return editor;
  }
  // A FASTA input, NJ and UPGMA, and a Tree Explorer, as the catalogue adds them.
  static void AddSteps(TWorkflowForm& Editor) {
    TStringList lines;
    for (const char* name : {"FASTA Alignment", "Neighbor-Joining Tree", "UPGMA Tree", "Tree Explorer"})
      for (const TCatalogueApp& app : CatalogueApps())
        if (app.Name == name) lines.Add(CatalogueLine(app));
    EXPECT_TRUE(Editor.AddAppStoreSelections(lines));
  }
  // Choices the user made in the data's explorer and did not save come back
  // from the workflow mode unsaved (and so are offered for saving on quit),
  // and no choice is made up by it, each flag on its own.
  void ExpectUnsavedChangesOutlastTheWorkflowMode() {
    struct TCase {
      bool Subset, View;
    };
    for (const TCase c : {TCase{true, false}, TCase{false, true}, TCase{true, true}, TCase{false, false}}) {
      SCOPED_TRACE(std::string("subset ") + (c.Subset ? "changed" : "kept") + ", view " +
                   (c.View ? "changed" : "kept"));
      TSeqDataExplorerState* seq = VS_SeqDataExplorer;
      TDistDataExplorerState* dist = VS_DistDataExplorer;
      ASSERT_TRUE(seq || dist);
      (seq ? seq->SubsetChanged : dist->SubsetChanged) = c.Subset;
      (seq ? seq->ViewChanged : dist->ViewChanged) = c.View;
      TWorkflowForm* editor = EnterWorkflowMode();
      ASSERT_NE(editor, nullptr);
      FDialogs.Clear();
      ASSERT_TRUE(editor->close());
      ASSERT_TRUE(VS_SeqDataExplorer || VS_DistDataExplorer);
      EXPECT_EQ(FForm->HasDataSubsetChanged(), c.Subset);
      EXPECT_EQ(FForm->HasDataViewChanged(), c.View);
    }
  }
  // A node of the catalogue's application AppName, made as the editor makes it.
  static TGuiWorkflowNode& MakeWorkflowNode(TWorkflowEditor& Editor, const std::string& AppName) {
    IsPrototyper = true;
    for (const TCatalogueApp& App : CatalogueApps())
      if (App.Name == AppName) return *TWorkflowNodeFactory::CreateWorkflowNode(Editor.Nodes, CatalogueLine(App));
    throw std::runtime_error("no application " + AppName);
  }
};

TEST_F(WorkflowWindows, TheMatrixWindowIsKeptByItsStepUntilItCloses) {
  // The template data of workflow mode.
  ASSERT_TRUE(OpenWoodmouse());
  TWorkflowWindowsHost Host;
  TWorkflowEditor Editor(Host);
  Editor.SetSequenceDataType(snNucleotide, false);
  auto& In = dynamic_cast<TGuiInputNode&>(MakeWorkflowNode(Editor, "FASTA Alignment"));
  In.SetFileName(std::string(ZOVA_TEST_DATA_DIR) + "/workflow/alignments/a.fas");
  auto& Distances = MakeWorkflowNode(Editor, "Pairwise Distances");
  auto& Out = MakeWorkflowNode(Editor, "Distance Matrix Explorer");
  ASSERT_TRUE(In.AutoConnectTo(Distances));
  ASSERT_TRUE(Distances.AutoConnectTo(Out));
  Editor.LaunchWorkflow();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Editor.WorkflowIsRunning(); }, 60000));
  ASSERT_TRUE(Editor.Workflow()->IsSuccess) << Editor.Workflow()->Log.Text();
  EXPECT_TRUE(Host.Shown.empty()) << Host.Shown.front();

  auto* Window = WaitForWindow<TDisplayMatrixDlg>(5000);
  ASSERT_NE(Window, nullptr);
  TWorkflowElement* Step = Out.Element;
  ASSERT_NE(Step, nullptr);
  EXPECT_EQ(Step->ResultsForms(), std::vector<IResultForm*>{Window});
  // The editor's node brings the window up again.
  Window->hide();
  EXPECT_TRUE(Out.DisplayData());
  EXPECT_TRUE(Window->isVisible());
  // Closed by the user (the window frees itself): the step forgets it.
  Window->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(Step->ResultsForms().empty());
  EXPECT_FALSE(Out.DisplayData());
}

// The workflow mode sets the user's data aside for its template data and
// brings them back whole when the editor closes; the closed editor keeps
// its steps, and quitting asks before they go.
TEST_F(WorkflowWindows, ClosingTheEditorKeepsItsStepsAndBringsBackTheDataThatWereActive) {
  const std::string woodmouse = std::string(ZOVA_TEST_DATA_DIR) + "/app/woodmouse.fas";
  ASSERT_TRUE(OpenWoodmouse());
  TD_InputSeqData* const held = D_InputSeqData;
  const auto woodmouseIsBack = [&] {
    EXPECT_FALSE(IsPrototyper);
    EXPECT_EQ(ZovaRunMode.load(), zrmGui);
    EXPECT_EQ(D_InputSeqData, held);
    EXPECT_EQ(FForm->DataFileName(), woodmouse);
    EXPECT_EQ(FForm->DataType(), snNucleotide);
    ASSERT_NE(D_InputSeqData, nullptr);
    EXPECT_EQ(D_InputSeqData->GetNoOfTaxa(), 15);
    EXPECT_NE(V_SeqDataExplorer.data(), nullptr);
  };

  TWorkflowForm* editor = EnterWorkflowMode();
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(IsPrototyper);
  EXPECT_NE(D_InputSeqData, held);
  EXPECT_EQ(ExtractFileName(FForm->DataFileName()), "nuc.zov");
  AddSteps(*editor);
  ASSERT_EQ(editor->Editor().Nodes.GetCount(), 4);

  // Closed: hidden with its steps, asking nothing; woodmouse is the active
  // data again, in the Analyze mode.
  FDialogs.Clear();
  EXPECT_TRUE(editor->close());
  EXPECT_TRUE(FDialogs.Shown().empty()) << FDialogs.Shown()[0].Msg;
  EXPECT_FALSE(editor->isVisible());
  EXPECT_EQ(editor->Editor().Nodes.GetCount(), 4);
  woodmouseIsBack();

  // The mode again shows the same editor with the same steps.
  EXPECT_EQ(EnterWorkflowMode(), editor);
  EXPECT_TRUE(editor->isVisible());
  EXPECT_EQ(editor->Editor().Nodes.GetCount(), 4);
  EXPECT_EQ(editor->NodeSettingsComboBox->count(), 4);

  // After Execute the main window is in the Analyze mode already; closing
  // the editor still releases the template and brings woodmouse back.
  editor->SetGuiRunMode();
  EXPECT_FALSE(IsPrototyper);
  EXPECT_TRUE(editor->close());
  woodmouseIsBack();

  // Quitting asks about the steps, in the workflow mode or not, once the
  // close is otherwise certain ("Close ZOVA?" answered); No keeps the
  // program running with them.
  const auto asked = [&] {
    int n = 0;
    for (const auto& d : FDialogs.Shown()) n += d.Caption == DiscardWorkflowCaption;
    return n;
  };
  for (const bool inWorkflowMode : {true, false}) {
    SCOPED_TRACE(inWorkflowMode ? "in the workflow mode" : "editor closed");
    if (inWorkflowMode) ASSERT_EQ(EnterWorkflowMode(), editor);
    FDialogs.Clear();
    if (!FForm->ExitConfirmed()) FDialogs.PushReply(mrYes);  // Close ZOVA
    FDialogs.PushReply(mrNo);
    FForm->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked() > 0; }, 5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(asked(), 1);
    EXPECT_EQ(FDialogs.Shown().back().Msg, DiscardWorkflowQuestion(4));
    EXPECT_TRUE(FForm->isVisible());
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(editor->Editor().Nodes.GetCount(), 4);
    woodmouseIsBack();
  }

  // Yes lets the program go, asked once (asked first, it came again after
  // "Close ZOVA?").
  ASSERT_EQ(EnterWorkflowMode(), editor);
  FDialogs.Clear();
  FDialogs.PushReply(mrYes);
  FDialogs.PushReply(mrYes);
  FForm->close();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !FForm->isVisible(); }, 5000)) << asked();
  EXPECT_EQ(asked(), 1);
}

TEST_F(WorkflowWindows, UnsavedChangesOfSequenceDataOutlastTheWorkflowMode) {
  ASSERT_TRUE(OpenWoodmouse());
  // The fixture's data come without an explorer: one made as a session's is.
  RestoreSeqDataExplorer(FForm.get(), CurrentSeqExplorerView(*D_InputSeqData), "Sequence Data Explorer");
  ASSERT_NE(VS_SeqDataExplorer, nullptr);
  ExpectUnsavedChangesOutlastTheWorkflowMode();
}

TEST_F(WorkflowWindows, UnsavedChangesOfDistanceDataOutlastTheWorkflowMode) {
  ASSERT_TRUE(FForm->ProcessFile(std::string(ZOVA_TEST_DATA_DIR) + "/app/four_taxa_two_groups_dist.zov"));
  ASSERT_TRUE(FForm->HasDistanceData());
  ASSERT_TRUE(QTest::qWaitFor([] { return VS_DistDataExplorer != nullptr; }, 5000));
  ExpectUnsavedChangesOutlastTheWorkflowMode();
}

// The Workflow button, clicked: its data type asked, its template opened
// and its editor shown are one command. A file handed to the running copy
// while the data type is asked waits until the editor shows, then is asked
// about: data from outside are analyzed, so they open once the user agrees
// to leave the mode (Yes here), not over the template.
TEST_F(WorkflowWindows, AFileHandedOverWhileTheDataTypeIsAskedWaitsUntilTheEditorShows) {
  const std::string Other = std::string(ZOVA_TEST_DATA_DIR) + "/formats/open_dna.zov";
  // What the program showed when the file's turn came (it runs next).
  std::string atItsTurn;
  size_t waitingInDialog = 0;
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    if (QApplication::activeModalWidget() != ProtoDataTypeDlg || !ProtoDataTypeDlg->isVisible()) return;
    answer.stop();
    WhenNoModalDialog([&] {
      const TWorkflowForm* editor = FindWorkflowForm();
      atItsTurn = std::string(editor && editor->isVisible() ? "editor" : "no editor") + " over " +
                  (FForm->HasActiveData() ? ExtractFileName(FForm->DataFileName()) : "no data");
    });
    FForm->OnOtherInstance({Other});
    waitingInDialog = WorkWaitingForModalDialogs();
    ProtoDataTypeDlg->SetItemIndex(0);
    ProtoDataTypeDlg->accept();
  });
  answer.start(5);
  // From the event loop, as a click comes.
  QTimer::singleShot(0, FForm.get(), [this] { FForm->Action("WorkflowBtn")->trigger(); });
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return !atItsTurn.empty() && WorkWaitingForModalDialogs() == 0 && FForm->DataFileName() == Other; }, 30000))
      << "at its turn: " << atItsTurn << "; active: " << FForm->DataFileName();
  EXPECT_EQ(waitingInDialog, 2u);
  EXPECT_EQ(atItsTurn, "editor over nuc.zov");
  EXPECT_FALSE(IsPrototyper);
  std::vector<std::string> asked;
  for (const TRecordedDialog& d : FDialogs.Shown()) asked.push_back(d.Msg);
  EXPECT_EQ(asked, std::vector<std::string>{"ZOVA is in prototype mode. Would you like to switch to analyze mode and "
                                            "open open_dna.zov?"});
}

// Without data before, the mode leaves none behind.
TEST_F(WorkflowWindows, TheWorkflowModeOnNoDataLeavesNoneBehind) {
  TWorkflowForm* editor = EnterWorkflowMode();
  ASSERT_NE(editor, nullptr);
  EXPECT_NE(D_InputSeqData, nullptr);
  FDialogs.Clear();
  EXPECT_TRUE(editor->close());
  EXPECT_TRUE(FDialogs.Shown().empty());
  EXPECT_FALSE(FForm->HasActiveData());
  EXPECT_FALSE(IsPrototyper);
}

// The editor shown with a step's options grid and its catalogue, closed
// (the mode's template data go), and shown again by the mode with its
// catalogue: it repaints whole, its grid and its catalogue too. (Shown
// again, the closed window used to end the program in its repaint.)
// Run under Xvfb as well: QT_QPA_PLATFORM=xcb DISPLAY=:N.
TEST_F(WorkflowWindows, AClosedEditorShownAgainWithItsCatalogueRepaintsItsSteps) {
  // The options dialogs of the steps, as the program makes them.
  TQtAnalysisPrefDialogs prefs(FForm.get());
  ASSERT_TRUE(OpenWoodmouse());
  TWorkflowForm* editor = EnterWorkflowMode();
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(editor));
  AddSteps(*editor);
  TGuiNodeList& nodes = editor->Editor().Nodes;
  const auto selectNJ = [&] {
    nodes.LastClickedNode = nodes.GetNode(1);
    editor->NodesClicked();
    QCoreApplication::processEvents();
  };
  selectNJ();
  auto* nj = dynamic_cast<TGuiComputeNode*>(nodes.GetNode(1));
  ASSERT_TRUE(nj && nj->OptionsInfo());
  auto* dlg = dynamic_cast<TAnalysisPrefDlg*>(nj->OptionsInfo()->AnalysisPrefDlg);
  ASSERT_NE(dlg, nullptr);
  const int rows = dlg->OptionsChosenGrid->model()->rowCount();
  ASSERT_GT(rows, 0);
  QWidget* catalogue = editor->Cratell();
  ASSERT_NE(catalogue, nullptr);
  // Its web view in a child window of the editor made the editor's window
  // compose the view's textures, which crashed once the editor was shown
  // again (under X; the offscreen platform composes nothing).
  EXPECT_EQ(catalogue->parentWidget(), nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(catalogue));

  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(editor->close());
    EXPECT_FALSE(catalogue->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    ASSERT_EQ(EnterWorkflowMode(), editor);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(catalogue));
    EXPECT_EQ(editor->Cratell(), catalogue);
    EXPECT_EQ(nodes.GetCount(), 4);
    selectNJ();
    EXPECT_EQ(dlg->OptionsChosenGrid->parentWidget(), editor->SettingsPanel);
    EXPECT_TRUE(dlg->OptionsChosenGrid->isVisible());
    EXPECT_EQ(dlg->OptionsChosenGrid->model()->rowCount(), rows);
    // Every part painted now, as the window system asks.
    editor->repaint();
    catalogue->repaint();
    const QImage drawn = editor->grab().toImage();
    EXPECT_FALSE(drawn.isNull());
    EXPECT_FALSE(dlg->OptionsChosenGrid->grab().isNull());
    QTest::qWait(100);
  }
  EXPECT_TRUE(editor->close());
}

}  // namespace
}  // namespace zova
