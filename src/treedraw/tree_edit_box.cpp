// The tree editor box: loading a tree with two names per tip, moving
// subtrees, inserting and removing tips, names, rerooting and flipping,
// each edit recorded on the undo stack; Newick output with either name.

#include "treedraw/tree_edit_box.h"

#include <cmath>

#include "common/errors.h"
#include "treedraw/tree_drawing_load.h"
#include "treedraw/tree_proc.h"
#include "treedraw/tree_walk.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova {

namespace {

// Climbs from Node through the Anc links, so the cost is the depth of Node. A node counts as part
// of its own subtree, and a null Node gives false.
bool InSubtree(TpNode Node, TpNode Root) {
  for (TpNode n = Node; n; n = n->Anc)
    if (n == Root) return true;
  return false;
}

}  // namespace

// The lambda holds this, so the divergence time callback is good only while this very object
// lives.
TTreeEditDrawing::TTreeEditDrawing(TTreeboxType BoxType) : TTreeDrawing(BoxType) {
  DivTimeFunc = [this](int32_t Index) { return HeightAsDivergenceTime(Index); };
  DrawingSuspended = false;
}

// The records hold a plain pointer to this box, so they are dropped while the box still exists.
TTreeEditDrawing::~TTreeEditDrawing() { UndoStack.clear(); }

// ---- loading ----

bool TTreeEditDrawing::SetTreeData(bool KeepPrivateNames, const TTreeData& Tree, const TStringList& Names,
                                   const TStringList& PrivateNames, bool Rooted) {
  // Tested before any setting or node is touched, so a wrong list length leaves the box as it was.
  // Both lists need exactly one entry per tip.
  const int32_t n = Tree.NoOfOTUs();
  if (n < 1 || Names.Count() != n || PrivateNames.Count() != n) return false;
  NoAutoRoot = true;
  SetTopologyOnly(true);
  // The editor always works with lengths; a tree without them gets zeros.
  auto Copy = Tree.Clone();
  Copy->SetIsBLen(true);
  // The build runs with the tree marked unrooted. ResetTree hands the flag back as it found it, so
  // the caller's value can be set only after the build has succeeded.
  IsRooted = false;
  if (!ResetTree(*Copy, Names, PrivateNames)) return false;
  // Kept after loading: a rooted tree keeps its tips' heights while edited.
  IsRooted = Rooted;
  // The new bottom record copies the tree and both lists, so the caller's objects and Copy may go
  // away afterwards.
  UndoStack.clear();
  auto Op = TTreeEditOperation::CreateInitialTreeUndoOp(this, *Copy, Names, PrivateNames);
  // Changes only the record's list. The nodes keep their empty private names until an Undo writes
  // the record's names back to them.
  if (!KeepPrivateNames) Op->MarkUndefinedPrivateNames();
  UndoStack.push_back(std::move(Op));
  return true;
}

// Checks the lists and the node array first, while the old tree is still whole; from ResetMem on,
// the old nodes are gone. A failure inside the try block therefore ends with an empty box, not
// with the former tree.
bool TTreeEditDrawing::ResetTree(const TTreeData& Tree, const TStringList& Names, const TStringList& PrivateNames) {
  const int32_t n = Tree.NoOfOTUs();
  std::string Why;
  if (Names.Count() != n || PrivateNames.Count() != n || !CheckTreeNodeArray(Tree, Why)) return false;
  HideEditBox();
  // Saved here and restored on both ways out, so a rebuild during editing does not change whether
  // the tree counts as rooted.
  const bool Rooted = IsRooted;
  try {
    if (FNoOfOTUs > 0) ResetMem();
    SetNoOfOTUs(n);
    InitMem();
    const int32_t Nodes = GetNoOfNodes();
    // Nodes are numbered from 1, tips first, so the loops here start at 1 while the tree data and
    // the name lists start at 0.
    for (int32_t i = 1; i <= Nodes; ++i) {
      TpNode x = FNode[static_cast<size_t>(i)];
      x->Compressed = false;
      x->AutoCompressed = false;
      x->Hidden = false;
      x->Flag = false;
      if (!x->IsOTU) {
        x->Name.clear();
        x->PrivateName.clear();
      }
    }
    LinkNodesFromTree(*this, Tree);
    // The last node is the root and has no branch, so it is left out: with seven nodes, nodes 1 to
    // 6 take lengths 0 to 5.
    if (Tree.isBLen())
      for (int32_t j = 1; j < Nodes; ++j) FNode[static_cast<size_t>(j)]->Branch.Length = Tree.GetBLen(j - 1);
    for (int32_t i = 1; i <= n; ++i) {
      TpNode x = FNode[static_cast<size_t>(i)];
      x->Name = Names[i - 1];
      // Each rebuild makes the names passed in the original ones, also the rebuild after a tip was
      // inserted or removed.
      x->OriginalName = x->Name;
      x->PrivateName = PrivateNames[i - 1];
    }
    InitTree();
    IsRooted = Rooted;
    return true;
  } catch (const std::exception&) {
    ResetMem();
    IsRooted = Rooted;
    return false;
  }
}

