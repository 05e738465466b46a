/*
 * Works out what the time-tree wizard shows without touching a window. One function builds the
 * layout that holds for a whole run, and another turns the current step into live commands, done
 * marks and a status text. Two smaller ones turn a chosen branch into its taxa and pick the
 * opening step. They share no state and depend on their arguments alone, so the window can call
 * them again whenever its step or mode changes.
 */
#include "timewizard/divizezo_wizard_view.h"

#include <algorithm>

#include "trees/tree_data.h"

namespace zova {

TDiviZezoWizardLayout WizardLayoutOf(TDiviZezoWizardMode Mode, TDiviZezoAnalysis Type, TCalibrationTarget Target) {
  TDiviZezoWizardLayout l;
  l.SettingsLabel = "Choose Analysis Settings";
  l.SettingsHint =
      "You can set preferences for substitution model to be used, distribution of evolutionary rates,  treatment of "
      "missing data, etc...";
  l.LoadDataHint =
      "The ZOVA or Fasta formatted multiple sequence alignment file which was used for inferring the phylogeny to be "
      "timed.";
  l.LoadTreeHint =
      "The Newick formatted file that contains the phylogeny for which divergence times will be estimated.";
  // Starts from the full set of panels; the mode and then the analysis type take away what they do
  // not use. A panel missing here is one the window keeps hidden.
  l.Panels = {TWizardPanel::LoadSeqData,  TWizardPanel::LoadTree, TWizardPanel::Outgroup,
              TWizardPanel::Calibrations, TWizardPanel::Settings, TWizardPanel::Launch};
  auto drop = [&l](TWizardPanel p) { std::erase(l.Panels, p); };
  if (Mode == ttwmBlens) {
    drop(TWizardPanel::LoadSeqData);
    // Only these two types get the rate ratio texts in this mode; the others keep the general
    // settings label and hint.
    if (Type == ttaVelocron || Type == ttaRatelink) {
      l.SettingsLabel = "Set Max Rate Ratio";
      l.SettingsHint = "Constrains the maximum relative rate ratio among lineages";
    }
  } else if (Mode == ttwmVelocronCalibrations) {
    drop(TWizardPanel::LoadSeqData);
    drop(TWizardPanel::Settings);
    l.ShowSkip = false;
    l.ShowExecute = false;
  }
  // Runs after the mode's changes and may overwrite them: the tree and data hints set here replace
  // the defaults above.
  switch (Type) {
    case ttaRatelink:
    case ttaEP:
      l.Caption = Type == ttaEP ? "Evolutionary Probabilities" : "Rate Correlation Test";
      l.Header = Type == ttaEP ? "EP Calculation Wizard" : "Rate Correlation Test Wizard";
      l.LoadDataHint =
          "The ZOVA or Fasta formatted sequence alignment file which was used to infer the phylogeny to be tested";
      l.LoadTreeHint = "The Newick formatted file which contains the phylogeny to be tested";
      l.HelpContext = Type == ttaEP ? 3097 : 3098;
      // The keyword is cleared because these two types have a help context of their own.
      l.HelpKeyword.clear();
      drop(TWizardPanel::Calibrations);
      if (Type == ttaEP) {
        // The EP run sets its options before its outgroup.
        drop(TWizardPanel::Settings);
        // Settings is taken out first so that it cannot appear twice. With sequence data the order
        // becomes LoadSeqData, LoadTree, Settings, Outgroup, Launch.
        auto at = std::find(l.Panels.begin(), l.Panels.end(), TWizardPanel::Outgroup);
        l.Panels.insert(at, TWizardPanel::Settings);
      }
      break;
    default:
      if (Target == ctLeafNode) {
        l.Caption = "Tip Dating";
        l.Header = "Tip Dating Wizard";
        l.CalibrationsLabel = "Add Tip Dates";
        // The anchor is added to the default keyword, giving
        // Time_Tree_Wizard.htm#tip-dating-wizard.
        l.HelpKeyword += "#tip-dating-wizard";
      } else {
        l.Caption = "Divergence Timing";
        l.Header = Mode == ttwmVelocronCalibrations ? "Calibration Constraints Wizard" : "Divizezo Wizard";
        // The steps at the page's top are the Divizezo wizard's.
        if (Mode == ttwmVelocronCalibrations) l.HelpKeyword += "#calibration-constraints-wizard";
        l.CalibrationsLabel = "Calibrate Nodes";
      }
  }
  return l;
}

// Starts from a view with no live command and all marks at -1, so a step has to name whatever it
// enables or changes. The Done indexes are 0 data, 1 tree, 2 outgroup, 3 calibrations and 4
// settings.
TDiviZezoWizardStepView WizardStepViewOf(TTtProcessStep Step, TDiviZezoAnalysis Type, bool CanSetOutgroup,
                                         TCalibrationTarget Target, bool OutgroupGiven) {
  TDiviZezoWizardStepView v;
  auto live = [&v](TWizardCommand c) { v.Live[static_cast<size_t>(c)] = true; };
  // Lets the user return to the outgroup from a later step, unless the caller has ruled that out.
  // The outgroup step itself enables both commands regardless.
  auto outgroupLive = [&] {
    if (!CanSetOutgroup) return;
    live(TWizardCommand::SpecifyOutgroupTaxa);
    live(TWizardCommand::SpecifyOutgroupTE);
  };
  v.HasActivePanel = true;
  switch (Step) {
    case ttpsLoadSeqData:
      v.Done[0] = 0;
      v.ActivePanel = TWizardPanel::LoadSeqData;
      live(TWizardCommand::LoadSeqData);
      v.Status = "Ready to load a sequence data file";
      break;
    case ttpsLoadTree:
      v.Done[0] = 1;
      v.ActivePanel = TWizardPanel::LoadTree;
      live(TWizardCommand::LoadTree);
      v.Status = "Ready to load a tree file";
      break;
    case ttpsDoOutgroup:
      v.Done[1] = 1;
      v.ActivePanel = TWizardPanel::Outgroup;
      live(TWizardCommand::SpecifyOutgroupTaxa);
      live(TWizardCommand::SpecifyOutgroupTE);
      v.Status = "Ready to select the outgroup taxa";
      break;
    case ttpsDoCalibrations:
      v.Done[2] = 1;
      v.ActivePanel = TWizardPanel::Calibrations;
      live(TWizardCommand::SpecifyCalibrations);
      live(TWizardCommand::Skip);
      outgroupLive();
      v.Status = Target == ctLeafNode ? "Ready to specify the sampling times (tip dates) of the taxa"
                                      : "Ready to specify divergence time calibration constraints";
      break;
    case ttpsDoSettings:
      // The step before the settings: Ratelink's outgroup, the calibrations;
      // EP sets its options straight after the tree, its outgroup still to
      // come unless given already.
      if (Type == ttaEP)
        v.Done[2] = OutgroupGiven ? 1 : 0;
      else
        v.Done[Type == ttaRatelink ? 2 : 3] = 1;
      v.ActivePanel = TWizardPanel::Settings;
      live(TWizardCommand::AnalysisPreferences);
      outgroupLive();
      v.Status = "Ready to select analysis settings";
      break;
    case ttpsLaunchAnalysis:
      v.Done[4] = 1;
      v.HasActivePanel = false;
      live(TWizardCommand::LaunchAnalysis);
      outgroupLive();
      v.Status = "Ready to launch analysis";
      break;
    default:
      v.HasActivePanel = false;
  }
  // Every step after the tree's needs the tree: a step the wizard passes
  // over (an outgroup the data already have) leaves the tree's mark unset.
  const bool noCalibrations = Type == ttaRatelink || Type == ttaEP;
  // For a rate correlation launch, the switch sets mark 4 and these lines set 1 and 2, while 3
  // stays -1 because that run has no calibrations. An EP run at its outgroup step gets 1 and 4, as
  // its options are already behind it.
  if (Step == ttpsDoOutgroup || Step == ttpsDoCalibrations || Step == ttpsDoSettings || Step == ttpsLaunchAnalysis)
    v.Done[1] = 1;
  if ((Step == ttpsDoSettings && Type != ttaEP) || Step == ttpsLaunchAnalysis) v.Done[2] = 1;
  if (Type == ttaEP && Step == ttpsDoOutgroup) v.Done[4] = 1;
  if (Step == ttpsLaunchAnalysis && !noCalibrations) v.Done[3] = 1;
  return v;
}

TStringList OutgroupOfBranch(const TTreeData& Tree, const TStringList& Names, int32_t Node) {
  TStringList taxa;
  const int32_t n = Tree.NoOfOTUs();
  // A rooted binary tree of n taxa has 2n - 1 nodes. With 4 taxa, 0 to 3 are taxa, 4 to 6 are
  // inner nodes, and 7 is refused.
  if (Node < 0 || Node >= 2 * n - 1 || n == 0) return taxa;
  // An explicit stack replaces recursion, so a deep tree cannot exhaust the call stack. The second
  // child is popped first, so the names do not come in index order.
  std::vector<int32_t> stack{Node};
  while (!stack.empty()) {
    const int32_t v = stack.back();
    stack.pop_back();
    if (v < n) {
      if (v < Names.Count()) taxa.Add(Names[v]);
    } else {
      stack.push_back(Tree.GetNode(v - n).des1);
      stack.push_back(Tree.GetNode(v - n).des2);
    }
  }
  // An outgroup must leave some taxa for the ingroup, so a clade that holds them all counts as no
  // choice.
  if (taxa.Count() >= n) taxa.Clear();
  return taxa;
}

TTtProcessStep WizardFirstStep(TDiviZezoWizardMode Mode, bool HasSequenceData) {
  if (Mode == ttwmSeqData && !HasSequenceData) return ttpsLoadSeqData;
  return ttpsLoadTree;
}

}  // namespace zova
