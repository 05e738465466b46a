/*
 * Runs parsimony tree searches on worker threads, on the given data alone or followed by bootstrap
 * replicates. Execute guards the base thread's run, which reaches the virtual Search; the plain
 * version seeds the options, builds the analysis and runs the engine, and the bootstrap version
 * then hands the same analysis its replicates. Progress comes back through CheckCancel, whose
 * answer also tells the engine to stop. The atomic replicate counter doubles as the phase marker:
 * while it is negative the plain rows are shown, afterwards the bootstrap gauge. The concrete
 * classes only choose options, thread count and progress wording.
 */
#include "parsimony/threads/pars_search_thread.h"

#include <fmt/format.h>

#include <cmath>

#include "common/zova_thread.h"
#include "data/data_services.h"
#include "trees/splits.h"
#include "trees/tree_list.h"

namespace zova {

namespace {

// Fields not named here, the seed among them, keep their defaults; SearchGivenData fills in the
// seed when the run starts.
TPackedSearchOptions PackedOptions(TParsimSearchKind Kind, int32_t SearchLevel, int32_t SearchFactor,
                                   int32_t NoOfInitTrees) {
  TPackedSearchOptions O;
  O.Kind = Kind;
  O.SearchLevel = SearchLevel;
  O.SearchFactor = SearchFactor;
  O.NoOfInitTrees = NoOfInitTrees;
  return O;
}

}  // namespace

// ---- TParsimSearchThread ----

TParsimSearchThread::TParsimSearchThread(TTreeList* TreeList, const TParsimMapRows& SeqData,
                                         const TPackedSearchOptions& Options)
    : FRows(SeqData), FOptions(Options), FSearch(CreatePackedSearch(Options, SeqData, TreeList)) {}

TParsimSearchThread::~TParsimSearchThread() = default;

bool TParsimSearchThread::CheckCancel(int32_t Progress, const std::string& Status) {
  SetStatus(Status);
  OnProgress(Progress);
  return Terminated();
}

void TParsimSearchThread::SearchGivenData() {
  // The seed is settled here and not in the constructor, because Seed is a public field that may
  // be set after construction. It must precede the next line, since the analysis is built from
  // FOptions; UsedSeed then gives the bootstrap the same value.
  FOptions.Seed = AnalysisSeed(Seed, AnalysisInfo);
  FAnalysis = std::make_unique<TPackedParsimAnalysis>(FRows, FOptions);
  FSearch->Terminated = [this] { return Terminated(); };
  FAnalysis->RunSearch(*FSearch,
                       [this](int32_t Progress, const std::string& Status) { return CheckCancel(Progress, Status); },
                         TerminatedFlag());
  FSearch->Terminated = nullptr;
}

void TParsimSearchThread::Search() {
  // The thread base logs search errors itself, so the Guard in Execute cannot be relied on to see
  // a memory failure from here; it is recorded on its way out.
  Failure.NoteOutOfMemory([this] { SearchGivenData(); });
}

// The guard also covers the coverage step, which runs after the base's search has returned. With
// Rethrow false, a standard exception ends as text in Failure and does not leave the thread.
void TParsimSearchThread::Execute() {
  Failure.Guard(
      [this] {
        TTreeSearchThread::Execute();
        if (ComputeCoverage) ComputeTreeSiteCoverage(AnalysisInfo);
      },
      false);
}

void TParsimSearchThread::DoOnProgress() {
  if (ProgressDlg()) {
    ProgressDlg()->UpdateRunStatusInfo("Trees Examined", std::to_string(GetNoOfTreesExamined()));
    ProgressDlg()->UpdateRunStatusInfo("Parsimony Trees", std::to_string(GetNoOfTrees()));
    // No length before the search has a tree (a stepwise addition over many
    // taxa takes minutes): the row comes with the first tree.
    if (GetTreeLength() > 0) ProgressDlg()->UpdateRunStatusInfo("Tree Length", std::to_string(GetTreeLength()));
  }
  TTreeSearchThread::DoOnProgress();
}

// Branch-and-bound takes no tuning from the caller: level 1, factor 0 and one initial tree are
// fixed.
TBranchBoundSearchThread::TBranchBoundSearchThread(TTreeList* TreeList, const TParsimMapRows& SeqData)
    : TParsimSearchThread(TreeList, SeqData, PackedOptions(TParsimSearchKind::BranchBound, 1, 0, 1)) {}

TMiniMini_CNISearchThread::TMiniMini_CNISearchThread(TTreeList* TreeList, const TParsimMapRows& SeqData,
                                                     int32_t SearchLevel, int32_t SearchFactor)
    : TParsimSearchThread(TreeList, SeqData, PackedOptions(TParsimSearchKind::MiniMini, SearchLevel, SearchFactor, 1)) {
}

TRBA_CNISearchThread::TRBA_CNISearchThread(TTreeList* TreeList, const TParsimMapRows& SeqData, int32_t SearchLevel,
                                           int32_t NoOfInitTrees)
    : TParsimSearchThread(TreeList, SeqData,
                          PackedOptions(TParsimSearchKind::RandomAddition, SearchLevel, 0, NoOfInitTrees)) {}

// ---- TBootstrapParsimSearchThread ----

TBootstrapParsimSearchThread::TBootstrapParsimSearchThread(TTreeList* TreeList, const TParsimMapRows& SeqData,
                                                           const TPackedSearchOptions& Options, int32_t NoOfBootReps,
                                                           int32_t MemPercent)
    : TParsimSearchThread(TreeList, SeqData, Options), NoOfBootReps(NoOfBootReps) {
  // One processor is left free: with 8 processors 7 threads are asked for, and with 1 the max
  // keeps the request at 1 before the memory cap is applied.
  FNoOfThreads = BootstrapThreadCount(std::max(1, GetNoOfProcessors() - 1), MemPercent, EstimateThreadMemSize());
}

// Once replicates are counted the status text is dropped and only the position is reported; the
// answer about stopping stays the same.
bool TBootstrapParsimSearchThread::CheckCancel(int32_t Progress, const std::string& Status) {
  if (!Bootstrapping()) return TParsimSearchThread::CheckCancel(Progress, Status);
  OnProgress(Progress);
  return Terminated();
}

void TBootstrapParsimSearchThread::Search() {
  // Back to the given-data phase, so that a thread object run again does not show the old
  // replicate count during its first search.
  FRepsDone = -1;
  TParsimSearchThread::Search();
  // A stop in the first search leaves the counter at -1, so RepsCompleted gives 0 and
  // Bootstrapping stays false.
  if (Terminated()) return;
  TPartitionList Scratch(Engine().NoOfOTUs(), 0);
  // The bootstrap needs a split table by reference; when the launcher supplied none, the local one
  // takes the splits and is dropped on return.
  TPartitionList& Partitions = BootPartitions ? *BootPartitions : Scratch;
  // Declared before the bootstrap call so that its destructor lowers the flag even when the call
  // throws. A count of 1 does not raise it.
  const TMultiThreadedRunFlag Flag(FNoOfThreads >= 2);
  // The counters are passed by address, so progress calls can read them while the bootstrap is
  // still running.
  const TBootstrapOptions Boot{NoOfBootReps, FNoOfThreads, UsedSeed(), &FRepsDone, &FInFlight};
  Failure.NoteOutOfMemory([&] {
    Analysis().Bootstrap(TreeList(), Partitions, Boot,
                         [this](int32_t Progress, const std::string& Status) { return CheckCancel(Progress, Status); },
                         TerminatedFlag());
  });
  OnProgress(99);
}

void TBootstrapParsimSearchThread::DoOnProgress() {
  if (Bootstrapping())
    DoOnBootstrapProgress();
  else if (!QuietGivenDataSearch)
    TParsimSearchThread::DoOnProgress();
}

void TBootstrapParsimSearchThread::DoOnBootstrapProgress() {
  IRuntimeProgress* Dlg = ProgressDlg();
  if (!Dlg || NoOfBootReps <= 0) return;
  // Capped at the requested number so the gauge cannot pass 100. Integer division truncates: 37 of
  // 500 gives 3700 / 500 = 7.
  const int32_t Done = std::min(RepsCompleted(), NoOfBootReps);
  Dlg->SetProgress(Done * 100 / NoOfBootReps);
  Dlg->UpdateRunStatusInfo("Bootstrap Rep #", fmt::format("{} of {}", Done, NoOfBootReps));
  Dlg->Repaint();
}

TBootstrapBranchBoundSearchThread::TBootstrapBranchBoundSearchThread(TTreeList* TreeList, const TParsimMapRows& SeqData,
                                                                     int32_t NoOfBootReps, int32_t MemPercent)
    : TBootstrapParsimSearchThread(TreeList, SeqData, PackedOptions(TParsimSearchKind::BranchBound, 1, 0, 1),
                                   NoOfBootReps, MemPercent) {}

TBootstrapMiniMini_CNISearchThread::TBootstrapMiniMini_CNISearchThread(TTreeList* TreeList,
                                                                       const TParsimMapRows& SeqData,
                                                                       int32_t SearchLevel, int32_t SearchFactor,
                                                                       int32_t NoOfBootReps, int32_t MemPercent)
    : TBootstrapParsimSearchThread(TreeList, SeqData,
                                   PackedOptions(TParsimSearchKind::MiniMini, SearchLevel, SearchFactor, 1),
                                   NoOfBootReps, MemPercent) {
  // Silences the rows of the first search only; CheckCancel still answers, so that search can be
  // stopped.
  QuietGivenDataSearch = true;
}

TBootstrapRBA_CNISearchThread::TBootstrapRBA_CNISearchThread(TTreeList* TreeList, const TParsimMapRows& SeqData,
                                                             int32_t SearchLevel, int32_t NoOfInitTrees,
                                                             int32_t NoOfBootReps)
    : TBootstrapParsimSearchThread(TreeList, SeqData,
                                   PackedOptions(TParsimSearchKind::RandomAddition, SearchLevel, 0, NoOfInitTrees),
                                   NoOfBootReps, 100) {
  // Replaces the count the base constructor worked out, so the 100 percent memory share passed
  // above has no effect on it.
  SetNoOfThreads(1);
}

void TBootstrapRBA_CNISearchThread::DoOnBootstrapProgress() {
  IRuntimeProgress* Dlg = ProgressDlg();
  if (!Dlg || NoOfBootReps <= 0) return;
  const int32_t Done = std::min(RepsCompleted(), NoOfBootReps);
  Dlg->SetProgress(Done * 100 / NoOfBootReps);
  Dlg->UpdateRunStatusInfo("Bootstraps Completed", fmt::format("{} / {}", Done, NoOfBootReps));
  Dlg->Repaint();
}

}  // namespace zova
