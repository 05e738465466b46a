/*
 * Drives the state behind a tree of taxa and groups and checks that the tree, the taxon records
 * and the lists beside it still agree after an edit. A test calls Use first, which builds the
 * records, hands them to State and fills the tree; it then acts through State and reads the result
 * back. Shape turns the tree into text, Node finds a node by its label and Otu reaches the record
 * behind a taxon, so a change can be followed from one side to the other. Questions and messages
 * go to recorded dialogs, whose replies must be queued before the call that asks.
 */
#include "explorers/taxa_gps_state.h"

#include <gtest/gtest.h>

#include "common/errors.h"
#include "common/string_list.h"
#include "data/data_services.h"
#include "explorer_test_data.h"
#include "explorers/dist_explorer_state.h"
#include "platform/recording_dialogs.h"

namespace zova {
namespace {

using namespace TaxaGpsImage;
using test::MakeOtuInfos;

// The tree as text: one entry per node below the root, "name:image" with a
// "  " indent inside groups.
std::vector<std::string> Shape(const TTaxaGpsDlgState& S) {
  // The number after the colon is the raw image index. As the tests below show, 0, 1 and 2 are a
  // group with all, some or none of its taxa used, 3 and 4 a used and an unused taxon, and 5 the
  // outgroup group with its taxa used. Reordering those constants breaks the expected texts.
  std::vector<std::string> out;
  for (const TTaxaGpsNode* n : S.AllNodes()) {
    if (n == S.Root()) continue;
    // Level 2 is a taxon inside a group. Groups and ungrouped taxa both sit directly under the
    // root and get no indent, so the image number is what tells them apart.
    out.push_back(std::string(n->Level() == 2 ? "  " : "") + n->Text + ":" + std::to_string(n->ImageIndex));
  }
  return out;
}

// Compares the label exactly, case included, and returns the first match in tree order or nullptr.
// The root is searched too, so "All" finds it. The node belongs to State, and a later refill of
// the tree may replace it, so look it up again after one.
TTaxaGpsNode* Node(const TTaxaGpsDlgState& S, const std::string& Text) {
  for (TTaxaGpsNode* n : S.AllNodes())
    if (n->Text == Text) return n;
  return nullptr;
}

std::vector<std::string> ListNames(const TTaxaGpsList& L) {
  std::vector<std::string> out;
  for (const auto& i : L) out.push_back(i.Otu->GetName());
  return out;
}

// State works on a plain pointer to the records that Infos owns. Infos is declared before State
// and so outlives it when the fixture is destroyed.
class TaxaGpsTest : public ::testing::Test {
 protected:
  void Use(const std::vector<test::TTaxonSpec>& Taxa) {
    // When a test calls Use a second time, this assignment frees the old records while State still
    // points at them. The next line must follow at once, before State is used for anything else.
    Infos = MakeOtuInfos(Taxa);
    State.SetOtuInfoForTesting(Infos.get());
    State.FillGroupTreeViewFromOtuInfo(false);
  }
  TOtuInfo* Otu(const std::string& Name) { return Infos->GetOtuInfoByName(Name); }
  std::unique_ptr<TAllOtuInfo> Infos;
  TTaxaGpsDlgState State;
  TScopedRecordingDialogs Dialogs;
};

TEST_F(TaxaGpsTest, FillPutsNewestGroupsFirstAndDerivesTheirStates) {
  // The third field of a taxon says whether it is used, and leaving it out means used. Groups
  // first appear in the order G1, G2, outgroup, and as a new group goes on top, the tree shows
  // them reversed, with the ungrouped t1 last.
  Use({{"t1", ""}, {"t2", "G1"}, {"t3", "G2", false}, {"t4", "G1", false}, {"t5", "outgroup"}, {"t6", "G2", false}});
  EXPECT_EQ(Shape(State), (std::vector<std::string>{"outgroup:5", "  t5:3", "G2:2", "  t3:4", "  t6:4", "G1:1",
                                                    "  t2:3", "  t4:4", "t1:3"}));
  EXPECT_TRUE(State.HasOutgroupGroup());
  // The root sums up the whole tree: t1 is used and t3 is not, so it is partial.
  EXPECT_EQ(State.Root()->ImageIndex, GroupPartial);
  EXPECT_EQ(State.Selected(), State.Root());
  EXPECT_EQ(ListNames(State.TaxaList()), std::vector<std::string>{"t1"});
  EXPECT_EQ(ListNames(State.OutgroupList()), std::vector<std::string>{"t5"});
  EXPECT_EQ(ListNames(State.AvailableList()), std::vector<std::string>{"t1"});
  // Used taxa only.
  State.FillGroupTreeViewFromOtuInfo(true);
  // G2 has no used taxon and disappears altogether. G1 loses t4, so its remaining taxa are all
  // used and its image goes from 1 to 0.
  EXPECT_EQ(Shape(State), (std::vector<std::string>{"outgroup:5", "  t5:3", "G1:0", "  t2:3", "t1:3"}));
  // Positions in the whole tree, the root counted first.
  EXPECT_EQ(State.GetAbsoluteIndex(Otu("t2")), 4);
  // Counting gives All 0, outgroup 1, t5 2, G1 3 and t2 4. The unused t3 has no node in this
  // filling, hence -1.
  EXPECT_EQ(State.GetAbsoluteIndex(Otu("t3")), -1);
}

TEST_F(TaxaGpsTest, ChecksFlowDownToRecordsAndUpToTheRoot) {
  Use({{"a", "G"}, {"b", "G"}, {"c", ""}});
  TTaxaGpsNode* g = Node(State, "G");
  // The second argument says that the press hit the icon. The checked group becomes unchecked and
  // takes a and b with it, while c stays used and keeps the root at partial.
  State.ToggleCheck(g, true);
  EXPECT_EQ(g->ImageIndex, GroupUnchecked);
  EXPECT_FALSE(Otu("a")->IsUsed);
  EXPECT_FALSE(Otu("b")->IsUsed);
  EXPECT_EQ(State.Root()->ImageIndex, GroupPartial);
  EXPECT_TRUE(Infos->IsDirty);
  State.ToggleCheck(Node(State, "a"), true);
  // Upward, a group's image is worked out from its taxa: with a used and b not it is partial, and
  // once b follows it is checked again.
  EXPECT_EQ(g->ImageIndex, GroupPartial);
  State.ToggleCheck(Node(State, "b"), true);
  EXPECT_EQ(g->ImageIndex, GroupChecked);
  EXPECT_EQ(State.Root()->ImageIndex, GroupChecked);
  // A press beside the icon changes nothing but still marks the data changed.
  Infos->IsDirty = false;
  State.ToggleCheck(Node(State, "c"), false);
  EXPECT_TRUE(Otu("c")->IsUsed);
  EXPECT_TRUE(Infos->IsDirty);
  // The root's icon switches every taxon.
  State.ToggleCheck(State.Root(), true);
  // The root was checked at this point, so the press clears all three records, the ungrouped c
  // included.
  for (const char* n : {"a", "b", "c"}) EXPECT_FALSE(Otu(n)->IsUsed) << n;
  EXPECT_EQ(g->ImageIndex, GroupUnchecked);
}

TEST_F(TaxaGpsTest, NewGroupsAreNamedAndPlacedBySelection) {
  // The first taxon is itself called "New Group 1". Group names must differ from taxon names as
  // well, so the next free name is "New Group 2".
  Use({{"New Group 1", ""}, {"x", "G"}, {"y", ""}});
  struct TCase {
    const char* Selected;  // nullptr: nothing selected
    std::vector<std::string> Expected;
  };
  // A new group lands right after a selected node that lies directly under the root, be it a group
  // or a taxon. With no selection, the root, or a taxon inside a group selected, it goes to the
  // top.
  const TCase cases[] = {
      {nullptr, {"New Group 2:0", "G:0", "  x:3", "New Group 1:3", "y:3"}},
      {"All", {"New Group 2:0", "G:0", "  x:3", "New Group 1:3", "y:3"}},
      {"G", {"G:0", "  x:3", "New Group 2:0", "New Group 1:3", "y:3"}},
      {"New Group 1", {"G:0", "  x:3", "New Group 1:3", "New Group 2:0", "y:3"}},
      {"x", {"New Group 2:0", "G:0", "  x:3", "New Group 1:3", "y:3"}},
  };
  for (const TCase& c : cases) {
    // The refill drops the empty group added by the previous case, since no record names it.
    // Without it the second case would get "New Group 3".
    State.FillGroupTreeViewFromOtuInfo(false);
    State.Select(c.Selected ? Node(State, c.Selected) : nullptr);
    TTaxaGpsNode* added = State.AddGroup();
    EXPECT_EQ(added->Text, "New Group 2");
    EXPECT_EQ(State.Selected(), added);
    // The new name is already noted as the one before editing, so a label edit can start from it.
    EXPECT_EQ(State.NameBeforeEdit(), "New Group 2");
    EXPECT_EQ(Shape(State), c.Expected) << (c.Selected ? c.Selected : "none");
  }
  State.Select(Node(State, "x"));
  // A selected taxon counts as no group, even though x lies inside G, and gives zero.
  EXPECT_EQ(State.GroupCountText(), "0 taxa in the group");
  State.Select(Node(State, "G"));
  EXPECT_EQ(State.GroupCountText(), "1 taxon in the group");
}

TEST_F(TaxaGpsTest, DeletingAGroupWithTaxaAsksAndUngroupsThem) {
  Use({{"a", "outgroup"}, {"b", "outgroup"}, {"c", ""}});
  State.Select(Node(State, "outgroup"));
  Dialogs.PushReply(mrNo);
  // Answering no makes DeleteGroup return false and keeps the group, which is still selected for
  // the second attempt.
  EXPECT_FALSE(State.DeleteGroup());
  ASSERT_EQ(Dialogs.Shown().size(), 1u);
  EXPECT_EQ(Dialogs.Shown()[0].Msg, "Group contains taxa, OK to Ungroup and then Delete group?");
  Dialogs.PushReply(mrYes);
  EXPECT_TRUE(State.DeleteGroup());
  // The freed taxa go behind the ungrouped c and keep their own order. The records lose both the
  // group name and the outgroup mark.
  EXPECT_EQ(Shape(State), (std::vector<std::string>{"c:3", "a:3", "b:3"}));
  EXPECT_FALSE(State.HasOutgroupGroup());
  EXPECT_FALSE(Otu("a")->IsOutgroupMember);
  EXPECT_EQ(Otu("b")->GetGpName(), "");
  EXPECT_EQ(ListNames(State.TaxaList()), (std::vector<std::string>{"c", "a", "b"}));
  // An empty group goes without a question; the root never.
  Dialogs.Clear();
  // The dialogs were cleared just before, so the last check covers this deletion and the refused
  // one of the root together.
  State.Select(State.AddGroup());
  EXPECT_TRUE(State.DeleteGroup());
  State.Select(State.Root());
  EXPECT_FALSE(State.DeleteGroup());
  EXPECT_TRUE(Dialogs.Shown().empty());
}

TEST_F(TaxaGpsTest, UngroupKeepsTheGroupAndNeedsOne) {
  Use({{"a", "G"}, {"b", ""}});
  State.Select(Node(State, "b"));
  // With a taxon selected Ungroup gives a message and leaves the tree alone.
  State.Ungroup();
  ASSERT_EQ(Dialogs.Shown().size(), 1u);
  EXPECT_EQ(Dialogs.Shown()[0].Msg, "A group must be selected before performing this action");
  State.Select(Node(State, "G"));
  State.Ungroup();
  // Unlike deletion, this keeps G as an empty group, and an empty group shows the checked image 0.
  // The freed a is put after b.
  EXPECT_EQ(Shape(State), (std::vector<std::string>{"G:0", "b:3", "a:3"}));
}

TEST_F(TaxaGpsTest, MovingUngroupedTaxaIntoAGroupAndOut) {
  Use({{"a", ""}, {"b", ""}, {"c", ""}, {"x", "G"}});
  State.SetTaxaListSelected(0, true);  // a
  State.SetTaxaListSelected(2, true);  // c
  // The selected node decides the place. A taxon inside a group means "insert before me", so a and
  // c end ahead of x in the order of the list.
  State.Select(Node(State, "x"));      // before x, inside G
  State.MoveLeft();
  EXPECT_EQ(Shape(State), (std::vector<std::string>{"G:0", "  a:3", "  c:3", "  x:3", "b:3"}));
  EXPECT_EQ(Otu("c")->GetGpName(), "G");
  EXPECT_TRUE(Infos->IsDirty);
  ASSERT_EQ(State.TaxaList().size(), 1u);
  EXPECT_TRUE(State.TaxaList()[0].Selected);  // the remembered index, clamped
  // Out again: the selection moves to the next taxon of the group.
  State.Select(Node(State, "a"));
  State.MoveRight();
  // Moving the selection to the neighbour lets repeated moves empty a group one taxon at a time.
  EXPECT_EQ(State.Selected()->Text, "c");
  EXPECT_EQ(Otu("a")->GetGpName(), "");
  EXPECT_EQ(Shape(State), (std::vector<std::string>{"G:0", "  c:3", "  x:3", "b:3", "a:3"}));
  // A taxon directly under the root stays.
  State.Select(Node(State, "b"));
  State.MoveRight();
  EXPECT_EQ(State.Selected()->Text, "b");
}

TEST_F(TaxaGpsTest, MovingIntoTheOutgroupGroupListsTheTaxaAsOutgroup) {
  Use({{"a", ""}, {"b", ""}, {"c", ""}, {"o", "outgroup"}});
  State.SetTaxaListSelected(0, true);
  State.SetTaxaListSelected(1, true);
  State.Select(Node(State, "outgroup"));
  State.MoveLeft();
  // The outgroup list reads a, b, o, whereas the tree below has o first, because taxa moved onto a
  // group itself are added after its existing children. Do not expect the two orders to match.
  EXPECT_EQ(ListNames(State.OutgroupList()), (std::vector<std::string>{"a", "b", "o"}));
  EXPECT_EQ(ListNames(State.AvailableList()), std::vector<std::string>{"c"});
  EXPECT_TRUE(Otu("a")->IsOutgroupMember);
  EXPECT_EQ(Shape(State), (std::vector<std::string>{"outgroup:5", "  o:3", "  a:3", "  b:3", "c:3"}));
  // Taken out of the outgroup group: no longer an outgroup member.
  State.Select(Node(State, "a"));
  State.MoveRight();
  // The mark follows the group: leaving the outgroup group clears it, and the taxon leaves the
  // outgroup list too.
  EXPECT_FALSE(Otu("a")->IsOutgroupMember);
  EXPECT_EQ(ListNames(State.OutgroupList()), (std::vector<std::string>{"b", "o"}));
}

TEST_F(TaxaGpsTest, RenamingRefusesEmptyAndTakenNames) {
  Use({{"a", "G"}, {"b", ""}});
  struct TCase {
    const char* Node;
    const char* Typed;
    const char* Shown;
    const char* Message;  // "" for none
  };
  // The cases share one tree and build on each other. A refused name puts the old label back, so
  // "a" can be used again until the fourth case renames it. Names are compared across all kinds of
  // node: "All" is taken by the root and "G" by a group. An underscore typed into a name becomes a
  // blank.
  const TCase cases[] = {
      {"a", "  ", "a", "No name specified. Please give a unique name."},
      {"a", "All", "a", "Name : All is not unique. Please give a unique name."},
      {"b", "G", "b", "Name : G is not unique. Please give a unique name."},
      {"a", "a_new name", "a new name", ""},
      {"G", "Mice", "Mice", ""},
  };
  for (const TCase& c : cases) {
    Dialogs.Clear();
    TTaxaGpsNode* node = Node(State, c.Node);
    ASSERT_TRUE(State.BeginEdit(node)) << c.Node;
    EXPECT_EQ(State.EndEdit(c.Typed), c.Shown);
    EXPECT_EQ(node->Text, c.Shown);
    if (*c.Message) {
      ASSERT_EQ(Dialogs.Shown().size(), 1u);
      EXPECT_EQ(Dialogs.Shown()[0].Msg, c.Message);
    } else {
      EXPECT_TRUE(Dialogs.Shown().empty());
    }
  }
  // Renaming the group from G to Mice also rewrites the group name in its taxon's record, which is
  // found here under its own new name.
  EXPECT_EQ(Otu("a new name")->GetGpName(), "Mice");
  EXPECT_FALSE(State.BeginEdit(State.Root()));
  // A group renamed to the outgroup takes the outgroup picture.
  State.BeginEdit(Node(State, "Mice"));
  // The outgroup is recognised whatever the case, but the label keeps the capitals as typed.
  State.EndEdit("OUTGROUP");
  EXPECT_EQ(Node(State, "OUTGROUP")->ImageIndex, OutgroupChecked);
  EXPECT_TRUE(State.HasOutgroupGroup());
}

TEST_F(TaxaGpsTest, DraggingNodesInTheTree) {
  Use({{"a", "G"}, {"b", "G"}, {"c", ""}, {"d", ""}, {"e", "H"}});
  // A taxon dropped on a group becomes its first child and takes its name.
  ASSERT_TRUE(State.DropNode(Node(State, "c"), Node(State, "G"), false, false));
  EXPECT_EQ(Otu("c")->GetGpName(), "G");
  // H was created after G and therefore starts above it. Inside G the dropped c comes ahead of a
  // and b.
  EXPECT_EQ(Shape(State), (std::vector<std::string>{"H:0", "  e:3", "G:0", "  c:3", "  a:3", "  b:3", "d:3"}));
  // Dropped on a taxon it ends right after it.
  ASSERT_TRUE(State.DropNode(Node(State, "d"), Node(State, "a"), false, false));
  EXPECT_EQ(Shape(State), (std::vector<std::string>{"H:0", "  e:3", "G:0", "  c:3", "  a:3", "  d:3", "  b:3"}));
  // On the root: first child, ungrouped.
  ASSERT_TRUE(State.DropNode(Node(State, "b"), State.Root(), false, false));
  EXPECT_EQ(Otu("b")->GetGpName(), "");
  EXPECT_EQ(Shape(State).front(), "b:3");
  // Refused: a group on a taxon inside a group, a node on its own child, outside the tree.
  EXPECT_FALSE(State.DropNode(Node(State, "H"), Node(State, "a"), false, false));
  EXPECT_FALSE(State.DropNode(Node(State, "G"), Node(State, "a"), false, false));
  // The third argument marks a drop outside the tree. It refuses a move from H to G that names a
  // valid group, and the record keeps H.
  EXPECT_FALSE(State.DropNode(Node(State, "e"), Node(State, "G"), true, false));
  EXPECT_EQ(Otu("e")->GetGpName(), "H");
  // Group order: a group dropped on another ends after it.
  ASSERT_TRUE(State.DropNode(Node(State, "H"), Node(State, "G"), false, false));
  // The ungrouped b now lies under the root as well, so the loop picks out the groups before
  // comparing their order.
  std::vector<std::string> groups;
  for (int32_t i = 0; i < State.Root()->ChildCount(); ++i)
    if (TTaxaGpsDlgState::IsGroup(State.Root()->Child(i))) groups.push_back(State.Root()->Child(i)->Text);
  EXPECT_EQ(groups, (std::vector<std::string>{"G", "H"}));
}

TEST_F(TaxaGpsTest, OrderHandOverReachesTheExplorerViewState) {
  Use({{"a", ""}, {"b", "G"}});
  // The order is handed to the global view state. While none is set, the call raises an error.
  EXPECT_THROW(State.CreateOtuOrderList(), EZovaError);
  TVS_DistDataExplorer view;
  VS_DistDataExplorer = &view;
  State.CreateOtuOrderList();
  // The global points at a local object, so it is reset before the test ends; a later test would
  // otherwise follow a dangling pointer.
  VS_DistDataExplorer = nullptr;
  // Tree: All(0), G(1), b(2), a(3).
  EXPECT_EQ(view.GetTaxaGpsDlgOrder(Otu("a")->Id), 3);
  EXPECT_EQ(view.GetTaxaGpsDlgOrder(Otu("b")->Id), 2);
  // An id that was not in the hand-over comes back unchanged as its own position.
  EXPECT_EQ(view.GetTaxaGpsDlgOrder(7), 7);
}

TEST_F(TaxaGpsTest, GroupFilesRoundTripNamesWithBlanks) {
  Use({{"Mus musculus", "house mice"}, {"Rattus", ""}, {"Apodemus sylv", "wood mice"}});
  const std::vector<std::string> lines = State.ExportGroupLines();
  // Blanks are written as underscores on both sides of the equals sign, and the ungrouped Rattus
  // gets no line. The lines follow the records, not the tree, where the newer "wood mice" stands
  // on top.
  EXPECT_EQ(lines, (std::vector<std::string>{"Mus_musculus=house_mice", "Apodemus_sylv=wood_mice"}));
  // Into a fresh data set without groups.
  Use({{"Mus musculus", ""}, {"Rattus", ""}, {"Apodemus sylv", ""}});
  EXPECT_TRUE(State.ExportGroupLines().empty());
  std::vector<std::string> statuses;
  const TGroupImportResult r =
      State.ImportGroupLines(TStringList(lines), [&](const std::string& s) { statuses.push_back(s); });
  EXPECT_EQ(r.Applied, 2);
  EXPECT_EQ(r.Skipped, 0);
  EXPECT_EQ(Otu("Mus musculus")->GetGpName(), "house mice");
  EXPECT_EQ(Otu("Apodemus sylv")->GetGpName(), "wood mice");
  EXPECT_EQ(State.ExportGroupLines(), lines);
  EXPECT_EQ(Shape(State), (std::vector<std::string>{"wood mice:0", "  Apodemus sylv:3", "house mice:0",
                                                    "  Mus musculus:3", "Rattus:3"}));
  // The last status is empty, which clears the text shown during the import. Reading back() relies
  // on the import having reported at least once.
  EXPECT_EQ(statuses.back(), "");
  EXPECT_TRUE(Infos->IsDirty);
}

TEST_F(TaxaGpsTest, ImportAppliesLinesInOrderAndCountsTheSkippedOnes) {
  Use({{"X", ""}, {"Y", "G"}, {"Z", "G"}});
  const TStringList lines{"X=A", "nobody=A", "   ", "no equals sign", "X=outgroup", "Y=", "=B", "Z=G"};
  const TGroupImportResult r = State.ImportGroupLines(lines, {});
  // Eight strings give seven lines because the blank one is not counted. Applied are X=A,
  // X=outgroup, Y= and Z=G, the last although Z is already in G. Skipped are the unknown name, the
  // line without an equals sign and the one without a taxon.
  EXPECT_EQ(r.Lines, 7);
  EXPECT_EQ(r.Applied, 4);
  EXPECT_EQ(r.Skipped, 3);
  // The later line wins; the outgroup is made when first named.
  EXPECT_EQ(Otu("X")->GetGpName(), "outgroup");
  EXPECT_TRUE(Otu("X")->IsOutgroupMember);
  EXPECT_EQ(ListNames(State.OutgroupList()), std::vector<std::string>{"X"});
  EXPECT_EQ(Node(State, "X")->Parent()->Text, "outgroup");
  // An empty right-hand side takes the taxon out of its group.
  EXPECT_EQ(Otu("Y")->GetGpName(), "");
  EXPECT_EQ(Node(State, "Y")->Parent(), State.Root());
  EXPECT_EQ(Otu("Z")->GetGpName(), "G");
}

TEST_F(TaxaGpsTest, OutgroupPageMovesTaxaBothWays) {
  Use({{"a", ""}, {"b", ""}, {"g", "G"}});
  // The available list holds the ungrouped a and b; g is missing because it already belongs to a
  // group.
  State.SelectAvailableItem(1);  // b
  State.AddTaxaToOutgroupBtnClick();
  EXPECT_TRUE(Otu("b")->IsOutgroupMember);
  EXPECT_EQ(Otu("b")->GetGpName(), "outgroup");
  // No outgroup group existed before, so the move creates it in the tree along with changing the
  // record and both lists.
  EXPECT_EQ(Node(State, "b")->Parent()->Text, "outgroup");
  EXPECT_EQ(ListNames(State.OutgroupList()), std::vector<std::string>{"b"});
  EXPECT_EQ(ListNames(State.AvailableList()), std::vector<std::string>{"a"});
  // The selection passes to a taxon that is left, so the next click has something to move.
  EXPECT_TRUE(State.AvailableList()[0].Selected);
  State.SelectOutgroupItem(0);
  State.RemoveTaxaFromOutgroupBtnClick();
  EXPECT_FALSE(Otu("b")->IsOutgroupMember);
  EXPECT_EQ(Otu("b")->GetGpName(), "");
  EXPECT_EQ(Node(State, "b")->Parent(), State.Root());
  EXPECT_TRUE(State.OutgroupList().empty());
  EXPECT_EQ(ListNames(State.AvailableList()), (std::vector<std::string>{"a", "b"}));
  // Nothing selected: nothing happens.
  State.SelectAvailableItem(-1);
  State.AddTaxaToOutgroupBtnClick();
  EXPECT_TRUE(State.OutgroupList().empty());
}

TEST_F(TaxaGpsTest, SaveInOutgroupModeWritesTheLists) {
  Use({{"a", "outgroup"}, {"b", ""}});
  State.OutgroupSelectionMode = true;
  State.SelectOutgroupItem(0);
  State.RemoveTaxaFromOutgroupBtnClick();
  EXPECT_TRUE(State.Save());
  EXPECT_FALSE(Otu("a")->IsOutgroupMember);
  EXPECT_EQ(Otu("a")->GetGpName(), "");
  EXPECT_EQ(Infos->NumActiveOutgroupMembers(), 0);
  // While a label is edited Save does nothing.
  State.BeginEdit(Node(State, "b"));
  // The open label edit makes Save return false.
  EXPECT_FALSE(State.Save());
}

TEST_F(TaxaGpsTest, RefreshTakesRenamesAndSelectionsMadeElsewhere) {
  Use({{"a", "G"}, {"b", "G"}});
  // The records are changed directly here, behind State's back. Nodes keep their own text and
  // image, so they stay stale until the update call copies the new values.
  Otu("a")->IsUsed = false;
  Otu("b")->SetName("bee");
  EXPECT_TRUE(State.UpdateAllNodesWithModifiedData());
  EXPECT_EQ(Node(State, "a")->ImageIndex, TaxonUnchecked);
  EXPECT_NE(Node(State, "bee"), nullptr);
  EXPECT_EQ(Node(State, "G")->ImageIndex, GroupPartial);
  // The result tells whether a node had to change, so a second call straight after the first
  // returns false.
  EXPECT_FALSE(State.UpdateAllNodesWithModifiedData());
}

}  // namespace
}  // namespace zova
