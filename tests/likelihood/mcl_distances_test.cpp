// Maximum composite likelihood distances against an independent maximisation
// in R (make_mcl.R: expm of the Tamura-Nei rate matrix, per-pair and joint
// optimisation), and the cases without an estimate.

#include "likelihood/mcl_distances.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/errors.h"
#include "common/string_list.h"
#include "likelihood/distance_fixtures.h"
#include "likelihood/hky_model.h"

namespace zova {
namespace {

bool RunCase(const test::TMCLCase& c, const TStringList& Seqs, PDistanceMatrix& D, TMCLReport& R, long double& k1,
             long double& k2) {
  const bool Gamma = c.Alpha > 0;
  const std::string& n = c.Name;
  if (n == "tn93") return TN93MCLDistance(Seqs, D, c.K1, c.K2, nullptr, &R);
  if (n == "tn93_gamma") return TN93GammaMCLDistance(Seqs, D, c.K1, c.K2, c.Alpha, nullptr, &R);
  if (n == "hky") return HKYMCLDistance(Seqs, D, c.K1, nullptr, &R);
  if (n == "hky_gamma") return HKYGammaMCLDistance(Seqs, D, c.K1, c.Alpha, nullptr, &R);
  if (n == "t3") return T3MCLDistance(Seqs, D, c.K1, nullptr, &R);
  if (n == "t3_gamma") return T3GammaMCLDistance(Seqs, D, c.K1, c.Alpha, nullptr, &R);
  if (n == "k2") return K2MCLDistance(Seqs, D, c.K1, nullptr, &R);
  if (n == "k2_gamma") return K2GammaMCLDistance(Seqs, D, c.K1, c.Alpha, nullptr, &R);
  if (n == "tn93_params") return TN93MCLDistanceParams(Seqs, D, k1, k2, nullptr, &R);
  (void)Gamma;
  ADD_FAILURE() << "unknown case " << n;
  return false;
}

TEST(MCLDistances, EqualIndependentMaximisation) {
  const test::TMCLFixture f = test::ReadMCLFixture();
  ASSERT_EQ(f.Seqs.Count(), 6);
  ASSERT_EQ(f.Cases.size(), 9u);
  for (const test::TMCLCase& c : f.Cases) {
    PDistanceMatrix D(6, true);
    TMCLReport R;
    long double k1 = 0, k2 = 0;
    ASSERT_TRUE(RunCase(c, f.Seqs, D, R, k1, k2)) << c.Name;
    EXPECT_TRUE(R.Converged);
    EXPECT_TRUE(R.Messages.empty());
    EXPECT_LT(R.LnL, 0.0);
    ASSERT_EQ(c.D.size(), 15u);
    for (const auto& [i, j, Want] : c.D) {
      EXPECT_NEAR(D[i][j], Want, 1e-6) << c.Name << " pair " << i << "," << j;
      EXPECT_EQ(D[j][i], D[i][j]);
    }
    if (c.Name == "tn93_params") {
      EXPECT_NEAR(static_cast<double>(k1), static_cast<double>(c.EstK1), 1e-4 * static_cast<double>(c.EstK1));
      EXPECT_NEAR(static_cast<double>(k2), static_cast<double>(c.EstK2), 1e-4 * static_cast<double>(c.EstK2));
    }
  }
}

TEST(MCLDistances, IdenticalSequencesAndOneSequence) {
  PDistanceMatrix D(3, true);
  D.Fill(9.0);
  TMCLReport R;
  EXPECT_TRUE(K2MCLDistance(TStringList{"ACGTTGCA", "ACGTTGCA", "acguugca"}, D, 2.0L, nullptr, &R));
  EXPECT_EQ(D[1][0], 0.0);
  EXPECT_EQ(D[2][1], 0.0);
  EXPECT_EQ(D[0][2], 0.0);
  EXPECT_EQ(D[1][1], 9.0);  // the diagonal is not written
  EXPECT_EQ(R.Iterations, 0);
  EXPECT_EQ(R.LnL, 0.0);

  PDistanceMatrix One(1, true);
  One.Fill(9.0);
  long double k1 = 5, k2 = 6;
  EXPECT_FALSE(TN93MCLDistanceParams(TStringList{"ACGT"}, One, k1, k2, nullptr, &R));
  EXPECT_EQ(One[0][0], 9.0);
  EXPECT_EQ(k1, 5.0L);
}

// A pair that shares no comparable site has no distance: the missing-distance
// value and a reason, not 0.
TEST(MCLDistances, PairWithoutComparableSitesIsMissing) {
  PDistanceMatrix D(3, true);
  TMCLReport R;
  const TStringList Seqs{"ACGTACGTAC------", "ACGTACGAACGTACGT", "----------GTACGA"};
  EXPECT_FALSE(HKYMCLDistance(Seqs, D, 3.0L, nullptr, &R));
  EXPECT_TRUE(IsInvalidDist(D[2][0]));
  EXPECT_TRUE(IsInvalidDist(D[0][2]));
  EXPECT_FALSE(IsInvalidDist(D[1][0]));
  EXPECT_FALSE(IsInvalidDist(D[2][1]));
  ASSERT_EQ(R.Messages.size(), 1u);
  EXPECT_NE(R.Messages[0].find("sequences 3 and 1"), std::string::npos) << R.Messages[0];
}

// Differences beyond what any distance produces (here every site a
// transversion) have no estimate, with or without gamma.
TEST(MCLDistances, SaturatedPairsAreMissing) {
  const TStringList Seqs{"ACACACACACACACACACACGTGT", "CACACACACACACACACACATGTG", "ACACACACACACACACACACGTGA"};
  for (bool Gamma : {false, true}) {
    PDistanceMatrix D(3, true);
    TMCLReport R;
    const bool Ok =
        Gamma ? K2GammaMCLDistance(Seqs, D, 2.0L, 0.5L, nullptr, &R) : K2MCLDistance(Seqs, D, 2.0L, nullptr, &R);
    EXPECT_FALSE(Ok);
    EXPECT_TRUE(IsInvalidDist(D[1][0]));
    EXPECT_TRUE(IsInvalidDist(D[2][1]));
    EXPECT_GT(D[2][0], 0.03);  // one transversion in 24 sites
    EXPECT_LT(D[2][0], 0.06);
    ASSERT_EQ(R.Messages.size(), 2u);
    EXPECT_NE(R.Messages[0].find("differ too much"), std::string::npos);
  }
}

// With gamma rates a large distance is estimated and returned as it is.
TEST(MCLDistances, GammaDistancesAreNotCapped) {
  // K2 with k = 1 and shape 0.5: the expected proportion of differences is
  // 3/4 (1 - (1 + 4 d / (3 a))^-a); 60% different sites (a fifth purine
  // transitions, the rest transversions, as JC expects) give d = 9.
  std::string a(100, 'A'), b(100, 'A');
  for (int k = 0; k < 60; ++k) b[k] = "CGT"[k % 3];
  // Pooled frequencies are unequal here, which K2 ignores (0.25 each).
  PDistanceMatrix D(2, true);
  TMCLReport R;
  ASSERT_TRUE(K2GammaMCLDistance(TStringList{a, b}, D, 1.0L, 0.5L, nullptr, &R));
  const double a5 = 0.5, p = 0.6;
  const double Want = 0.75 * a5 * (std::pow(1.0 - 4.0 * p / 3.0, -1.0 / a5) - 1.0);
  EXPECT_NEAR(D[1][0], Want, 1e-6);
  EXPECT_GT(D[1][0], 2.0);
}

TEST(MCLDistances, WeightsCaseAndUracil) {
  const TStringList Seqs{"ACGTACGTTTGCAAGT", "ACGTTCGTTAGCAAGC", "AGGTACGATTGCATGT"};
  const TStringList Lower{"acguacguuugcaagu", "ACGTTCGTTAGCAAGC", "aggtacgauugcaugt"};
  PDistanceMatrix D(3, true), E(3, true);
  ASSERT_TRUE(T3MCLDistance(Seqs, D, 2.0L, nullptr));
  ASSERT_TRUE(T3MCLDistance(Lower, E, 2.0L, nullptr));
  EXPECT_EQ(D[2][1], E[2][1]);
  const PArrayOfInt Ones(17, 1);
  ASSERT_TRUE(T3MCLDistance(Seqs, E, 2.0L, &Ones));
  EXPECT_EQ(D[2][0], E[2][0]);
  // Weight 0 on the last four sites equals dropping them; weight 2 equals a copy.
  PArrayOfInt W(17, 1);
  W[0] = -99;  // entry 0 is never read
  W[13] = W[14] = W[15] = W[16] = 0;
  W[1] = 2;
  ASSERT_TRUE(T3MCLDistance(Seqs, D, 2.0L, &W));
  TStringList Cut;
  for (int32_t s = 0; s < 3; ++s) Cut.Add(Seqs[s].substr(0, 1) + Seqs[s].substr(0, 12));
  ASSERT_TRUE(T3MCLDistance(Cut, E, 2.0L, nullptr));
  for (int32_t i = 1; i < 3; ++i)
    for (int32_t j = 0; j < i; ++j) EXPECT_NEAR(D[i][j], E[i][j], 1e-14);
  const PArrayOfInt Short(5, 1);
  EXPECT_THROW(T3MCLDistance(Seqs, D, 2.0L, &Short), EZovaError);
}

TEST(MCLDistances, IterationLimitIsReported) {
  const test::TMCLFixture f = test::ReadMCLFixture();
  PDistanceMatrix D(6, true);
  TMCLReport R;
  R.MaxIterations = 1;
  long double k1, k2;
  EXPECT_FALSE(TN93MCLDistanceParams(f.Seqs, D, k1, k2, nullptr, &R));
  EXPECT_FALSE(R.Converged);
  EXPECT_EQ(R.Iterations, 1);
  ASSERT_EQ(R.Messages.size(), 1u);
  EXPECT_NE(R.Messages[0].find("did not converge"), std::string::npos);
  EXPECT_LE(k1, 100.0L);
}

TEST(MCLDistances, ImpossibleOptionsRaise) {
  PDistanceMatrix D(2, true);
  const TStringList Seqs{"ACGT", "ACGA"};
  EXPECT_THROW(K2GammaMCLDistance(Seqs, D, 2.0L, -1.0L, nullptr), EZovaError);
  EXPECT_THROW(HKYMCLDistance(Seqs, D, -2.0L, nullptr), EZovaError);
  PDistanceMatrix Small(1, true);
  EXPECT_THROW(K2MCLDistance(Seqs, Small, 2.0L, nullptr), EZovaError);
}

}  // namespace
}  // namespace zova

