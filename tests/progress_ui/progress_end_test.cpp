// Ending work from its progress window at any moment. A run under the
// runtime progress window is stopped (Stop, or the title bar's close) at a
// random moment, and its question answered at once, later, or never (left
// open until the run ends). This is done for every kind of run that the
// window shows: a thread polling the window, one reporting through sub-task
// bars, one with registered cancellables only, a bootstrap whose question
// offers to keep its completed replicates, and an outside program's run.
// Whatever the moment, the run's completion handler shows its result once,
// never under the question; the question is the window's own box, in front
// of it; the window goes only once nothing of its own is open; a declined
// question leaves the whole result. The please-wait and multi-stage windows
// are closed from the title bar or cancelled at random moments of their work.
//
// ZOVA_PROGRESS_REPEAT sets the number of rounds per kind (a few by default,
// so that the suite stays quick; hundreds under the sanitizers);
// ZOVA_TEST_SEED replays the moments of a failed run.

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

#include "analysis/progress/progress_panel.h"
#include "analysis/progress/runtime_progress.h"
#include "analysis/progress/stoppable_thread.h"
#include "analysis/progress/ui/multi_stage_progress_form.h"
#include "analysis/progress/ui/please_wait.h"
#include "analysis/progress/ui/runtime_progress_dlg.h"
#include "common/zova_thread.h"
#include "platform_qt/qt_dialogs.h"
#include "platform_qt/question_input_guard.h"
#include "test_seed.h"

namespace zova {
namespace {

constexpr char AbortQuestion[] = "Do you want to abort the process?";
constexpr char KeepRepsQuestion[] = " reps completed. Use only completed reps for bootstrap tree construction?";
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

// The open Stop question, in either wording, or null.
QMessageBox* OpenQuestion() {
  if (QMessageBox* box = OpenBox(AbortQuestion)) return box;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* box = qobject_cast<QMessageBox*>(w);
        box && box->isVisible() && box->text().endsWith(QLatin1String(KeepRepsQuestion)))
      return box;
  return nullptr;
}

// The kinds of run a progress window shows, by the way Stop reaches them.
enum class TRunKind {
  Polling,         // the thread's own terminated flag, through the window's check-cancel
  SubTasks,        // sub-task bars, cancelled by Stop
  Cancellables,    // registered cancellables only (a search's own workers)
  Bootstrap,       // a bootstrap whose Stop offers to keep the completed replicates
  OutsideProgram,  // an outside program's run, ended by ending the child process
};

const char* KindName(TRunKind Kind) {
  switch (Kind) {
    case TRunKind::Polling:
      return "polling thread";
    case TRunKind::SubTasks:
      return "sub-task bars";
    case TRunKind::Cancellables:
      return "cancellables";
    case TRunKind::Bootstrap:
      return "bootstrap replicates";
    case TRunKind::OutsideProgram:
      return "outside program";
  }
  return "?";
}

class TRunThread final : public TZOVAThread, public IStoppableThread {
 public:
  static constexpr int Steps = 40;
  // From this many replicates on, Stop offers to keep them.
  static constexpr int RepsBeforeTheRun = 50;
  TRunThread(TRuntimeProgress& Progress, TRunKind Kind, std::atomic<bool>& Ended)
      : TZOVAThread(true), FProgress(Progress), FKind(Kind), FEnded(Ended) {}

  struct TFlag final : TCancellable {
    std::atomic<bool> Value{false};
    void SetCancelled(bool V) override { Value.store(V); }
  };

  std::atomic<int> Done{0};
  std::atomic<int> KeptReps{-1};
  TFlag Cancellable;
  TProgressPanel* Panel = nullptr;  // sub-task kind: set before the start

  int32_t CompletedRepsOnStop() const override {
    return FKind == TRunKind::Bootstrap ? RepsBeforeTheRun + Done.load() : -1;
  }
  void UseCompletedReps(int32_t Count) override { KeptReps.store(Count); }
  bool TerminateAppLinkProcess() override {
    if (FKind != TRunKind::OutsideProgram) return false;
    FChildEnded.store(true);
    return true;
  }
  void SetCanceled(bool Value) override { FCanceled.store(Value); }

