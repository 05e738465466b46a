/*
 * Pins down how analysis options travel from name=value strings to the progress display. Merging
 * combines option lists, a formatter turns an option into a display line, and the display object
 * gathers those lines beneath the data sizes and serves them as two-column cells. Expected text is
 * compared exactly, so spacing and letter case count.
 */
#include "analysis/progress/analysis_options_display.h"

#include <gtest/gtest.h>

#include "common/string_list.h"

namespace zova {
namespace {

TEST(AnalysisOptionsMerge, HeadingsAppendAndPairsReplaceInPlace) {
  TStringList list{"Using the following analysis options:"};
  MergeAnalysisOptions(
      list, TStringList{"Data Subset to Use", "Gaps/Missing Data Treatment=Complete deletion", "Bare heading=  "});
  // Names match without regard to case, and the later spelling and value take over the earlier
  // slot. A heading has no name to match, so the repeated one is appended again.
  MergeAnalysisOptions(list, TStringList{"gaps/missing data treatment=Pairwise deletion", "Data Subset to Use"});
  EXPECT_EQ(list.ToVector(), (std::vector<std::string>{"Using the following analysis options:", "Data Subset to Use",
                                                       "gaps/missing data treatment=Pairwise deletion",
                                                       "Bare heading=  ", "Data Subset to Use"}));
}

TEST(AnalysisOptionsDisplay, LinesOfTheOptionsList) {
  struct TCase {
    const char* Option;
    const char* Line;
  };
  // Names are trimmed and padded to 15 characters before " = ", so Model gains ten spaces, while
  // the value keeps its own leading space. Longer names are not cut. Text from a bracket on is
  // dropped, and a second equals sign or an empty value leaves the line as it was.
  const TCase cases[] = {
      {"Phylogeny Test[fsBold] extra", "Phylogeny Test"},
      {"Test of Phylogeny=Bootstrap method", "Test of Phylogeny = Bootstrap method"},
      {"  Model = Kimura 2-parameter", "Model           =  Kimura 2-parameter"},
      {"A long option name over fifteen=yes", "A long option name over fifteen = yes"},
      {"Heading without value", "Heading without value"},
      {"a=b=c", "a=b=c"},
      {"Section ========", "Section"},
      {"Empty value=", "Empty value="},
  };
  for (const TCase& c : cases) EXPECT_EQ(OptionDisplayLine(c.Option), c.Line) << c.Option;
}

TEST(AnalysisOptionsDisplay, RebuildingAddsOnlyNewLinesAndSizesStayOnTop) {
  TAnalysisOptionsDisplay display;
  const TStringList options{"Using the following analysis options:", "Data Subset to Use",
                            "Gaps/Missing Data Treatment=Complete deletion", "Statistical Method=Neighbor-joining"};
  display.Rebuild(options);
  display.SetDataInfo(1234567, 5000, 3, 4);
  display.Rebuild(options);
  // Taxa and sites are overwritten in place, but -1 groups and 0 threads leave the earlier 3 and 4
  // standing.
  display.SetDataInfo(12, 5001, -1, 0);
  const std::vector<std::string> expected{"No. of Taxa=12",
                                          "No. of Sites=5,001",
                                          "No. of Groups=3",
                                          "No. of Threads=4",
                                          "Using the following analysis options:",
                                          "Data Subset to Use",
                                          "Gaps/Missing Data Treatment = Complete deletion",
                                          "Statistical Method = Neighbor-joining"};
  EXPECT_EQ(display.Lines(), expected);
  EXPECT_EQ(display.NameWidth(), 27);  // "Gaps/Missing Data Treatment"
  EXPECT_EQ(display.CellText(0, 0), "No. of Taxa");
  EXPECT_EQ(display.CellText(1, 1), "5,001");
  EXPECT_EQ(display.CellText(6, 0), "Gaps/Missing Data Treatment");
  EXPECT_EQ(display.CellText(6, 1), "Complete deletion");
  EXPECT_TRUE(display.IsHeading(4));
  EXPECT_EQ(display.CellText(4, 0), "Using the following analysis options:");
  EXPECT_EQ(display.CellText(4, 1), "");
  // Row 8 is one past the last of the eight lines and yields empty text.
  EXPECT_EQ(display.CellText(8, 0), "");
}

TEST(AnalysisOptionsDisplay, NamesMentioningAnalysisDoNotWidenTheColumn) {
  TAnalysisOptionsDisplay display;
  // The first name has 28 characters, yet the width stays at the minimum.
  display.Rebuild(TStringList{"Analysis of a very long name=x", "Short=y"});
  EXPECT_EQ(display.NameWidth(), TAnalysisOptionsDisplay::MinNameWidth);
}

TEST(AnalysisOptionsDisplay, HintNamesTheStatisticalMethod) {
  EXPECT_EQ(RuntimeProgressHint(42, TStringList{"Statistical Method=Maximum Likelihood"}), "42% Maximum Likelihood");
  // Without a statistical method the space after the percent sign remains.
  EXPECT_EQ(RuntimeProgressHint(7, TStringList{"Other=1"}), "7% ");
}

}  // namespace
}  // namespace zova
