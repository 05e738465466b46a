#include "mlanalysis/adaptive_model_test_thread.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

#include "model_selection_fixtures.h"

namespace zova {
namespace {

using mstest::HasLine;
using mstest::ModelNamesOf;
using mstest::TFitScript;

TStringList TinyDna() { return TStringList{"ACGTACGTAA", "ACGTACGTTA", "ACGAACGTAA", "TCGTACGTAA"}; }
TStringList TinyProtein() { return TStringList{"ARNDCQEGHI", "ARNDCQEGHL", "ARNDCQEGKI", "WRNDCQEGHI"}; }

TModelInfo Record(double BIC, double AICc) {
  TModelInfo r;
  r.BIC = BIC;
  r.AICc = AICc;
  return r;
}

TEST(ModelThresholdFilter, KeepsUnlessBothDifferencesExceedTheirThresholds) {
  const double NaN = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double dBIC, dAICc;
    bool Keep;
  };
  const Case Cases[] = {
      {0, 0, true},            // the best itself
      {5, 100, true},          // BIC difference equal to the threshold
      {5 + 1e-13, 100, true},  // within 1e-12 of it
      {5.01, 5.01, false},     // both above
      {5.01, 5, true},         // AICc at the threshold
      {100, -3, true},         // AICc better
      {100, NaN, false},       // AICc not defined keeps nothing
      {-1, NaN, true},         // but BIC alone may keep
  };
  const TModelInfo Best = Record(1000, 1000);
  for (const Case& c : Cases)
    EXPECT_EQ(PassesModelThresholds(Record(1000 + c.dBIC, 1000 + c.dAICc), Best, 5, 5), c.Keep)
        << c.dBIC << " " << c.dAICc;
}

TEST(ModelThresholdFilter, FamiliesCompareWithoutAnyPlusMarks) {
  TModelInfo a, b;
  a.ModelName = "WAG+G+I+F";
  b.ModelName = "WAG+F";
  EXPECT_TRUE(HaveSameBaseModel(a, b));
  b.ModelName = "LG+F";
  EXPECT_FALSE(HaveSameBaseModel(a, b));
}

class AdaptiveModelTest : public ::testing::Test {
 protected:
  void SetUp(bool Amino, int32_t Bic = 5, int32_t Aicc = 5) {
    Seqs = Amino ? TinyProtein() : TinyDna();
    mstest::SetUpDescriptor(Info, Seqs, Amino, Bic, Aicc);
  }
  TAdaptiveModelTestThread& Run(std::unique_ptr<TAdaptiveModelTestThread> T = nullptr) {
    Thread = T ? std::move(T) : std::make_unique<TAdaptiveModelTestThread>(&Info);
    Thread->FreeOnTerminate = false;
    Thread->WorkerFactory = Script.Factory();
    Thread->Start();
    Thread->WaitFor();
    return *Thread;
  }
  const TModelInfoList& Results() const { return *dynamic_cast<TMLTreeAnalyzer&>(*Info.MyMLAnalyzer).ModelInfoList; }
  static bool SortedByBIC(const TModelInfoList& L) {
    for (int32_t i = 1; i < L.Count(); ++i)
      if (L.GetItems(i)->BIC < L.GetItems(i - 1)->BIC) return false;
    return true;
  }

