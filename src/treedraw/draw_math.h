#pragma once
// Rounding of layout values into coordinates, shared by the layout and
// drawing sources of the tree drawing. Halves go to the even neighbour. A
// value that is not finite, or beyond what a coordinate can hold, is pinned
// instead of being left undefined, so no such value ever reaches a renderer.

#include <cmath>
#include <cstdint>
#include <numbers>

namespace zova {

inline constexpr double Pi = std::numbers::pi;

inline int32_t RoundToInt(double v) {
  if (!std::isfinite(v)) return 0;
  if (v > 2147483000.0) return 2147483000;
  if (v < -2147483000.0) return -2147483000;
  return static_cast<int32_t>(std::nearbyint(v));
}

// Truncated toward zero, pinned the same way (a support percentage that is no
// number counts as none).
inline int32_t TruncToInt(double v) {
  if (!std::isfinite(v)) return 0;
  if (v > 2147483000.0) return 2147483000;
  if (v < -2147483000.0) return -2147483000;
  return static_cast<int32_t>(std::trunc(v));
}

}  // namespace zova
