// Workflows end to end, on the program's own launchers: nodes made from
// catalogue lines prepare their options without running, the options chosen
// in a step's dialog reach its element, and an iterated workflow "FASTA in,
// NJ, Newick out" over a folder of three alignments gives the trees of the
// same analyses run by hand and of ape::nj.
#include <gtest/gtest.h>

#include "ape_tree_fixture.h"

#include <filesystem>
#include <fstream>

#include "common/version.h"
#include "formats/input_options_prompt.h"
#include "formats/open_data_file.h"
#include "links/muscle_link.h"
#include "data/input_dist_data.h"
#include "launch/launch_test_support.h"
#include "mlanalysis/model_test_results.h"
#include "platform/zip_archive.h"
#include "results/caption_engine/legend_generator.h"
#include "results/tables/results_exporters.h"
#include "treeexplorer/rate_results_display.h"
#include "treeexplorer/tree_view_recorder.h"
#include "trees/tree_list.h"
#include "workflow/workflow_catalogue.h"
#include "workflow/workflow_display.h"
#include "workflow/workflow_editor.h"
#include "workflow/workflow_layout.h"
#include "workflow/workflow_generator.h"
#include "workflow/workflow_node_factory.h"
#include "workflow/workflow_test_support.h"

namespace zova::test {
namespace {

std::string Fixture(const std::string& Name) { return std::string(ZOVA_TEST_DATA_DIR) + "/workflow/" + Name; }

// Keeps a copy of every tree a workflow shows.
struct TTreeRecorder : IWorkflowDisplay {
  struct TShown {
    std::unique_ptr<TTreeData> Tree;
    TStringList Names;
    std::string File;
  };
  void ShowWorkflowTree(TWorkflowElement&, TAnalysisInfo& Info, const std::string& NewickFile) override {
    Shown.push_back({Info.MyOriTreeList->Items(0)->Clone(), Info.MyOriTreeList->OTUNameList(), NewickFile});
  }
  void OpenWithDefaultProgram(const std::string&) override {}
  std::vector<TShown> Shown;
};

class WorkflowRun : public LaunchTest {
 protected:
  void SetUp() override {
    LaunchTest::SetUp();
    FPreviousDisplay = SetWorkflowDisplay(&Trees);
    LoadWoodmouse();
    // Workflow mode: making a node only prepares its options.
    IsPrototyper = true;
    List.SetSequenceDataType(snNucleotide);
  }
  void TearDown() override {
    Workflow.reset();
    List.Clear();
    IsPrototyper = false;
    SetWorkflowDisplay(FPreviousDisplay);
    LaunchTest::TearDown();
  }
  // A node of the catalogue's application AppName, made in In (List when null).
  TGuiWorkflowNode& Node(const std::string& AppName, TGuiNodeList* In = nullptr) {
    for (const TCatalogueApp& App : CatalogueApps())
      if (App.Name == AppName) return *TWorkflowNodeFactory::CreateWorkflowNode(In ? *In : List, CatalogueLine(App));
    throw std::runtime_error("no application " + AppName);
  }
  // The folder of the three alignments, copied so that the run cannot touch the fixtures.
  std::string AlignmentFolder(const std::vector<std::string>& Extra = {}) {
    const auto Dir = Scratch.Path() / "alignments";
    std::filesystem::create_directories(Dir);
    for (const char* Name : {"a.fas", "b.fas", "c.fas"})
      std::filesystem::copy_file(Fixture(std::string("alignments/") + Name), Dir / Name,
                                 std::filesystem::copy_options::overwrite_existing);
    for (const std::string& Name : Extra) std::ofstream(Dir / Name) << "this is not an alignment\n";
    return Dir.string();
  }
  // Builds "folder, NJ with Kimura 2-parameter and pairwise deletion, Tree
  // Explorer saving Newick" as the editor does.
  TGuiComputeNode& BuildNJOverFolder(const std::string& Folder, TGuiNodeList* In = nullptr) {
    auto& Files = dynamic_cast<TGuiInputIteratorNode&>(Node("File Iterator", In));
    auto& NJ = dynamic_cast<TGuiComputeNode&>(Node("Neighbor-Joining Tree", In));
    auto& Out = dynamic_cast<TGuiOutputNode&>(Node("Tree Explorer", In));
    Files.SetTargetDirectory(Folder);
    std::filesystem::create_directories(Scratch.Path() / "out");
    Out.SetOutputFileName((Scratch.Path() / "out" / "nj.nwk").string());
    // The user's choices in the step's options dialog.
    EXPECT_NE(NJ.OptionsInfo(), nullptr);
    if (NJ.OptionsInfo())
      ApplyChoices(*NJ.OptionsInfo()->Prefs(),
                   {{"Model/Method", "Kimura 2-parameter model"}, {"Gaps/Missing Data", "Pairwise deletion"}}, false);
    EXPECT_TRUE(Files.AutoConnectTo(NJ));
    EXPECT_TRUE(NJ.AutoConnectTo(Out));
    (In ? *In : List).Sort();
    return NJ;
  }
  // Executes as the editor does: the normal mode, the settings saved, then the run.
  bool Execute(int TimeoutMs = 60000) {
    IsPrototyper = false;
    List.FinalizeSettings();
    TGuiWorkflowGenerator G;
    bool Ok = false;
    Workflow = G.GenerateWorkflow(Ok, List);
    EXPECT_TRUE(Ok) << G.Log.Text();
    if (!Ok) return false;
    Finished = false;
    Workflow->WorkflowDoneNotify = [this](TBaseWorkflow&) { Finished = true; };
    Workflow->LaunchWorkflow(0);
    return WaitUntil([&] { return Finished; }, TimeoutMs);
  }

  TGuiNodeList List;
  TTreeRecorder Trees;
  std::unique_ptr<TBaseWorkflow> Workflow;
  bool Finished = false;

