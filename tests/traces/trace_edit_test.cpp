// Editing a read: selection, deleting, inserting, changing, masks, undo,
// search, keys and the geometry the control paints with.

#include <gtest/gtest.h>

#include "scratch_dir.h"
#include "independent_readers.h"
#include "traces/trace_edit.h"

namespace zova {
namespace {

// Ten bases "ACGTACGTAC", peaks at 5, 15, ..., 95 of 100 samples; scale 1.
TTraceEditState TenBases() {
  // Scores and probabilities differ from base to base, so an undo that puts a value back in the
  // wrong column shows up.
  auto D = std::make_unique<TTraceData>();
  D->SampleName = "read";
  D->SetWidth(100);
  D->SetNoOfBases(10);
  const std::string Letters = "ACGTACGTAC";
  for (int I = 0; I < 10; ++I) {
    D->Bases[I] = Letters[I];
    D->PeakPositions[I] = 5 + 10 * I;
    D->Scores[I] = 100 + I;
    D->Probabilities[1][I] = 0.01 * I;
  }
  // The masks are one-based and exclusive: the bases strictly between them are unmasked, so 0 and
  // 11 leave all ten.
  D->RightMask = 11;
  TTraceEditState S;
  S.SetHorzScale(1.0);
  S.SetData(std::move(D));
  return S;
}

// S must hold a read, since its data is dereferenced here.
std::string Bases(const TTraceEditState& S) { return std::string(S.Data()->Bases.begin(), S.Data()->Bases.end()); }

// The selection is cut to one base before the start moves and grows only afterwards, so the length
// of an earlier selection is not in force while the start is set.
void Select(TTraceEditState& S, int32_t Start, int32_t Length) {
  S.SetSelLength(1);
  S.SetSelStart(Start);
  S.SetSelLength(Length);
}

TEST(TraceEdit, DeletingThreeBasesAndUndoingRestoresAndSelectsThem) {
  TTraceEditState S = TenBases();
  int Changes = 0;
  S.OnChange = [&] { ++Changes; };
  Select(S, 4, 3);
  // Bases 4 to 6 go with their peaks at 45, 55 and 65, and the right mask drops by three, from 11
  // to 8. The three deletions count as one change and one undo step.
  S.DeleteBase();
  EXPECT_EQ(Bases(S), "ACGTTAC");
  EXPECT_EQ(S.Data()->PeakPositions, (std::vector<int32_t>{5, 15, 25, 35, 75, 85, 95}));
  EXPECT_EQ(S.Data()->RightMask, 8);
  EXPECT_FALSE(S.HasSelection());
  EXPECT_TRUE(S.Modified());
  EXPECT_EQ(Changes, 1);

  S.Undo();
  EXPECT_EQ(Bases(S), "ACGTACGTAC");
  EXPECT_EQ(S.Data()->PeakPositions[5], 55);
  EXPECT_EQ(S.Data()->Scores[5], 105);
  EXPECT_DOUBLE_EQ(S.Data()->Probabilities[1][6], 0.06);
  EXPECT_EQ(S.Data()->RightMask, 11);
  EXPECT_EQ(S.SelStart(), 4);
  EXPECT_EQ(S.SelLength(), 3);
  EXPECT_FALSE(S.Modified());  // the undo list is empty again
  EXPECT_EQ(Changes, 1);       // undo raises no change
}

TEST(TraceEdit, TheDeleteKeySelectsTheBaseThatMovesIntoPlace) {
  TTraceEditState S = TenBases();
  Select(S, 9, 1);
  S.KeyDown(TTraceKey::Delete, 0, {});
  EXPECT_EQ(Bases(S), "ACGTACGTA");
  EXPECT_FALSE(S.HasSelection());  // the last base went: nothing to select
  Select(S, 2, 1);
  S.KeyDown(TTraceKey::Delete, 0, {});
  EXPECT_EQ(Bases(S), "ACTACGTA");
  EXPECT_EQ(S.SelStart(), 2);
}

TEST(TraceEdit, LetterKeysInsertAtTheCursorOrChangeTheSelectedBase) {
  TTraceEditState S = TenBases();
  // The cursor is an x position; at scale 1 it equals the sample, so the new base gets its peak at
  // 40.
  S.SetCursor(40);  // between base 3 (x 35) and base 4 (x 45)
  // The case comes from Shift and not from the letter passed: 'A' without Shift goes in as 'a',
  // and 'g' with Shift below becomes 'G'.
  S.KeyDown(TTraceKey::Letter, 'A', {});
  EXPECT_EQ(Bases(S), "ACGTaACGTAC");
  EXPECT_EQ(S.Data()->PeakPositions[4], 40);
  EXPECT_EQ(S.SelStart(), 4);
  EXPECT_EQ(S.Cursor(), -1);
  EXPECT_EQ(S.Data()->RightMask, 12);

  // The insertion left the new base selected, so this letter replaces it instead of inserting
  // another.
  S.KeyDown(TTraceKey::Letter, 'g', {.Shift = true});
  EXPECT_EQ(Bases(S), "ACGTGACGTAC");
  S.KeyDown(TTraceKey::Letter, 'x', {});  // not a base letter
  S.KeyDown(TTraceKey::Letter, 'c', {.Ctrl = true});
  EXPECT_EQ(Bases(S), "ACGTGACGTAC");

  Select(S, 1, 3);
  // With several bases selected a letter edits nothing and adds no undo step: the two undos below
  // take back the change and the insertion.
  S.KeyDown(TTraceKey::Letter, 't', {});
  EXPECT_EQ(Bases(S), "ACGTGACGTAC");  // only shrinks the selection
  EXPECT_EQ(S.SelLength(), 1);

  S.Undo();  // the change
  EXPECT_EQ(Bases(S), "ACGTaACGTAC");
  S.Undo();  // the insertion: the cursor comes back
  EXPECT_EQ(Bases(S), "ACGTACGTAC");
  EXPECT_EQ(S.Cursor(), 40);
  EXPECT_EQ(S.Data()->RightMask, 11);
  EXPECT_FALSE(S.Modified());
}

TEST(TraceEdit, MasksToggleOnTheBoundaryBaseAndUndo) {
  TTraceEditState S = TenBases();
  Select(S, 8, 1);
  // Index 8 is base 9, so the left mask becomes 9 and only base 10 stays unmasked. Masking the
  // same boundary base again clears the mask, as an undo step of its own.
  S.MaskLeft();
  EXPECT_EQ(S.Data()->LeftMask, 9);
  EXPECT_EQ(S.Data()->GetUnmaskedBases(), "C");
  EXPECT_TRUE(S.Modified());  // closing must ask about a masked read
  S.MaskLeft();
  EXPECT_EQ(S.Data()->LeftMask, 0);
  S.Undo();
  EXPECT_EQ(S.Data()->LeftMask, 9);
  S.Undo();
  EXPECT_EQ(S.Data()->LeftMask, 0);
  EXPECT_FALSE(S.Modified());

  // Written straight into the data, so this mask has no undo step.
  S.Data()->LeftMask = 6;
  Select(S, 3, 1);
  // Base 4 lies under the left mask of 6, so the right mask stops at 6 + 1 = 7 instead of 4. The
  // masks may meet but do not cross.
  S.MaskRight();
  EXPECT_EQ(S.Data()->RightMask, 7);
  S.ClearMask();
  EXPECT_EQ(S.Data()->LeftMask, 0);
  EXPECT_EQ(S.Data()->RightMask, 11);
  S.Undo();
  EXPECT_EQ(S.Data()->LeftMask, 6);
  EXPECT_EQ(S.Data()->RightMask, 7);
}

TEST(TraceEdit, ReverseComplementMovesTheSelectionWithItsBasesAndUndoes) {
  TTraceEditState S = TenBases();
  Select(S, 1, 3);
  // The selection is mirrored: 10 - 1 - 3 = 6.
  S.ReverseComplement();
  EXPECT_EQ(Bases(S), "GTACGTACGT");
  EXPECT_EQ(S.SelStart(), 6);
  EXPECT_EQ(S.SelLength(), 3);
  EXPECT_TRUE(S.Modified());
  S.Undo();
  EXPECT_EQ(Bases(S), "ACGTACGTAC");
  EXPECT_EQ(S.Data()->PeakPositions[0], 5);
  EXPECT_FALSE(S.Modified());
}

TEST(TraceEdit, SearchIgnoresCaseAndStepsFromTheSelection) {
  TTraceEditState S = TenBases();
  EXPECT_TRUE(S.Find("acg"));
  EXPECT_EQ(S.SelStart(), 0);
  EXPECT_EQ(S.SelLength(), 3);
  EXPECT_TRUE(S.FindNext("acg"));
  EXPECT_EQ(S.SelStart(), 4);
  EXPECT_FALSE(S.FindNext("acgtacgtacg"));
  EXPECT_TRUE(S.FindPrev("acg"));
  EXPECT_EQ(S.SelStart(), 0);
  Select(S, 3, 1);
  EXPECT_FALSE(S.FindPrev("acg"));  // start equal to the query length
  EXPECT_FALSE(S.Find(""));
  EXPECT_FALSE(S.Find("ttt"));
  // The failed searches left the selection where it was.
  EXPECT_EQ(S.SelStart(), 3);
}

TEST(TraceEdit, ArrowKeysMoveAndExtendTheSelection) {
  TTraceEditState S = TenBases();
  Select(S, 5, 1);
  S.KeyDown(TTraceKey::Right, 0, {.Shift = true});
  EXPECT_EQ(S.SelLength(), 2);
  // A plain Right collapses the selection 5 to 6 and moves to the base after its end.
  S.KeyDown(TTraceKey::Right, 0, {});
  EXPECT_EQ(S.SelStart(), 7);
  EXPECT_EQ(S.SelLength(), 1);
  S.KeyDown(TTraceKey::Left, 0, {.Shift = true});
  EXPECT_EQ(S.SelStart(), 6);
  S.KeyDown(TTraceKey::Right, 0, {.Shift = true});
  S.KeyDown(TTraceKey::Left, 0, {.Shift = true});
  EXPECT_EQ(S.SelLength(), 1);
  Select(S, 9, 1);
  S.KeyDown(TTraceKey::Right, 0, {});
  EXPECT_EQ(S.SelStart(), 9);
}

TEST(TraceEdit, ClipboardTextsAndFiles) {
  TTraceEditState S = TenBases();
  S.Data()->LeftMask = 2;
  EXPECT_EQ(S.SequenceClipboardText(), ">read\r\nGTACGTAC");
  EXPECT_EQ(S.BasesClipboardText(), "GTACGTAC");
  Select(S, 1, 1);
  EXPECT_EQ(S.SelectionClipboardText(), "");
  // A single base gives no text, two do. The selection ignores the mask: base 1 is masked and is
  // still copied.
  Select(S, 1, 2);
  EXPECT_EQ(S.SelectionClipboardText(), "CG");

  test::TTempDir Dir;
  // The header still says "read": the sample takes the name of the file only after the text is
  // written.
  S.ExportToFastaFile(Dir / "out.fas");
  EXPECT_EQ(test::ReadFileBytes(Dir / "out.fas"), ">read\nGTACGTAC\n");
  EXPECT_EQ(S.Data()->SampleName, "out");
  // Two bases are selected, but only the first changes, C to T, as the reloaded read shows.
  S.ChangeBase('T');
  S.SaveToFile(Dir / "sample.scf");
  EXPECT_FALSE(S.Modified());
  EXPECT_EQ(S.Data()->SampleName, "sample");

  TTraceEditState Other = TenBases();
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // load. A failed load keeps the read already held.
  std::ofstream(Dir / "junk.ab1") << "no trace here";
  EXPECT_FALSE(Other.LoadFromFile(Dir / "junk.ab1"));
  EXPECT_EQ(Bases(Other), "ACGTACGTAC");
  ASSERT_TRUE(Other.LoadFromFile(Dir / "sample.scf"));
  EXPECT_EQ(Bases(Other), "ATGTACGTAC");
  EXPECT_EQ(Other.Data()->LeftMask, 2);
}

TEST(TraceEdit, GeometryOfThePicture) {
  TTraceEditState S = TenBases();
  S.SetHorzScale(1.25);
  S.Data()->PeakPositions[0] = 8;
  S.Data()->PeakPositions[1] = 9;
  EXPECT_EQ(S.BaseX(0), 10);
  EXPECT_EQ(S.BaseX(1), 11);
  S.SetHorzScale(1.0);
  // The cursor is kept in scaled units, so doubling the scale moves it from 100 to 200 and it
  // stays on the same sample.
  S.SetCursor(100);
  S.SetHorzScale(2.0);
  EXPECT_EQ(S.Cursor(), 200);

  // Height 100, top margin 20: a peak taller than the area is cut at 21.
  EXPECT_EQ(TraceSampleY(0, 1.0, 50, 100, 20), 99);
  EXPECT_EQ(TraceSampleY(50, 1.0, 50, 100, 20), 49);
  EXPECT_EQ(TraceSampleY(500, 1.0, 50, 100, 20), 21);

  TTraceData& D = *S.Data();
  D.SetNoOfBases(30);
  // The ruler numbers the read's own positions, with a mask or without.
  for (const auto& [Left, Right] : {std::pair{0, 31}, std::pair{3, 25}, std::pair{12, 22}}) {
    SCOPED_TRACE(std::to_string(Left) + "," + std::to_string(Right));
    D.LeftMask = Left;
    D.RightMask = Right;
    // The index is zero-based and the result one-based. Only multiples of ten get a number; other
    // bases return 0.
    EXPECT_EQ(TraceBaseNumber(D, 9), 10);
    EXPECT_EQ(TraceBaseNumber(D, 19), 20);
    EXPECT_EQ(TraceBaseNumber(D, 29), 30);
    EXPECT_EQ(TraceBaseNumber(D, 12), 0);
    EXPECT_EQ(TraceBaseNumber(D, 30), 0);  // beyond the read
  }

  EXPECT_EQ(TraceMaxScroll(D, 1.0, 200), 0);  // 100 samples fit
  // 100 samples at 2.5 take 250, which is 50 more than the view; the unit is 100 / 30 = 3 samples
  // per base.
  EXPECT_EQ(TraceMaxScroll(D, 2.5, 200), 51);  // 50 rounded up to the unit of 3
  D.SetWidth(10);  // fewer samples than bases: a unit of 1, not 0
  EXPECT_EQ(TraceScrollUnit(D), 1);
}

TEST(TraceEdit, PitchNeedsTwoGapsOfUnmaskedBases) {
  TTraceEditState S = TenBases();
  EXPECT_EQ(S.GetPitch(), 10);
  struct TCase {
    int32_t Left, Right, Want;
  } Cases[] = {{0, 11, 10}, {4, 7, 10}, {4, 6, 0}, {4, 5, 0}, {5, 5, 0}};
  for (const auto& C : Cases) {
    S.Data()->LeftMask = C.Left;
    S.Data()->RightMask = C.Right;
    EXPECT_EQ(S.GetPitch(), C.Want) << C.Left << " " << C.Right;
  }
  TTraceEditState None;
  EXPECT_EQ(None.GetPitch(), 0);
  // 36 is just past the peak of base 3 at 35 and yields base 4: the next peak to the right counts,
  // not the nearest. Positions beyond the last peak give the last base.
  EXPECT_EQ(S.PosToSite(36), 4);
  EXPECT_EQ(S.PosToSite(1000), 9);
}

}  // namespace
}  // namespace zova
