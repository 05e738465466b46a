/*
 * Splits a file or a string into tokens and matches words against loaded keyword tables.
 * Characters pass from the block buffer through PeekNextChar and GetNextChar, which counts lines,
 * into NextToken or ReadSpecialStringToken. These leave their result in shared fields that the
 * token tests and ReadAssignmentStatement then read. Before assignments are read, LoadKeywords
 * must have run, and LoadStringToToken followed by ProcessStringToTokenList. Syntax errors leave
 * through ErrorStr as exceptions with a line number.
 */
#include "formats/keyword_lexer.h"

#include <fmt/format.h>

#include <fstream>
#include <limits>
#include <sstream>

#include "common/number_format.h"
#include "common/string_utils.h"
#include "common/text_input.h"

namespace zova {
namespace {

// Data are read from the stream in blocks of this size.
constexpr size_t LexChunkSize = 4096;

bool IsLexDigit(char C) { return C >= '0' && C <= '9'; }
bool IsLexLetter(char C) { return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z'); }
// The characters that may continue a word, not start one: a token such as "Group_1(a)" stays
// whole, while "=" or a comma ends it.
bool IsLexWordChar(char C) {
  return IsLexLetter(C) || IsLexDigit(C) || C == '(' || C == ')' || C == '-' || C == '.' || C == '_' || C == '{' || C == '}';
}
// Zero is left out on purpose: it stands for the end of input, and SkipBlanks would never stop if
// it counted as blank.
bool IsLexBlank(char C) { return C >= 1 && C <= 32; }

}  // namespace

TLexBase::TLexBase() = default;
TLexBase::~TLexBase() = default;

// ---- Input ----

void TLexBase::SetFileName(const std::string& Name) {
  // The file is opened in binary mode so that CR and LF arrive unchanged for the line count. The
  // new stream replaces the old one only after it has opened.
  FFileName = Name;
  auto file = std::make_unique<std::ifstream>(Name, std::ios::binary);
  if (!*file) throw EFileError(fmt::format("Cannot open file \"{}\". No such file or it cannot be read", Name));
  SkipUtf8Bom(*file);
  FStream = std::move(file);
  FBuffer.clear();
  FCursor = 0;
  FLineNo = 1;
  FContentLine = 1;
}

void TLexBase::SetText(std::string Text) {
  FStream = std::make_unique<std::istringstream>(std::move(Text));
  FBuffer.clear();
  FCursor = 0;
  FLineNo = 1;
  FContentLine = 1;
}

void TLexBase::Unwind() {
  if (FStream) {
    // The state flags are cleared first, because seeking fails on a stream that has already been
    // read past its end.
    FStream->clear();
    FStream->seekg(0);
  }
  FBuffer.clear();
  FCursor = 0;
  FLineNo = 1;
  FContentLine = 1;
  FAfterCR = false;
  FPushBack = false;
}

// Makes sure that one unread character is in the buffer, and loads the next block only when the
// current one is used up. The last block is cut to the bytes really read; an empty buffer then
// means the end, and further calls keep returning false.
bool TLexBase::Fill() {
  if (FCursor < FBuffer.size()) return true;
  if (!FStream) return false;
  FBuffer.resize(LexChunkSize);
  FStream->read(FBuffer.data(), static_cast<std::streamsize>(LexChunkSize));
  FBuffer.resize(static_cast<size_t>(FStream->gcount()));
  FCursor = 0;
  return !FBuffer.empty();
}

char TLexBase::PeekNextChar() { return Fill() ? FBuffer[FCursor] : '\0'; }

char TLexBase::GetNextChar() {
  if (!Fill()) return '\0';
  const char c = FBuffer[FCursor++];
  // CR LF, LF and CR each end one line.
  if (c == '\n') {
    // An LF straight after a CR belongs to the line end already counted, so CR LF adds one line,
    // not two.
    if (!FAfterCR) ++FLineNo;
  } else if (c == '\r') {
    ++FLineNo;
  } else if (static_cast<unsigned char>(c) > 32) {
    // Remembers the line of the last visible character. Errors report this line, so blank lines
    // skipped in search of the next token don't shift the position. The cast lets bytes above 127
    // count as visible too.
    FContentLine = FLineNo;
  }
  FAfterCR = c == '\r';
  return c;
}

void TLexBase::SkipBlanks() {
  while (IsLexBlank(PeekNextChar())) GetNextChar();
}

// ---- Tokens ----

TSnTokenCode TLexBase::NextToken() {
  // A token pushed back is delivered again from the fields, which still hold its text and kind;
  // nothing is read.
  if (FPushBack) {
    FPushBack = false;
    return FTokenKind;
  }
  for (;;) {
    SkipBlanks();
    FTokenText.clear();
    const char c = GetNextChar();
    FTokenText += c;
    // The end of input is reported as snJustChar with an empty text and a zero FLastChar, which
    // sets it apart from a real single character.
    if (c == '\0') {
      FTokenText.clear();
      FLastChar = '\0';
      return FTokenKind = snJustChar;
    }
    // These signs and the bracket are tested before the base modes, so they keep their meaning in
    // the middle of sequence data.
    if (c == '#' || c == '=' || c == ']') return FTokenKind = snSymbol;
    if (c == '[') {
      const char next = PeekNextChar();
      if (next == '!') {
        FTokenText += GetNextChar();
        return FTokenKind = snCommand;
      }
      if (next == ']') {
        // An empty pair is skipped with the character after it.
        GetNextChar();
        GetNextChar();
        continue;
      }
      // Comments may be nested. In "[a [b] c]" the depth goes 1, 2, 1, 0 and the comment ends at
      // the last bracket. Input that ends before depth 0 is an error.
      for (int32_t depth = 1; depth > 0;) {
        const char k = GetNextChar();
        if (k == '\0') ErrorStr("Comment never ended.");
        depth += (k == '[') - (k == ']');
      }
      continue;
    }
    // In these modes each character is a token of its own. The test comes before those for numbers
    // and words, so "ACG" gives three bases instead of one word, and "-" can be a gap.
    if (FBaseMode == 2 || FBaseMode == 3) {
      FLastChar = c;
      return FTokenKind = IsValidBase(c) ? snBase : snInvalidBase;
    }
    if (FBaseMode >= 8 && FBaseMode <= 10) {
      FLastChar = c;
      const bool valid = c == '+' || c == '-' || c == '0' || c == '1' || c == FMissingSym;
      return FTokenKind = valid ? snBase : snInvalidBase;
    }
    // A minus sign opens a number only when a digit follows directly: "-5" is one integer, while
    // "-x" gives the single character "-" and then a word.
    if (c == '-' && !IsLexDigit(PeekNextChar())) {
      FLastChar = c;
      return FTokenKind = snJustChar;
    }
    if (c == '-' || IsLexDigit(c) || IsLexLetter(c)) {
      ReadNumberOrWord(c);
      return FTokenKind;
    }
    FLastChar = c;
    return FTokenKind = snJustChar;
  }
}

// Expects First to be in FTokenText already and to be a letter, a digit or a minus sign before a
// digit. "12" becomes an integer, "1.5" a float, and "7up", "3.a" and "1.5e3" become words. The
// kind is left in FTokenKind.
void TLexBase::ReadNumberOrWord(char First) {
  if (IsLexLetter(First)) {
    while (IsLexWordChar(PeekNextChar())) FTokenText += GetNextChar();
    FTokenKind = snSymbol;
    return;
  }
  while (IsLexDigit(PeekNextChar())) FTokenText += GetNextChar();
  FTokenKind = snInteger;
  if (PeekNextChar() == '.') {
    FTokenText += GetNextChar();
    if (IsLexDigit(PeekNextChar())) {
      while (IsLexDigit(PeekNextChar())) FTokenText += GetNextChar();
      FTokenKind = snFloat;
    } else {
      FTokenKind = snSymbol;  // "3." goes on as a word
    }
  }
  // A number followed directly by a letter continues as a word.
  if (FTokenKind == snSymbol || IsLexLetter(PeekNextChar())) {
    while (IsLexWordChar(PeekNextChar())) FTokenText += GetNextChar();
    FTokenKind = snSymbol;
  }
}

// Converts the text of the current token without looking at its kind, so the caller should have
// checked for snInteger first; the same goes for TokenFloat and numbers.
int32_t TLexBase::TokenInt() const { return StrToInt(FTokenText); }
long double TLexBase::TokenFloat() const { return StrToFloat(FTokenText); }

bool TLexBase::TokenSymbolIs(std::string_view Text) const {
  return FTokenKind == snSymbol && SameText(FTokenText, Text);
}

void TLexBase::CheckTokenSymbol(std::string_view Text) const {
  if (!TokenSymbolIs(Text)) ErrorStr("Symbol Expected: " + std::string(Text));
}

void TLexBase::ReadSpecialStringToken(char Terminator) {
  const bool lineEnd = Terminator == '\r' || Terminator == '\n';
  // Before a line-end terminator only blanks on the same line are skipped, so an empty text stays empty.
  if (lineEnd) {
    while (PeekNextChar() == ' ' || PeekNextChar() == '\t') GetNextChar();
  } else {
    SkipBlanks();
  }
  FTokenText.clear();
  for (;;) {
    // The terminator is consumed but not stored. When a CR ends the text, the LF of a CR LF pair
    // stays in the input, where GetNextChar doesn't count it as another line. Input that ends
    // first is an error.
    const char c = GetNextChar();
    if (c == '\0') ErrorStr("Invalid String");
    if (c == Terminator || (lineEnd && (c == '\r' || c == '\n'))) break;
    // Text over several lines keeps LF line ends, whichever the file uses.
    if (c != '\r') FTokenText += c;
  }
  FTokenKind = snString;
}

// ---- Keywords ----

void TLexBase::LoadKeywords(const TStringList& Lines) {
  FKeywords.clear();
  for (int32_t i = 0; i < Lines.Count(); ++i) {
    const std::string line = Trim(Lines[i]);
    const size_t eq = line.find('=');
    // Empty lines, lines starting with ";" and lines without "=" are passed over; a value that
    // isn't an integer is an error.
    if (line.empty() || line[0] == ';' || eq == std::string::npos) continue;
    int32_t number = 0;
    if (!TryStrToInt(std::string_view(line).substr(eq + 1), number))
      throw EZovaError(fmt::format("Invalid keyword entry: {}", line));
    // Keys are stored in lower case, and the first entry wins when a name occurs twice.
    FKeywords.try_emplace(LowerCase(Trim(std::string_view(line).substr(0, eq))), number);
  }
  FKeywordsLoaded = true;
}

void TLexBase::LoadStringToToken(const TStringList& Lines) {
  FStringToTokenNames.clear();
  // The converted table is emptied as well, so ConvertStringToToken finds nothing until
  // ProcessStringToTokenList has run again.
  FStringToToken.clear();
  for (int32_t i = 0; i < Lines.Count(); ++i) {
    const std::string line = Trim(Lines[i]);
    const size_t eq = line.find('=');
    if (line.empty() || line[0] == ';' || eq == std::string::npos) continue;
    const std::string name = LowerCase(Trim(std::string_view(line).substr(0, eq)));
    FStringToTokenNames.try_emplace(name, Trim(std::string_view(line).substr(eq + 1)));
  }
}

void TLexBase::ProcessStringToTokenList() {
  FStringToToken.clear();
  for (const auto& [name, value] : FStringToTokenNames) {
    if (value == "-1") throw EZovaError("String to token list is invalid");
    FStringToToken.emplace(name, StringToTokenCode(value));
  }
}

// Expects lower-case text, as the keys are stored that way. The sign of the number makes the
// class: negative is an option, zero or positive a variable. It also leaves the number in
// FKeywordNumber, and an unknown word sets the largest integer there so that no earlier number
// lingers.
TSnTokenCode TLexBase::GetTokenClass(const std::string& Text) {
  const auto it = FKeywords.find(Text);
  if (it == FKeywords.end()) {
    FKeywordNumber = std::numeric_limits<int32_t>::max();
    return snSymbol;
  }
  FKeywordNumber = it->second;
  return FKeywordNumber < 0 ? snOption : snVariable;
}

TSnTokenCode TLexBase::ConvertStringToToken(const std::string& Text) const {
  const auto it = FStringToToken.find(LowerCase(Text));
  return it == FStringToToken.end() ? snNoToken : it->second;
}

void TLexBase::ReadAssignmentStatement(TSnTokenCode& Variable, TSnTokenCode& Option, int32_t& Number) {
  NextToken();
  const std::string variable = LowerCase(FTokenText);
  if (FTokenKind != snSymbol || GetTokenClass(variable) != snVariable) ErrorStr("An assignment statement needed.");
  Variable = ConvertStringToToken(variable);
  // Saved at once, because checking the value below overwrites FKeywordNumber.
  Number = FKeywordNumber;
  NextToken();
  CheckTokenSymbol("=");
  NextToken();
  Option = snNoToken;
  // A variable numbered n accepts only options numbered -n: one with 3 takes options with -3 and
  // rejects those with -4. A variable numbered 0 takes a free value, so Option stays snNoToken and
  // the caller reads the value from the current token.
  if (Number > 0) {
    const std::string value = LowerCase(FTokenText);
    if (GetTokenClass(value) != snOption || FKeywordNumber != -Number)
      ErrorStr("[" + FTokenText + "] is not a valid option for " + variable + ".");
    Option = ConvertStringToToken(value);
  }
}

// Returns true or throws; it never returns false, so callers needn't handle a refusal.
bool TLexBase::TokenFormatVariableIs(TSnTokenCode Variable) const {
  switch (Variable) {
    case snDataType:
    case snDataFormat:
    case snNOtus:
    case snNSites:
    case snNTrees:
    case snIndel:
    case snMissing:
    case snIdentical:
    case snBLenName:
    case snConfidenceName:
    case snPValueName:
    case snStdErrName:
    case snNodeFreqName:
    case snTreeType:
    case snTreeFormat:
      return true;
    default:
      ErrorStr("Invalid type specifier in the #Format statement.");
  }
}

bool TLexBase::IsValidBase(char Ch) const {
  // The three symbols are compared exactly and hold for every data type. The test for zero keeps a
  // symbol set to zero from matching the end of input.
  if (Ch != '\0' && (Ch == FMissingSym || Ch == FGapSym || Ch == FIdenticalSym)) return true;
  const char u = UpperChar(Ch);
  // Letters count in either case. "E" is valid for proteins but not for nucleotides, and data of
  // other types accept nothing but the symbols.
  if (FDataType == snNucleotide) return std::string_view("ABCDGHKMNRSTUVWY").find(u) != std::string_view::npos;
  if (FDataType == snProtein) return IsLexLetter(u) && u != 'J' && u != 'O' && u != 'U';
  return false;
}

// Without a taxon list the result is an empty name, while an index outside an existing list is
// reported as an error.
std::string TLexBase::GetTaxon(int32_t Index) const {
  if (!FTaxa) return {};
  if (Index < 0 || Index >= FTaxa->Count()) ErrorStr("List Index Error");
  return (*FTaxa)[Index];
}

void TLexBase::ErrorStr(const std::string& Message) const {
  // The line is given twice, in the text for the user and as a value for code that wants to go to
  // it.
  throw EKeywordLexerError(
      fmt::format("{}: {} - Line {}", "Error while parsing data or file", Message, FContentLine), FContentLine);
}

}  // namespace zova