 private:
  IWorkflowDisplay* FPreviousDisplay = nullptr;
};

TEST_F(WorkflowRun, CatalogueLinesBecomeNodesThatOnlyPrepareTheirOptions) {
  auto& ML = Node("Maximum Likelihood Tree");
  EXPECT_NE(dynamic_cast<TGuiComputeNode*>(&ML), nullptr);
  EXPECT_EQ(ML.Name, "Maximum Likelihood Tree");
  auto& Pack = dynamic_cast<TGuiComputeNode&>(ML).ProcessPack;
  EXPECT_TRUE(Pack.HasProcessType(ppInfer));
  EXPECT_TRUE(Pack.HasProcessType(ppML));
  // Nothing ran and nothing was shown; the step holds its default options.
  EXPECT_EQ(Recorder.Count(), 0u);
  EXPECT_FALSE(Pack.Settings.IsEmpty());
  EXPECT_TRUE(Messages().empty()) << Messages().front();
  // Every application of the catalogue makes its node.
  for (const TCatalogueApp& App : CatalogueApps()) {
    SCOPED_TRACE(App.Name);
    EXPECT_EQ(RaisedMessage([&] { TWorkflowNodeFactory::CreateWorkflowNode(List, CatalogueLine(App)); }), "");
  }
  EXPECT_TRUE(Messages().empty()) << Messages().front();
  EXPECT_EQ(Recorder.Count(), 0u);
}

TEST_F(WorkflowRun, TheFactoryPicksClassesByTheFirstProcessTypeAndRefusesBadLines) {
  auto& Tree = *TWorkflowNodeFactory::CreateWorkflowNode(List, "a=ppNewickIn,b=t.png,c=Tree File");
  EXPECT_EQ(typeid(Tree), typeid(TGuiInputNode));
  EXPECT_EQ(Tree.Name, "Tree File");
  EXPECT_EQ(Tree.IconFile, "t.png");
  auto& TreeFiles = *TWorkflowNodeFactory::CreateWorkflowNode(List, "p=ppTreeFileIterator,i=x.png,a=Trees");
  EXPECT_EQ(typeid(TreeFiles), typeid(TGuiInputNode));
  auto& Seqs = *TWorkflowNodeFactory::CreateWorkflowNode(List, "p=ppSequenceFileIterator,i=x.png,a=File Iterator");
  EXPECT_EQ(typeid(Seqs), typeid(TGuiInputIteratorNode));
  auto& Muscle = *TWorkflowNodeFactory::CreateWorkflowNode(List, "p=ppAlign|ppMuscle,i=m.png,a=Align");
  ASSERT_NE(dynamic_cast<TGuiAlignmentNode*>(&Muscle), nullptr);
  EXPECT_TRUE(dynamic_cast<TGuiAlignmentNode&>(Muscle).AppOptions()->HasSetting("Gap Open"));
  const int32_t Count = List.GetCount();
  // A bad line is refused with its reason and the nodes made before stay.
  EXPECT_EQ(RaisedMessage([&] { TWorkflowNodeFactory::CreateWorkflowNode(List, "p=ppInfer|ppML,a=ML Tree"); }),
            "invalid node info for generating workflow node");
  EXPECT_EQ(RaisedMessage([&] { TWorkflowNodeFactory::CreateWorkflowNode(List, "p=ppInfer|ppNJJ,i=x,a=NJ"); }),
            "failed to add process type to workflow compute node: ppNJJ");
  EXPECT_EQ(List.GetCount(), Count);
  // An aligner without its program is made, then refused for its options.
  EXPECT_EQ(RaisedMessage([&] { TWorkflowNodeFactory::CreateWorkflowNode(List, "p=ppAlign,i=x,a=Align"); }),
            "unrecognized alignment method");
  EXPECT_EQ(List.GetCount(), Count + 1);
  EXPECT_FALSE(TWorkflowNodeFactory::AddWorkflowNodes(List, TStringList()));
}

TEST_F(WorkflowRun, OperationNodesPassProgressAndStatusOn) {
  auto& NJ = dynamic_cast<TGuiComputeNode&>(Node("Neighbor-Joining Tree"));
  int Repaints = 0;
  std::vector<std::pair<std::string, std::string>> Status;
  NJ.OnProgressChanged = [&](TGuiOperationNode&) { ++Repaints; };
  NJ.OnStatus = [&](const std::string& N, const std::string& V) { Status.push_back({N, V}); };
  EXPECT_FALSE(NJ.ProgressAndStatusInfoCheckCancel(40, "reading data"));
  EXPECT_EQ(NJ.Progress, 40);
  EXPECT_EQ(Status, (std::vector<std::pair<std::string, std::string>>{{"Status", "reading data"}}));
  NJ.SetProgress(40);
  EXPECT_EQ(Repaints, 1);
  NJ.SetIsCancelled(true);
  EXPECT_TRUE(NJ.ProgressCheckCancel(50));
}

TEST_F(WorkflowRun, AFolderNodeFindsFilesInSubfoldersAndRefusesAMissingFolder) {
  auto& Files = dynamic_cast<TGuiInputIteratorNode&>(Node("File Iterator"));
  const auto Dir = Scratch.Path() / "nested";
  std::filesystem::create_directories(Dir / "deeper");
  std::ofstream(Dir / "deeper" / "x.fas") << ">a\nACGT\n";
  Files.SetTargetDirectory(Dir.string());
  EXPECT_EQ(Files.NumIterations(), 1);
  EXPECT_EQ(RaisedMessage([&] { Files.SetTargetDirectory((Scratch.Path() / "missing").string()); }),
            "directory not found: " + (Scratch.Path() / "missing").string());
  // Nothing lost: the node keeps its folder and files.
  EXPECT_EQ(Files.TargetDirectory, Dir.string());
  EXPECT_EQ(Files.NumIterations(), 1);
  std::filesystem::create_directories(Scratch.Path() / "empty");
  Files.TargetDirectory = (Scratch.Path() / "empty").string();
  EXPECT_FALSE(Files.LoadFileList());
  EXPECT_EQ(Files.NumIterations(), 0);
}

TEST_F(WorkflowRun, OptionsChosenInAStepsDialogReachItsElement) {
  auto& NJ = BuildNJOverFolder(AlignmentFolder());
  List.FinalizeSettings();
  // The node keeps them as the pack's readers look them up.
  EXPECT_EQ(NJ.GetSettingsStrings().Values("Model/Method"), "Kimura 2-parameter model");
  EXPECT_EQ(NJ.GetSettingsStrings().Values("Gaps/Missing Data"), "Pairwise deletion");
  TGuiWorkflowGenerator G;
  bool Ok = false;
  auto Chain = G.GenerateStandardWorkflow(Ok, List);
  ASSERT_TRUE(Ok) << G.Log.Text();
  auto* Calc = dynamic_cast<TNativeCalculation*>(Chain->Element(1));
  ASSERT_NE(Calc, nullptr);
  EXPECT_EQ(Calc->ProcessPack.Settings.Values("Model/Method"), "Kimura 2-parameter model");
  EXPECT_EQ(Calc->ProcessPack.Settings.Values("Gaps/Missing Data"), "Pairwise deletion");
  EXPECT_TRUE(Calc->ProcessPack.HasProcessType(ppNJ));
  EXPECT_EQ(Calc->ProcessPack.WorkflowElement, Calc);
}

TEST_F(WorkflowRun, NJOverAFolderEqualsTheRunsByHandAndApe) {
  const std::string Folder = AlignmentFolder();
  BuildNJOverFolder(Folder);
  ASSERT_TRUE(Execute()) << (Messages().empty() ? "" : Messages().front());
  ASSERT_TRUE(Workflow->IsSuccess) << Workflow->Log.Text();
  EXPECT_FALSE(Workflow->GetInProgress());
  ASSERT_EQ(Trees.Shown.size(), 3u);
  EXPECT_TRUE(Messages().empty()) << Messages().front();
  EXPECT_EQ(Dialog->ShowCount(), 0);
  EXPECT_EQ(Recorder.Count(), 0u);

  // The same analyses by hand, as a user opens each file and runs NJ.
  TInputDataOptions Answers;
  const char* Names[] = {"a", "b", "c"};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(Names[i]);
    const TApeTree Ape = ReadApeTree(Fixture(std::string("nj_") + Names[i] + ".txt"));
    const auto Ours = TreeSplits(*Trees.Shown[i].Tree, Trees.Shown[i].Names, Ape.Names);
    ASSERT_EQ(Ours.size(), Ape.Splits.size());
    for (const auto& [Split, Length] : Ape.Splits) {
      auto it = Ours.find(Split);
      ASSERT_NE(it, Ours.end()) << "the reference split " << Split << " is missing (Robinson-Foulds distance above 0)";
      EXPECT_NEAR(it->second, Length, 1e-10) << Split;
    }
    ASSERT_TRUE(DoOpenDataFile(Folder + "/" + Names[i] + ".fas", false));
    Recorder.Trees.clear();
    Run({ppInfer, ppNJ}, {{"Model/Method", "Kimura 2-parameter model"}, {"Gaps/Missing Data", "Pairwise deletion"}});
    ASSERT_EQ(Recorder.Trees.size(), 1u);
    TAnalysisInfo& Hand = *Recorder.Trees[0].Info;
    const auto ByHand = TreeSplits(*Hand.MyOriTreeList->Items(0), Hand.MyOriTreeList->OTUNameList(), Ape.Names);
    ASSERT_EQ(ByHand.size(), Ours.size());
    for (const auto& [Split, Length] : ByHand) {
      ASSERT_TRUE(Ours.count(Split)) << Split;
      EXPECT_NEAR(Ours.at(Split), Length, 1e-10) << Split;
    }
    // The Newick written for this file reads back as the same tree.
    const std::string Written = (Scratch.Path() / "out" / (std::string("nj_") + Names[i] + ".nwk")).string();
    EXPECT_EQ(Trees.Shown[i].File, Written);
    TTreeList Back;
    ASSERT_TRUE(Back.ImportFromNewickFile(Written));
    const auto Read = TreeSplits(*Back.Items(0), Back.OTUNameList(), Ape.Names);
    ASSERT_EQ(Read.size(), Ape.Splits.size());
    for (const auto& [Split, Length] : Ape.Splits) {
      ASSERT_TRUE(Read.count(Split)) << Split;
      EXPECT_NEAR(Read.at(Split), Length, 1e-7) << Split;
    }
  }
}

TEST_F(WorkflowRun, AFailingIterationEndsTheRunWithItsNumberAndReason) {
  // "a_bad.txt" sorts second.
  BuildNJOverFolder(AlignmentFolder({"a_bad.txt"}));
  ASSERT_TRUE(Execute());
  EXPECT_FALSE(Workflow->IsSuccess);
  const std::string Log = Workflow->Log.Text();
  EXPECT_EQ(Log.rfind("failed workflow iteration #2: ", 0), 0u) << Log;
  EXPECT_EQ(Trees.Shown.size(), 1u);  // a.fas only: the third and fourth never start
  EXPECT_FALSE(Workflow->GetInProgress());
}

TEST_F(WorkflowRun, FolderNodesWithDifferentCountsAreRefused) {
  auto& A = dynamic_cast<TGuiInputIteratorNode&>(Node("File Iterator"));
  auto& B = dynamic_cast<TGuiInputIteratorNode&>(Node("File Iterator"));
  A.FileList = {"1", "2", "3"};
  B.FileList = {"1", "2", "3", "4"};
  TWorkflowIterator It(List);
  It.WorkflowDoneNotify = [](TBaseWorkflow&) {};
  EXPECT_EQ(RaisedMessage([&] { It.LaunchWorkflow(0); }),
            "iterable workflow elements have differing number of items (3 and 4)");
  EXPECT_FALSE(It.GetInProgress());
  TWorkflowIterator NoEvent(List);
  EXPECT_EQ(RaisedMessage([&] { NoEvent.LaunchWorkflow(0); }), "WorkflowDoneNotify procedure not set");
}

TEST_F(WorkflowRun, AnIteratorWithoutAFolderRunsItsChainOnce) {
  auto& In = dynamic_cast<TGuiInputNode&>(Node("FASTA Alignment"));
  In.SetFileName(Fixture("alignments/a.fas"));
  auto& NJ = dynamic_cast<TGuiComputeNode&>(Node("Neighbor-Joining Tree"));
  ApplyChoices(*NJ.OptionsInfo()->Prefs(), {{"Gaps/Missing Data", "Pairwise deletion"}}, false);
  auto& Out = Node("Tree Explorer");
  In.AutoConnectTo(NJ);
  NJ.AutoConnectTo(Out);
  List.Sort();
  IsPrototyper = false;
  List.FinalizeSettings();
  TWorkflowIterator It(List);
  bool Done = false;
  It.WorkflowDoneNotify = [&](TBaseWorkflow&) { Done = true; };
  It.LaunchWorkflow(0);
  ASSERT_TRUE(WaitUntil([&] { return Done; }, 60000)) << testing::PrintToString(Messages()) << It.Log.Text() << Recorder.Count() << " " << Views.size() << It.GetInProgress() << (It.CurrentWorkflow() ? It.CurrentWorkflow()->CurrentIndex : -5);
  EXPECT_TRUE(It.IsSuccess) << It.Log.Text();
  EXPECT_EQ(Trees.Shown.size(), 1u);
}


// The editor's window as its rules see it: messages, log lines, the mode switch.
struct TEditorHost : IWorkflowEditorHost {
  void ShowMessage(const std::string& Text) override { Shown.push_back(Text); }
  void AddLogLine(const std::string& Text) override { Log.insert(Log.begin(), Text); }
  void SetGuiRunMode() override {
    ++ModeSwitches;
    IsPrototyper = false;
  }
  std::vector<std::string> Shown, Log;
  int ModeSwitches = 0;
};

// The editor's last run ended as the user's Stop: nothing logged or shown
// as a failure, "Workflow stopped" in the log.
void ExpectStoppedWorkflowRun(const TWorkflowEditor& Editor, const TEditorHost& Host) {
  const TBaseWorkflow& Stopped = *Editor.Workflow();
  EXPECT_TRUE(Stopped.IsStopped);
  EXPECT_FALSE(Stopped.IsSuccess);
  EXPECT_TRUE(Stopped.Log.IsEmpty()) << Stopped.Log.Text();
  EXPECT_TRUE(Host.Shown.empty()) << Host.Shown.front();
  ASSERT_FALSE(Host.Log.empty());
  EXPECT_NE(Host.Log.front().find("Workflow stopped"), std::string::npos) << Host.Log.front();
}

TEST_F(WorkflowRun, TheEditorLaysSelectionsOutAsAStaircaseAndLogsThem) {
  TEditorHost Host;
  TWorkflowEditor Editor(Host);
  TStringList Lines;
  for (const char* Name : {"Tree Explorer", "Neighbor-Joining Tree", "FASTA Alignment", "UPGMA Tree"})
    for (const TCatalogueApp& App : CatalogueApps())
      if (App.Name == Name) Lines.Add(CatalogueLine(App));
  ASSERT_TRUE(Editor.AddAppStoreSelections(Lines));
  ASSERT_EQ(Editor.Nodes.GetCount(), 4);
  const std::pair<int, int> Boxes[] = {{170, 80}, {420, 140}, {670, 210}, {920, 270}};
  for (int i = 0; i < 4; ++i) {
    const TGuiWorkflowNode& N = *Editor.Nodes.GetNode(i);
    EXPECT_EQ(std::pair(N.Rect.Left, N.Rect.Top), Boxes[i]) << N.Name;
  }
  EXPECT_EQ(Editor.Nodes.GetNode(0)->Name, "FASTA Alignment");
  EXPECT_EQ(Editor.Nodes.GetNode(3)->Name, "Tree Explorer");
  ASSERT_EQ(Host.Log.size(), 4u);
  EXPECT_EQ(Host.Log.back(), "1. Added Input data node - FASTA Alignment: 0/0 inputs, 0/1 outputs");
  EXPECT_EQ(Host.Log.front().rfind("4. Added Results output node: Tree Explorer", 0), 0u);
  EXPECT_EQ(NodeComboEntries(Editor.Nodes)[1], "2. Neighbor-Joining Tree");
  EXPECT_EQ(NumberedLogLine(1234567, "x"), "1,234,567. x");
  // A bad line: its reason is shown and the nodes made before stay.
  EXPECT_FALSE(Editor.AddAppStoreSelections(TStringList{"process_types=ppInfer|ppNJ,app_name=NJ"}));
  EXPECT_EQ(Host.Shown.back(), "Error when adding Cratell selections: invalid node info for generating workflow node");
  EXPECT_EQ(Editor.Nodes.GetCount(), 4);

  // Inputs side by side on the staircase are only 50 pixels apart: a second
  // round with more of them lays the new nodes out with no node (nor its
  // pins) covering another, and leaves the nodes the user placed where
  // they stand.
  TGuiWorkflowNode& Moved = *Editor.Nodes.GetNode(1);
  Moved.MoveTo(700, 620);
  const TWfRect MovedTo = Moved.Rect;
  const TWfRect LastAt = Editor.Nodes.GetNode(3)->Rect;
  TStringList More;
  for (const char* Name : {"Newick Tree", "Calibrations", "Maximum Parsimony Tree"})
    for (const TCatalogueApp& App : CatalogueApps())
      if (App.Name == Name) More.Add(CatalogueLine(App));
  ASSERT_TRUE(Editor.AddAppStoreSelections(More));
  ASSERT_EQ(Editor.Nodes.GetCount(), 7);
  for (int i = 0; i < 7; ++i)
    for (int j = i + 1; j < 7; ++j) {
      const TGuiWorkflowNode &A = *Editor.Nodes.GetNode(i), &B = *Editor.Nodes.GetNode(j);
      EXPECT_FALSE(BoxesOverlap(A.Rect, B.Rect, 10)) << A.Name << " and " << B.Name;
    }
  // The first round's nodes stand where they stood.
  for (int i = 0; i < 7; ++i)
    if (Editor.Nodes.GetNode(i)->Name == "FASTA Alignment")
      EXPECT_EQ(std::pair(Editor.Nodes.GetNode(i)->Rect.Left, Editor.Nodes.GetNode(i)->Rect.Top), std::pair(170, 80));
  EXPECT_EQ(Moved.Rect, MovedTo);
  for (int i = 0; i < 7; ++i)
    if (Editor.Nodes.GetNode(i)->Name == "Tree Explorer") EXPECT_EQ(Editor.Nodes.GetNode(i)->Rect, LastAt);
  ASSERT_EQ(Host.Log.size(), 4u + 3u) << "each node is announced once, when it is added";
}

TEST_F(WorkflowRun, StepsWithoutOptionsSayWhatTheyReadOrWrite) {
  // Before, the settings panel said "No Workflow Node Selected" for them
  // while the list above it named the node.
  const std::string Folder = AlignmentFolder();
  auto& Files = dynamic_cast<TGuiInputIteratorNode&>(Node("File Iterator"));
  auto& In = dynamic_cast<TGuiInputNode&>(Node("FASTA Alignment"));
  auto& Out = dynamic_cast<TGuiOutputNode&>(Node("Tree Explorer"));
  const auto Says = [](const TGuiWorkflowNode& N, const std::string& Part) {
    const std::string Text = NodeSettingsText(&N);
    EXPECT_EQ(Text.rfind(std::to_string(N.NodeIndex) + ". " + N.Name + "\n", 0), 0u) << Text;
    EXPECT_NE(Text.find(Part), std::string::npos) << Text;
  };
  EXPECT_EQ(NodeSettingsText(nullptr), "No Workflow Node Selected");
  Says(Files, "No folder chosen yet: use \"Select Directory...\" on the node.");
  Says(In, "No file chosen yet: use \"Open FASTA File...\" on the node.");
  Says(Out, "Shows the results; no file is written.");
  Files.SetTargetDirectory(Folder);
  In.SetFileName(Fixture("alignments/a.fas"));
  Out.SetOutputFileName((Scratch.Path() / "nj.nwk").string());
  Says(Files, "Folder: " + Folder + "\n3 files to run, one after another");
  Says(In, "File: " + Fixture("alignments/a.fas"));
  Says(Out, "saves them to: " + (Scratch.Path() / "nj.nwk").string());
}

TEST_F(WorkflowRun, NewNodesStayInsideTheNodePanel) {
  // The staircase of four nodes ends 1130 pixels to the right; the editor's
  // panel is narrower, and its last node was cut at the right edge.
  TEditorHost Host;
  TWorkflowEditor Editor(Host);
  Editor.Nodes.Resize(900, 700);
  TStringList Lines;
  for (const char* Name : {"Tree Explorer", "Neighbor-Joining Tree", "FASTA Alignment", "UPGMA Tree"})
    for (const TCatalogueApp& App : CatalogueApps())
      if (App.Name == Name) Lines.Add(CatalogueLine(App));
  ASSERT_TRUE(Editor.AddAppStoreSelections(Lines));
  ASSERT_EQ(Editor.Nodes.GetCount(), 4);
  for (int i = 0; i < 4; ++i) {
    const TGuiWorkflowNode& N = *Editor.Nodes.GetNode(i);
    EXPECT_LE(N.Rect.Right + 20, 900) << N.Name;  // the box and its output plug
    for (int j = i + 1; j < 4; ++j) EXPECT_FALSE(BoxesOverlap(N.Rect, Editor.Nodes.GetNode(j)->Rect, 10));
  }
  // Where the panel has room the staircase is kept.
  EXPECT_EQ(std::pair(Editor.Nodes.GetNode(0)->Rect.Left, Editor.Nodes.GetNode(0)->Rect.Top), std::pair(170, 80));
}

TEST_F(WorkflowRun, ExecutingAnEmptyGraphOrASecondRunIsRefusedWithItsReason) {
  TEditorHost Host;
  TWorkflowEditor Editor(Host);
  Editor.LaunchWorkflow();
  EXPECT_EQ(Host.Shown.back(),
            "Error when generating workflow: ERROR in GenerateWorkflow: failed to find the workflow starting point");
  EXPECT_EQ(Editor.Workflow(), nullptr);
  // A run that waits for its analysis keeps the editor from starting another.
  IsPrototyper = true;
  auto& In = dynamic_cast<TGuiInputNode&>(*TWorkflowNodeFactory::CreateWorkflowNode(
      Editor.Nodes, CatalogueLine(CatalogueApps().front())));
  In.SetFileName(Fixture("alignments/a.fas"));
  auto& NJ = *TWorkflowNodeFactory::CreateWorkflowNode(Editor.Nodes, "p=ppInfer|ppNJ,i=x,a=NJ");
  auto& Out = *TWorkflowNodeFactory::CreateWorkflowNode(Editor.Nodes, "p=ppTreeExplorer,i=x,a=Tree Explorer");
  ApplyChoices(*dynamic_cast<TGuiComputeNode&>(NJ).OptionsInfo()->Prefs(), {{"Gaps/Missing Data", "Pairwise deletion"}},
               false);
  In.AutoConnectTo(NJ);
  NJ.AutoConnectTo(Out);
  Editor.LaunchWorkflow();
  ASSERT_NE(Editor.Workflow(), nullptr);
  ASSERT_TRUE(Editor.Workflow()->GetInProgress());
  Editor.LaunchWorkflow();
  EXPECT_EQ(Host.Shown.back(), MsgWorkflowAlreadyRunning);
  // Its steps report to the nodes: none can be closed while it runs.
  Editor.Nodes.Remove(&NJ);
  EXPECT_EQ(Editor.Nodes.GetCount(), 3);
  ASSERT_TRUE(WaitUntil([&] { return !Editor.Workflow()->GetInProgress(); }, 60000));
  EXPECT_TRUE(Editor.Workflow()->IsSuccess) << Editor.Workflow()->Log.Text();
  EXPECT_EQ(Host.ModeSwitches, 2);
  EXPECT_EQ(Trees.Shown.size(), 1u);
  EXPECT_FALSE(Editor.Nodes.Frozen);
  // Before: a node added after a run ran its analysis at once.
  EXPECT_FALSE(IsPrototyper);
  const size_t Shown = Recorder.Count();
  TWorkflowNodeFactory::CreateWorkflowNode(Editor.Nodes, "p=ppInfer|ppUPGMA,i=x,a=UPGMA");
  WaitUntil([] { return false; }, 200);
  EXPECT_EQ(Recorder.Count(), Shown);
  EXPECT_TRUE(Messages().empty()) << Messages().front();
}

TEST_F(WorkflowRun, ADistanceMatrixInputIsLoadedAndItsNJTreeIsTheAdditiveTree) {
  // Before: a distance-matrix input failed with "not implemented". The
  // distances are those of the tree ((A:0.1,B:0.2):0.05,C:0.3,(D:0.15,E:0.25):0.07),
  // which neighbor-joining recovers exactly.
  const std::string File = (Scratch.Path() / "five.zov").string();
  std::ofstream(File) << "#zova\n!Title Five;\n!Format DataType=distance DataFormat=lowerleft;\n"
                         "#A\n#B\n#C\n#D\n#E\n"
                         "0.3\n0.45 0.55\n0.37 0.47 0.52\n0.47 0.57 0.62 0.4\n";
  auto& In = dynamic_cast<TGuiInputNode&>(Node("Distance Matrix"));
  In.SetFileName(File);
  auto& NJ = Node("Neighbor-Joining Tree");
  auto& Out = Node("Tree Explorer");
  EXPECT_TRUE(In.AutoConnectTo(NJ));
  EXPECT_TRUE(NJ.AutoConnectTo(Out));
  List.Sort();
  ASSERT_TRUE(Execute()) << testing::PrintToString(Messages());
  EXPECT_TRUE(Messages().empty()) << testing::PrintToString(Messages());
  ASSERT_TRUE(Workflow->IsSuccess) << Workflow->Log.Text();
  ASSERT_EQ(Trees.Shown.size(), 1u);
  const std::map<std::string, double> Expected = {{"10000", 0.1},  {"01000", 0.2}, {"00100", 0.3}, {"00010", 0.15},
                                                  {"11110", 0.25}, {"11000", 0.05}, {"11100", 0.07}};
  const auto Got = TreeSplits(*Trees.Shown[0].Tree, Trees.Shown[0].Names, {"A", "B", "C", "D", "E"});
  ASSERT_EQ(Got.size(), Expected.size());
  for (const auto& [Split, Length] : Expected) {
    ASSERT_TRUE(Got.count(Split)) << Split;
    EXPECT_NEAR(Got.at(Split), Length, 1e-10) << Split;
  }
}

TEST_F(WorkflowRun, UnalignedSequencesAreAlignedByEitherAlignerBeforeTheTree) {
  // The first 200 sites of a.fas with bases cut out of three rows, so the rows differ in length.
  std::ifstream In(Fixture("alignments/a.fas"));
  const std::string File = (Scratch.Path() / "unaligned.fas").string();
  std::ofstream Out(File);
  std::string Line;
  for (int Row = 0; std::getline(In, Line);) {
    if (!Line.empty() && Line[0] != '>') {
      Line.resize(200);
      if (Row++ % 3 == 0) Line.erase(100 + Row * 10, 3 * Row);
    }
    Out << Line << "\n";
  }
  Out.close();
  std::string Missing;
  for (const char* Aligner : {"Align by ClustalW", "Align by MUSCLE"}) {
    SCOPED_TRACE(Aligner);
    if (std::string(Aligner) == "Align by MUSCLE" && FindMuscleProgram(Missing).empty()) continue;
    List.Clear();
    Trees.Shown.clear();
    IsPrototyper = true;
    LoadWoodmouse();
    auto& Source = dynamic_cast<TGuiInputNode&>(Node("FASTA Alignment"));
    Source.SetFileName(File);
    auto& Align = Node(Aligner);
    auto& NJ = dynamic_cast<TGuiComputeNode&>(Node("Neighbor-Joining Tree"));
    ApplyChoices(*NJ.OptionsInfo()->Prefs(), {{"Gaps/Missing Data", "Pairwise deletion"}}, false);
    auto& Shown = Node("Tree Explorer");
    EXPECT_TRUE(Source.AutoConnectTo(Align));
    EXPECT_TRUE(Align.AutoConnectTo(NJ));
    EXPECT_TRUE(NJ.AutoConnectTo(Shown));
    List.Sort();
    ASSERT_TRUE(Execute()) << testing::PrintToString(Messages());
    ASSERT_TRUE(Workflow->IsSuccess) << Workflow->Log.Text();
    ASSERT_EQ(Trees.Shown.size(), 1u);
    EXPECT_EQ(Trees.Shown[0].Names.Count(), 8);
    // The aligned data became the active data of the analysis.
    ASSERT_NE(D_InputSeqData, nullptr);
    EXPECT_EQ(D_InputSeqData->GetNoOfTaxa(), 8);
  }
}

TEST_F(WorkflowRun, EstimatedDistancesReachTheMatrixWindowAndTheNextStep) {
  auto& In = dynamic_cast<TGuiInputNode&>(Node("FASTA Alignment"));
  In.SetFileName(Fixture("alignments/a.fas"));
  auto& Dist = dynamic_cast<TGuiComputeNode&>(Node("Pairwise Distances"));
  ApplyChoices(*Dist.OptionsInfo()->Prefs(), {{"Model/Method", "p-distance"}, {"Gaps/Missing Data", "Pairwise deletion"}},
               false);
  auto& Out = Node("Distance Matrix Explorer");
  EXPECT_TRUE(In.AutoConnectTo(Dist));
  EXPECT_TRUE(Dist.AutoConnectTo(Out));
  List.Sort();
  ASSERT_TRUE(Execute()) << testing::PrintToString(Messages());
  ASSERT_TRUE(Workflow->IsSuccess) << Workflow->Log.Text();
  ASSERT_EQ(Recorder.Matrices.size(), 1u);
  EXPECT_EQ(Recorder.Matrices[0]->Data->NoOfTaxa(), 8);
  // The matrix window is kept by the output step, which shows it again.
  EXPECT_EQ(Recorder.Matrices[0]->Observer, static_cast<IFormObserver*>(Out.Element));
  // The step left the estimated distances as the active data.
  ASSERT_NE(D_InputDistData, nullptr);
  EXPECT_EQ(D_InputDistData->GetNoOfTaxa(), 8);
  EXPECT_EQ(D_InputSeqData, nullptr);
  EXPECT_TRUE(Messages().empty()) << Messages().front();
}

TEST_F(WorkflowRun, AStopEndsAFolderRunAsStoppedAndTheNextRunIsNotStopped) {
  // Before: the stopped step's analysis ended without a result and the run
  // ended as failed, with the failure shown.
  TEditorHost Host;
  TWorkflowEditor Editor(Host);
  auto& NJ = BuildNJOverFolder(AlignmentFolder(), &Editor.Nodes);
  Editor.LaunchWorkflow();
  ASSERT_TRUE(Editor.WorkflowIsRunning());
  Editor.StopWorkflow();
  // The running analysis hears the Stop at its next cancel check.
  EXPECT_TRUE(NJ.ProgressCheckCancel(10));
  ASSERT_TRUE(WaitUntil([&] { return !Editor.WorkflowIsRunning(); }, 60000));
  ExpectStoppedWorkflowRun(Editor, Host);
  // The stopped file showed nothing and the other two never started.
  EXPECT_TRUE(Trees.Shown.empty());
  EXPECT_FALSE(Editor.Nodes.Frozen);
  // The next run is not stopped by the last one's Stop.
  Editor.LaunchWorkflow();
  ASSERT_TRUE(WaitUntil([&] { return !Editor.WorkflowIsRunning(); }, 60000));
  EXPECT_TRUE(Editor.Workflow()->IsSuccess) << Editor.Workflow()->Log.Text();
  EXPECT_FALSE(Editor.Workflow()->IsStopped);
  EXPECT_EQ(Trees.Shown.size(), 3u);
  EXPECT_FALSE(NJ.ProgressCheckCancel(10));
  EXPECT_TRUE(Messages().empty()) << Messages().front();
}

TEST_F(WorkflowRun, AStopWhileALikelihoodBootstrapRunsEndsTheRunAsStopped) {
  // The Stop comes midway through a long step: while the bootstrap of a
  // likelihood tree reports its progress, not before the analysis started.
  // Before: the bootstrap never asks the step's node whether to stop, so it
  // went on through its 1000 replicates and the run stayed in progress.
  TEditorHost Host;
  TWorkflowEditor Editor(Host);
  auto& In = dynamic_cast<TGuiInputNode&>(Node("FASTA Alignment", &Editor.Nodes));
  In.SetFileName(Fixture("alignments/a.fas"));
  auto& ML = dynamic_cast<TGuiComputeNode&>(Node("Maximum Likelihood Tree", &Editor.Nodes));
  ASSERT_NE(ML.OptionsInfo(), nullptr);
  TAnalysisPrefs& Options = *ML.OptionsInfo()->Prefs();
  ApplyChoices(Options,
               {{"Test of Phylogeny", "Standard Bootstrap (slow)"},
                {"Bootstrap Replicates", "1000"},
                {"Number of Threads", "1"}},
               false);
  auto& Out = Node("Tree Explorer", &Editor.Nodes);
  ASSERT_TRUE(In.AutoConnectTo(ML));
  ASSERT_TRUE(ML.AutoConnectTo(Out));
  int32_t StoppedAt = -1;
  ML.OnProgressChanged = [&](TGuiOperationNode& Step) {
    if (StoppedAt >= 0 || Step.Progress <= 0 || Step.Progress >= 100 || !Editor.WorkflowIsRunning()) return;
    StoppedAt = Step.Progress;
    Editor.StopWorkflow();
  };
  Editor.LaunchWorkflow();
  ASSERT_TRUE(WaitUntil([&] { return !Editor.WorkflowIsRunning(); }, 30000))
      << "stopped at " << StoppedAt << "%, progress " << ML.Progress << "%; " << testing::PrintToString(Messages());
  EXPECT_GT(StoppedAt, 0) << "the run ended before the bootstrap reported progress";
  ExpectStoppedWorkflowRun(Editor, Host);
  EXPECT_TRUE(Trees.Shown.empty()) << "a stopped step shows no tree";
  EXPECT_TRUE(Messages().empty()) << Messages().front();
  EXPECT_EQ(Dialog->ShowCount(), 0);

  // The next run, a short bootstrap, is not stopped by the last one's Stop.
  ML.OnProgressChanged = nullptr;
  ApplyChoices(Options, {{"Bootstrap Replicates", "2"}}, false);
  const std::string Written = (Scratch.Path() / "ml.nwk").string();
  dynamic_cast<TGuiOutputNode&>(Out).SetOutputFileName(Written);
  Editor.LaunchWorkflow();
  ASSERT_TRUE(WaitUntil([&] { return !Editor.WorkflowIsRunning(); }, 120000));
  EXPECT_TRUE(Editor.Workflow()->IsSuccess) << Editor.Workflow()->Log.Text();
  EXPECT_FALSE(Editor.Workflow()->IsStopped);
  ASSERT_EQ(Trees.Shown.size(), 1u);
  EXPECT_EQ(Trees.Shown[0].Names.Count(), 8);
  // Before: the likelihood tree's file had no taxon names.
  TTreeList Back;
  ASSERT_TRUE(Back.ImportFromNewickFile(Written));
  std::vector<std::string> Read, Expected;
  for (int32_t i = 0; i < Back.OTUNameList().Count(); ++i) Read.push_back(Back.OTUNameList()[i]);
  for (const auto& [Name, Seq] : ReadFasta(Fixture("alignments/a.fas"))) Expected.push_back(Name);
  std::sort(Read.begin(), Read.end());
  std::sort(Expected.begin(), Expected.end());
  EXPECT_EQ(Read, Expected);
  EXPECT_TRUE(Host.Shown.empty()) << Host.Shown.front();
  EXPECT_TRUE(Messages().empty()) << Messages().front();
}

TEST_F(WorkflowRun, AStopWhileAStepsThreadWorksEndsTheRunAsStoppedInEveryFamily) {
  // The Stop comes once the launcher has started the step's thread: the
  // thread is told to end at once, whether or not it asks the step's node.
  // Before: a likelihood bootstrap went on through all its replicates.
  struct TStopCase {
    const char* App;
    TOptionChoices Choices;
    const char* Output;
    // A model selection's output step is found without a wire.
    bool WiredToOutput = true;
  };
  const TStopCase Cases[] = {
      {"Maximum Likelihood Tree",
       {{"Test of Phylogeny", "Standard Bootstrap (slow)"}, {"Bootstrap Replicates", "1000"}, {"Number of Threads", "1"}},
       "Tree Explorer"},
      {"Neighbor-Joining Tree",
       {{"Test of Phylogeny", "Bootstrap method"}, {"Bootstrap Replicates", "10000"}, {"Gaps/Missing Data", "Pairwise deletion"}},
       "Tree Explorer"},
      {"Maximum Parsimony Tree", {{"Test of Phylogeny", "Bootstrap method"}, {"Bootstrap Replicates", "10000"}}, "Tree Explorer"},
      {"Find Best Models (ML)", {}, "Model Selection Table", false},
  };
  for (const TStopCase& Case : Cases) {
    SCOPED_TRACE(Case.App);
    IsPrototyper = true;
    TEditorHost Host;
    TWorkflowEditor Editor(Host);
    auto& In = dynamic_cast<TGuiInputNode&>(Node("FASTA Alignment", &Editor.Nodes));
    In.SetFileName(Fixture("alignments/a.fas"));
    auto& Step = dynamic_cast<TGuiComputeNode&>(Node(Case.App, &Editor.Nodes));
    ASSERT_NE(Step.OptionsInfo(), nullptr);
    ApplyChoices(*Step.OptionsInfo()->Prefs(), Case.Choices, false);
    auto& Out = Node(Case.Output, &Editor.Nodes);
    ASSERT_TRUE(In.AutoConnectTo(Step));
    if (Case.WiredToOutput) {
      ASSERT_TRUE(Step.AutoConnectTo(Out));
    }
    Editor.Nodes.Sort();
    bool Launched = false;
    int32_t StoppedAt = -1;
    Step.OnProgressChanged = [&](TGuiOperationNode& Node) {
      if (!Launched || StoppedAt >= 0 || Node.Progress <= 0 || Node.Progress >= 100 || !Editor.WorkflowIsRunning()) return;
      StoppedAt = Node.Progress;
      Editor.StopWorkflow();
    };
    const size_t Pages = Recorder.Pages.size();
    Editor.LaunchWorkflow();
    // The launcher has returned: what reports progress from here is the thread.
    Launched = true;
    ASSERT_TRUE(WaitUntil([&] { return !Editor.WorkflowIsRunning(); }, 30000))
        << "stopped at " << StoppedAt << "%, progress " << Step.Progress << "%; " << testing::PrintToString(Messages());
    if (StoppedAt < 0) {
      ADD_FAILURE() << "the step ended before its thread reported progress; the case shows nothing";
      continue;
    }
    ExpectStoppedWorkflowRun(Editor, Host);
    EXPECT_TRUE(Trees.Shown.empty()) << "a stopped step shows no tree";
    EXPECT_EQ(Recorder.Pages.size(), Pages) << "a stopped step shows no table";
    EXPECT_TRUE(Messages().empty()) << Messages().front();
    EXPECT_EQ(Dialog->ShowCount(), 0);
    Step.OnProgressChanged = nullptr;
  }
}

// The program's own display, except that opening a file in its program is recorded.
struct TOpenRecordingDisplay : IWorkflowDisplay {
  void OpenWithDefaultProgram(const std::string& File) override { Opened.push_back(File); }
  std::vector<std::string> Opened;
};

TEST_F(WorkflowRun, ATreeExplorerIsKeptByItsStepUntilItCloses) {
  // Before: the step's Tree Explorer was opened through the file opener and
  // never reached the step, so the editor could not show it again.
  TOpenRecordingDisplay Display;
  SetWorkflowDisplay(&Display);
  TScopedTreeViewRecorderFactory Windows;
  TEditorHost Host;
  TWorkflowEditor Editor(Host);
  auto& In = dynamic_cast<TGuiInputNode&>(Node("FASTA Alignment", &Editor.Nodes));
  In.SetFileName(Fixture("alignments/a.fas"));
  auto& NJ = dynamic_cast<TGuiComputeNode&>(Node("Neighbor-Joining Tree", &Editor.Nodes));
  ApplyChoices(*NJ.OptionsInfo()->Prefs(), {{"Gaps/Missing Data", "Pairwise deletion"}}, false);
  auto& Out = Node("Tree Explorer", &Editor.Nodes);
  ASSERT_TRUE(In.AutoConnectTo(NJ));
  ASSERT_TRUE(NJ.AutoConnectTo(Out));
  auto RunOnce = [&] {
    Editor.LaunchWorkflow();
    ASSERT_TRUE(WaitUntil([&] { return !Editor.WorkflowIsRunning(); }, 60000));
    ASSERT_TRUE(Editor.Workflow()->IsSuccess) << Editor.Workflow()->Log.Text();
  };
  RunOnce();
  ASSERT_EQ(Windows.Windows.size(), 1u);
  TTreeViewRecorder& Window = *Windows.Windows[0];
  EXPECT_TRUE(Window.Shown);
  TWorkflowElement* Step = Out.Element;
  ASSERT_NE(Step, nullptr);
  EXPECT_EQ(Step->ResultsForms(), std::vector<IResultForm*>{&Window});
  EXPECT_EQ(Window.Observers, std::vector<IFormObserver*>{Step});
  // The editor's node brings the window up again.
  EXPECT_TRUE(Out.DisplayData());
  EXPECT_EQ(Window.BroughtUp, 1);
  // Closed by the user: the step forgets it and has nothing left to show.
  Window.CloseByUser();
  EXPECT_TRUE(Step->ResultsForms().empty());
  EXPECT_FALSE(Out.DisplayData());
  EXPECT_EQ(Window.BroughtUp, 1);
  // A window still open when a later run frees its step forgets the step.
  RunOnce();
  RunOnce();
  ASSERT_EQ(Windows.Windows.size(), 3u);
  EXPECT_TRUE(Windows.Windows[1]->Observers.empty());
  EXPECT_EQ(Windows.Windows[2]->Observers, std::vector<IFormObserver*>{Out.Element});
  EXPECT_TRUE(Messages().empty()) << Messages().front();
}

// As in the main window, the data host names the file the opener made
// active, for as long as the test runs.
struct TScopedNamingDataHost : TDefaultDataHost {
  TScopedNamingDataHost() : Previous(SetDataHost(this)) {}
  ~TScopedNamingDataHost() override { SetDataHost(Previous); }
  std::string GetDataFileName() const override { return DataFileOpenerHost().GetActiveDataFileName(); }
  IDataHost* Previous;
};

TEST_F(WorkflowRun, EachTreeExplorerOfAFolderRunIsNamedByItsAlignment) {
  // Before: every window was named by the passing temporary Newick file
  // ("ZOVA_workflow_<random>.nwk"), so the trees of a folder could not be told apart.
  TOpenRecordingDisplay Display;
  SetWorkflowDisplay(&Display);
  TScopedTreeViewRecorderFactory Windows;
  TScopedNamingDataHost NamingHost;
  const std::string Folder = AlignmentFolder();
  auto& Files = dynamic_cast<TGuiInputIteratorNode&>(Node("File Iterator"));
  auto& NJ = Node("Neighbor-Joining Tree");
  auto& Out = Node("Tree Explorer");
  Files.SetTargetDirectory(Folder);
  ASSERT_TRUE(Files.AutoConnectTo(NJ));
  ASSERT_TRUE(NJ.AutoConnectTo(Out));
  List.Sort();
  ASSERT_TRUE(Execute()) << (Messages().empty() ? "" : Messages().front());
  ASSERT_TRUE(Workflow->IsSuccess) << Workflow->Log.Text();
  ASSERT_EQ(Windows.Windows.size(), 3u);
  const std::string Prefix = VER_ZOVA_WIN_CAPTION_PREFIX() + ": Tree Explorer (";
  const char* Expected[] = {"a.fas", "b.fas", "c.fas"};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_TRUE(Windows.Windows[i]->Shown);
    EXPECT_EQ(Windows.Windows[i]->Title, Prefix + Expected[i] + ")");
  }
  // The steps let go of the windows before the windows go.
  Workflow.reset();
}

