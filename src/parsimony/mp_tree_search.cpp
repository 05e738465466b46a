// TMPTree: starting trees by stepwise addition and the SPR/TBR search.
//
// A rearrangement prunes the sibling S of a node P (S leaves with its
// connecting node Q, P takes Q's place) and regrafts it on a branch near P.
// Its length is computed exactly without touching the tree: with the tree R
// left after the prune rooted on the target branch, the new length is
//   outer length of the branch in R + subtree length below it + length of S
//   + steps(S, lower end) + steps(Fitch(S, lower end), upper side),
// where the sets and lengths of R differ from the real tree's only along the
// path between the target and G (Q's former ancestor); they are recomputed
// level by level into scratch buffers as the neighbourhood is walked, and
// everything above that path comes from the real tree's outer values.
// Under TBR the moved subtree is also rerooted within its own neighbourhood;
// its rerooted root sets are computed once per P.

#include <climits>
#include <cmath>

#include "common/errors.h"
#include "parsimony/mp_tree.h"
#include "trees/splits.h"
#include "trees/tree_list.h"

namespace zova {

// ---- settings ----

void TMPTree::SetMaxNoOfTrees(int32_t N) {
  if (N == 0) return;
  // The limit is kept here because Run passes it to the list again after its reset; handing it
  // over at once also covers a direct call of MakeInitialTree.
  FMaxNoOfTrees = N;
  FKeptTrees->SetMaxNoOfTrees(N);
}

void TMPTree::SetNoOfInitTrees(int32_t N) {
  if (N != 0) FNoOfInitTrees = N;
}

// ---- starting trees ----

std::vector<int32_t> TMPTree::AdditionOrder(int32_t Start, int32_t Stride) {
  const int32_t n = FNoOfSeqs;
  std::vector<int32_t> Order;
  Order.reserve(static_cast<size_t>(n));
  if (RandomAddition) {
    for (int32_t i = 0; i < n; ++i) Order.push_back(i);
    // Entry i is the partner of position i, so a table shorter than n is refused before anything
    // is read; entry 0 is never used.
    if (!RandomSwaps.empty() && static_cast<int32_t>(RandomSwaps.size()) < n)
      throw EZovaError("Random addition: " + std::to_string(RandomSwaps.size()) + " preset swaps for " +
                       std::to_string(n) + " taxa");
    TGeneralRandom& Rng = Random ? *Random : FOwnRandom;
    // Fisher-Yates from the top: position i swaps with a partner in 0..i, so a position already
    // passed is never disturbed. A preset partner above i would break that, hence the range check.
    // Start and Stride play no part in a random order.
    for (int32_t i = n - 1; i >= 1; --i) {
      int32_t j;
      if (!RandomSwaps.empty()) {
        j = RandomSwaps[static_cast<size_t>(i)];
        if (j < 0 || j > i)
          throw EZovaError("Random addition: preset swap " + std::to_string(j) + " at position " + std::to_string(i) +
                           " is out of range");
      } else {
        j = static_cast<int32_t>(std::uniform_int_distribution<int32_t>(0, i)(Rng));
      }
      std::swap(Order[static_cast<size_t>(i)], Order[static_cast<size_t>(j)]);
    }
    return Order;
  }
  // Takes the taxa by residue class, beginning with class Start, so each taxon occurs exactly
  // once. With n = 7, Start = 1 and Stride = 3 the order is 1, 4, 2, 5, 0, 3, 6; Stride 1 gives
  // the input order.
  for (int32_t k = 0; k < Stride; ++k)
    for (int32_t Pos = (Start + k) % Stride; Pos < n; Pos += Stride) Order.push_back(Pos);
  return Order;
}

int32_t TMPTree::AddTaxaStepwise(int32_t Start, int32_t Stride) {
  const int32_t n = FNoOfSeqs;
  const std::vector<int32_t> Order = AdditionOrder(Start, Stride);
  // Links of the previous tree must go first: internal nodes not yet grafted have to look
  // unattached while the tree grows.
  for (auto& N : FNodes) {
    N.Anc = nullptr;
    if (N.Index >= n) N.Des1 = N.Des2 = nullptr;
  }
  TMPTreeNode* R = Root();
  TMPTreeNode* First = Node(n);
  // The only unrooted tree of three taxa, with the first taxon directly below the root and the
  // other two below node n.
  R->Des1 = Node(Order[0]);
  R->Des2 = First;
  First->Des1 = Node(Order[1]);
  First->Des2 = Node(Order[2]);
  R->Des1->Anc = R;
  First->Anc = R;
  First->Des1->Anc = First;
  First->Des2->Anc = First;
  for (auto& N : FNodes) N.SubtreeLen = 0;
  for (int32_t m = 3; m < n; ++m) {
    // Asked once per added taxon. A stop leaves a partial tree in the nodes, so the caller must
    // not store it.
    if (CheckCancelFunc && CheckCancelFunc(FInitPercent, ProgressMessage)) {
      FInitStopped = true;
      return -1;
    }
    // Every graft changes the sets around it, so both passes are repeated before the next taxon is
    // tried; Try reads their outer values.
    const int32_t L = CountTreeLength();
    // With m taxa placed, nodes n..n+m-3 are in use, so n+m-2 is the next free one. For n = 5 the
    // additions take nodes 6 and 7, and the root stays node 8.
    TMPTreeNode* NewNode = Node(n + m - 2);
    TMPTreeNode* Taxon = Node(Order[static_cast<size_t>(m)]);
    int32_t Best = INT_MAX;
    TMPTreeNode* BestT = nullptr;
    auto Try = [&](TMPTreeNode* t) {
      // Both sides of the branch keep their lengths; Join adds the steps of connecting the taxon
      // with them. On equal lengths the branch tried first wins.
      const int32_t Len = t->UpLen() + t->SubtreeLen + Join(Taxon->States, t->States, t->UpStates());
      if (Len < Best) {
        Best = Len;
        BestT = t;
      }
      // L is the length before the addition. No tree with one more taxon can be shorter, so a
      // branch reaching L ends the scan.
      return Len == L;
    };
    bool Free = false;
    // Starts at 1 because the two branches below the root are one unrooted branch, which the loop
    // over internal nodes covers through the root's other child.
    for (int32_t k = 1; k < m && !Free; ++k) Free = Try(Node(Order[static_cast<size_t>(k)]));
    for (int32_t k = n; k <= n + m - 3 && !Free; ++k) Free = Try(Node(k));
    GraftSubtree(NewNode, Taxon, BestT);
  }
  return CountTreeLength();
}

void TMPTree::StoreStartTree(std::unique_ptr<TTreeData> Tree, TTreeList& Temp) {
  ExportTopology(*Tree);
  Tree->Freq = 1.0;
  Tree->Value = Root()->SubtreeLen + FNoOfSingletons;
  const int32_t V = static_cast<int32_t>(std::lround(Tree->Value));
  // A shorter starting tree empties the kept list. While the list is empty GetTreeLength answers
  // with this tree's own length, so the test below lets the first tree in.
  if (FKeptTrees->NoOfTrees() > 0 && V < GetTreeLength()) FKeptTrees->Reset();
  const bool Full = FKeptTrees->NoOfTrees() >= FKeptTrees->MaxNoOfTrees();
  if (!Full && (FKeepMaxNoOfTrees || GetTreeLength() >= V)) FKeptTrees->AddTreeData(*Tree, true);
  // Ownership passes to Temp here, so the tree must be offered to the kept list before this.
  Temp.Add(std::move(Tree));
}

void TMPTree::MakeInitialTree() {
  const int32_t n = FNoOfSeqs;
  // Strides 1..n-1 offer 1 + 2 + ... + (n-1) combinations of Start and Stride, for example 10 for
  // n = 5. The product is formed in 64 bits because it can exceed 32.
  const int64_t MaxTrees = static_cast<int64_t>(n) * (n - 1) / 2;
  if (MaxTrees < FNoOfInitTrees) FNoOfInitTrees = static_cast<int32_t>(MaxTrees);
  if (FNoOfInitTrees < 1) FNoOfInitTrees = 1;
  FInitTreeList->DeleteAll();
  FInitStopped = false;
  TTreeList Temp;
  int32_t Built = 0;
  // Stride s offers starts 0..s-1, so four trees use (start 0, stride 1), (0, 2), (1, 2) and (0,
  // 3).
  for (int32_t Stride = 1; Built < FNoOfInitTrees; ++Stride)
    for (int32_t Start = 0; Start < Stride && Built < FNoOfInitTrees; ++Start) {
      auto Tree = std::make_unique<TTreeData>(n, false, false, false);
      FInitPercent = static_cast<int32_t>(std::lround(10.0 * Built / FNoOfInitTrees));
      // A stop returns before InitTreeList is filled; trees already offered to the kept list stay
      // there.
      if (AddTaxaStepwise(Start, Stride) < 0) return;
      StoreStartTree(std::move(Tree), Temp);
      ++Built;
      if (CheckCancelFunc &&
          CheckCancelFunc(static_cast<int32_t>(std::lround(10.0 * Built / FNoOfInitTrees)), ProgressMessage)) {
        FInitStopped = true;
        return;
      }
    }
  // Different addition orders can end in the same topology. Distinct filters the repeats, so
  // InitTreeList may hold fewer trees than requested; clones are needed because Temp dies with
  // this call.
  TPartitionList Distinct(n, 10 * FNoOfInitTrees, false, false);
  for (int32_t i = 0; i < Temp.NoOfTrees() && FInitTreeList->NoOfTrees() < FNoOfInitTrees; ++i) {
    auto& Tree = *Temp.Items(i);
    if (Distinct.AddTreeData(Tree, true)) FInitTreeList->Add(Temp.Items(i)->Clone());
  }
}

void TMPTree::StoreCurrentTree() {
  ++FNoOfTreesSearched;
  const int32_t L = Root()->SubtreeLen + FNoOfSingletons;
  // With nothing kept, T equals L, so neither length test applies and the tree is added.
  // Otherwise, without FKeepMaxNoOfTrees and with 100 kept, 101 is dropped, 100 is added if there
  // is room, and 98 first empties the list.
  const int32_t T = GetTreeLength();
  const bool Full = FKeptTrees->NoOfTrees() >= FKeptTrees->MaxNoOfTrees();
  if (!FKeepMaxNoOfTrees && L > T) return;
  if (L == T && Full) return;
  auto Tree = std::make_unique<TTreeData>(FNoOfSeqs, false, false, false);
  ExportTopology(*Tree);
  Tree->Value = L;
  Tree->Freq = 1.0;
  if (L < T && !FKeepMaxNoOfTrees) {
    FKeptTrees->Reset();
  } else if (L > T && Full) {
    // Reached only with FKeepMaxNoOfTrees, since otherwise a longer tree has already returned; one
    // tree longer than L makes room.
    const int32_t i = FKeptTrees->FindTreeWithValueGreaterThan(L);
    if (i >= 0) FKeptTrees->RemoveTree(i);
  }
  FKeptTrees->AddTreeData(*Tree, true);
}

void TMPTree::LoadStartTree(int32_t i) {
  LoadTopology(*FInitTreeList->Items(i));
  // Puts taxon 0 directly below the root. LoadTopology counts nothing and rerooting leaves values
  // stale, so the count must come before the tree is stored.
  RerootSubtree(Root(), Node(0));
  CountTreeLength();
  StoreCurrentTree();
}

// ---- the rearrangement search ----

class TMPTreeSearcher {
 public:
  explicit TMPTreeSearcher(TMPTree& Tree) : T(Tree), n(Tree.FNoOfSeqs), W(static_cast<size_t>(Tree.BlockWords())) {
    const int32_t L = std::max(T.SearchLevel, 1);
    // The walk writes levels up to SearchLevel + 1, and at least level 2, which this size covers.
    // SearchLevel is read again during the walk, so it must not grow while the searcher is in use.
    Levels = L + 3;
    FDown.Resize(W * 2 * static_cast<size_t>(Levels));
    FDownLen.assign(static_cast<size_t>(2 * Levels), 0);
    FChain.Resize(W * static_cast<size_t>(Levels));
    FUpV.Resize(W);
    FUpX.Resize(W * 2 * static_cast<size_t>(Levels));
  }

