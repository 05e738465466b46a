/*
 * Fills the buffer from which the inline Read of TCharScanner takes characters. The constructor
 * opens the file and notes its size, Reload brings in the next block once Read has used up the
 * last, and EndOfFile looks ahead without consuming anything.
 */
#include "common/char_scanner.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>

#include "common/errors.h"
#include "common/text_input.h"

namespace zova {

TCharScanner::TCharScanner(const std::string& FileName) : FFileName(FileName) {
  FStream = std::fopen(FileName.c_str(), "rb");
  if (!FStream) throw EFileError(fmt::format("Cannot open file \"{}\". {}", FileName, std::strerror(errno)));
  if (std::fseek(FStream, 0, SEEK_END) == 0) {
    const long size = std::ftell(FStream);
    FFileSize = size < 0 ? 0 : size;
  }
  std::rewind(FStream);
  SkipUtf8Bom(FStream);
  // The buffer is filled by the first Read.
  FBuffer.resize(static_cast<size_t>(BufferSize) + 1, '\0');
}

TCharScanner::~TCharScanner() {
  if (FStream) std::fclose(FStream);
}

bool TCharScanner::Reload() {
  const size_t got = std::fread(FBuffer.data(), 1, static_cast<size_t>(BufferSize), FStream);
  if (std::ferror(FStream)) {
    // A read error ends the scan quietly.
    FHasNextChar = false;
    // Last index -1 with position 0 marks an empty buffer, so a further Read tries Reload again.
    FLastIndex = -1;
    FPosition = 0;
    return false;
  }
  FLastIndex = static_cast<int32_t>(got) - 1;
  FBuffer[got] = '\0';
  FPosition = 0;
  return got > 0;
}

bool TCharScanner::EndOfFile() const {
  const long at = std::ftell(FStream);
  // The stream offset tells how much has been buffered, not how much Read has handed out.
  if (at < 0 || static_cast<int64_t>(at) < FFileSize) return false;
  for (int32_t i = FPosition; i <= FLastIndex; ++i)
    if (!IsWhiteSpace(FBuffer[static_cast<size_t>(i)])) return false;
  return true;
}

}  // namespace zova
