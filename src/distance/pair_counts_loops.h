#pragma once
// The scalar pair-count loops, included by the portable kernel and by the
// kernel compiled for the popcount instruction (pair_counts_popcnt.cpp); the
// two get the same source with different code. Internal linkage keeps the
// two compilations apart.

#include <cstddef>
#include <cstdint>

#include "distance/pair_counts.h"

namespace zova::pair_count_loops {

[[gnu::always_inline]] static inline void NucCells(const uint64_t* RowA, const uint64_t* RowB, int32_t NoOfWords,
                                                   TNucPairCells& Cells) {
  int64_t c[4][4] = {};
  for (int32_t w = 0; w < NoOfWords; ++w) {
    const uint64_t* a = RowA + 4 * static_cast<std::size_t>(w);
    const uint64_t* b = RowB + 4 * static_cast<std::size_t>(w);
    for (int x = 0; x < 4; ++x)
      for (int y = 0; y < 4; ++y) c[x][y] += __builtin_popcountll(a[x] & b[y]);
  }
  for (int x = 0; x < 4; ++x)
    for (int y = 0; y < 4; ++y) Cells[x][y] = static_cast<int32_t>(c[x][y]);
}

[[gnu::always_inline]] static inline void AminoCounts(const uint64_t* RowA, const uint64_t* RowB, int32_t NoOfWords,
                                                      TAminoPairCounts& Counts) {
  int64_t L = 0, nd = 0;
  for (int32_t w = 0; w < NoOfWords; ++w) {
    const uint64_t* a = RowA + 6 * static_cast<std::size_t>(w);
    const uint64_t* b = RowB + 6 * static_cast<std::size_t>(w);
    const uint64_t both = a[5] & b[5];
    const uint64_t diff = (a[0] ^ b[0]) | (a[1] ^ b[1]) | (a[2] ^ b[2]) | (a[3] ^ b[3]) | (a[4] ^ b[4]);
    L += __builtin_popcountll(both);
    nd += __builtin_popcountll(both & diff);
  }
  Counts.L = static_cast<int32_t>(L);
  Counts.nd = static_cast<int32_t>(nd);
}

}  // namespace zova::pair_count_loops
