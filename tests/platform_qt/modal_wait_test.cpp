// The wait of changes nobody asked for: at once without a dialog, else in
// order once no modal dialog is open and no command goes on (one that asked,
// one whose event handler lets the windows handle events); a command's next
// step before them; and the program's boxes and choosers, whose window may go
// while they wait.
#include "platform_qt/modal_wait.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QPointer>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/data_change_hold.h"
#include "platform/file_dialogs.h"
#include "platform/main_thread.h"
#include "platform_qt/guarded_dialogs.h"
#include "when_modal.h"
#include "platform_qt/qt_main_thread.h"
#include "platform_qt/qt_dialogs.h"
#include "platform_qt/qt_file_dialogs.h"

namespace zova {
namespace {

using TWhenModal = test::TWhenModal<>;  // Act may close the dialog

TEST(ModalWait, AChangeWaitsForTheDialogAndTheCommandThatAskedThenRunsInOrder) {
  std::vector<std::string> ran;
  WhenNoModalDialog([&] { ran.push_back("at once"); });
  EXPECT_EQ(ran, std::vector<std::string>{"at once"});
  ran.clear();

  std::optional<TDataChangeHold> command;  // the command that asks
  command.emplace();
  QDialog dialog;
  size_t waitingInDialog = 0;
  TWhenModal inDialog([&](QWidget&) {
    WhenNoModalDialog([&] { ran.push_back("handed over"); });
    WhenNoModalDialog([&] { ran.push_back("dropped"); });
    waitingInDialog = WorkWaitingForModalDialogs();
    dialog.accept();
  });
  dialog.exec();
  ASSERT_TRUE(inDialog.Done());
  EXPECT_EQ(waitingInDialog, 2u);
  // Answered, the command goes on: the changes still wait.
  EXPECT_TRUE(DataChangesWait());
  // The queue looks again from the event loop: let it.
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  EXPECT_TRUE(ran.empty());
  command.reset();
  EXPECT_TRUE(QTest::qWaitFor([&] { return ran.size() == 2; }, 5000));
  EXPECT_EQ(ran, (std::vector<std::string>{"handed over", "dropped"}));
  EXPECT_EQ(WorkWaitingForModalDialogs(), 0u);
}

TEST(ModalWait, AChangeThatAsksHoldsTheLaterOnesBackUntilItIsAnswered) {
  std::vector<std::string> ran;
  QDialog first;
  TWhenModal inFirst([&](QWidget&) {
    // The first change asks a question of its own; the second waits for it.
    WhenNoModalDialog([&] {
      ran.push_back("asks");
      QDialog question;
      TWhenModal answer([&](QWidget&) {
        ran.push_back(WorkWaitingForModalDialogs() == 1 ? "the other waits" : "the other ran");
        question.accept();
      });
      question.exec();
    });
    WhenNoModalDialog([&] { ran.push_back("second"); });
    first.accept();
  });
  first.exec();
  EXPECT_TRUE(QTest::qWaitFor([&] { return ran.size() == 3; }, 5000));
  EXPECT_EQ(ran, (std::vector<std::string>{"asks", "the other waits", "second"}));
}

// A run stopped by the user holds the changes until its end, and the run
// may be freed on its own thread: the change then runs on the user-interface
// thread all the same.
TEST(ModalWait, AChangeWaitingForAHoldReleasedOnAWorkerRunsOnTheUserInterfaceThread) {
  TQtMainThread mainThread;
  IMainThread* before = SetMainThread(&mainThread);
  auto run = std::make_unique<TDataChangeHold>();
  std::vector<bool> ranOnUiThread;
  WhenNoModalDialog([&] { ranOnUiThread.push_back(QThread::currentThread() == qApp->thread()); });
  // The queue looks from the event loop, finds the hold and waits for its end.
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  EXPECT_TRUE(ranOnUiThread.empty());
  EXPECT_EQ(WorkWaitingForModalDialogs(), 1u);
  std::thread([&] { run.reset(); }).join();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !ranOnUiThread.empty(); }, 5000));
  EXPECT_EQ(ranOnUiThread, std::vector<bool>{true});
  SetMainThread(before);
}

