#include <gtest/gtest.h>

#include <set>

#include "trees/calibration_records.h"
#include "trees/tree_data.h"

namespace zova {
namespace {

std::pair<int32_t, int32_t> Pair(const TNodeData& nd) { return {nd.des1, nd.des2}; }

// Builds a tree from its NodeArray entries; branch k gets length 0.1*(k+1).
std::unique_ptr<TTreeData> Build(int32_t n, std::initializer_list<TNodeData> nodes, bool blen = true) {
  auto t = std::make_unique<TTreeData>(n, blen, false, true);
  int32_t i = 0;
  for (const auto& nd : nodes) t->SetNode(i++, nd);
  if (blen)
    for (int32_t k = 0; k < t->NumBranches(); ++k) t->SetBLen(k, 0.1 * (k + 1));
  return t;
}

// ((0,1),((2,3),4)): 5=(0,1), 6=(2,3), 7=(6,4), 8=root(5,7).
std::unique_ptr<TTreeData> FiveWithLengths() { return Build(5, {{0, 1}, {2, 3}, {6, 4}, {5, 7}}); }

// Every node but the root is the child of exactly one internal node.
void ExpectValidTopology(const TTreeData& t) {
  const int32_t n = t.NoOfOTUs();
  std::multiset<int32_t> children;
  for (int32_t i = 0; i < n - 1; ++i) {
    children.insert(t.GetNode(i).des1);
    children.insert(t.GetNode(i).des2);
  }
  for (int32_t k = 0; k < 2 * n - 2; ++k) EXPECT_EQ(children.count(k), 1u) << "node " << k;
  EXPECT_EQ(t.RootIndex(), 2 * n - 2);
}

TEST(TreeOps, RootAndAncestors) {
  auto t = FiveWithLengths();
  EXPECT_EQ(t->RootIndex(), 8);
  struct {
    int32_t a, b, expected;
  } cases[] = {
      {0, 1, 0},                // sister tips: their parent
      {2, 4, 2},                // (2,3) and 4 meet at node 7
      {0, 4, 3},                // across the root
      {2, 2, 1},                // a tip with itself: its parent
      {6, 2, 2},                // a node and its descendant: the upper node's parent
      {-1, 0, -1},              // out of range
      {0, 9, -1},  {8, 0, -1},  // the root has no parent
  };
  for (const auto& c : cases) EXPECT_EQ(t->MRCA(c.a, c.b), c.expected) << c.a << "," << c.b;

  int32_t a = -1, b = -1;
  ASSERT_TRUE(t->FindTwoExtantTaxa(7, a, b));
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 4);
  EXPECT_EQ(t->MRCA(a, b), 7 - 5);
  ASSERT_TRUE(t->FindTwoExtantTaxa(2, a, b));  // below n: a NodeArray index
  EXPECT_EQ(a, 2);
  EXPECT_FALSE(t->FindTwoExtantTaxa(20, a, b));
}

TEST(TreeOps, IdenticalComparesTheRootEdgeAsAWhole) {
  auto a = FiveWithLengths();
  auto b = FiveWithLengths();
  b->SetNode(1, 3, 2);  // same pair, other order
  a->SetBLen(5, 0.3);
  a->SetBLen(7, 0.7);
  b->SetBLen(5, 0.5);
  b->SetBLen(7, 0.5);
  EXPECT_TRUE(a->Identical(*b));
  b->SetBLen(0, 0.2);
  EXPECT_FALSE(a->Identical(*b));
  EXPECT_TRUE(a->SameTopology(*b));
  auto c = Build(5, {{0, 2}, {1, 3}, {6, 4}, {5, 7}});
  EXPECT_FALSE(a->SameTopology(*c));
  EXPECT_FALSE(a->SameTopology(*Build(4, {{0, 1}, {2, 3}, {4, 5}})));
}

TEST(TreeOps, AddOTUOnATipBranch) {
  auto t = FiveWithLengths();
  t->SetInternalNodeLabel(3, "root");
  t->AddOTU(2);
  ASSERT_EQ(t->NoOfOTUs(), 6);
  EXPECT_EQ(Pair(t->GetNode(0)), std::make_pair(0, 1));
  EXPECT_EQ(Pair(t->GetNode(1)), std::make_pair(9, 3));  // old (2,3), 2 now under the new node
  EXPECT_EQ(Pair(t->GetNode(2)), std::make_pair(7, 4));
  EXPECT_EQ(Pair(t->GetNode(3)), std::make_pair(2, 5));  // the new node: k and the new tip
  EXPECT_EQ(Pair(t->GetNode(4)), std::make_pair(6, 8));  // the old root stays last
  ExpectValidTopology(*t);
  EXPECT_DOUBLE_EQ(t->GetBLen(2), 0.3);  // tip 2 keeps its length
  EXPECT_EQ(t->GetBLen(5), 0.0);         // new tip
  EXPECT_DOUBLE_EQ(t->GetBLen(7), 0.7);  // old node 6
  EXPECT_DOUBLE_EQ(t->GetBLen(8), 0.8);  // old node 7
  EXPECT_EQ(t->GetBLen(9), 0.0);         // new node
  EXPECT_EQ(t->GetInternalNodeLabel(4), "root");
}

TEST(TreeOps, AddOTUAtTheRootMakesANewRoot) {
  auto t = FiveWithLengths();
  t->AddOTU(8);
  ASSERT_EQ(t->NoOfOTUs(), 6);
  EXPECT_EQ(Pair(t->GetNode(3)), std::make_pair(6, 8));  // old root renumbered 9
  EXPECT_EQ(Pair(t->GetNode(4)), std::make_pair(9, 5));  // new root: old tree and the new tip
  ExpectValidTopology(*t);
  t->AddOTU(-1);
  t->AddOTU(11);
  EXPECT_EQ(t->NoOfOTUs(), 6);
}

TEST(TreeOps, RemoveOTUPassesOutgroupAndLabelNote) {
  auto t = FiveWithLengths();
  t->SetInternalNodeLabel(1, "L");
  t->SetIsOutgroupMember(2, true);
  const double sibling = t->GetBLen(3) + t->GetBLen(6);
  std::string msg;
  t->RemoveOTU(2, true, "Homo", msg);
  EXPECT_EQ(msg, "Internal node label \"L\" was removed when the taxon labelled \"Homo\" was removed\n");
  ASSERT_EQ(t->NoOfOTUs(), 4);
  ExpectValidTopology(*t);
  EXPECT_EQ(Pair(t->GetNode(1)), std::make_pair(2, 3));
  EXPECT_DOUBLE_EQ(t->GetBLen(2), sibling);
  EXPECT_TRUE(t->IsOutgroupMember(2));
  EXPECT_EQ(t->NumOutgroupMembers(), 1);
  EXPECT_EQ(t->GetInternalNodeLabel(0), "");

  auto u = FiveWithLengths();
  u->SetInternalNodeLabel(0, "M");
  u->RemoveOTU(0, false, "", msg);
  EXPECT_EQ(msg, "Internal node label \"M\" was removed when pruning taxa from the tree");
  u->RemoveOTU(7, false, "", msg);  // not a tip
  EXPECT_EQ(u->NoOfOTUs(), 4);
  EXPECT_EQ(msg, "");
}

TEST(TreeOps, RemoveOTUUnderTheRootKeepsTheRootLast) {
  // root(5,4), 5=(6,7), 6=(0,1), 7=(2,3): removing 4 makes node 5 the root.
  auto t = Build(5, {{6, 7}, {0, 1}, {2, 3}, {5, 4}});
  const double b01 = t->GetBLen(6), b23 = t->GetBLen(7);
  std::string msg;
  t->RemoveOTU(4, false, "", msg);
  ASSERT_EQ(t->NoOfOTUs(), 4);
  ExpectValidTopology(*t);
  const TNodeData root = t->GetNode(2);
  EXPECT_EQ(std::set<int32_t>({root.des1, root.des2}), std::set<int32_t>({4, 5}));
  EXPECT_EQ(Pair(t->GetNode(4 - 4)), std::make_pair(2, 3));
  EXPECT_EQ(Pair(t->GetNode(5 - 4)), std::make_pair(0, 1));
  EXPECT_DOUBLE_EQ(t->GetBLen(4), b23);
  EXPECT_DOUBLE_EQ(t->GetBLen(5), b01);
}

TEST(TreeOps, RemoveOutgroupMembersAndTwoTaxonFloor) {
  auto t = FiveWithLengths();
  t->SetIsOutgroupMember(0, true);
  t->SetIsOutgroupMember(1, true);
  t->RemoveOutgroupMembers();
  ASSERT_EQ(t->NoOfOTUs(), 3);
  ExpectValidTopology(*t);
  EXPECT_EQ(t->NumOutgroupMembers(), 0);

  auto two = Build(2, {{0, 1}});
  std::string msg;
  two->RemoveOTU(0, false, "", msg);
  EXPECT_EQ(two->NoOfOTUs(), 2);
}

TEST(TreeOps, ResolveVelocronTimes) {
  auto t = FiveWithLengths();
  TCalibrations cals;
  auto a = std::make_unique<TCalibrationTime>();
  a->NodeIDA = 2;
  a->NodeIDB = 4;
  cals.Add(std::move(a));
  auto b = std::make_unique<TCalibrationTime>();
  b->NodeID = 0;  // already resolved: left alone
  cals.Add(std::move(b));
  EXPECT_TRUE(t->ResolveVelocronTimes(cals));
  EXPECT_EQ(cals.GetCalibration(0)->NodeID, 2);
  EXPECT_EQ(cals.GetCalibration(1)->NodeID, 0);
  auto c = std::make_unique<TCalibrationTime>();
  c->NodeIDA = -1;
  c->NodeIDB = 3;
  cals.Add(std::move(c));
  EXPECT_FALSE(t->ResolveVelocronTimes(cals));
}

}  // namespace
}  // namespace zova
