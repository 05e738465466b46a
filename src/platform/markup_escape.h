#pragma once
// Escaping of text put into HTML or XML, so that it shows as written and never
// becomes markup. & < > and " are always escaped; the apostrophe and the
// control characters that XML 1.0 cannot carry depend on where the text goes.
// Bytes at or above 0x80 (UTF-8 sequences) pass through unchanged.

#include <string>
#include <string_view>

namespace zova {

struct TMarkupEscapeRules {
  bool Apostrophe = false;    // ' as &#39; (attribute values in either quotes)
  bool DropControls = false;  // drop bytes below 0x20 other than tab, line feed and carriage return
};

void AppendMarkupEscaped(std::string& Out, std::string_view Text, TMarkupEscapeRules Rules);
std::string MarkupEscaped(std::string_view Text, TMarkupEscapeRules Rules);

}  // namespace zova
