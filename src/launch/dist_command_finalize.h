#pragma once
// The result of a finished distance command as the distance-matrix window
// shows it, and the finaliser that builds it.
//
// TDistCommandFinalize takes the results (matrices, means and variances),
// the descriptor and the distance computer out of a successful
// TDistCommandThread and builds the window's data: kind, names and groups,
// values (variances turned into standard errors, except for the tests,
// whose second value is a statistic), labels, description, caption template
// and window caption, export choices and the analysis summary. Execute hands
// it to the display (IResultDisplay::ShowDistanceMatrix) and closes the
// progress window. In a workflow step (the request is a workflow pack) it
// shows nothing: the result goes, wrapped with the matrix as text in the own
// distance format, into the descriptor (WorkflowResults), and the descriptor
// to the workflow's completion callback (or, without one, to the request's
// AnalysisInfo); ShowDistCalculationResults shows it later. User-interface
// thread only; a failure ends Execute with false and the reason in the log.

#include <memory>
#include <string>

#include "analysis/analysis_info.h"
#include "common/analysis_kinds.h"
#include "common/string_list.h"
#include "platform/result_forms.h"
#include "results/matrix/display_matrix.h"

namespace zova {

class TDistCommandThread;
class TDistExportOptions;
class TSeqDistBase;
struct TDistCommandResultsData;

// What the matrix window shows of a distance command.
class TDistanceMatrixResult {
 public:
  TDistanceMatrixResult();
  ~TDistanceMatrixResult();
  TDistTreeDlgOption Kind = dtdoPairwiseDist;
  std::unique_ptr<TD_DisplayMatrix> Data;
  std::unique_ptr<TVS_DisplayMatrix> ViewState;
  // The window caption: prefix, result name and the data file's name.
  std::string WindowCaption;
  TMatrixExportOptionsSet ExportOptions{meZova, meCsv, meExcel, meText};
  // The analysis summary lines shown on request.
  std::unique_ptr<TStringList> Summary;
  // The caption template of the result, loaded into the data's caption
  // generator with the options, the data and the descriptor bound.
  std::string CaptionTemplate;
  // The workflow step that keeps the window (not owned; null for none).
  IFormObserver* Observer = nullptr;
};

// What a distance command run as a workflow step leaves in its descriptor:
// the result for the matrix window and the matrix written with the default
// export options.
class TDistCommandResultsWrapper final : public IAnalysisEngine {
 public:
  TDistTreeDlgOption Kind = dtdoPairwiseDist;
  std::unique_ptr<TDistanceMatrixResult> Result;
  TStringList ExportText;
};

// The export options of a workflow's matrix text: the own distance format
// with 8 decimal places, standard errors when Data shows them, Data's
// triangle, title and labels; no file is written.
std::unique_ptr<TDistExportOptions> GetDefaultExportOptions(const TD_DisplayMatrix& Data);

// Shows the result wrapped in Info (the distance output of a workflow) in the
// matrix window, with the summary of Info. Raises "missing required
// TDistCommandResultsWrapper" without one and "invalid type cast for
// TDistCommandResultsWrapper" when Info holds another kind of result; a
// result already shown raises the first. The window registers with Step
// (the workflow step that keeps it; null for none).
void ShowDistCalculationResults(TAnalysisInfo& Info, IFormObserver* Step = nullptr);

class TDistCommandFinalize {
 public:
  // Takes the thread's descriptor, flags, kind, computer and results.
  explicit TDistCommandFinalize(TDistCommandThread& Thread);
  TDistCommandFinalize(std::unique_ptr<TAnalysisInfo> Info, TDistTreeDlgOption Kind,
                       std::unique_ptr<TSeqDistBase> Computer, std::unique_ptr<TDistCommandResultsData> Results);
  ~TDistCommandFinalize();
  TDistCommandFinalize(const TDistCommandFinalize&) = delete;
  TDistCommandFinalize& operator=(const TDistCommandFinalize&) = delete;

  void SetIsDisparityTest(bool Value) { FIsDisparityTest = Value; }
  void SetIsSelectionTest(bool Value) { FIsSelectionTest = Value; }

  // Builds the result and hands it to the display; false (reason in the
  // log) when that failed.
  bool Execute();
  // The result built by Execute when the display did not take it.
  std::unique_ptr<TDistanceMatrixResult> TakeResult() { return std::move(FResult); }
  // Builds the result without showing it.
  std::unique_ptr<TDistanceMatrixResult> Prepare();
  // The request of the run is a workflow pack.
  bool IsWorkflowRun() const;
  const TStringList& Log() const { return FLog; }

 private:
  std::unique_ptr<TAnalysisInfo> FInfo;
  TDistTreeDlgOption FKind;
  std::unique_ptr<TSeqDistBase> FComputer;
  std::unique_ptr<TDistCommandResultsData> FResults;
  bool FIsDisparityTest = false;
  bool FIsSelectionTest = false;
  std::unique_ptr<TDistanceMatrixResult> FResult;
  TStringList FLog;

  // Wraps FResult into the descriptor and hands the descriptor to the workflow.
  void HandToWorkflow();
};

// The analysis summary of a descriptor as text lines.
std::unique_ptr<TStringList> SummaryLines(const TAnalysisInfo& Info);

}  // namespace zova
