#pragma once
// Field-by-field little-endian reading and writing of the tree records in
// session files. Reads past the end raise EFileError; counts read from a
// file are checked against what the stream still holds before anything is
// allocated for them.

#include <cstdint>
#include <iosfwd>
#include <string>

namespace zova::session_io {

void WriteInt32(std::ostream& F, int32_t Value);
void WriteInt64(std::ostream& F, int64_t Value);
void WriteDouble(std::ostream& F, double Value);
void WriteBool(std::ostream& F, bool Value);
// int32 length followed by the bytes (none for an empty text).
void WriteString(std::ostream& F, const std::string& Value);

int32_t ReadInt32(std::istream& F);
int64_t ReadInt64(std::istream& F);
double ReadDouble(std::istream& F);
bool ReadBool(std::istream& F);
// Raises EFileError when the stored length is negative or above MaxLength.
std::string ReadString(std::istream& F, int32_t MaxLength);
void ReadBytes(std::istream& F, char* Buffer, int64_t Count);

// Bytes left after the read position; INT64_MAX when the stream cannot tell.
int64_t RemainingBytes(std::istream& F);
// Raises EFileError ("damaged ...: What count N ...") unless
// 0 <= Count <= Max and Count * BytesEach fits in what the stream still holds.
void CheckCount(std::istream& F, const char* What, int64_t Count, int64_t Max, int64_t BytesEach);

}  // namespace zova::session_io
