/*
 * Takes divergence-time and rate-correlation analyses from the request to the displayed result. A
 * command fills a run descriptor held by a launch guard, puts in the tree, roots it, attaches
 * calibrations and then releases the run to a starter. The starter sets up a worker thread and
 * gives the run to a TVelocronTerminator, whose handler is called when the thread ends and shows,
 * reports or hands back the outcome. Rooting comes before calibrations, because these are resolved
 * against the tree as it is timed. The run has one owner at a time: guard, starter's caller, then
 * terminator, and errors before the last step are thrown to the caller.
 */
#include "launch/velocron_launchers.h"

#include <fmt/format.h>

#include <cmath>
#include <filesystem>

#include "analysis/analysis_info.h"
#include "analysis/analysis_summary.h"
#include "analysis/process_pack.h"
#include "analysis/progress/progress_panel.h"
#include "analysis/progress/runtime_progress.h"
#include "analysis/tree_pack.h"
#include "analysis/velocron_results.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/number_format.h"
#include "common/string_utils.h"
#include "common/zova_switches.h"
#include "divtime/correlation_test.h"
#include "launch/caltest_threads.h"
#include "launch/dist_tree_launchers.h"
#include "launch/identical_seqs.h"
#include "launch/launch_data.h"
#include "launch/launch_support.h"
#include "launch/ml_launch_support.h"
#include "launch/subsampling_launcher.h"
#include "launch/velocron_ml_threads.h"
#include "launch/velocron_threads.h"
#include "likelihood/likelihood_tree.h"
#include "mlanalysis/ml_tree_analyzer.h"
#include "platform/dialogs.h"
#include "platform/file_dialogs.h"
#include "platform/result_display.h"
#include "trees/calibration_records.h"
#include "trees/outgroup_rooting.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova {

namespace {

constexpr char NoOutgroupText[] = "The divizezo analysis requires that an outgroup be defined";

using TVelocronHandler = void (TVelocronTerminator::*)(TZOVAThread*);

// Gives the thread the run, its progress object and its completion handler,
// and starts it; the handler's terminator takes the run.
template <class TThread>
void StartVelocronThread(std::unique_ptr<TThread> Thread, std::unique_ptr<TAnalysisInfo>& Info, TDistTreeDlgOption Kind,
                         TVelocronHandler Handler) {
  TAnalysisInfo& Run = *Info;
  if (Run.MyOtuNames.IsEmpty() && Run.MyOriTreeList) Run.MyOtuNames = Run.MyOriTreeList->OTUNameList();
  // The constructor throws on an operation it does not know. Making the terminator here, before
  // the run is moved, means the caller still owns the run in that case.
  auto Terminator = std::make_shared<TVelocronTerminator>(Kind);
  IRuntimeProgress* Progress = Run.GetARP();
  Thread->SetAnalysisInfo(&Run, Run.GetAnalysisSummary());
  Thread->SetProgressDlg(Progress);
  Thread->ShowProgress = true;
  // The thread deletes itself when it ends, which is why the unique_ptr lets go of it with
  // release() at the start below.
  Thread->FreeOnTerminate = true;
  // The closure shares ownership of the terminator, which in turn owns the run, so both live at
  // least as long as the thread keeps this handler.
  Thread->OnTerminate = [Terminator, Handler](TZOVAThread* Sender) { ((*Terminator).*Handler)(Sender); };
  if (Progress) {
    Progress->SetThread(Thread.get());
    if (!Progress->GetIsVisible()) Progress->Show();
  }
  // The terminator must hold the run before Start, since a short run could otherwise end and call
  // its handler while FInfo is still empty. From here on the caller's Info is null.
  Terminator->TakeRun(std::move(Info));
  Thread.release()->Start();
}

// The likelihood starters' common steps: the sub-task bar of large data,
// the run counted on the main window, the start.
template <class TThread>
void StartMLVelocronThread(std::unique_ptr<TThread> Thread, std::unique_ptr<TAnalysisInfo>& Info,
                           TVelocronHandler Handler) {
  TAnalysisInfo& Run = *Info;
  Thread->DoOptimizeParams = true;
  if (IRuntimeProgress* Progress = Run.GetARP(); Progress && Run.IsLargeDataForML())
    if (TProgressPanel* Panel = Progress->AddSubTask("Initializing", 0))
      Thread->SubTaskCheckCancel = Panel->CheckCancelFunc;
  // Commit is reached only when the start has not thrown. After that the completion handlers end
  // the count through ReleaseMLRunCount, so a new likelihood handler has to call it too.
  TMLRunCount Count(Run.NumberOfThreads > 1);
  StartVelocronThread(std::move(Thread), Info, Run.InitialUsrOperation, Handler);
  Count.Commit();
}

// Throws instead of returning null, for a missing list as well as an empty one, so callers can use
// the reference without a test.
TTreeData& FirstTreeOf(TAnalysisInfo& Info) {
  if (!Info.MyOriTreeList || Info.MyOriTreeList->NoOfTrees() == 0) throw EZovaError("The analysis has no tree");
  return *Info.MyOriTreeList->Items(0);
}

// Marked outgroup members win over whatever rooting the tree came with. Without marks, a rooted
// tree supplies its own outgroup and an unrooted one is refused with the caller's message. The
// tree list must already be in the run.
void EnsureRootedOnOutgroup(TAnalysisInfo& Info, const std::string& NoOutgroupMessage) {
  TTreeList& List = *Info.MyOriTreeList;
  if (List.NumOutgroupMembers(0) > 0) {
    RootOnOutgroup(Info);
  } else if (!List.isRooted()) {
    throw EZovaError(NoOutgroupMessage);
  } else {
    // A rooted tree without marks: the smaller side of its root is the outgroup.
    List.SetOutgroupMemberForRootedTree();
  }
}

// The request's calibration file: the workflow's input, else the options'.
std::string PackCalibrationFile(const TProcessPack& Pack) {
  // An empty result means that neither place names a file, which the callers take as a run without
  // a calibration file.
  return Pack.CalibrationFileName.empty() ? Pack.GetCalibrationFile() : Pack.CalibrationFileName;
}

// The run's state after a worker has ended, for the handlers.
struct TRunEnd {
  // Looked at before Failure, so a stopped run reports nothing. EndMLRun fills the struct by
  // position, so the order of the two fields matters.
  bool Cancelled = false;
  std::string Failure;  // empty unless the run failed
};

}  // namespace

