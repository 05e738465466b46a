#pragma once
// TCalcPosteriorProbsThread: the evolutionary-probability analysis evaluates
// each pruned tree by maximum likelihood, one after another, and keeps for
// every tree the expected probability of each state at each site for taxon
// 0, the focal taxon (computed from the rest of the tree, not from its own
// data).
//
// For tree i it loads the tree's Newick text, taxon names and sequences
// (taken by name from the whole tree's sequences) into the shared
// descriptor, runs a TMLTreeAnalyzeThread on it (branch lengths and model
// parameters optimised on the fixed topology), reads the focal taxon's
// expected states from the analyzer it left and frees that analyzer, so at
// most one exists at a time. The EP thread starts this thread, waits for
// it and takes the result; the three lists and the descriptor are borrowed
// from it and are not used by anyone else meanwhile.
//
// Outcome: exit code 0 on success. A failure keeps its message ("An error
// occurred when analyzing pruned trees: ..."); a stop from the progress
// window sets Cancelled; later trees are not evaluated in either case.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/string_list.h"
#include "common/zova_thread.h"
#include "likelihood/likelihood_tree.h"
#include "platform/callbacks.h"

namespace zova {

class TAnalysisInfo;
class TMLTreeAnalyzeThread;

// [pruned tree][site][state]
using TAncStateRecArrayArrayArray = std::vector<std::vector<TAncStateRecArray>>;

class TCalcPosteriorProbsThread : public TZOVAThread {
 public:
  TCalcPosteriorProbsThread(TAnalysisInfo& AnalysisInfo, const TStringList& NewickStrings,
                            const std::vector<std::unique_ptr<TStringList>>& NamesLists, const TStringList& Seqs);
  ~TCalcPosteriorProbsThread() override;

  void SetSubTaskCheckCancel(TCheckCancelFunc Func) { FSubTaskCheckCancel = std::move(Func); }
  TRunStatusProc RunStatusProc;
  // The part of the top gauge the trees fill, tree after tree.
  int32_t ProgressFrom = 0, ProgressTo = 100;

  TAncStateRecArrayArrayArray& PosteriorProbs() { return FPosteriorProbs; }
  const TStringList& Messages() const { return FMessages; }
  bool Cancelled() const { return FCancelled.load(); }

 protected:
  void Execute() override;

 private:
  void AnalyzeAllTrees();
  void AnalyzeTree(int32_t Index);
  void UpdateAnalysisInfo(int32_t Index);
  void UpdateRunStatus(const std::string& Name, const std::string& Value);

  TAnalysisInfo& FAnalysisInfo;
  const TStringList& FNewickStrings;
  const std::vector<std::unique_ptr<TStringList>>& FNamesLists;
  const TStringList& FSeqs;
  TCheckCancelFunc FSubTaskCheckCancel;
  TStringList FMessages;
  TStringList FGroupNames;
  TAncStateRecArrayArrayArray FPosteriorProbs;
  std::atomic<bool> FCancelled{false};
};

}  // namespace zova
