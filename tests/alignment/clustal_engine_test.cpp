// The ClustalW engine against clustalw 2.1 run with its defaults on public
// sets (fixtures and the script that made them in
// tests/fixtures/alignment/clustal/).

#include "alignment/clustal/clustal_engine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <iterator>
#include <sstream>

#include "alignment/clustal/clustal_matrices.h"
#include "alignment/clustal_test_support.h"
#include "trees/tree_data.h"

namespace zova {
namespace {

using test::ClustalFixture;
using test::ReadFastaSet;

// The engine's guide tree against clustalw's Name.dnd, as unrooted splits
// with their lengths; ClampNegative reads our negative lengths as 0, as
// clustalw writes them.
void ExpectGuideTreeSplits(TClustalWEngine& E, const std::string& Name, const std::vector<std::string>& Names,
                           bool ClampNegative) {
  std::ifstream in(ClustalFixture(Name + ".dnd"));
  std::stringstream dnd;
  dnd << in.rdbuf();
  const auto ours = test::TreeDataSplits(E.GuideTree());
  const auto theirs = test::NewickSplits(dnd.str(), Names);
  ASSERT_EQ(ours.size(), theirs.size());
  for (const auto& [split, len] : theirs) {
    auto it = ours.find(split);
    ASSERT_NE(it, ours.end()) << "split " << split << " missing";
    EXPECT_NEAR(ClampNegative ? std::max(it->second, 0.0) : it->second, len, 1e-5) << split;
  }
}

struct TCheckSet {
  const char* Name;
  bool Dna;
};

class ClustalCheckSet : public ::testing::TestWithParam<TCheckSet> {};

// One run per set: its pairwise identities must equal clustalw's "Aligned.
// Score" lines (whole percent, truncated), its guide tree clustalw's .dnd as
// an unrooted tree (clustalw writes negative lengths as 0), and its alignment
// clustalw's, row for row.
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
  ASSERT_NO_FATAL_FAILURE(ExpectGuideTreeSplits(e, name, data.Names, true));

