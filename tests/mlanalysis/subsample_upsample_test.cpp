/*
 * Checks the random drawing of alignment columns and the weights that stretch a draw back to full
 * length. BruteForceSubsample draws sites without repeats until both a site minimum and a pattern
 * target are met, and BruteForceUpsample then turns that draw into weights and a matching reduced
 * alignment. The second call works on the sites the first one left in the same object, so the
 * order matters. Tests that draw seed their own generator, which makes each result repeatable. The
 * weight table generator and the sparse-sequence check are free functions and are called directly.
 */
#include "mlanalysis/subsample_upsample.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <set>

#include "common/errors.h"
#include "model_selection_fixtures.h"

namespace zova {
namespace {

using mstest::PatternAlignment;

TEST(SubsampleUpSample, WholeFractionDrawsEverySiteOnce) {
  const TStringList Seqs = PatternAlignment(6, 40);
  std::mt19937 Random(11);
  TSubsampleUpSample S(1, Random);
  S.BruteForceSubsample(Seqs, 1.0, 40);
  std::vector<int32_t> Sites = S.SubsampleSites();
  // This holds for the fixed seed; the sort below is needed because the comparison with 1 to 40 is
  // position by position.
  EXPECT_FALSE(std::is_sorted(Sites.begin(), Sites.end()));  // draw order, not site order
  std::sort(Sites.begin(), Sites.end());
  std::vector<int32_t> All(40);
  std::iota(All.begin(), All.end(), 1);
  EXPECT_EQ(Sites, All);
}

// The products all end in one half: 12.5 gives 12, 13.5 gives 14, 2.5 gives 2 and 3.5 gives 4.
// Plain rounding up would give 13 and 3 for the first and third. The pattern target is 0, so the
// site minimum alone decides the size.
TEST(SubsampleUpSample, MinimumSiteCountRoundsHalvesToEven) {
  struct Case {
    int32_t L;
    double Fraction;
    int32_t Sites;
  };
  for (const Case& c : {Case{25, 0.5, 12}, Case{27, 0.5, 14}, Case{10, 0.25, 2}, Case{10, 0.35, 4}}) {
    const TStringList Seqs = PatternAlignment(4, c.L);
    std::mt19937 Random(3);
    TSubsampleUpSample S(0, Random);
    S.BruteForceSubsample(Seqs, c.Fraction, 0);
    EXPECT_EQ(S.GetBruteForceSubsampleSize(), c.Sites) << c.L << " " << c.Fraction;
  }
}

TEST(SubsampleUpSample, KeepsDrawingUntilThePatternTargetIsMet) {
  // Nine identical columns and one different one: two patterns.
  TStringList Seqs{"AAAAAAAAAC", "AAAAAAAAAG", "AAAAAAAAAT"};
  for (uint32_t Seed = 1; Seed <= 20; ++Seed) {
    std::mt19937 Random(Seed);
    TSubsampleUpSample S(1, Random);
    std::vector<std::string> Lines;
    S.OnLog = [&Lines](const std::string& l) { Lines.push_back(l); };
    S.BruteForceSubsample(Seqs, 0.2, 10);  // at least 2 sites and 2 patterns
    EXPECT_EQ(S.NumSubsamplePatterns(), 2);
    EXPECT_GE(S.GetBruteForceSubsampleSize(), 2);
    // Drawing goes beyond the minimum only until the odd column comes.
    const std::vector<int32_t>& Sites = S.SubsampleSites();
    EXPECT_NE(std::find(Sites.begin(), Sites.end(), 10), Sites.end());
    // If column 10 is among the first two draws, the sample stops at two sites and it may stand in
    // either place. Otherwise it is the draw that completes the second pattern, so it has to be
    // the last one.
    if (Sites.size() > 2) EXPECT_EQ(Sites.back(), 10);
    ASSERT_EQ(Lines.size(), 2u);
    EXPECT_EQ(Lines[0], "Set min subsample size to 2 (20.00%)");
  }
}

// The two sequences have only two distinct columns, A/A and A/C, while a fraction of 1.0 of 3
// patterns asks for three. Even all four sites can't meet that, so the draw must end in an error
// and not loop on.
TEST(SubsampleUpSample, PatternTargetBeyondTheAlignmentIsARangeError) {
  const TStringList Seqs{"AAAA", "AAAC"};
  std::mt19937 Random(5);
  TSubsampleUpSample S(1, Random);
  try {
    S.BruteForceSubsample(Seqs, 1.0, 3);
    FAIL() << "sampled beyond the alignment";
  } catch (const EZovaError& E) {
    EXPECT_STREQ(E.what(), "brute force subsampling range error - sampling past the end of the alignment");
  }
}

TEST(SubsampleUpSample, SameSeedDrawsTheSameSubsample) {
  const TStringList Seqs = PatternAlignment(8, 200, 60);
  auto Draw = [&Seqs](uint32_t Seed) {
    std::mt19937 Random(Seed);
    TSubsampleUpSample S(1, Random);
    S.BruteForceSubsample(Seqs, 0.3, 60);
    PArrayOfInt Table;
    TStringList Sub;
    S.BruteForceUpsample(200, Table, Sub, true);
    // The pair holds copies, so it stays valid after S and its generator are gone. The table is
    // included because the upsampling draws from the same generator.
    return std::make_pair(S.SubsampleSites(), Table);
  };
  EXPECT_EQ(Draw(42), Draw(42));
  EXPECT_NE(Draw(42).first, Draw(43).first);
}

TEST(SubsampleUpSample, UpsampledWeightsAddUpToTheSiteCountAndMatchTheDrawnColumns) {
  const TStringList Seqs = PatternAlignment(5, 300, 90);
  std::mt19937 Random(9);
  TSubsampleUpSample S(1, Random);
  S.BruteForceSubsample(Seqs, 0.25, 90);
  const int32_t b = S.GetBruteForceSubsampleSize();
  PArrayOfInt Table;
  TStringList Sub;
  S.BruteForceUpsample(300, Table, Sub, true);
  ASSERT_EQ(static_cast<int32_t>(Table.size()), b + 1);
  // Slot 0 is a placeholder, so the b weights stand at 1 to b and the table is one longer than the
  // sample.
  EXPECT_EQ(Table[0], 0);
  EXPECT_EQ(std::accumulate(Table.begin(), Table.end(), 0), 300);
  // With the last argument true each drawn site keeps a weight of at least 1, so none of them
  // drops out of the upsampled data.
  EXPECT_GE(*std::min_element(Table.begin() + 1, Table.end()), 1);
  ASSERT_EQ(Sub.Count(), 5);
  for (int32_t i = 0; i < 5; ++i) {
    ASSERT_EQ(static_cast<int32_t>(Sub[i].size()), b);
    for (int32_t j = 0; j < b; ++j)
      EXPECT_EQ(Sub[i][static_cast<size_t>(j)],
                Seqs[i][static_cast<size_t>(S.SubsampleSites()[static_cast<size_t>(j)] - 1)]);
  }
}

// With the flag true each entry gets at least 1, so four entries sharing a total of 4 can only be
// all ones. That makes 5 entries for 4 impossible, and 0 entries have nowhere to put the total;
// both must throw.
TEST(SubsampleUpSample, WeightTableLimits) {
  std::mt19937 Random(1);
  EXPECT_EQ(GenerateBruteForceBootTable(4, 4, true, Random), (std::vector<int32_t>{1, 1, 1, 1}));
  const std::vector<int32_t> Multinomial = GenerateBruteForceBootTable(3, 50, false, Random);
  EXPECT_EQ(std::accumulate(Multinomial.begin(), Multinomial.end(), 0), 50);
  for (auto [b, n] : {std::pair{5, 4}, std::pair{0, 4}}) {
    try {
      GenerateBruteForceBootTable(b, n, true, Random);
      FAIL() << b << " " << n;
    } catch (const EZovaError& E) {
      EXPECT_NE(std::string(E.what()).find("invalid boot table frequencies - total freq should be 4"),
                std::string::npos);
    }
  }
}

TEST(SubsampleUpSample, SparseSequenceIsTheFirstWithTheLowestCoverage) {
  const TStringList Names{"a", "b", "c", "d"};
  std::string Name = "untouched";
  int32_t Index = -7, Coverage = -7;
  EXPECT_FALSE(CheckForSparseSequence(10, Names, {10, 10, 10, 10}, Name, Index, Coverage));
  EXPECT_EQ(Name, "untouched");
  // "b" and "d" tie at 4 and the earlier one wins; the index counts from 0.
  EXPECT_TRUE(CheckForSparseSequence(10, Names, {10, 4, 9, 4}, Name, Index, Coverage));
  EXPECT_EQ(Name, "b");
  EXPECT_EQ(Index, 1);
  EXPECT_EQ(Coverage, 4);
}

}  // namespace
}  // namespace zova
