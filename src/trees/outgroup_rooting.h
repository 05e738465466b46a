#pragma once
// Rooting a tree on its outgroup: the taxa flagged as outgroup members end up
// as the root's second descendant and the others as its first, as the
// analyses that need a rooted tree (the clock tests, divergence times,
// evolutionary probabilities) expect.
//
// The root goes on the branch that separates the outgroup from the rest of
// the unrooted tree, halving that branch's length (and standard error); the
// two branches at the old root become one with their summed length. Support
// values stay with their branch. Taxa keep their numbers; interior nodes keep
// theirs except that the new root takes the old root's number, so the root
// stays the node the tree lists as root. An outgroup that is not one side of
// any branch is rooted at the most recent common ancestor of its members (or,
// when that is the root, of the ingroup's), as near as the tree allows.
//
// A tree without outgroup members, or made only of outgroup members, is left
// as it is. No failure beyond a tree whose links are broken, which raises
// EZovaError.

namespace zova {

class TTreeData;

// Re-roots Tree in place; true when the topology or the order of the root's
// two descendants changed.
bool RootTreeDataOnOutgroup(TTreeData& Tree);

// True when the taxa flagged as outgroup members are exactly the taxa on one
// side of a branch of the unrooted tree, so that rooting there sets them
// apart; false without outgroup members or when every taxon is one.
bool OutgroupIsOneSideOfABranch(const TTreeData& Tree);

}  // namespace zova
