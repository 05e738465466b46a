#pragma once
// The vector passes of the pairwise stage, written once for L lanes over
// GCC's vector extensions and instantiated by the files compiled for one
// instruction set (clustal_lanes_avx2.cpp: 8 and 16 lanes, the 16 running as
// two halves; clustal_lanes_avx512.cpp: 16). So the 16-lane code an AVX-512
// processor runs is the code the tests run on an AVX2 one. Internal linkage
// keeps the copies of the files apart.
//
// Every lane gets, cell by cell, the value the scalar passes give it (the same
// recurrences in integer arithmetic), so every width gives the same results.

#ifndef __AVX2__
#error "clustal_lane_passes.h is for files compiled with AVX2 or AVX-512"
#endif

#include <immintrin.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "alignment/clustal/clustal_lanes.h"

// A 16-lane vector in a file compiled for AVX2 only passes between functions
// inlined into one another, never across a call.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

namespace zova::clustal_lanes {
namespace {

template <int32_t L>
struct TVecOf {
  typedef int32_t Type __attribute__((vector_size(4 * L)));
};
// L lanes of 32 bits; arithmetic and comparisons work lane by lane, a
// comparison giving -1 (true) or 0 in each lane.
template <int32_t L>
using TVec = typename TVecOf<L>::Type;

template <int32_t L>
[[gnu::always_inline]] inline TVec<L> Splat(int32_t X) {
  return TVec<L>{} + X;
}

template <int32_t L>
[[gnu::always_inline]] inline TVec<L> Max(TVec<L> A, TVec<L> B) {
  return A > B ? A : B;
}

template <int32_t L>
[[gnu::always_inline]] inline TVec<L> Load(const int32_t* P) {
  return *reinterpret_cast<const TVec<L>*>(P);
}

template <int32_t L, size_t... I>
[[gnu::always_inline]] inline TVec<L> ShiftUpBy(TVec<L> V, TVec<L> Low, std::index_sequence<I...>) {
  return __builtin_shufflevector(V, Low, (I == 0 ? L : static_cast<int32_t>(I) - 1)...);
}

// V moved up by one lane, Low entering lane 0.
template <int32_t L>
[[gnu::always_inline]] inline TVec<L> ShiftUp(TVec<L> V, int32_t Low) {
  return ShiftUpBy<L>(V, Splat<L>(Low), std::make_index_sequence<L>{});
}

[[gnu::always_inline]] inline TVec<8> LowHalf(TVec<16> V) {
  return __builtin_shufflevector(V, V, 0, 1, 2, 3, 4, 5, 6, 7);
}
[[gnu::always_inline]] inline TVec<8> HighHalf(TVec<16> V) {
  return __builtin_shufflevector(V, V, 8, 9, 10, 11, 12, 13, 14, 15);
}

// Whether any lane of a comparison's result is true.
template <int32_t L>
[[gnu::always_inline]] inline bool Any(TVec<L> M) {
  static_assert(L == 8 || L == 16);
  if constexpr (L == 8) {
    const __m256i m = std::bit_cast<__m256i>(M);
    return !_mm256_testz_si256(m, m);
  } else {
#ifdef __AVX512F__
    const __m512i m = std::bit_cast<__m512i>(M);
    return _mm512_test_epi32_mask(m, m) != 0;
#else
    return Any<8>(LowHalf(M) | HighHalf(M));
#endif
  }
}

// Base[Index] in each lane.
template <int32_t L>
[[gnu::always_inline]] inline TVec<L> Gather(const int32_t* Base, TVec<L> Index) {
  static_assert(L == 8 || L == 16);
  if constexpr (L == 8) {
    return std::bit_cast<TVec<8>>(_mm256_i32gather_epi32(Base, std::bit_cast<__m256i>(Index), 4));
  } else {
#ifdef __AVX512F__
    return std::bit_cast<TVec<16>>(_mm512_i32gather_epi32(std::bit_cast<__m512i>(Index), Base, 4));
#else
    const TVec<8> lo = Gather<8>(Base, LowHalf(Index)), hi = Gather<8>(Base, HighHalf(Index));
    return __builtin_shufflevector(lo, hi, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
#endif
  }
}

// The first 64-byte boundary in a buffer allocated 16 values longer.
inline int32_t* Aligned64(int32_t* P) {
  return reinterpret_cast<int32_t*>((reinterpret_cast<uintptr_t>(P) + 63) & ~static_cast<uintptr_t>(63));
}

// Lays out a batch of the forward pass: a score profile (per code of the
// first sequence, per column, per lane: the score against that lane's
// residue) and the two score rows, each L values per column. Returns the
// longest second sequence.
template <int32_t L>
int32_t PrepareBatch(const TClustalScoreMatrix& Mat, TClustalLaneScratch& S, const uint8_t* a, int32_t n,
                     const uint8_t* const* bs, const int32_t* ms, int32_t count, int32_t*& Prof, int32_t*& HH,
                     int32_t*& DD, size_t& Width) {
  int32_t maxm = 0;
  for (int32_t l = 0; l < count; ++l) maxm = std::max(maxm, ms[l]);
  S.Slot.assign(ClustalMatrixSide, -1);
  int32_t slots = 0;
  for (int32_t i = 1; i <= n; ++i)
    if (S.Slot[a[i] & 31] < 0) S.Slot[a[i] & 31] = static_cast<int8_t>(slots++);
  Width = static_cast<size_t>(maxm + 1) * L;
  S.Prof.assign(static_cast<size_t>(slots) * Width + 16, 0);
  Prof = Aligned64(S.Prof.data());
  for (int32_t c = 0; c < ClustalMatrixSide; ++c) {
    if (S.Slot[c] < 0) continue;
    int32_t* prof = Prof + S.Slot[c] * Width;
    const int32_t* mrow = Mat[c].data();
    for (int32_t l = 0; l < count; ++l)
      for (int32_t j = 1; j <= ms[l]; ++j) prof[static_cast<size_t>(j) * L + l] = mrow[bs[l][j]];
  }
  S.HH.assign(Width + 16, 0);
  S.DD.assign(Width + 16, 0);
  HH = Aligned64(S.HH.data());
  DD = Aligned64(S.DD.data());
  return maxm;
}

// The forward passes of up to L pairs that share their first sequence, one
// pair per lane: every lane walks its own pair cell by cell in the scalar
// pass's order and keeps the first cell of its highest score. Cells beyond a
// lane's own length are computed but never taken.
template <int32_t L>
void ForwardLanes(const TClustalScoreMatrix& Mat, TClustalLaneScratch& S, const uint8_t* a, int32_t n,
                  const uint8_t* const* bs, const int32_t* ms, const int32_t* gs, int32_t gh, int32_t count,
                  TClustalLocalEnd* out) {
  using V = TVec<L>;
  int32_t *profBase, *hhRow, *ddRow;
  size_t width;
  const int32_t maxm = PrepareBatch<L>(Mat, S, a, n, bs, ms, count, profBase, hhRow, ddRow, width);
  alignas(64) int32_t gl[L] = {}, ml[L] = {};
  for (int32_t l = 0; l < count; ++l) {
    gl[l] = gs[l];
    ml[l] = ms[l];
  }
  const V g = Load<L>(gl), lenv = Load<L>(ml);
  const V ghv = Splat<L>(gh), gsum = g + ghv, zero = V{}, ng = zero - g;
  V* HH = reinterpret_cast<V*>(hhRow);
  V* DD = reinterpret_cast<V*>(ddRow);
  for (int32_t j = 0; j <= maxm; ++j) {
    HH[j] = zero;
    DD[j] = ng;
  }
  V best = zero, se1 = zero, se2 = zero;
  for (int32_t i = 1; i <= n; ++i) {
    V hh = zero, p = zero, f = ng, jv = zero;
    const V* prof = reinterpret_cast<const V*>(profBase + S.Slot[a[i] & 31] * width);
    const V iv = Splat<L>(i);
    for (int32_t j = 1; j <= maxm; ++j) {
      jv += 1;
      f = Max<L>(f - ghv, hh - gsum);
      const V hj = HH[j];
      const V d = Max<L>(DD[j] - ghv, hj - gsum);
      DD[j] = d;
      const V h = Max<L>(Max<L>(p + prof[j], f), Max<L>(d, zero));
      p = hj;
      HH[j] = h;
      hh = h;
      const V take = (jv <= lenv) & (h > best);
      best = take ? h : best;
      se1 = take ? iv : se1;
      se2 = take ? jv : se2;
    }
  }
  for (int32_t l = 0; l < count; ++l) out[l] = TClustalLocalEnd{best[l], se1[l], se2[l]};
}

// The set-up of the reverse passes of a batch: each lane's gap opening, best
// score and end, the codes of its rows (32 x the code at i = Se1 - r) and
// columns (the code at j = Se2 - c), and the H and D columns at -1. On: -1 in
// the lanes with a cell to walk back from.
template <int32_t L>
struct TReverseLanes {
  alignas(64) int32_t G[L] = {}, Best[L] = {}, Rows[L] = {}, Cols[L] = {}, E1[L] = {}, E2[L] = {}, On[L] = {};
  int32_t MaxR = 0, MaxC = 0;
  bool AnyOn = false;
  int32_t* RowIdx = nullptr;
  int32_t* ColIdx = nullptr;
  int32_t* H = nullptr;
  int32_t* D = nullptr;

  TReverseLanes(TClustalLaneScratch& S, const uint8_t* a, const uint8_t* const* bs, const int32_t* gs, int32_t count,
                TClustalLocalEnd* ends) {
    for (int32_t l = 0; l < count; ++l) {
      G[l] = gs[l];
      Best[l] = ends[l].Best;
      Rows[l] = E1[l] = ends[l].Se1;
      Cols[l] = E2[l] = ends[l].Se2;
      if (Rows[l] > 0 && Cols[l] > 0) {
        On[l] = -1;
        AnyOn = true;
      }
      MaxR = std::max(MaxR, Rows[l]);
      MaxC = std::max(MaxC, Cols[l]);
    }
    if (!AnyOn) {
      for (int32_t l = 0; l < count; ++l) ends[l].Sb1 = ends[l].Sb2 = 1;
      return;
    }
    S.Prof.assign(static_cast<size_t>(MaxR + MaxC) * L + 32, 0);
    RowIdx = Aligned64(S.Prof.data());
    ColIdx = RowIdx + static_cast<size_t>(MaxR) * L;
    for (int32_t l = 0; l < count; ++l) {
      for (int32_t r = 0; r < Rows[l]; ++r) RowIdx[static_cast<size_t>(r) * L + l] = a[Rows[l] - r] * ClustalMatrixSide;
      for (int32_t c = 0; c < Cols[l]; ++c) ColIdx[static_cast<size_t>(c) * L + l] = bs[l][Cols[l] - c];
    }
    S.HH.assign(static_cast<size_t>(MaxC) * L + 16, -1);
    S.DD.assign(static_cast<size_t>(MaxC) * L + 16, -1);
    H = Aligned64(S.HH.data());
    D = Aligned64(S.DD.data());
  }
};

// The reverse passes of a batch, one pair per lane, each lane walking back
// from its own end in the scalar order and stopping where the scalar pass
// stops (at the first cell that reaches its best). Scores come from the
// matrix by gathered indices (first code x 32 + second code).
template <int32_t L>
void ReverseLanes(const TClustalScoreMatrix& Mat, TClustalLaneScratch& S, const uint8_t* a, const uint8_t* const* bs,
                  const int32_t* gs, int32_t gh, int32_t count, TClustalLocalEnd* ends) {
  using V = TVec<L>;
  const TReverseLanes<L> lanes(S, a, bs, gs, count, ends);
  if (!lanes.AnyOn) return;
  const int32_t maxR = lanes.MaxR, maxC = lanes.MaxC;
  V* HH = reinterpret_cast<V*>(lanes.H);
  V* DD = reinterpret_cast<V*>(lanes.D);
  const V minus1 = Splat<L>(-1), zero = V{};
  const V ghv = Splat<L>(gh), gsum = Load<L>(lanes.G) + ghv;
  const V bestv = Load<L>(lanes.Best), rowsv = Load<L>(lanes.Rows), colsv = Load<L>(lanes.Cols);
  const V se1v = Load<L>(lanes.E1), se2v = Load<L>(lanes.E2);
  const int32_t* mat = Mat[0].data();
  V active = Load<L>(lanes.On), cost = zero, sb1 = zero + 1, sb2 = zero + 1;
  for (int32_t r = 0; r < maxR; ++r) {
    // Lanes whose rows are used up are finished.
    active &= rowsv > r;
    if (!Any<L>(active)) break;
    V hh = minus1, f = minus1, p = r == 0 ? zero : minus1;
    const V ri = Load<L>(lanes.RowIdx + static_cast<size_t>(r) * L);
    const V iv = se1v - r;
    V cv = minus1;
    for (int32_t c = 0; c < maxC; ++c) {
      cv += 1;
      f = Max<L>(f - ghv, hh - gsum);
      const V hc = HH[c];
      const V d = Max<L>(DD[c] - ghv, hc - gsum);
      DD[c] = d;
      const V sc = Gather<L>(mat, ri + Load<L>(lanes.ColIdx + static_cast<size_t>(c) * L));
      hh = Max<L>(Max<L>(p + sc, f), d);
      p = hc;
      HH[c] = hh;
      const V take = active & (colsv > cv) & (hh > cost);
      if (Any<L>(take)) {
        cost = take ? hh : cost;
        sb1 = take ? iv : sb1;
        sb2 = take ? se2v - cv : sb2;
        // A lane that reaches its best is done at this very cell.
        active &= ~(take & (cost >= bestv));
        if (!Any<L>(active)) break;
      }
    }
  }
  for (int32_t l = 0; l < count; ++l) {
    ends[l].Sb1 = sb1[l];
    ends[l].Sb2 = sb2[l];
  }
}

// The scalar parts of a striped half pass: N columns dealt to the L lanes in
// runs of Seg, column j (1-based) at lane (j - 1) / Seg of vector
// (j - 1) % Seg.
template <int32_t L>
struct TStripes {
  int32_t Seg = 0;
  size_t Width = 0;
  int8_t Slot[ClustalMatrixSide];
  int32_t* Prof = nullptr;
  int32_t* H = nullptr;
  int32_t* E = nullptr;

  // Profile rows for the codes of these rows only, and row 0:
  // H(0, j) = -EndGap - gh j, D(0, j) = H(0, j) - g.
  TStripes(const TClustalScoreMatrix& Mat, int32_t G, int32_t GH, TClustalLaneScratch& S, const uint8_t* Rows,
           int32_t Count, const uint8_t* Cols, int32_t N, int32_t EndGap)
      : Seg((N + L - 1) / L), Width(static_cast<size_t>(Seg) * L) {
    std::fill(Slot, Slot + ClustalMatrixSide, static_cast<int8_t>(-1));
    int32_t slots = 0;
    for (int32_t r = 0; r < Count; ++r)
      if (Slot[Rows[r] & 31] < 0) Slot[Rows[r] & 31] = static_cast<int8_t>(slots++);
    S.SProf.resize(static_cast<size_t>(slots) * Width + 16);
    Prof = Aligned64(S.SProf.data());
    for (int32_t c = 0; c < ClustalMatrixSide; ++c) {
      if (Slot[c] < 0) continue;
      int32_t* pc = Prof + Slot[c] * Width;
      const int32_t* mrow = Mat[c].data();
      for (int32_t k = 0; k < Seg; ++k)
        for (int32_t l = 0; l < L; ++l) {
          const int32_t j = l * Seg + k + 1;
          pc[static_cast<size_t>(k) * L + l] = j <= N ? mrow[Cols[j]] : 0;
        }
    }
    S.SH.resize(Width + 16);
    S.SE.resize(Width + 16);
    H = Aligned64(S.SH.data());
    E = Aligned64(S.SE.data());
    for (int32_t k = 0; k < Seg; ++k)
      for (int32_t l = 0; l < L; ++l) {
        const int32_t j = l * Seg + k + 1;
        H[static_cast<size_t>(k) * L + l] = -EndGap - GH * j;
        E[static_cast<size_t>(k) * L + l] = H[static_cast<size_t>(k) * L + l] - G;
      }
  }
  const int32_t* Row(uint8_t Code) const { return Prof + Slot[Code & 31] * Width; }

  // Back to column order, once the vectors are stored in H and E.
  void ToColumns(int32_t* HOut, int32_t* DOut, int32_t N, int32_t Count, int32_t H0) const {
    HOut[0] = Count > 0 ? H0 : 0;
    for (int32_t j = 1; j <= N; ++j) {
      const int32_t q = j - 1, l = q / Seg, k = q % Seg;
      HOut[j] = H[static_cast<size_t>(k) * L + l];
      DOut[j] = E[static_cast<size_t>(k) * L + l];
    }
  }
};

// The forward half of a Myers-Miller step in striped order (Farrar): a row
// is one sweep over the Seg vectors, then the gaps along the row that cross
// from one lane's run into the next are carried until they change nothing.
template <int32_t L>
void StripedLanes(const TClustalScoreMatrix& Mat, int32_t G, int32_t GH, TClustalLaneScratch& S, int32_t* H, int32_t* D,
                  const uint8_t* Rows, int32_t Count, const uint8_t* Cols, int32_t N, int32_t EndGap) {
  using V = TVec<L>;
  constexpr int32_t NegInf = INT32_MIN / 4;
  const TStripes<L> st(Mat, G, GH, S, Rows, Count, Cols, N, EndGap);
  const int32_t seg = st.Seg;
  V* vH = reinterpret_cast<V*>(st.H);
  V* vE = reinterpret_cast<V*>(st.E);
  const V vgh = Splat<L>(GH), vggh = Splat<L>(G + GH), vg = Splat<L>(G), neg = Splat<L>(NegInf);
  int32_t t = -EndGap, h0 = 0;  // H(i, 0) of the row before
  for (int32_t r = 0; r < Count; ++r) {
    const int32_t prevH0 = h0;
    t -= GH;
    h0 = t;
    const V* pr = reinterpret_cast<const V*>(st.Row(Rows[r]));
    // Diagonal into each lane's first column: the previous row's value left of it.
    V diag = ShiftUp<L>(vH[seg - 1], prevH0);
    // F entering column 1 from column 0; other lanes get theirs in the second sweep.
    V f = ShiftUp<L>(neg, t - G - GH);
    for (int32_t k = 0; k < seg; ++k) {
      const V hPrev = vH[k];
      const V e = Max<L>(hPrev - vggh, vE[k] - vgh);
      const V h = Max<L>(Max<L>(diag + pr[k], e), f);
      diag = hPrev;
      vH[k] = h;
      vE[k] = e;
      f = Max<L>(f - vgh, h - vggh);
    }
    // Gaps along the row from one lane's run into the next.
    f = ShiftUp<L>(f, NegInf);
    bool carry = true;
    for (int32_t pass = 0; pass < L && carry; ++pass) {
      for (int32_t k = 0; k < seg; ++k) {
        const V h = vH[k];
        // Nothing left to carry once no lane's gap beats opening one here.
        if (!Any<L>(f > h - vg)) {
          carry = false;
          break;
        }
        vH[k] = Max<L>(h, f);
        f -= vgh;
      }
      f = ShiftUp<L>(f, NegInf);
    }
  }
  st.ToColumns(H, D, N, Count, h0);
}

// The kernels of L lanes, as clustal_lanes.cpp calls them.
template <int32_t L>
TClustalLaneKernels KernelsOf() {
  return TClustalLaneKernels{ForwardLanes<L>, ReverseLanes<L>, StripedLanes<L>};
}

}  // namespace
}  // namespace zova::clustal_lanes

#pragma GCC diagnostic pop
