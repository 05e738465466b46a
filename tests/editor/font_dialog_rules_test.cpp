/*
 * Checks the font dialog's filtering and naming rules on plain values: typed text narrows the
 * size, style and font lists, and flags and colour numbers turn into names.
 */
#include "editor/font_dialog_rules.h"

#include <gtest/gtest.h>

namespace zova {
namespace {

TEST(FontDialogRules, Filters) {
  EXPECT_EQ(FilterFontSizes("1"), (std::vector<int32_t>{10, 11, 12, 13, 14, 15, 16, 17, 18, 19}));
  EXPECT_EQ(FilterFontSizes("7"), (std::vector<int32_t>{70, 71, 72}));
  // Text that no size starts with brings back the full list, not an empty one.
  EXPECT_EQ(FilterFontSizes("x").size(), 65u);
  EXPECT_EQ(FilterFontSizes("").size(), 65u);
  EXPECT_EQ(FilterStyleNames(" BOLD "), (std::vector<std::string>{"Bold", "Bold Italic"}));
  EXPECT_EQ(FilterStyleNames("").size(), 4u);
  const std::vector<std::string> fonts = {"Liberation Serif", "DejaVu Sans", "Liberation Mono"};
  EXPECT_EQ(FilterFontNames(fonts, "LIB"), (std::vector<std::string>{"Liberation Serif", "Liberation Mono"}));
  // Without a filter the names come sorted, with "default" in front; the filtered list above keeps
  // the given order.
  EXPECT_EQ(FilterFontNames(fonts, ""),
            (std::vector<std::string>{"default", "DejaVu Sans", "Liberation Mono", "Liberation Serif"}));
  // The index refers to the list as passed in, unsorted.
  EXPECT_EQ(FindFontByPrefix(fonts, "libERATION m"), 2);
  EXPECT_EQ(FindFontByPrefix(fonts, ""), 0);
  EXPECT_EQ(FindFontByPrefix(fonts, "z"), -1);
  EXPECT_EQ(FontSizeFromText("14"), 14);
  EXPECT_EQ(FontSizeFromText("big"), 12);
}

TEST(FontDialogRules, StylesAndColourNames) {
  EXPECT_EQ(FontStyleName(false, false), "Regular");
  EXPECT_EQ(FontStyleName(true, true), "Bold Italic");
  bool bold = false, italic = false;
  FontStyleFlags("Italic", bold, italic);
  EXPECT_TRUE(italic);
  EXPECT_FALSE(bold);
  // The lowest byte is red and the third is blue.
  EXPECT_EQ(ColorDisplayName(0x000000FF), "Red");
  EXPECT_EQ(ColorDisplayName(0x00FF0000), "Blue");
  EXPECT_EQ(ColorDisplayName(0x00F0CAA6), "Sky Blue");
  EXPECT_EQ(ColorDisplayName(0x00123456), "$00123456");
}

}  // namespace
}  // namespace zova
