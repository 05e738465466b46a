// The window order read from the X server's own stacking, under twm: the
// window manager raises a window on a click on its title bar and tells the
// program nothing but the new stacking. These tests raise a window as twm
// does (a request to the window manager, which the program does not see)
// and wait for the stacking the program must bring back.
#include <QtGui/qguiapplication_platform.h>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QExposeEvent>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform_qt/qt_dialogs.h"
#include "platform_qt/stay_in_front.h"
#include "platform_qt/window_order.h"
#include "platform_qt/window_placement.h"
#include "platform_qt/window_system_stacking.h"
#include "when_modal.h"
#include "x_session.h"

namespace zova {
namespace {

// Waits (events served) until Done holds, at most Limit ms.
bool WaitFor(const std::function<bool()>& Done, int Limit = 10000) {
  QDeadlineTimer limit(Limit);
  while (!Done()) {
    if (limit.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

xcb_connection_t* Connection() {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->connection() : nullptr;
}

// Lets the reactions on their way happen: the work the program posted, and
// what it asked of the X server (a round trip), twice: the second for what
// the first brought.
void SettleOnTheServer() {
  for (int round = 0; round < 2; ++round) {
    bool reached = false;
    QTimer::singleShot(0, [&reached] { reached = true; });
    ASSERT_TRUE(WaitFor([&] { return reached; }));
    std::free(xcb_get_input_focus_reply(Connection(), xcb_get_input_focus(Connection()), nullptr));
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
}

// Window's frame as the X server has it (the window manager's frame around
// it, borders included): where the user sees it, whatever Qt has taken in.
QRect ServerFrame(const QWidget& Window) {
  xcb_connection_t* c = Connection();
  xcb_window_t id = static_cast<xcb_window_t>(Window.internalWinId());
  for (int depth = 0; depth < 8 && id != XCB_NONE; ++depth) {
    std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
        xcb_query_tree_reply(c, xcb_query_tree(c, id), nullptr), &std::free);
    if (!tree) return {};
    if (tree->parent == tree->root) break;
    id = tree->parent;
  }
  std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> g(
      xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr), &std::free);
  if (!g) return {};
  return QRect(g->x, g->y, g->width + 2 * g->border_width, g->height + 2 * g->border_width);
}

// Asks the window manager to raise Window, as a click on its title bar
// makes twm raise it: the program hears nothing of it but the stacking.
void RaiseAsTheWindowManager(QWidget& Window) {
  xcb_connection_t* c = Connection();
  const uint32_t above = XCB_STACK_MODE_ABOVE;
  xcb_configure_window(c, static_cast<xcb_window_t>(Window.winId()), XCB_CONFIG_WINDOW_STACK_MODE, &above);
  xcb_flush(c);
}

// Gives Window the keys, as a click in it does, and waits until it has
// them. Asked again while it lacks them: twm hands the keys to the screen
// as it takes in that the windows of the case before have gone, which on a
// busy machine may come after the first ask and undo it.
bool Activated(QWidget& Window) {
  QDeadlineTimer again(0);
  return WaitFor([&] {
    if (QApplication::activeWindow() == &Window) return true;
    if (again.hasExpired()) {
      Window.activateWindow();
      again.setRemainingTime(500);
    }
    return false;
  });
}

// The shown windows of a test, freed in the reverse of their making.
class TWindows {
 public:
  ~TWindows() {
    for (auto it = FAll.rbegin(); it != FAll.rend(); ++it) delete it->data();
  }
  template <class T = QMainWindow>
  T& Make(const char* Title, QWidget* Parent = nullptr, Qt::WindowFlags Flags = Qt::Window) {
    auto* w = new T(Parent, Flags);
    w->setWindowTitle(QString::fromUtf8(Title));
    w->resize(300, 200);
    FAll.emplace_back(w);
    return *w;
  }
  std::vector<QWidget*> All() const {
    std::vector<QWidget*> all;
    for (const QPointer<QWidget>& w : FAll)
      if (w && w->isVisible()) all.push_back(w);
    return all;
  }

 private:
  std::vector<QPointer<QWidget>> FAll;
};

// The order on the screen, lowest first, by title; empty until every shown
// window is framed.
std::vector<std::string> Stacking(const TWindows& Windows) {
  std::vector<std::string> titles;
  for (const QWidget* w : WindowSystemStacking(Windows.All())) titles.push_back(w->windowTitle().toStdString());
  return titles;
}

std::string Text(const std::vector<std::string>& Titles) {
  std::string s;
  for (const std::string& t : Titles) s += (s.empty() ? "" : " < ") + t;
  return s;
}

// Whether Upper stands over Lower on the screen.
bool Over(const TWindows& Windows, const QWidget& Upper, const QWidget& Lower) {
  const std::vector<std::string> order = Stacking(Windows);
  const auto upper = std::find(order.begin(), order.end(), Upper.windowTitle().toStdString());
  const auto lower = std::find(order.begin(), order.end(), Lower.windowTitle().toStdString());
  return upper != order.end() && lower != order.end() && upper > lower;
}

class WindowOrderOnX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::XSessionMissing().empty()) GTEST_SKIP() << test::XSessionMissing();
    InstallWindowOrder();  // as the program does at start
  }
  // Waits until every shown window is framed and on the screen.
  ::testing::AssertionResult Framed(const TWindows& Windows) {
    if (WaitFor([&] { return !Stacking(Windows).empty(); })) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the windows were not all framed";
  }
  const QRect Area = QGuiApplication::primaryScreen()->availableGeometry();
};

// Help opened from the main window, then the main window's close question:
// the question stands over the help, which moves beside it and over the
// main window, and takes clicks while the question waits; raised by the
// window manager (a click on its title bar), the help goes back under the
// question; the main window raised, the help comes back over it.
TEST_F(WindowOrderOnX11, AQuestionComesBackOverHelpTheWindowManagerRaised) {
  TWindows windows;
  QMainWindow& main = windows.Make("main");
  main.setGeometry(Area.left() + 10, Area.top() + 40, 700, 600);
  main.show();
  QWidget& help = windows.Make<QWidget>("Help");
  int clicks = 0;
  auto* link = new QPushButton(QStringLiteral("Next topic"), &help);
  link->setGeometry(20, 20, 200, 40);
  QObject::connect(link, &QPushButton::clicked, [&clicks] { ++clicks; });
  help.setGeometry(Area.left() + 200, Area.top() + 100, 640, 560);
  ASSERT_TRUE(Framed(windows));
  ASSERT_TRUE(Activated(main));
  ShowHelpWindow(help);
  ASSERT_TRUE(Framed(windows));
  QDialog& question = windows.Make<QDialog>("Closing ZOVA", &main, Qt::Dialog);
  question.resize(368, 118);
  question.setWindowModality(Qt::ApplicationModal);
  question.show();
  ASSERT_TRUE(Framed(windows));
  ASSERT_TRUE(WaitFor([&] { return Over(windows, question, help) && Over(windows, help, main); }))
      << Text(Stacking(windows));
  EXPECT_FALSE(ServerFrame(help).intersects(ServerFrame(question)));
  EXPECT_TRUE(Area.contains(ServerFrame(help))) << ServerFrame(help).y() << " + " << ServerFrame(help).height();
  QTest::mouseClick(help.windowHandle(), Qt::LeftButton, {}, link->geometry().center());
  EXPECT_EQ(clicks, 1);
  for (int click = 1; click <= 2; ++click) {
    RaiseAsTheWindowManager(help);
    ASSERT_TRUE(WaitFor([&] { return Over(windows, help, question); }, 2000) || Over(windows, question, help));
    EXPECT_TRUE(WaitFor([&] { return Over(windows, question, help); }))
        << "after click " << click << ": " << Text(Stacking(windows));
    RaiseAsTheWindowManager(main);
    ASSERT_TRUE(WaitFor([&] { return Over(windows, main, help); }, 2000) || Over(windows, help, main));
    EXPECT_TRUE(WaitFor([&] { return Over(windows, question, help) && Over(windows, help, main); }))
        << "after click " << click << " on the main window: " << Text(Stacking(windows));
  }
  question.hide();
}

// Help asked from the Sequence Data Explorer during a run whose progress
// window is ticked Stay in Front: raised by the window manager, the help
// goes back under the progress window.
TEST_F(WindowOrderOnX11, AWindowKeptInFrontComesBackOverHelpTheWindowManagerRaised) {
  TWindows windows;
  windows.Make("main").show();
  QMainWindow& explorer = windows.Make("Sequence Data Explorer");
  explorer.resize(700, 400);
  explorer.show();
  QWidget& progress = windows.Make<QWidget>("Progress");
  progress.resize(400, 500);
  SetStayInFront(progress, true);
  progress.show();
  ASSERT_TRUE(Framed(windows));
  ASSERT_TRUE(Activated(explorer));
  QWidget& help = windows.Make<QWidget>("Help");
  help.resize(640, 560);
  ShowHelpWindow(help);
  ASSERT_TRUE(Framed(windows));
  ASSERT_TRUE(WaitFor([&] { return Over(windows, progress, help); })) << Text(Stacking(windows));
  RaiseAsTheWindowManager(help);
  EXPECT_TRUE(WaitFor([&] { return Over(windows, progress, help); })) << Text(Stacking(windows));
}

// Analysis Preferences opened from Main, and a notice over it: both modal,
// both shown. Named as references, not structured bindings: the lambdas of
// the tests capture them, which clang 14 refuses for a binding.
struct TNoticeOverPreferences {
  QDialog& Prefs;
  QDialog& Notice;
};
TNoticeOverPreferences ShowNoticeOverPreferences(TWindows& Windows, QWidget& Main) {
  QDialog& prefs = Windows.Make<QDialog>("Analysis Preferences", &Main, Qt::Dialog);
  prefs.setModal(true);
  prefs.show();
  QDialog& notice = Windows.Make<QDialog>("Notice", &prefs, Qt::Dialog);
  notice.setModal(true);
  notice.show();
  return {prefs, notice};
}

// A notice over Analysis Preferences: the window manager's raise of the
// Sequence Data Explorer (as openbox answers an activation) does not leave
// the explorer over them.
TEST_F(WindowOrderOnX11, ANoticeOverAModalDialogComesBackOverAWindowTheWindowManagerRaised) {
  TWindows windows;
  QMainWindow& main = windows.Make("main");
  main.resize(900, 600);
  main.show();
  QMainWindow& explorer = windows.Make("Sequence Data Explorer");
  explorer.resize(800, 500);
  explorer.show();
  const TNoticeOverPreferences shown = ShowNoticeOverPreferences(windows, main);
  QDialog& prefs = shown.Prefs;
  QDialog& notice = shown.Notice;
  ASSERT_TRUE(Framed(windows));
  ASSERT_TRUE(WaitFor([&] { return Over(windows, notice, prefs) && Over(windows, prefs, explorer); }))
      << Text(Stacking(windows));
  RaiseAsTheWindowManager(explorer);
  EXPECT_TRUE(WaitFor([&] { return Over(windows, notice, prefs) && Over(windows, prefs, explorer); }))
      << Text(Stacking(windows));
  notice.hide();
  prefs.hide();
}

// Keeps back the word that Window can be seen (its expose events) from the
// program while it lives, as a busy program reads it late; then tells it.
// Installed after the keeper, it sees the events before it.
class TLateExposure final : public QObject {
 public:
  explicit TLateExposure(QWidget& Window) : FWindow(Window) { qApp->installEventFilter(this); }
  ~TLateExposure() override { qApp->removeEventFilter(this); }
  TLateExposure(const TLateExposure&) = delete;
  TLateExposure& operator=(const TLateExposure&) = delete;
  bool HeldBack() const { return FHeldBack; }
  // The word kept back reaches the program now.
  void Tell() {
    FTold = true;
    QWindow* handle = FWindow.windowHandle();
    QExposeEvent expose(QRegion(QRect(QPoint(), handle->size())));
    QCoreApplication::sendEvent(handle, &expose);
  }

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (FTold || Event->type() != QEvent::Expose || Watched != FWindow.windowHandle()) return false;
    FHeldBack = true;
    return true;
  }

