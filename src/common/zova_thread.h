#pragma once
// The worker-thread base of every long computation, the cancellable root of
// the likelihood objects, the memory probes of the operating system and the
// processor count with the default number of threads per analysis kind.

#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>

#include "common/analysis_kinds.h"

namespace zova {

class IAnalysisSummarySink;
class TAnalysisInfo;
class TDataChangeHold;
class TStringList;

// ---- Process and machine figures ----

uint32_t GetCurrentProcessId();
// Free physical memory in bytes (free pages times the page size); false when
// the page size is not above zero.
bool GetAvailablePhysicalMemory(int64_t& Bytes);
// The resident memory of this process now (VmRSS) in MiB; -1 when it cannot be read.
double GetCurrentProcessMemoryMB();
// The peak resident memory of this process so far (VmHWM) in MiB; -1 when it cannot be read.
double GetPeakWorkingSetSizeMB();
// The same two figures in bytes; -1 when they cannot be read.
int64_t GetCurrentProcessMemoryBytes();
int64_t GetPeakProcessMemoryBytes();

// The number of logical processors available to this process (at least 1).
int32_t GetNoOfProcessors();
// Tests replace the processor count; 0 restores the real one.
void SetNoOfProcessorsOverride(int32_t Count);

// The number of bootstrap worker threads: MaxThreads, but no more than
// MemPercent percent of the free physical memory holds at ThreadMemSize bytes
// each; never below 1 (also when the free memory cannot be asked).
int32_t BootstrapThreadCount(int32_t MaxThreads, int32_t MemPercent, double ThreadMemSize);

// Whether the active sequence data are amino-acid or protein-coding
// nucleotide data; installed by the data module (false when none is installed).
using TActiveDataIsAminoOrCodingFunc = std::function<bool()>;
void SetActiveDataIsAminoOrCodingHook(TActiveDataIsAminoOrCodingFunc Hook);

// The default number of worker threads offered for an analysis kind, never
// below 1. The first form asks the installed hook about the active data.
int32_t GetDefaultNoOfProcessors(TDistTreeDlgOption Option);
int32_t GetDefaultNoOfProcessors(TDistTreeDlgOption Option, bool IsAminoOrCoding);

// Developer instruments: a log of memory figures kept for the whole run.
// Each line is Msg + " [" + the current MiB with two decimals + " ]".
void LogCurrentProcessMemory(const std::string& Msg);
void WriteProcessMemoryLog(const std::string& FileName);
std::string GetProcessMemoryLogText();
void ClearProcessMemoryLog();

// ---- Running calculations ----

// Only one multithreaded calculation runs at a time. This is set while one
// runs (a bootstrap on two or more threads, a multithreaded likelihood run);
// the launchers refuse to start another meanwhile and the run's completion
// handler clears it. Likelihood runs on one thread are counted instead. The
// main window shows both as its own state.
inline std::atomic<bool> MultiThreadedCalcRunning{false};
inline std::atomic<int32_t> NumSingleThreadedMLRuns{0};

// ---- Cancellation ----

// Root of the objects whose long optimisations can be told to stop from the
// user-interface thread; implementations set a flag that the worker polls.
class TCancellable {
 public:
  virtual ~TCancellable() = default;
  virtual void SetCancelled(bool Value) = 0;
};

// ---- The worker thread ----

// A worker thread with a stack of at least 4 MiB. Descendants override
// Execute; within it they call StartExecute when the work begins, then
// EndExecute, UpdatePeakMemUsage and UpdateAnalysisSummary when it ends.
//
// A thread constructed with CreateSuspended true starts on Start(). C++ cannot
// run a descendant's Execute from the base constructor, so a thread made with
// CreateSuspended false starts when AfterConstruction() is called;
// NewZovaThread<T>(...) does both steps.
//
// Execute's exception is kept in FatalException. When Execute returns,
// OnTerminate runs on the main thread (Synchronize); with FreeOnTerminate the
// thread is then deleted in that same call on the main thread, so whatever it
// owns (results, the descriptor, the windows the descriptor holds) is freed
// where the windows live. WaitFor on the main thread keeps serving the
// worker's Synchronize calls while it waits.
//
// Freeing a thread. A thread's worker runs the most derived class's Execute,
// so it must have ended before the first derived destructor runs; the base
// destructor comes too late. Every delete of a thread (a plain delete, a
// std::unique_ptr, FreeOnTerminate) therefore goes through the class's
// destroying operator delete, which asks a running worker to stop
// (Terminate) and waits for it (WaitFor, so the worker's Synchronize calls
// and its OnTerminate are still served) while the whole object lives, and
// only then runs the destructors. No derived destructor needs to wait for
// its own worker. One rule remains for the owner: a thread held by value (a
// local or a member) is not deleted: its owner waits for it before the scope
// ends (the base destructor then joins only as a last resort, after the
// derived members are gone).
//
// The completion handler may free its own thread, at once or queued, on any
// main thread (the default runs queued work at once, on the worker): from
// the end watcher on, the worker keeps what it still needs (the handler, the
// end hold, its run's end state) outside the object and touches nothing of
// it once the watcher or the handler may have freed it. A thread freed from
// inside its own end is not waited for (it cannot be: its end is under way
// on the caller's stack); its worker is detached and ends on its own.
// A self-freeing thread (FreeOnTerminate) belongs to nobody: once started,
// no one may keep, wait for or delete it (its handler may).
class TZOVAThread {
 public:
  explicit TZOVAThread(bool CreateSuspended = true);
  virtual ~TZOVAThread();
  TZOVAThread(const TZOVAThread&) = delete;
  TZOVAThread& operator=(const TZOVAThread&) = delete;
  // Stops and joins a running worker, then destroys and frees the object
  // (see above). Thread classes are not over-aligned: the block goes back
  // through the global operator delete.
  void operator delete(TZOVAThread* Thread, std::destroying_delete_t);

