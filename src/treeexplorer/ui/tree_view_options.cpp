// TTreeViewOptions: construction, the actions and menus it adds to the
// window, the window's fonts, and what the formatter asks of the window.

#include "treeexplorer/ui/tree_view_options.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QFileDialog>
#include <QFontDialog>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>

#include "common/error_handling.h"
#include "common/errors.h"
#include "editor/ui/font_dialogs.h"
#include "platform/dialogs.h"
#include "platform/display_info.h"
#include "platform_qt/command_dialog.h"
#include "platform_qt/guarded_dialogs.h"
#include "platform_qt/qt_image_files.h"
#include "treedraw/ui/tree_box.h"
#include "treeexplorer/ui/side_panel_frames.h"
#include "treeexplorer/ui/tree_view_form.h"

namespace zova {

// The order of the steps matters. InitFonts fills the font objects before SetTreeBoxFonts hands
// out their addresses, and CreateActions runs before CreateMenus, which finds the actions by
// object name. The form's three main tree boxes must exist by now. The form is the QObject parent
// and so deletes this object.
TTreeViewOptions::TTreeViewOptions(TTreeViewForm& Form) : QObject(&Form), FForm(Form), FFormatter(Form.Model(), *this) {
  setObjectName("TreeViewOptions");
  SideToolbarLock.OnDeveloperError = [](const std::string& M) { Dialogs().ShowMessage(M); };
  FAnswerTimer = new QTimer(this);
  // Single shot: a start gives one call of ProcessCefMsgTimerTimer after 100 ms, and a restart
  // before then begins the wait again.
  FAnswerTimer->setSingleShot(true);
  FAnswerTimer->setInterval(100);
  connect(FAnswerTimer, &QTimer::timeout, this, [this] { ProcessCefMsgTimerTimer(); });
  InitFonts();
  SetTreeBoxFonts();
  CreateActions();
  CreateMenus();
  BuildPanelHost();
}

TTreeViewOptions::~TTreeViewOptions() { DetachFromDialog(); }

TTreeBox* TTreeViewOptions::Tree() const { return FForm.Tree(); }

// Runs Work as a user command. An EAbort ends it silently, another std::exception is shown as a
// message after Prefix, and neither reaches the caller. Effects that Work had before it threw are
// not undone here.
void TTreeViewOptions::Guarded(const std::string& Prefix, const std::function<void()>& Work) {
  try {
    Work();
  } catch (const EAbort&) {
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(Prefix + UserErrorText(e));
  }
}

// Returns the form's action called Name, made here if the form has none. An action that exists
// keeps its caption, since Caption is read only for a new one, and Handler is connected in
// addition to whatever it already triggers.
QAction* TTreeViewOptions::NewAction(const char* Name, const char* Caption, std::function<void()> Handler,
                                     bool Checkable) {
  QAction* a = FForm.Action(Name);
  if (!a) {
    a = new QAction(QString::fromUtf8(Caption), &FForm);
    a->setObjectName(Name);
  }
  // Only ever switches checkability on: passing false leaves an existing checkable action as it
  // is.
  if (Checkable) a->setCheckable(true);
  // An empty Handler leaves the action unconnected. With this object as context, the connection
  // ends when the options object is destroyed.
  if (Handler)
    connect(a, &QAction::triggered, this, [this, H = std::move(Handler)] {
      // A trigger that arrives while the window is closing is dropped before the handler can touch
      // the trees.
      if (FForm.FormIsClosing) return;
      Guarded("Oh no! An error has occurred: ", H);
    });
  return a;
}

// The object names given here are the keys by which CreateMenus, ActionEnabled, ActionVisible and
// SetActionChecked find the actions later, so a renamed action has to be renamed in those lookups
// too.
void TTreeViewOptions::CreateActions() {
  NewAction("ActionFormattingTools", "F&ormat Tree", [this] {
    ActionFormattingToolsExecute(nullptr);
  })->setToolTip("Display the tree formatting tools");
  NewAction("UseDefaultFontsAction", "Use &Default Fonts", [this] {
    UseDefaultFontsActionExecute();
  })->setToolTip("Reset all fonts to their default settings");
  NewAction("ActionGlobalFont", "&Base Font", [this] {
    ActionGlobalFontExecute();
  })->setToolTip("Set global font properties for all tree elements");
  NewAction("ActionTaxonFont", "&Taxon Name Font", [this] { ActionTaxonFontExecute(); });
  NewAction("ActionBLenFont", "&Branch Length Font", [this] { ActionBLenFontExecute(); });
  NewAction("ActionBranchInfoFont", "Branch &Information Font", [this] { ActionBranchInfoFontExecute(); });
  NewAction("ActionTimesFont", "&Divergence Times Font", [this] { ActionTimesFontExecute(); });
  NewAction("ActionScaleBarFont", "&Scale Bar Font", [this] { ActionScaleBarFontExecute(); });
  NewAction("ActionAncStateFont", "&Ancestral State Font", [this] { ActionAncStateFontExecute(); });
  NewAction("ActionSubtreeOption", "Format S&ubtree", [this] {
    ActionSubtreeOptionExecute();
  })->setToolTip("Set formatting options for the selected subtree");
  NewAction("ActionConsensus", "Compute Con&sensus Tree", [this] { ActionConsensusExecute(nullptr); });
  NewAction("ActionCondensed", "Compute &Condensed Tree", [this] { ActionCondensedExecute(nullptr); });
  NewAction("FormatCuttoffItem", "Cutoff", [this] { FormatCuttoffItemClick(); });
  // Qt flips the check mark of a checkable action before it emits triggered, so these handlers
  // start with the new state already set.
  NewAction(
      "ActionAncStateShowAll", "Show &All", [this] { ActionAncStateShowAllExecute(); }, true);
  NewAction(
      "ActionAncStateShowMost", "Show &Most Probable", [this] { ActionAncStateShowMostExecute(); }, true)
      ->setToolTip("Show the most probable ancestral states in the tree");
  NewAction(
      "ActionAncStateHideAmbiguous", "&Hide Ambiguous", [this] { ActionAncStateHideAmbiguousExecute(); }, true)
      ->setToolTip("Do not display ambiguous ancestral states in the tree");
  NewAction(
      "ActionAncStateShowNone", "Hide A&ncestral States", [this] { ActionAncStateShowNoneExecute(); }, true)
      ->setToolTip("Hide the display of ancestral states in the tree");
  NewAction(
      "ActionAncStateExtended", "&Extended Character Format", [this] { ActionAncStateExtendedExecute(); }, true);
  CreateExportActions();
}

// Extends the View and Subtree menus if the window has them, and in any case adds the Ancestors
// menu to the bar and builds the popup of formatting commands.
void TTreeViewOptions::CreateMenus() {
  QMenuBar* bar = FForm.menuBar();
  QMenu* view = nullptr;
  QMenu* subtree = nullptr;
  // Menus are recognised by their exact text, mnemonic included. If "&View" were reworded, its
  // part below would be skipped without a message, and the Fonts menu with it.
  for (QAction* a : bar->actions()) {
    if (a->text() == "&View") view = a->menu();
    if (a->text() == "&Subtree") subtree = a->menu();
  }
  // Gives null for a name the form does not have. The loops below test for that and leave the
  // entry out, while the single addAction calls count on CreateActions having made theirs.
  auto act = [this](const char* Name) { return FForm.findChild<QAction*>(Name); };
  if (view) {
    view->addSeparator();
    view->addAction(act("ActionFormattingTools"));
    QMenu* fonts = view->addMenu("&Fonts");
    fonts->setObjectName("FontsMenu");
    for (const char* n : {"ActionGlobalFont", "ActionTaxonFont", "ActionBLenFont", "ActionBranchInfoFont",
                          "ActionTimesFont", "ActionScaleBarFont", "ActionAncStateFont"})
      if (QAction* a = act(n)) fonts->addAction(a);
    fonts->addSeparator();
    fonts->addAction(act("UseDefaultFontsAction"));
  }
  if (subtree) {
    subtree->addSeparator();
    subtree->addAction(act("ActionSubtreeOption"));
    DrawOptionsMenu = subtree->addMenu("&Draw Options");
    DrawOptionsMenu->setObjectName("DrawOptionsItem");
    Options1 = DrawOptionsMenu->addAction("Selected Subtree");
    Options1->setObjectName("Options1");
    // A second way to the command behind ActionSubtreeOption. It is connected directly, without
    // the closing test and the error message that NewAction wraps around a handler.
    connect(Options1, &QAction::triggered, this, [this] { ActionSubtreeOptionExecute(); });
    // DrawOptionsItemClick runs each time the submenu is about to open, so what it sets is current
    // when the entries appear.
    connect(DrawOptionsMenu, &QMenu::aboutToShow, this, [this] { DrawOptionsItemClick(); });
    for (const char* n : {"UseSubtreeAttribItem", "UseGroupAttribItem"})
      if (QAction* a = act(n)) subtree->addAction(a);
  }
  QMenu* anc = new QMenu("&Ancestors", bar);
  anc->setObjectName("ShowCharStateItem");
  for (const char* n :
       {"ActionAncStateShowAll", "ActionAncStateShowMost", "ActionAncStateHideAmbiguous", "ActionAncStateShowNone", "-",
        "ActionAncStateExtended", "ActionAncStateFont", "-", "ActionActStateExportMostProbableSequence",
        "ActionActStateExportCurrentSite", "ActionActStateExportChangesList", "ActionAncStateExportAllSites",
        "ActionAncStateExportTextExport", "ActionAncStateExportPredictLivingSequence"}) {
    // The names are C strings, so the comparison goes through std::string to compare text and not
    // pointers. A "-" stands for a separator.
    if (std::string(n) == "-")
      anc->addSeparator();
    else if (QAction* a = act(n))
      anc->addAction(a);
  }
  bar->addMenu(anc);
  TreeOptionsPopup = new QMenu(&FForm);
  TreeOptionsPopup->setObjectName("TreeOptionsPopup");
  struct TItem {
    const char* Name;
    const char* Caption;
    void (TTreeViewOptions::*Run)();
  };
  // Each row ties an entry to a member function that is called through its pointer. The lambda
  // copies that pointer, because the row itself is gone when the loop ends.
  for (const TItem& i : {TItem{"TreeStyleOptionsItem", "Tree", &TTreeViewOptions::TreeStyleOptionsItemClick},
                         TItem{"FormatBranchesItem", "Branches", &TTreeViewOptions::FormatBranchesItemClick},
                         TItem{"FormatLabelsItem", "Labels", &TTreeViewOptions::FormatLabelsItemClick},
                         TItem{"FormatScaleItem", "Scale", &TTreeViewOptions::FormatScaleItemClick},
                         TItem{"FormatCuttoffItemPopup", "Cutoff", &TTreeViewOptions::FormatCuttoffItemClick}}) {
    QAction* a = TreeOptionsPopup->addAction(i.Caption);
    // The cutoff entry has a name of its own, "FormatCuttoffItemPopup". The popup is a child of
    // the form and findChild searches recursively, so a second "FormatCuttoffItem" would make that
    // lookup ambiguous.
    a->setObjectName(i.Name);
    connect(a, &QAction::triggered, this,
            [this, R = i.Run] { Guarded("Oh no! An error has occurred: ", [&] { (this->*R)(); }); });
  }
}

// ---- fonts ----

void TTreeViewOptions::InitFonts() {
  // Resets the nine shared fonts in place, so boxes that already hold their addresses see the new
  // values. Names, captions and character states get size 12; statistics, branch lengths, times
  // and the scale get 10.
  TTreeFont base("Arial", 12, ColorToRGB(clSystemColorFlag | 8));
  Fonts.OTU = base;
  Fonts.NodeLabel = Fonts.Caption = Fonts.Private = Fonts.CharState = base;
  Fonts.Stats = Fonts.BLens = Fonts.Times = Fonts.Scale = base;
  Fonts.Stats.Size = Fonts.BLens.Size = Fonts.Times.Size = Fonts.Scale.Size = 10;
}

// The boxes are given addresses of members of Fonts, not values. Fonts must therefore stay where
// it is for as long as the boxes use it.
void TTreeViewOptions::SetTreeBoxFonts() {
  // The three main views share these font objects: a change through any of
  // them is a change of all three.
  for (TTreeBox* b : {FForm.OriTree, FForm.BootTree, FForm.VelocronTree}) {
    b->SetNodeLabelFont(&Fonts.NodeLabel);
    b->SetOTU_Font(&Fonts.OTU);
    b->SetCaptionFont(&Fonts.Caption);
    b->SetPrivateFont(&Fonts.Private);
    b->SetStatsFont(&Fonts.Stats);
    b->SetBLensFont(&Fonts.BLens);
    b->SetTimesFont(&Fonts.Times);
    b->SetScaleFont(&Fonts.Scale);
    b->SetCharStateFont(&Fonts.CharState);
  }
}

// Asks for a font, starting from AFont. False means the user cancelled, and callers then change
// nothing. AskFont, when set, answers in place of the dialog.
bool TTreeViewOptions::GetFontPreferences(const TTreeFont& AFont, TTreeFont& Chosen) {
  if (AskFont) return AskFont(AFont, Chosen);
  // QFont accepts only point sizes above zero, so a size of 0 or less opens the dialog at 1.
  QFont start(QString::fromStdString(AFont.Name), std::max(1, AFont.Size));
  start.setBold(AFont.Style.Contains(fsBold));
  start.setItalic(AFont.Style.Contains(fsItalic));
  start.setUnderline(AFont.Style.Contains(fsUnderline));
  start.setStrikeOut(AFont.Style.Contains(fsStrikeOut));
  bool ok = false;
  const QFont f = GuardedFont(&ok, start, &FForm, "Font");
  if (!ok) return false;
  // Starting from AFont keeps what a QFont does not carry, such as the colour. Name, size and the
  // four style flags are then replaced, with the old flags cleared first so that one switched off
  // does not linger.
  Chosen = AFont;
  Chosen.Name = f.family().toStdString();
  Chosen.Size = f.pointSize();
  Chosen.Style.Clear();
  if (f.bold()) Chosen.Style.Include(fsBold);
  if (f.italic()) Chosen.Style.Include(fsItalic);
  if (f.underline()) Chosen.Style.Include(fsUnderline);
  if (f.strikeOut()) Chosen.Style.Include(fsStrikeOut);
  return true;
}

double TTreeViewOptions::ScalingFactor() const {
  const double ratio = FForm.devicePixelRatioF();
  // A ratio of zero or less falls back to 1.0, so callers can multiply or divide by the result.
  return ratio > 0 ? ratio : 1.0;
}

bool TTreeViewOptions::IsHighDPI() const { return IsHighDPIFactor(ScalingFactor()); }

namespace {
// The views of the three shared-font boxes that take part in a change.
std::vector<TTreeBoxDrawing*> MainViews(TTreeViewForm& F, bool WithCustom) {
  // The original tree's box is in the list whatever the model holds. The bootstrap, Velocron and
  // custom boxes join only when the model says they are in use, and the custom one only on
  // request.
  std::vector<TTreeBoxDrawing*> v{F.OriTree};
  if (F.Model().HasBootTree) v.push_back(F.BootTree);
  if (F.Model().IsVelocronTree()) v.push_back(F.VelocronTree);
  if (WithCustom && F.Model().CustomDivizezoBox) v.push_back(F.Model().CustomDivizezoBox);
  return v;
}
}  // namespace

// Changes font names only; sizes, styles and colours stay. The nine shared fonts and each box's
// control font and base attribute always change, while group and subtree attributes change only
// when their flag is set and the box has trees.
void TTreeViewOptions::SetAllFontNames(const std::string& AName, bool OverwriteGroupFonts, bool OverwriteNodeFonts) {
  for (TTreeFont* f : {&Fonts.OTU, &Fonts.NodeLabel, &Fonts.Caption, &Fonts.Private, &Fonts.Stats, &Fonts.BLens,
                       &Fonts.Times, &Fonts.Scale, &Fonts.CharState})
    f->Name = AName;
  for (TTreeBox* b : {FForm.OriTree, FForm.BootTree, FForm.VelocronTree}) {
    b->ControlFont.Name = AName;
    const bool trees = b->NoOfTrees() > 0;
    if (OverwriteGroupFonts && trees)
      for (int32_t i = 0; i < b->GroupAttrib.Count(); ++i) {
        b->GroupAttrib[i]->Font.Name = AName;
        b->GroupAttrib[i]->CaptionFont.Name = AName;
      }
    // Entry 0 of AttribList is the base attribute and is handled below, so the subtree entries
    // start at 1 and a count of 1 means there are none.
    if (OverwriteNodeFonts && trees && b->AttribList.Count() > 1)
      for (int32_t i = 1; i < b->AttribList.Count(); ++i) {
        // The change is made on a copy, which goes back through SetSubtreeAttrib under the
        // NodeIndex that Assign brought along, so it lands on the same subtree.
        TNodeAttrib scratch;
        scratch.Assign(*b->AttribList[i]);
        scratch.Font.Name = scratch.CaptionFont.Name = AName;
        b->SetSubtreeAttrib(scratch, scratch.NodeIndex);
      }
    // Outside the tests for trees: entry 0 is expected to exist even in a box that holds no tree.
    b->AttribList[0]->Font.Name = AName;
    b->AttribList[0]->CaptionFont.Name = AName;
  }
  Tree()->update();
}

// Shifts all sizes by one difference instead of setting them equal. With a control font of 12 and
// ANewSize 14, d is 2, and the statistics font is stepped by 2 from its own size. d is taken first
// because the next loop changes the control font it is measured from.
void TTreeViewOptions::ScaleFontSizes(int32_t ANewSize) {
  const int32_t d = ANewSize - Tree()->ControlFont.Size;
  for (TTreeBox* b : {FForm.OriTree, FForm.BootTree, FForm.VelocronTree})
    b->ControlFont.Size = SteppedFontSize(b->ControlFont.Size, d);
  // The boxes share these fonts, so they are stepped once, outside the loops over boxes. Inside
  // such a loop each would be stepped three times, by 6 in all for a d of 2.
  for (TTreeFont* f : {&Fonts.OTU, &Fonts.NodeLabel, &Fonts.Caption, &Fonts.Private, &Fonts.Stats, &Fonts.BLens,
                       &Fonts.Times, &Fonts.Scale, &Fonts.CharState})
    f->Size = SteppedFontSize(f->Size, d);
  for (TTreeBox* b : {FForm.OriTree, FForm.BootTree, FForm.VelocronTree}) {
    // In a box without trees only the control font and the shared fonts follow; its attributes
    // keep their sizes.
    if (b->NoOfTrees() <= 0) continue;
    for (int32_t i = 0; i < b->GroupAttrib.Count(); ++i) {
      TNodeAttrib& g = *b->GroupAttrib[i];
      g.Font.Size = SteppedFontSize(g.Font.Size, d);
      // The caption takes the stepped size of the main font, not a step from its own. A caption of
      // 10 beside a font of 12 becomes 14 when d is 2 and the step is made in full.
      g.CaptionFont.Size = g.Font.Size;
    }
    for (int32_t i = 1; i < b->AttribList.Count(); ++i) {
      TNodeAttrib scratch;
      scratch.Assign(*b->AttribList[i]);
      scratch.Font.Size = SteppedFontSize(scratch.Font.Size, d);
      scratch.CaptionFont.Size = scratch.Font.Size;
      b->SetSubtreeAttrib(scratch, scratch.NodeIndex);
    }
    TNodeAttrib& base = *b->AttribList[0];
    base.Font.Size = SteppedFontSize(base.Font.Size, d);
    base.CaptionFont.Size = base.Font.Size;
  }
  Tree()->Refresh();
}

void TTreeViewOptions::UseDefaultFontsActionExecute() {
  for (TTreeBox* b : {FForm.OriTree, FForm.BootTree, FForm.VelocronTree}) b->DrawingSuspended = true;
  // Lifts the suspension in its destructor, so the boxes draw again however the function is left,
  // an exception included.
  struct TResume {
    TTreeViewForm& F;
    ~TResume() {
      for (TTreeBox* b : {F.OriTree, F.BootTree, F.VelocronTree}) b->DrawingSuspended = false;
    }
  } resume{FForm};
  InitFonts();
  SetTreeBoxFonts();
  for (TTreeBox* b : {FForm.OriTree, FForm.BootTree, FForm.VelocronTree}) {
    if (b->NoOfTrees() > 0) {
      for (int32_t i = 0; i < b->GroupAttrib.Count(); ++i)
        b->GroupAttrib[i]->Font = b->GroupAttrib[i]->CaptionFont = Fonts.OTU;
      for (int32_t i = 1; i < b->AttribList.Count(); ++i) {
        TNodeAttrib scratch;
        scratch.Assign(*b->AttribList[i]);
        scratch.Font = Fonts.OTU;
        b->SetSubtreeAttrib(scratch, scratch.NodeIndex);
      }
    }
    b->AttribList[0]->Font = Fonts.OTU;
  }
  Tree()->Refresh();
  UpdateSidePanel();
}

// Changes the taxon name font and whatever still follows it. A group or subtree whose font equals
// the old name font takes the new one, and one the user gave a different font keeps it. Cancelling
// leaves everything as it was.
void TTreeViewOptions::ActionTaxonFontExecute() {
  TTreeFont f;
  if (!GetFontPreferences(Tree()->OTU_Font(), f)) return;
  // Attributes that still use the name font follow it; the others keep theirs.
  for (TTreeBoxDrawing* v : MainViews(FForm, true)) {
    // A copy taken per view, since a view's attributes are compared with the name font of that
    // same view.
    const TTreeFont old = v->OTU_Font();
    for (int32_t i = 0; i < v->GroupAttrib.Count(); ++i)
      if (v->GroupAttrib[i]->IsSameFont(old)) v->GroupAttrib[i]->Font = f;
    for (int32_t i = 1; i < v->AttribList.Count(); ++i) {
      if (!v->AttribList[i]->IsSameFont(old)) continue;
      TNodeAttrib scratch;
      scratch.Assign(*v->AttribList[i]);
      scratch.Font = f;
      v->SetSubtreeAttrib(scratch, scratch.NodeIndex);
    }
    // The base attribute follows without a comparison, so it matches the name font afterwards even
    // if it differed before.
    v->AttribList[0]->Font = f;
  }
  // Has to come after the loop. The main boxes read their name font from Fonts.OTU, so assigning
  // it earlier would make old equal to f, and attributes still in the former font would no longer
  // match.
  Fonts.OTU = f;
  Tree()->Refresh();
  UpdateSidePanel();
}

void TTreeViewOptions::ActionBLenFontExecute() {
  TTreeFont f;
  if (!GetFontPreferences(Tree()->BLensFont(), f)) return;
  // Written through the shown box. For a main box this is the shared branch length font, so the
  // other two change with it.
  Tree()->BLensFont() = f;
  Tree()->update();
  UpdateSidePanel();
}

void TTreeViewOptions::ActionBranchInfoFontExecute() {
  TTreeFont f;
  if (!GetFontPreferences(Tree()->StatsFont(), f)) return;
  Fonts.Stats = f;
  Tree()->update();
  UpdateSidePanel();
}

void TTreeViewOptions::ActionTimesFontExecute() {
  TTreeFont f;
  if (!GetFontPreferences(Tree()->TimesFont(), f)) return;
  Fonts.Times = f;
  Tree()->Refresh();
  UpdateSidePanel();
}

void TTreeViewOptions::ActionScaleBarFontExecute() {
  TTreeFont f;
  if (!GetFontPreferences(Tree()->ScaleFont(), f)) return;
  Fonts.Scale = f;
  // Outside the circle style the tree's size is set again before the repaint is requested, so the
  // paint works with the size that goes with the new scale font.
  if (Tree()->GetTreeStyle() == tsCircle)
    Tree()->Refresh();
  else {
    Tree()->SetTreeSize();
    Tree()->update();
  }
  UpdateSidePanel();
}

namespace {
// A check box of the font-name dialog: offered (bold, blue) when the tree has
// fonts of its kind to overwrite, else unchecked and greyed.
void OfferOverwrite(QCheckBox& Box, bool Offered) {
  // The dialog is kept between uses, so a tick left from an earlier tree is removed when this tree
  // has nothing to overwrite. An offered box keeps its last choice.
  if (!Offered) Box.setChecked(false);
  Box.setEnabled(Offered);
  QFont f = Box.font();
  f.setBold(Offered);
  Box.setFont(f);
  Box.setStyleSheet(Offered ? QStringLiteral("QCheckBox { color: #0000ff; }")
                            : QStringLiteral("QCheckBox { color: #808080; }"));
}
}  // namespace

// Sets one font name for the whole tree. The answer comes from AskFontName when it is set, else
// from the dialog; a refusal or an empty name from the dialog changes nothing.
void TTreeViewOptions::ActionGlobalFontExecute() {
  std::string name = Tree()->OTU_Font().Name;
  const bool groups = Tree()->GroupAttrib.Count() > 0;
  // The count includes the base attribute, so only a count above 1 means that some subtree has
  // fonts of its own.
  const bool nodes = Tree()->AttribList.Count() > 1;
  bool overwriteGroups = false, overwriteNodes = false;
  if (AskFontName) {
    if (!AskFontName(name, overwriteGroups, overwriteNodes)) return;
  } else {
    // Made once and kept by the window: the choices stay for the next time.
    if (!FFontNameDialog) {
      FFontNameDialog = new TZovaFontNameDialog(&FForm);
      FFontNameDialog->setWindowModality(Qt::WindowModal);
    }
    TZovaFontNameDialog& dlg = *FFontNameDialog;
    dlg.SetTree(Tree(), name);
    OfferOverwrite(*dlg.OverwriteGroupFontsCheckbox, groups);
    OfferOverwrite(*dlg.OverwriteNodeFontsCheckbox, nodes);
    if (!CommandDialogAnswered(FFontNameDialog)) return;
    if (dlg.SelectedFontName().empty()) return;
    name = dlg.SelectedFontName();
    overwriteGroups = dlg.GetOverwriteGroupSpecificFonts();
    overwriteNodes = dlg.GetOverwriteNodeSpecificFonts();
  }
  // The flags count only where the shown tree has such fonts. This matters most for AskFontName,
  // which can answer true for a kind that the dialog would have greyed out.
  SetAllFontNames(name, overwriteGroups && groups, overwriteNodes && nodes);
  Tree()->Refresh();
}

// ---- what the formatter asks of the window ----

void TTreeViewOptions::ShowMessage(const std::string& Text) { Dialogs().ShowMessage(Text); }

void TTreeViewOptions::UpdateInfoBox() {
  // The information is renewed only while its action is checked; otherwise the call does nothing.
  if (QAction* info = FForm.Action("ActionInfo"); info && info->isChecked()) {
    FForm.RenewTreeInfo();
    FForm.RenewBranchInfo();
  }
}

bool TTreeViewOptions::ActionEnabled(std::string_view Name) const {
  // A string_view need not end in a null character, so its length is passed along. An unknown name
  // counts as disabled, and in ActionVisible as hidden.
  const QAction* a = FForm.findChild<QAction*>(QString::fromUtf8(Name.data(), static_cast<int>(Name.size())));
  return a && a->isEnabled();
}

bool TTreeViewOptions::ActionVisible(std::string_view Name) const {
  const QAction* a = FForm.findChild<QAction*>(QString::fromUtf8(Name.data(), static_cast<int>(Name.size())));
  return a && a->isVisible();
}

void TTreeViewOptions::SetActionChecked(std::string_view Name, bool Checked) {
  // setChecked does not emit triggered, so a handler connected by NewAction does not run and the
  // formatter can set marks without starting the command. Unknown names are ignored.
  if (QAction* a = FForm.findChild<QAction*>(QString::fromUtf8(Name.data(), static_cast<int>(Name.size()))))
    a->setChecked(Checked);
}

std::vector<std::string> TTreeViewOptions::FontNames() const { return DisplayInfo().GetFontNames(); }

std::string TTreeViewOptions::PreviewImageFile() const { return FForm.PreviewImageFile(); }

std::string TTreeViewOptions::AskSaveImageFile(const std::string& Filter) {
  // AskSaveFile, when set, replaces the dialog and receives the filter in its original form.
  if (FForm.AskSaveFile) return FForm.AskSaveFile("Export Image", Filter, "");
  QString f = QString::fromStdString(Filter);
  // Turns a filter made of one caption and one pattern into Qt's form: "PNG files|*.png" becomes
  // "PNG files (*.png)".
  f.replace('|', " (").append(')');
  return GuardedSaveFileName(&FForm, "Export Image", {}, f).toStdString();
}

// The QImage wraps the pixels of Image without copying them, so Image must stay alive until the
// save is done. Rows are packed at 4 bytes a pixel: a width of 100 gives lines of 400 bytes.
void TTreeViewOptions::SaveImageFile(const TTreeImage& Image, const std::string& FileName) {
  // The file holds the format its name names.
  QImage img(reinterpret_cast<const uchar*>(Image.Pixels.data()), Image.Width, Image.Height, Image.Width * 4,
             QImage::Format_ARGB32);
  // A failed save is raised as EFileError with the writer's text, so a caller that gets control
  // back normally knows the save reported success.
  std::string error;
  if (!SaveImageReplacing(img, FileName, error)) throw EFileError(error);
}

}  // namespace zova
