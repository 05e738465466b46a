// Where the user is and what the explorer offers: status texts, action
// enabling, session names, the current cell, page moves, the site box, the
// names column's check boxes, marked rows, header sorts and moved rows,
// also when they are put off while a report reads the data.

#include <gtest/gtest.h>

#include <functional>

#include "data/otu_info.h"
#include "data/seq_data_workers.h"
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
  // Sites count from zero here, so this is the second amino acid. Its codon covers nucleotides 3
  // to 5, which the panel counts from one as 4,5,6, and the brackets give the codon as the second
  // of 300.
  Core->SelectCell(ColOfSite(1), 1);
  EXPECT_EQ(View->FStatusStrings.Get(0), "4,5,6 [2/300]");
  EXPECT_EQ(View->FStatusStrings.Get(3), "gene");
}

// The one domain covers sites 0 to 4, both ends included. Site 2 therefore shows its domain with
// the group in brackets, while site 7 belongs to no domain and is reported as independent.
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
  // The mark was set after the last selection, so selecting the cell that is already current must
  // still rebuild the position text.
  Core->SelectCell(ColOfSite(7), 1);
  EXPECT_EQ(View->FStatusStrings.Get(0), "/10(x)");
}

// The panel is read straight after each change with no refresh between, so its text has to follow
// the taxa as they are now. A taxon without a group adds no group: three taxa of which two are
// named "a" and "b" give two groups. Unticking the last two leaves one taxon in "a", which also
// checks the singular wording.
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

// A proposed name drops the folder and swaps the extension, and data without a file name get a
// wildcard instead. A typed name gains the extension only when it lacks it, so "b.zdsx" is not
// extended twice.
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
  // Translating stays enabled in the translated view because the same action leads back to
  // nucleotides. Degeneracy and codon usage need coding nucleotides on display, so they go off
  // there, and the composition offered changes from nucleotides to amino acids.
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
    // Coding and translated data are opened the same way; only this step separates the two cases.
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

// The header box has two outcomes. With every taxon ticked it keeps only the first, since an empty
// selection is not allowed; with some unticked it ticks them all. While only selected taxa are
// shown it refuses with a message and leaves the ticks alone.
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
  // Grid rows count from one below the header, so row 2 is the taxon with index 1.
  Core->TaxonCheckClick(2);
  EXPECT_EQ(Selection(), (std::vector<bool>{true, false}));
  Core->TaxonCheckClick(1);
  EXPECT_EQ(LastMessage(), MsgCannotUnselectAll);
  EXPECT_EQ(Selection(), (std::vector<bool>{true, false}));
  Core->ToggleShowOnlySelected();
  // Two rows are the header and the one taxon still ticked.
  EXPECT_EQ(Core->RowCount(), 2);
}

// A shift click above the starting row must swap the ends, so that the start is never below the
// end: 4 and then 2 gives 2 to 4. A start of -1 means that no row is marked.
TEST_F(SeqExplorerNavigation, ShiftClicksExtendTheMarkedRows) {
  OpenRows({"A", "A", "A", "A", "A", "A"});
  Core->FixedCellClick(4, false);
  EXPECT_EQ(View->FNameRangeStart, 4);
  Core->FixedCellClick(2, true);
  EXPECT_EQ(View->FNameRangeStart, 2);
  EXPECT_EQ(View->FNameRangeEnd, 4);
  Core->FixedCellClick(5, true);
  EXPECT_EQ(View->FNameRangeEnd, 5);
  // A plain click starts a range when nothing is marked, as row 4 did above, but here, with a
  // range marked, it clears the marking.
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
  // The four-fold highlight answers to the bare key 4, so such actions are disabled while digits
  // may be typed in the site box, and enabled again on leaving it.
  Core->SiteBoxEnter();
  EXPECT_FALSE(Core->Actions().Enabled("ActionHighlight2FoldDegenSites"));
  // The box counts sites from one, so 2 means the site with index 1.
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
  // HeaderClick clears the pressed flag, so the flag has to be set again before each click. The
  // first click sorts ascending and the second reverses the order.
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
  // Moving a row changes the reference sequence too: Alpha comes to the top, and its row is "CC".
  Core->MoveRow(3, 1);
  EXPECT_EQ(DisplayedNames(), (std::vector<std::string>{"Alpha", "gamma", "beta"}));
  EXPECT_EQ(Data().GetFirstSeq()[0], 'C');
  EXPECT_TRUE(View->ViewChanged);
}

