// Recent-tree session texts, recent-tree keys and the name form used to pair
// data names with tree names.

#include "trees/tree_input_session.h"

#include <gtest/gtest.h>

#include "common/errors.h"

namespace zova {
namespace {

TEST(TreeInputSession, SerialisesTheDocumentedLineAndReadsItBack) {
  TTreeInputSession s;
  s.SessionNewick = "(A,B);";
  s.SessionNames = TStringList{"A=x", "B="};
  const std::string Text = s.Serialize();
  EXPECT_EQ(Text, "\"(A,B);\">\"^A=x^+^B=^\"");
  TTreeInputSession r;
  r.Deserialize(Text);
  EXPECT_EQ(r.SessionNewick, "(A,B);");
  EXPECT_EQ(r.SessionNames.ToVector(), (std::vector<std::string>{"A=x", "B="}));
}

TEST(TreeInputSession, AnEmptyWindowAndNoNamesRoundTrip) {
  TTreeInputSession s;
  s.SessionNewick = "()";
  EXPECT_EQ(s.Serialize(), "\"()\">\"\"");
  TTreeInputSession r;
  r.SessionNames = TStringList{"stale=line"};
  r.Deserialize(s.Serialize());
  EXPECT_EQ(r.SessionNewick, "()");
  EXPECT_EQ(r.SessionNames.Count(), 0);
}

// Quotes in a quoted Newick label and "^", "+", ">" or blanks in names were
// written bare, so such an entry could not be read back.
TEST(TreeInputSession, QuotesCaretsAndDelimitersInsideTextsRoundTrip) {
  TTreeInputSession s;
  s.SessionNewick = "('Mus \"house\" mouse':0.1,B:0.2);";
  s.SessionNames = TStringList{"Mus^1=a+b", "C > D=x y", "E=\"q\""};
  TTreeInputSession r;
  r.Deserialize(s.Serialize());
  EXPECT_EQ(r.SessionNewick, s.SessionNewick);
  EXPECT_EQ(r.SessionNames.ToVector(), s.SessionNames.ToVector());
}

TEST(TreeInputSession, TextsThatDoNotSplitInTwoAreCorrupt) {
  for (const char* Bad : {"\"(A,B);\">\"^A=x^\">\"x\"", "no separator at all", ""}) {
    SCOPED_TRACE(Bad);
    TTreeInputSession r;
    EXPECT_THROW(
        {
          try {
            r.Deserialize(Bad);
          } catch (const EZovaError& e) {
            EXPECT_STREQ(e.what(), "Invalid or corrupt session");
            throw;
          }
        },
        EZovaError);
  }
}

TEST(TreeInputSession, FillUsingNamesListMapsEveryNameToItself) {
  TTreeInputSession s;
  s.FillUsingNamesList(TStringList{"Homo", "Pan"});
  EXPECT_EQ(s.SessionNames.ToVector(), (std::vector<std::string>{"Homo=Homo", "Pan=Pan"}));
}

TEST(RecentTreeKeys, ThreeRecordingsOfOneEditedFileGetNumberedKeys) {
  TStringList Recent;
  std::string Name = "/data/primates.nwk";
  for (const char* Expected :
       {"/data/primates.nwk (edited)", "/data/primates.nwk::1 (edited)", "/data/primates.nwk::2 (edited)"}) {
    const std::string Key = NextRecentTreeKey(Name, true, Recent);
    EXPECT_EQ(Key, Expected);
    EXPECT_EQ(Name, "/data/primates.nwk");
    Recent.Add(Key + "=\"()\">\"\"");
  }
}

TEST(RecentTreeKeys, KeysOfRestoredEntriesAndUneditedTrees) {
  TStringList Recent{"Randomly Generated Tree=x", "/d/p.nwk (edited)=x"};
  std::string Name = "Randomly Generated Tree";
  EXPECT_EQ(NextRecentTreeKey(Name, false, Recent), "Randomly Generated Tree::1");
  std::string Fresh = "Randomly Generated Tree";
  EXPECT_EQ(NextRecentTreeKey(Fresh, false, TStringList{}), "Randomly Generated Tree");
  // A restored entry's key becomes the tree name; recording it again numbers
  // it before the edited mark.
  std::string Restored = "/d/p.nwk (edited)";
  EXPECT_EQ(NextRecentTreeKey(Restored, false, Recent), "/d/p.nwk::1 (edited)");
  EXPECT_EQ(Restored, "/d/p.nwk");
  // Letter case does not make a key new.
  std::string Upper = "RANDOMLY GENERATED TREE";
  EXPECT_EQ(NextRecentTreeKey(Upper, false, Recent), "RANDOMLY GENERATED TREE::1");
}

TEST(NameMatching, PunctuationAndBlanksBecomeUnderscores) {
  EXPECT_EQ(SanitizeNameForMatching("Homo sapiens"), "Homo_sapiens");
  EXPECT_EQ(SanitizeNameForMatching("A.b-c(1)"), "A_b_c_1_");
  EXPECT_EQ(SanitizeNameForMatching("\xC3\xA9t\xC3\xA9"), "__t__");
}

}  // namespace
}  // namespace zova