  // Starts a thread made with CreateSuspended false.
  void AfterConstruction();
  // Starts a suspended thread; a second call does nothing.
  void Start();
  void Terminate() { FTerminated.store(true); }
  bool Terminated() const { return FTerminated.load(); }
  // For worker pools inside Execute: every worker sees a Stop at once, not
  // only the one that polls the progress check.
  const std::atomic<bool>* TerminatedFlag() const { return &FTerminated; }
  // Waits until the thread has ended (OnTerminate included); returns ReturnValue.
  // A thread never started returns at once; so does a call from inside the
  // thread's own end (its watcher or handler), which cannot wait for itself.
  int32_t WaitFor();
  bool Started() const { return FStarted.load(); }
  bool Finished() const { return FFinished.load(); }
  int32_t ReturnValue = 0;
  bool FreeOnTerminate = false;
  std::function<void(TZOVAThread* Sender)> OnTerminate;
  // Told on the main thread once Execute has returned, right before
  // OnTerminate: the run's progress window takes down the questions it has
  // open about the run before the run's results show. One watcher; an empty
  // one removes it. May be set from any thread.
  void SetEndWatcher(std::function<void()> Watcher);
  // Main thread: changes of the data nobody asked for (a handed-over file)
  // wait until this thread's OnTerminate has returned
  // (platform/data_change_hold.h). A stopped run's end questions ("Display
  // Partial Result?") so come before a question of theirs.
  void HoldDataChangesUntilEnd();
  // The exception that ended Execute, if any.
  std::exception_ptr FatalException;

  // Not owned. The analysis descriptor of descendants that have one and the
  // analysis summary that receives the timing entries (the descriptor's).
  TAnalysisInfo* AnalysisInfo = nullptr;
  IAnalysisSummarySink* AnalysisSummary = nullptr;
  void SetAnalysisInfo(TAnalysisInfo* Info, IAnalysisSummarySink* Summary) {
    AnalysisInfo = Info;
    AnalysisSummary = Summary;
  }

  double StartTime;    // date-time; MinDateTime until StartExecute
  double EndTime = 0;  // date-time
  double StartMemoryMB = -1.0;
  double EndMemoryMB = 0;
  bool IsSuccess = true;
  bool SkipSummaryUpdate = false;
  // Resident memory and its high-water mark (bytes) at StartExecute, and the
  // growth found by UpdatePeakMemUsage.
  int64_t StartMemoryBytes = -1;
  int64_t StartPeakMemoryBytes = -1;
  int64_t PeakMemoryUsedBytes = 0;

  TStringList& Log() { return *FLog; }
  const TStringList& Log() const { return *FLog; }
  // Log as one text, each line followed by a line break; "" when empty.
  std::string GetLogText() const;

