#include "platform/main_thread.h"

#include <atomic>
#include <mutex>
#include <thread>

namespace zova {
namespace {

// The depth of main-thread work the calling thread runs for the default.
thread_local int DirectWorkDepth = 0;
struct TDirectWorkScope {
  TDirectWorkScope() { ++DirectWorkDepth; }
  ~TDirectWorkScope() { --DirectWorkDepth; }
  TDirectWorkScope(const TDirectWorkScope&) = delete;
  TDirectWorkScope& operator=(const TDirectWorkScope&) = delete;
};

class TDirectMainThread final : public IMainThread {
 public:
  TDirectMainThread() : FMainId(std::this_thread::get_id()) {}
  void Synchronize(const std::function<void()>& Work) override {
    std::lock_guard<std::recursive_mutex> lock(FLock);
    TDirectWorkScope inside;
    Work();
  }
  void Queue(std::function<void()> Work) override {
    std::lock_guard<std::recursive_mutex> lock(FLock);
    TDirectWorkScope inside;
    Work();
  }
  bool IsMainThread() const override { return std::this_thread::get_id() == FMainId; }
  bool RunsAsMainThread() const override { return IsMainThread() || DirectWorkDepth > 0; }

 private:
  std::recursive_mutex FLock;
  std::thread::id FMainId;
};

TDirectMainThread& DirectMainThread() {
  static TDirectMainThread instance;
  return instance;
}

// Made before main() runs, so the thread it takes for the main one is the
// program's first, whichever thread asks first.
const bool DirectMainThreadMade = (DirectMainThread(), true);

std::atomic<IMainThread*> gMainThread{nullptr};

}  // namespace

IMainThread& MainThread() {
  IMainThread* m = gMainThread.load();
  return m ? *m : DirectMainThread();
}

IMainThread* SetMainThread(IMainThread* Impl) { return gMainThread.exchange(Impl); }

}  // namespace zova
