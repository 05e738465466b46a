/*
 * Brings a distance or composite-likelihood command from its kind and option pack to a running
 * worker thread. Process is the common path; the MCL processor changes the site check, the thread
 * class and the failure text through virtual methods. A launch guard owns the descriptor until the
 * thread takes it, and FInfo merely points at it in between. A processor keeps its test flags once
 * set, so the free functions create a new one for each command.
 */
#include "launch/dist_command_launcher.h"

#include "analysis/analysis_info.h"
#include "analysis/analysis_summary.h"
#include "analysis/dist_pack.h"
#include "analysis/progress/runtime_progress.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "data/data_subsets.h"
#include "data/input_seq_data.h"
#include "launch/dist_command_thread.h"
#include "launch/launch_data.h"
#include "launch/launch_support.h"
#include "platform/dialogs.h"

namespace zova {

TDistCommandProcessor::~TDistCommandProcessor() = default;

bool TDistCommandProcessor::ProcessDistanceCommand(TDistTreeDlgOption Kind, TProcessPack& Pack) {
  return Process(Kind, Pack, true);
}

bool TDistCommandProcessor::ProcessDisparityIndexTestCommand(TDistTreeDlgOption Kind, TProcessPack& Pack) {
  FIsDisparityTest = true;
  return Process(Kind, Pack, true);
}

bool TMclCommandProcessor::ProcessMCLCommand(TDistTreeDlgOption Kind, TProcessPack& Pack) {
  return Process(Kind, Pack, false);
}

bool TDistCommandProcessor::Process(TDistTreeDlgOption Kind, TProcessPack& Pack, bool WithSelectionTest) {
  FKind = Kind;
  FPack = &Pack;
  bool Result = false;
  try {
    TLaunchGuard Run(NewLaunchDescriptor(Kind, &Pack));
    FInfo = &Run.Info();
    if (!Run.GetAnalysisOptions(Kind, Pack)) {
      FInfo = nullptr;
      return false;
    }
    // The options count as accepted from here on, so an error that is shown to the user still
    // returns true.
    Result = true;
    // Has to precede the site check and the thread start, which go by FKind: a selection kind left
    // as it is would pass the check without a limit.
    if (WithSelectionTest) CheckForSelectionTest();
    TRuntimeProgress* Progress = Run.Progress();
    Progress->Show();
    Progress->WriteAnalysisOptionsToStdOut();
    Progress->AddRunStatusInfo("Status", "Preparing data");
    Progress->Refresh();
    SubsetTheData();
    const bool Started = LaunchDistCommandThread(Run.Release());
    // The thread owns the descriptor now and frees itself when done, so the borrowed pointer is
    // dropped at once.
    FInfo = nullptr;
    if (!Started) throw EZovaError(LaunchFailureText());
  } catch (const std::exception& E) {
    // Unwinding has already destroyed the guard, so FInfo must not keep pointing at what it held.
    FInfo = nullptr;
    if (Pack.IsWorkflowPack) return false;
    ShowErrorMessage(E, TMsgDlgType::mtError);
  }
  return Result;
}

// A selection test runs as an ordinary distance kind with a flag beside it: dtdoSelectionZTest
// with gdPairwise in the pack becomes dtdoPairwiseDist. If none of the scopes is found, FKind
// stays unchanged.
void TDistCommandProcessor::CheckForSelectionTest() {
  if (FKind != dtdoSelectionZTest && FKind != dtdoSelectionExactTest) return;
  FIsSelectionTest = true;
  const TDistPack& Pack = *FInfo->MyDistPack;
  if (Pack.DoesContain(gdPairwise))
    FKind = dtdoPairwiseDist;
  else if (Pack.DoesContain(gdOverallMean))
    FKind = dtdoOverallMean;
  else if (Pack.DoesContain(gdWithinGroupMean))
    FKind = dtdoWithinGroupMean;
}

void TDistCommandProcessor::SubsetTheData() {
  // The check reads NoOfSites, so the subset has to be prepared first.
  PrepareDistanceSubset(*FInfo, FInfo->MyUsedOtuInfos);
  CheckForEnoughCommonSites();
}

void TDistCommandProcessor::CheckForEnoughCommonSites() {
  int32_t Needed = 0;
  std::string Text;
  switch (FKind) {
    case dtdoPairwiseDist:
    case dtdoOverallMean:
    case dtdoWithinGroupMean:
    case dtdoBetweenGroupMean:
    case dtdoNetGroupMean:
    case dtdoAvgDiversityWithinSubPops:
    case dtdoAvgDiversityForEntirePop:
    case dtdoInterPopDiversity:
    case dtdoPropOfInterPopDiversity:
      Needed = 1;
      Text = NoCommonSitesWereFoundText();
      break;
    case dtdoCompositionDistance:
    case dtdoDisparityIndex:
    case dtdoDisparityIndexTest:
      Needed = 10;
      Text = LessThan10SitesText();
      break;
    default:
      return;
  }
  // The limit is inclusive: a disparity index passes with 10 sites and fails with 9, while a mean
  // distance needs one.
  if (FInfo->NoOfSites >= Needed) return;
  if (IRuntimeProgress* Progress = FInfo->GetARP()) Progress->Hide();
  RaiseErrorMessage(HC_NoCommonSites, Text, TMsgDlgType::mtError);
}

void TMclCommandProcessor::CheckForEnoughCommonSites() {
  // The base switch has no case for the MCL kinds and would let them pass, so the limit is applied
  // here whatever FKind is.
  if (FInfo->NoOfSites < 10) RaiseErrorMessage(HC_NoCommonSites, LessThan10SitesOneLineText(), TMsgDlgType::mtError);
}

bool TDistCommandProcessor::LaunchDistCommandThread(std::unique_ptr<TAnalysisInfo> Info) {
  Info->GetARP()->WriteAnalysisOptionsToStdOut();
  if (Info->AnalysisSummary) {
    Info->AnalysisSummary->SetNumTaxa(Info->NoOfTaxa());
    Info->AnalysisSummary->SetNumSites(Info->NoOfSites);
  }
  auto* Thread = new TDistCommandThread(std::move(Info), FKind);
  // Flags and handler must be in place before Start, because the worker reads IsSelectionTest. The
  // thread frees itself, so the pointer must not be used after Start.
  Thread->IsDisparityTest = FIsDisparityTest;
  Thread->IsSelectionTest = FIsSelectionTest;
  Thread->OnTerminate = MainWindowHandlers().DistCommandThreadDone;
  Thread->Start();
  return true;
}

bool TMclCommandProcessor::LaunchDistCommandThread(std::unique_ptr<TAnalysisInfo> Info) {
  auto* Thread = new TMclCommandThread(std::move(Info), FKind);
  Thread->OnTerminate = MainWindowHandlers().MclCommandThreadDone;
  Thread->Start();
  return true;
}

bool ProcessDistanceCommand(TDistTreeDlgOption Kind, TProcessPack& Pack) {
  TDistCommandProcessor Processor;
  return Processor.ProcessDistanceCommand(Kind, Pack);
}

bool ProcessDisparityIndexTestCommand(TDistTreeDlgOption Kind, TProcessPack& Pack) {
  TDistCommandProcessor Processor;
  return Processor.ProcessDisparityIndexTestCommand(Kind, Pack);
}

bool ProcessMCLCommand(TDistTreeDlgOption Kind, TProcessPack& Pack) {
  try {
    TMclCommandProcessor Processor;
    return Processor.ProcessMCLCommand(Kind, Pack);
  } catch (const std::exception& E) {
    // Process handles errors inside its own try block; what arrives here was thrown outside it,
    // for instance while showing a message.
    Dialogs().ShowMessage(std::string("Application Error: ") + UserErrorText(E));
    return false;
  }
}

}  // namespace zova
