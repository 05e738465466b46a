#pragma once
// TRebuildTreeProgress: one overall percentage for the phases of a large
// tree redraw. Each phase (TTreeRebuildPhase) has a fixed share of 100 and a
// fixed start (the starts are their own table, not running sums: position
// starts at 1, painting at 79 and ends at 99); progress within a phase is
// scaled into its share and rounded half to even. A plain value type.

#include <cstdint>
#include <string>

#include "common/zova_consts.h"

namespace zova {

class TRebuildTreeProgress {
 public:
  // A new phase starts at its offset with no progress; the current phase
  // again changes nothing.
  void SetPhase(TTreeRebuildPhase APhase);
  // Overall := start + share × AProgress / 100, rounded half to even; an
  // unchanged AProgress changes nothing.
  void SetPhaseProgress(int32_t AProgress);

  TTreeRebuildPhase Phase() const { return FPhase; }
  int32_t PhaseStart() const { return FPhaseStart; }
  int32_t PhaseProgress() const { return FPhaseProgress; }
  int32_t OverallProgress = 0;

  static int32_t PhaseLength(TTreeRebuildPhase APhase);
  static int32_t PhaseStartOf(TTreeRebuildPhase APhase);
  // The status-bar text of a phase ("Drawing branches...").
  static std::string PhaseToString(TTreeRebuildPhase APhase);

 private:
  TTreeRebuildPhase FPhase = rpIdle;
  int32_t FPhaseStart = 0;
  int32_t FPhaseProgress = 0;
};

}  // namespace zova
