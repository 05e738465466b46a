#pragma once
// TCustomDivizezoBox: the time-tree box on the screen. The time axis, node
// times, error bars and the session record are TCustomDivizezoDrawing's
// (engine); this class puts them into the scrolling tree control. The Tree
// Explorer keeps at most one, the custom time-tree tab. User-interface
// thread only.

#include <memory>

#include "treedraw/custom_divizezo_box.h"
#include "treedraw/ui/tree_custom_control.h"

namespace zova {

class TCustomDivizezoBox : public TTreeCustomControl, public TCustomDivizezoDrawing {
  Q_OBJECT
 public:
  // LbsTree may be null when the box is read from a session file.
  explicit TCustomDivizezoBox(std::unique_ptr<TLittleBootstrapsDivizezo> LbsTree, QWidget* Parent = nullptr,
                              TTreeboxType BoxType = tttCustomDivizezoBox);
  ~TCustomDivizezoBox() override;
};

}  // namespace zova
