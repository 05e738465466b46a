#include "mlanalysis/ml_bootstrap_thread.h"

#include <fmt/format.h>

#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "analysis/analysis_info.h"
#include "analysis/analysis_model_factory.h"
#include "analysis/analysis_summary.h"
#include "analysis/tree_pack.h"
#include "common/date_time.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/string_list.h"
#include "data/data_services.h"
#include "likelihood/gamma_model.h"
#include "likelihood/model_factory.h"
#include "likelihood/substitution_model.h"
#include "mlanalysis/ml_tree_analyzer.h"
#include "mlanalysis/subsample_upsample.h"
#include "trees/splits.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova {

namespace {

constexpr double MilliSecondsPerDay = 24.0 * 60 * 60 * 1000;

// Replicates per thread in an adaptive batch: replicate searches differ in
// length, and a batch of one per thread waits for its slowest (woodmouse,
// 100 replicates on two threads: 1.4x one thread with batches of two, 2x
// with batches of eight), while a batch may search a few replicates that go
// unused. The fixed phase takes its replicates in one batch (at 100 on two
// threads some 9 % faster than in batches of eight).
constexpr int32_t ReplicatesPerThread = 4;

// Counts a replicate search in flight while it lives.
class TInFlight {
 public:
  explicit TInFlight(std::atomic<int32_t>& Count) : FCount(Count) { FCount.fetch_add(1); }
  ~TInFlight() { FCount.fetch_sub(1); }
  TInFlight(const TInFlight&) = delete;
  TInFlight& operator=(const TInFlight&) = delete;

 private:
  std::atomic<int32_t>& FCount;
};

// Takes the site table off the model however Search ends, so the model
// (which the descriptor keeps) never refers to the thread's table.
class TBootTableRelease {
 public:
  explicit TBootTableRelease(TMLTreeAnalyzer* Analyzer) : FAnalyzer(Analyzer) {}
  ~TBootTableRelease() {
    if (FAnalyzer && FAnalyzer->Model) FAnalyzer->Model->SetBootTable(nullptr);
  }
  TBootTableRelease(const TBootTableRelease&) = delete;
  TBootTableRelease& operator=(const TBootTableRelease&) = delete;

 private:
  TMLTreeAnalyzer* FAnalyzer;
};

// A replicate's starting values are its own, estimated as the full data's
// were, where it supports them. One that cannot (no variable site for an
// invariant proportion, one base alone, no site compared among three
// sequences for a gamma shape, or frequencies under which one of its
// ambiguity letters has no base) keeps all the estimates of the data it was
// drawn from, Whole's, over its own sites: the search then fits it as any
// other, where it would have failed the whole bootstrap.
void EstimateReplicateModel(TGammaRateVariationModel& M, const TStringList& Seqs,
                            const TGammaRateVariationModel& Whole) {
  try {
    M.SetParamsFromSeqs(Seqs);
    // Its own frequencies may leave one of its ambiguity letters no base.
    if (ImpossibleSitesText(Seqs, M.SeqDataType(), M.Freqs(), M.BootTable()).empty()) return;
  } catch (const EAbort&) {
    throw;
  } catch (const EOutOfMemory&) {
    throw;
  } catch (const EZovaError&) {
    // An estimate the replicate's sites cannot support.
  }
  const PArrayOfInt* Table = M.BootTable();
  M.Assign(Whole);
  M.SetBootTable(Table);
  M.SetCheckCancel(nullptr);
  M.CountSitesKeepingEstimates(Seqs);
}

}  // namespace

TBootstrapMLThread::TBootstrapMLThread(TMLTreeAnalyzer* Analyzer) : TMLTreeThread(Analyzer) {
  SetCanceled(false);
  ComputeDataCoverage = true;
}

TBootstrapMLThread::~TBootstrapMLThread() = default;

bool TBootstrapMLThread::MyCheckCancel(int32_t Progress, const std::string& Status) {
  SetStatus(Status);
  OnProgress(Progress);  // keeps the percentage; errors of the progress window are swallowed there
  return Terminated();
}

int64_t TBootstrapMLThread::OrigTotalNumSites() const {
  const IRuntimeProgress* Dlg = ProgressDlg();
  const TAnalysisInfo* D = Dlg ? Dlg->GetAnalysisInfo() : nullptr;
  return D ? D->TotalNoOfSites() : 0;
}

