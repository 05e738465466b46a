/*
 * Launches the runs that build or test trees from pairwise distances and finishes them when their
 * threads end. A run's descriptor passes along as a unique_ptr: the launcher's guard gives it up,
 * a starter adds a result tree and creates the thread, and StartTreeThread moves it into a
 * terminator that holds it while the thread works. Sequence data first needs a distance thread,
 * whereas distance data goes straight to a tree thread. A starter that fails before that move
 * leaves the descriptor with its caller, so a non-null pointer afterwards means that nothing was
 * started. Bootstrap and CP test runs also need replicate distances, which must be stored in the
 * descriptor by KeepBootstrapSource before the start.
 */
#include "launch/dist_tree_launchers.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "analysis/analysis_info.h"
#include "analysis/analysis_summary.h"
#include "analysis/dist_pack.h"
#include "analysis/progress/runtime_progress.h"
#include "analysis/tree_pack.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/zova_switches.h"
#include "data/input_dist_data.h"
#include "data/input_seq_data.h"
#include "distance/seq_dist_base.h"
#include "distance/trees/dist_bootstrap.h"
#include "distance/trees/seq_dist_replicates.h"
#include "distance/trees/tree_search_thread.h"
#include "launch/dist_command_thread.h"
#include "launch/dist_tree_threads.h"
#include "launch/launch_data.h"
#include "launch/launch_support.h"
#include "launch/velocron_launchers.h"
#include "platform/dialogs.h"
#include "platform/result_display.h"
#include "trees/splits.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova {

namespace {

// The replicate distances of a bootstrap, kept by the descriptor.
class TDistBootstrapSource final : public IAnalysisEngine {
 public:
  explicit TDistBootstrapSource(std::unique_ptr<TSeqDistBase> Computer) : FReplicates(std::move(Computer)) {}
  IReplicateDistances& Replicates() { return FReplicates; }

