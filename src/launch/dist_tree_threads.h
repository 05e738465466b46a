#pragma once
// The two worker threads of a distance tree from sequence data.
//
// TDistTreeSearchThread has the full pairwise matrix computed by a
// TDistMatrixThread, waits for it, and then, still on its own worker
// thread, starts the tree computation of the distance-tree launchers
// (ComputeTree, ComputeBootstrapTree, ConductCPTest), which take the
// descriptor and start the tree-search threads. It owns the distance
// computer, the descriptor (with its progress object) and the matrix until
// it hands them on; whatever it still holds when it ends is freed, the
// progress window of a failed run hidden first. It ends in the main
// window's DistTreeSearchThreadDone, which reports a failure; a run stopped
// by the user (during the matrix) ends as cancelled, not as a failure.
//
// TDistMatrixThread computes the square matrix (zero diagonal, both
// triangles) with a computer of its own, stopping at the first pair that
// cannot be computed, and keeps a copy as the descriptor's MyShowD.
// Progress reaches the progress object from the workers directly (it takes
// reports from any thread).

#include <memory>
#include <string>

#include "common/analysis_kinds.h"
#include "common/distance_matrix.h"
#include "common/zova_thread.h"

namespace zova {

class IRuntimeProgress;
class TAnalysisInfo;
class TSeqDistBase;

class TDistMatrixThread : public TZOVAThread {
 public:
  // Info and Matrix are borrowed; Matrix is square over NoOfSeqs taxa.
  TDistMatrixThread(TAnalysisInfo* Info, TDistanceMatrix* Matrix, TDistTreeDlgOption Kind);
  std::string AnalysisDescription() const override { return "Distance Matrix"; }
  bool Cancelled() const { return FCancelled; }
  int32_t ErrorId() const { return FErrorId; }

  bool CheckCancel(int32_t Percent, const std::string& Status);
  void UpdateRunStatusInfo(const std::string& Name, const std::string& Value);

 protected:
  void Execute() override;
  bool DoGenerateDistMatrix();

 private:
  TAnalysisInfo* FInfo;
  TDistanceMatrix* FMatrix;
  TDistTreeDlgOption FKind;
  IRuntimeProgress* FProgress = nullptr;
  bool FCancelled = false;
  int32_t FErrorId = -1;
  int32_t FPercent = 0;
  std::string FStatusName = "Initializing";
  std::string FStatusValue = "Initializing...";
};

class TDistTreeSearchThread : public TZOVAThread {
 public:
  TDistTreeSearchThread(std::unique_ptr<TSeqDistBase> Computer, std::unique_ptr<TAnalysisInfo> Info,
                        TDistanceMatrix Matrix, TDistTreeDlgOption Kind);
  ~TDistTreeSearchThread() override;
  std::string AnalysisDescription() const override { return "Distance Tree Search"; }

  // The user stopped the run while the matrix was computed.
  bool Cancelled() const { return FCancelled; }
  // Sets one status row of the progress object.
  void UpdateRunStatusInfo(const std::string& Name, const std::string& Value);

 protected:
  void Execute() override;
  bool DoExecute();
  // Starts the tree computation; false (with a log line) when it failed.
  bool LaunchTreeSearchThread();
  // Frees the matrix, the descriptor (the progress window hidden first) and the computer.
  void Clear();

 private:
  std::unique_ptr<TSeqDistBase> FComputer;
  std::unique_ptr<TAnalysisInfo> FInfo;
  TDistanceMatrix FMatrix;
  TDistTreeDlgOption FKind;
  IRuntimeProgress* FProgress = nullptr;
  bool FCancelled = false;
};

}  // namespace zova
