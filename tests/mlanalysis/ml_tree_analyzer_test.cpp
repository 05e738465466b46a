// The analyzer core: settings, fit criteria on hand values, the fit record,
// cancellation, copying, and fitting a fixed tree against IQ-TREE 2.

#include "mlanalysis/ml_tree_analyzer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/errors.h"
#include "common/zova_thread.h"
#include "likelihood/aa_empirical_model.h"
#include "likelihood/gtr_model.h"
#include "likelihood/hky_model.h"
#include "likelihood/jc_model.h"
#include "mlanalysis/ml_fixtures.h"
#include "trees/tree_compare.h"

namespace zova {
namespace {

using mltest::TenTaxaDna;
using mltest::TenTaxaNames;
using mltest::TenTaxaNewick;

std::unique_ptr<TMLTreeAnalyzer> TenTaxaAnalyzer(std::unique_ptr<TGammaRateVariationModel> Model,
                                                 bool WithTree = true) {
  auto seqs = std::make_unique<TStringList>(TenTaxaDna());
  std::unique_ptr<TTreeData> tree;
  if (WithTree) tree = mltest::ReadTree(TenTaxaNewick(), TenTaxaNames());
  return std::make_unique<TMLTreeAnalyzer>(std::move(seqs), std::move(tree), std::move(Model));
}

struct TProcessorOverride {
  explicit TProcessorOverride(int32_t n) { SetNoOfProcessorsOverride(n); }
  ~TProcessorOverride() { SetNoOfProcessorsOverride(0); }
};

TEST(MLTreeAnalyzer, WithoutATreeNothingIsComputed) {
  auto a = TenTaxaAnalyzer(std::make_unique<THKYModel>(0.0L, false, 4), false);
  EXPECT_FALSE(a->GetIsUserSuppliedTree());
  EXPECT_FALSE(a->GetIsInitialTree());
  a->Initialize();
  a->Optimize();
  a->OptimizeBLens();
  a->OptimizeParams();
  EXPECT_EQ(a->MLTree, nullptr);
  EXPECT_EQ(a->GetLogLikelihood(), 0.0L);
  EXPECT_EQ(a->SamplingTimes.size(), 10u);
  EXPECT_EQ(a->SearchFilter, 1.000000000001L);
  EXPECT_GT(a->SearchFilter, 1.0L);  // a filter value of exactly 1 passes
  EXPECT_EQ(a->GetNoOfSites(), 40);
  a->SetIsLittleBootstrap(true, 12345);
  EXPECT_EQ(a->GetNoOfSites(), 12345);  // the full data's count, not the strings'
}

TEST(MLTreeAnalyzer, ThreadCountIsCappedByTheProcessorsAndReachesTheLikelihoodTree) {
  TProcessorOverride cpus(8);
  auto a = TenTaxaAnalyzer(std::make_unique<THKYModel>(0.0L, false, 1));
  EXPECT_EQ(a->GetNoOfThreadsToUse(), 8);
  struct Case {
    int32_t Asked, Stored;
  };
  for (const Case c : {Case{64, 8}, Case{3, 3}, Case{0, 0}, Case{-2, -2}}) {
    a->SetNoOfThreadsToUse(c.Asked);
    EXPECT_EQ(a->GetNoOfThreadsToUse(), c.Stored) << c.Asked;
  }
  a->SetNoOfThreadsToUse(2);
  a->Initialize();
  ASSERT_NE(a->MLTree, nullptr);
  EXPECT_EQ(a->MLTree->GetNoOfThreads(), 2);
  a->SetNoOfThreadsToUse(5);
  EXPECT_EQ(a->MLTree->GetNoOfThreads(), 5);
}

TEST(MLTreeAnalyzer, FitCriteriaOnHandValues) {
  // lnL -1000, k 22, N 1000: AICc = 2044 + 2*22*23/977, BIC = 22 ln 1000 + 2000.
  EXPECT_NEAR(ModelAICc(-1000.0L, 22, 1000), 2044.0 + 1012.0 / 977.0, 1e-9);
  EXPECT_NEAR(ModelBIC(-1000.0L, 22, 1000), 2151.9706161, 1e-6);
  EXPECT_NEAR(ModelAICc(-1000.0L, 22, 24), 2044.0 + 1012.0, 1e-9);
  // No meaningful correction when N <= k + 1 (never a huge value).
  EXPECT_TRUE(std::isnan(ModelAICc(-1000.0L, 22, 23)));
  EXPECT_TRUE(std::isnan(ModelAICc(-1000.0L, 22, 5)));
  EXPECT_TRUE(std::isnan(ModelBIC(-1000.0L, 22, 0)));
}

TEST(MLTreeAnalyzer, ModelInfoCountsParametersAndNormalisesTheRateMatrix) {
  struct Case {
    const char* Name;
    std::function<std::unique_ptr<TGammaRateVariationModel>()> Make;
    int32_t k;
  };
  const std::vector<Case> cases = {
      // 17 branch lengths + HKY's 4 + gamma.
      {"HKY+G", [] { return std::make_unique<THKYModel>(0.0L, false, 4); }, 22},
      // 17 + GTR's 8 + gamma + invariant sites.
      {"GTR+G+I", [] { return std::make_unique<TGTRModel>(0.0L, true, 4); }, 27},
  };
  for (const Case& c : cases) {
    auto a = TenTaxaAnalyzer(c.Make());
    a->Optimize();
    TModelInfo info;
    a->GetModelInfo(info);
    EXPECT_EQ(info.NoOfParams, c.k) << c.Name;
    const long double lnL = a->GetLogLikelihood();
    ASSERT_LT(lnL, 0.0L);
    EXPECT_DOUBLE_EQ(info.LnL, static_cast<double>(lnL));
    // N: the bases of the sites the model uses; the two columns holding the
    // gap and the N are left out, so 38 columns of 10 bases.
    EXPECT_EQ(info.NoOfSamples, 380u);
    EXPECT_NEAR(info.BIC, c.k * std::log(380.0) - 2 * static_cast<double>(lnL), 1e-6) << c.Name;
    EXPECT_NEAR(info.AICc, 2.0 * c.k - 2 * static_cast<double>(lnL) + 2.0 * c.k * (c.k + 1) / (380.0 - c.k - 1), 1e-6);
    double off = 0;
    for (int i = 0; i < 4; ++i) {
      double row = 0;
      for (int j = 0; j < 4; ++j) {
        row += info.Matrix[i][j];
        if (i != j) off += info.Matrix[i][j];
      }
      EXPECT_NEAR(row, 0.0, 1e-12) << c.Name;
    }
    EXPECT_NEAR(off, 1.0, 1e-12) << c.Name;
  }
}

TEST(MLTreeAnalyzer, ProteinModelWithDataFrequenciesAddsNineteenParameters) {
  // Ten short protein sequences; WAG+G+I+F: 17 + 0 + 2 + 19.
  TStringList seqs{"ARNDCQEGHILKMFPSTWYV", "ARNDCQEGHILKMFPSTWYA", "ARNDCQEGHILKMFPSTWVV", "ARNDCQEGHILKMFPSAWYV",
                   "ARNDCQEGHILKMFPTTWYV", "ARNDCQEGHILKMFASTWYV", "ARNDCQEGHILKMLPSTWYV", "ARNDCQEGHILKAFPSTWYV",
                   "ARNDCQEGHILRMFPSTWYV", "ARNDCQEGHIVKMFPSTWYV"};
  auto model = std::make_unique<TWAGModel>(0.0L, true, true, 4);
  auto a = std::make_unique<TMLTreeAnalyzer>(std::make_unique<TStringList>(seqs),
                                             mltest::ReadTree(TenTaxaNewick(), TenTaxaNames()), std::move(model));
  a->Initialize();
  TModelInfo info;
  a->GetModelInfo(info);
  EXPECT_EQ(info.NoOfParams, 38);
  // 200 residues, 38 parameters: AICc is defined; off-diagonal rates sum to 1.
  EXPECT_TRUE(AICcIsDefined(info));
  double off = 0;
  for (int i = 0; i < 20; ++i)
    for (int j = 0; j < 20; ++j)
      if (i != j) off += info.Matrix[i][j];
  EXPECT_NEAR(off, 1.0, 1e-9);
}

TEST(MLTreeAnalyzer, EvaluatedModelsAreThoseWithAPositiveBIC) {
  auto a = TenTaxaAnalyzer(std::make_unique<THKYModel>(0.0L, false, 1), false);
  for (double bic : {100.0, 5e-13, 0.0, 42.0}) {
    auto info = std::make_unique<TModelInfo>();
    info->BIC = bic;
    info->ModelName = std::to_string(bic);
    a->ModelInfoList->Add(std::move(info));
  }
  EXPECT_EQ(a->NumModelsEvaluated(), 2);
  std::vector<std::unique_ptr<TModelInfo>> removed = a->ClearUnevaluatedModels(false);
  ASSERT_EQ(removed.size(), 2u);
  EXPECT_DOUBLE_EQ(removed[0]->BIC, 5e-13);
  EXPECT_EQ(a->ModelInfoList->Count(), 2);
  EXPECT_EQ(a->NumFittedModels(), 2);
  EXPECT_DOUBLE_EQ(a->FittedModel(1)->BIC, 42.0);
  EXPECT_EQ(a->FittedModel(2), nullptr);
}

TEST(MLTreeAnalyzer, CheckAbortAsksTheSubTaskCallbackOnlyUntilCancelled) {
  auto a = TenTaxaAnalyzer(std::make_unique<THKYModel>(0.0L, false, 1), false);
  std::vector<std::pair<int32_t, std::string>> calls;
  bool answer = false;
  a->SubTaskCheckCancel = [&](int32_t p, const std::string& s) {
    calls.emplace_back(p, s);
    return answer;
  };
  EXPECT_NO_THROW(a->CheckAbort());
  answer = true;
  EXPECT_THROW(a->CheckAbort(), EAbort);
  EXPECT_THROW(a->CheckAbort(), EAbort);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0], std::make_pair(-999, std::string()));
  a->SetCancelled(false);
  answer = false;
  EXPECT_NO_THROW(a->CheckAbort());
}

