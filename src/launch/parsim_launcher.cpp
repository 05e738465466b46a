/*
 * Takes a parsimony request from the user-interface thread to a worker thread and back. The
 * command function fills a descriptor held by a launch guard, checks the prepared data and passes
 * the descriptor on to be matched with one search method. That method becomes a configured thread,
 * while a terminator object holds the descriptor and the site rows until the thread's completion
 * event. The event then reports a failure, shows a result or drops a stopped run. Ownership moves
 * in one direction, from guard to local pointer to terminator to display, and whoever holds the
 * descriptor when something fails must release it.
 */
#include "launch/parsim_launcher.h"

#include <cmath>

#include "analysis/analysis_info.h"
#include "analysis/analysis_summary.h"
#include "analysis/progress/runtime_progress.h"
#include "analysis/tree_pack.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "data/input_seq_data.h"
#include "launch/launch_data.h"
#include "launch/launch_support.h"
#include "parsimony/parsim_data.h"
#include "parsimony/threads/mp_search_thread.h"
#include "parsimony/threads/pars_search_thread.h"
#include "platform/dialogs.h"
#include "platform/result_display.h"
#include "trees/splits.h"
#include "trees/tree_list.h"

namespace zova {

namespace {

// A function-local static, so it exists from the first call whichever function comes first. It
// stays empty until a callback is installed, so callers test it before calling it.
std::function<void()>& QuenbyReenabler() {
  static std::function<void()> Reenable;
  return Reenable;
}

// Share of the free physical memory a bootstrap may plan for its children.
constexpr int32_t BootstrapMemPercent = 50;

// ShowTree needs no thread, and None makes the start of the run raise an error; the other values
// each map to a thread class.
enum class TMPMethod { None, SPR, TBR, BranchBound, MiniMiniCNI, RandomAdditionCNI, ShowTree };

// The search fields of the descriptor and the method, by the first match of
// the tree pack.
TMPMethod ChooseMethod(TAnalysisInfo& Info, bool Bootstrap) {
  // The order of the tests below decides the method when the pack holds several options. SPR wins
  // over TBR, and either wins over branch-and-bound. Each branch writes just the search fields its
  // method uses, so the others keep the values they had.
  const TTreePack& Trees = *Info.MyTreePack;
  Info.TvWeight = Trees.DoesContain(ttWtParsim) ? Trees.TvWeight : 1;
  Info.MaxNoOfTrees = Trees.MaxTrees;
  if (Trees.DoesContain(ttSPR) || Trees.DoesContain(ttTBR)) {
    Info.NoOfReps = Trees.RandomAddReps;
    Info.SearchFactor = 0;
    Info.SearchLevel = Trees.SearchLevel;
    return Trees.DoesContain(ttSPR) ? TMPMethod::SPR : TMPMethod::TBR;
  }
  if (Trees.DoesContain(ttBranchBound)) return TMPMethod::BranchBound;
  // The pair must be tested before either option alone, or the single tests below would catch it
  // and this combination would never be reached.
  if (Trees.DoesContain(ttDtSearch) && Trees.DoesContain(ttMPMinMini)) {
    Info.NoOfReps = 0;
    // The factor is cut down to a whole number, so 2.7 searches with 2.
    Info.SearchFactor = static_cast<int32_t>(std::floor(Trees.SearchFactor));
    Info.SearchLevel = Trees.SearchLevel;
    return TMPMethod::MiniMiniCNI;
  }
  if (Trees.DoesContain(ttDtSearch)) {
    Info.NoOfReps = Trees.RandomAddReps;
    Info.SearchFactor = 0;
    Info.SearchLevel = Trees.SearchLevel;
    return TMPMethod::RandomAdditionCNI;
  }
  if (Trees.DoesContain(ttMPMinMini)) {
    Info.SearchFactor = static_cast<int32_t>(std::floor(Trees.SearchFactor));
    // Without ttDtSearch the level is forced to 0, whatever level the pack carries.
    Info.SearchLevel = 0;
    return TMPMethod::MiniMiniCNI;
  }
  // Showing the tree is the last resort and is closed to a bootstrap, which therefore ends in None
  // and an error when no search option is set.
  if (!Bootstrap && (Trees.DoesContain(ttBLens) || Trees.DoesContain(ttAncState))) return TMPMethod::ShowTree;
  return TMPMethod::None;
}

// The search or bootstrap thread of Method over the descriptor's trees and Rows.
std::unique_ptr<TTreeSearchThread> NewSearchThread(TMPMethod Method, bool Bootstrap, TAnalysisInfo& Info,
                                                   const TParsimMapRows& Rows) {
  // These are borrowed pointers into the descriptor. The thread keeps using them, so the
  // descriptor must outlive it, which the terminator sees to.
  TTreeList* Trees = Info.MyOriTreeList.get();
  const int32_t Reps = Info.GetMyBootReps();
  TPartitionList* Partitions = Info.MyBootPartitionList.get();
  switch (Method) {
    case TMPMethod::SPR:
    case TMPMethod::TBR: {
      std::unique_ptr<TMPTreeSearchThread> Thread;
      if (Bootstrap) {
        // The bootstrap fields are set through the derived pointer before it is moved into the
        // base pointer. The settings after the branch are then shared by the plain search and the
        // bootstrap.
        auto Boot =
            std::make_unique<TBootstrapMPTreeSearchThread>(Trees, Rows, Info.NumberOfThreads, BootstrapMemPercent);
        Boot->BootPartitions = Partitions;
        Boot->NoOfBootReps = Reps;
        Thread = std::move(Boot);
      } else {
        Thread = std::make_unique<TMPTreeSearchThread>(Trees, Rows);
      }
      Thread->SetSearchMethod(Method == TMPMethod::SPR ? TSearchMethod::SPR : TSearchMethod::TBR);
      // The starting trees are random-addition trees, as the option says,
      // drawn from the analysis's seed.
      Thread->MPTree().RandomAddition = true;
      Thread->SetMaxNoOfTrees(Info.MaxNoOfTrees);
      Thread->SetNoOfInitTrees(Info.NoOfReps);
      Thread->SetSearchLevel(Info.SearchLevel);
      return Thread;
    }
    case TMPMethod::BranchBound: {
      if (!Bootstrap) {
        auto Thread = std::make_unique<TBranchBoundSearchThread>(Trees, Rows);
        Thread->SetMaxNoOfTrees(Info.MaxNoOfTrees);
        return Thread;
      }
      auto Thread = std::make_unique<TBootstrapBranchBoundSearchThread>(Trees, Rows, Reps, BootstrapMemPercent);
      Thread->SetMaxNoOfTrees(Info.MaxNoOfTrees);
      Thread->BootPartitions = Partitions;
      return Thread;
    }
    case TMPMethod::MiniMiniCNI: {
      if (!Bootstrap) {
        auto Thread = std::make_unique<TMiniMini_CNISearchThread>(Trees, Rows, Info.SearchLevel, Info.SearchFactor);
        Thread->SetMaxNoOfTrees(Info.MaxNoOfTrees);
        return Thread;
      }
      auto Thread = std::make_unique<TBootstrapMiniMini_CNISearchThread>(Trees, Rows, Info.SearchLevel,
                                                                         Info.SearchFactor, Reps, BootstrapMemPercent);
      // For nucleotide rows the thread count is adjusted below: with 8 reserved, a choice of 4
      // gives 4, 16 gives 8 and 0 gives 1. Amino-acid rows keep the count the thread came with.
      Thread->SetMaxNoOfTrees(Info.MaxNoOfTrees);
      Thread->BootPartitions = Partitions;
      // The count chosen is capped by the slots the thread reserved from the
      // processors and the memory share.
      if (!Rows.IsAmino()) Thread->SetNoOfThreads(std::min(Thread->NoOfThreads(), std::max(1, Info.NumberOfThreads)));
      return Thread;
    }
    case TMPMethod::RandomAdditionCNI: {
      if (!Bootstrap) {
        auto Thread = std::make_unique<TRBA_CNISearchThread>(Trees, Rows, Info.SearchLevel, Info.NoOfReps);
        Thread->SetMaxNoOfTrees(Info.MaxNoOfTrees);
        return Thread;
      }
      // Two different counts are passed here: NoOfReps comes from the pack's RandomAddReps, while
      // Reps is the number of bootstrap replicates.
      auto Thread = std::make_unique<TBootstrapRBA_CNISearchThread>(Trees, Rows, Info.SearchLevel, Info.NoOfReps, Reps);
      Thread->SetMaxNoOfTrees(Info.MaxNoOfTrees);
      Thread->BootPartitions = Partitions;
      return Thread;
    }
    // None and ShowTree are dealt with before a thread is asked for, so the caller does not meet
    // this null.
    default:
      return nullptr;
  }
}

}  // namespace

void StartParsimonyRun(std::unique_ptr<TAnalysisInfo>& Info, bool Bootstrap) {
  // The reference stays valid after Info is moved below, because moving the pointer does not move
  // the descriptor itself.
  TAnalysisInfo& Run = *Info;
  const TMPMethod Method = ChooseMethod(Run, Bootstrap);
  if (Method == TMPMethod::ShowTree) {
    // This has to come before the display call, which may take the descriptor and its tree list
    // away.
    Run.MyOriTreeList->SetIsBLen(false);
    ResultDisplay().ShowParsimTree(Info);
    ReleaseRun(std::move(Info));
    return;
  }
  if (Method == TMPMethod::None)
    throw EZovaError(
        "No parsimony search method was chosen. Choose a method in the analysis options and run the "
        "analysis again.");
  // The rows live on the heap because the thread is built with a reference to them. Handing the
  // pointer to the terminator later leaves their address unchanged.
  auto Rows = std::make_unique<TParsimMapRows>(TParsimMapRows::FromRowList(Run.MySiteData, Run.NoOfSites));
  std::unique_ptr<TTreeSearchThread> Thread = NewSearchThread(Method, Bootstrap, Run, *Rows);
  IRuntimeProgress* Progress = Run.GetARP();
  Thread->SetProgressDlg(Progress);
  Thread->SetAnalysisInfo(&Run, Run.GetAnalysisSummary());
  // It is shared because the completion handler is a copyable function object that has to keep the
  // terminator alive until the event has run.
  auto Terminator = std::make_shared<TParsimThreadTerminator>();
  Thread->OnTerminate = [Terminator](TZOVAThread* Sender) { Terminator->OnThreadDone(Sender); };
  if (Progress) {
    Progress->SetThread(Thread.get());
    if (!Progress->GetIsVisible()) Progress->Show();
  }
  // The handover comes before the start, so the terminator already holds the run if the thread
  // ends at once. Nothing may raise between here and the start, since the caller no longer owns
  // the descriptor.
  Terminator->TakeRun(std::move(Info), std::move(Rows));
  Thread.release()->Start();
}

void SetQuenbyActionsReenabler(std::function<void()> Reenable) { QuenbyReenabler() = std::move(Reenable); }

void ProcessSeqParsimPhylogenyCommand(TDistTreeDlgOption Kind, TProcessPack& Pack) {
  TLaunchGuard Run(NewLaunchDescriptor(Kind, &Pack));
  // Both the kind and the process type are required. The kind alone leaves this false, and a user
  // tree is then refused further down.
  const bool Quenby = Kind == dtdoMPInferAncSeqQuenby && Pack.HasProcessType(ppQuenbyAncestInfer);
  try {
    TAnalysisInfo& Info = Run.Info();
    Info.IsQuenbyAnalysis = Quenby;
    if (Quenby) Info.QuenbySite = Pack.QuenbySite;
    if (!Run.GetAnalysisOptions(Kind, Pack)) return;
    const TTreePack& Trees = *Info.MyTreePack;
    const bool Bootstrap = Trees.DoesContain(ttBootstrap);
    // The replicate count is stored in the descriptor because the thread is later built from there
    // and not from the pack.
    if (Bootstrap) Info.SetMyBootReps(Trees.BootReps);
    TRuntimeProgress* Progress = Run.Progress();
    Progress->WriteAnalysisOptionsToStdOut();
    Progress->AddRunStatusInfo("Status", "Preparing data");
    Progress->Show();
    // For this kind every taxon of the input data is marked as used, whatever was selected before,
    // and this happens ahead of the subset preparation.
    if (Kind == dtdoMPInferAncSeqQuenby && D_InputSeqData && D_InputSeqData->GetOtuInfos()) {
      TAllOtuInfo& Taxa = *D_InputSeqData->GetOtuInfos();
      for (int32_t i = 0; i < Taxa.GetNoOfOtus(); ++i)
        if (TOtuInfo* Taxon = Taxa.GetOtuInfo(i)) Taxon->IsUsed = true;
    }
    if (Trees.DoesContain(ttUserTree)) {
      if (Kind == dtdoMPInferAncSeqQuenby) {
        if (!Info.IsQuenbyAnalysis) throw EZovaError("unhandled UCSC tree version");
        Info.GetUCSC_46_SpeciesTree();
      } else {
        // For these two kinds the user's tree is the subject of the analysis, so no automatic tree
        // is accepted in its place.
        const bool NoAutomatic = Kind == dtdoMPComputeUserTreeBLens || Kind == dtdoMPInferAncSeq;
        if (!Info.GetUserTreeInput(Kind, Info.UserTreeFile, Progress, nullptr, ttNJ, NoAutomatic)) return;
      }
    }
    PrepareParsimonySubset(Info);
    if (Info.NoOfSites < 1) RaiseErrorMessage(HC_NoCommonSites, "No common sites found. " + CommonSitesAdvice());
    if (Info.NoOfInfoSites < 1) RaiseErrorMessage(HC_NoCommonSites, "There are no parsimony informative sites");
    Progress->AddAnalysisOptions("No. of Sites", FormatCount(Info.NoOfSites), false);
    if (Info.NoOfSeqs < 4) RaiseErrorMessage(HC_NotEnoughTaxa, "At least four taxa are needed for parsimony analysis");
    // The names are filled in before the tree list is made, because both the list and the Newick
    // import below work with them.
    if (Info.MyOtuNames.IsEmpty())
      for (const TOtuInfo* Taxon : Info.MyUsedOtuInfos) Info.MyOtuNames.Add(Taxon->GetName());
    Info.MyOriTreeList = std::make_unique<TTreeList>();
    Info.MyOriTreeList->SetOTUNames(Info.MyOtuNames);
    if (Trees.DoesContain(ttUserTree)) {
      if (!Info.MyOriTreeList->ImportFromNewick(Info.MyUserNewickTree, &Info.MyOtuNames))
        throw EZovaError("The user tree could not be read: " + Info.MyOriTreeList->ErrorMsg);
      if (Info.IsQuenbyAnalysis) Info.MyOriTreeList->SetIsRooted(true);
    }
    // From here the guard no longer owns the run, so the inner handler has to release it if the
    // start fails.
    std::unique_ptr<TAnalysisInfo> Owned = Run.Release();
    try {
      if (Bootstrap) {
        // The partition list must exist before the start, since the bootstrap thread is given a
        // plain pointer to it.
        Owned->MyBootPartitionList = std::make_unique<TPartitionList>(Owned->NoOfSeqs, 0, false, false);
        Progress->UpdateRunStatusInfo("Status", "Bootstrapping for MP trees");
      } else {
        Progress->UpdateRunStatusInfo("Status", "Searching for MP trees");
      }
      StartParsimonyRun(Owned, Bootstrap);
    } catch (...) {
      // The start takes the pointer by reference, so after a failure it may still hold the
      // descriptor. The rethrow lets the outer handler show the message and re-enable the actions.
      ReleaseRun(std::move(Owned));
      throw;
    }
  } catch (const std::exception& E) {
    ReleaseRun(Run.Release());
    ShowErrorMessage(E, TMsgDlgType::mtError);
    if (Quenby && QuenbyReenabler()) QuenbyReenabler()();
  }
}

// ---- Terminator ----

TParsimThreadTerminator::TParsimThreadTerminator() = default;

// Covers a run whose completion event never came; after the event FInfo is already empty.
TParsimThreadTerminator::~TParsimThreadTerminator() { ReleaseRun(std::move(FInfo)); }

void TParsimThreadTerminator::TakeRun(std::unique_ptr<TAnalysisInfo> Info, std::unique_ptr<TParsimMapRows> Rows) {
  FInfo = std::move(Info);
  FRows = std::move(Rows);
}

void TParsimThreadTerminator::OnThreadDone(TZOVAThread* Sender) {
  // Moving the descriptor into a local makes a second call return at once and lets each path below
  // release it.
  std::unique_ptr<TAnalysisInfo> Info = std::move(FInfo);
  if (!Info) return;
  IRuntimeProgress* Progress = Info->GetARP();
  // The progress object must stop pointing at a thread that is about to go away.
  if (Progress) Progress->SetThread(nullptr);
  // A cast that does not match gives null, and the code below uses that to tell the thread kinds
  // apart.
  auto* Search = dynamic_cast<TTreeSearchThread*>(Sender);
  auto* MPSearch = dynamic_cast<TMPTreeSearchThread*>(Sender);
  auto* PackedSearch = dynamic_cast<TParsimSearchThread*>(Sender);
  auto* MPBootstrap = dynamic_cast<TBootstrapMPTreeSearchThread*>(Sender);
  const bool Quenby = Info->IsQuenbyAnalysis;
  bool Shown = false;
  // Recorded ahead of the workflow callback so that the callback sees the count too.
  if (MPSearch && Info->AnalysisSummary)
    Info->AnalysisSummary->AddCalculatedValue("No. of Trees Searched",
                                              std::to_string(MPSearch->GetNoOfTreesSearched()));
  // A workflow run ends here: the callback gets the descriptor, which is then released, and
  // neither the messages nor the display below are used.
  if (Info->WorkflowElementFinishedCallback) {
    Info->WorkflowElementFinishedCallback(Info.get());
    ReleaseRun(std::move(Info));
    return;
  }
  const TThreadFailure* Failure = MPSearch ? &MPSearch->Failure : PackedSearch ? &PackedSearch->Failure : nullptr;
  const std::string ErrorName = Failure ? Failure->ExceptionName : std::string("none");
  // Failure cannot be null in this branch, because a null one yields the name "none".
  if (ErrorName == "EOutOfMemory") {
    if (Progress) Progress->Hide();
    ReportThreadCrash(ErrorName, Failure->ExceptionMessage);
  } else if (ErrorName != "none" || (Search && !Search->IsSuccess && !Search->Canceled())) {
    // The thread only logged its failure; it is reported here, once.
    if (Progress) Progress->Hide();
    Dialogs().ShowMessage("The parsimony search failed: " + (Search ? Search->GetLogText() : std::string()));
  } else {
    const bool Cancelled = Search && Search->Canceled();
    // The flag is atomic because the worker thread may read it while the user decides.
    const bool KeepReps = MPBootstrap && MPBootstrap->UseCompletedRepsOnly.load();
    if (!Cancelled || KeepReps) {
      if (Progress) {
        Progress->UpdateRunStatusInfo("Status", "Preparing display");
        Progress->Refresh();
      }
      if (Info->MyTreePack && Info->MyTreePack->DoesContain(ttBootstrap)) {
        // The total frequency of the partition list is rounded to a whole number of replicates. If
        // 500 were asked and 137 finished before a kept stop, ValidReps and BootReps become 137
        // and the 500 is remembered as the count asked for.
        if (Info->MyBootPartitionList)
          Info->ValidReps = static_cast<int32_t>(std::lround(Info->MyBootPartitionList->GetTotalFrequency()));
        // Replicates go on finishing while Stop's question is open; the run
        // records those that reached the supports.
        if (KeepReps) Info->MyTreePack->BootReps = Info->ValidReps;
        // Stopped by the user: told as a stop, in the window and its caption.
        if (KeepReps && Info->ValidReps < Info->GetMyBootReps())
          Info->BootRepsAskedBeforeStop = Info->GetMyBootReps();
        ResultDisplay().ShowParsimBootTree(Info);
      } else {
        ResultDisplay().ShowParsimTree(Info);
      }
      Shown = true;
    }
  }
  // Info is still set here if the display did not take it, so the actions come back both when
  // nothing was shown and when the display declined the run.
  if (Quenby && (!Shown || Info) && QuenbyReenabler()) QuenbyReenabler()();
  ReleaseRun(std::move(Info));
}

}  // namespace zova
