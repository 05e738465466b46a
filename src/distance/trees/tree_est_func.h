#pragma once
// Distance-tree routines without progress: neighbor-joining, BioNJ and
// minimum evolution from a full distance matrix, ordinary least-squares (OLS)
// branch lengths of a given tree, and the repair of missing distances. The
// likelihood analyses use them for start trees and fixed trees, the aligner
// for its guide tree, the Tree Explorer to recompute OLS lengths.
//
// Matrices: square, symmetric, at least as many taxa as the tree (taxa
// 0..n-1 are used), indexed [row][column]; a cell below 0 counts as missing.
// The joining routines work in the lower-left triangle and copy the
// upper-right triangle back into it before they return, so the caller gets
// the matrix back unchanged; they do not test for missing cells (run
// CorrectDistanceMatrix first where they can occur).
//
// Trees: TTreeData of n taxa; the k-th join makes internal node n+k, the last
// one the root 2n-2. The routines write NodeArray and branch lengths (a tree
// without a branch-length array is given one) and touch nothing else.
//
// Thread safety: a call works only on its arguments; calls on different
// trees and matrices may run side by side. Random scan orders draw from the
// calling thread's general generator.
//
// Failures: a matrix that is not square or holds fewer taxa than the tree
// raises EZovaError naming both sizes; nothing is changed then.

#include <cstdint>

#include "common/distance_matrix.h"
#include "common/random.h"

namespace zova {

class TTreeData;

// The NJ tree. RandomOrder scans candidate pairs in a random order drawn
// from Rng (null: the thread's general generator), which only decides
// between pairs of equal criterion.
void MakeNJTree(TTreeData& Tree, PDistanceMatrix& D, bool RandomOrder, TGeneralRandom* Rng = nullptr);

// The BioNJ tree: NJ's pair choice and branch lengths, with the distances of
// a new cluster weighted by the variance ratio λ (variances start as the
// distances and are reduced beside them).
void MakeBioNJTree(TTreeData& Tree, PDistanceMatrix& D, bool RandomOrder, TGeneralRandom* Rng = nullptr);

// Sets every branch length of Tree to its OLS value (the unweighted
// least-squares fit of the unrooted tree to all pairwise distances) and
// returns the sum of the lengths. The edge through the root goes whole to one
// of the root's branches (the one away from the last taxon), the other gets
// 0. Sets the diagonal of D to 0 and reads both triangles. Negative lengths
// stand. Two taxa: the whole distance on taxon 0's branch.
double FastOLSBranchLength(TTreeData& Tree, PDistanceMatrix& D);

// Replaces every cell below 0 of the first n taxa by an estimate from the
// nearest neighbours of the two taxa (0 when none is usable), in both
// triangles; a cell repaired earlier serves later ones. A matrix without
// negative cells is left as it is.
void CorrectDistanceMatrix(PDistanceMatrix& D, int32_t n);

// MakeNJTree, then the minimum-evolution search (close-neighbour
// interchanges until no interchange shortens the tree); writes topology and
// OLS lengths into Tree (rooted on the last taxon's branch) and returns the
// sum of its 2n-2 branch lengths. The diagonal of D must hold zeros.
double MakeMETree(TTreeData& Tree, PDistanceMatrix& D, bool RandomOrder, TGeneralRandom* Rng = nullptr);

}  // namespace zova