// ---- undo records ----

void TTreeEditDrawing::PushRecord(std::unique_ptr<TTreeEditOperation> Op) { UndoStack.push_back(std::move(Op)); }

// Call it after the edit: the new record copies its tree from the box as it stands now, and shares
// both name lists with the top record. With an empty stack there is nothing to share, and no
// record is made.
void TTreeEditDrawing::PushTopology(UndoAction Action) {
  if (const TTreeEditOperation* Prev = GetLastTreeState())
    PushRecord(TTreeEditOperation::CreateOpTopologyChanged(*Prev, Action));
}

// The stack owns the record. The pointer survives further pushes, since the records live on the
// heap, but not an Undo or a clearing of the stack.
const TTreeEditOperation* TTreeEditDrawing::GetLastTreeState() const {
  return UndoStack.empty() ? nullptr : UndoStack.back().get();
}

// A box with fewer than two tips keeps its stack as it is. Otherwise the tree is copied out of the
// nodes before the old records are dropped.
void TTreeEditDrawing::RestartUndoStack() {
  if (FNoOfOTUs < 2) return;
  TTreeData Tree(FNoOfOTUs, true, false, false);
  GetTreeData(Tree, false);
  UndoStack.clear();
  UndoStack.push_back(TTreeEditOperation::CreateInitialTreeUndoOp(this, Tree, GetNameList(), GetPrivateNameList()));
}

// A record holds the state after its edit, so undoing means dropping the top record and showing
// the one below. With the stack load, move, the move record is popped and the load record is
// restored.
void TTreeEditDrawing::Undo() {
  if (!CanUndo()) return;
  // Read before the pop destroys the record; the node of the undone edit gets the focus at the
  // end.
  const int32_t F = UndoStack.back()->NodeIndex();
  UndoStack.pop_back();
  const TTreeEditOperation& R = *UndoStack.back();
  const TTreeData& T = R.TreeData();
  const int32_t n = T.NoOfOTUs();
  // With the same number of tips the existing nodes are relinked in place. Undoing an insertion,
  // say from 5 tips back to 4, needs a node array of another size and goes through ResetTree.
  if (n == FNoOfOTUs && R.Names().Count() == n && R.PrivateNames().Count() == n) {
    const int32_t Nodes = GetNoOfNodes();
    FRoot = LinkNodesFromTree(*this, T);
    for (int32_t i = 1; i <= n; ++i) {
      FNode[static_cast<size_t>(i)]->Name = R.Names()[i - 1];
      FNode[static_cast<size_t>(i)]->PrivateName = R.PrivateNames()[i - 1];
    }
    // The root is skipped by pointer, not by position, because the relinked root need not be in
    // the last record yet.
    if (T.isBLen())
      for (int32_t j = 1; j <= Nodes; ++j)
        if (FNode[static_cast<size_t>(j)] != FRoot) FNode[static_cast<size_t>(j)]->Branch.Length = T.GetBLen(j - 1);
    // Must come before the sums below, which leave out the last node as the root.
    if (FRoot != FNode[static_cast<size_t>(Nodes)]) {
      const bool Rooted = IsRooted;
      SetRootAtLast();
      IsRooted = Rooted;
    }
    SetClusterSize(FRoot);
    SetClusterWidth(FRoot);
  } else {
    ResetTree(T, R.Names(), R.PrivateNames());
  }
  SetMaxLength(FRoot);
  FTotalBranchLength = 0;
  for (int32_t i = 1; i < GetNoOfNodes(); ++i) FTotalBranchLength += FNode[static_cast<size_t>(i)]->Branch.Length;
  ClearFocus();
  // Index 0, as in the record of a loaded tree, stands for no node.
  if (F > 0) FocusOnBranch(F);
  Refresh();
}

