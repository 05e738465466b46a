// TSeqExplorerCore: the search panel. Taxa are found by name or group name
// with the data set's three-pass searches; motifs are stepped through
// forward and backward with the data set's k-mer test; the cells of every
// occurrence of the searched motif are marked; a worker counts them all.

#include <fmt/format.h>

#include <algorithm>

#include "common/error_handling.h"
#include "common/errors.h"
#include "common/number_format.h"
#include "common/string_utils.h"
#include "data/input_seq_data.h"
#include "data/seq_data_workers.h"
#include "explorers/sequence/motif_count.h"
#include "explorers/sequence/seq_explorer_core.h"
#include "platform/dialogs.h"

namespace zova {

namespace {

// Bases times taxa from which the motif steps show a wait window.
constexpr int64_t MotifWaitBases = 30000;

// All of this panel's motif steps that run out of rows end here, with one OK button and no choice
// to make.
void ShowSearchWarning(const std::string& Msg) { Dialogs().MessageDlg(Msg, TMsgDlgType::mtWarning, {mbOK}, 0); }

}  // namespace

// ---- The panel ----

void TSeqExplorerCore::ShowFind(bool ByAction) {
  // The loop goes through Name and then Motif, so it ends on Motif whatever the type was. Starting
  // from Motif it still switches to Name and back, and that is what clears the found flag and the
  // count label.
  if (ByAction) {
    // Through the name search to the motif search, as the type box's own
    // settings do: the queries stay.
    for (TSeqSearchType type : {TSeqSearchType::Name, TSeqSearchType::Motif})
      if (FSearchType != type) {
        FSearchType = type;
        ResetSearchBtns();
      }
  }
  FSearchPanelVisible = true;
  // Typing in the search box must not trigger the single-key commands.
  if (FLiftedShortcuts.empty())
    for (const std::string& name : SingleKeyActions()) {
      // Shortcuts are saved only while the list is empty. A second ShowFind without a HideFind
      // between would otherwise save the already cleared shortcuts, and HideFind would then
      // restore blanks.
      FLiftedShortcuts.emplace_back(name, FActions[name].Shortcut);
      FActions[name].Shortcut.clear();
    }
  Changed();
}

// Puts back the shortcuts ShowFind lifted and empties the list, so that the next ShowFind saves
// them afresh. Found names and queries stay.
void TSeqExplorerCore::HideFind() {
  FSearchPanelVisible = false;
  for (const auto& [name, shortcut] : FLiftedShortcuts) FActions[name].Shortcut = shortcut;
  FLiftedShortcuts.clear();
  Changed();
}

// Hiding alone keeps the highlighted taxon; closing drops it too. The name range is cleared only
// when a search has set a found name.
void TSeqExplorerCore::CloseSearchPanel() {
  HideFind();
  if (!FFoundTaxonName.empty()) {
    FFoundTaxonName.clear();
    FView.ClearNameRange();
  }
  Changed();
}

void TSeqExplorerCore::FindSeqName() {
  ShowFind(false);
  if (FSearchType != TSeqSearchType::Name) {
    FSearchType = TSeqSearchType::Name;
    ResetSearchBtns();
  }
  Changed();
}

void TSeqExplorerCore::FindMotif() {
  // The count goes even when the type is already Motif, a case in which ResetSearchBtns is not
  // reached below.
  UpdateMotifCountLabel({}, -1);
  ShowFind(false);
  if (FSearchType != TSeqSearchType::Motif) {
    FSearchType = TSeqSearchType::Motif;
    ResetSearchBtns();
  }
  Changed();
}

// An empty motif with -1 is the label's "no count" form: it blanks the text and puts the highlight
// status back.
void TSeqExplorerCore::ResetSearchBtns() {
  FSearchFound = false;
  UpdateMotifCountLabel({}, -1);
}

// Leaving a type forgets its query and its highlighted taxon, unlike FindSeqName and FindMotif,
// which change the type and keep the queries. With an empty MotifQuery, MatchSearchBox matches
// nothing, so the marked cells go as well.
void TSeqExplorerCore::SetSearchType(TSeqSearchType Type) {
  const TSeqSearchType old = FSearchType;
  FSearchType = Type;
  ResetSearchBtns();
  if (old == TSeqSearchType::Name && Type != TSeqSearchType::Name) {
    FView.NameQuery.clear();
    FFoundTaxonName.clear();
    FView.ClearNameRange();
  }
  if (old == TSeqSearchType::Group && Type != TSeqSearchType::Group) {
    FView.FGroupSearch.clear();
    FFoundTaxonName.clear();
    FView.ClearNameRange();
  }
  if (Type != TSeqSearchType::Motif) FView.MotifQuery.clear();
  Changed();
}

// Only the box text changes here. SearchBtnClick copies it to a query, so FindNext and
// FindPrevious go on with the last searched query, not with what has been typed since.
void TSeqExplorerCore::SearchBoxChanged(const std::string& Text) {
  FSearchText = Text;
  ResetSearchBtns();
  Changed();
}

void TSeqExplorerCore::SearchBoxEnter() {
  // These two texts are the box's prompts, not queries, so they are removed when the user enters
  // the box.
  if (FSearchText == "Search" || FSearchText == MsgSearchForAMotif) {
    FSearchText.clear();
    Changed();
  }
}

void TSeqExplorerCore::SearchBtnClick() {
  // A search that finds nothing may ask whether to start again from the top.
  const TPromptGuard guard = BeforePrompt();
  try {
    switch (FSearchType) {
      case TSeqSearchType::Name:
        FView.NameQuery = FSearchText;
        RunNameSearch(false, true, true);
        break;
      case TSeqSearchType::Group:
        FView.FGroupSearch = FSearchText;
        RunNameSearch(true, true, true);
        break;
      case TSeqSearchType::Motif: {
        // The query is stored in upper case, so the same motif typed in another case gives the
        // same history entry.
        FView.MotifQuery = UpperCase(FSearchText);
        const TD_InputSeqData* d = Data();
        // Empty and overlong motifs are answered here with a message. SearchNextSingleMotif throws
        // for a motif longer than the alignment, which would show as an application error instead.
        if (FView.MotifQuery.empty()) {
          Dialogs().MessageDlg(MsgSpecifyMotif, TMsgDlgType::mtInformation, {mbOK}, 0);
        } else if (!d || static_cast<int64_t>(FView.MotifQuery.size()) > d->GetNoOfSites()) {
          Dialogs().MessageDlg(MsgMotifTooLong, TMsgDlgType::mtInformation, {mbOK}, 0);
        } else if (SearchNextSingleMotif(FView.MotifQuery, 0, 0)) {
          // The first search starts at the first site of the first row.
          FSearchFound = true;
          // The history holds each motif once, the latest first: with ACG, TTA in it, a search for
          // TTA gives TTA, ACG.
          auto it = std::find(FSearchHistory.begin(), FSearchHistory.end(), FView.MotifQuery);
          if (it != FSearchHistory.end()) FSearchHistory.erase(it);
          FSearchHistory.insert(FSearchHistory.begin(), FView.MotifQuery);
          Changed();
          // The count starts only after a first occurrence was found. It comes last because
          // SearchNextSingleMotif waits for any running count.
          LaunchCountMotifsThread(FView.MotifQuery);
        }
        break;
      }
      case TSeqSearchType::None:
        break;
    }
  } catch (const std::exception& e) {
    Dialogs().MessageDlg(std::string("Application error: ") + UserErrorText(e), TMsgDlgType::mtError, {mbOK}, 0);
  }
  // The explorer may be gone after a message, so no member is touched unless the guard still
  // lives.
  if (guard.Lives()) Changed();
}

// Steps begin beside the current row or cell and use the stored query, while SearchBtnClick takes
// the box text and begins a new search.
void TSeqExplorerCore::FindNext() {
  switch (FSearchType) {
    case TSeqSearchType::Name:
      FindNextSeq();
      break;
    case TSeqSearchType::Group:
      FindNextGrp();
      break;
    case TSeqSearchType::Motif:
      FindNextMotif();
      break;
    case TSeqSearchType::None:
      break;
  }
}

void TSeqExplorerCore::FindPrevious() {
  switch (FSearchType) {
    case TSeqSearchType::Name:
      FindPrevSeq();
      break;
    case TSeqSearchType::Group:
      FindPrevGrp();
      break;
    case TSeqSearchType::Motif:
      FindPrevSingleMotif();
      break;
    case TSeqSearchType::None:
      break;
  }
}

// ---- Names and groups ----

bool TSeqExplorerCore::RunNameSearch(bool Groups, bool First, bool Forward) {
  // One routine serves names and groups, first searches and steps. Rows are counted from 1 and -1
  // means not found. A first search includes the current row; a step starts one row further, or it
  // would find the same row again. Forward matters only for steps.
  TD_InputSeqData* d = Data();
  if (!d) return false;
  const std::string& query = Groups ? FView.FGroupSearch : FView.NameQuery;
  // The host may give no progress window, so each use tests the pointer; the searches are then
  // handed null.
  std::unique_ptr<IRuntimeProgress> progress = Host().CreateSearchProgress();
  if (progress) progress->UpdateRunStatusInfo("Status", "Searching for sequence");
  auto find = [&](int32_t From, bool Ahead) {
    if (Groups)
      return Ahead ? d->FindGroup(query, From, progress.get()) : d->FindPrevGroup(query, From, progress.get());
    return Ahead ? d->FindSequence(query, From, progress.get()) : d->FindPrevSequence(query, From, progress.get());
  };
  int32_t r = -1;
  if (First) {
    if (progress) progress->Show();
    r = find(FRow, true);
    // From row 1 the whole list has already been searched, so the question is asked only when the
    // search began lower down. The progress window is hidden first so that it does not stand over
    // the question.
    if (r == -1 && FRow != 1) {
      if (progress) progress->Hide();
      const TPromptGuard guard = BeforePrompt();
      const bool again =
          Dialogs().MessageDlg(MsgQueryNotFoundAskTop, TMsgDlgType::mtConfirmation, {mbYes, mbNo}, 0) == mrYes;
      // If the explorer went while the question was open, the method leaves without reading FView
      // or FRow again.
      if (!guard.Lives()) return false;
      if (again) {
        if (progress) progress->Show();
        r = find(1, true);
      }
    }
    if (progress) progress->Hide();
    if (r == -1) {
      Dialogs().MessageDlg(MsgQueryNotFound, TMsgDlgType::mtInformation, {mbOK}, 0);
      return false;
    }
  } else {
    r = Forward ? find(FRow + 1, true) : find(FRow - 1, false);
    if (r == -1) {
      Dialogs().MessageDlg(Groups ? MsgNoMoreGroups : MsgNoMoreNames, TMsgDlgType::mtInformation, {mbOK}, 0);
      return false;
    }
  }
  SetCurrentRow(r);
  // The view moves only when the row lies outside it, and then puts the row in the middle: row 50
  // with 20 visible rows gives top row 40.
  if (FRow < FTopRow || FRow >= FTopRow + FVisibleRows) SetTopRow(FRow - FVisibleRows / 2);
  // The highlighted range is the single row found, so start and end are equal.
  FView.FNameRangeStart = FView.FNameRangeEnd = r;
  // Rows count from 1 and taxa from 0, so row 1 is taxon 0.
  FFoundTaxonName = d->GetTaxaName(r - 1);
  if (First) FSearchFound = true;
  Changed();
  return true;
}

void TSeqExplorerCore::FindNextSeq() { RunNameSearch(false, false, true); }
void TSeqExplorerCore::FindPrevSeq() { RunNameSearch(false, false, false); }
void TSeqExplorerCore::FindNextGrp() { RunNameSearch(true, false, true); }
void TSeqExplorerCore::FindPrevGrp() { RunNameSearch(true, false, false); }

// ---- Motif steps ----

void TSeqExplorerCore::PlaceFoundCell(int32_t DisplayRow, int32_t Site, int32_t MotifLength) {
  // DisplayRow and Site count from 0, while grid row 0 is the header and the sites begin after the
  // fixed columns. With one fixed column, row 0 and site 0 become grid row 1 and column 1.
  SetCurrentRow(DisplayRow + 1);
  SetCurrentCol(FFixedCols + Site);
  const int32_t lastVisible = FLeftCol + FVisibleCols - 1;
  // Scrolls right just far enough to show the motif's last letter. With 1 fixed column, 20 visible
  // columns, left column 1, site 30 and length 5, the motif ends in column 35, past 20, so the
  // left column becomes 16 and the view shows 16 to 35.
  if (FFixedCols + Site + MotifLength - 1 > lastVisible) FLeftCol = Site + FFixedCols + MotifLength - FVisibleCols;
  // This must follow the step above: a motif wider than the view would push its own first cell out
  // on the left. It also scrolls back when the cell lies left of the view.
  if (FCol < FLeftCol) FLeftCol = FCol;
  if (FRow < FTopRow || FRow >= FTopRow + FVisibleRows) FTopRow = FRow - FVisibleRows / 2;
  // The scroll positions were set directly and may be out of range: row 3 with 20 visible rows can
  // give top row -7.
  ClampScroll();
  FSiteBoxValue = Site + 1;
  UpdateCurStatisticsStrings(FCol, FRow);
}

// Scans rows downward and sites rightward, both from 0, and puts the cursor on the first
// occurrence. Returns false with a warning when the rows run out, and throws when the motif is
// longer than the alignment.
bool TSeqExplorerCore::SearchNextSingleMotif(const std::string& Motif, int32_t FirstRow, int32_t FirstSite) {
  TD_InputSeqData* d = Data();
  if (!d) return false;
  // A running count is finished first, so its completion handler cannot change the label or show a
  // message in the middle of the search.
  WaitForMotifCount();
  const int32_t l = static_cast<int32_t>(Motif.size());
  const int32_t s = d->GetNoOfSites();
  const TLongintList* order = d->GetDispTaxaList();
  const int32_t t = order ? order->Count() : 0;
  if (l > s) throw EZovaError(MsgMotifLongerThanAlignment);
  // A start where the motif cannot fit any more goes on in the next row.
  if (FirstSite > s - l) {
    // With 10 sites and a motif of 4 the last start that fits is site 6, so a start at 7 becomes
    // site 0 of the next row.
    ++FirstRow;
    FirstSite = 0;
  }
  std::unique_ptr<IPleaseWait> wait;
  if (d->GetTotalNumBases() >= MotifWaitBases) wait = Host().CreateWait();
  if (wait) {
    wait->SetAction("Searching for next motif");
    wait->Show();
  }
  FActions.SetEnabled("ActionFindNextMotif", false);
  // The destructor enables the action and hides the window on every way out: found, not found or
  // thrown. It is declared after the wait pointer it refers to, so it is destroyed first and the
  // pointer is still valid.
  struct TRestore {
    TSeqExplorerCore& C;
    std::unique_ptr<IPleaseWait>& W;
    ~TRestore() {
      C.FActions.SetEnabled("ActionFindNextMotif", true);
      if (W) W->Hide();
      C.Changed();
    }
  } restore{*this, wait};
  TKmerScratch scratch;
  int32_t start = std::max(FirstSite, 0);
  for (int32_t r = std::max(FirstRow, 0); r < t; ++r) {
    // The share of the rows left to search, not of all rows: starting at row 10 of 50, row 30
    // shows 50. The product is taken in 64 bits so that many rows cannot overflow it.
    if (wait) wait->SetPercentDone(static_cast<int32_t>(static_cast<int64_t>(r - FirstRow) * 100 / (t - FirstRow)));
    if (!d->GetSeqUsed(r)) continue;
    const char* seq = d->GetSequence(r);
    const int32_t last = std::min(s - 1, s - l + 1);
    for (int32_t site = start; seq && site <= last; ++site) {
      // An occurrence cannot start on a gap or on a site that is not in use.
      if (!d->GetSiteUsed(site) || seq[site] == '-') continue;
      if (d->CheckKmer(Motif, r, site, 0, false, scratch)) {
        PlaceFoundCell(r, site, l);
        return true;
      }
    }
    start = 0;
  }
  // The window has to go before the warning, which waits for the user; the restorer would hide it
  // only afterwards.
  if (wait) wait->Hide();
  ShowSearchWarning(MsgNoMoreMotifs);
  return false;
}

// Since the step moves on by one site, overlapping occurrences are all visited: AA in AAAA is
// found at sites 0, 1 and 2.
void TSeqExplorerCore::FindNextMotif() {
  try {
    // The step resumes at the site after the current cell, whatever fixed columns are shown.
    SearchNextSingleMotif(FView.MotifQuery, FRow - 1, FCol - FFixedCols + 1);
  } catch (const std::exception& e) {
    Dialogs().MessageDlg(std::string("Application error: ") + UserErrorText(e), TMsgDlgType::mtError, {mbOK}, 0);
  }
}

// The mirror of SearchNextSingleMotif: from StartSite in the current row it scans leftward, then
// upward through the rows above. An empty motif returns false without a message.
bool TSeqExplorerCore::SearchPrevMotifFrom(const std::string& Motif, int32_t StartSite, bool AlwaysWait,
                                           const std::string& ActionName) {
  TD_InputSeqData* d = Data();
  if (!d || Motif.empty()) return false;
  WaitForMotifCount();
  const int32_t l = static_cast<int32_t>(Motif.size());
  const int32_t s = d->GetNoOfSites();
  if (l > s) throw EZovaError(MsgMotifLongerThanAlignment);
  // The last start at which the motif fits.
  const int32_t lastStart = s - l;
  // A start too far right is moved back to where the motif fits. A negative one stays: the site
  // loop then runs zero times, so a used current row is passed over and the row above begins at
  // its last fitting start.
  int32_t start = std::min(StartSite, lastStart);
  const int32_t r0 = FRow - 1;
  std::unique_ptr<IPleaseWait> wait;
  if (AlwaysWait || d->GetTotalNumBases() >= MotifWaitBases) wait = Host().CreateWait();
  if (wait) {
    wait->SetAction("Searching for previous motif");
    wait->Show();
  }
  FActions.SetEnabled(ActionName, false);
  // Name refers to the caller's string. Both callers pass a literal, whose temporary lives until
  // the call has returned, after this destructor.
  struct TRestore {
    TSeqExplorerCore& C;
    std::unique_ptr<IPleaseWait>& W;
    const std::string& Name;
    ~TRestore() {
      C.FActions.SetEnabled(Name, true);
      if (W) W->Hide();
      C.Changed();
    }
  } restore{*this, wait, ActionName};
  TKmerScratch scratch;
  for (int32_t r = r0; r >= 0; --r) {
    // Counts the rows done, this one included: starting at row 9, row 5 is the fifth of ten and
    // shows 50. The divisor is at least 1, because the loop runs only when r0 is 0 or more.
    if (wait) wait->SetPercentDone((r0 - r + 1) * 100 / (r0 + 1));
    if (!d->GetSeqUsed(r)) continue;
    const char* seq = d->GetSequence(r);
    for (int32_t site = start; seq && site >= 0; --site) {
      if (seq[site] == '-') continue;
      if (d->CheckKmer(Motif, r, site, 0, false, scratch)) {
        PlaceFoundCell(r, site, l);
        return true;
      }
    }
    start = lastStart;
  }
  if (wait) wait->Hide();
  ShowSearchWarning(MsgNoEarlierMotifs);
  return false;
}

void TSeqExplorerCore::FindPrevSingleMotif() {
  try {
    const int32_t l = static_cast<int32_t>(FView.MotifQuery.size());
    // At site 10 a motif of 4 starts the search at 7, so that the occurrence ends at the current
    // cell at the latest. Near the row's beginning, site 2 gives 1. The lower bound of 2 makes a
    // one-letter motif start at site 9 and not find its own cell again.
    const int32_t site = FCol - FFixedCols;
    // The occurrence must start before the current cell.
    const int32_t start = site + 1 < l ? site - 1 : site + 1 - std::max(l, 2);
    SearchPrevMotifFrom(FView.MotifQuery, start, false, "ActionFindPrevSingleMotif");
  } catch (const std::exception& e) {
    Dialogs().MessageDlg(std::string("Application error: ") + UserErrorText(e), TMsgDlgType::mtError, {mbOK}, 0);
  }
}

void TSeqExplorerCore::FindPrevMotif() {
  try {
    // Asks for the wait window whatever the size of the data, and locks its own action rather than
    // the one of FindPrevSingleMotif.
    SearchPrevMotifFrom(FView.MotifQuery, FCol - FFixedCols - 2, true, "ActionFindPrevMotif");
  } catch (const std::exception& e) {
    Dialogs().MessageDlg(std::string("Application error: ") + UserErrorText(e), TMsgDlgType::mtError, {mbOK}, 0);
  }
}

// ---- Marked cells ----

bool TSeqExplorerCore::MatchSearchBox(const std::string& Text) const {
  // Compares only the first letters of Text, as many as the motif has; a longer text may match and
  // a shorter one never does. An empty motif matches nothing.
  const std::string& motif = FView.MotifQuery;
  if (motif.empty() || Text.size() < motif.size()) return false;
  const TD_InputSeqData* d = Data();
  // The nucleotide table applies only to nucleotide data shown untranslated. Otherwise letters
  // must be equal, except that an X in the motif accepts anything: AXC matches AGC.
  const bool nucView = d && d->GetIsNuc() && !FView.DispTranslated;
  const TResidueMatchTable& table = TResidueMatchTable::Nucleotide();
  for (size_t i = 0; i < motif.size(); ++i) {
    const char m = UpperChar(motif[i]);
    const char c = UpperChar(Text[i]);
    if (nucView ? !table.Matches(m, c) : (m != 'X' && m != c)) return false;
  }
  return true;
}

// Tells whether a cell belongs to an occurrence, by testing the stretches of motif length around
// it. Site counts from 1 here, and q from 0.
bool TSeqExplorerCore::SiteInSearchBox(int32_t Row, int32_t Site) const {
  const TD_InputSeqData* d = Data();
  // Drawing never asks anything: a site before the first is simply not marked.
  if (!d || Site < 1) return false;
  const int32_t l = static_cast<int32_t>(FView.MotifQuery.size());
  const int32_t n = d->GetNoOfSites();
  if (l == 0 || Site > n) return false;
  const char* q = d->GetSequence(Row);
  if (!q) return false;
  auto anyMatch = [&](const std::string& W) {
    for (size_t i = 0; i + static_cast<size_t>(l) <= W.size(); ++i)
      if (MatchSearchBox(W.substr(i, static_cast<size_t>(l)))) return true;
    return false;
  };
  if (FView.MotifQuery.find('-') != std::string::npos) {
    // With gaps in the motif the raw cells are compared. Length 3 at site 10 takes sites 8 to 12,
    // whose three windows all contain site 10. At site 2 it takes 1 to 4, for there is nothing
    // further left.
    const int32_t from = Site < l ? 1 : Site - l + 1;
    const int32_t length = Site < l ? Site + l - 1 : 2 * l - 1;
    const int32_t to = std::min(from + length - 1, n);
    return anyMatch(std::string(q + from - 1, static_cast<size_t>(std::max(to - from + 1, 0))));
  }
  // Gaps are ignored: up to L characters at or before the site, then up to L - 1 after it.
  std::string w;
  // Letters are put in at the front, which keeps them in reading order while the loop walks
  // leftward.
  for (int32_t p = Site; p >= 1 && static_cast<int32_t>(w.size()) < l; --p)
    if (q[p - 1] != '-') w.insert(w.begin(), q[p - 1]);
  if (q[Site - 1] == '-' && static_cast<int32_t>(w.size()) >= l) return false;
  int32_t added = 0;
  // One letter fewer than the motif is taken on the right, so no window can lie wholly after the
  // site. For A-CGT, motif ACG and site 3, the left part is AC, the right part GT, and ACG is
  // found in ACGT.
  for (int32_t p = Site + 1; p <= n && added < l - 1; ++p)
    if (q[p - 1] != '-') {
      w += q[p - 1];
      ++added;
    }
  if (static_cast<int32_t>(w.size()) < l) return false;
  return anyMatch(w);
}

const TSearchResult* TSeqExplorerCore::GetSearchResult(int32_t Row, int32_t Site) const {
  const TD_InputSeqData* d = Data();
  const TLongintList* order = d ? d->GetDispTaxaList() : nullptr;
  if (!order || Row < 0 || Row >= order->Count()) return nullptr;
  // Hits are stored by taxon index, so the display row is translated through the display order
  // before comparing.
  const int32_t taxon = order->Get(Row);
  for (int32_t i = 0; i < d->GetNumOfSearchRes(); ++i) {
    const TSearchResult* hit = d->GetSearchResult(i);
    // EndSite is not part of the hit: 5 to 8 covers sites 5, 6 and 7. Where hits overlap, the
    // first in the list is returned.
    if (hit->SeqIndex == taxon && hit->StartSite <= Site && Site < hit->EndSite) return hit;
  }
  return nullptr;
}

// ---- The count ----

void TSeqExplorerCore::UpdateMotifCountLabel(const std::string& Motif, int64_t Count) {
  // A blank motif clears the text, a positive count reports it, and any other count with a motif
  // reads as not found.
  if (Trim(Motif).empty()) {
    FMotifCountText.clear();
  } else if (Count > 0) {
    // Motifs of more than 10 letters are left out of the text to keep it short; ACGT counted three
    // times reads "Motif 'ACGT' found 3 times".
    if (Motif.size() > 10)
      FMotifCountText = Count == 1
                            ? std::string("Motif found 1 time")
                            : fmt::format("Motif found {} times", FormatFloatN(static_cast<long double>(Count), 0));
    else
      FMotifCountText = Count == 1 ? fmt::format("Motif '{}' found 1 time", Motif)
                                   : fmt::format("Motif '{}' found {} times", Motif, Count);
    // Only a found count takes over the second status string. It returns here, because the code
    // below would put the highlight text back over it.
    FView.FStatusStrings.Set(1, FMotifCountText);
    Changed();
    return;
  } else {
    FMotifCountText = "Motif not found";
  }
  if (FView.FStatusStrings.Count() > 1 && FView.FStatusStrings.Get(1) != HighlightStatusText())
    FView.FStatusStrings.Set(1, HighlightStatusText());
  Changed();
}

}  // namespace zova

