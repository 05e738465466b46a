/*
 * Answers questions about whole trees by handing the tree record to a local TSimpleTreeDataAdapter
 * and asking it for the result; the Newick overloads first import the text into a local TTreeList
 * and then call the overload for a record. Branch lengths from divergence times go the full way
 * round: from the record to linked nodes, new lengths on those nodes, and back into the same
 * record. NodeParents works on the node array directly.
 */
#include "trees/time_tree_routines.h"

#include <algorithm>

#include "common/errors.h"
#include "common/string_list.h"
#include "trees/simple_tree_data_adapter.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova {

namespace {

// The result points into List, so the caller has to keep List alive while using it.
const TTreeData& FirstTree(TTreeList& List, const std::string& Newick, const TStringList* Names) {
  if (!List.ImportFromNewick(Newick, Names) || List.NoOfTrees() == 0) throw EZovaError("failed to import user tree");
  return *List.Items(0);
}

}  // namespace

double GetRootNodeHeight(const TTreeData& Tree, const TStringList* Names) {
  TSimpleTreeDataAdapter A;
  A.SetTreeData(Tree, true, Names ? *Names : TStringList(), false);
  return A.GetTipToRootDistance();
}

double GetRootNodeHeight(const std::string& Newick, const TStringList* Names) {
  TTreeList List;
  return GetRootNodeHeight(FirstTree(List, Newick, Names), Names);
}

bool TreeIsUltrametric(const TTreeData& Tree, const TStringList* Names, bool IsRooted) {
  if (!Tree.isBLen()) return false;
  TSimpleTreeDataAdapter A;
  A.SetTreeData(Tree, IsRooted, Names ? *Names : TStringList(), false);
  return A.IsUltrametric();
}

bool TreeIsUltrametric(const std::string& Newick, const TStringList* Names) {
  TTreeList List;
  const TTreeData& Tree = FirstTree(List, Newick, Names);
  return TreeIsUltrametric(Tree, Names, List.isRooted());
}

std::vector<int32_t> NodeParents(const TTreeData& Tree) {
  const int32_t n = Tree.NoOfOTUs();
  std::vector<int32_t> Parent(static_cast<size_t>(2 * n - 1), -1);
  // Slot i of the node array describes node n + i: with 4 taxa, slot 2 is node 6.
  for (int32_t i = 0; i < n - 1; ++i) {
    const TNodeData Nd = Tree.GetNode(i);
    for (int32_t d : {Nd.des1, Nd.des2}) {
      if (d < 0 || d >= 2 * n - 1 || d == n + i) return {};
      Parent[static_cast<size_t>(d)] = n + i;
    }
  }
  return Parent;
}

void GetInternalNodePartitionStrings(TStringList& List, const TTreeData& Tree, const TStringList& Names) {
  List.Clear();
  TSimpleTreeDataAdapter A;
  A.SetTreeData(Tree, false, Names, false);
  A.GetPartitionIds(List);
}

void SetBranchLengthsFromDivTimes(TDivizezoData& Tree, bool IsRooted, const TStringList& Names,
                                  const std::string& Source) {
  const std::vector<long double>* Times = nullptr;
  if (Source == "divtimes")
    Times = &Tree.DivTimes;
  else if (Source == "ci-upper")
    Times = &Tree.MaxDivTimes;
  else if (Source == "ci-lower")
    Times = &Tree.MinDivTimes;
  else
    throw EZovaError("invalid data source for exporting Velocron trees: " + Source);
  TSimpleTreeDataAdapter A;
  A.SetTreeData(Tree, IsRooted, Names, false);

  const TSimpleTreeNodeArray Nodes = A.GetSimpleTreeReference();
  // Leaves and nodes beyond the end of the chosen array keep 0, so a leaf's branch gets the whole
  // time of its ancestor.
  std::vector<long double> Value(Nodes.size(), 0);
  for (TSimpleTreeNode* v : Nodes)
    if (!v->IsOtu && v->NodeIndex < static_cast<int32_t>(Times->size()))
      Value[static_cast<size_t>(v->NodeIndex)] = (*Times)[static_cast<size_t>(v->NodeIndex)];
  TSimpleTreeNode* Root = A.Root();
  // A reference, so the replacement below is what the loop reads for the root's two children. With
  // child times 3 and 5 and no root time, the root takes 5 and the branches become 2 and 0.
  long double& RootTime = Value[static_cast<size_t>(Root->NodeIndex)];
  if (!(RootTime > 0))
    RootTime = std::max(Value[static_cast<size_t>(Root->Des1->NodeIndex)], Value[static_cast<size_t>(Root->Des2->NodeIndex)]);
  for (TSimpleTreeNode* v : Nodes) {
    if (v == Root) continue;
    long double b = Value[static_cast<size_t>(v->Ancestor->NodeIndex)] - Value[static_cast<size_t>(v->NodeIndex)];
    if (static_cast<float>(b) < -1e-12f) b = 0;
    v->BLen = static_cast<double>(b);
  }

  A.GetTreeData(Tree);
}

}  // namespace zova
