// Stop pressed on little-bootstrap runs at random moments, the question
// "Do you want to abort the process?" answered at once or after a while
// (its event loop serving the run meanwhile), Yes or No, hundreds of times.
// Until Yes the run goes on as if never asked; No lets it finish whole; Yes
// ends it with a partial result or a message; every run frees its thread and
// progress window, and nothing stays counted. Run under ThreadSanitizer and
// AddressSanitizer (scripts/sanitize.sh) for the races of the thread's end.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <random>
#include <string>

#include "analysis/analysis_info.h"
#include "analysis/little_bootstraps_summary.h"
#include "common/zova_switches.h"
#include "common/zova_thread.h"
#include "launch_test_support.h"

namespace zova {
namespace {

using test::AbortQuestion;

// The abort question, answered after DelayMs of serving the main thread as a
// modal dialog's event loop would. What the run looked like meanwhile is kept.
class TLateAnswers final : public TRecordingDialogs {
 public:
  TLateAnswers(TPumpedMainThread& Main, TRuntimeProgress*& Progress) : FMain(Main), FProgress(Progress) {}
  TModalResult MessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int32_t HelpCtx,
                          const std::string& Caption) override {
    if (Msg != AbortQuestion) return TRecordingDialogs::MessageDlg(Msg, DlgType, Buttons, HelpCtx, Caption);
    ++Asked;
    const auto End = std::chrono::steady_clock::now() + std::chrono::milliseconds(DelayMs);
    while (std::chrono::steady_clock::now() < End) {
      FMain.Pump();
      CheckRunGoesOn();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    FMain.Pump();
    CheckRunGoesOn();
    return Answer;
  }
  int DelayMs = 0;
  TModalResult Answer = mrYes;
  int Asked = 0;
  // The run has shown its end (its progress object may be gone then).
  std::function<bool()> RunOver;
  // Something of the stop was done before the answer.
  bool StoppedBeforeTheAnswer = false;

 private:
  // Nothing of a stop may happen while the question is open: the thread is
  // not told to end and the user-cancelled flag stays down.
  void CheckRunGoesOn() {
    TRuntimeProgress* P = FProgress;
    if (!P || (RunOver && RunOver())) return;
    if (P->GetUserCancelled()) StoppedBeforeTheAnswer = true;
    if (TZOVAThread* T = P->GetThread(); T && T->Terminated()) StoppedBeforeTheAnswer = true;
  }
  TPumpedMainThread& FMain;
  TRuntimeProgress*& FProgress;
};

class SubsamplingStop : public test::StopProbeTest {
 protected:
  SubsamplingStop() : StopProbeTest(Answers) {}

