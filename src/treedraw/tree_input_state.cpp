// The user-tree editor's state: loading, random trees, the tool-bar edits,
// the name map between data and tree, pruning, OK, recent trees and the
// recovery file.

#include "treedraw/tree_input_state.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/errors.h"
#include "common/file_utils.h"
#include "common/string_utils.h"
#include "treedraw/tree_edit_box.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"
#include "trees/tree_loader.h"

namespace zova {

namespace {

// Tips made by DropActiveName are named with this prefix, a dash and a number, so they are
// recognised by how their name begins, not by equality.
constexpr char UserAddedPrefix[] = "<user added>";

// rfind with position 0 can match at the very start alone, so the rest of a long name is not
// searched.
bool StartsWith(const std::string& Text, const char* Prefix) { return Text.rfind(Prefix, 0) == 0; }

// Line i keeps its name and gets Value (an empty value keeps the line).
void PutValue(TStringList& List, int32_t i, const std::string& Value) { List.Put(i, List.Names(i) + "=" + Value); }

}  // namespace

// The clock seeds the generator, so random trees differ between runs. Rng is public, which lets a
// caller seed it again for a repeatable tree.
TTreeInputState::TTreeInputState(TTreeEditDrawing& Box)
    : Rng(static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count())), FBox(Box) {}

// Tips are numbered from 1 to NoOfOTUs(). The comparison is exact, the first of several equal
// names wins, and -1 means that no tip has the name.
int32_t TTreeInputState::TipNamed(const std::string& Name) const {
  for (int32_t i = 1; i <= FBox.NoOfOTUs(); ++i)
    if (FBox.GetNode(i)->Name == Name) return i;
  return -1;
}

// An unknown data name is ignored, and ActiveNames never gains a line here.
void TTreeInputState::SetActiveValue(const std::string& Active, const std::string& Value) {
  const int32_t i = ActiveNames.IndexOfName(Active);
  if (i >= 0) PutValue(ActiveNames, i, Value);
}

// ---- data and loading ----

void TTreeInputState::SetActiveDataNames(const TStringList& Names) {
  // ActiveNames, Rows and HiddenMapRows describe the same mapping, so they are reset together.
  // Every data name starts unmapped, with one row in data order.
  ActiveNames.Clear();
  Rows.clear();
  HiddenMapRows.Clear();
  for (const std::string& Name : Names) {
    ActiveNames.Add(Name + "=");
    Rows.push_back({Name, ""});
  }
}

void TTreeInputState::SetTreeFromFile(const std::string& FileName) {
  std::error_code ec;
  // Passing ec keeps the file system call from throwing, so a path that cannot be examined ends in
  // this message too.
  if (!std::filesystem::is_regular_file(FileName, ec)) throw EZovaError(FileName + " does not exist.");
  std::ifstream In(FileName, std::ios::binary);
  if (!In) throw EFileError("Cannot open the file " + FileName);
  std::stringstream Text;
  Text << In.rdbuf();
  SetTreeFromNewick(Text.str());
  // The name is set last: when the text cannot be parsed the exception leaves the former TreeName
  // in place.
  TreeName = FileName;
}

void TTreeInputState::SetTreeFromNewick(const std::string& Text) {
  // The text is parsed into a local list first, so a parse error is raised before the editor box
  // is touched.
  TTreeList L;
  if (!L.ImportFromNewick(Text, nullptr, true) || L.NoOfTrees() == 0) {
    std::string Msg = "There was an error reading in the newick tree.  Please inspect the input tree file.";
    if (!L.ErrorMsg.empty()) Msg += "\n" + L.ErrorMsg;
    throw EZovaError(Msg);
  }
  TreeIsRooted = L.isRooted();
  const TStringList Names = L.OTUNameList();
  UpdateDispTaxaList();
  SetTreeData(*L.Items(0), Names, L.isRooted());
  // A tree just loaded counts as unedited, whatever was done to the one before it.
  IsEdited = false;
}

void TTreeInputState::SetTreeData(const TTreeData& Tree, const TStringList& Names, bool IsRooted) {
  // The box gets one empty private name per tip. In the dialog,
  // InitializeActiveDataAndTreeNameMatches later replaces each with a data name or the unmapped
  // mark.
  TStringList Private;
  for (int32_t i = 0; i < Names.Count(); ++i) Private.Add("");
  if (!FBox.SetTreeData(ShowAsTopologyEditor, Tree, Names, Private, IsRooted))
    throw EZovaError("The tree could not be shown in the editor");
  // Branch lengths show only in the topology editor, and there only when the tree has them.
  FBox.SetShowBLen(Tree.isBLen() && ShowAsTopologyEditor);
  FBox.BLenDecimals = 2;
  FBox.SetTopologyOnly(true);
  // TreeNames is refilled in the order of Names, so line h belongs to tip h + 1; the automatic
  // pairing relies on this. A name that already holds an equals sign is taken as a complete line.
  TreeNames.Clear();
  for (const std::string& Name : Names) TreeNames.Add(Name.find('=') != std::string::npos ? Name : Name + "=");
}

