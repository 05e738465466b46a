/*
 * Checks how TGTokenizer cuts a file into tokens and what text, kind, line and column each token
 * gets. Most tests pass a string to Tokenize, which writes it to a scratch file, reads it with
 * HasNext and NextToken until the end, and returns the tokens for comparison. The remaining ones
 * look at kind inference, progress and reloading, a missing file, and the printed form of a token.
 */
#include "formats/generic_tokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/errors.h"
#include "formats/formats_test_files.h"

namespace zova {
namespace {

using test::WriteScratch;

TDelimSet Delims(const std::string& Chars) {
  TDelimSet set;
  // The set is indexed by byte value. Where char is signed, a byte above 127 would be negative and
  // turn into a huge index without the cast.
  for (char c : Chars) set.set(static_cast<unsigned char>(c));
  return set;
}

std::vector<TTokenBase> Tokenize(const std::string& Text, const std::string& DelimChars = ";=") {
  TGTokenizer tokenizer(WriteScratch("gtok.txt", Text), Delims(DelimChars));
  std::vector<TTokenBase> tokens;
  TTokenBase token;
  // The cap ends the loop if HasNext never turns false, so such an error shows as a wrong count,
  // not a hang.
  while (tokenizer.HasNext() && tokens.size() < 100000) {
    tokenizer.NextToken(token);
    tokens.push_back(token);
  }
  return tokens;
}

// HasNext is true once even for an empty file. The token keeps position 0, 0, whereas real text
// counts from 1.
TEST(GenericTokenizer, EmptyFileGivesOneEmptyStringToken) {
  const auto tokens = Tokenize("");
  ASSERT_EQ(tokens.size(), 1u);
  EXPECT_EQ(tokens[0].Pattern, "");
  EXPECT_EQ(tokens[0].TokenType, ttString);
  EXPECT_EQ(tokens[0].Line, 0);
  EXPECT_EQ(tokens[0].Column, 0);
}

// A delimiter at the very end is followed by an empty string token, so "END;;" gives four tokens.
// END fills columns 1 to 3, which puts the first ";" at 4.
TEST(GenericTokenizer, DelimitersSplitTextAndEndWithAnEmptyToken) {
  const auto tokens = Tokenize("END;;");
  ASSERT_EQ(tokens.size(), 4u);
  EXPECT_EQ(tokens[0].Pattern, "END");
  EXPECT_EQ(tokens[0].TokenType, ttString);
  EXPECT_EQ(tokens[1].Pattern, ";");
  EXPECT_EQ(tokens[1].TokenType, ttDelim);
  EXPECT_EQ(tokens[1].Column, 4);
  EXPECT_EQ(tokens[2].Pattern, ";");
  EXPECT_EQ(tokens[3].Pattern, "");
  EXPECT_EQ(tokens[3].TokenType, ttString);
}

TEST(GenericTokenizer, TextFollowedOnlyByWhiteSpaceIsTheLastToken) {
  const auto tokens = Tokenize("abc def  \n\n ");
  ASSERT_EQ(tokens.size(), 2u);
  EXPECT_EQ(tokens[1].Pattern, "def");
}

// A real number needs digits on both sides of the point, so ".5" and "5." stay strings, as do
// "inf" and "nan", which strtod would accept.
TEST(GenericTokenizer, KindsAreInferredFromTheText) {
  const std::vector<std::pair<std::string, TTokenBaseType>> cases = {
      {"12", ttInt},    {"-7", ttInt},     {"1.5", ttReal},   {"2e3", ttReal},  {".5", ttString},
      {"5.", ttString}, {"A-1", ttString}, {"inf", ttString}, {"nan", ttString}};
  for (const auto& [text, type] : cases) EXPECT_EQ(InferTokenType(text), type) << text;
}

TEST(GenericTokenizer, LinesAndColumnsCountFromOne) {
  const auto tokens = Tokenize("ab  cd\n\tef=gh");
  ASSERT_EQ(tokens.size(), 5u);
  EXPECT_EQ(tokens[1].Pattern, "cd");
  EXPECT_EQ(tokens[1].Line, 1);
  EXPECT_EQ(tokens[1].Column, 5);
  EXPECT_EQ(tokens[2].Pattern, "ef");
  EXPECT_EQ(tokens[2].Line, 2);
  EXPECT_EQ(tokens[2].Column, 2);  // a tab is one column
  EXPECT_EQ(tokens[3].Column, 4);
  // In the second line the tab is column 1, "ef" 2 to 3, "=" 4 and "gh" 5 to 6, so EndColumn is
  // one past the last character.
  EXPECT_EQ(tokens[4].EndColumn(), 7);
}

TEST(GenericTokenizer, CarriageReturnLineFeedIsOneLineEnd) {
  for (const std::string eol : {"\r\n", "\n", "\r"}) {
    const auto tokens = Tokenize("one" + eol + "two" + eol + eol + "three");
    ASSERT_EQ(tokens.size(), 3u);
    EXPECT_EQ(tokens[1].Line, 2) << "line end of " << eol.size() << " bytes";
    EXPECT_EQ(tokens[2].Line, 4);
  }
}

TEST(GenericTokenizer, ByteOrderMarkIsSkipped) {
  const auto tokens = Tokenize("\xEF\xBB\xBF#NEXUS x");
  ASSERT_EQ(tokens.size(), 2u);
  EXPECT_EQ(tokens[0].Pattern, "#NEXUS");
  EXPECT_EQ(tokens[0].Column, 1);
}

TEST(GenericTokenizer, TokensAcrossTheBufferEdgeStayWhole) {
  // Put a long token over the 1,023-byte boundary, then a delimiter at the
  // first byte of a refilled buffer.
  const std::string longWord(1500, 'x');
  // The word fills bytes 1000 to 2499, so it is pieced together from several buffer fills.
  std::string text = std::string(1000, ' ') + longWord + " y";
  auto tokens = Tokenize(text);
  ASSERT_EQ(tokens.size(), 2u);
  EXPECT_EQ(tokens[0].Pattern, longWord);
  EXPECT_EQ(tokens[0].Column, 1001);
  EXPECT_EQ(tokens[1].Pattern, "y");

  text = std::string(1018, ' ') + "abcde;f";  // ";" is byte 1023, the first of the second buffer
  tokens = Tokenize(text);
  ASSERT_EQ(tokens.size(), 3u);
  EXPECT_EQ(tokens[0].Pattern, "abcde");
  EXPECT_EQ(tokens[1].Pattern, ";");
  EXPECT_EQ(tokens[1].TokenType, ttDelim);
  EXPECT_EQ(tokens[2].Pattern, "f");
}

// Space, tab and newline separate tokens even when listed as delimiters; of this set only ":" is
// returned itself.
TEST(GenericTokenizer, WhiteSpaceDelimitersNeverBecomeTokens) {
  const auto tokens = Tokenize("a\tb:c\nd", "\t\n :");
  std::vector<std::string> texts;
  for (const auto& t : tokens) texts.push_back(t.Pattern);
  EXPECT_EQ(texts, (std::vector<std::string>{"a", "b", ":", "c", "d"}));
}

TEST(GenericTokenizer, ProgressReachesOneHundredAndReloadRewinds) {
  TGTokenizer tokenizer(WriteScratch("gtok_progress.txt", std::string(5000, 'a') + " b"), Delims(";"));
  TTokenBase token;
  while (tokenizer.HasNext()) tokenizer.NextToken(token);
  EXPECT_EQ(tokenizer.GetProgress(), 100);
  ASSERT_TRUE(tokenizer.ReloadFile());
  tokenizer.NextToken(token);
  EXPECT_EQ(token.Pattern.size(), 5000u);
  EXPECT_EQ(token.Line, 1);
}

TEST(GenericTokenizer, MissingFileRaisesFileError) {
  // The error comes from the constructor, before a token is asked for.
  EXPECT_THROW(TGTokenizer("/nonexistent/zova/file.txt", Delims(";")), EFileError);
}

TEST(GenericTokenizer, TokenTexts) {
  TTokenBase t(3, 14);
  t.Pattern = "abc";
  t.TokenType = ttString;
  EXPECT_EQ(t.GetPositionAsStr(), "[Line=3, Column=14]");
  EXPECT_EQ(t.AsString(), "Row: 3       Col: 14      Type: String     Pattern: abc");
}

}  // namespace
}  // namespace zova
