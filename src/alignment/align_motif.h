#pragma once
// IUPAC motif matching for the alignment grid's motif search. A motif is upper
// case without spaces; sites are 1-based; results are start sites, 0 for none.
// Without LiteralGaps a hit is read over the row with its gaps skipped.

#include <cstdint>
#include <string>
#include <string_view>

namespace zova {

// Whether the motif character P matches the sequence character T (both upper case).
bool MotifCharMatches(char P, char T, bool IsDNA);
// Whether Text (upper-cased here) begins with a match of Motif.
bool MotifMatchesAt(const std::string& Motif, std::string_view Text, bool IsDNA);
int32_t MotifFindFrom(const std::string& Motif, const std::string& Row, int32_t First, bool IsDNA, bool LiteralGaps);
int32_t MotifFindBackFrom(const std::string& Motif, const std::string& Row, int32_t From, bool IsDNA,
                          bool LiteralGaps);
// Whether Site of Row lies inside a hit; looks at no more than the motif's
// length of characters on each side.
bool MotifCoversSite(const std::string& Motif, const std::string& Row, int32_t Site, bool IsDNA);

}  // namespace zova
