#pragma once
// A progress object that presses the user's Stop (its question answered by
// the dialogs installed for the test) as a chosen status row of a model
// selection is set, and keeps every row, so that a run can be stopped at
// each of its stage boundaries in turn. Or, at a row the run's own thread
// sets while it alone is registered (between two workers), it tells that
// thread alone to stop, as the window's Stop tells the registered thread,
// but leaves the steps the run registers afterwards untold: the run must
// then end by its own flag.

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "analysis/progress/runtime_progress.h"
#include "common/zova_thread.h"
#include "thread_cpu_clock.h"

namespace zova::mstest {

// Forwards what a model selection asks of its progress object to a real one,
// keeps every status row as it is set and presses the real Stop as row
// number StopAt (from 0) is set. A row "Thread-n" naming a new candidate is
// a hand-out (a leader's final fit is not): with one worker thread, every
// candidate handed out before it has been fitted.
class TStopAtRow final : public IRuntimeProgress {
 public:
  enum class TStop {
    Window,           // the window's Stop, its question answered Yes
    RunsThreadAlone,  // Terminate of the run's own thread, alone registered then
  };
  explicit TStopAtRow(int32_t StopAt, TStop How = TStop::Window) : FStopAt(StopAt), FHow(How) {}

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
  void SetThread(TZOVAThread* Thread) override {
    {
      // The first thread registered is the run's own.
      std::lock_guard<std::mutex> Guard(FLock);
      if (!FRunThread) FRunThread = Thread;
    }
    Real.SetThread(Thread);
  }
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
    bool RunsThreadAlone = false;  // set by the run's thread while it alone was registered
  };
  std::vector<TRow> Rows() {
    std::lock_guard<std::mutex> Guard(FLock);
    return FRows;
  }
  bool Stopped() {
    std::lock_guard<std::mutex> Guard(FLock);
    return FStopped;
  }
  std::chrono::steady_clock::time_point StoppedAt() {
    std::lock_guard<std::mutex> Guard(FLock);
    return FStoppedAt;
  }
  // The process's CPU time when the Stop was pressed (ms).
  double StoppedAtCpuMs() {
    std::lock_guard<std::mutex> Guard(FLock);
    return FStoppedAtCpuMs;
  }

  TRuntimeProgress Real;

 private:
  void Note(const std::string& Name, const std::string& Value) {
    bool Press = false;
    TZOVAThread* Registered = Real.GetThread();
    {
      std::lock_guard<std::mutex> Guard(FLock);
      // Only the run's own thread sets a row while it is registered.
      const bool Alone = Registered && Registered == FRunThread;
      FRows.push_back({Name + "=" + Value, FHandedOut, Alone});
      // The pool's last row, once nothing is left, names the last candidate
      // again; a leader's final fit is one handed out before.
      if (Name.starts_with("Thread-") && Value != "Done" && Value != FLastHandedOut &&
          !Value.ends_with(" (final fit)")) {
        ++FHandedOut;
        FLastHandedOut = Value;
      }
      Press = static_cast<int32_t>(FRows.size()) - 1 == FStopAt && (FHow == TStop::Window || Alone);
      if (Press) {
        FStopped = true;
        FStoppedAt = std::chrono::steady_clock::now();
        FStoppedAtCpuMs = test::ProcessCpuMilliseconds();
      }
    }
    if (!Press) return;
    // As the user would: on the main thread, while the row is being shown.
    if (FHow == TStop::Window)
      Real.Stop();
    else
      Registered->Terminate();
  }

  const int32_t FStopAt;
  const TStop FHow;
  TZOVAThread* FRunThread = nullptr;
  double FStoppedAtCpuMs = 0;
  std::mutex FLock;
  std::vector<TRow> FRows;
  int32_t FHandedOut = 0;
  std::string FLastHandedOut;
  bool FStopped = false;
  std::chrono::steady_clock::time_point FStoppedAt;
};

}  // namespace zova::mstest
