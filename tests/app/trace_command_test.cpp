// The sequencer trace viewer in the running program: the main window's
// command opens the shipped ABIF example, a masked read is saved as SCF and
// reads back with its bases, peaks and masks. Under ZOVA_SCREENSHOT_DIR the
// window is pictured.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QTest>
#include <cstdlib>

#include "app/shell/example_files.h"
#include "common/private_files.h"
#include "main_window_fixture.h"
#include "platform/file_dialogs.h"
#include "traces/trace_data.h"
#include "traces/ui/trace_edit_form.h"
#include "traces/ui/trace_edit_widget.h"

namespace zova {
namespace {

class TraceCommand : public test::TMainWindowFixture {
 protected:
  static void SetUpTestSuite() { StartApplication("traces"); }
  static void TearDownTestSuite() { StopApplication(); }
  void SetUp() override { OpenMainWindow("zova_traces_" + std::to_string(getpid())); }
  void TearDown() override { CloseMainWindow(); }
};

TEST_F(TraceCommand, TheExampleReadIsMaskedAndSavedAsScf) {
  test::TTempDir Dir;
  const std::string Abi = GetPrivateFile(TExampleFiles::ResExampleFileName("ABI01.abi"), false);
  TScopedRecordingFileDialogs Files;
  Files.PushAnswer(Abi);
  FForm->Action("EditSequencerAction")->trigger();
  auto* W = WaitForWindow<TTraceEditForm>(5000);
  ASSERT_NE(W, nullptr);
  TTraceEditState& S = W->TraceEdit()->State();
  ASSERT_EQ(W->GetNoOfBases(), 240);
  S.SetSelStart(9);
  S.MaskLeft();  // bases 0-9
  S.SetSelStart(229);
  S.MaskRight();  // bases 229-239
  W->UpdateActions();
  const std::string Scf = Dir / "ABI01.scf";
  Files.PushAnswer(Scf);
  W->Action(TTraceAction::Save)->trigger();
  EXPECT_FALSE(S.Modified());
  for (const TRecordedDialog& D : FDialogs.Shown()) ADD_FAILURE() << D.Msg;
  if (const char* Shots = std::getenv("ZOVA_SCREENSHOT_DIR")) {
    W->resize(900, 420);
    QTest::qWait(300);
    W->grab().save(QString::fromStdString(std::string(Shots) + "/trace_saved_scf.png"));
  }
  TTraceData Back;
  ASSERT_TRUE(Back.LoadFromFile(Scf));
  const TTraceData& Shown = *S.Data();
  EXPECT_EQ(Back.Bases, Shown.Bases);
  EXPECT_EQ(Back.PeakPositions, Shown.PeakPositions);
  EXPECT_EQ(Back.LeftMask, Shown.LeftMask);
  EXPECT_EQ(Back.RightMask, Shown.RightMask);
  EXPECT_EQ(Back.LeftMask, 10);
  EXPECT_EQ(Back.RightMask, 230);
  delete W;
}

}  // namespace
}  // namespace zova
