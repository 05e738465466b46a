// Subtree and group attributes of the tree box, automatic compression and
// renaming taxa.

#include <gtest/gtest.h>

#include "treebox_test_support.h"
#include "treedraw/tree_box.h"
#include "treedraw_test_support.h"

namespace zova {
namespace {

using namespace test;

// (((A,B),C),(D,E)) with lengths, taken as rooted so that no rerooting moves it.
std::unique_ptr<TTreeBoxDrawing> FiveTaxa(const char* Newick = "(((A:1,B:1):1,C:2):1,(D:1,E:1):2);") {
  auto Box = std::make_unique<TTreeBoxDrawing>(tttOriTree);
  // The list is prepared before it is moved into the box; after the move L is null.
  auto L = ListOf(Newick);
  L->SetIsRooted(true);
  // EXPECT and not ASSERT, because the function returns a value.
  EXPECT_TRUE(Box->SetTreeList(std::move(L), false));
  return Box;
}

// Looks the tip up in the tree now shown, so the index has to be fetched again after a change of
// tree or root. In the default tree A gives the node of A,B, C the one of A,B,C, and D the one of
// D,E.
int32_t Parent(TTreeBoxDrawing& Box, const char* Tip) { return NodeByName(Box, Tip)->Anc->Index; }

TEST(TreeBoxAttribs, SubtreeAttributesAreSetReusedNestedAndCleared) {
  auto Box = FiveTaxa();
  TNodeAttrib Look;
  Look.LinePen.Color = 0x0000FF;
  Box->SetSubtreeAttrib(Look, Box->Root()->Index);
  EXPECT_EQ(Box->AttribList.Count(), 1) << "the root's look is the base attribute";
  EXPECT_EQ(Box->AttribList[0]->LinePen.Color, 0x0000FFu);

  TNodeAttrib Inner;
  Inner.Caption = "inner";
  Inner.ShowTaxonName = true;
  // Set twice on purpose: the second call must not add an entry.
  Box->SetSubtreeAttrib(Inner, Parent(*Box, "A"));
  Box->SetSubtreeAttrib(Inner, Parent(*Box, "A"));
  EXPECT_EQ(Box->AttribList.Count(), 2) << "the same node reuses its entry";
  EXPECT_TRUE(Box->NodeIsAttributeHolder(Parent(*Box, "A")));

  TNodeAttrib Outer;
  Outer.LinePen.Color = 0x00FF00;
  Outer.ShowTaxonName = false;
  Outer.OverwriteDownstream = true;
  // This node lies above the one of A,B, so the attribute set before is now nested in it.
  Box->SetSubtreeAttrib(Outer, Parent(*Box, "C"));
  ASSERT_EQ(Box->AttribList.Count(), 3);
  // Entry 0 is the base, 1 the inner subtree and 2 the outer one, in the order they were set. The
  // reference is used only before entries are removed.
  const TNodeAttrib& Nested = *Box->AttribList[1];
  EXPECT_FALSE(Nested.ShowTaxonName) << "the nested one takes the show flags";
  EXPECT_TRUE(Nested.OverwriteDownstream);
  EXPECT_NE(Nested.LinePen.Color, 0x00FF00u) << "but keeps its pen";
  // Setting the outer look passed on the flags alone; this call carries the pen down as well.
  Box->OverwriteAttribDownstream(Parent(*Box, "C"));
  EXPECT_EQ(Box->AttribList[1]->LinePen.Color, 0x00FF00u) << "now the look goes down";
  EXPECT_EQ(Box->AttribList[1]->Caption, "inner") << "its caption stays";

  // Set by hand, to see that clearing the attribute also expands the node.
  NodeByName(*Box, "A")->Anc->Compressed = true;
  Box->ClearSubtreeAttrib(Parent(*Box, "A"), false);
  EXPECT_EQ(Box->AttribList.Count(), 2);
  EXPECT_FALSE(NodeByName(*Box, "A")->Anc->Compressed);
  Box->ClearAllSubtreeAttrib();
  EXPECT_EQ(Box->AttribList.Count(), 1);
  // The count of a tree leaves out the base attribute, so it is 0 while the list still has one
  // entry.
  EXPECT_EQ(Box->SubtreeAttribCount(1), 0);
}

TEST(TreeBoxAttribs, EachTreeKeepsItsOwnSubtreeAttributes) {
  TTreeBoxDrawing Box(tttOriTree);
  // Trees are numbered from 1. Only the first has A and B as sisters, so the attributed subtree
  // does not exist in the second.
  ASSERT_TRUE(Box.SetTreeList(ListOf("((A,B),(C,D));((A,C),(B,D));"), false));
  TNodeAttrib Look;
  Look.Caption = "first";
  Box.SetSubtreeAttrib(Look, Parent(Box, "A"));
  Box.SetTreeIndex(2);
  EXPECT_EQ(Box.AttribList.Count(), 1);
  // The entry is kept under tree 1 while tree 2 is shown.
  EXPECT_EQ(Box.SubtreeAttribCount(1), 1);
  Box.SetTreeIndex(1);
  ASSERT_EQ(Box.AttribList.Count(), 2);
  EXPECT_EQ(Box.AttribList[1]->Caption, "first");
  // The node has to point at its entry again after the return, since the list was rebuilt in
  // between.
  EXPECT_EQ(NodeByName(Box, "A")->Anc->AttrIndex, 1);
}

TEST(TreeBoxAttribs, RerootingInsideAnAttributedSubtreeDropsItsAttribute) {
  auto Box = FiveTaxa();
  TNodeAttrib Look;
  Look.Caption = "ABC";
  const int32_t ABC = Parent(*Box, "C");
  Box->SetSubtreeAttrib(Look, ABC);
  ASSERT_EQ(Box->AttribList.Count(), 2);
  // With the root on the branch of A, the node no longer holds exactly A, B and C, so the look has
  // no subtree left to belong to.
  Box->MoveRoot(NodeByName(*Box, "A"), false);
  EXPECT_EQ(Box->AttribList.Count(), 1);
}

TEST(TreeBoxAttribs, GroupsFromLinesOutgroupInAnyCase) {
  auto Box = FiveTaxa();
  // The lines cover each form: a name with a group, one without an equals sign, and one with an
  // empty group. The last two put C and D in no group.
  Box->SetGroupInfo(TStringList{"A=outgroup", "B=Outgroup", "C", "D=", "E=rest"});
  EXPECT_TRUE(NodeByName(*Box, "A")->Outgroup);
  EXPECT_TRUE(NodeByName(*Box, "B")->Outgroup);
  EXPECT_FALSE(NodeByName(*Box, "E")->Outgroup);
  // The outgroup flag ignores case but the names do not, so the two spellings stay separate
  // groups.
  EXPECT_EQ(Box->GetGroupNames().ToVector(), (std::vector<std::string>{"outgroup", "Outgroup", "rest"}));
  EXPECT_EQ(Box->GetGroupInfo().ToVector(), (std::vector<std::string>{"A=outgroup", "B=Outgroup", "E=rest"}));
  Box->SetGroupInfo(TStringList{});
  EXPECT_EQ(Box->NumGroups(), 3) << "an empty list keeps the groups";
  TNodeAttrib Look;
  Look.LinePen.Color = 0x123456;
  // A group that does not exist; the look must not end up on an existing one.
  Box->SetGroupAttrib(Look, "nobody");
  TNodeAttrib Read;
  Box->GetGroupAttrib(Read, "rest");
  EXPECT_NE(Read.LinePen.Color, 0x123456u);
  // Moving a subtree into a group moves each taxon; an emptied group goes.
  Box->SetTaxaGroupName("rest", Parent(*Box, "A"));
  // A and B were the only members of their groups, so both groups vanish and rest holds A, B and
  // E.
  EXPECT_EQ(Box->GetGroupNames().ToVector(), (std::vector<std::string>{"rest"}));
  // Reaches A through its new group; C has no group and stays unmarked.
  Box->SetTaxonMarkerOfGroup("rest", TNodeMarker{msFilledSquare, 0xFF});
  EXPECT_EQ(NodeByName(*Box, "A")->Marker.Shape, msFilledSquare);
  EXPECT_EQ(NodeByName(*Box, "C")->Marker.Shape, msNone);
}

TEST(TreeBoxCompression, ClustersBySizeSimilarSequencesAndGroups) {
  struct TCase {
    const char* Name;
    const char* Newick;
    std::function<void(TTreeBoxDrawing&)> Compress;
    // Tips are joined by commas and the clusters are in sorted order, to match the sorted result
    // below.
    std::vector<std::string> Clusters;  // tips under each compressed node
  };
  // Sizes are upper limits and lengths must lie strictly below the threshold. With 0.005, A at
  // 0.001 and B at 0.004 make one cluster; with B at 0.005 only A is taken. Size 5 would admit the
  // whole tree, yet the root itself is not compressed; a threshold of 10 does take it.
  const TCase Cases[] = {
      {"size 1 takes the root's tip child",
       "((A:1,B:1):1,C:1);",
       [](TTreeBoxDrawing& b) { b.CompressClustersBySize(1); },
       {"C"}},
      {"size 0 takes nothing", "((A:1,B:1):1,C:1);", [](TTreeBoxDrawing& b) { b.CompressClustersBySize(0); }, {}},
      {"size 5 of five taxa: the two root clusters",
       "(((A:1,B:1):1,C:2):1,(D:1,E:1):2);",
       [](TTreeBoxDrawing& b) { b.CompressClustersBySize(5); },
       {"A,B,C", "D,E"}},
      {"sisters below the threshold",
       "((A:0.001,B:0.004):1,(C:1,D:1):1);",
       [](TTreeBoxDrawing& b) { b.CompressSimilarSequences(0.005L); },
       {"A,B"}},
      {"a length at the threshold is not below it",
       "((A:0.001,B:0.005):1,(C:1,D:1):1);",
       [](TTreeBoxDrawing& b) { b.CompressSimilarSequences(0.005L); },
       {"A"}},
      {"threshold 0",
       "((A:0.001,B:0.005):1,(C:1,D:1):1);",
       [](TTreeBoxDrawing& b) { b.CompressSimilarSequences(0); },
       {}},
      {"a threshold above every length takes the root",
       "((A:0.001,B:0.005):1,(C:1,D:1):1);",
       [](TTreeBoxDrawing& b) { b.CompressSimilarSequences(10); },
       {"A,B,C,D"}},
      {"groups",
       "(((A:1,B:1):1,C:2):1,(D:1,E:1):2);",
       [](TTreeBoxDrawing& b) {
         // C is alone in its group, so no cluster comes of it.
         b.SetGroupInfo(TStringList{"A=g", "B=g", "D=h", "E=h", "C=single"});
         b.CompressGroups();
       },
       {"A,B", "D,E"}},
  };
  for (const TCase& c : Cases) {
    SCOPED_TRACE(c.Name);
    // A new box for each row, so no compression is left from the one before.
    auto Box = FiveTaxa(c.Newick);
    c.Compress(*Box);
    std::vector<std::string> Got;
    for (int32_t k = 0; k < Box->CompressedNodeAttributes.Count(); ++k)
      Got.push_back(TipsBelow(Box->GetNode(Box->CompressedNodeAttributes[k]->NodeIndex)));
    // The order in the compressed list is not under test, only which clusters are there.
    std::sort(Got.begin(), Got.end());
    EXPECT_EQ(Got, c.Clusters);
  }
  // The caption of a cluster without one of its own is its first tip and "...".
  auto Box = FiveTaxa();
  // Size 3 fits A,B,C with three tips and D,E with two, which makes two clusters.
  Box->CompressClustersBySize(3);
  ASSERT_EQ(Box->CompressedNodeAttributes.Count(), 2);
  EXPECT_EQ(Box->CompressedNodeAttributes[0]->Caption, "A...");
  EXPECT_TRUE(Box->ClustersAreAutoCompressed());
  Box->DeleteCompressedAttrib(0);
  EXPECT_EQ(Box->CompressedNodeAttributes.Count(), 1) << "the first cluster is a cluster like the others";
  Box->ExpandAutoCompressedClusters(false);
  EXPECT_EQ(Box->CompressedNodeAttributes.Count(), 0);
  // The flag goes with the last automatic cluster.
  EXPECT_FALSE(Box->ClustersAreAutoCompressed());
}

TEST(TreeBoxNames, ReplacingNamesLooksEachOldNameUpOnce) {
  struct TCase {
    const char* Newick;
    TStringList Lines;
    int32_t Count;
    std::vector<std::string> Names;
  };
  // A name that is not in the tree is skipped. Of two tips called A one line renames only the
  // second. A=B with B=C does not chain: the old A stays B, and only the old B becomes C.
  const TCase Cases[] = {
      {"((A,B),(C,D));", {"X=Y", "Q=R"}, 0, {"A", "B", "C", "D"}},
      {"((A,B),(A,D));", {"A=Z"}, 1, {"A", "B", "Z", "D"}},
      {"((A,B),(C,D));", {"A=B", "B=C"}, 2, {"B", "C", "C", "D"}},
  };
  for (const TCase& c : Cases) {
    SCOPED_TRACE(c.Newick);
    TTreeBoxDrawing Box(tttOriTree);
    ASSERT_TRUE(Box.SetTreeList(ListOf(c.Newick), false));
    EXPECT_EQ(Box.ReplaceTaxaNames(c.Lines), c.Count);
    EXPECT_EQ(Box.GetOTUNamesList().ToVector(), c.Names) << "the list follows the shown names";
  }
}

// The label reader handed out follows the tree shown when it was asked for.
TEST(TreeBoxNames, TheInternalNodeLabelReaderReadsTheShownTree) {
  TTreeBoxDrawing Box(tttOriTree);
  ASSERT_TRUE(Box.SetTreeList(ListOf("((A,B)'x',(C,D)'y');((A,C)'p',(B,D)'q');"), false));
  // Four tips give three inner nodes, 0 to 2. The root has no label, hence the empty string in
  // each set.
  auto LabelsOf = [](const TGetInternalNodeLabelFunc& F) {
    std::set<std::string> Labels;
    for (int32_t k = 0; k < 3; ++k) Labels.insert(F(k));
    return Labels;
  };
  const TGetInternalNodeLabelFunc First = Box.AssignTreeListInternalNodeLabelFunc();
  // An empty function would throw when called, so the test stops here.
  ASSERT_TRUE(First);
  EXPECT_EQ(LabelsOf(First), (std::set<std::string>{"", "x", "y"}));
  // Indexes just outside 0 to 2 give an empty label instead of an error.
  EXPECT_EQ(First(-1), "");
  EXPECT_EQ(First(3), "");
  Box.SetTreeIndex(2);
  EXPECT_EQ(LabelsOf(Box.AssignTreeListInternalNodeLabelFunc()), (std::set<std::string>{"", "p", "q"}));
  EXPECT_EQ(LabelsOf(First), (std::set<std::string>{"", "x", "y"})) << "bound to its own tree";
  ASSERT_TRUE(Box.isConsensus());
  // Index 0 is the consensus tree, which is computed from the list and not part of it.
  Box.SetTreeIndex(0);
  EXPECT_FALSE(Box.AssignTreeListInternalNodeLabelFunc()) << "the consensus tree has no list entry";
}

}  // namespace
}  // namespace zova
