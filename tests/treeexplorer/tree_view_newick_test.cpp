// Trees of other programs and the window's own Newick exports, read by
// independent readers: IQ-TREE 2's best tree and bootstrap consensus open
// with ape's splits, lengths and supports; the exports of a rooted NJ tree,
// of a consensus with supports and of a tree list read back by ape and
// DendroPy as the trees shown (Robinson-Foulds distance 0, the same lengths).

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "treeexplorer/ml_result_fixture.h"
#include "treeexplorer/treeexplorer_test_support.h"

namespace zova {
namespace {

std::string FixtureDir() { return std::string(ZOVA_TEST_DATA_DIR) + "/treeexplorer/"; }

// A tree as splits: the side without the alphabetically first taxon, with the
// summed length of its branches (the two branches at a root of two children
// are one split) and, for inner splits, the support on its branch.
struct TSplitTree {
  std::map<std::string, double> Lengths;
  std::map<std::string, double> Supports;
};

TSplitTree SplitsOf(const TTreeData& T, const std::vector<std::string>& Names) {
  const auto sets = test::TipSets(T, Names);
  const std::set<std::string> all(Names.begin(), Names.end());
  TSplitTree s;
  const int32_t n = T.NoOfOTUs(), root = T.RootIndex();
  for (int32_t j = 0; j < 2 * n - 1; ++j) {
    if (j == root) continue;
    const std::string key = test::SplitKey(sets[static_cast<size_t>(j)], all);
    s.Lengths[key] += T.isBLen() ? T.GetBLen(j) : 0.0;
    if (j >= n && T.isStats() && T.GetStats(j) > 0) s.Supports[key] = std::max(s.Supports[key], T.GetStats(j));
  }
  return s;
}

TSplitTree SplitsOfBox(TTreeBoxDrawing& Box) {
  std::unique_ptr<TTreeData> owned;
  return SplitsOf(*Box.GetCurrentTree(owned), test::NamesOf(*Box.GetTreeList()));
}

// The blocks of a reader's fixture, by the name after "tree".
std::map<std::string, TSplitTree> ReadSplits(const std::string& File) {
  std::ifstream in(FixtureDir() + File);
  EXPECT_TRUE(in.good()) << File;
  std::map<std::string, TSplitTree> out;
  TSplitTree* current = nullptr;
  for (std::string line; std::getline(in, line);) {
    std::istringstream w(line);
    std::string head, key;
    w >> head;
    if (head == "tree") {
      w >> key;
      current = &out[key];
      continue;
    }
    double v = 0;
    w >> v >> key;
    if (head == "split") current->Lengths[key] = v;
    if (head == "support") current->Supports[key] = v;
  }
  return out;
}

// Same splits (Robinson-Foulds distance 0), lengths within Tolerance, same supports.
void ExpectSameTree(const TSplitTree& Read, const TSplitTree& Shown, double Tolerance) {
  std::set<std::string> readKeys, shownKeys;
  for (const auto& [k, v] : Read.Lengths) readKeys.insert(k);
  for (const auto& [k, v] : Shown.Lengths) shownKeys.insert(k);
  EXPECT_EQ(readKeys, shownKeys);
  for (const auto& [k, v] : Read.Lengths)
    if (Shown.Lengths.count(k)) EXPECT_NEAR(v, Shown.Lengths.at(k), Tolerance) << k;
  EXPECT_EQ(Read.Supports, Shown.Supports);
}

// IQ-TREE 2's .treefile and .contree of woodmouse (make_iqtree_treefiles.sh),
// opened as Newick files, against ape's reading of the same files.
TEST(TreeFilesOfOtherPrograms, IqTreesBestTreeAndConsensusOpenAsApeReadsThem) {
  const auto ape = ReadSplits("iqtree_ape.txt");
  for (const char* file : {"woodmouse_iqtree.treefile", "woodmouse_iqtree.contree"}) {
    SCOPED_TRACE(file);
    test::TTestExplorer x;
    std::string err;
    ASSERT_TRUE(x.Model.ImportNewickStandard(FixtureDir() + file, false, err)) << err;
    EXPECT_EQ(x.Ori.NoOfOTUs(), 15);
    EXPECT_EQ(x.Model.TreeFileName, file);
    EXPECT_TRUE(x.Ori.GetIsStats()) << "the supports are shown as branch values";
    ASSERT_TRUE(ape.count(file));
    const TSplitTree shown = SplitsOfBox(x.Ori);
    EXPECT_EQ(shown.Supports.size(), 12u);
    ExpectSameTree(ape.at(file), shown, 1e-12);
  }
}

struct TExport {
  std::string Name, Text;
  TSplitTree Shown;
};

// What the window exports: the woodmouse NJ tree as shown (rooted on the
// midpoint) and rooted on an outgroup, IQ-TREE's consensus with its
// supports, and every tree of a two-tree list.
std::vector<TExport> Exports() {
  std::vector<TExport> out;
  {
    test::TTestExplorer x;
    x.Model.SetData(test::NJResult());
    out.push_back({"nj_midpoint", x.Model.CurrentTreeNewick(x.Model.GetNewickExportOptions()), SplitsOfBox(x.Ori)});
    x.Ori.SetOutgroup(x.Ori.GetTreeList()->OTUNameList().IndexOf("t2") + 1, true);
    x.Ori.SetOutgroup(x.Ori.GetTreeList()->OTUNameList().IndexOf("t9") + 1, true);
    x.Model.RootByOutgroup();
    TStringList outgroup;
    x.Ori.GetOutgroupTaxa(outgroup);
    EXPECT_EQ(outgroup.Count(), 2);
    out.push_back({"nj_outgroup", x.Model.CurrentTreeNewick(x.Model.GetNewickExportOptions()), SplitsOfBox(x.Ori)});
  }
  {
    test::TTestExplorer x;
    std::string err;
    EXPECT_TRUE(x.Model.ImportNewickStandard(FixtureDir() + "woodmouse_iqtree.contree", false, err)) << err;
    const TNewickExportOptions o = x.Model.GetNewickExportOptions();
    EXPECT_TRUE(o.BranchLengths && o.BootstrapValues);
    out.push_back({"contree", x.Model.CurrentTreeNewick(o), SplitsOfBox(x.Ori)});
  }
  {
    test::TTestExplorer x;
    x.Model.SetOriTrees(test::ListOf("((A:1,B:2):0.5,(C:1,D:0.25):0.5,E:3);((A:1,C:2):0.5,(B:1,D:0.25):0.5,E:3);"));
    const TStringList lines = x.Model.AllTreesNewick(x.Model.GetNewickExportOptions());
    EXPECT_EQ(lines.Count(), 2);
    for (int32_t i = 0; i < lines.Count() && i < 2; ++i) {
      x.Ori.SetTreeIndex(i + 1);
      out.push_back({"list" + std::to_string(i + 1), lines[i], SplitsOfBox(x.Ori)});
    }
  }
  return out;
}

// ape::read.tree and DendroPy read the exports (explorer_exports.nwk, written
// by this test with ZOVA_WRITE_TREEEXPLORER_EXPORTS=1; readings by
// make_treeexplorer_fixtures.R and make_treeexplorer_exports.py).
TEST(TreeExplorerNewick, ExportsReadBackByApeAndDendroPyAsTheTreesShown) {
  const std::vector<TExport> all = Exports();
  ASSERT_EQ(all.size(), 5u);
  const std::string stored = FixtureDir() + "explorer_exports.nwk";
  if (std::getenv("ZOVA_WRITE_TREEEXPLORER_EXPORTS")) {
    std::ofstream out(stored, std::ios::trunc);
    for (const TExport& e : all) out << e.Name << " " << e.Text << "\n";
    GTEST_SKIP() << "exports written; run the fixture scripts";
  }
  std::ifstream in(stored);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), all.size());
  for (size_t i = 0; i < all.size(); ++i)
    ASSERT_EQ(lines[i], all[i].Name + " " + all[i].Text) << "the export texts changed: make the fixtures again";
  for (const char* reader : {"explorer_exports_ape.txt", "explorer_exports_dendropy.txt"}) {
    SCOPED_TRACE(reader);
    const auto read = ReadSplits(reader);
    for (const TExport& e : all) {
      SCOPED_TRACE(e.Text);
      ASSERT_TRUE(read.count(e.Name));
      ExpectSameTree(read.at(e.Name), e.Shown, 1e-15);
    }
  }
}

}  // namespace
}  // namespace zova

