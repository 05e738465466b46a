/*
 * Exercises TGroupInfo against a small tree list, a list of taxon records, or both at once.
 * Outgroup membership lives in up to three places: a flag in the trees, a flag and group name on
 * each record, and the "taxon=group" lines of GroupNames. The tests change one through TGroupInfo
 * and check what happens to the others. The fixture owns trees and records, and each TGroupInfo is
 * handed pointers to them.
 */
#include "data/tree_taxa_groups.h"

#include <gtest/gtest.h>

#include <fstream>

#include "common/errors.h"
#include "scratch_dir.h"
#include "trees/tree_list.h"

namespace zova {
namespace {

// Tests mix names and indices, which follow the Newick order: 0 Human, 1 Mouse, 2 Chicken, 3 Frog.
// Reordering the tree string breaks them.
class TreeTaxaGroupsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Trees.ImportFromNewick("((Human,Mouse),(Chicken,Frog));"));
    ASSERT_EQ(Trees.NoOfOTUs(), 4);
  }
  // Records named like the tree's taxa, in the tree's order.
  void MakeRecords(const std::vector<std::pair<std::string, std::string>>& NameGroups) {
    for (const auto& [name, group] : NameGroups) {
      auto info = std::make_unique<TOtuInfo>();
      info->SetName(name);
      info->SetGpName(group);
      // The comparison is case-sensitive, so a record made with "Outgroup" starts unflagged and
      // its test must set the flag by hand.
      info->IsOutgroupMember = group == "outgroup";
      // The raw pointer has to be taken before the move, which leaves info null. The record itself
      // stays at the same address.
      Records.push_back(info.get());
      Owned.push_back(std::move(info));
    }
  }
  std::string WriteGroupsFile(const std::string& Text) {
    // One file per test (the scratch folder is the process's own).
    const std::string path = test::ScratchDir().string() + "/groups_" +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the path is returned. A second call in the same test overwrites the first file.
    std::ofstream(path) << Text;
    return path;
  }
  bool TreeFlag(const std::string& Name) { return Trees.IsOutgroupMember(Name); }

  TTreeList Trees;
  std::vector<std::unique_ptr<TOtuInfo>> Owned;
  TOtuInfoList Records;
};

TEST_F(TreeTaxaGroupsTest, GroupsFileFlagsItsOutgroupTaxa) {
  TGroupInfo groups(&Trees);
  groups.SetTreeOutgroupFromGroupsFile(WriteGroupsFile("Human=ingroup\nChicken=OUTGROUP\n"));
  EXPECT_FALSE(TreeFlag("Human"));
  EXPECT_TRUE(TreeFlag("Chicken"));
  EXPECT_FALSE(TreeFlag("Frog"));
  EXPECT_EQ(groups.GetGroupNames().ToVector(), (std::vector<std::string>{"Human=ingroup", "Chicken=outgroup"}));
  TStringList in, out;
  groups.GetTaxaGroups(in, out);
  EXPECT_EQ(out.ToVector(), (std::vector<std::string>{"Chicken"}));
  // Taxa the file doesn't name, here Mouse and Frog, count as ingroup.
  EXPECT_EQ(in.ToVector(), (std::vector<std::string>{"Human", "Mouse", "Frog"}));
}

TEST_F(TreeTaxaGroupsTest, GroupsFileWithAnUnknownTaxonIsRefusedPartWay) {
  TGroupInfo groups(&Trees);
  Trees.SetOutgroupMember(3, true);
  // Two kinds of bad second line: a taxon absent from the trees, and a known taxon without
  // "=group". Both give the same message.
  for (const char* bad : {"Chicken=outgroup\nDog=outgroup\n", "Chicken=outgroup\nMouse\n"}) {
    try {
      groups.SetTreeOutgroupFromGroupsFile(WriteGroupsFile(bad));
      FAIL() << bad;
    } catch (const EZovaError& E) {
      EXPECT_STREQ(E.what(), "invalid taxon name in groups file");
    }
    // The trees' outgroup was cleared; the earlier line's taxon stays flagged.
    EXPECT_TRUE(TreeFlag("Chicken"));
    EXPECT_FALSE(TreeFlag("Frog"));
  }
  EXPECT_THROW(groups.SetTreeOutgroupFromGroupsFile(test::ScratchDir().string() + "/no/such/groups.txt"), EFileError);
}

