/*
 * Turns pixel measurements passed in by the caller into tree spacing, tree width and window
 * bounds. The fitting functions are independent of each other and keep no state. Dragging is the
 * exception: the caller holds a TResizeDrag for the whole drag, and each step measures from its
 * start values and updates its last position.
 */
#include "treeexplorer/tree_fit_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "common/numeric_utils.h"

namespace zova {

int32_t HorizontalFitTreeWidth(int32_t ClientWidth, int32_t ScrollBarWidth, int32_t LargestNameWidth) {
  return ClientWidth - 3 * ScrollBarWidth - LargestNameWidth - 40;
}

int32_t VerticalFitScaleSpace(bool ShowsScale, bool TopologyOnly, int32_t ScaleBarHeight) {
  return ShowsScale && !TopologyOnly ? ScaleBarHeight + 10 : 0;
}

int32_t VerticalFitPixelsPerOTU(int32_t ClientHeight, int32_t ScaleSpace, int32_t NoOfOTUs) {
  // Dividing by taxa + 1 also keeps the divisor positive for zero taxa. A height of 630 without a
  // scale and 11 taxa gives 600 / 12 = 50.
  const double p = static_cast<double>(ClientHeight - ScaleSpace - 30) / (NoOfOTUs + 1);
  return std::max<int32_t>(1, static_cast<int32_t>(RoundEven(p)));
}

TBestFit BestFitToWindow(const TBestFitInput& In) {
  TBestFit r;
  r.PixelsPerOTU = In.PixelsPerOTU;
  r.TreeWidth = In.TreeWidth;
  // Returns early because the spacing below divides by the taxon count.
  if (In.NoOfOTUs <= 0) {
    r.OnlySpacing = true;
    return r;
  }
  const bool large = In.NoOfOTUs >= 1000;
  if (In.ImageHeight > In.ClientHeight && In.ImageWidth > In.ClientWidth) {
    r.OnlySpacing = true;
    if (large) r.PixelsPerOTU = 24;
    return r;
  }
  // Integer division plus one: 600 free pixels and 10 taxa give 61.
  const int32_t p = large ? 24 : std::max(1, (In.ClientHeight - In.TopMargin - In.ScaleSpace) / In.NoOfOTUs + 1);
  if (In.TreeHeight - In.TopMargin < (p + 1) * In.NoOfOTUs) r.PixelsPerOTU = p;
  const int32_t w = In.FullWidth - In.ScrollBarWidth - In.LeftMargin - 15 - In.LargestNameWidth;
  if (w > 400) r.TreeWidth = w;
  // Falls back to p rather than to 100, so 600 free pixels and 5 taxa still give 121. The floor of
  // 24 comes last and wins over both.
  if (r.PixelsPerOTU > 100) r.PixelsPerOTU = p;
  if (r.PixelsPerOTU < 24) r.PixelsPerOTU = 24;
  return r;
}

int32_t TreeWidthKeepingDrawingInView(int32_t TreeWidth, int32_t DrawingWidth, int32_t VisibleWidth) {
  const int32_t overflow = DrawingWidth - VisibleWidth;
  // A tree 500 wide whose drawing is 650 in a visible 600 shrinks to 450; one 120 wide would fall
  // to 70 and so stays at 120.
  if (overflow <= 0 || TreeWidth - overflow < MinFittedTreeWidth) return TreeWidth;
  return TreeWidth - overflow;
}

TWindowSize WindowSizeForTree(const TWindowSizeInput& In) {
  const int32_t t = In.WorkHeight - 30;
  int32_t h = std::min(In.TreeHeight + In.CaptionHeight + In.ChromeHeight + 20, t);
  int32_t w = In.TreeWidth + In.LargestNameWidth + In.SidePanelWidth + 2 * In.LeftMargin;
  TWindowSize r;
  r.Left = In.Left;
  if (In.WorkWidth >= 700) {
    w = std::max(w, 600);
    w = std::min(w, In.WorkWidth - 40);
    // With a work width of 1000, a window 800 wide at 250 would end at 1050, so it moves to 180.
    if (In.Left + w >= In.WorkWidth - 20) r.Left = std::max(100, In.WorkWidth - w - 20);
  }
  // Applied after the upper limit; a work height of 1000 gives t = 970 and a least height of 679.
  r.Height = std::max(h, static_cast<int32_t>(RoundEven(t * 0.7)));
  r.Width = std::max(w, 600);
  // A window reaching below the work area moves up: it fits (a tall window
  // at its first place ran 5 px past a 1000-px screen).
  r.Top = std::max(In.WorkTop, std::min(In.Top, In.WorkTop + In.WorkHeight - r.Height));
  return r;
}

TResizeStep ResizeDragStep(TResizeDrag& Drag, TTreeStyle Style, bool ButtonDown, int32_t X, int32_t Y,
                           int32_t PixelsPerOTU, int32_t TreeWidth, int32_t Radius) {
  TResizeStep r;
  r.PixelsPerOTU = PixelsPerOTU;
  r.TreeWidth = TreeWidth;
  r.Radius = Radius;
  // Small moves leave LastX and LastY alone, so a slow drag adds up until it passes 4 pixels.
  if (std::abs(X - Drag.LastX) <= 4 && std::abs(Y - Drag.LastY) <= 4) return r;
  const int32_t dx = Drag.StartX - X;
  const int32_t dy = Drag.StartY - Y;
  switch (Style) {
    case tsTraditional: {
      // Without the button the tree is only drawn again.
      r.Redraw = true;
      if (!ButtonDown) return r;
      const int32_t wanted = std::max(8, std::max(1, Drag.StartPixelsPerOTU - dy));
      // Limits the change per step: at a current spacing of 20, a wanted 30 gives 24 and a wanted
      // 10 gives 16.
      r.PixelsPerOTU = wanted < PixelsPerOTU ? std::max(wanted, PixelsPerOTU - 4) : std::min(wanted, PixelsPerOTU + 4);
      r.TreeWidth = Drag.StartTreeWidth - dx;
      break;
    }
    case tsRadiation:
      r.TreeWidth = Drag.StartTreeWidth - dx - dy;
      break;
    case tsCircle: {
      // Measured from the start radius; moving right or down makes dx or dy negative and enlarges
      // the circle.
      const int32_t radius = Drag.StartRadius - dx - dy;
      if (radius > 0) r.Radius = radius;
      break;
    }
  }
  Drag.LastX = X;
  Drag.LastY = Y;
  r.Redraw = true;
  return r;
}

}  // namespace zova
