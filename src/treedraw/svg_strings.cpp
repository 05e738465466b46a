/*
 * Formats single SVG elements as strings and estimates whether a label fits its box. The polyline
 * and polygon builders share PointElement; the rectangle builders for text first work out a
 * position and then write one text element there. AddSvgTextToRect and AddVerticalSvgTextToRect
 * judge the fit at 8 units per character, whatever font size they are given. Wrapped labels take
 * two steps: WrapTextInTSpan makes the lines, then AddWrappedSvgTextToRect counts their closing
 * tags to centre the block.
 */
#include "treedraw/svg_strings.h"

#include <fmt/format.h>

#include <cmath>

#include "common/number_format.h"
#include "common/string_utils.h"
#include "platform/markup_escape.h"
#include "treedraw/draw_math.h"

namespace zova {

namespace {

void AppendAttrs(std::string& Out, TXmlAttributes Attrs) {
  for (const TXmlAttribute& a : Attrs) fmt::format_to(std::back_inserter(Out), "{}=\"{}\" ", a.Name, a.Value);
}

std::string TrimmedPoints(std::span<const TPoint> Points) {
  std::string s;
  for (const TPoint& p : Points) fmt::format_to(std::back_inserter(s), "{},{} ", p.X, p.Y);
  return Trim(s);
}

// Head must end with the opening quote of the point list, which is closed here. Points (1,2) and
// (3,4) give the list "1,2 3,4"; no points give an empty but still quoted list.
std::string PointElement(std::string_view Head, std::span<const TPoint> Points, TXmlAttributes Attrs) {
  // The opening part up to the points' closing quote is trimmed as a whole.
  std::string s = Trim(std::string(Head) + TrimmedPoints(Points));
  s += "\" ";
  AppendAttrs(s, Attrs);
  s += "/>";
  return s;
}

bool IsBlankText(std::string_view S) { return Trim(S).empty(); }

// Only Text is lowered, so What must be lower case already. It must not be empty either: the
// search would then advance by zero and not end.
int32_t CountNoCase(std::string_view Text, std::string_view What) {
  const std::string lower = LowerCase(std::string(Text));
  int32_t n = 0;
  for (size_t at = lower.find(What); at != std::string::npos; at = lower.find(What, at + What.size())) ++n;
  return n;
}

}  // namespace

std::string PointsToSvgLine(std::span<const TPoint> Points, TXmlAttributes Attrs) {
  return PointElement("<polyline points=\"", Points, Attrs);
}

std::string PointsToSvgPolygon(std::span<const TPoint> Points, TXmlAttributes Attrs) {
  return PointElement("<polygon points=\"", Points, Attrs);
}

std::string TextToSvgText(int32_t X, int32_t Y, std::string_view Text, TXmlAttributes Attrs) {
  std::string s = fmt::format("<text x=\"{}\" y=\"{}\" ", X, Y);
  AppendAttrs(s, Attrs);
  s += '>';
  s += Text;
  s += "</text>";
  return s;
}

std::string TextToVerticalSvgText(int32_t X, int32_t Y, std::string_view Text, TXmlAttributes Attrs) {
  std::string s = fmt::format("<text x=\"{}\" y=\"{}\" ", X, Y);
  AppendAttrs(s, Attrs);
  // Turning about the text's own start point keeps that point in place while the text runs
  // downwards. XML allows an attribute once per element, so Attrs must not hold another transform.
  fmt::format_to(std::back_inserter(s), "transform=\"rotate(90 {},{})\" >", X, Y);
  s += Text;
  s += "</text>";
  return s;
}

std::string RectToSvgRect(const TRect& Rect, TXmlAttributes Attrs) {
  std::string s = fmt::format("<rect x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" ", Rect.Left + 1, Rect.Top,
                              Rect.Right - Rect.Left, Rect.Bottom - Rect.Top);
  AppendAttrs(s, Attrs);
  return Trim(s) + " />";
}

std::string RectToPolyline(const TRect& Rect, TXmlAttributes Attrs) {
  // A polyline does not close itself, so the first corner is repeated as the fifth point.
  const TPoint p[5] = {{Rect.Left, Rect.Top},
                       {Rect.Right, Rect.Top},
                       {Rect.Right, Rect.Bottom},
                       {Rect.Left, Rect.Bottom},
                       {Rect.Left, Rect.Top}};
  return PointsToSvgLine(p, Attrs);
}

std::string CircleToSvgCircle(int32_t CX, int32_t CY, int32_t R, TXmlAttributes Attrs) {
  std::string s = fmt::format("<circle cx=\"{}\" cy=\"{}\" r=\"{}\" ", CX, CY, R);
  AppendAttrs(s, Attrs);
  s += "/>";
  return s;
}

std::string SvgImageTag(std::string_view X, std::string_view Y, std::string_view Width, std::string_view Height,
                        std::string_view Href) {
  return fmt::format("<image x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" xlink:href=\"{}\" />", X, Y, Width, Height,
                     Href);
}

std::string SvgImageTag(int32_t X, int32_t Y, int32_t Width, int32_t Height, std::string_view Href) {
  return SvgImageTag(std::to_string(X), std::to_string(Y), std::to_string(Width), std::to_string(Height), Href);
}

std::string AddSvgTextToRect(const TRect& Rect, std::string_view Text, TXmlAttributes Attrs, int32_t FontSize) {
  const int32_t width = Rect.Right - Rect.Left;
  if (IsBlankText(Text) || width <= 23) return {};
  std::string text(Text);
  // One eighth of the width is the number of characters that fit at 8 units each: a width of 80
  // and a text of 20 characters (160 units) ask Mince for 10.
  if (width < CustomTextWidth(Text, 8)) text = Mince(Text, RoundToInt(width * 0.125));
  // This also drops a text that was not shortened but starts with a dot.
  if (text.starts_with('.') || CustomTextWidth(text, 8) > width) return {};
  // A quarter of the font size lowers the baseline so that the letters look centred: Top 100,
  // Bottom 120 and FontSize 12 give 100 + 10 + 3 = 113. The x is the middle of the rectangle, so
  // the styling has to anchor the text there.
  return TextToSvgText(Rect.Left + width / 2, Rect.Top + (Rect.Bottom - Rect.Top) / 2 + FontSize / 4, text, Attrs);
}

std::string AddWrappedSvgTextToRect(const TRect& Rect, std::string_view Text, TXmlAttributes Attrs,
                                    int32_t LineHeight) {
  const int32_t lines = CountNoCase(Text, "</tspan>");
  // Height left over by the lines: 100 high with three lines of 12 leaves 64, so the text starts
  // 32 below Top. A block that is too tall starts at Top and runs over the bottom.
  const int32_t free = Rect.Bottom - (Rect.Top + LineHeight * lines);
  const int32_t y = free <= 0 ? Rect.Top : Rect.Top + free / 2;
  return TextToSvgText(Rect.Left + (Rect.Right - Rect.Left) / 2, y, Text, Attrs);
}

std::string AddVerticalSvgTextToRect(const TRect& Rect, std::string_view Text, std::string_view FontSize,
                                     TXmlAttributes Attrs) {
  const int32_t h = CustomTextHeight(Text, StrToInt(FontSize));
  if (Rect.Right - Rect.Left < h) return {};
  const int32_t height = Rect.Bottom - Rect.Top;
  std::string text(Text);
  // The turned text runs along the height, so the height limits its length.
  if (height < CustomTextWidth(Text, 8)) text = Mince(Text, RoundToInt(height * 0.125));
  // Single precision, as the layout code that placed these labels used.
  const int32_t x = RoundToInt(static_cast<float>((Rect.Right - Rect.Left - h) * 0.5f)) + Rect.Left + 2;
  const int32_t y = Rect.Top + height / 2;
  // Position and pivot must be the same point, or the turn would move the label away. Left 10,
  // Right 40 and a font size of 12 give x = 9 + 10 + 2 = 21.
  std::string s = fmt::format("<text x=\"{}\" y=\"{}\" transform=\"rotate(90 {},{})\" ", x, y, x, y);
  AppendAttrs(s, Attrs);
  s += '>';
  s += text;
  s += "</text>";
  return s;
}

// Fills lines greedily. X is both the position of each line and half the permitted width, which
// suits text anchored at the middle of a box 2 X wide.
std::string WrapTextInTSpan(std::string_view Text, int32_t X, int32_t DY, int32_t FontSize) {
  std::vector<std::string> words;
  std::string word;
  for (char c : Text) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      if (!word.empty()) words.push_back(std::move(word));
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  if (words.empty()) return std::string(Text);
  std::string result;
  std::string line;
  auto close = [&] {
    fmt::format_to(std::back_inserter(result), "<tspan x=\"{}\" dy=\"{}\">{}</tspan>", X, DY, line);
    line.clear();
  };
  size_t i = 0;
  while (i < words.size()) {
    // The joining blank is there even on an empty line and counts towards the width. With X 20 and
    // FontSize 8 the limit is 40: " aa" measures 24 and stays, " aa bb" measures 48 and closes the
    // line before "bb".
    const std::string candidate = line + " " + words[i];
    if (CustomTextWidth(candidate, FontSize) > 2 * X) {
      // A word too wide for an empty line gets a line of its own; without taking it here the loop
      // would not advance. When the line holds words, i stays put and the word is tried again on
      // the next line.
      if (line.empty()) {
        line = words[i];
        ++i;
      }
      close();
    } else {
      line = candidate;
      ++i;
    }
  }
  if (!line.empty()) close();
  return result;
}

std::string HtmlEntities(std::string_view S) { return MarkupEscaped(S, {}); }

std::string EscapeSqlSpecialChars(std::string_view S) {
  std::string r;
  for (char c : S) {
    if (c == '"' || c == ',' || c == ';') r += '\\';
    r += c;
  }
  return r;
}

std::string RemoveTabChars(std::string_view S) {
  std::string r(S);
  for (char& c : r)
    if (c == '\t') c = ' ';
  return r;
}

int32_t CustomTextWidth(std::string_view S, int32_t FontSize) { return static_cast<int32_t>(S.size()) * FontSize; }

int32_t CustomTextHeight(std::string_view /*S*/, int32_t FontSize) { return FontSize; }

}  // namespace zova
