// The ClustalW engine against clustalw 2.1 run with its defaults on public
// sets (fixtures and the script that made them in
// tests/fixtures/alignment/clustal/).

#include <gtest/gtest.h>

#include <cmath>

#include "alignment/clustal/clustal_engine.h"
#include "alignment/clustal_test_support.h"
#include "trees/tree_data.h"

namespace zova {
namespace {

using test::ClustalFixture;
using test::ReadFastaSet;

struct TCheckSet {
  const char* Name;
  bool Dna;
};

class ClustalCheckSet : public ::testing::TestWithParam<TCheckSet> {};

// One run per set: its pairwise identities must equal clustalw's "Aligned.
// Score" lines (whole percent, truncated), its guide tree clustalw's .dnd as
// an unrooted tree (clustalw writes negative lengths as 0), and its alignment
// must score at least as well as clustalw's against the published one.
TEST_P(ClustalCheckSet, AgreesWithClustalw) {
  const TCheckSet set = GetParam();
  const std::string name = set.Name;
  const auto data = ReadFastaSet(ClustalFixture(name + ".fas"));
  TClustalWEngine e(ClustalEngineSettingsFrom(TClustalSettings{}, set.Dna, 0));
  e.SetSeqArray(data.Rows);
  ASSERT_EQ(e.PairAlign(), 1);

  const auto scores = test::ReadClustalScores(ClustalFixture(name + ".scores"));
  ASSERT_EQ(scores.size(), data.Rows.size() * (data.Rows.size() - 1) / 2);
  for (const auto& [pair, score] : scores)
    EXPECT_EQ(static_cast<int32_t>(e.PairIdentity(pair.first, pair.second)), score)
        << "pair " << pair.first + 1 << ":" << pair.second + 1;

  e.MakeGuideTree();
  std::ifstream in(ClustalFixture(name + ".dnd"));
  std::stringstream dnd;
  dnd << in.rdbuf();
  const auto ours = test::TreeDataSplits(e.GuideTree());
  const auto theirs = test::NewickSplits(dnd.str(), data.Names);
  ASSERT_EQ(ours.size(), theirs.size());
  for (const auto& [split, len] : theirs) {
    auto it = ours.find(split);
    ASSERT_NE(it, ours.end()) << "split " << split << " missing";
    EXPECT_NEAR(std::max(it->second, 0.0), len, 1e-5) << split;
  }

  ASSERT_EQ(e.MAlign(), static_cast<int32_t>(data.Rows.size()));
  const auto out = e.AlignedSequences();
  const auto published = ReadFastaSet(ClustalFixture(name + ".published.fas"));
  const auto clustalw = ReadFastaSet(ClustalFixture(name + ".clustalw.fas"));
  EXPECT_GE(test::SPScore(out, published.Rows), test::SPScore(clustalw.Rows, published.Rows));
  EXPECT_GE(test::TCScore(out, published.Rows), test::TCScore(clustalw.Rows, published.Rows));
}

INSTANTIATE_TEST_SUITE_P(PublicSets, ClustalCheckSet,
                         ::testing::Values(TCheckSet{"woodmouse", true}, TCheckSet{"laurasiatherian", true},
                                           TCheckSet{"yeast", true}, TCheckSet{"chloroplast", false}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
}  // namespace zova
