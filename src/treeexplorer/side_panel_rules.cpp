// The side panel's rules without widgets.

#include "treeexplorer/side_panel_rules.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "common/errors.h"
#include "common/number_format.h"
#include "common/string_utils.h"
#include "treedraw/tree_drawing.h"

namespace zova {

// ---- event lock ----

void TSideToolbarLock::IgnoreSideToolbarEvents(bool Value) {
  // The mutex covers the counter alone, and nested blocks add up: two open guards give 2, and
  // events stay muted until both have taken their one away.
  std::lock_guard<std::mutex> g(FLock);
  FCount += Value ? 1 : -1;
}

// The check also repairs the counter: after one unlock too many it finds -1, puts it back to 0 and
// answers false. Without that reset the next lock would only bring the counter to 0 and mute
// nothing.
bool TSideToolbarLock::SideToolbarEventsAreLocked() {
  std::string report;
  bool locked = false;
  {
    std::lock_guard<std::mutex> g(FLock);
    if (FCount < 0) {
      report = fmt::format("Developer error: side toolbar lock counter must be >= 0 but it is {}", FCount);
      FCount = 0;
    }
    locked = FCount > 0;
  }
  // Called after the mutex is released, because std::mutex is not recursive: a handler that asked
  // for Count or took the lock itself would otherwise deadlock. With no handler set the report is
  // dropped, but the reset stands.
  if (!report.empty() && OnDeveloperError) OnDeveloperError(report);
  return locked;
}

int32_t TSideToolbarLock::Count() const {
  std::lock_guard<std::mutex> g(FLock);
  return FCount;
}

// ---- display scale ----

double ScalingFactorOf(double PixelsPerInch, double DesignTimePPI) {
  // A design resolution of 0 or less yields 1.0, which avoids a division by zero and leaves sizes
  // unscaled; 144 over 96 gives 1.5.
  return DesignTimePPI > 0 ? PixelsPerInch / DesignTimePPI : 1.0;
}

// The tolerance absorbs rounding in the division: 1.25 plus 1e-13 is still not high, 1.5 is.
bool IsHighDPIFactor(double Factor) { return Factor > 1.25 && std::fabs(Factor - 1.25) > 1e-12; }

// Sizes grow but do not shrink: a factor of 1 or less returns the defaults. lround takes halves
// away from zero, so at 1.25 the toolbar's 22 becomes 27.5 and then 28, and the left margin's 20
// becomes 25.
TSidePanelMetrics ScaledSidePanelMetrics(double Factor) {
  TSidePanelMetrics m;
  if (Factor > 1.0 && std::fabs(Factor - 1.0) > 1e-12) {
    auto scale = [Factor](int32_t v) { return static_cast<int32_t>(std::lround(v * Factor)); };
    m.ToolbarHeight = scale(m.ToolbarHeight);
    m.LeftMargin = scale(m.LeftMargin);
    m.TopMargin = scale(m.TopMargin);
    m.SpacerHeight = scale(m.SpacerHeight);
  }
  return m;
}

// ---- sections ----

const char* SideSectionCaption(TSideSection Section) {
  // The captions stand in the order of TSideSection, since the enumerator's value is the index and
  // is not range-checked. A new section needs its caption at the same position and
  // SideSectionCount raised; with too few strings the tail would hold null pointers.
  static constexpr const char* Captions[SideSectionCount] = {"Commonly Used",
                                                             "Times",
                                                             "Ancestors",
                                                             "Tree",
                                                             "Branch",
                                                             "Node",
                                                             "Subtree",
                                                             "Bootstraps",
                                                             "Scale Bar",
                                                             "Layout",
                                                             "Tip Labels",
                                                             "Select Tree",
                                                             "Collapse/Expand Lineages",
                                                             "Gene Duplications/Speciations",
                                                             "Compute",
                                                             "Caption",
                                                             "Branch Drawing",
                                                             "Bracket",
                                                             "Subtree Caption",
                                                             "Image",
                                                             "Compress Subtree",
                                                             "Marker"};
  return Captions[static_cast<int>(Section)];
}

std::vector<TSideSection> SideSectionOrder(bool ShowsAncestralStates,
                                           const std::function<bool(TSideSection)>& Visible) {
  using S = TSideSection;
  std::vector<TSideSection> order{S::CommonlyUsed};
  // Visible is asked once for each section but Commonly Used, and it must hold a callable, as an
  // empty std::function throws when called.
  auto add = [&](S s) {
    if (Visible(s)) order.push_back(s);
  };
  add(S::Times);
  if (ShowsAncestralStates) add(S::Ancestors);
  for (S s :
       {S::Tree, S::Branch, S::Node, S::Subtree, S::Bootstraps, S::ScaleBar, S::Layout, S::TipLabels, S::SelectTree})
    add(s);
  if (!ShowsAncestralStates) add(S::Ancestors);
  for (S s : {S::CollapseNodes, S::GeneDups, S::Compute, S::Caption, S::SubtreeBranches, S::SubtreeBracket,
              S::SubtreeCaption, S::SubtreeImage, S::SubtreeCompress, S::SubtreeMarkers})
    add(s);
  return order;
}

const std::vector<TSideSection>& SideSectionCloseOrder() {
  using S = TSideSection;
  // Built on the first call and kept for the program's life, so the returned reference stays
  // valid. It names each section but Commonly Used; a new section has to be added by hand both
  // here and in SideSectionOrder.
  static const std::vector<TSideSection> order{
      S::CollapseNodes,   S::GeneDups,       S::Caption,     S::SelectTree,      S::Times,          S::TipLabels,
      S::Branch,          S::ScaleBar,       S::Node,        S::Bootstraps,      S::Layout,         S::Subtree,
      S::Compute,         S::Ancestors,      S::Tree,        S::SubtreeBranches, S::SubtreeBracket, S::SubtreeCaption,
      S::SubtreeCompress, S::SubtreeMarkers, S::SubtreeImage};
  return order;
}

// ---- display types ----

bool TStatDisplayTypes::Has(const std::string& Type) const {
  return std::find(FItems.begin(), FItems.end(), Type) != FItems.end();
}

void TStatDisplayTypes::Add(const std::string& Type) {
  if (!Has(Type)) FItems.push_back(Type);
}

void TStatDisplayTypes::Remove(const std::string& Type) {
  const auto it = std::find(FItems.begin(), FItems.end(), Type);
  if (it == FItems.end()) return;
  // The name is saved before the erase because erasing shifts the later indices: with C selected
  // in A, B, C, removing A leaves C at 1 instead of 2. The old index would then point past the
  // end.
  const std::string selected = Current();
  FItems.erase(it);
  FSelected = -1;
  if (FItems.empty()) return;
  if (selected != Type) {
    const auto again = std::find(FItems.begin(), FItems.end(), selected);
    FSelected = again == FItems.end() ? -1 : static_cast<int32_t>(again - FItems.begin());
  } else {
    FSelected = 0;
  }
}

std::string TStatDisplayTypes::Current() const {
  return FSelected >= 0 && FSelected < static_cast<int32_t>(FItems.size()) ? FItems[static_cast<size_t>(FSelected)]
                                                                           : std::string();
}

// The returned state depends on Type, not on whether the list has it; an absent Type leaves the
// selection as it was. Keep matters only in the Node section, for a type other than the three
// tested there.
bool TStatDisplayTypes::SetCurrent(const std::string& Type, TStatsSection Section, bool Keep) {
  const auto it = std::find(FItems.begin(), FItems.end(), Type);
  if (it != FItems.end()) FSelected = static_cast<int32_t>(it - FItems.begin());
  if (Section == TStatsSection::Node) {
    if (Type == "nothing") return false;
    if (Type == "Site Coverage" || Type == "Node IDs") return true;
    return Keep;
  }
  return Type == "Frequency" || Type == "Range";
}

// ---- included sites ----

void TIncludedSites::SetIncludedSites(const std::vector<int32_t>& Sites) {
  // The list is stored as given, so it must arrive in ascending order: AutoAdjustSiteIndex
  // searches it by bisection, and First and Last take its ends as the range. The index returns to
  // 0 because the old one may lie beyond a shorter list.
  FSites = Sites;
  FCurrent = 0;
}

int32_t TIncludedSites::SiteAt(int32_t Index) const {
  return Index >= 0 && Index < Count() ? FSites[static_cast<size_t>(Index)] : 0;
}

int32_t TIncludedSites::SetSiteByIndex(int32_t Index) {
  if (FSites.empty()) return 0;
  if (Index >= Count()) throw EZovaError(fmt::format("invalid site index. Got {} but max is {}", Index, Count()));
  if (Index < 0) throw EZovaError(fmt::format("invalid site index. Got {} but min is 0", Index));
  FCurrent = Index;
  return FSites[static_cast<size_t>(Index)];
}

// Returns an index, not a site number. With sites 3, 7, 12 and 7 selected, 12 jumps straight to
// index 2, 8 is not included and steps up to 12, and 6 steps down to 3. With 12 selected, 20
// changes nothing.
int32_t TIncludedSites::AutoAdjustSiteIndex(int32_t SiteNumber) {
  if (FSites.empty()) return FCurrent;
  const int32_t shown = SiteAt(FCurrent);
  if (SiteNumber == shown) return FCurrent;
  const auto it = std::lower_bound(FSites.begin(), FSites.end(), SiteNumber);
  if (it != FSites.end() && *it == SiteNumber) {
    FCurrent = static_cast<int32_t>(it - FSites.begin());
  } else if (SiteNumber > shown) {
    if (FCurrent < Count() - 1) ++FCurrent;
  } else if (FCurrent > 0) {
    --FCurrent;
  }
  return FCurrent;
}

// ---- scale bar ----

double ScaleTextStep(const std::string& Text) {
  // The digits after the point set the step: in "0.05" the point is at position 2 of 4 characters,
  // so 10^(2-4) is 0.01; "0.5" gives 0.1, and "0.002" would give 0.001 but is raised to 0.01.
  const size_t p = Text.find('.');
  if (p == std::string::npos) return 1.0;
  // The separator's position counted from 1, minus the text's length.
  const double step = std::pow(10.0, static_cast<double>(p + 1) - static_cast<double>(Text.size()));
  return std::max(step, 0.01);
}

TDistScaleSpinSettings DistScaleSpinSettings(const TTreeDrawing& View, bool TimescaleActionEnabled) {
  TDistScaleSpinSettings s;
  if (!View.GetIsScale()) return s;
  s.Apply = true;
  s.MaxLength = View.GetLongestPath();
  if (View.GetTreeStyle() == tsCircle) s.MaxLength *= 1.1;
  // The power of ten at or below a hundredth of the maximum length: 0.5 gives 0.005, whose
  // logarithm of about -2.3 floors to -3, so the tick is 0.001. A length of 0 has no logarithm,
  // hence the guard.
  s.MinTick = s.MaxLength > 0 ? std::pow(10.0, std::floor(std::log10(s.MaxLength / 100.0))) : 0.0;
  s.Step = ScaleTextStep(View.ScaleText);
  s.Length = View.ScaleValue;
  const size_t point = View.ScaleText.find('.');
  const int32_t textDecimals = point == std::string::npos ? 0 : static_cast<int32_t>(View.ScaleText.size() - point - 1);
  s.Decimals = std::clamp(std::max({2, View.ScaleDecimals, textDecimals}), 2, 8);
  s.SetTick = View.IsLinearized || TimescaleActionEnabled;
  s.TickValue = View.ScaleTick;
  return s;
}

int32_t ScaleLengthBoxDecimals(int32_t Precision) { return std::min(Precision, 8); }

// ---- small rules of the section controls ----

TStatsShown StatsShownFor(const std::string& Type) {
  TStatsShown s;
  s.Stats = Type == "Frequency";
  s.StatsRange = Type == "Range";
  s.NodeIds = Type == "Node IDs";
  s.DataCoverage = Type == "Site Coverage";
  return s;
}

// The two sections exclude each other: the one not chosen gets "nothing", so Stats together with
// NodeIds yields the Bootstraps choice and drops the node ids.
TStatsDisplay StatsDisplayFor(const TStatsShown& Shown) {
  TStatsDisplay d;
  d.AnyShown = Shown.Stats || Shown.StatsRange || Shown.NodeIds || Shown.DataCoverage;
  if (Shown.Stats || Shown.StatsRange) {
    d.BootstrapType = Shown.Stats ? "Frequency" : "Range";
    d.NodeType = "nothing";
    d.Choice = TStatsChoice::Bootstraps;
  } else if (Shown.NodeIds || Shown.DataCoverage) {
    d.BootstrapType = "nothing";
    d.NodeType = Shown.NodeIds ? "Node IDs" : "Site Coverage";
    d.Choice = Shown.NodeIds ? TStatsChoice::NodeIds : TStatsChoice::SiteCoverage;
  }
  return d;
}

int32_t StatsCutoffFor(bool Hide, int32_t Value) { return Hide ? Value : 0; }

double BLenCutoffFor(bool Hide, double Value, double MinBranchLength) { return Hide ? Value : MinBranchLength; }

int32_t BranchInfoPlacementOf(int32_t Index) { return Index >= bipAutomatic && Index <= bipBelowBranch ? Index : -1; }

int32_t TaxonSeparationOfSlider(int32_t Value) { return Value <= 0 ? 24 : Value; }

const char* CaptionBoxAction(bool Checked) { return Checked ? "CaptionDockInTEAction" : "CaptionHideAction"; }

// ---- fonts and search ----

int32_t SteppedFontSize(int32_t Old, int32_t Delta) { return std::clamp(Old + Delta, 6, 96); }

std::string SearchResultsText(int32_t NumMatches, int32_t CurrentMatch) {
  if (NumMatches <= 0) return {};
  if (NumMatches == 1) return "1 match found";
  return fmt::format("Focused on #{} of {} matches found", FormatFloatN(CurrentMatch, 0), FormatFloatN(NumMatches, 0));
}

bool IsNewTipSearch(const std::string& Query, const std::string& Previous) {
  return LowerCase(Query) != LowerCase(Previous);
}

}  // namespace zova
