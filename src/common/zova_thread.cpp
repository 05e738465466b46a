#include "common/zova_thread.h"

#include <cxxabi.h>
#include <fmt/format.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>
#include <typeinfo>

#include "common/date_time.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/number_format.h"
#include "common/string_list.h"
#include "common/zova_switches.h"
#include "platform/analysis_summary_sink.h"
#include "platform/data_change_hold.h"
#include "platform/dialogs.h"
#include "platform/main_thread.h"

namespace zova {

namespace {

constexpr size_t ZovaThreadStackSize = 4 * 1024 * 1024;

// A "kB" line of /proc/self/status ("VmRSS:  1234 kB") in bytes; -1 when absent.
int64_t ReadStatusKiB(const char* Key) {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return -1;
  char line[256];
  int64_t result = -1;
  const size_t keyLen = std::strlen(Key);
  while (std::fgets(line, sizeof line, f)) {
    if (std::strncmp(line, Key, keyLen) == 0 && line[keyLen] == ':') {
      long long kib = 0;
      if (std::sscanf(line + keyLen + 1, "%lld", &kib) == 1) result = static_cast<int64_t>(kib) * 1024;
      break;
    }
  }
  std::fclose(f);
  return result;
}

double BytesToMiB(int64_t Bytes) { return Bytes < 0 ? -1.0 : static_cast<double>(Bytes) / 1024.0 / 1024.0; }

std::atomic<int32_t> gProcessorsOverride{0};

std::mutex& HookLock() {
  static std::mutex lock;
  return lock;
}

TActiveDataIsAminoOrCodingFunc& IsAminoOrCodingHook() {
  static TActiveDataIsAminoOrCodingFunc hook;
  return hook;
}

std::mutex& MemoryLogLock() {
  static std::mutex lock;
  return lock;
}

std::unique_ptr<TStringList>& ProcessMemoryLog() {
  static std::unique_ptr<TStringList> log;
  return log;
}

}  // namespace

// ---- Process and machine figures ----

uint32_t GetCurrentProcessId() { return static_cast<uint32_t>(getpid()); }

bool GetAvailablePhysicalMemory(int64_t& Bytes) {
  const long pages = sysconf(_SC_AVPHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pages < 0 || pageSize <= 0) {
    Bytes = 0;
    return false;
  }
  Bytes = static_cast<int64_t>(pages) * static_cast<int64_t>(pageSize);
  return true;
}

int64_t GetCurrentProcessMemoryBytes() {
  int64_t bytes = ReadStatusKiB("VmRSS");
  if (bytes >= 0) return bytes;
  // statm: size resident ... in pages.
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return -1;
  long long size = 0, resident = 0;
  const bool ok = std::fscanf(f, "%lld %lld", &size, &resident) == 2;
  std::fclose(f);
  const long pageSize = sysconf(_SC_PAGESIZE);
  return ok && pageSize > 0 ? static_cast<int64_t>(resident) * pageSize : -1;
}

int64_t GetPeakProcessMemoryBytes() {
  const int64_t bytes = ReadStatusKiB("VmHWM");
  return bytes >= 0 ? bytes : GetCurrentProcessMemoryBytes();
}

double GetCurrentProcessMemoryMB() { return BytesToMiB(GetCurrentProcessMemoryBytes()); }

double GetPeakWorkingSetSizeMB() { return BytesToMiB(GetPeakProcessMemoryBytes()); }

int32_t BootstrapThreadCount(int32_t MaxThreads, int32_t MemPercent, double ThreadMemSize) {
  int32_t n = std::max(1, MaxThreads);
  int64_t Free = 0;
  if (ThreadMemSize > 0 && GetAvailablePhysicalMemory(Free)) {
    const double M = std::trunc(static_cast<double>(Free) * MemPercent / 100.0);
    if (M >= 1 && M < n * ThreadMemSize) n = std::max(1, static_cast<int32_t>(M / ThreadMemSize));
  }
  return n;
}

int32_t GetNoOfProcessors() {
  const int32_t forced = gProcessorsOverride.load();
  if (forced > 0) return forced;
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int n = CPU_COUNT(&set);
    if (n > 0) return n;
  }
  const unsigned n = std::thread::hardware_concurrency();
  if (n > 0) return static_cast<int32_t>(n);
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<int32_t>(online) : 1;
}

