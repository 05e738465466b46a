#pragma once
// Puts a tree into a drawing the way a host does before showing it: the
// node array from a TTreeData (taxon i of the tree is tip i + 1 of the
// drawing, named Names[i]), branch lengths, standard errors, support values,
// data coverage, gene-duplication, speciation and outgroup flags; then
// InitTree (which roots the tree on its outgroup or at the midpoint unless
// the drawing's IsRooted is set) and the cluster widths, heights and
// attributes the first layout needs. The caller calls Refresh afterwards.
// Raises EZovaError when Names does not hold one name per taxon or the
// tree's node array is not a binary tree over its taxa.

#include <string>
#include <vector>

namespace zova {

class TTreeData;
class TTreeDrawing;
struct TNode;

void AssignTreeData(TTreeDrawing& Drawing, const TTreeData& Tree, const std::vector<std::string>& Names);

// Whether the node array of Tree links its 2n-1 nodes into one binary tree:
// every descendant a node of the tree other than its parent, every node the
// child of one node at most, and every node reached from the one root. Why
// names the first fault when it does not.
bool CheckTreeNodeArray(const TTreeData& Tree, std::string& Why);

// Links the nodes of Drawing (made for as many taxa as Tree) as Tree's node
// array says: internal node n+1+k gets the children of record k and is
// their parent; every other parent link is cleared. Returns the root, the
// highest-numbered internal node without a parent (null for a tree of one
// taxon). The array must have passed CheckTreeNodeArray.
TNode* LinkNodesFromTree(TTreeDrawing& Drawing, const TTreeData& Tree);

}  // namespace zova
