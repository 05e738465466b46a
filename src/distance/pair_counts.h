#pragma once
// Sequences packed for pair counting: nucleotides as base planes, residues as
// code planes.
//
// Nucleotides. Each sequence of distance
// codes (A 0, T 1, C 2, G 3, anything else not compared) becomes four bit
// planes, one per base, 64 sites per word, the four planes of a word side by
// side: row[4 w + b] holds base b of sites 64 w .. 64 w + 63. The sites of a
// pair with base x in one sequence and y in the other are then
// popcount(row_i[4w + x] & row_j[4w + y]) summed over the words, which is what
// the pair counters below compute for all sixteen (x, y) at once.
//
// Site weights (a bootstrap resample) are honoured by packing site k as many
// times as its weight, so weighted counts need no more work than plain ones.
//
// Pack runs on one thread; the packed rows are read-only afterwards and may be
// shared by any number of threads.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zova {

// Sixteen counts, [x][y] with x the base of the first sequence.
using TNucPairCells = std::array<std::array<int32_t, 4>, 4>;

// Counts the cells of two packed rows of NoOfWords words each.
using TNucPairCountKernel = void (*)(const uint64_t* RowA, const uint64_t* RowB, int32_t NoOfWords,
                                     TNucPairCells& Cells);
// The fastest kernel this processor runs (chosen once).
TNucPairCountKernel NucPairCountKernel();
// The portable kernel (the reference of the others).
void CountNucPairCellsPortable(const uint64_t* RowA, const uint64_t* RowB, int32_t NoOfWords, TNucPairCells& Cells);

class TPackedNucSeqs {
 public:
  // Packs the first NoOfSites codes of NoOfSeqs sequences; with Weights (one
  // entry per site) site k is packed Weights[k] times. Also notes, per
  // sequence, whether a code above 4 occurs and how often each code 0..4
  // occurs (unweighted).
  void Pack(const uint8_t* const* Seqs, int32_t NoOfSeqs, int32_t NoOfSites, const std::vector<int32_t>* Weights);
  // The same in two steps, so that rows can be packed on several threads:
  // Prepare once, then PackRow for every sequence (each row on one thread).
  void Prepare(int32_t NoOfSeqs, int32_t NoOfSites, const std::vector<int32_t>* Weights);
  void PackRow(int32_t i, const uint8_t* Seq);

  int32_t NoOfWords() const { return FNoOfWords; }
  const uint64_t* Row(int32_t i) const {
    return FBits.data() + static_cast<std::size_t>(i) * 4 * static_cast<std::size_t>(FNoOfWords);
  }
  bool HasBadCode(int32_t i) const { return FBadCode[static_cast<std::size_t>(i)] != 0; }
  // Unweighted occurrences of code c (0..4) in sequence i.
  int32_t CodeCount(int32_t i, int32_t c) const { return FCodeCounts[static_cast<std::size_t>(i)][static_cast<std::size_t>(c)]; }

 private:
  void PackIdentityRow(const uint8_t* Seq, uint64_t* Row) const;

  int32_t FNoOfWords = 0;
  int32_t FNoOfSites = 0;
  int64_t FLength = 0;
  bool FIdentity = true;
  std::vector<uint64_t> FBits;
  std::vector<uint8_t> FBadCode;
  std::vector<std::array<int32_t, 5>> FCodeCounts;
  std::vector<int32_t> FSiteOrder;  // packed position -> site
};

// Residues (codes 0..19 compared; 20 and above not). Each sequence becomes six
// planes per 64 sites: the five bits of the code and a plane of compared
// sites, side by side: row[6 w + b]. Weights are honoured as for nucleotides.
struct TAminoPairCounts {
  int32_t L = 0;   // sites compared
  int32_t nd = 0;  // of which different
};
using TAminoPairCountKernel = void (*)(const uint64_t* RowA, const uint64_t* RowB, int32_t NoOfWords,
                                       TAminoPairCounts& Counts);
TAminoPairCountKernel AminoPairCountKernel();
void CountAminoPairPortable(const uint64_t* RowA, const uint64_t* RowB, int32_t NoOfWords, TAminoPairCounts& Counts);

class TPackedAminoSeqs {
 public:
  static constexpr int32_t PlanesPerWord = 6;
  void Pack(const uint8_t* const* Seqs, int32_t NoOfSeqs, int32_t NoOfSites, const std::vector<int32_t>* Weights);
  int32_t NoOfWords() const { return FNoOfWords; }
  const uint64_t* Row(int32_t i) const {
    return FBits.data() + static_cast<std::size_t>(i) * PlanesPerWord * static_cast<std::size_t>(FNoOfWords);
  }

 private:
  int32_t FNoOfWords = 0;
  std::vector<uint64_t> FBits;
  std::vector<int32_t> FSiteOrder;
};

// The packed positions of NoOfSites sites: empty for every site once, else
// site k repeated Weights[k] times. Returns the number of packed positions.
int64_t PackedSiteOrder(int32_t NoOfSites, const std::vector<int32_t>* Weights, std::vector<int32_t>& Order);

}  // namespace zova
