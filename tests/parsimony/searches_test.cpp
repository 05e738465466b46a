// The heuristic searches and the bootstraps.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <mutex>
#include <random>
#include <thread>

#include "common/errors.h"
#include "parsim_test_data.h"
#include "parsimony/branch_bound.h"
#include "parsimony/cni_search.h"
#include "parsimony/mp_bootstrap.h"
#include "parsimony/mp_tree.h"
#include "parsimony/pars_bootstrap.h"
#include "trees/splits.h"
#include "trees/tree_list.h"

namespace zova {
namespace {

using namespace test;

int32_t BabLength(const std::string& Tag) {
  std::ifstream F(ParsimFixture("bab_" + Tag + ".trees"));
  int32_t L = 0;
  F >> L;
  return L;
}

// ---- SPR / TBR ----

struct TMPCase {
  const char* Name;
  TSearchMethod Method;
  int32_t Level;
  int32_t InitTrees;
};

class MPSearchTest : public ::testing::TestWithParam<TMPCase> {};

// Easy data (exact optimum known from phangorn::bab): every setting reaches it
// from ten starting trees (the stride-1 stepwise tree alone sits on a local
// optimum six steps longer that no SPR move leaves).
TEST_P(MPSearchTest, ReachesTheOptimumOnEasyData) {
  const auto& C = GetParam();
  const TAlignment A = ReadFasta(ParsimFixture("bab_10taxa.fasta"));
  TMPTree T(A.Seqs, 8);
  T.SearchMethod = C.Method;
  T.SearchLevel = C.Level;
  T.SetNoOfInitTrees(C.InitTrees);
  T.SetMaxNoOfTrees(100);
  ASSERT_TRUE(T.SearchMPTree());
  EXPECT_EQ(T.GetTreeLength(), BabLength("10taxa"));
  TTreeList L;
  T.GetTreeList(L, true);
  ASSERT_GE(L.NoOfTrees(), 1);
  // Every kept tree really has the reported length.
  for (int32_t i = 0; i < L.NoOfTrees(); ++i) {
    T.LoadTopology(*L.Items(i));
    EXPECT_EQ(T.CountTreeLength() + T.NoOfSingletons(), T.GetTreeLength());
  }
}

INSTANTIATE_TEST_SUITE_P(Settings, MPSearchTest,
                         ::testing::Values(TMPCase{"SPR3x10", TSearchMethod::SPR, 3, 10},
                                           TMPCase{"TBR3x10", TSearchMethod::TBR, 3, 10},
                                           TMPCase{"SPR1x10", TSearchMethod::SPR, 1, 10},
                                           TMPCase{"TBR5x20", TSearchMethod::TBR, 5, 20}),
                         [](const auto& I) { return std::string(I.param.Name); });

// The neighbourhood of each search level, counted through the progress call
// that follows every pair of regraft positions. Six taxa whose characters
// leave one shortest tree, ((0,1),(2,3),(4,5)), which stepwise addition
// builds, so the search makes one round and moves nothing. Rooted at taxon 0
// as the search holds it: root -> (0, X), X -> (1, Y), Y -> (A, B), A ->
// (2, 3), B -> (4, 5). Pairs per moved-past node P, counted by hand:
// level 1: the branches below Y, A and B (3). Level 2 adds the branches two
// below Y (2) and, for each of the taxa 2 to 5, the pair below the other
// cherry reached from Y (4): 9. Level 3 adds, for each of the taxa 2 to 5,
// the pair above X and above taxon 1 (4): 13. Taxon 1 and Y have the root
// above their grandparent, which has no branch above it.
TEST(MPSearch, EachLevelTriesTheRegraftPairsOfItsNeighbourhood) {
  const std::vector<std::string> Seqs = {"AAACCCCCC", "AAACCCCCC", "CCCAAACCC", "CCCAAACCC", "CCCCCCAAA", "CCCCCCAAA"};
  for (const auto& [Level, Pairs] : {std::pair{1, 3}, {2, 9}, {3, 13}}) {
    TMPTree T(Seqs, 8);
    T.SearchLevel = Level;
    T.SetNoOfInitTrees(1);
    int32_t Calls = 0;
    T.CheckCancelFunc = [&Calls](int32_t Percent, const std::string&) {
      // The stepwise addition asks at 0 % for each taxon it adds.
      if (Percent > 0) ++Calls;
      return false;
    };
    ASSERT_TRUE(T.SearchMPTree());
    EXPECT_EQ(T.GetTreeLength(), 9);
    // One call reports the starting tree built.
    EXPECT_EQ(Calls - 1, Pairs) << "level " << Level;
  }
}

// Harder data: 47 taxa x 3179 sites. Ten runs of phangorn::pratchet all end
// at 9713 (no spread), so the search must reach 9713.
TEST(MPSearch, LaurasiatherianReachesPratchetLength) {
  const TAlignment A = ReadFasta(ParsimFixture("laurasiatherian.fasta"));
  TMPTree T(A.Seqs, 8);
  T.SearchMethod = TSearchMethod::TBR;
  T.SearchLevel = 5;
  T.SetNoOfInitTrees(10);
  ASSERT_TRUE(T.SearchMPTree());
  EXPECT_LE(T.GetTreeLength(), 9713);
  TTreeList L;
  T.GetTreeList(L, true);
  T.LoadTopology(*L.Items(0));
  EXPECT_EQ(T.CountTreeLength() + T.NoOfSingletons(), T.GetTreeLength());
}

// The shortest tree one SPR move away from Tree, rooted as the search holds
// it (taxon 0 below the root): every subtree below the root pruned and
// regrafted on every other branch, each tree counted from scratch.
int32_t ShortestSprNeighbour(TMPTree& T, const TTreeData& Kept) {
  const int32_t n = T.NoOfSeqs();
  T.LoadTopology(Kept);
  T.RerootSubtree(T.Root(), T.Node(0));
  TTreeData Tree(n, false, false, false);
  T.ExportTopology(Tree);
  int32_t Best = INT32_MAX;
  for (int32_t x = 0; x < 2 * n - 2; ++x)
    for (int32_t t = 0; t < 2 * n - 2; ++t) {
      T.LoadTopology(Tree);
      TMPTreeNode* X = T.Node(x);
      TMPTreeNode* Q = X->Anc;
      if (Q == T.Root() || t == x || t == Q->Index || t == (Q->Des1 == X ? Q->Des2 : Q->Des1)->Index) continue;
      bool InsideX = false;
      for (TMPTreeNode* y = T.Node(t); y && !InsideX; y = y->Anc) InsideX = y == X;
      if (InsideX) continue;
      T.PruneSubtree(X);
      T.GraftSubtree(Q, X, T.Node(t));
      Best = std::min(Best, T.CountTreeLength() + T.NoOfSingletons());
    }
  return Best;
}

// A level that reaches every branch leaves no subtree move untried: on data
// without signal (40 random sequences of 300 bases, many local optima, long
// moves needed) the search ends on a tree that no single SPR move shortens,
// counted by brute force. TBR contains every SPR move.
TEST(MPSearch, AWholeTreeLevelEndsWhereNoSprMoveIsShorter) {
  std::mt19937 Rng(7);
  std::vector<std::string> Seqs(40);
  for (auto& Seq : Seqs)
    for (int32_t s = 0; s < 300; ++s) Seq += "ACGT"[Rng() % 4];
  for (TSearchMethod Method : {TSearchMethod::SPR, TSearchMethod::TBR}) {
    TMPTree T(Seqs, 8);
    T.SearchMethod = Method;
    T.SearchLevel = 2 * T.NoOfSeqs();
    T.SetNoOfInitTrees(1);
    ASSERT_TRUE(T.SearchMPTree());
    TTreeList Kept;
    T.GetTreeList(Kept, true);
    const int32_t Length = T.GetTreeLength();
    for (int32_t i = 0; i < Kept.NoOfTrees(); ++i)
      EXPECT_GE(ShortestSprNeighbour(T, *Kept.Items(i)), Length)
          << (Method == TSearchMethod::SPR ? "SPR" : "TBR") << " kept tree " << i;
  }
}

TEST(MPSearch, StartingTreesAreDistinctAndCapped) {
  // Orders of four taxa give at most three trees: the six built keep three.
  TMPTree T({"AACG", "ACCG", "CAGT", "CCGT"}, 8);
  T.SetNoOfInitTrees(50);
  T.MakeInitialTree();
  EXPECT_EQ(T.NoOfInitTrees(), 6);  // n(n-1)/2
  const auto Keys = TopologySet(T.InitTreeList());
  EXPECT_EQ(std::set<std::vector<uint64_t>>(Keys.begin(), Keys.end()).size(), Keys.size());
  EXPECT_LE(Keys.size(), 3u);
}

TEST(MPSearch, StopDuringTheFirstStartingTreeKeepsATree) {
  const TAlignment A = ReadFasta(ParsimFixture("laurasiatherian.fasta"));
  TMPTree T(A.Seqs, 8);
  int32_t Calls = 0;
  // The stepwise addition of the 47 taxa asks 44 times, its end once more:
  // the stop comes in the rearrangements of the first starting tree.
  T.CheckCancelFunc = [&](int32_t, const std::string&) { return ++Calls > 50; };
  EXPECT_FALSE(T.SearchMPTree());
  EXPECT_GE(T.GetNoOfTrees(), 1);
  TTreeData Tree(A.Seqs.size(), false, false, false);
  T.GetTreeData(Tree, 99);  // out of range: unchanged
  EXPECT_EQ(Tree.GetNode(0).des1, TTreeData(A.Seqs.size(), false, false, false).GetNode(0).des1);
}

// A stop asked while a starting tree is built by stepwise addition (most of
// a second per tree on a large alignment) ends the search at once: the
// first question answered true is the last one asked, no starting tree is
// kept, and the gauge is not sent back meanwhile.
TEST(MPSearch, AStopDuringTheStepwiseAdditionEndsTheSearchThere) {
  const TAlignment A = ReadFasta(ParsimFixture("laurasiatherian.fasta"));
  for (const int32_t StopAt : {1, 20}) {
    TMPTree T(A.Seqs, 8);
    T.SetNoOfInitTrees(3);
    std::vector<int32_t> Percents;
    T.CheckCancelFunc = [&](int32_t Percent, const std::string&) {
      Percents.push_back(Percent);
      return static_cast<int32_t>(Percents.size()) >= StopAt;
    };
    EXPECT_FALSE(T.SearchMPTree()) << StopAt;
    EXPECT_EQ(static_cast<int32_t>(Percents.size()), StopAt);
    EXPECT_EQ(T.InitTreeList().NoOfTrees(), 0);
    EXPECT_EQ(T.NoOfTreesSearched(), 0);
    for (int32_t p : Percents) EXPECT_EQ(p, 0);
  }
}

// ---- CNI searches ----

TEST(CNISearch, RandomAdditionAndMiniMiniReachTheOptimum) {
  const TAlignment A = ReadFasta(ParsimFixture("bab_10taxa.fasta"));
  TNucMaps Maps(A.Seqs);
  for (auto Kind : {TParsimSearchKind::RandomAddition, TParsimSearchKind::MiniMini}) {
    TPackedSearchOptions O;
    O.Kind = Kind;
    O.SearchLevel = 3;
    O.NoOfInitTrees = 30;
    O.SearchFactor = 3;
    O.Seed = 3;
    TTreeList Trees;
    TPackedParsimAnalysis An(Maps.Rows(), O);
    const auto R = An.Run(Trees, nullptr);
    EXPECT_FALSE(R.Cancelled);
    EXPECT_EQ(R.TreeLength, BabLength("10taxa")) << static_cast<int>(Kind);
    ASSERT_GE(Trees.NoOfTrees(), 1);
    const auto Keys = TopologySet(Trees);
    EXPECT_EQ(std::set<std::vector<uint64_t>>(Keys.begin(), Keys.end()).size(), Keys.size());
  }
}

TEST(CNISearch, InterchangesRestoreTheTreeWhenNothingIsShorter) {
  const TAlignment A = ReadFasta(ParsimFixture("bab_10taxa.fasta"));
  TNucMaps Maps(A.Seqs);
  TTreeList Trees;
  TCNISearch S(Maps.Rows(), &Trees, 3);
  // Start from an optimal tree: no interchange may be shorter and the tree must come back.
  TBranchBoundSearch Exact(Maps.Rows(), &Trees);
  ASSERT_TRUE(Exact.Search());
  auto Start = Trees.Items(0)->Clone();
  S.LoadTreeData(*Start);
  const int32_t L = S.CountTreeLength();
  for (int32_t j = S.NoOfOTUs(); j <= 2 * S.NoOfOTUs() - 3; ++j) {
    EXPECT_FALSE(S.CompareDT2Trees(S.Node(j)));
    EXPECT_FALSE(S.CompareDT4Trees(S.Node(j)));
    EXPECT_FALSE(S.CompareDT6Trees(S.Node(j)));
  }
  EXPECT_EQ(S.CountTreeLength(), L);
  TTreeData Now(S.NoOfOTUs(), false, false, false);
  for (int32_t i = 0; i < S.NoOfOTUs() - 1; ++i)
    Now.SetNode(i, S.Node(S.NoOfOTUs() + i)->Des1->Index, S.Node(S.NoOfOTUs() + i)->Des2->Index);
  EXPECT_EQ(SplitKey(Now), SplitKey(*Start));
}

// ---- stops ----

// What a search left after its stop question Ask: whether it ran to its end,
// and whether every tree it kept is whole and of the length it states.
struct TStopOutcome {
  bool Done = false;
  int32_t Trees = 0;
  int32_t Length = 0;
  std::string Fault;
};

using TStoppableSearch = std::function<TStopOutcome(const std::function<bool()>& Ask)>;

// A packed-state search (branch-and-bound, min-mini, random addition): the
// stop question is its progress answer and its stop poll alike.
TStoppableSearch PackedStopProbe(const TParsimMapRows& Rows, TParsimSearchKind Kind) {
  return [&Rows, Kind](const std::function<bool()>& Ask) {
    TPackedSearchOptions O;
    O.Kind = Kind;
    O.SearchLevel = 2;
    O.NoOfInitTrees = 4;
    O.SearchFactor = 1;
    TTreeList Trees;
    const std::unique_ptr<TParsimSearch> S = CreatePackedSearch(O, Rows, &Trees);
    S->CheckCancelFunc = [&Ask](int32_t, const std::string&) { return Ask(); };
    S->Terminated = Ask;
    TStopOutcome R;
    R.Done = S->Search();
    S->CheckCancelFunc = nullptr;
    S->Terminated = nullptr;
    R.Trees = Trees.NoOfTrees();
    R.Length = S->GetTreeLength();
    for (int32_t i = 0; i < Trees.NoOfTrees() && R.Fault.empty(); ++i) {
      S->LoadTreeData(*Trees.Items(i));
      const int32_t L = S->CountTreeLength() + S->NoOfSingletons();
      if (L != static_cast<int32_t>(std::lround(Trees.Items(i)->Value)) || L != R.Length)
        R.Fault = "tree " + std::to_string(i) + " has length " + std::to_string(L) + ", not " +
                  std::to_string(Trees.Items(i)->Value) + " (the search's " + std::to_string(R.Length) + ")";
    }
    return R;
  };
}

// An SPR or TBR search: the stop question is its progress answer.
TStoppableSearch MPStopProbe(const std::vector<std::string>& Seqs, TSearchMethod Method) {
  return [&Seqs, Method](const std::function<bool()>& Ask) {
    TMPTree T(Seqs, 8);
    T.SearchMethod = Method;
    T.SearchLevel = 2;
    T.SetNoOfInitTrees(3);
    T.CheckCancelFunc = [&Ask](int32_t, const std::string&) { return Ask(); };
    TStopOutcome R;
    R.Done = T.SearchMPTree();
    T.CheckCancelFunc = nullptr;
    TTreeList Trees;
    T.GetTreeList(Trees, true);
    R.Trees = Trees.NoOfTrees();
    R.Length = R.Trees > 0 ? T.GetTreeLength() : 0;
    for (int32_t i = 0; i < Trees.NoOfTrees() && R.Fault.empty(); ++i) {
      T.LoadTopology(*Trees.Items(i));
      if (T.CountTreeLength() + T.NoOfSingletons() != R.Length) R.Fault = "tree " + std::to_string(i) + " is longer";
    }
    return R;
  };
}

// The stop probe of every search: the k-th stop question answered yes, for
// every k of a whole run and one past its last (after its end). A search
// stopped before its end says so and keeps only whole trees of the length
// they state (none when none was complete, and then no length); one stopped
// after its end is the whole run. Every question, not a few drawn: a stop
// asked just after the starting tree was complete once left a length of
// that tree with no tree kept. The branch-and-bound polls at every branch
// (79,011 questions on the ten taxa, 1,248 on their first eight), so it
// runs on the eight.
TEST(SearchStops, EverySearchTakesAStopAtEveryQuestionAndAfterItsEnd) {
  const TAlignment A = ReadFasta(ParsimFixture("bab_10taxa.fasta"));
  TNucMaps Maps(A.Seqs);
  const std::vector<std::string> EightSeqs(A.Seqs.begin(), A.Seqs.begin() + 8);
  TNucMaps Eight(EightSeqs);
  const std::vector<std::pair<const char*, TStoppableSearch>> Searches = {
      {"branch-and-bound", PackedStopProbe(Eight.Rows(), TParsimSearchKind::BranchBound)},
      {"min-mini", PackedStopProbe(Maps.Rows(), TParsimSearchKind::MiniMini)},
      {"random addition", PackedStopProbe(Maps.Rows(), TParsimSearchKind::RandomAddition)},
      {"SPR", MPStopProbe(A.Seqs, TSearchMethod::SPR)},
      {"TBR", MPStopProbe(A.Seqs, TSearchMethod::TBR)},
  };
  for (const auto& [Name, Search] : Searches) {
    SCOPED_TRACE(Name);
    int64_t Asked = 0;
    const TStopOutcome Whole = Search([&Asked] { return ++Asked < 0; });
    ASSERT_TRUE(Whole.Done);
    ASSERT_GE(Whole.Trees, 1);
    ASSERT_EQ(Whole.Fault, "");
    ASSERT_GE(Asked, 2);
    // A few faulty moments are enough to read; hundreds would hide them.
    int32_t Faulty = 0;
    for (int64_t k = 1; k <= Asked + 1 && Faulty < 5; ++k) {
      SCOPED_TRACE(testing::Message() << "stop at question " << k << " of " << Asked);
      int64_t n = 0;
      const TStopOutcome Stopped = Search([&n, k] { return ++n >= k; });
      const bool After = k > Asked;
      bool Right = Stopped.Done == After && Stopped.Fault.empty();
      EXPECT_EQ(Stopped.Done, After);
      EXPECT_EQ(Stopped.Fault, "");
      if (After) {
        Right = Right && Stopped.Trees == Whole.Trees && Stopped.Length == Whole.Length;
        EXPECT_EQ(Stopped.Trees, Whole.Trees);
        EXPECT_EQ(Stopped.Length, Whole.Length);
      } else if (Stopped.Trees > 0) {
        Right = Right && Stopped.Length >= Whole.Length;
        EXPECT_GE(Stopped.Length, Whole.Length);
      } else {
        Right = Right && Stopped.Length == 0;
        EXPECT_EQ(Stopped.Length, 0) << "a length without a tree";
      }
      if (!Right) ++Faulty;
    }
  }
}

// A Stop reaches a min-mini search while it builds its starting tree by
// stepwise addition (n^3 trees: a minute and more on 120 taxa x 3,000 sites
// on a loaded machine): asked before the search begins, by the stop flag or
// by the progress answer, or at the search's 1,000th question, the run ends
// within a second (the bound leaves room for a loaded machine), keeping no
// tree, as none was complete.
TEST(SearchStops, MinMiniTakesAStopDuringItsStepwiseAddition) {
  TNucMaps Maps(EvolvedAlignment(120, 3000, 120));
  TPackedSearchOptions O;
  O.Kind = TParsimSearchKind::MiniMini;
  const TPackedParsimAnalysis Analysis(Maps.Rows(), O);
  struct TCase {
    const char* Name;
    bool Flag;         // the stop flag raised before the run
    int32_t AnswerAt;  // the progress answer yes from this question on (0: never)
    int64_t PollAt;    // the stop flag raised at this question of the search (0: never)
  };
  const TCase Cases[] = {{"the flag at once", true, 0, 0},
                         {"the progress answer at once", false, 1, 0},
                         {"the flag at the 1,000th question", false, 0, 1000}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TTreeList Trees;
    const std::unique_ptr<TParsimSearch> S = CreatePackedSearch(O, Maps.Rows(), &Trees);
    std::atomic<bool> Stop{C.Flag};
    std::atomic<int64_t> Polls{0};
    std::atomic<int64_t> StoppedAt{C.Flag ? std::chrono::steady_clock::now().time_since_epoch().count() : 0};
    int32_t Answers = 0;
    auto Now = [] { return std::chrono::steady_clock::now().time_since_epoch().count(); };
    TCheckCancelFunc Check = [&](int32_t, const std::string&) {
      if (C.AnswerAt == 0 || ++Answers < C.AnswerAt) return false;
      if (StoppedAt.load() == 0) StoppedAt = Now();
      return true;
    };
    if (C.PollAt > 0)
      S->Terminated = [&] {
        if (++Polls == C.PollAt) {
          StoppedAt = Now();
          Stop = true;
        }
        return Stop.load();
      };
    const TPackedSearchResult R = Analysis.RunSearch(*S, Check, C.PollAt > 0 ? nullptr : &Stop);
    const auto Took = std::chrono::steady_clock::duration(Now() - StoppedAt.load());
    ASSERT_NE(StoppedAt.load(), 0) << "the stop was never asked";
    EXPECT_TRUE(R.Cancelled);
    EXPECT_LT(Took, std::chrono::seconds(1));
    EXPECT_EQ(Trees.NoOfTrees(), 0);
  }
}

// ---- bootstraps ----

std::vector<double> Supports(const TTreeList& L) {
  std::vector<double> S;
  const TTreeData& T = *L.Items(0);
  for (int32_t i = T.NoOfOTUs(); i < 2 * T.NoOfOTUs() - 2; ++i) S.push_back(T.GetStats(i));
  return S;
}

TEST(Bootstrap, SameSeedSameSupportsWithAnyThreadCount) {
  const TAlignment A = ReadFasta(ParsimFixture("bab_10taxa.fasta"));
  TNucMaps Maps(A.Seqs);
  for (auto Kind : {TParsimSearchKind::BranchBound, TParsimSearchKind::MiniMini, TParsimSearchKind::RandomAddition}) {
    std::vector<std::vector<double>> Runs;
    for (int32_t Threads : {1, 3}) {
      TPackedSearchOptions O;
      O.Kind = Kind;
      O.SearchLevel = 1;
      O.NoOfInitTrees = 3;
      TBootstrapOptions B{20, Threads, 42};
      TTreeList Trees;
      TPartitionList Boot(A.Names.size(), 1000);
      TPackedParsimAnalysis An(Maps.Rows(), O);
      const auto R = An.RunBootstrap(Trees, Boot, B, nullptr);
      EXPECT_EQ(R.RepsCompleted, 20);
      EXPECT_NEAR(Boot.GetTotalFrequency(), 20.0, 1e-9);
      Runs.push_back(Supports(Trees));
    }
    EXPECT_EQ(Runs[0], Runs[1]);
  }
  std::vector<std::vector<double>> Runs;
  for (int32_t Threads : {1, 4}) {
    TMPSearchOptions O;
    TTreeList Trees;
    TPartitionList Boot(A.Names.size(), 1000);
    TMPTreeBootstrap B(Maps.Rows(), O, TBootstrapOptions{16, Threads, 9});
    const auto R = B.Run(Trees, Boot, nullptr);
    EXPECT_EQ(R.RepsCompleted, 16);
    EXPECT_TRUE(Trees.Items(0)->isStatsStdDev());
    Runs.push_back(Supports(Trees));
  }
  EXPECT_EQ(Runs[0], Runs[1]);
}

TEST(Bootstrap, StopCountsOnlyFinishedReplicates) {
  const TAlignment A = ReadFasta(ParsimFixture("bab_10taxa.fasta"));
  TNucMaps Maps(A.Seqs);
  std::atomic<bool> Stop{false};
  int32_t Calls = 0;
  TPackedSearchOptions O;
  TTreeList Trees;
  TPartitionList Boot(A.Names.size(), 1000);
  TPackedParsimAnalysis An(Maps.Rows(), O);
  // Stop once some replicates are done (the bootstrap's fourth question).
  const auto R = An.RunBootstrap(
      Trees, Boot, TBootstrapOptions{100000, 2, 1},
      [&](int32_t, const std::string& Status) { return Status == "Bootstrapping" && ++Calls > 3; }, &Stop);
  EXPECT_TRUE(R.Cancelled);
  EXPECT_LT(R.RepsCompleted, 100000);
  // Every split frequency counts finished replicates only.
  EXPECT_NEAR(Boot.GetTotalFrequency(), R.RepsCompleted, 1e-9);
  for (double s : Supports(Trees)) EXPECT_LE(s, R.RepsCompleted + 1e-9);
}

// A stop before any replicate is complete (the bootstrap's first question
// answered yes, one thread) is a stop over no replicate: once the summary of
// none raised "invalid number of bootstrap replicates: 0", and the window
// called the stopped run a failure.
TEST(Bootstrap, AStopBeforeAnyReplicateIsAStopOverNone) {
  const TAlignment A = ReadFasta(ParsimFixture("bab_10taxa.fasta"));
  TNucMaps Maps(A.Seqs);
  const TCheckCancelFunc StopTheBootstrap = [](int32_t, const std::string& Status) {
    return Status == "Bootstrapping";
  };
  for (const bool MP : {false, true}) {
    SCOPED_TRACE(MP ? "SPR/TBR" : "branch-and-bound");
    TTreeList Trees;
    TPartitionList Boot(A.Names.size(), 1000);
    bool Cancelled = false;
    int32_t Completed = -1;
    if (MP) {
      TMPTreeBootstrap B(Maps.Rows(), TMPSearchOptions{}, TBootstrapOptions{10, 1, 3});
      const TMPBootstrapResult R = B.Run(Trees, Boot, StopTheBootstrap);
      Cancelled = R.Cancelled;
      Completed = R.RepsCompleted;
    } else {
      TPackedParsimAnalysis An(Maps.Rows(), TPackedSearchOptions{});
      const TPackedSearchResult R = An.RunBootstrap(Trees, Boot, TBootstrapOptions{10, 1, 3}, StopTheBootstrap);
      Cancelled = R.Cancelled;
      Completed = R.RepsCompleted;
    }
    EXPECT_TRUE(Cancelled);
    EXPECT_EQ(Completed, 0);
    ASSERT_GE(Trees.NoOfTrees(), 1);
    for (double s : Supports(Trees)) EXPECT_EQ(s, 0);
  }
}

// Replicates past the first four wait, once begun, until the test has
// stopped the run, then take the stop at their next step. While they wait
// the run counts them in flight (the window's notice after a Stop), and the
// result counts the four complete at the Stop.
TEST(Bootstrap, TheReplicatesInFlightAreCountedUntilTheyTakeTheStop) {
  struct TGate {
    std::mutex Lock;
    std::condition_variable Changed;
    int32_t Begun = 0, Waiting = 0, CutShort = 0;
    bool StopDone = false;
  } Gate;
  struct TGated : IBootstrapReplicate {
    explicit TGated(TGate& G) : Gate(G) {}
    bool Run(TGeneralRandom&, TTreeList&, const std::function<bool()>& Stop) override {
      std::unique_lock<std::mutex> Guard(Gate.Lock);
      if (Gate.Begun++ < 4) return true;
      ++Gate.Waiting;
      Gate.Changed.notify_all();
      Gate.Changed.wait_for(Guard, std::chrono::seconds(60), [&] { return Gate.StopDone; });
      if (!Stop()) return true;
      ++Gate.CutShort;
      return false;
    }
    TGate& Gate;
  };
  std::atomic<bool> Stop{false};
  std::atomic<int32_t> InFlight{0}, Done{0};
  int32_t InFlightWhileWaiting = -1;
  std::thread Stopper([&] {
    {
      std::unique_lock<std::mutex> Guard(Gate.Lock);
      Gate.Changed.wait_for(Guard, std::chrono::seconds(60), [&] { return Gate.Waiting >= 3; });
    }
    InFlightWhileWaiting = InFlight.load();
    Stop = true;
    std::lock_guard<std::mutex> Guard(Gate.Lock);
    Gate.StopDone = true;
    Gate.Changed.notify_all();
  });
  const TBootstrapRun R = RunBootstrapReplicates(
      TBootstrapOptions{50, 3, 7, &Done, &InFlight}, [&](int32_t) { return std::make_unique<TGated>(Gate); }, nullptr,
      &Stop);
  Stopper.join();
  EXPECT_EQ(InFlightWhileWaiting, 3);
  EXPECT_EQ(InFlight.load(), 0);
  EXPECT_TRUE(R.Cancelled);
  EXPECT_EQ(Gate.CutShort, 3);
  EXPECT_EQ(R.RepsCompleted, 4);
  EXPECT_EQ(Done.load(), 4);
}

TEST(Bootstrap, WorkerFailureReachesTheCaller) {
  struct TFailing : IBootstrapReplicate {
    bool Run(TGeneralRandom&, TTreeList&, const std::function<bool()>&) override {
      throw EZovaError("replicate failed");
    }
  };
  EXPECT_THROW(RunBootstrapReplicates(
                   TBootstrapOptions{10, 3, 0}, [](int32_t) { return std::make_unique<TFailing>(); }, nullptr),
               EZovaError);
}

}  // namespace
}  // namespace zova
