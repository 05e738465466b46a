// The ML tree search thread end to end (descriptor in, searched tree and
// analyzer out) against IQ-TREE 2 (simulated data, woodmouse), a stop
// before the likelihood tree exists, and the synchronous search of an
// analyzer.

#include "mlanalysis/ml_tree_search_thread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include "mlanalysis/ml_tree_analyzer.h"
#include "mlanalysis/search_fixtures.h"
#include "trees/tree_list.h"
#include "trees/tree_session.h"

namespace zova::test {
namespace {

// From the neighbor-joining start tree the search ends on IQ-TREE's tree and
// within a unit of its log likelihood; the tree goes into the descriptor's
// list and the progress passes the search's steps.
TEST(MLTreeSearchThread, SearchesToIqTreesTreeAndLikelihood) {
  TSearchRun r("mlanalysis/search/simulated20.fasta", "GTR+G4");
  TMLTreeSearchThread& t = r.Run();
  ASSERT_TRUE(t.IsSuccess) << t.GetLogText();
  EXPECT_FALSE(t.Canceled());
  ASSERT_NE(r.Analyzer(), nullptr);
  ASSERT_EQ(r.Info.MyOriTreeList->NoOfTrees(), 1);
  auto Iq = ReadSearchTree("mlanalysis/search/simulated20_GTR_G4.iqtree.nwk", r.Info.MyOtuNames);
  TRobinsonFouldsMetric RF;
  EXPECT_EQ(RF.Compute_RF_Distance(*r.Info.MyOriTreeList->Items(0), *Iq), 0.0);
  EXPECT_NEAR(static_cast<double>(r.Analyzer()->GetLogLikelihood()), IqTreeSearchLnL("simulated20", "GTR+G4"), 1.0);
  EXPECT_EQ(r.Analyzer()->FSearchLevel, 1);
  const auto& p = r.Progress.Percents;
  EXPECT_NE(std::find(p.begin(), p.end(), 40), p.end());
  EXPECT_NE(std::find(p.begin(), p.end(), 90), p.end());
  EXPECT_TRUE(r.Progress.HasRow("Log Likelihood="));
  // The thread gave back what it installed.
  EXPECT_FALSE(r.Analyzer()->CheckCancel);
  EXPECT_FALSE(r.Analyzer()->MLTree->SubTaskCheckCancel);
  EXPECT_TRUE(r.Progress.Registered.empty());
}

// Woodmouse under Tamura-Nei with the options' defaults (the better of the
// neighbor-joining and parsimony start trees, nearest-neighbour
// interchanges) reaches IQ-TREE 2's best tree's log likelihood
// (tests/fixtures/app/woodmouse_tn_iqtree.sh). The frequencies once counted
// only the sites every sequence covers, and the fit ended 0.06 below.
TEST(MLTreeSearchThread, WoodmouseTamuraNeiReachesIqTreesLikelihood) {
  std::ifstream Fixture(SearchFixturePath("app/woodmouse_tn_iqtree.txt"));
  std::string Model;
  double IqTree = 0;
  Fixture >> Model >> IqTree;
  ASSERT_EQ(Model, "TN");
  TSearchRun r("likelihood/tree/woodmouse.fasta", "TN", 1, 2);
  r.Info.MyInitialTreeMethod = 4;
  TMLTreeSearchThread& t = r.Run();
  ASSERT_TRUE(t.IsSuccess) << t.GetLogText();
  ASSERT_NE(r.Analyzer(), nullptr);
  EXPECT_NEAR(static_cast<double>(r.Analyzer()->GetLogLikelihood()), IqTree, 0.01);
}

// A tree the Tree Explorer will show leaves the worker ready for it: the
// analyzer is already in the state a session load gives (saved and read
// back, it saves again as the same bytes), so the window's own call, on the
// user-interface thread, rebuilds nothing. A result shown elsewhere (here
// a run with no likelihood-tree display in its options) is left as found.
TEST(MLTreeSearchThread, TheWorkerReadiesTheAnalyzerForTheTreeExplorer) {
  for (const bool ShowsTree : {true, false}) {
    TSearchRun r("mlanalysis/search/simulated20.fasta", "HKY+G4", 1, 2);
    if (ShowsTree)
      for (TTreeType T : {ttML, ttInferTree}) r.Info.MyTreePack->AddType(T);
    ASSERT_TRUE(r.Run().IsSuccess) << r.Thread->GetLogText();
    TMLTreeAnalyzer& a = *r.Analyzer();
    ASSERT_NE(a.MLTree, nullptr);
    EXPECT_EQ(a.SessionNormalized(), ShowsTree);
    // The fitted log likelihood stays the tree's.
    EXPECT_NEAR(static_cast<double>(a.GetLogLikelihood()), r.Info.MyOriTreeList->Items(0)->Value, 1e-6);
    if (!ShowsTree) continue;
    const TMLTree* Tree = a.MLTree.get();
    a.NormalizeForSession(r.Info.MyOutgroupMembersArray());
    EXPECT_EQ(a.MLTree.get(), Tree) << "rebuilt a second time";
    std::stringstream First, Again;
    a.WriteToFile(First);
    ASSERT_TRUE(a.ReadFromFile(First, TreeSessionVersion, true, r.Info.MyOutgroupMembersArray()));
    a.WriteToFile(Again);
    EXPECT_EQ(First.str(), Again.str());
  }
}

// Stop while the start tree is asked for: no likelihood tree is built, the
// thread ends cancelled without a tree and without failing.
TEST(MLTreeSearchThread, StopBeforeTheLikelihoodTreeEndsCleanly) {
  TSearchRun r("mlanalysis/search/simulated20.fasta", "GTR+G4");
  r.Progress.Stop = "Making initial tree";
  TMLTreeSearchThread& t = r.Run();
  EXPECT_TRUE(t.Canceled());
  EXPECT_TRUE(t.IsSuccess) << t.GetLogText();
  ASSERT_NE(r.Analyzer(), nullptr);
  EXPECT_EQ(r.Analyzer()->MLTree, nullptr);
  EXPECT_EQ(r.Info.MyOriTreeList->NoOfTrees(), 0);
}

// The synchronous search of an analyzer that has a tree: true, the
// analyzer's own callback back in place afterwards, and a replicate search
// (which never answers a stop itself) leaves no sub-task callback behind.
// A replicate's tree stays with its analyzer: the descriptor's list keeps the
// tree of the data (bootstrap replicates search side by side on one
// descriptor).
TEST(MLTreeSearchThread, SearchMLTreeGivesTheAnalyzerBack) {
  TSearchRun r("mlanalysis/search/simulated20.fasta", "GTR+G4");
  r.Info.NumberOfThreads = 2;
  ASSERT_TRUE(r.Run().IsSuccess);
  TMLTreeAnalyzer& a = *r.Analyzer();
  const long double Before = a.GetLogLikelihood();
  int32_t Own = 0;
  a.CheckCancel = [&Own](int32_t, const std::string&) {
    ++Own;
    return false;
  };
  a.ProgressDlg = &r.Progress;
  ASSERT_EQ(r.Info.MyOriTreeList->NoOfTrees(), 1);
  const TTreeData* DataTree = r.Info.MyOriTreeList->Items(0);
  EXPECT_TRUE(a.SearchMLTree(false, true, nullptr));
  ASSERT_EQ(r.Info.MyOriTreeList->NoOfTrees(), 1);
  EXPECT_EQ(r.Info.MyOriTreeList->Items(0), DataTree);
  EXPECT_GE(a.GetLogLikelihood(), Before - 0.01L);
  ASSERT_TRUE(a.CheckCancel);
  const int32_t Calls = Own;
  a.CheckCancel(0, "");
  EXPECT_EQ(Own, Calls + 1);
  EXPECT_FALSE(a.MLTree->SubTaskCheckCancel);
  EXPECT_FALSE(a.SubTaskCheckCancel);
}

}  // namespace
}  // namespace zova::test
