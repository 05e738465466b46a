// Clock trees of the likelihood tree: node heights optimised by likelihood
// on woodmouse (HKY+G4) beside phangorn's optim.pml(optRooted = TRUE) on
// the same rooted tree (make_clock_fixtures.R), the clock tree taken from
// the divergence-time engine, and anchoring.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "common/errors.h"
#include "divtime/velocron_computer.h"
#include "likelihood/hky_model.h"
#include "likelihood/likelihood_tree.h"
#include "likelihood/tree_fixtures.h"
#include "trees/tree_data.h"

namespace zova::test {
namespace {

double PhangornClockLnL() {
  std::ifstream In(TreeFixturePath("woodmouse_clock.lnl"));
  double x = 0;
  In >> x;
  return x;
}

// Every internal node's two children end at its height, no branch negative.
void ExpectClock(const TMLTree& T) {
  for (const auto& p : T.Node) {
    if (!p || p->OTU()) continue;
    EXPECT_NEAR(static_cast<double>(p->des1->height + p->des1->blen),
                static_cast<double>(p->des2->height + p->des2->blen), 1e-12)
        << p->index;
    EXPECT_GE(p->des1->blen, 0);
    EXPECT_GE(p->des2->blen, 0);
  }
}

void FitWoodmouseClock(const char* Start) {
  const TAlignment a = ReadFasta("woodmouse.fasta");
  auto Tree = ReadTree(Start, a.Names);
  THKYModel M(0.5, false, 4);
  TMLTree T(a.Seqs, *Tree, M, false);
  T.NoOfThreads = 1;
  T.Initialize(true, true);
  TTreeData Out(a.Seqs.Count(), true, true, false);
  Out.Assign(*Tree);
  T.MakeClockTree(Out, true, nullptr, {}, 20);
  ExpectClock(T);
  // The root stays where the tree had it: (No305, No1114S) against the rest.
  const int32_t No305 = a.Names.IndexOf("No305"), No1114S = a.Names.IndexOf("No1114S");
  const TMLTreeNode* Pair = T.Node[static_cast<size_t>(No305)]->anc;
  EXPECT_EQ(Pair, T.Node[static_cast<size_t>(No1114S)]->anc);
  EXPECT_EQ(Pair->anc, T.Root);
  // A fit that stops short is a wrong result: at least phangorn's maximum.
  const double LnL = static_cast<double>(T.LogLikelihood());
  ::testing::Test::RecordProperty(std::string("clock_lnl_") + Start, std::to_string(LnL));
  EXPECT_GE(LnL, PhangornClockLnL() - 0.01);
  // Further rounds neither lower the likelihood (a worse common scaling of
  // the heights is never kept) nor find much more.
  for (int32_t Pass = 0; Pass < 4; ++Pass) {
    const long double Before = T.LogLikelihood();
    T.IterateAllHeights(Pass % 2 == 0, 0.01L);
    EXPECT_GE(T.LogLikelihood(), Before - 1e-9L) << Pass;
  }
  T.OptimizeParameters();
  EXPECT_LT(T.LogLikelihood() - LnL, 1e-3);
  ExpectClock(T);
}

TEST(ClockTree, OptimisedHeightsOnTheGivenRootBesidePhangorn) {
  // From the ultrametric tree phangorn started from and from the same rooted
  // tree before it was made ultrametric: the fit reaches phangorn's maximum
  // either way.
  for (const char* Start : {"woodmouse_clock.nwk", "woodmouse_midpoint.nwk"}) {
    SCOPED_TRACE(Start);
    FitWoodmouseClock(Start);
  }
}

TEST(ClockTree, AFitStartedAtPhangornsOptimumStaysThere) {
  // Laurasiatherian (47 x 3,179) at phangorn's rooted optimum, heights,
  // kappa and shape (make_clock_laurasiatherian_fixture.R): the same log
  // likelihood here, and a fit from it never falls below its start (the
  // root's place on its edge included) nor ends below phangorn's maximum.
  const TAlignment a = ReadFasta("laurasiatherian.fasta");
  auto Tree = ReadTree("laurasiatherian_clock_opt.nwk", a.Names);
  std::ifstream In(TreeFixturePath("laurasiatherian_clock_opt.lnl"));
  double Phangorn = 0, Kappa = 0, Shape = 0;
  In >> Phangorn >> Kappa >> Shape;
  THKYModel M(Shape, false, 4);
  TMLTree T(a.Seqs, *Tree, M, false);
  T.NoOfThreads = 1;
  T.Initialize(true, true);
  M.SetParams(Kappa);
  M.SetGamma(Shape);
  T.Initialize(false, false);
  const long double Start = T.LogLikelihood();
  EXPECT_NEAR(static_cast<double>(Start), Phangorn, 1e-3);
  TTreeData Out(a.Seqs.Count(), true, true, false);
  Out.Assign(*Tree);
  // The fit's first heights are the given clock tree's own, and every round
  // ends at least where the last one did.
  long double Last = Start;
  int32_t Rounds = 0;
  T.MakeClockTree(
      Out, true,
      [&](int32_t, const std::string&) {
        EXPECT_GE(T.LogLikelihood(), Last - 1e-9L) << Rounds;
        Last = T.LogLikelihood();
        ++Rounds;
        return false;
      },
      {}, 20);
  EXPECT_GT(Rounds, 0);
  ExpectClock(T);
  const double LnL = static_cast<double>(T.LogLikelihood());
  RecordProperty("clock_lnl", std::to_string(LnL));
  EXPECT_GE(T.LogLikelihood(), Start - 1e-9L);
  EXPECT_GE(LnL, Phangorn - 0.01);
}

TEST(ClockTree, TheEnginesClockTreeAndAnchoring) {
  const TAlignment a = ReadFasta("woodmouse.fasta");
  auto Tree = ReadTree("woodmouse_clock.nwk", a.Names);
  THKYModel M(0.5, false, 4);
  TMLTree T(a.Seqs, *Tree, M, false);
  T.NoOfThreads = 1;
  TTreeData Out(a.Seqs.Count(), true, true, false);
  Out.Assign(*Tree);
  T.MakeClockTree(Out, false, nullptr, std::vector<long double>(static_cast<size_t>(a.Seqs.Count()), 0), 20);
  // The tree's lengths are the engine's height differences.
  const int32_t Root = Out.RootIndex();
  ASSERT_GE(Root, 0);
  const TNodeData R = Out.GetNode(Root - a.Seqs.Count());
  EXPECT_NEAR(Out.GetBLen(R.des1) + T.NodeHeight(R.des1), static_cast<double>(T.NodeHeight(Root)), 1e-9);
  // Anchored on the ingroup root (the root's first child): times in the bounds.
  TDivTimesArray Min(static_cast<size_t>(2 * a.Seqs.Count() - 1), 0), Max = Min;
  T.SetPropagateConstraints(true);
  const int32_t R1 = T.VelocronComputer->Root()->des1->index;
  Min[static_cast<size_t>(R1)] = 2;
  Max[static_cast<size_t>(R1)] = 3;
  ASSERT_TRUE(T.AnchorClockTree(Min, Max));
  const long double t = T.VelocronComputer->DivTime(R1);
  EXPECT_GE(t, 2 - 1e-9);
  EXPECT_LE(t, 3 + 1e-9);
  // Bounds that contradict each other are refused by name.
  TDivTimesArray Bad = Min, BadMax = Max;
  BadMax[static_cast<size_t>(R1)] = 1;
  try {
    T.AnchorClockTree(Bad, BadMax);
    ADD_FAILURE();
  } catch (const EZovaError& E) {
    EXPECT_STREQ(E.what(), "Invalid divergence time constraints");
  }
}

}  // namespace
}  // namespace zova::test