  // What the kind's run polls to learn that it is to end.
  bool StopSeen() const {
    switch (FKind) {
      case TRunKind::Polling:
        return Terminated();
      case TRunKind::SubTasks:
        return Panel->GetCancelled();
      case TRunKind::Cancellables:
        return Cancellable.Value.load();
      case TRunKind::Bootstrap:
        return FCanceled.load();
      case TRunKind::OutsideProgram:
        return FChildEnded.load();
    }
    return true;
  }

 protected:
  void Execute() override {
    for (int step = 1; step <= Steps && !StopSeen(); ++step) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      const int percent = step * 100 / Steps;
      if (FKind == TRunKind::SubTasks) Panel->CheckCancel(percent, "Replicate " + std::to_string(step));
      if (FKind == TRunKind::OutsideProgram)
        FProgress.AddCommandLineCheckCancel("child: step " + std::to_string(step));
      else
        FProgress.ProgressCheckCancel(percent);
      Done.store(step);
    }
    FEnded.store(true);
  }

 private:
  TRuntimeProgress& FProgress;
  const TRunKind FKind;
  std::atomic<bool>& FEnded;  // the run's work is over (set before the window can learn it)
  std::atomic<bool> FCanceled{false};
  std::atomic<bool> FChildEnded{false};
};

// How a round answers the question: stop (Yes; for a bootstrap Yes, keep
// the replicates, or No, discard them) or decline (No; for a bootstrap
// Cancel), at once or later, or never.
enum class TAnswer { StopAtOnce, DeclineAtOnce, StopLater, DeclineLater, Never };

struct TRound {
  int Shown = 0;                  // results shown
  bool Whole = false;             // the run did all its steps
  int KeptReps = -1;              // the replicates a bootstrap was told to keep
  bool UnderTheQuestion = false;  // the result opened while the question was open
  bool AnsweredStop = false;      // a stopping answer was pressed on an open question
  bool AnsweredKeep = false;      // ... and it kept a bootstrap's replicates
  bool QuestionOwnedByWindow = true;
  bool QuestionInFront = true;
  bool AskedOnClose = false;  // the question was open within the title bar's close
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
    // Later tests click where this one's questions were, long after.
    EndQuestionInputGuard();
    SetRuntimeProgressViewFactory(std::move(FPreviousFactory));
    SetDialogs(FPreviousDialogs);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  void NoteQuestion(TRound& Round, const QMessageBox& Box) {
    Round.AskedOnClose = Round.AskedOnClose || FInClose;
    Round.QuestionOwnedByWindow = Round.QuestionOwnedByWindow && Window && Box.parentWidget() == Window.data();
    // In front of the window: a modal box that the window system keeps over it.
    const QWindow* boxWindow = Box.windowHandle();
    Round.QuestionInFront = Round.QuestionInFront && Window && Box.isModal() && boxWindow &&
                            boxWindow->transientParent() == Window->windowHandle();
  }

  // Presses Button on the open question (when it is still open) and notes
  // whose box it was.
  void Answer(TRound& Round, QMessageBox::StandardButton Button, bool Stops) {
    QMessageBox* box = OpenQuestion();
    if (!box) return;
    NoteQuestion(Round, *box);
    ASSERT_NE(box->button(Button), nullptr) << box->text().toStdString();
    Round.AnsweredStop = Round.AnsweredStop || Stops;
    Round.AnsweredKeep = Round.AnsweredKeep || (Stops && Button == QMessageBox::Yes && box->text() != AbortQuestion);
    box->button(Button)->click();
  }

  QPointer<TRuntimeProgressDlg> Window;
  bool FInClose = false;  // within a title bar's close

 private:
  TQtDialogs FDialogs;
  IUserDialogs* FPreviousDialogs = nullptr;
  TRuntimeProgressViewFactory FPreviousFactory;
};

