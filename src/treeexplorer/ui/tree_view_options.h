#pragma once
// TTreeViewOptions: the formatting side of a Tree Explorer window. It owns
// the window's fonts (one per text role, lent to the original, bootstrap and
// time-tree boxes), the side panel with its sections, the round trip of the
// five HTML option dialogs, the native cut-off dialog, the formatting popup,
// the subtree Draw Options menu, the consensus and condensed displays, and
// the display and navigation of ancestral states with their commands. The
// window makes one when it is created and tells it when what it shows
// changes (UpdateSidePanel); everything it computes is the engine's
// (TTreeViewFormatter, side_panel_rules.h, ancestral_states_view.h).
//
// Life: a child of the window. It detaches from the shared HTML options
// dialog when the window closes or goes, so a later answer or cancel never
// reaches a window that is gone.
//
// User-interface thread only. Handlers report their errors in message boxes
// and leave the window usable.
//
// Definitions:
//   tree_view_options.cpp            construction, fonts, host of the formatter
//   tree_view_options_panel.cpp      building and filling the side panel
//   tree_view_options_notify.cpp     the side panel's handlers
//   tree_view_options_dialogs.cpp    HTML dialogs, popup, cut-offs, consensus
//   tree_view_options_ancestors.cpp  ancestral states: display, navigation

#include <QObject>
#include <QPointer>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/zova_consts.h"
#include "treedraw/canvas_state.h"
#include "treeexplorer/ancestral_states_view.h"
#include "treeexplorer/side_panel_rules.h"
#include "treeexplorer/tree_action_states.h"
#include "treeexplorer/tree_view_formatter.h"

class QAction;
class QHBoxLayout;
class QMenu;
class QScrollArea;
class QSplitter;
class QTimer;
class QToolButton;
class QWidget;

namespace zova {
class TTreeData;
class TZovaFontNameDialog;
}  // namespace zova

namespace zova {

class TTreeBox;
class TTreeViewForm;
class TTreeToolbarFrame;
class TFrameUtils;
class TCommonlyUsedToolsFrame;
class TDivergenceTimesFrame;
class TAncestorsFrame;
class TTreeOptionsFrame;
class TBranchLengthsFrame;
class TNodeStatsFrame;
class TSubtreeFrame;
class TBootstrapFrame;
class TDistanceScaleFrame;
class TLayoutFrame;
class TTaxaNamesFrame;
class TMultiTreesFrame;
class TCollapseNodesFrame;
class TGeneDuplicationsFrame;
class TComputeFrame;
class TCaptionFrame;
class TSubtreeBranchesFrame;
class TSubtreeBracketFrame;
class TSubtreeCaptionFrame;
class TSubtreeImageFrame;
class TSubtreeCompressFrame;
class TSubtreeMarkersFrame;
class THtmlOptionsDialog;
struct TProcessMessage;

// Raised by the side panel's sender checks.
class EInvalidCast : public EZovaError {
 public:
  using EZovaError::EZovaError;
};

// The nine fonts of a window, one per text role.
struct TTreeViewFonts {
  TTreeFont OTU, NodeLabel, Caption, Private, Stats, BLens, Times, Scale, CharState;
};

class TTreeViewOptions : public QObject, public ITreeFormatHost {
  Q_OBJECT
 public:
  explicit TTreeViewOptions(TTreeViewForm& Form);
  ~TTreeViewOptions() override;

  TTreeViewForm& Form() const { return FForm; }
  // The window closes: a dialog it opened answers nobody from now on.
  void WindowClosing() { DetachFromDialog(); }
  TTreeViewFormatter& Formatter() { return FFormatter; }
  TTreeBox* Tree() const;

  // ==== fonts (tree_view_options.cpp) ====
  TTreeViewFonts Fonts;
  void InitFonts();
  void SetTreeBoxFonts();
  // The font dialog seeded with AFont; false when cancelled.
  bool GetFontPreferences(const TTreeFont& AFont, TTreeFont& Chosen);
  void SetAllFontNames(const std::string& AName, bool OverwriteGroupFonts, bool OverwriteNodeFonts);
  void ScaleFontSizes(int32_t ANewSize);
  double ScalingFactor() const;
  bool IsHighDPI() const;
  void UseDefaultFontsActionExecute();
  void ActionTaxonFontExecute();
  void ActionBLenFontExecute();
  void ActionBranchInfoFontExecute();
  void ActionTimesFontExecute();
  void ActionScaleBarFontExecute();
  void ActionGlobalFontExecute();
  // Tests answer the font dialogs here (false: cancelled).
  std::function<bool(const TTreeFont& Start, TTreeFont& Chosen)> AskFont;
  // The font-name dialog: the chosen name and the two overwrite choices.
  std::function<bool(std::string& Name, bool& OverwriteGroups, bool& OverwriteNodes)> AskFontName;
  // Made at the first "Font Name..." and owned by the window.
  QPointer<TZovaFontNameDialog> FFontNameDialog;

