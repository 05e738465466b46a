// Every transition matrix a model gives is a probability matrix at any
// length (entries in [0, 1], rows summing to 1), through every route
// (extended, the blocks of the likelihood tree, the gamma average), for
// frequencies all positive, with bases of frequency 0 and of one base
// alone, and for an amino-acid model: a length of 1e6 or 1e300 is a length
// like any other. Where bases are absent, GTR's exact process over the bases
// present is Eigen's exponential of its rate matrix, and with HKY's or
// TN93's rates it is their closed form, absent rows and gamma average
// included.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "likelihood/aa_empirical_model.h"
#include "likelihood/gtr_model.h"
#include "likelihood/hky_model.h"
#include "likelihood/reference_pruning.h"
#include "likelihood/tn93_model.h"

namespace zova::test::probability {
namespace {

using TFreqs = std::array<long double, 4>;  // A T C G

// All positive; each base absent; each pair absent; each base alone.
std::vector<TFreqs> FrequencyCases() {
  std::vector<TFreqs> Out = {{0.1L, 0.2L, 0.3L, 0.4L}};
  const TFreqs Base = {0.35L, 0.15L, 0.2L, 0.3L};
  for (uint32_t Absent = 1; Absent < 15; ++Absent) {
    TFreqs f = Base;
    long double Sum = 0;
    for (int32_t k = 0; k < 4; ++k) {
      if ((Absent >> k) & 1u) f[static_cast<size_t>(k)] = 0.0L;
      Sum += f[static_cast<size_t>(k)];
    }
    for (long double& x : f) x /= Sum;
    Out.push_back(f);
  }
  return Out;
}

std::string Text(const TFreqs& f) {
  return std::to_string(static_cast<double>(f[0])) + " " + std::to_string(static_cast<double>(f[1])) + " " +
         std::to_string(static_cast<double>(f[2])) + " " + std::to_string(static_cast<double>(f[3]));
}

constexpr long double Lengths[] = {0.0L, 1e-12L, 1e-6L, 0.01L, 0.5L,  1.0L,  3.0L,  10.0L,  100.0L,
                                   1e4L, 1e6L,   1e8L,  1e12L, 1e14L, 1e16L, 1e20L, 1e100L, 1e300L};

// Every entry finite and in [0, 1], every row summing to 1.
template <class TAt>
void ExpectProbabilityMatrix(int32_t n, TAt At, const std::string& What) {
  for (int32_t i = 0; i < n; ++i) {
    long double Sum = 0;
    for (int32_t j = 0; j < n; ++j) {
      const long double p = At(i, j);
      ASSERT_TRUE(std::isfinite(static_cast<double>(p)) && p >= 0.0L && p <= 1.0L)
          << What << ": P[" << i << "][" << j << "] = " << static_cast<double>(p);
      Sum += p;
    }
    ASSERT_NEAR(static_cast<double>(Sum), 1.0, 1e-12) << What << ": row " << i;
  }
}

// The three routes of a model at length t.
void ExpectEveryRoute(TGammaRateVariationModel& M, long double t, const std::string& What) {
  const int32_t n = M.NoOfStates();
  PMatrixOfExtended P(n);
  M.ComputeProb(P, t);
  ExpectProbabilityMatrix(
      n, [&](int32_t i, int32_t j) { return P[i][j]; }, What + " (extended)");
  // The likelihood tree's matrices of a branch, every rate category.
  const size_t Block = static_cast<size_t>(n) * static_cast<size_t>(n);
  std::vector<double> B(Block * static_cast<size_t>(M.NoOfRates()));
  M.ComputeProbOfNode(B, t);
  for (int32_t c = 0; c < M.NoOfRates(); ++c)
    ExpectProbabilityMatrix(
        n,
        [&](int32_t i, int32_t j) { return static_cast<long double>(B[c * Block + static_cast<size_t>(i * n + j)]); },
        What + " (blocks, category " + std::to_string(c) + ")");
  for (const long double Shape : {0.3L, 5.0L}) {
    M.SetGamma(Shape);
    M.ComputeProbWithGamma(P, t);
    ExpectProbabilityMatrix(
        n, [&](int32_t i, int32_t j) { return P[i][j]; },
        What + " (gamma " + std::to_string(static_cast<double>(Shape)) + ")");
  }
}

using TMake = std::function<std::unique_ptr<TGammaRateVariationModel>(const TFreqs&)>;

const std::vector<std::pair<const char*, TMake>>& NucleotideModels() {
  static const std::vector<std::pair<const char*, TMake>> Models = {
      {"HKY",
       [](const TFreqs& f) {
         auto M = std::make_unique<THKYModel>(0.5L, false, 4);
         M->SetFreqs(f[0], f[1], f[2], f[3]);
         M->SetParams(4.0L);
         return std::unique_ptr<TGammaRateVariationModel>(std::move(M));
       }},
      {"TN93",
       [](const TFreqs& f) {
         auto M = std::make_unique<TTN93Model>(0.5L, false, 4);
         M->SetFreqs(f[0], f[1], f[2], f[3]);
         M->SetParams(6.5L, 1.7L);
         return std::unique_ptr<TGammaRateVariationModel>(std::move(M));
       }},
      {"GTR",
       [](const TFreqs& f) {
         auto M = std::make_unique<TGTRModel>(0.5L, false, 4);
         M->SetFreqs(f[0], f[1], f[2], f[3]);
         M->SetParams({0.9L, 0.35L, 0.12L, 0.2L, 0.07L, 0.15L});
         return std::unique_ptr<TGammaRateVariationModel>(std::move(M));
       }},
  };
  return Models;
}

TEST(ProbabilityMatrices, AreProbabilitiesAtAnyLength) {
  for (const TFreqs& f : FrequencyCases())
    for (const auto& [Name, Make] : NucleotideModels()) {
      auto M = Make(f);
      for (const long double t : Lengths)
        ExpectEveryRoute(*M, t,
                         std::string(Name) + ", freqs " + Text(f) + ", t " + std::to_string(static_cast<double>(t)));
    }
  TWAGModel Wag(0.5L, false, false, 4);
  for (const long double t : Lengths) ExpectEveryRoute(Wag, t, "WAG, t " + std::to_string(static_cast<double>(t)));
}

// Where bases are absent GTR takes the exact process over those present:
// Eigen's exponential of its rate matrix up to the longest branch a fit
// gives, and with the rates of HKY or TN93 (transitions at kappa, the rest
// at 1) the Tamura-Nei closed form at any length, the rows of absent bases
// and the continuous-gamma average included. One base alone: every row the
// frequencies above length 0.
TEST(ProbabilityMatrices, GTRWithAbsentBasesIsTheProcessOverThePresentOnes) {
  for (const TFreqs& f : FrequencyCases()) {
    int32_t Present = 0;
    for (const long double x : f) Present += x > 0.0L;
    if (Present == 4) continue;
    for (const auto& [KR, KY] : {std::pair{4.0L, 4.0L}, std::pair{6.5L, 1.7L}}) {
      TGTRModel Gtr(0.5L, false, 4);
      Gtr.SetFreqs(f[0], f[1], f[2], f[3]);
      Gtr.SetParams({KR, KY, 1.0L, 1.0L, 1.0L, 1.0L});
      TTN93Model Tn(0.5L, false, 4);
      Tn.SetFreqs(f[0], f[1], f[2], f[3]);
      Tn.SetParams(KR, KY);
      const TRefModel Ref = RefTamuraNei(f, KR, KY);
      for (const long double t : Lengths) {
        const std::string What = "freqs " + Text(f) + ", kappas " + std::to_string(static_cast<double>(KR)) + " " +
                                 std::to_string(static_cast<double>(KY)) + ", t " +
                                 std::to_string(static_cast<double>(t));
        PMatrixOfExtended G(4), T(4);
        Gtr.ComputeProb(G, t);
        Tn.ComputeProb(T, t);
        std::array<double, 16> B{};
        ASSERT_TRUE(Gtr.ComputeProbBlocks(B.data(), &t, 1));
        const bool Near = t <= 10.0L;
        const TRefMatrix E = Near ? Ref.Transition(t) : TRefMatrix();
        for (int32_t i = 0; i < 4; ++i)
          for (int32_t j = 0; j < 4; ++j) {
            EXPECT_NEAR(static_cast<double>(G[i][j]), static_cast<double>(T[i][j]), 1e-12)
                << What << " [" << i << j << "]";
            EXPECT_NEAR(B[static_cast<size_t>(i * 4 + j)], static_cast<double>(T[i][j]), 1e-12) << What;
            if (Near) {
              EXPECT_NEAR(static_cast<double>(G[i][j]), static_cast<double>(E(i, j)), 1e-12) << What;
            }
            if (Present == 1 && t > 0.0L) {
              EXPECT_NEAR(static_cast<double>(G[i][j]), static_cast<double>(f[static_cast<size_t>(j)]), 1e-15) << What;
            }
          }
        for (const long double Shape : {0.3L, 5.0L}) {
          Gtr.SetGamma(Shape);
          Tn.SetGamma(Shape);
          Gtr.ComputeProbWithGamma(G, t);
          Tn.ComputeProbWithGamma(T, t);
          for (int32_t i = 0; i < 4; ++i)
            for (int32_t j = 0; j < 4; ++j)
              EXPECT_NEAR(static_cast<double>(G[i][j]), static_cast<double>(T[i][j]), 1e-11)
                  << What << ", gamma " << static_cast<double>(Shape) << " [" << i << j << "]";
        }
      }
    }
  }
}

}  // namespace
}  // namespace zova::test::probability
