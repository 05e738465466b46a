/*
 * Drives the message dialogs through their real widgets. MessageDlgCheck blocks until its question
 * is answered, so a test first queues a zero-delay timer; the dialog's own event loop then runs
 * that callback, which reads the texts and presses a button, and the result is compared once the
 * call returns. The modal tests share the dialog that ZovaCustomMsgDlg() returns, so its mode and
 * texts carry over from one question to the next until they are set again. The non-modal test
 * needs no such timer: it gets its dialog back at once and clicks it directly.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "platform_qt/qt_dialogs.h"
#include "platform_qt/zova_custom_msg_dlg.h"

namespace zova {
namespace {

// Runs Act on the shared dialog once it is shown modally.
void WhenShown(std::function<void(TZovaCustomMsgDlg*)> Act) {
  // Act is copied into the timer because WhenShown returns before it fires. Whatever Act holds by
  // reference must live until the blocking call made next has returned.
  QTimer::singleShot(0, [Act] {
    TZovaCustomMsgDlg* dlg = ZovaCustomMsgDlg();
    if (dlg->isVisible()) Act(dlg);
  });
}

TEST(CustomMessageDialog, ResultsByModeAndButton) {
  struct TCase {
    bool YesNo;
    const char* Press;  // "ok", "cancel", "close", "escape"
    TModalResult Expected;
  };
  // Without yes/no buttons every tested way out except OK gives mrAbort; with them, cancelling and
  // closing both give mrNo.
  const TCase cases[] = {{false, "ok", mrOk},        {false, "cancel", mrAbort}, {false, "close", mrAbort},
                         {false, "escape", mrAbort}, {true, "ok", mrYes},        {true, "cancel", mrNo},
                         {true, "close", mrNo}};
  TQtDialogs dialogs;
  for (const TCase& c : cases) {
    TCheckDialogRequest request;
    request.Caption = "Closing Editor";
    request.Msg = "Really?";
    request.CheckText = "Do not ask again.";
    request.UseYesNoButtons = c.YesNo;
    bool check = false;
    std::string label, okText;
    WhenShown([&](TZovaCustomMsgDlg* dlg) {
      label = dlg->MessageLabel->text().toStdString();
      okText = dlg->OkButton->text().toStdString();
      // Ticked in the dialog while check starts as false, so the later EXPECT_TRUE shows that the
      // tick is handed back even when the answer is mrAbort or mrNo.
      dlg->CheckBox->setChecked(true);
      const std::string press = c.Press;
      if (press == "ok") dlg->OkButton->click();
      if (press == "cancel") dlg->CancelButton->click();
      if (press == "close") dlg->close();
      // Qt's QDialog answers the Escape key by calling reject(), so this takes the same way out
      // without a key event.
      if (press == "escape") dlg->reject();
    });
    EXPECT_EQ(dialogs.MessageDlgCheck(request, check), c.Expected) << c.Press << (c.YesNo ? " yes/no" : "");
    EXPECT_TRUE(check);
    EXPECT_EQ(label, " Really?");
    EXPECT_EQ(okText, c.YesNo ? "&Yes" : "&Ok");
    EXPECT_EQ(ZovaCustomMsgDlg()->windowTitle().toStdString(), "Closing Editor");
  }
}

TEST(CustomMessageDialog, TheQuitQuestionGetsTheCloseButton) {
  TCheckDialogRequest request;
  request.Msg = CloseZovaQuestion;
  request.UseYesNoButtons = true;
  bool check = false;
  std::string okText;
  WhenShown([&](TZovaCustomMsgDlg* dlg) {
    okText = dlg->OkButton->text().toStdString();
    dlg->OkButton->click();
  });
  TQtDialogs dialogs;
  EXPECT_EQ(dialogs.MessageDlgCheck(request, check), mrYes);
  EXPECT_EQ(okText, "Close ZOVA");
  // The same mode again changes nothing; the other one switches the faces back.
  TZovaCustomMsgDlg* dlg = ZovaCustomMsgDlg();
  dlg->SetUsingYesNoButtons(true);
  EXPECT_TRUE(dlg->UsingYesNoButtons());
  dlg->SetToUseCloseZovaButtons(false);
  dlg->SetUsingYesNoButtons(false);
  EXPECT_EQ(dlg->OkButton->text().toStdString(), "&Ok");
  EXPECT_EQ(dlg->CancelButton->text().toStdString(), "&Cancel");
}

// The quit question waits when a run that ends asks whether to compute
// branch lengths: the second question gets a dialog of its own over the
// first, each shows its own text, and each answer goes to the one that
// asked it.
TEST(CustomMessageDialog, AQuestionAskedWhileAnotherWaitsIsAnsweredOnItsOwn) {
  TQtDialogs dialogs;
  TCheckDialogRequest quit;
  quit.Caption = "Closing ZOVA";
  quit.Msg = "Are you sure you want to close ZOVA?";
  quit.UseYesNoButtons = true;
  TCheckDialogRequest lengths;
  lengths.Caption = "Compute branch lengths?";
  lengths.Msg = "Compute branch lengths now?";
  lengths.UseYesNoButtons = true;
  TModalResult lengthsAnswer = mrNone;
  std::string secondText, firstTextMeanwhile;
  bool secondOwnDialog = false;
  // The outer callback runs in the quit question's event loop. It queues the inner one before its
  // own MessageDlgCheck blocks, so the inner one runs in the second dialog's loop while the first
  // question is still waiting beneath.
  QTimer::singleShot(0, [&] {
    QTimer::singleShot(0, [&] {
      auto* second = qobject_cast<TZovaCustomMsgDlg*>(QApplication::activeModalWidget());
      secondOwnDialog = second && second != ZovaCustomMsgDlg();
      if (!secondOwnDialog) return;
      secondText = second->MessageLabel->text().toStdString();
      firstTextMeanwhile = ZovaCustomMsgDlg()->MessageLabel->text().toStdString();
      second->OkButton->click();
    });
    bool check = false;
    lengthsAnswer = dialogs.MessageDlgCheck(lengths, check);
    // Queued only after the second answer is in, this runs when control is back in the first
    // dialog's loop. Cancel here against OK before gives mrNo and mrYes, so swapped answers would
    // show.
    QTimer::singleShot(0, [] { ZovaCustomMsgDlg()->CancelButton->click(); });
  });
  bool check = false;
  EXPECT_EQ(dialogs.MessageDlgCheck(quit, check), mrNo);
  EXPECT_TRUE(secondOwnDialog);
  EXPECT_EQ(lengthsAnswer, mrYes);
  EXPECT_EQ(secondText, " Compute branch lengths now?");
  EXPECT_EQ(firstTextMeanwhile, " Are you sure you want to close ZOVA?");
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// The shared dialog serves one question after another: a long check text
// after a short one is shown whole, and a question without a caption of its
// own is titled with the program's name rather than "Untitled".
TEST(CustomMessageDialog, EachQuestionIsShownWholeAndTitled) {
  // The second case has an empty caption and expects this name as its title. The setting belongs
  // to the whole process, so it outlasts the test.
  QApplication::setApplicationDisplayName(QStringLiteral("ZOVA12"));
  struct TCase {
    const char* Caption;
    const char* Msg;
    const char* CheckText;
    const char* Title;
  };
  const TCase cases[] = {
      {"Use the active file?", "Would you like to use the currently active data (PhyloAnalysis.zov)?",
       "Remember to reuse currently active data.", "Use the active file?"},
      {"", "The current Genetic Code is: Standard. Is this correct?",
       "Use the selected genetic code for rest of the Alignment Session.", "ZOVA12"},
      {"Closing Editor", "Really?", "Do not ask again.", "Closing Editor"},
  };
  TQtDialogs dialogs;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.CheckText);
    TCheckDialogRequest request;
    request.Caption = c.Caption;
    request.Msg = c.Msg;
    request.CheckText = c.CheckText;
    request.UseYesNoButtons = true;
    bool check = false;
    int checkWidth = 0, checkNeeds = 0, labelHeight = 0, labelNeeds = 0;
    QString title;
    WhenShown([&](TZovaCustomMsgDlg* dlg) {
      // Sizes are read while the dialog is up, when its layout is in force. heightForWidth gives
      // the height the wrapped text needs at the label's actual width.
      checkWidth = dlg->CheckBox->width();
      checkNeeds = dlg->CheckBox->sizeHint().width();
      labelHeight = dlg->MessageLabel->height();
      labelNeeds = dlg->MessageLabel->heightForWidth(dlg->MessageLabel->width());
      title = dlg->windowTitle();
      dlg->CancelButton->click();
    });
    EXPECT_EQ(dialogs.MessageDlgCheck(request, check), mrNo);
    EXPECT_GE(checkWidth, checkNeeds);
    EXPECT_GE(labelHeight, labelNeeds);
    EXPECT_EQ(title.toStdString(), c.Title);
  }
}

TEST(NonModalMessageDialog, ChoicesReportTheirIndexAndTheWindowGoes) {
  // No choice has this index, so 1 afterwards proves that the callback ran and took the second
  // button's index.
  int32_t clicked = -5;
  QPointer<TNonModalMessageDlg> dlg = TNonModalMessageDlg::ShowNonModalQuestionDlg(
      {"Calibrations", "Tip dates", "Neither of them, thanks"}, "Question", "Which kind of calibrations?",
      QPoint(20, 20), [&](TNonModalMessageDlg* Sender) { clicked = Sender->ClickedButton(); });
  ASSERT_TRUE(dlg);
  ASSERT_EQ(dlg->ChoiceButtons.size(), 3u);
  EXPECT_FALSE(dlg->OkButton->isVisible());
  EXPECT_GT(dlg->ChoiceButtons[2]->width(), dlg->ChoiceButtons[0]->width());
  dlg->ChoiceButtons[1]->click();
  EXPECT_EQ(clicked, 1);
  QApplication::processEvents();
  // Deferred deletions wait for an event loop, and the test runs none, so they are delivered by
  // hand; the QPointer then turns null.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(dlg);
  QPointer<TNonModalMessageDlg> note = TNonModalMessageDlg::ShowNonModalMessage("Drag a node", "Help", QPoint(0, 0));
  EXPECT_EQ(note->MessageLabel->text().toStdString(), "Drag a node");
  note->OkAction->trigger();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(note);
}

}  // namespace
}  // namespace zova
