// The Tamura-Nei model: closed-form probabilities against R's expm, pair
// distances under its four-class composite likelihood against a direct
// maximisation in R, starting ratios, ratio steps on a two-sequence tree, the
// model-fit record and the binary block.

#include "likelihood/tn93_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "common/string_list.h"
#include "likelihood/block_bytes.h"
#include "likelihood/distance_fixtures.h"
#include "likelihood/hky_model.h"
#include "likelihood/model_checks.h"
#include "likelihood/model_distance_fixtures.h"
#include "likelihood/model_info.h"
#include "likelihood/pair_tree.h"

namespace zova {
namespace {

// Pi is in engine order A, T, C, G. A positive Alpha gives four rate categories and zero gives
// one; invariant sites start off, so a test that needs them turns them on afterwards.
std::unique_ptr<TTN93Model> MakeTN93(long double Alpha, std::array<long double, 4> Pi, long double KR, long double KY) {
  auto m = std::make_unique<TTN93Model>(Alpha, false, Alpha > 0 ? 4 : 1);
  m->SetFreqs(Pi[0], Pi[1], Pi[2], Pi[3]);
  m->SetParams(KR, KY);
  return m;
}

TEST(TN93Model, TransitionProbabilitiesEqualExpm) {
  auto Cases = test::ReadExpmCases();
  Cases.merge(test::ReadExpmCases("model_expm_cases.txt"));
  // The last three rows are special cases: equal ratios give HKY, equal frequencies as well give
  // K2, and both ratios at 1 give F81.
  struct {
    const char* Case;
    std::array<long double, 4> Pi;
    long double KR, KY;
  } const Table[] = {{"tn93", {0.15L, 0.35L, 0.3L, 0.2L}, 5, 2},
                     {"hky", {0.1L, 0.2L, 0.3L, 0.4L}, 4, 4},
                     {"k2", {0.25L, 0.25L, 0.25L, 0.25L}, 2.5L, 2.5L},
                     {"f81", {0.35L, 0.15L, 0.2L, 0.3L}, 1, 1}};
  for (const auto& e : Table)
    test::ExpectProbabilitiesEqualExpm(Cases.at(e.Case), [&](long double a) { return MakeTN93(a, e.Pi, e.KR, e.KY); });
}

TEST(TN93Model, EqualRatiosGiveTheHKYProbabilities) {
  auto t = MakeTN93(0.6L, {0.3L, 0.2L, 0.1L, 0.4L}, 3.5L, 3.5L);
  THKYModel h(0.6L, false, 4);
  h.SetFreqs(0.3L, 0.2L, 0.1L, 0.4L);
  h.SetParams(3.5L);
  PMatrixOfExtended P(4), Q(4);
  for (long double b : {0.0L, 0.05L, 0.7L}) {
    t->ComputeProbWithGamma(P, b);
    h.ComputeProbWithGamma(Q, b);
    // Equality is exact, so reordering the arithmetic in just one of the two models can fail here
    // through rounding alone.
    for (int32_t i = 0; i < 4; ++i)
      for (int32_t j = 0; j < 4; ++j) EXPECT_EQ(P[i][j], Q[i][j]);
  }
}

TEST(TN93Model, PairDistancesEqualDirectMaximisation) {
  const test::TModelDistanceFixture f = test::ReadModelDistanceFixture();
  const PMatrixOfExtended N = test::TModelDistanceFixture::Pairs(TSeqDataType::DNA, f.Dna[0], f.Dna[1]);
  for (const char* Name : {"tn93", "tn93_gamma_invar"}) {
    const auto& c = f.Case(Name);
    auto m = MakeTN93(c.Alpha, {0.3L, 0.25L, 0.2L, 0.25L}, 4, 2);
    m->SetInvar(c.Invar);
    EXPECT_NEAR(static_cast<double>(m->ComputeDistance(N, c.Alpha > 0)), static_cast<double>(c.Distance), 1e-6) << Name;
  }
}

TEST(TN93Model, StartingRatios) {
  // Data simulated with purine and pyrimidine transition ratios 4 and 7.
  const test::TMCLFixture f = test::ReadMCLFixture();
  TTN93Model m(0.0L, false, 4);
  m.SetParamsFromSeqs(f.Seqs);
  EXPECT_TRUE(m.ParamsInitialized());
  // The starting values are rough estimates, so the ranges are wide: 2.5 to 6.5 around the
  // simulated 4, and 4.5 to 11 around 7.
  EXPECT_GT(m.GetKappaR(), 2.5L);
  EXPECT_LT(m.GetKappaR(), 6.5L);
  EXPECT_GT(m.GetKappaY(), 4.5L);
  EXPECT_LT(m.GetKappaY(), 11.0L);
  EXPECT_EQ(m.GetFreq(2), m.Freqs()[2]);

  // No G at all: no purine-transition estimate, both ratios start at 1 and
  // the purine ratio stays there.
  TTN93Model NoG(0.0L, false, 1);
  // C and T do differ here, as at the sixth site, so only the purine ratio is asserted.
  NoG.SetParamsFromSeqs(TStringList{"ACTTACATACCATTCAACTA", "ACTTATATACCATTTAACTA", "ACTAACATACCATTCAACTA"});
  EXPECT_EQ(NoG.GetKappaR(), 1.0L);
}

TEST(TN93Model, RatioStepsReachTheMaximum) {
  const test::TPairFixture f = test::ReadPairFixture();
  PMatrixOfExtended N(4);
  // Counts site pairs, with the first sequence's state as row and the second's as column. The
  // codes index N directly, so both sequences need equal length and plain bases.
  for (size_t k = 0; k < f.Seq1.size(); ++k)
    N[SeqCharCode(TSeqDataType::DNA, f.Seq1[k])][SeqCharCode(TSeqDataType::DNA, f.Seq2[k])] += 1;
  auto m = MakeTN93(0.6L, {0.3L, 0.25L, 0.2L, 0.25L}, 2.5L, 2.5L);
  m->SetGamma(0.6L);
  test::TPairTree Tree(*m, N, 0.35L);
  // Starts at -1 so that a run that never reports the expected status fails the check for 100.
  int32_t Last = -1;
  // Returning false lets the optimisation go on.
  m->OptimizeParameters(Tree, [&](int32_t p, const std::string& Status) {
    if (Status == "Optimizing parameters") Last = p;
    return false;
  });
  EXPECT_EQ(Last, 100);
  // No neighbour on a grid around the result does better.
  const long double KR = m->GetKappaR(), KY = m->GetKappaY();
  // Nine points at 95, 100 and 105 percent of each ratio; the centre rebuilds the result itself,
  // which is why the comparison needs a small slack.
  for (long double dr : {-0.05L, 0.0L, 0.05L})
    for (long double dy : {-0.05L, 0.0L, 0.05L}) {
      auto s = MakeTN93(0.6L, {0.3L, 0.25L, 0.2L, 0.25L}, KR * (1 + dr), KY * (1 + dy));
      s->SetGamma(0.6L);
      // Built from the same counts, gamma shape and 0.35 as the optimised tree, so that the ratios
      // are what differs.
      test::TPairTree ScanTree(*s, N, 0.35L);
      EXPECT_GE(static_cast<double>(Tree.LogLikelihood()), static_cast<double>(ScanTree.LogLikelihood()) - 1e-6);
    }
}

TEST(TN93Model, ModelRecord) {
  TTN93Model m(0.5L, true, 4);
  m.SetFreqs(0.1L, 0.2L, 0.3L, 0.4L);
  m.SetParams(4.0L, 2.0L);
  TModelInfo Info;
  m.GetInfo(&Info);
  EXPECT_EQ(Info.ModelName, "TN93+G+I");
  EXPECT_EQ(Info.FullName, "Tamura-Nei (1993) model (+G+I)");
  EXPECT_EQ(Info.DataType, "DNA");
  EXPECT_EQ(Info.NoOfParams, 5);
  EXPECT_NEAR(Info.Matrix[0][3], 1.6, 1e-15);  // A -> G: kR piG
  EXPECT_NEAR(Info.Matrix[2][1], 0.4, 1e-15);  // C -> T: kY piT
  EXPECT_NEAR(Info.Matrix[1][0], 0.1, 1e-15);  // T -> A: piA
  EXPECT_EQ(Info.Matrix[0][0], 0.0);
  // Transitions over transversions, each pair weighted by its frequency product: A-G is 0.1 * 0.4
  // = 0.04 and T-C is 0.2 * 0.3 = 0.06, giving 0.28 / 0.25 = 1.12.
  EXPECT_NEAR(Info.R, (0.04 * 4 + 0.06 * 2) / (0.02 + 0.03 + 0.08 + 0.12), 1e-15);
  // Squared deviations of the frequencies from 1/4, with A and G weighted by the purine ratio and
  // T and C by the pyrimidine ratio: 0.18 + 0.01 = 0.19.
  EXPECT_NEAR(static_cast<double>(m.PatternBias()), (0.0225 + 0.0225) * 4 + (0.0025 + 0.0025) * 2, 1e-15);
}

TEST(TN93Model, BlockRoundTripAndDamage) {
  TTN93Model a(0.0L, true, 4);
  a.SetParamsFromSeqs(TStringList{"ACGTACGTAACC", "ACGTTCGTAACG", "ACCTACGAAACC", "TCGTACGTAAGC"});
  a.SetParams(2.0L / 3.0L, 7.25L);
  // Built with other settings than a, so that agreement after the round trip must come from the
  // block.
  TTN93Model b(0.0L, false, 1);
  test::ExpectBlockRoundTrip(a, b);
  EXPECT_EQ(b.GetKappaY(), 7.25L);
  TTN93Model c(0.9L, false, 4);
  c.SetParams(2, 3);
  test::ExpectTruncatedBlocksRefused(a, c);

  // Ratios stored as 8-byte doubles after a gamma block of doubles.
  test::TBlockBytes d;
  // The fields are read by position, so the order and width of these writes must match what
  // ReadFromFile expects.
  d.I32(2).F64(0.25).I32(20).Byte(0).I32(1).F64(1.0).I32(4);
  for (double p : {0.1, 0.2, 0.3, 0.4}) d.F64(p);
  d.Byte(0).F64(0.0).Byte(0).F64(0.0).I32(0).I64(0).I64(0);
  // The purine ratio comes before the pyrimidine ratio.
  d.I32(1).F64(3.0).F64(5.5);
  std::istringstream In(d.Bytes());
  // b still holds 2/3 and 7.25 from the round trip, so the values checked below can only come from
  // this block.
  ASSERT_TRUE(b.ReadFromFile(In, false));
  EXPECT_EQ(b.GetKappaR(), 3.0L);
  EXPECT_EQ(b.GetKappaY(), 5.5L);
  // The stored value is the double nearest 0.4, widened; comparing with 0.4L would fail where long
  // double is more precise.
  EXPECT_EQ(b.GetFreq(3), static_cast<long double>(0.4));
}

}  // namespace
}  // namespace zova
