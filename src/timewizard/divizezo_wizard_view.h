#pragma once
// What the time-tree wizard's window shows: its captions, which step
// panels it has and in what order, which commands are live, the done marks
// and the status text, as a plain function of the wizard's mode, analysis
// type, calibration target and current step. The window
// (ui/divizezo_wizard_form.h) applies it and computes nothing itself.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/string_list.h"
#include "common/zova_consts.h"
#include "trees/calibration_records.h"

namespace zova {

class TTreeData;

enum class TWizardPanel : uint8_t { LoadSeqData, LoadTree, Outgroup, Calibrations, Settings, Launch };
enum class TWizardCommand : uint8_t {
  LoadSeqData,
  LoadTree,
  SpecifyOutgroupTaxa,
  SpecifyOutgroupTE,
  SpecifyCalibrations,
  Skip,
  AnalysisPreferences,
  LaunchAnalysis
};
inline constexpr size_t WizardCommandCount = 8;

// The parts that depend on the run, not on its step.
struct TDiviZezoWizardLayout {
  std::string Caption;  // after the caption prefix and ": "
  std::string Header;
  std::string CalibrationsLabel;
  std::string SettingsLabel;
  std::string SettingsHint;
  std::string LoadDataHint;
  std::string LoadTreeHint;
  // The step panels shown, top to bottom (the launch panel last).
  std::vector<TWizardPanel> Panels;
  bool ShowSkip = true;
  bool ShowExecute = true;
  // The page of the wizard's help: the context's page, else the keyword's.
  // The divergence-time wizards have a page of their own (the context 3093
  // they shared with the density dialog opened that dialog's page).
  int32_t HelpContext = 0;
  std::string HelpKeyword = "Time_Tree_Wizard.htm";
};

struct TDiviZezoWizardStepView {
  std::array<bool, WizardCommandCount> Live{};
  // The label of the step's panel is active (teal); none on the launch step.
  bool HasActivePanel = false;
  TWizardPanel ActivePanel = TWizardPanel::LoadTree;
  // Done marks of the five step labels (data, tree, outgroup, calibrations,
  // settings) that this step sets; -1 leaves a mark as it was.
  std::array<int8_t, 5> Done{-1, -1, -1, -1, -1};
  std::string Status;  // empty: unchanged
  bool IsLive(TWizardCommand C) const { return Live[static_cast<size_t>(C)]; }
};

TDiviZezoWizardLayout WizardLayoutOf(TDiviZezoWizardMode Mode, TDiviZezoAnalysis Type, TCalibrationTarget Target);
// CanSetOutgroup: the outgroup commands stay live in the later steps;
// Target names what the calibration step asks for (tip dates or node
// calibrations) in its status; OutgroupGiven: the tree has its outgroup
// (EP's may come before its options).
TDiviZezoWizardStepView WizardStepViewOf(TTtProcessStep Step, TDiviZezoAnalysis Type, bool CanSetOutgroup,
                                         TCalibrationTarget Target = ctInternalNode, bool OutgroupGiven = false);

// The taxa of the clade below node Node (0-based: taxa, then inner nodes)
// of Tree: the outgroup a chosen branch stands for. Empty for the root
// (all taxa) and for a node outside the tree.
TStringList OutgroupOfBranch(const TTreeData& Tree, const TStringList& Names, int32_t Node);

// The step a window opens on.
TTtProcessStep WizardFirstStep(TDiviZezoWizardMode Mode, bool HasSequenceData);

}  // namespace zova
