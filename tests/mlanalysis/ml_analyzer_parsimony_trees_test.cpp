// The distinct parsimony start trees of the multi-start search.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/errors.h"
#include "common/string_list.h"
#include "likelihood/likelihood_tree.h"
#include "likelihood/model_factory.h"
#include "mlanalysis/ml_tree_analyzer.h"
#include "mlanalysis/start_tree_fixtures.h"
#include "trees/tree_compare.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova {
namespace {

using mlinit_test::MakeAnalyzer;

// Five taxa with two strongly supported splits: one most parsimonious tree.
TStringList OneTopologyData() { return mlinit_test::ColumnAlignment({"AACCC", "AAACC", "ACGTA"}, {30, 30, 5}); }

// The log's messages without their time stamps (23 characters and a blank).
std::vector<std::string> Messages(const TStringList& Log) {
  std::vector<std::string> Out;
  for (const std::string& Line : Log.ToVector()) {
    // This check only records a failure, so the loop goes on. A line of exactly 24 characters
    // would then give an empty message, and a shorter one would make substr throw.
    EXPECT_GT(Line.size(), 24u);
    Out.push_back(Line.substr(24));
  }
  return Out;
}

const TMPMLTreeData& Item(const TTreeList& Trees, int32_t i) {
  // The cast is to a reference, so an item of another tree type throws std::bad_cast instead of
  // giving a null pointer.
  return dynamic_cast<const TMPMLTreeData&>(*Trees.Items(i));
}

// Records what the operation shows: status rows, removed rows and sub-task progress.
struct TRecorder {
  // Each callback appends in call order, so the tests can compare whole sequences. Progress
  // entries are the percentage, a blank and the status, such as "33 Making Initial Parsimony
  // Trees".
  std::vector<std::string> Rows, Removed, Progress;
  // Answer true (stop) for this sub-task status, from its Nth report on.
  std::string StopAt;
  // Counts down on matching reports only; 1 stops at the first match.
  int32_t StopAfter = 1;