// ---- Shared steps ----

void RootOnOutgroup(TAnalysisInfo& Info) {
  TTreeData& Tree = FirstTreeOf(Info);
  RootTreeDataOnOutgroup(Tree);
  // The rooting gets only the tree and cannot reach the list around it, so the list's own flag is
  // set here; EnsureRootedOnOutgroup asks the list, not the tree.
  Info.MyOriTreeList->SetIsRooted(true);
}

// Loading can fail in two ways: an exception is passed on with its text behind FailText, while a
// plain false gives FailText with the file name. In both cases the run keeps the calibrations it
// had.
void LoadRunCalibrations(TAnalysisInfo& Info, const std::string& FileName, const std::string& FailText) {
  auto List = std::make_unique<TCalibrations>();
  TTreeList& Trees = *Info.MyOriTreeList;
  List->NumTaxa = Trees.NoOfOTUs();
  bool Loaded = false;
  try {
    Loaded = List->LoadFromFile(FileName);
  } catch (const std::exception& E) {
    throw EZovaError(FailText + ": " + UserErrorText(E));
  }
  if (!Loaded) throw EZovaError(FailText + " (" + FileName + ")");
  AttachRunCalibrations(Info, std::move(List));
  // Recorded only after the list has been accepted, so the name in the run never points to a file
  // that was refused here.
  Info.CalibrationFile = FileName;
}

// The tree list must be in place and already rooted as it will be timed, because the calibrations
// are resolved against its first tree. The run takes the list only after all checks have passed.
void AttachRunCalibrations(TAnalysisInfo& Info, std::unique_ptr<TCalibrations> List) {
  TTreeList& Trees = *Info.MyOriTreeList;
  List->NumTaxa = Trees.NoOfOTUs();
  // An empty list is attached as it is: there is no type to check and there are no names or times
  // to resolve.
  if (List->Count() > 0) {
    std::string Msg;
    if (!List->CheckCalibrationsType(Msg)) throw EZovaError(Msg);
    Trees.ResolveCalibrationTimeNames(*List);
    Trees.Items(0)->ResolveVelocronTimes(*List);
  }
  Info.SetCalibrations(std::move(List));
}

// A run without a calibration list passes without a word, so callers that need calibrations have
// to make sure of them themselves.
void ValidateRunCalibrations(TAnalysisInfo& Info) {
  if (!Info.Calibrations) return;
  TCalibrations& List = *Info.Calibrations;
  std::string Msg;
  if (List.DoAllValidations(Msg, true, Info.MyOtuNames, FirstTreeOf(Info))) return;
  // Warnings alone do not stop the run as long as a usable calibration is left. With one warning
  // and three valid calibrations the user gets a message and the run goes on; with the same
  // warning and none valid it ends in the exception below.
  if (List.ValidationMessages.Contains(vsWarning) && !List.ValidationMessages.Contains(vsError) &&
      List.NumValidCalibrations() > 0) {
    Dialogs().ShowMessage("TimeConstraints validation warning: " + Msg);
    return;
  }
  throw EZovaError("Validation of time constraints failed: " + Msg);
}

// Both bounds are allowed and blanks around the number are ignored: " 5 " and "100" pass, "4.9"
// and "100.5" do not. Value is written only on success, so a caller's default survives a refused
// text.
bool ParseMaxRateRatio(const std::string& Text, long double& Value) {
  long double V = 0;
  // The isfinite test is needed for a NaN, which would slip through both range comparisons because
  // each of them is false for it.
  if (!TryStrToFloat(Trim(Text), V) || !std::isfinite(V) || V < 5 || V > 100) return false;
  Value = V;
  return true;
}

void PrepareTimingRun(TAnalysisInfo& Info, TProcessPack& Pack) {
  const std::string CalibrationFile = PackCalibrationFile(Pack);
  // Left empty when no file is named, which tells the other overload to keep the run's own
  // calibrations or make an empty list.
  TRunCalibrations Source;
  if (!CalibrationFile.empty())
    Source = [CalibrationFile](TAnalysisInfo& Run) {
      LoadRunCalibrations(Run, CalibrationFile, "Failed to load calibrations");
    };
  PrepareTimingRun(Info, Source);
}

