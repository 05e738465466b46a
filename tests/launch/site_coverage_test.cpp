// Site coverage: the stand-alone analysis of woodmouse on a user tree against
// DendroPy, what counts as usable data in each data form, and the outcomes
// of the entry points.
#include "launch/site_coverage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>

#include "data/input_seq_data.h"
#include "launch/launch_test_support.h"

namespace zova::test {
namespace {

// The taxa below interior node n+k, sorted and joined by commas.
std::string CladeKey(const TTreeData& Tree, int32_t Node, const TStringList& Names) {
  std::vector<std::string> Taxa;
  std::vector<int32_t> Stack{Node};
  const int32_t n = Tree.NoOfOTUs();
  while (!Stack.empty()) {
    const int32_t x = Stack.back();
    Stack.pop_back();
    if (x < n) {
      Taxa.push_back(Names[x]);
      continue;
    }
    Stack.push_back(Tree.GetNode(x - n).des1);
    Stack.push_back(Tree.GetNode(x - n).des2);
  }
  std::sort(Taxa.begin(), Taxa.end());
  std::string Key;
  for (const std::string& t : Taxa) Key += (Key.empty() ? "" : ",") + t;
  return Key;
}

class SiteCoverageLaunch : public LaunchTest {};

TEST_F(SiteCoverageLaunch, CoverageOfWoodmouseOnAUserTreeEqualsDendroPy) {
  std::ifstream In(std::string(ZOVA_TEST_DATA_DIR) + "/launch/woodmouse_tests.json");
  const nlohmann::json Ref = nlohmann::json::parse(In)["coverage"];
  LoadWoodmouse();
  Run({ppSiteCoverage}, {{"User Tree File", std::string(ZOVA_TEST_DATA_DIR) + "/launch/woodmouse_rooted.nwk"}});
  ASSERT_EQ(Recorder.Trees.size(), 1u) << (Messages().empty() ? "" : Messages().back());
  EXPECT_EQ(Recorder.Trees[0].Call, "ShowSiteCoverage");
  const TAnalysisInfo& Info = *Recorder.Trees[0].Info;
  const TTreeData& Tree = *Info.MyOriTreeList->Items(0);
  EXPECT_TRUE(Tree.DataCoverageComputed);
  const int32_t n = Tree.NoOfOTUs();
  ASSERT_EQ(static_cast<size_t>(n - 1), Ref.size());
  for (int32_t k = 0; k < n - 1; ++k) {
    const std::string Key = CladeKey(Tree, n + k, Info.MyOtuNames);
    ASSERT_TRUE(Ref.contains(Key)) << Key;
    EXPECT_NEAR(Tree.GetDataCoverage(k), Ref[Key].get<double>(), 1e-12) << Key;
  }
}

// A user tree that cannot be used is refused with a message that says so;
// no tree is shown, no progress window stays and the data stay loaded.
TEST_F(SiteCoverageLaunch, ABadUserTreeIsRefusedAndNothingIsLost) {
  struct TCase {
    const char* Name;
    std::string Newick;
    std::string FirstMessage;
  };
  const TCase Cases[] = {
      {"unbalanced parentheses", "((No305,No304),(No306,No0906S);\n",
       "The contents of this tree file don't conform to the Newick Format standard."},
      {"taxa the data do not have", "((a,b),(c,d));\n", "The contents of this tree file need to be edited."},
      {"not a tree", "this is not a tree\n",
       "While reading in your newick tree file we noticed it did not terminate with a semicolon"},
  };
  LoadWoodmouse();
  for (const TCase& c : Cases) {
    SCOPED_TRACE(c.Name);
    const std::string File = (Scratch.Path() / "user.nwk").string();
    std::ofstream(File) << c.Newick;
    Dialogs.Clear();
    Run({ppSiteCoverage}, {{"User Tree File", File}}, 10000);
    ASSERT_FALSE(Messages().empty());
    EXPECT_EQ(Messages().front().rfind(c.FirstMessage, 0), 0u) << Messages().front();
    EXPECT_TRUE(Recorder.Trees.empty());
    EXPECT_TRUE(AllProgressWindowsGone());
    ASSERT_NE(D_InputSeqData, nullptr);
    EXPECT_EQ(D_InputSeqData->GetOtuInfos()->GetNoOfOtus(), 15);
  }
}

// ((t0,t1),(t2,t3)) over the given data forms.
struct TSmallRun {
  TAnalysisInfo Info;
  std::unique_ptr<TTreeData> Tree = std::make_unique<TTreeData>(4, false, false, false);
  TSmallRun(int32_t Sites) {
    Info.NoOfSeqs = 4;
    Info.NoOfSites = Sites;
    Tree->SetNode(0, 0, 1);  // node 4
    Tree->SetNode(1, 2, 3);  // node 5
    Tree->SetNode(2, 4, 5);  // node 6, the root
  }
};

TEST(SiteCoverage, ASiteCountsOnlyWithDataOnBothSides) {
  // Distance coding, nucleotides: 4 is the missing base.
  // site 0: all present; 1: t0 only on the left, t2 on the right; 2: left clade missing; 3: all missing.
  TSmallRun Run(4);
  const uint8_t Rows[4][5] = {{0, 1, 4, 4, 0}, {0, 4, 4, 4, 0}, {0, 2, 3, 4, 0}, {0, 4, 3, 4, 0}};
  for (const auto& Row : Rows) {
    auto Copy = std::make_unique<uint8_t[]>(5);
    std::copy(Row, Row + 5, Copy.get());
    Run.Info.MyDistSeqData.Add(std::move(Copy));
  }
  ASSERT_TRUE(ComputeSiteCoverage(Run.Info, *Run.Tree));
  EXPECT_DOUBLE_EQ(Run.Tree->GetDataCoverage(0), 1.0 / 4);  // (t0,t1): both at site 0 only
  EXPECT_DOUBLE_EQ(Run.Tree->GetDataCoverage(1), 2.0 / 4);  // (t2,t3): sites 0 and 2
  EXPECT_DOUBLE_EQ(Run.Tree->GetDataCoverage(2), 2.0 / 4);  // root: sites 0 and 1
  EXPECT_TRUE(Run.Tree->DataCoverageComputed);
}

TEST(SiteCoverage, ParsimonySetsOfEveryStateCountAsMissing) {
  // Amino-acid parsimony maps: a set holding all twenty residues says nothing.
  TSmallRun Amino(2);
  const int32_t All = 0x0FFFFFFF, EveryResidue = 0xFFFFF, Ala = 1;
  const int32_t AminoRows[4][2] = {{Ala, Ala}, {Ala, All}, {Ala, EveryResidue}, {All, Ala}};
  for (const auto& Row : AminoRows) {
    auto Copy = std::make_unique<int32_t[]>(2);
    std::copy(Row, Row + 2, Copy.get());
    Amino.Info.MySiteData.AddWide(std::move(Copy));
  }
  ASSERT_TRUE(ComputeSiteCoverage(Amino.Info, *Amino.Tree));
  EXPECT_DOUBLE_EQ(Amino.Tree->GetDataCoverage(1), 0.0);  // (t2,t3): never both
  EXPECT_DOUBLE_EQ(Amino.Tree->GetDataCoverage(0), 0.5);  // (t0,t1): both at site 0 only
  // Nucleotide maps: 255 (and the set of all four bases) are missing.
  TSmallRun Nuc(2);
  const uint8_t NucRows[4][3] = {{1, 2, 0}, {255, 15, 0}, {4, 8, 0}, {8, 255, 0}};
  for (const auto& Row : NucRows) {
    auto Copy = std::make_unique<uint8_t[]>(3);
    std::copy(Row, Row + 3, Copy.get());
    Nuc.Info.MySiteData.Add(std::move(Copy));
  }
  ASSERT_TRUE(ComputeSiteCoverage(Nuc.Info, *Nuc.Tree));
  EXPECT_DOUBLE_EQ(Nuc.Tree->GetDataCoverage(0), 0.0);
  EXPECT_DOUBLE_EQ(Nuc.Tree->GetDataCoverage(1), 0.5);
}

TEST(SiteCoverage, EntryPointsReportWhatHappened) {
  // Likelihood strings that are missing: the computation fails and says so.
  TSmallRun Failing(3);
  TStringList Empty;
  Failing.Info.MySeqStrings = &Empty;
  std::string Error;
  EXPECT_FALSE(ComputeSiteCoverage(Failing.Info, *Failing.Tree, &Error));
  EXPECT_EQ(Error, "ML seq data is missing when calculating site coverages");
  EXPECT_FALSE(Failing.Tree->DataCoverageComputed);
  Failing.Info.MySeqStrings = nullptr;

  // No sites, no tree: nothing to do.
  TSmallRun NoSites(0);
  EXPECT_FALSE(ComputeSiteCoverage(NoSites.Info, *NoSites.Tree));
  EXPECT_FALSE(NoSites.Tree->DataCoverageComputed);
  TAnalysisInfo NoTree;
  NoTree.NoOfSites = 5;
  EXPECT_FALSE(ComputeSiteCoverage(NoTree));

  // A tree whose coverage was computed is left as it is.
  TSmallRun Done(3);
  TStringList Seqs;
  for (const char* s : {"ACG", "AC-", "A??", "-CG"}) Seqs.Add(s);
  Done.Info.MySeqStrings = &Seqs;
  Done.Info.MyOriTreeList = std::make_unique<TTreeList>();
  TTreeData* Tree = Done.Tree.get();
  Done.Info.MyOriTreeList->Add(std::move(Done.Tree));
  ASSERT_TRUE(ComputeSiteCoverage(Done.Info));
  EXPECT_DOUBLE_EQ(Tree->GetDataCoverage(0), 2.0 / 3);  // "-" and "?" are no data
  Tree->SetDataCoverage(0, 0.75);
  EXPECT_TRUE(ComputeSiteCoverage(Done.Info));
  EXPECT_DOUBLE_EQ(Tree->GetDataCoverage(0), 0.75);
  Done.Info.MySeqStrings = nullptr;
}

}  // namespace
}  // namespace zova::test
