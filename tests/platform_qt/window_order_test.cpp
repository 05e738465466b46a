// Which window ends on top: the program's windows put up together, in every
// order, in a twm-like stacking (tests/window_stacking.h), then clicked one
// by one. The pairs each test expects are written out by hand from what the
// user must see: a tool over the window it serves, a wizard over its owner,
// help over the window it was asked from, a ticked progress window over the
// windows the user views and the help asked from those, a question over
// everything it blocks.
#include "platform_qt/window_order.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <algorithm>
#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform_qt/qt_dialogs.h"
#include "platform_qt/stay_in_front.h"
#include "platform_qt/window_placement.h"
#include "when_modal.h"
#include "window_stacking.h"

namespace zova {
namespace {

using test::Activate;
using test::Settle;
using test::TClickStacking;
using TPairs = std::vector<std::pair<std::string, std::string>>;  // {upper, lower} by title

// The windows of one session, freed in the reverse of their making (a tool
// goes with its owner).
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
  // A modal dialog, not shown yet.
  QDialog& Question(const char* Title, QWidget* Owner = nullptr) {
    QDialog& d = Make<QDialog>(Title, Owner, Qt::Dialog);
    d.setModal(true);
    return d;
  }
  QWidget* Named(const std::string& Title) const {
    for (const QPointer<QWidget>& w : FAll)
      if (w && w->windowTitle().toStdString() == Title) return w;
    return nullptr;
  }
  std::vector<QWidget*> Shown() const {
    std::vector<QWidget*> shown;
    for (const QPointer<QWidget>& w : FAll)
      if (w && w->isVisible()) shown.push_back(w);
    return shown;
  }

