#pragma once
// What every reader of a text file does with the first bytes of the file:
// a UTF-8 byte-order mark (EF BB BF, which editors on some systems write in
// front of UTF-8 text) is skipped, so that the first line starts where the
// reader expects it; and a file with a zero byte near its start is binary
// data, refused with one message that names the file and the offset.
//
// The stream and FILE forms act only at the start of the input: when no mark
// is there, the position is left at the start. Pure functions otherwise;
// thread safe.

#include <cstddef>
#include <cstdio>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace zova {

inline constexpr std::string_view Utf8ByteOrderMark = "\xEF\xBB\xBF";

inline bool StartsWithUtf8Bom(std::string_view Text) { return Text.substr(0, 3) == Utf8ByteOrderMark; }
// Text without a leading mark (unchanged without one).
inline std::string_view SkipUtf8Bom(std::string_view Text) {
  return StartsWithUtf8Bom(Text) ? Text.substr(Utf8ByteOrderMark.size()) : Text;
}
// Removes a leading mark from Text in place.
void StripUtf8Bom(std::string& Text);
// At the start of In (or File): consumes a mark; without one the position
// stays at the start. A stream that cannot seek back is left as it is.
void SkipUtf8Bom(std::istream& In);
void SkipUtf8Bom(std::FILE* File);

// ---- Binary data ----

// How much of a file is looked at for zero bytes.
inline constexpr size_t BinaryProbeBytes = 64 * 1024;
// The offset of the first zero byte within the first BinaryProbeBytes of
// Head; none for text.
std::optional<size_t> FindBinaryByte(std::string_view Head);
// "<file> holds binary data (a zero byte at offset <n>), not text".
std::string BinaryFileMessage(const std::string& FileName, size_t Offset);
// Raises EFileError(BinaryFileMessage) when the start of FileName holds a
// zero byte; a file that cannot be opened passes (its reader reports that).
void RefuseBinaryFile(const std::string& FileName);

}  // namespace zova
