#pragma once
// Where finished analyses and result windows send what they show outside
// themselves: text pages of the text editor (exports, summaries, lists),
// result pages, HTML texts shown in browser windows (a results page with
// export commands, or a figure legend, "caption"), the distance-matrix
// window and the tree windows of the tree analyses. The application installs
// the real windows; headless runs and tests get a stand-in that shows
// nothing.
//
// Main thread only. A page call takes over everything it is given (the
// page's exporter among it); nothing is handed back. A tree or matrix call
// takes its result over by moving out of the pointer it is given; a display
// that cannot show the result leaves the pointer as it was, and the caller
// frees the run.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/result_forms.h"

namespace zova {

class TAnalysisInfo;
class TCorrelationTest;
class TDistanceMatrixResult;
class TExcelWrite;
class TLittleBootstrapsDivizezo;

// The table behind a results page, written by the page's export commands.
// The results subsystem's exporters implement it.
class IResultPageExport {
 public:
  virtual ~IResultPageExport() = default;
  // A short text naming the result, used in proposed file names.
  virtual std::string ExportProcedureString() const = 0;
  // Writes the table to FileName (or opens it for display). ExportType is a
  // member of TExportType (common/zova_consts.h), passed as its ordinal
  // because that enumeration lives above this layer.
  virtual void DoResultsExport(uint8_t ExportType, const std::string& FileName) = 0;
};

enum class TResultPageKind : uint8_t {
  rpResults,  // a results window: save, copy, print and export
  rpCaption   // a caption window: save, copy and print
};

struct TResultPage {
  TResultPageKind Kind = TResultPageKind::rpResults;
  // The document's title: the window's default file names come from it.
  std::string Title;
  std::string Html;
  // The page's table, or none (the export commands then do nothing).
  std::unique_ptr<IResultPageExport> Export;
  // The analysis summary lines; empty hides the window's summary command.
  std::vector<std::string> Summary;
  // Client size in design pixels; 0 keeps the window's default.
  int32_t Width = 0;
  int32_t Height = 0;
  // The workflow step that keeps the window (not owned; null for none): the
  // window registers with it (AddResultForm) when it opens.
  IFormObserver* Observer = nullptr;
  // The manual page of the analysis whose result this is: the window's help
  // (F1, Help > Contents) opens it. Empty: the manual's contents.
  std::string HelpTopic;
};

class IResultDisplay {
 public:
  virtual ~IResultDisplay() = default;
  // A copy of Lines in a new page of the text editor; the page is named by
  // Title without a leading "*".
  virtual void ShowTextPage(const std::vector<std::string>& Lines, const std::string& Title) = 0;
  // An HTML caption in a new caption window of about Width x Height pixels.
  virtual void ShowCaptionPage(const std::string& Html, int32_t Width, int32_t Height) = 0;
  // A result page in a window of its kind. By default a caption page goes to
  // ShowCaptionPage and a results page is dropped.
  virtual void ShowResultPage(TResultPage Page);

  // ---- The distance-matrix window ----
  // Opens the matrix window over a finished distance command; the window
  // takes the result over and registers with the result's Observer.
  virtual void ShowDistanceMatrix(std::unique_ptr<TDistanceMatrixResult>& /*Result*/) {}

