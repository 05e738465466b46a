// TSeqExplorerCore: groups, species and populations given in the fixed
// columns, the Taxa/Groups dialog, the group source and the group counts.

#include <algorithm>

#include "common/error_handling.h"
#include "common/errors.h"
#include "common/string_utils.h"
#include "common/version.h"
#include "data/input_seq_data.h"
#include "explorers/sequence/seq_explorer_core.h"
#include "platform/dialogs.h"

namespace zova {

namespace {

// An integer of digits with an optional sign and nothing else (no blanks).
bool ParseStrictRowNumber(const std::string& Text, int32_t& Value) {
  if (Text.empty()) return false;
  // A sign is skipped here and applied only to the result, so "-7" gives -7. A sign with no digit
  // after it fails the size check below.
  size_t i = Text[0] == '-' || Text[0] == '+' ? 1 : 0;
  if (i == Text.size()) return false;
  int64_t v = 0;
  for (; i < Text.size(); ++i) {
    if (Text[i] < '0' || Text[i] > '9') return false;
    v = v * 10 + (Text[i] - '0');
    // The limit is tested after each digit, so v never grows beyond what int64_t holds, however
    // long the text, and the cast to int32_t below cannot overflow. "1000000000" passes and
    // "1000000001" is refused.
    if (v > 1000000000) return false;
  }
  Value = static_cast<int32_t>(Text[0] == '-' ? -v : v);
  return true;
}

// Only the group name is trimmed here. Species and population names come back as stored, so
// callers compare them with their blanks.
std::string NameOf(const TOtuInfo& Info, TSeqExplorerCore::TNameMenuKind Kind) {
  switch (Kind) {
    case TSeqExplorerCore::TNameMenuKind::Group:
      return Trim(Info.GetGpName());
    case TSeqExplorerCore::TNameMenuKind::Species:
      return Info.GetSpName();
    case TSeqExplorerCore::TNameMenuKind::Population:
      return Info.GetPopName();
  }
  return {};
}

}  // namespace

// The rows of a range typed as "n" or "first-last"; false for anything else.
bool ParseRowRange(const std::string& Answer, int32_t Rows, int32_t& First, int32_t& Last) {
  const std::string text = Trim(Answer);
  // The first dash splits the text. For "-3" the part before it is empty and is refused; "1--3"
  // reads as 1 and -3 and fails the order check at the end.
  const size_t dash = text.find('-');
  if (dash == std::string::npos) {
    if (!ParseStrictRowNumber(text, First)) return false;
    Last = First;
  } else {
    // The text before the dash keeps its blanks: "3 - 5" is no range.
    if (!ParseStrictRowNumber(text.substr(0, dash), First)) return false;
    if (!ParseStrictRowNumber(Trim(text.substr(dash + 1)), Last)) return false;
  }
  // With 10 rows, "10" and "2-5" pass, while "0", "11" and "5-2" are refused. First and Last may
  // already have been written when the result is false, so use them only after true.
  return First >= 1 && First <= Last && Last <= Rows;
}

// Builds the menu of distinct names in use. Groups are kept sorted while they are inserted;
// species and populations stay in the order in which the taxa first bring them.
std::vector<TSeqExplorerCore::TNameMenuItem> TSeqExplorerCore::NameMenuItems(TNameMenuKind Kind, int32_t ARow) const {
  std::vector<TNameMenuItem> items;
  const TD_InputSeqData* d = Data();
  if (!d || !d->GetOtuInfos()) return items;
  // Grid row 0 is the header, so the taxon of row ARow is at ARow - 1. A row without a taxon
  // leaves no item marked as the current one.
  const TOtuInfo* clicked = d->GetOtuInfoAtRow(ARow - 1);
  const std::string clickedName = clicked ? NameOf(*clicked, Kind) : std::string();
  for (const auto& info : d->GetOtuInfos()->Items()) {
    if (!info) continue;
    const std::string name = NameOf(*info, Kind);
    if (Trim(name).empty()) continue;
    // The comparison is exact, so names that differ only in case or in blanks get an item each.
    if (std::any_of(items.begin(), items.end(), [&](const TNameMenuItem& I) { return I.Caption == name; })) continue;
    TNameMenuItem item{name, clicked && name == clickedName};
    if (Kind == TNameMenuKind::Group) {
      // Inserting before the first caption that sorts after the name keeps the list ordered at
      // each step. When there is none, at is end() and the item goes last.
      auto at = std::find_if(items.begin(), items.end(),
                             [&](const TNameMenuItem& I) { return CompareText(name, I.Caption) < 0; });
      items.insert(at, item);
    } else {
      items.push_back(item);
    }
  }
  return items;
}

// Turns the click into taxa at once, before NameTaxa may put the edit off, so that later row moves
// do not change which taxa are named.
void TSeqExplorerCore::ChangeNameClick(TNameMenuKind Kind, const std::string& Caption, int32_t ARow) {
  TD_InputSeqData* d = Data();
  if (!d || !d->GetOtuInfos()) return;
  // A group goes to the marked rows, a species or population to the clicked one.
  std::vector<TOtuInfo*> taxa;
  if (Kind == TNameMenuKind::Group) {
    taxa = MarkedTaxa();
    if (taxa.empty()) return;
  } else if (TOtuInfo* info = TaxonAtRow(ARow)) {
    taxa.push_back(info);
  }
  NameTaxa(Kind, Caption, taxa);
}

void TSeqExplorerCore::NameTaxa(TNameMenuKind Kind, const std::string& Caption, const std::vector<TOtuInfo*>& Taxa) {
  TD_InputSeqData* d = Data();
  if (!d || !d->GetOtuInfos()) return;
  // A false result ends this call. The lambda holds its own copies of the caption and the list, so
  // the repeated call needs nothing from the caller's stack.
  if (!EditNowOrLater([this, Kind, Caption, Taxa] { NameTaxa(Kind, Caption, Taxa); })) return;
  // The ampersands are menu shortcut marks and not part of the name: "&Cats" is stored as "Cats".
  const std::string name = ReplaceAll(Caption, "&", "");
  for (TOtuInfo* info : Taxa) {
    // A put-off edit may find that a taxon has gone. HoldsTaxon compares addresses only, so the
    // pointer is not followed before it is known to be held.
    if (!HoldsTaxon(info)) continue;
    if (Kind == TNameMenuKind::Group) {
      info->SetGpName(name);
      // The flag is derived anew from each group name, so moving a taxon from the outgroup to
      // another group also clears it.
      info->IsOutgroupMember = SameText(name, "outgroup");
    } else if (Kind == TNameMenuKind::Species) {
      info->SetSpName(name);
    } else {
      info->SetPopName(name);
    }
  }
  if (Kind == TNameMenuKind::Group) {
    d->GetOtuInfos()->IsDirty = true;
    Host().RefillTaxaGpsTree();
    ResetGroupCounts();
  }
  Changed();
}

void TSeqExplorerCore::AddGroup() {
  TD_InputSeqData* d = Data();
  if (!d || !d->GetOtuInfos()) return;
  AddGroupOf(MarkedTaxa());
}

// An empty list means that no row was marked, and the user is then asked for a range. Otherwise
// the taxa marked at the time of the command get the new group.
void TSeqExplorerCore::AddGroupOf(const std::vector<TOtuInfo*>& Taxa) {
  TD_InputSeqData* d = Data();
  if (!d || !d->GetOtuInfos()) return;
  if (!EditNowOrLater([this, Taxa] { AddGroupOf(Taxa); })) return;
  std::vector<TOtuInfo*> taxa;
  for (TOtuInfo* info : Taxa)
    if (HoldsTaxon(info)) taxa.push_back(info);
  std::string prompt = "Group Name (for selected taxa)";
  // This tests the list as passed in, not the filtered one: if the marked taxa have all gone
  // meanwhile, the range question still does not appear.
  if (Taxa.empty()) {
    // No row was marked: the rows are asked for now, as the grid shows them.
    prompt = "Group Name";
    std::string range;
    if (!Ask("Taxa in new group", "What taxa (or range) should be in the new group ex. 1-10", range)) return;
    int32_t first = 0, last = 0;
    // The header counts in FRowCount, so a grid of 11 rows accepts 1 to 10.
    if (!ParseRowRange(range, FRowCount - 1, first, last)) {
      Dialogs().MessageDlg(MsgInvalidRowRange, TMsgDlgType::mtWarning, {mbOK}, 0);
      return;
    }
    // The typed range becomes the marked range, which lets MarkedTaxa collect the taxa. It stays
    // marked even when the name box is then cancelled.
    FView.FNameRangeStart = first;
    FView.FNameRangeEnd = last;
    ResetGroupCounts();
    taxa = MarkedTaxa();
  }
  std::string name = taxa.empty() ? std::string() : taxa.front()->GetGpName();
  const TPromptGuard guard = BeforePrompt();
  if (!Ask("New Group", prompt, name)) {
    // The explorer may have gone while the box was open. No member may be used then, so this check
    // comes before the message and Changed.
    if (!guard.Lives()) return;
    Dialogs().MessageDlg("Group has not been added.", TMsgDlgType::mtWarning, {mbOK}, 0);
    Changed();
    return;
  }
  for (TOtuInfo* info : taxa) {
    info->SetGpName(name);
    info->IsOutgroupMember = SameText(name, "outgroup");
  }
  d->GetOtuInfos()->IsDirty = true;
  UpdateFixedColWidth();
  ResetGroupCounts();
  Changed();
}

void TSeqExplorerCore::AddSpecies() {
  TD_InputSeqData* d = Data();
  if (!d || !d->GetOtuInfos()) return;
  std::string name;
  if (!Ask("New Species", "New Species Name", name)) {
    Dialogs().MessageDlg("Species has not been added.", TMsgDlgType::mtWarning, {mbOK}, 0);
    return;
  }
  // A start below 1 means that no rows are marked. Otherwise both ends belong to the range, and
  // row r holds the taxon at r - 1.
  if (FView.FNameRangeStart < 1) return;
  for (int32_t r = FView.FNameRangeStart; r <= FView.FNameRangeEnd; ++r)
    if (TOtuInfo* info = d->GetOtuInfoAtRow(r - 1)) info->SetSpName(name);
  d->GetOtuInfos()->IsDirty = true;
  UpdateFixedColWidth();
  Changed();
}

void TSeqExplorerCore::AddPopulation() {
  TD_InputSeqData* d = Data();
  if (!d || !d->GetOtuInfos()) return;
  std::string name;
  if (!Ask("New Population", "New Population Name", name)) {
    Dialogs().MessageDlg("Population has not been added.", TMsgDlgType::mtWarning, {mbOK}, 0);
    return;
  }
  if (FView.FNameRangeStart < 1) return;
  // Marked rows 3 to 5 name the taxa at 2 to 4; a row without a taxon is passed over.
  for (int32_t r = FView.FNameRangeStart; r <= FView.FNameRangeEnd; ++r)
    if (TOtuInfo* info = d->GetOtuInfoAtRow(r - 1)) info->SetPopName(name);
  d->GetOtuInfos()->IsDirty = true;
  UpdateFixedColWidth();
  Changed();
}

void TSeqExplorerCore::EditGroups() {
  TD_InputSeqData* d = Data();
  if (!d || !d->GetOtuInfos()) return;
  if (!EditNowOrLater([this] { EditGroups(); })) return;
  Host().RefillTaxaGpsTree();
  int32_t index = GroupTagCheckedIndex();
  bool sourceChanged = false;
  const TPromptGuard guard = BeforePrompt();
  // The dialog hands back the chosen source in index and tells through sourceChanged whether it
  // differs. The guard is asked before any member is used again.
  if (!Host().ShowTaxaGpsDlg(index, sourceChanged) || !guard.Lives()) return;
  TAllOtuInfo& taxa = *d->GetOtuInfos();
  // IsDirty may also be set already by NameTaxa or AddGroupOf, which leave it up. Their changes
  // are then applied here even if the dialog changed nothing.
  if (taxa.IsDirty || sourceChanged) {
    std::unique_ptr<IPleaseWait> wait = Host().CreateWait();
    try {
      UpdateGroupTagMenuCheckedItem(index);
      if (wait) {
        wait->SetCaption(VER_ZOVA_WIN_CAPTION_PREFIX() + ": Updating...");
        wait->SetAction("Taxa/Groups");
        wait->Show();
      }
      ResetGroupCounts();
      // A changed source alone needs only new counts. The mark is cleared after ApplyUpdate has
      // returned, so an exception leaves it set and the next accepted dialog tries again.
      if (taxa.IsDirty) {
        ApplyUpdate();
        taxa.IsDirty = false;
      }
      FGroupSourceEnabled = d->HasAnyGeographicalInfo();
    } catch (const std::exception& e) {
      Dialogs().MessageDlg(std::string("Oh no! An error has occurred: ") + UserErrorText(e), TMsgDlgType::mtError,
                           {mbOK}, 0);
    }
    // Placed after the try block so that the wait box is also hidden when an error was caught.
    if (wait) wait->Hide();
  }
  Changed();
}

void TSeqExplorerCore::SetGroupItemClick(int32_t Index) {
  // UpdateGroupTagMenuCheckedItem sets this flag while it checks an item, so a click raised by
  // that change does not run as a user's choice.
  if (FUpdatingGroupTagMenus) return;
  TD_InputSeqData* d = Data();
  const auto& items = GroupTagItemNames();
  for (const char* name : items) FActions.SetChecked(name, false);
  if (d && d->GetOtuInfos() && Index >= 0 && Index < static_cast<int32_t>(items.size())) {
    if (!EditNowOrLater([this, Index] { SetGroupItemClick(Index); })) return;
    // The position in GroupTagItemNames is cast straight to the source, so that list and
    // TGroupTagIndex must keep the same order.
    d->GetOtuInfos()->SetGroupSource(static_cast<TGroupTagIndex>(Index));
    FActions.SetChecked(items[static_cast<size_t>(Index)], true);
    UpdateFixedColWidth();
  }
  ResetGroupCounts();
}

void TSeqExplorerCore::EnableDisableGroupTagItems() {
  const TD_InputSeqData* d = Data();
  if (!d || !d->GetOtuInfos()) return;
  bool group = false, species = false, population = false, continent = false, country = false, city = false;
  bool time = false, month = false, day = false, year = false;
  d->GetOtuInfos()->GetHasGeoInfoAllAtOnce(group, species, population, continent, country, city, time, month, day,
                                           year);
  // The flags follow the order of GroupTagItemNames, with year, month, day, time at the end,
  // unlike the order of the call above. More than ten names would read past the array.
  const bool flags[10] = {group, species, population, continent, country, city, year, month, day, time};
  const auto& items = GroupTagItemNames();
  for (size_t i = 0; i < items.size(); ++i) FActions.SetEnabled(items[i], flags[i]);
}

// The first checked item wins. A result of 0 can also mean that nothing is checked.
int32_t TSeqExplorerCore::GroupTagCheckedIndex() const {
  const auto& items = GroupTagItemNames();
  for (size_t i = 0; i < items.size(); ++i)
    if (FActions.Checked(items[i])) return static_cast<int32_t>(i);
  return 0;
}

void TSeqExplorerCore::UpdateGroupTagMenuCheckedItem(int32_t Index) {
  const auto& items = GroupTagItemNames();
  for (const char* name : items) FActions.SetChecked(name, false);
  FUpdatingGroupTagMenus = true;
  // The destructor lowers the flag on every way out, an exception included; left up, it would make
  // SetGroupItemClick ignore all later clicks.
  struct TClear {
    bool& Flag;
    ~TClear() { Flag = false; }
  } clear{FUpdatingGroupTagMenus};
  if (Index >= 0 && Index < static_cast<int32_t>(items.size()))
    FActions.SetChecked(items[static_cast<size_t>(Index)], true);
}

void TSeqExplorerCore::ClearGroupCountsList() { FGroupCounts.reset(); }

// The old counts are dropped first, so without data the list stays empty instead of showing counts
// of data no longer there.
void TSeqExplorerCore::ResetGroupCounts() {
  ClearGroupCountsList();
  if (const TD_InputSeqData* d = Data()) FGroupCounts = d->GetGroupCounts();
  Changed();
}

}  // namespace zova
