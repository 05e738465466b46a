#pragma once
// TSeqExplorerCore: the Sequence Data Explorer without its window. It keeps
// what the window shows besides the data (grid counts, scroll position and
// current cell, the fixed columns, the action states, the search panel, the
// group counts, the status-bar texts) and carries out every command of the
// explorer on the active data set (D_InputSeqData) and the view state
// (TVS_SeqDataExplorer). The window (ui/seq_data_explorer.h) forwards user
// input here and paints what this object says; tests drive it headless.
//
// Grid coordinates: row 0 is the header, grid row r (r >= 1) shows display
// row r - 1 of the data set; the first FixedCols() columns are the names
// column and, while group names are shown, the group column; grid column c
// at or after them shows site c - FixedCols() (0-based, current view).
//
// The user is reached through the platform dialogs (messages, questions,
// input boxes); windows this object cannot make (the Taxa/Groups and
// genetic-code dialogs, progress windows, fonts) through ISeqExplorerHost.
// Commands catch the errors they expect (bad input, a refused file) and show
// them; others let errors through to the window's handler. User-interface
// thread only, except the motif count and the search for dates in the names,
// which run on workers the explorer owns and stops when it goes. An edit of
// the data asked for while workers read them is put off until they have
// ended (EditNowOrLater, data/seq_data_workers.h). A put-off edit keeps what
// the user clicked (the taxa of the rows), not grid positions: the grid goes
// on showing the data as they were, and the edits before it may move rows
// once they run.
//
// Definitions by topic:
//   seq_explorer_core.cpp       creation, grid geometry, initialise, ApplyUpdate, toggles, status, enabling
//   seq_explorer_cells.cpp      what every cell shows (looks), hints, summary strip
//   seq_explorer_navigation.cpp current cell, keys, site box, mouse on fixed columns, row moves
//   seq_explorer_highlight.cpp  highlight choice and stepping between highlighted sites
//   seq_explorer_search.cpp     the search panel: names, groups, motifs, marks, motif count
//   seq_explorer_groups.cpp     groups, species, populations, group source, group counts
//   seq_explorer_selection.cpp  selection rules, sorts and moves of taxa
//   seq_explorer_translate.cpp  the translated view and the genetic code

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/zova_consts.h"
#include "data/command_data.h"
#include "data/data_services.h"
#include "explorers/sequence/col_list.h"
#include "explorers/sequence/seq_explorer_actions.h"
#include "explorers/sequence/seq_explorer_state.h"

