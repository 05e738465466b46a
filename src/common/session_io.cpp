/*
 * Moves single fields between memory and a binary stream, in a byte order that does not depend on
 * the machine. Fixed-size values pass through PutLE and GetLE, which end in Put and ReadBytes,
 * where failed writes and short reads become EFileError. Lengths go through CheckCount before
 * memory is set aside or bytes are skipped.
 */
#include "common/session_io.h"

#include <fmt/format.h>

#include <bit>
#include <climits>
#include <istream>
#include <ostream>

#include "common/errors.h"

namespace zova::session_io {

namespace {

void Put(std::ostream& F, const void* Bytes, size_t Count) {
  F.write(static_cast<const char*>(Bytes), static_cast<std::streamsize>(Count));
  // Tested after every write, though a buffering stream may report a full disk only at a later
  // write or flush.
  if (!F) throw EFileError("Error writing session file");
}

void PutLE(std::ostream& F, uint64_t Bits, int Bytes) {
  char b[8];
  // Lowest byte first: 0x01020304 in 4 bytes is stored as 04 03 02 01. Bytes may be 8 at most, the
  // size of b.
  for (int i = 0; i < Bytes; ++i) b[i] = static_cast<char>((Bits >> (8 * i)) & 0xFF);
  Put(F, b, static_cast<size_t>(Bytes));
}

uint64_t GetLE(std::istream& F, int Bytes) {
  // Unsigned, so that a byte such as 0xFF is not sign-extended over the higher bits when widened.
  unsigned char b[8];
  ReadBytes(F, b, Bytes);
  uint64_t v = 0;
  for (int i = 0; i < Bytes; ++i) v |= static_cast<uint64_t>(b[i]) << (8 * i);
  return v;
}

}  // namespace

void RaiseDamaged(std::string_view What) { throw EFileError(std::string(MsgDamagedSessionData) + std::string(What)); }

int32_t ReadFontSize(std::istream& F) {
  constexpr int32_t MaxFontSize = 1000;
  const int32_t size = ReadInt32(F);
  if (size < -MaxFontSize || size > MaxFontSize) RaiseDamaged(fmt::format("the font size {}", size));
  return size;
}

void WriteInt32(std::ostream& F, int32_t Value) { PutLE(F, static_cast<uint32_t>(Value), 4); }
void WriteInt64(std::ostream& F, int64_t Value) { PutLE(F, static_cast<uint64_t>(Value), 8); }
void WriteDouble(std::ostream& F, double Value) { PutLE(F, std::bit_cast<uint64_t>(Value), 8); }
void WriteBool(std::ostream& F, bool Value) { PutLE(F, Value ? 1 : 0, 1); }
void WriteByte(std::ostream& F, uint8_t Value) { PutLE(F, Value, 1); }
void WriteBytes(std::ostream& F, const void* Bytes, size_t Count) {
  if (Count > 0) Put(F, Bytes, Count);
}

void WriteString(std::ostream& F, std::string_view Value) {
  WriteInt32(F, static_cast<int32_t>(Value.size()));
  WriteBytes(F, Value.data(), Value.size());
}

int32_t ReadInt32(std::istream& F) { return static_cast<int32_t>(static_cast<uint32_t>(GetLE(F, 4))); }
int64_t ReadInt64(std::istream& F) { return static_cast<int64_t>(GetLE(F, 8)); }
double ReadDouble(std::istream& F) { return std::bit_cast<double>(GetLE(F, 8)); }
uint8_t ReadByte(std::istream& F) { return static_cast<uint8_t>(GetLE(F, 1)); }
bool ReadBool(std::istream& F) { return ReadByte(F) != 0; }

void ReadBytes(std::istream& F, void* Buffer, int64_t Count) {
  if (Count <= 0) return;
  F.read(static_cast<char*>(Buffer), static_cast<std::streamsize>(Count));
  // gcount tells a short read from a full one; without it the rest of the buffer would pass for
  // data.
  if (F.gcount() != Count) RaiseDamaged(fmt::format("the data end where {} more bytes were expected", Count));
}

void SkipBytes(std::istream& F, int64_t Count) {
  // Checked before the seek, because a file stream can move past its end without an error.
  CheckCount(F, "skipped block length", Count, INT64_MAX, 1);
  F.seekg(Count, std::ios::cur);
  if (!F) RaiseDamaged(fmt::format("a block of {} bytes cannot be skipped", Count));
}

std::string ReadString(std::istream& F, int32_t MaxLength) {
  const int32_t Length = ReadInt32(F);
  // Must come before the string is made, or a damaged length could ask for up to 2 GB.
  CheckCount(F, "text length", Length, MaxLength, 1);
  std::string s(static_cast<size_t>(Length), '\0');
  ReadBytes(F, s.data(), Length);
  return s;
}

int64_t RemainingBytes(std::istream& F) {
  const std::streampos Here = F.tellg();
  if (Here == std::streampos(-1)) {
    F.clear();
    return INT64_MAX;
  }
  F.seekg(0, std::ios::end);
  const std::streampos End = F.tellg();
  F.seekg(Here);
  // Clears the error state and goes back to the old position, so reading can go on though the size
  // is unknown.
  if (End == std::streampos(-1) || !F) {
    F.clear();
    F.seekg(Here);
    return INT64_MAX;
  }
  return static_cast<int64_t>(End - Here);
}

void CheckCount(std::istream& F, const char* What, int64_t Count, int64_t Max, int64_t BytesEach) {
  if (Count < 0 || Count > Max) RaiseDamaged(fmt::format("{} {} is outside 0..{}", What, Count, Max));
  if (Count > 0 && BytesEach > 0) {
    const int64_t Left = RemainingBytes(F);
    // Divides instead of multiplying, which could overflow: with 10 bytes left and 4 each, 10 / 4
    // = 2, so a count of 3 is refused. When the size is unknown only Max limits the count here,
    // and a short read shows up later in ReadBytes.
    if (Left != INT64_MAX && Count > Left / BytesEach)
      RaiseDamaged(fmt::format("{} {} needs more data than the file holds", What, Count));
  }
}

}  // namespace zova::session_io