  ASSERT_EQ(e.MAlign(), static_cast<int32_t>(data.Rows.size()));
  const auto out = e.AlignedSequences();
  const auto clustalw = ReadFastaSet(ClustalFixture(name + ".clustalw.fas"));
  EXPECT_EQ(out, clustalw.Rows);
  // And so as close to the published alignment as clustalw comes.
  const auto published = ReadFastaSet(ClustalFixture(name + ".published.fas"));
  RecordProperty("SP", std::to_string(test::SPScore(out, published.Rows)));
  RecordProperty("TC", std::to_string(test::TCScore(out, published.Rows)));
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

// Guide trees with several edges that can balance the mean leaf depths: on
// these sets clustalw roots on the one whose leaves reach least far to the
// path up to the top of its tree file (the rule we follow, found by
// experiment), which decides the groups and the weights; the alignments
// then equal clustalw's row for row.
TEST(ClustalEngine, RootCandidatesThatTieAsClustalw) {
  ExpectProteinAlignmentOfClustalw("rootties_a.fas", "rootties_a.clustalw.fas", true);
  ExpectProteinAlignmentOfClustalw("rootties_b.fas", "rootties_b.clustalw.fas", true);
  ExpectProteinAlignmentOfClustalw("rootties_c.fas", "rootties_c.clustalw.fas", false);
}

// Three sequences: clustalw roots the tree with each sequence on its whole
// edge from one top node (the neighbor-joining root would halve one), so the
// first pair and the weights follow clustalw's.
TEST(ClustalEngine, ThreeSequencesRootedAsClustalw) {
  ExpectProteinAlignmentOfClustalw("threetaxa_a.fas", "threetaxa_a.clustalw.fas", true);
  ExpectProteinAlignmentOfClustalw("threetaxa_b.fas", "threetaxa_b.clustalw.fas", true);
}

// The simulated sets of tests/fixtures/alignment/clustal/sim (made by
// make_sim_fixtures.sh): each sequence's pairwise scores, the guide tree and
// the alignment of every variant must be clustalw 2.1's, row for row.
struct TSimSet {
  const char* Name;
  bool Dna;
  const char* Variant;
};

std::string SimFixture(const std::string& Name) { return ClustalFixture("sim/" + Name); }

// "Aligned. Score" of i:j for j > i on line i.
std::vector<std::vector<int32_t>> ReadPairLines(const std::string& Path) {
  std::ifstream in(Path);
  std::vector<std::vector<int32_t>> out;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream ss(line);
    out.emplace_back(std::istream_iterator<int32_t>(ss), std::istream_iterator<int32_t>());
  }
  return out;
}

TClustalEngineSettings SimSettings(const TSimSet& Set) {
  TClustalSettings settings;
  if (std::string(Set.Variant) == "nopgap") settings.ResidueSpecificPenalty = false;
  TClustalEngineSettings e = ClustalEngineSettingsFrom(settings, Set.Dna, 0);
  if (std::string(Set.Variant) == "noweights") e.EqualWeights = true;
  return e;
}

class ClustalSimulatedSet : public ::testing::TestWithParam<TSimSet> {};

TEST_P(ClustalSimulatedSet, AlignsAsClustalwRowForRow) {
  const TSimSet set = GetParam();
  const auto data = ReadFastaSet(SimFixture(std::string(set.Name) + ".fas"));
  const auto clustalw = ReadFastaSet(SimFixture(std::string(set.Name) + "." + set.Variant + ".fas"));
  TClustalEngineHooks hooks;
  hooks.ContinueAfterWarning = [](const std::string&) { return true; };
  TClustalWEngine e(SimSettings(set), hooks);
  e.SetSeqArray(data.Rows);
  ASSERT_EQ(e.PairAlign(), 1);
  if (std::string(set.Variant) == "default") {
    const auto pairs = ReadPairLines(SimFixture(std::string(set.Name) + ".pairs"));
    const int32_t n = static_cast<int32_t>(data.Rows.size());
    ASSERT_EQ(static_cast<int32_t>(pairs.size()), n - 1);
    int32_t wrong = 0;
    for (int32_t i = 0; i + 1 < n; ++i) {
      ASSERT_EQ(static_cast<int32_t>(pairs[i].size()), n - 1 - i);
      for (int32_t j = i + 1; j < n; ++j)
        if (static_cast<int32_t>(e.PairIdentity(i, j)) != pairs[i][j - i - 1]) ++wrong;
    }
    EXPECT_EQ(wrong, 0) << "pairwise scores unlike clustalw's";
  }
  e.MakeGuideTree();
  if (std::string(set.Variant) == "default") {
    ASSERT_NO_FATAL_FAILURE(ExpectGuideTreeSplits(e, "sim/" + std::string(set.Name), data.Names, true));
  }
  ASSERT_EQ(e.MAlign(), static_cast<int32_t>(data.Rows.size()));
  const auto out = e.AlignedSequences();
  ASSERT_EQ(out.size(), clustalw.Rows.size());
  int32_t same = 0;
  for (size_t r = 0; r < out.size(); ++r) same += out[r] == clustalw.Rows[r];
  EXPECT_EQ(same, static_cast<int32_t>(out.size()))
      << "rows equal to clustalw's; columns " << out[0].size() << " against " << clustalw.Rows[0].size();
}

// The pairwise stage aligns pairs side by side in vector lanes where the
// processor has them: one pair at a time, eight or sixteen abreast (sixteen
// as two halves of eight without AVX-512) and the processor's own width give
// the same identities and distances and clustalw's rows (DNA and protein,
// sequences of different lengths in one batch, last batches partly full).
TEST(ClustalEngine, VectorLanesGiveTheOnePairResults) {
  for (const TSimSet set : {TSimSet{"dna_60", true, "default"}, TSimSet{"protein_40", false, "default"}}) {
    const auto data = ReadFastaSet(SimFixture(std::string(set.Name) + ".fas"));
    const auto clustalw = ReadFastaSet(SimFixture(std::string(set.Name) + ".default.fas"));
    std::vector<double> onePair;
    for (int32_t lanes : {1, 8, 16, 0}) {
      TClustalEngineSettings settings = SimSettings(set);
      settings.VectorLanes = lanes;
      TClustalEngineHooks hooks;
      hooks.ContinueAfterWarning = [](const std::string&) { return true; };
      TClustalWEngine e(settings, hooks);
      e.SetSeqArray(data.Rows);
      ASSERT_EQ(e.PairAlign(), 1);
      std::vector<double> cells;
      const int32_t n = e.SeqCount();
      for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j < n; ++j)
          cells.push_back(i == j ? 0.0 : e.PairIdentity(i, j) + 1000 * e.DistanceTable()[i][j]);
      if (lanes == 1) {
        onePair = cells;
      } else {
        EXPECT_EQ(cells, onePair) << set.Name << ", lanes " << lanes;
      }
      e.MakeGuideTree();
      ASSERT_EQ(e.MAlign(), n);
      EXPECT_EQ(e.AlignedSequences(), clustalw.Rows) << set.Name << ", lanes " << lanes;
    }
  }
}

