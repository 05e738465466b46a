// Where new windows open: wholly on the screen of the main window, cascaded
// from the last window of their kind, clear of the main window's menu bar.
#include "platform_qt/window_placement.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QWindow>
#include <memory>
#include <string>
#include <vector>

#include "window_stacking.h"

namespace zova {
namespace {

using test::Activate;
using test::Settle;
using test::TClickStacking;

struct TPlacementCase {
  const char* What;
  QRect Area, Frame, Previous, KeepClear;
  QRect Expected;
};

TEST(WindowPlacementRule, PlacesEachWindowOnTheScreenCascadedAndClearOfTheMenus) {
  const QRect screen(0, 0, 1600, 1000);
  const QRect strip(0, 0, 700, 60);  // the main window's title and menu bar
  const std::vector<TPlacementCase> cases = {
      {"fits: stays", screen, {100, 100, 800, 600}, {}, {}, {100, 100, 800, 600}},
      {"past the right and bottom edges", screen, {1200, 700, 800, 600}, {}, {}, {800, 400, 800, 600}},
      {"above and left of the screen", screen, {-50, -20, 400, 300}, {}, {}, {0, 0, 400, 300}},
      {"larger than the screen", screen, {300, 200, 1800, 1200}, {}, {}, {0, 0, 1600, 1000}},
      {"a second screen right of the first",
       {1600, 0, 1280, 1024},
       {100, 100, 600, 400},
       {},
       {},
       {1600, 100, 600, 400}},
      {"exactly where the previous one is",
       screen,
       {100, 100, 800, 600},
       {100, 100, 800, 600},
       {},
       {130, 130, 800, 600}},
      {"the cascade reaches the bottom", screen, {0, 0, 800, 600}, {700, 380, 800, 600}, {}, {0, 0, 800, 600}},
      {"as large as the screen, after one as large",
       screen,
       {0, 0, 1600, 1000},
       {0, 0, 1600, 1000},
       {},
       {30, 30, 1570, 970}},
      {"the previous one at the bottom right corner",
       screen,
       {0, 0, 1600, 1000},
       {1580, 980, 1600, 1000},
       {},
       {0, 0, 1600, 1000}},
      {"over the main menus", screen, {100, 20, 600, 400}, {}, strip, {100, 60, 600, 400}},
      {"beside the main menus", screen, {800, 20, 600, 400}, {}, strip, {800, 20, 600, 400}},
      {"too tall to pass below the menus", screen, {100, 0, 600, 960}, {}, strip, {100, 0, 600, 960}},
      {"pushed below the menus onto the previous one",
       screen,
       {0, 0, 1600, 400},
       {0, 60, 1600, 400},
       strip,
       {30, 90, 1570, 400}},
  };
  for (const TPlacementCase& c : cases) {
    TWindowPlacementInput in;
    in.Area = c.Area;
    in.Frame = c.Frame;
    in.Previous = c.Previous;
    in.KeepClear = c.KeepClear;
    const QRect placed = PlaceWindowFrame(in);
    EXPECT_EQ(placed, c.Expected) << c.What << ": got " << placed.x() << "," << placed.y() << " " << placed.width()
                                  << "x" << placed.height();
    EXPECT_TRUE(c.Area.contains(placed)) << c.What;
    if (!c.Previous.isNull()) {
      EXPECT_NE(placed.topLeft(), c.Previous.topLeft()) << c.What;
    }
  }
}

// A dialog that sizes itself when it is shown, as many do.
class TGrowsWhenShown : public QDialog {
 public:
  explicit TGrowsWhenShown(QSize Size) : FSize(Size) {}

 protected:
  void showEvent(QShowEvent* Event) override {
    QDialog::showEvent(Event);
    resize(FSize);
  }

