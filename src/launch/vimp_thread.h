#pragma once
// The VIMP imputation from the dispatcher: RunVimpCommand asks for the
// likelihood options, prepares the cells' calls (only "A", "T" and "?" are
// allowed, a bad character is named), and starts TVimpThread, which runs a
// TVimpRun under the analysis's substitution model. On success the
// descriptor holds the imputed cells, their final tree and its analyzer, and
// goes to the VIMP display with the "VIMP Results" sheet of the calls (the
// tree with the tips' states, the sheet where the user asks); a failure shows
// "Error in VIMP analysis: " with the run's message; a stop shows nothing.
// Main thread only, but for the worker.

#include <memory>

#include "common/analysis_kinds.h"
#include "common/zova_thread.h"
#include "tumour/vimp_run.h"

namespace zova {

class TAnalysisInfo;
class TProcessPack;

class TVimpThread : public TZOVAThread {
 public:
  // Copies the descriptor's cells (sequences and names) and settings.
  explicit TVimpThread(TAnalysisInfo& Info);
  ~TVimpThread() override;
  TCheckCancelFunc CheckCancelFunc;
  std::unique_ptr<TVimpRunResult> Result;
  bool Cancelled = false;

 protected:
  void Execute() override;
  std::string AnalysisDescription() const override { return "VIMP imputation"; }

 private:
  TAnalysisInfo& FInfo;
  std::vector<std::string> FSeqs, FNames;
  double FPercentSnvDiff = 0.0;
};

void RunVimpCommand(TDistTreeDlgOption Kind, TProcessPack& Pack);

}  // namespace zova
