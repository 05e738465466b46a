// The user's Stop reaching an adaptive model selection with real workers and
// the real progress object: Stop (its question answered Yes) is pressed as
// each status row of the run is set, in turn, one run per row. Between two
// workers only the selection's own thread is registered, so these stops come
// at every stage boundary as well as inside the fits. Each stopped run ends
// within a second of the Stop and lists exactly the fits complete at it, and
// its caption counts them. Nucleotide and protein data, whose selection has
// one stage more.
//
// A second before the end: one second of the process's processor time from
// the Stop to the run's end, the work the run does before it notices the
// Stop and winds up. Processor time, which a busy machine does not stretch
// as it does the wall clock; a run that waits instead (for a worker it
// stopped, which looks every 100 ms) would still end, and the wall clock
// bounds it loosely.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "analysis/analysis_info.h"
#include "analysis/analysis_summary.h"
#include "analysis/dist_pack.h"
#include "analysis/progress/runtime_progress.h"
#include "mlanalysis/adaptive_model_test_thread.h"
#include "mlanalysis/ml_test_data.h"
#include "mlanalysis/ml_tree_analyzer.h"
#include "mlanalysis/pruvex_thread.h"
#include "model_selection_fixtures.h"
#include "platform/recording_dialogs.h"
#include "stop_at_row.h"
#include "thread_cpu_clock.h"

namespace zova {
namespace {

using Clock = std::chrono::steady_clock;
using mstest::TStopAtRow;

// The processor time a stopped run may take from the Stop to its end (ms):
// some 10 ms here, a few times that under a sanitizer.
constexpr double StopToEndCpuMs = 1000;
// The wall clock only bounds a run that waits instead of working.
constexpr auto StopToEndWall = std::chrono::seconds(60);

// The data of a run: the first taxa and sites of a fixture, whose fixed
// tree the worker makes itself. Protein data add the +F stage, with its
// candidates, its filter and its pool, between the two of nucleotide data.
struct TStageStopData {
  const char* Name;
  bool Amino;
  int32_t Taxa, Sites;
  int32_t Workers;     // the stages that fit
  int32_t Candidates;  // of the whole model selection
  int32_t MinFits;     // the base models and the variants of the best family at least
};

struct TStageStopRun {
  TStageStopRun(const TStageStopData& Kind, int32_t StopAt, TStopAtRow::TStop How = TStopAtRow::TStop::Window)
      : Progress(StopAt, How) {
    mltest::TData Data = mltest::LoadData(Kind.Name);
    for (int32_t i = 0; i < Kind.Taxa; ++i)
      Seqs.Add(Data.Aln.Seqs[static_cast<size_t>(i)].substr(0, static_cast<size_t>(Kind.Sites)));
    mstest::SetUpDescriptor(Info, Seqs, Kind.Amino);
    Info.MyDistPack->AddType(Kind.Amino ? gdWAG : gdJukesCantor);
    Info.MLSearchFilter = -1;
    Info.SetARP(&Progress);
    Progress.SetAnalysisInfo(&Info);
  }
  ~TStageStopRun() {
    Progress.SetThread(nullptr);
    Info.SetARP(nullptr);
  }
  // Runs the selection to its end.
  void Run() {
    Thread = std::make_unique<TAdaptiveModelTestThread>(&Info);
    RunToEnd(*Thread);
  }
  // The same for the selection on growing subsamples.
  void RunPruvex() {
    Pruvex = std::make_unique<TPruvexThread>(&Info);
    RunToEnd(*Pruvex);
  }
  // Once a stopped run has ended: whether it ended within the bounds of the
  // Stop (see the file's head).
  ::testing::AssertionResult EndedSoonAfterTheStop() const {
    if (StopToEndMs > StopToEndCpuMs)
      return ::testing::AssertionFailure() << "the run took " << StopToEndMs << " ms of processor time after the Stop";
    if (StopToEndWallTooLong) return ::testing::AssertionFailure() << "the run waited for over a minute after the Stop";
    return ::testing::AssertionSuccess();
  }
  const TModelInfoList* Listed() const {
    auto* A = dynamic_cast<TMLTreeAnalyzer*>(Info.MyMLAnalyzer.get());
    return A ? A->ModelInfoList.get() : nullptr;
  }

