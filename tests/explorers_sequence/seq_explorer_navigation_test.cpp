// Where the user is and what the explorer offers: status texts, action
// enabling, session names, the current cell, page moves, the site box, the
// names column's check boxes, marked rows, header sorts and moved rows.

#include <gtest/gtest.h>

#include "sde_test_support.h"

namespace zova::test {
namespace {

using SeqExplorerNavigation = SeqExplorerTest;

TEST_F(SeqExplorerNavigation, TranslatedPositionNamesTheCodonsSites) {
  std::string row;
  for (int i = 0; i < 300; ++i) row += "GCT";
  OpenCoding({row, row});
  Core->Translate();
  ASSERT_TRUE(View->DispTranslated);
  Core->SelectCell(ColOfSite(1), 1);
  EXPECT_EQ(View->FStatusStrings.Get(0), "4,5,6 [2/300]");
  EXPECT_EQ(View->FStatusStrings.Get(3), "gene");
}

TEST_F(SeqExplorerNavigation, PositionLabelsAndIndependentSites) {
  auto data = testing_data::MakeSeqDataOf({"ACGTACGTAC", "ACGTACGTAA"});
  testing_data::AddDomains(*data, {{0, 4, false, "d1", "g1"}});
  Open(std::move(data));
  Core->SelectCell(ColOfSite(2), 1);
  EXPECT_EQ(View->FStatusStrings.Get(0), "/10");
  EXPECT_EQ(View->FStatusStrings.Get(3), "d1 (g1)");
  Core->SelectCell(ColOfSite(7), 1);
  EXPECT_EQ(View->FStatusStrings.Get(3), "Independent");
  Data().GetDomainMarks()->SetSiteMark(7, 'x');
  Core->SelectCell(ColOfSite(7), 1);
  EXPECT_EQ(View->FStatusStrings.Get(0), "/10(x)");
}

TEST_F(SeqExplorerNavigation, SelectedTaxaAndGroupsPanel) {
  OpenRows({"AC", "AC", "AC"});
  EXPECT_EQ(Core->StatusPanels()[2], "3 taxa selected");
  Taxon(0).SetGpName("a");
  Taxon(1).SetGpName("b");
  EXPECT_EQ(Core->StatusPanels()[2], "3 taxa, 2 groups selected");
  Taxon(1).IsUsed = false;
  Taxon(2).IsUsed = false;
  EXPECT_EQ(Core->StatusPanels()[2], "1 taxon, 1 group selected");
}

TEST(SeqExplorerSessionName, ProposedAndTypedNames) {
  EXPECT_EQ(TSeqExplorerCore::ProposedSessionFileName("/data/a.fas"), "a.zdsx");
  EXPECT_EQ(TSeqExplorerCore::ProposedSessionFileName(""), "*.zdsx");
  EXPECT_EQ(TSeqExplorerCore::SessionFileNameWithExtension("b"), "b.zdsx");
  EXPECT_EQ(TSeqExplorerCore::SessionFileNameWithExtension("b.zdsx"), "b.zdsx");
}

TEST_F(SeqExplorerNavigation, EnablingFollowsTheKindOfData) {
  struct TCase {
    const char* Name;
    int Kind;  // 0 amino acids, 1 non-coding DNA, 2 coding DNA, 3 coding DNA translated
    bool Translate, Degeneracy, CodonUsage, NucComposition, AminoComposition;
  };
  const TCase cases[] = {
      {"amino acids", 0, false, false, false, false, true},
      {"non-coding", 1, false, false, false, true, false},
      {"coding", 2, true, true, true, true, false},
      {"translated", 3, true, false, false, false, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    if (c.Kind == 0)
      OpenRows({"MKVL", "MKVI"}, false);
    else if (c.Kind == 1)
      OpenRows({"ATGAAA", "ATGAAG"});
    else
      OpenCoding({"ATGAAA", "ATGAAG"});
    if (c.Kind == 3) Core->Translate();
    const TSeqActionStates& a = Core->Actions();
    EXPECT_EQ(a.Enabled("ActionTranslate"), c.Translate);
    EXPECT_EQ(a.Enabled("ActionSelectCodeTable"), c.Translate);
    EXPECT_EQ(a.Enabled("ActionHighlight0FoldDegenSites"), c.Degeneracy);
    EXPECT_EQ(a.Enabled("ActionHighlight4FoldDegenSites"), c.Degeneracy);
    EXPECT_EQ(a.Enabled("ActionCodonUsage"), c.CodonUsage);
    EXPECT_EQ(a.Enabled("ActionNucleotideComposition"), c.NucComposition);
    EXPECT_EQ(a.Enabled("ActionAminoAcidComposition"), c.AminoComposition);
    EXPECT_FALSE(a.Get("ActionPercentHomology").Visible);
  }
}

TEST_F(SeqExplorerNavigation, NamesHeaderBoxSelectsAllOrKeepsTheFirst) {
  OpenRows({"AC", "AG", "AT"});
  Core->NamesHeaderCheckClick();
  EXPECT_EQ(Selection(), (std::vector<bool>{true, false, false}));
  Core->NamesHeaderCheckClick();
  EXPECT_EQ(Selection(), (std::vector<bool>{true, true, true}));
  Core->ToggleShowOnlySelected();
  Core->NamesHeaderCheckClick();
  EXPECT_EQ(LastMessage(), MsgSelectAllNotAvailable);
  EXPECT_EQ(Selection(), (std::vector<bool>{true, true, true}));
}

TEST_F(SeqExplorerNavigation, TheLastSelectedTaxonCannotBeUnticked) {
  OpenRows({"AC", "AG"});
  Core->TaxonCheckClick(2);
  EXPECT_EQ(Selection(), (std::vector<bool>{true, false}));
  Core->TaxonCheckClick(1);
  EXPECT_EQ(LastMessage(), MsgCannotUnselectAll);
  EXPECT_EQ(Selection(), (std::vector<bool>{true, false}));
  Core->ToggleShowOnlySelected();
  EXPECT_EQ(Core->RowCount(), 2);
}

TEST_F(SeqExplorerNavigation, ShiftClicksExtendTheMarkedRows) {
  OpenRows({"A", "A", "A", "A", "A", "A"});
  Core->FixedCellClick(4, false);
  EXPECT_EQ(View->FNameRangeStart, 4);
  Core->FixedCellClick(2, true);
  EXPECT_EQ(View->FNameRangeStart, 2);
  EXPECT_EQ(View->FNameRangeEnd, 4);
  Core->FixedCellClick(5, true);
  EXPECT_EQ(View->FNameRangeEnd, 5);
  Core->FixedCellClick(2, false);
  EXPECT_EQ(View->FNameRangeStart, -1);
  Core->RightClickRow(3);
  EXPECT_EQ(View->FNameRangeStart, 3);
}

TEST_F(SeqExplorerNavigation, PageMovesAndTheSiteBox) {
  OpenCoding({std::string(600, 'A'), std::string(600, 'C')});
  const int32_t page = Core->VisibleColCount();
  ASSERT_GT(page, 2);
  const int32_t left = Core->LeftCol();
  Core->PageMove('R');
  EXPECT_EQ(Core->LeftCol(), left + page);
  EXPECT_EQ(Core->Col(), Core->LeftCol());
  EXPECT_EQ(Core->HorizScroll().LargeChange, page);
  Core->SiteBoxEnter();
  EXPECT_FALSE(Core->Actions().Enabled("ActionHighlight2FoldDegenSites"));
  Core->SiteBoxChanged(2);
  EXPECT_EQ(Core->Col(), ColOfSite(1));
  Core->SiteBoxExit();
  EXPECT_TRUE(Core->Actions().Enabled("ActionHighlight2FoldDegenSites"));
  Core->SiteBoxChanged(601);  // beyond the data: nothing
  EXPECT_EQ(Core->Col(), ColOfSite(1));
}

TEST_F(SeqExplorerNavigation, HeadersSortAndRowsMove) {
  OpenRows({"AA", "CC", "GG"}, true);
  Taxon(0).SetName("beta");
  Taxon(1).SetName("Alpha");
  Taxon(2).SetName("gamma");
  Core->ColList().GetCol(0)->HeaderPressed = true;
  Core->HeaderClick(0);
  EXPECT_EQ(DisplayedNames(), (std::vector<std::string>{"Alpha", "beta", "gamma"}));
  EXPECT_EQ(Core->ColList().GetCol(0)->SortOrder, soAscending);
  EXPECT_FALSE(Core->ColList().GetCol(0)->HeaderPressed);
  Core->ColList().GetCol(0)->HeaderPressed = true;
  Core->HeaderClick(0);
  EXPECT_EQ(DisplayedNames(), (std::vector<std::string>{"gamma", "beta", "Alpha"}));
  // The first displayed taxon is the reference row.
  EXPECT_EQ(Data().GetFirstSeq()[0], 'G');
  Core->MoveRow(3, 1);
  EXPECT_EQ(DisplayedNames(), (std::vector<std::string>{"Alpha", "gamma", "beta"}));
  EXPECT_EQ(Data().GetFirstSeq()[0], 'C');
  EXPECT_TRUE(View->ViewChanged);
}

TEST_F(SeqExplorerNavigation, NarrowingTheNamesColumnAsksToHideIt) {
  OpenRows({"AA", "CC"});
  EXPECT_TRUE(Core->ResizeFixedCol(0, 120));
  EXPECT_EQ(Core->FixedColWidth(0), 120);
  EXPECT_FALSE(Core->ResizeFixedCol(0, 10));
  Core->HideFixedCol(0);
  EXPECT_FALSE(View->DispTaxaNames);
  // The first data column still shows site 1.
  EXPECT_EQ(Core->CellLook(Core->FixedCols(), 2, false).Text, "C");
}

}  // namespace
}  // namespace zova::test