  bool Run() {
    T.FKeptTrees->Reset();
    T.FKeptTrees->SetMaxNoOfTrees(T.FMaxNoOfTrees);
    T.MakeInitialTree();
    // A stop during the starting trees skips the search, but the partition summary is still built.
    FCancel = T.FInitStopped;
    for (int32_t i = 0; i < T.FInitTreeList->NoOfTrees() && !FCancel; ++i) {
      FSettled = FMaxSettled = 0;
      for (auto& N : T.FNodes) N.Settled = false;
      FCurInit = i;
      T.LoadStartTree(i);
      bool Done;
      // A move is accepted only if it shortens the tree, so the rounds end; the last one finds no
      // better tree for any node.
      do Done = SearchRound();
      while (!Done && !FCancel);
    }
    T.FKeptTrees->BuildPartitionsSummary(1, 0.5);
    return !FCancel;
  }

 private:
  uint64_t* DownBuf(int32_t Level, int32_t Slot) { return FDown.Data() + W * static_cast<size_t>(2 * Level + Slot); }
  int32_t& DownLen(int32_t Level, int32_t Slot) { return FDownLen[static_cast<size_t>(2 * Level + Slot)]; }
  uint64_t* ChainBuf(int32_t Level) { return FChain.Data() + W * static_cast<size_t>(Level); }
  uint64_t* UpXBuf(int32_t Level, int32_t Slot) { return FUpX.Data() + W * static_cast<size_t>(2 * Level + Slot); }
  TMPTreeNode* Root() { return T.Root(); }