  TScopedRecordingDialogs Dialogs;  // answers the abort question Yes
  TStringList Seqs;
  TAnalysisInfo Info;
  TStopAtRow Progress;
  std::unique_ptr<TAdaptiveModelTestThread> Thread;
  std::unique_ptr<TPruvexThread> Pruvex;
  double StopToEndMs = 0;  // processor time from the Stop to the end
  bool StopToEndWallTooLong = false;

 private:
  void RunToEnd(TZOVAThread& T) {
    T.FreeOnTerminate = false;
    Progress.SetThread(&T);
    T.Start();
    while (!T.Finished()) {
      if (Progress.Stopped() && Clock::now() - Progress.StoppedAt() > StopToEndWall) StopToEndWallTooLong = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (Progress.Stopped()) StopToEndMs = test::ProcessCpuMilliseconds() - Progress.StoppedAtCpuMs();
    T.WaitFor();
  }
};

TEST(AdaptiveModelSelectionStop, AStopAsEachStatusRowIsSetEndsTheRunWithTheFitsCompleteAtIt) {
  const TStageStopData Kinds[] = {
      {"woodmouse", false, 8, 400, 2, 24, 9},
      {"sim_wag_g", true, 6, 120, 3, 64, 12},
  };
  for (const TStageStopData& Kind : Kinds) {
    SCOPED_TRACE(Kind.Name);
    // The unstopped run gives the rows; every fit it handed out is listed.
    std::vector<TStopAtRow::TRow> Rows;
    int32_t AllFits = 0;
    {
      TStageStopRun Whole(Kind, -1);
      Whole.Run();
      ASSERT_TRUE(Whole.Thread->IsSuccess) << Whole.Thread->GetLogText();
      Rows = Whole.Progress.Rows();
      ASSERT_NE(Whole.Listed(), nullptr);
      AllFits = Whole.Listed()->Count();
    }
    ASSERT_GE(AllFits, Kind.MinFits);
    // Each stage that fits has a worker of its own, which sets its rows.
    int32_t Workers = 0;
    std::string AllRows;
    for (const auto& r : Rows) {
      Workers += r.Text == "Status=Making initial tree" ? 1 : 0;
      AllRows += r.Text + "\n";
    }
    ASSERT_EQ(Workers, Kind.Workers) << AllRows;
    // The window's Stop at every row; and, at the rows the selection's own
    // thread sets while it alone is registered, a Stop told to that thread
    // alone, which no worker registered later hears of: the selection's own
    // flag ends the run then.
    struct TStopCase {
      TStopAtRow::TStop How;
      int32_t Row;
    };
    std::vector<TStopCase> Stops;
    for (int32_t k = 0; k < static_cast<int32_t>(Rows.size()); ++k) Stops.push_back({TStopAtRow::TStop::Window, k});
    for (int32_t k = 0; k < static_cast<int32_t>(Rows.size()); ++k)
      if (Rows[static_cast<size_t>(k)].RunsThreadAlone) Stops.push_back({TStopAtRow::TStop::RunsThreadAlone, k});
    for (const TStopCase& Stop : Stops) {
      const int32_t k = Stop.Row;
      const TStopAtRow::TRow& Row = Rows[static_cast<size_t>(k)];
      SCOPED_TRACE(fmt::format(
          "{} at row {}: {}",
          Stop.How == TStopAtRow::TStop::Window ? "the window's Stop" : "a Stop told to the run alone", k, Row.Text));
      TStageStopRun Stopped(Kind, k, Stop.How);
      Stopped.Run();
      ASSERT_TRUE(Stopped.Progress.Stopped());
      EXPECT_TRUE(Stopped.EndedSoonAfterTheStop());
      const TAdaptiveModelTestThread& T = *Stopped.Thread;
      // Before the first worker there is no analyzer: nothing is listed.
      const TModelInfoList* Listed = Stopped.Listed();
      const int32_t Count = Listed ? Listed->Count() : 0;
      EXPECT_EQ(Count, Row.HandedOutBefore);
      for (int32_t i = 0; i < Count; ++i) EXPECT_LT((*Listed)[i]->LnL, 0) << (*Listed)[i]->ModelName;
      // Once the last worker's fits are done nothing is left to stop: the
      // whole result, whether or not the Stop still reached that worker.
      if (Row.HandedOutBefore == AllFits && !T.FCancelled) {
        EXPECT_TRUE(T.IsSuccess) << T.GetLogText();
        continue;
      }
      EXPECT_TRUE(T.FCancelled) << "the Stop was lost";
      // Without a fit nothing is shown: the run only says it was cancelled.
      if (Count == 0) continue;
      const std::string& Caption = Stopped.Info.ModelSelectionCaption;
      EXPECT_NE(Caption.find(
                    fmt::format("ML fits were made for {} of the {} candidate", Row.HandedOutBefore, Kind.Candidates)),
                std::string::npos)
          << Caption;
    }
  }
}

// The selection on growing subsamples, stopped as each of its rows is set:
// as a subsample is drawn, before and between its iterations and inside
// their fits. Each stopped run ends within a second of the Stop. Stopped in the
// first iteration it lists the fits complete at the Stop; later, at least a
// finished iteration's base models; every listed model is a fit and the
// caption counts them. Only a Stop after the last fit leaves the whole result.
// Each ends within the bounds of the file's head.
TEST(AdaptiveModelSelectionStop, AStopAsEachRowOfTheSubsampleSelectionIsSetEndsItWithItsFits) {
  const TStageStopData Kind{"woodmouse", false, 8, 400, 2, 24, 9};
  std::vector<TStopAtRow::TRow> Rows;
  {
    TStageStopRun Whole(Kind, -1);
    Whole.Info.PercentSitesPerSubSample = 30;
    Whole.RunPruvex();
    ASSERT_TRUE(Whole.Pruvex->IsSuccess) << Whole.Pruvex->GetLogText();
    ASSERT_GE(Whole.Pruvex->FIteration, 2) << "no second iteration to stop";
    Rows = Whole.Progress.Rows();
  }
  ASSERT_FALSE(Rows.empty());
  const int32_t AllHandedOut = Rows.back().HandedOutBefore;
  for (int32_t k = 0; k < static_cast<int32_t>(Rows.size()); ++k) {
    const TStopAtRow::TRow& Row = Rows[static_cast<size_t>(k)];
    SCOPED_TRACE(fmt::format("stop at row {}: {}", k, Row.Text));
    TStageStopRun Stopped(Kind, k);
    Stopped.Info.PercentSitesPerSubSample = 30;
    Stopped.RunPruvex();
    ASSERT_TRUE(Stopped.Progress.Stopped());
    EXPECT_TRUE(Stopped.EndedSoonAfterTheStop());
    const TPruvexThread& T = *Stopped.Pruvex;
    if (!T.FAborted) {
      EXPECT_EQ(Row.HandedOutBefore, AllHandedOut) << "the Stop was lost";
      EXPECT_TRUE(T.IsSuccess) << T.GetLogText();
      continue;
    }
    const TModelInfoList* Listed = T.GetHasResultsToDisplay() ? Stopped.Listed() : nullptr;
    const int32_t Count = Listed ? Listed->Count() : 0;
    if (Row.HandedOutBefore <= 6)
      EXPECT_EQ(Count, Row.HandedOutBefore);
    else
      EXPECT_GE(Count, 6);
    for (int32_t i = 0; i < Count; ++i) EXPECT_LT((*Listed)[i]->LnL, 0) << (*Listed)[i]->ModelName;
    if (Count == 0) continue;
    const std::string Caption = Stopped.Info.ModelSelectionCaption + " " + Stopped.Info.PruvexCaption;
    EXPECT_NE(Caption.find(fmt::format("ML fits were made for {} of the 24 candidate", Count)), std::string::npos)
        << Caption;
  }
}

}  // namespace
}  // namespace zova
