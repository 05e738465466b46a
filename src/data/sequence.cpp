/*
 * Edits, translates and reverses or complements one sequence that is kept as two texts, the raw
 * characters and their translation, with IsTranslated telling which is current. Translate reads
 * codons through lookup tables built at compile time and sets the flag; Untranslate carries gap
 * changes made in the protein back into the raw codons and clears it. Translation needs a
 * 64-letter CodeTable set beforehand. Sites and ranges count from 1.
 */
#include "data/sequence.h"

#include <algorithm>
#include <array>

#include "common/error_handling.h"
#include "common/string_utils.h"

namespace zova {

namespace {

// Base values of the TCAG order (T/U 0, C 1, A 2, G 3); -1 for anything else.
constexpr std::array<int8_t, 256> MakeBaseValues() {
  std::array<int8_t, 256> v{};
  for (auto& x : v) x = -1;
  const char upper[] = "TCAG";
  for (int i = 0; i < 4; ++i) {
    v[static_cast<uint8_t>(upper[i])] = static_cast<int8_t>(i);
    v[static_cast<uint8_t>(upper[i] - 'A' + 'a')] = static_cast<int8_t>(i);
  }
  v['U'] = 0;
  v['u'] = 0;
  return v;
}
constexpr std::array<int8_t, 256> BaseValue = MakeBaseValues();

// Lower-case letters give upper-case complements, and a character outside the list gives '?'. U
// and T both give A, but A gives T, so complementing RNA text twice turns its U into T.
constexpr std::array<char, 256> MakeComplements() {
  std::array<char, 256> c{};
  for (auto& x : c) x = '?';
  const char from[] = "ABCDGHKMNRSTUVWY-";
  const char to[] = "TVGHCDMKNYSAABWR-";
  for (int i = 0; from[i]; ++i) {
    c[static_cast<uint8_t>(from[i])] = to[i];
    if (from[i] >= 'A' && from[i] <= 'Z') c[static_cast<uint8_t>(from[i] - 'A' + 'a')] = to[i];
  }
  return c;
}
constexpr std::array<char, 256> Complements = MakeComplements();

// The amino acid of three characters under a 64-letter code table.
inline char CodonToAmino(const char* Table, char C1, char C2, char C3) {
  const int b1 = BaseValue[static_cast<uint8_t>(C1)];
  const int b2 = BaseValue[static_cast<uint8_t>(C2)];
  const int b3 = BaseValue[static_cast<uint8_t>(C3)];
  // One -1 among the three values makes the OR negative, so a single test finds an unknown base.
  // Three gaps stay a gap, while a mixed codon such as "A-G" becomes '?'.
  if ((b1 | b2 | b3) < 0) return (C1 == '-' && C2 == '-' && C3 == '-') ? '-' : '?';
  // The first base selects a block of 16 and the second a group of 4 within it: ATG is 16*2 + 4*0
  // + 3 = 35.
  return Table[16 * b1 + 4 * b2 + b3];
}

// Characters From..To (1-based) of S, clipped to S as a substring copy does.
std::string_view SubRange(const std::string& S, int32_t From, int32_t To) {
  const int64_t first = std::max<int64_t>(From, 1);
  const int64_t count = static_cast<int64_t>(To) - From + 1;
  if (count <= 0 || first > static_cast<int64_t>(S.size())) return {};
  // A start below 1 counts from 1 but keeps the requested count.
  const int64_t avail = static_cast<int64_t>(S.size()) - first + 1;
  return std::string_view(S).substr(static_cast<size_t>(first - 1), static_cast<size_t>(std::min(count, avail)));
}

void CheckSite(const std::string& Raw, int32_t Site) {
  if (Site < 1 || static_cast<size_t>(Site) > Raw.size())
    RaiseErrorMessage(HC_Unexpected_Error, "Site " + std::to_string(Site) + " is outside the sequence (1.." +
                                               std::to_string(Raw.size()) + ")");
}

}  // namespace

char ComplementNucleotide(char Ch) { return Complements[static_cast<uint8_t>(Ch)]; }

void TSequence::Assign(const TSequence& Source) {
  if (&Source == this) return;
  const std::string current = Source.GetSeqData();
  Index = Source.Index;
  RawData = current;
  TranslatedData = Source.TranslatedData;
  SeqName = Source.SeqName;
  SeqInfo = Source.SeqInfo;
  IdNumber = Source.IdNumber;
  IdSource = Source.IdSource;
  Accession = Source.Accession;
  GroupName = Source.GroupName;
  SpeciesName = Source.SpeciesName;
  PopulationName = Source.PopulationName;
  UId = Source.UId;
  OtherLabel = Source.OtherLabel;
  TraceFileName = Source.TraceFileName;
  MarkedSite = Source.MarkedSite;
  IsTranslated = Source.IsTranslated;
  Organism = Source.Organism;
  // A copy keeps its own code table (the list hands one out when it
  // translates), but every label travels with the sequence.
  SubSpecies = Source.SubSpecies;
  Strain = Source.Strain;
  Gene = Source.Gene;
  Allele = Source.Allele;
  Host = Source.Host;
  Serotype = Source.Serotype;
}

// Replaces only the current text; the other one stays as it was and is not recomputed.
void TSequence::SetSeqData(const std::string& Value) {
  if (IsTranslated)
    TranslatedData = Value;
  else
    RawData = Value;
}

// Reads the raw characters even while the sequence is translated, as SetBase writes them.
char TSequence::GetBase(int32_t Site) const {
  CheckSite(RawData, Site);
  return RawData[static_cast<size_t>(Site - 1)];
}

void TSequence::SetBase(int32_t Site, char Value) {
  CheckSite(RawData, Site);
  RawData[static_cast<size_t>(Site - 1)] = Value;
}

// Growing pads the raw text with blanks, and a negative length empties it. The translation is not
// resized.
void TSequence::SetSeqDataLength(int64_t Length) {
  RawData.resize(static_cast<size_t>(std::max<int64_t>(Length, 0)), ' ');
}

char TSequence::GetAA(std::string_view Codon) const {
  if (CodeTable.size() != 64)
    RaiseErrorMessage(HC_Unexpected_Error, "Translation requires a genetic code table of 64 letters");
  // A codon shorter than three characters is filled with '\0', which has no base value, so "AT"
  // gives '?'.
  const char c1 = Codon.size() > 0 ? Codon[0] : '\0';
  const char c2 = Codon.size() > 1 ? Codon[1] : '\0';
  const char c3 = Codon.size() > 2 ? Codon[2] : '\0';
  return CodonToAmino(CodeTable.data(), c1, c2, c3);
}

void TSequence::Translate() {
  if (CodeTable.size() != 64)
    RaiseErrorMessage(HC_Unexpected_Error, "Translation requires a genetic code table of 64 letters");
  const std::string& text = GetSeqData();
  // One or two trailing bases get no letter: 8 bases give 2 amino acids. They stay in RawData,
  // where Untranslate picks them up again.
  const size_t n = text.size() / 3;
  std::string result(n, '?');
  const char* table = CodeTable.data();
  const char* p = text.data();
  for (size_t i = 0; i < n; ++i, p += 3) result[i] = CodonToAmino(table, p[0], p[1], p[2]);
  TranslatedData = std::move(result);
  IsTranslated = true;
}

// Walks the protein and the old codons side by side, looking only at whether a letter is a gap;
// other letters take the next old codon, whatever they are. Protein "M-P" over raw "ATGCCC" gives
// "ATG---CCC", and "MP" over "ATG---CCC" gives "ATGCCC". Builder is cleared first and ends up
// holding the result, so it must not be one of the sequence's own texts.
void TSequence::Untranslate(std::string& Builder) {
  Builder.clear();
  const std::string& raw = RawData;
  const size_t len = raw.size();
  auto isGapTriple = [&](size_t p) { return p + 3 <= len && raw.compare(p, 3, "---") == 0; };
  size_t p = 0;
  for (char aa : TranslatedData) {
    if (aa == '-') {
      Builder.append("---");
      if (isGapTriple(p)) p += 3;  // the gap was there before
    } else {
      while (isGapTriple(p)) p += 3;  // gaps deleted in the protein view
      // Once the old codons run out nothing is added; near the end the copy is clipped to the
      // bases that remain.
      if (p < len) Builder.append(raw, p, 3);
      p += 3;
    }
  }
  // Keeps one or two trailing bases and codons beyond the translated part.
  for (; p < len; p += 3)
    if (!isGapTriple(p)) Builder.append(raw, p, 3);
  // Replaced only now, because raw refers to RawData and the loops above still read it.
  RawData = Builder;
  IsTranslated = false;
}

void TSequence::Untranslate() {
  std::string builder;
  Untranslate(builder);
}

// Reverses without complementing and returns upper case: 2..4 of "aacg" gives "GCA".
std::string TSequence::Reverse(int32_t From, int32_t To) const {
  const std::string_view part = SubRange(GetSeqData(), From, To);
  std::string result(part.rbegin(), part.rend());
  for (char& c : result) c = UpperChar(c);
  return result;
}

// Keeps the order of the characters: 2..4 of "AACG" gives "TGC".
std::string TSequence::Compliment(int32_t From, int32_t To) const {
  const std::string_view part = SubRange(GetSeqData(), From, To);
  std::string result(part);
  for (char& c : result) c = ComplementNucleotide(c);
  return result;
}

// Takes the whole current text, not a range: "AACG" is read backwards as "GCAA" and becomes
// "CGTT".
std::string TSequence::ReverseCompliment() const {
  const std::string& text = GetSeqData();
  std::string result(text.rbegin(), text.rend());
  for (char& c : result) c = ComplementNucleotide(c);
  return result;
}

}  // namespace zova