// ---- moving subtrees ----

bool TTreeEditDrawing::IsDropTarget(int32_t Dragged, int32_t Target) const {
  TpNode d = GetNode(Dragged);
  TpNode t = GetNode(Target);
  // The root cannot be dragged, since a move takes the parent along. In ((A,B),C), A can go to C
  // but not to B or to the node above A and B.
  if (!d || !t || !d->Anc || t == d || t == d->Anc || t == SibNode(d)) return false;
  // A target inside the dragged subtree would make the links run in a circle. The root itself is
  // accepted unless it is the dragged node's parent.
  return !InSubtree(t, d);
}

// No node is created or freed: Node's parent P is taken out together with Node and set on Target's
// branch, while the sibling S closes the gap. This form records nothing, and on a refusal no link
// or length has been touched.
bool TTreeEditDrawing::MoveNode(TpNode Node, TpNode Target) {
  if (!Node || !Target || !IsDropTarget(Node->Index, Target->Index)) return false;
  // The heights below are read from MaxLen2, so it is brought up to date first.
  if (IsRooted) SetMaxLength(FRoot);
  TpNode P = Node->Anc;
  TpNode S = SibNode(Node);
  // M is the height of the upper end of Node's branch and hNode that of its lower end; hTarget and
  // TargetMax are the same for Target. All are copied now, because the steps below overwrite the
  // links and lengths they come from.
  const double M = Node->Branch.MaxLen2;
  const double hNode = Node->Branch.MaxLen2 - Node->Branch.Length;
  const double hTarget = Target->Branch.MaxLen2 - Target->Branch.Length;
  const double TargetLength = Target->Branch.Length;
  const double TargetMax = Target->Branch.MaxLen2;
  // 1. P gives up S and takes Target in its place.
  (P->Des1 == S ? P->Des1 : P->Des2) = Target;
  // S now spans both branches, which keeps its tips as far from the root as before: lengths 2 for
  // S and 3 for P become 5. In an unrooted tree S keeps its own length.
  if (IsRooted) S->Branch.Length += P->Branch.Length;
  // 2. S takes P's place.
  TpNode G = P->Anc;
  S->Anc = G;
  // Without a grandparent P was the root, and S takes over that role.
  if (G)
    (G->Des1 == P ? G->Des1 : G->Des2) = S;
  else
    FRoot = S;
  // 3. P goes on Target's branch.
  TpNode TP = Target->Anc;
  // Target's parent cannot be P here, since both P's other child and Node itself were refused as
  // targets. It is read before Target is hung below P.
  P->Anc = TP;
  if (TP)
    (TP->Des1 == Target ? TP->Des1 : TP->Des2) = P;
  else
    FRoot = P;
  Target->Anc = P;
  // 4. A rooted tree keeps its tips' heights.
  if (IsRooted) {
    // Target's lower end is at or above the old joint, so Node's branch grows to reach it and P
    // takes the whole branch. With hNode 0, M 2, hTarget 3 and TargetLength 4, Node gets 3, P 4
    // and Target 0.
    if (hTarget >= M) {
      Node->Branch.Length = hTarget - hNode;
      P->Branch.Length = TargetLength;
      Target->Branch.Length = 0;
    } else if (TargetMax > M) {
      // The old joint height lies within Target's branch, so P keeps that height and Node its
      // length. With M 2, hTarget 1 and TargetLength 4, Target gets 1 and P 3, together the old 4.
      P->Branch.Length = TargetLength - (M - hTarget);
      Target->Branch.Length = M - hTarget;
    } else {
      // P sits at the very top of Target's branch, and Target keeps its full length.
      P->Branch.Length = 0;
      if (hTarget >= hNode)
        Node->Branch.Length = TargetLength - (hTarget - hNode);
      else if (Target->IsOTU && hNode <= TargetMax)
        Node->Branch.Length = TargetLength - hNode;
    }
  }
  // The root may be a node that had a branch until now; a leftover length must not stay on it.
  FRoot->Branch = TBranch{};
  // 5. The root lives in the last record.
  if (FRoot != FNode[static_cast<size_t>(GetNoOfNodes())]) {
    const bool Rooted = IsRooted;
    SetRootAtLast();
    IsRooted = Rooted;
  }
  SetMaxLength(FRoot);
  FTotalBranchLength = 0;
  for (int32_t i = 1; i < GetNoOfNodes(); ++i) FTotalBranchLength += FNode[static_cast<size_t>(i)]->Branch.Length;
  SetClusterSize(FRoot);
  SetClusterWidth(FRoot);
  return true;
}