namespace zova {

class IRuntimeProgress;
class TD_InputSeqData;
class TDomainInfo;
class TGroupCount;
class TOtuInfo;
template <class T>
class THashList;
class TCountMotifsThread;

// ---- Messages ----
inline constexpr char MsgNoHighlightedSiteForward[] =
    "No more highlighted sites found in this direction. Resume search from the beginning?";
inline constexpr char MsgNoHighlightedSiteBackward[] =
    "No more highlighted sites found in this direction. Resume search from the end?";
inline constexpr char MsgCannotUnselectAll[] = "Sorry, you cannot unselect all sequences";
inline constexpr char MsgSelectAllNotAvailable[] =
    "The \"Select All\" option is not available when \"Show Only Selected Sequences\" is turned on.";
inline constexpr char MsgInvalidRowRange[] =
    "Invalid row or range.  \n\nFor a single row, type the row number (listed next to the taxa name).\r\n"
    "For a range, type the first row, a dash (-), then the end row. ex. 1-10";
inline constexpr char MsgQueryNotFoundAskTop[] = "Query name not found. Do you want to go to the top and search again?";
inline constexpr char MsgQueryNotFound[] = "Query name not found.";
inline constexpr char MsgNoMoreNames[] = "No more instances of the query name were found.";
inline constexpr char MsgNoMoreGroups[] = "No more instances of the group name were found.";
inline constexpr char MsgNoMoreMotifs[] = "There are no more matches to the motif.";
inline constexpr char MsgNoEarlierMotifs[] = "There are no more matches to the motif before this location.";
inline constexpr char MsgSpecifyMotif[] = "Please specify a motif to search for.";
inline constexpr char MsgMotifTooLong[] =
    "Length of search motif cannot be greater than the number of positions in the data.";
inline constexpr char MsgMotifLongerThanAlignment[] =
    "search motif cannot be longer than the sequence alignment to search";
inline constexpr char MsgSearchForAMotif[] = "Search for a Motif";
inline constexpr char MsgPercentageOutOfRange[] = "The percentage must be a whole number from 1 to 100.";
inline constexpr char MsgCountingMotifs[] = "Counting motifs...";
inline constexpr char MsgTipDateParserNotInstalled[] =
    "Developer error: no search for dates in sequence names is installed";
inline constexpr char MsgTipDateSearchRunning[] =
    "A search for dates in the sequence names is still running. Wait for it, or press Stop in its progress window.";
inline constexpr char MsgEditWaitsForReaders[] = "Waiting for the runs reading these data to end";

// The windows the explorer needs but cannot make itself. Every member has a
// default that shows nothing, so tests override only what they look at.
class ISeqExplorerHost {
 public:
  virtual ~ISeqExplorerHost() = default;
  // Pixel width of a text in the grid font; the height of a line of it.
  virtual int32_t TextWidth(const std::string& Text) const { return 8 * static_cast<int32_t>(Text.size()); }
  virtual int32_t TextHeight() const { return 16; }
  virtual int32_t CheckBoxWidth() const { return 16; }
  virtual int32_t WindowWidth() const { return 1000; }
  // Something visible changed: cells, counts, actions, status or panels.
  virtual void Changed() {}
  // The Taxa/Groups dialog: rebuild its tree; show it modally with the group
  // source preset (false when there is no dialog). The dialog edits the taxa
  // directly (setting IsDirty) and reports its group-source choice.
  virtual void RefillTaxaGpsTree() {}
  virtual bool ShowTaxaGpsDlg(int32_t& GroupTagIndex, bool& GroupTagSourceChanged) {
    (void)GroupTagIndex;
    (void)GroupTagSourceChanged;
    return false;
  }
  // The genetic-code dialog with Name preselected; true on OK with the choice.
  virtual bool ChooseGeneticCode(std::string& Name, std::string& Table) {
    (void)Name;
    (void)Table;
    return false;
  }
  // The user chose another genetic code here; the main window keeps it too.
  virtual void CodeTableChanged(const std::string& Name, const std::string& Table) {
    (void)Name;
    (void)Table;
  }
  // A progress window (not yet shown) for the name and group searches; null for none.
  virtual std::unique_ptr<IRuntimeProgress> CreateSearchProgress() { return nullptr; }
  // A wait window; null for none.
  virtual std::unique_ptr<IPleaseWait> CreateWait() { return nullptr; }
};

// What one cell shows. Colours are 0xRRGGBB; FixedColour means the
// platform's colour of fixed cells.
struct TSeqCellLook {
  enum class TKind : uint8_t { None, FixedHeader, DataHeader, Names, Group, Data };
  static constexpr uint32_t FixedColour = 0xFF000000u;
  TKind Kind = TKind::None;
  uint32_t Background = 0xFFFFFF;
  uint32_t TextColor = 0x000000;
  // Up to the first character for data cells; names and headers carry more.
  std::string Text;
  bool Bold = false;
  bool CheckBox = false;
  bool Checked = false;
  bool FocusRect = false;
  // Header of a fixed column.
  TColumnsSortOrder SortMark = soNone;
  bool HeaderPressed = false;
  // Header of a data column of untranslated coding data: 1, 2 or 3 for the
  // codon position framed, 0 for none.
  uint8_t CodonBracket = 0;
  // After the cell: a gene/domain boundary line (data columns), the
  // current column's frame (with its top or bottom edge on the first or last row).
  bool DomainBoundary = false;
  bool CurrentColumn = false;
  bool FrameTop = false;
  bool FrameBottom = false;
};

// One column of the summary strip: a gene or domain, or a run of sites outside them.
struct TBirdColumn {
  const TDomainInfo* Domain = nullptr;  // a placeholder for a run (never null)
  std::string GeneText;                 // row 0
  std::string DomainText;               // row 1
  int32_t Sites = 0;
  int32_t Width = 0;
  bool Placeholder = false;
};

// The frame of the summary strip: the part of the alignment the grid shows.
struct TBirdFrame {
  int32_t Left = 0;
  int32_t Width = 0;
  int32_t Tick = 0;
};

// The search types of the search panel (the type box's items).
enum class TSeqSearchType : int8_t { None = -1, Name = 0, Group = 1, Motif = 2 };

// An input the explorer asks for, as the platform's input box gets it.
using TInputAsker = std::function<bool(const std::string& Caption, const std::string& Prompt, std::string& Value)>;

// The rows of a range typed as "n" or "first-last" (no blank before the
// dash), each within 1..Rows, first <= last; false for anything else.
bool ParseRowRange(const std::string& Answer, int32_t Rows, int32_t& First, int32_t& Last);

// A search for sampling dates in taxon names, run away from the user
// interface for the explorer, which owns it: freeing it stops the search
// (and closes its progress window), and its Done never runs afterwards.
class TAllOtuInfo;
class ITipDateSearch {
 public:
  virtual ~ITipDateSearch() = default;
  // After Done: gives each taxon of Taxa whose name was searched and gave a
  // date that date (matched by name); nothing after a Stop or an error.
  virtual void AssignTipDates(TAllOtuInfo& Taxa) const = 0;
};
// Starts the search over Names with a date format; Done runs on the
// user-interface thread when it has ended. The program installs the
// launchers' at start-up; without one "Select Earliest in Each Group" stops,
// after the format is asked, with MsgTipDateParserNotInstalled.
using TTipDatesDone = std::function<void(bool Cancelled, bool Success, const std::string& LogText)>;
using TTipDateParser = std::function<std::unique_ptr<ITipDateSearch>(
    std::vector<std::string> Names, const std::string& DateFormat, TTipDatesDone Done)>;
TTipDateParser SetTipDateParser(TTipDateParser Parser);

// The group-source members the "Set Group Tag" items stand for (item i = member i).
const std::array<const char*, 10>& GroupTagItemNames();

class TSeqExplorerCore : public IColListOwner {
 public:
  // Host may be null (nothing to ask of a window); not owned.
  TSeqExplorerCore(TVS_SeqDataExplorer& View, ISeqExplorerHost* Host);
  ~TSeqExplorerCore() override;
  TSeqExplorerCore(const TSeqExplorerCore&) = delete;
  TSeqExplorerCore& operator=(const TSeqExplorerCore&) = delete;