// Profile steps on separate branches of the guide tree run side by side:
// one thread and four give the same rows and the same step scores, in the
// same order.
TEST(ClustalEngine, ProfileStepsOnThreadsGiveTheOneThreadResult) {
  for (const TSimSet set : {TSimSet{"dna_60", true, "default"}, TSimSet{"protein_40", false, "default"}}) {
    const auto data = ReadFastaSet(SimFixture(std::string(set.Name) + ".fas"));
    std::vector<std::vector<std::string>> rows;
    std::vector<std::vector<int32_t>> steps;
    for (int32_t threads : {1, 4}) {
      TClustalEngineSettings settings = SimSettings(set);
      settings.NoOfThreads = threads;
      std::vector<int32_t> scores;
      TClustalEngineHooks hooks;
      hooks.ContinueAfterWarning = [](const std::string&) { return true; };
      hooks.ProfileStep = [&](int32_t Seqs, int32_t Score, bool) {
        scores.push_back(Seqs);
        scores.push_back(Score);
      };
      TClustalWEngine e(settings, hooks);
      e.SetSeqArray(data.Rows);
      std::vector<std::string> out;
      std::string err;
      ASSERT_TRUE(e.DoMultipleAlignment(out, err)) << err;
      rows.push_back(out);
      steps.push_back(scores);
    }
    EXPECT_EQ(rows[0], rows[1]) << set.Name;
    EXPECT_EQ(steps[0], steps[1]) << set.Name;
    EXPECT_FALSE(steps[0].empty());
  }
}

// A stop at any moment of a run on four threads (batches of pairs in flight,
// profile steps) ends it as a stop: no result, no error message, and a run
// that gets to the end is whole.
TEST(ClustalEngine, StopAtAnyMomentIsAStop) {
  const auto data = ReadFastaSet(SimFixture("protein_40.fas"));
  for (int32_t k = 0; k < 60; k += 3) {
    SCOPED_TRACE(k);
    std::atomic<int32_t> calls{0};
    TClustalEngineHooks hooks;
    hooks.CheckCancel = [&] { return calls.fetch_add(1) >= k; };
    hooks.ContinueAfterWarning = [](const std::string&) { return true; };
    TClustalEngineSettings settings = ClustalEngineSettingsFrom(TClustalSettings{}, false, 4);
    TClustalWEngine e(settings, hooks);
    e.SetSeqArray(data.Rows);
    std::vector<std::string> out;
    std::string err;
    if (e.DoMultipleAlignment(out, err))
      EXPECT_EQ(out.size(), data.Rows.size());
    else
      EXPECT_EQ(err, "");
  }
}

// Small sets on which our aligner once parted from clustalw 2.1, each for
// one reason (tests/fixtures/alignment/clustal/make_diff_fixtures.sh): the
// guide tree must be clustalw's, split for split, and the alignment its own,
// row for row. Options are clustalw's, as the script ran it.
struct TDiffSet {
  const char* Name;
  bool Dna;
  const char* Options = "";
};

