// The gamma rate-variation model: the moment estimate of the shape, the
// guarded Newton steps on shape and invariant proportion (on a two-sequence
// tree whose maximum is found by a plain scan), names, the model-fit record,
// copies and the binary block.

#include "likelihood/gamma_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>

#include "common/errors.h"
#include "common/string_list.h"
#include "common/zova_thread.h"
#include "gamma/discrete_gamma.h"
#include "likelihood/block_bytes.h"
#include "likelihood/distance_fixtures.h"
#include "likelihood/hky_model.h"
#include "likelihood/likelihood_tree_link.h"
#include "likelihood/model_info.h"
#include "likelihood/pair_tree.h"
#include "likelihood/test_models.h"

namespace zova {
namespace {

TEST(GammaModel, CreationAndShapeSetting) {
  THKYModel Estimated(0.0L, false, 4);
  EXPECT_FALSE(Estimated.FixedGamma());
  EXPECT_EQ(Estimated.GetRate(0), 1.0L);  // rates stay 1 until generated
  THKYModel Fixed(0.5L, false, 4);
  EXPECT_TRUE(Fixed.FixedGamma());
  Fixed.SetGamma(0.8L);
  EXPECT_TRUE(Fixed.FixedGamma());
  std::vector<long double> Want(4);
  GenerateDiscreteGammaRates(0.8L, 4, Want);
  for (int32_t k = 0; k < 4; ++k) EXPECT_EQ(Fixed.GetRate(k), Want[k]);
  Fixed.SetGamma(250.0L);  // kept, but no longer fixed
  EXPECT_EQ(Fixed.Gamma(), 250.0L);
  EXPECT_FALSE(Fixed.FixedGamma());

  THKYModel One(0.0L, false, 1);
  One.SetGamma(0.3L);
  EXPECT_EQ(One.Gamma(), 0.0L);
  One.InitGamma(10, 100, 5, 0);  // nothing with one category
  EXPECT_EQ(One.Gamma(), 0.0L);

  EXPECT_THROW(THKYModel(0.0L, false, 101), EZovaError);
}

TEST(GammaModel, ThreadsAtCreation) {
  SetNoOfProcessorsOverride(4);
  struct Case {
    int32_t Request, Threads;
  };
  for (const Case& c : {Case{8, 4}, Case{4, 4}, Case{3, 3}, Case{2, 2}, Case{1, 1}, Case{0, 1}, Case{-2, 1}}) {
    test::TEqualRatesProteinModel m(0.0L, false, 1, c.Request);
    EXPECT_EQ(m.NoOfThreads(), c.Threads) << c.Request;
  }
  SetNoOfProcessorsOverride(0);
  EXPECT_EQ(THKYModel(0.0L, false, 1).NoOfThreads(), 1);
}

TEST(GammaModel, MomentEstimateOfTheShape) {
  // Sites with X substitutions: mean 3, variance 4.5 -> shape 9 / 1.5 = 6.
  THKYModel m(0.0L, false, 4);
  m.InitGamma(3.0L * 10, (4.5L + 9.0L) * 10, 10, 0);
  EXPECT_NEAR(static_cast<double>(m.Gamma()), 6.0, 1e-15);
  EXPECT_EQ(m.InitialGamma(), m.Gamma());
  EXPECT_EQ(m.GammaNoInvar(), m.Gamma());
  std::vector<long double> Want(4);
  GenerateDiscreteGammaRates(6.0L, 4, Want);
  EXPECT_NEAR(static_cast<double>(m.GetRate(3)), static_cast<double>(Want[3]), 1e-15);

  // With +I the statistics are conditioned on the variable sites.
  THKYModel i(0.0L, true, 4);
  i.SetInvar(0.25L);
  i.InitGamma(30, 135, 10, 0);
  const long double Mean = 3.0L / 0.75L, Var = 13.5L / 0.75L - Mean * Mean;  // 4, 2
  EXPECT_EQ(Var < Mean, true);
  EXPECT_EQ(i.Gamma(), 200.0L);  // no overdispersion
  EXPECT_NEAR(static_cast<double>(i.GammaNoInvar()), 6.0, 1e-15);

  THKYModel Low(0.0L, false, 4);
  Low.InitGamma(10, 10000, 10, 0);  // mean 1, variance 999: shape 1/998 -> 0.04
  EXPECT_EQ(Low.Gamma(), 0.04L);
  EXPECT_EQ(Low.InitialGamma(), 0.04L);

  // Two sequences never give a site with three neighbour pairs: an estimated
  // shape has nothing to go on, a given one is kept.
  THKYModel NoSite(0.0L, false, 4);
  EXPECT_THROW(NoSite.SetParamsFromSeqs(TStringList{"ACGTACGTAC", "ACGAACGTCC"}), EZovaError);
  THKYModel Given(0.7L, false, 4);
  Given.SetParamsFromSeqs(TStringList{"ACGTACGTAC", "ACGAACGTCC"});
  EXPECT_EQ(Given.Gamma(), 0.7L);
  EXPECT_EQ(Given.InitialGamma(), 0.7L);
  std::vector<long double> Rates(4);
  GenerateDiscreteGammaRates(0.7L, 4, Rates);
  EXPECT_EQ(Given.Rates(), PArrayOfExtended(Rates.begin(), Rates.end()));
}

// The gamma shape and invariant proportion on the two sequences of the pair
// fixture (simulated with shape 0.6) joined by a branch of 0.35.
class GammaSteps : public ::testing::Test {
 protected:
  void SetUp() override {
    const test::TPairFixture f = test::ReadPairFixture();
    Seqs = TStringList{f.Seq1, f.Seq2, f.Seq1};  // a third sequence gives neighbour triples
    N.Resize(4);
    for (size_t k = 0; k < f.Seq1.size(); ++k)
      N[SeqCharCode(TSeqDataType::DNA, f.Seq1[k])][SeqCharCode(TSeqDataType::DNA, f.Seq2[k])] += 1;
  }