 private:
  QSize FSize;
};

// A window that keeps itself on the screen whenever it is shown.
class TKeepsItselfOnScreen : public QMainWindow {
 protected:
  void showEvent(QShowEvent* Event) override {
    QMainWindow::showEvent(Event);
    KeepOnScreen(*this);
  }
};

class WindowPlacementTest : public ::testing::Test {
 protected:
  // The next test starts without the application-wide placement.
  void TearDown() override { delete FPlacement; }
  static QRect Area() { return QGuiApplication::primaryScreen()->availableGeometry(); }
  QPointer<QObject> FPlacement;
};

TEST_F(WindowPlacementTest, WindowsOfOneKindCascadeAndAnotherKindDoesNot) {
  const QRect area = Area();
  std::vector<std::unique_ptr<QMainWindow>> windows;
  for (int i = 0; i < 3; ++i) {
    windows.push_back(std::make_unique<QMainWindow>());
    windows.back()->resize(area.width() / 2, area.height() / 2);
    PlaceNewWindow(*windows.back());
    windows.back()->show();
  }
  EXPECT_EQ(windows[1]->pos() - windows[0]->pos(), QPoint(30, 30));
  EXPECT_EQ(windows[2]->pos() - windows[1]->pos(), QPoint(30, 30));
  for (const auto& w : windows) EXPECT_TRUE(area.contains(w->frameGeometry()));

  // A dialog is of another kind: it opens amid the screen, not in the cascade.
  QDialog dialog;
  dialog.resize(200, 100);
  PlaceNewWindow(dialog);
  dialog.show();
  EXPECT_EQ(dialog.frameGeometry().center(), area.center());

  // Placed after it sized itself: wider than the screen, it is shrunk onto it.
  TGrowsWhenShown grows(QSize(area.width() + 100, 150));
  grows.move(area.right() - 50, area.top());
  PlaceNewWindow(grows);
  grows.show();
  EXPECT_TRUE(area.contains(grows.frameGeometry()))
      << grows.frameGeometry().x() << "," << grows.frameGeometry().y() << " " << grows.frameGeometry().width();

  // Shown again, a window stays where the user put it.
  windows[0]->hide();
  windows[0]->move(area.left() + 5, area.top() + 7);
  windows[0]->show();
  PlaceNewWindow(*windows[0]);
  EXPECT_EQ(windows[0]->pos(), QPoint(area.left() + 5, area.top() + 7));
}

// A small dialog with a long title is widened so that the title is not cut.
TEST_F(WindowPlacementTest, ADialogIsAtLeastAsWideAsItsTitle) {
  QDialog dialog;
  dialog.setWindowTitle(QStringLiteral("Z12: Alignment Editor with a long title"));
  dialog.resize(80, 60);
  PlaceNewWindow(dialog);
  dialog.show();
  const int title = QFontMetrics(QApplication::font()).horizontalAdvance(dialog.windowTitle());
  EXPECT_GT(dialog.width(), title);
  EXPECT_TRUE(Area().contains(dialog.frameGeometry()));
}

// Qt hands X11 window managers the title followed by the application's
// name, and openbox draws it in bold beside its icon and three buttons: a
// dialog measured on its own title in the plain font showed "Z12: Align...".
TEST_F(WindowPlacementTest, ADialogHoldsTheTitleTheWindowManagerDraws) {
  const QString before = QGuiApplication::applicationDisplayName();
  QGuiApplication::setApplicationDisplayName(QStringLiteral("ZOVA12"));
  QDialog dialog;
  dialog.setWindowTitle(QStringLiteral("Z12: Alignment Editor"));
  dialog.resize(80, 60);
  PlaceNewWindow(dialog);
  dialog.show();
  QFont bold = QApplication::font();
  bold.setBold(true);
  const int drawn = QFontMetrics(bold).horizontalAdvance(QString::fromUtf8("Z12: Alignment Editor \u2014 ZOVA12"));
  // Openbox's window icon, iconify, maximise and close buttons and paddings.
  EXPECT_GE(dialog.width(), drawn + 100);
  QGuiApplication::setApplicationDisplayName(before);
}

// A main window that starts where it was saved stays there, start after
// start: each start used to move it down and right by a title bar's height.
TEST_F(WindowPlacementTest, AWindowWithARestoredPlaceStaysThereStartAfterStart) {
  const QRect area = Area();
  QRect saved(area.left() + 100, area.top() + 120, area.width() / 2, area.height() / 2);
  for (int start = 0; start < 3; ++start) {
    QMainWindow main;
    main.setGeometry(saved);
    FPlacement = InstallWindowPlacement(*qApp, &main);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    EXPECT_EQ(main.geometry(), saved) << "start " << start;
    saved = main.geometry();
    delete FPlacement;
  }
}

TEST_F(WindowPlacementTest, TheApplicationPlacesEveryWindowItShowsClearOfTheMainMenus) {
  const QRect area = Area();
  QMainWindow main;
  main.menuBar()->addMenu(QStringLiteral("&File"));
  main.setGeometry(area.left(), area.top(), area.width() / 2, area.height() / 3);
  FPlacement = InstallWindowPlacement(*qApp, &main);
  main.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
  const int menuBottom = main.menuBar()->mapToGlobal(QPoint(0, main.menuBar()->height())).y();

  // Nobody places it: over the main window, which puts it on the menus; it
  // goes below them.
  QWidget progress(nullptr, Qt::Window);
  progress.resize(area.width() / 4, area.height() / 3);
  progress.show();
  EXPECT_GE(progress.frameGeometry().top(), menuBottom);
  EXPECT_TRUE(area.contains(progress.frameGeometry()));

  // Asked to open half off the screen and larger than it: shrunk onto it.
  QDialog large;
  large.setGeometry(area.right() - 100, area.top() + 50, area.width() + 200, area.height() / 2);
  large.show();
  EXPECT_TRUE(area.contains(large.frameGeometry()))
      << large.frameGeometry().x() << "," << large.frameGeometry().y() << " " << large.width();
  EXPECT_EQ(large.frameGeometry().width(), area.width());

  // Popups are left alone.
  QWidget popup(nullptr, Qt::Popup);
  popup.setGeometry(area.right() - 10, area.top(), 100, 100);
  popup.show();
  EXPECT_EQ(popup.pos(), QPoint(area.right() - 10, area.top()));
}

// A window that keeps itself on the screen as it shows, as the data explorer
// does once grown to its rows, is placed all the same: over the main window,
// as a window nobody placed is.
TEST_F(WindowPlacementTest, AWindowThatKeepsItselfOnTheScreenIsPlacedAllTheSame) {
  const QRect area = Area();
  QWidget main(nullptr, Qt::Window);
  main.setGeometry(area.left() + area.width() / 4, area.top() + 60, area.width() / 2, area.height() / 2);
  FPlacement = InstallWindowPlacement(*qApp, &main);
  main.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
  TKeepsItselfOnScreen keeps;
  keeps.resize(area.width() / 4, area.height() / 4);
  keeps.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&keeps));
  EXPECT_EQ(keeps.frameGeometry().center(), main.frameGeometry().center())
      << keeps.frameGeometry().x() << "," << keeps.frameGeometry().y();
}

