#pragma once
// The set-up of the tests that drive the main window offscreen: one
// application per test program run, a scratch user folder, scripted
// dialogs, data windows that install silently, and a fresh main window per
// test (with the image viewer and the data-type dialog that File > Open
// uses). A suite calls StartApplication / StopApplication from its suite
// hooks and OpenMainWindow / CloseMainWindow from its test hooks.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QTest>
#include <QThread>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/image_form.h"
#include "app/proto_data_type_dlg.h"
#include "app/unique_instance.h"
#include "app/zova_application.h"
#include "app/zova_form.h"
#include "common/private_files.h"
#include "data/data_services.h"
#include "data/input_seq_data.h"
#include "formats/input_options_prompt.h"
#include "formats/install_seq_data.h"
#include "platform/recording_dialogs.h"
#include "scratch_dir.h"

namespace zova::test {

// The application of a test that makes no main window: the one a suite
// before kept for the browser, when there is one (a second application
// beside it would leave the later suites with none once it went), else
// one of the test's own.
class TTestApplication {
 public:
  TTestApplication() {
    FApp = dynamic_cast<TZovaApplication*>(QCoreApplication::instance());
    if (FApp) return;
    static int argc = 1;
    static char arg0[] = "zova";
    static char* argv[] = {arg0, nullptr};
    FOwned = std::make_unique<TZovaApplication>(argc, argv);
    FApp = FOwned.get();
  }
  TZovaApplication& operator*() const { return *FApp; }

 private:
  std::unique_ptr<TZovaApplication> FOwned;
  TZovaApplication* FApp = nullptr;
};

class TMainWindowFixture : public ::testing::Test {
 protected:
  // InstanceName keeps this run's single-instance socket apart from others.
  // A suite whose windows start the embedded browser keeps its application
  // to the end of the test program (KeepForBrowser): the browser does not
  // start again under a second application, as a repeated run would make.
  // A kept application serves the suites that start after it.
  static void StartApplication(const std::string& InstanceName, bool KeepForBrowser = false) {
    if (FApp) return;
    setenv(InstanceIdEnvVar, (InstanceName + "-" + std::to_string(getpid())).c_str(), 1);
    static int argc = 1;
    static char arg0[] = "zova";
    static char* argv[] = {arg0, nullptr};
    FApp = new TZovaApplication(argc, argv);
    FKeepApplication = KeepForBrowser;
  }
  static void StopApplication() {
    if (FKeepApplication) return;
    delete FApp;
    FApp = nullptr;
  }

  // A fresh user folder of that name in the scratch folder, then the windows.
  void OpenMainWindow(const std::string& UserDirName) {
    FUserDir = ScratchDir() / UserDirName;
    std::filesystem::remove_all(FUserDir);
    setenv(UserDataDirEnvVar, FUserDir.c_str(), 1);
    FPrevInstall = SetSeqDataInstallHost(&FInstallHost);
    FPrevPrompt = SetInputOptionsPrompt(&FPrompt);
    FForm = std::make_unique<TZovaForm>();
    FImages = std::make_unique<TImageForm>();
    FProto = std::make_unique<TProtoDataTypeDlg>(FForm.get());
    FForm->show();
    QCoreApplication::processEvents();
    FDialogs.Clear();
  }
  void CloseMainWindow() {
    FProto.reset();
    FImages.reset();
    FForm.reset();
    // Windows released during the test go now, not at some later event loop
    // the test program may never run: a Tree Explorer left alive at exit
    // leaves its private folder in the shared temporary folder.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QWidget* Top : QApplication::topLevelWidgets())
      EXPECT_FALSE(Top->inherits("zova::TTreeViewForm")) << "a Tree Explorer outlives the test";
    FreeActiveSeqData();
    SetSeqDataInstallHost(FPrevInstall);
    SetInputOptionsPrompt(FPrevPrompt);
    // A result page's browser may still be writing its cache into the user
    // folder while it goes; try again until the folder is quiet.
    std::error_code Ec;
    for (int Try = 0; Try < 50; ++Try) {
      std::filesystem::remove_all(FUserDir, Ec);
      if (!Ec) break;
      QCoreApplication::processEvents();
      QThread::msleep(20);
    }
    EXPECT_FALSE(Ec) << Ec.message();
  }

  // Opens woodmouse the way Data > Open A File/Session does, answering
  // "Analyze" and "not protein-coding"; false when no data came.
  bool OpenWoodmouse() { return OpenDataFile(std::string(ZOVA_TEST_DATA_DIR) + "/app/woodmouse.fas"); }
  // The same for another nucleotide data file.
  bool OpenDataFile(const std::string& File) {
    FForm->FileDialogHook = [File](const TFileDialogRequest&) { return File; };
    FDialogs.PushReply(22);    // Analyze
    FDialogs.PushReply(mrNo);  // not protein-coding
    FForm->Action("DataOpenAFileAction")->trigger();
    return QTest::qWaitFor([] { return D_InputSeqData != nullptr; }, 5000);
  }

  // The last visible top-level window of class W, once there is one (null
  // when none came within Ms).
  template <typename W>
  static W* WaitForWindow(int Ms) {
    W* Found = nullptr;
    (void)QTest::qWaitFor(
        [&] {
          for (QWidget* Top : QApplication::topLevelWidgets())
            if (auto* T = qobject_cast<W*>(Top); T && T->isVisible()) Found = T;
          return Found != nullptr;
        },
        Ms);
    return Found;
  }

  static inline TZovaApplication* FApp = nullptr;
  static inline bool FKeepApplication = false;
  std::filesystem::path FUserDir;
  TScopedRecordingDialogs FDialogs;
  ISeqDataInstallHost FInstallHost;
  TDefaultInputOptionsPrompt FPrompt;
  ISeqDataInstallHost* FPrevInstall = nullptr;
  IInputOptionsPrompt* FPrevPrompt = nullptr;
  std::unique_ptr<TZovaForm> FForm;
  std::unique_ptr<TImageForm> FImages;
  std::unique_ptr<TProtoDataTypeDlg> FProto;
};

}  // namespace zova::test
