/*
 * Decides which subsampling analysis a descriptor asks for, prepares its data and starts the
 * worker thread. ProcessSubsamplingMLCommmand classifies the request with SubsamplingStartFor,
 * checks the data while a TLaunchGuard owns the run, and releases it to DoPruvex or
 * ComputeLittleBootstrapTree. Both give the thread a plain pointer to the descriptor and pass
 * ownership to a terminator object before the thread starts. The run count is committed only after
 * the starter has returned.
 */
#include "launch/subsampling_launcher.h"

#include <fmt/format.h>

#include "analysis/analysis_info.h"
#include "analysis/progress/progress_panel.h"
#include "analysis/progress/runtime_progress.h"
#include "analysis/tree_pack.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "data/input_seq_data.h"
#include "launch/launch_data.h"
#include "launch/launch_support.h"
#include "launch/ml_launch_support.h"
#include "launch/ml_thread_terminator.h"
#include "mlanalysis/little_bootstrap_thread.h"
#include "mlanalysis/pruvex_thread.h"
#include "platform/dialogs.h"
#include "trees/splits.h"

namespace zova {

namespace {

// A descriptor without a tree pack counts as having none of the types.
bool PackHas(const TAnalysisInfo& Info, TTreeType t) { return Info.MyTreePack && Info.MyTreePack->DoesContain(t); }

// Needs the prepared subset, because the list is sized by NoOfSeqs, and must run before
// ComputeLittleBootstrapTree, which lends the list and the replicate count to its thread. Without
// a tree pack the count is 0.
void MakeBootPartitionList(TAnalysisInfo& Info) {
  Info.SetMyBootReps(Info.MyTreePack ? Info.MyTreePack->BootReps : 0);
  Info.MyBootPartitionList = std::make_unique<TPartitionList>(Info.NoOfSeqs, 0, false, false);
}

}  // namespace

// The kind is tested first and the tree pack only if the kind does not settle it. For example,
// dtdoLbsTiming with ttInferTree passes the kind tests and then also needs ttBootstrap and one of
// the two subsampling flags. Message is written only when the result is Nothing.
TSubsamplingStart SubsamplingStartFor(const TAnalysisInfo& Info, std::string& Message) {
  const TDistTreeDlgOption Kind = Info.InitialUsrOperation;
  if (Kind == dtdoMLPruvex) return TSubsamplingStart::Pruvex;
  if (Kind == dtdoLbsAnalyzeTree || Kind == dtdoLbsGamma || Kind == dtdoLbsTsTvBias)
    return TSubsamplingStart::LittleBootstraps;
  // The time-tree kind times the tree its runs infer, or else fits and
  // times the given tree.
  if (Kind == dtdoLbsTiming && !PackHas(Info, ttInferTree)) return TSubsamplingStart::LittleBootstraps;
  if (PackHas(Info, ttInferTree)) {
    if (!PackHas(Info, ttBootstrap)) {
      Message = "invalid developer call to subsampling bootstrap procedures";
      return TSubsamplingStart::Nothing;
    }
    if (Info.IsSubsampling || Info.UseAdaptiveRepsPerSample) return TSubsamplingStart::LittleBootstraps;
    Message = "invalid developer call to subsampling procedures";
    return TSubsamplingStart::Nothing;
  }
  // Reached only without ttInferTree, so a request to infer a tree is never run as a given tree,
  // even if it also asks for branch lengths.
  if (PackHas(Info, ttAncState) || PackHas(Info, ttBLens)) {
    if (Info.IsSubsampling) return TSubsamplingStart::GivenTree;
    Message = "invalid developer call to subsampling procedures";
    return TSubsamplingStart::Nothing;
  }
  Message = MsgSubsamplingStartsNothing;
  return TSubsamplingStart::Nothing;
}

void DoPruvex(std::unique_ptr<TAnalysisInfo> Info) {
  IRuntimeProgress* Progress = Info->GetARP();
  if (Progress && !Progress->GetIsVisible()) Progress->Show();
  Info->UseSmartFiltersForModelTest = true;
  if (Info->MyTreePack) Info->MyTreePack->AddType(ttPruvex);
  auto Thread = std::make_unique<TPruvexThread>(Info.get());
  // Shared because the callback is a copyable function object; the captured pointer keeps the
  // terminator alive as long as the callback exists.
  auto Terminator = std::make_shared<TMLThreadTerminator>();
  Thread->OnTerminate = [Terminator](TZOVAThread* Sender) { Terminator->PruvexDone(Sender); };
  Thread->FreeOnTerminate = true;
  if (Progress) Progress->SetThread(Thread.get());
  // Must come before Start: the thread could finish at once, and its callback needs the run to be
  // in the terminator. The thread's pointer stays good because the descriptor itself does not
  // move.
  Terminator->TakeRun(std::move(Info));
  // With FreeOnTerminate set the thread disposes of itself, so the unique_ptr has to let go of it.
  Thread.release()->Start();
}

void ComputeLittleBootstrapTree(std::unique_ptr<TAnalysisInfo> Info) {
  try {
    auto Thread = std::make_unique<TLittleBootstrapMLThread>(Info.get());
    if (Info->DoLbsDoubleCheck) {
      // At 100 percent a subsample is already as large as the data, so there is no larger size
      // left to check against.
      if (Info->PercentSitesPerSubSample >= 100.0) {
        Dialogs().ShowMessage(MsgLbsDoubleCheckDisabled);
        Thread->SetDoDoubleCheck(false);
      } else {
        Thread->SetDoDoubleCheck(true);
      }
    }
    // Borrowed from the descriptor, which therefore has to outlive the thread's work.
    Thread->Replicates.PartitionList = Info->MyBootPartitionList.get();
    Thread->Replicates.NoOfBootReps = Info->GetMyBootReps();
    IRuntimeProgress* Progress = Info->GetARP();
    Thread->SetProgressDlg(Progress);
    Thread->ShowProgress = true;
    if (Progress && Info->IsLargeDataForML())
      if (TProgressPanel* Panel = Progress->AddSubTask("Initializing", 0))
        Thread->SubTaskCheckCancel = Panel->CheckCancelFunc;
    auto Terminator = std::make_shared<TMLThreadTerminator>();
    Thread->OnTerminate = [Terminator](TZOVAThread* Sender) { Terminator->OnLittleBootstrapThreadDone(Sender); };
    Thread->FreeOnTerminate = true;
    if (Progress) {
      Progress->SetThread(Thread.get());
      if (!Progress->GetIsVisible()) Progress->Show();
    }
    Terminator->TakeRun(std::move(Info));
    Thread.release()->Start();
  } catch (...) {
    // Info is still set only if the failure came before TakeRun; afterwards the terminator owns
    // the run. A thread object not yet released was destroyed on leaving the try block, so it goes
    // before the descriptor it points to.
    if (Info) ReleaseRun(std::move(Info));
    throw;
  }
}

void ProcessSubsamplingMLCommmand(std::unique_ptr<TAnalysisInfo> InfoIn) {
  TLaunchGuard Run(std::move(InfoIn));
  try {
    TAnalysisInfo& Info = Run.Info();
    // Copied because InitialUsrOperation may be changed below, while the checks are about the kind
    // that was requested.
    const TDistTreeDlgOption Kind = Info.InitialUsrOperation;
    std::string Why;
    const TSubsamplingStart Start = SubsamplingStartFor(Info, Why);
    // Refused before anything is prepared or counted.
    if (Start == TSubsamplingStart::Nothing) {
      Dialogs().ShowMessage(Why);
      return;
    }
    TRuntimeProgress* Progress = Run.Progress();
    if (!PrepareLikelihoodSubset(Info, *Progress, Kind, false)) return;
    Progress->AddAnalysisOptions("No. of Seqs", FormatCount(Info.NoOfSeqs), false);
    Progress->AddAnalysisOptions("No. of Sites", FormatCount(Info.NoOfSites), false);
    CheckCommonSites(Info);
    if (Info.NoOfSeqs < 3)
      RaiseErrorMessage(HC_NotEnoughTaxa, "At least three sequences are needed for likelihood analysis");
    if (Kind != dtdoMLPruvex) CheckParsimonyStartTree(Info, Kind);
    // Four taxa are the fewest whose unrooted tree has an internal branch, and so a grouping that
    // replicates can support.
    if (PackHas(Info, ttBootstrap) && Info.NoOfSeqs < 4)
      RaiseErrorMessage(HC_NotEnoughTaxa, "At least four taxa are needed for bootstrapping.");
    TMLRunCount Count(Info.NumberOfThreads > 1 || Kind == dtdoMLPruvex);
    if (Start == TSubsamplingStart::Pruvex) {
      DoPruvex(Run.Release());
    } else {
      // Branch lengths (and ancestral states) of a given tree, from
      // subsamples: the analysis of that tree.
      if (Start == TSubsamplingStart::GivenTree) Info.InitialUsrOperation = dtdoLbsAnalyzeTree;
      MakeBootPartitionList(Info);
      ComputeLittleBootstrapTree(Run.Release());
    }
    // Skipped when a starter raises, so a run that failed to start is not committed.
    Count.Commit();
  } catch (const std::exception& E) {
    Run.ReportException(E, "SU analysis cancelled");
  }
}

}  // namespace zova
