// The course of the multi-start ML search with scripted start trees and
// searches: the order and cut of the parsimony start trees, the skip rule,
// the choice of the best tree with ties, the count of searched trees, the
// message log and the start-tree table.
#include "mlanalysis/ml_multi_start_search.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/date_time.h"
#include "common/errors.h"
#include "common/string_list.h"
#include "scratch_dir.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova {
namespace {

struct TMultiStartCase {
  int32_t TreeLength;
  double InitLnL;
  double FinalLnL;
};

// Four taxa; each start tree is told apart by its parsimony length.
std::unique_ptr<TMPMLTreeData> ScriptedStartTree(int32_t TreeLength, double InitLnL) {
  auto T = std::make_unique<TMPMLTreeData>(4);
  T->SetNode(0, 0, 1);
  T->SetNode(1, 2, 3);
  T->SetNode(2, 4, 5);
  T->SetTreeLength(TreeLength);
  T->SetInitialLogLikelihood(InitLnL);
  return T;
}

class TMultiStartScript : public IMultiStartSearchSteps {
 public:
  TMultiStartCase NJ{0, -100, -90};
  std::vector<TMultiStartCase> MP;
  std::vector<int32_t> Searched;  // tree lengths in search order (0 = NJ)
  std::map<std::string, std::string> Rows;
  std::vector<std::string> Removed;

