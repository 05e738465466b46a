// The likelihood tree's fit: threads, cancellation and the branch steps (its
// values against the peers are in fit_table_test.cpp).

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>

#include "common/errors.h"
#include "likelihood/aa_empirical_model.h"
#include "likelihood/fit_models.h"
#include "likelihood/gtr_model.h"
#include "likelihood/hky_model.h"
#include "likelihood/jc_model.h"
#include "likelihood/k2_model.h"
#include "likelihood/likelihood_tree.h"
#include "likelihood/tn93_model.h"
#include "likelihood/tree_fixtures.h"

namespace zova::test {

namespace {

TFitted BuildHky(const std::string& Dataset, bool Gamma, bool Invar, int32_t Threads) {
  return Build(Dataset, std::string("HKY") + (Invar ? "+I" : "") + (Gamma ? "+G4" : ""), Threads);
}

}  // namespace

// The same fit, to the last bit, on one thread and on several: jobs take
// threads by their size, and the branch-length passes hand out clades whose
// number depends on the threads, or (2 and 3 threads on laurasiatherian)
// run in parts of the sites, so each count splits the tree differently.
TEST(LikelihoodTreeFit, ThreadsGiveTheSameFit) {
  struct TCase {
    const char* Dataset;
    const char* Model;
    int32_t n;
  };
  for (const TCase& c : {TCase{"woodmouse", "HKY+I+G4", 15}, TCase{"laurasiatherian", "HKY+G4", 47},
                         TCase{"laurasiatherian", "GTR+G4", 47}}) {
    TFitted One = Build(c.Dataset, c.Model, 1);
    One.T->Optimize(nullptr, "", false);
    for (const int32_t Threads : {2, 3, 6}) {
      TFitted Many = Build(c.Dataset, c.Model, Threads);
      Many.T->Optimize(nullptr, "", false);
      EXPECT_EQ(One.T->LogLikelihood(), Many.T->LogLikelihood()) << c.Dataset << " " << c.Model << " " << Threads;
      for (int32_t i = 0; i < 2 * c.n - 1; ++i)
        EXPECT_EQ(One.T->Node[static_cast<size_t>(i)]->blen, Many.T->Node[static_cast<size_t>(i)]->blen)
            << c.Dataset << " " << c.Model << " " << Threads << " node " << i;
    }
  }
}

// A branch-length pass in parts gives an upper table back once no member
// reads it (at member 0's next meeting, or when the pass ends): it ends
// holding the upper tables one thread's pass holds, with its lengths. So
// does a pass whose clades run on threads of their own and whose nodes
// above them run in parts (three threads).
TEST(LikelihoodTreeFit, APassInPartsGivesBackTheUpperTablesOneThreadGivesBack) {
  TFitted One = Build("laurasiatherian", "GTR+G4", 1);
  One.T->OptimizeAllBLens(nullptr, 0, "");
  for (const int32_t Threads : {2, 3}) {
    TFitted Many = Build("laurasiatherian", "GTR+G4", Threads);
    Many.T->OptimizeAllBLens(nullptr, 0, "");
    EXPECT_EQ(One.T->LogLikelihood(), Many.T->LogLikelihood()) << Threads;
    for (size_t i = 0; i < One.T->Node.size(); ++i) {
      if (!One.T->Node[i]) continue;
      EXPECT_EQ(One.T->Node[i]->HasL0(), Many.T->Node[i]->HasL0()) << Threads << " node " << i;
      EXPECT_EQ(One.T->Node[i]->blen, Many.T->Node[i]->blen) << Threads << " node " << i;
    }
  }
}

// A round of the model's parameters scores each value it tries by
// rebuilding the tree's matrices and tables; what follows the round (the
// branch lengths' steps) reads them, so the round must leave those of the
// values it kept, with their likelihood: the root's tables as they are,
// every table from the matrices as they are, and everything from the
// parameters.
TEST(LikelihoodTreeFit, AParameterRoundLeavesTheTablesOfTheValuesItKept) {
  for (const char* Model : {"HKY+G4", "HKY+I+G4", "GTR+G4", "GTR"}) {
    TFitted f = Build("woodmouse", Model, 1);
    const long double Before = f.T->LogLikelihood();
    f.Model->FitParametersRound(*f.T);
    const long double L = f.T->LogLikelihood();
    EXPECT_GT(L, Before) << Model;
    EXPECT_EQ(f.T->ComputeLogLikelihood(), L) << Model;
    EXPECT_EQ(f.T->ResetL1(), L) << Model;
    f.T->ResetProb();
    EXPECT_EQ(f.T->ResetL1(), L) << Model;
  }
}

TEST(LikelihoodTreeFit, CancelStopsEveryThreadAndReportsTheStop) {
  TFitted f = BuildHky("laurasiatherian", true, false, 3);  // parts of 1,060 sites
  std::atomic<int32_t> Calls{0};
  f.T->SubTaskCheckCancel = [&](int32_t, const std::string&) { return ++Calls > 3; };
  EXPECT_THROW(f.T->Optimize(nullptr, "", false), EAbort);
  EXPECT_TRUE(f.T->Cancelled());

  // A stop asked by the caller's callback ends the fit quietly.
  TFitted g = BuildHky("woodmouse", false, false, 2);
  const long double Before = g.T->LogLikelihood();
  const long double B0 = g.T->Node[3]->blen;
  EXPECT_FALSE(g.T->Optimize([](int32_t p, const std::string&) { return p == 0; }, "", false));
  EXPECT_EQ(g.T->LogLikelihood(), Before);
  EXPECT_EQ(g.T->Node[3]->blen, B0);
}

// The fit's percent, as the analyses' top gauge shows it, never goes back,
// also when the gains call for more turns than the scale first counted
// (one turn per parameter round here, so the scale is extrapolated at once).
TEST(LikelihoodTreeFit, ThePercentOfAFitNeverGoesBack) {
  TFitted f = Build("laurasiatherian", "GTR+G4", 1);
  f.T->MaxIter = 1;
  std::vector<int32_t> Percents;
  ASSERT_TRUE(f.T->Optimize(
      [&](int32_t p, const std::string&) {
        Percents.push_back(p);
        return false;
      },
      "", false));
  ASSERT_GT(Percents.size(), 8u);
  for (size_t i = 1; i < Percents.size(); ++i)
    EXPECT_GE(Percents[i], Percents[i - 1]) << "report " << i << " of " << ::testing::PrintToString(Percents);
}

// A stop that comes while every thread steps the branches on its part (or,
// on three threads, a clade of its own or its part of the nodes above the
// clades): every thread leaves (none waits for another that has gone), the
// stop is reported, and the tree computes as before once it is cleared.
TEST(LikelihoodTreeFit, AStopInsideAPassInPartsStopsEveryThread) {
  // Matrices are computed on every thread during the pass: after Calls of
  // them the tree is told to stop.
  struct TStoppingHky : THKYModel {
    TStoppingHky() : THKYModel(0.5L, false, 4) {}
    bool ComputeProbBlocks(double* P, const long double* t, int32_t n) override {
      if (Tree && ++Calls == StopAt) Tree->SetCancelled(true);
      return THKYModel::ComputeProbBlocks(P, t, n);
    }
    TMLTree* Tree = nullptr;
    std::atomic<int32_t> Calls{0};
    int32_t StopAt = 0;
  };
  const TAlignment Data = ReadFasta("laurasiatherian.fasta");
  const auto Tree = ReadTree("laurasiatherian.nwk", Data.Names);
  for (const auto& [Threads, StopAt] : {std::pair{2, 1}, std::pair{2, 40}, std::pair{2, 400}, std::pair{3, 1},
                                         std::pair{3, 40}, std::pair{3, 150}, std::pair{3, 400}}) {
    TStoppingHky M;
    TMLTree T(Data.Seqs, *Tree, M);
    T.NoOfThreads = Threads;  // parts of 1,590 or 1,060 sites
    T.Initialize(true, true);
    TTreeData Start(Data.Seqs.Count(), true, false, false);
    T.GetTreeData(Start);
    T.SetBLens(Start);  // the lengths as they are kept
    T.ResetProb();
    const long double Before = T.ResetL1();
    M.Tree = &T;
    M.StopAt = StopAt;
    EXPECT_THROW(T.OptimizeAllBLens(nullptr, 0, ""), EAbort) << Threads << " " << StopAt;
    M.Tree = nullptr;
    T.SetCancelled(false);
    T.SetBLens(Start);
    T.ResetProb();
    EXPECT_EQ(T.ResetL1(), Before) << Threads << " " << StopAt;
  }
}

TEST(LikelihoodTreeFit, BranchStepsKeepFixedBranchesAndNeverLoseLikelihood) {
  TFitted f = BuildHky("woodmouse", false, false, 1);
  TMLTree& T = *f.T;
  T.ResetL0();
  TMLTreeNode* v = T.Node[5].get();
  v->FixBLen = true;
  const long double b = v->blen;
  EXPECT_EQ(T.IterateBLenOfNode(v, -123.0L, 0.001L), -123.0L);
  EXPECT_EQ(v->blen, b);
  v->FixBLen = false;
  // A zero branch steps by at least 1e-8 and never ends below its start.
  v->blen = 0.0L;
  T.ResetProb();
  T.SetLogLikelihood(T.ResetL1());
  T.ResetL0();
  const long double L0 = T.ComputeLogLikelihoodOfNode(v->anc);
  const long double L = T.IterateBLenOfNode(v, T.LogLikelihood(), 0.001L);
  EXPECT_GE(L, L0 - 1e-9L);
  EXPECT_GE(v->blen, 0.0L);
}

// Steps on one branch, the rest of the tree kept, settle it where its
// likelihood peaks, found here by a golden-section search over the tree's
// own likelihood. The step took the first difference over its trial offset
// for the slope at the branch's length and stopped 0.05 % short.
TEST(LikelihoodTreeFit, BranchStepsSettleABranchAtItsPeak) {
  TFitted f = BuildHky("woodmouse", false, false, 1);
  TMLTree& T = *f.T;
  T.Optimize(nullptr, "", false);
  for (const int32_t k : {0, 7, 20}) {
    TMLTreeNode* v = T.Node[static_cast<size_t>(k)].get();
    ASSERT_NE(v->anc, T.Root);
    const long double Start = v->blen;
    ASSERT_GT(Start, 1e-3L);
    auto LnLAt = [&](long double b) {
      v->blen = b;
      T.ResetProbOfNode(v);
      return T.ResetL1();
    };
    long double Lo = 0.5L * Start, Hi = 2.0L * Start;
    const long double g = 0.381966011250105152L;
    long double x1 = Lo + g * (Hi - Lo), x2 = Hi - g * (Hi - Lo);
    long double f1 = LnLAt(x1), f2 = LnLAt(x2);
    while (Hi - Lo > 1e-9L * Start) {
      if (f1 < f2) {
        Lo = x1, x1 = x2, f1 = f2, x2 = Hi - g * (Hi - Lo), f2 = LnLAt(x2);
      } else {
        Hi = x2, x2 = x1, f2 = f1, x1 = Lo + g * (Hi - Lo), f1 = LnLAt(x1);
      }
    }
    const long double Peak = 0.5L * (Lo + Hi);
    // From either side of the peak.
    for (const long double From : {0.7L * Peak, 1.4L * Peak}) {
      T.SetLogLikelihood(LnLAt(From));
      T.ResetL0();
      long double L = T.LogLikelihood();
      for (int32_t i = 0; i < 40; ++i) L = T.IterateBLenOfNode(v, L, 0.001L);
      EXPECT_NEAR(static_cast<double>(v->blen / Peak), 1.0, 2e-5) << "node " << k << " from " << static_cast<double>(From);
    }
    LnLAt(Start);
  }
}

// The simultaneous updates try offsets of 0.001 of each branch: a few
// iterations from uniform lengths recover most of the fit.
TEST(LikelihoodTreeFit, SimultaneousBranchUpdatesImproveTheFit) {
  TFitted f = BuildHky("woodmouse", false, false, 2);
  TMLTree& T = *f.T;
  for (int32_t i = 0; i < 29; ++i)
    if (T.Node[static_cast<size_t>(i)].get() != T.Root) T.Node[static_cast<size_t>(i)]->blen = 0.05L;
  T.ResetProb();
  T.SetLogLikelihood(T.ResetL1());
  const long double Start = T.LogLikelihood();
  T.deltaL = 1e-4L;
  T.MaxIter = 20;
  T.IterateAllBLens();
  const long double After = T.LogLikelihood();
  T.OptimizeAllBLens(nullptr, 0, "");
  const long double Best = T.LogLikelihood();
  EXPECT_GT(After, Start);
  EXPECT_GT(After - Start, 0.5L * (Best - Start));
}

TEST(LikelihoodTreeFit, TreeSizeAndExtrapolation) {
  TFitted f = BuildHky("woodmouse", false, false, 1);
  TMLTree& T = *f.T;
  std::vector<long double> Before;
  for (int32_t i = 0; i < 29; ++i) Before.push_back(T.Node[static_cast<size_t>(i)]->blen);
  T.deltaL = 0.0L;
  T.OptimizeTreeSize();
  for (int32_t i = 0; i < 29; ++i) EXPECT_EQ(T.Node[static_cast<size_t>(i)]->blen, Before[static_cast<size_t>(i)]);
  // Lengths 10% too long shrink back towards the fitted size.
  for (int32_t i = 0; i < 29; ++i) T.Node[static_cast<size_t>(i)]->blen *= 1.1L;
  T.ResetProb();
  T.SetLogLikelihood(T.ResetL1());
  const long double Doubled = T.LogLikelihood();
  T.deltaL = 1e-3L;
  T.OptimizeTreeSize();
  EXPECT_GT(T.LogLikelihood(), Doubled);

  EXPECT_EQ(ExtrapolatedIterationLimit(10, 0.8L, 0.4L), 11);  // 0.4 / 0.4 = 1 more
  EXPECT_EQ(ExtrapolatedIterationLimit(10, 1.0L, 0.1L), 11);
  EXPECT_EQ(ExtrapolatedIterationLimit(10, 0.3L, 0.3L), 10);  // equal gains: stop, no division by zero
  EXPECT_EQ(ExtrapolatedIterationLimit(10, 0.1L, 0.3L), 10);  // growing gains: stop
}

}  // namespace zova::test

