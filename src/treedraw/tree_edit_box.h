#pragma once
// TTreeEditDrawing: the tree editor box without its window. It holds one
// tree that the user changes by hand: moving a subtree onto another branch,
// inserting and removing tips, renaming tips, giving tips a second (private)
// name, flipping, rerooting and editing branch lengths. Every edit that is
// carried out pushes one undo record (tree_edit_operation.h) holding the
// state after the edit; the record of the loaded tree stays at the bottom,
// so CanUndo is true while the stack holds more than one record. The Qt
// editor box (ui/tree_edit_box.h) adds mouse dragging and drawing.
//
// Each tip carries its name (written by GetNewickTree) and a private name
// (written by GetNewickPrivateTree); in the tree input dialog the private
// name is the data name mapped to the tip, or "<unmapped>".
//
// A rooted tree stays rooted: moving a subtree then adjusts branch lengths
// so that the tips keep their heights. Edits with an index out of range do
// nothing and record nothing. User-interface thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/string_list.h"
#include "treedraw/tree_drawing.h"
#include "treedraw/tree_edit_operation.h"

namespace zova {

class TTreeData;

class TTreeEditDrawing : public virtual TTreeDrawing {
 public:
  explicit TTreeEditDrawing(TTreeboxType BoxType = tttEditBox);
  ~TTreeEditDrawing() override;

  // Loads Tree with one name and one private name per tip; restarts the
  // undo stack with the loaded tree's record. Without KeepPrivateNames the
  // empty private names of that record read "<unmapped>". False (nothing
  // changed) for a tree without tips or a failed build.
  bool SetTreeData(bool KeepPrivateNames, const TTreeData& Tree, const TStringList& Names,
                   const TStringList& PrivateNames, bool Rooted);
  // Rebuilds the node array from a tree and the two name lists (one entry
  // per tip); false, and no nodes, when that fails.
  bool ResetTree(const TTreeData& Tree, const TStringList& Names, const TStringList& PrivateNames);

  // Puts Node's subtree on Target's branch; false when nothing moved
  // (the same node, a node inside Node's subtree, or Node's parent or
  // sibling, which give the same tree). The index form records the move.
  bool MoveNode(int32_t Node, int32_t Target);
  bool MoveNode(TpNode Node, TpNode Target);
  // Whether Target's branch can take the subtree of node Dragged.
  bool IsDropTarget(int32_t Dragged, int32_t Target) const;

  // A new tip named Name on the branch above node Index (1..NoOfNodes); it
  // gets the focus.
  void InsertOTU(int32_t Index, const std::string& Name);
  // Never below two tips.
  void RemoveOTU(int32_t Index);
  // Raises OnNameEdited after a change; the same name changes nothing.
  void SetOTUName(int32_t Index, const std::string& Name) override;
  void SetOTUPrivateName(int32_t Index, const std::string& Name, bool Initializing);
  // Index 0: the focused node.
  std::string GetOTUPrivateName(int32_t Index) const;
  // The first tip with this private name (exact); -1 when none.
  int32_t GetIndexOfPrivateName(const std::string& Name) const;
  TStringList GetPrivateNameList() const;
  TStringList GetNameList() const;

  void SetBranchLength(int32_t Index, double Length) override;
  void FlipCluster() override;
  void FlipAllCluster() override;
  void MakeRootOnMidPoint() override;
  void MakeRootByOutgroup(bool PutOnBottom) override;
  void MakeRootOnBranch() override;
  bool GetIsBranchLength() const override { return true; }

  void Undo();
  bool CanUndo() const { return UndoStack.size() > 1; }
  void ClearUndoStack() { UndoStack.clear(); }
  // The stack holds only the present state as the loaded one (after the
  // tips were paired with data names, say).
  void RestartUndoStack();
  // The top record, null when the stack is empty.
  const TTreeEditOperation* GetLastTreeState() const;
  int32_t UndoDepth() const { return static_cast<int32_t>(UndoStack.size()); }

  // Newick text with branch lengths, tips named by their names (rooted as
  // the box is) or by their private names.
  std::string GetNewickTree();
  std::string GetNewickPrivateTree();

  // Widest tip label in pixels: bold private name and name.
  int32_t LargestWidthOfOTUNames() const;
  // Longest name in characters.
  int32_t MaxWidthOTUNames() const;
  // The first point within MaxRadius of Point (client coordinates) that
  // focuses something.
  bool FocusOnClosest(TPoint Point, int32_t MaxRadius);
  double HeightAsDivergenceTime(int32_t Index) const;
  // With editing on, the focused node's own branch is marked as a dashed elbow.
  void DrawFocus() override;

  bool EditEnabled = false;
  // A branch drag is under way (the scroll box has a drag of its own).
  bool BranchDragging = false;
  int32_t DropTargetIndex = 0;
  TTreeNotifyEvent OnNameEdited;
  // After a subtree was moved by the mouse.
  TTreeNotifyEvent OnTreeEdited;

 protected:
  void PushRecord(std::unique_ptr<TTreeEditOperation> Op);
  // Records a topology change of the given kind.
  void PushTopology(UndoAction Action);
  std::string NewickWith(bool PrivateNames);

  std::vector<std::unique_ptr<TTreeEditOperation>> UndoStack;
};

}  // namespace zova
