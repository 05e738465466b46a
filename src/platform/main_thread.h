#pragma once
// Run work on the user-interface thread (the thread library's Synchronize and
// Queue). Headless programs and tests use the default, which runs the work at
// once on the calling thread, serialised so two workers never overlap in it.

#include <functional>

namespace zova {

class IMainThread {
 public:
  virtual ~IMainThread() = default;
  // Runs Work on the main thread and waits for it to finish.
  virtual void Synchronize(const std::function<void()>& Work) = 0;
  // Runs Work on the main thread later; returns at once.
  virtual void Queue(std::function<void()> Work) = 0;
  virtual bool IsMainThread() const = 0;
  // Whether the caller runs as the main thread: on it, or inside work handed
  // to it (the default runs that work on the calling thread). What only the
  // main thread may reach is checked with this.
  virtual bool RunsAsMainThread() const { return IsMainThread(); }
  // Called on the main thread while it waits for a worker: runs the work that
  // workers are waiting on in Synchronize, and nothing else, so a wait never
  // deadlocks against a worker that needs the main thread.
  virtual void ProcessPendingWork() {}
  // Main thread. Runs Work once no modal dialog is open: a change of the
  // data that the dialog being answered did not ask for waits for the answer
  // (platform_qt/modal_wait.h). The default has no dialogs: at once.
  virtual void WhenNoModalDialog(std::function<void()> Work) { Work(); }
};

IMainThread& MainThread();
// Installs Impl (not owned; null restores the default). Returns the previous one.
IMainThread* SetMainThread(IMainThread* Impl);

// Shorthands used by worker threads.
inline void Synchronize(const std::function<void()>& Work) { MainThread().Synchronize(Work); }
inline void QueueOnMainThread(std::function<void()> Work) { MainThread().Queue(std::move(Work)); }

}  // namespace zova
