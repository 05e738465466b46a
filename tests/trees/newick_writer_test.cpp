/*
 * Pins the exact Newick text a tree list produces, as strings and as files, and then checks that
 * reading the text back restores the same trees. Short literal trees go in through ReadTrees;
 * rooting, support scale, cut-off and export options are changed on the list between writes, so
 * the expectations inside a test depend on their order. The last tests pass through
 * ExpectSameTrees, which compares two lists tree by tree and branch by branch. File tests write
 * into the shared scratch folder under names of their own.
 */
#include "trees/newick_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/errors.h"
#include "common/zova_switches.h"
#include "scratch_dir.h"
#include "split_test_helpers.h"
#include "trees/tree_list.h"

namespace zova {
namespace {

using testing::FixturePath;
using testing::ReadFileText;
using testing::ReadTrees;

TEST(NewickWriter, RootedAndUnrootedForms) {
  auto list = ReadTrees("((a:0.1,b:0.2):0.3,c:0.4);");
  EXPECT_EQ(list->OutputNewickTree(0, true, false, 0), "((a:0.1,b:0.2):0.3,c:0.4);");
  EXPECT_EQ(list->OutputNewickTree(0, false, false, 0), "((a,b),c);");
  list->SetIsRooted(false);
  // Unrooted, the clade (a,b) opens into the root and the two root branches become one: 0.3 + 0.4
  // = 0.7, written on c.
  EXPECT_EQ(list->OutputNewickTree(0, true, false, 0), "(a:0.1,b:0.2,c:0.7);");

  auto two = ReadTrees("(a:0.1,b:0.2);");
  two->SetIsRooted(false);  // two taxa have no three-way form: written rooted
  EXPECT_EQ(two->OutputNewickTree(0, true, false, 0), "(a:0.1,b:0.2);");
}

TEST(NewickWriter, SupportValuesAndCutOff) {
  auto list = ReadTrees("((a,b)95,(c,d)80);");
  EXPECT_EQ(list->OutputNewickTree(0, false, true, 0), "((a,b)95,(c,d)80);");
  list->SetMaxStats(100);
  // A maximum of 100 turns supports into proportions with four decimals, 95 / 100 = 0.9500;
  // without it they are written as read.
  EXPECT_EQ(list->OutputNewickTree(0, false, true, 0), "((a,b)0.9500,(c,d)0.8000);");

  auto lengths = ReadTrees("((a:1,b:1)40:0.5,(c:1,d:2)80:0.5);");
  // With a cut-off of 50 the clade of support 40 dissolves, so a and b hang directly from the
  // root, while the one of 80 stays.
  EXPECT_EQ(lengths->OutputNewickTree(0, true, true, 50), "(a,b,(c,d)80:0.5);");

  auto unrooted = ReadTrees("((a,b)90,(c,d)30);");
  unrooted->SetIsRooted(false);
  // The two root branches are one split in an unrooted tree, and the support kept is the 30 of
  // (c,d). It is below 50, so that clade dissolves too and a star remains; with cut-off 0 it is
  // written.
  EXPECT_EQ(unrooted->OutputNewickTree(0, false, true, 50), "(a,b,c,d);");
  EXPECT_EQ(unrooted->OutputNewickTree(0, false, true, 0), "(a,b,(c,d)30);");
}

// Outer blanks are dropped and a single inner blank becomes an underscore. A name that would not
// survive this, such as one with a double blank, a real underscore or Newick punctuation, is
// quoted instead, with inner quotes doubled.
TEST(NewickWriter, NamesAreCleanedOrQuoted) {
  struct {
    const char* Name;
    const char* Written;
  } cases[] = {
      {" Homo sapiens ", "Homo_sapiens"},
      {"a:b", "'a:b'"},
      {"it's (x)", "'it''s (x)'"},
      {"Homo_sapiens", "'Homo_sapiens'"},  // read unquoted, the underscore would become a blank
      {"a  b", "'a  b'"},
      {"x,y", "'x,y'"},
      {"E.coli-K12", "E.coli-K12"},
  };
  for (const auto& c : cases) EXPECT_EQ(TTreeList::CleanOTUNameForExport(c.Name), c.Written) << c.Name;
}

TEST(NewickWriter, BranchLengthText) {
  // Whole numbers keep a decimal part, and others get up to 17 significant digits, enough to
  // restore a double exactly.
  EXPECT_EQ(FormatBranchLength(2), ":2.0");
  EXPECT_EQ(FormatBranchLength(0), ":0.0");
  EXPECT_EQ(FormatBranchLength(0.123456789012345678), ":0.12345678901234568");
  EXPECT_EQ(FormatBranchLength(1e-20), ":1e-20");
  for (double v : {0.1, 1.0 / 3.0, 5.0000001, 1e-9, 123456.789, -0.25}) {
    // The leading colon has to go, because std::stod throws on text that does not start with a
    // number.
    const std::string s = FormatBranchLength(v).substr(1);
    EXPECT_EQ(std::stod(s), v) << s;  // full precision
  }
}

TEST(NewickWriter, IndexBeyondTheListRaises) {
  auto list = ReadTrees("((a,b),c);");
  EXPECT_THROW(list->OutputNewickTree(1, true, true, 0), EZovaError);
}

TEST(NewickWriter, ExportKeepsTheListsNodeLabelOption) {
  auto list = ReadTrees("((a,b),c);((a,b)'x',c);");
  // The label 'x' in the second tree is enough to switch the option on for the whole list.
  ASSERT_TRUE(list->OutputNodeLabels());
  EXPECT_EQ(list->OutputNewickTree(0, false, false, 0), "((a,b),c);");
  EXPECT_TRUE(list->OutputNodeLabels());
  EXPECT_EQ(list->OutputNewickTree(1, false, false, 0), "((a,b)'x',c);");
  const std::string path = test::ScratchDir().string() + "/ta_labels.nwk";
  ASSERT_TRUE(list->ExportToNewickFile(path, false, false, TTreeDataValueSet{}, 0));
  // The suggested options take node labels from tree 0, which has none.
  EXPECT_EQ(ReadFileText(path), "((a,b),c);\n((a,b),c);\n");
  EXPECT_TRUE(list->OutputNodeLabels());

  TNewickExportOptions options = list->NewickExportOptions();
  // The form taking an options record leaves its NodeLabels value on the list, whereas the form
  // with separate flags above restored the earlier one.
  options.NodeLabels = false;
  EXPECT_EQ(list->OutputNewickTree(1, options, 0), "((a,b),c);");
  EXPECT_FALSE(list->OutputNodeLabels());  // options handed in are kept
}

TEST(NewickWriter, MarksAndDeviations) {
  auto list = ReadTrees("((a,b)95[stddev=2.5],c);");
  TNewickExportOptions options = list->NewickExportOptions();
  options.BootstrapValues = true;
  options.BootstrapStdDev = true;
  EXPECT_EQ(list->OutputNewickTree(0, options, 0), "((a,b)95[stddev=2.500000],c);");
  // Supports written as proportions take their deviations as proportions
  // too, in both places a support can stand (beside the root and below it).
  auto nested = ReadTrees("(((a,b)95[stddev=2.5],c)80[stddev=12.25],d,e);");
  nested->SetMaxStats(100);
  EXPECT_EQ(nested->OutputNewickTree(0, options, 0), "(((a,b)0.9500[stddev=0.025000],c)0.8000[stddev=0.122500],d,e);");
  auto halves = ReadTrees("((a,b)95[stddev=2.5],(c,d)80[stddev=12.25]);");
  halves->SetMaxStats(100);
  halves->SetIsRooted(false);
  EXPECT_EQ(halves->OutputNewickTree(0, options, 0), "(a,b,(c,d)0.8000[stddev=0.122500]);");
  // With taxa 0 to 2, node 3 is the clade (a,b) and node 4 the root. An event mark stands before
  // the support, and the root gets its mark although it has no support.
  list->Items(0)->SetIsGeneDupEvent(3, true);
  list->Items(0)->SetIsSpeciationEvent(4, true);
  options.BootstrapStdDev = false;
  options.GeneDuplications = true;
  options.Speciations = true;
  EXPECT_EQ(list->OutputNewickTree(0, options, 0), "((a,b)[GeneDuplication]95,c)[Speciation];");
}

TEST(NewickWriter, AllTreesWithValueComments) {
  auto list = ReadTrees("((a,b),c);((a,c),b);");
  list->Items(0)->Value = 12;
  list->Items(1)->Value = 13.5;
  list->Items(1)->Value2 = -1;
  const TStringList lines =
      list->OutputAllNewickTrees(list->NewickExportOptions(), TTreeDataValueSet{tdvTreeLength, tdvLogLikelihood}, 0);
  ASSERT_EQ(lines.Count(), 2);
  // Value and Value2 are written with eight decimals ahead of the tree; a Value2 that was never
  // set shows as 0. With an empty value set the bracket disappears altogether.
  EXPECT_EQ(lines[0], "[ 12.00000000 0.00000000]((a,b),c);");
  EXPECT_EQ(lines[1], "[ 13.50000000 -1.00000000]((a,c),b);");
  EXPECT_EQ(list->OutputAllNewickTrees(list->NewickExportOptions(), {}, 0)[0], "((a,b),c);");
}

TEST(NewickWriter, FileExports) {
  auto list = ReadTrees("((a:0.1,b:0.2):0.3,c:0.4);((a:1,c:2):3,b:4);");
  const std::string dir = test::ScratchDir().string();
  ASSERT_TRUE(list->ExportToNewickFile(dir + "/ta_all.nwk", true, false, 0, 0));
  EXPECT_EQ(ReadFileText(dir + "/ta_all.nwk"), "((a:0.1,b:0.2):0.3,c:0.4);\n((a:1.0,c:2.0):3.0,b:4.0);\n");
  ASSERT_TRUE(list->ExportATreeToNewickFile(1, dir + "/ta_one.nwk", false, false, "tree x = ", 0));
  EXPECT_EQ(ReadFileText(dir + "/ta_one.nwk"), "tree x = ((a,c),b);\n");
  // A missing folder is not created; the failure comes back as false, not as an exception.
  EXPECT_FALSE(list->ExportToNewickFile(dir + "/no/such/folder/x.nwk", true, false, 0, 0));
  EXPECT_FALSE(list->ExportATreeToNewickFile(0, dir + "/no/such/folder/x.nwk", true, false, "", 0));

  std::string err;
  TStringList names{"p", "q", "r"};
  // The names handed in replace a, b and c by taxon number. The lone tree is written unrooted, so
  // r gets 0.3 + 0.4 = 0.7.
  ASSERT_TRUE(WriteTreeToNewickFile(*list->Items(0), names, dir + "/ta_single.nwk", err, 0));
  EXPECT_EQ(ReadFileText(dir + "/ta_single.nwk"), "(p:0.1,q:0.2,r:0.7);\n");  // a bare tree is not rooted
  EXPECT_EQ(TreeDataToString(*list->Items(0), names), "(p:0.1,q:0.2,r:0.7);");
}

TEST(NewickWriter, StrellModeWritesLengthSums) {
  auto list = ReadTrees("((a:0.1,b:0.2):0.3,c:0.4);((a:1,c:2):3,b:4);");
  const std::string path = test::ScratchDir().string() + "/ta_strell.nwk";
  // This switch is global. The result is held in ok and the switch cleared before any ASSERT,
  // because a failing ASSERT leaves the test at once and would leave the mode on for later tests.
  IsStrellAnalysis = true;
  const bool ok = list->ExportToNewickFile(path, true, false, 0, 1);
  IsStrellAnalysis = false;
  ASSERT_TRUE(ok);
  EXPECT_EQ(ReadFileText(path), "((a:0.1,b:0.2):0.3,c:0.4);\n");
  // The sum goes to a .txt beside the .nwk: 0.1 + 0.2 + 0.3 + 0.4 = 1, with twelve decimals. Only
  // the first of the two trees is in either file.
  EXPECT_EQ(ReadFileText(test::ScratchDir().string() + "/ta_strell.txt"), "1.000000000000\n");
}

TEST(NewickWriter, DebugOutputHandsTheTreeBack) {
  auto source = ReadTrees("((a:0.1,b:0.2):0.3,c:0.4);");
  // The call takes the owning pointer by reference, so a clone is used; afterwards the pointer
  // must still hold the tree and the scratch list must be empty again.
  std::unique_ptr<TTreeData> tree = source->Items(0)->Clone();
  TTreeList scratch;
  EXPECT_EQ(scratch.DebugOutputNewickTree(tree, TStringList{"x", "y", "z"}), "(x:0.1,y:0.2,z:0.7);");
  ASSERT_TRUE(tree);
  EXPECT_EQ(scratch.NoOfTrees(), 0);
}

// Reading what the writer wrote gives the same trees: names, branch lengths
// bit for bit, support values, labels and rootedness.
void ExpectSameTrees(const TTreeList& a, const TTreeList& b) {
  // The counts are asserted first because the loops below index both lists by the sizes of a. A
  // failing ASSERT leaves only this helper, not the calling test.
  ASSERT_EQ(a.NoOfTrees(), b.NoOfTrees());
  ASSERT_EQ(a.NoOfOTUs(), b.NoOfOTUs());
  EXPECT_EQ(a.isRooted(), b.isRooted());
  EXPECT_EQ(a.isBLen(), b.isBLen());
  for (int32_t i = 0; i < a.NoOfOTUs(); ++i) EXPECT_EQ(a.GetOTUName(i), b.GetOTUName(i));
  for (int32_t t = 0; t < a.NoOfTrees(); ++t) {
    const TTreeData& x = *a.Items(t);
    const TTreeData& y = *b.Items(t);
    EXPECT_TRUE(x.SameTopology(y));
    for (int32_t k = 0; k < x.NumBranches(); ++k) {
      EXPECT_EQ(x.GetBLen(k), y.GetBLen(k)) << "branch " << k;
      // Supports are compared as fractions of each list's maximum, so 95 of 100 equals 0.95 of 1.
      // A maximum of 0 or less is replaced by 1 to avoid dividing by zero.
      EXPECT_EQ(x.GetStats(k) / (a.MaxStats() > 0 ? a.MaxStats() : 1),
                y.GetStats(k) / (b.MaxStats() > 0 ? b.MaxStats() : 1))
          << "branch " << k;
    }
    EXPECT_EQ(x.GetInternalNodeLabels(), y.GetInternalNodeLabels());
  }
}

TEST(NewickWriter, RoundTrips) {
  const char* texts[] = {
      "((a:0.1,b:0.2):0.3,c:0.4);",
      "('Homo  sapiens':0.1,'it''s':0.2,(Mus_musculus:1e-20,'x,y':3.0)'lbl':0.123456789012345678);",
      "((a,b)'x',(c,d)'y')'z';",
      "(a,b,(c,d)'y')'z';",
      "((a:0.1,b:0.2)'lab'95:0.3,(c:0.5,d:0.6)80:0.7);",
      "(a:0.1,b:0.2);",
      "((a,b)95,(c,d)80);((a,c)60,(b,d)40);",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    auto first = ReadTrees(text);
    // The options are derived from the list just read, so the text carries what those trees hold;
    // the empty value set keeps comments out.
    TStringList lines = first->OutputAllNewickTrees(GetDefaultNewickExportOptions(*first), {}, 0);
    auto second = ReadTrees(lines.Text());
    ExpectSameTrees(*first, *second);
  }
}

class ApeRoundTrip : public ::testing::TestWithParam<const char*> {};

TEST_P(ApeRoundTrip, WriteThenRead) {
  TTreeList first;
  ASSERT_TRUE(first.ImportFromNewickFile(FixturePath(GetParam())));
  const TNewickExportOptions options = GetDefaultNewickExportOptions(first);
  // Only tree 0 is written, yet ExpectSameTrees compares tree counts, so a fixture named below
  // must hold exactly one tree.
  const std::string text = first.OutputNewickTree(0, options, 0);
  ASSERT_FALSE(text.empty());
  TTreeList second;
  ASSERT_TRUE(second.ImportFromNewick(text)) << second.ErrorMsg;
  ExpectSameTrees(first, second);
}

INSTANTIATE_TEST_SUITE_P(Trees, ApeRoundTrip,
                         ::testing::Values("ape_rooted_200.nwk", "ape_unrooted_60.nwk", "ape_caterpillar_3000.nwk"));

}  // namespace
}  // namespace zova
