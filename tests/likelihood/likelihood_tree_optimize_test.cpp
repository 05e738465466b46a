// The likelihood tree's fit: threads, cancellation and the branch steps (its
// values against the peers are in fit_table_test.cpp).

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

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
// number depends on the threads, so each count splits the tree differently.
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

TEST(LikelihoodTreeFit, CancelStopsEveryThreadAndReportsTheStop) {
  TFitted f = BuildHky("laurasiatherian", true, false, 4);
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
