#include "analysis/progress/view_flusher.h"

#include "platform/main_thread.h"

namespace zova {

TViewFlusher::TViewFlusher(std::function<void()> Flush) : FShared(std::make_shared<TShared>()) {
  FShared->Flush = std::move(Flush);
}

TViewFlusher::~TViewFlusher() {
  std::lock_guard<std::recursive_mutex> guard(FShared->Lock);
  FShared->Flush = nullptr;
}

void TViewFlusher::Run(TShared& Shared) {
  std::lock_guard<std::recursive_mutex> guard(Shared.Lock);
  // Cleared before the flush: a change made while it runs posts a new one.
  Shared.Posted.store(false);
  if (Shared.Flush) Shared.Flush();
}

void TViewFlusher::Request() {
  if (MainThread().IsMainThread()) {
    Run(*FShared);
    return;
  }
  if (FShared->Posted.exchange(true)) return;
  QueueOnMainThread([shared = FShared] { Run(*shared); });
}

}  // namespace zova
