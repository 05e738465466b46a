#pragma once
// The vector passes of the pairwise stage, written once for L lanes and
// instantiated by the files compiled for one instruction set
// (clustal_lanes_avx2.cpp: 8 and 16 lanes; clustal_lanes_avx512.cpp: 16).
// A 16-lane vector is one 512-bit register with AVX-512 and two 256-bit
// halves kept in registers without it (TPair), so the tests run the 16-lane
// passes an AVX-512 processor runs on an AVX2 one too, at about the cost of 8
// lanes. Internal linkage keeps the copies of the files apart,
// and the passes call nothing but these inline helpers and the intrinsics
// (see clustal_lane_jobs.h).
//
// Every lane gets, cell by cell, the value the scalar passes give it (the same
// recurrences in integer arithmetic), so every width gives the same results.

#ifndef __AVX2__
#error "clustal_lane_passes.h is for files compiled with AVX2 or AVX-512"
#endif

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <utility>

#include "alignment/clustal/clustal_lane_jobs.h"

namespace zova::clustal_lanes {
namespace {

template <int32_t L>
struct TNativeOf {
  typedef int32_t Type __attribute__((vector_size(4 * L)));
};
// L lanes of 32 bits in one register; arithmetic and comparisons work lane by
// lane, a comparison giving -1 (true) or 0 in each lane.
template <int32_t L>
using TNative = typename TNativeOf<L>::Type;
using TVec8 = TNative<8>;

// Sixteen lanes as two halves of eight, lanes 0-7 first (the memory layout of
// a 16-lane vector), with the operators the passes use; memory is read and
// written half by half (Load, Store), which keeps both halves in registers.
struct TPair {
  TVec8 Lo, Hi;
  [[gnu::always_inline]] int32_t operator[](int32_t I) const { return I < 8 ? Lo[I] : Hi[I - 8]; }
};
#define ZOVA_LANE_PAIR_OP(op)                                                                          \
  [[gnu::always_inline]] inline TPair operator op(TPair A, TPair B) { return {A.Lo op B.Lo, A.Hi op B.Hi}; } \
  [[gnu::always_inline]] inline TPair operator op(TPair A, int32_t B) { return {A.Lo op B, A.Hi op B}; }
ZOVA_LANE_PAIR_OP(+)
ZOVA_LANE_PAIR_OP(-)
ZOVA_LANE_PAIR_OP(&)
ZOVA_LANE_PAIR_OP(|)
ZOVA_LANE_PAIR_OP(>)
ZOVA_LANE_PAIR_OP(>=)
ZOVA_LANE_PAIR_OP(<=)
ZOVA_LANE_PAIR_OP(!=)
ZOVA_LANE_PAIR_OP(==)
#undef ZOVA_LANE_PAIR_OP
[[gnu::always_inline]] inline TPair operator~(TPair A) { return {~A.Lo, ~A.Hi}; }
[[gnu::always_inline]] inline TPair& operator+=(TPair& A, int32_t B) { return A = A + B; }
[[gnu::always_inline]] inline TPair& operator-=(TPair& A, TPair B) { return A = A - B; }
[[gnu::always_inline]] inline TPair& operator&=(TPair& A, TPair B) { return A = A & B; }

// The L-lane vector of this file's instruction set: without AVX-512, 16
// lanes are a TPair.
template <int32_t L>
struct TVecOf {
  using Type = TNative<L>;
};
#ifndef __AVX512F__
template <>
struct TVecOf<16> {
  using Type = TPair;
};
#endif
template <int32_t L>
using TVec = typename TVecOf<L>::Type;

// Mask ? A : B lane by lane.
[[gnu::always_inline]] inline TVec8 Select(TVec8 Mask, TVec8 A, TVec8 B) { return Mask ? A : B; }
[[gnu::always_inline]] inline TPair Select(TPair Mask, TPair A, TPair B) {
  return {Select(Mask.Lo, A.Lo, B.Lo), Select(Mask.Hi, A.Hi, B.Hi)};
}
#ifdef __AVX512F__
[[gnu::always_inline]] inline TNative<16> Select(TNative<16> Mask, TNative<16> A, TNative<16> B) {
  return Mask ? A : B;
}
#endif

// Written as the comparison itself, so that it compiles to one max instruction.
[[gnu::always_inline]] inline TVec8 Max(TVec8 A, TVec8 B) { return A > B ? A : B; }
[[gnu::always_inline]] inline TPair Max(TPair A, TPair B) { return {Max(A.Lo, B.Lo), Max(A.Hi, B.Hi)}; }
#ifdef __AVX512F__
[[gnu::always_inline]] inline TNative<16> Max(TNative<16> A, TNative<16> B) { return A > B ? A : B; }
#endif

template <int32_t L>
[[gnu::always_inline]] inline TVec<L> Splat(int32_t X) {
  return TVec<L>{} + X;
}

// The L values at P (64-byte aligned), and back.
template <int32_t L>
[[gnu::always_inline]] inline TVec<L> Load(const int32_t* P) {
  if constexpr (__is_same(TVec<L>, TPair))
    return TPair{*reinterpret_cast<const TVec8*>(P), *reinterpret_cast<const TVec8*>(P + 8)};
  else
    return *reinterpret_cast<const TVec<L>*>(P);
}
template <int32_t L>
[[gnu::always_inline]] inline void Store(int32_t* P, TVec<L> V) {
  if constexpr (__is_same(TVec<L>, TPair)) {
    *reinterpret_cast<TVec8*>(P) = V.Lo;
    *reinterpret_cast<TVec8*>(P + 8) = V.Hi;
  } else {
    *reinterpret_cast<TVec<L>*>(P) = V;
  }
}

template <int32_t L, size_t... I>
[[gnu::always_inline]] inline TNative<L> ShiftUpBy(TNative<L> V, TNative<L> Low, std::index_sequence<I...>) {
  return __builtin_shufflevector(V, Low, (I == 0 ? L : static_cast<int32_t>(I) - 1)...);
}

// V moved up by one lane, Low entering lane 0.
[[gnu::always_inline]] inline TVec8 ShiftUp(TVec8 V, int32_t Low) {
  return ShiftUpBy<8>(V, TVec8{} + Low, std::make_index_sequence<8>{});
}
[[gnu::always_inline]] inline TPair ShiftUp(TPair V, int32_t Low) {
  return {ShiftUp(V.Lo, Low), __builtin_shufflevector(V.Hi, V.Lo, 15, 0, 1, 2, 3, 4, 5, 6)};
}
#ifdef __AVX512F__
[[gnu::always_inline]] inline TNative<16> ShiftUp(TNative<16> V, int32_t Low) {
  return ShiftUpBy<16>(V, TNative<16>{} + Low, std::make_index_sequence<16>{});
}
#endif

// Whether any lane of a comparison's result is true.
[[gnu::always_inline]] inline bool Any(TVec8 M) {
  const __m256i m = __builtin_bit_cast(__m256i, M);
  return !_mm256_testz_si256(m, m);
}
[[gnu::always_inline]] inline bool Any(TPair M) { return Any(M.Lo | M.Hi); }
#ifdef __AVX512F__
[[gnu::always_inline]] inline bool Any(TNative<16> M) {
  const __m512i m = __builtin_bit_cast(__m512i, M);
  return _mm512_test_epi32_mask(m, m) != 0;
}
#endif

// Base[Index] in each lane.
[[gnu::always_inline]] inline TVec8 Gather(const int32_t* Base, TVec8 Index) {
  return __builtin_bit_cast(TVec8, _mm256_i32gather_epi32(Base, __builtin_bit_cast(__m256i, Index), 4));
}
[[gnu::always_inline]] inline TPair Gather(const int32_t* Base, TPair Index) {
  return {Gather(Base, Index.Lo), Gather(Base, Index.Hi)};
}
#ifdef __AVX512F__
[[gnu::always_inline]] inline TNative<16> Gather(const int32_t* Base, TNative<16> Index) {
  const __m512i index = __builtin_bit_cast(__m512i, Index);
  return __builtin_bit_cast(TNative<16>, _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), 0xFFFF, index, Base, 4));
}
#endif

