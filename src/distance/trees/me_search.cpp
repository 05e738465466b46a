/*
 * Shortens a minimum-evolution tree by local rearrangements until a pass no longer helps, then can
 * collect further short trees in the list. MakeTree links the list's first tree into FNodes,
 * RunImprovementPasses tries the SearchDT moves around inner nodes not yet done, and
 * RunAlternativePass repeats them with losing candidates going to SaveTree. The SearchDT methods
 * give their pieces to a TLocalSearch, arrange them with Detach and Insert and offer each
 * candidate; Finish then puts the winner or the start back. ResetTree keeps FLength and the list's
 * first tree in step with FNodes.
 */
#include "distance/trees/me_search.h"

#include <array>
#include <cmath>
#include <initializer_list>
#include <memory>

#include "common/errors.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova {

// Named rather than anonymous: the local search class of TMETreeComputer
// holds these types.
namespace me_search_detail {

// A candidate counts as shorter only by at least this much.
constexpr double MinImprovement = 1e-14;
// Passes end when a whole pass shortened the exactly recomputed tree by less
// than this share: what is left is rounding noise of the cut sums, which could
// otherwise let two arrangements take turns forever.
constexpr double MinPassGain = 1e-12;

// The pointer fields of a few records, to put an arrangement back exactly.
struct TMENodeLinks {
  TpMENode Node = nullptr, Anc = nullptr, Sib = nullptr, Des1 = nullptr, Des2 = nullptr;
};

// Add does not check the count, so callers must stay within Capacity. TLocalSearch takes up to 3 +
// 4 joints + 9 branches = 16 records and RetrieveDT4Trees4 2 * 3 + 10 = 16. Adding a record twice
// is harmless, as both entries hold the same links.
template <size_t Capacity>
class TLinkSnapshot {
 public:
  void Clear() { FCount = 0; }
  void Add(TpMENode x) {
    if (x) FLinks[FCount++] = {x, x->anc, x->sib, x->des1, x->des2};
  }
  void Restore() const {
    for (size_t i = 0; i < FCount; ++i) {
      const TMENodeLinks& l = FLinks[i];
      l.Node->anc = l.Anc;
      l.Node->sib = l.Sib;
      l.Node->des1 = l.Des1;
      l.Node->des2 = l.Des2;
    }
  }

 private:
  std::array<TMENodeLinks, Capacity> FLinks{};
  size_t FCount = 0;
};

}  // namespace me_search_detail

using namespace me_search_detail;

// One search around one node: the candidates are arranged by the caller from
// the detached pieces; this keeps the start and the best arrangement, judges
// each candidate by the lengths of the named branches and puts the winner
// back. The named joints are the records whose member sets the moves change;
// they hang together below Top.
class TMETreeComputer::TLocalSearch {
 public:
  // Must be built before the first Detach and with current branch lengths, since the state found
  // here is what Finish falls back to.
  TLocalSearch(TMETreeComputer& Owner, TpMENode Top, std::initializer_list<TpMENode> Joints,
               std::initializer_list<TpMENode> Branches, bool NoSave)
      : FOwner(Owner), FTop(Top), FNoSave(NoSave) {
    for (TpMENode j : Joints) FJoints[FNoOfJoints++] = j;
    for (TpMENode b : Branches) FBranches[FNoOfBranches++] = b;
    Take(FStart);
    for (size_t i = 0; i < FNoOfBranches; ++i) {
      FStartLens[i] = FBranches[i]->blen;
      FCurSum += FStartLens[i];
    }
  }

  // The named branches' lengths in the arrangement now in place.
  double Evaluate() {
    // A branch whose four neighbouring subtrees keep their taxa keeps its length, so the
    // difference between two sums over the named branches is the change of the whole tree. The
    // lists must be rebuilt before BranchLength reads them.
    for (size_t i = 0; i < FNoOfJoints; ++i) FJoints[i]->members[0] = 0;
    FOwner.FNodes.RebuildBelow(FTop);
    double sum = 0.0;
    for (size_t i = 0; i < FNoOfBranches; ++i) {
      TpMENode b = FBranches[i];
      b->blen = FOwner.FNodes.BranchLength(b);
      sum += b->blen;
    }
    return sum;
  }

