#pragma once
// The labels one drawing pass has written, so that a later label that would
// cover one of them can be left out: the first label written keeps its
// place. Rectangles are half-open ([Left, Right) by [Top, Bottom)), so two
// labels that only touch do not meet; an empty rectangle meets nothing.
// Plain data, no drawing; one pass on one thread.

#include <cstdint>
#include <map>

#include "common/display_styles.h"

namespace zova {

// Whether A and B share an inner point.
bool LabelRectsMeet(const TRect& A, const TRect& B);

class TLabelOccupancy {
 public:
  void Clear();
  // Whether R meets a recorded label.
  bool Meets(const TRect& R) const;
  // Records R as written (whatever it meets).
  void Add(const TRect& R);
  // Records R and returns true when it meets no recorded label; otherwise
  // records nothing and returns false.
  bool Claim(const TRect& R);
  bool Empty() const { return FByTop.empty(); }

 private:
  // By top edge; only labels whose top lies within the tallest label's
  // height above R can reach down into it.
  std::multimap<int32_t, TRect> FByTop;
  int32_t FTallest = 0;
};

}  // namespace zova
