/*
 * Turns one likelihood command into a running worker thread. ProcessSeqMLPhylogenyCommand keeps
 * the run in a guard while it reads the options, prepares and checks the data, and then picks a
 * starter by the kind and the tree pack's flags. The starter sets up its thread, and StartRun
 * moves the run into a TMLThreadTerminator, whose handler deals with the outcome when the thread
 * ends. Ownership thus passes from guard to starter to terminator, and a starter that fails while
 * it still holds the run releases it.
 */
#include "launch/ml_launcher.h"

#include <fmt/format.h>

#include "analysis/analysis_info.h"
#include "analysis/analysis_summary.h"
#include "analysis/process_pack.h"
#include "analysis/progress/progress_panel.h"
#include "analysis/progress/runtime_progress.h"
#include "analysis/tree_pack.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "data/data_subsets.h"
#include "data/input_seq_data.h"
#include "launch/ep_launcher.h"
#include "launch/launch_data.h"
#include "launch/launch_support.h"
#include "launch/ml_launch_support.h"
#include "launch/ml_thread_terminator.h"
#include "launch/subsampling_launcher.h"
#include "mlanalysis/adaptive_model_test_thread.h"
#include "mlanalysis/ml_bootstrap_thread.h"
#include "mlanalysis/ml_clock_test_thread.h"
#include "mlanalysis/ml_model_test_thread.h"
#include "mlanalysis/ml_tree_analyze_thread.h"
#include "mlanalysis/ml_tree_search_thread.h"
#include "platform/dialogs.h"
#include "trees/simple_tree_data_adapter.h"
#include "trees/splits.h"
#include "trees/timed_tree.h"
#include "trees/tree_list.h"

