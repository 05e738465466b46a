// A workflow run inside the application: the distance-matrix window that
// the run's output step opens is kept by that step (the editor brings it up
// again) until the user closes it; closing the editor ends the workflow mode.
#include <QAction>
#include <QApplication>
#include <QTest>
#include <QTimer>

#include "analysis/progress/ui/progress_windows.h"
#include "app/proto_data_type_dlg.h"
#include "browser/ui/browser_setup.h"
#include "common/file_utils.h"
#include "common/zova_switches.h"
#include "explorers/ui/seq_data_explorer.h"
#include "main_window_fixture.h"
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
// brings them back whole when the editor closes; the editor asks before its
// unsaved steps go, and quitting closes the editor first.
TEST_F(WorkflowWindows, ClosingTheEditorAsksAndBringsBackTheDataThatWereActive) {
  const std::string woodmouse = std::string(ZOVA_TEST_DATA_DIR) + "/app/woodmouse.fas";
  ASSERT_TRUE(OpenWoodmouse());
  TD_InputSeqData* const held = D_InputSeqData;
  const auto enterWorkflowMode = [&] {
    QTimer::singleShot(0, [] {
      ProtoDataTypeDlg->SetItemIndex(0);
      ProtoDataTypeDlg->accept();
    });
    FForm->Action("WorkflowBtn")->trigger();
    TWorkflowForm* editor = FindWorkflowForm();
    EXPECT_NE(editor, nullptr);
    return editor;
  };
  const auto addSteps = [](TWorkflowForm& Editor) {
    TStringList lines;
    for (const char* name : {"FASTA Alignment", "Neighbor-Joining Tree", "UPGMA Tree", "Tree Explorer"})
      for (const TCatalogueApp& app : CatalogueApps())
        if (app.Name == name) lines.Add(CatalogueLine(app));
    EXPECT_TRUE(Editor.AddAppStoreSelections(lines));
  };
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

  TWorkflowForm* editor = enterWorkflowMode();
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(IsPrototyper);
  EXPECT_NE(D_InputSeqData, held);
  EXPECT_EQ(ExtractFileName(FForm->DataFileName()), "nuc.zov");
  addSteps(*editor);
  ASSERT_EQ(editor->Editor().Nodes.GetCount(), 4);

  // No keeps the editor, its steps and the mode.
  FDialogs.Clear();
  FDialogs.PushReply(mrNo);
  EXPECT_FALSE(editor->close());
  ASSERT_EQ(FDialogs.Shown().size(), 1u);
  EXPECT_EQ(FDialogs.Shown()[0].Caption, DiscardWorkflowCaption);
  EXPECT_NE(FDialogs.Shown()[0].Msg.find("its 4 steps"), std::string::npos) << FDialogs.Shown()[0].Msg;
  EXPECT_TRUE(editor->isVisible());
  EXPECT_EQ(editor->Editor().Nodes.GetCount(), 4);
  EXPECT_TRUE(IsPrototyper);

  // Yes: the steps go and woodmouse is the active data again, in the Analyze mode.
  FDialogs.PushReply(mrYes);
  EXPECT_TRUE(editor->close());
  EXPECT_EQ(editor->Editor().Nodes.GetCount(), 0);
  woodmouseIsBack();

  // After Execute the main window is in the Analyze mode already; closing
  // the editor still releases the template and brings woodmouse back.
  editor = enterWorkflowMode();
  ASSERT_NE(editor, nullptr);
  editor->SetGuiRunMode();
  EXPECT_FALSE(IsPrototyper);
  EXPECT_TRUE(editor->close());
  woodmouseIsBack();

  // Quitting in the workflow mode asks about the steps first; No keeps the program running.
  editor = enterWorkflowMode();
  ASSERT_NE(editor, nullptr);
  addSteps(*editor);
  FDialogs.Clear();
  FDialogs.PushReply(mrNo);
  EXPECT_FALSE(FForm->close());
  EXPECT_EQ(FDialogs.Shown().at(0).Caption, DiscardWorkflowCaption);
  EXPECT_TRUE(FForm->isVisible());
  EXPECT_TRUE(IsPrototyper);
  FDialogs.PushReply(mrYes);
  EXPECT_TRUE(editor->close());
  woodmouseIsBack();

  // Without data before, the mode leaves none behind.
  FForm->ClearData();
  editor = enterWorkflowMode();
  ASSERT_NE(editor, nullptr);
  EXPECT_NE(D_InputSeqData, nullptr);
  FDialogs.Clear();
  EXPECT_TRUE(editor->close());
  EXPECT_TRUE(FDialogs.Shown().empty());
  EXPECT_FALSE(FForm->HasActiveData());
  EXPECT_FALSE(IsPrototyper);
}

}  // namespace
}  // namespace zova
