// The workflow editor and catalogue windows, offscreen: applications marked
// on the catalogue page become nodes when Ok is pressed, the step's options
// grid shows in the settings panel, and Execute runs NJ over a folder of
// three alignments with the program's launchers, and an aligner step's
// edited options reach its run (pictures are taken under Xvfb).
#include "workflow/ui/workflow_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QWebEngineView>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "alignment/clustal/clustal_settings.h"
#include "alignment/d_align.h"
#include "analysis/analysis_info.h"
#include "analysis/analysis_prefs.h"
#include "analysis/ui/analysis_pref_dlg.h"
#include "app/shell/completion_handlers.h"
#include "browser/ui/browser_setup.h"
#include "common/private_files.h"
#include "common/zova_switches.h"
#include "data/input_seq_data.h"
#include "formats/input_options_prompt.h"
#include "formats/open_data_file.h"
#include "launch/launch_support.h"
#include "links/muscle_link.h"
#include "links/ui/options_grid_frame.h"
#include "platform/recording_dialogs.h"
#include "platform_qt/qt_main_thread.h"
#include "scratch_dir.h"
#include "tree_view_windows_cleanup.h"
#include "treeexplorer/tree_view_window.h"
#include "treeexplorer/ui/tree_view_form.h"
#include "trees/tree_list.h"
#include "workflow/workflow_catalogue.h"
#include "workflow/workflow_display.h"
#include "workflow/workflow_elements.h"

namespace zova {
namespace {

struct TTreeCount : IWorkflowDisplay {
  void ShowWorkflowTree(TWorkflowElement&, TAnalysisInfo& Info, const std::string&) override {
    Taxa.push_back(Info.MyOriTreeList->NoOfOTUs());
  }
  void OpenWithDefaultProgram(const std::string&) override {}
  std::vector<int32_t> Taxa;
};

std::string Fixture(const std::string& Name) { return std::string(ZOVA_TEST_DATA_DIR) + "/workflow/" + Name; }

bool WaitFor(const std::function<bool()>& Done, int Ms) {
  for (int i = 0; i < Ms / 20; ++i) {
    if (Done()) return true;
    QTest::qWait(20);
  }
  return Done();
}

class WorkflowForm : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallCompletionHandlers();
    InstallLaunchers();
    SetWorkflowDisplay(&Trees);
    SetInputOptionsPrompt(&Prompt);
    // The template data of workflow mode.
    ASSERT_TRUE(DoOpenDataFile(Fixture("alignments/a.fas"), false));
    IsPrototyper = true;
    ZovaRunMode = zrmWorkflow;
  }
  void TearDown() override {
    Form.reset();
    SetWorkflowDisplay(nullptr);
    SetInputOptionsPrompt(nullptr);
    IsPrototyper = false;
    ZovaRunMode = zrmGui;
    FreeActiveSeqData();
  }
  // The screen's pixels: the embedded browser paints outside the widget's own grab.
  void Screenshot(QWidget& W, const char* Name) {
    if (const char* Dir = getenv("ZOVA_SCREENSHOT_DIR"))
      W.screen()->grabWindow(W.winId()).save(QString(Dir) + "/" + Name);
  }
  TTreeCount Trees;
  TDefaultInputOptionsPrompt Prompt;
  TScopedRecordingDialogs Dialogs;
  TQtAnalysisPrefDialogs PrefDialogs{nullptr};
  std::unique_ptr<TWorkflowForm> Form = std::make_unique<TWorkflowForm>();
};

