// A workflow run inside the application: the distance-matrix window that
// the run's output step opens is kept by that step (the editor brings it up
// again) until the user closes it.
#include <QApplication>
#include <QTest>

#include "analysis/progress/ui/progress_windows.h"
#include "common/zova_switches.h"
#include "main_window_fixture.h"
#include "results/ui/display_matrix_dlg.h"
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
    StartApplication("workflow-windows");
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

}  // namespace
}  // namespace zova
