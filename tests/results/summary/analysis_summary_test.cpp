/*
 * Checks that a TAnalysisSummary turns options, calculated values, messages and descriptor data
 * into exact lines of text. Each test fills a summary through its Add methods or public fields,
 * renders it with ToStringList, StringsForInfoBox or a file writer, and compares the lines by
 * position, so a change in spacing or line order breaks the expectations. Some tests also change
 * state shared by the whole process: the active data, the data type provider, the verbose switch
 * and the summary factory. They put it back before they end, because the next test in the same
 * process would see it.
 */
#include "results/summary/analysis_summary.h"

#include <gtest/gtest.h>

#include <fstream>

#include "analysis/analysis_info.h"
#include "analysis/analysis_test_support.h"
#include "common/zova_switches.h"
#include "scratch_dir.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova {
namespace {

using test_analysis::TScopedActiveData;

std::vector<std::string> Lines(const TStringList& List) { return List.ToVector(); }

// Returns the position of the first line that equals Line in full, or -1. Section titles must
// therefore be passed with their surrounding newlines, as in "\n[General Info]\n".
int IndexOf(const std::vector<std::string>& Lines, const std::string& Line) {
  for (size_t i = 0; i < Lines.size(); ++i)
    if (Lines[i] == Line) return static_cast<int>(i);
  return -1;
}

TEST(AnalysisSummary, DataTypeFollowsTheActiveData) {
  const struct {
    TScopedActiveData::TKind Data;
    TSnTokenCode Type;
    const char* Text;
  } cases[] = {
      {TScopedActiveData::None, snNoToken, "unknown"},
      {TScopedActiveData::Nucleotide, snNucleotide, "nucleotide (non-coding)"},
      {TScopedActiveData::Coding, snCoding, "nucleotide (coding)"},
      {TScopedActiveData::Amino, snProtein, "amino acid"},
      {TScopedActiveData::Distance, snDistance, "distance matrix"},
  };
  for (const auto& c : cases) {
    // Declared before the summary because DataType is already expected right after construction;
    // the data has to be active by then.
    TScopedActiveData data(c.Data);
    TAnalysisSummary s;
    EXPECT_EQ(s.DataType, c.Type);
    EXPECT_EQ(s.GetDataType(), c.Text);
  }
  // The main window's data type seeds a summary made without open data.
  SetActiveDataTypeProvider([] { return snTree; });
  {
    TScopedActiveData none(TScopedActiveData::None);
    EXPECT_EQ(TAnalysisSummary().GetDataType(), "Newick tree");
  }
  // The provider outlives the block above, so it is cleared here; otherwise a summary made later
  // without open data would start as a Newick tree.
  SetActiveDataTypeProvider(nullptr);
}

// The table fits one rule: split at "=" if there is one, otherwise at "-", and keep the option
// only when that gives exactly two non-empty parts. "Statistical Method=Neighbor-joining" is kept
// because the hyphen no longer counts, while the same text with " - " gives three parts and is
// dropped. "Scope - Pairs of taxa" is stored with "=" in place of the hyphen.
TEST(AnalysisSummary, OptionLinesSplitAtTheirSeparator) {
  const struct {
    const char* Option;
    const char* Stored;  // null: ignored
  } cases[] = {
      {"Test of Phylogeny=Bootstrap method", "Test of Phylogeny=Bootstrap method"},
      {"Statistical Method=Neighbor-joining", "Statistical Method=Neighbor-joining"},
      {"Statistical Method - Neighbor-joining", nullptr},
      {"Model/Method=Tamura-Nei model", "Model/Method=Tamura-Nei model"},
      {"Scope - Pairs of taxa", "Scope = Pairs of taxa"},
      {"No. of Sites: 100 - 200 - 300", nullptr},
      {"Gaps/Missing Data Treatment=Partial deletion=95", nullptr},
      {"No separator at all", nullptr},
      {"Empty value=", nullptr},
      {"Site Coverage Cutoff (%)=95", "Site Coverage Cutoff (%)=95"},
      {"ML Heuristic Method - Subtree-Pruning-Regrafting - Extensive (SPR level 5)", nullptr},
      {"Initial Tree=Make initial tree automatically (Max-Mini)",
       "Initial Tree=Make initial tree automatically (Max-Mini)"},
  };
  for (const auto& c : cases) {
    TAnalysisSummary s;
    s.AddOptionString(c.Option);
    if (c.Stored) {
      // Fatal on purpose: the next line reads entry 0, which exists only if the option was stored.
      ASSERT_EQ(s.OptionStrings.Count(), 1) << c.Option;
      EXPECT_EQ(s.OptionStrings[0], c.Stored) << c.Option;
    } else {
      EXPECT_EQ(s.OptionStrings.Count(), 0) << c.Option;
    }
  }
}

TEST(AnalysisSummary, CalculatedValuesAndMessages) {
  TAnalysisSummary s;
  s.AddCalculatedValue("Sites gte 95% coverage", "1200");
  s.AddCalculatedValue("log likelihood", "-10.5");
  // The same key in another case replaces the line in place, shown under the new name.
  s.AddCalculatedValue("sites gte 95% coverage", "1201");
  ASSERT_EQ(s.CalculatedValues.Count(), 2);
  // The name is padded to 40 columns before "= ", and "gte" is shown as ">=". The 21 characters of
  // "sites >= 95% coverage" thus get 19 spaces.
  EXPECT_EQ(s.CalculatedValues[0], "sites >= 95% coverage                   = 1201");
  EXPECT_EQ(s.CalculatedValues[1], "log likelihood                          = -10.5");
  // Renaming changes only the shown name. The key stays "log likelihood", which is why the lookup
  // and removal below still use the old name, in either case.
  EXPECT_TRUE(s.UpdateCalculatedValueName("log likelihood", "lnL"));
  // The match is exact: a renamed line has two spaces after "=", where a freshly added one has a
  // single space.
  EXPECT_EQ(s.CalculatedValues[1], "lnL                                     =  -10.5");
  EXPECT_EQ(s.CalculatedValueIndex("Log Likelihood"), 1);
  EXPECT_TRUE(s.RemoveCalculatedValue("log likelihood"));
  EXPECT_FALSE(s.RemoveCalculatedValue("log likelihood"));
  // The keys must shrink together with the lines, since an index found in one list is used for the
  // other.
  EXPECT_EQ(s.CalculatedValueKeys.Count(), 1);

  // A name of 45 characters is kept whole; the summary line never cuts.
  const std::string longName(45, 'n');
  s.AddParsimonyInfoString(longName, "7");
  EXPECT_EQ((*s.ParsimonyInfo)[0], longName + "= 7");

  s.AddMessage("Some sites were removed.");
  s.AddMessage("Some sites were removed.");
  ASSERT_TRUE(s.Messages);
  // The same text added twice is kept once.
  EXPECT_EQ(s.Messages->Count(), 1);

  test::TTempDir dir;
  EXPECT_TRUE(s.DebugCalculatedValuesFileDump(dir / "values.txt"));
  TStringList dump;
  dump.LoadFromFile(dir / "values.txt");
  // Each dumped line is the key, a colon and the shown line. The key keeps the spelling of the
  // first call, "Sites", although the replacement changed the shown name to "sites".
  EXPECT_EQ(Lines(dump),
            (std::vector<std::string>{"Sites gte 95% coverage: sites >= 95% coverage                   = 1201"}));
}

TEST(AnalysisSummary, TextSectionsInOrder) {
  TScopedActiveData data(TScopedActiveData::Nucleotide);
  TAnalysisSummary s;
  s.NumTaxa = 12345;
  s.NumSites = 678;
  s.DataFileName = "/data/hiv.zov";
  s.AddOptionString("Phylogeny Reconstruction=Divider:Background");
  s.AddOptionString("Statistical Method=Maximum Likelihood");
  s.AddCalculatedValue("abc", "1");
  s.SumOfBranchLengths = 1.23456;
  s.ModelInfoListWithClock = std::make_unique<TStringList>(TStringList{"lnL=-5"});
  TStringList caption{"The caption."};
  s.AddCaptionStrings(caption);
  s.StartTime = 45000.0;
  // Times count in days, so 1.5 / 86400 is one and a half seconds, expected below as "1.500
  // (seconds)".
  s.EndTime = 45000.0 + 1.5 / 86400.0;

  std::vector<std::string> text = Lines(s.ToStringList());
  ASSERT_GE(text.size(), 7u);
  EXPECT_EQ(text[0], ";   ZOVA 12 (Evolutionary Genetics Workbench)");
  EXPECT_EQ(text[2], ";   Suggested Citation for ZOVA 12:");
  // No messages: no banner after the header and no closing block.
  EXPECT_EQ(text[7], "\n[Application Info]\n");
  EXPECT_EQ(IndexOf(text, "; ****************************************************************************"), -1);
  const int general = IndexOf(text, "\n[General Info]\n");
  ASSERT_GT(general, 0);
  EXPECT_EQ(text[general + 1], "\tData Type                               = nucleotide (non-coding)");
  // Counts get thousands separators and are right-aligned in 8 columns: "12,345" has two spaces of
  // padding and "678" has five.
  EXPECT_EQ(text[general + 2], "\tNo. of Taxa                             =   12,345");
  EXPECT_EQ(text[general + 3], "\tNo. of Sites                            =      678");
  EXPECT_EQ(text[general + 4], "\tData File                               = /data/hiv.zov");
  const int settings = IndexOf(text, "\n[Analysis Settings]\n");
  // An option whose value starts with "Divider:" is printed as a bare padded title, without "=" or
  // the value.
  EXPECT_EQ(text[settings + 1], "\tPhylogeny Reconstruction                ");
  EXPECT_EQ(text[settings + 2], "\tStatistical Method                      = Maximum Likelihood");
  const int stats = IndexOf(text, "\n[Analysis Statistics]\n");
  EXPECT_EQ(text[stats + 3], "\tExecution Time                          =    1.500 (seconds)");
  EXPECT_EQ(text[stats + 5], "\tabc                                     = 1");
  EXPECT_EQ(text[stats + 6], "\tSum of branch lengths                   =    1.235");
  EXPECT_EQ(text[stats + 7], "Model Information (*** With Clock ***)");
  EXPECT_EQ(text[stats + 8], "\tlnL=-5");
  // Only the list with clock was filled, yet the heading for the other one is still expected.
  EXPECT_EQ(text[stats + 9], "Model Information (*** Without Clock ***)");
  EXPECT_EQ(text[stats + 10], "\n");
  EXPECT_EQ(text[stats + 11], "; Note: The caption below pertains to the results generated for this analysis.");
  EXPECT_EQ(text.back(), "; The caption.");

  // One message: the banner and the closing block.
  s.AddMessage("Too few sites.");
  // Rendering again picks up the new message; the text is built from the summary's current state
  // on each call.
  text = Lines(s.ToStringList());
  EXPECT_EQ(text[8], "; ****************************************************************************");
  EXPECT_EQ(text[9], ";        Please see the important message(s) at the bottom of this file ");
  EXPECT_EQ(text[text.size() - 3], ";                 Please note the following important messages:");
  EXPECT_EQ(text.back(), ";\tToo few sites.");
}

TEST(AnalysisSummary, InformationPanelLines) {
  TScopedActiveData none(TScopedActiveData::None);
  TAnalysisSummary s;
  s.NumTaxa = 5;
  s.NumSitePatterns = 3000000;
  s.AddOptionString("Statistical Method=Maximum Likelihood");
  s.AddCalculatedValue("lnL", "-1.5");
  s.ParsimonyInfo = std::make_unique<TStringList>(TStringList{"Tree length = 7"});
  std::vector<std::string> lines = Lines(s.StringsForInfoBox());
  // Never ended: no times; no data type line for unknown data; no file line.
  EXPECT_EQ(IndexOf(lines, "Data Type                               = unknown"), -1);
  EXPECT_EQ(lines[5], "Data Information");
  EXPECT_EQ(lines[6], "No. of Taxa                             =        5");
  // A number wider than the 8 columns is printed whole: "3,000,000" takes nine.
  EXPECT_EQ(lines[7], "No. of Site Patterns                    = 3,000,000");
  EXPECT_EQ(lines[8], "Analysis Settings");
  EXPECT_EQ(lines[9], "Statistical Method                      = Maximum Likelihood");
  EXPECT_EQ(lines[10], "Analysis Statistics");
  EXPECT_EQ(lines[11], "Tree length = 7");
  EXPECT_EQ(lines[12], "lnL                                     = -1.5");
  // The exact size also proves that unset values, such as the number of sites and the sum of
  // branch lengths, add no lines.
  EXPECT_EQ(lines.size(), 13u);
  // An end time makes the time lines appear directly under "Analysis Statistics", pushing the
  // parsimony line down from index 11.
  s.EndTime = s.StartTime + 2.0 / 86400.0;
  lines = Lines(s.StringsForInfoBox());
  // Tests for a prefix only, because the rest of the line is the time itself.
  EXPECT_EQ(lines[11].rfind("Start Time", 0), 0u);
  EXPECT_EQ(lines[13], "Execution Time                          =    2.000 (seconds)");
}

TEST(AnalysisSummary, DescriptorFillsCountsAndTreeLength) {
  TAnalysisSummary s;
  TAnalysisInfo d;
  d.NoOfSites = 300;
  // A null descriptor is accepted and leaves the end time unset; a real one stamps it.
  s.AddAnalysisInfo(nullptr);
  EXPECT_EQ(s.EndTime, MinDateTime);
  auto trees = std::make_unique<TTreeList>();
  auto tree = std::make_unique<TTreeData>(3, true, false, false);
  for (int i = 0; i < 4; ++i) tree->SetBLen(i, 0.5 * (i + 1));  // the 2n - 2 branches of three taxa
  trees->Add(std::move(tree));
  d.SetMyOriTreeList(std::move(trees));
  s.AddAnalysisInfo(&d);
  EXPECT_NE(s.EndTime, MinDateTime);
  EXPECT_EQ(s.NumSites, 300);
  // The loop set lengths 0.5, 1.0, 1.5 and 2.0, which add up to 5.0.
  EXPECT_DOUBLE_EQ(s.SumOfBranchLengths, 5.0);
  // The gamma estimate of little bootstraps reports no tree length.
  TAnalysisSummary g;
  // The descriptor still holds the same tree, so the -1 below, meaning no length, comes from the
  // operation alone.
  d.InitialUsrOperation = dtdoLbsGamma;
  g.AddAnalysisInfo(&d);
  EXPECT_EQ(g.SumOfBranchLengths, -1);
}

TEST(AnalysisSummary, MessagesFileAndVerboseText) {
  test::TTempDir dir;
  TAnalysisSummary s;
  // Without messages no file is created at all, not even an empty one.
  s.WriteToFile(dir / "none.txt");
  EXPECT_FALSE(std::filesystem::exists(dir / "none.txt"));
  s.AddMessage("First.");
  s.AddMessage("Second.");
  s.WriteToFile(dir / "messages.txt");
  TStringList file;
  file.LoadFromFile(dir / "messages.txt");
  EXPECT_EQ(Lines(file),
            (std::vector<std::string>{"ZOVA produced the following important messages", "1. First.", "2. Second."}));
  RunVerbose = true;
  // With the verbose switch on, the full summary text is written instead of the numbered messages.
  // The switch is global, so it is turned off again straight after the call.
  s.WriteToFile(dir / "all.txt");
  RunVerbose = false;
  file.LoadFromFile(dir / "all.txt");
  EXPECT_EQ(file[0], ";   ZOVA 12 (Evolutionary Genetics Workbench)");
}

TEST(AnalysisSummary, FactoryAndPublishedValues) {
  InstallAnalysisSummaryFactory();
  std::unique_ptr<IAnalysisSummary> made = CreateAnalysisSummary();
  // Only a view of the object: made keeps ownership and must outlive s.
  auto* s = dynamic_cast<TAnalysisSummary*>(made.get());
  ASSERT_NE(s, nullptr);
  s->SetNumTaxa(7);
  s->AddOptionString("A=B");
  EXPECT_EQ(s->PublishedClassName(), "TAnalysisSummary");
  EXPECT_EQ(s->GetPublishedValue("NumTaxa")->AsInteger(), 7);
  EXPECT_EQ(s->GetPublishedValue("OptionStrings")->AsText(), "A=B\n");
  EXPECT_EQ(s->GetPublishedValue("DataType")->Kind(), TPropertyKind::pkEnumeration);
  // Guards against a name being listed as published without a value behind it; the failing name is
  // printed.
  for (const std::string& n : s->PublishedPropertyNames()) EXPECT_TRUE(s->GetPublishedValue(n).has_value()) << n;
  SetAnalysisSummaryFactory(nullptr);
}

}  // namespace
}  // namespace zova
