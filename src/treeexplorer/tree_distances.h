#pragma once
// Distances between the leaves of a tree record: for each pair, the sum of
// the branch lengths on the path between them (the patristic distance), or
// on a time tree the sum from the first leaf up to their most recent common
// ancestor (the time back to it). A pair whose path crosses a negative
// branch length gets the missing-distance value. The two root branches of
// an unrooted record count as one branch, which changes no path sum.
//
// The result is a lower-triangular matrix over the record's taxa (taxa
// 0..n-1, as numbered by the record). O(n^2) time, O(n) scratch. Raises
// EZovaError for a record whose nodes do not form one tree.

#include "common/distance_matrix.h"

namespace zova {

class TTreeData;

TDistanceMatrix LeafPairDistances(const TTreeData& Tree, bool IsRooted, bool TimeTree);

}  // namespace zova
