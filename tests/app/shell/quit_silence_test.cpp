// The end of a quit: every question gets the answer that goes no further,
// nothing is shown, finished runs show no result, and what was installed
// before comes back.
#include "app/shell/quit_silence.h"

#include <gtest/gtest.h>

#include "analysis/analysis_info.h"
#include "platform/recording_dialogs.h"
#include "platform/result_display.h"

namespace zova {
namespace {

TEST(QuitSilence, EveryQuestionGetsTheAnswerThatGoesNoFurther) {
  struct TCase {
    TMsgDlgButtons Buttons;
    TModalResult Answer;
  };
  const TCase cases[] = {
      {{mbYes, mbNo}, mrNo},            // "Display Partial Result?", "Do you want to abort the process?"
      {{mbYes, mbNo, mbCancel}, mrNo},  // a save question: nothing more is written
      {{mbOK, mbCancel}, mrCancel},
      {{mbAbort, mbRetry, mbIgnore}, mrAbort},
      {{mbRetry, mbIgnore}, mrIgnore},
      {{mbOK}, mrOk},
      {{}, mrNone},
  };
  for (const TCase& c : cases) EXPECT_EQ(QuitAnswer(c.Buttons), c.Answer) << c.Buttons.Bits;
  EXPECT_EQ(QuitAnswer({{"View", mrYes}, {"Discard", mrNo}}), mrNo);
  EXPECT_EQ(QuitAnswer({{"Save Session...", mrYes}, {"Cancel", mrCancel}}), mrCancel);
  EXPECT_EQ(QuitAnswer({{"Save Changes", mrYes}}), mrCancel);  // closed, as by its frame button
}

TEST(QuitSilence, NothingIsShownWhileItLastsAndTheOldOnesComeBack) {
  TScopedRecordingDialogs recorder;
  struct TCountingDisplay : IResultDisplay {
    void ShowTextPage(const std::vector<std::string>&, const std::string&) override { ++Shown; }
    void ShowCaptionPage(const std::string&, int32_t, int32_t) override { ++Shown; }
    void ShowMLTree(std::unique_ptr<TAnalysisInfo>&) override { ++Shown; }
    int Shown = 0;
  } display;
  IResultDisplay* const before = SetResultDisplay(&display);
  {
    TQuitSilence silence;
    EXPECT_EQ(Dialogs().QuestionDlg("Display Partial Result?", "View the tree?", TMsgDlgType::mtConfirmation,
                                    {{"Yes", mrYes}, {"No", mrNo}}, 0),
              mrNo);
    Dialogs().ShowMessage("The bootstrap analysis was stopped after 3 of 500 replicates.");
    bool check = false;
    TCheckDialogRequest again;
    again.Msg = "Again?";
    again.UseYesNoButtons = true;
    EXPECT_EQ(Dialogs().MessageDlgCheck(again, check), mrNo);
    std::unique_ptr<TAnalysisInfo> none;
    ResultDisplay().ShowMLTree(none);
    ResultDisplay().ShowTextPage({"a"}, "log");
    EXPECT_EQ(silence.Dialogs().Unshown(),
              (std::vector<std::string>{"Display Partial Result?: View the tree?",
                                        "The bootstrap analysis was stopped after 3 of 500 replicates.", "Again?"}));
  }
  EXPECT_TRUE(recorder.Shown().empty());
  EXPECT_EQ(display.Shown, 0);
  EXPECT_EQ(&Dialogs(), &recorder);
  EXPECT_EQ(&ResultDisplay(), &display);
  // A display installed while it lasted stays.
  TCountingDisplay later;
  {
    TQuitSilence silence;
    SetResultDisplay(&later);
  }
  EXPECT_EQ(&ResultDisplay(), &later);
  SetResultDisplay(before);
}

}  // namespace
}  // namespace zova
