// Node queries: common ancestors and the tips nearest to and furthest from
// a node against ape (getMRCA, dist.nodes), compression, searching names
// and gene duplications, names and labels, and the focused node and branch
// views.

#include <gtest/gtest.h>

#include "common/errors.h"
#include "common/longint_list.h"
#include "platform/recording_dialogs.h"
#include "treedraw/tree_node_info.h"
#include "treedraw_test_support.h"
#include "trees/calibration_records.h"

namespace zova {
namespace {

using namespace test;

// Sorting first makes the text independent of the order in which a query returns its tips, so
// nodes b, a give "a,b" and can be compared with a fixture row.
std::string Joined(const std::vector<TpNode>& Nodes) {
  std::vector<std::string> names;
  for (TpNode n : Nodes) names.push_back(n->Name);
  std::sort(names.begin(), names.end());
  std::string s;
  for (const auto& n : names) s += (s.empty() ? "" : ",") + n;
  return s;
}

// The node whose tips are exactly Clade.
TpNode NodeOfClade(const TTreeDrawing& D, const std::string& Clade) {
  // Node numbers start at 1, tips first and internal nodes after them. Matching by tip set finds
  // the expected node without relying on how it is numbered; a clade of one name matches the tip
  // itself. With no match the result is null, which callers assert on before using the node.
  for (int32_t i = 1; i <= D.GetNoOfNodes(); ++i)
    if (TipsBelow(D.GetNode(i)) == Clade) return D.GetNode(i);
  return nullptr;
}

TEST(TreeQueriesApe, CommonAncestorsEqualApeGetMRCA) {
  for (const TApeCase& c : ApeCasesOfKind("mrca", TreeFilesFixture)) {
    SCOPED_TRACE(c.Name);
    TRecordedDrawing d;
    LoadNewick(d, c.Newick, true);
    for (const auto& row : c.Rows) {
      // The same members are looked up once by name and once by index, so both overloads have to
      // agree. In a row, field 1 holds the members and field 2 the tips of the expected ancestor.
      // At least two members are needed, because the pair check below reads indices[1].
      TStringList names;
      TLongintList indices;
      for (const auto& n : NameSet(row[1])) {
        names.Add(n);
        indices.Add(NodeByName(d, n)->Index);
      }
      const TpNode expected = NodeOfClade(d, row[2]);
      ASSERT_NE(expected, nullptr) << row[2];
      EXPECT_EQ(d.FindMRCA(names), expected->Index) << row[1];
      EXPECT_EQ(d.FindMRCA(indices), expected->Index) << row[1];
      // Any two of the tips have an ancestor at or below it.
      const std::set<std::string> all = NameSet(TipsBelow(expected));
      for (const auto& n : NameSet(TipsBelow(d.GetNode(d.FindMRCA(indices[0], indices[1])))))
        EXPECT_TRUE(all.count(n)) << n;
    }
  }
}

// With this tree ab is the parent of a and b, and abc the parent of ab and c. When one argument
// lies above the other, the upper one is the answer whichever comes first.
TEST(TreeQueries, CommonAncestorOfANodeWithItselfOrItsDescendantIsThatNode) {
  TRecordedDrawing d;
  LoadNewick(d, "(((a:1,b:1):1,c:1):1,(d:1,e:1):1);", true);
  const int32_t a = NodeByName(d, "a")->Index;
  const int32_t ab = NodeByName(d, "a")->Anc->Index;
  const int32_t abc = NodeByName(d, "c")->Anc->Index;
  EXPECT_EQ(d.FindMRCA(a, a), a);
  EXPECT_EQ(d.FindMRCA(ab, ab), ab);
  EXPECT_EQ(d.FindMRCA(abc, a), abc);
  EXPECT_EQ(d.FindMRCA(a, abc), abc);
  EXPECT_EQ(d.FindMRCA(d.Root()->Index, a), d.Root()->Index);
  // 0 and the node count plus 1 are the first values outside the valid range on either side; both
  // give -1 rather than an exception.
  EXPECT_EQ(d.FindMRCA(a, 0), -1);
  EXPECT_EQ(d.FindMRCA(a, d.GetNoOfNodes() + 1), -1);
  // A repeated member is one member.
  TLongintList list;
  list.Add(a);
  list.Add(a);
  EXPECT_EQ(d.FindMRCA(list), a);
  list.Add(NodeByName(d, "b")->Index);
  EXPECT_EQ(d.FindMRCA(list), ab);
  EXPECT_EQ(d.FindMRCA(TLongintList()), -1);
  // Names: trimmed, case ignored; a missing one is named.
  EXPECT_EQ(d.FindMRCA("A", "b"), ab);
  TStringList names;
  names.Add("  a ");
  names.Add("zz");
  try {
    // ADD_FAILURE is reached when nothing is thrown. The message names zz and not the padded "  a
    // ", which shows that the first name was matched after trimming.
    d.FindMRCA(names);
    ADD_FAILURE();
  } catch (const EZovaError& e) {
    EXPECT_STREQ(e.what(), "failed to find zz in the tree");
  }
  TCalibrationTime cal;
  cal.NodeA = "d";
  // With NodeA alone the lookup throws; once NodeB is set too, the pair d and e resolves to their
  // parent.
  EXPECT_THROW(d.FindMRCA(cal), EZovaError);
  cal.NodeB = "e";
  EXPECT_EQ(d.FindMRCA(cal), NodeByName(d, "d")->Anc->Index);
}

TEST(TreeQueriesApe, NearestAndFurthestTipsEqualApeDistNodes) {
  for (const TApeCase& c : ApeCasesOfKind("tipdist", TreeFilesFixture)) {
    SCOPED_TRACE(c.Name);
    TRecordedDrawing d;
    LoadNewick(d, c.Newick, true);
    for (const auto& row : c.Rows) {
      const TpNode node = NodeOfClade(d, row[1]);
      ASSERT_NE(node, nullptr) << row[1];
      // Field 0 chooses the query and field 1 the start node. Ties matter: the result holds all
      // tips at the extreme distance, and field 2 lists them together.
      const auto tips = row[0] == "near" ? d.NearestTipNodes(node->Index) : d.FurthestTipNodes(node->Index);
      EXPECT_EQ(Joined(tips), row[2]) << row[0] << " " << row[1];
      ASSERT_FALSE(tips.empty());
      // The distance is read from the tip node, where the query leaves it. Checking the first tip
      // is enough, since the tips returned are tied.
      EXPECT_NEAR(static_cast<double>(tips[0]->AncDistance), std::stod(row[3]), 1e-12);
    }
    // A tip is its own nearest tip.
    EXPECT_EQ(Joined(d.NearestTipNodes(1)), d.GetNode(1)->Name);
    EXPECT_TRUE(d.NearestTipNodes(0).empty());
  }
}

TEST(TreeQueries, CompressionAndExpansion) {
  TRecordedDrawing d;
  LoadNewick(d, "((((a:1,b:1):1,c:1):1,d:1):1,(e:1,f:1):1);", true);
  TpNode ab = NodeByName(d, "a")->Anc;
  TpNode abc = ab->Anc;
  TpNode abcd = abc->Anc;
  // The inner cluster has to be compressed first. After abcd is compressed, ab is hidden, and
  // compressing a hidden node does nothing, as the call on abc shows.
  d.CompressCluster(ab->Index);
  d.CompressCluster(abcd->Index);
  EXPECT_TRUE(abcd->Compressed);
  EXPECT_TRUE(ab->Hidden);
  EXPECT_TRUE(NodeByName(d, "a")->Hidden);
  d.CompressCluster(abc->Index);  // hidden: nothing
  EXPECT_FALSE(abc->Compressed);
  d.CompressCluster(d.Root()->Index);  // the root: nothing
  EXPECT_FALSE(d.Root()->Compressed);
  // Expanding abcd reveals nodes down to ab and stops there: ab is visible but still compressed,
  // so its tips a and b stay hidden.
  d.ExpandCluster(abcd->Index);
  EXPECT_FALSE(abcd->Compressed);
  EXPECT_FALSE(abc->Hidden);
  EXPECT_FALSE(ab->Hidden);
  EXPECT_TRUE(ab->Compressed);  // the inner cluster stays compressed
  EXPECT_TRUE(NodeByName(d, "a")->Hidden);
  // 0 is no node's index; given it, the call also opens the nested cluster ab.
  d.ExpandAllCluster(0);
  EXPECT_FALSE(ab->Compressed);
  EXPECT_FALSE(NodeByName(d, "a")->Hidden);
}

TEST(TreeQueries, SearchingTipNames) {
  TScopedRecordingDialogs dialogs;
  TRecordedDrawing d;
  LoadNewick(d, "((Homo_sapiens:1,Pan:1):1,(Homo_erectus:1,Gorilla:1):1);", true);
  int32_t match = 0;
  int32_t searches = 0;
  d.OnSearch = [&] { ++searches; };
  // The return value counts the matching tips, and match is the 1-based position of the one now
  // focused. The fourth argument starts again from the first match when true and goes on from the
  // current one when false. Having no further match gives -1, having none at all gives 0.
  EXPECT_EQ(d.SearchTipNames("homo", false, true, true, match), 2);
  EXPECT_EQ(match, 1);
  const int32_t first = d.FocusedIndex();
  EXPECT_TRUE(d.NodeFocused());
  EXPECT_EQ(d.FocusedNameIndex, first);
  EXPECT_EQ(d.GetNode(first)->Name.substr(0, 4), "Homo");
  // Both matches are highlighted at once, while the focus sits on one of them.
  int32_t highlighted = 0;
  for (int32_t i = 1; i <= d.NoOfOTUs(); ++i)
    if (d.GetNode(i)->Hilighted) {
      ++highlighted;
      EXPECT_EQ(d.GetNode(i)->HilightColor, 0xFF00FFu);
    }
  EXPECT_EQ(highlighted, 2);
  EXPECT_EQ(d.SearchTipNames("homo", false, true, false, match), 2);
  EXPECT_EQ(match, 2);
  EXPECT_NE(d.FocusedIndex(), first);
  // No wrap to the first match.
  EXPECT_EQ(d.SearchTipNames("homo", false, true, false, match), -1);
  // A prefix search does not find the middle of a name; a substring search does.
  EXPECT_EQ(d.SearchTipNames("sapiens", false, false, true, match), 0);
  EXPECT_EQ(d.SearchTipNames("sapiens", true, false, true, match), 1);
  // The two messages come from the exhausted "homo" search and the failed prefix search for
  // "sapiens". They are collected before the empty query runs.
  const auto shown = dialogs.Shown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].Msg, "No more matches found for \"homo\" among tip labels");
  EXPECT_EQ(shown[1].Msg, "Search query \"sapiens\" not found among tip labels");
  // An empty query clears the highlights.
  EXPECT_EQ(d.SearchTipNames("", false, true, true, match), -1);
  for (int32_t i = 1; i <= d.NoOfOTUs(); ++i) EXPECT_FALSE(d.GetNode(i)->Hilighted);
  // Six searches were made but the callback ran four times, so it is not called once per search.
  EXPECT_EQ(searches, 4);
}