 private:
  TSeqDistReplicates FReplicates;
};

// Null when the descriptor holds no engine or one of another type, since dynamic_cast gives null
// in both cases. The callers turn that into an error before any thread is started.
IReplicateDistances* BootstrapSource(const TAnalysisInfo& Info) {
  auto* Source = dynamic_cast<TDistBootstrapSource*>(Info.GetMyDistComputer());
  return Source ? &Source->Replicates() : nullptr;
}

// A descriptor without a tree pack is not a test run. OnThreadDone relies on this answer both to
// show a stopped run's results and to clear the multi-threading flag.
bool IsTestRun(const TAnalysisInfo& Info) {
  return Info.MyTreePack && (Info.MyTreePack->DoesContain(ttBootstrap) || Info.MyTreePack->DoesContain(ttCPTest));
}

// The names of the tree list: the taxa of the run.
void NameTrees(TAnalysisInfo& Info) {
  // Names are added only to an empty list, so a second call for the same run (ReadUserTree, then
  // AddResultTree) does not enter the taxa twice.
  if (Info.MyOtuNames.IsEmpty())
    for (const TOtuInfo* Taxon : Info.MyUsedOtuInfos) Info.MyOtuNames.Add(Taxon->GetName());
  if (!Info.MyOriTreeList) Info.MyOriTreeList = std::make_unique<TTreeList>();
  if (Info.MyOriTreeList->OTUNameList().IsEmpty()) Info.MyOriTreeList->SetOTUNames(Info.MyOtuNames);
}

// A result tree over the run's taxa added to its tree list, unless the list
// already holds the tree to work on (a user tree).
TTreeData* AddResultTree(TAnalysisInfo& Info, bool IsSE, bool IsStats) {
  NameTrees(Info);
  TTreeList& List = *Info.MyOriTreeList;
  // Flags are only switched on here, so what a user tree already carries stays. Only the first
  // tree of the list is prepared.
  if (List.NoOfTrees() > 0) {
    TTreeData* Tree = List.Items(0);
    if (!Tree->isBLen()) Tree->SetIsBLen(true);
    if (IsSE && !Tree->isSE()) Tree->SetIsSE(true);
    if (IsStats && !Tree->isStats()) Tree->SetIsStats(true);
    return Tree;
  }
  auto Tree = std::make_unique<TTreeData>(Info.NoOfSeqs, true, IsSE, IsStats);
  // Taken before the move, which leaves Tree null. The list owns the tree from then on and the
  // callers hold a plain pointer.
  TTreeData* Raw = Tree.get();
  List.Add(std::move(Tree));
  return Raw;
}

// Gives Thread the run and starts it; its terminator takes the descriptor.
// Nothing is taken when a step before the start fails.
void StartTreeThread(std::unique_ptr<TAnalysisInfo>& Info, std::unique_ptr<TTreeSearchThread> Thread,
                     bool ShowProgress) {
  // A reference to the descriptor itself, not to the pointer: it stays valid after TakeRun has
  // emptied Info. The matrix and tree addresses already given to the thread stay valid for the
  // same reason.
  TAnalysisInfo& Run = *Info;
  IRuntimeProgress* Progress = Run.GetARP();
  Thread->SetAnalysisInfo(&Run, Run.GetAnalysisSummary());
  Thread->SetProgressDlg(Progress);
  Thread->ShowProgress = ShowProgress;
  // Nobody keeps the thread once it runs (its terminator only takes the
  // descriptor), so it frees itself; the bootstrap kinds are made to be kept.
  Thread->FreeOnTerminate = true;
  // Starts out empty so that an exception in the steps above TakeRun leaves the run with the
  // caller. It is shared because a std::function needs a copyable callable; the lambda's copy
  // keeps the terminator alive as long as the thread keeps its handler.
  auto Terminator = std::make_shared<TTreeThreadTerminator>(nullptr);
  Thread->OnTerminate = [Terminator](TZOVAThread* Sender) { Terminator->OnThreadDone(Sender); };
  // The point of handover: the caller's Info is null from here on, which StartComputeTree reads as
  // "started".
  Terminator->TakeRun(std::move(Info));
  // The progress object learns of the thread before the start, because a running thread that frees
  // itself may be gone by the next statement.
  if (Progress) Progress->SetThread(Thread.get());
  Thread.release()->Start();
}

}  // namespace

// A null computer is ignored and leaves the descriptor as it was; BootstrapSource finds the
// wrapper again by its type.
void KeepBootstrapSource(TAnalysisInfo& Info, std::unique_ptr<TSeqDistBase> Computer) {
  if (!Computer) return;
  Info.SetMyDistComputer(new TDistBootstrapSource(std::move(Computer)), true);
}

// Only the cells below the diagonal are read: for 3 taxa (1,0), (2,0) and (2,1). A distance of 0
// passes, and with fewer than two taxa there is nothing to check.
void CheckDistancesForTree(const TDistanceMatrix& D, int32_t NoOfTaxa) {
  for (int32_t i = 1; i < NoOfTaxa; ++i)
    for (int32_t j = 0; j < i; ++j) {
      const double d = D.Value(i, j);
      // A NaN passes every comparison; it is as unusable as a negative cell.
      if (!(d >= 0)) RaiseErrorMessage(HC_InvalidDistances, "Missing data or invalid distances in the marix");
    }
}

// ---- Thread starters ----

void ConstructNJTree(std::unique_ptr<TAnalysisInfo>& Info, bool ShowProgress) {
  // The thread gets the address of MyOriD inside the descriptor, so the matrix must be in place
  // before this call and the descriptor must outlive the search.
  TTreeData* Tree = AddResultTree(*Info, false, false);
  StartTreeThread(Info, std::make_unique<TNJTreeSearchThread>(Tree, &Info->MyOriD), ShowProgress);
}

void ConstructUPGMATree(std::unique_ptr<TAnalysisInfo>& Info, bool ShowProgress) {
  TTreeData* Tree = AddResultTree(*Info, false, false);
  StartTreeThread(Info, std::make_unique<TUPGMATreeSearchThread>(Tree, &Info->MyOriD), ShowProgress);
}

