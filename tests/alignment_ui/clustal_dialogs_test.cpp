// The ClustalW set-up and progress windows, offscreen: the set-up dialog
// loads, checks and writes back a component's settings; the progress window
// counts, forwards to a delegate and cancels.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include "alignment/clustal/clustalw.h"
#include "alignment/ui/clustal_progress_dlg.h"
#include "alignment/ui/clustal_setup_dlg.h"
#include "platform/recording_dialogs.h"
#include "platform/reports_progress.h"
#include "platform_qt/qt_dialogs.h"
#include "platform_qt/question_input_guard.h"

namespace zova {
namespace {

struct TQuietClustal : TClustalW {
  TQuietClustal() {
    SaveOnDestroy = false;
    SetShowProgress(false);
  }
};

TEST(ClustalSetupDlg, ShowsTheComponentsSettingsAndWritesThemBackOnOk) {
  TQuietClustal clustal;
  // 12.5 here and 3.5 below are exact in binary, so the round trip through the edit's text can be
  // compared for equality without a tolerance.
  clustal.Settings().DNAGapOpenPenalty = 12.5;
  clustal.Settings().DNAMatrix = TDNAMatrix::clustalw;
  // ResetGaps and the check box are opposites: false here must show as a checked KeepGapsCBx, and
  // unchecking it below must come back as true.
  clustal.Settings().ResetGaps = false;
  TClustalSetupDlg dlg;
  dlg.SetClustalW(&clustal);
  dlg.SetIsDNA(true);
  EXPECT_EQ(dlg.Pages->currentWidget(), dlg.DNAPage);
  // MatrixSettingsPanel is one widget shared by both pages and must sit in the page in use; the
  // protein test below finds the same member under ProteinPage.
  EXPECT_TRUE(dlg.DNAPage->isAncestorOf(dlg.MatrixSettingsPanel));
  EXPECT_EQ(dlg.DNAGapOpenNEdit->text(), QStringLiteral("12.5"));
  EXPECT_EQ(dlg.DNAMatrixCBx->currentText(), QStringLiteral("ClustalW (1.6)"));
  EXPECT_TRUE(dlg.KeepGapsCBx->isChecked());

  dlg.DNAPWGapExtendNEdit->setText(QStringLiteral("3.5"));
  dlg.DivergentCutoffNEdit->setText(QStringLiteral("40"));
  // The list's first entry stands for true, as the UseNegativeMatrix check after OK shows, so the
  // order of the entries carries meaning.
  dlg.UseNegativeCBx->setCurrentIndex(0);
  dlg.KeepGapsCBx->setChecked(false);
  dlg.OkAction->trigger();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(clustal.Settings().DNAPWGapExtendPenalty, 3.5);
  EXPECT_EQ(clustal.Settings().DivergentCutoff, 40);
  EXPECT_TRUE(clustal.Settings().UseNegativeMatrix);
  EXPECT_TRUE(clustal.Settings().ResetGaps);
  EXPECT_EQ(clustal.Settings().DNAGapOpenPenalty, 12.5);
}

TEST(ClustalSetupDlg, BadFieldIsNamedAndNothingChanges) {
  TScopedRecordingDialogs dialogs;
  TQuietClustal clustal;
  const TClustalSettings before = clustal.Settings();
  TClustalSetupDlg dlg;
  dlg.SetClustalW(&clustal);
  dlg.SetIsDNA(false);
  EXPECT_TRUE(dlg.ProteinPage->isAncestorOf(dlg.MatrixSettingsPanel));
  dlg.ProteinGapOpenNEdit->setText(QStringLiteral("ten"));
  // A valid entry next to the bad one: were fields stored one by one as they are parsed, 55 could
  // reach the component although "ten" fails. The comparison with the earlier copy demands all or
  // nothing.
  dlg.DivergentCutoffNEdit->setText(QStringLiteral("55"));
  dlg.OkAction->trigger();
  EXPECT_NE(dlg.result(), QDialog::Accepted);
  ASSERT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_EQ(dialogs.Shown()[0].Msg, "Gap Opening Penalty (multiple, protein) must be a number, not \"ten\".");
  EXPECT_EQ(clustal.Settings(), before);
}

TEST(ClustalSetupDlg, ResetThenCancelLeavesTheComponentAtDefaults) {
  TQuietClustal clustal;
  clustal.Settings().ProteinMatrix = TProteinMatrix::blosum;
  clustal.Settings().GapSeparationDistance = 9;
  TClustalSetupDlg dlg;
  dlg.SetClustalW(&clustal);
  dlg.SetIsDNA(false);
  dlg.ResetAction->trigger();
  EXPECT_EQ(dlg.ProteinMatrixCBx->currentText(), QStringLiteral("Gonnet"));
  EXPECT_EQ(dlg.GapSeparationDistNEdit->text(), QStringLiteral("4"));
  // Reset writes to the component at once, not only to the controls, so Cancel afterwards does not
  // bring back blosum or 9.
  dlg.CancelAction->trigger();
  EXPECT_EQ(dlg.result(), QDialog::Rejected);
  EXPECT_EQ(clustal.Settings(), TClustalSettings{});
}

TEST(ClustalSetupDlg, GeneticCodeListOffersOnlyTheCurrentCode) {
  TQuietClustal clustal;
  clustal.Settings().RequestUntranslate = true;
  std::string code;
  int32_t asked = 0;
  TClustalSetupDlg dlg;
  dlg.CurrentGeneticCodeName = [&code] { return code; };
  dlg.SelectGeneticCode = [&] {
    ++asked;
    code = "Vertebrate Mitochondrial";
  };
  dlg.SetClustalW(&clustal);
  dlg.SetIsDNA(false);
  dlg.UpdateGeneticCode();
  // isHidden() rather than isVisible(): the dialog is never shown, and a child of an unshown
  // window is never visible.
  EXPECT_FALSE(dlg.GeneticCodeCombo->isHidden());
  ASSERT_EQ(dlg.GeneticCodeCombo->count(), 1);
  // Until a code has been chosen, the list falls back to "Standard".
  EXPECT_EQ(dlg.GeneticCodeCombo->currentText(), QStringLiteral("Standard"));
  // Qt emits activated() for a user's choice and not for setCurrentIndex(), so the test emits it
  // itself. Picking the only entry asks for another code, and the new name replaces that entry
  // instead of joining it.
  emit dlg.GeneticCodeCombo->activated(0);
  EXPECT_EQ(asked, 1);
  ASSERT_EQ(dlg.GeneticCodeCombo->count(), 1);
  EXPECT_EQ(dlg.GeneticCodeCombo->currentText(), QStringLiteral("Vertebrate Mitochondrial"));
}

TEST(ClustalProgressDlg, TimeLabelCountsHoursPastADay) {
  EXPECT_EQ(ClustalRunTimeString(0), "Alignment by ClustalW (00:00:00)");
  EXPECT_EQ(ClustalRunTimeString(25 * 3600 + 7), "Alignment by ClustalW (25:00:07)");
  EXPECT_EQ(ClustalRunTimeString(3 * 3600 + 59 * 60 + 59), "Alignment by ClustalW (03:59:59)");
}

// Keeps the values passed to SetProgress in order; its three cancel checks answer false, so it
// never asks the run to stop.
struct TRecordingDelegate : IReportsProgress {
  std::vector<int32_t> Values;
  bool ProgressCheckCancel(int32_t) override { return false; }
  bool ProgressAndStatusCheckCancel(int32_t, const std::string&, const std::string&) override { return false; }
  bool ProgressAndStatusInfoCheckCancel(int32_t, const std::string&) override { return false; }
  void UpdatePercentProgress(int32_t) override {}
  void SetProgress(int32_t Progress) override { Values.push_back(Progress); }
};

TEST(ClustalProgressDlg, WithADelegateStaysHiddenAndForwardsTheCombinedValue) {
  TClustalWProgressDlg dlg;
  TRecordingDelegate delegate;
  dlg.SetProgressDelegate(&delegate);
  dlg.StartRun(100, 100);
  EXPECT_FALSE(dlg.isVisible());
  dlg.StepPairwiseProgress(51);
  dlg.StepPairwiseProgress(80);  // never past the maximum
  dlg.StepMultipleProgress(25);
  EXPECT_EQ(dlg.PairwiseProgressBar->value(), 100);
  EXPECT_EQ(dlg.MultipleProgressBar->value(), 25);
  // The combined value is the share of both maxima together, rounded: 51 of 200 is 25.5 and gives
  // 26; the next step would reach 131, is held at 100 and gives 50; adding 25 makes 125 of 200,
  // 62.5, and gives 63.
  EXPECT_EQ(delegate.Values, (std::vector<int32_t>{26, 50, 63}));
}

TEST(ClustalProgressDlg, CancelAsksTheRunToStopAndTheRunHidesTheWindow) {
  TClustalWProgressDlg dlg;
  int32_t cancels = 0;
  dlg.SetCancelHandler([&cancels] { ++cancels; });
  dlg.StartRun(100, 100);
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_TRUE(dlg.Timer1->isActive());
  QTest::mouseClick(dlg.CancelBtn, Qt::LeftButton);
  EXPECT_EQ(cancels, 1);
  // Cancel stops the clock but leaves the window up, since the run may need time to notice; it is
  // EndRun that hides it.
  EXPECT_FALSE(dlg.Timer1->isActive());
  EXPECT_TRUE(dlg.isVisible());
  dlg.EndRun();
  EXPECT_FALSE(dlg.isVisible());
}

// The title bar's close and Escape, while the run goes on, are Stop: the
// question first, and the window stays until the run ends.
TEST(ClustalProgressDlg, TheUsersCloseWhileTheRunGoesOnAsksToStopAndTheWindowStays) {
  struct TCase {
    const char* Name;
    bool ByEscape;
    TModalResult Reply;
    int32_t Cancels;
  };
  for (const TCase& c : {TCase{"close, No", false, mrNo, 0}, TCase{"close, Yes", false, mrYes, 1},
                         TCase{"Escape, Yes", true, mrYes, 1}}) {
    SCOPED_TRACE(c.Name);
    TScopedRecordingDialogs dialogs;
    dialogs.PushReply(c.Reply);
    TClustalWProgressDlg dlg;
    int32_t cancels = 0;
    dlg.SetCancelHandler([&cancels] { ++cancels; });
    dlg.StartRun(100, 100);
    // Qt delivers Escape as a key press and close() as a close event, so each way into the
    // question is driven on its own.
    if (c.ByEscape)
      QTest::keyClick(&dlg, Qt::Key_Escape);
    else
      dlg.close();
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    EXPECT_EQ(dialogs.Shown()[0].Msg, "Do you want to abort the process?");
    EXPECT_EQ(cancels, c.Cancels);
    EXPECT_EQ(dlg.StopAsked(), c.Cancels == 1);
    EXPECT_TRUE(dlg.isVisible());
    // Once stopped, a second close asks nothing more.
    dlg.close();
    // After Yes the count stays at 1. After No nothing was stopped, so the second close asks again
    // and makes it 2.
    EXPECT_EQ(dialogs.Shown().size(), c.Cancels == 1 ? 1u : 2u);
    dlg.EndRun();
    EXPECT_FALSE(dlg.isVisible());
  }
  // With no run going on, the close simply closes.
  TScopedRecordingDialogs dialogs;
  TClustalWProgressDlg dlg;
  dlg.show();
  dlg.close();
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_TRUE(dialogs.Shown().empty());
}

// The run ends while the close's question waits. Taken down by the run's
// end, the question stops nothing, and the click the user aimed at it (where
// it was) or a key meant for it does not reach the window beneath (the
// Alignment Explorer, whose Close would ask to save the session); a click
// after the guard does. Left open (another box), its Yes stops nothing and
// says that the run had finished.
TEST(ClustalProgressDlg, ARunEndingWhileTheQuestionWaitsLeavesNoAnswerToTakeAsACommand) {
  // An hour is far longer than the test runs, so the guard cannot lapse between the question's end
  // and the clicks; EndQuestionInputGuard() ends it at a chosen point instead.
  const auto previousGuard = SetQuestionInputGuardTime(std::chrono::hours(1));
  {
    TQtDialogs real;
    IUserDialogs* previous = SetDialogs(&real);
    TClustalWProgressDlg dlg;
    int32_t cancels = 0;
    dlg.SetCancelHandler([&cancels] { ++cancels; });
    dlg.StartRun(100, 100);
    QRect was;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      for (QMessageBox* box : dlg.findChildren<QMessageBox*>())
        if (box->isVisible()) {
          // Read before EndRun() takes the box down, as the later click has to land where the box
          // stood.
          was = box->frameGeometry();
          dlg.EndRun();  // the run's end, from within the question's event loop
        }
    });
    poll.start();
    // A way out if the box stays up: answering No after ten seconds lets the blocked key click
    // below return, and the checks fail instead of hanging. With poll as context, the call is
    // dropped once poll is destroyed.
    QTimer::singleShot(10000, &poll, [&] {
      for (QMessageBox* box : dlg.findChildren<QMessageBox*>())
        if (box->isVisible()) box->button(QMessageBox::No)->click();
    });
    QTest::keyClick(&dlg, Qt::Key_Escape);
    poll.stop();
    SetDialogs(previous);
    ASSERT_FALSE(was.isEmpty());
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(cancels, 0);
    EXPECT_FALSE(dlg.StopAsked());
    // The window that was under the question.
    QWidget beneath;
    // 20 pixels wider on every side, with a button filling it, so the centre of the vanished box
    // falls on the button.
    beneath.setGeometry(was.adjusted(-20, -20, 20, 20));
    auto* button = new QPushButton(QStringLiteral("Close"), &beneath);
    button->setGeometry(0, 0, beneath.width(), beneath.height());
    beneath.show();
    int32_t clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });
    const QPoint aim = button->mapFromGlobal(was.center());
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, aim);
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Space);
    EXPECT_EQ(clicks, 0);
    EndQuestionInputGuard();
    // The same click at the same point now counts, which shows that the guard and not a missed aim
    // held back the first.
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, aim);
    EXPECT_EQ(clicks, 1);
  }
  SetQuestionInputGuardTime(previousGuard);
  {
    // Ends the run first and then returns the queued reply, which gives a Yes that arrives after
    // the run is over.
    class TEndsWhileAsked final : public TRecordingDialogs {
     public:
      TModalResult MessageDlg(const std::string& Msg, TMsgDlgType Type, TMsgDlgButtons Buttons, int32_t Help,
                              const std::string& Caption) override {
        if (Dlg) Dlg->EndRun();
        return TRecordingDialogs::MessageDlg(Msg, Type, Buttons, Help, Caption);
      }
      TClustalWProgressDlg* Dlg = nullptr;
    } asking;
    IUserDialogs* previous = SetDialogs(&asking);
    TClustalWProgressDlg dlg;
    asking.Dlg = &dlg;
    int32_t cancels = 0;
    dlg.SetCancelHandler([&cancels] { ++cancels; });
    dlg.StartRun(100, 100);
    asking.PushReply(mrYes);
    QTest::keyClick(&dlg, Qt::Key_Escape);
    asking.Dlg = nullptr;
    SetDialogs(previous);
    EXPECT_EQ(cancels, 0);
    EXPECT_FALSE(dlg.StopAsked());
    ASSERT_EQ(asking.Shown().size(), 2u);
    EXPECT_EQ(asking.Shown()[1].Msg, ClustalStopOutcomeText(true));
  }
}

}  // namespace
}  // namespace zova
