/*
 * Carries out the time tree menu commands. Execute chooses the route: in prototyper mode most
 * commands become an analysis request through Prototype, otherwise Run sets up a wizard window.
 * Run goes through the command twice, first to check conditions and choose the wizard's kind,
 * then, once InitDiviZezoWizard has made the wizard, to configure it. For the Velocron commands
 * the sender's menu name decides between the plain and the dated variant.
 */
#include "app/shell/time_tree_commands.h"

#include <vector>

#include "app/shell/analysis_commands.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "launch/ep_launcher.h"
#include "platform/dialogs.h"

namespace zova {

namespace {

constexpr char P1[] = "Oh no! An error has occurred so that the analysis could not be completed: ";

// One command's menu items: a sender named in Plain leads to PlainKind, one in Dated to DatedKind,
// and any other raises Refusal.
struct TVariant {
  const char* Plain[2];
  const char* Dated[2];
  TDistTreeDlgOption PlainKind, DatedKind;
  const char* Refusal;
};

// Any command other than VelocronML and VelocronLS gets BL, so a new command with sender variants
// needs its own line here. The tables are static, which keeps the returned reference valid.
const TVariant& VariantOf(TTimeTreeCommand C) {
  static const TVariant ML{{"VelocronMlMenuItem", "VelocronMLMenu2"},
                           {"VcdtMLMenuItem", "VcdtMlMenu2"},
                           dtdoVelocronML,
                           dtdoVcdtML,
                           "invalid caller for Velocron ML action"};
  static const TVariant LS{{"VelocronOlsMenuItem", "VelocronOLSMenu2"},
                           {"VcdtLsMenuItem", "VcdtOLSMenu2"},
                           dtdoVelocronLS,
                           dtdoVcdtLS,
                           "Invalid caller for Velocron OLS action"};
  static const TVariant BL{{"VelocronBlensMenuItem", "VelocronBLensMenu2"},
                           {"VcdtBlensMenuItem", "VcdtBlensMenu2"},
                           dtdoVelocronBLens,
                           dtdoVcdtBlens,
                           "invalid caller for Velocron branch lengths action"};
  if (C == TTimeTreeCommand::VelocronML) return ML;
  if (C == TTimeTreeCommand::VelocronLS) return LS;
  return BL;
}

TProcessType PackTypeOf(TDistTreeDlgOption Kind) {
  switch (Kind) {
    case dtdoVelocronML:
      return ppVelocronML;
    case dtdoVcdtML:
      return ppVcdtMl;
    case dtdoVelocronLS:
      return ppVelocronLS;
    case dtdoVcdtLS:
      return ppVcdtLs;
    case dtdoVelocronBLens:
      return ppVelocronBLens;
    case dtdoVcdtBlens:
      return ppVcdtBlens;
    case dtdoRatelinkBlens:
      return ppRatelinkBlens;
    case dtdoRatelinkML:
      return ppRatelinkML;
    // Takes dtdoEpML and every kind without a case, dtdoVelocronCalibrations among them. Run does
    // not ask for that one, since calibrations get no process pack.
    default:
      return ppEpML;
  }
}

const char* ErrorPrefix(TTimeTreeCommand C) {
  switch (C) {
    case TTimeTreeCommand::VelocronML:
      return "An error has occurred so that the analysis could not be completed: ";
    case TTimeTreeCommand::VelocronLS:
      return "An application error occurred when setting up the Velocron analysis: ";
    case TTimeTreeCommand::RatelinkBlens:
      return "Oh no! An error has occurred: ";
    case TTimeTreeCommand::EvolutionaryProbs:
      return "Oh no! EP calculation failed: ";
    // Serves VelocronBlens, RatelinkML and GenerateCalibrations.
    default:
      return "An application error has occurred: ";
  }
}

bool IsVcdt(TDistTreeDlgOption Kind) { return Kind == dtdoVcdtML || Kind == dtdoVcdtLS || Kind == dtdoVcdtBlens; }

// The kinds that need no sequence data: their tray button offers no closing of data.
bool NeedsNoData(TDistTreeDlgOption Kind) {
  return Kind == dtdoVelocronBLens || Kind == dtdoRatelinkBlens || Kind == dtdoVcdtBlens ||
         Kind == dtdoVelocronCalibrations;
}

std::unique_ptr<TProcessPack> PackOf(std::initializer_list<TProcessType> Types) {
  auto pack = std::make_unique<TProcessPack>();
  for (TProcessType t : Types) pack->AddProcessType(t);
  return pack;
}

void Dispatch(std::vector<TProcessType> Types) {
  TAnalysisRequest r;
  r.ProcessTypes = std::move(Types);
  DispatchAnalysis(r);
}

void ShowError(const std::string& Prefix, const std::exception& E) {
  Dialogs().MessageDlg(Prefix + UserErrorText(E), TMsgDlgType::mtError, {mbOK}, 0);
}

}  // namespace

// The text must match exactly, case included. With VelocronLS, "VcdtOLSMenu2" gives dtdoVcdtLS;
// the same sender with VelocronML is in neither list and raises.
TDistTreeDlgOption VelocronKindForSender(TTimeTreeCommand Command, const std::string& Sender) {
  const TVariant& v = VariantOf(Command);
  for (const char* s : v.Plain)
    if (Sender == s) return v.PlainKind;
  for (const char* s : v.Dated)
    if (Sender == s) return v.DatedKind;
  throw EZovaError(v.Refusal);
}

void TTimeTreeCommands::Execute(TTimeTreeCommand Command, const std::string& Sender) {
  // GenerateCalibrations goes to Run even in prototyper mode, because Run raises the message
  // telling the user to switch modes and the handler below shows it.
  if (FHost.IsPrototyper() && Command != TTimeTreeCommand::GenerateCalibrations) {
    Prototype(Command, Sender);
    return;
  }
  try {
    Run(Command, Sender);
  } catch (const std::exception& e) {
    ShowError(ErrorPrefix(Command), e);
  }
}

// Opens no wizard: the sender is mapped to a kind and the kind to a process type, so
// "VcdtLsMenuItem" gives dtdoVcdtLS and then ppVcdtLs. Errors are shown here and do not reach the
// handler in Execute.
void TTimeTreeCommands::Prototype(TTimeTreeCommand Command, const std::string& Sender) {
  try {
    switch (Command) {
      case TTimeTreeCommand::VelocronML:
        if (!FHost.HasSequenceData()) {
          Dialogs().ShowMessage("Maximum Likelihood Analysis requires sequence data.");
          return;
        }
        Dispatch({PackTypeOf(VelocronKindForSender(Command, Sender))});
        return;
      case TTimeTreeCommand::VelocronLS:
        if (!FHost.AskUserToKeepDataActive()) return;
        Dispatch({PackTypeOf(VelocronKindForSender(Command, Sender))});
        return;
      case TTimeTreeCommand::VelocronBlens:
        Dispatch({PackTypeOf(VelocronKindForSender(Command, Sender))});
        return;
      case TTimeTreeCommand::RatelinkBlens:
        Dispatch({ppRatelinkBlens});
        return;
      case TTimeTreeCommand::RatelinkML:
        Dispatch({ppRatelinkML});
        return;
      case TTimeTreeCommand::EvolutionaryProbs:
        // The request names three process types, whereas the wizard route in Run packs ppEpML
        // alone.
        Dispatch({ppAncSeq, ppML, ppEpML});
        return;
      // Execute sends this command to Run, so the case only completes the switch.
      case TTimeTreeCommand::GenerateCalibrations:
        return;
    }
  } catch (const std::exception& e) {
    // Only these two commands use their own prefix here; the others, VelocronML included, show P1.
    const bool ownPrefix = Command == TTimeTreeCommand::VelocronLS || Command == TTimeTreeCommand::VelocronBlens;
    ShowError(ownPrefix ? ErrorPrefix(Command) : P1, e);
  }
}

bool TTimeTreeCommands::InitDiviZezoWizard(TDistTreeDlgOption Kind) {
  std::unique_ptr<IDiviZezoWizard> wizard = DiviZezoWizardFactory().CreateWizard(Kind);
  // Checked before FWizard is touched, so when no wizard can be made the previous one stays.
  if (!wizard) {
    Dialogs().MessageDlg(MsgDiviZezoWizardNotInstalled, TMsgDlgType::mtError, {mbOK}, 0);
    return false;
  }
  // The previous wizard goes now, with what it started.
  FWizard = std::move(wizard);
  FWizard->SetUsrOperation(Kind);
  if (IsVcdt(Kind)) FWizard->SetCalibrationType(ctLeafNode);
  // The flag is true for kinds that work on sequence data: true for dtdoVelocronML, false for
  // dtdoVcdtBlens.
  FHost.AddWindowToTray(*FWizard, !NeedsNoData(Kind));
  return true;
}

void TTimeTreeCommands::Run(TTimeTreeCommand Command, const std::string& Sender) {
  // True means go ahead. It stands left of the || in its callers, so when a calculation is running
  // the user gets this notice and no question about the data after it.
  auto guardB = [this] {
    if (!FHost.MultithreadedCalcIsRunning()) return true;
    Dialogs().MessageDlg(MsgOneMultithreadedCalc, TMsgDlgType::mtInformation, {mbOK}, 0);
    return false;
  };
  TDistTreeDlgOption kind = dtdoEpML;
  // Stays true for the commands that work on the active data; the branch length and calibration
  // commands clear it and skip the preparation before Show.
  bool prepare = true;
  switch (Command) {
    case TTimeTreeCommand::VelocronML:
      if (FHost.MultithreadedCalcIsRunning()) {
        Dialogs().MessageDlg(MultithreadedMLRunningMessage(), TMsgDlgType::mtInformation, {mbOK}, 0);
        return;
      }
      if (!FHost.AskUserToKeepDataActive()) return;
      kind = VelocronKindForSender(Command, Sender);
      break;
    case TTimeTreeCommand::VelocronLS:
      if (!FHost.AskUserToKeepDataActive()) return;
      kind = VelocronKindForSender(Command, Sender);
      break;
    case TTimeTreeCommand::VelocronBlens:
      kind = VelocronKindForSender(Command, Sender);
      prepare = false;
      break;
    case TTimeTreeCommand::RatelinkBlens:
      kind = dtdoRatelinkBlens;
      prepare = false;
      break;
    case TTimeTreeCommand::RatelinkML:
      if (!guardB() || !FHost.AskUserToKeepDataActive()) return;
      kind = dtdoRatelinkML;
      break;
    case TTimeTreeCommand::EvolutionaryProbs:
      // The order matters: a running EP calculation is reported with its own message before the
      // general check, and sequence data is looked for only after the user has had the chance to
      // activate a file.
      if (EPRunsGoingOn() > 0) {
        Dialogs().MessageDlg(MsgEPRunGoesOn, TMsgDlgType::mtInformation, {mbOK}, 0);
        return;
      }
      if (!guardB() || !FHost.AskUserToActivateDataFile()) return;
      if (!FHost.HasSequenceData()) {
        Dialogs().ShowMessage("The EP calculation uses Maximum Likelihood analysis which requires sequence data.");
        return;
      }
      kind = dtdoEpML;
      break;
    case TTimeTreeCommand::GenerateCalibrations:
      if (FHost.IsPrototyper())
        throw EZovaError(
            "Calibrations cannot be generated when in \"Prototype\" mode. Please switch to \"Analyze\" mode first.");
      kind = dtdoVelocronCalibrations;
      prepare = false;
      break;
  }
  // A refusal, a declined question or an error above leaves the previous wizard in FWizard; from
  // here on it is replaced.
  if (!InitDiviZezoWizard(kind)) return;
  IDiviZezoWizard& w = *FWizard;
  switch (Command) {
    case TTimeTreeCommand::VelocronBlens:
      w.SetUsrOperation(kind);
      w.SetProcessPack(PackOf({PackTypeOf(kind)}));
      w.SetWizardMode(ttwmBlens);
      break;
    case TTimeTreeCommand::RatelinkBlens:
      w.SetProcessPack(PackOf({ppRatelinkBlens}));
      w.SetWizardMode(ttwmBlens);
      w.SetAnalysisType(ttaRatelink);
      w.SetUsrOperation(dtdoRatelinkBlens);
      break;
    case TTimeTreeCommand::RatelinkML:
      w.SetProcessPack(PackOf({ppRatelinkML}));
      w.SetUsrOperation(dtdoRatelinkML);
      w.SetAnalysisType(ttaRatelink);
      break;
    case TTimeTreeCommand::EvolutionaryProbs:
      w.SetProcessPack(PackOf({ppEpML}));
      w.SetUsrOperation(dtdoEpML);
      w.SetAnalysisType(ttaEP);
      break;
    case TTimeTreeCommand::GenerateCalibrations:
      w.SetUsrOperation(dtdoVelocronCalibrations);
      w.SetWizardMode(ttwmVelocronCalibrations);
      break;
    // VelocronML and VelocronLS, plain or dated. Wizard mode and analysis type are not set, so the
    // wizard keeps those it was created with.
    default:
      w.SetProcessPack(PackOf({PackTypeOf(kind)}));
      break;
  }
  // The Velocron commands ask about the data but do not insist on sequences, hence the second
  // condition: without sequence data the wizard is shown unprepared.
  if (prepare && FHost.HasSequenceData()) {
    w.InitAnalysisInfo();
    w.UpdateView(ttpsLoadTree);
  }
  w.Show();
}

}  // namespace zova
