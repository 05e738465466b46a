#pragma once
// The agglomerative joining shared by the NJ, BioNJ and UPGMA routines and
// tree computers: pick the best pair of active clusters, join it into a new
// internal node, reduce the distances, until one cluster is left.
//
// Work is O(n^3) time in place: the lower-left triangle of the caller's
// matrix holds the working distances (compacted now and then so that
// finished rows stop costing scan time), row sums are kept up to date per
// join and refreshed exactly at each compaction. Extra memory is O(n), plus
// a triangle of variances for BioNJ.
//
// Pair choice: the smallest criterion ((m-2)·d(p,q) - r(p) - r(q) for NJ and
// BioNJ, d(p,q) for UPGMA); among equal criteria the pair met last when the
// pairs (scan[a], scan[b]), b < a, are visited with a and then b rising. The
// scan order is the order of the clusters' first taxa, or a random
// permutation of it drawn for every join.

#include <cstdint>
#include <functional>

#include "common/distance_matrix.h"
#include "common/random.h"

namespace zova {

class TTreeData;

enum class TJoinMethod { jmNJ, jmBioNJ, jmUPGMA };

// Called after each join with the number of clusters before it; true stops
// the joining (the tree then stays incomplete).
using TJoinProgressFunc = std::function<bool(int32_t ClustersBefore)>;

// Builds the tree of Method into Tree (see tree_est_func.h for the layout and
// the matrix contract). UPGMA lengths are turned from heights into branch
// lengths only when the tree is complete. Returns false when stopped. With
// RandomOrder the pairs are scanned in an order drawn from Rng (null: the
// thread's general generator), so that a seeded generator repeats the tree.
bool JoinDistanceTree(TJoinMethod Method, TTreeData& Tree, PDistanceMatrix& D, bool RandomOrder,
                      const TJoinProgressFunc& Progress, TGeneralRandom* Rng = nullptr);

}  // namespace zova
