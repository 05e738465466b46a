// The VIMP imputation from the dispatcher on the fixture cells
// (tests/fixtures/tumour/vimp): the imputed cells, their final tree and its
// fitted analyzer reach the VIMP display with the "VIMP Results" sheet; a
// cell with a call other than A, T or ? is named and nothing starts.

#include <gtest/gtest.h>

#include <fstream>

#include "launch_test_support.h"
#include "mlanalysis/ml_tree_analyzer.h"

namespace zova {
namespace {

class VimpLaunch : public test::LaunchTest {
 protected:
  // The eight cells of the fixture (its normal sequence is the run's own).
  void LoadCells(const std::string& Replace = "") {
    std::vector<std::pair<std::string, std::string>> cells;
    std::ifstream in(std::string(ZOVA_TEST_DATA_DIR) + "/tumour/vimp/vimp_cells.fasta");
    for (std::string name, seq; std::getline(in, name) && std::getline(in, seq);)
      if (name != ">normal") cells.push_back({name.substr(1), seq});
    if (!Replace.empty()) cells[1].second = Replace;
    LoadSequences(cells);
  }
};

TEST_F(VimpLaunch, TheImputedCellsReachTheVimpDisplay) {
  LoadCells();
  Run({ppVIMP, ppAncSeq, ppML, ppPredictLivingSeq},
      {{"Model/Method", "Jukes-Cantor model"}, {"Rates among Sites", "Uniform Rates"}, {"Number of Threads", "1"}});
  ASSERT_EQ(Recorder.Trees.size(), 1u) << ::testing::PrintToString(Messages());
  EXPECT_EQ(Recorder.Trees[0].Call, "ShowVimpResults");
  const TAnalysisInfo& info = *Recorder.Trees[0].Info;
  ASSERT_TRUE(info.MyOriTreeList);
  EXPECT_EQ(info.MyOriTreeList->NoOfOTUs(), 8);
  EXPECT_EQ(info.NoOfSeqs, 8);
  // c2's missing call at site 4 is imputed as the variant of its clone.
  EXPECT_EQ((*info.MySeqStrings)[1].substr(0, 4), "TTTT");
  auto* analyzer = dynamic_cast<TMLTreeAnalyzer*>(info.MyMLAnalyzer.get());
  ASSERT_NE(analyzer, nullptr);
  EXPECT_NEAR(static_cast<double>(analyzer->MLTree->LogLikelihood()), info.MyOriTreeList->Items(0)->Value, 1e-9);
  EXPECT_TRUE(Recorder.VimpTableGiven);
  EXPECT_TRUE(Messages().empty()) << ::testing::PrintToString(Messages());
}

TEST_F(VimpLaunch, ACallOtherThanATOrMissingIsNamed) {
  LoadCells("TTTCAAAAAATA");
  Run({ppVIMP, ppAncSeq, ppML, ppPredictLivingSeq}, {{"Number of Threads", "1"}});
  EXPECT_TRUE(Recorder.Trees.empty());
  ASSERT_FALSE(Messages().empty());
  EXPECT_NE(Messages()[0].find('C'), std::string::npos) << Messages()[0];
}

}  // namespace
}  // namespace zova
