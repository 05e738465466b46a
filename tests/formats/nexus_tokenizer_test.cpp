/*
 * Checks how NEXUS text is cut into tokens and which kind each token gets. NexusTokens writes the
 * text to a scratch file, runs the tokenizer to its end and returns the tokens, whose texts and
 * kinds the tests compare in order. The last test needs no file: it builds a token by hand and
 * checks how it is printed.
 */
#include "formats/nexus_tokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/formats_test_files.h"

namespace zova {
namespace {

std::vector<TNexusToken> NexusTokens(const std::string& Text, bool Enforce = false) {
  TNexusTokenizer tokenizer(test::WriteScratch("ntok.nex", Text));
  tokenizer.SetEnforceUppercaseCommands(Enforce);
  std::vector<TNexusToken> tokens;
  TNexusToken t;
  while (tokenizer.GetHasNext()) {
    tokenizer.NextToken(t);
    // A read that yields an empty pattern is dropped, so the indices in the tests count only
    // tokens with text. The push copies t, which the next read fills again.
    if (!t.Pattern.empty()) tokens.push_back(t);
  }
  return tokens;
}

TEST(NexusTokenizer, KeywordsIgnoreCaseAndAreUpperCased) {
  // "#nexus" is no keyword to the tokenizer: it stays a plain string and keeps its lower case.
  const auto tokens = NexusTokens("begin Begin BEGIN data taxlabel taxlabels tree trees #nexus 12");
  const std::vector<std::pair<std::string, TNexusTokenType>> expected = {
      {"BEGIN", nttBegin}, {"BEGIN", nttBegin},       {"BEGIN", nttBegin},
      {"DATA", nttData},   {"TAXLABEL", nttTaxLabel}, {"TAXLABELS", nttTaxLabels},
      {"TREE", nttTree},   {"TREES", nttTrees},       {"#nexus", nttString},
      {"12", nttInt}};
  ASSERT_EQ(tokens.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(tokens[i].Pattern, expected[i].first);
    EXPECT_EQ(tokens[i].FNexusTokenType, expected[i].second) << expected[i].first;
  }
}

TEST(NexusTokenizer, EnforcedUpperCaseMatchesExactly) {
  const auto tokens = NexusTokens("begin BEGIN", true);
  ASSERT_EQ(tokens.size(), 2u);
  // Under enforcement a lower-case "begin" is an ordinary string, and its text is not upper-cased
  // either.
  EXPECT_EQ(tokens[0].FNexusTokenType, nttString);
  EXPECT_EQ(tokens[0].Pattern, "begin");
  EXPECT_EQ(tokens[1].FNexusTokenType, nttBegin);
}

TEST(NexusTokenizer, NewickTextIsCutAtCommasOnly) {
  const auto tokens = NexusTokens("((A,B),C);");
  std::vector<std::string> texts;
  for (const auto& t : tokens) texts.push_back(t.Pattern);
  // Parentheses stay attached to the names, so "((A" is one token, while the closing semicolon
  // stands alone.
  EXPECT_EQ(texts, (std::vector<std::string>{"((A", ",", "B)", ",", "C)", ";"}));
  EXPECT_EQ(tokens[1].FNexusTokenType, nttComma);
  EXPECT_EQ(tokens[5].FNexusTokenType, nttSemicolon);
  EXPECT_EQ(tokens[0].FNexusTokenType, nttString);
}

TEST(NexusTokenizer, PunctuationKinds) {
  const auto tokens = NexusTokens("'Homo sapiens' [c] = \"x\"");
  std::vector<TNexusTokenType> kinds;
  for (const auto& t : tokens) kinds.push_back(t.FNexusTokenType);
  // Quotes and brackets are tokens themselves and do not hold their content together: 'Homo
  // sapiens' gives four tokens, [c] three, the equals sign one and "x" three, eleven in all.
  EXPECT_EQ(kinds,
            (std::vector<TNexusTokenType>{nttSnglQuote, nttString, nttString, nttSnglQuote, nttLBracket, nttString,
                                          nttRBracket, nttEquals, nttDblQuote, nttString, nttDblQuote}));
}

TEST(NexusTokenizer, TypeTexts) {
  TNexusToken t(2, 5);
  t.Pattern = "BEGIN";
  t.TokenType = ttString;
  t.SetFNexusTokenType(nttBegin);
  EXPECT_EQ(t.GetNexusTypeString(), "block-begin");
  EXPECT_EQ(t.AsString(),
            "Row: 2       Col: 5       BaseType: String          NexusType: block-begin     Pattern: BEGIN");
  // The type text names a group of kinds, not the kind itself, so nttMatrix reads "command".
  t.SetFNexusTokenType(nttMatrix);
  EXPECT_EQ(t.GetNexusTypeString(), "command");
}

}  // namespace
}  // namespace zova
