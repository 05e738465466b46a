// Model selection of the analyzer: the full lists choose the model that
// generated simulated data, weighted site patterns give the fits of the
// expanded data, and stopped or failed runs end as an abort or an error.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/errors.h"
#include "likelihood/aa_empirical_model.h"
#include "likelihood/hky_model.h"
#include "likelihood/jc_model.h"
#include "mlanalysis/ml_test_data.h"
#include "mlanalysis/ml_tree_analyzer.h"
#include "mlanalysis/model_fit_record.h"

namespace zova {
namespace {

using mltest::LoadData;
using mltest::TData;
using mltest::TStoppableProgress;

std::unique_ptr<TMLTreeAnalyzer> MakeAnalyzer(const TData& Data, bool WithTree) {
  auto Seqs = std::make_unique<TStringList>(Data.Aln.Seqs);
  auto Model = std::make_unique<THKYModel>(0.0L, false, 4);
  auto A =
      std::make_unique<TMLTreeAnalyzer>(std::move(Seqs), WithTree ? Data.Tree->Clone() : nullptr, std::move(Model));
  A->FNoOfRates = 4;
  return A;
}

std::string Best(const TModelInfoList& List, TModelCriterion Criterion) {
  std::vector<const TModelInfo*> Infos;
  for (int32_t i = 0; i < List.Count(); ++i) Infos.push_back(List[i]);
  return List[RankModels(Infos, Criterion).front()]->ModelName;
}

// Data simulated under HKY+G (kappa 4, shape 0.5, 24 taxa, 2000 sites) and
// WAG+G (12 taxa, 300 sites), fitted on the trees they evolved on. IQ-TREE 2
// (-m TESTONLY on the same tree) chooses HKY+F+G4 and WAG+G4 by BIC.
struct TSelectionCase {
  const char* Data;
  bool Protein;
  int32_t Count;
  const char* Best;
};

class AnalyzerFullSelection : public ::testing::TestWithParam<TSelectionCase> {};

TEST_P(AnalyzerFullSelection, ChoosesTheGeneratingModel) {
  const TSelectionCase& c = GetParam();
  const TData Data = LoadData(c.Data);
  auto A = MakeAnalyzer(Data, true);
  TStoppableProgress Progress;
  A->ProgressDlg = &Progress;
  int32_t Finishing = 0;
  A->CheckCancel = [&](int32_t p, const std::string& s) {
    Finishing += p == 100 && s == "Finishing model test";
    return false;
  };
  if (c.Protein)
    A->TestProteinModels(4);
  else
    A->TestDNAModels(4);
  EXPECT_FALSE(A->IsCancelled.load());
  EXPECT_EQ(Finishing, 1);
  ASSERT_EQ(A->ModelInfoList->Count(), c.Count);
  EXPECT_EQ(A->NumModelsEvaluated(), c.Count);
  EXPECT_EQ(Best(*A->ModelInfoList, TModelCriterion::BIC), c.Best);
  EXPECT_EQ(Best(*A->ModelInfoList, TModelCriterion::AICc), c.Best);
  if (c.Protein) {
    EXPECT_EQ((*A->ModelInfoList)[63]->ModelName, "Poisson+G+I+F");
  } else {
    EXPECT_EQ((*A->ModelInfoList)[5]->ModelName, "TN93+I");
    EXPECT_EQ((*A->ModelInfoList)[23]->ModelName, "JC+G+I");
  }
  EXPECT_EQ(Progress.RegisteredCount(), 0u);
  EXPECT_EQ(Progress.Thread, nullptr);  // the pool is not left registered
}

INSTANTIATE_TEST_SUITE_P(Simulated, AnalyzerFullSelection,
                         ::testing::Values(TSelectionCase{"sim_hky_g", false, 24, "HKY+G"},
                                           TSelectionCase{"sim_wag_g", true, 64, "WAG+G"}),
                         [](const auto& Info) { return std::string(Info.param.Protein ? "Protein" : "Nucleotide"); });

// Site patterns weighted by a table fit as the expanded alignment does: every
// column counted twice against the alignment with each column written twice.
TEST(AnalyzerModelTest, WeightedPatternsFitAsTheExpandedAlignment) {
  const TData Data = LoadData("sim_hky_g");
  TData Doubled;
  Doubled.Tree = Data.Tree->Clone();
  for (int32_t i = 0; i < Data.Aln.Seqs.Count(); ++i) {
    std::string s;
    for (char ch : Data.Aln.Seqs[i]) s += std::string(2, ch);
    Doubled.Aln.Seqs.Add(s);
  }
  const int32_t L = static_cast<int32_t>(Data.Aln.Seqs[0].size());
  PArrayOfInt Weights(static_cast<size_t>(L) + 1, 2);
  Weights[0] = 0;

  auto Candidates = [] {
    std::vector<std::unique_ptr<TGammaRateVariationModel>> M;
    M.push_back(std::make_unique<THKYModel>(0.0L, true, 4));
    M.push_back(std::make_unique<TJCModel>(0.0L, false, 1));
    return M;
  };
  auto Plain = MakeAnalyzer(Doubled, true);
  auto PlainModels = Candidates();
  Plain->TestDNAModels(true, {PlainModels[0].get(), PlainModels[1].get()}, 2);

  auto Weighted = MakeAnalyzer(Data, true);
  Weighted->UsesBootTable = true;
  Weighted->BootTable = &Weights;
  Weighted->BootTableNoOfSites = 2 * L;
  TStoppableProgress Progress;
  Weighted->ProgressDlg = &Progress;
  auto WeightedModels = Candidates();
  Weighted->TestDNAModels(true, {WeightedModels[0].get(), WeightedModels[1].get()}, 2);

  for (int32_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const TModelInfo& P = *(*Plain->ModelInfoList)[i];
    const TModelInfo& W = *(*Weighted->ModelInfoList)[i];
    EXPECT_EQ(W.ModelName, P.ModelName);
    // Both fits stop within their gain tolerance (|lnL| x 1e-8 per round).
    EXPECT_NEAR(W.LnL, P.LnL, 0.01);
    EXPECT_EQ(W.NoOfSamples, P.NoOfSamples);
    EXPECT_EQ(WeightedModels[static_cast<size_t>(i)]->BootTable(), &Weights);
  }
  // The caller's candidates are alive and registered nowhere.
  EXPECT_EQ(Progress.RegisteredCount(), 0u);
}

// Without a tree of its own the analyzer fits on the neighbor-joining tree
// for model tests in the form of the data type.
TEST(AnalyzerModelTest, WithoutATreeTheNeighborJoiningTreeOfTheDataTypeIsUsed) {
  for (bool Protein : {false, true}) {
    SCOPED_TRACE(Protein ? "protein" : "DNA");
    const TData Data = LoadData(Protein ? "sim_wag_g" : "woodmouse");
    auto Candidate = [&]() -> std::unique_ptr<TGammaRateVariationModel> {
      if (Protein) return std::make_unique<TPoissonModel>(0.0L, false, false, 1);
      return std::make_unique<TJCModel>(0.0L, false, 1);
    };
    auto NoTree = MakeAnalyzer(Data, false);
    auto M1 = Candidate();
    if (Protein)
      NoTree->TestProteinModels(true, {M1.get()}, 1);
    else
      NoTree->TestDNAModels(true, {M1.get()}, 1);
    EXPECT_FALSE(NoTree->InitTree);

    auto OnNJ = MakeAnalyzer(Data, false);
    OnNJ->InitTree = OnNJ->MakeNJTreeForModelTestOrLBSParamsEstimation(!Protein);
    auto M2 = Candidate();
    if (Protein)
      OnNJ->TestProteinModels(true, {M2.get()}, 1);
    else
      OnNJ->TestDNAModels(true, {M2.get()}, 1);
    EXPECT_EQ((*NoTree->ModelInfoList)[0]->LnL, (*OnNJ->ModelInfoList)[0]->LnL);
    EXPECT_LT((*NoTree->ModelInfoList)[0]->LnL, 0.0);
  }
}

TEST(AnalyzerModelTest, StoppedRunAbortsAndKeepsTheFitsMade) {
  const TData Data = LoadData("woodmouse");
  auto A = MakeAnalyzer(Data, true);
  TStoppableProgress Progress;
  int32_t Rows = 0;  // stop is answered from the sixth progress row on
  Progress.StopWhen = [&](const std::string&, const std::string&) { return ++Rows >= 6; };
  TZOVAThread Caller;  // stands for the model-test thread registered before
  Progress.SetThread(&Caller);
  A->ProgressDlg = &Progress;
  try {
    A->TestDNAModels(2);
    FAIL() << "no abort";
  } catch (const EAbort& E) {
    EXPECT_STREQ(E.what(), "model selection analysis cancelled");
  }
  EXPECT_TRUE(A->IsCancelled.load());
  EXPECT_GE(A->NumModelsEvaluated(), 1);
  EXPECT_LT(A->NumModelsEvaluated(), 24);
  EXPECT_EQ(A->ModelInfoList->Count(), 24);
  EXPECT_EQ(Progress.Thread, &Caller);
}

TEST(AnalyzerModelTest, FailedFitRaisesThePoolsLog) {
  class TFailing : public TJCModel {
   public:
    TFailing() : TJCModel(0.0L, false, 1) {}
    void SetParamsFromSeqs(const TStringList&) override { throw EZovaError("no estimate for this candidate"); }
  };
  const TData Data = LoadData("woodmouse");
  auto A = MakeAnalyzer(Data, true);
  // Handed over: the analyzer frees them.
  TGammaRateVariationModelArray Models = {new TJCModel(0.0L, false, 1), new TFailing()};
  try {
    A->TestDNAModels(false, Models, 1);
    FAIL() << "no error";
  } catch (const EAbort&) {
    FAIL() << "a failure is not a cancellation";
  } catch (const EZovaError& E) {
    EXPECT_EQ(std::string(E.what()), "no estimate for this candidate");
  }
  EXPECT_FALSE(A->IsCancelled.load());
  EXPECT_EQ(A->NumModelsEvaluated(), 1);
  EXPECT_THROW(A->TestDNAModels(true, {}, 1), EZovaError);
}

}  // namespace
}  // namespace zova