double TBootstrapMLThread::PrecisionThreshold() const {
  const IRuntimeProgress* Dlg = ProgressDlg();
  const TAnalysisInfo* D = Dlg ? Dlg->GetAnalysisInfo() : nullptr;
  if (!D) throw EZovaError("The ML bootstrap has no analysis descriptor to take its precision threshold from");
  return D->GetFloatSetting("Threshold");
}

bool TBootstrapMLThread::IsLargeData() const {
  const IRuntimeProgress* Dlg = ProgressDlg();
  const TAnalysisInfo* D = Dlg ? Dlg->GetAnalysisInfo() : nullptr;
  const bool Amino = D && D->MyDistPack && D->isAminoAcid();
  return OrigTotalNumSites() > (Amino ? LargeAminoDataForMLBootstrap : LargeNucDataForMLBootstrap);
}

bool TBootstrapMLThread::Initialize() {
  IRuntimeProgress* Dlg = ProgressDlg();
  if (!Dlg || !Dlg->GetAnalysisInfo()) return false;
  TAnalysisInfo& D = *Dlg->GetAnalysisInfo();
  SetAnalysisInfo(&D, D.GetAnalysisSummary());
  if (!D.MySeqStrings || D.MySeqStrings->Count() == 0) return false;

  TCheckCancelFunc ModelProgress;
  if (!IsLargeData())
    ModelProgress = [this](int32_t Progress, const std::string& Status) {
      return SubTaskCheckCancelFunc(Progress, Status);
    };
  auto Model = CreateSubstitutionModel(D, ModelProgress);

  D.SetMyOriTreeList(std::make_unique<TTreeList>());
  const int32_t NoOfSeqs = D.MySeqStrings->Count();
  std::unique_ptr<TTreeData> StartTree;
  if (D.MyTreePack && D.MyTreePack->DoesContain(ttUserTree)) {
    TTreeList& Trees = *D.MyOriTreeList;
    ImportRunUserTree(Trees, D.MyUserNewickTree, D.MyOtuNames);
    StartTree = std::make_unique<TTreeData>(NoOfSeqs, false, false, false);
    StartTree->Assign(*Trees.Items(0));
  }

  // The analyzer keeps its own copy of the sequences: the prepared list
  // belongs to the data subset.
  auto Owned = std::make_unique<TMLTreeAnalyzer>(std::make_unique<TStringList>(*D.MySeqStrings), std::move(StartTree),
                                                 std::move(Model));
  TMLTreeAnalyzer& Analyzer = *Owned;
  D.MyMLAnalyzer = std::move(Owned);  // the descriptor owns it from here on, also when a later step fails
  MLTreeAnalyzer = &Analyzer;

  const int64_t ModelSites = Analyzer.Model->NoOfSites();
  Replicates.AllocBootTable(static_cast<int32_t>(ModelSites > 0 ? ModelSites : Analyzer.GetNoOfSites()));

  FSavedCheckCancel = Analyzer.CheckCancel;
  Analyzer.CheckCancel = [this](int32_t Progress, const std::string& Status) {
    return MyCheckCancel(Progress, Status);
  };
  Analyzer.SubTaskCheckCancel = [this](int32_t Progress, const std::string& Status) {
    return SubTaskCheckCancelFunc(Progress, Status);
  };
  FCallbacksInstalled = true;
  if (D.MLSearchFilter > -1) Analyzer.SearchFilter = D.MLSearchFilter;
  SafeShowProgressDlg();
  if (D.MyTreePack && D.MyTreePack->DoesContain(ttSPRFast))
    Analyzer.FSearchLevel = 3;
  else if (D.MyTreePack && D.MyTreePack->DoesContain(ttSPRExtensive))
    Analyzer.FSearchLevel = 5;
  else
    Analyzer.FSearchLevel = 1;
  Analyzer.SeqNames = &D.MyOtuNames;
  Analyzer.SetNoOfThreadsToUse(D.NumberOfThreads);
  Analyzer.InitialTreeOption = D.MyInitialTreeMethod;
  if (D.MyTreePack) D.MyTreePack->SetMLInitialTreesMethod(D.MyInitialTreeMethod);

  if (!Seed) {
    const int32_t PackSeed = D.MyTreePack ? D.MyTreePack->GetRandSeed() : -1;
    Seed = static_cast<uint64_t>(PackSeed >= 0 ? PackSeed : Analyzer.RandomSeed);
  }
  Replicates.Seed = *Seed;
  return true;
}

