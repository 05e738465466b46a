// TTreeViewOptions: the handlers of the side panel's controls (tip labels,
// branches, statistics, node labels, subtree and group switches, tree size
// and layout, scale bars, font sizes, collapsed lineages, gene-duplication
// names, consensus and condensed cut-offs).

#include <fmt/format.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>

#include "analysis/analysis_info.h"
#include "common/display_styles.h"
#include "common/string_utils.h"
#include "platform/dialogs.h"
#include "treedraw/ui/tree_box.h"
#include "treeexplorer/ui/side_panel_frames.h"
#include "treeexplorer/ui/tree_info_form.h"
#include "treeexplorer/ui/tree_view_form.h"
#include "treeexplorer/ui/tree_view_options.h"

namespace zova {

namespace {

// The class names the sender checks report (the design's names).
std::string DesignClassName(const QObject* Sender) {
  // Connects the side panel's controls to the shown tree and keeps the panel, the menu actions and
  // the tree in step. WireSections attaches the handlers section by section; a handler checks its
  // sender's class, writes the setting to the tree, redraws, and mirrors the new state into the
  // controls that show the same thing. Those mirrored changes emit signals of their own, so
  // handlers take SideToolbarLock around them, and handlers that test SideToolbarEventsAreLocked
  // return at once while it is held. The tree size controls rely on the Updating flag of their
  // frame instead.
  if (!Sender) return "nil";
  // qobject_cast also accepts derived classes, so the first match in this order decides the name.
  // A class that derives from another one listed here has to be tested before it.
  if (qobject_cast<const QCheckBox*>(Sender)) return "TCheckBox";
  if (qobject_cast<const QRadioButton*>(Sender)) return "TRadioButton";
  if (qobject_cast<const QSpinBox*>(Sender)) return "TSpinEdit";
  if (qobject_cast<const QDoubleSpinBox*>(Sender)) return "TFloatSpinEdit";
  if (qobject_cast<const QComboBox*>(Sender)) return "TComboBox";
  if (qobject_cast<const QPushButton*>(Sender)) return "TButton";
  if (qobject_cast<const TSpeedButton*>(Sender)) return "TSpeedButton";
  if (qobject_cast<const QToolButton*>(Sender)) return "TToolButton";
  if (qobject_cast<const QSlider*>(Sender)) return "TTrackBar";
  if (qobject_cast<const QLineEdit*>(Sender)) return "TEdit";
  if (qobject_cast<const TUpDown*>(Sender)) return "TUpDown";
  if (qobject_cast<const QLabel*>(Sender)) return "TLabel";
  // A class outside the list is reported under its Qt name.
  return Sender->metaObject()->className();
}

// Returns the sender as T or throws EInvalidCast; a null sender fails too and is reported as
// "nil". A slider passed to ValidateCheckBox gives "expected TCheckBox but got TTrackBar". The
// handlers run inside Guarded, so a wrongly wired control stops its handler before the tree is
// touched.
template <typename T>
T* Validate(QObject* Sender, const char* Message) {
  if (auto* t = qobject_cast<T*>(Sender)) return t;
  throw EInvalidCast(Message + DesignClassName(Sender));
}

QCheckBox* ValidateCheckBox(QObject* S) { return Validate<QCheckBox>(S, "expected TCheckBox but got "); }
QRadioButton* ValidateRadioButton(QObject* S) { return Validate<QRadioButton>(S, "expected TRadioButton but got "); }
QSpinBox* ValidateIntSpinEdit(QObject* S) { return Validate<QSpinBox>(S, "expected TSpinEdit but got "); }
QDoubleSpinBox* ValidateFloatSpinEdit(QObject* S) {
  return Validate<QDoubleSpinBox>(S, "expected TFloatSpinEdit but got ");
}
QComboBox* ValidateComboBox(QObject* S) { return Validate<QComboBox>(S, "expected TComboBox but got "); }
QSlider* ValidateTrackBar(QObject* S) { return Validate<QSlider>(S, "expected TTrackBar but got "); }
QLineEdit* ValidateEdit(QObject* S) { return Validate<QLineEdit>(S, "expectd TEdit but got "); }
TUpDown* ValidateUpDown(QObject* S) { return Validate<TUpDown>(S, "expected TUpDown but got "); }

}  // namespace

using QCB = QCheckBox;

// Connects a control's change to a handler that runs guarded; the handler
// gets the control as its sender.
#define ZOVA_ON(Control, Signal, Body)                                                        \
  connect(Control, Signal, this, [this, sender = static_cast<QObject*>(Control)](auto&&...) { \
    (void)sender;                                                                             \
    Guarded("Oh no! An error has occurred: ", [&] { Body; });                                 \
  })

// Needs the frames to exist, since the sections dereference them while connecting. It should run
// once per object: Qt does not merge repeated connections to lambdas, so a second run would make
// one click act twice, and an up-down step would count double.
void TTreeViewOptions::WireSections() {
  WireCommonlyUsed();
  WireTipLabels();
  WireBranch();
  WireNodeAndBootstraps();
  WireSubtree();
  WireTreeSize();
  WireLayout();
  WireScaleBar();
  WireTimes();
  WireCompute();
  WireCollapseNodes();
  WireGeneDups();
  WireSelectTree();
  WireAncestors();
}

// ---- Commonly Used ----

void TTreeViewOptions::WireCommonlyUsed() {
  auto& c = *CommonlyUsedToolsFrame;
  // Connected by hand because the handler needs the signal's direction argument, which ZOVA_ON
  // throws away.
  auto upDown = [this](TUpDown* U) {
    connect(U, &TUpDown::Clicked, this, [this, U](bool Next) {
      Guarded("Oh no! An error has occurred: ", [&] { TreeSizeUpDownNotify(U, Next); });
    });
  };
  upDown(c.TaxonSeparationUpDown);
  upDown(c.TreeWidthUpDown);
  connect(c.FontSizeSpinEdit, &TUpDown::Clicked, this,
          [this](bool Next) { Guarded("Oh no! An error has occurred: ", [&] { GlobalFontSizeNotify(Next); }); });
  connect(c.ToolButton1, &QToolButton::clicked, this,
          [this] { Guarded("Oh no! An error has occurred: ", [this] { ActionGlobalFontExecute(); }); });
  ZOVA_ON(c.BranchLengthsChbox, &QCB::toggled, ToggleBLensNotify(sender, static_cast<QCB*>(sender)->isChecked()));
  // The action to trigger depends on the new state of the box. The result is tested, so a missing
  // action makes the click do nothing.
  ZOVA_ON(c.CaptionChbox, &QCB::toggled, {
    if (SideToolbarEventsAreLocked()) return;
    if (QAction* a = FForm.Action(CaptionBoxAction(ValidateCheckBox(sender)->isChecked()))) a->trigger();
  });
  // The box serves two scales; ScaleDisplayNotify picks the time scale or the distance scale by
  // the view that is shown.
  ZOVA_ON(c.ScaleBarChbox, &QCB::toggled, ScaleDisplayNotify(sender, static_cast<QCB*>(sender)->isChecked()));
  ZOVA_ON(c.ShowAncestorsChbox, &QCB::toggled, ShowAncestorsNotify(sender));
  ZOVA_ON(c.AncestorsSiteSpinEdit, qOverload<int>(&QSpinBox::valueChanged), AncestorsSiteNumSEditChange(sender));
  // Choosing another radio button emits toggled twice, once for the button going off and once for
  // the one going on. Only the latter may act, or one click would run the handler for the old
  // choice as well.
  for (QRadioButton* r : {c.BootstrapsRadioBtn, c.SiteCoverageRadioBtn, c.NodeIdsRadioBtn, c.NoneRadioButton})
    ZOVA_ON(r, &QRadioButton::toggled, {
      if (static_cast<QRadioButton*>(sender)->isChecked()) SelectStatsToShowNotify(sender);
    });
  ZOVA_ON(c.GroupNamesChbox, &QCB::toggled, {
    if (SideToolbarEventsAreLocked()) return;
    Tree()->SetShowGroupNames(ValidateCheckBox(sender)->isChecked());
    Tree()->Refresh();
  });
  ZOVA_ON(c.TipImagesChbox, &QCB::toggled, {
    if (SideToolbarEventsAreLocked()) return;
    Tree()->SetShowImages(ValidateCheckBox(sender)->isChecked());
    Tree()->Refresh();
  });
  c.OnSearchTipNames = [this] {
    Guarded("Oh no! An error has occurred: ", [this] {
      auto& f = *CommonlyUsedToolsFrame;
      const std::string q = f.SearchTipNamesEdit->text().toStdString();
      int32_t current = 0;
      // The new text is compared with PreviousSearch here, so that field may only be updated
      // afterwards; the other way round, no search would count as new.
      const int32_t n = Tree()->SearchTipNames(q, true, true, IsNewTipSearch(q, f.PreviousSearch), current);
      f.PreviousSearch = q;
      // The position is zero-based and shown from 1: with 5 matches and current at 2, the panel is
      // told 5 and 3.
      f.SetSearchResultsInfo(n, current + 1);
      Tree()->update();
    });
  };
}

// ---- Tip Labels ----

void TTreeViewOptions::WireTipLabels() {
  auto& tl = *TaxaNamesFrame;
  // The tree is changed first, because ToggleTaxaNamesMirror reads the state back from it to set
  // the boxes.
  ZOVA_ON(tl.ShowTaxaNamesCheckBx, &QCB::toggled, {
    if (SideToolbarEventsAreLocked()) return;
    Tree()->SetShowOTUName(ValidateCheckBox(sender)->isChecked());
    FFormatter.ToggleTaxaNames();
    ToggleTaxaNamesMirror();
  });
  // The setting lives in three places, the box, the menu action and the tree, and all three are
  // written together.
  ZOVA_ON(tl.HideOverlappingTaxaCheckBx, &QCB::toggled, {
    const bool v = ValidateCheckBox(sender)->isChecked();
    FForm.Action("ActionHideOverlappingTaxa")->setChecked(v);
    Tree()->HideOverlappingTaxa = v;
    Tree()->update();
  });
  // UpdateMarkerDisplayMirror afterwards sets the action and the box from what the tree reports,
  // not from the click.
  ZOVA_ON(tl.ShowNodeMarkersCheckBx, &QCB::toggled, {
    Tree()->SetShowOTUMarker(ValidateCheckBox(sender)->isChecked());
    FFormatter.UpdateMarkerDisplay();
    UpdateMarkerDisplayMirror();
  });
  ZOVA_ON(tl.EditMarkersBtn, &QPushButton::clicked, FormatLabelsItemClick());
  ZOVA_ON(tl.TaxaNameFontBtn, &QPushButton::clicked, ActionTaxonFontExecute());
  ZOVA_ON(tl.TaxaFontSizeSpinEdit, qOverload<int>(&QSpinBox::valueChanged),
          TaxaFontSizeChange(sender, static_cast<QSpinBox*>(sender)->value()));
  // After the action has run, both buttons are set from the checked state of the two actions, so
  // the panel shows the order really in force even if the action did not take. The lock is held
  // through this, which stops the buttons' own toggled signals from triggering an action again.
  for (QRadioButton* r : {tl.BalancedShapeRadioBtn, tl.InputOrderRadioBtn})
    ZOVA_ON(r, &QRadioButton::toggled, {
      if (SideToolbarEventsAreLocked()) return;
      ValidateRadioButton(sender);
      // Only the button being checked acts; the other one's event is ignored.
      if (!static_cast<QRadioButton*>(sender)->isChecked()) return;
      TSideToolbarLockGuard lock(SideToolbarLock);
      if (sender != TaxaNamesFrame->BalancedShapeRadioBtn && sender != TaxaNamesFrame->InputOrderRadioBtn)
        throw EZovaError("invalid message sender in ArrangeTaxaNotify");
      FForm.Action(sender == TaxaNamesFrame->BalancedShapeRadioBtn ? "ActionBalancedTree" : "ActionInputOrderTree")
          ->trigger();
      TaxaNamesFrame->BalancedShapeRadioBtn->setChecked(FForm.Action("ActionBalancedTree")->isChecked());
      TaxaNamesFrame->InputOrderRadioBtn->setChecked(FForm.Action("ActionInputOrderTree")->isChecked());
    });
}

// ---- Branch ----

void TTreeViewOptions::WireBranch() {
  auto& b = *BranchLengthsFrame;
  // The same handler serves this box and the one among the commonly used tools, and sets both, so
  // they cannot drift apart.
  ZOVA_ON(b.BLensCheckBx, &QCB::toggled, ToggleBLensNotify(sender, static_cast<QCB*>(sender)->isChecked()));
  ZOVA_ON(b.BLensFontBtn, &QPushButton::clicked, ActionBLenFontExecute());
  ZOVA_ON(b.BlensFontSizeSpinEdit, qOverload<int>(&QSpinBox::valueChanged), {
    Tree()->BLensFont().Size = ValidateIntSpinEdit(sender)->value();
    Tree()->update();
  });
  // A new length reaches the tree only while the "hide" box is checked. Otherwise it just waits in
  // the spin box, where the box's own handler picks it up when it is switched on.
  ZOVA_ON(b.BLensHideIfShorterSpinEdit, qOverload<double>(&QDoubleSpinBox::valueChanged), {
    const double v = ValidateFloatSpinEdit(sender)->value();
    if (BranchLengthsFrame->BLensHideIfShorterCheckBx->isChecked()) Tree()->SetBLenCutoff(v);
    Tree()->update();
  });
  // Switching works both ways through BLenCutoffFor, which gets the checked state, the entered
  // length and the tree's shortest branch and returns the cut-off to set.
  ZOVA_ON(b.BLensHideIfShorterCheckBx, &QCB::toggled, {
    Tree()->SetBLenCutoff(BLenCutoffFor(ValidateCheckBox(sender)->isChecked(),
                                        BranchLengthsFrame->BLensHideIfShorterSpinEdit->value(),
                                        Tree()->GetMinBranchLength()));
    Tree()->update();
  });
  // A negative result means the list entry stands for no placement, and the tree keeps the
  // position it had. This also keeps a negative number from being cast to the enum.
  ZOVA_ON(b.BLensPlacementComboBx, qOverload<int>(&QComboBox::currentIndexChanged), {
    const int32_t p = BranchInfoPlacementOf(ValidateComboBox(sender)->currentIndex());
    if (p >= 0) Tree()->BLenPosition = static_cast<TBranchInfoPosition>(p);
    Tree()->update();
  });
  // The branch information window is renewed too when it is open, so that it does not go on
  // showing the old number of decimals.
  ZOVA_ON(b.BLensPrecisionSpinEdit, qOverload<int>(&QSpinBox::valueChanged), {
    Tree()->BLenDecimals = ValidateIntSpinEdit(sender)->value();
    Tree()->update();
    if (FForm.TreeInfoForm && FForm.TreeInfoForm->isVisible()) FForm.RenewBranchInfo();
  });
  ZOVA_ON(b.LineWidthComboBox, qOverload<int>(&QComboBox::currentIndexChanged), {
    if (SideToolbarEventsAreLocked()) return;
    FFormatter.SetTreeLineWidth(PenWidthOfListIndex(ValidateComboBox(sender)->currentIndex()));
  });
}

// ---- Node and Bootstraps ----

void TTreeViewOptions::WireNodeAndBootstraps() {
  // Both frames share these connections; what follows is only what each has on its own.
  WireStatsSection(NodeStatsFrame);
  WireStatsSection(BootstrapFrame);
  auto& bs = *BootstrapFrame;
  // The value below is applied by whichever control changes: this box reads the spin box, and the
  // spin box checks this box before it sets the cut-off.
  ZOVA_ON(bs.StatsHideIfLowerThanCheckBx, &QCB::toggled, {
    Tree()->SetStatsCutoff(
        StatsCutoffFor(ValidateCheckBox(sender)->isChecked(), BootstrapFrame->StatsHideIfLowerThanSpinEdit->value()));
    Tree()->update();
  });
  ZOVA_ON(bs.StatsHideIfLowerThanSpinEdit, qOverload<int>(&QSpinBox::valueChanged), {
    const int v = ValidateIntSpinEdit(sender)->value();
    if (BootstrapFrame->StatsHideIfLowerThanCheckBx->isChecked()) Tree()->SetStatsCutoff(v);
    Tree()->update();
  });
  auto& n = *NodeStatsFrame;
  ZOVA_ON(n.DisplayNodeLabelsChBox, &QCB::toggled, {
    if (SideToolbarEventsAreLocked()) return;
    TSideToolbarLockGuard lock(SideToolbarLock);
    Tree()->ShowNodeLabels = ValidateCheckBox(sender)->isChecked();
    Tree()->update();
  });
  // The label box is checked while the lock is held, so its own handler returns at once. That is
  // why ShowNodeLabels has to be set here directly as well.
  ZOVA_ON(n.AutoNameNodesBtn, &QPushButton::clicked, {
    if (SideToolbarEventsAreLocked()) return;
    TSideToolbarLockGuard lock(SideToolbarLock);
    Tree()->AutoNameInternalNodes();
    NodeStatsFrame->DisplayNodeLabelsChBox->setChecked(true);
    Tree()->ShowNodeLabels = true;
    Tree()->update();
    NodeStatsFrame->DisplayNodeLabelsChBox->setEnabled(true);
  });
  // Works like the naming button in reverse. If the information display is on, it is renewed,
  // because the names it may show are gone.
  ZOVA_ON(n.ClearNodeLabelsBtn, &QPushButton::clicked, {
    if (SideToolbarEventsAreLocked()) return;
    TSideToolbarLockGuard lock(SideToolbarLock);
    Tree()->ClearInternalNodeNames();
    NodeStatsFrame->DisplayNodeLabelsChBox->setChecked(false);
    Tree()->ShowNodeLabels = false;
    Tree()->update();
    NodeStatsFrame->DisplayNodeLabelsChBox->setEnabled(true);
    if (FForm.Action("ActionInfo")->isChecked()) FForm.RenewBranchInfo();
  });
  // Copies the font out of DialogFont, so whoever calls this must have stored the new font there
  // first.
  n.OnNodeLabelsFontChanged = [this] {
    Tree()->NodeLabelFont() = NodeStatsFrame->DialogFont;
    Tree()->update();
  };
  ZOVA_ON(n.LabelFontBtn, &QPushButton::clicked, {
    TTreeFont f;
    if (GetFontPreferences(NodeStatsFrame->DialogFont, f)) {
      // Only an accepted dialog gets here. The font is stored before the callback runs, since the
      // callback reads DialogFont and takes no argument.
      NodeStatsFrame->DialogFont = f;
      NodeStatsFrame->OnNodeLabelsFontChanged();
    }
  });
}

// ---- Subtree ----

void TTreeViewOptions::WireSubtree() {
  auto& s = *SubtreeFrame;
  ZOVA_ON(s.UseSubtreeOptionsCheckBx, &QCB::toggled, {
    if (SideToolbarEventsAreLocked()) return;
    Tree()->SetUseSubtreeAttrib(ValidateCheckBox(sender)->isChecked());
    Tree()->update();
  });
  ZOVA_ON(s.UseGroupOptionsCheckBx, &QCB::toggled, {
    if (SideToolbarEventsAreLocked()) return;
    Tree()->SetUseGroupAttrib(ValidateCheckBox(sender)->isChecked());
    Tree()->Refresh();
  });
}

// ---- Tree ----

void TTreeViewOptions::WireTreeSize() {
  // Filling these controls from the tree would emit the same signals as a user's move. The
  // handlers that test Updating ignore them then, so the flag has to be set around any such
  // filling.
  auto& t = *TreeOptionsFrame;
  // The width is read back after the redraw and passed on, so the formatter gets the width the
  // tree settled on, which need not be the slider's value.
  ZOVA_ON(t.TreeWidthTrackBar, &QSlider::valueChanged, {
    if (TreeOptionsFrame->Updating) return;
    Tree()->SetTreeWidth(ValidateTrackBar(sender)->value());
    Tree()->Refresh();
    FFormatter.UpdateTreeWidth(Tree()->GetTreeWidth());
  });
  // The slider's position is not a pixel distance; TaxonSeparationOfSlider converts it before the
  // formatter applies it.
  ZOVA_ON(t.TaxonSeparationTrackBar, &QSlider::valueChanged, {
    if (TreeOptionsFrame->Updating) return;
    const int v = ValidateTrackBar(sender)->value();
    FFormatter.UpdateTreePPU(TaxonSeparationOfSlider(v));
  });
  // There are two boxes for one setting, as there are two start angle boxes further down; either
  // one drives the same formatter call.
  for (QCheckBox* h : {t.HorizNamesChBox, t.RadiationHorizNamesChBox})
    ZOVA_ON(h, &QCB::toggled, { FFormatter.UpdateHorizTaxaNames(ValidateCheckBox(sender)->isChecked()); });
  // The entered number is a display value that the tree converts to pixels per unit. Reading it
  // back gives the value, limit and caption the panel then shows. The resulting scale is copied to
  // the other views that exist and hold tips, so that switching views keeps the branch scale. The
  // body declares its variables one by one, because a comma outside parentheses would split the
  // macro's argument.
  ZOVA_ON(t.RadiationBranchLengthSpinEdit, qOverload<int>(&QSpinBox::valueChanged), {
    if (TreeOptionsFrame->Updating) return;
    const int v = ValidateIntSpinEdit(sender)->value();
    TTreeBox* cur = Tree();
    cur->SetPixelsPerUnitFromDisplayValue(v);
    if (!cur->GetShowTopologyOnly() && cur->GetIsBranchLength()) cur->Refresh();
    int32_t maxValue = 0;
    std::string caption;
    const int32_t shown = cur->PixelsPerUnitDisplayValue(maxValue, caption);
    TreeOptionsFrame->SetBranchLength(shown, maxValue, caption);
    for (TTreeBoxDrawing* other : {static_cast<TTreeBoxDrawing*>(FForm.BootTree),
                                   static_cast<TTreeBoxDrawing*>(FForm.VelocronTree), FForm.Model().CustomDivizezoBox})
      if (other && other != cur && other->NoOfOTUs() > 0) other->SetPixelsPerUnit(cur->GetPixelsPerUnit());
  });
  for (QSpinBox* a : {t.StartAngleSpinEdit, t.RadiationStartAngleSpinEdit})
    ZOVA_ON(a, qOverload<int>(&QSpinBox::valueChanged), {
      if (TreeOptionsFrame->Updating) return;
      FFormatter.UpdateStartAngle(ValidateIntSpinEdit(sender)->value());
    });
  ZOVA_ON(t.RadiusSpinEdit, qOverload<int>(&QSpinBox::valueChanged), {
    if (TreeOptionsFrame->Updating) return;
    FFormatter.UpdateRadius(ValidateIntSpinEdit(sender)->value());
  });
  ZOVA_ON(t.CenterHoleSpinEdit, qOverload<int>(&QSpinBox::valueChanged), {
    if (TreeOptionsFrame->Updating) return;
    FFormatter.UpdateCenterMargin(ValidateIntSpinEdit(sender)->value());
  });
}

// ---- Layout ----

void TTreeViewOptions::WireLayout() {
  // Triggering flips the action, so it is done only when box and action disagree. With both
  // already on, an unconditional trigger would switch equal lengths off again.
  ZOVA_ON(LayoutFrame->EqualBranchLengthsCheckBox, &QCB::toggled, {
    if (SideToolbarEventsAreLocked()) return;
    QAction* a = FForm.Action("ActionEqualBranchLengths");
    if (a->isChecked() != ValidateCheckBox(sender)->isChecked()) a->trigger();
  });
  // Alignment applies to the traditional style only; in another style the click changes neither
  // the tree nor the action.
  ZOVA_ON(LayoutFrame->AlignTaxaNamesCheckBox, &QCB::toggled, {
    if (SideToolbarEventsAreLocked()) return;
    if (Tree()->GetTreeStyle() != tsTraditional) return;
    TSideToolbarLockGuard lock(SideToolbarLock);
    Tree()->FAlignTaxaNames = ValidateCheckBox(sender)->isChecked();
    FForm.Action("ActionAlignTaxaNames")->setChecked(Tree()->FAlignTaxaNames);
    Tree()->Refresh();
  });
}

// ---- Scale Bar ----

void TTreeViewOptions::WireScaleBar() {
  auto& d = *DistScaleFrame;
  // The section's own box calls the distance handler directly, unlike the box among the commonly
  // used tools, which first has the kind of view looked up.
  ZOVA_ON(d.DistanceScaleCheckBx, &QCB::toggled,
          DistScaleDisplayNotify(sender, static_cast<QCB*>(sender)->isChecked()));
  ZOVA_ON(d.LineWidthComboBx, qOverload<int>(&QComboBox::currentIndexChanged), {
    if (SideToolbarEventsAreLocked()) return;
    Tree()->ScalePen.Width = PenWidthOfListIndex(ValidateComboBox(sender)->currentIndex());
    Tree()->update();
  });
  // Both font buttons, for the distance scale and for the time scale, open the same font action.
  for (QPushButton* f : {d.DistScaleFontBtn, d.TimescaleFontBtn})
    ZOVA_ON(f, &QPushButton::clicked, ActionScaleBarFontExecute());
  ZOVA_ON(d.DistScaleFontSizeSpinEdit, qOverload<int>(&QSpinBox::valueChanged), {
    if (SideToolbarEventsAreLocked()) return;
    Tree()->ScaleFont().Size = ValidateIntSpinEdit(sender)->value();
    if (Tree()->GetTreeStyle() == tsCircle) {
      // The circle style is redrawn through Refresh alone, while the other styles have their size
      // recomputed first.
      Tree()->Refresh();
    } else {
      // A different scale font changes the room the drawing needs, so the size is set before the
      // repaint is asked for.
      Tree()->SetTreeSize();
      Tree()->update();
    }
  });
  // editingFinished comes on Enter or when the field loses focus, so the caption is taken whole
  // and not letter by letter.
  ZOVA_ON(d.CaptionEdit, &QLineEdit::editingFinished, {
    Tree()->ScaleUnit = ValidateEdit(sender)->text().toStdString();
    Tree()->update();
  });
  // Commits a typed length. Its partner below takes the arrow steps; dropping either one would
  // leave one way of entering a length without effect.
  ZOVA_ON(d.DistScaleLengthSpinEdit, &QDoubleSpinBox::editingFinished, {
    if (SideToolbarEventsAreLocked()) return;
    Tree()->SetScaleValue(ValidateFloatSpinEdit(sender)->value());
    Tree()->update();
  });
  // A spin box emits valueChanged while its text is being typed: entering 0.25 would pass through
  // 0.2 on the way. The modified flag of the inner line edit tells typing from arrow steps, and
  // together with the focus it decides whether the value applies now.
  ZOVA_ON(d.DistScaleLengthSpinEdit, qOverload<double>(&QDoubleSpinBox::valueChanged), {
    if (SideToolbarEventsAreLocked()) return;
    QDoubleSpinBox* e = ValidateFloatSpinEdit(sender);
    // Typing waits for the end of the edit; the arrows apply at once.
    const auto* line = e->findChild<QLineEdit*>();
    if (!ScaleLengthAppliesNow(e->hasFocus(), line && line->isModified())) return;
    Tree()->SetScaleValue(e->value());
    Tree()->update();
  });
  ZOVA_ON(d.DistScaleTickIntervalSpinEdit, qOverload<int>(&QSpinBox::valueChanged), {
    Tree()->ScaleTick = ValidateIntSpinEdit(sender)->value();
    Tree()->update();
  });
  // Changing the decimals can round the value in the length box and make it emit valueChanged. The
  // lock keeps that rounded number from replacing the tree's scale value. SetScaleValue is then
  // called with the unchanged value, after ScaleDecimals is set, so that the scale is rebuilt with
  // the new precision.
  ZOVA_ON(d.DistScalePrecisionSpinEdit, qOverload<int>(&QSpinBox::valueChanged), {
    if (SideToolbarEventsAreLocked()) return;
    const int v = ValidateIntSpinEdit(sender)->value();
    TSideToolbarLockGuard lock(SideToolbarLock);
    DistScaleFrame->DistScaleLengthSpinEdit->setDecimals(ScaleLengthBoxDecimals(v));
    Tree()->ScaleDecimals = v;
    Tree()->SetScaleValue(Tree()->ScaleValue);
    Tree()->update();
  });
  ZOVA_ON(d.TimescaleCheckBx, &QCB::toggled, TimeScaleDisplayNotify(sender, static_cast<QCB*>(sender)->isChecked()));
  // The time scale controls write to the time view only while it is the one shown; DivizezoView
  // gives null otherwise and the change is dropped.
  ZOVA_ON(d.TimeScaleLineWidthComboBox, qOverload<int>(&QComboBox::currentIndexChanged), {
    if (SideToolbarEventsAreLocked()) return;
    const int w = PenWidthOfListIndex(ValidateComboBox(sender)->currentIndex());
    if (TTreeBox* v = DivizezoView()) {
      v->ScalePen.Width = w;
      v->update();
    }
  });
  ZOVA_ON(d.TimescaleFontSizeSpinEdit, qOverload<int>(&QSpinBox::valueChanged), {
    if (SideToolbarEventsAreLocked()) return;
    const int size = ValidateIntSpinEdit(sender)->value();
    if (TTreeBox* v = DivizezoView()) {
      v->ScaleFont().Size = size;
      // The two calls sit in parentheses with a comma between them. Without the parentheses the
      // preprocessor would take that comma as the start of another macro argument.
      v->GetTreeStyle() == tsCircle ? v->Refresh() : (v->SetTreeSize(), v->update());
    }
  });
  ZOVA_ON(d.TimescaleCaptionEdit, &QLineEdit::editingFinished, {
    const std::string text = ValidateEdit(sender)->text().toStdString();
    if (TTreeBox* v = DivizezoView()) {
      v->TimeUnit = text;
      v->update();
    }
  });
  // Takes the minor tick as a plain number, while the major tick below goes through a handler that
  // turns it into text.
  ZOVA_ON(d.TimescaleMinorTickSpinEdit, qOverload<double>(&QDoubleSpinBox::valueChanged), {
    const double value = ValidateFloatSpinEdit(sender)->value();
    if (TTreeBox* v = DivizezoView()) {
      v->TimeTick = value;
      v->update();
    }
  });
  // Needs the lock test, since this box may also be filled by the panel itself and would then
  // write its value back to the tree.
  ZOVA_ON(d.TimeMajorTickSpinEdit, qOverload<double>(&QDoubleSpinBox::valueChanged), {
    if (SideToolbarEventsAreLocked()) return;
    TimeScaleMajorTickNotify(ValidateFloatSpinEdit(sender)->value());
  });
  // Works on VelocronTree itself and not on the shown view. As with the distance scale, the
  // decimals are set first and the unchanged scale value is applied again.
  ZOVA_ON(d.TimescalePrecisionSpinEdit, qOverload<int>(&QSpinBox::valueChanged), {
    if (SideToolbarEventsAreLocked()) return;
    FForm.VelocronTree->ScaleDecimals = ValidateIntSpinEdit(sender)->value();
    FForm.VelocronTree->SetScaleValue(FForm.VelocronTree->ScaleValue);
    FForm.VelocronTree->update();
  });
}

// ---- Times ----

void TTreeViewOptions::WireTimes() {
  // Error bars exist for the time view only; with another view shown, the click is ignored. Bars
  // can change the drawing's extent, so the tree is refreshed before the names are brought into
  // view.
  ZOVA_ON(DivTimesFrame->ShowNodeHeightErrBarsCheckBx, &QCB::toggled, {
    if (SideToolbarEventsAreLocked() || Tree() != FForm.VelocronTree) return;
    Tree()->ShowHeightErrBar = ValidateCheckBox(sender)->isChecked();
    Tree()->Refresh();
    // Intervals older than the root move the tree right: its names stay in view.
    if (Tree()->ShowHeightErrBar) FForm.KeepNamesInView(*Tree());
    FForm.RefreshCaption();
  });
  ZOVA_ON(DivTimesFrame->FontBtn, &QPushButton::clicked, ActionTimesFontExecute());
}

// ---- Compute ----

void TTreeViewOptions::WireCompute() {
  auto& cf = *ComputeFrame;
  ZOVA_ON(cf.ConsensusTreeBtn, &QToolButton::clicked, ActionConsensusExecute(sender));
  ZOVA_ON(cf.CondensedTreeBtn, &QToolButton::clicked, ActionCondensedExecute(sender));
  // One handler serves both cut-offs and reads both values from the frame. The sender is only
  // checked for its class, so a change to one passes the other on unchanged.
  for (QSpinBox* e : {cf.ConsensusTreeCutoffSpinEdit, cf.CondensedTreeCutoffSpinEdit})
    ZOVA_ON(e, qOverload<int>(&QSpinBox::valueChanged), {
      if (SideToolbarEventsAreLocked()) return;
      ValidateIntSpinEdit(sender);
      ApplyConsensusCondensedTreeOptions(ComputeFrame->ConsensusTreeCutoffSpinEdit->value(),
                                         ComputeFrame->CondensedTreeCutoffSpinEdit->value());
    });
}

// ---- Collapse/Expand Lineages ----

void TTreeViewOptions::WireCollapseNodes() {
  auto& cn = *CollapseNodesFrame;
  // Either box reruns the whole collapsing step, which reads all its settings from the frame;
  // showing the cluster size therefore needs no handler of its own.
  for (QCheckBox* x : {cn.CollapseNodesChbx, cn.ShowClusterSizeCheckbox})
    ZOVA_ON(x, &QCB::toggled, CollapsePanelsChbxNotify(sender));
  for (QRadioButton* r : {cn.CollapseGroupsBtn, cn.CollapseSizeBtn, cn.CollapseByDiffBtn})
    ZOVA_ON(r, &QRadioButton::toggled, {
      if (static_cast<QRadioButton*>(sender)->isChecked()) CollapsePanelsTargetNotify(sender);
    });
  // The number boxes go through the target handler, which drops a change when its way of
  // collapsing is not the chosen one.
  ZOVA_ON(cn.ClusterSizeSpinEdit, qOverload<int>(&QSpinBox::valueChanged), CollapsePanelsTargetNotify(sender));
  ZOVA_ON(cn.CollapseBranchesCutoffSpinEdit, qOverload<double>(&QDoubleSpinBox::valueChanged),
          CollapsePanelsTargetNotify(sender));
}

// ---- Gene duplications ----

void TTreeViewOptions::WireGeneDups() {
  // Only the button being switched on calls the handler, which then reads the choice from the
  // buttons themselves.
  for (QRadioButton* r :
       {GeneDuplicationsFrame->DisplaySequenceNamesBtn, GeneDuplicationsFrame->DisplaySpeciesNamesBtn})
    ZOVA_ON(r, &QRadioButton::toggled, {
      if (static_cast<QRadioButton*>(sender)->isChecked()) GeneDupsDisplaySourceNotify();
    });
  ZOVA_ON(GeneDuplicationsFrame->SearchBtn, &QAbstractButton::clicked, FForm.ActionSearchGeneDupsExecute());
}

// ---- Select Tree ----

void TTreeViewOptions::WireSelectTree() {
  // Another tree can differ in its settings, so the panel is filled again once the tree has been
  // changed.
  ZOVA_ON(MultiTreesFrame->TreeNumSEdit, qOverload<int>(&QSpinBox::valueChanged), {
    if (SideToolbarEventsAreLocked()) return;
    FForm.TreeNumSEditChange(ValidateIntSpinEdit(sender)->value());
    UpdateSidePanel();
  });
}

// ---- Ancestors ----

void TTreeViewOptions::WireAncestors() {
  auto& a = *AncestorsFrame;
  ZOVA_ON(a.AncSiteNumSpinEdit, qOverload<int>(&QSpinBox::valueChanged), AncestorsSiteNumSEditChange(sender));
  for (QRadioButton* r : {a.AncShowAllRadioBtn, a.AncHideAmbiguousRadioBtn, a.AncShowNoneRadioBtn})
    ZOVA_ON(r, &QRadioButton::toggled, {
      if (static_cast<QRadioButton*>(sender)->isChecked()) AncRadioGroupNotify();
    });
  // Whether the analyzer exists is asked once, at wiring time, so it must be in the model before
  // this runs. Without it the button is disabled and stays unconnected. ZOVA_ON expands to a
  // single expression without a semicolon, which is what lets it stand between if and else here.
  if (FForm.Model().MLAnalyzer())
    ZOVA_ON(a.AncMostProbableRadioBtn, &QRadioButton::toggled, {
      if (static_cast<QRadioButton*>(sender)->isChecked()) AncRadioGroupNotify();
    });
  else
    a.AncMostProbableRadioBtn->setEnabled(false);
  // The action runs before the lock is taken, so whatever it updates in the panel still works.
  // Afterwards the box is set to the action's state, which undoes the click if the action did not
  // follow it.
  ZOVA_ON(a.AncExtendedCharsCheckBx, &QCB::toggled, {
    if (SideToolbarEventsAreLocked()) return;
    ValidateCheckBox(sender);
    ActionAncStateExtendedExecute();
    TSideToolbarLockGuard lock(SideToolbarLock);
    AncestorsFrame->AncExtendedCharsCheckBx->setChecked(
        FForm.findChild<QAction*>("ActionAncStateExtended")->isChecked());
  });
  ZOVA_ON(a.AncFontBtn, &QPushButton::clicked, ActionAncStateFontExecute());
  ZOVA_ON(a.AncStateFontSizeSpinEdit, qOverload<int>(&QSpinBox::valueChanged), {
    Fonts.CharState.Size = ValidateIntSpinEdit(sender)->value();
    Tree()->update();
  });
  ZOVA_ON(a.AncExportSpeedBtn, &QToolButton::clicked, AncExportBtnNotify(sender));
  // The change buttons need states from likelihood or parsimony. With neither present at wiring
  // time they are left unconnected and clicking them does nothing.
  if (FForm.Model().MLAnalyzer() || FForm.Model().AncStateData()) {
    ZOVA_ON(a.NextChangeBtn, &QToolButton::clicked, NextAncestralStateChangeNotify(sender));
    ZOVA_ON(a.PrevChangeBtn, &QToolButton::clicked, PrevAncestralStateChangeNotify(sender));
  }
}

// Takes the common base of the two statistics frames, so a control added here must exist in both.
void TTreeViewOptions::WireStatsSection(TStatsFrameBase* F) {
  ZOVA_ON(F->ShowStatsCheckBx, &QCheckBox::toggled, ToggleStatsNotify(sender));
  // activated is emitted only when the user picks an entry, not when code sets the index. The
  // frames' types can therefore be set from code without starting this handler.
  ZOVA_ON(F->StatTypeComboBox, qOverload<int>(&QComboBox::activated), NodeInfoDisplayTypeChange(sender));
  ZOVA_ON(F->StatsPlacementComboBox, qOverload<int>(&QComboBox::currentIndexChanged), {
    const int32_t p = BranchInfoPlacementOf(ValidateComboBox(sender)->currentIndex());
    if (p >= 0) Tree()->StatsPosition = static_cast<TBranchInfoPosition>(p);
    Tree()->update();
  });
  ZOVA_ON(F->StatsFontBtn, &QPushButton::clicked, ActionBranchInfoFontExecute());
  ZOVA_ON(F->StatsFontSizeSpinEdit, qOverload<int>(&QSpinBox::valueChanged), {
    Tree()->StatsFont().Size = ValidateIntSpinEdit(sender)->value();
    Tree()->update();
  });
  ZOVA_ON(F->StatsHorizDistanceSpinEdit, qOverload<int>(&QSpinBox::valueChanged), {
    Tree()->StatsMargin.X = ValidateIntSpinEdit(sender)->value();
    Tree()->update();
  });
  ZOVA_ON(F->StatsVertDistanceSpinEdit, qOverload<int>(&QSpinBox::valueChanged), {
    Tree()->StatsMargin.Y = ValidateIntSpinEdit(sender)->value();
    Tree()->update();
  });
}

// ---- statistics ----

void TTreeViewOptions::SelectStatsToShowNotify(QObject* Sender) {
  if (SideToolbarEventsAreLocked()) return;
  ValidateRadioButton(Sender);
  // The sender was only known to be a radio button so far. One from another frame gets a message
  // and changes nothing.
  if (!CommonlyUsedToolsFrame->IsMyRadioButton(Sender)) {
    Dialogs().ShowMessage("Developer error - missing handler for radio button notify event");
    return;
  }
  auto& c = *CommonlyUsedToolsFrame;
  // The panels follow the choice: node IDs and site coverage belong to the node section, bootstrap
  // values to their own. The bootstrap panel is closed only by the "none" button, so it stays as
  // it was when a node statistic is chosen.
  if (Sender == c.NodeIdsRadioBtn || Sender == c.SiteCoverageRadioBtn)
    OpenSingleToolbarPanel(NodeStatsFrame);
  else
    CloseSingleToolbarPanel(NodeStatsFrame);
  if (Sender == c.BootstrapsRadioBtn) OpenSingleToolbarPanel(BootstrapFrame);
  if (Sender == c.NoneRadioButton) CloseSingleToolbarPanel(BootstrapFrame);
  // Taken before the frames are updated, because setting their display types may set off the same
  // handlers again.
  TSideToolbarLockGuard lock(SideToolbarLock);
  const std::string type = c.GetSelectedStatsDisplayType();
  BootstrapFrame->SetCurrentStatDisplayType(type);
  NodeStatsFrame->SetCurrentStatDisplayType(type);
  TTreeBox* t = Tree();
  // All four flags are written, not just the chosen one, so picking one statistic switches off
  // whatever was shown before.
  const TStatsShown shown = StatsShownFor(type);
  t->SetShowStats(shown.Stats);
  t->SetShowStatsRange(shown.StatsRange);
  t->SetShowNodeIds(shown.NodeIds);
  t->SetShowDataCoverage(shown.DataCoverage);
  t->update();
  FForm.RefreshCaption();
}

// Each statistics frame governs two of the tree's four flags, and its box touches only those two.
// Switching off clears both, whichever type is listed. Switching on sets the one or ones that
// StatsShownFor gives for the listed type.
void TTreeViewOptions::ToggleStatsNotify(QObject* Sender) {
  if (SideToolbarEventsAreLocked()) return;
  QCheckBox* box = ValidateCheckBox(Sender);
  TSideToolbarLockGuard lock(SideToolbarLock);
  TTreeBox* t = Tree();
  const bool on = box->isChecked();
  if (box == BootstrapFrame->ShowStatsCheckBx) {
    const TStatsShown shown = StatsShownFor(BootstrapFrame->GetCurrentStatDisplayType());
    t->SetShowStats(on && shown.Stats);
    t->SetShowStatsRange(on && shown.StatsRange);
  } else {
    const TStatsShown shown = StatsShownFor(NodeStatsFrame->GetCurrentStatDisplayType());
    t->SetShowDataCoverage(on && shown.DataCoverage);
    t->SetShowNodeIds(on && shown.NodeIds);
  }
  // Called with the lock still held, which it relies on.
  UpdateStatsDisplay();
}

// Picking a type in the list also switches its display on, so the user need not check the box
// first. What the tree then reports as shown is read back by UpdateStatsDisplay.
void TTreeViewOptions::NodeInfoDisplayTypeChange(QObject* Sender) {
  if (SideToolbarEventsAreLocked()) return;
  QComboBox* list = ValidateComboBox(Sender);
  TSideToolbarLockGuard lock(SideToolbarLock);
  TTreeBox* t = Tree();
  std::string type;
  if (list == NodeStatsFrame->StatTypeComboBox) {
    type = NodeStatsFrame->GetCurrentStatDisplayType();
    if (type == "Node IDs") t->SetShowNodeIds(true);
    if (type == "Site Coverage") t->SetShowDataCoverage(true);
  } else {
    type = BootstrapFrame->GetCurrentStatDisplayType();
    if (type == "Frequency") t->SetShowStats(true);
    if (type == "Range") t->SetShowStatsRange(true);
  }
  // The net bootstrap display goes with "Frequency" only, so another type unchecks its action. The
  // action is tested for null and may be absent.
  if (type != "Frequency")
    if (QAction* a = FForm.Action("DisplayNetBootstrapAction")) a->setChecked(false);
  UpdateStatsDisplay();
}

// Brings panel and menu in line with the tree, which is the source of truth here: the four flags
// are read from it and the rest is derived from them. It takes no lock of its own, so callers must
// hold SideToolbarLock, or the boxes and buttons it sets would call back into the handlers above.
void TTreeViewOptions::UpdateStatsDisplay() {
  TTreeBox* t = Tree();
  auto& c = *CommonlyUsedToolsFrame;
  TStatsShown shown;
  shown.Stats = t->GetShowStats();
  shown.StatsRange = t->GetShowStatsRange();
  shown.NodeIds = t->GetShowNodeIds();
  shown.DataCoverage = t->GetShowDataCoverage();
  const TStatsDisplay display = StatsDisplayFor(shown);
  // An empty type means this frame has nothing shown; its list then keeps its last type, ready for
  // when it is switched on again.
  if (!display.BootstrapType.empty()) BootstrapFrame->SetCurrentStatDisplayType(display.BootstrapType);
  if (!display.NodeType.empty()) NodeStatsFrame->SetCurrentStatDisplayType(display.NodeType);
  // The enum value of Choice is the index into this array, so the order must match the enum's: 0
  // is bootstraps, 1 node IDs, 2 site coverage and 3 none. Adding or reordering a choice means
  // changing both.
  QRadioButton* const choices[] = {c.BootstrapsRadioBtn, c.NodeIdsRadioBtn, c.SiteCoverageRadioBtn,
                                   c.NoneRadioButton};
  choices[static_cast<int>(display.Choice)]->setChecked(true);
  BootstrapFrame->StatTypeChange();
  // The menu actions are set straight from the tree's flags, so several can be checked at once,
  // while the radio buttons show a single choice.
  FForm.Action("ActionBranchInfoDisplay")->setChecked(shown.Stats);
  FForm.Action("ActionStatsRangeDisplay")->setChecked(shown.StatsRange);
  FForm.Action("ActionNodeIdsDisplay")->setChecked(shown.NodeIds);
  FForm.Action("ActionDataCoverageDisplay")->setChecked(shown.DataCoverage);
  BootstrapFrame->ShowStatsCheckBx->setChecked(display.AnyShown);
  t->update();
  FForm.RefreshCaption();
  FForm.RenewBranchInfo();
}

// ---- branches, names, markers ----

void TTreeViewOptions::ToggleBLensNotify(QObject* Sender, bool Checked) {
  if (SideToolbarEventsAreLocked()) return;
  ValidateCheckBox(Sender);
  Tree()->SetShowBLen(Checked);
  Tree()->update();
  // setChecked emits toggled but not triggered, so code connected to triggered does not run from
  // here.
  FForm.Action("ActionBranchLengthDisplay")->setChecked(Checked);
  FForm.RefreshCaption();
  if (Checked && Sender == CommonlyUsedToolsFrame->BranchLengthsChbox)
    OpenSingleToolbarPanel(BranchLengthsFrame);
  else
    CloseSingleToolbarPanel(BranchLengthsFrame);
  // Both boxes are set, the sender included. For the sender this changes nothing and emits
  // nothing; the other one does emit, and the lock makes its handler return.
  TSideToolbarLockGuard lock(SideToolbarLock);
  BranchLengthsFrame->BLensCheckBx->setChecked(Checked);
  CommonlyUsedToolsFrame->BranchLengthsChbox->setChecked(Checked);
}

// Carries the tree's name settings into the panel without running the handlers. If neither taxon
// nor species names are shown, the gene duplication buttons stay as they are, as a radio group has
// no button for "none".
void TTreeViewOptions::ToggleTaxaNamesMirror() {
  TSideToolbarLockGuard lock(SideToolbarLock);
  TaxaNamesFrame->ShowTaxaNamesCheckBx->setChecked(Tree()->GetShowOTUName());
  // This frame may not exist, so it is tested here.
  if (GeneDuplicationsFrame) {
    if (Tree()->GetShowOTUName())
      GeneDuplicationsFrame->DisplaySequenceNamesBtn->setChecked(true);
    else if (Tree()->GetShowSpeciesName())
      GeneDuplicationsFrame->DisplaySpeciesNamesBtn->setChecked(true);
  }
}

void TTreeViewOptions::UpdateMarkerDisplayMirror() {
  FForm.Action("ActionMarkerDisplay")->setChecked(Tree()->GetShowOTUMarker());
  TSideToolbarLockGuard lock(SideToolbarLock);
  TaxaNamesFrame->ShowNodeMarkersCheckBx->setChecked(Tree()->GetShowOTUMarker());
  // Without markers on the tree there is nothing to show, so the box is greyed out and still
  // displays the tree's flag.
  TaxaNamesFrame->ShowNodeMarkersCheckBx->setEnabled(Tree()->GetHasMarkers());
}

void TTreeViewOptions::TaxaFontSizeChange(QObject* Sender, int32_t N) {
  ValidateIntSpinEdit(Sender);
  // Attributes that use a view's name font follow its size.
  for (TTreeBoxDrawing* v : std::vector<TTreeBoxDrawing*>{FForm.OriTree, FForm.BootTree, FForm.VelocronTree}) {
    // The bootstrap and time views are skipped when the model has no such tree; the original tree
    // is handled in any case.
    if ((v == FForm.BootTree && !FForm.Model().HasBootTree) ||
        (v == FForm.VelocronTree && !FForm.Model().IsVelocronTree()))
      continue;
    // Copied by value before anything changes. Groups and subtrees are compared with the font as
    // it was, which would go wrong if the font compared with changed during the loops. With an old
    // size of 10 and N at 12, a subtree in the same font moves to 12, while one set to size 14
    // keeps its own.
    const TTreeFont old = v->OTU_Font();
    for (int32_t i = 0; i < v->GroupAttrib.Count(); ++i)
      if (v->GroupAttrib[i]->IsSameFont(old)) v->GroupAttrib[i]->Font.Size = N;
    // Starts at 1 because entry 0 is given the new size directly below, without a comparison.
    for (int32_t i = 1; i < v->AttribList.Count(); ++i) {
      if (!v->AttribList[i]->IsSameFont(old)) continue;
      // The change is made on a copy and handed back through SetSubtreeAttrib, so the view applies
      // it to the node itself. Starting from Assign keeps the subtree's other settings.
      TNodeAttrib scratch;
      scratch.Assign(*v->AttribList[i]);
      scratch.Font = old;
      scratch.Font.Size = N;
      v->SetSubtreeAttrib(scratch, scratch.NodeIndex);
    }
    v->AttribList[0]->Font.Size = N;
  }
  // The shared font record follows last, so that it agrees with the views.
  Fonts.OTU.Size = N;
  Tree()->Refresh();
}

void TTreeViewOptions::GlobalFontSizeNotify(bool Next) {
  if (SideToolbarEventsAreLocked()) return;
  // One click is one point on the control font: 10 becomes 11 or 9. ScaleFontSizes gets the new
  // size and sees to the other fonts, and the panel is filled again to show them.
  ScaleFontSizes(Tree()->ControlFont.Size + (Next ? 1 : -1));
  UpdateSidePanel();
}

void TTreeViewOptions::TreeSizeUpDownNotify(QObject* Sender, bool Next) {
  if (SideToolbarEventsAreLocked()) return;
  TUpDown* u = ValidateUpDown(Sender);
  TTreeBox* t = Tree();
  if (u == CommonlyUsedToolsFrame->TaxonSeparationUpDown) {
    // With a separation of 12 and an increment of 2, a click gives 14 or 10. Stepping down from 1
    // would give -1, so the result is held at 1 pixel or more.
    int32_t v = t->GetPixelsPerOTU() + (Next ? u->Increment : -u->Increment);
    if (v <= 0) v = 1;
    FFormatter.UpdateTreePPU(v);
  } else {
    int32_t w = t->GetTreeWidth() + (Next ? u->Increment : -u->Increment);
    // A width that drops to zero or below is replaced by the current drawing width, so stepping
    // down too far does not lose the tree.
    if (w <= 0) w = t->DrawingWidth();
    t->SetTreeWidth(w);
    t->Refresh();
    // Read again after the redraw, for the same reason as with the width slider.
    FFormatter.UpdateTreeWidth(t->GetTreeWidth());
  }
  UpdateSidePanel();
}

// ---- scale bars ----

TTreeBox* TTreeViewOptions::DivizezoView() const { return Tree() == FForm.VelocronTree ? FForm.VelocronTree : nullptr; }

void TTreeViewOptions::DistScaleDisplayNotify(QObject* Sender, bool Checked) {
  if (SideToolbarEventsAreLocked()) return;
  ValidateCheckBox(Sender);
  Tree()->ShowScale = Checked;
  Tree()->update();
  if (Checked && Sender == CommonlyUsedToolsFrame->ScaleBarChbox) OpenSingleToolbarPanel(DistScaleFrame);
  TSideToolbarLockGuard lock(SideToolbarLock);
  // The sender already has the new state, so only the other box is set. Called from a third
  // control, both would be.
  if (Sender != DistScaleFrame->DistanceScaleCheckBx) DistScaleFrame->DistanceScaleCheckBx->setChecked(Checked);
  if (Sender != CommonlyUsedToolsFrame->ScaleBarChbox) CommonlyUsedToolsFrame->ScaleBarChbox->setChecked(Checked);
}

// Without the time view the flag has nowhere to go, and the distance box is mirrored instead of
// the time box. ScaleDisplayNotify calls this only when the time view is shown; the section's own
// time box can call it with any view.
void TTreeViewOptions::TimeScaleDisplayNotify(QObject* Sender, bool Checked) {
  if (SideToolbarEventsAreLocked()) return;
  ValidateCheckBox(Sender);
  TTreeBox* v = DivizezoView();
  if (v) {
    v->ShowTimeScale = Checked;
    // For analyses where IsVcdt holds, the sampling time scale is switched together with the time
    // scale, so one box governs both.
    if (const TAnalysisInfo* info = FForm.Model().AnalysisInfo(); info && info->IsVcdt())
      v->ShowSamplingTimeScale = Checked;
    v->update();
  }
  if (Checked && Sender == CommonlyUsedToolsFrame->ScaleBarChbox) {
    OpenSingleToolbarPanel(DistScaleFrame);
    // The scale section has two tabs; the one matching the view is brought to the front.
    v ? DistScaleFrame->OpenTimeScaleTab() : DistScaleFrame->OpenDistScaleTab();
  } else {
    CloseSingleToolbarPanel(DistScaleFrame);
  }
  TSideToolbarLockGuard lock(SideToolbarLock);
  if (v) {
    if (Sender != DistScaleFrame->TimescaleCheckBx) DistScaleFrame->TimescaleCheckBx->setChecked(Checked);
  } else if (Sender != DistScaleFrame->DistanceScaleCheckBx) {
    DistScaleFrame->DistanceScaleCheckBx->setChecked(Checked);
  }
  if (Sender != CommonlyUsedToolsFrame->ScaleBarChbox) CommonlyUsedToolsFrame->ScaleBarChbox->setChecked(Checked);
}

void TTreeViewOptions::ScaleDisplayNotify(QObject* Sender, bool Checked) {
  if (DivizezoView())
    TimeScaleDisplayNotify(Sender, Checked);
  else
    DistScaleDisplayNotify(Sender, Checked);
}

void TTreeViewOptions::TimeScaleMajorTickNotify(double Value) {
  TTreeBox* v = DivizezoView();
  if (!v) return;
  double major = Value;
  // Sampling times take the major tick negated: an entry of 50 is stored as "-50.00". The size
  // test below uses the absolute value, so 0.005 becomes "-0.005" and keeps its digit.
  if (v->IsSamplingTimes) major = -major;
  // Enough digits that a small tick keeps its value (two decimals would
  // turn 0.004 into 0 and the time scale would vanish).
  v->SetTimeText(std::fabs(major) >= 0.01 ? fmt::format("{:.2f}", major) : fmt::format("{:g}", major));
  v->update();
}

// ---- collapsed lineages and name sources ----

void TTreeViewOptions::CollapsePanelsChbxNotify(QObject*) {
  // Changes made by the panel itself while the lock is held must not collapse or expand anything.
  if (SideToolbarEventsAreLocked()) return;
  auto& c = *CollapseNodesFrame;
  TTreeBox* t = Tree();
  // With collapsing switched off, the automatically collapsed clusters are opened again and the
  // other settings are not looked at.
  if (!c.CollapseNodesChbx->isChecked()) {
    t->ExpandAutoCompressedClusters(true);
    t->Refresh();
    return;
  }
  // Set before collapsing, so that the flag is in place when the clusters are formed and drawn.
  t->ShowCompressedClusterSize = c.ShowClusterSizeCheckbox->isChecked();
  if (c.CollapseGroupsBtn->isChecked())
    t->CompressGroups();
  else if (c.CollapseByDiffBtn->isChecked())
    t->CompressSimilarSequences(static_cast<long double>(c.CollapseBranchesCutoffSpinEdit->value()));
  else if (c.CollapseSizeBtn->isChecked())
    t->CompressClustersBySize(c.ClusterSizeSpinEdit->value());
  t->Refresh();
}

// Filters changes that cannot matter at present. With collapsing by size chosen, a new branch
// cut-off is dropped and a new cluster size goes through. The radio buttons pass both tests, and
// nothing happens while collapsing is off; the values are read once it is switched on.
void TTreeViewOptions::CollapsePanelsTargetNotify(QObject* Sender) {
  auto& c = *CollapseNodesFrame;
  if (Sender == c.ClusterSizeSpinEdit && !c.CollapseSizeBtn->isChecked()) return;
  if (Sender == c.CollapseBranchesCutoffSpinEdit && !c.CollapseByDiffBtn->isChecked()) return;
  if (c.CollapseNodesChbx->isChecked()) CollapsePanelsChbxNotify(Sender);
}

void TTreeViewOptions::GeneDupsDisplaySourceNotify() {
  if (SideToolbarEventsAreLocked()) return;
  TTreeBox* t = Tree();
  {
    // The name box below is checked under the lock for a reason beyond loops: its handler would
    // call SetShowOTUName(true) and so bring back the taxon names just switched off in favour of
    // species names.
    TSideToolbarLockGuard lock(SideToolbarLock);
    if (GeneDuplicationsFrame->DisplaySequenceNamesBtn->isChecked()) {
      // The two name sources exclude each other, so each branch sets both flags.
      t->SetShowOTUName(true);
      t->SetShowSpeciesName(false);
    } else if (GeneDuplicationsFrame->DisplaySpeciesNamesBtn->isChecked()) {
      t->SetShowOTUName(false);
      t->SetShowSpeciesName(true);
    } else {
      Dialogs().ShowMessage("Application Error: missing taxa name display source");
    }
    if (t->GetShowOTUName() || t->GetShowSpeciesName()) TaxaNamesFrame->ShowTaxaNamesCheckBx->setChecked(true);
  }
  t->update();
}

// ---- subtree-format sections ----

void TTreeViewOptions::SubtreeOptionsChangedNotify(QObject*) {
  TTreeBox* t = Tree();
  // Nodes count from 1, so zero or less means nothing is selected and there is no subtree to
  // format.
  if (t->FocusedIndex() <= 0) {
    Dialogs().ShowMessage("Please select a node or branch to apply subtree formatting to");
    return;
  }
  TNodeAttrib a;
  // Starts from the node's present attributes. Each section then overwrites its own part, so
  // whatever a section with disabled notifications covers keeps its value instead of falling back
  // to a default.
  t->GetSubtreeAttrib(a, t->FocusedIndex());
  for (TSubtreeSectionBase* f :
       std::initializer_list<TSubtreeSectionBase*>{SubtreeBranchesFrame, SubtreeBracketFrame, SubtreeCaptionFrame,
                                                   SubtreeImageFrame, SubtreeCompressFrame, SubtreeMarkersFrame})
    if (!f->NotificationsDisabled()) f->GetSubtreeAttrib(a);
  // While the panel is being filled, the collected attributes are dropped here and the tree stays
  // as it is.
  if (SideToolbarEventsAreLocked()) return;
  t->SetSubtreeAttrib(a, t->FocusedIndex());
  // The member spacing and the caption alignment are settings of the whole tree and not of the
  // node's attributes, so they are set separately and affect other subtrees too.
  t->SetPixelsPerGroupMember(SubtreeCompressFrame->GetPixelsPerGroupMember());
  t->AlignCaption = SubtreeCaptionFrame->GetAlignCaption();
  t->update();
}

}  // namespace zova
