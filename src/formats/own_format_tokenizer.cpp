/*
 * Turns the bytes of a file or an in-memory text into tokens, and the tokens into the title,
 * description and format settings of a "#zova" header. Refill copies the source into a movable
 * window, ConsumeByte and ConsumePlainBytes advance through it while keeping line and progress
 * counts, and NextToken marks a token as a range of that window. The header readers are built on
 * NextToken and GetStringToken and share the current token, the push-back flag and FInfo. Keywords
 * have to be loaded before a format statement is read, because an unknown variable is an error,
 * and a data source has to be set before Unwind can fill the window.
 */
#include "formats/own_format_tokenizer.h"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sstream>

#include "common/number_format.h"
#include "common/string_list.h"
#include "common/string_utils.h"
#include "common/taxon_names.h"
#include "common/text_input.h"
#include "data/data_services.h"

namespace zova {

namespace {

bool IsDelimiterChar(unsigned char C) {
  switch (C) {
    case '!':
    case '"':
    case '#':
    case ';':
    case '=':
    case '[':
    case ']':
    case '{':
    case '}':
      return true;
    default:
      return false;
  }
}

bool IsDelimiter(unsigned char C) { return IsDelimiterChar(C); }

bool IsLetter(unsigned char C) { return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z'); }
bool IsDigit(unsigned char C) { return C >= '0' && C <= '9'; }
// With '-' and '.' counted as word characters, "-0.5" is one token in the general mode. '+' and
// '?' are not in the set and come out as one-character symbols.
bool IsWordChar(unsigned char C) { return IsLetter(C) || IsDigit(C) || C == '-' || C == '.'; }
bool IsNameStartChar(unsigned char C) { return IsValidTaxaNameStartChar(static_cast<char>(C)); }
// A cleaned taxon name's characters, and the underscores and braces of a label.
bool IsNameChar(unsigned char C) {
  // Braces are delimiters at the start of a token but belong to a name that has already begun,
  // because NextToken tests for delimiters on the first byte alone.
  return IsValidTaxaNameChar(static_cast<char>(C)) || C == '_' || C == '{' || C == '}';
}

// Bytes up to 32 at both ends removed.
std::string TrimControl(std::string_view S) {
  size_t b = 0, e = S.size();
  while (b < e && static_cast<unsigned char>(S[b]) <= 32) ++b;
  while (e > b && static_cast<unsigned char>(S[e - 1]) <= 32) --e;
  return std::string(S.substr(b, e - b));
}

std::string FormatParseMessage(const std::string& Msg, int32_t Line) {
  return fmt::format("{} (in line {})", Msg, Line);
}

}  // namespace

bool IsOwnFormatDelimiter(unsigned char C) { return IsDelimiterChar(C); }

void RaiseOwnFormatParseError(const std::string& Msg, int32_t Line, int32_t Column) {
  throw EOwnFormatParseError(FormatParseMessage(Msg, Line), Line, Column);
}

std::string PrintableChar(char Ch) {
  // The unsigned copy keeps bytes from 128 up from turning negative. A tab gives "#9" and a space
  // "#32", so blanks can be seen in a message.
  const unsigned char c = static_cast<unsigned char>(Ch);
  if (c > 32 && c < 127) return std::string(1, Ch);
  return fmt::format("#{}", static_cast<int>(c));
}

// ---- Set-up ----

TTokenizer::TTokenizer() : FBuffer(DefaultWindowSize) {}

TTokenizer::~TTokenizer() = default;

void TTokenizer::SetKeywords(const std::string& FileName) {
  std::ifstream in(FileName, std::ios::binary);
  if (!in) throw EFileError(fmt::format("Cannot open file \"{}\". {}", FileName, std::strerror(errno)));
  SkipUtf8Bom(in);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  SetKeywordLines(lines);
  FInfo.push_back("Keywords=" + FileName);
}

void TTokenizer::SetKeywordLines(const std::vector<std::string>& Lines) {
  FKeywords.clear();
  for (const std::string& raw : Lines) {
    const std::string line = Trim(raw);
    if (line.empty() || line[0] == ';') continue;
    const size_t eq = line.find('=');
    if (eq == std::string::npos || eq == 0) continue;
    // The key is stored in lower case because KeywordType looks names up that way. "DataType =
    // ,DNA,RNA," is stored as "datatype" with the type ",DNA,RNA,". When a name occurs twice,
    // emplace keeps the first type.
    FKeywords.emplace(LowerCase(Trim(line.substr(0, eq))), Trim(line.substr(eq + 1)));
  }
}

// Resets positions and counters but leaves the stream where it is, so a caller that keeps its
// stream must also call RewindStream, or the line numbers and offsets no longer match the bytes.
void TTokenizer::ResetScanState() {
  FReadPos = FBufEnd = FTokenPtr = FSourcePtr = 0;
  FOrigin = 0;
  FSourceDone = false;
  FLine = 1;
  FContentLine = 1;
  FLineStart = 0;
  FAfterCR = false;
  FToken = toEOF;
  FPushedBack = false;
  FProgressCount = 0;
}

void TTokenizer::SetDataFile(const std::string& FileName) {
  // The old source is dropped first, so after a failed open the reader has no stream and Refill
  // reports the end of the data.
  FStream.reset();
  auto file = std::make_unique<std::ifstream>(FileName, std::ios::binary);
  if (!*file) throw EFileError(fmt::format("Cannot open file \"{}\". {}", FileName, std::strerror(errno)));
  file->seekg(0, std::ios::end);
  FDataSize = static_cast<int64_t>(file->tellg());
  file->seekg(0, std::ios::beg);
  // tellg answers -1 when the position cannot be told; such a source counts as size 0.
  if (FDataSize < 0) FDataSize = 0;
  SkipUtf8Bom(*file);
  FStream = std::move(file);
  FDataFileName = FileName;
  ResetScanState();
  // About one percent of the data per step. The added 1 keeps the divisor in ProgressTick above
  // zero for tiny or empty data: 250 bytes give a step of 3, 0 bytes a step of 1.
  FProgressStep = FDataSize / 100 + 1;
  FInfo.clear();
  FInfo.push_back("Filename=" + FileName);
}

void TTokenizer::SetDataFromText(std::string Text) {
  // The size has to be taken before Text is moved into the stream.
  FDataSize = static_cast<int64_t>(Text.size());
  FStream = std::make_unique<std::istringstream>(std::move(Text), std::ios::binary);
  FDataFileName.clear();
  ResetScanState();
  FProgressStep = FDataSize / 100 + 1;
  FInfo.clear();
  FInfo.push_back("Filename=none");
}

void TTokenizer::SetDataFromStringList(const std::vector<std::string>& Lines) {
  std::string text;
  size_t total = 0;
  for (const std::string& l : Lines) total += l.size() + 1;
  text.reserve(total);
  for (const std::string& l : Lines) {
    text += l;
    text += '\n';
  }
  SetDataFromText(std::move(text));
}

void TTokenizer::SetDataFromStringList(const TStringList& Lines) {
  std::vector<std::string> lines;
  lines.reserve(static_cast<size_t>(Lines.Count()));
  for (int32_t i = 0; i < Lines.Count(); ++i) lines.push_back(Lines[i]);
  SetDataFromStringList(lines);
}

void TTokenizer::SetRuntimeProgress(IRuntimeProgress* Progress) {
  // The pointer is kept but never deleted here, so the object must outlive the reading. Null turns
  // the gauge off.
  FProgress = Progress;
  FProgressPosition = 0;
  if (FProgress) FProgress->SetProgress(0);
}

void TTokenizer::SetStopButton(std::function<bool()> Stop) { FStop = std::move(Stop); }

void TTokenizer::SetProgressCaption(std::function<void(const std::string&)> Caption) {
  FProgressCaption = std::move(Caption);
  SetCaption({});
}

void TTokenizer::SetWindowSize(size_t Bytes) {
  FWindowSize = std::max<size_t>(Bytes, 16);
  // Replacing the buffer discards bytes already taken from the stream, so the positions are reset
  // and the stream goes back to its start. The window stays empty until the next read fills it.
  FBuffer.assign(FWindowSize, 0);
  const bool hadStream = FStream != nullptr;
  ResetScanState();
  if (hadStream) RewindStream();
}

void TTokenizer::RewindStream() {
  // A read that ran into the end leaves the stream in a failed state, in which seekg would do
  // nothing; clearing comes first.
  FStream->clear();
  FStream->seekg(0);
  SkipUtf8Bom(*FStream);
}

void TTokenizer::SetGaugePosition(int32_t Percent) {
  FProgressPosition = Percent;
  // The running position is stored uncapped and only the reported value stops at 100, so a second
  // pass over the data cannot push the gauge past its end.
  if (FProgress) FProgress->SetProgress(std::min(Percent, 100));
}

// ---- The window ----

bool TTokenizer::Refill() {
  // Any refill may move or reallocate the window. Window indexes held in local variables,
  // WindowData pointers and TokenView results taken before it must not be used afterwards; the
  // four member positions are adjusted here.
  if (FSourceDone || !FStream) return false;
  // Keep the current token (its text is taken from the window) and move the
  // unread rest to the start.
  const size_t keep = std::min({FTokenPtr, FSourcePtr, FReadPos});
  // With FTokenPtr and FSourcePtr at 10 and FReadPos and FBufEnd at 16, six bytes move to the
  // front, FOrigin grows by 10 and FTokenPtr becomes 0. FOrigin + FTokenPtr is the same source
  // offset as before, which SourcePos relies on.
  if (keep > 0) {
    std::memmove(FBuffer.data(), FBuffer.data() + keep, FBufEnd - keep);
    FOrigin += static_cast<int64_t>(keep);
    FTokenPtr -= keep;
    FSourcePtr -= keep;
    FReadPos -= keep;
    FBufEnd -= keep;
  }
  // A token as long as the window widens it.
  if (FBufEnd >= FBuffer.size()) FBuffer.resize(FBuffer.size() * 2);
  FStream->read(FBuffer.data() + FBufEnd, static_cast<std::streamsize>(FBuffer.size() - FBufEnd));
  // The last block is usually shorter than requested and sets the stream's fail state, yet its
  // bytes count. The end is therefore judged by gcount being 0, not by the state of the stream.
  const auto got = static_cast<size_t>(FStream->gcount());
  if (got == 0) {
    FSourceDone = true;
    return false;
  }
  FBufEnd += got;
  return FReadPos < FBufEnd;
}

bool TTokenizer::EnsureBytes() { return FReadPos < FBufEnd || Refill(); }

void TTokenizer::NewLine() {
  ++FLine;
  // Kept as a source offset rather than a window index, so it stays right when Refill moves the
  // window. FReadPos is already past the line break here.
  FLineStart = FOrigin + static_cast<int64_t>(FReadPos);
}

void TTokenizer::ProgressTick() {
  // With a step of 501 and a count of 1200, the gauge moves by 2 and 198 bytes carry over to the
  // next tick.
  const int64_t steps = FProgressCount / FProgressStep;
  FProgressCount %= FProgressStep;
  SetGaugePosition(FProgressPosition + static_cast<int32_t>(steps));
  ProcessPendingEvents();
  // The stop request is polled once per tick, so this exception can come out of any call that
  // consumes bytes. It is a plain EZovaError, not a parse error with a line.
  if (FStop && FStop()) throw EZovaError("User aborted process...");
}

void TTokenizer::ConsumeByte() {
  // The caller must have made sure that a byte is there, normally through EnsureBytes; no check is
  // made here.
  const char c = FBuffer[FReadPos++];
  if (c == '\n') {
    if (!FAfterCR) NewLine();
    FAfterCR = false;
  } else if (c == '\r') {
    NewLine();
    FAfterCR = true;
  } else {
    FAfterCR = false;
    if (static_cast<unsigned char>(c) > 32) FContentLine = FLine;
  }
  if ((FProgress || FStop) && ++FProgressCount > FProgressStep) ProgressTick();
}

void TTokenizer::ConsumePlainBytes(size_t N) {
  // Without this return an empty run would clear FAfterCR, and the LF of a CR LF pair would then
  // count as a second line. N must not exceed the bytes left in the window.
  if (N == 0) return;
  FReadPos += N;
  FAfterCR = false;
  FContentLine = FLine;  // a run of a row's characters, on one line
  if (FProgress || FStop) {
    FProgressCount += static_cast<int64_t>(N);
    if (FProgressCount > FProgressStep) ProgressTick();
  }
}

int TTokenizer::GetByte() {
  if (!EnsureBytes()) return -1;
  // Widened from an unsigned byte, so that byte 255 is not mistaken for the -1 that marks the end.
  const unsigned char c = static_cast<unsigned char>(FBuffer[FReadPos]);
  ConsumeByte();
  return c;
}

void TTokenizer::Unwind() {
  // Only the scan restarts. FInfo, FTitle, FFormatSeen, the token mode and the gauge position keep
  // what an earlier pass left in them.
  ResetScanState();
  if (FStream) RewindStream();
  Refill();
}

// ---- Characters ----

char TTokenizer::PeekNextChar() { return EnsureBytes() ? FBuffer[FReadPos] : '\0'; }

char TTokenizer::GetNextChar() {
  const int b = GetByte();
  // A zero byte in the data gives the same answer as the end of the data.
  return b < 0 ? '\0' : static_cast<char>(b);
}

void TTokenizer::SkipBlanks() {
  for (;;) {
    if (FReadPos >= FBufEnd) {
      // Blanks need not stay in the window.
      FTokenPtr = FSourcePtr = FReadPos;
      if (!Refill()) return;
    }
    const unsigned char c = static_cast<unsigned char>(FBuffer[FReadPos]);
    if (c < 1 || c > 32) return;
    // The line break stays unread, so in the general mode NextToken returns it as a one-character
    // symbol and the caller can see where the row ends.
    if (FStopAtNewline && (c == '\n' || c == '\r')) return;
    ConsumeByte();
  }
}

void TTokenizer::SkipUntilChar(char StopChar) {
  FTokenPtr = FSourcePtr = FReadPos;
  for (;;) {
    if (FReadPos >= FBufEnd) {
      // Skipped bytes are given up at the window's edge; otherwise Refill would keep them and a
      // long skip would widen the window.
      FTokenPtr = FSourcePtr = FReadPos;
      if (!Refill()) break;
    }
    const char c = FBuffer[FReadPos];
    if (c == StopChar) break;
    if (FStopAtNewline && (c == '\n' || c == '\r')) break;
    ConsumeByte();
  }
  FSourcePtr = FReadPos;
}

// ---- Tokens ----

char TTokenizer::NextToken() {
  if (FPushedBack) {
    // The token's range has not moved, so its text is still available. It is not split again, even
    // if the token mode has changed since.
    FPushedBack = false;
    return FToken;
  }
  FTokenPtr = FSourcePtr = FReadPos;
  SkipBlanks();
  FTokenPtr = FReadPos;
  // At the end the token range is made empty, so TokenView gives an empty text along with toEOF.
  if (!EnsureBytes()) {
    FTokenPtr = FSourcePtr = FReadPos;
    FToken = toEOF;
    return FToken;
  }
  FTokenPtr = FReadPos;
  const unsigned char c = static_cast<unsigned char>(FBuffer[FReadPos]);
  ConsumeByte();
  char kind = toSymbol;
  // One-character tokens need both settings, and they affect the general and word modes only.
  const bool single = FSingleChar && FMaxTokenLen == 1;
  auto extend = [this](auto Pred) {
    while (EnsureBytes() && Pred(static_cast<unsigned char>(FBuffer[FReadPos]))) ConsumeByte();
  };
  if (IsDelimiter(c)) {
    kind = static_cast<char>(c);
  } else {
    switch (FTokenMode) {
      case tmGeneral:
        if (IsWordChar(c) && !single) extend(IsWordChar);
        break;
      case tmWord:
        if (IsLetter(c)) {
          if (!single) extend([](unsigned char x) { return IsLetter(x) || IsDigit(x); });
        } else {
          // Kind 0 here means that the byte does not fit the mode, not that the data has ended. A
          // value "5" read under tmWord gets this kind, and ReadAssignmentStatement then raises
          // "Symbol Expected".
          kind = toEOF;
        }
        break;
      case tmNumber:
        // A sign is accepted only as the first character: "-12.5" is one token, while "1-2" gives
        // "1" and then "-2". A "?" stands alone as a symbol.
        if (c == '+' || c == '-' || c == '.' || IsDigit(c))
          extend([](unsigned char x) { return IsDigit(x) || x == '.'; });
        else if (c != '?')
          kind = toEOF;
        break;
      case tmChar:
        break;
      default:  // tmName and any other mode
        if (IsNameStartChar(c)) extend(IsNameChar);
        break;
    }
  }
  FSourcePtr = FReadPos;
  FToken = kind;
  return FToken;
}

std::string_view TTokenizer::TokenView() const {
  if (FSourcePtr <= FTokenPtr || FSourcePtr > FBufEnd) return {};
  // The view points into the window and is valid only until the next read that refills it;
  // TokenString makes a copy to keep.
  return std::string_view(FBuffer.data() + FTokenPtr, FSourcePtr - FTokenPtr);
}

bool TTokenizer::TokenSymbolIs(std::string_view S) const { return SameText(TokenView(), S); }

void TTokenizer::CheckTokenSymbol(std::string_view S) {
  if (!TokenSymbolIs(S)) Error("Symbol Expected");
}

bool TTokenizer::TokenSymbolIsFloat(std::string_view S) {
  // This tests characters, not form: "1-2" passes.
  return std::all_of(S.begin(), S.end(), [](char c) { return c == '-' || c == '.' || IsDigit(c); });
}

long double TTokenizer::TokenFloat() {
  const std::string_view s = TokenView();
  // The value is converted as a double, so the long double result carries no more than double
  // precision.
  double v = 0;
  if (!TryStrToFloat(s, v)) Error(fmt::format("'{}' is not a valid floating point value", s));
  return v;
}

int32_t TTokenizer::TokenInt() {
  int32_t v = 0;
  if (!TryStrToInt(TokenView(), v)) Error(fmt::format("'{}' is not a valid integer value", TokenView()));
  return v;
}

long double TTokenizer::TokenAsFloat() {
  // Checking the kind first makes a delimiter or the end of the data report "Number Expected"
  // instead of a failed conversion.
  if (FToken != toSymbol) Error("Number Expected");
  return TokenFloat();
}

int32_t TTokenizer::TokenAsInt() {
  if (FToken != toSymbol) Error("Number Expected");
  return TokenInt();
}

void TTokenizer::CheckToken(char Kind) {
  if (FToken == Kind) return;
  // Error does not return, so no case runs on into the next.
  switch (Kind) {
    case 1:
      Error("Identifier Expected");
    case 2:
    case 5:
      Error("String Expected");
    case 3:
    case 4:
      Error("Number Expected");
    default:
      Error("Char Expected");
  }
}

std::string TTokenizer::TokenComponentIdent() {
  CheckToken(toSymbol);
  // Extends the current token with ".part" pieces. Under tmWord, NextToken stops at "Form" in
  // "Form.Button_1"; this loop takes the rest, and moving FSourcePtr afterwards makes the whole
  // text the token. A dot without a letter or underscore behind it is an error.
  while (EnsureBytes() && FBuffer[FReadPos] == '.') {
    ConsumeByte();
    if (!EnsureBytes()) Error("Identifier Expected");
    const unsigned char c = static_cast<unsigned char>(FBuffer[FReadPos]);
    if (!IsLetter(c) && c != '_') Error("Identifier Expected");
    while (EnsureBytes()) {
      const unsigned char x = static_cast<unsigned char>(FBuffer[FReadPos]);
      if (!IsLetter(x) && !IsDigit(x) && x != '_') break;
      ConsumeByte();
    }
  }
  FSourcePtr = FReadPos;
  return TokenString();
}

char TTokenizer::GetStringToken(char Terminator) {
  FTokenPtr = FSourcePtr = FReadPos;
  std::string text;
  // The opening delimiter has already been consumed as the current token, so the depth starts at
  // 1. In "[a[b]c]" the inner brackets take it to 2 and back to 1 and stay in the text, giving
  // "a[b]c".
  int32_t depth = 1;
  for (;;) {
    // The text is collected in a string of its own, so the window can let go of the bytes and a
    // long comment does not widen it.
    if (FReadPos >= FBufEnd) FTokenPtr = FSourcePtr = FReadPos;
    const int b = GetByte();
    if (b < 0) Error(fmt::format("Unable to find the command terminator '{}'", Terminator));
    const char c = static_cast<char>(b);
    if (Terminator == ']') {
      if (c == '[') {
        ++depth;
      } else if (c == ']' && --depth == 0) {
        break;
      }
    } else if (Terminator == '\r') {
      // The old title line ends at the end of its line, whichever line break
      // the file uses.
      if (c == '\r' || c == '\n') break;
    } else if (c == Terminator) {
      break;
    }
    // A command that lacks its ';' is stopped at the next '!' or '#' instead of swallowing the
    // lines that follow.
    if (Terminator == ';' && (c == '!' || c == '#'))
      Error("Do not use # or ! in the Description because they are reserved characters.");
    text += c;
  }
  FStringData = TrimControl(text);
  // The token range is left empty and the kind is the terminator; the text is in FStringData, and
  // the caller has to call NextToken to go on.
  FTokenPtr = FSourcePtr = FReadPos;
  FToken = Terminator;
  return Terminator;
}

char TTokenizer::SkipCommentsAndStrings() {
  while (FToken == '[' || FToken == '"') {
    GetStringToken(FToken == '[' ? ']' : '"');
    NextToken();
  }
  return FToken;
}

int64_t TTokenizer::SourcePos() const { return FOrigin + static_cast<int64_t>(FTokenPtr); }

int32_t TTokenizer::GetColPosition() const {
  // FSourcePtr can still be on the previous line when blanks with a line break have just been
  // skipped. The difference is then negative and is reported as 0.
  const int64_t col = FOrigin + static_cast<int64_t>(FSourcePtr) - FLineStart;
  return static_cast<int32_t>(std::clamp<int64_t>(col, 0, INT32_MAX));
}

// ---- Statements ----

const std::string* TTokenizer::KeywordType(std::string_view Name) const {
  const auto it = FKeywords.find(LowerCase(Name));
  // The pointer refers to the map's own entry and holds until SetKeywordLines clears the map.
  return it == FKeywords.end() ? nullptr : &it->second;
}

bool TTokenizer::IsValidVariable(std::string_view Name) const { return KeywordType(Name) != nullptr; }

bool TTokenizer::IsValidOption(std::string_view Variable, std::string_view Value) const {
  const std::string* type = KeywordType(Variable);
  if (!type) return false;
  if (SameText(*type, "int")) {
    int32_t v = 0;
    return TryStrToInt(Value, v);
  }
  if (SameText(*type, "char")) return Value.size() == 1;
  if (SameText(*type, "name")) return !Value.empty();
  if (SameText(*type, "bool")) return SameText(Value, "Yes") || SameText(Value, "No");
  // The commas around the value force a whole-entry match: in ",DNA,RNA," the value "RNA" is
  // found, but "RN" is not. A list therefore needs its leading and trailing commas.
  return ContainsText(*type, "," + std::string(Value) + ",");
}

void TTokenizer::ReadAssignmentStatement(std::string& Variable, std::string& Value) {
  if (FToken != toSymbol) Error("Symbol Expected");
  Variable = TokenString();
  if (!IsValidVariable(Variable)) Error(Variable + " is not a valid variable. ");
  NextToken();
  SkipCommentsAndStrings();
  if (FToken != '=') Error("Equal sign expected");
  // The dereference relies on the IsValidVariable check above, which has already raised an error
  // for an unknown name.
  const std::string& type = *KeywordType(Variable);
  // The mode has to be set while '=' is the current token, before the value is split. Under tmChar
  // a "-" is taken alone, where the general mode would run on through any word characters behind
  // it.
  if (SameText(type, "int"))
    FTokenMode = tmNumber;
  else if (SameText(type, "char"))
    FTokenMode = tmChar;
  else if (SameText(type, "name"))
    FTokenMode = tmName;
  else
    FTokenMode = tmWord;
  NextToken();
  SkipCommentsAndStrings();
  // Restored only after comments are skipped, because that step may itself read the value token.
  // The caller's mode is not remembered: the general mode is in force afterwards.
  FTokenMode = tmGeneral;
  if (FToken != toSymbol) Error("Symbol Expected");
  Value = TokenString();
  if (!IsValidOption(Variable, Value)) Error(Value + " is not a valid option for " + Variable + ".");
}

void TTokenizer::ReadFormat() {
  // The word "Format" must still be ahead, so a caller that has already read it pushes it back
  // first.
  NextToken();
  if (!TokenSymbolIs("Format")) Error("Invalid call to read format");
  SetCaption("Reading Format statement");
  std::string variable, value;
  for (;;) {
    NextToken();
    // Only ';' ends the loop normally. At the end of the data ReadAssignmentStatement raises
    // "Symbol Expected", so an unclosed statement cannot loop forever.
    if (FToken == ';') break;
    if (FToken == '#') Error("Unexpected end of Format statement or invalid # sign.");
    ReadAssignmentStatement(variable, value);
    if (FOnOption) FOnOption(variable, value);
  }
  // Runs once after the last assignment, when FOnOption has received them all.
  if (FOnDefaults) FOnDefaults();
}

void TTokenizer::ReadZovaMark() {
  // '#' is a delimiter and so a token of its own; the mark is read as two tokens, and blanks
  // between them are accepted.
  NextToken();
  CheckTokenSymbol("#");
  NextToken();
  CheckTokenSymbol("ZOVA");
}

bool TTokenizer::ReadTitleOrDescription() {
  const bool title = TokenSymbolIs("Title");
  if (!title && !TokenSymbolIs("Description")) return false;
  // FInfo[0] names the file; the commands' lines follow it.
  const std::string prefix = title ? "Title=" : "Description=";
  for (size_t i = 1; i < FInfo.size(); ++i)
    if (BeginsWith(FInfo[i], prefix)) Error(title ? "Duplicate Title found" : "Duplicate Descripton found");
  GetStringToken(';');
  (title ? FTitle : FDescription) = FStringData;
  FInfo.push_back(prefix + FStringData);
  return true;
}

void TTokenizer::CheckDataType() {
  Unwind();
  FSingleChar = false;
  FMaxTokenLen = -1;
  ReadZovaMark();
  for (;;) {
    NextToken();
    SkipCommentsAndStrings();
    if (FToken != '!') {
      // The first token that is not a command is handed back, so the next NextToken returns it.
      FPushedBack = true;
      return;
    }
    NextToken();
    if (ReadTitleOrDescription()) continue;
    if (TokenSymbolIs("Format")) {
      if (FFormatSeen) Error("Duplicate Format command found");
      FFormatLine = FLine;
      std::string variable, value;
      for (;;) {
        NextToken();
        if (FToken == ';') break;
        if (FToken == '#') Error("Unexpected end of Format statement or invalid # sign.");
        ReadAssignmentStatement(variable, value);
        if (SameText(variable, "datatype")) {
          static constexpr std::pair<const char*, TSnTokenCode> Types[] = {
              {"DNA", snNucleotide},
              {"RNA", snNucleotide},
              {"Nucleotide", snNucleotide},
              {"Protein", snProtein},
              {"distance", snDistance},
              {"genotypefreq", snGenotypeFreq},
              {"microsatellites", snMicrosatellites},
              {"allelefreq", snAlleleFreq},
              {"restrictionsite", snRestrictionSite},
              {"rflp", snRFLP},
              {"rapd", snRAPD},
          };
          TSnTokenCode found = snNoToken;
          for (const auto& [name, code] : Types)
            if (SameText(value, name)) found = code;
          if (found == snNoToken) Error("Invalid Property");
          FDataType = found;
        }
        // Returns in the middle of the statement once the type is known: the remaining assignments
        // stay unread and FFormatSeen is not set. The assignments read here are validated but not
        // passed to FOnOption.
        if (FDataType != snNoToken) return;
      }
      FFormatSeen = true;
    } else {
      FPushedBack = true;
      return;
    }
  }
}

bool TTokenizer::ReadHeaderCommands(bool PushBackCommand) {
  ReadZovaMark();
  bool anyCommand = false;
  for (;;) {
    NextToken();
    if (FToken == '[') {
      GetStringToken(']');
      continue;
    }
    if (FToken == '"') {
      GetStringToken('"');
      continue;
    }
    if (FToken == '!') {
      anyCommand = true;
      NextToken();
      if (ReadTitleOrDescription()) continue;
      if (!TokenSymbolIs("Format")) {
        // Without the push-back the command word is still the current token, but the next
        // NextToken moves past it.
        if (PushBackCommand) FPushedBack = true;
        return true;
      }
      if (FFormatSeen) Error("Duplicate Format command found");
      FFormatLine = FLine;
      FPushedBack = true;
      ReadFormat();
      FFormatSeen = true;
      continue;
    }
    // Once a '!' command has been seen, any other token, such as the '#' of a row or the end of
    // the data, closes the header and is pushed back. Before that, it can only be the old header's
    // title.
    if (anyCommand) {
      FPushedBack = true;
      return false;
    }
    // An old header: "Title" and the title on the rest of the line.
    if (!TokenSymbolIs("Title")) Error("The data file must contain a Title command following the #zova");
    GetStringToken('\r');
    std::string title = Trim(FStringData);
    // An old title may end in ';': "Primates;" is stored as "Primates".
    if (!title.empty() && title.back() == ';') title = Trim(title.substr(0, title.size() - 1));
    FTitle = title;
    FInfo.push_back("Title=" + FTitle);
    // Text between the old title and the first '#' is ignored. The '#' itself stays unread for the
    // next NextToken.
    SkipUntilChar('#');
    return false;
  }
}

// ---- Errors ----

void TTokenizer::Error(const std::string& Message) const {
  throw EOwnFormatParseError(FormatParseMessage(Message, FContentLine), FContentLine, GetColPosition());
}

void TTokenizer::ErrorAtLine(const std::string& Message, int32_t Line) const {
  // Only the line is replaced; the column still comes from the current scan position.
  throw EOwnFormatParseError(FormatParseMessage(Message, Line), Line, GetColPosition());
}

void TTokenizer::ErrorLimitationStr(const std::string& Message) { throw EZovaError(Message, -1); }

}  // namespace zova