  // True when the evaluated arrangement shortens the tree; it is then the
  // best and the list's only tree.
  bool Offer(double Sum) {
    // Candidates compete with the best so far, not with the start. In a tree of length 10.0 whose
    // named branches sum to 3.0, a candidate of 2.8 sets FLength to 9.8, while one of 3.1 would be
    // saved as 10.1. Clearing done brings the next pass back to these records.
    if (FCurSum - Sum >= MinImprovement) {
      Take(FBest);
      for (size_t i = 0; i < FNoOfBranches; ++i) {
        FBestLens[i] = FBranches[i]->blen;
        FBranches[i]->done = false;
      }
      FOwner.FLength += Sum - FCurSum;
      FCurSum = Sum;
      FImproved = true;
      FOwner.ResetTree(FOwner.FLength);
      return true;
    }
    if (!FNoSave) FOwner.SaveTree(FOwner.FLength - FCurSum + Sum);
    return false;
  }

  double CurrentSum() const { return FCurSum; }

  // Puts the best arrangement (or the start) back with its lengths.
  bool Finish() {
    (FImproved ? FBest : FStart).Restore();
    // Pieces are still detached at this point, so the links are restored even without a gain.
    // Restore does not touch lists or cut sums, which are therefore rebuilt here.
    for (size_t i = 0; i < FNoOfJoints; ++i) FJoints[i]->members[0] = 0;
    FOwner.FNodes.RebuildBelow(FTop);
    const std::array<double, 9>& lens = FImproved ? FBestLens : FStartLens;
    for (size_t i = 0; i < FNoOfBranches; ++i) FBranches[i]->blen = lens[i];
    return FImproved;
  }

 private:
  // Every record a move can relink: the top, its children, the joints and
  // the roots of the moved and the target subtrees.
  void Take(TLinkSnapshot<16>& Snap) const {
    Snap.Clear();
    Snap.Add(FTop);
    Snap.Add(FTop->des1);
    Snap.Add(FTop->des2);
    for (size_t i = 0; i < FNoOfJoints; ++i) Snap.Add(FJoints[i]);
    for (size_t i = 0; i < FNoOfBranches; ++i) Snap.Add(FBranches[i]);
  }

  TMETreeComputer& FOwner;
  TpMENode FTop;
  bool FNoSave;
  std::array<TpMENode, 4> FJoints{};
  std::array<TpMENode, 9> FBranches{};
  size_t FNoOfJoints = 0, FNoOfBranches = 0;
  TLinkSnapshot<16> FStart, FBest;
  std::array<double, 9> FStartLens{}, FBestLens{};
  double FCurSum = 0.0;
  bool FImproved = false;
};

TMETreeComputer::TMETreeComputer(TTreeList* List, PDistanceMatrix* D)
    : TCustomTreeComputer(List->Items(0), D), FList(List), FNodes(List->Items(0)->NoOfOTUs()) {}

TMETreeComputer::~TMETreeComputer() = default;

// The order matters: SetSiblings needs the final rooting, and BuildAll needs a taxon, here n-1, as
// the root's des1.
void TMETreeComputer::InitNodes() {
  const int32_t n = NoOfOTUs();
  FTree = FList->Items(0);
  FNodes.Link(*FTree, 2 * n - 2);
  FNodes.Reroot(n - 1, nullptr);
  FNodes.SetSiblings();
  FNodes.BuildAll(*FD);
}

void TMETreeComputer::ResetTree(double Value) {
  if (FList->NoOfTrees() == 0) return;
  while (FList->NoOfTrees() > 1) FList->Delete(FList->NoOfTrees() - 1);
  FTree = FList->Items(0);
  FNodes.WriteTree(*FTree, Value);
  FLength = Value;
}

