#pragma once
// Storage of conditional-likelihood rows that is reused for tables of several
// sizes (spare upper tables, a branch step's buffers, a search worker's
// mini-tree tables).

#include <algorithm>
#include <cstddef>

#include "likelihood/ml_tree_node.h"

namespace zova {

// V sized to Need doubles, its contents not kept. When it must grow it takes
// room for Most at once, without copying, so that it grows once per analysis
// instead of step by step (each growth a copy and pages faulted in anew).
// Within the capacity nothing is allocated or written: the kernels write
// every row before it is read. Room beyond the rows ever written costs
// address space only.
inline void ResizeRows(TAlignedDoubles& V, size_t Need, size_t Most) {
  if (V.capacity() < Need) {
    TAlignedDoubles().swap(V);
    V.reserve(std::max(Need, Most));
  }
  V.resize(Need);
}

}  // namespace zova
