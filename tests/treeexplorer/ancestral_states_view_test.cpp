// Ancestral states in the Tree Explorer: the node texts of each display mode
// on a likelihood result (against phangorn's and IQ-TREE 2's marginal
// reconstructions of woodmouse) and on a parsimony result (against phangorn's
// MPR sets), the rules of each mode on their edge values, the navigators
// and the rows of the information window.

#include "treeexplorer/ancestral_states_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "common/char_codes.h"
#include "common/string_utils.h"
#include "mlanalysis/ml_analyzer_fixtures.h"
#include "parsimony/compute_parsim_info.h"
#include "treeexplorer/ancestral_state_exports.h"
#include "treeexplorer/treeexplorer_test_support.h"

namespace zova {
namespace {

using TTipSet = std::set<std::string>;

// ZOVA_TEST_DATA_DIR has to be a string literal set by the build. A wrong path raises no error
// here: the stream opened on it just yields no lines, so the tests count the rows they have
// checked.
std::string AncFixture(const std::string& Name) {
  return std::string(ZOVA_TEST_DATA_DIR) + "/treeexplorer/ancestral/" + Name;
}

// The tips below node Index of a box.
TTipSet Cluster(const TTreeBoxDrawing& Box, int32_t Index) {
  TStringList l;
  Box.GetOTUNamesInCluster(Index, l);
  return TTipSet(l.begin(), l.end());
}

// The box node (1-based) of the vertex that a reference tool names by the
// tips below it in its own rooting: the tips not below it form one of the
// vertex's three neighbouring subtrees in ours. 0 when none (a root).
int32_t BoxNodeOfClade(const TTreeBoxDrawing& Box, const TTipSet& Tips) {
  // The root is the highest-numbered node, so its cluster is the full set of tips.
  const TTipSet all = Cluster(Box, Box.GetNoOfNodes());
  TTipSet rest;
  std::set_difference(all.begin(), all.end(), Tips.begin(), Tips.end(), std::inserter(rest, rest.end()));
  if (rest.empty() || Tips.empty()) return 0;
  // Tips are nodes 1 to NoOfOTUs(). The loop covers the internal nodes and stops before the root,
  // which only splits a branch and is no vertex of the unrooted tree.
  for (int32_t i = Box.NoOfOTUs() + 1; i < Box.GetNoOfNodes(); ++i) {
    int32_t d1 = 0, d2 = 0;
    Box.GetIntCoords(i, d1, d2);
    const TTipSet own = Cluster(Box, i);
    TTipSet up;
    std::set_difference(all.begin(), all.end(), own.begin(), own.end(), std::inserter(up, up.end()));
    // A vertex splits the tips in three: below each child, and everything above. With our tree
    // ((A,B),(C,D)) and the reference clade {B,C,D}, rest is {A}. That is a child of (A,B), so
    // this node is returned although its own cluster is {A,B}. The sets are compared whole, so the
    // order of tips or children has no effect.
    if (Cluster(Box, d1) == rest || Cluster(Box, d2) == rest || up == rest) return i;
  }
  return 0;
}

// Turns a comma-joined list into a set, so the order in which a reference file lists its tips does
// not matter. A repeated name counts once.
TTipSet TipsOf(const std::string& Joined) {
  TTipSet s;
  std::stringstream t(Joined);
  std::string name;
  while (std::getline(t, name, ',')) s.insert(name);
  return s;
}

// A likelihood result with ancestral states, shown in a model: woodmouse,
// HKY+G4 with the fixture's fixed parameters on its fixed tree.
struct TMLWindow {
  test::TTestExplorer X;
  // Borrowed from the model, which owns the analyzer after SetData. It must not be used once the
  // window is gone.
  TMLTreeAnalyzer* Analyzer = nullptr;
  TMLWindow() {
    auto analyzer = test::WoodmouseAnalyzer();
    const test::TAlignment a = test::ReadFasta("woodmouse.fasta");
    auto info = std::make_unique<TAnalysisInfo>();
    info->InitialUsrOperation = dtdoMLInferAncSeq;
    info->MyTreePack = std::make_unique<TTreePack>();
    for (TTreeType t : {ttAncState, ttML}) info->MyTreePack->AddType(t);
    info->MyOtuNames = a.Names;
    info->NoOfSeqs = a.Names.Count();
    // The length of the first sequence stands for the whole alignment, so the sequences must be
    // aligned and there must be at least one.
    info->NoOfSites = static_cast<int32_t>(a.Seqs[0].size());
    info->MyOriTreeList = std::make_unique<TTreeList>();
    // The tree is cloned while the local pointer still owns the analyzer. The move further down
    // leaves that pointer null, so this step cannot come after it.
    info->MyOriTreeList->Add(analyzer->InitTree->Clone());
    for (int32_t i = 0; i < a.Names.Count(); ++i) info->MyOriTreeList->SetOTUName(i, a.Names[i]);
    info->MyMLAnalyzer = std::move(analyzer);
    info->AnalysisSummary = std::make_unique<TAnalysisSummary>();
    X.Model.SetData(std::move(info));
    // Fetched back from the model because the local pointer was emptied by the move. The tests
    // that use it directly check it or would crash on null.
    Analyzer = X.Model.MLAnalyzer();
  }
};

// The tips below every labelled internal node of a Newick text.
std::map<std::string, TTipSet> LabelledClades(const std::string& Newick) {
  std::map<std::string, TTipSet> clades;
  // One read position shared by both lambdas: each leaves it on the first character it has not
  // consumed.
  size_t i = 0;
  // Reads a label up to the next delimiter, then skips a branch length if there is one, so
  // "n1:0.3" gives "n1". A node without a label gives an empty string.
  const auto name = [&] {
    std::string n;
    while (i < Newick.size() && std::string(",():;").find(Newick[i]) == std::string::npos) n += Newick[i++];
    if (i < Newick.size() && Newick[i] == ':') {
      ++i;
      while (i < Newick.size() && std::string(",();").find(Newick[i]) == std::string::npos) ++i;
    }
    return n;
  };
  // A std::function because the lambda calls itself. For "((a:1,b:2)n1:3,c)n2;" it records n1 as
  // {a,b} and n2 as {a,b,c}. The text must be well formed: nothing here checks for a missing
  // bracket.
  const std::function<TTipSet()> node = [&]() -> TTipSet {
    if (Newick[i] != '(') return {name()};
    TTipSet tips;
    do {
      // Steps over the opening bracket on the first pass and over a comma on later ones.
      ++i;
      const TTipSet t = node();
      tips.insert(t.begin(), t.end());
    } while (Newick[i] == ',');
    ++i;  // ')'
    const std::string label = name();
    // Nodes without a label are left out of the map, though their tips still reach the enclosing
    // clades. A label used twice would keep the clade read last.
    if (!label.empty()) clades[label] = tips;
    return tips;
  };
  node();
  return clades;
}

struct TProbRow {
  // Counted from 1, as in the reference files. The analyzer takes it as it is, while the box's
  // GetAncState takes it less 1.
  int32_t Site;
  double P[4];  // A C G T
};

// Expected texts from a reference's probabilities by the display rules.
std::string ShowAllOf(const double P[4]) {
  std::vector<std::pair<double, char>> v;
  for (int k = 0; k < 4; ++k) v.push_back({P[k], "ACGT"[k]});
  // A stable sort keeps equal probabilities in the order A C G T, so a tie gives the same text on
  // each run.
  std::stable_sort(v.begin(), v.end(), [](auto& a, auto& b) { return a.first > b.first; });
  std::string s;
  // The limit is 5% less a tolerance of 0.001, and 1e-12 absorbs floating-point error at the limit
  // itself. For A 0.93, C 0.021, G 0.049 and T 0 the text is "AG".
  for (auto& [p, c] : v)
    if (p >= 0.05 - 0.001 - 1e-12) s += c;
  return s;
}

// Both references are matched to our nodes by their clades, since each program numbers and roots
// the tree in its own way. The probabilities are compared first and then the texts, so a failure
// shows whether the computation or the display rule differs.
TEST(AncestralStatesDisplay, LikelihoodTextsAndProbabilitiesEqualPhangornAndIqTree) {
  TMLWindow w;
  ASSERT_NE(w.Analyzer, nullptr);
  TTreeBoxDrawing& box = w.X.Ori;
  // phangorn: rows per node (its clade) and site.
  std::map<int32_t, std::vector<TProbRow>> phangorn;
  {
    std::ifstream in(AncFixture("woodmouse_ml_marginal.txt"));
    std::string line;
    // Stays 0 until a "node" line names a clade that the box has. Rows under an unmatched clade
    // are skipped.
    int32_t node = 0;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream s(line);
      // rfind with position 0 tests for a prefix only and does not search the rest of the line.
      if (line.rfind("node ", 0) == 0) {
        std::string tag, tips;
        s >> tag >> tips;
        node = BoxNodeOfClade(box, TipsOf(tips));
        continue;
      }
      if (node == 0) continue;
      TProbRow r{};
      s >> r.Site >> r.P[0] >> r.P[1] >> r.P[2] >> r.P[3];
      phangorn[node].push_back(r);
    }
  }
  // An unrooted binary tree of n tips has n - 2 internal vertices. The reference's root is one of
  // them, but its clade is the full set of tips, so it cannot be placed and the other 12 remain.
  EXPECT_EQ(phangorn.size(), 12u) << "every internal vertex but phangorn's root";

