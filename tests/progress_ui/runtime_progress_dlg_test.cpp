#include "analysis/progress/ui/runtime_progress_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>
#include <utility>

#include "analysis/progress/progress_panel.h"
#include "analysis/progress/runtime_progress.h"
#include "analysis/progress/stoppable_thread.h"
#include "common/version.h"
#include "common/zova_thread.h"
#include "platform/recording_dialogs.h"
#include "platform_qt/qt_dialogs.h"
#include "platform_qt/question_input_guard.h"
#include "platform_qt/stay_in_front.h"
#include "platform_qt/window_order.h"
#include "window_stacking.h"

namespace zova {
namespace {

class TWorker final : public TZOVAThread {
 public:
  explicit TWorker(std::function<void(TWorker&)> Work) : TZOVAThread(true), FWork(std::move(Work)) {}

 protected:
  void Execute() override { FWork(*this); }

 private:
  std::function<void(TWorker&)> FWork;
};

// Runs the event loop until Done holds or 10 s pass.
bool WaitUntil(const std::function<bool()>& Done) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!Done()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    QTest::qWait(5);
  }
  return true;
}

void ProcessDeferredDeletes() {
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QApplication::processEvents();
}

QString Cell(QTableView* Grid, int Row, int Col) {
  return Grid->model()->data(Grid->model()->index(Row, Col)).toString();
}

// Keeps the window that each new progress object gets.
class RuntimeProgressDlgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FPrevious = SetRuntimeProgressViewFactory([this](TRuntimeProgress& Owner) {
      Dlg = new TRuntimeProgressDlg(Owner);
      return TRuntimeProgressViewPtr(Dlg.data());
    });
  }
  void TearDown() override {
    SetRuntimeProgressViewFactory(std::move(FPrevious));
    ProcessDeferredDeletes();
  }
  QPointer<TRuntimeProgressDlg> Dlg;
  TScopedRecordingDialogs Dialogs;

 private:
  TRuntimeProgressViewFactory FPrevious;
};

TEST_F(RuntimeProgressDlgTest, ShowsStartAndRunTimeRowsAndSizesItselfToThem) {
  TRuntimeProgress progress;
  ASSERT_TRUE(Dlg);
  EXPECT_FALSE(Dlg->isVisible());
  EXPECT_EQ(Dlg->windowTitle().toStdString(), VER_ZOVA_WIN_CAPTION_PREFIX() + ": Progress");
  progress.Show();
  EXPECT_TRUE(Dlg->isVisible());
  EXPECT_EQ(Dlg->PageControl1->currentWidget(), Dlg->StatusOptionsPage);
  EXPECT_EQ(Dlg->width(), 87 + 299 + 20);
  const int oneRow = Dlg->height();
  Dlg->RuntimeTimerTimer();
  ASSERT_EQ(Dlg->StatusGridRows(), 2);
  EXPECT_EQ(Cell(Dlg->RunStatusStrGrid, 0, 0), "Start time");
  EXPECT_EQ(Cell(Dlg->RunStatusStrGrid, 1, 0), "Operation Run Time");
  EXPECT_EQ(Cell(Dlg->RunStatusStrGrid, 1, 1), "00:00:00");
  EXPECT_GT(Dlg->height(), oneRow);
  // Every row fits in the grid.
  QApplication::processEvents();
  EXPECT_GE(Dlg->RunStatusStrGrid->viewport()->height(), 2 * Dlg->RunStatusStrGrid->rowHeight(0));
  EXPECT_EQ(Dlg->StopBitBtn->text(), "&Stop");
  EXPECT_FALSE(Dlg->PauseBitBtn->isVisible());
  EXPECT_TRUE(Dlg->KeepOnTopChBox->isChecked());
  EXPECT_TRUE(StaysInFront(*Dlg));
  Dlg->KeepOnTopChBox->setChecked(false);
  EXPECT_FALSE(StaysInFront(*Dlg));
}

