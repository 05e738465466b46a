#include "treedraw/tree_drawing_load.h"

#include <fmt/format.h>

#include "common/errors.h"
#include "treedraw/tree_drawing.h"
#include "trees/tree_data.h"

namespace zova {

void AssignTreeData(TTreeDrawing& Drawing, const TTreeData& Tree, const std::vector<std::string>& Names) {
  const int32_t n = Tree.NoOfOTUs();
  if (static_cast<int32_t>(Names.size()) != n)
    throw EZovaError(fmt::format("The tree has {} taxa but {} names were given", n, Names.size()));
  // The node array must link every node exactly once below one root.
  std::vector<int32_t> parents(static_cast<size_t>(2 * n - 1), 0);
  for (int32_t k = 0; k <= n - 2; ++k) {
    const TNodeData d = Tree.GetNode(k);
    for (int32_t c : {d.des1, d.des2}) {
      if (c < 0 || c >= 2 * n - 1 || c == n + k || ++parents[static_cast<size_t>(c)] > 1)
        throw EZovaError(fmt::format("The tree's node {} has an invalid descendant {}", n + k, c));
    }
  }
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
  for (int32_t k = 0; k <= n - 2; ++k) {
    TpNode node = Drawing.GetNode(n + 1 + k);
    const TNodeData d = Tree.GetNode(k);
    node->Des1 = Drawing.GetNode(d.des1 + 1);
    node->Des2 = Drawing.GetNode(d.des2 + 1);
    node->Des1->Anc = node;
    node->Des2->Anc = node;
    node->DataCoverage = Tree.GetDataCoverage(k);
  }
  for (int32_t j = 0; j < 2 * n - 1; ++j) {
    TpNode node = Drawing.GetNode(j + 1);
    if (j < static_cast<int32_t>(Tree.GeneDupEvents().size())) node->IsGeneDup = Tree.IsGeneDupEvent(j);
    if (j < static_cast<int32_t>(Tree.SpeciationEvents().size())) node->IsSpeciation = Tree.IsSpeciationEvent(j);
    if (j >= 2 * n - 2) continue;
    node->Branch.Length = Tree.GetBLen(j);
    node->Branch.SE = Tree.GetSE(j);
    node->Branch.Stats = Tree.GetStats(j);
    node->Branch.StatsStdDev = Tree.GetStatsStdDev(j);
    node->Branch.MeanBcl = Tree.GetMeanBcl(j);
  }
  Drawing.InitTree();
  Drawing.SetClusterWidth(Drawing.Root());
  Drawing.SetClusterHeight();
  Drawing.SetAttrIndex();
}

}  // namespace zova
