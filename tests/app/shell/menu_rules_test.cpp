/*
 * Checks the arithmetic and rules behind custom-drawn menus: splitting a caption at its
 * accelerator, choosing colours, placing and measuring items, and picking image sizes for the
 * display scale. The functions are called with plain numbers and flags, so no menu or window is
 * needed. Text start and item width depend on each other, and one check ties the two together.
 */
#include "app/shell/menu_rules.h"

#include <gtest/gtest.h>

namespace zova {
namespace {

TEST(MenuRules, CaptionTokens) {
  // Accelerator is the index of the token holding the marked letter, or -1. "&File" has no empty
  // token in front, so its index is 0. An "&" at the very end marks nothing and stays in the text,
  // and in "A&&B" the second "&" is itself the marked character.
  const struct {
    const char* Caption;
    std::vector<std::string> Tokens;
    int32_t Accelerator;
  } cases[] = {
      {"&File", {"F", "ile"}, 0}, {"Anal&ysis", {"Anal", "y", "sis"}, 1}, {"Save&", {"Save&"}, -1},
      {"Plain", {"Plain"}, -1},   {"A&&B", {"A", "&", "B"}, 1},           {"&", {"&"}, -1},
  };
  for (const auto& c : cases) {
    const TCaptionTokens t = FindCaptionTokens(c.Caption);
    EXPECT_EQ(t.Tokens, c.Tokens) << c.Caption;
    EXPECT_EQ(t.Accelerator, c.Accelerator) << c.Caption;
  }
  EXPECT_EQ(CaptionWithoutAccelerator("&File"), "File");
}

TEST(MenuRules, ColoursByState) {
  using enum TMenuColour;
  // Order matters when several flags are set: the third row sets the first and third flags and
  // gets the highlight text, not the grey one. Both rows for the bar give white on green.
  const struct {
    bool InBar;
    TMenuItemState State;
    TMenuColour Back, Text;
  } cases[] = {
      {true, {true, false, false, false}, HighlightGreen, White},
      {false, {false, true, false, false}, SystemButtonFace, DropDownHighlightText},
      {false, {true, false, true, false}, SystemButtonFace, DropDownHighlightText},  // selection wins
      {false, {false, false, true, true}, ItemBackground, SystemGreyText},
      {true, {false, false, false, true}, HighlightGreen, White},
      {false, {}, ItemBackground, ItemText},
  };
  for (const auto& c : cases) {
    const TMenuItemColours col = MenuItemColours(c.InBar, c.State);
    EXPECT_EQ(col.Background, c.Back);
    EXPECT_EQ(col.Text, c.Text);
  }
  EXPECT_EQ(MenuColourRgb(HighlightGreen), 0x3D9A3Cu);
  EXPECT_EQ(MenuColourRgb(DropDownHighlightText), 0xC74136u);
}

TEST(MenuRules, PositionsAndMeasures) {
  // Centred in the bar, rounding halves to even: (51 - 30) / 2 = 10.5 -> 10.
  EXPECT_EQ(MenuTextLeft(true, 100, 51, 30, 18), 110);
  EXPECT_EQ(MenuTextLeft(true, 100, 53, 30, 18), 112);  // 11.5 -> 12
  // In a drop-down the text starts 30 pixels from the item's left edge, whatever the item's width:
  // 100 + 30 = 130.
  EXPECT_EQ(MenuTextLeft(false, 100, 200, 30, 18), 130);
  EXPECT_EQ(MenuSeparatorY(10, 9), 14);  // 4.5 -> 4

  // A blank caption is measured as if it were "WW", so that it still gets a width.
  EXPECT_EQ(MeasuredMenuText("  "), "WW");
  EXPECT_EQ(MeasuredMenuText("Open"), "Open");
  const TMenuItemSize sep = MeasureMenuItem(12, 15, true, false, false, 18);
  EXPECT_EQ(sep.Height, 8);
  const TMenuItemSize plain = MeasureMenuItem(40, 15, false, false, false, 18);
  const TMenuItemSize sub = MeasureMenuItem(40, 15, false, false, true, 18);
  // A drop-down caption ends 12 pixels inside its item: text start 100 + 30,
  // text 40 wide, item 82 wide from 100.
  EXPECT_EQ(plain.Width, 82);
  EXPECT_EQ(100 + plain.Width - (MenuTextLeft(false, 100, plain.Width, 40, 18) + 40), 12);
  // An item with a submenu is wider by the 18 passed as the last argument: 82 + 18 = 100.
  EXPECT_EQ(sub.Width - plain.Width, 18);
  EXPECT_EQ(plain.Height, 19);
  // An item in the bar takes only 8 pixels more than its text, 40 + 8, against 42 more in a
  // drop-down.
  EXPECT_EQ(MeasureMenuItem(40, 15, false, true, false, 18).Width, 48);
}

TEST(MenuRules, ImageListScales) {
  // The flag decides the limit itself: at exactly 1.25 the large list is chosen without it and
  // refused with it. A difference of 1e-13 counts as equal, so rounding in the scale cannot tip
  // the choice.
  EXPECT_TRUE(ScaleChoosesLargeList(1.25, false));
  EXPECT_FALSE(ScaleChoosesLargeList(1.25, true));
  EXPECT_TRUE(ScaleChoosesLargeList(1.25 + 1e-13, false));
  EXPECT_FALSE(ScaleChoosesLargeList(1.25 + 1e-13, true));
  EXPECT_TRUE(ScaleChoosesLargeList(1.3, true));
  EXPECT_FALSE(ScaleChoosesLargeList(1.2, false));
  EXPECT_DOUBLE_EQ(DisplayScale(96, 96), 1.0);
  // The scale does not drop below 1: 72 / 96 would be 0.75.
  EXPECT_DOUBLE_EQ(DisplayScale(72, 96), 1.0);
  EXPECT_DOUBLE_EQ(DisplayScale(144, 96), 1.5);
  EXPECT_EQ(ScaleButtonImage(18, 96, 96), 18);
  // 144 / 96 = 1.5, and 18 * 1.5 = 27.
  EXPECT_EQ(ScaleButtonImage(18, 144, 96), 27);
}

}  // namespace
}  // namespace zova
