#include "analysis/progress/progress_panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace zova {
namespace {

class TRecordingBar final : public ISubTaskView {
 public:
  void ShowSubTask(int32_t Position, const std::string& Status) override { Shown.emplace_back(Position, Status); }
  std::vector<std::pair<int32_t, std::string>> Shown;
};

class ProgressPanelTest : public ::testing::Test {
 protected:
  ProgressPanelTest() : Panel([this] { return NowMs; }, 0, "Initializing") { Panel.AttachView(&Bar); }
  int64_t NowMs = 5'000;
  TRecordingBar Bar;
  TProgressPanel Panel;
};

TEST_F(ProgressPanelTest, PollingChangesNothing) {
  Bar.Shown.clear();
  EXPECT_FALSE(Panel.CheckCancel(TProgressPanel::PollOnly, "ignored"));
  EXPECT_FALSE(Panel.CheckCancelFunc(TProgressPanel::PollOnly, ""));
  EXPECT_EQ(Panel.Position(), 0);
  EXPECT_EQ(Panel.Status(), "Initializing");
  EXPECT_TRUE(Bar.Shown.empty());
}

// A position is 0 to 100: a negative one that is not PollOnly (a caller's
// "no position" said otherwise) moves the bar nowhere, though its status is
// shown; a bar made at a negative position starts at 0.
TEST_F(ProgressPanelTest, ANegativePositionLeavesTheBarWhereItIs) {
  NowMs += 100;
  EXPECT_FALSE(Panel.CheckCancel(40, "Optimizing"));
  for (const int32_t Negative : {-1, -5, -1000}) {
    NowMs += 100;
    Bar.Shown.clear();
    EXPECT_FALSE(Panel.CheckCancel(Negative, "Searching ML tree"));
    EXPECT_EQ(Panel.Position(), 40) << Negative;
    EXPECT_EQ(Panel.Status(), "Searching ML tree");
    const std::vector<std::pair<int32_t, std::string>> Expected{{40, "Searching ML tree"}};
    EXPECT_EQ(Bar.Shown, Expected) << Negative;
  }
  TProgressPanel Made([this] { return NowMs; }, -1, "Starting");
  EXPECT_EQ(Made.Position(), 0);
}

TEST_F(ProgressPanelTest, TheBarShowsTheLatestStepAtMostEvery50Ms) {
  // Calls on the main thread; Refresh is the window's timer.
  struct TStep {
    int64_t AfterMs;
    int32_t Progress;  // -1: a refresh instead of a call
    const char* Status;
    int32_t Position;  // recorded afterwards
    const char* Label;
    std::vector<std::pair<int32_t, std::string>> NewlyShown;
  };
  const std::vector<TStep> steps = {
      {50, 30, "Optimizing", 30, "Optimizing", {{30, "Optimizing"}}},
      {10, 31, "Optimizing", 31, "Optimizing", {}},  // within 50 ms: kept, not yet shown
      {1, 32, "Branch lengths", 32, "Branch lengths", {}},
      {1, -1, "", 32, "Branch lengths", {{32, "Branch lengths"}}},     // the timer shows the latest
      {1, -1, "", 32, "Branch lengths", {}},                           // nothing new
      {50, 40, "  ", 40, "Branch lengths", {{40, "Branch lengths"}}},  // a blank status keeps the label
      {1, 250, "Branch lengths", 0, "", {}},                           // above 100 completes the step ...
      {1, -1, "", 0, "", {{100, "Branch lengths"}, {0, ""}}},          // ... shown with its status, then reset
  };
  for (const TStep& c : steps) {
    SCOPED_TRACE(std::to_string(c.Progress) + " " + c.Status);
    NowMs += c.AfterMs;
    Bar.Shown.clear();
    if (c.Progress < 0)
      Panel.Refresh();
    else
      EXPECT_FALSE(Panel.CheckCancel(c.Progress, c.Status));
    EXPECT_EQ(Panel.Position(), c.Position);
    EXPECT_EQ(Panel.Status(), c.Label);
    EXPECT_EQ(Bar.Shown, c.NewlyShown);
  }
}

TEST_F(ProgressPanelTest, StepsShorterThanARepaintShowWhereTheCurrentStepIs) {
  // Twenty steps of eleven calls (0 % to 100 %) 1 ms apart: what reaches the
  // bar are steps part way, not only their starts (0) and ends (100).
  Bar.Shown.clear();
  for (int step = 1; step <= 20; ++step)
    for (int j = 0; j <= 10; ++j) {
      NowMs += 1;
      Panel.CheckCancel(j * 10, "Taxon " + std::to_string(step));
    }
  ASSERT_FALSE(Bar.Shown.empty());
  EXPECT_TRUE(std::any_of(Bar.Shown.begin(), Bar.Shown.end(),
                          [](const std::pair<int32_t, std::string>& s) { return s.first > 0 && s.first < 100; }));
}

TEST_F(ProgressPanelTest, AfterStopEveryCallAnswersTrue) {
  Panel.SetCancelled(true);
  EXPECT_TRUE(Panel.CheckCancel(TProgressPanel::PollOnly, ""));
  EXPECT_TRUE(Panel.CheckCancel(50, "x"));
  EXPECT_EQ(Panel.Position(), 0);
}

TEST_F(ProgressPanelTest, ReportsFromAWorkerStayValidAfterTheBarIsGone) {
  Panel.AttachView(nullptr);
  std::thread worker([this] {
    for (int i = 0; i <= 100; ++i) Panel.CheckCancel(i, "step");
  });
  worker.join();
  EXPECT_EQ(Panel.Position(), 0);
  EXPECT_EQ(Panel.Status(), "");
}

}  // namespace
}  // namespace zova