 private:
  QWidget& FWindow;
  bool FHeldBack = false, FTold = false;
};

// The window manager raises the Sequence Data Explorer (shown while a
// notice waits over Analysis Preferences) before the program has read that
// the explorer is on the screen, when it starts to watch how it is
// stacked: read, the raise is answered all the same.
TEST_F(WindowOrderOnX11, ARaiseBeforeTheProgramSawAWindowOnTheScreenIsAnswered) {
  // Openbox does not raise a window over a modal dialog's family when a
  // program asks it to, as twm does for a click on a title bar.
  if (test::XSessionWindowManager() == "openbox") GTEST_SKIP() << "openbox keeps the explorer under the notice";
  // The pointer, away from the windows, brings no word of its own.
  xcb_connection_t* c = Connection();
  xcb_warp_pointer(c, XCB_NONE, xcb_setup_roots_iterator(xcb_get_setup(c)).data->root, 0, 0, 0, 0,
                   static_cast<int16_t>(Area.right() - 2), static_cast<int16_t>(Area.bottom() - 2));
  xcb_flush(c);
  TWindows windows;
  QMainWindow& main = windows.Make("main");
  main.setGeometry(Area.left() + 10, Area.top() + 40, 700, 500);
  main.show();
  const TNoticeOverPreferences shown = ShowNoticeOverPreferences(windows, main);
  QDialog& prefs = shown.Prefs;
  QDialog& notice = shown.Notice;
  ASSERT_TRUE(Framed(windows));
  QMainWindow& explorer = windows.Make("Sequence Data Explorer");
  explorer.setGeometry(Area.left() + 60, Area.top() + 80, 600, 400);
  TLateExposure late(explorer);
  explorer.show();
  ASSERT_TRUE(Framed(windows));
  ASSERT_TRUE(WaitFor([&] {
    return late.HeldBack() && Over(windows, notice, prefs) && Over(windows, prefs, explorer);
  })) << Text(Stacking(windows));
  RaiseAsTheWindowManager(explorer);
  ASSERT_TRUE(WaitFor([&] { return Over(windows, explorer, notice); })) << Text(Stacking(windows));
  late.Tell();
  EXPECT_TRUE(WaitFor([&] { return Over(windows, notice, prefs) && Over(windows, prefs, explorer); }))
      << Text(Stacking(windows));
  notice.hide();
  prefs.hide();
}

