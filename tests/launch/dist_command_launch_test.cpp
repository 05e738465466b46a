// Distance commands from the dispatcher to the matrix window: pairwise
// p-distances of woodmouse with their standard errors against a hand count,
// the overall mean, a stop, the common-sites checks, the composite
// likelihood caption, and the values of the codon-based Z-test.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "analysis/process_pack.h"
#include "common/distance_matrix.h"
#include "common/string_utils.h"
#include "launch/dist_command_finalize.h"
#include "launch/dist_command_thread.h"
#include "launch/launch_test_support.h"
#include "results/caption_engine/legend_generator.h"

namespace zova::test {
namespace {

#define EXPECT_THROW_MESSAGE(Statement, Message)   \
  try {                                            \
    Statement;                                     \
    ADD_FAILURE() << #Statement " raised nothing"; \
  } catch (const std::exception& E) {              \
    EXPECT_STREQ(E.what(), Message);               \
  }

// The p-distance of two sequences and its analytical variance, over the
// sites where both hold A, C, G or T (pairwise deletion).
std::pair<double, double> HandPDistance(const std::string& A, const std::string& B) {
  auto Base = [](char c) {
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return c == 'A' || c == 'C' || c == 'G' || c == 'T';
  };
  int Compared = 0, Differing = 0;
  for (size_t s = 0; s < A.size(); ++s) {
    if (!Base(A[s]) || !Base(B[s])) continue;
    ++Compared;
    if (std::toupper(static_cast<unsigned char>(A[s])) != std::toupper(static_cast<unsigned char>(B[s]))) ++Differing;
  }
  const double p = static_cast<double>(Differing) / Compared;
  return {p, p * (1 - p) / Compared};
}

class DistCommandLaunch : public LaunchTest {
 protected:
  std::vector<std::pair<std::string, std::string>> Woodmouse() {
    std::vector<std::pair<std::string, std::string>> Seqs;
    std::ifstream In(std::string(ZOVA_TEST_DATA_DIR) + "/app/woodmouse.fas");
    std::string Line;
    while (std::getline(In, Line)) {
      if (Line.empty()) continue;
      if (Line[0] == '>')
        Seqs.push_back({Line.substr(1), {}});
      else
        Seqs.back().second += Line;
    }
    return Seqs;
  }
};

TEST_F(DistCommandLaunch, PairwisePDistancesOfWoodmouseEqualAHandCount) {
  LoadWoodmouse();
  Run({ppDistEst, ppPairTaxa}, {{"Model/Method", "p-distance"}, {"Variance Estimation Method", "Analytical method"}});
  ASSERT_EQ(Recorder.Matrices.size(), 1u) << (Messages().empty() ? "" : Messages().back());
  const TDistanceMatrixResult& R = *Recorder.Matrices[0];
  const TD_DisplayMatrix& M = *R.Data;
  EXPECT_EQ(M.FDisplayKind, gdPairwise);
  EXPECT_EQ(M.FValueLabel, "d");
  EXPECT_EQ(M.FStdErrLabel, "S.E.");
  EXPECT_EQ(R.WindowCaption.rfind("Z12: Pairwise Distances", 0), 0u) << R.WindowCaption;
  EXPECT_EQ(R.CaptionTemplate, "Distance_Matrix.htm");
  const auto Seqs = Woodmouse();
  ASSERT_EQ(M.NoOfTaxa(), static_cast<int32_t>(Seqs.size()));
  for (int32_t i = 1; i < M.NoOfTaxa(); ++i)
    for (int32_t j = 0; j < i; ++j) {
      ASSERT_EQ(M.GetTaxonName(i), Seqs[static_cast<size_t>(i)].first);
      const auto [p, v] = HandPDistance(Seqs[static_cast<size_t>(i)].second, Seqs[static_cast<size_t>(j)].second);
      EXPECT_NEAR(M.FNxNDist.Value(i, j), p, 1e-12) << i << "," << j;
      EXPECT_NEAR(M.FNxNStdErr.Value(i, j), std::sqrt(v), 1e-12) << i << "," << j;
    }
  // The caption generator of the data holds the distance template with the
  // options, the data and the analysis bound.
  const std::string Caption = Recorder.Matrices[0]->Data->LegendGenerator().GenerateLegend();
  EXPECT_NE(Caption.find("Estimates are shown below the diagonal"), std::string::npos) << Caption;
  EXPECT_NE(Caption.find("Estimates of Evolutionary Divergence between Sequences"), std::string::npos) << Caption;
  EXPECT_EQ(Caption.find("TLegendGenerator."), std::string::npos) << Caption;
  // The progress window went when the matrix window came.
  EXPECT_TRUE(AllProgressWindowsGone());
  EXPECT_TRUE(Messages().empty());
}

TEST_F(DistCommandLaunch, OverallMeanIsOneRowNamedOverall) {
  LoadWoodmouse();
  Run({ppDistEst, ppOverallMean}, {{"Model/Method", "p-distance"}, {"Variance Estimation Method", "None"}});
  ASSERT_EQ(Recorder.Matrices.size(), 1u) << (Messages().empty() ? "" : Messages().back());
  const TDistanceMatrixResult& R = *Recorder.Matrices[0];
  EXPECT_EQ(R.Data->FDisplayKind, gdOverallMean);
  ASSERT_EQ(R.Data->NoOfGps(), 1);
  EXPECT_EQ(R.Data->GetGpName(0), "Overall");
  EXPECT_TRUE(R.Data->DistOnly());
  EXPECT_EQ(R.ExportOptions, (TMatrixExportOptionsSet{meCsv, meExcel, meText}));
  const auto Seqs = Woodmouse();
  double Sum = 0;
  int Pairs = 0;
  for (size_t i = 1; i < Seqs.size(); ++i)
    for (size_t j = 0; j < i; ++j, ++Pairs) Sum += HandPDistance(Seqs[i].second, Seqs[j].second).first;
  // The mean over the pairs of the per-pair p-distances.
  EXPECT_NEAR(R.Data->F1xNDist[0], Sum / Pairs, 1e-3);
}

TEST_F(DistCommandLaunch, AWorkflowStepKeepsItsResultForTheWorkflowToShow) {
  LoadWoodmouse();
  struct TElement : IWorkflowElement {
    TWorkflowElementFinishedCallBack ElementFinishedCallback() const override {
      return [this](void* Output) { Got.reset(static_cast<TAnalysisInfo*>(Output)); };
    }
    mutable std::unique_ptr<TAnalysisInfo> Got;
  } Element;
  // The step's options as the workflow keeps them (saved from the options
  // dialog when the workflow was built); a running step shows no dialog.
  TAnalysisPrefs Saved((Scratch.Path() / "StepSettings.json").string());
  Saved.SetOperation(dtdoPairwiseDist);
  Saved.SetIsNuc(true);
  Saved.SetNumSites(965);
  Saved.InitSettings();
  ASSERT_EQ(ApplyChoices(Saved, {{"Model/Method", "p-distance"}, {"Variance Estimation Method", "Analytical method"}}),
            mrOk);
  // The step's request lives as long as the workflow.
  TProcessPack Pack;
  // The workflow reads them back from the options file as name=value pairs.
  for (const std::string& Line : Saved.GenerateZaoFile()) {
    const size_t Eq = Line.find(" = ");
    if (Line.empty() || Line[0] == ';' || Eq == std::string::npos) continue;
    Pack.AddKeyValuePairSetting(Trim(Line.substr(0, Eq)), Trim(Line.substr(Eq + 3)));
  }
  Pack.AddProcessType(ppDistEst);
  Pack.AddProcessType(ppPairTaxa);
  Pack.IsWorkflowPack = true;
  Pack.WorkflowElement = &Element;
  Pack.PerformAnalysis();
  ASSERT_TRUE(WaitUntil([&] { return Element.Got != nullptr || !Messages().empty(); }, 30000));
  ASSERT_TRUE(Element.Got) << Messages().front();
  EXPECT_EQ(Dialog->ShowCount(), 0);
  // Nothing was shown, the progress window went, the result waits in the descriptor.
  EXPECT_TRUE(Recorder.Matrices.empty());
  EXPECT_TRUE(AllProgressWindowsGone());
  TAnalysisInfo& Info = *Element.Got;
  auto* Wrapper = dynamic_cast<TDistCommandResultsWrapper*>(Info.WorkflowResults.get());
  ASSERT_NE(Wrapper, nullptr);
  EXPECT_EQ(Wrapper->Kind, dtdoPairwiseDist);
  // The matrix as text in the own distance format, 8 decimal places.
  const std::string Text = Wrapper->ExportText.Text();
  EXPECT_EQ(Text.rfind("#zova", 0), 0u) << Text;
  const auto Seqs = Woodmouse();
  const double p10 = HandPDistance(Seqs[1].second, Seqs[0].second).first;
  EXPECT_NE(Text.find(fmt::format("{:.8f}", p10)), std::string::npos) << p10 << "\n" << Text;
  // The workflow's output element shows it later, in the matrix window.
  ShowDistCalculationResults(Info);
  ASSERT_EQ(Recorder.Matrices.size(), 1u);
  EXPECT_EQ(Recorder.Matrices[0]->Data->NoOfTaxa(), 15);
  EXPECT_THROW_MESSAGE(ShowDistCalculationResults(Info), "missing required TDistCommandResultsWrapper");
  TAnalysisInfo Empty;
  EXPECT_THROW_MESSAGE(ShowDistCalculationResults(Empty), "missing required TDistCommandResultsWrapper");
  Empty.WorkflowResults = std::make_unique<IAnalysisEngine>();
  EXPECT_THROW_MESSAGE(ShowDistCalculationResults(Empty), "invalid type cast for TDistCommandResultsWrapper");
}

TEST_F(DistCommandLaunch, AStopIsReportedAsAStop) {
  LoadWoodmouse();
  RunStoppedAtTheStart({ppDistEst, ppPairTaxa}, {{"Model/Method", "p-distance"}});
  ASSERT_TRUE(WaitUntil([&] { return !Messages().empty(); }, 30000));
  EXPECT_EQ(Messages(), (std::vector<std::string>{"Distance calculation was aborted"}));
  EXPECT_TRUE(Recorder.Matrices.empty());
  EXPECT_TRUE(AllProgressWindowsGone());
}

TEST_F(DistCommandLaunch, TooFewCommonSitesAreRefusedWithTheirText) {
  struct TCase {
    const char* Name;
    std::vector<TProcessType> Types;
    std::vector<std::pair<std::string, std::string>> Seqs;
    TOptionChoices Choices;
    std::string FirstLine;
  };
  const std::vector<std::pair<std::string, std::string>> NoneLeft = {
      {"a", "-CGTACGTAC"}, {"b", "A-GTACGTAC"}, {"c", "AC-TACGTAC"}, {"d", "ACG-ACGTAC"}, {"e", "ACGT-CGTAC"},
      {"f", "ACGTA-GTAC"}, {"g", "ACGTAC-TAC"}, {"h", "ACGTACG-AC"}, {"i", "ACGTACGT-C"}, {"j", "ACGTACGTA-"}};
  const std::vector<std::pair<std::string, std::string>> NineSites = {
      {"a", "ACGTACGTA"}, {"b", "ACGTACGTT"}, {"c", "ACGAACGTA"}, {"d", "ACGTTCGTA"}};
  const std::vector<TCase> Cases = {
      {"pairwise, complete deletion",
       {ppDistEst, ppPairTaxa},
       NoneLeft,
       {{"Gaps/Missing Data", "Complete deletion"}},
       "No common sites were found. \n If you selected the complete deletion option"},
      {"disparity index on nine sites",
       {ppEstDispIndex},
       NineSites,
       {},
       "Less than 10 common sites found! \n If you selected the complete deletion option"},
      {"composite likelihood on nine sites",
       {ppSubPatternEstMCL},
       NineSites,
       {},
       "Less than 10 common sites found!  If you selected the complete deletion option"},
  };
  for (const TCase& c : Cases) {
    SCOPED_TRACE(c.Name);
    LoadSequences(c.Seqs);
    Dialogs.Clear();
    Run(c.Types, c.Choices, 10000);
    ASSERT_FALSE(Messages().empty());
    EXPECT_EQ(Messages().back().rfind(c.FirstLine, 0), 0u) << Messages().back();
    EXPECT_TRUE(Recorder.Matrices.empty());
    EXPECT_TRUE(Recorder.Captions.empty());
    EXPECT_TRUE(AllProgressWindowsGone());
  }
}

TEST_F(DistCommandLaunch, CompositeLikelihoodPatternOpensItsCaption) {
  LoadWoodmouse();
  Run({ppSubPatternEstMCL});
  ASSERT_EQ(Recorder.Captions.size(), 1u) << (Messages().empty() ? "" : Messages().back());
  EXPECT_NE(Recorder.Captions[0].Html.find("MCL Substitution Matrix"), std::string::npos);
  // The thread closed its progress window itself.
  EXPECT_TRUE(AllProgressWindowsGone());
}

TEST(MclCaption, WorkedRatesAndFrequencies) {
  const auto Equal = MclCaptionValues(dtdoMCLComputePattern, 1, 1, 0.25, 0.25, 0.25, 0.25);
  for (const char* Key : {"Qat", "Qac", "Qag", "Qta", "Qtc", "Qtg", "Qca", "Qct", "Qcg", "Qga", "Qgt", "Qgc"})
    EXPECT_EQ(Equal.at(Key), "8.33") << Key;
  for (const char* Key : {"Qaa", "Qtt", "Qcc", "Qgg"}) EXPECT_EQ(Equal.at(Key), "-");
  EXPECT_EQ(Equal.at("FreqA"), "25.00%");
  EXPECT_EQ(Equal.at("R"), "0.5");
  EXPECT_EQ(Equal.at("k1"), "1");
  EXPECT_EQ(Equal.at("Title"), "MCL Substitution Matrix");
  EXPECT_EQ(Equal.at("MCLType"), "Pattern");

  const auto Biased = MclCaptionValues(dtdoMCLTsTvBias, 2, 4, 0.25, 0.25, 0.25, 0.25);
  EXPECT_EQ(Biased.at("Qag"), "10");
  EXPECT_EQ(Biased.at("Qga"), "10");
  EXPECT_EQ(Biased.at("Qtc"), "20");
  EXPECT_EQ(Biased.at("Qct"), "20");
  for (const char* Key : {"Qat", "Qac", "Qta", "Qtg", "Qca", "Qcg", "Qgt", "Qgc"})
    EXPECT_EQ(Biased.at(Key), "5") << Key;
  EXPECT_EQ(Biased.at("R"), "1.5");
  EXPECT_EQ(Biased.at("Title"), "MCL Transition/Transversion Bias");
  EXPECT_EQ(Biased.at("MCLType"), "TsTvBias");

  try {
    MclCaptionValues(dtdoMCLComputePattern, 1, 1, 0, 0, 0, 0);
    ADD_FAILURE() << "a zero rate sum was accepted";
  } catch (const std::exception& E) {
    EXPECT_STREQ(E.what(), "Calculation error! Qsum == 0.  ProcessTestCmds in ProcessMCLCommands");
  }
}

// Without pyrimidines (or purines) no transversion can occur: both MCL
// captions give R as n/a (they gave "INF"), and the ratio of the absent
// class too (it stated the estimator's 1); with both classes but no
// transition possible (A and C only) R is 0.
TEST(MclCaption, ARatioWithoutTransversionsIsNotApplicable) {
  for (const TDistTreeDlgOption Kind : {dtdoMCLComputePattern, dtdoMCLTsTvBias}) {
    const auto Purines = MclCaptionValues(Kind, 6.362, 1, 0.65, 0, 0, 0.35);
    EXPECT_EQ(Purines.at("R"), "n/a");
    EXPECT_EQ(Purines.at("FreqT"), "0.00%");
    EXPECT_EQ(Purines.at("k1"), "6.362");
    EXPECT_EQ(Purines.at("k2"), "n/a");  // no pyrimidine to estimate it from
    const auto Pyrimidines = MclCaptionValues(Kind, 1, 3.5, 0, 0.4, 0.6, 0);
    EXPECT_EQ(Pyrimidines.at("R"), "n/a");
    EXPECT_EQ(Pyrimidines.at("k1"), "n/a");
    EXPECT_EQ(Pyrimidines.at("k2"), "3.5");
    const auto NoTransition = MclCaptionValues(Kind, 1, 1, 0.6, 0, 0.4, 0);
    EXPECT_EQ(NoTransition.at("R"), "0");
  }
}

TEST(ZTest, DifferencesBecomeProbabilitiesAndStatistics) {
  struct TCase {
    const char* Name;
    double D, V;
    bool TwoSided;
    double P, Stat;
  };
  // Student's t with 120 degrees of freedom: P(|t| > 2) = 0.047757.
  const TCase Cases[] = {
      {"neutrality, zero variance", 0.3, 0, true, 0, 1000},
      {"one-sided, negative difference", -0.2, 0.01, false, 1, -2},
      {"zero difference", 0, 0.04, true, 1, 0},
      {"two-sided, z = 2", 0.2, 0.01, true, 0.047757, 2},
      {"one-sided, z = 2", 0.2, 0.01, false, 0.047757 / 2, 2},
  };
  for (const TCase& c : Cases) {
    SCOPED_TRACE(c.Name);
    double D = c.D, V = c.V;
    ZTestCell(D, V, c.TwoSided);
    EXPECT_NEAR(D, c.P, 1e-5);
    EXPECT_NEAR(V, c.Stat, 1e-12);
  }
  double Missing = InvalidDistValue, Var = 0.5;
  ZTestCell(Missing, Var, true);
  EXPECT_EQ(Missing, InvalidDistValue);
  EXPECT_EQ(Var, 0.5);
}

}  // namespace
}  // namespace zova::test