// V moved up by S lanes, Fill entering the lowest S.
template <int32_t S, int32_t L, size_t... I>
[[gnu::always_inline]] inline TNative<L> ShiftInLanes(TNative<L> V, TNative<L> Low, std::index_sequence<I...>) {
  // Lane I takes Low's lane L - S + I below S, V's lane I - S above.
  return __builtin_shufflevector(V, Low, (static_cast<int32_t>(I) < S ? 2 * L - S + static_cast<int32_t>(I)
                                                                      : static_cast<int32_t>(I) - S)...);
}
template <int32_t S>
[[gnu::always_inline]] inline TVec8 ShiftUpLanes(TVec8 V, int32_t Fill) {
  return ShiftInLanes<S, 8>(V, TVec8{} + Fill, std::make_index_sequence<8>{});
}
template <int32_t S>
[[gnu::always_inline]] inline TPair ShiftUpLanes(TPair V, int32_t Fill) {
  if constexpr (S == 8)
    return {TVec8{} + Fill, V.Lo};
  else
    return {ShiftUpLanes<S>(V.Lo, Fill), ShiftInLanes<S, 8>(V.Hi, V.Lo, std::make_index_sequence<8>{})};
}
#ifdef __AVX512F__
template <int32_t S>
[[gnu::always_inline]] inline TNative<16> ShiftUpLanes(TNative<16> V, int32_t Fill) {
  return ShiftInLanes<S, 16>(V, TNative<16>{} + Fill, std::make_index_sequence<16>{});
}
#endif

