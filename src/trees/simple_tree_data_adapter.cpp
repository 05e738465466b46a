#include "trees/simple_tree_data_adapter.h"

#include <fmt/format.h>

#include <cmath>

#include "common/errors.h"
#include "trees/tree_data.h"

namespace zova {

void TSimpleTreeDataAdapter::SetTreeData(const TTreeData& Tree, bool IsRooted, const TStringList& Names,
                                         bool /*Flag*/) {
  const int32_t n = Tree.NoOfOTUs();
  const int32_t N = 2 * n - 1;
  FNodes.clear();
  FRoot = nullptr;
  for (int32_t i = 0; i < N; ++i) {
    auto p = std::make_unique<TSimpleTreeNode>();
    p->NodeIndex = i;
    p->IsOtu = i < n;
    if (i < n) {
      p->OtuName = i < Names.Count() ? Names.Get(i) : std::string();
      p->Size = 1;
      p->IsOutgroup = Tree.IsOutgroupMember(i);
    }
    if (i < N - 1) {
      p->BLen = Tree.GetBLen(i);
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
      if (d < 0 || d >= N || d == n + i || FNodes[static_cast<size_t>(d)]->Ancestor)
        throw EZovaError(fmt::format("invalid tree: node {} has descendant {}", n + i, d));
      FNodes[static_cast<size_t>(d)]->Ancestor = Parent;
    }
    Parent->Des1 = FNodes[static_cast<size_t>(Nd.des1)].get();
    Parent->Des2 = FNodes[static_cast<size_t>(Nd.des2)].get();
  }
  for (const auto& p : FNodes) {
    if (p->Ancestor) continue;
    if (FRoot) throw EZovaError("invalid tree: more than one root");
    FRoot = p.get();
  }
  if (!FRoot || FRoot->IsOtu) throw EZovaError("invalid tree: no root");
  // The root's own branch values mean nothing.
  FRoot->BLen = FRoot->SE = FRoot->Stats = FRoot->StatsStdDev = FRoot->MeanBcl = 0.0;
  if (!IsRooted) {
    TSimpleTreeNode* a = FRoot->Des1;
    TSimpleTreeNode* b = FRoot->Des2;
    a->BLen += b->BLen;
    a->SE = a->SE + b->SE;
    b->BLen = 0.0;
    b->SE = 0.0;
  }
}

TSimpleTreeNodeArray TSimpleTreeDataAdapter::GetSimpleTreeReference() const {
  TSimpleTreeNodeArray Result;
  Result.reserve(FNodes.size());
  for (const auto& p : FNodes) Result.push_back(p.get());
  return Result;
}

}  // namespace zova
