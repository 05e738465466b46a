/*
 * Loads a tree's arrays into linked nodes, edits the links and writes them back as arrays. A load
 * checks the links, finds the root and sets clade sizes before callers see the nodes. Edits relink
 * the surviving nodes first and then free the detached ones through DropNodes, which also
 * renumbers the rest. The pruned trees are taken by writing the current links into a new tree
 * after each edit.
 */
#include "trees/simple_tree_data_adapter.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "common/errors.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova {

void TSimpleTreeDataAdapter::SetTreeData(const TTreeData& Tree, bool IsRooted, const TStringList& Names, bool Flag) {
  const int32_t n = Tree.NoOfOTUs();
  // A binary rooted tree of n leaves has n - 1 interior nodes: four leaves give N = 7, with nodes
  // 4 to 6 interior.
  const int32_t N = 2 * n - 1;
  // A load replaces all nodes, so pointers handed out earlier are no longer valid after it.
  FNodes.clear();
  FRoot = nullptr;
  FPartitionMap.clear();
  if (Tree.isStats()) FIsStats = true;
  if (Tree.isStatsStdDev()) FIsStatsStdDev = true;
  for (int32_t i = 0; i < N; ++i) {
    auto p = std::make_unique<TSimpleTreeNode>();
    p->NodeIndex = i;
    p->IsOtu = i < n;
    if (i < n) {
      p->OtuName = i < Names.Count() ? Names.Get(i) : std::string();
      p->Size = 1;
      p->IsOutgroup = Tree.IsOutgroupMember(i);
      p->InputOrder = i + 1;
    } else if (i - n < static_cast<int32_t>(Tree.GetInternalNodeLabels().size())) {
      p->Id = Tree.GetInternalNodeLabel(i - n);
    }
    if (i >= n && i - n < static_cast<int32_t>(Tree.DataCoverage().size()))
      p->DataCoverage = Tree.GetDataCoverage(i - n);
    // Branch values are asked of the tree for the first 2n-2 nodes only; the last node keeps its
    // defaults.
    if (i < N - 1) {
      p->BLen = Tree.GetBLen(i);
      // NaN compares false with everything, so it needs its own test and is cleared even when Flag
      // keeps negative lengths.
      if (std::isnan(p->BLen) || (p->BLen < 0 && !Flag)) p->BLen = 0.0;
      p->SE = Tree.GetSE(i);
      p->Stats = Tree.GetStats(i);
      p->StatsStdDev = Tree.GetStatsStdDev(i);
      p->MeanBcl = Tree.GetMeanBcl(i);
    }
    FNodes.push_back(std::move(p));
  }
  for (int32_t i = 0; i < n - 1; ++i) {
    const TNodeData Nd = Tree.GetNode(i);
    TSimpleTreeNode* Parent = FNodes[static_cast<size_t>(n + i)].get();
    for (int32_t d : {Nd.des1, Nd.des2}) {
      // The range is tested before the number is used as an index. An Ancestor already set means
      // the node was named as a descendant before, which would give it two parents.
      if (d < 0 || d >= N || d == n + i || FNodes[static_cast<size_t>(d)]->Ancestor)
        throw EZovaError(fmt::format("invalid tree: node {} has descendant {}", n + i, d));
      FNodes[static_cast<size_t>(d)]->Ancestor = Parent;
    }
    Parent->Des1 = FNodes[static_cast<size_t>(Nd.des1)].get();
    Parent->Des2 = FNodes[static_cast<size_t>(Nd.des2)].get();
  }
  // The n - 1 records link 2n - 2 different nodes to a parent, which leaves one of the 2n - 1
  // without. That node must be interior, so a tree of a single taxon is refused below.
  for (const auto& p : FNodes) {
    if (p->Ancestor) continue;
    if (FRoot) throw EZovaError("invalid tree: more than one root");
    FRoot = p.get();
  }
  if (!FRoot || FRoot->IsOtu) throw EZovaError("invalid tree: no root");
  SetNodeSizes(FRoot);
  // The root's own branch values mean nothing.
  FRoot->BLen = FRoot->SE = FRoot->Stats = FRoot->StatsStdDev = FRoot->MeanBcl = 0.0;
  if (!IsRooted) {
    TSimpleTreeNode* a = FRoot->Des1;
    TSimpleTreeNode* b = FRoot->Des2;
    // Root branches of 0.3 and 0.1 become 0.4 and 0, which leaves the path between the two sides
    // unchanged.
    a->BLen += b->BLen;
    a->SE = a->SE + b->SE;
    b->BLen = 0.0;
    b->SE = 0.0;
  }
}

