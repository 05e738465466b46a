// The side panel's rules without widgets: the event lock, the display
// scale, the section order, the display-type lists, the included sites of
// the Ancestors section, the scale-bar spin edits, the small rules of the
// section controls and the search summary.

#include "treeexplorer/side_panel_rules.h"

#include <gtest/gtest.h>

#include "common/errors.h"
#include "treedraw/tree_box.h"
#include "treedraw/treebox_test_support.h"

namespace zova {
namespace {

// Locks are counted, so nested guards only unmute when the outermost one ends. After both guards
// close, one extra release takes the count below zero. The test then checks that this gives
// exactly one message, that the counter is back at 0, and that asking again neither locks nor
// reports a second time.
TEST(SideToolbarLock, NestsAndReportsANegativeCountOnce) {
  TSideToolbarLock lock;
  std::vector<std::string> reports;
  lock.OnDeveloperError = [&](const std::string& M) { reports.push_back(M); };
  EXPECT_FALSE(lock.SideToolbarEventsAreLocked());
  {
    TSideToolbarLockGuard outer(lock);
    {
      TSideToolbarLockGuard inner(lock);
      EXPECT_TRUE(lock.SideToolbarEventsAreLocked());
    }
    EXPECT_TRUE(lock.SideToolbarEventsAreLocked()) << "still muted until the outer block ends";
  }
  EXPECT_FALSE(lock.SideToolbarEventsAreLocked());
  // No guard is open here, so this release has no matching lock and takes the counter from 0 to
  // -1, the number quoted in the expected message.
  lock.IgnoreSideToolbarEvents(false);
  EXPECT_FALSE(lock.SideToolbarEventsAreLocked());
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0], "Developer error: side toolbar lock counter must be >= 0 but it is -1");
  EXPECT_EQ(lock.Count(), 0);
  EXPECT_FALSE(lock.SideToolbarEventsAreLocked());
  EXPECT_EQ(reports.size(), 1u);
}

TEST(SidePanelScale, HighResolutionStartsAboveAQuarter) {
  // 120 / 96 = 1.25, which is the boundary itself and still counts as normal resolution.
  EXPECT_DOUBLE_EQ(ScalingFactorOf(120, 96), 1.25);
  EXPECT_FALSE(IsHighDPIFactor(1.25));
  // The comparison has a tolerance: a factor above 1.25 by no more than rounding noise must not
  // switch the panel to its high-resolution form.
  EXPECT_FALSE(IsHighDPIFactor(1.25 + 1e-13));
  EXPECT_TRUE(IsHighDPIFactor(1.5));
  const TSidePanelMetrics one = ScaledSidePanelMetrics(1.0);
  EXPECT_EQ(one.ToolbarHeight, 22);
  EXPECT_EQ(one.LeftMargin, 20);
  // Sizes are multiplied by the factor: 22 * 1.5 = 33 and 20 * 1.5 = 30.
  const TSidePanelMetrics big = ScaledSidePanelMetrics(1.5);
  EXPECT_EQ(big.ToolbarHeight, 33);
  EXPECT_EQ(big.LeftMargin, 30);
  EXPECT_EQ(big.TopMargin, 6);
  EXPECT_EQ(big.SpacerHeight, 6);
  // A factor below 1 is treated as 1; plain scaling would give 22 * 0.75 = 16.5.
  EXPECT_EQ(ScaledSidePanelMetrics(0.75).ToolbarHeight, 22) << "never scaled down";
}

TEST(SidePanelSections, OrderPutsAncestorsWhereTheStatesAre) {
  using S = TSideSection;
  // Select Tree is hidden on purpose: it makes Tip Labels the section that Ancestors has to follow
  // in the second ordering below.
  const auto visible = [](S s) { return s != S::SelectTree && s != S::SubtreeImage; };
  // The first argument decides where Ancestors goes: with true it comes third, straight after
  // Times, and with false it moves down behind Tip Labels.
  const auto with = SideSectionOrder(true, visible);
  ASSERT_GE(with.size(), 4u);
  EXPECT_EQ(with[0], S::CommonlyUsed);
  EXPECT_EQ(with[1], S::Times);
  EXPECT_EQ(with[2], S::Ancestors);
  EXPECT_EQ(with[3], S::Tree);
  const auto without = SideSectionOrder(false, visible);
  // Gives a section's position in the list; a section that is absent gets the list's size, not -1.
  const auto at = [&](S s) { return std::find(without.begin(), without.end(), s) - without.begin(); };
  EXPECT_EQ(at(S::Ancestors), at(S::TipLabels) + 1) << "after Tip Labels when Select Tree is hidden";
  EXPECT_EQ(at(S::CollapseNodes), at(S::Ancestors) + 1);
  EXPECT_EQ(std::count(without.begin(), without.end(), S::SubtreeImage), 0);
  // Commonly Used does not depend on the predicate: it stays even when every section is refused.
  EXPECT_EQ(SideSectionOrder(false, [](S) { return false; }), std::vector<S>{S::CommonlyUsed});
  EXPECT_STREQ(SideSectionCaption(S::CollapseNodes), "Collapse/Expand Lineages");
  EXPECT_STREQ(SideSectionCaption(S::SubtreeMarkers), "Marker");
}

