/*
 * Wraps the joining routines and the minimum-evolution search as plain calls on a tree and a
 * matrix. NJ and BioNJ go straight to JoinDistanceTree; MakeMETree starts from the NJ tree and
 * searches on a copy. FastOLSBranchLength fits lengths to a fixed topology through a node set, and
 * CorrectDistanceMatrix fills missing cells, which the joins do not check for.
 */
#include "distance/trees/tree_est_func.h"

#include <fmt/format.h>

#include <memory>
#include <numeric>
#include <vector>

#include "common/errors.h"
#include "distance/trees/me_nodes.h"
#include "distance/trees/me_search.h"
#include "distance/trees/tree_joins.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova {

void MakeNJTree(TTreeData& Tree, PDistanceMatrix& D, bool RandomOrder, TGeneralRandom* Rng) {
  // The empty progress function means that the join cannot be stopped and always completes the
  // tree.
  JoinDistanceTree(TJoinMethod::jmNJ, Tree, D, RandomOrder, {}, Rng);
}

void MakeBioNJTree(TTreeData& Tree, PDistanceMatrix& D, bool RandomOrder, TGeneralRandom* Rng) {
  JoinDistanceTree(TJoinMethod::jmBioNJ, Tree, D, RandomOrder, {}, Rng);
}

double FastOLSBranchLength(TTreeData& Tree, PDistanceMatrix& D) {
  const int32_t n = Tree.NoOfOTUs();
  if (!D.Assigned() || !D.IsSquare() || D.NoOfTaxa() < n)
    throw EZovaError(fmt::format("Least-squares branch lengths of a tree of {} taxa need a square distance matrix "
                                 "of as many taxa, not one of {}",
                                 n, D.NoOfTaxa()));
  for (int32_t i = 0; i < n; ++i) D[i][i] = 0.0;
  TMENodeSet nodes(n);
  nodes.Link(Tree, -1);
  // Starts as the identity over all 2n-1 nodes. Rerooting moves branches to other nodes, and the
  // map lets the lengths be written back under the tree's own numbering.
  std::vector<int32_t> map(static_cast<size_t>(2 * n - 1));
  std::iota(map.begin(), map.end(), 0);
  nodes.Reroot(n - 1, &map);
  nodes.SetSiblings();
  nodes.BuildAll(D);
  const double total = nodes.ComputeAllBranchLengths();
  if (!Tree.isBLen()) Tree.SetIsBLen(true);
  double* blen = Tree.BLenArray();
  const int32_t root = nodes.Root()->index;
  // The root 2n-2 has no branch, so the loop ends before it. A node mapped to the new root has no
  // length there and gets 0.
  for (int32_t x = 0; x < 2 * n - 2; ++x) blen[x] = map[x] == root ? 0.0 : nodes.Node(map[x])->blen;
  return total;
}

namespace {

// The nearest neighbour of taxon Row (the last column of smallest distance
// at most 10, skipping the diagonal) and the one it displaced; both 0 when
// none qualifies.
void NearestNeighbours(const PDistanceMatrix& D, int32_t n, int32_t Row, int32_t& Nearest, int32_t& Previous) {
  // For distances 0.3, 0.1, 0.1, 0.2 to taxa 1 to 4, Row being 0, Nearest ends as 3 and Previous
  // as 2. Previous is the last one displaced, not always the second closest: with 0.1, 0.2 it
  // stays 0.
  Nearest = Previous = 0;
  double best = 10.0;
  const double* row = D[Row];
  for (int32_t k = 0; k < n; ++k) {
    if (k == Row) continue;
    const double v = row[k];
    if (v >= 0 && v <= best) {
      best = v;
      Previous = Nearest;
      Nearest = k;
    }
  }
}

}  // namespace

void CorrectDistanceMatrix(PDistanceMatrix& D, int32_t n) {
  if (!D.Assigned() || !D.IsSquare() || D.NoOfTaxa() < n)
    throw EZovaError(fmt::format("Missing distances of {} taxa cannot be repaired in a matrix of {} taxa", n,
                                 D.NoOfTaxa()));
  // Values between -0.5 and 0 pass here but leave the cell negative, so the later stages try
  // again.
  auto usable = [](double v) { return v > -0.5; };
  for (int32_t r = 1; r < n; ++r)
    for (int32_t c = 0; c < r; ++c) {
      double& cell = D[r][c];
      if (cell >= 0) continue;
      int32_t rNN, rPrev, cNN, cPrev;
      NearestNeighbours(D, n, r, rNN, rPrev);
      NearestNeighbours(D, n, c, cNN, cPrev);
      const double dr = D[r][rNN], dc = D[c][cNN];
      // The taxon with the closer neighbour is replaced by that neighbour first. With r at 0.1
      // from rNN, c at 0.3 from cNN and D[rNN][c] = 0.5, the cell becomes 0.5.
      if (dr < dc) {
        if (usable(D[rNN][c]))
          cell = D[rNN][c];
        else if (D[r][rPrev] < dc && usable(D[rPrev][c]))
          cell = D[rPrev][c];
      }
      // Reached when c's neighbour is at least as close, or when r's side gave nothing usable. The
      // last resort here is the distance between the two neighbours.
      if (cell < 0) {
        if (usable(D[r][cNN]))
          cell = D[r][cNN];
        else if (D[c][cPrev] < dr && usable(D[r][cPrev]))
          cell = D[r][cPrev];
        else
          cell = D[rNN][cNN];
      }
      if (cell < 0) {
        if (D[r][rPrev] < D[c][cPrev] && usable(D[rPrev][cNN]))
          cell = D[rPrev][cNN];
        else if (usable(D[rNN][cPrev]))
          cell = D[rNN][cPrev];
        else
          cell = D[rPrev][cPrev];
      }
      if (cell < 0) cell = 0.0;
      // NearestNeighbours reads whole rows, so the mirror cell must be filled before the next cell
      // is repaired.
      D[c][r] = cell;
    }
}

double MakeMETree(TTreeData& Tree, PDistanceMatrix& D, bool RandomOrder, TGeneralRandom* Rng) {
  MakeNJTree(Tree, D, RandomOrder, Rng);
  TTreeList list;
  // The search works on a clone because its list may replace or drop trees; Tree itself receives
  // only the final topology and lengths.
  list.Add(Tree.Clone());
  TMETreeComputer computer(&list, &D);
  // The clone already is the NJ tree, made with the caller's RandomOrder and Rng; a second NJ
  // start would ignore Rng.
  computer.UseInitialNJTree = false;
  computer.MakeTree();
  const TTreeData& best = *list.Items(0);
  for (int32_t k = 0; k < Tree.NoOfOTUs() - 1; ++k) Tree.SetNode(k, best.GetNode(k));
  double total = 0.0;
  for (int32_t i = 0; i < Tree.NumBranches(); ++i) {
    Tree.SetBLen(i, best.GetBLen(i));
    total += best.GetBLen(i);
  }
  return total;
}

}  // namespace zova
