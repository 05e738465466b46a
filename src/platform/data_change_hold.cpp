#include "platform/data_change_hold.h"

#include <utility>

namespace zova {

namespace {

int32_t Holds = 0;

std::function<void()>& LastReleased() {
  static std::function<void()> listener;
  return listener;
}

}  // namespace

TDataChangeHold::TDataChangeHold() { ++Holds; }

TDataChangeHold::~TDataChangeHold() {
  if (--Holds == 0 && LastReleased()) LastReleased()();
}

TDataChangeHold::TDataChangeHold(const TDataChangeHold&) { ++Holds; }

// Each object is one hold whatever it is assigned from.
TDataChangeHold& TDataChangeHold::operator=(const TDataChangeHold&) { return *this; }

int32_t TDataChangeHold::Count() { return Holds; }

void TDataChangeHold::SetOnLastReleased(std::function<void()> Listener) { LastReleased() = std::move(Listener); }

}  // namespace zova