  TVS_SeqDataExplorer& View() { return FView; }
  const TVS_SeqDataExplorer& View() const { return FView; }
  TSeqActionStates& Actions() { return FActions; }
  const TSeqActionStates& Actions() const { return FActions; }
  TColList& ColList() { return FColList; }
  const TColList& ColList() const { return FColList; }
  void SetHost(ISeqExplorerHost* Host) { FHost = Host; }
  // Replaces the input box (tests; the platform's input box by default).
  void SetInputAsker(TInputAsker Asker) { FAsk = std::move(Asker); }
  void SetDestroying() { FDestroying = true; }

  // ---- The data ----
  // The active data set; null when no sequence data are open.
  TD_InputSeqData* Data() const;
  // Whether the data may be edited now; the explorer's own motif count is
  // stopped first. While workers read the data, false: Again then runs on
  // the user-interface thread once they have ended (unless this explorer has
  // gone or shows other data by then; it checks again), and the status bar
  // says that the change waits.
  bool EditNowOrLater(std::function<void()> Again);
  // The edits put off and not yet run.
  int32_t PutOffEdits() const { return FPutOffEdits; }
  // Whether a search for dates in the names runs.
  bool TipDateSearchRunning() const { return FTipDateSearch && !FTipDateSearchDone; }
  int32_t GetNumSeqs() const;
  int32_t GetNumSites() const;
  bool IsShowingAminoAcidData() const;
  int32_t NumberOfFixedColsVisible() const { return FColList.GetVisibleCount(); }