// The gene-duplication wizard stands at the top of the screen when its "?"
// opens a new help window beside it: the help window's frame, its title bar
// too, is whole on the screen (before it is first shown, the window system
// knows no frame of it).
TEST_F(WindowOrderOnX11, HelpOpenedBesideAWindowAtTheTopOfTheScreenHasItsTitleBarOnTheScreen) {
  TWindows windows;
  QMainWindow& main = windows.Make("main");
  main.move(300, 100);
  main.show();
  ASSERT_TRUE(Framed(windows));
  QWidget& wizard = windows.Make<QWidget>("Gene Duplications");
  KeepInFrontOf(wizard, &main);
  wizard.resize(380, 520);
  wizard.move(Area.topLeft());
  wizard.show();
  ASSERT_TRUE(Framed(windows));
  ASSERT_TRUE(WaitFor([&] { return ServerFrame(wizard).top() <= Area.top(); })) << ServerFrame(wizard).top();
  ASSERT_TRUE(Activated(wizard));
  QWidget& help = windows.Make<QWidget>("Help");
  help.resize(640, 560);
  ShowHelpWindow(help);
  ASSERT_TRUE(Framed(windows));
  EXPECT_TRUE(WaitFor([&] { return Area.contains(ServerFrame(help)); }))
      << ServerFrame(help).y() << " + " << ServerFrame(help).height();
}

