// A quit asks every window with work of its own before it closes any: two
// Trace Editor windows with unsaved edits, No at the first and Cancel at the
// second, keep both open with their edits. The real main window offscreen
// with scripted answers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QPointer>
#include <QTest>
#include <string>
#include <vector>

#include "app/shell/example_files.h"
#include "common/private_files.h"
#include "main_window_fixture.h"
#include "platform/file_dialogs.h"
#include "traces/trace_edit.h"
#include "traces/ui/trace_edit_form.h"
#include "traces/ui/trace_edit_widget.h"

namespace zova {
namespace {

constexpr char TraceQuestion[] = "Closing Trace Editor. Do you wish to save the data to file?";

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

  // A Trace Editor window on the example read, its left end masked, unsaved.
  QPointer<TTraceEditForm> OpenEditedTrace() {
    TTraceEditForm* w =
        OpenFileInNewTraceEditorWindow(GetPrivateFile(TExampleFiles::ResExampleFileName("ABI01.abi"), false));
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
  const QPointer<TTraceEditForm> first = OpenEditedTrace();
  const QPointer<TTraceEditForm> second = OpenEditedTrace();
  ASSERT_TRUE(first && second);
  ASSERT_TRUE(first->TraceEdit()->State().Modified() && second->TraceEdit()->State().Modified());
  int quits = 0;
  FForm->QuitHook = [&quits] { ++quits; };
  // (no data are open: the exit question is not asked)
  const std::vector<std::string> asked = {TraceQuestion, TraceQuestion};
  for (const bool cancel : {true, false}) {
    SCOPED_TRACE(cancel ? "No, then Cancel" : "No, then No");
    FDialogs.Clear();
    FDialogs.PushReply(mrNo);
    FDialogs.PushReply(cancel ? mrCancel : mrNo);
    FForm->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !FForm->QuitUnderWay(); }, 20000));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Asked(), asked);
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

}  // namespace
}  // namespace zova
