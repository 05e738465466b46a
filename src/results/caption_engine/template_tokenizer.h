#pragma once
// The tokenizer of caption templates. It reads the whole template text (HTML
// included) as words, numbers, quoted texts and single characters; blanks,
// tabs and line breaks separate tokens. Positions are 1-based byte offsets
// into the text; lines count CR, LF and CR LF. Malformed numbers, "$" without
// a hexadecimal digit and quoted texts left open at the end of a line raise
// EZovaError naming the line.

#include <cstdint>
#include <string>
#include <string_view>

namespace zova {

enum class TTemplateTokenKind : uint8_t { Eof, Symbol, Word, Number, Text };

class TTemplateTokenizer {
 public:
  // Reads the first token (a leading UTF-8 byte-order mark is skipped).
  explicit TTemplateTokenizer(std::string_view Text);
  // Moves to the next token; stays at the end of the text.
  void Next();

  TTemplateTokenKind Kind() const { return FKind; }
  // The token's text; a quoted text without its quotes, "''" undoubled.
  const std::string& Token() const { return FToken; }
  bool IsSymbol(char C) const { return FKind == TTemplateTokenKind::Symbol && FToken.size() == 1 && FToken[0] == C; }
  // 1-based offset of the token's first byte (one past the text at the end).
  int32_t Position() const { return FPosition; }
  int32_t Line() const { return FLine; }
  // 1-based column of the token in its line.
  int32_t Column() const { return FPosition - FLineStart; }

 private:
  [[noreturn]] void Fail(const std::string& What) const;
  void SkipBlanks();
  void ReadNumber();
  void ReadHexNumber();
  void ReadText();

  std::string_view FText;
  size_t FPos = 0;
  int32_t FLine = 1;
  int32_t FLineStart = 0;  // 0-based offset of the current line's first byte, minus 1
  TTemplateTokenKind FKind = TTemplateTokenKind::Eof;
  std::string FToken;
  int32_t FPosition = 1;
};

}  // namespace zova
