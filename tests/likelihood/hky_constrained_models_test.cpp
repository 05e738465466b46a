// The Tamura 3-parameter, Kimura 2-parameter and Jukes-Cantor models: their
// constrained frequencies and starting ratios, the Jukes-Cantor pair
// likelihood against a direct maximisation in R, its parameter loop, the
// records and the blocks (each class reads back into its own class).

#include <gtest/gtest.h>

#include <cmath>

#include "common/string_list.h"
#include "likelihood/distance_fixtures.h"
#include "likelihood/jc_model.h"
#include "likelihood/k2_model.h"
#include "likelihood/model_checks.h"
#include "likelihood/model_distance_fixtures.h"
#include "likelihood/model_info.h"
#include "likelihood/pair_tree.h"
#include "likelihood/t92_model.h"

namespace zova {
namespace {

// GC content 0.6 (12 of 20 per sequence), a few changes.
const TStringList GCData{"GGGCCCAATTGGGCCCAATT", "GGGCCCAATTGGGCCCATAT", "GGCGCCAATTGGGCCCAATT",
                         "GGGCCCAATTGGGCCTAACT"};

// Works from GCData, where 12 of 20 bases are G or C in each sequence. T92 splits that share
// evenly, so C and G get 0.6 / 2 = 0.3 and A and T get 0.4 / 2 = 0.2. K2 and JC must keep 0.25 for
// every base whatever the data hold.
TEST(ConstrainedHKYModels, FrequenciesFollowTheConstraint) {
  TT3Model t(0.0L, false, 1);
  t.SetParamsFromSeqs(GCData);
  EXPECT_NEAR(static_cast<double>(t.GetFreqA()), 0.2, 1e-15);
  EXPECT_NEAR(static_cast<double>(t.GetFreqT()), 0.2, 1e-15);
  EXPECT_NEAR(static_cast<double>(t.GetFreqC()), 0.3, 1e-15);
  EXPECT_NEAR(static_cast<double>(t.GetFreqG()), 0.3, 1e-15);
  // Index 3 is G, since the bases run A, T, C, G; the indexed and the named getter must agree.
  EXPECT_EQ(t.GetFreq(3), t.GetFreqG());
  EXPECT_TRUE(t.ParamsInitialized());
  TK2Model k(0.0L, false, 1);
  k.SetParamsFromSeqs(GCData);
  TJCModel j(0.0L, false, 1);
  // A ratio other than 1 is passed in first, so the check for kappa 1 below doesn't rest on a
  // value nobody tried to change.
  j.SetParams(3.0L);
  j.SetParamsFromSeqs(GCData);
  for (const THKYModel* m : {static_cast<const THKYModel*>(&k), static_cast<const THKYModel*>(&j)})
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(m->GetFreq(i), 0.25L);
  EXPECT_EQ(j.GetKappa(), 1.0L);
  EXPECT_GT(k.GetKappa(), 0.0L);
}

// Here P = 10/100 and Q = 5/100, so 1 - 2P - Q = 0.75 and 1 - 2Q = 0.9, and the expected ratio s /
// v is about 4.46.
TEST(ConstrainedHKYModels, StartingKappa) {
  // One table of 100 pairs: 10 transitions, 5 transversions. Kimura:
  // s = -ln(1 - 2P - Q)/2 + ln(1 - 2Q)/4, v = -ln(1 - 2Q)/4.
  std::vector<PMatrixOfExtended> M(1, PMatrixOfExtended(4));
  M[0][0][0] = 85;
  M[0][0][3] = 10;  // A -> G
  M[0][0][1] = 5;   // A -> T
  const long double s = -0.5L * std::log(0.75L) + 0.25L * std::log(0.9L);
  const long double v = -0.25L * std::log(0.9L);
  // At GC content 0.5, h = 2 x 0.5 x 0.5 = 0.5 and P / h equals 2P, so Tamura's formula gives
  // Kimura's ratio.
  EXPECT_NEAR(static_cast<double>(TamuraStartKappa(M, 0.5L)), static_cast<double>(s / v), 1e-15);
  // GC content 0.2: h = 0.32.
  const long double s2 = -0.5L * std::log(1 - 0.1L / 0.32L - 0.05L) + 0.25L * std::log(0.9L);
  // The same counts now give 1 - 0.3125 - 0.05 = 0.6375 inside the first logarithm, which raises
  // the ratio to about 7.55.
  EXPECT_NEAR(static_cast<double>(TamuraStartKappa(M, 0.2L)), static_cast<double>(s2 / v), 1e-15);
  // GC content 0 skips every table; no difference at all gives V = 0.
  EXPECT_EQ(TamuraStartKappa(M, 0.0L), 1.0L);
  // The 85 identical pairs stay, so the table is not empty; only the division by V has to be
  // avoided.
  M[0][0][3] = M[0][0][1] = 0;
  EXPECT_EQ(TamuraStartKappa(M, 0.5L), 1.0L);
}

TEST(ConstrainedHKYModels, JCPairDistancesEqualDirectMaximisation) {
  const test::TModelDistanceFixture f = test::ReadModelDistanceFixture();
  const PMatrixOfExtended N = test::TModelDistanceFixture::Pairs(TSeqDataType::DNA, f.Dna[0], f.Dna[1]);
  for (const char* Name : {"jc", "jc_gamma"}) {
    const auto& c = f.Case(Name);
    TJCModel m(c.Alpha, false, c.Alpha > 0 ? 4 : 1);
    EXPECT_NEAR(static_cast<double>(m.ComputeDistance(N, c.Alpha > 0)), static_cast<double>(c.Distance), 1e-6) << Name;
  }
  // No difference: only the identical pairs count.
  PMatrixOfExtended Same(4);
  for (int32_t i = 0; i < 4; ++i) Same[i][i] = 5;
  TJCModel m(0.0L, false, 1);
  // The chance that a base is unchanged at distance 0.1 is about 0.906. The 4 x 5 = 20 pairs then
  // give 20 ln(0.906), about -1.97, with no term for the base frequencies.
  const long double pSame = 0.25L + 0.75L * std::exp(-4.0L * 0.1L / 3.0L);
  EXPECT_NEAR(static_cast<double>(m.CompositeLikelihood(Same, false, 0.1L)), static_cast<double>(20 * std::log(pSame)),
              1e-14);
}

TEST(ConstrainedHKYModels, JCOptimisesOnlyRateParameters) {
  const test::TPairFixture f = test::ReadPairFixture();
  PMatrixOfExtended N(4);
  for (size_t k = 0; k < f.Seq1.size(); ++k)
    N[SeqCharCode(TSeqDataType::DNA, f.Seq1[k])][SeqCharCode(TSeqDataType::DNA, f.Seq2[k])] += 1;
  TJCModel m(0.0L, false, 4);
  // The shape is set before the tree is made, so Start belongs to shape 2. It has to move during
  // the run while kappa stays at 1.
  m.SetGamma(2.0L);
  test::TPairTree Tree(m, N, 0.35L);
  const long double Start = Tree.LogLikelihood();
  std::vector<int32_t> Reports;
  m.OptimizeParameters(Tree, [&](int32_t p, const std::string& Status) {
    // Checked on every report: JC announces its own status text, not the "Optimizing parameters"
    // of the HKY loop.
    EXPECT_EQ(Status, "Optimizing JC parameters");
    Reports.push_back(p);
    return false;
  });
  EXPECT_GT(Tree.LogLikelihood(), Start);
  EXPECT_NE(m.Gamma(), 2.0L);
  EXPECT_EQ(m.GetKappa(), 1.0L);
  // Stops the test here if there are too few reports, because front() and back() on an empty
  // vector are undefined.
  ASSERT_GE(Reports.size(), 2u);
  EXPECT_EQ(Reports.back(), 100);
  EXPECT_EQ(Reports.front(), 5);  // 100 x 1 / 20
}

TEST(ConstrainedHKYModels, Records) {
  struct {
    std::unique_ptr<THKYModel> Model;
    const char* ModelName;
    const char* FullName;
    int32_t Params;
  } Cases[] = {
      {std::make_unique<TT3Model>(0.5L, true, 4), "T92+G+I", "Tamura (1992) model (+G+I)", 2},
      {std::make_unique<TK2Model>(0.0L, false, 1), "K2", "Kimura (1980) 2-parameter model", 1},
      {std::make_unique<TJCModel>(0.0L, true, 1), "JC+I", "Jukes-Cantor (1969) model (+I)", 0},
  };
  // Taken by reference because the unique_ptr in each case cannot be copied.
  for (auto& c : Cases) {
    TModelInfo Info;
    c.Model->GetInfo(&Info);
    EXPECT_EQ(Info.ModelName, c.ModelName);
    EXPECT_EQ(Info.FullName, c.FullName);
    EXPECT_EQ(Info.NoOfParams, c.Params);
    EXPECT_EQ(Info.DataType, "DNA");
  }
}

TEST(ConstrainedHKYModels, BlocksRoundTrip) {
  TT3Model t(0.0L, true, 4);
  t.SetParamsFromSeqs(GCData);
  // The receiving model starts with other settings (no +I, one category), so a match after reading
  // has to come from the block.
  TT3Model t2(0.0L, false, 1);
  test::ExpectBlockRoundTrip(t, t2);
  EXPECT_EQ(t2.GetKappa(), t.GetKappa());
  EXPECT_EQ(t2.GetFreqC(), t.GetFreqC());
  TK2Model k(0.0L, false, 1), k2(0.0L, false, 1);
  k.SetParams(5.5L);
  test::ExpectBlockRoundTrip(k, k2);
  TJCModel j(0.0L, true, 1), j2(0.0L, false, 1);
  test::ExpectBlockRoundTrip(j, j2);
}

}  // namespace
}  // namespace zova