void TTreeInputState::OpenTree(const std::string& FileName) {
  // Clearing must come before the pairing below, which raises a duplicate-name error when a data
  // name still has a value from the previous tree.
  ClearTree();
  SetTreeFromFile(FileName);
  if (!ShowAsTopologyEditor) InitializeActiveDataAndTreeNameMatches();
  TreeName = FileName;
  if (!ShowAsTopologyEditor) SetHighlight();
}

// The data names and their rows stay and only lose their values. TreeNames is left alone, since
// SetTreeData replaces it with the next tree.
void TTreeInputState::ClearTree() {
  FBox.ClearUndoStack();
  FBox.Clear();
  for (int32_t i = 0; i < ActiveNames.Count(); ++i) PutValue(ActiveNames, i, "");
  for (TNameMapRow& Row : Rows) Row.Tree.clear();
  for (int32_t i = 0; i < HiddenMapRows.Count(); ++i) PutValue(HiddenMapRows, i, "");
}

void TTreeInputState::JoinRandomPairs(TTreeData& Tree, const std::vector<int32_t>& Nodes, int32_t Offset, int32_t N,
                                      std::mt19937_64& Rng) {
  // Example with N = 5, tips 0 to 4 and Offset 0: the first level makes nodes 5 and 6 and leaves
  // one tip over, the second joins two of those three into node 7, the third makes node 8, the
  // root. That is N - 1 = 4 joins, at offsets 0 to 3.
  std::vector<int32_t> Level = Nodes;
  std::vector<uint8_t> Taken;
  std::vector<int32_t> Next;
  while (Level.size() > 1) {
    const auto m = static_cast<int32_t>(Level.size());
    const int32_t p = m / 2;
    Taken.assign(static_cast<size_t>(m), 0);
    Next.clear();
    std::uniform_int_distribution<int32_t> Pick(0, m - 1);
    // Draws a position not yet used on this level by trying again until a free one comes up. It
    // ends because p pairs take 2p positions, which is at most m.
    auto Draw = [&] {
      int32_t i = Pick(Rng);
      while (Taken[static_cast<size_t>(i)]) i = Pick(Rng);
      Taken[static_cast<size_t>(i)] = 1;
      return Level[static_cast<size_t>(i)];
    };
    for (int32_t k = 0; k < p; ++k) {
      const int32_t a = Draw();
      const int32_t b = Draw();
      Tree.SetNode(Offset + k, a, b);
      Next.push_back(N + Offset + k);
    }
    // With an odd m exactly one node is left undrawn. It moves up unchanged to the next level, so
    // no node is lost.
    for (int32_t i = 0; i < m; ++i)
      if (!Taken[static_cast<size_t>(i)]) Next.push_back(Level[static_cast<size_t>(i)]);
    // The next level's nodes are numbered after the p just made; without this step they would
    // overwrite them.
    Offset += p;
    Level.swap(Next);
  }
}

void TTreeInputState::GenerateRandomTree(int32_t Count) {
  IsEdited = false;
  std::error_code ec;
  // The data file lends its name only while it exists as a regular file; otherwise the fixed title
  // is used.
  TreeName = !DataFileName.empty() && std::filesystem::is_regular_file(DataFileName, ec) ? ExtractFileName(DataFileName)
                                                                                         : "Randomly Generated Tree";
  TStringList Names;
  if (!ShowAsTopologyEditor && Count == 0) {
    for (int32_t i = 0; i < ActiveNames.Count(); ++i) Names.Add(ActiveNames.Names(i));
  } else {
    // With 3 data names and Count 5, the tips are the three data names followed by "Taxon 4" and
    // "Taxon 5". A Count below the number of data names uses just the first ones.
    for (int32_t i = 1; i <= Count; ++i)
      Names.Add(i <= ActiveNames.Count() ? ActiveNames.Names(i - 1) : fmt::format("Taxon {}", i));
  }
  const int32_t n = Names.Count();
  // This check precedes ClearTree, so a count that is too small leaves the shown tree standing.
  if (n < 2) throw EZovaError("A tree needs at least 2 taxa");
  TTreeData Tree(n, false, false, false);
  std::vector<int32_t> Tips(static_cast<size_t>(n));
  // The leaves enter the node array as 0 to n - 1, while the editor box numbers its tips from 1.
  for (int32_t i = 0; i < n; ++i) Tips[static_cast<size_t>(i)] = i;
  JoinRandomPairs(Tree, Tips, 0, n, Rng);
  // Old mapping values have to go before the new names are paired, for the same reason as in
  // OpenTree.
  ClearTree();
  SetTreeData(Tree, Names, false);
  if (!ShowAsTopologyEditor) InitializeActiveDataAndTreeNameMatches();
  SetHighlight();
}

