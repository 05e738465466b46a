// The pair-count kernel over AVX-512 registers with their own population
// count (this file is compiled with -mavx512f -mavx512vpopcntdq and used only
// where the processor has both). One 512-bit load holds the four base planes
// of two words; ANDing it with the other row's planes rotated by 0..3 lanes
// within each word gives the sixteen cells of both words in four registers,
// whose bits are counted straight into 64-bit lanes (no byte counters to
// empty, unlike the AVX2 kernel's nibble look-up).

#include <immintrin.h>

#include "distance/pair_counts.h"

namespace zova {

void CountNucPairCellsAvx512(const uint64_t* RowA, const uint64_t* RowB, int32_t NoOfWords, TNucPairCells& Cells) {
  // Lane x of rotation r holds plane (x + r) mod 4 of the same word.
  const __m512i rot1 = _mm512_setr_epi64(1, 2, 3, 0, 5, 6, 7, 4);
  const __m512i rot2 = _mm512_setr_epi64(2, 3, 0, 1, 6, 7, 4, 5);
  const __m512i rot3 = _mm512_setr_epi64(3, 0, 1, 2, 7, 4, 5, 6);
  __m512i total[4] = {_mm512_setzero_si512(), _mm512_setzero_si512(), _mm512_setzero_si512(),
                      _mm512_setzero_si512()};
  auto add = [&](__m512i a, __m512i b0) {
    total[0] = _mm512_add_epi64(total[0], _mm512_popcnt_epi64(_mm512_and_si512(a, b0)));
    total[1] = _mm512_add_epi64(total[1], _mm512_popcnt_epi64(_mm512_and_si512(a, _mm512_permutexvar_epi64(rot1, b0))));
    total[2] = _mm512_add_epi64(total[2], _mm512_popcnt_epi64(_mm512_and_si512(a, _mm512_permutexvar_epi64(rot2, b0))));
    total[3] = _mm512_add_epi64(total[3], _mm512_popcnt_epi64(_mm512_and_si512(a, _mm512_permutexvar_epi64(rot3, b0))));
  };
  int32_t w = 0;
  for (; w + 2 <= NoOfWords; w += 2)
    add(_mm512_loadu_si512(RowA + 4 * static_cast<size_t>(w)), _mm512_loadu_si512(RowB + 4 * static_cast<size_t>(w)));
  if (w < NoOfWords)  // the last word alone: the upper half reads as zeros
    add(_mm512_maskz_loadu_epi64(0x0F, RowA + 4 * static_cast<size_t>(w)),
        _mm512_maskz_loadu_epi64(0x0F, RowB + 4 * static_cast<size_t>(w)));
  for (int r = 0; r < 4; ++r) {
    alignas(64) int64_t lanes[8];
    _mm512_store_si512(lanes, total[r]);
    for (int x = 0; x < 4; ++x) Cells[x][(x + r) & 3] = static_cast<int32_t>(lanes[x] + lanes[x + 4]);
  }
}

}  // namespace zova
