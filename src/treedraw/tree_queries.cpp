// Questions about the tree and edits that keep its topology: compressing
// and expanding clusters, searching names and gene duplications, common
// ancestors, names and labels of nodes, tips nearest to and furthest from a
// node, sampling-date ranges, rerooting on a named tip and calibrations.

#include <fmt/format.h>

#include <cmath>
#include <limits>

#include "common/errors.h"
#include "common/longint_list.h"
#include "common/string_utils.h"
#include "common/taxon_names.h"
#include "platform/dialogs.h"
#include "treedraw/tree_drawing.h"
#include "treedraw/tree_proc.h"
#include "treedraw/tree_walk.h"
#include "trees/calibration_records.h"

namespace zova {

namespace {

// The first Count code points of a UTF-8 text.
std::string FirstCodePoints(const std::string& S, size_t Count) {
  // Advances one lead byte and then its continuation bytes (binary 10xxxxxx), so the cut never
  // falls inside a character. A two-byte letter followed by "a" gives two bytes for Count 1. A
  // text shorter than Count comes back whole.
  size_t i = 0;
  size_t seen = 0;
  while (i < S.size() && seen < Count) {
    ++i;
    while (i < S.size() && (static_cast<unsigned char>(S[i]) & 0xC0) == 0x80) ++i;
    ++seen;
  }
  return S.substr(0, i);
}

}  // namespace

// ---- compression ----

void TTreeDrawing::ExpandCluster(int32_t Index) {
  TpNode node = Index > 0 ? GetNode(Index) : nullptr;
  // Hidden nodes are left alone, as are nodes that are not compressed.
  if (!node || node->Hidden || !node->Compressed) return;
  node->Compressed = false;
  if (node->IsOTU) return;
  // Visible again down to, and including, the first compressed node of each path.
  WalkPreOrder(
      node,
      [node](TNode* n) {
        if (n != node) n->Hidden = false;
      },
      [node](TNode* n) { return n == node || !n->Compressed; });
}

// ---- search ----

void TTreeDrawing::ClearNameHighlights() {
  // Slot 0 of FNode is passed over, because node numbers start at 1.
  for (int32_t i = 1; i <= GetNoOfNodes(); ++i) {
    TpNode n = FNode[static_cast<size_t>(i)];
    // While node labels are off, internal nodes keep their highlight state.
    if (!n->IsOTU && !ShowNodeLabels) continue;
    n->Hilighted = false;
    n->HilightColor = 0xFFFFFF;
  }
}

// Shares FTaxaNamesSearch with SearchLabelledNodes. The list built here is used only for a new
// search; a continued one goes on through the matches of whichever search was started last.
int32_t TTreeDrawing::SearchTipNames(const std::string& Query, bool Contains, bool HighlightAll, bool NewSearch,
                                     int32_t& MatchIndex) {
  if (!FRoot) return -1;
  const TNodeDisplayInfoList infos = GetTaxaDisplayInfoList(FRoot);
  return DoSearch(infos, Query, Contains, HighlightAll, NewSearch, MatchIndex);
}

int32_t TTreeDrawing::SearchLabelledNodes(const std::string& Query, bool Contains, bool HighlightAll, bool NewSearch,
                                          int32_t& MatchIndex) {
  if (!FRoot) return -1;
  const TNodeDisplayInfoList infos = GetInternalNodeDisplayInfoList(FRoot);
  return DoSearch(infos, Query, Contains, HighlightAll, NewSearch, MatchIndex);
}

// Returns -1 for an empty query or when no further match is left, 0 when a new search finds
// nothing, and otherwise the number of matches. MatchIndex is written only when a match is
// focused.
int32_t TTreeDrawing::DoSearch(const TNodeDisplayInfoList& Infos, const std::string& Query, bool Contains,
                               bool HighlightAll, bool NewSearch, int32_t& MatchIndex) {
  if (Query.empty()) {
    ClearNameHighlights();
    Invalidate();
    return -1;
  }
  TTaxaNamesSearch& search = FTaxaNamesSearch;
  int32_t result = 0;
  if (NewSearch) {
    ClearNameHighlights();
    // The last argument is the opposite of Contains.
    result = search.NewSearch(Query, Infos, !Contains);
  } else {
    if (!search.HasNext()) {
      Dialogs().ShowMessage(fmt::format("No more matches found for \"{}\" among tip labels", Query));
      return -1;
    }
    // Continuing moves the current match by one, while the result remains the total count, not the
    // position.
    search.AdvanceToNext();
    result = search.GetNumMatches();
  }
  ClearFocus();
  if (HighlightAll)
    for (int32_t i = 0; i < search.GetNumNodes(); ++i)
      if (search.IsMatch(i)) SetCustomHilightColorOTUName(search.GetItems(i)->NodeIndex, true, 0xFF00FF);
  if (result == 0) {
    Dialogs().ShowMessage(fmt::format("Search query \"{}\" not found among tip labels", Query));
  } else {
    MatchIndex = search.CurrentMatchNo;
    const int32_t index = search.CurrentNodeIndex;
    FocusOnNode(index);
    // Centres the label vertically when the node was not painted last time.
    if (!NodeIsInViewableArea(index)) ScrollToYCoord(NodeCoords(index).Top - ClientHeight() / 2);
    FocusedNameIndex = index;
  }
  // The event fires after a failed new search too, but not on the early exits with -1.
  if (OnSearch) OnSearch();
  Invalidate();
  return result;
}

// Gives the position of the focused node among the events of its kind, in node number order. With
// 5 taxa the internal nodes start at 6; events on 6 and 8 with the focus on 8 give 2. Without a
// focused internal node the result is 0.
int32_t TTreeDrawing::GeneDupFocusedIndex(bool GeneDup) const {
  if (FFocusedIndex <= FNoOfOTUs || FFocusedIndex > GetNoOfNodes()) return 0;
  int32_t count = 0;
  for (int32_t i = FNoOfOTUs + 1; i <= FFocusedIndex; ++i) {
    TpNode n = FNode[static_cast<size_t>(i)];
    count += (GeneDup ? n->IsGeneDup : n->IsSpeciation) ? 1 : 0;
  }
  return count;
}

// Looks from the focused node in the given direction and wraps around once. Ordinal and FoundIndex
// are set only on success.
bool TTreeDrawing::SearchGeneDup(int32_t& Ordinal, int32_t& FoundIndex, TSearchDirection Direction, bool GeneDup) {
  const int32_t first = FNoOfOTUs + 1;
  const int32_t last = GetNoOfNodes();
  if (first > last) return false;
  const bool forward = Direction == sdForward;
  const int32_t begin = forward ? first : last;
  int32_t start;
  // The start is worked out before scan clears the focus. A backward search from the last node
  // begins one below it, and one without a focus begins at the last node.
  if (FFocusedIndex > 0 && FFocusedIndex < last)
    start = forward ? FFocusedIndex + 1 : FFocusedIndex - 1;
  else
    start = forward ? first : (FFocusedIndex == last ? last - 1 : last);
  // With 5 taxa and tip 3 focused, a forward search would start at 4 and is lifted to 6. A
  // backward one starts at 2, finds its scan empty and wraps to the last node.
  if (forward) start = std::max(start, first);
  auto scan = [&](int32_t From) {
    ClearFocus();
    for (int32_t i = From; forward ? i <= last : i >= first; i += forward ? 1 : -1) {
      TpNode n = FNode[static_cast<size_t>(i)];
      if (!(GeneDup ? n->IsGeneDup : n->IsSpeciation)) continue;
      FocusOnNode(i);
      // Counted after FocusOnNode, because the ordinal is taken up to FFocusedIndex.
      Ordinal = GeneDupFocusedIndex(GeneDup);
      FoundIndex = i;
      return true;
    }
    return false;
  };
  if (scan(start)) return true;
  bool found = false;
  // The second scan covers the whole range again. It is skipped when the first scan already
  // started at that end.
  if (start != begin) found = scan(begin);
  Refresh();
  return found;
}

// ---- common ancestors ----

int32_t TTreeDrawing::FindMRCA(int32_t Index1, int32_t Index2) const {
  TpNode a = GetNode(Index1);
  TpNode b = GetNode(Index2);
  if (!a || !b) return -1;
  // Each node counts among its own ancestors here, so a node with itself or
  // with one of its descendants gives the node.
  std::vector<char> above(static_cast<size_t>(GetNoOfNodes()) + 1, 0);
  // Marks the path from b to the root; the first marked node met when climbing from a is then the
  // lowest common one.
  for (TpNode n = b; n; n = n->Anc) above[static_cast<size_t>(n->Index)] = 1;
  for (TpNode n = a; n; n = n->Anc)
    if (above[static_cast<size_t>(n->Index)]) return n->Index;
  return -1;
}

int32_t TTreeDrawing::FindMRCA(const std::string& Name1, const std::string& Name2) const {
  return FindMRCA(FindNodeId(Name1), FindNodeId(Name2));
}

// A name that is not found raises here, whereas the overload for two names passes the -1 from
// FindNodeId on as an index.
int32_t TTreeDrawing::FindMRCA(const TStringList& Names) const {
  TLongintList indices;
  for (int32_t i = 0; i < Names.Count(); ++i) {
    std::string name = Names[i];
    TrimTaxaName2(name);
    const int32_t id = FindNodeId(name);
    if (id < 0) throw EZovaError("failed to find " + name + " in the tree");
    indices.Add(id);
  }
  return FindMRCA(indices);
}

// Marks the wanted nodes, then adds the marks up from the tips. Internal nodes may be listed too
// and count for themselves.
int32_t TTreeDrawing::FindMRCA(const TLongintList& Indices) const {
  if (!FRoot || Indices.Count() == 0) return -1;
  std::vector<int32_t> count(static_cast<size_t>(GetNoOfNodes()) + 1, 0);
  int32_t wanted = 0;
  for (int32_t i = 0; i < Indices.Count(); ++i) {
    const int32_t index = Indices[i];
    // One index without a node makes the whole request fail with -1.
    if (!GetNode(index)) return -1;
    // A repeated index is one node, counted once.
    if (count[static_cast<size_t>(index)] == 0) ++wanted;
    // The list 2, 3, 2 gives wanted = 2, matching the single mark that each node carries.
    count[static_cast<size_t>(index)] = 1;
  }
  int32_t result = -1;
  WalkPostOrder(FRoot, [&](TNode* n) {
    if (result >= 0) return;
    int32_t& c = count[static_cast<size_t>(n->Index)];
    if (n->Des1) c += count[static_cast<size_t>(n->Des1->Index)];
    if (n->Des2) c += count[static_cast<size_t>(n->Des2->Index)];
    // Children come before their ancestor, so the first node to reach the full count is the
    // lowest. Nodes above it would reach the count as well, which is why the walk ignores
    // everything after the first hit.
    if (c == wanted) result = n->Index;
  });
  return result;
}

int32_t TTreeDrawing::FindMRCA(const TCalibrationTime& Calibration) const {
  // Both names are required, and an empty one raises before any search is made.
  if (Calibration.NodeA.empty() || Calibration.NodeB.empty()) throw EZovaError("missing taxa names for finding mrca");
  return FindMRCA(Calibration.NodeA, Calibration.NodeB);
}

// Searches tips only and compares through SameText, unlike GetIndexOfName, which needs an exact
// match. The lowest index wins when a name occurs twice.
int32_t TTreeDrawing::FindNodeId(const std::string& Name) const {
  for (int32_t i = 1; i <= FNoOfOTUs; ++i)
    if (SameText(FNode[static_cast<size_t>(i)]->Name, Name)) return i;
  return -1;
}

// Follows first children to one tip and second children to another. For an internal node these lie
// on different sides, so their common ancestor is the node itself; for a tip both results are that
// tip. Without a node the outputs stay untouched.
bool TTreeDrawing::FindTwoExtantTaxa(int32_t NodeIndex, int32_t& Taxon1, int32_t& Taxon2) const {
  TpNode n = GetNode(NodeIndex);
  if (!n) return false;
  TpNode a = n;
  while (a->Des1) a = a->Des1;
  TpNode b = n;
  while (b->Des2) b = b->Des2;
  Taxon1 = a->Index;
  Taxon2 = b->Index;
  return Taxon1 >= 1 && Taxon1 <= FNoOfOTUs && Taxon2 >= 1 && Taxon2 <= FNoOfOTUs;
}

bool TTreeDrawing::FindTwoExtantTaxaNames(int32_t NodeIndex, std::string& Name1, std::string& Name2) const {
  int32_t a = 0;
  int32_t b = 0;
  if (!FindTwoExtantTaxa(NodeIndex, a, b)) return false;
  Name1 = GetOTUName(a);
  Name2 = GetOTUName(b);
  return true;
}

// A stored label is returned unchanged. Only a label made up from taxon names is shortened and has
// its spaces replaced: "Homo sapiens" and "Pan paniscus" give "Homo_sapiens-Pan_paniscus".
std::string TTreeDrawing::GetNodeLabelForFocusedNode(bool UseTaxaNames) const {
  if (!(FNodeFocused || FBranchFocused) || FFocusedIndex < 1) return {};
  std::string label = GetInternalNodeLabel(FFocusedIndex);
  std::string a;
  std::string b;
  if (label.empty() && UseTaxaNames && FindTwoExtantTaxaNames(FFocusedIndex, a, b)) {
    label = fmt::format("{}-{}", FirstCodePoints(a, 20), FirstCodePoints(b, 20));
    for (char& c : label)
      if (c == ' ') c = '_';
  }
  return label;
}

// ---- names and labels ----

std::string TTreeDrawing::GetOTUOrigionalName(int32_t Index) const {
  // Index 0 stands for the focused node.
  TpNode n = GetNode(Index == 0 ? FFocusedIndex : Index);
  return n ? n->OriginalName : std::string();
}

int32_t TTreeDrawing::GetIndexOfName(const std::string& Name) const {
  for (int32_t i = 1; i <= FNoOfOTUs; ++i)
    if (FNode[static_cast<size_t>(i)]->Name == Name) return i;
  return -1;
}

int32_t TTreeDrawing::GetIndexOfOrigionalName(const std::string& Name) const {
  for (int32_t i = 1; i <= FNoOfOTUs; ++i)
    if (FNode[static_cast<size_t>(i)]->OriginalName == Name) return i;
  return -1;
}

std::string TTreeDrawing::GetFocusedOTUName() const {
  if (!FocusedOnOTUNode() && !FocusedOnOTUBranch()) return {};
  return GetOTUName(FocusedNameIndex);
}

std::string TTreeDrawing::GetClusterName(int32_t Index) const {
  TpNode n = GetNode(Index == 0 ? FFocusedIndex : Index);
  if (!n) return {};
  auto captionOf = [this](int32_t AttrIndex) {
    // Entry 0 of AttribList and indices outside the list have no caption here.
    return AttrIndex > 0 && AttrIndex < AttribList.Count() ? AttribList[AttrIndex]->Caption : std::string();
  };
  // An internal node below the root shows a caption only where its attribute differs from its
  // ancestor's, so the name appears once at the top of a cluster and not on each node inside it.
  if (!n->IsOTU && n->Anc) return n->AttrIndex != n->Anc->AttrIndex ? captionOf(n->AttrIndex) : std::string();
  // Tips and the root take the caption of the nearest node with a positive AttrIndex, starting
  // with themselves.
  for (TpNode a = n; a; a = a->Anc)
    if (a->AttrIndex > 0) return captionOf(a->AttrIndex);
  return {};
}

void TTreeDrawing::SetClusterName(int32_t Index, const std::string& Name) {
  TpNode n = GetNode(Index);
  // Tips are ignored silently, as are calls made before a tree is loaded.
  if (FTreeLoaded && n && !n->IsOTU) n->Name = Name;
}

std::string TTreeDrawing::GetGroupName(int32_t Index) const {
  if (!FTreeLoaded || Index < 1 || Index > FNoOfOTUs || GroupAttrib.Count() == 0) return {};
  const int32_t g = FNode[static_cast<size_t>(Index)]->GroupAttrIndex;
  // A tip whose group index is outside the list, such as -1, has an empty group name.
  return g >= 0 && g < GroupAttrib.Count() ? GroupAttrib[g]->Name : std::string();
}

void TTreeDrawing::SetPrivateName(const std::string& Name, int32_t Index) {
  TpNode n = GetNode(Index);
  // Unlike the other setters here, a bad index raises instead of being ignored.
  if (!n) throw EZovaError(fmt::format("Bad TTreeCustomControl index = {}. Must be 1 to {}", Index, GetNoOfNodes()));
  n->PrivateName = Name;
}

int32_t TTreeDrawing::FirstLeafNodeForAncestorWithoutPrivateName(int32_t Index) const {
  TpNode node = GetNode(Index);
  if (!node) return -1;
  // A tip is returned even if it already has a private name; the test for an empty one applies
  // only to tips searched below an internal node.
  if (node->IsOTU) return Index;
  int32_t found = -1;
  WalkPreOrder(
      node,
      [&](TNode* n) {
        // The first match is kept even if the walk still visits nodes that were waiting; the
        // second callback only stops it from going deeper.
        if (found < 0 && n->IsOTU && n->PrivateName.empty()) found = n->Index;
      },
      [&](TNode*) { return found < 0; });
  return found;
}

std::string TTreeDrawing::GetCoords(int32_t Index) const {
  TpNode n = GetNode(Index);
  // Only Des1 is tested, which relies on an internal node having both children or neither.
  if (!n || n->IsOTU || !n->Des1) return {};
  return fmt::format("({} . {})", n->Des1->Index, n->Des2->Index);
}

std::string TTreeDrawing::GetCoordsLong(int32_t Index) const {
  TpNode n = GetNode(Index);
  if (!n || n->IsOTU || !n->Des1) return {};
  // Tips appear by name and clusters by number, as in "(Human . 7)".
  auto part = [](TpNode c) { return c->IsOTU ? c->Name : std::to_string(c->Index); };
  return "(" + part(n->Des1) + " . " + part(n->Des2) + ")";
}

std::string TTreeDrawing::GetAncestorName(int32_t Index) const {
  TpNode n = GetNode(Index);
  if (!n || !n->Anc) return {};
  const std::string name = GetOTUName(n->Anc->Index);
  // An unnamed ancestor is described by the numbers of its two children.
  return name.empty() ? GetCoords(n->Anc->Index) : name;
}

int32_t TTreeDrawing::GetAncestorNodeNumber(int32_t Index) const {
  TpNode n = GetNode(Index);
  return n && n->Anc ? n->Anc->Index : -1;
}

void TTreeDrawing::AutoNameInternalNodes() {
  int32_t width = 3;
  // Fewer than 100 taxa get three digits, so node 7 becomes "007". From 100 taxa on the width
  // follows the node count but is at least four, so node 150 becomes "0150".
  if (FNoOfOTUs >= 100) width = std::max<int32_t>(4, static_cast<int32_t>(std::to_string(GetNoOfNodes()).size()));
  for (int32_t i = FNoOfOTUs + 1; i <= GetNoOfNodes(); ++i) {
    TpNode n = FNode[static_cast<size_t>(i)];
    // Names already present are kept, and their labels are not rewritten.
    if (!n->Name.empty()) continue;
    n->Name = n == FRoot ? std::string("root") : fmt::format("{:0{}d}", n->Index, width);
    // Labels are numbered from 0 at the first internal node: with 5 taxa, node 6 has label 0.
    SetInternalNodeLabel(n->Index - FNoOfOTUs - 1, n->Name);
  }
}

// The names are held both as labels and in the node records, so both have to be cleared together.
void TTreeDrawing::ClearInternalNodeNames() {
  ClearInternalNodeLabels();
  for (int32_t i = FNoOfOTUs + 1; i <= GetNoOfNodes(); ++i) FNode[static_cast<size_t>(i)]->Name.clear();
}

std::string TTreeDrawing::GetCharState(int32_t Index) const {
  TpNode n = GetNode(Index);
  return n ? n->CharState : std::string();
}

void TTreeDrawing::SetCharState(int32_t Index, const std::string& State) {
  TpNode n = GetNode(Index);
  if (FTreeLoaded && n) n->CharState = State;
}

// ---- distances and dates ----

double TTreeDrawing::SmallestPositiveBranchLength() const {
  // This start value is also the result when no branch is longer than the 1e-12 threshold, so
  // callers must expect it.
  double best = std::numeric_limits<double>::max();
  for (int32_t i = 1; i <= GetNoOfNodes(); ++i) {
    const double b = FNode[static_cast<size_t>(i)]->Branch.Length;
    // A new minimum has to be smaller by more than 1e-12, so differences below that do not replace
    // the current one.
    if (static_cast<float>(b) > 1e-12f && b < best && std::fabs(b - best) > 1e-12) best = b;
  }
  return best;
}

std::vector<TpNode> TTreeDrawing::ExtremeTipNodes(int32_t Index, bool Nearest) const {
  std::vector<TpNode> result;
  TpNode node = GetNode(Index);
  if (!node) return result;
  std::vector<TpNode> tips;
  // This overwrites AncDistance in the nodes although the method is const, so the stored distances
  // belong to the node asked about last.
  GetTipDistancesFromAncestor(node, tips);
  // The nearest search starts from a huge value, the furthest from almost zero. A tip at distance
  // 0 therefore still ties with the start and is reported when no tip is further away.
  long double best = Nearest ? 1.1e4932L : 3.4e-4932L;
  for (TpNode t : tips) {
    const long double d = t->AncDistance;
    // Distances within 1e-12 are ties and are collected together. Searching for the nearest among
    // 0.3, 0.5 and 0.3 keeps the first and the third tip.
    if (std::fabs(d - best) <= 1e-12L) {
      result.push_back(t);
    } else if (Nearest ? d < best : d > best) {
      result.clear();
      result.push_back(t);
      best = d;
    }
  }
  return result;
}

std::vector<TpNode> TTreeDrawing::NearestTipNodes(int32_t Index) const { return ExtremeTipNodes(Index, true); }

std::vector<TpNode> TTreeDrawing::FurthestTipNodes(int32_t Index) const { return ExtremeTipNodes(Index, false); }

// The mean runs over every node, tips and root included, and is 0 without nodes.
double TTreeDrawing::AvgEvolutionaryRate() const {
  const int32_t nodes = GetNoOfNodes();
  if (nodes == 0) return 0.0;
  double sum = 0;
  for (int32_t i = 1; i <= nodes; ++i) sum += FNode[static_cast<size_t>(i)]->Rate;
  return sum / nodes;
}

// The text form covers the tips below the focused node or branch, while the TDateTime form covers
// the whole tree.
bool TTreeDrawing::FindEarliestAndLatestDates(std::string& Earliest, std::string& Latest) const {
  if (!(FNodeFocused || FBranchFocused)) return false;
  return GetEarliestAndLatestDates(GetNode(FFocusedIndex), Earliest, Latest);
}

bool TTreeDrawing::FindEarliestAndLatestDates(TDateTime& Earliest, TDateTime& Latest) const {
  return GetEarliestAndLatestDates(FRoot, Earliest, Latest);
}

bool TTreeDrawing::RootOnTaxon(const std::string& Name) {
  // The name must match exactly, and only tips are considered.
  const int32_t index = GetIndexOfName(Name);
  if (index < 1 || !FRoot || !FRoot->Des1) return false;
  MoveRoot(FNode[static_cast<size_t>(index)], false);
  // Rerooting changes which tips lie below a node, so values derived from the old shape have to be
  // computed again after the move.
  RecomputeAfterReroot();
  return true;
}

// ---- calibrations ----

void TTreeDrawing::SetDivergenceTime(const TCalibrationTime& Calibration) {
  // Only MinTime is read from the calibration, and it is applied to the focused node.
  DoSetDivergenceTime(Calibration.MinTime);
  ShowDivergenceTimes = true;
}

void TTreeDrawing::DoSetDivergenceTime(double Time) {
  TpNode n = FNodeFocused ? GetNode(FFocusedIndex) : nullptr;
  // A node at height 0 (a tip) gives no time factor.
  if (!n || Time <= 0 || n->Height <= 0) return;
  // The factor turns heights into times: a time of 10 at height 0.25 gives 40.
  SetTimeFactor(Time / n->Height);
}

// Turns off the two display switches and resets no time factor itself.
void TTreeDrawing::RemoveDivergenceTimeCalibration() {
  ShowDivergenceTimes = false;
  ShowTimeScale = false;
}

void TTreeDrawing::ClearCalibratedNodeMarkers() { CalibratedNodeIndices.clear(); }

}  // namespace zova
