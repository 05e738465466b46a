// The explorer's aligning steps without the window: gaps taken out before a
// codon run, the cursor kept on its residue over a run of everything, and
// the usage record of a run.
#include "alignment/explorer_aligning.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "alignment/align_grid_wait.h"
#include "common/errors.h"
#include "data/sequence.h"
#include "data/sequence_list.h"

namespace zova {
namespace {

std::unique_ptr<TAlignGrid> MakeGrid(const std::vector<std::string>& Rows, bool Coding) {
  auto grid = std::make_unique<TAlignGrid>();
  grid->ColList().Add("Species/Abbrv");
  TSequenceList list;
  for (size_t i = 0; i < Rows.size(); ++i) {
    auto seq = std::make_unique<TSequence>();
    seq->SeqName = "s" + std::to_string(i + 1);
    seq->RawData = Rows[i];
    list.Add(std::move(seq));
  }
  list.IsDNA = true;
  list.IsProteinCoding = Coding;
  grid->SetSeqData(list);
  grid->WaitForHeader();
  return grid;
}

std::vector<std::string> Texts(const TAlignGrid& Grid) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < Grid.GetNoOfSeqs(); ++i) out.push_back(Grid.RowText(i));
  return out;
}

TEST(RemoveGapsForCodons, WholeCodonsPaddedThenTheRemaindersAsOneUndoStep) {
  struct TCase {
    std::vector<std::string> Rows;
    std::vector<std::string> After;
    int32_t SelectedSites;  // from the block's left column
  };
  const TCase cases[] = {
      // Two whole rows: the codons close up; the selection reaches 6 + 1 - 0
      // columns past the left one, which the grid of 6 sites ends at site 6.
      {{"ATG---AAA", "ATGAAA"}, {"ATGAAA", "ATGAAA"}, 6},
      // Rows of 7 and 5 bases: codons padded to 7, then remainders of 1 and 2
      // padded to 2; the selection ends at 7 - 2 columns past the left one.
      {{"AT-GAAAC", "ATG-A-A"}, {"ATGAAA-C-", "ATG----AA"}, 6},
  };
  for (const TCase& c : cases) {
    auto grid = MakeGrid(c.Rows, true);
    grid->SelectAll();
    const std::vector<std::string> before = Texts(*grid);
    ASSERT_TRUE(RemoveGapsForCodons(*grid));
    EXPECT_EQ(Texts(*grid), c.After);
    int32_t first = 0, last = 0;
    grid->GetRangeOfSelectedSites(first, last);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last - first + 1, c.SelectedSites);
    grid->Undo();
    EXPECT_EQ(Texts(*grid), before);
  }
  // A row of gaps only is named before anything changes; non-coding rows
  // are left alone.
  auto gaps = MakeGrid({"ATGAAA", "------"}, true);
  gaps->SelectAll();
  try {
    RemoveGapsForCodons(*gaps);
    ADD_FAILURE() << "a row of gaps was accepted";
  } catch (const EZovaError& e) {
    EXPECT_EQ(std::string(e.what()), "Could not remove gaps.  Sequence #2 contains only gaps.");
  }
  EXPECT_EQ(Texts(*gaps), (std::vector<std::string>{"ATGAAA", "------"}));
  auto plain = MakeGrid({"ATG---AAA", "ATGAAA"}, false);
  plain->SelectAll();
  EXPECT_FALSE(RemoveGapsForCodons(*plain));
  EXPECT_EQ(Texts(*plain)[0], "ATG---AAA");
}