  const TAncStateProc all = MLShowAllProc(*w.Analyzer, false);
  const TAncStateProc most = MLMostProbableProc(*w.Analyzer);
  const TAncStateProc hide = MLHideAmbiguousProc(*w.Analyzer);
  TAncStateRecArray alpha(4);
  int32_t checked = 0, ambiguous = 0;
  for (const auto& [node, rows] : phangorn)
    for (const TProbRow& r : rows) {
      // The analyzer counts nodes from 0 and sites from 1, the box nodes from 1 and sites from 0.
      // Hence node - 1 here and Site - 1 in the calls below.
      ASSERT_TRUE(w.Analyzer->GetAncStateProbAlphabetical(node - 1, r.Site, alpha));
      for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(alpha[static_cast<size_t>(k)].Prob, r.P[k], 1e-6) << "node " << node << " site " << r.Site;
      const double best = *std::max_element(r.P, r.P + 4);
      const std::string expectAll = ShowAllOf(r.P);
      EXPECT_EQ(box.GetAncState(all, node, r.Site - 1), expectAll) << node << " " << r.Site;
      EXPECT_EQ(box.GetAncState(most, node, r.Site - 1), expectAll.substr(0, 1));
      // The single best letter appears from 0.95 upwards, otherwise the text is empty. This is
      // stricter than show-all: at 0.94 with no other state above 0.049, show-all gives one letter
      // and this mode none.
      EXPECT_EQ(box.GetAncState(hide, node, r.Site - 1), best >= 0.95 ? expectAll.substr(0, 1) : "")
          << node << " " << r.Site;
      if (expectAll.size() > 1) ++ambiguous;
      ++checked;
    }
  // 92 sites are listed for each of the 12 nodes, 1104 rows in all. Without the count a shortened
  // fixture would pass unnoticed.
  EXPECT_EQ(checked, 12 * 92);
  EXPECT_GE(ambiguous, 8) << "the fixture holds nodes with more than one probable state";