// A window placed beside its owner before its first show opens there: the
// cascade from the last shown window of its kind used to put it back over
// the owner (help asked from a dialog while a result page was shown).
TEST_F(WindowPlacementTest, AWindowPlacedBesideItsOwnerOpensThereNotInTheCascade) {
  const QRect area = Area();
  QMainWindow main;
  main.setGeometry(area.left(), area.top(), area.width() / 2, area.height() / 4);
  FPlacement = InstallWindowPlacement(*qApp, &main);
  main.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));

  QWidget earlier(nullptr, Qt::Window);  // a window of the kind shown before
  earlier.setGeometry(area.left() + 40, area.top() + area.height() / 3, area.width() / 3, area.height() / 3);
  earlier.show();
  QDialog owner;
  owner.setGeometry(area.left() + 20, area.top() + area.height() / 2, area.width() / 4, area.height() / 4);
  owner.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));

  QWidget beside(nullptr, Qt::Window);
  beside.resize(area.width() / 3, area.height() / 3);
  PlaceBeside(beside, owner);
  const QRect placed = beside.geometry();
  beside.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&beside));
  EXPECT_EQ(beside.geometry(), placed);
  EXPECT_FALSE(beside.frameGeometry().intersects(owner.frameGeometry()));
}

}  // namespace
}  // namespace zova

