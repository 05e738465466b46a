// The likelihood side of the VIMP run against outside references
// (tests/fixtures/tumour/vimp/make_vimp_*): on a fixed tree under JC every
// cell's state probabilities at every site (the tip predicted from the rest
// of the tree) are phangorn's marginal reconstruction, and the log
// likelihood phangorn's; fitted branch lengths give IQ-TREE 2's
// log likelihood; and a whole run's final tree scores as IQ-TREE 2 scores
// it (run live when iqtree2 is installed).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "common/string_list.h"
#include "likelihood/jc_model.h"
#include "likelihood/likelihood_tree.h"
#include "mlanalysis/ml_tree_analyzer.h"
#include "platform/child_process.h"
#include "scratch_dir.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"
#include "tumour/vimp_run.h"
#include "vimp_test_support.h"
#include "zova_test_paths.h"

namespace zova {
namespace {

std::string Fixture(const std::string& Name) { return std::string(ZOVA_TEST_DATA_DIR) + "/tumour/vimp/" + Name; }

struct TCells {
  std::vector<std::string> Names, Seqs;  // the normal sequence last
};

TCells ReadCells() {
  TCells c;
  std::ifstream in(Fixture("vimp_cells.fasta"));
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] == '>')
      c.Names.push_back(line.substr(1));
    else if (!line.empty())
      c.Seqs.push_back(line);
  return c;
}

double ReadLnL(const std::string& File) {
  std::ifstream in(Fixture(File));
  for (std::string line; std::getline(in, line);)
    if (line.rfind("lnL ", 0) == 0) return std::stod(line.substr(4));
  ADD_FAILURE() << "no lnL in " << File;
  return 0.0;
}

std::unique_ptr<TTreeData> FixtureTree(const TCells& Cells) {
  std::ifstream in(Fixture("vimp_tree.nwk"));
  std::string newick;
  std::getline(in, newick);
  TStringList names;
  for (const auto& n : Cells.Names) names.Add(n);
  TTreeList list;
  EXPECT_TRUE(list.ImportFromNewick(newick, &names));
  return list.Remove(0);
}

TEST(VimpLikelihood, CallsOnAFixedTreeAreWeighedAsPhangornWeighsThem) {
  const TCells cells = ReadCells();
  ASSERT_EQ(cells.Names.back(), "normal");
  // The run adds its own normal sequence: hand it the cells only.
  TVimpRun run({cells.Seqs.begin(), cells.Seqs.end() - 1}, {cells.Names.begin(), cells.Names.end() - 1}, 0.0, test::JcModelFactory());
  const auto tree = FixtureTree(cells);
  auto analyzer = run.EvaluateTree(run.Data().Seqs, *tree, false);
  EXPECT_NEAR(static_cast<double>(analyzer->MLTree->LogLikelihood()), ReadLnL("vimp_phangorn.txt"), 1e-6);
  run.PosteriorStep(*analyzer);

  std::ifstream in(Fixture("vimp_phangorn.txt"));
  int32_t checked = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#' || line.rfind("lnL", 0) == 0) continue;
    std::istringstream row(line);
    std::string cell;
    int32_t site = 0;
    double p[4] = {};
    row >> cell >> site >> p[0] >> p[1] >> p[2] >> p[3];
    const auto k = static_cast<size_t>(std::find(cells.Names.begin(), cells.Names.end(), cell) - cells.Names.begin());
    const TVimpSnvInfo& info = run.Data().SnvInfos[k][static_cast<size_t>(site - 1)];
    for (size_t s = 0; s < 4; ++s) EXPECT_NEAR(info.PosteriorProbabilities[s].Prob, p[s], 1e-6) << line;
    ++checked;
    if (cells.Seqs[k][static_cast<size_t>(site - 1)] != '?') continue;
    // Every missing call's best state reaches 0.7 here: the call takes it.
    const char expected = p[0] > p[3] ? 'A' : 'T';
    EXPECT_EQ(run.Data().Seqs[k][static_cast<size_t>(site - 1)], expected) << line;
    EXPECT_EQ(info.ImputationTypeToString(), "MB") << line;
  }
  EXPECT_EQ(checked, 8 * 12);
  // c2's lone variant at site 11 is outweighed by its clone: a false positive.
  EXPECT_EQ(run.Data().SnvInfos[1][10].ImputationTypeToString(), "FP");
  EXPECT_EQ(run.Data().Seqs[1][10], 'A');
}