  // IQ-TREE 2 writes five decimals: its probabilities agree to that.
  std::ifstream in(AncFixture("woodmouse_iqtree_ancestral.txt"));
  std::string newick, line;
  std::getline(in, newick);
  // IQ-TREE's node names to the tips below them in its tree.
  std::map<std::string, int32_t> nodeOf;
  // The first line of the file is the tree itself, which gives the node names their meaning. It
  // has to be read before the table.
  for (const auto& [label, tips] : LabelledClades(newick)) nodeOf[label] = BoxNodeOfClade(box, tips);
  std::getline(in, line);  // header
  int32_t iqChecked = 0;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string name, state;
    int32_t site = 0;
    double p[4];
    s >> name >> site >> state >> p[0] >> p[1] >> p[2] >> p[3];
    // A name that is not in the tree or whose clade has no counterpart gives 0, and the row is
    // skipped.
    const int32_t node = nodeOf.count(name) ? nodeOf[name] : 0;
    if (node == 0) continue;
    ASSERT_TRUE(w.Analyzer->GetAncStateProbAlphabetical(node - 1, site, alpha));
    // Rounding to five decimals can shift a value by 5e-6. The remaining 1e-6 is the tolerance
    // used against phangorn.
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(alpha[static_cast<size_t>(k)].Prob, p[k], 6e-6) << name << " " << site;
    EXPECT_EQ(box.GetAncState(most, node, site - 1), state) << name << " " << site;
    ++iqChecked;
  }
  // A lower bound, so that rows which could not be matched to a node do not go unnoticed.
  EXPECT_GE(iqChecked, 12 * 92);
}

