#include "parsimony/ui/evo_paths_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace zova {
namespace {

struct TCase {
  const char* Text;
  bool Skip;
  bool Closes;
  int Result;
  int32_t Paths;
};

TEST(EvoPathsDlg, ButtonsCheckTheNumberOfPaths) {
  for (const TCase& C : {TCase{"2500", false, true, mrOk, 2500}, TCase{"40", true, true, mrAbort, 40},
                         TCase{"", false, false, 0, 1000}}) {
    TEvoPathsDlg D;
    D.SetNumPathsToTry(1000);
    D.NumPathsEdit->setText(C.Text);
    D.AskAgainCheckBox->setChecked(false);
    if (C.Skip)
      D.SkipBtnClick();
    else
      D.ContinueBtnClick();
    EXPECT_EQ(D.InvalidPathsLabel->isVisibleTo(&D), !C.Closes) << C.Text;
    if (C.Closes) {
      EXPECT_EQ(D.result(), C.Result);
      EXPECT_FALSE(D.AskAgainAnswer());
    }
    EXPECT_EQ(D.NumPaths(), C.Paths);
  }
}

TEST(EvoPathsDlg, CountdownContinues) {
  TEvoPathsDlg D;
  D.SetNumPathsToTry(77);
  for (int i = 0; i < 30; ++i) D.Timer1Timer();
  EXPECT_EQ(D.CountLabel->text(), "0");
  D.Timer1Timer();
  EXPECT_EQ(D.result(), mrOk);
  EXPECT_EQ(D.NumPaths(), 77);
  EXPECT_TRUE(D.AskAgainAnswer());
}

// The dialog freed while it waits (its window took it): the question ends as
// closed, and the dialog is neither read nor freed again.
TEST(EvoPathsDlg, FreedWhileItWaitsItAnswersClosed) {
  TQtEvoPathsDialog question;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [] {
    if (auto* open = qobject_cast<TEvoPathsDlg*>(QApplication::activeModalWidget())) delete open;
  });
  poll.start(5);
  const TEvoPathsAnswer answer = question.ShowModal(77);
  poll.stop();
  EXPECT_EQ(answer.Result, QDialog::Rejected);
}

}  // namespace
}  // namespace zova

int main(int argc, char** argv) {
  QApplication App(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
