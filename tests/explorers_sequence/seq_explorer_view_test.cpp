// The explorer's view state: one highlight at a time, the Taxa/Groups
// order, and what a data session keeps of it.

#include <gtest/gtest.h>

#include "data/data_session.h"
#include "explorers/sequence/seq_explorer_state.h"
#include "scratch_dir.h"
#include "sde_test_support.h"

namespace zova::test {
namespace {

TEST(SeqExplorerView, AtMostOneHighlightFlagIsSet) {
  TVS_SeqDataExplorer view;
  view.SetConstant(true);
  view.SetLabelled(true);
  EXPECT_FALSE(view.HighlightConserved);
  EXPECT_TRUE(view.HighlightLabelled);
  view.SetTwoFold(true);
  EXPECT_FALSE(view.HighlightLabelled);
  EXPECT_TRUE(view.Highlight2Fold);
  view.SetSpecial(true);
  EXPECT_FALSE(view.Highlight2Fold);
  EXPECT_TRUE(view.FSpecial);
  // While a stored view is applied the setters leave the flags alone.
  view.FApplyingView = true;
  view.SetVarible(true);
  EXPECT_FALSE(view.HighlightVariable);
  EXPECT_TRUE(view.FSpecial);
}

TEST(SeqExplorerView, TaxaGpsDlgOrderGrowsWithZeros) {
  TVS_SeqDataExplorer view;
  EXPECT_EQ(view.GetTaxaGpsDlgOrder(7), 7);
  view.SetTaxaGpsDlgOrder(5, 42);
  EXPECT_EQ(view.TaxaGpsDlgOrder(), (std::vector<int32_t>{0, 0, 0, 0, 0, 42}));
  EXPECT_EQ(view.GetTaxaGpsDlgOrder(5), 42);
  EXPECT_EQ(view.GetTaxaGpsDlgOrder(2), 0);
  EXPECT_EQ(view.GetTaxaGpsDlgOrder(6), 6);
}

TEST(SeqExplorerView, SpreadsheetOutputIsAnyButTheEditor) {
  TVS_SeqDataExplorer view;
  EXPECT_FALSE(view.IsXls());
  view.FStatDispInOds = true;
  EXPECT_TRUE(view.DisplaySpreadsheetExport());
}

using SeqExplorerFixedCols = SeqExplorerTest;

// Showing or hiding the names and group columns keeps the current cell and
// the first scrolled column on their sites.
TEST_F(SeqExplorerFixedCols, TogglesKeepTheCurrentSite) {
  OpenRows({std::string(200, 'A'), std::string(199, 'A') + "C"});
  Taxon(0).SetGpName("alpha");
  Core->SetViewport(300, 200);
  Core->SetLeftCol(ColOfSite(40));
  Core->SelectCell(ColOfSite(45), 1);
  ASSERT_EQ(Core->LeftCol(), ColOfSite(40));
  const struct {
    const char* What;
    void (TSeqExplorerCore::*Toggle)();
    int32_t Fixed;
  } steps[] = {{"group names on", &TSeqExplorerCore::ToggleShowGroupNames, 2},
               {"names off", &TSeqExplorerCore::ToggleShowNames, 2},
               {"group names off", &TSeqExplorerCore::ToggleShowGroupNames, 1},
               {"names on", &TSeqExplorerCore::ToggleShowNames, 1}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.What);
    ((*Core).*step.Toggle)();
    EXPECT_EQ(Core->FixedCols(), step.Fixed);
    EXPECT_EQ(Core->Col(), ColOfSite(45));
    EXPECT_EQ(Core->LeftCol(), ColOfSite(40));
  }
}

using SeqExplorerSession = SeqExplorerTest;

// A session saved with colours and group names on, at row 0, reads back
// with both shown (their actions checked) and the cursor on row 1.
TEST_F(SeqExplorerSession, SavedViewReadsBackIntoTheExplorer) {
  OpenRows({"ACGTACGTAC", "ACGTACCTAC", "ACGAACGTAC"});
  Taxon(0).SetGpName("alpha");
  Core->ToggleColorCells();
  Core->ToggleShowGroupNames();
  Core->ToggleShowOnlySelected();
  Core->SelectCell(ColOfSite(4), 0);
  TTempDir dir;
  const std::string file = dir / "view.zdsx";
  ASSERT_TRUE(Core->SaveSessionTo(file));

  const TDataSessionContents contents = ReadDataSessionFile(file);
  ASSERT_TRUE(contents.Sequences);
  TVS_SeqDataExplorer restored;
  RestoreSeqExplorerView(*contents.Sequences, restored);
  EXPECT_TRUE(restored.ColorCells);
  EXPECT_TRUE(restored.DispGroupNames);
  EXPECT_EQ(restored.GridRow, 1);
  EXPECT_EQ(restored.GridCol, ColOfSite(4));

  // A new explorer over the same data applies the stored view.
  Core.reset();
  *View = restored;
  VS_SeqDataExplorer = View.get();
  Core = std::make_unique<TSeqExplorerCore>(*View, &Host);
  Core->SetViewport(800, 400);
  ASSERT_TRUE(Core->Initialize(true));
  Core->ApplyToVisual();
  EXPECT_TRUE(Core->Actions().Checked("ActionColorCells"));
  EXPECT_TRUE(Core->Actions().Checked("ActionDispGroupNames"));
  EXPECT_TRUE(Core->Actions().Checked("ActionShowOnlySelected"));
  EXPECT_EQ(Core->FixedCols(), 2);
  EXPECT_EQ(Core->Row(), 1);
  EXPECT_EQ(Core->Col(), ColOfSite(4));
}

}  // namespace
}  // namespace zova::test
