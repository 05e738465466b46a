#pragma once
// The rules of the Tree Explorer's side panel that do not need its widgets:
// the event lock that mutes the controls' change events while the window
// writes into them, the layout constants at a display scale, the order of
// the sections, the display-type lists of the Node and Bootstraps sections,
// the included sites of the Ancestors section, the ranges of the scale-bar
// spin edits, the font-size steps and the search summary.
//
// Everything is plain data; the event lock guards its counter with a mutex
// but is meant for the user-interface thread (it mutes, it does not exclude).

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace zova {

class TTreeDrawing;

// ---- The event lock ----
class TSideToolbarLock {
 public:
  // True adds one to the counter, false takes one away.
  void IgnoreSideToolbarEvents(bool Value);
  // Counter above 0. A negative counter is reported once through
  // OnDeveloperError ("Developer error: side toolbar lock counter must be
  // >= 0 but it is %d") and set to 0.
  bool SideToolbarEventsAreLocked();
  int32_t Count() const;
  std::function<void(const std::string&)> OnDeveloperError;

 private:
  mutable std::mutex FLock;
  int32_t FCount = 0;
};

// Holds the lock for its lifetime (blocks nest).
class TSideToolbarLockGuard {
 public:
  explicit TSideToolbarLockGuard(TSideToolbarLock& Lock) : FLock(Lock) { FLock.IgnoreSideToolbarEvents(true); }
  ~TSideToolbarLockGuard() { FLock.IgnoreSideToolbarEvents(false); }
  TSideToolbarLockGuard(const TSideToolbarLockGuard&) = delete;
  TSideToolbarLockGuard& operator=(const TSideToolbarLockGuard&) = delete;

 private:
  TSideToolbarLock& FLock;
};

// ---- Display scale ----
// Pixels per inch over the pixels per inch the window was designed at.
double ScalingFactorOf(double PixelsPerInch, double DesignTimePPI);
// Above 1.25 (a factor within 1e-12 of 1.25 counts as 1.25).
bool IsHighDPIFactor(double Factor);
struct TSidePanelMetrics {
  int32_t ToolbarHeight = 22;
  int32_t LeftMargin = 20;
  int32_t TopMargin = 4;
  int32_t SpacerHeight = 4;
};
// The constants times Factor, rounded, when Factor exceeds 1.
TSidePanelMetrics ScaledSidePanelMetrics(double Factor);

// ---- Sections ----
enum class TSideSection : uint8_t {
  CommonlyUsed,
  Times,
  Ancestors,
  Tree,
  Branch,
  Node,
  Subtree,
  Bootstraps,
  ScaleBar,
  Layout,
  TipLabels,
  SelectTree,
  CollapseNodes,
  GeneDups,
  Compute,
  Caption,
  SubtreeBranches,
  SubtreeBracket,
  SubtreeCaption,
  SubtreeImage,
  SubtreeCompress,
  SubtreeMarkers
};
inline constexpr int SideSectionCount = 22;
// The header caption of a section ("Commonly Used", "Times" ...).
const char* SideSectionCaption(TSideSection Section);
// The visible sections from the top: Commonly Used always first; Ancestors
// right after Times while ancestral states are shown, else after Select Tree.
std::vector<TSideSection> SideSectionOrder(bool ShowsAncestralStates, const std::function<bool(TSideSection)>& Visible);
// The accordion's closing order (Commonly Used never closes this way).
const std::vector<TSideSection>& SideSectionCloseOrder();

// ---- Display types of the Node and Bootstraps sections ----
enum class TStatsSection : uint8_t { Node, Bootstraps };
class TStatDisplayTypes {
 public:
  TStatDisplayTypes() = default;
  explicit TStatDisplayTypes(std::vector<std::string> Items)
      : FItems(std::move(Items)), FSelected(FItems.empty() ? -1 : 0) {}
  const std::vector<std::string>& Items() const { return FItems; }
  int32_t Selected() const { return FSelected; }
  void SetSelected(int32_t Index) {
    FSelected = Index >= 0 && Index < static_cast<int32_t>(FItems.size()) ? Index : -1;
  }
  bool Has(const std::string& Type) const;
  // Appends unless present.
  void Add(const std::string& Type);
  // Removes Type; a selection of another entry stays, else the first is selected.
  void Remove(const std::string& Type);
  // The selected entry, "" when none.
  std::string Current() const;
  // Selects Type when present; returns the Show box's new state: Node:
  // "nothing" false, "Site Coverage"/"Node IDs" true, else Keep; Bootstraps:
  // "Frequency"/"Range" true, else false.
  bool SetCurrent(const std::string& Type, TStatsSection Section, bool Keep);

 private:
  std::vector<std::string> FItems;
  int32_t FSelected = -1;
};

// ---- Included sites of the Ancestors section ----
class TIncludedSites {
 public:
  // Replaces the list; the range of the site box follows (First/Last).
  void SetIncludedSites(const std::vector<int32_t>& Sites);
  bool Empty() const { return FSites.empty(); }
  int32_t Count() const { return static_cast<int32_t>(FSites.size()); }
  int32_t First() const { return FSites.empty() ? 0 : FSites.front(); }
  int32_t Last() const { return FSites.empty() ? 0 : FSites.back(); }
  int32_t SiteAt(int32_t Index) const;
  int32_t CurrentIndex() const { return FCurrent; }
  // Raises EZovaError "invalid site index. Got %d but max is %d" / "... but
  // min is 0"; nothing for an empty list. Returns the site number shown.
  int32_t SetSiteByIndex(int32_t Index);
  // The site typed or stepped to: an included site is selected; otherwise
  // the selection moves one included site towards it (staying at the ends).
  int32_t AutoAdjustSiteIndex(int32_t SiteNumber);

 private:
  std::vector<int32_t> FSites;
  int32_t FCurrent = 0;
};

// ---- Scale-bar spin edits ----
struct TDistScaleSpinSettings {
  bool Apply = false;  // the view can draw a scale
  double MaxLength = 0, MinTick = 0, Step = 1, Length = 0;
  // Decimals of the length box: the view's scale decimals, but never fewer
  // than the scale text has (a length of 0.002 shown as 0.00 would be
  // written back as 0), at least 2 and at most 8.
  int32_t Decimals = 2;
  bool SetTick = false;  // linearized, or the time-scale command is on
  double TickValue = 0;
};
// One unit of the last decimal of a number text, at least 0.01; 1 without
// a decimal separator.
double ScaleTextStep(const std::string& Text);
TDistScaleSpinSettings DistScaleSpinSettings(const TTreeDrawing& View, bool TimescaleActionEnabled);

// The length box waits for the end of an edit while the user types into it
// (Typed: its text changed with the focus on it); arrows apply at once.
inline bool ScaleLengthAppliesNow(bool HasFocus, bool Typed) { return !(HasFocus && Typed); }
// Decimals the length box shows for a scale precision: at most 8.
int32_t ScaleLengthBoxDecimals(int32_t Precision);

// ---- Small rules of the section controls ----
// The node values a display type of the Node and Bootstraps sections shows
// ("Frequency", "Range", "Node IDs", "Site Coverage"; anything else none).
struct TStatsShown {
  bool Stats = false;
  bool StatsRange = false;
  bool NodeIds = false;
  bool DataCoverage = false;
};
TStatsShown StatsShownFor(const std::string& Type);
// The other way: what the Bootstraps and Node sections and the Commonly
// Used choice show for the node values a view draws. Support wins over its
// range, the range over node ids, node ids over coverage; with none drawn
// the choice is None and the sections keep their types (empty here).
enum class TStatsChoice { Bootstraps, NodeIds, SiteCoverage, None };
struct TStatsDisplay {
  std::string BootstrapType, NodeType;
  TStatsChoice Choice = TStatsChoice::None;
  bool AnyShown = false;  // the "Show" box of the Bootstraps section
};
TStatsDisplay StatsDisplayFor(const TStatsShown& Shown);
// "Hide if lower/shorter than": the cutoff is the box's value while Hide is
// checked; otherwise none (0 support, the shortest branch).
int32_t StatsCutoffFor(bool Hide, int32_t Value);
double BLenCutoffFor(bool Hide, double Value, double MinBranchLength);
// A placement list position (automatic, above, below) as a branch-info
// position; -1 outside the list.
int32_t BranchInfoPlacementOf(int32_t Index);
// A line-width list position as a pen width: position 0 is 1 pixel.
inline int32_t PenWidthOfListIndex(int32_t Index) { return Index + 1; }
// Pixels per taxon from the taxon separation slider; 24 at 0 or below.
int32_t TaxonSeparationOfSlider(int32_t Value);
// The action the Caption box runs: dock the caption when checked, else hide it.
const char* CaptionBoxAction(bool Checked);

// ---- Fonts and search ----
// Old + Delta kept within 6..96.
int32_t SteppedFontSize(int32_t Old, int32_t Delta);
// "" for no match, "1 match found", else "Focused on #3 of 1,234 matches found".
std::string SearchResultsText(int32_t NumMatches, int32_t CurrentMatch);
// A query that differs from the previous one other than in case starts
// the search again from the top.
bool IsNewTipSearch(const std::string& Query, const std::string& Previous);

}  // namespace zova
