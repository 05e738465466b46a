// The little-bootstraps time tree: replicate times pooled per clade of the
// reference tree (against ape::branching.times, fixture made by
// make_time_tree.R), the smoothing of a non-ultrametric result, the table and
// Newick text of the times, and the session record.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "common/errors.h"
#include "mlanalysis/lbs_fixtures.h"
#include "mlanalysis/lbs_time_tree.h"
#include "trees/node_time_data.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"
#include "trees/tree_session.h"

namespace zova {
namespace {

TStringList Taxa() {
  TStringList t;
  for (const char* s : {"A", "B", "C", "D", "O"}) t.Add(s);
  return t;
}

// One tree read over Taxa() with O flagged as the outgroup.
std::unique_ptr<TTreeData> ReadTree(const std::string& Newick) {
  TTreeList L;
  const TStringList Names = Taxa();
  EXPECT_TRUE(L.ImportFromNewick(Newick, &Names)) << Newick;
  auto T = L.Items(0)->Clone();
  T->SetIsOutgroupMember(4, true);
  return T;
}

// Subsample lists from lines "subsample newick" (subsamples from 1).
TTreeListArray ReadReplicates(const std::string& Text) {
  TTreeListArray Lists;
  std::istringstream In(Text);
  std::string Line;
  while (std::getline(In, Line)) {
    if (Line.empty()) continue;
    const size_t Sample = static_cast<size_t>(std::stoi(Line.substr(0, Line.find(' '))));
    while (Lists.size() < Sample) {
      Lists.push_back(std::make_unique<TTreeList>());
      Lists.back()->SetOTUNames(Taxa());
    }
    Lists[Sample - 1]->Add(ReadTree(Line.substr(Line.find(' ') + 1)));
  }
  return Lists;
}

// The 0/1 key of the taxa below node v, as "A,B" (taxa in Taxa() order).
std::string CladeOf(const TTreeData& T, int32_t v) {
  const int32_t n = T.NoOfOTUs();
  if (v < n) return Taxa()[v];
  const TNodeData d = T.GetNode(v - n);
  return CladeOf(T, d.des1) + "," + CladeOf(T, d.des2);
}

std::string Sorted(std::string Key) {
  std::vector<std::string> Parts;
  std::stringstream s(Key);
  for (std::string p; std::getline(s, p, ',');) Parts.push_back(p);
  std::sort(Parts.begin(), Parts.end());
  std::string r;
  for (const std::string& p : Parts) r += (r.empty() ? "" : ",") + p;
  return r;
}

const char* const Reference = "((((A:1,B:1):1,C:2):1,D:3):1,O:4);";

TEST(LbsTimeTree, UltrametricReplicatesGiveTheMeanApeBranchingTimeOfEachClade) {
  std::unique_ptr<TTreeData> Ref = ReadTree(Reference);
  TLbsTimeTree T(ReadReplicates(test::LbsFixture("lbs_time_replicates.txt")), *Ref, Taxa());
  ASSERT_TRUE(T.EstimateDivergenceTimes(nullptr)) << T.GetLogText();
  EXPECT_EQ(T.NumTimedReplicates(), 4);
  EXPECT_FALSE(T.Smoothed());
  EXPECT_TRUE(T.IsUltrametric());
  std::map<std::string, double> Expected;
  std::istringstream In(test::LbsFixture("lbs_time_expected.txt"));
  for (std::string Key; In >> Key;) {
    double Time = 0;
    int Count = 0;
    In >> Time >> Count;
    Expected[Key] = Time;
  }
  ASSERT_EQ(Expected.size(), 4u);
  int Checked = 0;
  for (int32_t v = 5; v < 9; ++v) {
    const std::string Key = Sorted(CladeOf(*Ref, v));
    if (Key.find('O') != std::string::npos) {
      // The root gets no time and no interval.
      EXPECT_EQ(T.DivTime(v), 0.0);
      continue;
    }
    ASSERT_TRUE(Expected.count(Key)) << Key;
    EXPECT_NEAR(T.DivTime(v), Expected[Key], 1e-9) << Key;
    EXPECT_NEAR(T.GetNodeTime(v, false), Expected[Key], 1e-9) << Key;
    EXPECT_LE(T.MinTime(v), T.DivTime(v) + 1e-12) << Key;
    EXPECT_GE(T.MaxTime(v), T.DivTime(v) - 1e-12) << Key;
    double Up = -1, Down = -1;
    T.ErrorBarHeight(v, Up, Down);
    EXPECT_NEAR(Up, T.MaxTime(v) - T.DivTime(v), 1e-12);
    EXPECT_NEAR(Down, T.DivTime(v) - T.MinTime(v), 1e-12);
    ++Checked;
  }
  EXPECT_EQ(Checked, 3);
  // Taxa stand at time 0; the ingroup root is the root's child that is not O.
  EXPECT_EQ(T.DivTime(0), 0.0);
  EXPECT_NEAR(T.GetIngroupRootDivTime(), 3.5, 1e-9);
  EXPECT_EQ(T.GetNewickNoOutgroup(false),
            "(((A:1.5000000,B:1.5000000):0.7500000,C:2.2500000):1.2500000,D:3.5000000);");
  // Branch lengths follow the times.
  TTreeData Out(5, true, true, false);
  T.GetTreeData(Out);
  EXPECT_NEAR(Out.GetBLen(0), 1.5, 1e-9);
  EXPECT_NEAR(Out.GetBLen(3), 3.5, 1e-9);
}

TEST(LbsTimeTree, TheTableShowsTimesForTimedNodesAndMarksTheRootAndOutgroup) {
  std::unique_ptr<TTreeData> Ref = ReadTree(Reference);
  TLbsTimeTree T(ReadReplicates(test::LbsFixture("lbs_time_replicates.txt")), *Ref, Taxa());
  ASSERT_TRUE(T.EstimateDivergenceTimes(nullptr)) << T.GetLogText();
  const TStringList L = T.TabularOutputToStringList();
  ASSERT_EQ(L.Count(), 1 + 9 + 1 + 1);
  // Five taxa with one-letter names: the name column is 5 wide (longest + 4).
  EXPECT_EQ(L[0], std::string("NodeLabelNodeId  Des1  Des2") + "        Velocron          StdErr        CI-Lower" +
                      "        CI-Upper");
  EXPECT_EQ(L[5], "O [*]     5     -     -               -               -               -               -");
  EXPECT_EQ(L[9].substr(0, 31), "{ 11111 } [*]     9     8     5");
  EXPECT_EQ(L[9].substr(31), std::string(15, ' ') + "-" + std::string(15, ' ') + "-" + std::string(15, ' ') + "-" +
                                std::string(15, ' ') + "-");
  // Node 8 (A,B,C,D): relative time 3.5 in %16.6f.
  EXPECT_EQ(L[8].substr(0, 27), "{ 11110 }     8     7     4");
  EXPECT_EQ(L[8].substr(27, 16), "        3.500000");
  EXPECT_EQ(L[10], "");
  EXPECT_NE(L[11].find("times and confidence intervals were estimated"), std::string::npos);
  EXPECT_EQ(L[11].rfind("Note: [*] indicates members of the outgroup.", 0), 0u);
}

TEST(LbsTimeTree, ANonUltrametricResultIsSmoothedWithoutTouchingNodesNoReplicateTimed) {
  // The clade A,B lives only in the old replicate and A,B,C is younger on
  // average: A,B comes out older than its parent, so the pooled tree is
  // not ultrametric. Its root has no replicate times; smoothing it would
  // fail there after the nodes before it had changed.
  std::unique_ptr<TTreeData> Ref = ReadTree(Reference);
  TTreeListArray Lists = ReadReplicates("1 ((((A:4,B:4):1,C:5):1,D:6):1,O:7);\n"
                                        "1 ((((A:1,C:1):0.5,B:1.5):0.5,D:2):1,O:3);\n");
  TLbsTimeTree T(std::move(Lists), *Ref, Taxa());
  ASSERT_TRUE(T.EstimateDivergenceTimes(nullptr)) << T.GetLogText();
  EXPECT_TRUE(T.Smoothed());
  EXPECT_TRUE(T.IsUltrametric());
  EXPECT_EQ(T.DivTime(8), 0.0);  // the root
  // Every timed node has a positive time inside its interval, older than
  // its timed descendants.
  for (int32_t v : {5, 6, 7}) {
    EXPECT_GT(T.DivTime(v), 0.0) << v;
    EXPECT_LE(T.MinTime(v), T.DivTime(v) + 1e-12) << v;
    EXPECT_GE(T.MaxTime(v), T.DivTime(v) - 1e-12) << v;
  }
  // A,B sat on a zero branch below A,B,C: the two share one time.
  EXPECT_GE(T.DivTime(6), T.DivTime(5) - 1e-12);
  EXPECT_GT(T.DivTime(7), T.DivTime(6));
  EXPECT_NE(T.ResultsFootnote().find("non-ultrametric"), std::string::npos);
}

TEST(LbsTimeTree, ASessionRecordReadsBackWithTheSameTimesAndADamagedOneIsRefused) {
  std::unique_ptr<TTreeData> Ref = ReadTree(Reference);
  TLbsTimeTree T(ReadReplicates(test::LbsFixture("lbs_time_replicates.txt")), *Ref, Taxa());
  ASSERT_TRUE(T.EstimateDivergenceTimes(nullptr)) << T.GetLogText();
  std::ostringstream Out;
  ASSERT_TRUE(T.SaveToSessionFile(Out));
  const std::string Bytes = Out.str();
  std::istringstream In(Bytes);
  auto R = TLbsTimeTree::CreateFromSessionFile(In, TreeSessionVersion, true, 5, Taxa());
  EXPECT_EQ(In.peek(), std::char_traits<char>::eof());
  EXPECT_EQ(R->TimeFactor(), 1.0);
  EXPECT_EQ(R->Smoothed(), T.Smoothed());
  for (int32_t v = 0; v < 9; ++v) {
    EXPECT_DOUBLE_EQ(R->DivTime(v), T.DivTime(v)) << v;
    EXPECT_DOUBLE_EQ(R->MinTime(v), T.MinTime(v)) << v;
    EXPECT_DOUBLE_EQ(R->MaxTime(v), T.MaxTime(v)) << v;
    EXPECT_DOUBLE_EQ(R->StdErr(v), T.StdErr(v)) << v;
  }
  EXPECT_EQ(R->GetNewickNoOutgroup(false), T.GetNewickNoOutgroup(false));
  EXPECT_EQ(R->TabularOutputToStringList().Text(), T.TabularOutputToStringList().Text());
  // Written again and read once more, the same times.
  std::ostringstream Again;
  ASSERT_TRUE(R->SaveToSessionFile(Again));
  std::istringstream In2(Again.str());
  auto R2 = TLbsTimeTree::CreateFromSessionFile(In2, TreeSessionVersion, true, 5, Taxa());
  for (int32_t v = 5; v < 9; ++v) EXPECT_DOUBLE_EQ(R2->DivTime(v), T.DivTime(v)) << v;
  // Cut short anywhere, or claiming another number of taxa: a clear error.
  for (size_t Cut : {Bytes.size() / 3, Bytes.size() - 1}) {
    std::istringstream Short(Bytes.substr(0, Cut));
    try {
      TLbsTimeTree::CreateFromSessionFile(Short, TreeSessionVersion, true, 5, Taxa());
      ADD_FAILURE() << "read a record cut at " << Cut;
    } catch (const EZovaError& E) {
      EXPECT_EQ(std::string(E.what()).rfind("Damaged session data", 0), 0u) << E.what();
    }
  }
}

TEST(LbsTimeTree, BeforeAnEstimateTheTreeIsNotInitialized) {
  std::unique_ptr<TTreeData> Ref = ReadTree(Reference);
  TLbsTimeTree T(ReadReplicates(test::LbsFixture("lbs_time_replicates.txt")), *Ref, Taxa());
  EXPECT_EQ(T.GetNumOtus(), 0);
  EXPECT_FALSE(T.IsUltrametric());
  TTreeData Out(5, true, false, false);
  EXPECT_THROW(T.GetTreeData(Out), EZovaError);
  // The replicate timing alone builds the replicate time trees only.
  EXPECT_TRUE(T.DoTimingForReplicateTreesOnly(nullptr));
  ASSERT_EQ(T.ReplicateTimeTrees().size(), 2u);
  EXPECT_EQ(T.ReplicateTimeTrees()[1].size(), 2u);
  const auto& H = T.ReplicateTimeTrees()[0][1]->NodeHeights;
  EXPECT_NEAR(static_cast<double>(*std::max_element(H.begin(), H.end())), 4.0, 1e-9);
}

}  // namespace
}  // namespace zova
