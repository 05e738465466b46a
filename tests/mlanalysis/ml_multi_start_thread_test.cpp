// The search thread's run from several start trees (initial-tree method 6):
// the NJ tree and the parsimony start trees searched by analyzers that
// share the sequences and model, the best tree into the descriptor, and a
// stop at any stage.

#include <gtest/gtest.h>

#include <algorithm>
#include <iomanip>
#include <string>

#include "analysis/analysis_summary.h"
#include "mlanalysis/ml_tree_analyzer.h"
#include "mlanalysis/ml_tree_search_thread.h"
#include "mlanalysis/search_fixtures.h"
#include "trees/tree_list.h"

namespace zova::test {
namespace {

constexpr int32_t NoOfStartTrees = 3;

void AskForMultiStart(TSearchRun& r) {
  r.Info.MyInitialTreeMethod = 6;
  r.Info.NumStartingMpTrees = NoOfStartTrees;
  r.Info.NumberOfThreads = 2;
}

bool HasLine(const TStringList& Log, const std::string& Text) {
  for (int32_t i = 0; i < Log.Count(); ++i)
    if (Log[i].find(Text) != std::string::npos) return true;
  return false;
}

// The best of the start trees is at least as good as the search from the NJ
// tree alone; every start tree is either searched or skipped in the log, the
// summary counts the searched ones plus the NJ tree, and the analyzer left
// with the descriptor holds the best tree with the shared model.
TEST(MLMultiStartThread, BestOfTheStartTreesIsNoWorseThanTheSearchFromNJ) {
  TSearchRun Single("mlanalysis/search/simulated20.fasta", "HKY+G4", 1, 2);
  ASSERT_TRUE(Single.Run().IsSuccess) << Single.Thread->GetLogText();
  const double SingleLnL = static_cast<double>(Single.Analyzer()->GetLogLikelihood());

  TSearchRun r("mlanalysis/search/simulated20.fasta", "HKY+G4");
  AskForMultiStart(r);
  TMLTreeSearchThread& t = r.Run();
  ASSERT_TRUE(t.IsSuccess) << t.GetLogText();
  EXPECT_FALSE(t.Canceled());
  EXPECT_EQ(t.ReturnValue, 0);

  ASSERT_NE(r.Info.MyOriTreeList, nullptr);
  ASSERT_EQ(r.Info.MyOriTreeList->NoOfTrees(), 1);
  const auto* Best = dynamic_cast<const TMPMLTreeData*>(r.Info.MyOriTreeList->Items(0));
  ASSERT_NE(Best, nullptr);
  const double BestLnL = static_cast<double>(Best->LogLikelihood());
  // On this data every start tree leads to the single search's tree; the
  // branch-length optimiser may stop at points of that tree a few 1e-4
  // apart, so "no worse" allows 1e-3.
  EXPECT_GE(BestLnL, SingleLnL - 1e-3) << std::setprecision(12) << BestLnL << " " << SingleLnL;
  EXPECT_DOUBLE_EQ(Best->Value, BestLnL);
  TRobinsonFouldsMetric RF;
  EXPECT_EQ(RF.Compute_RF_Distance(*Best, *Single.Info.MyOriTreeList->Items(0)), 0.0);

  TMLTreeAnalyzer* a = r.Analyzer();
  ASSERT_NE(a, nullptr);
  ASSERT_NE(a->MLTree, nullptr);
  EXPECT_DOUBLE_EQ(static_cast<double>(a->GetLogLikelihood()), BestLnL);
  EXPECT_EQ(RF.Compute_RF_Distance(*a->InitTree, *Best), 0.0);
  ASSERT_NE(a->GetModel(), nullptr);
  ASSERT_NE(a->GetSeqs(), nullptr);
  EXPECT_EQ(a->GetSeqs()->Count(), r.Seqs.Count());
  // The analyzer still computes: the shared model and sequences are alive.
  a->OptimizeBLens();
  EXPECT_GE(static_cast<double>(a->GetLogLikelihood()), BestLnL - 1e-6);
  // The thread gave back what it installed.
  EXPECT_FALSE(a->CheckCancel);
  EXPECT_TRUE(r.Progress.Registered.empty());

  const TStringList& Log = t.Log();
  EXPECT_TRUE(HasLine(Log, "Executing ML tree search with multiple starting trees"));
  EXPECT_TRUE(HasLine(Log, "Performing search with NJ tree as starting tree"));
  EXPECT_TRUE(HasLine(Log, "Search with NJ starting tree completed with LnL = "));
  int32_t Made = 0;
  for (int32_t k = 1; k <= NoOfStartTrees; ++k)
    if (HasLine(Log, "Generated " + std::to_string(k) + " MP initial search trees")) Made = k;
  ASSERT_GE(Made, 1) << Log.Text();
  int32_t Searched = 0;
  for (int32_t i = 1; i <= Made; ++i) {
    const bool Done = HasLine(Log, "Performing search with MP tree #" + std::to_string(i) + " (");
    const bool Skipped = HasLine(Log, "skipping ML search for tree #" + std::to_string(i) + " ");
    EXPECT_NE(Done, Skipped) << "start tree " << i << "\n" << Log.Text();
    Searched += Done;
  }
  EXPECT_TRUE(HasLine(Log, "Performing search with MP tree #1 ("));
  // Every line carries its time stamp ("yyyy-mm-dd hh:nn:ss.zzz ").
  for (int32_t i = 0; i < Log.Count(); ++i) {
    ASSERT_GE(Log[i].size(), 24u);
    EXPECT_EQ(Log[i][4], '-');
    EXPECT_EQ(Log[i][19], '.');
    EXPECT_EQ(Log[i][23], ' ');
  }
  const auto& Values = static_cast<TBasicAnalysisSummary&>(*r.Info.AnalysisSummary).CalculatedValues;
  EXPECT_NE(std::find(Values.begin(), Values.end(), "No. of Trees Searched=" + std::to_string(Searched + 1)),
            Values.end());
  EXPECT_TRUE(r.Progress.HasRow("Step=NJ tree"));
  EXPECT_TRUE(r.Progress.HasRow("Step=MP tree #1 of " + std::to_string(Made)));
}

// A stop while the parsimony start trees are made, inside the sweeps of the
// NJ tree, or between start trees ends the run cancelled, not failed, with
// no tree; whatever analyzer the descriptor keeps is whole.
TEST(MLMultiStartThread, AStopEndsTheRunCancelledWithoutATree) {
  for (const char* Stop : {"Making initial parsimony trees", "Searching ML tree", "MP tree #1 of 1"}) {
    SCOPED_TRACE(Stop);
    TSearchRun r("mlanalysis/search/simulated20.fasta", "HKY+G4");
    AskForMultiStart(r);
    if (std::string(Stop) == "MP tree #1 of 1") r.Info.NumStartingMpTrees = 1;
    r.Progress.Stop = Stop;
    TMLTreeSearchThread& t = r.Run();
    EXPECT_TRUE(t.Canceled());
    EXPECT_TRUE(t.IsSuccess) << t.GetLogText();
    EXPECT_TRUE(!r.Info.MyOriTreeList || r.Info.MyOriTreeList->NoOfTrees() == 0);
    EXPECT_TRUE(r.Progress.Registered.empty());
    if (TMLTreeAnalyzer* a = r.Analyzer()) {
      EXPECT_NE(a->GetModel(), nullptr);
      EXPECT_NE(a->GetSeqs(), nullptr);
      EXPECT_FALSE(a->CheckCancel);
    }
  }
}

// A user tree cannot start this search: the run fails with the message.
TEST(MLMultiStartThread, AUserTreeIsRefused) {
  TSearchRun r("mlanalysis/search/simulated20.fasta", "HKY+G4");
  AskForMultiStart(r);
  r.Info.MyTreePack->AddType(ttUserTree);
  TMLTreeSearchThread& t = r.Run();
  EXPECT_FALSE(t.IsSuccess);
  EXPECT_NE(t.GetLogText().find("user tree cannot be used for multi-starting tree search"), std::string::npos);
}

}  // namespace
}  // namespace zova::test
