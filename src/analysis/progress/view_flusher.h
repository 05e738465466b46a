#pragma once
// TViewFlusher brings a window up to date with the state object it shows,
// from any thread, without flooding the main thread: on the main thread the
// flush runs at once; from a worker one flush is posted (Queue) and further
// requests fold into it until it has run, so a worker reporting in a tight
// loop costs an atomic exchange per report. A flush always renders the
// state as it is when it runs, so nothing is lost by folding.
//
// Destroying the flusher detaches it: a flush posted earlier then does
// nothing. Detach and flush are serialised, so a flush never runs on a
// destroyed owner.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace zova {

class TViewFlusher {
 public:
  explicit TViewFlusher(std::function<void()> Flush);
  ~TViewFlusher();
  TViewFlusher(const TViewFlusher&) = delete;
  TViewFlusher& operator=(const TViewFlusher&) = delete;

  void Request();

 private:
  struct TShared {
    std::recursive_mutex Lock;  // a flush may request another (a nested event loop)
    std::function<void()> Flush;
    std::atomic<bool> Posted{false};
  };
  static void Run(TShared& Shared);
  std::shared_ptr<TShared> FShared;
};

}  // namespace zova