// A window whose native window Qt makes anew while it is shown, as it does
// for a browser window (a caption page, a result page) once its web view is
// in place.
class TRemadeWindow final : public QMainWindow {
 public:
  using QMainWindow::QMainWindow;
  void MakeNativeWindowAnew() {
    destroy(true, true);
    create();
    show();
  }
};

// How a result window reaches the screen.
enum class TResultShow {
  Show,           // shown alone (the Sequence Data Explorer of data just read)
  ShowRaise,      // show and raise (a Tree Explorer)
  BringUp,        // show, raise and activate (a matrix window, a data explorer)
  BringUpRemade,  // the same, then its native window made anew (a browser page)
};

// What comes just before or after it.
enum class TResultAround {
  QuestionAtOnce,      // a question asked as it shows ("Compute branch lengths?")
  // the same as the run's progress window goes, the window manager giving
  // the keys to the main window before the question shows
  QuestionAsProgressGoes,
  ProgressClosed,      // the run's progress window, kept in front, closes first
  HandedOverQuestion,  // a handed-over file: the main window to the front, its question answered
};

struct TResultCase {
  const char* Title;
  TResultShow Show;
  TResultAround Around;
};

// Every result window comes up in front, whatever the window manager and
// whatever the question or progress window around it: the user sees it,
// and it has the keys where it asks for them, rather than finding it under
// the main window.
TEST_F(WindowOrderOnX11, AResultWindowComesUpInFrontOfTheMainWindow) {
  const TResultCase cases[] = {
      {"Tree Explorer", TResultShow::ShowRaise, TResultAround::QuestionAtOnce},
      {"Tree Explorer", TResultShow::ShowRaise, TResultAround::QuestionAsProgressGoes},
      {"Distance Data Explorer", TResultShow::BringUp, TResultAround::ProgressClosed},
      {"Caption", TResultShow::BringUpRemade, TResultAround::ProgressClosed},
      {"Sequence Data Explorer", TResultShow::BringUp, TResultAround::HandedOverQuestion},
      {"Sequence Data Explorer", TResultShow::Show, TResultAround::HandedOverQuestion},
  };
  for (const TResultCase& c : cases) {
    SCOPED_TRACE(c.Title);
    TWindows windows;
    QMainWindow& main = windows.Make("main");
    main.setGeometry(Area.left() + 10, Area.top() + 40, 800, 600);
    main.show();
    ASSERT_TRUE(Framed(windows));
    ASSERT_TRUE(Activated(main));
    auto& result = windows.Make<TRemadeWindow>(c.Title);
    result.setGeometry(Area.left() + 60, Area.top() + 80, 500, 400);
    const auto showResult = [&] {
      result.show();
      if (c.Show == TResultShow::Show) return;
      result.raise();
      if (c.Show != TResultShow::ShowRaise) result.activateWindow();
      if (c.Show == TResultShow::BringUpRemade) result.MakeNativeWindowAnew();
    };
    QDialog& question = windows.Make<QDialog>("Question", &main, Qt::Dialog);
    question.setModal(true);
    if (c.Around == TResultAround::QuestionAtOnce) {
      showResult();
      question.show();
    } else if (c.Around == TResultAround::QuestionAsProgressGoes) {
      QWidget& progress = windows.Make<QWidget>("Progress");
      SetStayInFront(progress, true);
      progress.show();
      ASSERT_TRUE(Framed(windows));
      ASSERT_TRUE(Activated(progress));
      progress.hide();
      // Mapped, it does not get the keys (twm gives none; openbox gives
      // none to a window shown without the user's word): the main window
      // gets them, after the show.
      result.setAttribute(Qt::WA_ShowWithoutActivating);
      showResult();
      ASSERT_TRUE(Activated(main));
      question.show();
    } else if (c.Around == TResultAround::ProgressClosed) {
      QWidget& progress = windows.Make<QWidget>("Progress");
      SetStayInFront(progress, true);
      progress.show();
      ASSERT_TRUE(Framed(windows));
      ASSERT_TRUE(WaitFor([&] { return Over(windows, progress, main); })) << Text(Stacking(windows));
      progress.hide();
    } else {
      main.raise();
      main.activateWindow();
      question.show();
    }
    if (c.Around != TResultAround::ProgressClosed) {
      ASSERT_TRUE(Framed(windows));
      ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == &question; }));
      question.hide();
    }
    // The front the closed window gives back is asked for first.
    if (c.Around != TResultAround::QuestionAtOnce && c.Around != TResultAround::QuestionAsProgressGoes) {
      SettleOnTheServer();
      showResult();
    }
    ASSERT_TRUE(Framed(windows));
    // A window shown alone is not given the keys: twm leaves them where
    // they were.
    const bool keys = c.Show != TResultShow::Show;
    EXPECT_TRUE(WaitFor([&] { return Over(windows, result, main) && (!keys || QApplication::activeWindow() == &result); }))
        << Text(Stacking(windows)) << "; active: "
        << (QApplication::activeWindow() ? QApplication::activeWindow()->windowTitle().toStdString() : "none");
  }
}