void ConstructMETree(std::unique_ptr<TAnalysisInfo>& Info, bool ShowProgress) {
  AddResultTree(*Info, false, false);
  // This search works on the whole list, not on one tree, as it may keep up to MaxTrees trees. The
  // tree added above gives it an entry to begin with.
  auto Thread = std::make_unique<TMETreeSearchThread>(Info->MyOriTreeList.get(), &Info->MyOriD);
  Thread->SetUseInitialNJTree(true);
  Thread->SetMaxNoOfTrees(Info->MyTreePack->MaxTrees);
  StartTreeThread(Info, std::move(Thread), ShowProgress);
}

void AnalyzeOLSUserTree(std::unique_ptr<TAnalysisInfo>& Info) {
  // Done on the user's list before AddResultTree, which looks at its first tree only. With no list
  // yet, AddResultTree creates one.
  if (Info->MyOriTreeList) Info->MyOriTreeList->SetIsBLen(true);
  AddResultTree(*Info, false, false);
  auto Thread = std::make_unique<TOLSBLenThread>(Info->MyOriTreeList.get(), &Info->MyOriD);
  Thread->SetUseInitialNJTree(false);
  Thread->SetMaxNoOfTrees(1);
  StartTreeThread(Info, std::move(Thread), true);
}

void SearchLastOTUPositionInUserTree(std::unique_ptr<TAnalysisInfo>& Info) {
  AddResultTree(*Info, false, false);
  auto Thread = std::make_unique<TOLSSearchLastOTUPositionThread>(Info->MyOriTreeList.get(), &Info->MyOriD);
  if (IRuntimeProgress* Progress = Info->GetARP(); Progress && !Progress->GetIsVisible()) Progress->Show();
  StartTreeThread(Info, std::move(Thread), true);
}

namespace {

// Called before StartTreeThread, so a missing source is reported while the caller still owns the
// run. The source and the partition list are plain pointers into the descriptor, which therefore
// has to stay alive until the thread ends.
void SetUpBootstrap(TBootstrapCustomTreeThread& Thread, TAnalysisInfo& Info) {
  IReplicateDistances* Source = BootstrapSource(Info);
  if (!Source) throw EZovaError("the distances of the bootstrap replicates are missing");
  Thread.SetReplicateDistances(Source);
  Thread.SetNoOfThreads(Info.NumberOfThreads);
  Thread.NoOfReps = Info.NoOfReps;
  Thread.PartitionList = Info.MyBootPartitionList.get();
  // A negative seed means none was chosen and leaves the thread's own Seed untouched; 0 is a valid
  // seed and is passed on.
  if (Info.MyTreePack->RandSeed >= 0) Thread.Seed = static_cast<uint64_t>(Info.MyTreePack->RandSeed);
}

}  // namespace

void BootstrapNJ(std::unique_ptr<TAnalysisInfo>& Info) {
  TTreeData* Tree = AddResultTree(*Info, false, false);
  // Bootstrap threads are given MyBootD as their matrix, leaving the run's original distances in
  // MyOriD out of their reach.
  auto Thread = std::make_unique<TBootstrapNJThread>(Tree, &Info->MyBootD);
  SetUpBootstrap(*Thread, *Info);
  StartTreeThread(Info, std::move(Thread), true);
}

void BootstrapUPGMA(std::unique_ptr<TAnalysisInfo>& Info) {
  TTreeData* Tree = AddResultTree(*Info, false, false);
  auto Thread = std::make_unique<TBootstrapUPGMAThread>(Tree, &Info->MyBootD);
  SetUpBootstrap(*Thread, *Info);
  StartTreeThread(Info, std::move(Thread), true);
}

