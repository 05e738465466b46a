#pragma once
// The likelihood divergence-time threads: the user's tree is fitted by
// maximum likelihood to the run's sequences and the fit is made a time tree
// by the Velocron method, or tested by Ratelink.
//
//  - TVelocronMLThread: relative times; with SampleTimes (one per
//    sequence) times anchored at the dated tips.
//  - TAnchoredVelocronMLThread: times anchored on the descriptor's
//    calibrations (densities sampled first).
//  - TRatelinkMLThread: the Ratelink test on the fitted branch lengths;
//    the test goes to the completion handler (TakeResult).
//
// Initialize builds the model and the analyzer from the descriptor (given
// by SetAnalysisInfo, with its progress window), which owns the analyzer.
// On success the tree list holds the time tree, then the fitted tree (the
// input tree is replaced); the time-tree table, the NEXUS text, the two fit
// records and the likelihood texts are filed. Execute (TMLTreeThread) sorts
// the end: a stop leaves Canceled() set and IsSuccess true; any failure
// sets IsSuccess false with the class and message in the log; the
// descriptor changes only after the whole run has succeeded.

#include <cstdint>
#include <memory>
#include <string>

#include "divtime/velocron_computer.h"
#include "mlanalysis/ml_tree_analyze_thread.h"

namespace zova {

class TCalibrationDensitySampler;
class TCalibrations;
class TCorrelationTest;
class TModelInfo;
class TTreeData;

class TMLTreeAnalyzer;

// Anchors Tree's times on Analyzer within the bounds; a stop passes on,
// any other failure raises "Unable to calculate divergence times. Please
// check the provided calibration constraints".
void AnchorTimeTree(TMLTreeAnalyzer& Analyzer, TTreeData& Tree, TDivTimesArray& MinTimes, TDivTimesArray& MaxTimes,
                    long double MaxRateRatio);

class TVelocronMLThread : public TMLTreeAnalyzeThread {
 public:
  // Analyzer: one to work on (not owned); null for the usual run, whose
  // Initialize makes it.
  explicit TVelocronMLThread(TMLTreeAnalyzer* Analyzer = nullptr);
  ~TVelocronMLThread() override;

  std::string AnalysisDescription() const override { return "Velocron"; }
  bool Initialize() override;
  // The automatic Ratelink test of a finished run; null otherwise.
  std::unique_ptr<TCorrelationTest> TakeRatelinkResult();

  bool MergeRates = false;
  // Tip dates, one per sequence in sequence order; ignored unless there is
  // exactly one per sequence.
  TDivTimesArray SampleTimes;

 protected:
  void Search() override;
  // The fit of the user's tree; false when the run was stopped meanwhile.
  bool FitUserTree();
  // The fitted tree (branch lengths and standard errors) with the input
  // tree's labels and outgroup marks.
  std::unique_ptr<TTreeData> FittedTree(bool WithStats) const;
  // The relative time tree of the fit; Table receives its text table.
  std::unique_ptr<TTreeData> MakeTimeTree(TStringList& Table, long double MaxRateRatio);
  // Files the run's results: the time tree (may be null), the fitted tree
  // replacing the input tree (or in front of it), the fit records and
  // likelihood texts.
  void StoreResults(std::unique_ptr<TTreeData> TimeTree, std::unique_ptr<TTreeData> Fitted, const TStringList* Table,
                    bool Calibrated);

  // What StoreResults does with the input tree (the calibration test keeps
  // it behind the fitted tree), whether it files the NEXUS text, and
  // whether MakeTimeTree runs the automatic Ratelink test.
  bool FReplacesInputTree = true;
  bool FExportsNexus = true;
  bool FRunsRatelink = true;
  std::unique_ptr<TModelInfo> FWithoutClock;
  std::unique_ptr<TCorrelationTest> FRatelinkResult;
  std::unique_ptr<TCalibrationDensitySampler> DensitySampler;
};

class TAnchoredVelocronMLThread : public TVelocronMLThread {
 public:
  using TVelocronMLThread::TVelocronMLThread;
  std::string AnalysisDescription() const override { return "Calibrated Velocron"; }

 protected:
  void Search() override;
};

class TRatelinkMLThread : public TVelocronMLThread {
 public:
  std::string AnalysisDescription() const override { return "Ratelink"; }
  std::unique_ptr<TCorrelationTest> TakeResult() { return TakeRatelinkResult(); }

 protected:
  void Search() override;
};

}  // namespace zova
