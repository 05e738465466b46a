#pragma once
// The node record of the tree drawing: one TNode per node, linked by parent
// and child pointers, and TBranch, the data of the branch above a node.
//
// Numbering (n taxa): tips are nodes 1..n, internal nodes n+1..2n-1; once a
// tree is loaded the root is node 2n-1. A TTreeData numbers the same nodes
// from 0 (drawing node i is data node i-1; data internal-node record k is
// drawing node n+1+k). Positions are internal units, the pixels of the
// scroll box's virtual drawing area.
//
// The drawing owns the records (one contiguous block); a node refers to, and
// does not own, its taxon record (OtuInfo) and its divergence-time service
// record (ChronoraData).

#include <cstdint>
#include <string>

#include "common/display_styles.h"
#include "common/zova_consts.h"

namespace zova {

class TOtuInfo;
class TChronoraTaxonData;

// A taxon or node marker: symbol and colour.
struct TNodeMarker {
  TNodeMarkerShape Shape = msNone;
  TGraphicsColor Color = 0;
  friend bool operator==(const TNodeMarker&, const TNodeMarker&) = default;
};

// The branch above a node. MaxLen2 is the longest path from the branch's
// upper end down to a tip below the node; MaxLen1 the longest path from the
// node up through the branch to a tip outside the node's cluster.
struct TBranch {
  double Length = 0.0;
  double SE = 0.0;
  double StatsStdDev = 0.0;
  double MaxLen1 = 0.0;
  double MaxLen2 = 0.0;
  double Stats = 0.0;
  int32_t Stats2 = 0;
  double MeanBcl = 0.0;
};

struct TNode {
  int32_t Index = 0;
  TNode* Anc = nullptr;
  TNode* Des1 = nullptr;
  TNode* Des2 = nullptr;
  int32_t Size = 0;
  double LeafSlots = 0.0;
  int32_t Depth = 0;
  int32_t Width = 0;
  double Height = 0.0;
  double Rate = 0.0;
  double MeanTipDistance = 0.0;
  TBranch Branch;
  int32_t MinOTU = 0;
  TPoint Position;
  double Angle = 0.0;
  double ArcAngle = 0.0;
  double Radius = 0.0;
  std::string Name;
  std::string PrivateName;
  std::string SpeciesName;
  std::string OriginalName;
  TNodeMarker Marker;
  std::string CharState;
  bool IsOTU = false;
  bool Compressed = false;
  bool AutoCompressed = false;
  bool Outgroup = false;
  bool InternalOutgroup = false;
  bool Hidden = false;
  bool Flag = false;
  bool Hilighted = false;
  TGraphicsColor HilightColor = 0;
  int32_t AttrIndex = 0;
  TPoint NameSize;
  TPoint SpeciesNameSize;
  int32_t HitOffset = 0;
  int32_t GroupAttrIndex = -1;
  int32_t CompressedAttrIndex = -1;
  TRect CaptionRect;
  int32_t CaptionLevel = 0;
  bool IsGeneDup = false;
  bool IsSpeciation = false;
  double DataCoverage = 0.0;
  const TOtuInfo* OtuInfo = nullptr;
  TChronoraTaxonData* ChronoraData = nullptr;
  uint32_t SortValue = 0;
  std::string SortString;
  long double AncDistance = 0.0L;

  bool IsLeafLike() const { return IsOTU || Compressed; }
};

using TpNode = TNode*;

}  // namespace zova