void TBootstrapMLThread::ReleaseAnalyzer() {
  if (!FCallbacksInstalled || !MLTreeAnalyzer) return;
  FCallbacksInstalled = false;
  GiveBackCallbacks(*MLTreeAnalyzer, FSavedCheckCancel);
  if (MLTreeAnalyzer->Model) MLTreeAnalyzer->Model->SetBootTable(nullptr);
}

bool TBootstrapMLThread::SearchReplicate(const PArrayOfInt& BootTable, TTreeData& RepTree) {
  const TInFlight Counted(FInFlight);
  if (!SearchCompressedReplicate(BootTable, Replicates.CurrentRep, Replicates.Seed, true, RepTree)) Terminate();
  if (Terminated()) {
    SetCanceled(true);
    return false;
  }
  return true;
}

bool TBootstrapMLThread::SearchCompressedReplicate(const PArrayOfInt& Table, int32_t Rep, uint64_t Seed, bool Reporting,
                                                   TTreeData& Tree) {
  // The columns drawn, each once with its weight: the same likelihoods as
  // every column under the table, without storing or computing the third
  // of them drawn 0 times.
  PArrayOfInt Weights;
  std::unique_ptr<TStringList> Seqs = DistinctWeightedColumns(FColumns, FFirstEqual, Table, Weights);
  // A fresh copy for every replicate: nothing of one replicate's search
  // reaches another, so a replicate depends only on the seed and its number
  // (the start tree's draws too: addition orders, ties).
  TMLTreeAnalyzer R(nullptr, nullptr, nullptr);
  PrepareReplicateCopy(R, Weights, static_cast<int32_t>(ReplicateRandom(Seed, Rep + 1)() >> 33), std::move(Seqs));
  if (Reporting) {
    R.CheckCancel = [this](int32_t Progress, const std::string& Status) { return MyCheckCancel(Progress, Status); };
    R.SubTaskCheckCancel = [this](int32_t Progress, const std::string& Status) {
      return SubTaskCheckCancelFunc(Progress, Status);
    };
    if (!IsLargeData())
      R.Model->SetCheckCancel(
          [this](int32_t Progress, const std::string& Status) { return SubTaskCheckCancelFunc(Progress, Status); });
  }
  if (!SearchTree(R, true) || Terminated()) return false;
  R.GetTreeData(Tree);
  return true;
}

int32_t TBootstrapMLThread::ReplicateWorkers() const {
  return MLTreeAnalyzer ? std::max(1, MLTreeAnalyzer->GetNoOfThreadsToUse()) : 1;
}

bool TBootstrapMLThread::RunSideBySide(int32_t Count, int32_t Workers, const std::function<bool(int32_t)>& Job,
                                       const std::function<void(int32_t)>& AfterJob, TEndsTold Told) {
  Workers = std::max(1, std::min(Workers, Count));
  const bool Relays = Told == TEndsTold::ByTheCallingThread;
  std::atomic<int32_t> Next{0};
  std::atomic<bool> Failed{false}, Stopped{false};
  // Slot 0: the calling thread; 1..Workers-1: the helpers.
  std::vector<std::exception_ptr> Errors(static_cast<size_t>(Workers));
  // Relaying: the jobs that answered true in the order they ended, those
  // handed to AfterJob, and the helpers still at work. Told as they end:
  // the lock lets one end be told at a time.
  std::mutex Lock;
  std::condition_variable Changed;
  std::vector<int32_t> Ended;
  if (Relays) Ended.reserve(static_cast<size_t>(std::max(Count, 0)));
  size_t Relayed = 0;
  int32_t Busy = Workers - 1;
  auto Relay = [&] {
    try {
      for (;;) {
        int32_t k = 0;
        {
          std::lock_guard<std::mutex> Guard(Lock);
          if (Relayed == Ended.size()) return;
          k = Ended[Relayed++];
        }
        if (AfterJob) AfterJob(k);
      }
    } catch (...) {
      if (!Errors[0]) Errors[0] = std::current_exception();
      Failed.store(true);
    }
  };
  auto Work = [&](size_t w) {
    try {
      for (int32_t k = Next.fetch_add(1); k < Count; k = Next.fetch_add(1)) {
        if (Failed.load() || Stopped.load() || Terminated()) return;
        bool Done = false;
        {
          const TInFlight Counted(FInFlight);
          Done = Job(k);
        }
        if (!Done) {
          Stopped.store(true);
          return;
        }
        if (!Relays) {
          if (AfterJob) {
            const std::lock_guard<std::mutex> Guard(Lock);
            AfterJob(k);
          }
          continue;
        }
        {
          std::lock_guard<std::mutex> Guard(Lock);
          Ended.push_back(k);
        }
        Changed.notify_all();
        if (w == 0) Relay();
      }
    } catch (...) {
      Errors[w] = std::current_exception();
      Failed.store(true);
    }
  };
  std::vector<std::thread> Threads;
  for (int32_t h = 1; h < Workers; ++h)
    Threads.emplace_back([&, h] {
      Work(static_cast<size_t>(h));
      if (!Relays) return;
      {
        std::lock_guard<std::mutex> Guard(Lock);
        --Busy;
      }
      Changed.notify_all();
    });
  Work(0);
  while (Relays) {
    Relay();
    std::unique_lock<std::mutex> Guard(Lock);
    if (Busy == 0 && Relayed == Ended.size()) break;
    Changed.wait(Guard, [&] { return Busy == 0 || Relayed < Ended.size(); });
  }
  for (std::thread& t : Threads) t.join();
  for (const std::exception_ptr& e : Errors)
    if (e) std::rethrow_exception(e);
  return !Stopped.load() && !Terminated();
}

