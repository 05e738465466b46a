// Undo records of the tree editor: what each kind copies and shares, the
// trees they hold, and the name map they rebuild.

#include "treedraw/tree_edit_operation.h"

#include <gtest/gtest.h>

#include "treedraw/treedraw_test_support.h"

namespace zova {
namespace {

// The fixture copies a drawn tree of four tips into TTreeData and makes the first undo record,
// Initial, from it and two name lists. The tests build further records on top of Initial, or on a
// record above it. A record owns the parts its edit changes and refers to the rest in the record
// below, so the lower record has to live at least as long as those built on it. The tests compare
// contents, ownership flags and, for shared parts, addresses.
class EditOperationTest : public ::testing::Test {
 protected:
  // The box has to hold the tree before GetTreeData copies it, and the copy is made for 4 tips, as
  // many as both name lists have entries.
  void SetUp() override {
    test::LoadNewick(Box, "((A:1,B:2):1,(C:1,D:1):2);", true);
    Names = TStringList{"A", "B", "C", "D"};
    Private = TStringList{"a", "", "c", ""};
    TTreeData Tree(4, true, false, false);
    Box.GetTreeData(Tree, false);
    Initial = TTreeEditOperation::CreateInitialTreeUndoOp(&Box, Tree, Names, Private);
  }

