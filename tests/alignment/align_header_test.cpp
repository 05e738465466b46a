// The header row: the three styles by hand-computed cases, and the background
// computation against edits made while it runs.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "alignment/align_grid.h"
#include "alignment/align_header.h"
#include "platform/pumped_main_thread.h"

namespace zova {
namespace {

void Fill(TSequenceList& list, const std::vector<std::string>& Texts, bool IsDNA = true) {
  for (const auto& t : Texts) {
    auto seq = std::make_unique<TSequence>();
    // The count grows with each row added, which gives the distinct names r0, r1 and so on.
    seq->SeqName = "r" + std::to_string(list.Count());
    seq->RawData = t;
    list.Add(std::move(seq));
  }
  list.IsDNA = IsDNA;
}

std::string Header(const std::vector<std::string>& Texts, TFixedRowStyle Style, bool IsDNA = true) {
  TSequenceList list;
  Fill(list, Texts, IsDNA);
  // The text must be as long as the longest row before the call, which writes its sites in place.
  // The blanks make a site that was left out visible in the comparison.
  std::string h(static_cast<size_t>(list.GetMaxNoOfSites()), ' ');
  ComputeHeaderSites(list, IsDNA, Style, 1, list.GetMaxNoOfSites(), h);
  return h;
}

TEST(AlignHeader, StylesByHand) {
  // A site that is not conserved holds a null character, so the expected text needs its length
  // given; without it the literal would end after the third star.
  EXPECT_EQ(Header({"ACGT", "ACGA"}, frConserved), std::string("***\0", 4));
  EXPECT_EQ(Header({"ACGT"}, frConserved), "****");
  // T and A differ at site 4, but the first row ends at site 2, and from there on the site counts
  // as conserved.
  EXPECT_EQ(Header({"AC", "ACGT", "ACGA"}, frConserved), "****");  // beyond row 0: conserved
  EXPECT_EQ(Header({"acg", "ACG"}, frConserved), "***");
  struct Case {
    std::vector<std::string> Column;
    TFixedRowStyle Style;
    bool IsDNA;
    char Expected;
  };
  // Each case is an alignment of one column. In the strict style A with G gives the code R, and a
  // gap beside bases gives N. In the majority style a tie of A and G also gives R, but A wins
  // against R or a single gap, and gaps win when they outnumber the bases. Protein has no such
  // codes, so differing residues give X when strict or tied. U counts as T.
  const std::vector<Case> cases = {
      {{"A", "G"}, frStrictConsensus, true, 'R'},     {{"A", "-", "G"}, frStrictConsensus, true, 'N'},
      {{"-", "-"}, frStrictConsensus, true, '-'},     {{"?", "?"}, frStrictConsensus, true, 'N'},
      {{"L", "L", "I"}, frStrictConsensus, false, 'X'}, {{"L", "L"}, frStrictConsensus, false, 'L'},
      {{"A", "A", "G"}, frMajorityConsensus, true, 'A'}, {{"A", "G"}, frMajorityConsensus, true, 'R'},
      {{"A", "R"}, frMajorityConsensus, true, 'A'},   {{"A", "-"}, frMajorityConsensus, true, 'A'},
      {{"-", "-", "A"}, frMajorityConsensus, true, '-'}, {{"L", "L", "I"}, frMajorityConsensus, false, 'L'},
      {{"L", "I"}, frMajorityConsensus, false, 'X'},  {{"u", "T"}, frStrictConsensus, true, 'T'},
  };
  for (const auto& c : cases) {
    std::string joined;
    for (const auto& s : c.Column) joined += s;
    EXPECT_EQ(Header(c.Column, c.Style, c.IsDNA), std::string(1, c.Expected)) << joined;
  }
}

TEST(AlignHeader, StartSiteLeavesEarlierSitesAlone) {
  TSequenceList list;
  Fill(list, {std::string(50, 'A'), std::string(50, 'C')});
  std::string h(50, 'z');
  // Sites count from 1 and the text from 0, so starting at site 40 leaves the first 39 characters
  // and writes 50 - 40 + 1 = 11. Those differ between A and C, hence the nulls.
  ComputeHeaderSites(list, true, frConserved, 40, 50, h);
  EXPECT_EQ(h.substr(0, 39), std::string(39, 'z'));
  EXPECT_EQ(h.substr(39), std::string(11, '\0'));
}

// The header computed in the background equals a fresh computation of the
// columns as they are, after edits that shift or rewrite columns.
std::string Expected(const TAlignGrid& Grid) {
  // Computes directly from the rows the grid holds now, with nothing taken from its stored header,
  // so a stale or shifted header shows up as a difference.
  std::string h(static_cast<size_t>(Grid.GetMaxNoOfSites()), ' ');
  ComputeHeaderSites(Grid.SeqList(), Grid.GetIsDNA(), Grid.FixedRowStyle, 1, Grid.GetMaxNoOfSites(), h);
  return h;
}

std::unique_ptr<TAlignGrid> Grid(const std::vector<std::string>& Texts) {
  auto grid = std::make_unique<TAlignGrid>();
  grid->ColList().Add("Species/Abbrv");
  TSequenceList list;
  Fill(list, Texts);
  grid->SetSeqData(list);
  grid->WaitForHeader();
  return grid;
}

TEST(AlignHeader, MatchesTheColumnsAfterEdits) {
  // Sites 3 and 4 are gaps in all three rows, so Pack shifts the later columns and shortens the
  // header. The last row is one site shorter than the others.
  const std::vector<std::string> start = {"AC--GTA-", "AG--GTT-", "AC--GAA"};
  const std::vector<std::pair<const char*, std::function<void(TAlignGrid&)>>> edits = {
      {"pack", [](TAlignGrid& g) { g.Pack(); }},
      {"reverse complement", [](TAlignGrid& g) { g.SelectSequenceAt(1), g.ReverseCompliment(); }},
      {"complement selection",
       [](TAlignGrid& g) {
         g.SetSelection({g.SiteIndexToColumn(5), 1, g.SiteIndexToColumn(7), 3});
         g.ComplimentSelection();
       }},
      {"align marks",
       [](TAlignGrid& g) {
         // The marks stand at sites 5 and 2, so the rows have to shift against each other and the
         // columns behind the marks change.
         g.MarkSiteAt(0, 5);
         g.MarkSiteAt(2, 2);
         g.AlignMakedSites();
       }},
      {"delete rows",
       [](TAlignGrid& g) {
         g.SelectSequenceAt(0);
         g.Delete();
       }},
      {"undo", [](TAlignGrid& g) { g.Pack(), g.Undo(); }},
  };
  for (auto style : {frConserved, frStrictConsensus, frMajorityConsensus}) {
    for (const auto& [name, edit] : edits) {
      SCOPED_TRACE(name);
      auto grid = Grid(start);
      grid->FixedRowStyle = style;
      // The style is a plain field here, so the header is asked for again from site 1 and awaited.
      // The edit then starts from a finished header in the new style.
      grid->UpdateHeaderString(1);
      grid->WaitForHeader();
      edit(*grid);
      grid->WaitForHeader();
      EXPECT_EQ(grid->HeaderString(), Expected(*grid));
    }
  }
}

// Edits made while the worker runs over a large alignment: the worker reads
// the rows only under the grid's lock (a ThreadSanitizer build checks that it
// never reads a row being changed or freed), and the header finally describes
// the columns as they are after the last edit.
TEST(AlignHeader, RequestsDuringARunGetTheNewColumns) {
  // Work meant for the main thread is queued here and runs when the test calls Pump. It is
  // installed before the grid exists, so the grid's first header run already uses it.
  TPumpedMainThread pump;
  IMainThread* previous = SetMainThread(&pump);
  std::vector<std::string> texts(300, std::string(4000, 'A'));
  // Each row gets its C in another column (sites 1, 8, 15 and so on), so a shifted or deleted row
  // changes which columns are conserved.
  for (size_t i = 0; i < texts.size(); ++i) texts[i][i * 7 % 4000] = 'C';
  auto grid = Grid(texts);
  for (int k = 0; k < 60; ++k) {
    // The 60 steps delete 20 of the 300 rows, and the row index stays below 60, so the cursor and
    // the selection meet existing rows throughout.
    grid->SetCursor(grid->SiteIndexToColumn(1 + k * 13 % 3000), 1 + k % 300);
    grid->ClearSelection();
    if (k % 3 == 0) {
      grid->TypeChar('G');
    } else if (k % 3 == 1) {
      grid->Delete();
    } else {
      grid->SelectSequenceAt(k % 300);
      grid->Delete();
    }
    // Lets notices of the running computation arrive between two edits, when they may already
    // describe older columns.
    pump.Pump();
  }
  grid->SelectSequenceAt(5);
  grid->ReverseCompliment();
  grid->WaitForHeader();
  // Delivers what is still queued before the header is compared.
  pump.Pump();
  EXPECT_EQ(grid->HeaderString(), Expected(*grid));
  grid.reset();  // destroying a grid whose notice is queued is safe
  // Runs notices that may have outlived the grid they were meant for.
  pump.Pump();
  // The pump is a local object, so the previous main thread has to be back in place before it goes
  // out of scope.
  SetMainThread(previous);
}

TEST(AlignHeader, NothingStartsBeyondTheRowsOrOnAReadOnlyGrid) {
  auto grid = Grid({"ACGT", "ACGA"});
  // The rows end at site 4, so a start at site 10 leaves nothing to compute and no run may begin.
  grid->UpdateHeaderString(10);
  EXPECT_FALSE(grid->HeaderRunning());
  grid->EditEnabled = false;
  grid->UpdateHeaderString(1);
  EXPECT_FALSE(grid->HeaderRunning());
}

}  // namespace
}  // namespace zova
