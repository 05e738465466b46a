// The Analysis Preferences dialog is one window shared by every command: no
// setting one command gives it outlasts that command. Every command of the
// File and Tools menus is opened with no data and cancelled at whatever it
// asks, as a user tries them out; then every kind of the dialog still offers
// Ok (not only "Save Settings", which starts nothing). The real main window
// offscreen, with the program's own boxes and dialogs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <memory>
#include <string>
#include <vector>

#include "analysis/analysis_info.h"
#include "analysis/analysis_pref_dialog.h"
#include "analysis/analysis_prefs.h"
#include "analysis/process_pack.h"
#include "analysis/progress/ui/progress_windows.h"
#include "analysis/ui/analysis_pref_dlg.h"
#include "browser/ui/browser_setup.h"
#include "common/analysis_kinds.h"
#include "common/zova_switches.h"
#include "main_window_fixture.h"
#include "platform/data_change_hold.h"
#include "platform_qt/modal_wait.h"
#include "platform_qt/qt_dialogs.h"

namespace zova {
void InstallAnalysisDispatch();

namespace {

// Cancels every box and dialog that opens: the box's Cancel (else No, else
// its escape button), a dialog's reject; the kind of the dialog shown is
// written down.
class TCanceller {
 public:
  TCanceller() {
    QObject::connect(&FPoll, &QTimer::timeout, [this] { Poll(); });
    FPoll.start(5);
  }
  std::vector<std::string> Shown;

 private:
  void Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible() || modal->objectName() == QLatin1String("PleaseWaitDlg")) return;
    Shown.push_back(modal->metaObject()->className() + std::string(": ") + modal->windowTitle().toStdString());
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      for (QMessageBox::StandardButton b : {QMessageBox::Cancel, QMessageBox::No, QMessageBox::Abort})
        if (QAbstractButton* button = box->button(b)) {
          button->click();
          return;
        }
      if (QAbstractButton* button = box->escapeButton()) {
        button->click();
        return;
      }
      box->buttons().back()->click();
    } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
      dialog->reject();
    } else {
      modal->close();
    }
  }
  QTimer FPoll;
};

class AnalysisPrefsSweep : public test::TMainWindowFixture {
 protected:
  static void SetUpTestSuite() {
    // The workflow commands open the catalogue's embedded browser.
    PrepareBrowserFramework();
    StartApplication("prefs-sweep", /*KeepForBrowser=*/true);
    InstallProgressWindows();
    InstallAnalysisDispatch();
  }
  static void TearDownTestSuite() { StopApplication(); }
  void SetUp() override {
    OpenMainWindow("zova_prefs_sweep_" + std::to_string(getpid()));
    FPrefs = std::make_unique<TQtAnalysisPrefDialogs>(FForm.get());
    FPrevDialogs = SetDialogs(&FBoxes);
  }
  void TearDown() override {
    SetDialogs(FPrevDialogs);
    FPrefs.reset();
    IsPrototyper = false;
    ZovaRunMode = zrmGui;
    CloseMainWindow();
  }

  // The commands of a menu and of its submenus, as a user finds them.
  static void Commands(QMenu* Menu, std::vector<QAction*>& Out) {
    for (QAction* a : Menu->actions()) {
      if (a->isSeparator() || !a->isVisible() || !a->isEnabled()) continue;
      if (a->menu())
        Commands(a->menu(), Out);
      else
        Out.push_back(a);
    }
  }
  static bool Settled() {
    return !ModalDialogOpen() && WorkWaitingForModalDialogs() == 0 && TDataChangeHold::Count() == 0;
  }

  std::unique_ptr<TQtAnalysisPrefDialogs> FPrefs;
  TQtDialogs FBoxes;
  IUserDialogs* FPrevDialogs = nullptr;
};

TEST_F(AnalysisPrefsSweep, EveryKindOffersOkAfterEachFileAndToolsCommandWasOpenedAndCancelled) {
  // Quitting is no command to try out; the others each run to their end.
  const QSet<QString> skipped = {QStringLiteral("DataExitAction")};
  std::vector<QAction*> commands;
  for (const char* menu : {"FileMenu", "ToolsMenu"}) {
    auto* m = FForm->findChild<QMenu*>(QString::fromLatin1(menu));
    ASSERT_NE(m, nullptr) << menu;
    Commands(m, commands);
  }
  ASSERT_GT(commands.size(), 10u);
  QList<QWidget*> before = QApplication::topLevelWidgets();
  for (QAction* command : commands) {
    if (skipped.contains(command->objectName())) continue;
    SCOPED_TRACE(command->objectName().toStdString() + " (" + command->text().toStdString() + ")");
    TCanceller canceller;
    bool done = false;
    QTimer::singleShot(0, FForm.get(), [&] {
      command->trigger();
      done = true;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done && Settled(); }, 30000));
    // What it opened beside the main window goes, as the user closes it.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w != FForm.get() && w->isVisible() && !before.contains(w)) w->hide();
    ASSERT_FALSE(FForm->HasActiveData());
  }

  TCanceller canceller;
  TAnalysisPrefDlg& dialog = FPrefs->Dialog();
  for (int kind = 0; kind <= static_cast<int>(dtdoVelocronCalibrations); ++kind) {
    SCOPED_TRACE("kind " + std::to_string(kind));
    dialog.Prefs().SetOperation(static_cast<TDistTreeDlgOption>(kind));
    bool offersOk = false;
    QTimer::singleShot(0, &dialog, [&] { offersOk = dialog.OkButton->defaultAction() == dialog.OkAction; });
    EXPECT_EQ(ProgramAnalysisPrefDlg().ShowModal(), mrCancel);
    EXPECT_TRUE(offersOk) << "the dialog offers \"" << dialog.OkButton->defaultAction()->text().toStdString() << "\"";
  }
}

// An outside program's analysis made a workflow step asks its options with
// a dialog of its own; the shared dialog, told that the outside program's
// options were wanted, shows Ok again once the step has its options.
TEST_F(AnalysisPrefsSweep, AnOutsideProgramsWorkflowStepLeavesTheSharedDialogItsOk) {
  for (const TDistTreeDlgOption kind : {dtdoMLIQTree, dtdoMLModelTestIQTree}) {
    SCOPED_TRACE("kind " + std::to_string(kind));
    TProcessPack pack;
    pack.SetIsWorkflowPack(true);
    IsPrototyper = true;
    {
      TAnalysisInfo info;
      info.SetMyProcessPack(&pack);
      (void)info.GetZovaAndAppLinkerOptions(kind);
      info.SetMyProcessPack(nullptr);
    }
    IsPrototyper = false;
    TCanceller canceller;
    TAnalysisPrefDlg& dialog = FPrefs->Dialog();
    dialog.Prefs().SetOperation(dtdoMLTree);
    bool offersOk = false;
    QTimer::singleShot(0, &dialog, [&] { offersOk = dialog.OkButton->defaultAction() == dialog.OkAction; });
    EXPECT_EQ(ProgramAnalysisPrefDlg().ShowModal(), mrCancel);
    EXPECT_TRUE(offersOk);
  }
}

}  // namespace
}  // namespace zova
