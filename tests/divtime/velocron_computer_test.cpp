// The Velocron engine: relative heights and rates, re-rooting on the
// outgroup, anchoring with calibrations and dated tips, checked against hand
// computations and against R's ape (fixtures made by make_fixtures.R).

#include "divtime/velocron_computer.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <sstream>

#include "common/errors.h"
#include "divtime_test_support.h"
#include "trees/tree_data.h"

namespace zova {
namespace {

using namespace divtime_test;

TEST(VelocronHeights, SistersTakeTheGeometricMeanLimitedByTheRateRatioAndAZeroSisterHalf) {
  // Sisters of lengths L and 4L: height 2L, or 4L / sqrt(R) when the rate
  // ratio 4 of the two lineages exceeds R. A sister of any positive length,
  // however short, takes the rate-ratio limit L / sqrt(R); one of length 0
  // has no rate to compare and gives half the other lineage, L / 2. So a
  // length floor of 1e-8 (as some programs write) and an exact 0 give
  // different heights by the method itself.
  const long double L = 0.1L;
  struct TCase {
    long double R;
    const char* B;
    long double Height;
  } Cases[] = {{20, "0.4", 2 * L},
               {4, "0.4", 2 * L},
               {2, "0.4", 4 * L / std::sqrt(2.0L)},
               {20, "0.00000001", L / std::sqrt(20.0L)},
               {20, "0", L / 2}};
  for (const TCase& c : Cases) {
    SCOPED_TRACE(c.B);
    TLoadedTree T = LoadTree(std::string("((A:0.1,B:") + c.B + "):0.2,OUT:0.6);");
    TVelocronComputer E;
    auto Result = E.ComputeVelocronBLens(*T.Tree, c.R);
    ASSERT_TRUE(Result) << E.GetMessages().Text();
    const TVelocronTreeNode* R1 = E.Root()->des1;
    EXPECT_EQ(CladeKey(R1, T.Names), "A,B");
    EXPECT_NEAR(static_cast<double>(R1->height), static_cast<double>(c.Height), 1e-12) << "R = " << (double)c.R;
  }
}

TEST(VelocronHeights, UltrametricIngroupGivesApeBranchingTimesAndRatesOfOne) {
  for (const char* Base : {"ultrametric_8", "ultrametric_60"}) {
    TLoadedTree T = LoadTree(ReadFixture(std::string(Base) + ".nwk"));
    const auto Expected = ReadCladeValues(std::string(Base) + ".times");
    TVelocronComputer E;
    auto Result = E.ComputeVelocronBLens(*T.Tree, 20);
    ASSERT_TRUE(Result) << E.GetMessages().Text();
    const auto Clades = IngroupClades(E, T.Names);
    ASSERT_EQ(Clades.size(), Expected.size()) << Base;
    for (const auto& [Key, Node] : Clades) {
      ASSERT_TRUE(Expected.count(Key)) << Key;
      EXPECT_NEAR(static_cast<double>(E.DivTime(Node->index)), Expected.at(Key), 1e-9) << Base << " " << Key;
      EXPECT_NEAR(static_cast<double>(Node->rate), 1.0, 1e-9) << Key;
      // Times increase towards the root and the interval holds the estimate.
      for (const TVelocronTreeNode* c : {Node->des1, Node->des2}) EXPECT_GT(Node->height, c->height);
      EXPECT_LE(E.MinDivTime(Node->index), E.DivTime(Node->index) + 1e-12);
      EXPECT_GE(E.MaxDivTime(Node->index), E.DivTime(Node->index) - 1e-12);
    }
    // The time tree's branch lengths are the height differences.
    for (const auto& [Key, Node] : Clades)
      for (const TVelocronTreeNode* c : {Node->des1, Node->des2})
        EXPECT_NEAR(Result->GetBLen(c->index), static_cast<double>(Node->height - c->height), 1e-12);
  }
}

TEST(VelocronRooting, TheOutgroupEndsBelowTheRootsSecondBranch) {
  struct TCase {
    const char* Newick;
    std::vector<std::string> Outgroup;
    const char* Ingroup;
    const char* Why;
  } Cases[] = {
      {"((A:1,B:1):1,(C:1,D:1):1);", {"C", "D"}, "A,B", "outgroup already on the second side"},
      {"((C:1,D:1):1,(A:1,B:1):1);", {"C", "D"}, "A,B", "outgroup on the first side: swapped"},
      {"(((A:1,B:1):1,C:1):1,D:2);", {"C"}, "A,B,D", "outgroup inside one side: re-rooted above it"},
      {"((A:1,(B:1,C:1):1):1,(D:1,(E:1,F:1):1):1);", {"A", "D"}, "B,C", "paraphyletic: first of the largest"},
  };
  for (const TCase& c : Cases) {
    TLoadedTree T = LoadTree(c.Newick, c.Outgroup);
    TVelocronComputer E;
    E.SetNodeData(*T.Tree);
    EXPECT_EQ(CladeKey(E.Root()->des1, T.Names), c.Ingroup) << c.Why;
    long double Sum = 0;
    for (const auto& p : E.Nodes()) Sum += p->blen;
    long double Input = 0;
    for (int32_t i = 0; i < T.Tree->NumBranches(); ++i) Input += T.Tree->GetBLen(i);
    EXPECT_NEAR(static_cast<double>(Sum), static_cast<double>(Input), 1e-12) << c.Why;
  }
  // Without outgroup taxa the root stays.
  TLoadedTree T = LoadTree("((A:1,B:2):1,(C:1,D:1):1);", {});
  TVelocronComputer E;
  E.SetNodeData(*T.Tree);
  EXPECT_EQ(CladeKey(E.Root()->des1, T.Names), "A,B");
  EXPECT_EQ(E.Root()->des1->blen, 0);
  EXPECT_EQ(E.Root()->des2->blen, 2);
}

TEST(VelocronInput, BadTreesAreRefusedWithAReason) {
  struct TCase {
    const char* Newick;
    std::vector<std::string> Outgroup;
    const char* Message;
  } Cases[] = {
      {"((A,B),OUT);", {"OUT"}, "the tree has no branch lengths"},
      {"((A:1,B:1):1,C:2);", {}, "no outgroup taxa are marked"},
  };
  for (const TCase& c : Cases) {
    TLoadedTree T = LoadTree(c.Newick, c.Outgroup);
    TVelocronComputer E;
    EXPECT_EQ(E.ComputeVelocronBLens(*T.Tree, 20), nullptr);
    ASSERT_EQ(E.GetMessages().Count(), 1);
    EXPECT_NE(E.GetMessages().Get(0).find(c.Message), std::string::npos) << E.GetMessages().Get(0);
  }
  TLoadedTree T = LoadTree("((A:1,B:1):1,OUT:2);");
  T.Tree->SetBLen(0, std::nan(""));
  TVelocronComputer E;
  EXPECT_EQ(E.ComputeVelocronBLens(*T.Tree, 20), nullptr);
  EXPECT_NE(E.GetMessages().Text().find("is not a number"), std::string::npos);
  // Lengths fitted to sequences that do not differ are all 0.
  TLoadedTree Z = LoadTree("((A:1,B:1):1,OUT:2);", {"OUT"});
  for (int32_t i = 0; i < Z.Tree->NumBranches(); ++i) Z.Tree->SetBLen(i, 0);
  TVelocronComputer EZ;
  EXPECT_EQ(EZ.ComputeVelocronBLens(*Z.Tree, 20), nullptr);
  EXPECT_NE(EZ.GetMessages().Text().find("every branch length of the tree is 0"), std::string::npos)
      << EZ.GetMessages().Text();
}

TEST(VelocronInput, ProgressOnTwoTaxaDoesNotDivideByZero) {
  TLoadedTree T = LoadTree("(A:1,OUT:1);");
  TVelocronComputer E;
  std::vector<int32_t> Seen;
  E.OnProgress = [&Seen](int32_t p) { Seen.push_back(p); };
  E.SetNodeData(*T.Tree);
  ASSERT_EQ(Seen.size(), 1u);
  EXPECT_EQ(Seen[0], 0);
}

TEST(VelocronInput, ADeepCaterpillarDoesNotExhaustTheStack) {
  const int32_t n = 10000;
  auto Tree = std::make_unique<TTreeData>(n, true, false, false);
  // ((((t0,t1),t2),t3)...,t(n-1)) with the last taxon as outgroup.
  int32_t Prev = 0;
  for (int32_t k = 0; k < n - 1; ++k) {
    Tree->SetNode(k, Prev, k + 1);
    Prev = n + k;
  }
  for (int32_t i = 0; i < 2 * n - 2; ++i) Tree->SetBLen(i, i < n ? 0.01 * (1 + i % 7) : 0.001);
  Tree->SetIsOutgroupMember(n - 1, true);
  TVelocronComputer E;
  auto Result = E.ComputeVelocronBLens(*Tree, 20);
  ASSERT_TRUE(Result) << E.GetMessages().Text();
  const TStringList Names;
  EXPECT_FALSE(E.ChronoraToNewickString(Names, false).empty());
}

// A three-taxon ingroup with the node (A,B) at height 0.5 and the ingroup
// root at 1.
TLoadedTree SmallClockTree() { return LoadTree("(((A:0.5,B:0.5):0.5,C:1):0.5,OUT:1.5);"); }

int32_t NodeOf(const TVelocronComputer& E, const TStringList& Names, const std::string& Key) {
  for (const auto& [k, v] : IngroupClades(E, Names))
    if (k == Key) return v->index;
  return -1;
}

TEST(VelocronAnchor, OneCalibrationFixesTheFactorBetweenItsRatios) {
  // Minimum 10 and maximum 20 on a node of height 0.5: factors 20 to 40,
  // their midpoint 30, the bounds 1/3 and 2/3 in height units.
  TLoadedTree T = SmallClockTree();
  TVelocronComputer E;
  ASSERT_TRUE(E.ComputeVelocronBLens(*T.Tree, 20));
  const int32_t AB = NodeOf(E, T.Names, "A,B");
  ASSERT_GE(AB, 0);
  ASSERT_NEAR(static_cast<double>(E.NodeHeight(AB)), 0.5, 1e-12);
  TDivTimesArray Min(static_cast<size_t>(E.NumNodes()), 0), Max = Min;
  Min[static_cast<size_t>(AB)] = 10;
  Max[static_cast<size_t>(AB)] = 20;
  auto Result = E.AnchorClockTree(Min, Max);
  ASSERT_TRUE(Result);
  EXPECT_NEAR(static_cast<double>(E.GetTimeFactor()), 30, 1e-12);
  EXPECT_NEAR(static_cast<double>(E.GetMinTimeFactor()), 20, 1e-12);
  EXPECT_NEAR(static_cast<double>(E.GetMaxTimeFactor()), 40, 1e-12);
  EXPECT_NEAR(static_cast<double>(E.DivTime(AB)), 15, 1e-12);
  const int32_t Root = NodeOf(E, T.Names, "A,B,C");
  EXPECT_NEAR(static_cast<double>(E.DivTime(Root)), 30, 1e-12);
  for (int32_t i : {AB, Root}) {
    EXPECT_GE(E.MinDivTime(i), 10 - 1e-12);
    EXPECT_LE(E.MaxDivTime(i), E.MaxDivTimeRaw(i) + 1e-12);
  }
  EXPECT_LE(E.MaxDivTime(AB), 20 + 1e-12);
}

TEST(VelocronAnchor, ConstraintsThatCannotHoldAreRefused) {
  struct TCase {
    std::vector<std::pair<std::string, std::pair<double, double>>> Calibrations;
    const char* Why;
  } Cases[] = {
      {{{"A,B", {10, 0}}}, "only minima: no maximum to fix the factor"},
      {{{"A,B", {30, 40}}, {"A,B,C", {0, 20}}}, "a child older than its parent's maximum"},
  };
  for (const TCase& c : Cases) {
    TLoadedTree T = SmallClockTree();
    TVelocronComputer E;
    ASSERT_TRUE(E.ComputeVelocronBLens(*T.Tree, 20));
    TDivTimesArray Min(static_cast<size_t>(E.NumNodes()), 0), Max = Min;
    for (const auto& [Key, Bounds] : c.Calibrations) {
      Min[static_cast<size_t>(NodeOf(E, T.Names, Key))] = Bounds.first;
      Max[static_cast<size_t>(NodeOf(E, T.Names, Key))] = Bounds.second;
    }
    try {
      E.AnchorClockTree(Min, Max);
      ADD_FAILURE() << c.Why;
    } catch (const EZovaError& Err) {
      EXPECT_STREQ(Err.what(), "Invalid divergence time constraints") << c.Why;
    }
  }
}

TEST(VelocronAnchor, CalibratedNodesStayInTheirBoundsWhenNoSingleFactorFits) {
  // On a tree without a clock, bounds whose ratios do not overlap: the
  // heights are estimated again under the bounds.
  TLoadedTree T = LoadTree(ReadFixture("rtree_30.nwk"));
  struct TCase {
    std::vector<std::pair<std::string, std::pair<double, double>>> Calibrations;
  } Cases[] = {
      {{{"t19,t3", {30, 35}}, {"t1,t13,t16,t19,t24,t25,t28,t3,t5,t9", {90, 95}}}},
      {{{"t19,t3", {60, 70}}, {"t1,t13,t16,t19,t24,t25,t28,t3,t5,t9", {75, 80}}}},
  };
  for (const TCase& c : Cases) {
    TVelocronComputer E;
    ASSERT_TRUE(E.ComputeVelocronBLens(*T.Tree, 20)) << E.GetMessages().Text();
    TDivTimesArray Min(static_cast<size_t>(E.NumNodes()), 0), Max = Min;
    std::vector<int32_t> Calibrated;
    for (const auto& [Key, Bounds] : c.Calibrations) {
      const int32_t i = NodeOf(E, T.Names, Key);
      ASSERT_GE(i, 0) << Key;
      Calibrated.push_back(i);
      Min[static_cast<size_t>(i)] = Bounds.first;
      Max[static_cast<size_t>(i)] = Bounds.second;
    }
    auto Result = E.AnchorClockTree(Min, Max);
    ASSERT_TRUE(Result);
    for (size_t k = 0; k < Calibrated.size(); ++k) {
      const double t = static_cast<double>(E.DivTime(Calibrated[k]));
      EXPECT_GE(t, c.Calibrations[k].second.first - 1e-6) << c.Calibrations[k].first;
      EXPECT_LE(t, c.Calibrations[k].second.second + 1e-6) << c.Calibrations[k].first;
    }
    // Every ingroup node is older than its children.
    for (const auto& [Key, Node] : IngroupClades(E, T.Names))
      for (const TVelocronTreeNode* ch : {Node->des1, Node->des2})
        EXPECT_GE(E.DivTime(Node->index), E.DivTime(ch->index) - 1e-9) << Key;
  }
}

std::vector<std::pair<std::string, long double>> ReadDates(const std::string& File = "dated_tips.dates") {
  std::vector<std::pair<std::string, long double>> Out;
  std::istringstream S(ReadFixture(File));
  std::string Name;
  long double t;
  while (S >> Name >> t) Out.push_back({Name, t});
  return Out;
}

TEST(VelocronDatedTips, TheTipLineIsRsLeastSquaresLine) {
  TLoadedTree T = LoadTree(ReadFixture("dated_tips.nwk"));
  TDivTimesArray Times(static_cast<size_t>(T.Names.Count()), 0);
  for (const auto& [Name, t] : ReadDates()) Times[static_cast<size_t>(T.Names.IndexOf(Name))] = t;
  std::istringstream Lm(ReadFixture("dated_tips.lm"));
  double Slope = 0, Intercept = 0;
  Lm >> Slope >> Intercept;
  TVelocronComputer E;
  auto Result = E.ComputeVelocronBLens(*T.Tree, Times, 20);
  ASSERT_TRUE(Result) << E.GetMessages().Text();
  EXPECT_NEAR(static_cast<double>(E.GetTipDateSlope()), Slope, 1e-9 * std::fabs(Slope));
  EXPECT_NEAR(static_cast<double>(E.GetTipDateIntercept()), Intercept, 1e-9 * std::fabs(Intercept));
  EXPECT_TRUE(E.IsSamplingTime());
  // The latest tip is the youngest; ancestors lie in the past.
  EXPECT_LT(E.GetTimeFactor(), 0);
  for (const auto& [Key, Node] : IngroupClades(E, T.Names)) {
    EXPECT_LT(E.DivTime(Node->index), E.GetLatestSampleTime()) << Key;
    for (const TVelocronTreeNode* ch : {Node->des1, Node->des2})
      EXPECT_LE(E.DivTime(Node->index), E.DivTime(ch->index) + 1e-9) << Key;
  }
}

TEST(VelocronDatedTips, DatesWithoutAClockSignalAreSaidSo) {
  // The fixture's dates against the same dates shuffled among the tips;
  // R's lm gives R squared and the one-sided P of a positive rate.
  TLoadedTree T = LoadTree(ReadFixture("dated_tips.nwk"));
  std::map<std::string, std::array<double, 3>> R;  // slope, r.squared, P
  std::istringstream Signal(ReadFixture("dated_tips.signal"));
  std::string Set;
  std::array<double, 3> v{};
  while (Signal >> Set >> v[0] >> v[1] >> v[2]) R[Set] = v;
  ASSERT_EQ(R.size(), 3u);
  struct TCase {
    const char* Set;
    const char* Dates;
    const char* Warning;  // empty: none
  } Cases[] = {
      {"real", "dated_tips.dates", ""},
      {"15", "dated_tips_shuffled_15.dates", "the rate fitted to them is negative"},
      // A plain fit near 0 (R's slope above 0); the binned line the times come from falls.
      {"12", "dated_tips_shuffled_12.dates", "the rate fitted to them is negative"},
  };
  for (const TCase& c : Cases) {
    SCOPED_TRACE(c.Set);
    TDivTimesArray Times(static_cast<size_t>(T.Names.Count()), 0);
    for (const auto& [Name, t] : ReadDates(c.Dates)) Times[static_cast<size_t>(T.Names.IndexOf(Name))] = t;
    TVelocronComputer E;
    ASSERT_TRUE(E.ComputeVelocronBLens(*T.Tree, Times, 20)) << E.GetMessages().Text();
    const TTipDateSignal& S = E.GetTipDateSignal();
    EXPECT_EQ(S.DatedTips, 40);
    EXPECT_NEAR(static_cast<double>(S.RSquared), R[c.Set][1], 1e-9);
    EXPECT_NEAR(static_cast<double>(S.PValue), R[c.Set][2], 1e-9 + 1e-9 * R[c.Set][2]);
    const std::string Warning = TipDateSignalWarning(S);
    if (*c.Warning == 0) {
      EXPECT_EQ(Warning, "");
      EXPECT_GT(S.Rate, 0);
      continue;
    }
    EXPECT_NE(Warning.find(c.Warning), std::string::npos) << Warning;
    EXPECT_NE(Warning.find("40 dated tips"), std::string::npos) << Warning;
    // The run's messages carry it too.
    EXPECT_NE(E.GetMessages().Text().find(Warning), std::string::npos);
  }
  // A rising line that the dates do not carry (R's figures of set 12), and
  // two dated tips, which leave nothing to judge a rate by.
  TTipDateSignal Weak{40, 2.57e-5L, static_cast<long double>(R["12"][1]), static_cast<long double>(R["12"][2]), true};
  EXPECT_EQ(TipDateSignalWarning(Weak),
            "The sampling dates explain little of the tips' distances from the root (R\u00b2 = 0.00 over 40 dated "
            "tips; P = 0.47 for a positive rate): their clock signal is too weak for the estimated times to be "
            "trusted. Check the sampling dates, or estimate the times with calibrations instead.");
  TTipDateSignal Two{2, 0.01L, 1, 0, true};
  EXPECT_NE(TipDateSignalWarning(Two).find("explain little"), std::string::npos);
}

TEST(VelocronDatedTips, OneSamplingTimeForAllLeavesTheFactorAtZero) {
  TLoadedTree T = SmallClockTree();
  TDivTimesArray Times(static_cast<size_t>(T.Names.Count()), 2010);
  TVelocronComputer E;
  ASSERT_TRUE(E.ComputeVelocronBLens(*T.Tree, Times, 20));
  EXPECT_EQ(E.GetTimeFactor(), 0);
  EXPECT_NE(TipDateSignalWarning(E.GetTipDateSignal()).find("all sampled at one time"), std::string::npos);
  const int32_t AB = NodeOf(E, T.Names, "A,B");
  EXPECT_NEAR(static_cast<double>(E.DivTime(AB)), 0.5, 1e-12);
}

TEST(VelocronChronos, AgesBesideApeChronosOnTheSameCalibration) {
  // On a clock tree the strict-clock fit gives the branching times scaled
  // to the calibrated root, as Velocron does. With rates varying among
  // lineages Velocron's local rates and chronos' strict clock part; the
  // correlated-rates fit (lambda 1, root between 90 and 110) moves ages far
  // from the clock even on a clock tree, so its figures are kept, not held
  // to a bound beyond being of the same scale.
  struct TCase {
    const char* Tree;
    const char* Model;
    double Min, Max, Tolerance;
  } Cases[] = {{"ultrametric_60", "clock", 100, 100, 1e-4},
               {"ultrametric_60", "correlated", 90, 110, 1},
               {"rates_40", "clock", 100, 100, 0.2},
               {"rates_40", "correlated", 90, 110, 1}};
  for (const TCase& c : Cases) {
    const std::string Name = std::string(c.Tree) + "_" + c.Model;
    TLoadedTree T = LoadTree(ReadFixture(std::string(c.Tree) + ".nwk"));
    const auto Ages = ReadCladeValues("chronos_" + Name + ".times");
    TVelocronComputer E;
    ASSERT_TRUE(E.ComputeVelocronBLens(*T.Tree, 20));
    TDivTimesArray Min(static_cast<size_t>(E.NumNodes()), 0), Max = Min;
    Min[static_cast<size_t>(E.Root()->des1->index)] = c.Min;
    Max[static_cast<size_t>(E.Root()->des1->index)] = c.Max;
    ASSERT_TRUE(E.AnchorClockTree(Min, Max));
    double Sum = 0, Worst = 0;
    int32_t Count = 0;
    for (const auto& [Key, Node] : IngroupClades(E, T.Names)) {
      ASSERT_TRUE(Ages.count(Key)) << Key;
      const double d = std::fabs(static_cast<double>(E.DivTime(Node->index)) - Ages.at(Key)) / Ages.at(Key);
      Sum += d;
      Worst = std::max(Worst, d);
      ++Count;
    }
    const double Mean = Sum / Count;
    RecordProperty(Name, std::to_string(Mean));
    std::cout << Name << ": mean relative difference " << Mean << ", largest " << Worst << "\n";
    EXPECT_LT(Mean, c.Tolerance) << Name;
  }
}

}  // namespace
}  // namespace zova
