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
  TClustalEngineHooks hooks;
  // clustalw goes on past the divergence warning.
  hooks.ContinueAfterWarning = [](const std::string&) { return true; };
  TClustalWEngine e(ClustalEngineSettingsFrom(TClustalSettings{}, set.Dna, 0), hooks);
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
  const double sp = test::SPScore(out, published.Rows), tc = test::TCScore(out, published.Rows);
  const double spC = test::SPScore(clustalw.Rows, published.Rows), tcC = test::TCScore(clustalw.Rows, published.Rows);
  RecordProperty("SP", std::to_string(sp) + " (clustalw " + std::to_string(spC) + ")");
  RecordProperty("TC", std::to_string(tc) + " (clustalw " + std::to_string(tcC) + ")");
  // Nucleotide runs reproduce clustalw's alignments. Protein runs differ
  // where residue-specific gap penalties apply (see below) and may score a
  // little below it (simprotein: SP 0.987 against 0.992, TC 0.970 against
  // 0.980).
  const double slack = set.Dna ? 0.0 : 0.02;
  EXPECT_GE(sp, spC - slack);
  EXPECT_GE(tc, tcC - slack);
}

// A protein fixture set aligned as clustalw 2.1 runs (past the divergence
// warning), compared row for row with clustalw's alignment of it.
void ExpectProteinAlignmentOfClustalw(const std::string& Set, const std::string& Clustalw, bool ResidueSpecific) {
  const auto data = ReadFastaSet(ClustalFixture(Set));
  const auto clustalw = ReadFastaSet(ClustalFixture(Clustalw));
  TClustalSettings settings;
  settings.ResidueSpecificPenalty = ResidueSpecific;
  TClustalEngineHooks hooks;
  hooks.ContinueAfterWarning = [](const std::string&) { return true; };
  TClustalWEngine e(ClustalEngineSettingsFrom(settings, false, 0), hooks);
  e.SetSeqArray(data.Rows);
  std::vector<std::string> out;
  std::string err;
  ASSERT_TRUE(e.DoMultipleAlignment(out, err)) << Set << ": " << err;
  EXPECT_EQ(out, clustalw.Rows) << Set;
}

// Without residue-specific gap penalties the protein profile stage (Gonnet
// series, hydrophilic penalties, gap separation, divergent sequences last)
// gives clustalw's alignment row for row.
TEST(ClustalEngine, ProteinProfileStageEqualsClustalwWithoutResidueSpecificPenalties) {
  ExpectProteinAlignmentOfClustalw("simprotein.fas", "simprotein.nopgap.clustalw.fas", false);
}

// Guide trees with two root candidates equally far from their farthest leaf:
// clustalw takes the more unbalanced one, which decides the groups' order
// and weights; the alignments then equal clustalw's row for row.
TEST(ClustalEngine, RootCandidatesThatTieAsClustalw) {
  ExpectProteinAlignmentOfClustalw("rootties_a.fas", "rootties_a.clustalw.fas", true);
  ExpectProteinAlignmentOfClustalw("rootties_b.fas", "rootties_b.clustalw.fas", true);
  ExpectProteinAlignmentOfClustalw("rootties_c.fas", "rootties_c.clustalw.fas", false);
}

// Three sequences: clustalw roots the tree with each sequence on its whole
// edge (the neighbor-joining root would halve one), so the first pair and
// the weights follow clustalw's.
TEST(ClustalEngine, ThreeSequencesRootedAsClustalw) {
  ExpectProteinAlignmentOfClustalw("threetaxa_a.fas", "threetaxa_a.clustalw.fas", true);
  ExpectProteinAlignmentOfClustalw("threetaxa_b.fas", "threetaxa_b.clustalw.fas", true);
}

INSTANTIATE_TEST_SUITE_P(PublicSets, ClustalCheckSet,
                         ::testing::Values(TCheckSet{"woodmouse", true}, TCheckSet{"laurasiatherian", true},
                                           TCheckSet{"yeast", true}, TCheckSet{"chloroplast", false},
                                           TCheckSet{"simprotein", false}, TCheckSet{"simdna", true}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
}  // namespace zova
