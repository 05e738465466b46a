#pragma once
// The Distance Data Explorer without its window: the view state
// (TVS_DistDataExplorer, installed as VS_DistDataExplorer while the explorer
// exists) and the rules the window follows for labels, cell texts, column
// widths, precision, the label search, scroll bars and the overall average.
// The window (ui/dist_data_explorer.h) draws from the active distance data set
// through these; nothing here copies the data.
//
// Grid coordinates: display index i is grid row i + 1 and grid column i + 1;
// row 0 holds the column numbers, column 0 the row labels. Pixel widths come
// from a text-width callable (the grid's font), so the rules are tested with
// any metric. User-interface thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/input_dist_data.h"

namespace zova {

// ---- View state ----

class TVS_DistDataExplorer : public TDistExplorerView {
 public:
  TVS_DistDataExplorer();

  // Takes the stored fields a data session restored.
  void AssignStored(const TDistExplorerView& Stored);
  // Before the first showing: the window's precision when none is set yet.
  void Initialize(int32_t WindowPrecision);
  bool PrecisionUnset() const { return DecimalPlaces < 0; }

  // Position of a taxon in the Taxa/Groups dialog: the stored one, the Id
  // itself beyond the stored ones.
  int32_t GetTaxaGpsDlgOrder(int32_t Id) const override;
  // Grows the list with zeros up to Id and stores Position there.
  void SetTaxaGpsDlgOrder(int32_t Id, int32_t Position) override;
  const std::vector<int32_t>& TaxaGpsDlgOrder() const { return FTaxaGpsDlgOrder; }

  bool ColWidthsDone = false;
  int32_t MaxTaxaNamePixels = -1;
  int32_t MaxGpNamePixels = -1;
  bool ResizingNamesColumn = false;

 private:
  std::vector<int32_t> FTaxaGpsDlgOrder;
};

// ---- Texts of the grid ----

inline constexpr int32_t MaxDistPrecision = 10;
inline constexpr char MissingDistText[] = "n/c";

// "<row>. <name>", then " {<group>}" when groups are shown and the taxon has one.
std::string DistRowLabel(int32_t GridRow, const std::string& Name, const std::string& Group, bool ShowGroups);
// What a data cell shows: "n/c" for a missing value; the value with
// Precision decimals and a trailing blank; with precision 0 the rounded
// value and a blank.
std::string DistCellText(double Value, bool Missing, int32_t Precision);
// The text that measures a data column: "n/c", " %.(p+1)f " or the rounded value.
std::string DistMeasureText(double Value, bool Missing, int32_t Precision);

// The number of integer digits of the largest distance (at least one).
int32_t LeftOfDecimalDigits(double MaxDistance);

using TTextWidthFunc = std::function<int32_t(const std::string&)>;

// The width of the names column: the widest selected name, the row-number
// prefix of the row count ("<RowCount>. "), the check-box image and 4;
// with groups shown also the widest group and "{ }".
int32_t DistNamesColumnWidth(const TD_InputDistdata& Data, int32_t RowCount, int32_t CheckImageWidth, bool ShowGroups,
                             const TTextWidthFunc& Width);
// The default width of the data columns: the widest measuring text of the
// cells below the diagonal of the displayed taxa, plus 6.
int32_t DistDataColumnWidth(const TD_InputDistdata& Data, int32_t Precision, const TTextWidthFunc& Width);

// ---- Precision ----
struct TPrecisionButtons {
  int32_t Precision = 0;
  bool DecreaseEnabled = false;
  bool IncreaseEnabled = false;
  bool Changed = false;
};
// One step down (Delta -1) or up (+1) within 0 .. 10.
TPrecisionButtons StepPrecision(int32_t Precision, int32_t Delta);

// ---- Label search ----

// The first display index from Start (forward, or backward) whose lower-case
// label contains the lower-case query; -1 when none or Start is outside.
int32_t FindDistLabel(const std::vector<std::string>& Labels, const std::string& Query, int32_t Start, bool Forward);

// What a search command asks and where it starts.
struct TDistSearchPlan {
  enum class TKind { Search, AskWrap, Nothing } Kind = TKind::Search;
  int32_t Start = 0;
  bool Forward = true;
  std::string Question;  // for AskWrap: the question; Yes searches from WrapStart
  int32_t WrapStart = 0;
};
// Find Next from the current grid row (RowCount includes the number row).
TDistSearchPlan PlanFindNext(int32_t CurrentRow, int32_t RowCount);
// Find Previous from the current grid row.
TDistSearchPlan PlanFindPrevious(int32_t CurrentRow, int32_t RowCount);
// The question after a failed search, or none when it cannot wrap.
std::optional<std::string> NotFoundWrapQuestion(const std::string& Query, bool Forward, int32_t Start,
                                                int32_t LastIndex);
std::string QueryNotFoundMessage(const std::string& Query);

// ---- Scroll bars ----
struct TScrollBarSetup {
  bool Visible = false;
  int32_t Min = 1;
  int32_t Max = 1;
  int32_t PageSize = 1;
  int32_t LargeChange = 1;
};
// For Count cells of which Fixed are fixed and Visible fit in the view.
TScrollBarSetup DistScrollBar(int32_t Count, int32_t Fixed, int32_t Visible);

// ---- Check boxes ----
// Whether (X, Y) within a label cell of CellHeight hits the check-box image
// (drawn 1 pixel from the left, vertically centred).
bool HitsCheckBox(int32_t X, int32_t Y, int32_t CellHeight, int32_t ImageWidth, int32_t ImageHeight);

// ---- Averages ----
// "The overall average is <value>" with Precision decimals; a data set
// without any valid pair gets a message saying so.
std::string OverallAverageMessage(double Average, int32_t Precision);

// ---- Result windows the explorer opens ----

// What the export dialog is told before it is shown.
struct TDistExportRequest {
  int32_t Rows = 0;
  int32_t Cols = 0;
  int32_t Precision = 4;
  int32_t HelpContext = 3537;
  // Chosen in advance by an export tool button; ExportNone for no choice.
  TOutputFileType Preset = ExportNone;
};

// The matrix window and the export options dialog of the result display,
// which lies above the explorers; the application installs them.
class IDistExplorerResults {
 public:
  virtual ~IDistExplorerResults() = default;
  // Opens a matrix window over the group averages (raises on failure).
  virtual void ShowGroupAverages(std::unique_ptr<TResultsWindowSetupOptions> Averages, TDistType Kind) = 0;
  // Runs the distance export options dialog; null when the user cancelled.
  // For workbook formats and CSV the options name the file to write.
  virtual std::unique_ptr<TDistExportOptions> AskExportOptions(const TDistExportRequest& Request) = 0;
  // Opens a written file with the system's default application.
  virtual void RunAProgram(const std::string& FileName) = 0;
};
// The installed implementation; null until one is installed.
IDistExplorerResults* DistExplorerResults();
IDistExplorerResults* SetDistExplorerResults(IDistExplorerResults* Impl);

}  // namespace zova