  // ---- Grid geometry (the window reports its viewport; everything else lives here) ----
  int32_t RowCount() const { return FRowCount; }
  int32_t ColCount() const { return FColCount; }
  int32_t FixedCols() const { return FFixedCols; }
  int32_t Col() const { return FCol; }
  int32_t Row() const { return FRow; }
  // First visible scrolling column and row.
  int32_t LeftCol() const { return FLeftCol; }
  int32_t TopRow() const { return FTopRow; }
  int32_t VisibleColCount() const { return FVisibleCols; }
  int32_t VisibleRowCount() const { return FVisibleRows; }
  int32_t DefaultColWidth() const { return FDefaultColWidth; }
  int32_t DefaultRowHeight() const { return FDefaultRowHeight; }
  // Width of a fixed column (grid index below FixedCols()).
  int32_t FixedColWidth(int32_t Col) const;
  int32_t FixedColsWidth() const;
  // How many whole data columns and rows fit the window's viewport.
  void SetViewport(int32_t Width, int32_t Height);
  int32_t ViewportWidth() const { return FViewportWidth; }
  int32_t ViewportHeight() const { return FViewportHeight; }
  void SetLeftCol(int32_t Value);
  void SetTopRow(int32_t Value);
  // The cell at a viewport point; false outside the cells.
  bool CellAt(int32_t X, int32_t Y, int32_t& ACol, int32_t& ARow) const;
  // A cell's rectangle in the viewport (X, Y, W, H); false when not visible.
  bool CellRect(int32_t ACol, int32_t ARow, int32_t& X, int32_t& Y, int32_t& W, int32_t& H) const;

  // ---- Life cycle ----
  // Prepares the grid for the data set just read. Failures show "Oh no! An
  // error has occurred: " + message and return false (the window closes).
  // FromSession keeps the view state a data session restored (names and the
  // identical symbol on); ApplyToVisual then shows it.
  bool Initialize(bool FromSession = false);
  // When the window is shown: drops group names of data without groups,
  // shows the summary strip for two or more genes or domains.
  void FormShow();
  // When the window is activated: refreshes the statistics strings of a current data cell, Group Source, developer
  // items.
  void FormActivate();
  // Re-applies changes made to the data set elsewhere (Taxa/Groups dialog,
  // genes and domains, taxon check boxes, the special highlights).
  void ApplyUpdate();
  // Default cell sizes and fixed column widths from the grid font.
  void UpdateGridSizes();
  void UpdateFixedColWidth();
  // UpdateFixedColWidth with the grid laid out again, the current cell kept on its site.
  void RelayFixedCols();
  int32_t GetMaxCharLen() const;
  void CustomColsChanged() override;

  // ---- Display toggles ----
  void ToggleShowOnlySelected();
  void ToggleUseIdenticalSymbol();
  void ToggleColorCells();
  void ToggleShowNames();
  void ToggleShowGroupNames();
  void ToggleShowGroupSize();
  void ToggleSummaryView();
  void ToggleGeneDomainBoundaries();
  void ToggleIndependentSites();
  void ToggleHideMotifSearchResults();
  void UseAllSelectedSites();
  void UseOnlyHighlightedSites();
  // The statistics output actions (one checked at a time).
  void SetStatisticsOutput(const std::string& ActionName);
  // A new highlight colour (0x00BBGGRR).
  void SetHighlightColor(int32_t Color);
  // Brings the actions in line with a stored view state (a data session): ApplyToVisual.
  void ApplyToVisual();

