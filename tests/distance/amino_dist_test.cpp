// Amino-acid distances: hand-computed corrections, the failure cases, the
// derived eigen systems of the empirical models and the "+F" models.

#include "distance/amino_dist.h"

#include <gtest/gtest.h>

#include <cmath>

#include "distance/amino_model_eigen.h"
#include "distance_test_support.h"

namespace zova::test_distance {
namespace {

TPairOutcome AminoPair(const std::string& A, const std::string& B, std::initializer_list<TDistType> Flags,
                       double Gamma = 0) {
  TDistPack pack = MakePack({gdAmino, gdPairwise}, Gamma);
  for (TDistType t : Flags) pack.AddType(t);
  TAminoDist computer;
  return ComputePair(computer, pack, CodeAminoAcids({A, B}));
}

const std::string A20 = "ACDEFGHIKLMNPQRSTVWY";

TEST(AminoDist, CountsAndCorrections) {
  // Sites 15 to 18 differ; site 19 holds X and is not compared.
  const std::string b = "ACDEFGHIKLMNPQRWWWYX";
  const double L = 19, p = 4.0 / 19, q = 1 - p;
  EXPECT_EQ(AminoPair(A20, b, {gdNoOfDiff}).D, 4.0);
  EXPECT_NEAR(AminoPair(A20, b, {gdNoOfDiff, gdAnalyticalVar}).V, p * q * L, 1e-12);
  EXPECT_NEAR(AminoPair(A20, b, {gdPropDist, gdAnalyticalVar}).D, p, 1e-15);
  EXPECT_NEAR(AminoPair(A20, b, {gdPropDist, gdAnalyticalVar}).V, p * q / L, 1e-15);
  EXPECT_NEAR(AminoPair(A20, b, {gdPoisson, gdAnalyticalVar}).D, -std::log(q), 1e-15);
  EXPECT_NEAR(AminoPair(A20, b, {gdPoisson, gdAnalyticalVar}).V, p / (q * L), 1e-15);
  EXPECT_NEAR(AminoPair(A20, b, {gdPoisson, gdGamma}, 0.5).D, 0.5 * (std::pow(q, -2.0) - 1), 1e-14);
  EXPECT_EQ(AminoPair(A20, b, {gdPropDist, gdCommonSites}).D, 19.0);
  // Equal input: residue counts of both sequences, A..Y each once in the
  // first; the second has W five times less the four it replaced.
  double sumSq = 0, cross = 0;
  {
    int n1[20] = {}, n2[20] = {};
    for (int k = 0; k < 19; ++k) {
      ++n1[AminoToDistMap(A20[k])];
      ++n2[AminoToDistMap(b[k])];
    }
    for (int r = 0; r < 20; ++r) {
      sumSq += ((n1[r] + n2[r]) / L) * ((n1[r] + n2[r]) / L);
      cross += n1[r] * n2[r];
    }
  }
  const double bPlain = 1 - sumSq / 4, bHet = 1 - cross / (L * L);
  EXPECT_NEAR(AminoPair(A20, b, {gdEqualInput}).D, -bPlain * std::log(1 - p / bPlain), 1e-14);
  EXPECT_NEAR(AminoPair(A20, b, {gdEqualInput, gdHetero}).D, -bPlain * std::log(1 - p / bHet), 1e-14);
  EXPECT_NEAR(AminoPair(A20, b, {gdEqualInput, gdGamma}, 2).D, bPlain * 2 * (std::pow(1 - p / bPlain, -0.5) - 1),
              1e-14);
  // Equal compositions: the heterogeneous form is the plain one.
  EXPECT_NEAR(AminoPair("AACCDDEE", "CCAADDEE", {gdEqualInput, gdHetero}).D,
              AminoPair("AACCDDEE", "CCAADDEE", {gdEqualInput}).D, 1e-15);
  // Random similarity: 15 identical of 19; residues over both sequences.
  {
    int f[20] = {};
    for (int k = 0; k < 19; ++k) {
      ++f[AminoToDistMap(A20[k])];
      ++f[AminoToDistMap(b[k])];
    }
    double expected = 0;
    for (int r = 0; r < 20; ++r) expected += (f[r] / 38.0) * (f[r] / 38.0);
    EXPECT_NEAR(AminoPair(A20, b, {gdTestRandom}).D, 15.0 / 19 - expected, 1e-15);
  }
  // Composition: A8 C2 against A5 C5 with three differences.
  EXPECT_NEAR(AminoPair("AAAAAAAACC", "AAAAACCCCC", {gdCompositionDistance}).D, 0.9, 1e-15);
  EXPECT_NEAR(AminoPair("AAAAAAAACC", "AAAAACCCCC", {gdDisparityIndex}).D, 0.6, 1e-15);
}

TEST(AminoDist, FailuresGiveTheirCodes) {
  // Every site different: the Poisson and equal-input corrections fail.
  const std::string a(100, 'A'), b(100, 'C');
  EXPECT_EQ(AminoPair(a, b, {gdPoisson}).Code, HC_PoissonFailed);
  EXPECT_EQ(AminoPair(a, b, {gdPoisson, gdGamma}, 1).Code, HC_PoissonGammaFailed);
  EXPECT_EQ(AminoPair(a, b, {gdPoisson}).Message,
            "Some pairwise distances could not be estimated. For example, between sequences 2 and 1.");
  EXPECT_EQ(AminoPair(a, b, {gdEqualInput}).Code, HC_EqualInputFailed);
  // Only X on one side: no common site.
  const TPairOutcome none = AminoPair("ACDE", "XXBZ", {gdPoisson});
  EXPECT_EQ(none.Code, HC_NoCommonSites);
  EXPECT_EQ(none.Message.rfind("No common sites were found for the sequence pair (2,1).", 0), 0u);
  EXPECT_EQ(AminoPair("ACDE", "XXBZ", {gdPoisson, gdCommonSites}).D, 0.0);
  // An estimate that runs away (every site different, strongly varying
  // rates) is no distance.
  const TPairOutcome runaway = AminoPair(std::string(20, 'A'), std::string(20, 'C'), {gdJones, gdGamma}, 0.3);
  EXPECT_EQ(runaway.D, InvalidDistValue);
  EXPECT_EQ(runaway.Code, HC_Unexpected_Error);
}

// A pack without a protein model (here a nucleotide model on protein data)
// ends the computation with the reason instead of a matrix without distances.
TEST(AminoDist, AModelWithoutAFormulaIsRefused) {
  for (const auto& flags : {std::vector<TDistType>{}, std::vector<TDistType>{gdKimura2para}}) {
    TDistPack pack = MakePack({gdAmino, gdPairwise});
    for (TDistType t : flags) pack.AddType(t);
    TAminoDist computer;
    const TRunError e = ComputationError(computer, pack, CodeAminoAcids({A20, A20}));
    EXPECT_EQ(e.Code, HC_Unexpected_Error);
    EXPECT_EQ(e.Message,
              "Distances between amino-acid sequences cannot be computed: no distance model or method was chosen.");
  }
  // The count of compared sites needs no model.
  TDistPack sites = MakePack({gdAmino, gdPairwise, gdCommonSites});
  TAminoDist computer;
  EXPECT_EQ(ComputationError(computer, sites, CodeAminoAcids({A20, A20})).Code, 0);
}

TEST(AminoDist, EmpiricalModels) {
  // Identical sequences: the likelihood is largest at t = 0, so the estimate
  // is exactly +0 (not the iteration's floor), with or without gamma rates;
  // so are the corrections of p = 0.
  for (TDistType m : {gdDayhoff, gdJones, gdDayhoffPi, gdJonesPi, gdWAG, gdLG, gdMtRev24, gdCpRevPi, gdRtRev, gdPoisson,
                      gdEqualInput, gdNoOfDiff, gdPropDist})
    for (double gamma : {0.0, 0.7}) {
      const TPairOutcome r = gamma > 0 ? AminoPair(A20, A20, {m, gdGamma}, gamma) : AminoPair(A20, A20, {m});
      EXPECT_EQ(r.D, 0.0) << DistTypeName(m) << gamma;
      EXPECT_FALSE(std::signbit(r.D)) << DistTypeName(m) << gamma;
    }
  // "+F" models compute, and differ from the models' own frequencies on
  // skewed data; with gamma rates the distance grows.
  const std::string a = "AAAAAAAAAALLLLLLLLLLKKKKKGGGGGSSSSSEEEEE", b = "AAAAAAAASALLLLLLILLLKKRKKGGGAGSSTSSEEDEE";
  const double plain = AminoPair(a, b, {gdJones}).D, withData = AminoPair(a, b, {gdJonesPi}).D;
  EXPECT_GT(withData, 0);
  EXPECT_GT(std::fabs(withData - plain), 1e-4);
  EXPECT_GT(AminoPair(a, b, {gdJones, gdGamma}, 0.5).D, plain);
  // A gamma shape of 0 is taken as 5000: practically uniform rates.
  EXPECT_NEAR(AminoPair(a, b, {gdDayhoff, gdGamma}, 0).D, AminoPair(a, b, {gdDayhoff}).D, 1e-5);
}

TEST(AminoModelEigen, SystemsHoldTheirModels) {
  for (TDistType m : {gdDayhoff, gdJones, gdWAG, gdLG, gdMtRev24, gdCpRev, gdRtRev}) {
    const auto e = AminoModelEigen(m);
    ASSERT_TRUE(e) << DistTypeName(m);
    const TAAModelTable& table = *AminoModelTable(m);
    double freqSum = 0;
    for (int a = 0; a < 20; ++a) freqSum += static_cast<double>((*table.Freq)[a]);
    EXPECT_EQ(e->Eigs[0], 0.0);
    for (int i = 1; i < 20; ++i) EXPECT_LE(e->Eigs[i], e->Eigs[i - 1]);
    for (int a = 0; a < 20; ++a) {
      // Row 0 and the column sums of squares are the frequencies.
      const double pi = static_cast<double>((*table.Freq)[a]) / freqSum;
      EXPECT_NEAR(e->Probs[0][a], pi, 1e-12) << DistTypeName(m);
      double sq = 0;
      for (int i = 0; i < 20; ++i) sq += e->Probs[i][a] * e->Probs[i][a];
      EXPECT_NEAR(sq, pi, 1e-12);
    }
    // One PAM unit is 0.01 expected substitutions: Σ_a π_a (1 - P_aa(t))
    // grows by 0.01 t for small t.
    const double t = 1e-4;
    double change = 0;
    for (int a = 0; a < 20; ++a) {
      double joint = 0;
      for (int i = 0; i < 20; ++i) joint += e->Probs[i][a] * e->Probs[i][a] * std::exp(e->Eigs[i] * t);
      change += e->Probs[0][a] - joint;
    }
    EXPECT_NEAR(change / t, 0.01, 1e-8) << DistTypeName(m);
  }
  // Without a table: no model.
  EXPECT_FALSE(AminoModelEigen(gdPoisson));
  // The Dayhoff system's largest eigenvalues, from the published counts with
  // their 4-decimal frequencies (eigenvalues of tables built on other
  // frequency lists differ in the third significant digit).
  const auto dayhoff = AminoModelEigen(gdDayhoff);
  EXPECT_NEAR(dayhoff->Eigs[1], -0.002354, 1e-6);
  EXPECT_NEAR(dayhoff->Eigs[19], -0.022098, 1e-6);
}

}  // namespace
}  // namespace zova::test_distance