// "Stay in Front" keeps the window over the program's other windows when
// they are clicked (under twm), yet a dialog the user works in and a
// question the user must answer come over it: the window system's
// always-on-top state stood over an options dialog's Ok and Cancel.
TEST_F(RuntimeProgressDlgTest, StayInFrontRaisesItOverTheProgramsWindowsButNeverOverADialogToAnswer) {
  test::TClickStacking stacking;
  TRuntimeProgress progress;
  progress.Show();
  const std::string title = Dlg->windowTitle().toStdString();
  QMainWindow other;
  other.setWindowTitle(QStringLiteral("other"));
  other.show();
  ASSERT_TRUE(Dlg->KeepOnTopChBox->isChecked());
  EXPECT_FALSE(Dlg->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  // A click under twm: the window comes to the top and becomes active.
  const auto click = [&](QWidget& Window) {
    Window.raise();
    Window.activateWindow();
    test::Settle();
    return stacking.Top();
  };
  EXPECT_EQ(click(other), title);
  QDialog options;
  options.setWindowTitle(QStringLiteral("options"));
  options.show();
  EXPECT_EQ(click(options), "options");
  options.hide();
  QDialog modal;
  modal.setWindowTitle(QStringLiteral("question"));
  modal.setModal(true);
  modal.show();
  ASSERT_NE(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(click(other), "question");
  // A step of the run showing the window again does not bring it over the question either.
  progress.Show();
  test::Settle();
  EXPECT_EQ(stacking.Top(), "question");
  modal.hide();
  EXPECT_EQ(click(other), title);
  // Cleared: normal stacking.
  Dlg->KeepOnTopChBox->setChecked(false);
  EXPECT_EQ(click(other), "other");
  Dlg->KeepOnTopChBox->setChecked(true);
  EXPECT_FALSE(Dlg->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_TRUE(Dlg->isVisible());
  EXPECT_EQ(click(other), title);
  progress.Hide();
  EXPECT_EQ(click(other), "other");
}

// Ticked, the window is held by the window system in front of the window its
// run serves (openbox kept it behind the tumour window after a click there):
// the window active as it shows, or, when the run was started through
// options dialogs (which belong to the main window), the window last active
// before them, also when none is active as it shows. Cleared, it is a plain
// window with no owner, still shown with what it showed; ticked again, it is
// held in front once more.
TEST_F(RuntimeProgressDlgTest, StayInFrontHoldsItInFrontOfTheWindowItsRunServes) {
  InstallWindowOrder();
  const auto transientOf = [&]() -> QWindow* {
    return Dlg && Dlg->windowHandle() ? Dlg->windowHandle()->transientParent() : nullptr;
  };
  const auto activate = [](QWidget& Window) {
    Window.activateWindow();
    return WaitUntil([&] { return QApplication::activeWindow() == &Window; });
  };
  QMainWindow main;
  main.show();
  QMainWindow served;
  served.show();
  ASSERT_TRUE(activate(served));
  {
    TRuntimeProgress progress;
    progress.Show();
    ASSERT_TRUE(Dlg->isVisible());
    EXPECT_EQ(Dlg->windowType(), Qt::Dialog);
    EXPECT_EQ(transientOf(), served.windowHandle());
    Dlg->CmdLineOut->setPlainText(QStringLiteral("step 1"));
    Dlg->KeepOnTopChBox->setChecked(false);
    EXPECT_TRUE(Dlg->isVisible());
    EXPECT_EQ(Dlg->windowType(), Qt::Window);
    EXPECT_EQ(transientOf(), nullptr);
    EXPECT_EQ(Dlg->CmdLineOut->toPlainText(), QStringLiteral("step 1"));
    ASSERT_TRUE(activate(served));
    Dlg->KeepOnTopChBox->setChecked(true);
    EXPECT_TRUE(Dlg->isVisible());
    EXPECT_EQ(Dlg->windowType(), Qt::Dialog);
    EXPECT_EQ(transientOf(), served.windowHandle());
  }
  ProcessDeferredDeletes();
  for (const bool optionsClosed : {false, true}) {
    ASSERT_TRUE(activate(served));
    TRuntimeProgress progress;
    QDialog options(&main);
    options.show();
    ASSERT_TRUE(activate(options));
    if (optionsClosed) {
      options.hide();
      QApplication::setActiveWindow(nullptr);
      ASSERT_EQ(QApplication::activeWindow(), nullptr);
    }
    progress.Show();
    EXPECT_EQ(transientOf(), served.windowHandle()) << optionsClosed;
    progress.Hide();
  }
}

// Counts the paints a window gets.
class TPaintCounter final : public QObject {
 public:
  explicit TPaintCounter(QWidget& Window) { Window.installEventFilter(this); }
  int Paints = 0;
  bool eventFilter(QObject*, QEvent* Event) override {
    if (Event->type() == QEvent::Paint) ++Paints;
    return false;
  }
};

// Long work on the main thread often follows Show at once (the data
// prepared for a likelihood run): the window is on the screen, drawn, when
// Show returns, and it is a window the window manager frames, with a close
// button (the user's close is Stop).
TEST_F(RuntimeProgressDlgTest, ShowReturnsWithTheWindowOnTheScreenDrawnAndFramed) {
  TRuntimeProgress progress;
  TPaintCounter paints(*Dlg);
  progress.Show();
  ASSERT_NE(Dlg->windowHandle(), nullptr);
  EXPECT_TRUE(Dlg->windowHandle()->isExposed());
  EXPECT_GT(paints.Paints, 0);
  // Ticked "Stay in Front": a dialog-kind window (window managers keep those
  // over the window they serve).
  EXPECT_EQ(Dlg->windowType(), Qt::Dialog);
  const Qt::WindowFlags flags = Dlg->windowFlags();
  EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
  EXPECT_FALSE(flags.testFlag(Qt::FramelessWindowHint));
  EXPECT_FALSE(flags.testFlag(Qt::BypassWindowManagerHint));
}

// A run whose thread registers the threads of its steps in its place (the
// EP run's fits): a step's end is not the run's. The user's close after a
// step has ended still asks to stop, as long as the run's own thread runs;
// once that one has ended, the close just closes.
TEST_F(RuntimeProgressDlgTest, AStepThreadsEndIsNotTheRunsEndForTheClose) {
  TRuntimeProgress progress;
  progress.Show();
  std::atomic<bool> release{false};
  TWorker run([&](TWorker&) {
    while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  progress.SetThread(&run);
  run.Start();
  TWorker step([](TWorker&) {});
  progress.SetThread(&step);
  step.Start();
  step.WaitFor();
  QTest::qWait(50);  // the step's end reaches the main thread
  Dialogs.PushReply(mrNo);
  Dlg->close();
  ASSERT_EQ(Dialogs.Shown().size(), 1u);
  EXPECT_EQ(Dialogs.Shown()[0].Msg, "Do you want to abort the process?");
  ASSERT_TRUE(Dlg);
  EXPECT_TRUE(Dlg->isVisible());
  progress.SetThread(&run);
  release = true;
  run.WaitFor();
  ASSERT_TRUE(WaitUntil([&] { return run.Finished(); }));
  QTest::qWait(50);
  Dlg->close();
  EXPECT_EQ(Dialogs.Shown().size(), 1u);
  EXPECT_TRUE(!Dlg || !Dlg->isVisible());
}

TEST_F(RuntimeProgressDlgTest, OpensCentredWhollyOnTheScreenAndStaysOnItAsItGrows) {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  TRuntimeProgress progress;
  progress.Show();
  QApplication::processEvents();
  const QRect frame = Dlg->frameGeometry();
  EXPECT_TRUE(area.contains(frame)) << frame.x() << "," << frame.y();
  EXPECT_LE(std::abs(frame.center().x() - area.center().x()), 1);
  EXPECT_LE(std::abs(frame.center().y() - area.center().y()), 1);
  // Rows make it taller than the room below it: it moves up, not off the screen.
  for (int i = 0; i < 14; ++i) progress.UpdateRunStatusInfo("Row " + std::to_string(i), "qwerty");
  QApplication::processEvents();
  ASSERT_GT(Dlg->height(), frame.height() + area.bottom() - frame.bottom());
  EXPECT_TRUE(area.contains(Dlg->frameGeometry()));
}

TEST_F(RuntimeProgressDlgTest, LongRowNamesWidenTheNameColumnAndShortOnesDoNotNarrowIt) {
  TRuntimeProgress progress;
  progress.Show();
  const std::string longName = "A rather long status row name";
  progress.AddRunStatusInfo(longName, "1");
  const int wide = Dlg->RunStatusStrGrid->columnWidth(0);
  EXPECT_EQ(wide, Dlg->RunStatusStrGrid->fontMetrics().horizontalAdvance(QString::fromStdString(longName)) + 10);
  progress.AddRunStatusInfo("Short", "2");
  EXPECT_EQ(Dlg->RunStatusStrGrid->columnWidth(0), wide);
}

// A status value longer than the value column widens the window so that it
// shows whole (a little-bootstrap run's steps and replicate counts); the
// window stays on the screen and short values leave it as it is.
TEST_F(RuntimeProgressDlgTest, ALongStatusValueWidensTheWindowSoThatNothingIsCut) {
  TRuntimeProgress progress;
  progress.Show();
  QApplication::processEvents();
  const int narrow = Dlg->width();
  progress.UpdateRunStatusInfo("Step", "short");
  QApplication::processEvents();
  EXPECT_EQ(Dlg->width(), narrow);
  const std::string longValue = "Adding sub samples to stabilize blen variance, replicate No. 123 of 150";
  progress.UpdateRunStatusInfo("Step", longValue);
  QApplication::processEvents();
  EXPECT_GT(Dlg->width(), narrow);
  const int shown = Dlg->RunStatusStrGrid->viewport()->width() - Dlg->RunStatusStrGrid->columnWidth(0);
  EXPECT_GE(shown, Dlg->RunStatusStrGrid->fontMetrics().horizontalAdvance(QString::fromStdString(longValue)));
  EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(Dlg->frameGeometry()));
  // Again and again: the width settles instead of growing.
  const int wide = Dlg->width();
  for (int i = 0; i < 3; ++i) {
    progress.UpdateRunStatusInfo("Progress", "Replicate No. " + std::to_string(i + 1) + " of 150");
    progress.UpdateRunStatusInfo("Step", i % 2 ? "short" : longValue);
  }
  QApplication::processEvents();
  EXPECT_EQ(Dlg->width(), wide);
}

// A run's rows come and grow while the user aims at the window: a bootstrap
// replicate row with its time left fits in the room the options' long names
// gave the name column, and the window keeps its width and place; a value
// too wide even so widens it to the left, its right edge (the title bar's
// buttons, Stop) staying where it was.
TEST_F(RuntimeProgressDlgTest, GrowingRowsKeepTheWindowsWidthAndItsRightEdge) {
  TRuntimeProgress progress;
  progress.AddAnalysisOptions({"Analysis", "Substitutions to Include=d: Transitions + Transversions",
                               "Pattern among Lineages=Same (Homogeneous)", "Gaps/Missing Data=Pairwise deletion"},
                              true);
  progress.Show();
  QApplication::processEvents();
  const QRect before = Dlg->frameGeometry();
  const auto valueShown = [&](const std::string& Value) {
    const int room = Dlg->RunStatusStrGrid->width() - 2 * Dlg->RunStatusStrGrid->frameWidth() -
                     Dlg->RunStatusStrGrid->columnWidth(0);
    return room >= Dlg->RunStatusStrGrid->fontMetrics().horizontalAdvance(QString::fromStdString(Value));
  };
  progress.UpdateRunStatusInfo("Status", "Conducting Bootstrap Test");
  for (const std::string value : {"85/10000", "3460/10000 [00:00:07 remaining]", "10000/10000 [00:00:00 remaining]"}) {
    progress.UpdateRunStatusInfo("Bootstrap Rep #", value);
    QApplication::processEvents();
    // Rows make it taller, nothing else.
    EXPECT_EQ(Dlg->frameGeometry().left(), before.left()) << value;
    EXPECT_EQ(Dlg->frameGeometry().width(), before.width()) << value;
    EXPECT_TRUE(valueShown(value)) << value;
  }
  const std::string longValue = "Adding sub samples to stabilize blen variance, replicate No. 123 of 150";
  progress.UpdateRunStatusInfo("Step", longValue);
  QApplication::processEvents();
  EXPECT_GT(Dlg->frameGeometry().width(), before.width());
  EXPECT_TRUE(valueShown(longValue));
  EXPECT_EQ(Dlg->frameGeometry().right(), before.right());
}

TEST_F(RuntimeProgressDlgTest, OptionsShownTwiceAddNoDuplicates) {
  TRuntimeProgress progress;
  const TStringList options{"Analysis", "Statistical Method=Neighbor-joining", "Test of Phylogeny=None"};
  progress.AddAnalysisOptions(options, true);
  progress.AddAnalysisOptions(options, true);
  progress.Show();
  progress.ShowAnalysisOptions();
  EXPECT_EQ(Dlg->PageControl1->currentWidget(), Dlg->AnalysisOptionsPage);
  EXPECT_TRUE(Dlg->ShowDetailsToggle->isChecked());
  ASSERT_EQ(Dlg->AnalysisOptionsDisplay->model()->rowCount(), 4);
  EXPECT_EQ(Cell(Dlg->AnalysisOptionsDisplay, 1, 0), "Analysis");
  EXPECT_EQ(Cell(Dlg->AnalysisOptionsDisplay, 2, 1), "Neighbor-joining");
  const QModelIndex heading = Dlg->AnalysisOptionsDisplay->model()->index(1, 0);
  EXPECT_TRUE(heading.data(Qt::FontRole).value<QFont>().bold());
  EXPECT_EQ(heading.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(31, 157, 156));
  EXPECT_EQ(progress.GetHint(), "0% Neighbor-joining");
  progress.HideAnalysisOptions();
  EXPECT_TRUE(Dlg->PageControl1->isHidden());
  EXPECT_FALSE(Dlg->ShowDetailsToggle->isChecked());
  Dlg->ShowDetailsToggle->click();
  EXPECT_FALSE(Dlg->PageControl1->isHidden());
}

TEST_F(RuntimeProgressDlgTest, SubTaskBarsStackWithoutOverlapAndScrollPast350Pixels) {
  TRuntimeProgress progress;
  progress.Show();
  std::vector<TProgressPanel*> panels;
  for (int i = 0; i < 10; ++i) panels.push_back(progress.AddSubTask("Sub-task " + std::to_string(i), i * 10));
  EXPECT_EQ(Dlg->GaugePanel->height(), TRuntimeProgressDlg::MaxGaugePanelHeight);
  QApplication::processEvents();
  EXPECT_GT(Dlg->ProgressScrollBox->verticalScrollBar()->maximum(), 0);
  std::vector<QRect> boxes{Dlg->GaugeRzLabel->geometry(), Dlg->PercentGauge->geometry()};
  for (int i = 0; i < 10; ++i) {
    auto* label = Dlg->Panel2->findChild<QLabel*>(QStringLiteral("SubTaskLabel%1").arg(i));
    auto* bar = Dlg->Panel2->findChild<QProgressBar*>(QStringLiteral("SubTaskBar%1").arg(i));
    ASSERT_TRUE(label && bar);
    EXPECT_EQ(label->text().toStdString(), "Sub-task " + std::to_string(i));
    EXPECT_EQ(bar->value(), i * 10);
    EXPECT_EQ(bar->width(), Dlg->PercentGauge->width() - 30);
    boxes.push_back(label->geometry());
    boxes.push_back(bar->geometry());
  }
  for (size_t a = 0; a < boxes.size(); ++a)
    for (size_t b = a + 1; b < boxes.size(); ++b) EXPECT_FALSE(boxes[a].intersects(boxes[b])) << a << " " << b;
  EXPECT_LE(boxes.back().bottom(), Dlg->Panel2->height());

  // A step shows (within the window's 50 ms), and once completed leaves the
  // bar ready for the next one.
  auto* bar = Dlg->Panel2->findChild<QProgressBar*>(QStringLiteral("SubTaskBar3"));
  auto* label = Dlg->Panel2->findChild<QLabel*>(QStringLiteral("SubTaskLabel3"));
  EXPECT_FALSE(panels[3]->CheckCancelFunc(55, "Optimizing branch lengths"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return bar->value() == 55; }, 2000));
  EXPECT_EQ(label->text(), "Optimizing branch lengths");
  EXPECT_FALSE(panels[3]->CheckCancelFunc(100, "Optimizing branch lengths"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return label->text().isEmpty(); }, 2000));
  EXPECT_EQ(bar->value(), 0);
}

TEST_F(RuntimeProgressDlgTest, ASubTaskBarShowsStepsPartWayAlsoWhenTheyAreShort) {
  TRuntimeProgress progress;
  progress.Show();
  TProgressPanel* panel = progress.AddSubTask("Current taxon", 0);
  auto* bar = Dlg->Panel2->findChild<QProgressBar*>(QStringLiteral("SubTaskBar0"));
  ASSERT_TRUE(bar);
  std::vector<int> shown;
  QObject::connect(bar, &QProgressBar::valueChanged, [&shown](int Value) { shown.push_back(Value); });
  // Steps of about 2 ms (far less than a repaint), each from 0 % to 100 %.
  std::atomic<bool> done{false};
  TWorker worker([&](TWorker&) {
    for (int step = 1; step <= 300; ++step)
      for (int j = 0; j <= 10; ++j) {
        panel->CheckCancelFunc(j * 10, "Taxon " + std::to_string(step));
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
    done = true;
  });
  worker.Start();
  ASSERT_TRUE(WaitUntil([&] { return done.load(); }));
  worker.WaitFor();
  EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](int v) { return v > 0 && v < 100; }));
}