TEST_F(WorkflowForm, MarkedCatalogueApplicationsBecomeNodesAndAFolderRunShowsThreeTrees) {
  Form->SetSequenceDataType(snNucleotide, false);
  Form->OnSetGuiRunMode = [] {
    IsPrototyper = false;
    ZovaRunMode = zrmGui;
  };
  Form->show();
  TCratellForm* Cratell = Form->ShowCratell();
  bool Loaded = false;
  ASSERT_TRUE(WaitFor(
      [&] {
        Cratell->Chromium1->page()->runJavaScript("document.querySelectorAll('.app').length",
                                                  [&](const QVariant& V) { Loaded = V.toInt() > 0; });
        return Loaded;
      },
      20000));
  // The user clicks three applications on the page.
  bool Clicked = false;
  Cratell->Chromium1->page()->runJavaScript(
      "for (const n of ['File Iterator','Neighbor-Joining Tree','Tree Explorer'])"
      "  document.querySelector('[app_name=\"' + n + '\"]').parentElement.click(); true;",
      [&](const QVariant&) { Clicked = true; });
  ASSERT_TRUE(WaitFor([&] { return Clicked; }, 10000));
  QTest::qWait(300);
  Screenshot(*Cratell, "workflow_cratell.png");
  Cratell->findChild<QToolButton*>("OkAction")->click();
  ASSERT_TRUE(WaitFor([&] { return Form->Editor().Nodes.GetCount() == 3; }, 10000))
      << (Dialogs.Shown().empty() ? "" : Dialogs.Shown().back().Msg);
  TGuiNodeList& Nodes = Form->Editor().Nodes;
  EXPECT_EQ(Form->NodeSettingsComboBox->count(), 3);
  EXPECT_EQ(Form->NodeSettingsComboBox->itemText(0).toStdString(), "1. File Iterator");

  // The NJ step selected: its options grid is shown in the settings panel.
  auto* NJ = dynamic_cast<TGuiComputeNode*>(Nodes.GetNode(1));
  ASSERT_NE(NJ, nullptr);
  // Selecting moves nothing: the window and the panel keep their widths and
  // the graph stays under the mouse.
  const int FormWidth = Form->width(), PanelWidth = Form->SettingsPanel->width();
  const QPoint GraphAt = Form->NodeScroll->mapToGlobal(QPoint(0, 0));
  Nodes.LastClickedNode = NJ;
  Form->NodesClicked();
  QCoreApplication::processEvents();
  EXPECT_EQ(Form->width(), FormWidth);
  EXPECT_EQ(Form->SettingsPanel->width(), PanelWidth);
  EXPECT_EQ(Form->NodeScroll->mapToGlobal(QPoint(0, 0)), GraphAt);
  EXPECT_EQ(Form->NodeSettingsComboBox->currentText().toStdString(), "2. Neighbor-Joining Tree");
  ASSERT_NE(NJ->OptionsInfo(), nullptr);
  auto* Dlg = dynamic_cast<TAnalysisPrefDlg*>(NJ->OptionsInfo()->AnalysisPrefDlg);
  ASSERT_NE(Dlg, nullptr);
  EXPECT_EQ(Dlg->OptionsChosenGrid->parentWidget(), Form->SettingsPanel);
  EXPECT_TRUE(Dlg->OptionsChosenGrid->isVisible());
  {
    // Every option name shows whole in its column; what the panel's width
    // leaves out is reached by the grid's scroll bar.
    QTableView* Grid = Dlg->OptionsChosenGrid;
    auto* Cells = static_cast<TAnalysisPrefDelegate*>(Grid->itemDelegate());
    for (int Row = 0; Row < Grid->model()->rowCount(); ++Row) {
      const QModelIndex Caption = Grid->model()->index(Row, 0);
      QStyleOptionViewItem Option;
      Option.initFrom(Grid->viewport());
      Option.widget = Grid;
      Option.rect = Grid->visualRect(Caption);
      Option.rect.setWidth(Grid->columnWidth(0));
      EXPECT_TRUE(Cells->CutTextToolTip(Option, Caption).isEmpty()) << Caption.data().toString().toStdString();
    }
    EXPECT_EQ(Grid->columnWidth(0), Dlg->CaptionColumnWidth());
    const int Columns = Grid->columnWidth(0) + Grid->columnWidth(1);
    EXPECT_GE(Columns, Grid->viewport()->width());
    EXPECT_GE(Grid->horizontalScrollBar()->maximum(), Columns - Grid->viewport()->width());
    EXPECT_EQ(Form->height(), 753);
  }
  TAnalysisPrefs& P = *NJ->OptionsInfo()->Prefs();
  for (int32_t r = 1; r < P.GridRowCount(); ++r)
    if (TAnalysisSetting* Row = P.ShownRow(r); Row && Row->GetName() == "Gaps/Missing Data") {
      const TStringList Items = static_cast<TPickListAnalysisSetting*>(Row)->PickListStrings();
      P.ChoosePickListItem(r, Items.IndexOf("Pairwise deletion"));
    }

  // The folder and the output file, as the control strips set them.
  auto* Files = dynamic_cast<TGuiInputIteratorNode*>(Nodes.GetNode(0));
  auto* Out = dynamic_cast<TGuiOutputNode*>(Nodes.GetNode(2));
  ASSERT_TRUE(Files && Out);
  test::TTempDir Scratch;
  Files->SetTargetDirectory(Fixture("alignments"));
  Out->SetOutputFileName((Scratch.Path() / "nj.nwk").string());
  // Wired with the mouse: plug to socket.
  auto Drag = [&](TNodePin& From, TNodePin& To) {
    QTest::mousePress(Form->NodePanel, Qt::LeftButton, {}, QPoint(From.Location.X, From.Location.Y));
    QTest::mouseMove(Form->NodePanel, QPoint(To.Location.X, To.Location.Y));
    QTest::mouseRelease(Form->NodePanel, Qt::LeftButton, {}, QPoint(To.Location.X, To.Location.Y));
  };
  Drag(*Files->GetOutputPin(0), *NJ->GetInputPin(0));
  Drag(*NJ->GetOutputPin(0), *Out->GetInputPin(0));
  ASSERT_EQ(Files->GetOutputPin(0)->ConnectedPin, NJ->GetInputPin(0));
  ASSERT_EQ(NJ->GetOutputPin(0)->ConnectedPin, Out->GetInputPin(0));

  // Stop is offered only while a run is under way.
  EXPECT_FALSE(Form->StopButton->isEnabled());
  Form->LaunchButton->click();
  EXPECT_TRUE(Form->StopButton->isEnabled());
  // Closing now would take the steps from under the run: refused, with a word.
  Dialogs.Clear();
  EXPECT_FALSE(Form->close());
  ASSERT_FALSE(Dialogs.Shown().empty());
  EXPECT_EQ(Dialogs.Shown().back().Msg, MsgWorkflowRunningAtClose);
  EXPECT_EQ(Nodes.GetCount(), 3);
  ASSERT_TRUE(WaitFor([&] { return Form->Editor().Workflow() && !Form->Editor().Workflow()->GetInProgress(); }, 60000));
  EXPECT_FALSE(Form->StopButton->isEnabled());
  EXPECT_TRUE(Form->Editor().Workflow()->IsSuccess) << Form->Editor().Workflow()->Log.Text();
  EXPECT_EQ(Trees.Taxa, (std::vector<int32_t>{8, 12, 15}));
  for (const char* Name : {"nj_a.nwk", "nj_b.nwk", "nj_c.nwk"})
    EXPECT_TRUE(std::filesystem::exists(Scratch.Path() / Name));
  EXPECT_NE(Form->MessagesMemo->toPlainText().indexOf("Workflow finished"), -1);
  QTest::qWait(100);
  Screenshot(*Form, "workflow_editor.png");
}