  // ---- Status ----
  // The four status-bar panels.
  std::array<std::string, 4> StatusPanels() const;
  void UpdateCurStatisticsStrings(int32_t ACol, int32_t ARow);
  // Sets the commands from the data and clears the site highlight, unless
  // KeepHighlight (a restored session keeps the highlight it was saved with).
  void AdjustEnabledStatus(bool KeepHighlight = false);
  // The data-session file name the save dialog proposes for a data file name.
  static std::string ProposedSessionFileName(const std::string& DataFileName);
  // Appends ".zdsx" unless present.
  static std::string SessionFileNameWithExtension(const std::string& FileName);
  // Writes the data session; false with the writer's message shown.
  bool SaveSessionTo(const std::string& FileName);
  std::string NumSelectedTaxaString() const;
  std::string NumSelectedGroupsString() const;

  // ---- Cells (seq_explorer_cells.cpp) ----
  TSeqCellLook CellLook(int32_t ACol, int32_t ARow, bool Focused, bool Selected = false) const;
  // The group label of display row Row, with the size suffix when sizes are shown.
  std::string GroupLabel(int32_t DisplayRow) const;
  // The cell hint of a data cell: codon and amino acid of untranslated coding data; empty for none.
  std::string CellHint(int32_t ACol, int32_t ARow) const;
  // The summary strip's columns for a strip Width pixels wide; its frame.
  std::vector<TBirdColumn> BirdColumns(int32_t Width);
  TBirdFrame BirdFrame(int32_t Width) const;
  // A click or drag in the strip at X: moves the grid there.
  void FocusBirdWindowOn(int32_t X, int32_t Width);
  // The hint of a strip cell.
  static std::string BirdHint(int32_t StripRow, const std::string& CellText);

  // ---- Navigation (seq_explorer_navigation.cpp) ----
  // Makes a cell current (false for a negative column or row).
  bool SelectCell(int32_t ACol, int32_t ARow);
  // Shift or Ctrl with an arrow key (Key: 'L', 'R', 'U', 'D').
  void PageMove(char Key);
  // The site box.
  int32_t SiteBoxValue() const { return FSiteBoxValue; }
  int32_t SiteBoxMax() const { return FSiteBoxMax; }
  void SiteBoxChanged(int32_t Value);
  void SiteBoxEnter();
  void SiteBoxExit();
  // The column list's scroll bar set-up.
  struct TScrollSetup {
    bool Visible = false;
    int32_t Min = 1, Max = 1, Page = 1, LargeChange = 1, Position = 1;
  };
  TScrollSetup HorizScroll() const;
  TScrollSetup VertScroll() const;
  // Clicks on the names column, its header and the group column.
  void NamesHeaderCheckClick();
  void HeaderClick(int32_t ACol);
  void TaxonCheckClick(int32_t ARow);
  void FixedCellClick(int32_t ARow, bool Shift);
  void RightClickRow(int32_t ARow);
  // Dragging a fixed column's edge: its new width; false when the column would hide (the caller asks).
  bool ResizeFixedCol(int32_t ACol, int32_t NewWidth);
  // Hides the names or group column after the user agreed.
  void HideFixedCol(int32_t ACol);
  // A taxon dragged from grid row From to grid row To.
  void MoveRow(int32_t From, int32_t To);

  // ---- Highlighting (seq_explorer_highlight.cpp) ----
  // The one handler of every highlight action; None clears the highlight.
  // A class action turns its class on, or off when it is already on; a
  // special one asks for the percentage. Reapply (the refresh after the
  // data changed) shows the same class again, with the same percentage.
  void HighlightSitesClick(TSeqHighlightKind Sender, bool Reapply = false);
  // An action handler: the handler, then its own check mark (and the labelled checks).
  void HighlightActionExecute(TSeqHighlightKind Kind);
  void NextHighlight();
  void PreviousHighlight();
  int64_t HighlightSearchPos() const { return FHighlightSearchPos; }
  // The Special tool button (coverage, CpG) is down.
  bool SpecialButtonDown() const { return FSpecialButtonDown; }
  // The status text of the current highlight.
  std::string HighlightStatusText() const;
  static const char* HighlightActionName(TSeqHighlightKind Kind);

