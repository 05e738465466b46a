// TTreeViewModel: a time tree of the divergence-time engine on the time-tree
// tab. The box's nodes are matched to the engine's by the taxa below them,
// so the times shown are the engine's whatever the order in which either
// numbers its inner nodes.

#include <algorithm>
#include <memory>

#include "common/errors.h"
#include "divtime/velocron_computer.h"
#include "treedraw/tree_box.h"
#include "treeexplorer/tree_view_model.h"
#include "trees/calibration_records.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova {

namespace {

// Engine node index of every box node (1-based; -1 where none matches).
std::vector<int32_t> MatchEngineNodes(const TTreeBoxDrawing& Box, const TVelocronComputer& Engine) {
  const int32_t n = Box.NoOfOTUs();
  std::vector<int32_t> match(static_cast<size_t>(Box.GetNoOfNodes()) + 1, -1);
  for (int32_t i = 1; i <= n; ++i) match[static_cast<size_t>(i)] = i - 1;
  for (int32_t i = n + 1; i <= Box.GetNoOfNodes(); ++i) {
    int32_t a = 0, b = 0;
    if (Box.FindTwoExtantTaxa(i, a, b)) match[static_cast<size_t>(i)] = Engine.FindMRCA(a - 1, b - 1);
  }
  return match;
}

}  // namespace

void TTreeViewModel::SetVelocronResult(std::unique_ptr<TTreeList> TimeTrees, std::unique_ptr<TVelocronComputer> Engine,
                                       bool Calibrated) {
  if (!TimeTrees || !Engine || Engine->Empty()) throw EZovaError("The time tree could not be shown: no times computed");
  if (TimeTrees->NoOfOTUs() != Engine->NoOfOtus())
    throw EZovaError("The time tree could not be shown: its taxa are not those the times were computed for");
  SetVelocronTrees(std::move(TimeTrees));
  VelocronComputer = std::move(Engine);
  TTreeBoxDrawing& box = *VelocronTree;
  box.SetIsTimes(true);
  box.ShowDivergenceTimes = true;
  box.ShowTimeScale = true;
  box.TimeUnit = Calibrated ? "Divergence Time" : "Relative Time";
  auto match = std::make_shared<std::vector<int32_t>>(MatchEngineNodes(box, *VelocronComputer));
  auto engineIndex = [match](int32_t Index) {
    return Index >= 0 && Index < static_cast<int32_t>(match->size()) ? (*match)[static_cast<size_t>(Index)] : -1;
  };
  box.DivTimeFunc = [this, engineIndex](int32_t Index) {
    const int32_t k = engineIndex(Index);
    return k < 0 || !VelocronComputer ? 0.0 : static_cast<double>(VelocronComputer->DivTime(k));
  };
  box.MinTimeFunc = [this, engineIndex](int32_t Index) {
    const int32_t k = engineIndex(Index);
    return k < 0 || !VelocronComputer ? 0.0 : static_cast<double>(VelocronComputer->MinDivTime(k));
  };
  box.MaxTimeFunc = [this, engineIndex](int32_t Index) {
    const int32_t k = engineIndex(Index);
    return k < 0 || !VelocronComputer ? 0.0 : static_cast<double>(VelocronComputer->MaxDivTime(k));
  };
  // Relative times are fractions of a substitution per site: the labels
  // take one decimal more than the time axis's step needs.
  double oldest = 0;
  for (int32_t i = box.NoOfOTUs() + 1; i <= box.GetNoOfNodes(); ++i) oldest = std::max(oldest, box.GetDivergenceTime(i));
  const double step = TTreeDrawing::NiceStep(oldest / 5);
  if (step > 0) box.DivTimeDecimals = TTreeDrawing::StepDecimals(step) + 1;
  DivizezoFlags.Include(tttVelocronMain);
}

void TTreeViewModel::RecalibrateDivizezo(const TCalibrations& Given) {
  if (OriTree->NamesAreChanged) throw EZovaError(MsgNoRecalibrationAfterRenaming);
  if (!HoldsTrees(OriTree)) throw EZovaError("There is no tree to time");
  const int32_t n = OriTree->NoOfOTUs();
  auto tree = std::make_unique<TTreeData>(n, true, false, false);
  OriTree->GetTreeData(*tree, false);
  for (int32_t i = 0; i < n; ++i) tree->SetIsOutgroupMember(i, OriTree->GetOutgroup(i + 1));
  const TStringList names = OriTree->GetTreeList()->OTUNameList();
  auto calibrations = std::make_unique<TCalibrations>();
  calibrations->Assign(Given);
  auto engine = std::make_unique<TVelocronComputer>();
  std::unique_ptr<TTreeData> times =
      engine->ComputeVelocronBLens(*tree, nullptr, names, *calibrations, VelocronComputer->GetMaxRateRatio());
  if (!times) throw EZovaError("The divizezo analysis failed: " + engine->GetMessages().Text());
  auto shown = std::make_unique<TTreeList>();
  shown->SetOTUNames(names);
  shown->SetIsRooted(true);
  shown->Add(std::move(times));
  SetVelocronResult(std::move(shown), std::move(engine), true);
  Calibrations = std::move(calibrations);
  DivizezoFlags.Include(tttVelocronLocal);
}

std::string TTreeViewModel::VelocronActionRefusal() {
  if (Tree && !Tree->GetIsOutgroup() && !Host().HasSequenceData()) {
    VelocronUnavailable = true;
    return MsgVelocronNeedsWizard;
  }
  if (OriTree->NamesAreChanged) return MsgNoVelocronAfterRenaming;
  return {};
}

}  // namespace zova
