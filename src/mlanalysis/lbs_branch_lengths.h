#pragma once
// Branch lengths over the replicate trees of little bootstraps. A branch is
// known across trees by its unrooted edge key: the taxa on one side as a 0/1
// string in taxon order, normalised so that the last taxon is on the "0"
// side; the two branches at a rooted tree's root form one edge (their
// lengths add up). Every tree must hold the same taxa in the same order.
//
// Pure functions; no state, no locks.

#include <cstdint>
#include <string>
#include <vector>

namespace zova {

class TTreeData;

// The edge key of the branch above each node of T, nodes 0..2n-3 (the root
// has none; its two branches share one key).
std::vector<std::string> LbsEdgeKeys(const TTreeData& T);
// The distinct keys, in first-met order.
std::vector<std::string> LbsDistinctEdges(const std::vector<std::string>& Keys);
// Per edge of Edges, the length every tree of Trees that has the edge gives
// it (trees without branch lengths are skipped).
std::vector<std::vector<double>> LbsEdgeLengths(const std::vector<std::string>& Edges,
                                                const std::vector<const TTreeData*>& Trees);
// Mean and sample variance (divided by the count minus 1); 0 and 0 for no
// value, the value and 0 for one.
void LbsMeanAndVariance(const std::vector<double>& V, double& Mean, double& Var);
// The branches of T whose key (in Keys) is Edge get Mean as length and Se
// as standard error; an edge of two branches (at the root) is split between
// them as their lengths were split before, evenly when both were 0.
void LbsSetEdgeLength(TTreeData& T, const std::vector<std::string>& Keys, const std::string& Edge, double Mean,
                      double Se);

struct TLbsMeanLengths {
  double SumOfMeans = 0;    // over the distinct edges
  double MeanVariance = 0;  // mean over the distinct edges of their variance
};
// Every edge of Tree gets the mean of the lengths the trees of Replicates
// give it as length, and their standard deviation as standard error (the
// variance itself when it is not above 1e-12); an edge no replicate has
// gets 0 and 0. Tree is marked as having lengths and standard errors.
TLbsMeanLengths LbsSetMeanEdgeLengths(TTreeData& Tree, const std::vector<const TTreeData*>& Replicates);

}  // namespace zova
