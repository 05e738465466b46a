// The grid column list: slots, visibility, look-ups, sort orders and the
// change notices that reach a sequence explorer owner only.

#include "explorers/sequence/col_list.h"

#include <gtest/gtest.h>

#include "common/errors.h"

namespace zova {
namespace {

// Counts the notices, so a test can tell how many changes were passed on and not just that one
// was.
struct TCountingOwner : IColListOwner {
  void CustomColsChanged() override { ++Notices; }
  int Notices = 0;
};

TEST(ColList, SlotsFollowTheColumns) {
  TColList list;
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(list.GetVisibleCount(), 0);
  // The index equal to the count is a valid empty slot and gives nullptr; going further raises an
  // error. With two columns, 2 is the empty slot and 3 raises.
  EXPECT_EQ(list.GetCol(0), nullptr);
  EXPECT_THROW(list.GetCol(10), EZovaError);
  list.Add("Name", true);
  list.Add("Group", true);
  EXPECT_EQ(list.GetCount(), 2);
  EXPECT_EQ(list.GetCol(2), nullptr);
  EXPECT_THROW(list.GetCol(3), EZovaError);
  EXPECT_EQ(list.GetCol(0)->DefaultWidth, 80);
}

TEST(ColList, HiddenColumnsLeaveTheVisibleOrder) {
  TColList list;
  TCol* name = list.Add("Name");
  TCol* group = list.Add("Group");
  name->SetVisible(false);
  // Hiding "Name" moves "Group" up to visible position 0, while the plain index of "Name" stays 0.
  // Keep the two kinds of index apart.
  EXPECT_EQ(list.GetVisibleCol(0), group);
  EXPECT_EQ(list.GetVisibleCol(1), nullptr);
  EXPECT_EQ(list.GetVisibleIndex(name), -1);
  EXPECT_EQ(list.GetVisibleIndex(group), 0);
  EXPECT_EQ(list.GetIndex(name), 0);
  EXPECT_EQ(list.GetVisibleCount(), 1);
}

TEST(ColList, NamesAreFoundIgnoringCaseAndBlankNamesRaise) {
  TColList list;
  TCol* group = list.Add("Group");
  EXPECT_EQ(list.GetColByName("group"), group);
  EXPECT_EQ(list.GetColByName("Species"), nullptr);
  EXPECT_THROW(list.GetColByName("  "), EZovaError);
  try {
    list.GetColByName("");
  } catch (const EZovaError& e) {
    EXPECT_STREQ(e.what(), MsgColDoesNotExist);
  }
}

TEST(ColList, AssignCopiesColumnsButNotFromAnEmptyList) {
  TColList source;
  source.Add("Name")->SortOrder = soDescending;
  source.Add("Group")->SetVisible(false);
  TColList target;
  target.Add("Old");
  // Assigning an empty list is ignored, so the target keeps "Old". A filled source replaces the
  // columns instead of adding to them.
  target.Assign(TColList());
  ASSERT_EQ(target.GetCount(), 1);
  EXPECT_EQ(target.GetCol(0)->Name, "Old");
  target.Assign(source);
  ASSERT_EQ(target.GetCount(), 2);
  EXPECT_EQ(target.GetCol(0)->SortOrder, soDescending);
  EXPECT_FALSE(target.GetCol(1)->GetVisible());
  // The copied column must point to its new list, or its changes would be reported to the source's
  // owner.
  EXPECT_EQ(target.GetCol(1)->Owner, &target);
}

TEST(ColList, SwapSortCyclesAscendingAndDescending) {
  TCol col;
  // A fresh column starts unsorted; the first swap makes it ascending, and it does not return to
  // unsorted afterwards.
  const TColumnsSortOrder expected[] = {soAscending, soDescending, soAscending};
  for (TColumnsSortOrder order : expected) {
    col.SwapSort();
    EXPECT_EQ(col.SortOrder, order);
  }
}

TEST(ColList, ChangesReachOnlyAnOwnerThatListens) {
  TCountingOwner owner;
  TColList listened(&owner);
  TCol* col = listened.Add("Name");
  // Adding may send more than one notice, so the later counts are taken relative to this number.
  const int afterAdd = owner.Notices;
  EXPECT_GE(afterAdd, 1);
  col->SetVisible(false);
  col->SetWidth(40);
  EXPECT_EQ(owner.Notices, afterAdd + 2);
  // A list owned by anything else sends nothing (and does not fail).
  TColList silent;
  silent.Add("Name")->SetWidth(10);
  EXPECT_EQ(owner.Notices, afterAdd + 2);
}

}  // namespace
}  // namespace zova
