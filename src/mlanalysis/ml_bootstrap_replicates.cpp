#include "mlanalysis/ml_bootstrap_replicates.h"

#include <fmt/format.h>

#include <algorithm>

#include "common/errors.h"
#include "common/number_format.h"
#include "common/stat_functions.h"
#include "trees/splits.h"
#include "trees/tree_data.h"

namespace zova {

namespace {

// The resampling of saved replicates gets a stream of its own, apart from
// the site tables of the same seed.
TGeneralRandom PrecisionSampleRandom(uint64_t Seed, int32_t NoOfReplicates) {
  std::seed_seq Seq{static_cast<uint32_t>(Seed), static_cast<uint32_t>(Seed >> 32),
                    static_cast<uint32_t>(NoOfReplicates), 0xbc1u};
  return TGeneralRandom(Seq);
}

bool SameTopology(const std::vector<TNodeData>& A, const TNodeData* B, int32_t Count) {
  if (static_cast<int32_t>(A.size()) != Count) return false;
  for (int32_t i = 0; i < Count; ++i)
    if (A[static_cast<size_t>(i)].des1 != B[i].des1 || A[static_cast<size_t>(i)].des2 != B[i].des2) return false;
  return true;
}

}  // namespace

void Bootstrap(PArrayOfInt& BootTable, int32_t NoOfSites, TGeneralRandom& Rng) {
  const int32_t n = std::max(NoOfSites, 0);
  BootTable.assign(static_cast<size_t>(n) + 1, 0);
  if (n == 0) return;
  std::uniform_int_distribution<int32_t> Draw(0, n - 1);
  for (int32_t i = 0; i < n; ++i) ++BootTable[static_cast<size_t>(Draw(Rng)) + 1];
}

void BootstrapReplicate(PArrayOfInt& BootTable, int32_t NoOfSites, uint64_t Seed, int32_t Rep) {
  TGeneralRandom Rng = ReplicateRandom(Seed, Rep + 1);
  Bootstrap(BootTable, NoOfSites, Rng);
}

TMLBootstrapReplicates::TMLBootstrapReplicates() = default;
TMLBootstrapReplicates::~TMLBootstrapReplicates() = default;

void TMLBootstrapReplicates::AllocBootTable(int32_t NoOfSites) {
  BootTable.assign(static_cast<size_t>(std::max(NoOfSites, 0)) + 1, 0);
}

void TMLBootstrapReplicates::DrawBootTable() {
  // The same size as allocated, so a model holding the table sees it in place.
  const size_t Size = BootTable.size();
  BootstrapReplicate(BootTable, NoOfSites(), Seed, CurrentRep);
  if (BootTable.size() != Size) throw EZovaError("Developer error: the bootstrap site table changed its size");
}

bool TMLBootstrapReplicates::Run(IMLReplicateSearch& Search, const TTreeData& OrigTree, TTreeData& RepTree,
                                 const TMLBootstrapReporter& Reporter) {
  if (!PartitionList) throw EZovaError("Developer error: the ML bootstrap has no partition list");
  auto Report = [&](int32_t Progress, const std::string& Status) {
    if (Reporter.CheckCancel) Reporter.CheckCancel(Progress, Status);
  };
  auto Row = [&](const std::string& Name, const std::string& Value) {
    if (Reporter.RunStatus) Reporter.RunStatus(Name, Value);
  };
  auto Stopped = [&] { return Reporter.StopRequested && Reporter.StopRequested(); };
  // Replicates searched ahead, from AheadFirst on. The fixed phase uses
  // every replicate ahead, so side by side it asks for them all at once (as
  // many as the trees ahead may hold): a thread whose replicate ends early
  // takes the next one instead of waiting at each batch's end for the
  // slowest of it.
  const int32_t AtOnce = std::max(1, Search.ReplicatesAtOnce());
  const int32_t FixedAtOnce = AtOnce > 1 ? std::max(AtOnce, TreesAheadLimit(RepTree.NoOfOTUs())) : 1;
  // The replicates complete, as the gauge and the row show them (and side
  // by side the sub-task bar). Never lowered: a batch's replicates are
  // shown as they end, before the loop counts them in their order.
  const int32_t Requested = NoOfBootReps;
  int32_t Shown = -1;
  bool ShownAdaptive = false;
  auto ShowComplete = [&](int32_t Count, bool Adaptive) {
    if (Count <= Shown && Adaptive == ShownAdaptive) return;
    Shown = Count;
    ShownAdaptive = Adaptive;
    Row("Replicate No.  ", Adaptive ? fmt::format("{} - adaptive", Count) : fmt::format("{} of {}", Count, Requested));
    if (!Adaptive && Count == 0) return;  // the bars start at 0
    const int32_t Percent = static_cast<int32_t>(Count * 100LL / (Adaptive ? AdaptiveMaxRep : Requested));
    const std::string Status =
        Adaptive ? fmt::format("Bootstrap (threshold = {:.1f}%)", PrecisionThreshold) : std::string("Bootstrapping");
    Report(Percent, Status);
    if (AtOnce > 1 && Reporter.SubTask) Reporter.SubTask(Percent, Status);
  };
  std::vector<std::unique_ptr<TTreeData>> Ahead;
  int32_t AheadFirst = 0;
  // Once a stop has been seen, only the replicates of the batch that were
  // complete at the stop are still counted.
  bool StopSeen = false;
  enum class TOutcome { Done, CutShort, Ended };
  // Replicate CurrentRep into RepTree (the batch ahead ends before End;
  // Complete replicates were counted before it).
  auto RunOne = [&](int32_t End, int32_t Complete, bool Adaptive) {
    const int32_t Batch = Adaptive ? AtOnce : FixedAtOnce;
    const bool InBatch = CurrentRep >= AheadFirst && CurrentRep < AheadFirst + static_cast<int32_t>(Ahead.size());
    if (StopSeen) {
      if (!InBatch) return TOutcome::Ended;
    } else if (Stopped()) {
      return TOutcome::Ended;
    } else if (AtOnce == 1) {
      DrawBootTable();
      return Search.SearchReplicate(BootTable, RepTree) && !Stopped() ? TOutcome::Done : TOutcome::Ended;
    } else if (!InBatch) {
      Ahead.clear();
      for (int32_t r = CurrentRep; r < std::min(CurrentRep + Batch, End); ++r)
        Ahead.push_back(std::make_unique<TTreeData>(RepTree.NoOfOTUs(), RepTree.isBLen(), RepTree.isSE(), false));
      AheadFirst = CurrentRep;
      int32_t EndedInBatch = 0;
      if (!Search.SearchReplicates(AheadFirst, Seed, NoOfSites(), Ahead,
                                   [&] { ShowComplete(Complete + ++EndedInBatch, Adaptive); }))
        StopSeen = true;
    }
    const std::unique_ptr<TTreeData>& Tree = Ahead[static_cast<size_t>(CurrentRep - AheadFirst)];
    if (!Tree) return TOutcome::CutShort;
    RepTree.Assign(*Tree);
    return TOutcome::Done;
  };

  int32_t Counted = 0;
  if (NoOfBootReps > 0) ShowComplete(0, false);
  for (int32_t i = 0; i < NoOfBootReps; ++i) {
    CurrentRep = i;
    const TOutcome Outcome = RunOne(NoOfBootReps, Counted, false);
    if (Outcome == TOutcome::Ended) break;
    if (Outcome == TOutcome::CutShort) continue;
    AddReplicate(RepTree);
    ShowComplete(++Counted, false);
  }
  if (Counted < NoOfBootReps || StopSeen) {
    NoOfBootReps = Counted;
    return true;
  }

  int32_t NumStable = 0;
  const int32_t NumInternal = OrigTree.NumInternalNodes(false);
  while (CurrentRep < AdaptiveMaxRep && !PrecisionHasStabilized(OrigTree, NumStable)) {
    ++CurrentRep;
    ShowComplete(NoOfBootReps, true);
    if (!StopSeen) Row("Stable BCL Values", FormatFloatN(NumStable, 0) + " of " + FormatFloatN(NumInternal, 0));
    const TOutcome Outcome = RunOne(AdaptiveMaxRep + 1, NoOfBootReps, true);
    if (Outcome == TOutcome::Ended) return true;
    if (Outcome == TOutcome::CutShort) continue;
    AddReplicate(RepTree);
    ShowComplete(++NoOfBootReps, true);
  }
  return StopSeen;
}

int32_t TMLBootstrapReplicates::TreesAheadLimit(int32_t NoOfTaxa) const {
  if (MaxTreesAhead > 0) return MaxTreesAhead;
  // About 100 bytes per taxon and tree (its node, length, statistics and
  // label arrays): some 64 MiB of them.
  constexpr int64_t Bytes = int64_t{64} << 20;
  return static_cast<int32_t>(std::clamp<int64_t>(Bytes / (100 * std::max(NoOfTaxa, 2)), 1, AdaptiveMaxRep + 1));
}

void TMLBootstrapReplicates::Finish(TTreeData& OrigTree) {
  if (!PartitionList) throw EZovaError("Developer error: the ML bootstrap has no partition list");
  if (NoOfBootReps > 0) PartitionList->BuildPartitionsSummary(NoOfBootReps, 0.5);
  const int32_t n = OrigTree.NoOfOTUs();
  OrigTree.SetIsStats(true);
  PartitionList->Compare(OrigTree.NodeArray(), OrigTree.StatsArray() + n);
  OrigTree.SetIsStatsStdDev(true);
  ComputeFinalBclPrecision(OrigTree, NoOfBootReps);
}

void TMLBootstrapReplicates::SaveReplicate(const TTreeData& Tree) {
  auto Copy = std::make_unique<TTreeData>(Tree.NoOfOTUs(), Tree.isBLen(), Tree.isSE(), true);
  Copy->Assign(Tree);
  FSavedReplicates.push_back(std::move(Copy));
}

void TMLBootstrapReplicates::ClearSavedReplicates() {
  while (!FSavedReplicates.empty()) FSavedReplicates.pop_back();
  FContains.clear();
  FContainsRows = 0;
}

void TMLBootstrapReplicates::AddBootTree(const TNodeData* Tree, int32_t Freq) {
  if (!PartitionList) throw EZovaError("Developer error: the ML bootstrap has no partition list");
  PartitionList->AddWithFreq(Tree, 0, Freq);
}

void TMLBootstrapReplicates::AddReplicate(const TTreeData& Tree) {
  SaveReplicate(Tree);
  AddBootTree(Tree.NodeArray(), 1);
}

bool TMLBootstrapReplicates::PrecisionHasStabilized(const TTreeData& Tree, int32_t& NumStable) {
  NumStable = 0;
  if (!IsAdaptive) return true;
  if (!PartitionList) throw EZovaError("Developer error: the ML bootstrap has no partition list");
  auto Copy = std::make_unique<TTreeData>(Tree.NoOfOTUs(), Tree.isBLen(), Tree.isSE(), true);
  Copy->Assign(Tree);
  Copy->SetIsStats(true);
  PartitionList->Compare(Copy->NodeArray(), Copy->StatsArray() + Copy->NoOfOTUs());
  ComputeTempBclPrecision(*Copy);
  int32_t Unstable = 0;
  for (long double p : BclPrecision)
    if (static_cast<double>(p) - PrecisionThreshold > 1e-12) ++Unstable;
  NumStable = static_cast<int32_t>(BclPrecision.size()) - Unstable;
  return Unstable == 0;
}

void TMLBootstrapReplicates::UpdateContainment(const TTreeData& Tree) {
  const int32_t n = Tree.NoOfOTUs();
  const int32_t Branches = std::max(n - 2, 0);
  if (!SameTopology(FContainsRef, Tree.NodeArray(), n - 1)) {
    FContainsRef.assign(Tree.NodeArray(), Tree.NodeArray() + (n - 1));
    FContains.clear();
    FContainsRows = 0;
  }
  const int32_t R = NoOfSavedReplicates();
  if (FContainsRows == R || Branches == 0) {
    FContainsRows = R;
    return;
  }
  if (!FScratchList || FScratchList->NoOfOTUs() != n)
    FScratchList = std::make_unique<TPartitionList>(n, 0, false, false);
  FScratchSupport.assign(static_cast<size_t>(Branches), 0.0);
  FContains.resize(static_cast<size_t>(R) * Branches);
  for (int32_t r = FContainsRows; r < R; ++r) {
    // A table of this one replicate: the support of each branch is 1 or 0.
    FScratchList->Reset();
    FScratchList->Add(SavedReplicate(r).NodeArray(), 0);
    FScratchList->Compare(FContainsRef.data(), FScratchSupport.data());
    for (int32_t k = 0; k < Branches; ++k)
      FContains[static_cast<size_t>(r) * Branches + k] = FScratchSupport[static_cast<size_t>(k)] > 0.5 ? 1 : 0;
  }
  FContainsRows = R;
}

void TMLBootstrapReplicates::ComputeTempBclPrecision(const TTreeData& Tree) {
  const int32_t n = Tree.NoOfOTUs();
  const int32_t Branches = std::max(n - 2, 0);
  BclPrecision.assign(static_cast<size_t>(Branches), 0.0L);
  const int32_t R = NoOfSavedReplicates();
  if (R == 0 || Branches == 0) return;
  UpdateContainment(Tree);

  // Summing the containment rows of the drawn replicates gives exactly the
  // supports a partition list of the resample would report.
  TGeneralRandom Rng = PrecisionSampleRandom(Seed, R);
  std::uniform_int_distribution<int32_t> Draw(0, R - 1);
  std::vector<TArrayOfExt> V(static_cast<size_t>(Branches), TArrayOfExt(BclPrecisionResamples));
  std::vector<int32_t> Counts(static_cast<size_t>(Branches));
  for (int32_t j = 0; j < BclPrecisionResamples; ++j) {
    std::fill(Counts.begin(), Counts.end(), 0);
    for (int32_t s = 0; s < R; ++s) {
      const uint8_t* Row = FContains.data() + static_cast<size_t>(Draw(Rng)) * Branches;
      for (int32_t k = 0; k < Branches; ++k) Counts[static_cast<size_t>(k)] += Row[k];
    }
    for (int32_t k = 0; k < Branches; ++k)
      V[static_cast<size_t>(k)][static_cast<size_t>(j)] = static_cast<long double>(Counts[static_cast<size_t>(k)]) / R;
  }
  for (int32_t k = 0; k < Branches; ++k)
    BclPrecision[static_cast<size_t>(k)] =
        100.0L * ComputeBootstrapStdDev(Tree.GetStats(n + k) / R, V[static_cast<size_t>(k)]);
}

void TMLBootstrapReplicates::ComputeFinalBclPrecision(TTreeData& Tree, int32_t NoOfBootReps) {
  const int32_t n = Tree.NoOfOTUs();
  Tree.SetIsStatsStdDev(true);
  for (int32_t i = n; i <= 2 * n - 3; ++i) {
    const double b = NoOfBootReps > 0 ? std::trunc(100.0 * Tree.GetStats(i) / NoOfBootReps) : 0.0;
    Tree.SetStatsStdDev(i, ExpectedBCLPrecision(b, NoOfBootReps));
  }
}

}  // namespace zova
