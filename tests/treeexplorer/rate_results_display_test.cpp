// Likelihood results without a tree: the position-by-position rates against
// IQ-TREE 2's --rate output, the table's layout, the output choice, and the
// model-selection page that says why it cannot be shown.

#include "treeexplorer/rate_results_display.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <sstream>

#include "analysis/analysis_info.h"
#include "analysis/progress/runtime_progress.h"
#include "likelihood/hky_model.h"
#include "mlanalysis/ml_analyzer_fixtures.h"
#include "mlanalysis/ml_fixtures.h"
#include "platform/recording_dialogs.h"
#include "results/result_recorders.h"
#include "results/tables/results_exporters.h"
#include "table_writer/excel_write.h"
#include "trees/tree_list.h"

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

// With a timed user tree, absolute rates divide the substitutions a site
// had along the fitted tree by the time the timed tree spans: per site,
// relative rate x sum of fitted branch lengths / root height x 1,000. The
// display used to be given no time and wrote a column of zeros.
TEST(SiteRates, ATimedUserTreeGivesAbsoluteRatesPerThousandTimeUnits) {
  TScopedRecordingDialogs dialogs;
  test::TRecordingResultDisplay display;
  const auto previous = SetResultOutputPrompt([](std::string&, bool) { return EXtext; });
  TStringList seqs = mltest::TenTaxaDna();
  auto info = std::make_unique<TAnalysisInfo>();
  info->MyMLAnalyzer = test::FixedAnalyzer(seqs, *mltest::ReadTree(mltest::TenTaxaNewick(), mltest::TenTaxaNames()),
                                           std::make_unique<THKYModel>(0.5, false, 4));
  info->MyOtuNames.Assign(mltest::TenTaxaNames());
  // The fitted tree: ten branches of 0.1 and eight of 0.05, 1.4 in all.
  auto fitted = std::make_unique<TTreeList>();
  ASSERT_TRUE(fitted->ImportFromNewick(
      "((((t1:0.1,t2:0.1):0.05,t3:0.1):0.05,(t4:0.1,t5:0.1):0.05):0.05,((t6:0.1,t7:0.1):0.05,(t8:0.1,(t9:0.1,t10:0.1):"
      "0.05):0.05):0.05);",
      &info->MyOtuNames));
  info->SetMyOriTreeList(std::move(fitted));
  // The timed tree: every tip 20 time units from the root.
  info->MyUserNewickTree =
      "((((t1:5,t2:5):5,t3:10):5,(t4:10,t5:10):5):5,((t6:10,t7:10):10,(t8:10,(t9:5,t10:5):5):10):0);";
  info->TreeContainsTimes = true;
  ShowSiteRateResults(std::move(info));
  SetResultOutputPrompt(previous);
  ASSERT_EQ(display.TextPages.size(), 1u);
  const std::vector<std::string>& lines = display.TextPages[0].Lines;
  ASSERT_GT(lines.size(), 5u);
  EXPECT_EQ(lines[3].rfind("Site No.,\"Abs. Rate (x 1,000)\",Rel. Rate,", 0), 0u) << lines[3];
  size_t rows = 0;
  for (size_t r = 4; r < lines.size() && !lines[r].empty() && std::isdigit(static_cast<unsigned char>(lines[r][0]));
       ++r) {
    std::istringstream row(lines[r]);
    std::string site, absRate, relRate;
    std::getline(row, site, ',');
    std::getline(row, absRate, ',');
    std::getline(row, relRate, ',');
    EXPECT_NEAR(std::stod(absRate), std::stod(relRate) * 1.4 / 20 * 1000, 1e-6 * std::stod(absRate) + 1e-9) << lines[r];
    ++rows;
  }
  EXPECT_EQ(rows, seqs.Get(0).size());
  EXPECT_TRUE(dialogs.Shown().empty());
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

// The clock-test text, worked by hand: lnL -1234.567 with the clock (12
// parameters) and -1230.123 without (17), so chi-square = 2 x 4.444 = 8.888. Without the optional sentences the note
// keeps both full stops around where they would stand.
TEST(ClockTestText, TheTableAndItsNoteAsTheyArePrinted) {
  TClockTestValues v;
  v.LogLikelihoodWithClock = "-1234.567";
  v.LogLikelihoodWithoutClock = "-1230.123";
  v.ParametersOfClockModel = 12;
  v.ParametersOfNoClockModel = 17;
  v.GammaWithClock = "1.2346";
  v.GammaWithoutClock = "0.5";
  v.InvarWithClock = "0.25";
  v.InvarWithoutClock = "0.125";
  const std::string head = "The null hypothesis of equal evolutionary rates throughout the tree was ";
  struct TCase {
    bool Gamma, Invar;
    const char* P;
    std::vector<std::string> Lines;
  } cases[] = {
      {false, false, "0.05",
       {"                     lnL Params   Gamma Invariant", "With_Clock     -1234.567     12     n/a       n/a",
        "Without_Clock  -1230.123     17     n/a       n/a",
        "NOTE.-- The molecular clock test was performed by comparing the ML value for the given topology with and "
        "without the molecular clock constraints under the HKY model.. " +
            head +
            "not rejected at a 5% significance level(P = 5.0000E-002, chi-square = 8.8880E+000, df = 8)."}},
      {true, true, "0.0049999",
       {"                     lnL Params   Gamma Invariant", "With_Clock     -1234.567     12   1.235     0.250",
        "Without_Clock  -1230.123     17   0.500     0.125",
        "NOTE.-- The molecular clock test was performed by comparing the ML value for the given topology with and "
        "without the molecular clock constraints under the HKY model. Differences in evolutionary rates among sites "
        "were modeled using a discrete Gamma (G) distribution (shape parameter shown) and allowed for invariant (I) "
        "sites to exist  (Estimate of invariant sites is shown. " +
            head + "rejected at a 5% significance level(P = 4.9999E-003, chi-square = 8.8880E+000, df = 8)."}},
  };
  for (const auto& c : cases) {
    v.HasGamma = c.Gamma;
    v.HasInvar = c.Invar;
    const auto lines = MakeClockTestSummary(v, c.P, "HKY model", "8");
    ASSERT_EQ(lines.size(), c.Lines.size());
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], c.Lines[i]) << c.P << " line " << i;
  }
  v.LogLikelihoodWithClock = "-12x";
  EXPECT_THROW(MakeClockTestSummary(v, "0.5", "HKY", "1"), EConvertError);
}

TEST(ClockTestText, AResultWithoutItsTwoFitsIsReportedNotShown) {
  TScopedRecordingDialogs dialogs;
  auto info = std::make_unique<TAnalysisInfo>();
  ShowClockTestResults(std::move(info));
  ASSERT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_NE(dialogs.Shown()[0].Msg.find("likelihood analyzer"), std::string::npos) << dialogs.Shown()[0].Msg;
}

}  // namespace
}  // namespace zova
