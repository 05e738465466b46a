#pragma once
// TMLThreadTerminator: where the likelihood worker threads started by the ML
// launcher end. It holds the run (the descriptor with its progress object)
// while the thread works; on the user-interface thread, once the thread's
// work is done, it decides between a stop, a failure and a result, shows the
// result through the result display (trees, clock test, pattern, site
// rates) or says what went wrong, undoes the run's count on the main window
// and frees what was not handed to a window.
//
// Messages: a stop StoppedLikelihoodRunNotice (analysis/stop_notices.h); a
// failure the thread's log, its own words for what failed. A
// bootstrap stopped after some replicates still shows its tree with the
// supports of the finished replicates.
//
// The model-selection runs end in ModelTestDone and AdaptiveModelTestDone,
// which show the model table the same way. Every handler undoes one count
// whatever the outcome.

#include <memory>

namespace zova {

class TAnalysisInfo;
class TZOVAThread;

class TMLThreadTerminator {
 public:
  TMLThreadTerminator() = default;
  ~TMLThreadTerminator();
  TMLThreadTerminator(const TMLThreadTerminator&) = delete;
  TMLThreadTerminator& operator=(const TMLThreadTerminator&) = delete;

  void TakeRun(std::unique_ptr<TAnalysisInfo> Info) { FInfo = std::move(Info); }
  // TMLTreeSearchThread, TMLTreeAnalyzeThread (and a bootstrap).
  void OnThreadDone(TZOVAThread* Sender);
  // TBootstrapMLThread.
  void OnStandardBootstrapThreadDone(TZOVAThread* Sender);
  // TModelTestThread and TAdaptiveModelTestThread.
  void ModelTestDone(TZOVAThread* Sender);
  // TLittleBootstrapMLThread: its tree (also a partial result after a
  // stop), or why there is none; the double-check notice when there is one.
  void OnLittleBootstrapThreadDone(TZOVAThread* Sender);
  // TPruvexThread: its model table (also after a stop, when asked), or the error.
  void PruvexDone(TZOVAThread* Sender);

 private:
  void Done(TZOVAThread* Sender, bool BootstrapHandler);
  std::unique_ptr<TAnalysisInfo> FInfo;
};

}  // namespace zova
