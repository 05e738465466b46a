#pragma once
// TTreeBox: the tree box on the screen. The tree list binding, switching,
// values, attributes, session record and text exports are TTreeBoxDrawing's
// (engine); this class puts them into the scrolling tree control, so the
// tree box draws, scrolls, focuses and exports like any tree control. The
// Tree Explorer creates one per tab. User-interface thread only.

#include "treedraw/tree_box.h"
#include "treedraw/ui/tree_custom_control.h"

namespace zova {

class TTreeBox : public TTreeCustomControl, public TTreeBoxDrawing {
  Q_OBJECT
 public:
  explicit TTreeBox(QWidget* Parent = nullptr, TTreeboxType BoxType = tttOriTree);
  ~TTreeBox() override;
};

}  // namespace zova
