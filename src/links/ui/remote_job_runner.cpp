/*
 * Takes a remote job through submission, polling and fetching while the windows stay responsive.
 * Start submits and then starts the timer; each tick asks for the state, and the first outcome
 * other than Running stops the timer and leads to a message or to the fetch. All requests go
 * through one helper, which runs them on another thread and handles window events here until they
 * end.
 */
#include "links/ui/remote_job_runner.h"

#include <QApplication>
#include <QProgressDialog>
#include <atomic>
#include <filesystem>
#include <future>

#include "common/error_handling.h"
#include "common/private_files.h"
#include "editor/ui/editor_form.h"
#include "links/app_link.h"
#include "platform/dialogs.h"

namespace zova {

namespace {


// Runs Work on a worker while a window with Cancel waits; rethrows its error.
template <class T>
T OnWorker(const char* What, TRemoteIQTreeJob& Job, std::function<T()> Work) {
  // Shared by both threads: this one sets the flag, the worker reads it through Job.Cancel. Cancel
  // only raises the flag and the loop still waits for Work to return, so what Work captured by
  // reference stays valid.
  auto cancelled = std::make_shared<std::atomic<bool>>(false);
  Job.Cancel = [cancelled] { return cancelled->load(); };
  std::future<T> f = std::async(std::launch::async, std::move(Work));
  // A range of 0 to 0 shows a busy bar without a percentage.
  QProgressDialog wait(QString::fromUtf8(What), QStringLiteral("Cancel"), 0, 0);
  wait.setMinimumDuration(300);
  while (f.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
    QApplication::processEvents();
    if (wait.wasCanceled()) cancelled->store(true);
  }
  Job.Cancel = {};
  return f.get();
}

}  // namespace

TRemoteJobRunner::TRemoteJobRunner(std::unique_ptr<TRemoteIQTreeJob> Job, QObject* Parent)
    : QObject(Parent), FJob(std::move(Job)) {
  const std::filesystem::path docs = std::filesystem::path(GetHomeDirectory()) / "Documents";
  std::error_code ec;
  // The error_code form does not throw when Documents cannot be examined; the home folder is used
  // then.
  OutputRoot = ((std::filesystem::is_directory(docs, ec) ? docs : std::filesystem::path(GetHomeDirectory())) /
                "CIPRES_output")
                   .string();
  connect(&FTimer, &QTimer::timeout, this, [this] { PollOnce(); });
}

bool TRemoteJobRunner::Start(const std::string& InputFile, const TStringList& RemoteParameters) {
  try {
    // Submit gives no value but OnWorker has to return one, hence the constant true; failure
    // arrives as an exception.
    OnWorker<bool>("Submitting the IQ-TREE2 job...", *FJob, [&] {
      FJob->Submit(InputFile, RemoteParameters);
      return true;
    });
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(std::string(MsgErrorPrefix) + UserErrorText(e));
    return false;
  }
  FTimer.start(IntervalMs);
  return true;
}

void TRemoteJobRunner::PollOnce() {
  std::string error;
  const TPollOutcome outcome =
      OnWorker<TPollOutcome>("Asking the job service...", *FJob, [&] { return PollRemoteJob(*FJob, error); });
  if (outcome == TPollOutcome::Running) return;
  // Stopped before the message or the fetch, since events are handled during both and a tick could
  // start another status request.
  FTimer.stop();
  if (outcome == TPollOutcome::Failed) {
    // One message: the job stops polling instead of failing every 30 s.
    Dialogs().ShowMessage(std::string(MsgErrorPrefix) + error);
    return;
  }
  FetchAndOpen();
}

void TRemoteJobRunner::FetchAndOpen() {
  try {
    const std::vector<std::string> files = OnWorker<std::vector<std::string>>(
        "Fetching the IQ-TREE2 results...", *FJob, [&] { return FJob->FetchResults(OutputRoot); });
    const std::string report = (std::filesystem::path(FJob->OutputFolder()) / "output.iqtree").string();
    if (std::filesystem::exists(report)) OpenFileAndFocus(report, 1, 0);
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(std::string(MsgErrorPrefix) + UserErrorText(e));
  }
}

}  // namespace zova