TEST(StatDisplayTypes, RemovingAddingAndChoosing) {
  TStatDisplayTypes node({"Site Coverage", "Node IDs"});
  // Selects "Node IDs" at index 1. Removing the entry before it shifts it to index 0, so the
  // selection has to follow the entry and not the old number.
  node.SetSelected(1);
  node.Remove("Site Coverage");
  EXPECT_EQ(node.Current(), "Node IDs") << "another entry's selection stays";
  node.Remove("Node IDs");
  EXPECT_TRUE(node.Items().empty());
  // An emptied list has no selection, and its current type reads as an empty string.
  EXPECT_EQ(node.Current(), "");
  TStatDisplayTypes boot({"Frequency", "Range"});
  boot.SetSelected(1);
  boot.Remove("Range");
  EXPECT_EQ(boot.Current(), "Frequency") << "removing the selected one selects the first";
  // Adding a type that is already listed changes nothing, so the count stays at 1.
  boot.Add("Frequency");
  EXPECT_EQ(boot.Items().size(), 1u);
  boot.Add("Range");
  EXPECT_TRUE(boot.SetCurrent("Range", TStatsSection::Bootstraps, false));
  EXPECT_EQ(boot.Current(), "Range");
  // "nothing" returns false in both sections, whereas a listed type returns true.
  EXPECT_FALSE(boot.SetCurrent("nothing", TStatsSection::Bootstraps, true));
  TStatDisplayTypes n2({"Site Coverage", "Node IDs"});
  // A true result does not prove that the selection moved: in the node section an unlisted type
  // also returns true, and the first entry stays selected.
  EXPECT_TRUE(n2.SetCurrent("Unknown", TStatsSection::Node, true)) << "an unknown type leaves the box";
  EXPECT_EQ(n2.Current(), "Site Coverage") << "and the selection";
  EXPECT_FALSE(n2.SetCurrent("nothing", TStatsSection::Node, true));
}

TEST(IncludedSites, TypedSitesStepTowardsTheValue) {
  TIncludedSites sites;
  sites.SetIncludedSites({3, 7, 12});
  // The argument is a zero-based index and the result is the site stored there, so index 1 gives
  // 7.
  EXPECT_EQ(sites.SetSiteByIndex(1), 7);
  struct TCase {
    int32_t From, Typed, Shown;
  };
  // The direction depends on the site shown before. From 7 (index 1), typing 9 steps up to 12 and
  // typing 5 steps down to 3. A value past either end stays on the end site: 20 gives 12 and 1
  // gives 3.
  for (const TCase& c : {TCase{1, 9, 12}, TCase{1, 5, 3}, TCase{1, 12, 12}, TCase{2, 20, 12}, TCase{0, 1, 3}}) {
    // Each case sets its own start, because the adjusted index depends on the current one.
    sites.SetSiteByIndex(c.From);
    EXPECT_EQ(sites.SiteAt(sites.AutoAdjustSiteIndex(c.Typed)), c.Shown) << c.Typed;
  }
  // Three sites allow indices 0 to 2, so 3 is the first one refused.
  EXPECT_THROW(sites.SetSiteByIndex(3), EZovaError);
  try {
    sites.SetSiteByIndex(-1);
  } catch (const EZovaError& e) {
    EXPECT_STREQ(e.what(), "invalid site index. Got -1 but min is 0");
  }
  TIncludedSites empty;
  EXPECT_EQ(empty.SetSiteByIndex(5), 0) << "an empty list does nothing";
}