  // ==== side panel (tree_view_options_panel.cpp) ====
  QWidget* SidePanelHost = nullptr;  // strip, scroll area and collapse strip
  QScrollArea* SidePanel = nullptr;
  QWidget* SidePanelContents = nullptr;
  QWidget* Panel2 = nullptr;
  QToolButton *SpeedButton2 = nullptr, *SpeedButton3 = nullptr;
  QWidget* CollapsePanel = nullptr;
  QToolButton* CollapseButton = nullptr;
  bool SidePanelInitialized = false;
  bool SidePanelOnLeft = true;
  TSideToolbarLock SideToolbarLock;
  void IgnoreSideToolbarEvents(bool Value) { SideToolbarLock.IgnoreSideToolbarEvents(Value); }
  bool SideToolbarEventsAreLocked() { return SideToolbarLock.SideToolbarEventsAreLocked(); }
  void InitSidePanel();
  // Writes the current view's state into every section; builds the panel
  // first when the window shows a tree and it is not built yet.
  void UpdateSidePanel() override;
  void UpdateToolbarFramesForSubtree();
  void DisableComputeFrame();
  void OpenSingleToolbarPanel(TTreeToolbarFrame* AFrame);
  void CloseSingleToolbarPanel(TTreeToolbarFrame* AFrame);
  void CloseToolbarPanels(TTreeToolbarFrame* Sender);
  void CollapsePanelClick();
  void MoveSidePanel(bool ToRight);
  // The states of the panel's elements from the window's enabling rules.
  void ApplyPanelStates(const TTreeActionStates& States);
  TTreeToolbarFrame* Section(TSideSection Kind) const;
  TFrameUtils* FrameUtils = nullptr;
  TCommonlyUsedToolsFrame* CommonlyUsedToolsFrame = nullptr;
  TDivergenceTimesFrame* DivTimesFrame = nullptr;
  TAncestorsFrame* AncestorsFrame = nullptr;
  TTreeOptionsFrame* TreeOptionsFrame = nullptr;
  TBranchLengthsFrame* BranchLengthsFrame = nullptr;
  TNodeStatsFrame* NodeStatsFrame = nullptr;
  TSubtreeFrame* SubtreeFrame = nullptr;
  TBootstrapFrame* BootstrapFrame = nullptr;
  TDistanceScaleFrame* DistScaleFrame = nullptr;
  TLayoutFrame* LayoutFrame = nullptr;
  TTaxaNamesFrame* TaxaNamesFrame = nullptr;
  TMultiTreesFrame* MultiTreesFrame = nullptr;
  TCollapseNodesFrame* CollapseNodesFrame = nullptr;
  TGeneDuplicationsFrame* GeneDuplicationsFrame = nullptr;
  TComputeFrame* ComputeFrame = nullptr;
  TCaptionFrame* CaptionFrame = nullptr;
  TSubtreeBranchesFrame* SubtreeBranchesFrame = nullptr;
  TSubtreeBracketFrame* SubtreeBracketFrame = nullptr;
  TSubtreeCaptionFrame* SubtreeCaptionFrame = nullptr;
  TSubtreeImageFrame* SubtreeImageFrame = nullptr;
  TSubtreeCompressFrame* SubtreeCompressFrame = nullptr;
  TSubtreeMarkersFrame* SubtreeMarkersFrame = nullptr;

  // ==== side-panel handlers (tree_view_options_notify.cpp) ====
  void SubtreeOptionsChangedNotify(QObject* Sender);
  void ApplyConsensusCondensedTreeOptions(int32_t AConsensusValue, int32_t ACondensedValue);

