// The user tree of a distance analysis on sequence data: a tree whose names
// do not match the data is resolved with the user, who is offered an
// automatic tree only where the analysis can do without the user's tree.
#include <gtest/gtest.h>

#include <fstream>

#include "launch/dist_tree_launchers.h"
#include "launch/launch_test_support.h"

namespace zova::test {
namespace {

class DistUserTreeLaunch : public LaunchTest {};

TEST_F(DistUserTreeLaunch, AMismatchedTreeOffersTheEditorAndNoAutomaticTree) {
  struct TCase {
    const char* Name;
    TProcessType Type;
    TDistTreeDlgOption Kind;
  };
  const TCase cases[] = {
      {"branch lengths of the user tree", ppAnalyzeUserTree, dtdoOLSComputeUserTreeBLens},
      {"interior-branch test", ppOLSInteriorBranchTest, dtdoOLSInteriorBranchTest},
  };
  const std::string tree = (Scratch.Path() / "strangers.nwk").string();
  std::ofstream(tree) << "((P,Q),(R,S));\n";
  LoadWoodmouse();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Dialogs.Clear();
    Dialog->SetScript([tree](TAnalysisPrefs& P) {
      ApplyChoices(P, {{"Tree to Use", "Use tree from file"}}, false);
      for (int32_t r = 1; r < P.GridRowCount(); ++r)
        if (TAnalysisSetting* Row = P.ShownRow(r); Row && Row->GetName() == "User Tree File")
          P.AcceptTreeFile(r, tree);
      return ApplyChoices(P, {{"Model/Method", "p-distance"}});
    });
    Dialogs.PushReply(mrCancel);
    {
      TProcessPack Pack;
      Pack.AddProcessType(c.Type);
      ProcessSeqDistPhylogenyCommand(c.Kind, Pack);
    }
    WaitUntil([&] { return Dialogs.Shown().size() >= 2; }, 10000);
    const auto shown = Dialogs.Shown();
    ASSERT_GE(shown.size(), 1u);
    EXPECT_EQ(shown[0].Caption, "Taxa Name Mismatch");
    EXPECT_EQ(shown[0].ButtonCaptions, (std::vector<std::string>{"Use Topology Editor", "Cancel Analysis"}));
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].Msg, "User cancelled the calculation");
    EXPECT_TRUE(Recorder.Trees.empty());
  }
}

}  // namespace
}  // namespace zova::test
