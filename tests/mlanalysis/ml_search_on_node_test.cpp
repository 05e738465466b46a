// The per-node rearrangement search: tree-editing routines, the mini-tree's
// likelihood against the whole tree's, and kept placements against their
// gain recomputed from scratch.

#include "mlanalysis/ml_search_on_node.h"

#include <gtest/gtest.h>

#include "mlanalysis/search_fixtures.h"

namespace zova::test {
namespace {

struct TPlainNode {
  TPlainNode *anc = nullptr, *des1 = nullptr, *des2 = nullptr;
};

// r -> (a, p), p -> (x, s): pruning x takes p out with it; regrafting p
// above a puts it back elsewhere; regrafting above s restores the tree.
TEST(MLSearchEditing, PruneAndRegraftKeepLinksConsistent) {
  TPlainNode r, a, p, x, s;
  r.des1 = &a, r.des2 = &p, a.anc = &r, p.anc = &r;
  p.des1 = &x, p.des2 = &s, x.anc = &p, s.anc = &p;
  Prune(&x);
  EXPECT_EQ(r.des2, &s);
  EXPECT_EQ(s.anc, &r);
  EXPECT_EQ(x.anc, &p);  // p keeps x and its own ancestor link
  Regraft(&p, &x, &a);
  EXPECT_EQ(r.des1, &p);
  EXPECT_EQ(p.anc, &r);
  EXPECT_EQ(p.des1, &x);
  EXPECT_EQ(p.des2, &a);
  EXPECT_EQ(a.anc, &p);
  Prune(&x);
  Regraft(&p, &x, &s);
  EXPECT_EQ(r.des1, &a);
  EXPECT_EQ(r.des2, &p);
  EXPECT_EQ(p.des2, &s);
  EXPECT_EQ(s.anc, &p);
}

// The evaluator's log likelihood of an unchanged mini-tree is the whole
// tree's, at every focal node and every growth step, up and down (the root
// and its children as mini-roots included).
TEST(MLSubtreeSearcher, UnchangedMiniTreeGivesTheTreesLikelihood) {
  for (const char* Model : {"HKY+G4", "GTR"}) {
    TSearchCase c =
        BuildSearchCase("mlanalysis/search/simulated20.fasta", Model, "mlanalysis/search/simulated20_nni4.nwk", 1);
    TMLTree& T = *c.T;
    T.ResetL0();
    TMLSearchShared S;
    S.SearchLevel = 3;
    TMLSubtreeSearcher W(T, T.Model(), S);
    const double L = static_cast<double>(T.LogLikelihood());
    int32_t Checked = 0;
    for (int32_t i = 0; i < 2 * T.NoOfSeqs - 1; ++i) {
      if (!W.SetInitialSubtree(T.Node[static_cast<size_t>(i)].get())) continue;
      ASSERT_NEAR(static_cast<double>(W.ComputeCurrentLnL()), L, 1e-6) << "node " << i;
      if (W.IncSubtreeDown(3)) {
        ASSERT_NEAR(static_cast<double>(W.ComputeCurrentLnL()), L, 1e-6) << "node " << i << " down";
        if (W.IncSubtreeDown(4)) {
          ASSERT_NEAR(static_cast<double>(W.ComputeCurrentLnL()), L, 1e-6);
          W.DecSubtreeDown(4);
        }
        W.DecSubtreeDown(3);
      }
      int32_t Path = 1;
      while (W.IncSubtreeUp(Path)) {
        ASSERT_NEAR(static_cast<double>(W.ComputeCurrentLnL()), L, 1e-6) << "node " << i << " up " << W.SubtreeLevel();
        Path = 2 * W.SubtreeLevel();
        ++Checked;
      }
    }
    EXPECT_GT(Checked, 20);
  }
}

// Each kept placement's gain and branch lengths, repeated on the whole tree
// and recomputed from scratch, give the stored log likelihood plus Delta.
TEST(MLSubtreeSearcher, KeptPlacementsGainWhatTheyClaim) {
  TSearchCase c =
      BuildSearchCase("mlanalysis/search/simulated20.fasta", "HKY+G4", "mlanalysis/search/simulated20_nni4.nwk", 1);
  TMLTree& T = *c.T;
  T.ResetL0();
  TMLSubtreeSearcher W(T, T.Model(), SweepSettings(T, 2));
  TSwapList Kept;
  for (int32_t i = 0; i < 2 * T.NoOfSeqs - 1; ++i) {
    const bool Settled = W.SearchEachNode(T.Node[static_cast<size_t>(i)].get());
    EXPECT_EQ(Settled, W.SwapList.empty());
    for (auto& r : W.SwapList) {
      EXPECT_GT(r->Delta, 1e-9L);
      EXPECT_TRUE(r->NoOfNodes == 5 || r->NoOfNodes == 7);
      Kept.push_back(std::move(r));
    }
    W.InitMem();
  }
  ASSERT_GE(Kept.size(), 3u);  // four wrong interchanges to undo
  const long double L = T.LogLikelihood();
  TTreeData Before(T.NoOfSeqs, true, true, false);
  T.GetTreeData(Before);
  for (auto& r : Kept) {
    auto N = [&](int32_t k) { return T.Node[static_cast<size_t>(r->NodeIndex[static_cast<size_t>(k)])].get(); };
    const int32_t n = r->NoOfNodes;
    Prune(N(2));
    Regraft(N(1), N(2), r->SwapType == 1 ? N(n - 1) : N(n));
    for (int32_t k = 1; k <= n; ++k) N(k)->blen = r->BLen[static_cast<size_t>(k)];
    T.Initialize(false, true);
    EXPECT_NEAR(static_cast<double>(T.LogLikelihood()), static_cast<double>(L + r->Delta), 1e-6);
    T.InitNodeData(Before);
    T.Initialize(false, true);
    ASSERT_NEAR(static_cast<double>(T.LogLikelihood()), static_cast<double>(L), 1e-6);
  }
}

// Search level 1 evaluates only the two interchanges across the branch above
// an internal focal node: at most two records, each moving the sibling onto
// a child of the focal node; a tip yields none; a three-taxon tree none at all.
TEST(MLSubtreeSearcher, LevelOneTriesTheTwoInterchangesOfTheBranch) {
  TSearchCase c =
      BuildSearchCase("mlanalysis/search/simulated20.fasta", "HKY", "mlanalysis/search/simulated20_spr3.nwk", 1);
  TMLTree& T = *c.T;
  T.ResetL0();
  const TMLSearchShared S = SweepSettings(T, 1);
  TMLSubtreeSearcher W(T, T.Model(), S);
  int32_t Records = 0;
  for (int32_t i = 0; i < 2 * T.NoOfSeqs - 1; ++i) {
    TMLTreeNode* v = T.Node[static_cast<size_t>(i)].get();
    W.InitMem();
    W.SearchEachNode(v);
    if (v->OTU()) {
      EXPECT_TRUE(W.SwapList.empty());
    }
    EXPECT_LE(W.SwapList.size(), 2u);
    for (auto& r : W.SwapList) {
      EXPECT_EQ(r->NoOfNodes, 5);
      EXPECT_EQ(r->NodeIndex[3], v->index);
      EXPECT_EQ(r->NodeIndex[1], v->anc->index);
      EXPECT_EQ(T.Node[static_cast<size_t>(r->NodeIndex[4])]->anc, v);
      ++Records;
    }
  }
  EXPECT_GT(Records, 0);

  TStringList Three;
  for (int32_t i = 0; i < 3; ++i) Three.Add(c.Data.Seqs[i]);
  auto Tree = std::make_unique<TTreeData>(3, true, false, false);
  Tree->SetNode(0, 0, 1);
  Tree->SetNode(1, 3, 2);
  for (int32_t i = 0; i < 4; ++i) Tree->SetBLen(i, 0.1);
  auto M = MakeSearchModel("HKY", Three);
  TMLTree Small(Three, *Tree, *M);
  Small.Initialize(true, true);
  Small.ResetL0();
  TMLSubtreeSearcher W3(Small, *M, S);
  for (int32_t i = 0; i < 5; ++i) EXPECT_TRUE(W3.SearchEachNode(Small.Node[static_cast<size_t>(i)].get()));
  EXPECT_TRUE(W3.SwapList.empty());
}

// Each interchange is scored with its five branches optimised: on a tree
// four interchanges from the true one, every kept interchange has each of
// its five branches away from its starting length (the focal node's and its
// parent's swapped, the others the shared tree's; the second interchange of
// a node starts the moved sibling from the first one's result, so that one is
// not known here). A branch that starts at 0 may stay there, and the root
// branch this tree holds fixed is not stepped.
TEST(MLSubtreeSearcher, InterchangesAreScoredWithTheirFiveBranchesOptimised) {
  TSearchCase c =
      BuildSearchCase("mlanalysis/search/simulated20.fasta", "HKY+G4", "mlanalysis/search/simulated20_nni4.nwk", 1);
  TMLTree& T = *c.T;
  T.ResetL0();
  const TMLSearchShared S = SweepSettings(T, 1);
  TMLSubtreeSearcher W(T, T.Model(), S);
  int32_t Checked = 0, Records = 0;
  for (int32_t i = 0; i < 2 * T.NoOfSeqs - 1; ++i) {
    TMLTreeNode* v = T.Node[static_cast<size_t>(i)].get();
    W.InitMem();
    W.SearchEachNode(v);
    for (auto& r : W.SwapList) {
      ++Records;
      auto Shared = [&](int32_t Slot) {
        return T.Node[static_cast<size_t>(r->NodeIndex[static_cast<size_t>(Slot)])].get();
      };
      const long double Start[6] = {0.0L,           Shared(3)->blen, Shared(2)->blen, Shared(1)->blen, Shared(4)->blen,
                                    Shared(5)->blen};
      for (int32_t Slot = 1; Slot <= 5; ++Slot) {
        if ((Slot == 2 && r->SwapType == 2) || Shared(Slot)->FixBLen || Start[Slot] == 0.0L) continue;
        EXPECT_NE(r->BLen[static_cast<size_t>(Slot)], Start[Slot]) << "node " << i << " slot " << Slot;
        ++Checked;
      }
    }
  }
  // Three of the four wrong interchanges are undone across their own branch.
  EXPECT_GE(Records, 3);
  EXPECT_GE(Checked, 3 * Records);
}

}  // namespace
}  // namespace zova::test
