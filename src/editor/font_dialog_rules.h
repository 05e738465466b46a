#pragma once
// The rules of the two font dialogs apart from their windows: the filters over
// the font, style and size lists, the style entry of a font, the names of the
// colour button's colours and the font-name search of the Tree Explorer's
// font chooser. Colours are platform integers 0x00BBGGRR. Pure functions.

#include <cstdint>
#include <string>
#include <vector>

namespace zova {

inline constexpr char FontSampleText[] = "AaBbYyZz";
inline constexpr char FontNamePreviewText[] = "AaBbYyZz 0123456789";
inline constexpr int32_t MinListedFontSize = 8;
inline constexpr int32_t MaxListedFontSize = 72;

// "Regular", "Bold", "Italic", "Bold Italic".
const std::vector<std::string>& FontStyleNames();
std::string FontStyleName(bool Bold, bool Italic);
// The style flags of a style entry (none for an unknown entry).
void FontStyleFlags(const std::string& StyleName, bool& Bold, bool& Italic);

// The name of a colour from the dialog's table; other values in the
// "$00BBGGRR" form.
std::string ColorDisplayName(uint32_t Color);

// Font names containing the lowered, trimmed filter, in the given order; an
// empty filter gives "default" followed by the sorted names.
std::vector<std::string> FilterFontNames(const std::vector<std::string>& ScreenFonts, const std::string& Filter);
// Styles containing the lowered, trimmed filter; all four for an empty one.
std::vector<std::string> FilterStyleNames(const std::string& Filter);
// Sizes 8..72 whose text begins with an integer filter; all for anything else.
std::vector<int32_t> FilterFontSizes(const std::string& Filter);
// The size of a size entry; 12 when it is no number.
int32_t FontSizeFromText(const std::string& Text);

// The first font whose lower-case name begins with the lower-case text; 0
// (the first font) for an empty text; -1 when none matches.
int32_t FindFontByPrefix(const std::vector<std::string>& Fonts, const std::string& Text);

}  // namespace zova
