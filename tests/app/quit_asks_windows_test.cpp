// A quit asks every window with work of its own before it closes any: two
// Trace Editor windows with unsaved edits, No at the first and Cancel at the
// second, keep both open with their edits. The real main window offscreen
// with scripted answers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QPointer>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/example_files.h"
#include "common/private_files.h"
#include "main_window_fixture.h"
#include "platform/file_dialogs.h"
#include "scratch_dir.h"
#include "traces/trace_edit.h"
#include "traces/ui/trace_edit_form.h"
#include "traces/ui/trace_edit_widget.h"
#include "tumour/tumivar_inference.h"
#include "tumour/ui/tumivar_main_form.h"

namespace zova {
namespace {

// The question of the Trace Editor window on File: it names the window.
std::string TraceQuestion(const std::string& File) {
  return "Closing Trace Editor (" + File + "). Do you wish to save the data to file?";
}

class QuitAsksWindows : public test::TMainWindowFixture {
 protected:
  static void SetUpTestSuite() { StartApplication("quit-asks-windows"); }
  static void TearDownTestSuite() { StopApplication(); }
  void SetUp() override { OpenMainWindow("zova_quit_asks_windows_" + std::to_string(getpid())); }
  void TearDown() override {
    // (deleted, a window asks nothing)
    for (const QPointer<TTraceEditForm>& w : FTraces) delete w.data();
    CloseMainWindow();
  }

  // A Trace Editor window on a copy of the example read named Name, its
  // left end masked, unsaved.
  QPointer<TTraceEditForm> OpenEditedTrace(const std::string& Name = "ABI01.abi") {
    const std::filesystem::path copy = test::ScratchDir() / "quit-asks-traces" / Name;
    std::filesystem::create_directories(copy.parent_path());
    std::filesystem::copy_file(GetPrivateFile(TExampleFiles::ResExampleFileName("ABI01.abi"), false), copy,
                               std::filesystem::copy_options::overwrite_existing);
    TTraceEditForm* w = OpenFileInNewTraceEditorWindow(copy.string());
    if (!w) return nullptr;
    w->show();
    TTraceEditState& s = w->TraceEdit()->State();
    s.SetSelStart(9);
    s.MaskLeft();
    w->UpdateActions();
    FTraces.emplace_back(w);
    return w;
  }
  std::vector<std::string> Asked() const {
    std::vector<std::string> out;
    for (const TRecordedDialog& d : FDialogs.Shown())
      out.push_back(!d.CheckRequest.Caption.empty() ? d.CheckRequest.Caption : d.Msg);
    return out;
  }

  std::vector<QPointer<TTraceEditForm>> FTraces;
  // A save asked for by mistake finds its chooser cancelled.
  TScopedRecordingFileDialogs FFiles;
};

TEST_F(QuitAsksWindows, EveryEditedTraceWindowIsAskedBeforeAnyCloses) {
  const QPointer<TTraceEditForm> first = OpenEditedTrace("first.abi");
  const QPointer<TTraceEditForm> second = OpenEditedTrace("second.abi");
  ASSERT_TRUE(first && second);
  ASSERT_TRUE(first->TraceEdit()->State().Modified() && second->TraceEdit()->State().Modified());
  int quits = 0;
  FForm->QuitHook = [&quits] { ++quits; };
  // (no data are open: the exit question is not asked)
  // Each question names the window it asks about (in the order of the
  // windows, which Qt does not fix).
  const std::vector<std::string> asked = {TraceQuestion("first.abi"), TraceQuestion("second.abi")};
  for (const bool cancel : {true, false}) {
    SCOPED_TRACE(cancel ? "No, then Cancel" : "No, then No");
    FDialogs.Clear();
    FDialogs.PushReply(mrNo);
    FDialogs.PushReply(cancel ? mrCancel : mrNo);
    FForm->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !FForm->QuitUnderWay(); }, 20000));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    std::vector<std::string> sorted = Asked();
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, asked);
    EXPECT_EQ(quits, cancel ? 0 : 1);
    for (const QPointer<TTraceEditForm>& w : {first, second}) {
      if (cancel) {
        ASSERT_TRUE(w) << "a window went with its edits";
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(w->TraceEdit()->State().Modified());
      } else {
        EXPECT_FALSE(w && w->isVisible());
      }
    }
  }
}

// The tumour window's unsaved results and an edited trace: whichever is
// asked first, No there and Cancel at the other keep both windows, the
// results and the edits; No at both lets the program end.
TEST_F(QuitAsksWindows, TumourResultsAndAnEditedTraceAreBothAskedBeforeEitherCloses) {
  FForm->Action("TumivarAction")->trigger();
  const QPointer<TTumivarMainForm> tumour = FForm->findChild<TTumivarMainForm*>();
  ASSERT_TRUE(tumour);
  std::string msg;
  ASSERT_TRUE(
      tumour->ParseTumorProfileFile(std::string(ZOVA_TEST_DATA_DIR) + "/tumour/clone_mixture_read_counts.txt", msg))
      << msg;
  const std::filesystem::path runs = test::ScratchDir() / "quit-asks-tumivar";
  std::filesystem::create_directories(runs);
  TTumivarInference run(*tumour->TumorSampleProfiles(), TTumivarOptions(), {}, runs.string());
  tumour->TumivarResultsReady(std::make_unique<TTumivarResult>(run.Run()));
  const QPointer<TTraceEditForm> trace = OpenEditedTrace();
  ASSERT_TRUE(trace);
  ASSERT_TRUE(tumour->isVisible());
  int quits = 0;
  FForm->QuitHook = [&quits] { ++quits; };
  for (const bool cancel : {true, false}) {
    SCOPED_TRACE(cancel ? "No, then Cancel" : "No, then No");
    FDialogs.Clear();
    // (asked while the clone sequences are active, until answered Yes once)
    const bool exitAsked = FForm->HasActiveData() && !FForm->ExitConfirmed();
    if (exitAsked) FDialogs.PushReply(mrYes, false);  // Closing ZOVA
    FDialogs.PushReply(mrNo);
    FDialogs.PushReply(cancel ? mrCancel : mrNo);
    FForm->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !FForm->QuitUnderWay(); }, 20000));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    std::vector<std::string> asked = Asked();
    if (exitAsked && !asked.empty() && asked.front() == "Closing ZOVA") asked.erase(asked.begin());
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, (std::vector<std::string>{
                         TraceQuestion("ABI01.abi"),
                         "Do you want to save current results before continuing? Otherwise the active results will "
                         "be lost"}));
    EXPECT_EQ(quits, cancel ? 0 : 1);
    if (cancel) {
      ASSERT_TRUE(tumour && trace) << "a window went with its work";
      EXPECT_TRUE(tumour->isVisible());
      EXPECT_TRUE(trace->isVisible());
      EXPECT_TRUE(trace->TraceEdit()->State().Modified());
    } else {
      EXPECT_FALSE(tumour && tumour->isVisible());
      EXPECT_FALSE(trace && trace->isVisible());
    }
  }
}

}  // namespace
}  // namespace zova
