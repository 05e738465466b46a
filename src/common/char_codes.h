#pragma once
// Internal codes of bases, residues and codons, and the letter and column tests
// built on them. Distance computations index their count tables with the
// distance codes, the parsimony search works with the bit sets, and the data
// subsets run the column tests over alignment columns. Everything here is a
// pure function or a constant.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/zova_consts.h"

namespace zova {

// ---- Distance codes of nucleotides ----
inline constexpr uint8_t gdBaseA = 0;
inline constexpr uint8_t gdBaseT = 1;
inline constexpr uint8_t gdBaseU = 1;  // U shares the code of T
inline constexpr uint8_t gdBaseC = 2;
inline constexpr uint8_t gdBaseG = 3;
inline constexpr uint8_t gdBaseN = 4;  // anything else: N, gaps, missing data, ambiguity codes

// ---- Distance codes of amino acids (alphabetical by one-letter code; X last) ----
inline constexpr uint8_t gdResiA = 0;
inline constexpr uint8_t gdResiC = 1;
inline constexpr uint8_t gdResiD = 2;
inline constexpr uint8_t gdResiE = 3;
inline constexpr uint8_t gdResiF = 4;
inline constexpr uint8_t gdResiG = 5;
inline constexpr uint8_t gdResiH = 6;
inline constexpr uint8_t gdResiI = 7;
inline constexpr uint8_t gdResiK = 8;
inline constexpr uint8_t gdResiL = 9;
inline constexpr uint8_t gdResiM = 10;
inline constexpr uint8_t gdResiN = 11;
inline constexpr uint8_t gdResiP = 12;
inline constexpr uint8_t gdResiQ = 13;
inline constexpr uint8_t gdResiR = 14;
inline constexpr uint8_t gdResiS = 15;
inline constexpr uint8_t gdResiT = 16;
inline constexpr uint8_t gdResiV = 17;
inline constexpr uint8_t gdResiW = 18;
inline constexpr uint8_t gdResiY = 19;
inline constexpr uint8_t gdResiX = 20;  // every other character, B and Z included

// ---- Parsimony bit sets of nucleotides ----
inline constexpr uint8_t pmBaseA = 1;
inline constexpr uint8_t pmBaseT = 2;
inline constexpr uint8_t pmBaseU = 2;
inline constexpr uint8_t pmBaseC = 4;
inline constexpr uint8_t pmBaseG = 8;
inline constexpr uint8_t pmBaseW = pmBaseA | pmBaseT;
inline constexpr uint8_t pmBaseM = pmBaseA | pmBaseC;
inline constexpr uint8_t pmBaseY = pmBaseC | pmBaseT;
inline constexpr uint8_t pmBaseH = pmBaseA | pmBaseC | pmBaseT;
inline constexpr uint8_t pmBaseR = pmBaseA | pmBaseG;
inline constexpr uint8_t pmBaseK = pmBaseG | pmBaseT;
inline constexpr uint8_t pmBaseD = pmBaseA | pmBaseG | pmBaseT;
inline constexpr uint8_t pmBaseS = pmBaseC | pmBaseG;
inline constexpr uint8_t pmBaseV = pmBaseA | pmBaseC | pmBaseG;
inline constexpr uint8_t pmBaseB = pmBaseC | pmBaseG | pmBaseT;
inline constexpr uint8_t pmBaseN = 255;  // N, gaps and missing data: the full byte

// ---- Parsimony bit sets of amino acids: residue k of the alphabetical order owns bit k ----
inline constexpr int32_t pmResiA = 1 << 0;
inline constexpr int32_t pmResiC = 1 << 1;
inline constexpr int32_t pmResiD = 1 << 2;
inline constexpr int32_t pmResiE = 1 << 3;
inline constexpr int32_t pmResiF = 1 << 4;
inline constexpr int32_t pmResiG = 1 << 5;
inline constexpr int32_t pmResiH = 1 << 6;
inline constexpr int32_t pmResiI = 1 << 7;
inline constexpr int32_t pmResiK = 1 << 8;
inline constexpr int32_t pmResiL = 1 << 9;
inline constexpr int32_t pmResiM = 1 << 10;
inline constexpr int32_t pmResiN = 1 << 11;
inline constexpr int32_t pmResiP = 1 << 12;
inline constexpr int32_t pmResiQ = 1 << 13;
inline constexpr int32_t pmResiR = 1 << 14;
inline constexpr int32_t pmResiS = 1 << 15;
inline constexpr int32_t pmResiT = 1 << 16;
inline constexpr int32_t pmResiV = 1 << 17;
inline constexpr int32_t pmResiW = 1 << 18;
inline constexpr int32_t pmResiY = 1 << 19;
inline constexpr int32_t pmResiB = pmResiD | pmResiN;  // Asx: aspartate or asparagine
inline constexpr int32_t pmResiZ = pmResiE | pmResiQ;  // Glx: glutamate or glutamine
inline constexpr int32_t pmResiX = 0x0FFFFFFF;
// All twenty residue bits; reads back as 'X'.
inline constexpr int32_t pmResiAll = (1 << 20) - 1;

// ---- Codon codes ----
// A codon map holds one byte per codon: 0..63 are the 64 codons in TCAG order
// (the index into a genetic code string); 64 and above are ambiguous or missing.
inline constexpr uint8_t MaxUnambiguousCodonCode = 63;
// The code of a codon of three missing-data characters.
inline constexpr uint8_t MissingCodonCode = 192;

// The letter sets DNABases and AABases, TCharSet and TArrayAtoZofChar come
// from zova_consts.h.

// Aligner alphabets: a letter's position is its row and column in the ClustalW
// substitution matrices (packed lower triangles of 276 and 153 integers).
inline constexpr std::string_view AMINO_ACID_ORDER = "ABCDEFGHIKLMNPQRSTVWXYZ";
inline constexpr std::string_view NUCLEIC_ACID_ORDER = "ABCDGHKMNRSTUVWXY";

// ---- Letter to code (each upper-cases its argument) ----
uint8_t NucToDistMap(char Ch);
uint8_t AminoToDistMap(char Ch);
uint8_t NucToParsimMap(char Ch);
int32_t AminoToParsimMap(char Ch);

// ---- Code to letter ----
char DistMapToNuc(uint8_t Code);  // 1 gives 'T', never 'U'; unknown codes '?'
char DistMapToAmino(uint8_t Code);
char ParsimMapToNuc(int32_t Set);  // 15 reads back as 'N', 255 as 'X'
std::string ParsimMapToNucStr(int32_t Set);
char ParsimMapToAmino(int32_t Set);
std::string ParsimMapToAminoStr(int32_t Set);
// "A", "T", "C", "G" for 0..3; the text "Error in IntMapToNuc" otherwise.
std::string IntMapToNuc(int32_t I);
// One-letter code of 0..19 in the order ARNDCQEGHILKMFPSTWYV; raises "invalid base" otherwise.
std::string IntMapToAmino(int32_t I);
std::string MapIntegerToBaseString(int32_t I, bool IsAmino);
// Three-letter name of an upper-case one-letter code; "***" for anything else.
std::string GetThreeLetterCode(char Ch);

// ---- Letter tests ----
bool IsUnambiguousNucleotide(char Ch);
bool IsUnambiguousAminoAcid(char Ch);
// A nucleotide letter of the IUPAC code, N and U included, in either case.
bool IsNucleotideLetter(char Ch);
// True for the single-base parsimony sets 1, 2, 4 and 8.
bool IsUnambiguousMappedNucleotide(uint8_t Code);
bool IsValidSiteLabel(char Ch);

// ---- Column tests: a column is one character per taxon, N taxa ----
// Steps is the number of parsimony steps an uninformative column adds to every
// tree; it is 0 when the column is informative.
bool IsNucColParsimInfo(const char* Col, int32_t N, int32_t& Steps);
bool IsAminoColParsimInfo(const char* Col, int32_t N, int32_t& Steps);
bool HasAmbiguousInNucCol(const char* Col, int32_t N);
bool HasAmbiguousInAminoCol(const char* Col, int32_t N);
int32_t CountAmbiguousInNucCol(const char* Col, int32_t N);
int32_t CountAmbiguousInAminoCol(const char* Col, int32_t N);
bool HasAmbiguousInCodonMapCol(const uint8_t* Col, int32_t N);
int32_t CountAmbiguousInCodonMapCol(const uint8_t* Col, int32_t N);
bool HasStopAminoInAminoCol(const char* Col, int32_t N);
// Replaces every '*' by '?' in place; true when anything changed.
bool ConvertStopToMissingData(char* Col, int32_t N);
// CodeTable is a 64-letter genetic code string.
bool HasStopCodonInCodonMapCol(const uint8_t* Col, int32_t N, std::string_view CodeTable);
// Replaces every stop codon code by MissingCodonCode in place; true when anything changed.
bool ConvertCodonMapStopToMissingData(uint8_t* Col, int32_t N, std::string_view CodeTable);

// ---- Recoding: groups of residues treated as one state ----
// Scheme: "(AG|CT)" style groups; the first letter of a group represents it.
// Letters no group names map to Unmapped. The returned text is always empty.
std::string ConvertStringToRecodeScheme(std::string_view Scheme, TArrayAtoZofChar& Table, char Unmapped);
char RecodeNucOrAmino(char Ch, const TArrayAtoZofChar& Table);

// ---- Colours of bases and residues in grids and exports ----
// Colours are $00BBGGRR, as the table writer takes them. clSysGrayText (high
// byte set) is not a colour but the system's grey text colour, which the user
// interface resolves.
using TResidueColor = uint32_t;
inline constexpr TResidueColor clSysGrayText = 0x80000011;
TResidueColor GetBGColorForNucleotide(char Ch);
TResidueColor GetFontColorForNucleotide(char Ch);
TResidueColor GetBGColorForAminoAcid(char Ch);
TResidueColor GetFontColorForAminoAcid(char Ch);
// The colour of an amino-acid letter in exported spreadsheet cells.
TResidueColor GetCellColor(char Ch);

}  // namespace zova
