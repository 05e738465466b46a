#pragma once
// TLexAlleleFreq reads a text file of allele or genotype frequencies of
// populations at several loci:
//
//   #ZOVA
//   #Title <text to the end of the line>
//   #Format DataType=AlleleFreq NLoci=2 Missing=? ;        (optional)
//   #Description <text> ;                                 (optional)
//   #Command LocusName=L1 NAlleles=3 ;
//   a1 a2 a3 #
//   Pop1 NChr = 20  4 10 6 #
//   Pop2 NChr = 10  0.2 0.5 0.3
//   #Command ...
//
// Genotype data give, after the population name and one further token, the
// lower triangle of the genotype values by rows; genotype counts become
// frequencies with the number of individuals as the record's NChr. Allele
// counts that add up to NChr become frequencies; sums that are not 1 are
// confirmed with the user.
//
// Use: SetFileName (or SetText), ReadHeader, ReadData, then the names
// (GetTaxon), counts and the loci and population records (GetLocusInfo and
// GetFreqInfo hand them over). Every fault raises EKeywordLexerError naming
// the line; what was read stays with the reader and is freed with it.

#include <cstdint>
#include <memory>
#include <vector>

#include "data/loci.h"
#include "formats/keyword_lexer.h"

namespace zova {

using TLocusPopFreqList = std::vector<std::unique_ptr<TLocusPopFreqInfo>>;

class TLexAlleleFreq : public TLexBase {
 public:
  TLexAlleleFreq();

  // Loads the keyword lists when needed ("Private/Ini/AlleleFreqKeywords.ini"
  // and "Private/Ini/StringToToken.ini"), then reads the header, the
  // optional format statement and the optional description.
  bool ReadHeader();
  bool ReadData();
  // The loci read; the reader keeps none afterwards.
  std::vector<std::unique_ptr<TLocusInfo>> GetLocusInfo();
  // Per locus, one record per population in file order; handed over.
  std::vector<TLocusPopFreqList> GetFreqInfo();

  int32_t FNoOfLoci = 0;
  int32_t FNoOfAlleles = -1;
  double FNChr = -1;
  int32_t FCurLocusIndex = -1;

 private:
  void LoadKeywordFiles();
  // Reads name=value assignments up to ";", checking each variable with CheckVariable.
  template <class FCheck>
  void ReadAssignments(const char* Statement, FCheck&& CheckVariable);
  void ReadFormat();
  void ReadDescription();
  void UpdateOptions(TSnTokenCode Variable, TSnTokenCode Value);
  void ProcessCommandStatement();
  void ReadAlleleNames();
  void ReadAlleleFreqs();
  void ReadGenotypeFreqs();
  // Reads a population name; false at "Command" (the locus ends). Counter
  // counts the populations of the locus.
  bool ReadPopulationName(int32_t& Counter, std::string& Name);
  // A value of a population line: a number, or -1 for the missing symbol.
  double ReadFreqValue();
  // Reads what follows a population line; false at the end of the data.
  bool ReadPopulationEnd();
  void CheckPopulationCount(int32_t Counter);
  // Yes/No question; "User aborted operation" on No.
  void ConfirmSum(const char* Kind, const std::string& Population, long double Sum) const;
  bool TokenIsSemicolon() const;
  bool TokenIsMissingSymbol() const;

  std::vector<std::unique_ptr<TLocusInfo>> FLoci;
  std::vector<TLocusPopFreqList> FFreqs;
  TLocusInfo* FCurLocus = nullptr;
};

}  // namespace zova
