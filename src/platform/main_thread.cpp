#include "platform/main_thread.h"

#include <atomic>
#include <mutex>
#include <thread>

namespace zova {
namespace {

class TDirectMainThread final : public IMainThread {
 public:
  TDirectMainThread() : FMainId(std::this_thread::get_id()) {}
  void Synchronize(const std::function<void()>& Work) override {
    std::lock_guard<std::recursive_mutex> lock(FLock);
    Work();
  }
  void Queue(std::function<void()> Work) override {
    std::lock_guard<std::recursive_mutex> lock(FLock);
    Work();
  }
  bool IsMainThread() const override { return std::this_thread::get_id() == FMainId; }

 private:
  std::recursive_mutex FLock;
  std::thread::id FMainId;
};

TDirectMainThread& DirectMainThread() {
  static TDirectMainThread instance;
  return instance;
}

std::atomic<IMainThread*> gMainThread{nullptr};

}  // namespace

IMainThread& MainThread() {
  IMainThread* m = gMainThread.load();
  return m ? *m : DirectMainThread();
}

IMainThread* SetMainThread(IMainThread* Impl) { return gMainThread.exchange(Impl); }

}  // namespace zova
