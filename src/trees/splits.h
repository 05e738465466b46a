#pragma once
// Splits (bipartitions of the taxa) and the split table.
//
// A tree over n taxa is reduced to its n-3 non-trivial splits, each a bit
// set over the taxa; the split table counts how often each split and each
// whole topology occurs among many trees. Splits are kept in normal form
// (the last taxon, n-1, on the 0 side) and found through a hash table over
// their bit words, topologies through a hash table over their sorted split
// indexes, so adding a tree costs O(n * n/64) whatever the table holds.
//
// Trees come in as the node array of TTreeData: taxa 0..n-1, internal node
// n+i is NodeArray[i], the root is node 2n-2. A node array that breaks this
// (out-of-range or repeated descendants, a cycle, a root elsewhere) is
// refused with an EZovaError.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/distance_matrix.h"
#include "common/string_list.h"
#include "common/zova_consts.h"

namespace zova {

class TTreeData;
class TTreeList;
class TPartitionsBLensList;

// One split: a bit set over Size taxa, least significant bit first, 64 taxa
// per word. Bits above Size in the last word are always 0.
class TPartition {
 public:
  TPartition() = default;
  explicit TPartition(int32_t Size) { SetSize(Size); }
  TPartition(const TPartition&) = default;
  TPartition& operator=(const TPartition&) = default;

  // Accumulated frequency (weight) of the split.
  double Freq = 0.0;
  // Branch length of the split (a running weighted mean over the trees).
  double BLen = 0.0;

  int32_t Size() const { return FSize; }
  // Keeps the bits that still fit; a negative size counts as 0.
  void SetSize(int32_t n);
  // No range check (caller keeps 0 <= i < Size).
  bool Bits(int32_t i) const { return (FWords[static_cast<size_t>(i) >> 6] >> (i & 63)) & 1u; }
  void SetBits(int32_t i, bool Value);
  // All bits 0 and Freq 0; BLen is kept.
  void Reset();
  // Inverts the bits within Size.
  void Complement();
  // Complements when 0 <= i < Size and bit i is set.
  void Anchor(int32_t i);
  bool IsIdentical(const TPartition& Other) const;
  // Set operations; both splits have the same size.
  void Add(const TPartition& Other);         // or
  void Subtract(const TPartition& Other);    // and-not
  void Common(const TPartition& Other);      // and
  void Difference(const TPartition& Other);  // exclusive or
  void AddFreq(double x) { Freq += x; }
  void Assign(const TPartition& Other) { *this = Other; }
  std::unique_ptr<TPartition> Clone() const { return std::make_unique<TPartition>(*this); }
  int32_t GetNoOfBits() const;
  int32_t NoOfBits() const { return GetNoOfBits(); }
  // One character per taxon, "1" where the bit is set; "-" when Size is 0.
  const std::string& GetPartitionString() const;
  // Sets size and bits from a partition string of "1" and "0"; raises
  // EZovaError naming the string for any other character.
  void SetFromPartitionString(std::string_view S);
  // Debug text: short "%s: %.0n" and a line feed, or the long form with size,
  // bit count, frequency and branch length.
  std::string DescString(bool Short) const;

  // Raw words for the hot paths (NoOfWords() of them).
  int32_t NoOfWords() const { return static_cast<int32_t>(FWords.size()); }
  const uint64_t* Words() const { return FWords.data(); }
  // Replaces the bits by Words (NoOfWords() of them).
  void SetWords(const uint64_t* Words);
  uint64_t Hash() const;

 private:
  void Changed() { FStringValid = false; }
  void ClearTail();

  int32_t FSize = 0;
  std::vector<uint64_t> FWords;
  mutable std::string FPartitionString;
  mutable bool FStringValid = false;
};

using TPartitionArray = std::vector<std::unique_ptr<TPartition>>;

// Hash of a split's words (64-bit mixing; equal bit sets hash equally).
uint64_t HashSplitWords(const uint64_t* Words, int32_t NoOfWords);

// One distinct tree shape inside a split table.
class TTopology {
 public:
  explicit TTopology(int32_t NoOfOTUs);
  int32_t NoOfOTUs = 0;
  double Freq = 0.0;
  double Value = 0.0;
  double Value2 = 0.0;
  // Robinson-Foulds distance to a reference tree (SetDT).
  int32_t Dt = 0;
  // Indexes of the topology's n-3 splits in the table, ascending.
  std::vector<int32_t> Partition;
  std::string DescString() const;
};

// The splits of one tree computed into a flat buffer: row i holds working
// split i (NodeArray index i, node 2n-3 in the skipped root slot), anchored on
// taxon n-1. Shared by the split table and the tree comparisons.
class TTreeSplitter {
 public:
  // Computes the splits of a node array over n taxa. Raises EZovaError for
  // a node array that is not a binary tree rooted at node 2n-2.
  void Compute(const TNodeData* Nodes, int32_t n);

