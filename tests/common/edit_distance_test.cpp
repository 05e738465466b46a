/*
 * Checks the edit distance of Tdistance against known word pairs and against a plain full-table
 * computation on random strings. One object serves all calls within a test, so leftovers of an
 * earlier, longer input would show up as wrong results.
 */
#include "common/edit_distance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

namespace zova {
namespace {

// The full-table definition, as an independent reference.
int32_t FullTableLD(const std::string& s, const std::string& t) {
  // Cell [i][j] is the distance between the first i characters of s and the first j of t, so the
  // last cell is the answer.
  std::vector<std::vector<int32_t>> d(s.size() + 1, std::vector<int32_t>(t.size() + 1));
  for (size_t i = 0; i <= s.size(); ++i) d[i][0] = static_cast<int32_t>(i);
  for (size_t j = 0; j <= t.size(); ++j) d[0][j] = static_cast<int32_t>(j);
  for (size_t i = 1; i <= s.size(); ++i)
    for (size_t j = 1; j <= t.size(); ++j)
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (s[i - 1] == t[j - 1] ? 0 : 1)});
  return d[s.size()][t.size()];
}

TEST(EditDistance, KnownDistances) {
  struct Case {
    const char* s;
    const char* t;
    int32_t d;
  };
  const Case cases[] = {
      {"flaw", "lawn", 2}, {"", "abc", 3},           {"abc", "", 3},
      {"", "", 0},         {"kitten", "sitting", 3}, {"Saturday", "Sunday", 3},
      {"abc", "ABC", 3},   {"same", "same", 0},      {"Homo_sapiens", "Homo sapiens", 1},
  };
  Tdistance dist;
  for (const auto& c : cases) {
    // Both argument orders must agree. "flaw" becomes "lawn" by dropping the f and appending an n,
    // hence 2.
    EXPECT_EQ(dist.LD(c.s, c.t), c.d) << c.s << " / " << c.t;
    EXPECT_EQ(dist.LD(c.t, c.s), c.d) << c.t << " / " << c.s;
  }
  EXPECT_EQ(Tdistance::Minimum(3, 1, 2), 1);
}

TEST(EditDistance, AgreesWithTheFullTableOnRandomPairs) {
  // The fixed seed makes a failing pair reproducible.
  std::mt19937 rng(12345);
  std::uniform_int_distribution<int> len(0, 40);
  std::uniform_int_distribution<int> letter(0, 3);
  Tdistance dist;  // one object reused across sizes, growing and shrinking
  for (int k = 0; k < 300; ++k) {
    std::string s(static_cast<size_t>(len(rng)), 'A');
    std::string t(static_cast<size_t>(len(rng)), 'A');
    for (char& c : s) c = "ACGT"[letter(rng)];
    for (char& c : t) c = "ACGT"[letter(rng)];
    ASSERT_EQ(dist.LD(s, t), FullTableLD(s, t)) << s << " / " << t;
  }
}

}  // namespace
}  // namespace zova