  // ---- Translation and genetic code (seq_explorer_translate.cpp) ----
  void Translate();
  // After the code table changed: new codon tables, no highlight, re-translation.
  void UpdateCodeTable();
  // Select Code Table...: the dialog through the host.
  void SelectCodeTable();
  // The amino-acid site to put the cursor on after translating from nucleotide site C.
  static int32_t AminoSiteForNucSite(const TD_InputSeqData& Data, int32_t C);

  // ---- Search panel (seq_explorer_search.cpp) ----
  bool SearchPanelVisible() const { return FSearchPanelVisible; }
  TSeqSearchType SearchType() const { return FSearchType; }
  // "found": step buttons shown, Search hidden.
  bool SearchFoundState() const { return FSearchFound; }
  const std::string& SearchText() const { return FSearchText; }
  // The tool tip of the Translate action.
  const std::string& TranslateHint() const { return FTranslateHint; }
  const std::vector<std::string>& SearchHistory() const { return FSearchHistory; }
  const std::string& MotifCountText() const { return FMotifCountText; }
  const std::string& FoundTaxonName() const { return FFoundTaxonName; }
  void ShowFind(bool ByAction);
  void HideFind();
  void CloseSearchPanel();
  void FindSeqName();
  void FindMotif();
  void SetSearchType(TSeqSearchType Type);
  void SearchBoxChanged(const std::string& Text);
  void SearchBoxEnter();
  void SearchBtnClick();
  void FindNext();
  void FindPrevious();
  void FindNextSeq();
  void FindPrevSeq();
  void FindNextGrp();
  void FindPrevGrp();
  void FindNextMotif();
  // The panel's backward step and the menu's.
  void FindPrevSingleMotif();
  void FindPrevMotif();
  // The forward step from display row FirstRow and site FirstSite; raises
  // when the motif is longer than the data.
  bool SearchNextSingleMotif(const std::string& Motif, int32_t FirstRow, int32_t FirstSite);
  // Text matches FMotifSearch letter by letter.
  bool MatchSearchBox(const std::string& Text) const;
  // The cell of display row Row and 1-based site Site lies in an occurrence of the searched motif.
  bool SiteInSearchBox(int32_t Row, int32_t Site) const;
  // The stored hit covering display row Row and site index Site; null for none.
  const TSearchResult* GetSearchResult(int32_t Row, int32_t Site) const;
  // Starts the background count of Motif; the label reads "Counting motifs...".
  void LaunchCountMotifsThread(const std::string& Motif);
  // The count thread's end (on the user-interface thread).
  void CountMotifsDone(bool Success, int64_t Count, const std::string& Motif, const std::string& LogText);
  // The label text of a count; an empty motif or a negative count clears it.
  void UpdateMotifCountLabel(const std::string& Motif, int64_t Count);
  // True while a count reads the data set: taxa, groups and sites are not to be edited meanwhile.
  bool MotifCountRunning() const { return FMotifCountRunning; }
  // Stops and waits for a running count (edits, window destruction, tests).
  void WaitForMotifCount();

  // ---- Groups (seq_explorer_groups.cpp) ----
  enum class TNameMenuKind : uint8_t { Group, Species, Population };
  struct TNameMenuItem {
    std::string Caption;
    bool Checked = false;
  };
  // The names of the group, species or population context menu opened on grid row ARow.
  std::vector<TNameMenuItem> NameMenuItems(TNameMenuKind Kind, int32_t ARow) const;
  // A name item chosen in a context menu opened on grid row ARow.
  void ChangeNameClick(TNameMenuKind Kind, const std::string& Caption, int32_t ARow);
  void AddGroup();
  void AddSpecies();
  void AddPopulation();
  void EditGroups();
  // An item of a group-source menu (0..9); any other index only resets the counts.
  void SetGroupItemClick(int32_t Index);
  void EnableDisableGroupTagItems();
  int32_t GroupTagCheckedIndex() const;
  void UpdateGroupTagMenuCheckedItem(int32_t Index);
  void ResetGroupCounts();
  const THashList<TGroupCount>* GroupCounts() const { return FGroupCounts.get(); }
  bool GroupSourceEnabled() const { return FGroupSourceEnabled; }

