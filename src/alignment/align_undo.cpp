/*
 * Appends undo records and tells a callback, for some kinds of edit, from which site on the grid
 * changed.
 */
#include "alignment/align_undo.h"

namespace zova {

int32_t TUndoInfoList::Add(std::unique_ptr<TUndoInfo> Item) {
  // Read before the move, which leaves Item null; Item must hold a record.
  const TUndoProc Proc = Item->Proc;
  const int32_t X0 = Item->X0;
  FItems.push_back(std::move(Item));
  const auto Index = static_cast<int32_t>(FItems.size()) - 1;
  if (Notify) {
    switch (Proc) {
      case upDelete:
      case upInsert:
        Notify(X0);
        break;
      case upAddSeq:
      case upDelSeq:
      case upReplace:
      case upTransform:
        Notify(1);
        break;
      default:
        break;
    }
  }
  return Index;
}

void TUndoInfoList::Delete(int32_t Index) {
  if (Index < 0 || Index >= Count()) return;
  // Later records move down one index.
  FItems.erase(FItems.begin() + Index);
}

}  // namespace zova