// A file handed over right after a window came up that the user has not
// visited (a run's Tree Explorer, shown and raised; the Sequence Data
// Explorer of the file just read, brought up with the keys, which may go
// back to the main window before the file's turn): the program comes
// forward with that window, the question about the file (a box of the main
// window, shown at once, before the X server has said where the keys went)
// stands over it, and once answered the window is in front with the keys,
// not the main window. Under twm the main window does not come over it
// while the question waits either.
TEST_F(WindowOrderOnX11, AWindowShownJustBeforeAHandedOverFilesQuestionIsInFrontOnceItIsAnswered) {
  struct TCase {
    const char* Title;
    bool Keys;        // brought up with the keys
    bool KeysToMain;  // then the main window given them
  };
  for (const TCase& c : {TCase{"Tree Explorer", false, false}, TCase{"Sequence Data Explorer", true, false},
                         TCase{"Sequence Data Explorer", true, true}}) {
    SCOPED_TRACE(std::string(c.Title) + (c.KeysToMain ? ", the keys back to the main window" : ""));
    TWindows windows;
    QMainWindow& main = windows.Make("main");
    main.setGeometry(Area.left() + 10, Area.top() + 40, 800, 600);
    main.show();
    ASSERT_TRUE(Framed(windows));
    ASSERT_TRUE(Activated(main));
    QMainWindow& result = windows.Make(c.Title);
    result.setGeometry(Area.left() + 60, Area.top() + 80, 500, 400);
    result.show();
    result.raise();
    if (c.Keys) result.activateWindow();
    ASSERT_TRUE(Framed(windows));
    ASSERT_TRUE(WaitFor([&] { return Over(windows, result, main); })) << Text(Stacking(windows));
    if (c.Keys) {
      ASSERT_TRUE(Activated(result));
    }
    if (c.KeysToMain) {
      ASSERT_TRUE(Activated(main));
    }
    SettleOnTheServer();
    // The second launch's file, its turn come; its question at once.
    BringProgramForward(main);
    QDialog& question = windows.Make<QDialog>("A file is already activated", &main, Qt::Dialog);
    question.setModal(true);
    question.show();
    ASSERT_TRUE(Framed(windows));
    ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == &question; }));
    SettleOnTheServer();
    if (test::XSessionWindowManager() == "twm") {
      EXPECT_TRUE(Over(windows, result, main)) << Text(Stacking(windows));
    }
    question.hide();
    EXPECT_TRUE(WaitFor([&] { return Over(windows, result, main) && QApplication::activeWindow() == &result; }))
        << Text(Stacking(windows)) << "; active: "
        << (QApplication::activeWindow() ? QApplication::activeWindow()->windowTitle().toStdString() : "none");
  }
}

