/*
 * Drives the alignment grid through its public editing calls and checks the rows, marks, names,
 * cursor and undo list that result. MakeGrid loads rows and waits for the header, Block or Cursor
 * picks the place, an edit runs, and Texts or RowText reads the outcome, often again after Undo.
 * Sites count from 1 and row indexes from 0, while grid coordinates also count the name column and
 * the header row. The translation tests carry data from a nucleotide grid into a second protein
 * grid and back.
 */
#include "alignment/align_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "alignment/align_grid_wait.h"
#include "alignment/align_translation.h"
#include "common/errors.h"
#include "common/genetic_codes.h"
#include "data/data_services.h"
#include "platform/pumped_main_thread.h"

namespace zova {
namespace {

// A grid holding Rows (names s1, s2, ...), with the header settled.
std::unique_ptr<TAlignGrid> MakeGrid(const std::vector<std::string>& Rows, bool IsDNA = true) {
  auto grid = std::make_unique<TAlignGrid>();
  // This one entry is the name column. It makes FixedCols 1, so site 1 lies in grid column 1.
  grid->ColList().Add("Species/Abbrv");
  TSequenceList list;
  for (size_t i = 0; i < Rows.size(); ++i) {
    auto seq = std::make_unique<TSequence>();
    seq->SeqName = "s" + std::to_string(i + 1);
    seq->RawData = Rows[i];
    list.Add(std::move(seq));
  }
  list.IsDNA = IsDNA;
  grid->SetSeqData(list);
  // Loading starts a header computation in the background; waiting here lets a test begin its
  // edits from a settled grid.
  grid->WaitForHeader();
  return grid;
}

// Reads the rows in their present order with gaps included, so the result shows moved or deleted
// rows as well as changed text.
std::vector<std::string> Texts(const TAlignGrid& Grid) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < Grid.GetNoOfSeqs(); ++i) out.push_back(Grid.RowText(i));
  return out;
}

// Selects sites First..Last of rows Top..Bottom (0-based rows).
void Block(TAlignGrid& Grid, int32_t First, int32_t Top, int32_t Last, int32_t Bottom) {
  // Adding the one header row turns a 0-based row into a grid row. Block(g, 2, 0, 3, 1) puts the
  // cursor at column 2, row 1 and selects columns 2 to 3 of grid rows 1 to 2.
  Grid.SetCursor(Grid.SiteIndexToColumn(First), Top + Grid.FixedRows());
  Grid.SetSelection({Grid.SiteIndexToColumn(First), Top + 1, Grid.SiteIndexToColumn(Last), Bottom + 1});
}

// Puts the cursor on a 1-based site of a 0-based row and drops the selection, so that the next
// Insert, Delete or TypeChar works at that one site and not on a block.
void Cursor(TAlignGrid& Grid, int32_t Site, int32_t Row) {
  Grid.SetCursor(Grid.SiteIndexToColumn(Site), Row + 1);
  Grid.ClearSelection();
}

TEST(AlignGrid, LayoutFollowsTheLongestRow) {
  auto grid = MakeGrid({"ACGT", "AC"});
  EXPECT_EQ(grid->FixedCols(), 1);
  // Four sites of the longest row, the name column and one further column past the last site make
  // 6. The short row AC does not count.
  EXPECT_EQ(grid->ColCount(), 4 + 1 + 1);
  EXPECT_EQ(grid->RowCount(), 3);
  EXPECT_EQ(grid->SiteIndexToColumn(1), 1);
  // A grid without data still has the header and one row below it, hence 2 and not 1.
  TAlignGrid empty;
  EXPECT_EQ(empty.RowCount(), 2);
}

