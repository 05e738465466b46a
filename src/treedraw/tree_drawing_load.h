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

void AssignTreeData(TTreeDrawing& Drawing, const TTreeData& Tree, const std::vector<std::string>& Names);

}  // namespace zova