  TStringList Seqs;
  TAnalysisInfo Info;
  TFitScript Script;
  std::unique_ptr<TAdaptiveModelTestThread> Thread;
};

TEST_F(AdaptiveModelTest, NucleotideRunFitsVariantsOnlyOfFamiliesThatPassTheBaseFilter) {
  SetUp(false);
  Script.Scores = {{"HKY", {1000, 1000}}, {"TN93", {1004, 1010}}, {"GTR", {1010, 1003}}, {"K2", {1020, 1020}},
                   {"T92", {1006, 1006}}, {"JC", {1100, 1100}},   {"HKY+G", {900, 900}}, {"GTR+G", {903, 904}}};
  TAdaptiveModelTestThread& T = Run();
  ASSERT_TRUE(T.IsSuccess) << T.GetLogText();
  ASSERT_EQ(Script.Stages.size(), 2u);
  EXPECT_EQ(Script.Stages[0], (std::vector<std::string>{"GTR", "TN93", "HKY", "T92", "K2", "JC"}));
  // K2, T92 and JC fail both criteria; GTR passes on AICc, TN93 on BIC.
  EXPECT_EQ(Script.Stages[1], (std::vector<std::string>{"GTR+I", "GTR+G", "GTR+G+I", "TN93+I", "TN93+G", "TN93+G+I",
                                                        "HKY+I", "HKY+G", "HKY+G+I"}));
  EXPECT_EQ(T.FNumModelsEvaluated, 15);
  EXPECT_EQ(T.FNumModelsSkipped, 9);
  // Every fitted model, excluded ones too, ranked by BIC.
  const TModelInfoList& R = Results();
  ASSERT_EQ(R.Count(), 15);
  EXPECT_EQ(R.GetItems(0)->ModelName, "HKY+G");
  EXPECT_EQ(R.GetItems(1)->ModelName, "GTR+G");
  EXPECT_TRUE(SortedByBIC(R));
  EXPECT_EQ(T.GetNumBestModels(), 0);
  EXPECT_NE(Info.ModelSelectionCaption.find("omitted for 9 substitution models"), std::string::npos);
  EXPECT_TRUE(HasLine(T.ModelTestLog(), "excluding JC"));
  EXPECT_TRUE(HasLine(T.ModelTestLog(), "finalizing with 15 models out of 24 candidate models"));
}

// Base models that cannot be fitted to the data (their frequencies rule a
// site out) are left out with their variants, which share the frequencies:
// never fitted, never counted as filtered out, named in the caption with
// the reason.
TEST_F(AdaptiveModelTest, CandidatesThatCannotBeFittedAreLeftOutSayingWhy) {
  SetUp(false);
  const std::string Reason = "The sequences hold Y (C or T) at 1 site, but the model gives C and T the frequency 0";
  for (const char* m : {"GTR", "TN93", "HKY"}) Script.NotApplicable[m] = Reason;
  Script.Scores = {{"T92", {1000, 1000}}, {"K2", {1002, 1002}}, {"JC", {1100, 1100}}};
  TAdaptiveModelTestThread& T = Run();
  ASSERT_TRUE(T.IsSuccess) << T.GetLogText();
  ASSERT_EQ(Script.Stages.size(), 2u);
  EXPECT_EQ(Script.Stages[1], (std::vector<std::string>{"T92+I", "T92+G", "T92+G+I", "K2+I", "K2+G", "K2+G+I"}));
  EXPECT_EQ(T.FNumModelsEvaluated, 9);
  EXPECT_EQ(T.FNumModelsSkipped, 12);
  EXPECT_EQ(T.NumModelsLeftOutByFilter(), 3);  // JC's variants
  EXPECT_EQ(Results().Count(), 9);
  const std::string& Caption = Info.ModelSelectionCaption;
  EXPECT_NE(Caption.find("omitted for 3 substitution models"), std::string::npos) << Caption;
  EXPECT_NE(Caption.find("GTR, TN93, HKY, GTR+I, GTR+G, GTR+G+I, TN93+I, TN93+G, TN93+G+I, HKY+I, HKY+G and HKY+G+I "
                         "were left out of this selection, as they cannot be fitted to these data: the sequences hold "
                         "Y (C or T) at 1 site, but the model gives C and T the frequency 0."),
            std::string::npos)
      << Caption;
  EXPECT_EQ(dynamic_cast<TMLTreeAnalyzer&>(*Info.MyMLAnalyzer).ModelsNotApplicable.size(), 12u);
  EXPECT_TRUE(HasLine(T.ModelTestLog(), "skipping test for HKY+G"));
}

// When no candidate can be fitted the run fails with the reason.
TEST_F(AdaptiveModelTest, NoCandidateFittedFailsWithTheReason) {
  SetUp(false);
  for (const char* m : {"GTR", "TN93", "HKY", "T92", "K2", "JC"}) Script.NotApplicable[m] = "Nothing to fit";
  TAdaptiveModelTestThread& T = Run();
  EXPECT_FALSE(T.IsSuccess);
  EXPECT_NE(T.GetLogText().find("No candidate model can be fitted to these data: Nothing to fit"), std::string::npos)
      << T.GetLogText();
}

TEST(AdaptiveModelTestThresholds, LargeThresholdsFitEveryCandidate) {
  for (bool Amino : {false, true}) {
    TStringList Seqs = Amino ? TinyProtein() : TinyDna();
    TAnalysisInfo Info;
    mstest::SetUpDescriptor(Info, Seqs, Amino, 1000, 1000);
    TFitScript Script;
    int32_t n = 0;
    Script.ScoreFunc = [&n](const std::string&, int32_t) {
      ++n;
      return mstest::TScores{1000.0 + n, 1000.0 + n};
    };
    TAdaptiveModelTestThread T(&Info);
    T.FreeOnTerminate = false;
    T.WorkerFactory = Script.Factory();
    T.Start();
    T.WaitFor();
    ASSERT_TRUE(T.IsSuccess) << T.GetLogText();
    EXPECT_EQ(dynamic_cast<TMLTreeAnalyzer&>(*Info.MyMLAnalyzer).ModelInfoList->Count(), Amino ? 64 : 24);
    EXPECT_EQ(T.FNumModelsExcluded, 0);
    EXPECT_NE(Info.ModelSelectionCaption.find("omitted for 0 substitution"), std::string::npos);
  }
}

TEST_F(AdaptiveModelTest, AminoAcidFrequencyStageReplacesJoinsAndExcludes) {
  SetUp(true);
  Script.Scores = {
      {"LG", {1000, 1000}},          {"WAG", {1001, 1001}},   {"Dayhoff", {1002, 1002}}, {"JTT", {1004, 1004}},
      {"mtREV24", {1100, 1100}},     {"cpREV", {1100, 1100}}, {"rtREV", {1100, 1100}},   {"Poisson", {1200, 1200}},
      {"Dayhoff+F", {995.5, 998.5}},  // 6.5 better in BIC but 3.5 in AICc: joins its base
      {"JTT+F", {997.5, 997.9}},      // 6.5 and 6.1 better: replaces JTT
      {"WAG+F", {1020, 1020}},        // fails the filter right after its fit
      {"LG+F", {997, 997}},           // only 3 better: joins
      {"LG+G+F", {900, 900}},
  };
  TAdaptiveModelTestThread& T = Run();
  ASSERT_TRUE(T.IsSuccess) << T.GetLogText();
  ASSERT_EQ(Script.Stages.size(), 3u);
  EXPECT_EQ(Script.Stages[1], (std::vector<std::string>{"Dayhoff+F", "JTT+F", "WAG+F", "LG+F"}));
  const std::vector<std::string>& G = Script.Stages[2];
  auto Has = [&G](const std::string& n) { return std::find(G.begin(), G.end(), n) != G.end(); };
  // WAG keeps its variants without +F; those with +F need the failed WAG+F.
  EXPECT_TRUE(Has("WAG+I") && Has("WAG+G") && Has("WAG+G+I"));
  EXPECT_FALSE(Has("WAG+I+F") || Has("WAG+G+F") || Has("WAG+G+I+F"));
  // JTT's family lives on through JTT+F, Dayhoff's through both records.
  EXPECT_TRUE(Has("JTT+G") && Has("JTT+G+I+F") && Has("Dayhoff+G+F") && Has("LG+G+I+F"));
  EXPECT_FALSE(Has("Poisson+G") || Has("cpREV+I"));
  EXPECT_EQ(G.size(), 21u);
  EXPECT_EQ(T.FNumModelsSkipped, 4 + 3 + 24);
  EXPECT_TRUE(HasLine(T.ModelTestLog(), "replaced JTT model"));
  EXPECT_FALSE(HasLine(T.ModelTestLog(), "replaced Dayhoff model"));
  const TModelInfoList& R = Results();
  EXPECT_EQ(R.Count(), 8 + 4 + 21);
  EXPECT_EQ(R.GetItems(0)->ModelName, "LG+G+F");
  EXPECT_TRUE(SortedByBIC(R));
  EXPECT_NE(Info.ModelSelectionCaption.find("omitted for 31 substitution"), std::string::npos);
}

TEST_F(AdaptiveModelTest, FamilyFailingAtTheEndOfTheFrequencyStageLosesAllItsVariants) {
  SetUp(true);
  Script.Scores = {{"LG", {1000, 1000}},
                   {"WAG", {1003, 1003}},
                   {"LG+F", {990, 990}},
                   {"WAG+F", {1004, 1004}},
                   {"LG+G+F", {900, 900}}};
  TAdaptiveModelTestThread& T = Run();
  ASSERT_TRUE(T.IsSuccess) << T.GetLogText();
  ASSERT_EQ(Script.Stages.size(), 3u);
  // WAG and WAG+F pass at first but are far behind LG+F at the end.
  EXPECT_EQ(Script.Stages[2], (std::vector<std::string>{"LG+I", "LG+G", "LG+G+I", "LG+I+F", "LG+G+F", "LG+G+I+F"}));
  EXPECT_TRUE(HasLine(T.ModelTestLog(), "because WAG +F has high BIC and AICc values"));
}

TEST_F(AdaptiveModelTest, BaseModelsOnlyFitsAndKeepsTheBaseModels) {
  SetUp(false);
  Script.Scores = {{"HKY", {1000, 1000}}, {"JC", {2000, 2000}}};
  std::vector<std::string> Forwarded;
  auto T = std::make_unique<TAdaptiveModelTestThread>(&Info);
  T->FBaseModelsOnly = true;
  T->FLogCallback = [&Forwarded](const std::string& Line) { Forwarded.push_back(Line); };
  TAdaptiveModelTestThread& R = Run(std::move(T));
  ASSERT_TRUE(R.IsSuccess) << R.GetLogText();
  EXPECT_EQ(Script.Stages.size(), 1u);
  EXPECT_EQ(Results().Count(), 6);
  EXPECT_EQ(R.FNumModelsExcluded, 0);
  EXPECT_NE(Info.ModelSelectionCaption.find("omitted for 0 substitution"), std::string::npos);
  EXPECT_EQ(R.ModelTestLog().Count(), 0);
  ASSERT_FALSE(Forwarded.empty());
  for (const auto& Line : Forwarded) {
    EXPECT_EQ(Line.rfind("--- ", 0), 0u);
    EXPECT_EQ(Line.find("continuing with"), std::string::npos);
  }
}

TEST_F(AdaptiveModelTest, ThreadMadeFromResultsSkipsTheBaseStage) {
  SetUp(false);
  TModelInfoList Given;
  for (auto [Name, BIC] : {std::pair{"GTR", 1000.0}, std::pair{"HKY", 1002.0}, std::pair{"K2", 1003.0}}) {
    auto r = std::make_unique<TModelInfo>();
    r->ModelName = Name;
    r->FullName = Name;
    r->BIC = r->AICc = BIC;
    Given.Add(std::move(r));
  }
  TAdaptiveModelTestThread& T = Run(TAdaptiveModelTestThread::CreateFromModelInfoList(&Info, Given));
  ASSERT_TRUE(T.IsSuccess) << T.GetLogText();
  ASSERT_EQ(Script.Stages.size(), 1u);
  EXPECT_EQ(Script.Stages[0], (std::vector<std::string>{"GTR+I", "GTR+G", "GTR+G+I", "HKY+I", "HKY+G", "HKY+G+I",
                                                        "K2+I", "K2+G", "K2+G+I"}));
  EXPECT_EQ(Results().Count(), 12);
  EXPECT_EQ(Results().GetItems(0)->ModelName, "GTR");
  EXPECT_FALSE(HasLine(T.ModelTestLog(), "finalizing with"));
}

TEST_F(AdaptiveModelTest, StopDuringVariantsLeavesEveryEarlierResult) {
  SetUp(false);
  Script.Scores = {{"HKY", {1000, 1000}}, {"GTR", {1002, 1002}}, {"JC", {1500, 1500}}};
  Script.CancelAtStage = 1;
  TAdaptiveModelTestThread& T = Run();
  EXPECT_TRUE(T.FCancelled);
  EXPECT_FALSE(T.IsSuccess);
  EXPECT_TRUE(HasLine(T.Log(), "model selection analysis cancelled"));
  // The six base results, excluded ones included, sorted by BIC.
  EXPECT_EQ(T.GetNumBestModels(), 6);
  const TModelInfoList& R = Results();
  ASSERT_EQ(R.Count(), 6);
  EXPECT_EQ(R.GetItems(0)->ModelName, "HKY");
  EXPECT_EQ(R.GetItems(5)->BIC, 5000);  // default scores come last
  EXPECT_TRUE(SortedByBIC(R));
}

// A stop leaves candidates unfitted that the filter never judged: the
// caption counts as omitted only those the filter ruled out, and says the
// run was stopped with how many candidates were fitted, the fits the stopped
// stage finished included (they are listed too). Unnamed candidates score
// 5000, so every family but the two named ones fails the base filter.
TEST(AdaptiveModelTestStop, AStoppedRunSaysSoAndCountsOnlyTheFiltersOmissions) {
  struct Case {
    const char* Name;
    bool Amino;
    std::map<std::string, mstest::TScores> Scores;
    int32_t StopAtStage, FittedBeforeStop;
    int32_t Fitted, Candidates, Omitted;
  };
  const std::map<std::string, mstest::TScores> HkyAndGtr = {{"HKY", {1000, 1000}}, {"GTR", {1002, 1002}}};
  const Case Cases[] = {
      // TN93, T92, K2 and JC out with their 3 variants each; the 6 of HKY
      // and GTR were waiting.
      {"nucleotide variants", false, HkyAndGtr, 1, 0, 6, 24, 4 * 3},
      // The same stop after 4 of the 6 variants: they are fits too.
      {"nucleotide variants, four fitted", false, HkyAndGtr, 1, 4, 10, 24, 4 * 3},
      // The base stage stopped after two fits: no filter had judged anything.
      {"nucleotide base models, two fitted", false, HkyAndGtr, 0, 2, 2, 24, 0},
      // Six families out with their +F model and 6 variants each; the 2 +F
      // and 12 variants of LG and WAG were waiting.
      {"amino-acid +F stage", true, {{"LG", {1000, 1000}}, {"WAG", {1001, 1001}}}, 1, 0, 8, 64, 6 * 7},
      {"amino-acid +F stage, one fitted", true, {{"LG", {1000, 1000}}, {"WAG", {1001, 1001}}}, 1, 1, 9, 64, 6 * 7},
      // LG+F replaces LG; WAG+F and then WAG fall behind it: WAG's 6
      // variants are out too; the 6 of LG were waiting.
      {"amino-acid variants",
       true,
       {{"LG", {1000, 1000}}, {"WAG", {1001, 1001}}, {"LG+F", {990, 990}}, {"WAG+F", {1020, 1020}}},
       2,
       0,
       10,
       64,
       6 * 7 + 6},
  };
  for (const Case& c : Cases) {
    SCOPED_TRACE(c.Name);
    TStringList Seqs = c.Amino ? TinyProtein() : TinyDna();
    TAnalysisInfo Info;
    mstest::SetUpDescriptor(Info, Seqs, c.Amino);
    TFitScript Script;
    Script.Scores = c.Scores;
    Script.CancelAtStage = c.StopAtStage;
    Script.FittedBeforeCancel = c.FittedBeforeStop;
    TAdaptiveModelTestThread T(&Info);
    T.FreeOnTerminate = false;
    T.WorkerFactory = Script.Factory();
    T.Start();
    T.WaitFor();
    ASSERT_TRUE(T.FCancelled);
    EXPECT_EQ(T.GetNumBestModels(), c.Fitted);
    const TModelInfoList& Listed = *dynamic_cast<TMLTreeAnalyzer&>(*Info.MyMLAnalyzer).ModelInfoList;
    ASSERT_EQ(Listed.Count(), c.Fitted);
    for (int32_t i = 0; i < Listed.Count(); ++i) EXPECT_GT(Listed[i]->BIC, 0) << Listed[i]->ModelName;
    EXPECT_EQ(T.NumModelsLeftOutByFilter(), c.Omitted);
    const std::string& Caption = Info.ModelSelectionCaption;
    if (c.Omitted > 0) {
      EXPECT_NE(Caption.find(fmt::format("omitted for {} substitution models", c.Omitted)), std::string::npos)
          << Caption;
    } else {
      EXPECT_EQ(Caption.find("omitted for"), std::string::npos) << Caption;
    }
    EXPECT_NE(Caption.find(fmt::format("stopped before it finished: ML fits were made for {} of the {} candidate",
                                       c.Fitted, c.Candidates)),
              std::string::npos)
        << Caption;
  }
}

// A Stop that reaches only the selection's own thread, between two workers
// (its flag raised as the base stage's last fit is scored, as the window's
// Stop does to the registered thread): no further worker starts, and the run
// ends stopped with the base fits.
TEST_F(AdaptiveModelTest, AStopBetweenWorkersEndsTheRunBeforeTheNextWorkerStarts) {
  SetUp(false);
  Thread = std::make_unique<TAdaptiveModelTestThread>(&Info);
  TAdaptiveModelTestThread* Self = Thread.get();
  Script.ScoreFunc = [Self](const std::string& Name, int32_t) {
    if (Name == "JC") Self->Terminate();
    return mstest::TScores{Name == "HKY" ? 1000.0 : 1001.0, 1000.0};
  };
  TAdaptiveModelTestThread& T = Run(std::move(Thread));
  EXPECT_EQ(Script.Stages.size(), 1u) << "a worker started after the Stop";
  EXPECT_TRUE(T.FCancelled);
  EXPECT_FALSE(T.IsSuccess);
  EXPECT_EQ(Results().Count(), 6);
  EXPECT_NE(Info.ModelSelectionCaption.find("ML fits were made for 6 of the 24 candidate"), std::string::npos)
      << Info.ModelSelectionCaption;
}

TEST_F(AdaptiveModelTest, WorkerFailureEndsTheRunWithItsMessage) {
  SetUp(false);
  Script.FailAtStage = 0;
  TAdaptiveModelTestThread& T = Run();
  EXPECT_FALSE(T.IsSuccess);
  EXPECT_FALSE(T.FCancelled);
  EXPECT_TRUE(HasLine(T.Log(), "scripted fit failed on purpose"));
}

TEST_F(AdaptiveModelTest, MissingThresholdSettingIsReportedAtCreation) {
  Seqs = TinyDna();
  Info.MySeqStrings = &Seqs;
  Info.MyDistPack = std::make_unique<TDistPack>();
  Info.MyDistPack->AddType(gdOneNuc);
  mstest::AddIntegerSetting(Info, "BIC Threshold", 5);
  try {
    TAdaptiveModelTestThread T(&Info);
    FAIL() << "created without an AICc threshold";
  } catch (const EZovaError& E) {
    EXPECT_NE(std::string(E.what()).find("AICc Threshold"), std::string::npos) << E.what();
  }
}

}  // namespace
}  // namespace zova