// Per lane the best of its own value and each lower lane's less Step per
// lane between: X[l] = max over m <= l of X[m] - (l - m) Step (doubling
// steps across the lanes). Values stay far above INT32_MIN.
template <int32_t L>
[[gnu::always_inline]] inline TVec<L> ScanLanes(TVec<L> X, int32_t Step, int32_t Fill) {
  X = Max(X, ShiftUpLanes<1>(X, Fill) - Step);
  X = Max(X, ShiftUpLanes<2>(X, Fill) - 2 * Step);
  X = Max(X, ShiftUpLanes<4>(X, Fill) - 4 * Step);
  if constexpr (L == 16) X = Max(X, ShiftUpLanes<8>(X, Fill) - 8 * Step);
  return X;
}

// Table lookups in a matrix row of 32 values, a vector of codes at a time:
// with AVX-512 one two-table permute of 16 lanes, with AVX2 four permutes of
// 8 and a choice by the code's two high bits. The profiles of the passes are
// built by these rather than value by value.
#ifdef __AVX512F__
using TWide = TNative<16>;
struct TRow32 {
  __m512i Lo, Hi;
};
[[gnu::always_inline]] inline TRow32 Row32(const int32_t* Row) {
  return {_mm512_loadu_si512(Row), _mm512_loadu_si512(Row + 16)};
}
[[gnu::always_inline]] inline TWide Lookup(const TRow32& T, TWide Codes) {
  return __builtin_bit_cast(TWide, _mm512_permutex2var_epi32(T.Lo, __builtin_bit_cast(__m512i, Codes), T.Hi));
}
#else
using TWide = TVec8;
struct TRow32 {
  __m256i P0, P1, P2, P3;
};
[[gnu::always_inline]] inline TRow32 Row32(const int32_t* Row) {
  const __m256i* r = reinterpret_cast<const __m256i*>(Row);
  return {_mm256_loadu_si256(r), _mm256_loadu_si256(r + 1), _mm256_loadu_si256(r + 2), _mm256_loadu_si256(r + 3)};
}
[[gnu::always_inline]] inline TWide Lookup(const TRow32& T, TWide Codes) {
  const __m256i c = __builtin_bit_cast(__m256i, Codes);
  const TVec8 v0 = __builtin_bit_cast(TVec8, _mm256_permutevar8x32_epi32(T.P0, c));
  const TVec8 v1 = __builtin_bit_cast(TVec8, _mm256_permutevar8x32_epi32(T.P1, c));
  const TVec8 v2 = __builtin_bit_cast(TVec8, _mm256_permutevar8x32_epi32(T.P2, c));
  const TVec8 v3 = __builtin_bit_cast(TVec8, _mm256_permutevar8x32_epi32(T.P3, c));
  const TVec8 b3 = (Codes & 8) != 0, b4 = (Codes & 16) != 0;
  return Select(b4, Select(b3, v3, v2), Select(b3, v1, v0));
}
#endif
constexpr int32_t WideLanes = static_cast<int32_t>(sizeof(TWide) / sizeof(int32_t));

// Out[i] = Row[Codes[i]] for i < Count (a multiple of the lanes of a pass;
// both aligned to the vector, codes 0..31).
[[gnu::always_inline]] inline void LookupRow(int32_t* Out, const int32_t* Row, const int32_t* Codes, size_t Count) {
  const TRow32 t = Row32(Row);
  for (size_t i = 0; i < Count; i += WideLanes)
    *reinterpret_cast<TWide*>(Out + i) = Lookup(t, *reinterpret_cast<const TWide*>(Codes + i));
}

