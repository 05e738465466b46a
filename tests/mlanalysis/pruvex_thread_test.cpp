#include "mlanalysis/pruvex_thread.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "common/zova_switches.h"
#include "mlanalysis/model_test_results.h"
#include "model_selection_fixtures.h"
#include "platform/recording_dialogs.h"
#include "results/caption_engine/legend_generator.h"
#include "results/tables/results_exporters.h"
#include "stop_at_row.h"

namespace zova {
namespace {

using mstest::HasLine;
using mstest::TFitScript;
using mstest::TScores;

// Base models score by the stage's chosen best: Best 1000, Second 1003
// (within the thresholds), the rest 1100; variants of Best's family 900 and
// below, everything else the script default.
std::function<TScores(const std::string&, int32_t)> BestByStage(std::vector<std::string> Bests,
                                                                std::string Second = "TN93") {
  return [Bests, Second](const std::string& Name, int32_t Stage) {
    const std::string& Best =
        Bests[static_cast<size_t>(std::min<int32_t>(Stage, static_cast<int32_t>(Bests.size()) - 1))];
    if (Name == Best) return TScores{1000, 1000};
    if (Name == Second) return TScores{1003, 1003};
    if (Name == Best + "+G") return TScores{900, 900};
    if (Name.rfind(Best + "+", 0) == 0) return TScores{950, 950};
    if (Name.find('+') == std::string::npos) return TScores{1100, 1100};
    return TScores{5000, 5000};
  };
}

class PruvexTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Seqs = mstest::PatternAlignment(8, 400, 200);
    mstest::SetUpDescriptor(Info, Seqs, false);
    Info.PercentSitesPerSubSample = 10;
  }
  TPruvexThread& Run(int32_t Seed = 0) {
    Thread = std::make_unique<TPruvexThread>(&Info);
    Thread->FreeOnTerminate = false;
    Thread->WorkerFactory = Script.Factory();
    if (Seed > 0) Thread->RandomSeed = Seed;
    Thread->Start();
    Thread->WaitFor();
    return *Thread;
  }
  const TModelInfoList& Results() const { return *dynamic_cast<TMLTreeAnalyzer&>(*Info.MyMLAnalyzer).ModelInfoList; }
  bool SummaryHas(const std::string& Line) const {
    const auto& v = dynamic_cast<TBasicAnalysisSummary&>(*Info.AnalysisSummary).CalculatedValues;
    return std::find(v.begin(), v.end(), Line) != v.end();
  }

  TStringList Seqs;
  TAnalysisInfo Info;
  TFitScript Script;
  std::unique_ptr<TPruvexThread> Thread;
};

TEST_F(PruvexTest, SubsamplesGrowUntilTwoIterationsAgreeThenVariantsRunOnTheLastOne) {
  Script.ScoreFunc = BestByStage({"HKY", "GTR", "GTR"});
  TPruvexThread& T = Run();
  ASSERT_TRUE(T.IsSuccess) << T.GetLogText();
  EXPECT_EQ(T.FIteration, 3);
  EXPECT_TRUE(T.FCoalesced);
  ASSERT_EQ(Script.Stages.size(), 4u);
  const std::vector<int32_t>& Sizes = T.SampleSizes();
  ASSERT_EQ(Sizes.size(), 3u);
  // 10, 20 and 30 percent of 400 sites at least, each a fresh weighted draw.
  for (size_t k = 0; k < 3; ++k) {
    EXPECT_GE(Sizes[k], 40 * static_cast<int32_t>(k + 1));
    EXPECT_EQ(Script.SeqLengths[k], Sizes[k]);
    EXPECT_EQ(Script.WeightedSites[k], Sizes[k]);
    EXPECT_EQ(Script.WeightSums[k], 400);
    EXPECT_EQ(Script.Stages[k].size(), 6u);
  }
  // The variants of the kept families, on the last subsample.
  EXPECT_EQ(Script.SeqLengths[3], Sizes[2]);
  EXPECT_EQ(Script.Stages[3], (std::vector<std::string>{"GTR+I", "GTR+G", "GTR+G+I", "TN93+I", "TN93+G", "TN93+G+I"}));
  EXPECT_EQ(Info.MySeqStrings, &Seqs);

  const TModelInfoList& R = Results();
  EXPECT_EQ(R.GetItems(0)->ModelName, "GTR+G");
  EXPECT_EQ(R.Count(), 12);  // six variants, the two kept and the four filtered base models
  EXPECT_EQ(T.IterationResults().size(), 4u);
  EXPECT_EQ(T.FNumModelsEvaluated, 3 * 6 + 6);
  EXPECT_NE(Info.ModelSelectionCaption.find("omitted for 12 substitution"), std::string::npos);
  EXPECT_EQ(Info.NumSitesPerSubSample, Sizes[2]);
  EXPECT_TRUE(SummaryHas("No. of Site Patterns=200"));
  EXPECT_TRUE(SummaryHas("No. of Iterations=3"));
  EXPECT_TRUE(SummaryHas("No. of Models Evaluated=24"));
  EXPECT_EQ(Info.PruvexCaption.rfind(" from which ", 0), 0u) << Info.PruvexCaption;
  EXPECT_NE(Info.PruvexCaption.find("[{POST_PROCESS_CITATION:PruvexCitation}]."), std::string::npos);
}