  TRuntimeProgress* Progress = nullptr;
  TLateAnswers Answers{MainThread, Progress};
};

TEST_F(SubsamplingStop, StopAtRandomMomentsWithTheQuestionAnsweredLateYesOrNo) {
  // Two data sets: 10 taxa of woodmouse, and all 15 with their sites four
  // times over (57,900 characters: large data, whose runs have a sub-task
  // bar that the replicate searches report to).
  auto Small = ReadFasta(std::string(ZOVA_TEST_DATA_DIR) + "/app/woodmouse.fas");
  ASSERT_EQ(Small.size(), 15u);
  auto Large = Small;
  for (auto& s : Large) s.second = s.second + s.second + s.second + s.second;
  Small.resize(10);
  const test::TOptionChoices Choices = {{"Model/Method", "Jukes-Cantor model"},
                                        {"Test of Phylogeny", "Little Bootstraps (fast)"},
                                        {"Subsamples", "5"},
                                        {"Replicates/subsample", "10"},
                                        {"Subsample size (%)", "50"},
                                        {"Number of Threads", "3"}};
  // Fixed counts: 5 subsamples of 10 replicates, so that a stop after the
  // fifth subsample keeps a partial result.
  Dialog->SetScript([Choices](TAnalysisPrefs& P) {
    for (auto [Panel, Value] :
         {std::pair{TEllipsisPanel::NumSamples, 5.0}, std::pair{TEllipsisPanel::NumReplicates, 10.0},
          std::pair{TEllipsisPanel::PercentSites, 50.0}}) {
      P.SubsamplingChoiceChange(Panel, false);
      P.SetSubsamplingSpinValue(Panel, Value);
    }
    return test::ApplyChoices(P, Choices);
  });
  const int32_t ThreadsBefore = TZOVAThread::LiveCount();
  std::mt19937 Random(20240611);
  const int Runs = 200;
  int Partial = 0, Whole = 0, Refused = 0, EndedWhileAsked = 0;
  // How long a whole run of each data set takes here (a sanitizer makes it
  // several times longer): the stops fall anywhere within it.
  double RunMs[2] = {0, 0};
  for (int Run = 0; Run < Runs; ++Run) {
    SCOPED_TRACE("run " + std::to_string(Run));
    Recorder.Trees.clear();
    Answers.Clear();
    Answers.Asked = 0;
    Answers.StoppedBeforeTheAnswer = false;
    Answers.DelayMs =
        std::uniform_int_distribution<int>(0, 3)(Random) == 0 ? 0 : std::uniform_int_distribution<int>(1, 250)(Random);
    Answers.Answer = std::uniform_int_distribution<int>(0, 2)(Random) == 0 ? mrNo : mrYes;
    const int Data = Run % 2;
    // The first run of each goes unstopped: it times the runs.
    const int StopAtMs =
        Run < 2 ? 60000 : std::uniform_int_distribution<int>(0, static_cast<int>(1.1 * RunMs[Data]))(Random);
    LoadSequences(Data == 0 ? Small : Large);
    const size_t ViewsBefore = Views.size();
    const auto Started = std::chrono::steady_clock::now();
    Perform({ppInfer, ppML});
    ASSERT_EQ(Views.size(), ViewsBefore + 1);
    const std::shared_ptr<test::TViewRecord> View = Views.back();
    Progress = View->Owner;
    // A run is over once it has shown something (its descriptor, which owns
    // the progress object, then belongs to the display or is gone).
    auto Over = [&] { return !Recorder.Trees.empty() || !AnswerMessages().empty(); };
    Answers.RunOver = Over;
    WaitUntil(Over, StopAtMs);
    const bool Asked = !Over();
    if (Asked) Progress->Stop();
    Progress = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return Over() && Uncounted() && TZOVAThread::LiveCount() == ThreadsBefore; }, 60000))
        << "the run did not end";
    EXPECT_FALSE(Answers.StoppedBeforeTheAnswer);
    if (!Asked) {
      RunMs[Data] = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Started).count();
      ASSERT_EQ(Recorder.Trees.size(), 1u) << ::testing::PrintToString(AnswerMessages());
      EXPECT_EQ(Recorder.Trees[0].Info->GetMyBootReps(), 50) << "not stopped";
      ++Whole;
      continue;
    }
    EXPECT_EQ(Answers.Asked, 1);
    const bool Shown = !Recorder.Trees.empty();
    if (Answers.Answer == mrNo || (Shown && !Recorder.Trees[0].Info->LittleBootstrapsSummary->IsPartialResult)) {
      // Declined, or over before the answer: the whole run's result.
      ASSERT_EQ(Recorder.Trees.size(), 1u) << ::testing::PrintToString(AnswerMessages());
      const TAnalysisInfo& Info = *Recorder.Trees[0].Info;
      ASSERT_TRUE(Info.LittleBootstrapsSummary);
      EXPECT_FALSE(Info.LittleBootstrapsSummary->IsPartialResult);
      EXPECT_EQ(Info.GetMyBootReps(), 50)
          << "answer " << Answers.Answer << " after " << Answers.DelayMs << " ms, reps " << Info.GetMyBootReps() << " "
          << Info.NumSubSamples << "x" << Info.NumRepsPerSubSample;
      if (Answers.Answer == mrYes) ++EndedWhileAsked;
      ++Whole;
    } else if (Shown) {
      const TAnalysisInfo& Info = *Recorder.Trees[0].Info;
      // At least 5 whole subsamples of 10.
      EXPECT_GE(Info.GetMyBootReps(), 50);
      EXPECT_TRUE(Info.LittleBootstrapsSummary && Info.LittleBootstrapsSummary->IsPartialResult);
      // Told as a stop, with what the result uses.
      const std::vector<std::string> Said = AnswerMessages();
      ASSERT_EQ(Said.size(), 1u) << ::testing::PrintToString(Said);
      EXPECT_EQ(Said[0].rfind("The little bootstraps analysis was stopped; its result uses ", 0), 0u) << Said[0];
      ++Partial;
    } else {
      const std::vector<std::string> Said = AnswerMessages();
      ASSERT_FALSE(Said.empty());
      // A stop, never a failure nor a bare "cancelled": with the whole
      // subsamples that were complete, or before any replicate.
      EXPECT_EQ(Said.back().rfind("The little bootstraps analysis was stopped ", 0), 0u) << Said.back();
      ++Refused;
    }
  }
  RecordProperty("whole", Whole);
  RecordProperty("partial", Partial);
  RecordProperty("refused", Refused);
  RecordProperty("endedWhileAsked", EndedWhileAsked);
  // The moments cover the run: some stops end it, some come too late.
  EXPECT_GT(Refused, 0);
  EXPECT_GT(Partial, 0);
  EXPECT_GT(Whole, 0);
}

}  // namespace
}  // namespace zova