namespace zova {

void TSeqExplorerCore::LaunchCountMotifsThread(const std::string& Motif) {
  TD_InputSeqData* d = Data();
  if (!d) return;
  // One worker at a time: the old one must have ended before its pointer is replaced below.
  WaitForMotifCount();
  FMotifCountText = MsgCountingMotifs;
  try {
    // The worker gets a reader on a share of the data set, so it does not go through the explorer
    // to reach the data.
    FCountThread = std::make_unique<TCountMotifsThread>(TSeqDataReader(D_InputSeqData.Share()), Motif);
    TCountMotifsThread* thread = FCountThread.get();
    thread->OnTerminate = [this](TZOVAThread* Sender) {
      auto* t = static_cast<TCountMotifsThread*>(Sender);
      // A cancelled count passes an empty log, so CountMotifsDone clears the label without an
      // error message.
      CountMotifsDone(t->IsSuccess && !t->Terminated(), t->Count, t->Motif, t->Terminated() ? "" : t->GetLogText());
    };
    // The flag is raised before Start, so a count that ends at once cannot have its clearing of
    // the flag overwritten.
    FMotifCountRunning = true;
    Changed();
    thread->Start();
  } catch (const std::exception& e) {
    // Nothing is counting after a failed launch, so flag, worker, label and status text are all
    // taken back before the message.
    FMotifCountRunning = false;
    FCountThread.reset();
    FMotifCountText.clear();
    FView.FStatusStrings.Set(1, {});
    Dialogs().MessageDlg(std::string("Failed to launch motifs count thread: ") + UserErrorText(e), TMsgDlgType::mtError,
                         {mbOK}, 0);
    Changed();
  }
}

// Success shows the count, a failure with a log shows the log, and anything else clears the label.
// The worker object is kept, as this runs inside its own handler; WaitForMotifCount frees it
// later.
void TSeqExplorerCore::CountMotifsDone(bool Success, int64_t Count, const std::string& Motif,
                                       const std::string& LogText) {
  FMotifCountRunning = false;
  // An explorer being destroyed must neither redraw nor open a message.
  if (FDestroying) return;
  if (Success)
    UpdateMotifCountLabel(Motif, Count);
  else if (!LogText.empty())
    Dialogs().MessageDlg("Motif count failed: " + LogText, TMsgDlgType::mtError, {mbOK}, 0);
  else
    UpdateMotifCountLabel({}, -1);
}

void TSeqExplorerCore::WaitForMotifCount() {
  if (!FCountThread) return;
  // The completion handler runs while this waits (it is served here).
  FCountThread->WaitFor();
  // Freed only after the wait, because the completion handler still reads the worker's fields
  // while it runs.
  FCountThread.reset();
  FMotifCountRunning = false;
}

}  // namespace zova