// Each block edit, then one undo step: the rows come back exactly.
TEST(AlignGrid, EveryBlockEditIsUndoneInOneStep) {
  struct Case {
    const char* Name;
    std::function<void(TAlignGrid&)> Edit;
    std::vector<std::string> After;
  };
  // The third row ends at site 3, so blocks reaching further right also test a row with little or
  // no text under them.
  const std::vector<std::string> start = {"AC--GT", "AG--TT", "ACG"};
  // Deleting sites 3 to 5 turns AC--GT into ACT, while ACG has just its G there and becomes AC.
  // Inserting gaps puts as many as the block is wide, two, in front of it. MoveRight uses up the
  // gap behind the block and MoveLeft the one in front. Pack drops site 4, a gap or past the end
  // in all three rows, but keeps site 3, where the last row has G. AC--GT is its own reverse
  // complement, so that text stays equal although the edit counts as a modification.
  const std::vector<Case> cases = {
      {"delete block", [](TAlignGrid& g) { Block(g, 2, 0, 3, 1), g.Delete(); }, {"A-GT", "A-TT", "ACG"}},
      {"delete over short row", [](TAlignGrid& g) { Block(g, 3, 0, 5, 2), g.Delete(); }, {"ACT", "AGT", "AC"}},
      {"insert gaps", [](TAlignGrid& g) { Block(g, 2, 0, 3, 1), g.InsertGaps(); }, {"A--C--GT", "A--G--TT", "ACG"}},
      {"delete gaps", [](TAlignGrid& g) { Block(g, 1, 0, 6, 2), g.DeleteGaps(); }, {"ACGT", "AGTT", "ACG"}},
      {"move right", [](TAlignGrid& g) { Block(g, 1, 0, 2, 1), g.MoveRight(); }, {"-AC-GT", "-AG-TT", "ACG"}},
      {"move left", [](TAlignGrid& g) { Block(g, 5, 0, 6, 1), g.MoveLeft(); }, {"AC-GT", "AG-TT", "ACG"}},
      {"pack", [](TAlignGrid& g) { g.Pack(); }, {"AC-GT", "AG-TT", "ACG"}},
      {"paste",
       [](TAlignGrid& g) {
         // The first line goes into the cursor's row and the second into the row below, both in
         // front of site 2: AG--TT becomes ATTG--TT and ACG becomes AGGCG.
         Cursor(g, 2, 1), g.Insert({"TT", "GG"});
       },
       {"AC--GT", "ATTG--TT", "AGGCG"}},
      {"replace",
       [](TAlignGrid& g) {
         // The lines are as wide as the block, so the text behind it keeps its sites; the third
         // row is outside the block and stays.
         Block(g, 1, 0, 2, 1), g.Replace({"GG", "CC"});
       },
       {"GG--GT", "CC--TT", "ACG"}},
      {"reverse complement",
       [](TAlignGrid& g) { g.SelectSequenceAt(0), g.ReverseCompliment(); },
       {"AC--GT", "AG--TT", "ACG"}},
      {"to upper", [](TAlignGrid& g) { Block(g, 1, 0, 6, 2), g.ToUpper(); }, {"AC--GT", "AG--TT", "ACG"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // A fresh grid for each case starts with an empty undo list, which the UndoEnabled check after
    // a single Undo relies on.
    auto grid = MakeGrid(start);
    c.Edit(*grid);
    EXPECT_EQ(Texts(*grid), c.After);
    EXPECT_TRUE(grid->Modified());
    grid->Undo();
    EXPECT_EQ(Texts(*grid), start);
    // Nothing may be left to undo: an edit that wrote several records must have had them taken
    // back together.
    EXPECT_FALSE(grid->UndoEnabled());
    EXPECT_FALSE(grid->Modified());
    grid->WaitForHeader();
  }
}

// Edits whose one block record would make undo change rows the edit did not
// touch: each is recorded row by row instead, and undo restores every row.
TEST(AlignGrid, UnevenEditsUndoWithoutTouchingOtherText) {
  {
    auto grid = MakeGrid({"AC-GT", "A", "AC-GG"});
    Block(*grid, 4, 0, 5, 2);  // row 1 ends before the gap in front of the block
    grid->MoveLeft();
    EXPECT_EQ(Texts(*grid), (std::vector<std::string>{"ACGT", "A", "ACGG"}));
    // Undo has to return the gap at site 3 of the first and third rows and leave the lone A as it
    // is.
    grid->Undo();
    EXPECT_EQ(Texts(*grid), (std::vector<std::string>{"AC-GT", "A", "AC-GG"}));
  }
  {
    auto grid = MakeGrid({"AAAA", "CCCC", "GGGG"});
    Block(*grid, 2, 0, 3, 2);
    grid->Replace({"T", "TTT"});  // lines of two lengths, one row without a line
    // Sites 2 to 3 are cut from all three rows and the lines go in there: A+T+A, C+TTT+C, and G+G
    // for the row that has no line.
    EXPECT_EQ(Texts(*grid), (std::vector<std::string>{"ATA", "CTTTC", "GG"}));
    grid->Undo();
    EXPECT_EQ(Texts(*grid), (std::vector<std::string>{"AAAA", "CCCC", "GGGG"}));
  }
  {
    auto grid = MakeGrid({"AAAA", "CCCC"});
    // These fields are not part of the row text, so they show whether undo brings back the whole
    // sequence or just its letters.
    grid->GetSequence(1)->GroupName = "g";
    grid->GetSequence(1)->Accession = "X1";
    grid->SelectSequenceAt(1);
    grid->DeleteSequence();
    grid->Undo();
    EXPECT_EQ(grid->GetSequence(1)->GroupName, "g");
    EXPECT_EQ(grid->GetSequence(1)->Accession, "X1");
  }
}

// Long operations show the wait window; an undo of more than 50 records too.
TEST(AlignGrid, LongOperationsShowAWaitWindow) {
  // Keeps the silent window's behaviour and notes the action texts. Log is borrowed from the test,
  // so the vector must outlive every window that writes to it.
  struct TRecordingWait : TSilentPleaseWait {
    std::vector<std::string>* Log = nullptr;
    void SetAction(const std::string& Action) override { Log->push_back(Action); }
  };
  std::vector<std::string> actions;
  // The factory holds a reference to the local vector, so it has to be replaced by the previous
  // one before the test returns.
  auto previous = SetPleaseWaitFactory([&actions](bool) {
    auto wait = std::make_unique<TRecordingWait>();
    wait->Log = &actions;
    return std::unique_ptr<IPleaseWait>(std::move(wait));
  });
  // Sixty rows put the undo above the 50 records from which it shows a window.
  auto grid = MakeGrid(std::vector<std::string>(60, "A-C"));
  Block(*grid, 1, 0, 3, 59);
  grid->DeleteGaps();
  EXPECT_EQ(grid->RowText(59), "AC");
  // Two records for each of the 60 rows, yet the single Undo below takes back all 120.
  EXPECT_EQ(grid->UndoList().Count(), 120);
  grid->Undo();
  EXPECT_EQ(grid->RowText(59), "A-C");
  EXPECT_FALSE(grid->UndoEnabled());
  // Restored ahead of the ASSERT, which returns from the test when it fails and would otherwise
  // leave a factory that refers to a dead vector.
  SetPleaseWaitFactory(previous);
  // The first and the last text are compared, not the exact number, so further messages in between
  // are allowed.
  ASSERT_GE(actions.size(), 2u);
  EXPECT_EQ(actions.front(), "Deleting Gaps...");
  EXPECT_EQ(actions.back(), "Undoing last operation");
  EXPECT_EQ(GroupedCount(1234567), "1,234,567");
}

TEST(AlignGrid, InsertPastTheEndPadsAndUndoesBoth) {
  // The 12 sites of the second row make the grid wide enough to put the cursor at site 10 of a row
  // that ends at site 4.
  auto grid = MakeGrid({"ACGT", "ACGTACGTACGT"});
  Cursor(*grid, 10, 0);
  grid->Insert({"GG"});
  // Sites 5 to 9 are filled with five gaps and GG lands on sites 10 and 11.
  EXPECT_EQ(grid->RowText(0), "ACGT-----GG");
  EXPECT_EQ(grid->UndoList().Count(), 2);
  // The padding and the insertion are separate records. Continues ties the second to the first, so
  // one Undo removes both and no stray gaps stay behind.
  EXPECT_TRUE(grid->UndoList().Items(1)->Continues);
  grid->Undo();
  EXPECT_EQ(grid->RowText(0), "ACGT");
}

TEST(AlignGrid, PasteOfThreeLinesAtTheSecondLastRowTakesTwo) {
  auto grid = MakeGrid({"AA", "CC", "GG"});
  Cursor(*grid, 1, 1);
  // The cursor is in the second of three rows, so two lines find a row and the third is dropped;
  // no new row is made for it.
  grid->Insert({"T", "T", "T"});
  EXPECT_EQ(Texts(*grid), (std::vector<std::string>{"AA", "TCC", "TGG"}));
}

TEST(AlignGrid, EachTypedSpaceInsertsOneGap) {
  auto grid = MakeGrid({"ACGT"});
  Cursor(*grid, 2, 0);
  EXPECT_TRUE(grid->TypeChar(' '));
  // The cursor has moved on behind the first gap, as the g typed next shows: it lands at site 4,
  // after both gaps, and keeps its lower case.
  EXPECT_TRUE(grid->TypeChar(' '));
  EXPECT_EQ(grid->RowText(0), "A--CGT");
  EXPECT_TRUE(grid->TypeChar('g'));
  EXPECT_EQ(grid->RowText(0), "A--gCGT");
  // J is refused for nucleotide data and leaves no undo record, so the Undo below takes back the g
  // and not an empty step.
  EXPECT_FALSE(grid->TypeChar('J'));
  grid->Undo();
  EXPECT_EQ(grid->RowText(0), "A--CGT");
}

TEST(AlignGrid, MarksFollowTheirCharacterAndDie_WithIt) {
  auto grid = MakeGrid({"ACGTAC"});
  // Site 4 is the T. Deleting sites 1 and 2 leaves GTAC, where that T is site 2, so the mark must
  // drop by the two sites lost in front of it.
  grid->MarkSiteAt(0, 4);
  Block(*grid, 1, 0, 2, 0);
  grid->Delete();
  EXPECT_EQ(grid->GetSequence(0)->MarkedSite, 2);
  Cursor(*grid, 2, 0);
  // Without a selection this deletes the character under the cursor, the marked T itself. The mark
  // goes to 0, which means none, and does not pass to the next base.
  grid->Delete();
  EXPECT_EQ(grid->GetSequence(0)->MarkedSite, 0);
}

// Undo never reports unsaved work as saved.
TEST(AlignGrid, UndoPastTheSavedStateKeepsTheWorkUnsaved) {
  auto grid = MakeGrid({"ACGT"});
  Cursor(*grid, 1, 0);
  grid->TypeChar('A');
  // From here the saved text is AACGT, one record into the undo list. An empty undo list therefore
  // does not mean an unmodified grid.
  grid->MarkSaved();
  grid->TypeChar('C');
  grid->Undo();
  EXPECT_FALSE(grid->Modified());  // back at the saved text
  grid->Undo();
  EXPECT_TRUE(grid->Modified());  // before the save: differs from the file
  EXPECT_FALSE(grid->UndoEnabled());
  // An edit without a record cannot be undone back to the saved state either.
  auto other = MakeGrid({"acgt"});
  Cursor(*other, 1, 0);
  // Without a selection the change reaches just the site under the cursor. It leaves nothing for
  // Undo to take back, so Modified must stay set.
  other->ToUpper();
  EXPECT_EQ(other->RowText(0), "Acgt");
  other->Undo();
  EXPECT_TRUE(other->Modified());
}

TEST(AlignGrid, ReplaceTaxaNamesNeedsOneNamePerRow) {
  auto grid = MakeGrid({"A", "C"});
  // The count is checked before a name is written: the first row still has s1 after the throw.
  EXPECT_THROW(grid->ReplaceTaxaNames({"x"}), EZovaError);
  EXPECT_EQ(grid->GetSequence(0)->SeqName, "s1");
  grid->ReplaceTaxaNames({"x", "y"});
  EXPECT_EQ(grid->GetSequence(1)->SeqName, "y");
}

TEST(AlignGrid, JumpToSiteCountsResiduesOnly) {
  auto grid = MakeGrid({"AC--GTA"});
  Cursor(*grid, 1, 0);
  // The residues of AC--GTA stand at sites 1, 2, 5, 6 and 7, so residue 5 is site 7.
  grid->JumpToSite(5, false);
  EXPECT_EQ(grid->Col(), grid->SiteIndexToColumn(7));
  // The row has five residues. Asking for the eighth leaves the cursor on the last one.
  grid->JumpToSite(8, false);
  EXPECT_EQ(grid->Col(), grid->SiteIndexToColumn(7));
}

// The name column holds what its cells draw, "<row>. <name>", and its
// heading, for the first data, for data loaded after it and after a rename,
// up to 60 % of the grid; a column the user made wider stays so.
TEST(AlignGrid, TheNameColumnHoldsItsNamesAndHeading) {
  // Works out the needed width apart from the grid's own code: the widest of the heading and the
  // numbered names, each with its margin.
  auto widthNeeded = [](const TAlignGrid& G) {
    int32_t need = G.TextWidth("Species/Abbrv") + 18;  // the heading keeps room for its sort mark
    for (int32_t i = 0; i < G.GetNoOfSeqs(); ++i)
      need = std::max(need, G.TextWidth(std::to_string(i + 1) + ". " + G.GetSequence(i)->SeqName) + 4);
    return need;
  };
  auto load = [](TAlignGrid& G, const std::vector<std::string>& Names) {
    TSequenceList list;
    for (const std::string& name : Names) {
      auto seq = std::make_unique<TSequence>();
      seq->SeqName = name;
      seq->RawData = "ACGTACGT";
      list.Add(std::move(seq));
    }
    list.IsDNA = true;
    G.SetSeqData(list);
  };
  std::vector<std::string> fifteen;
  for (int i = 0; i < 15; ++i) fifteen.push_back("No" + std::to_string(1200 + i) + "S");
  TAlignGrid grid;
  grid.ColList().Add("Species/Abbrv");
  // Seven units a character make the widths the same on any machine. The 13 characters of the
  // heading need 91 + 18 = 109.
  grid.TextWidth = [](const std::string& S) { return 7 * static_cast<int32_t>(S.size()); };
  grid.ClientWidth = 1000;
  load(grid, {"a", "b"});
  EXPECT_GE(grid.NameColWidth(), widthNeeded(grid)) << "the heading";
  load(grid, fifteen);
  EXPECT_GE(grid.NameColWidth(), widthNeeded(grid)) << "the next data's longer names";
  // Index 5 is drawn as row 6, so "6. " and 25 characters need 28 * 7 + 4 = 200, more than the
  // heading's 109, and the column has to grow.
  grid.ChangeSeqName(5, "Apodemus_sylvaticus_No306");
  EXPECT_GE(grid.NameColWidth(), widthNeeded(grid)) << "a longer name given";
  // This name would need 203 * 7 + 4 = 1425, so the limit decides: 60 % of the client width of
  // 1000 is 600.
  grid.ChangeSeqName(5, std::string(200, 'x'));
  EXPECT_EQ(grid.NameColWidth(), 600) << "at most 60 % of the grid";
  grid.ChangeSeqName(5, "short");
  EXPECT_EQ(grid.NameColWidth(), 600) << "never narrower than it was";
  // A width set by hand may exceed the 600 limit, and the rename after it must not pull the column
  // back to that limit.
  grid.SetNameColWidth(700);
  grid.ChangeSeqName(5, "shorter");
  EXPECT_EQ(grid.NameColWidth(), 700) << "the user's wider column";
}

TEST(AlignGrid, RowsInsertDeleteAndUndo) {
  auto grid = MakeGrid({"AAA", "CCC", "GGG", "TTT"});
  const int32_t width = grid->NameColWidth();
  grid->SelectSequenceAt(1);
  // Grid rows 2 to 4 are sequences 1 to 3. Starting at column 0 takes in the name column, so whole
  // sequences are selected and Delete removes the rows, not just their text.
  grid->SetSelection({0, 2, grid->ColCount() - 1, 4});
  ASSERT_TRUE(grid->SequenceSelected());
  // Set directly on the sequence to see that undoing a row deletion brings the mark back too.
  grid->GetSequence(2)->MarkedSite = 2;
  grid->Delete();
  EXPECT_EQ(Texts(*grid), (std::vector<std::string>{"AAA"}));
  grid->Undo();
  EXPECT_EQ(Texts(*grid), (std::vector<std::string>{"AAA", "CCC", "GGG", "TTT"}));
  EXPECT_EQ(grid->GetSequence(2)->MarkedSite, 2);
  EXPECT_EQ(grid->GetSequence(3)->SeqName, "s4");
  EXPECT_EQ(grid->NameColWidth(), width);

  TSequenceList list;
  for (int i = 0; i < 3; ++i) {
    auto seq = std::make_unique<TSequence>();
    // All three share a name that the grid already holds, so each one has to be renamed.
    seq->SeqName = "s1";
    seq->RawData = "AC";
    list.Add(std::move(seq));
  }
  // The list goes in at the cursor's row; subtracting the header row gives the index of its first
  // sequence.
  const int32_t at = grid->Row() - grid->FixedRows();
  grid->InsertSequenceList(list);
  EXPECT_EQ(grid->GetNoOfSeqs(), 7);
  // Names are settled from the last sequence to the first. With s1 taken by the grid, the last
  // gets s1(2), the middle one s1(3) and the first s1(4).
  EXPECT_EQ(grid->GetSequence(at)->SeqName, "s1(4)");  // the list's first, named last
  EXPECT_EQ(grid->GetSequence(at + 2)->SeqName, "s1(2)");
  // The three inserted rows form one step, so the count falls from 7 straight to 4.
  grid->Undo();
  EXPECT_EQ(grid->GetNoOfSeqs(), 4);
}

TEST(AlignGrid, NamesAreCleanedAndMadeUnique) {
  auto grid = MakeGrid({"A"});
  // Forbidden characters are dropped, an empty name gets a default, and a name already in the grid
  // gets a number. The 1030 letters are cut to 1021 plus three dots, 1024 characters in total.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"#abc", "abc"},
      {"a[b", "ab"},
      {"", "Sequence 1"},
      {"s1", "s1(2)"},
      {std::string(1030, 'a'), std::string(1021, 'a') + "..."}};
  for (const auto& [in, out] : cases) {
    TSequence seq;
    seq.SeqName = in;
    grid->FilterSeqName(seq);
    EXPECT_EQ(seq.SeqName, out) << in.substr(0, 10);
  }
  int32_t bad = 0;
  EXPECT_EQ(grid->ApplyEditedName(0, "x[y", false, bad), "A forbidden character '[' is found.");
  // The position counts from 1: the bracket is the second character of "x[y".
  EXPECT_EQ(bad, 2);
  // An unnamed sequence gets the default name "Sequence 1", which the next check uses as the name
  // already taken. The trailing space typed there does not make the name a different one.
  grid->AppendSequence(std::make_unique<TSequence>());
  EXPECT_EQ(grid->ApplyEditedName(0, "Sequence 1 ", false, bad),
            "The sequence name already exists. An unique name is required.");
  EXPECT_EQ(grid->ApplyEditedName(0, "new", false, bad), "");
  EXPECT_EQ(grid->GetSequence(0)->SeqName, "new");
  grid->Undo();
  EXPECT_EQ(grid->GetSequence(0)->SeqName, "s1");
}

// A list given whole (a session, a split of the grid) numbers a repeated
// name as a FASTA file read for the grid and every data reader do.
TEST(AlignGrid, AListGivenWholeNumbersRepeatedNamesAsTheReadersDo) {
  TSequenceList list;
  for (const char* name : {"dup", "x", "dup"}) {
    auto seq = std::make_unique<TSequence>();
    seq->SeqName = name;
    seq->RawData = "ACGT";
    list.Add(std::move(seq));
  }
  TAlignGrid grid;
  grid.ColList().Add("Species/Abbrv");
  grid.SetSeqData(list);
  grid.WaitForHeader();
  ASSERT_EQ(grid.GetNoOfSeqs(), 3);
  // The last of the repeated names keeps its text and the earlier one is numbered, the same
  // last-to-first order as when a list is inserted.
  EXPECT_EQ(grid.GetSequence(0)->SeqName, "dup(2)");
  EXPECT_EQ(grid.GetSequence(1)->SeqName, "x");
  EXPECT_EQ(grid.GetSequence(2)->SeqName, "dup");
}

TEST(AlignGrid, SortByNameAndUndoInOneStep) {
  auto grid = MakeGrid({"A", "C", "G"});
  grid->ReplaceTaxaNames({"b", "A", "c"});
  grid->SortByName(soAscending);
  EXPECT_EQ(grid->GetSequence(0)->SeqName, "A");
  EXPECT_EQ(grid->GetSequence(1)->SeqName, "b");
  EXPECT_EQ(grid->GetSequence(2)->SeqName, "c");
  grid->SortByName(soDescending);
  EXPECT_EQ(grid->GetSequence(0)->SeqName, "c");
  EXPECT_EQ(grid->GetSequence(2)->SeqName, "A");
  // Takes back the descending sort alone, so the order is again that of the ascending sort, with A
  // first.
  grid->Undo();
  EXPECT_EQ(grid->GetSequence(0)->SeqName, "A");
}

TEST(AlignGrid, RowMovesAndBlankRows) {
  auto grid = MakeGrid({"A", "C", "G"});
  grid->SelectSequenceAt(2);
  grid->MoveSequenceUp();
  EXPECT_EQ(Texts(*grid), (std::vector<std::string>{"A", "G", "C"}));
  // The selection moves along with the sequence, now in grid row 2. MoveSequenceDown can thus move
  // the same one back without selecting it again.
  EXPECT_EQ(grid->Selection().Top, 2);
  grid->MoveSequenceDown();
  EXPECT_EQ(Texts(*grid), (std::vector<std::string>{"A", "C", "G"}));
  grid->Undo();
  grid->Undo();
  EXPECT_EQ(Texts(*grid), (std::vector<std::string>{"A", "C", "G"}));
  // The numbers are grid rows including the header, so 1 to 3 takes the first sequence to the last
  // place and the others move up.
  grid->ColRowMoved(false, 1, 3);
  EXPECT_EQ(Texts(*grid), (std::vector<std::string>{"C", "G", "A"}));
  grid->Undo();
  EXPECT_EQ(Texts(*grid), (std::vector<std::string>{"A", "C", "G"}));
  // With a fixed order the same call must leave the rows as they are.
  grid->FixedOrder = true;
  grid->ColRowMoved(false, 1, 3);
  EXPECT_EQ(Texts(*grid), (std::vector<std::string>{"A", "C", "G"}));

  grid->SetCursor(grid->FixedCols(), 1);
  // The blank row goes below the cursor's row, and the cursor follows it to grid row 2. Its
  // default name carries the new number of rows, 3 + 1 = 4.
  grid->InsertBlankSequence();
  EXPECT_EQ(grid->GetNoOfSeqs(), 4);
  EXPECT_EQ(grid->GetSequence(1)->SeqName, "Sequence 4");
  EXPECT_EQ(grid->Row(), 2);
  grid->AppendBlankSequence();
  EXPECT_EQ(grid->GetSequence(4)->SeqName, "Sequence 5");
  grid->Undo();
  grid->Undo();
  EXPECT_EQ(grid->GetNoOfSeqs(), 3);
  grid->WaitForHeader();
}

TEST(AlignGrid, FindMarkAndUnmarkAll) {
  auto grid = MakeGrid({"ACGTACGT", "ACGT"});
  // With four columns in view, site 7 cannot be seen from site 1, so FindMark must scroll as well
  // as move the cursor. The two LeftCol checks say that the cursor column lies inside the view.
  grid->VisibleColCount = 4;
  grid->MarkSiteAt(0, 7);
  grid->SetCursor(grid->SiteIndexToColumn(1), 1);
  EXPECT_TRUE(grid->FindMark());
  EXPECT_EQ(grid->Col(), grid->SiteIndexToColumn(7));
  EXPECT_LE(grid->LeftCol(), grid->Col());
  EXPECT_GT(grid->LeftCol() + grid->VisibleColCount, grid->Col());
  grid->SetCursor(grid->SiteIndexToColumn(1), 2);
  // The search stays in the cursor's row: the first row has a mark, but this one has none.
  EXPECT_FALSE(grid->FindMark());
  grid->MarkSiteAt(1, 2);
  // The cursor is in the second row, yet the marks of both rows go, and one Undo returns both.
  grid->UnmarkSite();
  EXPECT_FALSE(grid->Marked());
  grid->Undo();
  EXPECT_EQ(grid->GetSequence(0)->MarkedSite, 7);
  EXPECT_EQ(grid->GetSequence(1)->MarkedSite, 2);
}

TEST(AlignGrid, ConservedLevelRoundsHalvesToEven) {
  auto grid = MakeGrid({"A", "A", "C", "G"});
  grid->ConservedLevel = 50;
  grid->UpdateConsensusSequence();
  // Half of four rows is 2 and A occurs twice. Asking with a lower case letter gives the same
  // answer.
  EXPECT_TRUE(grid->IsConsensusBase('a', 0));
  auto three = MakeGrid({"A", "C", "G"});
  // Half of three rows is 1.5, which rounds to 2, and no base occurs twice.
  three->ConservedLevel = 50;
  three->UpdateConsensusSequence();
  EXPECT_FALSE(three->IsConsensusBase('A', 0));
  // Shown counts follow the edits.
  three->ShowConservedSites = true;
  // 60 % of three rows is 1.8, again 2 rows, so A needs one more occurrence.
  three->ConservedLevel = 60;
  three->Invalidate();
  EXPECT_FALSE(three->IsConsensusBase('A', 0));
  three->SetCursor(three->SiteIndexToColumn(1), 2);
  three->ClearSelection();
  three->Delete();
  // Replaces the deleted C, so A now stands in two of three rows. UpdateConsensusSequence is not
  // called here: the counts have to follow the edits by themselves.
  three->TypeChar('A');
  EXPECT_EQ(three->RowText(1), "A");
  EXPECT_TRUE(three->IsConsensusBase('A', 0));
  three->WaitForHeader();
}

TEST(AlignGrid, AlignMarkedSitesBringsMarksToOneColumn) {
  auto grid = MakeGrid({"AC-GT", "ACCCGT", "GT"});
  grid->MarkSiteAt(0, 4);  // G after a gap: can reach site 3
  grid->MarkSiteAt(1, 5);  // G
  // The G of the second row has no gap in front and cannot move left, so the common column is 5.
  // The first row gets one more gap before its G, and its mark goes from 4 to 5. The unmarked
  // third row takes no part.
  grid->AlignMakedSites();
  EXPECT_EQ(grid->RowText(0), "AC--GT");
  EXPECT_EQ(grid->RowText(1), "ACCCGT");
  EXPECT_EQ(grid->GetSequence(0)->MarkedSite, 5);
  grid->Undo();
  EXPECT_EQ(grid->RowText(0), "AC-GT");
  grid->WaitForHeader();
  EXPECT_EQ(grid->HeaderString().size(), 6u);
}

TEST(AlignGrid, MarkSiteTogglesResiduesOnly) {
  auto grid = MakeGrid({"ACG", "A-G"});
  grid->SetCursor(grid->SiteIndexToColumn(2), 1);
  // The selection covers site 2 of both rows, a C and a gap. The C gets the mark and the gap is
  // passed over.
  grid->SetSelection({grid->SiteIndexToColumn(2), 1, grid->SiteIndexToColumn(2), 2});
  grid->MarkSite();
  EXPECT_EQ(grid->GetSequence(0)->MarkedSite, 2);
  EXPECT_EQ(grid->GetSequence(1)->MarkedSite, 0);
  EXPECT_TRUE(grid->Marked());
  grid->Undo();
  EXPECT_FALSE(grid->Marked());
}

TEST(AlignGridTranslation, TranslatesAndMapsGapsBack) {
  auto grid = MakeGrid({"ATGGCC-TTA--", "ATG---", "ATGGCCTTAC"});
  // Codons are read by column with the gaps in place: ATG GCC -TT A-- gives M, A and two unknowns,
  // a codon of three gaps gives one gap, and the single C left at the end of the third row gives
  // no residue.
  grid->Translate();
  EXPECT_EQ(Texts(*grid), (std::vector<std::string>{"MA??", "M-", "MAL"}));
  EXPECT_FALSE(grid->GetIsDNA());
  // The bases have to come back exactly, including the gaps inside codons and the left-over C,
  // neither of which can be told from the protein text.
  grid->Untranslate();
  EXPECT_EQ(Texts(*grid), (std::vector<std::string>{"ATGGCC-TTA--", "ATG---", "ATGGCCTTAC"}));

  auto ma = MakeGrid({"ATGGCC"});
  ma->Translate();
  {
    TAlignGrid& g = *ma;
    g.SetCursor(g.SiteIndexToColumn(1), 1);
    g.ClearSelection();
  }
  // An aligner's result: a gap between M and A.
  TSequenceList aligned;
  ma->GetSeqData(aligned);
  ASSERT_EQ(aligned.GetItems(0)->RawData, "MA");
}

TEST(AlignGridTranslation, AlignedProteinGoesBackOntoTheCodons) {
  auto data = MakeGrid({"ATGGCCTTA", "ATGTTA"});
  TAlignGrid protein;
  std::string message;
  ASSERT_TRUE(TranslateIntoGrid(*data, protein, false, false, message));
  // An aligner puts a gap into the second row: ML- .. M-L.
  protein.SelectAll();
  protein.Replace({"MAL", "M-L"});
  // A gap in the protein becomes three gaps in the nucleotides, so M-L gives ATG---TTA. The
  // protein grid is emptied by this, and the data grid records one undo step.
  UntranslateIntoGrid(protein, *data, false);
  EXPECT_TRUE(protein.Empty());
  EXPECT_EQ(Texts(*data), (std::vector<std::string>{"ATGGCCTTA", "ATG---TTA"}));
  data->Undo();
  EXPECT_EQ(Texts(*data), (std::vector<std::string>{"ATGGCCTTA", "ATGTTA"}));
  data->WaitForHeader();
}

// A mark stays on its base: on its codon in the translation, and after the
// aligner moved the residues, on the base where it landed; one undo takes
// the marks back with the rows.
TEST(AlignGridTranslation, MarksStayOnTheirBasesThroughTranslationAndBack) {
  auto data = MakeGrid({"ATGGCCTTA", "ATGTTA", "ATGGCCTTAC"});
  data->MarkSiteAt(0, 5);   // the C of GCC, codon 2
  data->MarkSiteAt(1, 4);   // the T of TTA, codon 2
  data->MarkSiteAt(2, 10);  // the rest after the last codon
  TAlignGrid protein;
  std::string message;
  ASSERT_TRUE(TranslateIntoGrid(*data, protein, false, false, message));
  // Sites 5 and 4 both fall into codon 2 (sites 4 to 6). Site 10 lies behind the last full codon
  // of its row and has no residue to carry a mark.
  EXPECT_EQ(protein.GetSequence(0)->MarkedSite, 2);
  EXPECT_EQ(protein.GetSequence(1)->MarkedSite, 2);
  EXPECT_EQ(protein.GetSequence(2)->MarkedSite, 0);
  protein.SelectAll();
  protein.Replace({"MAL", "M-L", "MAL"});
  UntranslateIntoGrid(protein, *data, false);
  EXPECT_EQ(Texts(*data), (std::vector<std::string>{"ATGGCCTTA", "ATG---TTA", "ATGGCCTTAC"}));
  // The residue did not move, and the mark returns to the second base of its codon, not to the
  // codon's start.
  EXPECT_EQ(data->GetSequence(0)->MarkedSite, 5);
  // The codon TTA moved from sites 4 to 6 to sites 7 to 9, so a mark on its first base goes from 4
  // to 7.
  EXPECT_EQ(data->GetSequence(1)->MarkedSite, 7);
  // This mark had no counterpart in the protein and still has to survive the way back.
  EXPECT_EQ(data->GetSequence(2)->MarkedSite, 10);
  data->Undo();
  EXPECT_EQ(Texts(*data), (std::vector<std::string>{"ATGGCCTTA", "ATGTTA", "ATGGCCTTAC"}));
  EXPECT_EQ(data->GetSequence(1)->MarkedSite, 4);
  EXPECT_EQ(data->GetSequence(0)->MarkedSite, 5);
  // One step held both rows and marks, and the three MarkSiteAt calls before it left no records of
  // their own.
  EXPECT_FALSE(data->UndoEnabled());

  // Only a segment: the copy's marks count from the segment's first site.
  data->MarkSiteAt(0, 5);
  // Sites 4 to 9 are GCC TTA, hence AL. The mark at site 5 is the second site of the segment and
  // so falls into its first codon.
  data->SelectBlock(4, 0, 9, 0);
  ASSERT_TRUE(TranslateIntoGrid(*data, protein, true, false, message));
  EXPECT_EQ(protein.RowText(0), "AL");
  EXPECT_EQ(protein.GetSequence(0)->MarkedSite, 1);
  data->WaitForHeader();
}

TEST(AlignGridTranslation, StopBeforeTheLastResidueIsReported) {
  // Site 0 in the table means nothing to report: a stop as the last residue is accepted, an
  // earlier one is given by its 1-based site.
  const std::vector<std::pair<std::string, int32_t>> cases = {{"MK*LA", 3}, {"MKL*A", 4}, {"MKLA*", 0}, {"MKLA", 0}};
  for (const auto& [row, site] : cases) {
    auto grid = MakeGrid({row}, false);
    int32_t r = -1, s = 0;
    const bool clean = FindStopCodon(*grid, r, s);
    EXPECT_EQ(clean, site == 0) << row;
    if (site) {
      EXPECT_EQ(s, site) << row;
    }
  }
}

TEST(AlignGridTranslation, FewerThanThreeSitesAreRefusedWithAMessage) {
  auto data = MakeGrid({"ATGGCC", "ATGGCC"});
  TAlignGrid protein;
  // Two sites cannot hold a codon. The call must refuse with a message and leave the protein grid
  // empty; the same grid is then used for the six sites that do translate.
  Block(*data, 1, 0, 2, 1);
  std::string message;
  EXPECT_FALSE(TranslateIntoGrid(*data, protein, true, false, message));
  EXPECT_EQ(message, MsgTranslateTooFewSites);
  EXPECT_TRUE(protein.Empty());
  Block(*data, 1, 0, 6, 1);
  EXPECT_TRUE(TranslateIntoGrid(*data, protein, true, false, message));
  EXPECT_EQ(protein.RowText(0), "MA");
  EXPECT_FALSE(protein.EditEnabled);
}

}  // namespace
}  // namespace zova
