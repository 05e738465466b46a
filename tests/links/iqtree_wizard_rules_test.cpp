// The wizard's rules: rows fitted to the data and the tree, data-type
// words, the partition file, the results menu items and the list of
// finished runs found by stable ids.
#include "links/iqtree_wizard_rules.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/date_time.h"
#include "file_size_limit.h"
#include "links/iqtree_option_defs.h"
#include "scratch_dir.h"
#include "zova_test_paths.h"

namespace zova {
namespace {

// Loads the shipped DNA tree-inference definition and lets AdjustIQTreeRows work on the rows
// through the load callback, so the tests see the rows as they stand after the load. A failed load
// is reported with EXPECT_TRUE because the ASSERT macros cannot be used in a function that returns
// a value; the model is returned either way.
TOptionsGridModel Loaded(const TIQTreeRowsContext& C) {
  TOptionsGridModel m;
  // C is captured by copy. A caller that changes its context afterwards has to load a new model,
  // as the second half of the next test does.
  m.OnSettingsLoaded = [C](TSettingsList& Rows) { AdjustIQTreeRows(Rows, C); };
  std::string msg;
  EXPECT_TRUE(m.LoadJSON(std::string(ZOVA_SOURCE_DIR) + "/" +
                             IQTreeDefinitionRelativePath(TIQTreeAnalysis::TreeInference, TIQTreeDataKind::DNA),
                         snNucleotide, msg))
      << msg;
  return m;
}

TEST(IQTreeWizardRules, RowsFollowTheDataAndTheTree) {
  test::TTempDir dir;
  const std::string data = dir / "in.nex";
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before anything else looks at it.
  std::ofstream(data) << "#NEXUS\n";
  TIQTreeRowsContext c;
  c.TaxonNames = TStringList({"Mus musculus", "Rattus, sp.", "Homo"});
  c.AlignmentFile = data;
  c.NumSeqs = 3;
  c.Processors = 8;
  TOptionsGridModel m = Loaded(c);
  auto* out = static_cast<TPickListAnalysisSetting*>(m.GetSetting("Outgroup Sequence"));
  // The second name holds a comma and a blank, so this comparison fails if the names are joined
  // and split again on their way into the row: three names must come back as three items.
  EXPECT_EQ(out->PickListStrings().ToVector(), c.TaxonNames.ToVector());
  out->SetIsChecked(true);
  out->SetItemIndex(1);
  // Shown by the taxon's name; IQ-TREE gets the run's name of it.
  EXPECT_EQ(out->GetStringValue(), "Rattus, sp.");
  // Items are counted from zero and the run's names from one, so item 1 is T2.
  EXPECT_EQ(out->GetLongCmdValue(), "T2");
  auto* start = static_cast<TPickListAnalysisSetting*>(m.GetSetting("Starting Tree"));
  // Without a tree file the choice itself is gone. The Tree File row has to be both invisible and
  // not applicable, because an invisible row that still applies goes on giving its argument.
  EXPECT_FALSE(start->HasValue("User Tree"));
  EXPECT_FALSE(m.GetSetting("Tree File")->GetIsVisible());
  EXPECT_FALSE(m.GetSetting("Tree File")->GetIsApplicable());
  EXPECT_EQ(m.GetSetting("Alignment File")->GetStringValue(), data);
  EXPECT_EQ(static_cast<TIntegerAnalysisSetting*>(m.GetSetting("Number of Quartets"))->GetValue(), 75);
  // Eight processors give 4 threads here and two give 1 further down: half of them in both cases.
  EXPECT_EQ(static_cast<TIntegerAnalysisSetting*>(m.GetSetting("Number of Threads"))->GetValue(), 4);
  TStringList args;
  m.GetShortCmdArgs(args);
  // The short form joins flag and value with '='. IndexOf looks for the whole entry at any
  // position, so rows added before or after it do not break the test.
  EXPECT_GE(args.IndexOf("-o=T2"), 0) << args.Text();

  // With a tree: both rows are fixed to it.
  c.UserTreeFile = dir / "tree.nwk";
  // The tree names its tips T1 to T3, the run's names, not the names in TaxonNames.
  std::ofstream(c.UserTreeFile) << "(T1,(T2,T3));\n";
  c.Processors = 2;
  TOptionsGridModel t = Loaded(c);
  EXPECT_EQ(t.GetSetting("Starting Tree")->GetStringValue(), "User Tree");
  // With a tree given, the choice is not just preset but locked, so the user cannot pick another
  // start that would contradict the file in the row below.
  EXPECT_TRUE(t.GetSetting("Starting Tree")->GetIsReadOnly());
  EXPECT_EQ(t.GetSetting("Tree File")->GetStringValue(), c.UserTreeFile);
  EXPECT_EQ(static_cast<TIntegerAnalysisSetting*>(t.GetSetting("Number of Threads"))->GetValue(), 1);
  args.Clear();
  t.GetShortCmdArgs(args);
  EXPECT_GE(args.IndexOf("-t=" + c.UserTreeFile), 0) << args.Text();
}

TEST(IQTreeWizardRules, TheGeneticCodeRowFollowsTheData) {
  TOptionsGridModel m;
  TIQTreeRowsContext c;
  c.GeneticCode = "Vertebrate_Mitochondrial";
  m.OnSettingsLoaded = [c](TSettingsList& Rows) { AdjustIQTreeRows(Rows, c); };
  std::string msg;
  ASSERT_TRUE(m.LoadJSON(std::string(ZOVA_SOURCE_DIR) + "/" +
                             IQTreeDefinitionRelativePath(TIQTreeAnalysis::TreeInference, TIQTreeDataKind::Codon),
                         snCoding, msg))
      << msg;
  auto* row = static_cast<TPickListAnalysisSetting*>(m.GetSetting("Genetic Code Table"));
  // A null pointer stays null through the static_cast, so this check ends the test before the row
  // is used.
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->GetStringValue(), "The Vertebrate Mitochondrial Code");
  EXPECT_EQ(row->GetLongCmdValue(), "CODON2");