TEST_F(WorkflowRun, DataAStepMadeIsNamedByTheFileTheRunRead) {
  // Before: the distances a step estimated became the active data under the
  // step's temporary file, which then named every Tree Explorer after it
  // ("ZOVA_workflow_<random>.zov"), the main window and its description.
  TOpenRecordingDisplay Display;
  SetWorkflowDisplay(&Display);
  TScopedTreeViewRecorderFactory Windows;
  TScopedNamingDataHost NamingHost;
  // The steps' own distances are data for the next step, not a result: no
  // Distance Data Explorer is shown for them (there was one for the whole
  // run, beside a Tree Explorer per file).
  struct TExplorerCountingHost : TDefaultDataFileOpenerHost {
    void ShowDistDataExplorer() override { ++Shown; }
    int Shown = 0;
  } OpenerHost;
  IDataFileOpenerHost* PreviousOpener = SetDataFileOpenerHost(&OpenerHost);
  struct TRestoreOpener {
    IDataFileOpenerHost* Host;
    ~TRestoreOpener() { SetDataFileOpenerHost(Host); }
  } RestoreOpener{PreviousOpener};
  const std::string Folder = AlignmentFolder();
  auto& Files = dynamic_cast<TGuiInputIteratorNode&>(Node("File Iterator"));
  auto& Dist = dynamic_cast<TGuiComputeNode&>(Node("Pairwise Distances"));
  ApplyChoices(*Dist.OptionsInfo()->Prefs(), {{"Model/Method", "p-distance"}, {"Gaps/Missing Data", "Pairwise deletion"}},
               false);
  auto& NJ = Node("Neighbor-Joining Tree");
  auto& Out = Node("Tree Explorer");
  Files.SetTargetDirectory(Folder);
  ASSERT_TRUE(Files.AutoConnectTo(Dist));
  ASSERT_TRUE(Dist.AutoConnectTo(NJ));
  ASSERT_TRUE(NJ.AutoConnectTo(Out));
  List.Sort();
  ASSERT_TRUE(Execute()) << (Messages().empty() ? "" : Messages().front());
  ASSERT_TRUE(Workflow->IsSuccess) << Workflow->Log.Text();
  ASSERT_EQ(Windows.Windows.size(), 3u);
  const std::string Prefix = VER_ZOVA_WIN_CAPTION_PREFIX() + ": Tree Explorer (";
  const char* Expected[] = {"a.fas", "b.fas", "c.fas"};
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(Windows.Windows[i]->Title, Prefix + Expected[i] + ")");
  // The last file's distances stay active under that file's name.
  ASSERT_NE(D_InputDistData, nullptr);
  EXPECT_EQ(DataFileOpenerHost().GetActiveDataFileName(), (std::filesystem::path(Folder) / "c.fas").string());
  EXPECT_EQ(OpenerHost.DataFile, (std::filesystem::path(Folder) / "c.fas").string());
  EXPECT_EQ(OpenerHost.DataTitle, "c");
  EXPECT_EQ(OpenerHost.DataDescription, "Distances estimated in a workflow from c.fas");
  EXPECT_EQ(OpenerHost.Shown, 0);
  Workflow.reset();
}