  int32_t NoOfOTUs() const { return FN; }
  // max(n-3, 0).
  int32_t NoOfSplits() const { return FNoOfSplits; }
  int32_t NoOfWords() const { return FWordsPerSplit; }
  const uint64_t* Row(int32_t i) const { return FBits.data() + static_cast<size_t>(i) * FWordsPerSplit; }
  uint64_t RowHash(int32_t i) const { return FHashes[static_cast<size_t>(i)]; }
  // NodeArray index of the root child that gets no split of its own.
  int32_t SkippedSlot() const { return FSkippedSlot; }
  // A root child is a taxon.
  bool RootChildIsTaxon() const { return FRootChildIsTaxon; }
  // NodeArray index of the other root child (-1 when it is a taxon).
  int32_t OtherRootChildSlot() const { return FOtherRootChildSlot; }
  // Node number whose branch working split i describes.
  int32_t NodeOfSlot(int32_t i) const { return i == FSkippedSlot ? 2 * FN - 3 : FN + i; }

 private:
  int32_t FN = 0;
  int32_t FNoOfSplits = 0;
  int32_t FWordsPerSplit = 0;
  int32_t FSkippedSlot = -1;
  int32_t FOtherRootChildSlot = -1;
  bool FRootChildIsTaxon = false;
  std::vector<uint64_t> FBits;
  std::vector<uint64_t> FHashes;
  std::vector<int32_t> FParentSeen;
  std::vector<int32_t> FOrder;
  std::vector<int32_t> FStack;
};

// Raises EZovaError unless Nodes is a binary tree over n taxa rooted at node
// 2n-2 in which every node is reached once from the root.
void ValidateNodeArray(const TNodeData* Nodes, int32_t n, std::vector<int32_t>& Scratch);

// The split table.
class TPartitionList {
 public:
  // IsRooted is recorded as false (it is informational only; Assign copies it).
  TPartitionList(int32_t NoOfOTUs, int32_t MaxNoOfTrees, bool IsRooted = false, bool HasBLensLists = false);
  virtual ~TPartitionList();
  TPartitionList(const TPartitionList&) = delete;
  TPartitionList& operator=(const TPartitionList&) = delete;

  int32_t NoOfOTUs() const { return FNoOfOTUs; }
  int32_t MaxNoOfTrees() const { return FMaxNoOfTrees; }
  // MaxNoOfTrees := max(m, NoOfTrees).
  void SetMaxNoOfTrees(int32_t m);
  bool HasBLensLists() const { return FHasBLensLists; }
  bool isRooted() const { return FisRooted; }
  void SetIsRooted(bool Value) { FisRooted = Value; }
  // Some stored split has a branch length above 1e-15.
  bool GetIsBLen() const;
  bool isBLen() const { return GetIsBLen(); }

  // ---- contents ----
  // Frees all topologies and splits.
  void Reset();
  // Empties both lists (the caller owns nothing here, so this frees them too;
  // kept for the callers that name it).
  void ClearData();
  int32_t NoOfTrees() const { return static_cast<int32_t>(FTopologies.size()); }
  int32_t GetNoOfTrees() const { return NoOfTrees(); }
  int32_t NoOfPartitions() const { return static_cast<int32_t>(FPartitions.size()); }
  int32_t GetNoOfPartitions() const { return NoOfPartitions(); }
  // The stored split, nullptr out of range.
  TPartition* GetPartition(int32_t i) const;
  TPartition* Partition(int32_t i) const { return GetPartition(i); }
  // The stored topology, nullptr out of range.
  const TTopology* GetTopology(int32_t i) const;

