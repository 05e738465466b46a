// Widths of the options grid's columns and of a panel that borrows the grid.

#include "analysis/options_grid_widths.h"

#include <gtest/gtest.h>

namespace zova {
namespace {

TEST(OptionsGridWidths, ColumnsFitTheirWidestTextsAboveTheirMinimums) {
  EXPECT_EQ(OptionsCaptionColumnWidth(40), 100);          // short names: the minimum
  EXPECT_EQ(OptionsCaptionColumnWidth(230), 230 + 36);   // the name and the arrow's room
  EXPECT_EQ(OptionsSettingColumnWidth(120), 200);
  EXPECT_EQ(OptionsSettingColumnWidth(330), 340);
  EXPECT_EQ(OptionsSettingColumnFill(500, 266), 234);
  EXPECT_EQ(OptionsSettingColumnFill(300, 266), 50);     // a narrow grid keeps a sliver
}

TEST(OptionsGridWidths, APanelIsWidenedByTheScreenFirstThenByTheRestOfTheWindow) {
  EXPECT_EQ(OptionsGridPanelNeed(266, 340, 14), 266 + 340 + 14);
  EXPECT_EQ(OptionsGridPanelNeed(266, 120, 14), 266 + 200 + 14);  // the setting column's minimum
  struct TCase {
    const char* Name;
    int32_t Panel, Rest, Need, ScreenRoom, Growth, Width;
  } cases[] = {
      {"the screen has room: the rest keeps its width", 367, 915, 620, 400, 253, 620},
      {"some room: the rest gives up to three fifths", 367, 915, 620, 100, 100, 552},  // 2/5 of 1382
      {"no room", 367, 915, 620, 0, 0, 512},
      {"no room, the window overlaps the screen", 367, 915, 620, -300, 0, 512},
      {"no room, a small need", 367, 915, 480, 0, 0, 480},
      {"fits already", 367, 915, 360, 400, 0, 367},
      {"made wider by the user", 600, 682, 560, 400, 0, 600},
  };
  for (const auto& c : cases) {
    const TOptionsPanelFit f = FitOptionsGridPanel(c.Panel, c.Rest, c.Need, c.ScreenRoom);
    EXPECT_EQ(f.WindowGrowth, c.Growth) << c.Name;
    EXPECT_EQ(f.PanelWidth, c.Width) << c.Name;
  }
}

}  // namespace
}  // namespace zova
