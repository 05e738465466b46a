#pragma once
// The sections of the Tree Explorer's side panel. Each section is a frame
// with a clickable header (an arrow and a title) over a body that holds its
// controls; every section implements ITreeToolbarFrame. TFrameUtils, owned by
// the window, prepares the sections, opens and closes them (telling the
// window just before one opens), colours the headers under the pointer and
// builds the rows of action buttons with their clickable labels.
//
// The sections hold controls only: the window (TTreeViewOptions) connects
// their change events to its own handlers, fills them from the current tree
// and decides which are shown. Controls carry the names the window's rules
// use (object names too, so tests find them). A section disabled while open
// closes, and opens again when it is enabled.
//
// User-interface thread only.
//
// Definitions:
//   side_panel_frames.cpp           the framework and the smaller sections
//   side_panel_frames_sections.cpp  the sections with many controls

#include <QAction>
#include <QFrame>
#include <QPointer>
#include <QToolButton>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "treedraw/node_attrib.h"
#include "treeexplorer/side_panel_rules.h"

class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QStackedWidget;
class QToolBar;
class QVBoxLayout;
class QMenu;

namespace zova {

// A tool button that stands for a speed button (checked apart from a tool button).
class TSpeedButton : public QToolButton {
  Q_OBJECT
 public:
  using QToolButton::QToolButton;
};

// Two arrows: up (or right) is btNext, down (or left) btPrev.
class TUpDown : public QWidget {
  Q_OBJECT
 public:
  TUpDown(QWidget* Parent, bool Horizontal, int32_t Increment);
  int32_t Increment;
  QToolButton* NextButton;
  QToolButton* PrevButton;
 signals:
  void Clicked(bool Next);
};

class ITreeToolbarFrame {
 public:
  virtual ~ITreeToolbarFrame() = default;
  virtual QWidget* GetHeaderPanel() = 0;
  virtual QWidget* GetBodyPanel() = 0;
  virtual QLabel* GetExpandCollapseImage() = 0;
  virtual void ToggleCollapseBodyPanel() = 0;
  virtual void SetParentControl(QWidget* AParent) = 0;
  virtual QFrame* Frame() = 0;
};

// Sections whose controls are being loaded tell it here.
class IDisablesEventNotifications {
 public:
  virtual ~IDisablesEventNotifications() = default;
  virtual bool NotificationsDisabled() const = 0;
};

// The standard section: header Panel1 (arrow Image1, title), body Panel2.
class TTreeToolbarFrame : public QFrame, public ITreeToolbarFrame {
  Q_OBJECT
 public:
  TTreeToolbarFrame(QWidget* Owner, const std::string& Caption, TSideSection Kind);
  QWidget* GetHeaderPanel() override { return Panel1; }
  QWidget* GetBodyPanel() override { return Panel2; }
  QLabel* GetExpandCollapseImage() override { return Image1; }
  void ToggleCollapseBodyPanel() override;
  void SetParentControl(QWidget* AParent) override;
  QFrame* Frame() override { return this; }
  bool IsOpen() const;
  TSideSection Kind() const { return FKind; }
  // Rows are added to the body's layout from the top.
  QVBoxLayout* BodyLayout() const { return FBodyLayout; }

  QWidget* Panel1;
  QWidget* Panel2;
  QLabel* Image1;
  QLabel* TitleLabel;

 protected:
  void changeEvent(QEvent* Event) override;
  // Commonly Used never collapses.
  bool FCollapsible = true;

