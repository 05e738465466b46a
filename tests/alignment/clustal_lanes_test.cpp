// The pairwise stage's vector passes at 8 and 16 lanes (16 as two halves of 8
// without AVX-512) against the passes walked cell by cell in row order:
// every cell of a striped half pass and every batched end must be the
// row-order one, ties included (a four-letter alphabet gives many).

#include "alignment/clustal/clustal_lanes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <numeric>
#include <random>
#include <tuple>
#include <vector>

namespace zova {
namespace {

using TCodes = std::vector<uint8_t>;

// A symmetric matrix: matches 40..120, mismatches -60..30; code 31 scores
// -50 against everything, so a sequence of it has no local alignment.
TClustalScoreMatrix LanesTestMatrix(std::mt19937& Rng) {
  TClustalScoreMatrix m{};
  std::uniform_int_distribution<int32_t> match(40, 120), mismatch(-60, 30);
  for (int32_t x = 0; x < ClustalMatrixSide; ++x)
    for (int32_t y = 0; y <= x; ++y) m[x][y] = m[y][x] = x == y ? match(Rng) : mismatch(Rng);
  for (int32_t x = 0; x < ClustalMatrixSide; ++x) m[31][x] = m[x][31] = -50;
  return m;
}

// Len codes at 1..Len (0 unused).
TCodes LanesTestCodes(std::mt19937& Rng, int32_t Len, int32_t Alphabet) {
  TCodes c(Len + 2, 0);
  std::uniform_int_distribution<int32_t> code(0, Alphabet - 1);
  for (int32_t i = 1; i <= Len; ++i) c[i] = static_cast<uint8_t>(code(Rng));
  return c;
}

// The half pass in row order: Count rows (Rows[0], Rows[Step], ...) against
// N columns from the boundary column (0 forward, N backward).
void RowOrderHalfPass(const TClustalScoreMatrix& M, int32_t G, int32_t GH, int32_t Step, std::vector<int32_t>& H,
                      std::vector<int32_t>& D, const uint8_t* Rows, int32_t Count, const uint8_t* Cols, int32_t N,
                      int32_t EndGap) {
  const int32_t edge = Step > 0 ? 0 : N;
  H[edge] = 0;
  int32_t t = -EndGap;
  for (int32_t k = 0, j = edge + Step; k < N; ++k, j += Step) {
    H[j] = t = t - GH;
    D[j] = t - G;
  }
  t = -EndGap;
  for (int32_t r = 0; r < Count; ++r) {
    int32_t s = H[edge];
    int32_t hh = t = t - GH;
    H[edge] = hh;
    int32_t f = t - G;
    for (int32_t k = 0, j = edge + Step; k < N; ++k, j += Step) {
      f = std::max(f - GH, hh - G - GH);
      const int32_t e = std::max(D[j] - GH, H[j] - G - GH);
      hh = std::max({s + M[Rows[r * Step]][Cols[j]], f, e});
      s = H[j];
      H[j] = hh;
      D[j] = e;
    }
  }
}

// A pair's local alignment in row order: the first cell of the best score,
// then, walking back from it, the first cell that reaches that score.
TClustalLocalEnd RowOrderEnd(const TClustalScoreMatrix& M, const TCodes& A, int32_t N, const TCodes& B, int32_t Len,
                             int32_t G, int32_t GH) {
  std::vector<int32_t> hr(Len + 1, 0), dr(Len + 1, -G);
  TClustalLocalEnd e;
  for (int32_t i = 1; i <= N; ++i) {
    int32_t hh = 0, p = 0, f = -G;
    for (int32_t j = 1; j <= Len; ++j) {
      f = std::max(f - GH, hh - G - GH);
      dr[j] = std::max(dr[j] - GH, hr[j] - G - GH);
      hh = std::max({p + M[A[i]][B[j]], f, dr[j], 0});
      p = hr[j];
      hr[j] = hh;
      if (hh > e.Best) e = TClustalLocalEnd{hh, i, j};
    }
  }
  std::fill(hr.begin(), hr.end(), -1);
  std::fill(dr.begin(), dr.end(), -1);
  int32_t cost = 0;
  for (int32_t i = e.Se1; i >= 1; --i) {
    int32_t hh = -1, f = -1, p = i == e.Se1 ? 0 : -1;
    for (int32_t j = e.Se2; j >= 1; --j) {
      f = std::max(f - GH, hh - G - GH);
      dr[j] = std::max(dr[j] - GH, hr[j] - G - GH);
      hh = std::max({p + M[A[i]][B[j]], f, dr[j]});
      p = hr[j];
      hr[j] = hh;
      if (hh > cost) {
        cost = hh;
        e.Sb1 = i;
        e.Sb2 = j;
        if (cost >= e.Best) return e;
      }
    }
  }
  return e;
}

TEST(ClustalLanes, StripedHalfPassesGiveTheRowOrderCells) {
  if (ClustalPairLanes(0) == 1) GTEST_SKIP() << "no AVX2 on this processor";
  std::mt19937 rng(20261230);
  const TClustalScoreMatrix m = LanesTestMatrix(rng);
  struct TShape {
    int32_t Alphabet, Rows, Cols;
  };
  // Columns that fill the lanes exactly, leave the last lane one column, or
  // leave some lanes empty; long gaps crossing many lanes' runs (few rows).
  for (const TShape shape : {TShape{4, 8, 64}, TShape{4, 13, 65}, TShape{20, 40, 100}, TShape{4, 30, 257},
                             TShape{20, 9, 300}, TShape{4, 60, 81}}) {
    const TCodes rows = LanesTestCodes(rng, shape.Rows, shape.Alphabet);
    const TCodes cols = LanesTestCodes(rng, shape.Cols + 1, shape.Alphabet);
    for (const int32_t lanes : {8, 16})
      for (const int32_t step : {1, -1})
        for (const auto& [g, gh, endGap] :
             {std::tuple{200, 20, 0}, std::tuple{120, 5, 120}, std::tuple{400, 40, 400}}) {
          const int32_t n = shape.Cols;
          // Forward rows from 1, columns 1..N; backward from the last row, columns 0..N-1.
          const uint8_t* r0 = step > 0 ? rows.data() + 1 : rows.data() + shape.Rows;
          const uint8_t* c0 = step > 0 ? cols.data() : cols.data() + 1;
          std::vector<int32_t> h(n + 2, 7), d(n + 2, 7), wantH(n + 2, 7), wantD(n + 2, 7);
          TClustalLaneScratch scratch;
          ClustalStripedHalfPass(lanes, step, m, g, gh, scratch, h.data(), d.data(), r0, shape.Rows, c0, n, endGap);
          RowOrderHalfPass(m, g, gh, step, wantH, wantD, r0, shape.Rows, c0, n, endGap);
          const int32_t edge = step > 0 ? 0 : n;
          d[edge] = wantD[edge];
          EXPECT_EQ(h, wantH) << lanes << " lanes, step " << step << ", " << shape.Rows << " x " << n << ", g " << g;
          EXPECT_EQ(d, wantD) << lanes << " lanes, step " << step << ", " << shape.Rows << " x " << n << ", g " << g;
        }
  }
}

TEST(ClustalLanes, BatchesGiveTheOnePairEnds) {
  if (ClustalPairLanes(0) == 1) GTEST_SKIP() << "no AVX2 on this processor";
  std::mt19937 rng(4417);
  const TClustalScoreMatrix m = LanesTestMatrix(rng);
  std::uniform_int_distribution<int32_t> length(1, 220), gap(100, 400);
  for (const int32_t lanes : {8, 16})
    for (const int32_t alphabet : {4, 20})
      for (const int32_t count : {2, 5, lanes}) {
        const int32_t n = length(rng);
        const TCodes a = LanesTestCodes(rng, n, alphabet);
        std::vector<TCodes> bs;
        std::vector<const uint8_t*> bp;
        std::vector<int32_t> ms, gs;
        for (int32_t l = 0; l < count; ++l) {
          // One of one residue, and one that aligns nowhere.
          ms.push_back(l == 1 ? 1 : length(rng));
          bs.push_back(LanesTestCodes(rng, ms.back(), alphabet));
          if (l == count - 1) std::fill(bs.back().begin() + 1, bs.back().end() - 1, 31);
          gs.push_back(gap(rng));
        }
        for (const TCodes& b : bs) bp.push_back(b.data());
        const int32_t gh = alphabet == 4 ? 10 : 1;
        std::vector<TClustalLocalEnd> ends(count);
        TClustalLaneScratch scratch;
        ClustalForwardLanes(lanes, m, scratch, a.data(), n, bp.data(), ms.data(), gs.data(), gh, count, ends.data());
        ClustalReverseLanes(lanes, m, scratch, a.data(), bp.data(), gs.data(), gh, count, ends.data());
        for (int32_t l = 0; l < count; ++l) {
          const TClustalLocalEnd want = RowOrderEnd(m, a, n, bs[l], ms[l], gs[l], gh);
          const TClustalLocalEnd& got = ends[l];
          EXPECT_EQ(std::tuple(got.Best, got.Se1, got.Se2, got.Sb1, got.Sb2),
                    std::tuple(want.Best, want.Se1, want.Se2, want.Sb1, want.Sb2))
              << lanes << " lanes, alphabet " << alphabet << ", lane " << l << " of " << count;
        }
      }
}

// The primitives of 16 lanes as each instruction set's file builds them:
// whether any lane is set (each lane alone, the sign bit alone, none), a
// gather whose indices differ in every lane, those of the upper half too, the
// scan across the lanes and the row lookups.
void ExpectSixteenLanePrimitives(const TClustalLanePrimitives& P) {
  std::vector<int32_t> values(16, 0);
  EXPECT_FALSE(P.Any16(values.data()));
  for (int32_t l = 0; l < 16; ++l)
    for (const int32_t v : {1, -1, INT32_MIN}) {
      values.assign(16, 0);
      values[l] = v;
      EXPECT_TRUE(P.Any16(values.data())) << "lane " << l << " = " << v;
    }
  std::vector<int32_t> base(1024);
  for (int32_t k = 0; k < 1024; ++k) base[k] = k * 7919 % 1000003 - 500000;
  std::mt19937 rng(16);
  std::uniform_int_distribution<int32_t> at(0, 1023);
  for (int32_t round = 0; round < 50; ++round) {
    std::vector<int32_t> index(16), got(16, 0);
    for (int32_t& i : index) i = at(rng);
    P.Gather16(base.data(), index.data(), got.data());
    for (int32_t l = 0; l < 16; ++l) EXPECT_EQ(got[l], base[index[l]]) << "lane " << l << ", index " << index[l];
  }
  // The scan of the gaps entering each lane's run: the best of every lower
  // lane less the step per lane between, worked out lane by lane; a value in
  // the upper half fed by one in the lower half, and every lane its own best.
  std::uniform_int_distribution<int32_t> value(-100000, 100000), step(0, 3000);
  for (int32_t round = 0; round < 60; ++round) {
    std::vector<int32_t> v(16), got(16, 0), want(16);
    for (int32_t& x : v) x = value(rng);
    if (round == 0) std::iota(v.begin(), v.end(), 0);
    if (round == 1) v.assign(16, -5), v[3] = 90000;
    const int32_t s = round < 2 ? 7 : step(rng);
    for (int32_t l = 0; l < 16; ++l) {
      want[l] = v[l];
      for (int32_t m = 0; m < l; ++m) want[l] = std::max(want[l], v[m] - (l - m) * s);
    }
    P.Scan16(v.data(), s, got.data());
    EXPECT_EQ(got, want) << "step " << s;
  }
  // Lookups in a row of 32 values: every code in every lane.
  std::vector<int32_t> row(32);
  for (int32_t c = 0; c < 32; ++c) row[c] = 1000 * c - 7 * c * c - 4000;
  for (int32_t first = 0; first < 32; ++first) {
    std::vector<int32_t> codes(16), got(16, 0);
    for (int32_t l = 0; l < 16; ++l) codes[l] = (first + 5 * l) % 32;
    P.Lookup16(row.data(), codes.data(), got.data());
    for (int32_t l = 0; l < 16; ++l) EXPECT_EQ(got[l], row[codes[l]]) << "lane " << l << ", code " << codes[l];
  }
}

// The width the processor takes: 16 lanes with AVX-512, 8 with AVX2 alone,
// one pair at a time without; a forced width only where AVX2 runs it. The run
// under an emulated processor without AVX-512 (without_avx512.sh) names the
// width it must get.
TEST(ClustalLanes, WidthFollowsTheProcessor) {
  __builtin_cpu_init();
  const bool avx2 = __builtin_cpu_supports("avx2"), avx512 = avx2 && __builtin_cpu_supports("avx512f");
  const int32_t want = avx512 ? 16 : avx2 ? 8 : 1;
  EXPECT_EQ(ClustalPairLanes(0), want);
  EXPECT_EQ(ClustalPairLanes(8), avx2 ? 8 : 1);
  EXPECT_EQ(ClustalPairLanes(16), avx2 ? 16 : 1);
  EXPECT_EQ(ClustalPairLanes(1), 1);
  if (const char* expected = std::getenv("ZOVA_CLUSTAL_EXPECT_LANES")) {
    EXPECT_EQ(ClustalPairLanes(0), std::atoi(expected));
    // The halves of 8 stand for the AVX-512 primitives there.
    EXPECT_EQ(ClustalLanePrimitives(true).Any16, nullptr);
  }
}

TEST(ClustalLanes, SixteenLanePrimitivesAsTwoHalves) {
  const TClustalLanePrimitives p = ClustalLanePrimitives(false);
  if (!p.Any16) GTEST_SKIP() << "no AVX2 on this processor";
  ExpectSixteenLanePrimitives(p);
}

TEST(ClustalLanes, SixteenLanePrimitivesWithAvx512) {
  const TClustalLanePrimitives p = ClustalLanePrimitives(true);
  if (!p.Any16) GTEST_SKIP() << "no AVX-512 on this processor";
  ExpectSixteenLanePrimitives(p);
}

}  // namespace
}  // namespace zova
