/*
 * Checks the list that holds several trees over one set of taxa. Small lists are built by hand
 * from bare TTreeData objects, while larger cases come from ReadTrees, which turns Newick text
 * into a list. The tests follow how taxon names, species names, outgroup marks and pruning act on
 * the list and its trees together, since a taxon has the same index in the names and in the trees.
 * They also fix which calls throw EZovaError, which return false or an empty value, and who owns a
 * tree afterwards.
 */
#include "trees/tree_list.h"

#include <gtest/gtest.h>

#include "common/errors.h"
#include "split_test_helpers.h"

namespace zova {
namespace {

using testing::ReadTrees;

TEST(TreeList, EmptyListProperties) {
  TTreeList list;
  // A maximum of 0 differs from the "no support values" mark of -1, yet a list without trees must
  // still report no stats.
  list.SetMaxStats(0);
  EXPECT_EQ(list.NoOfOTUs(), 0);
  EXPECT_FALSE(list.isBLen());
  EXPECT_FALSE(list.isSE());
  EXPECT_FALSE(list.isStats());
  EXPECT_EQ(list.TotalFrequency(), 0.0);
  EXPECT_THROW(list.Items(0), EZovaError);
}

TEST(TreeList, MismatchedTreesAreRefusedWithAReason) {
  TTreeList list;
  list.Add(std::make_unique<TTreeData>(6, true, false, true));
  auto five = std::make_unique<TTreeData>(5, true, false, true);
  try {
    // std::move only casts, so the pointer survives a throw as long as Add takes it by reference
    // and checks before taking ownership.
    list.Add(std::move(five));
    FAIL();
  } catch (const EZovaError& e) {
    EXPECT_STREQ(e.what(), "Cannot add a tree of 5 taxa to a tree list whose trees have 6 taxa");
  }
  ASSERT_TRUE(five);  // the caller keeps a refused tree
  EXPECT_EQ(list.NoOfTrees(), 1);
  auto noBLen = std::make_unique<TTreeData>(6, false, false, true);
  EXPECT_THROW(list.Insert(0, std::move(noBLen)), EZovaError);
  ASSERT_TRUE(noBLen);
  EXPECT_EQ(list.NoOfTrees(), 1);
  // Unlike the taxon count and the presence of branch lengths, a difference in standard errors is
  // accepted. Inserting at 0 changes which tree isSE() reads.
  list.Insert(0, std::make_unique<TTreeData>(6, true, true, true));
  EXPECT_EQ(list.NoOfTrees(), 2);
  EXPECT_TRUE(list.isSE());  // tree 0 decides
}

TEST(TreeList, StatsAndFrequencies) {
  TTreeList list;
  for (double f : {2.0, 3.0, 5.0}) {
    auto t = std::make_unique<TTreeData>(3, false, false, true);
    t->Freq = f;
    list.Add(std::move(t));
  }
  EXPECT_FALSE(list.isStats());
  // The trees were created with support values, but the list reports them only once its maximum is
  // set. Switching on moves the maximum to 0, switching off to -1.
  list.SetIsStats(true);
  EXPECT_EQ(list.MaxStats(), 0.0);
  list.SetMaxStats(100);
  EXPECT_TRUE(list.isStats());
  list.SetIsStats(false);
  EXPECT_EQ(list.MaxStats(), -1.0);
  // The frequencies 2, 3 and 5 add up to 10, so a new total of 1 scales each by 0.1 and keeps
  // their proportions.
  list.SetTotalFrequency(1.0);
  EXPECT_DOUBLE_EQ(list.Items(0)->Freq, 0.2);
  EXPECT_DOUBLE_EQ(list.Items(1)->Freq, 0.3);
  EXPECT_DOUBLE_EQ(list.Items(2)->Freq, 0.5);
  list.SetIsBLen(true);
  EXPECT_TRUE(list.Items(2)->isBLen());
}

TEST(TreeList, ParsimonyTrees) {
  TTreeList list;
  auto a = std::make_unique<TTreeData>(3, false, false, false);
  a->Value = 10;
  list.AddParsimonyTree(std::move(a));
  auto b = std::make_unique<TTreeData>(3, false, false, false);
  b->Value = 11;
  try {
    // The first tree fixes the length at 10, so 11 is refused. The refusal leaves b with the
    // caller, which lets the plain Add below take the same tree without comparing lengths and give
    // ValidateParsimonyTrees a mismatch to find.
    list.AddParsimonyTree(std::move(b));
    FAIL();
  } catch (const EZovaError& e) {
    EXPECT_STREQ(e.what(), "Error: adding parsimony tree with different tree length");
  }
  EXPECT_TRUE(list.ValidateParsimonyTrees());
  list.Add(std::move(b));
  EXPECT_FALSE(list.ValidateParsimonyTrees());
}

TEST(TreeList, DeleteRemoveAndAssign) {
  auto list = ReadTrees("((a:1,b:2):3,c:4);((a:1,c:2):3,b:4);");
  list->Information().Add("Method=ML");
  // Underscores in a species name are read back as blanks.
  list->SetSpeciesName(1, "Mus_musculus");
  TTreeList copy;
  copy.Assign(*list);
  EXPECT_EQ(copy.NoOfTrees(), 2);
  EXPECT_TRUE(copy.isRooted());
  EXPECT_EQ(copy.Information()[0], "Method=ML");
  EXPECT_EQ(copy.SpeciesName(1), "Mus musculus");
  EXPECT_TRUE(copy.Items(1)->Identical(*list->Items(1)));
  EXPECT_TRUE(copy.HasIdenticalTree(*list->Items(0)));

  auto removed = list->Remove(0);
  ASSERT_TRUE(removed);
  EXPECT_EQ(list->NoOfTrees(), 1);
  // An index past the end is no error: Remove returns null and Delete does nothing. One tree is
  // left here, so Delete(0) then empties the list.
  EXPECT_FALSE(list->Remove(5));
  list->Delete(7);
  list->Delete(0);
  EXPECT_EQ(list->NoOfTrees(), 0);
  list->Clear();
  EXPECT_EQ(list->OTUNameList().Count(), 0);
  EXPECT_EQ(list->SpeciesName(1), "Mus musculus");  // species names survive Clear
}

TEST(TreeList, TaxonNames) {
  TTreeList list;
  // Setting index 2 on an empty list grows it to three names, with empty ones before it. Reading
  // past the end gives an empty name and does not grow the list.
  list.SetOTUName(2, "c");
  EXPECT_EQ(list.OTUNameList().Count(), 3);
  EXPECT_EQ(list.GetOTUName(0), "");
  EXPECT_EQ(list.GetOTUName(9), "");
  // A shorter list replaces only the leading names, so "c" stays. Four names for three taxa are
  // refused.
  list.SetOTUNames(TStringList{"Alpha", "Beta"});
  EXPECT_EQ(list.GetOTUName(1), "Beta");
  EXPECT_EQ(list.GetOTUName(2), "c");
  EXPECT_THROW(list.SetOTUNames(TStringList{"1", "2", "3", "4"}), EZovaError);
  EXPECT_EQ(list.NodeNameToID("beta"), 1);
  EXPECT_TRUE(list.HasOTU("ALPHA"));
  list.ChangeOTUName("BETA", "Gamma");
  EXPECT_EQ(list.GetOTUName(1), "Gamma");
  EXPECT_EQ(list.NodeNameToID("zeta"), -1);
}

TEST(TreeList, TranslateOTUNames) {
  TTreeList list;
  list.OTUNameList().AddStrings(std::vector<std::string>{"a", "b", "c"});
  EXPECT_FALSE(list.TranslateOTUNames(TStringList{"a=x", "b=y"}));
  EXPECT_EQ(list.ErrorMsg, "Found 3 OTUs in tree but there are 2 translations provided");
  EXPECT_EQ(list.GetOTUName(0), "a");
  // The number of translations must equal the number of taxa, but they need not all match: "q=z"
  // fits nothing and "c" keeps its name. Keys are matched without regard to case.
  EXPECT_TRUE(list.TranslateOTUNames(TStringList{"A=b", "b=a", "q=z"}));
  EXPECT_EQ(list.ErrorMsg, "");
  EXPECT_EQ(list.GetOTUName(0), "b");  // a swap does not chain
  EXPECT_EQ(list.GetOTUName(1), "a");
  EXPECT_EQ(list.GetOTUName(2), "c");
}

TEST(TreeList, RemoveOTUPrunesEveryTree) {
  auto list = ReadTrees("(((a:1,b:2)'ab':3,c:4):1,d:5);(((a:1,c:2):3,b:4):1,d:5);");
  list->AssignSpeciesNames(TStringList{"sa", "sb", "sc", "sd"});
  std::string msgs;
  EXPECT_FALSE(list->RemoveOTU("q", false, msgs));
  EXPECT_EQ(list->NoOfOTUs(), 4);
  // The name is trimmed before the lookup. Removing b leaves its parent with one child, so that
  // node goes and its length passes to the child: a gets 1+3=4 in the first tree, and the (a,c)
  // group gets 3+1=4 in the second. Taxon c moves from index 2 to 1, and its species name must
  // move with it.
  ASSERT_TRUE(list->RemoveOTU(" b ", false, msgs));
  EXPECT_EQ(msgs, "\nInternal node label \"ab\" was removed when the taxon labelled \"b\" was removed\n");
  EXPECT_EQ(list->NoOfOTUs(), 3);
  EXPECT_EQ(list->GetOTUName(1), "c");
  EXPECT_EQ(list->SpeciesName(1), "sc");
  EXPECT_EQ(list->OutputNewickTree(0, true, false, 0), "((a:4.0,c:4.0):1.0,d:5.0);");
  EXPECT_EQ(list->OutputNewickTree(1, true, false, 0), "((a:1.0,c:2.0):4.0,d:5.0);");
}

TEST(TreeList, SpeciesNames) {
  TTreeList list;
  list.OTUNameList().AddStrings(std::vector<std::string>{"Homo sapiens", "b"});
  EXPECT_FALSE(list.HasSpeciesNames());
  EXPECT_EQ(list.SpeciesName(0), "");
  // The species comes first and the taxon second. The species is trimmed and its underscore
  // becomes a blank, and "Homo_sapiens" still finds the taxon "Homo sapiens".
  list.SetSpeciesNameForOTU("  Primates_x", "Homo_sapiens");
  EXPECT_EQ(list.SpeciesName(0), "Primates x");
  EXPECT_EQ(list.GetSpeciesNameForOTU("Homo sapiens"), "Primates x");
  EXPECT_EQ(list.GetSpeciesNameForOTU("q"), "");
  EXPECT_THROW(list.SetSpeciesNameForOTU("x", "q"), EZovaError);
  EXPECT_EQ(list.GetOTUToSpeciesMapList().Count(), 0);  // only one species name so far
  list.SetSpeciesName(1, "y");
  const TStringList map = list.GetOTUToSpeciesMapList();
  ASSERT_EQ(map.Count(), 2);
  EXPECT_EQ(map[0], "Homo sapiens=Primates x");
}

TEST(TreeList, Outgroup) {
  auto list = ReadTrees("((a,b),(c,d));((a,c),(b,d));");
  list->SetOutgroupMembers(TStringList{"C", "d"});
  EXPECT_TRUE(list->IsOutgroupMember("c"));
  EXPECT_FALSE(list->IsOutgroupMember("a"));
  // Marks are set by name in both trees, whatever their topology. A tree index out of range counts
  // as no members.
  EXPECT_EQ(list->NumOutgroupMembers(1), 2);
  EXPECT_EQ(list->NumOutgroupMembers(5), 0);
  try {
    list->IsOutgroupMember("zz");
    FAIL();
  } catch (const EZovaError& e) {
    EXPECT_STREQ(e.what(), "unknown OtuName");
  }
  try {
    list->SetOutgroupMembers(TStringList{"a", "zz"});
    FAIL();
  } catch (const EZovaError& e) {
    EXPECT_STREQ(e.what(), "otu name not found in tree list");
  }
  TStringList names;
  list->ClearOutgroup();
  EXPECT_FALSE(list->GetOutgroupTaxaNames(0, names));
  EXPECT_TRUE(list->MarkTaxonAsOutgroupMember("b"));
  EXPECT_FALSE(list->MarkTaxonAsOutgroupMember("zz"));
  EXPECT_TRUE(list->GetOutgroupTaxaNames(1, names));
  EXPECT_EQ(names.Count(), 1);
  EXPECT_EQ(names[0], "b");
  const auto pairs = list->GetOutgroupNameValuePairs(0);
  ASSERT_EQ(pairs.size(), 4u);
  EXPECT_TRUE(pairs[1].IsOutgroupMember);
  EXPECT_FALSE(pairs[0].IsOutgroupMember);

  list->SetOutgroupMemberForRootedTree();  // des2 links from the root of tree 0: (c,d), then d
  // The count of 1 shows that the earlier mark on b is replaced, not added to.
  EXPECT_TRUE(list->IsOutgroupMember("d"));
  EXPECT_EQ(list->NumOutgroupMembers(0), 1);
}

TEST(TreeList, NameChecksAgainstData) {
  auto list = ReadTrees("((a,b),(c,d));");
  TStringList missing, extra;
  // "Missing" holds data names the tree lacks, "extra" holds tree names the data lacks. The order
  // of the names does not matter.
  EXPECT_FALSE(list->ValidateActiveDataNames(TStringList{"a", "b", "c", "e"}, missing, extra));
  ASSERT_EQ(missing.Count(), 1);
  EXPECT_EQ(missing[0], "e");
  ASSERT_EQ(extra.Count(), 1);
  EXPECT_EQ(extra[0], "d");
  EXPECT_TRUE(list->ValidateActiveDataNames(TStringList{"d", "c", "b", "a"}, missing, extra));
  // Only tree taxa absent from the given names are unwanted, so d counts here, while the surplus e
  // below does not.
  EXPECT_TRUE(list->HasUnwantedTaxa(TStringList{"a", "b", "c"}));
  EXPECT_FALSE(list->HasUnwantedTaxa(TStringList{"a", "b", "c", "d", "e"}));
}

TEST(TreeList, SmallHelpers) {
  std::string stats, dev;
  EXPECT_TRUE(TTreeList::ParseStatsAndStdDevStr("95[stddev=2.5]", stats, dev));
  EXPECT_EQ(stats, "95");
  EXPECT_EQ(dev, "2.5");
  EXPECT_FALSE(TTreeList::ParseStatsAndStdDevStr("95[stddev=]", stats, dev));
  EXPECT_TRUE(TTreeList::HasGeneDupsOrSpeciationMarkers("(a,b)[Speciation];"));
  EXPECT_FALSE(TTreeList::HasGeneDupsOrSpeciationMarkers("(a,b)[speciation];"));

  auto list = ReadTrees("((a,b)'x',(c,d)'Y');");
  // Label lookups return an index among internal nodes, not a node number: with four tips, (c,d)
  // is node 5 and therefore index 1. The root is node 2*4-2=6.
  EXPECT_EQ(list->NodeLabelToID("y"), 1);
  EXPECT_EQ(list->GetInternalNodeLblNoQuotes(0, 0), "x");
  EXPECT_EQ(list->GetInternalNodeLabelsForTree(3), nullptr);
  EXPECT_EQ(list->FindRootIndex(0), 6);
  int32_t a = -1, b = -1;
  // Tips 0 and 3 lie on opposite sides of the root, so their common ancestor is node 6 itself.
  EXPECT_TRUE(list->FindTwoExtantTaxaIDs(6, a, b));
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 3);
  list->LogErrorMsg("first");
  list->LogErrorMsg("second");
  EXPECT_EQ(list->ErrorMsg, "first\nsecond");
  list->AddInformation("Method", "NJ");
  EXPECT_EQ(list->Information()[0], "Method=NJ");

  const auto lines = list->ToStringList(true);
  // Lines are checked by position, so adding or moving a line in the dump shifts these indexes.
  // Trees are numbered from 1 there, information lines from 0.
  EXPECT_EQ(lines[0], "\tInfo");
  EXPECT_EQ(lines[1], "[isRooted]=True");
  EXPECT_EQ(lines[6], "[NoOfOTUs]=4");
  EXPECT_EQ(lines[11], "[MaxStats]=-1.00000");
  EXPECT_EQ(lines[15], "TreeData-1: Value=0.00 Value2=0.00 SBL=0.00");
  EXPECT_EQ(lines.back(), "[Information_0]=Method=NJ");
}

}  // namespace
}  // namespace zova