bool TTreeEditDrawing::MoveNode(int32_t Node, int32_t Target) {
  const bool Moved = MoveNode(GetNode(Node), GetNode(Target));
  // A refused move leaves the stack as it was.
  if (Moved) PushTopology(uMoveNode);
  return Moved;
}

// ---- tips and names ----

void TTreeEditDrawing::InsertOTU(int32_t Index, const std::string& Name) {
  const TTreeEditOperation* Prev = GetLastTreeState();
  if (!Prev || Index < 1 || Index > GetNoOfNodes()) return;
  // The record is made first and the box is then rebuilt from it, so the tree with the new tip is
  // computed only once, in the record.
  auto Op = TTreeEditOperation::CreateOpAddOtu(*Prev, Index, Name);
  // Taken from the nodes, not from the record, whose list may hold the "<unmapped>" mark where a
  // tip's private name is empty.
  TStringList Private = GetPrivateNameList();
  Private.Add("");
  // Op is empty after the move into the stack; the reference stays good because the record itself
  // does not move.
  const TTreeEditOperation& R = *Op;
  PushRecord(std::move(Op));
  ResetTree(R.TreeData(), R.Names(), Private);
  // The new tip is the last one.
  FocusOnBranch(FNoOfOTUs);
}

void TTreeEditDrawing::RemoveOTU(int32_t Index) {
  const TTreeEditOperation* Prev = GetLastTreeState();
  // Only tips can be removed, so Index ends at the number of tips, whereas InsertOTU also takes
  // inner nodes.
  if (!Prev || FNoOfOTUs <= 2 || Index < 1 || Index > FNoOfOTUs) return;
  auto Op = TTreeEditOperation::CreateOpRemoveOtu(*Prev, Index);
  TStringList Private = GetPrivateNameList();
  // Tips count from 1 and list entries from 0: tip 3 is entry 2. The list must be shortened before
  // ResetTree, which wants one entry per tip.
  Private.Delete(Index - 1);
  const TTreeEditOperation& R = *Op;
  PushRecord(std::move(Op));
  ResetTree(R.TreeData(), R.Names(), Private);
}

void TTreeEditDrawing::SetOTUName(int32_t Index, const std::string& Name) {
  if (Index < 1 || Index > FNoOfOTUs) return;
  TpNode n = FNode[static_cast<size_t>(Index)];
  // Compared with the name the tip has now: renaming it back to the name it
  // was loaded with is a change like any other.
  if (Name == n->Name) return;
  // The record takes the name from the argument, not from the box, so it can be pushed before the
  // node changes.
  if (const TTreeEditOperation* Prev = GetLastTreeState())
    PushRecord(TTreeEditOperation::CreateOpSetOtuName(*Prev, Index, Name));
  TTreeDrawing::SetOTUName(Index, Name);
  // Filled in only when empty, so a rename does not overwrite the name the tip was loaded with.
  if (n->OriginalName.empty()) n->OriginalName = Name;
  if (OnNameEdited) OnNameEdited();
}

