/*
 * Checks how a phase and a percent within it combine into one overall percent. SetPhase puts the
 * overall value at the phase's fixed start, and SetPhaseProgress then adds the phase's share times
 * the percent over 100. Both skip a value they already hold, so the order of calls matters.
 */
#include "analysis/progress/rebuild_tree_progress.h"

#include <gtest/gtest.h>

namespace zova {
namespace {

TEST(RebuildTreeProgress, PhaseProgressScalesIntoTheShareRoundingHalfToEven) {
  struct TCase {
    TTreeRebuildPhase Phase;
    int32_t Progress;
    int32_t Overall;
  };
  // Exact halves tell the rounding rule apart: rpDrawNodeIds at 10 and 90 gives 0.5 and 4.5, which
  // rounding half up would turn into 49 and 53.
  const TCase cases[] = {
      {rpDrawBranches, 50, 27},   // 7 + 20
      {rpPaint, 100, 99},         // 79 + 20: the last phase ends at 99
      {rpSetPosition, 25, 1},     // 1 + 0.5 -> 0
      {rpSetPosition, 75, 3},     // 1 + 1.5 -> 2
      {rpCreateMetafile, 50, 6},  // 4 + 1.5 -> 2
      {rpDrawMarkers, 50, 47},    // 47 + 0.5 -> 0
      {rpDrawNodeIds, 10, 48},    // 48 + 0.5 -> 0
      {rpDrawNodeIds, 30, 50},    // 48 + 1.5 -> 2
      {rpDrawNodeIds, 90, 52},    // 48 + 4.5 -> 4
      {rpDrawScale, 0, 78},       // no change from the start: stays at the start
      {rpIdle, 60, 0},
  };
  for (const TCase& c : cases) {
    TRebuildTreeProgress progress;
    // The phase must come first, since entering a new one resets the phase percent to 0.
    progress.SetPhase(c.Phase);
    progress.SetPhaseProgress(c.Progress);
    EXPECT_EQ(progress.OverallProgress, c.Overall)
        << TRebuildTreeProgress::PhaseToString(c.Phase) << " at " << c.Progress;
  }
}

TEST(RebuildTreeProgress, PhaseTable) {
  struct TRow {
    TTreeRebuildPhase Phase;
    int32_t Share;
    int32_t Start;
    const char* Text;
  };
  // Start is not a running sum of shares: rpSetPosition can reach 1 + 2 = 3 before rpSetSize
  // begins at 2.
  const TRow rows[] = {
      {rpIdle, 0, 0, "Idle"},
      {rpSetPosition, 2, 1, "Calculating position..."},
      {rpSetSize, 2, 2, "Calculating size..."},
      {rpCreateMetafile, 3, 4, "Creating metafile..."},
      {rpDrawBranches, 40, 7, "Drawing branches..."},
      {rpDrawMarkers, 1, 47, "Drawing markers..."},
      {rpDrawNodeIds, 5, 48, "Drawing node IDs..."},
      {rpDrawDivTimes, 5, 53, "Drawing divergence times..."},
      {rpDrawStats, 5, 58, "Drawing bootstrap values..."},
      {rpDrawDataCoverage, 5, 63, "Drawing data coverage..."},
      {rpDrawBranchLengths, 5, 68, "Drawing branch lengths..."},
      {rpDrawCharState, 5, 73, "Drawing ancestral states..."},
      {rpDrawScale, 2, 78, "Drawing scale..."},
      {rpPaint, 20, 79, "Repainting the canvas..."},
  };
  for (const TRow& r : rows) {
    EXPECT_EQ(TRebuildTreeProgress::PhaseLength(r.Phase), r.Share) << r.Text;
    EXPECT_EQ(TRebuildTreeProgress::PhaseToString(r.Phase), r.Text);
    TRebuildTreeProgress progress;
    progress.SetPhaseProgress(40);  // idle: stays 0
    progress.SetPhase(r.Phase);
    EXPECT_EQ(progress.OverallProgress, r.Phase == rpIdle ? 0 : r.Start) << r.Text;
    // A new object is already idle, so the rpIdle row repeats its phase and keeps the 40; the
    // other rows change phase and drop it.
    EXPECT_EQ(progress.PhaseProgress(), r.Phase == rpIdle ? 40 : 0) << r.Text;
  }
}

TEST(RebuildTreeProgress, RepeatedCallsChangeNothing) {
  TRebuildTreeProgress progress;
  progress.SetPhase(rpDrawBranches);
  progress.SetPhaseProgress(50);
  progress.SetPhase(rpDrawBranches);  // same phase: progress kept
  EXPECT_EQ(progress.PhaseProgress(), 50);
  EXPECT_EQ(progress.OverallProgress, 27);
  // 3 lies outside this phase's 7 to 47, so a recomputation would show as 27.
  progress.OverallProgress = 3;  // a repeated progress value does not recompute
  progress.SetPhaseProgress(50);
  EXPECT_EQ(progress.OverallProgress, 3);
  progress.SetPhase(rpDrawMarkers);
  EXPECT_EQ(progress.PhaseProgress(), 0);
  EXPECT_EQ(progress.OverallProgress, 47);
}

}  // namespace
}  // namespace zova
