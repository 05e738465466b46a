#pragma once
// TMLTreeAnalyzeThread: evaluates one given tree without searching the
// topology. Initialize reads the user's Newick tree into the descriptor's
// tree list, builds the model and the analyzer from the descriptor's
// prepared sequences and hands the analyzer to the descriptor (which owns
// it); Search optimises branch lengths and/or model parameters and puts the
// optimised tree into the descriptor's tree list (for the evolutionary-
// probability analysis the user's tree stays there instead).
//
// The creator sets the progress window (whose descriptor carries the data
// and options), both optimisation flags, GroupNames, for a resample
// BootTable and BootTableNoOfSites, optionally SubTaskCheckCancel and the
// completion handler, then starts the thread.
//
// Failures: "failed to load the newick string: <text>" for a tree that
// cannot be read; "Failed to initialize TMLTreeAnalyzeThread"; a descriptor
// without a user tree ends as a failure (its tree list stays empty). A stop
// during the optimisation ends with the cancelled flag and the log line
// "user tree analysis cancelled".

#include <cstdint>
#include <string>

#include "common/zova_consts.h"
#include "mlanalysis/ml_tree_thread.h"
#include "platform/callbacks.h"

namespace zova {

class TStringList;

class TMLTreeAnalyzeThread : public TMLTreeThread {
 public:
  // Creators pass null: Initialize makes the analyzer.
  explicit TMLTreeAnalyzeThread(TMLTreeAnalyzer* Analyzer);
  ~TMLTreeAnalyzeThread() override;

  std::string AnalysisDescription() const override { return "ML Tree Analysis"; }
  bool Initialize() override;
  // The analyzer's main check-cancel callback during this analysis: keeps
  // Status and Progress, reports them, answers whether the thread was asked
  // to terminate. A failing progress window never stops the analysis.
  bool CheckCancel(int32_t Progress, const std::string& Status);

  // The part of the top gauge this analysis fills, when it is one step of
  // a longer run (each tree of an evolutionary-probability run): its own
  // percent is mapped into From..To. The gauge never goes back.
  void SetProgressRange(int32_t From, int32_t To);

  bool DoOptimizeBLens = false;
  bool DoOptimizeParams = false;
  int32_t BootTableNoOfSites = -1;
  TCheckCancelFunc SavedCheckCancel;
  const PArrayOfInt* BootTable = nullptr;   // site weights of a resample; not owned
  const TStringList* GroupNames = nullptr;  // "taxon=group" lines; not owned

 protected:
  void Search() override;
  // Puts SavedCheckCancel back and clears the callbacks that point into
  // this thread (analyzer, likelihood tree, model).
  void ReleaseAnalyzer() override;
  // Set once the callbacks are in the analyzer.
  bool FCallbacksInstalled = false;

 private:
  // Percent of this analysis as the gauge shows it (see SetProgressRange).
  int32_t GaugePercent(int32_t Percent);
  int32_t FRangeFrom = 0, FRangeTo = 100, FGaugeShown = 0;
};

}  // namespace zova