// Closing hides the editor with its steps, their settings grid, its log
// and its catalogue when the main window agrees (OnClosing ends its
// workflow mode), asking nothing; shown again it holds them all. Quitting
// asks before the steps go.
// The editor's Help and the tool shed's open the workflows page at the
// window's own section, which the page has: not at the page's top.
TEST_F(WorkflowForm, HelpOpensTheWindowsOwnSectionOfTheWorkflowsPage) {
  std::ifstream in(std::filesystem::path(ZOVA_MANUAL_DIR) / "Workflows.htm", std::ios::binary);
  const std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(page.empty());
  Form->show();
  const struct {
    QWidget* Window;
    const char* Section;
  } cases[] = {{Form.get(), "workflow-editor"}, {Form->ShowCratell(), "cratell"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Section);
    Dialogs.Clear();
    auto* help = c.Window->findChild<QToolButton*>("HelpAction");
    ASSERT_NE(help, nullptr);
    help->click();
    ASSERT_EQ(Dialogs.Shown().size(), 1u);
    EXPECT_EQ(Dialogs.Shown()[0].Msg, std::string("Workflows.htm#") + c.Section);
    EXPECT_NE(page.find(std::string(" id=\"") + c.Section + "\""), std::string::npos) << "the page has no such section";
  }
}

