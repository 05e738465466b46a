#pragma once
// The state and rules of the service taxon search dialog: the target taxa,
// one search text and one result list per taxon, the results shown, the
// apply text, and the searches by name or NCBI id on request workers. The
// dialog (ui/) shows this state and forwards its commands. User-interface
// thread only.
//
// The dialog owns the result lists: a list replaced by a newer search of its
// taxon, or dropped by SetTaxaNames, is freed with its records. A search's
// results belong to the taxon it was started for, whatever is selected when
// it ends; results of a search started before SetTaxaNames are dropped.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/string_list.h"
#include "divtime/chronora_records.h"

namespace zova {

class TChronoraApiThread;

inline constexpr char MsgSelectTarget[] = "Please select a target sequence from the drop down list.";
inline constexpr char MsgSpecifySearchTerm[] = "Please specify a search term.";

// The count text of a search: no result, one, or n results.
std::string ChronoraNameSearchLabel(const std::string& Query, int32_t Count);

class TChronoraNameSearch {
 public:
  TChronoraNameSearch();
  ~TChronoraNameSearch();
  TChronoraNameSearch(const TChronoraNameSearch&) = delete;
  TChronoraNameSearch& operator=(const TChronoraNameSearch&) = delete;

  void Initialize(int32_t NodeCount);
  // The target taxa; Index is selected. Search texts typed earlier are kept;
  // every stored result list is dropped.
  void SetTaxaNames(const TStringList& Names, int32_t Index);
  // The editor focused a leaf: select its taxon and show its stored results.
  void SetFocusedTaxon(int32_t Index);
  // The user chose a target (-1: none).
  void TargetChanged(int32_t Index);
  void SetSearchText(const std::string& Text) { SearchText = Text; }
  // Runs a search for SearchText (an integer is an NCBI id).
  void NameSearchActionExecute();
  // Looks Id up for taxon TaxonIndex.
  void NcbiIdSearch(int32_t Id, int32_t TaxonIndex);
  // The user chose result row Row (0-based over the results).
  void SelectRow(int32_t Row);
  // Applies the chosen row. FromSave: the Save command (asks differently).
  // True when the dialog should hide (not kept on top).
  bool ApplyNameActionExecute(bool FromSave = false);

  // ---- what the dialog shows ----
  const std::vector<std::string>& Targets() const { return FTargets; }
  int32_t TargetIndex() const { return FTarget; }
  const TChronoraTaxonDataList* CurrentResults() const { return FCurrent; }
  int32_t SelectedRow = -1;
  std::string SearchText;
  std::string Feedback;
  std::string ApplyCaption = "No Search Results Available";
  bool ApplyEnabled = false;
  bool Searching = false;
  bool KeepOnTop = false;
  std::string CurrentQuery;
  const std::string& Query(int32_t Taxon) const { return FQueries.at(static_cast<size_t>(Taxon)); }

  // ---- the host's ----
  TUpdateChronoraDataProc UpdateChronoraDataProc;
  std::function<void()> OnChange;
  // An id search ended: the dialog shows itself when hidden.
  std::function<void()> OnShowRequest;
  // Starts a prepared request worker (tests may run it their own way).
  std::function<void(TChronoraApiThread*)> StartThread;

  // The done handler of a search (public for the worker's handler).
  void SearchThreadDone(TChronoraApiThread& Thread, int32_t Taxon, int32_t Generation, bool IdSearch);

 private:
  void ClearCurrentSearchResult();
  void DisableApply();
  void SetApplyCaption(const std::string& Name, const std::string& Target);
  void ShowStored(bool FromSecond);
  void Launch(const std::string& RequestText, bool IdSearch);
  void Changed();

  std::vector<std::string> FTargets;
  std::vector<std::string> FQueries;
  std::vector<TChronoraTaxonDataList> FResultLists;
  int32_t FTarget = -1;
  const TChronoraTaxonDataList* FCurrent = nullptr;
  int32_t FGeneration = 0;
  int32_t FRunning = 0;
  std::shared_ptr<TChronoraNameSearch*> FAlive;
};

}  // namespace zova