 private:
  std::vector<QPointer<QWidget>> FAll;
};

// The windows the pairs keep over Front, and over those.
std::set<std::string> KeptOver(const std::string& Front, const TPairs& Pairs) {
  std::set<std::string> over;
  std::vector<std::string> todo{Front};
  while (!todo.empty()) {
    const std::string lower = todo.back();
    todo.pop_back();
    for (const auto& [u, l] : Pairs)
      if (l == lower && u != Front && over.insert(u).second) todo.push_back(u);
  }
  return over;
}

// While it lives, the keeper reads the order on the screen from Model, as
// it reads the window system's.
struct TToldOrder {
  explicit TToldOrder(TClickStacking& Model)
      : Previous(SetWindowStackingSource([&Model](const std::vector<QWidget*>& Shown) { return Model.Order(Shown); })) {
  }
  ~TToldOrder() { SetWindowStackingSource(std::move(Previous)); }
  TToldOrder(const TToldOrder&) = delete;
  TToldOrder& operator=(const TToldOrder&) = delete;
  TWindowStackingSource Previous;
};

// The window manager raises Window on its own and says so only as the
// window system does, by the stacking it tells (a click on Window's title
// bar under twm; openbox's raise of a window it activates).
void RaisedByTheWindowManager(TClickStacking& Stacking, QWidget& Window) {
  Stacking.RaisedByWindowManager(Window);
  NoteWindowSystemRestack(Window);
}

// Every pair of shown windows stands as expected, and Front, the window
// that just came to the front, stands over every shown window not kept over it.
::testing::AssertionResult StandsAsExpected(const TClickStacking& Stacking, const TWindows& Windows,
                                            const std::string& Front, const TPairs& Pairs) {
  const std::string order = [&] {
    std::string s;
    for (const std::string& n : Stacking.FromTheTop()) s += (s.empty() ? "" : " / ") + n;
    return s;
  }();
  for (const auto& [u, l] : Pairs) {
    const QWidget* upper = Windows.Named(u);
    const QWidget* lower = Windows.Named(l);
    if (!upper || !lower || !upper->isVisible() || !lower->isVisible()) continue;
    if (!Stacking.Over(*upper, *lower))
      return ::testing::AssertionFailure() << u << " is not over " << l << " (from the top: " << order << ")";
  }
  const QWidget* front = Windows.Named(Front);
  const std::set<std::string> keptOver = KeptOver(Front, Pairs);
  for (const QWidget* w : Windows.Shown()) {
    const std::string name = TClickStacking::NameOf(*w);
    if (w == front || keptOver.count(name)) continue;
    if (!Stacking.Over(*front, *w))
      return ::testing::AssertionFailure() << name << " came over " << Front << " (from the top: " << order << ")";
  }
  return ::testing::AssertionSuccess();
}

// Main window, a data explorer, the tumour window (a tool of the main
// window), a time-tree wizard, a progress window ticked Stay in Front and
// the help the wizard asked for: shown in each of the 720 orders, then each
// clicked in turn.
TEST(WindowOrder, EveryWindowStandsWhereItBelongsInEveryOrderOfShowingAndClicking) {
  std::vector<std::string> titles = {"main", "Sequence Data Explorer", "Tumivar", "EP wizard", "Progress", "Help"};
  const TPairs fixed = {{"Tumivar", "main"},
                        {"EP wizard", "main"},
                        {"Help", "EP wizard"},
                        {"Progress", "main"},
                        {"Progress", "Sequence Data Explorer"},
                        {"Progress", "Tumivar"},
                        {"Progress", "EP wizard"},
                        {"Progress", "Help"}};
  std::sort(titles.begin(), titles.end());
  int orders = 0;
  do {
    const std::string shownOrder = [&] {
      std::string s;
      for (const std::string& t : titles) s += t + ", ";
      return s;
    }();
    SCOPED_TRACE("shown: " + shownOrder);
    TClickStacking stacking;
    TWindows windows;
    QMainWindow& main = windows.Make("main");
    windows.Make("Sequence Data Explorer");
    KeepInFrontOfOwner(windows.Make("Tumivar"), &main);
    QWidget& wizard = windows.Make<QWidget>("EP wizard");
    KeepInFrontOf(wizard, &main);
    SetStayInFront(windows.Make<QWidget>("Progress"), true);
    SetWindowRole(windows.Make("Help"), TWindowRole::Help, &wizard);
    TPairs pairs = fixed;
    for (const std::string& title : titles) {
      // A window that shows while the user works in the wizard (its data
      // explorer) is shown over by it, until the user clicks that window.
      if (title == "Sequence Data Explorer" && QApplication::activeWindow() == &wizard)
        pairs.emplace_back("EP wizard", title);
      windows.Named(title)->show();
      Settle();
      ASSERT_TRUE(StandsAsExpected(stacking, windows, title, pairs)) << "after showing " << title;
    }
    for (const char* title : {"main", "Sequence Data Explorer", "Tumivar", "EP wizard", "Progress", "Help"}) {
      ASSERT_TRUE(Activate(*windows.Named(title)));
      std::erase(pairs, std::pair<std::string, std::string>("EP wizard", "Sequence Data Explorer"));
      Settle();
      ASSERT_TRUE(StandsAsExpected(stacking, windows, title, pairs)) << "after clicking " << title;
    }
    ++orders;
  } while (std::next_permutation(titles.begin(), titles.end()));
  EXPECT_EQ(orders, 720);
}

// A button that counts the clicks that reach it.
QPushButton& CountingButton(QWidget& Window, int& Clicks) {
  auto* layout = new QVBoxLayout(&Window);
  auto* button = new QPushButton(QStringLiteral("Next topic"), &Window);
  layout->addWidget(button);
  QObject::connect(button, &QPushButton::clicked, [&Clicks] { ++Clicks; });
  return *button;
}

// Answers a question of the main window that has the keys: it stands on top,
// and a window manager that does not bring a box's whole family up with it
// (twm) keeps Window over the main window while it waits.
void AnswerTheQuestion(const TClickStacking& Stacking, QDialog& Question, QPushButton& Answer, const int& Answers,
                       const QWidget& Window, const QWidget& Main, bool Openbox) {
  Settle();
  EXPECT_EQ(Stacking.Top(), Question.windowTitle().toStdString());
  if (!Openbox) {
    EXPECT_TRUE(Stacking.Over(Window, Main)) << Stacking.Top();
  }
  const int before = Answers;
  test::ClickAsTheUser(Answer);
  ASSERT_EQ(Answers, before + 1);
  Question.hide();
  Settle();
}
// The quit question waits while a run ends: the windows that open meanwhile
// (a result window, another run's progress window) and the windows clicked
// meanwhile never come over it; the help asked from it stands over it,
// beside it, and takes clicks while the question waits; the question's own
// buttons still take clicks.
TEST(WindowOrder, AQuestionStaysOverWhatItBlocksAndItsHelpIsUsableBesideIt) {
  std::vector<std::string> late = {"Help", "Progress 2", "Tree Explorer"};
  int orders = 0;
  do {
    SCOPED_TRACE("opened meanwhile: " + late[0] + ", " + late[1] + ", " + late[2]);
    TClickStacking stacking;
    TWindows windows;
    QMainWindow& main = windows.Make("main");
    KeepInFrontOfOwner(windows.Make("Tumivar"), &main);
    QWidget& progress = windows.Make<QWidget>("Progress");
    SetStayInFront(progress, true);
    for (const char* t : {"main", "Tumivar", "Progress"}) windows.Named(t)->show();
    Settle();
    QDialog& question = windows.Make<QDialog>("Are you sure you want to close ZOVA?", &main, Qt::Dialog);
    int answers = 0;
    QPushButton& no = CountingButton(question, answers);
    question.setWindowModality(Qt::ApplicationModal);
    question.show();
    Settle();
    ASSERT_EQ(QApplication::activeModalWidget(), &question);
    QWidget& help = windows.Make<QWidget>("Help");
    int helpClicks = 0;
    QPushButton& link = CountingButton(help, helpClicks);
    help.resize(1325, 515);
    const TPairs pairs = {{"Progress", "main"},
                          {"Progress", "Tumivar"},
                          {"Progress", "Tree Explorer"},
                          {"Progress 2", "main"},
                          {"Progress 2", "Tumivar"},
                          {"Progress 2", "Tree Explorer"},
                          {"Are you sure you want to close ZOVA?", "main"},
                          {"Are you sure you want to close ZOVA?", "Tumivar"},
                          {"Are you sure you want to close ZOVA?", "Progress"},
                          {"Are you sure you want to close ZOVA?", "Tree Explorer"},
                          {"Are you sure you want to close ZOVA?", "Progress 2"},
                          {"Help", "Are you sure you want to close ZOVA?"}};
    for (const std::string& title : late) {
      if (title == "Help") {
        ShowHelpWindow(help);
      } else {
        QWidget& w = windows.Make<QWidget>(title.c_str());
        if (title == "Progress 2") SetStayInFront(w, true);
        w.show();
      }
      Settle();
      ASSERT_TRUE(StandsAsExpected(stacking, windows, title, pairs)) << "after " << title;
    }
    // Clicked (under twm a click on a title bar raises the window), each
    // window the question blocks goes back under it.
    for (const char* title : {"main", "Tumivar", "Tree Explorer", "Progress", "Progress 2"}) {
      QWidget* w = windows.Named(title);
      w->raise();
      w->activateWindow();
      Settle();
      ASSERT_EQ(stacking.FromTheTop()[0], "Help") << "after clicking " << title;
      ASSERT_EQ(stacking.FromTheTop()[1], "Are you sure you want to close ZOVA?") << "after clicking " << title;
    }
    // Beside the question, hiding none of it, and both take clicks.
    EXPECT_FALSE(help.frameGeometry().intersects(question.frameGeometry()))
        << help.frameGeometry().x() << "," << help.frameGeometry().y() << " " << help.frameGeometry().width() << "x"
        << help.frameGeometry().height() << " beside " << question.frameGeometry().x() << ","
        << question.frameGeometry().y() << " " << question.frameGeometry().width();
    EXPECT_TRUE(help.screen()->availableGeometry().contains(help.frameGeometry()));
    test::ClickAsTheUser(link);
    test::ClickAsTheUser(no);
    EXPECT_EQ(helpClicks, 1);
    EXPECT_EQ(answers, 1);
    // Clicked, the question comes back to the front with its help over it.
    ASSERT_TRUE(Activate(question));
    Settle();
    EXPECT_EQ(stacking.Top(), "Help");
    question.hide();
    ++orders;
  } while (std::next_permutation(late.begin(), late.end()));
  EXPECT_EQ(orders, 6);
}

// A first-start question is open when the window of a file named at start
// shows: the question comes back to the front and takes the keys again (the
// window cannot be used before the answer); a modal question opened
// meanwhile (the file's own) takes the answer first and stays in front.
TEST(WindowOrder, AModalBoxIsActiveAgainAfterAnotherWindowShows) {
  InstallWindowOrder();  // as the program does at start
  TClickStacking stacking;
  TWindows windows;
  QDialog& box = windows.Question("Question");
  ASSERT_TRUE(test::ShowActive(box));
  QWidget& late = windows.Make<QWidget>("A file's window");
  late.show();
  late.activateWindow();
  Settle();
  EXPECT_EQ(QApplication::activeWindow(), &box);
  EXPECT_EQ(stacking.Top(), "Question");
  QDialog& question = windows.Question("How would you like to open this file?");
  ASSERT_TRUE(test::ShowActive(question));
  Settle();
  EXPECT_EQ(QApplication::activeWindow(), &question);
  EXPECT_EQ(stacking.Top(), "How would you like to open this file?");
  question.hide();
  box.hide();
  // Answered, it leaves other windows alone.
  QWidget& later = windows.Make<QWidget>("later");
  ASSERT_TRUE(test::ShowActive(later));
  Settle();
  EXPECT_EQ(QApplication::activeWindow(), &later);
  EXPECT_EQ(stacking.Top(), "later");
}

// A wizard the user works in when another window of the program shows (a
// Sequence Data Explorer for the file it read) comes back in front of it,
// and leaves that window active; a click on that window later brings it to
// the front.
TEST(WindowOrder, AWizardComesBackOverAWindowShownWhileTheUserWorksInIt) {
  TClickStacking stacking;
  TWindows windows;
  QWidget& owner = windows.Make<QWidget>("Tree Explorer");
  owner.show();
  QWidget& wizard = windows.Make<QWidget>("Gene Duplications");
  SetWindowRole(wizard, TWindowRole::Wizard, &owner);
  ASSERT_TRUE(test::ShowActive(wizard));
  QWidget& explorer = windows.Make<QWidget>("Sequence Data Explorer");
  ASSERT_TRUE(test::ShowActive(explorer));
  Settle();
  EXPECT_EQ(stacking.Top(), "Gene Duplications");
  EXPECT_EQ(QApplication::activeWindow(), &explorer);
  explorer.raise();
  ASSERT_TRUE(Activate(explorer));
  Settle();
  EXPECT_EQ(stacking.Top(), "Sequence Data Explorer");
  // Opened from the owner, a window is not shown over by the wizard.
  ASSERT_TRUE(Activate(owner));
  windows.Make<QWidget>("Tree Explorer 2").show();
  Settle();
  EXPECT_EQ(stacking.Top(), "Tree Explorer 2");
}

// Two files handed to the running copy in quick succession: the first opens
// the modal Input Data dialog, the second brings the main window to the
// front (raised and activated) and asks whether to use another file,
// answered No. The dialog must not stay under the main window it blocks.
TEST(WindowOrder, AModalDialogIsNeverLeftUnderTheWindowItBlocks) {
  InstallWindowOrder();  // as the program does at start
  TClickStacking stacking;
  TWindows windows;
  QMainWindow& main = windows.Make("main");
  ASSERT_TRUE(test::ShowActive(main));
  QDialog& input = windows.Question("Input Data", &main);
  ASSERT_TRUE(test::ShowActive(input));
  Settle();
  // The second file: the main window to the front.
  main.raise();
  main.activateWindow();
  Settle();
  EXPECT_EQ(stacking.Top(), "Input Data");
  {
    QDialog box(&main);  // a box lives on its asker's stack
    box.setWindowTitle(QStringLiteral("Confirm"));
    box.setModal(true);
    ASSERT_TRUE(test::ShowActive(box));
    Settle();
    EXPECT_EQ(stacking.Top(), "Confirm");
    box.hide();  // "No"
  }
  Settle();
  EXPECT_EQ(stacking.FromTheTop(), (std::vector<std::string>{"Input Data", "main"}));
  EXPECT_EQ(QApplication::activeWindow(), &input);
}

// The user works in a wizard beside a data explorer and closes the help the
// wizard opened; the window manager then hands the keys to the window under
// the pointer (twm), the explorer, and raises it (openbox's fall-back). The
// front goes back to the wizard, whose Execute the user clicks next; the
// same after a dialog opened from the wizard (the taxa dialog) is saved.
TEST(WindowOrder, AClosedHelpOrDialogGivesTheFrontBackToTheWindowItCameFrom) {
  TClickStacking stacking;
  TWindows windows;
  QMainWindow& main = windows.Make("main");
  main.show();
  QMainWindow& explorer = windows.Make("Sequence Data Explorer");
  explorer.show();
  QWidget& wizard = windows.Make<QWidget>("EP wizard");
  KeepInFrontOf(wizard, &main);
  ASSERT_TRUE(test::ShowActive(wizard));
  Settle();
  QWidget& help = windows.Make<QWidget>("Help");
  ShowHelpWindow(help);
  Settle();
  ASSERT_EQ(stacking.Top(), "Help");
  QDialog& taxa = windows.Question("Select/Edit Taxa", &main);
  for (QWidget* closed : std::initializer_list<QWidget*>{&help, &taxa}) {
    SCOPED_TRACE(closed->windowTitle().toStdString());
    if (closed == &taxa) {
      ASSERT_TRUE(Activate(wizard));
      ASSERT_TRUE(test::ShowActive(taxa));
      Settle();
    }
    ASSERT_TRUE(Activate(*closed));
    closed->hide();
    explorer.raise();
    explorer.activateWindow();
    Settle();
    EXPECT_EQ(stacking.Top(), "EP wizard");
    EXPECT_EQ(QApplication::activeWindow(), &wizard);
  }
  // Under twm the keys follow the pointer: the click on the wizard's Browse
  // comes while the explorer the pointer crossed still has them, and the
  // file dialog opens over the explorer.
  ASSERT_TRUE(Activate(explorer));
  Settle();
  QTest::mouseClick(&wizard, Qt::LeftButton);
  QDialog& files = windows.Question("Please select the newick tree file to load", &explorer);
  ASSERT_TRUE(test::ShowActive(files));
  Settle();
  files.hide();
  Settle();
  EXPECT_EQ(stacking.Top(), "EP wizard");
  EXPECT_EQ(QApplication::activeWindow(), &wizard);
}

// Under twm the pointer entering the main window gives it the keys (the
// ticked progress window comes back over it), and a click on its title bar
// then raises it, without a word to the program: the progress window came
// to stand under it, its Stop hidden. Where the window system tells the
// order on the screen, the pointer moving into the main window brings the
// progress window back over it; and a window already standing where the
// rules want it is not raised (over another program's windows).
TEST(WindowOrder, AWindowTheWindowManagerRaisedOverAWindowKeptInFrontGoesBackUnderIt) {
  TClickStacking stacking;
  // The window system tells the order on the screen: here, the model's.
  TToldOrder told(stacking);
  TWindows windows;
  QMainWindow& main = windows.Make("main");
  main.show();
  QWidget& progress = windows.Make<QWidget>("Progress");
  SetStayInFront(progress, true);
  progress.show();
  Settle();
  ASSERT_TRUE(Activate(main));
  Settle();
  ASSERT_EQ(stacking.Top(), "Progress");
  test::TEventCount raises(progress, QEvent::ZOrderChange);
  // The pointer moves about the main window with the progress window over it: nothing moves.
  QEvent enter(QEvent::Enter);
  QCoreApplication::sendEvent(&main, &enter);
  Settle();
  EXPECT_EQ(raises.Count, 0);
  // A click on the main window's title bar.
  stacking.RaisedByWindowManager(main);
  ASSERT_EQ(stacking.Top(), "main");
  QCoreApplication::sendEvent(&main, &enter);
  Settle();
  EXPECT_EQ(stacking.Top(), "Progress");
  EXPECT_EQ(raises.Count, 1);
}

// The quit question answered No: the Tree Explorer of the bootstrap that
// ended meanwhile stays in view; the main window the question came from is
// not raised over it.
TEST(WindowOrder, AWindowShownWhileAQuestionWaitedStaysInViewOnceItIsAnswered) {
  InstallWindowOrder();  // as the program does at start
  TClickStacking stacking;
  TWindows windows;
  QMainWindow& main = windows.Make("main");
  ASSERT_TRUE(test::ShowActive(main));
  QDialog& question = windows.Question("Closing ZOVA", &main);
  ASSERT_TRUE(test::ShowActive(question));
  Settle();
  windows.Make("Tree Explorer").show();
  Settle();
  ASSERT_EQ(stacking.Top(), "Closing ZOVA");
  question.hide();
  Settle();
  EXPECT_EQ(stacking.FromTheTop(), (std::vector<std::string>{"Tree Explorer", "main"}));
}

// A window whose native window Qt makes anew while it is shown, as it does
// for a help window once its web page view is in place.
class TRemadeWindow final : public QWidget {
 public:
  void MakeNativeWindowAnew() {
    destroy(true, true);
    create();
    show();
  }
};

// Help asked from a modal dialog stays usable beside it after Qt has made
// its native window anew: the hold over the dialog goes with the new one.
// A first start with a file: the data collection question waits while Input
// Data, opened after it, is answered. Help asked from Input Data belongs to
// that dialog, which the earlier question does not block: it stays over the
// question, and usable.
TEST(WindowOrder, HelpOfAModalDialogOpenedAfterAnotherStaysOverTheEarlierOne) {
  InstallWindowOrder();  // as the program does at start
  TClickStacking stacking;
  TWindows windows;
  QMainWindow& main = windows.Make("main");
  ASSERT_TRUE(test::ShowActive(main));
  QDialog& collection = windows.Question("Data Collection Settings", &main);
  ASSERT_TRUE(test::ShowActive(collection));
  QDialog& input = windows.Question("Input Data", &main);
  ASSERT_TRUE(test::ShowActive(input));
  Settle();
  QWidget& help = windows.Make<QWidget>("Help");
  int clicks = 0;
  QPushButton& link = CountingButton(help, clicks);
  ShowHelpWindow(help);
  Settle();
  EXPECT_EQ(stacking.Top(), "Help");
  test::ClickAsTheUser(link);
  Settle();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(stacking.Top(), "Help");
  input.hide();
  collection.hide();
}

TEST(WindowOrder, HelpAskedFromAModalDialogStaysUsableWhenItsNativeWindowIsMadeAnew) {
  TWindows windows;
  QDialog& dialog = windows.Question("Analysis Preferences");
  ASSERT_TRUE(test::ShowActive(dialog));
  TRemadeWindow help;
  help.setWindowTitle(QStringLiteral("Help"));
  int clicks = 0;
  QPushButton& link = CountingButton(help, clicks);
  ShowHelpWindow(help);
  Settle();
  test::ClickAsTheUser(link);
  ASSERT_EQ(clicks, 1);
  help.MakeNativeWindowAnew();
  Settle();
  test::ClickAsTheUser(link);
  EXPECT_EQ(clicks, 2);
  dialog.hide();
}

// The help window shown again for another topic takes its help size where
// it stands: lower on the screen, its bottom ran past the screen's edge.
// Wherever it stood, asked from a plain window or from a dialog, it comes
// back whole on the screen.
TEST(WindowOrder, HelpShownAgainStaysWholeOnTheScreen) {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  for (const bool fromDialog : {false, true}) {
    SCOPED_TRACE(fromDialog ? "from a dialog" : "from a plain window");
    TWindows windows;
    QMainWindow& main = windows.Make("main");
    main.setGeometry(area.left() + 10, area.top() + 40, 300, 200);
    ASSERT_TRUE(test::ShowActive(main));
    QWidget& help = windows.Make<QWidget>("Help");
    help.resize(area.width() / 3, area.height() / 3);
    ShowHelpWindow(help);
    Settle();
    ASSERT_TRUE(Activate(main));
    QDialog* dialog = nullptr;
    if (fromDialog) {
      dialog = &windows.Make<QDialog>("Options", &main, Qt::Dialog);
      dialog->setGeometry(area.left() + 10, area.top() + 40, 200, 150);
      ASSERT_TRUE(test::ShowActive(*dialog));
    }
    help.move(area.right() - help.width() - 20, area.bottom() - help.height() - 20);
    help.resize(help.width(), area.height() * 7 / 10);
    ShowHelpWindow(help);
    Settle();
    EXPECT_TRUE(area.contains(help.frameGeometry()))
        << help.frameGeometry().y() << " + " << help.frameGeometry().height();
    if (dialog) dialog->hide();
  }
}

// Help beside a dialog near the screen's right edge, narrowed to fit there,
// shown again for the dialog's own page at its help size: whole on the
// screen, and still beside the dialog, not over it.
TEST(WindowOrder, HelpShownAgainWiderStaysBesideTheDialog) {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  TWindows windows;
  QMainWindow& main = windows.Make("main");
  main.setGeometry(area.left(), area.top(), area.width() * 9 / 10, area.height() * 9 / 10);
  ASSERT_TRUE(test::ShowActive(main));
  QWidget& help = windows.Make<QWidget>("Help");
  ShowHelpWindow(help);
  Settle();
  QDialog& dialog = windows.Question("Select Genetic Code", &main);
  dialog.setGeometry(area.left() + area.width() / 3, area.top() + 40, area.width() / 4, area.height() * 3 / 4);
  ASSERT_TRUE(test::ShowActive(dialog));
  const int besideX = dialog.frameGeometry().right() + 1;
  help.setGeometry(besideX, area.top() + 40, area.right() - besideX, area.height() / 2);
  help.move(help.pos() + QPoint(besideX - help.frameGeometry().left(), 0));
  Settle();
  ASSERT_FALSE(help.frameGeometry().intersects(dialog.frameGeometry()));
  help.resize(area.width() / 2, help.height());
  ShowHelpWindow(help);
  Settle();
  EXPECT_TRUE(area.contains(help.frameGeometry())) << help.frameGeometry().x() << " + " << help.frameGeometry().width();
  EXPECT_FALSE(help.frameGeometry().intersects(dialog.frameGeometry()))
      << help.frameGeometry().x() << " + " << help.frameGeometry().width() << " beside " << dialog.frameGeometry().x()
      << " + " << dialog.frameGeometry().width();
  dialog.hide();
}

// Openbox shows a window that does not get the keys under the window that
// has them: the tumour window opened from the main window while the
// Sequence Data Explorer has the keys, another run's progress window
// while the first's has them. A window the program shows comes to the
// front all the same.
TEST(WindowOrder, AWindowTheProgramShowsComesToTheFrontWhereTheWindowManagerWouldShowItUnder) {
  TClickStacking stacking;
  stacking.NewWindowsGoUnderTheActive(true);
  TWindows windows;
  QMainWindow& main = windows.Make("main");
  ASSERT_TRUE(test::ShowActive(main));
  QMainWindow& explorer = windows.Make("Sequence Data Explorer");
  ASSERT_TRUE(test::ShowActive(explorer));
  Settle();
  QMainWindow& tumivar = windows.Make("Tumivar");
  KeepInFrontOfOwner(tumivar, &main);
  tumivar.show();
  Settle();
  EXPECT_EQ(stacking.Top(), "Tumivar");
  QWidget& first = windows.Make<QWidget>("Progress");
  SetStayInFront(first, true);
  first.show();
  Settle();
  ASSERT_TRUE(Activate(first));
  Settle();
  QWidget& second = windows.Make<QWidget>("Progress 2");
  SetStayInFront(second, true);
  second.show();
  Settle();
  EXPECT_EQ(stacking.Top(), "Progress 2");
}

// F1 in the main window opens help over it; then the main window's close
// asks "Closing ZOVA". The question comes over the help, which moves beside
// it, whole on the screen, to be read while the question waits. A click on
// the help's title bar (the window manager raises it and tells the program
// only by the stacking) brings the question back over it, every time; the
// question still takes the answer.
TEST(WindowOrder, HelpNeverStandsOverAQuestionThatBlocksTheWindowItWasAskedFrom) {
  InstallWindowOrder();  // as the program does at start
  TClickStacking stacking;
  TToldOrder told(stacking);
  TWindows windows;
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  QMainWindow& main = windows.Make("main");
  main.setGeometry(area.left() + 10, area.top() + 40, area.width() / 2, area.height() * 8 / 10);
  ASSERT_TRUE(test::ShowActive(main));
  QWidget& help = windows.Make<QWidget>("Help");
  help.setGeometry(main.geometry().center().x() - 200, main.geometry().top() + 60, 640, 560);
  ShowHelpWindow(help);
  Settle();
  ASSERT_EQ(stacking.Top(), "Help");
  ASSERT_TRUE(Activate(main));
  QDialog& question = windows.Make<QDialog>("Closing ZOVA", &main, Qt::Dialog);
  int answers = 0;
  QPushButton& no = CountingButton(question, answers);
  question.resize(368, 118);
  question.setWindowModality(Qt::ApplicationModal);
  question.show();
  Settle();
  ASSERT_EQ(stacking.Top(), "Closing ZOVA");
  EXPECT_FALSE(help.frameGeometry().intersects(question.frameGeometry()));
  EXPECT_TRUE(area.contains(help.frameGeometry()));
  for (int click = 1; click <= 2; ++click) {
    RaisedByTheWindowManager(stacking, help);
    Settle();
    EXPECT_EQ(stacking.Top(), "Closing ZOVA") << "after click " << click << " on the help's title bar";
  }
  test::ClickAsTheUser(no);
  EXPECT_EQ(answers, 1);
  question.hide();
}

// A run's progress window ticked Stay in Front while the user opens help:
// help asked from a window the progress window stands over (the Sequence
// Data Explorer) opens beside the progress window and stays under it, also
// once clicked, so that Stop stays in view; help asked from the progress
// window itself stands over it.
TEST(WindowOrder, AWindowKeptInFrontStaysOverHelpUnlessTheHelpWasAskedFromIt) {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  for (const bool fromProgress : {false, true}) {
    SCOPED_TRACE(fromProgress ? "asked from the progress window" : "asked from the explorer");
    TClickStacking stacking;
    TWindows windows;
    windows.Make("main").show();
    QMainWindow& explorer = windows.Make("Sequence Data Explorer");
    explorer.setGeometry(area.left() + 40, area.top() + 80, area.width() / 2, area.height() / 2);
    explorer.show();
    QWidget& progress = windows.Make<QWidget>("Progress");
    progress.setGeometry(area.left() + 20, area.top() + 100, 300, 400);
    SetStayInFront(progress, true);
    progress.show();
    Settle();
    ASSERT_TRUE(Activate(fromProgress ? static_cast<QWidget&>(progress) : explorer));
    Settle();
    QWidget& help = windows.Make<QWidget>("Help");
    help.setGeometry(progress.geometry().adjusted(-60, -40, 60, 40));
    ShowHelpWindow(help);
    Settle();
    EXPECT_FALSE(help.frameGeometry().intersects(progress.frameGeometry()));
    EXPECT_TRUE(area.contains(help.frameGeometry()));
    ASSERT_TRUE(Activate(help));
    Settle();
    if (fromProgress)
      EXPECT_TRUE(stacking.Over(help, progress));
    else
      EXPECT_TRUE(stacking.Over(progress, help));
  }
}

// A run is stopped from its progress window, kept in front of the Sequence
// Data Explorer; the user opens Analysis Preferences from the main window,
// and the run's notice comes over that dialog, the progress window closing
// before or after it. The notice stands over everything and takes the click
// on its OK, also after the window manager raised a window it blocks (an
// activation it answered with a raise).
TEST(WindowOrder, ANoticeArrivingOverAModalDialogIsOnTopAndAnswerable) {
  InstallWindowOrder();  // as the program does at start
  for (const bool progressClosesFirst : {true, false}) {
    SCOPED_TRACE(progressClosesFirst ? "the progress window closes first" : "the notice comes first");
    TClickStacking stacking;
    TToldOrder told(stacking);
    TWindows windows;
    QMainWindow& main = windows.Make("main");
    main.show();
    QMainWindow& explorer = windows.Make("Sequence Data Explorer");
    ASSERT_TRUE(test::ShowActive(explorer));
    QWidget& progress = windows.Make<QWidget>("Progress");
    SetStayInFront(progress, true);
    ASSERT_TRUE(test::ShowActive(progress));
    Settle();
    if (progressClosesFirst) {
      progress.hide();
      Settle();
    }
    ASSERT_TRUE(Activate(main));
    QDialog& prefs = windows.Question("Analysis Preferences", &main);
    ASSERT_TRUE(test::ShowActive(prefs));
    Settle();
    QDialog& notice = windows.Question("Notice", &prefs);
    int answers = 0;
    QPushButton& ok = CountingButton(notice, answers);
    notice.show();
    Settle();
    if (!progressClosesFirst) progress.hide();
    Settle();
    EXPECT_EQ(stacking.FromTheTop()[0], "Notice");
    EXPECT_EQ(stacking.FromTheTop()[1], "Analysis Preferences");
    RaisedByTheWindowManager(stacking, explorer);
    Settle();
    EXPECT_EQ(stacking.FromTheTop()[0], "Notice");
    EXPECT_EQ(stacking.FromTheTop()[1], "Analysis Preferences");
    test::ClickAsTheUser(ok);
    EXPECT_EQ(answers, 1);
    notice.hide();
    prefs.hide();
  }
}

// Under openbox a window that does not get the keys as it shows goes under
// the window that has them. A window a command opens comes up in front all
// the same, also when the window system's word on the main window comes in
// the same moment (the pointer crossing it as the command's dialog closes).
TEST(WindowOrder, AWindowOpenedByACommandComesUpInFront) {
  InstallWindowOrder();  // as the program does at start
  TClickStacking stacking;
  stacking.NewWindowsGoUnderTheActive(true);
  TWindows windows;
  QMainWindow& main = windows.Make("main");
  ASSERT_TRUE(test::ShowActive(main));
  Settle();
  windows.Make("Codon Usage").show();
  QEvent enter(QEvent::Enter);
  QCoreApplication::sendEvent(&main, &enter);
  Settle();
  EXPECT_EQ(stacking.Top(), "Codon Usage");
}

// Workflow mode opens the workflow editor and, with it, its tool shed
// (Cratell), while the main window and its tumour window (a tool of the main
// window) are up and the user is in the main window. Closed with Ok or
// Cancel, the tool shed gives the front to the editor it was opened with,
// not to the main window the command came from (nor to the main window's
// tool over it): a child window of the editor, or a window of its own held
// in front of the editor as its tool.
TEST(WindowOrder, AWindowOpenedWithAnotherGivesTheFrontBackToIt) {
  for (const bool child : {true, false}) {
    SCOPED_TRACE(child ? "a child window of the editor" : "a tool held in front of the editor");
    TClickStacking stacking;
    TWindows windows;
    QMainWindow& main = windows.Make("main");
    ASSERT_TRUE(test::ShowActive(main));
    KeepInFrontOfOwner(windows.Make("Tumivar"), &main);
    windows.Named("Tumivar")->show();
    ASSERT_TRUE(Activate(main));
    Settle();
    QMainWindow& editor = windows.Make("Workflow Editor");
    QMainWindow& cratell = windows.Make("Cratell", child ? &editor : nullptr);
    if (!child) {
      cratell.winId();
      HoldOver(cratell, &editor);
      SetWindowRole(cratell, TWindowRole::Tool, &editor);
    }
    editor.show();
    ASSERT_TRUE(test::ShowActive(cratell));
    Settle();
    cratell.hide();
    Settle();
    EXPECT_EQ(stacking.Top(), "Workflow Editor");
    EXPECT_EQ(QApplication::activeWindow(), &editor);
  }
}

// A key the program sends to a window (a web view moving its focus as it
// goes) is no one's input: the window the user works in stays the one the
// user picked, and a dialog closed later gives the front back to it.
TEST(WindowOrder, AKeyTheProgramSendsIsNotTheUsersInput) {
  InstallWindowOrder();  // as the program does at start
  TClickStacking stacking;
  TWindows windows;
  QMainWindow& other = windows.Make("Tree Explorer");
  other.show();
  QMainWindow& worked = windows.Make("Sequence Data Explorer");
  ASSERT_TRUE(test::ShowActive(worked));
  Settle();
  QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
  QCoreApplication::sendEvent(&other, &tab);
  QDialog& dialog = windows.Make<QDialog>("Find", nullptr, Qt::Dialog);
  ASSERT_TRUE(test::ShowActive(dialog));
  Settle();
  dialog.hide();
  Settle();
  EXPECT_EQ(stacking.Top(), "Sequence Data Explorer");
}

// A warning's Help button: the box goes and its help page comes up in the
// help window already open under the main window, in the same moment. The
// help window stays in front: the front the box would give back to the main
// window is the help window's.
TEST(WindowOrder, TheHelpPageABoxOpensAsItGoesStaysInFront) {
  InstallWindowOrder();  // as the program does at start
  TClickStacking stacking;
  TWindows windows;
  QMainWindow& main = windows.Make("main");
  ASSERT_TRUE(test::ShowActive(main));
  QWidget& help = windows.Make<QWidget>("Help");
  ShowHelpWindow(help);
  Settle();
  ASSERT_TRUE(Activate(main));
  main.raise();
  Settle();
  QDialog& box = windows.Question("Warning", &main);
  ASSERT_TRUE(test::ShowActive(box));
  Settle();
  box.hide();
  ShowHelpWindow(help);
  Settle();
  EXPECT_EQ(stacking.Top(), "Help");
}

// Openbox keeps a question's own window right under the question and tells
// of every restack. Help asked from the main window before its close
// question is not raised over the main window again and again while the
// question waits: it would only be pushed down each time, flickering.
TEST(WindowOrder, HelpAQuestionBlocksIsNotRaisedAgainAndAgainWhileTheQuestionWaits) {
  InstallWindowOrder();  // as the program does at start
  TClickStacking stacking;
  TToldOrder told(stacking);
  stacking.DialogsBringTheirWindowAlong(true);
  stacking.TellsEveryRestack(true);
  TWindows windows;
  QMainWindow& main = windows.Make("main");
  ASSERT_TRUE(test::ShowActive(main));
  QWidget& help = windows.Make<QWidget>("Help");
  ShowHelpWindow(help);
  Settle();
  ASSERT_TRUE(Activate(main));
  Settle();
  test::TEventCount raises(help, QEvent::ZOrderChange);
  QDialog& question = windows.Question("Closing ZOVA", &main);
  ASSERT_TRUE(test::ShowActive(question));
  Settle();
  EXPECT_EQ(stacking.Top(), "Closing ZOVA");
  EXPECT_EQ(raises.Count, 0);
  question.hide();
}

// The main window, help asked from it, and then the main window's close
// question, as the user finds them: the question over the help, the help
// over the main window.
void ShowCloseQuestionOverHelp(TWindows& Windows) {
  QMainWindow& main = Windows.Make("main");
  ASSERT_TRUE(test::ShowActive(main));
  ShowHelpWindow(Windows.Make<QWidget>("Help"));
  Settle();
  ASSERT_TRUE(Activate(main));
  QDialog& question = Windows.Question("Closing ZOVA", &main);
  question.setWindowModality(Qt::ApplicationModal);
  question.show();
  Settle();
}

// On a busy machine the window system's words on several restacks come
// together: the help raised by a click on its title bar, then the main
// window raised the same way, both told before the program answers. The
// answer to the second sees the order the answer to the first leaves: the
// question over the help, the help over the main window.
TEST(WindowOrder, RestacksToldTogetherAreAnsweredFromOneLookAtTheScreen) {
  InstallWindowOrder();  // as the program does at start
  TClickStacking stacking;
  TToldOrder told(stacking);
  TWindows windows;
  ASSERT_NO_FATAL_FAILURE(ShowCloseQuestionOverHelp(windows));
  QWidget& main = *windows.Named("main");
  QWidget& help = *windows.Named("Help");
  QWidget& question = *windows.Named("Closing ZOVA");
  ASSERT_EQ(stacking.FromTheTop(), (std::vector<std::string>{"Closing ZOVA", "Help", "main"}));
  stacking.RaisedByWindowManager(help);
  NoteWindowSystemRestack(help);
  stacking.RaisedByWindowManager(main);
  NoteWindowSystemRestack(main);
  Settle();
  EXPECT_EQ(stacking.FromTheTop(), (std::vector<std::string>{"Closing ZOVA", "Help", "main"}));
  question.hide();
}

// The user clicks the main window's title bar again and again while its
// close question waits, with help asked from it open (the window manager
// raises the main window and tells only by the stacking, as it tells of
// every restack): each time the help and the question come back over it.
// A window manager whose own rule puts the main window back on top at
// once, whatever is raised over it, is left alone after a few answers: the
// program does not raise the question again and again.
TEST(WindowOrder, TheWindowManagersRaiseIsAnsweredEachTimeUnlessItUndoesTheAnswerAtOnce) {
  InstallWindowOrder();  // as the program does at start
  TClickStacking stacking;
  TToldOrder told(stacking);
  stacking.TellsEveryRestack(true);
  TWindows windows;
  ASSERT_NO_FATAL_FAILURE(ShowCloseQuestionOverHelp(windows));
  QWidget& main = *windows.Named("main");
  QWidget& question = *windows.Named("Closing ZOVA");
  for (int click = 1; click <= 12; ++click) {
    RaisedByTheWindowManager(stacking, main);
    Settle();
    ASSERT_EQ(stacking.FromTheTop(), (std::vector<std::string>{"Closing ZOVA", "Help", "main"})) << "click " << click;
  }
  test::TEventCount raises(question, QEvent::ZOrderChange);
  stacking.KeepsOnTop(&main);
  RaisedByTheWindowManager(stacking, main);
  int before = -1;
  for (int round = 0; round < 100 && raises.Count != before; ++round) {
    before = raises.Count;
    Settle();
  }
  EXPECT_EQ(raises.Count, before) << "the question is still raised again and again";
  EXPECT_LE(raises.Count, 30);
  stacking.KeepsOnTop(nullptr);
  question.hide();
}

// A run's Tree Explorer asks at once whether to compute branch lengths,
// before the user has reached it; answered, the question gives the front
// to the Tree Explorer, not to the main window the user was in, under a
// window manager that stacks by the last click (twm) and under one that
// shows a window without the keys under the active one and raises a
// question's own window with it (openbox).
TEST(WindowOrder, AWindowShownJustBeforeAQuestionIsInFrontOnceItIsAnswered) {
  InstallWindowOrder();  // as the program does at start
  for (const bool openbox : {false, true}) {
    SCOPED_TRACE(openbox ? "openbox" : "twm");
    TClickStacking stacking;
    stacking.NewWindowsGoUnderTheActive(openbox);
    stacking.DialogsBringTheirWindowAlong(openbox);
    TWindows windows;
    QMainWindow& main = windows.Make("main");
    ASSERT_TRUE(test::ShowActive(main));
    Settle();
    QMainWindow& explorer = windows.Make("Tree Explorer");
    explorer.show();
    explorer.raise();
    QDialog& question = windows.Question("Compute branch lengths?", &main);
    ASSERT_TRUE(test::ShowActive(question));
    Settle();
    question.hide();
    Settle();
    EXPECT_EQ(stacking.Top(), "Tree Explorer");
    EXPECT_EQ(QApplication::activeWindow(), &explorer);
  }
}

// A window shown just before a question the user answers (a click), when
// another window follows as the question goes: the Tree Explorer whose
// "Compute branch lengths?" is answered Yes, then the progress window of
// that computation, after which the window manager gives the keys to the
// main window (openbox); the Sequence Data Explorer of a handed-over file,
// then the question about the next file handed over, answered No too. The
// window the user has not reached yet is in front once the last one goes,
// not the window the user worked in before.
TEST(WindowOrder, AWindowShownJustBeforeAnAnsweredQuestionIsInFrontOnceWhatFollowsGoes) {
  InstallWindowOrder();  // as the program does at start
  struct TCase {
    const char* Result;
    bool ProgressFollows;  // else a second question
  };
  for (const TCase& c : {TCase{"Tree Explorer", true}, TCase{"Sequence Data Explorer", false}}) {
    for (const bool openbox : {false, true}) {
      SCOPED_TRACE(std::string(c.Result) + (openbox ? ", openbox" : ", twm"));
      TClickStacking stacking;
      stacking.NewWindowsGoUnderTheActive(openbox);
      stacking.DialogsBringTheirWindowAlong(openbox);
      TWindows windows;
      QMainWindow& main = windows.Make("main");
      QMainWindow& earlier = windows.Make("Alignment Explorer");
      ASSERT_TRUE(test::ShowActive(earlier));
      ASSERT_TRUE(test::ShowActive(main));
      Settle();
      QMainWindow& result = windows.Make(c.Result);
      result.show();
      result.raise();
      const auto answer = [&](const char* Title) {
        QDialog& question = windows.Question(Title, &main);
        int answers = 0;
        QPushButton& button = CountingButton(question, answers);
        ASSERT_TRUE(test::ShowActive(question));
        Settle();
        test::ClickAsTheUser(button);
        ASSERT_EQ(answers, 1);
        question.hide();
        delete &question;
      };
      answer(c.ProgressFollows ? "Compute branch lengths?" : "A file is already activated");
      // What follows shows as the question goes, before the program has
      // seen to the front.
      if (c.ProgressFollows) {
        // Shown without the keys, which the window manager gives to the
        // question's own window.
        QWidget& progress = windows.Make<QWidget>("Progress");
        SetStayInFront(progress, true);
        progress.setAttribute(Qt::WA_ShowWithoutActivating);
        progress.show();
        main.activateWindow();
        Settle();
        progress.hide();
      } else {
        main.activateWindow();  // as the question goes, the window manager's choice
        answer("A file is already activated (the next)");
      }
      Settle();
      EXPECT_EQ(stacking.Top(), c.Result);
      EXPECT_EQ(QApplication::activeWindow(), &result);
    }
  }
}

// A file handed over right after a window came up that the user has not
// visited yet (the Tree Explorer of a run that ended, the Sequence Data
// Explorer of the file just opened), whether the window manager gave it the
// keys or not, or gave them back to the main window since: the program comes
// forward with that window, not with the main window, and the question
// about the file ("A file is already activated ...", a box of the main
// window) stands over it; answered, it gives the front back to that window,
// also when the question shows before the window system has told of that
// window's activation; under a window manager that stacks by the last click
// (twm) and under one that shows a window without the keys under the active
// one and raises a question's own window with it (openbox). Under twm the
// main window never comes over it meanwhile.
TEST(WindowOrder, AWindowShownJustBeforeAHandedOverFilesQuestionIsInFrontOnceItIsAnswered) {
  InstallWindowOrder();  // as the program does at start
  enum class TKeys { None, ToIt, ToItThenBackToMain };
  for (const char* title : {"Tree Explorer", "Sequence Data Explorer"}) {
    for (const TKeys keys : {TKeys::None, TKeys::ToIt, TKeys::ToItThenBackToMain}) {
      for (const bool told : {true, false}) {
        for (const bool openbox : {false, true}) {
          SCOPED_TRACE(std::string(title) +
                       (keys == TKeys::None   ? ""
                        : keys == TKeys::ToIt ? ", given the keys"
                                              : ", given the keys, then the main window given them") +
                       (told ? "" : ", the question shown before its activation is told") +
                       (openbox ? ", openbox" : ", twm"));
          TClickStacking stacking;
          stacking.NewWindowsGoUnderTheActive(openbox);
          stacking.DialogsBringTheirWindowAlong(openbox);
          TWindows windows;
          QMainWindow& main = windows.Make("main");
          ASSERT_TRUE(test::ShowActive(main));
          Settle();
          QMainWindow& result = windows.Make(title);
          result.show();
          result.raise();
          if (keys != TKeys::None) {
            ASSERT_TRUE(Activate(result));
          }
          if (keys == TKeys::ToItThenBackToMain) {
            ASSERT_TRUE(Activate(main));
          }
          Settle();
          // The second launch's file, its turn come.
          BringProgramForward(main);
          if (told) Settle();
          QDialog& question = windows.Question("A file is already activated", &main);
          int answers = 0;
          QPushButton& no = CountingButton(question, answers);
          ASSERT_TRUE(test::ShowActive(question));
          AnswerTheQuestion(stacking, question, no, answers, result, main, openbox);
          EXPECT_EQ(stacking.Top(), title);
          EXPECT_EQ(QApplication::activeWindow(), &result);
        }
      }
    }
  }
}

// The workflow mode opens its editor and the editor's catalogue (a tool of
// the editor, held over it), or opens them anew (left open from the mode's
// last session, visited then, under the main window since); a file handed
// over before the user has visited either: once its question (a box of the
// main window, which openbox brings up with it) is answered, the catalogue
// has the front back and the editor stands over the main window with it,
// rather than staying under the main window until the catalogue is closed;
// under twm and openbox, whether or not the window system told of the
// catalogue's activation before the question showed.
TEST(WindowOrder, AWindowAndItsToolShownJustBeforeAHandedOverFilesQuestionAreInFrontOnceItIsAnswered) {
  InstallWindowOrder();  // as the program does at start
  for (const bool anew : {false, true}) {
    for (const bool told : {true, false}) {
      for (const bool openbox : {false, true}) {
        SCOPED_TRACE(std::string(openbox ? "openbox" : "twm") + (anew ? ", opened anew" : "") +
                     (told ? "" : ", the question shown before the catalogue's activation is told"));
        TClickStacking stacking;
        stacking.NewWindowsGoUnderTheActive(openbox);
        stacking.DialogsBringTheirWindowAlong(openbox);
        TWindows windows;
        QMainWindow& main = windows.Make("main");
        ASSERT_TRUE(test::ShowActive(main));
        QMainWindow& editor = windows.Make("Workflow editor");
        QMainWindow& catalogue = windows.Make("Catalogue");
        catalogue.winId();
        HoldOver(catalogue, &editor);
        SetWindowRole(catalogue, TWindowRole::Tool, &editor);
        // The mode's command, as the workflow editor opens.
        const auto open = [&] {
          ShowAnew(editor);
          editor.activateWindow();
          ShowAnew(catalogue);
          catalogue.activateWindow();
        };
        if (anew) {
          open();
          Settle();
          test::ClickAsTheUser(catalogue);
          // Back to the main window, which the user works in.
          main.raise();
          ASSERT_TRUE(Activate(main));
          Settle();
          ASSERT_EQ(stacking.Top(), "main");
        }
        // The user's last input: the mode's button.
        test::ClickAsTheUser(main);
        Settle();
        open();
        Settle();
        ASSERT_EQ(stacking.Top(), "Catalogue");
        ASSERT_TRUE(stacking.Over(editor, main));
        // The second launch's file, its turn come.
        BringProgramForward(main);
        if (told) Settle();
        QDialog& question = windows.Question("A file is already activated", &main);
        int answers = 0;
        QPushButton& no = CountingButton(question, answers);
        ASSERT_TRUE(test::ShowActive(question));
        Settle();
        EXPECT_EQ(stacking.Top(), "A file is already activated");
        test::ClickAsTheUser(no);
        ASSERT_EQ(answers, 1);
        question.hide();
        Settle();
        EXPECT_EQ(stacking.Top(), "Catalogue");
        EXPECT_TRUE(stacking.Over(editor, main)) << stacking.Top();
        EXPECT_EQ(QApplication::activeWindow(), &catalogue);
      }
    }
  }
}

// A quit from the main window asks each window with unsaved work in turn
// (two edited Trace Editor windows, both under the main window): each
// question, a box of the window it asks about (TDialogOwnerScope), brings
// that window up under it, so that the user sees which window it means;
// under twm as under openbox. A box of the window the user works in leaves
// the order as it was.
TEST(WindowOrder, AQuitsQuestionAboutAWindowBringsThatWindowUpUnderIt) {
  InstallWindowOrder();  // as the program does at start
  TQtDialogs dialogs;
  for (const bool openbox : {false, true}) {
    SCOPED_TRACE(openbox ? "openbox" : "twm");
    TClickStacking stacking;
    stacking.NewWindowsGoUnderTheActive(openbox);
    stacking.DialogsBringTheirWindowAlong(openbox);
    TWindows windows;
    QMainWindow& main = windows.Make("main");
    ASSERT_TRUE(test::ShowActive(main));
    QMainWindow& first = windows.Make("TraceEditor (one.abi)");
    QMainWindow& second = windows.Make("TraceEditor (two.abi)");
    ASSERT_TRUE(test::ShowActive(first));
    ASSERT_TRUE(test::ShowActive(second));
    // The user goes back to the main window and quits there.
    main.raise();
    ASSERT_TRUE(Activate(main));
    test::ClickAsTheUser(main);
    Settle();
    ASSERT_EQ(stacking.Top(), "main");
    // Each box is answered once it stands where it stays: the top of the
    // order and the window it asks about, seen as it waits.
    const auto ask = [&](QWidget* About) {
      std::string top;
      bool aboutOverMain = false, mainOverOthers = false;
      test::TWhenModal<QMessageBox> answer([&](QMessageBox& Box) {
        Box.setWindowTitle(QStringLiteral("Question"));
        Settle();
        top = stacking.Top();
        aboutOverMain = stacking.Over(*About, main);
        mainOverOthers = stacking.Over(main, first) && stacking.Over(main, second);
        Box.button(QMessageBox::No)->click();
      });
      const TDialogOwnerScope owner(About);
      const TModalResult r = dialogs.MessageDlg("Closing?", TMsgDlgType::mtConfirmation, {mbYes, mbNo, mbCancel}, 0, "");
      EXPECT_TRUE(answer.Done());
      EXPECT_EQ(r, mrNo);
      EXPECT_EQ(top, "Question");
      if (About != &main)
        EXPECT_TRUE(aboutOverMain) << About->windowTitle().toStdString();
      else
        EXPECT_TRUE(mainOverOthers);
      Settle();
    };
    ask(&first);
    ask(&second);
    // Asked from the window the user works in: nothing else moves.
    main.raise();
    ASSERT_TRUE(Activate(main));
    test::ClickAsTheUser(main);
    Settle();
    ask(&main);
  }
}

// Help opened from the main window before its close question (or from a
// dialog opened from the main window that has gone since, as Input Data
// goes before the genetic code is asked), under a window manager that stacks by the
// last click (twm) and under one that raises a question's own window right
// under it, with what that window holds in front of it (openbox): while the
// question waits, the help takes
// clicks (its links, its scrolling, its close) and the keys, beside the
// question and never over it, and over the main window; a click on the main
// window brings the question back on top; answered, the question lets the
// help go, and a second question does the same.
TEST(WindowOrder, HelpOpenedBeforeAQuestionIsUsableBesideItAndStaysUnderIt) {
  InstallWindowOrder();  // as the program does at start
  for (const auto& [openbox, fromDialog] : {std::pair{false, false}, {true, false}, {false, true}, {true, true}}) {
    SCOPED_TRACE(std::string(openbox ? "openbox" : "twm") + (fromDialog ? ", asked from a dialog gone since" : ""));
    TClickStacking stacking;
    std::unique_ptr<TToldOrder> told;
    if (openbox) {
      told = std::make_unique<TToldOrder>(stacking);
      stacking.DialogsBringTheirWindowAlong(true);
      stacking.TellsEveryRestack(true);
    }
    TWindows windows;
    QMainWindow& main = windows.Make("main");
    const QRect area = main.screen()->availableGeometry();
    main.setGeometry(area.left(), area.top(), area.width() / 2, area.height() / 2);
    ASSERT_TRUE(test::ShowActive(main));
    QWidget& help = windows.Make<QWidget>("Help");
    int helpClicks = 0;
    QPushButton& link = CountingButton(help, helpClicks);
    help.setGeometry(main.geometry());
    // Input Data comes as the question before it goes, before the user has
    // reached the main window; both have no parent and are freed once
    // answered.
    std::unique_ptr<QObject> placement;
    if (fromDialog) placement.reset(InstallWindowPlacement(*qApp, &main));
    if (fromDialog) {
      auto how = std::make_unique<QDialog>(nullptr, Qt::Dialog);
      how->setWindowTitle(QStringLiteral("How would you like to open this fasta file?"));
      how->setModal(true);
      int analyze = 0;
      QPushButton& button = CountingButton(*how, analyze);
      ASSERT_TRUE(test::ShowActive(*how));
      test::ClickAsTheUser(button);
      how->hide();
      auto input = std::make_unique<QDialog>(nullptr, Qt::Dialog);
      input->setWindowTitle(QStringLiteral("Input Data"));
      input->setModal(true);
      input->show();
      how.reset();
      ASSERT_TRUE(Activate(*input));
      ShowHelpWindow(help);
      Settle();
      input->hide();
    } else {
      ShowHelpWindow(help);
    }
    Settle();
    for (int round = 1; round <= 2; ++round) {
      SCOPED_TRACE("question " + std::to_string(round));
      ASSERT_TRUE(Activate(main));
      Settle();
      QDialog& question = windows.Question("Closing ZOVA", &main);
      int answers = 0;
      QPushButton& no = CountingButton(question, answers);
      question.setWindowModality(Qt::ApplicationModal);
      question.show();
      Settle();
      ASSERT_EQ(QApplication::activeModalWidget(), &question);
      EXPECT_TRUE(stacking.Over(question, help)) << stacking.Top();
      EXPECT_TRUE(stacking.Over(help, main));
      EXPECT_FALSE(help.frameGeometry().intersects(question.frameGeometry()));
      test::ClickAsTheUser(link);
      EXPECT_EQ(helpClicks, round);
      // Clicked into, the help takes the keys and stays under the question.
      ASSERT_TRUE(Activate(help));
      Settle();
      EXPECT_EQ(QApplication::activeWindow(), &help);
      EXPECT_EQ(stacking.Top(), "Closing ZOVA");
      EXPECT_TRUE(stacking.Over(help, main));
      // A click on the main window: the question comes back on top.
      main.raise();
      main.activateWindow();
      Settle();
      EXPECT_EQ(stacking.Top(), "Closing ZOVA");
      EXPECT_TRUE(stacking.Over(help, main));
      test::ClickAsTheUser(no);
      EXPECT_EQ(answers, 1);
      question.hide();
      Settle();
      EXPECT_NE(help.windowHandle()->transientParent(), question.windowHandle());
      delete &question;
    }
  }
}

// A file named on the command line opens its window right after the main
// window shows (a trace in the Trace Editor, an alignment session in the
// Alignment Explorer, a child window of the main window), or while the
// first-start question waits (the Tree Explorer of a Newick file read in the
// background); the question is a box of the main window (openbox brings the
// main window up with it). Neither window has been reached by the user; the
// window system may tell of their activations before the question shows, or
// only after, or give the keys to the new window alone. Once the question is
// answered the new window is in front with the keys, not the main window;
// under twm the main window does not come over it while the question waits
// either. Without the question (a user folder that has it answered) the new
// window is in front at once.
TEST(WindowOrder, AWindowOpenedAtStartIsInFrontOnceTheFirstStartQuestionIsAnswered) {
  InstallWindowOrder();                          // as the program does at start
  enum class TQuestion { None, After, Before };  // the question, after the new window or before it
  enum class TKeys { ToldLate, MainToldFirst, BothToldFirst, NewOnly };
  struct TCase {
    const char* Title;
    TQuestion Question;
    TKeys Keys;
    bool ChildOfMain = false;
  };
  const TCase cases[] = {
      {"TraceEditor (ABI01.abi)", TQuestion::After, TKeys::ToldLate},
      {"TraceEditor (ABI01.abi)", TQuestion::After, TKeys::MainToldFirst},
      {"TraceEditor (ABI01.abi)", TQuestion::After, TKeys::BothToldFirst},
      {"TraceEditor (ABI01.abi)", TQuestion::After, TKeys::NewOnly},
      {"Alignment Explorer (session.zas)", TQuestion::After, TKeys::ToldLate, true},
      {"Alignment Explorer (session.zas)", TQuestion::After, TKeys::MainToldFirst, true},
      {"Alignment Explorer (session.zas)", TQuestion::After, TKeys::NewOnly, true},
      {"TreeExplorer (mtCDNA.nwk)", TQuestion::Before, TKeys::ToldLate},
      {"TreeExplorer (mtCDNA.nwk)", TQuestion::Before, TKeys::MainToldFirst},
      {"TraceEditor (ABI01.abi)", TQuestion::None, TKeys::ToldLate},
      {"TraceEditor (ABI01.abi)", TQuestion::None, TKeys::NewOnly},
  };
  for (const TCase& c : cases) {
    for (const bool openbox : {false, true}) {
      SCOPED_TRACE(std::string(c.Title) +
                   (c.Question == TQuestion::None     ? ", no question"
                    : c.Question == TQuestion::Before ? ", shown while the question waits"
                                                      : "") +
                   (c.Keys == TKeys::ToldLate        ? ", activations told late"
                    : c.Keys == TKeys::MainToldFirst ? ", the main window's activation told first"
                    : c.Keys == TKeys::BothToldFirst ? ", both activations told first"
                                                     : ", the keys to the new window alone") +
                   (openbox ? ", openbox" : ", twm"));
      TClickStacking stacking;
      stacking.NewWindowsGoUnderTheActive(openbox);
      stacking.DialogsBringTheirWindowAlong(openbox);
      TWindows windows;
      QMainWindow& main = windows.Make("main");
      if (c.Keys == TKeys::NewOnly) main.setWindowFlag(Qt::WindowDoesNotAcceptFocus);
      main.show();
      if (c.Keys == TKeys::MainToldFirst) Settle();
      QMainWindow& opened = windows.Make(c.Title, c.ChildOfMain ? &main : nullptr);
      QDialog& question = windows.Question("Data Collection Settings", &main);
      int answers = 0;
      QPushButton& save = CountingButton(question, answers);
      if (c.Question == TQuestion::Before) question.show();
      opened.show();
      if (c.Keys == TKeys::BothToldFirst) Settle();
      if (c.Keys == TKeys::NewOnly) {
        ASSERT_TRUE(Activate(opened));
      }
      if (c.Question == TQuestion::After) question.show();
      Settle();
      if (c.Question != TQuestion::None) {
        ASSERT_TRUE(Activate(question));
        AnswerTheQuestion(stacking, question, save, answers, opened, main, openbox);
      }
      EXPECT_EQ(stacking.FromTheTop(), (std::vector<std::string>{c.Title, "main"}));
      if (c.Question != TQuestion::None || c.Keys == TKeys::NewOnly) {
        EXPECT_EQ(QApplication::activeWindow(), &opened);
      }
    }
  }
}

}  // namespace
}  // namespace zova