// The engine settings of clustalw's defaults with the options of a set.
TClustalEngineSettings DiffSettings(bool Dna, const std::string& Options) {
  TClustalEngineSettings s = ClustalEngineSettingsFrom(TClustalSettings{}, Dna, 0);
  std::istringstream in(Options);
  for (std::string opt; in >> opt;) {
    const size_t eq = opt.find('=');
    const std::string key = opt.substr(0, eq), val = eq == std::string::npos ? "" : opt.substr(eq + 1);
    const auto series = [&] {
      if (val == "BLOSUM") return TProteinMatrix::blosum;
      if (val == "PAM") return TProteinMatrix::pam;
      return val == "ID" ? TProteinMatrix::identity : TProteinMatrix::gonnet;
    };
    if (key == "-ENDGAPS")
      s.CountEndGaps = true;
    else if (key == "-NEGATIVE")
      s.KeepNegativeScores = true;
    else if (key == "-MATRIX")
      s.ProteinSeries = series();
    else if (key == "-PWMATRIX")
      s.PairwiseProteinSeries = series();
    else if (key == "-GAPOPEN")
      (Dna ? s.MultipleDNAGapOpening : s.MultipleProteinGapOpening) = std::stod(val);
    else if (key == "-GAPEXT")
      (Dna ? s.MultipleDNAGapExtension : s.MultipleProteinGapExtension) = std::stod(val);
    else if (key == "-PWGAPOPEN")
      (Dna ? s.PairwiseDNAGapOpening : s.PairwiseProteinGapOpening) = std::stod(val);
    else if (key == "-PWGAPEXT")
      (Dna ? s.PairwiseDNAGapExtension : s.PairwiseProteinGapExtension) = std::stod(val);
    else if (key == "-PWDNAMATRIX")
      s.PairwiseNucleotideMatrix = val == "CLUSTALW" ? TDNAMatrix::clustalw : TDNAMatrix::iub;
    else if (key == "-DNAMATRIX")
      s.NucleotideMatrix = val == "CLUSTALW" ? TDNAMatrix::clustalw : TDNAMatrix::iub;
    else if (key == "-TRANSWEIGHT")
      s.TransitionWeight = std::stod(val);
    else if (key == "-MAXDIV")
      s.DelayIdentity = std::stoi(val);
    else
      ADD_FAILURE() << "option " << opt << " not known to the test";
  }
  return s;
}

class ClustalDiffSet : public ::testing::TestWithParam<TDiffSet> {};

TEST_P(ClustalDiffSet, AlignsAsClustalw) {
  const TDiffSet set = GetParam();
  const std::string name = std::string("diff/") + set.Name;
  const auto data = ReadFastaSet(ClustalFixture(name + ".fas"));
  TClustalEngineHooks hooks;
  hooks.ContinueAfterWarning = [](const std::string&) { return true; };
  TClustalWEngine e(DiffSettings(set.Dna, set.Options), hooks);
  e.SetSeqArray(data.Rows);
  ASSERT_EQ(e.PairAlign(), 1);
  e.MakeGuideTree();
  ASSERT_NO_FATAL_FAILURE(ExpectGuideTreeSplits(e, name, data.Names, false));
  ASSERT_EQ(e.MAlign(), static_cast<int32_t>(data.Rows.size()));
  EXPECT_EQ(e.AlignedSequences(), ReadFastaSet(ClustalFixture(name + ".clustalw.fas")).Rows);
}