namespace zova {
namespace {

// The tree on screen that the analyses take: the shown tree with its root
// and branch lengths, without supports or node labels; the original tree
// where the time tree's tab is shown; nothing from a window that only roots
// a tree for a wizard, or that holds none.
TEST(TreeExplorerNewick, TheTreeOnScreenIsTheShownTreeWithoutSupports) {
  test::TTestExplorer x;
  EXPECT_EQ(x.Model.OnScreenTreeNewick(), "");
  std::string err;
  ASSERT_TRUE(x.Model.ImportNewickStandard(FixtureDir() + "woodmouse_iqtree.contree", false, err)) << err;
  const std::string newick = x.Model.OnScreenTreeNewick();
  TTreeList read;
  ASSERT_TRUE(read.ImportFromNewick(newick)) << newick;
  EXPECT_FALSE(read.isStats());
  TSplitTree mine = SplitsOf(*read[0], test::NamesOf(read)), shown = SplitsOfBox(x.Ori);
  shown.Supports.clear();
  ExpectSameTree(mine, shown, 1e-6);
  x.Model.SetTree(&x.Velocron);
  EXPECT_EQ(x.Model.OnScreenTreeNewick(), newick);
  x.Model.JustRootingATree = true;
  EXPECT_EQ(x.Model.OnScreenTreeNewick(), "");
}

// The windows of a distance run and of a likelihood run offer their result
// tree too, as it is drawn.
TEST(TreeExplorerNewick, TheTreeOnScreenOfARunIsItsResultTree) {
  struct TCase {
    const char* Name;
    std::function<std::unique_ptr<TAnalysisInfo>()> Run;
  };
  TStringList seqs;
  const TCase cases[] = {{"neighbor-joining", [] { return test::NJResult(); }},
                         {"maximum likelihood", [&seqs] { return test::MLResult(seqs); }}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    test::TTestExplorer x;
    x.Model.SetData(c.Run());
    const std::string newick = x.Model.OnScreenTreeNewick();
    TTreeList read;
    ASSERT_TRUE(read.ImportFromNewick(newick)) << newick;
    ASSERT_EQ(read.NoOfOTUs(), x.Ori.NoOfOTUs());
    TSplitTree shown = SplitsOfBox(x.Ori);
    shown.Supports.clear();
    ExpectSameTree(SplitsOf(*read[0], test::NamesOf(read)), shown, 1e-6);
  }
}

}  // namespace
}  // namespace zova