// Stricter than EnsureRootedOnOutgroup: the outgroup must be marked, and a tree that merely comes
// rooted is refused. The order is fixed: names, outgroup marks from the taxa, rooting, then
// calibrations on the rooted tree.
void PrepareTimingRun(TAnalysisInfo& Info, const TRunCalibrations& Calibrations) {
  if (!Info.MyOriTreeList || Info.MyOriTreeList->NoOfTrees() == 0)
    throw EZovaError("A user tree is required for the divizezo analysis");
  if (Info.MyOtuNames.IsEmpty()) Info.MyOtuNames = Info.MyOriTreeList->OTUNameList();
  Info.UpdateTreeListOutgroupMembersFromOtuInfos();
  if (Info.MyOriTreeList->NumOutgroupMembers(0) == 0) throw EZovaError(NoOutgroupText);
  RootOnOutgroup(Info);
  Info.ClockTypeSet = true;
  // A source replaces what the run holds. Without one, existing calibrations stay, and a run with
  // none gets an empty list, so that later code finds a list rather than null.
  if (Calibrations)
    Calibrations(Info);
  else if (!Info.Calibrations)
    Info.SetCalibrations(std::make_unique<TCalibrations>());
  if (Info.HasCalibrations()) ValidateRunCalibrations(Info);
}

// ---- Starters without a likelihood fit ----

void ComputeVelocronBLens(std::unique_ptr<TAnalysisInfo>& Info, bool ValidateCalibrations) {
  if (Info->MyOtuNames.IsEmpty()) Info->MyOtuNames = Info->MyOriTreeList->OTUNameList();
  // A caller that passes false starts the thread with its calibrations unchecked; StartBLensRun
  // does so only with a list it has just made empty.
  if (ValidateCalibrations && Info->Calibrations) {
    Info->Calibrations->IsBLensOnly = false;
    ValidateRunCalibrations(*Info);
  }
  StartVelocronThread(std::make_unique<TVelocronBLenThread>(), Info, dtdoVelocronBLens,
                      &TVelocronTerminator::OnBlensThreadDone);
}

// Does no rooting of its own, so the tree has to be rooted beforehand, as StartBLensRun does.
void RunRatelink(std::unique_ptr<TAnalysisInfo>& Info) {
  StartVelocronThread(std::make_unique<TRatelinkBlenThread>(), Info, dtdoRatelinkBlens,
                      &TVelocronTerminator::OnRatelinkThreadDone);
}

void ComputeVelocronLSTree(std::unique_ptr<TAnalysisInfo>& Info, bool /*ShowProgress*/) {
  TTreeData& Tree = FirstTreeOf(*Info);
  if (!Tree.isBLen()) Info->MyOriTreeList->SetIsBLen(true);
  StartVelocronThread(std::make_unique<TVelocronLSThread>(), Info, dtdoVelocronLS,
                      &TVelocronTerminator::OnLeastSquaresThreadDone);
}

// Takes the run for good and reports errors itself, so nothing derived from std::exception reaches
// the caller and a failed start looks the same to it as a good one.
void DoVelocronLeastSquares(std::unique_ptr<TAnalysisInfo> Info) {
  try {
    ComputeVelocronLSTree(Info, true);
  } catch (const std::exception& E) {
    // Info is null if the error came after the terminator took the run, hence the test. The
    // progress window is reached through the run, so it has to be hidden before the run is
    // released.
    if (Info && Info->GetARP()) Info->GetARP()->Hide();
    ReleaseRun(std::move(Info));
    ShowErrorMessage(E, TMsgDlgType::mtError);
  }
}

// ---- Likelihood starters ----

void EstimateRelativeDivTimes(std::unique_ptr<TAnalysisInfo>& Info) {
  // May throw before a thread exists; the run is then still in Info and the caller has to release
  // it.
  EnsureRootedOnOutgroup(*Info, "No outgroup has been defined but it is required for the divizezo analysis");
  auto Thread = std::make_unique<TVelocronMLThread>();
  Thread->MergeRates = Info->MergeRates;
  StartMLVelocronThread(std::move(Thread), Info, &TVelocronTerminator::OnThreadDone);
}

// For runs dated by their tips: the calibrations are turned into sampling times for the thread.
// They must be present, as the validation lets a missing list pass and the list is used directly
// afterwards.
void EstimateSampledDivTimes(std::unique_ptr<TAnalysisInfo>& Info) {
  EnsureRootedOnOutgroup(*Info, NoOutgroupText);
  ValidateRunCalibrations(*Info);
  auto Thread = std::make_unique<TVelocronMLThread>();
  Thread->MergeRates = Info->MergeRates;
  Info->Calibrations->PrepareSamplingTimeArray(Thread->SampleTimes, Info->MyOtuNames);
  TTreeData& Tree = FirstTreeOf(*Info);
  Tree.SetIsSE(true);
  if (!Tree.isBLen()) Info->MyOriTreeList->SetIsBLen(true);
  StartMLVelocronThread(std::move(Thread), Info, &TVelocronTerminator::OnThreadDone);
}

// Prepared much like the tip-dated run, but no sampling times are made; the calibrations stay in
// the run for the anchored thread.
void EstimateAnchoredDivTimes(std::unique_ptr<TAnalysisInfo>& Info) {
  EnsureRootedOnOutgroup(*Info, NoOutgroupText);
  TTreeData& Tree = FirstTreeOf(*Info);
  Tree.SetIsSE(true);
  if (!Tree.isBLen()) Info->MyOriTreeList->SetIsBLen(true);
  ValidateRunCalibrations(*Info);
  auto Thread = std::make_unique<TAnchoredVelocronMLThread>();
  Thread->MergeRates = Info->MergeRates;
  StartMLVelocronThread(std::move(Thread), Info, &TVelocronTerminator::OnThreadDone);
}

