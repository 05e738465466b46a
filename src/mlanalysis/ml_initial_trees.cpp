#include "mlanalysis/ml_initial_trees.h"

#include "common/error_handling.h"
#include "mlanalysis/packed_pdistances.h"

#include <cmath>
#include <utility>

#include "common/date_time.h"
#include "common/errors.h"
#include "common/string_list.h"
#include "distance/trees/tree_est_func.h"
#include "likelihood/substitution_model.h"
#include "mlanalysis/packed_pdistances.h"
#include "parsimony/mp_tree.h"
#include "trees/splits.h"
#include "trees/tree_compare.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova {

// ---- Random addition orders ----

int32_t UniformIndex(std::mt19937& Rng, int32_t Max) {
  const uint64_t High = Rng();
  const uint64_t Low = Rng();
  const uint64_t Draw = ((High << 32) | Low) >> 1;  // 63 bits
  return static_cast<int32_t>(Draw % (static_cast<uint64_t>(Max) + 1));
}

TAdditionOrders DrawAdditionOrders(std::mt19937& Rng, int32_t NoOfTaxa, int32_t Count) {
  TAdditionOrders Orders(static_cast<size_t>(std::max(Count, 0)),
                         std::vector<int32_t>(static_cast<size_t>(NoOfTaxa), 0));
  for (auto& Order : Orders)
    for (int32_t i = NoOfTaxa - 1; i >= 1; --i) Order[static_cast<size_t>(i)] = UniformIndex(Rng, i);
  return Orders;
}

// ---- One search ----

TInitMPTreeSearchChildThread::TInitMPTreeSearchChildThread(TNoStart, TInitMPTreeSearchThread* Parent,
                                                           int32_t ThreadIndex,
                                                           std::shared_ptr<const std::vector<std::string>> Seqs,
                                                           int32_t StateWidth)
    : FParent(Parent),
      FSeqs(std::move(Seqs)),
      FStateWidth(StateWidth),
      FNoOfSeqs(static_cast<int32_t>(FSeqs->size())),
      FThreadIndex(ThreadIndex),
      FTree(std::make_unique<TTreeData>(FNoOfSeqs, true, false, false)) {
  // The searcher exists from creation until the search is done.
  FMPTree = GenerateMPTreeSearcher();
}

TInitMPTreeSearchChildThread::TInitMPTreeSearchChildThread(TInitMPTreeSearchThread* Parent, int32_t ThreadIndex,
                                                           std::shared_ptr<const std::vector<std::string>> Seqs,
                                                           int32_t StateWidth)
    : TInitMPTreeSearchChildThread(TNoStart{}, Parent, ThreadIndex, std::move(Seqs), StateWidth) {
  FThread = std::thread([this] { RunSearch(); });
}

TInitMPTreeSearchChildThread::~TInitMPTreeSearchChildThread() { Join(); }

void TInitMPTreeSearchChildThread::Join() {
  if (FThread.joinable()) FThread.join();
}

std::unique_ptr<TMPTree> TInitMPTreeSearchChildThread::GenerateMPTreeSearcher() const {
  auto Searcher = std::make_unique<TMPTree>(*FSeqs, FStateWidth);
  Searcher->SearchMethod = TSearchMethod::SPR;
  Searcher->SearchLevel = 5;
  Searcher->RandomAddition = true;
  Searcher->SetNoOfInitTrees(1);
  Searcher->SetMaxNoOfTrees(1);
  TInitMPTreeSearchThread* Parent = FParent;
  Searcher->CheckCancelFunc = [Parent](int32_t, const std::string&) {
    return Parent && Parent->StopRequested && Parent->StopRequested();
  };
  return Searcher;
}

void TInitMPTreeSearchChildThread::RunSearch() {
  try {
    if (!FMPTree) FMPTree = GenerateMPTreeSearcher();
    FMPTree->RandomSwaps = FParent->AdditionOrders.at(static_cast<size_t>(FThreadIndex));
    // A resample's start tree is the parsimony tree of the resample, not of
    // the original data, or every replicate would start from the same tree.
    // Set here: the coordinator's own searcher is made before its fields.
    if (FParent->SiteWeights) FMPTree->SetFreqTable(FParent->SiteWeights);
    if (!FMPTree->SearchMPTree() || FMPTree->GetNoOfTrees() < 1) throw EAbort();
    FMPTree->GetTreeData(*FTree, 0);
    FParent->AddMPTree(*FTree);
  } catch (...) {
    RecordFailure(std::current_exception());
  }
  MarkDone();
  FParent->NotifyDone();
}

