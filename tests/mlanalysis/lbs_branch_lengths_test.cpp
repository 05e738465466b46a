// Mean branch lengths over replicate trees: the 30 trees of lbs_trees.nwk on
// the reference tree lbs_ref.nwk against R's mean and sd per split
// (make_avg_blens.R), and the edges no replicate has or all give one length.

#include "mlanalysis/lbs_branch_lengths.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "mlanalysis/lbs_fixtures.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova {
namespace {

std::vector<const TTreeData*> Trees(const TTreeList& L) {
  std::vector<const TTreeData*> v;
  for (int32_t i = 0; i < L.NoOfTrees(); ++i) v.push_back(L.Items(i));
  return v;
}

// Per edge key of T: the summed lengths and standard errors of its branches.
std::map<std::string, std::pair<double, double>> ByEdge(const TTreeData& T) {
  std::map<std::string, std::pair<double, double>> m;
  const std::vector<std::string> Keys = LbsEdgeKeys(T);
  for (size_t v = 0; v < Keys.size(); ++v) {
    m[Keys[v]].first += T.GetBLen(static_cast<int32_t>(v));
    m[Keys[v]].second += T.GetSE(static_cast<int32_t>(v));
  }
  return m;
}

TEST(LbsBranchLengths, EachBranchGetsRsMeanAndSdOfTheReplicatesHoldingItsSplit) {
  const TStringList Names = test::LbsTaxa8();
  TTreeList Reps, Ref;
  ASSERT_TRUE(Reps.ImportFromNewick(test::LbsFixture("lbs_trees.nwk"), &Names));
  ASSERT_EQ(Reps.NoOfTrees(), 30);
  ASSERT_TRUE(Ref.ImportFromNewick(test::LbsFixture("lbs_ref.nwk"), &Names));
  TTreeData& Tree = *Ref.Items(0);
  const TLbsMeanLengths M = LbsSetMeanEdgeLengths(Tree, Trees(Reps));
  const auto Got = ByEdge(Tree);
  std::istringstream In(test::LbsFixture("lbs_avg_blens.txt"));
  double Sum = 0, VarSum = 0;
  int Checked = 0;
  for (std::string Split; In >> Split;) {
    double Mean = 0, Sd = 0;
    int Count = 0;
    In >> Mean >> Sd >> Count;
    ASSERT_TRUE(Got.count(Split)) << Split;
    EXPECT_NEAR(Got.at(Split).first, Mean, 1e-9) << Split;
    EXPECT_NEAR(Got.at(Split).second, Sd, 1e-9) << Split;
    Sum += Mean;
    VarSum += Sd * Sd;
    ++Checked;
  }
  EXPECT_EQ(Checked, 13);
  EXPECT_NEAR(M.SumOfMeans, Sum, 1e-9);
  EXPECT_NEAR(M.MeanVariance, VarSum / 13, 1e-9);
}

TEST(LbsBranchLengths, ASplitNoReplicateHoldsGetsZeroAndEqualLengthsNoError) {
  TTreeList Reps, Ref;
  ASSERT_TRUE(Reps.ImportFromNewick("((A:1,B:2):0.5,C:3,D:4);((A:1,B:2):0.5,C:3,D:4);"));
  const TStringList Names = Reps.OTUNameList();
  ASSERT_TRUE(Ref.ImportFromNewick("((A,C),B,D);", &Names));
  TTreeData& Tree = *Ref.Items(0);
  LbsSetMeanEdgeLengths(Tree, Trees(Reps));
  const auto Got = ByEdge(Tree);
  // A,C (= B,D) is in no replicate; the taxa's lengths never vary (D, the
  // last taxon, is known by the other three).
  EXPECT_EQ(Got.at("1010"), std::make_pair(0.0, 0.0));
  EXPECT_EQ(Got.at("1000"), std::make_pair(1.0, 0.0));
  EXPECT_EQ(Got.at("1110"), std::make_pair(4.0, 0.0));
}

}  // namespace
}  // namespace zova