void RunRatelinkML(std::unique_ptr<TAnalysisInfo>& Info) {
  EnsureRootedOnOutgroup(*Info, "No outgroup has been defined but it is required for the ratelink analysis");
  // This thread ends in the Ratelink handler, which does not go through EndMLRun and therefore
  // drops the run count itself.
  StartMLVelocronThread(std::make_unique<TRatelinkMLThread>(), Info, &TVelocronTerminator::OnRatelinkThreadDone);
}

void RunCalibrationTest(std::unique_ptr<TAnalysisInfo>& Info,
                        std::function<void(TAnalysisInfo&, const TCalTestThread&)> OnResult) {
  // Called only for its exception: the rooting below uses the tree list without testing it.
  FirstTreeOf(*Info);
  EnsureRootedOnOutgroup(*Info, "No outgroup has been defined but it is required for the divizezo analysis");
  auto Thread = std::make_unique<TCalTestThread>();
  Thread->MergeRates = Info->MergeRates;
  // The callback travels with the thread and is called by OnCalTestThreadDone, and only for a run
  // that neither failed nor was stopped.
  Thread->OnResult = std::move(OnResult);
  StartMLVelocronThread(std::move(Thread), Info, &TVelocronTerminator::OnCalTestThreadDone);
}

// ---- Launchers ----

namespace {

// "No. of Seqs" and "No. of Sites" rows, then the checks every
// sequence-based time tree needs, in their order.
void CheckTimingData(TAnalysisInfo& Info, TRuntimeProgress& Progress, const std::string& TooFewText) {
  Progress.AddAnalysisOptions("No. of Seqs", FormatCount(Info.NoOfSeqs), false);
  Progress.AddAnalysisOptions("No. of Sites", FormatCount(Info.NoOfSites), false);
  // The first problem found is the one the user is told. Three sequences are enough for a plain
  // run, but a tree pack that contains ttBootstrap needs four.
  if (!Info.OutgroupDefined()) throw EZovaError(NoOutgroupText);
  if (Info.NoOfSites < 1) RaiseErrorMessage(HC_NoCommonSites, NoCommonSitesWereFoundText());
  if (Info.NoOfSeqs < 3) RaiseErrorMessage(HC_NotEnoughTaxa, TooFewText);
  if (Info.MyTreePack && Info.MyTreePack->DoesContain(ttBootstrap) && Info.NoOfSeqs < 4)
    RaiseErrorMessage(HC_NotEnoughTaxa, "At least four taxa are needed for bootstrapping.");
}

// The user tree (MyUserNewickTree) as the run's tree list.
void ReadTimingTree(TAnalysisInfo& Info) {
  // The names in MyOtuNames go into the import, so they must be filled before this call. The list
  // enters the run only when it holds a tree, so a failed import leaves the run's tree list as it
  // was.
  auto List = std::make_unique<TTreeList>();
  if (!List->ImportFromNewick(Info.MyUserNewickTree, &Info.MyOtuNames) || List->NoOfTrees() == 0)
    throw EZovaError("The user tree could not be read: " + List->ErrorMsg);
  Info.SetMyOriTreeList(std::move(List));
}

bool AskMaxRateRatio(long double& Ratio) {
  std::string Reply = fmt::format("{:.0f}", static_cast<double>(Ratio));
  for (;;) {
    // Each round starts again from the default, so after a refused entry the box shows "20" for a
    // Ratio of 20 and not the refused text. Cancelling leaves Ratio unchanged.
    std::string Value = Reply;
    if (!FileDialogs().InputQuery("Maximum Relative Rate Ratio", "Please provide a number between 5 and 100", Value))
      return false;
    if (ParseMaxRateRatio(Value, Ratio)) return true;
  }
}

}  // namespace

