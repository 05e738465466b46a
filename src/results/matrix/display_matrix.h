#pragma once
// TD_DisplayMatrix: everything the distance-matrix window shows and the
// matrix writers export. A square table of pairwise values between taxa or
// groups (values in one triangle, standard errors or a second statistic in
// the other), or a one-column table of values per group with optional
// standard errors; row and column names, title, description, caption
// generator (owned). It maps grid cells to stored values, knows which values are
// missing, keeps the display order of the rows, derives group averages and
// the list of missing distances, and writes exports (matrix_writers.cpp).
//
// Indexing: storage indices (taxon or group numbers) are 0-based; a display
// position p shows storage index CurSet()[p]; grid rows and columns count
// from 1 (row 0 and column 0 of the grid are headers). A square table is a
// lower-triangular TDistanceMatrix: the pair (i, j) lives at [max][min].
//
// Missing values: every value at or below InvalidDistValue (-214748364.0) is
// missing; producers store exactly that value.
//
// Life: created empty, filled by the producer (kind first, then counts,
// names, tables and labels), Initialize once, then handed with a
// TVS_DisplayMatrix to a matrix window, which owns both. Afterwards only the
// display order and isDataLowerLeft change. Not thread-safe; the window's
// thread only.
//
// Definitions: display_matrix.cpp (filling, cells, order),
// display_matrix_averages.cpp (averages, missing-distance lists),
// matrix_writers.cpp (exports).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/dist_type.h"
#include "common/distance_matrix.h"
#include "common/enum_set.h"
#include "common/published_properties.h"
#include "common/string_list.h"

namespace zova {

class TDistExportOptions;
class TExcelWrite;
class TLegendGenerator;

// The export commands a matrix window offers: own distance format, CSV,
// spreadsheet, text.
enum TMatrixExportOptions : uint8_t { meZova, meCsv, meExcel, meText };
using TMatrixExportOptionsSet = TEnumSet<TMatrixExportOptions, 1>;

// The view state of one matrix window.
class TVS_DisplayMatrix {
 public:
  static constexpr int32_t MaxPrecision = 10;

  // Decimal places shown: DecPrecision lowers it while above 0, IncPrecision
  // raises it while below MaxPrecision. A start above the range (11 for the
  // tiniest values) is only ever lowered.
  int32_t FPrecision = 5;
  bool FMouseIsDown = false;
  int32_t FLeftOfDecimalLen = 0;
  int32_t FMaxColWidth = 0;
  bool FIsClosing = false;
  bool FIsActivated = false;

  void DecPrecision();
  void IncPrecision();

  // The texts of the window's two status-bar panels (initially a blank each);
  // setting one tells the listener the window connected.
  const std::string& StatusBarText(int32_t Index) const { return FStatusBarTexts[Index]; }
  void SetStatusBarText(int32_t Index, const std::string& Text);
  std::function<void(int32_t Index, const std::string& Text)> OnStatusBarTextChange;

 private:
  TStringList FStatusBarTexts{" ", " "};
};

// One row of the sort by distance to a focal taxon.
class TPairwiseDist {
 public:
  TPairwiseDist(int32_t AIndex, int32_t AFocalIndex, double ADist, std::string AName)
      : Index(AIndex), FocalIndex(AFocalIndex), Dist(ADist), Name(std::move(AName)) {}
  int32_t Index;       // storage index of the row's taxon
  int32_t FocalIndex;  // storage index of the focal taxon
  double Dist;         // distance of the row to the focal taxon
  std::string Name;    // the row's label
};

// Ascending by distance; distances within 1e-12 of each other by name, ignoring case.
int ComparePairwiseDists(const TPairwiseDist& A, const TPairwiseDist& B);
// Lines "taxon=group": the group names of lines I and J compared ignoring case.
int CompareGroups(const TStringList& List, int32_t I, int32_t J);

// Where the next page of missing distances starts (display row and column).
struct TInvalidPairsCursor {
  int32_t Row = 1;
  int32_t Col = 0;
};

class TD_DisplayMatrix : public IPublishedProperties {
 public:
  static constexpr int32_t InvalidPairsPerPage = 100;

  TD_DisplayMatrix();
  ~TD_DisplayMatrix() override;
  TD_DisplayMatrix(const TD_DisplayMatrix&) = delete;
  TD_DisplayMatrix& operator=(const TD_DisplayMatrix&) = delete;