TEST(MLTreeAnalyzer, SetTreeDataTakesOnlyATreeOfTheSameSize) {
  auto a = TenTaxaAnalyzer(std::make_unique<THKYModel>(0.0L, false, 1));
  TTreeData* before = a->InitTree.get();
  std::unique_ptr<TTreeData> small = mltest::ReadTree("((a,b),(c,d));", TStringList{"a", "b", "c", "d"});
  EXPECT_FALSE(a->SetTreeData(small));
  EXPECT_NE(small, nullptr);
  EXPECT_EQ(a->InitTree.get(), before);

  a->Initialize();  // a likelihood tree that SetTreeData must reload
  std::unique_ptr<TTreeData> other =
      mltest::ReadTree("((((t1,t9),t3),(t4,t5)),((t6,t7),(t8,(t2,t10))));", TenTaxaNames());
  TTreeData* given = other.get();
  ASSERT_TRUE(a->SetTreeData(other));
  EXPECT_EQ(a->InitTree.get(), given);
  EXPECT_GT(a->InitTree->GetSBL(), 0.0);  // least-squares lengths
  // The likelihood tree took the new topology (its likelihood cannot tell:
  // on these data the two trees' least-squares fits score alike).
  TTreeData Taken(10, true, false, false);
  a->GetTreeData(Taken);
  const std::unique_ptr<TTreeData> First = mltest::ReadTree(TenTaxaNewick(), TenTaxaNames());
  TRobinsonFouldsMetric RF;
  EXPECT_EQ(RF.Compute_RF_Distance(Taken, *given), 0.0);
  EXPECT_GT(RF.Compute_RF_Distance(Taken, *First), 0.0);
  EXPECT_THROW(a->GetModelForInitialTree(), EZovaError);
}

