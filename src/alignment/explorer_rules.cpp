/*
 * Decides how the Alignment Explorer looks and reacts from plain state structures, without
 * touching a window. Separate functions settle the menu actions, scroll bars, popup menus, key
 * commands and cell colours. They keep nothing between calls, so the caller gathers fresh state
 * and applies the result. Most of the rules are ordered tests in which an earlier match hides the
 * later ones, so moving a line can change behaviour. Residue colours pass through FromBgr before
 * they reach a cell look.
 */
#include "alignment/explorer_rules.h"

#include <algorithm>

#include "common/char_codes.h"

namespace zova {

namespace {

// Indexed by the number of a TAlignAct, so the order here must follow the enum. A name too many
// does not compile, but a missing one leaves a null pointer at the end.
constexpr const char* ActNames[AlignActCount] = {
    "ActionNewFile", "ActionOpenFile", "ActionExportFASTA", "ActionExit", "ActionUndo", "ActionMuscleAlign",
    "ActionCopy", "ActionCut", "ActionEditSequenceName", "ActionPaste", "ActionEditGrpName", "ActionDelete",
    "ActionAddSeq", "ActionAddClipbrd", "ActionSelectAll", "ActionFind", "ActionFindNext", "ActionFindPrevious",
    "ActionHighlightMotif", "ActionMarkSite", "ActionFindMark", "ActionAlignMarkedSites", "ActionUnmarkSite",
    "ActionClustalAlign", "ActionSetupClustal", "ActionTranslate", "ActionGeneticCode", "ActionRevComp",
    "ActionDelGap", "ActionDelGapOnlySites", "ActionFillEnd", "ActionMoveLeft", "ActionMoveRight", "ActionSelectSeq",
    "ActionSelectSite", "ActionUseColor", "ActionShowBgColor", "ActionExportZOVA", "ActionAddFromFile", "ActionBlast",
    "ActionBrowse", "ActionDelSeq", "ActionFontSetup", "ActionEditEnabled", "ActionEditSeqName",
    "ActionSelectSiteOnClick", "ActionSelectSeqOnClick", "ActionDataType", "ActionTraceEdit", "ActionShowInfo",
    "ActionSaveSession", "ActionClose", "ActionQuery", "ActionAnalyze", "ActionSetupMuscle", "ActionSpeciesVisible",
    "ActionGroupNameVisible", "ActionRev", "ActionComp", "ActionToUpper", "ActionExportPaup",
    "ActionMuscleAlignCodons", "ActionClustalAlignCodons", "ActionShowHelp", "ActionReferToGenbank",
    "ActionShowSeqInfo", "OpenFileItem", "OpenAlignmentSessionItem", "ImportFromFileItem", "SaveFileItem",
    "DNAMenuItem", "ProteinMenuItem", "MarkConserved1", "Mark50Level1", "Mark60Level1", "Mark70Level1",
    "Mark80Level1", "Mark90Level1", "Mark100Level1", "Mark_none1", "SiteIndexLabel", "SiteIndexNSEdit", "WGapRBtn",
    "WOGapRBtn"};

// The residue colours are kept as $00BBGGRR; the grey-text marker is the
// system's grey.
uint32_t FromBgr(TResidueColor C) {
  // Tested before the bytes are swapped, because the marker stands for a system colour and is not
  // a BGR value.
  if (C == clSysGrayText) return AlignDisabledText;
  // Swaps the red and blue bytes and keeps green: $00112233 becomes 0x332211.
  return ((C & 0xFF) << 16) | (C & 0xFF00) | ((C >> 16) & 0xFF);
}

}  // namespace

const char* AlignActName(TAlignAct Act) {
  const auto i = static_cast<int32_t>(Act);
  return i >= 0 && i < AlignActCount ? ActNames[i] : "";
}

// Updates L in place. The enable helper leaves Checked alone and the direct LookOf lines leave
// Enabled alone, so whatever is not assigned here keeps its earlier value.
void ApplyAlignExplorerRules(const TAlignExplorerState& S, TAlignActLooks& L) {
  using A = TAlignAct;
  const bool d = S.HasData, n = S.OnNucleotidePage;
  auto enable = [&](std::initializer_list<A> Acts, bool Value) {
    for (A a : Acts) LookOf(L, a).Enabled = Value;
  };
  auto set = [&](A Act, bool Enabled, bool Checked) {
    LookOf(L, Act).Enabled = Enabled;
    LookOf(L, Act).Checked = Checked;
  };
  // No new data while the translated page holds data: it would lose the
  // translation's pending write-back.
  enable({A::ActionNewFile, A::ActionOpenFile, A::OpenFileItem, A::OpenAlignmentSessionItem, A::ImportFromFileItem},
         d ? n : true);
  enable({A::SaveFileItem, A::ActionExportFASTA, A::ActionExportZOVA, A::ActionExportPaup, A::ActionSaveSession,
          A::ActionClose, A::ActionSelectSite, A::ActionSelectSeq, A::ActionSelectAll},
         d);
  enable({A::ActionReferToGenbank}, d && S.SequenceSelected && S.CurrentRowHasAccession);
  enable({A::ActionDataType}, n);
  set(A::DNAMenuItem, n, S.DataIsDNA);
  set(A::ProteinMenuItem, n, !S.DataIsDNA);
  enable({A::ActionGeneticCode}, n && S.DataIsProteinCoding);
  enable({A::ActionTranslate}, d && S.DataIsProteinCoding);
  enable({A::ActionUndo}, S.UndoEnabled);
  enable({A::ActionCopy}, d && S.CopyEnabled);
  // Unlike copying, these need the nucleotide page, so the translated page can be copied from but
  // not cut.
  enable({A::ActionCut, A::ActionDelete}, d && S.DeleteEnabled && n);
  enable({A::ActionPaste}, S.PasteEnabled);
  enable({A::ActionAddSeq, A::ActionAddClipbrd, A::ActionAddFromFile}, S.EditEnabled);
  enable({A::ActionEditSeqName}, d && S.EditEnabled);
  // Names of the translated page belong to the data page.
  enable({A::ActionEditGrpName}, n);
  enable({A::ActionToUpper, A::ActionFind, A::ActionFindNext, A::ActionFindPrevious, A::ActionMarkSite,
          A::ActionFindMark, A::ActionMoveLeft, A::ActionMoveRight, A::ActionDelGapOnlySites, A::ActionFontSetup,
          A::ActionSelectSiteOnClick, A::ActionSelectSeqOnClick, A::SiteIndexLabel, A::SiteIndexNSEdit, A::WGapRBtn,
          A::WOGapRBtn},
         d);
  enable({A::ActionDelSeq}, d && S.SequenceSelected);
  enable({A::ActionDelGap}, d && S.DelGapEnabled);
  set(A::ActionFillEnd, d && n, S.ForceAlignment);
  set(A::ActionHighlightMotif, d && S.MotifSet, S.HighlightSearchBox);
  enable({A::ActionUnmarkSite, A::ActionAlignMarkedSites}, d && S.Marked);
  // Off only for two or more sites within a single row, where there is nothing to align against.
  // One row by 30 sites disables both, while a single cell leaves them on.
  enable({A::ActionClustalAlign, A::ActionMuscleAlign}, d && (S.SelectedSites <= 1 || S.SelectedSeqs != 1));
  enable({A::ActionClustalAlignCodons, A::ActionMuscleAlignCodons}, S.IsDNA && S.IsProteinCoding);
  set(A::ActionEditEnabled, true, S.EditEnabled);
  set(A::ActionUseColor, d, d && S.ShowColor);
  set(A::ActionShowBgColor, d, d && S.ShowBGColor);
  enable({A::ActionRevComp, A::ActionRev, A::ActionComp}, d && S.IsDNA && (S.BlockSelected || S.SequenceSelected));
  LookOf(L, A::ActionGroupNameVisible).Checked = S.GroupColVisible;
  LookOf(L, A::ActionSpeciesVisible).Checked = S.SpeciesColVisible;
  enable({A::ActionAnalyze}, d && !S.Analyzing);
  // The conserved-site menu follows the colour action.
  set(A::MarkConserved1, d, S.ShowConservedSites);
  // The opposite of MarkConserved1, so exactly one of the two is checked.
  LookOf(L, A::Mark_none1).Checked = !S.ShowConservedSites;
  const std::pair<A, int32_t> levels[] = {{A::Mark50Level1, 50}, {A::Mark60Level1, 60}, {A::Mark70Level1, 70},
                                          {A::Mark80Level1, 80}, {A::Mark90Level1, 90}, {A::Mark100Level1, 100}};
  // At most one level is checked, and a ConservedLevel outside this table checks none.
  for (const auto& [act, level] : levels) LookOf(L, act).Checked = S.ShowConservedSites && S.ConservedLevel == level;
}

bool AlignActionUpdateDue(bool Closing, bool Visible, bool AlignmentInProgress, int64_t MsSinceLastUpdate) {
  return !Closing && Visible && !AlignmentInProgress && MsSinceLastUpdate >= AlignActionUpdatePeriodMs;
}

// Count includes the fixed cells. With Fixed 1, Visible 10, Count 31 and FirstVisible 5, the bar
// has Max 20, PageStep 10 and Position 4. At Position 20 the view begins at cell 21 and ends with
// the last one, 30.
TAlignBarSetup AlignScrollBarSetup(int32_t Fixed, int32_t Visible, int32_t Count, int32_t FirstVisible) {
  TAlignBarSetup s;
  s.Shown = Fixed + Visible < Count;
  if (!s.Shown) return s;
  s.Max = Count - Fixed - std::max(1, Visible);
  s.PageStep = std::max(1, Visible);
  s.Position = std::clamp(FirstVisible - Fixed, 0, s.Max);
  return s;
}

// Steps by whole pages from the present view, so a selection already in view leaves it unmoved.
// With FirstVisible 1, 10 visible, Length 35 and SelStart 27, the view goes from 1 to 11 to 21.
int32_t AlignPageScroll(int32_t SelStart, int32_t FirstVisible, int32_t VisibleCount, int32_t Length) {
  int32_t v = std::max(1, FirstVisible);
  const int32_t page = std::max(1, VisibleCount);
  while (SelStart < v) {
    // Less than a full page lies before the view, so it goes to 1 and not below: from 8 with a
    // page of 10 the result is 1.
    if (page >= v) return 1;
    v -= page;
  }
  while (SelStart >= v + page) {
    if (v + 2 * page >= Length) return std::max(1, Length - page + 1);
    v += page;
  }
  return v;
}

TAlignPopup AlignPopupFor(const TAlignClick& C) {
  if ((C.Col == 0 && C.Row == 0) || C.Row > C.NoOfSeqs) return TAlignPopup::None;
  // A click on a name gets the menu for several sequences only when that name belongs to a
  // selection of more than one row; any other name gets its own menu.
  if (C.Col < C.NameCols && C.Row > 0)
    return C.CellSelected && C.SelectedRows > 1 ? TAlignPopup::Sequences : TAlignPopup::Name;
  if (C.Row == 0) return TAlignPopup::Header;
  // Where several selection flags are set, rows win over sites and sites over a block.
  if (C.SequenceSelected) return TAlignPopup::Sequences;
  if (C.SiteSelected) return TAlignPopup::Sites;
  if (C.BlockSelected) return TAlignPopup::Block;
  // Turns the column into a site counted from 1. With two name columns, column 2 is site 1; in a
  // row of 5 residues, column 7 is site 6, past the end, and gets no menu.
  const int32_t site = C.Col - C.NameCols + 1;
  return site <= C.RowLength ? TAlignPopup::Cell : TAlignPopup::None;
}

// Modifiers are settled before the key itself: Alt alone, then any use of Shift, then Ctrl alone.
// Only an unmodified key reaches the last switch.
TAlignKeyCmd AlignKeyCommand(TAlignKey Key, const TAlignKeyState& S) {
  using K = TAlignKey;
  using C = TAlignKeyCmd;
  const bool altOnly = S.Alt && !S.Ctrl && !S.Shift;
  const bool ctrlOnly = S.Ctrl && !S.Alt && !S.Shift;
  const bool plain = !S.Alt && !S.Ctrl && !S.Shift;
  if (altOnly) {
    switch (Key) {
      case K::Left: return C::MoveLeft;
      case K::Right: return C::MoveRight;
      case K::Up: return C::MoveSequenceUp;
      case K::Down: return C::MoveSequenceDown;
      default: return C::Default;
    }
  }
  if (S.Shift) return C::Default;
  if (ctrlOnly) {
    if (Key == K::Left && S.WholeCols) return C::PageColumnsLeft;
    if (Key == K::Right && S.WholeCols) return C::PageColumnsRight;
    if (Key == K::Up && S.WholeRows) return C::PageRowsUp;
    if (Key == K::Down && S.WholeRows) return C::PageRowsDown;
    if (Key == K::Delete) return C::DeleteGaps;
    return C::Default;
  }
  // Only Ctrl and Alt held together can still get here.
  if (!plain) return C::Default;
  switch (Key) {
    case K::Left:
      // With both whole columns and whole rows selected, Left and Right shift columns while Up and
      // Down shift rows, because each arrow tests its own direction first. With only the other
      // kind selected, the cursor enters the view from the far side: Left lands in the last
      // visible column, Right in the first.
      if (S.WholeCols) return C::ShiftColumnsLeft;
      return S.WholeRows ? C::CursorToLastVisibleCol : C::Default;
    case K::Right:
      if (S.WholeCols) return C::ShiftColumnsRight;
      return S.WholeRows ? C::CursorToFirstVisibleCol : C::Default;
    case K::Up:
      if (S.WholeRows) return C::ShiftRowsUp;
      return S.WholeCols ? C::CursorToLastVisibleRow : C::Default;
    case K::Down:
      if (S.WholeRows) return C::ShiftRowsDown;
      return S.WholeCols ? C::CursorToFirstVisibleRow : C::Default;
    case K::Delete:
      // Comes before the editor test, so with whole rows selected an open cell editor makes no
      // difference. Without editing the answer is Nothing, not Default.
      if (S.WholeRows) return S.EditEnabled ? C::Delete : C::Nothing;
      if (S.EditorVisible) return C::Default;
      if (S.EditEnabled) return C::Delete;
      // Where residues are locked but aligning is allowed, Delete may still take out gaps.
      return S.AlignEnabled ? C::DeleteGaps : C::Default;
    case K::Backspace:
      if (S.BlockSelected || !S.CursorPastFirstSite) return C::Default;
      // Without EditEnabled only a gap may go, so GapBeforeCursor is needed as well.
      if (S.EditEnabled || (S.AlignEnabled && S.GapBeforeCursor)) return C::BackspaceDelete;
      return C::Default;
    case K::Escape:
      return S.WholeRows || S.BlockSelected ? C::CollapseSelection : C::Default;
    case K::Other:
      return C::Default;
  }
  // The cases above all return, so this serves only a Key value outside the enum.
  return C::Default;
}

uint32_t AlignResidueBack(char Ch, bool IsDNA) {
  return FromBgr(IsDNA ? GetBGColorForNucleotide(Ch) : GetBGColorForAminoAcid(Ch));
}

uint32_t AlignResidueText(char Ch, bool IsDNA) {
  return FromBgr(IsDNA ? GetFontColorForNucleotide(Ch) : GetFontColorForAminoAcid(Ch));
}

// Works in layers: a base fill, then the marked site or motif hit over it, then the text colour,
// which depends on the final fill. A selected cell sets its fill once more in the text step.
TAlignCellLook AlignDataCellLook(const TAlignCellInput& In) {
  TAlignCellLook look;
  // A cell with an open editor is drawn as a plain one even while it is selected.
  const bool plainCell = (In.GridEnabled && !In.Selected) || In.EditorVisible;
  // Conserved sites show the reverse of the rest: with ShowBGColor on they stay white among filled
  // cells, with it off they alone are filled.
  const bool tintedByStyle = In.ShowBGColor != In.Conserved;
  if (plainCell) {
    if (In.ShowColor)
      look.Background = tintedByStyle ? AlignResidueBack(In.Ch, In.IsDNA) : AlignWhite;
    else
      look.Background = tintedByStyle ? AlignBlack : AlignWhite;
  } else {
    look.Background = In.HighlightColor;
  }
  // Judged by the resulting colour, so a residue whose own fill is white counts as untinted and
  // keeps its own text colour.
  bool tinted = look.Background != AlignWhite;
  bool motifText = false;
  if (In.GridEnabled && In.MarkedSite && !In.Selected) {
    // The marked site shows the opposite of its neighbours.
    look.Background = In.ShowBGColor ? AlignWhite : In.ShowColor ? AlignResidueBack(In.Ch, In.IsDNA) : AlignBlack;
    // Set even when the marked site turns white, so its text is black with ShowColor and blue
    // without, unlike an ordinary white cell.
    tinted = true;
  } else if (In.InMotifHit && !In.Selected) {
    look.Background = In.HighlightColor;
    tinted = motifText = true;
  }
  // A disabled grid changes only the text; the fill chosen above stays.
  if (!In.GridEnabled) {
    look.Text = AlignDisabledText;
  } else if (In.Selected && !In.EditorVisible) {
    // Replaces the fill from the first step: a mark wins over a hit, and a cell with neither gets
    // AlignSelectedBack in place of HighlightColor.
    if (In.MarkedSite) {
      look.Text = AlignBlue;
      look.Background = In.HighlightColor;
    } else if (In.InMotifHit) {
      look.Text = In.HighlightFontColor;
      look.Bold = look.Italic = true;
      look.Background = In.HighlightColor;
    } else {
      look.Text = AlignBlue;
      look.Background = AlignSelectedBack;
    }
  } else if (motifText) {
    // A hit keeps its own text colour, so it reads on any fill.
    look.Text = In.HighlightFontColor;
  } else if (In.ShowColor) {
    look.Text = tinted ? AlignBlack : AlignResidueText(In.Ch, In.IsDNA);
  } else {
    // Without residue colours the fill alone decides: white text on black, blue on any other tint,
    // black on an untinted cell.
    look.Text = look.Background == AlignBlack ? AlignWhite : tinted ? AlignBlue : AlignBlack;
  }
  return look;
}

TAlignCellLook AlignFillerCellLook(bool Selected) {
  TAlignCellLook look;
  look.Background = Selected ? AlignFillerGrey : AlignWhite;
  look.Text = Selected ? AlignWhite : AlignFillerGrey;
  return look;
}

std::string AlignGeneticCodeLabel(bool ProteinData, const std::string& CodeTableName, bool OnTranslatedPage) {
  if (ProteinData) return {};
  // Tested before the page, so a translated page with a named table shows that name too.
  if (!CodeTableName.empty()) return "Selected genetic code: " + CodeTableName;
  return OnTranslatedPage ? " " : "No genetic code selected";
}

// Counts sites from 1 on both sides: amino acids 2 to 4 cover nucleotide sites 4 to 12. For a
// single cell ProteinLast is ignored and both results are the first base of the codon, so amino
// acid 2 gives 4 and 4.
void ProteinToCodonSites(int32_t ProteinFirst, int32_t ProteinLast, bool SingleCell, int32_t& First,
                         int32_t& Last) {
  First = 3 * ProteinFirst - 2;
  Last = SingleCell ? First : 3 * ProteinLast;
}

std::string AlignExplorerFileCaption(const std::string& FileNameWithoutFolder) {
  return "Alignment Explorer (" + FileNameWithoutFolder + ")";
}

}  // namespace zova