TEST_F(WorkflowForm, ClosingHidesTheEditorWithItsStepsWhenTheMainWindowAgrees) {
  Form->SetSequenceDataType(snNucleotide, false);
  Form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
  TCratellForm* Cratell = Form->ShowCratell();
  TStringList Lines;
  for (const char* Name : {"FASTA Alignment", "Neighbor-Joining Tree", "Tree Explorer"})
    for (const TCatalogueApp& App : CatalogueApps())
      if (App.Name == Name) Lines.Add(CatalogueLine(App));
  ASSERT_TRUE(Form->AddAppStoreSelections(Lines));
  TGuiNodeList& Nodes = Form->Editor().Nodes;
  Nodes.LastClickedNode = Nodes.GetNode(1);
  Form->NodesClicked();
  const QString Log = Form->MessagesMemo->toPlainText();
  ASSERT_NE(Log.indexOf("Selected"), -1);
  bool MainWindowAgrees = false;
  int Asked = 0;
  Form->OnClosing = [&] {
    ++Asked;
    return MainWindowAgrees;
  };

  Dialogs.Clear();
  EXPECT_FALSE(Form->close());
  EXPECT_EQ(Asked, 1);
  EXPECT_TRUE(Form->isVisible());
  EXPECT_TRUE(Cratell->isVisible());

  MainWindowAgrees = true;
  EXPECT_TRUE(Form->close());
  EXPECT_EQ(Asked, 2);
  EXPECT_TRUE(Dialogs.Shown().empty()) << Dialogs.Shown()[0].Msg;
  EXPECT_FALSE(Form->isVisible());
  EXPECT_FALSE(Cratell->isVisible());
  Form->show();
  EXPECT_EQ(Form->ShowCratell(), Cratell);
  EXPECT_EQ(Nodes.GetCount(), 3);
  EXPECT_EQ(Form->NodeSettingsComboBox->count(), 3);
  EXPECT_EQ(Form->NodeSettingsComboBox->currentText().toStdString(), "2. Neighbor-Joining Tree");
  EXPECT_EQ(Form->MessagesMemo->toPlainText(), Log);
  auto* NJ = dynamic_cast<TGuiComputeNode*>(Nodes.GetNode(1));
  ASSERT_TRUE(NJ && NJ->OptionsInfo());
  auto* Dlg = dynamic_cast<TAnalysisPrefDlg*>(NJ->OptionsInfo()->AnalysisPrefDlg);
  ASSERT_NE(Dlg, nullptr);
  EXPECT_EQ(Dlg->OptionsChosenGrid->parentWidget(), Form->SettingsPanel);
  EXPECT_TRUE(Dlg->OptionsChosenGrid->isVisible());

  // Quitting: asked, with the count of the steps that would go.
  Dialogs.PushReply(mrNo);
  EXPECT_FALSE(Form->ConfirmQuit());
  ASSERT_EQ(Dialogs.Shown().size(), 1u);
  EXPECT_EQ(Dialogs.Shown()[0].Msg, DiscardWorkflowQuestion(3));
  EXPECT_EQ(Dialogs.Shown()[0].Caption, DiscardWorkflowCaption);
  Dialogs.PushReply(mrYes);
  EXPECT_TRUE(Form->ConfirmQuit());
  EXPECT_NE(DiscardWorkflowQuestion(1).find("its one step and"), std::string::npos) << DiscardWorkflowQuestion(1);
  // An empty editor lets the program go without a question.
  Nodes.Clear();
  Dialogs.Clear();
  EXPECT_TRUE(Form->ConfirmQuit());
  EXPECT_TRUE(Dialogs.Shown().empty());
  EXPECT_TRUE(DiscardWorkflowQuestion(0).empty());
}

// A graph wider than the view scrolls: the panel holds every node whole,
// plug included, and the view offers the rest by its scroll bar.
TEST_F(WorkflowForm, TheNodePanelGrowsWithTheGraphAndScrolls) {
  Form->SetSequenceDataType(snNucleotide, false);
  Form->resize(1000, 700);
  Form->show();
  TStringList Lines;
  for (const char* Name : {"FASTA Alignment", "Neighbor-Joining Tree", "UPGMA Tree", "Tree Explorer"})
    for (const TCatalogueApp& App : CatalogueApps())
      if (App.Name == Name) Lines.Add(CatalogueLine(App));
  ASSERT_TRUE(Form->AddAppStoreSelections(Lines)) << (Dialogs.Shown().empty() ? "" : Dialogs.Shown().back().Msg);
  QTest::qWait(50);
  const TGuiNodeList& Nodes = Form->Editor().Nodes;
  int Right = 0, Bottom = 0;
  for (const auto& N : Nodes.Items()) {
    Right = std::max(Right, N->Rect.Right + 10 + 8);
    Bottom = std::max(Bottom, N->Rect.Bottom);
  }
  EXPECT_GE(Form->NodePanel->height(), Bottom);
  // New nodes are laid out inside the view, the last one not cut at its
  // right edge (the staircase alone ends at 1130 pixels).
  EXPECT_LE(Right, Form->NodeScroll->viewport()->width());
  // Moved further right by the mouse, a node takes the panel with it, and
  // the view offers the rest by its scroll bar.
  TGuiWorkflowNode& Last = *Nodes.GetNode(3);
  const QPoint Grip(Last.Rect.Left + 100, Last.Rect.Top + 8);
  QTest::mousePress(Form->NodePanel, Qt::LeftButton, {}, Grip);
  QTest::mouseMove(Form->NodePanel, Grip + QPoint(300, 0));
  QTest::mouseRelease(Form->NodePanel, Qt::LeftButton, {}, Grip + QPoint(300, 0));
  EXPECT_GE(Form->NodePanel->width(), Last.Rect.Right + 18);
  EXPECT_GT(Form->NodeScroll->horizontalScrollBar()->maximum(), 0);
}