TEST(MLTreeAnalyzer, InitialBranchLengthsByParsimonyOrLeastSquares) {
  auto a = TenTaxaAnalyzer(std::make_unique<THKYModel>(0.0L, false, 1));
  a->InitializeBLens(0);  // no likelihood tree yet: nothing
  EXPECT_EQ(a->InitBLenMethod, 0);
  struct Case {
    int32_t Method, Expected;
  };
  for (const Case c : {Case{1, 1}, Case{2, 2}, Case{7, 2}}) {
    a->ComputeInitialBLens(c.Method);
    EXPECT_EQ(a->InitBLenMethod, c.Expected) << c.Method;
    ASSERT_NE(a->MLTree, nullptr);
    EXPECT_GT(a->InitTree->GetSBL(), 0.0) << c.Method;
    for (int32_t i = 0; i < a->InitTree->NumBranches(); ++i) EXPECT_GE(a->InitTree->GetBLen(i), 0.0);
  }
  // Parsimony lengths count changes per site: t9 differs from t1 only by a
  // gap and an N, so its branch has no change; t10's has two (T at site 1,
  // G at site 23) of 40 sites.
  a->ComputeInitialBLens(1);
  EXPECT_DOUBLE_EQ(a->InitTree->GetBLen(8), 0.0);
  EXPECT_DOUBLE_EQ(a->InitTree->GetBLen(9), 2.0 / 40.0);
  // Repeating the last method on the likelihood tree's own topology.
  a->InitializeBLens(0);
  TTreeData now(10, true, false, false);
  a->GetTreeData(now);
  EXPECT_NEAR(now.GetSBL(), a->InitTree->GetSBL(), 1e-9);
}

