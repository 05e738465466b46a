#pragma once
// The Clocks commands of the main window: Velocron by likelihood, by least
// squares or from branch lengths (each also with dated tips), Ratelink from
// branch lengths or by likelihood, evolutionary probabilities, and defining
// calibrations. Outside the prototyper run mode each opens the time-tree
// wizard (analysis/divizezo_wizard.h), which launches the analysis itself;
// in that mode most build their request and dispatch it at once.
//
// The three Velocron commands tell the plain from the dated-tips variant by
// the menu item that started them; any other sender is refused.
//
// TTimeTreeCommands holds the current wizard: a new one replaces it and the
// old one is freed with whatever it started (a wizard ends its run before it
// goes). Every failure is shown with the command's prefix; nothing is
// re-raised. User-interface thread only.

#include <memory>
#include <string>

#include "analysis/divizezo_wizard.h"

namespace zova {

class ITimeTreeCommandHost {
 public:
  virtual ~ITimeTreeCommandHost() = default;
  virtual bool IsPrototyper() const = 0;
  virtual bool MultithreadedCalcIsRunning() const = 0;
  // Go on with the active data or close it; false stops the command.
  virtual bool AskUserToKeepDataActive() = 0;
  // Asks for data; false stops the command.
  virtual bool AskUserToActivateDataFile() = 0;
  virtual bool HasSequenceData() const = 0;
  // The wizard's window joins the window tray; ShowCloseData: its button
  // offers to close the data.
  virtual void AddWindowToTray(IDiviZezoWizard& Wizard, bool ShowCloseData) = 0;
};

enum class TTimeTreeCommand : uint8_t {
  VelocronML,
  VelocronLS,
  VelocronBlens,
  RatelinkBlens,
  RatelinkML,
  EvolutionaryProbs,
  GenerateCalibrations
};

// The kind of analysis a Velocron command starts for the menu item Sender
// names (dtdoVelocronML .. dtdoVcdtBlens); raises the command's "invalid
// caller" error for another sender.
TDistTreeDlgOption VelocronKindForSender(TTimeTreeCommand Command, const std::string& Sender);

inline constexpr char MsgOneMultithreadedCalc[] =
    "A multi-threaded calculation is running in ZOVA but only one multi-threaded calculation may be run at a time";

class TTimeTreeCommands {
 public:
  explicit TTimeTreeCommands(ITimeTreeCommandHost& Host) : FHost(Host) {}
  // Runs Command; Sender is the name of the menu item that started it
  // ("VcdtMLMenuItem"), empty for the command's own action.
  void Execute(TTimeTreeCommand Command, const std::string& Sender);
  // The wizard made last, until freed or replaced.
  IDiviZezoWizard* Wizard() const { return FWizard.get(); }
  // The main window's SetDiviZezoWizardFree.
  void FreeWizard() { FWizard.reset(); }

 private:
  void Run(TTimeTreeCommand Command, const std::string& Sender);
  void Prototype(TTimeTreeCommand Command, const std::string& Sender);
  // False when no wizard could be made (said so).
  bool InitDiviZezoWizard(TDistTreeDlgOption Kind);
  ITimeTreeCommandHost& FHost;
  std::unique_ptr<IDiviZezoWizard> FWizard;
};

}  // namespace zova
