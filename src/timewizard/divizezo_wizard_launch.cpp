// TDiviZezoWizard: the launch step. The run goes to the divergence-time
// launchers with the options, tree, outgroup and calibrations the wizard
// collected; from then on they own it.
#include <fmt/format.h>

#include "analysis/analysis_info.h"
#include "analysis/progress/runtime_progress.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "launch/ep_launcher.h"
#include "launch/launch_support.h"
#include "launch/velocron_launchers.h"
#include "platform/dialogs.h"
#include "timewizard/divizezo_wizard.h"
#include "trees/calibration_records.h"
#include "trees/tree_list.h"

namespace zova {

namespace {

// Each prefix ends in a colon and a space because ShowLaunchError joins the exception's text
// straight onto it.
constexpr char PrefixVelocron[] = "Oh no! An error occurred when launching the Velocron analysis: ";
constexpr char PrefixRatelinkBlens[] = "Oh no! An error occurred when launching the rate correlation test: ";
constexpr char PrefixML[] = "Oh no! An error has occurred while setting up the divizezo computation: ";
constexpr char PrefixRatelinkML[] = "Oh no! An error has occurred while setting up the rate correlation test: ";
constexpr char PrefixEP[] = "Oh no! An error has occurred while setting up the EP calculation: ";

// The calibrations a launch gives its run: a copy, so that a failed launch
// leaves the wizard's list as it was. Tip dates and node calibrations
// together are refused before anything starts.
void RefuseMixedCalibrations(const TCalibrations& List) {
  // GetCalibrationTypes answers through its two arguments. Only a list with both kinds throws, and
  // the callers run this inside their try blocks, so the user sees the refusal as a launch error.
  bool divTimes = false, tipDates = false;
  List.GetCalibrationTypes(divTimes, tipDates);
  if (divTimes && tipDates) throw EZovaError(MsgMixedCalibrationTypes);
}

TRunCalibrations CalibrationsFor(const TCalibrations& List) {
  // An empty list gives an empty TRunCalibrations, the same value the rate correlation launches
  // pass. For any other list the check runs now, while the copying waits until the returned
  // function is called.
  if (List.Count() == 0) return {};
  RefuseMixedCalibrations(List);
  // List is held by reference and copied only at the call, so the function must be called while
  // the wizard's list still exists.
  return [&List](TAnalysisInfo& Info) {
    auto copy = std::make_unique<TCalibrations>();
    copy->Assign(List);
    AttachRunCalibrations(Info, std::move(copy));
  };
}

}  // namespace

void TDiviZezoWizard::ShowLaunchError(const char* Prefix, const std::exception& E) {
  Dialogs().MessageDlg(Prefix + std::string(UserErrorText(E)), TMsgDlgType::mtError, {mbOK}, 0);
}

// A missing run or an unknown operation throws to the caller. Failures inside the launch methods
// are shown there and come back as false.
bool TDiviZezoWizard::LaunchAnalysis() {
  if (!FAnalysisInfo) throw EZovaError("The time-tree wizard has no analysis to launch");
  if (!DataAreStillActive()) return false;
  // Tested before the switch: a Tree Explorer start with TreeExplorerLaunch set goes this way
  // whatever the operation is.
  if (FStartFrom == ttsTreeExplorer && TreeExplorerLaunch) return LaunchInTreeExplorer();
  switch (FUsrOperation) {
    case dtdoVelocronML:
    case dtdoVcdtML:
    case dtdoRatelinkML:
      return LaunchMLAnalysis();
    case dtdoVelocronBLens:
    case dtdoVcdtBlens:
    case dtdoRatelinkBlens:
      return LaunchBLensAnalysis();
    case dtdoVelocronLS:
    case dtdoVcdtLS:
      return LaunchLSAnalysis();
    case dtdoEpML:
      return LaunchEPAnalysis();
    default:
      throw EZovaError(MsgInvalidVelocronMethod);
  }
}

// The Tree Explorer times its own tree: it gets what the wizard collected,
// and the wizard's run goes before the window starts (the window may free
// the wizard).
bool TDiviZezoWizard::LaunchInTreeExplorer() {
  TStringList outgroup;
  // The default holds unless the run has a positive ratio: a MaxRateRatio of 0 sends 20, one of 5
  // sends 5.
  long double ratio = 20;
  try {
    RefuseMixedCalibrations(*FCalibrationTimes);
    const TTreeList& list = *FAnalysisInfo->MyOriTreeList;
    if (list.NoOfTrees() == 0) throw EZovaError("The time-tree wizard has no tree to time");
    // The outgroup is read from the first tree and sent as taxon names, gathered while the run
    // still exists.
    for (int32_t i = 0; i < list.NoOfOTUs(); ++i)
      if (list.Items(0)->IsOutgroupMember(i)) outgroup.Add(list.GetOTUName(i));
    if (FAnalysisInfo->MaxRateRatio > 0) ratio = FAnalysisInfo->MaxRateRatio;
  } catch (const std::exception& e) {
    ShowLaunchError(PrefixVelocron, e);
    return false;
  }
  // The function and the calibrations are copied into locals because the call below may destroy
  // this wizard with its members. For the same reason nothing after the call may touch a member.
  auto launch = TreeExplorerLaunch;
  auto calibrations = std::make_unique<TCalibrations>();
  calibrations->Assign(*FCalibrationTimes);
  FreeAnalysisInfo();
  launch(*calibrations, outgroup, ratio);
  return true;
}

bool TDiviZezoWizard::LaunchBLensAnalysis() {
  const bool ratelink = FUsrOperation == dtdoRatelinkBlens;
  // The guard is declared outside the try block so that the catch block can still reach the run's
  // progress window.
  TLaunchGuard run(std::move(FAnalysisInfo));
  try {
    TAnalysisInfo& info = run.Info();
    info.InitialUsrOperation = FUsrOperation;
    TRuntimeProgress* progress = run.Progress();
    progress->AddRunStatusInfo("Status", "Preparing data");
    progress->Show();
    progress->AddAnalysisOptions("No. of Taxa", FormatCount(info.MyOriTreeList->NoOfOTUs()), true);
    // The calibrations are checked before StartBLensRun is entered but after the progress window
    // is shown, so a mixed list relies on the catch block to hide that window before the message.
    StartBLensRun(run, FUsrOperation, ratelink ? TRunCalibrations() : CalibrationsFor(*FCalibrationTimes));
    return true;
  } catch (const std::exception& e) {
    if (run.Progress()) run.Progress()->Hide();
    ShowLaunchError(ratelink ? PrefixRatelinkBlens : PrefixVelocron, e);
    return false;
  }
}

bool TDiviZezoWizard::LaunchLSAnalysis() {
  TLaunchGuard run(std::move(FAnalysisInfo));
  try {
    // A false result is a launch that ended without an exception, and the cancel step then closes
    // the wizard. An exception shows its message and sends no cancel step.
    if (StartSeqVelocronLS(run, FUsrOperation, CalibrationsFor(*FCalibrationTimes))) return true;
    UpdateView(ttpsCancelAnalysis);
    return false;
  } catch (const std::exception& e) {
    if (run.Progress()) run.Progress()->Hide();
    ShowLaunchError(PrefixVelocron, e);
    return false;
  }
}

bool TDiviZezoWizard::LaunchMLAnalysis() {
  const bool ratelink = FUsrOperation == dtdoRatelinkML;
  TLaunchGuard run(std::move(FAnalysisInfo));
  try {
    TAnalysisInfo& info = run.Info();
    // A subsampling run keeps the operation it already carries; any other run takes the wizard's.
    info.InitialUsrOperation = info.IsSubsampling ? info.InitialUsrOperation : FUsrOperation;
    if (StartSeqMLVelocron(run, ratelink ? TRunCalibrations() : CalibrationsFor(*FCalibrationTimes))) return true;
    UpdateView(ttpsCancelAnalysis);
    return false;
  } catch (const std::exception& e) {
    if (run.Progress()) run.Progress()->Hide();
    ShowLaunchError(ratelink ? PrefixRatelinkML : PrefixML, e);
    return false;
  }
}

bool TDiviZezoWizard::LaunchEPAnalysis() {
  TLaunchGuard run(std::move(FAnalysisInfo));
  try {
    // No calibrations are passed here, and a false result or an exception is handled as in
    // LaunchLSAnalysis.
    if (StartEPRun(run)) return true;
    UpdateView(ttpsCancelAnalysis);
    return false;
  } catch (const std::exception& e) {
    if (run.Progress()) run.Progress()->Hide();
    ShowLaunchError(PrefixEP, e);
    return false;
  }
}

}  // namespace zova