void TMETreeComputer::SaveTree(double Value) {
  const int32_t n = NoOfOTUs();
  auto tree = std::make_unique<TTreeData>(n, true, false, false);
  if (FList->NoOfTrees() > 0) {
    if (Value > (1 + Threshold) * FList->Items(0)->Value) return;
    if (FList->NoOfTrees() >= std::max(1, MaxNoOfTrees)) {
      if (Value >= FList->Items(FList->NoOfTrees() - 1)->Value) return;
      FList->Delete(FList->NoOfTrees() - 1);
    }
  }
  FNodes.WriteTree(*tree, Value);
  int32_t at = FList->NoOfTrees();
  while (at > 0 && FList->Items(at - 1)->Value > Value) --at;
  FList->Insert(at, std::move(tree));
  FTree = FList->Items(0);
}

// Replaces the running FLength, to which each gain was added, by a length computed afresh from the
// distances.
double TMETreeComputer::RebuildAll() {
  FNodes.BuildAll(*FD);
  const double length = FNodes.ComputeAllBranchLengths();
  ResetTree(length);
  return length;
}

int32_t TMETreeComputer::CountDone() {
  const int32_t n = NoOfOTUs();
  int32_t done = 0;
  for (int32_t j = n; j <= 2 * n - 3; ++j) done += FNodes.Node(j)->done;
  return done;
}

// Tries the two interchanges across the branch above P. Detaching C frees q and moves P up to g; q
// put above A then gives ((C, A), B), and above B gives ((C, B), A). A node right below the root
// has no grandparent and is left alone.
bool TMETreeComputer::SearchDT2Trees(TpMENode P, bool NoSave) {
  TpMENode q = P->anc;
  TpMENode g = q ? q->anc : nullptr;
  if (!g || P->isOTU) return false;
  TpMENode A = P->des1, B = P->des2, C = P->sib;
  TLocalSearch search(*this, g, {q, P}, {A, B, C, q, P}, NoSave);
  TMENodeSet::Detach(C);
  const TpMENode targets[2] = {A, B};
  for (int k = 0; k < 2; ++k) {
    TMENodeSet::Insert(q, C, targets[k]);
    const double sum = search.Evaluate();
    // A loser's excess length is kept for RetrieveDT4Trees4, which adds up two of them.
    if (!search.Offer(sum)) P->delta[k] = sum - search.CurrentSum();
    TMENodeSet::Detach(C);
  }
  return search.Finish();
}

// Five subtrees, A, B, C, D and the rest of the tree, can be joined in 15 ways. Ten are tried
// here; the other five are the start and the single interchanges at P and q, such as D on P after
// C on A, which belong to SearchDT2Trees.
bool TMETreeComputer::SearchDT4Trees1(TpMENode P, bool NoSave) {
  TpMENode q = P->anc;
  TpMENode g = q ? q->anc : nullptr;
  TpMENode gg = g ? g->anc : nullptr;
  if (!gg || P->isOTU) return false;
  TpMENode A = P->des1, B = P->des2, C = P->sib, D = q->sib;
  TLocalSearch search(*this, gg, {q, P, g}, {A, B, C, q, P, D, g}, NoSave);
  TMENodeSet::Detach(C);
  TMENodeSet::Detach(D);
  auto tryPair = [&](TpMENode T1, std::initializer_list<TpMENode> T2s) {
    TMENodeSet::Insert(q, C, T1);
    for (TpMENode t2 : T2s) {
      TMENodeSet::Insert(g, D, t2);
      search.Offer(search.Evaluate());
      TMENodeSet::Detach(D);
    }
    TMENodeSet::Detach(C);
  };
  tryPair(A, {A, B, C, q});
  tryPair(B, {A, B, C, q});
  tryPair(P, {A, B});
  return search.Finish();
}

