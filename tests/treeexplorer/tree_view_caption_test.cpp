// The caption of a Tree Explorer: the template of the result, the phrases
// the window publishes, and the caption following the display.

#include "treeexplorer/tree_view_caption.h"

#include <gtest/gtest.h>

#include "platform/recording_dialogs.h"
#include "results/caption_test_support.h"
#include "treeexplorer/treeexplorer_test_support.h"
#include "treeexplorer/woodmouse8_ml_fixture.h"

namespace zova {
namespace {

TEST(TreeViewCaption, ANeighborJoiningTreeIsDescribedAndFollowsTheDisplay) {
  TScopedRecordingDialogs dialogs;
  test::TTestExplorer x;
  x.Model.SetData(test::NJResult());
  TTreeViewCaption caption(x.Model);
  std::string msg;
  ASSERT_TRUE(caption.LoadTemplate(msg)) << msg;
  std::string html = caption.Refresh("", 0);
  // ape's nj() on these distances: sum of branch lengths 0.0678845763.
  EXPECT_NE(html.find("sum of branch length = 0.068 is shown"), std::string::npos) << html;
  EXPECT_NE(html.find("ZOVA 12: Evolutionary relationships of taxa"), std::string::npos);
  EXPECT_TRUE(dialogs.Shown().empty());

  // Branch lengths drawn on the tree are mentioned with their place.
  x.Ori.SetShowBLen(true);
  x.Ori.BLenPosition = bipAboveBranch;
  EXPECT_EQ(BLenCaptionOf(x.Ori), "above the branches");
  html = caption.Refresh("", 0);
  EXPECT_NE(html.find("above the branches"), std::string::npos);
  x.Ori.SetTreeStyle(tsCircle);
  EXPECT_EQ(BLenCaptionOf(x.Ori), "") << "no phrase for the radial styles";

  // Without a descriptor or while a wizard roots the tree there is no caption.
  x.Model.JustRootingATree = true;
  EXPECT_EQ(caption.Refresh("", 0), "");
}

// The tree of an IQ-TREE run is described by the IQ-TREE template with the
// run's own values, not by the empty likelihood template, also when the run
// reaches the results list after the window opened; once the run's results
// are cleared the window's caption is the usual one again.
TEST(TreeViewCaption, AnIQTreeRunsTreeIsDescribedWithTheRunsValues) {
  TScopedRecordingDialogs dialogs;
  test::TTestExplorer x;
  x.Model.SetData(test::NJResult());
  test::TFakePublished run("TIQTreeLink");
  run.Values.emplace("AnalysisTypeStr", TPublishedValue::String("tree reconstruction"));
  run.Values.emplace("CommandLine", TPublishedValue::String("iqtree2 -s IQTree-2-result.nex -st DNA"));
  run.Values.emplace("LogLikelihoodStr", TPublishedValue::String("-1757.2713 (s.e. 60.1)"));
  run.Values.emplace("ConsensusLogLikelihoodStr", TPublishedValue::String(""));
  run.Values.emplace("NumBootReps", TPublishedValue::Integer(0));
  run.Values.emplace("IQTreeCitation", TPublishedValue::String("IQTree2Citation"));
  run.Values.emplace("ModelTestCitation", TPublishedValue::String("ModelFinderCitation"));
  run.Values.emplace("BootstrapTestCitation", TPublishedValue::String(""));
  run.Values.emplace("ResultsPrefix", TPublishedValue::String("IQTree-2-result"));
  // The window opens before the run is handed over to the results list.
  const IPublishedProperties* live = nullptr;
  TTreeViewCaption caption(x.Model);
  caption.IQTreeRun = [&live] { return live; };
  std::string msg;
  ASSERT_TRUE(caption.LoadTemplate(msg)) << msg;
  std::string html = caption.Refresh("", 0);
  EXPECT_EQ(html.find("IQ-TREE"), std::string::npos) << html;
  live = &run;
  html = caption.Refresh("", 0);
  EXPECT_NE(html.find("by IQ-TREE 2"), std::string::npos) << html;
  EXPECT_NE(html.find("-1757.2713 (s.e. 60.1)"), std::string::npos) << html;
  EXPECT_NE(html.find("iqtree2 -s IQTree-2-result.nex -st DNA"), std::string::npos) << html;
  EXPECT_NE(html.find("The substitution model was selected with ModelFinder"), std::string::npos) << html;
  // A model the user fixed was not selected by ModelFinder: no reference to it.
  run.Values.insert_or_assign("ModelTestCitation", TPublishedValue::String(""));
  html = caption.Refresh("", 0);
  EXPECT_EQ(html.find("ModelFinder"), std::string::npos) << html;
  EXPECT_EQ(html.find("[]"), std::string::npos) << html;
  EXPECT_NE(html.find("The substitution model was the one given on the command line."), std::string::npos) << html;
  live = nullptr;
  html = caption.Refresh("", 0);
  EXPECT_EQ(html.find("IQ-TREE"), std::string::npos) << html;
  EXPECT_TRUE(dialogs.Shown().empty());
}

// A time tree computed in the window over a likelihood tree is described as
// a time tree, under its own heading; back on the likelihood tree the
// caption is the likelihood one again.
TEST(TreeViewCaption, ATimeTreeComputedInTheWindowHasTheTimeTreeCaption) {
  TScopedRecordingDialogs dialogs;
  test::TTestExplorer x;
  TStringList seqs;
  x.Model.SetData(test::Woodmouse8MLResult(seqs, test::Woodmouse8Newick, true));
  TTreeViewCaption caption(x.Model);
  std::string msg;
  ASSERT_TRUE(caption.LoadTemplate(msg)) << msg;
  const std::string likelihood = caption.Refresh("", 0);
  EXPECT_NE(likelihood.find("Analysis of a user-specified tree topology"), std::string::npos) << likelihood;

  x.Model.VelocronUsesML = true;
  x.Model.ComputeDivizezo(nullptr);
  ASSERT_EQ(x.Model.Tree, &x.Velocron);
  const std::string times = caption.Refresh("", 0);
  EXPECT_NE(times.find("Divergence times estimated with the Velocron method"), std::string::npos) << times;
  EXPECT_NE(times.find("The divizezo was inferred by the Velocron method"), std::string::npos) << times;
  EXPECT_EQ(times.find("Analysis of a user-specified tree topology"), std::string::npos) << times;

  x.Model.SetTree(&x.Ori);
  EXPECT_EQ(caption.Refresh("", 0), likelihood);
  EXPECT_TRUE(dialogs.Shown().empty());
}

// The tree of a user-tree fit carries no support values, whatever the shape
// of the tree given (a root of two or three children, lengths or none, node
// labels or none, support values of its own): no node shows one, and the
// caption tells of no replicates.
TEST(TreeViewCaption, AUserTreeFitTellsOfNoBootstrap) {
  const char* trees[] = {
      "((No0909S:0.1,No0912S:0.1):0.1,No305:0.1,((No304:0.1,No306:0.1):0.1,((No0906S:0.1,No0910S:0.1):0.1,"
      "No0908S:0.1):0.1):0.1);",
      "((No0909S:0.1,No0912S:0.1)'a':0.1,No305:0.1,((No304:0.1,No306:0.1)'b':0.1,((No0906S:0.1,No0910S:0.1):0.1,"
      "No0908S:0.1):0.1):0.1);",
      "((No0909S,No0912S),No305,((No304,No306),((No0906S,No0910S),No0908S)));",
      "((No0909S,No0912S)'a',No305,((No304,No306)'b',((No0906S,No0910S),No0908S)));",
      "(((No0909S:0.1,No0912S:0.1):0.1,No305:0.1):0.1,((No304:0.1,No306:0.1):0.1,((No0906S:0.1,No0910S:0.1):0.1,"
      "No0908S:0.1):0.1):0.1);",
      "(((No0909S,No0912S),No305),((No304,No306),((No0906S,No0910S),No0908S)));",
      "((No0909S,No0912S)95,No305,((No304,No306)80,((No0906S,No0910S)70,No0908S)60));",
  };
  for (const char* newick : trees) {
    SCOPED_TRACE(newick);
    TScopedRecordingDialogs dialogs;
    test::TTestExplorer x;
    TStringList seqs;
    std::unique_ptr<TAnalysisInfo> info = test::Woodmouse8MLResult(seqs, newick);
    // The kinds in the order the launch gives them: the method first.
    info->MyTreePack = std::make_unique<TTreePack>();
    for (TTreeType type : {ttML, ttUserTree, ttBLens}) info->MyTreePack->AddType(type);
    x.Model.SetData(std::move(info));
    x.Ori.SetShowStats(true);
    EXPECT_FALSE(x.Ori.GetIsStats());
    TTreeViewCaption caption(x.Model);
    std::string msg;
    ASSERT_TRUE(caption.LoadTemplate(msg)) << msg;
    const std::string html = caption.Refresh("", 0);
    EXPECT_NE(html.find("The user-specified tree topology was analyzed"), std::string::npos) << html;
    EXPECT_EQ(html.find("replicate"), std::string::npos) << html;
    EXPECT_TRUE(dialogs.Shown().empty());
  }
}

}  // namespace
}  // namespace zova
