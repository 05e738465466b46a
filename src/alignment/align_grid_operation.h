#pragma once
// TGridOperation: the frame of one grid operation. The outermost frame detaches
// the undo list's notification, makes every record after the first continue the
// chain (one undo step takes the operation back), and at its end, also when an
// exception passes, re-attaches the notification and asks for one header update
// from the first site the operation changed.

#include "alignment/align_grid.h"

namespace zova {

class TGridOperation {
 public:
  explicit TGridOperation(TAlignGrid& Grid) : FGrid(Grid) {
    if (FGrid.FOpDepth++ > 0) return;
    FGrid.PauseHeader();
    FGrid.FOpStart = FGrid.FUndoList.Count();
    FGrid.FOpMinSite = INT64_MAX;
    FGrid.FOpNotify = std::move(FGrid.FUndoList.Notify);
    FGrid.FUndoList.Notify = nullptr;
  }
  ~TGridOperation() {
    if (--FGrid.FOpDepth > 0) return;
    FGrid.FUndoList.Notify = std::move(FGrid.FOpNotify);
    FGrid.FOpNotify = nullptr;
    try {
      if (FGrid.FOpMinSite != INT64_MAX) FGrid.UpdateHeaderString(FGrid.FOpMinSite);
    } catch (...) {
      // No thread to start: the next request computes the header.
    }
  }
  TGridOperation(const TGridOperation&) = delete;
  TGridOperation& operator=(const TGridOperation&) = delete;

 private:
  TAlignGrid& FGrid;
};

}  // namespace zova
