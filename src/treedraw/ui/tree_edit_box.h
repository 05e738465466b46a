#pragma once
// TTreeEditBox: the tree editor box on the screen. Its edits and undo stack
// are TTreeEditDrawing's (engine); this class adds the mouse: with editing
// on, pressing on a branch picks its subtree up, moving over another branch
// makes that branch the drop target (the cursor turns from red to aqua over
// a branch that can take it), and releasing there moves the subtree; Shift,
// Alt or Ctrl with a click on a branch moves the picked subtree there at
// once. With editing off the box behaves as the tree control does.
// User-interface thread only.

#include <QCursor>

#include "treedraw/tree_edit_box.h"
#include "treedraw/ui/tree_custom_control.h"

namespace zova {

class TTreeEditBox : public TTreeCustomControl, public TTreeEditDrawing {
  Q_OBJECT
 public:
  explicit TTreeEditBox(QWidget* Parent = nullptr, TTreeboxType BoxType = tttEditBox);
  ~TTreeEditBox() override;

 protected:
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;

 private:
  // Moves the focused subtree onto the drop target; true when it moved.
  bool DropOnTarget();
  // The drag cursor of the focused branch: its parent's diamond and its branch.
  QCursor BranchImageCursor(bool Highlight) const;
  QCursor FDragCursor;
  QCursor FDropCursor;
};

}  // namespace zova