  // Our code names against IQ-TREE's items (NCBI numbers in brackets).
  const TStringList items = row->PickListStrings();
  // The search for the word is case-sensitive, which is what tells the two mitochondrial codes
  // apart: "Vertebrate" with a capital V does not occur inside "Invertebrate".
  const struct {
    const char* Code;
    const char* Item;  // a word of the item expected, or "" for none
  } cases[] = {{"Standard", "Standard"},
               {"Vertebrate_Mitochondrial", "Vertebrate"},  // not the invertebrate one
               {"Invertebrate_Mitochondrial", "Invertebrate"},
               {"Mold_Mitochondrial", "Mold/Protozoan"},  // [4]
               {"Flatworm_Mitochondrial", "Echinoderm"},  // [9]
               {"Alternative_Flatworm_Mitochondrial", "Alternative Flatworm"},
               {"Yeast_Mitochondrial", "The Yeast"},
               {"Ciliate_Nuclear", "Ciliate"},
               {"Candidate_Division_SR1", "SR1"},
               {"Blepharisma_Macronuclear", ""},  // IQ-TREE has no table 15
               {"", ""}};
  for (const auto& k : cases) {
    const int32_t i = IQTreeGeneticCodeItem(items, k.Code);
    if (*k.Item == 0) {
      // A code without a counterpart and an empty code both give -1, not item 0, which would
      // quietly select a wrong table.
      EXPECT_EQ(i, -1) << k.Code;
    } else {
      // ASSERT, not EXPECT: a negative index must not reach items[i] on the next line.
      ASSERT_GE(i, 0) << k.Code;
      EXPECT_NE(items[i].find(k.Item), std::string::npos) << k.Code << " gave " << items[i];
    }
  }
}

TEST(IQTreeWizardRules, DataWordsAndPartitions) {
  // With an empty word the flag decides, true for amino acids and false for DNA. A word that is
  // given wins over the flag: "Nucleotide" with true is still DNA. An unknown word throws.
  EXPECT_EQ(IQTreeDataWord("", true), "AA");
  EXPECT_EQ(IQTreeDataWord("", false), "DNA");
  EXPECT_EQ(IQTreeDataWord("Codon", false), "CODON");
  EXPECT_EQ(IQTreeDataWord("Nucleotide", true), "DNA");
  EXPECT_THROW(IQTreeDataWord("Morphology", false), std::exception);
  test::TTempDir dir;
  std::string error;
  ASSERT_TRUE(WriteIQTreePartitionsFile(dir / "p.nex", "CODON2", 705, error)) << error;
  std::ifstream in(dir / "p.nex");
  std::stringstream s;
  s << in.rdbuf();
  EXPECT_EQ(s.str(), "#NEXUS\nBEGIN SETS;\n      charset part1 = CODON2, 1-705;\n\nEND;\n");
  // A disk that takes only part of it: no cut file is counted as written.
  bool written = true;
  {
    // The limit lives in its own block and covers this one write; it is gone before the checks
    // look at the folder.
    test::TFileSizeLimit disk(20);
    written = WriteIQTreePartitionsFile(dir / "cut.nex", "CODON2", 705, error);
  }
  EXPECT_FALSE(written);
  EXPECT_NE(error.find("cut.nex"), std::string::npos) << error;
  EXPECT_NE(error.find("larger than this system allows"), std::string::npos) << error;
  EXPECT_FALSE(std::filesystem::exists(dir / "cut.nex"));
}

// Reduces the items to their captions in menu order, so that one comparison covers which items
// there are and how they are sorted. Enabled and Hint are checked separately.
std::vector<std::string> Captions(const std::vector<TResultsMenuItem>& Items) {
  std::vector<std::string> out;
  for (const auto& i : Items) out.push_back(i.Caption);
  return out;
}

TEST(IQTreeWizardRules, ResultsMenuItemsFollowTheFilesAndTheKindOfRun) {
  test::TTempDir dir;
  TIQTreeLink link(dir.Path().string());
  // Date and time of day are added into one value; the captions show just the time part, each
  // field with two digits.
  link.FStartTime = EncodeDate(2026, 12, 18) + EncodeTime(4, 5, 6, 0);
  link.FIsTreeSearch = true;
  // No result file exists yet, so the title is followed by the save and clear items alone. The
  // second argument governs "Clear Results": it is there with true and missing with false below.
  auto items = IQTreeResultsMenuItems(link, true);
  EXPECT_EQ(Captions(items), (std::vector<std::string>{"IQTree-2-result(Tree Search) 04:05:06",
                                                       "Save Results to File System...", "Clear Results"}));
  EXPECT_FALSE(items[0].Enabled);
  // One letter per file is enough, since the items depend on the files being there. They are
  // written as report, log, tree, yet the menu lists tree, log, summary: its order is its own.
  std::ofstream(link.ReportFile()) << "r";
  std::ofstream(link.RunLogFile()) << "l";
  std::ofstream(link.TreeFile()) << "t";
  items = IQTreeResultsMenuItems(link, false);
  EXPECT_EQ(Captions(items),
            (std::vector<std::string>{"IQTree-2-result(Tree Search) 04:05:06", "Inferred ML Tree", "IQ-TREE2 Run Log",
                                      "Analysis Summary", "Save Results to File System..."}));
  EXPECT_EQ(items[1].Hint, link.TreeFile());
  // The tree file is still in the folder, but for a model test its item is left out: entry 1 is
  // now the log. Both the file and the kind of run have to fit.
  link.FIsTreeSearch = false;
  items = IQTreeResultsMenuItems(link, false);
  EXPECT_EQ(items[0].Caption, "IQTree-2-result (Model Test) 04:05:06");
  EXPECT_EQ(Captions(items)[1], "IQ-TREE2 Run Log");
}

TEST(IQTreeWizardRules, FinishedRunsAreFoundByTheirIdAfterOthersLeave) {
  test::TTempDir dir;
  TIQTreeLinkList list;
  // The list takes ownership of the link and returns a reference to it. The test keeps the id,
  // which must stay valid as a key while other entries come and go.
  const uint64_t a = list.Add(std::make_unique<TIQTreeLink>(dir.Path().string())).Id();
  const uint64_t b = list.Add(std::make_unique<TIQTreeLink>(dir.Path().string())).Id();
  const uint64_t c = list.Add(std::make_unique<TIQTreeLink>(dir.Path().string())).Id();
  EXPECT_TRUE(list.Remove(a));
  // The third run's menu still reaches the third run, not whatever is now at its old position.
  ASSERT_NE(list.Find(c), nullptr);
  EXPECT_EQ(list.Find(c)->Id(), c);
  EXPECT_EQ(list.Find(a), nullptr);
  // Removing the same id twice returns false and takes nothing else away: the count below is still
  // 2.
  EXPECT_FALSE(list.Remove(a));
  EXPECT_EQ(list.Find(b)->Id(), b);
  EXPECT_EQ(list.Count(), 2);
}

}  // namespace
}  // namespace zova