  // ---- adding trees ----
  // AddWithFreq(Nodes, Value, 1.0).
  bool Add(const TNodeData* Nodes, double Value);
  // Counts the tree's splits and topology; true when a new topology was stored.
  bool AddWithFreq(const TNodeData* Nodes, double Value, double Freq);
  // Counts only trees whose topology is new; true for such a tree.
  bool AddIfNewTree(const TNodeData* Nodes, double Value, double Freq);
  // A tree with branch lengths into a table with branch-length lists, with
  // frequency 1.0. Raises "application error - invalid use of TPartitionList"
  // on a table without them. Builds the tree's split records.
  bool Add(TTreeData& Tree, double Value);
  // False when the tree's taxon count differs; else by the tree's kind.
  bool AddTreeData(const TTreeData& Tree, bool OnlyIfNew);
  // AddTreeData for every tree; nothing when the list's taxon count differs.
  void AddTreeList(const TTreeList& List, bool OnlyIfNew);
  // Adds one split (anchored on taxon n-1 in place); false when its size is not n.
  bool AddPartition(TPartition& Split);
  // Merges another table of the same taxon count.
  void Join(const TPartitionList& Other);
  // Fills this (fresh) table with deep copies of Other's contents.
  void Assign(const TPartitionList& Other);

  // ---- queries ----
  // Writes the support of the tree's branches into Support (indexed by
  // NodeArray index: callers pass the tree's Stats from entry n on; may be
  // nullptr) and returns the index of the tree's stored topology, -1 when the
  // tree has a split the table lacks or its topology is not stored.
  int32_t Compare(const TNodeData* Nodes, double* Support);
  // Every split of the tree is stored.
  bool ContainsAllSplits(const TNodeData* Nodes);
  TPartitionArray ClonePartitions() const;
  // The stored split with this partition string or its complement; nullptr
  // when neither is stored or the string is not a split over n taxa.
  TPartition* GetPartitionByHashLookup(const std::string& PartitionString);
  // Index of the stored split equal to Split or its complement; -1 when absent.
  int32_t PartitionIndex(const TPartition& Split) const;
  // For each working split of the tree, in slot order, the stored split's
  // partition string or "not found".
  void GetPartitionStringsForTreeData(const TTreeData& Tree, TStringList& List);
  TStringList GetPartitionStringsForTreeData(const TTreeData& Tree);
  // Scanning from the last topology to the first, the first whose Value
  // exceeds x by more than 1e-12; -1 when none.
  int32_t FindTreeWithValueGreaterThan(double x) const;
  // Dt of every topology := its Robinson-Foulds distance to the given tree.
  void SetDT(const TNodeData* Nodes);

  // ---- ordering and removal ----
  void SortTreeByFreq();   // Freq descending
  void SortTreeByValue();  // Value ascending
  void SortTreeByDT();     // Dt ascending
  // The stored topologies follow the new split indexes.
  void SortByPartitionString();
  void SortByPartitionFrequency();
  void RemoveTree(int32_t i);
  // Only while no topology is stored and i is in range.
  void DeletePartition(int32_t i);

  // ---- topology values (out-of-range reads 0, writes ignored) ----
  double GetFreq(int32_t i) const;
  // Also moves each of the topology's splits' Freq by f minus the old value.
  void SetFreq(int32_t i, double f);
  double GetValue(int32_t i) const;
  void SetValue(int32_t i, double x);
  double GetValue2(int32_t i) const;
  void SetValue2(int32_t i, double x);
  int32_t GetDT(int32_t i) const;
  // Split branch lengths (same range rule).
  double GetBLen(int32_t i) const;
  void SetBLen(int32_t i, double x);

  // Sum over stored splits of Freq/(n-3).
  virtual double GetTotalFrequency() const;
  // Scales every topology's and split's Freq by t/total; nothing when the
  // current total is 0 (there is nothing to scale).
  void SetTotalFrequency(double t);
  double GetMaxStats() const { return GetTotalFrequency(); }

  // ---- consensus and extraction (consensus.cpp) ----
  // Fills the node array, the support and (when present) the branch lengths
  // of a tree over n taxa: the greedy consensus of the stored splits. The
  // support and length of the join that made internal node n+k are written
  // at entry k of Stats and BLen.
  virtual void GetConsensus(TTreeData& Tree);
  // A new tree for stored topology i; nullptr out of range.
  std::unique_ptr<TTreeData> ExtractTreeData(int32_t i) const;
  // Replaces the trees of TreeList by the stored topologies (nothing when
  // none is stored).
  void ExtractTreeList(TTreeList& TreeList) const;
  // Writes the table's support values and branch lengths into Tree; the
  // result as for Compare.
  int32_t ExtractTreeInfo(TTreeData& Tree);
  void BuildPartitionsSummary(int32_t NoOfReps, double Cutoff);
  TStringList GetPartitionsSummaryHeader(int32_t NoOfReps, double Cutoff) const;
  TStringList GetPartitionsSummary() const { return FPartitionsSummary; }
  // Frees every split whose Freq is below Cutoff by more than 1e-12; stored
  // topologies that used one are removed, the others follow the new indexes.
  void RemoveLowFrequencyPartitions(double Cutoff);
  std::string ToInfoString(bool Short) const;