// ---- edits ----

void TTreeInputState::EditDone() {
  // Common end of the edits: the flag is set in both modes, while the recovery file is written for
  // the topology editor alone.
  IsEdited = true;
  WriteRecoveryFile();
}

void TTreeInputState::WriteRecoveryFile() {
  if (!ShowAsTopologyEditor) return;
  try {
    // A path in RecoveryFile takes the place of the default one. The tree is written with its tip
    // names, not the private names.
    SaveNewickRecoveryFile(FBox.GetNewickTree(), RecoveryFile.empty() ? NewickRecoveryFileName() : RecoveryFile);
  } catch (const std::exception&) {
    // The recovery file is a convenience: failing to write it stops nothing.
  }
}

void TTreeInputState::AddOTU() {
  if (FBox.NoOfOTUs() == 0) return;
  // Without a focused branch or node the new tip is inserted at index 1.
  const int32_t Index = FBox.FocusedIndex() > 0 ? FBox.FocusedIndex() : 1;
  FBox.InsertOTU(Index, fmt::format("New Node {}", NewNodeCount));
  // The inserted tip is addressed as the last one, by the count after the insertion. It starts
  // unmapped, so SetHighlight below marks it.
  if (!ShowAsTopologyEditor) FBox.SetOTUPrivateName(FBox.NoOfOTUs(), UnmappedPrivateName, false);
  // The counter only rises here, so a "New Node" number is not handed out again after its tip is
  // deleted.
  ++NewNodeCount;
  FBox.Refresh();
  SetHighlight();
  EditDone();
}

void TTreeInputState::RemoveOTU() {
  if (!FBox.NameFocused() && !FBox.FocusedOnOTUBranch()) return;
  // A focused name takes precedence over a focused branch when both could say which tip is meant.
  const int32_t Tip = FBox.FocusedNameIndex > 0 ? FBox.FocusedNameIndex : FBox.FocusedIndex();
  // Two tips are the smallest tree kept, so nothing is removed from a tree of that size.
  if (Tip < 1 || Tip > FBox.NoOfOTUs() || FBox.NoOfOTUs() <= 2) return;
  // The mapping is released while the tip still exists, because it is looked up by tip name. After
  // the removal the lookup would fail and the data name would stay mapped to a tip that is gone.
  if (!ShowAsTopologyEditor) ClearActiveNameOnTreeName(FBox.GetNode(Tip)->Name);
  FBox.RemoveOTU(Tip);
  FBox.Refresh();
  SetHighlight();
  EditDone();
}

void TTreeInputState::RootOnFocusedBranch() {
  if (FBox.FocusedIndex() <= 0) return;
  FBox.MakeRootOnBranch();
  EditDone();
}

void TTreeInputState::FlipFocused() {
  // A focused branch is turned into focus on the node of the same index, so both kinds of focus
  // flip the same subtree.
  if (FBox.BranchFocused()) FBox.FocusOnNode(FBox.FocusedIndex());
  // Indexes up to NoOfOTUs() are tips and have no subtree to flip: with 5 tips, flipping starts at
  // index 6.
  if (!FBox.NodeFocused() || FBox.FocusedIndex() <= FBox.NoOfOTUs()) return;
  FBox.FlipAllCluster();
  EditDone();
}

void TTreeInputState::Undo() {
  if (!FBox.CanUndo()) return;
  FBox.Undo();
  SetHighlight();
  // The undo step can bring back other private names, so the name map has to be read again from
  // the undo record.
  if (!ShowAsTopologyEditor) RefreshListView();
  // The recovery file is brought up to date directly instead of through EditDone, so IsEdited
  // keeps the value it had.
  WriteRecoveryFile();
}

void TTreeInputState::NameEdited() { EditDone(); }

std::string TTreeInputState::EditOperationHintText() const {
  const TTreeEditOperation* Top = FBox.GetLastTreeState();
  if (!Top) return {};
  switch (Top->Action()) {
    case uNone:
      return {};
    case uSetOTUName:
    case uSetOTUPrivateName:
      return "Rename Taxon";
    case uMoveNode:
      return "Move Node";
    case uRemoveOTU:
      return "Delete Taxon";
    case uInsertOTU:
      return "Add Taxon";
    case uFlipCluster:
    case uFlipAllCluster:
      return "Flip Subtree";
    case uMakeRootOnMidPoint:
      return "Root On Midpoint";
    case uMakeRootByOutgroup:
      return "Root By Outgroup";
    case uMakeRootOnBranch:
      return "Root On Branch";
    case uEditBranchLength:
      return "Edit Branch Length";
  }
  return {};
}

