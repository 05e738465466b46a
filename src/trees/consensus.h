#pragma once
// Building trees from splits: the greedy choice of mutually compatible
// splits behind the consensus tree, and the joining of taxa along a set of
// splits that turns them into a node array. The split table's consensus,
// stored-tree extraction and summaries (TPartitionList, splits.h) use them.

#include <cstdint>
#include <vector>

#include "common/zova_consts.h"

namespace zova {

class TPartition;

// Indexes into Splits (all over n taxa and in normal form, taxon n-1 on the
// 0 side) of the splits accepted when each is taken in the given order and
// kept only when compatible with every split kept before it. Stops once n-3
// splits are kept (the tree is then fully resolved).
std::vector<int32_t> SelectCompatibleSplits(const std::vector<const TPartition*>& Splits, int32_t n);

// Joins the n taxa into a binary tree. Join k (k = 0..n-4) makes internal
// node n+k from the two active clusters on a side of the first split, in
// the given order, whose side holds exactly two active clusters (the 1 side
// first); when no split qualifies, the first two active clusters on the
// side of a split with the fewest active clusters greater than one, else the
// first two active clusters. The last three clusters become node 2n-3 (the
// first two) and the root 2n-2. Nodes receives n-1 entries; JoinSplit[k] is
// the index into Splits of the split that made join k, -1 for none (the two
// last joins carry the split that formed the third cluster).
void JoinTaxaBySplits(const std::vector<const TPartition*>& Splits, int32_t n, std::vector<TNodeData>& Nodes,
                      std::vector<int32_t>& JoinSplit);

}  // namespace zova
