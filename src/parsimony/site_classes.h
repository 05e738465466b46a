#pragma once
// Which sites a parsimony engine must count on the tree, and what the others
// add to every tree.
//
// A site is counted on the tree (kept) when its number of steps can differ
// between trees. Unambiguous sites follow the classic rule: kept when at
// least two states are each held by two or more taxa; otherwise they add the
// number of their distinct states minus one to every tree. Taxa with missing
// data (every state) never matter. A partial ambiguity code (two or more but
// not all states) can make an otherwise uninformative site cost different
// numbers of steps on different trees (A A C Y costs 1 when C and Y are
// sisters, 2 otherwise), so such a site is kept unless every ambiguous set
// holds the state that the cheapest labelling puts everywhere.

#include <cstdint>
#include <vector>

namespace zova {

struct TSiteClass {
  bool Keep = false;        // count this site on the tree
  int32_t FixedSteps = 0;   // steps on every tree when not kept
  bool Variable = false;    // at least two distinct single states
};

// Tallies one site from the state sets of its taxa (only the state bits; the
// all-states set means missing data). Reused between sites without allocation.
class TSiteClassifier {
 public:
  explicit TSiteClassifier(uint32_t AllStates) : FAll(AllStates) {}
  void Clear() {
    FStates.clear();
    FPartials.clear();
  }
  // Adds one taxon's set.
  void Add(uint32_t Set);
  TSiteClass Classify() const;
  // Single states seen, with their counts (order of first appearance).
  struct TCount {
    uint32_t State;
    int32_t Count;
  };
  const std::vector<TCount>& States() const { return FStates; }

 private:
  uint32_t FAll;
  std::vector<TCount> FStates;
  std::vector<uint32_t> FPartials;
};

}  // namespace zova
