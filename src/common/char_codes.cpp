/*
 * Turns residue letters into the numeric codes of the distance and parsimony calculations and
 * back, tests and cleans alignment columns, recodes letters by a grouping scheme and picks display
 * colours. One set of lookup tables, built at compile time, serves the letter-to-code maps and the
 * ambiguity tests, and the column functions apply those tests character by character. The way back
 * for amino acids goes through AminoByDistCode, the same string that filled the tables, so both
 * directions follow one letter order. Nothing here keeps mutable state: the Convert functions
 * write only to the buffer or table that the caller passes in.
 */
#include "common/char_codes.h"

#include "common/errors.h"

namespace zova {

namespace {

// Changes ASCII a to z only and ignores the locale, so gaps, symbols and bytes above 127 come back
// unchanged.
constexpr char UpCase(char Ch) { return (Ch >= 'a' && Ch <= 'z') ? static_cast<char>(Ch - 'a' + 'A') : Ch; }

// Letters of the distance codes gdResiA..gdResiY.
constexpr char AminoByDistCode[] = "ACDEFGHIKLMNPQRSTVWY";

// Each table has an entry for every byte value, so a lookup needs no range check once the
// character has gone through Byte.
struct TCodeTables {
  std::array<uint8_t, 256> NucDist{};
  std::array<uint8_t, 256> AminoDist{};
  std::array<uint8_t, 256> NucParsim{};
  std::array<int32_t, 256> AminoParsim{};
  std::array<bool, 256> UnambigNuc{};
  std::array<bool, 256> UnambigAmino{};
};

constexpr TCodeTables MakeCodeTables() {
  TCodeTables t{};
  // The defaults go in first: a character that is not set below reads as N or X, and as not
  // unambiguous, since the bool tables start out false.
  for (int c = 0; c < 256; ++c) {
    t.NucDist[c] = gdBaseN;
    t.AminoDist[c] = gdResiX;
    t.NucParsim[c] = pmBaseN;
    t.AminoParsim[c] = pmResiX;
  }
  // Writes the upper and the lower case entry, which makes the maps case-insensitive. The argument
  // must be a capital letter, or the second index is wrong.
  auto both = [](auto& table, char upper, auto value) {
    table[static_cast<uint8_t>(upper)] = value;
    table[static_cast<uint8_t>(upper - 'A' + 'a')] = value;
  };
  both(t.NucDist, 'A', gdBaseA);
  both(t.NucDist, 'C', gdBaseC);
  both(t.NucDist, 'G', gdBaseG);
  both(t.NucDist, 'T', gdBaseT);
  both(t.NucDist, 'U', gdBaseU);
  // The position k in AminoByDistCode is both the distance code and the bit number of the
  // parsimony set. D stands at position 2, so its code is 2 and its set is 1 << 2 = 4. Reordering
  // the string changes every amino-acid code.
  for (int k = 0; k < 20; ++k) {
    both(t.AminoDist, AminoByDistCode[k], static_cast<uint8_t>(k));
    both(t.AminoParsim, AminoByDistCode[k], static_cast<int32_t>(1 << k));
    both(t.UnambigAmino, AminoByDistCode[k], true);
  }
  // B and Z get a parsimony set only. Their distance code stays gdResiX and they still count as
  // ambiguous.
  both(t.AminoParsim, 'B', pmResiB);
  both(t.AminoParsim, 'Z', pmResiZ);
  const struct {
    char Letter;
    uint8_t Set;
  } nucSets[] = {{'A', pmBaseA}, {'T', pmBaseT}, {'U', pmBaseU}, {'C', pmBaseC}, {'G', pmBaseG},
                 {'W', pmBaseW}, {'M', pmBaseM}, {'Y', pmBaseY}, {'H', pmBaseH}, {'R', pmBaseR},
                 {'K', pmBaseK}, {'D', pmBaseD}, {'S', pmBaseS}, {'V', pmBaseV}, {'B', pmBaseB}};
  // N is not in the list because the default fill has already given it pmBaseN.
  for (const auto& s : nucSets) both(t.NucParsim, s.Letter, s.Set);
  for (char c : {'A', 'C', 'G', 'T', 'U'}) both(t.UnambigNuc, c, true);
  return t;
}

constexpr TCodeTables Codes = MakeCodeTables();

// Plain char can be signed; without the cast a byte above 127 would become a negative index.
inline uint8_t Byte(char Ch) { return static_cast<uint8_t>(Ch); }

// Counts the unambiguous letters of a column, ignoring case. The column is informative when at
// least two letters occur twice or more: AACC returns true. Otherwise Steps is the number of
// counted letters minus the most frequent one: AACG gives 4 - 2 = 2 and returns false. An empty or
// wholly ambiguous column gives false with 0 steps.
template <bool (*IsUnambiguous)(char)>
bool IsColParsimInfo(const char* Col, int32_t N, int32_t& Steps) {
  Steps = 0;
  int32_t counts[26] = {};
  for (int32_t i = 0; i < N; ++i) {
    const char c = UpCase(Col[i]);
    if (IsUnambiguous(c)) ++counts[c - 'A'];  // every unambiguous letter is A..Z
  }
  int32_t largest = 0;
  int32_t seenTwice = 0;
  for (int32_t count : counts) {
    Steps += count;
    if (count > largest) largest = count;
    if (count >= 2) ++seenTwice;
  }
  Steps -= largest;
  if (seenTwice >= 2) {
    // An informative column reports no step count, so Steps carries a result only when the
    // function returns false.
    Steps = 0;
    return true;
  }
  return false;
}

}  // namespace

uint8_t NucToDistMap(char Ch) { return Codes.NucDist[Byte(Ch)]; }
uint8_t AminoToDistMap(char Ch) { return Codes.AminoDist[Byte(Ch)]; }
uint8_t NucToParsimMap(char Ch) { return Codes.NucParsim[Byte(Ch)]; }
int32_t AminoToParsimMap(char Ch) { return Codes.AminoParsim[Byte(Ch)]; }

char DistMapToNuc(uint8_t Code) {
  switch (Code) {
    case gdBaseA:
      return 'A';
    case gdBaseT:
      return 'T';
    case gdBaseC:
      return 'C';
    case gdBaseG:
      return 'G';
    case gdBaseN:
      return 'N';
    default:
      return '?';
  }
}

char DistMapToAmino(uint8_t Code) {
  if (Code < 20) return AminoByDistCode[Code];
  if (Code == gdResiX) return 'X';
  return '?';
}

// The index is the bit set itself, with A = 1, T = 2, C = 4 and G = 8. Set 5 is A or C and gives
// M. The 1 to 15 test keeps the lookup inside the string, and pmBaseN is compared separately.
char ParsimMapToNuc(int32_t Set) {
  static constexpr char ByBits[] = "?ATWCMYHGRKDSVBN";  // index = bit set 0..15
  if (Set >= 1 && Set <= 15) return ByBits[Set];
  if (Set == pmBaseN) return 'X';
  return '?';
}

// Spells the set out instead of using an ambiguity letter: set 5 gives "AC", always in the order
// A, T, C, G. An empty set gives an empty string, where ParsimMapToNuc gives a question mark.
std::string ParsimMapToNucStr(int32_t Set) {
  if (Set >= 255 || Set < 0) return "?";
  std::string s;
  if (Set & pmBaseA) s += 'A';
  if (Set & pmBaseT) s += 'T';
  if (Set & pmBaseC) s += 'C';
  if (Set & pmBaseG) s += 'G';
  return s;
}

// Matches whole sets only. A mix of residues other than the named B, Z and full sets has no letter
// and gives a question mark; ParsimMapToAminoStr can list its members.
char ParsimMapToAmino(int32_t Set) {
  for (int k = 0; k < 20; ++k)
    if (Set == (1 << k)) return AminoByDistCode[k];
  if (Set == pmResiB) return 'B';
  if (Set == pmResiZ) return 'Z';
  if (Set == pmResiAll) return 'X';
  return '?';
}

std::string ParsimMapToAminoStr(int32_t Set) {
  if (Set >= pmResiX || Set < 0) return "?";
  std::string s;
  for (int k = 0; k < 20; ++k)
    if (Set & (1 << k)) s += AminoByDistCode[k];
  return s;
}

std::string IntMapToNuc(int32_t I) {
  switch (I) {
    case 0:
      return "A";
    case 1:
      return "T";
    case 2:
      return "C";
    case 3:
      return "G";
    default:
      return "Error in IntMapToNuc";
  }
}

// This order is not that of AminoByDistCode, so distance codes must not be passed in: R has
// distance code 14, but index 14 here is P.
std::string IntMapToAmino(int32_t I) {
  static constexpr char Order[] = "ARNDCQEGHILKMFPSTWYV";
  if (I < 0 || I > 19) throw EZovaError("invalid base");
  return std::string(1, Order[I]);
}

// The two branches treat a bad index differently: the amino-acid one throws EZovaError, while the
// nucleotide one returns an error text as if it were a base.
std::string MapIntegerToBaseString(int32_t I, bool IsAmino) { return IsAmino ? IntMapToAmino(I) : IntMapToNuc(I); }

std::string GetThreeLetterCode(char Ch) {
  // In the alphabetical order of the one-letter codes.
  static constexpr const char* Names[20] = {"Ala", "Cys", "Asp", "Glu", "Phe", "Gly", "His", "Ile", "Lys", "Leu",
                                            "Met", "Asn", "Pro", "Gln", "Arg", "Ser", "Thr", "Val", "Trp", "Tyr"};
  // AminoDist accepts lower case too, so this test is what keeps 'a' from giving "Ala".
  if (Ch < 'A' || Ch > 'Z') return "***";  // lower case included
  const uint8_t code = Codes.AminoDist[Byte(Ch)];
  return code < 20 ? Names[code] : "***";
}

bool IsUnambiguousNucleotide(char Ch) { return Codes.UnambigNuc[Byte(Ch)]; }
bool IsUnambiguousAminoAcid(char Ch) { return Codes.UnambigAmino[Byte(Ch)]; }

bool IsNucleotideLetter(char Ch) {
  const char u = (Ch >= 'a' && Ch <= 'z') ? static_cast<char>(Ch - 'a' + 'A') : Ch;
  return u == 'N' || InCharSet(DNABases, u);
}

// Expects a parsimony code from NucToParsimMap, not a distance code, although both are uint8_t.
bool IsUnambiguousMappedNucleotide(uint8_t Code) {
  return Code == pmBaseA || Code == pmBaseT || Code == pmBaseC || Code == pmBaseG;
}

bool IsValidSiteLabel(char Ch) {
  return (Ch >= 'A' && Ch <= 'Z') || (Ch >= 'a' && Ch <= 'z') || (Ch >= '0' && Ch <= '9') || Ch == '*' || Ch == '+' ||
         Ch == '-' || Ch == '_';
}

bool IsNucColParsimInfo(const char* Col, int32_t N, int32_t& Steps) {
  return IsColParsimInfo<IsUnambiguousNucleotide>(Col, N, Steps);
}

bool IsAminoColParsimInfo(const char* Col, int32_t N, int32_t& Steps) {
  return IsColParsimInfo<IsUnambiguousAminoAcid>(Col, N, Steps);
}

// Gaps, question marks and N all count as ambiguous here. An empty column has none and gives
// false.
bool HasAmbiguousInNucCol(const char* Col, int32_t N) {
  for (int32_t i = 0; i < N; ++i)
    if (!IsUnambiguousNucleotide(Col[i])) return true;
  return false;
}

bool HasAmbiguousInAminoCol(const char* Col, int32_t N) {
  for (int32_t i = 0; i < N; ++i)
    if (!IsUnambiguousAminoAcid(Col[i])) return true;
  return false;
}

int32_t CountAmbiguousInNucCol(const char* Col, int32_t N) {
  int32_t count = 0;
  for (int32_t i = 0; i < N; ++i)
    if (!IsUnambiguousNucleotide(Col[i])) ++count;
  return count;
}

int32_t CountAmbiguousInAminoCol(const char* Col, int32_t N) {
  int32_t count = 0;
  for (int32_t i = 0; i < N; ++i)
    if (!IsUnambiguousAminoAcid(Col[i])) ++count;
  return count;
}

bool HasAmbiguousInCodonMapCol(const uint8_t* Col, int32_t N) {
  for (int32_t i = 0; i < N; ++i)
    if (Col[i] > MaxUnambiguousCodonCode) return true;
  return false;
}

int32_t CountAmbiguousInCodonMapCol(const uint8_t* Col, int32_t N) {
  int32_t count = 0;
  for (int32_t i = 0; i < N; ++i)
    if (Col[i] > MaxUnambiguousCodonCode) ++count;
  return count;
}

bool HasStopAminoInAminoCol(const char* Col, int32_t N) {
  for (int32_t i = 0; i < N; ++i)
    if (Col[i] == '*') return true;
  return false;
}

// Edits the column in place. The question marks it writes count as ambiguous, so ambiguity results
// taken before the call no longer hold for a changed column.
bool ConvertStopToMissingData(char* Col, int32_t N) {
  bool changed = false;
  for (int32_t i = 0; i < N; ++i)
    if (Col[i] == '*') {
      Col[i] = '?';
      changed = true;
    }
  return changed;
}

bool HasStopCodonInCodonMapCol(const uint8_t* Col, int32_t N, std::string_view CodeTable) {
  // A table without all 64 codons is treated as having no stops; no error is raised.
  if (CodeTable.size() < 64) return false;
  // The code test must come first, so that ambiguous or missing codes are never used as an index
  // into the table.
  for (int32_t i = 0; i < N; ++i)
    if (Col[i] <= MaxUnambiguousCodonCode && CodeTable[Col[i]] == '*') return true;
  return false;
}

bool ConvertCodonMapStopToMissingData(uint8_t* Col, int32_t N, std::string_view CodeTable) {
  if (CodeTable.size() < 64) return false;
  bool changed = false;
  for (int32_t i = 0; i < N; ++i)
    if (Col[i] <= MaxUnambiguousCodonCode && CodeTable[Col[i]] == '*') {
      Col[i] = MissingCodonCode;
      changed = true;
    }
  return changed;
}

// Reads groups such as (AG|CT) and maps each letter to the first letter of its group: A and G
// become A, C and T become C. The result is in Table, not in the return value. Without an opening
// parenthesis every entry stays Unmapped; without a closing one the scheme is read to its end.
std::string ConvertStringToRecodeScheme(std::string_view Scheme, TArrayAtoZofChar& Table, char Unmapped) {
  Table.fill(Unmapped);
  const auto open = Scheme.find('(');
  if (open == std::string_view::npos) return {};
  char representative = Unmapped;
  bool groupStart = true;
  for (size_t i = open + 1; i < Scheme.size(); ++i) {
    const char c = UpCase(Scheme[i]);
    if (c == ')') break;
    if (c == '|') {
      groupStart = true;
      continue;
    }
    // Spaces and other signs are skipped without ending the group, and groupStart stays set until
    // a letter comes.
    if (c < 'A' || c > 'Z') continue;
    if (groupStart) {
      representative = c;
      groupStart = false;
    }
    char& entry = Table[static_cast<size_t>(c - 'A')];
    // The first mapping wins, so a letter listed in two groups keeps the representative of the
    // earlier one.
    if (entry == Unmapped) entry = representative;
  }
  return {};
}

// A lower case letter uses the entry of its capital, and letters outside the scheme become the
// Unmapped character. Gaps and other non-letters pass through unchanged.
char RecodeNucOrAmino(char Ch, const TArrayAtoZofChar& Table) {
  const char c = UpCase(Ch);
  if (c >= 'A' && c <= 'Z') return Table[static_cast<size_t>(c - 'A')];
  return Ch;
}

// ---- Colours ----

namespace {
// From the usual #RRGGBB notation to $00BBGGRR.
constexpr TResidueColor Rgb(uint32_t RRGGBB) {
  // Swaps the red and blue bytes and keeps green in place: 0x55D7FF becomes 0xFFD755.
  return ((RRGGBB & 0xFF) << 16) | (RRGGBB & 0xFF00) | ((RRGGBB >> 16) & 0xFF);
}
constexpr TResidueColor clWhite = Rgb(0xFFFFFF);
constexpr TResidueColor clBlack = Rgb(0x000000);
constexpr TResidueColor clSilver = Rgb(0xC0C0C0);
constexpr TResidueColor clGreen = Rgb(0x008000);
constexpr TResidueColor clBlue = Rgb(0x0000FF);
constexpr TResidueColor clFuchsia = Rgb(0xFF00FF);
constexpr TResidueColor clRed = Rgb(0xFF0000);
constexpr TResidueColor clOlive = Rgb(0x808000);
constexpr TResidueColor clTeal = Rgb(0x008080);
constexpr TResidueColor clLime = Rgb(0x00FF00);
constexpr TResidueColor clYellow = Rgb(0xFFFF00);

// Every scheme paints the same classes of residues alike; a scheme is one
// colour per class.
enum TNucClass : uint8_t { ncOther, ncGap, ncA, ncC, ncG, ncTU, ncCount };
using TNucPalette = std::array<TResidueColor, ncCount>;

// Ambiguity letters such as N and R fall into ncOther, together with every unknown character.
TNucClass NucClass(char Ch) {
  switch (UpCase(Ch)) {
    case '-':
      return ncGap;
    case 'A':
      return ncA;
    case 'C':
      return ncC;
    case 'G':
      return ncG;
    case 'T':
    case 'U':
      return ncTU;
    default:
      return ncOther;
  }
}

// Hydrophobic A F I L M V; acidic D E; basic K P R; polar N Q S T W; U
// (selenocysteine) apart, as only the cell scheme paints it.
enum TAminoClass : uint8_t {
  acOther,
  acGap,
  acHydrophobic,
  acCysteine,
  acAcidic,
  acGlycine,
  acHistidine,
  acBasic,
  acPolar,
  acTyrosine,
  acSelenocysteine,
  // Sizes the palettes, so it must stay last. A new class needs a colour at the same position in
  // each palette; a missing trailing one would become 0, which is black.
  acCount
};
using TAminoPalette = std::array<TResidueColor, acCount>;

TAminoClass AminoClass(char Ch) {
  switch (UpCase(Ch)) {
    case '-':
      return acGap;
    case 'A':
    case 'F':
    case 'I':
    case 'L':
    case 'M':
    case 'V':
      return acHydrophobic;
    case 'C':
      return acCysteine;
    case 'D':
    case 'E':
      return acAcidic;
    case 'G':
      return acGlycine;
    case 'H':
      return acHistidine;
    case 'K':
    case 'P':
    case 'R':
      return acBasic;
    case 'N':
    case 'Q':
    case 'S':
    case 'T':
    case 'W':
      return acPolar;
    case 'Y':
      return acTyrosine;
    case 'U':
      return acSelenocysteine;
    default:
      return acOther;
  }
}

//                                           other,         gap,     A,              C,              G,              T/U
constexpr TNucPalette NucBackground = {clSilver, clWhite, Rgb(0x3CC63C), Rgb(0x55D7FF), Rgb(0xB652F7), Rgb(0xF46060)};
constexpr TNucPalette NucFont = {clSysGrayText, clBlack, clGreen, clBlue, clFuchsia, clRed};

// other, gap, hydrophobic, cysteine, acidic, glycine, histidine, basic, polar, tyrosine, selenocysteine
constexpr TAminoPalette AminoBackground = {clSilver,      clWhite,       Rgb(0xFFEE52), Rgb(0xD3D385),
                                           Rgb(0xF46060), Rgb(0xB652F7), Rgb(0x61F8FF), Rgb(0x55D7FF),
                                           Rgb(0x3CC63C), Rgb(0xB9FF55), clSilver};
constexpr TAminoPalette AminoFont = {clSysGrayText, clBlack, Rgb(0xC9BC04), clOlive, clRed,        clFuchsia,
                                     clTeal,        clBlue,  clGreen,       clLime,  clSysGrayText};
// Differs from AminoFont in four classes: other and gap are white, hydrophobic is plain yellow,
// and selenocysteine shares the green of the polar residues.
constexpr TAminoPalette AminoCell = {clWhite, clWhite, clYellow, clOlive, clRed,  clFuchsia,
                                     clTeal,  clBlue,  clGreen,  clLime,  clGreen};

}  // namespace

TResidueColor GetBGColorForNucleotide(char Ch) { return NucBackground[NucClass(Ch)]; }
TResidueColor GetFontColorForNucleotide(char Ch) { return NucFont[NucClass(Ch)]; }
TResidueColor GetBGColorForAminoAcid(char Ch) { return AminoBackground[AminoClass(Ch)]; }
TResidueColor GetFontColorForAminoAcid(char Ch) { return AminoFont[AminoClass(Ch)]; }
// Uses the amino-acid classes for every letter, nucleotides included: A is yellow, C olive, G
// fuchsia, and T and U are both green.
TResidueColor GetCellColor(char Ch) { return AminoCell[AminoClass(Ch)]; }

}  // namespace zova