namespace zova {
namespace {

using test::Activate;
using test::Settle;
using test::TClickStacking;

// A tool window and the boxes it shows stay in front of the window that owns
// it: the window system stacks only the dialog kinds over their owner, and
// the tool keeps the buttons of a window of its own. A window already shown
// stays shown.
TEST(KeepInFrontOfOwner, AToolBecomesATransientWindowOfItsOwner) {
  TClickStacking stacking;
  QMainWindow owner;
  owner.setWindowTitle(QStringLiteral("owner"));
  owner.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
  auto* tool = new QMainWindow;
  tool->setWindowTitle(QStringLiteral("tool"));
  tool->show();
  KeepInFrontOfOwner(*tool, &owner);
  EXPECT_EQ(tool->parentWidget(), &owner);
  EXPECT_TRUE(tool->isWindow());
  EXPECT_TRUE(tool->isVisible());
  EXPECT_EQ(tool->windowType(), Qt::Dialog);
  for (Qt::WindowType button : {Qt::WindowMinimizeButtonHint, Qt::WindowMaximizeButtonHint, Qt::WindowCloseButtonHint})
    EXPECT_TRUE(tool->windowFlags().testFlag(button)) << button;
  ASSERT_NE(tool->windowHandle(), nullptr);
  EXPECT_EQ(tool->windowHandle()->transientParent(), owner.windowHandle());

  // Window managers that stack by the last click alone: each time the owner
  // becomes active, the tool and the box it shows come over it again.
  auto* box = new QDialog(tool);
  box->setWindowTitle(QStringLiteral("box"));
  box->show();
  using TOrder = std::vector<std::string>;
  ASSERT_TRUE(Activate(*tool));
  ASSERT_TRUE(Activate(owner));
  Settle();
  EXPECT_EQ(QApplication::activeWindow(), &owner);
  EXPECT_EQ(stacking.FromTheTop(), (TOrder{"box", "tool", "owner"}));
  // Made a tool twice, it still comes over its owner; the owner stays the active one.
  KeepInFrontOfOwner(*tool, &owner);
  ASSERT_TRUE(Activate(*box));
  ASSERT_TRUE(Activate(owner));
  Settle();
  EXPECT_EQ(QApplication::activeWindow(), &owner);
  EXPECT_EQ(stacking.FromTheTop(), (TOrder{"box", "tool", "owner"}));
  // A question the owner asks while the tool is up comes back over the
  // tool when the owner becomes active again (the pointer over the owner
  // under twm): raising the tool alone hid it.
  {
    QDialog question(&owner);
    question.setWindowTitle(QStringLiteral("owner's question"));
    question.setModal(true);
    question.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&question));
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(&owner, &activate);
    Settle();
    EXPECT_EQ(stacking.Top(), "owner's question");
  }
  Settle();  // the answered question gives the front back to the owner
  // Hidden, it stays hidden, and nothing of it comes over the owner.
  tool->hide();
  ASSERT_TRUE(Activate(*box));
  ASSERT_TRUE(Activate(owner));
  Settle();
  EXPECT_FALSE(tool->isVisible());
  EXPECT_EQ(stacking.Top(), "owner");
  delete tool;
}

// A window of its own that belongs to the main window opens below the main
// window's menu and tool bars, hiding none of its commands, and shrinks to
// stay on the screen.
TEST(KeepClearOfOwnerBars, TheWindowOpensBelowTheOwnersToolBar) {
  QMainWindow owner;
  owner.menuBar()->addMenu(QStringLiteral("File"));
  owner.addToolBar(QStringLiteral("Tools"))->addAction(QStringLiteral("Clocks"));
  // A tool bar along the bottom is not in the way.
  owner.addToolBar(Qt::BottomToolBarArea, new QToolBar(QStringLiteral("Help")));
  owner.findChildren<QToolBar*>().back()->addAction(QStringLiteral("Examples"));
  owner.setGeometry(40, 40, 900, 500);
  owner.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
  const QToolBar* bar = owner.findChild<QToolBar*>();
  ASSERT_TRUE(bar);
  const int barBottom = bar->mapToGlobal(QPoint(0, bar->height() - 1)).y();
  QMainWindow window;
  window.setGeometry(60, 45, 600, 400);
  KeepClearOfOwnerBars(window, &owner);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  Settle();
  EXPECT_GT(window.frameGeometry().top(), barBottom);
  EXPECT_LT(window.frameGeometry().top(), barBottom + 40) << "just below the top bars";
  EXPECT_EQ(window.height(), 400);
  const QRect area = window.screen()->availableGeometry();
  EXPECT_TRUE(area.contains(window.frameGeometry()));
  // Where the user moves it later, it stays.
  window.move(60, 45);
  Settle();
  EXPECT_EQ(window.pos(), QPoint(60, 45));
}