TEST(VimpLikelihood, FittedBranchLengthsReachIqTreesLogLikelihood) {
  const TCells cells = ReadCells();
  TVimpRun run({cells.Seqs.begin(), cells.Seqs.end() - 1}, {cells.Names.begin(), cells.Names.end() - 1}, 0.0, test::JcModelFactory());
  const auto tree = FixtureTree(cells);
  auto analyzer = run.EvaluateTree(run.Data().Seqs, *tree, true);
  EXPECT_NEAR(static_cast<double>(analyzer->MLTree->LogLikelihood()), ReadLnL("vimp_iqtree.txt"), 1e-3);
  // Still rooted on the normal sequence: the root keeps it as a child.
  const TNodeData root = analyzer->InitTree->GetNode(cells.Seqs.size() - 2);
  EXPECT_TRUE(root.des1 == 8 || root.des2 == 8);
}

TEST(VimpLikelihood, SearchedTreeIsRootedOnTheLastSequenceAndNoWorseThanTheFixture) {
  const TCells cells = ReadCells();
  TVimpRun run({cells.Seqs.begin(), cells.Seqs.end() - 1}, {cells.Names.begin(), cells.Names.end() - 1}, 0.0, test::JcModelFactory());
  const auto found = run.SearchTree(run.Data().Seqs);
  const int32_t n = found->NoOfOTUs();
  const TNodeData root = found->GetNode(n - 2);
  EXPECT_TRUE(root.des1 == n - 1 || root.des2 == n - 1);
  // The fixture tree is the data's clone structure; the search finds at least its fit.
  EXPECT_GE(found->Value, ReadLnL("vimp_iqtree.txt") - 1e-3);
}

// The final tree of a whole run, scored by IQ-TREE 2 on the imputed cells.
TEST(VimpLikelihood, FinalTreeScoresAsIqTreeScoresIt) {
  const std::string iqtree = FindExecutable("iqtree2");
  if (iqtree.empty()) GTEST_SKIP() << "iqtree2 is not installed";
  const TCells cells = ReadCells();
  TVimpRun run({cells.Seqs.begin(), cells.Seqs.end() - 1}, {cells.Names.begin(), cells.Names.end() - 1}, 10.0, test::JcModelFactory());
  const TVimpRunResult result = run.Run();
  ASSERT_NE(result.FinalTree, nullptr);
  test::TTempDir dir;
  {
    std::ofstream fasta(dir / "cells.fasta");
    for (size_t i = 0; i < result.Names.size(); ++i) fasta << '>' << result.Names[i] << '\n' << result.ImputedSeqs[i] << '\n';
  }
  TStringList names;
  for (const auto& n : result.Names) names.Add(n);
  std::string error;
  ASSERT_TRUE(WriteTreeToNewickFile(*result.FinalTree, names, dir / "final.nwk", error, 0.0)) << error;
  TChildProcess iq;
  iq.Start(iqtree, {"-s", "cells.fasta", "-te", "final.nwk", "-m", "JC", "-seed", "1", "-quiet", "-redo"}, dir.Path().string());
  ASSERT_EQ(iq.Run(), 0);
  std::ifstream report(dir / "cells.fasta.iqtree");
  double lnL = 0.0;
  for (std::string line; std::getline(report, line);)
    if (line.rfind("Log-likelihood of the tree: ", 0) == 0) lnL = std::stod(line.substr(28));
  ASSERT_LT(lnL, 0.0);
  EXPECT_NEAR(result.LogLikelihood, lnL, 1e-3);
}

}  // namespace
}  // namespace zova
