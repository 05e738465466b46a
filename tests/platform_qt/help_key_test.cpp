// The help key: the most specific help context the user is at gives the
// page, a blank topic the window's own page, and F1 reaches it from a
// control and from an open menu.
#include "platform_qt/help_key.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QVBoxLayout>

#include "platform/dialogs.h"
#include "platform/recording_dialogs.h"

namespace zova {
namespace {

std::string FakeTopics(int32_t Context) { return Context == 7 ? "  " : "topic" + std::to_string(Context); }

class HelpKey : public ::testing::Test {
 protected:
  void SetUp() override {
    FPrevMap = SetHelpContextMap(&FakeTopics);
    auto* panel = new QWidget;
    auto* layout = new QVBoxLayout(panel);
    FEdit = new QLineEdit(panel);
    FPlain = new QLineEdit;
    layout->addWidget(FEdit);
    FWindow.setCentralWidget(panel);
    layout->addWidget(FPlain);
    FData = FWindow.menuBar()->addMenu(QStringLiteral("Data"));
    FOpen = FData->addAction(QStringLiteral("Open"));
    FExport = FData->addAction(QStringLiteral("Export"));
    FMore = FData->addMenu(QStringLiteral("More"));
    FDeep = FMore->addAction(QStringLiteral("Deep"));
    SetHelpContext(&FWindow, 30);
    SetHelpContext(FData, 10);
    SetHelpContext(FOpen, 11);
    SetHelpContext(panel, 20);
    SetHelpContext(FPlain, 7);  // a context whose topic is blank
  }
  void TearDown() override { SetHelpContextMap(FPrevMap); }

  THelpContextMap FPrevMap = nullptr;
  QMainWindow FWindow;
  QLineEdit* FEdit = nullptr;
  QLineEdit* FPlain = nullptr;
  QMenu* FData = nullptr;
  QMenu* FMore = nullptr;
  QAction* FOpen = nullptr;
  QAction* FExport = nullptr;
  QAction* FDeep = nullptr;
};

TEST_F(HelpKey, TheMostSpecificContextWins) {
  struct TCase {
    const char* Name;
    QMenu* Menu;
    QAction* Active;
    QWidget* Focus;
    int32_t Context;
  };
  const TCase cases[] = {
      {"highlighted item with a context", FData, FOpen, nullptr, 11},
      {"item without one: its menu", FData, FExport, nullptr, 10},
      {"sub-menu without one: the menu it opens from", FMore, FDeep, nullptr, 10},
      {"focused control: its nearest parent with one", nullptr, nullptr, FEdit, 20},
      {"nothing focused: the window", nullptr, nullptr, nullptr, 30},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    if (c.Menu) c.Menu->setActiveAction(c.Active);
    EXPECT_EQ(HelpContextForRequest(c.Menu, c.Focus, &FWindow), c.Context);
  }
  EXPECT_EQ(HelpTopicForContext(11, "Window.htm"), "topic11");
  EXPECT_EQ(HelpTopicForContext(7, "Window.htm"), "Window.htm");
  EXPECT_EQ(HelpTopicForContext(0, "Window.htm"), "Window.htm");
  // A window's section of its context's page opens that section; a section
  // of another page, or a page whose name only begins alike, does not.
  EXPECT_EQ(HelpTopicForContext(11, "topic11#kind"), "topic11#kind");
  EXPECT_EQ(HelpTopicForContext(11, "topic1#kind"), "topic11");
  EXPECT_EQ(HelpTopicForContext(11, "topic11x#kind"), "topic11");
}

TEST_F(HelpKey, F1OpensThePageOfAControlOrOfAnOpenMenuItem) {
  TScopedRecordingDialogs dialogs;
  InstallHelpKey(&FWindow, "Window.htm", "no help: ");
  InstallHelpKey(&FWindow, "Window.htm", "no help: ");  // once is enough
  FWindow.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&FWindow));
  FEdit->setFocus();
  QTest::keyClick(FEdit, Qt::Key_F1);
  FPlain->setFocus();
  QTest::keyClick(FPlain, Qt::Key_F1);
  FData->popup(FWindow.mapToGlobal(QPoint(10, 10)));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(FData));
  FData->setActiveAction(FOpen);
  QTest::keyClick(FData, Qt::Key_F1);
  EXPECT_FALSE(FData->isVisible());
  // Another key is left alone.
  QTest::keyClick(FEdit, Qt::Key_F2);
  const auto shown = dialogs.Shown();
  ASSERT_EQ(shown.size(), 3u);
  for (const auto& d : shown) EXPECT_EQ(d.Kind, TRecordedDialog::TKind::HelpKeyword);
  EXPECT_EQ(shown[0].Msg, "topic20");
  EXPECT_EQ(shown[1].Msg, "Window.htm");
  EXPECT_EQ(shown[2].Msg, "topic11");
}

}  // namespace
}  // namespace zova
