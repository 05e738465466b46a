#pragma once
// The worker threads of the divergence-time analyses and the Ratelink
// rate-correlation test.
//
// Each reads its input from the analysis descriptor (the first tree of
// MyOriTreeList with its outgroup marks, MyOtuNames, the calibrations or
// tip dates) and writes its results there: the time tree in front of the
// tree list, the time-tree table (VelocronExportLines), the Velocron
// results (engine and NEXUS text, velocron_results.h) and the summary's
// "Ratelink Score" and "Ratelink P-value".
//
//  - TVelocronBLenThread: times from the tree's own branch lengths.
//  - TVelocronLSThread: ordinary least-squares branch lengths of the tree
//    from the run's distances (computed from its sequences, or the
//    descriptor's matrix for distance data), then times as above.
//  - TRatelinkBlenThread: the Ratelink test alone on the tree's branch
//    lengths; the tree list stays as it is and the test goes to the
//    completion handler (TakeResult).
// The likelihood variants are in velocron_ml_threads.h.
//
// A run ends in one of three ways, which the completion handler tells
// apart: finished; stopped (Canceled(): the user's Stop, which the engine's
// progress callback and the density sampler obey); failed (ExceptionName
// not empty, ExceptionMessage the reason). Nothing is shown from the
// worker. Results reach the descriptor only when the whole run succeeded.
//
// The threads free themselves (FreeOnTerminate); their completion handler
// runs on the user-interface thread before that.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "distance/trees/tree_search_thread.h"

namespace zova {

class TCalibrationDensitySampler;
class TCalibrations;
class TCorrelationTest;
class TStringList;
class TTreeData;
class TVelocronComputer;

// The maximum rate ratio of a run: 20, or the descriptor's in developer
// mode (with OnlyPositive, only when that is above 0).
long double RunMaxRateRatio(const TAnalysisInfo& Info, bool OnlyPositive);
// The summary's "Ratelink Score" ("%.3e") and "Ratelink P-value" of Test.
void RecordRatelinkValues(TAnalysisInfo& Info, const TCorrelationTest& Test);

// Samples the calibration densities on Tree into Sampler and anchors one
// time tree per replicate on Threads threads. Report(percent) shows the
// progress and answers whether the user asked to stop; a stop raises
// EAbort (the sampler ends within a replicate per thread). False when the
// sampler failed.
bool SampleCalibrationDensities(std::unique_ptr<TCalibrationDensitySampler>& Sampler, const TTreeData& Tree,
                                TCalibrations& Calibrations, const TStringList& Names, bool IsBLensOnly,
                                long double MaxRateRatio, int32_t Threads, const std::function<bool(int32_t)>& Report);

// What the branch-length, least-squares and Ratelink threads share: the
// descriptor, the failure fields, an Execute that runs Search directly and
// sorts its end, and the density sampling.
class TVelocronTreeThread : public TTreeSearchThread {
 public:
  TVelocronTreeThread();
  ~TVelocronTreeThread() override;

  // Empty while the run has not failed; then "EOutOfMemory" or "Exception"
  // (the kind decides the notice, ExceptionMessage says what failed).
  std::string ExceptionName;
  std::string ExceptionMessage;

 protected:
  void Execute() override;
  // Raises EAbort when the user asked to stop.
  void CheckStop() const;
  // The engine of a run: branch lengths only, progress through this
  // thread (a stop ends it).
  std::unique_ptr<TVelocronComputer> NewEngine();
  // Samples the calibration densities and anchors one time tree per
  // replicate; a stop raises EAbort (the sampler ends within a replicate
  // per thread). False when the sampler failed.
  bool SampleCalibrations(const TTreeData& Tree, TCalibrations& Calibrations, const TStringList& Names,
                          bool IsBLensOnly, long double MaxRateRatio);
  // The descriptor's first tree; raises when there is none.
  TTreeData& FirstTree() const;
  // The time tree of Engine on Tree: calibrated (tip dates, or node
  // calibrations with densities sampled first) or relative. Fills Table.
  std::unique_ptr<TTreeData> ComputeTimeTree(TVelocronComputer& Engine, const TTreeData& Tree, TStringList& Table,
                                             const std::vector<std::string>& Labels, bool SamplerBLensOnly,
                                             long double MaxRateRatio);
  // Files the time tree and its texts in the descriptor (see the header).
  void StoreTimeTree(std::unique_ptr<TVelocronComputer> Engine, std::unique_ptr<TTreeData> TimeTree,
                     TStringList& Table, long double MaxRateRatio, bool WithDataCoverage);

  std::unique_ptr<TCalibrationDensitySampler> DensitySampler;

 private:
  bool Calibrated() const;
};

class TVelocronBLenThread : public TVelocronTreeThread {
 public:
  std::string AnalysisDescription() const override { return "Velocron(branch lengths)"; }

 protected:
  void Search() override;
};

class TVelocronLSThread : public TVelocronTreeThread {
 public:
  std::string AnalysisDescription() const override { return "Velocron(OLS)"; }

 protected:
  void Search() override;

 private:
  // The run's distance matrix into MyOriD (symmetric, zero diagonal) and a
  // copy into MyShowD, unless the descriptor already holds one (distance
  // data). Raises "failed to compute distances: ..." on failure.
  void ComputeDistances();
};

class TRatelinkBlenThread : public TVelocronTreeThread {
 public:
  ~TRatelinkBlenThread() override;
  std::string AnalysisDescription() const override { return "Ratelink(branch lengths)"; }
  // The test of a finished run; null after a stop or a failure.
  std::unique_ptr<TCorrelationTest> TakeResult();

 protected:
  void Search() override;

 private:
  std::unique_ptr<TCorrelationTest> FResult;
};

}  // namespace zova
