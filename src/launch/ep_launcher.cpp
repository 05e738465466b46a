/*
 * Starts an EP run on a user tree: it settles the outgroup, imports and roots the tree, connects a
 * worker thread to the progress object and lets it go. Ownership of the descriptor passes from the
 * launch guard to ComputeEPML and on to the thread. Two counts accompany the run, one of live
 * marks and one on the main window, and the thread's completion handler gives both back.
 */
#include "launch/ep_launcher.h"

#include <atomic>

#include "analysis/analysis_info.h"
#include "analysis/progress/progress_panel.h"
#include "analysis/progress/runtime_progress.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "data/data_subsets.h"
#include "data/input_seq_data.h"
#include "launch/launch_data.h"
#include "launch/launch_support.h"
#include "launch/ml_launch_support.h"
#include "mlanalysis/ep_thread.h"
#include "mlanalysis/ep_thread_terminator.h"
#include "platform/dialogs.h"
#include "trees/outgroup_rooting.h"
#include "trees/tree_list.h"

namespace zova {

namespace {

std::atomic<int32_t>& EPRuns() {
  static std::atomic<int32_t> runs{0};
  return runs;
}

}  // namespace

TEPRunMark::TEPRunMark() { ++EPRuns(); }
TEPRunMark::~TEPRunMark() { --EPRuns(); }

int32_t EPRunsGoingOn() { return EPRuns().load(); }

bool ComputeEPML(std::unique_ptr<TAnalysisInfo> Info) {
  try {
    TAnalysisInfo& info = *Info;
    // The user is asked only when no outgroup is defined and the tree's own times are not kept.
    if (!info.OutgroupDefined() && !info.KeepUserTreeTimes && AskUserForOutgroup(info) != mrOk) {
      if (IRuntimeProgress* p = info.GetARP()) p->Hide();
      Dialogs().ShowMessage("EP calculation requires that an outgroup is defined but it is not. Aborting analysis.");
      ReleaseRun(std::move(Info));
      return false;
    }
    CheckCommonSites(info);
    if (info.NoOfSeqs < 3)
      RaiseErrorMessage(HC_NotEnoughTaxa, "At least three sequences are needed for likelihood EP analysis");
    auto list = std::make_unique<TTreeList>();
    if (!list->ImportFromNewick(info.MyUserNewickTree, &info.MyOtuNames) || list->NoOfTrees() == 0)
      throw EZovaError("failed to import newick file: " + list->ErrorMsg);
    info.SetMyOriTreeList(std::move(list));
    if (!info.KeepUserTreeTimes) info.UpdateTreeListOutgroupMembersFromOtuInfos();
    if (!info.IngroupDefined()) throw EZovaError("An ingroup must be defined for the EP calculation");
    // A tree that keeps its own times is left as imported; rooting applies only when the outgroup
    // decides the root.
    if (!info.KeepUserTreeTimes) {
      RootTreeDataOnOutgroup(*info.MyOriTreeList->Items(0));
      info.MyOriTreeList->SetIsRooted(true);
    }
    IRuntimeProgress* progress = info.GetARP();
    // Stopped while the data was prepared: nothing starts.
    if (progress && progress->GetUserCancelled()) {
      ReleaseRun(std::move(Info));
      return false;
    }
    // Overlaps the mark made for the thread below, so the count never touches zero in between.
    // Called from StartEPRun it goes 1, 2, 3 and falls back to 1 once both functions have
    // returned.
    TEPRunMark preparing;
    if (progress) {
      progress->UpdateRunStatusInfo("Status", "Initializing EP Calculation");
      if (progress->GetIsVisible()) progress->Refresh();
    }
    // Read before the descriptor moves into the thread; after that Info is empty.
    const bool large = info.IsLargeDataForML();
    std::unique_ptr<TEpThread> thread(new TEpThread(std::move(Info)));
    if (progress)
      thread->RunStatusProc = [progress](const std::string& Name, const std::string& Value) {
        progress->UpdateRunStatusInfo(Name, Value);
      };
    if (D_InputSeqData) thread->StopCodonSites = GetStopCodonsSitesConvertedToMissingData(*D_InputSeqData);
    if (!thread->StopCodonSites.empty()) thread->Info().CodonsTreatedAsMissingData = true;
    if (progress) {
      if (large)
        if (TProgressPanel* panel = progress->AddSubTask("Optimizing Branch Lengths", 0))
          thread->SetSubtasksCheckCancel(panel->CheckCancelFunc);
      thread->SetCheckCancelFunc([progress](int32_t Percent) { return progress->ProgressCheckCancel(Percent); });
    }
    // The completion handler shares ownership of both objects, which keeps them alive after this
    // function returns.
    auto terminator = std::make_shared<TEpThreadTerminator>();
    auto running = std::make_shared<TEPRunMark>();
    thread->OnTerminate = [terminator, running](TZOVAThread* Sender) mutable {
      // The mark goes first, so the run no longer counts as going on while the terminator does its
      // work.
      running.reset();
      terminator->OnThreadDone(Sender);
      // The run was counted on the main window by the likelihood launcher.
      ReleaseMLRunCount();
    };
    thread->FreeOnTerminate = true;
    if (progress) {
      progress->SetThread(thread.get());
      if (!progress->GetIsVisible()) progress->Show();
    }
    // Starting comes last, with everything connected: the thread frees itself when done, so
    // neither it nor the descriptor may be touched afterwards.
    thread.release()->Start();
    return true;
  } catch (...) {
    // Info is still set only if the failure came before the thread took it; later the descriptor
    // goes with the thread's own pointer.
    if (Info) ReleaseRun(std::move(Info));
    throw;
  }
}

bool StartEPRun(TLaunchGuard& Run) {
  TEPRunMark preparing;
  TAnalysisInfo& info = Run.Info();
  TRuntimeProgress* progress = Run.Progress();
  if (!PrepareLikelihoodSubset(info, *progress, dtdoEpML, true)) return false;
  // The user's Stop (or close of the progress window) while the data was prepared.
  if (progress->GetUserCancelled()) return false;
  // Filled in while Run still owns the descriptor and its progress object, before Release gives
  // them away.
  progress->AddAnalysisOptions("No. of Seqs", FormatCount(info.NoOfSeqs), false);
  progress->AddAnalysisOptions("No. of Sites", FormatCount(info.NoOfSites), false);
  TMLRunCount count(info.NumberOfThreads > 1);
  if (!ComputeEPML(Run.Release())) return false;
  // Reached only once the thread has started; from then on its completion handler gives the count
  // back through ReleaseMLRunCount.
  count.Commit();
  return true;
}

}  // namespace zova
