// TTreeViewOptions: building the side panel and keeping its sections in step
// with the tree view that is shown.

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QSplitter>
#include <QTabBar>
#include <QTextBrowser>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <cstdio>

#include "analysis/analysis_info.h"
#include "common/display_styles.h"
#include "common/error_handling.h"
#include "common/number_format.h"
#include "common/zova_switches.h"
#include "treedraw/ui/tree_box.h"
#include "treeexplorer/ui/side_panel_frames.h"
#include "treeexplorer/ui/tree_view_form.h"
#include "treeexplorer/ui/tree_view_options.h"

namespace zova {

namespace {

// Writes a value only when it differs, so an unchanged value raises no event.
void SetValue(QSpinBox* S, int V) {
  // Compares with what the box holds after clipping to its range, so the caller must set the range
  // first. A V beyond the range is tried again on each call and lands on the same bound.
  if (S->value() != V) S->setValue(V);
}
void SetValue(QDoubleSpinBox* S, double V) {
  // The box rounds to its own decimals, so a finer V differs each time and is written again. With
  // 2 decimals and V 0.123 the box holds 0.12, the gap of 0.003 exceeds 1e-12, and setValue rounds
  // back to 0.12, which Qt does not report as a change.
  if (std::fabs(S->value() - V) > 1e-12) S->setValue(V);
}
void SetChecked(QAbstractButton* B, bool V) {
  // Qt ignores the unchecking of the checked button in an exclusive group. A radio choice
  // therefore moves only when another button of the group is checked.
  if (B->isChecked() != V) B->setChecked(V);
}
void SetIndex(QComboBox* C, int I) {
  if (C->currentIndex() != I) C->setCurrentIndex(I);
}
// A tree without lengths (a parsimony clone tree, a topology) shows none,
// whatever the display setting says; the box must not claim otherwise.
bool BranchLengthsShown(const TTreeBox& Tree) { return Tree.GetShowBLen() && Tree.GetIsBranchLength(); }

}  // namespace

// Builds the empty shell of the panel and wraps the existing tree area in a new row beside it. The
// sections come later from InitSidePanel. The central widget must already have a QVBoxLayout,
// since outer is used without a null check.
void TTreeViewOptions::BuildPanelHost() {
  // The tree area moves to the right of the panel: [panel][collapse strip][tree area].
  QWidget* central = FForm.centralWidget();
  auto* outer = qobject_cast<QVBoxLayout*>(central->layout());
  QWidget* treeArea = FForm.FSplitter;
  SidePanelHost = new QWidget(central);
  SidePanelHost->setObjectName("SidePanelHost");
  auto* hostLayout = new QVBoxLayout(SidePanelHost);
  hostLayout->setContentsMargins(0, 0, 0, 0);
  hostLayout->setSpacing(0);
  Panel2 = new QWidget(SidePanelHost);
  Panel2->setObjectName("Panel2");
  Panel2->setFixedHeight(15);
  Panel2->setToolTip("Move the tree formatting toolbar to the opposite side of the window");
  auto* strip = new QHBoxLayout(Panel2);
  strip->setContentsMargins(0, 0, 0, 0);
  SpeedButton3 = new QToolButton(Panel2);
  SpeedButton3->setObjectName("SpeedButton3");
  SpeedButton3->setArrowType(Qt::LeftArrow);
  SpeedButton3->setAutoRaise(true);
  SpeedButton3->setToolTip("Move the tree formatting toolbar to the left side of the window");
  SpeedButton2 = new QToolButton(Panel2);
  SpeedButton2->setObjectName("SpeedButton2");
  SpeedButton2->setArrowType(Qt::RightArrow);
  SpeedButton2->setAutoRaise(true);
  SpeedButton2->setToolTip("Move the tree formatting toolbar to the right side of the window");
  // The size equals the 15 pixel height of Panel2, so the buttons fill the strip without being cut
  // off.
  for (QToolButton* b : {SpeedButton3, SpeedButton2}) b->setFixedSize(15, 15);
  strip->addWidget(SpeedButton3);
  strip->addStretch(1);
  strip->addWidget(SpeedButton2);
  SidePanel = new QScrollArea(SidePanelHost);
  SidePanel->setObjectName("SidePanel");
  SidePanel->setFrameShape(QFrame::NoFrame);
  SidePanel->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The contents follow the width of the scroll area. With the horizontal bar switched off, a
  // section wider than the panel could not be scrolled into view.
  SidePanel->setWidgetResizable(true);
  SidePanelContents = new QWidget(SidePanel);
  SidePanelContents->setObjectName("SidePanelContents");
  auto* sections = new QVBoxLayout(SidePanelContents);
  sections->setContentsMargins(0, 0, 0, 0);
  sections->setSpacing(1);
  // The stretch takes the height left over and keeps the sections packed at the top. OrderSections
  // inserts from index 0, so the sections it places stand ahead of the stretch.
  sections->addStretch(1);
  SidePanel->setWidget(SidePanelContents);
  hostLayout->addWidget(Panel2);
  hostLayout->addWidget(SidePanel, 1);
  SidePanelHost->setFixedWidth(310);
  CollapsePanel = new QWidget(central);
  CollapsePanel->setObjectName("CollapsePanel");
  CollapsePanel->setFixedWidth(12);
  CollapsePanel->setToolTip("Click to Collapse or Expand Side Panel");
  auto* cl = new QVBoxLayout(CollapsePanel);
  cl->setContentsMargins(0, 0, 0, 0);
  CollapseButton = new QToolButton(CollapsePanel);
  CollapseButton->setObjectName("CollapseButton");
  CollapseButton->setArrowType(Qt::LeftArrow);
  CollapseButton->setAutoRaise(true);
  CollapseButton->setToolTip("Click to Collapse or Expand Side Panel");
  CollapseButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  CollapseButton->setFixedWidth(12);
  cl->addWidget(CollapseButton);
  auto* row = new QHBoxLayout;
  // Kept because MoveSidePanel rearranges this row. The row has no parent yet and gets one when
  // insertLayout puts it into the outer layout.
  FPanelRow = row;
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  // The position must be read before the tree area is removed, as indexOf gives -1 afterwards. The
  // new row then takes the same slot, so whatever stood above or below the tree area stays there.
  // If the tree area was not directly in the layout, the row goes to the top.
  const int at = outer->indexOf(treeArea);
  outer->removeWidget(treeArea);
  row->addWidget(SidePanelHost);
  row->addWidget(CollapsePanel);
  // Only the tree area has a stretch factor. It takes the width that the fixed-width panel and
  // strip leave free, including the width gained when the panel is collapsed.
  row->addWidget(treeArea, 1);
  outer->insertLayout(at < 0 ? 0 : at, row, 1);
  connect(CollapseButton, &QToolButton::clicked, this, [this] { CollapsePanelClick(); });
  connect(SpeedButton2, &QToolButton::clicked, this, [this] { MoveSidePanel(true); });
  connect(SpeedButton3, &QToolButton::clicked, this, [this] { MoveSidePanel(false); });
  // Both parts stay hidden until InitSidePanel has filled the panel, so an empty frame is not seen
  // while there is no tree.
  SidePanelHost->hide();
  CollapsePanel->hide();
}

// Swaps the order of widgets in the row and leaves the tree area in place. The order is panel,
// strip, tree area on the left and tree area, strip, panel on the right, so the strip touches the
// tree area either way.
void TTreeViewOptions::MoveSidePanel(bool ToRight) {
  QHBoxLayout* row = FPanelRow;
  // Returns when there is no row yet or the panel is already on the wanted side. With
  // SidePanelOnLeft true and ToRight false, both sides of the comparison are true and nothing
  // moves.
  if (!row || SidePanelOnLeft == !ToRight) return;
  row->removeWidget(SidePanelHost);
  row->removeWidget(CollapsePanel);
  if (ToRight) {
    row->addWidget(CollapsePanel);
    row->addWidget(SidePanelHost);
  } else {
    // Both inserts use index 0, so the one made last ends up first. The strip goes in before the
    // panel to give panel, strip, tree area.
    row->insertWidget(0, CollapsePanel);
    row->insertWidget(0, SidePanelHost);
  }
  SidePanelOnLeft = !ToRight;
  // A collapsed host has a fixed width of 1, less than the 12 of the strip, so comparing the
  // widths tells the two states apart.
  const bool open = SidePanelHost->width() > CollapsePanel->width();
  // The arrow points the way the panel would move on the next click. Left and open gives left,
  // left and collapsed gives right, right and open gives right, right and collapsed gives left,
  // since two equal flags mean the left arrow.
  CollapseButton->setArrowType(SidePanelOnLeft == open ? Qt::LeftArrow : Qt::RightArrow);
  FForm.update();
}

// Toggles the panel. The state is read from the widgets and not kept in a flag, so the width and
// visibility set here are also what the next click and MoveSidePanel go by.
void TTreeViewOptions::CollapsePanelClick() {
  const bool open = SidePanelHost->width() > CollapsePanel->width() && SidePanelHost->isVisible();
  if (open) {
    // The window may be narrower once the panel is gone; it is never made wider again.
    if (FForm.minimumWidth() > SidePanelHost->width())
      FForm.setMinimumWidth(FForm.minimumWidth() - SidePanelHost->width());
    // The window's minimum is reduced by the host's current width, so the host may shrink only
    // after that step. With a minimum of 900 and a host of 290 the window may go down to 610;
    // shrinking first would have taken off just 1.
    SidePanelHost->setFixedWidth(1);
    SidePanelHost->hide();
    CollapseButton->setArrowType(SidePanelOnLeft ? Qt::RightArrow : Qt::LeftArrow);
  } else {
    SidePanelHost->setFixedWidth(290);
    SidePanelHost->show();
    CollapseButton->setArrowType(SidePanelOnLeft ? Qt::LeftArrow : Qt::RightArrow);
  }
}

// Maps a section kind to its frame, so that ordering and closing can loop over kinds without
// knowing the frame classes. Callers test for null, which stands for a section that is not built.
// A new kind needs a case here, or it falls through to the null at the end.
TTreeToolbarFrame* TTreeViewOptions::Section(TSideSection Kind) const {
  using S = TSideSection;
  switch (Kind) {
    case S::CommonlyUsed:
      return static_cast<TTreeToolbarFrame*>(CommonlyUsedToolsFrame);
    case S::Times:
      return static_cast<TTreeToolbarFrame*>(DivTimesFrame);
    case S::Ancestors:
      return static_cast<TTreeToolbarFrame*>(AncestorsFrame);
    case S::Tree:
      return static_cast<TTreeToolbarFrame*>(TreeOptionsFrame);
    case S::Branch:
      return static_cast<TTreeToolbarFrame*>(BranchLengthsFrame);
    case S::Node:
      return static_cast<TTreeToolbarFrame*>(NodeStatsFrame);
    case S::Subtree:
      return static_cast<TTreeToolbarFrame*>(SubtreeFrame);
    case S::Bootstraps:
      return static_cast<TTreeToolbarFrame*>(BootstrapFrame);
    case S::ScaleBar:
      return static_cast<TTreeToolbarFrame*>(DistScaleFrame);
    case S::Layout:
      return static_cast<TTreeToolbarFrame*>(LayoutFrame);
    case S::TipLabels:
      return static_cast<TTreeToolbarFrame*>(TaxaNamesFrame);
    case S::SelectTree:
      return static_cast<TTreeToolbarFrame*>(MultiTreesFrame);
    case S::CollapseNodes:
      return static_cast<TTreeToolbarFrame*>(CollapseNodesFrame);
    case S::GeneDups:
      return static_cast<TTreeToolbarFrame*>(GeneDuplicationsFrame);
    case S::Compute:
      return static_cast<TTreeToolbarFrame*>(ComputeFrame);
    case S::Caption:
      return static_cast<TTreeToolbarFrame*>(CaptionFrame);
    case S::SubtreeBranches:
      return static_cast<TTreeToolbarFrame*>(SubtreeBranchesFrame);
    case S::SubtreeBracket:
      return static_cast<TTreeToolbarFrame*>(SubtreeBracketFrame);
    case S::SubtreeCaption:
      return static_cast<TTreeToolbarFrame*>(SubtreeCaptionFrame);
    case S::SubtreeImage:
      return static_cast<TTreeToolbarFrame*>(SubtreeImageFrame);
    case S::SubtreeCompress:
      return static_cast<TTreeToolbarFrame*>(SubtreeCompressFrame);
    case S::SubtreeMarkers:
      return static_cast<TTreeToolbarFrame*>(SubtreeMarkersFrame);
  }
  // Reached only for a value without a case. Leaving out a default label lets the compiler warn
  // when an enumerator is not handled.
  return nullptr;
}

// ---- building ----

void TTreeViewOptions::InitSidePanel() {
  // Builds the sections once; later calls return here. The Init methods read Tree() without a null
  // check, so a tree must be present. UpdateSidePanel checks this before it calls, and any other
  // caller has to do the same.
  if (SidePanelInitialized) return;
  if (!FrameUtils) {
    // Must exist before the first Init method, because MakeSection hands each new frame to it. The
    // callback closes the other sections when one is about to open, which gives the rule of one
    // open section at a time.
    FrameUtils = new TFrameUtils(ScaledSidePanelMetrics(ScalingFactor()), this);
    FrameUtils->OnPanelOpening = [this](TTreeToolbarFrame* F) { CloseToolbarPanels(F); };
  }
  InitGeneDuplicationsFrame();
  InitCaptionFrame();
  InitComputeFrame();
  InitCollapseNodesFrame();
  InitAncestorsFrame();
  InitDivTimesFrame();
  InitDistScaleFrame();
  InitBootstrapFrame();
  InitNodeStatsFrame();
  InitBLensFrame();
  InitSubtreeFormatFrames();
  InitSubtreeFrame();
  InitTaxaNamesFrame();
  InitMultiTreesFrame();
  InitTreeOptionsFrame();
  InitLayoutFrame();
  InitCommonlyUsedToolsFrame();
  // Runs after the Init methods, once the section frames exist and hold their first values.
  WireSections();
  // Set only after all sections are built. ApplyPanelStates and UpdateToolbarFramesForSubtree test
  // this flag and then use the frames without null checks, so setting it earlier would let them
  // reach frames that do not exist yet.
  SidePanelInitialized = true;
  SidePanelHost->show();
  CollapsePanel->show();
  // The form's own tree choice beside the tabs gives way to the section.
  if (FForm.MultiTreesFrame) FForm.MultiTreesFrame->setMaximumHeight(0);
}

namespace {
// Creates a section frame and registers it with FrameUtils, which the Init methods need done
// before they add rows to it. Expanded is true only for the commonly used tools section; the other
// sections pass false.
template <typename F>
F* MakeSection(TTreeViewOptions& O, QWidget* Container, bool Expanded) {
  auto* f = new F(Container);
  O.FrameUtils->InitFrame(f, Container, Expanded);
  return f;
}
}  // namespace

void TTreeViewOptions::InitGeneDuplicationsFrame() {
  GeneDuplicationsFrame = MakeSection<TGeneDuplicationsFrame>(*this, SidePanelContents, false);
}

void TTreeViewOptions::InitCaptionFrame() {
  CaptionFrame = MakeSection<TCaptionFrame>(*this, SidePanelContents, false);
  // Only a starting value. WriteSidePanel does not touch this box; it sets the similar
  // CaptionChbox of the commonly used section from the caption viewer's real visibility.
  CaptionFrame->DisplayCaptionCheckBox->setChecked(true);
  const std::pair<const char*, QLabel*> rows[] = {{"CaptionShowInNewWindowAction", CaptionFrame->ShowInNewWindowLabel},
                                                  {"CaptionSaveToTextAction", CaptionFrame->SaveToTextLabel},
                                                  {"CaptionCopyToClipboardAction", CaptionFrame->ClipboardLabel},
                                                  {"CaptionPrintAction", CaptionFrame->PrintLabel},
                                                  {"CaptionZoomOutAction", CaptionFrame->ZoomOutLabel},
                                                  {"CaptionZoomInAction", CaptionFrame->ZoomInLabel}};
  // A row is added only for an action the form has. When Action returns null the toolbar is left
  // out, and the remaining rows are still built.
  for (const auto& [name, label] : rows)
    if (QAction* a = FForm.Action(name)) FrameUtils->AddToolbarToFrame(CaptionFrame, {a}, label, 0);
}

void TTreeViewOptions::InitComputeFrame() {
  ComputeFrame = MakeSection<TComputeFrame>(*this, SidePanelContents, false);
  ComputeFrame->ConsensusTreeBtn->setText(QString::fromUtf8("\u2211"));
  ComputeFrame->CondensedTreeBtn->setText(QString::fromUtf8("\u2261"));
  // The tree shown while the panel is being built decides which command the section offers:
  // recalibration when it is VelocronTree, otherwise ActionVelocron.
  const bool velocron = Tree() == FForm.VelocronTree;
  QAction* op = FForm.Action(velocron ? "ActionRecalibrateDivizezo" : "ActionVelocron");
  if (op) {
    // The button carries a sign like its neighbours and the label the
    // command's caption: bound as the action's own button it repeated the
    // caption beside the label.
    QToolButton* btn = ComputeFrame->ComputeDivizezoBtn;
    // Remembered for ApplyPanelStates, which takes the enabled state of OperationLabel from this
    // action and not from the state table.
    ComputeFrame->Operation = op;
    btn->setText(QString::fromUtf8("\u25F7"));
    // An ampersand in an action's text marks its shortcut letter and would show up as a plain
    // character in a tooltip. A text such as "&Run" becomes "Run".
    btn->setToolTip(op->text().remove('&'));
    btn->setEnabled(op->isEnabled());
    // The click handler is tied to the button and ends with it. The QPointer turns null if the
    // action is destroyed first, so a late click does nothing.
    QObject::connect(btn, &QToolButton::clicked, btn, [op = QPointer<QAction>(op)] {
      if (op && op->isEnabled()) op->trigger();
    });
    // Keeps the button in step whenever the action changes. The plain pointer is enough here
    // because the action is the sender, and Qt drops the connection when the sender is destroyed.
    QObject::connect(op, &QAction::changed, btn, [btn, op] { btn->setEnabled(op->isEnabled()); });
    ComputeFrame->OperationLabel->setText(op->text().remove('&'));
    FrameUtils->MakeClickable(ComputeFrame->OperationLabel, [op] {
      if (op->isEnabled()) op->trigger();
    });
    ComputeFrame->OperationLabel->setEnabled(op->isEnabled());
  }
  ComputeFrame->RatelinkToolbar->setVisible(false);
  ComputeFrame->RatelinkLabel->setVisible(false);
  // The labels act as buttons too. Guarded wraps the call so that an error is reported under the
  // given heading, and the label is passed on as the sender.
  FrameUtils->MakeClickable(ComputeFrame->ConsensusLabel, [this] {
    Guarded("Oh no! An error has occurred: ", [this] { ActionConsensusExecute(ComputeFrame->ConsensusLabel); });
  });
  FrameUtils->MakeClickable(ComputeFrame->CondensedLabel, [this] {
    Guarded("Oh no! An error has occurred: ", [this] { ActionCondensedExecute(ComputeFrame->CondensedLabel); });
  });
}

void TTreeViewOptions::InitCollapseNodesFrame() {
  CollapseNodesFrame = MakeSection<TCollapseNodesFrame>(*this, SidePanelContents, false);
  TTreeBox* t = Tree();
  const double smallest = t->SmallestPositiveBranchLength();
  // A result of 1e300 or more is taken to mean that the tree has no positive branch length. The
  // cut-off then keeps the step and value the frame was created with, as no sensible step can be
  // derived.
  if (smallest < 1e300) {
    CollapseNodesFrame->CollapseBranchesCutoffSpinEdit->setSingleStep(CalculateIncrement(smallest));
    CollapseNodesFrame->CollapseBranchesCutoffSpinEdit->setValue(smallest);
  }
  CollapseNodesFrame->ClusterSizeSpinEdit->setValue(CalculateCollapseClusterSizeInitialValue(t->NoOfOTUs()));
  CollapseNodesFrame->ClusterSizeSpinEdit->setSingleStep(CalculateCollapseClusterSizeIncrement(t->NoOfOTUs()));
}

// Fills the site list from the analysis if there is one and otherwise numbers the sites from the
// tree. The list position is zero-based while the site numbers shown start at 1.
void TTreeViewOptions::InitAncestorsFrame() {
  AncestorsFrame = MakeSection<TAncestorsFrame>(*this, SidePanelContents, false);
  std::vector<int32_t> sites;
  if (const TAnalysisInfo* info = FForm.Model().AnalysisInfo()) sites = info->SiteNumbers;
  // The largest index is zero-based, so the loop runs one further: a maximum index of 4 gives the
  // sites 1 to 5. A maximum of 0 adds nothing and leaves the list empty, a case WriteSidePanel
  // checks for before it selects a site.
  if (sites.empty() && Tree()->GetMaxSiteIndex() > 0)
    for (int32_t i = 1; i <= Tree()->GetMaxSiteIndex() + 1; ++i) sites.push_back(i);
  AncestorsFrame->SetIncludedSites(sites);
  AncestorsFrame->SetSiteByIndex(0);
  AncestorsFrame->PrevChangeBtn->setEnabled(Tree()->isAncState());
  AncestorsFrame->NextChangeBtn->setEnabled(Tree()->isAncState());
  AncestorsFrame->setEnabled(IsAncState());
  TSideToolbarLockGuard lock(SideToolbarLock);
  UpdateAncestralStateActions();
}

void TTreeViewOptions::InitDivTimesFrame() {
  DivTimesFrame = MakeSection<TDivergenceTimesFrame>(*this, SidePanelContents, false);
  // A negative tab index means there is no such tree tab. WriteSidePanel later applies a stricter
  // rule and enables the section only while VelocronTree is the tree shown.
  DivTimesFrame->setEnabled(FForm.VelocronTreeTabIndex >= 0);
}

void TTreeViewOptions::InitDistScaleFrame() {
  DistScaleFrame = MakeSection<TDistanceScaleFrame>(*this, SidePanelContents, false);
  // The largest finite double removes the upper bound in practice, so WriteSidePanel can put in a
  // time value of any size without the box clipping it.
  DistScaleFrame->TimeMajorTickSpinEdit->setMaximum(1.7976931348623157e308);
  DistScaleFrame->OpenDistScaleTab();
}

void TTreeViewOptions::InitBootstrapFrame() {
  BootstrapFrame = MakeSection<TBootstrapFrame>(*this, SidePanelContents, false);
  TTreeBox* t = Tree();
  if (FForm.Model().HasBootTree) BootstrapFrame->SetCurrentStatDisplayType(t->GetShowStats() ? "Frequency" : "Range");
  const TAnalysisInfo* info = FForm.Model().AnalysisInfo();
  // With analysis data the range display is offered when there are bootstrap replicates or the
  // analysis is a subsampling one. Without analysis data the tree itself answers, through its
  // standard deviation flag. Zero replicates and no subsampling therefore remove the entry.
  const bool range = info ? (info->GetMyBootReps() > 0 || info->IsSubsampling) : t->GetIsStatsStdDev();
  if (range)
    BootstrapFrame->AddStatDisplayType("Range");
  else
    BootstrapFrame->RemoveStatsDisplayType("Range");
  BootstrapFrame->DialogFont = Fonts.OTU;
}

void TTreeViewOptions::InitNodeStatsFrame() {
  NodeStatsFrame = MakeSection<TNodeStatsFrame>(*this, SidePanelContents, false);
  if (const TAnalysisInfo* info = FForm.Model().AnalysisInfo(); info && info->IsSubsampling) {
    // The display is switched off in the tree as well as removed from the list. Otherwise the tree
    // could go on drawing site coverage with no entry left to turn it off.
    Tree()->SetShowDataCoverage(false);
    NodeStatsFrame->RemoveStatsDisplayType("Site Coverage");
  }
  NodeStatsFrame->DisplayNodeLabelsChBox->setEnabled(Tree()->GetHasInternalNodeLabels());
  NodeStatsFrame->DialogFont = Fonts.OTU;
}

void TTreeViewOptions::InitBLensFrame() {
  BranchLengthsFrame = MakeSection<TBranchLengthsFrame>(*this, SidePanelContents, false);
  // If the action is missing, the section keeps its default enabled state. ApplyPanelStates sets
  // the state later from the action table.
  if (QAction* a = FForm.Action("ActionBranchLengthDisplay")) BranchLengthsFrame->setEnabled(a->isEnabled());
}

void TTreeViewOptions::InitSubtreeFormatFrames() {
  SubtreeBranchesFrame = MakeSection<TSubtreeBranchesFrame>(*this, SidePanelContents, false);
  SubtreeBracketFrame = MakeSection<TSubtreeBracketFrame>(*this, SidePanelContents, false);
  SubtreeCaptionFrame = MakeSection<TSubtreeCaptionFrame>(*this, SidePanelContents, false);
  SubtreeImageFrame = MakeSection<TSubtreeImageFrame>(*this, SidePanelContents, false);
  SubtreeCompressFrame = MakeSection<TSubtreeCompressFrame>(*this, SidePanelContents, false);
  SubtreeMarkersFrame = MakeSection<TSubtreeMarkersFrame>(*this, SidePanelContents, false);
  for (TSubtreeSectionBase* f :
       std::initializer_list<TSubtreeSectionBase*>{SubtreeBranchesFrame, SubtreeBracketFrame, SubtreeCaptionFrame,
                                                   SubtreeImageFrame, SubtreeCompressFrame, SubtreeMarkersFrame}) {
    // The six sections share one handler, and the sender tells it which control was changed.
    f->SetOptionsChangedNotify([this](QObject* Sender) { SubtreeOptionsChangedNotify(Sender); });
    // Shown in developer mode only.
    f->setVisible(IsDeveloper);
  }
}

void TTreeViewOptions::InitSubtreeFrame() {
  SubtreeFrame = MakeSection<TSubtreeFrame>(*this, SidePanelContents, false);
  const std::pair<const char*, QLabel*> rows[] = {
      {"ActionCompress", SubtreeFrame->CompressLabel},
      {"ActionFlip", SubtreeFrame->FlipLabel},
      {"ActionSwap", SubtreeFrame->SwapLabel},
      {"ActionRootOnBranch", SubtreeFrame->RootTreeLabel},
      {"ActionPoint", SubtreeFrame->PointerLabel},
      {"ActionDisplaySeparately", SubtreeFrame->DisplayTreeSeparatelyLabel}};
  for (const auto& [name, label] : rows)
    if (QAction* a = FForm.Action(name)) FrameUtils->AddToolbarToFrame(SubtreeFrame, {a}, label, 0);
  FrameUtils->AddSpacerToFrame(SubtreeFrame);
  if (QAction* a = FForm.Action("ActionSubtreeOption")) SubtreeFrame->FormatSubtreeBtn->setDefaultAction(a);
  FrameUtils->MakeClickable(SubtreeFrame->DrawingOptionsLabel, [this] {
    Guarded("Oh no! An error has occurred: ", [this] { ActionSubtreeOptionExecute(); });
  });
}

void TTreeViewOptions::InitTaxaNamesFrame() {
  TaxaNamesFrame = MakeSection<TTaxaNamesFrame>(*this, SidePanelContents, false);
}

void TTreeViewOptions::InitMultiTreesFrame() {
  MultiTreesFrame = MakeSection<TMultiTreesFrame>(*this, SidePanelContents, false);
  const int32_t n = Tree()->NoOfTrees();
  // The maximum is kept at 1 or more, so the value 1 written next stays valid even for a tree
  // count of 0. The section is hidden for 0 or 1 trees, as there is nothing to choose.
  MultiTreesFrame->TreeNumSEdit->setMaximum(std::max(1, n));
  MultiTreesFrame->TreeNumSEdit->setValue(1);
  MultiTreesFrame->NumTreesLabel->setText(QString("out of %1 trees").arg(n));
  MultiTreesFrame->setVisible(n > 1);
}

void TTreeViewOptions::InitTreeOptionsFrame() {
  TreeOptionsFrame = MakeSection<TTreeOptionsFrame>(*this, SidePanelContents, false);
  TTreeBox* t = Tree();
  TreeOptionsFrame->SetTaxonSeparation(t->GetPixelsPerOTU());
  int32_t maxValue = 0;
  std::string caption;
  // This call also fills maxValue and caption, so it has to come before SetBranchLength, which
  // takes all three as one set.
  const int32_t value = t->PixelsPerUnitDisplayValue(maxValue, caption);
  TreeOptionsFrame->SetBranchLength(value, maxValue, caption);
  TreeOptionsFrame->SetTreeWidth(t->GetTreeWidth());
  TreeOptionsFrame->SetStartAngle(t->StartAngle);
  TreeOptionsFrame->SetCenterMargin(t->GetCenterMargin());
  TreeOptionsFrame->SetRadius(t->Radius);
  if (IsHighDPI()) TreeOptionsFrame->SetStretchImages(true);
  // Page 0 is for the traditional style, page 2 for radiation and page 1 for the other styles.
  // WriteSidePanel uses the same mapping, and the two must be changed together.
  TreeOptionsFrame->ShowPage(t->GetTreeStyle() == tsTraditional ? 0 : t->GetTreeStyle() == tsRadiation ? 2 : 1);
}

// Creates part of its controls here instead of in the frame's constructor. The two check boxes and
// TreeStyleToolbar exist only after this method, so code that uses them has to run later.
void TTreeViewOptions::InitLayoutFrame() {
  LayoutFrame = MakeSection<TLayoutFrame>(*this, SidePanelContents, false);
  const TSidePanelMetrics& m = FrameUtils->Metrics;
  // Box is a reference to the frame's own pointer, so creating the check box also fills the member
  // that WriteSidePanel uses afterwards. The object name is set for lookup by name and is separate
  // from the caption.
  auto checkRow = [&](const char* Caption, const char* Name, QCheckBox*& Box) {
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(m.LeftMargin, m.TopMargin, 0, m.TopMargin);
    Box = new QCheckBox(Caption, row);
    Box->setObjectName(Name);
    h->addWidget(Box);
    h->addStretch(1);
    FrameUtils->AddPanelToFrame(LayoutFrame, row);
  };
  checkRow("Use Equal Branch Lengths", "EqualBranchLengthsCheckBox", LayoutFrame->EqualBranchLengthsCheckBox);
  checkRow("Align Taxa Names", "AlignTaxaNamesCheckBox", LayoutFrame->AlignTaxaNamesCheckBox);
  const std::pair<const char*, QLabel*> rows[] = {{"ActionResize", LayoutFrame->ManualResizeLabel},
                                                  {"ActionAutoSize", LayoutFrame->AutoSizeTreeLabel},
                                                  {"ActionRootByOutgroup", LayoutFrame->RootOnOutgroupLabel},
                                                  {"ActionRootOnMidpoint", LayoutFrame->RootOnMidpointLabel},
                                                  {"ActionTopology", LayoutFrame->TopologyOnlyLabel}};
  for (const auto& [name, label] : rows)
    if (QAction* a = FForm.Action(name)) FrameUtils->AddToolbarToFrame(LayoutFrame, {a}, label, 0);
  FrameUtils->AddSpacerToFrame(LayoutFrame);
  std::vector<QAction*> styles;
  // Actions the form lacks are skipped, and the toolbar is made from those that remain, in this
  // order.
  for (const char* n : {"ActionRectangular", "ActionSlanted", "ActionCurved", "ActionRadial", "ActionCircular"})
    if (QAction* a = FForm.Action(n)) styles.push_back(a);
  LayoutFrame->TreeStyleToolbar = FrameUtils->AddToolbarToFrame(LayoutFrame, styles, nullptr, 2);
  auto* title = new QLabel("Tree Style");
  title->setAlignment(Qt::AlignCenter);
  FrameUtils->AddPanelToFrame(LayoutFrame, title);
}

void TTreeViewOptions::InitCommonlyUsedToolsFrame() {
  CommonlyUsedToolsFrame = MakeSection<TCommonlyUsedToolsFrame>(*this, SidePanelContents, true);
  auto* rows = CommonlyUsedToolsFrame->RowsPanel;
  const std::pair<const char*, QLabel*> items[] = {{"ActionVertAutoSize", CommonlyUsedToolsFrame->VertAutoSizeLabel},
                                                   {"ActionHorizAutoSize", CommonlyUsedToolsFrame->HorizAutoSizeLabel},
                                                   {"ActionTopology", CommonlyUsedToolsFrame->TopologyOnlyLabel}};
  for (const auto& [name, label] : items)
    if (QAction* a = FForm.Action(name)) {
      QToolBar* bar = FrameUtils->AddToolbarToFrame(CommonlyUsedToolsFrame, {a}, label, 0);
      // The rows stand above the section's own controls.
      QWidget* row = bar->parentWidget();
      // The row leaves the body layout before it gets its new parent, so that it is not managed by
      // two layouts.
      CommonlyUsedToolsFrame->BodyLayout()->removeWidget(row);
      row->setParent(rows);
      rows->layout()->addWidget(row);
    }
  FrameUtils->MakeClickable(CommonlyUsedToolsFrame->FontNameLabel, [this] {
    Guarded("Oh no! An error has occurred: ", [this] { ActionGlobalFontExecute(); });
  });
  TTreeBox* t = Tree();
  TSideToolbarLockGuard lock(SideToolbarLock);
  auto& c = *CommonlyUsedToolsFrame;
  c.BranchLengthsChbox->setChecked(BranchLengthsShown(*t));
  // For VelocronTree either time scale counts as a scale bar. Other trees go by the distance scale
  // flag alone.
  c.ScaleBarChbox->setChecked(t == FForm.VelocronTree ? (t->ShowTimeScale || t->ShowSamplingTimeScale) : t->ShowScale);
  c.TipImagesChbox->setChecked(t->AttribList[0]->ShowImage);
  c.GroupNamesChbox->setEnabled(t->GroupAttrib.Count() > 0);
  c.GroupNamesChbox->setChecked(t->GetUseGroupAttrib());
  c.ShowAncestorsChbox->setChecked(t->GetShowCharState());
  if (const TAnalysisInfo* info = FForm.Model().AnalysisInfo(); info && !info->SiteNumbers.empty()) {
    // The limits are the first and last site numbers, which takes the list to be in ascending
    // order. The range comes before the value, since a value written first would be clipped to the
    // old limits.
    c.AncestorsSiteSpinEdit->setRange(info->SiteNumbers.front(), info->SiteNumbers.back());
    if (t->GetShowCharState()) c.AncestorsSiteSpinEdit->setValue(SiteNumberOf(t->GetSiteIndex()));
  } else if (t->GetMaxSiteIndex() > 0) {
    // Without site numbers the sites are counted from 1, so a largest index of 9 gives the range 1
    // to 10.
    c.AncestorsSiteSpinEdit->setRange(1, t->GetMaxSiteIndex() + 1);
  }
  c.ShowAncestorsChbox->setEnabled(IsAncState());
  c.AncestorsSiteSpinEdit->setEnabled(IsAncState());
  c.AncStatesSiteLabel->setEnabled(c.AncestorsSiteSpinEdit->isEnabled());
  c.SearchResultsLabel->clear();
  // The first flag that holds wins, so one radio button is checked even if the tree has several
  // displays on. The button for none is the fallback.
  if (t->GetShowStats())
    c.BootstrapsRadioBtn->setChecked(true);
  else if (t->GetShowNodeIds())
    c.NodeIdsRadioBtn->setChecked(true);
  else if (t->GetShowDataCoverage())
    c.SiteCoverageRadioBtn->setChecked(true);
  else
    c.NoneRadioButton->setChecked(true);
}

// ---- keeping the sections in step ----

void TTreeViewOptions::UpdateSidePanel() {
  if (!SidePanelInitialized) {
    if (!Tree() || Tree()->NoOfOTUs() == 0) return;
    InitSidePanel();
  }
  // Qt lays the panel out once, after every control is written (layout
  // requests are posted, not run at each write).
  TSideToolbarLockGuard lock(SideToolbarLock);
  QElapsedTimer timer;
  timer.start();
  WriteSidePanel();
  const qint64 write = timer.nsecsElapsed();
  // Has to follow WriteSidePanel, which decides the visibility of the sections that the ordering
  // depends on. The label check comes last because the writes also change which controls are
  // enabled.
  OrderSections();
  const qint64 order = timer.nsecsElapsed();
  FrameUtils->CheckLabelsEnabled();
  // Timings are printed only when this environment variable is set, to any value. The readings are
  // running totals in nanoseconds: 3500000 after writing and 4000000 after ordering print as 3.50
  // ms and 0.50 ms.
  if (qEnvironmentVariableIsSet("ZOVA_PANEL_TIMES"))
    fprintf(stderr, "panel write %.2f ms, order %.2f ms, labels %.2f ms\n", write / 1e6, (order - write) / 1e6,
            (timer.nsecsElapsed() - order) / 1e6);
}

// Copies the state of the tree and model into the controls, not the other way round. It needs the
// sections built and expects the caller to hold the lock. Most values go through the helpers that
// skip unchanged ones, which avoids needless change signals.
void TTreeViewOptions::WriteSidePanel() {
  TTreeViewModel& m = FForm.Model();
  TTreeBox* t = Tree();
  const bool condensedTab = false;  // the window has no condensed-tree tab
  // Null unless VelocronTree is the tree shown. The time controls below are written only when it
  // is set, so on other tabs they keep their last values.
  TTreeBox* divizezo = t == FForm.VelocronTree ? FForm.VelocronTree : nullptr;
  const bool isBLen = t->GetIsBranchLength();
  MultiTreesFrame->setVisible(t->NoOfTrees() > 1);
  // Shown as soon as VelocronTree holds a tree, but usable only while that tree is on display. On
  // another tab the section stays in place and is greyed out.
  DivTimesFrame->setVisible(m.VelocronTree->NoOfTrees() >= 1);
  DivTimesFrame->setEnabled(t == FForm.VelocronTree);
  // Layout.
  const bool equalOk =
      t->GetTreeStyle() == tsTraditional && t != FForm.VelocronTree && !t->GetShowTopologyOnly() && !t->IsLinearized;
  LayoutFrame->EqualBranchLengthsCheckBox->setEnabled(equalOk);
  LayoutFrame->AlignTaxaNamesCheckBox->setEnabled(equalOk);
  SetChecked(LayoutFrame->EqualBranchLengthsCheckBox, t->GetMakeBranchesEqualLength());
  SetChecked(LayoutFrame->AlignTaxaNamesCheckBox, t->FAlignTaxaNames);
  LayoutFrame->UpdateCheckStates();
  // Tree.
  TreeOptionsFrame->SetTaxonSeparation(t->GetPixelsPerOTU());
  TreeOptionsFrame->SetTreeWidth(t->GetTreeWidth());
  TreeOptionsFrame->SetHorizTaxaNames(t->HorzTaxonName);
  TreeOptionsFrame->ShowPage(t->GetTreeStyle() == tsTraditional ? 0 : t->GetTreeStyle() == tsRadiation ? 2 : 1);
  // Tip Labels.
  SetValue(TaxaNamesFrame->TaxaFontSizeSpinEdit, std::abs(t->OTU_Font().Size));
  // Both actions are used without a null check, so the form must have them before the panel is
  // updated.
  SetChecked(TaxaNamesFrame->BalancedShapeRadioBtn, FForm.Action("ActionBalancedTree")->isChecked());
  SetChecked(TaxaNamesFrame->InputOrderRadioBtn, FForm.Action("ActionInputOrderTree")->isChecked());
  SetChecked(TaxaNamesFrame->ShowTaxaNamesCheckBx, t->GetShowOTUName());
  SetChecked(TaxaNamesFrame->ShowNodeMarkersCheckBx, t->GetShowOTUMarker());
  TaxaNamesFrame->ShowNodeMarkersCheckBx->setEnabled(t->GetHasMarkers());
  SetChecked(TaxaNamesFrame->HideOverlappingTaxaCheckBx, t->HideOverlappingTaxa);
  // Branch.
  SetValue(BranchLengthsFrame->BlensFontSizeSpinEdit, t->BLensFont().Size);
  SetValue(BranchLengthsFrame->BLensPrecisionSpinEdit, t->BLenDecimals);
  const double smallest = t->SmallestPositiveBranchLength();
  // Checked only when the cut-off really hides something. With a cut-off of 0.01 the box is
  // checked if the smallest positive length is 0.002 and unchecked if it is 0.05, although the
  // spin box shows 0.01 both times.
  SetChecked(BranchLengthsFrame->BLensHideIfShorterCheckBx, smallest < t->GetBLenCutoff());
  if (smallest < 1e300) BranchLengthsFrame->BLensHideIfShorterSpinEdit->setSingleStep(CalculateIncrement(smallest));
  SetValue(BranchLengthsFrame->BLensHideIfShorterSpinEdit, t->GetBLenCutoff());
  // The stored position is used directly as a list index, so the order of the entries has to match
  // the position values.
  SetIndex(BranchLengthsFrame->BLensPlacementComboBx, t->BLenPosition);
  SetChecked(BranchLengthsFrame->BLensCheckBx, BranchLengthsShown(*t));
  BranchLengthsFrame->BLensCheckBx->setEnabled(!condensedTab);
  // The five entries stand for pen widths 1 to 5, at index 0 to 4. A width of 3 selects index 2,
  // and a width of 0 or 7 is drawn to the nearest end instead of clearing the selection.
  SetIndex(BranchLengthsFrame->LineWidthComboBox, std::clamp(t->BranchPen.Width - 1, 0, 4));
  // Scale Bar.
  SetChecked(DistScaleFrame->DistanceScaleCheckBx, t->ShowScale && isBLen && !condensedTab);
  DistScaleFrame->DistanceScaleCheckBx->setEnabled(isBLen);
  SetValue(DistScaleFrame->DistScaleFontSizeSpinEdit, t->ScaleFont().Size);
  SetIndex(DistScaleFrame->LineWidthComboBx, std::clamp(t->ScalePen.Width - 1, 0, 4));
  // The text is written only when it differs, because setText moves the cursor to the end and
  // would disturb typing.
  if (DistScaleFrame->CaptionEdit->text().toStdString() != t->ScaleUnit)
    DistScaleFrame->CaptionEdit->setText(QString::fromStdString(t->ScaleUnit));
  // The two precisions come from their own trees, whichever tree is shown, so both scale pages
  // hold proper values after a tab change.
  SetValue(DistScaleFrame->DistScalePrecisionSpinEdit, FForm.OriTree->ScaleDecimals);
  SetValue(DistScaleFrame->TimescalePrecisionSpinEdit, FForm.VelocronTree->ScaleDecimals);
  DistScaleFrame->setEnabled(!m.JustRootingATree && isBLen && !condensedTab);
  // The section's state must be written first, since this line and the next read it back. In Qt
  // isEnabled is also false when a parent widget is disabled.
  if (DistScaleFrame->isEnabled()) InitDistScaleSpinEdits();
  CommonlyUsedToolsFrame->ScaleBarChbox->setEnabled(DistScaleFrame->isEnabled());
  SetChecked(DistScaleFrame->TimescaleCheckBx, t->ShowTimeScale);
  if (divizezo) {
    SetIndex(DistScaleFrame->TimeScaleLineWidthComboBox, std::clamp(divizezo->ScalePen.Width - 1, 0, 4));
    DistScaleFrame->TimescaleCaptionEdit->setText(QString::fromStdString(divizezo->TimeUnit));
    SetValue(DistScaleFrame->TimescaleMinorTickSpinEdit, divizezo->TimeTick);
    // The box shows the size of the time value without its sign, so -20 appears as 20.
    SetValue(DistScaleFrame->TimeMajorTickSpinEdit, std::fabs(divizezo->TimeValue));
    DistScaleFrame->OpenTimeScaleTab();
  } else {
    DistScaleFrame->OpenDistScaleTab();
  }
  // Node and Bootstraps.
  SetChecked(NodeStatsFrame->ShowStatsCheckBx, t->GetShowNodeIds() || t->GetShowDataCoverage());
  // Both sections style the same node statistics, so they get identical font, distance and
  // placement values. A change made in one shows up in the other at the next update.
  for (TStatsFrameBase* f :
       {static_cast<TStatsFrameBase*>(NodeStatsFrame), static_cast<TStatsFrameBase*>(BootstrapFrame)}) {
    SetValue(f->StatsFontSizeSpinEdit, t->StatsFont().Size);
    SetValue(f->StatsHorizDistanceSpinEdit, t->StatsMargin.X);
    SetValue(f->StatsVertDistanceSpinEdit, t->StatsMargin.Y);
    SetIndex(f->StatsPlacementComboBox, t->StatsPosition);
    f->DialogFont = t->NodeLabelFont();
  }
  BootstrapFrame->setEnabled(t->GetIsStats());
  // Without statistics the controls keep their last state inside the disabled section. A cut-off
  // of 0 means that nothing is hidden, which is why the check box asks for a value above 0.
  if (t->GetIsStats()) {
    SetChecked(BootstrapFrame->ShowStatsCheckBx, (t->GetShowStats() && t->GetIsStats()) || t->GetShowStatsRange());
    SetChecked(BootstrapFrame->StatsHideIfLowerThanCheckBx, t->GetStatsCutoff() > 0);
    SetValue(BootstrapFrame->StatsHideIfLowerThanSpinEdit, t->GetStatsCutoff());
  }
  SetChecked(NodeStatsFrame->DisplayNodeLabelsChBox, t->ShowNodeLabels);
  NodeStatsFrame->DisplayNodeLabelsChBox->setEnabled(t->GetHasInternalNodeLabels());
  // Selects the list entry for the display that is on, in the section that owns it. When none is
  // on, both lists keep their entry, so the last choice is still there when the display is
  // switched on again.
  if (t->GetShowStats())
    BootstrapFrame->SetCurrentStatDisplayType("Frequency");
  else if (t->GetShowStatsRange())
    BootstrapFrame->SetCurrentStatDisplayType("Range");
  else if (t->GetShowNodeIds())
    NodeStatsFrame->SetCurrentStatDisplayType("Node IDs");
  else if (t->GetShowDataCoverage())
    NodeStatsFrame->SetCurrentStatDisplayType("Site Coverage");
  BootstrapFrame->StatTypeChange();
  // Subtree.
  SetChecked(SubtreeFrame->UseSubtreeOptionsCheckBx, t->GetUseSubtreeAttrib());
  SetChecked(SubtreeFrame->UseGroupOptionsCheckBx, t->GetUseGroupAttrib());
  // Compute: the cut-offs are written only when they differ.
  SetValue(ComputeFrame->ConsensusTreeCutoffSpinEdit, std::clamp(t->GetConsensusValue(), 1, 100));
  SetValue(ComputeFrame->CondensedTreeCutoffSpinEdit, std::clamp(t->GetCondenseValue(), 1, 100));
  // Ancestors.
  AncestorsFrame->setEnabled(IsAncState());
  // The tree's site index may lie past the end of the list, so it is limited to the last entry:
  // index 500 with a maximum of 299 selects 299. An empty list has nothing to select.
  if (!AncestorsFrame->Sites().Empty())
    AncestorsFrame->SetSiteByIndex(std::min(t->GetSiteIndex(), AncestorsFrame->MaxSiteIndex()));
  UpdateAncestorRadioBtns();
  AncestorsFrame->NextChangeBtn->setEnabled(t->isAncState());
  AncestorsFrame->PrevChangeBtn->setEnabled(t->isAncState());
  SetValue(AncestorsFrame->AncStateFontSizeSpinEdit, std::clamp(t->CharStateFont().Size, 6, 96));
  AncestorsFrame->SetRadioButtonsEnabled(true, m.MLAnalyzer() != nullptr);
  // Select Tree.
  MultiTreesFrame->setVisible(FForm.OriTree->NoOfTrees() > 1);
  MultiTreesFrame->setEnabled(t->NoOfTrees() > 1);
  if (t->NoOfTrees() > 1) {
    // The maximum is raised before the value is written. With an old maximum of 20, tree 50 would
    // otherwise be clipped to 20. An index below 1 is shown as 1.
    MultiTreesFrame->TreeNumSEdit->setMaximum(t->NoOfTrees());
    SetValue(MultiTreesFrame->TreeNumSEdit, std::max(1, t->GetTreeIndex()));
    MultiTreesFrame->NumTreesLabel->setText(QString("out of %1 trees").arg(t->NoOfTrees()));
  }
  // Gene duplications.
  GeneDuplicationsFrame->setVisible(t->IsGeneDups);
  // isVisibleTo ignores whether the panel itself is on screen. Plain isVisible would be false
  // while the panel is collapsed, and the boxes would miss this update.
  if (GeneDuplicationsFrame->isVisibleTo(SidePanelContents)) {
    GeneDuplicationsFrame->ShowSpeciationsChbx->setEnabled(t->HasSpeciations);
    GeneDuplicationsFrame->ShowGeneDupsChbx->setEnabled(t->GetNumGeneDups() > 0);
    GeneDuplicationsFrame->DisplaySpeciesNamesBtn->setEnabled(t->HasSpeciesNames());
  }
  // Collapse/Expand Lineages.
  SetChecked(CollapseNodesFrame->CollapseNodesChbx, t->IsAutoCompressedClusters());
  CollapseNodesFrame->CollapseGroupsBtn->setEnabled(t->NumGroups() > 0);
  // These three only check a button and do not uncheck one. When no automatic collapsing is
  // active, the last chosen method stays selected.
  if (t->GroupsAreAutoCompressed()) SetChecked(CollapseNodesFrame->CollapseGroupsBtn, true);
  if (t->ClustersAreAutoCompressed()) SetChecked(CollapseNodesFrame->CollapseSizeBtn, true);
  if (t->SimilarSeqsAreAutoCompressed()) SetChecked(CollapseNodesFrame->CollapseByDiffBtn, true);
  CollapseNodesFrame->setVisible(!m.JustRootingATree);
  // Times.
  if (divizezo) {
    SetChecked(DivTimesFrame->ShowNodeHeightErrBarsCheckBx, divizezo->ShowHeightErrBar);
    SetChecked(DivTimesFrame->DivTimesDisplayCheckBx, divizezo->ShowDivergenceTimes);
    SetValue(DivTimesFrame->DivTimesFontSizeSpinEdit, divizezo->TimesFont().Size);
    SetValue(DivTimesFrame->DivTimesPrecisionSpinEdit, divizezo->DivTimeDecimals);
    SetChecked(DivTimesFrame->HideOverlappingDivTimesCheckBx, divizezo->HideOverlappingDivTimes());
  }
  // Commonly Used.
  auto& c = *CommonlyUsedToolsFrame;
  SetChecked(c.BranchLengthsChbox, BranchLengthsShown(*t));
  const bool captionShown = FForm.CaptionViewer && FForm.CaptionViewer->isVisibleTo(&FForm);
  SetChecked(c.CaptionChbox, captionShown);
  QAction* dock = FForm.Action("CaptionDockInTEAction");
  // Needs an existing and enabled dock action, and is also off while the tree is only being
  // rooted.
  c.CaptionChbox->setEnabled(dock && dock->isEnabled() && !m.JustRootingATree);
  SetChecked(c.ScaleBarChbox, t->ShowScale || t->ShowTimeScale);
  c.GroupNamesChbox->setEnabled(t->GroupAttrib.Count() > 0);
  SetChecked(c.GroupNamesChbox, t->GetUseGroupAttrib());
  SetChecked(c.ShowAncestorsChbox, t->GetShowCharState());
  c.TipImagesChbox->setEnabled(t->HasImages());
  SetChecked(c.TipImagesChbox, t->GetShowImages());
  // The range display counts as bootstraps here, since there is no separate radio button for it.
  if (t->GetShowStats() || t->GetShowStatsRange())
    SetChecked(c.BootstrapsRadioBtn, true);
  else if (t->GetShowDataCoverage())
    SetChecked(c.SiteCoverageRadioBtn, true);
  else if (t->GetShowNodeIds())
    SetChecked(c.NodeIdsRadioBtn, true);
  else
    SetChecked(c.NoneRadioButton, true);
  c.BootstrapsRadioBtn->setEnabled(t->GetIsStats());
  const TAnalysisInfo* info = m.AnalysisInfo();
  // Site coverage needs analysis data with at least one site. It is ruled out for subsampling, in
  // line with the entry that InitNodeStatsFrame removes.
  c.SiteCoverageRadioBtn->setEnabled(info && info->NoOfSites > 0 && !info->IsSubsampling);
}

void TTreeViewOptions::InitDistScaleSpinEdits() {
  const TDistScaleSpinSettings s = DistScaleSpinSettings(*Tree(), FForm.Action("ToggleTimescaleAction")->isEnabled());
  // When the settings do not apply, the boxes keep their previous range and value.
  if (!s.Apply) return;
  QDoubleSpinBox* length = DistScaleFrame->DistScaleLengthSpinEdit;
  // Decimals and range come before the value, because the box rounds and clips whatever it is
  // given. With 2 decimals still in force, a length of 0.0012 would be stored as 0.
  length->setDecimals(s.Decimals);
  length->setRange(0, s.MaxLength);
  length->setSingleStep(s.Step);
  SetValue(length, s.Length);
  if (s.SetTick) {
    QSpinBox* tick = DistScaleFrame->DistScaleTickIntervalSpinEdit;
    // The lower bound is rounded up and the upper one cut to a whole number of at least 1: a
    // minimum of 0.3 and a length of 0.05 give 1 to 1. If the lower bound comes out above the
    // upper, Qt makes it the only legal value.
    tick->setRange(static_cast<int>(std::ceil(s.MinTick)), std::max(1, static_cast<int>(s.Length)));
    SetValue(tick, static_cast<int>(std::lround(s.TickValue)));
  }
}

// Puts the visible sections into the order given by SideSectionOrder, which depends on whether
// ancestral states are available. Sections that are already in place are not touched.
void TTreeViewOptions::OrderSections() {
  auto* layout = static_cast<QVBoxLayout*>(SidePanelContents->layout());
  const auto order = SideSectionOrder(IsAncState(), [this](TSideSection S) {
    TTreeToolbarFrame* f = Section(S);
    // isHidden tells whether the section itself was hidden. isVisible would also be false while
    // the panel is collapsed, and the sections would then drop out of the order.
    return f && !f->isHidden();
  });
  int at = 0;
  for (TSideSection s : order) {
    TTreeToolbarFrame* f = Section(s);
    // Positions before at are already final. For a layout A, B, C and the order B, A, C, only B is
    // moved to index 0; A and C are then found at 1 and 2 and stay.
    if (layout->indexOf(f) != at) {
      layout->removeWidget(f);
      layout->insertWidget(at, f);
    }
    ++at;
  }
}

void TTreeViewOptions::DisableComputeFrame() {
  // May be called before the panel is built. Disabling the section overrides the controls inside
  // it: ApplyPanelStates may enable them one by one, but Qt keeps them inactive while their parent
  // is disabled.
  if (ComputeFrame) ComputeFrame->setEnabled(false);
}

// Carries the computed action states over to the panel. It writes some of the same controls as
// WriteSidePanel, such as the scale bar section, so the method that runs last decides their state.
void TTreeViewOptions::ApplyPanelStates(const TTreeActionStates& S) {
  // The enabling rules reset the check marks of the two display commands.
  if (QAction* a = FForm.Action("ActionConsensus")) a->setChecked(ConsensusChecked);
  if (QAction* a = FForm.Action("ActionCondensed")) a->setChecked(CondensedChecked);
  // The check marks above belong to the form's actions and are restored even without a panel. The
  // lines below need the sections.
  if (!SidePanelInitialized) return;
  ComputeFrame->CondensedTreeBtn->setEnabled(S[taCondensedTreeBtn].Enabled);
  ComputeFrame->CondensedLabel->setEnabled(S[taCondensedLabel].Enabled);
  ComputeFrame->CondensedTreeCutoffSpinEdit->setEnabled(S[taCondensedTreeCutoffSpinEdit].Enabled);
  ComputeFrame->ConsensusTreeBtn->setEnabled(S[taConsensusTreeBtn].Enabled);
  ComputeFrame->ConsensusLabel->setEnabled(S[taConsensusLabel].Enabled);
  ComputeFrame->ConsensusTreeCutoffSpinEdit->setEnabled(S[taConsensusTreeCutoffSpinEdit].Enabled);
  BranchLengthsFrame->setEnabled(S[taBranchLengthsFrame].Enabled);
  DistScaleFrame->setEnabled(S[taDistScaleFrame].Enabled);
  CommonlyUsedToolsFrame->ScaleBarChbox->setEnabled(S[taScaleBarChbox].Enabled);
  CommonlyUsedToolsFrame->BranchLengthsChbox->setEnabled(S[taBranchLengthsChbox].Enabled);
  SubtreeFrame->UseSubtreeOptionsCheckBx->setEnabled(S[taUseSubtreeOptionsCheckBx].Enabled);
  SubtreeFrame->UseGroupOptionsCheckBx->setEnabled(S[taUseGroupOptionsCheckBx].Enabled);
  if (const QAction* op = ComputeFrame->Operation) ComputeFrame->OperationLabel->setEnabled(op->isEnabled());
  // Runs after the enabled states are written, as the labels are checked against them.
  FrameUtils->CheckLabelsEnabled();
  LayoutFrame->UpdateCheckStates();
}

// ---- one open section at a time ----

void TTreeViewOptions::CloseToolbarPanels(TTreeToolbarFrame* Sender) {
  for (TSideSection s : SideSectionCloseOrder()) {
    TTreeToolbarFrame* f = Section(s);
    if (!f || f == Sender) continue;
    // The call flips the state, so without this test a closed section would be opened.
    if (f->IsOpen()) f->ToggleCollapseBodyPanel();
  }
}

void TTreeViewOptions::OpenSingleToolbarPanel(TTreeToolbarFrame* AFrame) {
  if (!AFrame) return;
  // A null sender also closes AFrame if it was open. The test below then finds it closed and opens
  // it again, so the method ends with it open whatever its state was.
  CloseToolbarPanels(nullptr);
  if (!AFrame->IsOpen()) FrameUtils->DoToggleCollapsePanel(AFrame);
}

void TTreeViewOptions::CloseSingleToolbarPanel(TTreeToolbarFrame* AFrame) {
  if (AFrame && AFrame->IsOpen()) AFrame->ToggleCollapseBodyPanel();
}

// ---- subtree-format sections follow the focused node ----

void TTreeViewOptions::UpdateToolbarFramesForSubtree() {
  if (!SidePanelInitialized) return;
  // Declared outside the try block, so the lock is still held while the catch branch shows its
  // message.
  TSideToolbarLockGuard lock(SideToolbarLock);
  try {
    TTreeBox* t = Tree();
    TNodeAttrib a;
    t->GetSubtreeAttrib(a, t->FocusedIndex());
    // With group display on, a named subtree takes its settings from the group of that name. An
    // unnamed one keeps the settings just read for the focused node.
    if (t->GetUseGroupAttrib() && !a.Name.empty()) {
      // GetGroupAttrib writes its result into a, so the name is copied first and the lookup key
      // cannot change during the call.
      const std::string name = a.Name;
      t->GetGroupAttrib(a, name);
    }
    SubtreeBranchesFrame->SetSubtreeAttrib(a);
    SubtreeBracketFrame->SetSubtreeAttrib(a);
    SubtreeCaptionFrame->SetSubtreeAttrib(a);
    // Caption alignment, like the pixels per group member below, comes from the tree and not from
    // the node's attributes.
    SubtreeCaptionFrame->SetAlignCaption(t->AlignCaption);
    SubtreeImageFrame->SetSubtreeAttrib(a);
    SubtreeCompressFrame->SetSubtreeAttrib(a);
    SubtreeCompressFrame->SetPixelsPerGroupMember(t->GetPixelsPerGroupMember());
    SubtreeMarkersFrame->SetSubtreeAttrib(a);
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(std::string("Application error when updating toolbar frames: ") + UserErrorText(e));
  }
}

}  // namespace zova