 private:
  TSideSection FKind;
  QVBoxLayout* FBodyLayout;
  bool FCollapsedByDisabling = false;
};

// A label that stands for an action of its row.
struct TActionLabelPair {
  QAction* Action = nullptr;
  QLabel* ActionLabel = nullptr;
  void CheckLabelEnabled() const;
};

class TFrameUtils : public QObject {
  Q_OBJECT
 public:
  TFrameUtils(const TSidePanelMetrics& Metrics, QObject* Parent);
  TSidePanelMetrics Metrics;
  // Called just before a section opens (the window closes the others).
  std::function<void(TTreeToolbarFrame*)> OnPanelOpening;
  // Places the frame at the end of Container's layout, wires its header and
  // leaves it closed unless Expanded.
  void InitFrame(TTreeToolbarFrame* Frame, QWidget* Container, bool Expanded);
  void DoToggleCollapsePanel(TTreeToolbarFrame* Frame);
  // A row of one button per action; with one action and a label, the label
  // runs the action, is underlined under the pointer and follows its
  // enabled state. Alignment: 0 left, 1 right, 2 centred.
  QToolBar* AddToolbarToFrame(TTreeToolbarFrame* Frame, const std::vector<QAction*>& Actions, QLabel* Label,
                              int Alignment);
  void AddSpacerToFrame(TTreeToolbarFrame* Frame);
  void AddPanelToFrame(TTreeToolbarFrame* Frame, QWidget* Panel);
  // Makes Label behave as a link of Run (click and hover underline).
  void MakeClickable(QLabel* Label, std::function<void()> Run);
  void CheckLabelsEnabled() const;
  const std::vector<TActionLabelPair>& ActionLabels() const { return FPairs; }

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  std::vector<TActionLabelPair> FPairs;
  std::vector<std::pair<QLabel*, std::function<void()>>> FClickable;
};

// ---- sections (controls as the window's rules name them) ----

class TCommonlyUsedToolsFrame : public TTreeToolbarFrame {
  Q_OBJECT
 public:
  explicit TCommonlyUsedToolsFrame(QWidget* Owner);
  void ToggleCollapseBodyPanel() override {}
  QWidget* RowsPanel;  // the window's action rows go here
  QLabel *VertAutoSizeLabel, *HorizAutoSizeLabel, *TopologyOnlyLabel;
  TUpDown *TaxonSeparationUpDown, *TreeWidthUpDown, *FontSizeSpinEdit;
  QToolButton* ToolButton1;  // base font
  QLabel* FontNameLabel;
  QCheckBox *BranchLengthsChbox, *ScaleBarChbox, *ShowAncestorsChbox, *GroupNamesChbox, *CaptionChbox, *TipImagesChbox;
  QSpinBox* AncestorsSiteSpinEdit;
  QLabel* AncStatesSiteLabel;
  QRadioButton *BootstrapsRadioBtn, *SiteCoverageRadioBtn, *NodeIdsRadioBtn, *NoneRadioButton;
  QLineEdit* SearchTipNamesEdit;
  QToolButton* FindNextButton;
  QLabel* SearchResultsLabel;
  std::string PreviousSearch;
  std::function<void()> OnSearchTipNames;
  void SetSearchResultsInfo(int32_t NumMatches, int32_t CurrentMatch);
  std::string GetSelectedStatsDisplayType() const;
  void SetSelectedStatsDisplayType(const std::string& Type);
  bool IsMyRadioButton(QObject* Button) const;
};

class TStatsFrameBase : public TTreeToolbarFrame {
  Q_OBJECT
 public:
  TStatsFrameBase(QWidget* Owner, const std::string& Caption, TSideSection Kind, std::vector<std::string> Types,
                  const char* ShowCaption);
  QCheckBox* ShowStatsCheckBx;
  QComboBox* StatTypeComboBox;
  QPushButton* StatsFontBtn;
  QSpinBox *StatsFontSizeSpinEdit, *StatsHorizDistanceSpinEdit, *StatsVertDistanceSpinEdit;
  QComboBox* StatsPlacementComboBox;
  TTreeFont DialogFont;  // the font the section's font dialog starts from
  std::vector<std::string> GetStatsDisplayTypes() const;
  void SetStatsDisplayTypes(const std::vector<std::string>& Types);
  bool HasStatType(const std::string& Type) const;
  void AddStatDisplayType(const std::string& Type);
  void RemoveStatsDisplayType(const std::string& Type);
  std::string GetCurrentStatDisplayType() const;
  virtual void SetCurrentStatDisplayType(const std::string& Type) = 0;

