// The tree editor box: loading, moving subtrees (with the heights of a
// rooted tree kept), inserting and removing tips, names, and undo.

#include "treedraw/tree_edit_box.h"

#include <gtest/gtest.h>

#include "treebox_test_support.h"
#include "treedraw_test_support.h"

namespace zova {
namespace {

using namespace test;

// Each test gets its own editor box, loads a tree, edits it and checks the tree, the names and the
// undo records. Loading leaves one record, so UndoDepth is 1 for an unedited tree and grows by one
// with each recorded edit, while CanUndo is true only above that first record. Undo steps back one
// record at a time and leaves the first in place. Nodes are mostly looked up by name just before
// use, because inserting or removing a tip can change the indices.
class TreeEditBoxTest : public ::testing::Test {
 protected:
  // ((A:1,B:1):1,C:2) rooted: every tip 2 below the root.
  void Load(const std::string& Newick, bool Rooted) {
    // An ASSERT that fails in here ends Load but not the test that called it, which then goes on
    // with an unloaded box.
    auto L = ListOf(Newick);
    TStringList Private;
    for (int32_t i = 0; i < L->NoOfOTUs(); ++i) Private.Add("");
    ASSERT_TRUE(Box.SetTreeData(true, *L->Items(0), L->OTUNameList(), Private, Rooted));
  }
  // The name must exist: NodeByName gives null for an unknown one, and the result is dereferenced
  // at once.
  int32_t Tip(const std::string& Name) { return NodeByName(Box, Name)->Index; }
  std::string Newick() { return Box.GetNewickTree(); }

