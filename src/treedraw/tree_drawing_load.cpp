/*
 * Validates a tree's node array and copies it into a drawing ready for its first layout.
 * AssignTreeData runs both of its checks, the name count and CheckTreeNodeArray, before it touches
 * the drawing, so rejected input leaves the old drawing as it was. LinkNodesFromTree then relies
 * on that check and follows descendants without testing them again. The tree counts nodes from 0
 * and the drawing from 1, so each index passed between them is shifted by one.
 */
#include "treedraw/tree_drawing_load.h"

#include <fmt/format.h>

#include "common/errors.h"
#include "treedraw/tree_drawing.h"
#include "trees/tree_data.h"

namespace zova {

// For n = 3 the nodes are tips 0 to 2 and internal nodes 3 and 4. Records {0, 1} and {3, 2} give 0
// and 1 the parent 3, and 3 and 2 the parent 4; node 4 is left as root and the walk reaches 5 of 5
// nodes.
bool CheckTreeNodeArray(const TTreeData& Tree, std::string& Why) {
  const int32_t n = Tree.NoOfOTUs();
  const int32_t Nodes = 2 * n - 1;
  std::vector<int32_t> Parent(static_cast<size_t>(Nodes), -1);
  for (int32_t k = 0; k <= n - 2; ++k) {
    const TNodeData d = Tree.GetNode(k);
    for (int32_t c : {d.des1, d.des2}) {
      // The range tests come first because the last test indexes Parent with c. That last test
      // also catches a record whose two descendants are the same node.
      if (c < 0 || c >= Nodes || c == n + k || Parent[static_cast<size_t>(c)] >= 0) {
        Why = fmt::format("The tree's node {} has an invalid descendant {}", n + k, c);
        return false;
      }
      Parent[static_cast<size_t>(c)] = n + k;
    }
  }
  // The n - 1 records have claimed 2n - 2 different children by now, so exactly one node has no
  // parent. If that node is a tip, Root stays -1, nothing is walked and the count below fails.
  int32_t Root = -1;
  for (int32_t k = n; k < Nodes; ++k)
    if (Parent[static_cast<size_t>(k)] < 0) Root = k;
  // Every node must hang below the root: a cycle of internal nodes would not.
  std::vector<int32_t> Stack;
  if (Root >= 0) Stack.push_back(Root);
  int32_t Reached = 0;
  while (!Stack.empty() && Reached <= Nodes) {
    const int32_t x = Stack.back();
    Stack.pop_back();
    ++Reached;
    if (x >= n) {
      const TNodeData d = Tree.GetNode(x - n);
      Stack.push_back(d.des1);
      Stack.push_back(d.des2);
    }
  }
  if (Reached != Nodes) {
    Why = fmt::format("The tree's nodes do not form one tree ({} of {} nodes below the root)", Reached, Nodes);
    return false;
  }
  return true;
}

TNode* LinkNodesFromTree(TTreeDrawing& Drawing, const TTreeData& Tree) {
  const int32_t n = Tree.NoOfOTUs();
  // Old parent links must go first, because the root is recognised below by its missing Anc.
  for (int32_t i = 1; i <= 2 * n - 1; ++i) Drawing.GetNode(i)->Anc = nullptr;
  for (int32_t k = 0; k <= n - 2; ++k) {
    TpNode node = Drawing.GetNode(n + 1 + k);
    const TNodeData d = Tree.GetNode(k);
    node->Des1 = Drawing.GetNode(d.des1 + 1);
    node->Des2 = Drawing.GetNode(d.des2 + 1);
    node->Des1->Anc = node;
    node->Des2->Anc = node;
  }
  for (int32_t i = 2 * n - 1; i > n; --i)
    if (!Drawing.GetNode(i)->Anc) return Drawing.GetNode(i);
  return nullptr;
}

void AssignTreeData(TTreeDrawing& Drawing, const TTreeData& Tree, const std::vector<std::string>& Names) {
  const int32_t n = Tree.NoOfOTUs();
  if (static_cast<int32_t>(Names.size()) != n)
    throw EZovaError(fmt::format("The tree has {} taxa but {} names were given", n, Names.size()));
  std::string Why;
  if (!CheckTreeNodeArray(Tree, Why)) throw EZovaError(Why);
  // GetNode is used only after the taxon count is set and InitMem has run.
  Drawing.ResetMem();
  Drawing.SetNoOfOTUs(n);
  Drawing.InitMem();
  Drawing.SetIsSE(Tree.isSE());
  Drawing.SetIsStats(Tree.isStats());
  for (int32_t i = 0; i < n; ++i) {
    TpNode tip = Drawing.GetNode(i + 1);
    tip->Name = Names[static_cast<size_t>(i)];
    tip->OriginalName = tip->Name;
    tip->Outgroup = Tree.IsOutgroupMember(i);
  }
  LinkNodesFromTree(Drawing, Tree);
  for (int32_t k = 0; k <= n - 2; ++k) Drawing.GetNode(n + 1 + k)->DataCoverage = Tree.GetDataCoverage(k);
  for (int32_t j = 0; j < 2 * n - 1; ++j) {
    TpNode node = Drawing.GetNode(j + 1);
    // The event arrays may be shorter than the node array; nodes beyond their end keep the value
    // they had after InitMem.
    if (j < static_cast<int32_t>(Tree.GeneDupEvents().size())) node->IsGeneDup = Tree.IsGeneDupEvent(j);
    if (j < static_cast<int32_t>(Tree.SpeciationEvents().size())) node->IsSpeciation = Tree.IsSpeciationEvent(j);
    // There are 2n - 2 branch records, one fewer than nodes. With n = 4, j = 0 to 5 get branch
    // values and j = 6 gets only the event flags above.
    if (j >= 2 * n - 2) continue;
    node->Branch.Length = Tree.GetBLen(j);
    node->Branch.SE = Tree.GetSE(j);
    node->Branch.Stats = Tree.GetStats(j);
    node->Branch.StatsStdDev = Tree.GetStatsStdDev(j);
    node->Branch.MeanBcl = Tree.GetMeanBcl(j);
  }
  Drawing.InitTree();
  // Root is read after InitTree, which may have moved it.
  Drawing.SetClusterWidth(Drawing.Root());
  Drawing.SetClusterHeight();
  Drawing.SetAttrIndex();
}

}  // namespace zova
