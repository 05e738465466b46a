// The grid's clipboard text: rows, FASTA and blocks, with the questions asked.

#include <gtest/gtest.h>

#include "alignment/align_grid.h"
#include "platform/recording_dialogs.h"

namespace zova {
namespace {

// Checks clipboard text in both directions: a selection turned into text, that text pasted into a
// grid, and FASTA lines parsed into a sequence list. Each test takes its rows from one helper,
// which numbers name, info and id from 1 so that expected strings can be written out in full.
// Selections are left, top, right, bottom in grid coordinates, where row 1 is the first sequence,
// while RowText and GetSequence count from 0.
std::unique_ptr<TAlignGrid> ClipGrid(const std::vector<std::string>& Texts) {
  auto grid = std::make_unique<TAlignGrid>();
  grid->ColList().Add("Species/Abbrv");
  TSequenceList list;
  for (size_t i = 0; i < Texts.size(); ++i) {
    auto seq = std::make_unique<TSequence>();
    seq->SeqName = "s" + std::to_string(i + 1);
    seq->SeqInfo = "info " + std::to_string(i + 1);
    seq->UId = "id" + std::to_string(i + 1);
    seq->RawData = Texts[i];
    list.Add(std::move(seq));
  }
  grid->SetSeqData(list);
  grid->WaitForHeader();
  return grid;
}

TEST(AlignClipboard, CopiedRowsPasteIntoAnEmptyGrid) {
  auto grid = ClipGrid({"ACGT", "AC-T", "GGGG"});
  // Spanning column 0 to the last column selects whole sequences, so the copy carries name, info
  // and id; a block of sites copies bare characters.
  grid->SetSelection({0, 1, grid->ColCount() - 1, 2});
  ASSERT_TRUE(grid->SequenceSelected());
  const std::string text = grid->CopyText();
  EXPECT_EQ(text, "#s1\ninfo 1\nid1\n1\nACGT\n#s2\ninfo 2\nid2\n1\nAC-T");
  TAlignGrid empty;
  empty.ColList().Add("Species/Abbrv");
  ASSERT_TRUE(empty.PasteEnabled(text));
  EXPECT_FALSE(empty.PasteEnabled("ACGT"));  // an empty grid takes rows only
  empty.PasteText(text);
  ASSERT_EQ(empty.GetNoOfSeqs(), 2);
  EXPECT_EQ(empty.GetSequence(1)->SeqName, "s2");
  EXPECT_EQ(empty.GetSequence(1)->SeqInfo, "info 2");
  EXPECT_EQ(empty.GetSequence(1)->UId, "id2");
  EXPECT_EQ(empty.RowText(1), "AC-T");
  empty.WaitForHeader();
}

TEST(AlignClipboard, BlockCopyAndPasteOverABlockUndoInOneStep) {
  auto grid = ClipGrid({"ACGT", "AC-T"});
  grid->SetCursor(grid->SiteIndexToColumn(2), 1);
  // Sites count from 1, so sites 2 to 3 of ACGT and AC-T give CG and C-.
  grid->SetSelection({grid->SiteIndexToColumn(2), 1, grid->SiteIndexToColumn(3), 2});
  EXPECT_EQ(grid->CopyText(), "CG\nC-");
  grid->PasteText("TT\nAA");
  EXPECT_EQ(grid->RowText(0), "ATTT");
  EXPECT_EQ(grid->RowText(1), "AAAT");
  // A single Undo must restore both rows.
  grid->Undo();
  EXPECT_EQ(grid->RowText(0), "ACGT");
  EXPECT_EQ(grid->RowText(1), "AC-T");
  grid->WaitForHeader();
}

TEST(AlignClipboard, FastaTitlesDataAndRefusedCharacters) {
  auto grid = ClipGrid({"ACGT"});
  TSequenceList list;
  // The name ends at the first space and its underscore becomes a space; the blank line does not
  // end the record, and titles without data add nothing.
  ASSERT_TRUE(grid->ParseFasta({">seq_1 human gene ", "AC GT", "", "TT", ">empty", "", ">x"}, list, false));
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.GetItems(0)->SeqName, "seq 1");
  EXPECT_EQ(list.GetItems(0)->SeqInfo, "human gene");
  EXPECT_EQ(list.GetItems(0)->RawData, "ACGTTT");

  TScopedRecordingDialogs dialogs;
  dialogs.PushReply(mrCancel);
  TSequenceList refused;
  // Cancel at the second record also discards the valid first one.
  EXPECT_FALSE(grid->ParseFasta({">a", "ACGT", ">b", "ACEF"}, refused, true));
  EXPECT_TRUE(refused.IsEmpty());
  ASSERT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_EQ(dialogs.Shown()[0].Msg, "You may insert protein data in DNA data. Continue?");
  // Ignore keeps the record and stops checking.
  dialogs.PushReply(mrIgnore);
  TSequenceList kept;
  EXPECT_TRUE(grid->ParseFasta({">a", "AC!T", ">b", "AC!T"}, kept, true));
  EXPECT_EQ(kept.Count(), 2);
  // The count includes the earlier question, so two bad records raised just one more.
  EXPECT_EQ(dialogs.Shown().size(), 2u);
  EXPECT_EQ(dialogs.Shown()[1].Msg, "Invalid character '!' found. Continue?");
}

TEST(AlignClipboard, EnablingRules) {
  auto grid = ClipGrid({"AC-T", "A"});
  grid->SetCursor(grid->SiteIndexToColumn(3), 1);
  grid->SetSelection({grid->SiteIndexToColumn(3), 1, grid->SiteIndexToColumn(4), 2});
  EXPECT_TRUE(grid->CopyEnabled());
  EXPECT_TRUE(grid->DelGapEnabled());
  // Row 2 holds one character, so sites 3 to 4 lie past its end and leave nothing to copy.
  grid->SetSelection({grid->SiteIndexToColumn(3), 2, grid->SiteIndexToColumn(4), 2});
  EXPECT_FALSE(grid->CopyEnabled());
  grid->EditEnabled = false;
  EXPECT_FALSE(grid->DeleteEnabled());
  EXPECT_FALSE(grid->PasteEnabled("A"));
}

}  // namespace
}  // namespace zova
