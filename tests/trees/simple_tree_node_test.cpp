/*
 * Exercises tree nodes linked by raw pointers: their names and identifiers, ordering, tables,
 * cloning and binary session record, and the adapter that builds such nodes from a node-pair tree.
 * TFiveNodes supplies a small linked tree for the structural tests. In every tree here a node's
 * position in the array equals its NodeIndex, with tips first and the root last, and the cloning
 * checks rely on that.
 */
#include "trees/simple_tree_node.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "common/errors.h"
#include "trees/simple_tree_data_adapter.h"
#include "trees/tree_data.h"

namespace zova {
namespace {

// ((0,1),(2,(3,4))) as linked nodes, indexed by node number.
struct TFiveNodes {
  // Own holds the nodes and Nodes only points at them, so the pointers are valid as long as this
  // struct lives.
  std::vector<std::unique_ptr<TSimpleTreeNode>> Own;
  TSimpleTreeNodeArray Nodes;
  TFiveNodes() {
    for (int i = 0; i < 9; ++i) {
      Own.push_back(std::make_unique<TSimpleTreeNode>());
      Own.back()->NodeIndex = i;
      Own.back()->IsOtu = i < 5;
      if (i < 5) Own.back()->OtuName = "taxon " + std::to_string(i);
      Nodes.push_back(Own.back().get());
    }
    Link(5, 0, 1);
    Link(6, 3, 4);
    Link(7, 2, 6);
    Link(8, 5, 7);
  }
  // Sets the links in both directions, parent to children and children to parent.
  void Link(int p, int a, int b) {
    Nodes[p]->Des1 = Nodes[a];
    Nodes[p]->Des2 = Nodes[b];
    Nodes[a]->Ancestor = Nodes[p];
    Nodes[b]->Ancestor = Nodes[p];
  }
};

TEST(TSimpleTreeNodeTest, SpeciesNamesAndIds) {
  TSimpleTreeNode n;
  EXPECT_EQ(n.Size, -1);
  EXPECT_EQ(n.AncSpeciesIndex, -1);
  // The name is stored in lower case. Texts[2] does not affect it, but a filled Texts[1] takes
  // precedence and keeps its capitals.
  n.SetSpeciesName("Homo Sapiens");
  EXPECT_EQ(n.GetSpeciesName(), "homo sapiens");
  n.Texts[2] = "other";
  EXPECT_EQ(n.GetSpeciesName(), "homo sapiens");
  n.Texts[1] = "Preferred";
  EXPECT_EQ(n.GetSpeciesName(), "Preferred");

  // An empty partition gives two empty identifiers, not an error.
  n.SetIdFromPartition();
  EXPECT_EQ(n.Id, "");
  EXPECT_EQ(n.IdComplement, "");
  n.Partition = {1, 0, 1, 1};
  n.SetIdFromPartition();
  EXPECT_EQ(n.Id, "1011");
  EXPECT_EQ(n.IdComplement, "0100");

  EXPECT_FALSE(n.GetHasPatristicDists());
  n.SetHasPatristicDists(true);
  EXPECT_FALSE(n.GetHasPatristicDists());  // exists but holds nothing
  n.PatristicDistances->Add(std::make_unique<TPatristicDist>());
  EXPECT_TRUE(n.GetHasPatristicDists());
  n.SetHasPatristicDists(false);
  EXPECT_EQ(n.PatristicDistances, nullptr);
}

TEST(TSimpleTreeNodeTest, LeavesAndDescendants) {
  TFiveNodes t;
  // A tip reports no leaves, not even itself.
  EXPECT_TRUE(t.Nodes[0]->GetLeafNodeIds().empty());
  EXPECT_EQ(t.Nodes[8]->GetLeafNodeIds(), (std::vector<int32_t>{0, 1, 2, 3, 4}));
  EXPECT_EQ(t.Nodes[7]->GetLeafNodeIds(), (std::vector<int32_t>{2, 3, 4}));
  EXPECT_TRUE(t.Nodes[5]->BothDescendentsAreOTUs());
  EXPECT_TRUE(t.Nodes[7]->Descendent1IsOTU());
  EXPECT_FALSE(t.Nodes[7]->Descendent2IsOTU());
  // A tip has no descendants, so the question must be answered without following a null pointer.
  EXPECT_FALSE(t.Nodes[0]->Descendent1IsOTU());

  // Sorting works on a copy of the pointers, since the tables below need t.Nodes in index order.
  // Reversing first makes sure the sort has work to do.
  TSimpleTreeNodeArray Sorted = t.Nodes;
  std::reverse(Sorted.begin(), Sorted.end());
  std::sort(Sorted.begin(), Sorted.end(),
            [](const TSimpleTreeNode* a, const TSimpleTreeNode* b) { return CompareSimpleTreeNodes(a, b) < 0; });
  std::vector<int32_t> Order;
  for (auto* p : Sorted) Order.push_back(p->NodeIndex);
  // Tips come first in rising order, then internal nodes in falling order, which puts the root 8
  // ahead of its descendants.
  EXPECT_EQ(Order, (std::vector<int32_t>{0, 1, 2, 3, 4, 8, 7, 6, 5}));
  EXPECT_EQ(CompareSimpleTreeNodes(t.Nodes[3], t.Nodes[3]), 0);

  const TStringList Table = TreeAsTable(t.Nodes);
  // A header and nine nodes.
  ASSERT_EQ(Table.Count(), 10);
  EXPECT_NE(Table.Get(1).find("     9"), std::string::npos);  // the root first, NodeIndex+1
  const TStringList Table2 = TreeAsTable2(t.Nodes);
  ASSERT_EQ(Table2.Count(), 10);
  EXPECT_EQ(Table2.Get(1).substr(0, 8), "taxon_0 ");
  EXPECT_EQ(TreeAsTable2(t.Nodes[8]).Count(), 10);
}

TEST(TSimpleTreeNodeTest, CloneLinksOnlyToTheTarget) {
  TFiveNodes Source, Target;
  // The target's own links are cleared first, so any link found later was made by the clone.
  for (auto* p : Target.Nodes) p->Ancestor = p->Des1 = p->Des2 = nullptr;
  Source.Nodes[6]->SetSpeciesName("Mus");
  Source.Nodes[6]->Stats = 77;
  Source.Nodes[6]->SetHasPatristicDists(true);
  Source.Nodes[6]->PatristicDistances->Add(std::make_unique<TPatristicDist>());
  Source.Nodes[2]->SpeciesNamesList.Add("b");
  Source.Nodes[2]->SpeciesNamesList.Add("a");
  CloneTreeNodeArray(Source.Nodes, Target.Nodes);
  for (size_t i = 0; i < Target.Nodes.size(); ++i) {
    const TSimpleTreeNode* p = Target.Nodes[i];
    for (const TSimpleTreeNode* q : {p->Ancestor, p->Des1, p->Des2}) {
      if (q) {
        // A link must lead to the target's node of the same index; one leading into Source would
        // dangle once the source tree is freed.
        EXPECT_EQ(q, Target.Nodes[static_cast<size_t>(q->NodeIndex)]);
      }
    }
  }
  EXPECT_EQ(Target.Nodes[7]->Des2, Target.Nodes[6]);
  EXPECT_EQ(Target.Nodes[6]->SpeciesName(), "mus");
  EXPECT_EQ(Target.Nodes[6]->Stats, 77);
  ASSERT_TRUE(Target.Nodes[6]->GetHasPatristicDists());
  EXPECT_NE(Target.Nodes[6]->PatristicDistances.get(), Source.Nodes[6]->PatristicDistances.get());
  // The names were added as b, a, but the copy lists a first.
  EXPECT_EQ(Target.Nodes[2]->SpeciesNamesList.Get(0), "a");
  // Three slots cannot take nine nodes, and the call raises.
  TSimpleTreeNodeArray Short(Target.Nodes.begin(), Target.Nodes.begin() + 3);
  EXPECT_THROW(CloneTreeNodeArray(Source.Nodes, Short), EZovaError);
}

TEST(TSimpleTreeNodeTest, SessionRecordRoundTrip) {
  TSimpleTreeNode a;
  a.NodeIndex = 12;
  a.IsOtu = true;
  a.IsOutgroup = false;
  a.ExtraFlag = true;
  a.Stats = 95.5;
  a.MeanBcl = 88.25;
  a.ExtraValue = -1.5;
  a.SE = 0.125;
  std::ostringstream Out;
  a.WriteToDivizezoFile(Out);
  ASSERT_EQ(Out.str().size(), 4u + 3 + 4 * 8);  // int32, three flags, four doubles
  // 12 is stored as 0C 00 00 00, followed by the flags 1, 0, 1. The length 7 is given explicitly
  // because the literal contains zero bytes, at which the string would otherwise end.
  EXPECT_EQ(Out.str().substr(0, 7), std::string("\x0C\0\0\0\x01\0\x01", 7));
  TSimpleTreeNode b;
  std::istringstream In(Out.str());
  b.ReadFromDivizezoFile(In, 1);
  EXPECT_EQ(b.NodeIndex, 12);
  EXPECT_TRUE(b.IsOtu);
  EXPECT_FALSE(b.IsOutgroup);
  EXPECT_TRUE(b.ExtraFlag);
  EXPECT_EQ(b.Stats, 95.5);
  EXPECT_EQ(b.MeanBcl, 88.25);
  EXPECT_EQ(b.ExtraValue, -1.5);
  EXPECT_EQ(b.SE, 0.125);
  // Of the 39 bytes, 20 remain: the 7 of index and flags, one whole double, and 5 bytes of the
  // second, so reading stops inside a value.
  std::istringstream Short(Out.str().substr(0, 20));
  EXPECT_THROW(b.ReadFromDivizezoFile(Short, 1), EFileError);
}

TEST(TSimpleTreeDataAdapterTest, BuildsLinkedNodesFromATree) {
  TTreeData Tree(5, true, true, true);
  const TNodeData Nodes[] = {{0, 1}, {3, 4}, {2, 6}, {5, 7}};
  // Entry i describes node 5 + i, so the last pair, {5, 7}, is the root, node 8.
  for (int i = 0; i < 4; ++i) Tree.SetNode(i, Nodes[i]);
  // Eight branches for nine nodes, as the root has none. Node 5 gets length 6 and node 7 length 8.
  for (int k = 0; k < 8; ++k) {
    Tree.SetBLen(k, k + 1.0);
    Tree.SetSE(k, 0.5);
    Tree.SetStats(k, 10.0 * k);
  }
  TStringList Names({"a", "b", "c", "d", "e"});
  TSimpleTreeDataAdapter Rooted;
  Rooted.SetTreeData(Tree, true, Names);
  TSimpleTreeNodeArray r = Rooted.GetSimpleTreeReference();
  ASSERT_EQ(r.size(), 9u);
  EXPECT_EQ(Rooted.Root(), r[8]);
  EXPECT_EQ(r[7]->Des2, r[6]);
  EXPECT_EQ(r[6]->Ancestor, r[7]);
  EXPECT_EQ(r[4]->OtuName, "e");
  EXPECT_EQ(r[6]->Stats, 60.0);
  EXPECT_EQ(r[5]->BLen, 6.0);
  EXPECT_EQ(r[7]->BLen, 8.0);
  TSimpleTreeDataAdapter Unrooted;
  Unrooted.SetTreeData(Tree, false, Names);
  TSimpleTreeNodeArray u = Unrooted.GetSimpleTreeReference();
  // 6 + 8 = 14 goes to the root's first child and 0 to the second; the standard errors add up the
  // same way, 0.5 + 0.5 = 1.
  EXPECT_EQ(u[5]->BLen, 14.0);  // the two root branches as one
  EXPECT_EQ(u[7]->BLen, 0.0);
  EXPECT_EQ(u[5]->SE, 1.0);
  // Node 5 is now both children of the root and node 7 has no parent, so the pairs no longer form
  // a tree and are refused.
  Tree.SetNode(3, 5, 5);
  EXPECT_THROW(Unrooted.SetTreeData(Tree, false, Names), EZovaError);
}

}  // namespace
}  // namespace zova
