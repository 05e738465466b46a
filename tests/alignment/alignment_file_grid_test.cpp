#include "alignment/alignment_file_grid.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "alignment/align_grid.h"
#include "alignment_files_test_support.h"
#include "common/errors.h"
#include "independent_readers.h"
#include "platform/recording_dialogs.h"

namespace zova {
namespace {

using test::AlignFixture;
using test::ReadFileBytes;
using test::WriteScratchFile;

std::unique_ptr<TAlignGrid> GridOf(std::initializer_list<test::TAlignRow> Rows, bool IsDNA = true) {
  auto grid = std::make_unique<TAlignGrid>();
  grid->ColList().Add("Species/Abbrv");
  auto list = test::MakeRows(Rows, IsDNA);
  grid->SetSeqData(*list);
  grid->WaitForHeader();
  return grid;
}

// A grid saved as a session and restored into another grid comes back with
// its rows, annotations, switches, scroll position and selection; saving the
// restored grid gives the same bytes.
TEST(AlignFileGrid, SessionRoundTripThroughTheGrid) {
  test::TTempDir dir;
  auto grid = GridOf({{"Homo sapiens", "ACGTACGTAC", "isolate 5"}, {"Pan", "ACGTTCG"}, {"Mus", "AC-TACGTAA"}});
  grid->GetSequence(0)->Accession = "NM_000546.6";
  grid->GetSequence(1)->MarkedSite = 4;
  grid->SetTitle("Apes");
  grid->SetSearchBox("ACG");
  grid->HighlightSearchBox = true;
  grid->ForceAlignment = true;
  grid->ShowConservedSites = true;
  grid->ConservedLevel = 70;
  grid->SetSelection({2, 1, 5, 2});
  grid->InsertBasesAt(2, 3, "G");
  ASSERT_TRUE(grid->Modified());
  TClustalSessionSettings clustal;
  clustal.ProteinMatrix = TProteinMatrix::pam;
  TAlignGridSessionState state = GridSessionState(*grid);
  state.FontName = "Courier";
  SaveGridSession(*grid, dir / "a.zas", state, clustal);
  EXPECT_FALSE(grid->Modified());

  TAlignSessionContent content;
  ASSERT_EQ(ReadAlignmentSession(dir / "a.zas", content), TAlignSessionReadResult::Read);
  EXPECT_EQ(content.ClustalW, clustal);
  EXPECT_EQ(content.Grid.FontName, "Courier");
  TAlignGrid other;
  other.ColList().Add("Species/Abbrv");
  ApplySessionToGrid(other, content);
  other.WaitForHeader();
  ASSERT_EQ(other.GetNoOfSeqs(), 3);
  EXPECT_EQ(other.GetTitle(), "Apes");
  EXPECT_EQ(other.RowText(2), grid->RowText(2));
  EXPECT_EQ(other.GetSequence(0)->SeqInfo, "isolate 5");
  EXPECT_EQ(other.GetSequence(0)->Accession, "NM_000546.6");
  EXPECT_EQ(other.GetSequence(1)->MarkedSite, 4);
  EXPECT_EQ(other.SearchBox(), "ACG");
  EXPECT_TRUE(other.HighlightSearchBox);
  EXPECT_EQ(other.ConservedLevel, 70);
  EXPECT_EQ(other.Selection(), grid->Selection());
  EXPECT_FALSE(other.Modified());
  TAlignGridSessionState again = GridSessionState(other);
  again.FontName = "Courier";
  SaveGridSession(other, dir / "b.zas", again, content.ClustalW);
  EXPECT_TRUE(ReadFileBytes(dir / "a.zas") == ReadFileBytes(dir / "b.zas"));
}

// A session written elsewhere may hold names the grid refuses or the same
// name twice: they are cleaned and made unique, as in every other load.
TEST(AlignFileGrid, SessionNamesObeyTheGridsRules) {
  test::TTempDir dir;
  auto rows = test::MakeRows({{"a", "ACGT"}, {"a", "ACGA"}, {"", "ACGG"}, {"b;#c", "ACGC"}});
  SaveAlignmentSession(dir / "n.zas", {}, TAlignExportRows::FromList(*rows).Rows, {});
  TAlignSessionContent content;
  ASSERT_EQ(ReadAlignmentSession(dir / "n.zas", content), TAlignSessionReadResult::Read);
  TAlignGrid grid;
  grid.ColList().Add("Species/Abbrv");
  ApplySessionToGrid(grid, content);
  grid.WaitForHeader();
  ASSERT_EQ(grid.GetNoOfSeqs(), 4);
  std::set<std::string> names;
  for (int32_t i = 0; i < 4; ++i) {
    const std::string& name = grid.GetSequence(i)->SeqName;
    EXPECT_FALSE(name.empty());
    EXPECT_EQ(TAlignGrid::CheckZovaSeqName(name), 0) << name;
    names.insert(name);
  }
  EXPECT_EQ(names.size(), 4u);
  // The repeated name is numbered as every reader numbers it.
  EXPECT_EQ(grid.GetSequence(0)->SeqName, "a(2)");
  EXPECT_EQ(grid.GetSequence(1)->SeqName, "a");
}

// An export is a copy: the session's unsaved work stays unsaved, so the
// next file or the close still asks about it.
TEST(AlignFileGrid, ExportsLeaveTheUnsavedWorkUnsaved) {
  test::TTempDir dir;
  auto grid = GridOf({{"a", "ACGT"}, {"b", "AC"}});
  grid->InsertBasesAt(0, 1, "T");
  ASSERT_TRUE(grid->Modified());
  EXPECT_THROW(SaveGridToFastaFile(*grid, dir / "missing/a.fas"), EFileError);
  EXPECT_TRUE(grid->Modified());
  grid->ForceAlignment = true;
  EXPECT_TRUE(SaveGridToFastaFile(*grid, dir / "a.fas"));
  EXPECT_EQ(ReadFileBytes(dir / "a.fas"), ">a\nTACGT\n>b\nAC---\n");
  EXPECT_TRUE(SaveGridToPaupFile(*grid, dir / "a.nexus"));
  EXPECT_TRUE(SaveGridToZovaFile(*grid, dir / "a.zov"));
  EXPECT_TRUE(grid->Modified());
  SaveGridSession(*grid, dir / "a.zas", GridSessionState(*grid), TClustalSessionSettings{});
  EXPECT_FALSE(grid->Modified());
}

TEST(AlignFileGrid, FilesInsertedByTheirContent) {
  TScopedRecordingDialogs dialogs;
  test::TTempDir dir;
  auto grid = GridOf({{"a", "ACGT"}});
  // Named .txt, but a trace: read as one.
  const std::string abif = WriteScratchFile(dir, "renamed.txt", ReadFileBytes(AlignFixture("trace.ab1")));
  EXPECT_TRUE(InsertFileIntoGrid(*grid, abif));
  EXPECT_TRUE(InsertFileIntoGrid(*grid, AlignFixture("trace.scf")));
  EXPECT_TRUE(InsertFileIntoGrid(*grid, WriteScratchFile(dir, "two.fas", ">x\nAC-GT\n>y\nACCGT\n")));
  EXPECT_TRUE(InsertFileIntoGrid(*grid, WriteScratchFile(dir, "plain.seq", "ACG TT\n")));
  std::vector<std::string> names;
  for (int32_t i = 0; i < grid->GetNoOfSeqs(); ++i) names.push_back(grid->GetSequence(i)->SeqName);
  EXPECT_THAT(names, ::testing::UnorderedElementsAre("a", "Sample 7", "trace", "x", "y", "plain"));
  EXPECT_TRUE(dialogs.Shown().empty());
  // A trace into protein data asks first; Cancel inserts nothing.
  auto protein = GridOf({{"p", "MKLV"}}, false);
  dialogs.PushReply(mrCancel);
  EXPECT_FALSE(InsertFileIntoGrid(*protein, AlignFixture("trace.ab1")));
  EXPECT_EQ(protein->GetNoOfSeqs(), 1);
  EXPECT_EQ(dialogs.Shown().back().Msg, "You are inserting DNA data in protein data.");
  // Damaged traces are refused with the reason; the grid keeps its rows.
  std::string bad = ReadFileBytes(AlignFixture("trace.scf"));
  bad[4] = '\x7f';
  EXPECT_THROW(InsertFileIntoGrid(*grid, WriteScratchFile(dir, "bad.scf", bad)), EZovaError);
  EXPECT_EQ(grid->GetNoOfSeqs(), 6);
}

TEST(AlignFileGrid, FastaInPlaceOfTheRows) {
  test::TTempDir dir;
  auto grid = GridOf({{"a", "ACGT"}});
  EXPECT_FALSE(LoadGridFromFastaFile(*grid, WriteScratchFile(dir, "none.fas", "no records here\n")));
  EXPECT_EQ(grid->GetNoOfSeqs(), 1);
  EXPECT_TRUE(LoadGridFromFastaFile(*grid, WriteScratchFile(dir, "two.fas", ">x\r\nAC-GT\r\n>y\r\nACCGT\r\n")));
  ASSERT_EQ(grid->GetNoOfSeqs(), 2);
  EXPECT_EQ(grid->RowText(0), "AC-GT");
}

}  // namespace
}  // namespace zova