bool TMETreeComputer::SearchDT4Trees2(TpMENode P, bool NoSave) {
  TpMENode t = P->anc;
  if (!t || P->isOTU || P->des1->isOTU || P->des2->isOTU) return false;
  TpMENode a = P->des1, b = P->des2;
  TpMENode A1 = a->des1, A2 = a->des2, B1 = b->des1, B2 = b->des2;
  TLocalSearch search(*this, t, {a, P, b}, {A1, A2, a, P, b, B1, B2}, NoSave);
  // After these two calls b holds B1 and P holds B2, yet below P carries B1 and b carries B2. That
  // works because Insert sets both children of a joint.
  TMENodeSet::Detach(B1);
  TMENodeSet::Detach(B2);
  auto tryPair = [&](TpMENode T1, std::initializer_list<TpMENode> T2s) {
    TMENodeSet::Insert(P, B1, T1);
    for (TpMENode t2 : T2s) {
      TMENodeSet::Insert(b, B2, t2);
      search.Offer(search.Evaluate());
      TMENodeSet::Detach(B2);
    }
    TMENodeSet::Detach(B1);
  };
  tryPair(A1, {A1, A2, a, P});
  tryPair(A2, {A1, A2, a, P});
  tryPair(a, {A1, A2});
  return search.Finish();
}

// Moves the subtree three branches up (E) down next to P's neighbours.
bool TMETreeComputer::SearchDT4Trees3Up(TpMENode P, bool NoSave) {
  TpMENode q = P->anc;
  TpMENode g = q ? q->anc : nullptr;
  TpMENode gg = g ? g->anc : nullptr;
  TpMENode ggg = gg ? gg->anc : nullptr;
  if (!ggg || P->isOTU) return false;
  TpMENode A = P->des1, B = P->des2, C = P->sib, D = q->sib, E = g->sib;
  TLocalSearch search(*this, ggg, {q, P, g, gg}, {A, B, C, q, P, D, g, E, gg}, NoSave);
  // Each of the 2 * 2 candidates combines an interchange at P (C next to A or B) with one at g (E
  // next to P or D).
  TMENodeSet::Detach(C);
  TMENodeSet::Detach(E);
  for (TpMENode t1 : {A, B}) {
    TMENodeSet::Insert(q, C, t1);
    for (TpMENode t2 : {P, D}) {
      TMENodeSet::Insert(gg, E, t2);
      search.Offer(search.Evaluate());
      TMENodeSet::Detach(E);
    }
    TMENodeSet::Detach(C);
  }
  return search.Finish();
}

// Moves P into the subtree of its parent's sibling D.
bool TMETreeComputer::SearchDT4Trees3Down(TpMENode P, bool NoSave) {
  TpMENode q = P->anc;
  TpMENode g = q ? q->anc : nullptr;
  TpMENode gg = g ? g->anc : nullptr;
  if (!gg || P->isOTU || q->sib->isOTU) return false;
  TpMENode A = P->des1, B = P->des2, C = P->sib, D = q->sib;
  TpMENode D1 = D->des1, D2 = D->des2;
  TLocalSearch search(*this, gg, {q, P, g, D}, {A, B, C, q, P, D1, D2, g, D}, NoSave);
  // C has to go first: q leaves with it and P then hangs below g, so detaching P frees g. In the
  // other order P would take q along.
  TMENodeSet::Detach(C);
  TMENodeSet::Detach(P);
  for (TpMENode t1 : {D1, D2}) {
    TMENodeSet::Insert(g, P, t1);
    for (TpMENode t2 : {A, B}) {
      TMENodeSet::Insert(q, C, t2);
      search.Offer(search.Evaluate());
      TMENodeSet::Detach(C);
    }
    TMENodeSet::Detach(P);
  }
  return search.Finish();
}

// Both searches run in any case, the second from the arrangement the first left.
bool TMETreeComputer::SearchDT4Trees3(TpMENode P, bool NoSave) {
  const bool up = SearchDT4Trees3Up(P, NoSave);
  const bool down = SearchDT4Trees3Down(P, NoSave);
  return up || down;
}

