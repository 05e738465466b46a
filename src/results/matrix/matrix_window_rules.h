#pragma once
// The distance-matrix window without its widgets: row labels, what each grid
// cell shows and in which colours, the status-bar texts, the decimal places,
// which commands the window offers, the search through row labels, the
// sorts, the moves, and the commands that compute (overall and group
// averages, the list of missing distances, the description). TDisplayMatrixDlg
// renders this state and forwards its commands here; tests drive it headless.
//
// Grid rows and columns count from 1 (0 are the headers); display positions
// from 0. Questions and messages go through the platform's dialogs, text
// pages through the result display. Not thread-safe: the window's thread.

#include <cstdint>
#include <memory>
#include <string>

#include "results/matrix/display_matrix.h"

namespace zova {

// Colours as 0x00BBGGRR.
inline constexpr uint32_t MatrixAqua = 0xFFFF00;
inline constexpr uint32_t MatrixWhite = 0xFFFFFF;
inline constexpr uint32_t MatrixBlack = 0x000000;
inline constexpr uint32_t MatrixYellow = 0x00FFFF;
inline constexpr uint32_t MatrixSilver = 0xC0C0C0;
inline constexpr uint32_t MatrixNavy = 0x800000;
inline constexpr uint32_t MatrixRed = 0x0000FF;
inline constexpr uint32_t MatrixBlue = 0xFF0000;

// Decimal places a window starts with for the smallest absolute value: 2
// from 1 up, one more per decade below down to 10 above 1e-8; 10 for
// anything smaller, 0, negative or not a number (never beyond what the
// window can show).
int32_t BestPrecisionFor(double MinD);
// A value as the grid shows it: with 0 decimals rounded to an integer
// (halves to even); otherwise fixed notation with Decimals decimals and
// Decimals + 4 significant digits (exponent form when the integer part has
// more digits than that). No trailing blank.
std::string MatrixValueText(double Value, int32_t Decimals);

// The window's first size. Table is the whole table with its headers and
// frame, Chrome what the window adds around it (menus, tool bars, status
// bar), Default the window's size before it fits itself, MinWidth the tool
// bar's width, ScrollBar a scroll bar's breadth.
struct TMatrixFitInput {
  int32_t TableWidth = 0, TableHeight = 0;
  int32_t ChromeWidth = 0, ChromeHeight = 0;
  int32_t DefaultWidth = 0, DefaultHeight = 0;
  int32_t MinWidth = 0;
  int32_t ScrollBar = 0;
};
struct TMatrixFitSize {
  int32_t Width = 0, Height = 0;
};
// A dimension in which the whole table fits shrinks to it; one in which it
// does not keeps the default size and scrolls, and the other dimension then
// makes room for that scroll bar, so that no row or column hides under it.
// Never narrower than MinWidth (no tool button is cut).
TMatrixFitSize MatrixWindowFit(const TMatrixFitInput& In);

// How one cell is drawn.
struct TMatrixCellLook {
  enum class TAlign : uint8_t { Left, Center, Right };
  enum class TBackground : uint8_t { Fixed, Highlight, Colour };
  std::string Text;
  TBackground Background = TBackground::Colour;
  uint32_t Colour = MatrixWhite;  // when Background is Colour
  uint32_t FontColour = MatrixBlack;
  bool HighlightText = false;  // the system's highlight text colour
  TAlign Align = TAlign::Right;
  bool IsStdErr = false;
};

// What the window offers for its data, decided at first activation.
struct TMatrixWindowOffers {
  bool OwnFormatExport = true;  // the own-format export button
  bool PairNameEnabled = true;  // "Show Pair Name", and the two triangle buttons
  bool AverageMenu = false;
  bool GroupNameItems = false;  // "Show Group Names" and "By Group Name"
  bool OverallEnabled = false;
  bool GroupAverageItems = false;   // within, between and net between groups
  bool MatrixOutputAllowed = true;  // the export dialog may write a matrix
};

// The search box, tool bar and current row as a search sees and leaves them.
struct TMatrixSearchUi {
  std::string Query;
  bool ToolbarVisible = false;
  int32_t CurrentRow = 0;  // grid row, 0 for none
  bool FocusSearchBox = false;
};

enum class TMatrixSort : uint8_t { msRestore, msByName, msByGroup, msByDistance };

class TMatrixWindowState {
 public:
  // Data and VS are not owned and must outlive the state.
  TMatrixWindowState(TD_DisplayMatrix& Data, TVS_DisplayMatrix& VS);