// Waits until the keys are with no window of the program (twm hands them
// back to the screen as it takes in that the windows of the case before
// have gone, which may come after the program gave them to a window of the
// next case and take them from it).
void WaitForTheKeysWithTheScreen() {
  xcb_connection_t* c = Connection();
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  static_cast<void>(WaitFor(
      [&] {
        std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> focus(
            xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr), &std::free);
        return !focus || focus->focus == XCB_NONE || focus->focus == XCB_INPUT_FOCUS_POINTER_ROOT ||
               focus->focus == root;
      },
      2000));
}

// At start, a file named on the command line opens its window right after
// the main window shows, before the X server has said where the keys went
// (a trace in the Trace Editor; an alignment session in the Alignment
// Explorer, a child window of the main window), then the first-start
// question shows, a box of the main window; or the window comes while the
// question waits (the Tree Explorer of a Newick file read meanwhile). Once
// the question is answered the new window is in front with the keys, not
// the main window (which openbox brings up with its box); under twm the
// main window does not come over it while the question waits either.
TEST_F(WindowOrderOnX11, AWindowOpenedAtStartIsInFrontOnceTheFirstStartQuestionIsAnswered) {
  struct TCase {
    const char* Title;
    bool ChildOfMain;
    bool WhileTheQuestionWaits;
  };
  for (const TCase& c :
       {TCase{"TraceEditor (ABI01.abi)", false, false}, TCase{"Alignment Explorer (session.zas)", true, false},
        TCase{"TreeExplorer (mtCDNA.nwk)", false, true}}) {
    SCOPED_TRACE(c.Title);
    if (test::XSessionWindowManager() == "twm") WaitForTheKeysWithTheScreen();
    TWindows windows;
    QMainWindow& main = windows.Make("main");
    main.setGeometry(Area.left() + 10, Area.top() + 40, 800, 600);
    QMainWindow& opened = windows.Make(c.Title, c.ChildOfMain ? &main : nullptr);
    opened.setGeometry(Area.left() + 60, Area.top() + 80, 500, 400);
    QDialog& question = windows.Make<QDialog>("Data Collection Settings", &main, Qt::Dialog);
    question.setModal(true);
    question.setGeometry(Area.left() + 200, Area.top() + 150, 400, 300);
    main.show();
    if (!c.WhileTheQuestionWaits) opened.show();
    question.show();
    ASSERT_TRUE(Framed(windows));
    ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == &question; }));
    if (c.WhileTheQuestionWaits) {
      opened.show();
      ASSERT_TRUE(Framed(windows));
    }
    SettleOnTheServer();
    if (test::XSessionWindowManager() == "twm") {
      EXPECT_TRUE(Over(windows, opened, main)) << Text(Stacking(windows));
    }
    EXPECT_TRUE(WaitFor([&] { return Over(windows, question, opened); })) << Text(Stacking(windows));
    question.hide();
    EXPECT_TRUE(WaitFor([&] { return Over(windows, opened, main) && QApplication::activeWindow() == &opened; }))
        << Text(Stacking(windows)) << "; active: "
        << (QApplication::activeWindow() ? QApplication::activeWindow()->windowTitle().toStdString() : "none");
  }
}

