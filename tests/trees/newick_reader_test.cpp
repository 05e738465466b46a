#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "common/errors.h"
#include "platform/recording_dialogs.h"
#include "scratch_dir.h"
#include "split_test_helpers.h"
#include "trees/tree_list.h"

namespace zova {
namespace {

// Descendant taxon names of every internal node (node number -> sorted names).
std::map<int32_t, std::set<std::string>> Clades(const TTreeList& list, int32_t treeIndex = 0) {
  const TTreeData& t = *list.Items(treeIndex);
  const int32_t n = t.NoOfOTUs();
  std::map<int32_t, std::set<std::string>> clades;
  // Children before parents is not guaranteed in general: resolve on demand.
  std::vector<int32_t> order;
  std::function<void(int32_t)> visit = [&](int32_t node) {
    if (node < n || clades.count(node)) return;
    const TNodeData nd = t.GetNode(node - n);
    visit(nd.des1);
    visit(nd.des2);
    std::set<std::string> s;
    for (int32_t d : {nd.des1, nd.des2}) {
      if (d < n)
        s.insert(list.GetOTUName(d));
      else
        s.insert(clades[d].begin(), clades[d].end());
    }
    clades[node] = s;
  };
  for (int32_t k = n; k < 2 * n - 1; ++k) visit(k);
  return clades;
}

// The clade of each internal node written as "a,b,c".
std::string CladeText(const std::set<std::string>& s) {
  std::string out;
  for (const auto& x : s) out += (out.empty() ? "" : ",") + x;
  return out;
}

// Patristic distance between taxa a and b.
double Patristic(const TTreeData& t, int32_t a, int32_t b) {
  const int32_t n = t.NoOfOTUs();
  std::vector<int32_t> parent(static_cast<size_t>(2 * n - 1), -1);
  for (int32_t i = 0; i < n - 1; ++i) {
    parent[static_cast<size_t>(t.GetNode(i).des1)] = n + i;
    parent[static_cast<size_t>(t.GetNode(i).des2)] = n + i;
  }
  std::map<int32_t, double> up;
  double d = 0;
  for (int32_t x = a; x >= 0; x = parent[static_cast<size_t>(x)]) {
    up[x] = d;
    d += t.GetBLen(x);
  }
  d = 0;
  for (int32_t x = b; x >= 0; x = parent[static_cast<size_t>(x)]) {
    if (up.count(x)) return d + up[x];
    d += t.GetBLen(x);
  }
  return -1;
}

using testing::FixturePath;

TEST(NewickReader, RedundantParenthesesAreRemovedWithWarnings) {
  TTreeList a, b;
  ASSERT_TRUE(a.ImportFromNewick("((a,b),c);"));
  ASSERT_TRUE(b.ImportFromNewick("(((a,b),c));"));
  EXPECT_TRUE(a.Items(0)->SameTopology(*b.Items(0)));
  EXPECT_FALSE(a.HasParserWarnings());
  ASSERT_TRUE(b.HasParserWarnings());
  EXPECT_EQ(b.ParserWarnings(),
            "When removing extra parentheses, ZOVA removed the character \"(\" at column 1\n"
            "When removing extra parentheses, ZOVA removed the character \")\" at column 11\n");

  TTreeList c;
  ASSERT_TRUE(c.ImportFromNewick("((a:0.1,b:0.2):0.5,(e):0.3);"));
  EXPECT_EQ(c.NoOfOTUs(), 3);
  EXPECT_EQ(c.Items(0)->GetBLen(2), 0.0);  // e lost the :0.3 with its parentheses
  EXPECT_EQ(c.GetOTUName(2), "e");
}

TEST(NewickReader, ExtraClosingParenthesisIsRepaired) {
  TTreeList list;
  ASSERT_TRUE(list.ImportFromNewick("((a,b),c));"));
  EXPECT_EQ(list.NoOfOTUs(), 3);
  EXPECT_NE(list.ParserWarnings().find("Extra closing parenthesis characters"), std::string::npos);
}

TEST(NewickReader, RootednessAndMultifurcations) {
  TTreeList list;
  ASSERT_TRUE(list.ImportFromNewick("(a,b,c);"));
  EXPECT_FALSE(list.isRooted());
  const TTreeData& t = *list.Items(0);
  EXPECT_EQ(t.GetNode(0).des1, 0);
  EXPECT_EQ(t.GetNode(0).des2, 1);
  EXPECT_EQ(t.GetNode(1).des1, 3);
  EXPECT_EQ(t.GetNode(1).des2, 2);
  ASSERT_TRUE(list.ImportFromNewick("((a,b),c);"));
  EXPECT_TRUE(list.isRooted());
  ASSERT_TRUE(list.ImportFromNewick("((a,b,c,d),e);"));  // an inner multifurcation
  EXPECT_TRUE(list.isRooted());
  EXPECT_TRUE(IsRootedTree("((a,b),c);", nullptr));
  EXPECT_FALSE(IsRootedTree("(a,b,c);", nullptr));
}

// The support-value rules: how numbers after groups are read.
TEST(NewickReader, SupportValueForms) {
  struct TCase {
    const char* Text;
    bool BLen;
    double MaxStats;
    const char* StatsName;
    double Support;  // of the group holding a and b
    double BLenAB;   // branch length of that group
  } cases[] = {
      {"((a:0.1,b:0.2):0.3,c:0.4);", true, -1.0, "", 0.0, 0.3},
      {"((a,b)95,(c,d)80);", false, 0.0, "Unknown", 95, 0},
      {"((a,b)0.95,c);", false, 1.0, "Branch Support", 0.95, 0},
      {"((a,b)95.5,c);", false, 100.0, "Branch Support", 95.5, 0},
      {"((a:0.1,b:0.2)[95]:0.3,c:0.4);", true, 0.0, "Unknown", 95, 0.3},
      {"((a:0.1,b:0.2)95:0.3,c:0.4);", true, 0.0, "Unknown", 95, 0.3},
      {"((a,b):95,c);", false, 0.0, "Unknown", 95, 0},
      // Frequencies written as lengths: lent as supports, kept as lengths.
      {"((a:100,b:100):60,c:100);", true, 100.0, "Branch Support", 60, 60},
      {"((a,b)'lbl'95,c);", false, 0.0, "Unknown", 95, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    TTreeList list;
    ASSERT_TRUE(list.ImportFromNewick(c.Text)) << list.ErrorMsg;
    EXPECT_EQ(list.isBLen(), c.BLen);
    EXPECT_DOUBLE_EQ(list.MaxStats(), c.MaxStats);
    EXPECT_EQ(list.StatsName, c.StatsName);
    const TTreeData& t = *list.Items(0);
    const int32_t ab = t.NoOfOTUs();  // (a,b) is the first group joined
    EXPECT_DOUBLE_EQ(t.GetStats(ab), c.Support);
    EXPECT_DOUBLE_EQ(t.GetBLen(ab), c.BLenAB);
  }
  TTreeList labelled;
  ASSERT_TRUE(labelled.ImportFromNewick("((a,b)'lbl'95,c);"));
  EXPECT_EQ(labelled.Items(0)->GetInternalNodeLabel(0), "lbl");
}

TEST(NewickReader, SupportStandardDeviations) {
  TTreeList list;
  ASSERT_TRUE(list.ImportFromNewick("((a,b)95[stddev=2.5],c);"));
  const TTreeData& t = *list.Items(0);
  EXPECT_EQ(t.GetStats(3), 95);
  ASSERT_TRUE(t.isStatsStdDev());
  EXPECT_EQ(t.GetStatsStdDev(3), 2.5);
  EXPECT_FALSE(list.ImportFromNewick("((a,b)95[stddev=x],c);"));
  EXPECT_EQ(list.ErrorMsg, "failed to parse bootstrap std dev from 95[stddev=x]");
}

TEST(NewickReader, QuotedLabelsAndNames) {
  TTreeList list;
  ASSERT_TRUE(list.ImportFromNewick("((a,b)'x',(c,d)'y')'z';"));
  const TTreeData& t = *list.Items(0);
  EXPECT_EQ(t.GetInternalNodeLabel(0), "x");
  EXPECT_EQ(t.GetInternalNodeLabel(1), "y");
  EXPECT_EQ(t.GetInternalNodeLabel(2), "z");
  EXPECT_EQ(list.NodeLabelToID("Y"), 1);

  ASSERT_TRUE(list.ImportFromNewick("('Homo  sapiens_x',Homo_sapiens,'it''s',' (odd): name ');"));
  EXPECT_EQ(list.GetOTUName(0), "Homo  sapiens_x");
  EXPECT_EQ(list.GetOTUName(1), "Homo sapiens");
  EXPECT_EQ(list.GetOTUName(2), "it's");
  EXPECT_EQ(list.GetOTUName(3), " (odd): name ");
}

TEST(NewickReader, BlanksLineBreaksTabsAndComments) {
  TTreeList list;
  ASSERT_TRUE(list.ImportFromNewick("[&R] ( (a : 0.1 [c1],\r\n b:0.2)\t:0.3 , c:0.4 ) ;"));
  EXPECT_EQ(list.NoOfOTUs(), 3);
  EXPECT_DOUBLE_EQ(list.Items(0)->GetBLen(3), 0.3);
  EXPECT_FALSE(list.ImportFromNewick("((a,b),c]);"));
  EXPECT_FALSE(list.ImportFromNewick("((a,b)[x,c);"));
}

TEST(NewickReader, TwoTaxonTreeKeepsItsBranchLengths) {
  TTreeList list;
  ASSERT_TRUE(list.ImportFromNewick("(a:0.1,b:0.2);"));
  ASSERT_TRUE(list.isBLen());
  EXPECT_DOUBLE_EQ(list.Items(0)->GetBLen(0), 0.1);
  EXPECT_DOUBLE_EQ(list.Items(0)->GetBLen(1), 0.2);
  EXPECT_DOUBLE_EQ(list.MaxStats(), -1.0);
  ASSERT_TRUE(list.ImportFromNewick("(a:0.5,b:0.5);"));
  EXPECT_TRUE(list.isBLen());
}

TEST(NewickReader, EqualTaxonBranchesKeepTheirLengths) {
  TTreeList list;
  // Groups longer than the taxon branches cannot be frequencies.
  const std::string text = "((a:0.5,b:0.5):0.2,(c:0.5,d:0.5):0.7);";
  ASSERT_TRUE(list.ImportFromNewick(text)) << list.ErrorMsg;
  ASSERT_TRUE(list.isBLen());
  EXPECT_DOUBLE_EQ(list.MaxStats(), -1.0);
  EXPECT_EQ(list.OutputNewickTree(0, true, false, 0.0), text);
  // Support values of its own: the lengths are lengths, the supports stay.
  ASSERT_TRUE(list.ImportFromNewick("((a:0.5,b:0.5)95:0.2,(c:0.5,d:0.5)80:1.4);"));
  ASSERT_TRUE(list.isBLen());
  const TTreeData& t = *list.Items(0);
  EXPECT_DOUBLE_EQ(t.GetStats(4), 95);
  EXPECT_DOUBLE_EQ(t.GetStats(5), 80);
  EXPECT_DOUBLE_EQ(t.GetBLen(4), 0.2);
  EXPECT_DOUBLE_EQ(t.GetBLen(5), 1.4);
  // Unit lengths everywhere hold no frequency of a partial group.
  ASSERT_TRUE(list.ImportFromNewick("((a:1,b:1):1,(c:1,d:1):1);"));
  EXPECT_TRUE(list.isBLen());
  EXPECT_DOUBLE_EQ(list.MaxStats(), -1.0);
}

// A tree that writes no support value is read without any, whatever its
// shape: equal lengths at a root of three or more children (whose resolved
// pair has no length of its own) are no consensus frequencies.
TEST(NewickReader, TreesWithoutSupportValuesHaveNoneInEveryShape) {
  struct TCase {
    const char* Text;
    bool Rooted;
    bool BLen;
    const char* Label;  // of the first node joined, when written
    double FirstNodeBLen;  // 0 for a node that resolves a multifurcation
  } cases[] = {
      {"((a:0.1,b:0.1):0.1,c:0.1,(d:0.1,e:0.1):0.1);", false, true, "", 0.1},
      {"((a:0.1,b:0.1):0.1,c:0.1,d:0.1,e:0.1);", false, true, "", 0.1},
      {"((a:0.1,b:0.1)'x':0.1,c:0.1,(d:0.1,e:0.1)'y':0.1);", false, true, "x", 0.1},
      {"((a:0.1,b:0.2):0.1,c:0.1,(d:0.1,e:0.1):0.1);", false, true, "", 0.1},
      {"((a,b),c,(d,e));", false, false, "", 0.0},
      {"((a,b)'x',c,(d,e)'y');", false, false, "x", 0.0},
      {"(((a:0.1,b:0.1):0.1,c:0.1):0.1,(d:0.1,e:0.1):0.1);", true, true, "", 0.1},
      {"(((a:0.1,b:0.1)'x':0.1,c:0.1):0.1,(d:0.1,e:0.1):0.1);", true, true, "x", 0.1},
      {"(((a,b),c),(d,e));", true, false, "", 0.0},
      {"(((a,b)'x',c)'z',(d,e));", true, false, "x", 0.0},
      {"((a:0.1,b:0.1,c:0.1):0.1,d:0.1,e:0.1);", false, true, "", 0.0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    TTreeList list;
    ASSERT_TRUE(list.ImportFromNewick(c.Text)) << list.ErrorMsg;
    EXPECT_FALSE(list.isStats());
    EXPECT_DOUBLE_EQ(list.MaxStats(), -1.0);
    EXPECT_EQ(list.isRooted(), c.Rooted);
    EXPECT_EQ(list.isBLen(), c.BLen);
    const TTreeData& t = *list.Items(0);
    EXPECT_DOUBLE_EQ(t.GetBLen(0), c.BLen ? 0.1 : 0.0);
    EXPECT_DOUBLE_EQ(t.GetBLen(t.NoOfOTUs()), c.FirstNodeBLen);
    EXPECT_EQ(t.GetInternalNodeLabel(0), c.Label);
  }
  // A consensus whose partial group stands beside a multifurcation is still one.
  TTreeList consensus;
  ASSERT_TRUE(consensus.ImportFromNewick("((a:100,b:100):60,c:100,d:100);"));
  EXPECT_DOUBLE_EQ(consensus.MaxStats(), 100.0);
  EXPECT_DOUBLE_EQ(consensus.Items(0)->GetStats(4), 60.0);
}

TEST(NewickReader, ZeroInternalLengthsAreLengths) {
  TTreeList list;
  ASSERT_TRUE(list.ImportFromNewick("((a:0.1,b:0.2):0.0,c:0.3);"));
  EXPECT_TRUE(list.isBLen());
  EXPECT_DOUBLE_EQ(list.Items(0)->GetBLen(0), 0.1);
  EXPECT_DOUBLE_EQ(list.MaxStats(), -1.0);
}

TEST(NewickReader, SeveralTreesShareTheNames) {
  TTreeList list;
  ASSERT_TRUE(list.ImportFromNewick("tree1 = ((a,b),c);\n((c,a),b);\n(b,(c,a));"));
  ASSERT_EQ(list.NoOfTrees(), 3);
  EXPECT_EQ(list.Items(2)->Freq, 1.0);
  EXPECT_EQ(list.Items(1)->GetNode(0).des1, 2);
  EXPECT_EQ(list.Items(1)->GetNode(0).des2, 0);

  EXPECT_FALSE(list.ImportFromNewick("((a,b),c);((a,b),x);"));
  EXPECT_EQ(list.NoOfTrees(), 0);
  EXPECT_EQ(list.NoOfOTUs(), 0);
  EXPECT_NE(list.ErrorMsg.find("\"x\""), std::string::npos);
  EXPECT_FALSE(list.ImportFromNewick("((a,b),c);((a,b),(c,d));"));
  EXPECT_FALSE(list.ImportFromNewick("((a,b),c);(a,b);"));
}

TEST(NewickReader, NamesListGivesIndexes) {
  TStringList names{"c", "Homo sapiens", "a", "b"};
  TTreeList list;
  ASSERT_TRUE(list.ImportFromNewick("((a,Homo_sapiens),(b,c));", &names));
  const TTreeData& t = *list.Items(0);
  EXPECT_EQ(t.GetNode(0).des1, 2);
  EXPECT_EQ(t.GetNode(0).des2, 1);
  EXPECT_EQ(list.GetOTUName(1), "Homo sapiens");
  EXPECT_FALSE(list.ImportFromNewick("((a,q),(b,c));", &names));
}

// With the data's names, a tree whose taxa do not fit them fails, and the
// reason names the taxa that do not fit: all of them, and for a tree one
// taxon short the missing one (it used to name a taxon the tree does hold),
// wherever that taxon stands among the names (a tree lacking only the last
// one was read over the others, to fail only in the run).
TEST(NewickReader, ATreeWhoseTaxaDoNotFitTheNamesNamesThem) {
  const TStringList names{"t1", "t2", "t3", "t4", "t5"};
  struct TCase {
    const char* Name;
    const char* Newick;
    const char* Reason;
  } cases[] = {
      {"a taxon the data lack", "((t1,t2),(t3,(t4,t33)),t5);", "Taxa of the tree not in the data: t33."},
      {"one short, the first name", "((t2,t3),(t4,t5));", "Taxa of the data not in the tree: t1."},
      {"one short, the last name", "((t1,t3),(t2,t4));", "Taxa of the data not in the tree: t5."},
      {"two short, the last names", "((t1,t3),t2);", "Taxa of the data not in the tree: t4 and t5."},
      {"one twice", "((t1,t2),(t3,(t4,t5)),t2);", "Taxa more than once in the tree: t2."},
      {"several at once", "((t1,t1),(t3,'t 9'),(x,y),(z,w));",
       "Taxa of the data not in the tree: t2, t4 and t5. Taxa of the tree not in the data: t 9, x, y and 2 more. "
       "Taxa more than once in the tree: t1."},
      {"in a later tree", "((t1,t2),(t3,(t4,t5)));((t1,t2),(t3,t4));", "Tree 2: Taxa of the data not in the tree: t5."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTreeList list;
    EXPECT_FALSE(list.ImportFromNewick(c.Newick, &names));
    EXPECT_EQ(list.NoOfTrees(), 0);
    EXPECT_EQ(list.ErrorMsg, c.Reason);
  }
  // Names written otherwise than in the data still fit.
  TTreeList list;
  EXPECT_TRUE(list.ImportFromNewick("(('t1',t2),(t3,(t4,\"t5\")));", &names)) << list.ErrorMsg;
  EXPECT_EQ(list.NoOfOTUs(), 5);
}

// A run's user tree must hold every taxon of the run: the reason comes with
// the failure, not the whole Newick text.
TEST(NewickReader, ARunsUserTreeFailsWithTheReadersReason) {
  const TStringList names{"t1", "t2", "t3", "t4"};
  TTreeList list;
  ImportRunUserTree(list, "((t1,t2),(t3,t4));", names);
  EXPECT_EQ(list.NoOfOTUs(), 4);
  const std::pair<const char*, const char*> cases[] = {
      {"((t1,t2),t3);", "failed to load the newick string: Taxa of the data not in the tree: t4."},
      {"((t1,t2),(t3,t44));",
       "failed to load the newick string: Taxa of the data not in the tree: t4. Taxa of the "
       "tree not in the data: t44."},
      {"",
       "failed to load the newick string: The newick tree file you specified was empty.  Please check that your "
       "tree file is valid."},
  };
  for (const auto& [newick, message] : cases) {
    try {
      ImportRunUserTree(list, newick, names);
      ADD_FAILURE() << newick;
    } catch (const EZovaError& e) {
      EXPECT_EQ(std::string(e.what()), message);
    }
  }
}

TEST(NewickReader, DuplicateNamesAreWarned) {
  TTreeList list;
  ASSERT_TRUE(list.ImportFromNewick("((a,b),(a,c));"));
  EXPECT_EQ(list.NoOfOTUs(), 4);
  EXPECT_EQ(list.ParserWarnings(), "duplicate name found: a\n");
  ASSERT_TRUE(list.ImportFromNewick("((a,b),(a,(b,(c,a))));"));
  EXPECT_EQ(list.RepeatedOTUNames().ToVector(), (std::vector<std::string>{"a", "b"}));
}

TEST(NewickReader, FailuresReportTheirReason) {
  struct TCase {
    const char* Text;
    const char* Reason;
  } cases[] = {
      {"(a);", "The Newick tree must hold at least two taxa"},
      {";", "The Newick tree must hold at least two taxa"},
      {"(a,b));((a,b);", nullptr},
      {"((a,b),c)x,d;", nullptr},
      {"(a,b)c:0.1;", "Bad Newick string. Processing terminated early at character 6 of 11 in the Newick string"},
      {"((a,b),c),(d,e);", nullptr},
      {"((a:x,b),c);", "Could not read the branch length \"x\""},
      {"((a:inf,b:1):1,c:1);", "Could not read the branch length \"inf\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    TTreeList list;
    EXPECT_FALSE(list.ImportFromNewick(c.Text));
    EXPECT_EQ(list.NoOfTrees(), 0);
    EXPECT_FALSE(list.ErrorMsg.empty());
    if (c.Reason) {
      EXPECT_EQ(list.ErrorMsg, c.Reason);
    }
  }
  TTreeList list;
  try {
    list.ImportFromNewick("");
    FAIL();
  } catch (const EZovaError& e) {
    EXPECT_STREQ(e.what(), "The newick tree file you specified was empty.  Please check that your tree file is valid.");
  }
}

// A text whose parentheses do not pair is refused naming the parenthesis
// and where it stands (the repair would make another tree of it); one the
// repair makes whole is read. Names in double quotes are quoted names, as in
// single quotes: their parentheses, semicolons and blanks are theirs.
TEST(NewickReader, UnpairedParenthesesAndQuotedNamesAreToldAsWritten) {
  TScopedRecordingDialogs dialogs;
  struct TCase {
    const char* Text;
    const char* Reason;  // nullptr: read, with these names
    std::vector<std::string> Names;
  } cases[] = {
      {"((a,b),(c,d);", "The left parenthesis at column 1 of tree 1 is not closed before its semicolon at column 13",
       {}},
      {"(a,b,(c,d)", "The left parenthesis at column 1 of tree 1 is not closed before the end of the text", {}},
      {"(a,(b,c),(d,e;", "The left parenthesis at column 10 of tree 1 is not closed before its semicolon at column 14",
       {}},
      {"((a,b),c)d);", "The right parenthesis at column 11 of tree 1 closes no group", {}},
      {"((a,b)),(c,d));", "The right parenthesis at column 14 of tree 1 closes no group", {}},
      {"((a,b),c);((a,b),c;",
       "The left parenthesis at column 11 of tree 2 is not closed before its semicolon at column 19", {}},
      {"((a,b),\n(c,d);",
       "The left parenthesis at line 1, column 1 of tree 1 is not closed before its semicolon at line 2, column 6", {}},
      {"((\"a(b\",c),(d,e);",
       "The left parenthesis at column 1 of tree 1 is not closed before its semicolon at column 17", {}},
      {"[(] ((a,b),(c,d);",
       "The left parenthesis at column 5 of tree 1 is not closed before its semicolon at column 17", {}},
      {"(((a,b),c);", nullptr, {"a", "b", "c"}},
      {"((a,b),c));", nullptr, {"a", "b", "c"}},
      {"((\"a;b\",c),(d,e));", nullptr, {"a;b", "c", "d", "e"}},
      {"((\"a b\",c),(d,e));", nullptr, {"a b", "c", "d", "e"}},
      {"((\"a(1)\",c),(d,\"e)\"));", nullptr, {"a(1)", "c", "d", "e)"}},
      {"((\"it\"\"s\",'x\"y'),(d,e));", nullptr, {"it\"s", "x\"y", "d", "e"}},
      {"((\"a,b\":0.1,c:0.2)\"n(1)\":0.3,d:0.4);", nullptr, {"a,b", "c", "d"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    dialogs.PushReply(mrYes);  // the semicolon question, where asked
    TTreeList list;
    const bool read = list.ImportFromNewick(c.Text);
    if (c.Reason) {
      EXPECT_FALSE(read);
      EXPECT_EQ(list.NoOfTrees(), 0);
      EXPECT_EQ(list.ErrorMsg, c.Reason);
      continue;
    }
    ASSERT_TRUE(read) << list.ErrorMsg;
    EXPECT_EQ(list.OTUNameList().ToVector(), c.Names);
  }
  // A file names the line of the fault.
  const std::string path = test::ScratchDir().string() + "/ta_unpaired.nwk";
  std::ofstream(path, std::ios::binary) << "((a,b),\r\n(c,d),\r\n(e,f);\r\n";
  TTreeList file;
  EXPECT_FALSE(file.ImportFromNewickFile(path));
  EXPECT_EQ(file.ErrorMsg,
            "The left parenthesis at line 1, column 1 of tree 1 is not closed before its semicolon at line 3, "
            "column 6");
}

TEST(NewickReader, MissingSemicolonAsksFirst) {
  TScopedRecordingDialogs dialogs;
  TTreeList list;
  ASSERT_TRUE(list.ImportFromNewick("((x,y),z);"));
  dialogs.PushReply(mrNo);
  EXPECT_FALSE(list.ImportFromNewick("((a,b),c)"));
  EXPECT_EQ(list.NoOfTrees(), 1);  // left as it was
  EXPECT_EQ(list.GetOTUName(0), "x");
  dialogs.PushReply(mrYes);
  EXPECT_TRUE(list.ImportFromNewick("((a,b),c)"));
  EXPECT_EQ(list.GetOTUName(0), "a");
  const auto shown = dialogs.Shown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].Caption, "Semicolon Missing");
  EXPECT_TRUE(shown[0].Buttons.Contains(mbYes));
  EXPECT_TRUE(shown[0].Buttons.Contains(mbNo));
}

TEST(NewickReader, FileReading) {
  TTreeList list;
  EXPECT_FALSE(list.ImportFromNewickFile(FixturePath("no_such_file.nwk")));
  const std::string path = test::ScratchDir().string() + "/ta_two_lines.nwk";
  {
    std::ofstream f(path);
    f << "((a:0.1,b:0.2):0.3,\r\nc:0.4);\n";
  }
  ASSERT_TRUE(list.ImportFromNewickFile(path));
  EXPECT_EQ(list.NoOfOTUs(), 3);
  // A UTF-8 byte-order mark in front of the file or of the text is skipped.
  {
    std::ofstream f(path, std::ios::binary);
    f << "\xEF\xBB\xBF(apple:0.1,b:0.2,c:0.4);\n";
  }
  TTreeList marked;
  ASSERT_TRUE(marked.ImportFromNewickFile(path)) << marked.ErrorMsg;
  EXPECT_EQ(marked.GetOTUName(0), "apple");
  TTreeList text;
  ASSERT_TRUE(text.ImportFromNewick("\xEF\xBB\xBF(apple,b,c);")) << text.ErrorMsg;
  EXPECT_EQ(text.GetOTUName(0), "apple");
}

// Trees written by independent tools (R's ape, DendroPy), checked against the
// distances, branch-length sums and clades that those tools computed.
class ApeFixture : public ::testing::TestWithParam<const char*> {};

TEST_P(ApeFixture, MatchesApe) {
  const std::string base = GetParam();
  TTreeList list;
  ASSERT_TRUE(list.ImportFromNewickFile(FixturePath(base + ".nwk"))) << list.ErrorMsg;
  const TTreeData& t = *list.Items(0);
  std::ifstream expected(FixturePath(base + ".expected"));
  std::string line;
  int32_t distances = 0, clades = 0;
  const auto all = Clades(list);
  while (std::getline(expected, line)) {
    std::istringstream in(line);
    std::string key;
    in >> key;
    if (key == "ntips") {
      int32_t n;
      in >> n;
      EXPECT_EQ(list.NoOfOTUs(), n);
    } else if (key == "rooted") {
      int32_t r;
      in >> r;
      EXPECT_EQ(list.isRooted(), r == 1);
    } else if (key == "sumblen") {
      double s;
      in >> s;
      EXPECT_NEAR(t.GetSBL(), s, 1e-9);
    } else if (key == "dist") {
      std::string a, b;
      double d;
      in >> a >> b >> d;
      // ape keeps underscores; the reader reads them as blanks.
      std::replace(a.begin(), a.end(), '_', ' ');
      std::replace(b.begin(), b.end(), '_', ' ');
      EXPECT_NEAR(Patristic(t, list.NodeNameToID(a), list.NodeNameToID(b)), d, 1e-12) << a << " " << b;
      ++distances;
    } else if (key == "clade") {
      std::string support, tips;
      in >> support >> tips;
      std::replace(tips.begin(), tips.end(), '_', ' ');
      bool found = false;
      for (const auto& [node, names] : all) {
        if (CladeText(names) != tips) continue;
        found = true;
        EXPECT_DOUBLE_EQ(t.GetStats(node), std::stod(support)) << tips;
      }
      EXPECT_TRUE(found) << tips;
      ++clades;
    }
  }
  EXPECT_GT(distances, 0);
  if (base == "ape_rooted_200" || base == "ape_unrooted_60" || base == "ape_equal_tips_support_4") {
    EXPECT_GT(clades, 0);
  }
}

// The ones whose taxon branches all have one length come from ape and from
// DendroPy (make_ape_fixtures.R, make_dendropy_fixtures.py).
INSTANTIATE_TEST_SUITE_P(Trees, ApeFixture,
                         ::testing::Values("ape_rooted_200", "ape_unrooted_60", "ape_caterpillar_3000",
                                           "ape_equal_tips_4", "ape_unit_lengths_16", "ape_equal_tips_support_4",
                                           "dendropy_equal_tips_8", "dendropy_ultrametric_8"));

}  // namespace
}  // namespace zova