  // ---- Selection and order (seq_explorer_selection.cpp) ----
  void UnselectSmallGroups();
  void UnselectUngrouped();
  void SelectLargestGroups();
  void SelectOneFromEachGroup();
  void SelectEarliestDatedSeqInEachGroup();
  // The end of the tip-date search.
  void ParseTipDatesDone(bool Cancelled, bool Success, const std::string& LogText);
  void SelectEarliestDatedSequenceInEachGroup();
  // The sort submenu (Display menu): sorts by the item and checks it.
  void SortSequences(const std::string& ItemName);
  void SortByNameAsc();
  void SortByNameDesc();
  void SortBySimilarityToFirstSequence();
  void SortByTaxaGpsDlg();
  void RestoreInputOrder();
  void MoveToTop(int32_t ARow);
  void MoveToBottom(int32_t ARow);

  // Runs an action by name; false for an action that the window (or its
  // features) carries out instead.
  bool Execute(const std::string& ActionName);
  // An action that nothing carries out is a programming error: says so,
  // naming the command (its caption without the '&' marks).
  static void ReportActionWithoutHandler(const std::string& Caption);

 private:
  friend class TSeqExplorerCoreTestAccess;
  ISeqExplorerHost& Host() const;
  // Taken before a prompt (a modal dialog): whether this explorer and the
  // data it started on outlived it (data/command_data.h). Asked after the
  // prompt, before anything of this is reached.
  class TPromptGuard {
   public:
    explicit TPromptGuard(std::weak_ptr<int> Alive) : FAlive(std::move(Alive)), FData(TCommandData::OfActiveData()) {}
    bool Lives() const { return !FAlive.expired() && FData.StillActive(); }

   private:
    std::weak_ptr<int> FAlive;
    TCommandData FData;
  };
  TPromptGuard BeforePrompt() const { return TPromptGuard(FAlive); }
  // A line of text from the user; false when cancelled, and when this
  // explorer or its data went while the box waited (the caller then ends).
  bool Ask(const std::string& Caption, const std::string& Prompt, std::string& Value) const;
  // A yes-no question; false for No, and when this explorer or its data went meanwhile.
  bool Confirm(const std::string& Msg, const std::string& Caption) const;
  // An integer above 0 asked again and again until given or cancelled.
  std::optional<int32_t> AskPositive(const std::string& Caption, const std::string& Prompt);
  void Changed() const { Host().Changed(); }
  // Display order rebuilt, reference row reset, row count updated.
  void RebuildDisplayOrder();
  void SetGridCounts(int32_t Rows, int32_t Cols, int32_t Fixed);
  void ClampScroll();
  void SetCurrentCol(int32_t Value);
  void SetCurrentRow(int32_t Value);
  void PlaceFoundCell(int32_t DisplayRow, int32_t Site, int32_t MotifLength);
  int32_t SelectableCol(int32_t Value) const;
  int32_t SelectableRow(int32_t Value) const;
  void ShowHighlightedSite(int64_t Position);
  void AfterTaxaSelectionChanged();
  void AfterSort();
  void ResetSearchBtns();
  bool SearchPrevMotifFrom(const std::string& Motif, int32_t StartSite, bool AlwaysWait, const std::string& Action);
  bool RunNameSearch(bool Groups, bool First, bool Forward);
  void SetStatusStrings0To3AfterSwitch();
  void ApplyGenesDomainsChanged(TD_InputSeqData& D);
  void SetSortItemChecked(const std::string& ItemName);
  void ClearGroupCountsList();