  // Members are destroyed in reverse order, so Initial goes before the box whose address it was
  // given.
  TTreeDrawing Box{tttEditBox};
  TStringList Names, Private;
  std::unique_ptr<TTreeEditOperation> Initial;
};

TEST_F(EditOperationTest, EachKindCopiesOnlyWhatItsEditChanges) {
  struct TRow {
    const char* Name;
    std::unique_ptr<TTreeEditOperation> Op;
    bool Tree, Names, Private;
  };
  // The focus is set before the table is built, because the topology record reads the focused node
  // when it is created.
  Box.FocusOnNode(3);
  TRow Rows[] = {
      {"copy", TTreeEditOperation::CopyLastUndoState(*Initial, uFlipCluster), false, false, false},
      {"topology", TTreeEditOperation::CreateOpTopologyChanged(*Initial, uFlipAllCluster), true, false, false},
      {"name", TTreeEditOperation::CreateOpSetOtuName(*Initial, 2, "Bee"), false, true, false},
      {"private", TTreeEditOperation::CreateOpSetOtuPrivateName(*Initial, 2, "b"), false, false, true},
      {"add", TTreeEditOperation::CreateOpAddOtu(*Initial, 3, "New Node 1"), true, true, true},
      {"remove", TTreeEditOperation::CreateOpRemoveOtu(*Initial, 1), true, true, true},
  };
  for (const TRow& r : Rows) {
    SCOPED_TRACE(r.Name);
    EXPECT_EQ(r.Op->OwnsTreeData(), r.Tree);
    EXPECT_EQ(r.Op->OwnsNames(), r.Names);
    EXPECT_EQ(r.Op->OwnsPrivateNames(), r.Private);
    // Shared parts are the very objects of the record below.
    if (!r.Tree) {
      // Addresses are compared, as an equal copy would hide that the record had stopped sharing.
      EXPECT_EQ(&r.Op->TreeData(), &Initial->TreeData());
    }
    if (!r.Names) {
      EXPECT_EQ(&r.Op->Names(), &Initial->Names());
    }
    if (!r.Private) {
      EXPECT_EQ(&r.Op->PrivateNames(), &Initial->PrivateNames());
    }
  }
  EXPECT_EQ(Rows[1].Op->NodeIndex(), 3) << "a topology record keeps the focused node";
  EXPECT_EQ(Rows[2].Op->Names()[1], "Bee");
  // The rename went into the new record's own list. Tip indices count from 1, so tip 2 is entry 1.
  EXPECT_EQ(Initial->Names()[1], "B");
  EXPECT_EQ(Rows[3].Op->PrivateNames()[1], "b");
  EXPECT_EQ(Rows[3].Op->Action(), uSetOTUPrivateName);
}

TEST_F(EditOperationTest, InsertionAndRemovalChangeTheTreeAndBothNameLists) {
  auto Add = TTreeEditOperation::CreateOpAddOtu(*Initial, 3, "New Node 1");
  EXPECT_EQ(Add->TreeData().NoOfOTUs(), 5);
  EXPECT_EQ(Add->Names().ToVector(), (std::vector<std::string>{"A", "B", "C", "D", "New Node 1"}));
  // Both lists grow together; the inserted tip gets a blank private name to keep the entries
  // aligned with the tips.
  EXPECT_EQ(Add->PrivateNames().ToVector(), (std::vector<std::string>{"a", "", "c", "", ""}));
  EXPECT_EQ(Add->NodeIndex(), 3);
  // The new tip (data node 4) is the sister of C (data node 2).
  const TTreeData& T = Add->TreeData();
  // Tips count from 0 in the tree data, so tip 3 of the call above is node 2 here. If the common
  // ancestor of 4 and 2 has just these two as children, they are sisters.
  const int32_t Parent = T.MRCA(4, 2);
  const TNodeData Pair = T.GetNode(Parent);
  EXPECT_TRUE((Pair.des1 == 4 && Pair.des2 == 2) || (Pair.des1 == 2 && Pair.des2 == 4));

  auto Remove = TTreeEditOperation::CreateOpRemoveOtu(*Initial, 1);
  EXPECT_EQ(Remove->TreeData().NoOfOTUs(), 3);
  EXPECT_EQ(Remove->Names().ToVector(), (std::vector<std::string>{"B", "C", "D"}));
  // A's entry "a" is gone and the blank of B moves up to the front, in step with the public names.
  EXPECT_EQ(Remove->PrivateNames().ToVector(), (std::vector<std::string>{"", "c", ""}));
}

TEST_F(EditOperationTest, FreeingARecordThatOwnsNothingLeavesTheOneBelowIntact) {
  {
    // The second record builds on the first, which itself only refers to Initial. At the end of
    // the block Name is freed before Copy, and neither may free what Initial owns.
    auto Copy = TTreeEditOperation::CopyLastUndoState(*Initial, uMoveNode);
    auto Name = TTreeEditOperation::CreateOpSetOtuName(*Copy, 1, "Ay");
  }
  EXPECT_EQ(Initial->Names().ToVector(), Names.ToVector());
  EXPECT_EQ(Initial->TreeData().NoOfOTUs(), 4);
  EXPECT_DOUBLE_EQ(Initial->TreeData().GetBLen(1), 2.0);
}

TEST_F(EditOperationTest, DebugStringsNameTheKindAndTheOwnership) {
  // The leading number is the node index, not the action: renaming tip 2 gives 2, although
  // set-otu-name is entry 1 of the table below.
  EXPECT_EQ(Initial->DebugString(), "0 no-action td=True nl=True pn=True");
  EXPECT_EQ(TTreeEditOperation::CreateOpSetOtuName(*Initial, 2, "x")->DebugString(),
            "2 set-otu-name td=False nl=True pn=False");
  const char* Kinds[] = {"no-action",     "set-otu-name",  "set-private-name", "move-node",
                         "remove-otu",    "insert-otu",    "flip-cluster",     "flip-all-cluster",
                         "root-midpoint", "root-outgroup", "root-branch",      "edit-branch-length"};
  // The table must follow the numeric order of UndoAction and have an entry for each value up to
  // the last, or the loop compares wrong names or reads past its end.
  for (int k = 0; k <= uEditBranchLength; ++k)
    EXPECT_EQ(TTreeEditOperation::ActionName(static_cast<UndoAction>(k)), Kinds[k]);
}

TEST_F(EditOperationTest, ActiveNamesMapFollowsThePrivateNamesOfTheRecord) {
  TStringList Tips{"A", "<unmapped>", "C", "D"};
  TStringList Priv{"Homo", "Pan", "Gorilla", ""};
  TTreeData Tree(4, true, false, false);
  Box.GetTreeData(Tree, false);
  auto Op = TTreeEditOperation::CreateInitialTreeUndoOp(&Box, Tree, Tips, Priv);
  TStringList Map{"Homo=old", "Pan=old", "Gorilla=", "Pongo=C"};
  Op->UpdateActiveNamesMap(Map);
  // Homo's old value gives way to A. Pan's tip is unmapped and Pongo is no private name of this
  // record, so both end up blank. D has no private name and adds no entry.
  EXPECT_EQ(Map.ToVector(), (std::vector<std::string>{"Homo=A", "Pan=", "Gorilla=C", "Pongo="}));
  TStringList Empty;
  // Only entries already in the map are rewritten, so an empty map stays empty.
  Op->UpdateActiveNamesMap(Empty);
  EXPECT_EQ(Empty.Count(), 0);
}

TEST_F(EditOperationTest, UndefinedPrivateNamesAreMarkedUnmapped) {
  Initial->MarkUndefinedPrivateNames();
  // Only the blanks are marked, in Initial's own list; "a" and "c" keep their places.
  EXPECT_EQ(Initial->PrivateNames().ToVector(), (std::vector<std::string>{"a", "<unmapped>", "c", "<unmapped>"}));
}

}  // namespace
}  // namespace zova
