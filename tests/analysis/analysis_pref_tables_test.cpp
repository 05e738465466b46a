/*
 * Checks the tables behind the analysis options dialog, which are looked up by caption, list name
 * or analysis kind. Pick lists are compared as whole strings, since quotes, commas and blanks are
 * part of the stored form. Spin limits depend on a context as well as on the caption, so that test
 * fills one context and changes it step by step. The other lookups take a single argument and are
 * checked against literal values, including inputs that match nothing.
 */
#include "analysis/analysis_pref_tables.h"

#include <gtest/gtest.h>

namespace zova {
namespace {

TEST(AnalysisPrefTablesTest, PickListsAsTheDialogStoresThem) {
  // The raw strings need the PL delimiter because some items end in a parenthesis followed by a
  // quote, which would close a plain raw string too early. Blanks count as well: YesNoPickList has
  // one after its comma, MolClockPickList has none. An unknown list name gives an empty string.
  const std::pair<const char*, const char*> Cases[] = {
      {"MPSearchPickList",
       R"PL("Subtree-Pruning-Regrafting (SPR)","Tree-Bisection-Reconnection (TBR)","Min-Mini Heuristic","Max-mini Branch-&-bound")PL"},
      // Two blanks before the ">".
      {"SelTestHypoPickList",
       R"PL("Neutrality (HA: dN =/= dS)","Positive selection (HA: dN  > dS)","Purifying selection (HA: dN < dS)")PL"},
      {"MolClockPickList", R"PL("No","Yes")PL"},
      {"YesNoPickList", R"PL("No", "Yes")PL"},
      {"TajimaClockTsTvPickList", R"PL("All","s: Transitions only","v: Transversions only","Use s and v separately")PL"},
      {"CompAllPartialDelPickList", R"PL("Complete deletion","Use all sites","Partial deletion")PL"},
      {"SearchFilterPickList", R"PL("None","Weak","Moderate","Strong")PL"},
      {"NoSuchList", ""},
  };
  for (const auto& [name, items] : Cases) EXPECT_EQ(PickListItems(name), items) << name;

  // The adjacent literals join into one string, so the comma ending each of the first two pieces
  // is the separator between items.
  EXPECT_EQ(MLInitialTreesPickList(false),
            R"PL("Make initial tree automatically (Default - NJ/MP)","Make initial tree automatically (Maximum Parsimony)",)PL"
            R"PL("Make multiple initial trees automatically (Maximum Parsimony)","Make initial tree automatically (Neighbor Joining)",)PL"
            R"PL("Use tree from file","Use Topology Editor")PL");
  // With true the editor entry must be gone from the list; npos means the text was not found
  // anywhere.
  EXPECT_EQ(MLInitialTreesPickList(true).find("Use Topology Editor"), std::string::npos);
  EXPECT_EQ(TreeToUsePickList(true), R"PL("Automatic (Neighbor-joining tree)","Use tree from file")PL");
}

TEST(AnalysisPrefTablesTest, IndentLevelsOfCaptions) {
  // An empty caption gets level 1, the same as ordinary rows such as Model/Method.
  const std::pair<const char*, int32_t> Cases[] = {
      {"Substitution Model", 0}, {"System Resource Usage", 0}, {"Max Sequence Similarity Cutoff", 0},
      {"Gamma Parameter", 2},    {"User Tree File", 2},        {"Site Coverage Cutoff (%)", 2},
      {"Model/Method", 1},       {"Number of Threads", 1},     {"", 1},
  };
  for (const auto& [caption, level] : Cases) EXPECT_EQ(GetIndentLevelForName(caption), level) << caption;
}

TEST(AnalysisPrefTablesTest, SpinLimitsByCaption) {
  // One context serves the whole test. The checks after the table change it and build on earlier
  // changes, so their order matters.
  TSpinLimitContext c;
  c.NumSites = 10000;
  c.Processors = 16;
  c.Kind = dtdoMLTree;
  struct TCase {
    const char* Caption;
    bool Spin, Integer;
    double Min, Max, Increment;
  };
  // Spin and Integer are independent: the number of initial trees is an integer without being a
  // spin row, and the gamma parameter is a spin row with fractional steps. The thread maximum of
  // 16 comes from Processors, as dtdoMLTree has no cap of 8.
  const TCase Cases[] = {
      {"Gamma Parameter", true, false, 0.05, 999, 0.1},
      {"No of Discrete Gamma Categories", true, true, 2, 16, 1},
      {"Site Coverage Cutoff (%)", true, true, 5, 100, 5},
      {"Bootstrap Replicates", true, true, 1, 10000, 100},
      {"Maximum Execution Time", false, false, -1, 2147483647.0, 1},
      {"Number of Threads", true, true, 1, 16, 1},
      // ceil(10000^0.9) = ceil(3981.07)
      {"Subsample size (%)", true, false, 0.1, 100, 3982},
      // ceil(10000^0.5) .. N
      {"Max No. of Sites Per Sample", true, false, 100, 10000, 3982},
      {"No. of Initial Trees", false, true, 1, 100, 10},
      {"Threshold", true, false, 0, 100, 0.5},
      {"MP Search level", true, true, 1, 3, 1},
      {"An unknown caption", false, false, -9999999, 2147483647.0, 1},
  };
  for (const TCase& t : Cases) {
    const TSpinLimits l = SpinLimitsFor(t.Caption, c);
    EXPECT_EQ(l.IsSpinRow, t.Spin) << t.Caption;
    EXPECT_EQ(l.IsInteger, t.Integer) << t.Caption;
    EXPECT_DOUBLE_EQ(l.Min, t.Min) << t.Caption;
    EXPECT_DOUBLE_EQ(l.Max, t.Max) << t.Caption;
    EXPECT_DOUBLE_EQ(l.Increment, t.Increment) << t.Caption;
  }
  // The search level goes to 5 only for SPR and TBR.
  c.MPSearchMethod = "Tree-Bisection-Reconnection (TBR)";
  EXPECT_DOUBLE_EQ(SpinLimitsFor("MP Search level", c).Max, 5);
  c.MPSearchMethod = "Min-Mini Heuristic";
  EXPECT_DOUBLE_EQ(SpinLimitsFor("MP Search level", c).Max, 3);
  // Some likelihood kinds use at most 8 threads; the prototyper has no machine to ask.
  c.Kind = dtdoMLInferAncSeq;
  EXPECT_TRUE(ThreadCountCappedAt8(c.Kind));
  // Processors is still 16, so the 8 comes from the cap for this kind.
  EXPECT_DOUBLE_EQ(SpinLimitsFor("Number of Threads", c).Max, 8);
  c.Prototyper = true;
  // The prototyper limit replaces both the processor count and the cap, although Kind is still a
  // capped one.
  EXPECT_DOUBLE_EQ(SpinLimitsFor("Number of Threads", c).Max, 1000000);
  // NumSites is still 10000, yet it no longer bounds the sample: the maximum becomes the largest
  // 32-bit signed integer.
  EXPECT_DOUBLE_EQ(SpinLimitsFor("Max No. of Sites Per Sample", c).Max, 2147483647.0);
  EXPECT_FALSE(ThreadCountCappedAt8(dtdoMLTree));
}

TEST(AnalysisPrefTablesTest, HelpContextsEllipsisRowsAndComponents) {
  const std::pair<TDistTreeDlgOption, int32_t> Help[] = {
      {dtdoPairwiseDist, 2502}, {dtdoNJTree, 2503},   {dtdoMETree, 2504},       {dtdoMPTree, 2501},
      {dtdoMLTree, 2585},       {dtdoMLCodonOmega, 2588}, {dtdoTajimaClockTest, 3038}, {dtdoGeneDupInference, 6010},
  };
  for (const auto& [kind, context] : Help) EXPECT_EQ(AnalysisPrefsHelpContext(kind), context) << kind;

  EXPECT_TRUE(IsEllipsisRow("Genetic Code Table"));
  EXPECT_TRUE(IsEllipsisRow("Calibrations File (optional)"));
  EXPECT_FALSE(IsEllipsisRow("Model/Method"));
  EXPECT_STREQ(GetCustomPanelRowName(TEllipsisPanel::TransposeData), "Data Orientation");
  // This is the same caption that selects the subsample limits in SpinLimitsFor, so both lookups
  // depend on its exact spelling.
  EXPECT_STREQ(GetCustomPanelRowName(TEllipsisPanel::PercentSites), "Subsample size (%)");

  EXPECT_EQ(DistComponentForText("R = s/v"), gdNucRatioTsTv);
  EXPECT_EQ(DistComponentForText("At 0-fold degenerate sites only"), gdNonsyn0Fold);
  // A text that stands for no single component gives gdNone.
  EXPECT_EQ(DistComponentForText("d: Transitions + Transversions"), gdNone);
  EXPECT_TRUE(SubsamplingHint(0).empty());
  // 23 still brings a hint while 24 and 0 bring none, so the upper edge lies between 23 and 24.
  EXPECT_FALSE(SubsamplingHint(23).empty());
  EXPECT_TRUE(SubsamplingHint(24).empty());
}

}  // namespace
}  // namespace zova