TEST_F(ProgressEnd, EveryKindOfRunStoppedOrClosedAtAnyMomentShowsItsResultOnceAndNeverUnderTheQuestion) {
  std::mt19937 rng(test::TestSeed());
  for (const TRunKind kind :
       {TRunKind::Polling, TRunKind::SubTasks, TRunKind::Cancellables, TRunKind::Bootstrap, TRunKind::OutsideProgram}) {
    const bool bootstrap = kind == TRunKind::Bootstrap;
    for (int round = 0; round < Rounds(); ++round) {
      const bool ByTitleBar = rng() % 2 == 0;
      const auto Kind = static_cast<TAnswer>(rng() % 5);
      const bool Keep = rng() % 2 == 0;  // a bootstrap's stopping answer
      const int MomentMs = static_cast<int>(rng() % 70);
      const int LaterMs = static_cast<int>(rng() % 60);
      SCOPED_TRACE(std::string(KindName(kind)) + ", round " + std::to_string(round) +
                   (ByTitleBar ? ", title bar" : ", Stop") + ", answer " + std::to_string(static_cast<int>(Kind)) +
                   (bootstrap ? (Keep ? " (keep)" : " (discard)") : "") + ", at " + std::to_string(MomentMs) +
                   " ms, later " + std::to_string(LaterMs) + " ms");
      // A round's clicks come long after the last round's question went.
      EndQuestionInputGuard();
      TRound Round;
      // The round's timers go with it.
      QObject roundScope;
      // The run owns its progress object, as a thread owns its descriptor:
      // both go once the completion handler has shown the result.
      auto* progress = new TRuntimeProgress;
      std::atomic<bool> workEnded{false};
      auto* thread = new TRunThread(*progress, kind, workEnded);
      if (kind == TRunKind::SubTasks) thread->Panel = progress->AddSubTask("Replicates", 0);
      if (kind == TRunKind::Cancellables) progress->RegisterCancellable(&thread->Cancellable);
      if (kind == TRunKind::OutsideProgram) progress->SetHasCmdLineOutput(true);
      thread->FreeOnTerminate = true;
      thread->OnTerminate = [&Round, progress](TZOVAThread* Sender) {
        auto* run = static_cast<TRunThread*>(Sender);
        Round.Whole = run->Done.load() == TRunThread::Steps;
        Round.KeptReps = run->KeptReps.load();
        Round.UnderTheQuestion = Round.UnderTheQuestion || OpenQuestion() != nullptr;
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
      if (Kind == TAnswer::Never) {
        QTimer::singleShot(0, &roundScope, [this, &Round] {
          if (QMessageBox* box = OpenQuestion()) NoteQuestion(Round, *box);
        });
      } else {
        const bool Stops = Kind == TAnswer::StopAtOnce || Kind == TAnswer::StopLater;
        const bool AtOnce = Kind == TAnswer::StopAtOnce || Kind == TAnswer::DeclineAtOnce;
        QMessageBox::StandardButton button = Stops ? QMessageBox::Yes : QMessageBox::No;
        if (bootstrap) button = Stops ? (Keep ? QMessageBox::Yes : QMessageBox::No) : QMessageBox::Cancel;
        QTimer::singleShot(AtOnce ? 0 : LaterMs, &roundScope,
                           [this, &Round, button, Stops] { Answer(Round, button, Stops); });
      }
      if (shown) {
        if (ByTitleBar) {
          FInClose = true;
          const bool accepted = CloseFromTitleBar(shown);
          FInClose = false;
          // The close lets the window go at once only once the run is over;
          // while it goes on, the close is a Stop and asks first.
          if (accepted)
            EXPECT_TRUE(workEnded.load()) << "closed without asking while the run went on";
          else
            EXPECT_TRUE(Round.AskedOnClose || workEnded.load()) << "the close asked nothing";
        } else if (shown->StopBitBtn->isEnabled())
          QTest::mouseClick(shown->StopBitBtn, Qt::LeftButton);
      }
      ASSERT_TRUE(QTest::qWaitFor(
          [&] {
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return Round.Shown > 0 && shown.isNull() && !OpenQuestion();
          },
          20000))
          << "results shown " << Round.Shown << ", window " << (shown ? "still there" : "gone");
      EXPECT_EQ(Round.Shown, 1);
      EXPECT_FALSE(Round.UnderTheQuestion);
      EXPECT_TRUE(Round.QuestionOwnedByWindow);
      EXPECT_TRUE(Round.QuestionInFront);
      // Declined or never answered, the run goes on to its whole result.
      if (!Round.AnsweredStop) EXPECT_TRUE(Round.Whole);
      // A bootstrap stopped part way keeps its replicates only when asked to.
      if (bootstrap && !Round.Whole) {
        if (Round.AnsweredKeep)
          EXPECT_GE(Round.KeptReps, TRunThread::RepsBeforeTheRun);
        else
          EXPECT_EQ(Round.KeptReps, -1);
      }
      if (!bootstrap) EXPECT_EQ(Round.KeptReps, -1);
    }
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
