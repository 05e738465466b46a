#pragma once
// The Alignment Explorer's rules that need no window: which actions are
// enabled and checked for a state of the current grid, when the periodic
// update may run, how the page scroll bars are set up, where Ctrl+arrows
// scroll to, which pop-up menu a right click opens, what the keys of the
// grid do, how a data cell is coloured, and a few texts of the window. The
// window gathers a TAlignExplorerState from its grids and applies the
// results; nothing here reads or changes a grid.
//
// Sites are 1-based, rows of sequences 0-based, grid columns and rows are
// cells (column 0 and row 0 fixed). Colours are 0xRRGGBB. Pure functions,
// thread safe.

#include <array>
#include <cstdint>
#include <string>

namespace zova {

// The actions and the menu items and controls the update touches, in the
// order of the action list.
enum class TAlignAct : int32_t {
  ActionNewFile,
  ActionOpenFile,
  ActionExportFASTA,
  ActionExit,
  ActionUndo,
  ActionMuscleAlign,
  ActionCopy,
  ActionCut,
  ActionEditSequenceName,
  ActionPaste,
  ActionEditGrpName,
  ActionDelete,
  ActionAddSeq,
  ActionAddClipbrd,
  ActionSelectAll,
  ActionFind,
  ActionFindNext,
  ActionFindPrevious,
  ActionHighlightMotif,
  ActionMarkSite,
  ActionFindMark,
  ActionAlignMarkedSites,
  ActionUnmarkSite,
  ActionClustalAlign,
  ActionSetupClustal,
  ActionTranslate,
  ActionGeneticCode,
  ActionRevComp,
  ActionDelGap,
  ActionDelGapOnlySites,
  ActionFillEnd,
  ActionMoveLeft,
  ActionMoveRight,
  ActionSelectSeq,
  ActionSelectSite,
  ActionUseColor,
  ActionShowBgColor,
  ActionExportZOVA,
  ActionAddFromFile,
  ActionBlast,
  ActionBrowse,
  ActionDelSeq,
  ActionFontSetup,
  ActionEditEnabled,
  ActionEditSeqName,
  ActionSelectSiteOnClick,
  ActionSelectSeqOnClick,
  ActionDataType,
  ActionTraceEdit,
  ActionShowInfo,
  ActionSaveSession,
  ActionClose,
  ActionQuery,
  ActionAnalyze,
  ActionSetupMuscle,
  ActionSpeciesVisible,
  ActionGroupNameVisible,
  ActionRev,
  ActionComp,
  ActionToUpper,
  ActionExportPaup,
  ActionMuscleAlignCodons,
  ActionClustalAlignCodons,
  ActionShowHelp,
  ActionReferToGenbank,
  ActionShowSeqInfo,
  // Menu items and controls that are not actions.
  OpenFileItem,
  OpenAlignmentSessionItem,
  ImportFromFileItem,
  SaveFileItem,
  DNAMenuItem,
  ProteinMenuItem,
  MarkConserved1,
  Mark50Level1,
  Mark60Level1,
  Mark70Level1,
  Mark80Level1,
  Mark90Level1,
  Mark100Level1,
  Mark_none1,
  SiteIndexLabel,
  SiteIndexNSEdit,
  WGapRBtn,
  WOGapRBtn,
  Count
};
inline constexpr int32_t AlignActCount = static_cast<int32_t>(TAlignAct::Count);

// The code name of an entry ("ActionUndo"), the window's object name.
const char* AlignActName(TAlignAct Act);

struct TAlignActLook {
  bool Enabled = true;
  bool Checked = false;
};
using TAlignActLooks = std::array<TAlignActLook, AlignActCount>;
inline TAlignActLook& LookOf(TAlignActLooks& Looks, TAlignAct Act) { return Looks[static_cast<size_t>(Act)]; }
inline const TAlignActLook& LookOf(const TAlignActLooks& Looks, TAlignAct Act) {
  return Looks[static_cast<size_t>(Act)];
}

// What the update reads of the window and its grids. "Grid" is the grid of
// the active page, "Data" the grid of the data page.
struct TAlignExplorerState {
  bool HasData = false;           // the current grid holds rows
  bool OnNucleotidePage = true;   // the current grid is the data page's
  bool Analyzing = false;         // the Phylogenetic Analysis hand-off runs
  bool UndoEnabled = false;
  bool CopyEnabled = false;
  bool DeleteEnabled = false;
  bool PasteEnabled = false;
  bool DelGapEnabled = false;
  bool EditEnabled = true;
  bool SequenceSelected = false;  // whole rows selected
  bool BlockSelected = false;
  bool CurrentRowHasAccession = false;
  int32_t SelectedSites = 0;
  int32_t SelectedSeqs = 0;
  bool IsDNA = true;
  bool IsProteinCoding = false;
  bool ForceAlignment = true;
  bool MotifSet = false;
  bool HighlightSearchBox = false;
  bool Marked = false;
  bool ShowColor = true;
  bool ShowBGColor = true;
  bool SpeciesColVisible = true;
  bool GroupColVisible = false;
  bool ShowConservedSites = false;
  int32_t ConservedLevel = 100;
  bool DataIsDNA = true;
  bool DataIsProteinCoding = false;
};

// Applies the enabling and checking rules. Entries the rules do not touch
// (Quit, the web and sequencer actions, help and the like) keep what they
// hold, so a window starts from all-enabled looks and passes them back in.
void ApplyAlignExplorerRules(const TAlignExplorerState& S, TAlignActLooks& Looks);

// The periodic update runs at most once per 300 ms and rests while the
// window closes, is hidden, an insertion runs or an alignment runs.
inline constexpr int64_t AlignActionUpdatePeriodMs = 300;
bool AlignActionUpdateDue(bool Closing, bool Visible, bool AlignmentInProgress, int64_t MsSinceLastUpdate);

// ---- Scroll bars ----
// A page's bar counts the scrolling cells after the fixed ones: position p
// shows cell Fixed + p first, and the last position shows the last cell at
// the end of the view. Hidden when everything fits (Fixed + Visible >= Count).
struct TAlignBarSetup {
  bool Shown = false;
  int32_t Position = 0;
  int32_t Max = 0;
  int32_t PageStep = 1;
};
TAlignBarSetup AlignScrollBarSetup(int32_t Fixed, int32_t Visible, int32_t Count, int32_t FirstVisible);
// The first visible cell for a bar position.
inline int32_t AlignFirstVisibleForBar(int32_t Fixed, int32_t Position) { return Fixed + Position; }

// After Ctrl+arrow the new selection start must be in view: the first
// visible column (row) moves by whole pages. Length is the longest row
// (the number of sequences for rows).
int32_t AlignPageScroll(int32_t SelStart, int32_t FirstVisible, int32_t VisibleCount, int32_t Length);

// ---- Pop-up menus ----
enum class TAlignPopup { None, Cell, Block, Sites, Sequences, Name, Header };
struct TAlignClick {
  int32_t Col = 0;
  int32_t Row = 0;
  int32_t NameCols = 1;            // visible fixed columns
  int32_t NoOfSeqs = 0;
  int32_t RowLength = 0;           // sites of the clicked row
  bool CellSelected = false;       // the clicked cell lies in the selection
  int32_t SelectedRows = 0;
  bool SequenceSelected = false;   // after a collapse, when the cell was not selected
  bool SiteSelected = false;
  bool BlockSelected = false;
};
// Which menu a right click opens (None: beyond a short row's end, or off
// the data). The caller collapses the selection first when the clicked cell
// was not selected and passes the state after that.
TAlignPopup AlignPopupFor(const TAlignClick& C);

// ---- Keys ----
enum class TAlignKey { Left, Right, Up, Down, Delete, Backspace, Escape, Other };
enum class TAlignKeyCmd {
  Default,           // the grid's own cursor handling
  Nothing,           // swallowed, no repaint
  MoveLeft,          // slide the block through gaps
  MoveRight,
  MoveSequenceUp,
  MoveSequenceDown,
  PageColumnsLeft,   // Ctrl+arrows with whole columns or rows selected
  PageColumnsRight,
  PageRowsUp,
  PageRowsDown,
  DeleteGaps,
  ShiftColumnsLeft,  // plain arrows move whole-column or whole-row selections
  ShiftColumnsRight,
  ShiftRowsUp,
  ShiftRowsDown,
  CursorToLastVisibleCol,
  CursorToFirstVisibleCol,
  CursorToLastVisibleRow,
  CursorToFirstVisibleRow,
  Delete,
  BackspaceDelete,
  CollapseSelection
};
struct TAlignKeyState {
  bool Shift = false;
  bool Ctrl = false;
  bool Alt = false;
  bool WholeCols = false;  // whole sites selected
  bool WholeRows = false;  // whole sequences selected
  bool BlockSelected = false;
  bool EditorVisible = false;
  bool EditEnabled = true;
  bool AlignEnabled = true;
  bool CursorPastFirstSite = false;  // the cursor lies right of the first site column
  bool GapBeforeCursor = false;      // the character before the cursor is '-'
};
TAlignKeyCmd AlignKeyCommand(TAlignKey Key, const TAlignKeyState& S);

// ---- Cell colours ----
inline constexpr uint32_t AlignWhite = 0xFFFFFF;
inline constexpr uint32_t AlignBlack = 0x000000;
inline constexpr uint32_t AlignBlue = 0x0000FF;
inline constexpr uint32_t AlignYellow = 0xFFFF00;
inline constexpr uint32_t AlignRed = 0xFF0000;
inline constexpr uint32_t AlignMagenta = 0xFF00FF;
inline constexpr uint32_t AlignDisabledText = 0x808080;
inline constexpr uint32_t AlignSelectedBack = 0xF3F4B5;
inline constexpr uint32_t AlignFillerGrey = 0xA0A0A4;
inline constexpr uint32_t AlignCream = 0xFFFBF0;

struct TAlignCellInput {
  char Ch = ' ';
  bool IsDNA = true;
  bool GridEnabled = true;
  bool Selected = false;
  bool EditorVisible = false;
  bool ShowColor = true;
  bool ShowBGColor = false;
  bool Conserved = false;     // the site is conserved and marking is on
  bool MarkedSite = false;    // the row's marked site
  bool InMotifHit = false;    // highlighting on, a motif set, the cell in a hit
  uint32_t HighlightColor = AlignYellow;
  uint32_t HighlightFontColor = AlignRed;
};
struct TAlignCellLook {
  uint32_t Background = AlignWhite;
  uint32_t Text = AlignBlack;
  bool Bold = false;
  bool Italic = false;
};
TAlignCellLook AlignDataCellLook(const TAlignCellInput& In);
// A cell beyond its row's end: a grey filler gap when the grid pads short
// rows and the column lies within the longest row, else white.
TAlignCellLook AlignFillerCellLook(bool Selected);
// The residue colours of the data type, as 0xRRGGBB.
uint32_t AlignResidueBack(char Ch, bool IsDNA);
uint32_t AlignResidueText(char Ch, bool IsDNA);

// ---- Texts and small conversions ----
// The status bar's genetic code text.
std::string AlignGeneticCodeLabel(bool ProteinData, const std::string& CodeTableName, bool OnTranslatedPage);
// A selection of the translated page in codon coordinates of the data page.
void ProteinToCodonSites(int32_t ProteinFirst, int32_t ProteinLast, bool SingleCell, int32_t& First,
                         int32_t& Last);
// The main form's caption of a file: "Alignment Explorer (name)".
std::string AlignExplorerFileCaption(const std::string& FileNameWithoutFolder);
}  // namespace zova
