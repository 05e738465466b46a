#pragma once
// Runs a remote IQ-TREE job from the user-interface thread: every request
// on a worker (the submission with a Cancel button), a status request every
// 30 seconds, the results fetched into "CIPRES_output" of the user's home
// folder and the report opened. A failed request is shown once and ends
// the job's polling.

#include <QObject>
#include <QTimer>
#include <memory>

#include "links/remote_iqtree_job.h"

namespace zova {

class TRemoteJobRunner : public QObject {
  Q_OBJECT

 public:
  explicit TRemoteJobRunner(std::unique_ptr<TRemoteIQTreeJob> Job, QObject* Parent = nullptr);
  // Submits and starts polling; false (after a message) when it failed or was cancelled.
  bool Start(const std::string& InputFile, const TStringList& RemoteParameters);
  // One status request (the timer's work); public for tests.
  void PollOnce();
  bool Polling() const { return FTimer.isActive(); }
  std::string OutputRoot;
  int IntervalMs = 30000;

 private:
  void FetchAndOpen();
  std::unique_ptr<TRemoteIQTreeJob> FJob;
  QTimer FTimer;
};

}  // namespace zova