TEST(AlignCursorMemory, TheCursorStaysOnItsResidueAcrossARunOfEverything) {
  auto grid = MakeGrid({"AC-GTACGT", "ACGGTACGT"}, false);
  grid->VisibleColCount = 3;  // a narrow window, so it scrolls
  // Row 1 (grid row 1), site 5 ('T', the fourth base after one gap).
  grid->SetCursor(grid->SiteIndexToColumn(5), 1);
  grid->ClearSelection();
  grid->SetLeftCol(grid->SiteIndexToColumn(2));
  const TAlignCursorMemory m = RememberAlignCursor(*grid);
  EXPECT_EQ(m.Row, 1);
  EXPECT_EQ(m.BasesBefore, 4);
  EXPECT_EQ(m.GapsBefore, 1);
  // The run inserts two gaps before the residue.
  grid->SelectAll();
  PutAlignedBlock(*grid, {"A--C-GTACGT", "ACGG--TACGT"});
  grid->ClearSelection();
  RestoreAlignCursor(*grid, m);
  EXPECT_EQ(grid->Col(), grid->SiteIndexToColumn(7));
  EXPECT_EQ(grid->RowText(0)[6], 'T');
  EXPECT_EQ(grid->Row(), 1);
  // The same distance from the left edge: 3 columns before, 3 columns now.
  EXPECT_EQ(grid->Col() - grid->LeftCol(), grid->SiteIndexToColumn(5) - grid->SiteIndexToColumn(2));
  // With a selection nothing is remembered.
  grid->SelectAll();
  EXPECT_EQ(RememberAlignCursor(*grid).Row, 0);
}

// A view that showed the first site still shows it after the run, gaps
// the run put before the cursor's residue included, while the residue is in
// view; a residue pushed out of the window is followed as before.
TEST(AlignCursorMemory, AViewAtTheStartStaysThere) {
  const struct {
    const char* Name;
    std::vector<std::string> Aligned;
    int32_t LeftSite;  // first site in view after the run
  } cases[] = {
      {"one gap before the residue", {"-ACGTACGT", "AACGTACGT"}, 1},
      {"the residue pushed out of a 3-column view", {"----ACGTACGT", "AAAAACGTACGT"}, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto grid = MakeGrid({"ACGTACGT", c.Aligned[1]}, false);
    grid->VisibleColCount = 3;
    grid->SetCursor(grid->SiteIndexToColumn(1), 1);
    grid->ClearSelection();
    grid->SetLeftCol(grid->FixedCols());
    const TAlignCursorMemory m = RememberAlignCursor(*grid);
    grid->SelectAll();
    PutAlignedBlock(*grid, c.Aligned);
    grid->ClearSelection();
    RestoreAlignCursor(*grid, m);
    EXPECT_EQ(grid->RowText(0)[static_cast<size_t>(grid->Col() - grid->FixedCols())], 'A');
    EXPECT_EQ(grid->LeftCol(), grid->SiteIndexToColumn(c.LeftSite));
  }
}

TEST(AlignUsageRecord, GeneralInfoOfTheGridAndTheAlignersSettings) {
  auto grid = MakeGrid({"ACGT", "ACGTAC", "AC"}, false);
  nlohmann::ordered_json settings;
  settings["maxiters"] = "16";
  const auto record = nlohmann::ordered_json::parse(ExplorerAlignUsageJson("dna", *grid, settings));
  std::vector<std::string> keys;
  for (const auto& [k, v] : record.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"[Technical Info]", "[General Info]", "[Analysis Settings]"}));
  EXPECT_EQ(record["[General Info]"]["Data Type"], "dna");
  EXPECT_EQ(record["[General Info]"]["No. of Taxa"], 3);
  EXPECT_EQ(record["[General Info]"]["No. of Sites"], 6);
  EXPECT_EQ(record["[Analysis Settings]"]["maxiters"], "16");
  EXPECT_EQ(MuscleUsageDataType(snCodingDna), "translated codons");
  EXPECT_EQ(MuscleUsageDataType(snProtein), "amino acid");
  EXPECT_THROW(MuscleUsageDataType(snTree), EZovaError);
  // The sink gets the record; a failing sink never reaches the caller.
  std::string sent;
  SetAlignUsageSink([&](const std::string& Json) { sent = Json; });
  SendAlignUsageRecord("{}");
  EXPECT_EQ(sent, "{}");
  SetAlignUsageSink([](const std::string&) { throw EZovaError("offline"); });
  EXPECT_NO_THROW(SendAlignUsageRecord("{}"));
  SetAlignUsageSink({});
}

}  // namespace
}  // namespace zova
