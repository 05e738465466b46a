// A bootstrap replicate searched on its distinct drawn columns with their
// summed weights is the same replicate as every column under its site table,
// and as the resample written out (each column as often as it was drawn):
// on a small alignment with gaps and missing data in several taxa, the three
// forms give the same site counts, starting values, start trees, search
// filter and log likelihood on a fixed tree. And a whole bootstrap of that
// alignment gives the same supports on one thread and on several.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "common/site_configs.h"
#include "common/string_list.h"
#include "likelihood/gtr_model.h"
#include "likelihood/hky_model.h"
#include "likelihood/likelihood_tree.h"
#include "likelihood/model_info.h"
#include "likelihood/tn93_model.h"
#include "mlanalysis/boot_fixtures.h"
#include "mlanalysis/ml_tree_analyzer.h"
#include "mlanalysis/subsample_upsample.h"
#include "trees/splits.h"
#include "trees/tree_data.h"

namespace zova::test {
namespace {

// How often each of the 48 sites of gappy8.fasta was drawn (48 draws): 18
// sites not at all (among them the gaps at 4, 6-7, 12, 32-33, 41-44, 47-48
// and the missing data at 2, 11, 22, 26), 13 more than once; of the sites
// that some sequence lacks, 1, 5, 21, 31, 45 and 46 are drawn once each.
const PArrayOfInt CompressionTable = {0, 1, 0, 2, 0, 1, 0, 0, 2, 1, 3, 0, 0, 1, 1, 2, 1, 2, 2, 1, 1, 1, 0, 1, 3,
                                      1, 0, 2, 1, 1, 2, 1, 0, 0, 1, 0, 3, 3, 0, 2, 3, 0, 0, 0, 0, 1, 1, 0, 0};

// One form of the replicate: sequences and the weight of each of their columns.
struct TCompressionForm {
  std::string Name;
  std::unique_ptr<TStringList> Seqs;
  PArrayOfInt Weights;
};

std::vector<TCompressionForm> CompressionForms(const TStringList& Seqs, const PArrayOfInt& Table) {
  const int32_t L = static_cast<int32_t>(Seqs[0].size());
  const int32_t Draws = std::accumulate(Table.begin(), Table.end(), 0);
  std::vector<TCompressionForm> Forms;
  // The resample itself: no column left out, each as often as drawn.
  Forms.push_back({"written out", ExpandBootAlignmentToFullSeqData(Table, L, Draws, Seqs),
                   PArrayOfInt(static_cast<size_t>(Draws) + 1, 1)});
  Forms.back().Weights[0] = 0;
  Forms.push_back({"full under the table", std::make_unique<TStringList>(Seqs), Table});
  const std::vector<std::string> Columns = AlignmentColumns(Seqs);
  PArrayOfInt Weights;
  std::unique_ptr<TStringList> Distinct = DistinctWeightedColumns(Columns, FirstEqualColumns(Columns), Table, Weights);
  Forms.push_back({"distinct weighted columns", std::move(Distinct), Weights});
  return Forms;
}

struct TCompressionData {
  TStringList Names, Seqs;
  TCompressionData() { ReadBootFasta("mlanalysis/gappy8.fasta", Names, Seqs); }
};

// A fixed tree of the eight taxa with lengths all above 0 (a length of 0
// between taxa that differ at a column drawn 0 times is lengthened by the
// likelihood tree only when that column is stored).
std::unique_ptr<TTreeData> CompressionFixedTree() {
  auto T = std::make_unique<TTreeData>(8, true, false, false);
  const int32_t Nodes[7][2] = {{0, 1}, {8, 2}, {3, 4}, {10, 5}, {6, 7}, {9, 11}, {12, 13}};
  for (int32_t k = 0; k < 7; ++k) T->SetNode(k, Nodes[k][0], Nodes[k][1]);
  for (int32_t i = 0; i < T->NumBranches(); ++i) T->SetBLen(i, 0.03 + 0.01 * (i % 5));
  return T;
}

using TCompressionModelMaker = std::function<std::unique_ptr<TGammaRateVariationModel>()>;

const std::vector<std::pair<std::string, TCompressionModelMaker>>& CompressionModels() {
  static const std::vector<std::pair<std::string, TCompressionModelMaker>> Models = {
      {"HKY+G4+I", [] { return std::make_unique<THKYModel>(0.5L, true, 4); }},
      {"TN93+G4+I", [] { return std::make_unique<TTN93Model>(0.5L, true, 4); }},
      {"GTR+G4", [] { return std::make_unique<TGTRModel>(0.5L, false, 4); }},
  };
  return Models;
}

void ExpectSameCompressionInfo(const TModelInfo& A, const TModelInfo& B, const std::string& Where) {
  SCOPED_TRACE(Where);
  EXPECT_NEAR(A.Gamma, B.Gamma, 1e-10 * std::fabs(A.Gamma));
  EXPECT_NEAR(A.Invar, B.Invar, 1e-12);
  EXPECT_NEAR(A.R, B.R, 1e-10 * std::fabs(A.R));
  for (size_t k = 0; k < 4; ++k) EXPECT_NEAR(A.Freq[k], B.Freq[k], 1e-13) << "frequency " << k;
  for (size_t i = 0; i < 4; ++i)
    for (size_t j = 0; j < 4; ++j) EXPECT_NEAR(A.Matrix[i][j], B.Matrix[i][j], 1e-10) << i << "," << j;
  EXPECT_EQ(A.NoOfCommonSites, B.NoOfCommonSites);
  EXPECT_EQ(A.NoOfInvarSites, B.NoOfInvarSites);
  EXPECT_EQ(A.NoOfGapSites, B.NoOfGapSites);
  EXPECT_EQ(A.SiteCoverage, B.SiteCoverage);
}

TEST(MLBootstrapCompression, TheThreeFormsGiveTheSameCountsStartingValuesAndLogLikelihood) {
  TCompressionData Data;
  ASSERT_EQ(Data.Seqs[0].size() + 1, CompressionTable.size());
  std::vector<TCompressionForm> Forms = CompressionForms(Data.Seqs, CompressionTable);
  ASSERT_EQ((*Forms[2].Seqs)[0].size(), 23u) << "30 sites drawn, 7 of them a column drawn before";
  const std::unique_ptr<TTreeData> Tree = CompressionFixedTree();
  for (const auto& [Name, Make] : CompressionModels()) {
    SCOPED_TRACE(Name);
    struct TCompressionResult {
      int32_t Optimum, Effective;
      double Rate;
      int64_t Sites, Samples;
      TModelInfo Info;
      long double LnL;
    };
    std::vector<TCompressionResult> R;
    for (TCompressionForm& F : Forms) {
      std::unique_ptr<TGammaRateVariationModel> M = Make();
      M->SetBootTable(&F.Weights);
      M->SetParamsFromSeqs(*F.Seqs);
      TCompressionResult x{};
      x.Optimum = M->OptimumSiteCoverage(*F.Seqs);
      x.Effective = M->EffectiveNoOfSites(*F.Seqs);
      x.Rate = M->SeqCoverageRate(*F.Seqs);
      x.Sites = M->NoOfWeightedSites();
      x.Samples = M->NoOfSamples();
      M->GetInfo(&x.Info);
      TMLTree T(*F.Seqs, *Tree, *M);
      EXPECT_EQ(T.OrigNoOfSites, 48) << F.Name;
      T.Initialize(false, true);
      x.LnL = T.LogLikelihood();
      R.push_back(x);
    }
    // Hand count on the resample: 42 of its 48 sites are covered by all
    // eight sequences, so the best coverage is 8 (8 x 42 > 7 x 47); counted
    // by columns of the full alignment, 26 of 48 are, and it was 7 with 47
    // effective sites.
    EXPECT_EQ(R[0].Sites, 48);
    EXPECT_EQ(R[0].Optimum, 8);
    EXPECT_EQ(R[0].Effective, 42);
    EXPECT_DOUBLE_EQ(R[0].Rate, 1.0);
    for (size_t f = 1; f < Forms.size(); ++f) {
      const std::string& Where = Forms[f].Name;
      EXPECT_EQ(R[f].Optimum, R[0].Optimum) << Where;
      EXPECT_EQ(R[f].Effective, R[0].Effective) << Where;
      EXPECT_DOUBLE_EQ(R[f].Rate, R[0].Rate) << Where;
      EXPECT_EQ(R[f].Sites, R[0].Sites) << Where;
      EXPECT_EQ(R[f].Samples, R[0].Samples) << Where;
      ExpectSameCompressionInfo(R[f].Info, R[0].Info, Where);
      EXPECT_NEAR(static_cast<double>(R[f].LnL), static_cast<double>(R[0].LnL),
                  1e-10 * std::fabs(static_cast<double>(R[0].LnL)))
          << Where;
    }
  }
}

// The analyzer's own counts of a replicate: informative sites, the
// parsimony and the neighbor-joining start trees (ties broken from the
// analysis's seed), and the search filter of the parsimony tree.
struct TCompressionStart {
  int32_t InfoSites = 0;
  std::unique_ptr<TTreeData> Parsimony, Distance;
  std::vector<double> Filter;
};

TCompressionStart CompressionStartOf(const TCompressionForm& F) {
  TMLTreeAnalyzer A(std::make_unique<TStringList>(*F.Seqs), nullptr, std::make_unique<THKYModel>(0.5L, false, 4));
  A.SetFreqTable(&F.Weights);
  A.Model->SetParamsFromSeqs(*A.Seqs);
  A.SetNoOfThreadsToUse(1);
  TCompressionStart S;
  A.MakeInitialTree(3);
  S.InfoSites = A.GetNoOfInfoSites();
  S.Parsimony = A.InitTree->Clone();
  A.ComputeInitialBLens(1);
  A.ResetSearchFilter();
  S.Filter = A.SearchFilterValues;
  A.MakeInitialTree(0);
  S.Distance = A.InitTree->Clone();
  return S;
}

bool SameCompressionTopology(const TTreeData& A, const TTreeData& B) {
  TPartitionList P(A.NoOfOTUs(), 1, false, false);
  P.Add(A.NodeArray(), 0);
  return P.Compare(B.NodeArray(), nullptr) >= 0;
}

TEST(MLBootstrapCompression, TheThreeFormsGiveTheSameStartTreesAndSearchFilter) {
  TCompressionData Data;
  const std::vector<TCompressionForm> Forms = CompressionForms(Data.Seqs, CompressionTable);
  std::vector<TCompressionStart> S;
  for (const TCompressionForm& F : Forms) S.push_back(CompressionStartOf(F));
  for (size_t f = 1; f < Forms.size(); ++f) {
    SCOPED_TRACE(Forms[f].Name);
    EXPECT_EQ(S[f].InfoSites, S[0].InfoSites);
    EXPECT_TRUE(SameCompressionTopology(*S[f].Parsimony, *S[0].Parsimony));
    EXPECT_DOUBLE_EQ(S[f].Parsimony->GetSBL(), S[0].Parsimony->GetSBL()) << "approximate parsimony lengths";
    EXPECT_TRUE(SameCompressionTopology(*S[f].Distance, *S[0].Distance));
    ASSERT_EQ(S[f].Filter.size(), S[0].Filter.size());
    std::vector<double> A = S[0].Filter, B = S[f].Filter;
    std::sort(A.begin(), A.end());
    std::sort(B.begin(), B.end());
    for (size_t i = 0; i < A.size(); ++i) EXPECT_NEAR(B[i], A[i], 1e-12) << i;
  }
}

// A whole bootstrap of the gappy alignment: the supports follow from the
// seed, whatever the number of threads searching replicates side by side.
TEST(MLBootstrapCompression, APinnedSeedGivesTheSameSupportsOnOneThreadAndOnSeveral) {
  std::vector<std::vector<double>> Supports;
  std::unique_ptr<TTreeData> Reference;
  for (int32_t Threads : {1, 3}) {
    TBootRun Run("mlanalysis/gappy8.fasta", "HKY+G4", 16, Threads, 41, 4);
    ASSERT_TRUE(Run.Success) << Run.Log;
    if (!Reference) Reference = Run.Info.MyOriTreeList->Items(0)->Clone();
    Supports.push_back(Run.Counts(*Reference));
  }
  EXPECT_EQ(Supports[1], Supports[0]);
  EXPECT_GT(*std::max_element(Supports[0].begin(), Supports[0].end()), 0.0);
}

}  // namespace
}  // namespace zova::test