TEST_F(PruvexTest, FewPatternsUseTheWholeAlignmentOnce) {
  Info.UseAdaptivePercentageOfSites = true;
  Script.ScoreFunc = BestByStage({"HKY"});
  ShowLogFiles = true;
  TPruvexThread& T = Run();
  ShowLogFiles = false;
  ASSERT_TRUE(T.IsSuccess) << T.GetLogText();
  EXPECT_DOUBLE_EQ(T.FPercentOfSites, 100);
  EXPECT_EQ(T.FIteration, 1);
  EXPECT_EQ(T.FSampleSize, 400);
  const PArrayOfInt& W = T.BootTable();
  EXPECT_TRUE(std::all_of(W.begin() + 1, W.end(), [](int32_t w) { return w == 1; }));
  ASSERT_EQ(Script.Stages.size(), 2u);
  ASSERT_NE(T.RunLog(), nullptr);
  EXPECT_TRUE(HasLine(*T.RunLog(), "found 200 unique site patterns"));
  EXPECT_TRUE(HasLine(*T.RunLog(), "--- testing 6 base nucleotide models"));
  EXPECT_FALSE(HasLine(*T.RunLog(), "Max sample size reached"));
  EXPECT_EQ(Info.PruvexCaption,
            " all of which were used by Pruvex following its adaptive determination of the number of sites to "
            "subsample.");
}

TEST_F(PruvexTest, RunLogStaysEmptyWithLogFilesOff) {
  Script.ScoreFunc = BestByStage({"HKY"});
  TPruvexThread& T = Run();
  ASSERT_TRUE(T.IsSuccess) << T.GetLogText();
  EXPECT_EQ(T.RunLog()->Count(), 0);
}

TEST_F(PruvexTest, SameSeedGivesTheSameSubsamplesAndChoice) {
  // The best model depends on the subsample drawn, so the choice follows the seed.
  Script.ScoreFunc = [this](const std::string& Name, int32_t) {
    const TStringList& S = *Info.MySeqStrings;
    const double Shift = static_cast<double>(std::hash<std::string>{}(S[0]) % 7);
    return Name == "HKY" ? TScores{1000 + Shift, 1000 + Shift} : TScores{1003, 1003};
  };
  auto Outcome = [this](int32_t Seed) {
    Script.Stages.clear();
    Info.MyMLAnalyzer.reset();
    TPruvexThread& T = Run(Seed);
    EXPECT_TRUE(T.IsSuccess) << T.GetLogText();
    return std::make_tuple(T.SampleSizes(), T.BootTable(), T.SubsampleSeqs().ToVector(), Results().GetItems(0)->BIC);
  };
  // One run after the other (into locals): the runs share the fixture's data.
  const auto first = Outcome(99);
  const auto again = Outcome(99);
  EXPECT_EQ(first, again);
  const auto other = Outcome(100);
  EXPECT_NE(std::get<2>(first), std::get<2>(other));
}

TEST_F(PruvexTest, EmptySubsampleStopsWithThePatternCount) {
  Info.PercentSitesPerSubSample = 0.1;
  TPruvexThread& T = Run();
  EXPECT_FALSE(T.IsSuccess);
  EXPECT_FALSE(T.FAborted);
  EXPECT_TRUE(Script.Stages.empty());
  EXPECT_TRUE(HasLine(T.Log(),
                      "Pruvex cannot continue because the number of unique site patterns (200) is too small "
                      "given the proportion of site configurations being used (0.10)"));
  EXPECT_EQ(Info.MySeqStrings, &Seqs);
}