  TTreeEditDrawing Box;
};

TEST_F(TreeEditBoxTest, AFlipCanBeUndoneToTheLoadedTree) {
  Load("((A:1,B:1):1,(C:1,D:1):1);", false);
  EXPECT_FALSE(Box.CanUndo());
  const std::string Start = Newick();
  Box.FocusOnNode(NodeByName(Box, "A")->Anc->Index);
  Box.FlipCluster();
  EXPECT_TRUE(Box.CanUndo());
  // Shows that the flip did change the text; otherwise the comparison after Undo would prove
  // nothing.
  EXPECT_NE(Newick(), Start);
  Box.Undo();
  EXPECT_EQ(Newick(), Start);
  EXPECT_FALSE(Box.CanUndo());
  Box.Undo();  // nothing left to undo
  EXPECT_EQ(Box.UndoDepth(), 1);
}

TEST_F(TreeEditBoxTest, DropTargetsExcludeTheSubtreeItsParentAndItsSibling) {
  Load("(((A,B),C),(D,E));", false);
  const int32_t AB = NodeByName(Box, "A")->Anc->Index;
  struct TRow {
    int32_t Target;
    bool Ok;
  };
  // Refused in turn: AB itself, a tip inside it, its parent and its sister C, beside which it
  // already stands. A tip or an inner node of the other clade is accepted.
  const TRow Rows[] = {{AB, false},       {Tip("A"), false}, {NodeByName(Box, "C")->Anc->Index, false},
                       {Tip("C"), false}, {Tip("D"), true},  {NodeByName(Box, "D")->Anc->Index, true}};
  for (const TRow& r : Rows) EXPECT_EQ(Box.IsDropTarget(AB, r.Target), r.Ok) << r.Target;
  EXPECT_FALSE(Box.MoveNode(AB, Tip("A")));
  EXPECT_EQ(Box.UndoDepth(), 1) << "a refused move records nothing";
}

TEST_F(TreeEditBoxTest, MovingASubtreeInAnUnrootedTreeKeepsTheLengths) {
  Load("((A:1,B:2):1,(C:3,D:4):5);", false);
  // Without a root there are no heights to keep, so A takes its length of 1 along and C keeps its
  // 3.
  ASSERT_TRUE(Box.MoveNode(Tip("A"), Tip("C")));
  EXPECT_EQ(NodeByName(Box, "A")->Anc, NodeByName(Box, "C")->Anc);
  EXPECT_DOUBLE_EQ(NodeByName(Box, "A")->Branch.Length, 1);
  EXPECT_DOUBLE_EQ(NodeByName(Box, "C")->Branch.Length, 3);
  EXPECT_EQ(Box.GetLastTreeState()->Action(), uMoveNode);
  Box.Undo();
  EXPECT_EQ(NodeByName(Box, "A")->Anc, NodeByName(Box, "B")->Anc);
}

// A rooted (clock-like) tree stays rooted, and moving a tip keeps every tip
// at the same depth: ((A:1,B:1):1,C:2) with A moved onto C gives
// (B:2,(A:1,C:1):1) by hand.
TEST_F(TreeEditBoxTest, MovingANodeOfARootedTreeKeepsTheTipsHeights) {
  Load("((A:1,B:1):1,C:2);", true);
  EXPECT_TRUE(Box.IsRooted);
  ASSERT_TRUE(Box.MoveNode(Tip("A"), Tip("C")));
  EXPECT_TRUE(Box.IsRooted);
  EXPECT_EQ(NodeByName(Box, "A")->Anc, NodeByName(Box, "C")->Anc);
  // Once A has left, its old parent joins only B to the root, so the two branches merge into one
  // of 1 + 1 = 2. C's branch of 2 is cut at A's height of 1, which leaves 1 below the new node and
  // 1 above it.
  EXPECT_DOUBLE_EQ(NodeByName(Box, "B")->Branch.Length, 2);
  EXPECT_DOUBLE_EQ(NodeByName(Box, "A")->Branch.Length, 1);
  EXPECT_DOUBLE_EQ(NodeByName(Box, "C")->Branch.Length, 1);
  EXPECT_DOUBLE_EQ(NodeByName(Box, "A")->Anc->Branch.Length, 1);
  for (const char* t : {"A", "B", "C"}) EXPECT_DOUBLE_EQ(RootToTip(NodeByName(Box, t)), 2) << t;
}

TEST_F(TreeEditBoxTest, InsertingAndRemovingTipsCanBeUndone) {
  Load("((A:1,B:1):1,(C:1,D:1):1);", false);
  Box.InsertOTU(Tip("C"), "New Node 1");
  ASSERT_EQ(Box.NoOfOTUs(), 5);
  EXPECT_EQ(NodeByName(Box, "New Node 1")->Anc, NodeByName(Box, "C")->Anc);
  EXPECT_EQ(Box.FocusedIndex(), Tip("New Node 1"));
  Box.RemoveOTU(Tip("A"));
  EXPECT_EQ(Box.NoOfOTUs(), 4);
  EXPECT_EQ(NodeByName(Box, "A"), nullptr);
  // The records come off in reverse order: the first Undo brings A back, the second takes the
  // inserted tip out.
  Box.Undo();
  EXPECT_EQ(Box.NoOfOTUs(), 5);
  Box.Undo();
  EXPECT_EQ(Box.NoOfOTUs(), 4);
  EXPECT_EQ(Box.GetNameList().ToVector(), (std::vector<std::string>{"A", "B", "C", "D"}));
}

TEST_F(TreeEditBoxTest, ATreeOfTwoTipsKeepsThem) {
  Load("(A:1,B:1);", false);
  // Refused without a record, so there is nothing to undo either.
  Box.RemoveOTU(1);
  EXPECT_EQ(Box.NoOfOTUs(), 2);
  EXPECT_FALSE(Box.CanUndo());
}

// Renaming A to B and back to A is two edits; the name the tip was loaded
// with is no reason to refuse the second.
TEST_F(TreeEditBoxTest, RenamingBackToTheLoadedNameIsKept) {
  Load("((A:1,B:1):1,(C:1,D:1):1);", false);
  int32_t Edited = 0;
  Box.OnNameEdited = [&] { ++Edited; };
  Box.SetOTUName(Tip("A"), "Apis");
  EXPECT_EQ(Box.GetNode(1)->Name, "Apis");
  Box.SetOTUName(1, "A");
  EXPECT_EQ(Box.GetNode(1)->Name, "A");
  Box.SetOTUName(1, "A");  // the same name: nothing
  EXPECT_EQ(Edited, 2);
  // The loaded tree and the two real renames; setting the name that is already there adds neither
  // a record nor a call of OnNameEdited.
  EXPECT_EQ(Box.UndoDepth(), 3);
  Box.Undo();
  EXPECT_EQ(Box.GetNode(1)->Name, "Apis");
  Box.Undo();
  EXPECT_EQ(Box.GetNode(1)->Name, "A");
}

TEST_F(TreeEditBoxTest, PrivateNamesAreASecondSetOfNames) {
  auto L = ListOf("((A:1,B:1):1,(C:1,D:1):1);");
  ASSERT_TRUE(Box.SetTreeData(false, *L->Items(0), L->OTUNameList(), TStringList{"x", "", "z", ""}, false));
  // Loading replaces blank private names with a marker, so the list keeps one entry per tip.
  EXPECT_EQ(Box.GetLastTreeState()->PrivateNames().ToVector(),
            (std::vector<std::string>{"x", "<unmapped>", "z", "<unmapped>"}));
  Box.SetOTUPrivateName(2, "y", false);
  Box.SetOTUPrivateName(4, "w", true);  // initializing: not recorded
  // One record for loading and one for "y"; the name set while initializing adds none.
  EXPECT_EQ(Box.UndoDepth(), 2);
  EXPECT_EQ(Box.GetIndexOfPrivateName("y"), 2);
  EXPECT_EQ(Box.GetIndexOfPrivateName("q"), -1);
  // The search works because neither the marker text nor the other private names contain a capital
  // A or a y.
  EXPECT_EQ(Box.GetNewickPrivateTree().find('A'), std::string::npos);
  EXPECT_NE(Box.GetNewickPrivateTree().find('y'), std::string::npos);
  Box.FocusOnBranch(3);
  // Index 0 stands for the focused tip, here the third.
  EXPECT_EQ(Box.GetOTUPrivateName(0), "z");
}

TEST_F(TreeEditBoxTest, RootingOnABranchWithEditingOnIsRecorded) {
  Load("(((A:1,B:1):1,C:1):1,(D:1,E:1):1);", false);
  Box.EditEnabled = true;
  Box.FocusOnBranch(Tip("A"));
  Box.MakeRootOnBranch();
  // Either child of the root may be A, as the order is left open.
  EXPECT_TRUE(Box.Root()->Des1 == NodeByName(Box, "A") || Box.Root()->Des2 == NodeByName(Box, "A"));
  EXPECT_EQ(Box.GetLastTreeState()->Action(), uMakeRootOnBranch);
  Box.Undo();
  EXPECT_EQ(NodeByName(Box, "A")->Anc, NodeByName(Box, "B")->Anc);
  // A and B must share a parent below the root, as they did when loaded.
  EXPECT_NE(NodeByName(Box, "A")->Anc, Box.Root());
}

}  // namespace
}  // namespace zova