  virtual void StartExecute();
  virtual void EndExecute();
  virtual std::string AnalysisDescription() const { return "ZOVA Thread"; }
  virtual void UpdateAnalysisSummary();
  // Adds this thread's peak memory use to PeakMemoryUsedByZova. The figure is
  // the process's resident growth since StartExecute: the high-water mark now
  // less the resident memory at start when the mark rose during the thread,
  // else the resident memory now less that at start (never below 0). Threads
  // running side by side cannot be told apart.
  void UpdatePeakMemUsage();

  // Runs Work on the main thread and waits for it.
  static void Synchronize(const std::function<void()>& Work);
  // The number of thread objects constructed and not yet destroyed: a run
  // that has ended and left this above where it began has lost a thread.
  static int32_t LiveCount();
  // Every kind of thread started so far in this process, with the number of
  // its starts: the kind is the most derived class's name without its
  // namespaces ("TDistTreeSearchThread"). The tables of the tests that must
  // cover every worker read what ran here.
  static std::map<std::string, int64_t> KindsStarted();
  // The kind of a thread object, as KindsStarted names it.
  static std::string KindOf(const TZOVAThread& Thread);
  // Runs whose work is done and whose completion handler waits for the
  // last TCompletionHold to go.
  static int32_t CompletionsWaiting();

 protected:
  virtual void Execute() {}
  // Asks a started worker to stop and waits until it has ended; nothing for
  // a thread never started, already joined, self-freeing, or when called by
  // the worker itself.
  void StopAndJoin();

 private:
  // What the end of a run shares between the object and its worker: the
  // worker keeps its own share, so it can still tell the end once the
  // object may be gone.
  struct TRunEnd {
    std::atomic<bool> RunDone{false};     // Run has returned, OnTerminate included
    std::atomic<bool> ObjectGone{false};  // the thread object is destroyed
    std::atomic<std::thread::id> Worker{};
    std::atomic<std::thread::id> Ending{};  // runs the watcher and handler now
  };
  static void* ThreadProc(void* Self);
  void Run();
  // Main thread (or what runs as it): the end watcher, the handler, the
  // release of the end hold and, with FreeAfter, the delete.
  static void Complete(TZOVAThread* Thread, const std::shared_ptr<TRunEnd>& End, bool FreeAfter);
  // Whether the caller is the worker or runs the thread's end now: it
  // cannot wait for the thread.
  bool CalledFromOwnEnd() const;
  // Worker: waits while a TCompletionHold lives, unless the thread is
  // waited for.
  void WaitWhileCompletionsHeld();
  // Main thread: the end watcher, if any.
  void TellEndWatcher();
  // Before the end watcher: see HoldDataChangesUntilEnd. The caller releases
  // it after OnTerminate; later asks take no hold.
  std::unique_ptr<TDataChangeHold> TakeEndHold();
  bool HasEndWatcher() const;

  std::unique_ptr<TStringList> FLog;
  mutable std::mutex FWatcherLock;
  std::function<void()> FEndWatcher;
  // See HoldDataChangesUntilEnd; guarded by FWatcherLock.
  std::unique_ptr<TDataChangeHold> FEndHold;
  bool FEndHoldTaken = false;
  std::atomic<bool> FEndHeld{false};
  std::atomic<bool> FTerminated{false};
  std::atomic<bool> FStarted{false};
  std::atomic<bool> FFinished{false};
  std::shared_ptr<TRunEnd> FRunEnd = std::make_shared<TRunEnd>();
  std::atomic<bool> FWaitedFor{false};
  bool FCreateSuspended;
  bool FJoined = false;  // joined, or detached when freed from its own end
  std::mutex FJoinLock;  // guards FJoined and FHandle
  bool FDetached = false;
  pthread_t FHandle{};
};

// While one lives, a run whose work is done waits on its own thread before
// its completion handler (which would show its result or ask about it). A
// quit holds one while it asks its questions: a run that ends on its own
// meanwhile then completes under the quit's silence if the user goes on,
// opening nothing, and as usual if the quit is cancelled. A thread waited
// for (WaitFor, a delete) does not wait, so no one waits on a held thread.
// Main thread.
class TCompletionHold {
 public:
  TCompletionHold();
  ~TCompletionHold();
  TCompletionHold(const TCompletionHold&) = delete;
  TCompletionHold& operator=(const TCompletionHold&) = delete;
};

// Constructs a T and starts it unless it was made suspended.
template <class T, class... Args>
T* NewZovaThread(Args&&... args) {
  T* thread = new T(std::forward<Args>(args)...);
  thread->AfterConstruction();
  return thread;
}

}  // namespace zova