// With Initializing set, the name goes to the node without a record and without resizing, which
// suits filling in many names in a row; RestartUndoStack can then take them all into one record.
void TTreeEditDrawing::SetOTUPrivateName(int32_t Index, const std::string& Name, bool Initializing) {
  if (Index < 1 || Index > FNoOfOTUs) return;
  TpNode n = FNode[static_cast<size_t>(Index)];
  if (Name == n->PrivateName) return;
  if (!Initializing)
    if (const TTreeEditOperation* Prev = GetLastTreeState())
      PushRecord(TTreeEditOperation::CreateOpSetOtuPrivateName(*Prev, Index, Name));
  n->PrivateName = Name;
  // Tree, a gap of 20 and the widest label: 400 + 20 + 150 makes the control 570 wide.
  if (!Initializing) SetControlWidth(GetTreeWidth() + 20 + LargestWidthOfOTUNames());
}

std::string TTreeEditDrawing::GetOTUPrivateName(int32_t Index) const {
  // An index without a node gives an empty string.
  TpNode n = GetNode(Index == 0 ? FocusedIndex() : Index);
  return n ? n->PrivateName : std::string();
}

// An empty Name finds the first tip that has no private name.
int32_t TTreeEditDrawing::GetIndexOfPrivateName(const std::string& Name) const {
  for (int32_t i = 1; i <= FNoOfOTUs; ++i)
    if (FNode[static_cast<size_t>(i)]->PrivateName == Name) return i;
  return -1;
}

// Entry i - 1 belongs to tip i, the order in which ResetTree and the undo records take the names.
TStringList TTreeEditDrawing::GetPrivateNameList() const {
  TStringList List;
  for (int32_t i = 1; i <= FNoOfOTUs; ++i) List.Add(FNode[static_cast<size_t>(i)]->PrivateName);
  return List;
}

TStringList TTreeEditDrawing::GetNameList() const {
  TStringList List;
  for (int32_t i = 1; i <= FNoOfOTUs; ++i) List.Add(FNode[static_cast<size_t>(i)]->Name);
  return List;
}

// ---- other edits ----

void TTreeEditDrawing::SetBranchLength(int32_t Index, double Length) {
  TTreeDrawing::SetBranchLength(Index, Length);
  PushTopology(uEditBranchLength);
}

void TTreeEditDrawing::FlipCluster() {
  TTreeDrawing::FlipCluster();
  PushTopology(uFlipCluster);
}

void TTreeEditDrawing::FlipAllCluster() {
  TTreeDrawing::FlipAllCluster();
  PushTopology(uFlipAllCluster);
}

void TTreeEditDrawing::MakeRootOnMidPoint() {
  TTreeDrawing::MakeRootOnMidPoint();
  PushTopology(uMakeRootOnMidPoint);
}

void TTreeEditDrawing::MakeRootByOutgroup(bool PutOnBottom) {
  TTreeDrawing::MakeRootByOutgroup(PutOnBottom);
  PushTopology(uMakeRootByOutgroup);
}

void TTreeEditDrawing::MakeRootOnBranch() {
  if (!EditEnabled) {
    TTreeDrawing::MakeRootOnBranch();
    PushTopology(uMakeRootOnBranch);
    return;
  }
  TpNode N = GetNode(FocusedIndex());
  if (!N || N == FRoot || !FRoot) return;
  // A node directly below the root already has the root on its branch, so only the order of the
  // two children may change.
  if (N->Anc != FRoot) {
    MoveRoot(N, false);
    SetClusterSize(FRoot);
    SetClusterWidth(FRoot);
  }
  // N always ends up as the second child: a root with children N and X becomes X and N.
  if (FRoot->Des1 == N) std::swap(FRoot->Des1, FRoot->Des2);
  PushTopology(uMakeRootOnBranch);
  Refresh();
}

// ---- output ----

std::string TTreeEditDrawing::NewickWith(bool PrivateNames) {
  if (FNoOfOTUs < 2) return {};
  TTreeList L;
  auto T = std::make_unique<TTreeData>(FNoOfOTUs, true, false, false);
  GetTreeData(*T, false);
  // For the private names the list keeps the rooted setting it was created with.
  if (!PrivateNames) L.SetIsRooted(IsRooted);
  for (int32_t i = 1; i <= FNoOfOTUs; ++i)
    L.SetOTUName(i - 1,
                 PrivateNames ? FNode[static_cast<size_t>(i)]->PrivateName : FNode[static_cast<size_t>(i)]->Name);
  L.Add(std::move(T));
  return L.OutputNewickTree(0, true, false, 0.0);
}