void SetNoOfProcessorsOverride(int32_t Count) { gProcessorsOverride.store(Count > 0 ? Count : 0); }

void SetActiveDataIsAminoOrCodingHook(TActiveDataIsAminoOrCodingFunc Hook) {
  std::lock_guard<std::mutex> guard(HookLock());
  IsAminoOrCodingHook() = std::move(Hook);
}

int32_t GetDefaultNoOfProcessors(TDistTreeDlgOption Option) {
  TActiveDataIsAminoOrCodingFunc hook;
  {
    std::lock_guard<std::mutex> guard(HookLock());
    hook = IsAminoOrCodingHook();
  }
  return GetDefaultNoOfProcessors(Option, hook ? hook() : false);
}

int32_t GetDefaultNoOfProcessors(TDistTreeDlgOption Option, bool IsAminoOrCoding) {
  // One processor is left for the user interface; a one-processor machine
  // still gets one worker.
  const int32_t n = GetNoOfProcessors() - 1;
  int32_t result;
  switch (Option) {
    case dtdoMLClockTest:
    case dtdoMLClockTestLocal:
    case dtdoMLTree:
    case dtdoVelocronML:
    case dtdoMLInferAncSeqQuenby:
    case dtdoRatelinkML:
    case dtdoEpML:
    case dtdoVcdtML:
    case dtdoVIMP:
    case dtdoMLInferAncSeq:
    case dtdoMLPredictLivingSeq:
    case dtdoMLComputePattern:
    case dtdoMLTsTvBias:
    case dtdoMLGammRates:
    case dtdoMLInferSiteBySiteRates:
    case dtdoMLComputeUserTreeBLens:
      result = std::min(n, 4);
      break;
    case dtdoMLModelTest:
    case dtdoMLPruvex:
      result = std::min(n, IsAminoOrCoding ? 8 : 6);
      break;
    case dtdoNJTree:
    case dtdoMETree:
    case dtdoMPTree:
    case dtdoUPGMATree:
      result = std::min(n, 8);
      break;
    default:
      result = n;
  }
  return std::max(result, 1);
}

void LogCurrentProcessMemory(const std::string& Msg) {
  const std::string line = fmt::format("{} [{:.2f} ]", Msg, GetCurrentProcessMemoryMB());
  std::lock_guard<std::mutex> guard(MemoryLogLock());
  if (!ProcessMemoryLog()) ProcessMemoryLog() = std::make_unique<TStringList>();
  ProcessMemoryLog()->Add(line);
}

void WriteProcessMemoryLog(const std::string& FileName) {
  std::lock_guard<std::mutex> guard(MemoryLogLock());
  if (!ProcessMemoryLog()) ProcessMemoryLog() = std::make_unique<TStringList>();
  ProcessMemoryLog()->SaveToFile(FileName);
}

std::string GetProcessMemoryLogText() {
  std::lock_guard<std::mutex> guard(MemoryLogLock());
  return ProcessMemoryLog() ? ProcessMemoryLog()->Text() : std::string();
}

void ClearProcessMemoryLog() {
  std::lock_guard<std::mutex> guard(MemoryLogLock());
  ProcessMemoryLog().reset();
}

// ---- The worker thread ----

namespace {

std::atomic<int32_t> LiveThreads{0};

// Made on first use and never destroyed: a thread may start while static
// objects go at exit.
std::mutex& KindsLock() {
  static std::mutex* const lock = new std::mutex;
  return *lock;
}

std::map<std::string, int64_t>& StartedKinds() {
  static auto* const kinds = new std::map<std::string, int64_t>;
  return *kinds;
}

// The completion holds (TCompletionHold) and the runs waiting for them.
struct TCompletionHolds {
  std::mutex Lock;
  std::condition_variable Released;
  int32_t Holds = 0;
  int32_t Waiting = 0;
};

TCompletionHolds& CompletionHolds() {
  static auto* const holds = new TCompletionHolds;
  return *holds;
}

// "zova::(anonymous namespace)::TRun" and "zova::TRun<int>" give "TRun" and
// "TRun<int>": the last name outside template arguments.
std::string WithoutNamespaces(const std::string& Name) {
  size_t start = 0;
  int depth = 0;
  for (size_t i = 0; i < Name.size(); ++i) {
    if (Name[i] == '<') ++depth;
    if (Name[i] == '>') --depth;
    if (depth == 0 && Name.compare(i, 2, "::") == 0) start = i + 2;
  }
  return Name.substr(start);
}

}  // namespace

