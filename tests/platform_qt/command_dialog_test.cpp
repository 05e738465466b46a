// The one road of a command's modal dialog: it says whether the command may
// go on once the dialog was answered, which it may not when its window or
// the dialog went while the dialog waited; the window is freed as a window
// is (deleteLater, then the event loop), and the dialog with it once.
#include "platform_qt/command_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QInputDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

#include "platform_qt/guarded_dialogs.h"
#include "when_modal.h"

namespace zova {
namespace {

using TWhileItWaits = test::TWhenModal<QDialog>;

// Frees Object as the program frees a window and waits until it has gone.
void FreeAndWait(QObject* Object) {
  const QPointer<QObject> guard(Object);
  Object->deleteLater();
  EXPECT_TRUE(QTest::qWaitFor([&] { return guard.isNull(); }, 5000));
}

TEST(CommandDialog, TheCommandGoesOnOnlyWhileItsWindowAndTheDialogAreThere) {
  enum class TWhile { Answered, Rejected, WindowFreed, DialogFreed, OtherWindowFreed };
  struct TCase {
    const char* Name;
    TWhile What;
    bool OverTheWindow;  // the dialog is the window's child (else it has none)
    bool GoesOn;
    int Result;
  };
  const TCase cases[] = {
      {"answered", TWhile::Answered, true, true, QDialog::Accepted},
      {"answered with another code", TWhile::Answered, false, true, 7},
      {"rejected", TWhile::Rejected, true, true, QDialog::Rejected},
      {"its window freed", TWhile::WindowFreed, true, false, QDialog::Rejected},
      // The command's window is not the dialog's: the dialog stays, but the
      // command has nothing to go on in.
      {"the command's window freed", TWhile::OtherWindowFreed, false, false, QDialog::Rejected},
      {"the dialog freed", TWhile::DialogFreed, false, false, QDialog::Rejected},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    QPointer<QWidget> window(new QWidget);
    window->show();
    TCommandDialog<QDialog> dialog(c.OverTheWindow ? window.data() : nullptr);
    TWhileItWaits act([&](QDialog& Dialog) {
      switch (c.What) {
        case TWhile::Answered:
          Dialog.done(c.Result);
          break;
        case TWhile::Rejected:
          Dialog.reject();
          break;
        case TWhile::WindowFreed:
        case TWhile::OtherWindowFreed:
          FreeAndWait(window);
          // The dialog over no window still waits: answered, it still
          // leaves the command nothing to go on in.
          if (!dialog.Gone()) Dialog.accept();
          break;
        case TWhile::DialogFreed:
          FreeAndWait(&Dialog);
          break;
      }
    });
    int result = -1;
    EXPECT_EQ(dialog.Run(&result, window), c.GoesOn);
    EXPECT_TRUE(act.Done());
    EXPECT_EQ(result, c.Result);
    EXPECT_EQ(dialog.Gone(), c.What == TWhile::DialogFreed || (c.What == TWhile::WindowFreed && c.OverTheWindow));
    delete window.data();
  }
}

TEST(CommandDialog, AnswerAskedOfTheDialogNeedsTheWantedCodeAndAWindowStillThere) {
  for (const bool freed : {false, true}) {
    SCOPED_TRACE(freed ? "window freed" : "window kept");
    QPointer<QWidget> window(new QWidget);
    window->show();
    TCommandDialog<QDialog> dialog(window.data());
    TWhileItWaits act([&](QDialog& Dialog) {
      if (freed)
        FreeAndWait(window);
      else
        Dialog.done(5);
    });
    EXPECT_EQ(dialog.Answered(5), !freed);
    delete window.data();
  }
  // No dialog: nothing runs, nothing goes on.
  int result = -1;
  EXPECT_FALSE(RunCommandDialog(nullptr, &result));
  EXPECT_EQ(result, QDialog::Rejected);
}

// The text box a window asks over itself: typed text when answered, nothing
// (and not answered) when the window went while it waited.
TEST(CommandDialog, ATextBoxWhoseWindowGoesAnswersAsCancelled) {
  for (const bool freed : {false, true}) {
    SCOPED_TRACE(freed ? "window freed" : "answered");
    QPointer<QWidget> window(new QWidget);
    window->show();
    TWhileItWaits act([&](QDialog& Dialog) {
      if (freed) {
        FreeAndWait(window);
        return;
      }
      auto* box = qobject_cast<QInputDialog*>(&Dialog);
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(box->textValue(), QStringLiteral("start"));
      box->setTextValue(QStringLiteral("typed"));
      box->accept();
    });
    bool ok = !freed;
    const QString text = GuardedText(window, QStringLiteral("Title"), QStringLiteral("Label"), QLineEdit::Normal,
                                     QStringLiteral("start"), &ok);
    EXPECT_EQ(ok, !freed);
    EXPECT_EQ(text, freed ? QString() : QStringLiteral("typed"));
    delete window.data();
  }
}

}  // namespace
}  // namespace zova