  std::unique_ptr<TMPMLTreeData> GenerateStartingNJTree() override { return ScriptedStartTree(NJ.TreeLength, NJ.InitLnL); }
  std::string MakeParsimonyStartTrees(int32_t, TTreeList& Trees) override {
    for (const TMultiStartCase& s : MP) Trees.Add(ScriptedStartTree(s.TreeLength, s.InitLnL));
    return fmt::format("{} random order MP trees were generated.", MP.size());
  }
  double SearchMultiStartTree(TMPMLTreeData& Tree) override {
    Searched.push_back(Tree.TreeLength());
    if (Tree.TreeLength() == NJ.TreeLength) return NJ.FinalLnL;
    for (const TMultiStartCase& s : MP)
      if (s.TreeLength == Tree.TreeLength()) return s.FinalLnL;
    throw std::runtime_error("unknown start tree");
  }
  void UpdateRunStatusInfo(const std::string& Name, const std::string& Value) override { Rows[Name] = Value; }
  void RemoveRunStatusInfo(const std::string& Name) override { Removed.push_back(Name); }
};

// The log without its time stamps.
std::vector<std::string> MultiStartMessages(const TStringList& Log) {
  std::vector<std::string> m;
  for (int32_t i = 0; i < Log.Count(); ++i) m.push_back(Log[i].substr(24));
  return m;
}

bool HasLine(const std::vector<std::string>& Lines, const std::string& Line) {
  return std::find(Lines.begin(), Lines.end(), Line) != Lines.end();
}

TEST(MLMultiStartSearch, ParsimonyStartTreesGoByLengthThenStartLikelihoodAndAreCut) {
  TMultiStartScript S;
  S.MP = {{12, -95, -91}, {10, -98, -91}, {10, -97, -91}, {11, -96, -91}};
  TStringList Names, Log;
  const TMultiStartResult R = RunMultiStartSearch(S, 3, Names, Log);
  // The shorter tree first; among equal lengths the higher start likelihood.
  EXPECT_EQ(S.Searched, (std::vector<int32_t>{0, 10, 10, 11}));
  EXPECT_EQ(R.NoOfTreesSearched, 4);
  const auto m = MultiStartMessages(Log);
  EXPECT_EQ(m[0], "4 random order MP trees were generated.");
  EXPECT_TRUE(HasLine(m, "Generated 3 MP initial search trees"));
  EXPECT_TRUE(HasLine(m, "Performing search with MP tree #1 (-97.0000) as starting tree"));
  EXPECT_EQ(S.Removed, (std::vector<std::string>{"Step"}));
  EXPECT_EQ(S.Rows["Step"], "MP tree #3 of 3");
}

TEST(MLMultiStartSearch, StartTreesFarBelowTheBestStartAreSkippedButNeverTheFirst) {
  TMultiStartScript S;
  S.NJ = {0, -100, -90};
  S.MP = {{1, -103, -95},     // 3 below NJ's start, searched because it is first
          {2, -102, -89},     // exactly 2 below: searched; becomes best
          {3, -104.5, -80},   // 2.5 below the new best's start (-102): skipped
          {4, -103.9, -89}};  // 1.9 below: searched, ties with the best
  TStringList Names, Log;
  const TMultiStartResult R = RunMultiStartSearch(S, 10, Names, Log);
  EXPECT_EQ(S.Searched, (std::vector<int32_t>{0, 1, 2, 4}));
  EXPECT_EQ(R.NoOfTreesSearched, 4);
  ASSERT_TRUE(R.Best);
  EXPECT_EQ(R.Best->TreeLength(), 2);
  EXPECT_DOUBLE_EQ(static_cast<double>(R.Best->LogLikelihood()), -89);
  EXPECT_DOUBLE_EQ(R.Best->Value, -89);
  const auto m = MultiStartMessages(Log);
  EXPECT_TRUE(HasLine(m, "Initial NJ tree has LnL=-100.0000"));
  EXPECT_TRUE(HasLine(m, "Search with NJ starting tree completed with LnL = -90.00000000"));
  EXPECT_TRUE(HasLine(m, "Inferior or worse MP tree with LnL=-95.000000 vs best LnL=-90.000000 found"));
  EXPECT_TRUE(HasLine(m, "New best tree with LnL=-89.000000 vs LnL=-90.000000 found"));
  // The message names the highest start met so far, not the value tested.
  EXPECT_TRUE(HasLine(m,
                       "skipping ML search for tree #3 with initial Lnl = -104.50 worse than best initial ML = "
                       "-102.00"));
  EXPECT_TRUE(HasLine(m, "Inferior or worse MP tree with LnL=-89.000000 vs best LnL=-89.000000 found"));
}

TEST(MLMultiStartSearch, ATieWithTheNeighborJoiningTreeKeepsIt) {
  TMultiStartScript S;
  S.NJ = {0, -100, -90};
  S.MP = {{1, -99, -90 + 1e-13}};
  TStringList Names, Log;
  const TMultiStartResult R = RunMultiStartSearch(S, 1, Names, Log);
  EXPECT_EQ(R.Best->TreeLength(), 0);
  EXPECT_EQ(R.NoOfTreesSearched, 2);
}

// Without parsimony start trees the NJ tree's search is the result.
TEST(MLMultiStartSearch, NoParsimonyStartTreeLeavesTheNeighborJoiningTree) {
  TMultiStartScript S;
  S.NJ = {0, -100, -90};
  TStringList Names, Log;
  const TMultiStartResult R = RunMultiStartSearch(S, 5, Names, Log);
  ASSERT_NE(R.Best, nullptr);
  EXPECT_DOUBLE_EQ(static_cast<double>(R.Best->LogLikelihood()), -90);
  EXPECT_EQ(R.NoOfTreesSearched, 1);
  EXPECT_NE(Log.Text().find("No MP starting trees were made"), std::string::npos);
}

TEST(MLMultiStartSearch, LogLinesAndTheStartTreeTable) {
  const TDateTime When = EncodeDate(2026, 12, 17) + EncodeTime(5, 30, 1, 250);
  EXPECT_EQ(MultiStartLogLine(When, "Generated 2 MP initial search trees"),
            "2026-12-17 05:30:01.250 Generated 2 MP initial search trees");

  TTreeList Trees;
  auto A = ScriptedStartTree(41, -1234.5);
  A->SetLogLikelihood(-1200.25);
  A->SetBLen(0, 0.5);
  A->SetBLen(3, 0.25);
  Trees.Add(std::move(A));
  Trees.Add(ScriptedStartTree(43, -1240));
  test::TTempDir Dir;
  const std::string File = Dir / "start_trees.csv";
  ASSERT_TRUE(DumpStartingTreesData(Trees, File));
  std::ifstream In(File);
  std::stringstream Text;
  Text << In.rdbuf();
  EXPECT_EQ(Text.str(),
            "TreeLength,StartingTreeLnl,FinalTreeLnl,FinalTreeSBL\n"
            "41,-1234.50000000,-1200.25000000,0.75000000\n"
            "43,-1240.00000000,0.00000000,0.00000000\n");
  EXPECT_FALSE(DumpStartingTreesData(Trees, Dir / "missing/dir/file.csv"));
}

}  // namespace
}  // namespace zova
