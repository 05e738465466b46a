// The model-selection worker pool: results by index on any number of
// threads, hand-out order and progress rows, memory sizing, and how failures
// and cancellations end a run.

#include "mlanalysis/model_test_threads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "common/errors.h"
#include "likelihood/hky_model.h"
#include "likelihood/likelihood_tree.h"
#include "likelihood/model_info.h"
#include "mlanalysis/ml_test_data.h"
#include "mlanalysis/model_candidates.h"
#include "mlanalysis/model_fit_record.h"
#include "mlanalysis/model_info_list.h"

namespace zova {
namespace {

using mltest::LoadData;
using mltest::TData;
using mltest::TStoppableProgress;

struct TRun {
  TModelInfoList Results;
  int32_t ReturnValue = -1;
  bool IsSuccess = false, Cancelled = false;
  // The pool's own stop flag, which the window's Stop raises: a failure
  // never raises it, though it ends every fit in progress.
  bool ToldToStop = false;
  int32_t NumThreads = 0;
  std::string Log;
};

// Runs Models through a pool on Data; Prepare may adjust the pool first.
void RunPool(TRun& Run, const TData& Data, std::vector<std::unique_ptr<TGammaRateVariationModel>> Models,
             int32_t Threads, bool IsAminoAcid, const std::function<void(TTestModelsThread&)>& Prepare = {}) {
  const int32_t n = static_cast<int32_t>(Models.size());
  TTestModelsThread Pool(Data.Aln.Seqs, *Data.Tree, Run.Results, n, Threads, IsAminoAcid, false, 0,
                         ModelSelectionMaxPercentRam);
  Pool.SetModels(std::move(Models));
  if (Prepare) Prepare(Pool);
  Run.NumThreads = Pool.NumThreads;
  Pool.Start();
  Run.ReturnValue = Pool.WaitFor();
  Run.IsSuccess = Pool.IsSuccess;
  Run.Cancelled = Pool.Cancelled.load();
  Run.ToldToStop = Pool.Terminated();
  Run.Log = Pool.GetLogText();
}

TEST(ModelTestPool, ResultsLandAtTheirCandidatesIndexOnAnyNumberOfThreads) {
  const TData Data = LoadData("woodmouse");
  TRun One, Four;
  RunPool(One, Data, MakeDNACandidateModels(4), 1, false);
  std::vector<std::string> Rows;
  std::mutex RowLock;
  RunPool(Four, Data, MakeDNACandidateModels(4), 4, false, [&](TTestModelsThread& Pool) {
    Pool.ProgressCallback = [&](int32_t, const std::string& Name, const std::string& Text) {
      std::lock_guard<std::mutex> Guard(RowLock);
      Rows.push_back(Name + "=" + Text);
      return false;
    };
  });
  ASSERT_TRUE(One.IsSuccess) << One.Log;
  ASSERT_TRUE(Four.IsSuccess) << Four.Log;
  EXPECT_EQ(One.NumThreads, 1);
  EXPECT_EQ(Four.NumThreads, 4);
  EXPECT_EQ(Four.ReturnValue, 0);
  ASSERT_EQ(Four.Results.Count(), 24);
  EXPECT_EQ(Four.Results[5]->ModelName, "TN93+I");
  EXPECT_EQ(Four.Results[23]->ModelName, "JC+G+I");
  // IQ-TREE 2 on the same tree: JC -1857.1717 (JC has no free frequencies);
  // the likelihood tree's fit on Woodmouse, with many branches near 0, ends
  // about 0.6 below it.
  EXPECT_NEAR(Four.Results[20]->LnL, -1857.1717, 0.7);
  for (int32_t i = 0; i < 24; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(One.Results[i]->ModelName, Four.Results[i]->ModelName);
    // Each fit runs on one thread over its own tree copy: the same numbers.
    EXPECT_EQ(One.Results[i]->LnL, Four.Results[i]->LnL);
    EXPECT_LT(Four.Results[i]->LnL, 0.0);
    EXPECT_GT(Four.Results[i]->BIC, 0.0);
  }
  // The richer model of a nested pair never fits worse.
  EXPECT_GE(Four.Results[0]->LnL, Four.Results[8]->LnL - 1e-3);    // GTR vs HKY
  EXPECT_GE(Four.Results[11]->LnL, Four.Results[10]->LnL - 1e-3);  // HKY+G+I vs HKY+G

  // Hand-out rows name every candidate once (workers report in either
  // order); every extra worker's row ends with "Done".
  std::vector<std::string> Handed, Expected;
  for (const std::string& r : Rows)
    if (!r.ends_with("=Done")) Handed.push_back(r.substr(r.find('=') + 1));
  for (const auto& c : MakeDNACandidateModels(4)) Expected.push_back(c->GetDescription());
  ASSERT_GE(Handed.size(), 24u);
  Handed.resize(24);
  std::sort(Handed.begin(), Handed.end());
  std::sort(Expected.begin(), Expected.end());
  EXPECT_EQ(Handed, Expected);
  for (const char* Row : {"Thread-2=Done", "Thread-3=Done", "Thread-4=Done"})
    EXPECT_NE(std::find(Rows.begin(), Rows.end(), Row), Rows.end()) << Row;
  EXPECT_EQ(std::find(Rows.begin(), Rows.end(), "Thread-5=Done"), Rows.end());
}

// Each candidate starts from a fitted neighbour of the same rate variation
// (the first of its kind from the kind below it), never from a later one.
TEST(ModelTestPool, CandidatesStartFromAnEarlierNeighbour) {
  const TData Data = LoadData("woodmouse");
  TModelInfoList Results;
  TTestModelsThread Pool(Data.Aln.Seqs, *Data.Tree, Results, 24, 1, false, false, 0, ModelSelectionMaxPercentRam);
  Pool.SetModels(MakeDNACandidateModels(4));
  // GTR, GTR+I, GTR+G, GTR+G+I, then TN93 ... JC in the same four kinds.
  const int32_t Want[8] = {-1, 0, 0, 2, 0, 1, 2, 3};
  for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(Pool.StartParent(i), Want[i]) << i;
  for (int32_t i = 8; i < 24; ++i) EXPECT_EQ(Pool.StartParent(i), i % 4) << i;
  // In the reversed order no candidate has an earlier one of its kind or
  // of the kind below it: each fits from the given tree.
  auto Models = MakeDNACandidateModels(4);
  std::vector<std::unique_ptr<TGammaRateVariationModel>> Reversed;
  for (size_t i = 4; i-- > 0;) Reversed.push_back(std::move(Models[i]));
  TModelInfoList Results4;
  TTestModelsThread Pool4(Data.Aln.Seqs, *Data.Tree, Results4, 4, 1, false, false, 0, ModelSelectionMaxPercentRam);
  Pool4.SetModels(std::move(Reversed));
  const int32_t Want4[4] = {-1, -1, -1, -1};  // GTR+G+I, GTR+G, GTR+I, GTR
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(Pool4.StartParent(i), Want4[i]) << i;
}

// Warm starts and the lighter first fits change no candidate's log
// likelihood by more than 0.01 against a full fit from the given tree, nor
// the ranking; the leader is fitted fully.
TEST(ModelTestPool, WarmStartsKeepTheFullFitsValuesAndRanking) {
  const TData Data = LoadData("woodmouse");
  TRun Run;
  RunPool(Run, Data, MakeDNACandidateModels(4), 2, false);
  ASSERT_TRUE(Run.IsSuccess) << Run.Log;
  auto Cold = MakeDNACandidateModels(4);
  std::vector<const TModelInfo*> Mine;
  std::vector<std::unique_ptr<TModelInfo>> Full;
  for (int32_t i = 0; i < 24; ++i) {
    TGammaRateVariationModel& M = *Cold[static_cast<size_t>(i)];
    M.SetParamsFromSeqs(Data.Aln.Seqs);
    TMLTree T(Data.Aln.Seqs, *Data.Tree, M);
    T.NoOfThreads = 1;
    T.Initialize(true, true);
    T.Optimize(nullptr, "", false);
    Full.push_back(std::make_unique<TModelInfo>());
    GetModelInfoFromMLTree(*Full.back(), T);
    Mine.push_back(Run.Results[i]);
    EXPECT_NEAR(Run.Results[i]->LnL, Full.back()->LnL, 0.01) << Full.back()->ModelName;
    EXPECT_EQ(Run.Results[i]->ModelName, Full.back()->ModelName);
  }
  std::vector<const TModelInfo*> FullPtrs;
  for (const auto& f : Full) FullPtrs.push_back(f.get());
  const std::vector<int32_t> A = RankModels(Mine, TModelCriterion::BIC), B = RankModels(FullPtrs, TModelCriterion::BIC);
  EXPECT_EQ(A[0], B[0]);
  EXPECT_NEAR(Mine[static_cast<size_t>(A[0])]->LnL, FullPtrs[static_cast<size_t>(A[0])]->LnL, 1e-3);
  for (size_t k = 0; k + 1 < A.size(); ++k)
    if (std::fabs(Mine[static_cast<size_t>(A[k])]->BIC - Mine[static_cast<size_t>(A[k + 1])]->BIC) > 0.02)
      EXPECT_EQ(A[k], B[k]) << "rank " << k;
}

TEST(ModelTestPool, ThreadCountFollowsCandidatesAndRequest) {
  const TData Data = LoadData("woodmouse");
  struct TCase {
    int32_t Models, Requested, Expected;
  } Cases[] = {{3, 8, 3}, {4, 1, 1}, {1, 4, 1}};
  for (const TCase& c : Cases) {
    auto All = MakeDNACandidateModels(4);
    All.resize(static_cast<size_t>(c.Models));
    TRun Run;
    std::vector<std::string> Names;
    RunPool(Run, Data, std::move(All), c.Requested, false, [&](TTestModelsThread& Pool) {
      Pool.ProgressCallback = [&](int32_t, const std::string& Name, const std::string&) {
        Names.push_back(Name);
        return false;
      };
    });
    EXPECT_EQ(Run.NumThreads, c.Expected) << c.Models << " " << c.Requested;
    EXPECT_TRUE(Run.IsSuccess) << Run.Log;
    if (c.Expected == 1) {  // the pool fits everything itself: one row
      for (const std::string& n : Names) EXPECT_EQ(n, "Thread-1");
    }
  }
}

// While the main thread serves a progress row no worker holds the lock, so
// the others go on taking candidates; and a row stays as it was composed,
// even as the slots change under it.
TEST(ModelTestPool, ProgressRowsAreReportedWithoutHoldingTheLock) {
  const TData Data = LoadData("woodmouse");
  std::atomic<int32_t> Blocked{0}, Reports{0};
  TTestModelsThread* PoolPtr = nullptr;
  TRun Run;
  auto Models = MakeDNACandidateModels(1);
  Models.resize(8);
  RunPool(Run, Data, std::move(Models), 8, false, [&](TTestModelsThread& Pool) {
    PoolPtr = &Pool;
    Pool.ProgressCallback = [&](int32_t, const std::string& Name, const std::string& Text) {
      // Another worker may hold the lock for a moment; the reporting one
      // would hold it for the whole call.
      bool Took = false;
      for (int32_t Try = 0; Try < 500 && !Took && Blocked.load() == 0; ++Try) {
        Took = PoolPtr->ModelSelectionCS().try_lock();
        if (!Took) std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
      if (Took)
        PoolPtr->ModelSelectionCS().unlock();
      else
        ++Blocked;
      EXPECT_TRUE(Name.starts_with("Thread-")) << Name;
      EXPECT_FALSE(Text.empty());
      ++Reports;
      return false;
    };
  });
  EXPECT_TRUE(Run.IsSuccess) << Run.Log;
  EXPECT_GT(Reports.load(), 8);
  EXPECT_EQ(Blocked.load(), 0);
}

// The gauge counts the work done, the candidates whose first fit ended and
// the leaders refitted, so it stays below 100 while any of it is left:
// read at the last hand-out and at the start of the final fit, it moves
// between them and is below 100 at both; no row ever says 100 or more
// before the run has ended (rows once reached 100 as soon as workers ran
// out of candidates, though fits and the refits went on, half of a run).
TEST(ModelTestPool, TheGaugeMovesWithTheWorkDone) {
  const TData Data = LoadData("woodmouse");
  for (const int32_t Threads : {1, 4, 8}) {
    struct TRow {
      int32_t Percent;
      std::string Text;
    };
    std::vector<TRow> Rows;
    std::mutex RowLock;
    TRun Run;
    RunPool(Run, Data, MakeDNACandidateModels(4), Threads, false, [&](TTestModelsThread& Pool) {
      Pool.ProgressCallback = [&](int32_t Percent, const std::string&, const std::string& Text) {
        std::lock_guard<std::mutex> Guard(RowLock);
        Rows.push_back({Percent, Text});
        return false;
      };
    });
    ASSERT_TRUE(Run.IsSuccess) << Run.Log;
    int32_t LastHandOut = -1, FinalFit = -1;
    for (const TRow& r : Rows) {
      EXPECT_GE(r.Percent, 0) << Threads << " threads, " << r.Text;
      EXPECT_LT(r.Percent, 100) << Threads << " threads, " << r.Text;
      if (r.Text == "JC + G + I" && LastHandOut < 0) LastHandOut = r.Percent;
      if (r.Text.ends_with(" (final fit)") && FinalFit < 0) FinalFit = r.Percent;
    }
    ASSERT_GE(LastHandOut, 0) << Threads << " threads";
    ASSERT_GE(FinalFit, 0) << Threads << " threads";
    // The last hand-out comes once 23 candidates were handed out, at most 23
    // - Threads + 1 of them ended, of 24 fits and up to 3 refits; the final
    // fit starts once all 24 ended.
    EXPECT_LE(LastHandOut, 100 * (24 - Threads) / 27) << Threads << " threads";
    EXPECT_GE(FinalFit, 100 * 24 / 27) << Threads << " threads";
    EXPECT_GT(FinalFit, LastHandOut) << Threads << " threads";
  }
}

TEST(ModelTestPool, MemoryPlanKeepsWithinTheBudgetAndAboveOne) {
  const int64_t MiB = 1 << 20;
  struct TCase {
    int32_t Requested;
    long double SizePerThread;
    int32_t Models;
    int64_t ModelSize;
    std::optional<int64_t> Available;
    int32_t Expected;
  } Cases[] = {
      // Budget = 50% of 1000 MiB - 10 x 10 MiB = 400 MiB: 8 x 100 needs more, 4 fit.
      {8, 100.0L * MiB, 10, 10 * MiB, 1000 * MiB, 4},
      // 4 x 100 = 400 is not above the budget.
      {4, 100.0L * MiB, 10, 10 * MiB, 1000 * MiB, 4},
      // Nothing left after the models: still one worker.
      {8, 100.0L * MiB, 64, 10 * MiB, 1000 * MiB, 1},
      // A budget smaller than one worker: one.
      {8, 500.0L * MiB, 1, 0, 1000 * MiB, 1},
      // Free memory unknown: the request stands.
      {6, 100.0L * MiB, 10, 10 * MiB, std::nullopt, 6},
  };
  for (const TCase& c : Cases)
    EXPECT_EQ(PlanModelTestThreads(c.Requested, c.SizePerThread, c.Models, c.ModelSize, 50, c.Available), c.Expected)
        << c.Requested << " " << c.Models;
}

// The amino-acid margin and model estimate follow the data, not the length
// of the candidate list (a stage of eight protein candidates, a long list of
// nucleotide ones).
TEST(ModelTestPool, SizingFollowsTheDataType) {
  const TData Protein = LoadData("sim_wag_g");
  TModelInfoList Results;
  TTestModelsThread Few(Protein.Aln.Seqs, *Protein.Tree, Results, 8, 2, true, false, 0, 50);
  TTestModelsThread Many(Protein.Aln.Seqs, *Protein.Tree, Results, 30, 2, false, false, 0, 50);
  // The same probe estimate with a margin of 2.1 against 1.1.
  EXPECT_NEAR(static_cast<double>(Few.SizePerThread / Many.SizePerThread), 2.1 / 1.1, 1e-5);
  EXPECT_EQ(Results.Count(), 30);  // the later pool reset the list
}

// A candidate whose start from the data can be slowed down or made to fail
// (after Before returns, when given). Finished (the test's, outliving the
// pool that frees the model) is raised once the start is done.
class TScriptedModel : public THKYModel {
 public:
  TScriptedModel(bool Fails, int32_t DelayMs, std::atomic<bool>* Finished = nullptr, std::function<void()> Before = {},
                 int32_t NoOfRates = 1)
      : THKYModel(0.0L, false, NoOfRates),
        FFails(Fails),
        FDelayMs(DelayMs),
        FFinished(Finished),
        FBefore(std::move(Before)) {}
  void SetParamsFromSeqs(const TStringList& Seqs) override {
    if (FBefore) FBefore();
    if (FFails) throw EZovaError("cannot fit this candidate");
    std::this_thread::sleep_for(std::chrono::milliseconds(FDelayMs));
    THKYModel::SetParamsFromSeqs(Seqs);
    if (FFinished) FFinished->store(true);
  }

 private:
  bool FFails;
  int32_t FDelayMs;
  std::atomic<bool>* FFinished;
  std::function<void()> FBefore;
};

TEST(ModelTestPool, AFailedFitEndsTheRunAfterEveryWorkerHasStopped) {
  const TData Data = LoadData("woodmouse");
  std::vector<std::unique_ptr<TGammaRateVariationModel>> Models;
  std::atomic<bool> SlowFinished{false};
  Models.push_back(std::make_unique<TScriptedModel>(false, 400, &SlowFinished));
  Models.push_back(std::make_unique<TScriptedModel>(true, 0));
  for (int i = 0; i < 4; ++i) Models.push_back(std::make_unique<TScriptedModel>(false, 0));
  TRun Run;
  RunPool(Run, Data, std::move(Models), 2, false);
  EXPECT_FALSE(Run.IsSuccess);
  EXPECT_FALSE(Run.Cancelled);
  EXPECT_EQ(Run.ReturnValue, 0);
  EXPECT_NE(Run.Log.find("cannot fit this candidate"), std::string::npos) << Run.Log;
  // The slow fit that was running when the other failed has finished, cut
  // short by the failure, which the worker did not take for a Stop.
  EXPECT_TRUE(SlowFinished.load());
  EXPECT_FALSE(Run.ToldToStop) << "the fit cut short by the failure told the pool to stop";
  EXPECT_EQ(Run.Results[1]->ModelName, "");  // the failed one keeps a new record
}

// The first candidate fails once the other worker has been handed the
// second, which starts from the first and so waits for its start: the run
// is a failure with its message, never a stop, whichever worker fails and
// whatever the other one was doing when the pool ended it. Several pools,
// as the workers take the candidates in either order.
TEST(ModelTestPool, AFailureWhileAnotherWorkerWaitsForItsStartIsToldAsAFailure) {
  const TData Data = LoadData("woodmouse");
  for (int Round = 0; Round < 8; ++Round) {
    SCOPED_TRACE("pool " + std::to_string(Round));
    std::mutex Lock;
    std::condition_variable HandedOut;
    int HandOuts = 0;
    std::vector<std::unique_ptr<TGammaRateVariationModel>> Models;
    Models.push_back(std::make_unique<TScriptedModel>(true, 0, nullptr, [&] {
      std::unique_lock<std::mutex> Guard(Lock);
      HandedOut.wait_for(Guard, std::chrono::seconds(60), [&] { return HandOuts >= 2; });
    }));
    for (int i = 0; i < 3; ++i) Models.push_back(std::make_unique<TScriptedModel>(false, 0));
    TRun Run;
    RunPool(Run, Data, std::move(Models), 2, false, [&](TTestModelsThread& Pool) {
      Pool.ProgressCallback = [&](int32_t, const std::string&, const std::string& Text) {
        if (Text != "Done") {
          std::lock_guard<std::mutex> Guard(Lock);
          ++HandOuts;
        }
        HandedOut.notify_all();
        return false;
      };
    });
    ASSERT_EQ(Run.NumThreads, 2);
    EXPECT_FALSE(Run.IsSuccess);
    EXPECT_FALSE(Run.Cancelled) << "a failure told as a stop";
    EXPECT_EQ(Run.ReturnValue, 0);
    EXPECT_NE(Run.Log.find("cannot fit this candidate"), std::string::npos) << Run.Log;
  }
}

// What ends the run ends the fits in progress too, at their next turn: a
// Stop told to the pool alone (its terminated flag, as the progress answer
// or a pool registered after the Stop gets it; nothing registered is
// cancelled), and another worker's failure. The fit cut short leaves a new
// record. In the second case the failing candidate starts no neighbour's
// wait (HKY+G and HKY are each the first of their kind), and fails once the
// other fit is under way.
TEST(ModelTestPool, AStopOrAFailureEndsTheFitsInProgress) {
  const TData Data = LoadData("woodmouse");
  {
    SCOPED_TRACE("stop told to the pool");
    TTestModelsThread* PoolPtr = nullptr;
    std::vector<std::unique_ptr<TGammaRateVariationModel>> Models;
    Models.push_back(std::make_unique<TScriptedModel>(false, 0, nullptr, [&] { PoolPtr->Terminate(); }));
    Models.push_back(std::make_unique<TScriptedModel>(false, 0));
    TRun Run;
    RunPool(Run, Data, std::move(Models), 1, false, [&](TTestModelsThread& Pool) { PoolPtr = &Pool; });
    EXPECT_TRUE(Run.Cancelled);
    EXPECT_EQ(Run.ReturnValue, 1);
    EXPECT_EQ(Run.Results[0]->BIC, 0.0) << "the fit went on after the Stop";
  }
  {
    SCOPED_TRACE("another worker failed");
    // A fit long enough not to be over before the failure.
    const TData Long = LoadData("laurasiatherian");
    std::mutex Lock;
    std::condition_variable Started;
    bool FitUnderWay = false;
    std::vector<std::unique_ptr<TGammaRateVariationModel>> Models;
    Models.push_back(std::make_unique<TScriptedModel>(
        false, 0, nullptr,
        [&] {
          std::lock_guard<std::mutex> Guard(Lock);
          FitUnderWay = true;
          Started.notify_all();
        },
        4));
    Models.push_back(std::make_unique<TScriptedModel>(true, 0, nullptr, [&] {
      std::unique_lock<std::mutex> Guard(Lock);
      Started.wait_for(Guard, std::chrono::seconds(60), [&] { return FitUnderWay; });
    }));
    TRun Run;
    RunPool(Run, Long, std::move(Models), 2, false);
    ASSERT_EQ(Run.NumThreads, 2);
    EXPECT_FALSE(Run.IsSuccess);
    EXPECT_FALSE(Run.Cancelled);
    EXPECT_FALSE(Run.ToldToStop) << "the fit cut short by the failure told the pool to stop";
    EXPECT_NE(Run.Log.find("cannot fit this candidate"), std::string::npos) << Run.Log;
    EXPECT_EQ(Run.Results[0]->BIC, 0.0) << "the fit went on after the failure";
  }
}

// A fit that fails as the user's Stop reaches the pool (its flag raised in
// the candidate's start, right before the failure): the run is a failure
// with its message, not a stop, on one worker and on two.
TEST(ModelTestPool, AFailureAsTheStopComesIsToldAsAFailure) {
  const TData Data = LoadData("woodmouse");
  for (const int32_t Threads : {1, 2}) {
    SCOPED_TRACE(std::to_string(Threads) + " worker(s)");
    TTestModelsThread* PoolPtr = nullptr;
    std::vector<std::unique_ptr<TGammaRateVariationModel>> Models;
    Models.push_back(std::make_unique<TScriptedModel>(true, 0, nullptr, [&] { PoolPtr->Terminate(); }));
    for (int i = 0; i < 3; ++i) Models.push_back(std::make_unique<TScriptedModel>(false, 0));
    TRun Run;
    RunPool(Run, Data, std::move(Models), Threads, false, [&](TTestModelsThread& Pool) { PoolPtr = &Pool; });
    ASSERT_EQ(Run.NumThreads, Threads);
    EXPECT_TRUE(Run.ToldToStop);
    EXPECT_FALSE(Run.IsSuccess);
    EXPECT_FALSE(Run.Cancelled) << "a failure told as a stop";
    EXPECT_EQ(Run.ReturnValue, 0);
    EXPECT_NE(Run.Log.find("cannot fit this candidate"), std::string::npos) << Run.Log;
  }
}

TEST(ModelTestPool, ProgressAnswerStopsTheRunAndKeepsTheFitsMade) {
  const TData Data = LoadData("woodmouse");
  TRun Run;
  int32_t Calls = 0;
  RunPool(Run, Data, MakeDNACandidateModels(4), 2, false, [&](TTestModelsThread& Pool) {
    Pool.ProgressCallback = [&](int32_t, const std::string&, const std::string&) { return ++Calls == 6; };
  });
  EXPECT_EQ(Run.ReturnValue, 1);
  EXPECT_TRUE(Run.Cancelled);
  EXPECT_FALSE(Run.IsSuccess);
  int32_t Fitted = 0;
  for (int32_t i = 0; i < 24; ++i) {
    const TModelInfo& MI = *Run.Results[i];
    if (MI.LnL < 0) {
      ++Fitted;
      EXPECT_FALSE(MI.ModelName.empty());
    } else {
      EXPECT_EQ(MI.BIC, 0.0);  // never fitted: a new record
    }
  }
  EXPECT_GE(Fitted, 1);
  EXPECT_LT(Fitted, 24);
}

// Stop in the progress window terminates the pool and cancels what is
// registered; afterwards nothing of the run is left registered.
TEST(ModelTestPool, StopCancelsTheFitsInProgress) {
  const TData Data = LoadData("laurasiatherian");
  TStoppableProgress Progress;
  TModelInfoList Results;
  TTestModelsThread Pool(Data.Aln.Seqs, *Data.Tree, Results, 24, 3, false, false, 0, 50);
  Pool.SetModels(MakeDNACandidateModels(4));
  Pool.ProgressDlg = &Progress;
  Progress.SetThread(&Pool);
  Pool.Start();
  while (Progress.Registrations < 4) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const auto Start = std::chrono::steady_clock::now();
  Progress.Stop();
  EXPECT_EQ(Pool.WaitFor(), 1);
  EXPECT_LT(std::chrono::steady_clock::now() - Start, std::chrono::seconds(5));
  EXPECT_TRUE(Pool.Cancelled.load());
  EXPECT_FALSE(Pool.IsSuccess);
  EXPECT_EQ(Progress.RegisteredCount(), 0u);
  EXPECT_EQ(Results.Count(), 24);
  EXPECT_EQ(Results[23]->BIC, 0.0);
}

}  // namespace
}  // namespace zova