// The pairwise stage's scaled gap values, worked out by hand as clustalw 2.1
// reaches them (each product rounded to single precision before the next;
// the double reading in brackets, where it differs). IUB: 12.33 is
// 12.3299999, doubled 24.6599998, x 100 = 2465.99998, which rounds to 2466
// in single precision (2465); 38.51 gives 7701.99951 (7701 either way);
// 0.29 x 100 = 29.0000000 (28.9999996 in double: 28); 0.53 x 100 =
// 52.9999962 (53.0000000000000071: 53). The CLUSTALW matrix multiplies by
// 0.6667 and 0.751 in single precision: 49.97 gives 6663 (6662), and 99.91
// 13321, not the 13322 of 0.6667 x 100 taken first. Protein extensions
// alike (BLOSUM x 100, Gonnet x 10); under the identity matrix, with no
// mismatch cost, the opening (10 + ln 100) x 100 = 1460.517 is truncated
// before it is doubled: 2920 (2921).
TEST(ClustalEngine, PairwiseGapValuesAsClustalwScalesThem) {
  struct TCase {
    bool Dna;
    TDNAMatrix DnaMatrix;
    TProteinMatrix Protein;
    double Open, Ext;
    int32_t WantOpen, WantExt;
  };
  const TCase cases[] = {
      {true, TDNAMatrix::iub, TProteinMatrix::gonnet, 12.33, 0.13, 2466, 13},
      {true, TDNAMatrix::iub, TProteinMatrix::gonnet, 38.51, 0.29, 7701, 29},
      {true, TDNAMatrix::iub, TProteinMatrix::gonnet, 15, 0.53, 3000, 52},
      {true, TDNAMatrix::iub, TProteinMatrix::gonnet, 15, 6.66, 3000, 666},
      {true, TDNAMatrix::clustalw, TProteinMatrix::gonnet, 49.97, 0.13, 6663, 9},
      {true, TDNAMatrix::clustalw, TProteinMatrix::gonnet, 99.91, 6.66, 13321, 500},
      {false, TDNAMatrix::iub, TProteinMatrix::blosum, 10, 0.29, -1, 29},
      {false, TDNAMatrix::iub, TProteinMatrix::pam, 10, 0.53, -1, 52},
      {false, TDNAMatrix::iub, TProteinMatrix::gonnet, 10, 0.29, -1, 2},
      {false, TDNAMatrix::iub, TProteinMatrix::identity, 10, 0.53, 2920, 52},
      {false, TDNAMatrix::iub, TProteinMatrix::identity, 16.31, 1.15, 4182, 115},
  };
  for (const TCase& c : cases) {
    TClustalEngineSettings s = ClustalEngineSettingsFrom(TClustalSettings{}, c.Dna, 0);
    s.PairwiseNucleotideMatrix = c.DnaMatrix;
    s.PairwiseProteinSeries = c.Protein;
    (c.Dna ? s.PairwiseDNAGapOpening : s.PairwiseProteinGapOpening) = c.Open;
    (c.Dna ? s.PairwiseDNAGapExtension : s.PairwiseProteinGapExtension) = c.Ext;
    int32_t open = 0, ext = 0;
    ASSERT_TRUE(ClustalPairGapPenalties(s, 100, 120, open, ext));
    if (c.WantOpen >= 0) {
      EXPECT_EQ(open, c.WantOpen) << c.Open << " / " << c.Ext;
    }
    EXPECT_EQ(ext, c.WantExt) << c.Open << " / " << c.Ext;
  }
}

// The transition score of a weight, as clustalw 2.1 scores it under either
// nucleotide matrix and in both stages (found by giving it a weight and
// the values 1e-7 or 1e-5 on each side, on cuts whose rows part between
// those two): the product with the match score in single precision,
// truncated. With a match of 1000 (the pairwise stage; the profile stage
// under CLUSTALW, or under IUB with negative scores kept) 0.251, 0.253,
// 0.502, 0.506 and 0.511 fall just short of the whole number (250, 252, 501,
// 505, 510; double gives 251 ...), and 0.03 lands on 30 (29 with the weight
// alone in single precision, the product in double). The profile stage
// under IUB lifts the negative scores, so its match is 1900: 0.13, 0.26,
// 0.52 and 0.53 give 246, 493, 987, 1006 (double 247, 494, 988, 1007), 0.01
// gives 19 (18 with the weight alone in single precision), 0.251 gives 476
// either way.
TEST(ClustalEngine, TransitionScoresAsClustalwTakesTheWeight) {
  const struct {
    double Weight;
    int32_t Match, Want;
  } cases[] = {
      {0.251, 1000, 250}, {0.253, 1000, 252}, {0.502, 1000, 501}, {0.506, 1000, 505}, {0.511, 1000, 510},
      {0.25, 1000, 250},  {0.9, 1000, 900},   {0.5, 1000, 500},   {1, 1000, 1000},    {0, 1000, 0},
      {0.03, 1000, 30},   {0.13, 1900, 246},  {0.26, 1900, 493},  {0.52, 1900, 987},  {0.53, 1900, 1006},
      {0.01, 1900, 19},   {0.251, 1900, 476}, {0.5, 1900, 950},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ClustalTransitionScore(c.Weight, c.Match), c.Want) << c.Weight << " x " << c.Match;
}

