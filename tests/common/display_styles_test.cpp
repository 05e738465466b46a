/*
 * Checks how markers, branches, brackets, pens, brushes, colours and fonts are turned into text
 * and back, plus some geometry and step-size helpers. Tests that depend on the screen use a
 * fixture that installs a fake display, so fonts, resolution and system colours are fixed. Much of
 * the checking is about fallbacks: unknown names or numbers mostly give a default, while an
 * unknown branch option raises.
 */
#include "common/display_styles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/errors.h"
#include "platform/display_info.h"

namespace zova {
namespace {

// A screen with three fonts and a chosen resolution.
class TFakeDisplay : public IDisplayInfo {
 public:
  std::vector<std::string> GetFontNames() const override { return {"DejaVu Sans", "Arial", "Liberation Serif"}; }
  int32_t ScreenPixelsPerInch() const override { return Ppi; }
  int32_t DesignedPixelsPerInch() const override { return 96; }
  uint32_t SystemColorToRGB(uint32_t Index) const override { return Index == 5 ? 0x00F0E0D0u : 0; }
  // Public so that a test can change the resolution between calls; the designed value stays at 96.
  int32_t Ppi = 96;
};

class DisplayStyles : public ::testing::Test {
 protected:
  // The display is installed as a shared pointer to a member of this fixture. TearDown must put
  // the previous one back, or later tests would use an object that is gone.
  void SetUp() override { FPrevious = SetDisplayInfo(&Display); }
  void TearDown() override { SetDisplayInfo(FPrevious); }
  TFakeDisplay Display;

