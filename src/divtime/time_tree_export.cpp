/*
 * Turns a time tree into NEXUS lines. The adapter's tree is copied into tree data that builds a
 * second tree, whose nodes are paired by index with the adapter's own nodes to take their heights
 * and bounds before the text is generated.
 */
#include "divtime/time_tree_export.h"

#include <fmt/format.h>

#include "common/errors.h"
#include "divtime/velocron_computer.h"
#include "trees/node_time_data.h"
#include "trees/simple_tree_data_adapter.h"
#include "trees/tree_data.h"

namespace zova {

std::vector<std::string> ExportDiviZezoToNexusStrings(const TSimpleTreeDataAdapter& Adapter, const TStringList& Names,
                                                      bool DivTimes) {
  TTreeData Tree(Adapter.NoOfOtus(), true, true, false);
  Adapter.GetTreeData(Tree);
  TVelocronComputer E;
  E.SetNodeData(Tree);
  const TSimpleTreeNodeArray Nodes = Adapter.GetSimpleTreeReference();
  for (int32_t i = 0; i < E.NumNodes() && i < static_cast<int32_t>(Nodes.size()); ++i) {
    TVelocronTreeNode& v = *E.GetNode(i);
    const TSimpleTreeNode& a = *Nodes[static_cast<size_t>(i)];
    long double h = 0, lo = 0, hi = 0;
    if (!a.IsOtu) {
      // The cast is unchecked: the object attached to an internal node must be a
      // TMultiSampleNodeTimeData, and only a null one is caught. Tips skip this and stay at 0.
      auto* t = static_cast<TMultiSampleNodeTimeData*>(a.MyObject);
      if (!t) throw EZovaError(fmt::format("Node {} of the time tree has no times", i + 1));
      h = DivTimes ? t->DivTime() : t->Velocron();
      lo = DivTimes ? t->MinDivTime() : t->MinVelocron();
      hi = DivTimes ? t->MaxDivTime() : t->MaxVelocron();
    }
    v.SetHeight(h);
    v.SetMinH(lo);
    v.SetMaxH(hi);
  }
  return E.GenerateNexusVelocronExport(Names, false, false, false);
}

}  // namespace zova
