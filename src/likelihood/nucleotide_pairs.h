#pragma once
// The nucleotide states of the likelihood engine (A 0, T 1, C 2, G 3) and the
// kinds of change between them that the nucleotide models tell apart.

#include <cstdint>

namespace zova::nuc {

inline constexpr int32_t A = 0, T = 1, C = 2, G = 3;

inline constexpr bool IsPurine(int32_t i) { return i == A || i == G; }
// A change between a purine and a pyrimidine.
inline constexpr bool IsTransversion(int32_t i, int32_t j) { return i != j && IsPurine(i) != IsPurine(j); }

}  // namespace zova::nuc