  bool SearchRound() {
    bool Improved = false;
    for (int32_t i = 0; i <= 2 * n - 3 && !FCancel; ++i) {
      TMPTreeNode* Nd = T.Node(i);
      // A rearrangement needs a grandparent G, which a node directly below the root lacks. Links
      // change during the round, so this is tested on the current tree.
      if (!Nd->Anc || Nd->Anc == Root()) continue;
      if (TryRearrangements(Nd)) Improved = true;
    }
    return !Improved;
  }

  // The rerooted root sets of the moved subtree (entry 0: as it is).
  void PrepareReroots() {
    FRerootNodes.clear();
    // Entry 0 must be S itself: ApplyBestMove takes S as the sign that no rerooting is needed.
    AddReroot(S, S->States);
    if (T.SearchMethod != TSearchMethod::TBR || S->GetOTU()) return;
    // A subtree of two taxa has a single branch, so no other root position exists.
    if (S->Des1->GetOTU() && S->Des2->GetOTU()) return;
    // The children of S are not added themselves: rooting on the branch above either one is the
    // present root.
    RerootExplore(S->Des1, S->Des2->States, 1);
    RerootExplore(S->Des2, S->Des1->States, 1);
  }

  void AddReroot(TMPTreeNode* Y, const uint64_t* Sets) {
    const size_t k = FRerootNodes.size();
    // FRerootSets only grows, and FRerootNodes.size() tells how many entries are valid. Resizing
    // may move the data, so Sets must not point into it.
    if (FRerootSets.size() < (k + 1) * W) FRerootSets.resize((k + 1) * W * 2);
    std::copy_n(Sets, W, FRerootSets.data() + k * W);
    FRerootNodes.push_back(Y);
  }

