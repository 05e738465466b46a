// TTreeViewOptions: ancestral states at the nodes: the display modes, the
// site shown, the next and previous change along the selected branch, the
// information rows, the offered commands and the Ancestors section.

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QSpinBox>

#include "analysis/analysis_info.h"
#include "analysis/tree_pack.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/zova_switches.h"
#include "mlanalysis/ml_tree_analyzer.h"
#include "parsimony/compute_parsim_info.h"
#include "platform/dialogs.h"
#include "treedraw/ui/tree_box.h"
#include "treeexplorer/ui/side_panel_frames.h"
#include "treeexplorer/ui/tree_info_form.h"
#include "treeexplorer/ui/tree_view_form.h"
#include "treeexplorer/ui/tree_view_options.h"
#include "trees/tree_data.h"

namespace zova {

namespace {
// Looks a command up by its object name among the window's children. findChild gives null when no
// child has that name, and most callers here use the result directly, so the names must match
// those given when the actions were created. Only the export commands are tested for null before
// use.
QAction* Act(TTreeViewForm& F, const char* Name) { return F.findChild<QAction*>(Name); }
}  // namespace

// Binds the four display procedures to the result the window holds. A likelihood analyzer with
// known sites comes first, then parsimony data; with neither, all four stay empty and IsAncState
// answers false. Call it again whenever that result is replaced, because the procedures are made
// from the analyzer or parsimony object of that moment.
void TTreeViewOptions::InstallAncestralStateProcs() {
  TTreeViewModel& m = FForm.Model();
  const TAnalysisInfo* info = m.AnalysisInfo();
  // All four are cleared first because neither branch sets the whole set: likelihood has no
  // extended procedure and parsimony has no most probable one. An empty procedure is what later
  // disables its command, so a leftover from an earlier result would offer a mode the new one
  // lacks.
  ShowAllAncStateProc = ShowExtCharAncStateProc = ShowMostProbAncStateProc = HideAmbigAncStateProc = nullptr;
  if (TMLTreeAnalyzer* a = m.MLAnalyzer(); a && info && info->NoOfSites > 0) {
    // A model with 20 states is taken as amino acids; without a model the flag is false.
    const bool amino = a->GetModel() && a->GetModel()->NoOfStates() == 20;
    ShowAllAncStateProc = MLShowAllProc(*a, amino);
    ShowMostProbAncStateProc = MLMostProbableProc(*a);
    HideAmbigAncStateProc = MLHideAmbiguousProc(*a);
  } else if (TComputeParsimInfo* p = m.AncStateData()) {
    ShowAllAncStateProc = ParsimonyShowAllProc(*p);
    ShowExtCharAncStateProc = ParsimonyExtendedProc(*p);
    HideAmbigAncStateProc = ParsimonyHideAmbiguousProc(*p);
  }
  // The limit is a zero-based index, so 500 sites give 499. The three boxes get the same limit
  // because the site editor writes one index to all of them. Without site information their old
  // limits stay.
  for (TTreeBox* b : {FForm.OriTree, FForm.BootTree, FForm.VelocronTree})
    if (info && info->NoOfSites > 0) b->SetMaxSiteIndex(info->NoOfSites - 1);
  // UpdateSidePanel would build a panel that does not exist yet, so the test keeps this call to
  // refreshing one already built.
  if (SidePanelInitialized) UpdateSidePanel();
}

// Show-all is the one procedure set for both likelihood and parsimony, so its presence alone tells
// whether states can be shown.
bool TTreeViewOptions::IsAncState() const { return static_cast<bool>(ShowAllAncStateProc); }

// Turns a zero-based index into the number shown to the user. With site numbers 3, 7, 12, index 1
// gives 7; index 5 lies outside the list and gives 6.
int32_t TTreeViewOptions::SiteNumberOf(int32_t SiteIndex) const {
  if (const TAnalysisInfo* info = FForm.Model().AnalysisInfo();
      info && SiteIndex >= 0 && SiteIndex < static_cast<int32_t>(info->SiteNumbers.size()))
    return info->SiteNumbers[static_cast<size_t>(SiteIndex)];
  return SiteIndex + 1;
}

// ---- display modes ----

void TTreeViewOptions::InstallModeProc(TAncDisplayMode Mode, const TAncStateProc& Proc) {
  // The common path of the three modes that show states: record the mode, give the procedure to
  // the boxes, redraw, then bring commands, radio buttons and caption into line. Callers must pass
  // a procedure that is not empty.
  TTreeViewModel& m = FForm.Model();
  // Set before anything is refreshed, since the updates at the end read the mode to decide which
  // command and radio button are checked.
  CurrentAncStateMode = Mode;
  // Tells a mode that was picked from the initial None, so that the first request for None is
  // still carried out.
  AncStateModeChosen = true;
  FForm.OriTree->SetAncStateProc(Proc);
  FForm.OriTree->SetShowCharState(true);
  // Parsimony bootstrap trees show the states too; likelihood ones do not.
  if (m.HasBootTree && !m.MLAnalyzer()) {
    FForm.BootTree->SetAncStateProc(Proc);
    FForm.BootTree->SetShowCharState(true);
  }
  // In the time tree the states replace the divergence times and the height error bars, which are
  // switched off here.
  if (m.IsVelocronTree()) {
    FForm.VelocronTree->SetAncStateProc(Proc);
    FForm.VelocronTree->SetShowCharState(true);
    FForm.VelocronTree->ShowDivergenceTimes = false;
    FForm.VelocronTree->ShowHeightErrBar = false;
  }
  Tree()->Refresh();
  RenewAncState();
  // Held to the end of the method. The check boxes and radio buttons set below would otherwise
  // look like user clicks to the section handlers, which return at once while the lock is on.
  TSideToolbarLockGuard lock(SideToolbarLock);
  // Keeps the check box in step with ShowDivergenceTimes, cleared above for the time tree.
  if (m.IsVelocronTree() && DivTimesFrame) DivTimesFrame->DivTimesDisplayCheckBx->setChecked(false);
  UpdateAncestralStateActions();
  UpdateAncestorRadioBtns();
  UpdateCaptionForAncestralStates();
}

// Unlike the other modes it does not return early when already active, because switching on
// extended states comes through here with the same mode but another procedure. It also tries to
// install the procedures when there are none, and does nothing if that fails.
void TTreeViewOptions::ActionAncStateShowAllExecute() {
  if (!IsAncState()) InstallAncestralStateProcs();
  if (!IsAncState()) return;
  // The check mark counts only when an extended procedure exists. For a likelihood result it does
  // not, and the plain show-all procedure is used.
  const bool extended = Act(FForm, "ActionAncStateExtended")->isChecked() && ShowExtCharAncStateProc;
  InstallModeProc(TAncDisplayMode::ShowAll, extended ? ShowExtCharAncStateProc : ShowAllAncStateProc);
}

// Does nothing without a most probable procedure, as with parsimony, or when the mode is already
// on.
void TTreeViewOptions::ActionAncStateShowMostExecute() {
  if (!ShowMostProbAncStateProc || (AncStateModeChosen && CurrentAncStateMode == TAncDisplayMode::MostProbable)) return;
  InstallModeProc(TAncDisplayMode::MostProbable, ShowMostProbAncStateProc);
}

// Works for likelihood and parsimony alike, as both supply this procedure; choosing the active
// mode again changes nothing.
void TTreeViewOptions::ActionAncStateHideAmbiguousExecute() {
  if (!HideAmbigAncStateProc || (AncStateModeChosen && CurrentAncStateMode == TAncDisplayMode::HideAmbiguous)) return;
  InstallModeProc(TAncDisplayMode::HideAmbiguous, HideAmbigAncStateProc);
}

// Hides the states in the boxes without touching the procedures. The early return needs
// AncStateModeChosen, since the mode starts as None before anyone has chosen it.
void TTreeViewOptions::ActionAncStateShowNoneExecute() {
  if (AncStateModeChosen && CurrentAncStateMode == TAncDisplayMode::None) return;
  TTreeViewModel& m = FForm.Model();
  CurrentAncStateMode = TAncDisplayMode::None;
  AncStateModeChosen = true;
  // The procedures stay installed: showing the states again needs no recomputation.
  FForm.OriTree->SetShowCharState(false);
  if (m.HasBootTree) FForm.BootTree->SetShowCharState(false);
  if (m.IsVelocronTree()) FForm.VelocronTree->SetShowCharState(false);
  Tree()->Refresh();
  RenewAncState();
  TSideToolbarLockGuard lock(SideToolbarLock);
  UpdateAncestralStateActions();
  UpdateAncestorRadioBtns();
  UpdateCaptionForAncestralStates();
}

// Flips the check mark first and then acts on the new value. Switching it on goes through the
// show-all command, so the mode becomes ShowAll even if another one was active.
void TTreeViewOptions::ActionAncStateExtendedExecute() {
  QAction* ext = Act(FForm, "ActionAncStateExtended");
  ext->setChecked(!ext->isChecked());
  if (ext->isChecked()) {
    ActionAncStateShowAllExecute();
  } else {
    Tree()->SetAncStateProc(ShowAllAncStateProc);
    UpdateCaptionForAncestralStates();
    RenewAncState();
  }
  Tree()->update();
}

void TTreeViewOptions::ActionAncStateFontExecute() {
  TTreeFont f;
  // A cancelled dialog leaves the font and the section's size field as they were.
  if (!GetFontPreferences(Tree()->CharStateFont(), f)) return;
  // The boxes borrow the fonts of this object, so the new value is stored in place before the
  // redraw.
  Fonts.CharState = f;
  Tree()->Refresh();
  if (AncestorsFrame) AncestorsFrame->AncStateFontSizeSpinEdit->setValue(f.Size);
}

// ---- commands, radio buttons, caption ----

void TTreeViewOptions::UpdateAncestralStateActions() {
  // Derives every ancestral command, and the section controls that mirror them, from the installed
  // procedures, the current mode and the current box. It changes check marks and limits as it
  // goes, so callers hold the side-toolbar lock.
  TTreeBox* t = Tree();
  TTreeViewModel& m = FForm.Model();
  const bool anc = IsAncState();
  QAction* all = Act(FForm, "ActionAncStateShowAll");
  QAction* most = Act(FForm, "ActionAncStateShowMost");
  QAction* hide = Act(FForm, "ActionAncStateHideAmbiguous");
  QAction* none = Act(FForm, "ActionAncStateShowNone");
  QAction* ext = Act(FForm, "ActionAncStateExtended");
  QAction* font = Act(FForm, "ActionAncStateFont");
  if (anc) {
    font->setEnabled(true);
    none->setEnabled(true);
    // Each mode command is enabled by its own procedure. Likelihood therefore leaves Extended
    // disabled, and parsimony leaves Most Probable disabled.
    all->setEnabled(static_cast<bool>(ShowAllAncStateProc));
    most->setEnabled(static_cast<bool>(ShowMostProbAncStateProc));
    hide->setEnabled(static_cast<bool>(HideAmbigAncStateProc));
    ext->setEnabled(static_cast<bool>(ShowExtCharAncStateProc));
    if (AncestorsFrame) {
      AncestorsFrame->AncExtendedCharsCheckBx->setEnabled(ext->isEnabled());
      // The analysis first asked for decides which export choices the section lists; a missing
      // analysis record counts as not parsimony.
      const TAnalysisInfo* info = m.AnalysisInfo();
      const bool parsimony =
          info && (info->InitialUsrOperation == dtdoMPTree || info->InitialUsrOperation == dtdoMPInferAncSeq ||
                   info->InitialUsrOperation == dtdoMPComputeUserTreeBLens);
      if (AncestorsFrame->isEnabled()) AncestorsFrame->UpdateExportOptions(parsimony);
    }
    // The mode alone is not enough for a check mark: InstallModeProc skips the bootstrap tree of a
    // likelihood result, so that box can hide its states while the mode says ShowAll.
    const bool shows = t->GetShowCharState();
    if (all->isEnabled()) all->setChecked(shows && CurrentAncStateMode == TAncDisplayMode::ShowAll);
    if (most->isEnabled()) most->setChecked(shows && CurrentAncStateMode == TAncDisplayMode::MostProbable);
    if (hide->isEnabled()) hide->setChecked(shows && CurrentAncStateMode == TAncDisplayMode::HideAmbiguous);
    none->setChecked(!t->isAncState() || !shows);
    const bool noneChecked = none->isChecked();
    if (AncestorsFrame) {
      // A maximum index of 0 means a single site, which leaves nothing to choose, so the field
      // needs an index above 0 as well as visible states.
      AncestorsFrame->AncSiteNumSpinEdit->setEnabled(!noneChecked && t->GetMaxSiteIndex() > 0);
      // The field holds site numbers, not indexes, and numbers can exceed the count. With 300
      // sites whose last number is 812 the larger of 812 and 300 is taken; a maximum of 300 would
      // make the later sites unreachable.
      AncestorsFrame->AncSiteNumSpinEdit->setMaximum(
          std::max(AncestorsFrame->Sites().Last(), t->GetMaxSiteIndex() + 1));
    }
    if (CommonlyUsedToolsFrame) {
      CommonlyUsedToolsFrame->AncestorsSiteSpinEdit->setEnabled(!noneChecked && t->GetMaxSiteIndex() > 0);
      CommonlyUsedToolsFrame->AncStatesSiteLabel->setEnabled(
          CommonlyUsedToolsFrame->AncestorsSiteSpinEdit->isEnabled());
      CommonlyUsedToolsFrame->ShowAncestorsChbox->setEnabled(true);
    }
  } else {
    for (QAction* a : {all, most, hide, none, ext, font}) a->setEnabled(false);
    if (CommonlyUsedToolsFrame) {
      CommonlyUsedToolsFrame->ShowAncestorsChbox->setEnabled(false);
      CommonlyUsedToolsFrame->AncestorsSiteSpinEdit->setEnabled(false);
      CommonlyUsedToolsFrame->AncStatesSiteLabel->setEnabled(false);
    }
  }
  // The state menu in the menu bar is found by its object name and follows the availability of
  // states, not whether they are shown.
  for (QAction* a : FForm.menuBar()->actions())
    if (a->menu() && a->menu()->objectName() == "ShowCharStateItem" && a->isEnabled() != anc) a->setEnabled(anc);
  // The exports follow the mode shown and the kind of result.
  const bool shown = anc && t->GetShowCharState() && CurrentAncStateMode != TAncDisplayMode::None;
  const bool likelihood = m.MLAnalyzer() != nullptr;
  const TAnalysisInfo* info = m.AnalysisInfo();
  const bool parsimonyKind =
      info && (info->InitialUsrOperation == dtdoMPTree || info->InitialUsrOperation == dtdoMPInferAncSeq ||
               info->InitialUsrOperation == dtdoMPComputeUserTreeBLens);
  // Each export carries its own condition. Most probable sequences and the text export need
  // likelihood, all sites needs a parsimony analysis with its data still held, and the other two
  // only need states on display.
  const std::pair<const char*, bool> exports[] = {
      {"ActionActStateExportMostProbableSequence", shown && likelihood},
      {"ActionActStateExportCurrentSite", shown},
      {"ActionActStateExportChangesList", shown},
      {"ActionAncStateExportAllSites", shown && parsimonyKind && m.AncStateData() != nullptr},
      {"ActionAncStateExportTextExport", shown && likelihood}};
  // A name with no action is passed over.
  for (const auto& [name, on] : exports)
    if (QAction* a = Act(FForm, name)) a->setEnabled(on);
  // This command is shown or hidden, not enabled, and appears only when IsDeveloper is set.
  if (QAction* a = Act(FForm, "ActionAncStateExportPredictLivingSequence")) a->setVisible(IsDeveloper);
}

// Selects the radio button for what the current box really shows, then sets the quick check box to
// match. Both changes can raise signals, so callers hold the side-toolbar lock.
void TTreeViewOptions::UpdateAncestorRadioBtns() {
  if (!AncestorsFrame) return;
  const bool shows = Tree()->GetShowCharState();
  // None is the starting answer. The mode has one value, so at most one of the tests below
  // replaces it, and hidden states leave None selected whatever the mode.
  QRadioButton* r = AncestorsFrame->AncShowNoneRadioBtn;
  if (shows && CurrentAncStateMode == TAncDisplayMode::ShowAll) r = AncestorsFrame->AncShowAllRadioBtn;
  if (shows && CurrentAncStateMode == TAncDisplayMode::MostProbable) r = AncestorsFrame->AncMostProbableRadioBtn;
  if (shows && CurrentAncStateMode == TAncDisplayMode::HideAmbiguous) r = AncestorsFrame->AncHideAmbiguousRadioBtn;
  if (!r->isChecked()) r->setChecked(true);
  if (CommonlyUsedToolsFrame)
    CommonlyUsedToolsFrame->ShowAncestorsChbox->setChecked(r != AncestorsFrame->AncShowNoneRadioBtn);
}

// Reports None while the current box hides its states, even if a mode is recorded.
std::string TTreeViewOptions::CurAncStateCaption() const {
  return AncStateModeCaption(Tree()->GetShowCharState() ? CurrentAncStateMode : TAncDisplayMode::None);
}

// Empty unless the tree is drawn in the traditional style with states visible.
std::string TTreeViewOptions::GetAncStateCaption() const {
  TTreeBox* t = Tree();
  if (t->GetTreeStyle() != tsTraditional || !t->GetShowCharState()) return {};
  const TAnalysisInfo* info = FForm.Model().AnalysisInfo();
  const bool vimp = info && info->InitialUsrOperation == dtdoVIMP;
  return AncStateCaptionText(FForm.Model().MLAnalyzer() != nullptr, vimp, CurrentAncStateMode,
                             Act(FForm, "ActionAncStateExtended")->isChecked());
}

void TTreeViewOptions::UpdateCaptionForAncestralStates() { FForm.RefreshCaption(); }

// ---- information rows ----

void TTreeViewOptions::RenewAncState() {
  // Fills the ancestral pages of the information window from the current box's focus and site. It
  // returns without work unless that window exists, its command is checked and states are
  // available, so callers may call it after any change.
  QAction* info = FForm.Action("ActionInfo");
  if (!info || !info->isChecked() || !IsAncState() || !FForm.TreeInfoForm) return;
  TTreeBox* t = Tree();
  // 0 stands for no focused node. The state rows are still built then, but the rates and the
  // parsimony text are left out.
  const int32_t focused = t->NodeFocused() ? t->FocusedIndex() : 0;
  // The site has two values here: its number, for the user, and its position, the index plus 1.
  // With site numbers 3, 7, 12 and index 1 these are 7 and 2; the rates take the position.
  const int32_t siteNumber = SiteNumberOf(t->GetSiteIndex());
  std::vector<TInfoRow> rows, rates;
  if (TMLTreeAnalyzer* a = FForm.Model().MLAnalyzer()) {
    rows = MLAncStateRows(*a, focused, siteNumber, t->GetSiteIndex() + 1, IsDeveloper);
    if (focused > 0) rates = MLAncRateRows(*a, t->GetSiteIndex() + 1);
  } else {
    std::string text;
    if (focused > 0) {
      // The rows list the full or extended states whatever the tree displays, so a node whose
      // ambiguous states are hidden in the drawing still has them listed here.
      const TAncStateProc& proc = Act(FForm, "ActionAncStateExtended")->isChecked() && ShowExtCharAncStateProc
                                      ? ShowExtCharAncStateProc
                                      : ShowAllAncStateProc;
      text = t->GetAncState(proc, focused, -1);
    }
    rows = ParsimonyAncStateRows(FForm.Model().AncStateData() && FForm.Model().AncStateData()->IsNucData, siteNumber,
                                 focused, text);
  }
  FForm.TreeInfoForm->Pages().DisplayAncState(rows);
  FForm.TreeInfoForm->Pages().DisplayAncRate(rates);
  FForm.TreeInfoForm->ApplyUpdates();
}

// ---- the site shown ----

void TTreeViewOptions::AncestorsSiteNumSEditChange(QObject* Sender) {
  // Serves both site fields, in the Ancestors section and among the common tools. It checks the
  // number, moves the three boxes to the site and writes the accepted number back to both fields.
  // Without this first test that writing back would start the handler again.
  if (SideToolbarEventsAreLocked()) return;
  auto* spin = qobject_cast<QSpinBox*>(Sender);
  if (!spin)
    throw EInvalidCast("expected TSpinEdit but got " + std::string(Sender ? Sender->metaObject()->className() : "nil"));
  // A second guard, set while the fields are written below.
  if (!AncestorsFrame || AncestorsFrame->LockedForSiteNumberEditing) return;
  const int v = spin->value();
  TTreeBox* t = Tree();
  // Site numbers start at 1, and the upper end is the larger of the box limit and the last listed
  // number. With 300 sites ending at number 812, 812 passes and 813 is ignored.
  if (v <= 0 || v - 1 > std::max(t->GetMaxSiteIndex(), AncestorsFrame->Sites().Last() - 1)) return;
  // From here on the site is an index, adjusted by the section from the typed number.
  const int32_t i = AncestorsFrame->AutoAdjustSiteIndex(v);
  if (i != t->GetSiteIndex()) {
    FForm.OriTree->SetSiteIndex(i);
    // The other boxes take the index read back from the original tree, so all three stay on the
    // site that box accepted.
    FForm.BootTree->SetSiteIndex(FForm.OriTree->GetSiteIndex());
    FForm.VelocronTree->SetSiteIndex(FForm.OriTree->GetSiteIndex());
  }
  t->update();
  RenewAncState();
  FForm.RefreshCaption();
  if (CommonlyUsedToolsFrame && Sender == CommonlyUsedToolsFrame->AncestorsSiteSpinEdit)
    OpenSingleToolbarPanel(AncestorsFrame);
  // Taken only now, after the section has been opened, to cover the writing back.
  TSideToolbarLockGuard lock(SideToolbarLock);
  AncestorsFrame->SetLockedForSiteNumberEditing(true);
  // With a site list the fields show the number found at the adjusted index, which can differ from
  // what was typed; without one the typed number stands.
  const int shown = AncestorsFrame->Sites().Empty() ? v : AncestorsFrame->Sites().SiteAt(i);
  if (CommonlyUsedToolsFrame) CommonlyUsedToolsFrame->AncestorsSiteSpinEdit->setValue(shown);
  AncestorsFrame->AncSiteNumSpinEdit->setValue(shown);
  // Must follow the two assignments; left locked, the section would ignore every later edit.
  AncestorsFrame->SetLockedForSiteNumberEditing(false);
}

// Writes the site to whichever of the two fields exist. It takes no lock itself, so a caller that
// does not want the change handlers to act has to hold one.
void TTreeViewOptions::SetAncestralSiteNum(int64_t ASite) {
  for (QSpinBox* s : {AncestorsFrame ? AncestorsFrame->AncSiteNumSpinEdit : nullptr,
                      CommonlyUsedToolsFrame ? CommonlyUsedToolsFrame->AncestorsSiteSpinEdit : nullptr}) {
    if (!s) continue;
    // QSpinBox clamps a value to its maximum, so the limit is raised first: with a maximum of 300,
    // site 812 would end up as 300.
    if (s->maximum() < ASite) s->setMaximum(static_cast<int>(ASite));
    s->setValue(static_cast<int>(ASite));
  }
}

// ---- next and previous change ----

int64_t TTreeViewOptions::NextAncestralStateChange() { return FindAncestralStateChange(true); }

int64_t TTreeViewOptions::PreviousAncestralStateChange() { return FindAncestralStateChange(false); }

// Searches from the current site along the branch between the focused node and its ancestor. The
// result is a position counted from 1, or -1; that -1 also covers a missing selection and an
// error, both already reported in a message.
int64_t TTreeViewOptions::FindAncestralStateChange(bool Forward) {
  TTreeBox* t = Tree();
  // The root has no ancestor to compare with, so it is refused like an empty selection.
  if (t->IsFocusedOnRoot() || (!t->NodeFocused() && !t->BranchFocused())) {
    Dialogs().ShowMessage("Please select an internal branch for searching ancestral state changes");
    return -1;
  }
  // The navigators count sites from 1, so the current index 6 is passed as 7.
  const int64_t start = (AncestorsFrame ? AncestorsFrame->CurrentSiteIndex() : t->GetSiteIndex()) + 1;
  try {
    std::unique_ptr<IAncestralStatesNavigation> nav;
    TTreeViewModel& m = FForm.Model();
    if (m.MLAnalyzer())
      nav = std::make_unique<TMLAncestralStatesNavigation>(*m.MLAnalyzer());
    else if (m.AncStateData()) {
      // The shown tree is loaded into the parsimony data before the search, so that the node
      // numbers taken from the box below refer to the same tree.
      TTreeData data(t->NoOfOTUs(), false, false, false);
      t->GetTreeData(data, false);
      m.AncStateData()->SetTreeData(data);
      nav = std::make_unique<TMPAncestralStatesNavigation>(*m.AncStateData(),
                                                           Act(FForm, "ActionAncStateExtended")->isChecked());
    } else
      throw EZovaError("missing ancestral states navigation resources");
    // The box numbers nodes from 1 and the navigators from 0: node 12 with ancestor 20 is searched
    // as 11 and 19.
    const int32_t n = t->FocusedIndex();
    const int32_t a = t->GetAncestorNodeNumber(n);
    return Forward ? nav->FindNextChange(n - 1, a - 1, start) : nav->FindPreviousChange(n - 1, a - 1, start);
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(std::string("Application Error: ") + UserErrorText(e));
    return -1;
  }
}

void TTreeViewOptions::NextAncestralStateChangeNotify(QObject* Sender) { StepToAncestralStateChange(Sender, true); }

void TTreeViewOptions::PrevAncestralStateChangeNotify(QObject* Sender) { StepToAncestralStateChange(Sender, false); }

// Finds the change, moves the current box to it, then updates the section, the information rows,
// the other site field and the caption. When nothing is found the site stays where it was.
void TTreeViewOptions::StepToAncestralStateChange(QObject* Sender, bool Forward) {
  if (!qobject_cast<TSpeedButton*>(Sender))
    throw EInvalidCast("expected TSpeedButton but got " +
                       std::string(Sender ? Sender->metaObject()->className() : "nil"));
  TTreeBox* t = Tree();
  if (!t->NodeFocused() && !t->BranchFocused()) {
    // With nothing selected, node 1 is focused so that the search has a branch to follow.
    t->FocusOnNode(1);
  } else if (t->IsFocusedOnRoot()) {
    Dialogs().ShowMessage(
        "Ancestral states are not computed for the root node. Please select a different node in the tree to view "
        "ancestral states.");
    return;
  }
  const int64_t r = FindAncestralStateChange(Forward);
  // Positions start at 1, so anything lower means there is no site to go to.
  if (r < 1) {
    Dialogs().ShowMessage("No more ancestral state changes for the selected branch were found");
    return;
  }
  // Back from position to index: a change found at position 7 is site index 6.
  t->SetSiteIndex(static_cast<int32_t>(r - 1));
  if (AncestorsFrame) AncestorsFrame->SetSiteByIndex(static_cast<int32_t>(r - 1));
  t->update();
  RenewAncState();
  // Copying the number into the common tools must not start the site handler again.
  TSideToolbarLockGuard lock(SideToolbarLock);
  if (CommonlyUsedToolsFrame && AncestorsFrame)
    CommonlyUsedToolsFrame->AncestorsSiteSpinEdit->setValue(AncestorsFrame->AncSiteNumSpinEdit->value());
  Form().RefreshCaption();
}

// ---- the Ancestors section ----

void TTreeViewOptions::AncRadioGroupNotify() {
  // Turns the selected radio button into one of the four mode commands. The lock lasts for the
  // whole method, and the commands take it again inside, so it has to nest.
  if (SideToolbarEventsAreLocked()) return;
  TSideToolbarLockGuard lock(SideToolbarLock);
  switch (AncestorsFrame->AncStatesDisplaySelection()) {
    case 0:
      ActionAncStateShowAllExecute();
      // Prefers the third export choice but stays inside the list: five entries give index 2, two
      // entries give 1, and an empty list gives -1, no selection.
      AncestorsFrame->AncExportComboBx->setCurrentIndex(std::min(2, AncestorsFrame->AncExportComboBx->count() - 1));
      break;
    case 1:
      ActionAncStateShowMostExecute();
      AncestorsFrame->AncExportComboBx->setCurrentIndex(0);
      break;
    case 2:
      ActionAncStateHideAmbiguousExecute();
      AncestorsFrame->AncExportComboBx->setCurrentIndex(std::min(2, AncestorsFrame->AncExportComboBx->count() - 1));
      break;
    case 3:
      ActionAncStateShowNoneExecute();
      break;
    default:
      Dialogs().ShowMessage("Application Error: missing ancestral states display handler");
  }
  // Stepping between changes makes sense only while states are displayed.
  const bool on = Tree()->isAncState() && CurrentAncStateMode != TAncDisplayMode::None;
  AncestorsFrame->PrevChangeBtn->setEnabled(on);
  AncestorsFrame->NextChangeBtn->setEnabled(on);
}

// Shows or hides the states by way of the radio buttons. They are set without the lock on purpose
// of effect: their change can then reach AncRadioGroupNotify, which switches the mode.
void TTreeViewOptions::ShowAncestorsNotify(QObject* Sender) {
  if (SideToolbarEventsAreLocked()) return;
  auto* box = qobject_cast<QCheckBox*>(Sender);
  if (!box)
    throw EInvalidCast("expected TCheckBox but got " + std::string(Sender ? Sender->metaObject()->className() : "nil"));
  if (box->isChecked()) {
    AncestorsFrame->AncShowAllRadioBtn->setChecked(true);
    // Ticking the box among the common tools opens the Ancestors section; any other sender closes
    // it.
    if (Sender == CommonlyUsedToolsFrame->ShowAncestorsChbox)
      OpenSingleToolbarPanel(AncestorsFrame);
    else
      CloseSingleToolbarPanel(AncestorsFrame);
  } else {
    AncestorsFrame->AncShowNoneRadioBtn->setChecked(true);
    CloseSingleToolbarPanel(AncestorsFrame);
  }
  Tree()->update();
  if (Sender == CommonlyUsedToolsFrame->ShowAncestorsChbox) {
    // Repeats the selection under the lock, so this time only the button is set and no mode
    // handler acts on it.
    TSideToolbarLockGuard lock(SideToolbarLock);
    (box->isChecked() ? AncestorsFrame->AncShowAllRadioBtn : AncestorsFrame->AncShowNoneRadioBtn)->setChecked(true);
  }
}

// Maps the chosen export to the name of its menu command and triggers that, so the button and the
// menu share one handler.
void TTreeViewOptions::AncExportBtnNotify(QObject* Sender) {
  if (!qobject_cast<TSpeedButton*>(Sender))
    throw EInvalidCast("expected TSpeedButton but got " +
                       std::string(Sender ? Sender->metaObject()->className() : "nil"));
  try {
    // Stays null for a choice with no case below, which ends in the error message instead of a
    // wrong export.
    const char* action = nullptr;
    switch (AncestorsFrame->GetSelectedExportOption()) {
      case asExportMostProbable:
        // The command is disabled without likelihood, and Qt ignores a trigger on a disabled
        // action, so the reason is told here.
        if (!FForm.Model().MLAnalyzer()) {
          Dialogs().ShowMessage(
              "Export of most probable sequences is only available when using the Maximum Likelihood method");
          return;
        }
        action = "ActionActStateExportMostProbableSequence";
        break;
      case asExportCurrentSite:
        action = "ActionActStateExportCurrentSite";
        break;
      case asExportAllSites:
        action = "ActionAncStateExportAllSites";
        break;
      case asExportChangesList:
        action = "ActionActStateExportChangesList";
        break;
      case asExportDetails:
        action = "ActionAncStateExportTextExport";
        break;
    }
    QAction* a = action ? FForm.findChild<QAction*>(action) : nullptr;
    if (!a) throw EZovaError("Application Error: invalid ancestral states export type");
    a->trigger();
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(std::string("Application error when exporting ancestral states results: ") +
                          UserErrorText(e));
  }
}

}  // namespace zova