TEST(ScaleBarSpinEdits, RangesFromTheTreeAndTheScaleText) {
  struct TCase {
    const char* Text;
    double Step;
  };
  // The step is one unit of the first significant digit, but at least 0.01: 0.5 steps by 0.1 and 5
  // by 1, while 0.0001 is held at 0.01.
  for (const TCase& c : {TCase{"0.5", 0.1}, TCase{"5", 1.0}, TCase{"0.0001", 0.01}, TCase{"0.05", 0.01}})
    EXPECT_DOUBLE_EQ(ScaleTextStep(c.Text), c.Step) << c.Text;
  // A circle tree whose longest path is 2: the maximum is 2.2 and the tick
  // starts at 0.01.
  TTreeBoxDrawing box(tttOriTree);
  ASSERT_TRUE(box.SetTreeList(test::ListOf("((A:0.5,B:0.5):0.5,(C:0.5,D:0.5):0.5);"), false));
  box.SetTreeStyle(tsCircle);
  box.Refresh();
  // The longest path runs from tip to tip through the root: 0.5 + 0.5 + 0.5 + 0.5 = 2. The maximum
  // length checked below is 1.1 times this, so the test stops here if it differs.
  ASSERT_DOUBLE_EQ(box.GetLongestPath(), 2.0);
  const TDistScaleSpinSettings s = DistScaleSpinSettings(box, true);
  EXPECT_TRUE(s.Apply);
  EXPECT_DOUBLE_EQ(s.MaxLength, 2.2);
  EXPECT_DOUBLE_EQ(s.MinTick, 0.01);
  EXPECT_TRUE(s.SetTick);
  // With false as the second argument the settings leave the tick alone.
  EXPECT_FALSE(DistScaleSpinSettings(box, false).SetTick);
  // The length box shows every decimal of the scale text: a scale of 0.002
  // shown with the view's two decimals would read 0.00 and be written back
  // as no scale at all.
  struct TDecCase {
    const char* Text;
    int32_t ViewDecimals, Decimals;
  };
  // The result is the larger of the view's decimals and those in the text, kept between 2 and 8:
  // 0.002 needs 3, 5 with a view of 0 still gets 2, and ten decimals are cut to 8.
  for (const TDecCase& c : {TDecCase{"0.002", 2, 3}, TDecCase{"0.5", 2, 2}, TDecCase{"5", 0, 2}, TDecCase{"0.25", 5, 5},
                            TDecCase{"0.0000000001", 2, 8}}) {
    box.ScaleDecimals = c.ViewDecimals;
    box.ScaleText = c.Text;
    EXPECT_EQ(DistScaleSpinSettings(box, true).Decimals, c.Decimals) << c.Text;
  }
}

TEST(SidePanelText, FontStepsAndSearchSummary) {
  EXPECT_EQ(SteppedFontSize(6, -1), 6);
  EXPECT_EQ(SteppedFontSize(96, 1), 96);
  // 7 - 3 = 4 falls below the smallest size, so the result is held at 6; the largest is 96.
  EXPECT_EQ(SteppedFontSize(7, -3), 6);
  EXPECT_EQ(SearchResultsText(0, 0), "");
  EXPECT_EQ(SearchResultsText(1, 1), "1 match found");
  // The focused position appears only when there are several matches, and the total gets a
  // thousands separator.
  EXPECT_EQ(SearchResultsText(1234, 3), "Focused on #3 of 1,234 matches found");
}

TEST(SidePanelControls, DisplayTypesChooseOneKindOfNodeValue) {
  struct Case {
    const char* Type;
    bool Stats, Range, Ids, Coverage;
  };
  // At most one flag is set per type, and names match by exact case: "frequency" sets none, just
  // like "nothing".
  const Case Cases[] = {{"Frequency", true, false, false, false}, {"Range", false, true, false, false},
                        {"Node IDs", false, false, true, false},  {"Site Coverage", false, false, false, true},
                        {"nothing", false, false, false, false},  {"frequency", false, false, false, false}};
  for (const Case& c : Cases) {
    const TStatsShown s = StatsShownFor(c.Type);
    EXPECT_EQ(s.Stats, c.Stats) << c.Type;
    EXPECT_EQ(s.StatsRange, c.Range) << c.Type;
    EXPECT_EQ(s.NodeIds, c.Ids) << c.Type;
    EXPECT_EQ(s.DataCoverage, c.Coverage) << c.Type;
  }
}

