#pragma once
// A progress sink that shows nothing and never cancels, for benchmarks that
// run analysis threads without a window.

#include <cstdint>
#include <string>

#include "analysis/analysis_info.h"

namespace zova {

class TQuietProgress : public IRuntimeProgress {
 public:
  explicit TQuietProgress(TAnalysisInfo* Info) : FInfo(Info) {}
  void SetProgress(int32_t) override {}
  void UpdatePercentProgress(int32_t) override {}
  void UpdateRunStatusInfo(const std::string&, const std::string&) override {}
  bool ProgressAndStatusCheckCancel(int32_t, const std::string&, const std::string&) override { return false; }
  void Show() override {}
  void Hide() override {}
  TAnalysisInfo* GetAnalysisInfo() const override { return FInfo; }

 private:
  TAnalysisInfo* FInfo;
};

}  // namespace zova
