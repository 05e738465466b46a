#pragma once
// The launcher of every maximum-parsimony analysis of sequence data: a tree
// search, its bootstrap, branch lengths and ancestral states on a user tree,
// predicted living sequences and the parsimony ancestral inference of the
// variant detail view (a Quenby analysis).
//
// ProcessSeqParsimPhylogenyCommand builds the descriptor and its progress
// object, asks for the options, prepares the parsimony data (checked in the
// order: common sites, informative sites, four taxa) and starts the search
// thread chosen by the tree pack (branch-and-bound, min-mini or random
// addition with interchanges, SPR or TBR; each also as a bootstrap), or
// shows a user tree at once. The thread ends in a TParsimThreadTerminator,
// which records the summary, reports a thread that ran out of memory and
// hands the descriptor to the tree display; a stopped run shows nothing,
// except an SPR/TBR bootstrap whose user chose to keep the finished
// replicates. Everything here runs on the user-interface thread and never
// waits or pumps events.

#include <functional>
#include <memory>

#include "common/analysis_kinds.h"

namespace zova {

class TAnalysisInfo;
class TParsimMapRows;
class TProcessPack;
class TZOVAThread;

void ProcessSeqParsimPhylogenyCommand(TDistTreeDlgOption Kind, TProcessPack& Pack);
// Starts the search (or with Bootstrap the bootstrap) chosen by the tree
// pack of a prepared run, or shows its user tree at once, and takes Info.
// Raises (leaving Info to the caller) when the tree pack names no method.
void StartParsimonyRun(std::unique_ptr<TAnalysisInfo>& Info, bool Bootstrap);

// The completion handler of one parsimony thread. It owns the run's
// descriptor and the site rows the thread reads until the display takes the
// descriptor; it lives as long as the thread's completion event.
class TParsimThreadTerminator {
 public:
  TParsimThreadTerminator();
  ~TParsimThreadTerminator();
  TParsimThreadTerminator(const TParsimThreadTerminator&) = delete;
  TParsimThreadTerminator& operator=(const TParsimThreadTerminator&) = delete;
  void TakeRun(std::unique_ptr<TAnalysisInfo> Info, std::unique_ptr<TParsimMapRows> Rows);
  void OnThreadDone(TZOVAThread* Sender);

 private:
  std::unique_ptr<TAnalysisInfo> FInfo;
  std::unique_ptr<TParsimMapRows> FRows;
};

// Re-enables the ancestral-inference actions of the variant detail view
// after a Quenby analysis that ends without a result (installed by the
// mutation client; nothing without it).
void SetQuenbyActionsReenabler(std::function<void()> Reenable);

}  // namespace zova