  // ---- names ----
  std::string ValueName;
  std::string Value2Name;
  std::string FreqName = "Frequency";
  std::string StatsName;
  std::string GetStatsName() const { return StatsName.empty() ? FreqName : StatsName; }
  std::string GetOTUName(int32_t i) const;
  void SetOTUName(int32_t i, const std::string& Name);
  TStringList& Information() { return FInformation; }
  const TStringList& Information() const { return FInformation; }
  void SetInformation(const TStringList& List) { FInformation.Assign(List); }

  // ---- branch lengths ----
  // Mean terminal branch length of each taxon over the trees added with lengths.
  const std::vector<double>& TipLengths() const { return FTipLengths; }
  TPartitionsBLensList* PartitionBLensList() { return FPartitionBLensList.get(); }
  // Hands the branch-length lists over (sorted by branch index, unused lists
  // removed) and starts new empty ones; nullptr without branch-length lists.
  std::unique_ptr<TPartitionsBLensList> ReleasePartitionBLensList();
  void ClearLittleBootstrapBLensLists();

  // Optional distance matrix over the n taxa, owned (copied by Assign).
  const PDistanceMatrix& DistanceMatrix() const { return FDistanceMatrix; }
  void SetDistanceMatrix(PDistanceMatrix Matrix) { FDistanceMatrix = std::move(Matrix); }

 protected:
  // Splits of the tree into the working rows.
  void SetPartitionPatern(const TNodeData* Nodes);
  // Index of the stored split equal to working split i; -1 when absent.
  int32_t FindWorkingSplit(int32_t i) const;
  // Matches every working split; false when one is absent.
  bool SetTopology();
  // Index of the stored topology equal to the (sorted) working topology.
  int32_t CompTopology() const;
  int32_t AppendWorkingSplit(int32_t i, double Freq, double BLen);
  int32_t StoreTopology(double Freq, double Value);
  bool AddWithBLen(const TNodeData* Nodes, const double* BLens, bool OnlyIfNew, TTreeData* Tree, double Value,
                   double Freq);
  void UpdateTipLengths(const double* BLens, double Freq, double T);
  void SyncBLensLists();

  int32_t FindSplit(const uint64_t* Words, uint64_t Hash) const;
  void InsertSplitHash(int32_t Index);
  void RebuildSplitHash();
  int32_t FindTopologyBySorted(const int32_t* Indexes, uint64_t Hash) const;
  void InsertTopologyHash(int32_t Index);
  void RebuildTopologyHash();
  // Reorders the splits as Order lists them (old indexes) and remaps the topologies.
  void ReorderPartitions(const std::vector<int32_t>& Order);

  int32_t FNoOfOTUs;
  int32_t FMaxNoOfTrees;
  bool FHasBLensLists;
  bool FisRooted = false;
  int32_t FWords;  // words per split

  TPartitionArray FPartitions;
  std::vector<uint64_t> FPartHashes;
  std::vector<std::unique_ptr<TTopology>> FTopologies;
  std::vector<uint64_t> FTopoHashes;
  std::vector<int32_t> FSplitSlots;  // open addressing, -1 empty
  std::vector<int32_t> FTopoSlots;

  TTreeSplitter FSplitter;
  std::vector<int32_t> FWorkTopology;  // per working slot: stored split index or -1
  std::vector<int32_t> FSortedTopology;

  std::vector<double> FTipLengths;
  TStringList FInformation;
  TStringList FOTUNames;
  TStringList FPartitionsSummary;
  PDistanceMatrix FDistanceMatrix;
  std::unique_ptr<TPartitionsBLensList> FPartitionBLensList;
};

using TPartitionListArray = std::vector<std::unique_ptr<TPartitionList>>;

}  // namespace zova
