// A tree as the tree control's node records: record k + 1 is node k of the
// array tree, with its links, size and branch values; a damaged array or a
// wrong name list is refused; a 10,000-taxon caterpillar is walked without
// recursion.

#include "treedraw/tree_node_records.h"

#include <gtest/gtest.h>

#include "common/errors.h"
#include "common/string_list.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova {
namespace {

TEST(TreeNodeRecords, RecordKPlusOneIsNodeKWithItsLinksAndBranch) {
  TTreeList list;
  ASSERT_TRUE(list.ImportFromNewick("(((a:1,b:2):3,c:4):5,o:6);"));
  TTreeData& tree = *list.Items(0);
  tree.SetIsOutgroupMember(3, true);
  const TStringList names = list.OTUNameList();
  const TTreeNodeRecords records(tree, &names);
  const std::vector<TpNode>& r = records.GetTreeBoxTreeReference();
  ASSERT_EQ(r.size(), 7u);
  for (int32_t k = 0; k < 7; ++k) EXPECT_EQ(r[static_cast<size_t>(k)]->Index, k + 1);
  for (int32_t k = 0; k < 3; ++k) {
    const TNodeData d = tree.GetNode(k);
    const TpNode p = r[static_cast<size_t>(4 + k)];
    EXPECT_EQ(p->Des1, r[static_cast<size_t>(d.des1)]);
    EXPECT_EQ(p->Des2, r[static_cast<size_t>(d.des2)]);
    EXPECT_EQ(p->Des1->Anc, p);
  }
  for (int32_t i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(r[static_cast<size_t>(i)]->Branch.Length, tree.GetBLen(i));
  ASSERT_NE(records.Root(), nullptr);
  EXPECT_EQ(records.Root()->Anc, nullptr);
  EXPECT_EQ(records.Root()->Size, 4);
  EXPECT_TRUE(r[3]->Outgroup);
  EXPECT_EQ(r[3]->Name, names[3]);
  EXPECT_TRUE(r[0]->IsOTU);
  EXPECT_FALSE(r[4]->IsOTU);
}

TEST(TreeNodeRecords, BadInputIsRefused) {
  TTreeList list;
  ASSERT_TRUE(list.ImportFromNewick("((a:1,b:2):3,c:4);"));
  TStringList two;
  two.Add("a");
  two.Add("b");
  EXPECT_THROW(TTreeNodeRecords(*list.Items(0), &two), EZovaError);
  TTreeData damaged(3, true, false, false);
  damaged.SetNode(0, 0, 1);
  damaged.SetNode(1, 0, 2);  // taxon 0 below two parents
  EXPECT_THROW(TTreeNodeRecords{damaged}, EZovaError);
}

TEST(TreeNodeRecords, ADeepCaterpillarIsWalkedWithoutRecursion) {
  const int32_t n = 10000;
  TTreeData tree(n, true, false, false);
  // Internal node n + k joins the previous clade (or taxon 0) with taxon k + 1.
  for (int32_t k = 0; k < n - 1; ++k) tree.SetNode(k, k == 0 ? 0 : n + k - 1, k + 1);
  const TTreeNodeRecords records(tree);
  EXPECT_EQ(records.Root()->Index, 2 * n - 1);
  EXPECT_EQ(records.Root()->Size, n);
}

}  // namespace
}  // namespace zova