void ProcessPhylogenyBLensCommand(TDistTreeDlgOption Kind, TProcessPack& Pack) {
  long double Ratio = 20;
  // The question comes before the descriptor and its guard exist, so Cancel leaves nothing to
  // undo. The prototyper and workflow runs are not asked and keep the ratio of 20.
  if (!IsPrototyper.load() && !Pack.IsWorkflowPack && !AskMaxRateRatio(Ratio)) return;
  auto Descriptor = NewLaunchDescriptor(Kind, &Pack);
  Descriptor->MyTreePack = std::make_unique<TTreePack>();
  Descriptor->MaxRateRatio = Ratio;
  TLaunchGuard Run(std::move(Descriptor));
  try {
    TAnalysisInfo& Info = Run.Info();
    TRuntimeProgress* Progress = Run.Progress();
    const bool Ratelink = Kind == dtdoRatelinkBlens;
    Progress->AddAnalysisOptions(
        "Analysis", Ratelink ? "Ratelink (branch lengths)" : "Estimate Relative Divergence Times (Velocron)", true);
    Progress->AddAnalysisOptions("Method",
                                 Ratelink ? "Rate correlation test from user-supplied branch lengths"
                                          : "Compute divergence times from user-supplied branch lengths",
                                 true);
    // The prototyper needs only the options, so it stops here, before a tree file is asked for;
    // the guard still owns the run.
    if (IsPrototyper.load()) {
      Run.GetAnalysisOptions(Kind, Pack);
      return;
    }
    Progress->AddAnalysisOptions("Optimization", "None", true);
    Progress->AddRunStatusInfo("Status", "Parsing newick file");
    Progress->Show();
    const std::string TreeFile = Pack.TreeFileName;
    std::error_code Ec;
    // The overload with an error code makes a path that cannot be examined count as not found,
    // instead of throwing a file system error with a different text.
    if (TreeFile.empty() || !std::filesystem::is_regular_file(TreeFile, Ec))
      throw EZovaError("The analysis was aborted because the specified tree file was not found. Tree file: " +
                       TreeFile);
    auto List = std::make_unique<TTreeList>();
    if (!List->ImportFromNewickFile(TreeFile) || List->NoOfTrees() == 0)
      throw EZovaError(
          "ZOVA encountered a problem importing the newick file; it may not be a valid newick standard file.");
    // Two separate tests: a file may have no lengths at all, or have lengths that are all zero.
    // Neither gives anything to compute times from.
    if (!List->Items(0)->isBLen() || !List->Items(0)->HasNonZeroBranchLengths())
      throw EZovaError(
          "ZOVA did not find branch lengths in the newick file that was specified and therefore cannot complete the "
          "Velocron calculation.");
    // Taken before the next line moves the list into the run, after which List is null.
    const TStringList Names = List->OTUNameList();
    Info.SetMyOriTreeList(std::move(List));
    Info.MyOtuNames = Names;
    Progress->UpdateRunStatusInfo("Status", "Launching Velocron calculation thread");
    Info.MyOriTreeList->Items(0)->SetIsStats(true);
    if (!Pack.GroupsFileName.empty()) {
      try {
        Info.LoadGroupAndOutgroupInfo(Pack.GroupsFileName, Names);
      } catch (const std::exception&) {
        // The loader's own error is replaced by one that names the file, without its folder.
        throw EZovaError("Failed to load group information. Please check the format of the " +
                         std::filesystem::path(Pack.GroupsFileName).filename().string() + " file");
      }
    }
    std::string CalibrationFile = PackCalibrationFile(Pack);
    // The third place to look, after the workflow's input and the options: a calibration file
    // already named in the run.
    if (CalibrationFile.empty()) CalibrationFile = Info.CalibrationFile;
    TRunCalibrations Source;
    if (!CalibrationFile.empty())
      Source = [CalibrationFile](TAnalysisInfo& Run) {
        LoadRunCalibrations(Run, CalibrationFile, "Failed to load calibration file");
      };
    StartBLensRun(Run, Kind, Source);
  } catch (const std::exception& E) {
    Run.ReportException(E);
  }
}

// Expects a run whose tree list has been read. Rooting comes first so that the calibrations are
// resolved on the rooted tree.
void StartBLensRun(TLaunchGuard& Run, TDistTreeDlgOption Kind, const TRunCalibrations& Calibrations) {
  TAnalysisInfo& Info = Run.Info();
  EnsureRootedOnOutgroup(Info, NoOutgroupText);
  std::unique_ptr<TAnalysisInfo> Taken;
  if (Calibrations) {
    // Runs while the guard still owns the run, so a bad calibration file leaves the cleaning up to
    // the guard.
    Calibrations(Info);
    Info.Calibrations->IsBLensOnly = true;
    Taken = Run.Release();
    try {
      ComputeVelocronBLens(Taken, true);
    } catch (...) {
      // The guard gave up the run at Release, so a failed start has to release it here before the
      // error travels on to the command.
      ReleaseRun(std::move(Taken));
      throw;
    }
    return;
  }
  Taken = Run.Release();
  try {
    if (Kind == dtdoRatelinkBlens) {
      RunRatelink(Taken);
    } else {
      // A fresh empty list replaces whatever the run held, which is why the next call can do
      // without validation.
      Taken->SetCalibrations(std::make_unique<TCalibrations>());
      ComputeVelocronBLens(Taken, false);
    }
  } catch (...) {
    ReleaseRun(std::move(Taken));
    throw;
  }
}

void ProcessSeqVelocronCCCommand(TDistTreeDlgOption Kind, TProcessPack& Pack) {
  TLaunchGuard Run(NewLaunchDescriptor(Kind, &Pack));
  try {
    // A false answer ends the command quietly, with the run still in the guard.
    if (!Run.GetAnalysisOptions(Kind, Pack)) return;
    const std::string CalibrationFile = PackCalibrationFile(Pack);
    TRunCalibrations Source;
    if (!CalibrationFile.empty())
      Source = [CalibrationFile](TAnalysisInfo& Info) {
        LoadRunCalibrations(Info, CalibrationFile, "Failed to load calibrations");
      };
    StartSeqVelocronLS(Run, Kind, Source);
  } catch (const std::exception& E) {
    Run.ReportException(E);
  }
}