// Combines one interchange at E with one at Other and takes the sum of their deltas as the change
// in length. The early returns drop pairs that lie too close together for the deltas to add up.
void TMETreeComputer::RetrieveDT4Trees4(TpMENode E, TpMENode Other) {
  TpMENode qe = E->anc, qo = Other->anc;
  TpMENode ge = qe ? qe->anc : nullptr, go = qo ? qo->anc : nullptr;
  if (!ge || !go || E->isOTU || Other->isOTU || FList->NoOfTrees() == 0) return;
  if (Other == E->sib || Other == qe || Other == ge || Other == qe->sib) return;
  if (E == qo || E == go || E == qo->sib) return;
  auto gap = [this] { return FList->Items(FList->NoOfTrees() - 1)->Value - FList->Items(0)->Value; };
  const std::array<TpMENode, 10> branches = {E->des1, E->des2, E->sib, qe, E,
                                             Other->des1, Other->des2, Other->sib, qo, Other};
  // The interchange k at P (as in SearchDT2Trees), with its joints rebuilt.
  auto interchange = [this](TpMENode P, int k) {
    TpMENode q = P->anc, C = P->sib;
    const TpMENode target = k == 0 ? P->des1 : P->des2;
    TMENodeSet::Detach(C);
    TMENodeSet::Insert(q, C, target);
    q->members[0] = P->members[0] = 0;
    FNodes.RebuildBelow(q->anc);
  };
  for (int k = 0; k < 2; ++k)
    for (int l = 0; l < 2; ++l) {
      const double c = E->delta[k] + Other->delta[l];
      // With list lengths from 10.00 to 10.05, deltas 0.01 and 0.02 pass, while 0.03 and 0.04 do
      // not. A delta still at +inf fails too. The gap is read anew for each pair because SaveTree
      // can change the list.
      if (!(gap() - c >= MinImprovement)) continue;
      TLinkSnapshot<16> snap;
      for (TpMENode top : {ge, go}) {
        snap.Add(top);
        snap.Add(top->des1);
        snap.Add(top->des2);
      }
      std::array<double, 10> lens{};
      for (size_t i = 0; i < branches.size(); ++i) {
        snap.Add(branches[i]);
        lens[i] = branches[i]->blen;
      }
      interchange(E, k);
      interchange(Other, l);
      for (TpMENode b : branches) b->blen = FNodes.BranchLength(b);
      SaveTree(FLength + c);
      snap.Restore();
      // The joints form two groups, so the rebuild has to start from both grandparents.
      qe->members[0] = E->members[0] = qo->members[0] = Other->members[0] = 0;
      FNodes.RebuildBelow(ge);
      FNodes.RebuildBelow(go);
      for (size_t i = 0; i < branches.size(); ++i) branches[i]->blen = lens[i];
    }
}

bool TMETreeComputer::RunImprovementPasses(int32_t& DoneCount) {
  const int32_t n = NoOfOTUs();
  const int32_t inner = n - 2;
  double passStart = FLength;
  for (;;) {
    bool changed = false;
    for (int32_t j = n; j <= 2 * n - 3; ++j) {
      TpMENode node = FNodes.Node(j);
      if (node->done) continue;
      bool moved = SearchDT4Trees3(node, true);
      // The search stands left of ||, so it runs even when an earlier one has moved something.
      moved = SearchDT4Trees2(node, true) || moved;
      moved = SearchDT4Trees1(node, true) || moved;
      moved = SearchDT2Trees(node, true) || moved;
      node->done = !moved;
      changed = changed || moved;
      DoneCount = CountDone();
      const double share = inner > 0 ? static_cast<double>(DoneCount) / inner : 1.0;
      // With MaxProgress 100 and half the nodes done this gives 75 for a single tree, and about 50
      // when an alternative pass follows.
      const int32_t count = MaxNoOfTrees < 2 ? static_cast<int32_t>(MaxProgress() * share * 0.5 + MaxProgress() * 0.5)
                                             : static_cast<int32_t>(MaxProgress() * share / 3 + MaxProgress() / 3.0);
      if (ReportProgress("Searching ME Tree", count)) return true;
    }
    if (!changed || DoneCount == inner) return false;
    const double length = RebuildAll();
    // A tree of length 2.0 must lose at least 2e-12 in a pass to go on; below length 1.0 the bar
    // stays at 1e-12.
    if (length > passStart - MinPassGain * std::max(1.0, std::fabs(passStart))) return false;
    passStart = length;
  }
}

