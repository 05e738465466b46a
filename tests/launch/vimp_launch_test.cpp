// The VIMP imputation from the dispatcher: the cells' calls are the active
// data, the options dialog answers with its defaults, the thread runs and its
// completion opens the tree of the imputed cells and the results page.

#include <gtest/gtest.h>

#include "launch/launch_test_support.h"
#include "launch/vimp_thread.h"

namespace zova {
namespace {

class VimpLaunch : public test::LaunchTest {
 protected:
  void RunVimp(const std::vector<std::pair<std::string, std::string>>& Cells, int TimeoutMs = 60000) {
    LoadSequences(Cells);
    Dialog->SetScript([](TAnalysisPrefs& P) { return test::ApplyChoices(P, {}); });
    const size_t shown = Recorder.Count() + Dialogs.Shown().size();
    Perform({ppVIMP});
    WaitUntil([&] { return Recorder.TextPages.size() + Dialogs.Shown().size() > shown; }, TimeoutMs);
  }
};

TEST_F(VimpLaunch, ARunShowsTheImputedCellsTreeAndTheirCalls) {
  RunVimp({{"c1", "TTTTAAAAAA"}, {"c2", "TTTTAAAAAA"}, {"c3", "TTT?AAAAAA"}, {"c4", "TTTTAAAAAA"},
           {"c5", "AAAAATTTTT"}, {"c6", "AAAAATTTTT"}, {"c7", "AAAAATATTT"}, {"c8", "AAAAATTTTT"}});
  for (const auto& m : Messages()) ADD_FAILURE() << m;
  ASSERT_EQ(Recorder.Trees.size(), 1u);
  EXPECT_EQ(Recorder.Trees[0].Call, "ShowTreeList");
  ASSERT_EQ(Recorder.TextPages.size(), 1u);
  EXPECT_EQ(Recorder.TextPages[0].first[0], "Imputed Data for 8 cell sequences");
}

TEST_F(VimpLaunch, ACharacterOtherThanATOrMissingIsNamed) {
  RunVimp({{"c1", "TTAA"}, {"c2", "TCAA"}, {"c3", "AATT"}, {"c4", "AATT"}}, 10000);
  ASSERT_FALSE(Messages().empty());
  EXPECT_NE(Messages().back().find("invalid character C found in VIMP sequence data"), std::string::npos)
      << Messages().back();
  EXPECT_TRUE(Recorder.Trees.empty());
}

// A run that fails is a failure, with its message, never a success.
TEST(VimpThread, AFailedRunReportsItsMessage) {
  TAnalysisInfo info;
  for (const char* s : {"TTA", "TCA", "AAT"}) info.GetSeqStrings().Add(s);
  for (const char* n : {"a", "b", "c"}) info.MyOtuNames.Add(n);
  TVimpThread thread(info);
  thread.Start();
  thread.WaitFor();
  EXPECT_FALSE(thread.IsSuccess);
  EXPECT_FALSE(thread.Cancelled);
  EXPECT_EQ(thread.Result, nullptr);
  EXPECT_NE(thread.GetLogText().find("invalid VIMP snv info: got C"), std::string::npos) << thread.GetLogText();
}

}  // namespace
}  // namespace zova
