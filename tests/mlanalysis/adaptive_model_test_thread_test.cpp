// The staged model selection: the threshold filter on hand values, the runs
// on simulated data (which find the generating model with fewer fits), the
// run that keeps everything, and a stop in the last stage.

#include "mlanalysis/adaptive_model_test_thread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "analysis/analysis_info.h"
#include "analysis/analysis_settings.h"
#include "analysis/analysis_summary.h"
#include "analysis/dist_pack.h"
#include "analysis/tree_pack.h"
#include "common/string_list.h"
#include "mlanalysis/ml_test_data.h"
#include "mlanalysis/ml_tree_analyzer.h"

namespace zova {
namespace {

using mltest::TStoppableProgress;

// A filtered model-selection analysis of simulated data on the tree it
// evolved on, with the given thresholds.
struct TAdaptiveRun {
  TAdaptiveRun(const std::string& DataName, bool Protein, int32_t Threshold) : Data(mltest::LoadData(DataName)) {
    Info.MySeqStrings = &Data.Aln.Seqs;
    Info.MyOtuNames = Data.Aln.Names;
    Info.NoOfSeqs = Data.Aln.Seqs.Count();
    Info.NoOfSites = static_cast<int32_t>(Data.Aln.Seqs[0].size());
    Info.MyDistPack = std::make_unique<TDistPack>();
    Info.MyDistPack->AddType(Protein ? gdAmino : gdOneNuc);
    Info.MyTreePack = std::make_unique<TTreePack>();
    Info.MyTreePack->AddType(ttModelTest);
    Info.MyTreePack->AddType(ttUserTree);
    Info.MyUserNewickTree = Data.Newick;
    Info.MLSearchFilter = -1;
    Info.NumberOfThreads = 3;
    Info.UseSmartFiltersForModelTest = true;
    for (const char* Name : {"BIC Threshold", "AICc Threshold"}) {
      auto s = std::make_unique<TIntegerAnalysisSetting>(0);
      s->SetName(Name);
      s->SetMax(100000);
      s->SetIntValue(Threshold);
      Info.AnalysisSettings.push_back(std::move(s));
    }
    Info.AnalysisSummary = std::make_unique<TBasicAnalysisSummary>();
    Info.SetARP(&Progress);
    Progress.SetAnalysisInfo(&Info);
  }

  TAdaptiveModelTestThread& Run() {
    Thread = std::make_unique<TAdaptiveModelTestThread>(Info);
    Thread->FreeOnTerminate = false;
    Progress.SetThread(Thread.get());
    Thread->Start();
    Thread->WaitFor();
    return *Thread;
  }
  const TModelInfoList& Results() const { return *dynamic_cast<TMLTreeAnalyzer&>(*Info.MyMLAnalyzer).ModelInfoList; }
  bool Logged(const std::string& Text) const {
    const TStringList& L = Thread->ModelTestLog();
    for (int32_t i = 0; i < L.Count(); ++i)
      if (L[i].find(Text) != std::string::npos) return true;
    return false;
  }

