#pragma once
// The linked node set of least-squares work: ordinary least-squares (OLS)
// branch lengths from cut sums, and the detach and insert moves of the
// minimum-evolution search.
//
// A node set for n taxa holds 2n-1 records indexed by node number (taxa
// 0..n-1, internal nodes n..2n-2). The tree is rooted on one taxon's branch:
// the root record's des1 is that taxon q (length 0) and its des2 carries the
// whole length of q's edge. Every internal record below the root keeps the
// list of the taxa below it and its cut sum, the sum of the distances between
// those taxa and all others; the OLS length of any branch then follows in
// closed form from the cut sums of the branch's four neighbouring subtrees,
// so no linear system is solved. Building all lists and sums costs O(n^2).
//
// Distances: a square matrix of at least n taxa; the diagonal enters the
// taxa's cut sums and must hold zeros. Not owned; it must outlive the set.
//
// Not thread-safe; one search owns one node set.

#include <cstdint>
#include <vector>

#include "common/distance_matrix.h"

namespace zova {

class TTreeData;

struct TMENode {
  int32_t index = 0;
  double blen = 0.0;
  // Kept in extended precision: branch lengths are small differences of
  // large cut sums.
  long double cutSum = 0.0L;
  // Change of the tree length for the two interchanges at this node; +inf
  // until an interchange was evaluated.
  double delta[2] = {0.0, 0.0};
  TMENode* anc = nullptr;
  TMENode* sib = nullptr;
  TMENode* des1 = nullptr;
  TMENode* des2 = nullptr;
  bool done = false;
  bool isOTU = false;
  // Count followed by the taxa below; a count of 0 marks a cleared list.
  int32_t* members = nullptr;
  int32_t Count() const { return members[0]; }
};
using TpMENode = TMENode*;

class TMENodeSet {
 public:
  // The records of n taxa (n >= 2) with their member lists.
  explicit TMENodeSet(int32_t NoOfOTUs);
  TMENodeSet(const TMENodeSet&) = delete;
  TMENodeSet& operator=(const TMENodeSet&) = delete;

  int32_t NoOfOTUs() const { return FN; }
  TMENode* Node(int32_t i) { return &FNodes[static_cast<size_t>(i)]; }
  TMENode* Root() const { return FRoot; }

  // Links the records from the tree's node array (taxa get their own
  // one-member lists, internal records empty lists, every delta +inf).
  // RootIndex names the root record; -1 takes the first internal record
  // without a parent. Raises EZovaError when the tree has another taxon count.
  void Link(const TTreeData& Tree, int32_t RootIndex);
  // Moves the root record onto taxon Q's branch: the parent links along the
  // path from Q up to the old root are reversed and the old root's two
  // branches merged. BranchMap, when given (2n-1 entries, identity on entry),
  // receives for each node on that path the record whose branch now is the
  // node's old branch (the root record for the merged one).
  void Reroot(int32_t Q, std::vector<int32_t>* BranchMap);
  void SetSiblings();
  void ClearDone();
  // Cut sums of the taxa from D, then member lists and cut sums of every
  // internal record below the root, bottom-up.
  void BuildAll(const PDistanceMatrix& D);
  // The member list and cut sum of internal record X from its children.
  void UpdateNode(TMENode* X);
  // Rebuilds the cleared records among the descendants of Top (those whose
  // list count is 0), bottom-up; Top itself is taken as unchanged.
  void RebuildBelow(TMENode* Top);

  // The OLS length of the branch above E in the current rooting (0 for the
  // root record and the root's taxon).
  double BranchLength(const TMENode* E) const;
  // Every record's length; returns their sum.
  double ComputeAllBranchLengths();
  // Node array, branch lengths (records 0..2n-3), frequency 1 and Value.
  void WriteTree(TTreeData& Tree, double Value) const;

  // X leaves the tree together with its parent J; X's sibling takes J's
  // place. J keeps X as a child.
  static void Detach(TMENode* X);
  // The detached pair (J, X) goes onto the branch above T: J takes T's place
  // with children X (des1) and T (des2).
  static void Insert(TMENode* J, TMENode* X, TMENode* T);

 private:
  long double CrossSum(const TMENode* A, const TMENode* B) const;

  int32_t FN;
  std::vector<TMENode> FNodes;
  std::vector<int32_t> FMemberCells;
  TMENode* FRoot = nullptr;
  const PDistanceMatrix* FD = nullptr;
  std::vector<TMENode*> FStack;
  std::vector<TMENode*> FOrder;
};

}  // namespace zova