void BootstrapME(std::unique_ptr<TAnalysisInfo>& Info) {
  AddResultTree(*Info, false, false);
  auto Thread = std::make_unique<TBootstrapMEThread>(Info->MyOriTreeList.get(), &Info->MyBootD);
  SetUpBootstrap(*Thread, *Info);
  StartTreeThread(Info, std::move(Thread), true);
}

// ---- Tree routines ----

void ComputeTree(std::unique_ptr<TAnalysisInfo>& Info, bool ShowProgress) {
  // The order of the tests settles a pack with several types: ME goes before NJ, NJ before UPGMA,
  // and branch lengths come last. If none matches, Info is left untouched, and StartComputeTree
  // depends on that. Trees refers into the descriptor and is not used once a starter has run.
  const TTreePack& Trees = *Info->MyTreePack;
  if (Trees.DoesContain(ttME))
    ConstructMETree(Info, ShowProgress);
  else if (Trees.DoesContain(ttNJ))
    ConstructNJTree(Info, ShowProgress);
  else if (Trees.DoesContain(ttUPGMA))
    ConstructUPGMATree(Info, ShowProgress);
  else if (Trees.DoesContain(ttBLens)) {
    // The run's own kind decides: the program-wide Strell flag outlives the
    // Strell run and must not turn later trees into placements.
    if (Info->InitialUsrOperation == dtdoStrell)
      SearchLastOTUPositionInUserTree(Info);
    else
      AnalyzeOLSUserTree(Info);
  }
}

void ComputeBootstrapTree(std::unique_ptr<TAnalysisInfo>& Info) {
  try {
    const TTreePack& Trees = *Info->MyTreePack;
    if (Trees.DoesContain(ttME))
      BootstrapME(Info);
    else if (Trees.DoesContain(ttNJ))
      BootstrapNJ(Info);
    else if (Trees.DoesContain(ttUPGMA))
      BootstrapUPGMA(Info);
  } catch (const std::exception& E) {
    // Reworded as a new EZovaError, so callers see the prefixed text and not the type of the
    // original exception.
    throw EZovaError(std::string("APPLICATION ERROR: ") + UserErrorText(E));
  }
}

void ConductCPTest(std::unique_ptr<TAnalysisInfo>& Info) {
  // The test needs room for standard errors and statistics, so both are requested here, also on a
  // user tree that lacks them.
  AddResultTree(*Info, true, true);
  auto Thread = std::make_unique<TBootstrapUserTreeDistThread>(Info->MyOriTreeList.get(), &Info->MyBootD);
  IReplicateDistances* Source = BootstrapSource(*Info);
  if (!Source) throw EZovaError("the distances of the test replicates are missing");
  Thread->SetReplicateDistances(Source);
  Thread->NoOfReps = Info->NoOfReps;
  const TTreePack& Trees = *Info->MyTreePack;
  // 1 stands for NJ, 2 for ME and 0 for anything else. NJ is tested first here, so a pack with
  // both gives 1, although ComputeTree would choose ME.
  Thread->TestTreeMethod = Trees.DoesContain(ttNJ) ? 1 : Trees.DoesContain(ttME) ? 2 : 0;
  StartTreeThread(Info, std::move(Thread), true);
}

// ---- Launchers ----

namespace {

bool IsTimingKind(TDistTreeDlgOption Kind) { return Kind == dtdoVelocronLS || Kind == dtdoVcdtLS; }

// Reads the user tree into a new tree list; false when the user cancelled.
// TreeRequired: a tree that does not fit the data goes to the topology
// editor or cancels the run, with no automatic tree offered.
bool ReadUserTree(TAnalysisInfo& Info, TDistTreeDlgOption Kind, bool TreeRequired, std::unique_ptr<TTreeList>& List) {
  if (!Info.GetUserTreeInput(Kind, Info.UserTreeFile, Info.GetARP(), nullptr, ttNJ, TreeRequired)) return false;
  // Tested after the input step because that step can change the pack. List stays null on this
  // path, and callers take null to mean "keep the present list".
  if (!Info.MyTreePack->DoesContain(ttUserTree)) return true;  // the user chose an automatic tree
  // The names must be filled in before the import, which is given them to match the taxa of the
  // Newick text.
  NameTrees(Info);
  List = std::make_unique<TTreeList>();
  if (!List->ImportFromNewick(Info.MyUserNewickTree, &Info.MyOtuNames))
    throw EZovaError("The user tree could not be read: " + List->ErrorMsg);
  return true;
}

}  // namespace

