// TSeqExplorerCore: choosing the highlighted class of sites and stepping
// between highlighted sites.

#include <fmt/format.h>

#include <algorithm>

#include "common/number_format.h"
#include "common/string_utils.h"
#include "data/input_seq_data.h"
#include "explorers/sequence/seq_explorer_core.h"
#include "platform/dialogs.h"

namespace zova {

namespace {

// The kinds that are switched on and off by a flag in the view. Coverage, CpG and None are left
// out because HighlightSitesClick treats them in branches of their own.
constexpr TSeqHighlightKind ClassKinds[] = {TSeqHighlightKind::Conserved,  TSeqHighlightKind::Variable,
                                            TSeqHighlightKind::ParsimInfo, TSeqHighlightKind::Singleton,
                                            TSeqHighlightKind::ZeroFold,   TSeqHighlightKind::TwoFold,
                                            TSeqHighlightKind::FourFold,   TSeqHighlightKind::Labelled};

bool IsClassKind(TSeqHighlightKind Kind) {
  return std::find(std::begin(ClassKinds), std::end(ClassKinds), Kind) != std::end(ClassKinds);
}

// A percentage of 1 to 100, written as a plain integer.
bool ParseHighlightPercent(const std::string& Text, int32_t& Value) {
  return TryStrToInt(Text, Value) && Value >= 1 && Value <= 100;
}

}  // namespace

// None has no action and gives an empty string. The callers in this class's highlight code pass
// only members of ClassKinds, so they do not look up an empty name.
const char* TSeqExplorerCore::HighlightActionName(TSeqHighlightKind Kind) {
  switch (Kind) {
    case TSeqHighlightKind::Conserved:
      return "ActionHighlightConserved";
    case TSeqHighlightKind::Variable:
      return "ActionHighlightVariableSites";
    case TSeqHighlightKind::ParsimInfo:
      return "ActionHighlightParsimInfoSites";
    case TSeqHighlightKind::Singleton:
      return "ActionHighlightSingletonSites";
    case TSeqHighlightKind::ZeroFold:
      return "ActionHighlight0FoldDegenSites";
    case TSeqHighlightKind::TwoFold:
      return "ActionHighlight2FoldDegenSites";
    case TSeqHighlightKind::FourFold:
      return "ActionHighlight4FoldDegenSites";
    case TSeqHighlightKind::Labelled:
      return "ActionHighlightLabelledSites";
    case TSeqHighlightKind::Coverage:
      return "ActionCoverage";
    case TSeqHighlightKind::CpG:
      return "ActionCpG";
    case TSeqHighlightKind::None:
      break;
  }
  return "";
}

// The text follows the attribute on display and not the last sender, so it stays right after a
// class is switched off. With 12 of 300 sites the prefix is followed by "12/300".
std::string TSeqExplorerCore::HighlightStatusText() const {
  const TD_InputSeqData* d = Data();
  const TSeqHighlightKind kind = HighlightKindOfAttr(FView.CurAttrDisp);
  if (!d || kind == TSeqHighlightKind::None) return HighlightInfo(TSeqHighlightKind::None).StatusPrefix;
  const TSeqHighlightInfo& info = HighlightInfo(kind);
  const int32_t n = d->GetAttrCount(info.Attr);
  // Kinds counted over coding sites are set against the codon sites in use, the others against all
  // sites in use; mixing the two would give a wrong share.
  const int32_t of = info.OfCodingSites ? d->GetNoOfCodonSitesUsed() : d->GetNoOfSitesUsed();
  if (kind == TSeqHighlightKind::Coverage) return fmt::format("Coverage ({}%): {}/{}", FView.CoveragePercent, n, of);
  return fmt::format("{}{}/{}", info.StatusPrefix, n, of);
}

// None clears the class flags, a class kind toggles its own flag, and Coverage or CpG asks for a
// percentage. The attributes, status text and actions are then brought in line with the result.
// Reapply switches a class on whatever its flag was, and takes the last percentage without asking.
void TSeqExplorerCore::HighlightSitesClick(TSeqHighlightKind Sender, bool Reapply) {
  TD_InputSeqData* d = Data();
  if (FDestroying || !d) return;
  // What a cancelled percentage box puts back.
  const TSiteAttrType oldAttr = FView.CurAttrDisp;
  const TSeqHighlightKind oldSender = FView.FHighlightSender;
  // The copies must be taken before the first change below. Besides serving a cancelled box,
  // oldFlags tells whether the clicked class was on.
  const TVS_SeqDataExplorer oldFlags = FView;
  const bool oldSpecialDown = FSpecialButtonDown;
  const TSeqActionStates oldActions = FActions;

  FActions.SetChecked("ActionCoverage", false);
  FActions.SetChecked("ActionCpG", false);
  FSpecialButtonDown = false;
  for (TSeqHighlightKind k : ClassKinds) FActions.SetChecked(HighlightActionName(k), false);
  FView.FHighlightSender = Sender;
  // Starting from none means that a class being switched off needs no further step to end without
  // an attribute.
  FView.CurAttrDisp = zovNone;
  const TSeqHighlightInfo& info = HighlightInfo(Sender);
  if (Sender == TSeqHighlightKind::None) {
    for (TSeqHighlightKind k : ClassKinds) FView.SetHighlightFlag(k, false);
  } else if (IsClassKind(Sender)) {
    FView.ViewChanged = true;
    // Clicking a class that is shown turns it off, unless Reapply asks for it to be on.
    const bool on = Reapply || !oldFlags.HighlightFlag(Sender);
    FView.SetHighlightFlag(Sender, on);
    if (on) FView.CurAttrDisp = info.Attr;
  } else {
    FView.ViewChanged = true;
    FView.SetSpecial(true);
    FView.CurAttrDisp = info.Attr;
    FSpecialButtonDown = true;
    d->AddJobsPending(TToJobsPending{svUpdateSpecial});
    // The box opens with 100 each time, while percent starts from the last one accepted. The
    // latter counts only with Reapply, where the box is skipped; 100 stands in when no percentage
    // is set yet.
    std::string text = "100";
    int32_t percent = FView.CoveragePercent > 0 ? FView.CoveragePercent : 100;
    bool accepted = Reapply;
    const TPromptGuard guard = BeforePrompt();
    // Entering "0" or "101" brings the warning and then the box again; only a valid number or a
    // cancel ends the loop. With Reapply, accepted is true from the start and Ask is not called.
    while (!accepted && Ask("Coverage Percentage", "Percentage 1-100", text)) {
      if (ParseHighlightPercent(text, percent)) {
        accepted = true;
        break;
      }
      // Say why the box comes back (with the text entered still in it).
      Dialogs().MessageDlg(MsgPercentageOutOfRange, TMsgDlgType::mtWarning, {mbOK}, 0);
    }
    // This must precede both outcomes, as either one writes to members of an explorer that may no
    // longer exist.
    if (!guard.Lives()) return;
    // The view's fields are put back one by one and not as a whole, so other view fields that
    // changed while the box was open keep their new values.
    if (!accepted) {
      // Cancelling keeps the highlight that was shown before.
      FView.CurAttrDisp = oldAttr;
      FView.FHighlightSender = oldSender;
      FView.HighlightConserved = oldFlags.HighlightConserved;
      FView.HighlightVariable = oldFlags.HighlightVariable;
      FView.HighlightParsimInfo = oldFlags.HighlightParsimInfo;
      FView.HighlightSingleton = oldFlags.HighlightSingleton;
      FView.Highlight0Fold = oldFlags.Highlight0Fold;
      FView.Highlight2Fold = oldFlags.Highlight2Fold;
      FView.Highlight4Fold = oldFlags.Highlight4Fold;
      FView.HighlightLabelled = oldFlags.HighlightLabelled;
      FView.FSpecial = oldFlags.FSpecial;
      FView.ViewChanged = oldFlags.ViewChanged;
      FSpecialButtonDown = oldSpecialDown;
      FActions = oldActions;
      Changed();
      return;
    }
    FActions["ActionCoverage"].Caption = fmt::format("Coverage ({}%)", percent);
    FView.CoveragePercent = percent;
    FUpdatingSiteAttrsOnly = true;
  }
  if (FUpdatingSiteAttrsOnly) {
    // The flag has to stay up while ApplyUpdate runs and come down even if that throws, or later
    // updates would still be taken for attribute-only ones.
    struct TClear {
      bool& Flag;
      ~TClear() { Flag = false; }
    } clear{FUpdatingSiteAttrsOnly};
    ApplyUpdate();
  }
  if (FView.CurAttrDisp != zovNone) {
    // The site attributes are brought up to date before the status text and the check for an empty
    // class below read their counts.
    d->UpdateSiteAttrArray(false);
    FActions.SetEnabled("ActionHighlightedSites", true);
  } else {
    // With nothing highlighted, statistics cannot be limited to highlighted sites, so the choice
    // falls back to all selected sites.
    FActions.SetChecked("ActionAllSelectedSites", true);
    FActions.SetEnabled("ActionHighlightedSites", false);
    FActions.SetChecked("ActionHighlightedSites", false);
  }
  // Read only after the block above has settled the action, so the view does not keep a limit that
  // was just withdrawn.
  FView.StatsHighlightedSitesOnly = FActions.Checked("ActionHighlightedSites");
  FView.FStatusStrings.Set(1, HighlightStatusText());
  Changed();
  if (FView.CurAttrDisp != zovNone && d->GetAttrCount(FView.CurAttrDisp) < 1) {
    // A class without sites is never left highlighted.
    FView.CurAttrDisp = zovNone;
    // The nested call goes one level deep at most: for None the attribute stays zovNone and this
    // branch is not entered again. It also sets the actions and status, hence the return.
    HighlightSitesClick(TSeqHighlightKind::None);
    return;
  }
  // All class actions were unchecked at the start; here the checks are set again from the flags,
  // which hold the final state.
  for (TSeqHighlightKind k : ClassKinds) FActions.SetChecked(HighlightActionName(k), FView.HighlightFlag(k));
  const bool active = FView.CurAttrDisp != zovNone;
  FActions.SetEnabled("ActionNextHighlight", active);
  FActions.SetEnabled("ActionPreviousHighlight", active);
  // A value of -1 means that no search has begun for this highlight, so NextHighlight starts at
  // the first site.
  FHighlightSearchPos = -1;
  d->HideProgressDlg();
  Changed();
}

void TSeqExplorerCore::HighlightActionExecute(TSeqHighlightKind Kind) {
  if (Kind == TSeqHighlightKind::Labelled && FView.DispTranslated) return;
  if (!EditNowOrLater([this, Kind] { HighlightActionExecute(Kind); })) return;
  // The coverage asks for its percentage: the explorer may have gone meanwhile.
  const TPromptGuard guard = BeforePrompt();
  HighlightSitesClick(Kind);
  if (!guard.Lives()) return;
  if (IsClassKind(Kind)) FActions.SetChecked(HighlightActionName(Kind), FView.HighlightFlag(Kind));
  Changed();
}

// Site positions count from 0, grid columns include the fixed ones and the site box counts from 1.
// With 2 fixed and 40 visible columns, position 41 gives column 43, box value 42 and left column
// 25, so the site lands near the middle.
void TSeqExplorerCore::ShowHighlightedSite(int64_t Position) {
  FHighlightSearchPos = Position;
  FCol = static_cast<int32_t>(Position) + FFixedCols;
  FView.GridCol = FCol;
  FLeftCol = std::max(FFixedCols, FCol + FFixedCols - FVisibleCols / 2);
  ClampScroll();
  FSiteBoxValue = static_cast<int32_t>(Position) + 1;
  UpdateCurStatisticsStrings(FCol, FRow);
  Changed();
}

void TSeqExplorerCore::NextHighlight() {
  const TD_InputSeqData* d = Data();
  while (d && FView.CurAttrDisp != zovNone) {
    const int32_t f = FFixedCols;
    const int64_t sites = d->GetNoOfSites();
    // Once a search has begun it goes on from the current cell, so moving the cell moves the
    // starting point. A position of -1 is left alone, which lets the loop test site 0 as well.
    if (FCol < sites + f && FHighlightSearchPos >= 0) FHighlightSearchPos = FCol - f;
    for (int64_t s = FHighlightSearchPos + 1; s < sites; ++s)
      if (FView.IsHighlighted(*d, static_cast<int32_t>(s))) {
        ShowHighlightedSite(s);
        return;
      }
    if (!Confirm(MsgNoHighlightedSiteForward, "Continue from beginning?")) return;
    FCol = f;
    // With -1 the next pass starts at site 0. If that finds nothing either, the question comes
    // again until it is declined.
    FHighlightSearchPos = -1;
  }
}

void TSeqExplorerCore::PreviousHighlight() {
  const TD_InputSeqData* d = Data();
  while (d && FView.CurAttrDisp != zovNone) {
    const int32_t f = FFixedCols;
    const int64_t sites = d->GetNoOfSites();
    // A position equal to sites marks a search from the very end and must not be replaced by the
    // cell. With the cell on the first site and no search begun, the search also starts from the
    // end.
    if (FCol > f && FHighlightSearchPos != sites)
      FHighlightSearchPos = FCol - f;
    else if (FHighlightSearchPos < 0)
      FHighlightSearchPos = sites;
    for (int64_t s = FHighlightSearchPos - 1; s >= 0; --s)
      if (FView.IsHighlighted(*d, static_cast<int32_t>(s))) {
        ShowHighlightedSite(s);
        return;
      }
    if (!Confirm(MsgNoHighlightedSiteBackward, "Continue search?")) return;
    // For 300 sites and 2 fixed columns this gives column 301 and position 300, so the next pass
    // begins with site 299, the last one.
    FCol = f + static_cast<int32_t>(sites) - 1;
    FHighlightSearchPos = sites;
  }
}

}  // namespace zova
