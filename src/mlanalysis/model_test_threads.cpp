#include "mlanalysis/model_test_threads.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "common/error_handling.h"
#include "common/errors.h"
#include "common/string_list.h"
#include "data/data_services.h"
#include "likelihood/aa_empirical_model.h"
#include "likelihood/likelihood_tree.h"
#include "likelihood/substitution_model.h"
#include "mlanalysis/model_fit_record.h"
#include "mlanalysis/model_info_list.h"
#include "platform/main_thread.h"
#include "trees/tree_data.h"

namespace zova {

namespace {

constexpr auto PoolPollInterval = std::chrono::milliseconds(100);

// The registration of one object with the progress window for the time of a fit.
class TCancellableRegistration {
 public:
  TCancellableRegistration(IRuntimeProgress* Progress, TCancellable* Object) : FProgress(Progress), FObject(Object) {
    if (FProgress && FObject) FProgress->RegisterCancellable(FObject);
  }
  ~TCancellableRegistration() {
    if (FProgress && FObject) FProgress->UnregisterCancellable(FObject);
  }
  TCancellableRegistration(const TCancellableRegistration&) = delete;
  TCancellableRegistration& operator=(const TCancellableRegistration&) = delete;

 private:
  IRuntimeProgress* FProgress;
  TCancellable* FObject;
};

std::optional<int64_t> FreePhysicalMemory() {
  int64_t Bytes = 0;
  if (!GetAvailablePhysicalMemory(Bytes)) return std::nullopt;
  return Bytes;
}

}  // namespace

int32_t PlanModelTestThreads(int32_t Requested, long double SizePerThread, int32_t NoOfModels, int64_t ModelSize,
                             int32_t MaxPercentRam, std::optional<int64_t> Available) {
  int32_t n = std::max(1, Requested);
  if (!Available || SizePerThread <= 0.0L) return n;
  const long double Needed = std::trunc(n * SizePerThread);
  const long double Budget = std::trunc(static_cast<long double>(*Available) * MaxPercentRam / 100.0L) -
                             static_cast<long double>(NoOfModels) * static_cast<long double>(ModelSize);
  if (Needed > Budget) n = static_cast<int32_t>(std::max(1.0L, std::trunc(Budget / SizePerThread)));
  return n;
}

// ---- TTestModelsChildThread ----

TTestModelsChildThread::TTestModelsChildThread(TTestModelsThread* AParent, int32_t AThreadIndex,
                                               const TStringList& ASeqData, const TTreeData& Tree, bool AUsesBootTable,
                                               int32_t ABootTableNoOfSites)
    : TZOVAThread(true),
      UsesBootTable(AUsesBootTable),
      BootTableNoOfSites(ABootTableNoOfSites),
      ThreadIndex(AThreadIndex),
      Parent(AParent),
      TreeData(Tree.Clone()),
      SeqData(&ASeqData) {}

TTestModelsChildThread::~TTestModelsChildThread() {
  if (Started()) {
    Terminate();
    WaitFor();
  }
}

bool TTestModelsChildThread::CheckCancelProxy(int32_t, const std::string&) {
  // A Stop told to the pool alone (the progress answer, a pool registered
  // after the Stop) ends every fit in progress too; after a failure the run
  // has no result to finish them for.
  return Cancelled.load() || Parent->RunStopped() || Parent->RunFailed();
}

int64_t TTestModelsChildThread::GetApproximateSizeInBytes(const TTreeData& Tree, int32_t& NoOfSites, int32_t& NoOfRates,
                                                          bool IsAminoAcid) const {
  const int32_t n = SeqData->Count();
  const int64_t L = n > 0 ? static_cast<int64_t>((*SeqData)[0].size()) : 0;
  NoOfSites = static_cast<int32_t>(L);
  NoOfRates = 0;
  long double Size =
      8.0L + static_cast<long double>(L) * n + static_cast<long double>(Tree.GetApproximateSizeInBytes()) + 37.0L;
  // One probe of the largest kind of candidate stands for all of them (its
  // invariant class left out where the data cannot have one: it holds no
  // memory of its own).
  auto ProbeModel = std::make_unique<TDayhoffModel>(0.0L, true, true, 5);
  try {
    ProbeModel->SetParamsFromSeqs(*SeqData);
  } catch (const EModelNotApplicable&) {
    ProbeModel = std::make_unique<TDayhoffModel>(0.0L, false, true, 5);
    ProbeModel->SetParamsFromSeqs(*SeqData);
  }
  TDayhoffModel& Probe = *ProbeModel;
  NoOfSites = static_cast<int32_t>(Probe.NoOfSites());
  NoOfRates = Probe.NoOfRates();
  std::unique_ptr<TMLTree> ProbeTree =
      UsesBootTable
          ? TMLTree::CreateWithCompressedData(static_cast<int32_t>(Probe.OrigNoOfSites()), *SeqData, Tree, Probe)
          : std::make_unique<TMLTree>(*SeqData, Tree, Probe);
  Size += static_cast<long double>(ProbeTree->GetApproximateSizeInBytes());
  return static_cast<int64_t>(std::llround(Size * (IsAminoAcid ? 2.1L : 1.1L)));
}

void TTestModelsChildThread::Execute() {
  try {
    TestModels();
  } catch (...) {
    RecordFailure(std::current_exception());
  }
  // Always announce the end, also after a failure, so the pool never waits
  // for a worker that has gone.
  Done.store(true);
  Parent->NotifyChildThreadDone(ThreadIndex);
}

void TTestModelsChildThread::RecordFailure(std::exception_ptr Error) {
  IsSuccess = false;
  try {
    std::rethrow_exception(Error);
  } catch (const EAbort& E) {
    Log().Add(E.what());
    StopRun();
    return;
  } catch (const std::exception& E) {
    Log().Add(UserErrorText(E));
  } catch (...) {
    Log().Add("unknown error");
  }
  Failed.store(true);
  Parent->NoteFailure();
}

bool TTestModelsChildThread::MustLeave() const {
  return Terminated() || Cancelled.load() || Parent->RunStopped() || Parent->RunFailed();
}

void TTestModelsChildThread::StopRun() {
  Cancelled.store(true);
  Parent->Cancelled.store(true);
  Parent->Terminate();
}

void TTestModelsChildThread::FitCutShort() {
  // The pool ends its workers after a failure too: only then is a fit cut
  // short by something other than the user's Stop.
  if (!Parent->RunFailed()) StopRun();
}

void TTestModelsChildThread::TestModels() {
  while (true) {
    if (MustLeave()) {
      Done.store(true);
      IsSuccess = false;
      return;
    }
    int32_t Index = -1;
    TGammaRateVariationModel* Candidate = nullptr;
    std::optional<TModelTestProgressRow> Row;
    {
      std::lock_guard<std::mutex> Guard(Parent->FModelSelectionCS);
      Index = Parent->GetModelIndex(ThreadIndex, Row);
      if (Index >= 0) Candidate = Parent->FModels[static_cast<size_t>(Index)];
    }
    // Reported after the lock is let go: the main thread may take its time.
    Parent->UpdateProgress(Row);
    if (!Candidate) return;
    if (!FitCandidate(Index, *Candidate)) return;
    Parent->NoteFitEnded();
  }
}

bool TTestModelsChildThread::FitCandidate(int32_t Index, TGammaRateVariationModel& Candidate) {
  // Registered only while it is fitted: a candidate that the caller keeps
  // may be freed after the run, when the progress window must not know it.
  TCancellableRegistration ModelReg(ProgressDlg, &Candidate);
  // However this fit ends, the candidates that start from it are released.
  struct TPublishGuard {
    TTestModelsThread& Pool;
    int32_t Index;
    bool Published = false;
    ~TPublishGuard() {
      if (!Published) Pool.PublishStart(Index, nullptr, 0.0L, 0.0L);
    }
  } Publish{*Parent, Index};
  if (UsesBootTable) Candidate.SetOrigNoOfSites(BootTableNoOfSites);
  // Whatever ends the run (a Stop, another worker's failure) is the pool's
  // to tell: leaving says nothing of why.
  if (MustLeave()) return false;
  const TTestModelsThread::TFitStart* Start = Parent->WaitForStart(Index, *this);
  if (MustLeave()) return false;
  try {
    Candidate.SetParamsFromSeqs(*SeqData);
  } catch (const EModelNotApplicable& E) {
    Parent->NoteNotApplicable(Index, E.what());
    return true;
  }
  // A warm start: the neighbour's branch lengths, and its shape and
  // invariant proportion where the candidate has them too.
  const TTreeData* From = TreeData.get();
  if (Start && Start->Tree) {
    From = Start->Tree.get();
    if (Candidate.NoOfRates() > 1 && Start->Gamma > 0.0L) Candidate.SetGamma(Start->Gamma);
    if (Candidate.UseInvar() && Start->Invar > 0.0L) Candidate.SetInvar(Start->Invar);
  }
  try {
    std::unique_ptr<TMLTree> Tree =
        UsesBootTable ? TMLTree::CreateWithCompressedData(static_cast<int32_t>(Candidate.OrigNoOfSites()), *SeqData,
                                                          *From, Candidate)
                      : std::make_unique<TMLTree>(*SeqData, *From, Candidate);
    TCancellableRegistration TreeReg(ProgressDlg, Tree.get());
    Tree->NoOfThreads = 1;
    Tree->InWorkerThread = true;
    Tree->Initialize(true, true);
    const bool Finished = Tree->Optimize(
        [this](int32_t Progress, const std::string& Status) { return CheckCancelProxy(Progress, Status); }, "", false,
        ModelSelectionFirstFitGain);
    if (Finished) {
      GetModelInfoFromMLTree(*Parent->ModelInfoList[Index], *Tree);
      auto Fitted = std::make_unique<TTreeData>(Tree->NoOfSeqs, true, true, false);
      Tree->GetTreeData(*Fitted);
      Parent->PublishStart(Index, std::move(Fitted), Candidate.NoOfRates() > 1 ? Candidate.Gamma() : 0.0L,
                           Candidate.UseInvar() ? Candidate.Invar() : 0.0L);
      Publish.Published = true;
      return true;
    }
    FitCutShort();
    return false;
  } catch (const EAbort&) {
    FitCutShort();
    return false;
  } catch (const EModelNotApplicable& E) {
    // Its sites are checked against its frequencies when its tree is made.
    Parent->NoteNotApplicable(Index, E.what());
    return true;
  }
}

void TTestModelsThread::NoteNotApplicable(int32_t Index, const std::string& Reason) {
  std::lock_guard<std::mutex> Guard(FModelSelectionCS);
  FNotApplicable[static_cast<size_t>(Index)] = Reason;
}

void TTestModelsThread::NoteFitEnded() {
  std::lock_guard<std::mutex> Guard(FModelSelectionCS);
  ++FFitsEnded;
}

int32_t TTestModelsThread::WorkPercent() {
  // A refit costs about what one first fit does of the run's time: it
  // starts where its first fit ended, on all the run's threads.
  const int32_t Refits = FRefitsPlanned >= 0 ? FRefitsPlanned : std::min(3, NumModels);
  const int32_t Units = NumModels + Refits;
  const int32_t Done = std::min(FFitsEnded, NumModels) + std::min(FRefitsDone, Refits);
  const int32_t Percent = Units > 0 ? static_cast<int32_t>(100LL * Done / Units) : 100;
  FPercentShown = std::max(FPercentShown, Percent);
  return FPercentShown;
}

// ---- TTestModelsThread ----

TTestModelsThread::TTestModelsThread(const TStringList& ASeqData, const TTreeData& Tree, TModelInfoList& AModelInfoList,
                                     int32_t ANumModels, int32_t ANumThreads, bool AIsAminoAcid, bool AUsesBootTable,
                                     int32_t ABootTableNoOfSites, int32_t AMaxPercentRam)
    : TTestModelsChildThread(this, 0, ASeqData, Tree, AUsesBootTable, ABootTableNoOfSites),
      MaxPercentRam(AMaxPercentRam),
      IsAminoAcid(AIsAminoAcid),
      ModelInfoList(AModelInfoList) {
  if (ANumModels < 1) throw EZovaError("Model selection needs at least one candidate model");
  SizePerThread = static_cast<long double>(GetApproximateSizeInBytes(Tree, FNoOfSites, FNoOfRates, IsAminoAcid));
  ModelInfoList.DeleteAll();
  for (int32_t i = 0; i < ANumModels; ++i) ModelInfoList.Add(std::make_unique<TModelInfo>());
  NumModels = ANumModels;
  const int64_t ModelSize = IsAminoAcid ? GetApproximateSizeOfProteinModelInBytes(FNoOfSites, FNoOfRates)
                                        : GetApproximateSizeOfDNAModelInBytes(FNoOfSites, FNoOfRates);
  NumThreads = PlanModelTestThreads(std::min(ANumThreads, ANumModels), SizePerThread, NumModels, ModelSize,
                                    MaxPercentRam, FreePhysicalMemory());
  LastModelIndex = -1;
  FChildren.assign(static_cast<size_t>(NumThreads), nullptr);
  FModels.assign(static_cast<size_t>(NumModels), nullptr);
  FStartParent.assign(static_cast<size_t>(NumModels), -1);
  FStarts.resize(static_cast<size_t>(NumModels));
  FNotApplicable.assign(static_cast<size_t>(NumModels), std::string());
}

TTestModelsThread::~TTestModelsThread() {
  // The thread body uses the members below: end it before they go.
  if (Started()) {
    Terminate();
    WaitFor();
  }
  FWorkers.clear();
  if (ProgressDlg)
    for (auto& M : FOwnedModels)
      if (M) ProgressDlg->UnregisterCancellable(M.get());
}

void TTestModelsThread::SetModels(std::vector<std::unique_ptr<TGammaRateVariationModel>> Owned) {
  if (static_cast<int32_t>(Owned.size()) != NumModels)
    throw EZovaError(fmt::format("Expected {} candidate models but got {}", NumModels, Owned.size()));
  FOwnedModels = std::move(Owned);
  for (size_t i = 0; i < FOwnedModels.size(); ++i) FModels[i] = FOwnedModels[i].get();
  SetStartParents();
}

void TTestModelsThread::SetModels(const TGammaRateVariationModelArray& Borrowed) {
  if (static_cast<int32_t>(Borrowed.size()) != NumModels)
    throw EZovaError(fmt::format("Expected {} candidate models but got {}", NumModels, Borrowed.size()));
  FOwnedModels.clear();
  FModels = Borrowed;
  SetStartParents();
}

void TTestModelsThread::RefitLeaders() {
  std::vector<const TModelInfo*> Infos;
  for (int32_t i = 0; i < NumModels; ++i)
    Infos.push_back(FStarts[static_cast<size_t>(i)].Tree ? ModelInfoList[i] : nullptr);
  std::vector<int32_t> Leaders;
  for (TModelCriterion c : {TModelCriterion::BIC, TModelCriterion::AICc, TModelCriterion::AIC}) {
    const std::vector<int32_t> Rank = RankModels(Infos, c);
    if (!Rank.empty() && std::find(Leaders.begin(), Leaders.end(), Rank[0]) == Leaders.end())
      Leaders.push_back(Rank[0]);
  }
  std::sort(Leaders.begin(), Leaders.end());
  {
    std::lock_guard<std::mutex> Guard(FModelSelectionCS);
    FRefitsPlanned = static_cast<int32_t>(Leaders.size());
  }
  for (int32_t i : Leaders) {
    if (Terminated() || Cancelled.load()) return;
    TGammaRateVariationModel& M = *FModels[static_cast<size_t>(i)];
    std::optional<TModelTestProgressRow> Row;
    {
      std::lock_guard<std::mutex> Guard(FModelSelectionCS);
      ReportingThreadIndex = 0;
      CurrentModelName = M.GetDescription() + " (final fit)";
      Row = ProgressRow();
    }
    UpdateProgress(Row);
    // However the refit ends, it is no longer work to come.
    struct TRefitEnd {
      TTestModelsThread& Pool;
      ~TRefitEnd() {
        std::lock_guard<std::mutex> Guard(Pool.FModelSelectionCS);
        ++Pool.FRefitsDone;
      }
    } RefitEnd{*this};
    const TTreeData& From = *FStarts[static_cast<size_t>(i)].Tree;
    TCancellableRegistration ModelReg(ProgressDlg, &M);
    std::unique_ptr<TMLTree> Tree =
        UsesBootTable ? TMLTree::CreateWithCompressedData(static_cast<int32_t>(M.OrigNoOfSites()), *SeqData, From, M)
                      : std::make_unique<TMLTree>(*SeqData, From, M);
    TCancellableRegistration TreeReg(ProgressDlg, Tree.get());
    // The workers are done: the refit has the run's threads to itself.
    Tree->NoOfThreads = NumThreads;
    Tree->InWorkerThread = true;
    Tree->Initialize(false, true);
    if (!Tree->Optimize(
            [this](int32_t Progress, const std::string& Status) { return CheckCancelProxy(Progress, Status); }, "",
            false, 0.0L, true))
      return;
    // Never below the first fit's record (the refit starts where it ended).
    if (Tree->LogLikelihood() >= ModelInfoList[i]->LnL) GetModelInfoFromMLTree(*ModelInfoList[i], *Tree);
  }
}

void TTestModelsThread::SetStartParents() {
  // Rate variation as 0 plain, 1 +I, 2 +G, 3 +G+I; the kind each first one
  // starts from: +I and +G from plain, +G+I from +G.
  auto Kind = [](const TGammaRateVariationModel* M) {
    return M ? (M->UseInvar() ? 1 : 0) + (M->NoOfRates() > 1 ? 2 : 0) : -1;
  };
  constexpr int32_t Below[4] = {-1, 0, 0, 2};
  int32_t First[4] = {-1, -1, -1, -1};
  for (int32_t i = 0; i < NumModels; ++i) {
    const int32_t k = Kind(FModels[static_cast<size_t>(i)]);
    int32_t p = -1;
    if (k >= 0) {
      p = First[k] >= 0 ? First[k] : (Below[k] >= 0 ? First[Below[k]] : -1);
      if (First[k] < 0) First[k] = i;
    }
    FStartParent[static_cast<size_t>(i)] = p;
  }
}

const TTestModelsThread::TFitStart* TTestModelsThread::WaitForStart(int32_t Index,
                                                                    const TTestModelsChildThread& Worker) {
  const int32_t p = FStartParent[static_cast<size_t>(Index)];
  if (p < 0) return nullptr;
  std::unique_lock<std::mutex> Lock(FModelSelectionCS);
  // A stop only raises flags: the wait looks at them now and then.
  while (!FStarts[static_cast<size_t>(p)].Done && !Worker.MustLeave()) FStartReady.wait_for(Lock, PoolPollInterval);
  return FStarts[static_cast<size_t>(p)].Done ? &FStarts[static_cast<size_t>(p)] : nullptr;
}

void TTestModelsThread::PublishStart(int32_t Index, std::unique_ptr<TTreeData> Tree, long double Gamma,
                                     long double Invar) {
  {
    std::lock_guard<std::mutex> Guard(FModelSelectionCS);
    TFitStart& s = FStarts[static_cast<size_t>(Index)];
    s.Tree = std::move(Tree);
    s.Gamma = Gamma;
    s.Invar = Invar;
    s.Done = true;
  }
  FStartReady.notify_all();
}

void TTestModelsThread::ReleaseModels() {
  std::fill(FModels.begin(), FModels.end(), nullptr);
  FOwnedModels.clear();
}

int32_t TTestModelsThread::GetModelIndex(int32_t AThreadIndex, std::optional<TModelTestProgressRow>& Row) {
  ++LastModelIndex;
  int32_t Result = -1;
  if (LastModelIndex < NumModels) {
    Result = LastModelIndex;
    ReportingThreadIndex = AThreadIndex;
    const TGammaRateVariationModel* M = FModels[static_cast<size_t>(Result)];
    CurrentModelName = M ? M->GetDescription() : std::string();
    const auto* P = dynamic_cast<const TProteinMatrixModel*>(M);
    if (P && P->UseFreq() && !CurrentModelName.ends_with("+F")) CurrentModelName += " + F";
    if (RunStopped() || RunFailed()) Result = -1;
  }
  Row = ProgressRow();
  return Result;
}

int32_t TTestModelsThread::NumThreadsWorking() const {
  int32_t n = Done.load() ? 0 : 1;
  for (size_t i = 1; i < FChildren.size(); ++i)
    if (FChildren[i] && !FChildren[i]->Done.load()) ++n;
  return n;
}

std::optional<TModelTestProgressRow> TTestModelsThread::ProgressRow() {
  if (!ProgressCallback || Terminated()) return std::nullopt;
  const size_t Slot = static_cast<size_t>(ReportingThreadIndex);
  const bool RowDone = Slot < FChildren.size() && FChildren[Slot] && FChildren[Slot]->Done.load();
  return TModelTestProgressRow{WorkPercent(), fmt::format("Thread-{}", ReportingThreadIndex + 1),
                               RowDone ? std::string("Done") : CurrentModelName};
}

void TTestModelsThread::UpdateProgress(const std::optional<TModelTestProgressRow>& Row) {
  if (!Row || !ProgressCallback) return;
  Synchronize([this, &Row] {
    if (!Terminated() && ProgressCallback(Row->Percent, Row->Name, Row->Text)) Terminate();
  });
}

void TTestModelsThread::NotifyChildThreadDone(int32_t AThreadIndex) {
  std::optional<TModelTestProgressRow> Row;
  {
    std::lock_guard<std::mutex> Guard(FModelSelectionCS);
    ReportingThreadIndex = AThreadIndex;
    CurrentModelName = "Done";
    Row = ProgressRow();
    if (AThreadIndex > 0 && static_cast<size_t>(AThreadIndex) < FChildren.size())
      FChildren[static_cast<size_t>(AThreadIndex)] = nullptr;
  }
  FWorkerDone.notify_all();
  UpdateProgress(Row);
}

bool TTestModelsThread::CheckChildThreadDone() const {
  bool AllDone = true;
  for (const auto& W : FWorkers) {
    if (!W->Started()) continue;
    if (!W->Done.load()) {
      AllDone = false;
      continue;
    }
    if (W->Failed.load()) throw EZovaError(ChildFailureText(*W));
  }
  return AllDone;
}

std::string TTestModelsThread::ChildFailureText(const TTestModelsChildThread& Worker) {
  return fmt::format("TTestModelsChildThread #{} failed with message: {}", Worker.ThreadIndex, Worker.GetLogText());
}

void TTestModelsThread::NoteFailure() {
  {
    // Under the lock, so that no waiter misses the wake-up between its test and its wait.
    std::lock_guard<std::mutex> Guard(FModelSelectionCS);
    FFailed.store(true);
  }
  FStartReady.notify_all();
  FWorkerDone.notify_all();
}

void TTestModelsThread::SetNoOfThreads(int32_t Value) {
  if (!FChildren.empty() && FChildren.back()) return;  // the workers exist already
  NumThreads = std::max(1, std::min(Value, NumModels));
  const std::optional<int64_t> Free = FreePhysicalMemory();
  if (!Free)
    NumThreads = 1;
  else if (*Free < NumThreads * SizePerThread)
    NumThreads = static_cast<int32_t>(std::max(1.0L, std::trunc(*Free / SizePerThread)));
  FChildren.assign(static_cast<size_t>(NumThreads), nullptr);
}

void TTestModelsThread::WaitForWorkers(std::unique_lock<std::mutex>& Lock) {
  auto AllDone = [this] {
    return std::all_of(FWorkers.begin(), FWorkers.end(), [](const auto& W) { return !W->Started() || W->Done.load(); });
  };
  while (!AllDone()) FWorkerDone.wait(Lock);
}

void TTestModelsThread::Execute() {
  try {
    RunWorkers();
  } catch (const EAbort& E) {
    // The pool's own fit took the Stop.
    Log().Add(E.what());
    StopRun();
  } catch (const std::exception& E) {
    Log().Add(UserErrorText(E));
    Failed.store(true);
    NoteFailure();
  }
  EndWorkers();
  // A failure is told as one whatever else happened meanwhile; only the
  // user's Stop (the window, the progress answer, a fit it cancelled) is a stop.
  if (RunFailed()) {
    IsSuccess = false;
    Cancelled.store(false);
    ReturnValue = 0;
  } else if (RunStopped() || AnyWorkerCancelled()) {
    ReturnValue = 1;
    IsSuccess = false;
    Cancelled.store(true);
  } else {
    ReturnValue = 0;
  }
  FWorkers.clear();  // joins them
}

bool TTestModelsThread::AnyWorkerCancelled() const {
  return std::any_of(FWorkers.begin(), FWorkers.end(), [](const auto& W) { return W->Cancelled.load(); });
}

void TTestModelsThread::RunWorkers() {
  {
    std::lock_guard<std::mutex> Guard(FModelSelectionCS);
    FChildren[0] = this;
    for (int32_t i = 1; i < NumThreads; ++i) {
      FWorkers.push_back(
          std::make_unique<TTestModelsChildThread>(this, i, *SeqData, *TreeData, UsesBootTable, BootTableNoOfSites));
      FWorkers.back()->ProgressDlg = ProgressDlg;
      FChildren[static_cast<size_t>(i)] = FWorkers.back().get();
    }
  }
  for (auto& W : FWorkers) W->Start();
  TestModels();
  {
    std::unique_lock<std::mutex> Lock(FModelSelectionCS);
    // Woken by every worker's end and by a failure; the timeout notices a
    // Stop, which only raises the terminated flag.
    while (!RunStopped() && !RunFailed() && !CheckChildThreadDone()) FWorkerDone.wait_for(Lock, PoolPollInterval);
    // A worker that failed meanwhile is told here, before anything else.
    CheckChildThreadDone();
  }
  if (!RunStopped() && !RunFailed() && !AnyWorkerCancelled() && IsSuccess) RefitLeaders();
}

void TTestModelsThread::EndWorkers() {
  const bool Stopped = RunStopped() && !RunFailed();
  for (auto& W : FWorkers) {
    W->Terminate();
    // A stopped run need not finish the fits in progress.
    if (Stopped) W->Cancelled.store(true);
  }
  {
    std::unique_lock<std::mutex> Lock(FModelSelectionCS);
    WaitForWorkers(Lock);
  }
  // A worker that failed while the run was ending: its message is the run's
  // when the pool has none of its own.
  if (!RunFailed() || Log().Count() > 0) return;
  for (const auto& W : FWorkers)
    if (W->Failed.load()) {
      Log().Add(ChildFailureText(*W));
      return;
    }
}

}  // namespace zova
