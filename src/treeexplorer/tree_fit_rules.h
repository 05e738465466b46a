#pragma once
// How the Tree Explorer fits a tree and its window to each other: the
// auto-size commands (width, height), the best fit of a new tree, the size
// of the window for its tree, and the steps of a resize by dragging. Plain
// arithmetic over the measures the window reads from its tree box and
// screen, so that the window only applies the results.

#include <cstdint>

#include "common/zova_consts.h"

namespace zova {

// ---- auto-size commands ----
// Tree width that fits the tab area horizontally (three scroll-bar widths
// and 40 pixels kept free beside the widest taxon name).
int32_t HorizontalFitTreeWidth(int32_t ClientWidth, int32_t ScrollBarWidth, int32_t LargestNameWidth);
// Space kept below the taxa for a shown scale bar (none for a topology-only tree).
int32_t VerticalFitScaleSpace(bool ShowsScale, bool TopologyOnly, int32_t ScaleBarHeight);
// Taxon spacing that fits the tab area vertically: (height - scale - 30)
// over taxa + 1, rounded half to even, at least 1.
int32_t VerticalFitPixelsPerOTU(int32_t ClientHeight, int32_t ScaleSpace, int32_t NoOfOTUs);

// ---- best fit of a new tree ----
struct TBestFitInput {
  int32_t NoOfOTUs = 0;
  // The laid-out drawing and the tab area.
  int32_t ImageWidth = 0, ImageHeight = 0;
  int32_t ClientWidth = 0, ClientHeight = 0;
  // The tab control's whole width.
  int32_t FullWidth = 0;
  int32_t ScrollBarWidth = 0;
  int32_t TopMargin = 0, LeftMargin = 0;
  // Height of the shown scale bar; 0 without one.
  int32_t ScaleSpace = 0;
  int32_t TreeHeight = 0;
  int32_t PixelsPerOTU = 0, TreeWidth = 0;
  int32_t LargestNameWidth = 0;
};
struct TBestFit {
  // The tree already overflows the area both ways: only the spacing of a
  // large tree is set, and nothing is redrawn.
  bool OnlySpacing = false;
  int32_t PixelsPerOTU = 0;
  int32_t TreeWidth = 0;
};
// Trees of 1000 taxa or more get 24 pixels per taxon; smaller ones a spacing
// that fills the height, kept between 24 and the computed spacing (when it
// would exceed 100); the width is taken only when it is above 400.
TBestFit BestFitToWindow(const TBestFitInput& In);

// The tree width that brings a traditional drawing (names, group captions
// and markers included) back inside the visible width: the width less the
// overflow. Unchanged when the drawing fits, or when the tree would become
// narrower than MinFittedTreeWidth (a wide drawing is then scrolled).
inline constexpr int32_t MinFittedTreeWidth = 100;
int32_t TreeWidthKeepingDrawingInView(int32_t TreeWidth, int32_t DrawingWidth, int32_t VisibleWidth);

// ---- window size for its tree ----
struct TWindowSizeInput {
  // Available area of the screen.
  int32_t WorkWidth = 0, WorkHeight = 0;
  int32_t WorkTop = 0;
  // The window's frame corner.
  int32_t Left = 0, Top = 0;
  // The tree's drawing height and width, the widest name, the margin.
  int32_t TreeHeight = 0, TreeWidth = 0, LargestNameWidth = 0, LeftMargin = 0;
  // Visible caption panel height (0 when hidden); everything of the window
  // besides the tree area and the caption (frame, menus, tabs, status bar).
  int32_t CaptionHeight = 0, ChromeHeight = 0;
  // Side panel, its splitter and collapse button (0 without a side panel).
  int32_t SidePanelWidth = 0;
};
struct TWindowSize {
  int32_t Left = 0, Top = 0;
  int32_t Width = 0, Height = 0;
};
// Height: the tree with caption and chrome, at most the work area's height
// less 30, never below 0.7 of that; the window moves up as far as it must to
// end inside the work area (not above its top). Width at least 600 and, on
// screens of 700 pixels or more, at most the screen less 40, moved left to
// stay on the screen (but not left of 100).
TWindowSize WindowSizeForTree(const TWindowSizeInput& In);

// ---- resize by dragging ----
struct TResizeDrag {
  int32_t StartX = 0, StartY = 0;
  int32_t LastX = 0, LastY = 0;
  int32_t StartPixelsPerOTU = 0, StartTreeWidth = 0, StartRadius = 0;
};
struct TResizeStep {
  // The tree is drawn again (false: the pointer moved 4 pixels or less
  // since the last step).
  bool Redraw = false;
  int32_t PixelsPerOTU = 0, TreeWidth = 0, Radius = 0;
};
// One drag movement to (X, Y) from the tree's current spacing, width and
// radius. Traditional trees follow the button only while it is down: the
// spacing goes toward the start spacing less the upward movement (at least
// 8) by at most 4 per step, the width follows the horizontal movement.
// Radiation trees take both movements in their width, circle trees in
// their radius (kept when it would not be positive).
TResizeStep ResizeDragStep(TResizeDrag& Drag, TTreeStyle Style, bool ButtonDown, int32_t X, int32_t Y,
                           int32_t PixelsPerOTU, int32_t TreeWidth, int32_t Radius);

// ---- rebuild progress ----
// Commands wait while a tree of more than 100 taxa rebuilds; progress is
// shown from 50,000 taxa.
inline bool RebuildSuspendsCommands(int32_t NoOfOTUs) { return NoOfOTUs > 100; }
inline bool RebuildShowsProgress(int32_t NoOfOTUs) { return NoOfOTUs >= 50000; }

}  // namespace zova