void ProcessSeqDistPhylogenyCommand(TDistTreeDlgOption Kind, TProcessPack& Pack) {
  // Leaves before a descriptor is made, so the other launcher sets up its own run.
  if (IsTimingKind(Kind)) return ProcessSeqVelocronCCCommand(Kind, Pack);
  TLaunchGuard Run(NewLaunchDescriptor(Kind, &Pack));
  try {
    if (!Run.GetAnalysisOptions(Kind, Pack)) return;
    TAnalysisInfo& Info = Run.Info();
    TRuntimeProgress* Progress = Run.Progress();
    if (Info.AnalysisSummary) {
      Info.AnalysisSummary->SetNumTaxa(Info.NoOfTaxa());
      Info.AnalysisSummary->SetNumSites(Info.NoOfSites);
    }
    if (Pack.HasProcessType(ppBuildTumorTree)) Info.MyTreePack->AddType(ttTumorTree);
    Progress->WriteAnalysisOptionsToStdOut();
    Progress->AddRunStatusInfo("Status", "Preparing data");
    Progress->Show();
    if (Info.MyTreePack->DoesContain(ttUserTree)) {
      std::unique_ptr<TTreeList> List;
      const bool TreeRequired = Kind == dtdoOLSComputeUserTreeBLens || Kind == dtdoOLSInteriorBranchTest;
      if (!ReadUserTree(Info, Kind, TreeRequired, List)) {
        Dialogs().ShowMessage("User cancelled the calculation");
        return;
      }
      // Null when the user settled for an automatic tree; AddResultTree then supplies an empty one
      // later.
      if (List) Info.MyOriTreeList = std::move(List);
    }
    PrepareDistanceSubset(Info, Info.MyUsedOtuInfos);
    if (Info.NoOfSites < 1)
      RaiseErrorMessage(HC_NoCommonSites, "No common sites found for computing distances. " + CommonSitesAdvice());
    Progress->AddAnalysisOptions("No. of Sites", FormatCount(Info.NoOfSites), false);
    const TTreePack& Trees = *Info.MyTreePack;
    if (Trees.DoesContain(ttBootstrap)) {
      // With n taxa an unrooted binary tree has n - 3 interior branches: none for 3 taxa, one for
      // 4. Below four there is no grouping to test.
      if (Info.NoOfSeqs < 4) RaiseErrorMessage(HC_NotEnoughTaxa, "At least four taxa are needed for bootstrapping.");
      // The flag is only read here. OnThreadDone clears it when a test run ends, so that path must
      // be reached for another bootstrap to be let through.
      if (MultiThreadedCalcRunning.load()) {
        Dialogs().ShowMessage(
            "Bootstrap analyses are multi-threaded but another multi-threaded calculation is running. This bootstrap "
            "calculation cannot be launched until the other multi-threaded calculation is completed");
        Progress->Hide();
        return;
      }
    } else if (Trees.DoesContain(ttCPTest) && Info.NoOfSeqs < 4) {
      RaiseErrorMessage(HC_NotEnoughTaxa, "At least four taxa are needed for the CP Test.");
    }
    TDistanceMatrix Matrix(Info.NoOfSeqs, true);
    std::unique_ptr<TSeqDistBase> Computer = NewDistComputer(*Info.MyDistPack);
    if (!Computer) throw EZovaError("DistComputer not initialized");
    // Has to follow PrepareDistanceSubset, because the computer is wired to the prepared site data
    // and to NoOfSeqs rows.
    WireDistComputer(*Computer, Info);
    Progress->UpdateRunStatusInfo("Status", "Computing distance matrix");
    if (!Progress->GetIsVisible()) Progress->Show();
    // The guard gives up the descriptor here, so Info and Progress should not be used below this
    // line.
    auto Thread = std::make_unique<TDistTreeSearchThread>(std::move(Computer), Run.Release(), std::move(Matrix), Kind);
    Thread->OnTerminate = MainWindowHandlers().DistTreeSearchThreadDone;
    Thread.release()->Start();
  } catch (const std::exception& E) {
    ReleaseRun(Run.Release());
    ShowErrorMessage(E, TMsgDlgType::mtError);
  }
}

