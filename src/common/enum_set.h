#pragma once
// A fixed-width bit set over an enumeration: bit n stands for the member with
// ordinal n (bit n % 8 of byte n / 8). Session and options files store sets in
// exactly this layout, so the byte width is part of the type.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace zova {

template <typename E, std::size_t Bytes = 4>
class TEnumSet {
 public:
  static constexpr std::size_t ByteSize = Bytes;
  static constexpr std::size_t BitCount = Bytes * 8;
  using TRaw = std::array<uint8_t, Bytes>;

  constexpr TEnumSet() = default;
  constexpr TEnumSet(std::initializer_list<E> Members) {
    for (E m : Members) Include(m);
  }

  constexpr bool Contains(E Member) const {
    const std::size_t n = Ordinal(Member);
    return n < BitCount && ((FBits[n >> 3] >> (n & 7)) & 1u) != 0;
  }
  // Members beyond the set's width cannot be stored; they are ignored.
  constexpr TEnumSet& Include(E Member) {
    const std::size_t n = Ordinal(Member);
    if (n < BitCount) FBits[n >> 3] = static_cast<uint8_t>(FBits[n >> 3] | (1u << (n & 7)));
    return *this;
  }
  constexpr TEnumSet& Exclude(E Member) {
    const std::size_t n = Ordinal(Member);
    if (n < BitCount) FBits[n >> 3] = static_cast<uint8_t>(FBits[n >> 3] & ~(1u << (n & 7)));
    return *this;
  }
  constexpr TEnumSet& Clear() {
    FBits = TRaw{};
    return *this;
  }
  constexpr bool Empty() const {
    for (uint8_t b : FBits)
      if (b) return false;
    return true;
  }
  constexpr int Count() const {
    int c = 0;
    for (uint8_t b : FBits) c += std::popcount(b);
    return c;
  }
  // The members in ordinal order.
  std::vector<E> Members() const {
    std::vector<E> result;
    for (std::size_t n = 0; n < BitCount; ++n)
      if ((FBits[n >> 3] >> (n & 7)) & 1u) result.push_back(static_cast<E>(n));
    return result;
  }

  // Union, difference and intersection.
  friend constexpr TEnumSet operator+(TEnumSet A, const TEnumSet& B) {
    for (std::size_t i = 0; i < Bytes; ++i) A.FBits[i] = static_cast<uint8_t>(A.FBits[i] | B.FBits[i]);
    return A;
  }
  friend constexpr TEnumSet operator-(TEnumSet A, const TEnumSet& B) {
    for (std::size_t i = 0; i < Bytes; ++i) A.FBits[i] = static_cast<uint8_t>(A.FBits[i] & ~B.FBits[i]);
    return A;
  }
  friend constexpr TEnumSet operator*(TEnumSet A, const TEnumSet& B) {
    for (std::size_t i = 0; i < Bytes; ++i) A.FBits[i] = static_cast<uint8_t>(A.FBits[i] & B.FBits[i]);
    return A;
  }
  constexpr TEnumSet& operator+=(const TEnumSet& B) { return *this = *this + B; }
  constexpr TEnumSet& operator-=(const TEnumSet& B) { return *this = *this - B; }
  constexpr TEnumSet& operator*=(const TEnumSet& B) { return *this = *this * B; }
  friend constexpr bool operator==(const TEnumSet&, const TEnumSet&) = default;
  // True when every member of this set is in Other.
  constexpr bool IsSubsetOf(const TEnumSet& Other) const {
    for (std::size_t i = 0; i < Bytes; ++i)
      if (FBits[i] & ~Other.FBits[i]) return false;
    return true;
  }
  constexpr bool Intersects(const TEnumSet& Other) const {
    for (std::size_t i = 0; i < Bytes; ++i)
      if (FBits[i] & Other.FBits[i]) return true;
    return false;
  }

  // The stored bytes, for session and options files.
  constexpr const TRaw& Raw() const { return FBits; }
  void WriteRaw(uint8_t* Dest) const {
    for (std::size_t i = 0; i < Bytes; ++i) Dest[i] = FBits[i];
  }
  // Bytes read from a file may carry bits of no member; pass the member count
  // to drop them.
  static TEnumSet FromRaw(const uint8_t* Src, std::size_t MemberCount = BitCount) {
    TEnumSet s;
    for (std::size_t i = 0; i < Bytes; ++i) s.FBits[i] = Src[i];
    s.KeepOnly(MemberCount);
    return s;
  }
  static TEnumSet FromRaw(const TRaw& Src, std::size_t MemberCount = BitCount) {
    return FromRaw(Src.data(), MemberCount);
  }
  // Clears every bit at or above MemberCount.
  constexpr TEnumSet& KeepOnly(std::size_t MemberCount) {
    for (std::size_t n = MemberCount; n < BitCount; ++n)
      FBits[n >> 3] = static_cast<uint8_t>(FBits[n >> 3] & ~(1u << (n & 7)));
    return *this;
  }

 private:
  static constexpr std::size_t Ordinal(E Member) { return static_cast<std::size_t>(Member); }
  TRaw FBits{};
};

}  // namespace zova
