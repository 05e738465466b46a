/*
 * Runs the date parser on its own thread beside a progress window and reports the outcome once, on
 * the main thread. The worker's end is only queued from OnTerminate; Finish then closes the window
 * and calls the callback.
 */
#include "explorers/tip_date_search.h"

#include "analysis/progress/runtime_progress.h"
#include "divtime/parse_tip_dates_thread.h"
#include "platform/main_thread.h"

namespace zova {

namespace {

class TTipDateSearch final : public ITipDateSearch {
 public:
  TTipDateSearch(std::vector<std::string> Names, const std::string& DateFormat, TTipDatesDone Done)
      : FThread(std::make_unique<TParseTipDatesThread>(std::move(Names), DateFormat)),
        FProgress(std::make_unique<TRuntimeProgress>()),
        FDone(std::move(Done)) {
    FProgress->AddRunStatusInfo("Status", "Searching for timestamps in sequence names");
    FProgress->HideAnalysisOptions();
    TRuntimeProgress* progress = FProgress.get();
    // The worker calls this through a plain pointer, so the progress object must outlive the
    // thread's run.
    FThread->CheckCancel = [progress](int32_t Percent, const std::string& Status) {
      return progress->ProgressAndStatusInfoCheckCancel(Percent, Status);
    };
    // The end is handled after the thread's last call, and not at all once
    // the search has gone.
    FThread->OnTerminate = [alive = std::weak_ptr<int>(FAlive), this](TZOVAThread*) {
      QueueOnMainThread([alive, this] {
        if (!alive.expired()) Finish();
      });
    };
    FProgress->Show();
    FThread->Start();
  }

  ~TTipDateSearch() override {
    // Dropping the token first turns an already queued Finish into a no-op. The window closes only
    // after WaitFor, since the worker may use it until then.
    FAlive.reset();
    FThread->Terminate();
    FThread->WaitFor();
    CloseProgress();
  }

  void AssignTipDates(TAllOtuInfo& Taxa) const override { FThread->AssignTipDates(Taxa); }

 private:
  void CloseProgress() {
    if (!FProgress) return;
    FProgress->Close();
    FProgress.reset();
  }
  void Finish() {
    CloseProgress();
    // Moved to a local so that the callable is not destroyed with this object if it frees the
    // search.
    TTipDatesDone done = std::move(FDone);
    if (done) done(FThread->IsCancelled, FThread->IsSuccess && !FThread->IsCancelled, FThread->GetLogText());
  }

  std::unique_ptr<TParseTipDatesThread> FThread;
  std::unique_ptr<TRuntimeProgress> FProgress;
  TTipDatesDone FDone;
  std::shared_ptr<int> FAlive = std::make_shared<int>(0);
};

}  // namespace

std::unique_ptr<ITipDateSearch> StartTipDateSearch(std::vector<std::string> Names, const std::string& DateFormat,
                                                   TTipDatesDone Done) {
  return std::make_unique<TTipDateSearch>(std::move(Names), DateFormat, std::move(Done));
}

}  // namespace zova
