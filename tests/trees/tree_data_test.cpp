/*
 * Pins down how tree records size their arrays, treat bad indices, copy themselves and print their
 * state. A small four-taxon tree with known branch lengths serves most tests. Optional arrays such
 * as standard errors or statistics exist only while their flag is on, and reads without them give
 * 0. The derived search and time trees add range checks on likelihoods and lengths, and node
 * heights with a calibration flag.
 */
#include "trees/tree_data.h"

#include <gtest/gtest.h>

#include "common/errors.h"

namespace zova {
namespace {

// ((0,1),(2,3)) rooted: 4=(0,1), 5=(2,3), 6=root(4,5).
std::unique_ptr<TTreeData> FourTaxa(bool blen = true) {
  auto t = std::make_unique<TTreeData>(4, blen, false, true);
  // Row k defines node 4 + k, so rows 0 and 1 create nodes 4 and 5, which row 2 joins at the root,
  // node 6. The six branches get lengths 0.1 to 0.6.
  t->SetNode(0, 0, 1);
  t->SetNode(1, 2, 3);
  t->SetNode(2, 4, 5);
  if (blen)
    for (int32_t k = 0; k < 6; ++k) t->SetBLen(k, 0.1 * (k + 1));
  return t;
}

TEST(TreeData, CreationSizesAndDefaults) {
  // Fewer than two taxa are raised to two, which gives 2 * 2 - 2 = 2 branches and one internal
  // node.
  for (int32_t n : {-1, 0, 1, 2}) {
    TTreeData t(n, true, true, false);
    EXPECT_EQ(t.NoOfOTUs(), 2);
    EXPECT_EQ(t.NumBranches(), 2);
    EXPECT_EQ(t.NumInternalNodes(), 1);
  }
  TTreeData t(5, false, false, false);
  EXPECT_FALSE(t.isBLen());
  EXPECT_FALSE(t.isSE());
  EXPECT_FALSE(t.isStatsStdDev());
  EXPECT_FALSE(t.HasMeanBcl());
  EXPECT_EQ(t.Freq, 0.0);
  // Array sizes follow from n = 5: n - 1 = 4 for internal nodes, 2n - 1 = 9 for nodes of both
  // kinds, and n for taxa.
  EXPECT_EQ(t.GetInternalNodeLabels().size(), 4u);
  EXPECT_EQ(t.DataCoverage().size(), 4u);
  EXPECT_EQ(t.GeneDupEvents().size(), 9u);
  EXPECT_EQ(t.OutgroupFlags().size(), 5u);
  EXPECT_EQ(t.RootIndex(), 8);  // all descendants 0: the last node is nobody's child
  EXPECT_EQ(t.GetApproximateSizeInBytes(), 67 + 32 * 4 + 25);
}

TEST(TreeData, AccessorEdges) {
  auto t = FourTaxa();
  EXPECT_EQ(t->GetNode(2).des1, 4);
  // Rows run from 0 to 2 here; a row outside that range reads as -1 for both children, which
  // cannot be mistaken for taxon 0.
  EXPECT_EQ(t->GetNode(3).des1, -1);
  EXPECT_EQ(t->GetNode(-1).des2, -1);
  t->SetNode(7, 1, 1);  // ignored
  EXPECT_DOUBLE_EQ(t->GetBLen(5), 0.6);
  EXPECT_EQ(t->GetBLen(6), 0.0);
  EXPECT_EQ(t->GetBLen(-1), 0.0);
  t->SetBLen(99, 1.0);  // ignored
  EXPECT_EQ(t->GetSE(0), 0.0);
  t->SetSE(0, 3.0);  // absent: ignored
  EXPECT_EQ(t->GetSE(0), 0.0);
  EXPECT_EQ(t->GetNetBootstrap(0), 0);

  // Absent arrays are not treated alike: setting a standard error without its array is ignored,
  // while setting a branch length without one throws.
  TTreeData noBLen(4, false, false, true);
  try {
    noBLen.SetBLen(0, 1.0);
    FAIL();
  } catch (const EZovaError& e) {
    EXPECT_STREQ(e.what(), "Error: Attempting to set BLen when BLen = nil.");
  }
}

TEST(TreeData, PresenceFlagsAllocateZeroedArrays) {
  auto t = FourTaxa();
  t->SetIsStats(true);
  t->SetStats(4, 95);
  // Turning on a flag that is already on must not reallocate, or the 95 would be lost. Turning it
  // off drops the values, and reads then give 0.
  t->SetIsStats(true);  // unchanged: keeps the values
  EXPECT_EQ(t->GetStats(4), 95);
  t->SetIsStats(false);
  EXPECT_EQ(t->GetStats(4), 0);
  t->SetIsSE(true);
  EXPECT_TRUE(t->isSE());
  EXPECT_EQ(t->GetSE(3), 0.0);
  t->SetHasMeanBcl(true);
  t->SetMeanBcl(1, 0.5);
  EXPECT_EQ(t->GetMeanBcl(1), 0.5);
  t->SetHasMeanBcl(false);
  EXPECT_EQ(t->GetMeanBcl(1), 0.0);
  EXPECT_NEAR(t->GetSBL(), 2.1, 1e-12);
  t->ClearBLens();
  EXPECT_EQ(t->GetSBL(), 0.0);
  EXPECT_FALSE(t->HasNonZeroBranchLengths());
}

TEST(TreeData, AssignAndClone) {
  auto t = FourTaxa();
  t->SetIsStatsStdDev(true);
  t->SetStatsStdDev(4, 2.5);
  t->SetHasMeanBcl(true);
  t->SetMeanBcl(5, 0.75);
  t->SetInternalNodeLabel(0, "x");
  t->SetIsOutgroupMember(3, true);
  t->Value = 7;
  auto c = t->Clone();
  EXPECT_TRUE(c->isStatsStdDev());
  EXPECT_EQ(c->GetStatsStdDev(4), 2.5);
  EXPECT_EQ(c->GetMeanBcl(5), 0.75);
  EXPECT_EQ(c->GetInternalNodeLabel(0), "x");
  EXPECT_TRUE(c->IsOutgroupMember(3));
  EXPECT_EQ(c->Value, 7);
  EXPECT_TRUE(c->Identical(*t));

  TTreeData other(5, true, false, true);
  other.Value = 3;
  // Assign refuses a source with another taxon count and leaves the target untouched, so the
  // result has to be checked.
  EXPECT_FALSE(other.Assign(*t));
  EXPECT_EQ(other.Value, 3);
  EXPECT_EQ(other.NoOfOTUs(), 5);
}

TEST(TreeData, SetNoOfOTUsResizesKeepingEntries) {
  auto t = FourTaxa();
  t->SetNoOfOTUs(4);
  // A count of 1 is ignored here, whereas the constructor raises it to 2.
  t->SetNoOfOTUs(1);
  EXPECT_EQ(t->NoOfOTUs(), 4);
  t->SetNoOfOTUs(6);
  EXPECT_EQ(t->NoOfOTUs(), 6);
  EXPECT_EQ(t->NumBranches(), 10);
  // Entries keep their index, not their role: branch 5 belonged to an internal node with four taxa
  // and belongs to a taxon with six. Added entries start at 0.
  EXPECT_DOUBLE_EQ(t->GetBLen(5), 0.6);
  EXPECT_EQ(t->GetBLen(9), 0.0);
  EXPECT_EQ(t->OutgroupFlags().size(), 6u);
  EXPECT_EQ(t->GetInternalNodeLabels().size(), 5u);
}

TEST(TreeData, LabelsAndCounts) {
  auto t = FourTaxa();
  EXPECT_FALSE(t->HasInternalNodeLbls());
  t->SetInternalNodeLabel(1, "  ");
  EXPECT_FALSE(t->HasInternalNodeLbls());
  // Three internal nodes accept up to three labels. With two given, the last stays empty; four
  // throw. A label made of blanks does not count as a label.
  t->AssignInternalNodeLabels({"a", "b"});
  EXPECT_EQ(t->GetInternalNodeLabel(1), "b");
  EXPECT_EQ(t->GetInternalNodeLabel(2), "");
  EXPECT_THROW(t->AssignInternalNodeLabels({"a", "b", "c", "d"}), EZovaError);
  t->SetIsGeneDupEvent(6, true);
  t->SetIsSpeciationEvent(4, true);
  t->SetIsSpeciationEvent(5, true);
  EXPECT_EQ(t->NumGeneDups(), 1);
  EXPECT_EQ(t->NumSpeciations(), 2);
}

TEST(TreeData, SearchTreeSetters) {
  TMPMLTreeData t(4);
  EXPECT_TRUE(t.isBLen());
  EXPECT_TRUE(t.isSE());
  EXPECT_TRUE(t.isStats());
  // A value above 0 passes if it lies within the tolerance, which absorbs rounding; 0.001 is far
  // outside it and throws.
  t.SetLogLikelihood(1e-13L);  // within 1e-12 of 0
  t.SetLogLikelihood(-123.5L);
  EXPECT_EQ(t.Value2, -123.5);
  try {
    t.SetLogLikelihood(0.001L);
    FAIL();
  } catch (const EZovaError& e) {
    EXPECT_STREQ(e.what(), "log likelihood must be <= 0 but got 1.000e-03");
  }
  EXPECT_THROW(t.SetInitialLogLikelihood(1.0L), EZovaError);
  t.SetInitialLogLikelihood(-10.0L);
  EXPECT_EQ(t.InitialLnL, -10.0);
  EXPECT_THROW(t.SetSumOfBranchLengths(-0.5L), EZovaError);
  try {
    t.SetTreeLength(-1);
    FAIL();
  } catch (const EZovaError& e) {
    EXPECT_STREQ(e.what(), "tree length must be >= 0 but got -1");
  }
  t.SetTreeLength(42);
  EXPECT_EQ(t.Value, 42);

  TMPMLTreeData u(4);
  u.SetTreeLength(42);
  u.SetInitialLogLikelihood(-5.0L);
  EXPECT_GT(CompareTreeLenAndInitLnL(t, u), 0);  // equal lengths, |-10| > |-5|
  EXPECT_LT(CompareTreeDataValue(TTreeData(3, false, false, false), t), 0);

  TMPMLTreeData copy(4);
  EXPECT_TRUE(copy.Assign(t));
  EXPECT_EQ(copy.TreeLength(), 42);
  EXPECT_EQ(copy.LogLikelihood(), -123.5L);
}

TEST(TreeData, TimeTreeClone) {
  TDivizezoData a(3, true, false, true, true);
  EXPECT_EQ(a.NodeHeights.size(), 5u);
  EXPECT_EQ(a.TimeFactor, -1.0L);
  a.NodeHeights[4] = 12.5L;
  a.TimeFactor = 2.0L;
  TDivizezoData b(3, true, false, true, false);
  // Unlike Clone on the plain tree, which returns a new object, this one copies a into b,
  // overwriting the calibration flag that b was built with.
  b.Clone(a);
  EXPECT_TRUE(b.IsCalibrated);
  EXPECT_EQ(b.NodeHeights[4], 12.5L);
  EXPECT_EQ(b.TimeFactor, 2.0L);
}

TEST(TreeData, StateToStringList) {
  auto t = FourTaxa();
  t->Value = 1234.5;
  const auto brief = t->StateToStringList(true);
  ASSERT_EQ(brief.size(), 1u);
  // The brief form groups thousands and prints two decimals; the full form prints the same value
  // as 1234.5000.
  EXPECT_EQ(brief[0], "Value=1,234.50 Value2=0.00 SBL=2.10");
  const auto full = t->StateToStringList(false, "note");
  EXPECT_EQ(full[0], "TTreeData=MyName");
  EXPECT_EQ(full[1], "TTreeData.Comment=note");
  EXPECT_EQ(full[2], "TTreeData.NoOfOTUs=4");
  EXPECT_EQ(full[3], "TTreeData.Value=1234.5000");
  // Three node rows fill positions 10 to 12, so branch rows start at 13, with each length followed
  // by its statistic. An extra header line would shift these positions.
  EXPECT_EQ(full[10], "TTreeData.Node[0]=des1:0, des2:1, ");
  EXPECT_EQ(full[13], "BLen[0]=0.10000000");
  EXPECT_EQ(full[14], "Stats[0]=0.0000");
  EXPECT_EQ(full.back(), "Outgroup[3]=False");
}

}  // namespace
}  // namespace zova
