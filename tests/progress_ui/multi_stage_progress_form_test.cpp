/*
 * Drives a real multi-stage progress form and checks what its grids, bars, labels and buttons show
 * after each call. The form's clock is a lambda over the fixture's NowMs, so a test moves time by
 * adding to that field, and tick handlers are called directly instead of being waited for.
 * StartProgress opens a run and clears an earlier cancel; after Cancel the update calls return
 * false, which is how the work learns that it is to end.
 */
#include "analysis/progress/ui/multi_stage_progress_form.h"

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

namespace zova {
namespace {

// Column 1 holds the value beside the caption in column 0. The cell must already exist, because a
// null item would be dereferenced.
QString Status(QTableWidget* Grid, int Row) { return Grid->item(Row, 1)->text(); }

class MultiStageProgressFormTest : public ::testing::Test {
 protected:
  int64_t NowMs = 86'399'000;  // one second before a day boundary
  // Declared after NowMs because members are initialised in order: a form that asked for the time
  // while being built would otherwise read an unset value.
  TMultiStageProgressForm Form{nullptr, [this] { return NowMs; }};
};

TEST_F(MultiStageProgressFormTest, StartsIdle) {
  EXPECT_EQ(Form.windowTitle(), "Progress");
  EXPECT_EQ(Form.size(), QSize(619, 251));
  EXPECT_EQ(Form.font().pixelSize(), 13);
  EXPECT_EQ(Form.GroupBox1->title(), "Overall");
  EXPECT_EQ(Form.GroupBox2->title(), "Current Operation");
  EXPECT_EQ(Form.OverallProgressGrid->item(0, 0)->text(), "Run Time");
  EXPECT_EQ(Status(Form.OverallProgressGrid, 0), "00:00:00");
  EXPECT_EQ(Status(Form.OverallProgressGrid, 1), "Idle");
  EXPECT_EQ(Status(Form.CurrentOpProgressGrid, 0), "Idle");
  EXPECT_EQ(Form.CancelButton->text(), "CANCEL");
  EXPECT_EQ(Form.CancelButton->size(), QSize(94, 38));
  EXPECT_TRUE(Form.OverallProgressTimer->isActive());
  EXPECT_FALSE(Form.MarqueeTimer->isActive());
  EXPECT_FALSE(Form.windowFlags().testFlag(Qt::WindowCloseButtonHint));
  // Nothing overlaps.
  EXPECT_FALSE(Form.GroupBox1->geometry().intersects(Form.GroupBox2->geometry()));
  EXPECT_FALSE(Form.GroupBox2->geometry().intersects(Form.CancelButton->geometry()));
  EXPECT_LE(Form.CancelButton->geometry().bottom(), Form.height());
}

TEST_F(MultiStageProgressFormTest, UpdatesClampAndShowThePercentage) {
  Form.StartProgress("Saving session", "Writing trees");
  EXPECT_EQ(Status(Form.OverallProgressGrid, 1), "Saving session");
  EXPECT_EQ(Status(Form.CurrentOpProgressGrid, 0), "Writing trees");
  EXPECT_TRUE(Form.UpdateOverallProgress(120));
  EXPECT_EQ(Form.OverallProgressBar->value(), 100);
  EXPECT_EQ(Form.OverallProgressLabel->text(), "100%");
  EXPECT_TRUE(Form.UpdateCurrentOpProgress(42));
  EXPECT_EQ(Form.CurrentOpProgressLabel->text(), "42%");
  EXPECT_TRUE(Form.UpdateCurrentOpStatus("Writing captions"));
  // A new status begins a new operation, so the bar drops from the 42 set above to 0.
  EXPECT_EQ(Form.CurrentOpProgressBar->value(), 0);
  EXPECT_EQ(Status(Form.CurrentOpProgressGrid, 0), "Writing captions");
}

TEST_F(MultiStageProgressFormTest, CancelStopsUpdatesUntilTheNextStart) {
  QObject* sender = nullptr;
  Form.OnCancel = [&sender](QObject* Sender) { sender = Sender; };
  Form.StartProgress("Restoring", "Reading");
  QTest::mouseClick(Form.CancelButton, Qt::LeftButton);
  EXPECT_EQ(sender, Form.CancelButton);
  EXPECT_FALSE(Form.CancelButton->isEnabled());
  // A refused update also writes nothing: the row below still says "Reading", and the overall bar
  // stays at 0 instead of moving to 50.
  EXPECT_FALSE(Form.UpdateCurrentOpStatus("Other"));
  EXPECT_FALSE(Form.UpdateOverallProgress(50));
  EXPECT_EQ(Status(Form.CurrentOpProgressGrid, 0), "Reading");
  EXPECT_EQ(Status(Form.OverallProgressGrid, 1), "Cancelling, please wait...");
  EXPECT_EQ(Form.OverallProgressBar->value(), 0);
  Form.StartProgress("Restoring", "Reading again");
  EXPECT_TRUE(Form.UpdateCurrentOpStatus("Other"));
  EXPECT_TRUE(Form.CancelButton->isEnabled());
  Form.StopProgress();
  EXPECT_EQ(Status(Form.OverallProgressGrid, 1), "Idle");
  EXPECT_FALSE(Form.OverallProgressTimer->isActive());
}

TEST_F(MultiStageProgressFormTest, IndeterminateModeShrinksOnceAndProgressModeRestores) {
  const QSize full = Form.size();
  Form.SetToMarqueeMode();
  const QSize small = Form.size();
  EXPECT_EQ(small.height(), full.height() - 95);
  // The second call must not take another 95 pixels off the height.
  Form.SetToMarqueeMode();
  EXPECT_EQ(Form.size(), small);
  EXPECT_TRUE(Form.GroupBox2->isHidden());
  EXPECT_EQ(Form.GroupBox1->title(), "");
  EXPECT_TRUE(Form.MarqueeTimer->isActive());
  EXPECT_FALSE(Form.OverallProgressTimer->isActive());
  // QRect's bottom() is the last row inside the rectangle, so adding 3 leaves two free rows
  // between the box and the button.
  EXPECT_EQ(Form.CancelButton->y(), Form.GroupBox1->geometry().bottom() + 3);
  EXPECT_LE(Form.CancelButton->geometry().bottom(), Form.height());
  // No events are processed in this loop, so the running timer adds no ticks of its own and the
  // count is exactly 150.
  for (int i = 0; i < 150; ++i) Form.MarqueeTimerTimer();
  EXPECT_EQ(Form.OverallProgressBar->value(), 50);  // fills in 100 ticks, then starts again
  Form.SetToProgressMode();
  EXPECT_EQ(Form.size(), full);
  EXPECT_FALSE(Form.GroupBox2->isHidden());
  EXPECT_EQ(Form.GroupBox1->title(), "Overall");
  EXPECT_EQ(Form.OverallProgressLabel->text(), "0%");
  EXPECT_FALSE(Form.GroupBox2->geometry().intersects(Form.CancelButton->geometry()));
}

TEST_F(MultiStageProgressFormTest, RunTimeKeepsCountingAcrossMidnight) {
  Form.StartProgress("Saving", "");
  // 86,399,000 + 3,661,000 = 90,060,000 ms, past the day's 86,400,000. The difference from the
  // start is 3,661 s, or 1 h 1 min 1 s; a time-of-day clock would have jumped backwards.
  NowMs += 3'661'000;  // past the day boundary
  Form.OverallProgressTimerTimer();
  EXPECT_EQ(Status(Form.OverallProgressGrid, 0), "01:01:01");
}

TEST_F(MultiStageProgressFormTest, EscapeAndWindowManagerClosePressCancel) {
  Form.show();
  QTest::keyClick(&Form, Qt::Key_Escape);
  EXPECT_TRUE(Form.IsCancelled());
  EXPECT_TRUE(Form.isVisible());
  // Clears the cancel left by Escape, so the last check proves that close() from code sets none.
  Form.StartProgress("a", "b");
  Form.close();  // from code: closes
  EXPECT_FALSE(Form.isVisible());
  EXPECT_FALSE(Form.IsCancelled());
}

}  // namespace
}  // namespace zova
