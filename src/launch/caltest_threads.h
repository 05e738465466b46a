#pragma once
// The calibration test: time estimates of one topology set side by side.
//
//  - TCalTestThread fits the user's tree by maximum likelihood, makes the
//    fit a Velocron time tree and keeps three linked copies of the
//    topology: the user's own time tree (its node heights), the Velocron
//    time tree and the fitted branch lengths (with patristic distances).
//    Afterwards MyOriTreeList holds the time tree, the fitted tree and the
//    user's tree, in that order. The user's tree must be ultrametric
//    ("User-provided tree is not linearized" otherwise, after the time tree
//    was stored). Its end is sorted like every likelihood run's: a stop
//    leaves Canceled() set, a failure IsSuccess false with the class and
//    message in the log.
//  - TAnchorMLVelocronTreeThread anchors a tree that already has branch
//    lengths on the analyzer it is given (not owned), with Calibrations.
//  - TCompareConstraintsThread anchors one tree twice, with the
//    calibrations chosen for the y axis and then with those for the x
//    axis, each on its own copy of the analyzer and of the tree, one after
//    the other, and keeps the divergence times of both.
//  - TCaltestTreeData is a tree with a second set of node times.
//
// Node indices: taxa 0..n-1, internal nodes n..2n-2 (the engine's and the
// tree's numbering). One thread uses each object.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "launch/velocron_ml_threads.h"
#include "trees/calibration_records.h"
#include "trees/simple_tree_node.h"
#include "trees/tree_data.h"

namespace zova {

class TAnalysisInfo;
class TMLTreeAnalyzer;
class TSimpleTreeDataAdapter;

class TCaltestTreeData : public TTreeData {
 public:
  TCaltestTreeData(int32_t NoOfOTUs, bool isBLen, bool isSE, bool isStats);
  // Entry Index of the second times (0..2n-2); no range test beyond the
  // vector's own.
  double GetOtherDivTime(int32_t Index) const { return FOtherDivTimes.at(static_cast<size_t>(Index)); }
  void SetOtherDivTime(int32_t Index, double Value) { FOtherDivTimes.at(static_cast<size_t>(Index)) = Value; }
  // A plain tree leaves the second times as they are; another caltest tree
  // brings its own.
  using TTreeData::Assign;
  void Assign(const TCaltestTreeData& Source);

 private:
  std::vector<double> FOtherDivTimes;
};

// Writes Adapter's tree into Tree and its node heights (measured along
// first descendants) into Tree's second times for internal nodes n+k at k;
// false when the tree is not ultrametric (within 1e-4).
bool GetDivergenceTimes(TSimpleTreeDataAdapter& Adapter, TCaltestTreeData& Tree);

class TCalTestThread : public TVelocronMLThread {
 public:
  TCalTestThread();
  ~TCalTestThread() override;
  std::string AnalysisDescription() const override { return "Calibration Test"; }

  // Called by the completion handler with the finished run (on the
  // user-interface thread, before the run is released); not after a stop
  // or a failure.
  std::function<void(TAnalysisInfo& Info, const TCalTestThread& Thread)> OnResult;

  // 2n-1 nodes each, node i with index i; owned by the thread. The heights
  // of the user's and the Velocron tree are in each internal node's Stats;
  // the fitted tree's internal nodes carry their patristic distances.
  const TSimpleTreeNodeArray& UserTimeNodes() const { return FUserTimeNodes.Array; }
  const TSimpleTreeNodeArray& VelocronNodes() const { return FVelocronNodes.Array; }
  const TSimpleTreeNodeArray& MLBlensNodes() const { return FMLBlensNodes.Array; }

 protected:
  void Search() override;

 private:
  // Nodes owned here, with the array view the callers read.
  struct TNodes {
    std::vector<std::unique_ptr<TSimpleTreeNode>> Owned;
    TSimpleTreeNodeArray Array;
    void Init(int32_t Count);
  };
  void InitializeSimpleTreeNodeArrays();
  void InitUserChronora();
  void InitVelocronTree();
  void InitMLBlensTree();
  TNodes FUserTimeNodes, FVelocronNodes, FMLBlensNodes;
};

class TAnchorMLVelocronTreeThread : public TAnchoredVelocronMLThread {
 public:
  explicit TAnchorMLVelocronTreeThread(TMLTreeAnalyzer* Analyzer);
  std::string AnalysisDescription() const override { return "Anchor Velocron tree"; }
  // The given analyzer is used as it is.
  bool Initialize() override { return true; }

  TCalibrations* Calibrations = nullptr;  // not owned
  TTreeData* ClockTree = nullptr;         // not owned

 protected:
  void Search() override;
};

// A calibration that says which axes of the comparison it serves.
class TCaltesterCalibrationTime : public TCalibrationTime {
 public:
  using TCalibrationTime::TCalibrationTime;
  std::unique_ptr<TCalibrationTime> Clone() const override;
  bool SelectedForXAxis = false;
  bool SelectedForYAxis = false;
};

inline constexpr char MsgNoCalibrations[] = "Required calibration constraints are missing";
inline constexpr char MsgNoXAxisCalibrations[] = "Required x-axis calibrations are missing";
inline constexpr char MsgNoYAxisCalibrations[] = "Required y-axis calibrations are missing";

class TCompareConstraintsThread : public TZOVAThread {
 public:
  // Copies the tree, the calibrations marked for each axis (only
  // TCaltesterCalibrationTime records are marked; one may serve both), the
  // analyzer (one copy per axis) and what the anchoring reads of the run
  // (its taxon names and largest rate ratio): the run may be released as
  // soon as the comparison has started. Raises MsgNoCalibrations,
  // MsgNoXAxisCalibrations or MsgNoYAxisCalibrations (in that order of checks).
  TCompareConstraintsThread(const TTreeData& Tree, const TCalibrations& Calibrations, const TAnalysisInfo& Info,
                            const TMLTreeAnalyzer& Analyzer);
  ~TCompareConstraintsThread() override;

  // Empty, or what went wrong.
  std::string ResultMessage;
  // Per node, the divergence times of each anchoring (empty until done).
  std::vector<long double> YAxisTimes, XAxisTimes;

  const TCalibrations& XAxisCalibrations() const { return *FXAxisCalibrations; }
  const TCalibrations& YAxisCalibrations() const { return *FYAxisCalibrations; }

 protected:
  void Execute() override;

 private:
  void SetCalibrations(const TCalibrations& Calibrations);
  // Anchors Tree with Calibrations on Analyzer in a worker and waits for
  // it; raises with the worker's message when it fails.
  std::vector<long double> Anchor(TMLTreeAnalyzer& Analyzer, TTreeData& Tree, TCalibrations& Calibrations);

  // The comparison's own descriptor (AnalysisInfo), with the run's names
  // and rate ratio.
  std::unique_ptr<TAnalysisInfo> FRun;
  std::unique_ptr<TCalibrations> FXAxisCalibrations, FYAxisCalibrations;
  std::unique_ptr<TMLTreeAnalyzer> FXAxisAnalyzer, FYAxisAnalyzer;
  std::unique_ptr<TTreeData> FXAxisTree, FYAxisTree;
};

}  // namespace zova
