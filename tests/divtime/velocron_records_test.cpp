// The engine's node record, its session block, its Newick and NEXUS texts
// and its result tables.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

#include "common/errors.h"
#include "divtime/nexus_writer.h"
#include "divtime/time_tree_export.h"
#include "divtime/velocron_computer.h"
#include "trees/node_time_data.h"
#include "trees/simple_tree_data_adapter.h"
#include "divtime/velocron_tree_node.h"
#include "divtime_test_support.h"
#include "trees/tree_data.h"

namespace zova {
namespace {

using namespace divtime_test;

TEST(VelocronTreeNode, SettersRefuseValuesThatAreNotNumbers) {
  TVelocronTreeNode v(7);
  v.SetHeight(2);
  // The setter throws before it stores, so the height of 2 set above must still stand after the
  // refused NaN. ADD_FAILURE reports a setter that lets the value through.
  try {
    v.SetHeight(std::numeric_limits<long double>::quiet_NaN());
    ADD_FAILURE();
  } catch (const EZovaError& E) {
    // The text carries the node's index, 7 here, and says "value" for a height but "number" for a
    // rate.
    EXPECT_STREQ(E.what(), "height for node 7 is not a valid value (probably division by zero)");
  }
  EXPECT_EQ(v.height, 2);
  try {
    v.SetRate(std::numeric_limits<long double>::infinity());
    ADD_FAILURE();
  } catch (const EZovaError& E) {
    EXPECT_STREQ(E.what(), "rate for node 7 is not a valid number (probably division by zero)");
  }
}

TEST(VelocronTreeNode, RatelinkRateOfZeroBranchesLevelNodesAndTheRoot) {
  TVelocronTreeNode p(3), c(1);
  c.anc = &p;
  p.SetHeight(2);
  c.SetHeight(1);
  // A branch of 5e-13 counts as zero, so the result is exactly 0 and not 5e-13 divided by the
  // height difference of 1.
  c.SetBlen(5e-13L);
  EXPECT_EQ(c.RatelinkRate(), 0);
  // The rate is the branch over the drop in height from parent to child: 0.5 / (2 - 1) = 0.5.
  c.SetBlen(0.5);
  EXPECT_EQ(c.RatelinkRate(), 0.5);
  // Parent and child now both stand at 2. The division would be by zero, and 0 comes back instead.
  c.SetHeight(2);
  EXPECT_EQ(c.RatelinkRate(), 0);
  // A node without a parent has no height difference to divide by and gives its own stored rate.
  // The zero branch is tested first, so 0.7 shows up only once the branch is 1.
  p.SetRate(0.7L);
  EXPECT_EQ(p.RatelinkRate(), 0);  // its branch is zero
  p.SetBlen(1);
  EXPECT_EQ(p.RatelinkRate(), 0.7L);
}

TEST(VelocronTreeNode, SessionRecordRoundTripsInBothWidths) {
  TVelocronTreeNode a(4), c1(0), c2(2);
  // The record stores children as indexes, 0 and 2 here, so they are linked before the write.
  a.des1 = &c1;
  a.des2 = &c2;
  a.SetBlen(0.125L);
  a.SetRate(1.5L);
  a.SetHeight(3.25L);
  a.SetVh(0.01L);
  a.time = 2019.5L;
  a.SetDataCoverage(0.875);
  a.h2 = 0.75L;
  a.size = 2;
  a.depth = 1;
  a.anchored = true;
  a.outgroup = true;
  std::ostringstream Out;
  a.WriteToFile(Out);
  // Eighteen values of 10 bytes, the coverage as an 8-byte double, three 4-byte integers, five
  // single bytes and two 4-byte child indexes: 180 + 8 + 12 + 5 + 8 = 213. A new field changes
  // this sum and that of the narrow record below.
  EXPECT_EQ(Out.str().size(), 213u);
  std::istringstream In(Out.str());
  TVelocronTreeNode b(0);
  // The second argument gives the width of the values: true for 10 bytes, false for 8.
  b.ReadFromFile(In, true);
  EXPECT_EQ(b.blen, a.blen);
  EXPECT_EQ(b.height, a.height);
  EXPECT_EQ(b.time, a.time);
  EXPECT_EQ(b.DataCoverage, a.DataCoverage);
  EXPECT_EQ(b.h2, a.h2);
  EXPECT_EQ(b.index, 4);
  EXPECT_EQ(b.size, 2);
  EXPECT_TRUE(b.anchored && b.outgroup && !b.flag);
  EXPECT_EQ(b.des1Index, 0);
  EXPECT_EQ(b.des2Index, 2);
  // Reading a record restores the child indexes but not the pointers; linking them is left to the
  // owner of the nodes.
  EXPECT_EQ(b.des1, nullptr);
  // A file of 8-byte values: 18 doubles, so 177 bytes.
  std::string Narrow;
  auto PutDouble = [&Narrow](double d) { Narrow.append(reinterpret_cast<const char*>(&d), 8); };
  auto PutInt = [&Narrow](int32_t i) { Narrow.append(reinterpret_cast<const char*>(&i), 4); };
  // The third slot is the height. 3.25 is exact in binary, so it widens to long double unchanged
  // and can be compared without a tolerance.
  for (int k = 0; k < 16; ++k) PutDouble(k == 2 ? 3.25 : 0.0);
  PutDouble(0.5);  // coverage
  PutDouble(0);
  PutDouble(0);
  // The first of the three integers is the node's index, checked below as 9.
  for (int32_t i : {9, 0, 1}) PutInt(i);
  Narrow.append(5, '\0');
  // The child indexes close the record. Index 0 is a real node, so -1 stands for no child.
  PutInt(-1);
  PutInt(-1);
  ASSERT_EQ(Narrow.size(), 177u);
  std::istringstream In8(Narrow);
  TVelocronTreeNode c(0);
  c.ReadFromFile(In8, false);
  EXPECT_EQ(c.height, 3.25L);
  EXPECT_EQ(c.DataCoverage, 0.5);
  EXPECT_EQ(c.index, 9);
}

// Fills E with a calibrated clock tree and returns the loaded tree, whose Names the callers need
// for the Newick texts. The ingroup root has height 1 and bounds of 20 to 40, so the time factor
// is their midpoint, 30, over 1, and (A,B) at height 0.5 falls on 15.
TLoadedTree Calibrated(TVelocronComputer& E) {
  TLoadedTree T = LoadTree("(((A:0.5,B:0.5):0.5,C:1):0.5,OUT:1.5);");
  EXPECT_TRUE(E.ComputeVelocronBLens(*T.Tree, 20));
  // Both arrays are indexed by engine node and hold 0 where a node has no bound.
  TDivTimesArray Min(static_cast<size_t>(E.NumNodes()), 0), Max = Min;
  Min[static_cast<size_t>(E.Root()->des1->index)] = 20;
  Max[static_cast<size_t>(E.Root()->des1->index)] = 40;
  EXPECT_TRUE(E.AnchorClockTree(Min, Max));
  return T;
}

TEST(VelocronSession, ABlockReadsBackToTheSameTimes) {
  TVelocronComputer E;
  TLoadedTree T = Calibrated(E);
  std::ostringstream Out;
  E.WriteToFile(Out);
  for (int32_t Version : {1210}) {
    std::istringstream In(Out.str());
    TVelocronComputer R;
    R.ReadFromFile(In, Version, true);
    // The read must use up the block to its last byte; a leftover would mean that writer and
    // reader disagree on a field.
    EXPECT_EQ(In.peek(), EOF) << Version;
    ASSERT_EQ(R.NumNodes(), E.NumNodes());
    ASSERT_TRUE(R.Root());
    EXPECT_EQ(R.Root()->index, E.Root()->index);
    for (int32_t i = 0; i < E.NumNodes(); ++i) {
      EXPECT_EQ(R.DivTime(i), E.DivTime(i));
      EXPECT_EQ(R.MinDivTime(i), E.MinDivTime(i));
      EXPECT_EQ(R.MaxDivTime(i), E.MaxDivTime(i));
    }
    EXPECT_EQ(R.ChronoraToNewickString(T.Names, true), E.ChronoraToNewickString(T.Names, true));
    EXPECT_EQ(R.GetMinTimes(), E.GetMinTimes());
  }
  // An empty engine writes no root and reads back empty.
  TVelocronComputer Empty;
  std::ostringstream EOut;
  Empty.WriteToFile(EOut);
  std::istringstream EIn(EOut.str());
  TVelocronComputer R;
  R.ReadFromFile(EIn, 1210, true);
  EXPECT_TRUE(R.Empty());
  EXPECT_EQ(R.Root(), nullptr);
}

TEST(VelocronSession, ADamagedBlockIsRefusedAndChangesNothing) {
  TVelocronComputer E;
  TLoadedTree T = Calibrated(E);
  std::ostringstream Out;
  E.WriteToFile(Out);
  const std::string Good = Out.str();
  struct TCase {
    std::string Bytes;
    const char* Why;
  } Cases[] = {
      {Good.substr(0, Good.size() / 2), "cut short"},
      {[&] {
         std::string b = Good;
         const int32_t Bad = 99;  // root index beyond the 9 nodes
         // The block opens with the root's index as a 4-byte integer, so only that field changes
         // and the length stays right.
         b.replace(0, 4, reinterpret_cast<const char*>(&Bad), 4);
         return b;
       }(),
       "root index beyond the nodes"},
  };
  for (const TCase& c : Cases) {
    TVelocronComputer R;
    // The target already holds a calibrated tree, so the test can see whether a refused read
    // leaves the earlier times in place.
    Calibrated(R);
    const long double Before = R.DivTime(R.Root()->des1->index);
    std::istringstream In(c.Bytes);
    try {
      R.ReadFromFile(In, 1210, true);
      ADD_FAILURE() << c.Why;
    } catch (const EFileError& Err) {
      // rfind with position 0 can only match at the start, so a result of 0 means that the message
      // begins with this prefix.
      EXPECT_EQ(std::string(Err.what()).rfind("Damaged session data: ", 0), 0u) << c.Why << ": " << Err.what();
    }
    EXPECT_EQ(R.DivTime(R.Root()->des1->index), Before) << c.Why;
  }
}

TEST(VelocronNewick, RelativeAndDivergenceTimesOfTheIngroup) {
  TVelocronComputer E;
  TLoadedTree T = LoadTree("((A:0.5,B:0.5):0.5,OUT:1);");
  ASSERT_TRUE(E.ComputeVelocronBLens(*T.Tree, 20));
  // With false the lengths come from relative heights, with true from calibrated times. The
  // outgroup and the root above it are left out, and the ingroup root, now on top, gets no length.
  EXPECT_EQ(E.ChronoraToNewickString(T.Names, false), "(A:0.5000000,B:0.5000000);");
  TVelocronComputer C;
  TLoadedTree T2 = Calibrated(C);
  // Factor 30: (A,B) at 15, the ingroup root at 30.
  EXPECT_EQ(C.ChronoraToNewickString(T2.Names, true), "((A:15.0000000,B:15.0000000):15.0000000,C:30.0000000);");
  // A branch of no length is written as a plain 0, not in exponent form.
  TVelocronComputer Z;
  TLoadedTree T3 = LoadTree("(((A:0.5,B:0.5):0,C:0.5):0.5,OUT:1);");
  ASSERT_TRUE(Z.ComputeVelocronBLens(*T3.Tree, 20));
  // (A,B) and its parent both have height 0.5, so the branch between them is 0.5 - 0.5 = 0.
  EXPECT_EQ(Z.ChronoraToNewickString(T3.Names, false), "((A:0.5000000,B:0.5000000):0,C:0.5000000);");
}

TEST(NexusWriter, TaxaTranslateAndCommentedTree) {
  TVelocronComputer E;
  TLoadedTree T = LoadTree("((('Homo sapiens':0.5,'B,c':0.5):0.5,C:1):0.5,OUT:1.5);");
  ASSERT_TRUE(E.ComputeVelocronBLens(*T.Tree, 20));
  const auto L = E.GenerateNexusVelocronExport(T.Names, false, false, true);
  ASSERT_GE(L.size(), 17u);
  EXPECT_EQ(L[0], "#NEXUS");
  // The tree has four tips, but the outgroup is not exported.
  EXPECT_EQ(L[3], "\tDimensions ntax=3;");
  EXPECT_EQ(L[5], "\t\tHomo_sapiens");
  EXPECT_EQ(L[6], "\t\t'B,c'");  // punctuation is quoted
  EXPECT_EQ(L[7], "\t\tC");
  EXPECT_EQ(L.back(), "End;");
  const std::string& Tree = L[L.size() - 2];
  // Tip 1 is the first taxon listed above. branch_length is the length in the loaded tree, and the
  // number after the colon is the difference in height, 0.5 - 0; on this clock tree the two agree.
  EXPECT_EQ(Tree.rfind("tree TREE1 = [&R] ((1[&rate=NA,branch_length=5.0000000000000000E-001]:5.0000000000000000E-001,", 0),
            0u)
      << Tree;
  EXPECT_NE(Tree.find("velocron=1.0000000000000000E+000"), std::string::npos) << Tree;
  EXPECT_EQ(Tree.find("OUT"), std::string::npos);
}

TEST(VelocronTables, UncalibratedTableMarksTheOutgroup) {
  TVelocronComputer E;
  TLoadedTree T = LoadTree("((A:0.5,B:0.5):0.5,OUT:1);");
  TStringList Table;
  ASSERT_TRUE(E.ComputeVelocronBLens(*T.Tree, &Table, T.Names, 20));
  ASSERT_EQ(Table.Count(), 1 + 5 + 2);
  EXPECT_EQ(Table.Get(0).rfind("NodeLabel      \t", 0), 0u) << Table.Get(0);
  EXPECT_NE(Table.Get(3).find("OUT [*]"), std::string::npos);
  EXPECT_EQ(Table.Get(Table.Count() - 1),
            "Note: [*] indicates members of the outgroup. The Velocron method does not estimate times for outgroup "
            "nodes.");
  // The root (above the outgroup) shows dashes; the ingroup root its height.
  EXPECT_NE(Table.Get(4).find("0.500000"), std::string::npos) << Table.Get(4);
  // This table stars the root as well, while the spreadsheet shows "no" in its Outgroup column for
  // such a root.
  EXPECT_EQ(Table.Get(5).rfind("[*]", 0), 0u) << Table.Get(5);
}

TEST(VelocronRatelink, RatePairsOfRelatedLineages) {
  // ((A,B),OUT): one sister pair and nothing deeper.
  TVelocronComputer Small;
  TLoadedTree T = LoadTree("((A:0.5,B:0.5):0.5,OUT:1);");
  ASSERT_TRUE(Small.ComputeVelocronBLens(*T.Tree, 20));
  EXPECT_EQ(Small.GetSiblingRates().Count(), 1);
  // (A,B) is the ingroup root here and starts no parent-child pair, so A and B add nothing.
  EXPECT_EQ(Small.GetDirectDescendentRates().Count(), 0);
  // A deeper ingroup: every node enters a grandparent list at most once as
  // the younger member, and a zero branch leaves the parent-child lists.
  TVelocronComputer E;
  TLoadedTree U = LoadTree("((((A:0.1,B:0.2):0.3,(C:0.1,D:0.15):0):0.2,E:0.7):0.3,OUT:1.2);");
  ASSERT_TRUE(E.ComputeVelocronBLens(*U.Tree, 20));
  const auto Sisters = E.GetSiblingRates();
  // (A,B), (C,D) and ((AB,CD),E); the ingroup root and its sister start no
  // pair, and (AB,CD) is offered but CD's rate over a zero branch is 0,
  // which ranks nothing.
  EXPECT_EQ(Sisters.Count(), 3);
  // (AB,CD) with AB (not CD: a zero branch), AB with A and with B.
  EXPECT_EQ(E.GetDirectDescendentRates().Count(), 3);
  // (AB,CD) with A, B, C and D; nothing is three levels below a deep node.
  EXPECT_EQ(E.GetSecondDescendentRates().Count(), 4);
  EXPECT_EQ(E.GetThirdDescendentRates().Count(), 0);
}

TEST(VelocronEngine, ACopyHoldsItsOwnNodes) {
  TVelocronComputer E;
  TLoadedTree T = Calibrated(E);
  TVelocronComputer C;
  C.Assign(E);
  ASSERT_EQ(C.NumNodes(), E.NumNodes());
  for (int32_t i = 0; i < E.NumNodes(); ++i) EXPECT_EQ(C.DivTime(i), E.DivTime(i));
  // The parent links must lead to the copy's own nodes. A pointer taken over as it stands would
  // still lead into E and dangle once E is gone.
  EXPECT_EQ(C.Root()->des1->anc, C.Root());
  EXPECT_NE(C.Root(), E.Root());
  EXPECT_EQ(C.ChronoraToNewickString(T.Names, true), E.ChronoraToNewickString(T.Names, true));
}

TEST(VelocronNexus, ATimeTreeOverSamplesTakesItsNodesTimes) {
  TLoadedTree T = LoadTree("(((A:1,B:1):1,C:2):1,OUT:3);");
  TSimpleTreeDataAdapter Adapter;
  Adapter.SetTreeData(*T.Tree, true, T.Names);
  // Internal nodes by the tips below them: AB at 20, ABC at 30, root at 40.
  std::vector<std::unique_ptr<TMultiSampleNodeTimeData>> Times;
  for (TSimpleTreeNode* v : Adapter.GetSimpleTreeReference()) {
    if (v->IsOtu) continue;
    // The number of tips below the node: 4 for the root, 2 where both children are tips, else 3.
    // It serves as the relative time, and ten times it as the divergence time.
    const int32_t Size = v->Ancestor == nullptr ? 4 : (v->Des1->IsOtu && v->Des2->IsOtu ? 2 : 3);
    auto t = std::make_unique<TMultiSampleNodeTimeData>(1, "");
    t->HasDivTimes = true;
    TNodeTimeData& d = *t->GetNodeTimeData(0);
    for (TExtendedList* L : {&d.Velocrons, &d.MinVelocrons, &d.MaxVelocrons, &d.StdErrs}) L->Add(Size);
    for (TExtendedList* L : {&d.DivTimes, &d.MinDivTimes, &d.MaxDivTimes}) L->Add(10.0L * Size);
    // The tree node gets a bare pointer. Times owns the object and must outlive the exports below;
    // moving the unique_ptr into it leaves the address unchanged.
    v->MyObject = t.get();
    Times.push_back(std::move(t));
  }
  const auto L = ExportDiviZezoToNexusStrings(Adapter, T.Names, true);
  ASSERT_GE(L.size(), 2u);
  const std::string& Tree = L[L.size() - 2];
  // A's branch is AB's time, AB's the difference to ABC, whose time is 30.
  EXPECT_EQ(Tree.rfind("tree TREE1 = [&R] ((1[&rate=NA,branch_length=1.0000000000000000E+000]:2.0000000000000000E+001,", 0),
            0u)
      << Tree;
  // With times asked for, this field holds the node's divergence time, 20, and not its relative
  // time of 2.
  EXPECT_NE(Tree.find("velocron=2.0000000000000000E+001"), std::string::npos) << Tree;
  // AB's branch is 30 - 20 = 10, and the next entry is C as taxon 3.
  EXPECT_NE(Tree.find("]:1.0000000000000000E+001,3["), std::string::npos) << Tree;
  EXPECT_NE(Tree.find("velocron=3.0000000000000000E+001"), std::string::npos) << Tree;
  // A node without times is named.
  Adapter.GetSimpleTreeReference()[static_cast<size_t>(T.Names.Count())]->MyObject = nullptr;
  // The tips fill the first slots of the adapter's node list, so the slot at Names.Count() is an
  // internal node, which must have times.
  EXPECT_THROW(ExportDiviZezoToNexusStrings(Adapter, T.Names, true), EZovaError);
}

}  // namespace
}  // namespace zova
