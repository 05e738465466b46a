#pragma once
// TMLTreeSearchThread: the maximum-likelihood tree search of one analyzer.
// Initialize makes the model and the analyzer from the analysis descriptor
// (or configures a given analyzer from it): threads, search filter, search
// level (3 with the fast and 5 with the extensive rearrangement option, else
// 1) and the start-tree method. Search then has the analyzer make the start
// tree and fit the likelihood tree (PrepareSearchMLTree), runs the sweeps of
// rearrangements (TMLSearchSweeps: this thread is worker 0, the others are
// started once per search and woken per sweep), optimises the final tree
// once more when the sweeps gained (not for a resample), and puts the tree
// into the descriptor's tree list.
//
// Creators: the launcher gives the progress window (whose descriptor carries
// the data and options) and starts the thread without an analyzer;
// TMLTreeAnalyzer::SearchMLTree runs one on its own analyzer and waits.
//
// Outcomes: a stop (the progress window, the tree's cancellation) sets the
// cancelled flag and still puts the tree of the last completed sweep into
// the list; a stop before the likelihood tree exists ends with the cancelled
// flag and no tree. Failures clear IsSuccess and log their message. The
// callbacks installed in the analyzer, its likelihood tree and the model are
// given back when the thread ends (ReleaseAnalyzer) or lets go of the
// analyzer (DetachAnalyzer).

#include <cstdint>
#include <memory>
#include <string>

#include "mlanalysis/ml_tree_thread.h"
#include "platform/callbacks.h"

namespace zova {

class TGammaRateVariationModel;
class TMPMLTreeData;
class TStringList;
class TTreeList;

class TMLTreeSearchThread : public TMLTreeThread {
 public:
  // Analyzer may be null (Initialize makes it); a given one counts as
  // configured until IsInitialized is cleared.
  explicit TMLTreeSearchThread(TMLTreeAnalyzer* Analyzer);
  ~TMLTreeSearchThread() override;

  std::string AnalysisDescription() const override { return "ML Tree Search"; }
  bool Initialize() override;
  // IsInitialized := false, then Initialize.
  void Reinitialize();
  // The analyzer's check-cancel callback while the thread runs: keeps the
  // progress (-1 leaves it) and status and reports them; answers whether the
  // thread was asked to terminate. A replicate search relays to the sub-task
  // callback instead and answers true only once its analyzer's StopAsked.
  bool CheckCancel(int32_t Progress, const std::string& Status);
  bool GetIsInitialTree() const;
  // Gives back the analyzer's callbacks and forgets the analyzer.
  void DetachAnalyzer();

  // The search from several start trees (initial-tree method 6, for a
  // thread started without an analyzer): the neighbor-joining tree and the
  // parsimony start trees, each searched by a fresh analyzer over the same
  // sequences and model (RunMultiStartSearch holds the course). The best
  // tree goes at the end of the descriptor's tree list, the count of
  // searched start trees into the summary ("No. of Trees Searched"); the
  // last analyzer stays with the descriptor holding the best tree and owns
  // the sequences and model from then on. A stop ends the run cancelled
  // without a tree.
  void ExecuteMultiStartTreeSearch();
  // The neighbor-joining start tree; its start log likelihood is that of its
  // topology with optimised branch lengths.
  std::unique_ptr<TMPMLTreeData> GenerateStartingNJTree();
  // Appends the parsimony start trees to Trees; the maker's message.
  std::string GenerateParsimonyStartingTrees(int32_t NumTrees, TTreeList& Trees);
  // A new analyzer (held by the descriptor) on a copy of Tree, configured as
  // Initialize does; the previous analyzer of the run is freed.
  bool InitializeForMultiStartTreeSearch(const TMPMLTreeData& Tree);
  // Two series of sweeps from Tree with fresh branch lengths in between;
  // Tree receives the searched tree (its Value kept). The final lnL.
  double SearchMultiStartTree(TMPMLTreeData& Tree);

  long double SearchThreshold = 0.01L;  // the sweeps' tolerance (the tree's deltaL once prepared)
  int32_t MaxIter = 5;                  // the most sweeps, and a candidate's pass limit (10 once prepared)
  bool IsReplicateSearch = false;
  bool IsInitialized = false;
  bool NeedsInitialTree = false;
  int32_t NoOfWorkers = 1;
  // Above 0: the threads of the search instead of the analysis's count (a
  // replicate searched side by side with others takes one).
  int32_t ThreadsToUse = 0;
  int32_t SweepsDone = 0;
  std::string SearchStatus;
  TCheckCancelFunc SavedCheckCancel;

 protected:
  void Search() override;
  void ReleaseAnalyzer() override;

 private:
  // The sweeps on the analyzer's likelihood tree; failures are logged, a
  // cancellation marks the thread cancelled.
  void RunSweeps();
  // Frees the run's current analyzer (after giving back its callbacks)
  // without freeing the shared sequences and model.
  void FreeMultiStartAnalyzer();
  bool FCallbacksInstalled = false;
  // Whether the thread was given its analyzer: such a thread always runs
  // the single search, so the run never frees an analyzer its owner uses.
  bool FGivenAnalyzer = false;
  // The sequences and model shared by the analyzers of a multi-start run;
  // the thread owns them until the run's last analyzer takes them over.
  std::unique_ptr<TStringList> FMultiStartSeqs;
  std::unique_ptr<TGammaRateVariationModel> MultiStartModel;
  // The run's current analyzer borrows them (released before it is freed).
  TMLTreeAnalyzer* FMultiStartAnalyzer = nullptr;
};

}  // namespace zova
