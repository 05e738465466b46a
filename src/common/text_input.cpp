/*
 * Handles the first bytes of a text file before parsing: steps over a UTF-8 mark or rejects binary
 * content. The stream and FILE versions read three bytes and seek back when these are not the
 * mark.
 */
#include "common/text_input.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <istream>

#include "common/errors.h"

namespace zova {

void StripUtf8Bom(std::string& Text) {
  if (StartsWithUtf8Bom(Text)) Text.erase(0, Utf8ByteOrderMark.size());
}

void SkipUtf8Bom(std::istream& In) {
  const std::istream::pos_type start = In.tellg();
  char head[3] = {};
  In.read(head, 3);
  if (In.gcount() == 3 && std::string_view(head, 3) == Utf8ByteOrderMark) return;
  // An input shorter than three bytes sets the end and fail flags, and seekg would fail until they
  // are cleared.
  In.clear();
  if (start != std::istream::pos_type(-1)) In.seekg(start);
}

void SkipUtf8Bom(std::FILE* File) {
  if (!File) return;
  const long start = std::ftell(File);
  char head[3] = {};
  if (std::fread(head, 1, 3, File) == 3 && std::string_view(head, 3) == Utf8ByteOrderMark) return;
  std::clearerr(File);
  if (start >= 0) std::fseek(File, start, SEEK_SET);
}

std::optional<size_t> FindBinaryByte(std::string_view Head) {
  const size_t probe = std::min(Head.size(), BinaryProbeBytes);
  if (const void* zero = std::memchr(Head.data(), 0, probe)) return static_cast<const char*>(zero) - Head.data();
  return std::nullopt;
}

std::string BinaryFileMessage(const std::string& FileName, size_t Offset) {
  return FileName + " holds binary data (a zero byte at offset " + std::to_string(Offset) + "), not text";
}

void RefuseBinaryFile(const std::string& FileName) {
  std::ifstream in(FileName, std::ios::binary);
  if (!in) return;
  std::string head(BinaryProbeBytes, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  // Cuts the buffer to the bytes really read; otherwise the zero filling behind a short file would
  // be taken for binary data.
  head.resize(static_cast<size_t>(in.gcount()));
  if (const auto at = FindBinaryByte(head)) throw EFileError(BinaryFileMessage(FileName, *at));
}

}  // namespace zova