void TBootstrapMLThread::PrepareReplicateCopy(TMLTreeAnalyzer& Copy, const PArrayOfInt& Table, int32_t RandomSeed,
                                              std::unique_ptr<TStringList> Seqs) const {
  Copy.Assign(*MLTreeAnalyzer);
  if (Seqs) {
    Copy.MLTree.reset();  // it refers to the sequences replaced
    Copy.Seqs = std::move(Seqs);
  }
  Copy.Model->SetBootTable(&Table);
  Copy.Model->SetCheckCancel(nullptr);
  EstimateReplicateModel(*Copy.Model, *Copy.Seqs, *MLTreeAnalyzer->Model);
  Copy.RandomSeed = RandomSeed;
  Copy.RunStop = TerminatedFlag();
}

bool TBootstrapMLThread::SearchReplicates(int32_t First, uint64_t Seed, int32_t NoOfSites,
                                          std::vector<std::unique_ptr<TTreeData>>& Trees,
                                          const std::function<void()>& ReplicateComplete) {
  const int32_t Count = static_cast<int32_t>(Trees.size());
  // Each job writes its own flag only.
  std::vector<uint8_t> Complete(static_cast<size_t>(Count), 0);
  const bool Done = RunSideBySide(
      Count, FReplicateThreads,
      [&](int32_t k) {
        const int32_t r = First + k;
        PArrayOfInt Table;
        BootstrapReplicate(Table, NoOfSites, Seed, r);
        if (!SearchCompressedReplicate(Table, r, Seed, false, *Trees[static_cast<size_t>(k)])) return false;
        Complete[static_cast<size_t>(k)] = 1;
        return true;
      },
      [&](int32_t) {
        if (ReplicateComplete) ReplicateComplete();
      },
      TEndsTold::AsTheyEnd);
  if (!Done) {
    // The replicates complete at the stop stay; those cut short, and those
    // never begun, go.
    for (int32_t k = 0; k < Count; ++k)
      if (!Complete[static_cast<size_t>(k)]) Trees[static_cast<size_t>(k)].reset();
    Terminate();
    SetCanceled(true);
    return false;
  }
  return true;
}

void TBootstrapMLThread::RestoreOriginalTree(TTreeData& OrigTree, const TGammaRateVariationModel& OrigModel,
                                             long double OrigLnL) {
  TMLTreeAnalyzer& A = *MLTreeAnalyzer;
  A.Model->SetBootTable(nullptr);
  A.Model->Assign(OrigModel);
  A.RandomSeed = FRunRandomSeed;
  if (!A.MLTree) {
    // The analyzer let go of its likelihood tree for the replicates: the
    // original tree is built again, a stop held off meanwhile, so the
    // analyzer the window gets holds the tree it shows (and its log
    // likelihood).
    const TCheckCancelFunc SubTask = std::exchange(A.SubTaskCheckCancel, nullptr);
    A.SetCancelled(false);
    std::unique_ptr<TTreeData> Start = OrigTree.Clone();
    const bool Built = A.SetTreeData(Start);
    A.SubTaskCheckCancel = SubTask;
    if (!Built || !A.MLTree) return;
  }
  // The node data carry the original lengths and their standard errors;
  // the likelihoods are recomputed so that later questions about sites
  // (ancestral states, rates) see the original data, not the last resample.
  A.MLTree->InitNodeData(OrigTree);
  A.MLTree->Initialize(false, true);
  A.GetTreeData(OrigTree);
  A.MLTree->SetLogLikelihood(OrigLnL);
  OrigTree.SetValue(static_cast<double>(OrigLnL));
}

