#pragma once
// Bytes of a session record written by hand, field by field, as its layout
// table states (little-endian; doubles as IEEE bits), for fixtures of the
// session readers.

#include <bit>
#include <cstdint>
#include <string>

namespace zova::test {

struct TBytes {
  std::string s;
  void I(int32_t v) {
    for (int k = 0; k < 4; ++k) s += static_cast<char>((static_cast<uint32_t>(v) >> (8 * k)) & 0xFF);
  }
  void I64(int64_t v) {
    for (int k = 0; k < 8; ++k) s += static_cast<char>((static_cast<uint64_t>(v) >> (8 * k)) & 0xFF);
  }
  void D(double v) {
    const uint64_t b = std::bit_cast<uint64_t>(v);
    for (int k = 0; k < 8; ++k) s += static_cast<char>((b >> (8 * k)) & 0xFF);
  }
  // One byte: a Boolean (0 or 1) or an enumeration's ordinal.
  void B(uint8_t v) { s += static_cast<char>(v); }
  // A 32-bit length and the bytes.
  void S(const std::string& t) {
    I(static_cast<int32_t>(t.size()));
    s += t;
  }
};

}  // namespace zova::test