  // The callbacks hold the address of this recorder, so it has to stay alive and in place while
  // the operation runs.
  void Attach(TMLTreeAnalyzer& A) {
    A.RunStatusProc = [this](const std::string& Name, const std::string& Value) {
      Rows.push_back(Name + ": " + Value);
    };
    A.RemoveRunStatusProc = [this](const std::string& Name) { Removed.push_back(Name); };
    A.SubTaskCheckCancel = [this](int32_t Percent, const std::string& Status) {
      Progress.push_back(std::to_string(Percent) + " " + Status);
      // The report is stored before this decision, so the one that stops the run is recorded too.
      // The comparison comes first, which keeps reports of other sub-tasks from using up
      // StopAfter.
      return Status == StopAt && --StopAfter <= 0;
    };
  }
};

TEST(MakeParsimonyTrees, RefusesBootstrapData) {
  const TStringList Seqs = OneTopologyData();
  auto A = MakeAnalyzer(Seqs);
  // All weights are 1, so the refusal depends on a table being set and not on changed site counts.
  PArrayOfInt Weights(static_cast<size_t>(A->GetNoOfSites()) + 1, 1);
  A->SetFreqTable(&Weights);
  TTreeList Trees;
  TStringList Log;
  try {
    A->MakeParsimonyTrees(3, Trees, Log);
    // ADD_FAILURE lets the test go on to the checks after the catch block, where FAIL would return
    // at once.
    ADD_FAILURE() << "no error";
  } catch (const EZovaError& E) {
    EXPECT_STREQ(E.what(),
                 "developer error: TMLTreeAnalyzer.MakeParsimonyTrees is not intended for bootstrap analyses");
  }
  // The refusal has to come before the first search: neither the list nor the log has been
  // touched.
  EXPECT_EQ(Trees.NoOfTrees(), 0);
  EXPECT_EQ(Log.Count(), 0);
}

TEST(MakeParsimonyTrees, OneTreeSoughtGivesOneEvaluatedTree) {
  const auto Cases = mlinit_test::LoadStartTreeCases("complete");
  const auto& Case = Cases.front();  // woodmouse
  // The expected length comes from this case, so a different order in the fixture must stop the
  // test here.
  ASSERT_EQ(Case.Name, "woodmouse");
  auto A = MakeAnalyzer(Case.Data.Seqs);
  TRecorder R;
  R.Attach(*A);
  TTreeList Trees;
  TStringList Log;
  EXPECT_EQ(A->MakeParsimonyTrees(1, Trees, Log), "1 random order MP trees were generated.");
  ASSERT_EQ(Trees.NoOfTrees(), 1);

  std::vector<std::string> Lines = Messages(Log);
  // A search that keeps several equally parsimonious trees contributes one.
  std::erase_if(Lines,
                [](const std::string& s) { return s.find("Selecting one tree at random") != std::string::npos; });
  EXPECT_EQ(Lines, (std::vector<std::string>{"attempting to find 1 MP start trees",
                                             "maximum number of MP searches to try is 100", "adding MP tree #1",
                                             "completed generation of 1 MP trees"}));
  // The first row comes from the search stage and the second from the likelihood stage. Both use
  // the name "Initial Trees", so the single removal checked next clears them.
  EXPECT_EQ(R.Rows, (std::vector<std::string>{"Initial Trees: 1 trees found and 0 duplicates discarded",
                                              "Initial Trees: Analyzing Initial Parsimony Trees (1/1)"}));
  EXPECT_EQ(R.Removed, (std::vector<std::string>{"Initial Trees"}));
  EXPECT_EQ(R.Progress,
            (std::vector<std::string>{"100 Making Initial Parsimony Trees", "100 Analyzing Initial Parsimony Trees"}));

  const TMPMLTreeData& T = Item(Trees, 0);
  EXPECT_EQ(T.TreeLength(), Case.Parsimony);  // phangorn's most parsimonious length
  EXPECT_NEAR(static_cast<double>(T.SumOfBranchLengths()), T.GetSBL(), 1e-12);
  EXPECT_GT(T.GetSBL(), 0.0);
  // The log likelihood is that of optimised lengths; the tree keeps its
  // parsimony lengths, whose own log likelihood is lower.
  auto M = CopyModel(A->Model.get());
  // L is evaluated on the lengths the tree carries, with the model obtained from CopyModel, to
  // give the value that the stored log likelihood has to exceed.
  TMLTree L(*A->Seqs, T, *M, false);
  L.Initialize(false, true);
  // A tree that has not been evaluated holds 0, so a negative value shows that the likelihood
  // stage reached this one.
  EXPECT_LT(T.InitialLogLikelihood(), 0.0L);
  EXPECT_GT(T.InitialLogLikelihood(), L.LogLikelihood());
}

// With one possible result, the first search adds a tree and the next three repeat it. The
// duplicates then equal the 3 trees sought, and the run ends after 4 of the 100 searches allowed.
TEST(MakeParsimonyTrees, StopsAfterAsManyDuplicatesAsTreesSought) {
  const TStringList Seqs = OneTopologyData();
  auto A = MakeAnalyzer(Seqs);
  TRecorder R;
  R.Attach(*A);
  TTreeList Trees;
  TStringList Log;
  EXPECT_EQ(A->MakeParsimonyTrees(3, Trees, Log), "1 random order MP trees were generated.");
  EXPECT_EQ(Trees.NoOfTrees(), 1);
  EXPECT_EQ(Messages(Log),
            (std::vector<std::string>{"attempting to find 3 MP start trees",
                                      "maximum number of MP searches to try is 100", "adding MP tree #1",
                                      "skipping duplicate tree", "skipping duplicate tree", "skipping duplicate tree",
                                      "terminating generation of MP trees because 3 searches produced identical trees",
                                      "3 non-unique parsimony tree(s) were discarded"}));
  ASSERT_FALSE(R.Rows.empty());
  // Rows are written once per search here, so index 3 is the fourth search, the one that brings
  // the third duplicate.
  EXPECT_EQ(R.Rows[3], "Initial Trees: 1 trees found and 3 duplicates discarded");
  // The likelihood row counts against the number sought, the percentage against the number found.
  EXPECT_EQ(R.Rows.back(), "Initial Trees: Analyzing Initial Parsimony Trees (1/3)");
  EXPECT_EQ(R.Progress.back(), "100 Analyzing Initial Parsimony Trees");
  // One tree found of three sought is 33 percent.
  EXPECT_EQ(R.Progress.front(), "33 Making Initial Parsimony Trees");
}

// The limit is the larger of 100 and twice the number sought: 50 still gives 100, while 51 gives
// 102. The data has one topology, so duplicates end both runs long before the limit, which is
// therefore read from the log.
TEST(MakeParsimonyTrees, SearchesAtMostTwiceTheTreesSoughtOrAHundred) {
  for (const auto& [NumTrees, Max] : {std::pair{50, 100}, std::pair{51, 102}}) {
    auto A = MakeAnalyzer(OneTopologyData());
    TTreeList Trees;
    TStringList Log;
    A->MakeParsimonyTrees(NumTrees, Trees, Log);
    EXPECT_EQ(Messages(Log)[1], "maximum number of MP searches to try is " + std::to_string(Max));
  }
}

TEST(MakeParsimonyTrees, NoTreeSoughtMakesNoTree) {
  auto A = MakeAnalyzer(OneTopologyData());
  TTreeList Trees;
  TStringList Log;
  EXPECT_EQ(A->MakeParsimonyTrees(0, Trees, Log), "0 random order MP trees were generated.");
  EXPECT_EQ(Trees.NoOfTrees(), 0);
}

TEST(MakeParsimonyTrees, DistinctTreesThatRepeatForAFreshAnalysis) {
  // The sequences are copied because the loaded cases are a temporary that dies at the end of this
  // statement; a reference to them would dangle.
  const TStringList Seqs = mlinit_test::LoadStartTreeCases("complete").back().Data.Seqs;  // 20 laurasiatherians
  TTreeList First, Second;
  TStringList Log;
  // Each run gets its own analyzer, since the claim is that the random orders repeat from a fresh
  // start. The log is shared because its content is not checked.
  MakeAnalyzer(Seqs)->MakeParsimonyTrees(3, First, Log);
  MakeAnalyzer(Seqs)->MakeParsimonyTrees(3, Second, Log);
  // With fewer than two trees the pairwise comparison below would have nothing to compare.
  ASSERT_GE(First.NoOfTrees(), 2);
  ASSERT_EQ(Second.NoOfTrees(), First.NoOfTrees());
  TRobinsonFouldsMetric RF;
  for (int32_t i = 0; i < First.NoOfTrees(); ++i) {
    EXPECT_EQ(RF.Compute_RF_Distance(*First.Items(i), *Second.Items(i)), 0.0) << i;
    // With j below i each pair is compared once, and a distance above 0 means that the two
    // topologies differ.
    for (int32_t j = 0; j < i; ++j) EXPECT_GT(RF.Compute_RF_Distance(*First.Items(i), *First.Items(j)), 0.0);
  }
}

TEST(MakeParsimonyTrees, ACancelKeepsTheTreesFoundSoFar) {
  const TStringList Seqs = mlinit_test::LoadStartTreeCases("complete").back().Data.Seqs;
  {
    SCOPED_TRACE("while generating");
    auto A = MakeAnalyzer(Seqs);
    TRecorder R;
    R.StopAt = "Making Initial Parsimony Trees";
    R.Attach(*A);
    TTreeList Trees;
    TStringList Log;
    EXPECT_THROW(A->MakeParsimonyTrees(3, Trees, Log), EAbort);
    // The first report follows the adding of the first tree, so stopping there still leaves that
    // tree in the list.
    EXPECT_EQ(Trees.NoOfTrees(), 1);
    EXPECT_EQ(Messages(Log).back(), "adding MP tree #1");
    // An abort leaves the status row in place; the removal is seen only in the run that completes.
    EXPECT_TRUE(R.Removed.empty());
  }
  {
    SCOPED_TRACE("while evaluating");
    auto A = MakeAnalyzer(Seqs);
    TRecorder R;
    // Reports of the generating stage do not match this status, so both trees are found before the
    // stop takes effect.
    R.StopAt = "Analyzing Initial Parsimony Trees";
    R.Attach(*A);
    TTreeList Trees;
    TStringList Log;
    try {
      A->MakeParsimonyTrees(2, Trees, Log);
      ADD_FAILURE() << "not stopped";
    } catch (const EAbort& E) {
      EXPECT_STREQ(E.what(), "user cancelled");
    }
    ASSERT_EQ(Trees.NoOfTrees(), 2);
    EXPECT_LT(Item(Trees, 0).InitialLogLikelihood(), 0.0L);
    // The stop came at the report for the first tree, so the second is in the list but still has
    // the value of a tree not evaluated.
    EXPECT_EQ(Item(Trees, 1).InitialLogLikelihood(), 0.0L);
  }
}

}  // namespace
}  // namespace zova
