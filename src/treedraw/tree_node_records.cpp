/*
 * Builds a linked node graph from an array tree in a single constructor. The input is checked
 * first, then all records are allocated, linked by pointer, filled with branch values and flags,
 * and sized from the tips up. The object owns the records, so pointers handed out through the
 * reference list last only as long as it does.
 */
#include "treedraw/tree_node_records.h"

#include <string>

#include "common/errors.h"
#include "common/string_list.h"
#include "treedraw/tree_drawing_load.h"
#include "trees/tree_data.h"

namespace zova {

TTreeNodeRecords::TTreeNodeRecords(const TTreeData& Tree, const TStringList* Names) {
  const int32_t n = Tree.NoOfOTUs();
  if (n < 1) throw EZovaError("The tree has no taxa");
  if (Names && Names->Count() != n)
    throw EZovaError("The tree has " + std::to_string(n) + " taxa but " + std::to_string(Names->Count()) + " names");
  std::string why;
  // This check must precede the linking below, because at() indexes FNodes with des1 and des2
  // without a range check.
  if (!CheckTreeNodeArray(Tree, why)) throw EZovaError("The tree is damaged: " + why);
  // A rooted binary tree of n tips has n - 1 internal nodes: 4 taxa give 7 records.
  const int32_t nodes = 2 * n - 1;
  FNodes.reserve(static_cast<size_t>(nodes));
  for (int32_t k = 1; k <= nodes; ++k) {
    auto r = std::make_unique<TNode>();
    r->Index = k;
    r->IsOTU = k <= n;
    r->Size = r->IsOTU ? 1 : 0;
    r->SortValue = static_cast<uint32_t>(k);
    if (r->IsOTU && Names) r->Name = r->OriginalName = (*Names)[k - 1];
    FNodes.push_back(std::move(r));
  }
  // Takes the array tree's zero-based number, while Index is one-based: at(0) is the record with
  // Index 1.
  const auto at = [this](int32_t TreeIndex) { return FNodes[static_cast<size_t>(TreeIndex)].get(); };
  for (int32_t k = 0; k < n - 1; ++k) {
    const TNodeData d = Tree.GetNode(k);
    TpNode p = at(n + k);
    p->Des1 = at(d.des1);
    p->Des2 = at(d.des2);
    p->Des1->Anc = p->Des2->Anc = p;
    if (static_cast<size_t>(k) < Tree.GetInternalNodeLabels().size()) p->Name = Tree.GetInternalNodeLabel(k);
  }
  for (int32_t i = 0; i < nodes; ++i) {
    TpNode r = at(i);
    if (!r->Anc) FRoot = r;
    if (i < nodes - 1) {
      if (Tree.isBLen()) r->Branch.Length = Tree.GetBLen(i);
      if (Tree.isSE()) r->Branch.SE = Tree.GetSE(i);
      if (Tree.isStats()) r->Branch.Stats = Tree.GetStats(i);
    }
    const size_t at_i = static_cast<size_t>(i);
    if (at_i < Tree.DataCoverage().size()) r->DataCoverage = Tree.GetDataCoverage(i);
    if (i < n && at_i < Tree.OutgroupFlags().size()) r->Outgroup = Tree.IsOutgroupMember(i);
    if (i >= n && at_i < Tree.GeneDupEvents().size()) r->IsGeneDup = Tree.IsGeneDupEvent(i);
    if (i >= n && at_i < Tree.SpeciationEvents().size()) r->IsSpeciation = Tree.IsSpeciationEvent(i);
  }
  // Sizes bottom up, in reverse of a walk from the root (an explicit stack:
  // deep trees do not exhaust the call stack).
  std::vector<TpNode> order;
  // Parents enter order before their children, so the reverse pass finds both child sizes final.
  std::vector<TpNode> stack{FRoot};
  while (!stack.empty()) {
    TpNode v = stack.back();
    stack.pop_back();
    order.push_back(v);
    if (v->Des1) stack.insert(stack.end(), {v->Des1, v->Des2});
  }
  for (auto it = order.rbegin(); it != order.rend(); ++it)
    if ((*it)->Des1) (*it)->Size = (*it)->Des1->Size + (*it)->Des2->Size;
  FRefs.reserve(FNodes.size());
  for (const auto& r : FNodes) FRefs.push_back(r.get());
}

}  // namespace zova
