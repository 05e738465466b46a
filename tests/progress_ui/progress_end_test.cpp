// Ending work from its progress window at any moment. A run under the
// runtime progress window is stopped (Stop, or the title bar's close) at a
// random moment, and its question answered Yes or No at once, later, or
// never (left open until the run ends). Whatever the moment, the run's
// completion handler shows its result once, never under the question; the
// question is the window's own box, in front of it; the window goes only
// once nothing of its own is open. The please-wait and multi-stage windows
// are closed from the title bar or cancelled at random moments of their work.
//
// ZOVA_PROGRESS_REPEAT sets the number of rounds (a few by default, so that
// the suite stays quick; hundreds under the sanitizers); ZOVA_TEST_SEED
// replays the moments of a failed run.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include "analysis/progress/runtime_progress.h"
#include "analysis/progress/ui/multi_stage_progress_form.h"
#include "analysis/progress/ui/please_wait.h"
#include "analysis/progress/ui/runtime_progress_dlg.h"
#include "common/zova_thread.h"
#include "platform_qt/qt_dialogs.h"
#include "test_seed.h"

namespace zova {
namespace {

constexpr char AbortQuestion[] = "Do you want to abort the process?";
constexpr char ResultText[] = "The run's result";

int Rounds() {
  const int asked = qEnvironmentVariableIntValue("ZOVA_PROGRESS_REPEAT");
  return asked > 0 ? asked : 8;
}

// What the window manager sends on Alt+F4 or the title bar's close button:
// a close event that reaches the widget as spontaneous. True when accepted.
bool CloseFromTitleBar(QWidget* Window) {
  Window->winId();  // the native window the event goes to
  QCloseEvent event;
  QCoreApplication::sendEvent(Window->windowHandle(), &event);
  return event.isAccepted();
}

// The visible box showing Text, or null.
QMessageBox* OpenBox(const char* Text) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible() && box->text() == QLatin1String(Text))
      return box;
  return nullptr;
}

class TRunThread final : public TZOVAThread {
 public:
  static constexpr int Steps = 40;
  explicit TRunThread(TRuntimeProgress& Progress) : TZOVAThread(true), FProgress(Progress) {}
  std::atomic<int> Done{0};

 protected:
  void Execute() override {
    for (int step = 1; step <= Steps && !Terminated(); ++step) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      FProgress.ProgressCheckCancel(step * 100 / Steps);
      Done.store(step);
    }
  }

 private:
  TRuntimeProgress& FProgress;
};

// How a round answers the question.
enum class TAnswer { YesAtOnce, NoAtOnce, YesLater, NoLater, Never };

struct TRound {
  int Shown = 0;                  // results shown
  bool Whole = false;             // the run did all its steps
  bool UnderTheQuestion = false;  // the result opened while the question was open
  bool AnsweredYes = false;       // Yes was pressed on an open question
  bool AnsweredNo = false;
  bool QuestionOwnedByWindow = true;
  bool QuestionInFront = true;
};

class ProgressEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    FPreviousDialogs = SetDialogs(&FDialogs);
    FPreviousFactory = SetRuntimeProgressViewFactory([this](TRuntimeProgress& Owner) {
      Window = new TRuntimeProgressDlg(Owner);
      return TRuntimeProgressViewPtr(Window.data());
    });
  }
  void TearDown() override {
    SetRuntimeProgressViewFactory(std::move(FPreviousFactory));
    SetDialogs(FPreviousDialogs);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // Presses Button on the open question (when it is still open) and notes
  // whose box it was.
  void Answer(TRound& Round, QMessageBox::StandardButton Button) {
    QMessageBox* box = OpenBox(AbortQuestion);
    if (!box) return;
    Round.QuestionOwnedByWindow = Round.QuestionOwnedByWindow && Window && box->parentWidget() == Window.data();
    Round.QuestionInFront = Round.QuestionInFront && box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    (Button == QMessageBox::Yes ? Round.AnsweredYes : Round.AnsweredNo) = true;
    box->button(Button)->click();
  }

  QPointer<TRuntimeProgressDlg> Window;

 private:
  TQtDialogs FDialogs;
  IUserDialogs* FPreviousDialogs = nullptr;
  TRuntimeProgressViewFactory FPreviousFactory;
};