bool TTreeInputState::CanRoot() const { return FBox.FocusedIndex() > 0; }

bool TTreeInputState::CanFlip() const { return FBox.FocusedIndex() > FBox.NoOfOTUs(); }

bool TTreeInputState::CanAddOTU() const {
  if (ShowAsTopologyEditor) return true;
  // In the dialog a tip can be added only while there are more data names than tips, and only at a
  // focused place.
  return ActiveNames.Count() > FBox.NoOfOTUs() && FBox.FocusedIndex() > 0;
}

bool TTreeInputState::CanRemoveOTU() const {
  // Same conditions as RemoveOTU checks itself, including the limit of two tips.
  return (FBox.NameFocused() || FBox.FocusedOnOTUBranch()) && FBox.NoOfOTUs() > 2;
}

// ---- name mapping ----

void TTreeInputState::InitializeActiveDataAndTreeNameMatches() {
  if (ShowAsTopologyEditor) return;
  if (ActiveNames.Count() == 0) throw EZovaError("Empty list of active data names");
  // Names are compared in sanitized form on both sides. The tree's keys are computed once, in tip
  // order, so position h stands for tip h + 1.
  std::vector<std::string> TreeKeys;
  for (int32_t h = 0; h < TreeNames.Count(); ++h) TreeKeys.push_back(SanitizeNameForMatching(TreeNames.Names(h)));
  for (int32_t i = 0; i < ActiveNames.Count(); ++i) {
    const std::string Active = ActiveNames.Names(i);
    const std::string Key = SanitizeNameForMatching(Active);
    int32_t h = 0;
    while (h < static_cast<int32_t>(TreeKeys.size()) && !SameText(TreeKeys[static_cast<size_t>(h)], Key)) ++h;
    // A data name without a matching tip is no error. It stays unmapped and is dealt with by
    // OkCheck.
    if (h == static_cast<int32_t>(TreeKeys.size())) continue;
    // Catches a second claim on a pairing: if the data lists "A" twice and the tree has a tip "A",
    // the first pass fills the line for "A" and the second finds it filled and raises.
    if (!TreeNames.Values(Active).empty() || !ActiveNames.ValueFromIndex(i).empty())
      throw EZovaError("Duplicate names found: " + Active);
    PutValue(ActiveNames, i, Active);
    PutValue(TreeNames, h, Active);
    for (TNameMapRow& Row : Rows)
      if (Row.Active == Active) Row.Tree = Active;
    FBox.SetOTUPrivateName(h + 1, Active, true);
  }
  // Tips that no data name claimed get the explicit mark, which highlighting and pruning test for.
  for (int32_t i = 1; i <= FBox.NoOfOTUs(); ++i)
    if (FBox.GetOTUPrivateName(i).empty()) FBox.SetOTUPrivateName(i, UnmappedPrivateName, true);
  // The pairing belongs to the tree as loaded: undo comes back to it.
  if (FBox.UndoDepth() == 1) FBox.RestartUndoStack();
}

bool TTreeInputState::DoesTreeHaveAllActiveNames() const {
  // An empty list of data names gives true, as there is no unmapped name to find.
  for (int32_t i = 0; i < ActiveNames.Count(); ++i)
    if (ActiveNames.ValueFromIndex(i).empty()) return false;
  return true;
}

void TTreeInputState::RebuildTreeNames() {
  // The list is taken anew from the box, because edits may have renamed, added or removed tips
  // since loading.
  TreeNames.Clear();
  for (int32_t i = 1; i <= FBox.NoOfOTUs(); ++i)
    TreeNames.Add(FBox.GetNode(i)->Name + "=" + FBox.GetNode(i)->PrivateName);
}

void TTreeInputState::PruneUnwantedTreeNodesAndNames() {
  // Pruning tests the private names as they stand now, so the list must be rebuilt first. A tip
  // with an empty private name is dropped like one with the unmapped mark.
  RebuildTreeNames();
  int32_t i = 1;
  while (i <= FBox.NoOfOTUs() && FBox.NoOfOTUs() > 2) {
    const TNode& Tip = *FBox.GetNode(i);
    if (!TreeNames.Values(Tip.Name).empty() && Tip.PrivateName != UnmappedPrivateName) {
      ++i;
      continue;
    }
    // The index stays put, since the next tip moves down into it. With A, B, C, D and only B
    // unmapped, B goes at index 2 and the next pass looks at C there. The loop stops at two tips
    // even if one is unmapped.
    FBox.RemoveOTU(i);
    TreeWasPruned = true;
  }
  TreeNames.Clear();
}

