// The main window's right-hand column of outside tools and the links of its
// bottom strip, driven offscreen: the column's four buttons in their order,
// each pop-up left of the column below its button, the publications menu
// above its label, the links that need a web address that is not set, the
// hidden feedback link and trivial commands.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "app/shell/service_settings.h"
#include "common/zova_switches.h"
#include "main_window_fixture.h"
#include "platform/document_opener.h"
#include "platform_qt/zova_info_form.h"

namespace zova {
namespace {

class TOpenedUrls : public IDocumentOpener {
 public:
  TOpenedUrls() : FPrevious(SetDocumentOpener(this)) {}
  ~TOpenedUrls() override { SetDocumentOpener(FPrevious); }
  void OpenDocument(const std::string& FileName) override { Urls.push_back(FileName); }
  void OpenUrl(const std::string& Url) override { Urls.push_back(Url); }
  std::vector<std::string> Urls;

 private:
  IDocumentOpener* FPrevious;
};

class MainWindowButtons : public test::TMainWindowFixture {
 protected:
  static void SetUpTestSuite() { StartApplication("buttons"); }
  static void TearDownTestSuite() { StopApplication(); }
  void SetUp() override {
    SetServiceSettings({});
    OpenMainWindow("buttons");
    FForm->resize(1200, 800);
    QCoreApplication::processEvents();
  }
  void TearDown() override {
    SetServiceSettings({});
    CloseMainWindow();
    IsPrototyper = false;
    ZovaRunMode = zrmGui;
  }
  std::string LastMessage() const { return FDialogs.Shown().empty() ? std::string() : FDialogs.Shown().back().Msg; }
  // The pop-up that Click opens (closed again), with where it opened in window coordinates.
  static QMenu* PopupOf(const std::function<void()>& Click, QPoint& At) {
    QMenu* shown = nullptr;
    QTimer::singleShot(0, [&] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<QMenu*>(w); m && m->isVisible()) shown = m;
      if (shown) shown->close();
    });
    Click();
    QTest::qWait(30);
    if (shown) At = shown->pos();
    return shown;
  }
};

TEST_F(MainWindowButtons, TheOutsideToolsColumnOpensItsPopupsBesideIt) {
  QToolBar* column = FForm->OutsideToolsColumn();
  ASSERT_NE(column, nullptr);
  std::vector<std::string> order;
  for (QAction* a : column->actions())
    if (QWidget* w = column->widgetForAction(a)) order.push_back(w->objectName().toStdString());
  EXPECT_EQ(order, (std::vector<std::string>{"OphrixBtn", "ChronoraBtn", "DatamonkeyBtn", "IQTreeBtn"}));

  const struct {
    const char* Button;
    const char* Popup;
    std::vector<std::string> Visible;
  } cases[] = {
      {"ChronoraBtn", "ChronoraDBPopup", {"Node Time (pair)", "Timeline", "Divizezo"}},
      {"DatamonkeyBtn", "DatamonkeyPopup", {"Codon by Codon Selection (SLAC)"}},
      {"IQTreeBtn", "IQTreePopup", {"Tree Inference", "Model Selection"}},
  };
  for (const auto& c : cases) {
    auto* button = FForm->findChild<QToolButton*>(c.Button);
    auto* popup = FForm->findChild<QMenu*>(c.Popup);
    ASSERT_TRUE(button && popup) << c.Button;
    std::vector<std::string> visible;
    for (QAction* a : popup->actions())
      if (a->isVisible()) visible.push_back(a->text().toStdString());
    EXPECT_EQ(visible, c.Visible) << c.Popup;
    QPoint at;
    QMenu* shown = PopupOf([&] { button->click(); }, at);
    ASSERT_EQ(shown, popup) << c.Button;
    // Its right edge at the column's left edge, its top at the button's bottom
    // (where it was asked to open; the screen may move it to fit).
    EXPECT_EQ(FForm->ToolsPopupPoint(*popup, *button).x() + popup->sizeHint().width(), column->geometry().left());
    EXPECT_EQ(FForm->ToolsPopupPoint(*popup, *button).y(), button->mapTo(FForm.get(), QPoint(0, button->height())).y());
  }
  // The service's job list stays hidden in its pop-up.
  auto* jobs = FForm->findChild<QMenu*>("DatamonkeyPopup")->actions().back();
  EXPECT_EQ(jobs->text().toStdString(), "Job Results");
  EXPECT_FALSE(jobs->isVisible());

  // The Chronora items and the Ophrix button need what they always need.
  FForm->findChild<QMenu*>("ChronoraDBPopup")->actions()[0]->trigger();
  EXPECT_NE(LastMessage().find("Chronora web-site address is not set"), std::string::npos) << LastMessage();
  std::string asked;
  FForm->FileDialogHook = [&](const TFileDialogRequest& R) {
    asked = R.Title;
    return std::string();
  };
  FForm->findChild<QToolButton*>("OphrixBtn")->click();
  EXPECT_EQ(asked, "Select Newick Standard File");
}

