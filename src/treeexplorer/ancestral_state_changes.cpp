// The changes-list and all-sites exports through the analyses' exporters.

#include "treeexplorer/ancestral_state_changes.h"

#include "mlanalysis/ml_ancestral_states_exporter.h"
#include "mlanalysis/ml_tree_analyzer.h"
#include "mlanalysis/parsimony_ancestral_states_exporter.h"
#include "trees/anc_states_export_header.h"
#include "trees/tree_list.h"

namespace zova {

namespace {

// Adapts the plain shape to the interface the likelihood exporter reads. It keeps a reference, not
// a copy, so the shape must outlive the view.
class TShapeView final : public IAncStatesTreeView {
 public:
  explicit TShapeView(const TAncTreeShape& Shape) : FShape(Shape) {}
  // Entry 0 of Parent is a placeholder, hence the minus one: a Parent of 6 entries describes nodes
  // 1 to 5.
  int32_t GetNoOfNodes() const override { return static_cast<int32_t>(FShape.Parent.size()) - 1; }
  // The checked access raises std::out_of_range for a node number outside the vector instead of
  // reading past it.
  int32_t GetAncestorNodeNumber(int32_t Node) const override { return FShape.Parent.at(static_cast<size_t>(Node)); }
  std::string GetOTUName(int32_t Node) const override { return FShape.Names.at(static_cast<size_t>(Node)); }
  int32_t GetMaxSiteIndex() const override { return FShape.MaxSiteIndex; }

 private:
  const TAncTreeShape& FShape;
};

}  // namespace

bool ExportMLChangesList(TMLTreeAnalyzer& Analyzer, const TAncTreeShape& Tree, const std::string& DisplayMode,
                         TExportType Kind, const std::string& FileName, const std::vector<int32_t>& SiteIndices) {
  const TShapeView view(Tree);
  // The exporter receives the view's address. Declaring the view first means it is destroyed after
  // the exporter, so the pointer stays valid throughout the export.
  TMLAncestralStatesExporter x(Analyzer, &view, DisplayMode);
  return x.ExportChangesList(Kind, FileName, SiteIndices);
}

bool ExportParsimonyChangesList(TAncStatesExportHeader& Header, TComputeParsimInfo& States, const TTreeList& TreeList,
                                const TTreeData& Tree, int32_t NoOfOTUs, int32_t NoOfNodes, bool UseIupacCodes,
                                const std::string& DataFileName, TExportType Kind, const std::string& FileName,
                                const std::vector<int32_t>& SiteIndices) {
  TParsimonyAncestralStatesExporter x(Header, States, TreeList, Tree, NoOfOTUs, NoOfNodes, UseIupacCodes);
  // Set before the export starts, since the constructor does not take the data file name.
  x.DataFileName = DataFileName;
  return x.ExportChangesList(Kind, FileName, SiteIndices);
}

bool ExportParsimonyAllSites(TAncStatesExportHeader& Header, TComputeParsimInfo& States, int32_t NoOfOTUs,
                             int32_t NoOfNodes, bool UseIupacCodes, const std::string& DataFileName, TExportType Kind,
                             const std::string& FileName, const std::vector<int32_t>& SiteIndices) {
  // This constructor overload takes States before Header and gets no tree, whereas the one in
  // ExportParsimonyChangesList takes Header first and needs the tree list and tree.
  TParsimonyAncestralStatesExporter x(States, Header, NoOfOTUs, NoOfNodes, UseIupacCodes);
  x.DataFileName = DataFileName;
  return x.ExportStates(Kind, FileName, SiteIndices);
}

}  // namespace zova
