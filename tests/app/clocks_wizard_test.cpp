// The main window's Clocks commands open the time-tree wizard that the
// application installs: its window joins the tray on the step the data
// allow, and Cancel hides it with its run freed.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "app/image_form.h"
#include "app/proto_data_type_dlg.h"
#include "app/zova_application.h"
#include "app/zova_form.h"
#include "common/zova_switches.h"
#include "data/input_seq_data.h"
#include "main_window_fixture.h"
#include "timewizard/ui/divizezo_wizard_form.h"

namespace zova {
namespace {

class ClocksWizard : public test::TMainWindowFixture {
 protected:
  static void SetUpTestSuite() { StartApplication("clocks"); }
  static void TearDownTestSuite() { StopApplication(); }
  void SetUp() override {
    OpenMainWindow("zova_clocks_" + std::to_string(getpid()) +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  void TearDown() override {
    FForm->SetDiviZezoWizardFree();
    CloseMainWindow();
  }
};

TEST_F(ClocksWizard, EachCommandOpensItsWizardOnTheStepTheDataAllow) {
  ASSERT_TRUE(OpenWoodmouse());
  FForm->Action("ComputeDivizezoMLAction")->trigger();
  auto* w = WaitForWindow<TDiviZezoWizardForm>(3000);
  ASSERT_NE(w, nullptr) << (FDialogs.Shown().empty() ? "" : FDialogs.Shown().back().Msg);
  EXPECT_EQ(w->windowTitle().toStdString(), "Z12: Divergence Timing");
  EXPECT_EQ(w->ProcessStep(), ttpsLoadTree);
  ASSERT_NE(w->Wizard().AnalysisInfo(), nullptr);
  QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("CancelLabel")), Qt::LeftButton);
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(w->Wizard().AnalysisInfo(), nullptr);
  // A branch-length run needs no data panel.
  FForm->Action("VelocronBlensAction")->trigger();
  auto* b = WaitForWindow<TDiviZezoWizardForm>(3000);
  ASSERT_NE(b, nullptr);
  EXPECT_FALSE(b->LoadSeqDataPanel->isVisible());
  EXPECT_EQ(b->StatusBar1->text().toStdString(), "Ready to load a tree file");
  QTest::mouseClick(b->findChild<QPushButton*>(QStringLiteral("CancelLabel")), Qt::LeftButton);
}

}  // namespace
}  // namespace zova

namespace zova {
namespace {

// The clock calibration dialog's only entry shows in developer mode.
TEST_F(ClocksWizard, TheClockCalibrationEntryIsADevelopersOne) {
  QAction* clock = FForm->Action("CalibrateClockAction");
  ASSERT_NE(clock, nullptr);
  EXPECT_FALSE(clock->isVisible());
  IsDeveloper = true;
  FForm->InitDeveloperMessage();
  EXPECT_TRUE(clock->isVisible());
  IsDeveloper = false;
  FForm->InitDeveloperMessage();
  EXPECT_FALSE(clock->isVisible());
}

}  // namespace
}  // namespace zova
