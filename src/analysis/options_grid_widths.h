#pragma once
// Column widths of the analysis options grid, wherever it is shown: in the
// options dialog and in a window that borrows the grid (the workflow editor's
// settings panel). The user interface measures the texts; these rules turn
// the measures into widths (pixels), so that no option name is cut.

#include <cstdint>

namespace zova {

inline constexpr int32_t OptionsCaptionColumnMin = 100;
inline constexpr int32_t OptionsSettingColumnMin = 200;
// Room for the arrow at the right end of an indented caption, and its margin.
inline constexpr int32_t OptionsCaptionArrowRoom = 16 + 20;

// The option-name column: the widest caption (as measured by the caller,
// bold, four blanks after it) with the arrow's room; at least 100.
int32_t OptionsCaptionColumnWidth(int32_t WidestCaption);
// The setting column as its contents need it: the widest value + 10; at least 200.
int32_t OptionsSettingColumnWidth(int32_t WidestValue);
// The setting column once the grid has its width: what the name column
// leaves of the grid's inner width; at least 50.
int32_t OptionsSettingColumnFill(int32_t GridWidth, int32_t CaptionColumn);
// The width a side panel needs to show the grid: the name column, the
// setting column's contents (at least its minimum) and Chrome (scroll bar,
// frames).
int32_t OptionsGridPanelNeed(int32_t CaptionColumn, int32_t SettingColumn, int32_t Chrome);

// How a window makes room for the grid in its side panel (Panel wide, beside
// other content Rest wide) when the panel needs Need: the window grows, by at
// most ScreenRoom (what its screen has left), so that the rest keeps its
// width; what the screen cannot give comes from the rest, which keeps three
// fifths of the window. A panel already wide enough (the user made it so)
// keeps its width.
struct TOptionsPanelFit {
  int32_t WindowGrowth = 0;
  int32_t PanelWidth = 0;
};
TOptionsPanelFit FitOptionsGridPanel(int32_t Panel, int32_t Rest, int32_t Need, int32_t ScreenRoom);

}  // namespace zova