  void RerootExplore(TMPTreeNode* c, const uint64_t* UpC, int32_t Level) {
    if (Level > T.SearchLevel || c->GetOTU()) return;
    TMPTreeNode* Kids[2] = {c->Des1, c->Des2};
    for (int k = 0; k < 2; ++k) {
      uint64_t* Up = UpXBuf(Level, k);
      // Up is what the kid sees of the moved subtree through c: the sets above c joined with the
      // other kid. Joining it with the kid's own sets gives the root sets on that branch. Deeper
      // calls write only deeper levels, so both slots survive the recursion.
      T.Fitch(Up, UpC, Kids[1 - k]->States);
      T.Fitch(FScratch(), Kids[k]->States, Up);
      AddReroot(Kids[k], FScratch());
    }
    for (int k = 0; k < 2; ++k) RerootExplore(Kids[k], UpXBuf(Level, k), Level + 1);
  }

  uint64_t* FScratch() {
    if (FScratchBuf.Size() < W) FScratchBuf.Resize(W);
    return FScratchBuf.Data();
  }

  // Tries S on the branch above b; true when shorter than the best so far.
  bool Evaluate(TMPTreeNode* b, const uint64_t* DownB, int32_t SubLenB, const uint64_t* UpB, int32_t OuterLenB) {
    // One S length serves every rerooting, because the Fitch length does not depend on the root
    // position. Join can only add to this base: with 40 + 25 + 10 and a best of 75, no join is
    // needed.
    const int32_t Base = OuterLenB + SubLenB + S->SubtreeLen;
    if (Base >= FBestLen) return false;
    bool Shorter = false;
    for (size_t e = 0; e < FRerootNodes.size(); ++e) {
      const int32_t Len = Base + T.Join(FRerootSets.data() + e * W, DownB, UpB);
      if (Len < FBestLen) {
        FBestLen = Len;
        FBestTarget = b;
        FBestReroot = FRerootNodes[e];
        FFound = true;
        Shorter = true;
      }
    }
    return Shorter;
  }

