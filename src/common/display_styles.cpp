/*
 * Converts drawing attributes (marker shapes, line and brush styles, colours, fonts) to and from
 * the names, HTML and CSS text used to store or show them, and holds a few geometry and sizing
 * helpers. Enum names come from tables indexed by ordinal, read in one direction by position and
 * in the other by a search that ignores case. Colours are first resolved to plain RGB and then
 * split into bytes. System colours, installed fonts and screen resolution are asked of DisplayInfo
 * at each call, so those results depend on the machine.
 */
#include "common/display_styles.h"

#include <fmt/format.h>

#include <array>
#include <cstdlib>

#include "common/errors.h"
#include "common/number_format.h"
#include "common/string_list.h"
#include "common/string_utils.h"
#include "platform/display_info.h"

namespace zova {
namespace {

// The position in each of these tables is the ordinal of the enum member, so a new or moved member
// needs the same change here. The names and symbols of the marker shapes must also stay parallel
// to each other.
constexpr std::array<std::string_view, 11> MarkerShapeNames = {
    "msNone",           "msOpenCircle",       "msFilledCircle",     "msOpenSquare",
    "msFilledSquare",   "msOpenUpTriangle",   "msFilledUpTriangle", "msOpenDownTriangle",
    "msFilledDownTriangle", "msOpenDiamond", "msFilledDiamond"};
// Numeric character references without the closing semicolon, as the dialogs show them.
constexpr std::array<std::string_view, 11> MarkerShapeSymbols = {
    "&emsp;", "&#9675", "&#9679", "&#9633", "&#9632", "&#9651", "&#9650", "&#9661", "&#9660", "&#9671", "&#9670"};
constexpr std::array<std::string_view, 4> BranchOptionNames = {"boFullBranch", "boHalfBranch", "boNoBranch",
                                                               "boBranchOnly"};
constexpr std::array<std::string_view, 3> BracketStyleNames = {"brsSquare", "brsLine", "brsNone"};
constexpr std::array<std::string_view, 4> GraphicAlignNames = {"gaLeft", "gaRight", "gaTop", "gaBottom"};
constexpr std::array<std::string_view, 8> BrushStyleNames = {"bsSolid",     "bsClear",     "bsHorizontal",
                                                             "bsVertical",  "bsFDiagonal", "bsBDiagonal",
                                                             "bsCross",     "bsDiagCross"};
// Reading ignores case, so the spelling "psinsideFrame" is matched in any capitalisation, but it
// is written exactly as it stands here.
constexpr std::array<std::string_view, 8> PenStyleNames = {"psSolid",      "psDash",        "psDot",
                                                           "psDashDot",    "psDashDotDot",  "psinsideFrame",
                                                           "psPattern",    "psClear"};

// The name at the ordinal, or Other outside the table.
template <size_t N>
std::string ShapeOrStyleName(const std::array<std::string_view, N>& Names, size_t Ordinal, std::string_view Other) {
  // Ordinal is unsigned, so a negative value converted to it becomes very large and also ends in
  // Other.
  return std::string(Ordinal < N ? Names[Ordinal] : Other);
}

// The member named S in the table ignoring case; Unknown when absent.
template <class E, size_t N>
E FromName(const std::array<std::string_view, N>& Names, std::string_view S, E Unknown) {
  for (size_t i = 0; i < N; ++i)
    if (SameText(Names[i], S)) return static_cast<E>(i);
  return Unknown;
}

// Expects a hex digit: anything outside 0-9 and a-f is treated as an upper-case letter and would
// give a meaningless number. SHtmlColorToColor checks all characters before calling it.
int HexValue(char C) {
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  return C - 'A' + 10;
}

// Red sits in the lowest byte and blue in the third, the reverse of HTML order. 0x0080FF therefore
// has red 255, green 128 and blue 0, and is written as "#FF8000".
uint8_t Red(TGraphicsColor C) { return static_cast<uint8_t>(C & 0xFF); }
uint8_t Green(TGraphicsColor C) { return static_cast<uint8_t>((C >> 8) & 0xFF); }
uint8_t Blue(TGraphicsColor C) { return static_cast<uint8_t>((C >> 16) & 0xFF); }

}  // namespace

TGraphicsColor ColorToRGB(TGraphicsColor Color) {
  // For a flagged colour the low byte is the index of a system colour. The outer mask keeps the 24
  // colour bits of the answer; unflagged colours pass through unchanged.
  if (Color & clSystemColorFlag) return DisplayInfo().SystemColorToRGB(Color & 0xFF) & 0xFFFFFF;
  return Color;
}

// ---- Names ----

std::string NodeMarkerShapeToHtmlString(TNodeMarkerShape Shape) { return ShapeOrStyleName(MarkerShapeNames, Shape, "None"); }

TNodeMarkerShape HtmlStringToTNodeMarkerShape(std::string_view S) { return FromName(MarkerShapeNames, S, msNone); }

std::string NodeMarkerShapeToHtmlSymbol(TNodeMarkerShape Shape) {
  return ShapeOrStyleName(MarkerShapeSymbols, Shape, MarkerShapeSymbols[0]);
}

std::string BranchOptionToStr(TBranchOption Option) { return ShapeOrStyleName(BranchOptionNames, Option, "boFullBranch"); }

TBranchOption StringToBranchOption(std::string_view S) {
  // A value outside the table serves as the "not found" mark, since falling back to the first
  // member could not be told from a real "boFullBranch". This is the one name reader here that
  // raises an error instead of choosing a default.
  constexpr auto Unknown = static_cast<TBranchOption>(0xFF);
  const TBranchOption option = FromName(BranchOptionNames, S, Unknown);
  if (option == Unknown) throw EZovaError("invalid branch option string");
  return option;
}

std::string BracketStyleToString(TBracketStyle Style) { return ShapeOrStyleName(BracketStyleNames, Style, "brsNone"); }

TBracketStyle StringToBracketStyle(std::string_view S) { return FromName(BracketStyleNames, S, brsNone); }

// An ordinal outside the table gives an empty text, which StringToGraphicAlign reads back as
// gaLeft.
std::string GraphicAlignToString(TGraphicAlign Align) { return ShapeOrStyleName(GraphicAlignNames, Align, ""); }

TGraphicAlign StringToGraphicAlign(std::string_view S) { return FromName(GraphicAlignNames, S, gaLeft); }

std::string BrushStyleToString(TFPBrushStyle Style) { return ShapeOrStyleName(BrushStyleNames, Style, "bsClear"); }

TFPBrushStyle StringToBrushStyle(std::string_view S) { return FromName(BrushStyleNames, S, bsClear); }

std::string PenStyleToHtmlLineTypeStr(TFPPenStyle Style) { return ShapeOrStyleName(PenStyleNames, Style, ""); }

TFPPenStyle HtmlLineTypeStrToPenStyle(std::string_view S) { return FromName(PenStyleNames, S, psSolid); }

// ---- Stored styles ----

TFPPenStyle ValidPenStyle(int32_t Ordinal) {
  // The range is tested on the signed number before the cast, so negative or too large stored
  // values become psSolid and never an invalid enum value.
  return Ordinal >= 0 && Ordinal <= psClear ? static_cast<TFPPenStyle>(Ordinal) : psSolid;
}

TFPBrushStyle ValidBrushStyle(int32_t Ordinal) {
  return Ordinal >= 0 && Ordinal <= bsPattern ? static_cast<TFPBrushStyle>(Ordinal) : bsClear;
}

TFontStyles ValidFontStyles(uint8_t Bits) { return TFontStyles::FromRaw(&Bits, EnumMemberCount<TFontStyle>); }

// ---- Colours ----

bool IsCharWord(char C) {
  // Plain ASCII comparisons do not depend on the locale and, unlike isalnum, are well defined for
  // negative char values.
  return (C >= '0' && C <= '9') || (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '_';
}

bool IsCharHex(char C) { return (C >= '0' && C <= '9') || (C >= 'A' && C <= 'F') || (C >= 'a' && C <= 'f'); }

std::string SColorToHtmlColor(TGraphicsColor Color) {
  // An empty text stands for "no colour". The test comes before ColorToRGB so that clNone is not
  // resolved as if it were a real colour.
  if (Color == clNone) return {};
  const TGraphicsColor c = ColorToRGB(Color);
  return fmt::format("#{:02X}{:02X}{:02X}", Red(c), Green(c), Blue(c));
}

// Text is both input and output: it loses a leading '#' and everything from the first character
// that is not a letter, digit or underscore, even when Default is returned. "#1af; x" leaves "1af"
// in Text and 3 in Length.
TGraphicsColor SHtmlColorToColor(std::string& Text, int32_t& Length, TGraphicsColor Default) {
  if (!Text.empty() && Text[0] == '#') Text.erase(0, 1);
  size_t end = 0;
  while (end < Text.size() && IsCharWord(Text[end])) ++end;
  Text.resize(end);
  Length = static_cast<int32_t>(end);
  if (Length != 3 && Length != 6) return Default;
  // The scan above also let through underscores and letters after F, so each character is checked
  // again before HexValue sees it.
  for (char c : Text)
    if (!IsCharHex(c)) return Default;
  std::array<int, 3> rgb{};
  for (size_t k = 0; k < 3; ++k) {
    if (Length == 6)
      rgb[k] = HexValue(Text[2 * k]) * 16 + HexValue(Text[2 * k + 1]);
    else
      rgb[k] = HexValue(Text[k]) * 17;
  }
  return RGBToColor(static_cast<uint8_t>(rgb[0]), static_cast<uint8_t>(rgb[1]), static_cast<uint8_t>(rgb[2]));
}

// The text ends with a semicolon, for example "rgb(255, 128, 0);", so callers must not add
// another. clNone gives an empty text.
std::string ColorToRgbCssString(TGraphicsColor Color) {
  if (Color == clNone) return {};
  const TGraphicsColor c = ColorToRGB(Color);
  return fmt::format("rgb({}, {}, {});", Red(c), Green(c), Blue(c));
}

std::string MarkerToAnchorString(TNodeMarkerShape Shape, TGraphicsColor Color) {
  // A node without a marker gets the bare space symbol, with no link and no colour.
  if (Shape == msNone) return std::string(MarkerShapeSymbols[0]);
  return fmt::format("<a href={}#{} style={}color: {}{}>{}</a>", '"', '"', '"', ColorToRgbCssString(Color), '"',
                     NodeMarkerShapeToHtmlSymbol(Shape));
}

// ---- Fonts ----

std::string CssStringForFont(const TFontSpec& Font) {
  // The size is written as px without conversion, and UpdateFontFromCssString reads the same
  // number back.
  std::string css = fmt::format("font-family: '{}'; font-size: {}px;", Font.Name, Font.Size);
  const bool underline = Font.Style.Contains(fsUnderline);
  const bool strikeOut = Font.Style.Contains(fsStrikeOut);
  // Both decorations have to share one declaration, because in CSS a second text-decoration would
  // replace the first.
  if (underline && strikeOut)
    css += " text-decoration: underline line-through;";
  else if (underline)
    css += " text-decoration: underline;";
  else if (strikeOut)
    css += " text-decoration: line-through;";
  if (Font.Style.Contains(fsBold)) css += " font-weight: bold;";
  if (Font.Style.Contains(fsItalic)) css += "font-style: italic;";
  return css;
}

// Families are tried in the order of the rule, so the first one installed wins. Quotes are removed
// before comparing, and the installed spelling is returned: "'arial'" gives "Arial" where that is
// the installed name. An empty result means that none was found.
std::string FindAvailableFontFromCssRule(std::string_view Rule) {
  TStringList families;
  SplitOnSingleCharFaster(Rule, ',', families, false);
  const std::vector<std::string> installed = DisplayInfo().GetFontNames();
  for (int32_t i = 0; i < families.Count(); ++i) {
    std::string family;
    for (char c : families[i])
      if (c != '\'' && c != '"') family += c;
    for (const std::string& name : installed)
      if (SameText(name, family)) return name;
  }
  return {};
}

bool UpdateFontFromCssString(TFontSpec& Font, std::string_view Css) {
  // All changes go to a copy that is assigned at the very end, so a text rejected halfway leaves
  // Font as it was.
  TFontSpec copy = Font;
  // Styles start out empty, so bold, italic, underline or strike-out stay set only if the text
  // names them. Name and size keep their old values when absent.
  copy.Style.Clear();
  TStringList declarations;
  if (!SplitOnSingleCharFaster(Css, ';', declarations, false)) return false;
  TStringList parts;
  for (int32_t i = 0; i < declarations.Count(); ++i) {
    const std::string declaration = ReplaceAll(declarations[i], ";", "");
    // Each declaration must split into exactly a property and a value. A value that itself holds a
    // colon makes the whole text fail, whereas an unknown property is merely ignored.
    if (!SplitOnSingleCharFaster(declaration, ':', parts, false) || parts.Count() != 2) return false;
    const std::string& property = parts[0];
    const std::string& value = parts[1];
    if (SameText(property, "font-family")) {
      const std::string found = FindAvailableFontFromCssRule(value);
      // A font that is not installed is no error; the previous name is kept.
      if (!found.empty()) copy.Name = found;
    } else if (SameText(property, "font-size")) {
      // The unit (px) is the last two characters.
      int32_t size = 0;
      // "12px" leaves "12" to be parsed. A bare "12" leaves nothing and fails, and so does a
      // fraction such as "1.5px".
      if (value.size() < 2 || !TryStrToInt(std::string_view(value).substr(0, value.size() - 2), size)) return false;
      copy.Size = size;
    } else if (SameText(property, "text-decoration")) {
      // These are two separate tests because one value may name both decorations, as
      // CssStringForFont writes it.
      if (Contains(value, "underline")) copy.Style.Include(fsUnderline);
      if (Contains(value, "line-through")) copy.Style.Include(fsStrikeOut);
    } else if (SameText(property, "font-style")) {
      if (Contains(value, "italic")) copy.Style.Include(fsItalic);
    } else if (SameText(property, "font-weight")) {
      // The word "bold" is what counts; a numeric weight such as 700 leaves the style unset.
      if (Contains(value, "bold")) copy.Style.Include(fsBold);
    }
  }
  Font = copy;
  return true;
}

// ---- Other routines ----

bool PointInRect(const TPoint& Point, const TRect& Rect, bool Inclusive) {
  // Inclusive decides whether the edges belong to the rectangle: with Left 0 and Right 10, X = 10
  // is inside only when it is true. Left must not exceed Right, nor Top exceed Bottom, or no point
  // matches.
  if (Inclusive)
    return Point.X >= Rect.Left && Point.X <= Rect.Right && Point.Y >= Rect.Top && Point.Y <= Rect.Bottom;
  return Point.X > Rect.Left && Point.X < Rect.Right && Point.Y > Rect.Top && Point.Y < Rect.Bottom;
}

// The absolute value gives a usable size even for a rectangle with swapped edges, for which
// PointInRect finds no point.
int32_t RectWidth(const TRect& Rect) { return std::abs(Rect.Right - Rect.Left); }
int32_t RectHeight(const TRect& Rect) { return std::abs(Rect.Bottom - Rect.Top); }

double ScalingFactor() {
  const int32_t screen = DisplayInfo().ScreenPixelsPerInch();
  const int32_t designed = DisplayInfo().DesignedPixelsPerInch();
  // The factor only enlarges: 144 over 96 gives 1.5, while a screen below the design resolution
  // gives 1.0. Testing designed first also rules out a division by zero.
  if (designed > 0 && screen > designed) return static_cast<double>(screen) / static_cast<double>(designed);
  return 1.0;
}

namespace {
// One row of the table below: the settings for taxon counts up to and including UpTo.
struct TClusterStep {
  int32_t UpTo;
  int32_t Increment;
  int32_t Initial;
};
// Rows must stay in ascending order of UpTo, because the search takes the first that fits. 20 taxa
// use the second row (increment 1, initial 10) and 21 the third (increment 2, initial 10).
constexpr std::array<TClusterStep, 9> ClusterSteps = {{{10, 1, 2},
                                                       {20, 1, 10},
                                                       {50, 2, 10},
                                                       {75, 5, 10},
                                                       {100, 10, 10},
                                                       {500, 20, 20},
                                                       {1000, 50, 50},
                                                       {2000, 100, 100},
                                                       {4000, 200, 200}}};
// Used above 4000 taxa. It is returned without a comparison, so its UpTo of 0 is never read.
constexpr TClusterStep ClusterStepAbove = {0, 250, 250};

const TClusterStep& ClusterStepFor(int32_t NumTaxa) {
  // Zero and negative counts fall into the first row.
  for (const TClusterStep& s : ClusterSteps)
    if (NumTaxa <= s.UpTo) return s;
  return ClusterStepAbove;
}
}  // namespace

// This and the next function read the same row, so increment and initial value always belong
// together: 300 taxa give 20 and 20, 5000 give 250 and 250.
int32_t CalculateCollapseClusterSizeIncrement(int32_t NumTaxa) { return ClusterStepFor(NumTaxa).Increment; }
int32_t CalculateCollapseClusterSizeInitialValue(int32_t NumTaxa) { return ClusterStepFor(NumTaxa).Initial; }

}  // namespace zova
