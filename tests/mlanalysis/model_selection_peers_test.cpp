// Model selection against IQ-TREE 2's ModelFinder on the same fixed trees
// (tests/fixtures/mlanalysis/model_selection, make_model_selection_iqtree.sh):
// on a few candidates of Laurasiatherian and chloroplast (the full lists take
// minutes; bench_ml_model_test runs them), every candidate's log likelihood is
// within 0.05 of IQ-TREE's fit of it (the fit table of the likelihood
// fixtures), and the BIC chooses the model that ModelFinder chooses from its
// whole list.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "likelihood/aa_empirical_model.h"
#include "likelihood/gtr_model.h"
#include "likelihood/hky_model.h"
#include "likelihood/tn93_model.h"
#include "mlanalysis/ml_fixtures.h"
#include "mlanalysis/ml_test_data.h"
#include "mlanalysis/ml_tree_analyzer.h"
#include "mlanalysis/model_finder_fixtures.h"
#include "mlanalysis/model_fit_record.h"

namespace zova {
namespace {

struct TPeerSelection {
  const char* Data;
  bool Protein;
  const char* TestOnlyFile;
};

class SelectionAgainstModelFinder : public ::testing::TestWithParam<TPeerSelection> {};

}  // namespace

TEST_P(SelectionAgainstModelFinder, FitsAndChoiceAgree) {
  const TPeerSelection& c = GetParam();
  const mltest::TData Data = mltest::LoadData(c.Data);
  auto A = std::make_unique<TMLTreeAnalyzer>(std::make_unique<TStringList>(Data.Aln.Seqs), Data.Tree->Clone(),
                                             std::make_unique<THKYModel>(0.0L, false, 4));
  A->FNoOfRates = 4;
  // ModelFinder's choice with its nearest rivals of other families and rate
  // variation (the families the issue found short: cpREV +G+I).
  std::vector<std::unique_ptr<TGammaRateVariationModel>> M;
  if (c.Protein) {
    M.push_back(std::make_unique<TLGModel>(0.0L, true, false, 4));
    M.push_back(std::make_unique<TLGModel>(0.0L, false, false, 4));
    M.push_back(std::make_unique<TcpREVModel>(0.0L, true, false, 4));
  } else {
    M.push_back(std::make_unique<TGTRModel>(0.0L, true, 4));
    M.push_back(std::make_unique<TGTRModel>(0.0L, false, 4));
    M.push_back(std::make_unique<TTN93Model>(0.0L, true, 4));
    M.push_back(std::make_unique<THKYModel>(0.0L, true, 4));
  }
  TGammaRateVariationModelArray Models;
  for (auto& m : M) Models.push_back(m.get());
  if (c.Protein)
    A->TestProteinModels(true, Models, 4);
  else
    A->TestDNAModels(true, Models, 4);
  const TModelInfoList& List = *A->ModelInfoList;
  ASSERT_EQ(List.Count(), static_cast<int32_t>(M.size()));
  std::vector<const TModelInfo*> Infos;
  for (int32_t i = 0; i < List.Count(); ++i) {
    const TModelInfo& r = *List[i];
    Infos.push_back(&r);
    EXPECT_GT(r.LnL, mltest::IqTreeLnL(c.Data, test::IqTreeName(r.ModelName, false)) - 0.05) << r.ModelName;
  }
  const TModelInfo& Chosen = *List[RankModels(Infos, TModelCriterion::BIC).front()];
  EXPECT_EQ(test::IqTreeName(Chosen.ModelName, true), test::ModelFinderChoice(test::ReadModelFinder(c.TestOnlyFile)));
}

INSTANTIATE_TEST_SUITE_P(Peers, SelectionAgainstModelFinder,
                         ::testing::Values(TPeerSelection{"laurasiatherian", false, "laurasiatherian_testonly.txt"},
                                           TPeerSelection{"chloroplast", true, "chloroplast_testonly.txt"}),
                         [](const auto& Info) { return std::string(Info.param.Data); });

}  // namespace zova
