// The user-tree editor's rules without its window: pairing data names with
// tips, mapping by drop and drop-down, pruning, OK, random trees, recent
// trees and the recovery file.

#include "treedraw/tree_input_state.h"

#include <gtest/gtest.h>

#include <fstream>

#include "common/errors.h"
#include "scratch_dir.h"
#include "treebox_test_support.h"
#include "treedraw/tree_edit_box.h"
#include "treedraw_test_support.h"
#include "trees/tree_loader.h"

namespace zova {
namespace {

using namespace test;

class TreeInputStateTest : public ::testing::Test {
 protected:
  // Edits start recovery-file writers; none outlives its test.
  void TearDown() override { WaitForNewickExports(); }
  // Brings the state to where the dialog has names and tree paired. Pairing comes last because it
  // needs both lists; it throws when there are no data names.
  void Dialog(const TStringList& Data, const std::string& Newick) {
    State.ShowAsTopologyEditor = false;
    State.SetActiveDataNames(Data);
    State.SetTreeFromNewick(Newick);
    State.InitializeActiveDataAndTreeNameMatches();
  }
  // Looks a tip up by the name it has in the tree and returns the data name mapped to it, or the
  // text <unmapped>.
  std::string PrivateOf(const std::string& Tip) { return NodeByName(Box, Tip)->PrivateName; }
  // The tip paired with each data name, in the order of the data; an empty string marks a data
  // name without a tip.
  std::vector<std::string> Values() {
    std::vector<std::string> v;
    for (int32_t i = 0; i < State.ActiveNames.Count(); ++i) v.push_back(State.ActiveNames.ValueFromIndex(i));
    return v;
  }

