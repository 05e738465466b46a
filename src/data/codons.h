#pragma once
// Codon codes and genetic-code based codon tables.
//
// A codon code is one byte: first position in bits 5-4, second in bits 3-2,
// third in bits 1-0, with T/U 0, C 1, A 2, G 3, so codes 0..63 run in TCAG order
// and index a 64-letter genetic code string directly. A codon holding any
// character that is not a base has both high bits set (192..255).
//
// TCodons holds one genetic code and does every operation on codon codes.
// TCodonInfo adds the tables of the codon-based distance methods: synonymous
// sites per codon (Nei-Gojobori with changes to stop codons left out) and, per
// codon pair, the synonymous and nonsynonymous changes counted over all
// shortest pathways that avoid stop codons. All failures raise error 4523.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace zova {

class TStringList;
class TExcelWrite;

namespace detail {
// Base value of a character (T/U 0, C 1, A 2, G 3); 0x100 for anything else.
constexpr std::array<int16_t, 256> MakeCodonBaseBits() {
  std::array<int16_t, 256> t{};
  for (auto& x : t) x = 0x100;
  const char bases[] = "TCAGtcag";
  for (int i = 0; i < 8; ++i) t[static_cast<uint8_t>(bases[i])] = static_cast<int16_t>(i % 4);
  t['U'] = 0;
  t['u'] = 0;
  return t;
}
inline constexpr std::array<int16_t, 256> CodonBaseBits = MakeCodonBaseBits();
}  // namespace detail

class TCodons {
 public:
  TCodons();
  virtual ~TCodons() = default;

  // Installs a 64-letter code table; letters that are not one of the twenty
  // amino acids become stops ('*'). Error "Invalid code table: " + table
  // (and no table installed) for any other length. A different table marks
  // every table computed from the old one as not generated.
  void SetCodeTable(std::string_view CodeTable);
  bool HasCodeTable() const { return FHasCodeTable; }
  std::string GetCodeTable() const { return std::string(FCodeTable.data(), FCodeTable.size()); }

  char GetAminoAcid(uint8_t Codon) const;
  char GetIntAminoAcid(int32_t Codon) const;
  // The code of three characters (either case, U as T); any character that is
  // not a base sets both high bits.
  static uint8_t MakeCodonBitMap(char First, char Second, char Third) {
    const int v = detail::CodonBaseBits[static_cast<uint8_t>(First)] << 4 |
                  detail::CodonBaseBits[static_cast<uint8_t>(Second)] << 2 |
                  detail::CodonBaseBits[static_cast<uint8_t>(Third)];
    // A non-base carries 0x100 (or shifted copies of it): fold it into 0xC0.
    return static_cast<uint8_t>((v & 0x3F) | ((v & ~0x3F) ? 0xC0 : 0));
  }
  // Three letters of U, C, A, G (U, not T).
  static std::string MakeCodonString(uint8_t Codon);
  static bool IsAmbiguousCodon(uint8_t Codon) { return Codon > 63; }
  int32_t NoOfDifferences(uint8_t Codon1, uint8_t Codon2) const;
  int32_t BaseAt(uint8_t Codon, int32_t Pos) const;
  uint8_t MutateTo(uint8_t Codon1, uint8_t Codon2, int32_t Pos) const;
  // 0 equal bases, -1 transition, 1 transversion.
  int32_t CppCompareCodonPos(uint8_t Codon1, uint8_t Codon2, int32_t Pos) const;
  bool IsDifferent(uint8_t Codon1, uint8_t Codon2, int32_t Pos) const;
  bool IsTsDiff(uint8_t Codon1, uint8_t Codon2, int32_t Pos) const;
  bool IsTvDiff(uint8_t Codon1, uint8_t Codon2, int32_t Pos) const;
  // 0 same base, 1 transition, 2 transversion.
  int32_t DiffType(uint8_t Codon1, uint8_t Codon2, int32_t Pos) const;

  // Degeneracy of a position: 0, 2, 3 or 4.
  int32_t CppRedundancyAt(std::string_view CodeTable, uint8_t Codon, int32_t Pos) const;
  // 0, 3, 4 as above; a two-fold position is 2 when its synonymous change is
  // a transition and 1 when it is a transversion.
  int32_t CppExtRedundancyAt(std::string_view CodeTable, uint8_t Codon, int32_t Pos) const;
  bool GenerateRedundancy();
  bool GenerateExtRedundancy();
  // 0, 2 (two- or three-fold) or 4.
  int32_t GetRedundancy(uint8_t Codon, int32_t Pos);
  int32_t GetExtendedRedundancy(uint8_t Codon, int32_t Pos);