TEST_F(PruvexTest, StopInTheFirstIterationShowsWhatWasFitted) {
  struct Case {
    int32_t Fitted;
    bool HasResults;
  };
  for (const Case c : {Case{2, true}, Case{0, false}}) {
    Script.Reset();
    Script.ScoreFunc = BestByStage({"HKY"});
    Script.CancelAtStage = 0;
    Script.FittedBeforeCancel = c.Fitted;
    Info.MyMLAnalyzer.reset();
    TPruvexThread& T = Run();
    EXPECT_TRUE(T.FAborted);
    EXPECT_FALSE(T.IsSuccess);
    EXPECT_EQ(T.GetHasResultsToDisplay(), c.HasResults);
    EXPECT_EQ(Info.MySeqStrings, &Seqs);
    EXPECT_TRUE(HasLine(T.Log(), "Pruvex cancelled by user"));
    if (c.HasResults) {
      ASSERT_EQ(Results().Count(), 2);  // the unfitted records are gone
      EXPECT_EQ(Results().GetItems(0)->ModelName, "TN93");
    }
  }
}

// The text of a caption with every run of blanks and line breaks as one blank.
std::string Squeezed(const std::string& Text) {
  std::string Out;
  for (char ch : Text) {
    const bool Blank = ch == ' ' || ch == '\n' || ch == '\r' || ch == '\t';
    if (Blank && (Out.empty() || Out.back() == ' ')) continue;
    Out += Blank ? ' ' : ch;
  }
  return Out;
}

// A stopped run shows the models of its last finished step, and of its last
// step (the variants, on the last iteration's subsample) the fits finished
// before the Stop too. Its caption, in the window, in the saved table and in
// the printed note, reads in order: the filter's sentence, counting as
// omitted only what the filter had ruled out (nothing before the last step,
// the variants of the four families behind HKY and TN93 in it), never the
// candidates the stop left waiting; the subsample's sentence, which
// continues it; then, whole, the stop's, with how many of the 24 candidates
// are listed.
TEST_F(PruvexTest, AStoppedRunSaysSoAndCountsOnlyTheFiltersOmissions) {
  struct Case {
    const char* Name;
    int32_t StopAtStage, FittedBeforeStop;
    int32_t Fitted, Omitted;
  };
  const Case Cases[] = {
      {"first iteration", 0, 2, 2, 0},
      {"second iteration", 1, 0, 6, 0},
      {"variants", 2, 0, 6, 4 * 3},
      {"variants, two fitted", 2, 2, 8, 4 * 3},
  };
  TScopedRecordingDialogs Dialogs;  // the caption engine's messages
  for (const Case& c : Cases) {
    SCOPED_TRACE(c.Name);
    Script.Reset();
    Script.ScoreFunc = BestByStage({"HKY", "HKY"});
    Script.CancelAtStage = c.StopAtStage;
    Script.FittedBeforeCancel = c.FittedBeforeStop;
    Info.MyMLAnalyzer.reset();
    Info.ModelSelectionCaption.clear();
    Info.PruvexCaption.clear();
    TPruvexThread& T = Run();
    ASSERT_TRUE(T.FAborted);
    ASSERT_EQ(Script.Stages.size(), static_cast<size_t>(c.StopAtStage + 1));
    EXPECT_EQ(Results().Count(), c.Fitted);
    for (int32_t i = 0; i < Results().Count(); ++i) EXPECT_GT(Results()[i]->BIC, 0) << Results()[i]->ModelName;
    const std::string Filter = fmt::format(
        "ML calculations were omitted for {} substitution models deemed likely suboptimal based on BIC and AICc "
        "values of base models from which ",
        c.Omitted);
    const std::string Stopped = fmt::format(
        "used by Pruvex. The optimal numbers of site patterns and subsamples were determined adaptively as described "
        "by the method's authors [{{POST_PROCESS_CITATION:PruvexCitation}}]. This model selection was stopped before "
        "it finished: ML fits were made for {} of the 24 candidate substitution models, and only those are listed.",
        c.Fitted);
    EXPECT_NE(Squeezed(Info.ModelSelectionCaption + " " + Info.PruvexCaption).find(Filter), std::string::npos)
        << Info.ModelSelectionCaption << "|" << Info.PruvexCaption;
    TModelTestResults Shown(Info);
    const TModelTestMatrixExport& Saved = Shown.GetMatrixExport();
    ASSERT_NE(Saved.Caption(), nullptr);
    const std::pair<const char*, std::string> Captions[] = {
        {"window", Squeezed(Shown.GetCaptionExpert().GenerateLegend())},
        {"saved", Squeezed(Saved.Caption()->Text())},
        {"printed", Squeezed(Shown.GetCaption().Text())},
    };
    for (const auto& [Where, Text] : Captions) {
      SCOPED_TRACE(Where);
      const size_t AtFilter = Text.find(Filter);
      const size_t AtStop = Text.find("This model selection was stopped");
      ASSERT_NE(AtFilter, std::string::npos) << Text;
      ASSERT_NE(AtStop, std::string::npos) << Text;
      // The reference's marker is resolved in the window: the sentences
      // around it are compared on their own there.
      if (Text.find("POST_PROCESS_CITATION") != std::string::npos) {
        EXPECT_NE(Text.find(Stopped), std::string::npos) << Text;
      } else {
        EXPECT_NE(Text.find(Stopped.substr(Stopped.find("This model selection"))), std::string::npos) << Text;
        EXPECT_LT(Text.find("used by Pruvex."), AtStop) << Text;
      }
      EXPECT_LT(AtFilter, AtStop);
      EXPECT_EQ(Text.find("from which", AtStop), std::string::npos) << "the data sentence after the stop's: " << Text;
      EXPECT_EQ(Text.find("This model selection was stopped", AtStop + 1), std::string::npos) << Text;
    }
  }
}