std::string TTreeInputState::GetNewickTree() {
  // Pruning changes the tree in the editor box itself, not a copy, so the box has lost its
  // unmapped tips after this call.
  PruneUnwantedTreeNodesAndNames();
  return FBox.GetNewickPrivateTree();
}

void TTreeInputState::GetTreeData(TTreeData& Tree) {
  // As with GetNewickTree, the box's own tree is pruned before it is copied out.
  PruneUnwantedTreeNodesAndNames();
  FBox.GetTreeData(Tree, false);
}

void TTreeInputState::CollectUnusedSequences() {
  // The list is a snapshot for HasUnusedSequenceData, so this has to run again after the mapping
  // changes.
  UnusedSequenceNames.Clear();
  for (int32_t i = 0; i < ActiveNames.Count(); ++i)
    if (ActiveNames.ValueFromIndex(i).empty()) UnusedSequenceNames.Add(ActiveNames.Names(i));
}

void TTreeInputState::SetHighlight() {
  // Every tip is set on or off, so a highlight left from an earlier mapping disappears as well.
  for (int32_t i = 1; i <= FBox.NoOfOTUs(); ++i)
    FBox.SetHilightOTUName(i, FBox.GetNode(i)->PrivateName == UnmappedPrivateName);
}

// Touches the shown rows alone; callers update ActiveNames and the tips' private names themselves.
// The parameter hides the member of the same name.
void TTreeInputState::ClearTreeNameFromNameMapList(const std::string& TreeName) {
  for (TNameMapRow& Row : Rows)
    if (Row.Tree == TreeName) Row.Tree.clear();
}

void TTreeInputState::ClearActiveNameOnTreeName(const std::string& TreeName) {
  const int32_t Tip = TipNamed(TreeName);
  if (Tip > 0) {
    FBox.SetOTUPrivateName(Tip, UnmappedPrivateName, false);
    for (TNameMapRow& Row : Rows)
      if (Row.Tree == TreeName) {
        Row.Tree.clear();
        break;
      }
    // The mapping is recorded in the tip, the shown rows, ActiveNames and the hidden rows, and
    // each has to forget it.
    for (int32_t i = 0; i < ActiveNames.Count(); ++i)
      if (ActiveNames.ValueFromIndex(i) == TreeName) PutValue(ActiveNames, i, "");
    for (int32_t i = 0; i < HiddenMapRows.Count(); ++i)
      if (HiddenMapRows.ValueFromIndex(i) == TreeName) {
        PutValue(HiddenMapRows, i, "");
        break;
      }
  }
  // Runs after the values are cleared: a row that was hidden as mapped is now empty and therefore
  // stays visible.
  UpdateDispTaxaList();
}

// Keeps the mapping one to one. Example with X on t1 and Y on t2: mapping X to t2 marks t1 as
// unmapped, takes t2 from Y, then gives t2 to X, so Y ends without a tip.
void TTreeInputState::SetTreeNameForActive(const std::string& ActiveName, const std::string& TreeName) {
  const auto Row = std::find_if(Rows.begin(), Rows.end(), [&](const TNameMapRow& r) { return r.Active == ActiveName; });
  // Both ends must exist, or nothing changes. Only the shown rows are searched for the data name.
  if (Row == Rows.end() || TipNamed(TreeName) < 0) return;
  // The tips that carry this data name lose it.
  for (int32_t i = 1; i <= FBox.NoOfOTUs(); ++i) {
    if (FBox.GetNode(i)->PrivateName != ActiveName) continue;
    // The tip name is copied because it is still needed after the box has been changed.
    const std::string Old = FBox.GetNode(i)->Name;
    FBox.SetOTUPrivateName(i, UnmappedPrivateName, false);
    ClearTreeNameFromNameMapList(Old);
    for (int32_t k = 0; k < ActiveNames.Count(); ++k)
      if (ActiveNames.ValueFromIndex(k) == Old) PutValue(ActiveNames, k, "");
  }
  if (TreeName != UserAddedPrefix) ClearTreeNameFromNameMapList(TreeName);
  FBox.SetOTUPrivateName(TipNamed(TreeName), ActiveName, false);
  for (TNameMapRow& r : Rows)
    if (r.Active == ActiveName) r.Tree = TreeName;
  // Another data name that held this tip loses it. The line of ActiveName itself is passed over,
  // as it gets its new value just below.
  for (int32_t k = 0; k < ActiveNames.Count(); ++k)
    if (!SameText(ActiveNames.Names(k), ActiveName) && ActiveNames.ValueFromIndex(k) == TreeName) {
      PutValue(ActiveNames, k, "");
      break;
    }
  SetActiveValue(ActiveName, TreeName);
  SetHighlight();
  UpdateDispTaxaList();
}

