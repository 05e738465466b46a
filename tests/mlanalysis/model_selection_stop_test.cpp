// The user's Stop reaching an adaptive model selection with real workers and
// the real progress object: Stop (its question answered Yes) is pressed as
// each status row of the run is set, in turn, one run per row. Between two
// workers only the selection's own thread is registered, so these stops come
// at every stage boundary as well as inside the fits. Each stopped run ends
// soon after the Stop and lists exactly the fits complete at it, and its
// caption counts them.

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
#include "model_selection_fixtures.h"
#include "platform/recording_dialogs.h"

namespace zova {
namespace {

using Clock = std::chrono::steady_clock;

// Forwards what a model selection asks of its progress object to a real one,
// keeps every status row as it is set and presses the real Stop as row
// number StopAt (from 0) is set. A row "Thread-n" naming a new candidate is
// a hand-out: with one worker thread, every candidate handed out before it
// has been fitted.
class TStopAtRow final : public IRuntimeProgress {
 public:
  explicit TStopAtRow(int32_t StopAt) : FStopAt(StopAt) {}

  void SetProgress(int32_t Percent) override { Real.SetProgress(Percent); }
  void UpdateRunStatusInfo(const std::string& Name, const std::string& Value) override {
    Real.UpdateRunStatusInfo(Name, Value);
    Note(Name, Value);
  }
  bool ProgressAndStatusCheckCancel(int32_t Percent, const std::string& Name, const std::string& Text) override {
    const bool Answer = Real.ProgressAndStatusCheckCancel(Percent, Name, Text);
    Note(Name, Text);
    return Answer;
  }
  void Show() override { Real.Show(); }
  void Hide() override { Real.Hide(); }
  bool GetIsVisible() const override { return Real.GetIsVisible(); }
  void Refresh() override { Real.Refresh(); }
  void Repaint() override { Real.Repaint(); }
  bool GetUserCancelled() const override { return Real.GetUserCancelled(); }
  void RemoveRunStatusInfo(const std::string& Name) override { Real.RemoveRunStatusInfo(Name); }
  void RemoveRunStatusInfo(const TStringList& Names) override { Real.RemoveRunStatusInfo(Names); }
  void SetThread(TZOVAThread* Thread) override { Real.SetThread(Thread); }
  TZOVAThread* GetThread() const override { return Real.GetThread(); }
  void RegisterCancellable(TCancellable* Object) override { Real.RegisterCancellable(Object); }
  void UnregisterCancellable(TCancellable* Object) override { Real.UnregisterCancellable(Object); }
  void SetAnalysisInfo(TAnalysisInfo* Info, TProgressDataSizesFunc Sizes = {}) override {
    Real.SetAnalysisInfo(Info, std::move(Sizes));
  }
  TAnalysisInfo* GetAnalysisInfo() const override { return Real.GetAnalysisInfo(); }

  struct TRow {
    std::string Text;
    int32_t HandedOutBefore = 0;
  };
  std::vector<TRow> Rows() {
    std::lock_guard<std::mutex> Guard(FLock);
    return FRows;
  }
  bool Stopped() {
    std::lock_guard<std::mutex> Guard(FLock);
    return FStopped;
  }
  Clock::time_point StoppedAt() {
    std::lock_guard<std::mutex> Guard(FLock);
    return FStoppedAt;
  }

  TRuntimeProgress Real;

 private:
  void Note(const std::string& Name, const std::string& Value) {
    bool Press = false;
    {
      std::lock_guard<std::mutex> Guard(FLock);
      FRows.push_back({Name + "=" + Value, FHandedOut});
      // The pool's last row, once nothing is left, names the last candidate again.
      if (Name.starts_with("Thread-") && Value != "Done" && Value != FLastHandedOut) {
        ++FHandedOut;
        FLastHandedOut = Value;
      }
      Press = static_cast<int32_t>(FRows.size()) - 1 == FStopAt;
      if (Press) {
        FStopped = true;
        FStoppedAt = Clock::now();
      }
    }
    // As the user would: on the main thread, while the row is being shown.
    if (Press) Real.Stop();
  }

  const int32_t FStopAt;
  std::mutex FLock;
  std::vector<TRow> FRows;
  int32_t FHandedOut = 0;
  std::string FLastHandedOut;
  bool FStopped = false;
  Clock::time_point FStoppedAt;
};

// A nucleotide descriptor over the first taxa and sites of woodmouse, whose
// fixed tree the worker makes itself.
struct TStageStopRun {
  explicit TStageStopRun(int32_t StopAt) : Progress(StopAt) {
    mltest::TData Data = mltest::LoadData("woodmouse");
    for (int32_t i = 0; i < 8; ++i) Seqs.Add(Data.Aln.Seqs[i].substr(0, 400));
    mstest::SetUpDescriptor(Info, Seqs, false);
    Info.MyDistPack->AddType(gdJukesCantor);
    Info.MLSearchFilter = -1;
    Info.SetARP(&Progress);
    Progress.SetAnalysisInfo(&Info);
  }
  ~TStageStopRun() {
    Progress.SetThread(nullptr);
    Info.SetARP(nullptr);
  }
  // Runs the selection; false when it has not ended within Bound of the Stop.
  bool Run(Clock::duration Bound) {
    Thread = std::make_unique<TAdaptiveModelTestThread>(&Info);
    Thread->FreeOnTerminate = false;
    Progress.SetThread(Thread.get());
    Thread->Start();
    bool InTime = true;
    while (!Thread->Finished()) {
      if (Progress.Stopped() && Clock::now() - Progress.StoppedAt() > Bound) InTime = false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    Thread->WaitFor();
    return InTime;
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
};

TEST(AdaptiveModelSelectionStop, AStopAsEachStatusRowIsSetEndsTheRunWithTheFitsCompleteAtIt) {
  // The unstopped run gives the rows; every fit it handed out is listed.
  std::vector<TStopAtRow::TRow> Rows;
  int32_t AllFits = 0;
  {
    TStageStopRun Whole(-1);
    ASSERT_TRUE(Whole.Run(std::chrono::seconds(0)));
    ASSERT_TRUE(Whole.Thread->IsSuccess) << Whole.Thread->GetLogText();
    Rows = Whole.Progress.Rows();
    ASSERT_NE(Whole.Listed(), nullptr);
    AllFits = Whole.Listed()->Count();
  }
  ASSERT_GE(AllFits, 9);
  // The base stage's worker and the variants' worker each set their rows.
  int32_t Workers = 0;
  std::string AllRows;
  for (const auto& r : Rows) {
    Workers += r.Text == "Status=Making initial tree" ? 1 : 0;
    AllRows += r.Text + "\n";
  }
  ASSERT_EQ(Workers, 2) << AllRows;
  for (int32_t k = 0; k < static_cast<int32_t>(Rows.size()); ++k) {
    const TStopAtRow::TRow& Row = Rows[static_cast<size_t>(k)];
    SCOPED_TRACE(fmt::format("stop at row {}: {}", k, Row.Text));
    TStageStopRun Stopped(k);
    // Within a second, and more than that under a sanitizer or a busy machine.
    EXPECT_TRUE(Stopped.Run(std::chrono::seconds(5))) << "the Stop did not end the run";
    ASSERT_TRUE(Stopped.Progress.Stopped());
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
    EXPECT_NE(Caption.find(fmt::format("ML fits were made for {} of the 24 candidate", Row.HandedOutBefore)),
              std::string::npos)
        << Caption;
  }
}

}  // namespace
}  // namespace zova