void TSimpleTreeDataAdapter::SetTreeData(const TTreeData& Tree, bool IsRooted, const TStringList& Names,
                                         const std::vector<std::string>& Labels) {
  SetTreeData(Tree, IsRooted, Names, false);
  const int32_t n = NoOfOtus();
  // Surplus labels are ignored, and interior nodes beyond the end of Labels keep the label the
  // first load gave them.
  for (size_t i = 0; i < Labels.size() && n + static_cast<int32_t>(i) < NoOfNodes(); ++i)
    FNodes[static_cast<size_t>(n) + i]->Id = Labels[i];
}

void TSimpleTreeDataAdapter::GetTreeData(TTreeData& Tree) const {
  const int32_t n = NoOfOtus();
  if (FNodes.empty() || Tree.NoOfOTUs() != n)
    throw EZovaError(fmt::format("cannot write a tree of {} taxa into one of {}", n, Tree.NoOfOTUs()));
  const bool blen = Tree.isBLen(), se = Tree.isSE();
  for (int32_t k = n; k < NoOfNodes(); ++k) {
    const TSimpleTreeNode& v = *FNodes[static_cast<size_t>(k)];
    if (!v.Des1 || !v.Des2) throw EZovaError(fmt::format("interior node {} lacks a descendant", k));
    Tree.SetNode(k - n, v.Des1->NodeIndex, v.Des2->NodeIndex);
    if (k - n < static_cast<int32_t>(Tree.DataCoverage().size())) Tree.SetDataCoverage(k - n, v.DataCoverage);
    // Branch values are written by way of the parent, so the root, which is nobody's descendant,
    // is left out whatever its number is.
    for (const TSimpleTreeNode* c : {v.Des1, v.Des2}) {
      if (blen) Tree.SetBLen(c->NodeIndex, c->BLen);
      if (se) Tree.SetSE(c->NodeIndex, c->SE);
    }
  }
  for (int32_t j = 0; j < n; ++j) Tree.SetIsOutgroupMember(j, FNodes[static_cast<size_t>(j)]->IsOutgroup);
}

TSimpleTreeNode* TSimpleTreeDataAdapter::GetOtuNode(const std::string& Name) const {
  for (int32_t i = 0; i < NoOfOtus(); ++i)
    if (FNodes[static_cast<size_t>(i)]->OtuName == Name) return FNodes[static_cast<size_t>(i)].get();
  return nullptr;
}

int32_t TSimpleTreeDataAdapter::GetOtuIndex(const std::string& Name) const {
  const TSimpleTreeNode* p = GetOtuNode(Name);
  return p ? p->NodeIndex : -1;
}

void TSimpleTreeDataAdapter::GetOtuNames(TStringList& List) const {
  List.Clear();
  for (int32_t i = 0; i < NoOfOtus(); ++i) List.Add(FNodes[static_cast<size_t>(i)]->OtuName);
}

void TSimpleTreeDataAdapter::MarkOutgroupMembers() {
  // Children carry lower numbers than their parents in trees made by the
  // program, but a post-order walk does not rely on it.
  std::vector<TSimpleTreeNode*> order;
  std::vector<TSimpleTreeNode*> stack;
  if (FRoot) stack.push_back(FRoot);
  while (!stack.empty()) {
    TSimpleTreeNode* v = stack.back();
    stack.pop_back();
    order.push_back(v);
    if (v->Des1) stack.push_back(v->Des1);
    if (v->Des2) stack.push_back(v->Des2);
  }
  // The walk above lists a parent before its descendants, so reading it backwards has both
  // descendants' flags settled before their parent's.
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    TSimpleTreeNode* v = *it;
    // The flag is assigned, not just added, so an interior mark left from earlier is cleared when
    // a descendant is not in the outgroup.
    if (!v->IsOtu && v->Des1 && v->Des2) v->IsOutgroup = v->Des1->IsOutgroup && v->Des2->IsOutgroup;
  }
}

