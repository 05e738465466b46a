#pragma once
// Display settings as the HTML option dialogs and the saved window properties
// exchange them: enumeration members by name, colours as "#RRGGBB", fonts as
// CSS declarations, flags as "true" and "false"; the validation of drawing
// styles read back from session files; node-marker symbols as HTML character
// references; a few geometric helpers of the tree drawing and the steps of the
// collapse-cluster control. The texts here are the vocabulary the dialog
// templates rely on and must be produced and recognised exactly.
//
// Names are recognised ignoring case. Colours are 0x00BBGGRR values (red in
// the low byte); clNone means no colour, and a value with the high bit set is
// a system colour (its low byte the system colour's number), turned into RGB
// through the platform before it is written. Font lists and the screen's
// pixels per inch come from the platform (platform/display_info.h). Nothing
// here keeps state; everything may be called from any thread except the font
// and screen look-ups, which follow the platform's rule.

#include <cstdint>
#include <string>
#include <string_view>

#include "common/enum_set.h"
#include "common/zova_consts.h"

namespace zova {

// Brush styles of the canvas library (ten members; image and pattern have no name here).
enum TFPBrushStyle : uint8_t {
  bsSolid,
  bsClear,
  bsHorizontal,
  bsVertical,
  bsFDiagonal,
  bsBDiagonal,
  bsCross,
  bsDiagCross,
  bsImage,
  bsPattern
};
ZOVA_ENUM_COUNT(TFPBrushStyle, bsPattern);

// Pen styles of the canvas library.
enum TFPPenStyle : uint8_t { psSolid, psDash, psDot, psDashDot, psDashDotDot, psinsideFrame, psPattern, psClear };
ZOVA_ENUM_COUNT(TFPPenStyle, psClear);

enum TFontStyle : uint8_t { fsBold, fsItalic, fsUnderline, fsStrikeOut };
ZOVA_ENUM_COUNT(TFontStyle, fsStrikeOut);
using TFontStyles = TEnumSet<TFontStyle, 1>;

// 0x00BBGGRR; see the header paragraph.
using TGraphicsColor = uint32_t;
inline constexpr TGraphicsColor clNone = 0x1FFFFFFF;
inline constexpr TGraphicsColor clSystemColorFlag = 0x80000000;
inline constexpr TGraphicsColor clBlack = 0x000000;
inline constexpr TGraphicsColor clWhite = 0xFFFFFF;
inline constexpr TGraphicsColor clRed = 0x0000FF;

constexpr TGraphicsColor RGBToColor(uint8_t R, uint8_t G, uint8_t B) {
  return static_cast<TGraphicsColor>(R) | (static_cast<TGraphicsColor>(G) << 8) |
         (static_cast<TGraphicsColor>(B) << 16);
}
// A system colour's RGB value (through the platform); other values unchanged.
TGraphicsColor ColorToRGB(TGraphicsColor Color);

// The font properties the dialogs exchange.
struct TFontSpec {
  std::string Name;
  int32_t Size = 10;
  TFontStyles Style;
  friend bool operator==(const TFontSpec&, const TFontSpec&) = default;
};

struct TRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
  friend constexpr bool operator==(const TRect&, const TRect&) = default;
};

// ---- Names, both ways (unrecognised text reads as noted) ----
// "msNone" .. "msFilledDiamond"; "None" for a value outside the enumeration.
std::string NodeMarkerShapeToHtmlString(TNodeMarkerShape Shape);
TNodeMarkerShape HtmlStringToTNodeMarkerShape(std::string_view S);  // msNone
// The marker's numeric character reference, without a closing semicolon
// ("&#9679"); "&emsp;" for msNone and for a value outside the enumeration.
std::string NodeMarkerShapeToHtmlSymbol(TNodeMarkerShape Shape);
// "boFullBranch" for a value outside the enumeration.
std::string BranchOptionToStr(TBranchOption Option);
// Raises EZovaError "invalid branch option string".
TBranchOption StringToBranchOption(std::string_view S);
std::string BracketStyleToString(TBracketStyle Style);  // "brsNone" outside
TBracketStyle StringToBracketStyle(std::string_view S);  // brsNone
std::string GraphicAlignToString(TGraphicAlign Align);   // "" outside
TGraphicAlign StringToGraphicAlign(std::string_view S);  // gaLeft
std::string BrushStyleToString(TFPBrushStyle Style);     // "bsClear" for image, pattern and outside
TFPBrushStyle StringToBrushStyle(std::string_view S);    // bsClear
std::string PenStyleToHtmlLineTypeStr(TFPPenStyle Style);  // "" outside
TFPPenStyle HtmlLineTypeStrToPenStyle(std::string_view S);  // psSolid

// ---- Styles read from session files (any ordinal) ----
TFPPenStyle ValidPenStyle(int32_t Ordinal);      // psSolid outside
TFPBrushStyle ValidBrushStyle(int32_t Ordinal);  // bsClear outside
// Keeps bold, italic, underline and strike-out of a stored style byte.
TFontStyles ValidFontStyles(uint8_t Bits);

// ---- Colours ----
// "" for clNone, else "#RRGGBB" in upper case.
std::string SColorToHtmlColor(TGraphicsColor Color);
// Drops a leading "#" from Text (the caller's text changes), cuts it at the
// first character that is not a letter, digit or underscore and sets Length
// to what remains; 3 or 6 hexadecimal digits give the colour (abc reads as
// aabbcc), anything else gives Default.
TGraphicsColor SHtmlColorToColor(std::string& Text, int32_t& Length, TGraphicsColor Default);
// "" for clNone, else "rgb(R, G, B);".
std::string ColorToRgbCssString(TGraphicsColor Color);
// The marker symbol in its colour as an anchor; "&emsp;" for msNone.
std::string MarkerToAnchorString(TNodeMarkerShape Shape, TGraphicsColor Color);
bool IsCharWord(char C);
bool IsCharHex(char C);

// ---- Fonts ----
// "font-family: 'Name'; font-size: Npx;" and the decoration, weight and style.
std::string CssStringForFont(const TFontSpec& Font);
// The first family of a CSS font-family list installed on the system (quotes
// dropped, case ignored), as the system names it; "" when none is.
std::string FindAvailableFontFromCssRule(std::string_view Rule);
// Applies CSS declarations to Font. Styles the text does not name are
// cleared. False, with Font unchanged, when a declaration has no single
// colon or a size does not read as an integer.
bool UpdateFontFromCssString(TFontSpec& Font, std::string_view Css);

// ---- Other routines ----
inline std::string BoolToStrLC(bool Value) { return Value ? "true" : "false"; }
bool PointInRect(const TPoint& Point, const TRect& Rect, bool Inclusive);
int32_t RectWidth(const TRect& Rect);
int32_t RectHeight(const TRect& Rect);
// Screen pixels per inch over the main window's designed pixels per inch when
// the screen's is larger; otherwise 1.
double ScalingFactor();
// Step and starting value of the control that collapses small clusters.
int32_t CalculateCollapseClusterSizeIncrement(int32_t NumTaxa);
int32_t CalculateCollapseClusterSizeInitialValue(int32_t NumTaxa);

}  // namespace zova
