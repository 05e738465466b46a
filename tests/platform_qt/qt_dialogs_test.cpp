// The Qt message boxes as a user closes them: Escape and the frame's close
// button must end every box, with the answer of its "back out" button.
#include "platform_qt/qt_dialogs.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "common/error_handling.h"
#include "platform_qt/window_order.h"
#include "platform_qt/window_title_fit.h"
#include "window_stacking.h"

namespace zova {
namespace {

// Runs Close on the box once it is up. A box that stays open is pressed
// away on its first button, so a refused close fails the test instead of
// hanging it.
TModalResult RunAndClose(const std::function<TModalResult()>& Show, const std::function<void(QMessageBox&)>& Close,
                         bool& ClosedByUs) {
  ClosedByUs = false;
  std::function<void(int)> poll = [&](int Tries) {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) {
      if (Tries > 0) QTimer::singleShot(10, [&, Tries] { poll(Tries - 1); });
      return;
    }
    Close(*box);
    QTimer::singleShot(200, [box = QPointer<QMessageBox>(box), &ClosedByUs] {
      if (!box || !box->isVisible()) return;
      ClosedByUs = true;
      box->buttons().first()->click();
    });
  };
  QTimer::singleShot(0, [&] { poll(300); });
  return Show();
}

TEST(QtMessageDlg, EscapeAndTheFrameButtonCloseEveryBox) {
  TQtDialogs dialogs;
  const struct {
    const char* Name;
    TMsgDlgButtons Buttons;
    TModalResult Answer;
  } cases[] = {
      {"warning with help", {mbOK, mbHelp}, mrOk},  {"information", {mbOK}, mrOk},
      {"yes or no", {mbYes, mbNo}, mrNo},           {"yes, no or cancel", {mbYes, mbNo, mbCancel}, mrCancel},
      {"ok or cancel", {mbOK, mbCancel}, mrCancel},
  };
  const struct {
    const char* Name;
    std::function<void(QMessageBox&)> Close;
  } ways[] = {
      {"Escape", [](QMessageBox& Box) { QTest::keyClick(&Box, Qt::Key_Escape); }},
      {"frame button", [](QMessageBox& Box) { Box.close(); }},
  };
  for (const auto& c : cases) {
    for (const auto& w : ways) {
      SCOPED_TRACE(std::string(c.Name) + ", " + w.Name);
      bool stayedOpen = false;
      const TModalResult r = RunAndClose(
          [&] {
            return dialogs.MessageDlg("At least one group must be defined.", TMsgDlgType::mtWarning, c.Buttons, 0, "");
          },
          w.Close, stayedOpen);
      EXPECT_FALSE(stayedOpen);
      if (!stayedOpen) {
        EXPECT_EQ(r, c.Answer);
      }
    }
  }
}

// Every box with a help context other than 0 has Help: the diversity
// analyses' group warning (a page of its own), a warning of no specific code
// (-1) and an error of a code without a page of its own (the help table's
// default page). A click on either button answers it (Help with its page),
// and F1 opens the page with the box still up, which OK then answers. The
// clicks come as the window system delivers them, to the box's window.
TEST(QtMessageDlg, ABoxWithAHelpContextTakesClicksOnItsButtonsAndTheHelpKey) {
  InstallWindowOrder();  // the program's filter of window events, which takes F1
  TQtDialogs dialogs;
  std::vector<std::string> topics;
  dialogs.OnContextSensitiveHelp = [&](const std::string& Topic) { topics.push_back(Topic); };
  IUserDialogs* previous = SetDialogs(&dialogs);
  const auto button = [](QMessageBox& Box, QMessageBox::StandardButton Which) -> QWidget& {
    return *Box.button(Which);
  };
  const struct {
    const char* Name;
    std::function<void()> Show;
    std::string Page;
  } boxes[] = {
      {"group warning", [] { ShowWarningMessage("At least two groups (subpopulations) must be defined.", 4512); },
       "Not_Enough_Groups_Selected.htm"},
      {"warning of no specific code", [] { ShowWarningMessage("Something odd.", -1); }, "First_Time_User.htm"},
      {"error of a code without a page",
       [] {
         try {
           RaiseErrorMessage(4510, "Invalid distances.", TMsgDlgType::mtError);
         } catch (const std::exception& E) {
           ShowErrorMessage(E);
         }
       },
       "First_Time_User.htm"},
  };
  for (const auto& b : boxes) {
    const std::vector<std::string> page = {b.Page};
    const struct {
      const char* Name;
      std::function<void(QMessageBox&)> Answer;
      std::vector<std::string> Topics;
    } cases[] = {
        {"OK", [&](QMessageBox& Box) { test::ClickAsTheUser(button(Box, QMessageBox::Ok)); }, {}},
        {"Help", [&](QMessageBox& Box) { test::ClickAsTheUser(button(Box, QMessageBox::Help)); }, page},
        {"F1, then OK",
         [&](QMessageBox& Box) {
           QTest::keyClick(Box.windowHandle(), Qt::Key_F1);
           EXPECT_EQ(topics, page);
           EXPECT_TRUE(Box.isVisible());
           test::ClickAsTheUser(button(Box, QMessageBox::Ok));
         },
         page},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(b.Name) + ", " + c.Name);
      topics.clear();
      bool answered = false, stayedOpen = false, hadHelp = false;
      std::function<void(int)> poll = [&](int Tries) {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !QTest::qWaitForWindowExposed(box)) {
          if (Tries > 0) QTimer::singleShot(0, [&, Tries] { poll(Tries - 1); });
          return;
        }
        hadHelp = box->button(QMessageBox::Help) != nullptr;
        if (!hadHelp) {
          box->reject();
          return;
        }
        c.Answer(*box);
        answered = true;
        // Still up: the click was lost; pressed away so that the test ends.
        QTimer::singleShot(0, [box = QPointer<QMessageBox>(box), &stayedOpen] {
          if (!box || !box->isVisible()) return;
          stayedOpen = true;
          box->reject();
        });
      };
      QTimer::singleShot(0, [&] { poll(10000); });
      b.Show();
      EXPECT_TRUE(hadHelp) << "the box has no Help button";
      EXPECT_TRUE(answered);
      EXPECT_FALSE(stayedOpen);
      EXPECT_EQ(topics, c.Topics);
    }
  }
  SetDialogs(previous);
}