TEST(AncestralStatesDisplay, ParsimonySetsEqualPhangornMPR) {
  const test::TAlignment a = test::ReadFasta("woodmouse.fasta");
  std::vector<std::vector<uint8_t>> rows;
  std::vector<const uint8_t*> ptrs;
  for (int32_t i = 0; i < a.Seqs.Count(); ++i) {
    auto& r = rows.emplace_back();
    for (char c : a.Seqs[i]) r.push_back(NucToParsimMap(c));
  }
  // The pointers are taken when each row has its final length, because push_back may move a row's
  // buffer while it grows.
  for (auto& r : rows) ptrs.push_back(r.data());
  const TParsimMapRows maps = TParsimMapRows::FromBytes(ptrs, static_cast<int32_t>(a.Seqs[0].size()));
  TComputeParsimInfo p;
  p.SetNucData(true);
  p.NoOfSites = static_cast<int32_t>(a.Seqs[0].size());
  p.SetSeqs(maps);
  TTreeBoxDrawing box(tttOriTree);
  auto list = std::make_unique<TTreeList>();
  ASSERT_TRUE(list->ImportFromNewick(mltest::ReadText("woodmouse.nwk"), &a.Names));
  ASSERT_TRUE(box.SetTreeList(std::move(list), false));
  const TAncStateProc all = ParsimonyShowAllProc(p);
  const TAncStateProc ext = ParsimonyExtendedProc(p);
  const TAncStateProc hide = ParsimonyHideAmbiguousProc(p);
  std::ifstream in(AncFixture("woodmouse_mpr.txt"));
  std::string line;
  int32_t node = 0, checked = 0, sets = 0;
  // IUPAC codes of the sets of A C G T (the letters of phangorn's columns).
  const std::map<std::string, std::string> iupac{{"A", "A"},   {"C", "C"},   {"G", "G"},   {"T", "T"},   {"AG", "R"},
                                                 {"CT", "Y"},  {"AC", "M"},  {"GT", "K"},  {"AT", "W"},  {"CG", "S"},
                                                 {"ACT", "H"}, {"AGT", "D"}, {"ACG", "V"}, {"CGT", "B"}, {"ACGT", "N"}};
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    if (line.rfind("node ", 0) == 0) {
      std::string tag, tips;
      s >> tag >> tips;
      node = BoxNodeOfClade(box, TipsOf(tips));
      continue;
    }
    if (node == 0) continue;
    int32_t site = 0;
    std::string set;
    s >> site >> set;
    // Our show-all order is A T C G.
    std::string ours = box.GetAncState(all, node, site - 1);
    // Membership is compared on a sorted copy, so a wrong state and a wrong order fail in separate
    // checks.
    std::string sortedOurs = ours;
    std::sort(sortedOurs.begin(), sortedOurs.end());
    EXPECT_EQ(sortedOurs, set) << node << " " << site;
    // Rebuilds the expected order from the reference set: "CGT" becomes "TCG".
    std::string order;
    for (char c : std::string("ATCG"))
      if (set.find(c) != std::string::npos) order += c;
    EXPECT_EQ(ours, order);
    // at() throws on a set outside the table, so an empty or unsorted entry in the fixture fails
    // the test instead of matching an empty text.
    EXPECT_EQ(box.GetAncState(ext, node, site - 1), iupac.at(set));
    // Parsimony gives no probabilities, so ambiguous here means more than one member in the set.
    EXPECT_EQ(box.GetAncState(hide, node, site - 1), set.size() == 1 ? set : "");
    if (set.size() > 1) ++sets;
    ++checked;
  }
  EXPECT_EQ(checked, 12 * 92);
  // Makes sure that the fixture exercises the multi-state paths and not just sets of one letter.
  EXPECT_GE(sets, 8);
}

TEST(AncestralStatesDisplay, EachModeKeepsItsEdgeValues) {
  // Builds the records in the order given, and the texts are expected in that order: the inputs
  // are already sorted from most to least probable.
  auto recs = [](std::initializer_list<std::pair<const char*, double>> L) {
    TAncStateRecArray a;
    for (auto& [n, p] : L) a.push_back({n, p});
    return a;
  };
  EXPECT_EQ(MLShowAllText(recs({{"A", 0.93}, {"G", 0.049}, {"C", 0.021}})), "AG") << "0.049 is within the tolerance";
  EXPECT_EQ(MLShowAllText(recs({{"A", 0.93}, {"G", 0.0489}, {"C", 0.021}})), "A");
  // Builds the "letter=probability" form that the two single-state modes read. The first line is
  // the best state, and the second one is there to show that it is ignored.
  auto lines = [](const char* First) {
    TStringList l;
    l.Add(First);
    l.Add("G=0.050000");
    return l;
  };
  EXPECT_EQ(MLHideAmbiguousText(lines("A=0.950000")), "A");
  // Just under the limit of 0.95, where the line above sits exactly on it and is still shown.
  EXPECT_EQ(MLHideAmbiguousText(lines("A=0.949900")), "");
  // This mode has no lower limit: even 0.4 is shown when it comes first.
  EXPECT_EQ(MLMostProbableText(lines("T=0.400000")), "T");
  struct TCase {
    // A bit set with one bit per state, so sets are joined with a bitwise or.
    int32_t Set;
    const char* All;
    const char* Ext;
    const char* Hide;
  };
  // 255 has all eight bits set and is not the same as the union of the four bases: it gives "?"
  // and "X", where the union gives "ATCG" and "N". Both are empty when ambiguous states are
  // hidden.
  const TCase nuc[] = {{pmBaseA | pmBaseG, "AG", "R", ""},
                       {pmBaseT, "T", "T", "T"},
                       {255, "?", "X", ""},
                       {pmBaseA | pmBaseC | pmBaseG | pmBaseT, "ATCG", "N", ""}};
  for (const TCase& c : nuc) {
    EXPECT_EQ(ParsimonyShowAllText(c.Set, true), c.All);
    EXPECT_EQ(ParsimonyExtendedText(c.Set, true), c.Ext);
    EXPECT_EQ(ParsimonyHideAmbiguousText(c.Set, true), c.Hide);
  }
  // Amino acids: members in alphabetical order; B, Z and X for their sets.
  const int32_t dn = AminoToParsimMap('D') | AminoToParsimMap('N');
  EXPECT_EQ(ParsimonyShowAllText(dn, false), "DN");
  EXPECT_EQ(ParsimonyExtendedText(dn, false), "B");
  EXPECT_EQ(ParsimonyHideAmbiguousText(dn, false), "");
  // Or-ing W before A cannot affect the result, since the bits hold no order. The text comes out
  // alphabetically.
  EXPECT_EQ(ParsimonyShowAllText(AminoToParsimMap('W') | AminoToParsimMap('A'), false), "AW");
  EXPECT_EQ(ParsimonyHideAmbiguousText(AminoToParsimMap('W'), false), "W");
}