bool TTreeInputState::UpdateDispTaxaList() {
  const bool PutBack = HiddenMapRows.Count() > 0;
  // All hidden rows return before the filter is applied afresh, so the result depends on the
  // current mapping and not on what was hidden before.
  for (int32_t i = 0; i < HiddenMapRows.Count(); ++i)
    Rows.push_back({HiddenMapRows.Names(i), HiddenMapRows.ValueFromIndex(i)});
  HiddenMapRows.Clear();
  if (OnlyUnmapped)
    for (int32_t i = 0; i < ActiveNames.Count(); ++i) {
      const std::string Active = ActiveNames.Names(i);
      auto Row = std::find_if(Rows.begin(), Rows.end(), [&](const TNameMapRow& r) { return r.Active == Active; });
      // Unmapped rows are the ones to keep in view, so they are skipped here and only mapped ones
      // are moved to the hidden list.
      if (Row == Rows.end() || Row->Tree.empty()) continue;
      HiddenMapRows.Add(Row->Active + "=" + Row->Tree);
      Rows.erase(Row);
    }
  // Returned rows were appended at the end and must go back to data order. With A, B, C and B
  // hidden, the rows become A, C, B and are sorted to A, B, C.
  if (PutBack)
    std::stable_sort(Rows.begin(), Rows.end(), [&](const TNameMapRow& a, const TNameMapRow& b) {
      return ActiveNames.IndexOfName(a.Active) < ActiveNames.IndexOfName(b.Active);
    });
  return PutBack;
}

void TTreeInputState::RefreshListView() {
  const TTreeEditOperation* Top = FBox.GetLastTreeState();
  // Without an undo record there is nothing to restore from, and the map stays as it is.
  if (!Top) return;
  Top->UpdateActiveNamesMap(ActiveNames);
  Rows.clear();
  // Rows is rebuilt from every data name, so hidden rows must be dropped first or
  // UpdateDispTaxaList would add them a second time.
  HiddenMapRows.Clear();
  for (int32_t i = 0; i < ActiveNames.Count(); ++i)
    Rows.push_back({ActiveNames.Names(i), ActiveNames.ValueFromIndex(i)});
  UpdateDispTaxaList();
}

std::string TTreeInputState::DropActiveName(const std::string& ActiveName) {
  if (ShowAsTopologyEditor) return {};
  // A focused tip name means mapping to that tip; otherwise a focused branch or node means
  // inserting a new tip there for the data name.
  if (FBox.FocusedNameIndex > 0) {
    const std::string Tip = FBox.GetNode(FBox.FocusedNameIndex)->Name;
    if (StartsWith(Tip, UserAddedPrefix)) return "Sorry, OTUs added by the user can not be remapped.";
    SetTreeNameForActive(ActiveName, Tip);
    IsEdited = true;
    return {};
  }
  if (FBox.FocusedIndex() <= 0) return {};
  const auto Row = std::find_if(Rows.begin(), Rows.end(), [&](const TNameMapRow& r) { return r.Active == ActiveName; });
  // A data name that is absent from Rows is refused like a mapped one, because the filter takes
  // out only mapped rows.
  if (Row == Rows.end() || !Row->Tree.empty())
    return "Sorry, you may not add this OTU since it already has an association.";
  // The counter makes each name distinct, starting with "<user added>-0". SetTreeNameForActive
  // finds the tip by this name, so the tip has to be inserted first.
  const std::string Name = fmt::format("{}-{}", UserAddedPrefix, UserAddedCount);
  FBox.InsertOTU(FBox.FocusedIndex(), Name);
  FBox.Refresh();
  SetTreeNameForActive(ActiveName, Name);
  ++UserAddedCount;
  IsEdited = true;
  return {};
}

std::vector<std::pair<std::string, TMapCheck>> TTreeInputState::MapItems(const std::string& SelectedActive) const {
  std::vector<std::pair<std::string, TMapCheck>> Items;
  for (int32_t i = 1; i <= FBox.NoOfOTUs(); ++i) {
    const std::string& Name = FBox.GetNode(i)->Name;
    if (Name == UserAddedPrefix) continue;
    TMapCheck State = TMapCheck::Unchecked;
    // The selected row's own tip is checked and a tip held by another row is grayed. An unmapped
    // row has an empty Tree and leaves named tips unchecked.
    for (const TNameMapRow& Row : Rows)
      if (SameText(Row.Tree, Name)) State = Row.Active == SelectedActive ? TMapCheck::Checked : TMapCheck::Grayed;
    // Rows hidden while only unmapped taxa are shown are mapped all the same.
    if (State == TMapCheck::Unchecked)
      for (int32_t k = 0; k < HiddenMapRows.Count(); ++k)
        if (SameText(HiddenMapRows.ValueFromIndex(k), Name)) State = TMapCheck::Grayed;
    Items.emplace_back(Name, State);
  }
  return Items;
}