  // ---- Set by the producer before Initialize ----
  TDistType FDisplayKind = gdNone;
  bool FAllowNegative = false;  // negative values are values (differences, net distances, statistics)
  bool FIsTestResult = false;   // probabilities with their statistics: negatives allowed, small ones marked
  std::string FTitle;
  std::string FValueLabel;   // "d", "Prob", "Avg." ...
  std::string FStdErrLabel;  // "S.E.", "Stat" ...
  std::string FMethodName;
  // Square kinds: values and (optional) standard errors, lower-triangular
  // over taxa (gdPairwise) or groups.
  TDistanceMatrix FNxNDist;
  TDistanceMatrix FNxNStdErr;
  // One-column kinds: one value (and standard error) per group.
  std::vector<double> F1xNDist;
  std::vector<double> F1xNStdErr;
  // Values below the diagonal when true, above it when false (standard
  // errors take the other triangle). Initialize sets it true.
  bool isDataLowerLeft = false;

  // Only for gdPairwise (ignored otherwise): the count, with as many empty
  // taxon and group names.
  void SetNoOfTaxa(int32_t n);
  // Raises "Error, Attempting to access an index above the number of
  // elements in FTaxonNames, set the size first." beyond the sized list.
  void SetTaxonName(int32_t i, const std::string& Name);
  // For the group kinds also as many empty group names (gdPairwise keeps one
  // group name per taxon).
  void SetNoOfGps(int32_t n);
  // The group of taxon i (gdPairwise) or the name of group i. Raises for an
  // index outside the sized list.
  void SetGpName(int32_t i, const std::string& Name);
  void SetDescription(const TStringList& Lines);
  const TStringList& Description() const { return FDescription; }
  TStringList& DescriptionLines() { return FDescription; }
  // The caption generator of this result (owned, never null): producers
  // load a caption template into it and bind their objects; the window and
  // the exports bind theirs and generate. Exports write a caption only
  // when a template has been loaded.
  TLegendGenerator& LegendGenerator() const { return *FLegendGenerator; }
  // The analysis summary shown on request (owned from here on).
  void SetAnalysisSummary(std::unique_ptr<TStringList> Lines) { FAnalysisSummary = std::move(Lines); }
  const TStringList* AnalysisSummary() const { return FAnalysisSummary.get(); }

  // Display order in input order, counts, largest and smallest values.
  // Raises error 4523 "Unable to determine the amount of rows and columns
  // that should be shown" for a kind that is no display kind.
  void Initialize();
  void LinkVisualStatusClass(TVS_DisplayMatrix* VS) { FVS = VS; }
  TVS_DisplayMatrix* VisualStatus() const { return FVS; }

  // ---- Names and counts ----
  const std::string& GetTaxonName(int32_t i) const { return FTaxonNames[i]; }
  const std::string& GetGpName(int32_t i) const { return FGpNames[i]; }
  const TStringList& GpNames() const { return FGpNames; }
  // The name of the row at display position p (taxon or group); empty for other kinds.
  std::string GetRowName(int32_t p) const;
  // gdPairwise: the group of the taxon at display position p (maybe empty).
  std::string GetRowGpName(int32_t p) const;
  // Square kinds: Col + 1 as text; one-column kinds: the value label for
  // Col 0, the standard-error label for Col 1.
  std::string GetColName(int32_t Col) const;
  int32_t NoOfRows() const { return FNoOfRows; }
  int32_t NoOfCols() const { return FNoOfCols; }
  int32_t NoOfTaxa() const { return FNoOfTaxa; }
  int32_t NoOfGps() const { return FNoOfGps; }
  bool IsSquareKind() const;
  bool IsOneColumnKind() const;
  // No standard errors exist.
  bool DistOnly() const { return FDistOnly; }
  double MaxD() const { return FMaxD; }
  // Smallest absolute value that counts (2147483647 when none does).
  double MinD() const { return FMinD; }
  // Some stored value (not standard error) is missing.
  bool HasInvalidData() const;
  // Whether at least one taxon of a pairwise table has a group name.
  bool HasGroups() const;

