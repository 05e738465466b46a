#pragma once
// Field-by-field little-endian reading and writing of the binary session
// files (data sessions, tree records and whatever else a session holds):
// 4-byte integers, 8-byte doubles, 1-byte flags, texts as an int32 length
// and the bytes. The formats built on these decide how they read a flag or a
// negative text length; the primitives here only move bytes.
//
// Everything read is untrusted: a read past the end raises EFileError, and
// counts read from a file are checked against what the stream still holds
// before anything is allocated for them. Every such failure reads
// "Damaged session data: " and what was damaged. A failed write raises
// EFileError ("Error writing session file").

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

namespace zova {

// The first words of every report of a damaged session.
inline constexpr char MsgDamagedSessionData[] = "Damaged session data: ";

namespace session_io {

void WriteInt32(std::ostream& F, int32_t Value);
void WriteInt64(std::ostream& F, int64_t Value);
void WriteDouble(std::ostream& F, double Value);
void WriteBool(std::ostream& F, bool Value);
void WriteByte(std::ostream& F, uint8_t Value);
void WriteBytes(std::ostream& F, const void* Bytes, size_t Count);
// int32 length followed by the bytes (none for an empty text).
void WriteString(std::ostream& F, std::string_view Value);

int32_t ReadInt32(std::istream& F);
int64_t ReadInt64(std::istream& F);
double ReadDouble(std::istream& F);
uint8_t ReadByte(std::istream& F);
// Any byte but 0 is true.
bool ReadBool(std::istream& F);
// Raises when the stored length is negative or above MaxLength.
std::string ReadString(std::istream& F, int32_t MaxLength);
void ReadBytes(std::istream& F, void* Buffer, int64_t Count);
// Skips Count bytes; raises unless 0 <= Count <= what the stream still holds.
void SkipBytes(std::istream& F, int64_t Count);

// Bytes left after the read position; INT64_MAX when the stream cannot tell.
int64_t RemainingBytes(std::istream& F);
// Raises unless 0 <= Count <= Max and Count * BytesEach fits in what the
// stream still holds (What names the count in the message).
void CheckCount(std::istream& F, const char* What, int64_t Count, int64_t Max, int64_t BytesEach);
// A font size a window draws with (negative: in pixels), at most 1000 either
// way; raises otherwise.
int32_t ReadFontSize(std::istream& F);
// Raises EFileError with MsgDamagedSessionData followed by What.
[[noreturn]] void RaiseDamaged(std::string_view What);

}  // namespace session_io
}  // namespace zova
