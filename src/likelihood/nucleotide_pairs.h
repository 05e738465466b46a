#pragma once
// The nucleotide states of the likelihood engine (A 0, T 1, C 2, G 3) and the
// kinds of change between them that the nucleotide models tell apart.

#include <array>
#include <cstdint>

namespace zova::nuc {

inline constexpr int32_t A = 0, T = 1, C = 2, G = 3;

inline constexpr bool IsPurine(int32_t i) { return i == A || i == G; }
// A change between a purine and a pyrimidine.
inline constexpr bool IsTransversion(int32_t i, int32_t j) { return i != j && IsPurine(i) != IsPurine(j); }

}  // namespace zova::nuc

namespace zova {

// The four equilibrium frequencies of a closed-form nucleotide model as named
// fields, with the purine and pyrimidine sums; the models keep them equal to
// their frequency array.
struct TNucleotideFreqs {
  long double FreqA = 0.25L;
  long double FreqT = 0.25L;
  long double FreqC = 0.25L;
  long double FreqG = 0.25L;
  long double FreqR = 0.5L;
  long double FreqY = 0.5L;

  // Takes A, T, C, G from F (the models' state order) and forms the sums.
  template <class TFreqs>
  void TakeFreqs(const TFreqs& F) {
    FreqA = F[nuc::A];
    FreqT = F[nuc::T];
    FreqC = F[nuc::C];
    FreqG = F[nuc::G];
    FreqR = FreqA + FreqG;
    FreqY = FreqT + FreqC;
  }
  // A, T, C, G; in double for the likelihood tree's matrices.
  std::array<long double, 4> Pi() const { return {FreqA, FreqT, FreqC, FreqG}; }
  std::array<double, 4> PiDouble() const {
    return {static_cast<double>(FreqA), static_cast<double>(FreqT), static_cast<double>(FreqC),
            static_cast<double>(FreqG)};
  }
};

}  // namespace zova
