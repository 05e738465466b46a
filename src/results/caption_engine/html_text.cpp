// The plain-text form of caption HTML: enough of a renderer for figure
// legends (paragraphs, divisions, headings, line breaks, lists, table rows),
// not a general HTML engine.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/string_utils.h"
#include "results/caption_engine/legend_generator.h"

namespace zova {

namespace {

// Name must already be in lower case, since the comparison is exact. Table cells are not in the
// list: they separate words, not lines.
bool IsBlockElement(std::string_view Name) {
  static constexpr std::string_view Blocks[] = {"p",  "div", "br", "h1", "h2",    "h3",    "h4",    "h5",
                                                "h6", "li",  "ul", "ol", "table", "tr",    "title", "body",
                                                "hr", "dl",  "dt", "dd", "pre",   "thead", "tbody", "blockquote"};
  for (std::string_view b : Blocks)
    if (Name == b) return true;
  return false;
}

// Decodes the entity that starts at Html[i] ("&"); advances i past it. An
// unknown entity stays as written.
void DecodeEntity(std::string_view Html, size_t& i, std::string& Out) {
  size_t j = i + 1;
  if (j < Html.size() && Html[j] == '#') {
    ++j;
    const bool hex = j < Html.size() && (Html[j] == 'x' || Html[j] == 'X');
    if (hex) ++j;
    uint32_t code = 0;
    const size_t digits = j;
    // The bound on code stops the loop before the number can overflow: the largest value that is
    // still multiplied, 0x10FFFF, stays well within 32 bits.
    while (j < Html.size() && code <= 0x10FFFF) {
      const char c = Html[j];
      // For "&#xB0;" the digits give 11, then 11 * 16 + 0 = 176, the degree sign. Setting bit 0x20
      // turns a capital hex letter into its small form.
      if (c >= '0' && c <= '9')
        code = code * (hex ? 16 : 10) + static_cast<uint32_t>(c - '0');
      else if (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
        code = code * 16 + static_cast<uint32_t>((c | 0x20) - 'a' + 10);
      else
        break;
      ++j;
    }
    // No digit followed, as in "&#;": just the ampersand is written, and the caller copies the
    // rest as ordinary text.
    if (j == digits) {
      Out += '&';
      ++i;
      return;
    }
    if (j < Html.size() && Html[j] == ';') ++j;
    AppendUtf8(Out, code == 0 ? 0xFFFD : code);
    i = j;
    return;
  }
  static constexpr struct {
    std::string_view Name;
    uint32_t Code;
  } Named[] = {{"amp", '&'},      {"lt", '<'},       {"gt", '>'},       {"quot", '"'},     {"apos", '\''},
               {"nbsp", 0xA0},    {"ndash", 0x2013}, {"mdash", 0x2014}, {"rsquo", 0x2019}, {"lsquo", 0x2018},
               {"ldquo", 0x201C}, {"rdquo", 0x201D}, {"copy", 0xA9},    {"deg", 0xB0},     {"plusmn", 0xB1},
               {"times", 0xD7},   {"micro", 0xB5},   {"alpha", 0x3B1},  {"beta", 0x3B2},   {"gamma", 0x3B3}};
  for (const auto& e : Named) {
    // Names are case-sensitive and the closing semicolon is optional: "&lt;5" and "&lt 5" both
    // begin with "<".
    if (Html.substr(j, e.Name.size()) == e.Name) {
      size_t k = j + e.Name.size();
      if (k < Html.size() && Html[k] == ';') ++k;
      AppendUtf8(Out, e.Code);
      i = k;
      return;
    }
  }
  Out += '&';
  ++i;
}

}  // namespace

// One pass collects text in current and moves it to lines at each break. "<p>A  b</p><p>C</p>"
// gives "A b" and "C".
std::vector<std::string> HtmlToTextLines(std::string_view Html) {
  std::vector<std::string> lines;
  std::string current;
  bool pendingSpace = false;
  const auto endLine = [&] {
    lines.push_back(Trim(current));
    current.clear();
    pendingSpace = false;
  };
  // Consecutive block boundaries make one line break, not empty lines.
  const auto blockBreak = [&] {
    if (!Trim(current).empty()) endLine();
  };
  size_t i = 0;
  while (i < Html.size()) {
    const char c = Html[i];
    if (c == '<') {
      if (Html.substr(i, 4) == "<!--") {
        // A comment that is not closed swallows the rest of the text.
        const size_t end = Html.find("-->", i + 4);
        i = end == std::string_view::npos ? Html.size() : end + 3;
        continue;
      }
      const size_t end = Html.find('>', i);
      if (end == std::string_view::npos) break;
      std::string_view tag = Html.substr(i + 1, end - i - 1);
      const bool closing = !tag.empty() && tag[0] == '/';
      if (closing) tag.remove_prefix(1);
      // The name ends at the first character that is not a letter or digit, so attributes and the
      // slash of "<br/>" are ignored.
      size_t n = 0;
      while (n < tag.size() && (std::isalnum(static_cast<unsigned char>(tag[n])) != 0)) ++n;
      const std::string name = LowerCase(tag.substr(0, n));
      i = end + 1;
      if (!closing && (name == "style" || name == "script" || name == "head")) {
        const std::string close = "</" + name;
        // The position found in the lower-case copy is used in Html, so LowerCase must keep the
        // length.
        const std::string rest = LowerCase(Html.substr(i));
        const size_t stop = rest.find(close);
        if (stop == std::string::npos) break;
        const size_t gt = Html.find('>', i + stop);
        i = gt == std::string_view::npos ? Html.size() : gt + 1;
        continue;
      }
      // A br ends the line even when it is empty, unlike the block elements: "A<br><br>B" gives
      // "A", an empty line and "B".
      if (name == "br" || name == "tr")
        endLine();
      else if (IsBlockElement(name))
        blockBreak();
      else if (name == "td" || name == "th")
        pendingSpace = true;
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      pendingSpace = true;
      ++i;
      continue;
    }
    // A run of white space becomes one space, written only when more text follows, so a line does
    // not begin with it.
    if (pendingSpace && !current.empty()) current += ' ';
    pendingSpace = false;
    if (c == '&')
      DecodeEntity(Html, i, current);
    else
      current += Html[i++];
  }
  // Text after the last break has no tag to end it. This also saves what was read before an
  // unclosed tag stopped the loop.
  if (!Trim(current).empty()) endLine();
  return lines;
}

}  // namespace zova