  // ==== HTML dialogs, popup and cut-offs (tree_view_options_dialogs.cpp) ====
  void ShowOptionsDialog();
  void HideOptionsDialog();
  void TreeStyleOptionsItemClick();
  void FormatBranchesItemClick();
  void FormatLabelsItemClick();
  void FormatScaleItemClick();
  void ActionSubtreeOptionExecute();
  void SubtreeOptionSubmenuItemClick(int32_t NodeIndex);
  void GroupOptionSubmenuItemClick(const std::string& GroupName);
  void SetupSubtreeOptionsDlg(const TNodeAttrib& Attrib, bool IsGroup, int32_t NodeIndex);
  void ActionFormattingToolsExecute(QObject* Sender);
  void FormatCuttoffItemClick();
  void DrawOptionsItemClick();
  void ActionConsensusExecute(QObject* Sender);
  void ActionCondensedExecute(QObject* Sender);
  // Runs the pending answer now (the 100 ms timer does it).
  void ProcessCefMsgTimerTimer();
  // An answer as the page's render side sends it (tests call it directly).
  void ReceiveAnswer(const TProcessMessage& Message);
  bool AnswerPending() const { return static_cast<bool>(FPendingProc); }
  bool ConsensusChecked = false, CondensedChecked = false;
  QMenu* TreeOptionsPopup = nullptr;
  QMenu* DrawOptionsMenu = nullptr;
  QAction* Options1 = nullptr;
  // The cut-off dialog's answer (tests): false when cancelled; values in and out.
  std::function<bool(int32_t& Consensus, int32_t& Condensed, bool ConsensusEnabled, bool CondensedEnabled)> AskCutoffs;

  // ==== ancestral states (tree_view_options_ancestors.cpp) ====
  TAncStateProc ShowAllAncStateProc, ShowExtCharAncStateProc, ShowMostProbAncStateProc, HideAmbigAncStateProc;
  TAncDisplayMode CurrentAncStateMode = TAncDisplayMode::None;
  bool AncStateModeChosen = false;
  void InstallAncestralStateProcs();
  bool IsAncState() const;
  void ActionAncStateShowAllExecute();
  void ActionAncStateShowMostExecute();
  void ActionAncStateHideAmbiguousExecute();
  void ActionAncStateShowNoneExecute();
  void ActionAncStateExtendedExecute();
  void ActionAncStateFontExecute();
  void UpdateAncestralStateActions();
  void UpdateAncestorRadioBtns();
  void RenewAncState();
  std::string CurAncStateCaption() const;
  std::string GetAncStateCaption() const;
  void AncestorsSiteNumSEditChange(QObject* Sender);
  void SetAncestralSiteNum(int64_t ASite);
  void NextAncestralStateChangeNotify(QObject* Sender);
  void PrevAncestralStateChangeNotify(QObject* Sender);
  // Both buttons: the guards, the search and the jump to the change found.
  void StepToAncestralStateChange(QObject* Sender, bool Forward);
  int64_t NextAncestralStateChange();
  int64_t PreviousAncestralStateChange();
  // The next (or previous) site where the focused branch changes state, -1 if none.
  int64_t FindAncestralStateChange(bool Forward);
  void AncRadioGroupNotify();
  void ShowAncestorsNotify(QObject* Sender);
  void AncExportBtnNotify(QObject* Sender);
  // Exports (tree_view_options_exports.cpp).
  void ActionActStateExportCurrentSiteExecute();
  void ActionAncStateExportTextExportExecute();
  void ActionActStateExportMostProbableSequenceExecute();
  void ActionAncStateExportPredictLivingSequenceExecute();
  void ActionActStateExportChangesListExecute();
  void ActionAncStateExportAllSitesExecute();
  // Tests answer the output dialog (EXnone: cancelled) and the cut-off question.
  std::function<TExportType(std::string& FileName, bool AllowFasta)> AskOutput;
  std::function<double()> AskCutoff;
  // The site number of the box's site index (the site index + 1 without a list).
  int32_t SiteNumberOf(int32_t SiteIndex) const;

  // ==== ITreeFormatHost ====
  void ShowMessage(const std::string& Text) override;
  void UpdateInfoBox() override;
  void TreeSectionSetTaxonSeparation(int32_t Value) override;
  void TreeSectionSetTreeWidth(int32_t Value) override;
  void TreeSectionSetBranchLength(int32_t Value, int32_t MaxValue, const std::string& Caption) override;
  void TreeSectionSetRadius(int32_t Value) override;
  void TreeSectionSetStartAngle(int32_t Value) override;
  void TreeSectionSetCenterMargin(int32_t Value) override;
  void TreeSectionSetHorizTaxaNames(bool Value) override;
  bool ActionEnabled(std::string_view Name) const override;
  bool ActionVisible(std::string_view Name) const override;
  void SetActionChecked(std::string_view Name, bool Checked) override;
  std::vector<std::string> FontNames() const override;
  std::string PreviewImageFile() const override;
  std::string AskSaveImageFile(const std::string& Filter) override;
  void SaveImageFile(const TTreeImage& Image, const std::string& FileName) override;