std::string TTreeEditDrawing::GetNewickTree() { return NewickWith(false); }

std::string TTreeEditDrawing::GetNewickPrivateTree() { return NewickWith(true); }

int32_t TTreeEditDrawing::LargestWidthOfOTUNames() const {
  int32_t Widest = 0;
  for (int32_t i = 1; i <= FNoOfOTUs; ++i) {
    const TNode& n = *FNode[static_cast<size_t>(i)];
    // A copy, so turning on bold does not change the font the labels are drawn with. The space
    // before each name counts too, even when the name is empty.
    TTreeFont Bold = OTU_Font();
    Bold.Style.Include(fsBold);
    const int32_t w = StrLength(" " + n.PrivateName, Bold) + StrLength(" " + n.Name, OTU_Font());
    Widest = std::max(Widest, w);
  }
  return Widest;
}

// Counts the bytes of each string, so a letter that takes two bytes in UTF-8 counts twice. Without
// tips the result is 0.
int32_t TTreeEditDrawing::MaxWidthOTUNames() const {
  size_t Longest = 0;
  for (int32_t i = 1; i <= FNoOfOTUs; ++i) Longest = std::max(Longest, FNode[static_cast<size_t>(i)]->Name.size());
  return static_cast<int32_t>(Longest);
}

// Tries the point itself, then ring after ring outwards, and stops at the first hit, so a hit on a
// smaller ring wins. A failed search costs up to 361 tests per ring.
bool TTreeEditDrawing::FocusOnClosest(TPoint Point, int32_t MaxRadius) {
  // No offset can equal this start value, so the first one is always tried. At radius 0 all 361
  // offsets are (0,0) and the point is tested just once.
  TPoint Last{INT32_MIN, INT32_MIN};
  for (int32_t r = 0; r <= MaxRadius; ++r)
    for (int32_t j = 0; j <= 360; ++j) {
      // Whole radians: 361 steps land on points all round the circle.
      const TPoint Offset{static_cast<int32_t>(std::floor(r * std::cos(j))),
                          static_cast<int32_t>(std::floor(r * std::sin(j)))};
      if (Offset.X == Last.X && Offset.Y == Last.Y) continue;
      Last = Offset;
      if (FocusOnPoint(TPoint{Point.X + Offset.X, Point.Y + Offset.Y})) return true;
    }
  return false;
}

void TTreeEditDrawing::DrawFocus() {
  if (!EditEnabled) {
    TTreeDrawing::DrawFocus();
    return;
  }
  if (FDrawingTarget != tdtCanvas || !FTreeLoaded || FocusedIndex() == 0) return;
  TpNode n = GetNode(FocusedIndex());
  if (!n || !n->Anc || n->Hidden) return;
  // Outside a paint pass nothing is drawn; a repaint is asked for instead.
  if (!FPass.InPaint) {
    Invalidate();
    return;
  }
  // From the parent down or up to the node's height, then across to the node: a parent at (10,50)
  // and a node at (40,20) give (10,50), (10,20), (40,20), before the margins are added.
  const TPoint Elbow[3] = {ToClient(GetLeftMargin() + n->Anc->Position.X, GetTopMargin() + n->Anc->Position.Y),
                           ToClient(GetLeftMargin() + n->Anc->Position.X, GetTopMargin() + n->Position.Y),
                           ToClient(GetLeftMargin() + n->Position.X, GetTopMargin() + n->Position.Y)};
  // Put back at the end, so that whatever is painted next does not inherit the dashed pen.
  const TTreePen Saved = FCanvas->Pen;
  FCanvas->Pen = TTreePen{psSolid, 1, clBlack, pecRound, pjsRound, pmNotXor};
  MPolyline(Elbow);
  FCanvas->Pen = TTreePen{psDash, 3, clBlack, pecRound, pjsRound, pmCopy};
  MPolyline(Elbow);
  FCanvas->Pen = Saved;
}

// Serves as the drawing's divergence time function, set in the constructor; an index without a
// node gives 0.
double TTreeEditDrawing::HeightAsDivergenceTime(int32_t Index) const {
  TpNode n = GetNode(Index);
  return n ? n->Height : 0.0;
}

}  // namespace zova
