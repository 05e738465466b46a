#pragma once
// TTreeEditOperation: one record of the tree editor's undo stack. It holds the
// whole state after one edit (the tree, the tips' names and their private
// names) with the kind of edit and the node it concerned. To keep memory
// down a record copies only what its edit changed and shares the rest with
// the record below it: a name edit copies one name list, a topology edit
// copies the tree, insertions and removals copy all three.
//
// Ownership: a record owns what it copied and refers to what it shares; a
// shared object belongs to a record lower in the stack, and records leave the
// stack only from the top, so a shared object outlives every record sharing
// it. The editor (EditBox) is not owned. A record is never changed after it
// was pushed (MarkUndefinedPrivateNames only before). User-interface thread
// only; a constructor that fails leaves nothing behind.

#include <cstdint>
#include <memory>
#include <string>

#include "common/string_list.h"
#include "common/zova_consts.h"
#include "trees/tree_data.h"

namespace zova {

class TTreeDrawing;

// The private name of a tip that no data name is mapped to.
inline constexpr char UnmappedPrivateName[] = "<unmapped>";

class TTreeEditOperation {
 public:
  ~TTreeEditOperation();
  TTreeEditOperation(const TTreeEditOperation&) = delete;
  TTreeEditOperation& operator=(const TTreeEditOperation&) = delete;

  // The bottom record: copies of Tree (branch lengths and support on,
  // standard errors off, then assigned from Tree), of Names and PrivateNames.
  static std::unique_ptr<TTreeEditOperation> CreateInitialTreeUndoOp(TTreeDrawing* EditBox, const TTreeData& Tree,
                                                                     const TStringList& Names,
                                                                     const TStringList& PrivateNames);
  // Shares all three parts of Prev; NodeIndex is Prev's.
  static std::unique_ptr<TTreeEditOperation> CopyLastUndoState(const TTreeEditOperation& Prev, UndoAction Action);
  // The editor's current tree, Prev's names; NodeIndex the focused node.
  static std::unique_ptr<TTreeEditOperation> CreateOpTopologyChanged(const TTreeEditOperation& Prev, UndoAction Action);
  // The editor's current tree with a new tip (numbered last) on the branch
  // above node Index (1-based drawing numbering); Name and an empty private
  // name appended.
  static std::unique_ptr<TTreeEditOperation> CreateOpAddOtu(const TTreeEditOperation& Prev, int32_t Index,
                                                            const std::string& Name);
  // The editor's current tree without tip Index (1-based), names without it.
  static std::unique_ptr<TTreeEditOperation> CreateOpRemoveOtu(const TTreeEditOperation& Prev, int32_t Index);
  // Prev's names with entry Index-1 set; tree and private names shared.
  static std::unique_ptr<TTreeEditOperation> CreateOpSetOtuName(const TTreeEditOperation& Prev, int32_t Index,
                                                                const std::string& Name);
  static std::unique_ptr<TTreeEditOperation> CreateOpSetOtuPrivateName(const TTreeEditOperation& Prev, int32_t Index,
                                                                       const std::string& Name);

  TTreeDrawing* EditBox() const { return FEditBox; }
  UndoAction Action() const { return FAction; }
  const TTreeData& TreeData() const { return *FTreeData; }
  const TStringList& Names() const { return *FNames; }
  const TStringList& PrivateNames() const { return *FPrivateNames; }
  int32_t NodeIndex() const { return FNodeIndex; }
  bool OwnsTreeData() const { return FOwnTree != nullptr; }
  bool OwnsNames() const { return FOwnNames != nullptr; }
  bool OwnsPrivateNames() const { return FOwnPrivateNames != nullptr; }

  // "%d %s td=%s nl=%s pn=%s": node, kind name, the three ownership flags.
  std::string DebugString() const;
  // Map holds key=value lines keyed by private (data) names; each value
  // becomes the name of the tip carrying that private name, empty when no tip
  // carries it or that tip's name is "<unmapped>". An empty map stays empty.
  void UpdateActiveNamesMap(TStringList& Map) const;
  // Every empty private name becomes "<unmapped>" (an owned list only).
  void MarkUndefinedPrivateNames();

  // The kind's name in debug texts ("no-action", "move-node", ...).
  static std::string ActionName(UndoAction Action);

 private:
  TTreeEditOperation() = default;
  // A new record sharing everything with Prev.
  static std::unique_ptr<TTreeEditOperation> SharedFrom(const TTreeEditOperation& Prev, UndoAction Action);
  // The editor's tree as it stands (branch lengths on, no errors or support).
  static std::unique_ptr<TTreeData> CurrentTree(TTreeDrawing& Box);
  void OwnTree(std::unique_ptr<TTreeData> Tree);
  void OwnNames(const TStringList& Source);
  void OwnPrivateNames(const TStringList& Source);

  TTreeDrawing* FEditBox = nullptr;
  UndoAction FAction = uNone;
  const TTreeData* FTreeData = nullptr;
  const TStringList* FNames = nullptr;
  const TStringList* FPrivateNames = nullptr;
  int32_t FNodeIndex = 0;
  std::unique_ptr<TTreeData> FOwnTree;
  std::unique_ptr<TStringList> FOwnNames;
  std::unique_ptr<TStringList> FOwnPrivateNames;
};

}  // namespace zova
