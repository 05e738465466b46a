#pragma once
// Small routines over whole trees that the divergence-time code and its
// callers share: the root's height, the ultrametric test (also of Newick
// text), the partition strings of the internal nodes and branch lengths
// made from divergence times. Each builds its own linked copy of the tree.

#include <cstdint>
#include <string>
#include <vector>

namespace zova {

class TTreeData;
class TDivizezoData;
class TStringList;

// The parent of every node (-1 for the root); empty when a descendant is out
// of range or a node is its own descendant.
std::vector<int32_t> NodeParents(const TTreeData& Tree);
// Path length from leaf 0 up to the root.
double GetRootNodeHeight(const TTreeData& Tree, const TStringList* Names);
// Raises "failed to import user tree" for text that is no tree.
double GetRootNodeHeight(const std::string& Newick, const TStringList* Names);
// False without branch lengths; else every ingroup leaf lies as far from
// the root as leaf 0 does, within 1e-4.
bool TreeIsUltrametric(const TTreeData& Tree, const TStringList* Names, bool IsRooted);
bool TreeIsUltrametric(const std::string& Newick, const TStringList* Names);
// The partition strings of internal nodes n..2n-2, in node order.
void GetInternalNodePartitionStrings(TStringList& List, const TTreeData& Tree, const TStringList& Names);
// Branch lengths become differences of node times: Source "divtimes",
// "ci-upper" or "ci-lower" picks DivTimes, MaxDivTimes or MinDivTimes (one
// per node; leaves are 0). The root's own time is used where the arrays
// hold it; without it the root takes the older child's time, so its two
// branches are not lost. Lengths below 0 become 0. Raises "invalid data
// source for exporting Velocron trees: <source>" for another source.
void SetBranchLengthsFromDivTimes(TDivizezoData& Tree, bool IsRooted, const TStringList& Names,
                                  const std::string& Source);

}  // namespace zova
