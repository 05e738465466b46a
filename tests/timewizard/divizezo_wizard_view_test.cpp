// The wizard window's rules without the window: panels and captions of
// each run, the live commands of each step, the first step, and the
// outgroup a chosen branch stands for.

#include "timewizard/divizezo_wizard_view.h"

#include <gtest/gtest.h>

#include <set>

#include "trees/tree_list.h"

namespace zova {
namespace {

using P = TWizardPanel;
using C = TWizardCommand;

TEST(WizardView, EachRunHasItsPanelsInItsOrder) {
  struct TCase {
    TDiviZezoWizardMode Mode;
    TDiviZezoAnalysis Type;
    TCalibrationTarget Target;
    std::vector<P> Panels;
    const char* Caption;
    const char* SettingsLabel;
  } cases[] = {
      {ttwmSeqData,
       ttaVelocron,
       ctInternalNode,
       {P::LoadSeqData, P::LoadTree, P::Outgroup, P::Calibrations, P::Settings, P::Launch},
       "Divergence Timing",
       "Choose Analysis Settings"},
      {ttwmBlens,
       ttaVelocron,
       ctLeafNode,
       {P::LoadTree, P::Outgroup, P::Calibrations, P::Settings, P::Launch},
       "Tip Dating",
       "Set Max Rate Ratio"},
      {ttwmBlens,
       ttaRatelink,
       ctInternalNode,
       {P::LoadTree, P::Outgroup, P::Settings, P::Launch},
       "Rate Correlation Test",
       "Set Max Rate Ratio"},
      {ttwmSeqData,
       ttaEP,
       ctInternalNode,
       {P::LoadSeqData, P::LoadTree, P::Settings, P::Outgroup, P::Launch},
       "Evolutionary Probabilities",
       "Choose Analysis Settings"},
      {ttwmVelocronCalibrations,
       ttaVelocron,
       ctInternalNode,
       {P::LoadTree, P::Outgroup, P::Calibrations, P::Launch},
       "Divergence Timing",
       "Choose Analysis Settings"},
  };
  for (const TCase& c : cases) {
    const TDiviZezoWizardLayout l = WizardLayoutOf(c.Mode, c.Type, c.Target);
    EXPECT_EQ(l.Panels, c.Panels) << c.Caption;
    EXPECT_EQ(l.Caption, c.Caption);
    EXPECT_EQ(l.SettingsLabel, c.SettingsLabel) << c.Caption;
    EXPECT_EQ(l.ShowExecute, c.Mode != ttwmVelocronCalibrations);
  }
  EXPECT_EQ(WizardLayoutOf(ttwmVelocronCalibrations, ttaVelocron, ctInternalNode).Header,
            "Calibration Constraints Wizard");
  EXPECT_EQ(WizardLayoutOf(ttwmSeqData, ttaRatelink, ctInternalNode).HelpContext, 3098);
  // The divergence-time wizards open their own page, not the density dialog's,
  // and a wizard the page describes further down at its own section.
  const struct {
    TDiviZezoWizardMode Mode;
    TCalibrationTarget Target;
    const char* Keyword;
  } pages[] = {
      {ttwmSeqData, ctInternalNode, "Time_Tree_Wizard.htm"},
      {ttwmSeqData, ctLeafNode, "Time_Tree_Wizard.htm#tip-dating-wizard"},
      {ttwmVelocronCalibrations, ctInternalNode, "Time_Tree_Wizard.htm#calibration-constraints-wizard"},
  };
  for (const auto& p : pages) {
    const TDiviZezoWizardLayout l = WizardLayoutOf(p.Mode, ttaVelocron, p.Target);
    EXPECT_EQ(l.HelpContext, 0);
    EXPECT_EQ(l.HelpKeyword, p.Keyword);
  }
}

TEST(WizardView, EachStepHasItsLiveCommandsAndStatus) {
  const auto data = WizardStepViewOf(ttpsLoadSeqData, ttaVelocron, true);
  EXPECT_TRUE(data.IsLive(C::LoadSeqData));
  EXPECT_FALSE(data.IsLive(C::LoadTree));
  EXPECT_EQ(data.Status, "Ready to load a sequence data file");
  const auto calibrations = WizardStepViewOf(ttpsDoCalibrations, ttaVelocron, true);
  for (C c : {C::SpecifyCalibrations, C::Skip, C::SpecifyOutgroupTaxa, C::SpecifyOutgroupTE})
    EXPECT_TRUE(calibrations.IsLive(c));
  EXPECT_EQ(calibrations.Status, "Ready to specify divergence time calibration constraints");
  // A tip-dating run asks for its sampling times, not for calibrations.
  EXPECT_EQ(WizardStepViewOf(ttpsDoCalibrations, ttaVelocron, true, ctLeafNode).Status,
            "Ready to specify the sampling times (tip dates) of the taxa");
  // A Tree Explorer's outgroup, once set, stays.
  const auto launch = WizardStepViewOf(ttpsLaunchAnalysis, ttaVelocron, false);
  EXPECT_TRUE(launch.IsLive(C::LaunchAnalysis));
  EXPECT_FALSE(launch.IsLive(C::SpecifyOutgroupTaxa));
  EXPECT_EQ(launch.Status, "Ready to launch analysis");
  // Ratelink has no calibrations: its settings follow the outgroup, which
  // they mark done; the divergence-time settings follow the calibrations.
  EXPECT_EQ(WizardStepViewOf(ttpsDoSettings, ttaRatelink, true).Done[2], 1);
  EXPECT_EQ(WizardStepViewOf(ttpsDoSettings, ttaVelocron, true).Done[3], 1);
  // EP sets its options before its outgroup (marks: data, tree, outgroup,
  // calibrations, settings): at the settings the outgroup box stays empty,
  // at the outgroup the settings box is ticked.
  EXPECT_EQ(WizardStepViewOf(ttpsDoSettings, ttaEP, true).Done, (std::array<int8_t, 5>{-1, 1, 0, -1, -1}));
  EXPECT_EQ(WizardStepViewOf(ttpsDoOutgroup, ttaEP, true).Done, (std::array<int8_t, 5>{-1, 1, -1, -1, 1}));
  EXPECT_EQ(WizardStepViewOf(ttpsLaunchAnalysis, ttaEP, true).Done, (std::array<int8_t, 5>{-1, 1, 1, -1, 1}));
  // Past the tree every step marks it loaded: with an outgroup the data
  // already give, the wizard goes from the tree straight to the
  // calibrations, and the tree's box stayed unticked.
  for (TTtProcessStep later : {ttpsDoOutgroup, ttpsDoCalibrations, ttpsDoSettings, ttpsLaunchAnalysis}) {
    SCOPED_TRACE(static_cast<int>(later));
    EXPECT_EQ(WizardStepViewOf(later, ttaVelocron, true).Done[1], 1);
  }
  EXPECT_EQ(WizardStepViewOf(ttpsLoadTree, ttaVelocron, true).Done[1], -1);
  // A launch marks every earlier step, a calibration step only where there is one.
  EXPECT_EQ(WizardStepViewOf(ttpsLaunchAnalysis, ttaVelocron, true).Done, (std::array<int8_t, 5>{-1, 1, 1, 1, 1}));
  EXPECT_EQ(WizardStepViewOf(ttpsLaunchAnalysis, ttaEP, true).Done[3], -1);
  EXPECT_EQ(WizardFirstStep(ttwmSeqData, false), ttpsLoadSeqData);
  EXPECT_EQ(WizardFirstStep(ttwmSeqData, true), ttpsLoadTree);
  EXPECT_EQ(WizardFirstStep(ttwmBlens, false), ttpsLoadTree);
}

TEST(WizardView, ABranchStandsForTheTaxaOfItsClade) {
  TTreeList list;
  ASSERT_TRUE(list.ImportFromNewick("((a:1,b:1):1,(c:1,(d:1,e:1):1):1);"));
  const TTreeData& tree = *list.Items(0);
  const TStringList names = list.OTUNameList();
  // A leaf is its own outgroup.
  EXPECT_EQ(OutgroupOfBranch(tree, names, names.IndexOf("c")).Text(), "c\n");
  // The inner nodes but the root stand for the tree's three clades.
  std::set<std::string> clades;
  for (int32_t node = 5; node < 9; ++node) {
    TStringList taxa = OutgroupOfBranch(tree, names, node);
    taxa.Sort();
    if (!taxa.IsEmpty()) clades.insert(taxa.CommaText());
  }
  EXPECT_EQ(clades, (std::set<std::string>{"a,b", "c,d,e", "d,e"}));
  EXPECT_TRUE(OutgroupOfBranch(tree, names, -1).IsEmpty());
  EXPECT_TRUE(OutgroupOfBranch(tree, names, 99).IsEmpty());
}

}  // namespace
}  // namespace zova
