#pragma once
// Freeing a thread while its worker runs: TWatchedThread<T> is a thread of
// kind T whose outermost destructor marks a TFreeWatch, and the progress
// object of the test reports each call it gets to the watch. A call that
// arrives once the destructors have begun means the worker was still
// running while the thread's members were being freed (under AddressSanitizer
// such a run also reports the use after free).

#include <atomic>
#include <chrono>
#include <thread>
#include <utility>

namespace zova::test {

class TFreeWatch {
 public:
  // Called by the test's progress object on every report of the worker.
  void Called() {
    Calls.fetch_add(1);
    if (Destroying.load()) CallsAfterDestruction.fetch_add(1);
  }
  // Waits until the worker has reported at least once (false after Ms).
  bool WaitForFirstCall(int Ms = 20000) const {
    for (int waited = 0; Calls.load() == 0; ++waited) {
      if (waited >= Ms) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  std::atomic<int> Calls{0};
  std::atomic<bool> Destroying{false};
  std::atomic<int> CallsAfterDestruction{0};
};

template <class T>
class TWatchedThread final : public T {
 public:
  template <class... TArgs>
  explicit TWatchedThread(TFreeWatch& Watch, TArgs&&... Args) : T(std::forward<TArgs>(Args)...), FWatch(Watch) {}
  ~TWatchedThread() override { FWatch.Destroying.store(true); }

 private:
  TFreeWatch& FWatch;
};

}  // namespace zova::test
