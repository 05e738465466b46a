/*
 * Pins down how single site letters turn into distance codes, parsimony bit sets, plain indexes,
 * recoded letters and colours, and how whole columns are judged from them. The code families
 * number the same letters differently, so a value from one must not be passed to the decoder of
 * another. Expectations are written out as literal tables or rebuilt from the letters, and the way
 * back is checked too where one exists. Column functions get a pointer and a length, and some of
 * them change the column in place. The tests share no state.
 */
#include "common/char_codes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/errors.h"

namespace zova {
namespace {

// T and U share code 1, case does not matter, and whatever is not a plain base, even a zero
// character, falls into code 4.
TEST(CharCodes, NucleotideDistanceCodes) {
  const struct {
    char Ch;
    uint8_t Code;
  } cases[] = {{'A', 0}, {'a', 0}, {'T', 1}, {'t', 1}, {'U', 1}, {'u', 1}, {'C', 2}, {'c', 2},
               {'G', 3}, {'g', 3}, {'R', 4}, {'N', 4}, {'-', 4}, {'?', 4}, {'X', 4}, {'\0', 4}};
  for (const auto& c : cases) EXPECT_EQ(NucToDistMap(c.Ch), c.Code) << c.Ch;
  EXPECT_EQ(DistMapToNuc(1), 'T');  // never 'U'
  const std::string back = {DistMapToNuc(0), DistMapToNuc(1), DistMapToNuc(2),  DistMapToNuc(3),
                            DistMapToNuc(4), DistMapToNuc(5), DistMapToNuc(255)};
  // Code 4 comes back as N whatever letter went in, so R, a gap and '?' do not survive the round
  // trip. Codes above 4 give '?'.
  EXPECT_EQ(back, "ATCGN??");
}

TEST(CharCodes, AminoAcidDistanceCodesRunAlphabetically) {
  // The position in this string is the code: A is 0, C is 1, Y is 19.
  const std::string residues = "ACDEFGHIKLMNPQRSTVWY";
  for (size_t k = 0; k < residues.size(); ++k) {
    EXPECT_EQ(AminoToDistMap(residues[k]), k);
    EXPECT_EQ(AminoToDistMap(static_cast<char>(residues[k] - 'A' + 'a')), k);
    EXPECT_EQ(DistMapToAmino(static_cast<uint8_t>(k)), residues[k]);
  }
  // Ambiguity letters, the stop sign and gaps all share one code, which decodes to X. A code past
  // it gives '?'.
  for (char c : std::string("BZXJOU*-?")) EXPECT_EQ(AminoToDistMap(c), gdResiX) << c;
  EXPECT_EQ(DistMapToAmino(gdResiX), 'X');
  EXPECT_EQ(DistMapToAmino(21), '?');
}

TEST(CharCodes, NucleotideParsimonySetsAreUnionsOfTheirBases) {
  // Each IUPAC letter against the bases it stands for.
  const struct {
    char Ch;
    const char* Bases;
  } cases[] = {{'A', "A"},  {'T', "T"},   {'U', "T"},  {'C', "C"},   {'G', "G"},
               {'W', "AT"}, {'M', "AC"},  {'Y', "CT"}, {'H', "ACT"}, {'R', "AG"},
               {'K', "GT"}, {'D', "AGT"}, {'S', "CG"}, {'V', "ACG"}, {'B', "CGT"}};
  // One bit per base: A 1, T 2, C 4, G 8. Y is C or T, so 4 + 2 = 6. Whatever is not A, T or C
  // counts as G here, so the Bases column may hold only these four letters, and U is listed as T.
  const auto bit = [](char b) { return b == 'A' ? 1 : b == 'T' ? 2 : b == 'C' ? 4 : 8; };
  for (const auto& c : cases) {
    int expected = 0;
    for (const char* p = c.Bases; *p; ++p) expected |= bit(*p);
    EXPECT_EQ(NucToParsimMap(c.Ch), expected) << c.Ch;
    EXPECT_EQ(NucToParsimMap(static_cast<char>(c.Ch - 'A' + 'a')), expected) << c.Ch;
  }
  // Fully unknown letters give 255, not the 15 of all four bases.
  for (char c : std::string("NX-?")) EXPECT_EQ(NucToParsimMap(c), 255) << c;
  // Both 255 and 15 decode, but to different letters, so N goes in, becomes 255 and comes out as
  // X. This is why N is left out of the round trip below, as is U, which would come back as T.
  EXPECT_EQ(ParsimMapToNuc(255), 'X');
  EXPECT_EQ(ParsimMapToNuc(15), 'N');
  EXPECT_EQ(ParsimMapToNuc(0), '?');
  EXPECT_EQ(ParsimMapToNuc(16), '?');
  for (char c : std::string("ATCGWMYHRKDSVB")) EXPECT_EQ(ParsimMapToNuc(NucToParsimMap(c)), c);
  EXPECT_EQ(ParsimMapToNucStr(0), "");
  // Bases are spelled in bit order, not alphabetically: 7 = 1 + 2 + 4 gives A, T, C.
  EXPECT_EQ(ParsimMapToNucStr(7), "ATC");
  EXPECT_EQ(ParsimMapToNucStr(9), "AG");
  EXPECT_EQ(ParsimMapToNucStr(15), "ATCG");
  EXPECT_EQ(ParsimMapToNucStr(255), "?");
  // Unambiguous means exactly one bit set; 3 is A or T, and 0 is the empty set.
  EXPECT_TRUE(IsUnambiguousMappedNucleotide(1));
  EXPECT_TRUE(IsUnambiguousMappedNucleotide(8));
  EXPECT_FALSE(IsUnambiguousMappedNucleotide(3));
  EXPECT_FALSE(IsUnambiguousMappedNucleotide(0));
}

TEST(CharCodes, AminoAcidParsimonySets) {
  const std::string residues = "ACDEFGHIKLMNPQRSTVWY";
  for (size_t k = 0; k < residues.size(); ++k) {
    // Each residue's bit is its alphabetical position: D is at 2, so its set is 4.
    EXPECT_EQ(AminoToParsimMap(residues[k]), 1 << k);
    EXPECT_EQ(ParsimMapToAmino(1 << k), residues[k]);
    EXPECT_EQ(ParsimMapToAminoStr(1 << k), std::string(1, residues[k]));
  }
  // 8200 = 8192 + 8, the bits of Q (position 13) and E (position 3).
  EXPECT_EQ(AminoToParsimMap('Z'), 8200);
  EXPECT_EQ(ParsimMapToAmino(8200), 'Z');
  EXPECT_EQ(AminoToParsimMap('X'), 268435455);
  EXPECT_EQ(AminoToParsimMap('-'), pmResiX);
  // X sets 28 bits, eight more than there are residues, and that value does not decode back to X.
  // The value that does is 1048575, exactly the 20 residue bits.
  EXPECT_EQ(ParsimMapToAmino(AminoToParsimMap('X')), '?');
  EXPECT_EQ(ParsimMapToAmino(1048575), 'X');
  // 32772 = 32768 + 4, the bits of S and D. The string form can spell a set that has no letter of
  // its own.
  EXPECT_EQ(ParsimMapToAminoStr(32772), "DS");
  EXPECT_EQ(ParsimMapToAminoStr(pmResiX), "?");
  EXPECT_EQ(ParsimMapToAminoStr(0), "");
}

// B (Asx) is aspartate or asparagine: its set must hold D and N, not D and S.
TEST(CharCodes, AmbiguityCodeBIsAspartateOrAsparagine) {
  EXPECT_EQ(AminoToParsimMap('B'), pmResiD | pmResiN);
  // 2048 for N (position 11) plus 4 for D (position 2); lower case gives the same set.
  EXPECT_EQ(AminoToParsimMap('b'), 2052);
  EXPECT_EQ(ParsimMapToAminoStr(AminoToParsimMap('B')), "DN");
  EXPECT_EQ(ParsimMapToAmino(AminoToParsimMap('B')), 'B');
  EXPECT_EQ(ParsimMapToAmino(pmResiD | pmResiS), '?');
  // A parsimony intersection of B with N or D keeps a residue; with S nothing.
  EXPECT_NE(AminoToParsimMap('B') & AminoToParsimMap('N'), 0);
  EXPECT_EQ(AminoToParsimMap('B') & AminoToParsimMap('S'), 0);
}

TEST(CharCodes, IntegerOrders) {
  EXPECT_EQ(IntMapToNuc(0) + IntMapToNuc(1) + IntMapToNuc(2) + IntMapToNuc(3), "ATCG");
  // Out of range, the nucleotide function returns an error text as if it were a base, while the
  // amino acid one below throws. Callers have to handle the two differently.
  EXPECT_EQ(IntMapToNuc(4), "Error in IntMapToNuc");
  EXPECT_EQ(IntMapToNuc(-1), "Error in IntMapToNuc");
  std::string amino;
  for (int i = 0; i < 20; ++i) amino += IntMapToAmino(i);
  // This is the order of the amino acid model tables, not the alphabetical one of the distance
  // codes: index 1 is R here but C there.
  EXPECT_EQ(amino, "ARNDCQEGHILKMFPSTWYV");
  try {
    IntMapToAmino(20);
    FAIL() << "no exception";
  } catch (const EZovaError& e) {
    EXPECT_STREQ(e.what(), "invalid base");
  }
  EXPECT_THROW(IntMapToAmino(-1), EZovaError);
  // The flag picks the alphabet: true reads the number as an amino acid, false as a nucleotide.
  EXPECT_EQ(MapIntegerToBaseString(1, true), "R");
  EXPECT_EQ(MapIntegerToBaseString(1, false), "T");
}

TEST(CharCodes, ThreeLetterCodes) {
  const std::string residues = "ACDEFGHIKLMNPQRSTVWY";
  const std::vector<std::string> names = {"Ala", "Cys", "Asp", "Glu", "Phe", "Gly", "His", "Ile", "Lys", "Leu",
                                          "Met", "Asn", "Pro", "Gln", "Arg", "Ser", "Thr", "Val", "Trp", "Tyr"};
  for (size_t k = 0; k < residues.size(); ++k) EXPECT_EQ(GetThreeLetterCode(residues[k]), names[k]);
  // Unlike the code maps, this lookup does not fold case, so a lower case 'a' is as unknown as a
  // gap.
  for (char c : std::string("a*BZX-")) EXPECT_EQ(GetThreeLetterCode(c), "***") << c;
}

TEST(CharCodes, LetterTests) {
  for (char c : std::string("ACGTUacgtu")) EXPECT_TRUE(IsUnambiguousNucleotide(c)) << c;
  for (char c : std::string("NRYX-?*")) EXPECT_FALSE(IsUnambiguousNucleotide(c)) << c;
  for (char c : std::string("ACDEFGHIKLMNPQRSTVWYacdefghiklmnpqrstvwy")) EXPECT_TRUE(IsUnambiguousAminoAcid(c)) << c;
  // U passes as a nucleotide above but is no amino acid here.
  for (char c : std::string("BJOUXZbjouxz-?*1 ")) EXPECT_FALSE(IsUnambiguousAminoAcid(c)) << c;
  for (char c : std::string("Az09*+-_")) EXPECT_TRUE(IsValidSiteLabel(c)) << c;
  for (char c : std::string(" .?#=/")) EXPECT_FALSE(IsValidSiteLabel(c)) << c;
}

TEST(CharCodes, ParsimonyInformativeColumns) {
  // A column is informative when at least two letters occur twice or more, and Steps is then 0.
  // Otherwise Steps is the number of different unambiguous letters less one, and never below 0:
  // "AAGC" has A, G and C, so 2, while "NNRY" has none, so 0.
  const struct {
    const char* Col;
    bool Informative;
    int32_t Steps;
  } cases[] = {
      {"AAGG", true, 0},  {"AAGC", false, 2}, {"AA--", false, 0}, {"AATU", false, 2},  {"aaGG", true, 0},
      {"ACGT", false, 3}, {"AAAA", false, 0}, {"NNRY", false, 0}, {"AAACG", false, 2}, {"", false, 0},
  };
  for (const auto& c : cases) {
    const std::string col = c.Col;
    // A value the function never yields, so a path that leaves steps unwritten, such as the one
    // for an empty column, would show.
    int32_t steps = -7;
    EXPECT_EQ(IsNucColParsimInfo(col.data(), static_cast<int32_t>(col.size()), steps), c.Informative) << col;
    EXPECT_EQ(steps, c.Steps) << col;
  }
  int32_t steps = -1;
  const std::string amino = "LLKKX";
  EXPECT_TRUE(IsAminoColParsimInfo(amino.data(), 5, steps));
  EXPECT_EQ(steps, 0);
  const std::string amino2 = "LLKBZ";  // B and Z are ambiguous and not counted
  EXPECT_FALSE(IsAminoColParsimInfo(amino2.data(), 5, steps));
  // L and K remain, two letters, so one step.
  EXPECT_EQ(steps, 1);
}

TEST(CharCodes, AmbiguityAndStopColumns) {
  const std::string nuc = "ACgN-";
  EXPECT_TRUE(HasAmbiguousInNucCol(nuc.data(), 5));
  // Only the given length is read: the first three letters are plain bases, and the N behind them
  // is not seen.
  EXPECT_FALSE(HasAmbiguousInNucCol(nuc.data(), 3));
  EXPECT_EQ(CountAmbiguousInNucCol(nuc.data(), 5), 2);
  const std::string amino = "ACXB*";
  EXPECT_TRUE(HasAmbiguousInAminoCol(amino.data(), 5));
  // The stop sign counts as ambiguous along with X and B.
  EXPECT_EQ(CountAmbiguousInAminoCol(amino.data(), 5), 3);
  EXPECT_TRUE(HasStopAminoInAminoCol(amino.data(), 5));
  EXPECT_FALSE(HasStopAminoInAminoCol(amino.data(), 4));

  std::string withStops = "A*C*";
  EXPECT_TRUE(ConvertStopToMissingData(withStops.data(), 4));
  EXPECT_EQ(withStops, "A?C?");
  // The result tells whether something was changed, so a second pass over the same column reports
  // false.
  EXPECT_FALSE(ConvertStopToMissingData(withStops.data(), 4));

  // One letter per codon, at 16 x first + 4 x second + third base with T 0, C 1, A 2, G 3. TAA is
  // 0 + 8 + 2 = 10 and TGA is 0 + 12 + 2 = 14, and both places hold '*'.
  const std::string standard = "FFLLSSSSYY**CC*WLLLLPPPPHHQQRRRRIIIMTTTTNNKKSSRRVVVVAAAADDEEGGGG";
  std::vector<uint8_t> codons = {0, 10, 64, 200, 14, 63};  // TTT, TAA (stop), ambiguous, ambiguous, TGA (stop), GGG
  EXPECT_TRUE(HasAmbiguousInCodonMapCol(codons.data(), 6));
  EXPECT_EQ(CountAmbiguousInCodonMapCol(codons.data(), 6), 2);
  EXPECT_FALSE(HasAmbiguousInCodonMapCol(codons.data(), 2));
  EXPECT_TRUE(HasStopCodonInCodonMapCol(codons.data(), 6, standard));
  EXPECT_TRUE(ConvertCodonMapStopToMissingData(codons.data(), 6, standard));
  // Stops become 192, which lies above the 64 real codons. They therefore count as missing from
  // now on, and the next check finds no stop.
  EXPECT_EQ(codons, (std::vector<uint8_t>{0, 192, 64, 200, 192, 63}));
  EXPECT_FALSE(HasStopCodonInCodonMapCol(codons.data(), 6, standard));

  // Codes of 64 and above are never looked up and never changed.
  std::vector<uint8_t> ambiguous = {64, 192, 255};
  EXPECT_FALSE(HasStopCodonInCodonMapCol(ambiguous.data(), 3, standard));
  EXPECT_FALSE(ConvertCodonMapStopToMissingData(ambiguous.data(), 3, standard));
  EXPECT_EQ(ambiguous, (std::vector<uint8_t>{64, 192, 255}));
}

TEST(CharCodes, RecodingSchemes) {
  // One entry per letter A to Z, filled anew by each call below; mapped reads whatever the latest
  // call left in it.
  TArrayAtoZofChar table{};
  // An empty string is the answer for a scheme that was understood.
  EXPECT_EQ(ConvertStringToRecodeScheme("(AG|CT)", table, 'N'), "");
  const auto mapped = [&](const std::string& letters) {
    std::string r;
    for (char c : letters) r += RecodeNucOrAmino(c, table);
    return r;
  };
  // Each group is written as its first letter. U is not taken for T: it is in no group and gets
  // the N given as default, while '-' and '?' pass unchanged.
  EXPECT_EQ(mapped("AGCTUNRacgt-?"), "AACCNNNACAC-?");

  ConvertStringToRecodeScheme("ACGT", table, 'N');  // no '(' : nothing mapped
  // Nothing of the former scheme is left in the table, so all four bases get the default.
  EXPECT_EQ(mapped("ACGT"), "NNNN");

  ConvertStringToRecodeScheme("(AG|GC)", table, 'N');  // G stays in its first group
  // C takes the first letter of its group, G, even though G itself is written as A: a replacement
  // is not replaced again.
  EXPECT_EQ(mapped("AGC"), "AAG");

  // Blanks and digits are ignored, lower case is folded, text after ')' is not read.
  ConvertStringToRecodeScheme("x (a g 1| ilv ) (K)", table, 'X');
  EXPECT_EQ(mapped("AGILVK"), "AAIIIX");
}

// Colours are $00BBGGRR; the expectations are written #RRGGBB.
constexpr uint32_t Rgb(uint32_t RRGGBB) {
  // Swaps the outer two bytes and keeps the middle one: #F46060 becomes $006060F4.
  return ((RRGGBB & 0xFF) << 16) | (RRGGBB & 0xFF00) | ((RRGGBB >> 16) & 0xFF);
}

TEST(CharCodes, Colours) {
  EXPECT_EQ(Rgb(0xFF0000), 0x0000FFu);
  EXPECT_EQ(GetBGColorForNucleotide('-'), Rgb(0xFFFFFF));
  EXPECT_EQ(GetBGColorForNucleotide('a'), Rgb(0x3CC63C));
  EXPECT_EQ(GetBGColorForNucleotide('C'), Rgb(0x55D7FF));
  EXPECT_EQ(GetBGColorForNucleotide('U'), GetBGColorForNucleotide('T'));
  EXPECT_EQ(GetBGColorForNucleotide('T'), Rgb(0xF46060));
  EXPECT_EQ(GetBGColorForNucleotide('N'), Rgb(0xC0C0C0));
  EXPECT_EQ(GetFontColorForNucleotide('g'), Rgb(0xFF00FF));
  EXPECT_EQ(GetFontColorForNucleotide('T'), Rgb(0xFF0000));
  // A letter without a colour of its own gets the system's grey text colour instead of a fixed
  // value.
  EXPECT_EQ(GetFontColorForNucleotide('N'), clSysGrayText);
  EXPECT_EQ(GetBGColorForAminoAcid('v'), Rgb(0xFFEE52));
  EXPECT_EQ(GetBGColorForAminoAcid('H'), Rgb(0x61F8FF));
  EXPECT_EQ(GetFontColorForAminoAcid('V'), Rgb(0xC9BC04));
  EXPECT_EQ(GetFontColorForAminoAcid('Y'), Rgb(0x00FF00));
  EXPECT_EQ(GetFontColorForAminoAcid('C'), Rgb(0x808000));
  EXPECT_EQ(GetFontColorForAminoAcid('X'), clSysGrayText);
  EXPECT_EQ(GetCellColor('A'), Rgb(0xFFFF00));
  EXPECT_EQ(GetCellColor('U'), GetCellColor('S'));
  EXPECT_EQ(GetCellColor('-'), Rgb(0xFFFFFF));
  EXPECT_EQ(GetCellColor('k'), Rgb(0x0000FF));
  EXPECT_EQ(GetCellColor('D'), Rgb(0xFF0000));
}

TEST(CharCodes, AlignerAlphabets) {
  EXPECT_EQ(AMINO_ACID_ORDER.size(), 23u);
  EXPECT_EQ(NUCLEIC_ACID_ORDER.size(), 17u);
  // Packed lower triangles over the alphabets: 276 and 153 cells.
  EXPECT_EQ(AMINO_ACID_ORDER.size() * (AMINO_ACID_ORDER.size() + 1) / 2, 276u);
  EXPECT_EQ(NUCLEIC_ACID_ORDER.size() * (NUCLEIC_ACID_ORDER.size() + 1) / 2, 153u);
}

}  // namespace
}  // namespace zova
