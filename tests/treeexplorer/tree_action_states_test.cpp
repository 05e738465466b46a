/*
 * Checks the rules that decide which tree window commands are visible, enabled and checked, along
 * with the text lookups for method names and divizezo kinds. Each rule test starts from one set of
 * facts describing a bootstrapped neighbor-joining result, changes a few of them, runs the update
 * and init passes and reads the resulting states by element id. Tables hold the single-change
 * cases and the multi-step scenarios. The tests about memory between passes call the two passes
 * directly on one states object, because some rules read what an earlier pass left there. The last
 * tests cover the update timing decision and the name functions, which need no facts at all.
 */
#include "treeexplorer/tree_action_states.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "treeexplorer/tree_view_names.h"

namespace zova {
namespace {

// A traditional tree with branch lengths and support values in the original
// box of a neighbor-joining result with bootstrap replicates.
TTreeActionFacts NJBootstrapFacts() {
  // This is the baseline that the table cases and scenarios alter. A case with an empty change
  // therefore tests these values as they stand, and changing one here can shift the expected
  // result of many rows at once.
  TTreeActionFacts f;
  f.CurrentBox = TCurrentBox::Ori;
  f.SelectedTab = TSelectedTab::Ori;
  // With tabs present, the branch length rule looks at the selected tab. The case without tabs
  // sets this to 0 to bypass that.
  f.TabCount = 2;
  f.HasAnalysisInfo = true;
  f.InitialUsrOperation = dtdoNJTree;
  f.NoOfSeqs = 15;
  f.NoOfReps = 100;
  f.HasBranchLengths = f.HasNonZeroBranchLength = true;
  f.HasStatistics = true;
  f.HoldsConsensus = true;
  // A single tree is enough to keep the export of all trees disabled. The cases for that command
  // raise the count to 5 and then choose the index: 0 means the consensus is shown and the command
  // stays off, 2 means one of the trees is shown and it comes on.
  f.NoOfTrees = 1;
  f.TreeIndex = 1;
  f.HasSequenceData = true;
  f.CaptionViewerExists = true;
  f.CaptionPanelVisible = true;
  return f;
}

// Runs both passes over new states, update first and init second, so the result depends on the
// facts alone. A test that cares about what survives from an earlier pass must keep its own states
// object instead of calling this.
TTreeActionStates RunRules(const TTreeActionFacts& f) {
  TTreeActionStates s;
  UpdateTreeActionStates(f, s);
  InitTreeActionStates(f, s);
  return s;
}

TEST(TreeActionStates, EveryElementHasItsWindowName) {
  // Walks the ids by number, so an element added to the enumeration without a name fails here, and
  // the streamed index tells which one it is.
  for (int i = 0; i < TreeActionCount; ++i) EXPECT_FALSE(TreeActionName(static_cast<TTreeActionId>(i)).empty()) << i;
  EXPECT_EQ(TreeActionName(taN2), "N2");
  EXPECT_EQ(TreeActionName(taDisplayNetBootstrapAction), "DisplayNetBootstrapAction");
  EXPECT_EQ(TreeActionName(taActionRootOnBranch), "ActionRootOnBranch");
  // The scale bar has both a side panel checkbox and a menu action. The two ids must not be
  // confused, as only the checkbox counts as a panel element.
  EXPECT_TRUE(IsSidePanelElement(taScaleBarChbox));
  EXPECT_FALSE(IsSidePanelElement(taActionScaleBarDisplay));
}

// One row of the rule table: a change to the baseline facts, the element it affects and whether
// that element must then be enabled. Visibility and check marks are not covered by these rows.
struct TRuleCase {
  const char* Name;
  std::function<void(TTreeActionFacts&)> Change;
  TTreeActionId Element;
  bool Enabled;
};

// Many rows come in pairs, one where the rule refuses and one where it allows, so a rule that is
// stuck on one answer fails at least one of the two.
TEST(TreeActionStates, EnablingRulesFollowTheTreeAndTheWindow) {
  const TRuleCase cases[] = {
      {"radiation: no condensed tree", [](auto& f) { f.TreeStyle = tsRadiation; }, taActionCondensed, false},
      {"radiation: no consensus tree", [](auto& f) { f.TreeStyle = tsRadiation; }, taActionConsensus, false},
      {"radiation: no node ids", [](auto& f) { f.TreeStyle = tsRadiation; }, taActionNodeIdsDisplay, false},
      {"radiation: no linearizing", [](auto& f) { f.TreeStyle = tsRadiation; }, taActionLinearized, false},
      {"radiation: no auto size", [](auto& f) { f.TreeStyle = tsRadiation; }, taActionVertAutoSize, false},
      {"circle keeps consensus", [](auto& f) { f.TreeStyle = tsCircle; }, taActionConsensus, true},
      {"UPGMA cannot be rerooted", [](auto& f) { f.InitialUsrOperation = dtdoUPGMATree; }, taActionRootOnBranch, false},
      {"linearized cannot be rerooted", [](auto& f) { f.Linearized = true; }, taActionRootOnBranch, false},
      {"Quenby cannot be rerooted", [](auto& f) { f.IsQuenbyAnalysis = true; }, taActionRootOnBranch, false},
      {"time tree box cannot be rerooted", [](auto& f) { f.CurrentBox = TCurrentBox::Velocron; }, taActionRootOnBranch,
       false},
      {"an ordinary tree can be rerooted", [](auto&) {}, taActionRootOnBranch, true},
      {"session trees never offer divizezo", [](auto& f) { f.FromSessionFile = true; }, taActionVelocron, false},
      {"file trees never offer divizezo", [](auto& f) { f.VelocronUnavailable = true; }, taActionVelocron, false},
      {"zero lengths offer no divizezo", [](auto& f) { f.HasNonZeroBranchLength = false; }, taActionVelocron, false},
      {"bootstrap box offers no divizezo", [](auto& f) { f.CurrentBox = TCurrentBox::Boot; }, taActionVelocron, false},
      {"divizezo from an ordinary tree", [](auto&) {}, taActionVelocron, true},
      {"session trees: no summary export", [](auto& f) { f.FromSessionFile = true; }, taActionExportAnalysisSummary,
       false},
      {"no descriptor: no summary export", [](auto& f) { f.HasAnalysisInfo = false; }, taActionExportAnalysisSummary,
       false},
      {"summary export of a result", [](auto&) {}, taActionExportAnalysisSummary, true},
      {"bootstrap consensus tab: lengths only with an ML analyzer",
       [](auto& f) { f.SelectedTab = TSelectedTab::BootConsensus; }, taActionBranchLengthDisplay, false},
      {"bootstrap consensus tab of an ML result",
       [](auto& f) {
         // The only difference from the row before is the analyzer, which shows that on this tab
         // the analyzer decides, even though the baseline has branch lengths.
         f.SelectedTab = TSelectedTab::BootConsensus;
         f.MLAnalyzerExists = true;
       },
       taActionBranchLengthDisplay, true},
      {"parsimony without computed lengths hides them",
       [](auto& f) {
         // Both facts are needed: the first says that ancestral state data exists, the second that
         // it carries no lengths. The baseline's own branch lengths do not override this.
         f.AncStateDataExists = true;
         f.AncStateDataHasBranchLengths = false;
       },
       taActionBranchLengthDisplay, false},
      {"no tabs: lengths shown", [](auto& f) { f.TabCount = 0; }, taActionBranchLengthDisplay, true},
      {"stats range with replicates", [](auto&) {}, taActionStatsRangeDisplay, true},
      {"stats range not for the interior-branch test", [](auto& f) { f.TreePackHasCPTest = true; },
       taActionStatsRangeDisplay, false},
      {"stats range of a file tree follows its deviations",
       [](auto& f) {
         // Clearing the analysis info makes the rule turn from the replicate count, which is still
         // 100 here, to the standard deviation flag. The next row leaves that flag unset and
         // expects the command to be off.
         f.HasAnalysisInfo = false;
         f.HasStatsStdDev = true;
       },
       taActionStatsRangeDisplay, true},
      {"stats range of a file tree without deviations", [](auto& f) { f.HasAnalysisInfo = false; },
       taActionStatsRangeDisplay, false},
      {"one tree: no export of all trees", [](auto&) {}, taActionExportAllTrees, false},
      {"consensus shown: no export of all trees",
       [](auto& f) {
         f.NoOfTrees = 5;
         f.TreeIndex = 0;
       },
       taActionExportAllTrees, false},
      {"several trees: export all",
       [](auto& f) {
         f.NoOfTrees = 5;
         f.TreeIndex = 2;
       },
       taActionExportAllTrees, true},
      {"scaling not on the bootstrap box", [](auto& f) { f.CurrentBox = TCurrentBox::Boot; }, taActionTopology, false},
      {"scaling from a branch-length function",
       [](auto& f) {
         // The baseline lengths are removed first, so that the branch length function is the only
         // thing left that can enable scaling.
         f.HasBranchLengths = false;
         f.BLenFuncSet = true;
       },
       taActionTopology, true},
      {"subtree options need a focused node", [](auto&) {}, taActionSubtreeOption, false},
      {"subtree options on a focused node", [](auto& f) { f.FocusedNonRootNode = true; }, taActionSubtreeOption, true},
      {"caption copy follows the panel", [](auto& f) { f.CaptionPanelVisible = false; }, taCaptionCopyToClipboardAction,
       false},
      {"caption print follows the panel", [](auto& f) { f.CaptionPanelVisible = false; }, taCaptionPrintAction, false},
      {"root on outgroup needs an outgroup", [](auto&) {}, taActionRootByOutgroup, false},
      {"root on outgroup", [](auto& f) { f.HasOutgroup = true; }, taActionRootByOutgroup, true},
      {"midpoint needs lengths", [](auto& f) { f.HasBranchLengths = false; }, taActionRootOnMidpoint, false},
      {"times font only on time trees", [](auto&) {}, taActionTimesFont, false},
      {"data coverage needs sequence data", [](auto& f) { f.HasSequenceData = false; }, taActionDataCoverageDisplay,
       false},
      {"data coverage of a result", [](auto&) {}, taActionDataCoverageDisplay, true},
      {"gene-dup search on the original tree", [](auto&) {}, taActionLaunchGeneDupsSearch, true},
      {"gene-dup search not twice", [](auto& f) { f.IsGeneDupsResult = true; }, taActionLaunchGeneDupsSearch, false},
      {"mean BCL for little bootstraps",
       [](auto& f) {
         f.IsSubsampling = true;
         f.IsNbsTree = true;
       },
       taDisplayNetBootstrapAction, true},
  };
  // Each row gets its own copy of the baseline, so changes never leak from one row to the next and
  // the order of rows does not matter.
  for (const auto& c : cases) {
    TTreeActionFacts f = NJBootstrapFacts();
    c.Change(f);
    EXPECT_EQ(RunRules(f)[c.Element].Enabled, c.Enabled) << c.Name;
  }
}

// A run of changes to the facts of one window, each followed by what the
// rules must then show: Field of Element is Value.
struct TStateCheck {
  TTreeActionId Element;
  // A pointer to a member of the element state, so one check type can test visibility, enabling or
  // the check mark.
  bool TTreeElementState::*Field;
  bool Value;
  // Extra text for the failure message only. It takes no part in the comparison.
  const char* Why = "";
};
// The change is applied to the facts left by the steps before it, so a step lists only what
// differs from the previous one.
struct TScenarioStep {
  std::function<void(TTreeActionFacts&)> Change;
  std::vector<TStateCheck> Checks;
};
struct TScenario {
  const char* Name;
  std::vector<TScenarioStep> Steps;
};

// Short names for the three member pointers keep the scenario tables readable.
constexpr bool TTreeElementState::*IsVisible = &TTreeElementState::Visible;
constexpr bool TTreeElementState::*IsEnabled = &TTreeElementState::Enabled;
constexpr bool TTreeElementState::*IsChecked = &TTreeElementState::Checked;

TEST(TreeActionStates, TimeTreeAndGeneDuplicationCommandsFollowTheirTree) {
  const TScenario scenarios[] = {
      {"time tree commands need a calibrated divizezo on its tab",
       {{[](auto& f) {
           // The window is on a time tree and its tab, but a time factor of 0 means it is not
           // calibrated. The time scale toggle is then visible yet disabled, while recalibrating
           // is already possible, since that is how a factor can be obtained.
           f.CurrentBox = TCurrentBox::Velocron;
           f.SelectedTab = TSelectedTab::Velocron;
           f.VelocronHasTrees = true;
           f.IsTimingAnalysis = true;
           f.TimeFactor = 0;
         },
         {{taToggleTimescaleAction, IsVisible, true},
          {taToggleTimescaleAction, IsEnabled, false, "no time factor"},
          {taActionHideOverlappingDivTimes, IsEnabled, false, "uncalibrated"},
          {taActionRecalibrateDivizezo, IsEnabled, true},
          {taActionTimesFont, IsEnabled, true}}},
        {[](auto& f) {
           // Box and tab are still those of the first step. Giving both time factors a non-zero
           // value, here 0.5, is what turns the time commands on.
           f.TimeFactor = 0.5;
           f.VelocronTimeFactor = 0.5;
           f.HideOverlappingDivTimes = true;
         },
         {{taToggleTimescaleAction, IsEnabled, true},
          {taActionHideOverlappingDivTimes, IsEnabled, true},
          {taActionHideOverlappingDivTimes, IsChecked, true, "the box hides overlapping times"},
          {taActionDisplayDivergenceTimes, IsEnabled, true}}},
        {[](auto& f) { f.HideOverlappingDivTimes = false; },
         {{taActionHideOverlappingDivTimes, IsChecked, false, "the box shows every time"}}},
        {[](auto& f) {
           // Tab and box move back together while the timing analysis remains. Divergence times
           // therefore stay visible but become disabled, which separates the rule for showing from
           // the rule for enabling.
           f.SelectedTab = TSelectedTab::Ori;
           f.CurrentBox = TCurrentBox::Ori;
         },
         {{taToggleTimescaleAction, IsEnabled, false},
          {taActionRecalibrateDivizezo, IsEnabled, false},
          {taActionDisplayDivergenceTimes, IsEnabled, false},
          {taActionDisplayDivergenceTimes, IsVisible, true}}},
        {[](auto& f) {
           // With the analysis and its trees gone the commands are hidden altogether, not just
           // disabled.
           f.IsTimingAnalysis = false;
           f.VelocronHasTrees = false;
         },
         {{taToggleTimescaleAction, IsVisible, false}, {taActionDisplayDivergenceTimes, IsVisible, false}}}}},
      {"gene duplication trees show their own commands",
       {{[](auto& f) {
           // No speciation fact is set, so the speciation markers stay disabled beside the enabled
           // duplication markers. The search launch is off as well, although the result flag used
           // in the rule table is not set here.
           f.IsGeneDupsTree = true;
           f.HasGeneDups = true;
           f.ShowGeneDupMarkers = true;
         },
         {{taActionDisplayGeneDupMarkers, IsVisible, true},
          {taActionDisplayGeneDupMarkers, IsEnabled, true},
          {taActionDisplayGeneDupMarkers, IsChecked, true},
          {taActionDisplaySpeciationMarkers, IsEnabled, false},
          {taActionSearchGeneDups, IsVisible, true},
          {taN2, IsVisible, true},
          {taActionLaunchGeneDupsSearch, IsEnabled, false}}},
        {[](auto& f) { f.IsGeneDupsTree = false; },
         {{taActionDisplayGeneDupMarkers, IsVisible, false},
          {taActionSearchGeneDups, IsVisible, false},
          {taN2, IsVisible, false},
          {taActionDisplaySpeciesNames, IsEnabled, false}}}}},
  };
  // Facts build up over the steps of one scenario and start again from the baseline for the next.
  // The states are made new at every step, so each check reflects the facts and not leftovers of
  // the step before.
  for (const TScenario& scenario : scenarios) {
    TTreeActionFacts f = NJBootstrapFacts();
    for (size_t step = 0; step < scenario.Steps.size(); ++step) {
      scenario.Steps[step].Change(f);
      const TTreeActionStates s = RunRules(f);
      for (const TStateCheck& c : scenario.Steps[step].Checks)
        EXPECT_EQ(s[c.Element].*c.Field, c.Value)
            << scenario.Name << ", step " << step + 1 << ": " << TreeActionName(c.Element) << " " << c.Why;
    }
  }
}

// The window keeps its states from pass to pass: what the rooting-only mode
// (a gene-duplication wizard on the window's tree) took away comes back in
// the first pass after the mode ends, as it was before.
TEST(TreeActionStates, TheRootingOnlyModeGivesBackWhatItTookWhenItEnds) {
  // These commands must all be visible and enabled before the mode starts, otherwise the test
  // could not tell a restored state from one that was never taken away.
  const TTreeActionId taken[] = {taActionTopology,  taActionRadial,        taActionCircular,
                                 taActionConsensus, taActionSubtreeOption, taDisplayTaxaNamesAction};
  TTreeActionFacts f = NJBootstrapFacts();
  // Without a focused node the subtree options would be disabled from the start and the check of
  // the starting state would fail.
  f.FocusedNonRootNode = true;
  TTreeActionStates s;
  UpdateTreeActionStates(f, s);
  InitTreeActionStates(f, s);
  // A full copy taken before the mode begins, so the final comparison is with real earlier values
  // and not with a fixed expectation.
  const TTreeActionStates before = s;
  for (TTreeActionId id : taken) EXPECT_TRUE(before[id].Visible && before[id].Enabled) << TreeActionName(id);

  f.JustRootingATree = true;
  // Only the update pass runs while the mode is on, and it works on the kept states. A new states
  // object would not show whether the rules can undo their own changes.
  UpdateTreeActionStates(f, s);
  for (TTreeActionId id :
       {taActionTopology, taActionRadial, taActionCircular, taActionConsensus, taActionSubtreeOption})
    EXPECT_FALSE(s[id].Visible) << TreeActionName(id);
  // Taxa names are checked for being disabled only, unlike the commands above, which are hidden.
  // The circular style is both hidden and disabled.
  EXPECT_FALSE(s[taDisplayTaxaNamesAction].Enabled);
  EXPECT_FALSE(s[taActionCircular].Enabled);

  f.JustRootingATree = false;
  UpdateTreeActionStates(f, s);
  InitTreeActionStates(f, s);
  for (TTreeActionId id : taken) {
    EXPECT_EQ(s[id].Visible, before[id].Visible) << TreeActionName(id);
    EXPECT_EQ(s[id].Enabled, before[id].Enabled) << TreeActionName(id);
  }
  // The circular style waits while the window places calibrations.
  f.CanReroot = false;
  // One update pass is enough, and only the enabled flag changes. The style remains visible,
  // unlike in the rooting-only mode, where it is hidden too.
  UpdateTreeActionStates(f, s);
  EXPECT_TRUE(s[taActionCircular].Visible);
  EXPECT_FALSE(s[taActionCircular].Enabled);
}

TEST(TreeActionStates, ChecksFollowTheBoxAndKeepWhatTheRulesDoNotSet) {
  TTreeActionFacts f = NJBootstrapFacts();
  // These facts say what the box currently draws, and the check marks must mirror them. Branch
  // styles exclude each other, so the rectangular style must be unchecked while the curved one is
  // set.
  f.ShowStats = true;
  f.ShowBLen = true;
  f.BranchStyle = bsCurved;
  TTreeActionStates s = RunRules(f);
  EXPECT_TRUE(s[taActionBranchInfoDisplay].Checked);
  EXPECT_TRUE(s[taActionBranchLengthDisplay].Checked);
  EXPECT_TRUE(s[taActionCurved].Checked);
  EXPECT_FALSE(s[taActionRectangular].Checked);

  // A check mark is shown only on an enabled command.
  f.TreeStyle = tsCircle;
  // The show flags and the curved branch style keep their values, so the check marks lost here are
  // lost through the circle style alone. The check moves to the circular command.
  s = RunRules(f);
  EXPECT_FALSE(s[taActionBranchInfoDisplay].Checked);
  EXPECT_TRUE(s[taActionCircular].Checked);
  EXPECT_FALSE(s[taActionCurved].Checked);

  // "Display Caption in New Window" keeps its check mark when the tab has no
  // caption window, and follows the window when it has one.
  s[taCaptionShowInNewWindowAction].Checked = true;
  // Up to here the caption window fact has not been set, which differs from being false: unset
  // leaves the earlier mark alone, while the explicit false below clears it.
  UpdateTreeActionStates(f, s);
  EXPECT_TRUE(s[taCaptionShowInNewWindowAction].Checked);
  f.CaptionWindowVisible = false;
  UpdateTreeActionStates(f, s);
  EXPECT_FALSE(s[taCaptionShowInNewWindowAction].Checked);

  // Midpoint rooting loses its check mark when it cannot run.
  s[taActionRootOnMidpoint].Checked = true;
  f.HasBranchLengths = false;
  // The init pass is the one that clears this mark, so the test calls it directly on the kept
  // states.
  InitTreeActionStates(f, s);
  EXPECT_FALSE(s[taActionRootOnMidpoint].Checked);
}

TEST(TreeActionStates, RulesReadTheStateAnEarlierRuleOrTheLastPassLeft) {
  // The site-coverage display type follows the data-coverage action, whose
  // rule comes later: the first pass offers what the previous pass left.
  TTreeActionFacts f = NJBootstrapFacts();
  TTreeActionStates s;
  // Seeds the state as if an earlier pass had disabled the action. In the first pass the site
  // coverage offer reads this false value, then the later rule enables the action. The second pass
  // reads true and makes the offer. Reordering the two rules would change the first result.
  s[taActionDataCoverageDisplay].Enabled = false;
  UpdateTreeActionStates(f, s);
  EXPECT_FALSE(s.OfferSiteCoverage);
  EXPECT_TRUE(s[taActionDataCoverageDisplay].Enabled);
  UpdateTreeActionStates(f, s);
  EXPECT_TRUE(s.OfferSiteCoverage);
  // Frequency follows the support action set earlier in the same pass.
  EXPECT_TRUE(s.OfferFrequency);
  // The format cut-off item follows the condensed and consensus actions.
  f.HasStatistics = false;
  // Both facts are cleared because the cut-off item depends on two commands, and either one left
  // enabled could keep it available.
  f.HoldsConsensus = false;
  UpdateTreeActionStates(f, s);
  EXPECT_FALSE(s[taFormatCuttoffItem].Enabled);
}

TEST(TreeActionStates, UpdatesWaitHalfASecondAndSuspendWithoutATree) {
  // Each row gives the inputs of one decision and its expected step. Loading and closing lead to a
  // skip even after 5000 ms. The limit is inclusive: 499 ms skips and 500 ms applies. Past the
  // limit, a lacking tree or a refresh in progress suspends the updates.
  struct {
    bool Loading, Closing;
    int64_t Ms;
    bool HasTree, Refreshing;
    TActionUpdateStep Step;
  } cases[] = {
      {false, false, 0, true, false, TActionUpdateStep::Skip},
      {false, false, 499, true, false, TActionUpdateStep::Skip},
      {false, false, 500, true, false, TActionUpdateStep::Apply},
      {true, false, 5000, true, false, TActionUpdateStep::Skip},
      {false, true, 5000, true, false, TActionUpdateStep::Skip},
      {false, false, 5000, false, false, TActionUpdateStep::Suspend},
      {false, false, 5000, true, true, TActionUpdateStep::Suspend},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DecideActionUpdate(c.Loading, c.Closing, c.Ms, c.HasTree, c.Refreshing), c.Step) << c.Ms;
}

TEST(TreeViewNames, MethodSuffixesTypesAndTheLikelihoodFlag) {
  EXPECT_EQ(TreeViewMethodStr(dtdoNJTree), " - NJ Tree");
  EXPECT_EQ(TreeViewMethodStr(dtdoMPInferAncSeq), "- MP Ancestral Seqs");
  EXPECT_EQ(TreeViewMethodStr(dtdoLbsTiming), " - Velocron LBS");
  EXPECT_EQ(TreeViewMethodStr(dtdoPairwiseDist), "");
  // No method at all is valid input and gives an empty suffix, like a method that has none.
  EXPECT_EQ(TreeViewMethodStr(std::nullopt), "");
  // Every non-empty suffix but one begins with " - ".
  for (int k = 0; k < static_cast<int>(EnumMemberCount<TDistTreeDlgOption>); ++k) {
    const auto kind = static_cast<TDistTreeDlgOption>(k);
    const std::string s = TreeViewMethodStr(kind);
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test.
    if (!s.empty() && kind != dtdoMPInferAncSeq) EXPECT_EQ(s.rfind(" - ", 0), 0u) << s;
  }
  EXPECT_EQ(TreeViewAnalysisType(dtdoMLInferAncSeqQuenby), "Infer Ancestral Sequences (ML)");
  EXPECT_EQ(TreeViewAnalysisType(dtdoMPInferAncSeqQuenby), "Infer Ancestral Sequences with (MP)");
  EXPECT_EQ(TreeViewAnalysisType(dtdoVelocronML), "");
  EXPECT_EQ(TreeViewIsMLStr(dtdoMLPruvex), "true");
  EXPECT_EQ(TreeViewIsMLStr(dtdoMPTree), "false");
  EXPECT_EQ(TreeViewIsMLStr(std::nullopt), "false");
}

TEST(TreeViewNames, DivizezoKindsAndTheMidpointRule) {
  // When several kinds are present a single name is returned. In the cases here the local Velocron
  // kind wins over the main one, a strict clock kind wins over the main Velocron kind, and the
  // main strict clock wins over the local one.
  EXPECT_EQ(DivizezoTypeStr({}), "tttNone");
  EXPECT_EQ(DivizezoTypeStr({tttVelocronMain}), "tttVelocronMain");
  EXPECT_EQ(DivizezoTypeStr({tttVelocronMain, tttVelocronLocal}), "tttVelocronLocal");
  EXPECT_EQ(DivizezoTypeStr({tttVelocronMain, tttStrictClocksLocal}), "tttStrictClocksLocal");
  EXPECT_EQ(DivizezoTypeStr({tttStrictClocksLocal, tttStrictClocksMain}), "tttStrictClocksMain");
  EXPECT_TRUE(HoldsVelocronTree({tttVelocronLocal}));
  EXPECT_FALSE(HoldsVelocronTree({tttStrictClocksMain}));
  // Midpoint rooting is chosen for trees inferred by NJ or ML, and refused for the timing, user
  // tree length and gene duplication kinds below.
  EXPECT_TRUE(DecideRootOnMidpoint(dtdoNJTree));
  EXPECT_TRUE(DecideRootOnMidpoint(dtdoMLTree));
  EXPECT_FALSE(DecideRootOnMidpoint(dtdoVelocronML));
  EXPECT_FALSE(DecideRootOnMidpoint(dtdoVcdtBlens));
  EXPECT_FALSE(DecideRootOnMidpoint(dtdoMLComputeUserTreeBLens));
  EXPECT_FALSE(DecideRootOnMidpoint(dtdoGeneDupInference));
}

}  // namespace
}  // namespace zova
