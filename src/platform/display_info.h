#pragma once
// What the engine needs to know about the screen and the installed fonts: the
// names of the fonts the system offers (in the order it lists them), the
// screen's pixels per inch, the pixels per inch the main window was laid out
// at, and the RGB value of a system colour. The Qt application installs a
// real implementation; headless runs and tests get a stand-in that lists no
// fonts, reports 96 pixels per inch for both and answers black for every
// system colour. Implementations are called on the user-interface thread.

#include <cstdint>
#include <string>
#include <vector>

namespace zova {

class IDisplayInfo {
 public:
  virtual ~IDisplayInfo() = default;
  // Installed font family names, in the system's order.
  virtual std::vector<std::string> GetFontNames() const = 0;
  virtual int32_t ScreenPixelsPerInch() const = 0;
  // The pixels per inch the main window's layout was designed at.
  virtual int32_t DesignedPixelsPerInch() const = 0;
  // Index is the system colour's number (the low byte of the colour value);
  // the result is 0x00BBGGRR.
  virtual uint32_t SystemColorToRGB(uint32_t Index) const = 0;
};

// The installed implementation; never null.
IDisplayInfo& DisplayInfo();
// Installs Impl (not owned; null restores the stand-in). Returns the previous one.
IDisplayInfo* SetDisplayInfo(IDisplayInfo* Impl);

}  // namespace zova
