#include <gtest/gtest.h>

#include <thread>

#include "platform/main_thread.h"
#include "platform/recording_dialogs.h"

namespace zova {
namespace {

TEST(RecordingDialogs, KeepsMessagesAndAnswersFromScript) {
  TScopedRecordingDialogs rec;
  rec.PushReply(mrNo);
  rec.PushReply(mrCancel, true);
  EXPECT_EQ(Dialogs().MessageDlg("Continue?", TMsgDlgType::mtConfirmation, {mbYes, mbNo}, 0), mrNo);
  bool check = false;
  TCheckDialogRequest req{"Closing ZOVA", "Do not ask me when closing ZOVA again.", "Close?"};
  EXPECT_EQ(Dialogs().MessageDlgCheck(req, check), mrCancel);
  EXPECT_TRUE(check);
  // With the script empty the default button answers.
  EXPECT_EQ(Dialogs().MessageDlg("Again?", TMsgDlgType::mtConfirmation, {mbYes, mbNo}, 0), mrYes);
  auto shown = rec.Shown();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].Msg, "Continue?");
  EXPECT_EQ(shown[1].CheckRequest.Caption, "Closing ZOVA");
}

TEST(RecordingDialogs, UninstallsOnScopeExit) {
  IUserDialogs* before = &Dialogs();
  {
    TScopedRecordingDialogs rec;
    EXPECT_EQ(&Dialogs(), &rec);
  }
  EXPECT_EQ(&Dialogs(), before);
}

TEST(MainThread, DefaultSynchronizeSerialisesWorkers) {
  int counter = 0;
  std::vector<std::thread> workers;
  for (int t = 0; t < 8; ++t)
    workers.emplace_back([&] {
      for (int i = 0; i < 1000; ++i) Synchronize([&] { ++counter; });
    });
  for (auto& w : workers) w.join();
  EXPECT_EQ(counter, 8000);
}

}  // namespace
}  // namespace zova
