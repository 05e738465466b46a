/*
 * Runs one alignment on the worker and turns its outcome into a return value, an aborted flag and
 * an error message. The engine calls back through hooks for cancelling, progress and the
 * divergence question; those that touch the screen go through Synchronize. The result starts as
 * failure and becomes 0 only when the engine reports success and no stop was requested.
 */
#include "alignment/clustal/clustal_thread.h"

#include "alignment/clustal/clustalw.h"
#include "common/error_handling.h"
#include "platform/dialogs.h"
#include "platform/main_thread.h"

namespace zova {

namespace {

// Bars count in percent so that a run of many pairs crosses to the main
// thread at most a hundred times per stage.
constexpr int32_t BarMax = 100;

struct TBarStepper {
  IClustalWProgress* Progress;
  bool Pairwise;
  int32_t Shown = 0;
  void Report(int32_t Done, int32_t Total) {
    if (!Progress || Total <= 0) return;
    // Widened to 64 bits since Done * 100 can exceed 32. With 300 pairs, pair 1 gives 0 and is
    // dropped, while pair 3 gives 1 and moves the bar one step.
    const int32_t pos = static_cast<int32_t>(static_cast<int64_t>(Done) * BarMax / Total);
    if (pos <= Shown) return;
    const int32_t steps = pos - Shown;
    Shown = pos;
    IClustalWProgress* p = Progress;
    const bool pw = Pairwise;
    Synchronize([p, pw, steps] {
      if (pw)
        p->StepPairwiseProgress(steps);
      else
        p->StepMultipleProgress(steps);
    });
  }
};

}  // namespace

// Progress is borrowed, may be null, and must outlive the run.
TClustalWThread::TClustalWThread(const TClustalEngineSettings& Settings, std::vector<std::string> Rows,
                                 IClustalWProgress* Progress)
    : TZOVAThread(true), FSettings(Settings), FRows(std::move(Rows)), FProgress(Progress) {}

TClustalWThread::~TClustalWThread() = default;

void TClustalWThread::Execute() {
  ReturnValue = 1;
  if (Terminated()) {
    FAborted = true;
    return;
  }
  StartExecute();
  TBarStepper pairwise{FProgress, true};
  TBarStepper multiple{FProgress, false};
  TClustalEngineHooks hooks;
  hooks.CheckCancel = [this] { return Terminated(); };
  hooks.PairwiseProgress = [&pairwise](int32_t Done, int32_t Total) { pairwise.Report(Done, Total); };
  hooks.MultipleProgress = [&multiple](int32_t Done, int32_t Total) { multiple.Report(Done, Total); };
  hooks.ContinueAfterWarning = [](const std::string& Msg) {
    // Starts as a refusal, so any answer but Ignore stops the run.
    TModalResult answer = mrAbort;
    Synchronize([&] { answer = Dialogs().MessageDlg(Msg, TMsgDlgType::mtError, {mbAbort, mbIgnore}, 0); });
    return answer == mrIgnore;
  };
  if (FProgress) {
    IClustalWProgress* p = FProgress;
    Synchronize([p] { p->StartRun(BarMax, BarMax); });
  }
  try {
    TClustalWEngine engine(FSettings, hooks);
    engine.SetSeqArray(FRows);
    if (engine.DoMultipleAlignment(FOutput, FErrorMessage))
      ReturnValue = 0;
    else
      FAborted = true;
  } catch (const std::exception& e) {
    FAborted = true;
    FErrorMessage = UserErrorText(e);
  }
  // A stop that arrives after the engine has finished still counts as an abort.
  if (Terminated()) {
    FAborted = true;
    ReturnValue = 1;
  }
  EndExecute();
}

}  // namespace zova
