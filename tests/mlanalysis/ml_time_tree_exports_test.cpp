// The analyzer's time-tree texts: the node map of the likelihood tree and
// the NEXUS text of its clock tree.

#include <gtest/gtest.h>

#include <regex>

#include "common/errors.h"
#include "common/string_list.h"
#include "likelihood/hky_model.h"
#include "mlanalysis/ml_tree_analyzer.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova {
namespace {

// Builds an initialized analyzer on the first Names.size() of five fixed sequences, so a caller
// can pass at most five names. NameList is filled for the caller too, who hands it to the exports
// later; it must be complete before the Newick import, which matches the tips against it.
std::unique_ptr<TMLTreeAnalyzer> Analyzer(const std::vector<std::string>& Names, const std::string& Newick,
                                          TStringList& NameList) {
  const std::vector<std::string> Seqs{"ACGTACGTACGTACGTAAGT", "ACGTACGTACGTACGAAAGT", "ACGTACCTACGTACGTACGA",
                                      "ACTTACGAACGTTCGTACGA", "TCTTACGAACGTTCGTACGC"};
  TStringList S;
  for (size_t i = 0; i < Names.size(); ++i) {
    S.Add(Seqs[i]);
    NameList.Add(Names[i]);
  }
  TTreeList L;
  // An ASSERT macro returns without a value and so cannot be used in this function; the reader's
  // message is added to the failure instead.
  EXPECT_TRUE(L.ImportFromNewick(Newick, &NameList)) << L.ErrorMsg;
  auto Tree = L[0]->Clone();
  // Marks the tip named OUT alone; the three-taxon trees have no outgroup.
  for (size_t i = 0; i < Names.size(); ++i) Tree->SetIsOutgroupMember(static_cast<int32_t>(i), Names[i] == "OUT");
  auto A = std::make_unique<TMLTreeAnalyzer>(std::make_unique<TStringList>(S), std::move(Tree),
                                             std::make_unique<THKYModel>(0.0L, false, 1));
  A->SetNoOfThreadsToUse(1);
  A->Initialize();
  return A;
}

TEST(MLTimeTreeExports, NodeMapOfThreeTaxa) {
  TStringList Names;
  auto A = Analyzer({"A", "B", "C"}, "((A:0.1,B:0.1):0.1,C:0.2);", Names);
  const std::vector<std::string> Map = A->GenerateNodeMap(Names);
  ASSERT_EQ(Map.size(), 6u);  // the header, three tips, two internal nodes
  EXPECT_EQ(Map[0], "NodeLabel      \tNodeId\t  Des1\t  Des2\t");
  EXPECT_EQ(Map[1], "A              \t     1\t     -\t     -");
  EXPECT_EQ(Map[3], "C              \t     3\t     -\t     -");
  // Internal nodes 4 and 5, each naming two of the other nodes.
  const std::regex Inner("Node_([45]) +\t +([45])\t +([1-5])\t +([1-5])");
  std::smatch M;
  // The header takes index 0 and node ids start at 1, so the line of node i is Map[i]. The label
  // and the id column must agree, while the pattern leaves open which nodes are the children.
  for (int i : {4, 5}) {
    ASSERT_TRUE(std::regex_match(Map[static_cast<size_t>(i)], M, Inner)) << Map[static_cast<size_t>(i)];
    EXPECT_EQ(M[1], M[2]);
    EXPECT_EQ(std::stoi(M[1]), i);
  }
}

TEST(MLTimeTreeExports, NodeMapWidthFollowsTheLongestName) {
  struct TCase {
    size_t Longest;
    size_t Width;
  } Cases[] = {{14, 15}, {15, 18}, {100, 103}, {101, 100}};
  // The column is 15 wide up to a longest name of 14, then three wider than the name: 15 gives 18
  // and 100 gives 103. Beyond 100 the name is shortened and the column is 100.
  for (const TCase& c : Cases) {
    TStringList Names;
    auto A = Analyzer({std::string(c.Longest, 'x'), "B", "C"}, "((" + std::string(c.Longest, 'x') + ":0.1,B:0.1):0.1,C:0.2);", Names);
    const std::vector<std::string> Map = A->GenerateNodeMap(Names);
    // Names are padded to the column width, so the position of the first tab is the width.
    EXPECT_EQ(Map[0].find('\t'), c.Width) << c.Longest;
    EXPECT_EQ(Map[1].find('\t'), c.Width) << c.Longest;
    if (c.Longest > 100) {
      EXPECT_NE(Map[1].find("[...]"), std::string::npos);
    }
  }
}

TEST(MLTimeTreeExports, NexusTextOfTheClockTreeWritesIntervalsLowerFirst) {
  TStringList Names;
  auto A = Analyzer({"A", "B", "C", "D", "OUT"}, "((((A:0.1,B:0.1):0.1,C:0.2):0.1,D:0.3):0.2,OUT:0.5);", Names);
  // The export needs a clock tree, and until MakeClockTree has run it must raise an error.
  EXPECT_THROW(A->GenerateNexusVelocronExport(Names, false), EZovaError);
  A->SetNeedsRootByOutgroup(true);
  TTreeData Clock(5, true, true, false);
  A->GetTreeData(Clock);
  // The outgroup is marked on this copy as well, since it is the tree that MakeClockTree receives.
  for (int32_t i = 0; i < 5; ++i) Clock.SetIsOutgroupMember(i, Names.Get(i) == "OUT");
  A->MakeClockTree(Clock, 20, Names);
  std::string Text;
  for (const std::string& s : A->GenerateNexusVelocronExport(Names, false)) Text += s + "\n";
  EXPECT_NE(Text.find("velocron_stderr="), std::string::npos) << Text;
  EXPECT_NE(Text.find("data_coverage="), std::string::npos) << Text;
  EXPECT_NE(Text.find("rate="), std::string::npos) << Text;
  EXPECT_EQ(Text.find("divtime="), std::string::npos) << Text;
  const std::regex Interval("_95%_CI=\\{([-+0-9.E]+),([-+0-9.E]+)\\}");
  // The loop passes without testing anything when the pattern matches nowhere, so the matches are
  // counted and checked afterwards.
  int32_t Count = 0;
  for (auto It = std::sregex_iterator(Text.begin(), Text.end(), Interval); It != std::sregex_iterator(); ++It, ++Count)
    EXPECT_LE(std::stod((*It)[1]), std::stod((*It)[2])) << (*It)[0];
  // Four ingroup tips, A to D, have 4 - 1 = 3 internal nodes; the root that joins OUT has no
  // interval.
  EXPECT_EQ(Count, 3) << Text;  // the ingroup's internal nodes
  TStringList Table;
  A->GenerateClockTreeExport(Table, Names, {});
  // The nine in the sum is the node count of the rooted tree of five taxa, 2 * 5 - 1.
  EXPECT_EQ(Table.Count(), 1 + 9 + 2);
}

}  // namespace
}  // namespace zova