  // The largest log likelihood over shapes (and invariant proportions) by a scan.
  long double ScanMaximum(THKYModel& m, test::TPairTree& Tree, bool WithInvar) {
    long double Best = -1e300L;
    const int32_t InvarSteps = WithInvar ? 60 : 0;
    for (int32_t a = 0; a <= 400; ++a)
      for (int32_t v = 0; v <= InvarSteps; ++v) {
        m.SetGamma(0.05L * std::pow(40.0L, a / 400.0L));
        if (WithInvar) m.SetInvar(0.6L * v / InvarSteps);
        Tree.ResetProb();
        Best = std::max(Best, Tree.ResetL1());
      }
    return Best;
  }

  TStringList Seqs;
  PMatrixOfExtended N;
};

TEST_F(GammaSteps, OptimizeParametersReachesTheMaximum) {
  for (bool WithInvar : {false, true}) {
    THKYModel m(0.0L, WithInvar, 4);
    m.SetParamsFromSeqs(Seqs);
    m.SetFreqs(0.3L, 0.25L, 0.2L, 0.25L);
    m.SetParams(3.0L);
    // Start where the likelihood is concave in the shape, as a moment
    // estimate would; above about 0.8 it turns convex towards its limit at
    // large shapes, where the guarded steps only creep by 1% per round.
    m.SetGamma(0.35L);
    ASSERT_FALSE(m.FixedGamma());
    test::TPairTree Tree(m, N, 0.35L);
    int32_t Calls = 0;
    m.TGammaRateVariationModel::OptimizeParameters(Tree, [&](int32_t, const std::string& s) {
      ++Calls;
      EXPECT_EQ(s, "Optimizing rate parameters");
      return true;  // reporting only: the loop goes on
    });
    EXPECT_TRUE(m.ParamsInitialized());
    EXPECT_GE(Calls, 2);
    const long double Reached = Tree.LogLikelihood();
    THKYModel Scan(0.0L, WithInvar, 4);
    Scan.Assign(m);
    test::TPairTree ScanTree(Scan, N, 0.35L);
    const long double Best = ScanMaximum(Scan, ScanTree, WithInvar);
    // Shape and invariant proportion trade off along a ridge, where rounds of
    // one step each stop once a round gains less than 1e-5.
    EXPECT_GE(static_cast<double>(Reached), static_cast<double>(Best) - (WithInvar ? 1e-2 : 2e-3))
        << "invar " << WithInvar;
    EXPECT_GT(m.Gamma(), 0.2L);
    EXPECT_LT(m.Gamma(), 3.0L);
  }
}

TEST_F(GammaSteps, FixedShapeAndOneCategoryStayPut) {
  THKYModel Fixed(0.7L, false, 4);
  Fixed.SetGamma(0.7L);
  test::TPairTree Tree(Fixed, N, 0.35L);
  const int32_t Before = Tree.ResetProbCalls;
  Fixed.IterateGammaParameter(Tree);
  EXPECT_EQ(Fixed.Gamma(), 0.7L);
  EXPECT_EQ(Tree.ResetProbCalls, Before);
  THKYModel One(0.0L, false, 1);
  test::TPairTree OneTree(One, N, 0.35L);
  One.IterateGammaParameter(OneTree);
  EXPECT_EQ(One.Gamma(), 0.0L);
}

// A tree whose log likelihood is a chosen function of the first category rate
// (which rises with the shape), to drive the step guards.
class TRateFunctionTree : public ILikelihoodTree {
 public:
  TRateFunctionTree(TGammaRateVariationModel& M, std::function<long double(long double)> F) : FM(M), FF(std::move(F)) {
    FL = ResetL1();
  }
  long double LogLikelihood() const override { return FL; }
  void SetLogLikelihood(long double v) override { FL = v; }
  void ResetProb() override {}
  long double ResetL1() override { return FF(FM.GetRate(0)); }

