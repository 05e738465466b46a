/*
 * Searches for short parsimony trees by rearranging the surroundings of one internal node at a
 * time. Interchange takes each starting tree from the tree list, tries moves of distance 2, 4 and
 * 6 and scans again whenever a shorter tree appears. The derived searches fill the list first, by
 * random addition or by a bounded search through taxon additions. One tree is changed in place and
 * measured against FMinTreeLength, so a comparison either restores it or returns true with the
 * shorter tree left standing.
 */
#include "parsimony/cni_search.h"

#include <climits>
#include <cmath>
#include <initializer_list>

#include "common/errors.h"
#include "trees/splits.h"
#include "trees/tree_list.h"

namespace zova {

namespace {

bool IsInternal(const TParsNode* x, int32_t NoOfOTUs) { return x && x->Index >= NoOfOTUs; }

// The nodes that the rearrangements of distance 4 and 6 around an internal
// node p move: its ancestor A, A's ancestor G, G's ancestor H and H's K
// (null above the root), the siblings S of p, SA of A and SG of G, and p's
// two descendants C1 and C2 (also as the pair C).
struct TCniNeighbourhood {
  TParsNode *A, *G, *H, *K, *S, *SA, *SG, *C1, *C2;
  TParsNode* C[2];
};

// False, with nothing to move, for a tip, the root and the root's two children.
bool NeighbourhoodOf(TParsNode* p, int32_t NoOfOTUs, TCniNeighbourhood& N) {
  N.A = p->Anc;
  if (!N.A || !N.A->Anc || !IsInternal(p, NoOfOTUs)) return false;
  N.G = N.A->Anc;
  N.H = N.G->Anc;
  N.K = N.H ? N.H->Anc : nullptr;
  N.S = p->Sib;
  N.SA = N.A->Sib;
  N.SG = N.G->Sib;
  N.C1 = N.C[0] = p->Des1;
  N.C2 = N.C[1] = p->Des2;
  return true;
}

}  // namespace

// Level 3 gives distance 6 and so all three kinds of moves; level 0 gives none.
TCNISearch::TCNISearch(const TParsimMapRows& SeqData, TTreeList* TreeList, int32_t SearchLevel)
    : TParsimSearch(SeqData, TreeList), FMaxDistance(2 * SearchLevel) {}

TCNISearch::~TCNISearch() = default;

int32_t TCNISearch::CNITreeCount() const { return FInterchanging && FCNIPartitions ? FCNIPartitions->NoOfTrees() : -1; }

// Ties are saved but answer false so that the scan goes on; only a strictly shorter tree answers
// true, which makes the callers return without undoing their moves.
bool TCNISearch::Evaluate() {
  const int32_t L = CountTreeLength();
  ++NoOfTreesExamined;
  if (L == FMinTreeLength) SaveParsimonyTree();
  if (L < FMinTreeLength) {
    RenewParsimonyTree();
    return true;
  }
  return false;
}

// Short forms: Detach(X) takes X out with its ancestor; Via(X, Q, T) hangs X
// above T with the spare node Q.
#define Detach(X) RemoveNode(X)
#define Via(X, Q, T) InsertNode(Q, X, T)

bool TCNISearch::TryMoves(std::initializer_list<TMove> Moves) { return TryMoves(Moves.begin(), Moves.end()); }

// Nests the moves: each subtree visits its targets while the later moves run through theirs, so 2
// and 4 targets give 8 trees. The subtrees must be detached beforehand and are detached again on
// false; on true they stay where they are. A later move may target a node placed by an earlier
// one, so the order of the moves matters.
bool TCNISearch::TryMoves(const TMove* First, const TMove* Last) {
  if (First == Last) return Evaluate();
  for (TParsNode* T : First->Targets) {
    Via(First->Sub, First->Anc, T);
    if (TryMoves(First + 1, Last)) return true;
    Detach(First->Sub);
  }
  return false;
}

// Exchanges S with either child of p: ((C1,C2),S) becomes ((C1,S),C2) and ((C2,S),C1). S goes back
// above p if neither is shorter.
bool TCNISearch::CompareDT2Trees(TParsNode* p) {
  TParsNode* A = p->Anc;
  if (!A || !A->Anc) return false;
  TParsNode* S = p->Sib;
  if (p->Index < NoOfOTUs()) return false;
  TParsNode* const C[] = {p->Des1, p->Des2};
  Detach(S);
  if (TryMoves({{S, A, C}})) return true;
  Via(S, A, p);
  return false;
}

bool TCNISearch::CompareDT4Trees(TParsNode* p) {
  const int32_t n = NoOfOTUs();
  auto Internal = [n](const TParsNode* x) { return IsInternal(x, n); };
  TCniNeighbourhood Around;
  if (!NeighbourhoodOf(p, n, Around)) return false;
  auto& [A, G, H, K, S, SA, SG, C1, C2, C] = Around;
  // Block 1: both descendants of p internal.
  if (Internal(C1) && Internal(C2)) {
    TParsNode* const a[] = {C1->Des1, C1->Des2, C1, p};
    TParsNode* b1 = C2->Des1;
    TParsNode* b2 = C2->Des2;
    // Once b1 and b2 are out, C2 and p are both spare and either can carry either subtree. The
    // first call tries 2 x 4 = 8 trees, the second 2 more with b1 back above C1.
    Detach(b1);
    Detach(b2);
    if (TryMoves({{b1, p, std::span(a).first(2)}, {b2, C2, a}})) return true;
    Via(b1, p, C1);
    if (TryMoves({{b2, C2, std::span(a).first(2)}})) return true;
    Detach(b1);
    Via(b1, p, C1);
    Via(b2, C2, b1);
  }
  // Block 2: needs G and H.
  if (!H) return false;
  // With S and SA out, A and G are spare: 2 targets for S times 4 for SA give 8 trees, then 2 more
  // with S back above p.
  Detach(S);
  Detach(SA);
  TParsNode* const Targets2[] = {C1, C2, S, A};
  if (TryMoves({{S, A, C}, {SA, G, Targets2}})) return true;
  Via(S, A, p);
  if (TryMoves({{SA, G, C}})) return true;
  Detach(S);
  Via(S, A, p);
  Via(SA, G, A);
  // Block 3: needs K.
  if (K) {
    Detach(S);
    Detach(SG);
    TParsNode* const Targets3[] = {p, SA};
    if (TryMoves({{S, A, C}, {SG, H, Targets3}})) return true;
    Via(S, A, p);
    Via(SG, H, G);
  }
  // Block 4: the sibling of A internal.
  if (Internal(SA)) {
    TParsNode* const d[] = {SA->Des1, SA->Des2};
    Detach(S);
    // A left with S, so p now hangs from G and takes G out with it; this needs H, which the return
    // before block 2 ensures.
    Detach(p);
    if (TryMoves({{p, G, d}, {S, A, C}})) return true;
    Via(p, G, SA);
    Via(S, A, p);
  }
  return false;
}

bool TCNISearch::CompareDT6Trees(TParsNode* p) {
  const int32_t n = NoOfOTUs();
  auto Internal = [n](const TParsNode* x) { return IsInternal(x, n); };
  TCniNeighbourhood Around;
  if (!NeighbourhoodOf(p, n, Around)) return false;
  auto& [A, G, H, K, S, SA, SG, C1, C2, C] = Around;
  // Block 1.
  if (H && K) {
    Detach(SG);
    Detach(SA);
    Detach(S);
    // The order of this array counts, because its prefixes are used as target lists: SA and G come
    // last since they are targets for S only once SA is hung. The first call tries 2 x 5 x 7 = 70
    // trees, the second 4.
    TParsNode* const P7[] = {C1, C2, p, SG, H, SA, G};
    if (TryMoves({{SG, H, C}, {SA, G, std::span(P7).first(5)}, {S, A, P7}})) return true;
    Via(SG, H, p);
    if (TryMoves({{SA, G, C}, {S, A, std::span(P7).subspan(3, 2)}})) return true;
    Via(SA, G, p);
    Via(S, A, p);
  }
  // Block 2.
  if (H && Internal(SA)) {
    TParsNode* e1 = SA->Des1;
    TParsNode* e2 = SA->Des2;
    Detach(e1);
    Detach(e2);
    Detach(S);
    TParsNode* const P7[] = {C1, C2, p, G, e1, e2, SA};
    if (TryMoves({{e1, G, C}, {e2, SA, std::span(P7).first(4)}, {S, A, P7}})) return true;
    Via(e1, G, p);
    if (TryMoves({{e2, SA, C}, {S, A, P7}})) return true;
    Detach(e1);
    // The calls before this one never hang e2 on e1 itself; this one does, with S on e1 or e2,
    // giving 2 x 1 x 2 = 4 trees.
    if (TryMoves({{e1, G, C}, {e2, SA, std::span(P7).subspan(4, 1)}, {S, A, std::span(P7).subspan(4, 2)}})) return true;
    Via(e1, G, p);
    Via(e2, SA, e1);
    Via(S, A, p);
  }
  // Block 3.
  if (Internal(C1) && Internal(C2)) {
    TParsNode* b1 = C2->Des1;
    TParsNode* b2 = C2->Des2;
    TParsNode* const P6[] = {C1->Des1, C1->Des2, C1, S, A, p};
    Detach(S);
    Detach(b1);
    Detach(b2);
    const auto a = std::span(P6).first(2);
    const auto SandA = std::span(P6).subspan(3, 2);
    if (TryMoves({{S, A, a}, {b1, p, std::span(P6).first(5)}, {b2, C2, P6}})) return true;
    Via(S, A, C1);
    if (TryMoves({{b1, p, a}, {b2, C2, SandA}})) return true;
    if (TryMoves({{b1, p, SandA}, {b2, C2, a}})) return true;
    Via(b1, p, C1);
    Via(b2, C2, b1);
  }
  return false;
}

#undef Detach
#undef Via

bool TCNISearch::Search() {
  NoOfTreesExamined = 0;
  return Interchange();
}

bool TCNISearch::Interchange() {
  const int32_t n = NoOfOTUs();
  FCNIPartitions = std::make_unique<TPartitionList>(n, 1000, false, false);
  // The starting trees are moved out because the tree list now collects the shortest trees of one
  // start at a time.
  TTreeList InitialTrees;
  while (TreeList().NoOfTrees() > 0) InitialTrees.Add(TreeList().Remove(0));
  const int32_t m = InitialTrees.NoOfTrees();
  FInterchanging = true;
  for (int32_t t = 0; t < m; ++t) {
    LoadTreeData(*InitialTrees.Items(t));
    const int32_t L = CountTreeLength();
    if (t == 0) {
      FMinTreeLength = L;
      SaveParsimonyTree();
    } else if (L < FMinTreeLength) {
      RenewParsimonyTree();
    } else if (L == FMinTreeLength) {
      SaveParsimonyTree();
    }
    // A longer starting tree is not saved, yet it is still rearranged below, since trees as short
    // as the best may lie near it.
    ++NoOfTreesExamined;
    bool Restart = true;
    while (Restart && !IsTerminated()) {
      Restart = false;
      for (int32_t j = n; j <= 2 * n - 3 && !IsTerminated(); ++j) {
        TParsNode* p = Node(j);
        bool Shorter = false;
        if (FMaxDistance >= 2) Shorter = CompareDT2Trees(p);
        if (!Shorter && FMaxDistance >= 4) Shorter = CompareDT4Trees(p);
        if (!Shorter && FMaxDistance >= 6) Shorter = CompareDT6Trees(p);
        // Each start covers an equal share: with n = 10 and 4 starts, node 17 of the second start
        // gives (1 + 7/7) / 4, or 50 percent. The max avoids dividing by zero for 3 taxa.
        ReportProgress(static_cast<int32_t>((t + static_cast<double>(j - n) / std::max(1, n - 3)) / m * 100.0));
        if (Shorter) {
          // Trees gathered from earlier starts are longer than the one just found, so they no
          // longer belong in the result.
          FCNIPartitions->Reset();
          Restart = true;
          break;
        }
      }
    }
    if (IsTerminated()) break;
    if (TreeList().NoOfTrees() > 0) {
      FCNIPartitions->AddTreeList(TreeList(), true);
      TreeList().DeleteAll();
    }
  }
  FCNIPartitions->ExtractTreeList(TreeList());
  TreeList().SetIsStats(false);
  for (int32_t i = 0; i < TreeList().NoOfTrees(); ++i) TreeList().Items(i)->Freq = 1.0;
  FInterchanging = false;
  FCNIPartitions.reset();
  return !IsTerminated();
}

// ---- random addition ----

TRBA_CNISearch::TRBA_CNISearch(const TParsimMapRows& SeqData, TTreeList* TreeList, int32_t SearchLevel,
                               int32_t InitTrees)
    : TCNISearch(SeqData, TreeList, SearchLevel), NoOfInitTrees(InitTrees) {}

int32_t TRBA_CNISearch::GetNoOfTrees() const {
  const int32_t k = CNITreeCount();
  return k >= 0 ? k : 0;
}

// Shuffles the taxon order, then hangs each further taxon on the branch that gives the shortest
// tree; the first of equally good branches wins.
int32_t TRBA_CNISearch::MakeRandomAdditionTree() {
  const int32_t n = NoOfOTUs();
  TGeneralRandom& Rng = Random ? *Random : OwnRandom();
  for (int32_t i = n - 1; i >= 1; --i) SwapPositions(i, std::uniform_int_distribution<int32_t>(0, i)(Rng));
  InitTree();
  for (int32_t i = 3; i < n; ++i) {
    int32_t Best = INT32_MAX;
    TParsNode* BestT = nullptr;
    ForEachBranch(i, Pos(i), [&](int32_t L, TParsNode* T) {
      if (L < Best) {
        Best = L;
        BestT = T;
      }
    });
    // Each position has its own joining node: with n = 10, position 3 uses node 11 and position 9
    // uses node 17.
    InsertNode(Node(n + i - 2), Pos(i), BestT);
  }
  return CountTreeLength();
}

bool TRBA_CNISearch::Search() {
  const int32_t n = NoOfOTUs();
  NoOfTreesExamined = 0;
  TreeList().DeleteAll();
  int32_t Best = 0;
  for (int32_t r = 0; r < std::max(1, NoOfInitTrees); ++r) {
    RepIndex = r;
    FMinTreeLength = MakeRandomAdditionTree();
    if (TreeList().NoOfTrees() == 0) {
      SaveParsimonyTree();
      Best = FMinTreeLength;
    } else if (GetTreeLength() < static_cast<int32_t>(std::lround(TreeList().Items(0)->Value))) {
      // Only a strictly shorter tree gets here, so ties with the kept tree are dropped. The kept
      // tree's Value serves as the yardstick because FMinTreeLength is overwritten in each round.
      RenewParsimonyTree();
      Best = FMinTreeLength;
    }
    if (IsTerminated()) break;
  }
  // The bound is the best tree kept, not the last one built.
  FMinTreeLength = Best;
  TPartitionList Distinct(n, std::max(1, NoOfInitTrees), false, false);
  Distinct.AddTreeList(TreeList(), true);
  Distinct.ExtractTreeList(TreeList());
  if (MaxDistance() > 0 && !IsTerminated()) return Interchange();
  return !IsTerminated();
}

// ---- min-mini ----

TMiniMini_CNISearch::TMiniMini_CNISearch(const TParsimMapRows& SeqData, TTreeList* TreeList, int32_t SearchLevel,
                                         int32_t Factor)
    : TCNISearch(SeqData, TreeList, SearchLevel), SearchFactor(Factor) {}

int32_t TMiniMini_CNISearch::GetNoOfTrees() const {
  const int32_t k = CNITreeCount();
  return k >= 0 ? k : const_cast<TMiniMini_CNISearch*>(this)->TreeList().NoOfTrees();
}

// Lowers each bound to the best length less the steps that the taxa after position i must still
// add, and never raises one. With a best length of 100 and 12 such steps, a bound of 90 becomes 88
// while 85 stays. SetSCD must have run first.
void TMiniMini_CNISearch::TightenBounds() {
  for (int32_t i = 3; i < NoOfOTUs(); ++i)
    FMiniMiniBounds[static_cast<size_t>(i)] =
        std::min(FMiniMiniBounds[static_cast<size_t>(i)], FMinTreeLength - SCD()[static_cast<size_t>(i)]);
}

bool TMiniMini_CNISearch::Search() {
  if (NoOfInfoSites() == 0) throw EZovaError("There are no parsimony informative sites");
  const int32_t n = NoOfOTUs();
  NoOfTreesExamined = 0;
  FStopped = false;
  TreeList().DeleteAll();
  SelectFurthestSequence();
  InitTree();
  std::vector<int32_t> StepBest;
  const int32_t StartLength = StepwiseAddition(false, &StepBest);
  // Stopped while the starting tree was built: no tree is complete, so no length is stated.
  if (StartLength == NoTree) return false;
  FMinTreeLength = StartLength;
  SaveParsimonyTree();
  // A stop that comes once the starting tree is whole keeps that tree.
  if (IsTerminated()) return false;
  FMiniMiniBounds.assign(static_cast<size_t>(n), 0);
  // SearchFactor is the slack over the stepwise tree: a step length of 40 with factor 2 admits
  // partial trees up to 42. A shorter tree whose early stages exceed this is missed.
  for (int32_t i = 3; i < n; ++i)
    FMiniMiniBounds[static_cast<size_t>(i)] = StepBest[static_cast<size_t>(i)] + SearchFactor;
  SetSCD();
  TightenBounds();
  ReportProgress(0);
  InitTree();
  FDepth5 = 0;
  SearchMiniMini(3);
  ReportProgress(100);
  FMiniMiniBounds.clear();
  if (MaxDistance() >= 1 && !IsTerminated()) return Interchange();
  return !IsTerminated();
}

// Tries the taxon at position d on each branch and goes deeper only within the bound for d. The
// taxon is removed before the next branch and before a stop returns, so the caller finds its tree
// unchanged.
void TMiniMini_CNISearch::SearchMiniMini(int32_t d) {
  const int32_t n = NoOfOTUs();
  if (++NoOfVisits % 10000 == 0) ReportProgress(Progress);
  TParsNode* X = Pos(d);
  TParsNode* Q = Node(n + d - 2);
  for (int32_t k = 0; k < NoOfBranches(d); ++k) {
    InsertNode(Q, X, Branch(d, k));
    const int32_t L = CountTreeLength();
    ++NoOfTreesExamined;
    if (d == n - 1) {
      if (L < FMinTreeLength) {
        FMinTreeLength = L;
        // Must follow the new FMinTreeLength, from which the bounds are computed; the rest of the
        // recursion then prunes harder.
        TightenBounds();
        RenewParsimonyTree();
      } else if (L == FMinTreeLength) {
        SaveParsimonyTree();
      }
    } else if (L <= FMiniMiniBounds[static_cast<size_t>(d)]) {
      SearchMiniMini(d + 1);
    }
    RemoveNode(X);
    // Six taxa have 3 x 5 x 7 = 105 trees, so 21 of them handled shows 20 percent. Branches pruned
    // at positions 3 and 4 are not counted.
    if (d == 5) Progress = static_cast<int32_t>(++FDepth5 * 100 / 105);
    if (IsTerminated()) return;
  }
}

}  // namespace zova
