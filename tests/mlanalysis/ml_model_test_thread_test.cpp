// The model-test thread: descriptor in, analyzer with one record per
// candidate out; the data type of the options' model decides the list; the
// adaptive form runs its caller's list; stops and bad input end the thread
// with the flags and log lines that the completion handlers read.

#include "mlanalysis/ml_model_test_thread.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "analysis/analysis_info.h"
#include "analysis/analysis_summary.h"
#include "analysis/dist_pack.h"
#include "analysis/tree_pack.h"
#include "likelihood/hky_model.h"
#include "likelihood/jc_model.h"
#include "mlanalysis/ml_test_data.h"
#include "mlanalysis/ml_tree_analyzer.h"

namespace zova {
namespace {

using mltest::TStoppableProgress;

// A model-selection analysis of Data on its tree (as a user tree unless
// Newick is given) with a JC or WAG option model.
struct TModelTestRun {
  TModelTestRun(const std::string& DataName, bool Protein, const std::string* Newick = nullptr)
      : Data(mltest::LoadData(DataName)) {
    Info.MySeqStrings = &Data.Aln.Seqs;
    Info.MyOtuNames = Data.Aln.Names;
    Info.NoOfSeqs = Data.Aln.Seqs.Count();
    Info.NoOfSites = static_cast<int32_t>(Data.Aln.Seqs[0].size());
    Info.MyDistPack = std::make_unique<TDistPack>();
    Info.MyDistPack->AddType(Protein ? gdAmino : gdOneNuc);
    Info.MyDistPack->AddType(Protein ? gdWAG : gdJukesCantor);
    Info.MyTreePack = std::make_unique<TTreePack>();
    Info.MyTreePack->AddType(ttUserTree);
    Info.MyUserNewickTree = Newick ? *Newick : Data.Newick;
    Info.MLSearchFilter = -1;
    Info.MyInitialTreeMethod = 4;
    Info.AnalysisSummary = std::make_unique<TBasicAnalysisSummary>();
    Progress.SetAnalysisInfo(&Info);
  }

  TModelTestThread& Run(std::unique_ptr<TModelTestThread> T, const std::string& Status) {
    Thread = std::move(T);
    Thread->FreeOnTerminate = false;
    Thread->StatusText = Status;
    Thread->SetProgressDlg(&Progress);
    Progress.SetThread(Thread.get());
    Thread->Start();
    Thread->WaitFor();
    return *Thread;
  }
  TModelTestThread& Run(int32_t Threads, const std::string& Status) {
    return Run(std::make_unique<TModelTestThread>(nullptr, Threads), Status);
  }
  TMLTreeAnalyzer* Analyzer() const { return dynamic_cast<TMLTreeAnalyzer*>(Info.MyMLAnalyzer.get()); }
  bool SummaryHas(const std::string& Prefix) const {
    const auto& values = dynamic_cast<TBasicAnalysisSummary&>(*Info.AnalysisSummary).CalculatedValues;
    return std::any_of(values.begin(), values.end(), [&](const std::string& v) { return v.rfind(Prefix, 0) == 0; });
  }

