// The sequence identity options dialog, offscreen; a picture of it for a
// look under Xvfb (not run by default):
//   ZOVA_SCREENSHOT_DIR=/tmp/shots QT_QPA_PLATFORM=xcb xvfb-run -a tests/launch_ui/test_launch_ui
//     --gtest_also_run_disabled_tests --gtest_filter='*Screenshot*'
#include "launch/ui/sequence_identity_options_dlg.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <cstdlib>

#include "launch/sequence_identity_options.h"

namespace zova {
namespace {

// Tests the cutoff rule and the toolbar centring as plain functions, then drives the dialog
// through its own widgets and OkAction. The rule answers with an empty string for an acceptable
// pair and with the message otherwise, and the dialog is expected to show that same text in
// ErrorMsg. Each dialog test builds its own dialog, so no state passes from one to the next.
TEST(SequenceIdentityOptions, CutoffRuleAndCentring) {
  struct TCase {
    double Min, Max;
    bool Accepted;
  };
  // Equal cutoffs pass, and so does a min that exceeds the max by 1e-13: the rule has a tolerance,
  // and a bare Min > Max would fail the third case.
  const TCase Cases[] = {{50, 40, false}, {30, 30, true}, {30 + 1e-13, 30, true}, {1, 100, true}, {0, 0, true}};
  for (const TCase& c : Cases)
    EXPECT_EQ(CheckSequenceIdentityCutoffs(c.Min, c.Max).empty(), c.Accepted) << c.Min << " " << c.Max;
  EXPECT_EQ(CheckSequenceIdentityCutoffs(50, 40), "Min cutoff value cannot be greater than the max cutoff value");
  // Half the free width: (482 - 230) / 2 = 126. Of the two ties below, 124.5 is the one that tells
  // rounding to even from rounding half up, which would give 125.
  EXPECT_EQ(CenteredToolBarLeft(230, 482, 0), 126);
  EXPECT_EQ(CenteredToolBarLeft(231, 482, 0), 126);  // 125.5 to even
  EXPECT_EQ(CenteredToolBarLeft(233, 482, 0), 124);  // 124.5 to even
  // The centred place would be (482 - 500) / 2 = -9, so the third argument is returned instead.
  EXPECT_EQ(CenteredToolBarLeft(500, 482, 7), 7);
}

TEST(SequenceIdentityOptionsDlg, OpensWithItsDefaultsAndRefusesAMinAboveTheMax) {
  TSequenceIdentityOptionsDlg Dlg;
  Dlg.show();
  // A child widget counts as visible only while its window is shown, so without this the check
  // that ErrorMsg is hidden would prove nothing.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Dlg));
  EXPECT_EQ(Dlg.windowTitle(), "Sequence Identity Options");
  EXPECT_EQ(Dlg.MinCutoffValue(), 1);
  EXPECT_EQ(Dlg.MaxCutoffValue(), 100);
  EXPECT_FALSE(Dlg.FirstSequenceIsReference());
  EXPECT_TRUE(Dlg.AutoFindMajorAllele->isChecked());
  EXPECT_FALSE(Dlg.UseRefSeqInFrequencyCalculation());
  EXPECT_FALSE(Dlg.ErrorMsg->isVisible());

  Dlg.MinCutoffEdit->setValue(50);
  Dlg.MaxCutoffEdit->setValue(40);
  Dlg.OkAction->trigger();
  EXPECT_TRUE(Dlg.isVisible());
  EXPECT_TRUE(Dlg.ErrorMsg->isVisible());
  EXPECT_EQ(Dlg.ErrorMsg->text(), "Min cutoff value cannot be greater than the max cutoff value");
  // Changing either value takes the message away.
  Dlg.MaxCutoffEdit->setValue(45);
  EXPECT_FALSE(Dlg.ErrorMsg->isVisible());

  Dlg.MinCutoffEdit->setValue(30);
  Dlg.MaxCutoffEdit->setValue(30);
  Dlg.UseFirstSeqBtn->setChecked(true);
  Dlg.IncludeReferenceCheckbx->setChecked(true);
  Dlg.OkAction->trigger();
  EXPECT_EQ(Dlg.result(), QDialog::Accepted);
  const TSequenceIdentityOptions O = Dlg.Options();
  EXPECT_TRUE(O.FirstSequenceIsReference);
  EXPECT_TRUE(O.UseRefSeqInFrequencyCalculation);
  EXPECT_EQ(O.MinCutoff, 30);
  EXPECT_EQ(O.MaxCutoff, 30);
}

TEST(SequenceIdentityOptionsDlg, EscapeCancelsAndEveryControlFits) {
  TSequenceIdentityOptionsDlg Dlg;
  // Queued before exec() so that it runs inside the dialog's event loop, when the controls are
  // laid out; without the Escape sent here exec() would not return.
  QTimer::singleShot(0, [&Dlg] {
    // Nothing overlaps the form's edges.
    for (QWidget* W : Dlg.findChildren<QWidget*>()) {
      // geometry() is in the parent's coordinates, so just direct children can be compared with
      // Dlg.rect().
      if (!W->isVisible() || W->parentWidget() != &Dlg) continue;
      EXPECT_TRUE(Dlg.rect().contains(W->geometry())) << W->objectName().toStdString();
    }
    QTest::keyClick(&Dlg, Qt::Key_Escape);
  });
  EXPECT_EQ(Dlg.exec(), QDialog::Rejected);
}

TEST(SequenceIdentityOptionsDlgLook, DISABLED_Screenshot) {
  if (!std::getenv("ZOVA_SCREENSHOT_DIR")) GTEST_SKIP() << "ZOVA_SCREENSHOT_DIR is not set";
  TSequenceIdentityOptionsDlg Dlg;
  Dlg.show();
  // qWait keeps the event loop running, which lets the window paint before it is grabbed.
  QTest::qWait(300);
  Dlg.grab().save(QString::fromStdString(std::string(std::getenv("ZOVA_SCREENSHOT_DIR")) + "/seq_identity.png"));
  Dlg.MinCutoffEdit->setValue(50);
  Dlg.MaxCutoffEdit->setValue(40);
  Dlg.OkAction->trigger();
  QTest::qWait(300);
  Dlg.grab().save(QString::fromStdString(std::string(std::getenv("ZOVA_SCREENSHOT_DIR")) + "/seq_identity_error.png"));
}

}  // namespace
}  // namespace zova
