/*
 * Turns a redraw phase and a percentage within it into one overall percentage, using a fixed table
 * row per phase. SetPhase has to come before SetPhaseProgress, because it stores the start to
 * which the scaled progress is added.
 */
#include "analysis/progress/rebuild_tree_progress.h"

#include <array>

namespace zova {

namespace {

struct TPhaseRow {
  int32_t Share;
  int32_t Start;
  const char* Text;
};

// In the order of TTreeRebuildPhase.
constexpr std::array<TPhaseRow, 14> PhaseTable = {{
    {0, 0, "Idle"},
    {2, 1, "Calculating position..."},
    {2, 2, "Calculating size..."},
    {3, 4, "Creating metafile..."},
    {40, 7, "Drawing branches..."},
    {1, 47, "Drawing markers..."},
    {5, 48, "Drawing node IDs..."},
    {5, 53, "Drawing divergence times..."},
    {5, 58, "Drawing bootstrap values..."},
    {5, 63, "Drawing data coverage..."},
    {5, 68, "Drawing branch lengths..."},
    {5, 73, "Drawing ancestral states..."},
    {2, 78, "Drawing scale..."},
    {20, 79, "Repainting the canvas..."},
}};
// Rows are found by the enum's number. A phase inserted before rpPaint without a row stops the
// build, but a wrong row order goes unnoticed.
static_assert(PhaseTable.size() == static_cast<size_t>(rpPaint) + 1);

const TPhaseRow& Row(TTreeRebuildPhase APhase) {
  const size_t index = static_cast<size_t>(APhase);
  // A number outside the table, also a negative one that the cast makes huge, reads the Idle row.
  return PhaseTable[index < PhaseTable.size() ? index : 0];
}

// Numerator / 100 to the nearest integer, halves to the even neighbour.
int32_t DivideBy100HalfEven(int64_t Numerator) {
  int64_t quotient = Numerator / 100;
  int64_t remainder = Numerator % 100;
  if (remainder < 0) {  // floor division
    remainder += 100;
    --quotient;
  }
  // A share of 2 at 25 percent gives 50, rounded to 0; at 75 percent it gives 150, rounded to 2.
  if (remainder > 50 || (remainder == 50 && quotient % 2 != 0)) ++quotient;
  return static_cast<int32_t>(quotient);
}

}  // namespace

void TRebuildTreeProgress::SetPhase(TTreeRebuildPhase APhase) {
  if (APhase == FPhase) return;
  FPhase = APhase;
  FPhaseStart = PhaseStartOf(APhase);
  OverallProgress = FPhaseStart;
  FPhaseProgress = 0;
}

void TRebuildTreeProgress::SetPhaseProgress(int32_t AProgress) {
  if (AProgress == FPhaseProgress) return;
  FPhaseProgress = AProgress;
  // Half of "Drawing branches..." gives 7 + 20 = 27. AProgress is not clamped, so 200 would give
  // 87.
  OverallProgress = FPhaseStart + DivideBy100HalfEven(int64_t{PhaseLength(FPhase)} * AProgress);
}

int32_t TRebuildTreeProgress::PhaseLength(TTreeRebuildPhase APhase) { return Row(APhase).Share; }

int32_t TRebuildTreeProgress::PhaseStartOf(TTreeRebuildPhase APhase) { return Row(APhase).Start; }

std::string TRebuildTreeProgress::PhaseToString(TTreeRebuildPhase APhase) { return Row(APhase).Text; }

}  // namespace zova
