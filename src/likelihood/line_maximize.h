#pragma once
// One-dimensional maximisation for the model fits: a local bracket grown
// from the current value, then Brent's parabolic steps with golden-section
// fallback inside it. Knows nothing of trees: a callable in, the best point
// out. The callable is never asked for a point outside [Lo, Hi]; the result
// is never worse than the start (the start is returned when nothing beats it).
// No allocation; exceptions from the callable pass through unchanged.

#include <cstdint>
#include <functional>

namespace zova {

struct TLineMaximum {
  long double X = 0.0L;
  long double F = 0.0L;
  int32_t Evaluations = 0;
};

using TLineFunction = std::function<long double(long double)>;

// Maximises f on [Lo, Hi] starting from X0 (Lo <= X0 <= Hi) whose value F0 is
// known. Step is the first trial distance (grown by the golden ratio while
// the value rises); Tol the absolute precision in x. Stops after MaxEval
// calls of f in any case.
TLineMaximum LineMaximize(const TLineFunction& f, long double Lo, long double Hi, long double X0, long double F0,
                          long double Step, long double Tol, int32_t MaxEval = 60);

}  // namespace zova