bool TTreeInputState::MapClick(const std::string& SelectedActive, const std::string& TreeName, bool Checked,
                               const std::function<bool()>& ConfirmRemap) {
  const int32_t Tip = TipNamed(TreeName);
  if (Tip < 0)
    throw EZovaError(
        "ZOVA has encountered an error; TreeIndexOfChecked not defined:please send a bug report for this issue");
  if (Checked) {
    const std::string& Private = FBox.GetNode(Tip)->PrivateName;
    // A tip that already carries a data name needs consent before it is mapped. A missing callback
    // counts as a no, and a refusal leaves the mapping untouched.
    if (!Private.empty() && Private != UnmappedPrivateName && !(ConfirmRemap && ConfirmRemap())) return false;
    SetTreeNameForActive(SelectedActive, TreeName);
  } else {
    ClearActiveNameOnTreeName(TreeName);
  }
  SetHighlight();
  IsEdited = true;
  return true;
}

int32_t TTreeInputState::MappedCount() const {
  int32_t n = 0;
  // Counting over ActiveNames instead of Rows includes the mapped names whose rows are hidden.
  for (int32_t i = 0; i < ActiveNames.Count(); ++i)
    if (!ActiveNames.ValueFromIndex(i).empty()) ++n;
  return n;
}

int32_t TTreeInputState::UnmappedCount() const { return ActiveNames.Count() - MappedCount(); }

TTreeInputOk TTreeInputState::OkCheck() const {
  if (ShowAsTopologyEditor) return TTreeInputOk::Accept;
  // Tested before the question about unmapped names: of 5 data names, 1 mapped gives TooFewMapped,
  // 4 mapped give AskAboutUnmapped and 5 give Accept. Without data names the tree is accepted.
  if (ActiveNames.Count() > 0 && MappedCount() < 2) return TTreeInputOk::TooFewMapped;
  if (UnmappedCount() > 0) return TTreeInputOk::AskAboutUnmapped;
  return TTreeInputOk::Accept;
}

std::string TTreeInputState::UnmappedQuestion(int32_t Count) {
  if (Count == 1)
    return "1 name in the active data is not included in the tree. Continue without using sequence data for that name?";
  return fmt::format(
      "{} names in the active data are not included in the tree. Continue without using sequence data for those "
      "names?",
      Count);
}

// ---- recent trees ----

TTreeInputSession TTreeInputState::FillFromForm() const {
  TTreeInputSession S;
  // An empty editor is stored as "()", whose length of 2 is what RestoreToForm takes as having no
  // tree.
  S.SessionNewick = FBox.GetNoOfNodes() < 1 ? "()" : FBox.GetNewickTree();
  // Every row in data order, also those hidden while only unmapped taxa
  // are shown: their mappings are part of the tree's record.
  for (int32_t i = 0; i < ActiveNames.Count(); ++i) {
    const std::string Active = ActiveNames.Names(i);
    const auto Row = std::find_if(Rows.begin(), Rows.end(), [&](const TNameMapRow& r) { return r.Active == Active; });
    if (Row != Rows.end()) {
      S.SessionNames.Add(Row->Active + "=" + Row->Tree);
      continue;
    }
    const int32_t h = HiddenMapRows.IndexOfName(Active);
    // A hidden row is already stored as an active=tree line and is added as it stands.
    if (h >= 0) S.SessionNames.Add(HiddenMapRows[h]);
  }
  return S;
}

void TTreeInputState::RestoreToForm(const TTreeInputSession& Session) {
  ClearTree();
  // Text of at most two characters holds no tree, so the editor stays cleared. In the topology
  // editor the pairing call returns at once.
  if (Session.SessionNewick.size() > 2) {
    SetTreeFromNewick(Session.SessionNewick);
    InitializeActiveDataAndTreeNameMatches();
    SetHighlight();
  }
  // The saved values are laid over the automatic pairing in the rows. A saved name found in
  // neither list is skipped.
  for (int32_t i = 0; i < Session.SessionNames.Count(); ++i) {
    const std::string Name = Session.SessionNames.Names(i);
    const std::string Value = Session.SessionNames.ValueFromIndex(i);
    for (TNameMapRow& Row : Rows)
      if (Row.Active == Name) Row.Tree = Value;
    const int32_t h = HiddenMapRows.IndexOfName(Name);
    if (h >= 0) PutValue(HiddenMapRows, h, Value);
  }
}

