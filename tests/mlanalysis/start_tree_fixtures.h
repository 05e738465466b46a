#pragma once
// Fixtures of the start-tree tests: the neighbor-joining and BioNJ trees that
// ape builds from p-distances (tests/fixtures/mlanalysis/start_trees.txt, made
// by make_start_trees.R from the likelihood fixtures' alignments), small
// hand-made alignments, and a nucleotide model whose coverage rule is the
// analysis's (parameters taken from the sequences).

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/string_list.h"
#include "distance_trees/dtrees_test_support.h"
#include "likelihood/aa_empirical_model.h"
#include "likelihood/tn93_model.h"
#include "likelihood/tree_fixtures.h"
#include "mlanalysis/ml_tree_analyzer.h"

namespace zova::mlinit_test {

using dtrees_test::TSplitLengths;

struct TStartTreeCase {
  std::string Name;
  // "complete" (sites with missing data left out for every pair, as a model
  // fitted to the data does), "pairwise" (left out per pair) or "protein".
  std::string Distance;
  test::TAlignment Data;  // the first NoOfTaxa sequences of the fixture alignment
  TSplitLengths NJ, BioNJ;
  int32_t Parsimony = 0;  // length of the most parsimonious tree (nucleotide cases)
};

// The cases of one distance kind.
inline std::vector<TStartTreeCase> LoadStartTreeCases(const std::string& Distance) {
  std::ifstream In(std::string(ZOVA_TEST_DATA_DIR) + "/mlanalysis/start_trees.txt");
  EXPECT_TRUE(In.good());
  std::vector<TStartTreeCase> Cases;
  std::string Word;
  while (In >> Word) {
    if (Word == "case") {
      TStartTreeCase c;
      std::string File;
      int32_t n = 0;
      In >> c.Name >> File >> n >> c.Distance;
      const test::TAlignment All = test::ReadFasta(File);
      for (int32_t i = 0; i < n; ++i) {
        c.Data.Names.Add(All.Names[i]);
        c.Data.Seqs.Add(All.Seqs[i]);
      }
      Cases.push_back(std::move(c));
    } else if (Cases.empty()) {
      continue;
    } else if (Word == "nj" || Word == "bionj") {
      int32_t k = 0;
      In >> k;
      (Word == "nj" ? Cases.back().NJ : Cases.back().BioNJ) = dtrees_test::ReadSplits(In, k);
    } else if (Word == "parsimony") {
      In >> Cases.back().Parsimony;
    }
  }
  std::erase_if(Cases, [&](const TStartTreeCase& c) { return c.Distance != Distance; });
  return Cases;
}

// The splits of a tree without their lengths.
inline std::vector<std::string> SplitNames(const TSplitLengths& Splits) {
  std::vector<std::string> Out;
  for (const auto& [s, len] : Splits) Out.push_back(s);
  return Out;
}

// A nucleotide model with its parameters (and so its site-coverage rule) taken from Seqs.
inline std::unique_ptr<TGammaRateVariationModel> FittedTN93(const TStringList& Seqs) {
  auto M = std::make_unique<TTN93Model>(0.0L, false, 1);
  M->SetParamsFromSeqs(Seqs);
  return M;
}

// An analyzer over a copy of Seqs without a tree (unless given) and with a
// fitted TN93 model (JTT for Protein), on two threads.
inline std::unique_ptr<TMLTreeAnalyzer> MakeAnalyzer(const TStringList& Seqs, std::unique_ptr<TTreeData> Tree = nullptr,
                                                     bool Protein = false) {
  std::unique_ptr<TGammaRateVariationModel> Model;
  if (Protein) {
    Model = std::make_unique<TJTTModel>(0.0L, false, false, 1);
    Model->SetParamsFromSeqs(Seqs);
  } else {
    Model = FittedTN93(Seqs);
  }
  auto A = std::make_unique<TMLTreeAnalyzer>(std::make_unique<TStringList>(Seqs), std::move(Tree), std::move(Model));
  A->SetNoOfThreadsToUse(2);
  return A;
}

// Sequences made of site columns: column c of Pattern gives each taxon's base.
// Repeats each pattern Copies[k] times.
inline TStringList ColumnAlignment(const std::vector<std::string>& Patterns, const std::vector<int32_t>& Copies) {
  const size_t n = Patterns.front().size();
  std::vector<std::string> Rows(n);
  for (size_t k = 0; k < Patterns.size(); ++k)
    for (int32_t c = 0; c < Copies[k]; ++c)
      for (size_t t = 0; t < n; ++t) Rows[t] += Patterns[k][t];
  return TStringList(Rows);
}

// A tree over four taxa whose root joins the pairs (a, b) and (c, d).
inline std::unique_ptr<TTreeData> Quartet(int32_t a, int32_t b, int32_t c, int32_t d) {
  auto T = std::make_unique<TTreeData>(4, true, false, false);
  T->SetNode(0, a, b);
  T->SetNode(1, c, d);
  T->SetNode(2, 4, 5);
  return T;
}

}  // namespace zova::mlinit_test
