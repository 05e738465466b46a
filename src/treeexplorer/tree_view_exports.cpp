// TTreeViewModel: what goes out of the window as text: Newick options and
// texts, and the pairwise distances between the leaves of the shown tree.

#include <vector>

#include "analysis/analysis_info.h"
#include "analysis/analysis_kinds_text.h"
#include "analysis/dist_pack.h"
#include "common/errors.h"
#include "data/data_services.h"
#include "data/otu_info.h"
#include "results/caption_engine/legend_generator.h"
#include "mlanalysis/ml_tree_analyzer.h"
#include "results/matrix/display_matrix.h"
#include "treedraw/custom_divizezo_box.h"
#include "treedraw/tree_box.h"
#include "treeexplorer/tree_distances.h"
#include "treeexplorer/tree_view_model.h"
#include "trees/tree_data.h"

namespace zova {

TNewickExportOptions TTreeViewModel::GetNewickExportOptions() const {
  TNewickExportOptions o;
  if (!Tree) return o;
  const bool timeBox = Tree == VelocronTree || (CustomDivizezoBox && Tree == CustomDivizezoBox);
  o.BranchLengths = Tree->HasNonZeroBranchLength() && !timeBox && Tree != BootTree;
  o.BootstrapValues = Tree->GetIsStats();
  o.BootstrapStdDev = Tree->GetIsStatsStdDev();
  o.NodeLabels = Tree->GetHasInternalNodeLabels();
  o.GeneDuplications = Tree->GeneDupsPresent();
  o.Speciations = Tree->HasSpeciations;
  o.RelativeTimes = timeBox;
  // Calibrated nodes, or tips timed on their sampling dates, give times in
  // the calibrations' unit.
  o.DivergenceTimes =
      Tree == VelocronTree && (VelocronTree->NumCalibrations() > 0 || VelocronTree->IsSamplingTimes);
  o.QuotedNodeLabels = true;
  return o;
}

std::string TTreeViewModel::CurrentTreeNewick(const TNewickExportOptions& Options) const {
  if (!Tree) return {};
  // A little-bootstraps time tree writes its ingroup with time lengths,
  // whatever the options say.
  if (CustomDivizezoBox && Tree == CustomDivizezoBox)
    if (const auto* Box = dynamic_cast<const TCustomDivizezoDrawing*>(CustomDivizezoBox)) return Box->GetNewickNoOutgroup();
  if (Tree == VelocronTree && ShowsLbsTimeTree()) return LbsTimeTree->GetNewickNoOutgroup(LbsTimeTree->HasCalibrations());
  if (Tree == VelocronTree) return TimeTreeNewick(Options.DivergenceTimes);
  return Tree->GetNewickTree(Options);
}

std::string TTreeViewModel::OnScreenTreeNewick() const {
  if (JustRootingATree) return {};
  TTreeBoxDrawing* box = Tree;
  if (!box || box == VelocronTree || (CustomDivizezoBox && box == CustomDivizezoBox)) box = OriTree;
  if (!HoldsTrees(box)) return {};
  TNewickExportOptions o;
  o.BranchLengths = box->HasNonZeroBranchLength() && box != BootTree;
  return box->GetNewickTree(o);
}

std::string TTreeViewModel::TimeTreeNewick(bool DivergenceTimes) const {
  const TAnalysisInfo* info = FAnalysisInfo.get();
  TStringList names;
  if (info && info->MyOtuNames.Count() > 0)
    names = info->MyOtuNames;
  else if (Tree)
    Tree->GetOTUNames(names);
  // The window's engine for its own time tree, a little-bootstraps run or a
  // run without a likelihood fit; the likelihood analyzer's otherwise. An
  // engine that holds no time tree leaves it to the analyzer.
  const bool own = DivizezoFlags.Contains(tttVelocronLocal) || !FMLAnalyzer || (info && info->IsSubsampling);
  if (own && VelocronComputer && (!VelocronComputer->Empty() || !FMLAnalyzer))
    return VelocronComputer->ChronoraToNewickString(names, DivergenceTimes);
  if (!FMLAnalyzer) throw EZovaError("No time tree is available");
  return FMLAnalyzer->ChronoraToNewickString(names, DivergenceTimes);
}

TStringList TTreeViewModel::AllTreesNewick(const TNewickExportOptions& Options) const {
  if (!Tree) return {};
  return Tree->GetAllNewickTrees(Options);
}

TDistanceMatrix TTreeViewModel::PairwiseDistances(TStringList& Names) const {
  if (!Tree || !Tree->GetIsBranchLength())
    throw EZovaError("Cannot compute pairwise distances because the active tree does not have branch lengths.");
  TTreeData tree(Tree->NoOfOTUs(), true, false, false);
  Names.Clear();
  if (Tree == VelocronTree) {
    Tree->GetTreeDataNoOutgroup(tree, Names, !Tree->IsSamplingTimes);
  } else {
    Tree->GetTreeData(tree, false);
    Tree->GetOTUNames(Names);
  }
  return LeafPairDistances(tree, Tree->IsRooted, Tree == VelocronTree);
}

std::unique_ptr<TD_DisplayMatrix> TTreeViewModel::PairwiseDistanceTable() const {
  TStringList names;
  TDistanceMatrix d = PairwiseDistances(names);
  const int32_t n = d.NoOfTaxa();
  auto m = std::make_unique<TD_DisplayMatrix>();
  m->FDisplayKind = gdPairwise;
  m->SetNoOfTaxa(n);
  for (int32_t i = 0; i < n && i < names.Count(); ++i) m->SetTaxonName(i, names[i]);
  const TAnalysisInfo* info = FAnalysisInfo.get();
  if (info && info->NoOfGps > 0) {
    // On a time tree the outgroup's rows are left out: row k is the k-th
    // taxon outside the outgroup.
    const TOtuInfoList& taxa = info->MyUsedOtuInfos;
    const bool timeTree = Tree == VelocronTree;
    int32_t row = 0;
    for (size_t t = 0; t < taxa.size() && row < n && static_cast<int32_t>(t) < info->NoOfSeqs; ++t) {
      if (timeTree && taxa[t]->IsOutgroupMember) continue;
      m->SetGpName(row++, taxa[t]->GetGpName());
    }
    m->SetNoOfGps(info->NoOfGps);
  }
  m->FNxNDist = std::move(d);
  m->FTitle = FAnalysisInfo ? FDataTitle : DataHost().GetDataTitle();
  m->FValueLabel = "d";
  m->FMethodName = IsVelocronTree() ? "Pairwise divergence times" : "Patristic distances";
  m->Initialize();
  if (info) {
    TLegendGenerator& caption = m->LegendGenerator();
    if (caption.LoadTemplateFromFile("Pairwise_Times_Matrix.htm")) {
      caption.AssignData("Operation", DistTreeDlgOptionName(info->InitialUsrOperation));
      caption.AssignData("IsLinearized", Tree == VelocronTree ? "True" : "False");
      caption.BindData(info->MyDistPack.get());
      caption.BindData(m.get());
      caption.BindData(info);
    }
  }
  return m;
}

}  // namespace zova