TEST(MLTreeAnalyzer, CopyKeepsTheModelClassParametersAndFitIndependently) {
  auto source = TenTaxaAnalyzer(std::make_unique<THKYModel>(0.0L, true, 4));
  source->Optimize();
  TStringList names = TenTaxaNames();
  source->SeqNames = &names;
  source->ModelInfoList->Add(std::make_unique<TModelInfo>());
  source->ModelInfoList->GetItems(0)->BIC = 7;
  source->NonClockModel = std::make_unique<TGTRModel>(0.5L, false, 4);

  TMLTreeAnalyzer copy(nullptr, nullptr, nullptr);
  copy.Assign(*source);
  ASSERT_NE(dynamic_cast<THKYModel*>(copy.GetModel()), nullptr);
  ASSERT_NE(dynamic_cast<TGTRModel*>(copy.NonClockModel.get()), nullptr);
  const auto& m1 = dynamic_cast<const THKYModel&>(*source->GetModel());
  const auto& m2 = dynamic_cast<const THKYModel&>(*copy.GetModel());
  EXPECT_EQ(m1.Gamma(), m2.Gamma());
  EXPECT_EQ(m1.Invar(), m2.Invar());
  EXPECT_EQ(m1.GetFreq(0), m2.GetFreq(0));
  TModelInfo i1, i2;
  source->GetModelInfo(i1);
  copy.GetModelInfo(i2);
  EXPECT_EQ(i1.R, i2.R);
  EXPECT_EQ(copy.GetLogLikelihood(), source->GetLogLikelihood());
  EXPECT_EQ(copy.SeqNames->Count(), 10);
  EXPECT_EQ(copy.NumModelsEvaluated(), 1);

  // Nothing is shared: changing the source leaves the copy as it was.
  const long double lnL = copy.GetLogLikelihood();
  source->GetModel()->SetGamma(3.0L);
  source->MLTree->Initialize(false, false);
  source->ModelInfoList->DeleteAll();
  source.reset();
  EXPECT_EQ(copy.GetLogLikelihood(), lnL);
  EXPECT_EQ(copy.NumModelsEvaluated(), 1);
  copy.MLTree->ResetProb();
  EXPECT_NEAR(static_cast<double>(copy.MLTree->ResetL1()), static_cast<double>(lnL), 1e-6);
}

TEST(MLTreeAnalyzer, FixedTreeFitReachesIqTree) {
  // Jukes-Cantor on Laurasiatherian's fixed tree: the analyzer's own start
  // (least-squares lengths) optimised to IQ-TREE 2's optimum. Under JC both
  // programs fit the same model (no choice of frequencies), so the values
  // must agree closely.
  mltest::TAlignment data = mltest::ReadFasta("laurasiatherian.fasta");
  auto tree = mltest::ReadTree(mltest::ReadText("laurasiatherian.nwk"), data.Names);
  TMLTreeAnalyzer a(std::make_unique<TStringList>(data.Seqs), std::move(tree),
                    std::make_unique<TJCModel>(0.0L, false, 1));
  a.SetNoOfThreadsToUse(4);
  a.Optimize();
  EXPECT_NEAR(static_cast<double>(a.GetLogLikelihood()), mltest::IqTreeLnL("laurasiatherian", "JC"), 0.05);
  TTreeData out(data.Seqs.Count(), true, true, false);
  a.GetTreeData(out);
  EXPECT_GT(out.GetSBL(), 0.0);
}

}  // namespace
}  // namespace zova
