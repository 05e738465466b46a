// TD_DisplayMatrix: filling, cells and display order; TVS_DisplayMatrix.

#include "results/matrix/display_matrix.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "common/error_handling.h"
#include "common/errors.h"
#include "common/string_utils.h"
#include "results/caption_engine/legend_generator.h"

namespace zova {

// ---- TVS_DisplayMatrix ----

void TVS_DisplayMatrix::DecPrecision() {
  // At zero the call does nothing, so repeated presses cannot make the number of decimals
  // negative.
  if (FPrecision > 0) --FPrecision;
}

void TVS_DisplayMatrix::IncPrecision() {
  // A start value of 11 fails this test and stays at 11, but once lowered to 10 it cannot be
  // raised back.
  if (FPrecision < MaxPrecision) ++FPrecision;
}

void TVS_DisplayMatrix::SetStatusBarText(int32_t Index, const std::string& Text) {
  // An index without a panel is ignored silently, and the listener is not told.
  if (Index < 0 || Index >= FStatusBarTexts.Count()) return;
  FStatusBarTexts.Put(Index, Text);
  // The text is stored first, so a listener that reads StatusBarText already sees the new value.
  // The check is needed because calling an empty std::function throws.
  if (OnStatusBarTextChange) OnStatusBarTextChange(Index, Text);
}

// ---- Sort comparisons ----

int ComparePairwiseDists(const TPairwiseDist& A, const TPairwiseDist& B) {
  // Sums such as 0.1 + 0.2 and 0.3 differ by about 5.6e-17, so they count as equal here and the
  // names decide.
  if (std::fabs(A.Dist - B.Dist) > 1e-12) return A.Dist < B.Dist ? -1 : 1;
  return CompareText(A.Name, B.Name);
}

int CompareGroups(const TStringList& List, int32_t I, int32_t J) {
  auto group = [&](int32_t k) {
    const std::string& line = List[k];
    const size_t eq = line.find('=');
    // The text is cut at the first equals sign: "a=b=c" has the group "b=c". A line without one
    // compares as an empty group.
    return eq == std::string::npos ? std::string() : line.substr(eq + 1);
  };
  return CompareText(group(I), group(J));
}

// ---- TD_DisplayMatrix: filling ----

TD_DisplayMatrix::TD_DisplayMatrix() : FLegendGenerator(std::make_unique<TLegendGenerator>()) {}
// Defined here, where TLegendGenerator is a complete type; the header only declares it, and
// unique_ptr cannot delete an incomplete type.
TD_DisplayMatrix::~TD_DisplayMatrix() = default;

// This test and IsOneColumnKind do not overlap, and Initialize rejects a kind that satisfies
// neither. A new display kind must join one of them and get a branch in Initialize.
bool TD_DisplayMatrix::IsSquareKind() const {
  return FDisplayKind == gdPairwise || FDisplayKind == gdBetweenGroupMean || FDisplayKind == gdNetGroupMean;
}

bool TD_DisplayMatrix::IsOneColumnKind() const {
  return FDisplayKind == gdOverallMean || FDisplayKind == gdWithinGroupMean ||
         FDisplayKind == gdAvgDiversityWithinSubPops;
}

void TD_DisplayMatrix::SetNoOfTaxa(int32_t n) {
  // The kind must be set before the counts: with the default gdNone this call is ignored, and
  // SetTaxonName then raises for every index.
  if (FDisplayKind != gdPairwise) return;
  FNoOfTaxa = n;
  // Names are appended, not resized, so the sizing is meant to happen once per matrix. Each taxon
  // also gets a group slot, which lets SetGpName store the group of taxon i.
  for (int32_t i = 0; i < n; ++i) {
    FTaxonNames.Add("");
    FGpNames.Add("");
  }
}

void TD_DisplayMatrix::SetTaxonName(int32_t i, const std::string& Name) {
  if (i < 0 || i >= FTaxonNames.Count())
    throw EZovaError(
        "Error, Attempting to access an index above the number of elements in FTaxonNames, set the size first.");
  FTaxonNames.Put(i, Name);
}

void TD_DisplayMatrix::SetNoOfGps(int32_t n) {
  // The count is stored for pairwise tables too, but their group names stay one per taxon, as
  // SetNoOfTaxa made them.
  FNoOfGps = n;
  if (FDisplayKind == gdPairwise) return;
  for (int32_t i = 0; i < n; ++i) FGpNames.Add("");
}

void TD_DisplayMatrix::SetGpName(int32_t i, const std::string& Name) {
  if (i < 0 || i >= FGpNames.Count())
    throw EZovaError(
        "Error, Attempting to access an index above the number of elements in FGpNames, set the size first.");
  FGpNames.Put(i, Name);
}

void TD_DisplayMatrix::SetDescription(const TStringList& Lines) { FDescription.Assign(Lines); }

// Needs the kind, counts and tables to be in place, since it takes the table size, the
// standard-error flag and the value range from them. Tables added later are not reflected in
// these.
void TD_DisplayMatrix::Initialize() {
  int32_t items = 0;
  if (FDisplayKind == gdPairwise) {
    items = FNoOfTaxa;
    FDistOnly = !FNxNStdErr.Assigned();
    FNoOfRows = FNoOfCols = FNoOfTaxa;
  } else if (FDisplayKind == gdBetweenGroupMean || FDisplayKind == gdNetGroupMean) {
    items = FNoOfGps;
    FDistOnly = !FNxNStdErr.Assigned();
    FAllowNegative = true;
    FNoOfRows = FNoOfCols = FNoOfGps;
  } else if (IsOneColumnKind()) {
    items = FNoOfGps;
    FDistOnly = F1xNStdErr.empty();
    FNoOfRows = FNoOfGps;
    // The second column exists only when standard errors were supplied.
    FNoOfCols = FDistOnly ? 1 : 2;
  } else {
    RaiseErrorMessage(HC_Unexpected_Error, "Unable to determine the amount of rows and columns that should be shown");
  }
  FCurSet.resize(static_cast<size_t>(std::max(items, 0)));
  // Fills in 0, 1, 2 and so on, so each display position starts out showing the storage index of
  // the same number.
  std::iota(FCurSet.begin(), FCurSet.end(), 0);
  // Must come before the scan below, whose filter reads FAllowNegative; otherwise negative
  // statistics would be left out of the range.
  if (FIsTestResult) FAllowNegative = true;

  FMaxD = 0;
  // Starts at a large number so that the first counted value replaces it; it remains when nothing
  // counts.
  FMinD = 2147483647.0;
  auto counts = [&](double v) { return !IsInvalidDist(v) && (v >= 0 || FAllowNegative); };
  if (IsSquareKind()) {
    if (FNxNDist.Assigned()) {
      // The smaller of the two sizes bounds the loop, so a table smaller than the declared count
      // is not read past its end.
      const int32_t n = std::min(FNoOfRows, FNxNDist.NoOfTaxa());
      for (int32_t i = 1; i < n; ++i)
        for (int32_t j = 0; j < i; ++j) {
          const double v = FNxNDist.Value(i, j);
          if (!counts(v)) continue;
          // Magnitudes are compared, so -12.5 and 3 give a maximum of 12.5 and a minimum of 3.
          FMaxD = std::max(FMaxD, std::fabs(v));
          FMinD = std::min(FMinD, std::fabs(v));
        }
    }
  } else {
    // The smallest value sets the window's first decimal places here too, so
    // means of small distances do not start rounded to 0.01.
    for (double v : F1xNDist)
      if (counts(v)) {
        FMaxD = std::max(FMaxD, std::fabs(v));
        FMinD = std::min(FMinD, std::fabs(v));
      }
  }
  isDataLowerLeft = true;
}

bool TD_DisplayMatrix::HasInvalidData() const {
  if (IsSquareKind()) {
    if (!FNxNDist.Assigned()) return false;
    // Uses the declared counts instead of FNoOfRows, which is still zero before Initialize, so the
    // answer does not depend on that call.
    const int32_t n = std::min(FDisplayKind == gdPairwise ? FNoOfTaxa : FNoOfGps, FNxNDist.NoOfTaxa());
    for (int32_t i = 1; i < n; ++i)
      for (int32_t j = 0; j < i; ++j)
        if (IsInvalidDist(FNxNDist.Value(i, j))) return true;
    return false;
  }
  if (IsOneColumnKind())
    return std::any_of(F1xNDist.begin(), F1xNDist.end(), [](double v) { return IsInvalidDist(v); });
  return false;
}

bool TD_DisplayMatrix::HasGroups() const {
  if (FDisplayKind != gdPairwise) return false;
  for (int32_t i = 0; i < FGpNames.Count(); ++i)
    if (!FGpNames[i].empty()) return true;
  return false;
}

// ---- Published properties ----

namespace {

const TPublishedPropertyTable<TD_DisplayMatrix>& MatrixProperties() {
  // Built once on first use and shared by all matrices. The entries hold no object; each reads the
  // matrix handed to it, so HasInvalidData is worked out anew on every request.
  static const TPublishedPropertyTable<TD_DisplayMatrix> Table = {
      {"isDataLowerLeft", [](const TD_DisplayMatrix& m) { return TPublishedValue::Boolean(m.isDataLowerLeft); }},
      {"HasInvalidData", [](const TD_DisplayMatrix& m) { return TPublishedValue::Boolean(m.HasInvalidData()); }},
  };
  return Table;
}

}  // namespace

std::optional<TPublishedValue> TD_DisplayMatrix::GetPublishedValue(std::string_view Name) const {
  return MatrixProperties().Get(*this, Name);
}

bool TD_DisplayMatrix::PublishesProperty(std::string_view Name) const { return MatrixProperties().Has(Name); }

std::vector<std::string> TD_DisplayMatrix::PublishedPropertyNames() const { return MatrixProperties().Names(); }

// ---- Names ----

std::string TD_DisplayMatrix::GetRowName(int32_t p) const {
  if (p < 0 || p >= static_cast<int32_t>(FCurSet.size())) return {};
  // Translates the display position to a storage index, so names follow their rows when the order
  // changes.
  const int32_t s = FCurSet[static_cast<size_t>(p)];
  if (FDisplayKind == gdPairwise) return s < FTaxonNames.Count() ? FTaxonNames[s] : std::string();
  if (IsSquareKind() || IsOneColumnKind()) return s < FGpNames.Count() ? FGpNames[s] : std::string();
  return {};
}

std::string TD_DisplayMatrix::GetRowGpName(int32_t p) const {
  if (FDisplayKind != gdPairwise || p < 0 || p >= static_cast<int32_t>(FCurSet.size())) return {};
  const int32_t s = FCurSet[static_cast<size_t>(p)];
  return s < FGpNames.Count() ? FGpNames[s] : std::string();
}

std::string TD_DisplayMatrix::GetColName(int32_t Col) const {
  // Col counts from 0 here, unlike in CellContent. Columns of a square table are headed by
  // position, so these headings stay put when rows are reordered.
  if (IsSquareKind()) return std::to_string(Col + 1);
  if (IsOneColumnKind()) {
    if (Col == 0) return FValueLabel;
    if (Col == 1) return FStdErrLabel;
  }
  return {};
}

// ---- Cells ----

double TD_DisplayMatrix::PairValue(int32_t a, int32_t b, const TDistanceMatrix& Table) const {
  // Only the lower triangle is stored, so the larger index goes first: storage pairs (0, 2) and
  // (2, 0) both read Value(2, 0).
  return Table.Value(std::max(a, b), std::min(a, b));
}

double TD_DisplayMatrix::CellContent(int32_t Row, int32_t Col, bool& IsInvalid, bool& IsStdErr) const {
  IsInvalid = false;
  IsStdErr = false;
  if (IsSquareKind()) {
    // The diagonal and cells outside the table return the sentinel with IsInvalid still false,
    // which lets callers tell them from a missing distance.
    if (Row == Col || Row < 1 || Col < 1 || Row > FNoOfRows || Col > FNoOfCols) return InvalidDistValue;
    // The triangle is chosen by grid position, before any reordering is applied. With values at
    // lower left, cell (3, 1) is a value and (1, 3) its standard error.
    IsStdErr = isDataLowerLeft ? Col > Row : Col < Row;
    // With the order {2, 0, 1}, cell (2, 1) gives a = 0 and b = 2. Their order may be reversed
    // against the triangle, which is why PairValue sorts them.
    const int32_t a = FCurSet[static_cast<size_t>(Row - 1)];
    const int32_t b = FCurSet[static_cast<size_t>(Col - 1)];
    const TDistanceMatrix& table = IsStdErr ? FNxNStdErr : FNxNDist;
    if (!table.Assigned()) {
      IsInvalid = true;
      return InvalidDistValue;
    }
    const double v = PairValue(a, b, table);
    IsInvalid = IsInvalidDist(v);
    return v;
  }
  if (IsOneColumnKind()) {
    if (Row < 1 || Row > FNoOfRows) return InvalidDistValue;
    const int32_t s = FCurSet[static_cast<size_t>(Row - 1)];
    if (Col == 1 || Col == 3) return Get1xNDistToDisplay(s, Col, IsInvalid);
    if (Col == 2 || Col == 4) {
      IsStdErr = true;
      return Get1xNStdErrToDisplay(s, Col, IsInvalid);
    }
  }
  return InvalidDistValue;
}

double TD_DisplayMatrix::GetNxNDistToDisplay(int32_t i, int32_t j, bool& IsInvalid) const {
  // Set before the check so that an absent table is reported as missing, unlike the diagonal in
  // CellContent.
  IsInvalid = true;
  if (!FNxNDist.Assigned()) return InvalidDistValue;
  const double v = PairValue(i, j, FNxNDist);
  IsInvalid = IsInvalidDist(v);
  return v;
}

double TD_DisplayMatrix::GetNxNStdErrToDisplay(int32_t i, int32_t j, bool& IsInvalid) const {
  IsInvalid = true;
  if (!FNxNStdErr.Assigned()) return InvalidDistValue;
  const double v = PairValue(i, j, FNxNStdErr);
  IsInvalid = IsInvalidDist(v);
  return v;
}

double TD_DisplayMatrix::Get1xNDistToDisplay(int32_t i, int32_t /*Col*/, bool& IsInvalid) const {
  IsInvalid = true;
  // The index is a storage index, not a display position; CellContent has already translated it.
  if (!IsOneColumnKind() || i < 0 || i >= static_cast<int32_t>(F1xNDist.size())) return InvalidDistValue;
  const double v = F1xNDist[static_cast<size_t>(i)];
  IsInvalid = IsInvalidDist(v);
  return v;
}

double TD_DisplayMatrix::Get1xNStdErrToDisplay(int32_t i, int32_t /*Col*/, bool& IsInvalid) const {
  IsInvalid = true;
  if (!IsOneColumnKind() || i < 0 || i >= static_cast<int32_t>(F1xNStdErr.size())) return InvalidDistValue;
  const double v = F1xNStdErr[static_cast<size_t>(i)];
  IsInvalid = IsInvalidDist(v);
  return v;
}

double TD_DisplayMatrix::DisplayedPairValue(int32_t p, int32_t q, bool& IsInvalid) const {
  const int32_t hi = std::max(p, q);
  const int32_t lo = std::min(p, q);
  bool isStdErr = false;
  // The larger position is the row when values lie below the diagonal and the column when they lie
  // above. Positions 0 and 2 read cell (3, 1) or (1, 3), so a standard error is never returned.
  return isDataLowerLeft ? CellContent(hi + 1, lo + 1, IsInvalid, isStdErr)
                         : CellContent(lo + 1, hi + 1, IsInvalid, isStdErr);
}

// ---- Order ----

void TD_DisplayMatrix::SetCurSet(std::vector<int32_t> Order) {
  // A sorted copy must read 0, 1, 2 and so on: {0, 0, 2} fails at its second entry. The check ends
  // before FCurSet is touched, so a rejected order leaves the display as it was.
  std::vector<int32_t> check = Order;
  std::sort(check.begin(), check.end());
  bool ok = check.size() == FCurSet.size();
  for (size_t i = 0; ok && i < check.size(); ++i) ok = check[i] == static_cast<int32_t>(i);
  if (!ok) throw EZovaError("A display order must show every row once");
  FCurSet = std::move(Order);
}

void TD_DisplayMatrix::MoveRow(int32_t From, int32_t To) {
  const int32_t n = static_cast<int32_t>(FCurSet.size());
  if (From == To || From < 1 || To < 1 || From > n || To > n) return;
  const auto from = FCurSet.begin() + (From - 1);
  const auto to = FCurSet.begin() + (To - 1);
  // The rows in between shift by one and keep their order. From {0, 1, 2, 3}, moving 1 to 3 gives
  // {1, 2, 0, 3}, and moving 3 to 1 gives {2, 0, 1, 3}.
  if (To > From)
    std::rotate(from, from + 1, to + 1);
  else
    std::rotate(to, from, from + 1);
}

int32_t TD_DisplayMatrix::FindInCurSet(int32_t StorageIndex) const {
  // The taxon count has precedence, and the group count serves tables without taxa. Before
  // Initialize the order is empty, so the search returns -1.
  const int32_t limit = FNoOfTaxa > 0 ? FNoOfTaxa : FNoOfGps;
  const int32_t n = std::min<int32_t>(limit, static_cast<int32_t>(FCurSet.size()));
  for (int32_t p = 0; p < n; ++p)
    if (FCurSet[static_cast<size_t>(p)] == StorageIndex) return p;
  return -1;
}

// Rewrites the entries without changing their number; the stored tables and names are never moved,
// so nothing else needs restoring.
void TD_DisplayMatrix::SortItem() { std::iota(FCurSet.begin(), FCurSet.end(), 0); }

}  // namespace zova
