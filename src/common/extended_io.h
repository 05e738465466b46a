#pragma once
// Extended (long double) values in files: always the 10-byte x87 form,
// little-endian (8 bytes of mantissa with its explicit leading bit, then sign
// and 15-bit exponent), whatever sizeof(long double) is on this machine.
// Never write a long double's memory directly.

#include <array>
#include <cstddef>
#include <cstdint>
#include <istream>
#include <ostream>
#include <span>
#include <vector>

namespace zova {

inline constexpr size_t ExtendedSize = 10;
using TExtendedBytes = std::array<uint8_t, ExtendedSize>;

// Exact for every finite value, infinity, NaN and signed zero when long double
// is the x87 type; elsewhere the value is rounded to the 64-bit mantissa.
TExtendedBytes ExtendedToBytes(long double Value);
void ExtendedToBytes(long double Value, uint8_t* Out);
long double BytesToExtended(const uint8_t* Bytes);
long double BytesToExtended(const TExtendedBytes& Bytes);

// Buffers: AppendExtended adds 10 bytes; ReadExtended reads 10 bytes at
// Offset and advances it, raising EFileError when fewer remain.
void AppendExtended(std::vector<uint8_t>& Buffer, long double Value);
long double ReadExtended(std::span<const uint8_t> Buffer, size_t& Offset);

// Streams: raise EFileError on a short read or a failed write.
void WriteExtended(std::ostream& Out, long double Value);
long double ReadExtended(std::istream& In);

// Reads the next stored value: 10 bytes of extended when IsExtended, else 8
// bytes of IEEE double (little-endian), widened. A short read raises EFileError.
void BlockReadExtendedType(std::istream& In, long double& Value, bool IsExtended);

// Decodes 10 x87 bytes by hand into a double: sign, exponent (bias 16383) and
// the mantissa with its explicit leading bit. NaN patterns give NaN and the
// infinity pattern infinity; values beyond the double range overflow to
// infinity or underflow to zero. Raises EFileError for fewer than 10 bytes.
double ReadFloat80(std::span<const uint8_t> Bytes);

namespace detail {
// The conversions done field by field (used where long double is not x87;
// exposed for tests).
void EncodeFloat80Portable(long double Value, uint8_t* Out);
long double DecodeFloat80Portable(const uint8_t* Bytes);
}  // namespace detail

}  // namespace zova
