#include "parsimony/branch_bound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <random>

#include "common/char_codes.h"
#include "common/errors.h"
#include "parsim_test_data.h"
#include "trees/tree_list.h"

namespace zova {
namespace {

using namespace test;

// phangorn::bab on Laurasiatherian subsets (some with blocks of missing data):
// the optimal length and every most parsimonious tree.
class BranchBoundVsPhangorn : public ::testing::TestWithParam<const char*> {};

TEST_P(BranchBoundVsPhangorn, FindsTheOptimumAndTheSameTrees) {
  const std::string Tag = GetParam();
  const TAlignment A = ReadFasta(ParsimFixture("bab_" + Tag + ".fasta"));
  std::ifstream F(ParsimFixture("bab_" + Tag + ".trees"));
  int32_t Length;
  F >> Length;
  TTreeList Expected;
  std::string Line;
  while (F >> Line) Expected.Add(ReadNewick(Line, A.Names));
  TNucMaps Maps(A.Seqs);
  TTreeList Found;
  TBranchBoundSearch S(Maps.Rows(), &Found);
  ASSERT_TRUE(S.Search());
  EXPECT_EQ(S.GetTreeLength(), Length);
  EXPECT_EQ(TopologySet(Found), TopologySet(Expected));
  for (int32_t i = 0; i < Found.NoOfTrees(); ++i) EXPECT_EQ(Found.Items(i)->Value, Length);
}

INSTANTIATE_TEST_SUITE_P(Laurasiatherian, BranchBoundVsPhangorn,
                         ::testing::Values("10taxa", "11taxa_ties", "12taxa_missing", "14taxa_missing"));

// Exhaustive enumeration on small random data full of missing and ambiguous
// codes: the bound must never cut off a most parsimonious tree.
TEST(BranchBound, EqualsExhaustiveSearchWithMissingAndAmbiguousData) {
  std::mt19937 Rng(7);
  const char Letters[] = "AAAACCCGGTTRY??NN-";
  for (int32_t Case = 0; Case < 12; ++Case) {
    const int32_t n = 6 + Case % 3, m = 25;
    std::vector<std::string> Seqs(static_cast<size_t>(n), std::string(m, 'A'));
    for (auto& S : Seqs)
      for (auto& c : S) c = Letters[Rng() % (sizeof(Letters) - 1)];
    // A taxon missing over half of the sites: the case the bound must survive.
    for (int32_t s = 0; s < m / 2; ++s) Seqs[static_cast<size_t>(Case % n)][static_cast<size_t>(s)] = '?';
    std::vector<std::vector<uint8_t>> Sets;
    for (const auto& S : Seqs) {
      auto& V = Sets.emplace_back();
      for (char c : S) {
        const uint8_t k = NucToParsimMap(c);
        V.push_back(k == 0 || k > 15 ? 15 : k);
      }
    }
    int32_t Best = INT32_MAX;
    TTreeList Optimal;
    for (auto& T : AllTrees(n)) {
      const int32_t L = NaiveFitchLength(*T, Sets);
      if (L < Best) {
        Best = L;
        Optimal.DeleteAll();
      }
      if (L == Best) Optimal.Add(std::move(T));
    }
    TNucMaps Maps(Seqs);
    TTreeList Found;
    TBranchBoundSearch S(Maps.Rows(), &Found);
    if (S.NoOfInfoSites() == 0) continue;
    ASSERT_TRUE(S.Search());
    EXPECT_EQ(S.GetTreeLength(), Best) << "case " << Case;
    EXPECT_EQ(TopologySet(Found), TopologySet(Optimal)) << "case " << Case;
  }
}

// Site weights (a bootstrap replicate, zeros included) act as repeated
// columns: the weighted search finds the length and the trees of the data
// with each informative column repeated by its weight, found exhaustively.
TEST(BranchBound, WeightsActAsRepeatedColumns) {
  std::mt19937 Rng(3);
  for (int32_t Case = 0; Case < 10; ++Case) {
    const int32_t n = 8, m = 40;
    std::vector<std::string> Seqs(static_cast<size_t>(n), std::string(m, 'A'));
    for (auto& S : Seqs)
      for (auto& c : S) c = "ACGT"[Rng() % 4];
    // The informative columns, in order: two states each seen twice or more.
    std::vector<int32_t> Info;
    for (int32_t s = 0; s < m; ++s) {
      std::map<char, int32_t> Seen;
      for (const auto& S : Seqs) ++Seen[S[static_cast<size_t>(s)]];
      if (std::count_if(Seen.begin(), Seen.end(), [](const auto& e) { return e.second >= 2; }) >= 2) Info.push_back(s);
    }
    TNucMaps Maps(Seqs);
    TTreeList Found;
    TBranchBoundSearch S(Maps.Rows(), &Found);
    ASSERT_EQ(S.NoOfInfoSites(), static_cast<int32_t>(Info.size()));
    // Draws with replacement, as a bootstrap replicate makes them.
    std::vector<int32_t> W(Info.size(), 0);
    for (size_t k = 0; k < Info.size(); ++k) ++W[Rng() % Info.size()];
    S.SetSiteWeights(W);
    std::vector<std::vector<uint8_t>> Sets(static_cast<size_t>(n));
    for (size_t k = 0; k < Info.size(); ++k)
      for (int32_t r = 0; r < W[k]; ++r)
        for (int32_t t = 0; t < n; ++t)
          Sets[static_cast<size_t>(t)].push_back(
              NucToParsimMap(Seqs[static_cast<size_t>(t)][static_cast<size_t>(Info[k])]));
    int32_t Best = INT32_MAX;
    TTreeList Optimal;
    for (auto& T : AllTrees(n)) {
      const int32_t L = NaiveFitchLength(*T, Sets);
      if (L < Best) {
        Best = L;
        Optimal.DeleteAll();
      }
      if (L == Best) Optimal.Add(std::move(T));
    }
    ASSERT_TRUE(S.Search());
    EXPECT_EQ(S.MinTreeLength(), Best) << "case " << Case;
    EXPECT_EQ(TopologySet(Found), TopologySet(Optimal)) << "case " << Case;
  }
}

TEST(BranchBound, FourTaxaKeepEveryShortestTreeOnce) {
  // No informative split separates the three trees: all are shortest.
  TNucMaps Maps({"AAC", "ACA", "CAA", "CCC"});
  TTreeList Found;
  TBranchBoundSearch S(Maps.Rows(), &Found);
  ASSERT_TRUE(S.Search());
  EXPECT_EQ(Found.NoOfTrees(), 3);
  EXPECT_EQ(TopologySet(Found).size(), 3u);
  std::set<std::vector<uint64_t>> Distinct;
  for (int32_t i = 0; i < Found.NoOfTrees(); ++i) Distinct.insert(SplitKey(*Found.Items(i)));
  EXPECT_EQ(Distinct.size(), 3u);
}

TEST(BranchBound, TreeLimitAndErrors) {
  TNucMaps Maps({"AAC", "ACA", "CAA", "CCC"});
  TTreeList Found;
  TBranchBoundSearch S(Maps.Rows(), &Found);
  S.MaxNoOfTrees = 1;
  ASSERT_TRUE(S.Search());
  EXPECT_EQ(Found.NoOfTrees(), 1);
  TNucMaps Flat({"AAA", "AAA", "AAC", "AAG"});
  TBranchBoundSearch NoInfo(Flat.Rows(), nullptr);
  EXPECT_THROW(NoInfo.Search(), EZovaError);
  TNucMaps Three({"A", "C", "G"});
  EXPECT_THROW(TBranchBoundSearch(Three.Rows(), nullptr), EZovaError);
}

// A stop in the exhaustive search (past the starting tree, whose first
// report marks it) keeps the trees found.
TEST(BranchBound, StopKeepsTheTreesFound) {
  const TAlignment A = ReadFasta(ParsimFixture("bab_14taxa_missing.fasta"));
  TNucMaps Maps(A.Seqs);
  TTreeList Found;
  TBranchBoundSearch S(Maps.Rows(), &Found);
  bool StartingTreeBuilt = false;
  S.CheckCancelFunc = [&](int32_t, const std::string&) {
    StartingTreeBuilt = StartingTreeBuilt || Found.NoOfTrees() > 0;
    return false;
  };
  int32_t Calls = 0;
  S.Terminated = [&] { return StartingTreeBuilt && ++Calls > 50; };
  EXPECT_FALSE(S.Search());
  EXPECT_GE(Found.NoOfTrees(), 1);
}

// The tally of one site holds every distinct code, however many.
TEST(PackedSearchEncoding, SiteWithManyDistinctCodes) {
  // Site 0: fifteen taxa with eleven different codes (A C G T R Y M K S W and a repeated A).
  std::vector<std::string> Seqs{"AA", "AA", "CA", "GA", "TA", "RC", "YC", "MC",
                                "KC", "SC", "WG", "AG", "CG", "GG", "TG"};
  TNucMaps Maps(Seqs);
  TBranchBoundSearch S(Maps.Rows(), nullptr);
  EXPECT_EQ(S.NoOfInfoSites(), 2);
}

TEST(PackedSearchEncoding, SingletonSteps) {
  // k distinct codes: k - 1 steps; one repeated code and k singletons: k.
  TNucMaps Maps({"AA", "CA", "GC", "TG"});
  TBranchBoundSearch S(Maps.Rows(), nullptr);
  EXPECT_EQ(S.NoOfInfoSites(), 0);
  EXPECT_EQ(S.NoOfSingletons(), 3 + 2);
  EXPECT_EQ(S.GetTreeLength(), 0);
}

}  // namespace
}  // namespace zova
