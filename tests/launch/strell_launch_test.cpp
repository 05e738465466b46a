// The Strell launcher's refusals, and the program-wide Strell flag, which
// must not turn later least-squares trees into placements.

#include <gtest/gtest.h>

#include <fstream>

#include "launch/strell_launcher.h"
#include "launch_test_support.h"

namespace zova {
namespace {

using test::LaunchTest;

class StrellLaunch : public LaunchTest {};

TEST_F(StrellLaunch, ARequestWithoutAnAvailableAlignerSaysSoAndComputesNothing) {
  LoadWoodmouse();
  struct TCase {
    std::vector<TProcessType> Types;
    std::string Message;
  };
  const std::vector<TCase> Cases = {
      {{ppAnalyzeUserTree, ppLeastSquares, ppStrell}, "Strell analysis is not yet supported for this version of ZOVA."},
      {{ppAnalyzeUserTree, ppMuscle, ppStrell},
       "Aligning a query against reference sequences is not available in this version"},
  };
  for (const TCase& c : Cases) {
    Dialogs.Clear();
    Dialog->SetScript([](TAnalysisPrefs& P) { return test::ApplyChoices(P, {}); });
    {
      TProcessPack Pack;
      for (TProcessType t : c.Types) Pack.AddProcessType(t);
      ProcessStrellSeqCommand(Pack);
    }
    WaitUntil([&] { return !Dialogs.Shown().empty(); }, 5000);
    ASSERT_EQ(Messages().size(), 1u) << c.Message;
    EXPECT_EQ(Messages()[0], c.Message);
    EXPECT_TRUE(Recorder.Trees.empty());
    EXPECT_TRUE(AllProgressWindowsGone());
  }
}

TEST_F(StrellLaunch, AfterAStrellRunALeastSquaresTreeIsNoPlacement) {
  IsStrellAnalysis = true;  // as a Strell run leaves it
  auto Seqs = ReadFasta(std::string(ZOVA_TEST_DATA_DIR) + "/app/woodmouse.fas");
  Seqs.resize(6);
  LoadSequences(Seqs);
  const std::string Tree = Scratch / "user.nwk";
  std::ofstream(Tree) << "((No305,No304),(No306,No0906S),(No0908S,No0909S));\n";
  Dialog->SetScript([Tree](TAnalysisPrefs& P) {
    return test::WithTreeFile(P, Tree, {{"Model/Method", "p-distance"}});
  });
  Perform({ppAnalyzeUserTree, ppLeastSquares});
  WaitUntil([&] { return Recorder.Count() + Dialogs.Shown().size() > 0; }, 30000);
  IsStrellAnalysis = false;
  ASSERT_EQ(Recorder.Trees.size(), 1u) << ::testing::PrintToString(Messages());
  EXPECT_EQ(Recorder.Trees[0].Call, "ShowDistTree");
  // The user's tree with its lengths, not one tree per placement of a taxon.
  const TTreeList& List = *Recorder.Trees[0].Info->MyOriTreeList;
  EXPECT_EQ(List.NoOfTrees(), 1);
  EXPECT_EQ(List.NoOfOTUs(), 6);
}

}  // namespace
}  // namespace zova
