/*
 * Cuts the template text into tokens with one cursor that only moves forward. Next skips blanks,
 * records where the token starts, and picks a reader from the first character, looking one further
 * for "-" and "#". A reader leaves the cursor on the first byte after its token and sets the kind.
 * The text is held as a view, so the caller must keep it alive as long as the tokenizer.
 */
#include "results/caption_engine/template_tokenizer.h"

#include <fmt/format.h>

#include "common/errors.h"
#include "common/string_utils.h"
#include "common/text_input.h"

namespace zova {

namespace {

// Only ASCII letters and the underscore count. Outside quotes, each byte of a multi-byte UTF-8
// character becomes a Symbol token of its own.
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

}  // namespace

TTemplateTokenizer::TTemplateTokenizer(std::string_view Text) : FText(Text) {
  if (StartsWithUtf8Bom(FText)) FPos = Utf8ByteOrderMark.size();
  // Starting the line after the mark keeps it out of the columns: behind the three-byte mark the
  // first byte has position 4 but column 1.
  FLineStart = static_cast<int32_t>(FPos);
  Next();
}

void TTemplateTokenizer::Fail(const std::string& What) const {
  // The column is that of the token's start, not of the byte where reading stopped. No token spans
  // a line break, so FLine is still the token's line.
  throw EZovaError(fmt::format("{} on line {} position {}", What, FLine, Column()));
}

void TTemplateTokenizer::SkipBlanks() {
  while (FPos < FText.size()) {
    const char c = FText[FPos];
    if (c == ' ' || c == '\t') {
      ++FPos;
    } else if (c == '\r' || c == '\n') {
      ++FPos;
      // Takes CR LF as one break, so the line is counted once.
      if (c == '\r' && FPos < FText.size() && FText[FPos] == '\n') ++FPos;
      ++FLine;
      FLineStart = static_cast<int32_t>(FPos);
    } else {
      break;
    }
  }
}

void TTemplateTokenizer::Next() {
  SkipBlanks();
  FPosition = static_cast<int32_t>(FPos) + 1;
  FToken.clear();
  // The cursor stays put here, so further calls give Eof again with an empty token.
  if (FPos >= FText.size()) {
    FKind = TTemplateTokenKind::Eof;
    return;
  }
  const char c = FText[FPos];
  if (IsLetter(c)) {
    const size_t start = FPos;
    while (FPos < FText.size() && (IsLetter(FText[FPos]) || IsDigit(FText[FPos]))) ++FPos;
    FToken.assign(FText.substr(start, FPos - start));
    FKind = TTemplateTokenKind::Word;
  } else if (IsDigit(c) || (c == '-' && FPos + 1 < FText.size() && IsDigit(FText[FPos + 1]))) {
    // A minus sign belongs to the number whenever a digit follows, so "a-5" reads as the word "a"
    // and the number "-5".
    ReadNumber();
  } else if (c == '$') {
    ReadHexNumber();
  } else if (c == '\'' || (c == '#' && FPos + 1 < FText.size() && IsDigit(FText[FPos + 1]))) {
    ReadText();
  } else {
    FToken.assign(1, c);
    ++FPos;
    FKind = TTemplateTokenKind::Symbol;
  }
}

void TTemplateTokenizer::ReadNumber() {
  const size_t start = FPos;
  if (FText[FPos] == '-') ++FPos;
  while (FPos < FText.size() && IsDigit(FText[FPos])) ++FPos;
  if (FPos < FText.size() && FText[FPos] == '.') {
    ++FPos;
    while (FPos < FText.size() && IsDigit(FText[FPos])) ++FPos;
  }
  if (FPos < FText.size() && (FText[FPos] == 'e' || FText[FPos] == 'E')) {
    ++FPos;
    if (FPos < FText.size() && (FText[FPos] == '+' || FText[FPos] == '-')) ++FPos;
    // Once the "e" is taken there is no way back: "1e5" and "1e-5" pass, "1e" and "1e+" raise the
    // error.
    if (FPos >= FText.size() || !IsDigit(FText[FPos])) Fail("Invalid number (an exponent needs digits)");
    while (FPos < FText.size() && IsDigit(FText[FPos])) ++FPos;
  }
  FToken.assign(FText.substr(start, FPos - start));
  if (FPos < FText.size()) {
    const char s = FText[FPos];
    // A type suffix is consumed but left out of the token: "1.5d" gives "1.5".
    if (s == 's' || s == 'S' || s == 'd' || s == 'D' || s == 'c' || s == 'C') ++FPos;
  }
  FKind = TTemplateTokenKind::Number;
}

void TTemplateTokenizer::ReadHexNumber() {
  const size_t start = FPos++;
  if (FPos >= FText.size() || !IsHexDigit(FText[FPos])) Fail("Invalid hexadecimal number (\"$\" without a digit)");
  while (FPos < FText.size() && IsHexDigit(FText[FPos])) ++FPos;
  // The "$" stays in the token, which tells a reader of Number tokens that the digits are
  // hexadecimal.
  FToken.assign(FText.substr(start, FPos - start));
  FKind = TTemplateTokenKind::Number;
}

void TTemplateTokenizer::ReadText() {
  // Quoted pieces and "#" character codes run together into one token.
  for (;;) {
    if (FPos < FText.size() && FText[FPos] == '\'') {
      ++FPos;
      for (;;) {
        if (FPos >= FText.size() || FText[FPos] == '\r' || FText[FPos] == '\n') Fail("Unterminated quoted text");
        if (FText[FPos] == '\'') {
          // A doubled quote is tested before a closing one, as both begin alike; 'it''s' gives
          // it's.
          if (FPos + 1 < FText.size() && FText[FPos + 1] == '\'') {
            FToken += '\'';
            FPos += 2;
            continue;
          }
          ++FPos;
          break;
        }
        FToken += FText[FPos++];
      }
    } else if (FPos + 1 < FText.size() && FText[FPos] == '#' && IsDigit(FText[FPos + 1])) {
      ++FPos;
      uint32_t code = 0;
      while (FPos < FText.size() && IsDigit(FText[FPos])) {
        code = code * 10 + static_cast<uint32_t>(FText[FPos] - '0');
        // Checked after every digit, so the code is at most 0x10FFFF before the next
        // multiplication by ten and cannot overflow 32 bits.
        if (code > 0x10FFFF) Fail("Invalid character code");
        ++FPos;
      }
      AppendUtf8(FToken, code);
    } else {
      // Anything else, a blank included, ends the token: 'A'#66'C' gives ABC, while 'A' 'C' gives
      // two tokens.
      break;
    }
  }
  FKind = TTemplateTokenKind::Text;
}

}  // namespace zova
