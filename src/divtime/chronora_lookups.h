#pragma once
// The divergence-time service inside the calibration editor: taxa of the
// tree mapped to service taxa (one record per taxon, shown as the leaf's
// mapped name), the look-up of an internal node's published time, and the
// accepted estimate turned into a calibration. It owns the state of the two
// service windows (the taxon search and the time look-up panel) and asks the
// editor's window to show or hide them. User-interface thread only.
//
// Tree Explorer node numbers: taxa 1..n, internal nodes n+1..2n-1; a node's
// two lineages are read from the editor's tree data.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "divtime/chronora_name_search.h"
#include "divtime/chronora_records.h"
#include "divtime/chronora_time_search.h"

namespace zova {

class TCalibrationEditor;

inline constexpr char MsgResolveNamesFirst[] =
    "The time search requires that at least 1 taxon name from each descendant lineage has been resolved. Please use "
    "the name search tool first.";
inline constexpr char MsgSelectInternalNode[] = "Please select an internal node for the time estimate search";
inline constexpr char MsgMapBothLineages[] =
    "The time search requires that at least 1 taxon name from each descendant lineage has been resolved. Please use "
    "the \"Map NCBI ID\" action on tip names first.";
inline constexpr char MsgTwoDistinctTaxa[] =
    "The time search requires at least 2 \"distinct\" taxa. Please use the \"Map NCBI ID\" action to update the name "
    "mappings.";

// The two service windows, and where the editor's window puts one it shows.
enum class TChronoraTool : uint8_t { SearchDlg, CalibrationDlg };
enum class TChronoraPlacement : uint8_t {
  Own,          // where it was
  BelowEditor,  // the editor's top + 300, left + 40
  EditorRight,  // the editor's top + 300, right edge - the window's width + 30
  NearEditor    // the editor's top + 150, left + 25
};

// The enabling of the service items of the tree's context menu.
struct TChronoraMenuState {
  // "Map NCBI ID": a leaf is focused, or an internal node with a leaf not
  // mapped yet (the search opens on that leaf), so that the names a time
  // search needs can be mapped from the node it is wanted for.
  bool MapName = false;
  bool EditId = false;     // "Set/Edit NCBI Id": a leaf is focused
  bool FetchTime = false;  // "Fetch Time from Chronora": no leaf is focused
  bool ClearName = false;  // "Clear Mapped Name": a focused leaf with a record
  bool ClearAll = false;   // "Clear All Mapped Names": any record
};

class TChronoraLookups {
 public:
  explicit TChronoraLookups(TCalibrationEditor& Editor);
  ~TChronoraLookups();

  // The analysis's taxa changed: one empty record slot per taxon.
  void ResetTaxa(int32_t Count);
  // The taxa's species names in the data, by taxon index ("" for none): a
  // node's map gives them to its records.
  void SetSpeciesNames(std::vector<std::string> Names) { FSpeciesNames = std::move(Names); }
  const TChronoraTaxonData* TaxonData(int32_t Index) const;
  int32_t ChronoraTaxonDataCount() const;
  bool HasChronoraData() const { return ChronoraTaxonDataCount() > 0; }
  // The map a service calibration was made from (by Tree Explorer node).
  const TChronoraMap* CalibrationMap(int32_t Node) const;

  TChronoraMenuState MenuState() const;

  // ---- the context-menu commands ----
  void ChronoraNameSearchActionExecute();
  void ChronoraTimeSearchActionExecute();
  void EditNcbiIdActionExecute();
  void ClearNameMapActionExecute();
  void ClearAllMappedNamesActionExecute();
  // ---- the windows' callbacks and the driver's calls ----
  void UpdateChronoraTaxonData(const TChronoraTaxonData& Record);
  void UpdateChronoraMap(const TChronoraMap& Map);
  void NodeFocusedChangeNotify();
  void RefreshChronoraTools();
  void CloseChronoraTools();
  // The records of the taxa below the focused internal node, by lineage.
  std::unique_ptr<TChronoraMap> GetChronoraMapForFocusedNode() const;

  // The windows' state; null until first used.
  TChronoraNameSearch* NameSearch() const { return FNameSearch.get(); }
  TChronoraTimeSearch* TimeSearch() const { return FTimeSearch.get(); }

  // The editor's window: shows, hides and answers whether a tool is shown.
  std::function<void(TChronoraTool, TChronoraPlacement)> ShowTool;
  std::function<void(TChronoraTool)> HideTool;
  std::function<bool(TChronoraTool)> ToolShown;
  // A taxon's record changed (null: cleared), for a driver that keeps them.
  std::function<void(int32_t Index, const TChronoraTaxonData* Record)> OnTaxonDataChanged;

 private:
  int32_t FocusedTaxon() const;
  int32_t FirstLeafWithoutMappedName(int32_t Node) const;
  void Leaves(int32_t DataNode, std::vector<int32_t>& Out) const;
  std::unique_ptr<TChronoraMap> MapForNode(int32_t Node) const;
  bool InitializeChronoraTools();
  void InitializeChronoraSearchDlg(int32_t Taxon);
  void ClearTaxon(int32_t Index);
  bool Shown(TChronoraTool Tool) const { return ToolShown && ToolShown(Tool); }
  void Show(TChronoraTool Tool, TChronoraPlacement Where) {
    if (ShowTool) ShowTool(Tool, Where);
  }

  TCalibrationEditor& FEditor;
  std::vector<std::unique_ptr<TChronoraTaxonData>> FTaxa;
  std::map<int32_t, std::unique_ptr<TChronoraMap>> FCalibrationMaps;
  std::vector<std::string> FSpeciesNames;
  std::unique_ptr<TChronoraNameSearch> FNameSearch;
  std::unique_ptr<TChronoraTimeSearch> FTimeSearch;
};

}  // namespace zova
