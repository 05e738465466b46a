#pragma once
// Tdistance: the Levenshtein edit distance (unit costs, exact byte
// comparison) used to match taxon names automatically.

#include <cstdint>
#include <string_view>
#include <vector>

namespace zova {

class Tdistance {
 public:
  // Insertions, deletions and substitutions needed to turn S into T. The two
  // rows of the table are kept between calls, so repeated use does not allocate.
  int32_t LD(std::string_view S, std::string_view T);
  static int32_t Minimum(int32_t A, int32_t B, int32_t C) {
    const int32_t m = A < B ? A : B;
    return m < C ? m : C;
  }

 private:
  std::vector<int32_t> FPrevious;
  std::vector<int32_t> FCurrent;
};

}  // namespace zova
