#pragma once
// TAnalysisSummary: the record of one analysis run (data, chosen options,
// calculated values, model and parsimony lines, times, messages and the
// caption of its result). Every analysis descriptor creates one through the
// summary factory (InstallAnalysisSummaryFactory) and frees it with itself;
// launchers, worker threads and completion handlers fill it. It renders
// itself as the commented summary text (ToStringList), the lines of the Tree
// Explorer's information panel (StringsForInfoBox) and a messages file.
//
// The summary line used throughout is the name filled with blanks to 40
// characters (never cut), "= " and the value. Look-ups by name among the
// calculated values and messages ignore letter case.
//
// Not thread-safe: a worker fills it while it runs, the user-interface
// thread reads it afterwards. Adding never fails on content: malformed
// option lines are ignored, repeated messages dropped, repeated calculated
// values replace the earlier line.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "analysis/analysis_summary.h"
#include "common/date_time.h"
#include "common/published_properties.h"
#include "common/string_list.h"
#include "common/token_codes.h"

namespace zova {

class TAnalysisInfo;

// The data-type text of a summary: "nucleotide (non-coding)", "nucleotide
// (coding)", "amino acid", "distance matrix", "Newick tree" or "unknown".
std::string GetDataTypeString(TSnTokenCode DataType);

// The main window's active data type, installed by the application; a new
// summary starts from it (snNoToken without one).
using TActiveDataTypeFunc = std::function<TSnTokenCode()>;
void SetActiveDataTypeProvider(TActiveDataTypeFunc Provider);

class TAnalysisSummary : public IAnalysisSummary, public IPublishedProperties {
 public:
  // Start time now, end time not set; the data type from the active data
  // (see TActiveDataTypeFunc and the open data sets).
  TAnalysisSummary();

  // ---- Filling ----
  // End time now; taxa and sites from Info unless already known; the sum of
  // branch lengths of the main tree (the last one of a subsampling run) for
  // analyses whose trees have branch lengths. Null does nothing.
  void AddAnalysisInfo(const TAnalysisInfo* Info);
  // "name=value" or "name - value" (the hyphen only when the text holds no
  // hyphenated method word); anything without exactly two pieces is ignored.
  void AddOptionString(const std::string& Option) override;
  // Records or replaces (same raw name, letter case ignored) one value.
  void AddCalculatedValue(const std::string& Name, const std::string& Value) override;
  bool RemoveCalculatedValue(const std::string& Name);
  // Renames the display line of OldName (the key stays OldName).
  bool UpdateCalculatedValueName(const std::string& OldName, const std::string& NewName);
  bool HasCalculatedValue(const std::string& Name) const { return CalculatedValueIndex(Name) >= 0; }
  int32_t CalculatedValueIndex(const std::string& Name) const;
  void AddParsimonyInfoString(const std::string& Name, const std::string& Value);
  // The first call adds the four-line "; Note: ..." heading.
  void AddCaptionStrings(const TStringList& Lines);
  void AddMessage(const std::string& Text) override;
  void SetDataType(TSnTokenCode Value) { DataType = Value; }
  std::string GetDataType() const { return GetDataTypeString(DataType); }

  // IAnalysisSummary
  void SetAnalysisName(const std::string& Value) override { AnalysisName = Value; }
  void SetDataFileName(const std::string& Value) override { DataFileName = Value; }
  void SetNumTaxa(int32_t Value) override { NumTaxa = Value; }
  void SetNumSites(int32_t Value) override { NumSites = Value; }
  void SetStartTime(double Value) override { StartTime = Value; }

  // ---- Output ----
  // The seven header lines (product, suggested citation).
  TStringList GetHeader() const;
  TStringList ToStringList() const;
  TStringList StringsForInfoBox() const;
  // End time now; writes the whole text when RunVerbose is on, else the
  // messages (if any) under a one-line heading; else nothing.
  void WriteToFile(const std::string& FileName, bool Unused = false);
  bool UpdateBenchmarksFile() { return true; }
  // One "key: line" row per calculated value; raises when the two lists
  // differ in length. True when the file exists afterwards.
  bool DebugCalculatedValuesFileDump(const std::string& FileName) const;

  // ---- Published properties ----
  std::string PublishedClassName() const override { return "TAnalysisSummary"; }
  std::optional<TPublishedValue> GetPublishedValue(std::string_view Name) const override;
  bool PublishesProperty(std::string_view Name) const override;
  std::vector<std::string> PublishedPropertyNames() const override;

  int32_t BootstrapSites = -1;
  bool DataSourceIsExternal = false;
  std::string Method;
  int64_t NumSitePatterns = 0;
  TDateTime StartTime = 0;
  TDateTime EndTime = MinDateTime;
  int32_t NumTaxa = 0;
  int32_t NumSites = 0;
  std::string AnalysisName;
  std::string DataFileName;
  std::string SettingsFileName;
  std::string CommandLineString;
  TSnTokenCode DataType = snNoToken;
  double ExecutionTime = 0;
  std::unique_ptr<TStringList> ModelInfoList;
  std::unique_ptr<TStringList> ModelInfoListWithClock;
  double SumOfBranchLengths = -1;
  std::unique_ptr<TStringList> ParsimonyInfo;
  TStringList CalculatedValues;
  TStringList CalculatedValueKeys;
  std::unique_ptr<TStringList> CaptionStrings;
  std::unique_ptr<TStringList> Messages;
  double LikelihoodWithClock = 0;
  double LikelihoodWithOutClock = 0;
  int64_t EstimatedMemUsage = -1;
  TStringList OptionStrings;

 private:
  void AddStatisticsLines(TStringList& List, bool InfoBox) const;
  void AddResultLines(TStringList& List) const;
};

// Makes every new analysis descriptor create a TAnalysisSummary.
void InstallAnalysisSummaryFactory();

}  // namespace zova
