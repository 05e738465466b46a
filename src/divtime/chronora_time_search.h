#pragma once
// The state and rules of the service time look-up panel: one stored map per
// tree node, the map shown, the MRCA time search on a request worker, the
// texts of the result, the calibration kind chosen and the hand-over of the
// accepted estimate to the calibration editor. The panel (ui/) shows this
// state and forwards its commands. User-interface thread only.
//
// A search works on the worker's own copy of the node's map; its result
// reaches the stored map only in the done handler, on the main thread. One
// search runs per node at a time: while it runs, a new search of that node
// is refused and a fresh map for it is not taken, and a panel that goes
// away first simply drops the result.

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "divtime/chronora_records.h"

namespace zova {

class TChronoraApiThread;

inline constexpr char MsgNoTimeDataToApply[] =
    "No time data to apply. Hint: right-click a node and select \"Fetch Time from Chronora\"";
inline constexpr char MsgTimeEstimateFound[] = "The following time estimate was found:";

// "Calibrate Target Node (...)" for the four kinds the panel offers.
std::string ChronoraApplyCaption(TCalibrationCategory Category);
// "no studies found", "Details for 1 study", "Details for 1,234 studies".
std::string ChronoraStudiesCaption(int32_t NumStudies);

class TChronoraTimeSearch {
 public:
  TChronoraTimeSearch();
  ~TChronoraTimeSearch();
  TChronoraTimeSearch(const TChronoraTimeSearch&) = delete;
  TChronoraTimeSearch& operator=(const TChronoraTimeSearch&) = delete;

  // Resets the texts; the stored maps are kept (the first call sizes them).
  void Initialize(int32_t NodeCount);
  bool HasChronoraMap(int32_t Node) const;
  // Shows the stored map of Node (none: nothing shown).
  void SetChronoraMap(int32_t Node);
  // Stores a copy of Map for its node (TBoxId) and shows it when the node
  // had none; refused while that node's search runs.
  void SetChronoraMap(const TChronoraMap& Map);
  void ClearChronoraMap();
  // Starts the search of the map shown.
  void TimeSearchActionExecute();
  // The user chose a kind (one of the four the panel offers).
  void CalibrationTypeChanged(TCalibrationCategory Category);
  // Hands the map shown, with the chosen kind, to UpdateChronoraMapProc.
  void ApplyCalibrationActionExecute();
  // The studies workbook of the map shown.
  void StudiesBtnClick();

  // ---- what the panel shows ----
  const TChronoraMap* CurrentMap() const { return FCurrent; }
  int32_t CurrentNode() const { return FCurrent ? FCurrent->TBoxId : -1; }
  bool IsSearching(int32_t Node) const { return FRunning.count(Node) > 0; }
  std::string Feedback;
  std::string MedianText;
  std::string IntervalText;
  std::string ApplyCaption;
  std::string StudiesCaption = "no studies found";
  bool StudiesEnabled = false;
  bool TimeToolsEnabled = false;
  bool SearchEnabled = false;
  bool Searching = false;  // the progress bar moves
  bool KeepOnTop = false;  // "Stay on top": applying leaves the window open
  TCalibrationCategory SelectedCategory = ccNone;

  // ---- the host's ----
  TUpdateChronoraMapProc UpdateChronoraMapProc;
  std::function<void()> OnCloseClicked;
  std::function<void()> OnOkClicked;
  // The shown state changed.
  std::function<void()> OnChange;
  // Starts a prepared request worker (tests may run it their own way).
  std::function<void(TChronoraApiThread*)> StartThread;

  // The done handler of a search of Node (public for the worker's handler).
  void TimeSearchThreadDone(TChronoraApiThread& Thread);

 private:
  TChronoraMap* Stored(int32_t Node) const;
  void ShowTimes(const TChronoraMap& Map);
  void SelectDefaultCategory(const TChronoraMap& Map);
  void EnableTimeTools(bool On);
  void UpdateStudiesButton();
  void Changed();

  std::vector<std::unique_ptr<TChronoraMap>> FMaps;
  TChronoraMap* FCurrent = nullptr;
  std::set<int32_t> FRunning;
  // Dropped when the panel goes, so a late search result is ignored.
  std::shared_ptr<TChronoraTimeSearch*> FAlive;
};

}  // namespace zova
