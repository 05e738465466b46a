// Fit records and criteria against hand computations, and the standard
// candidate lists.

#include "mlanalysis/model_fit_record.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "common/string_list.h"
#include "likelihood/aa_empirical_model.h"
#include "likelihood/gtr_model.h"
#include "likelihood/jc_model.h"
#include "likelihood/k2_model.h"
#include "likelihood/model_info.h"
#include "mlanalysis/model_candidates.h"

namespace zova {
namespace {

// Checks how a model, a log likelihood and a taxon count become a fit record, how such records are
// ranked, and in which order the candidate models are built. No tree is fitted: the log likelihood
// is passed in as a constant, so the expected criteria depend only on the parameter count and the
// sample size of the small alignments below. The ranking test skips the models and writes its
// records by hand. The candidate tests compare names as the models themselves report them.
TStringList Lines(std::initializer_list<const char*> Items) {
  TStringList L;
  for (const char* s : Items) L.Add(s);
  return L;
}

// Four taxa without gaps or ambiguities: N = 4 x 10 = 40 observed bases,
// 4 x 5 = 20 residues.
const TStringList& Dna() {
  static const TStringList S = Lines({"ACGTACGTAC", "ACGTACGTAA", "ACGAACGTCC", "TCGTAGGTAC"});
  return S;
}
const TStringList& Protein() {
  static const TStringList S = Lines({"ARNDC", "ARNDA", "RRNDC", "ARQDG"});
  return S;
}

// Name is also the expected ModelName, so it must spell the variant suffixes in the model's own
// order. Make is a plain function pointer, which only lambdas without captures convert to.
struct TRecordCase {
  const char* Name;
  std::unique_ptr<TGammaRateVariationModel> (*Make)();
  bool IsProtein;
  int32_t k;
  int64_t N;
  double AICc;  // NaN: no value
  double BIC;
};

// lnL -100 on a 4-taxon tree (5 branch lengths). Hand values:
// AICc = 2k + 200 + 2k(k+1)/(N-k-1), BIC = k ln N + 200.
TEST(ModelFitRecord, CriteriaAndParameterCountsMatchHandValues) {
  const double NaN = std::nan("");
  const TRecordCase Cases[] = {
      {"JC", [] { return std::unique_ptr<TGammaRateVariationModel>(new TJCModel(0, false, 1)); }, false, 5, 40,
       210.0 + 60.0 / 34.0, 5 * std::log(40.0) + 200.0},
      {"K2+I", [] { return std::unique_ptr<TGammaRateVariationModel>(new TK2Model(0, true, 1)); }, false, 7, 40, 217.5,
       7 * std::log(40.0) + 200.0},
      {"GTR+G+I", [] { return std::unique_ptr<TGammaRateVariationModel>(new TGTRModel(0, true, 4)); }, false, 15, 40,
       250.0, 15 * std::log(40.0) + 200.0},
      // 5 + 1 (G) + 1 (I) + 19 (+F) = 26 parameters for 20 residues.
      {"WAG+G+I+F", [] { return std::unique_ptr<TGammaRateVariationModel>(new TWAGModel(0, true, true, 4)); }, true, 26,
       20, NaN, 26 * std::log(20.0) + 200.0},
      {"WAG+G", [] { return std::unique_ptr<TGammaRateVariationModel>(new TWAGModel(0, false, false, 4)); }, true, 6,
       20, 12.0 + 200.0 + 84.0 / 13.0, 6 * std::log(20.0) + 200.0},
      {"WAG", [] { return std::unique_ptr<TGammaRateVariationModel>(new TWAGModel(0, false, false, 1)); }, true, 5, 20,
       10.0 + 200.0 + 60.0 / 14.0, 5 * std::log(20.0) + 200.0},
  };
  for (const TRecordCase& c : Cases) {
    SCOPED_TRACE(c.Name);
    auto M = c.Make();
    // The sample count checked next comes from these sequences, so they must be set before the
    // record is filled.
    M->SetParamsFromSeqs(c.IsProtein ? Protein() : Dna());
    ASSERT_EQ(M->NoOfSamples(), c.N);
    TModelInfo MI;
    FillModelFitRecord(MI, *M, -100.0L, 4);
    EXPECT_EQ(MI.ModelName, c.Name);
    // A record filled again (a refitted candidate) names the model once.
    FillModelFitRecord(MI, *M, -100.0L, 4);
    EXPECT_EQ(MI.ModelName, c.Name);
    EXPECT_EQ(MI.NoOfParams, c.k);
    EXPECT_DOUBLE_EQ(MI.LnL, -100.0);
    // NaN compares unequal to everything, itself included, so the missing value needs a test of
    // its own.
    if (std::isnan(c.AICc))
      EXPECT_TRUE(std::isnan(MI.AICc)) << MI.AICc;
    else
      EXPECT_NEAR(MI.AICc, c.AICc, 1e-9);
    EXPECT_NEAR(MI.BIC, c.BIC, 1e-9);
  }
}

// Each row must sum to zero, the diagonal balancing the other rates, and the off-diagonal rates
// must sum to 1 over the whole matrix, without weighting by frequencies.
TEST(ModelFitRecord, RateMatrixIsNormalisedOverTheModelsStates) {
  for (bool IsProtein : {false, true}) {
    SCOPED_TRACE(IsProtein ? "protein" : "DNA");
    std::unique_ptr<TGammaRateVariationModel> M;
    if (IsProtein)
      M = std::make_unique<TWAGModel>(0, false, false, 1);
    else
      M = std::make_unique<TJCModel>(0, false, 1);
    M->SetParamsFromSeqs(IsProtein ? Protein() : Dna());
    TModelInfo MI;
    FillModelFitRecord(MI, *M, -50.0L, 4);
    // Only the block of the model's own states is read, 4 x 4 for DNA and 20 x 20 for protein.
    const size_t s = IsProtein ? 20 : 4;
    double OffDiagonal = 0.0;
    for (size_t i = 0; i < s; ++i) {
      double Row = 0.0;
      for (size_t j = 0; j < s; ++j) {
        Row += MI.Matrix[i][j];
        if (i != j) {
          OffDiagonal += MI.Matrix[i][j];
          EXPECT_GT(MI.Matrix[i][j], 0.0);
        }
      }
      EXPECT_NEAR(Row, 0.0, 1e-12) << "row " << i;
    }
    EXPECT_NEAR(OffDiagonal, 1.0, 1e-12);
    if (!IsProtein) {  // JC: twelve equal rates
      EXPECT_NEAR(MI.Matrix[0][1], 1.0 / 12.0, 1e-12);
      // The diagonal is minus the three other rates of its row: -3/12 = -0.25.
      EXPECT_NEAR(MI.Matrix[3][3], -0.25, 1e-12);
    }
  }
}

TEST(ModelFitRecord, RankingFollowsEachCriterionWithMissingValuesLast) {
  // (lnL, k, AICc, BIC): AIC = 2k - 2lnL gives 210, 204, 212, 206.
  auto Make = [](double LnL, int32_t k, double AICc, double BIC) {
    auto MI = std::make_unique<TModelInfo>();
    MI->LnL = LnL;
    MI->NoOfParams = k;
    MI->AICc = AICc;
    MI->BIC = BIC;
    return MI;
  };
  // Own keeps the records alive while Infos refers to them by raw pointer.
  std::vector<std::unique_ptr<TModelInfo>> Own;
  Own.push_back(Make(-100, 5, 215.0, 230.0));
  Own.push_back(Make(-100, 2, std::nan(""), 210.0));
  Own.push_back(Make(-96, 10, 214.0, 250.0));
  Own.push_back(Make(-100, 3, 213.0, 210.0));  // same BIC as record 1: index order
  std::vector<const TModelInfo*> Infos;
  for (auto& p : Own) Infos.push_back(p.get());
  // The null entry takes index 4, which no expected ranking contains: null records are left out,
  // whereas a NaN value is still ranked, at the end.
  Infos.push_back(nullptr);
  EXPECT_EQ(RankModels(Infos, TModelCriterion::BIC), (std::vector<int32_t>{1, 3, 0, 2}));
  // AICc orders 213, 214, 215 as records 3, 2, 0; record 1 has no value and comes last, although
  // BIC and AIC both put it first.
  EXPECT_EQ(RankModels(Infos, TModelCriterion::AICc), (std::vector<int32_t>{3, 2, 0, 1}));
  EXPECT_EQ(RankModels(Infos, TModelCriterion::AIC), (std::vector<int32_t>{1, 3, 0, 2}));
  EXPECT_DOUBLE_EQ(CriterionValue(*Infos[2], TModelCriterion::AIC), 212.0);
}

// Each model writes into a fresh record, so no name can carry over from the model before it.
std::vector<std::string> Names(const std::vector<std::unique_ptr<TGammaRateVariationModel>>& Models) {
  std::vector<std::string> Out;
  for (const auto& M : Models) {
    TModelInfo MI;
    M->GetInfo(&MI);
    Out.push_back(MI.ModelName);
  }
  return Out;
}

TEST(ModelCandidates, NucleotideListInItsIndexOrder) {
  const auto Models = MakeDNACandidateModels(5);
  const std::vector<std::string> Expected = {"GTR", "GTR+I", "GTR+G", "GTR+G+I", "TN93", "TN93+I", "TN93+G", "TN93+G+I",
                                             "HKY", "HKY+I", "HKY+G", "HKY+G+I", "T92",  "T92+I",  "T92+G",  "T92+G+I",
                                             "K2",  "K2+I",  "K2+G",  "K2+G+I",  "JC",   "JC+I",   "JC+G",   "JC+G+I"};
  EXPECT_EQ(Names(Models), Expected);
  for (const auto& M : Models) {
    // A model with several rate categories must have exactly the 5 asked for, any other exactly 1.
    EXPECT_EQ(M->NoOfRates() > 1 ? 5 : 1, M->NoOfRates());
    EXPECT_FALSE(M->FixedGamma());  // shape 0: estimated
  }
}

TEST(ModelCandidates, ProteinListInItsIndexOrder) {
  const auto Models = MakeProteinCandidateModels(4);
  // Stops here on a wrong size, since the loops below index up to 63 without a check.
  ASSERT_EQ(Models.size(), 64u);
  const char* Classes[] = {"Dayhoff", "JTT", "WAG", "LG", "mtREV24", "cpREV", "rtREV", "Poisson"};
  const char* Variants[] = {"", "+I", "+G", "+G+I", "+F", "+I+F", "+G+F", "+G+I+F"};
  const auto Got = Names(Models);
  // The variant index works like three bits: 1 for +I, 2 for +G, 4 for +F. LG+G+F is thus at 3*8 +
  // 6 = 30.
  for (size_t c = 0; c < 8; ++c)
    for (size_t v = 0; v < 8; ++v) EXPECT_EQ(Got[c * 8 + v], std::string(Classes[c]) + Variants[v]);
  EXPECT_EQ(Got[63], "Poisson+G+I+F");
  EXPECT_EQ(Models[63]->NoOfRates(), 4);
}

}  // namespace
}  // namespace zova