void TInitMPTreeSearchChildThread::RecordFailure(std::exception_ptr Failure) {
  Error = std::move(Failure);
  IsSuccess = false;
  try {
    std::rethrow_exception(Error);
  } catch (const std::exception& E) {
    ErrorMessage = UserErrorText(E);
  } catch (...) {
    ErrorMessage = "Unknown error in a parsimony start-tree search";
  }
}

void TInitMPTreeSearchChildThread::MarkDone() {
  // Released on every path: its absence marks the search as done.
  FMPTree.reset();
  FDone.store(true, std::memory_order_release);
}

// ---- The coordinator ----

TInitMPTreeSearchThread::TInitMPTreeSearchThread(TPartitionList& PartitionList, std::vector<std::string> Seqs,
                                                 int32_t StateWidth, int32_t NoOfThreads)
    : TInitMPTreeSearchChildThread(TNoStart{}, this, 0,
                                   std::make_shared<const std::vector<std::string>>(std::move(Seqs)), StateWidth),
      FPartitionList(PartitionList),
      FNoOfThreads(NoOfThreads) {}

TInitMPTreeSearchThread::~TInitMPTreeSearchThread() {
  // The coordinator first, then (member destruction) the searches, each
  // joined before the list lock goes.
  Join();
}

int32_t TInitMPTreeSearchThread::NoOfTreesAdded() const {
  std::lock_guard<std::mutex> Guard(FListLock);
  return FNoOfTreesAdded;
}

void TInitMPTreeSearchThread::Start() {
  if (FThread.joinable()) return;
  FThread = std::thread([this] { Execute(); });
}

void TInitMPTreeSearchThread::WaitFor() { Join(); }

void TInitMPTreeSearchThread::AddMPTree(const TTreeData&) {
  // The tree itself stays with its search until all are done (see Execute).
  std::lock_guard<std::mutex> Guard(FListLock);
  ++FNoOfTreesAdded;
  // Under the lock, so the relay to the user interface is never entered twice at once.
  if (ProgressCallback) ProgressCallback(FNoOfTreesAdded * 10, "Making MP trees...");
}

void TInitMPTreeSearchThread::NotifyDone() {
  std::lock_guard<std::mutex> Guard(FDoneLock);
  FDoneSignal.notify_all();
}

bool TInitMPTreeSearchThread::CheckChildThreadDone() const {
  if (FNoOfThreads <= 1) return Done();
  for (const TInitMPTreeSearchChildThread* Child : FChildren)
    if (Child && !Child->Done()) return false;
  return true;
}

void TInitMPTreeSearchThread::Execute() {
  FChildren.assign(static_cast<size_t>(std::max(FNoOfThreads, 1)), nullptr);
  FChildren[0] = this;
  try {
    if (static_cast<int32_t>(AdditionOrders.size()) < FNoOfThreads)
      throw EZovaError("Developer error: " + std::to_string(FNoOfThreads) +
                       " parsimony searches need as many addition orders");
    for (int32_t i = 1; i < FNoOfThreads; ++i) {
      // Each search packs the alignment first, a noticeable wait on a large
      // one: a stop meanwhile starts no more of them.
      if (StopRequested && StopRequested()) throw EAbort();
      FOwnedChildren.push_back(std::make_unique<TInitMPTreeSearchChildThread>(this, i, FSeqs, FStateWidth));
      FChildren[static_cast<size_t>(i)] = FOwnedChildren.back().get();
    }
    RunSearch();
  } catch (...) {
    // A search that could not be started: the coordinator fails with it.
    RecordFailure(std::current_exception());
    MarkDone();
  }
  // Nobody may outlive the list and the lock they deliver to.
  {
    std::unique_lock<std::mutex> Lock(FDoneLock);
    FDoneSignal.wait(Lock, [this] { return CheckChildThreadDone(); });
  }
  // The topologies enter the list in the order of the searches, not of
  // their delivery: ties between equally good topologies are then broken
  // the same way on every run, so the same data give the same start tree.
  {
    std::lock_guard<std::mutex> Guard(FListLock);
    for (const TInitMPTreeSearchChildThread* Child : FChildren)
      if (Child && Child->IsSuccess) FPartitionList.Add(Child->Tree().NodeArray(), 0.0);
  }
  if (!IsSuccess) return;
  for (int32_t i = 1; i < FNoOfThreads; ++i) {
    const TInitMPTreeSearchChildThread* Child = FChildren[static_cast<size_t>(i)];
    if (Child && !Child->IsSuccess) {
      IsSuccess = false;
      ErrorMessage = Child->ErrorMessage;
      Error = Child->Error;
      return;
    }
  }
}