  void AfterPair(bool Shorter) {
    if (Shorter) {
      // These nodes surround a place that can still improve, so they no longer count as finished.
      for (TMPTreeNode* x : {P, Q, G, S})
        if (x->Settled) {
          x->Settled = false;
          --FSettled;
        }
    }
    // The maximum keeps the reported percent from falling when nodes become unsettled. The search
    // reports from 10 upward: with one starting tree, n = 10 and 9 settled nodes, 9 / 17 of 90
    // rounds to 48, giving 58.
    FMaxSettled = std::max(FMaxSettled, FSettled);
    if (T.CheckCancelFunc) {
      const double Frac = (FCurInit + static_cast<double>(FMaxSettled) / std::max(1, 2 * n - 3)) /
                          std::max(1, T.FNoOfInitTrees);
      // Only sets the flag: the walk around the current P still finishes and its best move is
      // applied before SearchRound stops.
      if (T.CheckCancelFunc(static_cast<int32_t>(std::lround(Frac * 90.0)) + 10, T.ProgressMessage)) FCancel = true;
    }
  }

  // Both branches below x (an internal node whose upper side is Up/OuterLen in R).
  void TryDownPair(TMPTreeNode* x, const uint64_t* Up, int32_t OuterLen, int32_t Level) {
    TMPTreeNode* Kids[2] = {x->Des1, x->Des2};
    bool Shorter = false;
    for (int k = 0; k < 2; ++k) {
      TMPTreeNode* c = Kids[k];
      TMPTreeNode* Sib = Kids[1 - k];
      uint64_t* UpC = DownBuf(Level, k);
      // What lies above c in R is the part above x plus the sibling. With 30 outside, 8 in the
      // sibling and 2 steps to join them, the length is 40.
      DownLen(Level, k) = OuterLen + Sib->SubtreeLen + T.Fitch(UpC, Up, Sib->States);
      Shorter |= Evaluate(c, c->States, c->SubtreeLen, UpC, DownLen(Level, k));
    }
    AfterPair(Shorter);
  }

  void ExploreDownward(TMPTreeNode* x, int32_t Level) {
    if (Level > T.SearchLevel) return;
    TMPTreeNode* Kids[2] = {x->Des1, x->Des2};
    for (int k = 0; k < 2; ++k) {
      if (Kids[k]->GetOTU()) continue;
      // Relies on the TryDownPair call for x having just filled both slots of Level. The recursion
      // writes deeper levels only, so the second kid's slot is still valid after the first kid's
      // walk.
      TryDownPair(Kids[k], DownBuf(Level, k), DownLen(Level, k), Level + 1);
      ExploreDownward(Kids[k], Level + 1);
    }
  }