TEST_F(ProgressEnd, ARunStoppedOrClosedAtAnyMomentShowsItsResultOnceAndNeverUnderTheQuestion) {
  std::mt19937 rng(test::TestSeed());
  for (int round = 0; round < Rounds(); ++round) {
    const bool ByTitleBar = rng() % 2 == 0;
    const auto Kind = static_cast<TAnswer>(rng() % 5);
    const int MomentMs = static_cast<int>(rng() % 70);
    const int LaterMs = static_cast<int>(rng() % 60);
    SCOPED_TRACE("round " + std::to_string(round) + (ByTitleBar ? ", title bar" : ", Stop") + ", answer " +
                 std::to_string(static_cast<int>(Kind)) + ", at " + std::to_string(MomentMs) + " ms, later " +
                 std::to_string(LaterMs) + " ms");
    TRound Round;
    // The round's timers go with it.
    QObject roundScope;
    // The run owns its progress object, as a thread owns its descriptor:
    // both go once the completion handler has shown the result.
    auto* progress = new TRuntimeProgress;
    auto* thread = new TRunThread(*progress);
    thread->FreeOnTerminate = true;
    thread->OnTerminate = [&Round, progress](TZOVAThread* Sender) {
      auto* run = static_cast<TRunThread*>(Sender);
      Round.Whole = run->Done.load() == TRunThread::Steps;
      Round.UnderTheQuestion = Round.UnderTheQuestion || OpenBox(AbortQuestion) != nullptr;
      ++Round.Shown;
      // The result is a box of its own, as the output prompt is.
      QTimer::singleShot(5, [] {
        if (QMessageBox* box = OpenBox(ResultText)) box->button(QMessageBox::Ok)->click();
      });
      Dialogs().ShowMessage(ResultText);
      delete progress;
    };
    progress->SetThread(thread);
    progress->Show();
    QPointer<TRuntimeProgressDlg> shown = Window;
    ASSERT_TRUE(shown);
    thread->Start();
    QTest::qWait(MomentMs);

    // The answer is given from within the question's event loop.
    switch (Kind) {
      case TAnswer::YesAtOnce:
      case TAnswer::NoAtOnce:
      case TAnswer::YesLater:
      case TAnswer::NoLater: {
        const bool Yes = Kind == TAnswer::YesAtOnce || Kind == TAnswer::YesLater;
        const bool AtOnce = Kind == TAnswer::YesAtOnce || Kind == TAnswer::NoAtOnce;
        QTimer::singleShot(AtOnce ? 0 : LaterMs, &roundScope,
                           [this, &Round, Yes] { Answer(Round, Yes ? QMessageBox::Yes : QMessageBox::No); });
        break;
      }
      case TAnswer::Never:
        QTimer::singleShot(0, &roundScope, [this, &Round] {
          if (QMessageBox* box = OpenBox(AbortQuestion)) {
            Round.QuestionOwnedByWindow = box->parentWidget() == Window.data();
            Round.QuestionInFront = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
          }
        });
        break;
    }
    if (shown) {
      if (ByTitleBar)
        CloseFromTitleBar(shown);
      else if (shown->StopBitBtn->isEnabled())
        QTest::mouseClick(shown->StopBitBtn, Qt::LeftButton);
    }
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
          return Round.Shown > 0 && shown.isNull() && !OpenBox(AbortQuestion);
        },
        20000))
        << "results shown " << Round.Shown << ", window " << (shown ? "still there" : "gone");
    EXPECT_EQ(Round.Shown, 1);
    EXPECT_FALSE(Round.UnderTheQuestion);
    EXPECT_TRUE(Round.QuestionOwnedByWindow);
    EXPECT_TRUE(Round.QuestionInFront);
    // Declined or never answered, the run goes on to its whole result.
    if (!Round.AnsweredYes) EXPECT_TRUE(Round.Whole);
  }
}

// The work on the main thread ends at a random step: the user closes the
// window from the title bar or presses Cancel; the next poll says so and
// the window, hidden, is still there for its owner.
TEST(ProgressFormsEnd, ClosedFromTheTitleBarOrCancelledAtAnyStepTheWorkStopsAndTheWindowStays) {
  std::mt19937 rng(test::TestSeed());
  for (int round = 0; round < Rounds(); ++round) {
    const int StopAt = static_cast<int>(rng() % 30);
    const bool ByTitleBar = rng() % 2 == 0;
    SCOPED_TRACE("round " + std::to_string(round) + ", step " + std::to_string(StopAt) +
                 (ByTitleBar ? ", title bar" : ", Cancel"));
    {
      TPleaseWait wait;
      wait.Show();
      int step = 0;
      for (; step < 30 && !wait.GetIsCancel(); ++step) {
        if (step == StopAt) {
          if (ByTitleBar)
            CloseFromTitleBar(wait.Window());
          else
            QTest::mouseClick(wait.Window()->CancelBtn, Qt::LeftButton);
        }
        wait.SetAction("Step " + std::to_string(step));
        wait.SetPercentDone(step * 100 / 30);
      }
      EXPECT_EQ(step, StopAt + 1);
      ASSERT_NE(wait.Window(), nullptr);
      // The title bar's close hides it; Cancel leaves it for its owner.
      EXPECT_EQ(wait.GetVisible(), !ByTitleBar);
    }
    {
      TMultiStageProgressForm form;
      form.show();
      form.StartProgress("Saving the session", "Writing trees");
      int step = 0;
      for (; step < 30; ++step) {
        if (step == StopAt) {
          if (ByTitleBar)
            EXPECT_FALSE(CloseFromTitleBar(&form));
          else
            QTest::mouseClick(form.CancelButton, Qt::LeftButton);
        }
        if (!form.UpdateOverallProgress(step * 100 / 30)) break;
        QApplication::processEvents();
      }
      EXPECT_EQ(step, StopAt);
      EXPECT_TRUE(form.IsCancelled());
      EXPECT_TRUE(form.isVisible());
    }
  }
}

// The work ends (and its please-wait goes) from within a box asked over the
// please-wait window: the window stays until the box has closed, then goes.
TEST(ProgressFormsEnd, APleaseWaitEndedUnderItsOwnBoxGoesOnceTheBoxHas) {
  TQtDialogs real;
  struct TRestore {
    IUserDialogs* Previous;
    ~TRestore() { SetDialogs(Previous); }
  } restore{SetDialogs(&real)};
  auto wait = std::make_unique<TPleaseWait>();
  wait->Show();
  QPointer<TPleaseWaitDlg> window = wait->Window();
  bool aliveUnderTheBox = false;
  QTimer::singleShot(0, [&] {
    wait.reset();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    aliveUnderTheBox = !window.isNull();
    if (QMessageBox* box = OpenBox("Saved")) box->button(QMessageBox::Ok)->click();
  });
  {
    TDialogOwnerScope owner(window);
    Dialogs().ShowMessage("Saved");
  }
  EXPECT_TRUE(aliveUnderTheBox);
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return window.isNull();
      },
      5000));
}

}  // namespace
}  // namespace zova
