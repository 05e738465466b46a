#pragma once
// How the tree drawing measures text. The layout needs the pixel width and
// height of labels before anything is painted, and must run headless, so it
// measures through this interface: the user interface installs one over its
// font metrics; the default estimates from the font's pixel height (each
// character 0.55 of the height wide, a line 1.15 heights high), which keeps
// headless layout deterministic. Texts are UTF-8. A measurer may raise; the
// drawing passes that must not stop catch what it raises.

#include <cstdint>
#include <string_view>

#include "treedraw/canvas_state.h"

namespace zova {

class ITextMeasurer {
 public:
  virtual ~ITextMeasurer() = default;
  virtual int32_t TextWidth(const TTreeFont& Font, std::string_view Text) = 0;
  virtual int32_t TextHeight(const TTreeFont& Font, std::string_view Text) = 0;
};

class TEstimatingTextMeasurer : public ITextMeasurer {
 public:
  int32_t TextWidth(const TTreeFont& Font, std::string_view Text) override;
  int32_t TextHeight(const TTreeFont& Font, std::string_view Text) override;
};

}  // namespace zova
