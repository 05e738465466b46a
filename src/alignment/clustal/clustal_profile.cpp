// The progressive stage: groups taken from the rooted guide tree are aligned
// as weighted profiles (position-specific gap penalties, linear-space
// alignment), divergent sequences are added one by one at the end.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <iterator>
#include <limits>
#include <mutex>
#include <thread>

#include "alignment/clustal/clustal_engine.h"
#include "common/zova_thread.h"

namespace zova {

namespace {

constexpr int32_t ProfileWidth = 34;
constexpr int32_t OpeningColumn = 32;
constexpr int32_t ExtensionColumn = 33;
constexpr std::string_view HydrophilicResidues = "GPSNDQEKR";
constexpr std::string_view PascarellaLetters = "ACDEFGHKILMNPQRSTVYW";
constexpr int32_t PascarellaValues[20] = {87, 87,  104, 69, 80,  139, 100, 104, 68,  79,
                                          71, 137, 126, 93, 128, 124, 111, 75,  100, 77};

bool IsGap(uint8_t c) { return c == AlignerGapCode || c == InputGapCode; }

int32_t SafeTrunc(double v) {
  if (!(v == v)) return 0;
  if (v >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (v <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

// Residue-specific weight of a code: 180 less its table value; 0 outside the table.
int32_t PascarellaWeight(uint8_t Code) {
  if (Code > LastResidueCode) return 0;
  const size_t p = PascarellaLetters.find(ClustalResidueCodes[Code]);
  return p == std::string_view::npos ? 0 : 180 - PascarellaValues[p];
}

// clustalw 2.1 keeps the gap values of this stage in single precision and
// scales them in double: an extension of 6.66 is 6.6599998..., which scales
// to 665, not 666.
double AsSingle(double V) { return static_cast<float>(V); }

bool IsHydrophilic(uint8_t Code) {
  return Code <= LastResidueCode && HydrophilicResidues.find(ClustalResidueCodes[Code]) != std::string_view::npos;
}

struct TGapSwitches {
  bool Dna = false;
  bool Hydrophilic = false;
  bool ResidueSpecific = false;
  int32_t Separation = 0;
  bool CountEndGaps = false;
};

// Gap counts and the two gap columns of one profile (rows 1..L; rows 0 and L
// zeroed at the end unless end gaps are penalised).
void CalcGapCoeff(const std::vector<std::vector<uint8_t>>& Rows, int32_t L, std::vector<int32_t>& Gaps,
                  std::vector<int32_t>& Profile, const TGapSwitches& Sw, int32_t OpenCoef, int32_t ExtCoef) {
  const int32_t n = static_cast<int32_t>(Rows.size());
  Gaps.assign(L, 0);
  for (const auto& row : Rows) {
    int32_t first = 0, last = L - 1;
    if (!Sw.CountEndGaps) {
      while (first < L && IsGap(row[first])) ++first;
      while (last >= 0 && IsGap(row[last])) --last;
    }
    for (int32_t j = first; j <= last; ++j)
      if (IsGap(row[j])) ++Gaps[j];
  }
  std::vector<int32_t> pweight, hweight;
  if (!Sw.Dna && Sw.ResidueSpecific) {
    pweight.assign(L, 0);
    for (int32_t j = 0; j < L; ++j) {
      int32_t s = 0;
      for (const auto& row : Rows) s += PascarellaWeight(row[j]);
      pweight[j] = s / n;
    }
  }
  if (!Sw.Dna && Sw.Hydrophilic) {
    std::vector<int32_t> total(L, 0);
    for (const auto& row : Rows) {
      int32_t j = 0;
      while (j < L) {
        if (!IsHydrophilic(row[j])) {
          ++j;
          continue;
        }
        int32_t e = j;
        while (e < L && IsHydrophilic(row[e])) ++e;
        if (e - j >= 4)
          for (int32_t k = j; k < e; ++k) total[k] += 100;
        j = e;
      }
    }
    hweight.assign(L, 0);
    for (int32_t j = 0; j < L; ++j) hweight[j] = total[j] / n;
  }
  std::vector<int32_t> gapPos(L, 0);
  if (Sw.Dna || Sw.Separation <= 0) {
    gapPos = Gaps;
  } else {
    int32_t j = 0;
    while (j < L) {
      if (Gaps[j] == 0) {
        ++j;
        continue;
      }
      for (int32_t k = 1; k < Sw.Separation && j - k >= 0; ++k)
        if (Gaps[j - k] == 0) gapPos[j - k] = -k;
      while (j < L && Gaps[j] > 0) {
        gapPos[j] = Gaps[j];
        ++j;
      }
      for (int32_t k = 1; k <= Sw.Separation && j < L && Gaps[j] == 0; ++k, ++j) gapPos[j] = -k;
    }
  }
  for (int32_t j = 0; j < L; ++j) {
    int32_t* row = &Profile[static_cast<size_t>(j + 1) * ProfileWidth];
    int32_t open, ext;
    if (gapPos[j] > 0) {
      open = static_cast<int32_t>(static_cast<int64_t>(OpenCoef) * (n - Gaps[j]) / n);
      ext = static_cast<int32_t>(ExtCoef * 0.5);
    } else {
      if (Sw.Dna) {
        open = OpenCoef;
      } else {
        // In single precision, as clustalw 2.1 computes it: 1675 x 52 / 100
        // opens at 870 (871 in double).
        float factor = 1.0f;
        if (Sw.Hydrophilic && hweight[j] >= 1)
          factor = 0.5f;
        else if (Sw.ResidueSpecific)
          factor = static_cast<float>(pweight[j]) / 100.0f;
        open = SafeTrunc(static_cast<float>(OpenCoef) * factor);
      }
      ext = ExtCoef;
      if (gapPos[j] < 0) {
        const float sep = static_cast<float>(Sw.Separation);
        open = SafeTrunc(static_cast<float>(open) * (2.0f + 2.0f * (sep + static_cast<float>(gapPos[j])) / sep));
      }
    }
    row[OpeningColumn] = std::max(open, 1);
    row[ExtensionColumn] = std::max(ext, 1);
  }
  Profile[OpeningColumn] = Profile[ExtensionColumn] = 0;
  Profile[static_cast<size_t>(L) * ProfileWidth + OpeningColumn] = 0;
  Profile[static_cast<size_t>(L) * ProfileWidth + ExtensionColumn] = 0;
}

constexpr int32_t ProfileCodes[] = {
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, AlignerGapCode, InputGapCode};

void CalcPrf1(std::vector<int32_t>& Profile, const std::vector<std::vector<uint8_t>>& Rows,
              const std::vector<int32_t>& Gaps, const TClustalScoreMatrix& Mat, const std::vector<int32_t>& Weights,
              int32_t L) {
  const int32_t n = static_cast<int32_t>(Rows.size());
  int64_t sum2 = 0;
  for (int32_t w : Weights) sum2 += w;
  std::array<int64_t, ClustalMatrixSide> w{};
  for (int32_t p = 0; p < L; ++p) {
    int32_t* row = &Profile[static_cast<size_t>(p + 1) * ProfileWidth];
    if (Gaps[p] == n) {
      for (int32_t c : ProfileCodes) row[c] = Mat[c][AlignerGapCode];
      continue;
    }
    w.fill(0);
    for (int32_t r = 0; r < n; ++r) w[Rows[r][p]] += Weights[r];
    // Only the codes the column holds add to its sums (of integers, so in
    // any order the same).
    int32_t present[std::size(ProfileCodes)];
    int32_t held = 0;
    for (int32_t d : ProfileCodes)
      if (w[d] != 0) present[held++] = d;
    // In single precision, as clustalw 2.1 computes it: a score that is whole
    // as a fraction (9500 / 12 x 3 / 5 = 475) stays whole there, where double
    // falls just short (474.99999999999994) and truncates one lower.
    const float scale = static_cast<float>(n - Gaps[p]) / static_cast<float>(n);
    for (int32_t c : ProfileCodes) {
      int64_t s = 0;
      for (int32_t k = 0; k < held; ++k) s += w[present[k]] * Mat[present[k]][c];
      const float mean = static_cast<float>(s) / static_cast<float>(sum2);
      row[c] = SafeTrunc(mean * scale);
    }
  }
}

void CalcPrf2(std::vector<int32_t>& Profile, const std::vector<std::vector<uint8_t>>& Rows,
              const std::vector<int32_t>& Weights, int32_t L) {
  const int32_t n = static_cast<int32_t>(Rows.size());
  int64_t total = 0;
  for (int32_t w : Weights) total += w;
  std::array<int64_t, ClustalMatrixSide> w{};
  for (int32_t p = 0; p < L; ++p) {
    int32_t* row = &Profile[static_cast<size_t>(p + 1) * ProfileWidth];
    w.fill(0);
    for (int32_t r = 0; r < n; ++r) w[Rows[r][p]] += Weights[r];
    for (int32_t c : ProfileCodes) row[c] = total == 0 ? 0 : static_cast<int32_t>(10 * w[c] / total);
  }
}

// Myers and Miller over two profiles with position-specific gap penalties.
struct TProfileDP : TClustalEditScript {
  const int32_t* P1 = nullptr;
  const int32_t* P2 = nullptr;
  int32_t L1 = 0, L2 = 0;
  bool PenEnd = false;
  std::vector<int32_t> HH, DD, RR, SS, GS;
  const std::function<bool()>* CheckCancel = nullptr;
  bool Stopped = false;

  const int32_t* R1(int32_t i) const { return P1 + static_cast<size_t>(i) * ProfileWidth; }
  const int32_t* R2(int32_t j) const { return P2 + static_cast<size_t>(j) * ProfileWidth; }
  // The costs of a gap in profile 1 (InFirst: positions of profile 2 face
  // nothing) or in profile 2, opened at (i, j). A gap at an end of the
  // gapped profile costs nothing unless end gaps are penalised. Opening takes
  // both profiles' opening coefficients there; extending takes the facing
  // profile's extension coefficient at each position the run covers, as the
  // passes charge it cell by cell (so a run ending on a gapped position,
  // whose coefficient is halved, is not made cheaper as a whole).
  template <bool InFirst>
  bool AtEnd(int32_t i, int32_t j) const {
    return !PenEnd && (InFirst ? (i == 0 || i == L1) : (j == 0 || j == L2));
  }
  template <bool InFirst>
  int32_t Open(int32_t i, int32_t j) const {
    return AtEnd<InFirst>(i, j) ? 0 : R1(i)[OpeningColumn] + R2(j)[OpeningColumn];
  }
  template <bool InFirst>
  int32_t Ext(int32_t i, int32_t j) const {
    return AtEnd<InFirst>(i, j) ? 0 : (InFirst ? R2(j) : R1(i))[ExtensionColumn];
  }
  template <bool InFirst>
  int32_t Gap(int32_t i, int32_t j, int32_t k) const {
    if (k <= 0 || AtEnd<InFirst>(i, j)) return 0;
    const int32_t at = InFirst ? j : i, len = InFirst ? L2 : L1;
    int32_t ext = 0;
    for (int32_t x = at; x < at + k && x <= len; ++x) ext += (InFirst ? R2(x) : R1(x))[ExtensionColumn];
    return Open<InFirst>(i, j) + ext;
  }
  int32_t Open1(int32_t i, int32_t j) const { return Open<true>(i, j); }
  int32_t Ext1(int32_t i, int32_t j) const { return Ext<true>(i, j); }
  int32_t Gap1(int32_t i, int32_t j, int32_t k) const { return Gap<true>(i, j, k); }
  int32_t Open2(int32_t i, int32_t j) const { return Open<false>(i, j); }
  int32_t Ext2(int32_t i, int32_t j) const { return Ext<false>(i, j); }
  int32_t Gap2(int32_t i, int32_t j, int32_t k) const { return Gap<false>(i, j, k); }
  // Position i of profile 1 against position j of profile 2 (both 1-based),
  // from the table when it was filled.
  std::vector<int32_t> Scores;
  int32_t Score(int32_t i, int32_t j) const {
    if (!Scores.empty()) return Scores[static_cast<size_t>(i - 1) * L2 + (j - 1)];
    const int32_t* a = R1(i);
    const int32_t* b = R2(j);
    int32_t s = 0;
    for (int32_t c = 0; c < 32; ++c) s += a[c] * b[c];
    return s / 10;
  }
  void FillScores();

  // The passes' view of the gap costs: profile 2's coefficients position by
  // position, contiguous (its rows are ProfileWidth apart), and a mask that
  // is 0 where a gap costs nothing (an end, unless end gaps are penalised)
  // and all ones elsewhere, so the inner loops take no branch.
  std::vector<int32_t> ColOpen, ColExt, ColMask, RowScores;
  void PrepareColumns();
  int32_t RowMask(int32_t i) const { return AtEnd<true>(i, 0) ? 0 : -1; }
  // Score(I, J0 + k) at [k] for k < N.
  const int32_t* ScoreRow(int32_t I, int32_t J0, int32_t N);

  int32_t Split(int32_t A, int32_t B, int32_t M, int32_t N, int32_t Tb, int32_t Te);
};

void TProfileDP::PrepareColumns() {
  ColOpen.assign(static_cast<size_t>(L2) + 1, 0);
  ColExt.assign(static_cast<size_t>(L2) + 1, 0);
  ColMask.assign(static_cast<size_t>(L2) + 1, 0);
  for (int32_t j = 0; j <= L2; ++j) {
    ColOpen[j] = R2(j)[OpeningColumn];
    ColExt[j] = R2(j)[ExtensionColumn];
    ColMask[j] = AtEnd<false>(0, j) ? 0 : -1;
  }
  RowScores.assign(static_cast<size_t>(L2) + 1, 0);
}

const int32_t* TProfileDP::ScoreRow(int32_t I, int32_t J0, int32_t N) {
  if (!Scores.empty()) return Scores.data() + static_cast<size_t>(I - 1) * L2 + (J0 - 1);
  for (int32_t k = 0; k < N; ++k) RowScores[k] = Score(I, J0 + k);
  return RowScores.data();
}

// The linear-space alignment asks for most cells' scores several times;
// below this many cells they are worked out once, a row of profile 1
// against all of profile 2 at a time (the same sums).
constexpr size_t ScoreTableCells = size_t{1} << 22;

void TProfileDP::FillScores() {
  Scores.clear();
  if (static_cast<size_t>(L1) * L2 > ScoreTableCells || L1 == 0 || L2 == 0) return;
  // Profile 2 holds the weighted counts of its column's codes, most of them
  // 0: each position's codes that occur, with their counts, one list after
  // another (the sums are of integers, so in any order the same).
  const int32_t l2 = L2;
  std::vector<int32_t> first(static_cast<size_t>(l2) + 1, 0);
  std::vector<std::pair<int32_t, int32_t>> occurring;
  occurring.reserve(static_cast<size_t>(l2) * 4);
  for (int32_t j = 1; j <= l2; ++j) {
    const int32_t* b = R2(j);
    for (int32_t c = 0; c < 32; ++c)
      if (b[c] != 0) occurring.emplace_back(c, b[c]);
    first[j] = static_cast<int32_t>(occurring.size());
  }
  Scores.assign(static_cast<size_t>(L1) * l2, 0);
  const std::pair<int32_t, int32_t>* const codes = occurring.data();
  const int32_t* const starts = first.data();
  for (int32_t i = 1; i <= L1; ++i) {
    const int32_t* a = R1(i);
    int32_t* row = Scores.data() + static_cast<size_t>(i - 1) * l2;
    for (int32_t j = 0; j < l2; ++j) {
      int32_t sum = 0;
      for (int32_t k = starts[j]; k < starts[j + 1]; ++k) sum += a[codes[k].first] * codes[k].second;
      row[j] = sum / 10;
    }
  }
}

int32_t TProfileDP::Split(int32_t A, int32_t B, int32_t M, int32_t N, int32_t Tb, int32_t Te) {
  if (Stopped || (CheckCancel && *CheckCancel && (*CheckCancel)())) {
    Stopped = true;
    return 0;
  }
  if (N <= 0) {
    if (M > 0) Del(M);
    return -Gap1(A, B, M);
  }
  if (M <= 0) {
    Add(N);
    return -Gap2(A, B, N);
  }
  if (M == 1) {
    int32_t best = Tb == 0 ? -Gap1(A + 1, B + 1, N) : -Gap2(A + 1, B, 1) - Gap1(A + 1, B + 1, N);
    int32_t col = 0;
    for (int32_t j = 1; j <= N; ++j) {
      const int32_t h = -Gap1(A, B + 1, j - 1) + Score(A + 1, B + j) - Gap1(A + 1, B + j + 1, N - j);
      if (h > best) {
        best = h;
        col = j;
      }
    }
    if (col == 0) {
      Add(N);
      Del(1);
    } else {
      if (col > 1) Add(col - 1);
      Match();
      if (col < N) Add(N - col);
    }
    return best;
  }
  const int32_t mr = M / 2;
  int32_t* hhRow = HH.data();
  int32_t* ddRow = DD.data();
  int32_t* rrRow = RR.data();
  int32_t* ssRow = SS.data();
  int32_t* gsRow = GS.data();
  // Forward phase over rows 1..mr.
  hhRow[0] = 0;
  int32_t t = -Open1(A, B + 1);
  int32_t tl = -Ext1(A, B + 1);
  for (int32_t j = 1; j <= N; ++j) {
    t += tl;
    hhRow[j] = t;
    ddRow[j] = t - Open2(A + 1, B + j);
  }
  t = Tb == 0 ? 0 : -Open2(A + 1, B);
  tl = -Ext2(A + 1, B);
  // Columns B + j of profile 2 at [j].
  const int32_t* const colOpen = ColOpen.data() + B;
  const int32_t* const colExt = ColExt.data() + B;
  const int32_t* const colMask = ColMask.data() + B;
  for (int32_t i = 1; i <= mr; ++i) {
    int32_t s = hhRow[0];
    t += tl;
    int32_t hh = t;
    hhRow[0] = hh;
    int32_t f = t - Open1(A + i, B + 1);
    // Open1 and Ext1 cost nothing on an end row, Open2 and Ext2 in an end column.
    const int32_t rowOpen = R1(A + i)[OpeningColumn], rowExt = R1(A + i)[ExtensionColumn], rowMask = RowMask(A + i);
    const int32_t* const score = ScoreRow(A + i, B + 1, N);
    for (int32_t j = 1; j <= N; ++j) {
      const int32_t open = rowOpen + colOpen[j];
      const int32_t o1 = open & rowMask, e1 = colExt[j] & rowMask;
      f = std::max(hh - o1 - e1, f - e1);
      const int32_t o2 = open & colMask[j], e2 = rowExt & colMask[j];
      const int32_t e = std::max(hhRow[j] - o2 - e2, ddRow[j] - e2);
      hh = std::max({s + score[j - 1], f, e});
      s = hhRow[j];
      hhRow[j] = hh;
      ddRow[j] = e;
    }
  }
  ddRow[0] = hhRow[0];
  // Reverse phase over rows M-1 down to mr.
  rrRow[N] = 0;
  tl = 0;
  for (int32_t j = N - 1; j >= 0; --j) {
    tl -= Ext1(A + M, B + j + 1);
    rrRow[j] = -Open1(A + M, B + j + 1) + tl;
    const int32_t o2 = Open2(A + M, B + j);
    ssRow[j] = rrRow[j] - o2;
    gsRow[j] = o2;
  }
  tl = 0;
  for (int32_t i = M - 1; i >= mr; --i) {
    int32_t s = rrRow[N];
    const int32_t g = Te == 0 ? 0 : -Open2(A + i + 1, B + N);
    tl -= Ext2(A + i + 1, B + N);
    int32_t hh = g + tl;
    rrRow[N] = hh;
    t = Open1(A + i, B + N);
    int32_t f = rrRow[N] - t;
    // As above: Open1 and Ext1 on row A + i, Open2 and Ext2 on row A + i + 1,
    // and on row A + i + 2 the opening the row before charged.
    const int32_t rowOpen = R1(A + i)[OpeningColumn], rowMask = RowMask(A + i);
    const int32_t nextOpen = R1(A + i + 1)[OpeningColumn], nextExt = R1(A + i + 1)[ExtensionColumn];
    const int32_t lastOpen = i == M - 1 ? 0 : R1(A + i + 2)[OpeningColumn];
    const int32_t* const score = ScoreRow(A + i + 1, B + 1, N);
    for (int32_t j = N - 1; j >= 0; --j) {
      const int32_t g1 = (rowOpen + colOpen[j + 1]) & rowMask, h1 = colExt[j + 1] & rowMask;
      f = std::max(hh - g1 - h1, f - h1 - g1 + t);
      t = g1;
      const int32_t g2 = (nextOpen + colOpen[j]) & colMask[j], h2 = nextExt & colMask[j];
      int32_t e;
      if (i == M - 1) {
        e = ssRow[j] - h2;
      } else {
        e = ssRow[j] - h2 - g2 + ((lastOpen + colOpen[j]) & colMask[j]);
        gsRow[j] = g2;
      }
      e = std::max(rrRow[j] - g2 - h2, e);
      hh = std::max({s + score[j], f, e});
      s = rrRow[j];
      rrRow[j] = hh;
      ssRow[j] = e;
    }
  }
  ssRow[N] = rrRow[N];
  gsRow[N] = Open2(A + mr + 1, B + N);
  int32_t best = hhRow[0] + rrRow[0];
  int32_t mc = 0;
  int32_t type = 1;
  for (int32_t j = 0; j <= N; ++j) {
    const int32_t h = hhRow[j] + rrRow[j];
    if (h > best || (h == best && hhRow[j] != ddRow[j] && rrRow[j] == ssRow[j])) {
      best = h;
      mc = j;
    }
  }
  for (int32_t j = N; j >= 0; --j) {
    const int32_t h = ddRow[j] + ssRow[j] + gsRow[j];
    if (h > best) {
      best = h;
      mc = j;
      type = 2;
    }
  }
  if (type == 1) {
    Split(A, B, mr, mc, Tb, 1);
    Split(A + mr, B + mc, M - mr, N - mc, 1, Te);
  } else {
    Split(A, B, mr - 1, mc, Tb, 0);
    Del(2);
    Split(A + mr + 1, B + mc, M - mr - 1, N - mc, 0, Te);
  }
  return best;
}

// With negative scores kept, clustalw 2.1 takes one fixed matrix of each
// series whatever the identity: BLOSUM 40, PAM 120 and, for Gonnet, the
// Gonnet 250 matrix of its pairwise stage.
const TClustalMatrixTable& ProfileProteinTable(TProteinMatrix Series, bool KeepNegative, double Pcid, int32_t MinLen,
                                               double& Scale, int32_t& IntScale) {
  IntScale = 100;
  Scale = 0.75;
  switch (Series) {
    case TProteinMatrix::blosum:
      if (KeepNegative) return ClustalMatrixTable("BLOSUM40MT");
      if (Pcid > 80) return ClustalMatrixTable("BLOSUM80MT");
      if (Pcid > 60) return ClustalMatrixTable("BLOSUM62MT2");
      if (Pcid > 40) return ClustalMatrixTable("BLOSUM45MT");
      if (Pcid > 30) {
        Scale = 0.5;
        return ClustalMatrixTable("BLOSUM45MT");
      }
      Scale = 0.6;
      if (Pcid > 20) return ClustalMatrixTable("BLOSUM45MT");
      return ClustalMatrixTable("BLOSUM30MT");
    case TProteinMatrix::pam:
      if (KeepNegative) return ClustalMatrixTable("PAM120MT");
      if (Pcid > 80) return ClustalMatrixTable("PAM20MT");
      if (Pcid > 60) return ClustalMatrixTable("PAM60MT");
      if (Pcid > 40) return ClustalMatrixTable("PAM120MT");
      return ClustalMatrixTable("PAM350MT");
    case TProteinMatrix::gonnet:
      IntScale = 10;
      if (KeepNegative) return ClustalMatrixTable("GON250MT");
      if (Pcid > 35) {
        Scale = 0.1875;
        return ClustalMatrixTable("GON80MT");
      }
      Scale = 0.375;
      if (Pcid > 25) return ClustalMatrixTable(MinLen < 100 ? "GON250MT" : "GON120MT");
      return ClustalMatrixTable(MinLen < 100 ? "GON350MT" : "GON160MT");
    case TProteinMatrix::identity:
      break;
  }
  return ClustalMatrixTable("IDMAT");
}

}  // namespace

int32_t TClustalWEngine::PrfAlign(const std::vector<int32_t>& Group, const std::vector<uint8_t>& Aligned,
                                  const std::vector<int32_t>& Weights, const std::function<bool()>& CheckCancel) {
  const int32_t n = FSeqCount;
  std::vector<int32_t> g1, g2;
  for (int32_t i = 0; i < n; ++i) {
    // Group first: steps on other branches may be marking their own rows.
    if (Group[i] == 0 || !Aligned[i]) continue;
    if (Group[i] == 1) g1.push_back(i);
    if (Group[i] == 2) g2.push_back(i);
  }
  if (g1.empty() || g2.empty()) return 0;
  if (g2.size() > g1.size()) std::swap(g1, g2);
  double pcidSum = 0;
  for (int32_t i : g1)
    for (int32_t j : g2) pcidSum += FDistances[i][j];
  // clustalw 2.1 picks the matrix by the mean identity as it is, not by
  // its whole percent: 35.5 takes the matrix above 35.
  const double pcid = pcidSum / (static_cast<double>(g1.size()) * g2.size());

  auto copyRows = [&](const std::vector<int32_t>& g, std::vector<std::vector<uint8_t>>& rows, std::vector<int32_t>& w,
                      int32_t& len, int64_t& residues) {
    len = 0;
    residues = 0;
    for (int32_t s : g) len = std::max(len, FSeqLengths[s]);
    rows.assign(g.size(), std::vector<uint8_t>(len, AlignerGapCode));
    w.clear();
    for (size_t r = 0; r < g.size(); ++r) {
      const int32_t s = g[r];
      for (int32_t p = 0; p < FSeqLengths[s]; ++p) {
        rows[r][p] = FCodes[s][p + 1];
        if (!IsGap(rows[r][p])) ++residues;
      }
      w.push_back(Weights[s]);
    }
  };
  std::vector<std::vector<uint8_t>> rows1, rows2;
  std::vector<int32_t> w1, w2;
  int32_t len1 = 0, len2 = 0;
  int64_t res1 = 0, res2 = 0;
  copyRows(g1, rows1, w1, len1, res1);
  copyRows(g2, rows2, w2, len2, res2);
  const int32_t avg1 = static_cast<int32_t>(res1 / static_cast<int64_t>(g1.size()));
  const int32_t avg2 = static_cast<int32_t>(res2 / static_cast<int64_t>(g2.size()));

  TClustalScoreMatrix mat;
  int32_t avgMismatch = 0;
  int32_t openCoef = 0, extCoef = 0;
  const bool dna = FSettings.IsNucleotide;
  if (dna) {
    double scale = 1.0;
    const TClustalMatrixTable* table = &ClustalMatrixTable("SWGAPDNAMT");
    if (FSettings.NucleotideMatrix == TDNAMatrix::clustalw) {
      table = &ClustalMatrixTable("CLUSTALVDNAMT");
      scale = 0.66;
    }
    if (GetClustalMatrix(*table, NucleotideOrderToCode(), mat, FSettings.KeepNegativeScores, 100, avgMismatch) == 0)
      return -1;
    const int32_t ts = ClustalTransitionScore(FSettings.TransitionWeight, mat[0][0]);
    const int32_t A = ClustalCodeOf('A'), C = ClustalCodeOf('C'), G = ClustalCodeOf('G'), T = ClustalCodeOf('T'),
                  U = ClustalCodeOf('U');
    for (auto [x, y] : {std::pair{A, G}, {C, T}, {C, U}}) mat[x][y] = mat[y][x] = ts;
    openCoef = SafeTrunc(100.0 * AsSingle(FSettings.MultipleDNAGapOpening) * scale);
    extCoef = SafeTrunc(100.0 * AsSingle(FSettings.MultipleDNAGapExtension) * scale);
  } else {
    double logmin = 1.0, logdiff = 1.0;
    int32_t minLen = 0;
    if (avg1 > 0 && avg2 > 0) {
      minLen = std::min(avg1, avg2);
      logmin = 1.0 / std::log10(static_cast<double>(minLen));
      if (avg1 != avg2) {
        const double shorter = std::min(avg1, avg2), longer = std::max(avg1, avg2);
        logdiff = 1.0 + 0.5 * std::log10(shorter / longer);
      }
      if (logdiff < 0.9) logdiff = 0.9;
    }
    double scale = 0.75;
    int32_t intScale = 100;
    const TClustalMatrixTable& table =
        ProfileProteinTable(FSettings.ProteinSeries, FSettings.KeepNegativeScores, pcid, minLen, scale, intScale);
    if (GetClustalMatrix(table, ProteinOrderToCode(), mat, FSettings.KeepNegativeScores, intScale, avgMismatch) == 0)
      return -1;
    const double gapOpen = AsSingle(FSettings.MultipleProteinGapOpening);
    if (FSettings.KeepNegativeScores)
      openCoef = SafeTrunc(100.0 * gapOpen);
    else if (avgMismatch <= 0)
      openCoef = SafeTrunc((gapOpen + logmin) * 100.0);
    else
      // clustalw 2.1 divides by the length factor: a short profile against a
      // long one opens gaps more dearly, not more cheaply.
      openCoef = SafeTrunc(gapOpen / (logdiff * logmin) * (avgMismatch * scale));
    extCoef = SafeTrunc(100.0 * AsSingle(FSettings.MultipleProteinGapExtension));
  }

  TGapSwitches sw;
  sw.Dna = dna;
  sw.Hydrophilic = !FSettings.HydrophilicOff;
  sw.ResidueSpecific = !FSettings.ResidueSpecificOff;
  sw.Separation = FSettings.GapSeparation;
  // clustalw 2.1 aligns alike with its end gap separation on and off (its
  // -ENDGAPS changes no row): end gaps count only where they are penalised.
  sw.CountEndGaps = FSettings.PenaliseEndGaps;
  std::vector<int32_t> prf1(static_cast<size_t>(len1 + 2) * ProfileWidth, 0);
  std::vector<int32_t> prf2(static_cast<size_t>(len2 + 2) * ProfileWidth, 0);
  std::vector<int32_t> gaps1, gaps2;
  CalcGapCoeff(rows1, len1, gaps1, prf1, sw, openCoef, extCoef);
  CalcPrf1(prf1, rows1, gaps1, mat, w1, len1);
  CalcGapCoeff(rows2, len2, gaps2, prf2, sw, openCoef, extCoef);
  CalcPrf2(prf2, rows2, w2, len2);

  TProfileDP dp;
  dp.P1 = prf1.data();
  dp.P2 = prf2.data();
  dp.L1 = len1;
  dp.L2 = len2;
  dp.PenEnd = FSettings.PenaliseEndGaps;
  const size_t cols = static_cast<size_t>(len2) + 2;
  dp.HH.assign(cols, 0);
  dp.DD.assign(cols, 0);
  dp.RR.assign(cols, 0);
  dp.SS.assign(cols, 0);
  dp.GS.assign(cols, 0);
  dp.Displ.assign(2 * static_cast<size_t>(len1 + len2) + 4, 0);
  dp.CheckCancel = &CheckCancel;
  dp.FillScores();
  dp.PrepareColumns();
  const int32_t score =
      dp.Split(0, 0, len1, len2, prf1[OpeningColumn], prf1[static_cast<size_t>(len1) * ProfileWidth + OpeningColumn]);
  if (dp.Stopped) return 0;

  std::vector<uint8_t> path1, path2;
  path1.reserve(len1 + len2);
  path2.reserve(len1 + len2);
  for (int32_t k = 1; k < dp.PrintPtr; ++k) {
    const int32_t d = dp.Displ[k];
    if (d == 0) {
      path1.push_back(2);
      path2.push_back(2);
    } else if (d > 0) {
      path1.insert(path1.end(), d, 1);
      path2.insert(path2.end(), d, 2);
    } else {
      path1.insert(path1.end(), -d, 2);
      path2.insert(path2.end(), -d, 1);
    }
  }
  const int32_t alnLen = static_cast<int32_t>(path1.size());
  auto insertGaps = [&](const std::vector<int32_t>& g, const std::vector<std::vector<uint8_t>>& rows,
                        const std::vector<uint8_t>& path) {
    for (size_t r = 0; r < g.size(); ++r) {
      std::vector<uint8_t>& out = FCodes[g[r]];
      out.assign(static_cast<size_t>(alnLen) + 2, ClustalEndMarker);
      size_t next = 0;
      for (int32_t p = 0; p < alnLen; ++p) {
        if (path[p] == 2)
          out[p + 1] = next < rows[r].size() ? rows[r][next++] : 127;
        else
          out[p + 1] = AlignerGapCode;
      }
      FSeqLengths[g[r]] = alnLen;
    }
  };
  insertGaps(g1, rows1, path1);
  insertGaps(g2, rows2, path2);
  return score / 100;
}

// The profile steps along the tree. A step waits only for the steps below
// it, so steps on separate branches run side by side on the worker threads;
// each touches only its own rows, and the result is the one-thread result.
// The calling thread reports progress and asks about cancelling; the step
// hooks are called afterwards, in step order. 1 done, 0 stopped, -1 fatal.
int32_t TClustalWEngine::AlignAlongTree(const std::vector<std::vector<int32_t>>& Sets,
                                        const std::vector<int32_t>& Parents, const std::vector<int32_t>& BestIdentity,
                                        std::vector<uint8_t>& Aligned, int32_t Steps) {
  const int32_t n = FSeqCount;
  const int32_t count = static_cast<int32_t>(Sets.size());
  std::vector<int32_t> entries(count, 0), scores(count, 0), pending(count, 0);
  for (int32_t k = 0; k < count; ++k)
    if (Parents[k] >= 0) ++pending[Parents[k]];
  std::mutex lock;
  std::condition_variable wake;
  std::vector<int32_t> ready;
  for (int32_t k = count - 1; k >= 0; --k)
    if (pending[k] == 0) ready.push_back(k);
  int32_t finished = 0;
  std::atomic<bool> stop{false}, fatal{false};
  const std::thread::id caller = std::this_thread::get_id();
  const std::function<bool()> checkCancel = [&] {
    if (std::this_thread::get_id() == caller && Cancelled()) stop.store(true);
    return stop.load();
  };
  auto runStep = [&](int32_t k) {
    const std::vector<int32_t>& set = Sets[k];
    for (int32_t i = 0; i < n; ++i)
      if (set[i] != 0 && BestIdentity[i] > FSettings.DelayIdentity) {
        ++entries[k];
        Aligned[i] = 1;
      }
    if (entries[k] == 0) return;
    scores[k] = PrfAlign(set, Aligned, FWeights, checkCancel);
    if (scores[k] < 0) fatal.store(true);
  };
  auto work = [&](bool reporter) {
    int32_t reported = 0;
    std::unique_lock<std::mutex> guard(lock);
    for (;;) {
      if (reporter && finished != reported) {
        for (; reported < finished; ++reported) {
          ++FMultipleDone;
          if (FHooks.MultipleProgress) FHooks.MultipleProgress(std::min(FMultipleDone, Steps), Steps);
        }
      }
      if (finished == count || stop.load() || fatal.load()) break;
      if (ready.empty()) {
        if (reporter) {
          wake.wait_for(guard, std::chrono::milliseconds(20));
          guard.unlock();
          checkCancel();
          guard.lock();
        } else {
          wake.wait(guard);
        }
        continue;
      }
      const int32_t k = ready.back();
      ready.pop_back();
      guard.unlock();
      runStep(k);
      if (checkCancel()) stop.store(true);
      guard.lock();
      ++finished;
      if (Parents[k] >= 0 && --pending[Parents[k]] == 0) ready.push_back(Parents[k]);
      wake.notify_all();
    }
    wake.notify_all();
  };
  int32_t workers = FSettings.NoOfThreads > 0 ? FSettings.NoOfThreads : GetNoOfProcessors();
  workers = std::max(1, std::min(workers, count));
  std::vector<std::thread> pool;
  for (int32_t w = 1; w < workers; ++w) pool.emplace_back(work, false);
  work(true);
  for (auto& t : pool) t.join();
  if (stop.load() || Cancelled()) return 0;
  if (fatal.load()) return -1;
  if (FHooks.ProfileStep)
    for (int32_t k = 0; k < count; ++k)
      if (entries[k] > 0) FHooks.ProfileStep(entries[k], scores[k], false);
  return 1;
}

int32_t TClustalWEngine::MAlign() {
  const int32_t n = FSeqCount;
  if (n < 2) return 0;
  ReadAndRootTree();
  CalcSeqWeights(FWeights);
  FTreeWeights = FWeights;
  if (!TreeDistancesToSimilarities()) return 0;
  std::vector<int32_t> bestIdentity(n, -1);
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j < n; ++j)
      if (j != i) bestIdentity[i] = std::max(bestIdentity[i], static_cast<int32_t>(FDistances[i][j]));

  // One set per internal node with two children, in post-order, and the
  // step of the nearest such node above each.
  std::vector<std::vector<int32_t>> sets;
  std::vector<int32_t> stepNodes;
  {
    std::vector<std::pair<int32_t, bool>> stack{{FRoot, false}};
    auto markLeaves = [&](int32_t node, std::vector<int32_t>& set, int32_t label) {
      std::vector<int32_t> st{node};
      while (!st.empty()) {
        const int32_t x = st.back();
        st.pop_back();
        if (FNodes[x].Leaf) {
          set[x] = label;
          continue;
        }
        for (int32_t c : {FNodes[x].Left, FNodes[x].Right})
          if (c >= 0) st.push_back(c);
      }
    };
    while (!stack.empty()) {
      auto [x, expanded] = stack.back();
      stack.pop_back();
      const TRootedNode& node = FNodes[x];
      if (node.Leaf) continue;
      if (expanded) {
        if (node.Right >= 0) {
          std::vector<int32_t> set(n, 0);
          if (node.Left >= 0) markLeaves(node.Left, set, 1);
          markLeaves(node.Right, set, 2);
          sets.push_back(std::move(set));
          stepNodes.push_back(x);
        }
        continue;
      }
      stack.push_back({x, true});
      if (node.Right >= 0) stack.push_back({node.Right, false});
      if (node.Left >= 0) stack.push_back({node.Left, false});
    }
  }
  std::vector<int32_t> parents(sets.size(), -1);
  {
    std::vector<int32_t> stepOf(FNodes.size(), -1);
    for (size_t k = 0; k < stepNodes.size(); ++k) stepOf[stepNodes[k]] = static_cast<int32_t>(k);
    for (size_t k = 0; k < stepNodes.size(); ++k)
      for (int32_t a = FNodes[stepNodes[k]].Parent; a >= 0; a = FNodes[a].Parent)
        if (stepOf[a] >= 0) {
          parents[k] = stepOf[a];
          break;
        }
  }
  const int32_t steps = static_cast<int32_t>(sets.size()) + n;
  FMultipleDone = 0;
  auto stepProgress = [&] {
    ++FMultipleDone;
    if (FHooks.MultipleProgress) FHooks.MultipleProgress(std::min(FMultipleDone, steps), steps);
  };
  std::vector<uint8_t> aligned(n, 0);
  const int32_t along = AlignAlongTree(sets, parents, bestIdentity, aligned, steps);
  if (along < 1) return along;
  // Divergent sequences, most similar to the aligned ones first.
  const std::vector<int32_t> treeWeights = FWeights;
  if (std::none_of(aligned.begin(), aligned.end(), [](uint8_t a) { return a != 0; })) {
    // Nothing aligned along the tree: the pairs are scanned in order and a
    // pair takes the lead when its similarity exceeds the whole part of the
    // lead's; the first sequence of the last leader starts. So of pairs tied
    // at a whole similarity (the 99 of every pair closer than 0.01) the first
    // starts, of pairs tied at a fraction the last, and a pair 98.5 after one
    // of 98.9 takes the lead, as clustalw 2.1 does.
    int32_t best = -1, bi = 0;
    for (int32_t i = 0; i < n; ++i)
      for (int32_t j = i + 1; j < n; ++j)
        if (FDistances[i][j] > best) {
          best = static_cast<int32_t>(FDistances[i][j]);
          bi = i;
        }
    aligned[bi] = 1;
  }
  std::vector<int32_t> group(n, 0);
  for (;;) {
    int32_t chosen = -1, chosenIdentity = -1;
    for (int32_t i = 0; i < n; ++i) {
      if (aligned[i]) continue;
      int32_t b = -1;
      for (int32_t j = 0; j < n; ++j)
        if (aligned[j]) b = std::max(b, static_cast<int32_t>(FDistances[i][j]));
      bestIdentity[i] = b;
      if (b > chosenIdentity) {
        chosenIdentity = b;
        chosen = i;
      }
    }
    if (chosen < 0) break;
    if (Cancelled()) return 0;
    if (!FSettings.EqualWeights) {
      int64_t total = 0;
      for (int32_t j = 0; j < n; ++j)
        if (aligned[j]) {
          FWeights[j] = static_cast<int32_t>(treeWeights[j] * FDistances[j][chosen]);
          total += FWeights[j];
        }
      if (total == 0) {
        std::fill(FWeights.begin(), FWeights.end(), 1);
        total = n;
      }
      for (int32_t j = 0; j < n; ++j)
        if (aligned[j])
          FWeights[j] =
              std::max(1, static_cast<int32_t>(FWeights[j] * ClustalWeightTotal / static_cast<double>(total)));
    }
    for (int32_t j = 0; j < n; ++j) group[j] = aligned[j] ? 1 : 0;
    group[chosen] = 2;
    aligned[chosen] = 1;
    const int32_t score = PrfAlign(group, aligned, FWeights, FHooks.CheckCancel);
    if (Cancelled()) return 0;
    if (FHooks.ProfileStep) FHooks.ProfileStep(chosen + 1, score, true);
    stepProgress();
  }
  if (FHooks.MultipleProgress) FHooks.MultipleProgress(steps, steps);
  return n;
}

}  // namespace zova