TEST_F(RuntimeProgressDlgTest, ReportsFromATightLoopArriveThrottled) {
  TRuntimeProgress progress;
  progress.Show();
  int gaugeChanges = 0;
  QObject::connect(Dlg->PercentGauge, &QProgressBar::valueChanged, [&gaugeChanges] { ++gaugeChanges; });
  constexpr int Reports = 1'000'000;
  std::atomic<int64_t> loopMs{0};
  TWorker worker([&](TWorker&) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < Reports; ++i) {
      const int32_t percent = static_cast<int32_t>(int64_t{i} * 100 / (Reports - 1));
      if (progress.ProgressAndStatusCheckCancel(percent, "Status", "pair " + std::to_string(i / 1000))) break;
      progress.UpdateRunStatusInfo("Pairs done", std::to_string(i / 10000));
    }
    loopMs = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  });
  const auto start = std::chrono::steady_clock::now();
  worker.Start();
  ASSERT_TRUE(WaitUntil([&] { return worker.Finished(); }));
  worker.WaitFor();
  QApplication::processEvents();
  const auto elapsedMs =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(Dlg->PercentGauge->value(), 100);
  EXPECT_EQ(progress.StatusValue("Pairs done"), "99");
  // At most one accepted change per 50 ms reached the gauge.
  EXPECT_GE(gaugeChanges, 1);
  EXPECT_LE(gaugeChanges, elapsedMs / 50 + 2) << "in " << elapsedMs << " ms";
  EXPECT_LT(loopMs.load(), 5000);
}

