// TAnalysisPrefs: the little-bootstrap rows (offered only while subsampling
// analyses are enabled), the model-selection approach rows and the clock and
// divergence-time rows of the user-tree kinds, with the rules that switch
// them on and off.

#include <fmt/format.h>

#include "analysis/analysis_prefs.h"
#include "common/errors.h"
#include "common/zova_switches.h"

namespace zova {

// SetStateForLittleBootstrapParams uses this list as its gate: for a kind that is not listed, it
// returns before changing a subsampling row. A kind added here also needs the rows that method
// switches by name, so extend the two together.
bool TAnalysisPrefs::OperationSupportsSubsamplingApproach(TDistTreeDlgOption Kind) {
  switch (Kind) {
    case dtdoMLModelTest:
    case dtdoMLTree:
    case dtdoMLTsTvBias:
    case dtdoMLGammRates:
    case dtdoMLComputeUserTreeBLens:
    case dtdoVelocronML:
      return true;
    default:
      return false;
  }
}

// A kind listed here must have a Verify Result row, because the state method sets that row without
// looking for it first. dtdoVelocronML has such a row too, but it is switched by its own check
// there.
bool TAnalysisPrefs::OperationSupportsSubsamplingDoubleCheck(TDistTreeDlgOption Kind) {
  return Kind == dtdoMLModelTest || Kind == dtdoMLTree;
}

// ---- Rows ----

void TAnalysisPrefs::AddLittleBootstrapTestRows() {
  const bool Proto = IsPrototyper;
  AddNamedPickList("Test of Phylogeny", "LittleBootPickList");
  // The flags given while adding rows are starting states only. SetStateForLittleBootstrapParams
  // later turns Subsamples, Replicates/subsample and Subsample size (%) on or off from the chosen
  // test.
  AddIntegerSetting("Bootstrap Replicates", true, false);
  AddIntegerSetting("Subsamples", false, true, SubsamplingHint(1));
  AddIntegerSetting("Replicates/subsample", false, true, SubsamplingHint(2));
  AddFloatSetting("Subsample size (%)", Proto, !Proto, SubsamplingHint(3));
  if (IsDeveloper) {
    AddIntegerSetting("Max No. of Sites Per Sample", Proto, !Proto, SubsamplingHint(4));
    AddFloatSetting("Sample Size Factor", true, false, SubsamplingHint(5));
    AddNamedPickList("Target Precision", "TargetPrecStdDevPickList", SubsamplingHint(6));
    AddNamedPickList("Skip Optimal Replicate Check", "YesNoPickList", SubsamplingHint(7));
  }
  AddNamedPickList("Verify Result", "YesNoFastSlowPickList", SubsamplingHint(8));
  // This runs after the rows above are in place, and for developers only, since the Max No. of
  // Sites Per Sample row exists only for them.
  if (IsDeveloper) UpdateMaxSitesPerSample();
}

void TAnalysisPrefs::AddLittleBootstrapApproachRows() {
  const bool Proto = IsPrototyper;
  AddHeaderRow("Scope");
  AddNamedPickList("Approach", "LittleBootUserTreePickList");
  // Other kinds get no count rows here. ApplyLittleBootstrapPanel copes with that by returning
  // when it finds no row of the given caption.
  if (FOperation == dtdoMLComputeUserTreeBLens) {
    AddIntegerSetting("Subsamples", false, true, SubsamplingHint(9));
    AddIntegerSetting("Replicates/subsample", false, true, SubsamplingHint(10));
  }
  AddFloatSetting("Subsample size (%)", Proto, !Proto, SubsamplingHint(11));
  if (IsDeveloper) {
    AddIntegerSetting("Max No. of Sites Per Sample", Proto, !Proto, SubsamplingHint(12));
    AddFloatSetting("Sample Size Factor", false, true, SubsamplingHint(5));
    AddNamedPickList("Target Precision", "TargetPrecStdDevPickList", SubsamplingHint(6));
    AddNamedPickList("Skip Optimal Replicate Check", "YesNoPickList", SubsamplingHint(7));
    UpdateMaxSitesPerSample();
  }
}

void TAnalysisPrefs::AddModelSelectionRows() {
  AddHeaderRow("Scope");
  // With subsampling disabled there is no percentage or Verify Result row, so
  // SetStateForModelSelectionParams has to stop before it reaches them. The two threshold rows
  // exist either way.
  if (EnableSubsamplingAnalyses) {
    AddNamedPickList("Approach", "opsModelSelectionApproachPickList", SubsamplingHint(18));
    AddFloatSetting("Subsample size (%)", IsPrototyper, !IsPrototyper, SubsamplingHint(19));
    AddNamedPickList("Verify Result", "YesNoFastSlowPickList", SubsamplingHint(20));
  } else {
    AddNamedPickList("Approach", "opsModelSelectionApproachPickListZova12", SubsamplingHint(21));
  }
  AddIntegerSetting("BIC Threshold", false, true, SubsamplingHint(22));
  AddIntegerSetting("AICc Threshold", false, true, SubsamplingHint(23));
}

void TAnalysisPrefs::AddClockRows() {
  const TDistTreeDlgOption k = FOperation;
  const bool Proto = IsPrototyper;
  // The header is decided apart from the rows because some kinds, such as dtdoVelocronBLens, get
  // the header but no Clock Type row.
  switch (k) {
    case dtdoMLClockTest:
    case dtdoMLClockTestLocal:
    case dtdoVelocronML:
    case dtdoVelocronBLens:
    case dtdoVelocronLS:
    case dtdoRatelinkBlens:
    case dtdoRatelinkML:
    case dtdoEpML:
    case dtdoVcdtML:
    case dtdoVcdtLS:
    case dtdoVcdtBlens:
      AddHeaderRow("Velocron Settings");
      break;
    default:
      break;
  }
  if (k == dtdoMLClockTest) {
    AddStringSetting("Clock Type", "Global clocks", true, true);
  } else if (k == dtdoVelocronML) {
    AddStringSetting("Clock Type", "Relative Rates", true, true);
    if (EnableSubsamplingAnalyses) {
      AddNamedPickList("Variance Estimation Method", "StdErrLbsAnalPickList", SubsamplingHint(17));
      AddIntegerSetting("Subsamples", false, true, SubsamplingHint(14));
      AddIntegerSetting("Replicates/subsample", false, true, SubsamplingHint(15));
      AddFloatSetting("Subsample size (%)", Proto, !Proto, SubsamplingHint(16));
      if (IsDeveloper) {
        AddIntegerSetting("Max No. of Sites Per Sample", Proto, !Proto, SubsamplingHint(12));
        AddFloatSetting("Sample Size Factor", false, true, SubsamplingHint(5));
        AddNamedPickList("Target Precision", "TargetPrecStdDevPickList", SubsamplingHint(6));
        AddNamedPickList("Skip Optimal Replicate Check", "YesNoPickList", SubsamplingHint(7));
      }
      AddNamedPickList("Verify Result", "YesNoFastSlowPickList", SubsamplingHint(13));
      if (IsDeveloper) UpdateMaxSitesPerSample();
    } else {
      // Here the method is fixed text instead of a pick list, so the row cannot turn into
      // "Subsampling (fast)".
      AddStringSetting("Variance Estimation Method", "Analytical method", true, true);
      AddStringSetting("Statistical Method", "Maximum Likelihood", true, true);
    }
  } else if (k == dtdoVelocronLS || k == dtdoVcdtLS) {
    AddStringSetting("Clock Type", "Relative Rates", true, true);
  } else if (k == dtdoRatelinkML) {
    AddStringSetting("Clock Type", "Relative Rate Framework", true, true);
  } else if (k == dtdoVcdtML) {
    AddStringSetting("Clock Type", "Relative Rates", true, true);
    AddStringSetting("Variance Estimation Method", "Analytical method", true, true);
  }
  // This stands outside the chain above, so the row is added for whatever kind the method is
  // called with, even one without the header.
  if (IsDeveloper || Proto) AddIntegerSetting("Max Relative Rate Ratio", false, true);
}

void TAnalysisPrefs::UpdateClockRows() {
  if (HasSetting("Clock Stringency Type")) {
    const bool NoClock = IsCurrentSetting("Assume Molecular Clock", "No");
    // The first flag stays true whatever the clock choice; only applicability follows it. "No"
    // gives (true, false), another choice gives (true, true).
    SetRowState("Clock Stringency Type", true, !NoClock);
  }
  const TDistTreeDlgOption k = FOperation;
  if (HasSetting("Variance Estimation Method") && (k == dtdoVelocronML || k == dtdoRatelinkML || k == dtdoVcdtML)) {
    // The remembered value must be restored before the states are set, because
    // IsLittleBootstrapsChosen reads this row. The other two kinds need no state pass, as they do
    // not support subsampling.
    TakeRemembered("Variance Estimation Method");
    if (k == dtdoVelocronML) SetStateForLittleBootstrapParams();
  }
  if ((IsDeveloper || IsPrototyper) && HasSetting("Max Relative Rate Ratio")) TakeRemembered("Max Relative Rate Ratio");
}

// ---- States ----

bool TAnalysisPrefs::IsLittleBootstrapsChosen() const {
  // The first of these rows that exists decides alone. If Test of Phylogeny is present with
  // another value, the answer is false, whatever Variance Estimation Method or Approach says.
  if (HasSetting("Test of Phylogeny")) return IsCurrentSetting("Test of Phylogeny", "Little Bootstraps (fast)");
  if (HasSetting("Variance Estimation Method"))
    return IsCurrentSetting("Variance Estimation Method", "Subsampling (fast)");
  if (HasSetting("Approach")) return IsCurrentSetting("Approach", "Subsampling (fast)");
  return false;
}

// Keeps a row and its spin editor in step: the panel's visibility is read back from the row after
// its state is set. If the row is missing, the visibility flag keeps its old value.
void TAnalysisPrefs::ApplyLittleBootstrapPanel(TEllipsisPanel Panel, const std::string& Caption, bool Applicable) {
  TAnalysisSetting* Row = CurrentOption(Caption);
  if (!Row) return;
  Row->SetState(!Applicable, Applicable);
  // FSubsamplingPanels is indexed from NumSamples, while FPanelVisible uses the full enum value.
  // Panel must not come before NumSamples, or the unsigned subtraction wraps to a huge index.
  const size_t i = static_cast<size_t>(Panel) - static_cast<size_t>(TEllipsisPanel::NumSamples);
  FPanelVisible[static_cast<size_t>(Panel)] = Row->GetIsApplicable();
  // The row is chosen adaptively while its spin editor is hidden.
  Row->SetIsAdaptive(FSubsamplingPanels[i].Adaptive);
}

void TAnalysisPrefs::SetStateForLittleBootstrapParams() {
  // Threshold is handled before the early return below, so it follows the adaptive bootstrap
  // choices even when subsampling analyses are disabled.
  if (HasSetting("Threshold")) {
    const bool Adaptive = CurrentOptionIsInArray("Test of Phylogeny",
                                                 {"Adaptive Bootstrap (medium)", "Adaptive Bootstrap (fast)"});
    SetRowState("Threshold", !Adaptive, Adaptive);
  }
  const TDistTreeDlgOption k = FOperation;
  if (!EnableSubsamplingAnalyses || !OperationSupportsSubsamplingApproach(k) || k == dtdoMLModelTest) return;
  const bool L = IsLittleBootstrapsChosen();
  ApplyLittleBootstrapPanel(TEllipsisPanel::NumSamples, "Subsamples", L);
  if (k != dtdoMLTsTvBias && k != dtdoMLGammRates)
    ApplyLittleBootstrapPanel(TEllipsisPanel::NumReplicates, "Replicates/subsample", L);
  ApplyLittleBootstrapPanel(TEllipsisPanel::PercentSites, "Subsample size (%)", L);
  // This reads the variance row directly, not L, because L would come from a Test of Phylogeny row
  // if there were one.
  if (k == dtdoVelocronML && HasSetting("Verify Result")) {
    const bool Lbs = IsCurrentSetting("Variance Estimation Method", "Subsampling (fast)");
    SetRowState("Verify Result", !Lbs, Lbs);
  }
  if (IsDeveloper) {
    // For a prototyper this row stays switched off even when little bootstraps are chosen; for
    // other developers it follows L like the three rows below.
    if (IsPrototyper)
      SetRowState("Max No. of Sites Per Sample", true, false);
    else
      SetRowState("Max No. of Sites Per Sample", !L, L);
    for (const char* Name : {"Sample Size Factor", "Target Precision", "Skip Optimal Replicate Check"})
      SetRowState(Name, !L, L);
  }
  // dtdoMLModelTest has already returned above, so of the double-check kinds only dtdoMLTree gets
  // here.
  if (OperationSupportsSubsamplingDoubleCheck(k)) SetRowState("Verify Result", !L, L);
}

void TAnalysisPrefs::SetStateForModelSelectionParams() {
  if (!HasSetting("Scope")) return;
  const std::string A = CurrentOptionStr("Approach");
  // "Filtered (fast)" turns on the thresholds but leaves the subsampling rows off, "Pruvex (fast)"
  // turns on both groups, and "Full (slow)" turns both off.
  const bool Thresholds = A == "Filtered (medium)" || A == "Filtered (fast)" || A == "Pruvex (fast)";
  SetRowState("BIC Threshold", !Thresholds, Thresholds);
  SetRowState("AICc Threshold", !Thresholds, Thresholds);
  if (!EnableSubsamplingAnalyses) return;
  bool Pruvex = false;
  // Approach is matched by its exact text, so a new pick-list entry must be added here as well, or
  // this throws while subsampling is enabled. The threshold rows have already been set by then.
  if (A == "Pruvex (fast)")
    Pruvex = true;
  else if (A != "Full (slow)" && A != "Filtered (medium)" && A != "Filtered (fast)")
    throw EZovaError(fmt::format("Application error: unexpected value for {} setting. Got {} but expected {} or {}",
                                 "Approach", A, "Standard (slow)", "Pruvex (fast)"));
  ApplyLittleBootstrapPanel(TEllipsisPanel::PercentSites, "Subsample size (%)", Pruvex);
  SetRowState("Verify Result", !Pruvex, Pruvex);
}

}  // namespace zova