namespace {

long double PathToRoot(const TSimpleTreeNode* Leaf) {
  long double sum = 0;
  // The loop ends at the node without an ancestor, so the root's own length is not counted.
  for (const TSimpleTreeNode* v = Leaf; v && v->Ancestor; v = v->Ancestor) sum += v->BLen;
  return sum;
}

}  // namespace

bool TSimpleTreeDataAdapter::IsUltrametric() const {
  if (FNodes.empty()) return true;
  const long double reference = PathToRoot(FNodes[0].get());
  for (int32_t i = 1; i < NoOfOtus(); ++i) {
    const TSimpleTreeNode* leaf = FNodes[static_cast<size_t>(i)].get();
    if (leaf->IsOutgroup) continue;
    // The tolerance is absolute, whatever the tree's height: 0.50000 and 0.50005 pass as equal,
    // 0.5000 and 0.5002 do not.
    if (std::fabs(PathToRoot(leaf) - reference) > 1e-4L) return false;
  }
  return true;
}

double TSimpleTreeDataAdapter::SumOfBlens() const {
  double sum = 0;
  for (const auto& p : FNodes) sum += p->BLen;
  return sum;
}

void TSimpleTreeDataAdapter::DropNodes(const std::vector<TSimpleTreeNode*>& Gone) {
  const std::unordered_set<const TSimpleTreeNode*> gone(Gone.begin(), Gone.end());
  std::vector<std::unique_ptr<TSimpleTreeNode>> kept;
  kept.reserve(FNodes.size() - gone.size());
  for (auto& p : FNodes) {
    if (gone.count(p.get())) continue;
    // Survivors close ranks in their old order. Dropping leaf 1 and interior node 5 from nodes 0
    // to 6 turns 2, 3, 4, 6 into 1, 2, 3, 4. Leaves and interior nodes must go in equal numbers,
    // since NoOfOtus derives the leaf count from the total: 5 nodes mean 3 leaves.
    p->NodeIndex = static_cast<int32_t>(kept.size());
    // Only the owning pointer moves, not the node, so links between survivors stay valid.
    kept.push_back(std::move(p));
  }
  FNodes = std::move(kept);  // the dropped nodes are freed here
  // The map holds plain node pointers, some of which have just been freed.
  FPartitionMap.clear();
}

int32_t TSimpleTreeDataAdapter::RemoveNode(TSimpleTreeNode* Node) {
  // The clade is gathered completely before anything is freed. Null links are skipped, which is
  // how callers spare a part they have cut loose from Node.
  std::vector<TSimpleTreeNode*> gone;
  int32_t leaves = 0;
  std::vector<TSimpleTreeNode*> stack{Node};
  while (!stack.empty()) {
    TSimpleTreeNode* v = stack.back();
    stack.pop_back();
    gone.push_back(v);
    if (v->IsOtu) ++leaves;
    if (v->Des1) stack.push_back(v->Des1);
    if (v->Des2) stack.push_back(v->Des2);
  }
  DropNodes(gone);
  return leaves;
}

void TSimpleTreeDataAdapter::MoveRoot(TSimpleTreeNode* NewRoot) {
  TSimpleTreeNode* old = FRoot;
  TSimpleTreeNode* sibling = old->Des1 == NewRoot ? old->Des2 : old->Des1;
  // The link to the old root has to go before that node is freed, because walks toward the root
  // stop at a null Ancestor.
  NewRoot->Ancestor = nullptr;
  NewRoot->BLen = 0.0;
  FRoot = NewRoot;
  // Just these two nodes are dropped, without a walk below the sibling, which therefore has to be
  // a leaf.
  DropNodes({old, sibling});
}