TEST_F(RuntimeProgressDlgTest, StopWithoutAThreadSetsTheFlagTheWorkerPolls) {
  TRuntimeProgress progress;
  progress.Show();
  std::atomic<int> polls{0};
  TWorker worker([&](TWorker&) {
    int32_t percent = 0;
    while (!progress.ProgressCheckCancel(percent)) {
      percent = (percent + 1) % 100;
      ++polls;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  worker.Start();
  ASSERT_TRUE(WaitUntil([&] { return polls > 10; }));
  QTest::mouseClick(Dlg->StopBitBtn, Qt::LeftButton);
  ASSERT_TRUE(WaitUntil([&] { return worker.Finished(); }));
  worker.WaitFor();
  EXPECT_TRUE(progress.GetUserCancelled());
  EXPECT_FALSE(Dlg->isVisible());
  EXPECT_TRUE(Dialogs.Shown().empty());
}

TEST_F(RuntimeProgressDlgTest, StopConfirmedTerminatesTheRegisteredThread) {
  TRuntimeProgress progress;
  progress.Show();
  TWorker worker([&](TWorker& Self) {
    int32_t percent = 0;
    while (!Self.Terminated()) {
      progress.ProgressCheckCancel(percent++ % 100);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  progress.SetThread(&worker);
  worker.Start();
  Dialogs.PushReply(mrNo);
  QTest::keyClick(Dlg, Qt::Key_Escape);  // Escape is Stop
  ASSERT_EQ(Dialogs.Shown().size(), 1u);
  EXPECT_EQ(Dialogs.Shown()[0].Msg, "Do you want to abort the process?");
  EXPECT_FALSE(worker.Terminated());
  EXPECT_TRUE(Dlg->StopBitBtn->isEnabled());
  // The run goes on: the red "threads terminate" notice is gone again.
  EXPECT_TRUE(Dlg->StatusBar1->currentMessage().isEmpty());
  Dialogs.PushReply(mrYes);
  QTest::mouseClick(Dlg->StopBitBtn, Qt::LeftButton);
  ASSERT_TRUE(WaitUntil([&] { return worker.Finished(); }));
  worker.WaitFor();
  EXPECT_FALSE(Dlg->isVisible());
  EXPECT_FALSE(Dlg->StopBitBtn->isEnabled());
  progress.SetThread(nullptr);
}

// Replicates in flight that end only when the test lets them, after the
// Stop: until then the window stays and its status bar says "Stopping" and
// what it waits for; the program's other windows take clicks meanwhile;
// the window goes once the run has ended.
class TReplicateWorker final : public TZOVAThread, public IStoppableThread {
 public:
  TReplicateWorker() : TZOVAThread(true) {}
  int32_t ReplicatesInFlight() const override { return InFlight.load(); }
  std::atomic<int32_t> InFlight{2};
  std::atomic<bool> Release{false};

 protected:
  void Execute() override { Release.wait(false); }
};

TEST_F(RuntimeProgressDlgTest, AStoppedRunStillEndingKeepsTheWindowSayingStoppingAndWhatItWaitsFor) {
  QMainWindow other;
  auto* menuButton = new QPushButton(QStringLiteral("Analysis"), &other);
  int clicks = 0;
  QObject::connect(menuButton, &QPushButton::clicked, [&] { ++clicks; });
  other.setCentralWidget(menuButton);
  other.show();
  TRuntimeProgress progress;
  progress.Show();
  TReplicateWorker worker;
  // Whatever fails, the worker ends before it goes.
  struct TEndWorker {
    TReplicateWorker& W;
    ~TEndWorker() {
      W.Release = true;
      W.Release.notify_all();
      W.WaitFor();
    }
  } endWorker{worker};
  progress.SetThread(&worker);
  worker.Start();
  Dialogs.PushReply(mrYes);
  QTest::mouseClick(Dlg->StopBitBtn, Qt::LeftButton);
  EXPECT_TRUE(worker.Terminated());
  QTest::qWait(20);
  ASSERT_TRUE(Dlg);
  EXPECT_TRUE(Dlg->isVisible()) << "the window went while the replicates in flight ended";
  EXPECT_EQ(Dlg->StatusBar1->currentMessage().toStdString(), "Stopping: waiting for 2 replicates in flight to end");
  EXPECT_FALSE(Dlg->StopBitBtn->isEnabled());
  worker.InFlight = 1;
  // The window's clock brings the notice up to date.
  ASSERT_TRUE(WaitUntil(
      [&] { return Dlg->StatusBar1->currentMessage() == "Stopping: waiting for 1 replicate in flight to end"; }));
  QTest::mouseClick(menuButton, Qt::LeftButton);
  EXPECT_EQ(clicks, 1) << "a click while the run ended was lost";
  EXPECT_TRUE(Dlg->isVisible());
  worker.Release = true;
  worker.Release.notify_all();
  ASSERT_TRUE(WaitUntil([&] { return worker.Finished(); }));
  worker.WaitFor();
  ASSERT_TRUE(WaitUntil([&] { return !Dlg || !Dlg->isVisible(); }));
  progress.SetThread(nullptr);
}

// The run ends while the abort question is open (its event loop serves the
// run's completion handler, which frees the progress object and so releases
// the window): the window goes only once the click that asked is over, by
// the clicked button (Stop) or by Escape.
// While Stop's question is open the run goes on reporting: the gauge and
// the sub-task bar keep showing where it is, and the bar is never left
// empty and unlabelled between steps.
TEST_F(RuntimeProgressDlgTest, WhileTheStopQuestionIsOpenTheBarsKeepTheirStateAndLabels) {
  class TReportsWhileAsked final : public TRecordingDialogs {
   public:
    TModalResult MessageDlg(const std::string& Msg, TMsgDlgType Type, TMsgDlgButtons Buttons, int32_t Help,
                            const std::string& Caption) override {
      Meanwhile();
      return TRecordingDialogs::MessageDlg(Msg, Type, Buttons, Help, Caption);
    }
    std::function<void()> Meanwhile;
  } Asking;
  struct TRestore {
    IUserDialogs* Previous;
    ~TRestore() { SetDialogs(Previous); }
  } Restore{SetDialogs(&Asking)};
  TRuntimeProgress progress;
  TWorker running([](TWorker&) {});
  progress.SetThread(&running);
  progress.Show();
  TProgressPanel* panel = progress.AddSubTask("Initializing", 0);
  auto* label = Dlg->findChild<QLabel*>(QStringLiteral("SubTaskLabel0"));
  auto* bar = Dlg->findChild<QProgressBar*>(QStringLiteral("SubTaskBar0"));
  ASSERT_TRUE(label && bar);
  progress.UpdateRunStatusInfo("Status", "Making initial tree");
  panel->CheckCancel(20, "Comparing NJ and MP for initial tree");
  progress.UpdatePercentProgress(20);
  QTest::qWait(120);
  QString labelAsked, labelAfterStep;
  int gaugeAsked = -1;
  Asking.Meanwhile = [&] {
    // The question's event loop runs; the worker reports.
    progress.UpdateRunStatusInfo("Status", "Optimizing replicates");
    QTest::qWait(120);
    labelAsked = label->text();
    gaugeAsked = Dlg->PercentGauge->value();
    panel->CheckCancel(100, "Searching...");
    QTest::qWait(120);
    labelAfterStep = label->text();
  };
  Asking.PushReply(mrNo);
  QTest::mouseClick(Dlg->StopBitBtn, Qt::LeftButton);
  ASSERT_EQ(Asking.Shown().size(), 1u);
  EXPECT_EQ(labelAsked, "Optimizing replicates");
  EXPECT_EQ(gaugeAsked, 20);
  EXPECT_EQ(labelAfterStep, "Optimizing replicates");
  EXPECT_EQ(bar->value(), 0);
  progress.SetThread(nullptr);
}

TEST_F(RuntimeProgressDlgTest, ARunEndingWhileTheStopQuestionIsOpenFreesTheWindowAfterTheClick) {
  class TEndsWhileAsked final : public TRecordingDialogs {
   public:
    TModalResult MessageDlg(const std::string& Msg, TMsgDlgType Type, TMsgDlgButtons Buttons, int32_t Help,
                            const std::string& Caption) override {
      Ending();
      return TRecordingDialogs::MessageDlg(Msg, Type, Buttons, Help, Caption);
    }
    std::function<void()> Ending;
  } Asking;
  struct TRestore {
    IUserDialogs* Previous;
    ~TRestore() { SetDialogs(Previous); }
  } Restore{SetDialogs(&Asking)};
  for (const bool ByEscape : {false, true}) {
    SCOPED_TRACE(ByEscape ? "Escape" : "Stop");
    auto progress = std::make_unique<TRuntimeProgress>();
    TWorker running([](TWorker&) {});
    progress->SetThread(&running);
    progress->Show();
    QPointer<TRuntimeProgressDlg> Window = Dlg;
    bool AliveInTheQuestion = false;
    Asking.Ending = [&] {
      progress.reset();
      // What the question's event loop would run next.
      QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      QApplication::processEvents();
      AliveInTheQuestion = !Window.isNull();
    };
    if (ByEscape)
      QTest::keyClick(Window, Qt::Key_Escape);
    else
      QTest::mouseClick(Window->StopBitBtn, Qt::LeftButton);
    EXPECT_TRUE(AliveInTheQuestion);
    ASSERT_EQ(Asking.Shown().size(), 1u);
    Asking.Clear();
    ProcessDeferredDeletes();
    EXPECT_TRUE(Window.isNull());
  }
}

// The open Stop question, or null.
QMessageBox* OpenAbortQuestion() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* box = qobject_cast<QMessageBox*>(w);
        box && box->isVisible() && box->text() == QLatin1String("Do you want to abort the process?"))
      return box;
  return nullptr;
}

// The run ends while its Stop question waits (the real box, answered by
// nobody): the question goes with the run, before the run's result shows,
// and the run was never told to stop. The click the user aimed at the
// question (where it was) and a key meant for it do not reach the window
// that was beneath it; a click after the guard does.
TEST_F(RuntimeProgressDlgTest, ARunEndingWhileTheStopQuestionWaitsTakesTheQuestionDown) {
  const auto previousGuard = SetQuestionInputGuardTime(std::chrono::hours(1));
  struct TRestoreGuard {
    std::chrono::milliseconds Time;
    ~TRestoreGuard() {
      SetQuestionInputGuardTime(Time);
      EndQuestionInputGuard();
    }
  } RestoreGuard{previousGuard};
  TQtDialogs real;
  struct TRestore {
    IUserDialogs* Previous;
    ~TRestore() { SetDialogs(Previous); }
  } Restore{SetDialogs(&real)};
  auto progress = std::make_unique<TRuntimeProgress>();
  std::atomic<bool> finish{false};
  auto* worker = new TWorker([&](TWorker& Self) {
    while (!finish.load() && !Self.Terminated()) {
      progress->ProgressCheckCancel(50);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  worker->FreeOnTerminate = true;
  bool ended = false, stopped = false, questionAtResult = false;
  worker->OnTerminate = [&](TZOVAThread* Sender) {
    ended = true;
    stopped = Sender->Terminated() || progress->GetUserCancelled();
    questionAtResult = OpenAbortQuestion() != nullptr;
    progress->SetThread(nullptr);
  };
  progress->SetThread(worker);
  progress->Show();
  worker->Start();
  bool asked = false, stayed = false;
  QRect was;
  // Within the question's event loop: once it shows, the run ends.
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (QMessageBox* box = OpenAbortQuestion()) {
      asked = true;
      was = box->frameGeometry();
      finish.store(true);
    }
  });
  poll.start();
  // Nobody answers: a question still open long after the run ended stayed.
  QTimer::singleShot(10000, &poll, [&] {
    if (QMessageBox* box = OpenAbortQuestion()) {
      stayed = true;
      box->button(QMessageBox::No)->click();
    }
  });
  QTest::mouseClick(Dlg->StopBitBtn, Qt::LeftButton);
  poll.stop();
  ASSERT_TRUE(asked);
  ASSERT_TRUE(WaitUntil([&] { return ended; }));
  EXPECT_FALSE(stayed);
  EXPECT_FALSE(questionAtResult);
  EXPECT_FALSE(stopped);
  progress.reset();
  QWidget beneath;
  beneath.setGeometry(was.adjusted(-20, -20, 20, 20));
  auto* button = new QPushButton(QStringLiteral("Close"), &beneath);
  button->setGeometry(0, 0, beneath.width(), beneath.height());
  beneath.show();
  int clicks = 0;
  QObject::connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });
  const QPoint aim = button->mapFromGlobal(was.center());
  QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, aim);
  button->setFocus();
  QTest::keyClick(button, Qt::Key_Space);
  EXPECT_EQ(clicks, 0);
  EndQuestionInputGuard();
  QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, aim);
  EXPECT_EQ(clicks, 1);
}

// The question outlives the run (here the run's end handler unregisters
// the thread while it waits, and nothing takes it down): Yes then stops
// nothing and says that the run had finished; No says nothing.
TEST_F(RuntimeProgressDlgTest, AStopConfirmedAfterTheRunEndedStopsNothingAndSaysSo) {
  class TEndsWhileAsked final : public TRecordingDialogs {
   public:
    TModalResult MessageDlg(const std::string& Msg, TMsgDlgType Type, TMsgDlgButtons Buttons, int32_t Help,
                            const std::string& Caption) override {
      if (Ending) std::exchange(Ending, nullptr)();
      return TRecordingDialogs::MessageDlg(Msg, Type, Buttons, Help, Caption);
    }
    std::function<void()> Ending;
  } Asking;
  struct TRestore {
    IUserDialogs* Previous;
    ~TRestore() { SetDialogs(Previous); }
  } Restore{SetDialogs(&Asking)};
  for (const TModalResult Reply : {mrYes, mrNo}) {
    SCOPED_TRACE(Reply == mrYes ? "Yes" : "No");
    Asking.Clear();
    TRuntimeProgress progress;
    TWorker running([](TWorker&) {});
    progress.SetThread(&running);
    progress.Show();
    Asking.Ending = [&] { progress.SetThread(nullptr); };
    Asking.PushReply(Reply);
    QTest::mouseClick(Dlg->StopBitBtn, Qt::LeftButton);
    EXPECT_FALSE(running.Terminated());
    EXPECT_FALSE(progress.GetUserCancelled());
    const auto shown = Asking.Shown();
    ASSERT_EQ(shown.size(), Reply == mrYes ? 2u : 1u);
    if (Reply == mrYes) EXPECT_EQ(shown[1].Msg, RunFinishedBeforeTheStopNotice);
  }
}

TEST_F(RuntimeProgressDlgTest, WindowClosesWhenTheWorkEnds) {
  auto progress = std::make_unique<TRuntimeProgress>();
  progress->Show();
  auto* worker = new TWorker([&](TWorker&) {
    for (int i = 0; i <= 100; ++i) progress->ProgressAndStatusCheckCancel(i, "Status", "working");
  });
  worker->FreeOnTerminate = true;
  worker->OnTerminate = [&](TZOVAThread*) {
    progress->SetThread(nullptr);
    progress->Close();
  };
  progress->SetThread(worker);
  worker->Start();
  ASSERT_TRUE(WaitUntil([&] { return !progress->HasWindow(); }));
  ProcessDeferredDeletes();
  EXPECT_TRUE(Dlg.isNull());
  progress.reset();
}

TEST_F(RuntimeProgressDlgTest, ClosingTheWindowWhileWorkRunsAsksToStopInsteadOfFreeingIt) {
  auto progress = std::make_unique<TRuntimeProgress>();
  progress->Show();
  std::atomic<bool> stop{false};
  TWorker worker([&](TWorker& Self) {
    int32_t percent = 0;
    while (!Self.Terminated() && !stop) {
      progress->ProgressAndStatusCheckCancel(percent++ % 100, "Status", "running");
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  progress->SetThread(&worker);
  worker.Start();

  Dialogs.PushReply(mrNo);
  Dlg->close();
  ProcessDeferredDeletes();
  ASSERT_FALSE(Dlg.isNull());
  EXPECT_TRUE(Dlg->isVisible());
  EXPECT_TRUE(progress->HasWindow());

  Dialogs.PushReply(mrYes);
  Dlg->close();
  ASSERT_TRUE(WaitUntil([&] { return worker.Finished(); }));
  worker.WaitFor();
  ProcessDeferredDeletes();
  ASSERT_FALSE(Dlg.isNull());  // hidden, never freed under the worker
  EXPECT_FALSE(Dlg->isVisible());
  EXPECT_TRUE(progress->HasWindow());
  EXPECT_EQ(Dialogs.Shown().size(), 2u);

  // The run is over: now the user's close lets the window go.
  Dlg->show();
  Dlg->close();
  ProcessDeferredDeletes();
  EXPECT_TRUE(Dlg.isNull());
  EXPECT_FALSE(progress->HasWindow());
  progress->SetThread(nullptr);
  progress->SetProgress(50);
  progress->Show();
  progress.reset();
}

TEST_F(RuntimeProgressDlgTest, WindowFreedElsewhereIsForgotten) {
  auto progress = std::make_unique<TRuntimeProgress>();
  TProgressPanel* panel = progress->AddSubTask("Initializing", 0);
  delete Dlg.data();
  EXPECT_FALSE(progress->HasWindow());
  progress->Show();
  progress->AddRunStatusInfo("Status", "still reporting");
  EXPECT_FALSE(panel->CheckCancelFunc(40, "step"));
  EXPECT_EQ(panel->Position(), 40);
  progress.reset();
}

TEST_F(RuntimeProgressDlgTest, ClosingFromCodeFreesTheWindowAndKeepsTheObject) {
  auto progress = std::make_unique<TRuntimeProgress>();
  progress->Show();
  progress->Close();
  EXPECT_FALSE(progress->HasWindow());
  ProcessDeferredDeletes();
  EXPECT_TRUE(Dlg.isNull());
  EXPECT_FALSE(progress->GetIsVisible());
  progress->AddCommandLine("no window to take it");
  progress.reset();
}

TEST_F(RuntimeProgressDlgTest, CommandLineOutputTab) {
  TRuntimeProgress progress;
  progress.SetHasCmdLineOutput(true);
  progress.SetStdOutLabelCaption("IQ-TREE output");
  progress.Show();
  const int tab = Dlg->PageControl1->indexOf(Dlg->CommandLinePage);
  EXPECT_TRUE(Dlg->PageControl1->isTabVisible(tab));
  progress.AddCommandLine("first line");
  progress.AddCommandLine("Running");
  progress.DisplayCommandLineTab();
  EXPECT_EQ(Dlg->PageControl1->currentWidget(), Dlg->CommandLinePage);
  EXPECT_EQ(Dlg->StdOutLabel->text(), "IQ-TREE output");
  progress.SetAppLinkerProgressPlaceholder("Running");
  Dlg->RuntimeTimerTimer();
  EXPECT_EQ(Dlg->CmdLineOut->toPlainText(), "first line\n00:00:00 - Running.");
}

}  // namespace
}  // namespace zova