  // ---- What a click on a row meant (seq_explorer_navigation.cpp) ----
  // The taxon grid row ARow shows now; null for none.
  TOtuInfo* TaxonAtRow(int32_t ARow) const;
  // The taxa of the marked rows, in row order (none while no row is marked).
  std::vector<TOtuInfo*> MarkedTaxa() const;
  // Whether Taxon is a record of the active set now.
  bool HoldsTaxon(const TOtuInfo* Taxon) const;
  // The grid row that shows Taxon now; 0 when none does.
  int32_t RowOfTaxon(const TOtuInfo* Taxon) const;
  // The edits of clicks, acting on the taxa clicked.
  void ToggleTaxonUsed(TOtuInfo* Taxon);
  void KeepOnlyOrSelectAll(TOtuInfo* First);
  void MoveTaxonToRow(TOtuInfo* Taxon, int32_t To);
  void MoveTaxonToEnd(TOtuInfo* Taxon, bool Top);
  void NameTaxa(TNameMenuKind Kind, const std::string& Caption, const std::vector<TOtuInfo*>& Taxa);
  void AddGroupOf(const std::vector<TOtuInfo*>& Taxa);

  TVS_SeqDataExplorer& FView;
  ISeqExplorerHost* FHost;
  TInputAsker FAsk;
  TSeqActionStates FActions;
  TColList FColList;
  bool FDestroying = false;
  bool FUpdatingFixedCols = false;
  bool FUpdatingSiteAttrsOnly = false;
  bool FUpdatingGroupTagMenus = false;
  bool FGroupSourceEnabled = false;

  // Grid.
  int32_t FRowCount = 1;
  int32_t FColCount = 1;
  int32_t FFixedCols = 1;
  int32_t FLeftCol = 1;
  int32_t FTopRow = 1;
  int32_t FCol = 1;
  int32_t FRow = 1;
  int32_t FVisibleCols = 1;
  int32_t FVisibleRows = 1;
  int32_t FViewportWidth = 800;
  int32_t FViewportHeight = 600;
  int32_t FDefaultColWidth = 20;
  int32_t FDefaultRowHeight = 18;
  int32_t FSiteBoxValue = 1;
  int32_t FSiteBoxMax = 1;

  // Highlighting and translation.
  int64_t FHighlightSearchPos = -1;
  bool FSpecialButtonDown = false;
  int32_t FSavedNucCol = 0;
  std::string FTranslateHint = "Translate Sequences";
  std::vector<std::string> FNucMotifHistory;
  std::vector<std::string> FAminoMotifHistory;

  // Search panel.
  bool FSearchPanelVisible = false;
  TSeqSearchType FSearchType = TSeqSearchType::Name;
  bool FSearchFound = false;
  std::string FSearchText;
  std::vector<std::string> FSearchHistory;
  std::string FMotifCountText;
  std::string FFoundTaxonName;
  bool FMotifCountRunning = false;
  // The running (or last) count; kept so that it can be waited for.
  std::unique_ptr<TCountMotifsThread> FCountThread;
  // The running (or last) search for dates in the names.
  std::unique_ptr<ITipDateSearch> FTipDateSearch;
  bool FTipDateSearchDone = false;
  struct TTipDateEnd {
    bool Cancelled = false;
    bool Success = false;
    std::string LogText;
  };
  std::optional<TTipDateEnd> FTipDateEnd;
  // Edits put off until the data's readers end; what they hold to see whether this explorer is still there.
  int32_t FPutOffEdits = 0;
  std::shared_ptr<int> FAlive = std::make_shared<int>(0);
  // Shortcuts lifted while the panel is open, to give back exactly.
  std::vector<std::pair<std::string, std::string>> FLiftedShortcuts;

  // Groups.
  std::unique_ptr<THashList<TGroupCount>> FGroupCounts;
  std::vector<std::unique_ptr<TDomainInfo>> FPlaceholderDomains;
};

}  // namespace zova
