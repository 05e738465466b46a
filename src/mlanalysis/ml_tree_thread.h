#pragma once
// TMLTreeThread: the base of every maximum-likelihood worker thread. Its
// Execute runs the descendant's Search and turns the outcome into what the
// completion handler reads: the cancelled flag (EAbort, a stop request), the
// success flag and, for a failure, one log line that says what failed in
// plain words (never an exception's class); no exception leaves Execute. It
// then records memory and times in the analysis summary and optionally the
// site coverage of the result tree.
//
// Progress and sub-task reports run on the user-interface thread through the
// platform's synchronise call while the worker waits; the fields handed
// across (SubTaskProgress, SubTaskStatus, MsgCaption, MsgText) are written
// just before that call and read only inside it.
//
// Ownership: the analyzer belongs to the analysis descriptor; the thread
// never frees it. Callbacks that the thread installs in the analyzer, its
// likelihood tree or its model point into the thread, so they are given
// back once at the end of Execute (ReleaseAnalyzer), before the completion
// handler runs and before the thread can be freed.

#include <cstdint>
#include <exception>
#include <string>

#include "common/date_time.h"
#include "distance/trees/tree_search_thread.h"
#include "platform/callbacks.h"

namespace zova {

class TMLTreeAnalyzer;

class TMLTreeThread : public TTreeSearchThread {
 public:
  // The analyzer is used, not owned (usually null: Initialize makes it).
  explicit TMLTreeThread(TMLTreeAnalyzer* Analyzer);
  ~TMLTreeThread() override;

  std::string AnalysisDescription() const override { return "ML Tree Search"; }
  // A descendant prepares its analysis (usually: makes the analyzer);
  // false when it cannot. Called from the descendant's Search.
  virtual bool Initialize() = 0;
  // The analyzer's sub-task callback while this thread runs. Answers
  // whether the thread was asked to terminate before this call; when it was
  // not, relays Progress and Status to SubTaskCheckCancel on the
  // user-interface thread, whose stop answer counts from the next call.
  virtual bool SubTaskCheckCancelFunc(int32_t Progress, const std::string& Status);

  // Messages on the user-interface thread, for the completion handlers:
  // the failure in its own words (UserErrorText) and
  // "ML calculation cancelled : <Msg>".
  void SynchronizeErrorMessage(const std::exception& E);
  void SynchronizeAbortMessage(const std::string& Msg);

  TMLTreeAnalyzer* MLTreeAnalyzer = nullptr;
  bool ComputeDataCoverage = false;
  // The user-interface callback that sub-task progress is relayed to.
  TCheckCancelFunc SubTaskCheckCancel;
  int32_t SubTaskProgress = 0;
  std::string SubTaskStatus;
  std::string MsgCaption;
  std::string MsgText;
  // When the descendant's Search last started (the thread's own start
  // record for the analysis summary is TZOVAThread::StartTime).
  TDateTime SearchStartTime;

 protected:
  void Execute() override;
  // Status row, gauge, "Log Likelihood" row, repaint (user-interface thread).
  void DoOnProgress() override;
  // Runs the relayed sub-task callback (user-interface thread).
  void DoSubTaskCheckCancel();
  // Sets the "Log Likelihood" row when the analyzer has a likelihood tree
  // and a log likelihood below -1e-12 (user-interface thread).
  void ShowLogLikelihood();
  // Gives back what this thread installed in the analyzer; called once at
  // the end of Execute. The base class installs nothing.
  virtual void ReleaseAnalyzer() {}
  // A result the Tree Explorer will show gets its analyzer into the state a
  // session load gives here, on the worker: rebuilding the likelihood tree
  // of large data would otherwise hold up the window's first paint. Only a
  // run's own thread does it, not a search run for another (a bootstrap's).
  void PrepareAnalyzerForDisplay();

  // What every thread that installed its callbacks gives back: the saved
  // main callback, and no sub-task or model callback pointing into this
  // thread (the analyzer outlives it).
  static void GiveBackCallbacks(TMLTreeAnalyzer& Analyzer, const TCheckCancelFunc& SavedCheckCancel);

 private:
  // Made without an analyzer: the thread makes the run's analyzer and its
  // result goes to the completion handler (searches run for another
  // thread's analyzer are made with it).
  const bool FMakesTheResult;
};

}  // namespace zova
