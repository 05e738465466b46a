/*
 * Turns measured text widths into column and panel widths by plain pixel arithmetic, without any
 * state between calls.
 */
#include "analysis/options_grid_widths.h"

#include <algorithm>

namespace zova {

int32_t OptionsCaptionColumnWidth(int32_t WidestCaption) {
  return std::max(OptionsCaptionColumnMin, WidestCaption + OptionsCaptionArrowRoom);
}

int32_t OptionsSettingColumnWidth(int32_t WidestValue) { return std::max(WidestValue + 10, OptionsSettingColumnMin); }

int32_t OptionsSettingColumnFill(int32_t GridWidth, int32_t CaptionColumn) {
  return std::max(50, GridWidth - CaptionColumn);
}

int32_t OptionsGridPanelNeed(int32_t CaptionColumn, int32_t SettingColumn, int32_t Chrome) {
  return CaptionColumn + std::max(SettingColumn, OptionsSettingColumnMin) + Chrome;
}

TOptionsPanelFit FitOptionsGridPanel(int32_t Panel, int32_t Rest, int32_t Need, int32_t ScreenRoom) {
  if (Need <= Panel) return {0, Panel};
  // A negative ScreenRoom counts as 0, because std::clamp needs an upper bound that is not below
  // the lower one.
  const int32_t growth = std::clamp(Need - Panel, 0, std::max(0, ScreenRoom));
  const int32_t total = Panel + Rest + growth;
  // With Panel 200, Rest 600, Need 400 and ScreenRoom 100, growth is 100 and total 900. Two fifths
  // are 360, more than 200 + 100, so the panel gets 360 and the rest keeps 540.
  return {growth, std::min(Need, std::max(Panel + growth, total * 2 / 5))};
}

}  // namespace zova