// Takes the run over for good: it ends up with a tree thread or is released here, and the caller
// has nothing to clean up. NotStarted is the error text for a pack that names no tree method.
void StartComputeTree(std::unique_ptr<TAnalysisInfo> Run, const std::string& NotStarted) {
  try {
    ComputeTree(Run, true);
  } catch (...) {
    // Run is still set if the failure came before StartTreeThread took it; it is released before
    // the error goes on to the launcher.
    ReleaseRun(std::move(Run));
    throw;
  }
  // Still holding the run means ComputeTree found no matching type and started nothing.
  if (Run) {
    ReleaseRun(std::move(Run));
    throw EZovaError(NotStarted);
  }
}

void ProcessDistDistPhylogenyCommand(TDistTreeDlgOption Kind, TProcessPack& Pack) {
  TLaunchGuard Run(NewLaunchDescriptor(Kind, &Pack));
  try {
    if (!Run.GetAnalysisOptions(Kind, Pack)) return;
    TAnalysisInfo& Info = Run.Info();
    TRuntimeProgress* Progress = Run.Progress();
    Progress->WriteAnalysisOptionsToStdOut();
    Progress->AddRunStatusInfo("Status", "Preparing data");
    Progress->Show();
    if (!D_InputDistData) throw EZovaError("This analysis requires distance data.");
    if (Info.NoOfSeqs <= 0) Info.NoOfSeqs = static_cast<int32_t>(Info.MyUsedOtuInfos.size());
    // An empty list rather than null, so the run has one even without a user tree; AddResultTree
    // then adds the tree to fill.
    auto List = std::make_unique<TTreeList>();
    if (Info.MyTreePack->DoesContain(ttUserTree)) {
      std::unique_ptr<TTreeList> UserTrees;
      const bool TreeRequired = Kind == dtdoOLSComputeUserTreeBLens || Kind == dtdoStrell || IsTimingKind(Kind);
      if (!ReadUserTree(Info, Kind, TreeRequired, UserTrees)) {
        Dialogs().ShowMessage("User cancelled the calculation");
        return;
      }
      if (UserTrees) List = std::move(UserTrees);
    }
    TDistanceMatrix Matrix(Info.NoOfSeqs, true);
    D_InputDistData->PrepareDataForAnalysis(Matrix, Info.MyUsedOtuInfos);
    // Checked before mirroring. The lower half is enough, as the loop below overwrites the upper
    // half with it.
    CheckDistancesForTree(Matrix, Info.NoOfSeqs);
    Progress->AddAnalysisOptions("No. of Taxa", std::to_string(Info.NoOfSeqs), false);
    // Makes the matrix symmetric with a zero diagonal: a distance of 0.2 in [1][0] is copied to
    // [0][1], whatever stood there.
    for (int32_t i = 0; i < Info.NoOfSeqs; ++i) {
      Matrix[i][i] = 0;
      for (int32_t j = 0; j < i; ++j) Matrix[j][i] = Matrix[i][j];
    }
    // The copy has to be made before the move into MyOriD, which empties Matrix.
    Info.MyShowD = Matrix.Clone();
    Progress->UpdateRunStatusInfo("Status", "Computing tree");
    Info.MyOriD = std::move(Matrix);
    if (IsTimingKind(Kind)) {
      // Least-squares times on the matrix of the distance data.
      Info.SetMyOriTreeList(std::move(List));
      PrepareTimingRun(Info, Pack);
      DoVelocronLeastSquares(Run.Release());
      return;
    }
    Info.MyOriTreeList = std::move(List);
    StartComputeTree(Run.Release(), "No tree-building method was chosen for this analysis.");
  } catch (const std::exception& E) {
    ReleaseRun(Run.Release());
    ShowErrorMessage(E, TMsgDlgType::mtError);
  }
}

