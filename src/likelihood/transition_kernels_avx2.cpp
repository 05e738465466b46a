// The transition kernels for processors with AVX2 and FMA (this file alone
// is built for them): glibc's vector exponential (libmvec, within one unit
// in the last place) for the decays, and each row of U diag(e) UInv summed in
// vector registers.

#include <immintrin.h>

#include <algorithm>
#include <cstddef>

#include "likelihood/transition_kernels.h"

extern "C" __m256d _ZGVdN4v_exp(__m256d x);

namespace zova::tk {

namespace {

inline __m256d Exp4(__m256d x) { return _ZGVdN4v_exp(x); }

// Sum of the four lanes.
inline double Sum4(__m256d v) {
  const __m128d h = _mm_add_pd(_mm256_castpd256_pd128(v), _mm256_extractf128_pd(v, 1));
  return _mm_cvtsd_f64(_mm_add_sd(h, _mm_unpackhi_pd(h, h)));
}

// FloorRow on a row of N held in B = N / 4 registers, its diagonal i: the
// same rule, the rest of the row summed lane-wise.
template <int32_t B>
inline void FloorRowInRegisters(__m256d* Row, int32_t i, double Floor, double* p) {
  const __m256d F = _mm256_set1_pd(Floor);
  // All ones but in the diagonal's lane, which the rest of the row leaves out.
  const __m256d Keep = _mm256_castsi256_pd(_mm256_cmpeq_epi64(
      _mm256_cmpeq_epi64(_mm256_set_epi64x(3, 2, 1, 0), _mm256_set1_epi64x(i % 4)), _mm256_setzero_si256()));
  __m256d Off = _mm256_setzero_pd();
  for (int32_t b = 0; b < B; ++b) {
    // Below the floor becomes 0 (a NaN stays, as in the portable rule).
    const __m256d v = _mm256_andnot_pd(_mm256_cmp_pd(Row[b], F, _CMP_LT_OQ), Row[b]);
    _mm256_storeu_pd(p + 4 * b, v);
    Off = _mm256_add_pd(Off, b == i / 4 ? _mm256_and_pd(v, Keep) : v);
  }
  p[i] = 1.0 - Sum4(Off);
}

// N a multiple of 4 (nucleotides and amino acids); G rows at a time, so
// that each row of UInv loaded serves G of them.
template <int32_t N, int32_t G>
void EigenN(const double* U, const double* L, const double* UInv, const double* t, int32_t Count, double Floor,
            double* P) {
  static_assert(N % 4 == 0 && N % G == 0);
  constexpr int32_t B = N / 4;
  __m256d Lv[B];
  for (int32_t b = 0; b < B; ++b) Lv[b] = _mm256_loadu_pd(L + 4 * b);
  for (int32_t k = 0; k < Count; ++k) {
    const __m256d tk = _mm256_set1_pd(t[k]);
    __m256d E[B];
    for (int32_t b = 0; b < B; ++b) E[b] = Exp4(_mm256_mul_pd(Lv[b], tk));
    double* Pk = P + static_cast<size_t>(N) * N * static_cast<size_t>(k);
    for (int32_t i0 = 0; i0 < N; i0 += G) {
      // Rows i0 .. i0 + G - 1 of U diag(E), then of U diag(E) UInv.
      alignas(32) double w[G][N];
      for (int32_t g = 0; g < G; ++g)
        for (int32_t b = 0; b < B; ++b)
          _mm256_store_pd(&w[g][4 * b], _mm256_mul_pd(_mm256_loadu_pd(U + (i0 + g) * N + 4 * b), E[b]));
      __m256d Acc[G][B];
      for (int32_t g = 0; g < G; ++g)
        for (int32_t b = 0; b < B; ++b) Acc[g][b] = _mm256_setzero_pd();
      for (int32_t m = 0; m < N; ++m) {
        __m256d v[B];
        for (int32_t b = 0; b < B; ++b) v[b] = _mm256_loadu_pd(UInv + m * N + 4 * b);
        for (int32_t g = 0; g < G; ++g) {
          const __m256d wm = _mm256_broadcast_sd(&w[g][m]);
          for (int32_t b = 0; b < B; ++b) Acc[g][b] = _mm256_fmadd_pd(wm, v[b], Acc[g][b]);
        }
      }
      for (int32_t g = 0; g < G; ++g)
        FloorRowInRegisters<B>(Acc[g], i0 + g, Floor, Pk + static_cast<size_t>(i0 + g) * N);
    }
  }
}

void Eigen(int32_t n, const double* U, const double* L, const double* UInv, const double* t, int32_t Count,
           double Floor, double* P) {
  if (n == 4) return EigenN<4, 4>(U, L, UInv, t, Count, Floor, P);
  if (n == 20) return EigenN<20, 2>(U, L, UInv, t, Count, Floor, P);
  PortableTransitionKernels().Eigen(n, U, L, UInv, t, Count, Floor, P);
}

void TamuraNei(const double* t, int32_t Count, const std::array<double, 4>& Pi, double KR, double KY, double* P) {
  const TTamuraNeiTerms T = TamuraNeiTerms(Pi, KR, KY);
  for (int32_t k0 = 0; k0 < Count; k0 += 4) {
    // Four categories a step; a short last step repeats its last length.
    const int32_t m = std::min<int32_t>(4, Count - k0);
    alignas(32) double Len[4], fR[4], fY[4], g[4];
    for (int32_t l = 0; l < 4; ++l) Len[l] = t[k0 + std::min(l, m - 1)];
    const __m256d tv = _mm256_load_pd(Len);
    const __m256d e1 = Exp4(_mm256_mul_pd(_mm256_set1_pd(T.E1), tv));
    const __m256d eR = Exp4(_mm256_mul_pd(_mm256_set1_pd(T.ER), tv));
    const __m256d eY = Exp4(_mm256_mul_pd(_mm256_set1_pd(T.EY), tv));
    // TamuraNeiFR, TamuraNeiFY and 1 - e1, four at a time.
    const __m256d PiR = _mm256_set1_pd(T.PiR), PiY = _mm256_set1_pd(T.PiY);
    _mm256_store_pd(fR, _mm256_div_pd(_mm256_sub_pd(_mm256_add_pd(_mm256_mul_pd(PiY, e1), PiR), eR), PiR));
    _mm256_store_pd(fY, _mm256_div_pd(_mm256_sub_pd(_mm256_add_pd(_mm256_mul_pd(PiR, e1), PiY), eY), PiY));
    _mm256_store_pd(g, _mm256_sub_pd(_mm256_set1_pd(1.0), e1));
    // A class of frequency 0: factor 0, as TamuraNeiFR and TamuraNeiFY give.
    if (T.PiR == 0.0) std::fill(fR, fR + 4, 0.0);
    if (T.PiY == 0.0) std::fill(fY, fY + 4, 0.0);
    for (int32_t l = 0; l < m; ++l) FillTamuraNei(P + 16 * static_cast<size_t>(k0 + l), Pi, fR[l], fY[l], g[l]);
  }
}

const TTransitionKernels Avx2{Eigen, TamuraNei};

}  // namespace

const TTransitionKernels* Avx2TransitionKernels() {
  if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("fma")) return nullptr;
  return &Avx2;
}

}  // namespace zova::tk