// A navigator over fixed texts: node 0 and its ancestor 1 at 6 sites.
TEST(AncestralStatesNavigation, SearchesStopAtTheEnds) {
  // Five taxa, the small fixture of the analyzer tests: parsimony sets.
  const std::vector<std::string> seqs{"AAAAAA", "AAACAA", "AACCAG", "CACCAG", "CACCTG"};
  std::vector<std::vector<uint8_t>> rows;
  std::vector<const uint8_t*> ptrs;
  for (const auto& s : seqs) {
    auto& r = rows.emplace_back();
    for (char c : s) r.push_back(NucToParsimMap(c));
  }
  for (auto& r : rows) ptrs.push_back(r.data());
  const TParsimMapRows maps = TParsimMapRows::FromBytes(ptrs, 6);
  TComputeParsimInfo p;
  p.SetNucData(true);
  p.NoOfSites = 6;
  p.SetSeqs(maps);
  // ((0,1),(2,(3,4))): node 5 = (0,1), 6 = (3,4), 7 = (2,6), root 8.
  TTreeData t(5, false, false, false);
  // SetNode's index k describes node 5 + k, because the five tips take 0 to 4. Thus index 2 is
  // node 7 and can refer to node 6, set by index 1.
  t.SetNode(0, 0, 1);
  t.SetNode(1, 3, 4);
  t.SetNode(2, 2, 6);
  t.SetNode(3, 5, 7);
  p.SetTreeData(t);
  TMPAncestralStatesNavigation nav(p, false);
  std::string s4, s6;
  // Tip 4 (CACCTG) against its parent (3,4): they differ where tip 3
  // (CACCAG) and tip 4 disagree and the parent's set is not tip 4's.
  std::vector<int64_t> diffs;
  // The expected changes are gathered from the texts themselves, so the searches are tested
  // against what the navigator shows. Tips 3 and 4 differ only at site 5, where the other taxa
  // have A. The most parsimonious state of their parent is therefore A, against the T of tip 4.
  for (int64_t k = 0; k < 6; ++k) {
    nav.GetAncestralState(4, k, s4);
    nav.GetAncestralState(6, k, s6);
    // GetAncestralState counts sites from 0 and the searches count from 1, hence k + 1.
    if (s4 != s6) diffs.push_back(k + 1);
  }
  ASSERT_FALSE(diffs.empty());
  // Starting from 0, just before the first site, lets site 1 itself be found.
  EXPECT_EQ(nav.FindNextChange(4, 6, 0), diffs.front());
  EXPECT_EQ(nav.FindNextChange(4, 6, 6), -1) << "from the last site nothing is searched";
  EXPECT_EQ(nav.FindPreviousChange(4, 6, 1), -1) << "from the first site nothing is searched";
  // The start site is not part of the search. If the last change were at site 6, the one before it
  // would be expected, or -1 if there were none.
  EXPECT_EQ(nav.FindPreviousChange(4, 6, 6),
            diffs.back() < 6 ? diffs.back() : (diffs.size() > 1 ? diffs[diffs.size() - 2] : -1));
  // A change at the last site is found from any earlier one.
  TMPAncestralStatesNavigation nav2(p, false);
  for (int64_t from = 0; from < 6; ++from) {
    const int64_t r = nav2.FindNextChange(0, 5, from);
    // A result must lie strictly after the start, or a user stepping forward would stay on the
    // same site. The -1 for no further change is let through.
    if (r > 0) EXPECT_GT(r, from);
  }
}