// The sections follow what the view draws: a type chosen in a section
// comes back as that section's type, and when a view draws several kinds
// (a session, a menu toggle) the first of support, range, ids, coverage
// names the choice; with none drawn the sections keep their types.
TEST(SidePanelControls, DrawnNodeValuesChooseTheSectionTypes) {
  using C = TStatsChoice;
  struct Case {
    TStatsShown Shown;
    const char *Boot, *Node;
    C Choice;
    bool Any;
  };
  // "nothing" and the empty string differ: "nothing" goes to the section that lost the choice,
  // while empty strings in both appear only when no value is drawn.
  const Case Cases[] = {
      {{true, false, false, false}, "Frequency", "nothing", C::Bootstraps, true},
      {{false, true, false, false}, "Range", "nothing", C::Bootstraps, true},
      {{false, false, true, false}, "nothing", "Node IDs", C::NodeIds, true},
      {{false, false, false, true}, "nothing", "Site Coverage", C::SiteCoverage, true},
      {{false, false, false, false}, "", "", C::None, false},
      {{true, true, true, true}, "Frequency", "nothing", C::Bootstraps, true},
      {{false, true, true, false}, "Range", "nothing", C::Bootstraps, true},
      {{false, false, true, true}, "nothing", "Node IDs", C::NodeIds, true},
  };
  for (const Case& c : Cases) {
    const TStatsDisplay d = StatsDisplayFor(c.Shown);
    const std::string at = std::string(c.Boot) + "/" + c.Node;
    EXPECT_EQ(d.BootstrapType, c.Boot) << at;
    EXPECT_EQ(d.NodeType, c.Node) << at;
    EXPECT_EQ(d.Choice, c.Choice) << at;
    EXPECT_EQ(d.AnyShown, c.Any) << at;
  }
  // Round trip: turning a type into flags and back must return the same type, or a section would
  // change its own choice.
  for (const char* Type : {"Frequency", "Range"})
    EXPECT_EQ(StatsDisplayFor(StatsShownFor(Type)).BootstrapType, Type);
  for (const char* Type : {"Node IDs", "Site Coverage"}) EXPECT_EQ(StatsDisplayFor(StatsShownFor(Type)).NodeType, Type);
}

TEST(SidePanelControls, CutoffsListsAndSliders) {
  // An unchecked "hide" box shows everything: no support cutoff, and the
  // shortest branch as the length cutoff, whatever the box holds.
  EXPECT_EQ(StatsCutoffFor(true, 70), 70);
  // The 70 in the box is ignored once the check is off; a cutoff of 0 hides no support value.
  EXPECT_EQ(StatsCutoffFor(false, 70), 0);
  EXPECT_DOUBLE_EQ(BLenCutoffFor(true, 0.05, 0.001), 0.05);
  EXPECT_DOUBLE_EQ(BLenCutoffFor(false, 0.05, 0.001), 0.001);
  // Placement lists hold automatic, above and below; anything else (-1 for
  // an emptied list) leaves the placement as it is.
  for (int32_t i : {-1, 3}) EXPECT_EQ(BranchInfoPlacementOf(i), -1) << i;
  EXPECT_EQ(BranchInfoPlacementOf(0), bipAutomatic);
  EXPECT_EQ(BranchInfoPlacementOf(2), bipBelowBranch);
  EXPECT_EQ(PenWidthOfListIndex(0), 1);
  // Zero and negative positions fall back to 24, while position 1 is used as the separation
  // itself.
  EXPECT_EQ(TaxonSeparationOfSlider(0), 24);
  EXPECT_EQ(TaxonSeparationOfSlider(-5), 24);
  EXPECT_EQ(TaxonSeparationOfSlider(1), 1);
  // Decimals are capped at 8, the same limit the spin settings above keep.
  EXPECT_EQ(ScaleLengthBoxDecimals(12), 8);
  EXPECT_EQ(ScaleLengthBoxDecimals(3), 3);
  EXPECT_TRUE(ScaleLengthAppliesNow(true, false)) << "arrows on a focused box";
  EXPECT_TRUE(ScaleLengthAppliesNow(false, true));
  // The change waits only when both arguments are true; either one alone applies it at once.
  EXPECT_FALSE(ScaleLengthAppliesNow(true, true)) << "typing waits for the end of the edit";
  EXPECT_STREQ(CaptionBoxAction(true), "CaptionDockInTEAction");
  EXPECT_STREQ(CaptionBoxAction(false), "CaptionHideAction");
  // Case is ignored when comparing with the previous search, but a shortened or emptied text
  // counts as new.
  EXPECT_FALSE(IsNewTipSearch("Homo", "hOMO"));
  EXPECT_TRUE(IsNewTipSearch("Homo", "Hom"));
  EXPECT_TRUE(IsNewTipSearch("Homo", ""));
}

}  // namespace
}  // namespace zova