 protected:
  TStatDisplayTypes ReadTypes() const;
  void WriteTypes(const TStatDisplayTypes& Types);
};

class TNodeStatsFrame : public TStatsFrameBase {
  Q_OBJECT
 public:
  explicit TNodeStatsFrame(QWidget* Owner);
  void SetCurrentStatDisplayType(const std::string& Type) override;
  void SetDisplayNodeNames(bool Value);
  QCheckBox* DisplayNodeLabelsChBox;
  QPushButton *LabelFontBtn, *AutoNameNodesBtn, *ClearNodeLabelsBtn;
  std::function<void()> OnNodeLabelsFontChanged;
};

class TBootstrapFrame : public TStatsFrameBase {
  Q_OBJECT
 public:
  explicit TBootstrapFrame(QWidget* Owner);
  void SetCurrentStatDisplayType(const std::string& Type) override;
  // Hide-lower controls only for "Frequency".
  void StatTypeChange();
  QCheckBox* StatsHideIfLowerThanCheckBx;
  QSpinBox* StatsHideIfLowerThanSpinEdit;
};

class TTaxaNamesFrame : public TTreeToolbarFrame {
  Q_OBJECT
 public:
  explicit TTaxaNamesFrame(QWidget* Owner);
  QCheckBox *ShowTaxaNamesCheckBx, *HideOverlappingTaxaCheckBx, *ShowNodeMarkersCheckBx;
  QPushButton *TaxaNameFontBtn, *EditMarkersBtn;
  QSpinBox* TaxaFontSizeSpinEdit;
  QRadioButton *BalancedShapeRadioBtn, *InputOrderRadioBtn;
};

class TBranchLengthsFrame : public TTreeToolbarFrame {
  Q_OBJECT
 public:
  explicit TBranchLengthsFrame(QWidget* Owner);
  QCheckBox *BLensCheckBx, *BLensHideIfShorterCheckBx;
  QPushButton* BLensFontBtn;
  QSpinBox *BlensFontSizeSpinEdit, *BLensPrecisionSpinEdit;
  QComboBox *LineWidthComboBox, *BLensPlacementComboBx;
  QDoubleSpinBox* BLensHideIfShorterSpinEdit;
};

class TDivergenceTimesFrame : public TTreeToolbarFrame {
  Q_OBJECT
 public:
  explicit TDivergenceTimesFrame(QWidget* Owner);
  QCheckBox *DivTimesDisplayCheckBx, *HideOverlappingDivTimesCheckBx, *ShowNodeHeightErrBarsCheckBx;
  QPushButton* FontBtn;
  QSpinBox *DivTimesFontSizeSpinEdit, *DivTimesPrecisionSpinEdit;
};

class TDistanceScaleFrame : public TTreeToolbarFrame {
  Q_OBJECT
 public:
  explicit TDistanceScaleFrame(QWidget* Owner);
  void OpenDistScaleTab();
  void OpenTimeScaleTab();
  bool TimeTabShown() const;
  QWidget *DistScalePanel, *TimescalePanel;
  QCheckBox *DistanceScaleCheckBx, *TimescaleCheckBx;
  QComboBox *LineWidthComboBx, *TimeScaleLineWidthComboBox;
  QLineEdit *CaptionEdit, *TimescaleCaptionEdit;
  QSpinBox *DistScaleFontSizeSpinEdit, *DistScaleTickIntervalSpinEdit, *DistScalePrecisionSpinEdit,
      *TimescaleFontSizeSpinEdit, *TimescalePrecisionSpinEdit;
  QDoubleSpinBox *DistScaleLengthSpinEdit, *TimeMajorTickSpinEdit, *TimescaleMinorTickSpinEdit;
  QPushButton *DistScaleFontBtn, *TimescaleFontBtn;

