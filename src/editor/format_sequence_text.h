#pragma once
// FormatSequenceText: the text transformation behind the editor's sequence
// formatting commands (merge lines, remove spaces and digits, group residues
// by 3 or 10, reverse complement). Works on single bytes; the result replaces
// the selection it was made from. Pure function, thread safe, never fails.

#include <cstdint>
#include <string>
#include <string_view>

namespace zova {

// The mode is a set of these flags.
inline constexpr int32_t fsMergeLines = 1;          // drop line breaks
inline constexpr int32_t fsRemoveSpacesDigits = 2;  // drop blanks, commas, digits, tabs
inline constexpr int32_t fsGroupBy3 = 4;            // a blank after every 3rd residue
inline constexpr int32_t fsGroupBy10 = 8;           // a blank after every 10th residue (unless fsGroupBy3)
inline constexpr int32_t fsReverseComplement = 16;  // reverse and complement the bases

// The modes of the five commands.
inline constexpr int32_t fsCmdMergeLines = fsMergeLines;
inline constexpr int32_t fsCmdRemoveSpacesDigits = fsRemoveSpacesDigits;
inline constexpr int32_t fsCmdSpacesEvery3 = fsRemoveSpacesDigits | fsGroupBy3;
inline constexpr int32_t fsCmdSpacesEvery10 = fsRemoveSpacesDigits | fsGroupBy10;
inline constexpr int32_t fsCmdReverseComplement = fsReverseComplement;

// The complement of one base character: A/T, C/G, U to A, and the ambiguity
// codes R/Y, K/M, B/V, D/H (S, W, N and everything else unchanged), keeping
// the letter case.
char ComplementBase(char C);

// Source is trimmed of blanks and control characters first (an empty result
// stays empty). Merge lines wins over cleaning, cleaning over reverse
// complement; grouping runs after cleaning and counts residues across line
// breaks (line breaks are not residues). A reversed text keeps its CR LF line
// breaks in CR LF order.
std::string FormatSequenceText(std::string_view Source, int32_t Mode);

}  // namespace zova