  // ---- Cells ----
  // The value of grid cell (Row, Col), both from 1: the sentinel with both
  // flags false on the diagonal of a square table and outside the table;
  // IsStdErr for the standard-error triangle (or column 2; columns 3 and 4
  // of a one-column table repeat 1 and 2); IsInvalid for a missing value. A
  // standard error asked for where none exist is the sentinel, missing.
  double CellContent(int32_t Row, int32_t Col, bool& IsInvalid, bool& IsStdErr) const;
  double GetNxNDistToDisplay(int32_t i, int32_t j, bool& IsInvalid) const;
  double GetNxNStdErrToDisplay(int32_t i, int32_t j, bool& IsInvalid) const;
  double Get1xNDistToDisplay(int32_t i, int32_t Col, bool& IsInvalid) const;
  double Get1xNStdErrToDisplay(int32_t i, int32_t Col, bool& IsInvalid) const;
  // The value of the pair shown at display rows p and q (0-based, p != q)
  // from the value triangle as the grid shows it.
  double DisplayedPairValue(int32_t p, int32_t q, bool& IsInvalid) const;

  // ---- Order ----
  const std::vector<int32_t>& CurSet() const { return FCurSet; }
  // Replaces the display order; raises unless Order is a permutation of the rows.
  void SetCurSet(std::vector<int32_t> Order);
  // Moves display position From to position To (both from 1).
  void MoveRow(int32_t From, int32_t To);
  // The display position of a storage index; -1 when absent.
  int32_t FindInCurSet(int32_t StorageIndex) const;
  // Back to input order.
  void SortItem();

  // ---- Derived data (display_matrix_averages.cpp) ----
  // Mean of the valid values of the displayed value triangle; InvalidDistValue
  // when there is none.
  double GetAvgAll() const;
  // Group averages of a gdPairwise table in its display order: Kind is
  // gdWithinGroupMean, gdBetweenGroupMean, gdNetGroupMean or
  // gdAvgDiversityWithinSubPops. GroupNames receives the groups in the order
  // first met (names already there keep their index); Means and Counts are
  // lower-triangular over NoOfGps groups (between kinds), Within has NoOfGps
  // entries (within kinds). Groups without a valid pair get the sentinel;
  // net distances need both within means. Raises when the taxa carry more
  // distinct groups than NoOfGps.
  void GetGpsAvg(TDistType Kind, TStringList& GroupNames, TDistanceMatrix& Means, TDistanceMatrix& Counts,
                 std::vector<double>& Within) const;
  // One page (InvalidPairsPerPage lines "row,col", display positions from 1)
  // of the missing values of a gdPairwise table, from Cursor on; Counts
  // (sized to the rows, contents kept) gets 1 per listed pair for each of its
  // two rows. Returns whether more pages follow; Cursor moves past the page.
  bool CreateListOfInvalidDistances(TInvalidPairsCursor& Cursor, std::vector<int32_t>& Counts,
                                    TStringList& Lines) const;
  // Puts one line per row with missing values above Lines, in order of
  // position: "<count> invalid distances for [<p>] <row name>".
  void CreateInvalidDistanceSummary(const std::vector<int32_t>& Counts, TStringList& Lines) const;

  // ---- Published properties, read by the caption templates ----
  // "TD_DisplayMatrix": isDataLowerLeft and HasInvalidData (Booleans).
  std::string PublishedClassName() const override { return "TD_DisplayMatrix"; }
  std::optional<TPublishedValue> GetPublishedValue(std::string_view Name) const override;
  bool PublishesProperty(std::string_view Name) const override;
  std::vector<std::string> PublishedPropertyNames() const override;

  // ---- Exports (matrix_writers.cpp) ----
  // The displayed table in the format of Options: text lines for text and
  // the own format; for CSV of a square table its CSV text; workbooks and
  // CSV are saved to Options.SaveLocation (not opened). Errors are shown in
  // an error dialog and give an empty list with Saved false; Saved tells
  // whether the export was written.
  std::unique_ptr<TStringList> WriteExportToFile(TDistExportOptions& Options, bool* Saved = nullptr) const;

 private:
  friend class TMatrixExportWriter;

  double PairValue(int32_t a, int32_t b, const TDistanceMatrix& Table) const;

  std::unique_ptr<TStringList> FAnalysisSummary;
  std::unique_ptr<TLegendGenerator> FLegendGenerator;
  std::vector<int32_t> FCurSet;
  TStringList FDescription;
  int32_t FNoOfRows = 0;
  int32_t FNoOfCols = 0;
  TStringList FGpNames;
  int32_t FNoOfGps = 0;
  int32_t FNoOfTaxa = 0;
  bool FDistOnly = true;
  TStringList FTaxonNames;
  double FMaxD = 0;
  double FMinD = 0;
  TVS_DisplayMatrix* FVS = nullptr;
};

}  // namespace zova
