/*
 * Builds the undo records of the tree editor, each giving the tree, the names and the private
 * names as they stand after one edit. A record owns only the parts its edit changed and borrows
 * the rest by plain pointer from older records, so it must not be used once those are gone; taking
 * records off the top of the stack respects this. Most factories start from SharedFrom and then
 * replace the changed parts through the Own methods. Topology records copy the tree from the box
 * after the edit, whereas those for adding or removing a tip change a copy before the box is
 * rebuilt from it.
 */
#include "treedraw/tree_edit_operation.h"

#include <fmt/format.h>

#include "treedraw/tree_drawing.h"

namespace zova {

// Frees the owned parts only; borrowed ones belong to other records.
TTreeEditOperation::~TTreeEditOperation() = default;

std::string TTreeEditOperation::ActionName(UndoAction Action) {
  switch (Action) {
    case uNone:
      return "no-action";
    case uSetOTUName:
      return "set-otu-name";
    case uSetOTUPrivateName:
      return "set-private-name";
    case uMoveNode:
      return "move-node";
    case uRemoveOTU:
      return "remove-otu";
    case uInsertOTU:
      return "insert-otu";
    case uFlipCluster:
      return "flip-cluster";
    case uFlipAllCluster:
      return "flip-all-cluster";
    case uMakeRootOnMidPoint:
      return "root-midpoint";
    case uMakeRootByOutgroup:
      return "root-outgroup";
    case uMakeRootOnBranch:
      return "root-branch";
    case uEditBranchLength:
      return "edit-branch-length";
  }
  // Reached only by a value outside the listed ones, which then reads like uNone.
  return "no-action";
}

// The pointer that readers use must follow the owned tree, or the record would go on showing the
// borrowed one.
void TTreeEditOperation::OwnTree(std::unique_ptr<TTreeData> Tree) {
  FOwnTree = std::move(Tree);
  FTreeData = FOwnTree.get();
}

// Copies the list, so later changes to Source do not reach the record.
void TTreeEditOperation::OwnNames(const TStringList& Source) {
  FOwnNames = std::make_unique<TStringList>(Source);
  FNames = FOwnNames.get();
}

void TTreeEditOperation::OwnPrivateNames(const TStringList& Source) {
  FOwnPrivateNames = std::make_unique<TStringList>(Source);
  FPrivateNames = FOwnPrivateNames.get();
}

// Shows the box at the moment of the call, so whether it runs before or after the edit decides
// what the record holds.
std::unique_ptr<TTreeData> TTreeEditOperation::CurrentTree(TTreeDrawing& Box) {
  auto Tree = std::make_unique<TTreeData>(Box.NoOfOTUs(), true, false, false);
  Box.GetTreeData(*Tree, false);
  return Tree;
}

// The bottom record has nothing below it to borrow from, so it owns all three parts.
std::unique_ptr<TTreeEditOperation> TTreeEditOperation::CreateInitialTreeUndoOp(TTreeDrawing* EditBox,
                                                                                const TTreeData& Tree,
                                                                                const TStringList& Names,
                                                                                const TStringList& PrivateNames) {
  std::unique_ptr<TTreeEditOperation> Op(new TTreeEditOperation());
  Op->FEditBox = EditBox;
  Op->FAction = uNone;
  auto Copy = std::make_unique<TTreeData>(Tree.NoOfOTUs(), true, false, true);
  Copy->Assign(Tree);
  Op->OwnTree(std::move(Copy));
  Op->OwnNames(Names);
  Op->OwnPrivateNames(PrivateNames);
  // No node belongs to loading, and Undo sets no focus for index 0.
  Op->FNodeIndex = 0;
  return Op;
}

// The pointers are copied as they are, so they lead straight to the owner, however far down it is.
// After load, rename, move, the move record reads its names from the rename record and its private
// names from the load record.
std::unique_ptr<TTreeEditOperation> TTreeEditOperation::SharedFrom(const TTreeEditOperation& Prev, UndoAction Action) {
  std::unique_ptr<TTreeEditOperation> Op(new TTreeEditOperation());
  Op->FEditBox = Prev.FEditBox;
  Op->FAction = Action;
  Op->FTreeData = Prev.FTreeData;
  Op->FNames = Prev.FNames;
  Op->FPrivateNames = Prev.FPrivateNames;
  Op->FNodeIndex = Prev.FNodeIndex;
  return Op;
}

std::unique_ptr<TTreeEditOperation> TTreeEditOperation::CopyLastUndoState(const TTreeEditOperation& Prev,
                                                                          UndoAction Action) {
  return SharedFrom(Prev, Action);
}

std::unique_ptr<TTreeEditOperation> TTreeEditOperation::CreateOpTopologyChanged(const TTreeEditOperation& Prev,
                                                                                UndoAction Action) {
  auto Op = SharedFrom(Prev, Action);
  Op->OwnTree(CurrentTree(*Prev.FEditBox));
  // The node focused after the edit; Undo focuses it again when this record is taken back.
  Op->FNodeIndex = Prev.FEditBox->FocusedIndex();
  return Op;
}

// The box still holds the tree without the tip. Index counts nodes from 1 and the tree from 0:
// with 5 tips and Index 3, AddOTU gets 2 and the new name becomes entry 5, the last.
std::unique_ptr<TTreeEditOperation> TTreeEditOperation::CreateOpAddOtu(const TTreeEditOperation& Prev, int32_t Index,
                                                                       const std::string& Name) {
  auto Op = SharedFrom(Prev, uInsertOTU);
  auto Tree = CurrentTree(*Prev.FEditBox);
  Tree->AddOTU(Index - 1);
  Op->OwnTree(std::move(Tree));
  TStringList Names(*Prev.FNames);
  Names.Add(Name);
  Op->OwnNames(Names);
  // Continues the previous record's list, so its "<unmapped>" marks are carried on.
  TStringList Private(*Prev.FPrivateNames);
  Private.Add("");
  Op->OwnPrivateNames(Private);
  Op->FNodeIndex = Index;
  return Op;
}

std::unique_ptr<TTreeEditOperation> TTreeEditOperation::CreateOpRemoveOtu(const TTreeEditOperation& Prev,
                                                                          int32_t Index) {
  auto Op = SharedFrom(Prev, uRemoveOTU);
  auto Tree = CurrentTree(*Prev.FEditBox);
  std::string Msg;
  Tree->RemoveOTU(Index - 1, false, "", Msg);
  Op->OwnTree(std::move(Tree));
  TStringList Names(*Prev.FNames);
  // Entries behind the removed tip move up by one, in step with the tips' new numbers.
  if (Index - 1 < Names.Count()) Names.Delete(Index - 1);
  Op->OwnNames(Names);
  TStringList Private(*Prev.FPrivateNames);
  if (Index - 1 < Private.Count()) Private.Delete(Index - 1);
  Op->OwnPrivateNames(Private);
  // The box has not been rebuilt yet, so this is the focus from before the removal.
  Op->FNodeIndex = Prev.FEditBox->FocusedIndex();
  return Op;
}

// The tree stays borrowed. The list is copied before the change, because older records still need
// the old name.
std::unique_ptr<TTreeEditOperation> TTreeEditOperation::CreateOpSetOtuName(const TTreeEditOperation& Prev,
                                                                           int32_t Index, const std::string& Name) {
  auto Op = SharedFrom(Prev, uSetOTUName);
  TStringList Names(*Prev.FNames);
  Names.Put(Index - 1, Name);
  Op->OwnNames(Names);
  Op->FNodeIndex = Index;
  return Op;
}

std::unique_ptr<TTreeEditOperation> TTreeEditOperation::CreateOpSetOtuPrivateName(const TTreeEditOperation& Prev,
                                                                                  int32_t Index,
                                                                                  const std::string& Name) {
  // Here the visible names stay borrowed as well as the tree.
  auto Op = SharedFrom(Prev, uSetOTUPrivateName);
  TStringList Private(*Prev.FPrivateNames);
  Private.Put(Index - 1, Name);
  Op->OwnPrivateNames(Private);
  Op->FNodeIndex = Index;
  return Op;
}

// Renaming tip 3 gives "3 set-otu-name td=False nl=True pn=False": only the name list is the
// record's own.
std::string TTreeEditOperation::DebugString() const {
  auto tf = [](bool b) { return b ? "True" : "False"; };
  return fmt::format("{} {} td={} nl={} pn={}", FNodeIndex, ActionName(FAction), tf(OwnsTreeData()), tf(OwnsNames()),
                     tf(OwnsPrivateNames()));
}

// Rewrites each entry in place as private name, "=", tip name. With private name "seqA" and name
// "Human" on the same tip, "seqA=Old" becomes "seqA=Human". An entry without a key part is taken
// whole as the key, and a key that no tip carries keeps nothing after the "=".
void TTreeEditOperation::UpdateActiveNamesMap(TStringList& Map) const {
  for (int32_t i = 0; i < Map.Count(); ++i) {
    const std::string Key = Map.Names(i).empty() ? Map[i] : Map.Names(i);
    const int32_t k = FPrivateNames->IndexOf(Key);
    if (k < 0)
      Map.Put(i, Key + "=");
    else if (k >= FNames->Count() || (*FNames)[k] == UnmappedPrivateName)
      Map.Put(i, (*FPrivateNames)[k] + "=");
    else
      Map.Put(i, (*FPrivateNames)[k] + "=" + (*FNames)[k]);
  }
}

void TTreeEditOperation::MarkUndefinedPrivateNames() {
  // A borrowed list belongs to an older record and must not be changed from here. Records that
  // borrow this one's list later see the marks too.
  if (!FOwnPrivateNames) return;
  for (int32_t i = 0; i < FOwnPrivateNames->Count(); ++i)
    if ((*FOwnPrivateNames)[i].empty()) FOwnPrivateNames->Put(i, UnmappedPrivateName);
}

}  // namespace zova