// ---- Choosing among parsimony topologies ----

int32_t ChooseParsimonyTopology(TMPTree& Engine, const TPartitionList& List, TTreeData& Holder) {
  int32_t Best = -1;
  double BestScore = 0.0;
  for (int32_t i = 0; i < List.NoOfTrees(); ++i) {
    std::unique_ptr<TTreeData> Candidate = List.ExtractTreeData(i);
    if (!Candidate) continue;
    Candidate->SetIsBLen(true);
    const double Score = Engine.ComputeApproxBLens(*Candidate);
    // Equal scores keep the earlier topology.
    if (Best < 0 || Score < BestScore) {
      Best = i;
      BestScore = Score;
      Holder.SetIsBLen(true);
      for (int32_t k = 0; k < Holder.NoOfOTUs() - 1; ++k) Holder.SetNode(k, Candidate->GetNode(k));
      for (int32_t k = 0; k < Holder.NumBranches(); ++k) Holder.SetBLen(k, Candidate->GetBLen(k));
      Holder.Value = Candidate->Value;
    }
  }
  return Best;
}

// ---- Distance start trees ----

PDistanceMatrix ComputeCorrectedPDistances(TSubstitutionModel& Model, const TStringList& Seqs, int32_t Threads) {
  const int32_t n = Seqs.Count();
  PDistanceMatrix D = CreateDistanceMatrix(n);
  if (!ComputePackedPDistanceMatrix(Model, Seqs, D, Threads)) CorrectDistanceMatrix(D, n);
  return D;
}

void MakeDistanceStartTree(int32_t Option, TTreeData& Tree, PDistanceMatrix& D, bool RandomOrder,
                           TGeneralRandom* Rng) {
  switch (Option) {
    case 0:
      MakeNJTree(Tree, D, RandomOrder, Rng);
      return;
    case 1:
      MakeBioNJTree(Tree, D, RandomOrder, Rng);
      return;
    case 2:
      for (int32_t i = 0; i < Tree.NoOfOTUs(); ++i) D[i][i] = 0.0;
      MakeMETree(Tree, D, RandomOrder, Rng);
      return;
    default:
      throw EZovaError("Developer error: no distance start tree for the initial-tree option " + std::to_string(Option));
  }
}

// ---- Multiple parsimony start trees ----

double MeanRobinsonFouldsDistance(const TTreeList& Trees) {
  const int32_t k = Trees.NoOfTrees();
  if (k < 2) return 0.0;
  TRobinsonFouldsMetric Metric(false);
  double Sum = 0.0;
  for (int32_t i = 0; i < k; ++i)
    for (int32_t j = i + 1; j < k; ++j) Sum += Metric.Compute_RF_Distance(*Trees.Items(i), *Trees.Items(j));
  return Sum / (static_cast<double>(k) * (k - 1) / 2.0);
}

bool RFHistoryHasCoalesced(const std::vector<double>& History) {
  const size_t m = History.size();
  if (m < 3) return false;
  return std::abs(History[m - 1] - History[m - 2]) <= 1e-12 && std::abs(History[m - 2] - History[m - 3]) <= 1e-12;
}

std::string TimeStampedLogLine(const std::string& Msg) {
  // The stamp has 23 characters, so the "%-20s" field of the log never pads it.
  return FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", Now()) + " " + Msg;
}

}  // namespace zova
