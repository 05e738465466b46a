// The pair-count kernel over AVX2 registers (this file is compiled with
// -mavx2 and used only where the processor has AVX2). One 256-bit load holds
// the four base planes of one word; ANDing it with the other row's planes
// rotated by 0..3 lanes gives the sixteen cells of that word in four
// registers, whose bits are counted per byte by nibble look-up and summed into
// 64-bit lanes every 31 words, before a byte counter could overflow.

#include <immintrin.h>

#include <algorithm>

#include "distance/pair_counts.h"

namespace zova {

namespace {
inline __m256i ByteBitCounts(__m256i v, __m256i Lookup, __m256i LowNibbles) {
  const __m256i lo = _mm256_and_si256(v, LowNibbles);
  const __m256i hi = _mm256_and_si256(_mm256_srli_epi16(v, 4), LowNibbles);
  return _mm256_add_epi8(_mm256_shuffle_epi8(Lookup, lo), _mm256_shuffle_epi8(Lookup, hi));
}
}  // namespace

void CountNucPairCellsAvx2(const uint64_t* RowA, const uint64_t* RowB, int32_t NoOfWords, TNucPairCells& Cells) {
  const __m256i lookup =
      _mm256_setr_epi8(0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4, 0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4);
  const __m256i lowNibbles = _mm256_set1_epi8(0x0F);
  const __m256i zero = _mm256_setzero_si256();
  __m256i total[4] = {zero, zero, zero, zero};
  int32_t w = 0;
  while (w < NoOfWords) {
    const int32_t end = std::min(NoOfWords, w + 31);
    __m256i bytes[4] = {zero, zero, zero, zero};
    for (; w < end; ++w) {
      const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(RowA + 4 * static_cast<size_t>(w)));
      const __m256i b0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(RowB + 4 * static_cast<size_t>(w)));
      // Lane x of rotation r holds plane (x + r) mod 4 of the second row.
      const __m256i b1 = _mm256_permute4x64_epi64(b0, _MM_SHUFFLE(0, 3, 2, 1));
      const __m256i b2 = _mm256_permute4x64_epi64(b0, _MM_SHUFFLE(1, 0, 3, 2));
      const __m256i b3 = _mm256_permute4x64_epi64(b0, _MM_SHUFFLE(2, 1, 0, 3));
      bytes[0] = _mm256_add_epi8(bytes[0], ByteBitCounts(_mm256_and_si256(a, b0), lookup, lowNibbles));
      bytes[1] = _mm256_add_epi8(bytes[1], ByteBitCounts(_mm256_and_si256(a, b1), lookup, lowNibbles));
      bytes[2] = _mm256_add_epi8(bytes[2], ByteBitCounts(_mm256_and_si256(a, b2), lookup, lowNibbles));
      bytes[3] = _mm256_add_epi8(bytes[3], ByteBitCounts(_mm256_and_si256(a, b3), lookup, lowNibbles));
    }
    for (int r = 0; r < 4; ++r) total[r] = _mm256_add_epi64(total[r], _mm256_sad_epu8(bytes[r], zero));
  }
  for (int r = 0; r < 4; ++r) {
    alignas(32) int64_t lanes[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), total[r]);
    for (int x = 0; x < 4; ++x) Cells[x][(x + r) & 3] = static_cast<int32_t>(lanes[x]);
  }
}

}  // namespace zova