namespace zova {

namespace {

using TTerminatorHandler = void (TMLThreadTerminator::*)(TZOVAThread*);

// Gives the thread the run's progress object and its completion handler,
// hands the run to the handler and starts the thread, which frees itself.
template <class TThread>
void StartRun(std::unique_ptr<TThread> Thread, std::unique_ptr<TAnalysisInfo>& Info, TTerminatorHandler Handler,
              bool SubTaskPanel) {
  IRuntimeProgress* progress = Info->GetARP();
  // Compiled only for threads derived from TTreeSearchThread, so the other thread classes need not
  // have these members.
  if constexpr (std::is_base_of_v<TTreeSearchThread, TThread>) {
    Thread->SetProgressDlg(progress);
    Thread->ShowProgress = true;
    // Building the model and the analyzer of large data takes a while: a bar of its own.
    if (SubTaskPanel && progress && Info->IsLargeDataForML())
      if (TProgressPanel* panel = progress->AddSubTask("Initializing", 0))
        Thread->SubTaskCheckCancel = panel->CheckCancelFunc;
  }
  // The closure in OnTerminate holds the last reference once StartRun returns, so the terminator,
  // and the run inside it, live as long as the thread keeps that closure.
  auto terminator = std::make_shared<TMLThreadTerminator>();
  Thread->OnTerminate = [terminator, Handler](TZOVAThread* Sender) { ((*terminator).*Handler)(Sender); };
  Thread->FreeOnTerminate = true;
  if (progress) {
    // FinishRun sets this back to null after the thread has ended, before any result is shown.
    progress->SetThread(Thread.get());
    if (!progress->GetIsVisible()) progress->Show();
  }
  // Must come before Start: the handler takes the run out of the terminator, and FinishRun shows
  // nothing when it finds none there.
  terminator->TakeRun(std::move(Info));
  Thread.release()->Start();
}

// A starter that fails before its thread runs frees the run here.
template <class F>
void Starting(std::unique_ptr<TAnalysisInfo>& Info, F&& Start) {
  try {
    Start();
  } catch (...) {
    // Info is null once StartRun has moved the run into the terminator, which releases it in its
    // own destructor. The test limits this release to a run that is still held here.
    if (Info) ReleaseRun(std::move(Info));
    throw;
  }
}

}  // namespace

// ---- thread starters ----

void DoMLSearch(std::unique_ptr<TAnalysisInfo> Info) {
  if (IRuntimeProgress* p = Info->GetARP()) {
    p->UpdateRunStatusInfo("Status", "Computing tree");
    p->Refresh();
  }
  Starting(Info, [&] {
    StartRun(std::make_unique<TMLTreeSearchThread>(nullptr), Info, &TMLThreadTerminator::OnThreadDone, true);
  });
}

void DoMLBootstrap(std::unique_ptr<TAnalysisInfo> Info) {
  auto thread = std::make_unique<TBootstrapMLThread>(nullptr);
  thread->Replicates.IsAdaptive = Info->UseAdaptiveRepsPerSample;
  // An adaptive run passes 25 whatever count the run holds; a fixed run asked for 500 replicates
  // passes 500.
  thread->Replicates.NoOfBootReps = Info->UseAdaptiveRepsPerSample ? 25 : Info->GetMyBootReps();
  // The thread borrows the list, which must exist by now. The pointer survives the later moves
  // because they change the owner of the descriptor, not its address. ShowBootstrapTree later
  // reads the number of finished replicates from the same list.
  thread->Replicates.PartitionList = Info->MyBootPartitionList.get();
  Starting(Info, [&] { StartRun(std::move(thread), Info, &TMLThreadTerminator::OnStandardBootstrapThreadDone, true); });
}

void DoMLAnalyzeUserTree(std::unique_ptr<TAnalysisInfo> Info) {
  auto thread = std::make_unique<TMLTreeAnalyzeThread>(nullptr);
  const TDistTreeDlgOption kind = Info->InitialUsrOperation;
  // Clock trees and ancestral states depend on the outgroup, so its marks are rebuilt from the
  // taxa and the thread gets the group names. Other analyses of a user tree leave GroupNames at
  // its default.
  if (TreePackHas(*Info, ttClock) || kind == dtdoMLInferAncSeq || kind == dtdoMLInferAncSeqQuenby) {
    if (Info->MyOriTreeList) Info->UpdateTreeListOutgroupMembersFromOtuInfos();
    Info->SetupOutgroupMembers();
    thread->GroupNames = &Info->MyGpNames();
  }
  thread->DoOptimizeBLens = true;
  thread->DoOptimizeParams = true;
  Starting(Info, [&] { StartRun(std::move(thread), Info, &TMLThreadTerminator::OnThreadDone, true); });
}

void DoMLClockTest(std::unique_ptr<TAnalysisInfo> Info) {
  auto thread = std::make_unique<TMLClockTestThread>(nullptr);
  // No condition here, unlike in DoMLAnalyzeUserTree: a clock test may be rooted on an outgroup
  // the user defined a moment ago in AskUserForOutgroup.
  if (Info->MyOriTreeList) Info->UpdateTreeListOutgroupMembersFromOtuInfos();
  Info->SetupOutgroupMembers();
  thread->GroupNames = &Info->MyGpNames();
  thread->DoOptimizeParams = true;
  Starting(Info, [&] { StartRun(std::move(thread), Info, &TMLThreadTerminator::OnThreadDone, true); });
}

void DoMLModelTest(std::unique_ptr<TAnalysisInfo> Info) {
  // Leaves before a plain thread is made. Both paths end in ModelTestDone, which accepts either
  // thread class.
  if (Info->UseSmartFiltersForModelTest) return DoAdaptiveModelTest(std::move(Info));
  auto thread = std::make_unique<TModelTestThread>(nullptr, Info->NumberOfThreads);
  thread->StatusText = Info->isAminoAcid() ? "Testing protein models" : "Testing DNA models";
  Starting(Info, [&] { StartRun(std::move(thread), Info, &TMLThreadTerminator::ModelTestDone, false); });
}

void DoAdaptiveModelTest(std::unique_ptr<TAnalysisInfo> Info) {
  Starting(Info, [&] {
    // The thread keeps using the descriptor through a plain pointer. Info is passed on by
    // reference, so Info.get() is still valid here; the move happens later, inside StartRun.
    StartRun(std::make_unique<TAdaptiveModelTestThread>(Info.get()), Info, &TMLThreadTerminator::ModelTestDone, false);
  });
}

// ---- the launcher ----

void ProcessSeqMLPhylogenyCommand(TDistTreeDlgOption Kind, TProcessPack& Pack) {
  TLaunchGuard Run(NewLaunchDescriptor(Kind, &Pack));
  try {
    // Valid only while the run is still here: nothing below reads Info after a starter has taken
    // the run.
    TAnalysisInfo& Info = Run.Info();
    if (!Run.GetAnalysisOptions(Kind, Pack)) return;
    Kind = Info.InitialUsrOperation;  // the options may turn it into a subsampling kind
    // Testing the kind marks the descriptor as subsampling: without the mark
    // a run whose replicate count the user fixed would be refused.
    if (Info.CheckSwitchToSubsamplingOperation()) {
      ProcessSubsamplingMLCommmand(Run.Release());
      return;
    }
    if (Kind == dtdoMLInferAncSeqQuenby) {
      // The variant service's species alignment on its own reference tree: every species is used.
      if (D_InputSeqData && D_InputSeqData->GetOtuInfos()) {
        // These are the active data's own taxa, marked before PrepareLikelihoodSubset so that the
        // preparation finds the marks in place.
        TAllOtuInfo& Taxa = *D_InputSeqData->GetOtuInfos();
        for (int32_t i = 0; i < Taxa.GetNoOfOtus(); ++i)
          if (TOtuInfo* Taxon = Taxa.GetOtuInfo(i)) Taxon->IsUsed = true;
      }
      Info.IsQuenbyAnalysis = Pack.HasProcessType(ppQuenbyAncestInfer);
      if (Info.IsQuenbyAnalysis) Info.QuenbySite = Pack.QuenbySite;
      if (TreePackHas(Info, ttUserTree)) {
        if (!Info.IsQuenbyAnalysis) throw EZovaError("unhandled UCSC tree version");
        Info.GetUCSC_46_SpeciesTree();
      }
    }
    if (Kind == dtdoMLClockTestLocal) {
      // Nothing would be started: say so instead of leaving the progress window up.
      Dialogs().ShowMessage(MsgLocalClockNotAvailable);
      return;
    }
    TRuntimeProgress* Progress = Run.Progress();
    // These kinds cannot run without a user tree. Site-by-site rates are left out because a tree
    // is optional for them.
    const bool TreeRequired = Kind == dtdoMLClockTest || Kind == dtdoMLInferAncSeq || Kind == dtdoMLPredictLivingSeq ||
                              Kind == dtdoMLComputeUserTreeBLens || Kind == dtdoEpML;
    if (!PrepareLikelihoodSubset(Info, *Progress, Kind, TreeRequired)) return;
    if (Kind == dtdoMLInferSiteBySiteRates && TreePackHas(Info, ttUserTree)) {
      if (Info.AnalysisSummary) Info.AnalysisSummary->AddCalculatedValue("divizezo", Info.MyUserNewickTree);
      if (Info.TreeContainsTimes) {
        double height = 0;
        // Only the yes or no counts; height is not used afterwards. A tree with tips at distances
        // 3 and 5 from the root clears the flag, and the run goes on without absolute rates.
        if (!UltrametricRootHeight(Info.MyUserNewickTree, Info.MyOtuNames, height)) {
          Dialogs().ShowMessage("User tree is not ultrametric. Absolute site-by-site rates will NOT be calculated.");
          Info.TreeContainsTimes = false;
        }
      }
    }
    Progress->AddAnalysisOptions("No. of Seqs", FormatCount(Info.NoOfSeqs), false);
    Progress->AddAnalysisOptions("No. of Sites", FormatCount(Info.NoOfSites), false);

    CheckCommonSites(Info);
    // With three sequences dtdoMLTree stops here, while other kinds pass the next test and can
    // still be refused by the start tree or bootstrap check.
    if (Kind == dtdoMLTree && Info.NoOfSeqs < 4)
      RaiseErrorMessage(HC_NotEnoughTaxa, "At least four sequences are needed for likelihood tree construction");
    if (Info.NoOfSeqs < 3)
      RaiseErrorMessage(HC_NotEnoughTaxa, "At least three sequences are needed for likelihood analysis");
    CheckParsimonyStartTree(Info, Kind);
    if (TreePackHas(Info, ttBootstrap) && Info.NoOfSeqs < 4)
      RaiseErrorMessage(HC_NotEnoughTaxa, "At least four taxa are needed for bootstrapping.");

    // Counted from here: any way out that starts no thread undoes it.
    TMLRunCount count(Info.NumberOfThreads > 1 || TreePackHas(Info, ttModelTest) || Kind == dtdoMLModelTest);
    if (Kind == dtdoMLIQTree) throw EZovaError("Application Error: invalid call to DoIQTreeInference");
    if (Kind == dtdoMLModelTestIQTree) throw EZovaError("Application Error: invalid call to DoIQTreeModelSelection");
    // The first match wins, so the order matters: a pack with both ttInferTree and ttModelTest
    // builds a tree, and ttModelTest decides only when ttInferTree is absent.
    if (Kind == dtdoMLModelTest) {
      DoMLModelTest(Run.Release());
    } else if (Kind == dtdoEpML) {
      // False means no thread was started, so the return skips Commit and the count is undone.
      if (!ComputeEPML(Run.Release())) return;
    } else if (TreePackHas(Info, ttInferTree)) {
      if (TreePackHas(Info, ttBootstrap)) {
        // DoMLBootstrap reads the replicate count and the partition list from the run, so both are
        // set before the run is released to it.
        Info.SetMyBootReps(Info.MyTreePack->BootReps);
        Info.MyBootPartitionList = std::make_unique<TPartitionList>(Info.NoOfSeqs, 0, false, false);
        DoMLBootstrap(Run.Release());
      } else {
        DoMLSearch(Run.Release());
      }
    } else if (TreePackHas(Info, ttModelTest)) {
      DoMLModelTest(Run.Release());
    } else if (TreePackHas(Info, ttClockTest)) {
      // The question appears only if there is neither an outgroup nor a rooted tree; any answer
      // but mrOk ends the run.
      if (!Info.OutgroupDefined() && !Info.UserTreeIsRooted && AskUserForOutgroup(Info) != mrOk) {
        Dialogs().ShowMessage(
            "Molecular clock test requires that an outgroup is defined but it is not. Aborting the analysis.");
        return;
      }
      DoMLClockTest(Run.Release());
    } else if (TreePackHas(Info, ttAncState) || TreePackHas(Info, ttBLens)) {
      // A rooted user tree is not enough on this path: with ttClock the outgroup itself must be
      // defined.
      if (TreePackHas(Info, ttClock) && !Info.OutgroupDefined()) {
        if (AskUserForOutgroup(Info) != mrOk) {
          Dialogs().ShowMessage(
              "Molecular clock test requires that an outgroup is defined but it is not. Aborting the "
              "analysis.");
          return;
        }
      } else if (Kind == dtdoMLInferAncSeq && !Info.OutgroupDefined()) {
        // The outgroup is optional for ancestral states, so mrNo goes on without one.
        if (AskUserForOutgroup(Info) == mrCancel) return;
      }
      DoMLAnalyzeUserTree(Run.Release());
    } else if (TreePackHas(Info, ttPattern) || TreePackHas(Info, ttTsTvBias) || TreePackHas(Info, ttSiteRates) ||
               TreePackHas(Info, ttGamma)) {
      // These estimates share the tree search thread; TMLThreadTerminator::Done later picks the
      // result window from the same pack flags.
      DoMLSearch(Run.Release());
    } else {
      Dialogs().ShowMessage("This likelihood analysis starts nothing in this version of ZOVA.");
      return;
    }
    // Reached only when a starter returned normally. From here the count belongs to the thread's
    // completion handler, where FinishRun undoes it.
    count.Commit();
  } catch (const std::exception& E) {
    // Failed checks and failed starters both end here. In the second case Starting has already
    // dealt with the run, and the guard no longer holds it.
    Run.ReportException(E, "ML analysis cancelled");
  }
}

}  // namespace zova
