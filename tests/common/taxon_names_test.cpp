/*
 * Pins the exact text that the taxon-name helpers produce: cleaned and shortened names, names put
 * into Newick strings, window captions and fixed-width labels. The trimming functions edit their
 * argument in place, so those tests load the string again before a call, while the output forms
 * return a new string. The case without a semicolon also captures the dialog it raises.
 */
#include "common/taxon_names.h"

#include <gtest/gtest.h>

#include "platform/recording_dialogs.h"

namespace zova {
namespace {

struct TCase {
  const char* In;
  const char* Out;
};

TEST(TaxonNames, TrimTaxaNameCleansAsSpecified) {
  const TCase cases[] = {
      {"  'Homo_sapiens'  (strain #2)", "Homo sapiens (strain 2)"},
      {"__x", "x"},
      {"###", ""},
      {"a[1]", "a 1"},
      {"", ""},
      {"   ", ""},
      {"Mus musculus", "Mus musculus"},
      {"a\t\tb", "a b"},
      {"+x=1/2|y\\z*", "+x=1/2|y\\z*"},
      {"(a)", "a)"},              // "(" may not begin a name
      {"na\xC3\xAFve", "na ve"},  // the two bytes of a non-ASCII letter both go
      {"a,b;c'd\"e", "a b c d e"},
  };
  for (const auto& c : cases) {
    std::string s = c.In;
    TrimTaxaName(s);
    EXPECT_EQ(s, c.Out) << "input: " << c.In;
    // The first call has already changed s, so the second variant gets its own copy of the input.
    std::string s2 = c.In;
    TrimTaxaName2(s2);
    EXPECT_EQ(s2, c.Out);
  }
}

TEST(TaxonNames, TrimTaxaNameCutsAt1024) {
  std::string s(1023, 'a');
  s += " bbbb";
  TrimTaxaName(s);
  EXPECT_EQ(s, std::string(1023, 'a'));  // cut to 1024 leaves a trailing blank, which goes
}

TEST(TaxonNames, TrimNameForms) {
  std::string s = "  a__b \t c  ";
  // A limit of 0 means no cut: the five characters survive, whereas 3 below keeps just three.
  TrimName(s, 0);
  EXPECT_EQ(s, "a b c");
  s = "abcdef";
  TrimName(s, 3);
  EXPECT_EQ(s, "abc");
  s = "Code-table #5";
  TrimNameWithAllowAlphaNum(s, 40);
  EXPECT_EQ(s, "Code table 5");
  s = "abc def";
  TrimNameWithAllowAlphaNum(s, 4);
  EXPECT_EQ(s, "abc");
}

TEST(TaxonNames, OutputForms) {
  EXPECT_EQ(OtuNameToZovaStr(" Homo sapiens "), "Homo_sapiens");
  EXPECT_EQ(NewickCompatibleName("A (b):c;"), "A_bc");
  EXPECT_EQ(AddTaxaNameToNewickString("X", "((A,B),C);"), "(((A,B),C),X);");
  EXPECT_EQ(ConvertToZovaWinCaption("  Tree Explorer "), "Z12: Tree Explorer");
}

TEST(TaxonNames, AddTaxaNameWithoutSemicolonWarns) {
  TScopedRecordingDialogs dialogs;
  // The input tree is not carried over: the result has an empty first child beside X, and one
  // warning is shown.
  EXPECT_EQ(AddTaxaNameToNewickString("X", "((A,B),C)"), "(,X);");
  const auto shown = dialogs.Shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].Msg, "Invalid Newick tree; no semi-colon found.");
  EXPECT_EQ(shown[0].DlgType, TMsgDlgType::mtWarning);
}

TEST(TaxonNames, PrettyStrings) {
  // Of the 12 characters the marker takes 5; the other 7 are split into 4 from the start and 3
  // from the end.
  EXPECT_EQ(MakePrettyTaxonNameString("abcdefghijklmnopqrst", 12), "abcd[...]rst");
  EXPECT_EQ(MakePrettyTaxonNameString("abc", 6), "abc   ");
  EXPECT_EQ(MakePrettyTaxonNameString("abcdef", 6), "abcdef");
  EXPECT_EQ(MakePrettyTaxonNameString(std::string(101, 'x'), 100).size(), 100u);
  // A width of 3 has no room for the five-character marker, so the name is simply cut.
  EXPECT_EQ(MakePrettyTaxonNameString("abcdefgh", 3), "abc");
  // Padding stops at 40 characters in total, 3 letters and 37 blanks, although 100 are asked for.
  // A text already longer than 40 comes back whole, as the 50 letters below show.
  EXPECT_EQ(MakePrettyString("abc", 100), "abc" + std::string(37, ' '));
  EXPECT_EQ(MakePrettyString("abc", 5), "abc  ");
  EXPECT_EQ(MakePrettyString(std::string(50, 'y'), 100), std::string(50, 'y'));
}

}  // namespace
}  // namespace zova
