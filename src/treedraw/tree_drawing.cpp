/*
 * Allocates, normalises and empties the node array of the tree and answers questions about it.
 * InitMem makes the records, the owner links them, and InitTree turns the links into a rooted,
 * measured and laid out tree; ResetMem leads back to the empty state. The queries read the same
 * array and count on its order, tips first and the root in the last slot, which holds once
 * InitTree has run. Copies for other tree structures shift the indices down by one, because those
 * count from 0. Compressing and expanding clusters just sets flags on the nodes, so a new layout
 * is up to the caller.
 */
#include "treedraw/tree_drawing.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "common/errors.h"
#include "common/number_format.h"
#include "platform/dialogs.h"
#include "treedraw/svg_tree_renderer.h"
#include "treedraw/tree_node_info.h"
#include "treedraw/tree_proc.h"
#include "treedraw/tree_walk.h"
#include "trees/simple_tree_node.h"
#include "trees/tree_data.h"

namespace zova {

TTreeDrawing::TTreeDrawing(TTreeboxType TreeboxType) : FTreeboxType(TreeboxType) {
  BoxPlacement = bpLeftTop;
  FDisplay.PixelsPerOTU = 6 * ControlFont.AbsHeight();
  ScaleDecimals = (TreeboxType == tttVelocronTree || TreeboxType == tttCustomDivizezoBox) ? 1 : 2;
  // The base attribute has to be in the list before the next two lines copy its pen and brush.
  // ClearAttrib keeps this entry when it drops the others.
  AttribList.Add(std::make_unique<TNodeAttrib>());
  BranchPen = AttribList[0]->LinePen;
  FBoxFillBrush = AttribList[0]->FillBrush;
  SetClientSize(105, 105);
  FNodeInfo = std::make_unique<TNodeInfo>(*this);
  FBranchInfo = std::make_unique<TBranchInfo>(*this);
  InstallRenderer(tdtSvg, std::make_unique<TSvgTreeRenderer>(FCanvas));
}

TTreeDrawing::~TTreeDrawing() {
  FPass.OccupiedRects.clear();
  ResetMem();
  FreeRenderers();
}

TpNode TTreeDrawing::GetNode(int32_t Index) const {
  // The array size is tested as well because SetNoOfOTUs can raise the node count before InitMem
  // has made the records.
  if (Index < 1 || Index > GetNoOfNodes() || static_cast<size_t>(Index) >= FNode.size()) return nullptr;
  return FNode[static_cast<size_t>(Index)];
}

void TTreeDrawing::InitMem() {
  const int32_t nodes = GetNoOfNodes();
  // FNode and the links between nodes point into FNodeStore, so the store must not be resized
  // while they are in use. Three tips give five records and six slots in FNode, with the tips in
  // slots 1 to 3.
  FNodeStore.assign(static_cast<size_t>(nodes), TNode{});
  FNode.assign(static_cast<size_t>(nodes) + 1, nullptr);
  for (int32_t i = 1; i <= nodes; ++i) {
    TNode& n = FNodeStore[static_cast<size_t>(i - 1)];
    FNode[static_cast<size_t>(i)] = &n;
    n.Index = i;
    if (i <= FNoOfOTUs) {
      n.MinOTU = i;
      n.Size = 1;
      n.IsOTU = true;
      n.HilightColor = 0xFFFFFF;
    }
  }
  FRoot = nullptr;
  ClearAttrib();
}

void TTreeDrawing::InitTree() {
  const int32_t nodes = GetNoOfNodes();
  if (nodes == 0) return;
  FRoot = nullptr;
  // The owner may have put the root at any inner index, so the node without an ancestor is looked
  // for from the top down.
  for (int32_t i = nodes; i > FNoOfOTUs; --i)
    if (!FNode[static_cast<size_t>(i)]->Anc) {
      FRoot = FNode[static_cast<size_t>(i)];
      break;
    }
  if (!FRoot) FRoot = FNode[static_cast<size_t>(nodes)];  // a single tip is its own root
  // From here on the root sits in the last slot, which the branch sum below and GetTreeData rely
  // on. The exchange also sets IsRooted, so a tree that needed it skips the automatic rooting
  // further down.
  if (FRoot != FNode[static_cast<size_t>(nodes)]) SetRootAtLast();
  FTotalBranchLength = 0.0;
  // GetIsBranchLength tests this sum, so it must be ready before the decisions that follow. The
  // root's own branch is left out.
  for (int32_t i = 1; i < nodes; ++i) FTotalBranchLength += FNode[static_cast<size_t>(i)]->Branch.Length;
  SetStats();
  const bool hasChildren = FRoot->Des1 && FRoot->Des2;
  if (GetIsBranchLength() && hasChildren) {
    SetMaxLength(FRoot);
    const double a = FRoot->Des1->Branch.MaxLen2;
    const double b = FRoot->Des2->Branch.MaxLen2;
    FLayout.MaxPathLength = a > b ? a : b;
  }
  if (GetIsBranchLength()) {
    const double L = GetLongestPath();
    int32_t d = 0;
    // Short trees need more decimals: a longest path of 0.05 has a floored logarithm of -2 and
    // gives 3, while 2.5 gives 1 and 30 stays at 0. The setting is raised here, never lowered.
    if (L > 0 && std::floor(std::log10(L)) <= 0) d = 1 - static_cast<int32_t>(std::floor(std::log10(L)));
    if (d > BLenDecimals) BLenDecimals = d;
  }
  if (GetIsStats()) {
    StatsMargin.X = BranchPen.Width + 4;
    StatsMargin.Y =
        std::min((FDisplay.PixelsPerOTU - 2 * BranchPen.Width - StatsFont().AbsHeight()) / 2, 2 * BranchPen.Width + 8);
  }
  FLayout.TopologyLayout = GetIsBranchLength() ? FDisplay.TopologyOnly : true;
  SetShowOTUName(true);
  SetShowOTUMarker(true);
  FTreeStyle = tsTraditional;
  FDisplay.BranchStyle = bsRectangular;
  SetClusterSize(FRoot);
  SetClusterWidth(FRoot);
  // A marked outgroup decides the root first; the midpoint is the fallback and needs branch
  // lengths. With neither, the root stays where the owner put it.
  if (!NoAutoRoot && !IsRooted && hasChildren) {
    bool anyOutgroup = false;
    for (int32_t i = 1; i <= FNoOfOTUs; ++i) anyOutgroup = anyOutgroup || FNode[static_cast<size_t>(i)]->Outgroup;
    if (anyOutgroup) {
      for (int32_t i = 1; i <= FNoOfOTUs; ++i)
        FNode[static_cast<size_t>(i)]->Flag = FNode[static_cast<size_t>(i)]->Outgroup;
      MoveRoot(SearchCommonAncestor(FRoot), true);
    } else if (GetIsBranchLength()) {
      MoveRoot(GetNode(SearchMidPoint()), true);
    }
    // Moving the root changes which nodes lie below which, so the sizes and widths worked out
    // before it are stale.
    SetClusterSize(FRoot);
    SetClusterWidth(FRoot);
  }
  SetClusterHeight();
  SetAttrIndex();
  SetPosition();
  SetTreeSize();
  InitScale();
  FPass.LabelErrorReported = false;
  FTreeLoaded = true;
}

void TTreeDrawing::SetRootAtLast() {
  TpNode R = FRoot;
  TpNode L = FNode[static_cast<size_t>(GetNoOfNodes())];
  if (!R || R == L) return;
  TpNode P = L->Anc;
  // When L is a child of R, P is R itself and this makes R its own child for a moment. The child
  // links of R are read after this step, so R turns up as r1 or r2 and ends as a child of L with L
  // as its ancestor. Reading them earlier would link L to itself.
  if (P) (P->Des1 == L ? P->Des1 : P->Des2) = R;
  R->Anc = P;
  L->Anc = nullptr;
  TpNode l1 = L->Des1;
  TpNode l2 = L->Des2;
  TpNode r1 = R->Des1;
  TpNode r2 = R->Des2;
  R->Des1 = l1;
  R->Des2 = l2;
  if (l1) l1->Anc = R;
  if (l2) l2->Anc = R;
  L->Des1 = r1;
  L->Des2 = r2;
  if (r1) r1->Anc = L;
  if (r2) r2->Anc = L;
  // Branch data belongs to the place in the tree, not to the record, so it moves to the node that
  // now stands there.
  std::swap(R->Branch, L->Branch);
  FRoot = L;
  IsRooted = true;
}

void TTreeDrawing::ResetMem() {
  if (FNoOfOTUs == 0) return;
  FNode.clear();
  FNodeStore.clear();
  FRoot = nullptr;
  FDistanceMatrix.reset();
  ClearAttrib();
  FFocusedIndex = 0;
  FocusedNameIndex = 0;
  FFocusedTimeIndex = 0;
  FNodeFocused = false;
  FBranchFocused = false;
  FTimeFocused = false;
  FIsStats = false;
  FIsSE = false;
  IsRooted = false;
  MaxStatsValue = 0.0;
  // With the sum at zero the base GetIsBranchLength answers false until the next InitTree adds up
  // new lengths.
  FTotalBranchLength = 0.0;
  FDisplay.PixelsPerUnit = 0.0;
  ScaleValue = 0.0;
  ScaleTick = 0.0;
  TimeValue = 0.0;
  TimeTick = 0.0;
  TimeFactor = 0.0;
  ScaleText.clear();
  TimeText.clear();
  FNoOfOTUs = 0;
  FTreeLoaded = false;
}

void TTreeDrawing::Clear() {
  if (FNoOfOTUs > 0) ResetMem();
}

void TTreeDrawing::ClearAttrib() {
  while (AttribList.Count() > 1) AttribList.Delete(AttribList.Count() - 1);
}

void TTreeDrawing::GetTreeData(TTreeData& Tree, bool UseTimeFactor) {
  const int32_t n = FNoOfOTUs;
  if (n < 2) return;
  Tree.SetNoOfOTUs(n);
  Tree.SetIsBLen(GetIsBranchLength());
  // Linearized branch lengths are taken from node heights, so the standard errors of the original
  // lengths are not passed along with them.
  Tree.SetIsSE(IsLinearized ? false : GetIsSE());
  Tree.SetIsStats(GetIsStats());
  // Inner nodes are numbered from 0 in the target: with four tips, node 5 goes to k = 0 and the
  // root, node 7, to k = 2. Both children must exist, as they are read without a test.
  for (int32_t k = 0; k <= n - 2; ++k) {
    TpNode N = FNode[static_cast<size_t>(n + 1 + k)];
    Tree.SetNode(k, N->Des1->Index - 1, N->Des2->Index - 1);
    Tree.SetDataCoverage(k, N->DataCoverage);
  }
  for (int32_t j = 0; j < n; ++j) Tree.SetIsOutgroupMember(j, FNode[static_cast<size_t>(j + 1)]->Outgroup);
  // The loop stops one short of the root, which has no branch and no ancestor to take a height
  // from. With four tips it covers nodes 1 to 6.
  for (int32_t j = 0; j <= GetNoOfNodes() - 2; ++j) {
    TpNode N = FNode[static_cast<size_t>(j + 1)];
    if (Tree.isBLen()) {
      double b = IsLinearized ? N->Anc->Height - N->Height : N->Branch.Length;
      if (UseTimeFactor) b *= TimeFactor;
      Tree.SetBLen(j, b);
    }
    if (Tree.isSE()) Tree.SetSE(j, N->Branch.SE);
    if (Tree.isStats()) Tree.SetStats(j, N->Branch.Stats);
  }
}

void TTreeDrawing::GetTreeDataNoOutgroup(TTreeData& Tree, TStringList& Names, bool UseTimeFactor) {
  Names.Clear();
  for (int32_t i = 1; i <= FNoOfOTUs; ++i)
    if (!FNode[static_cast<size_t>(i)]->Outgroup) Names.Add(FNode[static_cast<size_t>(i)]->Name);
  // This call hands over the outgroup marks, so it has to come before the outgroup is removed.
  GetTreeData(Tree, UseTimeFactor);
  Tree.RemoveOutgroupMembers();
}

void TTreeDrawing::GetSimpleNodeData(std::vector<TSimpleTreeNode*>& Nodes) {
  const int32_t nodes = GetNoOfNodes();
  if (static_cast<int32_t>(Nodes.size()) != nodes) Nodes.resize(static_cast<size_t>(nodes), nullptr);
  // Missing nodes are created in a pass of their own, because the linking pass below reaches
  // ancestors and children at indices it has not come to yet.
  for (int32_t i = 0; i < nodes; ++i)
    if (!Nodes[static_cast<size_t>(i)]) {
      Nodes[static_cast<size_t>(i)] = new TSimpleTreeNode();
      Nodes[static_cast<size_t>(i)]->NodeIndex = i;
    }
  auto at = [&](TpNode n) { return Nodes[static_cast<size_t>(n->Index - 1)]; };
  for (int32_t i = 1; i <= nodes; ++i) {
    TpNode N = FNode[static_cast<size_t>(i)];
    TSimpleTreeNode* s = at(N);
    if (N->Anc) s->Ancestor = at(N->Anc);
    s->IsOtu = N->IsOTU;
    if (N->IsOTU) {
      s->SetSpeciesName(N->SpeciesName);
    } else {
      s->Des1 = at(N->Des1);
      s->Des2 = at(N->Des2);
    }
    s->OtuName = N->Name;
  }
}

void TTreeDrawing::GetIntCoords(int32_t Index, int32_t& D1, int32_t& D2) const {
  TpNode n = GetNode(Index);
  D1 = n && n->Des1 ? n->Des1->Index : 0;
  D2 = n && n->Des2 ? n->Des2->Index : 0;
}

// Counts the rows that are visible: a compressed cluster counts as one and is not entered. Ten
// tips with a cluster of four compressed give seven.
int32_t TTreeDrawing::GetCurNoOfOTUs() const {
  int32_t count = 0;
  WalkPreOrder(
      FRoot,
      [&](TNode* n) {
        if (n->IsOTU || n->Compressed) ++count;
      },
      [](TNode* n) { return !n->Compressed; });
  return count;
}

std::string TTreeDrawing::GetTaxonName(int32_t Index) const {
  TpNode n = GetNode(Index);
  return (n && Index <= FNoOfOTUs) ? n->Name : std::string();
}

int32_t TTreeDrawing::GetNumGeneDups() const {
  int32_t count = 0;
  for (int32_t i = FNoOfOTUs + 1; i <= GetNoOfNodes(); ++i) count += FNode[static_cast<size_t>(i)]->IsGeneDup ? 1 : 0;
  return count;
}

int32_t TTreeDrawing::GetNumSpeciations() const {
  int32_t count = 0;
  for (int32_t i = FNoOfOTUs + 1; i <= GetNoOfNodes(); ++i)
    count += FNode[static_cast<size_t>(i)]->IsSpeciation ? 1 : 0;
  return count;
}

std::string TTreeDrawing::GetNumDupsBreakdown() const {
  const int32_t dups = GetNumGeneDups();
  const int32_t specs = GetNumSpeciations();
  if (dups == 0 && specs == 0) return {};
  if (specs == 0) return fmt::format("{} gene duplications were found in the tree.", FormatFloatN(dups, 0));
  if (dups == 0) return fmt::format("{} speciations were found in the tree.", FormatFloatN(specs, 0));
  return fmt::format(" {} gene duplications and {} speciations were found in the tree.", FormatFloatN(dups, 0),
                     FormatFloatN(specs, 0));
}

double TTreeDrawing::GetLongestPath() const {
  // In a tree with forced equal depths, the longest path runs from a tip up to the root and down
  // again, hence twice the root height. This works without branch lengths too, as it comes before
  // that test.
  if (ForceLinearized && FRoot && FRoot->Height > 1e-13) return 2 * FRoot->Height;
  if (!GetIsBranchLength()) return 0.0;
  double longest = 0.0;
  for (int32_t i = 1; i <= FNoOfOTUs; ++i) longest = std::max(longest, FNode[static_cast<size_t>(i)]->Branch.MaxLen1);
  return longest;
}

double TTreeDrawing::GetMinBranchLength() const {
  if (!GetIsBranchLength()) return 0.0;
  // Starting at the longest path gives the minimum an upper limit, which is also the answer when
  // no branch is looked at.
  double result = GetLongestPath();
  const bool heights = IsLinearized || ForceLinearized;
  for (int32_t i = 1; i <= GetNoOfNodes(); ++i) {
    TpNode n = FNode[static_cast<size_t>(i)];
    if (n == FRoot || !n->Anc) continue;
    const double b = heights ? n->Anc->Height - n->Height : n->Branch.Length;
    result = std::min(result, b);
  }
  return result;
}

double TTreeDrawing::GetMaxBranchLength() const {
  if (!GetIsBranchLength()) return 0.0;
  double result = 0.0;
  bool first = true;
  for (int32_t i = 1; i <= GetNoOfNodes(); ++i) {
    TpNode n = FNode[static_cast<size_t>(i)];
    if (n == FRoot) continue;
    // The first branch is taken whatever its sign, so lengths of -0.2 and -0.1 give -0.1 and not
    // the starting 0.
    if (first || n->Branch.Length > result) result = n->Branch.Length;
    first = false;
  }
  return result;
}

// Climbs as long as the direct ancestor is compressed and reports the size of the node it ends on.
// If the climb runs into the root, the size of the given node is used instead. An ancestor that is
// not compressed stops the climb, even with a compressed one above it.
int32_t TTreeDrawing::GetCompressedClusterSize(TpNode Node) const {
  if (!Node) return 0;
  TpNode n = Node;
  while (n->Anc && n->Anc->Compressed) n = n->Anc;
  if (!n->Anc && n != Node) return Node->Size;
  return n->Size;
}

bool TTreeDrawing::InCompressedClade(TpNode Node) const { return GetCompressedAncestor(Node) != nullptr; }

TpNode TTreeDrawing::GetCompressedAncestor(TpNode Node) const {
  // The search starts at the node itself, so a compressed node is its own answer and
  // InCompressedClade is true for it.
  for (TpNode n = Node; n; n = n->Anc)
    if (n->Compressed || n->AutoCompressed) return n;
  return nullptr;
}

// Names are appended and the result is the length of the whole list, so entries already there are
// counted too. GetDescName empties the list first for that reason. A bad index gives 0 and leaves
// the list alone.
int32_t TTreeDrawing::GetOTUNamesInCluster(int32_t Index, TStringList& List) const {
  TpNode node = GetNode(Index);
  if (!node) return 0;
  WalkPreOrder(node, [&](TNode* n) {
    if (n->IsOTU) List.Add(n->Name);
  });
  return List.Count();
}

void TTreeDrawing::GetDescName(int32_t Index, TStringList& List) const {
  List.Clear();
  GetOTUNamesInCluster(Index, List);
}

TNodeDisplayInfoList TTreeDrawing::GetTaxaDisplayInfoList(TpNode Node) const {
  TNodeDisplayInfoList list;
  // The last value stored with each tip is its place in the list counted from 1, taken from the
  // list size before the tip is added.
  WalkPostOrder(Node, [&](TNode* n) {
    if (n->IsOTU)
      list.push_back(
          std::make_unique<TNodeDisplayInfo>(GetOTUName(n->Index), n->Index, static_cast<int32_t>(list.size()) + 1));
  });
  return list;
}

TNodeDisplayInfoList TTreeDrawing::GetInternalNodeDisplayInfoList(TpNode Node) const {
  TNodeDisplayInfoList list;
  WalkPostOrder(Node, [&](TNode* n) {
    if (!n->IsOTU)
      list.push_back(std::make_unique<TNodeDisplayInfo>(n->Name, n->Index, static_cast<int32_t>(list.size()) + 1));
  });
  return list;
}

std::string TTreeDrawing::GetOTUName(int32_t Index) const {
  // 0 stands for the focused node.
  TpNode n = GetNode(Index == 0 ? FFocusedIndex : Index);
  return n ? n->Name : std::string();
}

TNodeAttrib* TTreeDrawing::AttribOfIndex(int32_t Index) const {
  // Negative indices stand for group attributes: -1 is group 0 and -3 is group 2.
  if (Index < 0) return GroupAttrib.Items(-Index - 1);
  return AttribList.Items(Index);
}

// The order sets the precedence: an automatic compression attribute, then the node's own subtree
// attribute, then a valid group index. What remains has a negative AttrIndex, decoded to a group
// as in AttribOfIndex.
TNodeAttrib* TTreeDrawing::GetNodeAttrib(TpNode Node) const {
  if (IsAutoCompressedClusters() && Node->CompressedAttrIndex >= 0 &&
      Node->CompressedAttrIndex < CompressedNodeAttributes.Count())
    return CompressedNodeAttributes.Items(Node->CompressedAttrIndex);
  if (Node->AttrIndex >= 0) return AttribList.Items(Node->AttrIndex);
  if (Node->GroupAttrIndex >= 0 && Node->GroupAttrIndex < GroupAttrib.Count())
    return GroupAttrib.Items(Node->GroupAttrIndex);
  return GroupAttrib.Items(-Node->AttrIndex - 1);
}

void TTreeDrawing::SetGroupIndex() {
  // Children are visited before their parent, so group membership travels up from the tips. Two
  // children in group 2 make the parent 2; groups 2 and 3 make it -1, and that mix carries on
  // upward unless the sibling is also -1.
  WalkPostOrder(FRoot, [](TNode* n) {
    if (n->IsOTU || !n->Des1 || !n->Des2) return;
    n->GroupAttrIndex = n->Des1->GroupAttrIndex == n->Des2->GroupAttrIndex ? n->Des1->GroupAttrIndex : -1;
  });
}

bool TTreeDrawing::GetIsInternalOutgroup() const {
  for (int32_t i = 1; i <= FNoOfOTUs; ++i)
    if (FNode[static_cast<size_t>(i)]->InternalOutgroup) return true;
  return false;
}

void TTreeDrawing::GetFocusedTaxonNameAndGroup(std::string& Name, std::string& Group) const {
  Name.clear();
  Group.clear();
  // Without a focus both texts stay empty. A focused branch counts as its lower node, and an
  // unnamed inner node such as 12 is reported as "node-12".
  TpNode n = (FNodeFocused || FBranchFocused) ? GetNode(FFocusedIndex) : nullptr;
  if (!n) return;
  if (n->IsOTU)
    Name = n->Name;
  else
    Name = n->Name.empty() ? fmt::format("node-{}", n->Index) : n->Name;
  if (n->GroupAttrIndex >= 0 && n->GroupAttrIndex < GroupAttrib.Count()) Group = GroupAttrib[n->GroupAttrIndex]->Name;
}

bool TTreeDrawing::HasImages() const {
  for (int32_t i = 0; i < AttribList.Count(); ++i)
    if (AttribList[i]->IsImage()) return true;
  for (int32_t i = 0; i < GroupAttrib.Count(); ++i)
    if (GroupAttrib[i]->IsImage()) return true;
  return false;
}

bool TTreeDrawing::GetShowImages() const {
  for (int32_t i = 0; i < AttribList.Count(); ++i)
    if (AttribList[i]->ShowImage) return true;
  for (int32_t i = 0; i < GroupAttrib.Count(); ++i)
    if (GroupAttrib[i]->ShowImage) return true;
  return false;
}

double TTreeDrawing::FocusedNodeHeight() const {
  TpNode n = (FNodeFocused || FBranchFocused) ? GetNode(FFocusedIndex) : nullptr;
  return n ? n->Height : 0.0;
}

double TTreeDrawing::NodeHeight(int32_t Index) const {
  if (Index < 1 || Index >= GetNoOfNodes()) return 0.0;
  return FNode[static_cast<size_t>(Index)]->Height;
}

TStringList TTreeDrawing::DumpNodeInfo() const {
  TStringList list;
  auto part = [](const char* Label, TpNode n) {
    return n ? fmt::format(", {}: {}", Label, n->Index) : fmt::format(", {}: nil", Label);
  };
  for (int32_t i = 1; i <= GetNoOfNodes(); ++i) {
    TpNode n = FNode[static_cast<size_t>(i)];
    // A line reads like "5, anc: 7, des1: 1, des2: 2", with "nil" for a missing link.
    list.Add(fmt::format("{}{}{}{}", n->Index, part("anc", n->Anc), part("des1", n->Des1), part("des2", n->Des2)));
  }
  return list;
}

std::string TTreeDrawing::TreeBoxName() const {
  switch (FTreeboxType) {
    case tttOriTree:
      return "OriTree";
    case tttBootTree:
      return "BootTree";
    case tttVelocronTree:
      return "VelocronTree";
    case tttEditBox:
      return "EditBox";
    case tttCustomDivizezoBox:
      return "CustomChronora";
  }
  return {};
}

void TTreeDrawing::CompressCluster(int32_t Index) {
  TpNode node = GetNode(Index);
  // A hidden node already lies inside a compressed cluster, and the root is refused so that the
  // tree cannot vanish into a single shape.
  if (!node || node == FRoot || node->Hidden || node->Compressed) return;
  node->Compressed = true;
  if (node->IsOTU) return;
  // The top node stays visible to stand for its cluster. Compression flags further down are left
  // as they are.
  WalkPreOrder(node, [node](TNode* n) {
    if (n != node) n->Hidden = true;
  });
}

void TTreeDrawing::ExpandAllCluster(int32_t Index) {
  TpNode node = Index <= 0 ? FRoot : GetNode(Index);
  if (!node || node->IsOTU) return;
  // Nested compression is lifted as well, otherwise nodes would become visible under an ancestor
  // still flagged as compressed. The top node keeps its own Hidden flag, which depends on the
  // clusters above it.
  WalkPreOrder(node, [node](TNode* n) {
    n->Compressed = false;
    n->AutoCompressed = false;
    n->CompressedAttrIndex = -1;
    if (n != node) n->Hidden = false;
  });
}

void TTreeDrawing::SetMarker(int32_t Index, const TNodeMarker& Marker) {
  if (TpNode n = GetNode(Index)) n->Marker = Marker;
}

TNodeMarker TTreeDrawing::GetMarker(int32_t Index) const {
  TpNode n = GetNode(Index);
  return n ? n->Marker : TNodeMarker{};
}

bool TTreeDrawing::GetHasMarkers() const {
  for (int32_t i = 1; i <= GetNoOfNodes(); ++i)
    if (FNode[static_cast<size_t>(i)]->Marker.Shape != msNone) return true;
  return false;
}

void TTreeDrawing::ReportDrawingError(const std::string& Msg) { Dialogs().ShowMessage(Msg); }

void TTreeDrawing::ReportProgress(int32_t Percent) {
  // Progress is withheld while a resize is going on, when redraws follow each other quickly.
  if (!FLayout.IsResizing && OnRefreshProgress) OnRefreshProgress(Percent);
}

}  // namespace zova
