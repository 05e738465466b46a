#pragma once
// TCharScanner: hands out a file's characters one by one from a 2,000,000-byte
// buffer, for the fast sequence-file readers.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace zova {

class TCharScanner {
 public:
  static constexpr int32_t BufferSize = 2'000'000;

  // Opens FileName for reading; raises EFileError when it cannot.
  explicit TCharScanner(const std::string& FileName);
  TCharScanner(const TCharScanner&) = delete;
  TCharScanner& operator=(const TCharScanner&) = delete;
  ~TCharScanner();

  // The next character; false (and HasNext false) when the file is exhausted.
  bool Read(char& Ch) {
    if (FPosition > FLastIndex && !Reload()) {
      FHasNextChar = false;
      return false;
    }
    Ch = FBuffer[static_cast<size_t>(FPosition++)];
    return true;
  }
  // Turns false only after a Read has failed.
  bool HasNext() const { return FHasNextChar; }
  // True once the whole file is buffered and only white space is left.
  bool EndOfFile() const;
  static bool IsWhiteSpace(char Ch) { return Ch == '\t' || Ch == '\n' || Ch == '\r' || Ch == ' '; }
  int64_t SizeInBytes() const { return FFileSize; }
  const std::string& FileName() const { return FFileName; }

 private:
  bool Reload();

  std::FILE* FStream = nullptr;
  std::string FFileName;
  std::vector<char> FBuffer;  // BufferSize characters and a 0 terminator
  int32_t FPosition = 0;
  int32_t FLastIndex = -1;
  bool FHasNextChar = true;
  int64_t FFileSize = 0;
};

}  // namespace zova