// A Stop as a later step's subsample is drawn, or before its first fit,
// leaves the models of the last step that ended listed. What the result says
// of its data is said of their subsample: the caption's distinct patterns
// of the alignment's 200, the sites and patterns the descriptor keeps, the
// summary's final size and iterations; and a double-check not yet over has
// no verdict.
TEST_F(PruvexTest, AStopBeforeAStepsFirstFitDescribesTheSubsampleOfTheModelsListed) {
  struct Case {
    const char* Name;
    std::vector<std::string> Bests;
    bool DoubleCheck;
    const char* Row;  // the Stop comes as this row is set for the Nth time
    int32_t N;
    int32_t ListedStage;  // the step whose subsample the listed models were fitted on
    int32_t Listed;
    const char* Verdict;
  };
  const Case Cases[] = {
      {"start of iteration 2, its sites drawn", {"HKY", "GTR", "GTR"}, false, "No. of Sites per Sample=", 2, 0, 6, ""},
      {"start of iteration 2, before its fits", {"HKY", "GTR", "GTR"}, false, "Status=Testing models", 2, 0, 6, ""},
      {"start of iteration 3", {"HKY", "GTR", "GTR"}, false, "No. of Sites per Sample=", 3, 1, 6, ""},
      {"start of the double-check", {"HKY", "HKY", "HKY"}, true, "No. of Sites per Sample=", 3, 1, 6, ""},
      {"before the variants' first fit, after the double-check",
       {"HKY", "HKY", "HKY"},
       true,
       "Status=Testing models",
       4,
       2,
       6,
       " The double-check test succesfully verified the best-fit model."},
  };
  TScopedRecordingDialogs Dialogs;  // answers the abort question Yes
  for (const Case& c : Cases) {
    SCOPED_TRACE(c.Name);
    auto RunWithProgress = [&](mstest::TStopAtRow& Progress) -> TPruvexThread& {
      Script.Reset();
      Script.ScoreFunc = BestByStage(c.Bests);
      Info.DoLbsDoubleCheck = c.DoubleCheck;
      Info.MyMLAnalyzer.reset();
      Info.AnalysisSummary = std::make_unique<TBasicAnalysisSummary>();
      Info.SetARP(&Progress);
      Progress.SetAnalysisInfo(&Info);
      Thread = std::make_unique<TPruvexThread>(&Info);
      Thread->FreeOnTerminate = false;
      Thread->WorkerFactory = Script.Factory();
      Progress.SetThread(Thread.get());
      Thread->Start();
      Thread->WaitFor();
      Progress.SetThread(nullptr);
      Info.SetARP(nullptr);
      return *Thread;
    };
    // The rows of the whole run tell where the Stop comes.
    int32_t StopAt = -1;
    {
      mstest::TStopAtRow Whole(-1);
      ASSERT_TRUE(RunWithProgress(Whole).IsSuccess) << Thread->GetLogText();
      const auto Rows = Whole.Rows();
      for (int32_t k = 0, Seen = 0; k < static_cast<int32_t>(Rows.size()) && StopAt < 0; ++k)
        if (Rows[static_cast<size_t>(k)].Text.starts_with(c.Row) && ++Seen == c.N) StopAt = k;
    }
    ASSERT_GE(StopAt, 0);
    mstest::TStopAtRow Progress(StopAt);
    TPruvexThread& T = RunWithProgress(Progress);
    ASSERT_TRUE(Progress.Stopped());
    ASSERT_TRUE(T.FAborted) << T.GetLogText();
    ASSERT_EQ(Script.Stages.size(), static_cast<size_t>(c.ListedStage + 1)) << "a step fitted after the Stop";
    EXPECT_EQ(Results().Count(), c.Listed);
    EXPECT_NE(Info.PruvexCaption.find(fmt::format("ML fits were made for {} of the 24 candidate", c.Listed)),
              std::string::npos)
        << Info.PruvexCaption;
    const int32_t Patterns = Script.DistinctColumns[static_cast<size_t>(c.ListedStage)];
    const int32_t Sites = Script.SeqLengths[static_cast<size_t>(c.ListedStage)];
    ASSERT_LT(Patterns, 200);
    EXPECT_NE(Info.PruvexCaption.find(fmt::format(
                  " from which {}/200 distinct site patterns ({:.2f}%) were selected randomly for the subsample",
                  Patterns, Patterns / 2.0)),
              std::string::npos)
        << Info.PruvexCaption;
    EXPECT_EQ(Info.NumSitesPerSubSample, Sites);
    EXPECT_EQ(Info.NumSitePatternsUsed, Patterns);
    EXPECT_TRUE(SummaryHas(fmt::format("Final Sample Size={}", Sites)));
    EXPECT_TRUE(SummaryHas(fmt::format("No. of Iterations={}", c.ListedStage + 1)));
    if (*c.Verdict)
      EXPECT_NE(Info.PruvexCaption.find(c.Verdict), std::string::npos) << Info.PruvexCaption;
    else
      EXPECT_EQ(Info.PruvexCaption.find("double-check"), std::string::npos) << Info.PruvexCaption;
  }
}

