/*
 * Holds the rules of the matrix window: its size, the commands it offers, the look and text of
 * cells, searching, row order and averages. Display rows and columns count from 1, with 0 for the
 * headers, while SearchResultIndex counts from 0, with -1 for no hit. The status bar takes its
 * quantity from CellLook and the search reads RowLabel, so both agree with what the cells show.
 * Sorting and moving change the display order in the data and then set SearchResultIndex again, so
 * that it follows the same item.
 */
#include "results/matrix/matrix_window_rules.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "common/errors.h"
#include "common/number_format.h"
#include "common/numeric_utils.h"
#include "common/string_utils.h"
#include "platform/dialogs.h"
#include "platform/result_display.h"

namespace zova {

namespace {

void Inform(const std::string& Msg) { Dialogs().MessageDlg(Msg, TMsgDlgType::mtInformation, {mbOK}, 0); }

bool Confirm(const std::string& Msg) {
  return Dialogs().MessageDlg(Msg, TMsgDlgType::mtConfirmation, {mbYes, mbNo}, 0) == mrYes;
}

std::string Quoted(const std::string& Text, const char* Rest) { return "Query \"" + Text + "\" " + Rest; }

bool IsGroupLevelKind(TDistType Kind) {
  return Kind == gdWithinGroupMean || Kind == gdBetweenGroupMean || Kind == gdNetGroupMean ||
         Kind == gdAvgDiversityWithinSubPops;
}

}  // namespace

// A table too big one way gets a scroll bar that takes room the other way. With defaults of 800 x
// 600, a scroll bar of 17 and a need of 900 x 300, the height becomes 317 and the width stays 800.
// MinWidth is applied last and wins over DefaultWidth.
TMatrixFitSize MatrixWindowFit(const TMatrixFitInput& In) {
  const int32_t needWidth = In.TableWidth + In.ChromeWidth, needHeight = In.TableHeight + In.ChromeHeight;
  const bool fitsWidth = needWidth <= In.DefaultWidth, fitsHeight = needHeight <= In.DefaultHeight;
  TMatrixFitSize size{In.DefaultWidth, In.DefaultHeight};
  if (fitsHeight) size.Height = std::min(needHeight + (fitsWidth ? 0 : In.ScrollBar), In.DefaultHeight);
  if (fitsWidth) size.Width = std::min(needWidth + (fitsHeight ? 0 : In.ScrollBar), In.DefaultWidth);
  size.Width = std::max(size.Width, In.MinWidth);
  return size;
}

// Aims at three significant digits for the smallest distance: 0.05 is not above 0.1 but is above
// 0.01, so it gets 4 decimals and shows as 0.0500. A value equal to a bound falls to the next
// step, so 0.1 gets 4 as well.
int32_t BestPrecisionFor(double MinD) {
  if (!(MinD > 1e-8)) return TVS_DisplayMatrix::MaxPrecision;  // 0, negative, NaN and the tiniest values
  if (MinD >= 1) return 2;
  const double bounds[] = {0.1, 0.01, 0.001, 1e-4, 1e-5, 1e-6, 1e-7, 1e-8};
  int32_t decimals = 3;
  for (double b : bounds) {
    if (MinD > b) return decimals;
    ++decimals;
  }
  return TVS_DisplayMatrix::MaxPrecision;
}

std::string MatrixValueText(double Value, int32_t Decimals) {
  // Must come first: the digit count below takes a logarithm and casts it to an integer, which has
  // no meaning for infinity or NaN.
  if (!std::isfinite(Value)) return FormatFixed(Value, 0);
  if (Decimals <= 0) return std::to_string(RoundEven(Value));
  // No more than Decimals + 4 digits are treated as significant. With 3 decimals that is 7:
  // 123456789 has 9 integer digits and goes to exponent form, while 1234.5678 needs 4 + 3 and
  // shows as 1234.568.
  const int32_t significant = Decimals + 4;
  const double magnitude = std::fabs(Value);
  const int32_t integerDigits = magnitude >= 1 ? static_cast<int32_t>(std::floor(std::log10(magnitude))) + 1 : 0;
  if (integerDigits > significant) return FormatExponent(Value, significant);
  if (integerDigits + Decimals <= significant) return FormatFixed(Value, Decimals);
  // More digits than the significant ones: round to those first.
  const double rounded = std::stod(fmt::format("{:.{}e}", Value, significant - 1));
  return FormatFixed(rounded, Decimals);
}

TMatrixWindowState::TMatrixWindowState(TD_DisplayMatrix& Data, TVS_DisplayMatrix& VS) : FData(Data), FVS(VS) {}

// ---- Activation ----

TMatrixWindowOffers TMatrixWindowState::Offers() const {
  TMatrixWindowOffers o;
  const TDistType kind = FData.FDisplayKind;
  const bool oneColumn = FData.IsOneColumnKind();
  // The program's own format needs at least three items: a pairwise table of 2 taxa or a
  // between-group table of 2 groups is refused, and the two kinds of within averages are refused
  // at any size.
  o.OwnFormatExport = !((kind == gdPairwise && FData.NoOfTaxa() < 3) || kind == gdWithinGroupMean ||
                        kind == gdAvgDiversityWithinSubPops ||
                        ((kind == gdBetweenGroupMean || kind == gdNetGroupMean) && FData.NoOfGps() < 3));
  o.MatrixOutputAllowed = o.OwnFormatExport && kind != gdOverallMean;
  o.PairNameEnabled = !oneColumn;
  o.AverageMenu = !IsDerivedWindow && kind == gdPairwise && FData.NoOfTaxa() > 2 && !FData.FIsTestResult;
  o.GroupNameItems = kind == gdPairwise && FData.HasGroups();
  o.OverallEnabled = kind == gdPairwise;
  o.GroupAverageItems = kind == gdPairwise && FData.NoOfGps() > 1;
  return o;
}

void TMatrixWindowState::ApplyBestPrecision() {
  FBestPrecision = BestPrecisionFor(FData.MinD());
  FVS.FPrecision = FBestPrecision;
}

// ---- Labels and cells ----

std::string TMatrixWindowState::RowLabel(int32_t Row, bool Numbered) const {
  // The number does not depend on the name settings: row 3 with both switched off is labelled "3.
  // ". With group names alone, a row without a group shows no name at all.
  std::string label = Numbered ? std::to_string(Row) + ". " : std::string();
  const std::string name = FData.GetRowName(Row - 1);
  const std::string group = FData.GetRowGpName(Row - 1);
  if (ShowNames && ShowGroupNames) {
    label += name;
    if (!group.empty()) label += " {" + group + "}";
  } else if (ShowNames) {
    label += name;
  } else if (ShowGroupNames) {
    label += group;
  }
  return label;
}

// Decides in a fixed order: headers, selection or search colour, test colour, and the missing
// value last, so that it shows over the others. SearchResultIndex + 1 is 0 when nothing was found,
// which matches no row or column tested here.
TMatrixCellLook TMatrixWindowState::CellLook(int32_t Row, int32_t Col, bool Selected, bool Focused) const {
  TMatrixCellLook look;
  if (Row == 0 && Col == 0) {
    look.Background = TMatrixCellLook::TBackground::Fixed;
    return look;
  }
  if (Col == 0) {
    look.Background =
        Row == SearchResultIndex + 1 ? TMatrixCellLook::TBackground::Colour : TMatrixCellLook::TBackground::Fixed;
    look.Colour = MatrixAqua;
    look.Text = RowLabel(Row);
    look.Align = TMatrixCellLook::TAlign::Left;
    return look;
  }
  if (Row == 0) {
    look.Background =
        Col == SearchResultIndex + 1 ? TMatrixCellLook::TBackground::Colour : TMatrixCellLook::TBackground::Fixed;
    look.Colour = MatrixAqua;
    look.Text = FData.GetColName(Col - 1);
    look.Align = TMatrixCellLook::TAlign::Center;
    return look;
  }
  const bool square = FData.IsSquareKind();
  const bool inValueTriangle = FData.isDataLowerLeft ? Col < Row : Col > Row;
  if (Selected) {
    look.Background = TMatrixCellLook::TBackground::Highlight;
    look.HighlightText = true;
  } else if (Row == SearchResultIndex + 1 || Col == SearchResultIndex + 1) {
    look.Colour = (!square || inValueTriangle) ? MatrixAqua : MatrixWhite;
  }
  // The diagonal, and the other triangle when there are no standard errors, stay without text but
  // keep the background chosen above.
  if (square && (Row == Col || (FData.DistOnly() && !inValueTriangle))) return look;

  bool invalid = false, isStdErr = false;
  const double v = FData.CellContent(Row, Col, invalid, isStdErr);
  look.IsStdErr = isStdErr;
  // Comes after the search colour and so replaces it. A test result of 0.03 turns yellow and one
  // of -0.03 silver; selected cells and standard errors are left out.
  if (FData.FIsTestResult && !invalid && std::fabs(v) <= 0.05 && !Selected && !isStdErr)
    look.Colour = v >= 0 ? MatrixYellow : MatrixSilver;
  look.FontColour = isStdErr ? MatrixNavy : MatrixBlack;
  // White text belongs on the highlight only: a focused cell that is not
  // selected keeps its background, and white on white drew it blank.
  if (Selected) {
    look.FontColour = MatrixWhite;
    look.HighlightText = true;
  }
  if (invalid) {
    look.Background = TMatrixCellLook::TBackground::Colour;
    look.Colour = Selected ? MatrixBlue : MatrixRed;
    look.FontColour = MatrixWhite;
    look.HighlightText = false;
    look.Text = "n/c";
    look.Align = TMatrixCellLook::TAlign::Center;
    return look;
  }
  look.Text = MatrixValueText(v, FVS.FPrecision) + " ";
  return look;
}

// Gives nothing for headers and for cells drawn without text. A missing value has the text "n/c",
// so it still gets its label.
std::string TMatrixWindowState::StatusQuantity(int32_t Row, int32_t Col) const {
  if (Row < 1 || Col < 1) return {};
  const TMatrixCellLook look = CellLook(Row, Col, false, false);
  if (look.Text.empty()) return {};
  return look.IsStdErr ? FData.FStdErrLabel : FData.FValueLabel;
}

std::string TMatrixWindowState::StatusPosition(int32_t Row, int32_t Col) const {
  std::string s = "[" + std::to_string(Row) + "," + std::to_string(Col) + "]";
  if (ShowPairName && Offers().PairNameEnabled)
    s += " (" + FData.GetRowName(Row - 1) + "-" + FData.GetRowName(Col - 1) + ")";
  return s + " / " + FData.FMethodName;
}

void TMatrixWindowState::UpdateStatus(int32_t Row, int32_t Col) {
  FVS.SetStatusBarText(0, StatusQuantity(Row, Col));
  FVS.SetStatusBarText(1, StatusPosition(Row, Col));
}

// ---- Search ----

int32_t TMatrixWindowState::SearchLabels(const std::string& Query, int32_t Start, bool Forward) const {
  const int32_t rows = FData.NoOfRows();
  if (rows <= 0 || Start >= rows || (!Forward && Start < 0)) return -1;
  // An empty query would match the first label tested; the search commands go through StartSearch,
  // which stops blank ones.
  const std::string q = LowerCase(Query);
  if (Forward) {
    for (int32_t p = std::max(Start, 0); p < rows; ++p)
      if (LowerCase(RowLabel(p + 1)).find(q) != std::string::npos) return p;
  } else {
    for (int32_t p = Start; p >= 0; --p)
      if (LowerCase(RowLabel(p + 1)).find(q) != std::string::npos) return p;
  }
  return -1;
}

// Searches from Start and, on a miss, offers one more search of the whole list. There is no offer
// when the first search began at the end of the list and so covered every row. Ui.CurrentRow moves
// on a hit and stays put otherwise.
int32_t TMatrixWindowState::FindTaxon(const std::string& Query, int32_t Start, bool Forward, TMatrixSearchUi& Ui) {
  const int32_t last = FData.NoOfRows() - 1;
  int32_t hit = SearchLabels(Query, Start, Forward);
  SearchResultIndex = hit;
  if (hit < 0) {
    bool again = false;
    if (Forward && Start != 0 && Confirm(Quoted(Query, "not found. Do you want to go to the top and search again?"))) {
      hit = SearchLabels(Ui.Query, 0, true);
      again = true;
    } else if (!Forward && Start != last &&
               Confirm(Quoted(Query, "not found. Do you want to go to the bottom and search again?"))) {
      hit = SearchLabels(Ui.Query, last, false);
      again = true;
    }
    SearchResultIndex = hit;
    if (again && hit < 0) Inform(Quoted(Query, "not found."));
  }
  if (hit >= 0) Ui.CurrentRow = hit + 1;
  return hit;
}

// A search from 0 gets no second offer in FindTaxon and no message there, so the miss is reported
// here.
void TMatrixWindowState::FindFirst(TMatrixSearchUi& Ui) {
  if (StartSearch(Ui) && FindTaxon(Ui.Query, 0, true, Ui) < 0) Inform(Quoted(Ui.Query, "not found"));
}

// Runs first in FindFirst, FindNext and FindPrevious: drops the old hit, shows the tool bar, and
// returns false for a blank query. The old visibility is read before it is changed because the
// message depends on it.
bool TMatrixWindowState::StartSearch(TMatrixSearchUi& Ui) {
  SearchResultIndex = -1;
  const bool wasVisible = Ui.ToolbarVisible;
  Ui.ToolbarVisible = true;
  if (!Trim(Ui.Query).empty()) return true;
  // Blanks always ask for a query; an empty box only once the tool bar shows.
  if (!Ui.Query.empty() || wasVisible) Inform("Please enter a query to search for");
  Ui.FocusSearchBox = true;
  return false;
}

void TMatrixWindowState::FindNext(TMatrixSearchUi& Ui) {
  if (!StartSearch(Ui)) return;
  const int32_t rows = FData.NoOfRows();
  if (rows > 0 && Ui.CurrentRow == rows) {
    if (Confirm("Already at the last row. Do you want to search from the beginning?")) FindTaxon(Ui.Query, 0, true, Ui);
    return;
  }
  // CurrentRow counts from 1 and the start from 0, so the same number already means the next row:
  // from row 3 the search starts at index 3, which is row 4.
  const int32_t start = Ui.CurrentRow >= 1 ? std::min(Ui.CurrentRow, rows - 1) : 0;
  FindTaxon(Ui.Query, start, true, Ui);
}

void TMatrixWindowState::FindPrevious(TMatrixSearchUi& Ui) {
  if (!StartSearch(Ui)) return;
  const int32_t last = FData.NoOfRows() - 1;
  if (Ui.CurrentRow == 1) {
    if (Confirm("Already at the first row. Do you want to search from the end?")) FindTaxon(Ui.Query, last, false, Ui);
    return;
  }
  // Stepping back takes 2 off: from row 5 the search starts at index 3, which is row 4. Row 1 was
  // handled above, as it would give -1.
  const int32_t start = Ui.CurrentRow >= 1 ? Ui.CurrentRow - 2 : last;
  FindTaxon(Ui.Query, start, false, Ui);
}

// ---- Order ----

void TMatrixWindowState::SortGroupLevel() {
  const TStringList& names = FData.GpNames();
  std::vector<int32_t> order(static_cast<size_t>(FData.NoOfRows()));
  // Starts from storage order and not from the current display, so the result does not depend on
  // earlier sorts or moves.
  std::iota(order.begin(), order.end(), 0);
  // A duplicate name throws before SetCurSet, so the order on display is kept and Sort shows the
  // message.
  for (size_t i = 0; i < order.size(); ++i)
    for (size_t j = i + 1; j < order.size(); ++j)
      if (SameText(names[static_cast<int32_t>(i)], names[static_cast<int32_t>(j)]))
        throw EZovaError("Two groups are named " + names[static_cast<int32_t>(i)]);
  std::stable_sort(order.begin(), order.end(),
                   [&](int32_t a, int32_t b) { return CompareText(names[a], names[b]) < 0; });
  FData.SetCurSet(std::move(order));
}

void TMatrixWindowState::Sort(TMatrixSort How) {
  // A sort changes display positions, so the hit is remembered by its storage index and looked up
  // again at the end.
  const int32_t hitStorage = SearchResultIndex >= 0 && SearchResultIndex < static_cast<int32_t>(FData.CurSet().size())
                                 ? FData.CurSet()[static_cast<size_t>(SearchResultIndex)]
                                 : -1;
  try {
    if (How == TMatrixSort::msRestore) {
      FData.SortItem();
    } else if (IsGroupLevelKind(FData.FDisplayKind)) {
      // Tables of groups have one sort key, the group name, whichever sort other than msRestore
      // was asked for.
      SortGroupLevel();
    } else if (How == TMatrixSort::msByDistance) {
      std::vector<TPairwiseDist> rows;
      const int32_t n = FData.NoOfRows();
      // Distances are taken from the row now on top, so the result depends on the current order.
      // That row gets 0 without reading the diagonal, and a missing distance enters as
      // InvalidDistValue.
      const int32_t focal = n > 0 ? FData.CurSet()[0] : -1;
      for (int32_t p = 0; p < n; ++p) {
        double d = 0;
        if (p > 0) {
          bool invalid = false, isStdErr = false;
          // Reads the triangle that holds the distances: column 1 for lower-left, row 1 otherwise.
          // The opposite cells may hold standard errors.
          d = FData.isDataLowerLeft ? FData.CellContent(p + 1, 1, invalid, isStdErr)
                                    : FData.CellContent(1, p + 1, invalid, isStdErr);
          if (invalid) d = InvalidDistValue;
        }
        rows.emplace_back(FData.CurSet()[static_cast<size_t>(p)], focal, d, RowLabel(p + 1, false));
      }
      std::stable_sort(rows.begin(), rows.end(),
                       [](const TPairwiseDist& a, const TPairwiseDist& b) { return ComparePairwiseDists(a, b) < 0; });
      std::vector<int32_t> order;
      for (const TPairwiseDist& r : rows) order.push_back(r.Index);
      FData.SetCurSet(std::move(order));
    } else {
      // Storage indices sorted by name (or group name); taxa of the same name
      // keep their order, so every row stays in the display once.
      std::vector<int32_t> order(FData.CurSet());
      // Ordering by storage index first makes ties come out in that order, whatever was displayed
      // before: taxa 4 and 1 with equal names end as 1, 4.
      std::sort(order.begin(), order.end());
      const bool byGroup = How == TMatrixSort::msByGroup;
      std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
        const std::string& ka = byGroup ? FData.GetGpName(a) : FData.GetTaxonName(a);
        const std::string& kb = byGroup ? FData.GetGpName(b) : FData.GetTaxonName(b);
        return CompareText(ka, kb) < 0;
      });
      FData.SetCurSet(std::move(order));
    }
  } catch (const std::exception& e) {
    // The error stops here, so the search hit is still restored below.
    Dialogs().ShowMessage(std::string("Application error when sorting items: ") + e.what());
  }
  SearchResultIndex = hitStorage >= 0 ? FData.FindInCurSet(hitStorage) : -1;
}