bool TSimpleTreeDataAdapter::RemoveLeafNodes(const TStringList& Names) {
  bool result = true;
  for (int32_t i = 0; i < Names.Count(); ++i) {
    TSimpleTreeNode* leaf = GetOtuNode(Names.Get(i));
    if (!leaf) throw EZovaError("Application error: tree node not found for " + Names.Get(i));
    TSimpleTreeNode* p = leaf->Ancestor;
    if (p && p == FRoot) {
      MoveRoot(p->Des1 == leaf ? p->Des2 : p->Des1);
      continue;
    }
    TSimpleTreeNode* g = p ? p->Ancestor : nullptr;
    if (!p || !g) {
      // A leaf without a parent is the last node left, for instance after one leaf of a two-leaf
      // tree has been removed.
      result = false;
      continue;
    }
    TSimpleTreeNode* s = p->Des1 == leaf ? p->Des2 : p->Des1;
    // The sibling is hooked to the grandparent and cut from p first, so that RemoveNode(p) takes p
    // and the leaf but not the sibling's clade.
    s->Ancestor = g;
    (g->Des1 == p ? g->Des1 : g->Des2) = s;
    (p->Des1 == s ? p->Des1 : p->Des2) = nullptr;
    // With 0.2 above p and 0.1 above the sibling, the sibling ends with 0.3 and its leaves keep
    // their distance to the root.
    s->BLen += p->BLen;
    RemoveNode(p);
  }
  return result;
}

void TSimpleTreeDataAdapter::AddSnapshot(std::vector<std::unique_ptr<TTreeData>>& Trees, TStringList& NewickList,
                                         std::vector<std::unique_ptr<TStringList>>& NamesLists) const {
  auto tree = std::make_unique<TTreeData>(NoOfOtus(), true, false, false);
  GetTreeData(*tree);
  auto names = std::make_unique<TStringList>();
  GetOtuNames(*names);
  // The writer works on a clone, so the tree kept in Trees is the one filled here.
  auto copy = tree->Clone();
  TTreeList writer;
  NewickList.Add(writer.DebugOutputNewickTree(copy, *names));
  Trees.push_back(std::move(tree));
  NamesLists.push_back(std::move(names));
}

std::vector<std::unique_ptr<TTreeData>> TSimpleTreeDataAdapter::GetPrunedEpTreeList(
    const std::string& RefName, TStringList& NewickList, std::vector<std::unique_ptr<TStringList>>& NamesLists) {
  TSimpleTreeNode* ref = GetOtuNode(RefName);
  if (!ref) throw EZovaError(fmt::format("ref seq name ({}) not found", RefName));
  std::vector<std::unique_ptr<TTreeData>> trees;
  MarkOutgroupMembers();
  AddSnapshot(trees, NewickList, NamesLists);
  for (;;) {
    TSimpleTreeNode* q = ref->Ancestor;
    TSimpleTreeNode* g = q ? q->Ancestor : nullptr;
    // For a leaf below A, B, C and the root in turn, the leaf moves under B, then under C, and
    // stops there as C's parent is the root. That makes four trees: the whole one, two pruned ones
    // and the repeated last one.
    if (!q || !g || q == FRoot || g == FRoot) break;
    ref->Ancestor = g;
    (g->Des1 == q ? g->Des1 : g->Des2) = ref;
    (q->Des1 == ref ? q->Des1 : q->Des2) = nullptr;
    ref->BLen += q->BLen;
    // Only the link from q to the reference leaf was cut, so q takes the whole sister clade with
    // it.
    RemoveNode(q);
    AddSnapshot(trees, NewickList, NamesLists);
  }
  AddSnapshot(trees, NewickList, NamesLists);
  return trees;
}

TSimpleTreeNodeArray TSimpleTreeDataAdapter::GetSimpleTreeReference() const {
  TSimpleTreeNodeArray Result;
  Result.reserve(FNodes.size());
  // Positions equal NodeIndex until the next load or removal, which may also free the nodes
  // pointed to.
  for (const auto& p : FNodes) Result.push_back(p.get());
  return Result;
}

}  // namespace zova