TEST_F(TreeTaxaGroupsTest, RecordsAloneAnswerByIndexAndName) {
  MakeRecords({{"Human", "mammals"}, {"Mouse", ""}, {"Chicken", "birds"}, {"Frog", "Outgroup"}});
  Records[3]->IsOutgroupMember = true;
  TGroupInfo groups;
  groups.SetUsedOtuInfos(&Records);
  EXPECT_EQ(groups.NumTaxa(), 4);
  EXPECT_TRUE(groups.IsOutgroup(3));
  // Names match regardless of case, and an unknown name is simply not in the outgroup.
  EXPECT_TRUE(groups.IsOutgroup("frog"));
  EXPECT_FALSE(groups.IsOutgroup("Dog"));
  // With four records, index 5 is out of range: this getter answers false, whereas IsOutgroup
  // throws.
  EXPECT_FALSE(groups.GetIsOutgroupMember(5));
  try {
    groups.IsOutgroup(5);
    FAIL();
  } catch (const EZovaError& E) {
    EXPECT_STREQ(E.what(), "missing outgroup information");
  }
  EXPECT_EQ(groups.GetOutgroupMembers(), (TBoolArray{0, 0, 0, 1}));

  // Clearing the flag blanks the group name only for a record that was in the outgroup. Frog loses
  // "Outgroup", but Human keeps "mammals".
  groups.SetIsOutgroupMember(3, false);
  EXPECT_EQ(Records[3]->GetGpName(), "");
  groups.SetIsOutgroupMember(0, false);
  EXPECT_EQ(Records[0]->GetGpName(), "mammals");
  groups.SetIsOutgroupMember(2, true);
  EXPECT_EQ(Records[2]->GetGpName(), "outgroup");
  EXPECT_TRUE(Records[2]->IsOutgroupMember);
}

TEST_F(TreeTaxaGroupsTest, GroupNamesSetRecordsAndOnlyOutgroupLinesTouchTheTrees) {
  MakeRecords({{"Human", ""}, {"Mouse", ""}, {"Chicken", ""}, {"Frog", ""}});
  TGroupInfo groups(&Trees);
  groups.SetUsedOtuInfos(&Records);
  Trees.SetOutgroupMember(3, true);
  // Blanks around name and group are trimmed, so " mouse = rodents " reaches the record Mouse.
  groups.SetGroupNames(TStringList{"Human=mammals", " mouse = rodents "});
  EXPECT_EQ(Records[0]->GetGpName(), "mammals");
  EXPECT_EQ(Records[1]->GetGpName(), "rodents");
  EXPECT_TRUE(TreeFlag("Frog"));  // no outgroup line: the trees keep their flags

  // A single outgroup line replaces the trees' whole outgroup, so Frog loses the flag set earlier.
  groups.SetGroupNames(TStringList{"Chicken=outgroup", "Human=mammals"});
  EXPECT_TRUE(TreeFlag("Chicken"));
  EXPECT_FALSE(TreeFlag("Frog"));
  EXPECT_TRUE(Records[2]->IsOutgroupMember);

  EXPECT_THROW(groups.SetGroupNames(TStringList{"Dog=outgroup"}), EZovaError);  // not in the trees
  try {
    groups.SetGroupNames(TStringList{});
    FAIL();
  } catch (const EZovaError& E) {
    EXPECT_STREQ(E.what(), "Cannot set group names from empty list");
  }
}

TEST_F(TreeTaxaGroupsTest, OutgroupByNamesAndFromRecords) {
  MakeRecords({{"Human", "outgroup"}, {"Mouse", ""}, {"Chicken", ""}, {"Frog", ""}});
  TGroupInfo groups(&Trees);
  groups.SetUsedOtuInfos(&Records);
  groups.SetTreeOutgroupFromOtuInfos();
  EXPECT_TRUE(TreeFlag("Human"));
  EXPECT_EQ(groups.GroupNames.ToVector(), (std::vector<std::string>{"Human=outgroup"}));

  // The new list replaces the old outgroup: Human is cleared in trees, record and GroupNames.
  groups.UpdateOutgroupTaxa(TStringList{"Chicken", "Frog"});
  EXPECT_FALSE(TreeFlag("Human"));
  EXPECT_FALSE(Records[0]->IsOutgroupMember);
  EXPECT_EQ(Records[0]->GetGpName(), "");
  EXPECT_TRUE(TreeFlag("Chicken"));
  EXPECT_TRUE(Records[3]->IsOutgroupMember);
  EXPECT_EQ(Records[3]->GetGpName(), "outgroup");
  EXPECT_EQ(groups.GetGroupNames().ToVector(), (std::vector<std::string>{"Chicken=outgroup", "Frog=outgroup"}));

  groups.ClearOutgroup();
  EXPECT_TRUE(groups.GroupNames.IsEmpty());
  // The array keeps one entry per taxon even when nobody is in the outgroup.
  EXPECT_EQ(groups.GetOutgroupMembers(), (TBoolArray{0, 0, 0, 0}));
}

TEST_F(TreeTaxaGroupsTest, AssignCopiesTheTreesIntoAListOfItsOwn) {
  Trees.SetOutgroupMember(1, true);
  TGroupInfo source(&Trees);
  source.GroupNames.Add("Mouse=outgroup");
  TGroupInfo copy;
  copy.Assign(source);
  ASSERT_NE(copy.GetTreeList(), nullptr);
  EXPECT_NE(copy.GetTreeList(), &Trees);
  EXPECT_TRUE(copy.IsOutgroup("Mouse"));
  copy.SetIsOutgroupMember(1, false);
  EXPECT_TRUE(TreeFlag("Mouse"));  // the source's trees are untouched
  // GroupNames was copied too, and clearing a flag by index does not rewrite its lines.
  EXPECT_EQ(copy.GroupNames.ToVector(), (std::vector<std::string>{"Mouse=outgroup"}));

  TGroupInfo empty;
  // Assigning from a source without trees drops the list the copy had.
  copy.Assign(empty);
  EXPECT_EQ(copy.GetTreeList(), nullptr);
}

}  // namespace
}  // namespace zova
