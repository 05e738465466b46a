// The pair-count kernels with the processor's popcount instruction (this file
// is compiled with -mpopcnt and used only where the processor has it).

#include "distance/pair_counts_loops.h"

namespace zova {

void CountNucPairCellsPopcnt(const uint64_t* RowA, const uint64_t* RowB, int32_t NoOfWords, TNucPairCells& Cells) {
  pair_count_loops::NucCells(RowA, RowB, NoOfWords, Cells);
}

void CountAminoPairPopcnt(const uint64_t* RowA, const uint64_t* RowB, int32_t NoOfWords, TAminoPairCounts& Counts) {
  pair_count_loops::AminoCounts(RowA, RowB, NoOfWords, Counts);
}

}  // namespace zova