TEST(TreeQueries, GeneDuplicationNavigationWrapsOnce) {
  TRecordedDrawing d;
  LoadNewick(d, "(((a:1,b:1):1,(c:1,d:1):1):1,((e:1,f:1):1,g:1):1);", true);
  std::vector<int32_t> dups;
  // Seven tips make 13 nodes, so the internal ones are 8 to 13 and the even ones marked here are
  // 8, 10 and 12.
  for (int32_t i = d.NoOfOTUs() + 1; i <= d.GetNoOfNodes(); ++i)
    if (i % 2 == 0) {
      d.GetNode(i)->IsGeneDup = true;
      dups.push_back(i);
    }
  ASSERT_GE(dups.size(), 2u);
  int32_t ordinal = 0;
  int32_t found = 0;
  // Each search starts from the focused node and moves the focus to what it finds. With no focus
  // it finds 8, then 10; after the focus is put on 12 it wraps to 8, and backward from 8 it wraps
  // to 12. The last argument selects duplications when true and speciations when false.
  ASSERT_TRUE(d.SearchGeneDup(ordinal, found, sdForward, true));
  EXPECT_EQ(found, dups.front());
  EXPECT_EQ(ordinal, 1);
  ASSERT_TRUE(d.SearchGeneDup(ordinal, found, sdForward, true));
  EXPECT_EQ(found, dups[1]);
  EXPECT_EQ(ordinal, 2);
  d.FocusOnNode(dups.back());
  ASSERT_TRUE(d.SearchGeneDup(ordinal, found, sdForward, true));
  EXPECT_EQ(found, dups.front());  // wrapped
  ASSERT_TRUE(d.SearchGeneDup(ordinal, found, sdBackward, true));
  EXPECT_EQ(found, dups.back());                                    // wrapped backwards
  EXPECT_FALSE(d.SearchGeneDup(ordinal, found, sdForward, false));  // no speciations
  // The failed search leaves no node focused.
  EXPECT_EQ(d.FocusedIndex(), 0);
}