int32_t TZOVAThread::LiveCount() { return LiveThreads.load(); }

std::string TZOVAThread::KindOf(const TZOVAThread& Thread) {
  const char* mangled = typeid(Thread).name();
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  return WithoutNamespaces(status == 0 && name ? name.get() : mangled);
}

std::map<std::string, int64_t> TZOVAThread::KindsStarted() {
  std::lock_guard<std::mutex> guard(KindsLock());
  return StartedKinds();
}

TZOVAThread::TZOVAThread(bool CreateSuspended) : StartTime(MinDateTime), FCreateSuspended(CreateSuspended) {
  LiveThreads.fetch_add(1);
  try {
    FLog = std::make_unique<TStringList>();
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(std::string("Oh no! An error has occurred: ") + UserErrorText(e));
  }
  if (!FLog) FLog = std::unique_ptr<TStringList>(new (std::nothrow) TStringList());
}

TZOVAThread::~TZOVAThread() {
  // Only a thread held by value gets here still running (a delete has
  // stopped it already); its derived members are gone, so this is the last
  // resort that keeps at least the base's own members alive for the worker.
  StopAndJoin();
  FRunEnd->ObjectGone.store(true);
  LiveThreads.fetch_sub(1);
}

void TZOVAThread::operator delete(TZOVAThread* Thread, std::destroying_delete_t) {
  // The worker runs the most derived Execute: it ends while every member lives.
  Thread->StopAndJoin();
  void* block = dynamic_cast<void*>(Thread);
  Thread->~TZOVAThread();
  ::operator delete(block);
}

void TZOVAThread::StopAndJoin() {
  if (!FStarted.load() || FDetached) return;
  {
    std::lock_guard<std::mutex> guard(FJoinLock);
    if (FJoined) return;
    if (CalledFromOwnEnd()) {
      // Freed from inside its own end: the worker needs nothing of the
      // object any more and cannot be waited for here, so it ends on its own.
      const bool onWorker = FRunEnd->Worker.load() == std::this_thread::get_id();
      pthread_detach(onWorker ? pthread_self() : FHandle);
      FJoined = true;
      return;
    }
  }
  Terminate();
  WaitFor();
}

bool TZOVAThread::CalledFromOwnEnd() const {
  const std::thread::id self = std::this_thread::get_id();
  return FRunEnd->Worker.load() == self || FRunEnd->Ending.load() == self;
}

void TZOVAThread::AfterConstruction() {
  if (!FCreateSuspended) Start();
}

void TZOVAThread::Start() {
  bool expected = false;
  if (!FStarted.compare_exchange_strong(expected, true)) return;
  {
    // The object is whole here: its kind is the most derived class.
    const std::string kind = KindOf(*this);
    std::lock_guard<std::mutex> guard(KindsLock());
    ++StartedKinds()[kind];
  }
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  size_t stackSize = 0;
  pthread_attr_getstacksize(&attr, &stackSize);
  if (stackSize < ZovaThreadStackSize) pthread_attr_setstacksize(&attr, ZovaThreadStackSize);
  const bool detach = FreeOnTerminate;
  FDetached = detach;
  if (detach) pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  pthread_t handle;
  // Held over the start: a worker that frees its thread at once finds the
  // handle set.
  std::unique_lock<std::mutex> joinGuard(FJoinLock, std::defer_lock);
  if (!detach) joinGuard.lock();
  const int rc = pthread_create(&handle, &attr, &TZOVAThread::ThreadProc, this);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    FStarted.store(false);
    throw EZovaError(fmt::format("Thread creation error: {}", std::strerror(rc)));
  }
  // A detached thread may already have freed itself: touch nothing more.
  if (!detach) FHandle = handle;
}