TEST(AncestralStatesInfo, RowsOfALikelihoodNode) {
  TMLWindow w;
  // No node: type and site only.
  auto rows = MLAncStateRows(*w.Analyzer, 0, 7, 7, false);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].Value, "Nucleotide");
  EXPECT_EQ(rows[1].Value, "7");
  // The root of the likelihood tree has no states: "-".
  const int32_t root = w.Analyzer->GetNoOfSeqs() * 2 - 1;
  rows = MLAncStateRows(*w.Analyzer, root, 1, 1, false);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[3].Name, "Character States");
  EXPECT_EQ(rows[3].Value, "-");
  // A node with a state near certainty: one row, two decimals and " %".
  TStringList lines;
  // The same node is counted from 0 here and from 1 in the call below: n and n + 1 are both the
  // first internal node.
  ASSERT_TRUE(w.Analyzer->GetAncStateProb(w.Analyzer->GetNoOfSeqs(), 1, lines));
  rows = MLAncStateRows(*w.Analyzer, w.Analyzer->GetNoOfSeqs() + 1, 1, 1, false);
  ASSERT_GE(rows.size(), 4u);
  // The first two characters of a line are the state's letter and "=", so this compares the letter
  // alone.
  EXPECT_EQ(rows[3].Name + "=", lines[0].substr(0, 2));
  EXPECT_TRUE(rows[3].Value.ends_with(" %"));
  // HKY+G4 without invariant sites: one row per category.
  const auto rates = MLAncRateRows(*w.Analyzer, 1);
  ASSERT_EQ(rates.size(), 4u);
  EXPECT_TRUE(rates[0].Name.starts_with("Prob(rate:::EQUALS:::")) << rates[0].Name;
  double sum = 0;
  for (const auto& r : rates) sum += std::stod(r.Value);
  // The tolerance leaves 5e-5 for each of the four printed values, the rounding error of four
  // decimals.
  EXPECT_NEAR(sum, 1.0, 2e-4);
  // Node 0 stands for no selection. Unlike the likelihood rows, the parsimony rows then hold a
  // third row that says so.
  const auto parsimony = ParsimonyAncStateRows(true, 12, 0, "");
  ASSERT_EQ(parsimony.size(), 3u);
  EXPECT_EQ(parsimony[2].Value, "No node selected");
}

TEST(AncestralStatesCaption, PhrasesOfEachMode) {
  using M = TAncDisplayMode;
  EXPECT_EQ(AncStateModeCaption(M::HideAmbiguous), "Hide Ambiguous");
  EXPECT_EQ(AncStateModeCaption(M::None), "");
  EXPECT_EQ(AncStateCaptionText(true, false, M::ShowAll, false),
            "The set of states at each node is ordered from most likely to least likely, excluding states with "
            "probabilities below 5%.");
  // The sentence begins with a blank, and it depends on the last argument: with that false, the
  // same mode gives no caption at all.
  EXPECT_EQ(AncStateCaptionText(false, false, M::ShowAll, true),
            " Ambiguous states are shown using extended IUPAC codes.");
  EXPECT_EQ(AncStateCaptionText(false, false, M::ShowAll, false), "");
  EXPECT_EQ(AncStateCaptionText(false, true, M::HideAmbiguous, false),
            "For each node only the most parsimonious state is shown.");
}

// ---- exports ----

// phangorn's marginal probabilities by box node, as read for the display.
std::map<int32_t, std::vector<TProbRow>> PhangornRows(const TTreeBoxDrawing& Box) {
  std::map<int32_t, std::vector<TProbRow>> rows;
  std::ifstream in(AncFixture("woodmouse_ml_marginal.txt"));
  std::string line;
  int32_t node = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    if (line.rfind("node ", 0) == 0) {
      std::string tag, tips;
      s >> tag >> tips;
      node = BoxNodeOfClade(Box, TipsOf(tips));
      continue;
    }
    if (node == 0) continue;
    TProbRow r{};
    s >> r.Site >> r.P[0] >> r.P[1] >> r.P[2] >> r.P[3];
    rows[node].push_back(r);
  }
  return rows;
}

// The most probable letter of a reference row, and how far it stands above
// the next one (rows with a near tie are not a test of anything).
std::pair<char, double> BestOf(const TProbRow& R) {
  int best = 0;
  // The strict comparison keeps the earlier letter on a tie. For 0.6, 0.1, 0.3 and 0 the result is
  // A with a lead of 0.3.
  for (int k = 1; k < 4; ++k)
    if (R.P[k] > R.P[best]) best = k;
  double second = 0;
  for (int k = 0; k < 4; ++k)
    if (k != best) second = std::max(second, R.P[k]);
  return {"ACGT"[best], R.P[best] - second};
}

