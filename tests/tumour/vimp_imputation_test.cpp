// The VIMP steps on a fixed tree: clones by new mutations on branches,
// clone averaging, writing imputed calls back, and the results table.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "common/string_list.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"
#include "tumour/vimp_imputation.h"

namespace zova {
namespace {

const std::vector<std::string> Cells = {"TTAAAA", "TTAAAA", "AATTAA", "AATTTA", "AATTTA"};
const std::vector<std::string> CellNames = {"c1", "c2", "c3", "c4", "c5"};

// The tree (normal,((c1,c2),(c3,(c4,c5)))) with each internal node's
// sequence the variants all its cells share.
struct TFixedTree {
  TTreeList List;
  TAncestralSeqArray AncSeqs;
  std::vector<std::set<int32_t>> Below;  // cells below each internal node
};

void MakeTree(const TVimpImputation& Data, TFixedTree& t) {
  TStringList names;
  for (const auto& n : Data.Names) names.Add(n);
  EXPECT_TRUE(t.List.ImportFromNewick("(normal,((c1,c2),(c3,(c4,c5))));", &names));
  const TTreeData& tree = *t.List[0];
  const int32_t n = tree.NoOfOTUs();
  std::vector<std::set<int32_t>> below(2 * n - 1);
  for (int32_t i = 0; i < n; ++i) below[i] = {i};
  for (bool changed = true; changed;) {
    changed = false;
    for (int32_t i = 0; i < n - 1; ++i) {
      std::set<int32_t> s = below[tree.GetNode(i).des1];
      s.insert(below[tree.GetNode(i).des2].begin(), below[tree.GetNode(i).des2].end());
      if (s != below[n + i]) below[n + i] = s, changed = true;
    }
  }
  for (int32_t i = 0; i < n - 1; ++i) {
    std::string seq(6, 'T');
    for (int32_t c : below[n + i])
      for (size_t j = 0; j < 6; ++j)
        if (Data.Seqs[c][j] != 'T') seq[j] = 'A';
    t.AncSeqs.push_back({n + i, seq});
    t.Below.push_back(below[n + i]);
  }
}

std::set<std::set<int32_t>> NonEmptyClones(const std::vector<TVimpCLone>& Clones) {
  std::set<std::set<int32_t>> result;
  for (const auto& c : Clones)
    if (c.NumCells() > 0) result.insert(std::set<int32_t>(c.Descendents.begin(), c.Descendents.end()));
  return result;
}

TEST(VimpImputation, ClonesFollowTheNewMutationsOnBranches) {
  struct {
    double Cutoff;
    std::set<std::set<int32_t>> Expected;
  } cases[] = {
      // Every node with a new mutation founds a clone; the normal sequence stays at the root.
      {0.0, {{0, 1}, {2}, {3, 4}, {5}}},
      // The (c4,c5) branch carries one new mutation, not above 1.5.
      {1.5, {{0, 1}, {2, 3, 4}, {5}}},
      {100.0, {{0, 1, 2, 3, 4, 5}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Cutoff);
    TVimpImputation data(Cells, CellNames, c.Cutoff);
    ASSERT_EQ(data.Seqs.back(), "AAAAAA");
    TFixedTree tree;
    MakeTree(data, tree);
    const auto clones = data.FindClones(*tree.List[0], tree.AncSeqs);
    EXPECT_EQ(NonEmptyClones(clones), c.Expected);
    size_t cells = 0;
    for (const auto& clone : clones) cells += clone.Descendents.size();
    EXPECT_EQ(cells, 6u);  // every cell in exactly one clone
  }
}

TEST(VimpImputation, ClonesShareTheirAveragedCallsAndTheDataFollows) {
  TVimpImputation data({"Ta?", "TA?", "AAT"}, {"c1", "c2", "c3"}, 0.0);
  // Cell 0 leans to A at site 0 (0.6), cell 1 strongly to T (0.9): the average is T.
  const double probsA[3][3] = {{0.6, 0.8, 0.9}, {0.1, 0.8, 0.2}, {0.5, 0.5, 0.5}};
  for (size_t cell = 0; cell < 3; ++cell)
    for (size_t site = 0; site < 3; ++site) {
      const double a = probsA[cell][site];
      data.SnvInfos[cell][site].UpdatePosteriorProbabilities({{"A", a}, {"C", 0}, {"G", 0}, {"T", 1 - a}}, true);
    }
  TVimpCLone clone;
  clone.AddDescendent(0);
  clone.AddDescendent(1);
  data.UpdateCellClones({clone});
  EXPECT_EQ(data.SnvInfos[0][0].FinalSnvType, vstMutant);  // averaged 0.35 A: T
  EXPECT_NEAR(data.SnvInfos[0][0].PosteriorProbabilities[3].Prob, 0.65, 1e-12);
  // Site 2 had no call in either cell: not averaged, cell 1 keeps its own A (0.2).
  EXPECT_NEAR(data.SnvInfos[1][2].PosteriorProbabilities[0].Prob, 0.2, 1e-12);
  data.ImputeData();
  EXPECT_EQ(data.Seqs[0], "TaA");   // lower-case a whose call stays A is left; ? became A (0.9)
  EXPECT_EQ(data.Seqs[1], "TAT");   // the missing call became T (0.8 >= 0.7)
  EXPECT_EQ(data.SnvInfos[1][2].ImputationTypeToString(), "MB");
  EXPECT_EQ(data.Seqs[2], "AAT");   // cell 2 at 0.5 everywhere: below the cut-off, unchanged

  const auto table = data.ResultsTable();
  EXPECT_EQ(table[0][0], "Imputed Data for 3 cell sequences");
  EXPECT_EQ(table[1], (std::vector<std::string>{"", "", "site-1", "site-2", "site-3"}));
  EXPECT_EQ(table[2], (std::vector<std::string>{"c1", "orig type", "mutant", "wild", "?"}));
  EXPECT_EQ(table[4][2], "3.500e-01");
  EXPECT_EQ(table[6][4], "MB");
  EXPECT_EQ(table.size(), 2 + 15 + 2 + 4u);  // normal sequence left out
  EXPECT_EQ(table.back()[1], "- = No Change");
  EXPECT_THROW(TVimpImputation({"AT", "A"}, {"x", "y"}, 0), std::exception);
}

}  // namespace
}  // namespace zova
