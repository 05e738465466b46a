#pragma once
// TMLTreeSearchThread: the maximum-likelihood tree search of one analyzer.
// Initialize makes the model and the analyzer from the analysis descriptor
// (or configures a given analyzer from it): threads, search filter, search
// level (3 with the fast and 5 with the extensive rearrangement option, else
// 1) and the start-tree method. Search then has the analyzer make the start
// tree and fit the likelihood tree (PrepareSearchMLTree), runs the sweeps of
// rearrangements (TMLSearchSweeps: this thread is worker 0, the others are
// started once per search and woken per sweep), optimises the final tree
// once more when the sweeps gained (not for a resample), and puts the tree
// into the descriptor's tree list.
//
// Creators: the launcher gives the progress window (whose descriptor carries
// the data and options) and starts the thread without an analyzer;
// TMLTreeAnalyzer::SearchMLTree runs one on its own analyzer and waits.
//
// Outcomes: a stop (the progress window, the tree's cancellation) sets the
// cancelled flag and still puts the tree of the last completed sweep into
// the list; a stop before the likelihood tree exists ends with the cancelled
// flag and no tree. Failures clear IsSuccess and log their message. The
// callbacks installed in the analyzer, its likelihood tree and the model are
// given back when the thread ends (ReleaseAnalyzer) or lets go of the
// analyzer (DetachAnalyzer).

#include <cstdint>
#include <string>

#include "mlanalysis/ml_tree_thread.h"
#include "platform/callbacks.h"

namespace zova {

class TMLTreeSearchThread : public TMLTreeThread {
 public:
  // Analyzer may be null (Initialize makes it); a given one counts as
  // configured until IsInitialized is cleared.
  explicit TMLTreeSearchThread(TMLTreeAnalyzer* Analyzer);
  ~TMLTreeSearchThread() override;

  std::string AnalysisDescription() const override { return "ML Tree Search"; }
  bool Initialize() override;
  // IsInitialized := false, then Initialize.
  void Reinitialize();
  // The analyzer's check-cancel callback while the thread runs: keeps the
  // progress (-1 leaves it) and status and reports them; answers whether the
  // thread was asked to terminate. A replicate search relays to the sub-task
  // callback instead and never answers true itself.
  bool CheckCancel(int32_t Progress, const std::string& Status);
  bool GetIsInitialTree() const;
  // Gives back the analyzer's callbacks and forgets the analyzer.
  void DetachAnalyzer();

  long double SearchThreshold = 0.01L;  // the sweeps' tolerance (the tree's deltaL once prepared)
  int32_t MaxIter = 5;                  // the most sweeps, and a candidate's pass limit (10 once prepared)
  bool IsReplicateSearch = false;
  bool IsInitialized = false;
  bool NeedsInitialTree = false;
  int32_t NoOfWorkers = 1;
  int32_t SweepsDone = 0;
  std::string SearchStatus;
  TCheckCancelFunc SavedCheckCancel;

 protected:
  void Search() override;
  void ReleaseAnalyzer() override;

 private:
  // The sweeps on the analyzer's likelihood tree; failures are logged, a
  // cancellation marks the thread cancelled.
  void RunSweeps();
  bool FCallbacksInstalled = false;
};

}  // namespace zova