// The workflow mode's editor and its catalogue (a tool of the editor, held
// over it), neither visited yet, then a file handed over: its question (a
// box of the main window, shown at once) answered, the catalogue has the
// front back and the editor stands over the main window with it (openbox
// brings the main window up with its box meanwhile).
TEST_F(WindowOrderOnX11, AWindowAndItsToolShownJustBeforeAHandedOverFilesQuestionAreInFrontOnceItIsAnswered) {
  TWindows windows;
  QMainWindow& main = windows.Make("main");
  main.setGeometry(Area.left() + 10, Area.top() + 40, 800, 600);
  main.show();
  ASSERT_TRUE(Framed(windows));
  ASSERT_TRUE(Activated(main));
  SettleOnTheServer();
  QMainWindow& editor = windows.Make("Workflow editor");
  editor.setGeometry(Area.left() + 40, Area.top() + 60, 700, 500);
  QMainWindow& catalogue = windows.Make("Catalogue");
  catalogue.setGeometry(Area.left() + 140, Area.top() + 100, 400, 300);
  editor.show();
  editor.raise();
  editor.activateWindow();
  catalogue.winId();
  HoldOver(catalogue, &editor);
  SetWindowRole(catalogue, TWindowRole::Tool, &editor);
  catalogue.show();
  catalogue.raise();
  catalogue.activateWindow();
  ASSERT_TRUE(Framed(windows));
  ASSERT_TRUE(WaitFor([&] { return Over(windows, catalogue, editor) && Over(windows, editor, main); }))
      << Text(Stacking(windows));
  ASSERT_TRUE(Activated(catalogue));
  SettleOnTheServer();
  // The second launch's file, its turn come; its question at once.
  BringProgramForward(main);
  QDialog& question = windows.Make<QDialog>("A file is already activated", &main, Qt::Dialog);
  question.setModal(true);
  question.show();
  ASSERT_TRUE(Framed(windows));
  ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == &question; }));
  SettleOnTheServer();
  question.hide();
  EXPECT_TRUE(WaitFor([&] {
    return Over(windows, catalogue, editor) && Over(windows, editor, main) &&
           QApplication::activeWindow() == &catalogue;
  })) << Text(Stacking(windows)) << "; active: "
      << (QApplication::activeWindow() ? QApplication::activeWindow()->windowTitle().toStdString() : "none");
}