// The settings panel shows the selected step's options however the user
// gets there: the mouse on the node, its control strip (which prepares the
// step's options anew while none were collected), the drop-down list and
// the keyboard on it; a deleted step leaves no grid of its own behind.
TEST_F(WorkflowForm, TheSettingsPanelShowsTheSelectedStepsOptionsEveryWay) {
  Form->SetSequenceDataType(snNucleotide, false);
  Form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
  TStringList Lines;
  for (const char* Name : {"FASTA Alignment", "Neighbor-Joining Tree", "UPGMA Tree", "Tree Explorer"})
    for (const TCatalogueApp& App : CatalogueApps())
      if (App.Name == Name) Lines.Add(CatalogueLine(App));
  ASSERT_TRUE(Form->AddAppStoreSelections(Lines)) << (Dialogs.Shown().empty() ? "" : Dialogs.Shown().back().Msg);
  QTest::qWait(50);  // painted: the nodes know their title bars
  TGuiNodeList& Nodes = Form->Editor().Nodes;
  const auto Node = [&](const char* Title) -> TGuiComputeNode& {
    for (const auto& N : Nodes.Items())
      if (N->GetTitleString() == Title) return dynamic_cast<TGuiComputeNode&>(*N);
    throw std::runtime_error(Title);
  };
  const auto Click = [&](QPoint At) {
    Form->NodeScroll->ensureVisible(At.x(), At.y());
    QTest::mouseMove(Form->NodePanel, At);
    QTest::mousePress(Form->NodePanel, Qt::LeftButton, {}, At);
    QTest::mouseRelease(Form->NodePanel, Qt::LeftButton, {}, At);
  };
  const auto ShownGrids = [&] {
    std::vector<QTableView*> Shown;
    for (QTableView* Grid : Form->SettingsPanel->findChildren<QTableView*>())
      if (Grid->isVisible()) Shown.push_back(Grid);
    return Shown;
  };
  const auto ExpectOptionsOf = [&](TGuiComputeNode& Step, const std::string& Way) {
    SCOPED_TRACE(Way);
    ASSERT_NE(Step.OptionsInfo(), nullptr);
    auto* Dlg = dynamic_cast<TAnalysisPrefDlg*>(Step.OptionsInfo()->AnalysisPrefDlg);
    ASSERT_NE(Dlg, nullptr);
    const std::vector<QTableView*> Shown = ShownGrids();
    ASSERT_EQ(Shown.size(), 1u);
    EXPECT_EQ(Shown[0], Dlg->OptionsChosenGrid);
    EXPECT_GT(Shown[0]->model()->rowCount(), 3);
    EXPECT_EQ(Form->NodeSettingsComboBox->currentText().toStdString(),
              std::to_string(Step.NodeIndex) + ". " + Step.GetTitleString());
  };
  TGuiComputeNode& NJ = Node("Neighbor-Joining Tree");
  TGuiComputeNode& UPGMA = Node("UPGMA Tree");
  Click(QPoint(NJ.Rect.Left + 100, NJ.Rect.Top + 8));
  ExpectOptionsOf(NJ, "the mouse on the node");
  // Its control strip with no settings collected prepares the options anew:
  // the old dialog and its grid go, the panel shows the new one.
  const TWfRect Strip = NJ.ComputeControlRect();
  const TAnalysisInfo* Before = NJ.OptionsInfo();
  QPointer<QTableView> OldGrid = dynamic_cast<TAnalysisPrefDlg*>(Before->AnalysisPrefDlg)->OptionsChosenGrid;
  NJ.ProcessPack.Settings.Clear();
  Click(QPoint((Strip.Left + Strip.Right) / 2, (Strip.Top + Strip.Bottom) / 2));
  EXPECT_TRUE(OldGrid.isNull());
  ExpectOptionsOf(NJ, "its control strip");

  const int UpgmaEntry = UPGMA.NodeIndex - 1, NJEntry = NJ.NodeIndex - 1;
  Form->NodeSettingsComboBox->setFocus();
  // From the drop-down list, as its popup hands over the choice.
  Form->NodeSettingsComboBox->setCurrentIndex(UpgmaEntry);
  emit Form->NodeSettingsComboBox->activated(UpgmaEntry);
  ExpectOptionsOf(UPGMA, "the drop-down list");
  QTest::keyClick(Form->NodeSettingsComboBox, NJEntry < UpgmaEntry ? Qt::Key_Up : Qt::Key_Down);
  ExpectOptionsOf(NJ, "the keyboard on the list");

  // The shown step deleted by its close box: nothing of it stays, and the
  // list names no node while the panel shows none.
  auto* Text = Form->SettingsPanel->findChild<QLabel*>("NodeSettingsText");
  ASSERT_NE(Text, nullptr);
  const TWfRect Close = NJ.CloseRect();
  Click(QPoint((Close.Left + Close.Right) / 2, (Close.Top + Close.Bottom) / 2));
  ASSERT_EQ(Nodes.GetCount(), 3);
  EXPECT_TRUE(ShownGrids().empty());
  EXPECT_TRUE(Text->isVisible());
  EXPECT_EQ(Text->text(), "No Workflow Node Selected");
  EXPECT_EQ(Form->NodeSettingsComboBox->currentIndex(), -1);
  Click(QPoint(UPGMA.Rect.Left + 100, UPGMA.Rect.Top + 8));
  ExpectOptionsOf(UPGMA, "the mouse after a deletion");

  // Steps without options say what they read or write, as the list names them.
  // A press brings its node to the end of the list: walk a copy.
  std::vector<TGuiWorkflowNode*> Steps;
  for (const auto& N : Nodes.Items()) Steps.push_back(N.get());
  for (TGuiWorkflowNode* N : Steps) {
    if (dynamic_cast<TGuiComputeNode*>(N)) continue;
    SCOPED_TRACE(N->Name);
    const TWfRect At = N->Rect;
    Click(QPoint(At.Left + 100, At.Top + 8));
    EXPECT_TRUE(ShownGrids().empty());
    EXPECT_TRUE(Text->isVisible());
    EXPECT_EQ(Text->text().toStdString(), NodeSettingsText(N));
    EXPECT_EQ(Text->text().toStdString().rfind(std::to_string(N->NodeIndex) + ". " + N->Name, 0), 0u);
    EXPECT_EQ(Form->NodeSettingsComboBox->currentText().toStdString(),
              std::to_string(N->NodeIndex) + ". " + N->GetTitleString());
  }
}

