#pragma once
// TGTokenizer: reads a text file front to back through a small fixed buffer
// and cuts it into tokens at white space and at a caller-chosen set of
// one-byte delimiters. Each token (TTokenBase) carries its text, a kind
// inferred from the text and the line and column of its first character.
// Quotes, comments and escapes are left to the formats built on top.
//
// Line counting treats CR LF as one line end (a lone CR or LF is one too),
// and a UTF-8 byte-order mark at the start of the file is skipped.

#include <bitset>
#include <cstdint>
#include <cstdio>
#include <string>

namespace zova {

enum TTokenBaseType : uint8_t { ttInt, ttReal, ttString, ttDelim, ttUnknown };

class TTokenBase {
 public:
  TTokenBase() = default;
  TTokenBase(int32_t ALine, int32_t AColumn) : Line(ALine), Column(AColumn) {}
  virtual ~TTokenBase() = default;
  TTokenBase(const TTokenBase&) = default;
  TTokenBase& operator=(const TTokenBase&) = default;

  void Reset();
  void Assign(const TTokenBase& Source);

  std::string GetLineAsStr() const;
  std::string GetColAsStr() const;
  // "[Line=<line>, Column=<column>]"
  std::string GetPositionAsStr() const;
  std::string GetTokenTypeString() const;
  // The column just after the token.
  int32_t EndColumn() const { return Column + static_cast<int32_t>(Pattern.size()); }
  virtual std::string AsString() const;

  int32_t Line = -1;
  int32_t Column = -1;
  std::string Pattern;
  TTokenBaseType TokenType = ttUnknown;
};

// The kind of a token's text: blank text and text that begins or ends with
// "." are strings; then 64-bit integers, then floating-point numbers.
TTokenBaseType InferTokenType(const std::string& Text);

using TDelimSet = std::bitset<256>;

class TGTokenizer {
 public:
  static constexpr int32_t BufferSize = 1024;

  // Opens the file (EFileError when it cannot be opened); reads nothing yet.
  TGTokenizer(const std::string& FileName, const TDelimSet& Delimiters);
  ~TGTokenizer();
  TGTokenizer(const TGTokenizer&) = delete;
  TGTokenizer& operator=(const TGTokenizer&) = delete;

  // Fills Token with the next token. Call while HasNext; the last token
  // delivered may have empty text.
  void NextToken(TTokenBase& Token);
  bool HasNext() const { return FHasNext; }
  int32_t Line() const { return FLine; }
  int32_t Column() const { return FColumn; }
  // Share of the file read so far, in whole percent (at most 100).
  int32_t GetProgress() const;
  // Rewinds to the start of the file; false when the seek fails.
  bool ReloadFile();
  const std::string& FileName() const { return FFileName; }
  void SetFileName(const std::string& Name) { FFileName = Name; }

 private:
  bool IsWhite(char C) const { return C == '\t' || C == '\n' || C == '\r' || C == ' '; }
  bool IsDelim(char C) const { return FDelimiters.test(static_cast<unsigned char>(C)); }
  bool ReloadBuffer();
  bool CheckBufferReload();
  bool EndOfFile() const;
  void CountWhiteSpace(char C);
  void AppendPending();

  std::string FFileName;
  std::FILE* FStream = nullptr;
  TDelimSet FDelimiters;
  char FBuffer[BufferSize] = {};
  int32_t FTokenStart = 0;
  int32_t FPosition = 0;
  int32_t FLastIndex = -1;
  int32_t FLastNonWhite = -1;  // last non-white byte of the buffer; -1 when none
  bool FStreamAtEnd = false;
  bool FAtFileStart = true;  // the next read is the first of the file
  bool FPrevWasCR = false;   // a CR was the last byte counted
  int32_t FLine = 1;
  int32_t FColumn = 1;
  TTokenBase FCurrent;
  bool FHasNext = true;
  int64_t FBytesRead = 0;
  int64_t FFileSize = 0;
};

}  // namespace zova