// A command run from the event loop that lets the windows handle events
// meanwhile (a reader's pump, a wait window drawn): a file handed over in
// one of them waits until the command's handler has returned.
TEST(ModalWait, AChangeThatComesInsideACommandsHandlerWaitsUntilTheHandlerHasReturned) {
  std::vector<std::string> ran;
  bool handedOver = false;
  size_t waitingInCommand = 0;
  QTimer::singleShot(0, [&] {
    ran.push_back("command starts");
    QTimer::singleShot(0, [&] {
      WhenNoModalDialog([&] { ran.push_back("handed over"); });
      handedOver = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return handedOver; }, 5000));
    waitingInCommand = WorkWaitingForModalDialogs();
    ran.push_back("command ends");
  });
  EXPECT_TRUE(QTest::qWaitFor([&] { return ran.size() == 3; }, 5000));
  EXPECT_EQ(waitingInCommand, 1u);
  EXPECT_EQ(ran, (std::vector<std::string>{"command starts", "command ends", "handed over"}));
  EXPECT_EQ(WorkWaitingForModalDialogs(), 0u);
}

// A file handed over before asks its next question (once the one before has
// gone) ahead of the file handed over after it, which came meanwhile.
TEST(ModalWait, ACommandsNextStepGoesBeforeTheChangesThatWait) {
  std::vector<std::string> ran;
  QDialog question;
  TWhenModal inQuestion([&](QWidget&) {
    WhenNoModalDialog([&] { ran.push_back("second file"); });
    NextStepWhenNoModalDialog([&] { ran.push_back("next question"); });
    ran.push_back(WorkWaitingForModalDialogs() == 2 ? "both wait" : "one ran");
    question.accept();
  });
  question.exec();
  EXPECT_TRUE(QTest::qWaitFor([&] { return ran.size() == 3; }, 5000));
  EXPECT_EQ(ran, (std::vector<std::string>{"both wait", "next question", "second file"}));
}

// The program's boxes and choosers over a window that goes while they wait
// answer as cancelled; freeing the window frees them once (a box kept on the
// stack would be freed again at its end).
TEST(ModalWait, ABoxOrChooserWhoseWindowGoesWhileItWaitsAnswersAsCancelled) {
  TQtDialogs dialogs;
  TQtFileDialogs files;
  struct TCase {
    const char* Name;
    std::function<bool(QWidget* Window)> Ask;  // true: answered as cancelled
  };
  const TCase cases[] = {
      {"question",
       [&](QWidget*) {
         return dialogs.MessageDlg("Go on?", TMsgDlgType::mtConfirmation, {mbYes, mbNo}, 0, "") == mrCancel;
       }},
      {"message",
       [&](QWidget*) {
         dialogs.ShowMessage("Done", "");
         return true;
       }},
      {"buttons",
       [&](QWidget*) {
         return dialogs.QuestionDlg("Which?", "Pick", TMsgDlgType::mtConfirmation, {{"One", 21}, {"Two", 22}}, 0) ==
                mrCancel;
       }},
      {"list",
       [&](QWidget*) {
         int32_t item = 0;
         return dialogs.ChooseItem({"Kind", "Pick one", {"a", "b"}}, item) == mrCancel;
       }},
      {"save file", [&](QWidget*) { return files.SaveFileName({}).empty(); }},
      {"open file", [&](QWidget*) { return files.OpenFileName({}).empty(); }},
      {"folder", [](QWidget* W) { return GuardedExistingDirectory(W).isEmpty(); }},
      {"font",
       [](QWidget* W) {
         bool ok = true;
         GuardedFont(&ok, QFont(), W);
         return !ok;
       }},
      {"colour", [](QWidget* W) { return !GuardedColor(Qt::red, W).isValid(); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto* window = new QWidget;
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    const TDialogOwnerScope owner(window);
    QPointer<QWidget> shown;
    TWhenModal goes([&](QWidget& Modal) {
      shown = &Modal;
      delete window;
    });
    EXPECT_TRUE(c.Ask(window));
    EXPECT_TRUE(goes.Done());
    EXPECT_TRUE(shown.isNull()) << "the dialog was not the window's";
  }
}

}  // namespace
}  // namespace zova
