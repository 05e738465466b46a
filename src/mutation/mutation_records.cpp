/*
 * Turns replies of the variant-diagnosis service into records and formats their numbers. XML text
 * passes through ReadGene into a gene list, while a prediction row arrives as split fields that
 * the TMutationDiagnosis constructor picks by fixed index. FieldText, FieldDouble and FieldInt
 * decide what an absent or mistyped field becomes. Missing numbers stay MissingValue until a
 * Format function turns them into "NA".
 */
#include "mutation/mutation_records.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <pugixml.hpp>

#include "common/errors.h"
#include "common/string_utils.h"

namespace zova {

namespace {

std::string ChildText(const pugi::xml_node& Node) { return Node.text().as_string(); }

// A repeated element overwrites the earlier one, and an absent one leaves its string empty. Case
// numbers are positions in the name list, so both must change together.
TGeneEntry ReadGene(const pugi::xml_node& Result) {
  TGeneEntry e;
  for (const pugi::xml_node& child : Result.children()) {
    if (child.type() != pugi::node_element) continue;
    switch (StringToCaseSelect(child.name(), {"gene_name", "nmid", "npid", "product"})) {
      case 0: e.GeneName = ChildText(child); break;
      case 1: e.NMID = ChildText(child); break;
      case 2: e.NPID = ChildText(child); break;
      case 3: e.Product = ChildText(child); break;
      default: break;
    }
  }
  return e;
}

// An index past the row's end gives empty text. Numbers become text again: a double of 3000000000
// gives "3000000000".
std::string FieldText(const TFieldArray& F, size_t I) {
  if (I >= F.size()) return {};
  const TFieldValue& v = F[I];
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  if (const auto* n = std::get_if<int64_t>(&v)) return std::to_string(*n);
  return fmt::format("{:.15g}", std::get<double>(v));
}

// A whole number too long for eight bytes, which the reply reader keeps as
// its text.
bool IsLongWholeNumber(std::string_view Text) {
  const std::string_view t = TrimView(Text);
  size_t start = !t.empty() && (t[0] == '-' || t[0] == '+') ? 1 : 0;
  if (start >= t.size()) return false;
  for (size_t i = start; i < t.size(); ++i)
    if (t[i] < '0' || t[i] > '9') return false;
  return true;
}

double FieldDouble(const TFieldArray& F, size_t I) {
  if (I >= F.size()) return static_cast<double>(MissingValue);
  if (const auto* n = std::get_if<int64_t>(&F[I])) return static_cast<double>(*n);
  if (const auto* d = std::get_if<double>(&F[I])) return *d;
  // A score may lose digits, so an overlong whole number is converted here, where FieldInt refuses
  // it. Text such as "NA" falls through to MissingValue.
  if (const auto* s = std::get_if<std::string>(&F[I]); s && IsLongWholeNumber(*s)) return std::strtod(s->c_str(), nullptr);
  return static_cast<double>(MissingValue);
}

// Whole-number fields hold positions; a value no eight-byte integer holds is
// a damaged reply, not a position.
[[noreturn]] void RaiseTooLarge(size_t I, const std::string& Text, const char* What) {
  throw EZovaError(fmt::format("field {} ({}) holds {}, which is not a whole number from {} to {}", I + 1, What,
                               Trim(Text), std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()));
}

// Fractions are cut toward zero, so 12.7 gives 12. Whole numbers beyond four bytes arrive as
// doubles from FieldFromText, which is why a double is accepted for a position.
int64_t FieldInt(const TFieldArray& F, size_t I, const char* What) {
  if (I >= F.size()) return MissingValue;
  if (const auto* n = std::get_if<int64_t>(&F[I])) return *n;
  if (const auto* d = std::get_if<double>(&F[I])) {
    if (!std::isfinite(*d)) return MissingValue;
    // 2^63 as a double: the first value past the range.
    constexpr double Limit = 9223372036854775808.0;
    // Converting a double outside the range to int64_t is undefined, so this test must come before
    // the cast. -2^63 itself fits and passes, while 2^63 does not; a field of 1e19 raises.
    if (*d >= Limit || *d < -Limit) RaiseTooLarge(I, fmt::format("{:.17g}", *d), What);
    return static_cast<int64_t>(*d);
  }
  if (const auto* s = std::get_if<std::string>(&F[I]); s && IsLongWholeNumber(*s)) RaiseTooLarge(I, *s, What);
  return MissingValue;
}

}  // namespace

void TTarselSearchResult::ParseXmlText(std::string_view Xml) {
  pugi::xml_document doc;
  const pugi::xml_parse_result parsed = doc.load_buffer(Xml.data(), Xml.size());
  if (!parsed || !doc.document_element())
    throw EZovaError(fmt::format("The gene search reply is not XML ({} at byte {})", parsed.description(),
                                 static_cast<long long>(parsed.offset)));
  // Genes are added behind those already held; nothing clears the list, so a second parse extends
  // it.
  for (const pugi::xml_node& node : doc.document_element().children()) {
    if (node.type() != pugi::node_element) continue;
    if (StringToCaseSelect(node.name(), {"result", "error"}) == 0) AddResult(ReadGene(node));
  }
}

void TTarselSearchResult::ParseXML(const std::string& FileName) {
  pugi::xml_document doc;
  std::string text;
  {
    FILE* f = std::fopen(FileName.c_str(), "rb");
    if (!f) throw EFileError("Cannot read the gene search reply " + FileName);
    char buf[65536];
    size_t k;
    while ((k = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, k);
    std::fclose(f);
  }
  ParseXmlText(text);
}

// The pointer refers into FEntries, so a later AddResult or parse may invalidate it.
const TGeneEntry* TTarselSearchResult::GetResult(int32_t Index) const {
  if (Index < 0 || Index >= GetNumResults()) return nullptr;
  return &FEntries[static_cast<size_t>(Index)];
}

// Indexes are zero-based, while the message from RaiseTooLarge counts from one: a bad NucPos at
// index 7 is reported as field 8. The highest index, 43, agrees with the PredictionFieldCount of
// 44.
TMutationDiagnosis::TMutationDiagnosis(const TFieldArray& F) {
  RsID = FieldText(F, 4);
  PeptideID = FieldText(F, 10);
  MRNAID = FieldText(F, 6);
  WildAllele = FieldText(F, 13);
  MutantAllele = FieldText(F, 12);
  ConsPred = FieldText(F, 41);
  TarselPred = FieldText(F, 20);
  TarselPVal = FieldDouble(F, 22);
  PolyPhenPred = FieldText(F, 42);
  PolyPhenPred_Balanced = FieldText(F, 23);
  SiftPred = FieldText(F, 43);
  SiftPred_Balanced = FieldText(F, 26);
  TarselScore = FieldDouble(F, 21);
  PolyPhenScore = FieldDouble(F, 24);
  SiftScore = FieldDouble(F, 27);
  GranthamDist = FieldDouble(F, 39);
  Blosum62 = FieldDouble(F, 40);
  RateVertebrate = FieldDouble(F, 16);
  TimeFitchVertebrate = FieldDouble(F, 19);
  TimeMutVertebrate = FieldDouble(F, 31);
  Chromosome = FieldText(F, 0);
  ChromosomePos = FieldInt(F, 1, "position on the chromosome");
  Strand = FieldText(F, 5);
  NucPos = FieldInt(F, 7, "nucleotide position");
  AAPos = FieldInt(F, 11, "amino-acid position");
  WildNuc = FieldText(F, 8);
  MutantNuc = FieldText(F, 9);
}

// The case numbers are the column numbers TextSearch returns, so they must stay in step with its
// upper bound of 17. A missing number gives "-99999999" here, not "NA".
std::string TMutationDiagnosis::SearchText(int32_t K) const {
  auto num = [](double v) { return fmt::format("{:.15g}", v); };
  switch (K) {
    case 1: return RsID;
    case 2: return PeptideID;
    case 3: return MRNAID;
    case 4: return WildAllele;
    case 5: return MutantAllele;
    case 6: return ConsPred;
    case 7: return TarselPred;
    case 8: return num(TarselPVal);
    case 9: return PolyPhenPred;
    case 10: return PolyPhenPred_Balanced;
    case 11: return SiftPred;
    case 12: return SiftPred_Balanced;
    case 13: return num(TarselScore);
    case 14: return num(PolyPhenScore);
    case 15: return num(SiftScore);
    case 16: return num(GranthamDist);
    case 17: return num(Blosum62);
    default: return {};
  }
}

// Both sides are upper-cased, so a stored "1e-05" matches a typed "1E-05". A start below 1 counts
// as 1, and one above 17 finds nothing. Passing the last hit plus one continues a search; an empty
// Query matches at the first column tried.
int32_t TMutationDiagnosis::TextSearch(std::string_view Query, int32_t StartColumn) const {
  const std::string q = UpperCase(Query);
  for (int32_t k = std::max(1, StartColumn); k <= 17; ++k)
    if (UpperCase(SearchText(k)).find(q) != std::string::npos) return k;
  return -1;
}

// Neighbouring floats are 8 apart near 1E8, so a value less than 4 away from -1E8 counts as
// missing too.
bool IsMissingNumber(double Value) {
  // In single precision the mark -99999999 is -1E8 exactly.
  return std::fabs(static_cast<double>(static_cast<float>(Value)) + 1E8) < 0.000001;
}

std::string FormatScore(double Value, int32_t Decimals) {
  if (IsMissingNumber(Value)) return "NA";
  return fmt::format("{:.{}f}", Value, std::clamp(Decimals, 0, 10));
}

std::string FormatPValue(double Value) {
  if (IsMissingNumber(Value)) return "NA";
  return fmt::format("{:.3e}", Value);
}

std::string FormatWhole(int64_t Value) { return Value == MissingValue ? "NA" : std::to_string(Value); }

}  // namespace zova
