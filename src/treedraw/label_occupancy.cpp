/*
 * Keeps the written labels sorted by top edge, so that a test scans one band of them and not the
 * whole pass; Claim is that test followed by the record.
 */
#include "treedraw/label_occupancy.h"

#include <algorithm>
#include <limits>

namespace zova {

bool LabelRectsMeet(const TRect& A, const TRect& B) {
  if (A.Right <= A.Left || A.Bottom <= A.Top || B.Right <= B.Left || B.Bottom <= B.Top) return false;
  return A.Left < B.Right && B.Left < A.Right && A.Top < B.Bottom && B.Top < A.Bottom;
}

void TLabelOccupancy::Clear() {
  FByTop.clear();
  FTallest = 0;
}

bool TLabelOccupancy::Meets(const TRect& R) const {
  // With a tallest label of 20, a rectangle whose top is 100 starts its scan at top 80. The
  // subtraction is done in 64 bits so that a top near the int32 minimum cannot wrap.
  const int64_t from = std::max<int64_t>(int64_t{R.Top} - FTallest, std::numeric_limits<int32_t>::min());
  for (auto it = FByTop.lower_bound(static_cast<int32_t>(from)); it != FByTop.end() && it->first < R.Bottom; ++it)
    if (LabelRectsMeet(R, it->second)) return true;
  return false;
}

void TLabelOccupancy::Add(const TRect& R) {
  if (R.Right <= R.Left || R.Bottom <= R.Top) return;
  FTallest = std::max(FTallest, R.Bottom - R.Top);
  FByTop.emplace(R.Top, R);
}

bool TLabelOccupancy::Claim(const TRect& R) {
  if (Meets(R)) return false;
  Add(R);
  return true;
}

}  // namespace zova