  TD_DisplayMatrix& Data() const { return FData; }
  TVS_DisplayMatrix& VS() const { return FVS; }

  // Display switches (menu items and buttons).
  bool ShowNames = true;
  bool ShowGroupNames = true;
  bool ShowPairName = true;
  // Display position of the last search hit; -1 for none.
  int32_t SearchResultIndex = -1;
  // The window offers no caption or further averages (a group-average window).
  bool IsDerivedWindow = false;

  // First activation: the decimal places and what the window offers.
  TMatrixWindowOffers Offers() const;
  void ApplyBestPrecision();
  int32_t BestPrecision() const { return FBestPrecision; }
  bool CanIncPrecision() const { return FVS.FPrecision < TVS_DisplayMatrix::MaxPrecision; }
  bool CanDecPrecision() const { return FVS.FPrecision > 0; }
  void IncPrecision() { FVS.IncPrecision(); }
  void DecPrecision() { FVS.DecPrecision(); }
  bool IsTestResultValueLabelHints() const { return FData.FIsTestResult; }

  // ---- Labels and cells ----
  // The label of grid row Row (from 1): "Row. " when Numbered, then the name
  // and "{group}", the name, or the group, by ShowNames and ShowGroupNames.
  std::string RowLabel(int32_t Row, bool Numbered = true) const;
  // Cell (Row, Col) from 0; Selected and Focused as the grid has them.
  TMatrixCellLook CellLook(int32_t Row, int32_t Col, bool Selected, bool Focused) const;
  // Status panel 0 (the quantity of the focused cell: empty, value or
  // standard-error label) and panel 1 ("[row,col] (names) / method").
  std::string StatusQuantity(int32_t Row, int32_t Col) const;
  std::string StatusPosition(int32_t Row, int32_t Col) const;
  // Writes both into the view state's status texts.
  void UpdateStatus(int32_t Row, int32_t Col);
  // The mirror of a cell for the lower-left/upper-right switch.
  void SetLowerLeft(bool LowerLeft) { FData.isDataLowerLeft = LowerLeft; }

  // ---- Search ----
  // The first display position from Start (forward or backward) whose
  // numbered label contains Query, ignoring case; -1 for none, for Start
  // beyond the rows, without rows, or backward from a negative Start.
  int32_t SearchLabels(const std::string& Query, int32_t Start, bool Forward) const;
  // Searches, offers to wrap around, records the hit; the hit's grid row
  // becomes the current row. Returns the hit's position or -1.
  int32_t FindTaxon(const std::string& Query, int32_t Start, bool Forward, TMatrixSearchUi& Ui);
  void FindFirst(TMatrixSearchUi& Ui);
  void FindNext(TMatrixSearchUi& Ui);
  void FindPrevious(TMatrixSearchUi& Ui);

  // ---- Order ----
  // Sorts (messages "Application error when sorting items: " on failure);
  // the search hit follows its row.
  void Sort(TMatrixSort How);
  // Context-menu moves of grid row Row; nothing for the header row.
  void MoveToTop(int32_t Row);
  void MoveToBottom(int32_t Row);
  // A dragged row dropped elsewhere (grid rows).
  void MoveRow(int32_t From, int32_t To);

  // ---- Commands ----
  // "The overall average is " and the average ("n/c" without valid values).
  std::string OverallAverageMessage() const;
  void ShowOverallAverage() const;
  // The kind a group-average command's caption asks for; raises
  // "Application Error: invalid call to GpsAvgItemClick" for other captions.
  static TDistType GroupAverageKind(const std::string& Caption);
  // A new, initialized group-average table of this pairwise table.
  std::unique_ptr<TD_DisplayMatrix> CreateGroupAverages(TDistType Kind) const;
  // Its window caption after the caption prefix: ": Avg. within groups", ...
  static std::string GroupAverageCaption(TDistType Kind);
  // "Show Input Data Title", "Show Analysis Description", the summary and the
  // missing-distance list, as their commands show them.
  void ShowTitle() const;
  void ShowDescription();
  void ShowAnalysisSummary() const;
  void ShowInvalidDistances() const;

 private:
  void SortGroupLevel();
  // The common start of the finds: clears the hit, shows the tool bar; false
  // (after asking for a query) when the query is blank.
  bool StartSearch(TMatrixSearchUi& Ui);
  TD_DisplayMatrix& FData;
  TVS_DisplayMatrix& FVS;
  int32_t FBestPrecision = 3;
};

}  // namespace zova