  bool TryRearrangements(TMPTreeNode* Pn) {
    P = Pn;
    Q = P->Anc;
    G = Q->Anc;
    S = Q->Des1 == P ? Q->Des2 : Q->Des1;
    // Starting from the present length with strict comparisons means that a tree of equal length
    // is never moved to.
    FBestLen = Root()->SubtreeLen;
    FFound = false;
    PrepareReroots();
    // Downward: branches inside P's subtree; above P the tree R is G's outer side.
    if (!P->GetOTU()) {
      // P takes Q's place in R, so what lay above Q now lies above P, unchanged by the prune.
      const uint64_t* UpP = G->Des1 == Q ? G->OuterStates1 : G->OuterStates2;
      const int32_t OuterP = G->Des1 == Q ? G->OuterLen1 : G->OuterLen2;
      TryDownPair(P, UpP, OuterP, 2);
      ExploreDownward(P, 2);
    }
    // Upward: the nodes above Q, with their down sets in R recomputed.
    TMPTreeNode* U = G;
    TMPTreeNode* PathChild = Q;  // U's child towards P in the real tree
    const uint64_t* DownCC = P->States;
    int32_t SubCC = P->SubtreeLen;
    // Stops at the root, which has no branch above it. If G is the root, only the downward part
    // runs.
    for (int32_t Level = 2; U->Anc && Level <= T.SearchLevel; ++Level) {
      TMPTreeNode* V = U->Des1 == PathChild ? U->Des2 : U->Des1;
      uint64_t* DownU = ChainBuf(Level);
      // Sets and length of U once S has gone. The next level reads this buffer while writing its
      // own, so each level has a separate one.
      const int32_t SubU = SubCC + V->SubtreeLen + T.Fitch(DownU, DownCC, V->States);
      const uint64_t* UpU = U->UpStates();
      const int32_t OuterU = U->UpLen();
      // The rest of R seen from V: the part above U joined with the path side. One buffer is
      // enough, as TryDownPair derives the level buffers from it before U moves up.
      const int32_t OuterV = OuterU + SubCC + T.Fitch(FUpV.Data(), UpU, DownCC);
      // At level 2 these targets would give ((P,V),S) and ((S,V),P). Without rerooting, the same
      // trees arise when Q is tried as P and V is grafted above P or S.
      if (Level >= 3) {
        bool Shorter = Evaluate(U, DownU, SubU, UpU, OuterU);
        Shorter |= Evaluate(V, V->States, V->SubtreeLen, FUpV.Data(), OuterV);
        AfterPair(Shorter);
      }
      if (!V->GetOTU()) {
        TryDownPair(V, FUpV.Data(), OuterV, Level + 1);
        ExploreDownward(V, Level + 1);
      }
      PathChild = U;
      DownCC = DownU;
      SubCC = SubU;
      U = U->Anc;
    }
    if (!FFound) {
      if (!P->Settled) {
        P->Settled = true;
        ++FSettled;
      }
      return false;
    }
    ApplyBestMove();
    return true;
  }

  void ApplyBestMove() {
    // Targets are named by their lower node and Q is never one, so the target is still valid after
    // the prune and Q can be reused for the graft.
    T.PruneSubtree(S);
    T.GraftSubtree(Q, S, FBestTarget);
    if (T.SearchMethod == TSearchMethod::TBR && FBestReroot != S) T.RerootSubtree(S, FBestReroot);
    // The next P reads outer values and the root length, which the relinking left stale;
    // StoreCurrentTree needs the new length too.
    T.CountTreeLength();
    T.StoreCurrentTree();
  }

  TMPTree& T;
  int32_t n;
  size_t W;
  int32_t Levels = 0;
  bool FCancel = false;
  int32_t FCurInit = 0;
  int32_t FSettled = 0;
  int32_t FMaxSettled = 0;
  TMPTreeNode* P = nullptr;
  TMPTreeNode* Q = nullptr;
  TMPTreeNode* G = nullptr;
  TMPTreeNode* S = nullptr;
  int32_t FBestLen = 0;
  bool FFound = false;
  TMPTreeNode* FBestTarget = nullptr;
  TMPTreeNode* FBestReroot = nullptr;
  TAlignedWords FDown;
  std::vector<int32_t> FDownLen;
  TAlignedWords FChain;
  TAlignedWords FUpV;
  TAlignedWords FUpX;
  TAlignedWords FScratchBuf;
  std::vector<uint64_t> FRerootSets;
  std::vector<TMPTreeNode*> FRerootNodes;
};

bool TMPTree::SearchMPTree() {
  TMPTreeSearcher Searcher(*this);
  return Searcher.Run();
}

// ---- results ----

void TMPTree::GetTreeData(TTreeData& Tree, int32_t Index) {
  if (Index < 0 || Index >= FKeptTrees->NoOfTrees()) return;
  std::unique_ptr<TTreeData> Kept = FKeptTrees->ExtractTreeData(Index);
  if (!Kept) return;
  // Lengths are computed on the extracted tree first, so that Assign carries them into the
  // caller's tree.
  if (Tree.isBLen()) ComputeApproxBLens(*Kept);
  Tree.Assign(*Kept);
}

void TMPTree::GetTreeList(TTreeList& List, bool Validate) {
  FKeptTrees->ExtractTreeList(List);
  // Checked after extraction, so List is already filled when the error is raised.
  if (Validate && !List.ValidateParsimonyTrees())
    throw EZovaError("TTreeList contains parsimony trees with different tree lengths");
}

}  // namespace zova
