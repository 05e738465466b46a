// The general time-reversible model: probabilities from its eigen system
// against R's expm (both decomposition routes), pair distances against a
// direct maximisation in R, normalisation, starting values from the
// Tamura-Nei fit, parameter steps on a two-sequence tree, the record and the
// binary block.

#include "likelihood/gtr_model.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/string_list.h"
#include "likelihood/distance_fixtures.h"
#include "likelihood/model_checks.h"
#include "likelihood/model_distance_fixtures.h"
#include "likelihood/model_info.h"
#include "likelihood/pair_tree.h"
#include "likelihood/tn93_model.h"

namespace zova {
namespace {

// A-G, T-C, A-T, A-C, T-G, C-G of the fixtures.
const TGTRModel::TRateParams FixtureRates = {0.7L, 2.2L, 1.3L, 0.4L, 0.25L, 3.1L};

std::unique_ptr<TGTRModel> MakeGTR(long double Alpha, std::array<long double, 4> Pi) {
  auto m = std::make_unique<TGTRModel>(Alpha, false, Alpha > 0 ? 4 : 1);
  m->SetFreqs(Pi[0], Pi[1], Pi[2], Pi[3]);
  m->SetParams(FixtureRates);
  return m;
}

TEST(GTRModel, TransitionProbabilitiesEqualExpm) {
  auto Cases = test::ReadExpmCases();
  Cases.merge(test::ReadExpmCases("model_expm_cases.txt"));
  for (const char* Name : {"gtr", "gtr_gamma"})
    test::ExpectProbabilitiesEqualExpm(Cases.at(Name), [](long double a) {
      return MakeGTR(a, {0.22L, 0.31L, 0.18L, 0.29L});
    });
  // A base that never occurs takes the general route.
  EXPECT_FALSE(MakeGTR(0, {0.3L, 0.3L, 0.4L, 0.0L})->GetFreqsPositive());
  test::ExpectProbabilitiesEqualExpm(Cases.at("gtr_zero"), [](long double a) {
    return MakeGTR(a, {0.3L, 0.3L, 0.4L, 0.0L});
  });
}

TEST(GTRModel, FreshModelIsJukesCantor) {
  TGTRModel m(0.0L, false, 1);
  PMatrixOfExtended P(4);
  m.ComputeProb(P, 0.3L);
  const long double Off = 0.25L * (1.0L - std::exp(-4.0L * 0.3L / 3.0L));
  for (int32_t i = 0; i < 4; ++i)
    for (int32_t j = 0; j < 4; ++j)
      if (i != j) {
        EXPECT_NEAR(static_cast<double>(P[i][j]), static_cast<double>(Off), 1e-17);
      }
  // Vanishing entries come out as exact zeros with the rows still summing to 1.
  m.ComputeProb(P, 1e-16L);
  EXPECT_EQ(P[0][1], 0.0L);
  EXPECT_EQ(P[0][0], 1.0L);
}

TEST(GTRModel, SetParamsNormalisesToTheFirstLargest) {
  TGTRModel m(0.0L, false, 1);
  m.SetParams({2, 4, 1, 1, 1, 1});
  EXPECT_EQ(m.GetParams(), (TGTRModel::TRateParams{0.5L, 1.0L, 0.25L, 0.25L, 0.25L, 0.25L}));
  EXPECT_EQ(m.GetRefParam(), 2);
  m.SetParams({3, 3, 3, 3, 3, 3});
  EXPECT_EQ(m.GetRefParam(), 1);
  EXPECT_EQ(m.GetParams()[5], 1.0L);
}

TEST(GTRModel, PairDistancesEqualDirectMaximisation) {
  const test::TModelDistanceFixture f = test::ReadModelDistanceFixture();
  const PMatrixOfExtended N = test::TModelDistanceFixture::Pairs(TSeqDataType::DNA, f.Dna[0], f.Dna[1]);
  for (const char* Name : {"gtr", "gtr_gamma_invar"}) {
    const auto& c = f.Case(Name);
    auto m = MakeGTR(c.Alpha, {0.22L, 0.31L, 0.18L, 0.29L});
    m->SetInvar(c.Invar);
    EXPECT_NEAR(static_cast<double>(m->ComputeDistance(N, c.Alpha > 0)), static_cast<double>(c.Distance), 1e-6) << Name;
  }
}

TEST(GTRModel, StartsFromTheTamuraNeiFit) {
  const test::TMCLFixture f = test::ReadMCLFixture();
  TGTRModel g(0.0L, true, 4);
  g.SetParamsFromSeqs(f.Seqs);
  TTN93Model t(0.0L, true, 4);
  t.SetParamsFromSeqs(f.Seqs);
  EXPECT_TRUE(g.ParamsInitialized());
  EXPECT_EQ(g.Freqs(), t.Freqs());
  EXPECT_EQ(g.Gamma(), t.Gamma());
  EXPECT_EQ(g.Invar(), t.Invar());
  // Data simulated with ratios 4 and 7: the pyrimidine ratio is the largest.
  const long double Largest = std::max({t.GetKappaR(), t.GetKappaY(), 1.0L});
  EXPECT_EQ(g.GetRefParam(), 2);
  EXPECT_NEAR(static_cast<double>(g.GetParams()[0]), static_cast<double>(t.GetKappaR() / Largest), 1e-15);
  EXPECT_NEAR(static_cast<double>(g.GetParams()[2]), static_cast<double>(1 / Largest), 1e-15);
}

TEST(GTRModel, ParameterStepsImproveTheLikelihood) {
  const test::TPairFixture f = test::ReadPairFixture();
  PMatrixOfExtended N(4);
  for (size_t k = 0; k < f.Seq1.size(); ++k)
    N[SeqCharCode(TSeqDataType::DNA, f.Seq1[k])][SeqCharCode(TSeqDataType::DNA, f.Seq2[k])] += 1;
  auto m = MakeGTR(0.6L, {0.3L, 0.25L, 0.2L, 0.25L});
  m->SetGamma(0.6L);
  test::TPairTree Tree(*m, N, 0.35L);
  const long double Start = Tree.LogLikelihood();
  const int32_t Ref = m->GetRefParam();
  std::vector<int32_t> Reports;
  m->OptimizeParameters(Tree, [&](int32_t p, const std::string& Status) {
    if (Status == "Optimizing parameters") Reports.push_back(p);
    return false;
  });
  EXPECT_GT(Tree.LogLikelihood(), Start + 1.0L);
  EXPECT_EQ(Reports.back(), 100);
  EXPECT_EQ(m->GetParams()[static_cast<size_t>(Ref - 1)], 1.0L);
  // The stored likelihood is that of the final parameters.
  test::TPairTree Again(*m, N, 0.35L);
  EXPECT_EQ(Again.LogLikelihood(), Tree.LogLikelihood());
}

TEST(GTRModel, ModelRecordAndCopy) {
  TGTRModel m(0.0L, true, 1);
  m.SetFreqs(0.1L, 0.2L, 0.3L, 0.4L);
  m.SetParams({1, 2, 0.5L, 0.5L, 0.5L, 0.5L});
  TModelInfo Info;
  m.GetInfo(&Info);
  EXPECT_EQ(Info.ModelName, "GTR+I");
  EXPECT_EQ(Info.FullName, "General Time Reversible model (+I)");
  EXPECT_EQ(Info.NoOfParams, 8);
  EXPECT_NEAR(Info.Matrix[0][3], 0.5 * 0.4, 1e-15);  // A -> G: r1 piG after normalisation
  EXPECT_NEAR(Info.Matrix[2][1], 1.0 * 0.2, 1e-15);  // C -> T: r2 piT
  EXPECT_NEAR(Info.R, (0.04 * 0.5 + 0.06) / (0.25 * (0.02 + 0.03 + 0.08 + 0.12)), 1e-15);

  // Another class is not copied.
  TTN93Model t(0.0L, false, 1);
  t.SetFreqs(0.4L, 0.3L, 0.2L, 0.1L);
  const std::string Before = test::BlockOf(m);
  m.Assign(t);
  EXPECT_EQ(test::BlockOf(m), Before);
}

TEST(GTRModel, BlockRoundTripAndDamage) {
  auto a = MakeGTR(0.5L, {0.22L, 0.31L, 0.18L, 0.29L});
  TGTRModel b(0.0L, false, 1);
  test::ExpectBlockRoundTrip(*a, b);
  EXPECT_EQ(b.GetParams(), a->GetParams());
  EXPECT_EQ(b.GetRefParam(), 6);
  EXPECT_EQ(b.GetMeanRate(), a->GetMeanRate());
  TGTRModel c(0.0L, false, 1);
  test::ExpectTruncatedBlocksRefused(*a, c);
  // A reference outside 1..6.
  std::string Bad = test::BlockOf(*a);
  Bad[Bad.size() - 4] = 7;
  std::istringstream In(Bad);
  EXPECT_FALSE(c.ReadFromFile(In, true));
  EXPECT_EQ(c.GetRefParam(), 1);
}

}  // namespace
}  // namespace zova