TEST_F(WorkflowRun, AModelSelectionWritesItsTableOrShowsItsResults) {
  // Before: both outputs of a model selection failed with "model-selection
  // results are not available as a workflow output in this version".
  TOpenRecordingDisplay Display;
  SetWorkflowDisplay(&Display);
  struct TPresenter : IModelTestPresenter {
    explicit TPresenter(TAnalysisInfo& Info) : Results(Info) {}
    std::unique_ptr<TMatrixExport> TakeMatrixExport() override { return Results.TakeMatrixExport(); }
    std::string CaptionHtml() override { return Results.GetCaptionExpert().GenerateLegend(); }
    TModelTestResults Results;
  };
  const auto PreviousPresenter = SetModelTestPresenterFactory(
      [](TAnalysisInfo& Info) -> std::unique_ptr<IModelTestPresenter> { return std::make_unique<TPresenter>(Info); });
  // Six sequences of 150 sites: a quick selection.
  const std::string Short = (Scratch.Path() / "short.fas").string();
  {
    std::ifstream Src(Fixture("alignments/a.fas"));
    std::ofstream Dst(Short);
    std::string Line;
    for (int Row = 0; Row < 12 && std::getline(Src, Line); ++Row) Dst << (Line[0] == '>' ? Line : Line.substr(0, 150)) << "\n";
  }
  // Chosen without an extension: the writer adds its kind's.
  const std::string Chosen = (Scratch.Path() / "models").string();
  for (const char* Output : {"Spreadsheet", "Model Selection Table"}) {
    SCOPED_TRACE(Output);
    List.Clear();
    IsPrototyper = true;
    auto& In = dynamic_cast<TGuiInputNode&>(Node("FASTA Alignment"));
    In.SetFileName(Short);
    auto& Models = Node("Find Best Models (ML)");
    auto& Out = dynamic_cast<TGuiOutputNode&>(Node(Output));
    Out.SetOutputFileName(Chosen);
    ASSERT_TRUE(In.AutoConnectTo(Models));
    List.Sort();
    const size_t Pages = Recorder.Pages.size();
    ASSERT_TRUE(Execute()) << testing::PrintToString(Messages());
    ASSERT_TRUE(Workflow->IsSuccess) << Workflow->Log.Text();
    if (std::string(Output) == "Spreadsheet") {
      const std::string Written = (Scratch.Path() / "models.xlsx").string();
      EXPECT_EQ(Display.Opened, std::vector<std::string>{Written});
      // The workbook's texts hold the fitted models.
      const auto Parts = Scratch.Path() / "book";
      ExtractZipArchive(Written, Parts.string());
      std::string Text;
      for (const auto& Entry : std::filesystem::recursive_directory_iterator(Parts))
        if (Entry.path().extension() == ".xml") {
          std::ifstream Part(Entry.path());
          Text.append(std::istreambuf_iterator<char>(Part), std::istreambuf_iterator<char>());
        }
      for (const char* Model : {"GTR+G+I", "HKY+G", "JC"}) EXPECT_NE(Text.find(Model), std::string::npos) << Model;
      EXPECT_EQ(Recorder.Pages.size(), Pages) << "the table goes to the file, not to a window";
    } else {
      ASSERT_EQ(Recorder.Pages.size(), Pages + 1);
      EXPECT_EQ(Recorder.Pages.back().Title, "Models Test");
      // The results window is kept by the output step, which shows it again.
      EXPECT_EQ(Recorder.Pages.back().Observer, static_cast<IFormObserver*>(Out.Element));
      EXPECT_NE(Recorder.Pages.back().Html.find("GTR"), std::string::npos);
    }
  }
  EXPECT_TRUE(Messages().empty()) << Messages().front();
  SetModelTestPresenterFactory(PreviousPresenter);
}

TEST(WorkflowEditorRules, AFailureTextIsCutTo200Characters) {
  TWorkflow W;
  W.Log.Add(std::string(250, 'x'));
  EXPECT_EQ(WorkflowFailureText(W), "Workflow returned failure status: " + std::string(200, 'x'));
}

}  // namespace
}  // namespace zova::test
