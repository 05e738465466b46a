#pragma once
// TConfPairTable numbers the pairs of child configurations met at one node
// (open addressing over 64-bit keys): a pair gets the next number the first
// time a site shows it (in the current part, NewPart). Reset before each node; the storage is kept between
// nodes when the size does not change, so numbering allocates nothing.
// One table per thread.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zova {

class TConfPairTable {
 public:
  void Reset(int32_t NoOfSites) {
    size_t Cap = 16;
    int Bits = 4;
    while (Cap < 2 * static_cast<size_t>(NoOfSites) + 2) {
      Cap <<= 1;
      ++Bits;
    }
    FShift = 64 - Bits;
    if (FKeys.size() != Cap) {
      FKeys.assign(Cap, Empty);
      FValues.resize(Cap);
      FUsed.resize(Cap);
    } else {
      // Only the slots taken are emptied: most nodes have far fewer pairs
      // than the table has slots, and a full fill per node was most of the
      // cost of numbering the configurations of a tree.
      for (int32_t i = 1; i <= FCount; ++i) FKeys[FUsed[static_cast<size_t>(i)]] = Empty;
    }
    FMask = Cap - 1;
    FCount = 0;
    FPartFirst = 1;
  }
  // Forgets the pairs met so far but goes on numbering: a pair met again
  // after this gets a new number (the sites from here on are numbered as a
  // part of their own).
  void NewPart() {
    for (int32_t i = FPartFirst; i <= FCount; ++i) FKeys[FUsed[static_cast<size_t>(i)]] = Empty;
    FPartFirst = FCount + 1;
  }
  // The number of the pair, a new one (the count so far + 1) when unseen;
  // IsNew says which.
  int32_t Find(uint32_t a, uint32_t b, bool& IsNew) {
    const uint64_t Key = (static_cast<uint64_t>(a) << 32) | b;
    // The top bits of the product depend on every bit of the key (lower
    // bits would leave out most of the first configuration's, and pairs that
    // share the second one would crowd into one run).
    size_t h = static_cast<size_t>((Key * 0x9E3779B97F4A7C15ull) >> FShift);
    while (FKeys[h] != Empty) {
      if (FKeys[h] == Key) {
        IsNew = false;
        return FValues[h];
      }
      h = (h + 1) & FMask;
    }
    FKeys[h] = Key;
    FValues[h] = ++FCount;
    FUsed[static_cast<size_t>(FCount)] = h;
    IsNew = true;
    return FCount;
  }

 private:
  static constexpr uint64_t Empty = ~0ull;
  std::vector<uint64_t> FKeys;
  std::vector<int32_t> FValues;
  std::vector<size_t> FUsed;  // FUsed[k]: the slot of pair k
  size_t FMask = 0;
  int FShift = 60;
  int32_t FCount = 0;
  int32_t FPartFirst = 1;  // the first number of the current part
};

}  // namespace zova
