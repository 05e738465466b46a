/*
 * Runs a parsimony search on a worker thread, optionally followed by bootstrap replicates, and
 * reports progress on the way. SetEngine ties the engine's callback to CheckCancel, which
 * publishes status and percentage and returns the stop request to the engine. The plain thread
 * copies the engine's trees into the list itself, while the bootstrap thread hands list and split
 * table to TMPTreeBootstrap. The sign of FRepsDone tells the two phases apart and selects which
 * progress rows appear.
 */
#include "parsimony/threads/mp_search_thread.h"

#include <fmt/format.h>

#include <algorithm>

#include "analysis/analysis_info.h"
#include "analysis/tree_pack.h"
#include "common/zova_thread.h"
#include "data/data_services.h"
#include "parsimony/mp_bootstrap.h"
#include "trees/splits.h"
#include "trees/tree_list.h"

namespace zova {

// ---- TMPTreeSearchThread ----

TMPTreeSearchThread::TMPTreeSearchThread(TTreeList* TreeList) : FTreeList(TreeList) {
  // FTreeList is never null after this, so later code uses it without asking who owns the list.
  if (!FTreeList) {
    FOwnTreeList = std::make_unique<TTreeList>();
    FTreeList = FOwnTreeList.get();
  }
}

TMPTreeSearchThread::TMPTreeSearchThread(TTreeList* TreeList, const TParsimMapRows& SeqData)
    : TMPTreeSearchThread(TreeList) {
  FOwnTree = std::make_unique<TMPTree>(SeqData, SeqData.NoOfSites(), SeqData.NoOfBits());
  SetEngine(FOwnTree.get());
}

TMPTreeSearchThread::~TMPTreeSearchThread() = default;

void TMPTreeSearchThread::SetEngine(TMPTree* Engine) {
  FMPTree = Engine;
  // CheckCancel is virtual, so calls through this lambda reach the bootstrap thread's override
  // too. The lambda holds this, so the engine must not call it once the thread object is gone.
  FMPTree->CheckCancelFunc = [this](int32_t Progress, const std::string& Status) {
    return CheckCancel(Progress, Status);
  };
}

void TMPTreeSearchThread::GetTreeList(TTreeList& List) const { List.Assign(*FTreeList); }

bool TMPTreeSearchThread::CheckCancel(int32_t Progress, const std::string& Status) {
  SetStatus(Status);
  // Terminated() is read after the report, so a stop requested while progress is being shown is
  // answered by this same call.
  OnProgress(Progress);
  return Terminated();
}

void TMPTreeSearchThread::Search() {
  FMPTree->SetSeed(AnalysisSeed(Seed, AnalysisInfo));
  Failure.NoteOutOfMemory([this] {
    // The list is filled only when the search returns true; otherwise it keeps what it held
    // before.
    if (FMPTree->SearchMPTree()) FMPTree->GetTreeList(*FTreeList, true);
  });
}

void TMPTreeSearchThread::Execute() {
  Failure.Guard(
      [this] {
        // Coverage is computed from the finished result, so it has to follow the base run.
        TTreeSearchThread::Execute();
        if (ComputeCoverage) ComputeTreeSiteCoverage(AnalysisInfo);
      },
      true);
}

void TMPTreeSearchThread::DoOnProgress() {
  if (ProgressDlg()) {
    ProgressDlg()->UpdateRunStatusInfo("Status", Status());
    ProgressDlg()->UpdateRunStatusInfo("Parsimony Trees", std::to_string(GetNoOfTrees()));
    ProgressDlg()->UpdateRunStatusInfo("Tree Length", std::to_string(GetTreeLength()));
  }
  TTreeSearchThread::DoOnProgress();
}

// ---- TBootstrapMPTreeSearchThread ----

TBootstrapMPTreeSearchThread::TBootstrapMPTreeSearchThread(TTreeList* TreeList, const TParsimMapRows& SeqData,
                                                           int32_t MaxNoOfThreads, int32_t MemPercent)
    : TMPTreeSearchThread(TreeList),
      FBootstrap(std::make_unique<TMPTreeBootstrap>(SeqData, TMPSearchOptions{}, TBootstrapOptions{})) {
  // The engine lives inside FBootstrap, which is built after the base class, so it can be attached
  // only in this body.
  SetEngine(&FBootstrap->Engine());
  FNoOfThreads = BootstrapThreadCount(MaxNoOfThreads, MemPercent, EstimateThreadMemSize());
}

// Defaulted here because the header only forward-declares TMPTreeBootstrap, and unique_ptr needs
// the complete type to delete it.
TBootstrapMPTreeSearchThread::~TBootstrapMPTreeSearchThread() = default;

bool TBootstrapMPTreeSearchThread::CheckCancel(int32_t Progress, const std::string& Status) {
  return TMPTreeSearchThread::CheckCancel(Progress, Bootstrapping() ? "Bootstrapping MP Trees" : Status);
}

void TBootstrapMPTreeSearchThread::Search() {
  TMPTree& Engine = MPTree();
  // FBootstrap was constructed with default options, while the setters changed the engine since;
  // the current settings are gathered here so that the replicates search the same way.
  const TMPSearchOptions Options{Engine.MaxNoOfTrees(), Engine.NoOfInitTrees(), Engine.SearchLevel,
                                 Engine.SearchMethod};
  FUsedSeed = AnalysisSeed(Seed, AnalysisInfo);
  Engine.SetSeed(FUsedSeed);
  // Goes back to -1 before the run, so progress counts as the plain search until the counter
  // reaches 0.
  FRepsDone = -1;
  FBootstrap->SetOptions(Options, TBootstrapOptions{NoOfBootReps, FNoOfThreads, FUsedSeed, &FRepsDone, &FInFlight});
  // Run needs a split table in any case; without one from the launcher the splits go into this
  // local table and are dropped on return.
  TPartitionList Scratch(Engine.NoOfSeqs(), 0);
  TPartitionList& Partitions = BootPartitions ? *BootPartitions : Scratch;
  auto Check = [this](int32_t Progress, const std::string& Status) { return CheckCancel(Progress, Status); };
  const TMultiThreadedRunFlag Flag(FNoOfThreads >= 2);
  Failure.NoteOutOfMemory([&] { FBootstrap->Run(TreeList(), Partitions, Check, TerminatedFlag()); });
  SetRemainingTimeText("00:00:00");
  SetStatus("Finalizing...");
  OnProgress(99);
}

void TBootstrapMPTreeSearchThread::UseCompletedReps(int32_t Count) {
  UseCompletedRepsOnly.store(true);
  // The tree pack is optional, but the flag above is set either way.
  if (AnalysisInfo && AnalysisInfo->MyTreePack) AnalysisInfo->MyTreePack->BootReps = Count;
}

void TBootstrapMPTreeSearchThread::DoOnProgress() {
  // During the replicates the base handler is skipped, and this method updates the gauge and
  // repaints by itself.
  if (!Bootstrapping()) {
    TMPTreeSearchThread::DoOnProgress();
    return;
  }
  IRuntimeProgress* Dlg = ProgressDlg();
  if (!Dlg) return;
  Dlg->UpdateRunStatusInfo("Status", Status());
  // The count shown is held to the requested number, so the row cannot read "101 of 100".
  Dlg->UpdateRunStatusInfo("Bootstrap Rep #",
                           fmt::format("{} of {}", std::min(RepsCompleted(), NoOfBootReps), NoOfBootReps));
  Dlg->UpdatePercentProgress(Progress());
  Dlg->Repaint();
}

}  // namespace zova