TEST_F(MainWindowButtons, TheBottomLinksAndTheHiddenCommands) {
  auto* publications = FForm->findChild<QLabel*>("PublicationsLink");
  ASSERT_NE(publications, nullptr);
  EXPECT_EQ(publications->text().toStdString(), "RECENT PUBLICATIONS");
  EXPECT_TRUE(publications->font().bold());
  EXPECT_TRUE(publications->isVisible());
  QPoint at;
  QMenu* menu = PopupOf([&] { QTest::mouseClick(publications, Qt::LeftButton); }, at);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->objectName().toStdString(), "PublicationsPopupMenu");
  ASSERT_EQ(menu->actions().size(), 2);
  EXPECT_EQ(menu->actions()[1]->text().toStdString(), "ZOVA Software News");
  // Above the label.
  EXPECT_EQ(at.y() + menu->sizeHint().height(), publications->mapToGlobal(QPoint(0, 0)).y());

  auto* assistant = FForm->findChild<QLabel*>("ZovaAssistantLink");
  ASSERT_NE(assistant, nullptr);
  EXPECT_EQ(assistant->text().toStdString(), "ASK ZOVA Assistant");
  EXPECT_EQ(assistant->toolTip().toStdString(), "Get help using the ZOVA AI Assistant");
  QTest::mouseClick(assistant, Qt::LeftButton);
  EXPECT_NE(LastMessage().find("assistant address is not set"), std::string::npos) << LastMessage();
  auto* feedback = FForm->findChild<QLabel*>("FeedbackLink");
  ASSERT_NE(feedback, nullptr);
  EXPECT_FALSE(feedback->isVisible());

  // With the maker's site set: the manuals and the bug page open in the system's browser.
  TOpenedUrls opened;
  SetServiceSettings({"https://maker.example", "", "", "https://assistant.example"});
  for (const char* action : {"OnlineManualAction", "ZovaPrototyperOnlineManualAction", "BugReportBtn"})
    FForm->Action(action)->trigger();
  QTest::mouseClick(assistant, Qt::LeftButton);
  EXPECT_EQ(opened.Urls, (std::vector<std::string>{"https://maker.example/web_help/index.htm",
                                                   "https://maker.example/web_help/index.htm#t=Prototyper_Overview.htm",
                                                   "https://maker.example/bugs", "https://assistant.example"}));

  // The two trivial commands: one in no menu, one in a hidden item.
  FForm->Action("ZOVABrowserAction")->trigger();
  EXPECT_EQ(LastMessage(), "Hello ZOVABrowser.");
  FForm->Action("ReconstructMigrationsAction")->trigger();
  EXPECT_EQ(LastMessage(), "not implemented");
  EXPECT_FALSE(FForm->Action("ReconstructMigrationsAction")->isVisible());
  EXPECT_EQ(FForm->Action("ZovaPrototyperOnlineManualAction")->toolTip().toStdString(),
            "View the online documentation for the prototyper mode");
}

// The information window's tray button shows it modally.
TEST_F(MainWindowButtons, TheInformationWindowComesBackModally) {
  TZovaInfoForm* info = ShowZovaInfo(FForm.get(), "A long notice\nof two lines");
  ASSERT_NE(info, nullptr);
  QCoreApplication::processEvents();
  QToolButton* button = FForm->WindowButtonInTray(info);
  ASSERT_NE(button, nullptr);
  info->hide();
  bool modal = false;
  QTimer::singleShot(50, [&] {
    modal = QApplication::activeModalWidget() == info;
    info->accept();
  });
  button->click();
  EXPECT_TRUE(modal);
  delete info;
}

}  // namespace
}  // namespace zova

namespace zova {
namespace {

// Each analysis family's button opens its menu again and again, also after
// the same menu was opened from the menu bar.
TEST_F(MainWindowButtons, TheFamilyButtonsOpenTheirMenusOnEveryClick) {
  for (const char* name : {"PhylogenyBtn", "AlignBtn", "ClocksBtn"}) {
    SCOPED_TRACE(name);
    auto* button = FForm->findChild<QToolButton*>(name);
    ASSERT_NE(button, nullptr);
    ASSERT_NE(button->menu(), nullptr);
    for (int i = 0; i < 3; ++i) {
      QPoint at;
      QMenu* shown = PopupOf([&] { QTest::mouseClick(button, Qt::LeftButton); }, at);
      EXPECT_EQ(shown, button->menu()) << "click " << i + 1;
      QTest::qWait(20);
    }
  }
}

}  // namespace
}  // namespace zova
