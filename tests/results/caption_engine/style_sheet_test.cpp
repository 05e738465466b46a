/*
 * Checks the default style rules and their order, the closing semicolon of a declaration, and how
 * five font sizes react to stepping and scaling. A fresh sheet starts at 12, 12, 10, 16 and 14,
 * and ExpectSizes compares the sizes one by one so that a failure shows which one is off. Scaling
 * takes effect once per sheet, so cases that need another scaling start from a new sheet.
 */
#include "results/caption_engine/style_sheet.h"

#include <gtest/gtest.h>

namespace zova {
namespace {

struct TSizes {
  // The order matters: SizesOf and the brace lists in the tests fill these fields by position.
  int32_t Body, Reference, Disclaimer, Title, Note;
};

TSizes SizesOf(const TStyleSheet& s) {
  return {s.BodyFontSize, s.ReferenceFontSize, s.DisclaimerFontSize, s.FigureTitleFontSize, s.NoteFontSize};
}

void ExpectSizes(const TStyleSheet& s, TSizes e) {
  const TSizes a = SizesOf(s);
  EXPECT_EQ(a.Body, e.Body);
  EXPECT_EQ(a.Reference, e.Reference);
  EXPECT_EQ(a.Disclaimer, e.Disclaimer);
  EXPECT_EQ(a.Title, e.Title);
  EXPECT_EQ(a.Note, e.Note);
}

TEST(StyleSheet, DefaultRulesInOrder) {
  TStyleSheet s;
  const auto lines = s.GetStyleSheet();
  ASSERT_EQ(lines.size(), 13u);
  EXPECT_EQ(lines[0],
            "body {font-family: Arial, Helvetica, sans-serif;font-size: 12px;background-color: #ffffff;margin-left: "
            "10px;margin-right: 10px;}");
  EXPECT_EQ(lines[4], "#content {text-align: justify;}");
  EXPECT_EQ(lines[5], ".reference {font-size: 12px;margin: 2px 0px 2px 0px;text-indent: -1em;padding-left: 1em;}");
  EXPECT_EQ(lines[8], ".lastRow td {border-bottom: 2px solid black;}");
  EXPECT_EQ(lines[12], ".preventwrap td {white-space:nowrap;}");
  EXPECT_EQ(s.GetStyleSheetString().substr(0, lines[0].size() + 1), lines[0] + "\n");
  EXPECT_TRUE(s.HasStyle("note"));
  EXPECT_FALSE(s.HasStyle("Note"));
  EXPECT_EQ(s.GetStyle(13), nullptr);
}

TEST(StyleSheet, DeclarationsEndInOneSemicolon) {
  TStyle style("td", stGlobal);
  style.Add("padding: 5px");
  style.Add("padding: 5px;");
  EXPECT_EQ(style.Declarations, (std::vector<std::string>{"padding: 5px;", "padding: 5px;"}));
}

TEST(StyleSheet, FontSizesMoveTogetherWithinTheirLimits) {
  TStyleSheet s;
  // Six steps take the body from 12 to 6. The seventh is refused for the whole set, so the
  // disclaimer also stays at 4.
  for (int i = 0; i < 6; ++i) s.DecrementFontSize();
  ExpectSizes(s, {6, 6, 4, 10, 8});
  s.DecrementFontSize();
  ExpectSizes(s, {6, 6, 4, 10, 8});
  EXPECT_NE(s.GetStyleSheet()[0].find("font-size: 6px;"), std::string::npos);

  TStyleSheet t;
  // The limit does not cap the title or the note: one step brings the body to 13, the second is
  // refused, and 17 and 15 stand above the limit.
  t.MaxFontSize = 13;
  t.IncrementFontSizes();
  t.IncrementFontSizes();
  ExpectSizes(t, {13, 13, 11, 17, 15});
}

TEST(StyleSheet, ScalesUpOnceForFactorsAboveOne) {
  TStyleSheet s;
  s.ScaleUpFontSizes(1.0);
  s.ScaleUpFontSizes(0.8);
  ExpectSizes(s, {12, 12, 10, 16, 14});
  // The body doubles from 12 to 24 and the others gain the same 12 points, so the disclaimer
  // becomes 22, not 20. The factors 1.0 and 0.8 did not use up the one scaling; this call does.
  s.ScaleUpFontSizes(2.0);
  ExpectSizes(s, {24, 24, 22, 28, 26});
  s.ScaleUpFontSizes(3.0);
  ExpectSizes(s, {24, 24, 22, 28, 26});

  // 14 x 1.25 = 17.5 goes to the even neighbour 18; 10 x 1.25 = 12.5 to 12.
  TStyleSheet t;
  t.BodyFontSize = 14;
  t.ScaleUpFontSizes(1.25);
  EXPECT_EQ(t.BodyFontSize, 18);
  TStyleSheet u;
  u.BodyFontSize = 10;
  u.ScaleUpFontSizes(1.25);
  EXPECT_EQ(u.BodyFontSize, 12);
  // Never past the limit.
  TStyleSheet v;
  v.MaxFontSize = 20;
  v.ScaleUpFontSizes(4.0);
  EXPECT_EQ(v.BodyFontSize, 20);
}

}  // namespace
}  // namespace zova