void TMatrixWindowState::MoveRow(int32_t From, int32_t To) {
  const int32_t hitStorage = SearchResultIndex >= 0 ? FData.CurSet()[static_cast<size_t>(SearchResultIndex)] : -1;
  FData.MoveRow(From, To);
  SearchResultIndex = hitStorage >= 0 ? FData.FindInCurSet(hitStorage) : -1;
}

void TMatrixWindowState::MoveToTop(int32_t Row) {
  if (Row > 1 && Row <= FData.NoOfRows()) MoveRow(Row, 1);
}

void TMatrixWindowState::MoveToBottom(int32_t Row) {
  if (Row >= 1 && Row <= FData.NoOfRows()) MoveRow(Row, FData.NoOfRows());
}

// ---- Commands ----

std::string TMatrixWindowState::OverallAverageMessage() const {
  const double avg = FData.GetAvgAll();
  return "The overall average is " + (IsInvalidDist(avg) ? std::string("n/c") : MatrixValueText(avg, FVS.FPrecision));
}

void TMatrixWindowState::ShowOverallAverage() const { Inform(OverallAverageMessage()); }

TDistType TMatrixWindowState::GroupAverageKind(const std::string& Caption) {
  if (Caption.find("Within Groups") != std::string::npos) return gdWithinGroupMean;
  // Must be tested before "Between Groups", which is part of this text; the other way round, net
  // averages would turn into plain ones.
  if (Caption.find("Net Between Groups") != std::string::npos) return gdNetGroupMean;
  if (Caption.find("Between Groups") != std::string::npos || Caption.find("For Vertebrates") != std::string::npos)
    return gdBetweenGroupMean;
  throw EZovaError("Application Error: invalid call to GpsAvgItemClick");
}

