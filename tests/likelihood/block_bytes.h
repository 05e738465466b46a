#pragma once
// Builds binary blocks byte by byte, little-endian, independently of the
// program's writers, for fixtures that follow the published block layouts.

#include <bit>
#include <cstdint>
#include <string>

namespace zova::test {

class TBlockBytes {
 public:
  TBlockBytes& I32(int32_t v) { return Le(static_cast<uint32_t>(v), 4); }
  TBlockBytes& I64(int64_t v) { return Le(static_cast<uint64_t>(v), 8); }
  TBlockBytes& F64(double v) { return Le(std::bit_cast<uint64_t>(v), 8); }
  TBlockBytes& Byte(uint8_t v) {
    FBytes.push_back(static_cast<char>(v));
    return *this;
  }
  TBlockBytes& Str(const std::string& s) {
    I32(static_cast<int32_t>(s.size()));
    FBytes += s;
    return *this;
  }
  // An x87 extended value given by its 64-bit mantissa (explicit leading
  // bit) and its biased 15-bit exponent with the sign on top: 1.0 is
  // (0x8000000000000000, 0x3FFF), 0.25 is (0x8000000000000000, 0x3FFD).
  TBlockBytes& Ext(uint64_t Mantissa, uint16_t SignExp) {
    Le(Mantissa, 8);
    return Le(SignExp, 2);
  }
  const std::string& Bytes() const { return FBytes; }
  size_t Size() const { return FBytes.size(); }

 private:
  TBlockBytes& Le(uint64_t v, int n) {
    for (int i = 0; i < n; ++i) FBytes.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return *this;
  }
  std::string FBytes;
};

// Extended encodings of a few exact values.
inline constexpr uint64_t ExtOne = 0x8000000000000000ull;      // mantissa of 1, 0.5, 0.25, 2, ...
inline constexpr uint64_t ExtOneHalf = 0xC000000000000000ull;  // mantissa of 1.5, 0.75, 3, ...

}  // namespace zova::test