TEST(TreeQueries, NamesLabelsAndAutomaticNames) {
  TRecordedDrawing d;
  LoadNewick(d, "((Mus_musculus:1,Rattus_norvegicus_very_long_name:1):1,(c:1,d:1):1);", true);
  const int32_t ab = NodeByName(d, "Mus musculus")->Anc->Index;
  d.FocusOnNode(ab);
  EXPECT_EQ(d.GetNodeLabelForFocusedNode(false), "");
  // The label joins the names of two tips with underscores for spaces. The second is cut to 20
  // characters, giving 12 + 1 + 20 = 33.
  EXPECT_EQ(d.GetNodeLabelForFocusedNode(true), "Mus_musculus-Rattus_norvegicus_ve");
  EXPECT_EQ(d.GetOTUName(0), "");  // the focused node is unnamed
  EXPECT_EQ(d.GetCoords(ab), fmt::format("({} . {})", d.GetNode(ab)->Des1->Index, d.GetNode(ab)->Des2->Index));
  EXPECT_EQ(d.GetCoordsLong(ab), "(Mus musculus . Rattus norvegicus very long name)");
  EXPECT_EQ(d.GetCoords(1), "");
  EXPECT_EQ(d.GetAncestorNodeNumber(d.Root()->Index), -1);
  // The parent has no name yet, so its pair of child indices stands in for one.
  EXPECT_EQ(d.GetAncestorName(1), d.GetCoords(d.GetNode(1)->Anc->Index));
  // GetIndexOfName respects case, whereas FindNodeId ignores it.
  EXPECT_EQ(d.GetIndexOfName("c"), NodeByName(d, "c")->Index);
  EXPECT_EQ(d.GetIndexOfName("C"), -1);
  EXPECT_EQ(d.FindNodeId("C"), NodeByName(d, "c")->Index);
  EXPECT_THROW(d.SetPrivateName("x", 0), EZovaError);
  d.SetPrivateName("private", 1);
  // Tip 1 now has a private name, so the answer is its sibling. The conditional is needed because
  // tip 1 may be either child.
  EXPECT_EQ(d.FirstLeafNodeForAncestorWithoutPrivateName(d.GetNode(1)->Anc->Index),
            d.GetNode(1)->Anc->Des1 == d.GetNode(1) ? d.GetNode(1)->Anc->Des2->Index : d.GetNode(1)->Anc->Des1->Index);
  d.AutoNameInternalNodes();
  EXPECT_EQ(d.Root()->Name, "root");
  EXPECT_EQ(d.GetNode(ab)->Name, fmt::format("{:03d}", ab));
  d.ClearInternalNodeNames();
  EXPECT_EQ(d.Root()->Name, "");

  // Widths of the automatic names by the number of taxa.
  for (const auto& [taxa, width] : std::vector<std::pair<int32_t, size_t>>{{50, 3}, {150, 4}, {600, 4}, {6000, 5}}) {
    // A ladder built in the node array.
    TTreeDrawing big(tttOriTree);
    // The taxon count is set before InitMem, nodes are linked after it, and InitTree runs once the
    // links are complete.
    big.IsRooted = true;
    big.SetNoOfOTUs(taxa);
    big.InitMem();
    // Step k joins the ladder so far with tip k + 2 under node taxa + 1 + k. For 50 taxa, node 51
    // joins tips 1 and 2, and the last step puts tip 50 under node 99, the root.
    TpNode prev = big.GetNode(1);
    for (int32_t k = 0; k < taxa - 1; ++k) {
      TpNode inner = big.GetNode(taxa + 1 + k);
      TpNode tip = big.GetNode(k + 2);
      inner->Des1 = prev;
      inner->Des2 = tip;
      prev->Anc = inner;
      tip->Anc = inner;
      prev = inner;
    }
    big.InitTree();
    big.AutoNameInternalNodes();
    // The first internal node is sampled: 51 takes 3 characters, 151 and 601 take 4, and 6001
    // takes 5.
    EXPECT_EQ(big.GetNode(taxa + 1)->Name.size(), width) << taxa;
    EXPECT_EQ(big.Root()->Name, "root");
  }
}

