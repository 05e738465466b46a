// The Tree Explorer's caption windows: one per tree box, made on the first
// request and reused by the next ones, refreshed while shown, and made anew
// after the user closes it.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QTabBar>
#include <QTest>
#include <cctype>

#include "browser/ui/zova_browser_frm.h"
#include "platform/recording_dialogs.h"
#include "treedraw/ui/tree_box.h"
#include "treeexplorer/tree_display_setup.h"
#include "treeexplorer/treeexplorer_test_support.h"
#include "treeexplorer/ui/tree_view_form.h"

namespace zova {
namespace {

std::string Lower(std::string S) {
  for (char& c : S) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return S;
}

// The caption windows open now (hidden ones included).
std::vector<TZovaBrowserFrm*> CaptionWindows() {
  std::vector<TZovaBrowserFrm*> found;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* b = qobject_cast<TZovaBrowserFrm*>(w); b && b->Mode() == bmCaption) found.push_back(b);
  return found;
}

TEST(TreeCaptionWindows, EachTreeBoxHasOneReusedWindow) {
  TScopedRecordingDialogs dialogs;
  std::vector<TTreeViewForm*> windows;
  const TTreeViewWindowFactory previous = SetTreeViewWindowFactory([&]() -> ITreeViewWindow* {
    windows.push_back(new TTreeViewForm(nullptr, true));
    return windows.back();
  });
  ShowDistBootTree(test::NJBootResult(20));
  ASSERT_EQ(windows.size(), 1u);
  TTreeViewForm& w = *windows.back();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  QAction* inWindow = w.Action("CaptionShowInNewWindowAction");

  inWindow->trigger();
  TZovaBrowserFrm* ori = w.CaptionWindow;
  ASSERT_NE(ori, nullptr);
  EXPECT_TRUE(ori->isVisible());
  EXPECT_NE(Lower(ori->HtmlText()).find("neighbor-joining"), std::string::npos) << ori->HtmlText();
  inWindow->trigger();
  EXPECT_EQ(w.CaptionWindow, ori) << "asked again, the same window";
  EXPECT_EQ(CaptionWindows().size(), 1u);

  // The shown window follows the caption of the tab now current.
  w.TreeTabControl->setCurrentIndex(1);
  EXPECT_EQ(w.CaptionWindow, ori);
  EXPECT_NE(Lower(ori->HtmlText()).find("bootstrap consensus"), std::string::npos) << ori->HtmlText();
  inWindow->trigger();
  TZovaBrowserFrm* boot = w.CaptionWindow;
  EXPECT_NE(boot, ori) << "the bootstrap tree has a window of its own";
  EXPECT_EQ(CaptionWindows().size(), 2u);
  w.TreeTabControl->setCurrentIndex(0);
  inWindow->trigger();
  EXPECT_EQ(w.CaptionWindow, ori);
  EXPECT_EQ(CaptionWindows().size(), 2u);

  // Closed by the user, the window goes; the next request makes a new one.
  ori->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(w.CaptionWindow, nullptr);
  EXPECT_EQ(CaptionWindows().size(), 1u);
  inWindow->trigger();
  ASSERT_NE(w.CaptionWindow, nullptr);
  EXPECT_TRUE(w.CaptionWindow->isVisible());
  EXPECT_EQ(CaptionWindows().size(), 2u);
  EXPECT_TRUE(dialogs.Shown().empty());

  // The tree window takes its caption windows with it.
  w.Release();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(CaptionWindows().empty());
  SetTreeViewWindowFactory(previous);
}

}  // namespace
}  // namespace zova
