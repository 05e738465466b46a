// Fitting a tree and its window to each other: hand-computed spacings,
// widths and window sizes, and the steps of a resize by dragging.

#include "treeexplorer/tree_fit_rules.h"

#include <gtest/gtest.h>

namespace zova {
namespace {

TEST(TreeFitRules, AutoSizeFillsTheTabArea) {
  // 9 taxa in 330 pixels: (330 - 30) / 10 = 30; with a 20-pixel scale bar
  // (30 kept for it) 27; a topology-only tree keeps no space for its scale.
  EXPECT_EQ(VerticalFitScaleSpace(true, false, 20), 30);
  EXPECT_EQ(VerticalFitScaleSpace(true, true, 20), 0);
  EXPECT_EQ(VerticalFitScaleSpace(false, false, 20), 0);
  EXPECT_EQ(VerticalFitPixelsPerOTU(330, 0, 9), 30);
  EXPECT_EQ(VerticalFitPixelsPerOTU(330, 30, 9), 27);
  // 305 / 10 = 30.5 and 315 / 10 = 31.5 round to the even neighbour.
  EXPECT_EQ(VerticalFitPixelsPerOTU(335, 0, 9), 30);
  EXPECT_EQ(VerticalFitPixelsPerOTU(345, 0, 9), 32);
  // Never fewer than one pixel per taxon.
  EXPECT_EQ(VerticalFitPixelsPerOTU(300, 0, 5000), 1);
  EXPECT_EQ(VerticalFitPixelsPerOTU(20, 0, 3), 1);
  // 800 - 3 x 16 - 120 - 40.
  EXPECT_EQ(HorizontalFitTreeWidth(800, 16, 120), 592);
}

TEST(TreeFitRules, BestFitOfANewTree) {
  TBestFitInput in;
  in.ClientWidth = 700;
  in.ClientHeight = 400;
  in.FullWidth = 710;
  in.ScrollBarWidth = 16;
  in.TopMargin = 10;
  in.LeftMargin = 20;
  in.LargestNameWidth = 80;
  in.ImageWidth = 300;
  in.ImageHeight = 300;

  // 15 taxa drawn 10 apart: (400 - 10 - 0) / 15 + 1 = 27; the width
  // 710 - 16 - 20 - 15 - 80 = 579.
  in.NoOfOTUs = 15;
  in.PixelsPerOTU = 10;
  in.TreeHeight = 160;
  in.TreeWidth = 200;
  TBestFit f = BestFitToWindow(in);
  EXPECT_FALSE(f.OnlySpacing);
  EXPECT_EQ(f.PixelsPerOTU, 27);
  EXPECT_EQ(f.TreeWidth, 579);
  // A shown scale bar of 40: (400 - 10 - 40) / 15 + 1 = 24.
  in.ScaleSpace = 40;
  EXPECT_EQ(BestFitToWindow(in).PixelsPerOTU, 24);
  in.ScaleSpace = 0;

  // Three taxa already drawn 150 apart keep their spacing, which the cap of
  // 100 brings down to the computed 390 / 3 + 1 = 131.
  in.NoOfOTUs = 3;
  in.PixelsPerOTU = 150;
  in.TreeHeight = 10 + 4 * 150;
  EXPECT_EQ(BestFitToWindow(in).PixelsPerOTU, 131);
  // A spacing below 24 is raised to 24: 40 taxa, (390 / 40) + 1 = 10.
  in.NoOfOTUs = 40;
  in.PixelsPerOTU = 5;
  in.TreeHeight = 100;
  EXPECT_EQ(BestFitToWindow(in).PixelsPerOTU, 24);

  // A narrow tab control leaves the width as it is (width 400 or less).
  in.FullWidth = 531;  // 531 - 131 = 400
  EXPECT_EQ(BestFitToWindow(in).TreeWidth, 200);
  in.FullWidth = 532;
  EXPECT_EQ(BestFitToWindow(in).TreeWidth, 401);

  // 1200 taxa get 24 pixels per taxon, overflowing the area or not.
  in.NoOfOTUs = 1200;
  in.PixelsPerOTU = 12;
  f = BestFitToWindow(in);
  EXPECT_FALSE(f.OnlySpacing);
  EXPECT_EQ(f.PixelsPerOTU, 24);
  in.ImageWidth = 5000;
  in.ImageHeight = 20000;
  f = BestFitToWindow(in);
  EXPECT_TRUE(f.OnlySpacing);
  EXPECT_EQ(f.PixelsPerOTU, 24);
  EXPECT_EQ(f.TreeWidth, 200);
  // A smaller tree that overflows both ways is left alone.
  in.NoOfOTUs = 500;
  f = BestFitToWindow(in);
  EXPECT_TRUE(f.OnlySpacing);
  EXPECT_EQ(f.PixelsPerOTU, 12);
}

TEST(TreeFitRules, AFittedDrawingIsBroughtBackInsideTheView) {
  const struct {
    int32_t TreeWidth, DrawingWidth, VisibleWidth, Expected;
  } cases[] = {
      {500, 780, 800, 500},  // fits: unchanged
      {500, 800, 800, 500},  // exactly the view
      {500, 837, 800, 463},  // 37 pixels of names cut off: the tree gives them up
      {130, 837, 800, 130},  // the tree would fall below the smallest fitted width
      {137, 837, 800, 100},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TreeWidthKeepingDrawingInView(c.TreeWidth, c.DrawingWidth, c.VisibleWidth), c.Expected)
        << c.TreeWidth << " " << c.DrawingWidth;
}

TEST(TreeFitRules, TheWindowTakesTheSizeOfItsTree) {
  TWindowSizeInput in;
  in.WorkWidth = 1280;
  in.WorkHeight = 1000;
  in.Left = 50;
  in.Top = 40;
  in.ChromeHeight = 100;
  in.LeftMargin = 10;
  // Wanting 1500 pixels of width on a screen 1280 wide: 1240, moved left to
  // 1280 - 1240 - 20 = 20, but not left of 100.
  in.TreeWidth = 1400;
  in.LargestNameWidth = 80;
  in.TreeHeight = 500;
  TWindowSize s = WindowSizeForTree(in);
  EXPECT_EQ(s.Width, 1240);
  EXPECT_EQ(s.Left, 100);
  // Height never below 0.7 x (1000 - 30) = 679.
  EXPECT_EQ(s.Height, 679);
  // Wanting 500: 600, left where it was.
  in.TreeWidth = 400;
  in.LargestNameWidth = 80;
  s = WindowSizeForTree(in);
  EXPECT_EQ(s.Width, 600);
  EXPECT_EQ(s.Left, 50);
  // A tall tree: 800 + 150 + 100 + 20 = 1070, cut to 970, which from a top
  // of 40 would end 10 px below the area: the window moves up to 30.
  in.TreeHeight = 800;
  in.CaptionHeight = 150;
  s = WindowSizeForTree(in);
  EXPECT_EQ(s.Height, 970);
  EXPECT_EQ(s.Top, 30);
  // 820 from 40 fits: the window stays.
  in.TreeHeight = 700;
  in.CaptionHeight = 0;
  s = WindowSizeForTree(in);
  EXPECT_EQ(s.Height, 820);
  EXPECT_EQ(s.Top, 40);
  // The area below a top panel: 970 of a 1000-px screen whose area starts at
  // 30 ends at 1000; a window at 76 (929 high) moves up to 71, not above 30.
  in.WorkHeight = 970;
  in.WorkTop = 30;
  in.Top = 76;
  in.TreeHeight = 809;
  s = WindowSizeForTree(in);
  EXPECT_EQ(s.Height, 929);
  EXPECT_EQ(s.Top, 71);
  EXPECT_LE(s.Top + s.Height, in.WorkTop + in.WorkHeight);
  in.TreeHeight = 700;
  in.WorkHeight = 1000;
  in.WorkTop = 0;
  in.Top = 40;
  // A screen under 700 pixels wide does not cap the width; 600 stays the least.
  in.WorkWidth = 640;
  in.TreeWidth = 900;
  s = WindowSizeForTree(in);
  EXPECT_EQ(s.Width, 1000);
  EXPECT_EQ(s.Left, 50);
  in.TreeWidth = 100;
  EXPECT_EQ(WindowSizeForTree(in).Width, 600);
}

TEST(TreeFitRules, DraggingResizesStepByStep) {
  TResizeDrag d{100, 300, 100, 300, 20, 500, 200};
  // Within 4 pixels of the last step: nothing.
  TResizeStep s = ResizeDragStep(d, tsTraditional, true, 104, 296, 20, 500, 200);
  EXPECT_FALSE(s.Redraw);
  // Quickly up by 100 pixels: the spacing wants 8 (20 - 100, raised) and
  // falls by at most 4 per step: 16, 12, 8, 8.
  int32_t ppo = 20;
  for (int32_t expected : {16, 12, 8, 8}) {
    d.LastX = 0;  // each step counts as a move
    s = ResizeDragStep(d, tsTraditional, true, 150, 200, ppo, 500, 200);
    ASSERT_TRUE(s.Redraw);
    EXPECT_EQ(s.PixelsPerOTU, expected);
    ppo = s.PixelsPerOTU;
  }
  // The width follows the horizontal movement: 500 - (100 - 150).
  EXPECT_EQ(s.TreeWidth, 550);
  EXPECT_EQ(d.LastX, 150);
  EXPECT_EQ(d.LastY, 200);
  // Down again by 30 from the start: wants 50, rises by at most 4.
  s = ResizeDragStep(d, tsTraditional, true, 150, 330, 8, 550, 200);
  EXPECT_EQ(s.PixelsPerOTU, 12);
  // Without the button the tree is only drawn again.
  s = ResizeDragStep(d, tsTraditional, false, 40, 400, 12, 550, 200);
  EXPECT_TRUE(s.Redraw);
  EXPECT_EQ(s.PixelsPerOTU, 12);
  EXPECT_EQ(s.TreeWidth, 550);

  // Radiation: both movements in the width: 500 - (100 - 130) - (300 - 280).
  TResizeDrag r{100, 300, 100, 300, 20, 500, 200};
  s = ResizeDragStep(r, tsRadiation, true, 130, 280, 20, 500, 200);
  EXPECT_EQ(s.TreeWidth, 510);
  // Circle: the radius, kept when it would not be positive.
  TResizeDrag c{100, 300, 100, 300, 20, 500, 200};
  s = ResizeDragStep(c, tsCircle, true, 150, 310, 20, 500, 200);
  EXPECT_EQ(s.Radius, 260);
  s = ResizeDragStep(c, tsCircle, true, -100, 100, 20, 500, 260);
  EXPECT_EQ(s.Radius, 260);
  EXPECT_TRUE(s.Redraw);
}

TEST(TreeFitRules, LargeTreesSuspendCommandsAndShowProgress) {
  EXPECT_FALSE(RebuildSuspendsCommands(100));
  EXPECT_TRUE(RebuildSuspendsCommands(101));
  EXPECT_FALSE(RebuildShowsProgress(49999));
  EXPECT_TRUE(RebuildShowsProgress(50000));
}

}  // namespace
}  // namespace zova
