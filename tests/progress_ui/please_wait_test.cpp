/*
 * Checks the please-wait window through TPleaseWait, the handle that working code holds; Window()
 * gives the dialog behind it, or null when there is none. Calls go in through the handle, and the
 * results are read from the dialog's widgets or from the handle's own visible and cancel state.
 * The handle has to keep working when the dialog was never made or has been freed with its owner.
 * Two tests change process-wide state, the prototyper switch and the factories, and reset it in
 * their last lines.
 */
#include "analysis/progress/ui/please_wait.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "analysis/progress/runtime_progress_view.h"
#include "analysis/progress/ui/progress_windows.h"
#include "common/zova_switches.h"

namespace zova {
namespace {

TEST(PleaseWait, ShowsTheActionAndAFullBarForLargePercentages) {
  TPleaseWait wait;
  TPleaseWaitDlg* dlg = wait.Window();
  ASSERT_TRUE(dlg);
  EXPECT_EQ(dlg->windowTitle(), "PROGRESS");
  EXPECT_EQ(dlg->size(), QSize(517, 120));
  EXPECT_EQ(dlg->StringDispPanel->text(), "PLEASE WAIT...");
  EXPECT_TRUE(dlg->StringDispPanel->font().italic());
  EXPECT_EQ(dlg->ProgressBar1->maximum(), 0);  // indeterminate until a percentage arrives
  EXPECT_TRUE(dlg->Timer1->isActive());
  wait.SetCaption("Saving");
  wait.Show();
  EXPECT_TRUE(wait.GetVisible());
  wait.SetAction("Writing tree file");
  EXPECT_EQ(dlg->StringDispPanel->text(), "Writing tree file");
  wait.SetPercentDone(250);
  EXPECT_EQ(dlg->ProgressBar1->value(), 100);
  EXPECT_EQ(dlg->ProgressBar1->maximum(), 100);
  EXPECT_FALSE(dlg->Timer1->isActive());  // a percentage is not overwritten by the timer
  wait.SetToMarqueeMode();
  EXPECT_EQ(dlg->ProgressBar1->maximum(), 0);
  wait.Hide();
  EXPECT_FALSE(wait.GetVisible());
}

// The work behind a wait window runs on this thread and lets events through
// (each new action text): while the window shows, keys typed into another
// window do not reach it, and afterwards they do again.
TEST(PleaseWait, KeepsTheUsersInputFromOtherWindowsWhileShown) {
  QLineEdit other;
  other.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
  other.activateWindow();
  other.setFocus();
  QTest::keyClick(other.windowHandle(), Qt::Key_A);
  // Proves that the window takes keys at all, so that the missing "b" later can only be due to the
  // wait.
  ASSERT_EQ(other.text(), QStringLiteral("a"));
  {
    TPleaseWait wait;
    wait.SetShowCancel(false);
    wait.Show();
    wait.SetAction("Working");
    // Sent to the window handle, the key takes Qt's window-system path, where input to a blocked
    // window is dropped; sent to the widget, it would bypass that check.
    QTest::keyClick(other.windowHandle(), Qt::Key_B);
    wait.SetAction("Still working");
    EXPECT_EQ(other.text(), QStringLiteral("a"));
    wait.Hide();
  }
  QTest::keyClick(other.windowHandle(), Qt::Key_C);
  // The "b" is lost for good, not held back and delivered once the wait has gone.
  EXPECT_EQ(other.text(), QStringLiteral("ac"));
}

TEST(PleaseWait, CancelIsFalseUntilPressedAndTrueAfter) {
  TPleaseWait wait;
  wait.SetShowCancel(true);
  wait.Show();
  EXPECT_TRUE(wait.Window()->CancelBtn->isVisible());
  EXPECT_FALSE(wait.GetIsCancel());
  QTest::mouseClick(wait.Window()->CancelBtn, Qt::LeftButton);
  EXPECT_TRUE(wait.GetIsCancel());
}

TEST(PleaseWait, TitleBarCloseCountsAsCancelAndKeepsTheWindow) {
  TPleaseWait wait;
  QPointer<TPleaseWaitDlg> dlg = wait.Window();
  wait.Show();
  dlg->close();
  // Deferred deletes run only when posted events are handled. Flushing them here means a dialog
  // that deleted itself on close would already have nulled the QPointer.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_FALSE(dlg.isNull());
  EXPECT_TRUE(wait.GetIsCancel());
  EXPECT_FALSE(wait.GetVisible());
}

TEST(PleaseWait, WithoutCancelTheWindowCannotBeClosedFromTheTitleBar) {
  TPleaseWait wait;
  wait.SetShowCancel(false);
  wait.Show();
  EXPECT_FALSE(wait.Window()->CancelBtn->isVisible());
  EXPECT_FALSE(wait.Window()->windowFlags().testFlag(Qt::WindowCloseButtonHint));
  // A child of a hidden window also reports itself invisible, so this confirms that the button was
  // hidden on its own account.
  EXPECT_TRUE(wait.GetVisible());
}

TEST(PleaseWait, WithoutAWindowNothingShows) {
  auto wait = TPleaseWait::CreateWithoutGUI();
  EXPECT_EQ(wait->Window(), nullptr);
  wait->Show();
  wait->SetAction("x");
  wait->SetShowCancel(true);
  wait->SetPercentDone(50);
  EXPECT_FALSE(wait->GetVisible());
  // Even with Cancel asked for, a wait without a window never reports one, so the work runs to its
  // end.
  EXPECT_FALSE(wait->GetIsCancel());
}

TEST(PleaseWait, PrototyperModeNeverShowsTheWindow) {
  IsPrototyper = true;
  TPleaseWait wait;
  wait.Show();
  wait.SetVisible(true);
  EXPECT_FALSE(wait.GetVisible());
  IsPrototyper = false;
}

TEST(PleaseWait, WindowFreedWithItsOwnerIsNoticed) {
  auto owner = std::make_unique<QWidget>();
  TPleaseWait wait(owner.get());
  // Deleting the parent widget deletes the dialog as its child; the handle must then give null,
  // not a dangling pointer.
  owner.reset();
  EXPECT_EQ(wait.Window(), nullptr);
  wait.Show();
  EXPECT_FALSE(wait.GetVisible());
}

TEST(PleaseWait, TheInstalledFactoryMakesRealWaits) {
  InstallProgressWindows();
  auto wait = CreatePleaseWait(false);
  auto* real = dynamic_cast<TPleaseWait*>(wait.get());
  ASSERT_TRUE(real);
  EXPECT_NE(real->Window(), nullptr);
  // True asks for a silent wait: the same class, but with no dialog behind it.
  auto silent = CreatePleaseWait(true);
  ASSERT_TRUE(dynamic_cast<TPleaseWait*>(silent.get()));
  EXPECT_EQ(dynamic_cast<TPleaseWait*>(silent.get())->Window(), nullptr);
  // The factories outlive the test, so they are emptied to keep later tests from picking up the
  // installed ones.
  SetPleaseWaitFactory({});
  SetRuntimeProgressViewFactory({});
}

}  // namespace
}  // namespace zova
