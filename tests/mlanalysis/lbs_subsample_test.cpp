// Pattern compression and the little-bootstrap subsample engine.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <numeric>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "common/errors.h"
#include "likelihood/hky_model.h"
#include "likelihood/likelihood_tree.h"
#include "likelihood/tree_fixtures.h"
#include "mlanalysis/ml_bootstrap_replicates.h"
#include "mlanalysis/subsample_upsample.h"
#include "trees/tree_data.h"
#include "zova_test_paths.h"

namespace zova {
namespace {

// Column text -> count, from the counts Python's Counter gave
// (tests/fixtures/mlanalysis/lbs/make_patterns.py).
std::map<std::string, int32_t> ReferencePatterns() {
  std::ifstream In(std::string(ZOVA_TEST_DATA_DIR) + "/mlanalysis/lbs/woodmouse_patterns.txt");
  std::map<std::string, int32_t> m;
  int32_t n;
  std::string Col;
  while (In >> n >> Col) m[Col] = n;
  return m;
}

TEST(LbsCompression, WoodmousePatternsMatchCounterOfTheColumns) {
  const test::TAlignment a = test::ReadFasta("woodmouse.fasta");
  std::mt19937 Random(1);
  TSubsampleUpSample Engine(1, Random);
  PArrayOfInt Table;
  const auto Compressed = Engine.CompressDataAndUpdateBootTable(a.Seqs, Table);
  const auto Reference = ReferencePatterns();
  ASSERT_EQ(Reference.size(), 65u);
  ASSERT_EQ(Compressed->Count(), a.Seqs.Count());
  const int32_t k = static_cast<int32_t>((*Compressed)[0].size());
  EXPECT_EQ(k, 65);
  EXPECT_EQ(Engine.NumSubsamplePatterns(), 65);
  EXPECT_EQ(Engine.GetNumSitePatterns(), 65);
  ASSERT_EQ(static_cast<int32_t>(Table.size()), k + 1);
  EXPECT_EQ(Table[0], 0);
  EXPECT_EQ(std::accumulate(Table.begin(), Table.end(), 0), static_cast<int32_t>(a.Seqs[0].size()));
  std::map<std::string, int32_t> Mine;
  for (int32_t j = 0; j < k; ++j) {
    std::string Col;
    for (int32_t i = 0; i < Compressed->Count(); ++i) Col += (*Compressed)[i][static_cast<size_t>(j)];
    Mine[Col] = Table[static_cast<size_t>(j) + 1];
    if (j > 0) EXPECT_GE(Table[static_cast<size_t>(j)], Table[static_cast<size_t>(j) + 1]) << "descending counts";
  }
  EXPECT_EQ(Mine, Reference);
  EXPECT_EQ(Engine.GetSubsampleLength(), k);
}

TEST(LbsCompression, IdenticalSitesAndCaseSensitivity) {
  std::mt19937 Random(1);
  TSubsampleUpSample Engine(0, Random);
  PArrayOfInt Table;
  auto One = Engine.CompressDataAndUpdateBootTable(TStringList{"AAAA", "CCCC"}, Table);
  EXPECT_EQ((*One)[0], "A");
  EXPECT_EQ(Table, (PArrayOfInt{0, 4}));
  // Case matters: a and A are two patterns.
  auto Two = Engine.CompressDataAndUpdateBootTable(TStringList{"aAAa", "CCCC"}, Table);
  EXPECT_EQ((*Two)[0], "aA");  // equal counts: first seen first
  EXPECT_EQ(Table, (PArrayOfInt{0, 2, 2}));
}

TEST(LbsSubsampleEngine, UpsamplingIsAMultinomialOverTheDrawnColumns) {
  const test::TAlignment a = test::ReadFasta("woodmouse.fasta");
  std::mt19937 Random(42);
  TBootstrapSubsampleUpsample Engine(1, Random);
  Engine.BruteForceSubsample(a.Seqs, 0.3, 65);
  const int32_t b = Engine.GetSubsampleLength();
  EXPECT_EQ(b, 290);  // 0.3 x 965 rounded
  EXPECT_GE(Engine.NumSubsamplePatterns(), 20);
  ASSERT_EQ(static_cast<int32_t>(Engine.BootTable().size()), b + 1);
  std::vector<int64_t> Totals(static_cast<size_t>(b) + 1, 0);
  const int32_t Reps = 400;
  for (int32_t r = 0; r < Reps; ++r) {
    Engine.BootstrapUpsample(965);
    const PArrayOfInt& T = Engine.BootTable();
    EXPECT_EQ(T[0], 0);
    EXPECT_EQ(std::accumulate(T.begin(), T.end(), 0), 965);
    for (int32_t j = 1; j <= b; ++j) Totals[static_cast<size_t>(j)] += T[static_cast<size_t>(j)];
  }
  // Each column's expected weight is n / b = 3.33; over 400 tables the mean
  // of every column stays within 5 standard errors (sd sqrt(3.33 x (1 - 1/b)) / sqrt(400)).
  for (int32_t j = 1; j <= b; ++j) EXPECT_NEAR(Totals[static_cast<size_t>(j)] / double(Reps), 965.0 / b, 0.46) << j;
  auto D1 = Engine.GetSubsampleData();
  auto D2 = Engine.GetSubsampleData();
  EXPECT_NE(D1.get(), D2.get());
  EXPECT_EQ(D1->Text(), D2->Text());
  for (int32_t i = 0; i < a.Seqs.Count(); ++i)
    for (int32_t j = 0; j < b; ++j)
      ASSERT_EQ((*D1)[i][static_cast<size_t>(j)],
                a.Seqs[i][static_cast<size_t>(Engine.SubsampleSites()[static_cast<size_t>(j)] - 1)]);
}

// A replicate handed to the likelihood as its distinct weighted columns:
// every drawn column's weight lands on the one kept column equal to it,
// unweighted columns go, and woodmouse's tree under HKY has the same log
// likelihood on both forms (base frequencies from the weights included).
TEST(LbsSubsampleEngine, AReplicateAsWeightedPatternsKeepsEveryWeightAndTheLikelihood) {
  const test::TAlignment a = test::ReadFasta("woodmouse.fasta");
  std::mt19937 Random(7);
  TBootstrapSubsampleUpsample Engine(1, Random);
  Engine.BruteForceSubsample(a.Seqs, 0.5, 65);
  Engine.BootstrapUpsample(965);
  const PArrayOfInt& Table = Engine.BootTable();
  const std::unique_ptr<TStringList> Drawn = Engine.GetSubsampleData();
  std::map<std::string, int32_t> Expected;  // drawn column -> summed weight
  for (size_t j = 0; j + 1 < Table.size(); ++j) {
    if (Table[j + 1] == 0) continue;
    std::string Col;
    for (int32_t i = 0; i < Drawn->Count(); ++i) Col += (*Drawn)[i][j];
    Expected[Col] += Table[j + 1];
  }
  PArrayOfInt Weights;
  const std::unique_ptr<TStringList> Kept = Engine.WeightedPatterns(Table, Weights);
  ASSERT_EQ(Kept->Count(), a.Seqs.Count());
  const size_t m = (*Kept)[0].size();
  ASSERT_EQ(Weights.size(), m + 1);
  EXPECT_EQ(Weights[0], 0);
  EXPECT_LT(m, (*Drawn)[0].size()) << "woodmouse's drawn sites repeat patterns";
  std::map<std::string, int32_t> Got;
  for (size_t k = 0; k < m; ++k) {
    std::string Col;
    for (int32_t i = 0; i < Kept->Count(); ++i) Col += (*Kept)[i][k];
    EXPECT_GT(Weights[k + 1], 0);
    EXPECT_TRUE(Got.emplace(Col, Weights[k + 1]).second) << "column kept twice: " << Col;
  }
  EXPECT_EQ(Got, Expected);

  const std::unique_ptr<TTreeData> Tree = test::ReadTree("woodmouse.nwk", a.Names);
  auto LnL = [&](const TStringList& Seqs, const PArrayOfInt& W) {
    THKYModel Model(0, false, 1);
    Model.SetBootTable(&W);
    Model.SetParamsFromSeqs(Seqs);
    Model.SetParams(8.0L);  // the starting kappa is a moment estimate of its own
    auto T = TMLTree::CreateWithCompressedData(965, Seqs, *Tree, Model);
    T->Initialize(false, true);
    return static_cast<double>(T->ComputeLogLikelihood());
  };
  const double Full = LnL(*Drawn, Table);
  EXPECT_LT(Full, -1000.0);
  EXPECT_NEAR(LnL(*Kept, Weights), Full, 1e-9 * std::fabs(Full));
  EXPECT_THROW(Engine.WeightedPatterns(PArrayOfInt(3, 1), Weights), EZovaError);
}

// A standard bootstrap replicate of the whole alignment as its distinct
// drawn columns: the weights sum to the sites, each kept column is a drawn
// one (none twice, none undrawn), and woodmouse's tree under HKY+G4 has the
// same log likelihood as on the full alignment weighted by the draws.
TEST(LbsSubsampleEngine, AWholeAlignmentReplicateKeepsItsLikelihoodOnItsDistinctDrawnColumns) {
  const test::TAlignment a = test::ReadFasta("woodmouse.fasta");
  const int32_t L = static_cast<int32_t>(a.Seqs[0].size());
  PArrayOfInt Table;
  BootstrapReplicate(Table, L, 2024, 3);
  const std::vector<std::string> Columns = AlignmentColumns(a.Seqs);
  ASSERT_EQ(Columns.size(), static_cast<size_t>(L));
  std::map<std::string, int32_t> Expected;  // drawn column -> its draws
  for (int32_t c = 1; c <= L; ++c) {
    std::string Col;
    for (int32_t i = 0; i < a.Seqs.Count(); ++i) Col += a.Seqs[i][static_cast<size_t>(c - 1)];
    EXPECT_EQ(Columns[static_cast<size_t>(c - 1)], Col);
    if (Table[static_cast<size_t>(c)] > 0) Expected[Col] += Table[static_cast<size_t>(c)];
  }
  PArrayOfInt Weights;
  const std::unique_ptr<TStringList> Kept =
      DistinctWeightedColumns(Columns, FirstEqualColumns(Columns), Table, Weights);
  const size_t m = (*Kept)[0].size();
  ASSERT_EQ(Weights.size(), m + 1);
  std::map<std::string, int32_t> Got;
  for (size_t k = 0; k < m; ++k) {
    std::string Col;
    for (int32_t i = 0; i < Kept->Count(); ++i) Col += (*Kept)[i][k];
    EXPECT_TRUE(Got.emplace(Col, Weights[k + 1]).second) << "column kept twice: " << Col;
  }
  EXPECT_EQ(Got, Expected);
  EXPECT_EQ(std::accumulate(Weights.begin(), Weights.end(), 0), L);
  EXPECT_LT(2 * m, static_cast<size_t>(L)) << "woodmouse's resample repeats most columns";

  // One set of parameters for both forms: the starting values a model takes
  // from its sequences count columns, not weights, so on gappy data (the
  // site-coverage threshold is 15 on the full alignment, 14 on the distinct
  // columns) they differ between the two forms.
  const std::unique_ptr<TTreeData> Tree = test::ReadTree("woodmouse.nwk", a.Names);
  THKYModel FullModel(0.5L, false, 4);
  FullModel.SetBootTable(&Table);
  FullModel.SetParamsFromSeqs(a.Seqs);
  FullModel.SetParams(8.0L);
  THKYModel KeptModel(0.5L, false, 4);
  KeptModel.Assign(FullModel);
  KeptModel.SetBootTable(&Weights);
  TMLTree FullTree(a.Seqs, *Tree, FullModel);
  FullTree.Initialize(false, true);
  const double Full = static_cast<double>(FullTree.ComputeLogLikelihood());
  EXPECT_LT(Full, -1000.0);
  const std::unique_ptr<TMLTree> KeptTree = TMLTree::CreateWithCompressedData(L, *Kept, *Tree, KeptModel);
  KeptTree->Initialize(false, true);
  EXPECT_NEAR(static_cast<double>(KeptTree->ComputeLogLikelihood()), Full, 1e-9 * std::fabs(Full));

  TStringList Ragged;
  for (int32_t i = 0; i < a.Seqs.Count(); ++i) Ragged.Add(i == 1 ? a.Seqs[i].substr(1) : a.Seqs[i]);
  EXPECT_THROW(AlignmentColumns(Ragged), EZovaError);
}

TEST(LbsSubsampleEngine, CoverageReportColumns) {
  const TStringList Names{"a", "longname"};
  TStringList R = GenerateSitePatternCoveragesReport(Names, {120, 7}, 120, "");
  ASSERT_EQ(R.Count(), 5);
  EXPECT_EQ(R[0], "A total of 120 unique site patterns were found in the multiple sequence alignment");
  EXPECT_EQ(R[2], "");
  EXPECT_EQ(R[3], "Seq #1        a: 120/120 = 100.00%");
  EXPECT_EQ(R[4], "Seq #2 longname:   7/120 =   5.83%");
  TStringList H = GenerateSitePatternCoveragesReport(Names, {120, 7}, 120, "Head");
  ASSERT_EQ(H.Count(), 7);
  EXPECT_EQ(H[0], "Head");
  EXPECT_EQ(H[1], "");
}

}  // namespace
}  // namespace zova

namespace zova {
namespace {

// The exact count that a hash collision falls back on finds what the hash finds.
class TPatternCounter : public TSubsampleUpSample {
 public:
  using TSubsampleUpSample::TSubsampleUpSample;
  std::vector<int32_t> ByHash(const TStringList& s) {
    EXPECT_TRUE(CountPatternsByHash(s));
    return PatternCounts();
  }
  std::vector<int32_t> Exactly(const TStringList& s) {
    CountPatternsExactly(s);
    return PatternCounts();
  }
};

TEST(LbsCompression, ExactFallbackCountsTheSame) {
  const test::TAlignment a = test::ReadFasta("woodmouse.fasta");
  std::mt19937 Random(1);
  TPatternCounter H(0, Random), E(0, Random);
  EXPECT_EQ(H.ByHash(a.Seqs), E.Exactly(a.Seqs));
}

}  // namespace
}  // namespace zova
