#pragma once
// The check of the clock calibration dialog (ui/calibrate_clock_dlg.h): a
// strict-clock tree becomes a time tree by one number, a global rate or the
// divergence time of one node. Numbers are read locale-free after trimming.

#include <cstdint>
#include <string>

#include "common/zova_consts.h"

namespace zova {

struct TClockCheck {
  bool Ok = false;
  double Value = -1;
  std::string Message;      // empty when Ok
  bool SelectText = false;  // the box's text is selected when focused
};

// Checks the text of the box that belongs to Mode; ccmNone passes
// without a value.
TClockCheck CheckClockCalibration(TCalibrateClockMode Mode, const std::string& Text);
// "For node #%d", or empty for a node number of 0 or less.
std::string FocusedNodeText(int32_t Node);

}  // namespace zova
