#include "platform/data_change_hold.h"

#include <atomic>
#include <utility>

#include "platform/main_thread.h"

namespace zova {

namespace {

// Atomic so that a hold released on a worker (a run freed there) and a
// headless program, whose main-thread work runs on the worker that hands it
// over, count right.
std::atomic<int32_t> Holds{0};

std::function<void()>& LastReleased() {
  static std::function<void()> listener;
  return listener;
}

// The listener is the user interface's: told on the main thread only.
void TellLastReleased() {
  if (Holds.load() == 0 && LastReleased()) LastReleased()();
}

}  // namespace

TDataChangeHold::TDataChangeHold() { ++Holds; }

TDataChangeHold::~TDataChangeHold() {
  if (Holds.fetch_sub(1) != 1) return;
  if (MainThread().RunsAsMainThread())
    TellLastReleased();
  else
    QueueOnMainThread(TellLastReleased);
}

TDataChangeHold::TDataChangeHold(const TDataChangeHold&) { ++Holds; }

// Each object is one hold whatever it is assigned from.
TDataChangeHold& TDataChangeHold::operator=(const TDataChangeHold&) { return *this; }

int32_t TDataChangeHold::Count() { return Holds.load(); }

void TDataChangeHold::SetOnLastReleased(std::function<void()> Listener) { LastReleased() = std::move(Listener); }

}  // namespace zova
