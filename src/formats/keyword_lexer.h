#pragma once
// TLexBase: the character-level lexer of the allele-frequency files (commands
// after "#", name=value assignments, comments in square brackets), driven by
// two keyword lists loaded at run time:
//  - keywords: lines "keyword=number". A variable that takes one of a fixed
//    set of options has a positive number N and each of its options -N; a
//    variable with a free value has 0;
//  - string-to-token: lines "keyword=snTokenName" naming each keyword's token code.
// Keywords are written in lower case and looked up in lower case.
//
// The file is read in chunks as the tokens need it, so lines of any length
// read. Lines end with LF, CR LF or CR; the line number counts each once and
// starts at 1. Every check reports through ErrorStr, which raises
// EKeywordLexerError "Error while parsing data or file: <message> - Line <n>".
// One lexer reads one file on one thread.

#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "common/errors.h"
#include "common/longint_list.h"
#include "common/string_list.h"
#include "common/token_codes.h"

namespace zova {

class EKeywordLexerError : public EZovaError {
 public:
  EKeywordLexerError(const std::string& Msg, int32_t ALine) : EZovaError(Msg), Line(ALine) {}
  const char* ClassName() const override { return "EParserError"; }
  int32_t Line;
};

class TLexBase {
 public:
  TLexBase();
  virtual ~TLexBase();
  TLexBase(const TLexBase&) = delete;
  TLexBase& operator=(const TLexBase&) = delete;

  // Opens the file for reading (EFileError when it cannot be read); line 1.
  void SetFileName(const std::string& Name);
  // Reads Text instead of a file (the file name stays empty).
  void SetText(std::string Text);
  // Back to the start of the data, line 1.
  void Unwind();

  // ---- Keyword lists ----
  void LoadKeywords(const TStringList& Lines);
  void LoadStringToToken(const TStringList& Lines);
  bool KeywordsLoaded() const { return FKeywordsLoaded; }
  // Checks the string-to-token list once after loading; an entry "-1"
  // raises "String to token list is invalid". The first entry of a name wins.
  void ProcessStringToTokenList();
  // snOption (negative number), snVariable (0 or positive) or snSymbol (not
  // a keyword; FKeywordNumber then the largest 32-bit value).
  TSnTokenCode GetTokenClass(const std::string& Text);
  // The token code of a keyword (looked up in lower case); snNoToken when none.
  TSnTokenCode ConvertStringToToken(const std::string& Text) const;

  // ---- Tokens ----
  TSnTokenCode NextToken();
  TSnTokenCode TokenKind() const { return FTokenKind; }
  void PushBack() { FPushBack = true; }
  // The end of the data is a single-character token whose character is zero.
  bool AtEndOfFile() const { return FTokenKind == snJustChar && FLastChar == '\0'; }
  const std::string& TokenString() const { return FTokenText; }
  // Conversions raise EConvertError for text that is not a number.
  int32_t TokenInt() const;
  long double TokenFloat() const;
  // The current token is a symbol whose text equals Text ignoring case.
  bool TokenSymbolIs(std::string_view Text) const;
  // Raises "Symbol Expected: " + Text unless TokenSymbolIs(Text).
  void CheckTokenSymbol(std::string_view Text) const;
  // Raw text from here (blanks skipped) up to Terminator, which is consumed,
  // as a string token. A line-end terminator (CR) also ends at LF, so files
  // with either line ending read; text over several lines keeps LF line ends.
  // The end of the data first raises "Invalid String".
  void ReadSpecialStringToken(char Terminator);
  // Reads "name = value": Variable the name's token code, Number its keyword
  // number; for a variable with options, Option the value's token code. A
  // free value stays the current token.
  void ReadAssignmentStatement(TSnTokenCode& Variable, TSnTokenCode& Option, int32_t& Number);
  // Raises "Invalid type specifier in the #Format statement." for a variable
  // a format statement may not set.
  bool TokenFormatVariableIs(TSnTokenCode Variable) const;
  bool IsValidBase(char Ch) const;
  // "" when there is no name list; raises "List Index Error" outside it.
  std::string GetTaxon(int32_t Index) const;
  [[noreturn]] void ErrorStr(const std::string& Message) const;
  int32_t LineNo() const { return FLineNo; }

  // ---- File description ----
  std::string FFileName;
  std::string FTitle = "Untitled";
  std::string FDescription;
  char FMissingSym = '?';
  char FGapSym = 0;
  char FIdenticalSym = 0;
  bool FFormatRead = false;
  TSnTokenCode FDataType = snNoToken;
  int32_t FNoOfTaxa = 0;

  // ---- Token state ----
  TSnTokenCode FTokenKind = snNoToken;
  bool FPushBack = false;
  char FLastChar = 0;
  int32_t FKeywordNumber = 0;
  // 0 normally; 2 or 3: every other character is a base token (valid when
  // IsValidBase); 8 to 10: valid when "+", "-", "0", "1" or the missing symbol.
  uint8_t FBaseMode = 0;

  // ---- Names ----
  std::unique_ptr<TStringList> FTaxa;
  std::unique_ptr<TStringList> FGroups;
  std::unique_ptr<TLongintList> FGroupOfTaxon;

 protected:
  // The next character without consuming it; 0 at the end of the data.
  char PeekNextChar();
  // Consumes and returns the next character (0 at the end); counts lines.
  char GetNextChar();
  // Skips characters 1 to 32.
  void SkipBlanks();

 private:
  // Makes at least one unread character available; false at the end.
  bool Fill();
  void ReadNumberOrWord(char First);

  std::unique_ptr<std::istream> FStream;
  std::string FBuffer;  // unread data from FCursor on
  size_t FCursor = 0;
  int32_t FLineNo = 1;
  // The line of the last byte read that is not white space: a fault found
  // after a line's end or at the end of the text is told on that line.
  int32_t FContentLine = 1;
  bool FAfterCR = false;
  std::string FTokenText;
  std::unordered_map<std::string, int32_t> FKeywords;
  std::unordered_map<std::string, std::string> FStringToTokenNames;
  std::unordered_map<std::string, TSnTokenCode> FStringToToken;
  bool FKeywordsLoaded = false;
};

}  // namespace zova