TEST(AncestralStateExports, MostProbableFastaEqualsPhangornAndHonoursTheCutoff) {
  TMLWindow w;
  const TTreeBoxDrawing& box = w.X.Ori;
  const auto phangorn = PhangornRows(box);
  ASSERT_EQ(phangorn.size(), 12u);
  // No probability is below -1, so the first round writes every site as a letter. The second one
  // turns states below 0.6 into "?".
  for (double cutoff : {-1.0, 0.6}) {
    const TStringList lines = MostProbableSequencesFasta(box, *w.Analyzer, cutoff);
    std::map<std::string, std::string> records;
    std::string head;
    for (const std::string& l : lines) {
      if (!l.empty() && l[0] == '>') {
        head = l.substr(1);
        continue;
      }
      EXPECT_LE(l.size(), 80u);
      // Sequence lines are joined under the last header. Two records with the same header would
      // merge, which the record count and the length check below would both reveal.
      records[head] += l;
    }
    EXPECT_EQ(records.size(), static_cast<size_t>(box.GetNoOfNodes() - 1)) << "every node but the root";
    EXPECT_EQ(records.count("No304"), 1u) << "taxa under their names";
    for (const auto& [h, seq] : records) EXPECT_EQ(seq.size(), 965u) << h;
    int32_t checked = 0, missing = 0;
    for (const auto& [node, rows] : phangorn) {
      // The closing underscore keeps node 2 from matching the header of node 20.
      const std::string prefix = "Node_" + std::to_string(node) + "_";
      auto it = std::find_if(records.begin(), records.end(), [&](auto& r) { return r.first.rfind(prefix, 0) == 0; });
      ASSERT_NE(it, records.end()) << prefix;
      EXPECT_EQ(it->first.find(' '), std::string::npos) << "blanks of a header become _";
      for (const TProbRow& r : rows) {
        const auto [letter, lead] = BestOf(r);
        const double p = *std::max_element(r.P, r.P + 4);
        const char got = it->second[static_cast<size_t>(r.Site - 1)];
        // Rows within 1e-6 of the cutoff are not judged either way, since a tiny numerical
        // difference could put them on the other side.
        if (cutoff > 0 && std::fabs(p - cutoff) > 1e-6 && p < cutoff) {
          EXPECT_EQ(got, '?') << node << " " << r.Site;
          ++missing;
        } else if (lead > 1e-6 && std::fabs(p - cutoff) > 1e-6) {
          EXPECT_EQ(got, letter) << node << " " << r.Site;
          ++checked;
        }
      }
    }
    // Leaves room for two of the 1104 rows to drop out, through a near tie or through the cutoff.
    EXPECT_GE(checked, 12 * 92 - 2);
    if (cutoff > 0) EXPECT_EQ(missing, 1) << "the one reference state below 0.6 is written as missing";
  }
}

TEST(AncestralStateExports, ProbabilityCellsAndColours) {
  struct TCase {
    double P;
    const char* Text;
    uint32_t Fill;
  };
  // The limits 0.9 and 0.5 belong to the upper band: 0.5 is in square brackets, 0.49 in round
  // ones. Blue is in the high byte of a colour, so 0x00FFFF is yellow. A value that would print as
  // zero, such as 0.00005, loses its text but keeps its colour.
  for (const TCase& c :
       {TCase{0.95, "  0.9500", 0xFFFFFF}, TCase{0.9, "  0.9000", 0xFFFFFF}, TCase{0.7, " [0.7000]", 0x00FFFF},
        TCase{0.5, " [0.5000]", 0x00FFFF}, TCase{0.49, " (0.4900)", 0x0000FF}, TCase{0.3, " (0.3000)", 0x0000FF},
        TCase{0.00005, "", 0x0000FF}}) {
    EXPECT_EQ(CurrentSiteProbCell(c.P), c.Text) << c.P;
    EXPECT_EQ(MostProbableCellColor(c.P), c.Fill) << c.P;
  }
  EXPECT_EQ(MostProbableCellColor(0), 0xFFFFFFu) << "no probability: no colour";
}

TEST(AncestralStateExports, CurrentSiteAndDetailedTextsCarryPhangornsProbabilities) {
  TMLWindow w;
  const TTreeBoxDrawing& box = w.X.Ori;
  const auto phangorn = PhangornRows(box);
  const int32_t site = 25;  // a variable site of the fixture
  const TStringList text =
      CurrentSiteAncestorsText(box, w.Analyzer, site, site, [](int32_t) { return std::string("x"); });
  EXPECT_EQ(text[0], "Character State Probabilities for Inferred Ancestral Sequences at Site #25");
  const std::string header = text[2];
  EXPECT_EQ(header.rfind("Node ID", 0), 0u);
  // The column where the states begin is taken from the header, so the test does not depend on the
  // width of the node column.
  const size_t first = header.find(" A");
  ASSERT_NE(first, std::string::npos) << header;
  EXPECT_EQ(header.substr(first), " A           C           G           T          ") << "states in twelve characters";
  const int32_t internal = box.GetNoOfNodes() - box.NoOfOTUs() - 1;
  // Three lines stand before the rows and four after them. The root has no row, hence the - 1 in
  // the count of internal nodes.
  ASSERT_EQ(text.Count(), 3 + internal + 4);
  int32_t rowsChecked = 0;
  for (const auto& [node, rows] : phangorn) {
    auto r = std::find_if(rows.begin(), rows.end(), [&](const TProbRow& x) { return x.Site == site; });
    ASSERT_NE(r, rows.end());
    const std::string line = text[3 + node - box.NoOfOTUs() - 1];
    ASSERT_EQ(line.rfind(std::to_string(node) + " ", 0), 0u) << line;
    for (int k = 0; k < 4; ++k) {
      // Each state's cell is its probability in the form of its band.
      const size_t at = first + 12 * static_cast<size_t>(k);
      // A line may end before its last cells when these are blank. Reading past the end would make
      // substr throw, so such a cell counts as empty.
      const std::string cell = at < line.size() ? Trim(line.substr(at, 12)) : "";
      const double p = r->P[k];
      if (p < 0.0001 - 1e-6) {
        EXPECT_EQ(cell, "") << node << " " << k;
        continue;
      }
      ASSERT_FALSE(cell.empty()) << node << " " << k << ": " << line;
      const char open = p < 0.5 ? '(' : p < 0.9 ? '[' : ' ';
      if (open != ' ')
        EXPECT_EQ(cell[0], open) << node << " " << k << ": " << cell;
      else
        EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(cell[0]))) << node << " " << k << ": " << cell;
      // stod stops at the closing bracket, so only the opening one has to be removed. Four
      // decimals allow an error of 5e-5, and 1e-5 is added for the computation.
      EXPECT_NEAR(std::stod(open == ' ' ? cell : cell.substr(1)), p, 6e-5) << cell;
    }
    ++rowsChecked;
  }
  EXPECT_EQ(rowsChecked, 12);

  // The detailed text: every analysed site of every internal node but the
  // root, two decimals each.
  const TStringList details = DetailedAncestralText(box, *w.Analyzer, {});
  ASSERT_EQ(details.Count(), internal * (3 + 965));
  EXPECT_EQ(details[0].rfind(">Node ", 0), 0u);
  EXPECT_EQ(details[2], "Site\tA\tC\tG\tT");
  EXPECT_EQ(details[3 + 964].rfind("965\t", 0), 0u) << "the last site is listed";
  for (const auto& [node, rows] : phangorn) {
    const int32_t at = (node - box.NoOfOTUs() - 1) * (3 + 965);
    ASSERT_EQ(details[at], ">Node " + std::to_string(node));
    for (const TProbRow& r : rows) {
      std::istringstream s(details[at + 2 + r.Site]);
      int32_t number = 0;
      s >> number;
      EXPECT_EQ(number, r.Site);
      for (int k = 0; k < 4; ++k) {
        double v = 0;
        s >> v;
        EXPECT_NEAR(v, r.P[k], 0.005 + 1e-9) << node << " " << r.Site;
      }
    }
  }
}

