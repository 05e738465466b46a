// Distance trees from the dispatcher to the tree display: the NJ and UPGMA
// trees of woodmouse against ape's and phangorn's, a stop during the matrix,
// a stopped bootstrap, the data checks, and the
// distance-data launcher's matrix check.
#include <gtest/gtest.h>

#include "ape_tree_fixture.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include "analysis/tree_pack.h"
#include "common/distance_matrix.h"
#include "common/errors.h"
#include "common/zova_thread.h"
#include "distance/trees/dist_bootstrap.h"
#include "launch/dist_tree_launchers.h"
#include "launch/launch_test_support.h"
#include "trees/splits.h"

namespace zova::test {
namespace {

class DistTreeLaunch : public LaunchTest {};

TEST_F(DistTreeLaunch, NeighborJoiningAndUpgmaOfWoodmouseEqualApeAndPhangorn) {
  struct TCase {
    TProcessType Method;
    const char* Fixture;
  };
  for (const TCase& c : {TCase{ppNJ, "woodmouse_nj_k80.txt"}, TCase{ppUPGMA, "woodmouse_upgma_k80.txt"}}) {
    SCOPED_TRACE(c.Fixture);
    LoadWoodmouse();
    Recorder.Trees.clear();
    Run({ppInfer, c.Method},
        {{"Model/Method", "Kimura 2-parameter model"}, {"Gaps/Missing Data", "Pairwise deletion"}});
    ASSERT_EQ(Recorder.Trees.size(), 1u) << (Messages().empty() ? "" : Messages().front());
    EXPECT_EQ(Recorder.Trees[0].Call, "ShowDistTree");
    TAnalysisInfo& Info = *Recorder.Trees[0].Info;
    ASSERT_TRUE(Info.MyOriTreeList);
    ASSERT_EQ(Info.MyOriTreeList->NoOfTrees(), 1);
    // The descriptor travels with its progress object, and the matrix it showed.
    EXPECT_TRUE(Info.OwnsARP());
    EXPECT_EQ(Info.MyShowD.NoOfTaxa(), 15);

    const TApeTree Ape = ReadApeTree(std::string(ZOVA_TEST_DATA_DIR) + "/launch/" + c.Fixture);
    const auto Ours = TreeSplits(*Info.MyOriTreeList->Items(0), Info.MyOriTreeList->OTUNameList(), Ape.Names);
    ASSERT_EQ(Ours.size(), Ape.Splits.size());
    for (const auto& [Split, Length] : Ape.Splits) {
      auto it = Ours.find(Split);
      ASSERT_NE(it, Ours.end()) << "the reference split " << Split << " is missing (Robinson-Foulds distance above 0)";
      EXPECT_NEAR(it->second, Length, 1e-10) << Split;
    }
    EXPECT_TRUE(Messages().empty());
  }
}

TEST_F(DistTreeLaunch, AStopDuringTheMatrixEndsTheRunQuietly) {
  LoadWoodmouse();
  // Stop is down when the matrix thread first asks.
  RunStoppedAtTheStart({ppInfer, ppNJ}, {{"Model/Method", "p-distance"}});
  ASSERT_TRUE(WaitUntil([&] { return AllProgressWindowsGone(); }, 30000));
  EXPECT_TRUE(Messages().empty()) << Messages().front();
  EXPECT_TRUE(Recorder.Trees.empty());
}

TEST_F(DistTreeLaunch, AStoppedBootstrapShowsTheReplicatesItFinished) {
  LoadWoodmouse();
  const size_t Before = Recorder.Count();
  Dialog->SetScript([](TAnalysisPrefs& P) {
    return ApplyChoices(P, {{"Model/Method", "p-distance"},
                            {"Test of Phylogeny", "Bootstrap method"},
                            {"Bootstrap Replicates", "10000"},
                            {"Number of Threads", "2"}});
  });
  Perform({ppInfer, ppNJ});
  ASSERT_FALSE(Views.empty());
  TRuntimeProgress* Progress = Views.back()->Owner;
  // Wait until the bootstrap thread has finished replicates (a fixed pause
  // is too short on a busy machine), then press Stop and agree.
  ASSERT_TRUE(WaitUntil(
      [&] {
        if (Views.back()->Gone) return false;
        const auto* Boot = dynamic_cast<const TBootstrapCustomTreeThread*>(Progress->GetThread());
        return Boot != nullptr && Boot->BootstrapProgress() > 0;
      },
      60000));
  MainThread.Pump();
  Dialogs.PushReply(mrYes);
  Progress->Stop();
  ASSERT_TRUE(WaitUntil([&] { return Recorder.Count() > Before; }, 60000));
  ASSERT_EQ(Recorder.Trees.size(), 1u);
  EXPECT_EQ(Recorder.Trees[0].Call, "ShowDistBootTree");
  const TAnalysisInfo& Info = *Recorder.Trees[0].Info;
  ASSERT_TRUE(Info.MyBootPartitionList);
  const double Total = Info.MyBootPartitionList->GetTotalFrequency();
  EXPECT_EQ(Info.ValidReps, static_cast<int32_t>(std::lround(Total)));
  EXPECT_GT(Info.ValidReps, 0);
  EXPECT_LT(Info.ValidReps, Info.NoOfReps);
  EXPECT_GE(Info.NoOfReps, 1000);
  // Stopped by the user, not failed: the window and its caption say so.
  EXPECT_EQ(Info.BootRepsAskedBeforeStop, 10000);
  // Supports count only the replicates that finished.
  const TTreeData& Tree = *Info.MyOriTreeList->Items(0);
  for (int32_t i = Tree.NoOfOTUs(); i <= 2 * Tree.NoOfOTUs() - 3; ++i) EXPECT_LE(Tree.GetStats(i), Total + 1e-9);
  EXPECT_FALSE(MultiThreadedCalcRunning.load());
}

// A thread that nobody frees keeps its object, and a joinable worker its
// stack, for the life of the program: every thread of a run is gone once its
// tree is shown.
TEST_F(DistTreeLaunch, EveryThreadOfARunIsFreedOnceItsTreeIsShown) {
  struct TCase {
    const char* Name;
    TProcessType Method;
    bool Bootstrap;
  };
  for (const TCase& c : {TCase{"NJ", ppNJ, false}, TCase{"NJ bootstrap", ppNJ, true},
                         TCase{"UPGMA bootstrap", ppUPGMA, true}, TCase{"ME bootstrap", ppME, true}}) {
    SCOPED_TRACE(c.Name);
    LoadWoodmouse();
    Recorder.Trees.clear();
    const int32_t Before = TZOVAThread::LiveCount();
    TOptionChoices Choices{{"Model/Method", "p-distance"}};
    if (c.Bootstrap) {
      Choices.push_back({"Test of Phylogeny", "Bootstrap method"});
      Choices.push_back({"Bootstrap Replicates", "50"});
    }
    Run({ppInfer, c.Method}, Choices);
    ASSERT_EQ(Recorder.Trees.size(), 1u) << (Messages().empty() ? "" : Messages().front());
    EXPECT_TRUE(WaitUntil([&] { return TZOVAThread::LiveCount() == Before; }, 10000))
        << TZOVAThread::LiveCount() - Before << " thread(s) left";
  }
}

TEST_F(DistTreeLaunch, BadDataIsRefusedWithItsMessageAndNothingIsLeftOpen) {
  struct TCase {
    const char* Name;
    std::vector<std::pair<std::string, std::string>> Seqs;
    TOptionChoices Choices;
    std::string Message;
  };
  const std::vector<TCase> Cases = {
      {"three taxa cannot be bootstrapped",
       {{"a", "ACGTACGTAC"}, {"b", "ACGTACGTAA"}, {"c", "ACGAACGTAC"}},
       {{"Test of Phylogeny", "Bootstrap method"}},
       "At least four taxa are needed for bootstrapping."},
      {"complete deletion leaves no site",
       {{"a", "-CGT"}, {"b", "A-GT"}, {"c", "AC-T"}, {"d", "ACG-"}},
       {{"Gaps/Missing Data", "Complete deletion"}},
       "No common sites found for computing distances.  If you selected the complete deletion option"},
      // Every site of b differs from a: no Tamura-Nei distance for them.
      {"a pair too different for the model",
       {{"a", "AAAACCCCGGGGTTTT"}, {"b", "CCCCAAAATTTTGGGG"}, {"c", "AAAACCCCGGGGTTTT"}, {"d", "AAAACCCCGGGGTTTA"}},
       {{"Model/Method", "Tamura-Nei model"}},
       "Distance calculation failed - distance matrix could not be computed. Error Id is 4519 (Tamura-Nei "
       "distance could not be computed for a and b: the two sequences differ too much for the model's correction)"},
      // A pair without G and A: the model's base frequencies give nothing.
      {"a pair that lacks bases",
       {{"a", "CCCCTTTTCCCCTTTT"}, {"b", "CCCCTTTTCCCCTTTC"}, {"c", "AAAACCCCGGGGTTTT"}, {"d", "AAAACCCCGGGGTTTA"}},
       {{"Model/Method", "Tamura-Nei model"}},
       "Distance calculation failed - distance matrix could not be computed. Error Id is 4519 (Tamura-Nei "
       "distance could not be computed for a and b: the pair lacks one of the bases A, G, T and C, which the "
       "model's frequencies need)"},
  };
  for (const TCase& c : Cases) {
    SCOPED_TRACE(c.Name);
    LoadSequences(c.Seqs);
    Dialogs.Clear();
    Run({ppInfer, ppNJ}, c.Choices, 10000);
    ASSERT_FALSE(Messages().empty());
    EXPECT_EQ(Messages().back().rfind(c.Message, 0), 0u) << Messages().back();
    // A message that ends the text has nothing after it, not even a line break.
    if (c.Message.back() == ')') EXPECT_EQ(Messages().back(), c.Message);
    EXPECT_TRUE(Recorder.Trees.empty());
    EXPECT_TRUE(AllProgressWindowsGone());
  }
}

TEST_F(DistTreeLaunch, ASecondBootstrapWaitsForTheMultithreadedOneToEnd) {
  LoadWoodmouse();
  MultiThreadedCalcRunning.store(true);
  Run({ppInfer, ppNJ}, {{"Test of Phylogeny", "Bootstrap method"}}, 10000);
  ASSERT_FALSE(Messages().empty());
  EXPECT_EQ(Messages().back().rfind("Bootstrap analyses are multi-threaded but another multi-threaded calculation is "
                                    "running.",
                                    0),
            0u);
  EXPECT_TRUE(Recorder.Trees.empty());
  // The running calculation's flag is not the refused launch's to clear.
  EXPECT_TRUE(MultiThreadedCalcRunning.load());
  MultiThreadedCalcRunning.store(false);
}

TEST(DistTreeMatrixCheck, NegativeAndNotANumberCellsAreRefused) {
  const double NaN = std::numeric_limits<double>::quiet_NaN();
  for (double Bad : {-0.1, InvalidDistValue, NaN}) {
    TDistanceMatrix D(4, true);
    for (int32_t i = 0; i < 4; ++i)
      for (int32_t j = 0; j < 4; ++j) D[i][j] = i == j ? 0 : 0.1;
    D[3][1] = Bad;
    try {
      CheckDistancesForTree(D, 4);
      ADD_FAILURE() << Bad << " was accepted";
    } catch (const EZovaError& E) {
      EXPECT_STREQ(E.what(), "Missing data or invalid distances in the marix");
      EXPECT_EQ(E.HelpContext(), HC_InvalidDistances);
    }
  }
  TDistanceMatrix Good(4, true);
  Good.Fill(0.2);
  EXPECT_NO_THROW(CheckDistancesForTree(Good, 4));
}

}  // namespace
}  // namespace zova::test
