#pragma once
// The small rules shared by the progress windows: the clock they measure
// throttles and run times with, when a percent change may be shown, the
// run-time text and the steps of the self-advancing gauges. Pure functions,
// safe on any thread.

#include <cstdint>
#include <functional>
#include <string>

namespace zova {

// Milliseconds on a monotonic clock. Objects that throttle take one so that
// tests can drive time; an empty clock means the steady clock.
using TProgressClock = std::function<int64_t()>;
int64_t SteadyClockMs();
inline int64_t ClockNow(const TProgressClock& Clock) { return Clock ? Clock() : SteadyClockMs(); }

// A time stamp far enough in the past that every throttle lets the next call
// through (the "last update" before anything was shown).
inline constexpr int64_t FarPastMs = -(int64_t{1000} * 24 * 3600 * 1000);

inline constexpr int64_t PercentThrottleMs = 50;     // one accepted change per 50 ms
inline constexpr int64_t BackwardThrottleMs = 1000;  // a smaller value only after a second
inline constexpr int64_t RepaintThrottleMs = 50;

// Whether a percent change from Stored to Value may show ElapsedMs after the
// last update: 0 and 100 pass the 50 ms throttle, a backward move waits a
// second unless Stored is 100. Equal values and a negative Stored are the
// caller's to refuse first.
bool PercentChangePasses(int32_t Stored, int32_t Value, int64_t ElapsedMs);

// "hh:mm:ss" of a duration; hours are not wrapped (100 hours give
// "100:00:00"), negative durations count as 0.
std::string FormatRunTime(int64_t ElapsedMs);

// The progress window's gauge timer: from 96 on back to 0, then one step.
int32_t NextTimerGaugePosition(int32_t Position);
// The please-wait bar's timer: back to 0 at 100 or more, else Step further.
int32_t NextPleaseWaitPosition(int32_t Position, int32_t Step);
// The multi-stage form's indeterminate bar: one step, 100 wraps to 0.
int32_t NextMarqueePosition(int32_t Position);
// One frame of the placeholder animation of an outside program's output:
// a trailing "..." is removed, otherwise "." is appended.
std::string AnimatePlaceholder(const std::string& Placeholder);

}  // namespace zova