// An aligner step shows its own options (the grid of the aligner's options
// dialog) in the settings panel; a value typed there and left open in its
// cell when Execute is pressed is the value the step's aligner reads.
// Before: an aligner step showed no settings at all.
TEST_F(WorkflowForm, AnAlignerStepShowsItsOptionsAndItsRunGetsTheEditedValue) {
  struct TCase {
    const char* App;
    const char* Option;  // the row's setting
    const char* Editor;  // the cell editor the row opens
    const char* Typed;
    std::function<void(const TProcessPack& Run)> Expect;
  };
  const TCase Cases[] = {
      {"Align by ClustalW", "DNAMAGapOpeningPenalty", "FloatSpinEdit", "40",
       [](const TProcessPack& Run) {
         TClustalSettings Got;
         bool IsDNA = false, Coding = true;
         SetupClustalParameters(Run, Got, IsDNA, Coding);
         EXPECT_TRUE(IsDNA);
         EXPECT_FALSE(Coding);
         EXPECT_DOUBLE_EQ(Got.DNAGapOpenPenalty, 40.0);
         EXPECT_DOUBLE_EQ(Got.DNAPWGapOpenPenalty, 15.0);  // the row left alone keeps its default
       }},
      {"Align by MUSCLE", "Max Iterations", "IntegerSpinEdit", "3",
       [](const TProcessPack& Run) {
         TStringList Args;
         AddMuscleUserOptions(Args, Run.Settings);
         EXPECT_EQ(Args.Values("-maxiters"), "3");
         EXPECT_EQ(Args.Values("-maxmb"), "2048");
       }},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.App);
    IsPrototyper = true;
    ZovaRunMode = zrmWorkflow;
    Trees.Taxa.clear();
    Form = std::make_unique<TWorkflowForm>();
    Form->SetSequenceDataType(snNucleotide, false);
    Form->OnSetGuiRunMode = [] {
      IsPrototyper = false;
      ZovaRunMode = zrmGui;
    };
    Form->show();
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    TStringList Lines;
    for (const char* Name : {"FASTA Alignment", Case.App, "Neighbor-Joining Tree", "Tree Explorer"})
      for (const TCatalogueApp& App : CatalogueApps())
        if (App.Name == Name) Lines.Add(CatalogueLine(App));
    ASSERT_EQ(Lines.Count(), 4);
    ASSERT_TRUE(Form->AddAppStoreSelections(Lines)) << (Dialogs.Shown().empty() ? "" : Dialogs.Shown().back().Msg);
    QTest::qWait(50);  // painted: the nodes know their title bars
    TGuiNodeList& Nodes = Form->Editor().Nodes;
    TGuiAlignmentNode* Align = nullptr;
    std::vector<TGuiWorkflowNode*> Chain;
    for (const auto& N : Nodes.Items()) {
      Chain.push_back(N.get());
      if (auto* A = dynamic_cast<TGuiAlignmentNode*>(N.get())) Align = A;
    }
    ASSERT_NE(Align, nullptr);
    ASSERT_NE(Align->AppOptions(), nullptr);
    dynamic_cast<TGuiInputNode&>(*Chain[0]).SetFileName(Fixture("alignments/a.fas"));
    for (size_t i = 0; i + 1 < Chain.size(); ++i) ASSERT_TRUE(Chain[i]->AutoConnectTo(*Chain[i + 1])) << i;

    // The step clicked: one grid in the panel, showing the step's own options.
    const QPoint At(Align->Rect.Left + 100, Align->Rect.Top + 8);
    Form->NodeScroll->ensureVisible(At.x(), At.y());
    const int FormWidth = Form->width(), PanelWidth = Form->SettingsPanel->width();
    const QPoint GraphAt = Form->NodePanel->mapToGlobal(QPoint(0, 0));
    QTest::mouseClick(Form->NodePanel, Qt::LeftButton, {}, At);
    QCoreApplication::processEvents();
    // The node under the mouse stays there: nothing widened.
    EXPECT_EQ(Form->width(), FormWidth);
    EXPECT_EQ(Form->SettingsPanel->width(), PanelWidth);
    EXPECT_EQ(Form->NodePanel->mapToGlobal(QPoint(0, 0)), GraphAt);
    std::vector<QTableView*> Shown;
    for (QTableView* Grid : Form->SettingsPanel->findChildren<QTableView*>())
      if (Grid->isVisible()) Shown.push_back(Grid);
    ASSERT_EQ(Shown.size(), 1u);
    QTableView* Grid = Shown[0];
    auto* Frame = qobject_cast<TOptionsGridFrame*>(Grid->parentWidget());
    ASSERT_NE(Frame, nullptr);
    EXPECT_EQ(&Frame->Model(), Align->AppOptions());
    EXPECT_EQ(Form->NodeSettingsComboBox->currentText().toStdString(),
              std::to_string(Align->NodeIndex) + ". " + Align->GetTitleString());
    int Row = -1;
    for (int32_t r = 1; r <= Frame->Model().VisibleCount(); ++r)
      if (Frame->Model().SettingAtRow(r)->GetName() == Case.Option) Row = r - 1;
    ASSERT_GE(Row, 0);
    // The names are whole; the grid scrolls to the columns the panel's width leaves out.
    EXPECT_GE(Grid->columnWidth(0), QFontMetrics(Grid->font()).horizontalAdvance(QString::fromLatin1(Case.Option)));
    int Columns = 0;
    for (int c = 0; c < 4; ++c) Columns += Grid->columnWidth(c);
    EXPECT_GE(Grid->horizontalScrollBar()->maximum(), Columns - Grid->viewport()->width());

    // Typed into the cell's editor, which is still open when Execute is pressed.
    const QModelIndex Cell = Grid->model()->index(Row, 2);
    QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {}, Grid->visualRect(Cell).center());
    QWidget* Editor = Grid->findChild<QWidget*>(QString::fromLatin1(Case.Editor));
    ASSERT_NE(Editor, nullptr);
    ASSERT_TRUE(Editor->hasFocus());
    QTest::keyClick(Editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(Editor, QString::fromLatin1(Case.Typed));
    QTest::qWait(100);  // painted before the picture
    Screenshot(*Form, (std::string("workflow_") + (Case.App + 9) + "_options.png").c_str());
    std::string Missing;
    const bool CanRun = std::string(Case.App) != "Align by MUSCLE" || !FindMuscleProgram(Missing).empty();
    if (!CanRun) {
      std::cout << "[  SKIPPED ] the run of " << Case.App << ": " << Missing << "\n";
      continue;
    }
    QTest::mouseClick(Form->LaunchButton, Qt::LeftButton);
    ASSERT_TRUE(
        WaitFor([&] { return Form->Editor().Workflow() && !Form->Editor().Workflow()->GetInProgress(); }, 60000));
    ASSERT_TRUE(Form->Editor().Workflow()->IsSuccess) << Form->Editor().Workflow()->Log.Text();
    EXPECT_EQ(Trees.Taxa, (std::vector<int32_t>{8}));
    auto* Step = dynamic_cast<TWorkflowAlignmentElement*>(Align->Element);
    ASSERT_NE(Step, nullptr);
    Case.Expect(Step->ProcessPack);

    // The step deleted: its grid goes with it.
    QPointer<TOptionsGridFrame> Gone(Frame);
    const TWfRect Close = Align->CloseRect();
    QTest::mouseClick(Form->NodePanel, Qt::LeftButton, {},
                      QPoint((Close.Left + Close.Right) / 2, (Close.Top + Close.Bottom) / 2));
    EXPECT_EQ(Nodes.GetCount(), 3);
    EXPECT_TRUE(Gone.isNull());
  }
}

