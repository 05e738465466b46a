// Rooting steps the tree loading needs: moving the root, support values as
// integer percentages, and the branch that holds the midpoint of the longest
// path.

#include <cmath>

#include "treedraw/tree_drawing.h"
#include "treedraw/tree_proc.h"

namespace zova {

void TTreeDrawing::MoveRoot(TpNode Node, bool Midpoint) { ChangeRoot(FRoot, Node, Midpoint, false); }

void TTreeDrawing::SetStats() {
  for (int32_t i = 1; i < GetNoOfNodes(); ++i) {
    TpNode n = FNode[static_cast<size_t>(i)];
    if (n == FRoot && !(IsRooted && ShowRoot)) continue;
    const double s = n->Branch.Stats;
    if (s < -1e-13)
      n->Branch.Stats2 = -1;
    else if (MaxStatsValue != 0)
      n->Branch.Stats2 = static_cast<int32_t>(std::trunc(s * 100 / MaxStatsValue + 1e-12));
    else
      n->Branch.Stats2 = static_cast<int32_t>(std::trunc(s + 1e-12));
  }
}

int32_t TTreeDrawing::SearchMidPoint() const {
  if (!FRoot || !FRoot->Des1) return FRoot ? FRoot->Index : 0;
  int32_t result = FRoot->Des1->Index;
  for (int32_t i = 1; i <= GetNoOfNodes(); ++i) {
    const TpNode n = FNode[static_cast<size_t>(i)];
    if (n == FRoot) continue;
    const TBranch& b = n->Branch;
    if (b.Length - std::fabs(b.MaxLen1 - b.MaxLen2) >= 0) result = n->Index;
  }
  return result;
}

}  // namespace zova
