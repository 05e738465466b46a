#include "alignment/align_grid.h"

#include "common/genetic_codes.h"

namespace zova {

class THeaderComputation {};

TAlignGrid::TAlignGrid() : FUndoList([this](int64_t Site) { UpdateHeaderString(Site); }) {
  CodeTable = GetStandardGeneticCode();
  FSeqList.IsDNA = true;
  FSeqList.IsProteinCoding = true;
}

TAlignGrid::~TAlignGrid() = default;

void TAlignGrid::UpdateHeaderString(int64_t) {}

}  // namespace zova