namespace zova::test {

// Branch lengths alone (as the analyzer's OptimizeBLens calls them) run
// until a pass gains less than the tolerance: a second call finds nothing
// left to gain. With gamma on Laurasiatherian the passes used to stop after
// a fixed count, 0.15-2.25 units short.
TEST(LikelihoodTreeFit, BranchLengthsAloneReachTheirOptimum) {
  TFitted f = BuildHky("laurasiatherian", true, false, 2);
  TMLTree& T = *f.T;
  T.OptimizeAllBLens(nullptr, 0, "");
  const long double First = T.LogLikelihood();
  T.OptimizeAllBLens(nullptr, 0, "");
  EXPECT_LT(static_cast<double>(T.LogLikelihood() - First), 0.01);
}

}  // namespace zova::test

namespace zova::test {

namespace {

struct TZeroBranchPeer {
  double LnL = 0.0;
  int32_t Zero = -1;  // branches below 1e-6 (phangorn's file only)
};

// A peer's fit of a zero-branch case (zero_blen_*.txt).
TZeroBranchPeer ZeroBranchPeer(const std::string& File, const std::string& Dataset) {
  TZeroBranchPeer Found;
  bool Any = false;
  ForEachFixtureRow(File, [&](std::istringstream& s) {
    std::string Name, Model;
    TZeroBranchPeer p;
    s >> Name >> Model >> p.LnL >> p.Zero;
    if (Name == Dataset) Found = p, Any = true;
  });
  if (!Any) throw std::runtime_error("no " + Dataset + " in " + File);
  return Found;
}

}  // namespace

// Fits whose optimum has branches of length 0 (identical sister sequences,
// clades no site supports, a clade of sequences a site or two apart) reach
// the optimum of phangorn and IQ-TREE 2 with the same branches at 0 (made by
// make_zero_blen_fixtures.R and make_zero_blen_iqtree.sh; every branch starts
// at 0.05). Near 0 a step's second difference is lost in the rounding; such
// branches used to stay just above 0 (zero_identical ended 0.06 units low).
TEST(LikelihoodTreeFit, ZeroBranchesReachThePeersOptimum) {
  for (const auto& [Dataset, Model] : {std::pair<const char*, const char*>{"zero_identical", "JC"},
                                       {"zero_unsupported", "K2P"},
                                       {"zero_near", "HKY+G4"}}) {
    const TZeroBranchPeer Phangorn = ZeroBranchPeer("zero_blen_phangorn.txt", Dataset);
    const double Peer = std::max(Phangorn.LnL, ZeroBranchPeer("zero_blen_iqtree.txt", Dataset).LnL);
    TFitted f = Build(Dataset, Model, 1);
    f.T->Optimize(nullptr, "", false);
    EXPECT_NEAR(static_cast<double>(f.T->LogLikelihood()), Peer, 1e-3) << Dataset << " " << Model;
    // Unrooted: the root's two branches are one.
    const TMLTree& T = *f.T;
    int32_t Zero = T.Root->des1->blen + T.Root->des2->blen < 1e-6L ? 1 : 0;
    for (int32_t i = 0; i < 2 * T.NoOfSeqs - 1; ++i) {
      const TMLTreeNode* v = T.Node[static_cast<size_t>(i)].get();
      if (v != T.Root && v->anc != T.Root && v->blen < 1e-6L) ++Zero;
    }
    EXPECT_EQ(Zero, Phangorn.Zero) << Dataset << ": the zero branches reach 0";
  }
}

}  // namespace zova::test
