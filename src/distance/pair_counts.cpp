// Packing of nucleotide sequences and the choice of the pair-count kernel.

#include "distance/pair_counts.h"
#include "distance/pair_counts_loops.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "common/char_codes.h"

namespace zova {

// Kernels compiled for particular instruction sets (pair_counts_*.cpp).
void CountNucPairCellsPopcnt(const uint64_t* RowA, const uint64_t* RowB, int32_t NoOfWords, TNucPairCells& Cells);
void CountNucPairCellsAvx2(const uint64_t* RowA, const uint64_t* RowB, int32_t NoOfWords, TNucPairCells& Cells);
void CountNucPairCellsAvx512(const uint64_t* RowA, const uint64_t* RowB, int32_t NoOfWords, TNucPairCells& Cells);
void CountAminoPairPopcnt(const uint64_t* RowA, const uint64_t* RowB, int32_t NoOfWords, TAminoPairCounts& Counts);

TAminoPairCountKernel AminoPairCountKernel() {
  static const TAminoPairCountKernel kernel = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("popcnt") ? &CountAminoPairPopcnt : &CountAminoPairPortable;
  }();
  return kernel;
}

// A null Weights leaves Order empty and returns NoOfSites. With weights {2, 0, 1} Order becomes 0,
// 0, 2 and the result is 3. Weights that are all zero also leave Order empty, so callers must test
// Weights itself to tell the two cases apart.
int64_t PackedSiteOrder(int32_t NoOfSites, const std::vector<int32_t>* Weights, std::vector<int32_t>& Order) {
  Order.clear();
  if (!Weights) return NoOfSites;
  for (int32_t k = 0; k < NoOfSites && k < static_cast<int32_t>(Weights->size()); ++k)
    for (int32_t r = 0; r < (*Weights)[static_cast<size_t>(k)]; ++r) Order.push_back(k);
  return static_cast<int64_t>(Order.size());
}

void TPackedAminoSeqs::Pack(const uint8_t* const* Seqs, int32_t NoOfSeqs, int32_t NoOfSites,
                            const std::vector<int32_t>* Weights) {
  const int64_t length = PackedSiteOrder(NoOfSites, Weights, FSiteOrder);
  // Rounds up to whole words: 64 positions take one word, 65 take two, none take zero.
  FNoOfWords = static_cast<int32_t>((length + 63) / 64);
  const size_t rowWords = PlanesPerWord * static_cast<size_t>(FNoOfWords);
  // The loops below only OR bits in, so every plane has to start at zero, also when the object is
  // packed again.
  FBits.assign(rowWords * static_cast<size_t>(NoOfSeqs), 0);
  for (int32_t i = 0; i < NoOfSeqs; ++i) {
    const uint8_t* seq = Seqs[i];
    uint64_t* row = FBits.data() + rowWords * static_cast<size_t>(i);
    for (int64_t t = 0; t < length; ++t) {
      const uint8_t code = Weights ? seq[FSiteOrder[static_cast<size_t>(t)]] : seq[t];
      // A skipped site has zero code planes, just like code 0. Only its clear bit in plane 5 keeps
      // it out of both L and nd.
      if (code > 19) continue;
      uint64_t* word = row + PlanesPerWord * static_cast<size_t>(t >> 6);
      const uint64_t bit = uint64_t{1} << (t & 63);
      // Code 19 is binary 10011 and sets planes 0, 1 and 4.
      for (int b = 0; b < 5; ++b)
        if (code & (1 << b)) word[b] |= bit;
      word[5] |= bit;
    }
  }
}

void CountNucPairCellsPortable(const uint64_t* RowA, const uint64_t* RowB, int32_t NoOfWords, TNucPairCells& Cells) {
  pair_count_loops::NucCells(RowA, RowB, NoOfWords, Cells);
}

void CountAminoPairPortable(const uint64_t* RowA, const uint64_t* RowB, int32_t NoOfWords, TAminoPairCounts& Counts) {
  pair_count_loops::AminoCounts(RowA, RowB, NoOfWords, Counts);
}

TNucPairCountKernel NucPairCountKernel() {
  static const TNucPairCountKernel kernel = [] {
    __builtin_cpu_init();
    // The tests run from the widest registers to the plainest, since a processor that passes an
    // early test usually passes the later ones too.
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vpopcntdq"))
      return &CountNucPairCellsAvx512;
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt")) return &CountNucPairCellsAvx2;
    if (__builtin_cpu_supports("popcnt")) return &CountNucPairCellsPopcnt;
    return &CountNucPairCellsPortable;
  }();
  return kernel;
}

