#include "trees/consensus.h"

#include <gtest/gtest.h>

#include <set>

#include "common/errors.h"
#include "split_test_helpers.h"
#include "trees/newick_writer.h"
#include "trees/splits.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova {
namespace {

using testing::MakeTree;
using testing::SplitOf;
using testing::SplitSet;

// Over 7 taxa: T1 splits 01, 012, 45, 456; T2 splits 01, 012, 34, 56.
std::unique_ptr<TTreeData> T1() { return MakeTree(7, {{0, 1}, {7, 2}, {4, 5}, {9, 6}, {8, 3}, {11, 10}}); }
std::unique_ptr<TTreeData> T2() { return MakeTree(7, {{0, 1}, {7, 2}, {3, 4}, {5, 6}, {8, 9}, {11, 10}}); }

TEST(ConsensusTest, CopiesOfOneTreeGiveThatTreeWithFullSupport) {
  TPartitionList Table(7, 10);
  for (int i = 0; i < 4; ++i) Table.Add(T1()->NodeArray(), 0);
  TTreeData Cons(7, true, false, true);
  Table.GetConsensus(Cons);
  EXPECT_EQ(SplitSet(Cons), SplitSet(*T1()));
  // Every join made from a split carries the number of copies.
  for (int32_t k = 0; k <= 7 - 4; ++k) EXPECT_DOUBLE_EQ(Cons.GetStats(k), 4.0) << k;
}

TEST(ConsensusTest, RareSplitThatClosesFirstDoesNotPushOutAFrequentOne) {
  // {1,2,3} in 90% of the trees and the conflicting {3,4} in 10%: the
  // consensus keeps the frequent split (a greedy, majority-respecting choice).
  TPartitionList Table(6, 0);
  TPartition Frequent = SplitOf(6, {1, 2, 3});
  TPartition Rare = SplitOf(6, {3, 4});
  Frequent.Freq = 0.9;
  Rare.Freq = 0.1;
  Table.AddPartition(Rare);
  Table.AddPartition(Frequent);
  TTreeData Cons(6, false, false, true);
  Table.GetConsensus(Cons);
  const auto Splits = SplitSet(Cons);
  EXPECT_TRUE(Splits.contains(SplitOf(6, {1, 2, 3}).GetPartitionString()));
  EXPECT_FALSE(Splits.contains(SplitOf(6, {3, 4}).GetPartitionString()));
  double MaxSupport = 0;
  for (int32_t k = 0; k < 5; ++k) MaxSupport = std::max(MaxSupport, Cons.GetStats(k));
  EXPECT_DOUBLE_EQ(MaxSupport, 0.9);
}

TEST(ConsensusTest, NoSplitGivesACombInIndexOrder) {
  TPartitionList Table(5, 0);
  TTreeData Cons(5, true, false, true);
  Table.GetConsensus(Cons);
  const std::vector<std::pair<int32_t, int32_t>> Want = {{0, 1}, {5, 2}, {6, 3}, {7, 4}};
  for (int32_t k = 0; k < 4; ++k) {
    EXPECT_EQ(Cons.GetNode(k).des1, Want[static_cast<size_t>(k)].first);
    EXPECT_EQ(Cons.GetNode(k).des2, Want[static_cast<size_t>(k)].second);
    EXPECT_DOUBLE_EQ(Cons.GetStats(k), 0.0);
  }
  TTreeData Wrong(6, false, false, true);
  EXPECT_THROW(Table.GetConsensus(Wrong), EZovaError);
}

TEST(ConsensusTest, JoiningFollowsCompatibleSplitsAndResolvesTheRest) {
  // Splits 01 and 0123 over 6 taxa leave {4,5} and the 0123 cluster open.
  std::vector<TPartition> Parts = {SplitOf(6, {0, 1}), SplitOf(6, {0, 1, 2, 3})};
  std::vector<const TPartition*> Splits = {&Parts[0], &Parts[1]};
  EXPECT_EQ(SelectCompatibleSplits(Splits, 6).size(), 2u);
  std::vector<TNodeData> Nodes;
  std::vector<int32_t> JoinSplit;
  JoinTaxaBySplits(Splits, 6, Nodes, JoinSplit);
  auto Tree = MakeTree(6, Nodes);
  const auto s = SplitSet(*Tree);
  EXPECT_TRUE(s.contains(Parts[0].GetPartitionString()));
  EXPECT_TRUE(s.contains(Parts[1].GetPartitionString()));
  EXPECT_EQ(JoinSplit[0], 0);  // 01 closes first

  // Conflicting splits: the later one is left out.
  TPartition c = SplitOf(6, {1, 2});
  Splits.push_back(&c);
  EXPECT_EQ(SelectCompatibleSplits(Splits, 6), (std::vector<int32_t>{0, 1}));
}

TEST(ConsensusTest, StoredTopologiesComeBackAsTrees) {
  TPartitionList Table(7, 10);
  auto a = T1();
  a->SetIsBLen(true);
  for (int32_t k = 0; k < 12; ++k) a->SetBLen(k, 0.5);
  a->Value = 3.0;
  a->Freq = 1.0;
  Table.AddTreeData(*a, false);
  Table.AddWithFreq(T2()->NodeArray(), 4.0, 2.0);
  auto e0 = Table.ExtractTreeData(0);
  auto e1 = Table.ExtractTreeData(1);
  ASSERT_TRUE(e0 && e1);
  EXPECT_EQ(Table.ExtractTreeData(2), nullptr);
  EXPECT_EQ(SplitSet(*e0), SplitSet(*T1()));
  EXPECT_EQ(SplitSet(*e1), SplitSet(*T2()));
  EXPECT_DOUBLE_EQ(e0->Value, 3.0);
  EXPECT_DOUBLE_EQ(e1->Freq, 2.0);
  EXPECT_EQ(e0->RootIndex(), 12);
  for (int32_t t = 0; t < 7; ++t) {
    EXPECT_DOUBLE_EQ(e0->GetBLen(t), 0.5);
    EXPECT_DOUBLE_EQ(e0->GetStats(t), 0.0);
  }

  TTreeList List;
  Table.ExtractTreeList(List);
  EXPECT_EQ(List.NoOfTrees(), 2);
  TPartitionList Empty(7, 0);
  Empty.ExtractTreeList(List);  // no topology: the list stays as it is
  EXPECT_EQ(List.NoOfTrees(), 2);
}

TEST(ConsensusTest, ExtractTreeInfoWritesSupportAndLengths) {
  TPartitionList Table(7, 10);
  auto a = T1();
  a->SetIsBLen(true);
  for (int32_t k = 0; k < 12; ++k) a->SetBLen(k, 1.0);
  a->Freq = 3.0;
  Table.AddTreeData(*a, false);
  Table.AddWithFreq(T2()->NodeArray(), 0, 1.0);
  auto t = T1();
  EXPECT_EQ(Table.ExtractTreeInfo(*t), 0);
  EXPECT_TRUE(t->isBLen());
  EXPECT_DOUBLE_EQ(t->GetStats(7), 4.0);  // 01, in both
  EXPECT_DOUBLE_EQ(t->GetStats(9), 3.0);  // 45, only T1
  EXPECT_DOUBLE_EQ(t->GetStats(0), 0.0);
  EXPECT_DOUBLE_EQ(t->GetBLen(9), 1.0);
  EXPECT_DOUBLE_EQ(t->GetBLen(0), 1.0);
  EXPECT_EQ(Table.ExtractTreeInfo(*MakeTree(7, {{0, 6}, {7, 2}, {4, 5}, {9, 1}, {8, 3}, {11, 10}})), -1);
}

TEST(ConsensusTest, PartitionsSummaryKeepsSplitsAtTheCutoff) {
  TPartitionList Table(5, 0);
  TPartition a = SplitOf(5, {0, 1}), b = SplitOf(5, {0, 2}), c = SplitOf(5, {3, 4});
  a.Freq = 50;
  b.Freq = 49.9999;
  c.Freq = 100;
  Table.AddPartition(c);
  Table.AddPartition(a);
  Table.AddPartition(b);
  Table.BuildPartitionsSummary(100, 0.5);
  const TStringList s = Table.GetPartitionsSummary();
  ASSERT_EQ(s.Count(), 14 + 1 + 2);
  EXPECT_EQ(s.Get(0), "; Bootstrap partitions and frequencies are shown below.");
  EXPECT_EQ(s.Get(11), "No_of_Taxa=5");
  EXPECT_EQ(s.Get(12), "No_of_bootstrap_reps=100");
  EXPECT_EQ(s.Get(13), "Frequency_cutoff=50%");
  EXPECT_EQ(s.Get(14), "");
  // The greater character first at the first difference.
  EXPECT_EQ(s.Get(15), "11100\t100%");
  EXPECT_EQ(s.Get(16), "11000\t50%");
  EXPECT_THROW(Table.BuildPartitionsSummary(0, 0.5), EZovaError);
}

TEST(ConsensusTest, RemoveLowFrequencyPartitionsUsesATolerance) {
  TPartitionList Table(5, 0);
  TPartition a = SplitOf(5, {0, 1}), b = SplitOf(5, {0, 2});
  a.Freq = 0.5 - 1e-13;
  b.Freq = 0.4;
  Table.AddPartition(a);
  Table.AddPartition(b);
  Table.RemoveLowFrequencyPartitions(0.5);
  ASSERT_EQ(Table.NoOfPartitions(), 1);
  EXPECT_EQ(Table.GetPartition(0)->GetPartitionString(), "11000");
  EXPECT_EQ(Table.GetPartitionByHashLookup("10100"), nullptr);
}

// The majority part of the consensus agrees with ape's consensus(p = 0.5).
class MajorityFixture : public ::testing::TestWithParam<std::string> {};

TEST_P(MajorityFixture, MajoritySplitsMatchApe) {
  const std::string Tag = GetParam();
  auto Trees = testing::ReadTrees(testing::ReadFixture("splits_trees_" + Tag + ".nwk"));
  const int32_t n = Trees->NoOfOTUs();
  const double N = Trees->NoOfTrees();
  TPartitionList Table(n, 0);
  Table.AddTreeList(*Trees, false);
  TTreeData Cons(n, true, false, true);
  Table.GetConsensus(Cons);
  std::set<std::string> Majority;
  for (const std::string& s : SplitSet(Cons)) {
    // Joins that resolve what no split decides make splits the table lacks.
    const TPartition* p = Table.GetPartitionByHashLookup(s);
    if (p && p->Freq > 0.5 * N) Majority.insert(s);  // ape keeps splits above one half
  }
  std::set<std::string> Ape;
  for (const auto& c : testing::ReadClades("consensus_majority_" + Tag + ".txt", *Trees, false)) Ape.insert(c.Split);
  EXPECT_EQ(Majority, Ape);
  // Every majority split of the table is in the consensus.
  for (int32_t i = 0; i < Table.NoOfPartitions(); ++i) {
    if (Table.GetPartition(i)->Freq > 0.5 * N) {
      EXPECT_TRUE(Majority.contains(Table.GetPartition(i)->GetPartitionString()));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(ApeTrees, MajorityFixture, ::testing::Values("a", "b", "c"));

// The consensus of a table as the display shows it: supports moved to the
// nodes' own entries, MaxStats the number of trees, condensed at CutOff.
std::string CondensedConsensus(const TTreeList& Trees, double CutOff) {
  const int32_t n = Trees.NoOfOTUs();
  TPartitionList Table(n, 0);
  Table.AddTreeList(Trees, false);
  auto Cons = std::make_unique<TTreeData>(n, false, false, true);
  Table.GetConsensus(*Cons);
  for (int32_t k = n - 2; k >= 0; --k) Cons->SetStats(n + k, Cons->GetStats(k));
  for (int32_t k = 0; k < n; ++k) Cons->SetStats(k, 0);
  TTreeList List;
  for (int32_t i = 0; i < n; ++i) List.SetOTUName(i, Trees.GetOTUName(i));
  List.Add(std::move(Cons));
  List.SetMaxStats(Trees.NoOfTrees());
  return List.OutputNewickTree(0, false, true, CutOff * Trees.NoOfTrees());
}

// Normal-form splits of the groups of a multifurcating Newick text.
std::set<std::string> GroupSplits(const std::string& Newick, const TTreeList& Names) {
  const int32_t n = Names.NoOfOTUs();
  std::set<std::string> Result;
  std::vector<std::vector<int32_t>> Open;
  std::string Name;
  auto EndName = [&] {
    if (Name.empty()) return;
    const int32_t t = Names.NodeNameToID(Name);
    EXPECT_GE(t, 0) << Name;
    for (auto& g : Open) g.push_back(t);
    Name.clear();
  };
  bool InValue = false;
  for (char c : Newick) {
    if (c == '(') {
      Open.emplace_back();
      InValue = false;
    } else if (c == ',' || c == ')' || c == ';') {
      EndName();
      InValue = false;
      if (c == ')') {
        const std::vector<int32_t> g = Open.back();
        Open.pop_back();
        if (static_cast<int32_t>(g.size()) >= 2 && static_cast<int32_t>(g.size()) <= n - 2)
          Result.insert(SplitOf(n, g).GetPartitionString());
        InValue = true;  // a support value may follow
      }
    } else if (!InValue) {
      Name += c;
    }
  }
  return Result;
}

TEST(ConsensusTest, HalfOfTheTreesIsNoMajority) {
  // (a,b) and (a,c) each in two of four trees, (d,e) in all four.
  auto Trees = testing::ReadTrees("((a,b),c,(d,e));((a,b),c,(d,e));((a,c),b,(d,e));((a,c),b,(d,e));");
  const std::string DE = SplitOf(5, {3, 4}).GetPartitionString();
  const std::string AB = SplitOf(5, {0, 1}).GetPartitionString();
  const std::string Half = CondensedConsensus(*Trees, 0.5);
  EXPECT_EQ(GroupSplits(Half, *Trees), std::set<std::string>{DE}) << Half;
  EXPECT_EQ(Half.find("0.5000"), std::string::npos) << Half;
  // Above one half a cut-off keeps what reaches it.
  auto More = testing::ReadTrees("((a,b),c,(d,e));((a,b),c,(d,e));((a,b),c,(d,e));((a,c),b,(d,e));");
  EXPECT_EQ(GroupSplits(CondensedConsensus(*More, 0.75), *More), (std::set<std::string>{AB, DE}));
  EXPECT_EQ(GroupSplits(CondensedConsensus(*More, 0.8), *More), std::set<std::string>{DE});
  // Raw counts (no full support known) keep the plain rule.
  EXPECT_TRUE(IsShownAtCutOff(2, 2, 0));
  EXPECT_FALSE(IsShownAtCutOff(50, 50, 100));
  EXPECT_TRUE(IsShownAtCutOff(50.5, 50, 100));
  EXPECT_TRUE(IsShownAtCutOff(0.6, 0.6, 1));
}

// The majority-rule tree (cut-off 50 %) of 100 bootstrap trees has exactly
// the groups of ape's consensus(p = 0.5) (consensus_make_fixtures.R).
class BootstrapMajority : public ::testing::TestWithParam<std::string> {};

TEST_P(BootstrapMajority, GroupsMatchApe) {
  const std::string Tag = GetParam();
  auto Trees = testing::ReadTrees(testing::ReadFixture("bootstrap_trees_" + Tag + ".nwk"));
  ASSERT_EQ(Trees->NoOfTrees(), 100);
  std::set<std::string> Ape;
  for (const auto& c : testing::ReadClades("bootstrap_majority_" + Tag + ".txt", *Trees, false)) Ape.insert(c.Split);
  EXPECT_EQ(GroupSplits(CondensedConsensus(*Trees, 0.5), *Trees), Ape);
}

// "half": 50 copies each of two trees one move apart.
INSTANTIATE_TEST_SUITE_P(ApeTrees, BootstrapMajority, ::testing::Values("nj", "half"));

}  // namespace
}  // namespace zova
