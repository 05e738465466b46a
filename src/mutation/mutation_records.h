#pragma once
// The reply records of the variant-diagnosis service: the genes of a gene
// search (read from its XML reply) and one row of predictions per variant
// (read from one comma-separated reply line). Missing numbers are held as
// MissingValue and shown as "NA".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zova {

inline constexpr int64_t MissingValue = -99999999;

struct TGeneEntry {
  std::string GeneName;
  std::string NMID;  // mRNA accession (NM_)
  std::string NPID;  // protein accession (NP_)
  std::string Product;
  friend bool operator==(const TGeneEntry&, const TGeneEntry&) = default;
};

// The reply of one gene search, in document order.
class TTarselSearchResult {
 public:
  // Reads an XML reply: each "result" element of the document element (names
  // compared without regard to case) is one gene; "error" and other elements
  // are skipped. A reply that is not XML raises EZovaError naming the problem.
  void ParseXmlText(std::string_view Xml);
  void ParseXML(const std::string& FileName);
  void AddResult(TGeneEntry Entry) { FEntries.push_back(std::move(Entry)); }
  int32_t GetNumResults() const { return static_cast<int32_t>(FEntries.size()); }
  // Null when Index is outside 0 .. count - 1.
  const TGeneEntry* GetResult(int32_t Index) const;
  const std::vector<TGeneEntry>& Entries() const { return FEntries; }

 private:
  std::vector<TGeneEntry> FEntries;
};

// One field of a reply line: a whole number, a floating-point number or a text.
using TFieldValue = std::variant<int64_t, double, std::string>;
using TFieldArray = std::vector<TFieldValue>;

// The number of fields a prediction line holds.
inline constexpr int32_t PredictionFieldCount = 44;

class TMutationDiagnosis {
 public:
  TMutationDiagnosis() = default;
  // Fills every field from its place in the row; a field the row lacks, or
  // of the wrong kind, is missing (MissingValue, or the text form). A
  // position field whose whole number no eight-byte integer holds raises
  // EZovaError naming the field and its value.
  explicit TMutationDiagnosis(const TFieldArray& Fields);

  std::string RsID, PeptideID, MRNAID, WildAllele, MutantAllele, ConsPred, TarselPred;
  double TarselPVal = MissingValue;
  std::string PolyPhenPred, PolyPhenPred_Balanced, SiftPred, SiftPred_Balanced;
  double TarselScore = MissingValue, PolyPhenScore = MissingValue, SiftScore = MissingValue;
  double GranthamDist = MissingValue, Blosum62 = MissingValue;
  double RateVertebrate = MissingValue, TimeFitchVertebrate = MissingValue, TimeMutVertebrate = MissingValue;
  std::string Chromosome;
  int64_t ChromosomePos = MissingValue;
  std::string Strand;
  int64_t NucPos = MissingValue;
  int64_t AAPos = MissingValue;
  std::string WildNuc, MutantNuc;

  // The number (1 to 17) of the first searchable value at or after
  // StartColumn whose text holds Query (letter case ignored); -1 for none.
  // Order: rsID, peptide, mRNA, wild, mutant, consensus, Tarsel prediction,
  // Tarsel p-value, PolyPhen, PolyPhen balanced, SIFT, SIFT balanced, Tarsel
  // score, PolyPhen score, SIFT score, Grantham distance, BLOSUM62.
  int32_t TextSearch(std::string_view Query, int32_t StartColumn) const;
  // The text of searchable value K (numbers with 15 significant digits).
  std::string SearchText(int32_t K) const;
};

// True for the missing-number mark, compared as the views do (single
// precision, within one millionth of -1E8).
bool IsMissingNumber(double Value);
// "NA" for the mark, else the value with Decimals decimals.
std::string FormatScore(double Value, int32_t Decimals);
// "NA" for the mark, else "%.3e".
std::string FormatPValue(double Value);
std::string FormatWhole(int64_t Value);

}  // namespace zova
