/*
 * Cuts a file into tokens one call at a time through a small refillable buffer, and classifies
 * each text as integer, real, string or delimiter. NextToken drives the work: it skips white
 * space, collects bytes until white space, a delimiter or the end of the data, and copies the
 * result to the caller. When the buffer runs out, CheckBufferReload saves the unfinished text in
 * FCurrent.Pattern before ReloadBuffer overwrites it. FTokenStart and FPosition bound the text not
 * yet saved; they and the line counters carry over from call to call.
 */
#include "formats/generic_tokenizer.h"

#include <fmt/format.h>

#include <cerrno>
#include <charconv>
#include <cstring>

#include "common/errors.h"
#include "common/number_format.h"
#include "common/string_utils.h"
#include "common/text_input.h"

namespace zova {

// ---- TTokenBase ----

void TTokenBase::Reset() {
  Line = 0;
  Column = 0;
  Pattern.clear();
  TokenType = ttUnknown;
}

// Copies the four base fields and nothing else, so a derived token passed to NextToken keeps its
// own fields.
void TTokenBase::Assign(const TTokenBase& Source) {
  Line = Source.Line;
  Column = Source.Column;
  Pattern = Source.Pattern;
  TokenType = Source.TokenType;
}

std::string TTokenBase::GetLineAsStr() const { return std::to_string(Line); }
std::string TTokenBase::GetColAsStr() const { return std::to_string(Column); }

std::string TTokenBase::GetPositionAsStr() const { return fmt::format("[Line={}, Column={}]", Line, Column); }

std::string TTokenBase::GetTokenTypeString() const {
  switch (TokenType) {
    case ttInt:
      return "Integer";
    case ttReal:
      return "Real";
    case ttString:
      return "String";
    case ttDelim:
      return "Delimiter";
    default:
      return "Unknown";
  }
}

std::string TTokenBase::AsString() const {
  return fmt::format("Row: {:<7} Col: {:<7} Type: {:<10} Pattern: {}", Line, Column, GetTokenTypeString(), Pattern);
}

namespace {

// A plain decimal number: digits with an optional sign, point and exponent.
// Texts such as "inf" or "nan" are not numbers here.
bool IsFloatText(std::string_view S) {
  bool digit = false;
  for (char c : S) {
    if (c >= '0' && c <= '9')
      digit = true;
    else if (c != '+' && c != '-' && c != '.' && c != 'e' && c != 'E')
      return false;
  }
  if (!digit) return false;
  const char* first = S.data();
  // from_chars accepts a leading minus but not a plus, so the plus is stepped over.
  if (!S.empty() && S.front() == '+') ++first;
  double value = 0;
  const auto res = std::from_chars(first, S.data() + S.size(), value);
  // The whole text must be consumed: "1-2" passes the character filter, but parsing stops after
  // the 1.
  return res.ec == std::errc() && res.ptr == S.data() + S.size();
}

}  // namespace

TTokenBaseType InferTokenType(const std::string& Text) {
  const std::string_view t = TrimView(Text);
  if (t.empty()) return ttString;
  // Tested before the numbers, so ".5" and "5." stay strings while "0.5" is real. Text has a front
  // and a back here because its trimmed view is not empty.
  if (Text.front() == '.' || Text.back() == '.') return ttString;
  int64_t i = 0;
  if (TryStrToInt64(Text, i)) return ttInt;
  if (IsFloatText(t)) return ttReal;
  return ttString;
}

// ---- TGTokenizer ----

TGTokenizer::TGTokenizer(const std::string& FileName, const TDelimSet& Delimiters)
    : FFileName(FileName), FDelimiters(Delimiters) {
  FStream = std::fopen(FileName.c_str(), "rb");
  if (!FStream) throw EFileError(fmt::format("Cannot open file \"{}\". {}", FileName, std::strerror(errno)));
  if (std::fseek(FStream, 0, SEEK_END) == 0) {
    const long size = std::ftell(FStream);
    FFileSize = size < 0 ? 0 : size;
  }
  std::rewind(FStream);
}

TGTokenizer::~TGTokenizer() {
  if (FStream) std::fclose(FStream);
}

int32_t TGTokenizer::GetProgress() const {
  if (FFileSize <= 0) return 100;
  // Counts bytes buffered, not tokens delivered: after 1023 of 4096 bytes, 102300 / 4096 gives 24.
  const int64_t p = FBytesRead * 100 / FFileSize;
  return static_cast<int32_t>(p > 100 ? 100 : p);
}

bool TGTokenizer::ReloadFile() {
  if (std::fseek(FStream, 0, SEEK_SET) != 0) return false;
  FTokenStart = 0;
  FPosition = 0;
  // Marks the buffer as empty, so the next CheckBufferReload reads from the file.
  FLastIndex = -1;
  FLastNonWhite = -1;
  FStreamAtEnd = false;
  FAtFileStart = true;
  FPrevWasCR = false;
  FLine = 1;
  FColumn = 1;
  FHasNext = true;
  return true;
}

bool TGTokenizer::ReloadBuffer() {
  // One byte is held back for the NUL stored after the data.
  size_t got = std::fread(FBuffer, 1, BufferSize - 1, FStream);
  if (std::ferror(FStream)) {
    FHasNext = false;
    FLastIndex = -1;
    FTokenStart = 0;
    FPosition = 0;
    return false;
  }
  FBytesRead += static_cast<int64_t>(got);
  if (FAtFileStart) {
    FAtFileStart = false;
    // A UTF-8 byte-order mark is not part of the text.
    if (StartsWithUtf8Bom(std::string_view(FBuffer, got))) {
      got -= Utf8ByteOrderMark.size();
      std::memmove(FBuffer, FBuffer + Utf8ByteOrderMark.size(), got);
    }
  }
  FLastIndex = static_cast<int32_t>(got) - 1;
  FBuffer[got] = '\0';
  FTokenStart = 0;
  FPosition = 0;
  // feof is set only by a read that runs into the end, so a file of exactly 1023 bytes needs the
  // position test.
  FStreamAtEnd = std::feof(FStream) != 0 || std::ftell(FStream) >= FFileSize;
  FLastNonWhite = -1;
  for (int32_t i = FLastIndex; i >= 0; --i)
    if (!IsWhite(FBuffer[i])) {
      FLastNonWhite = i;
      break;
    }
  return got > 0;
}

// Trimming drops the white byte that ended the token, which lies inside the range. It also reduces
// skipped white space to nothing when a refill falls in the middle of it.
void TGTokenizer::AppendPending() {
  if (FPosition > FTokenStart)
    FCurrent.Pattern += Trim(std::string_view(FBuffer + FTokenStart, static_cast<size_t>(FPosition - FTokenStart)));
}

bool TGTokenizer::CheckBufferReload() {
  if (FLastIndex < 0) return ReloadBuffer();
  if (FPosition > FLastIndex) {
    AppendPending();
    return ReloadBuffer();
  }
  return true;
}

// White space left at the end of the last buffer counts as the end, so the token before it can
// already clear FHasNext.
bool TGTokenizer::EndOfFile() const { return FStreamAtEnd && FPosition > FLastNonWhite; }

void TGTokenizer::CountWhiteSpace(char C) {
  if (C == '\r') {
    ++FLine;
    FColumn = 1;
    // The flag outlives calls and refills, so a CR LF pair split between two buffers still counts
    // as one line end.
    FPrevWasCR = true;
  } else if (C == '\n') {
    // The LF of a CR LF pair ends the line the CR already counted.
    if (!FPrevWasCR) ++FLine;
    FColumn = 1;
    FPrevWasCR = false;
  } else {
    ++FColumn;
    FPrevWasCR = false;
  }
}

void TGTokenizer::NextToken(TTokenBase& Token) {
  bool edge = false;
  Token.Reset();
  FCurrent.Reset();

  bool haveData = true;
  // Skip white space.
  while (true) {
    if (!CheckBufferReload()) {
      FHasNext = false;
      haveData = false;
      break;
    }
    const char c = FBuffer[FPosition];
    if (!IsWhite(c)) break;
    CountWhiteSpace(c);
    ++FPosition;
  }

  if (haveData) {
    FTokenStart = FPosition;
    FCurrent.Line = FLine;
    FCurrent.Column = FColumn;
    while (true) {
      const char c = FBuffer[FPosition];
      if (IsWhite(c)) {
        CountWhiteSpace(c);
        ++FPosition;
        break;
      }
      FPrevWasCR = false;
      if (IsDelim(c)) {
        // A delimiter becomes a token only at the token's start; otherwise it is left for the next
        // call. With "," as delimiter, "ab,7" gives "ab", "," and "7" in three calls.
        if (FTokenStart == FPosition) {
          FCurrent.Pattern.assign(1, c);
          FCurrent.TokenType = ttDelim;
          ++FPosition;
          ++FColumn;
          FTokenStart = FPosition;
        }
        break;
      }
      ++FPosition;
      ++FColumn;
      if (EndOfFile()) {
        FHasNext = false;
        break;
      }
      const bool refill = FPosition > FLastIndex;
      if (!CheckBufferReload()) {
        FHasNext = false;
        break;
      }
      // After a refill FTokenStart and FPosition are both 0, so a delimiter in the first byte
      // would look like the start of a token and overwrite the saved text. Stopping here leaves it
      // for the next call.
      if (refill && IsDelim(FBuffer[0]) && !TrimView(FCurrent.Pattern).empty()) {
        edge = true;
        break;
      }
    }
  }

  if (FCurrent.TokenType != ttDelim && !edge) AppendPending();
  if (FCurrent.TokenType != ttDelim) FCurrent.TokenType = InferTokenType(FCurrent.Pattern);
  Token.Assign(FCurrent);
  FTokenStart = FPosition;
}

}  // namespace zova
