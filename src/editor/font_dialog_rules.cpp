/*
 * Supplies the lists of a font dialog and turns its texts into values and back. Each filter builds
 * a new list from what the user typed, and blank text filters nothing out. Style names are the
 * link between the list and the bold and italic flags, so their spelling must agree in all the
 * functions that use them.
 */
#include "editor/font_dialog_rules.h"

#include <fmt/format.h>

#include <algorithm>

#include "common/number_format.h"
#include "common/string_utils.h"

namespace zova {

// Built on the first call and kept until the program ends, so callers may hold the reference.
const std::vector<std::string>& FontStyleNames() {
  static const std::vector<std::string> names = {"Regular", "Bold", "Italic", "Bold Italic"};
  return names;
}

std::string FontStyleName(bool Bold, bool Italic) {
  if (Bold && Italic) return "Bold Italic";
  if (Bold) return "Bold";
  if (Italic) return "Italic";
  return "Regular";
}

// Compares exactly, case included; an unknown name clears both flags and so acts as Regular.
void FontStyleFlags(const std::string& StyleName, bool& Bold, bool& Italic) {
  Bold = StyleName == "Bold" || StyleName == "Bold Italic";
  Italic = StyleName == "Italic" || StyleName == "Bold Italic";
}

// Red is the lowest byte, as the entries for Red (0x000000FF) and Blue (0x00FF0000) show. Only
// exact matches get a name; 0x00123456 gives "$00123456".
std::string ColorDisplayName(uint32_t Color) {
  struct TNamed {
    uint32_t Value;
    const char* Name;
  };
  static constexpr TNamed table[] = {
      {0x00000000, "Black"},       {0x00000080, "Maroon"},      {0x000000FF, "Red"},      {0x00008000, "Green"},
      {0x00008080, "Olive Green"}, {0x0000FF00, "Lime"},        {0x0000FFFF, "Yellow"},   {0x00800000, "Navy Blue"},
      {0x00800080, "Purple"},      {0x00808000, "Teal"},        {0x00808080, "Gray"},     {0x00A4A0A0, "Medium Gray"},
      {0x00C0C0C0, "Silver"},      {0x00C0DCC0, "Money Green"}, {0x00F0CAA6, "Sky Blue"}, {0x00F0FBFF, "Cream"},
      {0x00FF0000, "Blue"},        {0x00FF00FF, "Fuchsia"},     {0x00FFFF00, "Aqua"},     {0x00FFFFFF, "White"},
  };
  for (const TNamed& t : table)
    if (t.Value == Color) return t.Name;
  return fmt::format("${:08X}", Color);
}

std::vector<std::string> FilterFontNames(const std::vector<std::string>& ScreenFonts, const std::string& Filter) {
  const std::string f = LowerCase(Trim(Filter));
  std::vector<std::string> out;
  if (f.empty()) {
    out = ScreenFonts;
    std::sort(out.begin(), out.end());
    // Put in after the sort so that it stays on top. A filtered list has no such entry and keeps
    // the order of ScreenFonts.
    out.insert(out.begin(), "default");
    return out;
  }
  for (const std::string& name : ScreenFonts)
    if (LowerCase(name).find(f) != std::string::npos) out.push_back(name);
  return out;
}

std::vector<std::string> FilterStyleNames(const std::string& Filter) {
  const std::string f = LowerCase(Trim(Filter));
  std::vector<std::string> out;
  for (const std::string& s : FontStyleNames())
    if (f.empty() || LowerCase(s).find(f) != std::string::npos) out.push_back(s);
  return out;
}

std::vector<int32_t> FilterFontSizes(const std::string& Filter) {
  const std::string f = Trim(Filter);
  int32_t dummy = 0;
  // Text that is not a whole number is ignored, giving the full list.
  const bool useFilter = !f.empty() && TryStrToInt(f, dummy);
  std::vector<int32_t> out;
  for (int32_t size = MinListedFontSize; size <= MaxListedFontSize; ++size)
    if (!useFilter || std::to_string(size).rfind(f, 0) == 0) out.push_back(size);
  return out;
}

// Falls back to 12 for unreadable text. A number is returned as it is, even outside the listed
// sizes.
int32_t FontSizeFromText(const std::string& Text) {
  int32_t size = 0;
  return TryStrToInt(Trim(Text), size) ? size : 12;
}

// Returns the first font that starts with Text, ignoring case, or -1. Empty text picks the first
// font, if there is one. Unlike the filters, this does not trim Text.
int32_t FindFontByPrefix(const std::vector<std::string>& Fonts, const std::string& Text) {
  if (Text.empty()) return Fonts.empty() ? -1 : 0;
  const std::string t = LowerCase(Text);
  for (size_t i = 0; i < Fonts.size(); ++i)
    if (LowerCase(Fonts[i]).rfind(t, 0) == 0) return static_cast<int32_t>(i);
  return -1;
}

}  // namespace zova
