#pragma once
// Which commands of a Tree Explorer are enabled, checked and visible. The
// window gathers what the rules read into a TTreeActionFacts record (the
// current tree box, the window's descriptor, engines and tabs) and applies
// the resulting TTreeActionStates to its actions; the rules themselves are
// plain functions, so they are tested without a window.
//
// The update rules run in a fixed order, and a rule that reads another
// element reads the state that element has at that moment: set earlier in
// the same pass, or left from the previous pass when its own rule comes
// later. UpdateTreeActionStates therefore works on the states of the previous
// pass in place. Elements of the side panel are included; the window applies
// them only when their section exists.
//
// No state of its own; any thread, though the window calls it on the
// user-interface thread only.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/analysis_kinds.h"
#include "common/zova_consts.h"

namespace zova {

// The elements whose states the rules set, named as in the window.
enum TTreeActionId : uint16_t {
  taOphrixAction,
  taEditNodeLabelAction,
  taQvlSeparator,
  taGeneDupsFrame,
  taCaptionFrame,
  taAncSiteNumSpinEdit,
  taAncestorsSiteSpinEdit,
  taAncStatesSiteLabel,
  taShowAncestorsChbox,
  taDistScaleTickIntervalSpinEdit,
  taCaptionCopyToClipboardAction,
  taCaptionShowInNewWindowAction,
  taCaptionDockInTEAction,
  taCaptionHideAction,
  taCaptionZoomInAction,
  taCaptionZoomOutAction,
  taCaptionSaveToTextAction,
  taCaptionPrintAction,
  taActionDisplayGeneDupMarkers,
  taActionDisplaySpeciationMarkers,
  taActionLaunchGeneDupsSearch,
  taActionExportAllTrees,
  taActionExportCurrentTreeClock,
  taActionExportDivizezoNexus,
  taActionExportPartitionList,
  taExportPairwiseDistancesAction,
  taActionSubtreeOption,
  taDrawingOptionsPopupFirstItem,
  taActionRootOnBranch,
  taActionAutoSize,
  taActionHorizAutoSize,
  taActionVertAutoSize,
  taActionTopology,
  taActionAlignTaxaNames,
  taActionRadial,
  taDisplayTaxaNamesAction,
  taActionBranchInfoDisplay,
  taActionStatsRangeDisplay,
  taActionBranchLengthDisplay,
  taBranchLengthsFrame,
  taDistScaleFrame,
  taScaleBarChbox,
  taBranchLengthsChbox,
  taActionNodeIdsDisplay,
  taActionCondensed,
  taCondensedTreeBtn,
  taCondensedLabel,
  taCondensedLabel2,
  taCondensedTreeCutoffSpinEdit,
  taConsensusTreeBtn,
  taConsensusLabel,
  taConsensusLabel2,
  taConsensusTreeCutoffSpinEdit,
  taActionRecalibrateDivizezo,
  taActionLinearized,
  taActionHideOverlappingDivTimes,
  taActionDataCoverageDisplay,
  taActionDisplayDivergenceTimes,
  taActionDisplayErrorBars,
  taActionVelocron,
  taActionAddCalibration,
  taToggleTimescaleAction,
  taActionConsensus,
  taActionMarkerDisplay,
  taActionScaleBarDisplay,
  taActionCircular,
  taActionRectangular,
  taActionSlanted,
  taActionCurved,
  taUseSubtreeAttribItem,
  taUseGroupAttribItem,
  taUseSubtreeOptionsCheckBx,
  taUseGroupOptionsCheckBx,
  taMiCaptionExpert,
  taFormatCuttoffItem,
  // Elements set only when the data of the window change.
  taActionExportCurrentTreeCalibrations,
  taActionDisplaySpeciesNames,
  taActionSearchGeneDups,
  taN2,
  taActionExportCurrentTree,
  taActionExportAnalysisSummary,
  taActionPrint,
  taActionCopy,
  taActionSaveImageToPdf,
  taActionSaveImageToTIFF,
  taActionFlip,
  taActionHideOverlappingTaxa,
  taActionFindTaxaName,
  taActionResize,
  taActionTaxonFont,
  taActionRootByOutgroup,
  taActionRootOnMidpoint,
  taActionScaleBarFont,
  taActionBranchInfoFont,
  taActionTimesFont,
  taDisplayNetBootstrapAction,
  taLastTreeAction = taDisplayNetBootstrapAction
};
inline constexpr int TreeActionCount = taLastTreeAction + 1;

// The element's name in the window ("ActionRootOnBranch", "N2", ...).
std::string TreeActionName(TTreeActionId Id);
// True for the elements that live in the side panel.
bool IsSidePanelElement(TTreeActionId Id);

struct TTreeElementState {
  bool Enabled = true;
  bool Checked = false;
  bool Visible = true;
};

struct TTreeActionStates {
  std::array<TTreeElementState, TreeActionCount> Items{};
  // Display types offered by the bootstrap and node-statistics sections.
  bool OfferFrequency = false;
  bool OfferRange = false;
  bool OfferSiteCoverage = false;
  TTreeElementState& operator[](TTreeActionId Id) { return Items[Id]; }
  const TTreeElementState& operator[](TTreeActionId Id) const { return Items[Id]; }
};

// Which tree box is current.
enum class TCurrentBox : uint8_t { None, Ori, Boot, Velocron, CustomDivizezo };
// What the selected tab shows (None: no tab selected or no tabs).
enum class TSelectedTab : uint8_t { None, Ori, Consensus, Boot, BootConsensus, Velocron, Condensed, CustomDivizezo };

// Everything the rules read. Defaults describe an empty window.
struct TTreeActionFacts {
  // ---- the window ----
  bool OphrixEnabled = false;
  bool JustRootingATree = false;
  bool CanReroot = true;
  bool IsSettingUpCalibrations = false;
  bool IsCalibrating = false;
  bool VelocronUnavailable = false;
  bool FromSessionFile = false;
  bool SessionHasDivizezo = false;
  bool HasSequenceData = false;  // the main window holds sequence data
  bool CaptionViewerExists = false;
  bool CaptionPanelVisible = false;
  // The separate caption window of the current tab: absent when that tab has none.
  std::optional<bool> CaptionWindowVisible;
  int32_t TabCount = 0;
  TSelectedTab SelectedTab = TSelectedTab::None;
  TCurrentBox CurrentBox = TCurrentBox::None;
  bool AncStateShowNoneChecked = false;
  bool AncestralDisplayOn = false;  // the window's IsAncState
  bool HoldsVelocronTree = false;   // the window's IsVelocronTree
  bool DivizezoVelocronLocal = false;
  bool ShowingStrictClockTree = false;
  bool HasSpeciesNames = false;
  int32_t NumCalibrationsInEditor = 0;
  // ---- engines ----
  bool MLAnalyzerExists = false;
  bool AncStateDataExists = false;
  bool AncStateDataHasBranchLengths = false;
  bool VelocronComputerExists = false;
  bool VelocronComputerEmpty = true;
  bool VelocronBranchLengthsOnly = false;
  // ---- the descriptor ----
  bool HasAnalysisInfo = false;
  TDistTreeDlgOption InitialUsrOperation = dtdoUnknown;
  bool IsQuenbyAnalysis = false;
  bool IsGeneDupsResult = false;  // the descriptor's GetIsGeneDupsTree
  bool IsSubsampling = false;
  bool IsTimingAnalysis = false;
  bool TreePackHasCPTest = false;
  int32_t BootReps = 0;  // GetMyBootReps
  int32_t NoOfReps = 0;
  int32_t NoOfSeqs = 0;
  bool IsNbsTree = false;
  // ---- the current tree box ----
  TTreeStyle TreeStyle = tsTraditional;
  TBranchStyle BranchStyle = bsRectangular;
  bool HasBranchLengths = false;
  bool HasNonZeroBranchLength = false;
  bool BLenFuncSet = false;
  bool HasStatistics = false;
  bool HasStatsStdDev = false;
  bool Linearized = false;
  bool ForceLinearized = false;
  bool HasDistanceMatrix = false;
  bool Condensed = false;
  bool TopologyOnly = false;
  bool IsGeneDupsTree = false;
  bool HasGeneDups = false;
  bool HasSpeciations = false;
  bool HasOutgroup = false;
  bool IsDivizezoDisplay = false;
  // A node or branch is focused and the focused node is not the root.
  bool FocusedNonRootNode = false;
  int32_t MaxSiteIndex = 0;
  int32_t NoOfTrees = 0;
  int32_t TreeIndex = 0;
  bool HasPartitions = false;
  bool HoldsConsensus = false;
  double TimeFactor = 0;
  int32_t NumSubtreeAttribs = 0;
  int32_t NumGroupAttribs = 0;
  bool ShowGeneDupMarkers = false;
  bool ShowSpeciationMarkers = false;
  bool ShowOTUName = true;
  bool ShowOTUMarker = true;
  bool ShowStats = false;
  bool ShowBLen = false;
  bool ShowScale = false;
  bool ShowNodeIds = false;
  bool ShowDataCoverage = false;
  bool ShowDivergenceTimes = false;
  bool ShowHeightErrBar = false;
  bool HideOverlappingDivTimes = false;
  bool ShowTimeScale = false;
  bool UseSubtreeAttrib = false;
  bool UseGroupAttrib = false;
  // ---- the time-tree box ----
  bool VelocronHasTrees = false;
  double VelocronTimeFactor = 0;
  double VelocronLatestTime = 0;
};

// The rules of the action list's update handler, in order.
void UpdateTreeActionStates(const TTreeActionFacts& F, TTreeActionStates& S);
// The rooting-only mode (a wizard's rooting window, or a window whose tree a
// gene-duplication wizard has borrowed) hides the display styles, the
// consensus and the subtree formatting, and keeps taxon names on; out of
// the mode they are shown and enabled again.
void ApplyRootingOnlyMode(const TTreeActionFacts& F, TTreeActionStates& S);
// Pixels per taxon of a rooting window: 24, or 48 from a scaling factor of 1.25 up.
int32_t RootingPixelsPerOTU(double ScalingFactor);
// The states that change only when the window's data change.
void InitTreeActionStates(const TTreeActionFacts& F, TTreeActionStates& S);
// Whether "Compute Divizezo" may run.
bool VelocronShouldBeEnabled(const TTreeActionFacts& F);

// What the update handler does on a call.
enum class TActionUpdateStep : uint8_t { Skip, Suspend, Apply };
// Skip while a session is read or the window closes, and within 500 ms of the
// last full update; Suspend without a current tree box or while one rebuilds.
TActionUpdateStep DecideActionUpdate(bool IsLoadingSession, bool FormIsClosing, int64_t MsSinceLastUpdate, bool HasTree,
                                     bool IsRefreshing);

// Commands of the window whose dialogs, sections, engines or outside links
// this program does not have yet: each stays off, and says why.
struct TWaitingCommand {
  const char* Name;
  const char* Reason;
};
const std::vector<TWaitingCommand>& WaitingCommands();
// The reason a command waits; "" for one that works.
std::string WaitingReason(const std::string& Name);

}  // namespace zova
