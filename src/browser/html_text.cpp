/*
 * Turns generated text into forms that can be embedded elsewhere: HtmlToDataUrl wraps a page as an
 * address by way of Base64Encode, and EscapeJsString prepares text for a script literal. All of
 * them work byte by byte and keep no state.
 */
#include "browser/html_text.h"

#include <fmt/format.h>

namespace zova {

// Each three bytes become four characters of six bits; a rest of one or two bytes is filled with
// zero bits and padded with "=". For example "M" (0x4D) gives indexes 19 and 16, hence "TQ==".
std::string Base64Encode(std::string_view Bytes) {
  static constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((Bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  // Going through unsigned char matters: a negative char would sign-extend and spoil the
  // neighbouring bits.
  const auto byte = [&](size_t k) { return static_cast<uint32_t>(static_cast<unsigned char>(Bytes[k])); };
  // Written as i + 2 < size because size - 2 would wrap around for texts shorter than two bytes.
  for (; i + 2 < Bytes.size(); i += 3) {
    const uint32_t v = (byte(i) << 16) | (byte(i + 1) << 8) | byte(i + 2);
    out += Alphabet[(v >> 18) & 63];
    out += Alphabet[(v >> 12) & 63];
    out += Alphabet[(v >> 6) & 63];
    out += Alphabet[v & 63];
  }
  if (i + 1 == Bytes.size()) {
    const uint32_t v = byte(i) << 16;
    out += Alphabet[(v >> 18) & 63];
    out += Alphabet[(v >> 12) & 63];
    out += "==";
  } else if (i + 2 == Bytes.size()) {
    const uint32_t v = (byte(i) << 16) | (byte(i + 1) << 8);
    out += Alphabet[(v >> 18) & 63];
    out += Alphabet[(v >> 12) & 63];
    out += Alphabet[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

std::string HtmlToDataUrl(std::string_view Html) {
  if (Html.empty()) return {};
  const std::string b64 = Base64Encode(Html);
  std::string out = "data:text/html;charset=utf-8;base64,";
  out.reserve(out.size() + b64.size() + b64.size() / 8);
  // Only three characters of the Base64 alphabet are outside what
  // encodeURIComponent keeps.
  for (char c : b64) {
    // "TQ==" becomes "TQ%3D%3D".
    switch (c) {
      case '+':
        out += "%2B";
        break;
      case '/':
        out += "%2F";
        break;
      case '=':
        out += "%3D";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// One pass over the input, so backslashes added here are not escaped again. The script reads back
// the original text: a"< is written as a\"\x3C.
std::string EscapeJsString(std::string_view Text) {
  std::string out;
  out.reserve(Text.size() + 16);
  for (size_t i = 0; i < Text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(Text[i]);
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\'':
        out += "\\'";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '<':
        out += "\\x3C";
        break;
      case '>':
        out += "\\x3E";
        break;
      case '&':
        out += "\\x26";
        break;
      default:
        // U+2028 and U+2029 (E2 80 A8/A9) end a line inside older script parsers.
        if (c == 0xE2 && i + 2 < Text.size() && static_cast<unsigned char>(Text[i + 1]) == 0x80 &&
            (static_cast<unsigned char>(Text[i + 2]) == 0xA8 || static_cast<unsigned char>(Text[i + 2]) == 0xA9)) {
          out += static_cast<unsigned char>(Text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
          // With the loop's own step this passes all three bytes of the character.
          i += 2;
        } else if (c < 0x20) {
          // Always two digits, as \x takes exactly two: byte 1 followed by "F" gives "\x01F",
          // still two characters.
          out += fmt::format("\\x{:02X}", c);
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out;
}

}  // namespace zova
