// The subsampling launcher end to end on woodmouse: little bootstraps and
// Pruvex reach their displays; kinds that cannot start say so and leave no
// count on the main window.

#include "launch/subsampling_launcher.h"

#include <gtest/gtest.h>

#include "analysis/analysis_info.h"
#include "analysis/little_bootstraps_summary.h"
#include "analysis/tree_pack.h"
#include "common/zova_switches.h"
#include "launch/ml_launcher.h"
#include "launch_test_support.h"

namespace zova {
namespace {

using test::LaunchTest;

class SubsamplingLaunch : public LaunchTest {
 protected:
  // The options offer the subsampling rows only when the program does.
  void SetUp() override {
    LaunchTest::SetUp();
    EnableSubsamplingAnalyses = true;
  }
  void TearDown() override {
    EnableSubsamplingAnalyses = false;
    LaunchTest::TearDown();
  }
  void LoadWoodmouseSubset(size_t Taxa, size_t Sites) {
    auto Seqs = ReadFasta(std::string(ZOVA_TEST_DATA_DIR) + "/app/woodmouse.fas");
    Seqs.resize(std::min(Taxa, Seqs.size()));
    for (auto& s : Seqs) s.second = s.second.substr(0, Sites);
    LoadSequences(Seqs);
  }
  bool Uncounted() const { return !MultiThreadedCalcRunning.load() && NumSingleThreadedMLRuns.load() == 0; }
};

TEST_F(SubsamplingLaunch, LittleBootstrapsReachTheBootstrapDisplay) {
  LoadWoodmouseSubset(10, 965);
  Run({ppInfer, ppML},
      {{"Model/Method", "Jukes-Cantor model"},
       {"Test of Phylogeny", "Little Bootstraps (fast)"},
       {"Subsamples", "5"},
       {"Replicates/subsample", "10"},
       {"Subsample size (%)", "50"},
       {"Number of Threads", "1"}},
      120000);
  ASSERT_EQ(Recorder.Trees.size(), 1u) << ::testing::PrintToString(Messages());
  EXPECT_EQ(Recorder.Trees[0].Call, "ShowLittleBootstrapsMLTree");
  const TAnalysisInfo& info = *Recorder.Trees[0].Info;
  EXPECT_TRUE(info.IsSubsampling);
  ASSERT_TRUE(info.LittleBootstrapsSummary);
  ASSERT_TRUE(info.MyOriTreeList);
  ASSERT_EQ(info.MyOriTreeList->NoOfTrees(), 1);
  const TTreeData& t = *info.MyOriTreeList->Items(0);
  for (int32_t b = 0; b < t.NumBranches(); ++b) EXPECT_LE(t.GetStats(b), info.NumRepsPerSubSample);
  EXPECT_TRUE(Uncounted());
}

TEST_F(SubsamplingLaunch, PruvexReachesTheModelTable) {
  LoadWoodmouseSubset(6, 965);
  Run({ppModelSelML}, {{"Approach", "Pruvex (fast)"}, {"Number of Threads", "1"}}, 120000);
  ASSERT_EQ(Recorder.Trees.size(), 1u) << ::testing::PrintToString(Messages());
  EXPECT_EQ(Recorder.Trees[0].Call, "ShowModelTestResults");
  const TAnalysisInfo& info = *Recorder.Trees[0].Info;
  EXPECT_FALSE(info.PruvexCaption.empty());
  EXPECT_TRUE(Uncounted());
}

TEST_F(SubsamplingLaunch, KindsThatCannotStartSayWhyAndLeaveNothingCounted) {
  struct TCase {
    TDistTreeDlgOption Kind;
    std::vector<TTreeType> Pack;
    bool Subsampling;
    TSubsamplingStart Start;
    std::string Message;
  };
  const std::vector<TCase> Cases = {
      {dtdoMLPruvex, {}, false, TSubsamplingStart::Pruvex, ""},
      {dtdoLbsInference, {ttInferTree, ttBootstrap}, true, TSubsamplingStart::LittleBootstraps, ""},
      {dtdoLbsInference, {ttInferTree}, true, TSubsamplingStart::Nothing,
       "invalid developer call to subsampling bootstrap procedures"},
      {dtdoLbsInference, {ttInferTree, ttBootstrap}, false, TSubsamplingStart::Nothing,
       "invalid developer call to subsampling procedures"},
      {dtdoLbsGamma, {ttGamma}, true, TSubsamplingStart::NotAvailable, MsgLbsUserTreeNotAvailable},
      {dtdoLbsInference, {ttPattern}, true, TSubsamplingStart::Nothing, MsgSubsamplingStartsNothing},
  };
  for (const TCase& c : Cases) {
    auto Info = std::make_unique<TAnalysisInfo>();
    Info->InitialUsrOperation = c.Kind;
    Info->MyTreePack = std::make_unique<TTreePack>();
    for (TTreeType t : c.Pack) Info->MyTreePack->AddType(t);
    Info->IsSubsampling = c.Subsampling;
    std::string Why;
    EXPECT_EQ(SubsamplingStartFor(*Info, Why), c.Start) << c.Message;
    EXPECT_EQ(Why, c.Message);
    if (c.Start != TSubsamplingStart::Nothing && c.Start != TSubsamplingStart::NotAvailable) continue;
    // The launcher refuses it with the message and counts nothing, so the
    // next likelihood command is not refused.
    Dialogs.Clear();
    ProcessSubsamplingMLCommmand(std::move(Info));
    ASSERT_FALSE(Messages().empty());
    EXPECT_EQ(Messages().back(), c.Message);
    EXPECT_TRUE(Uncounted());
  }
}

}  // namespace
}  // namespace zova