namespace zova {

// ---- the Tree section, as the layout helpers tell it ----

void TTreeViewOptions::TreeSectionSetTaxonSeparation(int32_t Value) {
  // The section may not exist yet when the layout changes. Nothing is lost then, because
  // InitTreeOptionsFrame reads the current value from the tree when it builds the section.
  if (TreeOptionsFrame) TreeOptionsFrame->SetTaxonSeparation(Value);
}

void TTreeViewOptions::TreeSectionSetTreeWidth(int32_t Value) {
  if (TreeOptionsFrame) TreeOptionsFrame->SetTreeWidth(Value);
}

// Value, maximum and caption belong together and are passed on in one call. WriteSidePanel does
// not refresh them, so after the section is built this call keeps them current.
void TTreeViewOptions::TreeSectionSetBranchLength(int32_t Value, int32_t MaxValue, const std::string& Caption) {
  if (TreeOptionsFrame) TreeOptionsFrame->SetBranchLength(Value, MaxValue, Caption);
}

void TTreeViewOptions::TreeSectionSetRadius(int32_t Value) {
  // Like the start angle and centre margin below, the radius is read from the tree at build time
  // but not by WriteSidePanel. Later changes must therefore be passed on through these methods.
  if (TreeOptionsFrame) TreeOptionsFrame->SetRadius(Value);
}

void TTreeViewOptions::TreeSectionSetStartAngle(int32_t Value) {
  if (TreeOptionsFrame) TreeOptionsFrame->SetStartAngle(Value);
}

void TTreeViewOptions::TreeSectionSetCenterMargin(int32_t Value) {
  if (TreeOptionsFrame) TreeOptionsFrame->SetCenterMargin(Value);
}

void TTreeViewOptions::TreeSectionSetHorizTaxaNames(bool Value) {
  // InitTreeOptionsFrame does not read this flag. A call that comes before the section exists is
  // made good by WriteSidePanel, which takes the flag from HorzTaxonName.
  if (TreeOptionsFrame) TreeOptionsFrame->SetHorizTaxaNames(Value);
}

}  // namespace zova