// An editor beside its wizard: right where it fits, else left; where only
// the pair fits the width, the wizard moves to the left edge; else against
// the roomier edge; never off the area. A help window beside the dialog it
// was asked from may narrow to stand clear of it.
TEST(WindowPlacementRule, AWindowGoesBesideItsOwnerWhereTheAreaAllows) {
  const QRect area(0, 0, 1600, 1000);
  struct TCase {
    const char* Name;
    QRect Area, Owner;
    QSize Size;
    int MinWidth;
    QRect WantWindow;
    QPoint WantOwner;
    bool OwnerStays = false;
  };
  const TCase cases[] = {
      {"room on the right", area, QRect(100, 50, 420, 570), QSize(970, 780), 0, QRect(520, 50, 970, 780),
       QPoint(100, 50)},
      {"room only on the left", area, QRect(1100, 50, 420, 570), QSize(970, 780), 0, QRect(130, 50, 970, 780),
       QPoint(1100, 50)},
      {"room for the pair only", area, QRect(385, 100, 420, 570), QSize(970, 780), 0, QRect(420, 100, 970, 780),
       QPoint(0, 100)},
      {"no room, more on the right", area, QRect(300, 50, 420, 570), QSize(1300, 780), 0, QRect(300, 50, 1300, 780),
       QPoint(300, 50)},
      {"no room, more on the left", area, QRect(900, 50, 420, 570), QSize(1300, 780), 0, QRect(0, 50, 1300, 780),
       QPoint(900, 50)},
      {"owner low on the screen", area, QRect(100, 600, 420, 570), QSize(970, 780), 0, QRect(520, 220, 970, 780),
       QPoint(100, 600)},
      {"wider than the area", area, QRect(100, 50, 420, 570), QSize(1800, 780), 0, QRect(0, 50, 1600, 780),
       QPoint(100, 50)},
      {"narrowed to the room on the right", area, QRect(500, 100, 500, 300), QSize(1325, 515), 480,
       QRect(1000, 100, 600, 515), QPoint(500, 100)},
      {"narrowed beside the owner moved to the left edge", QRect(0, 0, 1280, 800), QRect(385, 70, 420, 570),
       QSize(1325, 515), 480, QRect(420, 70, 860, 515), QPoint(0, 70)},
      {"too little room even narrowed", QRect(0, 0, 800, 600), QRect(175, 100, 450, 200), QSize(400, 420), 400,
       QRect(400, 100, 400, 420), QPoint(175, 100)},
      // The owner stays (a question, a progress window): the window takes the
      // room beside it, narrowed, or covers as little of it as it can.
      {"owner stays, narrowed to the room on the right", area, QRect(385, 100, 420, 570), QSize(970, 780), 480,
       QRect(805, 100, 795, 780), QPoint(385, 100), true},
      {"owner stays, too little room even narrowed", QRect(0, 0, 1280, 800), QRect(385, 70, 420, 570), QSize(1000, 515),
       480, QRect(280, 70, 1000, 515), QPoint(385, 70), true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TBesidePlacement placed = PlaceBesideFrame(c.Area, c.Owner, c.Size, c.MinWidth, c.OwnerStays);
    EXPECT_EQ(placed.Window, c.WantWindow);
    EXPECT_EQ(placed.Owner.topLeft(), c.WantOwner);
    EXPECT_EQ(placed.Owner.size(), c.Owner.size());
    EXPECT_TRUE(c.Area.contains(placed.Window));
    // Where the pair fits the width (narrowed as far as allowed) they do not overlap.
    const int least = c.MinWidth > 0 ? std::min(c.MinWidth, c.Size.width()) : c.Size.width();
    if (c.Owner.width() + least <= c.Area.width() && !c.OwnerStays) {
      EXPECT_FALSE(placed.Window.intersects(placed.Owner));
    }
  }
}

// A window kept in front of another is its transient once shown, and is
// not its child: freeing the owner leaves it to whoever holds it.
TEST(WindowOwner, AWindowKeptInFrontOfTheMainWindowIsItsTransientAndNotItsChild) {
  auto main = std::make_unique<QMainWindow>();
  main->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
  QWidget wizard(nullptr, Qt::Window);
  KeepInFrontOf(wizard, main.get());
  wizard.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&wizard));
  ASSERT_NE(wizard.windowHandle(), nullptr);
  EXPECT_EQ(wizard.windowHandle()->transientParent(), main->windowHandle());
  // Only a dialog window is kept in front by X11 window managers.
  EXPECT_EQ(wizard.windowType(), Qt::Dialog);
  EXPECT_TRUE(wizard.windowFlags().testFlag(Qt::WindowCloseButtonHint));
  EXPECT_EQ(wizard.parentWidget(), nullptr);
  // Hidden and shown again it stays so.
  wizard.hide();
  wizard.show();
  EXPECT_EQ(wizard.windowHandle()->transientParent(), main->windowHandle());
  // Back over the main window when that becomes active, whatever the window manager.
  {
    TClickStacking stacking;
    main->raise();
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(main.get(), &activate);
    Settle();
    EXPECT_TRUE(stacking.Over(wizard, *main));
  }
  main.reset();
  EXPECT_TRUE(wizard.isVisible());
}

}  // namespace
}  // namespace zova