// False means that no thread was started and the guard keeps the run. True means only that the run
// was passed on: DoVelocronLeastSquares reports a failed start itself and does not tell this
// function.
bool StartSeqVelocronLS(TLaunchGuard& Run, TDistTreeDlgOption Kind, const TRunCalibrations& Calibrations) {
  TAnalysisInfo& Info = Run.Info();
  TRuntimeProgress* Progress = Run.Progress();
  Progress->WriteAnalysisOptionsToStdOut();
  Progress->AddRunStatusInfo("Status", "Preparing data");
  Progress->Show();
  PrepareDistanceSubset(Info, Info.MyUsedOtuInfos);
  // The names follow the taxa picked by the subset step, so this has to come after it. Names
  // already in the run are kept.
  if (Info.MyOtuNames.IsEmpty())
    for (const TOtuInfo* Taxon : Info.MyUsedOtuInfos) Info.MyOtuNames.Add(Taxon->GetName());
  if (CheckAbortForIdenticalSeqsLS(Info)) {
    Progress->Hide();
    return false;
  }
  CheckTimingData(Info, *Progress, "At least three sequences are needed for velocron analysis");
  if (!Info.GetUserTreeInput(Kind, Info.UserTreeFile, Progress, nullptr, ttNJ, true)) return false;
  // Needs both results from above: the Newick text from the user tree input and the taxon names to
  // match it with.
  ReadTimingTree(Info);
  PrepareTimingRun(Info, Calibrations);
  DoVelocronLeastSquares(Run.Release());
  return true;
}

void ProcessSeqMLVelocronCCCommand(TDistTreeDlgOption Kind, TProcessPack& Pack) {
  TLaunchGuard Run(NewLaunchDescriptor(Kind, &Pack));
  try {
    if (!Run.GetAnalysisOptions(Kind, Pack)) return;
    const std::string CalibrationFile = PackCalibrationFile(Pack);
    TRunCalibrations Source;
    if (!CalibrationFile.empty())
      Source = [CalibrationFile](TAnalysisInfo& Info) {
        LoadRunCalibrations(Info, CalibrationFile, "Failed to load calibrations");
        bool HasDivTimes = false, HasTipDates = false;
        Info.Calibrations->GetCalibrationTypes(HasDivTimes, HasTipDates);
        // Refused here because StartSeqMLVelocron would otherwise find neither type and go on to
        // relative times, and the user's file would have no effect.
        if (!HasDivTimes && !HasTipDates)
          throw EZovaError("The calibration file holds neither divergence-time calibrations nor tip dates: " +
                           CalibrationFile);
      };
    StartSeqMLVelocron(Run, Source);
  } catch (const std::exception& E) {
    Run.ReportException(E);
  }
}

bool StartSeqMLVelocron(TLaunchGuard& Run, const TRunCalibrations& Calibrations) {
  TAnalysisInfo& Info = Run.Info();
  const TDistTreeDlgOption Kind = Info.InitialUsrOperation;  // the options may have made it the subsampling kind
  // Subsampling takes the whole run before any of the data preparation below is done.
  if (Info.IsSubsampling || Kind == dtdoLbsTiming) {
    ProcessSubsamplingMLCommmand(Run.Release());
    return true;
  }
  {
    TRuntimeProgress* Progress = Run.Progress();
    // Ratelink is let through without a marked outgroup, as RunRatelinkML can still take one from
    // a rooted tree.
    if (!Info.OutgroupDefined() && !(Kind == dtdoRatelinkML)) throw EZovaError(NoOutgroupText);
    if (!PrepareLikelihoodSubset(Info, *Progress, Kind, true)) return false;
    Progress->AddAnalysisOptions("No. of Seqs", FormatCount(Info.NoOfSeqs), false);
    Progress->AddAnalysisOptions("No. of Sites", FormatCount(Info.NoOfSites), false);
    CheckCommonSites(Info);
    if (Info.NoOfSeqs < 3)
      RaiseErrorMessage(HC_NotEnoughTaxa, "At least three sequences are needed for likelihood analysis");
    if (Info.MyTreePack && Info.MyTreePack->DoesContain(ttBootstrap) && Info.NoOfSeqs < 4)
      RaiseErrorMessage(HC_NotEnoughTaxa, "At least four taxa are needed for bootstrapping.");
    auto List = std::make_unique<TTreeList>();
    if (!List->ImportFromNewick(Info.MyUserNewickTree, &Info.MyOtuNames) || List->NoOfTrees() == 0)
      throw EZovaError("The user tree could not be read: " + List->ErrorMsg);
    Info.SetMyOriTreeList(std::move(List));
    Info.UpdateTreeListOutgroupMembersFromOtuInfos();
    // A calibration without a node name is found by its two taxa, on the tree
    // as it is timed: rooted on the outgroup (in the file's own rooting their
    // common ancestor may be another node, the root or one above the outgroup).
    if (Info.MyOriTreeList->NumOutgroupMembers(0) > 0) RootOnOutgroup(Info);
    Info.ClockTypeSet = true;
    std::unique_ptr<TAnalysisInfo> Taken;
    bool HasDivTimes = false, HasTipDates = false;
    // Ratelink runs do not use calibrations, so a source given with one is never called. Both
    // flags stay false then, which the choice of starter below relies on.
    if (Calibrations && Kind != dtdoRatelinkML) {
      Calibrations(Info);
      Info.Calibrations->GetCalibrationTypes(HasDivTimes, HasTipDates);
      if (HasDivTimes && HasTipDates) throw EZovaError(MsgMixedCalibrationTypes);
    }
    Taken = Run.Release();
    try {
      // The contents of the calibrations pick the method: divergence times lead to the anchored
      // run, tip dates to the sampled one. Both at once were refused above, so the order of these
      // two tests does not matter.
      if (HasDivTimes)
        EstimateAnchoredDivTimes(Taken);
      else if (HasTipDates)
        EstimateSampledDivTimes(Taken);
      else if (Kind == dtdoRatelinkML)
        RunRatelinkML(Taken);
      else
        EstimateRelativeDivTimes(Taken);
    } catch (...) {
      // The starters can still throw, for instance while rooting or validating, and the guard no
      // longer owns the run, so it is released here.
      ReleaseRun(std::move(Taken));
      throw;
    }
  }
  return true;
}