// A run's tree windows (one per file of a folder) are the program's Tree
// Explorers and placed as those are: each a step below and right of the
// last, all wholly on the screen, none on top of another.
TEST(WorkflowWindows, ResultWindowsCascadeFromTheLast) {
  InstallTreeViewForms();
  test::TTempDir Dir;
  const std::string Newick = (Dir.Path() / "tree.nwk").string();
  std::ofstream(Newick) << "((a:0.1,b:0.2):0.05,(c:0.3,d:0.1):0.05,e:0.2);\n";
  TWorkflowOutputTreeElement Out("Tree Explorer");
  for (const char* File : {"a.fas", "b.fas", "c.fas"}) {
    TAnalysisInfo Info;
    Info.DataFilename = File;
    WorkflowTreeDisplay().ShowWorkflowTree(Out, Info, Newick);
  }
  std::vector<QWidget*> Windows;
  for (IResultForm* Form : Out.ResultsForms()) Windows.push_back(dynamic_cast<QWidget*>(Form));
  ASSERT_EQ(Windows.size(), 3u);
  for (QWidget* W : Windows) ASSERT_TRUE(W && QTest::qWaitForWindowExposed(W));
  const QRect Avail = Windows[0]->screen()->availableGeometry();
  for (size_t i = 0; i < Windows.size(); ++i) {
    const QRect Frame = Windows[i]->frameGeometry();
    EXPECT_TRUE(Avail.contains(Frame)) << i << ": " << Frame.x() << "," << Frame.y() << " " << Frame.width() << "x"
                                       << Frame.height();
    if (i == 0) continue;
    const QRect Last = Windows[i - 1]->frameGeometry();
    EXPECT_NE(Frame.topLeft(), Last.topLeft()) << i;
    // One step on, unless the cascade ran out of screen and began again.
    if (Last.left() + 30 + Frame.width() <= Avail.right() + 1 &&
        Last.top() + 30 + Frame.height() <= Avail.bottom() + 1) {
      EXPECT_EQ(Frame.topLeft() - Last.topLeft(), QPoint(30, 30)) << i;
    }
  }
  test::ReleaseOpenTreeViewWindows();
  SetTreeViewWindowFactory({});
}

}  // namespace
}  // namespace zova

// Offscreen (a real Xvfb screen under ZOVA_SCREENSHOT_DIR), Qt WebEngine
// prepared before the application as the program does, a fixed font, a
// scratch user folder and the Qt main-thread queue.
int main(int argc, char** argv) {
  if (!getenv("ZOVA_SCREENSHOT_DIR") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS")) qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
  zova::test::TTempDir UserData;
  setenv(zova::UserDataDirEnvVar, UserData.Path().c_str(), 1);
  zova::PrepareBrowserFramework();
  QApplication App(argc, argv);
  QFontDatabase::addApplicationFont("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf");
  zova::TQtMainThread MainThread;
  zova::SetMainThread(&MainThread);
  ::testing::InitGoogleTest(&argc, argv);
  const int Result = RUN_ALL_TESTS();
  zova::SetMainThread(nullptr);
  return Result;
}