  // Runs Work; an exception is shown as Prefix and its message.
  void Guarded(const std::string& Prefix, const std::function<void()>& Work);

 private:
  // tree_view_options.cpp
  void CreateActions();
  void CreateMenus();
  QAction* NewAction(const char* Name, const char* Caption, std::function<void()> Handler, bool Checkable = false);
  // tree_view_options_panel.cpp
  void BuildPanelHost();
  void InitCommonlyUsedToolsFrame();
  void InitDivTimesFrame();
  void InitAncestorsFrame();
  void InitTreeOptionsFrame();
  void InitBLensFrame();
  void InitNodeStatsFrame();
  void InitSubtreeFrame();
  void InitBootstrapFrame();
  void InitDistScaleFrame();
  void InitLayoutFrame();
  void InitTaxaNamesFrame();
  void InitMultiTreesFrame();
  void InitCollapseNodesFrame();
  void InitGeneDuplicationsFrame();
  void InitComputeFrame();
  void InitCaptionFrame();
  void InitSubtreeFormatFrames();
  void WriteSidePanel();
  void OrderSections();
  void InitDistScaleSpinEdits();
  // tree_view_options_notify.cpp
  void WireSections();
  // The steps of WireSections, one a section.
  void WireCommonlyUsed();
  void WireTipLabels();
  void WireBranch();
  void WireNodeAndBootstraps();
  void WireSubtree();
  void WireTreeSize();
  void WireLayout();
  void WireScaleBar();
  void WireTimes();
  void WireCompute();
  void WireCollapseNodes();
  void WireGeneDups();
  void WireSelectTree();
  void WireAncestors();
  void WireStatsSection(class TStatsFrameBase* F);
  void UpdateStatsDisplay();
  void SelectStatsToShowNotify(QObject* Sender);
  void ToggleStatsNotify(QObject* Sender);
  void NodeInfoDisplayTypeChange(QObject* Sender);
  void ToggleBLensNotify(QObject* Sender, bool Checked);
  void DistScaleDisplayNotify(QObject* Sender, bool Checked);
  void TimeScaleDisplayNotify(QObject* Sender, bool Checked);
  void ScaleDisplayNotify(QObject* Sender, bool Checked);
  void TreeSizeUpDownNotify(QObject* Sender, bool Next);
  void GlobalFontSizeNotify(bool Next);
  void TaxaFontSizeChange(QObject* Sender, int32_t N);
  void CollapsePanelsChbxNotify(QObject* Sender);
  void CollapsePanelsTargetNotify(QObject* Sender);
  void GeneDupsDisplaySourceNotify();
  void ToggleTaxaNamesMirror();
  void UpdateMarkerDisplayMirror();
  void TimeScaleMajorTickNotify(double Value);
  TTreeBox* DivizezoView() const;
  // tree_view_options_dialogs.cpp
  using TApplyProc = bool (TTreeViewFormatter::*)(const TAnswerArgs&);
  void OpenDialog(const TOptionsDialogInfo& Info, const std::string& Script, TApplyProc Apply, const char* ErrorPrefix,
                  bool HideOnError);
  void DetachFromDialog();
  void ReEnableCallback();
  void ShowCutoffDialog(bool Modal);
  // tree_view_options_ancestors.cpp
  void InstallModeProc(TAncDisplayMode Mode, const TAncStateProc& Proc);
  // tree_view_options_exports.cpp
  void CreateExportActions();
  // The shown tree, copied into Tree and loaded into the parsimony states.
  void LoadParsimonyExportTree(TTreeData& Tree);
  TExportType AskOutputKind(std::string& FileName, bool AllowFasta);
  std::string CurrentNodeText(int32_t Node);
  void UpdateCaptionForAncestralStates();

  TTreeViewForm& FForm;
  TTreeViewFormatter FFormatter;
  QHBoxLayout* FPanelRow = nullptr;
  QTimer* FAnswerTimer = nullptr;
  TAnswerArgs FPendingArgs;
  bool FPendingHasArgs = false;
  TApplyProc FPendingProc = nullptr;
  // The view that was current when a dialog opened: the release unblocks it.
  QPointer<TTreeBox> FBlockedView;
  bool FDialogOpen = false;
};

}  // namespace zova