 private:
  QStackedWidget* FPages;
};

class TCaptionFrame : public TTreeToolbarFrame {
  Q_OBJECT
 public:
  explicit TCaptionFrame(QWidget* Owner);
  QWidget* Panel3;
  QCheckBox* DisplayCaptionCheckBox;
  QLabel *ShowInNewWindowLabel, *SaveToTextLabel, *ClipboardLabel, *PrintLabel, *ZoomOutLabel, *ZoomInLabel;
};

class TMultiTreesFrame : public TTreeToolbarFrame {
  Q_OBJECT
 public:
  explicit TMultiTreesFrame(QWidget* Owner);
  QSpinBox* TreeNumSEdit;
  QLabel* NumTreesLabel;
  QCheckBox *PreserveTaxaOrderCheckbox, *PreserveRootCheckbox;
};

class TLayoutFrame : public TTreeToolbarFrame {
  Q_OBJECT
 public:
  explicit TLayoutFrame(QWidget* Owner);
  // Presses the style buttons of the checked style actions.
  void UpdateCheckStates();
  QCheckBox *EqualBranchLengthsCheckBox = nullptr, *AlignTaxaNamesCheckBox = nullptr;
  QToolBar* TreeStyleToolbar = nullptr;
  QLabel *ManualResizeLabel, *AutoSizeTreeLabel, *RootOnOutgroupLabel, *RootOnMidpointLabel, *TopologyOnlyLabel;
};

class TTreeOptionsFrame : public TTreeToolbarFrame {
  Q_OBJECT
 public:
  explicit TTreeOptionsFrame(QWidget* Owner);
  // Each setter raises Updating while it writes, so the window's handlers
  // ignore the changes it causes.
  void SetTaxonSeparation(int32_t Value);
  void SetTreeWidth(int32_t Value);
  void SetBranchLength(int32_t Value, int32_t MaxValue, const std::string& UnitsCaption);
  void SetHorizTaxaNames(bool Value);
  void SetStartAngle(int32_t Value);
  void SetCenterMargin(int32_t Value);
  void SetRadius(int32_t Value);
  void SetStretchImages(bool Value);
  // 0 rectangular, 1 circle, 2 radiation.
  void ShowPage(int Page);
  int CurrentPage() const;
  bool Updating = false;
  QSpinBox *TaxonSeparationSpinEdit, *TreeWidthSpinEdit, *StartAngleSpinEdit, *RadiusSpinEdit, *CenterHoleSpinEdit,
      *RadiationBranchLengthSpinEdit, *RadiationStartAngleSpinEdit;
  QSlider *TaxonSeparationTrackBar, *TreeWidthTrackBar;
  QCheckBox *HorizNamesChBox, *RadiationHorizNamesChBox;
  QLabel* BlensFactorLabel;

