#pragma once
// The launchers of distance-based trees: neighbor-joining, minimum
// evolution and UPGMA trees, OLS branch lengths of a user tree, the
// bootstrap test of a distance tree and the interior-branch test, from
// sequence data (ProcessSeqDistPhylogenyCommand) or from distance data
// (ProcessDistDistPhylogenyCommand).
//
// From sequence data the launcher prepares the data and starts a
// TDistTreeSearchThread, which computes the matrix and calls the tree
// routines below on its worker thread; from distance data the launcher
// calls them itself. Each routine builds the result tree, starts the
// tree-search thread with a TTreeThreadTerminator as its completion handler
// and takes the descriptor: on a successful start the caller's pointer is
// null; a routine that starts nothing (no method matches) leaves it. The
// terminator runs on the user-interface thread and hands the descriptor
// (with its progress object) to the tree display, or frees both.
//
// Launchers run on the user-interface thread, show every failure themselves
// and release what they still hold; they never wait or pump events.

#include <memory>

#include "common/analysis_kinds.h"

namespace zova {

class TAnalysisInfo;
class TProcessPack;
class TSeqDistBase;
class TZOVAThread;

void ProcessSeqDistPhylogenyCommand(TDistTreeDlgOption Kind, TProcessPack& Pack);
void ProcessDistDistPhylogenyCommand(TDistTreeDlgOption Kind, TProcessPack& Pack);

// Starts the tree-search thread of the tree pack: ME before NJ before UPGMA,
// then OLS branch lengths (the last-taxon placement for a Strell run).
void ComputeTree(std::unique_ptr<TAnalysisInfo>& Info, bool ShowProgress);
// ComputeTree with progress for a run the caller hands over: a run that
// fails or does not start is released; one that does not start raises
// NotStarted.
void StartComputeTree(std::unique_ptr<TAnalysisInfo> Run, const std::string& NotStarted);
// The bootstrap of the chosen method; a failure is raised as "APPLICATION
// ERROR: " and its message.
void ComputeBootstrapTree(std::unique_ptr<TAnalysisInfo>& Info);
// The interior-branch test of the tree.
void ConductCPTest(std::unique_ptr<TAnalysisInfo>& Info);
// The least-squares time tree of the descriptor's first tree on MyOriD
// (defined with the divergence-time launchers, velocron_launchers.cpp).
void ComputeVelocronLSTree(std::unique_ptr<TAnalysisInfo>& Info, bool ShowProgress);

// The thread starters behind the routines above.
void ConstructNJTree(std::unique_ptr<TAnalysisInfo>& Info, bool ShowProgress);
void ConstructUPGMATree(std::unique_ptr<TAnalysisInfo>& Info, bool ShowProgress);
void ConstructMETree(std::unique_ptr<TAnalysisInfo>& Info, bool ShowProgress);
void AnalyzeOLSUserTree(std::unique_ptr<TAnalysisInfo>& Info);
void SearchLastOTUPositionInUserTree(std::unique_ptr<TAnalysisInfo>& Info);
void BootstrapNJ(std::unique_ptr<TAnalysisInfo>& Info);
void BootstrapUPGMA(std::unique_ptr<TAnalysisInfo>& Info);
void BootstrapME(std::unique_ptr<TAnalysisInfo>& Info);

// The descriptor keeps Computer (set up over its data) as the source of
// the bootstrap replicates' distances.
void KeepBootstrapSource(TAnalysisInfo& Info, std::unique_ptr<TSeqDistBase> Computer);

// Checks a distance matrix of distance data before a tree is made from it:
// code 4510 "Missing data or invalid distances in the marix" for a cell
// below the diagonal that is negative (the missing value included) or not a
// number.
void CheckDistancesForTree(const class TDistanceMatrix& D, int32_t NoOfTaxa);

// The completion handler of one tree-search thread; owns the run's
// descriptor until it hands it to the display.
class TTreeThreadTerminator {
 public:
  explicit TTreeThreadTerminator(std::unique_ptr<TAnalysisInfo> Info);
  ~TTreeThreadTerminator();
  TTreeThreadTerminator(const TTreeThreadTerminator&) = delete;
  TTreeThreadTerminator& operator=(const TTreeThreadTerminator&) = delete;
  // The descriptor of the run, taken once the thread is set up.
  void TakeRun(std::unique_ptr<TAnalysisInfo> Info) { FInfo = std::move(Info); }
  void OnThreadDone(TZOVAThread* Sender);
  void OnBootstrapThreadDone(TZOVAThread* Sender) { OnThreadDone(Sender); }

 private:
  std::unique_ptr<TAnalysisInfo> FInfo;
};

}  // namespace zova
