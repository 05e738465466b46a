/*
 * Holds the state of the taxon search window: the target taxa, the last query and result list of
 * each, and the row chosen. A search runs on a worker thread, and its handler returns to
 * SearchThreadDone, which stores the list under the taxon it was started for. Applying a row
 * passes its record to UpdateChronoraDataProc, which has to be set by then. SetTaxaNames has to
 * come before a search, since without targets there is nothing to search for. FCurrent points into
 * FResultLists, so it must be reset whenever those lists are rebuilt.
 */
#include "divtime/chronora_name_search.h"

#include <fmt/format.h>

#include "common/error_handling.h"
#include "common/errors.h"
#include "common/number_format.h"
#include "common/string_utils.h"
#include "divtime/chronora_api.h"
#include "platform/dialogs.h"

namespace zova {

std::string ChronoraNameSearchLabel(const std::string& Query, int32_t Count) {
  if (Count <= 0) return fmt::format("The search for \"{}\" returned no results.", Query);
  if (Count == 1) return fmt::format("The search for \"{}\" returned 1 result.", Query);
  return fmt::format("The search for \"{}\" returned {} results. Please select the preferred result to apply.", Query,
                     Count);
}

// FAlive is the sign of life for running workers: their handlers hold weak references to it, which
// expire when this object is destroyed.
TChronoraNameSearch::TChronoraNameSearch() : FAlive(std::make_shared<TChronoraNameSearch*>(this)) {
  StartThread = [](TChronoraApiThread* t) { t->Start(); };
}

TChronoraNameSearch::~TChronoraNameSearch() = default;

void TChronoraNameSearch::Changed() {
  if (OnChange) OnChange();
}

void TChronoraNameSearch::Initialize(int32_t /*NodeCount*/) {
  FCurrent = nullptr;
  SelectedRow = -1;
  Feedback = "Select a \"Target Sequence\" and \"Search\" by name or ID";
  // A worker may still be running from before, so the flag follows the count instead of being
  // switched off.
  Searching = FRunning > 0;
  DisableApply();
  Changed();
}

void TChronoraNameSearch::DisableApply() {
  ApplyEnabled = false;
  SelectedRow = -1;
}

void TChronoraNameSearch::ClearCurrentSearchResult() {
  FCurrent = nullptr;
  DisableApply();
  Feedback.clear();
  ApplyCaption = "No Search Results Available";
}

void TChronoraNameSearch::SetApplyCaption(const std::string& Name, const std::string& Target) {
  ApplyEnabled = true;
  ApplyCaption = fmt::format("Apply \"{}\" to \"{}\"", Name, Target);
}

void TChronoraNameSearch::SetTaxaNames(const TStringList& Names, int32_t Index) {
  FTargets = Names.ToVector();
  for (size_t i = FQueries.size(); i < FTargets.size(); ++i) FQueries.push_back(FTargets[i]);
  FResultLists.clear();
  FResultLists.resize(FTargets.size());
  // Marks searches still running as outdated, so SearchThreadDone drops their results instead of
  // filing them under a taxon of the new list.
  ++FGeneration;
  // FCurrent may still point into the lists just cleared, so it has to be reset before anything
  // reads it.
  ClearCurrentSearchResult();
  // An index out of range selects the first taxon, or -1 when there are no names.
  FTarget = Index >= 0 && Index < static_cast<int32_t>(FTargets.size()) ? Index : (FTargets.empty() ? -1 : 0);
  SearchText = FTarget >= 0 ? FQueries[static_cast<size_t>(FTarget)] : "";
  Changed();
}

// Needs a valid FTarget with a non-empty list. Picks the row applied earlier, or row 0 if none is
// marked. FromSecond may skip row 0 because that is the default anyway: a mark on row 2 gives 2
// either way.
void TChronoraNameSearch::ShowStored(bool FromSecond) {
  TChronoraTaxonDataList& List = FResultLists[static_cast<size_t>(FTarget)];
  FCurrent = &List;
  int32_t Row = 0;
  for (size_t i = FromSecond ? 1 : 0; i < List.size(); ++i)
    if (List[i]->Selected) {
      Row = static_cast<int32_t>(i);
      break;
    }
  SelectedRow = Row;
  const TChronoraTaxonData& r = *List[static_cast<size_t>(Row)];
  SearchText = r.GetSearchString();
  SetApplyCaption(r.ChronoraName, r.OtuName);
}

// An index out of range changes nothing here, whereas TargetChanged then clears the target.
// Without stored results the text becomes the taxon's own name, not its last query.
void TChronoraNameSearch::SetFocusedTaxon(int32_t Index) {
  if (Index < 0 || Index >= static_cast<int32_t>(FTargets.size())) return;
  FTarget = Index;
  if (!FResultLists[static_cast<size_t>(Index)].empty()) {
    ShowStored(true);
    Feedback = ChronoraNameSearchLabel(SearchText, static_cast<int32_t>(FCurrent->size()));
  } else {
    FCurrent = nullptr;
    SearchText = FTargets[static_cast<size_t>(Index)];
    DisableApply();
    Feedback.clear();
  }
  Changed();
}

void TChronoraNameSearch::TargetChanged(int32_t Index) {
  ClearCurrentSearchResult();
  if (Index < 0 || Index >= static_cast<int32_t>(FTargets.size())) {
    FTarget = -1;
    return Changed();
  }
  FTarget = Index;
  SearchText = FQueries[static_cast<size_t>(Index)];
  if (!FResultLists[static_cast<size_t>(Index)].empty()) ShowStored(false);
  Changed();
}

void TChronoraNameSearch::Launch(const std::string& RequestText, bool IdSearch) {
  Searching = true;
  try {
    auto* t = new TChronoraApiThread;
    if (IdSearch)
      t->InitializeForNcbiIdSearch(RequestText);
    else
      t->InitializeForNameSearch(RequestText);
    std::weak_ptr<TChronoraNameSearch*> Alive = FAlive;
    // Taken at the start, because the user may choose another target or the taxa may be replaced
    // before the reply arrives.
    const int32_t Taxon = FTarget, Generation = FGeneration;
    t->OnTerminate = [Alive, Taxon, Generation, IdSearch](TZOVAThread* Sender) {
      // If the window's state is gone by now, the result is simply dropped.
      if (auto Self = Alive.lock())
        (*Self)->SearchThreadDone(*static_cast<TChronoraApiThread*>(Sender), Taxon, Generation, IdSearch);
    };
    // Counted before the start, so that the handler always finds its own search in the count when
    // it lowers it.
    ++FRunning;
    Changed();
    StartThread(t);
  } catch (const std::exception& e) {
    Feedback = std::string("An error has been encountered: ") + UserErrorText(e);
    Searching = FRunning > 0;
    Changed();
  }
}

void TChronoraNameSearch::NameSearchActionExecute() {
  ClearCurrentSearchResult();
  if (FTarget < 0) {
    Feedback = MsgSelectTarget;
    return Changed();
  }
  if (Trim(SearchText).empty()) {
    Feedback = MsgSpecifySearchTerm;
    return Changed();
  }
  CurrentQuery = SearchText;
  // Remembered per taxon, so that TargetChanged can show the query again.
  FQueries[static_cast<size_t>(FTarget)] = CurrentQuery;
  int32_t Id = 0;
  // Text that reads as a whole number is searched as an id: "9606" goes to the id search, "Homo
  // sapiens" to the name search.
  if (TryStrToInt(CurrentQuery, Id))
    Launch(std::to_string(Id), true);
  else
    Launch(CurrentQuery, false);
}

void TChronoraNameSearch::NcbiIdSearch(int32_t Id, int32_t TaxonIndex) {
  ClearCurrentSearchResult();
  SearchText = std::to_string(Id);
  if (TaxonIndex < 0 || TaxonIndex >= static_cast<int32_t>(FTargets.size())) {
    Feedback = MsgSelectTarget;
    return Changed();
  }
  FTarget = TaxonIndex;
  // The taxon's name, not the id, is kept as the query, so the captions and labels made from it
  // later name the taxon.
  CurrentQuery = FTargets[static_cast<size_t>(TaxonIndex)];
  Launch(std::to_string(Id), true);
}

void TChronoraNameSearch::SearchThreadDone(TChronoraApiThread& Thread, int32_t Taxon, int32_t Generation,
                                           bool IdSearch) {
  // Has to precede the early return below, or a dropped search would leave the window showing that
  // it is still searching.
  --FRunning;
  Searching = FRunning > 0;
  // Results of a search made for taxa since replaced are dropped (freed with the thread).
  if (Generation != FGeneration || Taxon < 0 || Taxon >= static_cast<int32_t>(FTargets.size())) return Changed();
  // When the user has moved to another target, the results are still stored for their taxon but
  // the display is left alone.
  const bool Shown = Taxon == FTarget;
  if (Thread.IsSuccess && !Thread.TaxaResults.empty()) {
    for (auto& r : Thread.TaxaResults) {
      // The index tells the receiver of an applied record which taxon it belongs to; the reply
      // itself cannot know it.
      r->OtuIndex = Taxon;
      r->SetOtuName(FTargets[static_cast<size_t>(Taxon)]);
    }
    // The list it replaces is freed here.
    FResultLists[static_cast<size_t>(Taxon)] = std::move(Thread.TaxaResults);
    if (Shown) {
      FCurrent = &FResultLists[static_cast<size_t>(Taxon)];
      const int32_t n = static_cast<int32_t>(FCurrent->size());
      Feedback = ChronoraNameSearchLabel(Thread.Query, n);
      const TChronoraTaxonData& First = *FCurrent->front();
      // A single result is selected at once. With 3 results the row stays -1, and applying asks
      // for a choice first, although the caption already names the first one.
      SelectedRow = n == 1 ? 0 : -1;
      if (IdSearch) SearchText = First.Synonym;
      SetApplyCaption(First.ChronoraName, First.OtuName);
    }
  } else if (Shown) {
    // An empty message means that the search ended without finding anything; otherwise the failure
    // text is shown.
    Feedback = Thread.Msg.empty() ? ChronoraNameSearchLabel(Thread.Query, 0)
                                  : fmt::format("The search for \"{}\" failed with the following message: {}",
                                                Thread.Query, Thread.Msg);
  }
  // Asked for after a failure too, so that the user sees the feedback.
  if (IdSearch && OnShowRequest) OnShowRequest();
  Changed();
}

void TChronoraNameSearch::SelectRow(int32_t Row) {
  if (!FCurrent || Row < 0 || Row >= static_cast<int32_t>(FCurrent->size())) return;
  SelectedRow = Row;
  const TChronoraTaxonData& r = *(*FCurrent)[static_cast<size_t>(Row)];
  SearchText = r.GetSearchString();
  SetApplyCaption(r.ChronoraName, CurrentQuery);
  Changed();
}

// Returns true when the window may close, that is, after a record was applied and KeepOnTop is
// off. Without a valid row, a call from saving puts the hint in the feedback line rather than in a
// message box.
bool TChronoraNameSearch::ApplyNameActionExecute(bool FromSave) {
  if (!UpdateChronoraDataProc) throw EZovaError("Application error: missing UpdateChronoraDataProc");
  const int32_t n = FCurrent ? static_cast<int32_t>(FCurrent->size()) : 0;
  if (SelectedRow < 0 || SelectedRow >= n) {
    if (FromSave) {
      Feedback = "Please select a search result to apply";
      Changed();
    } else {
      Dialogs().ShowMessage(n == 0 ? "Please execute a new search to find a taxon name to apply"
                                   : "Please select a taxon name search result to apply.");
    }
    return false;
  }
  Feedback = ChronoraNameSearchLabel(CurrentQuery, n);
  TChronoraTaxonDataList& List = FResultLists[static_cast<size_t>(FTarget)];
  // Leaves one marked row per list, the one ShowStored selects when the taxon is visited again.
  for (auto& r : List) r->Selected = false;
  List[static_cast<size_t>(SelectedRow)]->Selected = true;
  UpdateChronoraDataProc(*List[static_cast<size_t>(SelectedRow)]);
  Changed();
  return !KeepOnTop;
}

}  // namespace zova
