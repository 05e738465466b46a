#pragma once
// Values at the limits of each type a session field is stored as (1-byte
// flags and enumerations, 4-byte integers, 8-byte integers and doubles,
// 10-byte extended values), and a sweep that writes each of them over a good
// session at every offset. A field starts at some offset and has one of those
// widths, so the sweep gives every field of the session every limit of its
// type without knowing the layout. The session tests and the session fuzz
// target share it.

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace zova::test {

struct TLimitValue {
  const char* Name;
  std::string Bytes;  // little-endian, as the session files store it
};

inline std::string LittleEndian(uint64_t Bits, int Width) {
  std::string s;
  for (int i = 0; i < Width; ++i) s.push_back(static_cast<char>((Bits >> (8 * i)) & 0xFF));
  return s;
}

inline std::string DoubleBytes(double Value) {
  uint64_t bits;
  std::memcpy(&bits, &Value, sizeof bits);
  return LittleEndian(bits, 8);
}

// A 10-byte extended value: 64-bit mantissa with its leading bit, then the
// sign and the 15-bit exponent.
inline std::string ExtendedBytes(uint64_t Mantissa, uint16_t SignExponent) {
  return LittleEndian(Mantissa, 8) + LittleEndian(SignExponent, 2);
}

inline const std::vector<TLimitValue>& SessionLimitValues() {
  static const std::vector<TLimitValue> values = [] {
    std::vector<TLimitValue> v;
    v.push_back({"byte 0xFF", LittleEndian(0xFF, 1)});
    v.push_back({"byte 0x80", LittleEndian(0x80, 1)});
    v.push_back({"byte 0x7F", LittleEndian(0x7F, 1)});
    v.push_back({"int32 min", LittleEndian(static_cast<uint32_t>(INT32_MIN), 4)});
    v.push_back({"int32 max", LittleEndian(INT32_MAX, 4)});
    v.push_back({"int32 -1", LittleEndian(0xFFFFFFFFu, 4)});
    v.push_back({"int32 0", LittleEndian(0, 4)});
    v.push_back({"int32 2^30", LittleEndian(1u << 30, 4)});
    v.push_back({"int64 min", LittleEndian(static_cast<uint64_t>(INT64_MIN), 8)});
    v.push_back({"int64 max", LittleEndian(INT64_MAX, 8)});
    v.push_back({"double NaN", DoubleBytes(std::numeric_limits<double>::quiet_NaN())});
    v.push_back({"double +inf", DoubleBytes(std::numeric_limits<double>::infinity())});
    v.push_back({"double -inf", DoubleBytes(-std::numeric_limits<double>::infinity())});
    v.push_back({"double max", DoubleBytes(DBL_MAX)});
    v.push_back({"double -max", DoubleBytes(-DBL_MAX)});
    v.push_back({"double smallest", DoubleBytes(std::numeric_limits<double>::denorm_min())});
    v.push_back({"extended NaN", ExtendedBytes(0xC000000000000000ull, 0x7FFF)});
    v.push_back({"extended inf", ExtendedBytes(0x8000000000000000ull, 0x7FFF)});
    v.push_back({"extended max", ExtendedBytes(0xFFFFFFFFFFFFFFFFull, 0x7FFE)});
    v.push_back({"extended -max", ExtendedBytes(0xFFFFFFFFFFFFFFFFull, 0xFFFE)});
    return v;
  }();
  return values;
}

// Good with Value written at At (cut at the end of Good).
inline std::string WithLimitValue(const std::string& Good, size_t At, const TLimitValue& Value) {
  std::string s = Good;
  for (size_t k = 0; k < Value.Bytes.size() && At + k < s.size(); ++k) s[At + k] = Value.Bytes[k];
  return s;
}

// Calls Read(bytes, offset, value) for every limit value at every Stride-th
// offset of Good from First on, skipping writes that change nothing.
template <class F>
void SweepLimitValues(const std::string& Good, size_t First, size_t Stride, F&& Read) {
  for (size_t at = First; at < Good.size(); at += Stride)
    for (const TLimitValue& v : SessionLimitValues()) {
      std::string s = WithLimitValue(Good, at, v);
      if (s != Good) Read(s, at, v);
    }
}

}  // namespace zova::test
