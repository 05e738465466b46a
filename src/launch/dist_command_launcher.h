#pragma once
// The launchers of the distance commands: pairwise distances and their
// averages, the diversity statistics of populations, the codon-based tests
// of selection, the composition distance and disparity index with its test
// (ProcessDistanceCommand, ProcessDisparityIndexTestCommand), and the
// substitution pattern and transition/transversion bias by maximum
// composite likelihood (ProcessMCLCommand).
//
// Each builds the descriptor and its progress object, asks for the options,
// prepares the distance data subset of the active sequence data, checks the
// number of common sites and starts a TDistCommandThread (or
// TMclCommandThread), which ends in the main window's DistCommandThreadDone
// (MclCommandThreadDone). The entry points return once the thread has
// started. User-interface thread only; nothing here waits or pumps events.
//
// Results: true when the options were accepted (the thread started, or an
// error was shown); false when the user cancelled the options, or when an
// error ended the launch of a workflow step (which shows nothing). A launch
// that ends early releases the descriptor and its progress object.

#include <memory>

#include "common/analysis_kinds.h"

namespace zova {

class TAnalysisInfo;
class TProcessPack;

class TDistCommandProcessor {
 public:
  TDistCommandProcessor() = default;
  virtual ~TDistCommandProcessor();
  TDistCommandProcessor(const TDistCommandProcessor&) = delete;
  TDistCommandProcessor& operator=(const TDistCommandProcessor&) = delete;

  bool ProcessDistanceCommand(TDistTreeDlgOption Kind, TProcessPack& Pack);
  // Sets the disparity-test flag, then ProcessDistanceCommand.
  bool ProcessDisparityIndexTestCommand(TDistTreeDlgOption Kind, TProcessPack& Pack);

  TDistTreeDlgOption Kind() const { return FKind; }
  bool IsSelectionTest() const { return FIsSelectionTest; }
  bool IsDisparityTest() const { return FIsDisparityTest; }

 protected:
  // The launch shared by both processors; WithSelectionTest: the distance
  // launcher's rewrite of the selection-test kinds.
  bool Process(TDistTreeDlgOption Kind, TProcessPack& Pack, bool WithSelectionTest);
  // Raises code 4511 when the prepared data hold too few common sites.
  virtual void CheckForEnoughCommonSites();
  // Starts the worker thread, which takes the descriptor over.
  virtual bool LaunchDistCommandThread(std::unique_ptr<TAnalysisInfo> Info);
  virtual const char* LaunchFailureText() const { return "failed to launch distance calculation thread"; }
  void CheckForSelectionTest();
  void SubsetTheData();

  TDistTreeDlgOption FKind = dtdoPairwiseDist;
  TProcessPack* FPack = nullptr;
  bool FIsSelectionTest = false;
  bool FIsDisparityTest = false;
  TAnalysisInfo* FInfo = nullptr;  // the run's descriptor while the launch holds it
};

class TMclCommandProcessor : public TDistCommandProcessor {
 public:
  bool ProcessMCLCommand(TDistTreeDlgOption Kind, TProcessPack& Pack);

 protected:
  void CheckForEnoughCommonSites() override;
  bool LaunchDistCommandThread(std::unique_ptr<TAnalysisInfo> Info) override;
  const char* LaunchFailureText() const override { return "failed to launch MCL calculation thread"; }
};

bool ProcessDistanceCommand(TDistTreeDlgOption Kind, TProcessPack& Pack);
bool ProcessDisparityIndexTestCommand(TDistTreeDlgOption Kind, TProcessPack& Pack);
// An error escaping the launch is shown as "Application Error: " and the message.
bool ProcessMCLCommand(TDistTreeDlgOption Kind, TProcessPack& Pack);

}  // namespace zova
