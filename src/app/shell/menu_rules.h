#pragma once
// The rules of the program's menu painter, apart from the drawing itself:
// splitting a caption around its accelerator letter, the colours of an item
// by its state, where its text starts and how big an item is. The Qt menu
// style of the main window (and of every window that borrows its menus)
// paints by these rules.
//
// Positions are pixels; round() here rounds halves to even.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zova {

// The pieces of a caption: before the accelerator letter, the letter, after
// it. One token (the whole caption) and no accelerator when there is no "&"
// or it is the last character.
struct TCaptionTokens {
  std::vector<std::string> Tokens;
  int32_t Accelerator = -1;  // index of the underlined token
};
TCaptionTokens FindCaptionTokens(std::string_view Caption);
// The caption as drawn without accelerators: its first "&" removed.
std::string CaptionWithoutAccelerator(std::string_view Caption);

// An item's state as the painter sees it.
struct TMenuItemState {
  bool Selected = false;
  bool Focused = false;
  bool Greyed = false;  // greyed or disabled
  bool HotLight = false;
};

// Colours by name; the system ones come from the palette.
enum class TMenuColour : uint8_t {
  ItemBackground,         // 240, 240, 240
  ItemText,               // 51, 51, 51
  HighlightGreen,         // 61, 154, 60
  GradientEndGreen,       // 16, 102, 77
  DropDownHighlightText,  // 199, 65, 54
  SeparatorLine,          // 192, 192, 192
  White,
  SystemButtonFace,
  SystemGreyText,
};
// Red, green and blue of the fixed colours (0 for the system ones).
uint32_t MenuColourRgb(TMenuColour Colour);

struct TMenuItemColours {
  TMenuColour Background;
  TMenuColour Text;
  // The background is a vertical gradient from HighlightGreen to
  // GradientEndGreen with a SystemGreyText frame.
  bool Gradient() const { return Background == TMenuColour::HighlightGreen; }
};
TMenuItemColours MenuItemColours(bool InMenuBar, const TMenuItemState& State);

inline constexpr int32_t MenuFontSize = 10;
// Where the caption's text starts: centred in a menu-bar item, after the icon
// cell plus 12 in a drop-down.
int32_t MenuTextLeft(bool InMenuBar, int32_t ItemLeft, int32_t ItemWidth, int32_t TextWidth, int32_t IconCellWidth);
// The vertical middle of an item, where a separator is drawn.
int32_t MenuSeparatorY(int32_t ItemTop, int32_t ItemHeight);

// The text an item is measured by: "WW" for a blank caption.
std::string MeasuredMenuText(std::string_view Caption);
struct TMenuItemSize {
  int32_t Width = 0;
  int32_t Height = 0;
};
// In the menu bar text width + 8; in a drop-down the icon cell, the text
// between gaps of 12, plus the icon cell again with sub-items; height 8 for
// a separator, else text height + 4.
TMenuItemSize MeasureMenuItem(int32_t TextWidth, int32_t TextHeight, bool IsSeparator, bool InMenuBar, bool HasSubItems,
                              int32_t IconCellWidth);

// Round half to even, as the painter's positions use.
int32_t RoundHalfEven(double Value);

// ---- Picture lists of the shared image form ----
// Whether a display scale chooses a high-scale picture list: at 1.25 and
// above (within 1e-12), or strictly above for the small arrows.
bool ScaleChoosesLargeList(double Scale, bool Strict);
// The display scale: screen dots per inch over the design's when larger, else 1.
double DisplayScale(double ScreenDpi, double DesignDpi);
// n pixels scaled by the dots per inch, rounded half to even.
int32_t ScaleButtonImage(int32_t Pixels, double Dpi, double DesignDpi);

}  // namespace zova
