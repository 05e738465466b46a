// The Alignment Explorer's window rules, headless.
#include "alignment/explorer_rules.h"

#include <gtest/gtest.h>

namespace zova {
namespace {

using A = TAlignAct;

// Each call starts from fresh looks, so a test can change its state and apply again without
// leftovers. An entry read afterwards holds either what the rules wrote or the default it had in
// `TAlignActLooks{}`.
TAlignActLooks Apply(const TAlignExplorerState& S) {
  TAlignActLooks looks{};
  ApplyAlignExplorerRules(S, looks);
  return looks;
}

bool On(const TAlignActLooks& L, A Act) { return LookOf(L, Act).Enabled; }
bool Checked(const TAlignActLooks& L, A Act) { return LookOf(L, Act).Checked; }

TEST(AlignExplorerRules, EveryEntryHasItsName) {
  // The loop casts every index below `AlignActCount`, so the enumerators have to run from 0
  // without holes. An entry added without a name fails here, and the message prints its index.
  for (int32_t i = 0; i < AlignActCount; ++i) EXPECT_STRNE(AlignActName(static_cast<A>(i)), "") << i;
  EXPECT_STREQ(AlignActName(A::ActionUndo), "ActionUndo");
  EXPECT_STREQ(AlignActName(A::WOGapRBtn), "WOGapRBtn");
}

TEST(AlignExplorerRules, EmptyExplorerOffersOnlyNewAndOpen) {
  TAlignExplorerState s;  // no rows on the data page
  const auto l = Apply(s);
  // The edit switch belongs to this list too: it stays available with no rows loaded.
  for (A a : {A::ActionNewFile, A::ActionOpenFile, A::OpenFileItem, A::OpenAlignmentSessionItem,
              A::ImportFromFileItem, A::ActionEditEnabled})
    EXPECT_TRUE(On(l, a)) << AlignActName(a);
  for (A a : {A::ActionExportFASTA, A::ActionExportZOVA, A::ActionExportPaup, A::SaveFileItem, A::ActionSaveSession,
              A::ActionClose, A::ActionSelectAll, A::ActionSelectSite, A::ActionSelectSeq, A::ActionUndo,
              A::ActionAnalyze, A::ActionUseColor, A::MarkConserved1, A::SiteIndexNSEdit})
    EXPECT_FALSE(On(l, a)) << AlignActName(a);
}

TEST(AlignExplorerRules, TranslatedPageKeepsDataActionsAway) {
  TAlignExplorerState s;
  s.HasData = true;
  s.OnNucleotidePage = false;
  // Both flags are on so that Cut and Delete, expected off below, are held back by the page and
  // not by a missing selection.
  s.CopyEnabled = s.DeleteEnabled = true;
  // `IsDNA` is false while `DataIsProteinCoding` is true. The pair describes a translated page
  // lying over coding nucleotides, and it is the combination under which Translate has to stay on
  // as the way back.
  s.IsDNA = false;
  s.DataIsProteinCoding = true;
  const auto l = Apply(s);
  for (A a : {A::ActionNewFile, A::ActionOpenFile, A::OpenFileItem, A::OpenAlignmentSessionItem,
              A::ImportFromFileItem, A::ActionCut, A::ActionDelete, A::ActionFillEnd, A::ActionDataType,
              A::DNAMenuItem, A::ProteinMenuItem, A::ActionEditGrpName, A::ActionGeneticCode})
    EXPECT_FALSE(On(l, a)) << AlignActName(a);
  EXPECT_TRUE(On(l, A::ActionCopy));
  EXPECT_TRUE(On(l, A::ActionTranslate));  // back to the data page
  // Only the page and `IsDNA` change here. The copy and delete flags stay as they were, so the
  // return of Cut and Delete comes from leaving the translated page.
  s.OnNucleotidePage = true;
  s.IsDNA = true;
  const auto back = Apply(s);
  for (A a : {A::ActionNewFile, A::ActionCut, A::ActionDelete, A::ActionFillEnd, A::ActionEditGrpName,
              A::ActionGeneticCode})
    EXPECT_TRUE(On(back, a)) << AlignActName(a);
}

// The plain aligners go off for several sites within a single row, as in 5 x 1, where there is no
// second row to align with. A single cell (1 x 1) and no selection (0 x 0) both leave them on, so
// these counts must not be treated as a refusal.
TEST(AlignExplorerRules, AlignersAndSelection) {
  struct Case {
    int32_t Sites, Seqs;
    bool Enabled;
  } cases[] = {{5, 1, false}, {1, 1, true}, {5, 2, true}, {0, 0, true}};
  for (const Case& c : cases) {
    TAlignExplorerState s;
    s.HasData = true;
    s.SelectedSites = c.Sites;
    s.SelectedSeqs = c.Seqs;
    const auto l = Apply(s);
    EXPECT_EQ(On(l, A::ActionClustalAlign), c.Enabled) << c.Sites << " x " << c.Seqs;
    EXPECT_EQ(On(l, A::ActionMuscleAlign), c.Enabled);
  }
  // Codon aligners need coding nucleotides, not rows.
  TAlignExplorerState coding;
  // `HasData` keeps its default here, unlike in the cases above, which set it.
  coding.IsDNA = coding.IsProteinCoding = true;
  EXPECT_TRUE(On(Apply(coding), A::ActionClustalAlignCodons));
  // `IsDNA` is still true, so the coding flag alone turns the codon aligner off.
  coding.IsProteinCoding = false;
  EXPECT_FALSE(On(Apply(coding), A::ActionMuscleAlignCodons));
}

// Both conditions are tried one at a time: an accession without a selected sequence, then both,
// then a selected sequence without an accession. Only the middle state enables the action.
TEST(AlignExplorerRules, GenbankNeedsWholeRowsAndAnAccession) {
  TAlignExplorerState s;
  s.HasData = true;
  s.CurrentRowHasAccession = true;
  EXPECT_FALSE(On(Apply(s), A::ActionReferToGenbank));
  s.SequenceSelected = true;
  EXPECT_TRUE(On(Apply(s), A::ActionReferToGenbank));
  s.CurrentRowHasAccession = false;
  EXPECT_FALSE(On(Apply(s), A::ActionReferToGenbank));
}

TEST(AlignExplorerRules, ConservedSitesMenuChecks) {
  TAlignExplorerState s;
  s.HasData = true;
  s.ShowConservedSites = true;
  s.ConservedLevel = 70;
  auto l = Apply(s);
  EXPECT_TRUE(Checked(l, A::MarkConserved1));
  EXPECT_TRUE(Checked(l, A::Mark70Level1));
  for (A a : {A::Mark50Level1, A::Mark60Level1, A::Mark80Level1, A::Mark90Level1, A::Mark100Level1, A::Mark_none1})
    EXPECT_FALSE(Checked(l, a)) << AlignActName(a);
  // `ConservedLevel` is still 70, yet its menu entry has to lose its check. The level shows in the
  // menu only while marking is on; otherwise the check moves to `Mark_none1`.
  s.ShowConservedSites = false;
  l = Apply(s);
  EXPECT_TRUE(Checked(l, A::Mark_none1));
  EXPECT_FALSE(Checked(l, A::Mark70Level1));
  EXPECT_FALSE(Checked(l, A::MarkConserved1));
}

// The rules write into the looks they are given instead of rebuilding them, so entries controlled
// elsewhere survive an update. This test calls the rules directly because `Apply` would start from
// fresh looks and lose the preset values.
TEST(AlignExplorerRules, UntouchedEntriesKeepTheirState) {
  TAlignActLooks looks{};
  LookOf(looks, A::ActionExit).Enabled = false;
  LookOf(looks, A::ActionShowSeqInfo).Checked = true;
  LookOf(looks, A::ActionSpeciesVisible).Enabled = false;
  ApplyAlignExplorerRules(TAlignExplorerState{}, looks);
  EXPECT_FALSE(LookOf(looks, A::ActionExit).Enabled);
  EXPECT_TRUE(LookOf(looks, A::ActionShowSeqInfo).Checked);
  // The two fields of one entry are judged separately: `Enabled` keeps the preset false, while
  // `Checked` is expected true although the test never sets it.
  EXPECT_FALSE(LookOf(looks, A::ActionSpeciesVisible).Enabled);
  EXPECT_TRUE(LookOf(looks, A::ActionSpeciesVisible).Checked);
}

// The limit is inclusive: 300 is due and 299 is not. The last three calls each flip one flag and
// pass 1000, so elapsed time can't be what refuses them.
TEST(AlignExplorerRules, UpdateThrottle) {
  EXPECT_TRUE(AlignActionUpdateDue(false, true, false, 300));
  EXPECT_FALSE(AlignActionUpdateDue(false, true, false, 299));
  EXPECT_FALSE(AlignActionUpdateDue(true, true, false, 1000));
  EXPECT_FALSE(AlignActionUpdateDue(false, false, false, 1000));
  EXPECT_FALSE(AlignActionUpdateDue(false, true, true, 1000));
}

TEST(AlignExplorerRules, ScrollBars) {
  // Everything fits: no bar.
  EXPECT_FALSE(AlignScrollBarSetup(1, 20, 21, 1).Shown);
  // One more column than fits: one step, the page is what shows.
  TAlignBarSetup s = AlignScrollBarSetup(1, 20, 22, 1);
  // The arguments are fixed count, visible count, total count and first visible index. Max is the
  // total less fixed and visible: 22 - 1 - 20 = 1. With a total of 21 it is 0, and the bar is
  // hidden.
  EXPECT_TRUE(s.Shown);
  EXPECT_EQ(s.Max, 1);
  EXPECT_EQ(s.PageStep, 20);
  EXPECT_EQ(s.Position, 0);
  // 100 rows below one header row, 10 visible: the last position shows rows 90..99.
  s = AlignScrollBarSetup(1, 10, 100, 95);
  // 100 - 1 - 10 = 89. The first visible row 95 would give position 94, which is clamped to 89.
  EXPECT_EQ(s.Max, 89);
  EXPECT_EQ(s.Position, 89);
  // Converting back adds the fixed count: 1 + 89 = 90 is the first visible row, and ten rows from
  // there end at 99.
  EXPECT_EQ(AlignFirstVisibleForBar(1, s.Max) + 10 - 1, 99);
  // Two fixed columns: the first site column is position 0.
  s = AlignScrollBarSetup(2, 10, 50, 2);
  EXPECT_EQ(s.Position, 0);
  EXPECT_EQ(AlignFirstVisibleForBar(2, 0), 2);
}

// The view moves by whole pages until the selected site is inside. For site 25 it goes from 41
// back by 20 to 21, which shows 21..30. A view may start no later than Length - Visible + 1, here
// 1000 - 10 + 1 = 991.
TEST(AlignExplorerRules, PageScrollAfterCtrlArrows) {
  struct Case {
    int32_t Sel, First, Visible, Length, Expected;
  } cases[] = {
      {50, 41, 10, 1000, 41},   // 41..50 already shows it
      {5, 41, 10, 1000, 1},     // back to the start
      {25, 41, 10, 1000, 21},   // two pages back
      {995, 41, 10, 1000, 991}, // near the end: the last page
      {75, 41, 10, 1000, 71},   // three pages ahead
  };
  for (const Case& c : cases)
    EXPECT_EQ(AlignPageScroll(c.Sel, c.First, c.Visible, c.Length), c.Expected) << c.Sel << " from " << c.First;
}

TEST(AlignExplorerRules, PopupMenus) {
  TAlignClick base;
  // Column 0 holds the names and columns 1..10 the sites; row 0 is the header and rows 1..3 the
  // sequences. That makes column 11 and row 4 the first ones outside.
  base.NameCols = 1;
  base.NoOfSeqs = 3;
  base.RowLength = 10;
  // Cell (3, 2) is clicked under different selections, and the kind of selection picks the menu,
  // not the row count alone. No case sets more than one of `Seq`, `Site` and `Block`, so the table
  // does not settle which wins when two are set.
  struct Case {
    int32_t Col, Row;
    bool CellSelected;
    int32_t Rows;
    bool Seq, Site, Block;
    TAlignPopup Expected;
  } cases[] = {
      {0, 2, false, 1, false, false, false, TAlignPopup::Name},
      {0, 2, true, 2, true, false, false, TAlignPopup::Sequences},
      {3, 0, false, 0, false, false, false, TAlignPopup::Header},
      {3, 2, true, 3, true, false, false, TAlignPopup::Sequences},
      {3, 2, true, 3, false, true, false, TAlignPopup::Sites},
      {3, 2, true, 2, false, false, true, TAlignPopup::Block},
      {3, 2, true, 1, false, false, false, TAlignPopup::Cell},
      {11, 2, true, 1, false, false, false, TAlignPopup::None},  // beyond the row's end
      {3, 4, false, 0, false, false, false, TAlignPopup::None},  // below the last row
      {0, 0, false, 0, false, false, false, TAlignPopup::None},
  };
  for (const Case& c : cases) {
    TAlignClick k = base;
    k.Col = c.Col;
    k.Row = c.Row;
    k.CellSelected = c.CellSelected;
    k.SelectedRows = c.Rows;
    k.SequenceSelected = c.Seq;
    k.SiteSelected = c.Site;
    k.BlockSelected = c.Block;
    EXPECT_EQ(AlignPopupFor(k), c.Expected) << c.Col << "," << c.Row;
  }
}

TEST(AlignExplorerRules, Keys) {
  using K = TAlignKey;
  using C = TAlignKeyCmd;
  // Builds a key state from the defaults plus the change, so each case names only what matters to
  // it. The default state is editable, which is why read-only cases clear `EditEnabled`
  // themselves.
  auto st = [](auto Change) {
    TAlignKeyState s;
    Change(s);
    return s;
  };
  // An arrow along the direction in which a whole-row or whole-column selection can move shifts
  // it: Left for columns, Up for rows. An arrow across it puts the cursor at the last visible
  // column or row instead. Ctrl pages only with the matching selection, and Shift leaves the key
  // to the default handling.
  struct Case {
    K Key;
    TAlignKeyState S;
    C Expected;
  } cases[] = {
      {K::Left, st([](auto& s) { s.Alt = true; }), C::MoveLeft},
      {K::Down, st([](auto& s) { s.Alt = true; }), C::MoveSequenceDown},
      {K::Left, st([](auto& s) { s.Shift = true; s.WholeCols = true; }), C::Default},
      {K::Left, st([](auto& s) { s.Ctrl = true; s.WholeCols = true; }), C::PageColumnsLeft},
      {K::Left, st([](auto& s) { s.Ctrl = true; }), C::Default},
      {K::Down, st([](auto& s) { s.Ctrl = true; s.WholeRows = true; }), C::PageRowsDown},
      {K::Delete, st([](auto& s) { s.Ctrl = true; }), C::DeleteGaps},
      {K::Left, st([](auto& s) { s.WholeCols = true; }), C::ShiftColumnsLeft},
      {K::Left, st([](auto& s) { s.WholeRows = true; }), C::CursorToLastVisibleCol},
      {K::Up, st([](auto& s) { s.WholeRows = true; }), C::ShiftRowsUp},
      {K::Up, st([](auto& s) { s.WholeCols = true; }), C::CursorToLastVisibleRow},
      {K::Left, TAlignKeyState{}, C::Default},
      // Whole rows on a read-only grid: nothing at all.
      {K::Delete, st([](auto& s) { s.WholeRows = true; s.EditEnabled = false; }), C::Nothing},
      {K::Delete, st([](auto& s) { s.WholeRows = true; }), C::Delete},
      {K::Delete, st([](auto& s) { s.EditEnabled = false; }), C::DeleteGaps},
      {K::Delete, st([](auto& s) { s.EditorVisible = true; }), C::Default},
      // Backspace: not at the first site; a read-only grid deletes only a gap.
      {K::Backspace, TAlignKeyState{}, C::Default},
      {K::Backspace, st([](auto& s) { s.CursorPastFirstSite = true; }), C::BackspaceDelete},
      {K::Backspace, st([](auto& s) { s.CursorPastFirstSite = true; s.EditEnabled = false; }), C::Default},
      {K::Backspace, st([](auto& s) { s.CursorPastFirstSite = s.GapBeforeCursor = true; s.EditEnabled = false; }),
       C::BackspaceDelete},
      {K::Backspace, st([](auto& s) { s.CursorPastFirstSite = s.BlockSelected = true; }), C::Default},
      {K::Escape, st([](auto& s) { s.BlockSelected = true; }), C::CollapseSelection},
      {K::Escape, TAlignKeyState{}, C::Default},
  };
  int i = 0;
  for (const Case& c : cases) EXPECT_EQ(AlignKeyCommand(c.Key, c.S), c.Expected) << "case " << i++;
}

TEST(AlignExplorerRules, CellColours) {
  const uint32_t aBack = AlignResidueBack('A', true);
  const uint32_t aText = AlignResidueText('A', true);
  // A's published colours: background $3CC63C (BGR) is RGB 3C C6 3C.
  EXPECT_EQ(aBack, 0x3CC63Cu);
  // One input is changed step by step through most of this test, so each check relies on the flags
  // left by earlier ones. Moving or dropping a step changes what the later ones examine.
  TAlignCellInput in;
  in.Ch = 'A';
  in.ShowColor = true;
  in.ShowBGColor = false;
  TAlignCellLook l = AlignDataCellLook(in);
  EXPECT_EQ(l.Background, AlignWhite);
  EXPECT_EQ(l.Text, aText);
  // Conserved at the site: the residue's background, black text.
  in.Conserved = true;
  l = AlignDataCellLook(in);
  EXPECT_EQ(l.Background, aBack);
  EXPECT_EQ(l.Text, AlignBlack);
  // The marked site is inverted against its neighbours.
  in.Conserved = false;
  // With residue backgrounds on, the marked site goes plain black on white; with them off, it gets
  // the residue's background. Either way it stands out from its neighbours.
  in.ShowBGColor = true;
  in.MarkedSite = true;
  l = AlignDataCellLook(in);
  EXPECT_EQ(l.Background, AlignWhite);
  EXPECT_EQ(l.Text, AlignBlack);
  in.ShowBGColor = false;
  EXPECT_EQ(AlignDataCellLook(in).Background, aBack);
  // Marked and selected: blue on the highlight colour.
  in.Selected = true;
  l = AlignDataCellLook(in);
  EXPECT_EQ(l.Background, AlignYellow);
  EXPECT_EQ(l.Text, AlignBlue);
  // A plain selected cell.
  in.MarkedSite = false;
  l = AlignDataCellLook(in);
  EXPECT_EQ(l.Background, AlignSelectedBack);
  EXPECT_EQ(l.Text, AlignBlue);
  // A motif hit, selected and not.
  in.InMotifHit = true;
  l = AlignDataCellLook(in);
  EXPECT_EQ(l.Text, AlignRed);
  EXPECT_TRUE(l.Bold && l.Italic);
  // The hit stays red without the selection, now on the highlight colour. Selection is therefore
  // not what makes the text red.
  in.Selected = false;
  l = AlignDataCellLook(in);
  EXPECT_EQ(l.Background, AlignYellow);
  EXPECT_EQ(l.Text, AlignRed);
  // A disabled grid: highlight fill and grey text everywhere.
  in.InMotifHit = false;
  // `ShowColor` is still on and the residue is still A, yet neither shows: a disabled grid
  // overrides the residue's colours.
  in.GridEnabled = false;
  l = AlignDataCellLook(in);
  EXPECT_EQ(l.Background, AlignYellow);
  EXPECT_EQ(l.Text, AlignDisabledText);
  // Without colour: black cells with white text where tinted.
  TAlignCellInput mono;
  // A new input, so none of the flags changed above carry over into the checks without colour.
  mono.Ch = 'C';
  mono.ShowColor = false;
  mono.ShowBGColor = true;
  l = AlignDataCellLook(mono);
  EXPECT_EQ(l.Background, AlignBlack);
  EXPECT_EQ(l.Text, AlignWhite);
  mono.ShowBGColor = false;
  l = AlignDataCellLook(mono);
  EXPECT_EQ(l.Background, AlignWhite);
  EXPECT_EQ(l.Text, AlignBlack);
  // The same grey moves from the text to the background when the flag is set.
  EXPECT_EQ(AlignFillerCellLook(false).Text, AlignFillerGrey);
  EXPECT_EQ(AlignFillerCellLook(true).Background, AlignFillerGrey);
}

TEST(AlignExplorerRules, Texts) {
  // A true first argument empties the label even though a code name is given.
  EXPECT_EQ(AlignGeneticCodeLabel(true, "Standard", false), "");
  EXPECT_EQ(AlignGeneticCodeLabel(false, "Standard", true), "Selected genetic code: Standard");
  EXPECT_EQ(AlignGeneticCodeLabel(false, "", false), "No genetic code selected");
  // With an empty name the last argument decides between the "No genetic code selected" text and a
  // single blank, which is not the same as an empty label.
  EXPECT_EQ(AlignGeneticCodeLabel(false, "", true), " ");
  int32_t first = 0, last = 0;
  // Sites count from 1, so protein site p covers bases 3p - 2 to 3p. Sites 2..4 give 3 * 2 - 2 = 4
  // and 3 * 4 = 12.
  ProteinToCodonSites(2, 4, false, first, last);
  EXPECT_EQ(first, 4);
  EXPECT_EQ(last, 12);
  // With the flag set the range ends on the first base of the last codon: site 3 gives 7..7, not
  // 7..9.
  ProteinToCodonSites(3, 3, true, first, last);
  EXPECT_EQ(first, 7);
  EXPECT_EQ(last, 7);
}

}  // namespace
}  // namespace zova
