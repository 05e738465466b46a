#pragma once
// The weight matrices of the ClustalW aligner and the residue encoding they
// are indexed by.
//
// Every residue is stored as its position in ClustalResidueCodes ("A" 0 ..
// "Z" 23); gaps have codes of their own; a score matrix is 32 by 32
// integers indexed by codes. The published tables ship in
// "Private/Clustal/ClustalMatrices.txt" (made and checked by
// scripts/clustal_matrices.py), each a packed lower triangle in the order of
// its residue letters; they are read once per process.
//
// Thread safety: the tables are read under a once-flag and then only read.
// Failures: a missing or damaged matrix file raises EZovaError naming the
// file and the line.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zova {

inline constexpr std::string_view ClustalResidueCodes = "ABCDEFGHIKLMNPQRSTUVWXYZ-";
inline constexpr int32_t LastResidueCode = 23;
inline constexpr int32_t AlignerGapCode = 30;
inline constexpr int32_t InputGapCode = 31;
inline constexpr uint8_t ClustalEndMarker = 253;
inline constexpr int32_t ClustalMatrixSide = 32;
inline constexpr std::string_view ClustalAminoAcidOrder = "ABCDEFGHIKLMNPQRSTVWXYZ";
inline constexpr std::string_view ClustalNucleotideOrder = "ABCDGHKMNRSTUVWXY";
inline constexpr char ClustalMatricesFile[] = "Private/Clustal/ClustalMatrices.txt";

// The code of a character: its upper-cased position in ClustalResidueCodes,
// InputGapCode for "-"; characters outside the string are read as "X" (the
// component replaces them before a run, so this only guards direct use).
uint8_t ClustalCodeOf(char C);
// The letter of a code; "-" for every code above LastResidueCode.
char ClustalLetterOf(uint8_t Code);

struct TClustalMatrixTable {
  std::string Name;
  std::string Order;
  std::vector<int32_t> Packed;  // lower triangle, row by row
};

// The table of that name ("GON250MT", "SWGAPDNAMT"); raises EZovaError when the
// matrix file cannot be read or lacks it.
const TClustalMatrixTable& ClustalMatrixTable(std::string_view Name);
// Reads a matrix file's text (exposed for tests of damaged files).
std::vector<TClustalMatrixTable> ParseClustalMatrices(std::string_view Text, const std::string& FileName);

using TClustalScoreMatrix = std::array<std::array<int32_t, ClustalMatrixSide>, ClustalMatrixSide>;
using TClustalXref = std::array<int32_t, ClustalMatrixSide>;

// Maps the k-th letter of the amino-acid or nucleotide order to its code; -1 elsewhere.
const TClustalXref& ProteinOrderToCode();
const TClustalXref& NucleotideOrderToCode();

// Fills Matrix from Table scaled by Scale: negative values are lifted to 0
// by subtracting the smallest one unless KeepNegative; gap codes score 0
// against residues and 1 against each other. AverageMismatch receives the
// negated mean off-diagonal score. Returns the number of residues plus 1
// (0 when the table has no residue the cross-reference knows).
int32_t GetClustalMatrix(const TClustalMatrixTable& Table, const TClustalXref& Xref, TClustalScoreMatrix& Matrix,
                         bool KeepNegative, int32_t Scale, int32_t& AverageMismatch);

// The score of a transition for a weight (0 to 1) under a nucleotide matrix
// whose match scores Match: their product formed in single precision and
// truncated, as clustalw 2.1 takes it under either matrix (IUB and CLUSTALW
// 1.6) in both of its stages. 0.251 x 1000 is 250.999985 there, so 250 (251
// in double); the profile stage under IUB, its negative scores lifted,
// matches at 1900, where 0.13 gives 246 (247 in double) and 0.01 gives 19
// (18 with the weight alone in single precision).
int32_t ClustalTransitionScore(double Weight, int32_t Match);

}  // namespace zova
