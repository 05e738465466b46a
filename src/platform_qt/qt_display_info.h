#pragma once
// The screen and font facts of the running Qt application.

#include "platform/display_info.h"

namespace zova {

class TQtDisplayInfo final : public IDisplayInfo {
 public:
  std::vector<std::string> GetFontNames() const override;
  int32_t ScreenPixelsPerInch() const override;
  // The main window is laid out at the desktop's standard 96 pixels per inch.
  int32_t DesignedPixelsPerInch() const override { return 96; }
  uint32_t SystemColorToRGB(uint32_t Index) const override;
};

}  // namespace zova
