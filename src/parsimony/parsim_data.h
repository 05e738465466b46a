#pragma once
// The inputs shared by the parsimony engines: the per-taxon rows of parsimony
// maps, the packing of chosen sites into bit-sliced state sets (see
// fitch_kernels.h) and site weights as bit planes.
//
// Parsimony maps (char_codes.h): nucleotide rows hold one byte per site (A 1,
// T 2, C 4, G 8, ambiguity codes their unions, 255 for N, gaps and missing
// data); amino-acid rows one 32-bit word per site (residue k of the order A C D
// E F G H I K L M N P Q R S T V W Y owns bit k, 0x0FFFFFFF for unknown). Sites
// are numbered from 0. Rows are borrowed: their owner keeps them alive and
// unchanged while an engine built on them lives. Reading is thread safe.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace zova {

// The seed of a parsimony search whose analysis carries none: a search is
// repeatable whatever its options.
inline constexpr uint64_t DefaultParsimonySeed = 7777;

class TSeqRowList;

class TParsimMapRows {
 public:
  TParsimMapRows() = default;
  // Every row must hold NoOfSites codes; null rows raise EZovaError.
  static TParsimMapRows FromBytes(std::vector<const uint8_t*> Rows, int32_t NoOfSites);
  static TParsimMapRows FromWords(std::vector<const int32_t*> Rows, int32_t NoOfSites);
  // The rows of a parsimony preparation (byte rows: nucleotides; wide rows: amino acids).
  static TParsimMapRows FromRowList(const TSeqRowList& List, int32_t NoOfSites);

  int32_t NoOfTaxa() const { return static_cast<int32_t>(IsAmino() ? FWords.size() : FBytes.size()); }
  int32_t NoOfSites() const { return FNoOfSites; }
  bool IsAmino() const { return FIsAmino; }
  // 8 for nucleotide maps, 32 for amino-acid maps.
  int32_t NoOfBits() const { return FIsAmino ? 32 : 8; }
  int32_t NoOfStatePlanes() const { return FIsAmino ? 20 : 4; }
  uint32_t MissingCode() const { return FIsAmino ? 0x0FFFFFFFu : 255u; }
  // The state bits a code may carry (4 or 20 low bits).
  uint32_t StateMask() const { return FIsAmino ? 0xFFFFFu : 0xFu; }
  uint32_t Code(int32_t Taxon, int32_t Site) const {
    return FIsAmino ? static_cast<uint32_t>(FWords[static_cast<size_t>(Taxon)][Site])
                    : FBytes[static_cast<size_t>(Taxon)][Site];
  }

 private:
  std::vector<const uint8_t*> FBytes;
  std::vector<const int32_t*> FWords;
  int32_t FNoOfSites = 0;
  bool FIsAmino = false;
};

// Text sequences coded as parsimony maps, owned. Nucleotides: A 1, T and U 2,
// C 4, G 8, the IUPAC ambiguity letters their unions, any other character 15.
// Amino acids: the twenty residue letters their bit, any other character the
// unknown code. Upper and lower case alike.
class TParsimTextMaps {
 public:
  // Raises EZovaError naming the first sequence whose length differs from the first's.
  TParsimTextMaps(const std::vector<std::string>& Seqs, bool IsAmino);
  const TParsimMapRows& Rows() const { return FRows; }

 private:
  std::vector<std::vector<uint8_t>> FBytes;
  std::vector<std::vector<int32_t>> FWords;
  TParsimMapRows FRows;
};

// A 64-byte aligned block of 64-bit words, zero-filled on allocation.
class TAlignedWords {
 public:
  TAlignedWords() = default;
  explicit TAlignedWords(size_t Count) { Resize(Count); }
  // Discards the contents.
  void Resize(size_t Count);
  uint64_t* Data() { return FData.get(); }
  const uint64_t* Data() const { return FData.get(); }
  size_t Size() const { return FSize; }

 private:
  struct TFree {
    void operator()(uint64_t* p) const;
  };
  std::unique_ptr<uint64_t[], TFree> FData;
  size_t FSize = 0;
};

inline int32_t NoOfSiteBlocks(int32_t NoOfSites) { return (NoOfSites + 63) / 64; }

// Writes the bit-sliced sets of one taxon at the chosen sites (Sites[k] is the
// input site of packed site k) into Out (NoOfSiteBlocks(Sites.size()) x P words).
void PackTaxonStates(const TParsimMapRows& Rows, int32_t Taxon, std::span<const int32_t> Sites, uint64_t* Out);

// The state set at packed site k (P planes), as a word with bit p for state p.
uint32_t UnpackStateSet(const uint64_t* Sets, int32_t P, int32_t k);

// Site weights as bit planes (fitch_kernels.h).
class TWeightPlanes {
 public:
  // Weights per packed site; an empty span means no weights. Raises
  // EZovaError for a negative weight.
  void Set(std::span<const int32_t> Weights);
  void Clear();
  bool Active() const { return FK > 0 || FAllZero; }
  const uint64_t* Planes() const { return FK > 0 ? FPlanes.data() : FZero.data(); }
  int32_t NoOfPlanes() const { return FK > 0 ? FK : (FAllZero ? 1 : 0); }

 private:
  std::vector<uint64_t> FPlanes;
  std::vector<uint64_t> FZero;  // one zero plane: every weight 0
  int32_t FK = 0;
  bool FAllZero = false;
};

}  // namespace zova
