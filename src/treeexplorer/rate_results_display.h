#pragma once
// Likelihood results that show no tree: the substitution pattern (and the
// transition/transversion bias and gamma shape) as a result page with a
// table export, the position-by-position rates as a table of the user's
// choice, and the model-selection table as a result page.
//
// The site-rate table is built by BuildSiteRateTable from the analyzer alone
// (tested against IQ-TREE 2's --rate output); the output kind comes from the
// installed output prompt (the output dialog in the program, none headless).
// The model-selection page needs a presenter of the model-selection results,
// which their module installs; without one, or when it fails, the display
// says why.
//
// Every routine takes the descriptor over and frees it. User-interface
// thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/zova_consts.h"

namespace zova {

class TAnalysisInfo;
class TCorrelationTest;
class TModelInfo;
class TExcelWrite;
class IFormObserver;
class TMLTreeAnalyzer;
class TMatrixExport;
struct TClockTestValues;

// The numbers of the site-rate table.
struct TSiteRateRow {
  int32_t SiteNo = 0;         // the input site number
  double AbsRate = 0;         // rate x total substitutions / elapsed time x 1000 (with times)
  double RelRate = 0;         // rate / mean rate
  double Invar = 0;           // probability of the invariant class (with +I)
  std::vector<double> Probs;  // probability of each gamma category
  int32_t BestCategory = 0;   // 0-based, the lower one on ties
};
struct TSiteRateTable {
  int32_t Categories = 0;
  bool HasInvar = false;
  bool HasTimes = false;
  std::vector<double> CategoryRates;
  double Sum = 0;   // sum of the sites' rates
  double Mean = 0;  // Sum / the analyzer's sites
  std::vector<TSiteRateRow> Rows;
};

// The rates of every analysed site: rate(s) = sum over categories of the
// category's mean rate times its posterior at s, over 1 - the invariant
// proportion. SiteNumbers gives the input site number of each analysed site
// (1.. when empty). Raises EZovaError "division by zero in
// ExportSiteRateExecute" when the mean rate is 0.
TSiteRateTable ComputeSiteRates(TMLTreeAnalyzer& Analyzer, const std::vector<int32_t>& SiteNumbers, bool HasTimes,
                                double ElapsedTime, double SBL);
// The table as the workbook of the display: title, category header rows,
// one row per site with the most probable category framed.
void WriteSiteRateTable(const TSiteRateTable& Table, TExcelWrite& Writer);

// The output choice of result tables: the kind (EXnone when cancelled) and
// the file name; XLS kinds are not offered when NoXls.
using TResultOutputPrompt = std::function<TExportType(std::string& FileName, bool NoXls)>;
TResultOutputPrompt SetResultOutputPrompt(TResultOutputPrompt Prompt);

// What the model-selection display reads of its results.
class IModelTestPresenter {
 public:
  virtual ~IModelTestPresenter() = default;
  virtual std::unique_ptr<TMatrixExport> TakeMatrixExport() = 0;
  virtual std::string CaptionHtml() = 0;
};
using TModelTestPresenterFactory = std::function<std::unique_ptr<IModelTestPresenter>(TAnalysisInfo& Info)>;
TModelTestPresenterFactory SetModelTestPresenterFactory(TModelTestPresenterFactory Factory);

// The molecular clock test as text: the table of both fits and the note.
// Values holds the descriptor's texts; PValue, FullModelName and
// DegreesOfFreedom are the descriptor's too. A malformed number raises
// EConvertError.
std::vector<std::string> MakeClockTestSummary(const TClockTestValues& Values, const std::string& PValue,
                                              const std::string& FullModelName, const std::string& DegreesOfFreedom);
// What the clock-test page shows, from the descriptor and its analyzer's two
// fits (0 without the clock, 1 with it). Raises EZovaError without them.
TClockTestValues ClockTestValuesOf(TAnalysisInfo& Info);
// The clock test as a result page with its table export.
void ShowClockTestResults(std::unique_ptr<TAnalysisInfo> Info);
void ShowPatternResults(std::unique_ptr<TAnalysisInfo> Info);
void ShowSiteRateResults(std::unique_ptr<TAnalysisInfo> Info);
// The Ratelink test of correlated rates as a caption page: its sentence,
// score and citation; after a likelihood fit (Fit given, the descriptor
// holding the analyzer) also the fit's log likelihood, gamma categories and
// invariant sites ("N/A" where not modelled). A NaN score reads "NAN".
std::string RatelinkCaptionHtml(TAnalysisInfo& Info, const TCorrelationTest& Test, const TModelInfo* Fit);
// The pages of a Ratelink run, on a likelihood fit or on given branch
// lengths, with the run's summary; both free the descriptor and the test.
void ShowRatelinkMLResult(std::unique_ptr<TAnalysisInfo> Info, std::unique_ptr<TCorrelationTest> Test);
void ShowRatelinkBLenResult(std::unique_ptr<TAnalysisInfo> Info, std::unique_ptr<TCorrelationTest> Test);
// The page of a test run from a Tree Explorer on its time tree; the window
// keeps its descriptor. Failures are shown, not raised.
void ShowRatelinkTreeExplorerResult(TAnalysisInfo& Info, const TCorrelationTest& Test);
// The descriptor stays with the caller (a workflow step may still use it).
// The results window registers with Step, or, without one, with the
// workflow step whose pack ran the analysis.
void ShowModelTestResults(TAnalysisInfo& Info, TExportType ExportType, const std::string& FileName,
                          IFormObserver* Step = nullptr);

}  // namespace zova
