#pragma once
// Pens, brushes and fonts of the tree drawing as plain data, and the canvas
// state that every drawing primitive reads at the time of the call.
//
// The drawing code sets the pen, brush and font of a TTreeCanvas before each
// primitive; the renderers (screen, bitmap, PDF, SVG) read them from there and
// keep no drawing state of their own. Colours are 0x00BBGGRR (red in the low
// byte). A font keeps its size in points; its pixel height follows from the
// size at 96 pixels per inch and is negative, as the drawing code expects
// (callers take its absolute value). No threads, no failures.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/display_styles.h"

namespace zova {

enum TFPPenEndCap : uint8_t { pecRound, pecSquare, pecFlat };
enum TFPPenJoinStyle : uint8_t { pjsRound, pjsBevel, pjsMiter };
enum TFPPenMode : uint8_t { pmCopy, pmNotXor };

struct TTreePen {
  TFPPenStyle Style = psSolid;
  int32_t Width = 1;
  TGraphicsColor Color = clBlack;
  TFPPenEndCap EndCap = pecRound;
  TFPPenJoinStyle JoinStyle = pjsRound;
  TFPPenMode Mode = pmCopy;
  friend bool operator==(const TTreePen&, const TTreePen&) = default;
};

struct TTreeBrush {
  TFPBrushStyle Style = bsSolid;
  TGraphicsColor Color = clWhite;
  friend bool operator==(const TTreeBrush&, const TTreeBrush&) = default;
};

// Pixels per inch at which font sizes turn into pixel heights. Layout must not
// depend on the screen it happens to run on, so this is fixed.
inline constexpr int32_t TreeFontPixelsPerInch = 96;

// The largest font size (in points, either sign) a stored file may give.
inline constexpr int32_t MaxTreeFontSize = 1000;

// A font: name, size in points and styles (TFontSpec), colour, and the text
// orientation in tenths of a degree.
struct TTreeFont : TFontSpec {
  TTreeFont() = default;
  TTreeFont(std::string AName, int32_t ASize, TGraphicsColor AColor = clBlack) {
    Name = std::move(AName);
    Size = ASize;
    Color = AColor;
  }
  TGraphicsColor Color = clBlack;
  int32_t Orientation = 0;

  // -(Size * 96 / 72), rounded half away from zero; 0 for size 0. Worked
  // in 64 bits and held within int32_t, so no size overflows.
  int32_t Height() const {
    const int64_t px = (Magnitude(Size) * TreeFontPixelsPerInch + 36) / 72;
    return -static_cast<int32_t>(px > INT32_MAX ? int64_t{INT32_MAX} : px);
  }
  int32_t AbsHeight() const { return -Height(); }
  // Sets the size that gives |H| pixels (nearest point size).
  void SetHeight(int32_t H) {
    Size = static_cast<int32_t>((Magnitude(H) * 72 + TreeFontPixelsPerInch / 2) / TreeFontPixelsPerInch);
  }
  bool IsBold() const { return Style.Contains(fsBold); }
  friend bool operator==(const TTreeFont&, const TTreeFont&) = default;

 private:
  static int64_t Magnitude(int32_t V) { return V < 0 ? -int64_t{V} : int64_t{V}; }
};

// What a drawing primitive takes from its canvas. ClipRect is the part of the
// client area being painted, in client coordinates (empty: nothing to paint).
struct TTreeCanvas {
  TTreePen Pen;
  TTreeBrush Brush;
  TTreeFont Font;
  TRect ClipRect;
};

}  // namespace zova
