/*
 * Supplies the clock and the pure arithmetic by which progress displays decide when and what to
 * show. Apart from the clock, the functions work on their arguments alone, so callers keep the
 * position, percent and time stamp between calls.
 */
#include "analysis/progress/progress_rules.h"

#include <fmt/format.h>
#include <time.h>

#include <chrono>

namespace zova {

int64_t SteadyClockMs() {
  // Throttles work in tens of milliseconds; the coarse clock (a few ms
  // resolution) is read several times faster, which matters in tight loops.
  timespec now{};
  if (clock_gettime(CLOCK_MONOTONIC_COARSE, &now) == 0) return int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1'000'000;
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool PercentChangePasses(int32_t Stored, int32_t Value, int64_t ElapsedMs) {
  if (Value != 0 && Value != 100 && ElapsedMs < PercentThrottleMs) return false;
  // Both limits must pass, even for 0: from 40, a 0 after 200 ms is refused here, while from 100
  // it passes and restarts the bar.
  if (Stored != 100 && Value < Stored && ElapsedMs < BackwardThrottleMs) return false;
  return true;
}

std::string FormatRunTime(int64_t ElapsedMs) {
  const int64_t seconds = ElapsedMs > 0 ? ElapsedMs / 1000 : 0;
  return fmt::format("{:02d}:{:02d}:{:02d}", seconds / 3600, (seconds / 60) % 60, seconds % 60);
}

// 95 gives 96 and 96 gives 1, so the wrap skips 0.
int32_t NextTimerGaugePosition(int32_t Position) { return (Position >= 96 ? 0 : Position) + 1; }

int32_t NextPleaseWaitPosition(int32_t Position, int32_t Step) { return Position >= 100 ? 0 : Position + Step; }

int32_t NextMarqueePosition(int32_t Position) {
  const int32_t next = Position + 1;
  return next >= 100 ? 0 : next;
}

std::string AnimatePlaceholder(const std::string& Placeholder) {
  if (Placeholder.size() >= 3 && Placeholder.compare(Placeholder.size() - 3, 3, "...") == 0)
    return Placeholder.substr(0, Placeholder.size() - 3);
  return Placeholder + ".";
}

}  // namespace zova
