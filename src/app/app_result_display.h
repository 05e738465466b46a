#pragma once
// The application's result display: result and caption pages in browser
// windows, text pages in the text editor, distance results in the
// distance-matrix window, and the trees of the tree analyses (site coverage
// and time trees too) in the Tree Explorer through its display set-up; the
// Ratelink test as a caption page.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "browser/ui/browser_services.h"

namespace zova {

class TAppResultDisplay final : public TBrowserResultDisplay {
 public:
  using TBrowserResultDisplay::TBrowserResultDisplay;
  void ShowDistanceMatrix(std::unique_ptr<TDistanceMatrixResult>& Result) override;
  void ShowDistTree(std::unique_ptr<TAnalysisInfo>& Info) override;
  void ShowDistBootTree(std::unique_ptr<TAnalysisInfo>& Info) override;
  void ShowParsimTree(std::unique_ptr<TAnalysisInfo>& Info) override;
  void ShowParsimBootTree(std::unique_ptr<TAnalysisInfo>& Info) override;
  void ShowSiteCoverage(std::unique_ptr<TAnalysisInfo>& Info) override;
  void ShowMLTree(std::unique_ptr<TAnalysisInfo>& Info) override;
  bool ShowMLBootTree(std::unique_ptr<TAnalysisInfo>& Info) override;
  void ShowClockTestResults(std::unique_ptr<TAnalysisInfo>& Info) override;
  void ShowPatternResults(std::unique_ptr<TAnalysisInfo>& Info) override;
  void ShowSiteRateResults(std::unique_ptr<TAnalysisInfo>& Info) override;
  void ShowLittleBootstrapsMLTree(std::unique_ptr<TAnalysisInfo>& Info) override;
  void ShowGeneDupsTree(std::unique_ptr<TAnalysisInfo>& Info) override;
  void ShowTumivarResults(std::unique_ptr<TAnalysisInfo>& Info) override;
  void ShowVimpResults(std::unique_ptr<TAnalysisInfo>& Info, std::unique_ptr<TExcelWrite>& Table) override;
  void ShowIQTreeResult(std::unique_ptr<TAnalysisInfo>& Info) override;
  void ShowTreeList(std::unique_ptr<TAnalysisInfo>& Info, const std::string& Title) override;
  void ShowModelTestResults(std::unique_ptr<TAnalysisInfo>& Info, uint8_t ExportType,
                            const std::string& FileName) override;
  void ShowVelocronBLenResults(std::unique_ptr<TAnalysisInfo>& Info) override;
  void ShowVelocronLSResults(std::unique_ptr<TAnalysisInfo>& Info) override;
  void ShowVelocronMLResults(std::unique_ptr<TAnalysisInfo>& Info, std::unique_ptr<TCorrelationTest>& Ratelink) override;
  void ShowRatelinkBLenResult(std::unique_ptr<TAnalysisInfo>& Info, std::unique_ptr<TCorrelationTest>& Result) override;
  void ShowRatelinkMLResult(std::unique_ptr<TAnalysisInfo>& Info, std::unique_ptr<TCorrelationTest>& Result) override;
};

// The likelihood results' helpers: the model-selection presenter of the
// Tree Explorer's model table, the output dialog for engine-made tables and
// the Taxa/Groups dialog as the outgroup editor of the likelihood launchers.
void InstallLikelihoodResults();
void UninstallLikelihoodResults();

}  // namespace zova