TEST(TreeQueries, DistancesAndDates) {
  TRecordedDrawing d;
  LoadNewick(d, "((a:0.5,b:0):0.25,(c:1e-13,d:2):1);", true);
  // Both b's 0 and c's 1e-13 are passed over, so a tiny positive length counts as zero here and
  // 0.25 is the smallest left.
  EXPECT_DOUBLE_EQ(d.SmallestPositiveBranchLength(), 0.25);
  for (int32_t i = 1; i <= d.GetNoOfNodes(); ++i) d.GetNode(i)->Rate = i;
  // Rates 1 to 7 sum to 28, and 28 / 7 = 4, so tips, internal nodes and the root are all averaged.
  EXPECT_DOUBLE_EQ(d.AvgEvolutionaryRate(), 4.0);
  std::string early;
  std::string late;
  EXPECT_FALSE(d.FindEarliestAndLatestDates(early, late));  // no focus
}

TEST(TreeNodeInfo, ReadOutsWithoutFocusOnTheRootAndOnATip) {
  TRecordedDrawing d;
  LoadNewick(d, "((a:1,b:2):3,(c:4,d:5):6);", true);
  d.IsRooted = false;
  // These references are taken once and reused: their answers follow the drawing's current focus
  // and flags.
  TNodeInfo& node = d.NodeInfo();
  TBranchInfo& branch = d.BranchInfo();
  EXPECT_EQ(node.Index(), 0);
  EXPECT_EQ(node.Name(), "");
  // Without a focus the size is that of the whole tree, although index and name are blank.
  EXPECT_EQ(node.Size(), 4);
  EXPECT_EQ(node.NodeType(), ntNone);
  EXPECT_EQ(branch.BranchType(), btNone);
  EXPECT_EQ(branch.Length(), 0.0);
  EXPECT_FALSE(node.IsOrHasChildInOutgroup());
  node.SetName("x");  // no focus: nothing
  EXPECT_EQ(d.Root()->Name, "");

  d.FocusOnRoot();
  EXPECT_EQ(node.NodeType(), ntRoot);
  EXPECT_EQ(node.AncIndex(), 0);
  EXPECT_EQ(branch.BranchType(), btNone);
  EXPECT_EQ(branch.TotalLength(), 0.0);

  TpNode a = NodeByName(d, "a");
  a->SpeciesName = "species a";
  d.FocusOnNode(a->Index);
  EXPECT_EQ(node.NodeType(), ntOTU);
  EXPECT_EQ(node.Des1Index(), 0);
  EXPECT_EQ(node.SpeciesName(), "species a");
  EXPECT_EQ(branch.BranchType(), btExterior);
  EXPECT_EQ(branch.Length(), 1.0);

  // A root child of an unrooted tree: the whole root edge.
  TpNode cd = NodeByName(d, "c")->Anc;
  d.FocusOnNode(cd->Index);
  EXPECT_EQ(branch.BranchType(), btRootedInterior);
  EXPECT_EQ(branch.Length(), 6.0);
  // Unrooted, the two root branches form one edge: 3 + 6 = 9. Rooted, the branch stands alone at
  // 6.
  EXPECT_EQ(branch.TotalLength(), 9.0);
  d.IsRooted = true;
  EXPECT_EQ(branch.TotalLength(), 6.0);
  // Linearized trees give height differences.
  d.IsLinearized = true;
  cd->Height = 1.5;
  d.Root()->Height = 4.0;
  // 4.0 - 1.5 = 2.5; the stored branch length of 6 plays no part.
  EXPECT_EQ(branch.Length(), 2.5);
  d.IsLinearized = false;

  cd->Branch.MeanBcl = 62.5;
  // Halves round to the even neighbour: 62.5 gives 62 and 63.5 gives 64.
  EXPECT_EQ(branch.NetBootstrap(), 62);
  cd->Branch.MeanBcl = 63.5;
  EXPECT_EQ(branch.NetBootstrap(), 64);

  // An internal node's own mark counts only when it is the focused node.
  cd->Outgroup = true;
  EXPECT_TRUE(node.IsOrHasChildInOutgroup());
  d.FocusOnRoot();
  EXPECT_FALSE(node.IsOrHasChildInOutgroup());
  NodeByName(d, "d")->Outgroup = true;
  EXPECT_TRUE(node.IsOrHasChildInOutgroup());

  d.FocusOnNode(cd->Index);
  node.SetName("CD");
  EXPECT_EQ(cd->Name, "CD");
  d.CompressCluster(cd->Index);
  // Compression changes the type of the cluster's own node, while a tip hidden inside it still
  // reports ntOTU.
  EXPECT_EQ(node.NodeType(), ntCompressed);
  d.FocusOnNode(NodeByName(d, "c")->Index);
  EXPECT_EQ(node.NodeType(), ntOTU);
}

}  // namespace
}  // namespace zova