std::string TTreeInputState::RecordTree(bool DoneEditing) {
  // The key is chosen against the list as it is before this tree is added.
  const std::string Key = NextRecentTreeKey(TreeName, IsEdited, RecentTrees);
  TTreeInputSession S = FillFromForm();
  if (DoneEditing) {
    TStringList Own;
    for (int32_t i = 0; i < S.SessionNames.Count(); ++i) Own.Add(S.SessionNames.Names(i));
    S.FillUsingNamesList(Own);
  }
  RecentTrees.Add(Key + "=" + S.Serialize());
  // Remembers what was recorded, so HasUnrecordedEdits can tell whether the tree has changed
  // since.
  FRecordedNewick = S.SessionNewick;
  if (!RecentTreesFile.empty()) SaveRecentFilesList(RecentTreesFile);
  return Key;
}

bool TTreeInputState::HasUnrecordedEdits() const {
  if (!ShowAsTopologyEditor || FBox.NoOfOTUs() == 0 || (!IsEdited && !FBox.CanUndo())) return false;
  // The text decides, not the edit flag, which recording leaves set. Undoing back to the recorded
  // tree therefore counts as recorded.
  return FBox.GetNewickTree() != FRecordedNewick;
}

void TTreeInputState::RestoreRecentTree(const std::string& Key) {
  const int32_t i = RecentTrees.IndexOfName(Key);
  if (i < 0) throw EZovaError("ZOVA was unable to locate the saved tree session");
  TTreeInputSession S;
  S.Deserialize(RecentTrees.ValueFromIndex(i));
  RestoreToForm(S);
  // The key becomes the tree's name, and the next RecordTree derives its new key from it.
  TreeName = Key;
}

void TTreeInputState::RestoreRecentFilesList(const std::string& FileName) {
  std::error_code ec;
  // A list file that does not exist is no error; RecentTrees simply keeps its content.
  if (std::filesystem::is_regular_file(FileName, ec)) RecentTrees.LoadFromFile(FileName);
}

bool TTreeInputState::SaveRecentFilesList(const std::string& FileName) const {
  // An empty list writes nothing and leaves a file already at that path as it is.
  if (RecentTrees.Count() == 0) return true;
  std::error_code ec;
  const std::filesystem::path Folder = std::filesystem::path(FileName).parent_path();
  // A failure to create the folder is not raised here; the save that follows and the check after
  // it show the outcome.
  if (!Folder.empty()) std::filesystem::create_directories(Folder, ec);
  RecentTrees.SaveToFile(FileName);
  return std::filesystem::is_regular_file(FileName, ec);
}

bool TTreeInputState::PruneUnwantedTreeNodesAndNamesNoGUI(const std::string& FileName, TStringList& ActiveNames,
                                                          std::string& NewickText, bool& IsRooted,
                                                          std::string& Message) {
  // The outputs are reset first, so they hold no old values if the import raises.
  NewickText.clear();
  Message.clear();
  IsRooted = false;
  TTreeList L;
  if (!L.ImportFromNewickFile(FileName))
    throw EZovaError(L.ErrorMsg.empty() ? FileName + " does not exist." : L.ErrorMsg);
  TStringList Tree;
  for (int32_t i = 0; i < L.OTUNameList().Count(); ++i) Tree.Add(SanitizeNameForMatching(L.OTUNameList()[i]));
  // Read keeps the names as spelled in the file, position by position with the sanitized ones in
  // Tree. It is a copy, so removing tips from L does not shift the indexes used below.
  const TStringList Read = L.OTUNameList();
  // The caller's list is rewritten in place with the sanitized names, so both sides compare alike.
  for (int32_t i = 0; i < ActiveNames.Count(); ++i) ActiveNames.Put(i, SanitizeNameForMatching(ActiveNames[i]));
  // Data names missing from the tree are only reported in Message and do not stop the pruning, so
  // the caller has to read it; the function returns true whenever it returns.
  for (int32_t i = 0; i < ActiveNames.Count(); ++i)
    if (Tree.IndexOf(ActiveNames[i]) < 0)
      Message +=
          "The list of taxa in the tree file is different from the list of taxa in the sequence file, this "
          "must be corrected to complete this analysis.  Tree missing:" +
          ActiveNames[i] + "\n";
  for (int32_t i = 0; i < Tree.Count(); ++i)
    if (ActiveNames.IndexOf(Tree[i]) < 0) {
      Message += fmt::format("pruning unused taxon from input tree: \"{}\"\n", Tree[i]);
      std::string Msgs;
      // The tip is removed by its spelling in the file, because the sanitized name may differ from
      // the one L knows.
      L.RemoveOTU(Read[i], false, Msgs);
      Message += Msgs;
    }
  L.SetOutputNodeLabels(true);
  // Writes the first tree after pruning, with branch lengths and statistics only if the list has
  // them.
  NewickText = L.OutputNewickTree(0, L.isBLen(), L.isStats(), 0.0);
  IsRooted = L.isRooted();
  return true;
}

}  // namespace zova
