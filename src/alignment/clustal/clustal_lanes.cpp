// The vector passes of the pairwise stage, for 8 lanes (AVX2) and 16
// (AVX-512); the processor's width is picked at run time.

#include "alignment/clustal/clustal_lanes.h"

#include <immintrin.h>

#include <algorithm>

#include "alignment/clustal/clustal_engine.h"

namespace zova {

namespace {

// What a striped half pass reads besides its rows and columns.
struct TStripeArgs {
  std::vector<int32_t>& SProf;
  std::vector<int32_t>& SH;
  std::vector<int32_t>& SE;
  const TClustalScoreMatrix* Mat;
  int32_t G, GH;
};

// The first 64-byte boundary in a buffer allocated 16 values longer.
inline int32_t* Aligned64(int32_t* P) {
  return reinterpret_cast<int32_t*>((reinterpret_cast<uintptr_t>(P) + 63) & ~static_cast<uintptr_t>(63));
}

// The scalar parts of the striped passes, for L lanes: N columns dealt to
// the lanes in runs of Seg, column j (1-based) at lane (j - 1) / Seg of
// vector (j - 1) % Seg.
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
  TStripes(TStripeArgs& W, const uint8_t* Rows, int32_t Count, const uint8_t* Cols, int32_t N, int32_t EndGap)
      : Seg((N + L - 1) / L), Width(static_cast<size_t>(Seg) * L) {
    std::fill(Slot, Slot + ClustalMatrixSide, static_cast<int8_t>(-1));
    int32_t slots = 0;
    for (int32_t r = 0; r < Count; ++r)
      if (Slot[Rows[r] & 31] < 0) Slot[Rows[r] & 31] = static_cast<int8_t>(slots++);
    W.SProf.resize(static_cast<size_t>(slots) * Width + 16);
    Prof = Aligned64(W.SProf.data());
    for (int32_t c = 0; c < ClustalMatrixSide; ++c) {
      if (Slot[c] < 0) continue;
      int32_t* pc = Prof + Slot[c] * Width;
      const int32_t* mrow = (*W.Mat)[c].data();
      for (int32_t k = 0; k < Seg; ++k)
        for (int32_t l = 0; l < L; ++l) {
          const int32_t j = l * Seg + k + 1;
          pc[static_cast<size_t>(k) * L + l] = j <= N ? mrow[Cols[j]] : 0;
        }
    }
    W.SH.resize(Width + 16);
    W.SE.resize(Width + 16);
    H = Aligned64(W.SH.data());
    E = Aligned64(W.SE.data());
    for (int32_t k = 0; k < Seg; ++k)
      for (int32_t l = 0; l < L; ++l) {
        const int32_t j = l * Seg + k + 1;
        H[static_cast<size_t>(k) * L + l] = -EndGap - W.GH * j;
        E[static_cast<size_t>(k) * L + l] = H[static_cast<size_t>(k) * L + l] - W.G;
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

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

// HalfPass<1> in striped order (Farrar): the N columns are dealt to 16
// lanes in runs of Seg; a row is one sweep over the Seg vectors, then the
// gaps along the row that cross from one lane's run into the next are carried
// until they change nothing. Every cell gets the value the scalar pass gives
// it (the same recurrences, integer arithmetic), so H and D come out the same.
__attribute__((target("avx512f"))) void StripedHalfPass(TStripeArgs& W, int32_t* H, int32_t* D, const uint8_t* Rows,
                                                        int32_t Count, const uint8_t* Cols, int32_t N, int32_t EndGap) {
  constexpr int32_t L = 16;
  constexpr int32_t NegInf = INT32_MIN / 4;
  const TStripes<L> st(W, Rows, Count, Cols, N, EndGap);
  const int32_t seg = st.Seg;
  const int32_t g = W.G, gh = W.GH;
  __m512i* vH = reinterpret_cast<__m512i*>(st.H);
  __m512i* vE = reinterpret_cast<__m512i*>(st.E);
  const __m512i vgh = _mm512_set1_epi32(gh), vggh = _mm512_set1_epi32(g + gh), vg = _mm512_set1_epi32(g);
  const __m512i neg = _mm512_set1_epi32(NegInf);
  int32_t t = -EndGap, h0 = 0;  // H(i, 0) of the row before
  for (int32_t r = 0; r < Count; ++r) {
    const int32_t prevH0 = h0;
    t -= gh;
    h0 = t;
    const __m512i* pr = reinterpret_cast<const __m512i*>(st.Row(Rows[r]));
    // Diagonal into each lane's first column: the previous row's value left of it.
    __m512i diag = _mm512_alignr_epi32(vH[seg - 1], _mm512_set1_epi32(prevH0), 15);
    // F entering column 1 from column 0; other lanes get theirs in the second sweep.
    __m512i f = _mm512_mask_mov_epi32(neg, 1, _mm512_set1_epi32(t - g - gh));
    for (int32_t k = 0; k < seg; ++k) {
      const __m512i hPrev = vH[k];
      const __m512i e = _mm512_max_epi32(_mm512_sub_epi32(hPrev, vggh), _mm512_sub_epi32(vE[k], vgh));
      __m512i h = _mm512_add_epi32(diag, pr[k]);
      h = _mm512_max_epi32(_mm512_max_epi32(h, e), f);
      diag = hPrev;
      vH[k] = h;
      vE[k] = e;
      f = _mm512_max_epi32(_mm512_sub_epi32(f, vgh), _mm512_sub_epi32(h, vggh));
    }
    // Gaps along the row from one lane's run into the next.
    f = _mm512_alignr_epi32(f, neg, 15);
    bool carry = true;
    for (int32_t pass = 0; pass < L && carry; ++pass) {
      for (int32_t k = 0; k < seg; ++k) {
        const __m512i h = vH[k];
        // Nothing left to carry once no lane's gap beats opening one here.
        if (!_mm512_cmpgt_epi32_mask(f, _mm512_sub_epi32(h, vg))) {
          carry = false;
          break;
        }
        vH[k] = _mm512_max_epi32(h, f);
        f = _mm512_sub_epi32(f, vgh);
      }
      f = _mm512_alignr_epi32(f, neg, 15);
    }
  }
  st.ToColumns(H, D, N, Count, h0);
}

// StripedHalfPass with AVX2: eight lanes, the same cells.
// A vector moved up by one lane, Low entering lane 0.
__attribute__((target("avx2"))) inline __m256i ShiftUp8(__m256i V, int32_t Low) {
  const __m256i up = _mm256_permutevar8x32_epi32(V, _mm256_setr_epi32(7, 0, 1, 2, 3, 4, 5, 6));
  return _mm256_blend_epi32(up, _mm256_set1_epi32(Low), 1);
}

__attribute__((target("avx2"))) void StripedHalfPass8(TStripeArgs& W, int32_t* H, int32_t* D, const uint8_t* Rows,
                                                      int32_t Count, const uint8_t* Cols, int32_t N, int32_t EndGap) {
  constexpr int32_t L = 8;
  constexpr int32_t NegInf = INT32_MIN / 4;
  const TStripes<L> st(W, Rows, Count, Cols, N, EndGap);
  const int32_t seg = st.Seg;
  const int32_t g = W.G, gh = W.GH;
  __m256i* vH = reinterpret_cast<__m256i*>(st.H);
  __m256i* vE = reinterpret_cast<__m256i*>(st.E);
  const __m256i vgh = _mm256_set1_epi32(gh), vggh = _mm256_set1_epi32(g + gh), vg = _mm256_set1_epi32(g);
  const __m256i neg = _mm256_set1_epi32(NegInf);
  int32_t t = -EndGap, h0 = 0;  // H(i, 0) of the row before
  for (int32_t r = 0; r < Count; ++r) {
    const int32_t prevH0 = h0;
    t -= gh;
    h0 = t;
    const __m256i* pr = reinterpret_cast<const __m256i*>(st.Row(Rows[r]));
    // Diagonal into each lane's first column: the previous row's value left of it.
    __m256i diag = ShiftUp8(vH[seg - 1], prevH0);
    // F entering column 1 from column 0; other lanes get theirs in the second sweep.
    __m256i f = _mm256_blend_epi32(neg, _mm256_set1_epi32(t - g - gh), 1);
    for (int32_t k = 0; k < seg; ++k) {
      const __m256i hPrev = vH[k];
      const __m256i e = _mm256_max_epi32(_mm256_sub_epi32(hPrev, vggh), _mm256_sub_epi32(vE[k], vgh));
      __m256i h = _mm256_add_epi32(diag, pr[k]);
      h = _mm256_max_epi32(_mm256_max_epi32(h, e), f);
      diag = hPrev;
      vH[k] = h;
      vE[k] = e;
      f = _mm256_max_epi32(_mm256_sub_epi32(f, vgh), _mm256_sub_epi32(h, vggh));
    }
    // Gaps along the row from one lane's run into the next.
    f = ShiftUp8(f, NegInf);
    bool carry = true;
    for (int32_t pass = 0; pass < L && carry; ++pass) {
      for (int32_t k = 0; k < seg; ++k) {
        const __m256i h = vH[k];
        // Nothing left to carry once no lane's gap beats opening one here.
        if (_mm256_testz_si256(_mm256_cmpgt_epi32(f, _mm256_sub_epi32(h, vg)), _mm256_set1_epi32(-1))) {
          carry = false;
          break;
        }
        vH[k] = _mm256_max_epi32(h, f);
        f = _mm256_sub_epi32(f, vgh);
      }
      f = ShiftUp8(f, NegInf);
    }
  }
  st.ToColumns(H, D, N, Count, h0);
}

#pragma GCC diagnostic pop

// The forward pass of up to Lanes pairs that share their first sequence, one
// pair per vector lane: every lane walks its own pair cell by cell in the
// same order as ForwardPass, so the results are the same. Cells beyond a
// lane's own length are computed but never taken.

// Lays out a batch: a score profile (per code of the first sequence, per
// column, per lane: the score against that lane's residue) and the two score
// rows, each Lanes values per column. Returns the longest second sequence.
int32_t PrepareBatch(const TClustalScoreMatrix& Mat, TClustalLaneScratch& S, int32_t Lanes, const uint8_t* a, int32_t n,
                     const uint8_t* const* bs, const int32_t* ms, int32_t count, int32_t*& Prof, int32_t*& HH,
                     int32_t*& DD, size_t& Width) {
  int32_t maxm = 0;
  for (int32_t l = 0; l < count; ++l) maxm = std::max(maxm, ms[l]);
  S.Slot.assign(ClustalMatrixSide, -1);
  int32_t slots = 0;
  for (int32_t i = 1; i <= n; ++i)
    if (S.Slot[a[i] & 31] < 0) S.Slot[a[i] & 31] = static_cast<int8_t>(slots++);
  Width = static_cast<size_t>(maxm + 1) * Lanes;
  S.Prof.assign(static_cast<size_t>(slots) * Width + 16, 0);
  Prof = Aligned64(S.Prof.data());
  for (int32_t c = 0; c < ClustalMatrixSide; ++c) {
    if (S.Slot[c] < 0) continue;
    int32_t* prof = Prof + S.Slot[c] * Width;
    const int32_t* mrow = Mat[c].data();
    for (int32_t l = 0; l < count; ++l)
      for (int32_t j = 1; j <= ms[l]; ++j) prof[static_cast<size_t>(j) * Lanes + l] = mrow[bs[l][j]];
  }
  S.HH.assign(Width + 16, 0);
  S.DD.assign(Width + 16, 0);
  HH = Aligned64(S.HH.data());
  DD = Aligned64(S.DD.data());
  return maxm;
}

// GCC 12 reports its own AVX-512 intrinsics' placeholder operand as possibly
// uninitialised once they are inlined.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
__attribute__((target("avx2"))) void ForwardBatch8(const TClustalScoreMatrix& Mat, TClustalLaneScratch& S,
                                                   const uint8_t* a, int32_t n, const uint8_t* const* bs,
                                                   const int32_t* ms, const int32_t* gs, int32_t gh, int32_t count,
                                                   TClustalLocalEnd* out) {
  int32_t *profBase, *hhRow, *ddRow;
  size_t width;
  const int32_t maxm = PrepareBatch(Mat, S, 8, a, n, bs, ms, count, profBase, hhRow, ddRow, width);
  alignas(32) int32_t gl[8] = {}, ml[8] = {};
  for (int32_t l = 0; l < count; ++l) {
    gl[l] = gs[l];
    ml[l] = ms[l];
  }
  const __m256i g = _mm256_load_si256(reinterpret_cast<const __m256i*>(gl));
  const __m256i lenv = _mm256_load_si256(reinterpret_cast<const __m256i*>(ml));
  const __m256i ghv = _mm256_set1_epi32(gh), gsum = _mm256_add_epi32(g, ghv), zero = _mm256_setzero_si256();
  const __m256i one = _mm256_set1_epi32(1), ng = _mm256_sub_epi32(zero, g);
  __m256i* HH = reinterpret_cast<__m256i*>(hhRow);
  __m256i* DD = reinterpret_cast<__m256i*>(ddRow);
  for (int32_t j = 0; j <= maxm; ++j) {
    HH[j] = zero;
    DD[j] = ng;
  }
  __m256i best = zero, se1 = zero, se2 = zero;
  for (int32_t i = 1; i <= n; ++i) {
    __m256i hh = zero, p = zero, f = ng, jv = zero;
    const __m256i* prof = reinterpret_cast<const __m256i*>(profBase + S.Slot[a[i] & 31] * width);
    const __m256i iv = _mm256_set1_epi32(i);
    for (int32_t j = 1; j <= maxm; ++j) {
      jv = _mm256_add_epi32(jv, one);
      f = _mm256_max_epi32(_mm256_sub_epi32(f, ghv), _mm256_sub_epi32(hh, gsum));
      const __m256i hj = HH[j];
      const __m256i d = _mm256_max_epi32(_mm256_sub_epi32(DD[j], ghv), _mm256_sub_epi32(hj, gsum));
      DD[j] = d;
      const __m256i h = _mm256_max_epi32(_mm256_max_epi32(_mm256_add_epi32(p, prof[j]), f), _mm256_max_epi32(d, zero));
      p = hj;
      HH[j] = h;
      hh = h;
      const __m256i take = _mm256_andnot_si256(_mm256_cmpgt_epi32(jv, lenv), _mm256_cmpgt_epi32(h, best));
      best = _mm256_blendv_epi8(best, h, take);
      se1 = _mm256_blendv_epi8(se1, iv, take);
      se2 = _mm256_blendv_epi8(se2, jv, take);
    }
  }
  alignas(32) int32_t b[8], e1[8], e2[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(b), best);
  _mm256_store_si256(reinterpret_cast<__m256i*>(e1), se1);
  _mm256_store_si256(reinterpret_cast<__m256i*>(e2), se2);
  for (int32_t l = 0; l < count; ++l) out[l] = TClustalLocalEnd{b[l], e1[l], e2[l]};
}

__attribute__((target("avx512f"))) void ForwardBatch16(const TClustalScoreMatrix& Mat, TClustalLaneScratch& S,
                                                       const uint8_t* a, int32_t n, const uint8_t* const* bs,
                                                       const int32_t* ms, const int32_t* gs, int32_t gh, int32_t count,
                                                       TClustalLocalEnd* out) {
  int32_t *profBase, *hhRow, *ddRow;
  size_t width;
  const int32_t maxm = PrepareBatch(Mat, S, 16, a, n, bs, ms, count, profBase, hhRow, ddRow, width);
  alignas(64) int32_t gl[16] = {}, ml[16] = {};
  for (int32_t l = 0; l < count; ++l) {
    gl[l] = gs[l];
    ml[l] = ms[l];
  }
  const __m512i g = _mm512_load_si512(gl), lenv = _mm512_load_si512(ml);
  const __m512i ghv = _mm512_set1_epi32(gh), gsum = _mm512_add_epi32(g, ghv), zero = _mm512_setzero_si512();
  const __m512i one = _mm512_set1_epi32(1), ng = _mm512_sub_epi32(zero, g);
  __m512i* HH = reinterpret_cast<__m512i*>(hhRow);
  __m512i* DD = reinterpret_cast<__m512i*>(ddRow);
  for (int32_t j = 0; j <= maxm; ++j) {
    HH[j] = zero;
    DD[j] = ng;
  }
  __m512i best = zero, se1 = zero, se2 = zero;
  for (int32_t i = 1; i <= n; ++i) {
    __m512i hh = zero, p = zero, f = ng, jv = zero;
    const __m512i* prof = reinterpret_cast<const __m512i*>(profBase + S.Slot[a[i] & 31] * width);
    const __m512i iv = _mm512_set1_epi32(i);
    for (int32_t j = 1; j <= maxm; ++j) {
      jv = _mm512_add_epi32(jv, one);
      f = _mm512_max_epi32(_mm512_sub_epi32(f, ghv), _mm512_sub_epi32(hh, gsum));
      const __m512i hj = HH[j];
      const __m512i d = _mm512_max_epi32(_mm512_sub_epi32(DD[j], ghv), _mm512_sub_epi32(hj, gsum));
      DD[j] = d;
      const __m512i h = _mm512_max_epi32(_mm512_max_epi32(_mm512_add_epi32(p, prof[j]), f), _mm512_max_epi32(d, zero));
      p = hj;
      HH[j] = h;
      hh = h;
      const __mmask16 take = _mm512_mask_cmpgt_epi32_mask(_mm512_cmple_epi32_mask(jv, lenv), h, best);
      best = _mm512_mask_mov_epi32(best, take, h);
      se1 = _mm512_mask_mov_epi32(se1, take, iv);
      se2 = _mm512_mask_mov_epi32(se2, take, jv);
    }
  }
  alignas(64) int32_t b[16], e1[16], e2[16];
  _mm512_store_si512(b, best);
  _mm512_store_si512(e1, se1);
  _mm512_store_si512(e2, se2);
  for (int32_t l = 0; l < count; ++l) out[l] = TClustalLocalEnd{b[l], e1[l], e2[l]};
}

#pragma GCC diagnostic pop

// Lanes of the batched passes on this processor (1: one pair at a time);
// Requested 1 or 8 asks for fewer.
int32_t PairLanes(int32_t Requested) {
  __builtin_cpu_init();
  int32_t lanes = __builtin_cpu_supports("avx512f") ? 16 : __builtin_cpu_supports("avx2") ? 8 : 1;
  if (Requested == 1 || (Requested == 8 && lanes >= 8)) lanes = Requested;
  return lanes;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
// One lane mask bit per 32-bit lane, both ways.
__attribute__((target("avx2"))) inline __m256i LaneMask8(int32_t Bits) {
  const __m256i laneBits = _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128);
  return _mm256_cmpgt_epi32(_mm256_and_si256(_mm256_set1_epi32(Bits), laneBits), _mm256_setzero_si256());
}
__attribute__((target("avx2"))) inline int32_t LaneBits8(__m256i M) {
  return _mm256_movemask_ps(_mm256_castsi256_ps(M));
}

// The scalar set-up of the reverse passes of a batch for L lanes: each
// lane's gap opening, best score and end, the codes of its rows (32 x the
// code at i = Se1 - r) and columns (the code at j = Se2 - c), and the H and D
// columns at -1. Active: the lanes with a cell to walk back from.
template <int32_t L>
struct TReverseLanes {
  alignas(64) int32_t G[L] = {}, Best[L] = {}, Rows[L] = {}, Cols[L] = {}, E1[L] = {}, E2[L] = {};
  int32_t MaxR = 0, MaxC = 0;
  uint32_t Active = 0;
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
      if (Rows[l] > 0 && Cols[l] > 0) Active |= 1u << l;
      MaxR = std::max(MaxR, Rows[l]);
      MaxC = std::max(MaxC, Cols[l]);
    }
    if (Active == 0) {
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

// The reverse passes of a batch of up to eight pairs (AVX2), lane for lane
// as ReverseBatch16 below: each lane walks back from its own end in the
// scalar order and stops where the scalar pass stops.
__attribute__((target("avx2"))) void ReverseBatch8(const TClustalScoreMatrix& Mat, TClustalLaneScratch& S,
                                                   const uint8_t* a, const uint8_t* const* bs, const int32_t* gs,
                                                   int32_t gh, int32_t count, TClustalLocalEnd* ends) {
  TReverseLanes<8> lanes(S, a, bs, gs, count, ends);
  int32_t active = static_cast<int32_t>(lanes.Active);
  if (active == 0) return;
  const int32_t maxR = lanes.MaxR, maxC = lanes.MaxC;
  const int32_t* rowIdx = lanes.RowIdx;
  const int32_t* colIdx = lanes.ColIdx;
  const int32_t *gl = lanes.G, *bestl = lanes.Best, *rows = lanes.Rows, *cols = lanes.Cols, *e1 = lanes.E1,
                *e2 = lanes.E2;
  __m256i* HH = reinterpret_cast<__m256i*>(lanes.H);
  __m256i* DD = reinterpret_cast<__m256i*>(lanes.D);
  const __m256i minus1 = _mm256_set1_epi32(-1), zero = _mm256_setzero_si256(), one = _mm256_set1_epi32(1);
  const __m256i g = _mm256_load_si256(reinterpret_cast<const __m256i*>(gl)), ghv = _mm256_set1_epi32(gh);
  const __m256i gsum = _mm256_add_epi32(g, ghv);
  const __m256i bestv = _mm256_load_si256(reinterpret_cast<const __m256i*>(bestl));
  const __m256i rowsv = _mm256_load_si256(reinterpret_cast<const __m256i*>(rows));
  const __m256i colsv = _mm256_load_si256(reinterpret_cast<const __m256i*>(cols));
  const __m256i se1v = _mm256_load_si256(reinterpret_cast<const __m256i*>(e1));
  const __m256i se2v = _mm256_load_si256(reinterpret_cast<const __m256i*>(e2));
  const int* mat = Mat[0].data();
  __m256i cost = zero, sb1 = one, sb2 = one;
  for (int32_t r = 0; r < maxR && active; ++r) {
    active &= LaneBits8(_mm256_cmpgt_epi32(rowsv, _mm256_set1_epi32(r)));
    if (!active) break;
    __m256i activeV = LaneMask8(active);
    __m256i hh = minus1, f = minus1, p = r == 0 ? zero : minus1;
    const __m256i ri = _mm256_load_si256(reinterpret_cast<const __m256i*>(rowIdx + static_cast<size_t>(r) * 8));
    const __m256i iv = _mm256_sub_epi32(se1v, _mm256_set1_epi32(r));
    __m256i cv = minus1;
    for (int32_t c = 0; c < maxC; ++c) {
      cv = _mm256_add_epi32(cv, one);
      f = _mm256_max_epi32(_mm256_sub_epi32(f, ghv), _mm256_sub_epi32(hh, gsum));
      const __m256i hc = HH[c];
      const __m256i d = _mm256_max_epi32(_mm256_sub_epi32(DD[c], ghv), _mm256_sub_epi32(hc, gsum));
      DD[c] = d;
      const __m256i idx = _mm256_add_epi32(
          ri, _mm256_load_si256(reinterpret_cast<const __m256i*>(colIdx + static_cast<size_t>(c) * 8)));
      const __m256i sc = _mm256_i32gather_epi32(mat, idx, 4);
      hh = _mm256_max_epi32(_mm256_max_epi32(_mm256_add_epi32(p, sc), f), d);
      p = hc;
      HH[c] = hh;
      const __m256i take =
          _mm256_and_si256(_mm256_and_si256(activeV, _mm256_cmpgt_epi32(colsv, cv)), _mm256_cmpgt_epi32(hh, cost));
      if (LaneBits8(take)) {
        cost = _mm256_blendv_epi8(cost, hh, take);
        sb1 = _mm256_blendv_epi8(sb1, iv, take);
        sb2 = _mm256_blendv_epi8(sb2, _mm256_sub_epi32(se2v, cv), take);
        // A lane that reaches its best is done at this very cell.
        active &= ~LaneBits8(_mm256_andnot_si256(_mm256_cmpgt_epi32(bestv, cost), take));
        if (!active) break;
        activeV = LaneMask8(active);
      }
    }
  }
  alignas(32) int32_t o1[8], o2[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(o1), sb1);
  _mm256_store_si256(reinterpret_cast<__m256i*>(o2), sb2);
  for (int32_t l = 0; l < count; ++l) {
    ends[l].Sb1 = o1[l];
    ends[l].Sb2 = o2[l];
  }
}

// The reverse passes of a batch, one pair per lane, each lane walking back
// from its own end in the scalar order and stopping where the scalar pass
// stops. Scores come from the matrix by gathered indices (first code x 32 +
// second code).
__attribute__((target("avx512f"))) void ReverseBatch16(const TClustalScoreMatrix& Mat, TClustalLaneScratch& S,
                                                       const uint8_t* a, const uint8_t* const* bs, const int32_t* gs,
                                                       int32_t gh, int32_t count, TClustalLocalEnd* ends) {
  TReverseLanes<16> lanes(S, a, bs, gs, count, ends);
  __mmask16 active = static_cast<__mmask16>(lanes.Active);
  if (active == 0) return;
  const int32_t maxR = lanes.MaxR, maxC = lanes.MaxC;
  const int32_t* rowIdx = lanes.RowIdx;
  const int32_t* colIdx = lanes.ColIdx;
  const int32_t *gl = lanes.G, *bestl = lanes.Best, *rows = lanes.Rows, *cols = lanes.Cols, *e1 = lanes.E1,
                *e2 = lanes.E2;
  __m512i* HH = reinterpret_cast<__m512i*>(lanes.H);
  __m512i* DD = reinterpret_cast<__m512i*>(lanes.D);
  const __m512i minus1 = _mm512_set1_epi32(-1), zero = _mm512_setzero_si512(), one = _mm512_set1_epi32(1);
  const __m512i g = _mm512_load_si512(gl), ghv = _mm512_set1_epi32(gh), gsum = _mm512_add_epi32(g, ghv);
  const __m512i bestv = _mm512_load_si512(bestl), rowsv = _mm512_load_si512(rows), colsv = _mm512_load_si512(cols);
  const __m512i se1v = _mm512_load_si512(e1), se2v = _mm512_load_si512(e2);
  const int32_t* mat = Mat[0].data();
  __m512i cost = zero, sb1 = one, sb2 = one;
  for (int32_t r = 0; r < maxR && active; ++r) {
    // Lanes whose rows are used up are finished.
    active &= _mm512_cmpgt_epi32_mask(rowsv, _mm512_set1_epi32(r));
    if (!active) break;
    __m512i hh = minus1, f = minus1, p = r == 0 ? zero : minus1;
    const __m512i ri = _mm512_load_si512(rowIdx + static_cast<size_t>(r) * 16);
    const __m512i iv = _mm512_sub_epi32(se1v, _mm512_set1_epi32(r));
    __m512i cv = _mm512_set1_epi32(-1);
    for (int32_t c = 0; c < maxC; ++c) {
      cv = _mm512_add_epi32(cv, one);
      f = _mm512_max_epi32(_mm512_sub_epi32(f, ghv), _mm512_sub_epi32(hh, gsum));
      const __m512i hc = HH[c];
      const __m512i d = _mm512_max_epi32(_mm512_sub_epi32(DD[c], ghv), _mm512_sub_epi32(hc, gsum));
      DD[c] = d;
      const __m512i idx = _mm512_add_epi32(ri, _mm512_load_si512(colIdx + static_cast<size_t>(c) * 16));
      const __m512i sc = _mm512_i32gather_epi32(idx, mat, 4);
      hh = _mm512_max_epi32(_mm512_max_epi32(_mm512_add_epi32(p, sc), f), d);
      p = hc;
      HH[c] = hh;
      const __mmask16 take = _mm512_mask_cmpgt_epi32_mask(active & _mm512_cmpgt_epi32_mask(colsv, cv), hh, cost);
      if (take) {
        cost = _mm512_mask_mov_epi32(cost, take, hh);
        sb1 = _mm512_mask_mov_epi32(sb1, take, iv);
        sb2 = _mm512_mask_mov_epi32(sb2, take, _mm512_sub_epi32(se2v, cv));
        // A lane that reaches its best is done at this very cell.
        active &= ~_mm512_mask_cmpge_epi32_mask(take, cost, bestv);
        if (!active) break;
      }
    }
  }
  alignas(64) int32_t o1[16], o2[16];
  _mm512_store_si512(o1, sb1);
  _mm512_store_si512(o2, sb2);
  for (int32_t l = 0; l < count; ++l) {
    ends[l].Sb1 = o1[l];
    ends[l].Sb2 = o2[l];
  }
}

#pragma GCC diagnostic pop

}  // namespace

int32_t ClustalPairLanes(int32_t Requested) { return PairLanes(Requested); }

int32_t ClustalVectorLanes() { return PairLanes(0); }

void ClustalForwardLanes(int32_t Lanes, const TClustalScoreMatrix& Mat, TClustalLaneScratch& S, const uint8_t* A,
                         int32_t N, const uint8_t* const* Bs, const int32_t* Ms, const int32_t* Gs, int32_t GH,
                         int32_t Count, TClustalLocalEnd* Out) {
  if (Lanes == 16)
    ForwardBatch16(Mat, S, A, N, Bs, Ms, Gs, GH, Count, Out);
  else
    ForwardBatch8(Mat, S, A, N, Bs, Ms, Gs, GH, Count, Out);
}

void ClustalReverseLanes(int32_t Lanes, const TClustalScoreMatrix& Mat, TClustalLaneScratch& S, const uint8_t* A,
                         const uint8_t* const* Bs, const int32_t* Gs, int32_t GH, int32_t Count,
                         TClustalLocalEnd* Ends) {
  if (Lanes == 16)
    ReverseBatch16(Mat, S, A, Bs, Gs, GH, Count, Ends);
  else
    ReverseBatch8(Mat, S, A, Bs, Gs, GH, Count, Ends);
}

// The backward pass runs on reversed copies of its rows and columns.
void ClustalStripedHalfPass(int32_t Lanes, int32_t Step, const TClustalScoreMatrix& Mat, int32_t G, int32_t GH,
                            TClustalLaneScratch& S, int32_t* H, int32_t* D, const uint8_t* Rows, int32_t Count,
                            const uint8_t* Cols, int32_t N, int32_t EndGap) {
  TStripeArgs w{S.SProf, S.SH, S.SE, &Mat, G, GH};
  auto striped = Lanes == 16 ? StripedHalfPass : StripedHalfPass8;
  if (Step > 0) {
    striped(w, H, D, Rows, Count, Cols, N, EndGap);
    return;
  }
  // Backward: row r is Rows[-r], column j' (1..N) is Cols[N - j'], and H'[j'] is H[N - j'].
  S.SRows.resize(Count);
  for (int32_t r = 0; r < Count; ++r) S.SRows[r] = Rows[-r];
  S.SCols.resize(N + 1);
  for (int32_t j = 1; j <= N; ++j) S.SCols[j] = Cols[N - j];
  S.STH.resize(N + 1);
  S.STD.resize(N + 1);
  striped(w, S.STH.data(), S.STD.data(), S.SRows.data(), Count, S.SCols.data(), N, EndGap);
  for (int32_t j = 0; j <= N; ++j) {
    H[N - j] = S.STH[j];
    if (j > 0) D[N - j] = S.STD[j];
  }
}

}  // namespace zova
