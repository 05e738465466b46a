// Patristic distance lists: node stamps, means, a child's list lengthened by
// its branch, and deep copies.

#include "trees/patristic_distances.h"

#include <gtest/gtest.h>

namespace zova {
namespace {

std::unique_ptr<TPatristicDist> Tip(const std::string& Taxon, int32_t Id, double Distance) {
  auto d = std::make_unique<TPatristicDist>();
  d->SetTaxon(Taxon);
  d->SetTipNodeId(Id);
  d->SetDistance(Distance);
  return d;
}

TEST(PatristicDistances, BuildsTheLeafDistancesOfANode) {
  // ((a:1, b:3)5:2, c:4)6
  TPatristicDistances inner, root;
  EXPECT_EQ(root.CalcAvgDist(), 0.0);
  inner.SetNodeIndex(5);
  inner.Add(Tip("a", 0, 1));
  inner.Add(Tip("b", 1, 3));
  EXPECT_EQ(inner.GetPatristicDist(0).InternalNodeId, 5);
  EXPECT_EQ(inner.AvgDist(), 2.0);
  root.SetNodeIndex(6);
  root.AddChildDists(inner, 2);
  root.Add(Tip("c", 2, 4));
  ASSERT_EQ(root.Count(), 3);
  EXPECT_EQ(root.GetPatristicDist(0).Taxon, "a");
  EXPECT_EQ(root.GetPatristicDist(0).Distance, 3.0);
  EXPECT_EQ(root.GetPatristicDist(1).Distance, 5.0);
  EXPECT_EQ(root.GetPatristicDist(1).InternalNodeId, 6);
  EXPECT_EQ(root.GetPatristicDist(2).TipNodeId, 2);
  EXPECT_EQ(root.AvgDist(), 4.0);
  // The child keeps its own items.
  EXPECT_EQ(inner.GetPatristicDist(0).Distance, 1.0);
  // A new node id is stamped on every item.
  root.SetNodeIndex(9);
  EXPECT_EQ(root.GetPatristicDist(0).InternalNodeId, 9);
  EXPECT_THROW(root.GetPatristicDist(3), std::out_of_range);
}

TEST(PatristicDistances, AssignIsADeepCopy) {
  TPatristicDistances source, copy;
  source.SetNodeIndex(4);
  source.Add(Tip("x", 1, 0.5));
  copy.Add(Tip("old", 7, 9));
  copy.Assign(source);
  source.GetPatristicDist(0).SetDistance(7);
  ASSERT_EQ(copy.Count(), 1);
  EXPECT_EQ(copy.GetPatristicDist(0).Taxon, "x");
  EXPECT_EQ(copy.GetPatristicDist(0).Distance, 0.5);
  EXPECT_EQ(copy.NodeIndex(), 4);
  EXPECT_EQ(copy.AvgDist(), 0.5);
  copy.FreeAndClear();
  EXPECT_EQ(copy.Count(), 0);
  // A list may take its own items lengthened.
  source.AddChildDists(source, 1);
  EXPECT_EQ(source.Count(), 2);
  EXPECT_EQ(source.GetPatristicDist(1).Distance, 8.0);
}

}  // namespace
}  // namespace zova
