// The staged and the subsample-based model selection with the real
// model-test worker on alignments simulated under known models
// (tests/fixtures/mlanalysis/make_simulated.R): HKY+G on 24 taxa and 2000
// sites, WAG+G on 12 taxa and 300 sites. IQ-TREE 2 (-m TESTONLY, BIC)
// chooses HKY+F+G4 and WAG+G4 on these data; our HKY always takes its
// frequencies from the data, so HKY+G is the same model.

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "analysis/analysis_info.h"
#include "analysis/analysis_summary.h"
#include "analysis/dist_pack.h"
#include "analysis/tree_pack.h"
#include "mlanalysis/adaptive_model_test_thread.h"
#include "mlanalysis/ml_test_data.h"
#include "mlanalysis/ml_tree_analyzer.h"
#include "mlanalysis/pruvex_thread.h"
#include "model_selection_fixtures.h"

namespace zova {
namespace {

// Answers stop from the StopAt-th progress row of the fits on (0: never).
class TSimProgress : public mltest::TStoppableProgress {
 public:
  bool ProgressAndStatusCheckCancel(int32_t p, const std::string& n, const std::string& t) override {
    mltest::TStoppableProgress::ProgressAndStatusCheckCancel(p, n, t);
    std::lock_guard<std::mutex> Guard(Lock);
    return StopAt > 0 && ++Calls >= StopAt;
  }
  void SetAnalysisInfo(TAnalysisInfo* Info, TProgressDataSizesFunc = {}) override { FInfo = Info; }
  TAnalysisInfo* GetAnalysisInfo() const override { return FInfo; }
  int32_t StopAt = 0;
  int32_t Calls = 0;

 private:
  TAnalysisInfo* FInfo = nullptr;
};

struct TSimRun {
  explicit TSimRun(const std::string& Name) : Data(mltest::LoadData(Name)) {
    const bool Protein = Name == "sim_wag_g";
    mstest::SetUpDescriptor(Info, Data.Aln.Seqs, Protein);
    Info.MyOtuNames = Data.Aln.Names;
    Info.MyDistPack->AddType(Protein ? gdWAG : gdJukesCantor);
    Info.MyTreePack = std::make_unique<TTreePack>();
    Info.MLSearchFilter = -1;
    Info.NumberOfThreads = 3;
    Info.SetARP(&Progress);
    Progress.SetAnalysisInfo(&Info);
  }
  const TModelInfoList& Results() const { return *dynamic_cast<TMLTreeAnalyzer&>(*Info.MyMLAnalyzer).ModelInfoList; }

  mltest::TData Data;
  TAnalysisInfo Info;
  TSimProgress Progress;
};

TEST(ModelSelectionOnSimulatedData, StagedTestChoosesTheGeneratingModel) {
  struct Case {
    const char* Data;
    const char* Model;
    int32_t MinFits, MaxFits;
  };
  for (const Case& c : {Case{"sim_hky_g", "HKY+G", 9, 24}, Case{"sim_wag_g", "WAG+G", 12, 64}}) {
    TSimRun Run(c.Data);
    TAdaptiveModelTestThread T(&Run.Info);
    T.FreeOnTerminate = false;
    T.Start();
    T.WaitFor();
    ASSERT_TRUE(T.IsSuccess) << T.GetLogText();
    const TModelInfoList& R = Run.Results();
    EXPECT_EQ(R.GetItems(0)->ModelName, c.Model) << c.Data;
    EXPECT_GE(R.Count(), c.MinFits);
    EXPECT_LT(R.Count(), c.MaxFits);  // the filter saved fits
    for (int32_t i = 1; i < R.Count(); ++i) EXPECT_LE(R.GetItems(i - 1)->BIC, R.GetItems(i)->BIC);
  }
}

TEST(ModelSelectionOnSimulatedData, SubsampleSelectionChoosesTheGeneratingModel) {
  struct Case {
    const char* Data;
    double Percent;
    const char* Model;
  };
  for (const Case& c : {Case{"sim_hky_g", 20, "HKY+G"}, Case{"sim_wag_g", 40, "WAG+G"}}) {
    TSimRun Run(c.Data);
    Run.Info.PercentSitesPerSubSample = c.Percent;
    TPruvexThread T(&Run.Info);
    T.FreeOnTerminate = false;
    T.Start();
    T.WaitFor();
    ASSERT_TRUE(T.IsSuccess) << T.GetLogText();
    EXPECT_EQ(Run.Results().GetItems(0)->ModelName, c.Model) << c.Data;
    EXPECT_LT(T.FSampleSize, Run.Info.NoOfSites);
    EXPECT_EQ(Run.Info.MySeqStrings, &Run.Data.Aln.Seqs);
    // Fitted on the subsample, weighted up to the whole alignment: the
    // criteria count the observed characters of all sites (no gaps here).
    EXPECT_EQ(std::accumulate(T.BootTable().begin(), T.BootTable().end(), 0), Run.Info.NoOfSites);
    EXPECT_EQ(Run.Results().GetItems(0)->NoOfSamples,
              static_cast<uint64_t>(Run.Info.NoOfSites) * static_cast<uint64_t>(Run.Info.NoOfSeqs));
  }
}

TEST(ModelSelectionOnSimulatedData, StopDuringTheFirstIterationKeepsOnlyFittedModels) {
  TSimRun Run("sim_hky_g");
  Run.Info.PercentSitesPerSubSample = 20;
  Run.Progress.StopAt = 2;
  TPruvexThread T(&Run.Info);
  T.FreeOnTerminate = false;
  T.Start();
  T.WaitFor();
  EXPECT_TRUE(T.FAborted);
  EXPECT_FALSE(T.IsSuccess);
  EXPECT_EQ(Run.Info.MySeqStrings, &Run.Data.Aln.Seqs);
  if (T.GetHasResultsToDisplay()) {
    const TModelInfoList& R = Run.Results();
    ASSERT_GT(R.Count(), 0);
    EXPECT_LE(R.Count(), 6);
    for (int32_t i = 0; i < R.Count(); ++i) EXPECT_GT(R.GetItems(i)->BIC, 0);
  }
}

}  // namespace
}  // namespace zova
