#pragma once
// Comparing trees through their splits: the split of one branch as two
// explicit clades (TTreeSplit, the tree record's TreeSplits), the identical
// topology test and the Robinson-Foulds distance.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/longint_list.h"
#include "trees/splits.h"

namespace zova {

class TTreeData;

// The split made by one branch: clade 1 holds the taxa below the branch,
// clade 2 the others.
class TTreeSplit {
 public:
  int32_t ancestor = -1;  // node above the branch
  int32_t branch = -1;    // node below the branch
  bool isDes1 = false;
  bool isDes2 = false;
  bool isOtu = false;
  TLongintList clade1;
  TLongintList clade2;

  void AddToClade1(int32_t Taxon) { clade1.Add(Taxon); }
  void AddToClade2(int32_t Taxon) { clade2.Add(Taxon); }
  // True when the partition string ("1"/"0" per taxon) describes this split
  // either way round. Raises for an empty string or another character.
  bool Matches(const std::string& PartitionString);
  std::string DebugStrings() const;
  static std::string DebugHeaderString();
};

using TTreeSplitArray = std::vector<std::shared_ptr<TTreeSplit>>;

// Whether two trees over the same taxa have the same unrooted topology.
class TIdenticalTreeDataTest {
 public:
  explicit TIdenticalTreeDataTest(int32_t NoOfOTUs);
  ~TIdenticalTreeDataTest();
  bool TreesAreIdentical(const TTreeData& Tree1, const TTreeData& Tree2);
  // Sum of the internal branches' support values, rounded.
  int32_t TotalFrequency(const TTreeData& Tree) const;

 private:
  int32_t FNoOfOTUs;
  std::unique_ptr<TPartitionList> FTable;
  std::unique_ptr<TTreeData> FTree1;
  std::unique_ptr<TTreeData> FTree2;
};

// Robinson-Foulds distance: the number of splits found in one tree but not
// the other, summed both ways (halved when asked).
class TRobinsonFouldsMetric {
 public:
  explicit TRobinsonFouldsMetric(bool Halve = false) : FHalve(Halve) {}

  // Exact, in time and memory linear in the number of taxa (cluster
  // intervals after rooting both trees on the last taxon), so it serves
  // trees of any size; trees over different taxon counts share no split.
  double Compute_RF_Distance(const TTreeData& Tree1, const TTreeData& Tree2);
  // Frees the working storage.
  void Clear();

  // The tree's splits, as the split table holds them (owned by the caller).
  static TPartitionArray GetPartitionsForTree(const TTreeData& Tree);
  // Splits of ListB whose partition string is not among ListA's.
  static int32_t CountPartitionsNotInListA(const TPartitionArray& ListA, const TPartitionArray& ListB);

 private:
  // Clusters of the tree rooted on taxon n-1. With Record, stores them;
  // otherwise counts those of the recorded tree that it shares. Returns the
  // number of non-trivial clusters.
  int32_t Walk(const TTreeData& Tree, bool Record, int32_t& Shared);

  bool FHalve;
  std::vector<int32_t> FParent, FStack, FOrder, FLabel, FMin, FMax, FSize, FChildren, FScratch;
  std::vector<int64_t> FClusters;  // open addressing over (first, last) keys
};

}  // namespace zova
