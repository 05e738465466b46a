#pragma once
// TD_InputDistdata: the active distance data set. It keeps the taxa, each
// with its row of distances to all taxa (indexed by the other taxon's input
// position, its Id, so rows stay valid when the list is reordered), the order
// in which the distance explorer shows them and the largest distance. It
// answers the explorer's grid, computes the overall and group means, hands
// distance-tree analyses their matrix, writes the explorer's exports (the own
// format, text, CSV and workbooks) and its data session.
//
// The program holds at most one, in the global D_InputDistData (null while no
// distance data are open). A reader creates it, gives it its taxa and rows
// (SetOtuInfos) and calls Initialize; a session reader restores the display
// order instead (SetDispTaxaList) and calls ComputeMaximumDistance.
//
// A missing distance is InvalidDistValue. The grid reports values at or below
// it as missing; the means and the maximum skip every negative value.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/dist_type.h"
#include "common/distance_matrix.h"
#include "common/longint_list.h"
#include "common/string_list.h"
#include "common/zova_consts.h"
#include "data/data_services.h"
#include "data/otu_info.h"

namespace zova {

// What the distance explorer shares with the data set: its display choices,
// the selected-taxa count it shows, and what a data session keeps of it. The
// explorer derives its view state from this class and installs it as
// VS_DistDataExplorer; without one each data set keeps its own.
class TDistExplorerView : public TDistDataExplorerState {
 public:
  bool DispSelTaxaItem = false;  // show only the selected taxa
  bool DispGpNamesItem = false;  // show group names
  int32_t DecimalPlaces = 4;
  int32_t IntegerPartWidth = 0;  // pixels of the integer part of the largest distance
  std::string FontName = "Courier New";
  int32_t FontCharset = 0;  // 0 .. 255
  int32_t FontSize = 10;
  // Written by UpdateDispTaxaList while only the selected taxa are shown.
  int32_t NoOfSelTaxa = 0;
};

// Options of a distance export; the export dialog fills them, this data set's
// writer and the matrix window's writer read them.
class TDistExportOptions {
 public:
  int32_t Precision = 4;
  TOutputFileType OutputFormat = ExportText;
  bool IsStdErr = false;  // read only by the matrix window's writer
  bool IsPairsInColumns = false;
  bool IsLowerLeft = true;
  int32_t ColsPerBlock = 0;
  int32_t MatrixFormatIndex = 0;  // read only by the matrix window's writer
  bool IsColumnar = false;
  bool AllowNegative = true;
  std::string SaveLocation;
  std::string Title;
  std::string ColumnCaption;
  std::string StdErrColumnCaption;  // read only by the matrix window's writer
  bool AllowStdErr = false;         // read only by the matrix window's writer
  int32_t NoOfRows = 0;             // read only by the matrix window's writer

  // Excel XML, Excel, ODS or CSV.
  bool IsSpreadsheetFormat() const;
};

// The result of GetAvgGps, handed to the matrix window.
class TResultsWindowSetupOptions {
 public:
  int32_t NoOfGps = 0;
  std::unique_ptr<TStringList> GpNames;
  // Lower-triangular, NoOfGps rows; [x][y] (x > y) is the mean (or net)
  // distance between groups x and y. Not assigned for within-group means.
  PDistanceMatrix BetweenGpMeans;
  std::string Caption;
  // One mean per group; empty for between-group means.
  std::vector<double> WithinGpMeans;
};

class TD_InputDistdata : public IActiveDistTaxa {
 public:
  TD_InputDistdata() = default;
  ~TD_InputDistdata() override;
  TD_InputDistdata(const TD_InputDistdata&) = delete;
  TD_InputDistdata& operator=(const TD_InputDistdata&) = delete;

  // ---- Filling (readers) ----
  // Takes the taxa and their rows: Rows[i] is the row of the taxon at list
  // position i and holds one distance per taxon, indexed by Id. Raises when a
  // row's length or an Id does not fit the number of taxa; the data set is
  // left unchanged then. Sets the number of taxa.
  void SetOtuInfos(std::unique_ptr<TAllOtuInfo> Infos, std::vector<PArrayOfDouble> Rows);
  TCharacterKeeper CharacterKeeper() const override { return FRows; }
  // Appends a used taxon with the next Id and its row (one distance per taxon
  // of the final set, indexed by Id). Convenient for readers that go taxon by
  // taxon; Initialize checks the row lengths.
  TOtuInfo* AddTaxon(const std::string& Name, PArrayOfDouble Row, const std::string& GroupName = {});
  void SetNoOfTaxa(int32_t Value) { FNoOfTaxa = Value; }
  int32_t GetNoOfTaxa() const { return FNoOfTaxa; }
  TAllOtuInfo* GetOtuInfos() override { return FOtuInfos.get(); }
  const TAllOtuInfo* GetOtuInfos() const { return FOtuInfos.get(); }
  // Creates the display list, rebuilds it and computes the largest distance.
  void Initialize();
  // The session reader's display order; entries outside the taxa list are
  // kept as "no taxon" rows (-1).
  void SetDispTaxaList(const TLongintList& List);
  const TLongintList* GetDispTaxaList() const { return FDispTaxaList.get(); }
  double GetMaxDistance() const { return FMaxDistance; }

