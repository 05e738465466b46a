#pragma once
// The time-tree wizard as the main window's time-tree commands see it: a
// step-by-step window that collects a tree, data, an outgroup and
// calibrations, and then launches its analysis itself. The wizard comes with
// its own module; the program installs its factory at start-up. The null
// factory, in place until then, makes none, and a command that meets it
// shows MsgDiviZezoWizardNotInstalled. Tests install a scripted factory.
//
// Freeing a wizard closes its window and ends what it started: a wizard
// whose analysis still runs stops that run and waits for it before it goes.
// User-interface thread only.

#include <functional>
#include <memory>

#include "analysis/process_pack.h"
#include "common/analysis_kinds.h"
#include "common/string_list.h"
#include "common/zova_consts.h"
#include "trees/calibration_records.h"

namespace zova {

class TTreeList;

// What a Tree Explorer gives the wizard it starts on its tree. The wizard
// works on a copy of Trees (its first tree, with branch lengths and its
// outgroup marks) and asks only for the outgroup and the calibrations; the
// window then computes the times itself, with its own descriptor. Exactly
// one of the two callbacks is called, once, on the user-interface thread;
// the wizard may be inside its own handler then, so the window frees it
// only after the callback has returned.
struct TTreeExplorerTimeTree {
  const TTreeList* Trees = nullptr;
  // The calibrations chosen (empty: none), the outgroup taxa and the
  // maximum rate ratio; the wizard's window is closed.
  std::function<void(const TCalibrations& Calibrations, const TStringList& Outgroup, long double MaxRateRatio)>
      Launch;
  // The wizard ended without a launch.
  std::function<void()> Cancelled;
};

class IDiviZezoWizard {
 public:
  virtual ~IDiviZezoWizard() = default;
  virtual void SetUsrOperation(TDistTreeDlgOption Kind) = 0;
  // ctLeafNode: dated tips instead of calibrated inner nodes.
  virtual void SetCalibrationType(TCalibrationTarget Target) = 0;
  virtual void SetWizardMode(TDiviZezoWizardMode Mode) = 0;
  virtual void SetAnalysisType(TDiviZezoAnalysis Type) = 0;
  // The wizard takes the pack over and hands it on to the descriptor it builds.
  virtual void SetProcessPack(std::unique_ptr<TProcessPack> Pack) = 0;
  // Builds the analysis descriptor from the active data.
  virtual void InitAnalysisInfo() = 0;
  // Moves the window to Step.
  virtual void UpdateView(TTtProcessStep Step) = 0;
  // A Tree Explorer's start on the tree it shows (below); false when the
  // wizard refused the tree (it said why and then ends with Cancelled).
  // Wizards without it refuse.
  virtual bool StartFromTreeExplorer(const TTreeExplorerTimeTree& /*Start*/) { return false; }
  // Shows the window (not modally).
  virtual void Show() = 0;
};

class IDiviZezoWizardFactory {
 public:
  virtual ~IDiviZezoWizardFactory() = default;
  // A new wizard and its window for an analysis kind; null when there is none.
  virtual std::unique_ptr<IDiviZezoWizard> CreateWizard(TDistTreeDlgOption Kind) = 0;
};

// The installed factory; never null (the null factory when none is installed).
IDiviZezoWizardFactory& DiviZezoWizardFactory();
// Installs Factory (not owned; null restores the null factory). Returns the previous one.
IDiviZezoWizardFactory* SetDiviZezoWizardFactory(IDiviZezoWizardFactory* Factory);

inline constexpr char MsgDiviZezoWizardNotInstalled[] = "Developer error: no time-tree wizard window is installed";

}  // namespace zova
