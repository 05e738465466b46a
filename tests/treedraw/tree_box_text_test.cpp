// The tree box as text: Newick import and export (read back by ape and
// DendroPy), the own tree file, the temporary tree file of older programs.

#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "common/errors.h"
#include "scratch_dir.h"
#include "treebox_test_support.h"
#include "treedraw/tree_box.h"
#include "treedraw_test_support.h"

namespace zova {
namespace {

using namespace test;

std::string ReadAll(const std::string& File) {
  // Binary mode leaves line ends as they are in the file, because the tests compare the text byte
  // by byte. A file that cannot be opened gives an empty string.
  std::ifstream In(File, std::ios::binary);
  std::stringstream S;
  S << In.rdbuf();
  return S.str();
}

void WriteAll(const std::string& File, const std::string& Text) {
  // Truncating matters because some tests write one file name again and again, and a shorter text
  // must not keep the tail of a longer one.
  std::ofstream Out(File, std::ios::binary | std::ios::trunc);
  Out << Text;
}

// A list of one tree of three taxa A, B, C: node 3 = (B, C), root 4 = (A, node 3).
std::unique_ptr<TTreeList> ThreeTaxa(bool Rooted) {
  auto L = std::make_unique<TTreeList>();
  auto T = std::make_unique<TTreeData>(3, false, false, false);
  // Indices count from 0: tips are 0 to 2, the first internal node is 3 and the root is 4. The
  // rooted list joins A and B first, so node 3 = (A, B) and the root = (node 3, C).
  if (Rooted) {
    T->SetNode(0, 0, 1);
    T->SetNode(1, 3, 2);
  } else {
    T->SetNode(0, 1, 2);
    T->SetNode(1, 0, 3);
  }
  L->SetOTUName(0, "A");
  // The blank is there for the export, which has to write this name as B_b.
  L->SetOTUName(1, "B b");
  L->SetOTUName(2, "C");
  L->Add(std::move(T));
  L->SetIsRooted(Rooted);
  L->Information().Add("Title=my title");
  return L;
}

TEST(TreeBoxOwnFile, HeaderTaxaAndTopologyLines) {
  TTempDir Dir;
  struct TRow {
    bool Rooted;
    const char* Line;
  };
  // The unrooted tree is stored with a root of two children, A and (B, C), but is written with
  // three, as (1,2,3). The rooted tree keeps its two.
  for (const TRow& r : {TRow{false, "#ZOVATree=(1,2,3);"}, TRow{true, "#ZOVATree=((1,2),3);"}}) {
    TTreeBoxDrawing Box(tttOriTree);
    ASSERT_TRUE(Box.SetTreeList(ThreeTaxa(r.Rooted), false));
    const std::string File = (Dir / "tree.zov");
    Box.ExportCurrentTreeToFile(File);
    // The whole file is compared, and both rounds use the same name, so the export must replace an
    // existing file and not append to it.
    EXPECT_EQ(ReadAll(File), std::string("#zova\n!Title: my title;\n!Format: datatype=tree ntaxa=3;\n\n"
                                         "[1] #A\n[2] #B_b\n[3] #C\n\n") +
                                 r.Line + "\n");
  }
}

// The own file with its numbers replaced by the names is the shown tree.
TEST(TreeBoxOwnFile, NamesPutBackGiveTheSameTree) {
  TTempDir Dir;
  // The case is copied, since the vector it comes from is gone after this statement.
  const TBoxCase c = ReadBoxCases("extract").back();
  for (bool Rooted : {false, true}) {
    SCOPED_TRACE(Rooted);
    TTreeBoxDrawing Box(tttOriTree);
    auto L = ListOf(c.Trees.at(0));
    L->SetIsRooted(Rooted);
    ASSERT_TRUE(Box.SetTreeList(std::move(L), false));
    const std::string File = (Dir / "own.zov");
    Box.ExportCurrentTreeToFile(File);
    std::ifstream In(File);
    std::map<std::string, std::string> Names;
    std::string Line, Tree;
    // Matches the taxon lines: "[2] #B_b" gives the number 2 and the name B_b.
    const std::regex Taxon(R"(^\[(\d+)\] #(.*)$)");
    std::smatch m;
    while (std::getline(In, Line)) {
      if (std::regex_match(Line, m, Taxon)) Names[m[1]] = m[2];
      // 10 is the length of "#ZOVATree=", so Tree holds only the topology text.
      if (Line.rfind("#ZOVATree=", 0) == 0) Tree = Line.substr(10);
    }
    std::string Newick;
    for (size_t i = 0; i < Tree.size();) {
      // A whole run of digits is taken as one number, so taxon 12 is not read as 1 and 2. This
      // works because the file carries no branch lengths. A number without a taxon line makes at()
      // throw.
      if (std::isdigit(static_cast<unsigned char>(Tree[i]))) {
        size_t j = i;
        while (j < Tree.size() && std::isdigit(static_cast<unsigned char>(Tree[j]))) ++j;
        Newick += Names.at(Tree.substr(i, j - i));
        i = j;
      } else {
        Newick += Tree[i++];
      }
    }
    auto Back = ListOf(Newick);
    std::unique_ptr<TTreeData> Owned;
    const auto Names0 = NamesOf(*Box.GetTreeList());
    // Splits do not depend on where the root is, so this check holds for the rooted and the
    // unrooted round.
    EXPECT_EQ(SplitsWithStats(*Back->Items(0), NamesOf(*Back)), SplitsWithStats(*Box.GetCurrentTree(Owned), Names0));
    if (Rooted) {
      // The clades add the position of the root. Only their keys are compared, because the file
      // keeps no lengths.
      auto Keys = [](const std::map<std::string, double>& M) {
        std::set<std::string> K;
        for (const auto& kv : M) K.insert(kv.first);
        return K;
      };
      EXPECT_EQ(Keys(CladesWithLengths(*Back->Items(0), NamesOf(*Back))),
                Keys(CladesWithLengths(*Box.GetCurrentTree(Owned), Names0)));
    }
  }
}

TEST(TreeBoxOwnFile, AllTreesCarryTheirNumbersAlsoWhileTheConsensusIsShown) {
  TTempDir Dir;
  TTreeBoxDrawing Box(tttOriTree);
  ASSERT_TRUE(Box.SetTreeList(ListOf("((A,B),(C,D));((A,C),(B,D));"), false));
  // The consensus is on display during the export, yet only the two ordinary trees may be written.
  Box.SetTreeIndex(0);
  const std::string File = (Dir / "all.zov");
  Box.ExportAllTreesToFile(File);
  const std::string Text = ReadAll(File);
  // The leading line break ties the match to the start of a line.
  EXPECT_NE(Text.find("\n#ZOVATree1=("), std::string::npos);
  EXPECT_NE(Text.find("\n#ZOVATree2=("), std::string::npos);
  EXPECT_EQ(Text.find("ConsensusTree"), std::string::npos);
}

TEST(TreeBoxNewick, ImportsSayWhereTheTreeCameFromAndWhyTheyFailed) {
  TTempDir Dir;
  TTreeBoxDrawing Box(tttOriTree);
  ASSERT_TRUE(Box.ImportFromNewickString("((A:1,B:1):1,(C:1,D:1):1);"));
  EXPECT_EQ(Box.DataSource(), "Tree: ((A:1,B:1):1,(C:1,D:1):1);");
  // One closing parenthesis is missing. Such a text gives false and a reason, while an empty text
  // throws.
  EXPECT_FALSE(Box.ImportFromNewickString("((A,B),(C,D);"));
  EXPECT_FALSE(Box.LastImportError().empty()) << "the parser's reason";
  EXPECT_THROW(Box.ImportFromNewickString(""), EZovaError);
  const std::string File = (Dir / "rooted.nwk");
  WriteAll(File, "((A:1,B:1):1,(C:1,D:1):1);\n");
  // The tree in the file has a root of two children, which otherwise reads as rooted. With true as
  // the second argument it must come in as unrooted.
  ASSERT_TRUE(Box.ImportFromNewickStandard(File, true));
  EXPECT_EQ(Box.DataSource(), "File: " + File);
  EXPECT_FALSE(Box.GetTreeList()->isRooted());
  EXPECT_FALSE(Box.IsRooted);
}

TEST(TreeBoxNewick, TheConsensusTreeIsWrittenWhileItIsShown) {
  TTreeBoxDrawing Box(tttOriTree);
  ASSERT_TRUE(Box.SetTreeList(ListOf("((A,B),(C,D));((A,B),(C,D));((A,C),(B,D));"), false));
  Box.SetTreeIndex(0);
  for (const std::string& Text : {Box.GetNewickTree(true), Box.GetRootedNewickTreeNoBcl()}) {
    SCOPED_TRACE(Text);
    auto L = ListOf(Text);
    ASSERT_EQ(L->NoOfTrees(), 1);
    const auto Splits = SplitsWithStats(*L->Items(0), NamesOf(*L));
    // The pair A, B and the pair C, D are two sides of one split, found in two of the three trees,
    // and either side may serve as the key.
    EXPECT_TRUE(Splits.count("A,B") || Splits.count("C,D"));
  }
}

TEST(TreeBoxNewick, ACondensedTreeIsWrittenWithItsCutOff) {
  TTreeBoxDrawing Box(tttOriTree);
  auto L = ListOf("((A,B),(C,D));");
  L->SetMaxStats(1000);
  ASSERT_TRUE(Box.SetTreeList(std::move(L), false));
  Box.SetCondenseValue(50);
  Box.SetIsCondensed(true);
  // The box holds the cut-off as a percentage but the Newick text needs it in units of support: 50
  // % of 1000 is 500. Without condensing it is 0, although the 50 is still set.
  EXPECT_DOUBLE_EQ(Box.NewickCutOff(false), 500.0);
  Box.SetIsCondensed(false);
  EXPECT_DOUBLE_EQ(Box.NewickCutOff(false), 0.0);
}

TEST(TreeBoxTempFile, TheCodeDecidesMethodLengthsAndSupport) {
  TTempDir Dir;
  const std::string File = (Dir / "TEMPTREE.ZQV");
  // "UBB" stands for UPGMA with branch lengths and bootstrap support. In a node line the second
  // and third numbers are the children, followed by their two lengths and two supports. The lines
  // define nodes 5, 6 and 7 in turn, so "0 5 3" joins (1, 2) with Gorilla, whose support is 60.
  // Blanks around names and words after the numbers are tolerated.
  WriteAll(File,
           "UBB\n 4 \n1  Homo sapiens \n2 Pan\n3 Gorilla\n4 Pongo\n"
           "0 1 2 0.1 0.2 90 80\n0 5 3 0.3 0.4 70 60 extra words\n0 6 4 0.5 0.6 50 40\n");
  TTreeBoxDrawing Box(tttOriTree);
  ASSERT_TRUE(Box.ImportFromZova(File));
  EXPECT_EQ(Box.MethodName(), "UPGMA");
  EXPECT_TRUE(Box.IsRooted);
  EXPECT_EQ(Box.TestName(), "Bootstrap Test");
  EXPECT_EQ(Box.ListStatsName(), "%BP Value");
  EXPECT_DOUBLE_EQ(Box.GetMaxStats(), 100.0);
  EXPECT_EQ(Box.DataSource(), "ZOVA");
  EXPECT_EQ(NodeByName(Box, "Homo sapiens")->Anc, NodeByName(Box, "Pan")->Anc);
  EXPECT_DOUBLE_EQ(NodeByName(Box, "Pan")->Branch.Length, 0.2);
  EXPECT_DOUBLE_EQ(NodeByName(Box, "Gorilla")->Branch.Stats, 60);
  // A missing file only gives false, whereas a damaged one throws.
  EXPECT_FALSE(Box.ImportFromZova((Dir / "missing.zqv")));
}

TEST(TreeBoxTempFile, DamagedFilesAreRefusedWithTheLine) {
  TTempDir Dir;
  struct TCase {
    const char* Text;
    const char* What;
  };
  const TCase Cases[] = {
      {"N\n3\n1 A\n2 B\n3 C\n0 1 2\n0 4 3\n", "fewer than three characters (in line 1)"},
      {"NNN\nthree\n", "is no number of taxa (in line 2)"},
      {"NNN\n3\n1 A\n2 B\n", "the file ends before a taxon name (in line 5)"},
      {"NNN\n3\n1 A\n2 B\n3 C\n0 1 7\n0 4 3\n", "node 7 is no child of internal node 4 (in line 6)"},
      {"NNN\n3\n1 A\n2 B\n3 C\n0 1 1\n0 4 3\n", "node 1 is no child of internal node 4 (in line 6)"},
      {"NBN\n3\n1 A\n2 B\n3 C\n0 1 2 0.5\n0 4 3 1 1\n", "branch lengths are missing (in line 6)"},
  };
  for (const TCase& c : Cases) {
    SCOPED_TRACE(c.Text);
    const std::string File = (Dir / "bad.zqv");
    WriteAll(File, c.Text);
    TTreeBoxDrawing Box(tttOriTree);
    // The box has a tree before the import, so the last check proves that a failed import clears
    // it.
    ASSERT_TRUE(Box.SetTreeList(ListOf("((A,B),(C,D));"), false));
    try {
      Box.ImportFromZova(File);
      ADD_FAILURE() << "accepted";
    } catch (const EZovaError& e) {
      EXPECT_NE(std::string(e.what()).find(c.What), std::string::npos) << e.what();
    }
    EXPECT_EQ(Box.NoOfTrees(), 0);
  }
}

// Splits with the summed length of their branches (the two branches at a
// root of two children are one split), tips included.
std::map<std::string, double> SplitLengths(const TTreeData& T, const std::vector<std::string>& Names) {
  const std::set<std::string> All(Names.begin(), Names.end());
  const auto Sets = TipSets(T, Names);
  std::map<std::string, double> M;
  const int32_t Root = T.RootIndex();
  // The root has no branch above it and is skipped. Adding up joins the two root branches, which
  // share one key: root branches of 0.25 and 0.5 become one split of length 0.75.
  for (int32_t j = 0; j < 2 * T.NoOfOTUs() - 1; ++j)
    if (j != Root) M[SplitKey(Sets[static_cast<size_t>(j)], All)] += T.GetBLen(j);
  return M;
}

struct TExport {
  std::string Text;
  std::map<std::string, double> Expected;  // the box's tree
};

// The Newick texts the box writes of three trees, with the box's trees.
std::vector<TExport> Exports() {
  std::vector<TExport> Out;
  // The sources cover a root of three children, a length in exponent form, support values as
  // labels, and quoted labels with a blank and a doubled apostrophe.
  const char* Sources[] = {
      "((t1:0.1,t2:0.25):0.5,(t3:0.125,(t4:1e-05,t5:3.75):0.0625):0.2,t6:1.5);",
      "(((a:1,b:2)90:0.5,c:3)75:0.25,(d:1,e:0.001)60:0.5);",
      "((x:0.3,y:0.7)'node one':0.1,(z:0.2,w:0.4)'it''s two':0.6);",
  };
  for (const char* Source : Sources) {
    TTreeBoxDrawing Box(tttOriTree);
    EXPECT_TRUE(Box.SetTreeList(ListOf(Source), false));
    std::unique_ptr<TTreeData> Owned;
    const auto Expected = SplitLengths(*Box.GetCurrentTree(Owned), NamesOf(*Box.GetTreeList()));
    TNewickExportOptions o;
    o.BranchLengths = true;
    // Support is asked for only where the list has any.
    o.BootstrapValues = Box.GetTreeList()->isStats();
    o.NodeLabels = true;
    o.QuotedNodeLabels = true;
    // Two texts are added per source, in a fixed order, because the stored files are matched by
    // position. Both share one expectation, as the place of the root does not change the summed
    // splits.
    Out.push_back({Box.GetNewickTree(o), Expected});
    Out.push_back({Box.GetRootedNewickTreeNoBcl(), Expected});
  }
  return Out;
}

// ape::read.tree and DendroPy read the exports (fixtures made from
// exports.nwk by make_treebox_exports.R and make_treebox_exports.py): the
// box's splits with its lengths to 1e-10.
TEST(TreeBoxNewick, ExportsReadBackByApeAndDendroPyGiveTheBoxsTrees) {
  const std::vector<TExport> All = Exports();
  const std::string Dir = std::string(ZOVA_TEST_DATA_DIR) + "/treebox/";
  // With this variable set the test only writes the input for the fixture scripts and compares
  // nothing.
  if (std::getenv("ZOVA_WRITE_TREEBOX_EXPORTS")) {
    std::ofstream Out(Dir + "exports.nwk", std::ios::trunc);
    for (const TExport& e : All) Out << e.Text << "\n";
    GTEST_SKIP() << "exports written; run the fixture scripts";
  }
  std::ifstream Stored(Dir + "exports.nwk");
  std::vector<std::string> Lines;
  for (std::string Line; std::getline(Stored, Line);) Lines.push_back(Line);
  // The readers' results belong to the stored texts, so they mean something only while the box
  // still writes exactly those.
  ASSERT_EQ(Lines.size(), All.size());
  for (size_t i = 0; i < All.size(); ++i)
    ASSERT_EQ(Lines[i], All[i].Text) << "the export texts changed: make the fixtures again";
  for (const char* Reader : {"exports_ape.txt", "exports_dendropy.txt"}) {
    SCOPED_TRACE(Reader);
    std::ifstream In(Dir + Reader);
    ASSERT_TRUE(In.good());
    std::vector<std::map<std::string, double>> Read;
    for (std::string Line; std::getline(In, Line);) {
      std::istringstream W(Line);
      std::string Head;
      W >> Head;
      // A "tree" line opens a new tree and the "split" lines after it, each a length and a key, go
      // into the latest one. A split therefore needs a tree line before it.
      if (Head == "tree") Read.emplace_back();
      if (Head == "split") {
        double v = 0;
        std::string k;
        W >> v >> k;
        Read.back()[k] = v;
      }
    }
    ASSERT_EQ(Read.size(), All.size());
    for (size_t i = 0; i < All.size(); ++i) {
      SCOPED_TRACE(All[i].Text);
      // Equal sizes together with the lookup of each key below mean that both sides have exactly
      // the same splits.
      ASSERT_EQ(Read[i].size(), All[i].Expected.size());
      for (const auto& [k, v] : Read[i]) {
        ASSERT_TRUE(All[i].Expected.count(k)) << k;
        EXPECT_NEAR(All[i].Expected.at(k), v, 1e-10) << k;
      }
    }
  }
}

}  // namespace
}  // namespace zova