  mltest::TData Data;
  TAnalysisInfo Info;
  TStoppableProgress Progress;
  std::unique_ptr<TModelTestThread> Thread;
};

TEST(ModelTestThread, NucleotideOptionsRunTheFullListOnTheUserTree) {
  TModelTestRun Run("woodmouse", false);
  TModelTestThread& T = Run.Run(3, "Testing DNA models");
  ASSERT_TRUE(T.IsSuccess) << T.GetLogText();
  EXPECT_FALSE(T.Canceled());
  EXPECT_FALSE(T.HasPartialResults);
  TMLTreeAnalyzer* A = Run.Analyzer();
  ASSERT_NE(A, nullptr);
  EXPECT_EQ(T.MLTreeAnalyzer, A);
  ASSERT_EQ(A->ModelInfoList->Count(), 24);
  EXPECT_EQ(A->NumModelsEvaluated(), 24);
  EXPECT_EQ((*A->ModelInfoList)[5]->ModelName, "TN93+I");
  // The user tree's 15 taxa: k of JC is 2 x 15 - 3.
  EXPECT_EQ((*A->ModelInfoList)[20]->NoOfParams, 27);
  EXPECT_TRUE(Run.Progress.HasRow("Status=Testing DNA models"));
  EXPECT_TRUE(Run.SummaryHas("Model Test Start Time"));
  EXPECT_TRUE(Run.SummaryHas("Model Test Execution Time"));
  // Nothing points into the thread or the pool any more.
  EXPECT_FALSE(A->CheckCancel);
  EXPECT_EQ(Run.Progress.RegisteredCount(), 0u);
  EXPECT_EQ(Run.Progress.Thread, &T);
}

// A stage of the adaptive test: the caller's candidates with a site-weight
// table, which the options' model, the analyzer and every candidate share.
TEST(ModelTestThread, AdaptiveStageRunsTheCallersListWithItsWeights) {
  TModelTestRun Run("woodmouse", false);
  const int32_t L = Run.Info.NoOfSites;
  PArrayOfInt Weights(static_cast<size_t>(L) + 1, 1);
  std::vector<std::unique_ptr<TGammaRateVariationModel>> Mine;
  Mine.push_back(std::make_unique<THKYModel>(0.0L, false, 4));
  Mine.push_back(std::make_unique<TJCModel>(0.0L, false, 1));
  auto T = TModelTestThread::CreateForAdaptiveModelTest({Mine[0].get(), Mine[1].get()}, 2);
  T->SkipSummaryUpdate = true;
  T->BootTableNoOfSites = L;
  T->SetBootTable(&Weights);
  TModelTestThread& Done = Run.Run(std::move(T), "Testing stage 1");
  ASSERT_TRUE(Done.IsSuccess) << Done.GetLogText();
  TMLTreeAnalyzer* A = Run.Analyzer();
  ASSERT_EQ(A->ModelInfoList->Count(), 2);
  EXPECT_EQ((*A->ModelInfoList)[0]->ModelName, "HKY+G");
  EXPECT_EQ((*A->ModelInfoList)[1]->ModelName, "JC");
  EXPECT_TRUE(A->UsesBootTable);
  EXPECT_EQ(A->BootTable, &Weights);
  EXPECT_EQ(A->BootTableNoOfSites, L);
  EXPECT_EQ(A->GetModel()->BootTable(), &Weights);
  for (const auto& M : Mine) {
    EXPECT_EQ(M->BootTable(), &Weights);  // still alive: the caller's
    EXPECT_EQ(M->OrigNoOfSites(), L);
  }
  EXPECT_FALSE(Run.SummaryHas("Model Test"));
}

TEST(ModelTestThread, StopsAndBadInputEndTheThreadWithTheirFlags) {
  const std::string BadTree = "((T1,T2),(T3;";
  struct TCase {
    const char* Name;
    bool Protein;
    int32_t StopAt;       // progress row that answers stop
    bool TerminateFirst;  // stopped before it started
    const std::string* Newick;
    bool Cancelled, Partial;
    int32_t Records;
    const char* LogLine;
  } Cases[] = {
      // Amino-acid options: the 64-candidate list. Stop is answered when the
      // second candidate is handed out, so the first is fitted.
      {"stop after the first fit", true, 2, false, nullptr, true, true, 64, "Model test cancelled by user"},
      {"stopped before it started", false, 0, true, nullptr, true, false, -1, "Model test cancelled by user"},
      {"unreadable user tree", false, 0, false, &BadTree, false, false, -1, "failed to load the newick string"},
  };
  for (const TCase& c : Cases) {
    SCOPED_TRACE(c.Name);
    TModelTestRun Run(c.Protein ? "sim_wag_g" : "woodmouse", c.Protein, c.Newick);
    int32_t Rows = 0;
    if (c.StopAt > 0)
      Run.Progress.StopWhen = [&](const std::string&, const std::string&) { return ++Rows >= c.StopAt; };
    auto T = std::make_unique<TModelTestThread>(nullptr, 1);
    if (c.TerminateFirst) T->Terminate();
    TModelTestThread& Done = Run.Run(std::move(T), "Testing models");
    EXPECT_EQ(Done.Canceled(), c.Cancelled);
    EXPECT_EQ(Done.HasPartialResults, c.Partial);
    if (!c.TerminateFirst) {  // a thread stopped before it began only has its flag
      EXPECT_FALSE(Done.IsSuccess);
      EXPECT_NE(Done.GetLogText().find(c.LogLine), std::string::npos) << Done.GetLogText();
    }
    if (c.Records >= 0) {
      ASSERT_NE(Run.Analyzer(), nullptr);
      EXPECT_EQ(Run.Analyzer()->ModelInfoList->Count(), c.Records);
      EXPECT_EQ(Run.Analyzer()->NumModelsEvaluated(), 1);
      EXPECT_TRUE(Run.Progress.Hidden);
    }
    EXPECT_EQ(Run.Progress.RegisteredCount(), 0u);
  }
}

}  // namespace
}  // namespace zova
