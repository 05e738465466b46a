// The main window's Quorvel command: off until the developer settings switch
// it on (and only they switch it off), then it opens the QVL settings window
// on its general page, the same window every time; an open Ophrix window
// with a clade's tree is replaced rather than emptied.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include "app/settings_windows.h"
#include "app/zova_form.h"
#include "links/ui/qvl_options_dlg.h"
#include "main_window_fixture.h"

namespace zova {
namespace {

class QuorvelCommand : public test::TMainWindowFixture {
 protected:
  static void SetUpTestSuite() { StartApplication("quorvel"); }
  static void TearDownTestSuite() { StopApplication(); }
  void SetUp() override { OpenMainWindow("zova_quorvel_" + std::to_string(getpid())); }
  void TearDown() override {
    if (TQvlOptionsDlg* Open = QvlOptionsDlg()) Open->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    CloseMainWindow();
  }
  QAction* Quorvel() const { return FForm->Action("QuorvelAction"); }
  // The developer settings window, opened as the user opens it.
  TDeveloperSettingsDlg* DevSettings() {
    FForm->Action("DevSettingsAction")->trigger();
    return FForm->DeveloperSettingsWindow();
  }
  static void Choose(QComboBox* Box, const char* Item) { Box->setCurrentIndex(Box->findText(QString::fromLatin1(Item))); }
};

TEST_F(QuorvelCommand, OnlyTheDeveloperSettingsSwitchTheCommand) {
  QAction* Q = Quorvel();
  ASSERT_NE(Q, nullptr);
  auto* Tools = FForm->findChild<QMenu*>(QStringLiteral("ToolsMenu"));
  ASSERT_NE(Tools, nullptr);
  EXPECT_TRUE(Tools->actions().contains(Q));
  EXPECT_FALSE(Q->isEnabled());
  EXPECT_FALSE(Q->isVisible());

  TDeveloperSettingsDlg* D = DevSettings();
  ASSERT_NE(D, nullptr);
  ASSERT_NE(D->QuorvelComboBx, nullptr);
  EXPECT_EQ(D->QuorvelComboBx->currentText(), QStringLiteral("False"));
  Choose(D->QuorvelComboBx, "True");
  EXPECT_TRUE(Q->isEnabled());
  EXPECT_TRUE(Q->isVisible());
  // A change of data redoes the menus; opening the settings again copies the
  // switches into the window. Neither turns the command off.
  FForm->EnableMenusForActiveDataType();
  D->hide();
  D = DevSettings();
  EXPECT_EQ(D->QuorvelComboBx->currentText(), QStringLiteral("True"));
  EXPECT_TRUE(Q->isEnabled());
  EXPECT_TRUE(Q->isVisible());
  Choose(D->QuorvelComboBx, "False");
  EXPECT_FALSE(Q->isEnabled());
  EXPECT_FALSE(Q->isVisible());
  D->hide();
}

TEST_F(QuorvelCommand, OpensOneGeneralWindowWhoseLaunchIsRefused) {
  FForm->SetQuorvelEnabled(true);
  Quorvel()->trigger();
  TQvlOptionsDlg* W = QvlOptionsDlg();
  ASSERT_NE(W, nullptr);
  EXPECT_TRUE(W->isVisible());
  EXPECT_FALSE(W->IsOphrix());
  EXPECT_EQ(W->Pages->currentWidget(), W->TreeBasedTab);
  // Data that do not come from a tree: the tree and response files are asked for.
  EXPECT_TRUE(W->NewickText().empty());
  EXPECT_FALSE(W->TreeFileRow->isHidden());
  EXPECT_FALSE(W->ResponseFileRow->isHidden());
  W->EmailEdit->setText(QStringLiteral("someone@example.org"));
  Quorvel()->trigger();
  EXPECT_EQ(QvlOptionsDlg(), W);
  EXPECT_EQ(W->EmailEdit->text(), QStringLiteral("someone@example.org"));
  FDialogs.Clear();
  EXPECT_FALSE(W->LaunchActionExecute());
  ASSERT_EQ(FDialogs.Shown().size(), 1u);
  EXPECT_EQ(FDialogs.Shown()[0].Msg, "missing process handler for QVL analysis");
  EXPECT_EQ(QvlOptionsDlg(), W);
}

TEST_F(QuorvelCommand, AnOpenOphrixWindowIsReplacedNotEmptied) {
  // As the Tree Explorer leaves it for a clade of two tips.
  QPointer<TQvlOptionsDlg> Ophrix = new TQvlOptionsDlg(FForm.get());
  Ophrix->setWindowFlag(Qt::Window);
  Ophrix->SetIsOphrix(true);
  Ophrix->SetNewickString("((a,b)X,c);", 2);
  Ophrix->show();
  FForm->SetQuorvelEnabled(true);
  Quorvel()->trigger();
  TQvlOptionsDlg* General = QvlOptionsDlg();
  ASSERT_NE(General, nullptr);
  EXPECT_NE(General, Ophrix.data());
  EXPECT_FALSE(General->IsOphrix());
  ASSERT_FALSE(Ophrix.isNull());
  EXPECT_FALSE(Ophrix->isVisible());
  EXPECT_EQ(Ophrix->NewickText(), "((a,b)X,c);");
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(Ophrix.isNull());
  EXPECT_EQ(QvlOptionsDlg(), General);
}

}  // namespace
}  // namespace zova
