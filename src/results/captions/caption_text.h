#pragma once
// Number and citation forms shared by the caption sentences. "%.0n"-style
// numbers have "," between thousands and every digit exact; fixed forms
// round to the nearest (an exact tie to the even neighbour) and never depend
// on the locale.

#include <cstdint>
#include <string>

namespace zova::caption_text {

// The word that every citation marker carries.
inline constexpr char MarkerWord[] = "POST_PROCESS_CITATION";

// "{POST_PROCESS_CITATION:key}", and that inside square brackets.
std::string BareMarker(const std::string& Key);
std::string Marker(const std::string& Key);
// A whole number with thousands separators ("%.0n").
std::string Count(int64_t Value);
// Thousands separators and Decimals decimals ("%.2n", "%.3n").
std::string Grouped(double Value, int32_t Decimals);
// Fixed notation with Decimals decimals ("%.2f").
std::string Fixed(double Value, int32_t Decimals);
// "amino acid" or "nucleotide".
std::string DataWord(bool IsAminoAcid);
// A space written as a character reference, as the sentences use it.
inline constexpr char SpaceRef[] = "&#32;";

}  // namespace zova::caption_text