// A pass's score profile: for each code with a slot, its row of Width values
// is the matrix row of that code looked up at the codes laid out in Codes.
[[gnu::always_inline]] inline void LookupProfile(int32_t* Prof, const int8_t* Slot, const int32_t* Mat,
                                                 const int32_t* Codes, size_t Width) {
  for (int32_t c = 0; c < 32; ++c)
    if (Slot[c] >= 0) LookupRow(Prof + Slot[c] * Width, Mat + c * 32, Codes, Width);
}

// The forward passes of up to L pairs that share their first sequence, one
// pair per lane: every lane walks its own pair cell by cell in the scalar
// pass's order and keeps the first cell of its highest score. Cells beyond a
// lane's own length are computed but never taken.
template <int32_t L>
void ForwardLanes(const TClustalForwardJob& J) {
  using V = TVec<L>;
  // The job's fields held apart: the rows written below could alias them.
  int32_t* const HH = J.HH;
  int32_t* const DD = J.DD;
  const uint8_t* const a = J.A;
  const int8_t* const slot = J.Slot;
  int32_t* const profBase = J.Prof;
  const int32_t* const mat = J.Mat;
  const size_t width = J.Width;
  const int32_t n = J.N, maxm = J.MaxM, count = J.Count;
  const uint8_t* const* const bs = J.B;
  const int32_t* const ms = J.M;
  // The score profile: per code of the first sequence, per column, per lane
  // the score against that lane's residue (beyond a lane's end, against code
  // 0: those cells are never taken). The lanes' codes go into HH first.
  {
    for (size_t k = 0; k < width; ++k) HH[k] = 0;
    for (int32_t l = 0; l < count; ++l) {
      const uint8_t* b = bs[l];
      for (int32_t j = 1, m = ms[l]; j <= m; ++j) HH[j * L + l] = b[j];
    }
    LookupProfile(profBase, slot, mat, HH, width);
  }
  const V g = Load<L>(J.G), lenv = Load<L>(J.M);
  const V ghv = Splat<L>(J.GH), gsum = g + ghv, zero = V{}, ng = zero - g;
  for (int32_t j = 0; j <= maxm; ++j) {
    Store<L>(HH + j * L, zero);
    Store<L>(DD + j * L, ng);
  }
  V best = zero, se1 = zero, se2 = zero;
  for (int32_t i = 1; i <= n; ++i) {
    V hh = zero, p = zero, f = ng, jv = zero;
    const int32_t* prof = profBase + slot[a[i] & 31] * width;
    const V iv = Splat<L>(i);
    for (int32_t j = 1; j <= maxm; ++j) {
      jv += 1;
      f = Max(f - ghv, hh - gsum);
      const V hj = Load<L>(HH + j * L);
      const V d = Max(Load<L>(DD + j * L) - ghv, hj - gsum);
      Store<L>(DD + j * L, d);
      const V h = Max(Max(p + Load<L>(prof + j * L), f), Max(d, zero));
      p = hj;
      Store<L>(HH + j * L, h);
      hh = h;
      const V take = (jv <= lenv) & (h > best);
      best = Select(take, h, best);
      se1 = Select(take, iv, se1);
      se2 = Select(take, jv, se2);
    }
  }
  for (int32_t l = 0; l < L; ++l) {
    J.Best[l] = best[l];
    J.Se1[l] = se1[l];
    J.Se2[l] = se2[l];
  }
}