TEST(AncestralStateExports, MostProbableRowsAndTextInBlocksOf80) {
  TMLWindow w;
  const TTreeBoxDrawing& box = w.X.Ori;
  const auto phangorn = PhangornRows(box);
  const TMostProbableRows rows = MostProbableRows(box, *w.Analyzer);
  EXPECT_EQ(rows.Sites, 965);
  EXPECT_EQ(rows.Nodes, box.GetNoOfNodes() - 1) << "every node but the root";
  EXPECT_EQ(rows.Label(1), "1. " + box.GetOTUName(1));
  // Node rows: the reference's letter, coloured by its probability.
  std::vector<TMostProbableCell> cells;
  int32_t checked = 0, yellow = 0;
  for (const auto& [node, refs] : phangorn) {
    EXPECT_EQ(rows.Label(node).rfind(std::to_string(node) + ". ", 0), 0u);
    // The range is counted from 1 and includes both ends, so 1 to 965 gives 965 cells and site s
    // is in cell s - 1.
    rows.CellsOf(node, 1, 965, cells);
    ASSERT_EQ(cells.size(), 965u);
    for (const TProbRow& r : refs) {
      const auto [letter, lead] = BestOf(r);
      const double p = *std::max_element(r.P, r.P + 4);
      if (lead < 1e-6) continue;
      const TMostProbableCell& c = cells[static_cast<size_t>(r.Site - 1)];
      EXPECT_EQ(c.State, letter) << node << " " << r.Site;
      EXPECT_NEAR(c.Prob, p, 1e-6);
      if (MostProbableCellColor(c.Prob) == 0x00FFFF) ++yellow;
      ++checked;
    }
  }
  EXPECT_GE(checked, 12 * 92 - 2);
  EXPECT_EQ(yellow, 8) << "the reference's states between 0.5 and 0.9";

  // The text: an empty line after each block of 80 sites.
  const TStringList text = MostProbableSequencesText(rows);
  // 12 * 80 + 5 = 965. Each block repeats a line for every node and ends with the empty line,
  // which gives Nodes + 1 lines per block.
  const int32_t blocks = 13;  // twelve of 80, the last of 5
  ASSERT_EQ(text.Count(), blocks * (rows.Nodes + 1));
  EXPECT_EQ(text[rows.Nodes], "");
  const size_t width = rows.LongestTaxonName + 5;
  const std::string label = rows.Label(1) + ":";
  // Labels are padded to a common width, so that the states of one site stand in one column
  // whatever the length of the names.
  EXPECT_EQ(text[0].substr(0, width), label + std::string(width - label.size(), ' '));
  EXPECT_EQ(text[0].size(), width + 2 * 80) << "80 states, each after a blank";
  // The first line of the thirteenth block: it holds the five remaining sites and is not padded to
  // 80.
  EXPECT_EQ(text[12 * (rows.Nodes + 1)].size(), width + 2 * 5);
}

}  // namespace
}  // namespace zova