// While a report reads the data, the explorer's edits wait for it and the
// grid goes on showing the data as they were. A click made meanwhile acts on
// what the user clicked (the taxon on the row), not on whatever
// the edits put off before it bring to that row once they run.
TEST_F(SeqExplorerNavigation, EditsPutOffForAReportActOnWhatWasClicked) {
  using TNames = TSeqExplorerCore::TNameMenuKind;
  using TStep = std::function<void()>;
  // The steps run long after this call has returned, so the row numbers are captured by value.
  auto markRows = [this](int32_t First, int32_t Last) {
    return [this, First, Last] {
      Core->FixedCellClick(First, false);
      Core->FixedCellClick(Last, true);
    };
  };
  auto pressHeader = [this](const char* Col) {
    return [this, Col] {
      TCol* col = Core->ColList().GetColByName(Col);
      col->HeaderPressed = true;
      Core->HeaderClick(Core->ColList().GetVisibleIndex(col));
    };
  };
  // In the first case the drag is still waiting when row 1 is unticked, so the user sees d there
  // and d must lose its tick. Once the drag has run, d stands in row 5 and ends as "d q -".
  // Looking the row up only when the edit runs would untick b instead. A drag's target stays a row
  // number: with c already on top, d still lands in row 3.
  struct TCase {
    const char* Name;
    std::vector<TStep> Steps;  // as the user makes them, while the report reads
    // Each row once the report has ended: name, group, " -" when unticked, species.
    std::vector<std::string> Rows;
  };
  // The taxa are shown as d, b, e, a, c (groups q, s, p, t, r).
  const TCase cases[] = {
      {"a drag, then an untick of row 1",
       {[this] { Core->MoveRow(1, 5); }, [this] { Core->TaxonCheckClick(1); }},
       {"b s", "e p", "a t", "c r", "d q -"}},
      {"a header sort, then an untick of row 1",
       {pressHeader("Name"), [this] { Core->TaxonCheckClick(1); }},
       {"a t", "b s", "c r", "d q -", "e p"}},
      {"a sort, then row 1 to the bottom",
       {[this] { Core->SortByNameDesc(); }, [this] { Core->MoveToBottom(1); }},
       {"e p", "c r", "b s", "a t", "d q"}},
      {"row 5 to the top, then a drag of row 1 to row 3",
       {[this] { Core->MoveToTop(5); }, [this] { Core->MoveRow(1, 3); }},
       {"c r", "b s", "d q", "e p", "a t"}},
      {"a sort, then a species for row 3",
       {[this] { Core->SortByNameAsc(); }, [this] { Core->ChangeNameClick(TNames::Species, "&Homo", 3); }},
       {"a t", "b s", "c r", "d q", "e p Homo"}},
      {"a drag, then the names header box",
       {[this] { Core->MoveRow(1, 5); }, [this] { Core->NamesHeaderCheckClick(); }},
       {"b s -", "e p -", "a t -", "c r -", "d q"}},
      {"a sort, then a group for the marked rows 1-2",
       {[this] { Core->SortByNameAsc(); }, markRows(1, 2), [this] { Core->ChangeNameClick(TNames::Group, "x", 1); }},
       {"a t", "b x", "c r", "d x", "e p"}},
      {"a drag, then a new group of the marked rows 1-2",
       {[this] { Core->MoveRow(1, 5); }, markRows(1, 2),
        [this] {
          // Adding a group asks for its name, so the answer must be queued before the call.
          Answer("y");
          Core->AddGroup();
        }},
       {"b y", "e p", "a t", "c r", "d y"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each case opens the taxa afresh, so no order, tick or group carries over from the case
    // before.
    OpenNamed({{"d", "q"}, {"b", "s"}, {"e", "p"}, {"a", "t"}, {"c", "r"}});
    Core->ToggleShowGroupNames();
    auto rows = [this] {
      std::vector<std::string> shown;
      // Row 0 is the header, while the data count displayed rows from zero, hence the shift by
      // one.
      for (int32_t r = 1; r < Core->RowCount(); ++r) {
        const TOtuInfo& info = *Data().GetOtuInfoAtRow(r - 1);
        shown.push_back(info.GetName() + " " + info.GetGpName() + (info.IsUsed ? "" : " -") +
                        (info.GetSpName().empty() ? "" : " " + info.GetSpName()));
      }
      return shown;
    };
    const std::vector<std::string> before = rows();
    // The reader has to exist before the first step, or the edits would run at once.
    TSeqDataReader report = TSeqDataReader::OfActiveSet();
    for (const TStep& step : c.Steps) step();
    // This proves that the steps really were put off; the next check then shows that none of them
    // has touched the rows.
    EXPECT_GT(Core->PutOffEdits(), 0);
    EXPECT_EQ(rows(), before);
    // The edits wait as long as the reader holds the data, so it is released first, and the
    // pending main-thread work is then processed to let them run in the order they were made.
    report.Release();
    MainThreadStandIn.ProcessPendingWork();
    EXPECT_EQ(Core->PutOffEdits(), 0);
    EXPECT_EQ(rows(), c.Rows);
  }
}

// A width of 120 is accepted and kept. A width of 10 is refused with false, which leaves the
// hiding to a separate call. Hiding the column changes the number of fixed columns, so the first
// data column is looked up again afterwards.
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
