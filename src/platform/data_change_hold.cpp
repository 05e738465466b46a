#include "platform/data_change_hold.h"

#include <atomic>
#include <utility>

namespace zova {

namespace {

// Atomic only so that a headless program, whose main-thread work runs on the
// worker that hands it over, counts right; the listener is the user
// interface's, which takes and releases holds on its own thread.
std::atomic<int32_t> Holds{0};

std::function<void()>& LastReleased() {
  static std::function<void()> listener;
  return listener;
}

}  // namespace

TDataChangeHold::TDataChangeHold() { ++Holds; }

TDataChangeHold::~TDataChangeHold() {
  if (Holds.fetch_sub(1) == 1 && LastReleased()) LastReleased()();
}

TDataChangeHold::TDataChangeHold(const TDataChangeHold&) { ++Holds; }

// Each object is one hold whatever it is assigned from.
TDataChangeHold& TDataChangeHold::operator=(const TDataChangeHold&) { return *this; }

int32_t TDataChangeHold::Count() { return Holds.load(); }

void TDataChangeHold::SetOnLastReleased(std::function<void()> Listener) { LastReleased() = std::move(Listener); }

}  // namespace zova
