#pragma once
// Checks shared by the model tests: transition probabilities against R's
// expm of the same rate matrix (expm_cases.txt), binary-block round trips and
// damaged blocks.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "likelihood/expm_cases.h"
#include "likelihood/gamma_model.h"

namespace zova::test {

// Make(alpha): the model under test with continuous-gamma shape alpha (0: no
// gamma), parameters set to those of the case.
using TMakeModel = std::function<std::unique_ptr<TGammaRateVariationModel>(long double Alpha)>;

inline void ExpectProbabilitiesEqualExpm(const TExpmCase& c, const TMakeModel& Make, double Tol = 1e-12) {
  const int32_t n = c.n;
  PMatrixOfExtended P(n);
  std::vector<double> Flat(static_cast<size_t>(n * n));
  auto m = Make(0.0L);
  for (const auto& [t, Want] : c.P) {
    m->ComputeProb(P, t);
    m->ComputeProbFlat(Flat.data(), t);
    for (int32_t i = 0; i < n; ++i) {
      long double Row = 0;
      for (int32_t j = 0; j < n; ++j) {
        EXPECT_NEAR(static_cast<double>(P[i][j]), static_cast<double>(Want[static_cast<size_t>(i * n + j)]), Tol)
            << c.Name << " t " << t << " " << i << "," << j;
        EXPECT_EQ(Flat[static_cast<size_t>(i * n + j)], static_cast<double>(P[i][j]));
        EXPECT_GE(P[i][j], 0.0L);
        Row += P[i][j];
      }
      EXPECT_NEAR(static_cast<double>(Row), 1.0, 1e-17) << c.Name;
    }
  }
  for (const auto& [At, Want] : c.GammaP) {
    auto g = Make(At.first);
    g->ComputeProbWithGamma(P, At.second);
    for (int32_t k = 0; k < n * n; ++k)
      EXPECT_NEAR(static_cast<double>(P[k / n][k % n]), static_cast<double>(Want[static_cast<size_t>(k)]), Tol)
          << c.Name << " gamma " << At.first << " t " << At.second;
  }
}

inline std::string BlockOf(const TGammaRateVariationModel& m) {
  std::ostringstream Out;
  m.WriteToFile(Out);
  return Out.str();
}

// Writing Source, reading into Fresh and writing again gives the same bytes,
// the whole block is consumed, and both compute the same probabilities.
inline void ExpectBlockRoundTrip(const TGammaRateVariationModel& Source, TGammaRateVariationModel& Fresh) {
  const std::string Bytes = BlockOf(Source);
  std::istringstream In(Bytes);
  ASSERT_TRUE(Fresh.ReadFromFile(In, true)) << Source.GetName();
  EXPECT_EQ(In.peek(), std::char_traits<char>::eof()) << Source.GetName();
  EXPECT_EQ(BlockOf(Fresh), Bytes) << Source.GetName();
  const int32_t n = Source.NoOfStates();
  PMatrixOfExtended P(n), Q(n);
  const_cast<TGammaRateVariationModel&>(Source).ComputeProb(P, 0.3L);
  Fresh.ComputeProb(Q, 0.3L);
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j < n; ++j) EXPECT_EQ(P[i][j], Q[i][j]) << Source.GetName();
}

// Every shortened copy of a good block is refused and leaves Target's block
// as it was.
inline void ExpectTruncatedBlocksRefused(const TGammaRateVariationModel& Source, TGammaRateVariationModel& Target) {
  const std::string Good = BlockOf(Source);
  const std::string Before = BlockOf(Target);
  for (size_t Cut : {Good.size() - 1, Good.size() - 4, Good.size() - 10, Good.size() / 2, size_t{30}}) {
    std::istringstream In(Good.substr(0, Cut));
    EXPECT_FALSE(Target.ReadFromFile(In, true)) << Source.GetName() << " cut at " << Cut;
    EXPECT_EQ(BlockOf(Target), Before) << Source.GetName() << " cut at " << Cut;
  }
}

}  // namespace zova::test