  // ---- Trees of finished analyses (the Tree Explorer) ----
  // Each opens a tree window over the descriptor's trees; the window takes
  // the descriptor over, with the progress object it owns.
  virtual void ShowDistTree(std::unique_ptr<TAnalysisInfo>& /*Info*/) {}
  virtual void ShowDistBootTree(std::unique_ptr<TAnalysisInfo>& /*Info*/) {}
  virtual void ShowParsimTree(std::unique_ptr<TAnalysisInfo>& /*Info*/) {}
  virtual void ShowParsimBootTree(std::unique_ptr<TAnalysisInfo>& /*Info*/) {}
  // The tree with the site coverage of its interior nodes.
  virtual void ShowSiteCoverage(std::unique_ptr<TAnalysisInfo>& /*Info*/) {}
  // The likelihood results: an ML tree, an ML tree with bootstrap supports
  // (false when no window was shown, the supports being unusable), the
  // molecular clock test, the substitution pattern (also the
  // transition/transversion bias and the gamma shape) and the rates of the
  // sites.
  virtual void ShowMLTree(std::unique_ptr<TAnalysisInfo>& /*Info*/) {}
  virtual bool ShowMLBootTree(std::unique_ptr<TAnalysisInfo>& /*Info*/) { return false; }
  virtual void ShowClockTestResults(std::unique_ptr<TAnalysisInfo>& /*Info*/) {}
  virtual void ShowPatternResults(std::unique_ptr<TAnalysisInfo>& /*Info*/) {}
  virtual void ShowSiteRateResults(std::unique_ptr<TAnalysisInfo>& /*Info*/) {}
  // An ML tree with little-bootstrap supports (or fitted to a user tree by
  // little bootstraps).
  virtual void ShowLittleBootstrapsMLTree(std::unique_ptr<TAnalysisInfo>& /*Info*/) {}
  // The same with the run's time tree over its replicate trees (taken over
  // when shown).
  virtual void ShowLittleBootstrapsTimeTree(std::unique_ptr<TAnalysisInfo>& /*Info*/,
                                            std::unique_ptr<TLittleBootstrapsDivizezo>& /*TimeTree*/) {}
  // A gene-duplication tree with its duplication and speciation markers.
  virtual void ShowGeneDupsTree(std::unique_ptr<TAnalysisInfo>& /*Info*/) {}
  // A tumour clone tree rooted on the normal lineage, ancestral states shown.
  virtual void ShowTumivarResults(std::unique_ptr<TAnalysisInfo>& /*Info*/) {}
  // The tree of an imputation of missing bases; Table (may be null) is
  // written where the user chooses.
  virtual void ShowVimpResults(std::unique_ptr<TAnalysisInfo>& /*Info*/, std::unique_ptr<TExcelWrite>& /*Table*/) {}
  // The trees of an IQ-TREE 2 run with its results menu.
  virtual void ShowIQTreeResult(std::unique_ptr<TAnalysisInfo>& /*Info*/) {}
  // The descriptor's tree list (an outside program's trees) in a tree window
  // titled Title.
  virtual void ShowTreeList(std::unique_ptr<TAnalysisInfo>& /*Info*/, const std::string& /*Title*/) {}
  // The model-selection table of the descriptor's likelihood analyzer: a
  // result page, or, with ExportType (a TExportType ordinal) other than
  // EXnone in a workflow, written to FileName.
  virtual void ShowModelTestResults(std::unique_ptr<TAnalysisInfo>& /*Info*/, uint8_t /*ExportType*/,
                                    const std::string& /*FileName*/) {}

  // ---- Time trees and the rate-correlation test ----
  // A time tree from the given branch lengths, from least-squares branch
  // lengths, or after a likelihood fit. The descriptor carries the tree list
  // (the time tree first), the time-tree table (VelocronExportLines) and, in
  // its Velocron results, the engine (branch-length and least-squares runs)
  // and the NEXUS text. Ratelink is the run's own test, given only in
  // developer mode (else null); a display that takes it moves it out.
  virtual void ShowVelocronBLenResults(std::unique_ptr<TAnalysisInfo>& /*Info*/) {}
  virtual void ShowVelocronLSResults(std::unique_ptr<TAnalysisInfo>& /*Info*/) {}
  virtual void ShowVelocronMLResults(std::unique_ptr<TAnalysisInfo>& /*Info*/,
                                     std::unique_ptr<TCorrelationTest>& /*Ratelink*/) {}
  // The result page of a Ratelink test (never null) on the branch lengths
  // of a given tree, or on those of a likelihood fit to it.
  virtual void ShowRatelinkBLenResult(std::unique_ptr<TAnalysisInfo>& /*Info*/,
                                      std::unique_ptr<TCorrelationTest>& /*Result*/) {}
  virtual void ShowRatelinkMLResult(std::unique_ptr<TAnalysisInfo>& /*Info*/,
                                    std::unique_ptr<TCorrelationTest>& /*Result*/) {}
};

// The installed display; never null (the stand-in when none is installed).
IResultDisplay& ResultDisplay();
// Installs Impl (not owned; null restores the stand-in). Returns the previous one.
IResultDisplay* SetResultDisplay(IResultDisplay* Impl);

}  // namespace zova
