#pragma once
// The launchers of the divergence-time analyses and the Ratelink test, and
// their completion handler.
//
//  - ProcessPhylogenyBLensCommand: times (or Ratelink) from the branch
//    lengths of a Newick file named by the request, with its groups file
//    and, when given, a calibration file (which wins over a Ratelink kind).
//  - ProcessSeqVelocronCCCommand: times from least-squares branch lengths of
//    a user tree on the active sequences.
//  - ProcessSeqMLVelocronCCCommand: times (relative, tip-dated or
//    calibrated) or Ratelink after a likelihood fit of a user tree.
// The starters below are also the time-tree wizard's. Each takes the run
// (descriptor and its progress object) over once its thread has started:
// the caller's pointer is then null; one that raises before the start
// leaves the pointer to the caller, who frees the run.
//
// TVelocronTerminator ends every run on the user-interface thread: a stop
// shows nothing, a failure says why (the thread's message, never an empty
// one), a result goes to the result display. The likelihood runs are
// counted on the main window while they work and uncounted here.
//
// User-interface thread only (ComputeVelocronLSTree may also be called from
// a worker: it only builds objects and starts a thread).

#include <functional>
#include <memory>
#include <string>

#include "common/analysis_kinds.h"

namespace zova {

class TAnalysisInfo;
class TCalibrations;
class TLaunchGuard;
class TProcessPack;
class TZOVAThread;

void ProcessPhylogenyBLensCommand(TDistTreeDlgOption Kind, TProcessPack& Pack);
void ProcessSeqVelocronCCCommand(TDistTreeDlgOption Kind, TProcessPack& Pack);
void ProcessSeqMLVelocronCCCommand(TDistTreeDlgOption Kind, TProcessPack& Pack);

// Gives a run its calibrations once its tree list is read (a calibration
// file, or the time-tree wizard's list); raises for a list it refuses.
using TRunCalibrations = std::function<void(TAnalysisInfo& Info)>;

// The second halves of the three commands, for a run whose options are
// chosen already (the commands', or the time-tree wizard's). Each starts
// the thread, the run then taken from Run; a raise leaves the run in Run
// (whose guard frees it). False when the user stopped before the start
// (identical sequences, a user tree left unresolved); Run then still holds
// the run.
//  - StartBLensRun: the tree list with branch lengths and its outgroup
//    marks are in place; without Calibrations a Velocron run has none.
//  - StartSeqVelocronLS: the least-squares run on the active sequences and
//    the user tree file (UserTreeFile).
//  - StartSeqMLVelocron: the likelihood run of the descriptor's kind on
//    its user tree (MyUserNewickTree); tip dates give a dated run, node
//    calibrations an anchored one, both together are refused
//    (MsgMixedCalibrationTypes). Ratelink ignores calibrations.
void StartBLensRun(TLaunchGuard& Run, TDistTreeDlgOption Kind, const TRunCalibrations& Calibrations);
bool StartSeqVelocronLS(TLaunchGuard& Run, TDistTreeDlgOption Kind, const TRunCalibrations& Calibrations);
bool StartSeqMLVelocron(TLaunchGuard& Run, const TRunCalibrations& Calibrations);

inline constexpr char MsgMixedCalibrationTypes[] = "mixing sample times with divergence times is not supported";

// Starters of the threads without a likelihood fit. The calibrated form of
// ComputeVelocronBLens validates the descriptor's calibrations first.
void ComputeVelocronBLens(std::unique_ptr<TAnalysisInfo>& Info, bool ValidateCalibrations);
void RunRatelink(std::unique_ptr<TAnalysisInfo>& Info);
// The least-squares time tree (starts at once; the thread reports).
void DoVelocronLeastSquares(std::unique_ptr<TAnalysisInfo> Info);

// Starters of the likelihood threads; each counts its run on the main window.
void EstimateRelativeDivTimes(std::unique_ptr<TAnalysisInfo>& Info);
void EstimateSampledDivTimes(std::unique_ptr<TAnalysisInfo>& Info);
void EstimateAnchoredDivTimes(std::unique_ptr<TAnalysisInfo>& Info);
void RunRatelinkML(std::unique_ptr<TAnalysisInfo>& Info);

class TCalTestThread;
// The calibration test of the descriptor's user tree (rooted on its
// outgroup; raises "No outgroup has been defined but it is required for
// the divizezo analysis" without one). Its handler says why a failed run
// failed; a finished one goes to OnResult (which may be empty: no window
// shows the test yet).
void RunCalibrationTest(std::unique_ptr<TAnalysisInfo>& Info,
                        std::function<void(TAnalysisInfo&, const TCalTestThread&)> OnResult);

// Roots the first tree of the descriptor's tree list on its outgroup marks
// and marks the list rooted.
void RootOnOutgroup(TAnalysisInfo& Info);
// Loads the calibration file into the descriptor and resolves it on its
// first tree; FailText names a file that cannot be read. Raises with the
// reader's message for a bad line or a file that mixes tip dates and
// node calibrations.
void LoadRunCalibrations(TAnalysisInfo& Info, const std::string& FileName, const std::string& FailText);
// The same for a list already read (the descriptor takes it).
void AttachRunCalibrations(TAnalysisInfo& Info, std::unique_ptr<TCalibrations> List);
// The least-squares run's tree list (read already) made ready: taxon
// names, outgroup marks from the taxa (raises without an outgroup), rooted
// on them, the request's calibration file loaded and validated.
void PrepareTimingRun(TAnalysisInfo& Info, TProcessPack& Pack);
void PrepareTimingRun(TAnalysisInfo& Info, const TRunCalibrations& Calibrations);
// Checks the descriptor's calibrations against its first tree: raises
// "Validation of time constraints failed: ..." for errors, shows
// "TimeConstraints validation warning: ..." for warnings only.
void ValidateRunCalibrations(TAnalysisInfo& Info);

// A reply to the maximum rate ratio question: a number from 5 to 100.
bool ParseMaxRateRatio(const std::string& Text, long double& Value);

class TVelocronTerminator {
 public:
  // Raises "Developer Error: Invalid operation supplied to
  // TVelocronTerminator" for a kind that is not a divergence-time one.
  explicit TVelocronTerminator(TDistTreeDlgOption Operation);
  ~TVelocronTerminator();
  TVelocronTerminator(const TVelocronTerminator&) = delete;
  TVelocronTerminator& operator=(const TVelocronTerminator&) = delete;

  void TakeRun(std::unique_ptr<TAnalysisInfo> Info);
  TDistTreeDlgOption Operation() const { return FOperation; }

  void OnBlensThreadDone(TZOVAThread* Sender);
  void OnLeastSquaresThreadDone(TZOVAThread* Sender);
  void OnRatelinkThreadDone(TZOVAThread* Sender);
  void OnThreadDone(TZOVAThread* Sender);
  void OnCalTestThreadDone(TZOVAThread* Sender);

 private:
  void TreeThreadDone(TZOVAThread* Sender, bool LeastSquares);
  TDistTreeDlgOption FOperation;
  std::unique_ptr<TAnalysisInfo> FInfo;
};

}  // namespace zova
