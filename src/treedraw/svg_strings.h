#pragma once
// Builders of single SVG elements and the text helpers the SVG output uses:
// each function returns one element (or a fragment) as text, without a line
// end, and keeps no state. Attribute arrays are written pair by pair in their
// order as name="value" followed by one blank; the values are written as
// they are (callers escape what needs it, HtmlEntities for text). Point
// lists are "x,y" pairs separated by blanks. Text measuring here is a rough
// count of characters times the font size, which is all the callers need
// for deciding whether a label fits. No failures.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/display_styles.h"
#include "common/zova_consts.h"

namespace zova {

using TXmlAttributes = std::span<const TXmlAttribute>;

// <polyline points="..." {attrs}/>
std::string PointsToSvgLine(std::span<const TPoint> Points, TXmlAttributes Attrs);
// <polygon points="..." {attrs}/>
std::string PointsToSvgPolygon(std::span<const TPoint> Points, TXmlAttributes Attrs);
// <text x="X" y="Y" {attrs}>Text</text>; Text is not escaped.
std::string TextToSvgText(int32_t X, int32_t Y, std::string_view Text, TXmlAttributes Attrs);
// The same turned by 90 degrees about (X, Y).
std::string TextToVerticalSvgText(int32_t X, int32_t Y, std::string_view Text, TXmlAttributes Attrs);
// <rect x="Left+1" y="Top" width=".." height=".." {attrs} />
std::string RectToSvgRect(const TRect& Rect, TXmlAttributes Attrs);
// The rectangle's outline as a closed polyline of five points.
std::string RectToPolyline(const TRect& Rect, TXmlAttributes Attrs);
std::string CircleToSvgCircle(int32_t CX, int32_t CY, int32_t R, TXmlAttributes Attrs);
std::string SvgImageTag(std::string_view X, std::string_view Y, std::string_view Width, std::string_view Height,
                        std::string_view Href);
std::string SvgImageTag(int32_t X, int32_t Y, int32_t Width, int32_t Height, std::string_view Href);
// A text centred in Rect, shortened to fit; "" when it cannot fit (a
// rectangle 23 wide or less, a blank text, a shortened text that starts
// with ".").
std::string AddSvgTextToRect(const TRect& Rect, std::string_view Text, TXmlAttributes Attrs, int32_t FontSize);
// Text already wrapped in tspans, centred vertically by its number of lines.
std::string AddWrappedSvgTextToRect(const TRect& Rect, std::string_view Text, TXmlAttributes Attrs, int32_t LineHeight);
// A text turned by 90 degrees inside Rect; "" when Rect is narrower than
// the font size. FontSize is a decimal text (raises EConvertError otherwise).
std::string AddVerticalSvgTextToRect(const TRect& Rect, std::string_view Text, std::string_view FontSize,
                                     TXmlAttributes Attrs);
// The words of Text in lines of at most 2 X wide (CustomTextWidth), each as
// <tspan x="X" dy="DY">line</tspan>; Text itself when it has no words.
std::string WrapTextInTSpan(std::string_view Text, int32_t X, int32_t DY, int32_t FontSize);

// & " < > as entities (the apostrophe stays).
std::string HtmlEntities(std::string_view S);
// A backslash before every double quote, comma and semicolon.
std::string EscapeSqlSpecialChars(std::string_view S);
std::string RemoveTabChars(std::string_view S);
// Characters (bytes) times FontSize.
int32_t CustomTextWidth(std::string_view S, int32_t FontSize);
int32_t CustomTextHeight(std::string_view S, int32_t FontSize);

}  // namespace zova
