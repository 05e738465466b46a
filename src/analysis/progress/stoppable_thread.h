#pragma once
// What the progress window's Stop needs of a worker thread beyond
// Terminate. A TZOVAThread descendant that keeps partial results, runs an
// outside program or polls a cancelled flag of its own implements this next
// to TZOVAThread; Stop finds it with dynamic_cast. Stop calls these on the
// main thread while the thread runs, so implementations only set flags.

#include <cstdint>

namespace zova {

class IStoppableThread {
 public:
  virtual ~IStoppableThread() = default;
  // The replicates completed so far by a bootstrap that can build its tree
  // from them (parsimony bootstrap); -1 for threads that cannot.
  virtual int32_t CompletedRepsOnStop() const { return -1; }
  // Asks the completion handler to build the result from the Count
  // completed replicates, and records Count as the run's number of
  // replicates in its descriptor.
  virtual void UseCompletedReps(int32_t /*Count*/) {}
  // Ends the child process of an outside program; false when none runs.
  virtual bool TerminateAppLinkProcess() { return false; }
  // Raises the cancelled flag the thread's search loops poll.
  virtual void SetCanceled(bool /*Value*/) {}
  // Replicates begun and not yet ended (computing, or taking a stop), for
  // the window's notice while a stopped run ends; -1 for threads without
  // replicates.
  virtual int32_t ReplicatesInFlight() const { return -1; }
};

}  // namespace zova