 private:
  QStackedWidget* PageControl1;
};

class TSubtreeFrame : public TTreeToolbarFrame {
  Q_OBJECT
 public:
  explicit TSubtreeFrame(QWidget* Owner);
  QWidget* DrawingOptionsPanel;
  QToolBar* ToolBar1;
  QToolButton* FormatSubtreeBtn;
  QLabel* DrawingOptionsLabel;
  QCheckBox *UseSubtreeOptionsCheckBx, *UseGroupOptionsCheckBx;
  QLabel *CompressLabel, *FlipLabel, *SwapLabel, *RootTreeLabel, *PointerLabel, *DisplayTreeSeparatelyLabel;
};

class TCollapseNodesFrame : public TTreeToolbarFrame {
  Q_OBJECT
 public:
  explicit TCollapseNodesFrame(QWidget* Owner);
  QCheckBox *CollapseNodesChbx, *ShowClusterSizeCheckbox;
  QRadioButton *CollapseGroupsBtn, *CollapseSizeBtn, *CollapseByDiffBtn;
  QSpinBox* ClusterSizeSpinEdit;
  QDoubleSpinBox* CollapseBranchesCutoffSpinEdit;
};

class TGeneDuplicationsFrame : public TTreeToolbarFrame {
  Q_OBJECT
 public:
  explicit TGeneDuplicationsFrame(QWidget* Owner);
  bool DisplayNameIsSequenceName() const;
  bool DisplayNameIsSpeciesName() const;
  QCheckBox *ShowGeneDupsChbx, *ShowSpeciationsChbx;
  QRadioButton *DisplaySequenceNamesBtn, *DisplaySpeciesNamesBtn;
  TSpeedButton* SearchBtn;
};

class TComputeFrame : public TTreeToolbarFrame {
  Q_OBJECT
 public:
  explicit TComputeFrame(QWidget* Owner);
  QToolBar *ConsensusToolbar, *CondensedToolbar, *OperationToolbar, *RatelinkToolbar;
  QToolButton *ConsensusTreeBtn, *CondensedTreeBtn, *ComputeDivizezoBtn, *RatelinkBtn;
  QLabel *ConsensusLabel, *CondensedLabel, *OperationLabel, *RatelinkLabel;
  QSpinBox *ConsensusTreeCutoffSpinEdit, *CondensedTreeCutoffSpinEdit;
  // The window's time-tree command that ComputeDivizezoBtn and OperationLabel run.
  QPointer<QAction> Operation;
};

class TAncestorsFrame : public TTreeToolbarFrame {
  Q_OBJECT
 public:
  explicit TAncestorsFrame(QWidget* Owner);
  // 0 show all, 1 most probable, 2 hide ambiguous, 3 none, -1 nothing checked.
  int32_t AncStatesDisplaySelection() const;
  void SetRadioButtonsEnabled(bool AEnabled, bool IsML);
  void UpdateExportOptions(bool IsParsimony);
  // Raises "Application Error: missing ancestral states export type".
  TAncestralStatesExportType GetSelectedExportOption() const;
  void SetIncludedSites(const std::vector<int32_t>& Sites);
  void SetSiteByIndex(int32_t Index);
  int32_t AutoAdjustSiteIndex(int32_t SiteNumber);
  int32_t CurrentSiteIndex() const { return FSites.CurrentIndex(); }
  int32_t MaxSiteIndex() const { return FSites.Count() - 1; }
  const TIncludedSites& Sites() const { return FSites; }
  void SetLockedForSiteNumberEditing(bool Value) { LockedForSiteNumberEditing = Value; }
  bool LockedForSiteNumberEditing = false;
  QSpinBox* AncSiteNumSpinEdit;
  TSpeedButton *PrevChangeBtn, *NextChangeBtn, *AncExportSpeedBtn;
  QRadioButton *AncShowAllRadioBtn, *AncMostProbableRadioBtn, *AncHideAmbiguousRadioBtn, *AncShowNoneRadioBtn;
  QCheckBox* AncExtendedCharsCheckBx;
  QPushButton* AncFontBtn;
  QSpinBox* AncStateFontSizeSpinEdit;
  QComboBox* AncExportComboBx;

 private:
  TIncludedSites FSites;
};

// ---- the six subtree-format sections ----
class TSubtreeSectionBase : public TTreeToolbarFrame, public IDisablesEventNotifications {
  Q_OBJECT
 public:
  TSubtreeSectionBase(QWidget* Owner, const std::string& Caption, TSideSection Kind);
  bool NotificationsDisabled() const override { return FNotificationsDisabled; }
  void SetOptionsChangedNotify(std::function<void(QObject*)> Notify) { FOnOptionsChanged = std::move(Notify); }
  virtual void SetSubtreeAttrib(const TNodeAttrib& Attrib) = 0;
  virtual void GetSubtreeAttrib(TNodeAttrib& Attrib) const = 0;

