/*
 * Turns distances, grid rows and font metrics into the texts, widths, search plans and scroll-bar
 * values of a grid. Apart from the view state object and one installed results pointer nothing is
 * kept between calls, so the caller passes in the current row, precision or labels and applies the
 * answer itself. A label search runs in stages: a plan converts the grid row into a display index,
 * FindDistLabel scans from there, and after a miss NotFoundWrapQuestion tells whether a second
 * pass could still find something.
 */
#include "explorers/dist_explorer_state.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "common/number_format.h"
#include "common/string_utils.h"
#include "data/otu_info.h"

namespace zova {

// ---- View state ----

TVS_DistDataExplorer::TVS_DistDataExplorer() {
  // Negative is the state PrecisionUnset() tests; it lets Initialize fill in the window's
  // precision.
  DecimalPlaces = -1;
  IntegerPartWidth = 0;
  NoOfSelTaxa = -1;
}

void TVS_DistDataExplorer::AssignStored(const TDistExplorerView& Stored) {
  DispSelTaxaItem = Stored.DispSelTaxaItem;
  DispGpNamesItem = Stored.DispGpNamesItem;
  // After the clamp the precision is never negative, so a later Initialize keeps it.
  DecimalPlaces = std::clamp(Stored.DecimalPlaces, 0, MaxDistPrecision);
  IntegerPartWidth = Stored.IntegerPartWidth;
  FontName = Stored.FontName;
  FontCharset = Stored.FontCharset;
  FontSize = Stored.FontSize;
}

void TVS_DistDataExplorer::Initialize(int32_t WindowPrecision) {
  if (PrecisionUnset()) DecimalPlaces = std::clamp(WindowPrecision, 0, MaxDistPrecision);
}

int32_t TVS_DistDataExplorer::GetTaxaGpsDlgOrder(int32_t Id) const {
  if (Id >= 0 && Id < static_cast<int32_t>(FTaxaGpsDlgOrder.size())) return FTaxaGpsDlgOrder[static_cast<size_t>(Id)];
  return Id;
}

void TVS_DistDataExplorer::SetTaxaGpsDlgOrder(int32_t Id, int32_t Position) {
  if (Id < 0) return;
  // Ids skipped by the growth hold 0: after storing Id 3 in an empty list, Ids 0 to 2 answer 0 and
  // no longer their own number.
  if (static_cast<int32_t>(FTaxaGpsDlgOrder.size()) <= Id) FTaxaGpsDlgOrder.resize(static_cast<size_t>(Id) + 1, 0);
  FTaxaGpsDlgOrder[static_cast<size_t>(Id)] = Position;
}

// ---- Texts ----

std::string DistRowLabel(int32_t GridRow, const std::string& Name, const std::string& Group, bool ShowGroups) {
  std::string label = std::to_string(GridRow) + ". " + Name;
  if (ShowGroups && !Group.empty()) label += " {" + Group + "}";
  return label;
}

std::string DistCellText(double Value, bool Missing, int32_t Precision) {
  if (Missing) return MissingDistText;
  if (Precision > 0) return fmt::format("{:.{}f} ", Value, Precision);
  // std::round takes halves away from zero, while the format alone would round them to even: 2.5
  // shows "3 " here, not "2 ".
  return fmt::format("{:.0f} ", std::round(Value));
}

std::string DistMeasureText(double Value, bool Missing, int32_t Precision) {
  if (Missing) return MissingDistText;
  // One decimal and one blank more than the cell shows, as reserve: with precision 4 the cell text
  // "0.1234 " is measured as " 0.12340 ".
  if (Precision > 0) return fmt::format(" {:.{}f} ", Value, Precision + 1);
  return fmt::format("{:.0f}", std::round(Value));
}

int32_t LeftOfDecimalDigits(double MaxDistance) {
  int32_t digits = 1;
  // The negated comparison also catches NaN, which then counts as one digit.
  if (!(MaxDistance >= 10)) return digits;
  // Integer digits beyond the first, counted on the integral part.
  double k = std::floor(MaxDistance / 10);
  // For 1234.5, k runs through 123, 12 and 1 before it reaches 0, which gives 4 digits.
  while (k >= 1) {
    ++digits;
    k = std::floor(k / 10);
  }
  return digits;
}

// The widest name and the widest group are found separately and may come from different taxa, so
// the sum can exceed the longest single label but never cuts one off.
int32_t DistNamesColumnWidth(const TD_InputDistdata& Data, int32_t RowCount, int32_t CheckImageWidth, bool ShowGroups,
                             const TTextWidthFunc& Width) {
  int32_t widestName = 0, widestGroup = 0;
  if (const TAllOtuInfo* infos = Data.GetOtuInfos()) {
    for (const auto& otu : infos->Items()) {
      if (!otu || !otu->IsUsed) continue;
      widestName = std::max(widestName, Width(otu->GetName()));
      if (ShowGroups) widestGroup = std::max(widestGroup, Width(otu->GetGpName()));
    }
  }
  int32_t width = widestName + Width(std::to_string(RowCount) + ". ") + CheckImageWidth + 4;
  if (ShowGroups) width += widestGroup + Width("{ }");
  return width;
}

int32_t DistDataColumnWidth(const TD_InputDistdata& Data, int32_t Precision, const TTextWidthFunc& Width) {
  const TLongintList* disp = Data.GetDispTaxaList();
  const int32_t n = disp ? disp->Count() : 0;
  // Fixed-decimal texts grow with the magnitude (digits are equally wide in
  // every font the grid uses), so the widest text is that of the largest or
  // the smallest value, or "n/c"; scanning values avoids formatting millions.
  bool anyValue = false, anyMissing = false;
  double lo = 0, hi = 0;
  for (int32_t r = 1; r < n; ++r) {
    for (int32_t c = 0; c < r; ++c) {
      bool missing = false;
      const double v = Data.CellContent(r, c, missing);
      if (missing) {
        anyMissing = true;
        continue;
      }
      // The first valid value seeds both bounds; starting from 0 would measure a value the data
      // may not contain.
      if (!anyValue) {
        lo = hi = v;
        anyValue = true;
      } else {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
      }
    }
  }
  int32_t widest = 0;
  if (anyMissing) widest = Width(DistMeasureText(0, true, Precision));
  if (anyValue) {
    widest = std::max(widest, Width(DistMeasureText(hi, false, Precision)));
    // The smallest value can have the longer text because of its minus sign: -12.5 needs more room
    // than 3.5.
    widest = std::max(widest, Width(DistMeasureText(lo, false, Precision)));
  }
  return widest + 6;
}

// ---- Precision ----

TPrecisionButtons StepPrecision(int32_t Precision, int32_t Delta) {
  // Only the sign of Delta counts. At a limit the precision stays and Changed remains false;
  // stepping up from 9 gives 10 with IncreaseEnabled false.
  TPrecisionButtons b;
  b.Precision = Precision;
  if (Delta < 0 && Precision > 0) {
    b.Precision = Precision - 1;
    b.Changed = true;
  } else if (Delta > 0 && Precision < MaxDistPrecision) {
    b.Precision = Precision + 1;
    b.Changed = true;
  }
  b.DecreaseEnabled = b.Precision > 0;
  b.IncreaseEnabled = b.Precision < MaxDistPrecision;
  return b;
}

// ---- Search ----

int32_t FindDistLabel(const std::vector<std::string>& Labels, const std::string& Query, int32_t Start, bool Forward) {
  const int32_t n = static_cast<int32_t>(Labels.size());
  if (Start < 0 || Start >= n) return -1;
  const std::string query = LowerCase(Query);
  // An empty query matches the label at Start at once, because an empty string is found at
  // position 0.
  for (int32_t i = Start; Forward ? i < n : i >= 0; i += Forward ? 1 : -1)
    if (LowerCase(Labels[static_cast<size_t>(i)]).find(query) != std::string::npos) return i;
  return -1;
}

TDistSearchPlan PlanFindNext(int32_t CurrentRow, int32_t RowCount) {
  TDistSearchPlan p;
  p.Forward = true;
  if (CurrentRow == RowCount - 1) {
    p.Kind = TDistSearchPlan::TKind::AskWrap;
    p.Question = "Already at the last row. Do you want to search from the beginning?";
    p.WrapStart = 0;
    return p;
  }
  // Grid row r shows display index r - 1, so the index CurrentRow is already the row below: from
  // row 4 the search starts at index 4, which is row 5.
  p.Start = CurrentRow == 0 ? 0 : std::min(RowCount - 2, CurrentRow);
  return p;
}

TDistSearchPlan PlanFindPrevious(int32_t CurrentRow, int32_t RowCount) {
  TDistSearchPlan p;
  p.Forward = false;
  if (CurrentRow == 1) {
    p.Kind = TDistSearchPlan::TKind::AskWrap;
    p.Question = "Already at the first row. Do you want to search from the end?";
    p.WrapStart = RowCount - 2;
    return p;
  }
  // The row above grid row r has index r - 2. From the number row the search starts at the last
  // index, so with 11 rows row 0 gives 9 and row 5 gives 3.
  p.Start = CurrentRow == 0 ? RowCount - 2 : CurrentRow - 2;
  return p;
}

std::optional<std::string> NotFoundWrapQuestion(const std::string& Query, bool Forward, int32_t Start,
                                                int32_t LastIndex) {
  // A pass that began at the first index, or at the last one when going backward, has seen all
  // labels, so wrapping could find nothing new.
  if (Forward && Start != 0) return "Query \"" + Query + "\" not found. Do you want to go to the top and search again?";
  if (!Forward && Start != LastIndex)
    return "Query \"" + Query + "\" not found. Do you want to go to the bottom and search again?";
  return std::nullopt;
}

std::string QueryNotFoundMessage(const std::string& Query) { return "Query \"" + Query + "\" not found."; }

// ---- Scroll bars ----

TScrollBarSetup DistScrollBar(int32_t Count, int32_t Fixed, int32_t Visible) {
  TScrollBarSetup s;
  s.Visible = Fixed + Visible < Count;
  s.LargeChange = std::max(1, Visible);
  s.Min = 1;
  s.Max = std::max(1, Count - Fixed);
  // For 101 cells with 1 fixed and 20 visible, the bar is shown, Max is 100, PageSize 19 and
  // LargeChange 20.
  s.PageSize = Count > Visible ? std::max(1, Visible - 1) : 1;
  return s;
}

bool HitsCheckBox(int32_t X, int32_t Y, int32_t CellHeight, int32_t ImageWidth, int32_t ImageHeight) {
  // With a cell height of 20 and an image height of 13, top is 3 and the rows 3 to 15 count as
  // hits.
  const int32_t top = (CellHeight - ImageHeight) / 2;
  return X >= 1 && X < 1 + ImageWidth && Y >= top && Y < top + ImageHeight;
}

// ---- Averages ----

std::string OverallAverageMessage(double Average, int32_t Precision) {
  // Negated so that NaN gets the message as well as negative averages.
  if (!(Average >= 0) || !std::isfinite(Average))
    return "The overall average cannot be computed: no pair of selected taxa has a valid distance.";
  return "The overall average is " + FormatFixed(Average, std::max(Precision, 0));
}

// ---- Result windows ----

namespace {
// Both accessors below share this one pointer. A function-local static is set up on first use, so
// installing works even during the start-up of other units.
IDistExplorerResults*& ResultsSlot() {
  static IDistExplorerResults* impl = nullptr;
  return impl;
}
}  // namespace

IDistExplorerResults* DistExplorerResults() { return ResultsSlot(); }

IDistExplorerResults* SetDistExplorerResults(IDistExplorerResults* Impl) {
  IDistExplorerResults* previous = ResultsSlot();
  ResultsSlot() = Impl;
  return previous;
}

}  // namespace zova
