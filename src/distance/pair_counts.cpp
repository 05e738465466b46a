// Packing of nucleotide sequences and the choice of the pair-count kernel.

#include "distance/pair_counts.h"

#include <bit>

namespace zova {

// Kernels compiled for particular instruction sets (pair_counts_*.cpp).
void CountNucPairCellsPopcnt(const uint64_t* RowA, const uint64_t* RowB, int32_t NoOfWords, TNucPairCells& Cells);
void CountNucPairCellsAvx2(const uint64_t* RowA, const uint64_t* RowB, int32_t NoOfWords, TNucPairCells& Cells);
void CountAminoPairPopcnt(const uint64_t* RowA, const uint64_t* RowB, int32_t NoOfWords, TAminoPairCounts& Counts);

void CountNucPairCellsPortable(const uint64_t* RowA, const uint64_t* RowB, int32_t NoOfWords, TNucPairCells& Cells) {
  int64_t c[4][4] = {};
  for (int32_t w = 0; w < NoOfWords; ++w) {
    const uint64_t* a = RowA + 4 * static_cast<size_t>(w);
    const uint64_t* b = RowB + 4 * static_cast<size_t>(w);
    for (int x = 0; x < 4; ++x)
      for (int y = 0; y < 4; ++y) c[x][y] += std::popcount(a[x] & b[y]);
  }
  for (int x = 0; x < 4; ++x)
    for (int y = 0; y < 4; ++y) Cells[x][y] = static_cast<int32_t>(c[x][y]);
}

void CountAminoPairPortable(const uint64_t* RowA, const uint64_t* RowB, int32_t NoOfWords, TAminoPairCounts& Counts) {
  int64_t L = 0, nd = 0;
  for (int32_t w = 0; w < NoOfWords; ++w) {
    const uint64_t* a = RowA + 6 * static_cast<size_t>(w);
    const uint64_t* b = RowB + 6 * static_cast<size_t>(w);
    const uint64_t both = a[5] & b[5];
    const uint64_t diff = (a[0] ^ b[0]) | (a[1] ^ b[1]) | (a[2] ^ b[2]) | (a[3] ^ b[3]) | (a[4] ^ b[4]);
    L += std::popcount(both);
    nd += std::popcount(both & diff);
  }
  Counts.L = static_cast<int32_t>(L);
  Counts.nd = static_cast<int32_t>(nd);
}

TAminoPairCountKernel AminoPairCountKernel() {
  static const TAminoPairCountKernel kernel = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("popcnt") ? &CountAminoPairPopcnt : &CountAminoPairPortable;
  }();
  return kernel;
}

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
  FNoOfWords = static_cast<int32_t>((length + 63) / 64);
  const size_t rowWords = PlanesPerWord * static_cast<size_t>(FNoOfWords);
  FBits.assign(rowWords * static_cast<size_t>(NoOfSeqs), 0);
  for (int32_t i = 0; i < NoOfSeqs; ++i) {
    const uint8_t* seq = Seqs[i];
    uint64_t* row = FBits.data() + rowWords * static_cast<size_t>(i);
    for (int64_t t = 0; t < length; ++t) {
      const uint8_t code = Weights ? seq[FSiteOrder[static_cast<size_t>(t)]] : seq[t];
      if (code > 19) continue;
      uint64_t* word = row + PlanesPerWord * static_cast<size_t>(t >> 6);
      const uint64_t bit = uint64_t{1} << (t & 63);
      for (int b = 0; b < 5; ++b)
        if (code & (1 << b)) word[b] |= bit;
      word[5] |= bit;
    }
  }
}

TNucPairCountKernel NucPairCountKernel() {
  static const TNucPairCountKernel kernel = [] {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt")) return &CountNucPairCellsAvx2;
    if (__builtin_cpu_supports("popcnt")) return &CountNucPairCellsPopcnt;
    return &CountNucPairCellsPortable;
  }();
  return kernel;
}

void TPackedNucSeqs::Pack(const uint8_t* const* Seqs, int32_t NoOfSeqs, int32_t NoOfSites,
                          const std::vector<int32_t>* Weights) {
  const bool identity = !Weights;
  const int64_t length = PackedSiteOrder(NoOfSites, Weights, FSiteOrder);
  FNoOfWords = static_cast<int32_t>((length + 63) / 64);
  const size_t rowWords = 4 * static_cast<size_t>(FNoOfWords);
  FBits.assign(rowWords * static_cast<size_t>(NoOfSeqs), 0);
  FBadCode.assign(static_cast<size_t>(NoOfSeqs), 0);
  FCodeCounts.assign(static_cast<size_t>(NoOfSeqs), {0, 0, 0, 0, 0});

  for (int32_t i = 0; i < NoOfSeqs; ++i) {
    const uint8_t* seq = Seqs[i];
    uint64_t* row = FBits.data() + rowWords * static_cast<size_t>(i);
    std::array<int32_t, 5>& counts = FCodeCounts[static_cast<size_t>(i)];
    uint8_t bad = 0;
    for (int32_t k = 0; k < NoOfSites; ++k) {
      const uint8_t code = seq[k];
      if (code > 4) {
        bad = 1;
        continue;
      }
      ++counts[code];
    }
    FBadCode[static_cast<size_t>(i)] = bad;
    if (identity) {
      for (int32_t k = 0; k < NoOfSites; ++k) {
        const uint8_t code = seq[k];
        if (code < 4) row[4 * static_cast<size_t>(k >> 6) + code] |= uint64_t{1} << (k & 63);
      }
    } else {
      for (int64_t t = 0; t < length; ++t) {
        const uint8_t code = seq[FSiteOrder[static_cast<size_t>(t)]];
        if (code < 4) row[4 * static_cast<size_t>(t >> 6) + code] |= uint64_t{1} << (t & 63);
      }
    }
  }
}

}  // namespace zova
