/*
 * Exercises split sets over taxa, the table that counts splits and topologies across trees, and
 * its agreement with ape's clade counts. Trees arrive as node arrays: taxa are 0 to n - 1, row k
 * defines node n + k, and the last node is the root. Adding a tree reduces its internal branches
 * to unrooted splits, merges them into the table, and then finds or stores the topology they form.
 * Compare returns a topology's index or -1 and fills in branch support. Sorting and joining are
 * followed by fresh lookups, because topologies must stay tied to their splits.
 */
#include "trees/splits.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "common/errors.h"
#include "split_test_helpers.h"
#include "trees/partition_blens_list.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova {
namespace {

using testing::Five;
using testing::FiveNNI;
using testing::FiveRootedOnTaxon;
using testing::MakeTree;
using testing::SplitOf;

// Seventy bits with members at 64 and 69 reach past one 64-bit word, so set operations, counts and
// hashes are exercised across that boundary.
TEST(TPartitionTest, BitOperationsAndStrings) {
  TPartition a(70), b(70);
  for (int t : {0, 3, 64, 69}) a.SetBits(t, true);
  for (int t : {3, 4, 69}) b.SetBits(t, true);
  EXPECT_EQ(a.GetNoOfBits(), 4);
  EXPECT_EQ(a.GetPartitionString().size(), 70u);
  EXPECT_EQ(a.GetPartitionString().substr(0, 5), "10010");

  TPartition c = a;
  c.Common(b);
  EXPECT_EQ(c.GetNoOfBits(), 2);  // 3 and 69
  c = a;
  c.Add(b);
  EXPECT_EQ(c.GetNoOfBits(), 5);
  c = a;
  c.Subtract(b);
  EXPECT_EQ(c.GetNoOfBits(), 2);  // 0 and 64
  c = a;
  c.Difference(b);
  EXPECT_EQ(c.GetNoOfBits(), 3);  // 0, 4, 64

  // The complement stays within Size, so it is identical to a built one.
  c = a;
  // One complement sets 70 - 4 = 66 bits. After the second, the hash must match again too, because
  // lookups by hash depend on equal sets having equal hashes.
  c.Complement();
  EXPECT_EQ(c.GetNoOfBits(), 66);
  c.Complement();
  EXPECT_TRUE(c.IsIdentical(a));
  EXPECT_EQ(c.Hash(), a.Hash());

  // Anchor complements only when the anchor bit is set.
  TPartition d = a;
  // Bit 1 is clear in a, so nothing changes; bit 69 is set, so the set flips to the 66 other
  // members. Anchoring thereby gives a split and its complement one common form.
  d.Anchor(1);
  EXPECT_TRUE(d.IsIdentical(a));
  d.Anchor(69);
  EXPECT_FALSE(d.Bits(69));
  EXPECT_EQ(d.GetNoOfBits(), 66);
  d.Anchor(70);  // out of range: nothing
  EXPECT_EQ(d.GetNoOfBits(), 66);

  // The cached string follows every change.
  TPartition e(3);
  EXPECT_EQ(e.GetPartitionString(), "000");
  e.SetBits(1, true);
  EXPECT_EQ(e.GetPartitionString(), "010");
  // Growing keeps the bits already set and appends clear ones, Reset clears the bits but keeps the
  // size, and a negative size becomes 0.
  e.SetSize(5);
  EXPECT_EQ(e.GetPartitionString(), "01000");
  e.Reset();
  EXPECT_EQ(e.GetPartitionString(), "00000");
  EXPECT_EQ(TPartition().GetPartitionString(), "-");
  e.SetSize(-4);
  EXPECT_EQ(e.Size(), 0);

  TPartition f;
  f.SetFromPartitionString("0110");
  EXPECT_EQ(f.Size(), 4);
  EXPECT_TRUE(f.Bits(1) && f.Bits(2) && !f.Bits(0));
  EXPECT_THROW(f.SetFromPartitionString("01x0"), EZovaError);
}

// Nodes 4 and 5 are both children of the root and describe the two sides of one edge, 01 against
// 23, so they yield a single split. It is stored as 1100, the side without the last taxon.
TEST(TPartitionListTest, FourTaxaHaveOneSplitThreeTaxaNone) {
  TPartitionList Four(4, 10);
  auto t4 = MakeTree(4, {{0, 1}, {2, 3}, {4, 5}});
  EXPECT_TRUE(Four.Add(t4->NodeArray(), 0));
  ASSERT_EQ(Four.NoOfPartitions(), 1);
  EXPECT_EQ(Four.GetPartition(0)->GetPartitionString(), "1100");

  // With three taxa each internal branch has a single taxon on one side, and such trivial splits
  // are not stored. The second tree therefore only raises the frequency of the first one's
  // topology to 2. The total stays 0 all the same, so it does not come from the topology counts.
  TPartitionList Three(3, 10);
  auto a = MakeTree(3, {{0, 1}, {3, 2}});
  auto b = MakeTree(3, {{1, 2}, {0, 3}});
  EXPECT_TRUE(Three.Add(a->NodeArray(), 0));
  EXPECT_FALSE(Three.Add(b->NodeArray(), 0));  // the same (empty) topology
  EXPECT_EQ(Three.NoOfPartitions(), 0);
  EXPECT_EQ(Three.NoOfTrees(), 1);
  EXPECT_DOUBLE_EQ(Three.GetFreq(0), 2.0);
  EXPECT_DOUBLE_EQ(Three.GetTotalFrequency(), 0.0);
}

// Add returns true when it stores a new topology; a repeat raises the frequencies and returns
// false. The rerooted tree brings the topology from 2 to 3, because the position of the root takes
// no part in the comparison.
TEST(TPartitionListTest, TreeAddedTwiceAndRerootedCountsOnce) {
  TPartitionList Table(5, 10);
  EXPECT_TRUE(Table.Add(Five()->NodeArray(), 0));
  EXPECT_FALSE(Table.Add(Five()->NodeArray(), 0));
  EXPECT_EQ(Table.NoOfTrees(), 1);
  EXPECT_DOUBLE_EQ(Table.GetFreq(0), 2.0);
  ASSERT_EQ(Table.NoOfPartitions(), 2);
  EXPECT_DOUBLE_EQ(Table.GetPartition(0)->Freq, 2.0);
  EXPECT_DOUBLE_EQ(Table.GetPartition(1)->Freq, 2.0);
  EXPECT_DOUBLE_EQ(Table.GetTotalFrequency(), 2.0);

  // Rooted elsewhere: the same splits and topology.
  EXPECT_FALSE(Table.Add(FiveRootedOnTaxon()->NodeArray(), 0));
  EXPECT_EQ(Table.NoOfPartitions(), 2);
  EXPECT_DOUBLE_EQ(Table.GetFreq(0), 3.0);
}

TEST(TPartitionListTest, SplitAndComplementStoredOnceAndFoundByEither) {
  TPartitionList Table(5, 0);
  TPartition p = SplitOf(5, {0, 1});
  TPartition q(5);
  for (int t : {2, 3, 4}) q.SetBits(t, true);  // the complement, not anchored
  p.Freq = 1;
  q.Freq = 2;
  EXPECT_TRUE(Table.AddPartition(p));
  // True means accepted here, not new: q is matched to p's entry and its frequency is added, 1 + 2
  // = 3. A size mismatch, 6 taxa against 5, returns false below.
  EXPECT_TRUE(Table.AddPartition(q));
  ASSERT_EQ(Table.NoOfPartitions(), 1);
  EXPECT_DOUBLE_EQ(Table.GetPartition(0)->Freq, 3.0);
  EXPECT_EQ(Table.GetPartitionByHashLookup("11000"), Table.GetPartition(0));
  EXPECT_EQ(Table.GetPartitionByHashLookup("00111"), Table.GetPartition(0));
  EXPECT_EQ(Table.GetPartitionByHashLookup("10100"), nullptr);
  EXPECT_EQ(Table.GetPartitionByHashLookup("1100"), nullptr);  // wrong length
  EXPECT_EQ(Table.PartitionIndex(q), 0);
  TPartition Wrong(6);
  EXPECT_FALSE(Table.AddPartition(Wrong));
}

TEST(TPartitionListTest, ZeroTreeLimitStillCountsSplits) {
  TPartitionList Table(5, 0);
  EXPECT_FALSE(Table.Add(Five()->NodeArray(), 0));
  EXPECT_FALSE(Table.Add(Five()->NodeArray(), 0));
  EXPECT_EQ(Table.NoOfTrees(), 0);
  double Support[3] = {-1, -1, -1};
  // The -1 says that the topology is not stored, yet the split counts grew and the support is
  // filled in. The array needs n - 2 = 3 entries, for nodes 5 to 7; the root, node 8, has no
  // branch.
  EXPECT_EQ(Table.Compare(Five()->NodeArray(), Support), -1);
  EXPECT_DOUBLE_EQ(Support[0], 2.0);
  EXPECT_DOUBLE_EQ(Support[1], 2.0);
  EXPECT_DOUBLE_EQ(Support[2], 2.0);
}

TEST(TPartitionListTest, CompareGivesRootBranchesTheirEdgeSupport) {
  TPartitionList Table(5, 10);
  Table.Add(Five()->NodeArray(), 0);
  Table.Add(FiveNNI()->NodeArray(), 0);
  // Both root children internal: both carry the support of the one edge.
  double s[3] = {-1, -1, -1};
  EXPECT_EQ(Table.Compare(Five()->NodeArray(), s), 0);
  EXPECT_DOUBLE_EQ(s[0], 1.0);  // node 5: 01|234
  EXPECT_DOUBLE_EQ(s[1], 2.0);  // node 6: 34|012 (in both trees)
  EXPECT_DOUBLE_EQ(s[2], 1.0);  // node 7: the other side of node 5's edge
  // A taxon at the root: the other root child's branch is trivial.
  double r[3] = {-1, -1, -1};
  EXPECT_EQ(Table.Compare(FiveRootedOnTaxon()->NodeArray(), r), 0);
  EXPECT_DOUBLE_EQ(r[0], 2.0);  // node 5: 34|012
  EXPECT_DOUBLE_EQ(r[1], 1.0);  // node 6: 234|01
  EXPECT_DOUBLE_EQ(r[2], 0.0);  // node 7: 1234|0
  // A tree with an unknown split.
  auto Other = MakeTree(5, {{0, 3}, {1, 4}, {2, 6}, {5, 7}});
  double o[3];
  EXPECT_EQ(Table.Compare(Other->NodeArray(), o), -1);
  EXPECT_DOUBLE_EQ(o[0], 0.0);
}

TEST(TPartitionListTest, KnownSplitsNewTopologyIsStoredWithValue) {
  // Over 7 taxa: T1 has splits 01, 012, 56; T2 has 01, 56, 0156... build a
  // third tree from T1's 01 and 012 and T2's 56 split that neither has.
  TPartitionList Table(7, 10);
  // T1: (((0,1),2),3,((4,5),6)): splits 01, 012, 45, 456
  auto T1 = MakeTree(7, {{0, 1}, {7, 2}, {4, 5}, {9, 6}, {8, 3}, {11, 10}});
  // T2: (((0,1),2),(3,4),(5,6)): splits 01, 012, 34, 56
  auto T2 = MakeTree(7, {{0, 1}, {7, 2}, {3, 4}, {5, 6}, {8, 9}, {11, 10}});
  // T3: (((0,1),2),3,(4,(5,6))): splits 01, 012, 56, 456: all seen, new topology.
  auto T3 = MakeTree(7, {{0, 1}, {7, 2}, {5, 6}, {4, 9}, {8, 3}, {11, 10}});
  EXPECT_TRUE(Table.Add(T1->NodeArray(), 1.5));
  EXPECT_TRUE(Table.Add(T2->NodeArray(), 2.5));
  // T1 and T2 together give six splits: 01, 012, 45, 456, 34 and 56. T3 recombines four of them,
  // so the split count must stay put while the topology count rises; looking for new splits alone
  // would miss this tree.
  const int32_t Splits = Table.NoOfPartitions();
  EXPECT_TRUE(Table.Add(T3->NodeArray(), 3.5));
  EXPECT_EQ(Table.NoOfPartitions(), Splits);
  ASSERT_EQ(Table.NoOfTrees(), 3);
  EXPECT_DOUBLE_EQ(Table.GetValue(2), 3.5);
  // Indices 1 and 2 both exceed 2.0, and the result is 2, not the first match. The comparison is
  // strict, so 3.5 finds nothing.
  EXPECT_EQ(Table.FindTreeWithValueGreaterThan(2.0), 2);
  EXPECT_EQ(Table.FindTreeWithValueGreaterThan(3.5), -1);

  // Robinson-Foulds distances to T1: T2 and T3 differ in 2 and 1 splits.
  Table.SetDT(T1->NodeArray());
  // The distance counts unshared splits from both sides: T1 has 45 and 456 where T2 has 34 and 56,
  // giving 4; against T3 it is 45 versus 56, giving 2.
  EXPECT_EQ(Table.GetDT(0), 0);
  EXPECT_EQ(Table.GetDT(1), 4);
  EXPECT_EQ(Table.GetDT(2), 2);
  Table.SortTreeByDT();
  EXPECT_EQ(Table.GetDT(2), 4);
  EXPECT_DOUBLE_EQ(Table.GetValue(2), 2.5);
  // After sorting the topologies are still found.
  EXPECT_EQ(Table.Compare(T2->NodeArray(), nullptr), 2);

  Table.SortTreeByValue();
  EXPECT_DOUBLE_EQ(Table.GetValue(0), 1.5);
  // Setting a topology's frequency carries through to its splits. Index 0 is T1 after sorting by
  // value, and 45 occurs in T1 alone, so that split goes from 1 to 5 as well.
  Table.SetFreq(0, 5.0);
  EXPECT_DOUBLE_EQ(Table.GetFreq(0), 5.0);
  EXPECT_DOUBLE_EQ(Table.GetPartitionByHashLookup(SplitOf(7, {4, 5}).GetPartitionString())->Freq, 5.0);
  Table.SortTreeByFreq();
  EXPECT_DOUBLE_EQ(Table.GetFreq(0), 5.0);
}

TEST(TPartitionListTest, SortingSplitsKeepsTopologiesValid) {
  TPartitionList Table(7, 10);
  auto T1 = MakeTree(7, {{0, 1}, {7, 2}, {4, 5}, {9, 6}, {8, 3}, {11, 10}});
  auto T2 = MakeTree(7, {{0, 1}, {7, 2}, {3, 4}, {5, 6}, {8, 9}, {11, 10}});
  Table.Add(T1->NodeArray(), 0);
  Table.Add(T2->NodeArray(), 0);
  Table.Add(T2->NodeArray(), 0);
  // T2 is in twice, so 01 and 012 stand at 3, 34 and 56 at 2, 45 and 456 at 1. Ties allow equal
  // neighbours here, whereas the strings below must rise strictly because each split is stored
  // once.
  Table.SortByPartitionFrequency();
  for (int32_t i = 1; i < Table.NoOfPartitions(); ++i)
    EXPECT_GE(Table.GetPartition(i - 1)->Freq, Table.GetPartition(i)->Freq);
  // Sorting renumbers the splits, so the topologies have to follow; stale references would make
  // these lookups return -1 or the wrong tree.
  EXPECT_EQ(Table.Compare(T1->NodeArray(), nullptr), 0);
  EXPECT_EQ(Table.Compare(T2->NodeArray(), nullptr), 1);
  Table.SortByPartitionString();
  for (int32_t i = 1; i < Table.NoOfPartitions(); ++i)
    EXPECT_LT(Table.GetPartition(i - 1)->GetPartitionString(), Table.GetPartition(i)->GetPartitionString());
  EXPECT_EQ(Table.Compare(T1->NodeArray(), nullptr), 0);
  EXPECT_EQ(Table.Compare(T2->NodeArray(), nullptr), 1);

  // Splits are deleted only from tables without topologies.
  const int32_t Count = Table.NoOfPartitions();
  Table.DeletePartition(0);
  EXPECT_EQ(Table.NoOfPartitions(), Count);
  Table.RemoveTree(0);
  // Indices close up after a removal, so index 0 is removed twice; index 5 is out of range and
  // ignored. The splits outlive their topologies until DeletePartition takes one out.
  Table.RemoveTree(0);
  Table.RemoveTree(5);
  EXPECT_EQ(Table.NoOfTrees(), 0);
  Table.DeletePartition(0);
  EXPECT_EQ(Table.NoOfPartitions(), Count - 1);
}

TEST(TPartitionListTest, LimitsAndRangeRules) {
  TPartitionList Table(5, 1);
  EXPECT_TRUE(Table.Add(Five()->NodeArray(), 0));
  EXPECT_FALSE(Table.Add(FiveNNI()->NodeArray(), 0));  // limit reached: counted, not stored
  EXPECT_EQ(Table.NoOfTrees(), 1);
  EXPECT_DOUBLE_EQ(Table.GetPartitionByHashLookup("10100")->Freq, 1.0);
  Table.SetMaxNoOfTrees(0);
  EXPECT_EQ(Table.MaxNoOfTrees(), 1);
  EXPECT_DOUBLE_EQ(Table.GetFreq(7), 0.0);
  EXPECT_DOUBLE_EQ(Table.GetValue(-1), 0.0);
  Table.SetValue(9, 3.0);
  EXPECT_EQ(Table.GetPartition(99), nullptr);
  EXPECT_DOUBLE_EQ(Table.GetBLen(99), 0.0);
  EXPECT_EQ(Table.GetOTUName(3), "");
  Table.SetOTUName(2, "c");
  EXPECT_EQ(Table.GetOTUName(2), "c");
  EXPECT_EQ(Table.GetOTUName(1), "");
  EXPECT_EQ(Table.GetStatsName(), "Frequency");
  Table.StatsName = "Bootstrap";
  EXPECT_EQ(Table.GetStatsName(), "Bootstrap");
  // Trees over another taxon count are ignored.
  auto Four = MakeTree(4, {{0, 1}, {2, 3}, {4, 5}});
  EXPECT_FALSE(Table.AddTreeData(*Four, false));
}

TEST(TPartitionListTest, SetTotalFrequencyScalesAndLeavesAnEmptyTableAlone) {
  TPartitionList Empty(5, 10);
  Empty.SetTotalFrequency(1.0);  // total 0: nothing to scale, no division by zero
  EXPECT_DOUBLE_EQ(Empty.GetTotalFrequency(), 0.0);

  TPartitionList Table(5, 10);
  Table.AddWithFreq(Five()->NodeArray(), 0, 2.0);
  Table.AddWithFreq(FiveNNI()->NodeArray(), 0, 3.0);
  EXPECT_DOUBLE_EQ(Table.GetTotalFrequency(), 5.0);
  // The factor is 1 / 5: topology frequencies go from 2 and 3 to 0.4 and 0.6, and 34|012, shared
  // by both trees, goes from 5 to 1. Splits and topologies must be scaled together to stay
  // consistent.
  Table.SetTotalFrequency(1.0);
  EXPECT_DOUBLE_EQ(Table.GetTotalFrequency(), 1.0);
  EXPECT_DOUBLE_EQ(Table.GetFreq(0), 0.4);
  EXPECT_DOUBLE_EQ(Table.GetFreq(1), 0.6);
  EXPECT_DOUBLE_EQ(Table.GetPartitionByHashLookup("00011")->Freq, 1.0);
}

TEST(TPartitionListTest, AddIfNewTreeCountsOnlyNewTopologies) {
  TPartitionList Table(5, 10);
  EXPECT_TRUE(Table.AddIfNewTree(Five()->NodeArray(), 1, 1.0));
  // A known topology adds nothing, not even to its splits: 34|012 ends at 2, from the two distinct
  // trees, where Add would have brought it to 3.
  EXPECT_FALSE(Table.AddIfNewTree(FiveRootedOnTaxon()->NodeArray(), 2, 1.0));
  EXPECT_TRUE(Table.AddIfNewTree(FiveNNI()->NodeArray(), 3, 1.0));
  EXPECT_EQ(Table.NoOfTrees(), 2);
  EXPECT_DOUBLE_EQ(Table.GetPartitionByHashLookup("00011")->Freq, 2.0);
  EXPECT_DOUBLE_EQ(Table.GetPartitionByHashLookup("11000")->Freq, 1.0);
}

TEST(TPartitionListTest, BranchLengthsAreWeightedMeansAndTipsAveraged) {
  TPartitionList Table(5, 10);
  auto a = Five();
  auto b = FiveRootedOnTaxon();
  a->SetIsBLen(true);
  b->SetIsBLen(true);
  for (int32_t k = 0; k < 8; ++k) {
    a->SetBLen(k, 1.0);
    b->SetBLen(k, 3.0);
  }
  a->Freq = 1.0;
  b->Freq = 1.0;
  EXPECT_TRUE(Table.AddTreeData(*a, false));
  EXPECT_FALSE(Table.AddTreeData(*b, false));
  EXPECT_TRUE(Table.GetIsBLen());
  for (double t : Table.TipLengths()) EXPECT_DOUBLE_EQ(t, 2.0);
  // 34|012 is node 6 in a (length 1) and node 5 in b (length 3).
  EXPECT_DOUBLE_EQ(Table.GetPartitionByHashLookup("11100")->BLen, 2.0);
  EXPECT_DOUBLE_EQ(Table.GetPartitionByHashLookup("11100")->Freq, 2.0);
}

TEST(TPartitionListTest, BranchLengthListsFollowTheSplits) {
  TPartitionList Plain(5, 10);
  auto a = Five();
  a->SetIsBLen(true);
  // A table built without branch length lists refuses a tree that has branch lengths in this
  // overload, and throws before any split is counted.
  EXPECT_THROW(Plain.Add(*a, 0.0), EZovaError);
  EXPECT_EQ(Plain.NoOfPartitions(), 0);

  TPartitionList Table(5, 10, false, true);
  for (int32_t k = 0; k < 8; ++k) a->SetBLen(k, 0.1 * (k + 1));
  Table.Add(*a, 0.0);
  Table.Add(*a, 0.0);
  TPartitionsBLensList* Lists = Table.PartitionBLensList();
  // The five tip lists come first and the lists of the two splits follow, so split i sits at index
  // 5 + i. Each Add appends one value per list. Node 6 has length 0.1 * 7, hence the 0.7 below.
  ASSERT_EQ(Lists->Count(), 5 + 2);
  EXPECT_EQ(Lists->GetItem(0)->Count(), 2);
  const std::string Split = Table.GetPartition(1)->GetPartitionString();  // 34|012, node 6
  EXPECT_EQ(Lists->GetItem(6)->PartitionString(), Split);
  ASSERT_EQ(Lists->GetItem(6)->Count(), 2);
  EXPECT_NEAR(static_cast<double>(Lists->GetItem(6)->GetItem(1)), 0.7, 1e-12);
  double s[3];
  // Compare is called for its side effect: it records branch indices in the split lists, and the
  // release relies on them to select and sort. Afterwards the table is left with just its five tip
  // lists.
  Table.Compare(a->NodeArray(), s);
  auto Released = Table.ReleasePartitionBLensList();
  EXPECT_EQ(Table.PartitionBLensList()->Count(), 5);
  // Only the split lists given a branch by Compare stay, sorted by branch.
  ASSERT_EQ(Released->Count(), 2);
  EXPECT_LE(Released->GetItem(0)->BranchIndex, Released->GetItem(1)->BranchIndex);
  EXPECT_THROW(Released->GetItem(0)->Add(1.0, "xx"), EZovaError);
}

TEST(TPartitionListTest, JoinAndAssign) {
  TPartitionList A(5, 10), B(5, 10);
  A.Add(Five()->NodeArray(), 1);
  B.Add(Five()->NodeArray(), 1);
  B.Add(FiveNNI()->NodeArray(), 2);
  A.Join(B);
  EXPECT_EQ(A.NoOfTrees(), 2);
  EXPECT_DOUBLE_EQ(A.GetFreq(0), 2.0);
  EXPECT_DOUBLE_EQ(A.GetFreq(1), 1.0);
  EXPECT_DOUBLE_EQ(A.GetPartitionByHashLookup("00011")->Freq, 3.0);
  TPartitionList Other(6, 10);
  A.Join(Other);  // another taxon count: ignored
  EXPECT_EQ(A.NoOfTrees(), 2);

  TPartitionList C(5, 0);
  A.SetOTUName(0, "x");
  A.SetIsRooted(true);
  PDistanceMatrix D(5, true);
  D[1][2] = 0.25;
  A.SetDistanceMatrix(std::move(D));
  C.Assign(A);
  ASSERT_TRUE(C.DistanceMatrix().Assigned());
  EXPECT_EQ(C.DistanceMatrix()[1][2], 0.25);
  EXPECT_EQ(C.NoOfTrees(), 2);
  EXPECT_EQ(C.NoOfPartitions(), A.NoOfPartitions());
  EXPECT_EQ(C.MaxNoOfTrees(), 10);
  EXPECT_TRUE(C.isRooted());
  EXPECT_EQ(C.GetOTUName(0), "x");
  EXPECT_EQ(C.Compare(FiveNNI()->NodeArray(), nullptr), 1);
  EXPECT_EQ(C.ClonePartitions().size(), static_cast<size_t>(A.NoOfPartitions()));
}

TEST(TPartitionListTest, MalformedNodeArraysAreRefused) {
  TPartitionList Table(4, 10);
  const std::vector<std::vector<TNodeData>> Bad = {
      {{0, 1}, {2, 7}, {4, 5}},  // descendant out of range
      {{0, 1}, {1, 3}, {4, 5}},  // taxon 1 below two nodes
      {{0, 5}, {1, 4}, {2, 3}},  // 4 and 5 form a cycle, cut off from the root
      {{0, 1}, {2, 6}, {4, 3}},  // the root is not the last node
      {{0, 0}, {2, 3}, {4, 5}},  // a node with the same child twice
  };
  for (const auto& Nodes : Bad) {
    // MakeTree takes the rows as they are, so the throw has to come from Add. The empty table at
    // the end shows that checking precedes counting; a tree added halfway would leave splits
    // behind.
    auto t = MakeTree(4, Nodes);
    EXPECT_THROW(Table.Add(t->NodeArray(), 0), EZovaError);
  }
  EXPECT_EQ(Table.NoOfPartitions(), 0);
  EXPECT_EQ(Table.NoOfTrees(), 0);
}

TEST(TPartitionListTest, PartitionStringsAndDescriptions) {
  TPartitionList Table(5, 10);
  Table.Add(Five()->NodeArray(), 0);
  const TStringList s = Table.GetPartitionStringsForTreeData(*FiveNNI());
  ASSERT_EQ(s.Count(), 2);
  EXPECT_EQ(s.Get(0), "not found");  // 02|134
  EXPECT_EQ(s.Get(1), "11100");
  EXPECT_EQ(Table.GetPartition(0)->DescString(true), "11000: 1 \n");
  EXPECT_NE(Table.ToInfoString(false).find("[NoOfPartitions] 2"), std::string::npos);
}

// Split counts agree with ape's prop.clades on trees written by ape.
class PropCladesFixture : public ::testing::TestWithParam<std::string> {};

TEST_P(PropCladesFixture, SplitFrequenciesAndSupportMatchApe) {
  const std::string Tag = GetParam();
  auto Trees = testing::ReadTrees(testing::ReadFixture("splits_trees_" + Tag + ".nwk"));
  const int32_t n = Trees->NoOfOTUs();
  TPartitionList Table(n, 1000);
  Table.AddTreeList(*Trees, false);
  const auto Clades = testing::ReadClades("splits_prop_clades_" + Tag + ".txt", *Trees, true);
  ASSERT_GT(Clades.size(), 0u);
  std::map<std::string, double> Expected;
  for (const auto& c : Clades) {
    Expected[c.Split] = c.Count;
    const TPartition* p = Table.GetPartitionByHashLookup(c.Split);
    EXPECT_DOUBLE_EQ(p ? p->Freq : 0.0, c.Count) << c.Split;
  }
  // Support of the reference tree's branches from Compare.
  auto Ref = testing::ReadTrees(testing::ReadFixture("splits_ref_" + Tag + ".nwk"), &Trees->OTUNameList());
  // The reference was read with the taxon names of Trees, since split strings are positional:
  // character k must stand for the same taxon in both.
  TTreeData& R = *Ref->Items(0);
  std::vector<double> Support(static_cast<size_t>(n - 2));
  Table.Compare(R.NodeArray(), Support.data());
  // Nodes n to 2n - 3 are the internal nodes below the root, which is 2n - 2. For n = 5 these are
  // 5 to 7, matching support entries 0 to 2.
  for (int32_t v = n; v <= 2 * n - 3; ++v) {
    // The taxa below node v.
    std::vector<int32_t> Below, Stack{v};
    while (!Stack.empty()) {
      const int32_t u = Stack.back();
      Stack.pop_back();
      if (u < n)
        Below.push_back(u);
      else {
        Stack.push_back(R.GetNode(u - n).des1);
        Stack.push_back(R.GetNode(u - n).des2);
      }
    }
    // With n - 1 taxa below v a single taxon is left on the other side, as happens when the root
    // joins one taxon directly. Such a branch has no stored split, so Compare gives 0.
    const bool Trivial = static_cast<int32_t>(Below.size()) > n - 2;
    // The at call throws when a reference split is missing from the expected counts, so a gap in
    // the fixture cannot pass as support 0.
    const double Want = Trivial ? 0.0 : Expected.at(SplitOf(n, Below).GetPartitionString());
    EXPECT_DOUBLE_EQ(Support[static_cast<size_t>(v - n)], Want) << "node " << v;
  }
}

INSTANTIATE_TEST_SUITE_P(ApeTrees, PropCladesFixture, ::testing::Values("a", "b", "c"));

}  // namespace
}  // namespace zova
