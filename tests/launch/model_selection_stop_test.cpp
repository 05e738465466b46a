// Stop pressed on model selections of every kind (every candidate, filtered,
// Pruvex) at random moments, the question "Do you want to abort the
// process?" answered Yes at once or only once the run has ended (its event
// loop serving the run meanwhile). A run stopped in time ends soon after the
// answer and offers the fits complete at the Stop, every listed model a fit
// and the caption counting them, or says there is nothing to show; a Stop
// that comes too late leaves the whole result; never an error. Every run
// frees its thread and progress window, and nothing stays counted. Run under
// ThreadSanitizer and AddressSanitizer (scripts/sanitize.sh) for the races
// of the stages and the thread's end.
//
// ZOVA_MODEL_STOP_REPEAT sets the number of stopped runs per kind (a few by
// default, so that the suite stays quick; more under the sanitizers);
// ZOVA_TEST_SEED replays the moments of a failed run.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <random>
#include <regex>
#include <string>

#include "analysis/analysis_info.h"
#include "common/zova_switches.h"
#include "common/zova_thread.h"
#include "launch_test_support.h"
#include "mlanalysis/ml_tree_analyzer.h"
#include "mlanalysis/model_info_list.h"
#include "test_seed.h"

namespace zova {
namespace {

using test::AbortQuestion;
using Clock = std::chrono::steady_clock;
constexpr char PruvexPartialQuestion[] =
    "Pruvex analysis was aborted before completion. Do you want to view the current results?";

// The abort question, answered Yes at once or once the run has shown its
// end, serving the main thread meanwhile as a modal dialog's event loop
// would. The partial result is always taken (the first button, Yes).
class TStopAnswers final : public TRecordingDialogs {
 public:
  explicit TStopAnswers(TPumpedMainThread& Main) : FMain(Main) {}
  TModalResult MessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int32_t HelpCtx,
                          const std::string& Caption) override {
    if (Msg != AbortQuestion) return TRecordingDialogs::MessageDlg(Msg, DlgType, Buttons, HelpCtx, Caption);
    ++Asked;
    const auto Limit = Clock::now() + std::chrono::minutes(5);
    while (AfterTheEnd && !RunOver() && Clock::now() < Limit) {
      FMain.WaitForWork(std::chrono::milliseconds(1));
      FMain.Pump();
    }
    Answered = Clock::now();
    return mrYes;
  }
  bool AfterTheEnd = false;
  int Asked = 0;
  Clock::time_point Answered;
  std::function<bool()> RunOver;

 private:
  TPumpedMainThread& FMain;
};

struct TKind {
  const char* Name;
  test::TOptionChoices Choices;
  const char* PartialCaption;   // of the question that offers the fits so far
  const char* PartialQuestion;  // its start
  const char* Cancelled;        // the notice when there are none
};

class ModelSelectionStop : public test::StopProbeTest {
 protected:
  ModelSelectionStop() : StopProbeTest(Answers) {}
  std::vector<std::string> Said() const { return AnswerMessages(); }
  bool Asked(const std::string& Start) const {
    for (const std::string& m : Said())
      if (m.rfind(Start, 0) == 0) return true;
    return false;
  }

