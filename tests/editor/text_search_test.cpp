/*
 * Checks the text search helpers on plain strings, with no window involved. MatchesAt decides one
 * position, the find functions apply the same rules over a range, and the offsets from
 * FindAllMatches feed both MatchRank and ReplaceAt. The search history and the exact message texts
 * are checked at the end.
 */
#include "editor/text_search.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

namespace zova {
namespace {

TEST(TextSearch, RulesOfOneMatch) {
  struct TCase {
    const char* Text;
    size_t Pos;
    const char* Query;
    bool Case, Whole, Expected;
  };
  // Pos counts bytes: in the row with the multi-byte letter, x takes one and the letter two, so
  // cat starts at 3. That literal is split because the c and a of cat would otherwise be read as
  // more hex digits of the escape.
  const TCase cases[] = {
      {"Cat cat", 0, "cat", false, false, true},
      {"Cat cat", 0, "cat", true, false, false},
      {"cats", 0, "cat", false, true, false},
      {"a cat.", 2, "cat", false, true, true},
      {"_cat", 1, "cat", false, true, false},
      {"cat9", 0, "cat", false, true, false},
      {"x\xc3\xa9"
       "cat",
       3, "cat", false, true, false},  // a multi-byte letter is a word character
      {"ca", 0, "cat", false, false, false},
      {"cat", 0, "", false, false, false},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(MatchesAt(c.Text, c.Pos, c.Query, {c.Case, c.Whole}), c.Expected) << c.Text << " / " << c.Query;
}

TEST(TextSearch, ForwardBackwardAndScope) {
  const std::string text = "cat Cat cAt cat";  // matches at 0, 4, 8, 12
  const TTextMatchRules any{false, false};
  const TTextRange all{0, text.size()};
  // Starting at 1 passes over the match at 0. Ignoring case, the next is at 4; with case, Cat and
  // cAt fail too and 12 is found.
  EXPECT_EQ(FindForward(text, "cat", any, all, 1), 4u);
  EXPECT_EQ(FindForward(text, "cat", {true, false}, all, 1), 12u);
  // A match that begins at the start position does not count when going backward, so 8 gives 4 and
  // 0 gives nothing.
  EXPECT_EQ(FindBackward(text, "cat", any, all, 8), 4u);
  EXPECT_EQ(FindBackward(text, "cat", any, all, 0), std::nullopt);
  // A selection scope [4, 11): the match at 8 ends at 11, inside.
  EXPECT_EQ(FindAllMatches(text, "cat", any, {4, 11}), (std::vector<size_t>{4, 8}));
  EXPECT_EQ(FindBackward(text, "cat", any, {4, 11}, 11), 8u);
  // The match at 4 begins before this scope and the one at 8 ends at 11, past its end at 10. A
  // start of 0 does not widen the scope.
  EXPECT_EQ(FindForward(text, "cat", any, {5, 10}, 0), std::nullopt);
}

// "Cat cat CAT": a case-sensitive search for "cat" finds
// the second one, and the count honours the same rules.
TEST(TextSearch, RankAndCountFollowTheSearchRules) {
  const std::string text = "Cat cat CAT";
  const auto hit = FindForward(text, "cat", {true, false}, {0, text.size()}, 0);
  ASSERT_EQ(hit, 4u);
  const auto caseSensitive = FindAllMatches(text, "cat", {true, false});
  // Ranks count from 1 within the given list, so offset 4 is first of one here and second of three
  // below. Rank 0 means no match begins at that offset.
  EXPECT_EQ(MatchRank(caseSensitive, *hit), 1);
  EXPECT_EQ(caseSensitive.size(), 1u);
  const auto anyCase = FindAllMatches(text, "cat", {false, false});
  EXPECT_EQ(MatchRank(anyCase, *hit), 2);
  EXPECT_EQ(anyCase.size(), 3u);
  EXPECT_EQ(FindAllMatches("concat cats cat", "cat", {false, true}).size(), 1u);
  EXPECT_EQ(MatchRank(anyCase, 5), 0);
}

// Independent reference: Python's re.subn on the same cases
// (tests/fixtures/editor/make_replace_fixture.py).
TEST(TextSearch, ReplaceAllAgreesWithPython) {
  std::ifstream in(std::string(ZOVA_TEST_DATA_DIR) + "/editor/replace_python.json");
  ASSERT_TRUE(in);
  const nlohmann::json cases = nlohmann::json::parse(in);
  // An empty fixture would run the loop below zero times and pass without checking anything.
  ASSERT_GT(cases.size(), 100u);
  for (const auto& c : cases) {
    const std::string text = c["text"], query = c["query"];
    const TTextMatchRules rules{c["case"].get<bool>(), c["whole"].get<bool>()};
    const auto hits = FindAllMatches(text, query, rules);
    ASSERT_EQ(static_cast<int>(hits.size()), c["count"].get<int>()) << text << " / " << query;
    // The hits are offsets into the unreplaced text, and the query length tells how many bytes to
    // cut at each one.
    EXPECT_EQ(ReplaceAt(text, hits, query.size(), "<R>"), c["result"].get<std::string>());
  }
}

TEST(TextSearch, HistoryKeepsTenNewestFirst) {
  std::vector<std::string> items;
  for (int i = 1; i <= 12; ++i) HistoryAdd(items, "q" + std::to_string(i));
  HistoryAdd(items, "q5");  // an old entry moves to the front
  HistoryAdd(items, "");
  // HistoryAdd itself sets no limit: 12 distinct entries remain, as q5 only moved and the empty
  // one was ignored. The cut to ten shows after joining and splitting, where q2 and q1 are gone.
  EXPECT_EQ(items.size(), 12u);
  const std::vector<std::string> carried = SplitHistory(JoinHistory(items));
  EXPECT_EQ(carried, (std::vector<std::string>{"q5", "q12", "q11", "q10", "q9", "q8", "q7", "q6", "q4", "q3"}));
  EXPECT_EQ(JoinHistory({"a", "b"}), "a\r\nb");
  EXPECT_TRUE(SplitHistory("").empty());
}

TEST(TextSearch, Messages) {
  EXPECT_EQ(SearchNotFoundMessage("dog"), "Search term \"dog\" not found.");
  EXPECT_EQ(ReplaceNotFoundMessage("dog"), "Search term \"dog\" not found");
  EXPECT_EQ(FoundRankMessage(2, 3), "Found 2 of 3");
  EXPECT_EQ(ReplacedMessage(1, "a", "b"), "1 instance of \"a\" replaced with \"b\"");
  EXPECT_EQ(ReplacedMessage(3, "a", "b"), "3 instances of \"a\" replaced with \"b\"");
}

}  // namespace
}  // namespace zova