// A quit from the main window asks each window with unsaved work in turn
// (two edited Trace Editor windows, both under the main window): each
// question, a box of the window it asks about, stands over that window,
// which has come up over the main window with it; the question stands
// under no window.
TEST_F(WindowOrderOnX11, AQuitsQuestionAboutAWindowStandsOverThatWindow) {
  TWindows windows;
  QMainWindow& main = windows.Make("main");
  main.setGeometry(Area.left() + 10, Area.top() + 40, 800, 600);
  QMainWindow& first = windows.Make("TraceEditor (one.abi)");
  first.setGeometry(Area.left() + 60, Area.top() + 80, 500, 300);
  QMainWindow& second = windows.Make("TraceEditor (two.abi)");
  second.setGeometry(Area.left() + 90, Area.top() + 120, 500, 300);
  for (QMainWindow* w : {&main, &first, &second}) {
    w->show();
    ASSERT_TRUE(Framed(windows));
    ASSERT_TRUE(Activated(*w));
  }
  // The user goes back to the main window and quits there.
  main.raise();
  ASSERT_TRUE(Activated(main));
  ASSERT_TRUE(WaitFor([&] { return Over(windows, main, first) && Over(windows, main, second); }))
      << Text(Stacking(windows));
  SettleOnTheServer();
  TQtDialogs dialogs;
  for (QMainWindow* asked : {&first, &second}) {
    SCOPED_TRACE(asked->windowTitle().toStdString());
    bool stood = false;
    std::string seen;
    test::TWhenModal<QMessageBox> answer([&](QMessageBox& Box) {
      // Where the box and the windows stand, the box's frame counted in.
      const auto order = [&] {
        std::vector<QWidget*> all = windows.All();
        all.push_back(&Box);
        return WindowSystemStacking(all);
      };
      stood = WaitFor([&] {
        const std::vector<QWidget*> o = order();
        const auto at = [&](const QWidget* w) { return std::find(o.begin(), o.end(), w) - o.begin(); };
        return o.size() == 4 && o.back() == &Box && at(asked) > at(&main);
      });
      for (const QWidget* w : order()) seen += (seen.empty() ? "" : " < ") + w->windowTitle().toStdString();
      Box.button(QMessageBox::No)->click();
    });
    const TDialogOwnerScope owner(asked);
    const TModalResult r = dialogs.MessageDlg("Closing Trace Editor. Do you wish to save the data to file?",
                                              TMsgDlgType::mtConfirmation, {mbYes, mbNo, mbCancel}, 0, "");
    EXPECT_TRUE(answer.Done());
    EXPECT_EQ(r, mrNo);
    EXPECT_TRUE(stood) << seen;
    SettleOnTheServer();
  }
}

}  // namespace
}  // namespace zova