TCompletionHold::TCompletionHold() {
  std::lock_guard<std::mutex> guard(CompletionHolds().Lock);
  ++CompletionHolds().Holds;
}

TCompletionHold::~TCompletionHold() {
  TCompletionHolds& holds = CompletionHolds();
  std::lock_guard<std::mutex> guard(holds.Lock);
  if (--holds.Holds == 0) holds.Released.notify_all();
}

int32_t TZOVAThread::CompletionsWaiting() {
  std::lock_guard<std::mutex> guard(CompletionHolds().Lock);
  return CompletionHolds().Waiting;
}

void TZOVAThread::WaitWhileCompletionsHeld() {
  TCompletionHolds& holds = CompletionHolds();
  std::unique_lock<std::mutex> lock(holds.Lock);
  if (holds.Holds == 0 || FWaitedFor.load()) return;
  ++holds.Waiting;
  holds.Released.wait(lock, [&] { return holds.Holds == 0 || FWaitedFor.load(); });
  --holds.Waiting;
}

int32_t TZOVAThread::WaitFor() {
  if (!FStarted.load() || FDetached || CalledFromOwnEnd()) return ReturnValue;
  {
    // Whoever waits for this thread would wait on a held completion.
    std::lock_guard<std::mutex> guard(CompletionHolds().Lock);
    FWaitedFor.store(true);
    CompletionHolds().Released.notify_all();
  }
  // On the main thread, keep serving the worker's Synchronize calls (its
  // OnTerminate among them) while waiting, or the two would wait on each other.
  if (MainThread().IsMainThread()) {
    while (!FRunEnd->RunDone.load()) {
      MainThread().ProcessPendingWork();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  std::lock_guard<std::mutex> guard(FJoinLock);
  if (!FJoined) {
    pthread_join(FHandle, nullptr);
    FJoined = true;
  }
  return ReturnValue;
}

void* TZOVAThread::ThreadProc(void* Self) {
  static_cast<TZOVAThread*>(Self)->Run();
  return nullptr;
}

void TZOVAThread::Run() {
  // The worker's own share of the end: once the end watcher or the handler
  // may have freed the object, only this and locals are touched.
  const std::shared_ptr<TRunEnd> end = FRunEnd;
  end->Worker.store(std::this_thread::get_id());
  try {
    Execute();  // also when terminated before it began: descendants report that
  } catch (...) {
    FatalException = std::current_exception();
  }
  WaitWhileCompletionsHeld();
  const bool freeThread = FDetached;
  FFinished.store(true);
  if (freeThread) {
    // What a self-freeing thread owns (its results, its descriptor and the
    // windows and requests that descriptor reaches) goes on the main thread,
    // in the same call as the handler, so the main thread never frees or
    // edits them while the worker does. After it the worker touches nothing
    // of the object. A main thread that is closing runs nothing: the object
    // is then left to the program's end rather than freed beside the
    // windows going.
    TZOVAThread* self = this;
    Synchronize([self, end] { Complete(self, end, true); });
    return;
  }
  if (OnTerminate || HasEndWatcher() || FEndHeld.load()) {
    TZOVAThread* self = this;
    try {
      Synchronize([self, end] { Complete(self, end, false); });
    } catch (...) {
      // Complete keeps the handler's failure while the object lives; this
      // is the hand-over's own, with the object perhaps gone.
    }
  }
  end->RunDone.store(true);
}

void TZOVAThread::Complete(TZOVAThread* Thread, const std::shared_ptr<TRunEnd>& End, bool FreeAfter) {
  // Marks who runs the end (a main thread, or the worker under the default
  // one): a delete from there cannot wait for the worker.
  struct TEnding {
    TRunEnd& End;
    ~TEnding() { End.Ending.store(std::thread::id()); }
  } ending{*End};
  End->Ending.store(std::this_thread::get_id());
  // Taken out of the object first: they must outlive a handler that frees
  // it. The hold goes after the handler, also when it fails.
  const std::unique_ptr<TDataChangeHold> hold = Thread->TakeEndHold();
  const std::function<void(TZOVAThread*)> handler = std::move(Thread->OnTerminate);
  Thread->TellEndWatcher();
  if (End->ObjectGone.load()) return;
  if (handler) {
    try {
      handler(Thread);
    } catch (...) {
      if (End->ObjectGone.load()) return;
      if (!FreeAfter && !Thread->FatalException) Thread->FatalException = std::current_exception();
    }
  }
  if (FreeAfter && !End->ObjectGone.load()) delete Thread;
}

void TZOVAThread::HoldDataChangesUntilEnd() {
  std::lock_guard<std::mutex> guard(FWatcherLock);
  if (FEndHold || FEndHoldTaken) return;
  FEndHold = std::make_unique<TDataChangeHold>();
  FEndHeld.store(true);
}

std::unique_ptr<TDataChangeHold> TZOVAThread::TakeEndHold() {
  std::lock_guard<std::mutex> guard(FWatcherLock);
  FEndHoldTaken = true;
  return std::move(FEndHold);
}

void TZOVAThread::SetEndWatcher(std::function<void()> Watcher) {
  std::lock_guard<std::mutex> guard(FWatcherLock);
  FEndWatcher = std::move(Watcher);
}

bool TZOVAThread::HasEndWatcher() const {
  std::lock_guard<std::mutex> guard(FWatcherLock);
  return static_cast<bool>(FEndWatcher);
}

void TZOVAThread::TellEndWatcher() {
  std::function<void()> watcher;
  {
    std::lock_guard<std::mutex> guard(FWatcherLock);
    watcher = FEndWatcher;
  }
  // Outside the lock: the watcher may set another. Its failure must not
  // keep OnTerminate (and the thread's end) from running.
  if (!watcher) return;
  try {
    watcher();
  } catch (...) {
  }
}

void TZOVAThread::Synchronize(const std::function<void()>& Work) { zova::Synchronize(Work); }

std::string TZOVAThread::GetLogText() const {
  if (!FLog || FLog->Count() == 0) return {};
  return FLog->Text();
}

void TZOVAThread::StartExecute() {
  // Only the first call counts: StartTime leaves MinDateTime once.
  if (std::abs(StartTime - MinDateTime) * 86400.0 >= 1.0) return;
  StartTime = Now();
  StartMemoryBytes = GetCurrentProcessMemoryBytes();
  StartPeakMemoryBytes = GetPeakProcessMemoryBytes();
  StartMemoryMB = GetCurrentProcessMemoryMB();
}

void TZOVAThread::EndExecute() {
  EndTime = Now();
  EndMemoryMB = GetCurrentProcessMemoryMB();
}

void TZOVAThread::UpdatePeakMemUsage() {
  const int64_t peak = GetPeakProcessMemoryBytes();
  const int64_t current = GetCurrentProcessMemoryBytes();
  if (peak < 0 || current < 0 || StartMemoryBytes < 0) return;
  const int64_t top = peak > StartPeakMemoryBytes ? peak : current;
  PeakMemoryUsedBytes = std::max<int64_t>(top - StartMemoryBytes, 0);
  std::lock_guard<std::mutex> guard(PeakMemoryCS);
  PeakMemoryUsedByZova.fetch_add(PeakMemoryUsedBytes);
}

void TZOVAThread::UpdateAnalysisSummary() {
  if (SkipSummaryUpdate || !AnalysisSummary) return;
  const std::string d = AnalysisDescription();
  AnalysisSummary->AddCalculatedValue(fmt::format("{} Start Time", d), DateTimeToStr(StartTime));
  AnalysisSummary->AddCalculatedValue(fmt::format("{} End Time", d), DateTimeToStr(EndTime));
  const double seconds = (EndTime - StartTime) * 86400.0;
  AnalysisSummary->AddCalculatedValue(fmt::format("{} Execution Time", d),
                                      FormatDoubleSafe(seconds, 3, 8, true) + " (seconds)");
}

}  // namespace zova