  // State works on this drawing, so Box must be declared first: members are built in this order
  // and destroyed in reverse.
  TTreeEditDrawing Box;
  TTreeInputState State{Box};
};

TEST_F(TreeInputStateTest, NamesPairAutomaticallyWhateverTheirPunctuationAndCase) {
  Dialog(TStringList{"Homo sapiens", "Pan troglodytes", "Gorilla"},
         "((homo_sapiens,PAN.troglodytes),(Pongo,Hylobates));");
  // The tips that took the data names are the first two; the others are unmapped.
  EXPECT_EQ(Box.GetIndexOfPrivateName("Homo sapiens"), 1);
  EXPECT_EQ(Box.GetIndexOfPrivateName("Pan troglodytes"), 2);
  EXPECT_EQ(State.Rows[0], (TNameMapRow{"Homo sapiens", "Homo sapiens"})) << "the row shows the data name";
  // Gorilla has no counterpart in the tree, so its value is empty, and that one gap is enough for
  // DoesTreeHaveAllActiveNames to say no.
  EXPECT_EQ(Values(), (std::vector<std::string>{"Homo sapiens", "Pan troglodytes", ""}));
  EXPECT_EQ(PrivateOf("Pongo"), "<unmapped>");
  EXPECT_FALSE(State.DoesTreeHaveAllActiveNames());
  // The highlight marks tips that have no data name: Pongo gets it, the paired first tip does not.
  State.SetHighlight();
  EXPECT_TRUE(Box.GetHilightOTUName(NodeByName(Box, "Pongo")->Index));
  EXPECT_FALSE(Box.GetHilightOTUName(1));
}

TEST_F(TreeInputStateTest, MatchingFailuresAreReported) {
  State.ShowAsTopologyEditor = false;
  State.SetTreeFromNewick("((A,B),(C,D));");
  // The inner handler checks the message and throws again, so that EXPECT_THROW can check the type
  // as well.
  EXPECT_THROW(
      {
        try {
          State.InitializeActiveDataAndTreeNameMatches();
        } catch (const EZovaError& e) {
          EXPECT_STREQ(e.what(), "Empty list of active data names");
          throw;
        }
      },
      EZovaError);
  // A occurs twice, and the message names it once.
  State.SetActiveDataNames(TStringList{"A", "B", "A"});
  try {
    State.InitializeActiveDataAndTreeNameMatches();
    // Reached only when nothing was thrown; without it a missing exception would pass unnoticed.
    ADD_FAILURE();
  } catch (const EZovaError& e) {
    EXPECT_STREQ(e.what(), "Duplicate names found: A");
  }
  // A tree text that breaks off fails while it is read, before any pairing.
  EXPECT_THROW(State.SetTreeFromNewick("((A,B),(C"), EZovaError);
}

TEST_F(TreeInputStateTest, MappingMovesANameToAnotherTipAndUnmappingFreesIt) {
  Dialog(TStringList{"A", "B", "X"}, "((A,B),(C,D));");
  // A and B were paired by name, so X is the one data name left to map by hand.
  State.SetTreeNameForActive("X", "C");
  EXPECT_EQ(PrivateOf("C"), "X");
  State.SetTreeNameForActive("X", "D");
  EXPECT_EQ(PrivateOf("C"), "<unmapped>") << "one tip per data name";
  EXPECT_EQ(PrivateOf("D"), "X");
  EXPECT_EQ(Values(), (std::vector<std::string>{"A", "B", "D"}));
  // The drop-down of row X: D checked, A and B taken by other rows, C free.
  const auto Items = State.MapItems("X");
  // One entry per tip in the order of the tree: A, B, C, D.
  ASSERT_EQ(Items.size(), 4u);
  EXPECT_EQ(Items[0].second, TMapCheck::Grayed);
  EXPECT_EQ(Items[2].second, TMapCheck::Unchecked);
  EXPECT_EQ(Items[3].second, TMapCheck::Checked);
  // Taking A for X asks first; no keeps A's mapping.
  EXPECT_FALSE(State.MapClick("X", "A", true, [] { return false; }));
  // MapClick returned false because the question was answered no, and nothing was changed.
  EXPECT_EQ(PrivateOf("A"), "A");
  // Clicking X's own tip with false takes the mapping away. Nobody else loses a tip, so no
  // question is asked and the callback may be null.
  EXPECT_TRUE(State.MapClick("X", "D", false, nullptr));
  EXPECT_EQ(PrivateOf("D"), "<unmapped>");
  EXPECT_EQ(Values(), (std::vector<std::string>{"A", "B", ""}));
  EXPECT_THROW(State.MapClick("X", "nope", true, nullptr), EZovaError);
}

TEST_F(TreeInputStateTest, DroppingANameOnABranchAddsATipAndOnATipMapsIt) {
  Dialog(TStringList{"A", "B", "X", "Y"}, "((A,B),(C,D));");
  // The drop goes to whatever has the focus: a focused branch gets a new tip, a focused name gets
  // the mapping.
  Box.FocusOnBranch(NodeByName(Box, "C")->Index);
  // The result is the message for the user, and an empty string means that the drop was carried
  // out. A already has a tip, so it can't get a second one on a branch.
  EXPECT_EQ(State.DropActiveName("A"), "Sorry, you may not add this OTU since it already has an association.");
  EXPECT_EQ(State.DropActiveName("X"), "");
  EXPECT_EQ(Box.NoOfOTUs(), 5);
  // Added tips are numbered from 0 in the order they are made, and the dropped data name becomes
  // their private name.
  EXPECT_EQ(PrivateOf("<user added>-0"), "X");
  Box.FocusOnBranch(NodeByName(Box, "D")->Index);
  EXPECT_EQ(State.DropActiveName("Y"), "");
  EXPECT_NE(NodeByName(Box, "<user added>-1"), nullptr);
  // Set directly to aim the drop at a name without simulating a click. Tips added by the user keep
  // the data name they were made for.
  Box.FocusedNameIndex = NodeByName(Box, "<user added>-0")->Index;
  EXPECT_EQ(State.DropActiveName("A"), "Sorry, OTUs added by the user can not be remapped.");
  Box.FocusedNameIndex = NodeByName(Box, "C")->Index;
  // Unlike on a branch, a name that is already mapped is accepted here: on a tip of the loaded
  // tree the mapping moves, so A goes over to C.
  EXPECT_EQ(State.DropActiveName("A"), "");
  EXPECT_EQ(PrivateOf("C"), "A");
  EXPECT_TRUE(State.IsEdited);
}

TEST_F(TreeInputStateTest, OkNeedsTwoMappedNamesAndPruningRemovesTheUnmappedTips) {
  Dialog(TStringList{"A", "Q", "R", "S"}, "((A,B),(C,D));");
  // Only A finds its tip by name, and one mapped name is not enough.
  EXPECT_EQ(State.OkCheck(), TTreeInputOk::TooFewMapped);
  State.SetTreeNameForActive("Q", "C");
  // With Q on C there are two, so OK is possible, but R and S are still without a tip and the user
  // has to be asked.
  EXPECT_EQ(State.OkCheck(), TTreeInputOk::AskAboutUnmapped);
  EXPECT_EQ(TTreeInputState::UnmappedQuestion(State.UnmappedCount()),
            "2 names in the active data are not included in the tree. Continue without using sequence data for "
            "those names?");
  // One name changes more than the number: the noun, the verb and the closing words all turn
  // singular.
  EXPECT_EQ(TTreeInputState::UnmappedQuestion(1),
            "1 name in the active data is not included in the tree. Continue without using sequence data for that "
            "name?");
  State.CollectUnusedSequences();
  EXPECT_EQ(State.UnusedSequenceNames.ToVector(), (std::vector<std::string>{"R", "S"}));
  // Asking for the tree prunes it first. B and D have no data name and go, and the drawing itself
  // is left with two tips.
  const std::string Newick = State.GetNewickTree();
  EXPECT_TRUE(State.TreeWasPruned);
  EXPECT_EQ(Box.NoOfOTUs(), 2);
  // Read back from the text to show that tip C is written under its data name Q.
  auto L = ListOf(Newick);
  EXPECT_EQ(NamesOf(*L), (std::vector<std::string>{"A", "Q"})) << "the tree speaks the data's names";
}

TEST_F(TreeInputStateTest, PruningNeverGoesBelowTwoTips) {
  // Only A is paired, so removing every unmapped tip would leave one. Pruning has to stop while
  // two remain.
  Dialog(TStringList{"A", "Z"}, "((A,B),C);");
  State.PruneUnwantedTreeNodesAndNames();
  EXPECT_EQ(Box.NoOfOTUs(), 2);
}

// Rows hidden by "Show Only Unmapped Taxa" keep their mappings: the recent
// tree records them and they come back in data order.
TEST_F(TreeInputStateTest, HiddenRowsKeepTheirMappings) {
  // X stands between A and B on purpose, so that a row put back at the end would be noticed.
  Dialog(TStringList{"A", "X", "B"}, "((A,B),(C,D));");
  State.OnlyUnmapped = true;
  State.UpdateDispTaxaList();
  ASSERT_EQ(State.Rows.size(), 1u);
  EXPECT_EQ(State.Rows[0].Active, "X");
  State.SetTreeNameForActive("X", "C");
  EXPECT_TRUE(State.Rows.empty()) << "a mapped row disappears";
  const TTreeInputSession S = State.FillFromForm();
  // The session is filled from the full name list and not from the visible rows, which are empty
  // at this point.
  EXPECT_EQ(S.SessionNames.ToVector(), (std::vector<std::string>{"A=A", "X=C", "B=B"}));
  State.OnlyUnmapped = false;
  State.UpdateDispTaxaList();
  ASSERT_EQ(State.Rows.size(), 3u);
  EXPECT_EQ(State.Rows[1], (TNameMapRow{"X", "C"}));
}

// Undo goes back to the tree as loaded and paired: the automatic pairing is
// part of the loaded state, not an edit.
TEST_F(TreeInputStateTest, UndoBringsBackTheMappingsOfTheRestoredTree) {
  Dialog(TStringList{"A", "X"}, "((A,B),(C,D));");
  State.SetTreeNameForActive("X", "C");
  EXPECT_TRUE(Box.CanUndo());
  State.Undo();
  // One step empties the undo list, so the mapping of X was the only thing recorded.
  EXPECT_FALSE(Box.CanUndo());
  EXPECT_EQ(PrivateOf("C"), "<unmapped>");
  EXPECT_EQ(PrivateOf("A"), "A");
  // The name list has to follow the restored tree: A keeps its tip and X is empty again.
  EXPECT_EQ(Values(), (std::vector<std::string>{"A", ""}));
}

TEST_F(TreeInputStateTest, RandomTreesUseTheDataNamesAndHaveTheRootLast) {
  State.ShowAsTopologyEditor = false;
  State.SetActiveDataNames(TStringList{"a", "b", "c", "d", "e"});
  // A fixed seed makes the run repeatable, so the count of topologies below can't fail by chance
  // from one run to the next.
  State.Rng.seed(11);
  State.GenerateRandomTree(0);
  EXPECT_EQ(Box.NoOfOTUs(), 5);
  EXPECT_EQ(Box.GetNameList().ToVector(), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
  EXPECT_EQ(State.TreeName, "Randomly Generated Tree");
  EXPECT_TRUE(State.DoesTreeHaveAllActiveNames());
  TTreeData T(5, false, false, false);
  std::vector<int32_t> Tips{0, 1, 2, 3, 4};
  std::set<std::string> Seen;
  for (int k = 0; k < 200; ++k) {
    TTreeInputState::JoinRandomPairs(T, Tips, 0, 5, State.Rng);
    // Five tips take the indexes 0 to 4 and the four joins 5 to 8; the last join is the root.
    EXPECT_EQ(T.RootIndex(), 8);
    std::vector<std::string> Names{"a", "b", "c", "d", "e"};
    std::string Key;
    // The splits put together identify the topology, so trees that differ only in the order of
    // joining or in the place of the root count once.
    for (const auto& kv : SplitsWithStats(T, Names)) Key += kv.first + "|";
    Seen.insert(Key);
  }
  // The fourth tip can go on any of 3 branches and the fifth on any of 5, which makes 15.
  EXPECT_EQ(Seen.size(), 15u) << "every unrooted topology of five tips turns up";
  State.ShowAsTopologyEditor = true;
  State.GenerateScratchTree();
  EXPECT_EQ(Box.GetNameList().ToVector(), (std::vector<std::string>{"a", "b"}));
}

TEST_F(TreeInputStateTest, EditsOfTheToolBarAndTheirUndoHints) {
  State.ShowAsTopologyEditor = true;
  State.SetTreeFromNewick("(((A:1,B:1):1,C:1):1,(D:1,E:1):1);");
  // Loading leaves nothing to undo, so the hint is empty.
  EXPECT_EQ(State.EditOperationHintText(), "");
  Box.FocusOnBranch(NodeByName(Box, "C")->Index);
  State.AddOTU();
  EXPECT_EQ(State.EditOperationHintText(), "Add Taxon");
  EXPECT_NE(NodeByName(Box, "New Node 1"), nullptr);
  // Nothing is focused by the test in between: the new tip has the focus after AddOTU, so
  // RemoveOTU takes away that same tip.
  EXPECT_TRUE(State.CanRemoveOTU());
  State.RemoveOTU();
  EXPECT_EQ(State.EditOperationHintText(), "Delete Taxon");
  EXPECT_EQ(NodeByName(Box, "New Node 1"), nullptr);
  Box.FocusOnNode(NodeByName(Box, "A")->Anc->Index);
  EXPECT_TRUE(State.CanFlip());
  State.FlipFocused();
  EXPECT_EQ(State.EditOperationHintText(), "Flip Subtree");
  // A tip has no subtree to flip, but its branch can still carry the root.
  Box.FocusOnBranch(NodeByName(Box, "A")->Index);
  EXPECT_FALSE(State.CanFlip()) << "a tip";
  EXPECT_TRUE(State.CanRoot());
  State.RootOnFocusedBranch();
  EXPECT_EQ(State.EditOperationHintText(), "Root On Branch");
  EXPECT_TRUE(State.IsEdited);
  // In the dialog a new tip gets "<unmapped>", recorded after it: Rename.
  TTreeEditDrawing Other;
  // This local variable hides the fixture's method of the same name for the rest of the test.
  TTreeInputState Dialog(Other);
  // Six data names for five tips leave room for exactly one more tip.
  Dialog.SetActiveDataNames(TStringList{"A", "B", "C", "D", "E", "F"});
  Dialog.SetTreeFromNewick("(((A:1,B:1):1,C:1):1,(D:1,E:1):1);");
  Dialog.InitializeActiveDataAndTreeNameMatches();
  Other.FocusOnBranch(1);
  EXPECT_TRUE(Dialog.CanAddOTU());
  Dialog.AddOTU();
  EXPECT_EQ(Dialog.EditOperationHintText(), "Rename Taxon");
  EXPECT_FALSE(Dialog.CanAddOTU()) << "as many tips as data names";
}

TEST_F(TreeInputStateTest, RecentTreesGetNumberedKeysAndRestore) {
  TTempDir Dir;
  State.RecentTreesFile = (Dir / "Private/Ini/TreeEditorMruFiles.txt");
  State.ShowAsTopologyEditor = false;
  State.SetActiveDataNames(TStringList{"A", "B", "C", "D"});
  const std::string File = (Dir / "primates.nwk");
  // The temporary stream is closed at the end of this statement, so the file is complete when
  // OpenTree reads it.
  std::ofstream(File) << "((A,B),(C,D));\n";
  State.OpenTree(File);
  // Set by hand: the flag alone adds the suffix to the key.
  State.IsEdited = true;
  EXPECT_EQ(State.RecordTree(false), File + " (edited)");
  // The same tree recorded again gets a number before the suffix and does not replace the first
  // entry.
  EXPECT_EQ(State.RecordTree(false), File + "::1 (edited)");
  // A second state that knows the recent trees only from the file, so finding both entries shows
  // that recording wrote them to disk.
  TTreeInputState Later(Box);
  Later.ShowAsTopologyEditor = false;
  Later.SetActiveDataNames(TStringList{"A", "B", "C", "D"});
  Later.RestoreRecentFilesList(State.RecentTreesFile);
  ASSERT_EQ(Later.RecentTrees.Count(), 2);
  Later.RestoreRecentTree(File + "::1 (edited)");
  EXPECT_EQ(Later.TreeName, File + "::1 (edited)");
  EXPECT_EQ(Box.NoOfOTUs(), 4);
  EXPECT_THROW(Later.RestoreRecentTree("missing"), EZovaError);
  // An entry whose key is found but whose value can't be read as a session, unlike the missing key
  // above.
  Later.RecentTrees.Add("broken=\"(A,B);\">\"x\">\"y\"");
  try {
    Later.RestoreRecentTree("broken");
    ADD_FAILURE();
  } catch (const EZovaError& e) {
    EXPECT_STREQ(e.what(), "Invalid or corrupt session");
  }
}

// What a close of the topology editor keeps: a tree drawn or edited and not
// recorded as it stands; a tree as loaded, one just recorded, or any tree of
// the dialog (whose Cancel drops it) has nothing to keep.
TEST_F(TreeInputStateTest, AnEditedTreeNotYetRecordedIsTheWorkAClosePreserves) {
  TTempDir Dir;
  State.RecoveryFile = (Dir / "recoveryFile.nwk");
  State.ShowAsTopologyEditor = true;
  State.SetTreeFromNewick("(((A:1,B:1):1,C:1):1,(D:1,E:1):1);");
  EXPECT_FALSE(State.HasUnrecordedEdits()) << "as loaded";
  Box.FocusOnBranch(NodeByName(Box, "A")->Index);
  State.RemoveOTU();
  EXPECT_TRUE(State.HasUnrecordedEdits()) << "a taxon deleted";
  State.RecordTree(true);
  EXPECT_FALSE(State.HasUnrecordedEdits()) << "recorded as it stands";
  // Undo brings back the tree as it was loaded, yet that counts as unrecorded because the last
  // record holds the tree without A.
  State.Undo();
  EXPECT_TRUE(State.HasUnrecordedEdits()) << "undone after the record";
  State.GenerateScratchTree();
  EXPECT_FALSE(State.HasUnrecordedEdits()) << "a scratch tree, nothing drawn yet";
  Box.FocusOnBranch(1);
  State.AddOTU();
  EXPECT_TRUE(State.HasUnrecordedEdits()) << "a tree drawn";
  // Same tree, same edits: only the mode changes the answer.
  State.ShowAsTopologyEditor = false;
  EXPECT_FALSE(State.HasUnrecordedEdits()) << "the dialog";
}

// Each edit writes the recovery file in the background; whatever order the
// writers finish in, the file holds the last edit.
TEST_F(TreeInputStateTest, TheRecoveryFileHoldsTheLatestEdit) {
  TTempDir Dir;
  State.ShowAsTopologyEditor = true;
  State.RecoveryFile = (Dir / "recoveryFile.nwk");
  State.SetTreeFromNewick("(((A:1,B:1):1,C:1):1,(D:1,E:1):1);");
  for (int k = 0; k < 20; ++k) {
    // The focus is set anew in each round, so the flip does not depend on where the one before
    // left it.
    Box.FocusOnNode(Box.Root()->Index);
    State.FlipFocused();
  }
  Box.FocusOnBranch(NodeByName(Box, "E")->Index);
  State.AddOTU();
  // The writers must be done before the file is opened, or an earlier or unfinished state could be
  // read.
  WaitForNewickExports();
  std::ifstream In(State.RecoveryFile);
  std::string Text;
  std::getline(In, Text);
  EXPECT_EQ(Text, Box.GetNewickTree());
  // None of the flipped trees contains this name, so finding it rules out a late writer having put
  // an older tree back.
  EXPECT_NE(Text.find("New"), std::string::npos) << "the tip added last";
}

TEST(TreeInputPruneNoGUI, TreeTaxaMissingFromTheDataArePrunedAndReported) {
  TTempDir Dir;
  const std::string File = (Dir / "t.nwk");
  std::ofstream(File) << "((A:1,B:1):1,(C:1,Extra:1):1);\n";
  // The mismatch goes both ways: the data have Missing, the tree has Extra. Neither makes the call
  // fail; both are reported in Message, and Extra is cut from the tree.
  TStringList Active{"A", "B", "C", "Missing"};
  std::string Newick, Message;
  bool Rooted = true;
  ASSERT_TRUE(TTreeInputState::PruneUnwantedTreeNodesAndNamesNoGUI(File, Active, Newick, Rooted, Message));
  EXPECT_NE(Message.find("Tree missing:Missing"), std::string::npos) << Message;
  EXPECT_NE(Message.find("pruning unused taxon from input tree: \"Extra\""), std::string::npos) << Message;
  EXPECT_EQ(Newick.find("Extra"), std::string::npos);
  EXPECT_TRUE(Rooted) << "a root of two children reads as rooted";
}

}  // namespace
}  // namespace zova
