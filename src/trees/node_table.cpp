/*
 * Turns one tree of the copied list into text lines: a header, one row per taxon, then one row per
 * interior node. Each call converts the tree afresh into linked nodes, measures the label column,
 * decides which support columns exist, and builds all rows from those decisions so that the cells
 * line up. Saving to a file runs the same generation first.
 */
#include "trees/node_table.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>

#include "common/errors.h"
#include "common/taxon_names.h"

namespace zova {

TTabularTreeExport::TTabularTreeExport(const TTreeList& TreeList) { FTreeList.Assign(TreeList); }

void TTabularTreeExport::Initialize(const TTreeData& Tree, const TStringList& Names, bool IsRooted) {
  // FAdapter and FNodes are both overwritten here, so FNodes describes only the tree converted
  // last.
  FAdapter = std::make_unique<TSimpleTreeDataAdapter>();
  FAdapter->SetTreeData(Tree, IsRooted, Names, false);
  FNodes = FAdapter->GetSimpleTreeReference();
}

TStringList TTabularTreeExport::GenerateTabularTreeExport(int32_t TreeIndex, bool IncludeBLen) {
  const TTreeData& tree = *FTreeList.Items(TreeIndex);
  Initialize(tree, FTreeList.OTUNameList(), FTreeList.isRooted());
  const int32_t n = tree.NoOfOTUs();
  // A bifurcating rooted tree of n taxa has 2n - 1 nodes; both row loops index FNodes up to that
  // count without further checks.
  if (static_cast<int32_t>(FNodes.size()) < 2 * n - 1) throw EZovaError("The tree could not be converted into nodes");
  const std::vector<std::string>* labels =
      tree.HasInternalNodeLbls() ? FTreeList.GetInternalNodeLabelsForTree(TreeIndex) : nullptr;

  size_t longest = 0;
  for (const auto& s : FTreeList.OTUNameList()) longest = std::max(longest, s.size());
  if (labels)
    for (const auto& s : *labels) longest = std::max(longest, s.size());
  // The width follows the longest label within limits: 14 characters give 15, 20 give 23, and 101
  // give 100.
  const int32_t w = longest > 100 ? 100 : longest < 15 ? 15 : static_cast<int32_t>(longest) + 3;

  // MaxStats is the divisor of the support percentage below, so a zero maximum drops the column.
  // The other two support columns depend on this one.
  const bool medBcl = tree.isStats() && FTreeList.MaxStats() > 0;
  const bool seCol = medBcl && tree.isSE();
  const bool avgBcl = medBcl && tree.HasMeanBcl();

  TStringList lines;
  lines.Reserve(2 * n);
  std::string line = MakePrettyTaxonNameString("NodeLabel", w) + "\t";
  for (const char* h : {"NodeId", "Des1", "Des2"}) line += fmt::format("{:>6}\t", h);
  if (IncludeBLen) line += fmt::format("{:>16}\t", "BLen");
  if (medBcl) line += fmt::format("{:>16}\t", "Med BCL");
  if (seCol) line += fmt::format("{:>16}\t", "SE(Med BCL)");
  if (avgBcl) line += fmt::format("{:>16}\t", "Avg BCL");
  lines.Add(line);

  // Row k pairs node k with taxon name k, which relies on the taxa coming first in FNodes, in list
  // order.
  for (int32_t k = 0; k < n; ++k) {
    const TSimpleTreeNode& node = *FNodes[static_cast<size_t>(k)];
    line = MakePrettyTaxonNameString(FTreeList.GetOTUName(k), w) + "\t";
    line += fmt::format("{:>6}\t{:>6}\t{:>6}\t", node.NodeIndex + 1, "-", "-");
    if (IncludeBLen) line += fmt::format("{:>16.6f}\t", node.BLen);
    // Taxa have no support values; dashes keep their rows as wide as the header.
    for (bool present : {medBcl, seCol, avgBcl})
      if (present) line += fmt::format("{:>16}\t", "-");
    lines.Add(line);
  }
  for (int32_t k = n; k < 2 * n - 1; ++k) {
    const TSimpleTreeNode& node = *FNodes[static_cast<size_t>(k)];
    std::string label = "-";
    // Interior labels are stored from 0, after the taxa: with n = 5, NodeIndex 7 reads slot 2 and
    // is shown as node 8.
    const int32_t slot = node.NodeIndex - n;
    if (labels && slot >= 0 && slot < static_cast<int32_t>(labels->size()) &&
        !(*labels)[static_cast<size_t>(slot)].empty())
      label = (*labels)[static_cast<size_t>(slot)];
    line = MakePrettyTaxonNameString(label, w) + "\t";
    // Shown numbers start at 1, so 0 can stand for an absent child.
    line += fmt::format("{:>6}\t{:>6}\t{:>6}\t", node.NodeIndex + 1, node.Des1 ? node.Des1->NodeIndex + 1 : 0,
                        node.Des2 ? node.Des2->NodeIndex + 1 : 0);
    if (IncludeBLen) line += fmt::format("{:>16.6f}\t", node.BLen);
    // Support is a percentage of the list's maximum: 45 out of 50 prints 90.
    if (medBcl) line += fmt::format("{:>16.6f}\t", node.Stats / FTreeList.MaxStats() * 100);
    if (seCol) line += fmt::format("{:>16.6f}\t", node.SE);
    if (avgBcl) line += fmt::format("{:>16.6f}\t", node.MeanBcl);
    lines.Add(line);
  }
  return lines;
}

bool TTabularTreeExport::ExportTreeTabular(int32_t TreeIndex, const std::string& FileName, bool IncludeBLen) {
  const TStringList lines = GenerateTabularTreeExport(TreeIndex, IncludeBLen);
  lines.SaveToFile(FileName);
  std::error_code ec;
  // The error_code form does not throw; a failed query counts as false.
  return std::filesystem::exists(FileName, ec);
}

}  // namespace zova
