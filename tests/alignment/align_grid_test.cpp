#include "alignment/align_grid.h"

#include <gtest/gtest.h>

namespace zova {
namespace {

TEST(AlignGrid, StartsEmptyWithTheStandardCode) {
  TAlignGrid Grid;
  EXPECT_TRUE(Grid.Empty());
  EXPECT_EQ(Grid.CodeTable.size(), 64u);
  EXPECT_FALSE(Grid.UndoEnabled());
}

}  // namespace
}  // namespace zova