 private:
  IDisplayInfo* FPrevious = nullptr;
};

TEST(DisplayStyleNames, RoundTripsAndFallbacks) {
  for (int i = 0; i <= msFilledDiamond; ++i) {
    const auto shape = static_cast<TNodeMarkerShape>(i);
    EXPECT_EQ(HtmlStringToTNodeMarkerShape(NodeMarkerShapeToHtmlString(shape)), shape);
  }
  EXPECT_EQ(NodeMarkerShapeToHtmlString(static_cast<TNodeMarkerShape>(11)), "None");
  // Names are matched without regard to case, but the prefix is required: "square" below gives
  // msNone.
  EXPECT_EQ(HtmlStringToTNodeMarkerShape("MSFILLEDSQUARE"), msFilledSquare);
  EXPECT_EQ(HtmlStringToTNodeMarkerShape("square"), msNone);

  EXPECT_EQ(StringToBranchOption("BOHALFBRANCH"), boHalfBranch);
  EXPECT_EQ(BranchOptionToStr(boBranchOnly), "boBranchOnly");
  EXPECT_EQ(BranchOptionToStr(static_cast<TBranchOption>(9)), "boFullBranch");
  // Caught by hand because the message is checked as well; ADD_FAILURE covers the case where
  // nothing is thrown.
  try {
    StringToBranchOption("half");
    ADD_FAILURE() << "accepted";
  } catch (const EZovaError& e) {
    EXPECT_STREQ(e.what(), "invalid branch option string");
  }

  EXPECT_EQ(BracketStyleToString(brsLine), "brsLine");
  EXPECT_EQ(BracketStyleToString(static_cast<TBracketStyle>(7)), "brsNone");
  EXPECT_EQ(StringToBracketStyle("x"), brsNone);
  EXPECT_EQ(GraphicAlignToString(gaBottom), "gaBottom");
  EXPECT_EQ(GraphicAlignToString(static_cast<TGraphicAlign>(4)), "");
  EXPECT_EQ(StringToGraphicAlign(""), gaLeft);
  EXPECT_EQ(StringToGraphicAlign("GATOP"), gaTop);
  // bsImage is a known style without a text of its own, so it becomes bsClear in both directions.
  EXPECT_EQ(BrushStyleToString(bsImage), "bsClear");
  EXPECT_EQ(BrushStyleToString(bsDiagCross), "bsDiagCross");
  EXPECT_EQ(StringToBrushStyle("bsImage"), bsClear);
  EXPECT_EQ(StringToBrushStyle("BSCROSS"), bsCross);
  EXPECT_EQ(PenStyleToHtmlLineTypeStr(psinsideFrame), "psinsideFrame");
  EXPECT_EQ(PenStyleToHtmlLineTypeStr(static_cast<TFPPenStyle>(8)), "");
  // The written form has a small i; reading accepts either spelling.
  EXPECT_EQ(HtmlLineTypeStrToPenStyle("psInsideFrame"), psinsideFrame);
  EXPECT_EQ(HtmlLineTypeStrToPenStyle("dotted"), psSolid);
}

TEST(DisplayStyleNames, StoredStylesAreValidated) {
  EXPECT_EQ(ValidPenStyle(psDot), psDot);
  EXPECT_EQ(ValidPenStyle(8), psSolid);
  EXPECT_EQ(ValidPenStyle(-1), psSolid);
  EXPECT_EQ(ValidBrushStyle(bsPattern), bsPattern);
  // Numbers out of range fall back to bsClear, while pen styles above fall back to psSolid.
  EXPECT_EQ(ValidBrushStyle(10), bsClear);
  // Only the four low bits stand for styles, the others are dropped. In 0x05 bits 0 and 2 are set,
  // which gives bold and underline.
  const TFontStyles styles = ValidFontStyles(0xFF);
  EXPECT_EQ(styles, (TFontStyles{fsBold, fsItalic, fsUnderline, fsStrikeOut}));
  EXPECT_EQ(ValidFontStyles(0x05), (TFontStyles{fsBold, fsUnderline}));
}

TEST(DisplayStyleColours, HtmlColourText) {
  struct TCase {
    std::string In;
    int32_t Length;
    TGraphicsColor Out;
    std::string Left;
  };
  // A default that none of the valid cases yields, so falling back to it is recognisable.
  const TGraphicsColor def = 0x123456;
  const std::vector<TCase> cases = {
      {"#123", 3, RGBToColor(0x11, 0x22, 0x33), "123"}, {"#FF0000;", 6, clRed, "FF0000"},
      {"#FF00", 4, def, "FF00"},                          {"#GG0000", 6, def, "GG0000"},
      {"", 0, def, ""},                                   {"00ff7F", 6, RGBToColor(0, 0xFF, 0x7F), "00ff7F"},
      {"#abc def", 3, RGBToColor(0xAA, 0xBB, 0xCC), "abc"},
  };
  // The function also edits its text: the # goes, and the text ends before the first character
  // that is not part of a word. Length is that of the rest. Three digits are doubled, so 123 means
  // 11, 22, 33. "#GG0000" keeps its six characters but gives the default, as G is no hex digit.
  for (const TCase& c : cases) {
    std::string text = c.In;
    // Starts at -1 so that a length left unset would be noticed.
    int32_t length = -1;
    EXPECT_EQ(SHtmlColorToColor(text, length, def), c.Out) << c.In;
    EXPECT_EQ(length, c.Length) << c.In;
    EXPECT_EQ(text, c.Left) << c.In;
  }
  EXPECT_EQ(SColorToHtmlColor(clRed), "#FF0000");
  // Each component takes two digits, so 1 is written as 01.
  EXPECT_EQ(SColorToHtmlColor(RGBToColor(1, 2, 0xAB)), "#0102AB");
  EXPECT_EQ(SColorToHtmlColor(clNone), "");
  EXPECT_EQ(ColorToRgbCssString(clRed), "rgb(255, 0, 0);");
  EXPECT_EQ(ColorToRgbCssString(clNone), "");
  EXPECT_TRUE(IsCharWord('_'));
  EXPECT_FALSE(IsCharWord('-'));
  EXPECT_TRUE(IsCharHex('f'));
  EXPECT_FALSE(IsCharHex('g'));
}

TEST_F(DisplayStyles, SystemColoursAreWrittenAsTheirRgb) {
  // The fake display answers 0x00F0E0D0 for index 5. Red is the lowest byte, so the HTML text has
  // the bytes in reverse: D0, E0, F0.
  EXPECT_EQ(SColorToHtmlColor(clSystemColorFlag | 5), "#D0E0F0");
}

TEST(DisplayStyleColours, MarkerAnchors) {
  EXPECT_EQ(MarkerToAnchorString(msFilledCircle, clRed),
            "<a href=\"#\" style=\"color: rgb(255, 0, 0);\">&#9679</a>");
  // Without a marker there is no anchor and the colour is not used; a wide space takes its place.
  EXPECT_EQ(MarkerToAnchorString(msNone, clRed), "&emsp;");
  EXPECT_EQ(NodeMarkerShapeToHtmlSymbol(msOpenDownTriangle), "&#9661");
  EXPECT_EQ(NodeMarkerShapeToHtmlSymbol(msFilledDiamond), "&#9670");
}

TEST_F(DisplayStyles, FontsAsCssBothWays) {
  TFontSpec arial{"Arial", 12, TFontStyles{fsBold, fsItalic}};
  const std::string css = CssStringForFont(arial);
  EXPECT_EQ(css, "font-family: 'Arial'; font-size: 12px; font-weight: bold;font-style: italic;");
  // Differs from arial in name, size and styles, so the comparison below shows that each was
  // replaced and that underline was cleared.
  TFontSpec font{"Courier", 8, TFontStyles{fsUnderline}};
  ASSERT_TRUE(UpdateFontFromCssString(font, css));
  EXPECT_EQ(font, arial);

  // Both decorations must share one property, since a second text-decoration would override the
  // first in CSS.
  EXPECT_EQ(CssStringForFont({"X", 9, TFontStyles{fsUnderline, fsStrikeOut}}),
            "font-family: 'X'; font-size: 9px; text-decoration: underline line-through;");
  EXPECT_EQ(CssStringForFont({"X", 9, TFontStyles{fsStrikeOut}}),
            "font-family: 'X'; font-size: 9px; text-decoration: line-through;");

  // A family that is not installed leaves the name; a style not named is cleared.
  TFontSpec other{"Courier", 8, TFontStyles{fsBold}};
  // "Nope" is not among the fake's fonts, so the next family is tried. It matches despite its case
  // and is stored with the installed spelling. The last declaration needs no semicolon.
  ASSERT_TRUE(UpdateFontFromCssString(other, "font-family: \"Nope\", 'liberation serif'; font-size: 14px"));
  EXPECT_EQ(other, (TFontSpec{"Liberation Serif", 14, TFontStyles{}}));
  TFontSpec keep{"Courier", 8, TFontStyles{}};
  ASSERT_TRUE(UpdateFontFromCssString(keep, "font-family: Missing; text-decoration: underline;"));
  // No listed family is installed and no size is given, so name and size stay as they were.
  EXPECT_EQ(keep, (TFontSpec{"Courier", 8, TFontStyles{fsUnderline}}));
}

TEST_F(DisplayStyles, BadCssLeavesTheFontAlone) {
  const TFontSpec before{"Arial", 10, TFontStyles{fsItalic}};
  // In turn: a size without px, a size that is not a number, a declaration without a colon and one
  // with two.
  for (const char* bad : {"font-size: 14", "font-size: 1xpx;", "font-weight bold;", "a:b:c;"}) {
    TFontSpec font = before;
    EXPECT_FALSE(UpdateFontFromCssString(font, bad)) << bad;
    EXPECT_EQ(font, before) << bad;
  }
}

TEST_F(DisplayStyles, AvailableFontFromRule) {
  // Helvetica is not installed, so the second family wins, returned in the display's own spelling.
  EXPECT_EQ(FindAvailableFontFromCssRule("'Helvetica', \"arial\", sans-serif"), "Arial");
  EXPECT_EQ(FindAvailableFontFromCssRule("Helvetica, sans-serif"), "");
}

TEST_F(DisplayStyles, ScalingFollowsTheScreen) {
  EXPECT_DOUBLE_EQ(ScalingFactor(), 1.0);
  Display.Ppi = 144;
  // 144 / 96 = 1.5. The 72 below would give 0.75, but the factor does not go under 1.
  EXPECT_DOUBLE_EQ(ScalingFactor(), 1.5);
  Display.Ppi = 72;
  EXPECT_DOUBLE_EQ(ScalingFactor(), 1.0);
}

TEST(DisplayStyleGeometry, PointsRectsAndClusterSteps) {
  const TRect r{10, 20, 30, 40};
  // The last argument says whether the border belongs to the rectangle; x = 10 lies on the left
  // edge.
  EXPECT_TRUE(PointInRect({10, 25}, r, true));
  EXPECT_FALSE(PointInRect({10, 25}, r, false));
  EXPECT_TRUE(PointInRect({11, 39}, r, false));
  EXPECT_FALSE(PointInRect({31, 25}, r, true));
  // Left and right are swapped here, yet the width comes out positive.
  EXPECT_EQ(RectWidth({30, 0, 10, 0}), 20);
  EXPECT_EQ(RectHeight(r), 20);
  EXPECT_EQ(BoolToStrLC(true), "true");
  EXPECT_EQ(BoolToStrLC(false), "false");

  // Each entry holds the number of taxa, then the increment and the initial value. Pairs such as
  // 10 and 11 or 20 and 21 sit on both sides of a step, so the upper bound belongs to the lower
  // step. The two results can differ: 75 taxa give increment 5 but start at 10. From 4001 on both
  // are 250, still so at 100000.
  const std::vector<std::pair<int32_t, std::pair<int32_t, int32_t>>> steps = {
      {1, {1, 2}},      {10, {1, 2}},       {11, {1, 10}},     {20, {1, 10}},     {21, {2, 10}},
      {75, {5, 10}},    {100, {10, 10}},    {101, {20, 20}},   {1000, {50, 50}},  {2000, {100, 100}},
      {4000, {200, 200}}, {4001, {250, 250}}, {100000, {250, 250}}};
  for (const auto& [taxa, want] : steps) {
    EXPECT_EQ(CalculateCollapseClusterSizeIncrement(taxa), want.first) << taxa;
    EXPECT_EQ(CalculateCollapseClusterSizeInitialValue(taxa), want.second) << taxa;
  }
}

}  // namespace
}  // namespace zova
