/*
 * Converts extended values to and from their 10 stored bytes, for raw arrays, growing buffers and
 * streams. The buffer and stream functions end in the pointer forms of ExtendedToBytes and
 * BytesToExtended, which choose at compile time between copying native memory and the
 * field-by-field versions in detail. ReadFloat80 stands apart and decodes straight into a double.
 * Multi-byte fields that are not copied natively are assembled by shifts, so the host's byte order
 * has no influence.
 */
#include "common/extended_io.h"

#include <fmt/format.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "common/errors.h"
#include "common/session_io.h"

namespace zova {

namespace {

// long double is the x87 80-bit type stored little-endian in its first 10 bytes.
constexpr bool NativeX87 = std::numeric_limits<long double>::digits == 64 &&
                           std::numeric_limits<long double>::max_exponent == 16384 &&
                           std::endian::native == std::endian::little;

// Added to the power of two before it is stored: 1.0 is 2^0, so its exponent field is 16383 and
// its mantissa 0x8000000000000000.
constexpr int32_t Bias = 16383;

uint64_t LoadLE64(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

void StoreLE64(uint64_t v, uint8_t* p) {
  for (int i = 0; i < 8; ++i) {
    p[i] = static_cast<uint8_t>(v & 0xFF);
    v >>= 8;
  }
}

void ReadExact(std::istream& In, uint8_t* Out, size_t Count) {
  session_io::ReadBytes(In, Out, static_cast<int64_t>(Count));
}

}  // namespace

namespace detail {

void EncodeFloat80Portable(long double Value, uint8_t* Out) {
  // signbit rather than a comparison with 0, so that negative zero keeps its sign.
  uint16_t signExp = std::signbit(Value) ? 0x8000 : 0;
  uint64_t mantissa = 0;
  if (std::isnan(Value)) {
    signExp |= 0x7FFF;
    mantissa = 0xC000000000000000ULL;  // the quiet NaN
  } else if (std::isinf(Value)) {
    signExp |= 0x7FFF;
    mantissa = 0x8000000000000000ULL;
  } else if (Value != 0) {
    int exp = 0;
    const long double frac = std::frexp(std::fabs(Value), &exp);  // [0.5, 1) * 2^exp
    // Value = 1.xxx * 2^(exp - 1)
    int32_t biased = exp - 1 + Bias;
    // The leading one must land on bit 63. For 1.0, frexp gives frac 0.5 and exp 1, so biased is
    // 16383 and ldexp(0.5, 64) yields 2^63, the mantissa with only its top bit set.
    int shift = 63;
    if (biased <= 0) {
      // Denormal: exponent field 0 stands for 2^(1 - Bias), without a leading one.
      shift = 63 - (1 - biased);
      biased = 0;
    }
    if (biased >= 0x7FFF) {
      signExp |= 0x7FFF;
      mantissa = 0x8000000000000000ULL;
    } else {
      long double scaled = shift >= 0 ? std::nearbyint(std::ldexp(frac, shift + 1)) : 0;
      // Rounding to 64 bits may carry into the next power of two.
      if (scaled >= 0x1p64L) {
        scaled = 0x1p63L;
        ++biased;
      }
      mantissa = static_cast<uint64_t>(scaled);
      if (biased == 0 && (mantissa >> 63) != 0) biased = 1;  // a denormal rounded up to the smallest normal
      // The carry above can lift the largest finite exponent, 0x7FFE, to 0x7FFF; that field is
      // reserved, so the value becomes the infinity pattern.
      if (biased >= 0x7FFF) {
        biased = 0x7FFF;
        mantissa = 0x8000000000000000ULL;
      }
      signExp |= static_cast<uint16_t>(biased);
    }
  }
  StoreLE64(mantissa, Out);
  Out[8] = static_cast<uint8_t>(signExp & 0xFF);
  Out[9] = static_cast<uint8_t>(signExp >> 8);
}

long double DecodeFloat80Portable(const uint8_t* Bytes) {
  const uint64_t mantissa = LoadLE64(Bytes);
  const uint16_t signExp = static_cast<uint16_t>(Bytes[8] | (Bytes[9] << 8));
  const bool negative = (signExp & 0x8000) != 0;
  const int32_t exponent = signExp & 0x7FFF;
  long double v;
  if (exponent == 0x7FFF) {
    // The shift drops the explicit leading bit, so only the fraction bits decide between infinity
    // and NaN.
    v = (mantissa << 1) == 0 ? std::numeric_limits<long double>::infinity()
                             : std::numeric_limits<long double>::quiet_NaN();
  } else if (exponent == 0) {
    // Field 0 has the same scale as field 1, hence 1 - Bias; a zero mantissa comes out as zero
    // here too.
    v = std::ldexp(static_cast<long double>(mantissa), 1 - Bias - 63);
  } else {
    // The mantissa is read as an integer, 2^63 times too large, hence the extra -63. Field 16384
    // with mantissa 0xC000000000000000 is 3 * 2^62 * 2^-62 = 3.
    v = std::ldexp(static_cast<long double>(mantissa), exponent - Bias - 63);
  }
  return negative ? -v : v;
}

}  // namespace detail

void ExtendedToBytes(long double Value, uint8_t* Out) {
  if constexpr (NativeX87) {
    // Copies ExtendedSize bytes, not sizeof(long double), so padding never reaches the output.
    std::memcpy(Out, &Value, ExtendedSize);
  } else {
    detail::EncodeFloat80Portable(Value, Out);
  }
}

TExtendedBytes ExtendedToBytes(long double Value) {
  TExtendedBytes b{};
  ExtendedToBytes(Value, b.data());
  return b;
}

long double BytesToExtended(const uint8_t* Bytes) {
  if constexpr (NativeX87) {
    long double v = 0;  // the padding bytes beyond the tenth stay zero
    std::memcpy(&v, Bytes, ExtendedSize);
    return v;
  } else {
    return detail::DecodeFloat80Portable(Bytes);
  }
}

long double BytesToExtended(const TExtendedBytes& Bytes) { return BytesToExtended(Bytes.data()); }

void AppendExtended(std::vector<uint8_t>& Buffer, long double Value) {
  // The old size is kept as an offset because resize may move the storage; a pointer taken before
  // it could dangle.
  const size_t at = Buffer.size();
  Buffer.resize(at + ExtendedSize);
  ExtendedToBytes(Value, Buffer.data() + at);
}

long double ReadExtended(std::span<const uint8_t> Buffer, size_t& Offset) {
  // Offset is compared first because the unsigned subtraction would wrap if it lay past the end.
  // The throw comes before Offset moves, so a failed read leaves it where it was.
  if (Offset > Buffer.size() || Buffer.size() - Offset < ExtendedSize)
    throw EFileError(fmt::format("Read beyond end of data: an extended value at byte {} needs 10 bytes, {} remain",
                                 Offset, Offset > Buffer.size() ? 0 : Buffer.size() - Offset));
  const long double v = BytesToExtended(Buffer.data() + Offset);
  Offset += ExtendedSize;
  return v;
}

void WriteExtended(std::ostream& Out, long double Value) {
  const TExtendedBytes b = ExtendedToBytes(Value);
  Out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  if (!Out) throw EFileError("Error writing an extended value");
}

long double ReadExtended(std::istream& In) {
  TExtendedBytes b{};
  ReadExact(In, b.data(), b.size());
  return BytesToExtended(b);
}

void BlockReadExtendedType(std::istream& In, long double& Value, bool IsExtended) {
  if (IsExtended) {
    Value = ReadExtended(In);
    return;
  }
  uint8_t b[8];
  ReadExact(In, b, sizeof b);
  // The bytes are put together as an integer first, then reinterpreted, which gives the same
  // double on any byte order.
  Value = std::bit_cast<double>(LoadLE64(b));
}

double ReadFloat80(std::span<const uint8_t> Bytes) {
  if (Bytes.size() < ExtendedSize) throw EFileError("Read beyond end of data: an extended value needs 10 bytes");
  const uint64_t mantissa = LoadLE64(Bytes.data());
  const bool negative = (Bytes[9] & 0x80) != 0;
  const int32_t exponent = ((Bytes[9] & 0x7F) << 8) | Bytes[8];
  double v;
  if (exponent == 0x7FFF && (mantissa << 1) != 0) {
    v = std::numeric_limits<double>::quiet_NaN();
  } else {
    // value = 2^(exponent - 16383) * mantissa / 2^63
    v = std::ldexp(static_cast<double>(mantissa), exponent - Bias - 63);
  }
  return negative ? -v : v;
}

}  // namespace zova
