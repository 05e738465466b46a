/*
 * Pins down how a long double is stored as ten little-endian bytes: eight of significand, then two
 * for exponent and sign. A table of fixed patterns is checked in both directions, through the
 * direct conversion and through the portable one in detail. A shared sample set then runs through
 * a growing buffer and a stream, which must end up with the same bytes. Input that ends early has
 * to raise EFileError. The expected values rest on long double being the 80-bit x87 format.
 */
#include "common/extended_io.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <sstream>

#include "common/errors.h"

namespace zova {
namespace {

using L = std::numeric_limits<long double>;

// Bit-exact equality, so NaN, -0 and denormals are compared for what they are.
bool SameBits(long double a, long double b) {
  // A NaN is unequal even to itself, so == cannot match two of them. Here they match when both are
  // NaN with the same sign, whatever their payload.
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b) && std::signbit(a) == std::signbit(b);
  return a == b && std::signbit(a) == std::signbit(b);
}

const long double Samples[] = {
    0.0L,
    -0.0L,
    1.0L,
    -2.0L,
    std::numbers::pi_v<long double>,
    0.1L,
    1e-300L,
    1e300L,
    1e4000L,
    -1e-4000L,
    L::min(),
    L::max(),
    -L::max(),
    L::denorm_min(),
    -L::denorm_min(),
    L::min() / 3,
    L::infinity(),
    -L::infinity(),
    L::quiet_NaN(),
    -L::quiet_NaN(),
    L::epsilon(),
    1 + L::epsilon(),
};

TEST(ExtendedIo, KnownBytePatterns) {
  // 3.0 is 1.5 times 2 to the power 1: the significand, 1.1 in binary, puts C0 in its top byte,
  // and the exponent 1 plus the bias 16383 is 0x4000, stored low byte first as 00 40.
  struct Case {
    long double value;
    TExtendedBytes bytes;
  };
  const Case cases[] = {
      {1.0L, {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F}},
      {-2.0L, {0, 0, 0, 0, 0, 0, 0, 0x80, 0x00, 0xC0}},
      {0.0L, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {-0.0L, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80}},
      {0.5L, {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFE, 0x3F}},
      {3.0L, {0, 0, 0, 0, 0, 0, 0, 0xC0, 0x00, 0x40}},
      {L::infinity(), {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x7F}},
      {-L::infinity(), {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0xFF}},
      {L::quiet_NaN(), {0, 0, 0, 0, 0, 0, 0, 0xC0, 0xFF, 0x7F}},
      {L::denorm_min(), {1, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {L::min(), {0, 0, 0, 0, 0, 0, 0, 0x80, 0x01, 0x00}},
      {L::max(), {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0x7F}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ExtendedToBytes(c.value), c.bytes) << static_cast<double>(c.value);
    EXPECT_TRUE(SameBits(BytesToExtended(c.bytes), c.value)) << static_cast<double>(c.value);
    uint8_t portable[10];
    detail::EncodeFloat80Portable(c.value, portable);
    EXPECT_EQ(0, std::memcmp(portable, c.bytes.data(), 10)) << static_cast<double>(c.value);
    EXPECT_TRUE(SameBits(detail::DecodeFloat80Portable(c.bytes.data()), c.value)) << static_cast<double>(c.value);
  }
}

TEST(ExtendedIo, BufferAndStreamRoundTrips) {
  std::vector<uint8_t> buffer;
  std::ostringstream out(std::ios::binary);
  for (long double v : Samples) {
    AppendExtended(buffer, v);
    WriteExtended(out, v);
  }
  ASSERT_EQ(buffer.size(), std::size(Samples) * ExtendedSize);
  const std::string written = out.str();
  ASSERT_EQ(written.size(), buffer.size());
  EXPECT_EQ(0, std::memcmp(written.data(), buffer.data(), buffer.size()));

  // ReadExtended moves offset past each value it reads, while the stream keeps its own position,
  // so one loop can walk both sources in step.
  size_t offset = 0;
  std::istringstream in(written, std::ios::binary);
  for (long double v : Samples) {
    EXPECT_TRUE(SameBits(ReadExtended(buffer, offset), v)) << static_cast<double>(v);
    EXPECT_TRUE(SameBits(ReadExtended(in), v)) << static_cast<double>(v);
    // The field-by-field path agrees with the native one.
    uint8_t portable[10];
    detail::EncodeFloat80Portable(v, portable);
    EXPECT_EQ(ExtendedToBytes(v), std::to_array(portable)) << static_cast<double>(v);
  }
  EXPECT_EQ(offset, buffer.size());
  EXPECT_THROW(ReadExtended(buffer, offset), EFileError);
  EXPECT_THROW(ReadExtended(in), EFileError);
}

TEST(ExtendedIo, ShortDataRaisesAndKeepsOffset) {
  const std::vector<uint8_t> nine(9, 0);
  size_t offset = 0;
  EXPECT_THROW(ReadExtended(nine, offset), EFileError);
  EXPECT_EQ(offset, 0u);
  offset = 100;  // beyond the end must not wrap around
  // In size_t arithmetic 9 - 100 is a huge positive number, so a check made by subtracting the
  // offset would let this read through.
  EXPECT_THROW(ReadExtended(nine, offset), EFileError);
  EXPECT_THROW(ReadFloat80(nine), EFileError);
}

TEST(ExtendedIo, BlockReadExtendedTypeReadsExtendedOrDouble) {
  std::string data;
  const TExtendedBytes e = ExtendedToBytes(0.1L);
  data.append(reinterpret_cast<const char*>(e.data()), e.size());
  // 1.5 as an IEEE double, little-endian: 0x3FF8000000000000.
  const unsigned char d[8] = {0, 0, 0, 0, 0, 0, 0xF8, 0x3F};
  data.append(reinterpret_cast<const char*>(d), 8);
  data.append("\x01\x02\x03", 3);
  std::istringstream in(data, std::ios::binary);
  long double v = 0;
  BlockReadExtendedType(in, v, true);
  // 0.1L and the double 0.1 differ, so this equality shows that the value did not pass through a
  // double on the way.
  EXPECT_EQ(v, 0.1L);
  BlockReadExtendedType(in, v, false);
  EXPECT_EQ(v, 1.5L);
  EXPECT_THROW(BlockReadExtendedType(in, v, false), EFileError);
}

TEST(ExtendedIo, ReadFloat80DecodesByHand) {
  EXPECT_EQ(ReadFloat80(ExtendedToBytes(1.0L)), 1.0);
  EXPECT_EQ(ReadFloat80(ExtendedToBytes(-2.0L)), -2.0);
  // Cutting off the extra bits of 0.1L would give the double just below 0.1, so the 64-bit
  // significand must be rounded to 53 bits.
  EXPECT_EQ(ReadFloat80(ExtendedToBytes(0.1L)), 0.1);
  EXPECT_EQ(ReadFloat80(ExtendedToBytes(std::numbers::pi_v<long double>)), std::numbers::pi);
  EXPECT_EQ(ReadFloat80(ExtendedToBytes(0.0L)), 0.0);
  // -0.0 == 0.0 holds, so the sign bit has to be looked at to see that the minus survived.
  EXPECT_TRUE(std::signbit(ReadFloat80(ExtendedToBytes(-0.0L))));
  EXPECT_EQ(ReadFloat80(ExtendedToBytes(L::infinity())), std::numeric_limits<double>::infinity());
  EXPECT_EQ(ReadFloat80(ExtendedToBytes(1e4000L)), std::numeric_limits<double>::infinity());
  EXPECT_EQ(ReadFloat80(ExtendedToBytes(1e-4000L)), 0.0);
  // A stored NaN stays NaN instead of turning into infinity.
  EXPECT_TRUE(std::isnan(ReadFloat80(ExtendedToBytes(L::quiet_NaN()))));
}

}  // namespace
}  // namespace zova
