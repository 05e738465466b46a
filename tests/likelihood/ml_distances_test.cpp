// Likelihood distances of sequence pairs against a direct maximisation of the
// pair likelihood in R and phangorn::dist.ml (make_pair_distances.R), and the
// pair-range matrix.

#include <gtest/gtest.h>

#include "common/errors.h"
#include "common/string_list.h"
#include "likelihood/distance_fixtures.h"
#include "likelihood/hky_model.h"
#include "likelihood/test_models.h"

namespace zova {
namespace {

// HKY probabilities with the general composite likelihood of the base (the
// full pair likelihood) instead of HKY's three pooled classes.
class THKYFullPairModel : public THKYModel {
 public:
  using THKYModel::THKYModel;
  long double CompositeLikelihood(const PMatrixOfExtended& N, bool UseGamma, long double d) override {
    return TGammaRateVariationModel::CompositeLikelihood(N, UseGamma, d);
  }
};

TEST(MLDistances, PairDistancesEqualDirectMaximisation) {
  const test::TPairFixture f = test::ReadPairFixture();
  ASSERT_EQ(f.Cases.size(), 10u);
  const TStringList Seqs{f.Seq1, f.Seq2};
  for (const test::TPairCase& c : f.Cases) {
    const bool Gamma = c.Alpha > 0;
    std::unique_ptr<THKYModel> m = c.Likelihood == "full"
                                       ? std::make_unique<THKYFullPairModel>(c.Alpha, c.Invar > 0, Gamma ? 4 : 1)
                                       : std::make_unique<THKYModel>(c.Alpha, c.Invar > 0, Gamma ? 4 : 1);
    m->SetFreqs(c.PiA, c.PiT, c.PiC, c.PiG);
    m->SetParams(c.Kappa);
    if (Gamma) m->SetGamma(c.Alpha);
    m->SetInvar(c.Invar);
    m->SetSiteCover(Seqs);
    PMatrixOfExtended N(4);
    ASSERT_TRUE(m->CountSitePairs(Seqs, 0, 1, N));
    const long double d = m->ComputeDistance(N, Gamma);
    EXPECT_NEAR(static_cast<double>(d), static_cast<double>(c.Distance), 1e-6) << c.Name << " " << c.Likelihood;
  }
}

TEST(MLDistances, IdenticalAndShortPairs) {
  THKYModel m(0.0L, false, 1);
  m.SetFreqs(0.25L, 0.25L, 0.25L, 0.25L);
  // Pairs: (1,0) identical over 12 sites; (2,0) and (2,1) share 9 comparable sites.
  const TStringList Seqs{"ACGTACGTACGT", "ACGTACGTACGT", "ACGTACGTA---"};
  PDistanceMatrix D(3, true);
  D.Fill(7.0);
  EXPECT_FALSE(m.ComputeDistMatrixCustom(Seqs, D, false, 0, 2));
  EXPECT_EQ(D[1][0], 0.0);
  EXPECT_EQ(D[2][0], -1.0);
  EXPECT_EQ(D[0][2], -1.0);
  EXPECT_EQ(D[2][1], -1.0);
  EXPECT_EQ(D[0][0], 7.0);  // the diagonal is not written
  // A pair range: only pair 1, that is (2, 0).
  D.Fill(7.0);
  m.ComputeDistMatrixCustom(Seqs, D, false, 1, 1);
  EXPECT_EQ(D[1][0], 7.0);
  EXPECT_EQ(D[2][0], -1.0);
  EXPECT_EQ(D[2][1], 7.0);
}

TEST(MLDistances, WeightsAndCoverageRemoveSites) {
  const test::TPairFixture f = test::ReadPairFixture();
  THKYModel m(0.0L, false, 1);
  m.SetFreqs(0.3L, 0.25L, 0.2L, 0.25L);
  m.SetParams(3.0L);
  // Weight 0 on the second half of the sites equals cutting them off.
  const size_t L = f.Seq1.size();
  PArrayOfInt W(L + 1, 1);
  for (size_t k = L / 2 + 1; k <= L; ++k) W[k] = 0;
  m.SetBootTable(&W);
  PDistanceMatrix D(2, true);
  ASSERT_TRUE(m.ComputeDistMatrixCustom(TStringList{f.Seq1, f.Seq2}, D, false, 0, 0));
  THKYModel Cut(0.0L, false, 1);
  Cut.SetFreqs(0.3L, 0.25L, 0.2L, 0.25L);
  Cut.SetParams(3.0L);
  PDistanceMatrix E(2, true);
  ASSERT_TRUE(
      Cut.ComputeDistMatrixCustom(TStringList{f.Seq1.substr(0, L / 2), f.Seq2.substr(0, L / 2)}, E, false, 0, 0));
  EXPECT_EQ(D[1][0], E[1][0]);
  EXPECT_EQ(D[0][1], D[1][0]);
  PArrayOfInt Short(10, 1);
  m.SetBootTable(&Short);
  EXPECT_THROW(m.ComputeDistMatrixCustom(TStringList{f.Seq1, f.Seq2}, D, false, 0, 0), EZovaError);
}

TEST(MLDistances, SaturatedPairsStartAtMostAtTwo) {
  // Every site differs: p is capped at B (T - 1) / T and the start at 2; the
  // steps then move on from there without failing.
  THKYModel m(0.0L, false, 1);
  PMatrixOfExtended N(4);
  for (int32_t i = 0; i < 4; ++i)
    for (int32_t j = 0; j < 4; ++j) N[i][j] = i == j ? 0 : 10;
  const long double d = m.ComputeDistance(N, false);
  EXPECT_TRUE(std::isfinite(static_cast<double>(d)));
  EXPECT_GE(d, 0.0L);
  // Fewer than 10 sites or no difference: 0.
  PMatrixOfExtended Few(4);
  Few[0][1] = 9;
  EXPECT_EQ(m.ComputeDistance(Few, false), 0.0L);
  PMatrixOfExtended Same(4);
  Same[2][2] = 50;
  EXPECT_EQ(m.ComputeDistance(Same, false), 0.0L);
}

TEST(MLDistances, AminoAcidPairTablesUseTheEngineOrder) {
  test::TEqualRatesProteinModel m(0.0L, false, 1);
  const TStringList Seqs{"ARNDCQEGHILKMFPSTWYV", "RRNDCQEGHILKMFPSTWYA"};
  m.SetSiteCover(Seqs);
  PMatrixOfExtended N(20);
  ASSERT_TRUE(m.CountSitePairs(Seqs, 0, 1, N));
  EXPECT_EQ(N[0][1], 1.0L);   // A -> R
  EXPECT_EQ(N[19][0], 1.0L);  // V -> A
  EXPECT_EQ(N[5][5], 1.0L);   // Q -> Q
  // The equal-rates model has the closed-form distance -19/20 ln(1 - 20/19 p).
  const long double p = 2.0L / 20.0L;
  EXPECT_NEAR(static_cast<double>(m.ComputeDistance(N, false)),
              static_cast<double>(-19.0L / 20.0L * std::log(1.0L - 20.0L / 19.0L * p)), 1e-6);
}

}  // namespace
}  // namespace zova
