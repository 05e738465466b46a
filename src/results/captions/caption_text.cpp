/*
 * Builds citation markers and turns numbers into caption text. Grouped numbers go through
 * FormatFloatN and fixed ones through fmt, so Count(1500) gives "1,500" while Fixed(1500, 2) gives
 * "1500.00" without a separator.
 */
#include "results/captions/caption_text.h"

#include <fmt/format.h>

#include "common/number_format.h"

namespace zova::caption_text {

std::string BareMarker(const std::string& Key) { return std::string("{") + MarkerWord + ":" + Key + "}"; }

std::string Marker(const std::string& Key) { return "[" + BareMarker(Key) + "]"; }

std::string Count(int64_t Value) { return FormatFloatN(static_cast<long double>(Value), 0); }

std::string Grouped(double Value, int32_t Decimals) { return FormatFloatN(static_cast<long double>(Value), Decimals); }

std::string Fixed(double Value, int32_t Decimals) { return fmt::format("{:.{}f}", Value, Decimals); }

std::string DataWord(bool IsAminoAcid) { return IsAminoAcid ? "amino acid" : "nucleotide"; }

}  // namespace zova::caption_text
