#include "platform/markup_escape.h"

namespace zova {

void AppendMarkupEscaped(std::string& Out, std::string_view Text, TMarkupEscapeRules Rules) {
  for (char ch : Text) {
    const auto c = static_cast<unsigned char>(ch);
    switch (ch) {
      case '&':
        Out += "&amp;";
        break;
      case '<':
        Out += "&lt;";
        break;
      case '>':
        Out += "&gt;";
        break;
      case '"':
        Out += "&quot;";
        break;
      case '\'':
        if (Rules.Apostrophe)
          Out += "&#39;";
        else
          Out += ch;
        break;
      default:
        if (Rules.DropControls && c < 0x20 && c != '\t' && c != '\n' && c != '\r') break;
        Out += ch;
    }
  }
}

std::string MarkupEscaped(std::string_view Text, TMarkupEscapeRules Rules) {
  std::string Out;
  Out.reserve(Text.size() + 16);
  AppendMarkupEscaped(Out, Text, Rules);
  return Out;
}

}  // namespace zova