// ---- Terminator ----

TTreeThreadTerminator::TTreeThreadTerminator(std::unique_ptr<TAnalysisInfo> Info) : FInfo(std::move(Info)) {}

// Releases a run whose thread never reported. After OnThreadDone FInfo is already null.
TTreeThreadTerminator::~TTreeThreadTerminator() { ReleaseRun(std::move(FInfo)); }

void TTreeThreadTerminator::OnThreadDone(TZOVAThread* Sender) {
  // Moved to a local first, so a second call finds nothing and returns, and the run is handled
  // once.
  std::unique_ptr<TAnalysisInfo> Info = std::move(FInfo);
  if (!Info) return;
  auto* Thread = dynamic_cast<TTreeSearchThread*>(Sender);
  IRuntimeProgress* Progress = Info->GetARP();
  // The thread is freed once this returns; Stop must not reach it any more.
  if (Progress) Progress->SetThread(nullptr);
  // These facts are read before the display calls, which are handed Info itself, so the clean-up
  // at the end need not look into the descriptor again.
  const bool TestRun = IsTestRun(*Info);
  const bool Bootstrap = Info->MyTreePack && Info->MyTreePack->DoesContain(ttBootstrap);
  const bool Cancelled = Thread && Thread->Canceled();
  try {
    // A workflow's callback replaces the whole display step, including the messages for failed
    // runs, and is also called for cancelled ones.
    if (Info->WorkflowElementFinishedCallback) {
      Info->WorkflowElementFinishedCallback(Info.get());
    } else if (!Cancelled || TestRun) {
      // A stopped test run can lack IsSuccess and still has replicates worth showing, so only a
      // failure without a stop is reported as an error. A stopped run that is no test shows
      // nothing at all.
      if (Thread && !Thread->IsSuccess && !Cancelled) {
        // A search that failed leaves no tree to show.
        if (Progress) Progress->Hide();
        Dialogs().ShowMessage("The tree could not be computed: " + Thread->GetLogText());
      } else {
        if (Progress) {
          Progress->UpdateRunStatusInfo("Status", "Preparing display...");
          Progress->Refresh();
        }
        if (Bootstrap) {
          // The total is a floating-point sum, so it is rounded: 99.9999 counts as 100 replicates,
          // where truncation would give 99.
          if (Info->MyBootPartitionList)
            Info->ValidReps = static_cast<int32_t>(std::lround(Info->MyBootPartitionList->GetTotalFrequency()));
          // Stopped by the user: the replicates not done did not fail, and
          // the window and its caption say so.
          const int32_t Asked = std::max(Info->GetMyBootReps(), Info->NoOfReps);
          // Example: 500 replicates asked for and stopped after 120 gives ValidReps 120 and stores
          // 500. A stop that came after the last replicate stores nothing.
          if (Cancelled && Info->ValidReps < Asked) Info->BootRepsAskedBeforeStop = Asked;
          ResultDisplay().ShowDistBootTree(Info);
        } else {
          ResultDisplay().ShowDistTree(Info);
        }
      }
    }
  } catch (const std::exception& E) {
    Dialogs().ShowMessage(std::string("An error occurred when finalizing the calculation: ") + UserErrorText(E));
  }
  // Stands outside the try block so that it also runs after a display error; otherwise the flag
  // would stay set and later bootstraps would be refused.
  if (TestRun) MultiThreadedCalcRunning.store(false);
  ReleaseRun(std::move(Info));
}

}  // namespace zova
