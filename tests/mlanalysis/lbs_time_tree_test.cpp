// The little-bootstraps time tree: replicate times pooled per clade of the
// reference tree (against ape::branching.times, fixture made by
// make_time_tree.R), the smoothing of a non-ultrametric result, the table and
// Newick text of the times, and the session record.

#include "mlanalysis/lbs_time_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "common/errors.h"
#include "mlanalysis/lbs_fixtures.h"
#include "session_limit_values.h"
#include "trees/calibration_records.h"
#include "trees/node_time_data.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"
#include "trees/tree_session.h"

namespace zova {
namespace {

TStringList TimeTaxa() {
  TStringList t;
  for (const char* s : {"A", "B", "C", "D", "O"}) t.Add(s);
  return t;
}

// One tree read over TimeTaxa() with O flagged as the outgroup.
std::unique_ptr<TTreeData> ReadTimeTree(const std::string& Newick) {
  TTreeList L;
  const TStringList Names = TimeTaxa();
  EXPECT_TRUE(L.ImportFromNewick(Newick, &Names)) << Newick;
  auto T = L.Items(0)->Clone();
  T->SetIsOutgroupMember(4, true);
  return T;
}

// Subsample lists from lines "subsample newick" (subsamples from 1).
TTreeListArray ReadTimeReplicates(const std::string& Text) {
  TTreeListArray Lists;
  std::istringstream In(Text);
  std::string Line;
  while (std::getline(In, Line)) {
    if (Line.empty()) continue;
    const size_t Sample = static_cast<size_t>(std::stoi(Line.substr(0, Line.find(' '))));
    while (Lists.size() < Sample) {
      Lists.push_back(std::make_unique<TTreeList>());
      Lists.back()->SetOTUNames(TimeTaxa());
    }
    Lists[Sample - 1]->Add(ReadTimeTree(Line.substr(Line.find(' ') + 1)));
  }
  return Lists;
}

// The 0/1 key of the taxa below node v, as "A,B" (taxa in TimeTaxa() order).
std::string TimeCladeOf(const TTreeData& T, int32_t v) {
  const int32_t n = T.NoOfOTUs();
  if (v < n) return TimeTaxa()[v];
  const TNodeData d = T.GetNode(v - n);
  return TimeCladeOf(T, d.des1) + "," + TimeCladeOf(T, d.des2);
}

std::string SortedClade(std::string Key) {
  std::vector<std::string> Parts;
  std::stringstream s(Key);
  for (std::string p; std::getline(s, p, ',');) Parts.push_back(p);
  std::sort(Parts.begin(), Parts.end());
  std::string r;
  for (const std::string& p : Parts) r += (r.empty() ? "" : ",") + p;
  return r;
}

const char* const TimeReference = "((((A:1,B:1):1,C:2):1,D:3):1,O:4);";

// Two clades of the same age: the branch between them has no length, and
// the Newick text writes it as a plain 0, not in exponent form.
TEST(LbsTimeTree, ABranchOfNoLengthIsWrittenAsZero) {
  const std::string Tree = "((((A:1,B:1):0,C:1):2,D:3):1,O:4);";
  const std::string Replicates = "1 " + Tree + "\n1 " + Tree + "\n2 " + Tree + "\n2 " + Tree + "\n";
  std::unique_ptr<TTreeData> Ref = ReadTimeTree(Tree);
  TLbsTimeTree T(ReadTimeReplicates(Replicates), *Ref, TimeTaxa());
  ASSERT_TRUE(T.EstimateDivergenceTimes(nullptr)) << T.GetLogText();
  EXPECT_EQ(T.GetNewickNoOutgroup(false), "(((A:1.0000000,B:1.0000000):0,C:1.0000000):2.0000000,D:3.0000000);");
}

TEST(LbsTimeTree, UltrametricReplicatesGiveTheMeanApeBranchingTimeOfEachClade) {
  std::unique_ptr<TTreeData> Ref = ReadTimeTree(TimeReference);
  TLbsTimeTree T(ReadTimeReplicates(test::LbsFixture("lbs_time_replicates.txt")), *Ref, TimeTaxa());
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
    const std::string Key = SortedClade(TimeCladeOf(*Ref, v));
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
  EXPECT_EQ(T.GetNewickNoOutgroup(false), "(((A:1.5000000,B:1.5000000):0.7500000,C:2.2500000):1.2500000,D:3.5000000);");
  // Branch lengths follow the times.
  TTreeData Out(5, true, true, false);
  T.GetTreeData(Out);
  EXPECT_NEAR(Out.GetBLen(0), 1.5, 1e-9);
  EXPECT_NEAR(Out.GetBLen(3), 3.5, 1e-9);
}

TEST(LbsTimeTree, TheTableShowsTimesForTimedNodesAndMarksTheRootAndOutgroup) {
  std::unique_ptr<TTreeData> Ref = ReadTimeTree(TimeReference);
  TLbsTimeTree T(ReadTimeReplicates(test::LbsFixture("lbs_time_replicates.txt")), *Ref, TimeTaxa());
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
  std::unique_ptr<TTreeData> Ref = ReadTimeTree(TimeReference);
  TTreeListArray Lists = ReadTimeReplicates(
      "1 ((((A:4,B:4):1,C:5):1,D:6):1,O:7);\n"
      "1 ((((A:1,C:1):0.5,B:1.5):0.5,D:2):1,O:3);\n");
  TLbsTimeTree T(std::move(Lists), *Ref, TimeTaxa());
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
  std::unique_ptr<TTreeData> Ref = ReadTimeTree(TimeReference);
  TLbsTimeTree T(ReadTimeReplicates(test::LbsFixture("lbs_time_replicates.txt")), *Ref, TimeTaxa());
  ASSERT_TRUE(T.EstimateDivergenceTimes(nullptr)) << T.GetLogText();
  std::ostringstream Out;
  ASSERT_TRUE(T.SaveToSessionFile(Out));
  const std::string Bytes = Out.str();
  std::istringstream In(Bytes);
  auto R = TLbsTimeTree::CreateFromSessionFile(In, TreeSessionVersion, true, 5, TimeTaxa());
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
  auto R2 = TLbsTimeTree::CreateFromSessionFile(In2, TreeSessionVersion, true, 5, TimeTaxa());
  for (int32_t v = 5; v < 9; ++v) EXPECT_DOUBLE_EQ(R2->DivTime(v), T.DivTime(v)) << v;
  // Cut short anywhere, or claiming another number of taxa: a clear error.
  for (size_t Cut : {Bytes.size() / 3, Bytes.size() - 1}) {
    std::istringstream Short(Bytes.substr(0, Cut));
    try {
      TLbsTimeTree::CreateFromSessionFile(Short, TreeSessionVersion, true, 5, TimeTaxa());
      ADD_FAILURE() << "read a record cut at " << Cut;
    } catch (const EZovaError& E) {
      EXPECT_EQ(std::string(E.what()).rfind("Damaged session data", 0), 0u) << E.what();
    }
  }
}

// A calibration fixing A,B at 3 anchors every replicate by its own factor:
// A,B at 1, 2 and 1.5 in the three replicates that hold it; the fourth has
// A,C instead, so A,B's common ancestor there is A,B,C (at 2). Divergence
// times by hand: A,B 3; A,B,C (6 + 4.5 + 4 + 3) / 4 = 4.375; the ingroup
// root (9 + 6 + 8 + 4.5) / 4 = 6.875. Bounds that cannot hold make every
// replicate fail: the estimate says so.
TEST(LbsTimeTree, CalibrationsAnchorEachReplicateAndUnusableOnesFailTheEstimate) {
  struct TCase {
    double Min, Max;
    bool Ok;
  } Cases[] = {{3, 3, true}, {5, 2, false}};
  for (const TCase& c : Cases) {
    std::unique_ptr<TTreeData> Ref = ReadTimeTree(TimeReference);
    TCalibrations Cal;
    auto A = std::make_unique<TCalibrationTime>();
    A->NodeA = "A";
    A->NodeB = "B";
    A->MinTime = c.Min;
    A->MaxTime = c.Max;
    Cal.Add(std::move(A));
    TLbsTimeTree T(ReadTimeReplicates(test::LbsFixture("lbs_time_replicates.txt")), *Ref, TimeTaxa());
    ASSERT_EQ(T.EstimateDivergenceTimes(&Cal), c.Ok) << T.GetLogText();
    if (!c.Ok) {
      ASSERT_EQ(T.Log().Count(), 5);
      EXPECT_EQ(T.Log()[0], "skipping div time estimation for replicate 1 from subsample 1 because Velocron failed");
      EXPECT_EQ(T.Log()[4], MsgLbsTimingAllFailed);
      continue;
    }
    EXPECT_TRUE(T.HasCalibrations());
    EXPECT_NEAR(T.DivTime(5), 3.0, 1e-6);
    EXPECT_NEAR(T.DivTime(6), 4.375, 1e-6);
    EXPECT_NEAR(T.DivTime(7), 6.875, 1e-6);
    // Relative times stay the uncalibrated ones; the table shows both.
    EXPECT_NEAR(T.GetNodeTime(7, false), 3.5, 1e-9);
    EXPECT_NE(T.GetTabularOutputHeader().find("DivTime"), std::string::npos);
    // The list was copied: the caller's may go.
    Cal.Clear();
    EXPECT_NEAR(T.DivTime(7), 6.875, 1e-6);
  }
}

// The Tree Explorer's time-tree box writes the time tree behind its own
// record and reads it back through the installed reader.
TEST(LbsTimeTree, TheTimeTreeBoxStoresItInTreeSessionsAndReadsItBack) {
  std::unique_ptr<TTreeData> Ref = ReadTimeTree(TimeReference);
  auto Owned =
      std::make_unique<TLbsTimeTree>(ReadTimeReplicates(test::LbsFixture("lbs_time_replicates.txt")), *Ref, TimeTaxa());
  ASSERT_TRUE(Owned->EstimateDivergenceTimes(nullptr)) << Owned->GetLogText();
  auto List = std::make_unique<TTreeList>();
  List->SetOTUNames(TimeTaxa());
  auto Shown = std::make_unique<TTreeData>(5, true, true, false);
  Owned->GetTreeData(*Shown);
  List->Add(std::move(Shown));
  List->SetIsRooted(true);
  TCustomDivizezoDrawing Box(std::move(Owned));
  ASSERT_TRUE(Box.SetTreeList(std::move(List), false));
  std::ostringstream Out;
  Box.WriteToFile(Out);
  InstallLbsTimeTreeReader();
  TCustomDivizezoDrawing Read(nullptr);
  std::istringstream In(Out.str());
  ASSERT_TRUE(Read.ReadFromFile(In, TreeSessionVersion, true));
  SetLittleBootstrapsReader({});
  ASSERT_NE(Read.GetLbsTree(), nullptr);
  for (int32_t Node = 1; Node <= 9; ++Node) EXPECT_DOUBLE_EQ(Read.DivTime(Node), Box.DivTime(Node)) << Node;
  EXPECT_NEAR(Read.DivTime(8), 3.5, 1e-9);  // node 7 of the time tree, the ingroup root
  EXPECT_EQ(Read.GetNewickNoOutgroup(), Box.GetNewickNoOutgroup());
}

TEST(LbsTimeTree, BeforeAnEstimateTheTreeIsNotInitialized) {
  std::unique_ptr<TTreeData> Ref = ReadTimeTree(TimeReference);
  TLbsTimeTree T(ReadTimeReplicates(test::LbsFixture("lbs_time_replicates.txt")), *Ref, TimeTaxa());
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

// Every ingroup clade of T ("A,B" sorted) with its height: the lengths
// down its first descendants to a taxon.
std::map<std::string, double> IngroupCladeHeights(const TTreeData& T) {
  std::map<std::string, double> H;
  const int32_t n = T.NoOfOTUs();
  for (int32_t v = n; v < 2 * n - 1; ++v) {
    const std::string Key = SortedClade(TimeCladeOf(T, v));
    if (Key.find('O') != std::string::npos) continue;
    double h = 0;
    for (int32_t u = v; u >= n; u = T.GetNode(u - n).des1) h += T.GetBLen(T.GetNode(u - n).des1);
    H[Key] = h;
  }
  return H;
}

class LbsTimeTreeFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    Dir = std::filesystem::temp_directory_path() /
          ("zova_lbs_files_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(Dir);
  }
  void TearDown() override { std::filesystem::remove_all(Dir); }
  // The trees of one exported file, read over TimeTaxa().
  static std::unique_ptr<TTreeList> ReadBack(const std::string& File) {
    auto L = std::make_unique<TTreeList>();
    const TStringList Names = TimeTaxa();
    EXPECT_TRUE(L->ImportFromNewickFile(File, &Names)) << File;
    return L;
  }
  std::filesystem::path Dir;
};

TEST_F(LbsTimeTreeFiles, EachReplicateTimeTreeFileHoldsApesBranchingTimesOfItsReplicates) {
  std::unique_ptr<TTreeData> Ref = ReadTimeTree(TimeReference);
  TLbsTimeTree T(ReadTimeReplicates(test::LbsFixture("lbs_time_replicates.txt")), *Ref, TimeTaxa());
  ASSERT_TRUE(T.DoTimingForReplicateTreesOnly(nullptr));
  const auto Files = T.ExportReplicateTimeTrees((Dir / "run").string());
  ASSERT_EQ(Files.size(), 2u);
  EXPECT_EQ(std::filesystem::path(Files[1]).filename().string(), "run_subsample_2.nwk");
  std::istringstream In(test::LbsFixture("lbs_time_replicate_times.txt"));
  int Checked = 0;
  for (int Sample = 0, Rep = 0; In >> Sample >> Rep;) {
    std::string Clade;
    double Time = 0;
    In >> Clade >> Time;
    const auto L = ReadBack(Files[static_cast<size_t>(Sample - 1)]);
    ASSERT_EQ(L->NoOfTrees(), 2);
    const auto H = IngroupCladeHeights(*L->Items(Rep - 1));
    ASSERT_TRUE(H.count(Clade)) << Sample << " " << Rep << " " << Clade;
    EXPECT_NEAR(H.at(Clade), Time, 1e-6) << Sample << " " << Rep << " " << Clade;
    ++Checked;
  }
  EXPECT_EQ(Checked, 12);
  // A folder that does not exist: the file is named.
  try {
    T.ExportReplicateTimeTrees((Dir / "missing" / "run").string());
    ADD_FAILURE() << "wrote into a missing folder";
  } catch (const EFileError& E) {
    EXPECT_NE(std::string(E.what()).find("run_subsample_1.nwk"), std::string::npos) << E.what();
  }
}

TEST_F(LbsTimeTreeFiles, CalibratedReplicateFilesCarryDivergenceTimes) {
  // A,B fixed at 3: the first replicate (A,B at 1) is scaled by 3, so A,B,C
  // sits at 6 and the ingroup root at 9.
  std::unique_ptr<TTreeData> Ref = ReadTimeTree(TimeReference);
  TCalibrations Cal;
  auto A = std::make_unique<TCalibrationTime>();
  A->NodeA = "A";
  A->NodeB = "B";
  A->MinTime = A->MaxTime = 3;
  Cal.Add(std::move(A));
  TLbsTimeTree T(ReadTimeReplicates(test::LbsFixture("lbs_time_replicates.txt")), *Ref, TimeTaxa());
  ASSERT_TRUE(T.EstimateDivergenceTimes(&Cal)) << T.GetLogText();
  const auto Files = T.ExportReplicateTimeTrees((Dir / "cal").string());
  ASSERT_EQ(Files.size(), 2u);
  const auto H = IngroupCladeHeights(*ReadBack(Files[0])->Items(0));
  EXPECT_NEAR(H.at("A,B"), 3.0, 1e-6);
  EXPECT_NEAR(H.at("A,B,C"), 6.0, 1e-6);
  EXPECT_NEAR(H.at("A,B,C,D"), 9.0, 1e-6);
  // The NEXUS text gives divergence times beside the relative ones.
  const std::vector<std::string> Nexus = T.GetNexusStrings();
  std::string Tree;
  for (const std::string& Line : Nexus)
    if (Line.rfind("tree TREE1", 0) == 0) Tree = Line;
  EXPECT_NE(Tree.find("velocron=3.5000000000000000E+000"), std::string::npos) << Tree;
  EXPECT_NE(Tree.find("divtime=6.8750000"), std::string::npos) << Tree;
}

TEST(LbsTimeTree, TheNexusTextHoldsTheIngroupWithItsTimesAndIntervals) {
  std::unique_ptr<TTreeData> Ref = ReadTimeTree(TimeReference);
  TLbsTimeTree T(ReadTimeReplicates(test::LbsFixture("lbs_time_replicates.txt")), *Ref, TimeTaxa());
  EXPECT_THROW(T.GetNexusStrings(), EZovaError);
  ASSERT_TRUE(T.EstimateDivergenceTimes(nullptr)) << T.GetLogText();
  const std::vector<std::string> L = T.GetNexusStrings();
  ASSERT_GT(L.size(), 10u);
  EXPECT_EQ(L[0], "#NEXUS");
  const std::string All = TStringList(L).Text();
  EXPECT_NE(All.find("Dimensions ntax=4;"), std::string::npos) << All;
  EXPECT_EQ(All.find("\t\tO"), std::string::npos) << All;  // the outgroup is left out
  const std::string Tree = L[L.size() - 2];
  ASSERT_EQ(Tree.rfind("tree TREE1 = [&R] ", 0), 0u) << Tree;
  // The times of the three ingroup clades (means of ape's branching times),
  // each with its interval, and no divergence times.
  for (const char* Time :
       {"velocron=1.5000000000000000E+000", "velocron=2.2500000000000000E+000", "velocron=3.5000000000000000E+000"})
    EXPECT_NE(Tree.find(Time), std::string::npos) << Time << " in " << Tree;
  EXPECT_NE(Tree.find("velocron_95%_CI={"), std::string::npos);
  EXPECT_EQ(Tree.find("divtime"), std::string::npos);
  // A,B to its parent: 2.25 - 1.5.
  EXPECT_NE(Tree.find(":7.5000000000000000E-001"), std::string::npos) << Tree;
}

// The limits of each field's type at every offset of a time-tree record:
// refused with the
// reader's message, or read with times a drawing can place, and written out
// as the result pages do.
TEST(LbsTimeTree, EveryFieldOfARecordAtTheLimitsOfItsTypeIsRefusedOrHoldsTimes) {
  std::unique_ptr<TTreeData> Ref = ReadTimeTree(TimeReference);
  TLbsTimeTree T(ReadTimeReplicates(test::LbsFixture("lbs_time_replicates.txt")), *Ref, TimeTaxa());
  ASSERT_TRUE(T.EstimateDivergenceTimes(nullptr)) << T.GetLogText();
  std::ostringstream Out;
  ASSERT_TRUE(T.SaveToSessionFile(Out));
  const std::string good = Out.str();
  const size_t stride = 1;  // the record is small
  int read = 0;
  int refused = 0;
  test::SweepLimitValues(good, good.size() % stride, stride,
                         [&](const std::string& Bytes, size_t At, const test::TLimitValue& V) {
                           const std::string where = std::string(V.Name) + " at " + std::to_string(At);
                           std::istringstream In(Bytes);
                           std::unique_ptr<TLbsTimeTree> R;
                           try {
                             R = TLbsTimeTree::CreateFromSessionFile(In, TreeSessionVersion, true, 5, TimeTaxa());
                           } catch (const EZovaError& E) {
                             ++refused;
                             const std::string message = E.what();
                             // The reader's own words, naming what is damaged: no library's text.
                             EXPECT_FALSE(message.empty()) << where;
                             for (const char* sign : {"basic_string", "vector::", "_M_", "std::", "bad_alloc", "stoi"})
                               EXPECT_EQ(message.find(sign), std::string::npos) << where << ": " << message;
                             return;
                           }
                           ++read;
                           for (int32_t v = 0; v < 9; ++v)
                             for (const double t : {R->DivTime(v), R->MinTime(v), R->MaxTime(v), R->StdErr(v)})
                               EXPECT_LE(std::fabs(t), 1e100) << where << ", node " << v;
                           try {
                             R->TabularOutputToStringList();
                             R->GetNewickNoOutgroup(false);
                           } catch (const std::exception& E) {
                             ADD_FAILURE() << where << ": a record that reads cannot be written out: " << E.what();
                           }
                         });
  EXPECT_GT(read, 0);
  EXPECT_GT(refused, 0);
}

}  // namespace
}  // namespace zova