  double CppNoOfSynSites(std::string_view CodeTable, uint8_t Codon, double Weight) const;
  double GetNoOfSynSites(uint8_t Codon, double Weight) const;

 protected:
  // Called by SetCodeTable when the installed table changes.
  virtual void CodeTableChanged() {}
  std::string_view CodeTableView() const { return {FCodeTable.data(), FCodeTable.size()}; }
  bool IsStop(uint8_t Codon) const { return FCodeTable[Codon] == '*'; }

  std::array<char, 64> FCodeTable;
  std::array<int32_t, 3> FPosMask{0x30, 0x0C, 0x03};
  std::array<int32_t, 3> FPosShift{4, 2, 0};
  int32_t FCodonMask = 0x3F;
  // Plain and extended degeneracy are kept apart so that one object can be
  // asked for both kinds.
  std::array<std::array<int32_t, 3>, 64> FRedundancy{};
  std::array<std::array<int32_t, 3>, 64> FExtRedundancy{};
  bool FHasCodeTable = false;
  bool FRedundancyGenerated = false;
  bool FExtRedundancyGenerated = false;
};

class TCodonInfo : public TCodons {
 public:
  TCodonInfo();

  bool GenerateSynSiteTable();
  double GetSynSites(uint8_t Codon) const;
  double GetNonSynSites(uint8_t Codon) const;

  bool GenerateDsDnMatrices();
  // Sum of the four cells of the pair: the number of steps over all
  // remaining pathways.
  int32_t TotalDsDn(uint8_t Codon1, uint8_t Codon2) const;
  // Mean synonymous / nonsynonymous changes per remaining pathway.
  double GetSynDiff(uint8_t Codon1, uint8_t Codon2) const;
  double GetNonSynDiff(uint8_t Codon1, uint8_t Codon2) const;
  double GetTsSynDiff(uint8_t Codon1, uint8_t Codon2) const;
  double GetTsNonSynDiff(uint8_t Codon1, uint8_t Codon2) const;
  double GetTvSynDiff(uint8_t Codon1, uint8_t Codon2) const;
  double GetTvNonSynDiff(uint8_t Codon1, uint8_t Codon2) const;

  // Appends the synonymous-site table and/or the pathway-count table as text.
  void WriteIntrinsicTables(TStringList& List, bool WithSitesTable, bool WithPairTable);
  // The same tables as spreadsheet rows on worksheet 0.
  void WriteIntrinsicTablesExcel(TExcelWrite& Writer, bool WithSitesTable, bool WithPairTable);

  // Steps of the pathway counting.
  void CppGetCodonDiffPathwayCounts(uint8_t Codon1, uint8_t Codon2);
  void DiffInOne(uint8_t Hi, uint8_t Lo, int32_t Pos);
  void DiffInTwo(uint8_t Hi, uint8_t Lo, int32_t Pos1, int32_t Pos2);
  void DiffInThree(uint8_t Hi, uint8_t Lo);
  void InitDsDnMatElts(uint8_t Codon1, uint8_t Codon2, int32_t TsSyn, int32_t TsNonSyn, int32_t TvSyn,
                       int32_t TvNonSyn);

  double TsWeight = 1.0;
  bool SynSitesGenerated = false;
  bool DsDnGenerated = false;

 protected:
  void CodeTableChanged() override;

 private:
  void ResetTables();
  std::string CodonLabel(uint8_t Codon) const;
  bool IsComputed(uint8_t Hi, uint8_t Lo) const { return FTsCounts[Hi][Lo] >= 0; }
  // The four cells of a pair: Ts syn, Ts nonsyn, Tv syn, Tv nonsyn.
  std::array<int32_t, 4> PairCells(uint8_t Codon1, uint8_t Codon2) const;
  double DiffOf(uint8_t Codon1, uint8_t Codon2, int32_t Cells) const;

  std::array<double, 64> FSynSites{};
  std::array<std::array<int32_t, 64>, 64> FTsCounts;
  std::array<std::array<int32_t, 64>, 64> FTvCounts;
};

}  // namespace zova