 protected:
  void Changed(QObject* Sender);
  bool FNotificationsDisabled = false;
  std::function<void(QObject*)> FOnOptionsChanged;
};

class TSubtreeBranchesFrame : public TSubtreeSectionBase {
  Q_OBJECT
 public:
  explicit TSubtreeBranchesFrame(QWidget* Owner);
  void SetSubtreeAttrib(const TNodeAttrib& Attrib) override;
  void GetSubtreeAttrib(TNodeAttrib& Attrib) const override;
  QComboBox *BranchOptionCmbBx, *BranchWidthCmbBx, *BranchStyleCmbBx;
  QPushButton* ColorCmbBx;
  TGraphicsColor LineColor = 0;
};

class TSubtreeBracketFrame : public TSubtreeSectionBase {
  Q_OBJECT
 public:
  explicit TSubtreeBracketFrame(QWidget* Owner);
  void SetSubtreeAttrib(const TNodeAttrib& Attrib) override;
  void GetSubtreeAttrib(TNodeAttrib& Attrib) const override;
  QCheckBox* ShowBracketCBx;
  QComboBox* BracketStyleCmbBx;
  QPushButton* BracketColorCmbBx;
  QSpinBox* BracketWidthSEdit;
  TGraphicsColor BracketColor = 0;
};

class TSubtreeCaptionFrame : public TSubtreeSectionBase {
  Q_OBJECT
 public:
  explicit TSubtreeCaptionFrame(QWidget* Owner);
  void SetSubtreeAttrib(const TNodeAttrib& Attrib) override;
  void GetSubtreeAttrib(TNodeAttrib& Attrib) const override;
  bool GetAlignCaption() const;
  void SetAlignCaption(bool Value);
  QCheckBox *ShowCaptionCBx, *AlignVerticallyCheckbox;
  QLineEdit* NameEditBx;
  QPushButton* FontButton;
  TTreeFont CaptionFont;
};

class TSubtreeImageFrame : public TSubtreeSectionBase {
  Q_OBJECT
 public:
  explicit TSubtreeImageFrame(QWidget* Owner);
  void SetSubtreeAttrib(const TNodeAttrib& Attrib) override;
  void GetSubtreeAttrib(TNodeAttrib& Attrib) const override;
  QCheckBox* ShowImageCkBx;
  QComboBox* ImagePositionCBx;
  QLabel* Image;
  QPushButton *ImageLoadBtn, *ImageClearBtn, *ImageExportBtn;
  TTreeImage Preview;
  // File dialogs (tests replace them): "" when cancelled.
  std::function<std::string()> AskOpenPicture;
  std::function<std::string()> AskSavePicture;

 private:
  void ShowPreview();
  void LoadImage();
  void ExportImage();
  void ClearImage();
};

class TSubtreeCompressFrame : public TSubtreeSectionBase {
  Q_OBJECT
 public:
  explicit TSubtreeCompressFrame(QWidget* Owner);
  void SetSubtreeAttrib(const TNodeAttrib& Attrib) override;
  void GetSubtreeAttrib(TNodeAttrib& Attrib) const override;
  int32_t GetPixelsPerGroupMember() const;
  void SetPixelsPerGroupMember(int32_t Value);
  QCheckBox* CompressSubtreeCBx;
  QSpinBox* PixelsPerGroupSEdit;
  QComboBox* FillStyleCmbBx;
};

class TSubtreeMarkersFrame : public TSubtreeSectionBase {
  Q_OBJECT
 public:
  explicit TSubtreeMarkersFrame(QWidget* Owner);
  void SetSubtreeAttrib(const TNodeAttrib& Attrib) override;
  void GetSubtreeAttrib(TNodeAttrib& Attrib) const override;
  QCheckBox* OverwriteMarkerCkBx;
  QComboBox* MarkerShapeCmbBx;
  QPushButton* MarkerColorCmbBx;
  TGraphicsColor MarkerColor = 0;
};

// Shared by the subtree dialog and sections: list positions and values.
// Width list: position 0..8 is the pen width itself.
const std::vector<TFPBrushStyle>& FillPatternOrder();
const std::vector<TGraphicAlign>& ImagePositionOrder();
// A colour button shows its colour; Pick asks for a new one.
void ShowColourOnButton(QPushButton* Button, TGraphicsColor Colour);

}  // namespace zova
