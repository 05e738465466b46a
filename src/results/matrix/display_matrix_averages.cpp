// TD_DisplayMatrix: the overall and group averages of a pairwise table and
// the paged list of its missing distances.

#include <algorithm>

#include "common/errors.h"
#include "results/matrix/display_matrix.h"

namespace zova {

namespace {

bool IsBetweenKind(TDistType Kind) { return Kind == gdBetweenGroupMean || Kind == gdNetGroupMean; }

bool IsWithinKind(TDistType Kind) {
  return Kind == gdWithinGroupMean || Kind == gdNetGroupMean || Kind == gdAvgDiversityWithinSubPops;
}

}  // namespace

// Walks the lower triangle in display order, so each pair counts once and the diagonal not at all.
// A table that is not square gives InvalidDistValue.
double TD_DisplayMatrix::GetAvgAll() const {
  if (!IsSquareKind()) return InvalidDistValue;
  long double sum = 0;
  int64_t count = 0;
  for (int32_t i = 1; i < FNoOfRows; ++i)
    for (int32_t j = 0; j < i; ++j) {
      bool invalid = false;
      const double v = DisplayedPairValue(i, j, invalid);
      // A missing pair leaves both the sum and the count alone: values 0.2, missing and 0.4
      // average to 0.3.
      if (invalid) continue;
      sum += v;
      ++count;
    }
  // Undefined without a valid value: reported as missing, shown "n/c".
  return count > 0 ? static_cast<double>(sum / static_cast<long double>(count)) : InvalidDistValue;
}

// Gives grouped rows a group index, adds up pair values per group or pair of groups, then divides.
// Within is filled for within and net kinds, Means and Counts for between and net kinds; an output
// the kind does not need stays as passed in.
void TD_DisplayMatrix::GetGpsAvg(TDistType Kind, TStringList& GroupNames, TDistanceMatrix& Means,
                                 TDistanceMatrix& Counts, std::vector<double>& Within) const {
  if (FDisplayKind != gdPairwise) throw EZovaError("Group averages need a table of pairwise distances");
  if (!IsBetweenKind(Kind) && !IsWithinKind(Kind)) throw EZovaError("Not a kind of group average");
  const int32_t n = FNoOfRows;
  const int32_t g = std::max(FNoOfGps, 0);

  // The group of every display row (-1 for none), numbered as first met:
  // the scan pairs each grouped row with the grouped rows above it, so a
  // group is met at its first grouped row once there are two grouped rows.
  std::vector<int32_t> rowGroup(static_cast<size_t>(n), -1);
  std::vector<int32_t> grouped;
  for (int32_t p = 0; p < n; ++p)
    if (!GetRowGpName(p).empty()) grouped.push_back(p);
  // With a single grouped row there is no pair to average, so GroupNames receives nothing.
  if (grouped.size() >= 2) {
    for (int32_t p : grouped) {
      const std::string name = GetRowGpName(p);
      int32_t index = GroupNames.IndexOf(name);
      if (index < 0) index = GroupNames.Add(name);
      // The tables hold NoOfGps groups; more names than that is a producer's error.
      if (index >= g)
        throw EZovaError("The taxa belong to more groups (" + std::to_string(GroupNames.Count()) +
                         ") than the table was made for (" + std::to_string(g) + ")");
      rowGroup[static_cast<size_t>(p)] = index;
    }
  }

  const size_t cells = static_cast<size_t>(g) * static_cast<size_t>(g);
  std::vector<long double> betweenSum(IsBetweenKind(Kind) ? cells : 0, 0.0L);
  std::vector<int64_t> betweenCount(betweenSum.size(), 0);
  std::vector<long double> withinSum(IsWithinKind(Kind) ? static_cast<size_t>(g) : 0, 0.0L);
  std::vector<int64_t> withinCount(withinSum.size(), 0);

  for (size_t a = 1; a < grouped.size(); ++a) {
    const int32_t r = grouped[a];
    const int32_t gr = rowGroup[static_cast<size_t>(r)];
    for (size_t b = 0; b < a; ++b) {
      const int32_t c = grouped[b];
      const int32_t gc = rowGroup[static_cast<size_t>(c)];
      bool invalid = false;
      const double v = DisplayedPairValue(r, c, invalid);
      if (invalid) continue;
      const int32_t hi = std::max(gr, gc);
      const int32_t lo = std::min(gr, gc);
      if (hi != lo && IsBetweenKind(Kind)) {
        // The cells with hi above lo are used, flattened by row: with g = 3, groups 2 and 1 share
        // cell 2 * 3 + 1 = 7 whichever row comes first.
        betweenSum[static_cast<size_t>(hi) * g + lo] += v;
        ++betweenCount[static_cast<size_t>(hi) * g + lo];
      } else if (hi == lo && IsWithinKind(Kind)) {
        withinSum[static_cast<size_t>(hi)] += v;
        ++withinCount[static_cast<size_t>(hi)];
      }
    }
  }

  if (IsWithinKind(Kind)) {
    // A group without a valid inner pair, such as one with a single member, keeps
    // InvalidDistValue. This block must run before the between block, which reads Within for net
    // distances.
    Within.assign(static_cast<size_t>(g), InvalidDistValue);
    for (int32_t k = 0; k < g; ++k)
      if (withinCount[static_cast<size_t>(k)] >= 1)
        Within[static_cast<size_t>(k)] = static_cast<double>(
            withinSum[static_cast<size_t>(k)] / static_cast<long double>(withinCount[static_cast<size_t>(k)]));
  }
  if (IsBetweenKind(Kind)) {
    Means = TDistanceMatrix(g, false);
    Counts = TDistanceMatrix(g, false);
    for (int32_t hi = 1; hi < g; ++hi)
      for (int32_t lo = 0; lo < hi; ++lo) {
        const size_t k = static_cast<size_t>(hi) * g + lo;
        Counts[hi][lo] = static_cast<double>(betweenCount[k]);
        double mean = betweenCount[k] >= 1
                          ? static_cast<double>(betweenSum[k] / static_cast<long double>(betweenCount[k]))
                          : InvalidDistValue;
        // The net distance is the between mean less the average of the two within means: 0.5 with
        // within means 0.1 and 0.3 gives 0.5 - 0.2 = 0.3.
        if (Kind == gdNetGroupMean && !IsInvalidDist(mean)) {
          const double wh = Within[static_cast<size_t>(hi)];
          const double wl = Within[static_cast<size_t>(lo)];
          // A within mean of 0 (identical members) is a valid mean; only a
          // missing one leaves the net distance undefined.
          mean = (IsInvalidDist(wh) || IsInvalidDist(wl)) ? InvalidDistValue : mean - (wh + wl) * 0.5;
        }
        Means[hi][lo] = mean;
      }
  }
}

// Lists one page of missing pairs from Cursor on, appending to Lines and adding to Counts, so a
// caller passes the same three objects for each page. True means that pairs remain to be scanned,
// not that another missing one exists. Kinds other than gdPairwise add no lines and return false.
bool TD_DisplayMatrix::CreateListOfInvalidDistances(TInvalidPairsCursor& Cursor, std::vector<int32_t>& Counts,
                                                    TStringList& Lines) const {
  const int32_t n = FNoOfRows;
  Counts.resize(static_cast<size_t>(std::max(n, 0)), 0);
  // The page and its counts gather in locals and are handed over at the end, so an exception while
  // reading a pair adds no partial page.
  std::vector<int32_t> local(static_cast<size_t>(std::max(n, 0)), 0);
  TStringList page;
  bool more = false;
  int32_t i = std::max(Cursor.Row, 1);
  int32_t j = std::max(Cursor.Col, 0);
  if (FDisplayKind == gdPairwise) {
    for (; i < n && !more; ++i, j = 0) {
      for (; j < i; ++j) {
        bool invalid = false;
        DisplayedPairValue(i, j, invalid);
        if (!invalid) continue;
        page.Add(std::to_string(i + 1) + "," + std::to_string(j + 1));
        ++local[static_cast<size_t>(i)];
        ++local[static_cast<size_t>(j)];
        if (page.Count() >= InvalidPairsPerPage) {
          // Resume after this pair; more pages exist only while pairs remain.
          Cursor = {j + 1 < i ? i : i + 1, j + 1 < i ? j + 1 : 0};
          // With n = 5, a page filled at i = 3, j = 2 ends that row and leaves the cursor at {4,
          // 0}; filled at i = 4, j = 3 it leaves {5, 0}, and nothing more to scan.
          more = Cursor.Row < n;
          break;
        }
      }
      if (more || page.Count() >= InvalidPairsPerPage) break;
    }
  }
  // Parks the cursor past the last row, so another call scans nothing.
  if (!more) Cursor = {std::max(n, 1), 0};
  Lines.AddStrings(page);
  for (size_t k = 0; k < local.size(); ++k) Counts[k] += local[k];
  return more;
}

// Puts its lines above those already in Lines. Each insert goes to the top, so walking the rows
// backwards leaves them in ascending order.
void TD_DisplayMatrix::CreateInvalidDistanceSummary(const std::vector<int32_t>& Counts, TStringList& Lines) const {
  for (int32_t p = static_cast<int32_t>(Counts.size()) - 1; p >= 0; --p) {
    const int32_t count = Counts[static_cast<size_t>(p)];
    if (count < 1) continue;
    Lines.Insert(0, std::to_string(count) + " invalid distances for [" + std::to_string(p + 1) + "] " + GetRowName(p));
  }
}

}  // namespace zova
