/*
 * Two stateless helpers, one checking a cut-off range and the other placing a tool bar.
 */
#include "launch/sequence_identity_options.h"

#include <cmath>

namespace zova {

std::string CheckSequenceIdentityCutoffs(double MinCutoff, double MaxCutoff) {
  if (std::fabs(MinCutoff - MaxCutoff) > 1e-12 && MinCutoff > MaxCutoff)
    return "Min cutoff value cannot be greater than the max cutoff value";
  return {};
}

int32_t CenteredToolBarLeft(int32_t ToolBarWidth, int32_t ClientWidth, int32_t Current) {
  if (ToolBarWidth >= ClientWidth) return Current;
  // Dividing by 2.0 keeps the half: a spare width of 3 gives 1.5, hence 2.
  return static_cast<int32_t>(std::nearbyint((ClientWidth - ToolBarWidth) / 2.0));
}

}  // namespace zova
