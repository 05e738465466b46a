#include "app/shell/menu_rules.h"

#include <cmath>

namespace zova {

TCaptionTokens FindCaptionTokens(std::string_view Caption) {
  TCaptionTokens t;
  const size_t p = Caption.find('&');
  if (p == std::string_view::npos || p + 1 == Caption.size()) {
    t.Tokens.emplace_back(Caption);
  } else if (p == 0) {
    t.Tokens.emplace_back(Caption.substr(1, 1));
    t.Tokens.emplace_back(Caption.substr(2));
    t.Accelerator = 0;
  } else {
    t.Tokens.emplace_back(Caption.substr(0, p));
    t.Tokens.emplace_back(Caption.substr(p + 1, 1));
    t.Tokens.emplace_back(Caption.substr(p + 2));
    t.Accelerator = 1;
  }
  return t;
}

std::string CaptionWithoutAccelerator(std::string_view Caption) {
  std::string s(Caption);
  const size_t p = s.find('&');
  if (p != std::string::npos) s.erase(p, 1);
  return s;
}

uint32_t MenuColourRgb(TMenuColour Colour) {
  switch (Colour) {
    case TMenuColour::ItemBackground:
      return 0xF0F0F0;
    case TMenuColour::ItemText:
      return 0x333333;
    case TMenuColour::HighlightGreen:
      return 0x3D9A3C;
    case TMenuColour::GradientEndGreen:
      return 0x10664D;
    case TMenuColour::DropDownHighlightText:
      return 0xC74136;
    case TMenuColour::SeparatorLine:
      return 0xC0C0C0;
    case TMenuColour::White:
      return 0xFFFFFF;
    case TMenuColour::SystemButtonFace:
    case TMenuColour::SystemGreyText:
      return 0;
  }
  return 0;
}

TMenuItemColours MenuItemColours(bool InMenuBar, const TMenuItemState& S) {
  if (S.Selected || S.Focused) {
    if (InMenuBar) return {TMenuColour::HighlightGreen, TMenuColour::White};
    return {TMenuColour::SystemButtonFace, TMenuColour::DropDownHighlightText};
  }
  if (S.Greyed) return {TMenuColour::ItemBackground, TMenuColour::SystemGreyText};
  if (S.HotLight) return {TMenuColour::HighlightGreen, TMenuColour::White};
  return {TMenuColour::ItemBackground, TMenuColour::ItemText};
}

int32_t RoundHalfEven(double Value) { return static_cast<int32_t>(std::nearbyint(Value)); }

int32_t MenuTextLeft(bool InMenuBar, int32_t ItemLeft, int32_t ItemWidth, int32_t TextWidth, int32_t IconCellWidth) {
  if (InMenuBar) return ItemLeft + RoundHalfEven((ItemWidth - TextWidth) * 0.5);
  return ItemLeft + IconCellWidth + 12;
}

int32_t MenuSeparatorY(int32_t ItemTop, int32_t ItemHeight) { return ItemTop + RoundHalfEven(ItemHeight * 0.5); }

std::string MeasuredMenuText(std::string_view Caption) {
  for (char c : Caption)
    if (static_cast<unsigned char>(c) > ' ') return std::string(Caption);
  return "WW";
}

TMenuItemSize MeasureMenuItem(int32_t TextWidth, int32_t TextHeight, bool IsSeparator, bool InMenuBar, bool HasSubItems,
                              int32_t IconCellWidth) {
  TMenuItemSize s;
  s.Width = TextWidth + 8;
  // A drop-down item's text starts after the icon cell and a gap of 12
  // (MenuTextLeft); the same gap is left after it, so the longest caption
  // does not run into the menu's edge.
  if (!InMenuBar) s.Width = IconCellWidth + 12 + TextWidth + 12;
  if (HasSubItems) s.Width += IconCellWidth;
  s.Height = IsSeparator ? 8 : TextHeight + 4;
  return s;
}

bool ScaleChoosesLargeList(double Scale, bool Strict) {
  constexpr double Tolerance = 1e-12;
  const bool equal = std::fabs(Scale - 1.25) <= Tolerance;
  if (Strict) return !equal && Scale > 1.25;
  return equal || Scale > 1.25;
}

double DisplayScale(double ScreenDpi, double DesignDpi) {
  if (DesignDpi <= 0 || ScreenDpi <= DesignDpi) return 1.0;
  return ScreenDpi / DesignDpi;
}

int32_t ScaleButtonImage(int32_t Pixels, double Dpi, double DesignDpi) {
  if (DesignDpi <= 0) return Pixels;
  return RoundHalfEven(Dpi * Pixels / DesignDpi);
}

}  // namespace zova