TEST_F(PruvexTest, DoubleCheckRunsOneLargerBaseIterationAndReportsItsVerdict) {
  struct Case {
    std::vector<std::string> Bests;
    const char* Sentence;
  };
  const Case Cases[] = {
      {{"HKY", "HKY", "HKY"}, " The double-check test succesfully verified the best-fit model."},
      {{"HKY", "HKY", "GTR"},
       " The double-check test was used to verify the best-fit model but this test was "
       "inconclusive."},
  };
  for (const Case& c : Cases) {
    Script.Reset();
    Script.ScoreFunc = BestByStage(c.Bests);
    Info.DoLbsDoubleCheck = true;
    TPruvexThread& T = Run();
    ASSERT_TRUE(T.IsSuccess) << T.GetLogText();
    EXPECT_EQ(T.FIteration, 3);
    ASSERT_EQ(Script.Stages.size(), 4u);
    EXPECT_EQ(Script.Stages[2].size(), 6u);  // base models only
    EXPECT_GE(T.SampleSizes()[2], 120);
    const std::string& Cap = Info.PruvexCaption;
    EXPECT_EQ(Cap.substr(Cap.size() - std::string(c.Sentence).size()), c.Sentence);
  }
}

TEST_F(PruvexTest, IterationFailureEndsTheRunWithTheWorkersMessage) {
  Script.ScoreFunc = BestByStage({"HKY", "GTR"});
  Script.FailAtStage = 1;
  TPruvexThread& T = Run();
  EXPECT_FALSE(T.IsSuccess);
  EXPECT_FALSE(T.FAborted);
  EXPECT_TRUE(HasLine(T.Log(), "scripted fit failed on purpose"));
  EXPECT_EQ(Info.MySeqStrings, &Seqs);
}

}  // namespace
}  // namespace zova
