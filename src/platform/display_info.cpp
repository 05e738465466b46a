/*
 * Hands out the installed IDisplayInfo, or a fixed headless one while the atomic pointer is null.
 */
#include "platform/display_info.h"

#include <atomic>

namespace zova {
namespace {

class THeadlessDisplayInfo final : public IDisplayInfo {
 public:
  std::vector<std::string> GetFontNames() const override { return {}; }
  int32_t ScreenPixelsPerInch() const override { return 96; }
  int32_t DesignedPixelsPerInch() const override { return 96; }
  uint32_t SystemColorToRGB(uint32_t) const override { return 0; }
};

THeadlessDisplayInfo& Headless() {
  static THeadlessDisplayInfo instance;
  return instance;
}

std::atomic<IDisplayInfo*> gDisplayInfo{nullptr};

}  // namespace

// The pointer is read once, so the object tested is the object returned.
IDisplayInfo& DisplayInfo() {
  IDisplayInfo* d = gDisplayInfo.load();
  return d ? *d : Headless();
}

// A null result means the headless object was in use; passing it back restores that.
IDisplayInfo* SetDisplayInfo(IDisplayInfo* Impl) { return gDisplayInfo.exchange(Impl); }

}  // namespace zova