void TMETreeComputer::RunAlternativePass(int32_t DoneCount) {
  const int32_t n = NoOfOTUs();
  const double share = n > 2 ? static_cast<double>(DoneCount) / (n - 2) : 1.0;
  for (int32_t j = n; j <= 2 * n - 3; ++j) {
    TpMENode node = FNodes.Node(j);
    SearchDT2Trees(node, false);
    SearchDT4Trees1(node, false);
    SearchDT4Trees2(node, false);
    SearchDT4Trees3(node, false);
    // Taking k below j visits each pair once, after SearchDT2Trees has been run on both nodes in
    // this pass.
    for (int32_t k = n; k < j; ++k) RetrieveDT4Trees4(node, FNodes.Node(k));
    if (ReportProgress("Searching ME Tree",
                       static_cast<int32_t>(MaxProgress() * share / 3 + 2.0 * MaxProgress() / 3)))
      return;
  }
}

void TMETreeComputer::MakeTree() {
  if (UseInitialNJTree) {
    TNJTreeComputer nj(FList->Items(0), FD);
    nj.MakeTree();
  }
  try {
    InitNodes();
    ResetTree(FNodes.ComputeAllBranchLengths());
    int32_t done = 0;
    const bool stopped = RunImprovementPasses(done);
    // A stop needs no cleanup, as each gain was written to the list's first tree when it was
    // found.
    if (!stopped && MaxNoOfTrees > 1) RunAlternativePass(done);
  } catch (const std::exception&) {
    throw EZovaError("ME tree making failed.");
  }
}

void TMETreeComputer::ComputeBLens() {
  InitNodes();
  ResetTree(FNodes.ComputeAllBranchLengths());
}

// Tries taxon n-1 on every branch of the tree of the other taxa, which has 2n-5 branches, and
// leaves the list sorted by length. For n = 5 the loop skips 4 of the 9 records and tries 5.
// Rooting on taxon n-2 gives n-1 the grandparent that Detach needs.
void TMETreeComputer::SearchLastOTUPosition() {
  const int32_t n = NoOfOTUs();
  Threshold = 1000;
  MaxNoOfTrees = std::max(1, 2 * n - 5);
  FNodes.Link(*FList->Items(0), 2 * n - 2);
  FNodes.Reroot(n - 2, nullptr);
  FNodes.SetSiblings();
  // The first tree has been linked by now and can go. FTree must not keep pointing to it and stays
  // null until SaveTree sets it.
  FList->DeleteAll();
  FTree = nullptr;
  TpMENode added = FNodes.Node(n - 1);
  TpMENode joint = added->anc;
  for (int32_t x = 0; x <= 2 * n - 2; ++x) {
    TpMENode target = FNodes.Node(x);
    if (x == n - 1 || x == n - 2 || target == joint || target == FNodes.Root()) continue;
    ReportProgress("", 0);
    TMENodeSet::Detach(added);
    TMENodeSet::Insert(joint, added, target);
    FNodes.ClearDone();
    FNodes.SetSiblings();
    FNodes.BuildAll(*FD);
    SaveTree(FNodes.ComputeAllBranchLengths());
  }
  ReportProgress("", MaxProgress());
}

}  // namespace zova
