// Clock trees of the likelihood analysis: the current tree made into a
// clock tree (heights fitted by likelihood, or the divergence-time
// engine's relative times), the way back to the tree without a clock, and
// anchoring on calibrations.

#include "common/errors.h"
#include "divtime/velocron_computer.h"
#include "likelihood/likelihood_tree.h"
#include "likelihood/model_factory.h"
#include "mlanalysis/ml_tree_analyzer.h"
#include "trees/tree_data.h"

namespace zova {

void TMLTreeAnalyzer::MakeClockTree(TTreeData& Tree, long double MaxRateRatio, const TStringList& Names) {
  if (!MLTree) Initialize();
  if (!MLTree) throw EZovaError("The analysis has no likelihood tree");
  if (!NonClockTree) {
    NonClockTree = std::make_unique<TTreeData>(GetNoOfSeqs(), true, true, false);
    MLTree->GetTreeData(*NonClockTree);
    NonClockModel = CopyModel(Model.get());
  }
  MLTree->SetNeedsRootedOnOutgroup(NeedsRootByOutgroup);
  const TCheckCancelFunc Cancel = CheckCancel;
  CheckCancel = nullptr;  // the callback serves one clock tree
  MLTree->MakeClockTree(Tree, FIsGlobalClock, Cancel, SamplingTimes, MaxRateRatio);
  if (FIsGlobalClock) {
    // The engine takes the fitted clock tree, so its times and tables are
    // the fitted heights (an ultrametric tree keeps its heights there).
    TTreeData Copy(GetNoOfSeqs(), true, true, false);
    Copy.Assign(Tree);
    for (int32_t i = 0; i < GetNoOfSeqs() && i < Names.Count(); ++i)
      Copy.SetIsOutgroupMember(i, Tree.IsOutgroupMember(i));
    MLTree->Clock().ComputeVelocronBLens(Copy, MaxRateRatio);
  }
}

void TMLTreeAnalyzer::MakeClockTree(TTreeData& Tree, TStringList& ExportList, const TStringList& Names,
                                    const std::vector<std::string>& NodeLabels, long double MaxRateRatio) {
  MakeClockTree(Tree, MaxRateRatio, Names);
  if (MLTree->VelocronComputer && !MLTree->VelocronComputer->Empty())
    MLTree->VelocronComputer->GenerateClockTreeExport(ExportList, Names, &NodeLabels);
}

void TMLTreeAnalyzer::MakeNonClockTree() {
  if (NonClockTree && MLTree) {
    Model->Assign(*NonClockModel);
    MLTree->InitNodeData(*NonClockTree);
    MLTree->Initialize(false, true);
  } else {
    Optimize();
  }
}

std::vector<long double> TMLTreeAnalyzer::GetVelocronTimes() const {
  std::vector<long double> Times;
  if (!MLTree || !MLTree->VelocronComputer) return Times;
  const TVelocronComputer& E = *MLTree->VelocronComputer;
  for (int32_t i = 0; i < E.NumNodes(); ++i) Times.push_back(E.NodeHeight(i));
  return Times;
}

bool TMLTreeAnalyzer::AnchorClockTree(TTreeData& Tree, std::vector<long double>& MinTimes, std::vector<long double>& MaxTimes,
                                      long double MaxRateRatio) {
  struct TClearBootTable {
    TGammaRateVariationModel* M;
    ~TClearBootTable() {
      if (M) M->SetBootTable(nullptr);
    }
  } Clear{Model.get()};
  if (!MLTree) Initialize();
  if (!MLTree->AnchorClockTree(Tree, MinTimes, MaxTimes, MaxRateRatio))
    throw EZovaError(
        "Failed to anchor the divizezo due to invalid calibrations. At least one max time calibration is less than "
        "the min time calibration of a descendent node");
  return true;
}

bool TMLTreeAnalyzer::AnchorExistingClockTree(TTreeData& Tree, std::vector<long double>& MinTimes, std::vector<long double>& MaxTimes,
                                              long double MaxRateRatio) {
  if (!MLTree) return false;
  return MLTree->AnchorClockTree(Tree, MinTimes, MaxTimes, MaxRateRatio);
}

}  // namespace zova
