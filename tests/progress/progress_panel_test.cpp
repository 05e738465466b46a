#include "analysis/progress/progress_panel.h"

#include <gtest/gtest.h>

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

TEST_F(ProgressPanelTest, ThrottledUnlessTheStatusChangesOrTheStepCompletes) {
  struct TCall {
    int64_t AfterMs;
    int32_t Progress;
    const char* Status;
    int32_t Position;  // afterwards
    const char* Label;
  };
  const TCall calls[] = {
      {0, 30, "Optimizing", 30, "Optimizing"},
      {10, 31, "Optimizing", 30, "Optimizing"},  // same status within 50 ms
      {0, 32, "Branch lengths", 32, "Branch lengths"},
      {50, 40, "Branch lengths", 40, "Branch lengths"},
      {1, 100, "Branch lengths", 0, ""},  // completed: the bar is made ready for the next step
      {1, 5, "", 0, ""},                  // the empty label already shows "": dropped
      {1, 6, "  ", 6, ""},                // a blank status keeps the label
  };
  for (const TCall& c : calls) {
    NowMs += c.AfterMs;
    EXPECT_FALSE(Panel.CheckCancel(c.Progress, c.Status));
    EXPECT_EQ(Panel.Position(), c.Position) << c.Progress << " " << c.Status;
    EXPECT_EQ(Panel.Status(), c.Label) << c.Progress << " " << c.Status;
  }
  // The completed step was shown before the bar was reset.
  const std::vector<std::pair<int32_t, std::string>> shown{{0, "Initializing"},
                                                           {30, "Optimizing"},
                                                           {32, "Branch lengths"},
                                                           {40, "Branch lengths"},
                                                           {100, "Branch lengths"},
                                                           {0, ""},
                                                           {6, ""}};
  EXPECT_EQ(Bar.Shown, shown);
}

TEST_F(ProgressPanelTest, ValuesAbove100CompleteTheStepOnceTheThrottleLetsThemThrough) {
  EXPECT_FALSE(Panel.CheckCancel(40, "Initializing"));
  NowMs += 1;
  Panel.CheckCancel(250, "Initializing");  // within 50 ms and not exactly 100: dropped
  EXPECT_EQ(Panel.Position(), 40);
  NowMs += 50;
  Panel.CheckCancel(250, "Initializing");
  EXPECT_EQ(Panel.Position(), 0);
  EXPECT_EQ(Panel.Status(), "");
  EXPECT_EQ(Bar.Shown[Bar.Shown.size() - 2], std::make_pair(100, std::string("Initializing")));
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
