/*
 * Turns the text of a calibration box into an accepted positive number or a message for the user.
 * Missing, unreadable and non-positive input are told apart in that order.
 */
#include "divtime/clock_calibration.h"

#include <fmt/format.h>

#include <cmath>

#include "common/number_format.h"
#include "common/string_utils.h"

namespace zova {

TClockCheck CheckClockCalibration(TCalibrateClockMode Mode, const std::string& Text) {
  TClockCheck c;
  if (Mode == ccmNone) {
    c.Ok = true;
    return c;
  }
  const bool rate = Mode == ccmEvoRate;
  const std::string t = Trim(Text);
  double v = 0;
  if (t.empty()) {
    c.Message =
        rate ? "Please provide a value for the evolutionary rate" : "Please provide a value for the divergence time";
  } else if (!TryStrToFloat(t, v) || !std::isfinite(v)) {
    // Infinity and NaN are refused here because NaN would fail the v <= 0 test below and so be
    // accepted as a value.
    c.Message = rate ? "Please provide a valid evolutionary rate" : "Please provide a valid divergence time";
    c.SelectText = true;
  } else if (v <= 0) {
    c.Message = rate ? "Evolutionary rate must be greater than zero" : "Divergence time must be greater than zero";
    c.SelectText = true;
  } else {
    c.Ok = true;
    c.Value = v;
  }
  return c;
}

std::string FocusedNodeText(int32_t Node) { return Node > 0 ? fmt::format("For node #{}", Node) : std::string(); }

}  // namespace zova