  // The explorer's view state: VS_DistDataExplorer when it is a
  // TDistExplorerView, else the data set's own.
  TDistExplorerView& ViewState() const;

  // ---- Grid and look-ups ----
  void UpdateDispTaxaList();
  // Entry Id(J) of the row of taxon I (list positions). Unchecked: the grid
  // calls it for every visible cell.
  double GetDistance(int32_t I, int32_t J) override { return Distance(I, J); }
  double Distance(int32_t I, int32_t J) const {
    const auto& items = FOtuInfos->Items();
    return static_cast<const double*>(items[static_cast<size_t>(I)]->Data)[items[static_cast<size_t>(J)]->Id];
  }
  double CellContent(int32_t Row, int32_t Col, bool& Missing) const;
  std::string GetColName(int32_t Col) const;
  std::string GetTaxaName(int32_t Row) const;
  std::string GetGpName(int32_t Row) const;
  bool GetTaxaUsed(int32_t Row) const;
  // The display row at or after (before, when not Forward) Start whose taxon
  // name contains Query, ignoring case; -1 when none.
  int32_t FindTaxon(const std::string& Query, int32_t Start, bool Forward) const;
  // Length of the longest string; -1 for an empty list.
  static int32_t GetMaxRowNameLen(const TStringList& List);

  // ---- Means ----
  void ComputeMaximumDistance();
  // Mean of the valid distances between selected taxa; InvalidDistValue
  // when no pair has one.
  double GetAvgAll() const;
  // Mean distances within groups, between groups or the net distances
  // between groups of the selected taxa that have a group. Raises (codes
  // 4512, 4513) when there are too few groups or taxa.
  std::unique_ptr<TResultsWindowSetupOptions> GetAvgGps(TDistType Kind) const;

  // ---- Analyses ----
  // Fills the cells below the diagonal of Matrix for the given taxa, in their
  // order. Raises when Matrix is not allocated or too small.
  void PrepareDataForAnalysis(PDistanceMatrix& Matrix, const TOtuInfoList& Taxa, int32_t Extra = 0) const;

  // ---- Export ----
  // The explorer's export of the selected taxa. Text results come back as
  // lines; workbooks are saved to Options.SaveLocation (empty result). A
  // failure is shown as an error message; Saved (when given) tells whether
  // the output is complete (the lines, or the workbook saved).
  std::unique_ptr<TStringList> WriteExportToFile(const TDistExportOptions& Options, bool* Saved = nullptr) const;
  // Pairs or matrix layout of a lower-triangular matrix D over Names.
  std::unique_ptr<TStringList> WritePairwiseData(const TDistExportOptions& Options, const PDistanceMatrix* D,
                                                 const TStringList* Names, bool* Saved = nullptr) const;
  // One value per name: the first cell below the diagonal of its row.
  std::unique_ptr<TStringList> WriteColumnarData(const TDistExportOptions& Options, const PDistanceMatrix* D,
                                                 const TStringList* Names, bool* Saved = nullptr) const;

  // ---- Session ----
  // Writes a distance data session; errors are raised as "Unable to save
  // Distance Data Input Session: " + message.
  void SaveSession(const std::string& FileName) const;

 private:
  // Raises unless every taxon has a distance row of FNoOfTaxa values and an
  // Id in 0 .. FNoOfTaxa - 1.
  void CheckRows() const;
  const TOtuInfo* TaxonAtRow(int32_t Row) const;
  std::vector<const TOtuInfo*> SelectedTaxa() const;

  std::unique_ptr<TLongintList> FDispTaxaList;
  int32_t FNoOfTaxa = -1;
  std::unique_ptr<TAllOtuInfo> FOtuInfos;
  double FMaxDistance = 0.0;
  // Storage of the distance rows; each taxon's Data points at its own, so
  // rows follow their taxa when the list is reordered. Shared with the taxa
  // analyses copied (CharacterKeeper), which outlive the data set.
  std::shared_ptr<std::vector<PArrayOfDouble>> FRows = std::make_shared<std::vector<PArrayOfDouble>>();
  mutable TDistExplorerView FOwnViewState;
};

// The active distance data set; null while none is open. Installing one also
// makes its taxa the current taxa while no sequence data are open.
extern TD_InputDistdata* D_InputDistData;
void SetActiveDistData(std::unique_ptr<TD_InputDistdata> Data);
void FreeActiveDistData();
// Counts the changes of the active distance set (each install or release),
// so that a set is told from a later one at the same address.
uint64_t ActiveDistDataChanges();

}  // namespace zova