// The reverse passes of a batch, one pair per lane, each lane walking back
// from its own end in the scalar order and stopping where the scalar pass
// stops (at the first cell that reaches its best). The rows are walked by
// their place in the first sequence, which the lanes share, so that a row's
// scores are one profile row (as in the forward passes) and not gathered
// from the matrix lane by lane; a lane starts at the row of its end, on
// fresh cells, and its columns count back from its own end.
template <int32_t L>
void ReverseLanes(const TClustalReverseJob& J) {
  using V = TVec<L>;
  int32_t* const HH = J.H;
  int32_t* const DD = J.D;
  const uint8_t* const a = J.A;
  const int8_t* const slot = J.Slot;
  int32_t* const profBase = J.Prof;
  const size_t width = J.Width;
  const int32_t maxR = J.MaxR, maxC = J.MaxC, count = J.Count;
  const int32_t* const e1s = J.Se1;
  {
    // The lanes' codes go into HH first (code 0 past a lane's start, never
    // taken); each lane's cells are set as it starts.
    const uint8_t* const* const bs = J.B;
    const int32_t* const e2s = J.Se2;
    for (size_t k = 0; k < width; ++k) HH[k] = 0;
    for (int32_t l = 0; l < count; ++l) {
      const uint8_t* const b = bs[l];
      for (int32_t c = 0, e2 = e2s[l]; c < e2; ++c) HH[c * L + l] = b[e2 - c];
    }
    LookupProfile(profBase, slot, J.Mat, HH, width);
  }
  const V minus1 = Splat<L>(-1), zero = V{};
  const V ghv = Splat<L>(J.GH), gsum = Load<L>(J.G) + ghv;
  const V bestv = Load<L>(J.Best), se1v = Load<L>(J.Se1), se2v = Load<L>(J.Se2);
  V active = Load<L>(J.On), cost = zero, sb1 = zero + 1, sb2 = zero + 1;
  for (int32_t i = maxR; i >= 1; --i) {
    if (!Any(active)) break;
    for (int32_t l = 0; l < count; ++l)
      if (e1s[l] == i)
        for (int32_t c = 0; c < maxC; ++c) HH[c * L + l] = DD[c * L + l] = -1;
    const V iv = Splat<L>(i);
    // The lanes walking this row: started, and not yet at their best.
    V live = active & (se1v >= iv);
    V hh = minus1, f = minus1, p = Select(se1v == iv, zero, minus1);
    const int32_t* const prof = profBase + slot[a[i] & 31] * width;
    V cv = minus1;
    for (int32_t c = 0; c < maxC; ++c) {
      cv += 1;
      f = Max(f - ghv, hh - gsum);
      const V hc = Load<L>(HH + c * L);
      const V d = Max(Load<L>(DD + c * L) - ghv, hc - gsum);
      Store<L>(DD + c * L, d);
      hh = Max(Max(p + Load<L>(prof + c * L), f), d);
      p = hc;
      Store<L>(HH + c * L, hh);
      const V take = live & (se2v > cv) & (hh > cost);
      if (Any(take)) {
        cost = Select(take, hh, cost);
        sb1 = Select(take, iv, sb1);
        sb2 = Select(take, se2v - cv, sb2);
        // A lane that reaches its best is done at this very cell.
        const V reached = take & (cost >= bestv);
        active &= ~reached;
        live &= ~reached;
        if (!Any(active)) break;
      }
    }
  }
  for (int32_t l = 0; l < L; ++l) {
    J.Sb1[l] = sb1[l];
    J.Sb2[l] = sb2[l];
  }
}

