/*
 * Runs the time look-up for tree nodes and keeps the panel's texts and switches in step with it.
 * Selecting a node points FCurrent at its stored map; a search hands a worker a copy of that map,
 * and the done handler brings the result back into the node's slot. FRunning marks nodes with a
 * search under way, and selecting, storing, searching and applying all consult it. Applying writes
 * the chosen kind into the shown map and passes the map to the host.
 */
#include "divtime/chronora_time_search.h"

#include <fmt/format.h>

#include "common/error_handling.h"
#include "common/errors.h"
#include "common/number_format.h"
#include "divtime/chronora_api.h"
#include "divtime/chronora_studies_export.h"
#include "platform/dialogs.h"

namespace zova {

namespace {
// Times at or below this count as absent, which covers the unset values 0 and -1.
constexpr double Tiny = 1e-12;
}

// The empty text marks a kind the panel does not offer; CalibrationTypeChanged relies on that to
// reject it.
std::string ChronoraApplyCaption(TCalibrationCategory Category) {
  switch (Category) {
    case ccDensityUniform:
      return "Calibrate Target Node (Uniform Distribution)";
    case ccMinTimeOnly:
      return "Calibrate Target Node (Min Time Only)";
    case ccMaxTimeOnly:
      return "Calibrate Target Node (Max Time Only)";
    case ccFixedTime:
      return "Calibrate Target Node (Fixed Time)";
    default:
      return {};
  }
}

std::string ChronoraStudiesCaption(int32_t NumStudies) {
  if (NumStudies <= 0) return "no studies found";
  if (NumStudies == 1) return "Details for 1 study";
  return "Details for " + FormatFloatN(NumStudies, 0) + " studies";
}

// FAlive holds the only lasting strong reference to this object's address. Workers keep a weak
// one, which expires with the panel.
TChronoraTimeSearch::TChronoraTimeSearch()
    : ApplyCaption(ChronoraApplyCaption(ccDensityUniform)), FAlive(std::make_shared<TChronoraTimeSearch*>(this)) {
  StartThread = [](TChronoraApiThread* t) { t->Start(); };
}

TChronoraTimeSearch::~TChronoraTimeSearch() = default;

void TChronoraTimeSearch::Changed() {
  if (OnChange) OnChange();
}

TChronoraMap* TChronoraTimeSearch::Stored(int32_t Node) const {
  return Node >= 0 && Node < static_cast<int32_t>(FMaps.size()) ? FMaps[static_cast<size_t>(Node)].get() : nullptr;
}

void TChronoraTimeSearch::Initialize(int32_t NodeCount) {
  Searching = false;
  Feedback.clear();
  // One slot more than NodeCount, so that NodeCount itself is a valid index: 9 nodes give slots 0
  // to 9. Later calls leave the slots alone.
  if (FMaps.empty()) FMaps.resize(static_cast<size_t>(std::max(NodeCount, 0) + 1));
  Changed();
}

bool TChronoraTimeSearch::HasChronoraMap(int32_t Node) const { return Stored(Node) != nullptr; }

// Rounding touches the texts only: bounds 5.96 and 7.04 show as "6.0 - 7.0", while the map keeps
// the full values for the calibration line.
void TChronoraTimeSearch::ShowTimes(const TChronoraMap& Map) {
  MedianText = fmt::format("{:.1f}", Map.MedianTime);
  IntervalText = fmt::format("{:.1f} - {:.1f}", Map.MinTime, Map.MaxTime);
}

// One positive bound is enough for the uniform kind: 0 and 7.2 select it, the unset pair -1 and -1
// selects the minimum time.
void TChronoraTimeSearch::SelectDefaultCategory(const TChronoraMap& Map) {
  SelectedCategory = Map.MinTime > Tiny || Map.MaxTime > Tiny ? ccDensityUniform : ccMinTimeOnly;
  ApplyCaption = ChronoraApplyCaption(SelectedCategory);
}

// Replaces Feedback in both cases, so a caller with its own message must set it after this call.
void TChronoraTimeSearch::EnableTimeTools(bool On) {
  TimeToolsEnabled = On;
  Feedback = On ? MsgTimeEstimateFound : "";
}

void TChronoraTimeSearch::UpdateStudiesButton() {
  const int32_t n = FCurrent ? FCurrent->GetNumStudies() : 0;
  StudiesCaption = ChronoraStudiesCaption(n);
  StudiesEnabled = n > 0;
}

// FCurrent points into a map owned by FMaps. Growing the vector moves the owning pointers but not
// the maps, so FCurrent stays valid.
void TChronoraTimeSearch::SetChronoraMap(int32_t Node) {
  FCurrent = Stored(Node);
  if (!FCurrent) return ClearChronoraMap();
  const bool Running = IsSearching(Node);
  if (FCurrent->MedianTime > Tiny) {
    ShowTimes(*FCurrent);
    // While a search runs the old times stay visible, but they cannot be applied.
    EnableTimeTools(!Running);
  } else {
    MedianText.clear();
    IntervalText.clear();
    EnableTimeTools(false);
  }
  switch (FCurrent->Category) {
    case ccDensityUniform:
    case ccMinTimeOnly:
    case ccMaxTimeOnly:
    case ccFixedTime:
      SelectedCategory = FCurrent->Category;
      ApplyCaption = ChronoraApplyCaption(SelectedCategory);
      break;
    case ccNone:
      // No kind was applied to this map yet, so one is proposed from its interval; an applied kind
      // is shown again as it was.
      SelectDefaultCategory(*FCurrent);
      break;
    default:
      SelectedCategory = ccNone;
      break;
  }
  Searching = Running;
  SearchEnabled = !Running;
  UpdateStudiesButton();
  Changed();
}

void TChronoraTimeSearch::SetChronoraMap(const TChronoraMap& Map) {
  const int32_t Node = Map.TBoxId;
  if (Node < 0) return;
  // Maps are sized by the first tree; a larger node number grows them.
  if (Node >= static_cast<int32_t>(FMaps.size())) FMaps.resize(static_cast<size_t>(Node) + 1);
  // A map taken now would be overwritten when the running search ends.
  if (IsSearching(Node)) return;
  std::unique_ptr<TChronoraMap>& Slot = FMaps[static_cast<size_t>(Node)];
  if (Slot) {
    // The caller may pass the stored map itself, and Assign raises an error for that.
    if (Slot.get() != &Map) Slot->Assign(Map);
    SearchEnabled = true;
    Changed();
  } else {
    Slot = Map.Clone();
    SetChronoraMap(Node);
  }
}

void TChronoraTimeSearch::ClearChronoraMap() {
  FCurrent = nullptr;
  MedianText.clear();
  IntervalText.clear();
  TimeToolsEnabled = false;
  Feedback = "No data available for the selected node.";
  SearchEnabled = false;
  Searching = false;
  UpdateStudiesButton();
  Changed();
}

void TChronoraTimeSearch::TimeSearchActionExecute() {
  if (!FCurrent) return ClearChronoraMap();
  const int32_t Node = FCurrent->TBoxId;
  if (IsSearching(Node)) return;
  Searching = true;
  EnableTimeTools(false);
  SearchEnabled = false;
  try {
    auto* t = new TChronoraApiThread;
    t->InitializeForTimeSearch(*FCurrent);
    std::weak_ptr<TChronoraTimeSearch*> Alive = FAlive;
    t->OnTerminate = [Alive](TZOVAThread* Sender) {
      if (auto Self = Alive.lock()) (*Self)->TimeSearchThreadDone(*static_cast<TChronoraApiThread*>(Sender));
    };
    // Marked before the start, because StartThread may run the worker to its end at once; marking
    // afterwards would leave the node busy for good.
    FRunning.insert(Node);
    Changed();
    StartThread(t);
  } catch (const std::exception& e) {
    // Does nothing when the failure came before the node was marked.
    FRunning.erase(Node);
    Feedback = fmt::format("The time search failed with the following message: {}", UserErrorText(e));
    Searching = false;
    SearchEnabled = true;
    Changed();
  }
}

// The node is taken from the worker's map, not from the selection, and becomes the node shown when
// its search ends.
void TChronoraTimeSearch::TimeSearchThreadDone(TChronoraApiThread& Thread) {
  const int32_t Node = Thread.Map ? Thread.Map->TBoxId : -1;
  FRunning.erase(Node);
  Searching = false;
  SearchEnabled = true;
  if (Thread.IsSuccess && Thread.Map) {
    if (Node >= static_cast<int32_t>(FMaps.size())) FMaps.resize(static_cast<size_t>(Node) + 1);
    std::unique_ptr<TChronoraMap>& Slot = FMaps[static_cast<size_t>(Node)];
    // Assigning into the existing map keeps its address, so pointers such as FCurrent still hold;
    // an empty slot takes over the worker's map.
    if (Slot)
      Slot->Assign(*Thread.Map);
    else
      Slot = std::move(Thread.Map);
    FCurrent = Slot.get();
    UpdateStudiesButton();
    EnableTimeTools(true);
    ShowTimes(*FCurrent);
    // The kind is chosen anew from the fetched interval, replacing an earlier choice.
    SelectDefaultCategory(*FCurrent);
  } else {
    // The stored map keeps what it had: the worker searched its own copy.
    if (Stored(Node)) FCurrent = Stored(Node);
    MedianText = IntervalText = "N/A";
    // Clears Feedback, so the failure message has to follow it.
    EnableTimeTools(false);
    Feedback = Thread.Msg.empty() ? std::string("The time search failed with an unknown error")
                                  : fmt::format("The time search failed with the following message: {}", Thread.Msg);
    StudiesCaption = "no studies found";
    StudiesEnabled = false;
  }
  Changed();
}

void TChronoraTimeSearch::CalibrationTypeChanged(TCalibrationCategory Category) {
  const std::string Caption = ChronoraApplyCaption(Category);
  if (Caption.empty()) {
    Dialogs().ShowMessage("Application error - missing handler for calibration type");
    return;
  }
  SelectedCategory = Category;
  ApplyCaption = Caption;
  Changed();
}

void TChronoraTimeSearch::ApplyCalibrationActionExecute() {
  if (!UpdateChronoraMapProc) throw EZovaError("Application error: missing UpdateChronoraMapProc");
  // Only a fetched estimate becomes a calibration (a map not searched yet
  // has no time), and not while its search runs.
  if (FCurrent && FCurrent->MedianTime > Tiny && !IsSearching(FCurrent->TBoxId)) {
    // The kind enters the map only here and before the hand-over, because GetCalibrationString
    // picks the form of the line by Category.
    FCurrent->Category = SelectedCategory;
    UpdateChronoraMapProc(*FCurrent);
    if (OnOkClicked) OnOkClicked();
  } else {
    Dialogs().ShowMessage(MsgNoTimeDataToApply);
  }
}

void TChronoraTimeSearch::StudiesBtnClick() {
  if (FCurrent) ExportChronoraStudies(*FCurrent);
}

}  // namespace zova
