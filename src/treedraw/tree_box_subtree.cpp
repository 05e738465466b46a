// Calibrated nodes, ancestral states shown per site, taking the focused
// subtree into another tree box or a tree list, and the caption figures
// read from the tree list's information lines.

#include <fmt/format.h>

#include <algorithm>

#include <unordered_map>

#include "common/number_format.h"
#include "common/string_utils.h"
#include "treedraw/tree_box.h"
#include "treedraw/tree_walk.h"
#include "trees/calibration_records.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova {

namespace {

// Characters of a UTF-8 text (continuation bytes do not count).
size_t CodePointCount(const std::string& Text) {
  size_t n = 0;
  // A UTF-8 continuation byte has the bit pattern 10xxxxxx, so masking with 0xC0 leaves 0x80. The
  // bytes C3 A9 form one character: C3 masks to C0 and is counted, A9 masks to 80 and is not.
  for (unsigned char c : Text)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

}  // namespace

// ---- calibrated nodes ----

void TTreeBoxDrawing::UpdateCalibratedNodes(const TCalibrations* Calibrations, bool IncludeUnselected) {
  // Cleared before the early return, so a null or empty set leaves no indices from an earlier
  // call.
  CalibratedNodeIndices.clear();
  if (!Calibrations || Calibrations->Count() == 0) return;
  for (int32_t i = 0; i < Calibrations->Count(); ++i) {
    TCalibrationTime& c = *Calibrations->GetCalibration(i);
    // Skipped records add no entry, so a position in CalibratedNodeIndices matches a calibration
    // number only if nothing was skipped.
    if (!c.IsSelected && !IncludeUnselected) continue;
    if (c.IsSamplingTime()) {
      // Tip dates name one taxon. IndexOf counts from 0 and node indices from 1, so k + 1 is the
      // tip's node index, and a name that is not found (-1) or an absent list gives 0.
      const int32_t k = TreeList ? TreeList->OTUNameList().IndexOf(c.NodeA) : -1;
      CalibratedNodeIndices.push_back(k + 1);
    } else if (!Trim(c.NodeA).empty() && !Trim(c.NodeB).empty()) {
      const int32_t m = FindMRCA(Trim(c.NodeA), Trim(c.NodeB));
      CalibratedNodeIndices.push_back(m);
      // The resolved node is written back into the calibration record, although the set is passed
      // as const. Callers see their records change here.
      if (m != c.TreeViewFormNodeId) c.TreeViewFormNodeId = m;
    } else {
      // With one of the two names blank there is nothing to resolve, so the node id already stored
      // in the record is used.
      CalibratedNodeIndices.push_back(c.TreeViewFormNodeId);
    }
  }
}

// ---- ancestral states ----

void TTreeBoxDrawing::SetAncStateProc(TAncStateProc Proc) {
  // Without a callback there are no states to show, so the display flag goes off as well.
  if (!Proc) FDisplay.ShowCharState = false;
  AncStateProc = std::move(Proc);
  // The callback is handed the TTreeData of the shown tree, so SaveTreeData comes before
  // SetAncState.
  SaveTreeData(FTreeIndex);
  SetAncState();
}

void TTreeBoxDrawing::SetAncState() {
  TTreeData* T = TreeOf(FTreeIndex);
  if (AncStateProc && FNoOfOTUs > 0 && T) AncStateProc(AncStateRefs, FSiteIndex, *T);
}

// Runs the callback passed in, not the stored AncStateProc, and then reads the answer from the
// node's CharState. If the callback cannot run (no taxa, no tree, or Proc is empty), the node's
// present CharState is returned; an unknown node gives an empty string.
std::string TTreeBoxDrawing::GetAncState(const TAncStateProc& Proc, int32_t NodeIndex, int32_t SiteIndex) {
  // -1 stands for the current site.
  const int32_t Site = SiteIndex == -1 ? FSiteIndex : SiteIndex;
  TTreeData* T = TreeOf(FTreeIndex);
  if (Proc && FNoOfOTUs > 0 && T) Proc(AncStateRefs, Site, *T);
  TpNode n = GetNode(NodeIndex);
  return n ? n->CharState : std::string();
}

double TTreeBoxDrawing::AncStateProb(char State, int32_t NodeIndex) {
  TTreeData* T = TreeOf(FTreeIndex);
  if (!AncProbFunc || !T) return 0.0;
  TStringList Probs;
  AncProbFunc(NodeIndex, FSiteIndex, *T, Probs);
  // AncProbFunc fills lines of the form state=probability. For 'A' and the lines "G=0.1" and
  // "A=0.9", the second line matches and 0.9 is returned.
  const std::string Key(1, State);
  for (int32_t i = 0; i < Probs.Count(); ++i) {
    const std::string& Line = Probs[i];
    const size_t eq = Line.find('=');
    // The whole text before '=' must equal the one-letter key, so a longer name that merely begins
    // with that letter does not match.
    if (eq != std::string::npos && Line.compare(0, eq, Key) == 0)
      return static_cast<double>(StrToFloat(Line.substr(eq + 1)));
  }
  return static_cast<double>(StrToFloat(""));
}

void TTreeBoxDrawing::SetSiteIndex(int32_t Value) {
  // An unchanged site returns early, which avoids running the callback again for nothing.
  if (Value == FSiteIndex) return;
  FSiteIndex = Value;
  if (AncStateProc) SetAncState();
}

void TTreeBoxDrawing::SetMaxSiteIndex(int32_t Value) {
  if (Value == FMaxSiteIndex) return;
  FMaxSiteIndex = Value;
  // Keeps the current site within the new limit: with site 9 shown, a new maximum of 4 moves the
  // site to 4.
  if (FSiteIndex > Value) FSiteIndex = Value;
}

// The stored flag alone is not enough: states count as shown only while a callback is set to
// supply them.
bool TTreeBoxDrawing::GetShowCharState() const { return AncStateProc && TTreeDrawing::GetShowCharState(); }

TAncStatesExportHeader TTreeBoxDrawing::GetAncStatesExportHeader() const {
  TAncStatesExportHeader Header(GetNoOfNodes());
  for (int32_t i = 1; i <= GetNoOfNodes(); ++i) {
    const TNode& n = *FNode[static_cast<size_t>(i)];
    // Nodes count from 1 and header items from 0, so node 1 goes to item 0.
    TAncStatesExportHeaderElement& e = Header.Items(i - 1);
    e.NodeId = n.Index;
    if (n.IsOTU) {
      e.Child1 = "-";
      e.Child2 = "-";
      e.NodeLabel = GetOTUName(i);
    } else {
      // Internal nodes carry their two children's numbers and "-" as label; tips do the reverse,
      // with a name and "-" for both children.
      int32_t d1 = 0, d2 = 0;
      GetIntCoords(i, d1, d2);
      e.Child1 = std::to_string(d1);
      e.Child2 = std::to_string(d2);
      e.NodeLabel = "-";
    }
  }
  return Header;
}

// ---- subtrees ----

std::unique_ptr<TTreeList> TTreeBoxDrawing::SubtreeList(TpNode F, bool WithLabels, std::vector<int32_t>& Map) {
  const int32_t Nodes = GetNoOfNodes();
  // Map turns a node index of this box into a 0-based id in the new tree. Entries outside the
  // subtree keep the value Nodes, which is larger than any id of the subtree, so GetSubtree can
  // recognise its tips by Map < Size.
  Map.assign(static_cast<size_t>(Nodes) + 1, Nodes);
  int32_t Size = 0;
  // The tips are counted first because internal ids start at Size, which must be known before the
  // first branch is stored.
  WalkPreOrder(F, [&](TNode* n) {
    if (n->IsOTU) ++Size;
  });
  auto L = std::make_unique<TTreeList>();
  L->SetIsRooted(true);
  L->FreqName.clear();
  L->ValueName.clear();
  L->Value2Name.clear();
  L->StatsName = GetStatsName();
  L->SetMaxStats(GetMaxStats());
  SaveTreeData(FTreeIndex);
  const bool Lengths = GetIsBranchLength();
  const bool Errors = GetIsSE();
  auto N = std::make_unique<TTreeData>(Size, Lengths, Errors, true);
  int32_t p = 0;
  int32_t q = 0;
  auto CopyBranch = [&](int32_t To, const TBranch& b) {
    if (Lengths) N->SetBLen(To, b.Length);
    if (Errors) N->SetSE(To, b.SE);
    N->SetStats(To, b.Stats);
  };
  // Each side is walked children first, so both Map entries exist when their parent is stored. F
  // itself is left out of the walk: it becomes the root, and its own branch lies outside the
  // subtree.
  for (TpNode Side : {F->Des1, F->Des2})
    WalkPostOrder(Side, [&](TNode* n) {
      if (n->IsOTU) {
        L->SetOTUName(p, n->Name);
        CopyBranch(p, n->Branch);
        Map[static_cast<size_t>(n->Index)] = p++;
      } else {
        // For ((A,B),C), Size is 3: A gets id 0 and B 1, their parent is node 0 of the new tree
        // with id 3 + 0 = 3, and C gets 2. F is then stored as node 1 with the children 3 and 2,
        // and has id 4.
        N->SetNode(q, Map[static_cast<size_t>(n->Des1->Index)], Map[static_cast<size_t>(n->Des2->Index)]);
        CopyBranch(Size + q, n->Branch);
        if (WithLabels && !n->Name.empty()) N->SetInternalNodeLabel(q, n->Name);
        Map[static_cast<size_t>(n->Index)] = Size + q++;
      }
    });
  N->SetNode(q, Map[static_cast<size_t>(F->Des1->Index)], Map[static_cast<size_t>(F->Des2->Index)]);
  if (WithLabels && !F->Name.empty()) N->SetInternalNodeLabel(q, F->Name);
  Map[static_cast<size_t>(F->Index)] = Size + q;
  L->Add(std::move(N));
  return L;
}

std::unique_ptr<TTreeList> TTreeBoxDrawing::GetSubtreeTreeList() {
  TpNode F = GetNode(FocusedIndex());
  // The root is refused along with tips and a missing focus, so callers must be ready for null.
  // SubtreeList depends on this check, as it reads both children of F unconditionally.
  if (!F || F == FRoot || F->IsOTU) return nullptr;
  std::vector<int32_t> Map;
  return SubtreeList(F, GetHasInternalNodeLabels(), Map);
}

void TTreeBoxDrawing::GetSubtree(TTreeBoxDrawing& Target) {
  TpNode F = GetNode(FocusedIndex());
  if (!F || F == FRoot || F->IsOTU || &Target == this) return;
  std::vector<int32_t> Map;
  std::unique_ptr<TTreeList> L = SubtreeList(F, false, Map);
  // Read here because L is moved into the target further down.
  const int32_t Size = L->NoOfOTUs();
  // The matrix goes with the list into the target, which copies it.
  std::unique_ptr<TDistanceMatrix> Distances;
  if (GetIsDistanceMatrix()) {
    // The inverse of Map for the tips: From[new taxon] is the taxon's 0-based row in this box's
    // matrix.
    std::vector<int32_t> From(static_cast<size_t>(Size), 0);
    for (int32_t i = 1; i <= FNoOfOTUs; ++i)
      if (Map[static_cast<size_t>(i)] < Size) From[static_cast<size_t>(Map[static_cast<size_t>(i)])] = i - 1;
    Distances = std::make_unique<TDistanceMatrix>(Size, true);
    // Each pair is read once and stored on both sides of the diagonal.
    for (int32_t i = 1; i < Size; ++i)
      for (int32_t j = 0; j < i; ++j) {
        const double d = FDistanceMatrix->Value(From[static_cast<size_t>(i)], From[static_cast<size_t>(j)]);
        (*Distances)[i][j] = d;
        (*Distances)[j][i] = d;
      }
    // The list gets a plain pointer while Distances keeps ownership, so Distances has to outlive
    // the SetTreeList call.
    L->DistanceMatrix = Distances.get();
  }
  if (!Target.SetTreeList(std::move(L), false)) return;
  Target.SortClusterInOrder();
  // Groups of the taxa the subtree keeps, with their looks.
  TStringList Lines;
  for (int32_t i = 1; i <= FNoOfOTUs; ++i) {
    const TNode& n = *FNode[static_cast<size_t>(i)];
    // Taxa without a group, or with an index outside the group list, add no line.
    if (n.GroupAttrIndex < 0 || n.GroupAttrIndex >= GroupAttrib.Count()) continue;
    const std::string Name = GetOTUName(i);
    if (Target.GetIndexOfName(Name) > 0) Lines.Add(Name + "=" + GroupAttrib[n.GroupAttrIndex]->Name);
  }
  if (Lines.Count() > 0) {
    Target.SetGroupInfo(Lines);
    for (int32_t g = 0; g < Target.GroupAttrib.Count(); ++g) {
      // Groups are matched by name, because the target builds its own list from the lines and its
      // indices can differ from this box's.
      const int32_t k = GroupAttrib.IndexOfName(Target.GroupAttrib[g]->Name);
      if (k >= 0) Target.GroupAttrib[g]->Assign(*GroupAttrib[k]);
    }
  }
  Target.AssignTreeAttrib(*this);
  // F's look becomes the target's base look, so nodes that merely share F's attribute need no
  // entry of their own.
  if (F->AttrIndex >= 0 && F->AttrIndex < AttribList.Count()) Target.BaseAttrib().Assign(*AttribList[F->AttrIndex]);
  WalkPreOrder(F, [&](TNode* n) {
    if (n == F) return;
    // Map holds 0-based ids and the target's node indices start at 1.
    const int32_t To = Map[static_cast<size_t>(n->Index)] + 1;
    // Only the topmost node of a run with the same attribute is passed on. If nodes 5, 6 and 7
    // descend from one another and have the attributes 2, 2 and 3, then node 6 adds nothing and
    // node 7 does.
    if (n->Anc && n->AttrIndex > 0 && n->AttrIndex != n->Anc->AttrIndex && n->AttrIndex < AttribList.Count()) {
      TNodeAttrib Copy;
      Copy.Assign(*AttribList[n->AttrIndex]);
      Copy.Name = AttribList[n->AttrIndex]->Name;
      Target.SetSubtreeAttrib(Copy, To);
    }
    if (n->IsOTU) Target.SetMarker(To, n->Marker);
  });
  // Comes last, after all subtree attributes have been handed over.
  Target.SetAttrIndex();
}

// ---- caption figures ----

namespace {

// The part after ": " of the last line containing Key, at most 255 bytes.
std::string LastLineAfterColon(const TStringList& Lines, const char* Key) {
  // Each matching line overwrites Result, so the last one wins, even if it has nothing after its
  // colon.
  std::string Result;
  for (int32_t i = 0; i < Lines.Count(); ++i) {
    const std::string& Line = Lines[i];
    if (Line.find(Key) == std::string::npos) continue;
    const size_t c = Line.find(':');
    // Skips the colon and the blank after it. In "Codon Positions: 1st" the colon is at 15, so the
    // text is taken from 17. A line without a colon is taken from its second byte.
    const size_t From = c == std::string::npos ? 1 : c + 2;
    Result = From < Line.size() ? Line.substr(From, 255) : std::string();
  }
  return Result;
}

// The text between "= " and the first "(" of the first line containing Key.
std::string IndexFromLine(const TStringList& Lines, const char* Key) {
  for (int32_t i = 0; i < Lines.Count(); ++i) {
    const std::string& Line = Lines[i];
    if (Line.find(Key) == std::string::npos) continue;
    const size_t e = Line.find('=');
    const size_t b = Line.find('(');
    // 1-based: start e+2, length b-(e+2); a missing character counts as position 0.
    const int64_t E = e == std::string::npos ? 0 : static_cast<int64_t>(e) + 1;
    const int64_t B = b == std::string::npos ? 0 : static_cast<int64_t>(b) + 1;
    // For "CI = 0.75 (x)", E is 4 and B is 11, so Count is 5 and the result is "0.75 " with its
    // trailing blank. Without a "(" B is 0, Count is negative and the result is empty.
    const int64_t Count = B - (E + 2);
    if (Count <= 0) return {};
    return Line.substr(static_cast<size_t>(E + 1), static_cast<size_t>(Count));
  }
  return {};
}

}  // namespace

std::string TTreeBoxDrawing::GetCodonPositions() const {
  return LastLineAfterColon(GetInformation(), "Codon Positions");
}
std::string TTreeBoxDrawing::GetLabelledSites() const { return LastLineAfterColon(GetInformation(), "Labelled sites"); }
std::string TTreeBoxDrawing::GetTreeCI() const { return IndexFromLine(GetInformation(), "CI ="); }
std::string TTreeBoxDrawing::GetTreeRI() const { return IndexFromLine(GetInformation(), "RI ="); }
std::string TTreeBoxDrawing::GetTreeRCI() const { return IndexFromLine(GetInformation(), "RCI ="); }
std::string TTreeBoxDrawing::GetTreeCI_infosites() const { return IndexFromLine(GetInformation(), "iCI ="); }
std::string TTreeBoxDrawing::GetTreeRI_infosites() const { return IndexFromLine(GetInformation(), "iRI ="); }
std::string TTreeBoxDrawing::GetTreeRCI_infosites() const { return IndexFromLine(GetInformation(), "iRCI ="); }

// Sites are counted from 0 inside the box and from 1 in the caption, so index 0 reads "1".
std::string TTreeBoxDrawing::GetSiteIndexForCaption() const { return FormatFloatN(FSiteIndex + 1, 0); }

TStringList TTreeBoxDrawing::GetSpeciesNamesList() const {
  TStringList List;
  if (TreeList && TreeList->SpeciesNamesList()) List.Assign(*TreeList->SpeciesNamesList());
  return List;
}

// A shown mapped name is part of its taxon's label: it starts after the
// taxon's name measured in bold, as the label is drawn.
int32_t TTreeBoxDrawing::LargestWidthOfOTUNames() const {
  std::string Longest;
  int32_t widestMapped = 0;
  TTreeFont bold = OTU_Font();
  bold.Style.Include(fsBold);
  for (int32_t i = 1; i <= FNoOfOTUs; ++i) {
    const TNode& n = *FNode[static_cast<size_t>(i)];
    // The longest name is chosen by characters rather than bytes, so accented names are not
    // overrated. A tie keeps the earlier name, and only the winner is measured.
    if (CodePointCount(n.Name) > CodePointCount(Longest)) Longest = n.Name;
    if (ShowMappedTreeNames && !n.PrivateName.empty())
      widestMapped = std::max(widestMapped, StrLength(n.Name + " ", bold) + StrLength(n.PrivateName + " ", OTU_Font()));
  }
  // The plain name is measured with a leading blank; taxa with a mapped name were measured one by
  // one above, and the wider result counts.
  return std::max(widestMapped, StrLength(" " + Longest, OTU_Font()));
}

}  // namespace zova
