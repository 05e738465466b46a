#include "common/html_escape.h"

namespace zova {

std::string EscapeHtml(std::string_view Text) {
  std::string out;
  out.reserve(Text.size() + 16);
  for (char c : Text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace zova