// The forward half of a Myers-Miller step in striped order (Farrar): a row
// is one sweep over the Seg vectors, then the gaps along the row that cross
// from one lane's run into the next are carried until they change nothing.
template <int32_t L>
void StripedLanes(const TClustalStripedJob& J) {
  using V = TVec<L>;
  constexpr int32_t NegInf = INT32_MIN / 4;
  const int32_t seg = J.Seg, G = J.G, GH = J.GH, count = J.Count, N = J.N, endGap = J.EndGap;
  const int32_t* const mat = J.Mat;
  const uint8_t* const cols = J.Cols;
  int32_t* const vH = J.H;
  int32_t* const vE = J.E;
  const uint8_t* const rows = J.Rows;
  const int8_t* const slot = J.Slot;
  int32_t* const profBase = J.Prof;
  const size_t width = J.Width;
  // Profile rows for the codes of these rows only (the columns' codes in
  // striped order go into E first; past column N code 0, never used), and
  // row 0: H(0, j) = -EndGap - gh j, D(0, j) = H(0, j) - g.
  for (int32_t k = 0; k < seg; ++k)
    for (int32_t l = 0; l < L; ++l) {
      const int32_t j = l * seg + k + 1;
      vE[k * L + l] = j <= N ? cols[j] : 0;
    }
  LookupProfile(profBase, slot, mat, vE, width);
  for (int32_t k = 0; k < seg; ++k)
    for (int32_t l = 0; l < L; ++l) {
      const int32_t j = l * seg + k + 1;
      vH[k * L + l] = -endGap - GH * j;
      vE[k * L + l] = vH[k * L + l] - G;
    }
  const V vgh = Splat<L>(GH), vggh = Splat<L>(G + GH), vg = Splat<L>(G), neg = Splat<L>(NegInf);
  const int32_t runExt = GH * seg;
  int32_t t = -endGap, h0 = 0;  // H(i, 0) of the row before
  for (int32_t r = 0; r < count; ++r) {
    const int32_t prevH0 = h0;
    t -= GH;
    h0 = t;
    const int32_t* pr = profBase + slot[rows[r] & 31] * width;
    // Diagonal into each lane's first column: the previous row's value left of it.
    V diag = ShiftUp(Load<L>(vH + (seg - 1) * L), prevH0);
    // F entering column 1 from column 0; other lanes get theirs in the second sweep.
    V f = ShiftUp(neg, t - G - GH);
    for (int32_t k = 0; k < seg; ++k) {
      const V hPrev = Load<L>(vH + k * L);
      const V e = Max(hPrev - vggh, Load<L>(vE + k * L) - vgh);
      const V h = Max(Max(diag + Load<L>(pr + k * L), e), f);
      diag = hPrev;
      Store<L>(vH + k * L, h);
      Store<L>(vE + k * L, e);
      f = Max(f - vgh, h - vggh);
    }
    // Gaps along the row from one lane's run into the next. A carried gap
    // that lifts a cell starts no better gap there (it already beats
    // opening one), so the gap entering each run is the best of the runs
    // before it, each reduced by the extension over the runs between: a
    // scan over the lanes, then one sweep. In a global alignment long gaps
    // cross many runs, which a sweep per lane crossed would pay for.
    f = ScanLanes<L>(ShiftUp(f, NegInf), runExt, NegInf);
    for (int32_t k = 0; k < seg; ++k) {
      const V h = Load<L>(vH + k * L);
      // Nothing left to carry once no lane's gap beats opening one here: the
      // run's own gaps are at least as good from here on.
      if (!Any(f > h - vg)) break;
      Store<L>(vH + k * L, Max(h, f));
      f -= vgh;
    }
  }
  // Back to column order.
  int32_t* const outH = J.OutH;
  int32_t* const outD = J.OutD;
  outH[0] = count > 0 ? h0 : 0;
  for (int32_t l = 0, j = 1; l < L; ++l)
    for (int32_t k = 0; k < seg && j <= N; ++k, ++j) {
      outH[j] = vH[k * L + l];
      outD[j] = vE[k * L + l];
    }
}

// The kernels of L lanes, as clustal_lanes.cpp calls them.
template <int32_t L>
TClustalLaneKernels KernelsOf() {
  return TClustalLaneKernels{ForwardLanes<L>, ReverseLanes<L>, StripedLanes<L>};
}

// The primitives of 16 lanes, for tests (on values anywhere in memory).
bool AnyOf16(const int32_t* Values) {
  alignas(64) int32_t v[16];
  for (int32_t l = 0; l < 16; ++l) v[l] = Values[l];
  return Any(Load<16>(v) != 0);
}
void GatherOf16(const int32_t* Base, const int32_t* Index, int32_t* Out) {
  alignas(64) int32_t index[16], out[16];
  for (int32_t l = 0; l < 16; ++l) index[l] = Index[l];
  Store<16>(out, Gather(Base, Load<16>(index)));
  for (int32_t l = 0; l < 16; ++l) Out[l] = out[l];
}
void ScanOf16(const int32_t* Values, int32_t Step, int32_t* Out) {
  alignas(64) int32_t v[16];
  for (int32_t l = 0; l < 16; ++l) v[l] = Values[l];
  Store<16>(v, ScanLanes<16>(Load<16>(v), Step, INT32_MIN / 4));
  for (int32_t l = 0; l < 16; ++l) Out[l] = v[l];
}
void LookupOf16(const int32_t* Row, const int32_t* Codes, int32_t* Out) {
  alignas(64) int32_t codes[16], out[16];
  for (int32_t l = 0; l < 16; ++l) codes[l] = Codes[l];
  LookupRow(out, Row, codes, 16);
  for (int32_t l = 0; l < 16; ++l) Out[l] = out[l];
}
TClustalLanePrimitives PrimitivesOf16() {
  return TClustalLanePrimitives{AnyOf16, GatherOf16, ScanOf16, LookupOf16};
}

}  // namespace
}  // namespace zova::clustal_lanes