INSTANTIATE_TEST_SUITE_P(
    Differences, ClustalDiffSet,
    ::testing::Values(
        TDiffSet{"unequal_lengths", false}, TDiffSet{"last_four_tie", false}, TDiffSet{"identical_rows", true},
        TDiffSet{"root_reach", false}, TDiffSet{"rerooted_order", true}, TDiffSet{"top_moves", true},
        TDiffSet{"n_against_c", true}, TDiffSet{"end_gaps", true, "-ENDGAPS"}, TDiffSet{"third_top", true},
        TDiffSet{"mean_identity", false}, TDiffSet{"gap_run_extension", true}, TDiffSet{"all_delayed", true},
        TDiffSet{"short_lengths", false}, TDiffSet{"written_lengths", true}, TDiffSet{"divergent_weights", false},
        TDiffSet{"identity_35", false}, TDiffSet{"identity_30", false, "-MATRIX=BLOSUM"},
        TDiffSet{"extension_665", true}, TDiffSet{"extension_665_open12", true, "-GAPOPEN=12"},
        TDiffSet{"negative_gonnet", false, "-NEGATIVE"}, TDiffSet{"delayed_tie", false, "-MAXDIV=100"},
        TDiffSet{"pairwise_open_single", true, "-PWGAPOPEN=38.51"},
        TDiffSet{"pairwise_open_12_33", true, "-PWGAPOPEN=12.33 -PWGAPEXT=0.13"},
        TDiffSet{"pairwise_ext_single", true, "-PWGAPEXT=0.29"},
        TDiffSet{"pairwise_ext_blosum", false, "-PWMATRIX=BLOSUM -PWGAPEXT=0.29"},
        TDiffSet{"pairwise_open_id_even", false, "-PWMATRIX=ID -PWGAPOPEN=16.31 -PWGAPEXT=1.15"},
        TDiffSet{"pairwise_open_clustalw_matrix", true, "-PWDNAMATRIX=CLUSTALW -PWGAPOPEN=49.97 -PWGAPEXT=4.49"},
        TDiffSet{"profile_single", true, "-GAPOPEN=2"}, TDiffSet{"residue_open_single", false},
        TDiffSet{"transition_profile_single", true, "-DNAMATRIX=CLUSTALW -TRANSWEIGHT=0.253"},
        TDiffSet{"transition_pairwise_iub", true, "-TRANSWEIGHT=0.511"},
        TDiffSet{"transition_profile_iub", true, "-TRANSWEIGHT=0.13"},
        TDiffSet{"transition_profile_iub_negative", true, "-NEGATIVE -TRANSWEIGHT=0.511"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

INSTANTIATE_TEST_SUITE_P(
    Simulated, ClustalSimulatedSet,
    ::testing::Values(TSimSet{"dna_60", true, "default"}, TSimSet{"dna_60", true, "noweights"},
                      TSimSet{"dna_100", true, "default"}, TSimSet{"dna_100", true, "noweights"},
                      TSimSet{"protein_40", false, "default"}, TSimSet{"protein_40", false, "nopgap"},
                      TSimSet{"protein_40", false, "noweights"}, TSimSet{"protein_80", false, "default"},
                      TSimSet{"protein_80", false, "nopgap"}, TSimSet{"protein_80", false, "noweights"},
                      TSimSet{"protein_200", false, "default"}, TSimSet{"protein_200", false, "nopgap"},
                      TSimSet{"protein_200", false, "noweights"}),
    [](const auto& Info) { return std::string(Info.param.Name) + "_" + Info.param.Variant; });

INSTANTIATE_TEST_SUITE_P(PublicSets, ClustalCheckSet,
                         ::testing::Values(TCheckSet{"woodmouse", true}, TCheckSet{"laurasiatherian", true},
                                           TCheckSet{"yeast", true}, TCheckSet{"chloroplast", false},
                                           TCheckSet{"simprotein", false}, TCheckSet{"simdna", true}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
}  // namespace zova
