// Likelihood results without a tree: the position-by-position rates against
// IQ-TREE 2's --rate output, the table's layout, the output choice, and the
// model-selection page that says why it cannot be shown.

#include "treeexplorer/rate_results_display.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "analysis/analysis_info.h"
#include "analysis/progress/runtime_progress.h"
#include "likelihood/hky_model.h"
#include "mlanalysis/ml_analyzer_fixtures.h"
#include "mlanalysis/ml_fixtures.h"
#include "platform/recording_dialogs.h"
#include "results/table_writer/excel_write.h"
#include "results/tables/results_exporters.h"

namespace zova {
namespace {

// IQ-TREE 2 --rate on the fixed Laurasiatherian tree with its fitted HKY+G4
// (tests/fixtures/likelihood/tree/make_iqtree_fixtures.sh): per site the
// posterior mean rate and the most probable category.
TEST(SiteRates, PosteriorMeanRatesAndCategoriesEqualIqTrees) {
  const mltest::TAlignment data = mltest::ReadFasta("laurasiatherian.fasta");
  const auto tree = mltest::ReadTree(mltest::ReadText("laurasiatherian_hky_g4.treefile"), data.Names);
  auto model = std::make_unique<THKYModel>(0.3446, false, 4);
  model->SetParamsFromSeqs(data.Seqs);
  // The printed frequencies add up to 1.0001; IQ-TREE's own add up to one.
  model->SetFreqs(0.3322L / 1.0001L, 0.2647L / 1.0001L, 0.1991L / 1.0001L, 0.2041L / 1.0001L);
  model->SetParams(7.0364);
  model->SetGamma(0.3446);
  auto analyzer = test::FixedAnalyzer(data.Seqs, *tree, std::move(model));
  const TSiteRateTable t = ComputeSiteRates(*analyzer, {}, false, 0, 0);
  ASSERT_EQ(t.Rows.size(), 3179u);
  EXPECT_EQ(t.Categories, 4);
  EXPECT_FALSE(t.HasInvar);
  std::ifstream in(test::TreeFixturePath("laurasiatherian_hky_g4.rate"));
  std::string line;
  std::getline(in, line);
  int32_t sameCategory = 0, sameRate = 0;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    int32_t site, cat;
    double rate, catRate;
    s >> site >> rate >> cat >> catRate;
    const TSiteRateRow& row = t.Rows[static_cast<size_t>(site - 1)];
    EXPECT_EQ(row.SiteNo, site);
    // Where the printed parameters tip a near tie, the two categories'
    // posteriors are within a hundredth.
    if (row.BestCategory + 1 == cat ||
        row.Probs[static_cast<size_t>(row.BestCategory)] - row.Probs[static_cast<size_t>(cat - 1)] < 0.01)
      ++sameCategory;
    // The parameters come with four decimals, the rates with five.
    if (std::fabs(row.RelRate * t.Mean - rate) < 1e-3) ++sameRate;
  }
  EXPECT_EQ(sameCategory, 3179);
  EXPECT_EQ(sameRate, 3179);
  // The rates of equal-probability categories average to one.
  double mean = 0;
  for (double r : t.CategoryRates) mean += r / 4;
  EXPECT_NEAR(mean, 1.0, 1e-9);

  // The table: title, the categories header, the column names, one row per site.
  TExcelWrite w(nullptr, "Rates");
  w.SetIsExcelOutput(true);
  WriteSiteRateTable(t, w);
  const auto csv = w.GetCSVList();
  ASSERT_EQ(csv->Count(), 4 + 3179);
  EXPECT_EQ((*csv)[0].rfind("Position-by-Position Rates", 0), 0u);
  EXPECT_NE((*csv)[1].find("Gamma Categories"), std::string::npos);
  EXPECT_EQ((*csv)[2].rfind(",,#1,#2,#3,#4", 0), 0u) << (*csv)[2] << " (no Invar column without +I)";
  EXPECT_EQ((*csv)[3].rfind("Site No.,Rel. Rate,", 0), 0u) << (*csv)[3];
}

TEST(SiteRates, TheOutputChoiceDecidesAndCancelWritesNothing) {
  TScopedRecordingDialogs dialogs;
  int asked = 0;
  bool noXls = false;
  const auto previous = SetResultOutputPrompt([&](std::string&, bool NoXls) {
    ++asked;
    noXls = NoXls;
    return EXnone;
  });
  TStringList seqs = mltest::TenTaxaDna();
  auto info = std::make_unique<TAnalysisInfo>();
  info->MyMLAnalyzer = test::FixedAnalyzer(seqs, *mltest::ReadTree(mltest::TenTaxaNewick(), mltest::TenTaxaNames()),
                                           std::make_unique<THKYModel>(0.5, false, 4));
  info->NoOfSites = 32761;
  ShowSiteRateResults(std::move(info));
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(noXls) << "no XLS for 32,761 sites";
  EXPECT_TRUE(dialogs.Shown().empty());
  SetResultOutputPrompt(previous);
}

// A launched run's descriptor owns its progress window; the pages without a
// tree used to free it behind the descriptor's back, and the descriptor freed
// it again when it went (the application crashed after every model test).
TEST(ModelTestDisplay, TheRunsOwnProgressWindowIsFreedOnce) {
  TScopedRecordingDialogs dialogs;
  class TStubPresenter : public IModelTestPresenter {
   public:
    std::unique_ptr<TMatrixExport> TakeMatrixExport() override { return nullptr; }
    std::string CaptionHtml() override { return "<p>models</p>"; }
  };
  const auto previous = SetModelTestPresenterFactory(
      [](TAnalysisInfo&) -> std::unique_ptr<IModelTestPresenter> { return std::make_unique<TStubPresenter>(); });
  auto info = std::make_unique<TAnalysisInfo>();
  info->SetOwnedARP(std::make_unique<TRuntimeProgress>());
  ShowModelTestResults(*info, EXnone, "");
  EXPECT_EQ(info->GetARP(), nullptr);
  EXPECT_FALSE(info->OwnsARP());
  if (info->OwnsARP()) (void)info->ReleaseARP().release();  // already freed: do not free it twice here
  info.reset();
  EXPECT_TRUE(dialogs.Shown().empty());
  SetModelTestPresenterFactory(previous);
}

TEST(ModelTestDisplay, AFailedDisplaySaysSo) {
  TScopedRecordingDialogs dialogs;
  TAnalysisInfo info;
  const auto previous = SetModelTestPresenterFactory({});
  ShowModelTestResults(info, EXnone, "");
  ASSERT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_EQ(dialogs.Shown()[0].Msg.rfind("The model selection results could not be displayed: ", 0), 0u);
  SetModelTestPresenterFactory(
      [](TAnalysisInfo&) -> std::unique_ptr<IModelTestPresenter> { throw EZovaError("the table could not be built"); });
  dialogs.Clear();
  ShowModelTestResults(info, EXnone, "");
  ASSERT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_NE(dialogs.Shown()[0].Msg.find("the table could not be built"), std::string::npos);
  SetModelTestPresenterFactory(previous);
}

}  // namespace
}  // namespace zova
