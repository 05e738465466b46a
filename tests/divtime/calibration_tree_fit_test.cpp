// "Auto-size" of the calibration editor's tree, by hand: a panel of 800 x
// 600 with a 16-pixel scroll bar and margins of 20, a widest name of 100.

#include <gtest/gtest.h>

#include "divtime/calibration_editor.h"

namespace zova {
namespace {

// The panel of every case, with Taxa taxa.
TCalibrationTreeFitInput CalibrationFitPanel(int32_t Taxa) {
  TCalibrationTreeFitInput in;
  in.Taxa = Taxa;
  in.PanelWidth = 800;
  in.PanelHeight = 600;
  in.ScrollBarWidth = 16;
  in.TopMargin = 20;
  in.LeftMargin = 20;
  return in;
}

TEST(CalibrationTreeFit, TheTreeGrowsToThePanelButNeverShrinks) {
  struct TCase {
    int32_t Taxa, TreeHeight, BoxWidth, BoxHeight, ScaleBar;
    bool Changed;
    int32_t PixelsPerOTU;
    const char* Why;
  } cases[] = {
      // (600 - 20 - 0) / 10 + 1 = 59 rows a taxon; 20 - 20 < 60 x 10.
      {10, 20, 300, 200, 0, true, 59, "a small tree takes the panel's height"},
      {10, 20, 300, 200, 60, true, 53, "less the scale bar"},
      // 580 / 100 + 1 = 6, raised to 24; the tree is 3000 tall already.
      {100, 3000, 300, 3000, 0, true, 30, "a tall tree keeps its spacing"},
      {40, 20, 300, 200, 0, true, 24, "at least 24 a taxon"},
      {10, 20, 900, 700, 0, false, 0, "taller and wider than the panel: left alone"},
      {0, 0, 0, 0, 0, false, 0, "no taxa"},
  };
  for (const TCase& c : cases) {
    TCalibrationTreeFitInput in = CalibrationFitPanel(c.Taxa);
    in.ScaleBarHeight = c.ScaleBar;
    in.TreeHeight = c.TreeHeight;
    in.BoxWidth = c.BoxWidth;
    in.BoxHeight = c.BoxHeight;
    in.WidestName = 100;
    in.PixelsPerOTU = 30;
    const TCalibrationTreeFit fit = CalibrationTreeAutoFit(in);
    EXPECT_EQ(fit.Changed, c.Changed) << c.Why;
    if (!c.Changed) continue;
    EXPECT_EQ(fit.PixelsPerOTU, c.PixelsPerOTU) << c.Why;
    // 800 - 3 x 16 - 4 x 20 - 100.
    EXPECT_EQ(fit.TreeWidth, 572) << c.Why;
  }
}

// A mapped name widens its label: the tree narrows until the widest label
// ends inside the panel (800 - 3 x 16 - 4 x 20 - widest), never wider.
TEST(CalibrationTreeFit, LongerLabelsNarrowTheTreeToKeepThemInsideThePanel) {
  struct TCase {
    int32_t Taxa, Widest, TreeWidth, Expected;
    const char* Why;
  } cases[] = {
      {10, 100, 600, 572, "a mapped name passing the edge: narrowed to 572"},
      {10, 300, 572, 372, "a longer one: 372"},
      {10, 100, 400, 400, "labels inside already: unchanged, not widened"},
      {10, 900, 600, 20, "a label wider than the panel: 20 at least"},
      {0, 300, 600, 600, "no taxa: unchanged"},
  };
  for (const TCase& c : cases) {
    TCalibrationTreeFitInput in = CalibrationFitPanel(c.Taxa);
    in.WidestName = c.Widest;
    EXPECT_EQ(CalibrationTreeWidthForLabels(in, c.TreeWidth), c.Expected) << c.Why;
  }
}

}  // namespace
}  // namespace zova
