#pragma once
// The worker threads of tree searches.
//
// TTreeSearchThread is the base of every tree-search thread (distance trees
// here; parsimony, likelihood, divergence-time and the other tree analyses
// derive from it). It ties one worker to one progress object: percentages,
// run-status rows and visibility changes reach it only through synchronised
// calls, which run on the user-interface thread. It keeps a remaining-time
// estimate and a cancelled flag, and wraps the descendant's Search in an
// Execute that records the run in the analysis summary and keeps every error
// inside the thread (the completion handler reads IsSuccess and the log).
//
// TCustomTreeSearchThread runs one tree computer (tree_computer.h,
// me_search.h) and turns the computer's progress callback into the thread's
// progress; its answer is the thread's terminated flag, so Stop in the
// progress window ends the computer's work. Its descendants build UPGMA, NJ
// and minimum-evolution trees, OLS branch lengths of a given tree, and the
// placements of one added taxon.
//
// Ownership: the progress object, the tree, the tree list and the matrix
// belong to the launcher and the analysis descriptor; a thread owns only its
// tree computer. Threads are made suspended and free themselves when they end
// (FreeOnTerminate), unless the launcher clears that flag before Start.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "analysis/progress/stoppable_thread.h"
#include "common/distance_matrix.h"
#include "common/zova_thread.h"

namespace zova {

class IRuntimeProgress;
class TAnalysisInfo;
class TMETreeComputer;
class TTreeComputer;
class TTreeData;
class TTreeList;

// The site coverage of the descriptor's first tree, computed after a search
// by the launch module; tree threads call it when one is installed.
using TSiteCoverageFunc = std::function<void(TAnalysisInfo& Info)>;
void SetTreeSiteCoverageHook(TSiteCoverageFunc Hook);
void ComputeTreeSiteCoverage(TAnalysisInfo* Info);

// The remaining-time text of a run Percent done after ElapsedSeconds:
// "hh:mm:ss" of trunc((100 - p) * elapsed / p) + 1 seconds; empty when p is
// not above 0 or no more than 5 whole seconds have passed.
std::string RemainingTimeText(int32_t Percent, double ElapsedSeconds);

class TTreeSearchThread : public TZOVAThread, public IStoppableThread {
 public:
  // Created suspended, freeing itself when it ends; records its start.
  TTreeSearchThread();

  virtual void SetProgressDlg(IRuntimeProgress* Progress) { FProgressDlg = Progress; }
  IRuntimeProgress* ProgressDlg() const { return FProgressDlg; }

  // Sets the row Name = Value of the progress object (on the UI thread).
  virtual void UpdateRunStatusInfo(const std::string& Name, const std::string& Value);
  void RemoveRunStatusInfo(const std::string& Name);
  // Stores Percent; passes it on when there is a progress object and
  // ShowProgress is on, and the percentage or the status changed or
  // ProgressInterval has passed since it was last passed on (the engines report thousands of
  // times per search, and each report waits for the user-interface thread).
  // Errors of the progress object are ignored.
  virtual void OnProgress(int32_t Percent);
  static constexpr std::chrono::milliseconds ProgressInterval{100};

  void SetCanceled(bool Value) override { FCanceled.store(Value); }
  bool Canceled() const { return FCanceled.load(); }
  // Hides the progress object when it is visible.
  void HideProgress();
  // Shows the progress object when it is not visible.
  void SafeShowProgressDlg();
  // Updates the remaining time from Percent (see RemainingTimeText); an
  // empty estimate leaves the text as it was.
  void SetRemainigTime(int32_t Percent);

  std::string RemainingTime() const;
  void SetRemainingTimeText(const std::string& Text);
  std::string Status() const;
  void SetStatus(const std::string& Text);
  int32_t Progress() const { return FProgress.load(); }

  // Percentages reach the progress object only while this is set.
  std::atomic<bool> ShowProgress{true};

  // Kept for callers of the older progress protocol: each raises EZovaError.
  virtual void ClearDistCalcPerc();
  virtual void DistCalcFinishedProc();
  virtual void ClearTreeSearchPerc();
  virtual void TreeSearchFinishedProc();

