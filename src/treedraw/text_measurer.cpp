/*
 * Estimates text size from the font height alone, without font metrics.
 */
#include "treedraw/text_measurer.h"

#include <cmath>

namespace zova {

namespace {

// Skips UTF-8 continuation bytes (binary 10xxxxxx), so a two-byte letter counts once.
int32_t CodePoints(std::string_view Text) {
  int32_t n = 0;
  for (unsigned char c : Text)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

}  // namespace

int32_t TEstimatingTextMeasurer::TextWidth(const TTreeFont& Font, std::string_view Text) {
  // Ten characters at height 12 give 66.
  return static_cast<int32_t>(std::lround(CodePoints(Text) * 0.55 * Font.AbsHeight()));
}

int32_t TEstimatingTextMeasurer::TextHeight(const TTreeFont& Font, std::string_view /*Text*/) {
  return static_cast<int32_t>(std::lround(Font.AbsHeight() * 1.15));
}

}  // namespace zova
