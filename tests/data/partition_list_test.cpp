/*
 * Checks lists that own their items: lookup and removal by pointer, the release of items, and deep
 * copies. Ownership moves in and out through unique_ptr, while raw pointers serve to identify
 * items.
 */
#include "data/partition_list.h"

#include <gtest/gtest.h>

namespace zova {
namespace {

// Counts its live instances, to show what the list frees.
struct TCounted {
  explicit TCounted(int& ALive) : Live(ALive) { ++Live; }
  // A copy raises the same counter, so an unexpected copy would upset the counts below.
  TCounted(const TCounted& Other) : Live(Other.Live) { ++Live; }
  ~TCounted() { --Live; }
  int& Live;
};

TEST(PartitionListTest, FirstLastIndexOfAndRemove) {
  TDataPartitionList list;
  EXPECT_EQ(list.First(), nullptr);
  EXPECT_EQ(list.Last(), nullptr);
  TStringList* a = list.Get(list.Add(std::make_unique<TStringList>(TStringList{"AC", "AG"})));
  TStringList* b = list.Get(list.Add(std::make_unique<TStringList>(TStringList{"T", "T"})));
  EXPECT_EQ(list.First(), a);
  EXPECT_EQ(list.Last(), b);
  EXPECT_EQ(list.IndexOf(b), 1);
  EXPECT_EQ(list.Remove(a), 0);
  EXPECT_EQ(list.Count(), 1);
  // A pointer that is not in the list gives -1, whereas an index past the end makes Get throw.
  EXPECT_EQ(list.Remove(a), -1);
  EXPECT_EQ(list[0]->Get(0), "T");
  EXPECT_THROW(list.Get(1), EZovaError);
}

TEST(PartitionListTest, TheListFreesWhatItHolds) {
  int live = 0;
  {
    TAList<TCounted> list;
    list.Add(std::make_unique<TCounted>(live));
    list.Insert(0, std::make_unique<TCounted>(live));
    list.Add(std::make_unique<TCounted>(live));
    EXPECT_EQ(live, 3);
    list.Delete(0);
    EXPECT_EQ(live, 2);
    // One instance arrives and the replaced one is freed, so the count stays at 2.
    list.Put(0, std::make_unique<TCounted>(live));
    EXPECT_EQ(live, 2);
    // Extract passes ownership to the caller: the list shrinks to one item, but two instances live
    // until the block ends.
    std::unique_ptr<TCounted> taken = list.Extract(1);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(live, 2);
  }
  EXPECT_EQ(live, 0);
}

TEST(PartitionListTest, AssignMakesDeepCopies) {
  TDataPartitionList source, copy;
  source.Add(std::make_unique<TStringList>(TStringList{"ACGT"}));
  copy.Add(std::make_unique<TStringList>());
  copy.Assign(source);
  ASSERT_EQ(copy.Count(), 1);
  EXPECT_NE(copy[0], source[0]);
  source[0]->Put(0, "changed");
  EXPECT_EQ(copy[0]->Get(0), "ACGT");
}

}  // namespace
}  // namespace zova
