// TZovaForm: the Clocks commands, through the time-tree wizard that their
// module installs (app/shell/time_tree_commands.h).
#include <QAction>

#include "app/shell/time_tree_commands.h"
#include "app/zova_form.h"
#include "common/zova_switches.h"
#include "divtime/ui/calibrate_clock_dlg.h"
#include "platform/dialogs.h"
#include "platform_qt/command_dialog.h"
#include "timewizard/ui/divizezo_wizard_form.h"

namespace zova {

namespace {

// Connects the Clocks menu to the shared time-tree commands. Each menu action calls
// RunTimeTreeCommand, which hands the command and a sender name to one lazily built
// TTimeTreeCommands object. That object asks its questions about data and run mode through this
// host, which forwards nearly all of them to the main form. The wizard reaches the form by another
// way, the callbacks set in InstallTimeTreeWizard.
class TClocksHost final : public ITimeTreeCommandHost {
 public:
  explicit TClocksHost(TZovaForm& Form) : F(Form) {}
  bool IsPrototyper() const override { return ZovaRunMode == zrmPrototyper; }
  bool MultithreadedCalcIsRunning() const override { return F.MultithreadedCalcIsRunning; }
  bool AskUserToKeepDataActive() override { return F.AskUserToKeepDataActive(); }
  bool AskUserToActivateDataFile() override {
    // The callback captures the form pointer, not this host. If the user keeps the data already
    // active, the call returns true without running the callback.
    TZovaForm* form = &F;
    // The command runs again once a chosen file is read.
    return F.AskUserToActivateDataFile(
        [form](TDataFileInfo&) { form->RunTimeTreeCommand(TTimeTreeCommand::EvolutionaryProbs, ""); });
  }
  bool HasSequenceData() const override { return F.HasSequenceData(); }
  void AddWindowToTray(IDiviZezoWizard& Wizard, bool ShowCloseData) override {
    // A cross-cast from the wizard interface to its widget side; a wizard that is not a QWidget is
    // skipped silently.
    if (auto* w = dynamic_cast<QWidget*>(&Wizard)) F.AddWindowToTray(w, ShowCloseData);
  }

 private:
  TZovaForm& F;
};

}  // namespace

void InstallTimeTreeWizard() {
  InstallDiviZezoWizardFactory(
      [](std::function<void()> WhenActive) {
        // ZovaForm is looked up on each call, not at installation, so the factory can be installed
        // before the main window exists. Until then the answer is false.
        if (!ZovaForm) return false;
        return ZovaForm->AskUserToActivateDataFile([WhenActive](TDataFileInfo&) { WhenActive(); });
      },
      [](QWidget* Window) {
        if (ZovaForm) ZovaForm->RemoveWindowFromTray(Window);
      },
      []() -> QWidget* { return ZovaForm; });
}

void TZovaForm::RunTimeTreeCommand(TTimeTreeCommand Command, const std::string& Sender) {
  // Built on the first command and kept, so later commands and SetDiviZezoWizardFree work on the
  // same object.
  if (!FTimeTreeCommands) {
    FTimeTreeHost = std::make_unique<TClocksHost>(*this);
    FTimeTreeCommands = std::make_unique<TTimeTreeCommands>(*FTimeTreeHost);
  }
  FTimeTreeCommands->Execute(Command, Sender);
}

void TZovaForm::SetDiviZezoWizardFree() {
  // Before any Clocks command has run there is no command object, and nothing is done.
  if (FTimeTreeCommands) FTimeTreeCommands->FreeWizard();
}

// The Velocron items tell the plain from the dated-tips variant by the menu
// item's name.
void TZovaForm::CreateClocksActions() {
  struct TItem {
    const char* Action;
    const char* Caption;
    TTimeTreeCommand Command;
    const char* Sender;
  };
  static const TItem items[] = {
      {"ComputeDivizezoMLAction", "Velocron-&ML", TTimeTreeCommand::VelocronML, "VelocronMlMenuItem"},
      {"ComputeDivizezoLSAction", "Velocron-&OLS", TTimeTreeCommand::VelocronLS, "VelocronOlsMenuItem"},
      {"VelocronBlensAction", "Velocron-&Branch Lengths", TTimeTreeCommand::VelocronBlens, "VelocronBlensMenuItem"},
      {"VcdtMLAction", "VCDT-Velocron-ML", TTimeTreeCommand::VelocronML, "VcdtMLMenuItem"},
      {"VcdtLSAction", "VCDT-Velocron-OLS", TTimeTreeCommand::VelocronLS, "VcdtLsMenuItem"},
      {"VcdtBlensAction", "VCDT-Velocron-Branch Lengths", TTimeTreeCommand::VelocronBlens, "VcdtBlensMenuItem"},
      {"RatelinkMLAction", "Ratelink - ML", TTimeTreeCommand::RatelinkML, ""},
      {"RatelinkBlensAction", "Ratelink - Branch Lengths", TTimeTreeCommand::RatelinkBlens, ""},
      {"EvolutionaryProbsAction", "&EP (Evolutionary Probability)", TTimeTreeCommand::EvolutionaryProbs, ""},
      {"GenerateCalibrationsAction", "Define Calibration Constraints", TTimeTreeCommand::GenerateCalibrations, ""},
  };
  for (const TItem& i : items) {
    // The lambda runs long after the loop, so it captures its own copies. For example,
    // ComputeDivizezoMLAction and VcdtMLAction both run VelocronML, but pass "VelocronMlMenuItem"
    // and "VcdtMLMenuItem".
    const TTimeTreeCommand command = i.Command;
    const std::string sender = i.Sender;
    NewAction(i.Action, i.Caption, [this, command, sender] { RunTimeTreeCommand(command, sender); });
  }
  // The clock calibration dialog has no opener in the Tree Explorer any
  // more; developers reach it here to try its checks.
  QAction* clock = NewAction("CalibrateClockAction", "Calibrate Molecular Clock (Developer)...", [this] {
    // Checked again on every trigger, because the visibility below is set only once, when the
    // action is created.
    if (!IsDeveloper) return;
    TCommandDialog<TCalibrateClockDlg> dlg(this);
    dlg->SetCalibrateClockMode(ccmEvoRate);
    dlg->SetFocusedNode(-1);
    // The rate is shown as typed, with outer spaces trimmed; it is not converted to a number or
    // stored here.
    if (dlg.Answered()) Dialogs().ShowMessage("Global rate: " + dlg->EvoRateEdit->text().trimmed().toStdString());
  });
  clock->setVisible(IsDeveloper);
}

}  // namespace zova