  mltest::TData Data;
  TAnalysisInfo Info;
  TStoppableProgress Progress;
  std::unique_ptr<TAdaptiveModelTestThread> Thread;
};

int32_t OmittedInCaption(const std::string& Caption) {
  const std::string Lead = "omitted for ";
  return std::stoi(Caption.substr(Caption.find(Lead) + Lead.size()));
}

TEST(AdaptiveModelTest, FilterDropsOnlyWhatBothCriteriaCondemn) {
  TAdaptiveRun Run("woodmouse", false, 5);
  TAdaptiveModelTestThread T(Run.Info);
  T.FreeOnTerminate = false;
  TModelInfo Best;
  Best.BIC = 1000.0;
  Best.AICc = 900.0;
  T.FCurrentBest = &Best;
  struct TCase {
    double dBIC, dAICc;
    bool Kept;
  } Cases[] = {{0, 0, true}, {5, 100, true}, {5.01, 5.01, false}, {5.01, 5, true}, {100, 4, true}, {6, 6, false}};
  for (const TCase& c : Cases) {
    TModelInfo r;
    r.BIC = Best.BIC + c.dBIC;
    r.AICc = Best.AICc + c.dAICc;
    EXPECT_EQ(T.KeepModel(r), c.Kept) << c.dBIC << " " << c.dAICc;
  }
  EXPECT_EQ(T.MaxModels(), 24);
}

struct TAdaptiveCase {
  const char* Data;
  bool Protein;
  int32_t Threshold;
  const char* Best;  // null: not checked
  int32_t MinFits, MaxFits;
};

class AdaptiveModelSelection : public ::testing::TestWithParam<TAdaptiveCase> {};

// Simulated HKY+G and WAG+G data: the staged test ends with the generating
// model while fitting no more candidates than the full list and no fewer
// than the base models and the best family's variants (9 of 24, 12 of 64).
// With thresholds of 1000 nothing is excluded and every candidate is fitted.
TEST_P(AdaptiveModelSelection, EndsWithEveryFitSortedByBIC) {
  const TAdaptiveCase& c = GetParam();
  TAdaptiveRun Run(c.Data, c.Protein, c.Threshold);
  TAdaptiveModelTestThread& T = Run.Run();
  ASSERT_TRUE(T.IsSuccess) << T.GetLogText();
  EXPECT_FALSE(T.FCancelled);
  const TModelInfoList& R = Run.Results();
  EXPECT_GE(R.Count(), c.MinFits);
  EXPECT_LE(R.Count(), c.MaxFits);
  EXPECT_EQ(T.FNumModelsEvaluated, R.Count());
  for (int32_t i = 1; i < R.Count(); ++i) EXPECT_LE(R[i - 1]->BIC, R[i]->BIC);
  if (c.Best) {
    EXPECT_EQ(R[0]->ModelName, c.Best);
  }
  const int32_t Candidates = c.Protein ? 64 : 24;
  EXPECT_EQ(OmittedInCaption(Run.Info.ModelSelectionCaption), Candidates - R.Count());
  EXPECT_EQ(T.GetNumBestModels(), 0);  // handed over
  EXPECT_TRUE(Run.Logged("finalizing with"));
  EXPECT_EQ(Run.Progress.Thread, &T);  // no freed worker left registered
}

INSTANTIATE_TEST_SUITE_P(Simulated, AdaptiveModelSelection,
                         ::testing::Values(TAdaptiveCase{"sim_hky_g", false, 5, "HKY+G", 9, 23},
                                           TAdaptiveCase{"sim_wag_g", true, 5, "WAG+G", 12, 63},
                                           TAdaptiveCase{"woodmouse", false, 1000, nullptr, 24, 24}),
                         [](const auto& Info) {
                           return std::string(Info.param.Data) + "_" + std::to_string(Info.param.Threshold);
                         });

// A stop while the variants are fitted leaves copies of the base results,
// sorted by BIC, with the analyzer and in the thread.
TEST(AdaptiveModelTest, StopInTheLastStageKeepsTheEarlierResults) {
  TAdaptiveRun Run("sim_hky_g", false, 5);
  Run.Progress.StopWhen = [](const std::string&, const std::string& Text) {
    return Text.find(" + G") != std::string::npos || Text.find(" + I") != std::string::npos;
  };
  TAdaptiveModelTestThread& T = Run.Run();
  EXPECT_TRUE(T.FCancelled);
  EXPECT_FALSE(T.IsSuccess);
  EXPECT_NE(T.GetLogText().find("model selection analysis cancelled"), std::string::npos);
  const TModelInfoList& R = Run.Results();
  ASSERT_EQ(R.Count(), 6);
  EXPECT_EQ(T.GetNumBestModels(), 6);
  for (int32_t i = 1; i < R.Count(); ++i) EXPECT_LE(R[i - 1]->BIC, R[i]->BIC);
  EXPECT_TRUE(Run.Logged("model selection was cancelled but results for 6 models are available"));
  EXPECT_TRUE(Run.Progress.Hidden);
  EXPECT_EQ(Run.Progress.Thread, &T);
}

}  // namespace
}  // namespace zova
