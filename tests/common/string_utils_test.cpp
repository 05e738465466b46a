/*
 * Checks the free string helpers on small literals: trimming, splitting, searching, ordering,
 * padding, escaping and replacing by expression. Case handling differs from one helper to the
 * next, so several tests put a helper that ignores case beside one that respects it. Positions
 * count from 0, and -1 stands for no result. Some helpers return a new value while others change
 * the list or string passed in, and the splitters among these replace whatever the list held.
 */
#include "common/string_utils.h"

#include <gtest/gtest.h>

#include <regex>

#include "common/errors.h"

namespace zova {
namespace {

using V = std::vector<std::string>;

TEST(StringUtils, TrimRemovesControlCharactersAndBlanks) {
  // Everything up to the blank (code 32) is cut from both ends, including \x01; blanks inside the
  // text stay.
  EXPECT_EQ(Trim(" \t\x01 a b \r\n"), "a b");
  EXPECT_EQ(TrimLeft("  a "), "a ");
  EXPECT_EQ(TrimRight("  a \x7f"), "  a \x7f");  // DEL is above the blank
  EXPECT_EQ(Trim(""), "");
  // Only A to Z are folded; \xC4 passes through unchanged.
  EXPECT_EQ(LowerCase("AbC\xC4"), "abc\xC4");
  EXPECT_EQ(CompareText("abc", "ABD"), -1);
  EXPECT_TRUE(SameText("Hello", "hELLO"));
}

TEST(StringUtils, SplitStrKeepsOrSkipsBlankPieces) {
  TStringList l;
  SplitStr("a;;b", ";", l, false);
  EXPECT_EQ(l.ToVector(), (V{"a", "", "b"}));
  SplitStr("a;;b", ";", l, true);
  EXPECT_EQ(l.ToVector(), (V{"a", "b"}));
  // A piece of nothing but blanks counts as blank too: the two blanks between the delimiters are
  // dropped, not just pieces of length zero.
  SplitStr(" a ::  :: b ", "::", l, true);
  EXPECT_EQ(l.ToVector(), (V{" a ", " b "}));  // pieces keep their blanks
  SplitStr("x;", ";", l, false);
  EXPECT_EQ(l.ToVector(), (V{"x", ""}));
  EXPECT_EQ(SplitOnSingleChar("1|2|", '|', true).ToVector(), (V{"1", "2"}));
}

TEST(StringUtils, SplitOnSingleCharFasterNeverTestsTheLastCharacter) {
  struct Case {
    std::string text;
    char delim;
    bool merge;
    V expected;
  };
  // Because the scan stops before the last character, a closing delimiter stays in the text, as in
  // "b,". With merge on, blanks and tabs separate as well and a run of them acts as one. An empty
  // text gives one empty line without merge and none with it.
  const Case cases[] = {
      {"1,,2", ',', false, {"1", "2"}},
      {"a,b,", ',', false, {"a", "b,"}},
      {"a,b", ',', false, {"a", "b"}},
      {"x", ',', false, {"x"}},
      {",a", ',', false, {"", "a"}},
      {" a , b ", ',', false, {"a", "b"}},
      {"", ',', false, {""}},
      {"", ',', true, {}},
      {"  1.5 \t 2.5,3  ", ',', true, {"1.5", "2.5", "3"}},
      {"a\tb", '\t', false, {"a", "b"}},
  };
  for (const auto& c : cases) {
    TStringList l;
    // This line must be gone afterwards, which shows that the list is emptied before it is filled.
    l.Add("old");
    EXPECT_TRUE(SplitOnSingleCharFaster(c.text, c.delim, l, c.merge));
    EXPECT_EQ(l.ToVector(), c.expected) << '"' << c.text << '"';
  }
}

TEST(StringUtils, SplitOnWhiteSpaceForms) {
  EXPECT_EQ(SplitOnWhiteSpace("  a \t b\r\nc  ").ToVector(), (V{"a", "b", "c"}));
  EXPECT_EQ(SplitOnWhiteSpace(" \t ").Count(), 0);
  TStringList l{"stale"};
  SplitOnWhiteSpace2("x y", l);
  EXPECT_EQ(l.ToVector(), (V{"x", "y"}));
  EXPECT_EQ(SplitOnWhiteSpaceRespQuotes("x 'y z' \"w\"").ToVector(), (V{"x", "y z", "w"}));
  EXPECT_EQ(SplitOnWhiteSpaceRespQuotes("a \"b c\" d").ToVector(), (V{"a", "b c", "d"}));
  // Each quote kind toggles its own state, even inside the other.
  EXPECT_EQ(SplitOnWhiteSpaceRespQuotes("\"it's here\" x").ToVector(), (V{"its here x"}));
  // Quote marks never reach the result, and a pair with nothing between them yields no piece.
  EXPECT_EQ(SplitOnWhiteSpaceRespQuotes("'' a").ToVector(), (V{"a"}));
}

TEST(StringUtils, WhiteSpaceHelpers) {
  // The argument is judged as one unit: "\r\n" is a single line end, but "\n\r" and two blanks are
  // not accepted.
  for (const char* s : {" ", "\t", "\r\n", "\n", "\r"}) EXPECT_TRUE(IsWhiteSpace(s)) << s;
  for (const char* s : {"", "  ", "\n\r", "a"}) EXPECT_FALSE(IsWhiteSpace(s)) << s;
  EXPECT_EQ(ReplaceWhiteSpace(" a b\tc ", '_'), "a_b_c");
  EXPECT_EQ(RemoveWhiteSpace(" a b\tc\r\n"), "abc");
  // Only the blank is removed here; the tab stays, unlike in RemoveWhiteSpace.
  EXPECT_EQ(StripSpaces(" a b\t"), "ab\t");
  EXPECT_EQ(StripGaps("A-C--G"), "ACG");
  EXPECT_EQ(RemoveLineEndings("a\r\nb\nc"), "a\r b c");
  EXPECT_EQ(CaptionToText(" &File & more "), "File & more");
  // Control characters without a name and bytes above 126 are shown by code. A char may be signed,
  // so \xef has to be read as unsigned to give 239 and not -17.
  const std::pair<char, const char*> chars[] = {{'\n', "line feed"},
                                                {'\r', "carriage return"},
                                                {'\t', "tab"},
                                                {' ', "blank"},
                                                {'\x0c', "character code 12"},
                                                {'\x7f', "character code 127"},
                                                {'\xef', "character code 239"},
                                                {'A', "A"},
                                                {'>', ">"}};
  for (const auto& [c, text] : chars) EXPECT_EQ(ReadableChar(c), text) << int(c);
}

TEST(StringUtils, CaptionCleanups) {
  TStringList l{"  a ", "", " \t", "b"};
  MinimizeCaptionWhiteSpace(l);
  EXPECT_EQ(l.ToVector(), (V{"a", "b"}));
  EXPECT_EQ(CleanupZovaCaptionText(" one \n\n two\r\n"), "one\ntwo\n");
  // A run of blank lines shrinks to one between paragraphs and vanishes at the start, whereas
  // CleanupZovaCaptionText above drops blank lines altogether.
  EXPECT_EQ(MinimizeWhiteSpace("\n a \n\n\n b \n \n c"), "a\n\nb\n\nc\n");
  std::string s = " :Hello!  #world\t\tx  ";
  // Works in place: ":", "!" and "#" are removed, the ends are trimmed, and a doubled blank or tab
  // becomes a single one.
  ZovaSafeTrim(s);
  EXPECT_EQ(s, "Hello world\tx");
}

TEST(StringUtils, SearchingAndCounting) {
  EXPECT_TRUE(BeginsWith("Hello", "hEL"));
  EXPECT_FALSE(BeginsWith("He", "hel"));
  EXPECT_TRUE(Contains("abc", "bc"));
  EXPECT_FALSE(Contains("abc", "BC"));
  EXPECT_TRUE(ContainsText("abc", "BC"));
  // Matches do not overlap, so "aaaa" holds "aa" twice and not three times. The last argument,
  // when true, ignores case.
  EXPECT_EQ(NumOccurences("aaaa", "aa", false), 2);
  EXPECT_EQ(NumOccurences("AbAB", "ab", true), 2);
  EXPECT_EQ(NumOccurences("AbAB", "ab", false), 0);
  // An empty pattern would match at every position, so it is defined to occur zero times.
  EXPECT_EQ(NumOccurences("abc", "", false), 0);
  EXPECT_EQ(LastOccurrence("ab", "abab"), 2);  // position 3 counted from 1
  EXPECT_EQ(LastOccurrence("ab", "   "), -1);
  EXPECT_EQ(LastOccurrence("", "ab"), -1);
  EXPECT_EQ(LastPos("b", "abab"), 3);
  // An empty pattern gives the last position here, 2 for three characters, while LastOccurrence
  // answers -1.
  EXPECT_EQ(LastPos("", "abc"), 2);
  EXPECT_EQ(LastPos("x", "abc"), -1);
  TStringList l{"A", "b", "a"};
  EXPECT_EQ(StrListIndexOf(&l, "a"), 2);  // exact, unlike the list's own IndexOf
  EXPECT_EQ(StrListIndexOf(nullptr, "a"), -1);
  EXPECT_EQ(StringToCaseSelect("NEXUS", {"fasta", "nexus", "phylip"}), 1);
  EXPECT_EQ(StringToCaseSelect("qwerty", {"fasta"}), -1);
  EXPECT_TRUE(ListHasDuplicateStrings(l));
  EXPECT_FALSE(ListHasDuplicateStrings(TStringList{"a", "b"}));
  // Case matters for this count, so "A" and "a" are two entries, although ListHasDuplicateStrings
  // has just called them duplicates.
  EXPECT_EQ(StrListCountDistinctStr(&l), 3);
  TStringList withEmpty{"x", "", "x", "y", ""};
  // Empty lines are not counted, which leaves "x" and "y".
  EXPECT_EQ(StrListCountDistinctStr(&withEmpty), 2);
  EXPECT_EQ(StrListCountDistinctStr(nullptr), 0);
}

TEST(StringUtils, GenerateStrListMapIdsStopsAtFirstEmptyEntry) {
  TStringList l{"x", "y", "x", "", "x"};
  // The filler 99 reveals any entry left unwritten. A repeated text gets the id of its first
  // occurrence; from the empty line on all ids are -1, even for the "x" at the end.
  std::vector<int32_t> ids(5, 99);
  GenerateStrListMapIds(l, ids);
  EXPECT_EQ(ids, (std::vector<int32_t>{0, 1, 0, -1, -1}));
}

TEST(StringUtils, LongestEntries) {
  TStringList l{"ab=1", "abc", "xyz=12345", "pq=1"};
  EXPECT_EQ(LongestString(l), "xyz=12345");
  // Only the part before "=" counts. "abc" has no separator and hence no name; otherwise it would
  // win the tie of length 3 as the first.
  EXPECT_EQ(LongestName(l), "xyz");
  EXPECT_EQ(LengthOfLongestName(TStringList{"ab=1", "cd=2"}), 2);
  EXPECT_EQ(LongestName(TStringList{"ab=1", "cd=2"}), "ab");  // the first wins a tie
  EXPECT_EQ(LongestString(TStringList{}), "");
}

TEST(StringUtils, PartitionCompareOrdersHigherCodeFirst) {
  TStringList l{"..**", ".*.*", "..**  ", "..", ""};
  // The lines first differ at position 1, and the higher code goes first, the reverse of byte
  // order.
  EXPECT_LT(PartitionsListStringsCompare(l, 0, 1), 0);  // "." (46) above "*" (42)
  EXPECT_GT(PartitionsListStringsCompare(l, 1, 0), 0);
  EXPECT_EQ(PartitionsListStringsCompare(l, 0, 2), 0);  // equal after trimming
  EXPECT_EQ(PartitionsListStringsCompare(l, 0, 3), 0);  // a prefix compares equal
  // Empty is the exception to the prefix rule: it sorts ahead of "..**" instead of comparing
  // equal.
  EXPECT_GT(PartitionsListStringsCompare(l, 0, 4), 0);  // byte order against empty
  EXPECT_LT(PartitionsListStringsCompare(l, 4, 0), 0);
}

TEST(StringUtils, NaturalCompareSortsNumbersByValue) {
  // Digit runs compare as numbers, 2 before 10; character by character "1" would put "item10"
  // first.
  EXPECT_LT(NaturalCompare("item2", "item10"), 0);
  EXPECT_GT(NaturalCompare("item10", "item2"), 0);
  EXPECT_LT(NaturalCompare("abc", "abcd"), 0);
  EXPECT_EQ(NaturalCompare("ABC", "abc"), 0);
  EXPECT_GT(NaturalCompare("a1.5", "a1.25x"), 0);  // the runs read as numbers: 1.5 > 1.25
  EXPECT_LT(NaturalCompare("x9", "y1"), 0);
  EXPECT_LT(NaturalCompare("", "a"), 0);
  TStringList l{"seq10", "Seq2", "seq1", "seq100"};
  l.CustomSort(StringListNaturalCompare);
  EXPECT_EQ(l.ToVector(), (V{"seq1", "Seq2", "seq10", "seq100"}));
}

TEST(StringUtils, ExtractPrecisionFromFloatFormatString) {
  EXPECT_EQ(ExtractPrecisionFromFloatFormatString("%10.4f"), 4);
  EXPECT_EQ(ExtractPrecisionFromFloatFormatString("%.12f"), 12);
  EXPECT_EQ(ExtractPrecisionFromFloatFormatString("%10.4e"), -1);
  // There must be a point, then digits only, then "f". A missing point, a non-digit or no digits
  // at all gives -1.
  EXPECT_EQ(ExtractPrecisionFromFloatFormatString("%10f"), -1);
  EXPECT_EQ(ExtractPrecisionFromFloatFormatString("%.xf"), -1);
  EXPECT_EQ(ExtractPrecisionFromFloatFormatString("%.f"), -1);
}

TEST(StringUtils, WidthsAndShortening) {
  EXPECT_EQ(BlankString(3), "   ");
  EXPECT_EQ(StrToStrWidth("ab", 5), "ab   ");
  EXPECT_EQ(PadStrToWidth("abcdef", 3), "abcdef");  // never cut
  // 1023 is the largest width that is padded; from 1024 the text comes back as it was.
  EXPECT_EQ(StrToStrWidth("ab", 1024), "ab");
  EXPECT_EQ(StrToStrWidth("ab", 1023).size(), 1023u);
  // The dots count towards the width: 10 less 3 leaves 7 characters, 3 from the front and 4 from
  // the end.
  EXPECT_EQ(Mince("abcdefghijklmnopqrst", 10), "abc...qrst");
  EXPECT_EQ(Mince("short", 10), "short");
  // Zeros go only after a point or comma, so "100" keeps its own; a separator with nothing left
  // behind it goes too.
  for (const auto& [in, out] : std::vector<std::pair<std::string, std::string>>{
           {"2.500", "2.5"}, {"3.000", "3"}, {"1,50", "1,5"}, {"100", "100"}, {"10.0", "10"}, {"0.0", "0"}})
    EXPECT_EQ(RemoveTrailingZeros(in), out) << in;
  EXPECT_EQ(AbbreviateGenusInSpeciesName("Ab"), "Ab");
  EXPECT_EQ(AbbreviateGenusInSpeciesName(" Drosophila melanogaster "), "D. melanogaster");
  EXPECT_EQ(AbbreviateGenusInSpeciesName("Homo"), "Homo");
  // Case is ignored and the first spelling stays. Lines are trimmed before comparing, and each
  // kept line ends in a line feed, even if the input's last one did not.
  EXPECT_EQ(RemoveDuplicateStrings("a\nb\nA\nB\nc\n"), "a\nb\nc\n");
  EXPECT_EQ(RemoveDuplicateStrings(" x \ny"), "x\ny\n");
}

TEST(StringUtils, Escaping) {
  // "/" is kept, so a path stays usable, while "=" and "&" are encoded.
  EXPECT_EQ(UrlEncode("a b/c"), "a%20b/c");
  EXPECT_EQ(UrlEncode("k=v&x~_:.-"), "k%3Dv%26x~_:.-");
  // The text ends at a zero character, so "cd" is lost.
  EXPECT_EQ(UrlEncode(std::string("ab\0cd", 5)), "ab");
  // One component: separators and non-ASCII bytes are encoded too.
  EXPECT_EQ(UrlEncodeComponent("{a b}/c?d=e&f"), "%7Ba%20b%7D%2Fc%3Fd%3De%26f");
  EXPECT_EQ(UrlEncodeComponent("\xC3\xA9.-_~"), "%C3%A9.-_~");
  EXPECT_EQ(UrlEncode("\xC3\xA9"), "%C3%A9");
  EXPECT_EQ(EscapeSpecialCharsInStringLiteral("a.b"), "a\\.b");
  EXPECT_EQ(EscapeSpecialCharsInStringLiteral("\\"), "\\\\");
  // "]" needs no escape: it is special only after an open "[", and that one is always escaped.
  EXPECT_EQ(EscapeSpecialCharsInStringLiteral("a]"), "a]");
  // The escaped text matches itself literally as a regular expression.
  const std::string nasty = "1+1=(2)? [x]^$.|*{3}\\d";
  EXPECT_TRUE(std::regex_match(nasty, std::regex(EscapeSpecialCharsInStringLiteral(nasty))));
  EXPECT_EQ(ReplaceDisallowedChars("p >= 5 and q <= 3"), "p gte 5 and q lte 3");
  EXPECT_EQ(PutBackDisallowedChars("p gte 5 and q lte 3"), "p >= 5 and q <= 3");
}

TEST(StringUtils, SanitizeForJavaScriptCannotBreakOutOfTheLiteral) {
  // "\r\n" is taken as a pair and becomes one blank, not two.
  EXPECT_EQ(SanitizeForJavaScript("a\r\nb\nc\td"), "a b c d");
  EXPECT_EQ(SanitizeForJavaScript("say \"hi\" it's"), "say \\\"hi\\\" it\\'s");
  // A backslash is escaped, so a trailing one cannot swallow the closing quote
  // and \" in the input cannot turn into an unescaped quote.
  EXPECT_EQ(SanitizeForJavaScript("c:\\"), "c:\\\\");
  // The input backslash turns into two and the quote gains one, giving three before the quote.
  // Backslashes added for quotes must not be doubled in turn, or the quote would end the literal.
  EXPECT_EQ(SanitizeForJavaScript("\\\"); alert(1); //"), "\\\\\\\"); alert(1); //");
  EXPECT_EQ(SanitizeForJavaScript("a\rb"), "a b");
}

TEST(StringUtils, RegexReplaceIsLiteralAndPerNameValuePart) {
  TStringList l{"Homo sapiens=Homo_sapiens (1)", "plain-text", "name=", "a b"};
  // Name and value are replaced separately and rejoined, so the "=" survives although the
  // expression matches it. In " (1)" the blank and both brackets each become "_", giving "__1_".
  const TStringList r = RegexReplaceAStringList(l, "[^A-Za-z0-9]", "_");
  EXPECT_EQ(r.ToVector(), (V{"Homo_sapiens=Homo_sapiens__1_", "plain_text", "name=", "a_b"}));
  // "$1" and "$&" are inserted as they stand.
  EXPECT_EQ(RegexReplaceAll("a.b", "\\.", "$1$&"), "a$1$&b");
  EXPECT_EQ(RegexReplaceAStringList(TStringList{"x=y"}, "y", "$$").ToVector(), (V{"x=$$"}));
  EXPECT_THROW(RegexReplaceAStringList(l, "([", "_"), EZovaError);
}

TEST(StringUtils, FontPickerScript) {
  // Empty names and names starting with "@" get no entry, so four fonts produce two families.
  const std::string js = JavaScriptFontPickerOptions("fontA", {"Arial", "", "@Hidden", "Times"});
  const std::string expected =
      "$(\"#fontA\").fontpicker({\n"
      "\tshowOn: 'all',\n"
      "\tsettings: {\n"
      "\t\t'character': [\n"
      "\t\t\t'underline',\n"
      "\t\t\t'line-through'\n"
      "\t\t]\n"
      "\t},\n"
      "\tfamilies: [\n"
      "\t\t\t{  name: \"Arial\",\n"
      "\t\t\t   faces: [\"Arial\"]\n"
      "\t\t\t},\n"
      "\t\t\t{  name: \"Times\",\n"
      "\t\t\t   faces: [\"Times\"]\n"
      "\t\t\t}\n"
      "\t\t]\n"
      "});";
  EXPECT_EQ(js, expected);
  // A skipped last font leaves the comma on the entry before it.
  const std::string trailing = JavaScriptFontPickerOptions("f", {"Arial", "@x"});
  EXPECT_NE(trailing.find("\t\t\t},\n\t\t]"), std::string::npos);
}

}  // namespace
}  // namespace zova
