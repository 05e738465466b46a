#pragma once
// The spreadsheet of a time tree: one worksheet "Divizezo" with a header row,
// one row per leaf (in name order) and one per internal node (the root
// last), and a "Caption" worksheet when the analysis has a caption.
//
// TVelocronExportBuilder reads the divergence-time engine it was initialised
// with (its nodes, times and date texts) only while GenerateExport runs, so
// the engine must outlive the builder's last export. The layout follows the
// kind of run: relative times, calibrated times, dated tips or a strict
// clock. TElapsedTimesExportBuilder is the wider layout that adds, per
// internal node, its two descendants' lengths and rates and the time along
// each descendant branch.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zova {

class TExcelWrite;
class TStringList;
class TVelocronComputer;
class TVelocronTreeNode;

using TDivTimesArray = std::vector<long double>;

// vetElapsedTimes is no layout of its own: a builder set to it fails at the
// first internal-node row.
enum TVelocronExportType : uint8_t { vetMinMaxTimes, vetVelocrons, vetSampleTimes, vetStrictClock, vetElapsedTimes };

class TVelocronExportBuilder {
 public:
  TVelocronExportBuilder();
  virtual ~TVelocronExportBuilder();
  TVelocronExportBuilder(const TVelocronExportBuilder&) = delete;
  TVelocronExportBuilder& operator=(const TVelocronExportBuilder&) = delete;

  // Each Initialize picks its layout, keeps Engine, copies Names and (when
  // given) Labels, and keeps the time arrays of its layout. NoDataCoverage
  // drops the data-coverage column (trees of branch lengths only carry none).
  void Initialize(const TVelocronComputer& Engine, const TStringList& Names, const std::vector<std::string>* Labels,
                  bool NoDataCoverage, const TDivTimesArray& MinTimes, const TDivTimesArray& MaxTimes);
  void Initialize(const TVelocronComputer& Engine, const TStringList& Names, const std::vector<std::string>* Labels,
                  bool NoDataCoverage, const TDivTimesArray& SampleTimes);
  void Initialize(const TVelocronComputer& Engine, const TStringList& Names, const std::vector<std::string>* Labels,
                  bool NoDataCoverage);
  bool IsInitialized() const { return FIsInitialized; }

  void SetVelocronExportType(TVelocronExportType Type) { FExportType = Type; }
  TVelocronExportType GetVelocronExportType() const { return FExportType; }
  void SetNames(const TStringList& Names);
  // Null keeps the labels held.
  void SetLabels(const std::vector<std::string>* Labels);
  void AddCaptionAsWorksheet(const TStringList& Lines);

  // A new workbook each call, the caller's. Raises "TVelocronExport.Intialize
  // must be called before generating a spreadsheet" before Initialize and
  // "invalid Velocron export type" for vetElapsedTimes.
  std::unique_ptr<TExcelWrite> GenerateExport();

  // NodeLabel text of an internal node: its label, "outgroup-" + label for
  // an outgroup node; "-" or "outgroup" without a label.
  std::string GetInternalNodeLabel(const TVelocronTreeNode& Node) const;
  // Header cells of the base layout for the current type and settings.
  int32_t NumColumns() const;

 protected:
  virtual void AddHeader(TExcelWrite& W);
  virtual void AddLeafNodes(TExcelWrite& W);
  virtual void AddInternalNodes(TExcelWrite& W);

  // Shared pieces of both layouts.
  void WriteHeaderRow(TExcelWrite& W, const std::vector<std::string>& Headers) const;
  void AddLinkCells(TExcelWrite& W, const TVelocronTreeNode& v) const;
  void AddNumber(TExcelWrite& W, long double Value) const;
  void AddDate(TExcelWrite& W, long double Time) const;
  void AddCoverage(TExcelWrite& W, const TVelocronTreeNode& v) const;
  // DivTime (or its date), elapsed days, CI_Lower, CI_Upper and the
  // layout's calibration or sample-time cells of an internal node.
  void AddTimeCells(TExcelWrite& W, const TVelocronTreeNode& v) const;
  // The leaf cells after Rate of a dated-tips layout.
  void AddLeafSampleCells(TExcelWrite& W, const TVelocronTreeNode& v) const;
  bool HasDivTime() const { return FExportType <= vetStrictClock && FExportType != vetVelocrons; }
  bool HasOrigVelocron() const;
  const std::vector<std::unique_ptr<TVelocronTreeNode>>& Nodes() const;
  const std::string& Name(int32_t i) const;

  const TVelocronComputer* FEngine = nullptr;
  std::vector<std::string> FNames;
  std::vector<std::string> FLabels;
  std::vector<std::string> FCaption;
  TDivTimesArray FMinTimes, FMaxTimes, FSampleTimes;
  TVelocronExportType FExportType = vetVelocrons;
  bool FNoDataCoverage = false;
  bool FIsInitialized = false;

 private:
  void Keep(const TVelocronComputer& Engine, const TStringList& Names, const std::vector<std::string>* Labels,
            bool NoDataCoverage, TVelocronExportType Type);
  std::unique_ptr<TExcelWrite> FWorkbook;  // the last, partly built one after a failure
};

class TElapsedTimesExportBuilder : public TVelocronExportBuilder {
 protected:
  void AddHeader(TExcelWrite& W) override;
  void AddLeafNodes(TExcelWrite& W) override;
  void AddInternalNodes(TExcelWrite& W) override;

 private:
  // Time along the branch from v down to its descendant d.
  long double ElapsedTime(const TVelocronTreeNode& v, const TVelocronTreeNode& d) const;
};

}  // namespace zova
