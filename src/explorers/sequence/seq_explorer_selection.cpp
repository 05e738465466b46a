// TSeqExplorerCore: selecting taxa by group rules and dates, sorting them
// and moving them to the top or bottom.

#include <algorithm>

#include "common/error_handling.h"
#include "common/errors.h"
#include "common/string_list.h"
#include "common/string_utils.h"
#include "data/input_seq_data.h"
#include "data/otu_info.h"
#include "explorers/sequence/seq_explorer_core.h"
#include "platform/dialogs.h"

namespace zova {

namespace {
// One parser for the whole program, created on first use, so it does not depend on the order in
// which static objects are set up. An empty one is reported when a date search is asked for.
TTipDateParser& InstalledTipDateParser() {
  static TTipDateParser parser;
  return parser;
}
}  // namespace

// Hands back the parser it replaces, so a caller can install one for a while and restore the old
// one after.
TTipDateParser SetTipDateParser(TTipDateParser Parser) {
  TTipDateParser previous = std::move(InstalledTipDateParser());
  InstalledTipDateParser() = std::move(Parser);
  return previous;
}

// The selection methods below change only the taxa's IsUsed flags, directly or through the data
// set, and end here so that the view follows. IsDirty has to stay set during ApplyUpdate and is
// cleared only after it.
void TSeqExplorerCore::AfterTaxaSelectionChanged() {
  TD_InputSeqData* d = Data();
  if (!d || !d->GetOtuInfos()) return;
  // The selection decides the site classes, so the highlight is computed again.
  d->GetOtuInfos()->IsDirty = true;
  ApplyUpdate();
  d->GetOtuInfos()->IsDirty = false;
  Changed();
}

void TSeqExplorerCore::UnselectSmallGroups() {
  TD_InputSeqData* d = Data();
  if (!d || !d->GetOtuInfos()) return;
  // When the edit cannot be made now, the whole method is run again later by the lambda. So
  // nothing but checks may stand before this line, and the data are looked up afresh on the second
  // run. The other edits below follow the same pattern.
  if (!EditNowOrLater([this] { UnselectSmallGroups(); })) return;
  const std::optional<int32_t> n = AskPositive("Group Size", "Minimum Number of Taxa");
  if (!n) return;
  // The group counts are built on first need.
  if (!FGroupCounts) ResetGroupCounts();
  for (const auto& info : d->GetOtuInfos()->Items()) {
    if (!info) continue;
    const std::string group = info->GetGpName();
    // Groups are looked up by the first 255 characters of their name. Taxa without a group, or
    // whose group is not in the list, get null and keep their selection.
    const TGroupCount* count = group.empty() ? nullptr : FGroupCounts->Find(group.substr(0, 255));
    // With a minimum of 3, a group of 2 is unselected and a group of 3 stays as it is. Nothing is
    // ever selected here.
    if (count && count->Count < *n) info->IsUsed = false;
  }
  AfterTaxaSelectionChanged();
}

void TSeqExplorerCore::UnselectUngrouped() {
  TD_InputSeqData* d = Data();
  if (!d || !d->GetOtuInfos()) return;
  if (!EditNowOrLater([this] { UnselectUngrouped(); })) return;
  TAllOtuInfo& taxa = *d->GetOtuInfos();
  // A group name made only of blanks counts as no group.
  for (const auto& info : taxa.Items())
    if (info && TrimView(info->GetGpName()).empty()) info->IsUsed = false;
  // If no taxon is left selected, the first one is selected again, so the selection does not end
  // up empty.
  if (taxa.GetNoOfSelOtus() == 0 && taxa.GetNoOfOtus() > 0) taxa.GetOtuInfo(0)->IsUsed = true;
  AfterTaxaSelectionChanged();
}

void TSeqExplorerCore::SelectLargestGroups() {
  TD_InputSeqData* d = Data();
  if (!d || !d->GetOtuInfos()) return;
  if (!EditNowOrLater([this] { SelectLargestGroups(); })) return;
  const std::optional<int32_t> n = AskPositive("Number of Groups", "Maximum Number of Groups");
  if (!n) return;
  try {
    const std::unique_ptr<THashList<TGroupCount>> kept = d->GetLargestGroups(*n);
    for (const auto& info : d->GetOtuInfos()->Items()) {
      if (!info) continue;
      const std::string group = info->GetGpName();
      // Sets the flag both ways: members of a kept group become selected even if they were not,
      // and all others, ungrouped taxa included, are unselected.
      info->IsUsed = !group.empty() && kept->Find(group.substr(0, 255)) != nullptr;
    }
  } catch (const std::exception& e) {
    Dialogs().MessageDlg(std::string("Application Error when auto-selecting groups: ") + UserErrorText(e),
                         TMsgDlgType::mtError, {mbOK}, 0);
  }
  // Runs after an error too, since some flags may already have changed and the view has to match
  // them.
  AfterTaxaSelectionChanged();
}

void TSeqExplorerCore::SelectOneFromEachGroup() {
  TD_InputSeqData* d = Data();
  if (!d) return;
  if (!EditNowOrLater([this] { SelectOneFromEachGroup(); })) return;
  d->SelectFirstInEachGroup();
  AfterTaxaSelectionChanged();
}

// Selects at once when all taxa have dates. Otherwise it starts a search for dates in the taxon
// names, and ParseTipDatesDone makes the selection when that ends.
void TSeqExplorerCore::SelectEarliestDatedSeqInEachGroup() {
  TD_InputSeqData* d = Data();
  if (!d || !d->GetOtuInfos()) return;
  if (d->GetOtuInfos()->AllOtusHaveDateInfo()) {
    SelectEarliestDatedSequenceInEachGroup();
    return;
  }
  // Only one date search runs at a time, because starting another would drop the first one below.
  if (TipDateSearchRunning()) {
    Dialogs().MessageDlg(MsgTipDateSearchRunning, TMsgDlgType::mtInformation, {mbOK}, 0);
    return;
  }
  std::string format = "yyyymmdd";
  if (!Ask("ZOVA can try to find date information in sequence names", "Please provide the date format for timestamps",
           format))
    return;
  const TTipDateParser& parser = InstalledTipDateParser();
  if (!parser) {
    Dialogs().MessageDlg(MsgTipDateParserNotInstalled, TMsgDlgType::mtError, {mbOK}, 0);
    return;
  }
  // The names are taken now; the search reads nothing else of the data.
  std::vector<std::string> names;
  if (const std::unique_ptr<TStringList> list = d->GetTaxaNamesList())
    for (int32_t i = 0; i < list->Count(); ++i) names.push_back(list->Get(i));
  // The old search and its stored end are cleared before the parser is called, since the new
  // search may report its end during that very call.
  FTipDateSearch.reset();
  FTipDateSearchDone = false;
  FTipDateEnd.reset();
  FTipDateSearch = parser(std::move(names), format, [this](bool Cancelled, bool Success, const std::string& LogText) {
    FTipDateSearchDone = true;
    // A search that ends before it is handed over is finished below.
    if (!FTipDateSearch) {
      // FTipDateSearch is still null while the parser call runs. The end is kept until the search
      // has been assigned, because ParseTipDatesDone needs it to hand over the dates.
      FTipDateEnd = TTipDateEnd{Cancelled, Success, LogText};
      return;
    }
    ParseTipDatesDone(Cancelled, Success, LogText);
  });
  if (FTipDateEnd) {
    // Copied and reset first, so that no member has to be read once ParseTipDatesDone has been
    // called.
    const TTipDateEnd end = *FTipDateEnd;
    FTipDateEnd.reset();
    // Its last step; the explorer may have gone in its messages.
    ParseTipDatesDone(end.Cancelled, end.Success, end.LogText);
    return;
  }
  Changed();
}

// If the edit has to wait, the lambda keeps its own copy of LogText, as the caller's string may be
// gone by then. A cancelled search changes neither dates nor selection.
void TSeqExplorerCore::ParseTipDatesDone(bool Cancelled, bool Success, const std::string& LogText) {
  if (FDestroying) return;
  // Giving the dates is an edit of the data.
  if (!EditNowOrLater([this, Cancelled, Success, LogText] { ParseTipDatesDone(Cancelled, Success, LogText); })) return;
  TD_InputSeqData* d = Data();
  // The explorer may go with its data while a message is open.
  const std::weak_ptr<int> alive = FAlive;
  if (Cancelled) {
    Dialogs().MessageDlg("Timestamp search in sequence names aborted", TMsgDlgType::mtInformation, {mbOK}, 0);
    if (!alive.expired()) Changed();
    return;
  }
  // Dates are handed over before Success is looked at. An unsuccessful search only adds a warning,
  // and the selection below still follows.
  if (d && d->GetOtuInfos() && FTipDateSearch) FTipDateSearch->AssignTipDates(*d->GetOtuInfos());
  if (!Success) {
    Dialogs().MessageDlg("Searching for timestamps in sequence names returned the following messsage: " + LogText,
                         TMsgDlgType::mtWarning, {mbOK}, 0);
    if (alive.expired()) return;
  }
  SelectEarliestDatedSequenceInEachGroup();
  Changed();
}

void TSeqExplorerCore::SelectEarliestDatedSequenceInEachGroup() {
  TD_InputSeqData* d = Data();
  if (!d) return;
  if (!EditNowOrLater([this] { SelectEarliestDatedSequenceInEachGroup(); })) return;
  try {
    const std::unique_ptr<THashList<TOtuInfoList>> groups = d->GetGroupsSortedByTime();
    for (int32_t g = 0; g < groups->Count(); ++g) {
      TOtuInfoList& members = *groups->Items(g);
      // A group without any selected member is left out of the selection as a whole.
      if (std::none_of(members.begin(), members.end(), [](const TOtuInfo* I) { return I->IsUsed; })) continue;
      bool chosen = false;
      for (TOtuInfo* info : members) {
        // The members come sorted by time, so the first one with a date is kept and the rest are
        // unselected. Members undated, 2001 and 2003 leave only 2001, even if it was not selected
        // before. A group without dates ends with none selected.
        info->IsUsed = !chosen && info->GetHasDateInfo();
        chosen = chosen || info->IsUsed;
      }
    }
  } catch (const std::exception& e) {
    Dialogs().MessageDlg(
        std::string("Application error when selecting earliest dated grouped sequences: ") + UserErrorText(e),
        TMsgDlgType::mtError, {mbOK}, 0);
  }
  AfterTaxaSelectionChanged();
}

// ---- Order ----

void TSeqExplorerCore::AfterSort() {
  // The sorts reorder the taxon list; the rows on screen follow only once the display order is
  // rebuilt.
  RebuildDisplayOrder();
  FView.ViewChanged = true;
  Changed();
}

// Makes the four items exclusive: the named one is checked and the others are unchecked. An empty
// name unchecks them all.
void TSeqExplorerCore::SetSortItemChecked(const std::string& ItemName) {
  for (const char* name :
       {"DispSortBySeqNameItem", "DispSortByGpItem", "ByGpAndSeqNamesItem", "AsperTaxaGroupOrganizerItem"})
    FActions.SetChecked(name, ItemName == name);
}

void TSeqExplorerCore::SortSequences(const std::string& ItemName) {
  TD_InputSeqData* d = Data();
  if (!d || !d->GetOtuInfos()) return;
  if (!EditNowOrLater([this, ItemName] { SortSequences(ItemName); })) return;
  TAllOtuInfo& taxa = *d->GetOtuInfos();
  // All check marks go first, so an unknown item name returns below with none checked and the
  // order unchanged.
  SetSortItemChecked({});
  if (ItemName == "DispSortBySeqNameItem")
    taxa.SortByTaxaNameAsc();
  else if (ItemName == "DispSortByGpItem")
    taxa.SortByGroupNameAsc();
  else if (ItemName == "ByGpAndSeqNamesItem")
    taxa.SortByGroupAndTaxaName();
  else if (ItemName == "AsperTaxaGroupOrganizerItem")
    // The item reads "Restore Input Order", so that is what it does.
    taxa.SortByInputOrder();
  else
    return;
  SetSortItemChecked(ItemName);
  AfterSort();
}

// Sorts without touching the check marks, which only SortSequences sets; so do the sorts that
// follow.
void TSeqExplorerCore::SortByNameAsc() {
  if (!Data() || !Data()->GetOtuInfos()) return;
  if (!EditNowOrLater([this] { SortByNameAsc(); })) return;
  Data()->GetOtuInfos()->SortByTaxaNameAsc();
  AfterSort();
}

void TSeqExplorerCore::SortByNameDesc() {
  if (!Data() || !Data()->GetOtuInfos()) return;
  if (!EditNowOrLater([this] { SortByNameDesc(); })) return;
  Data()->GetOtuInfos()->SortByTaxaNameDes();
  AfterSort();
}

void TSeqExplorerCore::SortBySimilarityToFirstSequence() {
  if (!Data() || !Data()->GetOtuInfos()) return;
  if (!EditNowOrLater([this] { SortBySimilarityToFirstSequence(); })) return;
  TAllOtuInfo& taxa = *Data()->GetOtuInfos();
  // Counted anew before each sort, because the sequence shown first, to which the others are
  // compared, changes with the order.
  taxa.CountDifferencesFromFirstVisibleSequence();
  taxa.SortBySimilarityToFirstOtu();
  AfterSort();
}

void TSeqExplorerCore::SortByTaxaGpsDlg() {
  if (!Data() || !Data()->GetOtuInfos()) return;
  if (!EditNowOrLater([this] { SortByTaxaGpsDlg(); })) return;
  Data()->GetOtuInfos()->SortByTaxaGpsDlg();
  AfterSort();
}

void TSeqExplorerCore::RestoreInputOrder() {
  if (!Data() || !Data()->GetOtuInfos()) return;
  if (!EditNowOrLater([this] { RestoreInputOrder(); })) return;
  Data()->GetOtuInfos()->SortByInputOrder();
  AfterSort();
}

void TSeqExplorerCore::MoveToTop(int32_t ARow) {
  TD_InputSeqData* d = Data();
  // Row 0 is the header, so taxa start at row 1. The row is turned into its taxon right away,
  // because a delayed edit could find another taxon in that row.
  if (!d || !d->GetOtuInfos() || ARow < 1 || ARow > d->GetNoOfTaxa() || ARow >= FRowCount) return;
  MoveTaxonToEnd(TaxonAtRow(ARow), true);
}

void TSeqExplorerCore::MoveToBottom(int32_t ARow) {
  TD_InputSeqData* d = Data();
  if (!d || !d->GetOtuInfos() || ARow < 1 || ARow > d->GetNoOfTaxa() || ARow >= FRowCount) return;
  MoveTaxonToEnd(TaxonAtRow(ARow), false);
}

void TSeqExplorerCore::MoveTaxonToEnd(TOtuInfo* Taxon, bool Top) {
  // Checked again on a delayed run, when the taxon may no longer be in the data. The search below
  // has no end of its own and relies on this check to stop.
  if (!HoldsTaxon(Taxon)) return;
  if (!EditNowOrLater([this, Taxon, Top] { MoveTaxonToEnd(Taxon, Top); })) return;
  TAllOtuInfo& taxa = *Data()->GetOtuInfos();
  int32_t index = 0;
  while (taxa.GetOtuInfo(index) != Taxon) ++index;
  // With 5 taxa, the top is index 0 and the bottom index 4.
  taxa.Move(index, Top ? 0 : taxa.GetNoOfOtus() - 1);
  AfterSort();
}

}  // namespace zova
