// Subtree and group attributes of the tree box: where each tree keeps its
// attributes, the subtree and group looks the Tree Explorer's dialogs set,
// taxon markers, and the temporary highlights of the outgroup and the
// ingroup's root branch.

#include <cmath>

#include "common/string_utils.h"
#include "treedraw/tree_box.h"
#include "treedraw/tree_walk.h"
#include "trees/simple_tree_node.h"
#include "trees/tree_data.h"

namespace zova {

namespace {

// A node that holds a subtree attribute of its own (not the root).
bool HoldsSubtreeAttrib(const TNode* n) { return n->Anc && n->AttrIndex > 0 && n->AttrIndex != n->Anc->AttrIndex; }

// Gives the nodes below Node, children before parents and without Node itself, as a separate list,
// so that callers can delete attributes and renumber nodes while they loop over it.
std::vector<TpNode> NodesBelowPostOrder(TpNode Node) {
  std::vector<TpNode> nodes;
  WalkPostOrder(Node, [&](TNode* n) {
    if (n != Node) nodes.push_back(n);
  });
  return nodes;
}

}  // namespace

// ---- per-tree lists ----

void TTreeBoxDrawing::CheckInAttributes() {
  // Entry 0 is the base attribute and stays. Taking entry 1 again and again and appending it keeps
  // the order, so AttribList entry k ends up as entry k-1 of the tree's own list.
  if (FAttribShown >= 0 && FAttribShown < static_cast<int32_t>(SubtreeAttribLists.size())) {
    TNodeAttribList& L = SubtreeAttribLists[static_cast<size_t>(FAttribShown)];
    while (AttribList.Count() > 1) L.Add(AttribList.Extract(1));
  }
  FAttribShown = -1;
}

// Moves the former tree's entries out before the new tree's come in; otherwise the two sets would
// mix behind the base entry.
void TTreeBoxDrawing::SetAttribListToAttributesForActiveTree() {
  if (FAttribShown == FTreeIndex) return;
  CheckInAttributes();
  if (FTreeIndex < 0 || FTreeIndex >= static_cast<int32_t>(SubtreeAttribLists.size())) return;
  // The tree's list is emptied into AttribList. Three waiting entries 0, 1, 2 become entries 1, 2,
  // 3 there, the shift by one that SubtreeAttribOf undoes.
  TNodeAttribList& L = SubtreeAttribLists[static_cast<size_t>(FTreeIndex)];
  while (!L.Empty()) AttribList.Add(L.Extract(0));
  FAttribShown = FTreeIndex;
}

// Compressed clusters have no base entry, so whole lists are swapped instead of moved entry by
// entry. The first swap returns the former tree's clusters to its slot, the second brings in those
// of FTreeIndex.
void TTreeBoxDrawing::SetCompressedAttribList() {
  if (FCompressedShown == FTreeIndex) return;
  const auto n = static_cast<int32_t>(CompressedAttribLists.size());
  if (FCompressedShown >= 0 && FCompressedShown < n)
    std::swap(CompressedAttribLists[static_cast<size_t>(FCompressedShown)], CompressedNodeAttributes);
  // Set before the range check, so that with an invalid FTreeIndex no tree is taken to be the one
  // whose clusters are shown.
  FCompressedShown = -1;
  if (FTreeIndex < 0 || FTreeIndex >= n) return;
  std::swap(CompressedAttribLists[static_cast<size_t>(FTreeIndex)], CompressedNodeAttributes);
  FCompressedShown = FTreeIndex;
}

int32_t TTreeBoxDrawing::SubtreeAttribCount(int32_t t) const {
  if (t == FAttribShown) return AttribList.Count() - 1;
  if (t < 0 || t >= static_cast<int32_t>(SubtreeAttribLists.size())) return 0;
  return SubtreeAttribLists[static_cast<size_t>(t)].Count();
}

const TNodeAttrib* TTreeBoxDrawing::SubtreeAttribOf(int32_t t, int32_t k) const {
  // An invalid t has a count of 0, so this test also guards the list access below.
  if (k < 0 || k >= SubtreeAttribCount(t)) return nullptr;
  if (t == FAttribShown) return AttribList[k + 1];
  return SubtreeAttribLists[static_cast<size_t>(t)][k];
}

const TNodeAttribList& TTreeBoxDrawing::CompressedListOf(int32_t t) const {
  // A lasting empty list, because the method returns a reference and needs something to refer to
  // when t is out of range.
  static const TNodeAttribList None;
  if (t == FCompressedShown) return CompressedNodeAttributes;
  if (t < 0 || t >= static_cast<int32_t>(CompressedAttribLists.size())) return None;
  return CompressedAttribLists[static_cast<size_t>(t)];
}

void TTreeBoxDrawing::DeleteAttrib(int32_t Index) {
  // Index 0, the base attribute, cannot be deleted here. Later entries move down by one, so the
  // AttrIndex of nodes is out of date until SetAttrIndex has run.
  if (Index >= 1 && Index < AttribList.Count()) AttribList.Delete(Index);
}

void TTreeBoxDrawing::DeleteCompressedAttrib(int32_t Index) {
  // Every entry is a cluster's attribute (there is no base entry here).
  if (Index >= 0 && Index < CompressedNodeAttributes.Count()) CompressedNodeAttributes.Delete(Index);
}

// ---- subtree attributes ----

int32_t TTreeBoxDrawing::GetSubtreeAttribIndex(int32_t Index, bool& IsGroup) const {
  IsGroup = false;
  TpNode n = GetNode(Index);
  if (!n || n == FRoot) return 0;
  // A negative AttrIndex stands for a group: group g is stored as -g-1, so -1 is group 0 and -3 is
  // group 2. Zero is the base attribute, positive values are entries of AttribList.
  if (n->AttrIndex < 0) {
    IsGroup = true;
    return -n->AttrIndex - 1;
  }
  return n->AttrIndex;
}

bool TTreeBoxDrawing::NodeIsAttributeHolder(int32_t Index) const {
  TpNode n = GetNode(Index);
  // Unlike HoldsSubtreeAttrib this accepts AttrIndex 0, so a node with the base attribute below a
  // parent with entry 2 counts as a holder.
  return n && n->Anc && n->AttrIndex >= 0 && n->AttrIndex != n->Anc->AttrIndex;
}

bool TTreeBoxDrawing::GetSubtreeAttrib(TNodeAttrib& Attrib, int32_t Index) const {
  // The result tells whether the node holds the attribute itself, not whether Attrib was filled:
  // an inherited or group attribute is copied too, yet gives false. For an unknown node Attrib is
  // left as it was.
  TpNode n = GetNode(Index);
  if (!n) return false;
  if (n == FRoot) {
    Attrib.Assign(BaseAttrib());
    return true;
  }
  if (n->AttrIndex < 0) {
    const int32_t g = -n->AttrIndex - 1;
    if (g < GroupAttrib.Count()) Attrib.Assign(*GroupAttrib[g]);
    return false;
  }
  if (n->AttrIndex < AttribList.Count()) Attrib.Assign(*AttribList[n->AttrIndex]);
  return NodeIsAttributeHolder(Index);
}

void TTreeBoxDrawing::SetSubtreeAttrib(TNodeAttrib& Attrib, int32_t Index) {
  TpNode n = GetNode(Index);
  // The root has no entry of its own; setting its attribute changes the base attribute that all
  // trees share.
  if (Index == 0 || (n && n == FRoot)) {
    BaseAttrib().Assign(Attrib);
    return;
  }
  if (!n) return;
  SetAttribListToAttributesForActiveTree();
  TNodeAttrib* Entry = nullptr;
  // An entry is reused only when the node holds it itself. An inherited index belongs to a node
  // further up, and writing there would change that whole larger subtree, so a new entry is added
  // instead.
  if (HoldsSubtreeAttrib(n) && n->AttrIndex < AttribList.Count())
    Entry = AttribList[n->AttrIndex];
  else
    Entry = AttribList[AttribList.Add(std::make_unique<TNodeAttrib>())];
  Attrib.NodeIndex = Index;
  Entry->Assign(Attrib);
  // Subtrees nested below keep their own entries and take over just these four settings. The walk
  // still sees the old indices, since a newly added entry reaches the nodes only through
  // SetAttrIndex at the end.
  if (!n->IsOTU)
    WalkPreOrder(n, [&](TNode* d) {
      if (d == n || !HoldsSubtreeAttrib(d) || d->AttrIndex >= AttribList.Count()) return;
      TNodeAttrib& Nested = *AttribList[d->AttrIndex];
      if (&Nested == Entry) return;
      Nested.ShowTaxonName = Attrib.ShowTaxonName;
      Nested.ShowSpeciesName = Attrib.ShowSpeciesName;
      Nested.ShowTaxonMarker = Attrib.ShowTaxonMarker;
      Nested.OverwriteDownstream = Attrib.OverwriteDownstream;
    });
  SetAttrIndex();
}

void TTreeBoxDrawing::OverwriteAttribDownstream(int32_t Index) {
  TpNode n = GetNode(Index);
  // Nodes governed by a group (negative index) are left alone. The index may be inherited or 0;
  // then the look passed down is that of the ancestor or the base attribute.
  if (!n || n->IsOTU || n->AttrIndex < 0 || n->AttrIndex >= AttribList.Count()) return;
  TNodeAttrib Look;
  Look.AssignGraphAttrib(*AttribList[n->AttrIndex]);
  for (TpNode d : NodesBelowPostOrder(n))
    if (HoldsSubtreeAttrib(d) && d->AttrIndex < AttribList.Count()) AttribList[d->AttrIndex]->AssignGraphAttrib(Look);
  SetAttrIndex();
}

void TTreeBoxDrawing::ClearSubtreeAttrib(int32_t Index, bool Descendants) {
  TpNode n = GetNode(Index);
  if (!n) return;
  // Each deletion shifts the later entries, so the nodes are renumbered at once. If entry 1 goes,
  // former entry 2 becomes 1; a node still saying 2 would make the next round delete the wrong
  // entry.
  if (Descendants && !n->IsOTU)
    for (TpNode d : NodesBelowPostOrder(n))
      if (HoldsSubtreeAttrib(d)) {
        DeleteAttrib(d->AttrIndex);
        SetAttrIndex();
      }
  if (n == FRoot || !HoldsSubtreeAttrib(n)) return;
  DeleteAttrib(n->AttrIndex);
  n->Compressed = false;
  n->AutoCompressed = false;
  SetAttrIndex();
}

void TTreeBoxDrawing::ClearAllSubtreeAttrib() {
  if (FRoot) ClearSubtreeAttrib(FRoot->Index, true);
}

void TTreeBoxDrawing::MoveRoot(TpNode Node, bool Midpoint) {
  // Must come before the inherited MoveRoot, because the path is followed through the parent links
  // of the old rooting. Node's own attribute is not on that path and stays.
  if (Node && AttribList.Count() > 1) {
    // Attributes held on the path to the old root would be turned inside out.
    for (int32_t k = AttribList.Count() - 1; k >= 1; --k)
      for (TpNode p = Node->Anc; p && p != FRoot; p = p->Anc)
        if (p->AttrIndex == k && p->Anc && p->AttrIndex != p->Anc->AttrIndex) {
          // Counting k down keeps the comparison valid without renumbering: deleting entry 3 moves
          // entry 4, which has been dealt with, while entries 2 and 1 keep their numbers.
          DeleteAttrib(k);
          p->Name.clear();
          break;
        }
    SetAttrIndex();
  }
  TTreeDrawing::MoveRoot(Node, Midpoint);
}

// ---- groups ----

void TTreeBoxDrawing::SetGroupInfo(const TStringList& List) {
  // An empty list keeps the present groups; any other replaces them all.
  if (List.Count() == 0) return;
  GroupAttrib.DeleteAll();
  for (int32_t i = 1; i <= FNoOfOTUs; ++i) FNode[static_cast<size_t>(i)]->GroupAttrIndex = -1;
  for (int32_t l = 0; l < List.Count(); ++l) {
    const std::string& Line = List[l];
    // The first '=' divides the line, so "A=B=C" puts taxon A into group "B=C". Lines without '='
    // or without a group name are skipped.
    const size_t eq = Line.find('=');
    if (eq == std::string::npos) continue;
    const std::string Taxon = Line.substr(0, eq);
    const std::string Group = Line.substr(eq + 1);
    if (Group.empty()) continue;
    for (int32_t i = 1; i <= FNoOfOTUs; ++i) {
      TpNode n = FNode[static_cast<size_t>(i)];
      // The search goes on after a match, so every tip of that original name joins the group. If a
      // taxon appears on several lines, the last one decides its group.
      if (n->OriginalName != Taxon) continue;
      if (SameText(Group, "outgroup")) n->Outgroup = true;
      int32_t k = GroupAttrib.IndexOfName(Group);
      // The first matching taxon of a group creates its attribute from the base look, with bracket
      // and caption shown; later taxa reuse it.
      if (k < 0) {
        auto A = std::make_unique<TNodeAttrib>();
        A->Assign(BaseAttrib());
        A->Name = Group;
        A->Caption = Group;
        A->ShowBracket = true;
        A->ShowCaption = true;
        k = GroupAttrib.Add(std::move(A));
        SetUseGroupAttrib(true);
      }
      n->GroupAttrIndex = k;
    }
  }
  SetAttrIndex();
}

TStringList TTreeBoxDrawing::GetGroupInfo() const {
  TStringList List;
  for (int32_t i = 1; i <= FNoOfOTUs; ++i) {
    const TNode& n = *FNode[static_cast<size_t>(i)];
    // Ungrouped tips give no line. The line carries the current Name, whereas SetGroupInfo matches
    // OriginalName.
    if (n.GroupAttrIndex >= 0 && n.GroupAttrIndex < GroupAttrib.Count())
      List.Add(n.Name + "=" + GroupAttrib[n.GroupAttrIndex]->Name);
  }
  return List;
}

TStringList TTreeBoxDrawing::GetGroupNames() const { return GroupAttrib.GetNames(); }

void TTreeBoxDrawing::GetGroupAttrib(TNodeAttrib& Attrib, const std::string& GroupName) const {
  const int32_t k = GroupAttrib.IndexOfName(GroupName);
  // For an unknown group Attrib keeps what the caller put in; HighlightOutgroupCluster then goes
  // on with a default attribute.
  if (k >= 0) Attrib.Assign(*GroupAttrib[k]);
}

void TTreeBoxDrawing::SetGroupAttrib(const TNodeAttrib& Attrib, const std::string& GroupName) {
  if (GroupAttrib.Empty()) return;
  const int32_t k = GroupAttrib.IndexOfName(GroupName);
  if (k >= 0) {
    GroupAttrib[k]->Assign(Attrib);
    // The name is the key by which groups are found, so it is put back whatever name Attrib
    // carried.
    GroupAttrib[k]->Name = GroupName;
  }
  SetAttrIndex();
}

// ---- markers ----

void TTreeBoxDrawing::SetTaxonMarkerOfSubtree(int32_t Index, const TNodeMarker& Marker) {
  TpNode n = GetNode(Index);
  if (!n) return;
  // The marker's shape decides only when a group governs the node. Otherwise the governing
  // attribute's present setting is kept and passed on to the entries met below; the base entry is
  // never written.
  bool Show = Marker.Shape != msNone;
  if (n->AttrIndex >= 0 && n->AttrIndex < AttribList.Count()) Show = AttribList[n->AttrIndex]->ShowTaxonMarker;
  WalkPreOrder(n, [&](TNode* d) {
    if (d != FRoot && d->AttrIndex > 0 && d->AttrIndex < AttribList.Count())
      AttribList[d->AttrIndex]->ShowTaxonMarker = Show;
    if (d->IsOTU) d->Marker = Marker;
  });
}

void TTreeBoxDrawing::SetTaxonMarkerOfGroup(const std::string& GroupName, const TNodeMarker& Marker) {
  const int32_t k = GroupAttrib.IndexOfName(GroupName);
  // Ungrouped tips have GroupAttrIndex -1, so going on with a "not found" index of -1 would mark
  // all of them.
  if (k < 0) return;
  for (int32_t i = 1; i <= FNoOfOTUs; ++i)
    if (FNode[static_cast<size_t>(i)]->GroupAttrIndex == k) FNode[static_cast<size_t>(i)]->Marker = Marker;
}

void TTreeBoxDrawing::SetShowOTUMarker(bool Value) {
  TTreeDrawing::SetShowOTUMarker(Value);
  for (int32_t k = 1; k < AttribList.Count(); ++k) AttribList[k]->ShowTaxonMarker = Value;
}

// ---- highlights ----

void TTreeBoxDrawing::HighlightOutgroupCluster(TpNode Root, bool OutgroupIsDes1, TGraphicsColor Color) {
  // Earlier highlights go first, so that their entries do not pile up or serve as the starting
  // look of the new one.
  ClearTemporaryAttributes();
  if (Root && Root->Des1 && Root->Des2) {
    TNodeAttrib A;
    GetGroupAttrib(A, "outgroup");
    A.IsTemporaryAttribute = true;
    A.SetLineColor(Color);
    A.CaptionFont.Color = Color;
    A.BracketPen.Color = Color;
    A.OverwriteDownstream = true;
    A.ManualCompressed = true;
    A.Font = OTU_Font();
    A.Font.Color = Color;
    TpNode Out = OutgroupIsDes1 ? Root->Des1 : Root->Des2;
    TpNode In = OutgroupIsDes1 ? Root->Des2 : Root->Des1;
    A.NodeIndex = Out->Index;
    ClearSubtreeAttrib(In->Index, true);
    SetGroupAttrib(A, "outgroup");
  }
  HighlightIngroupRootBranch(Color);
  if (!GroupAttrib.Empty()) GroupAttrib[0]->IsTemporaryAttribute = true;
}

void TTreeBoxDrawing::HighlightIngroupRootBranch(TGraphicsColor Color) {
  if (!FRoot || !FRoot->Des1) return;
  TpNode First = FRoot->Des1;
  TNodeAttrib A;
  TNodeAttrib B;
  // Both looks are read before either is written: First may inherit the base attribute, which
  // setting A on the root overwrites.
  GetSubtreeAttrib(A, FRoot->Index);
  GetSubtreeAttrib(B, First->Index);
  A.IsTemporaryAttribute = true;
  A.SetLineColor(Color);
  A.OverwriteDownstream = false;
  A.NodeIndex = FRoot->Index;
  B.BranchOption = boNoBranch;
  B.BracketStyle = brsNone;
  B.SetLineColor(0);
  ClearSubtreeAttrib(FRoot->Index, false);
  SetSubtreeAttrib(A, FRoot->Index);
  ClearSubtreeAttrib(First->Index, false);
  SetSubtreeAttrib(B, First->Index);
  // When First's branch has practically no length, its children get the look as well, but with the
  // full branch drawn. A tip has no children, hence the null test. SetSubtreeAttrib sets NodeIndex
  // on each call, so B can be used again.
  if (std::fabs(static_cast<float>(First->Branch.Length)) < 1e-12) {
    B.BranchOption = boFullBranch;
    for (TpNode c : {First->Des1, First->Des2})
      if (c) SetSubtreeAttrib(B, c->Index);
  }
  // The index is read afresh because SetSubtreeAttrib renumbers the nodes. The mark lets
  // ClearTemporaryAttributes find this entry later.
  if (First->AttrIndex > 0 && First->AttrIndex < AttribList.Count())
    AttribList[First->AttrIndex]->IsTemporaryAttribute = true;
}

void TTreeBoxDrawing::ClearTemporaryAttributes() {
  bool Deleted = false;
  // Runs from the last entry down, so a deletion moves only entries already examined and one
  // SetAttrIndex at the end is enough.
  for (int32_t k = AttribList.Count() - 1; k >= 1; --k) {
    if (!AttribList[k]->IsTemporaryAttribute) continue;
    // Down from its node, through the nodes it governs only.
    std::vector<TpNode> Stack;
    if (TpNode n = GetNode(AttribList[k]->NodeIndex); n && n->AttrIndex == k) Stack.push_back(n);
    while (!Stack.empty()) {
      TpNode d = Stack.back();
      Stack.pop_back();
      // The node falls back to the base attribute for now. The descent stops at children with
      // another index, so nested subtrees keep theirs.
      d->AttrIndex = 0;
      for (TpNode c : {d->Des1, d->Des2})
        if (c && c->AttrIndex == k) Stack.push_back(c);
    }
    DeleteAttrib(k);
    Deleted = true;
  }
  if (Deleted) SetAttrIndex();
}

// ---- gene duplications ----

void TTreeBoxDrawing::SetGeneDuplications(const std::vector<TSimpleTreeNode*>& Nodes) {
  TTreeData* T = TreeOf(FTreeIndex);
  // Needs an ordinary tree, not the consensus tree, and an entry for every node; otherwise nothing
  // changes.
  if (!T || FTreeIndex < 1 || static_cast<int32_t>(Nodes.size()) < GetNoOfNodes()) return;
  int32_t RootNode = 0;
  // Only internal nodes are visited. With 4 taxa and 7 nodes these are nodes 5 to 7, read from
  // entries 4 to 6.
  for (int32_t i = FNoOfOTUs + 1; i <= GetNoOfNodes(); ++i) {
    const TSimpleTreeNode* e = Nodes[static_cast<size_t>(i - 1)];
    if (!e) continue;
    TpNode n = FNode[static_cast<size_t>(i)];
    n->IsGeneDup = e->IsDuplication;
    n->IsSpeciation = e->IsSpeciation;
    // The flags also go into the tree's own data, under the entry's NodeIndex rather than i. An
    // index outside the event list skips this step but leaves the drawing's flags set.
    if (e->NodeIndex >= 0 && e->NodeIndex < static_cast<int32_t>(T->GeneDupEvents().size())) {
      T->SetIsGeneDupEvent(e->NodeIndex, e->IsDuplication);
      T->SetIsSpeciationEvent(e->NodeIndex, e->IsSpeciation);
    }
    // An entry without ancestor marks the inferred root. If there is none, RootNode stays 0 and
    // the tree is not rerooted.
    if (!e->Ancestor) RootNode = i;
  }
  if (RootNode > 0) {
    // MakeRootOnBranch is given no node and works on the focused one, so the focus has to be set
    // first.
    FocusOnNode(RootNode);
    MakeRootOnBranch();
  }
  IsRooted = true;
  SortClusterForShape();
}

}  // namespace zova