// ---- The completion handler ----

TVelocronTerminator::TVelocronTerminator(TDistTreeDlgOption Operation) : FOperation(Operation) {
  switch (Operation) {
    case dtdoVelocronML:
    case dtdoVelocronBLens:
    case dtdoVelocronLS:
    case dtdoCalTest:
    case dtdoRatelinkBlens:
    case dtdoRatelinkML:
    case dtdoVcdtML:
    case dtdoVcdtLS:
    case dtdoVcdtBlens:
    case dtdoLbsTiming:
      break;
    default:
      throw EZovaError("Developer Error: Invalid operation supplied to TVelocronTerminator");
  }
}

// Catches a run whose handler was never called. The handlers move FInfo out at once, so after one
// of them nothing is left to release here.
TVelocronTerminator::~TVelocronTerminator() { ReleaseRun(std::move(FInfo)); }

void TVelocronTerminator::TakeRun(std::unique_ptr<TAnalysisInfo> Info) { FInfo = std::move(Info); }

namespace {

// The run leaves the thread; a workflow step's run goes back to its workflow.
bool HandOver(TAnalysisInfo& Info) {
  // The thread frees itself after it ends, so the progress object must let go of its pointer
  // first.
  if (IRuntimeProgress* Progress = Info.GetARP()) Progress->SetThread(nullptr);
  if (!Info.WorkflowElementFinishedCallback) return false;
  // Called for stopped and failed runs too, since the handlers ask for the outcome only
  // afterwards. The callback gets a plain pointer; the handler keeps ownership and releases the
  // run once the callback returns.
  Info.WorkflowElementFinishedCallback(&Info);
  return true;
}

void PrepareDisplay(TAnalysisInfo& Info) {
  Info.ClockType = ctLocal;
  if (IRuntimeProgress* Progress = Info.GetARP()) {
    Progress->UpdateRunStatusInfo("Status", "Preparing display");
    Progress->Refresh();
  }
}

// A failure is told in the thread's own words, never by an exception's class.
TRunEnd EndOf(const TVelocronTreeThread& Thread) {
  TRunEnd End;
  End.Cancelled = Thread.Canceled();
  // A stop outranks an exception, so whatever a cancelled thread threw is not reported. An
  // exception with a name but an empty message gives the general sentence.
  if (!End.Cancelled && !Thread.ExceptionName.empty())
    End.Failure = Thread.ExceptionMessage.empty() ? "The divergence-time analysis failed" : Thread.ExceptionMessage;
  return End;
}

TRunEnd EndOf(const TMLTreeThread& Thread) {
  TRunEnd End;
  End.Cancelled = Thread.Canceled();
  if (!End.Cancelled && !Thread.IsSuccess) {
    // Likelihood threads tell success by a flag and keep the reason in their log; a log of blanks
    // alone is trimmed to nothing and gives the general sentence.
    const std::string Log = Trim(Thread.GetLogText());
    End.Failure = Log.empty() ? "The divergence-time analysis failed" : Log;
  }
  return End;
}

// What the run found wrong with its tip dates ("" for none), read before the
// result window takes the descriptor.
std::string ClockSignalWarningOf(const TAnalysisInfo& Info) {
  const TVelocronRunResults* Results = FindVelocronResults(Info);
  return Results ? Results->ClockSignalWarning : std::string();
}

// Dates without a clock signal give times that mean nothing: the user hears
// it beside the result, not only in its caption.
void SayClockSignalWarning(const std::string& Warning) {
  if (!Warning.empty()) Dialogs().MessageDlg(Warning, TMsgDlgType::mtWarning, {mbOK}, 0);
}

// A stop ends the run quietly; a failure says why. True when there is a
// result to show.
bool ShowsResult(std::unique_ptr<TAnalysisInfo>& Info, const TRunEnd& End) {
  if (End.Cancelled) return false;
  if (!End.Failure.empty()) {
    HideProgressAndSay(Info.get(), End.Failure);
    return false;
  }
  return true;
}

}  // namespace

void TVelocronTerminator::TreeThreadDone(TZOVAThread* Sender, bool LeastSquares) {
  // Taking the run out of the member makes this function its only owner, so each way out below has
  // to release it. A second call would find FInfo empty and return.
  std::unique_ptr<TAnalysisInfo> Info = std::move(FInfo);
  if (!Info) return;
  auto* Thread = dynamic_cast<TVelocronTreeThread*>(Sender);
  if (HandOver(*Info)) return ReleaseRun(std::move(Info));
  if (!Thread) {
    HideProgressAndSay(Info.get(), "Application Error: expected a divergence-time thread");
    return ReleaseRun(std::move(Info));
  }
  const TRunEnd End = EndOf(*Thread);
  // Running out of memory in a least-squares run goes to the crash report instead of the plain
  // failure message. A stopped run is left out and ends quietly.
  if (LeastSquares && Thread->ExceptionName == "EOutOfMemory" && !End.Cancelled) {
    if (IRuntimeProgress* Progress = Info->GetARP()) Progress->Hide();
    ReportThreadCrash(Thread->ExceptionName, Thread->ExceptionMessage);
    return ReleaseRun(std::move(Info));
  }
  if (ShowsResult(Info, End)) {
    PrepareDisplay(*Info);
    // The fixed rate has to reach the computer before the window opens, so that the result is
    // shown with it. A run may have no computer, hence the test.
    if (Info->UseFixedEvolutionaryRate)
      if (TVelocronRunResults* Results = &VelocronResultsOf(*Info); Results->Computer)
        Results->Computer->SetStrictClockRate(Info->FixedEvolutionaryRate);
    // Read now because the display call below may take the run and leave Info null.
    const std::string Warning = ClockSignalWarningOf(*Info);
    if (LeastSquares)
      ResultDisplay().ShowVelocronLSResults(Info);
    else
      ResultDisplay().ShowVelocronBLenResults(Info);
    SayClockSignalWarning(Warning);
  }
  ReleaseRun(std::move(Info));
}

