#pragma once
// TMETreeComputer: the minimum-evolution (ME) tree search. A tree's length is
// the sum of its ordinary least-squares branch lengths, negative ones
// included; the search starts from the NJ tree (or the tree's own topology)
// and improves it by close-neighbour interchanges at topological distances 2
// and 4 around every internal node until none shortens the tree. It can keep
// further trees within a relative tolerance of the best, compute the OLS
// lengths of a fixed topology, and place the last taxon on every branch of
// the tree of the others.
//
// Trees: the computer works on the first tree of its list and keeps the best
// tree there, alternatives after it sorted by length (equal lengths in their
// order of arrival). Written trees are rooted on the last taxon's branch
// (record 2n-2 with des1 = taxon n-1 at length 0, des2 carrying that taxon's
// edge), have frequency 1 and the tree length as Value. The tree the computer
// was made on may be replaced in the list (SearchLastOTUPosition empties the
// list; a saved tree shorter than the first goes first): read the result from
// the list, or through Tree(), which follows it.
//
// Matrix: square, symmetric, zero diagonal, at least n taxa; only read
// (except by the NJ start, which restores what it changes).
//
// Cost: a rearrangement rebuilds the member lists and cut sums of at most
// four joint nodes and recomputes 5, 7 or 9 branch lengths; a pass skips every
// node whose neighbourhood has not changed since it was last searched.
//
// Failures: an error inside the search surfaces as EZovaError "ME tree making
// failed.". Not thread-safe; one computer per thread.

#include <cstdint>
#include <memory>
#include <vector>

#include "distance/trees/me_nodes.h"
#include "distance/trees/tree_computer.h"

namespace zova {

class TTreeList;

class TMETreeComputer : public TCustomTreeComputer {
 public:
  // The computer's tree is the list's first (the list must hold one).
  TMETreeComputer(TTreeList* List, PDistanceMatrix* D);
  ~TMETreeComputer() override;

  int32_t MaxNoOfTrees = 1;
  bool UseInitialNJTree = true;
  // A tree is kept as an alternative only when its length is at most
  // (1 + Threshold) times the best length.
  double Threshold = 1e-10;

  TTreeList* List() const { return FList; }

  int32_t MaxProgress() const override { return 100; }
  // The search: NJ start (UseInitialNJTree), improvement passes, and with
  // MaxNoOfTrees > 1 one pass that collects alternatives. A stop answer ends
  // the passes and leaves the best tree so far first in the list. Status
  // "Searching ME Tree".
  void MakeTree() override;
  // The OLS branch lengths of the first tree's topology; its Value becomes
  // the tree length.
  void ComputeBLens();
  // Places taxon n-1 on each of the 2n-5 branches of the tree of the others
  // (rooted on taxon n-2) and fills the list with one tree per placement,
  // shortest first. Sets Threshold to 1000 and MaxNoOfTrees to 2n-5.
  void SearchLastOTUPosition();

  // ---- The steps, for the search passes and tests ----
  // Links the node set from the first tree (root 2n-2), clears the done
  // flags, roots it on taxon n-1 and builds siblings, member lists and cut
  // sums.
  void InitNodes();
  // Keeps only the first tree and writes the node set into it with Value.
  void ResetTree(double Value);
  // Offers the node set as an alternative of length Value.
  void SaveTree(double Value);
  // Each returns true when it changed the tree. NoSave false offers every
  // candidate that does not improve to SaveTree.
  bool SearchDT2Trees(TpMENode Node, bool NoSave);
  bool SearchDT4Trees1(TpMENode Node, bool NoSave);
  bool SearchDT4Trees2(TpMENode Node, bool NoSave);
  bool SearchDT4Trees3(TpMENode Node, bool NoSave);
  // Offers the trees of two stored interchanges at E and Other together.
  void RetrieveDT4Trees4(TpMENode E, TpMENode Other);
  TMENodeSet& Nodes() { return FNodes; }
  // The length of the current best arrangement.
  double CurrentLength() const { return FLength; }

 private:
  class TLocalSearch;
  friend class TLocalSearch;

  int32_t NoOfOTUs() const { return FNodes.NoOfOTUs(); }
  bool RunImprovementPasses(int32_t& DoneCount);
  void RunAlternativePass(int32_t DoneCount);
  int32_t CountDone();
  bool SearchDT4Trees3Up(TpMENode P, bool NoSave);
  bool SearchDT4Trees3Down(TpMENode P, bool NoSave);
  // Rebuilds the node set (siblings, lists, sums, lengths) after the tree changed as a whole.
  double RebuildAll();

  TTreeList* FList;
  TMENodeSet FNodes;
  double FLength = 0.0;
};

}  // namespace zova
