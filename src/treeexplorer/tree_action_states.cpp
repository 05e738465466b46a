/*
 * Turns a snapshot of facts about the tree, its window and its analysis into the visible, enabled
 * and checked states of commands and panel controls. The states live in a table indexed by action
 * id that the caller keeps between passes, and some rules read what an earlier rule or an earlier
 * pass left there, so the order of statements matters. InitTreeActionStates sets what depends on
 * the kind of tree; UpdateTreeActionStates sets the changing part and finishes through
 * ApplyRootingOnlyMode, which hides commands while a tree is only being rooted. DecideActionUpdate
 * says whether a pass should run at all.
 */
#include "treeexplorer/tree_action_states.h"

#include <cmath>

namespace zova {

namespace {

// Indexed by TTreeActionId, so the order must match that enumeration exactly. An entry inserted
// here without its id in the same place shifts the names after it; a missing one leaves a null
// pointer at the end, from which TreeActionName cannot build a string.
constexpr std::array<const char*, TreeActionCount> ActionNames = {
    "OphrixAction",
    "EditNodeLabelAction",
    "QvlSeparator",
    "GeneDuplicationsFrame",
    "CaptionFrame",
    "AncSiteNumSpinEdit",
    "AncestorsSiteSpinEdit",
    "AncStatesSiteLabel",
    "ShowAncestorsChbox",
    "DistScaleTickIntervalSpinEdit",
    "CaptionCopyToClipboardAction",
    "CaptionShowInNewWindowAction",
    "CaptionDockInTEAction",
    "CaptionHideAction",
    "CaptionZoomInAction",
    "CaptionZoomOutAction",
    "CaptionSaveToTextAction",
    "CaptionPrintAction",
    "ActionDisplayGeneDupMarkers",
    "ActionDisplaySpeciationMarkers",
    "ActionLaunchGeneDupsSearch",
    "ActionExportAllTrees",
    "ActionExportCurrentTreeClock",
    "ActionExportDivizezoNexus",
    "ActionExportPartitionList",
    "ExportPairwiseDistancesAction",
    "ActionSubtreeOption",
    "DrawingOptionsPopupFirstItem",
    "ActionRootOnBranch",
    "ActionAutoSize",
    "ActionHorizAutoSize",
    "ActionVertAutoSize",
    "ActionTopology",
    "ActionAlignTaxaNames",
    "ActionRadial",
    "DisplayTaxaNamesAction",
    "ActionBranchInfoDisplay",
    "ActionStatsRangeDisplay",
    "ActionBranchLengthDisplay",
    "BranchLengthsFrame",
    "DistScaleFrame",
    "ScaleBarChbox",
    "BranchLengthsChbox",
    "ActionNodeIdsDisplay",
    "ActionCondensed",
    "CondensedTreeBtn",
    "CondensedLabel",
    "CondensedLabel2",
    "CondensedTreeCutoffSpinEdit",
    "ConsensusTreeBtn",
    "ConsensusLabel",
    "ConsensusLabel2",
    "ConsensusTreeCutoffSpinEdit",
    "ActionRecalibrateDivizezo",
    "ActionLinearized",
    "ActionHideOverlappingDivTimes",
    "ActionDataCoverageDisplay",
    "ActionDisplayDivergenceTimes",
    "ActionDisplayErrorBars",
    "ActionVelocron",
    "ActionAddCalibration",
    "ToggleTimescaleAction",
    "ActionConsensus",
    "ActionMarkerDisplay",
    "ActionScaleBarDisplay",
    "ActionCircular",
    "ActionRectangular",
    "ActionSlanted",
    "ActionCurved",
    "UseSubtreeAttribItem",
    "UseGroupAttribItem",
    "UseSubtreeOptionsCheckBx",
    "UseGroupOptionsCheckBx",
    "miCaptionExpert",
    "FormatCuttoffItem",
    "ActionExportCurrentTreeCalibrations",
    "ActionDisplaySpeciesNames",
    "ActionSearchGeneDups",
    "N2",
    "ActionExportCurrentTree",
    "ActionExportAnalysisSummary",
    "ActionPrint",
    "ActionCopy",
    "ActionSaveImageToPdf",
    "ActionSaveImageToTIFF",
    "ActionFlip",
    "ActionHideOverlappingTaxa",
    "ActionFindTaxaName",
    "ActionResize",
    "ActionTaxonFont",
    "ActionRootByOutgroup",
    "ActionRootOnMidpoint",
    "ActionScaleBarFont",
    "ActionBranchInfoFont",
    "ActionTimesFont",
    "DisplayNetBootstrapAction",
};

// True only for a traditional drawing in the Velocron box that has trees and a positive time
// factor or latest time. Three rules below share it: hiding overlapping times, showing divergence
// times and drawing error bars.
bool CalibratedDivizezo(const TTreeActionFacts& F) {
  return F.VelocronHasTrees && F.CurrentBox == TCurrentBox::Velocron && F.TreeStyle == tsTraditional &&
         (F.VelocronTimeFactor > 0 || F.VelocronLatestTime > 0);
}

bool ShowingVelocronTab(const TTreeActionFacts& F) { return F.SelectedTab == TSelectedTab::Velocron; }
bool ShowingBootTab(const TTreeActionFacts& F) {
  return F.SelectedTab == TSelectedTab::Boot || F.SelectedTab == TSelectedTab::BootConsensus;
}

}  // namespace

std::string TreeActionName(TTreeActionId Id) { return Id < TreeActionCount ? ActionNames[Id] : std::string(); }

// Separates panel controls from the other ids: taUseSubtreeOptionsCheckBx is listed, its menu twin
// taUseSubtreeAttribItem is not. An unlisted id answers false, so a new control has to be added
// here.
bool IsSidePanelElement(TTreeActionId Id) {
  switch (Id) {
    case taGeneDupsFrame:
    case taCaptionFrame:
    case taAncSiteNumSpinEdit:
    case taAncestorsSiteSpinEdit:
    case taAncStatesSiteLabel:
    case taShowAncestorsChbox:
    case taDistScaleTickIntervalSpinEdit:
    case taDrawingOptionsPopupFirstItem:
    case taBranchLengthsFrame:
    case taDistScaleFrame:
    case taScaleBarChbox:
    case taBranchLengthsChbox:
    case taCondensedTreeBtn:
    case taCondensedLabel:
    case taCondensedLabel2:
    case taCondensedTreeCutoffSpinEdit:
    case taConsensusTreeBtn:
    case taConsensusLabel:
    case taConsensusLabel2:
    case taConsensusTreeCutoffSpinEdit:
    case taUseSubtreeOptionsCheckBx:
    case taUseGroupOptionsCheckBx:
      return true;
    default:
      return false;
  }
}

// The refusals come first and outrank branch lengths: a tree from a session file, a
// gene-duplication tree, or one already in the Velocron or Boot box is turned down even when it
// has non-zero lengths.
bool VelocronShouldBeEnabled(const TTreeActionFacts& F) {
  if (F.VelocronUnavailable || F.JustRootingATree || F.FromSessionFile || F.IsGeneDupsTree) return false;
  if (F.CurrentBox == TCurrentBox::Velocron || F.CurrentBox == TCurrentBox::Boot) return false;
  return F.HasNonZeroBranchLength;
}

// Writes into the caller's table without clearing it, so a field that no rule touches on a pass
// keeps its old value. Three rules read a value set further down and so see the previous pass: the
// tick interval box, the site-coverage offer and the consensus button. Moving those lines changes
// what they see.
void UpdateTreeActionStates(const TTreeActionFacts& F, TTreeActionStates& S) {
  const bool traditional = F.TreeStyle == tsTraditional;
  const bool radiation = F.TreeStyle == tsRadiation;
  const bool circle = F.TreeStyle == tsCircle;
  const bool isVelocronBox = F.CurrentBox == TCurrentBox::Velocron;
  const bool isBootBox = F.CurrentBox == TCurrentBox::Boot;
  const bool isCustomBox = F.CurrentBox == TCurrentBox::CustomDivizezo;

  // 1
  S[taOphrixAction].Enabled = S[taOphrixAction].Visible = F.OphrixEnabled;
  S[taEditNodeLabelAction].Enabled = S[taEditNodeLabelAction].Visible = F.OphrixEnabled;
  S[taQvlSeparator].Visible = F.OphrixEnabled;
  // 2, 3
  S[taGeneDupsFrame].Visible = F.HasGeneDups;
  S[taCaptionFrame].Enabled = F.CaptionViewerExists;
  // 4, 5
  S[taAncSiteNumSpinEdit].Enabled = !F.AncStateShowNoneChecked && F.MaxSiteIndex > 0;
  S[taAncestorsSiteSpinEdit].Enabled = F.AncestralDisplayOn && !F.AncStateShowNoneChecked && F.MaxSiteIndex > 0;
  S[taAncStatesSiteLabel].Enabled = S[taAncestorsSiteSpinEdit].Enabled;
  S[taShowAncestorsChbox].Enabled = F.AncestralDisplayOn;
  // 6: reads the timescale action's state of the previous pass.
  S[taDistScaleTickIntervalSpinEdit].Enabled = F.Linearized || S[taToggleTimescaleAction].Enabled;
  // 7-9
  S[taCaptionCopyToClipboardAction].Enabled = F.CaptionPanelVisible;
  // The test asks whether a value is present, not whether it is true: a held false clears the
  // check mark, while no value leaves the mark of the previous pass.
  if (F.CaptionWindowVisible) S[taCaptionShowInNewWindowAction].Checked = *F.CaptionWindowVisible;
  S[taCaptionDockInTEAction].Checked = F.CaptionPanelVisible;
  for (TTreeActionId id : {taCaptionHideAction, taCaptionZoomInAction, taCaptionZoomOutAction,
                           taCaptionSaveToTextAction, taCaptionPrintAction})
    S[id].Enabled = F.CaptionPanelVisible;
  // 10, 11
  if (F.IsGeneDupsTree) {
    // Only gene-duplication trees update the two marker commands, and only other trees update the
    // search command. The side not taken relies on InitTreeActionStates having switched it off, so
    // that routine must run again when the tree changes kind.
    S[taActionDisplayGeneDupMarkers].Enabled = F.HasGeneDups && traditional;
    S[taActionDisplayGeneDupMarkers].Checked = F.ShowGeneDupMarkers;
    S[taActionDisplaySpeciationMarkers].Enabled = F.HasSpeciations && traditional;
    S[taActionDisplaySpeciationMarkers].Checked = F.ShowSpeciationMarkers;
  } else {
    S[taActionLaunchGeneDupsSearch].Enabled =
        F.CurrentBox == TCurrentBox::Ori && F.HasAnalysisInfo && (F.JustRootingATree || !F.IsGeneDupsResult);
  }
  // 12-15
  S[taActionExportAllTrees].Enabled = F.NoOfTrees > 1 && F.TreeIndex > 0;
  S[taActionExportCurrentTreeClock].Enabled = !isCustomBox && (F.Linearized || F.HoldsVelocronTree);
  S[taActionExportDivizezoNexus].Enabled = S[taActionExportCurrentTreeClock].Enabled;
  S[taActionExportPartitionList].Enabled = F.HasPartitions;
  S[taExportPairwiseDistancesAction].Enabled = true;
  // 16
  S[taActionSubtreeOption].Enabled = !F.JustRootingATree && F.CanReroot && F.FocusedNonRootNode;
  S[taDrawingOptionsPopupFirstItem].Enabled = S[taActionSubtreeOption].Enabled;
  // 17
  S[taActionRootOnBranch].Enabled = !((F.HasAnalysisInfo && F.InitialUsrOperation == dtdoUPGMATree) || isVelocronBox ||
                                      (F.HasAnalysisInfo && F.IsQuenbyAnalysis) || F.Linearized);
  // 18
  S[taActionAutoSize].Enabled = S[taActionHorizAutoSize].Enabled = S[taActionVertAutoSize].Enabled = traditional;
  // 19
  const bool tabAllowsScaling =
      F.SelectedTab != TSelectedTab::Condensed && F.SelectedTab != TSelectedTab::BootConsensus;
  // Lengths may come from the tree, from BLenFuncSet, or from a distance matrix when the tree is
  // forced linear; one source will do. The exclusions apply on top, so a tree with lengths is
  // still refused on the Condensed tab.
  S[taActionTopology].Enabled = (F.HasBranchLengths || F.BLenFuncSet || (F.ForceLinearized && F.HasDistanceMatrix)) &&
                                !isBootBox && !F.Condensed && !F.JustRootingATree && tabAllowsScaling;
  // 20-22
  S[taActionAlignTaxaNames].Enabled = traditional && !F.TopologyOnly;
  S[taActionRadial].Enabled = F.HasBranchLengths && !F.Linearized && !F.JustRootingATree && F.CanReroot && !F.Condensed;
  S[taDisplayTaxaNamesAction].Checked = F.ShowOTUName;
  // 23, 24
  S[taActionBranchInfoDisplay].Enabled = F.HasStatistics && traditional && !isVelocronBox;
  // With analysis info the replicates decide, together with the drawing style and the box. A tree
  // without it has only HasStatsStdDev to go by.
  if (F.HasAnalysisInfo)
    S[taActionStatsRangeDisplay].Enabled =
        (F.BootReps > 0 || F.NoOfReps > 0) && !F.TreePackHasCPTest && traditional && !isVelocronBox && !isCustomBox;
  else
    S[taActionStatsRangeDisplay].Enabled = F.HasStatsStdDev;
  // 26 (before 25, which reads the data-coverage action of the previous pass
  // like the other two)
  bool blenDisplay = false;
  if (F.HasBranchLengths && !F.JustRootingATree && !F.IsSettingUpCalibrations && traditional) {
    // With no tabs there is nothing to choose between and lengths are allowed. Otherwise the tab
    // decides: Condensed refuses, BootConsensus needs an ML analyzer, and the remaining tabs allow
    // them.
    if (F.TabCount == 0)
      blenDisplay = true;
    else if (F.SelectedTab == TSelectedTab::Condensed)
      blenDisplay = false;
    else if (F.SelectedTab == TSelectedTab::BootConsensus)
      blenDisplay = F.MLAnalyzerExists;
    else
      blenDisplay = true;
  }
  // Runs after the tab choice so that it overrides it: ancestral data without branch lengths
  // switches the display off even on a tab that allows it.
  if (F.AncStateDataExists && !F.AncStateDataHasBranchLengths) blenDisplay = false;
  // 25
  S.OfferFrequency = S[taActionBranchInfoDisplay].Enabled;
  S.OfferRange = S[taActionStatsRangeDisplay].Enabled;
  S.OfferSiteCoverage = S[taActionDataCoverageDisplay].Enabled;
  S[taActionBranchLengthDisplay].Enabled = blenDisplay;
  S[taBranchLengthsFrame].Enabled = blenDisplay;
  // 27
  S[taDistScaleFrame].Enabled = !F.JustRootingATree && F.HasBranchLengths && F.SelectedTab != TSelectedTab::Condensed;
  S[taScaleBarChbox].Enabled = S[taDistScaleFrame].Enabled;
  S[taBranchLengthsChbox].Enabled = S[taActionBranchLengthDisplay].Enabled;
  // 28-30
  S[taActionNodeIdsDisplay].Enabled = traditional;
  S[taActionNodeIdsDisplay].Checked = F.ShowNodeIds;
  S[taActionCondensed].Visible = !F.JustRootingATree;
  S[taActionCondensed].Enabled = F.HasStatistics && !radiation;
  for (TTreeActionId id : {taCondensedTreeBtn, taCondensedLabel, taCondensedLabel2, taCondensedTreeCutoffSpinEdit})
    S[id].Enabled = S[taActionCondensed].Enabled;
  // Reads the consensus action of the previous pass (its own rule is 40).
  S[taConsensusTreeBtn].Enabled = S[taConsensusLabel].Enabled = S[taActionConsensus].Enabled;
  // 31-34
  S[taActionRecalibrateDivizezo].Enabled = ShowingVelocronTab(F);
  S[taActionLinearized].Enabled = F.HasBranchLengths && !radiation && !F.Condensed && !F.ForceLinearized;
  S[taActionHideOverlappingDivTimes].Enabled = CalibratedDivizezo(F);
  // The menu shows the box's own setting, as the side panel does.
  S[taActionHideOverlappingDivTimes].Checked = F.HideOverlappingDivTimes;
  S[taActionDataCoverageDisplay].Enabled = traditional && !isBootBox && F.HasAnalysisInfo && !F.IsSubsampling &&
                                           !F.VelocronBranchLengthsOnly && F.HasSequenceData;
  S[taActionDataCoverageDisplay].Checked = F.ShowDataCoverage;
  // 35, 36
  S[taActionDisplayDivergenceTimes].Visible = F.VelocronHasTrees;
  S[taActionDisplayDivergenceTimes].Enabled = isVelocronBox && (CalibratedDivizezo(F) || F.DivizezoVelocronLocal);
  S[taActionDisplayDivergenceTimes].Checked = F.ShowDivergenceTimes;
  S[taActionDisplayErrorBars].Visible = F.VelocronHasTrees && F.VelocronComputerExists && !F.VelocronComputerEmpty;
  S[taActionDisplayErrorBars].Enabled = CalibratedDivizezo(F) && !F.TopologyOnly && F.BranchStyle == bsRectangular;
  S[taActionDisplayErrorBars].Checked = F.ShowHeightErrBar;
  // 37, 38
  S[taActionVelocron].Enabled = VelocronShouldBeEnabled(F);
  // Setting up calibrations is enough alone. The other way needs everything at once: calibrating,
  // a style other than radiation, an uncondensed tree, analysis info and no bootstrap tab in
  // front.
  S[taActionAddCalibration].Enabled =
      (F.IsCalibrating && !radiation && !F.Condensed && F.HasAnalysisInfo && !ShowingBootTab(F)) ||
      F.IsSettingUpCalibrations;
  // 39
  S[taToggleTimescaleAction].Visible = F.IsTimingAnalysis || F.DivizezoVelocronLocal || F.SessionHasDivizezo;
  // Reads the Visible flag set just above, so a hidden command is also disabled. The tolerance
  // treats a time factor such as 1e-13 as zero. The tick interval box reads this result on the
  // next pass.
  S[taToggleTimescaleAction].Enabled = F.HasBranchLengths && !radiation && !F.Condensed &&
                                       S[taToggleTimescaleAction].Visible && ShowingVelocronTab(F) &&
                                       !ShowingBootTab(F) && std::fabs(F.TimeFactor) > 1e-12;
  S[taToggleTimescaleAction].Checked = F.ShowTimeScale;
  // 40
  S[taActionConsensus].Enabled = F.HoldsConsensus && !radiation && F.NoOfTrees > 0;
  for (TTreeActionId id : {taConsensusLabel, taConsensusLabel2, taConsensusTreeCutoffSpinEdit})
    S[id].Enabled = S[taActionConsensus].Enabled;
  // 41-44
  S[taActionMarkerDisplay].Checked = F.ShowOTUMarker;
  // The check mark also needs the command enabled, so a setting that is on shows unchecked while
  // the current tree cannot use it. This line and the branch-length one below must therefore
  // follow the rules that set Enabled.
  S[taActionBranchInfoDisplay].Checked = S[taActionBranchInfoDisplay].Enabled && F.ShowStats;
  S[taActionBranchLengthDisplay].Checked = S[taActionBranchLengthDisplay].Enabled && F.ShowBLen;
  S[taActionScaleBarDisplay].Checked = F.ShowScale;
  S[taActionRadial].Checked = radiation;
  S[taActionCircular].Checked = circle;
  S[taActionRectangular].Checked = traditional && F.BranchStyle == bsRectangular;
  S[taActionSlanted].Checked = traditional && F.BranchStyle == bsStraight;
  S[taActionCurved].Checked = traditional && F.BranchStyle == bsCurved;
  S[taActionTopology].Checked = F.TopologyOnly;
  S[taActionLinearized].Checked = F.Linearized;
  // Linearized drives two check marks, but in the CustomDivizezo box a linearized tree marks only
  // taActionLinearized.
  S[taActionVelocron].Checked = F.Linearized && !isCustomBox;
  // 45
  S[taUseSubtreeAttribItem].Enabled = F.NumSubtreeAttribs > 1;
  S[taUseGroupAttribItem].Enabled = F.NumGroupAttribs >= 1;
  S[taUseSubtreeOptionsCheckBx].Enabled = S[taUseSubtreeAttribItem].Enabled;
  S[taUseGroupOptionsCheckBx].Enabled = S[taUseGroupAttribItem].Enabled;
  S[taUseSubtreeAttribItem].Checked = S[taUseSubtreeOptionsCheckBx].Checked = F.UseSubtreeAttrib;
  S[taUseGroupAttribItem].Checked = S[taUseGroupOptionsCheckBx].Checked = F.UseGroupAttrib;
  // 46, 47
  S[taMiCaptionExpert].Enabled = F.HasAnalysisInfo && !F.JustRootingATree && F.CanReroot;
  // Either cutoff is reason enough to offer the format command, so this must follow both rules;
  // placed above the consensus rule it would see the previous pass's value.
  S[taFormatCuttoffItem].Enabled = S[taActionCondensed].Enabled || S[taActionConsensus].Enabled;
  ApplyRootingOnlyMode(F, S);
}

void ApplyRootingOnlyMode(const TTreeActionFacts& F, TTreeActionStates& S) {
  // Set both ways on every pass: the states carry over from pass to pass, so
  // a command hidden while a wizard had the tree must come back after it.
  const bool offered = !F.JustRootingATree;
  for (TTreeActionId id : {taActionTopology, taActionRadial, taActionCircular, taActionConsensus, taActionSubtreeOption})
    S[id].Visible = offered;
  // Visibility and enabling part here: without CanReroot the circular command stays visible but
  // disabled. The other four commands in the loop above get their Enabled from
  // UpdateTreeActionStates.
  S[taActionCircular].Enabled = offered && F.CanReroot;
  S[taDisplayTaxaNamesAction].Enabled = offered;
}

// There are two steps and nothing between: 1.0 gives 24 pixels, 1.25 and 1.5 give 48. Note that
// 1.25 takes the larger step here, while IsHighDPIFactor does not count it as high.
int32_t RootingPixelsPerOTU(double ScalingFactor) {
  // A factor a hair below 1.25 is 1.25 on screen.
  return ScalingFactor < 1.25 - 1e-12 ? 24 : 48;
}

// Mostly sets states that UpdateTreeActionStates leaves alone, such as fonts, printing and image
// export, so a full table needs both routines. The midpoint rule reads the Enabled flag of
// taActionRootOnBranch, which is set in the update, so it sees what the last update left.
void InitTreeActionStates(const TTreeActionFacts& F, TTreeActionStates& S) {
  const bool isVelocronBox = F.CurrentBox == TCurrentBox::Velocron;
  // 1
  S[taActionExportCurrentTreeCalibrations].Visible = F.NumCalibrationsInEditor > 0;
  // 2, 3
  if (F.IsGeneDupsTree) {
    S[taActionDisplaySpeciesNames].Visible = S[taActionDisplaySpeciesNames].Enabled = true;
    S[taActionLaunchGeneDupsSearch].Enabled = false;
    S[taActionDisplayGeneDupMarkers].Visible = S[taActionDisplaySpeciationMarkers].Visible = true;
    S[taActionSearchGeneDups].Visible = S[taActionSearchGeneDups].Enabled = true;
    S[taN2].Visible = true;
  } else {
    S[taActionDisplaySpeciesNames].Visible = true;
    S[taActionDisplaySpeciesNames].Enabled = F.HasSpeciesNames;
    // Enabled is cleared as well as Visible, because the update pass does not touch the marker
    // commands for such a tree and a true left from an earlier one would remain.
    for (TTreeActionId id : {taActionDisplayGeneDupMarkers, taActionDisplaySpeciationMarkers, taActionSearchGeneDups})
      S[id].Visible = S[id].Enabled = false;
    S[taN2].Visible = false;
  }
  // 4, 5
  S[taActionExportCurrentTree].Enabled = true;
  S[taActionExportCurrentTreeCalibrations].Enabled =
      S[taActionExportCurrentTreeCalibrations].Visible && !F.ShowingStrictClockTree;
  S[taActionExportAnalysisSummary].Enabled = F.HasAnalysisInfo && F.NoOfSeqs > 0 && !F.FromSessionFile;
  // 6
  for (TTreeActionId id : {taActionPrint, taActionCopy, taActionSaveImageToPdf, taActionSaveImageToTIFF, taActionFlip,
                           taActionHideOverlappingTaxa, taActionFindTaxaName, taActionResize, taActionRectangular,
                           taActionSlanted, taActionCurved, taActionMarkerDisplay, taActionTaxonFont})
    S[id].Enabled = true;
  // 7-9
  S[taActionRootOnBranch].Visible = S[taActionRootByOutgroup].Visible = S[taActionRootOnMidpoint].Visible = F.CanReroot;
  S[taActionRootByOutgroup].Enabled = F.HasOutgroup && !F.IsDivizezoDisplay && !isVelocronBox && !F.JustRootingATree;
  S[taActionRootOnMidpoint].Enabled = F.HasBranchLengths && S[taActionRootOnBranch].Enabled && !F.JustRootingATree;
  // A mark left from an earlier state would otherwise show on a disabled command. While the
  // command is enabled its mark is left as it stands.
  if (!S[taActionRootOnMidpoint].Enabled) S[taActionRootOnMidpoint].Checked = false;
  // 10-13
  S[taActionScaleBarDisplay].Enabled = S[taActionScaleBarFont].Enabled = F.HasBranchLengths;
  S[taActionBranchInfoFont].Enabled = F.HasBranchLengths || F.HasStatistics;
  S[taActionTimesFont].Enabled = isVelocronBox || F.CurrentBox == TCurrentBox::CustomDivizezo;
  S[taDisplayNetBootstrapAction].Enabled = F.HasAnalysisInfo && F.IsSubsampling && F.IsNbsTree;
}

TActionUpdateStep DecideActionUpdate(bool IsLoadingSession, bool FormIsClosing, int64_t MsSinceLastUpdate, bool HasTree,
                                     bool IsRefreshing) {
  // Skip is tested first and so wins over Suspend. The wait ends at exactly 500 ms: 499 is
  // skipped, 500 goes on, and a negative interval is skipped too.
  if (IsLoadingSession || FormIsClosing || MsSinceLastUpdate < 500) return TActionUpdateStep::Skip;
  if (!HasTree || IsRefreshing) return TActionUpdateStep::Suspend;
  return TActionUpdateStep::Apply;
}

// While the list is empty, WaitingReason returns an empty text for any name. The list is built
// once and outlives the call, so the reference stays valid.
const std::vector<TWaitingCommand>& WaitingCommands() {
  // Every command of the window is built; a command that must wait again joins here.
  static const std::vector<TWaitingCommand> list = {};
  return list;
}

std::string WaitingReason(const std::string& Name) {
  for (const TWaitingCommand& c : WaitingCommands())
    if (Name == c.Name) return c.Reason;
  return {};
}

}  // namespace zova
