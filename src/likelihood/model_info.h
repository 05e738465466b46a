#pragma once
// TModelInfo: the result record of one substitution-model fit (names, data
// type, parameter count, sample size, log likelihood, AICc, BIC, gamma shape,
// invariant proportion, site counts, category rates, state frequencies and
// the rate matrix). A model fills the model part (GetInfo); the analyses add
// the log likelihood and criteria. The record writes itself as a binary block
// of session files, as name=value text, as a line of the model table and as
// caption sentences.
//
// States follow the model's order: A T C G for "DNA", A R N D C Q E G H I L K
// M F P S T W Y V otherwise. Rate, Freq and Matrix hold 20 (20 x 20) doubles
// of which the model's share is used; Matrix is row = from-state.
//
// A plain value record (copyable). Reading a block raises EFileError on a
// short or damaged file; the printers raise EZovaError only for a NaN among
// AICc, BIC or LnL ("A calculated value is NAN (Not a Number)").
//
// R has no value when no transversion can occur (frequencies without purines
// or without pyrimidines): the record then holds TsTvNotApplicable, and every
// printer writes "n/a". A stored R that is not a finite number of at least 0
// (an older file's infinity) reads as the same.

#include <array>
#include <cstdint>
#include <iosfwd>
#include <limits>
#include <memory>
#include <string>

namespace zova {

class TStringList;

inline constexpr int32_t ModelInfoMaxStates = 20;
inline constexpr int32_t ModelInfoMaxRates = 20;

class TModelInfo {
 public:
  std::string ModelName;  // e.g. "HKY+G+I"; protein models with data frequencies add "+F"
  std::string FullName;   // e.g. "Hasegawa-Kishino-Yano (1985) model (+G+I)"
  std::string DataType;   // "DNA" or "Protein"
  int32_t NoOfParams = 0;
  uint64_t NoOfSamples = 0;
  double LnL = 0.0;
  double AICc = 0.0;
  double BIC = 0.0;
  double Gamma = 0.0;
  double Invar = 0.0;
  int32_t NoOfSites = 0;
  int32_t NoOfCommonSites = 0;
  int32_t NoOfInvarSites = 0;
  int32_t NoOfGapSites = 0;
  int32_t SiteCoverage = 0;
  bool UseInvar = false;
  double R = 0.0;  // transition/transversion ratio (nucleotide models); TsTvNotApplicable without a value
  int32_t NoOfRates = 0;
  std::array<double, ModelInfoMaxRates> Rate{};
  std::array<double, ModelInfoMaxStates> Freq{};
  std::array<std::array<double, ModelInfoMaxStates>, ModelInfoMaxStates> Matrix{};

  // Copies everything except NoOfSites, NoOfCommonSites, NoOfInvarSites,
  // NoOfGapSites, SiteCoverage and UseInvar, which keep this record's values.
  void Assign(const TModelInfo& Source);

  // The binary block: strings as an int32 length and the bytes, integers
  // little-endian, doubles as 8 bytes, the flag as one byte; no version.
  void WriteToFile(std::ostream& F) const;
  // Reads the block (the session version is not consulted); a stored text
  // length of 0 or less leaves that field as it was. A short or damaged block
  // (a text longer than the file or MaxModelInfoText, NoOfRates outside
  // 0..20) raises EFileError beginning "Damaged session data: " and changes
  // nothing. True when the block was read.
  bool ReadFromFile(std::istream& F, int32_t SessionVersion);

  // Character i of "ATCG" for "DNA", of "ARNDCQEGHILKMFPSTWYV" otherwise;
  // '?' outside the alphabet.
  char Letter(int32_t i) const;

  // Aligned "label = value" lines (labels padded to 40); a new list.
  std::unique_ptr<TStringList> ToStringList(int32_t ParamsOffset) const;
  // ToStringList(0) as a text file; true when the file exists afterwards.
  bool SaveToFile(const std::string& FileName) const;
  // One line of the fixed-width model table, and its header.
  std::string ToTabularString() const;
  static std::string TabularHeaderString();
  // Caption sentences about the category rates and the state frequencies.
  std::string CatRatesCaption() const;
  std::string FrequenciesCaption() const;
  // ModelName without "+G", "+I", "+F" and "()" (first occurrence of each),
  // trimmed: HKY+G+I gives "HKY".
  std::string BaseModelName() const;
  // FullName without "+Gamma ", "+Invar ", "+G", "+I" and "()", trimmed; a
  // " (+Freq)" mark stays.
  std::string FullBaseModelName() const;
  bool IsPlusFModel() const;
  bool IsSameBaseModel(const TModelInfo& Other) const;
};

// R of a record when the ratio has no value.
inline constexpr double TsTvNotApplicable = std::numeric_limits<double>::quiet_NaN();

// The ratio of the expected rates of transitions and transversions;
// TsTvNotApplicable when no transversion can occur (Transversions 0, or not a
// positive number).
double TsTvRatio(long double Transitions, long double Transversions);
// Whether R holds a ratio: a finite number of at least 0.
bool HasTsTvRatio(double R);
// R in fixed notation with Decimals decimals, or "n/a" when it has no value.
std::string TsTvText(double R, int32_t Decimals);

// Longest name or data-type text a model block may hold.
inline constexpr int32_t MaxModelInfoText = 65536;

// Appends unpadded key=value lines ("Model=", "Num of params=", "AICc=",
// "BIC=", "LnL=", "Invar=", "Gamma=", "R=", then r(XY)= for the nucleotide
// pairs in the order A, T, C, G whatever the data type).
void ModelInfoToStringList(const TModelInfo& MI, TStringList& List);
// MI.ToStringList(0) headed by "NumTreesExplored=" and the number, saved to
// FileName; the second form heads it with "[ modelInfo ]". Raise EFileError
// when the file cannot be written.
void ModelInfoToFile(const TModelInfo& MI, const std::string& FileName, int32_t NumTreesExplored);
void ModelInfoToFile(const TModelInfo& MI, const std::string& FileName);

}  // namespace zova