 protected:
  // Runs Search and records the run; see the header comment.
  void Execute() override;
  virtual void Search() = 0;
  // On the UI thread: remaining time from the stored progress, then the
  // progress object's percentage. Descendants may show more.
  virtual void DoOnProgress();

 private:
  IRuntimeProgress* FProgressDlg = nullptr;
  mutable std::mutex FTextLock;
  std::string FRemainingTime;
  std::string FStatus = "Searching Tree";
  std::atomic<int32_t> FProgress{0};
  std::atomic<bool> FCanceled{false};
  // The worker's last report passed on: its percentage, status and time.
  int32_t FShownProgress = -1;
  std::string FShownStatus;
  std::chrono::steady_clock::time_point FShownAt;
};

// The replicate-distance function of the bootstrap: fills the thread's
// matrix with one replicate's distances; false when they cannot be had.
using TComputeBootDFunc = std::function<bool()>;

class TCustomTreeSearchThread : public TTreeSearchThread {
 public:
  // Tree and D are not owned; a tree without branch lengths is given them.
  TCustomTreeSearchThread(TTreeData* Tree, PDistanceMatrix* D);
  ~TCustomTreeSearchThread() override;

  // The thread's tree; for the list-based threads the list's first tree,
  // which the search may have replaced (null when the list is empty).
  TTreeData* Tree() const;
  TTreeList* TreeList() const { return FTreeList; }
  PDistanceMatrix* D() const { return FD; }
  TTreeComputer* TreeComputer() const { return FTreeComputer.get(); }
  TComputeBootDFunc ComputeBootDFunc;

  // Reach the computer only when it is a minimum-evolution one; otherwise
  // they read 0, false and 0 and writes are ignored.
  int32_t MaxNoOfTrees() const;
  void SetMaxNoOfTrees(int32_t Value);
  bool UseInitialNJTree() const;
  void SetUseInitialNJTree(bool Value);
  double Threshold() const;
  void SetThreshold(double Value);

  // The computer's MaxProgress, 0 without a computer.
  int32_t GetMaxProgress() const;
  // The callback installed in the computer: stores Status, reports
  // trunc(Count / MaxProgress * 100) and answers Terminated().
  bool DefaultCallbackFunc(const std::string& Status, int32_t Unused, int32_t Count);

 protected:
  // The computer's MakeTree, then the site coverage when there is a
  // descriptor.
  void Search() override;
  // Takes the computer and installs DefaultCallbackFunc in it.
  void SetTreeComputer(std::unique_ptr<TTreeComputer> Computer);
  TMETreeComputer* MEComputer() const;

  TTreeData* FTree;
  TTreeList* FTreeList = nullptr;
  PDistanceMatrix* FD;

 private:
  std::unique_ptr<TTreeComputer> FTreeComputer;
};

class TUPGMATreeSearchThread : public TCustomTreeSearchThread {
 public:
  TUPGMATreeSearchThread(TTreeData* Tree, PDistanceMatrix* D);
  std::string AnalysisDescription() const override { return "UPGMA Tree Search"; }
};

class TNJTreeSearchThread : public TCustomTreeSearchThread {
 public:
  TNJTreeSearchThread(TTreeData* Tree, PDistanceMatrix* D);
  std::string AnalysisDescription() const override { return "NJ Tree Search"; }
};

// Works on the list's first tree; the list holds the best tree first and the
// alternatives after it.
class TMETreeSearchThread : public TCustomTreeSearchThread {
 public:
  TMETreeSearchThread(TTreeList* List, PDistanceMatrix* D);
  std::string AnalysisDescription() const override { return "ME Tree Search"; }
  // The OLS branch lengths of the first tree's topology.
  void ComputeBLens();
};

// OLS branch lengths of the given tree.
class TOLSBLenThread : public TMETreeSearchThread {
 public:
  TOLSBLenThread(TTreeList* List, PDistanceMatrix* D);
  std::string AnalysisDescription() const override { return "OLS tree analysis"; }

 protected:
  void Search() override;
};

// Places the last taxon on every branch of the tree of the others.
class TOLSSearchLastOTUPositionThread : public TMETreeSearchThread {
 public:
  TOLSSearchLastOTUPositionThread(TTreeList* List, PDistanceMatrix* D);

 protected:
  void Search() override;
};

}  // namespace zova
