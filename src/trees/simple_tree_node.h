#pragma once
// Trees as nodes linked by pointers. A whole tree is a TSimpleTreeNodeArray
// indexed by node index (taxa 0..n-1, internal nodes n..2n-2, as in
// TTreeData); the nodes are owned by whoever made the array.

#include <array>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "common/string_list.h"
#include "common/zova_consts.h"
#include "trees/patristic_distances.h"

namespace zova {

class TSimpleTreeNode {
 public:
  TSimpleTreeNode();
  ~TSimpleTreeNode();
  TSimpleTreeNode(const TSimpleTreeNode&) = delete;
  TSimpleTreeNode& operator=(const TSimpleTreeNode&) = delete;

  // Attached by the owner of the tree; not owned by the node.
  void* MyObject = nullptr;
  void SetMyObject(void* Object) {
    if (Object != MyObject) MyObject = Object;
  }

  int32_t InputOrder = 0;  // position of a taxon in the input, from 1
  int32_t Size = -1;       // taxa in the node's cluster
  int32_t MinOTU = -1;     // smallest taxon NodeIndex in the cluster (input-order sorts); set on taxa by the caller
  int32_t Depth = -1;      // height in levels, as the tree's builder computed it
  TSimpleTreeNode* Ancestor = nullptr;
  TSimpleTreeNode* Des1 = nullptr;
  TSimpleTreeNode* Des2 = nullptr;
  int32_t NodeIndex = -1;
  int32_t TempIndex = -1;  // scratch index of the gene-duplication search
  bool IsDuplication = false;
  bool IsSpeciation = false;
  bool IsOtu = false;
  bool IsOutgroup = false;
  bool ExtraFlag = false;  // travels with the node in sessions
  std::string OtuName;
  std::string ExtraText;
  // Species names gathered below the node (sorted, case-sensitive).
  TStringList SpeciesNamesList;
  int32_t AncSpeciesIndex = -1;
  std::string Id;  // label or partition identifier
  std::string IdComplement;
  // Texts[1] and Texts[2] are alternative species names.
  std::array<std::string, 6> Texts;
  double DataCoverage = 0.0;
  std::vector<double> NodeValues;  // per-node data of the tree's builder
  double SE = 0.0;
  double StatsStdDev = 0.0;
  double BLen = 0.0;
  double Stats = 0.0;
  double MeanBcl = 0.0;
  double ExtraValue = 0.0;  // travels with the node in sessions
  bool IsFlagged = false;
  // One flag per taxon: the taxa below the node.
  TArrayOfBoolean Partition;
  std::unique_ptr<TPatristicDistances> PatristicDistances;

  // The first non-empty of Texts[1], the species name, Texts[2].
  std::string GetSpeciesName() const;
  // Stored lower-cased.
  void SetSpeciesName(const std::string& Name);
  const std::string& SpeciesName() const { return FSpeciesName; }

  // NodeIndex of the taxa below the node, first descendant's side first;
  // empty for a taxon.
  std::vector<int32_t> GetLeafNodeIds() const;
  bool BothDescendentsAreOTUs() const;
  bool Descendent1IsOTU() const;
  bool Descendent2IsOTU() const;
  // Id := "1"/"0" per Partition entry; IdComplement the same exchanged.
  void SetIdFromPartition();
  void SetHasPatristicDists(bool Value);
  bool GetHasPatristicDists() const { return PatristicDistances && PatristicDistances->Count() > 0; }

  std::string StringDescription() const;
  std::string StringDescription2() const;

  // The node's session record (int32, three flags, four doubles: 39 bytes);
  // the version does not change it.
  void WriteToDivizezoFile(std::ostream& F) const;
  void ReadFromDivizezoFile(std::istream& F, int32_t SessionVersion);

 private:
  std::string FSpeciesName;
};

using TSimpleTreeNodeArray = std::vector<TSimpleTreeNode*>;
using TSimpleTreeNodeArrayArray = std::vector<TSimpleTreeNodeArray>;
using TSimpleTreeNodeList = std::vector<TSimpleTreeNode*>;
using TSimpleTreeNodeListArray = std::vector<TSimpleTreeNodeList>;

// Sort order: taxa first in ascending NodeIndex, then internal nodes in
// descending NodeIndex. Negative when a sorts before b.
int CompareSimpleTreeNodes(const TSimpleTreeNode* a, const TSimpleTreeNode* b);

// Text tables for inspection: one line per node in pre-order from Root (or
// from the first node without ancestor of an array).
TStringList TreeAsTable(const TSimpleTreeNode* Root);
TStringList TreeAsTable(const TSimpleTreeNodeArray& Nodes);
TStringList TreeAsTable2(const TSimpleTreeNode* Root);
// One line per node in array order.
TStringList TreeAsTable2(const TSimpleTreeNodeArray& Nodes);

// Copies Source into Target, which already holds as many distinct nodes;
// links are translated by NodeIndex so that Target links only to its own
// nodes. Raises EZovaError for a size mismatch or a NodeIndex out of range.
void CloneTreeNodeArray(const TSimpleTreeNodeArray& Source, TSimpleTreeNodeArray& Target);

}  // namespace zova