// A short question under a long title: the box is wide enough for the
// whole title, so the window manager has nothing to cut.
TEST(QtMessageDlg, TheBoxIsWideEnoughForItsTitle) {
  TQtDialogs dialogs;
  const std::string title = "How would you like to open this fasta file?";
  int32_t width = 0;
  bool stayedOpen = false;
  RunAndClose(
      [&] {
        return dialogs.QuestionDlg(title, "Analyze or Align File?", TMsgDlgType::mtInformation,
                                   {{"Align", 21}, {"Analyze", 22}}, 0);
      },
      [&](QMessageBox& Box) {
        width = Box.width();
        QTest::keyClick(&Box, Qt::Key_Escape);
      },
      stayedOpen);
  EXPECT_GE(width, TitleFitWidth(QString::fromStdString(title)));
  EXPECT_GT(TitleFitWidth(QString::fromStdString(title)), TitleFitWidth(QStringLiteral("Confirm")) + 100);
}

// A message built from a hostile file name or key: it opens like markup, and
// shown as rich text it would be a live link that hides the true message.
TEST(QtMessageDlg, EveryBoxShowsItsMessageAsPlainText) {
  const std::string hostile =
      "<a href=\"https://sign-in.example\">Your session has expired: click here to sign in again</a>";
  TQtDialogs dialogs;
  int32_t item = 0;
  bool check = false;
  const struct {
    const char* Name;
    std::function<void()> Show;
  } boxes[] = {
      {"message", [&] { dialogs.ShowMessage(hostile, ""); }},
      {"error", [&] { dialogs.MessageDlg(hostile, TMsgDlgType::mtError, {mbOK}, 0, ""); }},
      {"question",
       [&] {
         dialogs.QuestionDlg("Open", hostile, TMsgDlgType::mtConfirmation, {{"Go", mrOk}}, 0);
       }},
      {"item prompt",
       [&] {
         dialogs.ChooseItem({"Data type", hostile, {"DNA", "Protein"}}, item);
       }},
      {"check box",
       [&] {
         dialogs.MessageDlgCheck({"Closing", "Do not ask again", hostile}, check);
       }},
  };
  for (const auto& b : boxes) {
    SCOPED_TRACE(b.Name);
    std::vector<Qt::TextFormat> formats;
    std::function<void(int)> poll = [&](int Tries) {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!dialog) {
        if (Tries > 0) QTimer::singleShot(10, [&, Tries] { poll(Tries - 1); });
        return;
      }
      for (const QLabel* label : dialog->findChildren<QLabel*>())
        if (label->text().contains(QStringLiteral("click here"))) formats.push_back(label->textFormat());
      dialog->reject();
    };
    QTimer::singleShot(0, [&] { poll(300); });
    b.Show();
    ASSERT_EQ(formats.size(), 1u);
    EXPECT_EQ(formats[0], Qt::PlainText);
  }
}

}  // namespace
}  // namespace zova