namespace zova {
namespace {

// Over a grid of observed proportions, each pair's distance maximises its own
// composite likelihood, found here by a golden-section search on the class
// expectations of the HKY closed form (equal frequencies: K2), or is missing
// exactly when the likelihood still rises at the end of the search range.
TEST(MCLDistances, EveryPairSitsAtItsOwnMaximum) {
  THKYModel Model(0.0L, false, 1);
  Model.SetParams(2.0L);
  PMatrixOfExtended P(4);
  const int32_t A = 0, T = 1, C = 2, G = 3;
  auto PairLnL = [&](long double d, double o1, double o2, double oq) {
    Model.ComputeProb(P, d);
    const long double e1 = 0.25L * (P[A][G] + P[G][A]), e2 = 0.25L * (P[T][C] + P[C][T]);
    long double eq = 0;
    for (int32_t i = 0; i < 4; ++i)
      for (int32_t j = 0; j < 4; ++j)
        if (i != j && (i == A || i == G) != (j == A || j == G)) eq += 0.25L * P[i][j];
    long double L = (1 - o1 - o2 - oq) * std::log(1 - e1 - e2 - eq);
    if (o1 > 0) L += o1 * std::log(e1);
    if (o2 > 0) L += o2 * std::log(e2);
    if (oq > 0) L += oq * std::log(eq);
    return L;
  };
  int32_t Estimated = 0, Missing = 0;
  for (int32_t n1 : {1, 10, 40, 80}) {
    for (int32_t n2 : {0, 5, 30, 90}) {
      for (int32_t nq : {2, 20, 60, 120, 190, 200}) {
        // 400 sites, 100 of each base; A -> G, T -> C and C/G -> A/T changes.
        std::string s0, s1;
        for (int32_t k = 0; k < 100; ++k) {
          s0 += "ATCG";
          s1 += std::string(1, k < n1 ? 'G' : 'A') + (k < n2 ? 'C' : 'T') + (k < nq / 2 ? 'A' : 'C') +
                (k < nq - nq / 2 ? 'T' : 'G');
        }
        PDistanceMatrix D(2, true);
        K2MCLDistance(TStringList{s0, s1}, D, 2.0L, nullptr);
        const double o1 = n1 / 400.0, o2 = n2 / 400.0, oq = nq / 400.0;
        long double lo = 1e-9L, hi = 20.0L;
        for (int32_t it = 0; it < 200; ++it) {
          const long double m1 = lo + (hi - lo) * 0.381966L, m2 = hi - (hi - lo) * 0.381966L;
          if (PairLnL(m1, o1, o2, oq) < PairLnL(m2, o1, o2, oq))
            lo = m1;
          else
            hi = m2;
        }
        const long double Best = (lo + hi) / 2;
        if (Best > 19.0L) {
          EXPECT_TRUE(IsInvalidDist(D[1][0])) << n1 << " " << n2 << " " << nq << " got " << D[1][0];
          ++Missing;
        } else {
          EXPECT_NEAR(D[1][0], static_cast<double>(Best), 1e-6 * std::max(1.0L, Best)) << n1 << " " << n2 << " " << nq;
          ++Estimated;
        }
      }
    }
  }
  EXPECT_GT(Estimated, 60);
  EXPECT_GT(Missing, 0);
}

}  // namespace
}  // namespace zova