 private:
  TGammaRateVariationModel& FM;
  std::function<long double(long double)> FF;
  long double FL;
};

TEST(GammaModel, StepGuards) {
  // Rising and convex in the shape: Newton points down, so the step becomes
  // +g0/100 (or less, by the size guard) and is kept.
  THKYModel Up(0.0L, false, 4);
  Up.SetGamma(1.0L);
  TRateFunctionTree Rising(Up, [](long double r) { return 1000.0L * r * r; });
  const long double L0 = Rising.LogLikelihood();
  Up.IterateGammaParameter(Rising);
  EXPECT_GT(Up.Gamma(), 1.0L);
  EXPECT_LE(Up.Gamma(), 1.01L + 1e-15L);
  EXPECT_GT(Rising.LogLikelihood(), L0);

  // Falling and convex: the step becomes -g0/100 at most.
  THKYModel Down(0.0L, false, 4);
  Down.SetGamma(1.0L);
  TRateFunctionTree Falling(Down, [](long double r) { return 1000.0L * (1.0L - r) * (1.0L - r); });
  Down.IterateGammaParameter(Falling);
  EXPECT_LT(Down.Gamma(), 1.0L);
  EXPECT_GE(Down.Gamma(), 0.99L - 1e-15L);

  // A kink at the current shape: any step lowers the likelihood and is undone.
  THKYModel Kink(0.0L, false, 4);
  Kink.SetGamma(1.0L);
  const long double r0 = Kink.GetRate(0);
  // Falls on both sides, three times faster above.
  TRateFunctionTree Peak(Kink, [r0](long double r) {
    const long double x = std::log(r / r0);
    return x > 0 ? -4.0L * x : x;
  });
  const long double Before = Peak.LogLikelihood();
  Kink.IterateGammaParameter(Peak);
  EXPECT_EQ(Kink.Gamma(), 1.0L);
  EXPECT_EQ(Kink.GetRate(0), r0);
  EXPECT_EQ(Peak.LogLikelihood(), Before);

  // A flat likelihood: no curvature, no step.
  THKYModel Flat(0.0L, false, 4);
  Flat.SetGamma(2.0L);
  TRateFunctionTree Constant(Flat, [](long double) { return -5.0L; });
  Flat.IterateGammaParameter(Constant);
  EXPECT_EQ(Flat.Gamma(), 2.0L);
}

TEST(GammaModel, InvariantStepStartsAboveZeroAndUndoesLosses) {
  // A likelihood that only falls with the invariant proportion: the step
  // starting from 0 raises it to 1e-9, probes, and keeps the better value.
  THKYModel m(0.0L, true, 1);
  long double S1, S2;
  int64_t N1, N2;
  m.GetParamsFromSeqs(TStringList{"AAAAAAAAAC", "AAAAAAAAAG", "AAAAAAAAAT"}, nullptr, S1, S2, N1, N2);
  m.SetInvar(0.0L);
  struct TInvarTree : ILikelihoodTree {
    explicit TInvarTree(THKYModel& M) : m(M) {}
    THKYModel& m;
    long double L = 0.0L;
    long double LogLikelihood() const override { return L; }
    void SetLogLikelihood(long double v) override { L = v; }
    void ResetProb() override {}
    long double ResetL1() override { return -1000.0L * m.Invar(); }
  } Tree(m);
  m.IterateInvarParameter(Tree);
  EXPECT_LE(m.Invar(), 1e-9L);
  EXPECT_GE(m.Invar(), 0.0L);
  EXPECT_GE(Tree.LogLikelihood(), -1000.0L * 1e-9L);
}

TEST(GammaModel, NamesAndModelRecord) {
  struct Case {
    int32_t Rates;
    bool Invar;
    const char* Description;
    const char* Suffix;
    const char* FullSuffix;
  };
  for (const Case& c : {Case{4, true, "HKY + G + I", "HKY+G+I", "Hasegawa-Kishino-Yano (1985) model (+G+I)"},
                        Case{4, false, "HKY + G", "HKY+G", "Hasegawa-Kishino-Yano (1985) model (+G)"},
                        Case{1, true, "HKY + I", "HKY+I", "Hasegawa-Kishino-Yano (1985) model (+I)"},
                        Case{1, false, "HKY", "HKY", "Hasegawa-Kishino-Yano (1985) model"}}) {
    THKYModel m(0.5L, c.Invar, c.Rates);
    m.SetGamma(0.5L);
    m.SetInvar(c.Invar ? 0.125L : 0.0L);
    EXPECT_EQ(m.GetDescription(), c.Description);
    TModelInfo Info;
    m.GetInfo(&Info);
    EXPECT_EQ(Info.ModelName, c.Suffix);
    EXPECT_EQ(Info.FullName, c.FullSuffix);
    EXPECT_EQ(Info.NoOfRates, c.Rates);
    EXPECT_EQ(Info.UseInvar, c.Invar);
    EXPECT_EQ(Info.Rate[0], static_cast<double>(m.GetRate(0)));
    EXPECT_EQ(Info.Rate[c.Rates], 0.0);
  }
  test::TEqualRatesProteinModel p(0.0L, true, 4);
  EXPECT_EQ(p.GetDescription(), "Gamma Rate Variation Model + G + I");
  TModelInfo Info;
  Info.LnL = -5;
  Info.DataType = "DNA";
  Info.Matrix[2][3] = 7;
  p.GetInfo(&Info);
  EXPECT_EQ(Info.ModelName, "+G+I");
  EXPECT_EQ(Info.FullName, " (+G+I)");
  EXPECT_EQ(Info.LnL, 0.0);
  EXPECT_EQ(Info.DataType, "");
  EXPECT_EQ(Info.Matrix[2][3], 0.0);
  p.GetInfo(nullptr);  // nothing happens
}

TEST(GammaModel, AssignCopiesTheState) {
  THKYModel a(0.0L, true, 4);
  a.SetParamsFromSeqs(TStringList{"ACGTACGTAACC", "ACGTTCGTAACG", "ACCTACGAAACC", "TCGTACGTAAGC"});
  a.SetGamma(0.9L);
  a.SetParams(2.5L);
  a.SetCancelled(true);
  THKYModel b(0.0L, false, 2);
  b.Assign(a);
  EXPECT_EQ(b.Gamma(), a.Gamma());
  EXPECT_EQ(b.InitialGamma(), a.InitialGamma());
  EXPECT_EQ(b.NoOfRates(), 4);
  EXPECT_EQ(b.Rates(), a.Rates());
  EXPECT_EQ(b.Freqs(), a.Freqs());
  EXPECT_EQ(b.Invar(), a.Invar());
  EXPECT_EQ(b.SiteState(), a.SiteState());
  EXPECT_EQ(b.SiteCover(), a.SiteCover());
  EXPECT_EQ(b.NoOfSamples(), a.NoOfSamples());
  EXPECT_EQ(b.GetKappa(), 2.5L);
  EXPECT_TRUE(b.ParamsInitialized());
  EXPECT_FALSE(b.Cancelled());
}

TEST(GammaModel, InitGammaParameterReturnsToTheEstimate) {
  THKYModel m(0.0L, false, 4);
  const TStringList Seqs{"ACGTACGTAACC", "ACGTTCGTAACG", "ACCTACGAAACC", "TCGTACGTAAGC"};
  m.InitGammaParameter(Seqs);  // first estimate
  ASSERT_TRUE(m.ParamsInitialized());
  const long double First = m.Gamma();
  m.SetGamma(First * 3);
  m.InitGammaParameter(Seqs);
  EXPECT_EQ(m.Gamma(), First);
}

}  // namespace
}  // namespace zova