  TStopAnswers Answers{MainThread};
};

// The number N of "ML fits were made for N of the M candidate" in Caption; -1 without one.
int32_t FitsCounted(const std::string& Caption) {
  static const std::regex Count("ML fits were made for ([0-9]+) of the [0-9]+ candidate");
  std::smatch m;
  return std::regex_search(Caption, m, Count) ? std::stoi(m[1]) : -1;
}

TEST_F(ModelSelectionStop, StopAtRandomMomentsAnsweredAtOnceOrAfterTheEnd) {
  // Twelve mammals, 1,000 sites: a run of a few hundred milliseconds.
  const auto Seqs = ReadFasta(std::string(ZOVA_TEST_DATA_DIR) + "/mlanalysis/laura12.fasta");
  ASSERT_EQ(Seqs.size(), 12u);
  const TKind Kinds[] = {
      {"every candidate", {{"Approach", "Full (slow)"}, {"Number of Threads", "2"}}, "Display Partial Result?",
       "The model selection analysis was aborted", "Model selection analysis cancelled"},
      {"filtered", {{"Approach", "Filtered (medium)"}, {"Number of Threads", "2"}}, "Display Partial Result?",
       "The model selection analysis was aborted", "Model selection analysis cancelled"},
      {"Pruvex", {{"Approach", "Pruvex (fast)"}, {"Number of Threads", "2"}}, "Display Partial Results?",
       PruvexPartialQuestion, "Pruvex analysis cancelled"},
  };
  const char* Repeat = std::getenv("ZOVA_MODEL_STOP_REPEAT");
  const int Stops = Repeat && std::atoi(Repeat) > 0 ? std::atoi(Repeat) : 6;
  std::mt19937 Random(test::TestSeed());
  const int32_t ThreadsBefore = TZOVAThread::LiveCount();
  for (const TKind& Kind : Kinds) {
    SCOPED_TRACE(Kind.Name);
    const test::TOptionChoices Choices = Kind.Choices;
    Dialog->SetScript([Choices](TAnalysisPrefs& P) { return test::ApplyChoices(P, Choices); });
    double RunMs = 0;
    int32_t WholeCount = 0;
    int Whole = 0, Partial = 0, Nothing = 0;
    // The first run goes unstopped: it times the runs and counts a whole result.
    for (int Run = 0; Run <= Stops; ++Run) {
      SCOPED_TRACE("run " + std::to_string(Run));
      Recorder.Trees.clear();
      Answers.Clear();
      Answers.Asked = 0;
      Answers.AfterTheEnd = std::uniform_int_distribution<int>(0, 3)(Random) == 0;
      const int StopAtMs =
          Run == 0 ? 600000 : std::uniform_int_distribution<int>(0, static_cast<int>(1.1 * RunMs))(Random);
      LoadSequences(Seqs);
      const size_t ViewsBefore = Views.size();
      const auto Started = Clock::now();
      Perform({ppModelSelML});
      ASSERT_EQ(Views.size(), ViewsBefore + 1);
      TRuntimeProgress* Progress = Views.back()->Owner;
      Clock::time_point Ended;
      auto Over = [&] {
        const bool Shown = !Recorder.Trees.empty() || !Said().empty();
        if (Shown && Ended == Clock::time_point()) Ended = Clock::now();
        return Shown;
      };
      Answers.RunOver = Over;
      WaitUntil(Over, StopAtMs);
      const bool Pressed = !Over();
      if (Pressed) Progress->Stop();
      ASSERT_TRUE(WaitUntil([&] { return Over() && Uncounted() && TZOVAThread::LiveCount() == ThreadsBefore; }, 300000))
          << "the run did not end";
      const bool InTime = Pressed && !Answers.AfterTheEnd;
      // A Stop answered at once ends the run within a second; the bound
      // leaves room for a sanitizer and a busy machine.
      if (InTime) {
        EXPECT_LT(Clock::now() - Answers.Answered, std::chrono::seconds(10)) << "the Stop was slow";
      }
      for (const std::string& m : Said()) EXPECT_EQ(m.find("Error"), std::string::npos) << m;
      // (Pressed as the run's thread ended, the Stop asks nothing.)
      EXPECT_LE(Answers.Asked, 1);
      if (Run == 0) RunMs = std::chrono::duration<double, std::milli>(Ended - Started).count();
      const bool Offered = Asked(Kind.PartialQuestion);
      for (const TRecordedDialog& d : Answers.Shown())
        if (d.Msg.rfind(Kind.PartialQuestion, 0) == 0) EXPECT_EQ(d.Caption, Kind.PartialCaption);
      if (!Offered && !Recorder.Trees.empty()) {
        // Not stopped, stopped too late, or ended as the Stop came: the whole result.
        ASSERT_EQ(Recorder.Trees.size(), 1u);
        ASSERT_EQ(Recorder.Trees[0].Call, "ShowModelTestResults");
        const TAnalysisInfo& Info = *Recorder.Trees[0].Info;
        const auto* A = dynamic_cast<const TMLTreeAnalyzer*>(Info.MyMLAnalyzer.get());
        ASSERT_TRUE(A && A->ModelInfoList);
        if (Run == 0) WholeCount = A->ModelInfoList->Count();
        EXPECT_EQ(A->ModelInfoList->Count(), WholeCount);
        EXPECT_EQ(A->NumModelsEvaluated(), WholeCount);
        EXPECT_EQ(FitsCounted(Info.ModelSelectionCaption + " " + Info.PruvexCaption), -1) << "said stopped";
        ++Whole;
        continue;
      }
      ASSERT_TRUE(Pressed);
      EXPECT_FALSE(Answers.AfterTheEnd) << "a Stop answered after the end stopped something";
      if (!Offered) {
        const std::vector<std::string> Messages = Said();
        EXPECT_NE(std::find(Messages.begin(), Messages.end(), Kind.Cancelled), Messages.end())
            << ::testing::PrintToString(Messages);
        ++Nothing;
        continue;
      }
      // The fits complete at the Stop, each a fit, as many as the caption says.
      ASSERT_EQ(Recorder.Trees.size(), 1u) << ::testing::PrintToString(Said());
      const TAnalysisInfo& Info = *Recorder.Trees[0].Info;
      const auto* A = dynamic_cast<const TMLTreeAnalyzer*>(Info.MyMLAnalyzer.get());
      ASSERT_TRUE(A && A->ModelInfoList);
      const int32_t Listed = A->ModelInfoList->Count();
      EXPECT_GE(Listed, 1);
      EXPECT_EQ(A->NumModelsEvaluated(), Listed);
      EXPECT_EQ(FitsCounted(Info.ModelSelectionCaption + " " + Info.PruvexCaption), Listed)
          << Info.ModelSelectionCaption << " " << Info.PruvexCaption;
      for (const std::string& Question : Said()) {
        if (Question.find(" models have been analyzed") == std::string::npos) continue;
        EXPECT_NE(Question.find(fmt::format("aborted but {} models", Listed)), std::string::npos) << Question;
      }
      ++Partial;
    }
    RecordProperty(std::string(Kind.Name) + " whole", Whole);
    RecordProperty(std::string(Kind.Name) + " partial", Partial);
    RecordProperty(std::string(Kind.Name) + " nothing", Nothing);
    EXPECT_GT(Whole, 0);
  }
  // The results shown hold the last runs' windows.
  Recorder.Trees.clear();
  EXPECT_TRUE(AllProgressWindowsGone());
}

// A Pruvex run stopped once it has a best model offers that iteration's
// fits in its own words, and on Yes shows them.
TEST_F(ModelSelectionStop, AStoppedPruvexRunAsksInItsOwnWords) {
  const auto Seqs = ReadFasta(std::string(ZOVA_TEST_DATA_DIR) + "/mlanalysis/laura12.fasta");
  ASSERT_EQ(Seqs.size(), 12u);
  const test::TOptionChoices Choices{{"Approach", "Pruvex (fast)"}, {"Number of Threads", "2"}};
  Dialog->SetScript([Choices](TAnalysisPrefs& P) { return test::ApplyChoices(P, Choices); });
  LoadSequences(Seqs);
  const size_t ViewsBefore = Views.size();
  Perform({ppModelSelML});
  ASSERT_EQ(Views.size(), ViewsBefore + 1);
  TRuntimeProgress* Progress = Views.back()->Owner;
  auto Over = [&] { return !Recorder.Trees.empty() || !Said().empty(); };
  auto HasABest = [&] {
    const std::string Best = Progress->StatusValue("Current best model");
    return !Best.empty() && Best != "TBD";
  };
  ASSERT_TRUE(WaitUntil([&] { return HasABest() || Over(); }, 300000));
  ASSERT_FALSE(Over()) << "the run ended before it had a best model";
  Progress->Stop();
  ASSERT_TRUE(WaitUntil([&] { return Over() && Uncounted(); }, 300000)) << "the run did not end";
  std::vector<TRecordedDialog> Partial;
  for (const TRecordedDialog& d : Answers.Shown())
    if (d.Msg != test::AbortQuestion) Partial.push_back(d);
  ASSERT_EQ(Partial.size(), 1u) << ::testing::PrintToString(Said());
  EXPECT_EQ(Partial[0].Caption, "Display Partial Results?");
  EXPECT_EQ(Partial[0].Msg, PruvexPartialQuestion);
  ASSERT_EQ(Recorder.Trees.size(), 1u);
  EXPECT_EQ(Recorder.Trees[0].Call, "ShowModelTestResults");
  Recorder.Trees.clear();
  EXPECT_TRUE(AllProgressWindowsGone());
}

}  // namespace
}  // namespace zova
