#pragma once
// What an analysis descriptor needs of its analysis summary (settings,
// calculated values, messages and times of one run). The result-display
// module's summary implements it and installs a factory at start-up; until
// then TBasicAnalysisSummary keeps the values it is given, so descriptors
// work headless.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/analysis_summary_sink.h"

namespace zova {

class IAnalysisSummary : public IAnalysisSummarySink {
 public:
  virtual void SetAnalysisName(const std::string& Value) = 0;
  virtual void SetDataFileName(const std::string& Value) = 0;
  virtual void SetNumTaxa(int32_t Value) = 0;
  virtual void SetNumSites(int32_t Value) = 0;
  // One line of the chosen options.
  virtual void AddOptionString(const std::string& Line) = 0;
  // When the run started (a date-time).
  virtual void SetStartTime(double /*Value*/) {}
};

class TBasicAnalysisSummary : public IAnalysisSummary {
 public:
  void SetAnalysisName(const std::string& Value) override { AnalysisName = Value; }
  void SetDataFileName(const std::string& Value) override { DataFileName = Value; }
  void SetNumTaxa(int32_t Value) override { NumTaxa = Value; }
  void SetNumSites(int32_t Value) override { NumSites = Value; }
  void AddOptionString(const std::string& Line) override { Options.push_back(Line); }
  void AddCalculatedValue(const std::string& Name, const std::string& Value) override {
    CalculatedValues.push_back(Name + "=" + Value);
  }
  void AddMessage(const std::string& Text) override;
  void SetStartTime(double Value) override { StartTime = Value; }

  std::string AnalysisName;
  std::string DataFileName;
  int32_t NumTaxa = 0;
  int32_t NumSites = 0;
  double StartTime = 0;
  std::vector<std::string> Options;
  std::vector<std::string> CalculatedValues;
  std::vector<std::string> Messages;
};

using TAnalysisSummaryFactory = std::function<std::unique_ptr<IAnalysisSummary>()>;
// A new summary from the installed factory (a TBasicAnalysisSummary without one).
std::unique_ptr<IAnalysisSummary> CreateAnalysisSummary();
// Installs Factory (empty restores the default); returns the previous one.
TAnalysisSummaryFactory SetAnalysisSummaryFactory(TAnalysisSummaryFactory Factory);

}  // namespace zova