void TPackedNucSeqs::Prepare(int32_t NoOfSeqs, int32_t NoOfSites, const std::vector<int32_t>* Weights) {
  // PackRow does not receive Weights, so the choice between the two packing paths is kept here.
  FIdentity = !Weights;
  FNoOfSites = NoOfSites;
  FLength = PackedSiteOrder(NoOfSites, Weights, FSiteOrder);
  FNoOfWords = static_cast<int32_t>((FLength + 63) / 64);
  // All storage is sized here, so that PackRow calls for different rows never resize a vector and
  // write only to their own elements. The weighted path ORs into these zeros and needs a new
  // Prepare before a row is packed again.
  FBits.assign(4 * static_cast<size_t>(FNoOfWords) * static_cast<size_t>(NoOfSeqs), 0);
  FBadCode.assign(static_cast<size_t>(NoOfSeqs), 0);
  FCodeCounts.assign(static_cast<size_t>(NoOfSeqs), {0, 0, 0, 0, 0});
}

void TPackedNucSeqs::PackRow(int32_t i, const uint8_t* Seq) {
  std::array<int32_t, 6> counts{};  // codes 0..4, and 5 for any code above
  // Counts come from the raw sites, not the packed order, so weights do not change them. A code of
  // 9 is clamped to slot 5.
  for (int32_t k = 0; k < FNoOfSites; ++k) ++counts[std::min<uint8_t>(Seq[k], 5)];
  FBadCode[static_cast<size_t>(i)] = counts[5] > 0;
  std::copy_n(counts.begin(), 5, FCodeCounts[static_cast<size_t>(i)].begin());

  uint64_t* row = FBits.data() + 4 * static_cast<size_t>(FNoOfWords) * static_cast<size_t>(i);
  if (FIdentity) {
    PackIdentityRow(Seq, row);
    return;
  }
  const int32_t* order = FSiteOrder.data();
  for (int64_t t = 0; t < FLength; ++t) {
    const uint8_t code = Seq[order[t]];
    // Code 4 is counted above but sets no plane, so it drops out of all sixteen cells.
    if (code < 4) row[4 * static_cast<size_t>(t >> 6) + code] |= uint64_t{1} << (t & 63);
  }
}

namespace {
constexpr uint64_t LowSevenBits = 0x7F7F7F7F7F7F7F7FULL;
constexpr uint64_t HighBits = 0x8080808080808080ULL;

// Bit k set when byte k of Bytes equals Code (eight sites at once).
inline uint64_t EqualByteBits(uint64_t Bytes, uint8_t Code) {
  // A byte equal to Code becomes 0: for Code 2, byte 0x02 gives 0x00 and 0x03 gives 0x01.
  const uint64_t t = Bytes ^ (0x0101010101010101ULL * Code);
  // Per byte, 0x01 + 0x7F sets the high bit while 0x00 + 0x7F does not. Masking first limits the
  // sum to 0xFE, so no carry reaches the next byte; the OR with t catches bytes of 0x80 and above.
  const uint64_t nonZero = (((t & LowSevenBits) + LowSevenBits) | t) & HighBits;
  const uint64_t zero = ~nonZero & HighBits;
  // Gathers the eight flag bits into the top byte, byte k to bit 56 + k.
  return ((zero >> 7) * 0x0102040810204080ULL) >> 56;
}
}  // namespace

void TPackedNucSeqs::PackIdentityRow(const uint8_t* Seq, uint64_t* Row) const {
  for (int32_t w = 0; w < FNoOfWords; ++w) {
    const int64_t first = 64 * static_cast<int64_t>(w);
    const int64_t count = std::min<int64_t>(64, FLength - first);
    uint64_t planes[4] = {0, 0, 0, 0};
    int64_t b = 0;
    for (; b + 8 <= count; b += 8) {
      uint64_t bytes;
      // The copy needs no alignment of Seq. With little-endian byte order, byte k is site first +
      // b + k, so its flag lands on bit b + k.
      std::memcpy(&bytes, Seq + first + b, 8);
      for (uint8_t x = 0; x < 4; ++x) planes[x] |= EqualByteBits(bytes, x) << b;
    }
    // Takes the last sites one by one, because an eight-byte load would read beyond them. With 70
    // sites the second word has six, all handled here.
    for (; b < count; ++b) {
      const uint8_t code = Seq[first + b];
      if (code < 4) planes[code] |= uint64_t{1} << b;
    }
    for (int x = 0; x < 4; ++x) Row[4 * static_cast<size_t>(w) + static_cast<size_t>(x)] = planes[x];
  }
}

void TPackedNucSeqs::Pack(const uint8_t* const* Seqs, int32_t NoOfSeqs, int32_t NoOfSites,
                          const std::vector<int32_t>* Weights) {
  Prepare(NoOfSeqs, NoOfSites, Weights);
  for (int32_t i = 0; i < NoOfSeqs; ++i) PackRow(i, Seqs[i]);
}

}  // namespace zova