std::string TMatrixWindowState::GroupAverageCaption(TDistType Kind) {
  if (Kind == gdWithinGroupMean) return ": Avg. within groups";
  if (Kind == gdNetGroupMean) return ": Net distance between groups (from Pairwise display)";
  return ": Avg. Between groups";
}

// Builds a new table from this pairwise one, for the kinds GroupAverageKind returns. The results
// of GetGpsAvg have room for NoOfGps groups, but names lists just those met. With 4 groups planned
// and 3 met, g is 3 and the values are cut to match.
std::unique_ptr<TD_DisplayMatrix> TMatrixWindowState::CreateGroupAverages(TDistType Kind) const {
  TStringList names;
  TDistanceMatrix means, counts;
  std::vector<double> within;
  FData.GetGpsAvg(Kind, names, means, counts, within);
  auto m = std::make_unique<TD_DisplayMatrix>();
  m->FDisplayKind = Kind;
  m->FTitle = FData.FTitle;
  m->SetDescription(FData.Description());
  m->FValueLabel = FData.FValueLabel;
  m->FStdErrLabel = FData.FStdErrLabel;
  m->FMethodName = FData.FMethodName;
  const int32_t g = names.Count();
  m->SetNoOfGps(g);
  for (int32_t i = 0; i < g; ++i) m->SetGpName(i, names[i]);
  if (Kind == gdWithinGroupMean) {
    within.resize(static_cast<size_t>(g));
    m->F1xNDist = std::move(within);
  } else {
    // Only the groups met carry names; the table keeps those.
    TDistanceMatrix table(g, false);
    for (int32_t i = 1; i < g; ++i)
      for (int32_t j = 0; j < i; ++j) table[i][j] = means[i][j];
    m->FNxNDist = std::move(table);
  }
  m->Initialize();
  return m;
}

