#pragma once
// Gene duplications on a gene tree. Without a species tree a node is a
// duplication when its two subtrees share a species (species overlap);
// speciation is not marked. With a species tree every gene node maps to the
// smallest species clade holding all its species (the lowest common
// ancestor), and a node is a duplication when its map equals the map of one
// of its children, else a speciation.
//
// Trees are TTreeData topologies: taxa 0..n-1, internal node n+i is
// NodeArray[i]; the root is the internal node that is nobody's child. Species
// names compare without regard to case (stored lower-cased).
//
// For an unrooted gene tree every rooting on a branch above an internal node
// is tried (and the given one), each distinct rooting once; all rootings
// with the fewest duplications are returned, ordered by the lowest internal
// node above which the root was placed. The counts of all rootings come from
// one pass over the tree's directed branches (species sets as bit sets), so
// a tree of thousands of genes is searched in milliseconds.
//
// Failures raise EZovaError naming the problem: a gene whose species has no
// tip in the species tree, trees whose node arrays are not one binary tree.
// Cancel, polled per block of rootings, ends a search early with
// TGeneDupCancelled. Plain data; one search per object.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/errors.h"
#include "trees/tree_data.h"

namespace zova {

class TGeneDupCancelled : public EAbort {
 public:
  TGeneDupCancelled() : EAbort("Gene duplication search cancelled") {}
};

struct TGeneDupFlags {
  std::vector<bool> Duplication;  // per node, 2n-1
  std::vector<bool> Speciation;
  int32_t NumDuplications = 0;
};

struct TSpeciesTreeInput {
  const TTreeData* Tree = nullptr;
  std::vector<std::string> TipSpecies;  // per species-tree taxon
};

struct TGeneDupRooting {
  std::unique_ptr<TTreeData> Tree;  // rooted topology, no branch lengths; flags set
  int32_t FirstNode = 0;            // the internal node above which the root lies
};

// Gives a rooting of Source (a tree of BestRootings: every node keeps its
// number, the root the old root's) the branch lengths and support values of
// Source, branch by branch: a branch is the same branch of the unrooted tree
// in both, and the branch the new root lies on is split in two halves that
// both carry its support.
void CopyBranchValuesToRooting(const TTreeData& Source, TTreeData& Rooting);

class TGeneDupSearch {
 public:
  // GeneSpecies holds the species of each gene tip; Species may be null.
  TGeneDupSearch(const TTreeData& Gene, std::vector<std::string> GeneSpecies, const TSpeciesTreeInput* Species);
  ~TGeneDupSearch();

  // The flags of the gene tree as rooted; also written into the tree's flags by WriteFlags.
  TGeneDupFlags ClassifyRooted() const;
  static void WriteFlags(const TGeneDupFlags& Flags, TTreeData& Tree);
  // Every rooting with the fewest duplications; Progress gets 0..100 and
  // returns false to cancel.
  std::vector<TGeneDupRooting> BestRootings(const std::function<bool(int32_t)>& Progress = {}) const;
  // The duplication count of each candidate rooting, by first node (tests, benchmarks).
  std::vector<std::pair<int32_t, int32_t>> RootingCounts() const;

 private:
  // Visits every candidate rooting (first node, branch ends, duplications,
  // whether the root is one); then hands Directed the duplication flag of a
  // node seen from a neighbour.
  using TRootingVisitor = std::function<void(int32_t First, int32_t A, int32_t B, int32_t Dups, bool RootDup)>;
  using TDirectedVisitor = std::function<void(const std::function<bool(int32_t From, int32_t To)>& DupAt)>;
  void Evaluate(const TRootingVisitor& Visit, const TDirectedVisitor& Directed = {}) const;

  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};

}  // namespace zova