void TVelocronTerminator::OnBlensThreadDone(TZOVAThread* Sender) { TreeThreadDone(Sender, false); }

void TVelocronTerminator::OnLeastSquaresThreadDone(TZOVAThread* Sender) { TreeThreadDone(Sender, true); }

// Serves both Ratelink threads. At most one of the two casts succeeds, and that one decides where
// the outcome and the test come from.
void TVelocronTerminator::OnRatelinkThreadDone(TZOVAThread* Sender) {
  std::unique_ptr<TAnalysisInfo> Info = std::move(FInfo);
  auto* Blen = dynamic_cast<TRatelinkBlenThread*>(Sender);
  auto* ML = dynamic_cast<TRatelinkMLThread*>(Sender);
  // Done before the check for a missing run, so the count drops even then. The branch-length
  // thread was never counted and must not lower it.
  if (ML) ReleaseMLRunCount();
  if (!Info) return;
  if (HandOver(*Info)) return ReleaseRun(std::move(Info));
  TRunEnd End;
  std::unique_ptr<TCorrelationTest> Test;
  if (Blen) {
    End = EndOf(*Blen);
    Test = Blen->TakeResult();
  } else if (ML) {
    End = EndOf(*ML);
    Test = ML->TakeResult();
  } else {
    End.Failure = "Application Error: expected a Ratelink thread";
  }
  // A run that ended without a test has nothing to show, whatever it says.
  if (End.Failure.empty() && !End.Cancelled && !Test) End.Failure = "The rate correlation test returned no result";
  if (ShowsResult(Info, End)) {
    PrepareDisplay(*Info);
    if (ML)
      ResultDisplay().ShowRatelinkMLResult(Info, Test);
    else
      ResultDisplay().ShowRatelinkBLenResult(Info, Test);
  }
  ReleaseRun(std::move(Info));
}

namespace {

// The end of a likelihood run of thread class TThread: a stop ends it
// quietly, a failure says why, a result goes to Show; the run is uncounted
// and released in every case.
template <class TThread, class TShow>
void EndMLRun(std::unique_ptr<TAnalysisInfo> Info, TZOVAThread* Sender, const char* Expected, TShow Show) {
  auto* Thread = dynamic_cast<TThread*>(Sender);
  if (Info && !HandOver(*Info)) {
    const TRunEnd End =
        Thread ? EndOf(*Thread) : TRunEnd{false, std::string("Application Error: expected ") + Expected};
    // Thread may be null here, but then End carries a failure, ShowsResult returns false and the
    // pointer is not followed.
    if (ShowsResult(Info, End)) Show(Info, *Thread);
  }
  ReleaseMLRunCount();
  ReleaseRun(std::move(Info));
}

}  // namespace

void TVelocronTerminator::OnThreadDone(TZOVAThread* Sender) {
  EndMLRun<TVelocronMLThread>(std::move(FInfo), Sender, "a likelihood divergence-time thread",
                              [](std::unique_ptr<TAnalysisInfo>& Info, TVelocronMLThread& Thread) {
                                PrepareDisplay(*Info);
                                // The analyzer and its tree can both be absent, so the fixed rate
                                // is set only when the whole chain is there, and before the result
                                // is displayed.
                                auto* Analyzer = dynamic_cast<TMLTreeAnalyzer*>(Info->MyMLAnalyzer.get());
                                if (Info->UseFixedEvolutionaryRate && Analyzer && Analyzer->MLTree)
                                  Analyzer->MLTree->Clock().SetStrictClockRate(Info->FixedEvolutionaryRate);
                                std::unique_ptr<TCorrelationTest> Ratelink;
                                // Only developer mode takes the correlation test from the thread;
                                // otherwise the display receives a null pointer and has to cope
                                // with it.
                                if (IsDeveloper.load()) Ratelink = Thread.TakeRatelinkResult();
                                const std::string Warning = ClockSignalWarningOf(*Info);
                                ResultDisplay().ShowVelocronMLResults(Info, Ratelink);
                                SayClockSignalWarning(Warning);
                              });
}

void TVelocronTerminator::OnCalTestThreadDone(TZOVAThread* Sender) {
  EndMLRun<TCalTestThread>(std::move(FInfo), Sender, "a calibration-test thread",
                           [](std::unique_ptr<TAnalysisInfo>& Info, TCalTestThread& Thread) {
                             Info->ClockType = ctLocal;
                             if (IRuntimeProgress* Progress = Info->GetARP()) Progress->Hide();
                             // The run and the thread are only lent to the callback: EndMLRun
                             // releases the run right after it, so the callback must copy whatever
                             // it wants to keep.
                             if (Thread.OnResult) Thread.OnResult(*Info, Thread);
                           });
}

}  // namespace zova