void TMatrixWindowState::ShowTitle() const { Inform("Title: " + FData.FTitle); }

void TMatrixWindowState::ShowDescription() {
  TStringList& lines = FData.DescriptionLines();
  for (int32_t i = 0; i < lines.Count(); ++i) {
    if (lines[i].find("[fsBold") == std::string::npos) continue;
    std::string s = Trim(lines[i]);
    // Takes 8 characters, the length of "[fsBold]", off the end; the line was trimmed first so
    // that no blanks follow the marker. A shorter line ends up empty.
    s.erase(s.size() >= 8 ? s.size() - 8 : 0);
    // Written back to the data's own list, so a second call finds no marker there and cuts no
    // further text.
    lines.Put(i, s);
  }
  ResultDisplay().ShowTextPage(lines.ToVector(), "Analysis options");
}

void TMatrixWindowState::ShowAnalysisSummary() const {
  if (!FData.AnalysisSummary()) throw EZovaError("Application Error: analysis summary is missing");
  ResultDisplay().ShowTextPage(FData.AnalysisSummary()->ToVector(), "Analysis Summary");
}

// cursor, counts and lines live across the pages, and each call adds to them. If the user stops
// early, the summary covers the pages listed so far.
void TMatrixWindowState::ShowInvalidDistances() const {
  TStringList lines;
  std::vector<int32_t> counts;
  try {
    TInvalidPairsCursor cursor;
    bool more = FData.CreateListOfInvalidDistances(cursor, counts, lines);
    while (more && Confirm("Already found " + std::to_string(lines.Count()) + " pairs. Would you like to see more?"))
      more = FData.CreateListOfInvalidDistances(cursor, counts, lines);
  } catch (const std::exception&) {
    throw EZovaError("Unable to show list of invalid distances", HC_Unexpected_Error);
  }
  if (lines.IsEmpty()) {
    Inform("No invalid distances detected");
    return;
  }
  FData.CreateInvalidDistanceSummary(counts, lines);
  ResultDisplay().ShowTextPage(lines.ToVector(), "List of Invalid Distances");
}

}  // namespace zova