void TBootstrapMLThread::Search() {
  SearchStartTime = Now();
  if (!Initialize()) throw EZovaError("Failed to initialize TBootstrapMLThread");
  TMLTreeAnalyzer& A = *MLTreeAnalyzer;
  TAnalysisInfo& D = *AnalysisInfo;
  TBootTableRelease Release(&A);

  Replicates.CurrentRep = 0;
  OnProgress(0);
  A.ProgressDlg = ProgressDlg();
  A.StartTime = Now();
  A.EndTime = A.StartTime;
  if (A.GetIsInitialTree()) {
    A.Optimize();
  } else if (!SearchTree(A, false)) {
    Terminate();
  }
  A.EndTime = Now();
  if (Terminated()) return;

  auto OrigTree = std::make_unique<TTreeData>(A.GetNoOfSeqs(), true, true, false);
  A.GetTreeData(*OrigTree);
  const std::unique_ptr<TGammaRateVariationModel> OrigModel = CopyModel(A.Model.get());
  const long double OrigLnL = A.GetLogLikelihood();
  FRunRandomSeed = A.RandomSeed;

  A.ProgressDlg = nullptr;
  // The original search's last step ("Preparing tree display") is over: the
  // sub-task bar is emptied, ready for the replicates' own steps, instead of
  // showing that step for the whole bootstrap.
  SubTaskCheckCancelFunc(100, "");
  SetStatus("Bootstrapping ML tree");
  UpdateRunStatusInfo((A.EndTime - A.StartTime) * MilliSecondsPerDay > 20000 ? "Operation" : "Status",
                      "Bootstrapping ML tree");
  OnProgress(0);

  A.FSearchLevel = 1;
  // Every replicate is searched by a copy over its own columns: the
  // analyzer's likelihood tree of the full data would only take room meanwhile
  // (RestoreOriginalTree builds it again).
  A.MLTree.reset();
  FColumns = AlignmentColumns(*A.Seqs);
  FFirstEqual = FirstEqualColumns(FColumns);
  Replicates.PrecisionThreshold = Replicates.IsAdaptive ? PrecisionThreshold() : 0.0;
  FReplicateThreads = ReplicateWorkers();
  FReplicatesAtOnce = FReplicateThreads > 1 ? ReplicatesPerThread * FReplicateThreads : 1;
  TTreeData RepTree(A.GetNoOfSeqs(), true, false, false);
  MyCheckCancel(0, "Bootstrapping");

  TMLBootstrapReporter Reporter;
  Reporter.CheckCancel = [this](int32_t Progress, const std::string& Status) {
    return MyCheckCancel(Progress, Status);
  };
  Reporter.SubTask = [this](int32_t Progress, const std::string& Status) {
    return SubTaskCheckCancelFunc(Progress, Status);
  };
  Reporter.RunStatus = [this](const std::string& Name, const std::string& Value) { UpdateRunStatusInfo(Name, Value); };
  Reporter.StopRequested = [this] { return Terminated(); };
  try {
    Replicates.Run(*this, *OrigTree, RepTree, Reporter);
  } catch (const std::exception& E) {
    if (Canceled() || Terminated()) {
      try {
        RestoreOriginalTree(*OrigTree, *OrigModel, OrigLnL);
      } catch (const std::exception& R) {
        Log().Add(std::string("Failed to restore the original ML tree after cancellation: ") + UserErrorText(R));
      }
    }
    throw;
  }

  if (Replicates.IsAdaptive) D.SetMyBootReps(Replicates.NoOfBootReps);
  SetStatus("Preparing display");
  OnProgress(100);
  RestoreOriginalTree(*OrigTree, *OrigModel, OrigLnL);
  Finish(std::move(OrigTree));
}

void TBootstrapMLThread::Finish(std::unique_ptr<TTreeData> OrigTree) {
  TAnalysisInfo& D = *AnalysisInfo;
  Replicates.Finish(*OrigTree);
  // DeleteAll, not Clear: the list keeps its taxon names for the display.
  D.MyOriTreeList->DeleteAll();
  D.MyOriTreeList->Add(std::move(OrigTree));
  if (Replicates.IsAdaptive && D.GetAnalysisSummary())
    D.GetAnalysisSummary()->AddCalculatedValue("No. of Replicates", std::to_string(Replicates.NoOfBootReps));
  IsSuccess = true;
}

}  // namespace zova
