// TMLTreeAnalyzer: the operations of the tree search (filter values, the
// preparation of the likelihood tree, the synchronous search).

#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "common/errors.h"
#include "common/string_list.h"
#include "mlanalysis/ml_tree_analyzer.h"
#include "mlanalysis/ml_tree_search_thread.h"
#include "parsimony/mp_tree.h"
#include "trees/tree_data.h"

namespace zova {

void TMLTreeAnalyzer::ResetSearchFilter() {
  if (!MLTree || !Seqs) return;
  const int32_t n = GetNoOfSeqs();
  TTreeData T(n, true, false, true);
  MLTree->GetTreeData(T);
  const bool Amino = Model && Model->SeqDataType() == TSeqDataType::Protein;
  TMPTree P(WeightedParsimonyRows(), Amino ? 32 : 8);
  P.ComputeConsistency(T);
  SearchFilterValues.assign(static_cast<size_t>(2 * n - 1), 0.0);
  for (int32_t i = 0; i < n - 1; ++i) SearchFilterValues[static_cast<size_t>(n + i)] = T.GetStats(i);
}

bool TMLTreeAnalyzer::PrepareSearchMLTree(bool MakeNewInitialTree, bool LightFit) {
  if (MakeNewInitialTree || !InitTree) {
    if (CheckCancel && CheckCancel(0, "Making initial tree")) return false;
    MakeInitialTree(InitialTreeOption);
  } else {
    ComputeInitialBLens(2);
  }
  if (!MLTree) {
    MLTree = NewMLTree();
  } else {
    MLTree->InitNodeData(*InitTree);
  }
  const int32_t S = InitialTreeOption == 4 ? 20 : 10;
  if (CheckCancel && CheckCancel(S, "Optimizing initial tree")) return false;
  ResetSearchFilter();
  // The root goes onto the longest tip branch, all of it on the far side.
  const int32_t n = GetNoOfSeqs();
  TMLTreeNode* Longest = nullptr;
  for (int32_t i = 0; i < n; ++i) {
    TMLTreeNode* v = MLTree->Node[static_cast<size_t>(i)].get();
    if (!Longest || v->blen > Longest->blen) Longest = v;
  }
  if (Longest) {
    Longest->flag = false;
    MLTree->ChangeRoot(Longest);
  }
  MLTree->Initialize(true, true);
  MLTree->NoOfThreads = std::max(1, GetNoOfThreadsToUse());
  MLTree->SubTaskCheckCancel = SubTaskCheckCancel;
  if (CheckCancel && CheckCancel(S, "Optimizing initial tree")) return false;
  return MLTree->Optimize(CheckCancel, "Optimizing initial tree", false, LightFit ? SearchStartFitGain : 0.0L);
}

void TMLTreeAnalyzer::ResetMLTree() {
  if (MLTree) {
    MLTree->SubTaskCheckCancel = nullptr;
    MLTree.reset();
  }
  Initialize();
}

bool TMLTreeAnalyzer::SearchMLTree(bool NewInitialTree, bool IsReplicate, IRuntimeProgress* Progress, int32_t Threads) {
  if (NewInitialTree && InitTree) {
    // The thread then asks for a new start tree by the descriptor's method.
    MLTree.reset();
    InitTree.reset();
  }
  auto T = std::make_unique<TMLTreeSearchThread>(this);
  // Whatever happens, the thread lets go of this analyzer before it is freed,
  // so no callback of the freed thread stays installed here.
  struct TDetach {
    TMLTreeSearchThread& T;
    ~TDetach() { T.DetachAnalyzer(); }
  } Detach{*T};
  try {
    if (IsReplicate) {
      T->SkipSummaryUpdate = true;
      T->ComputeDataCoverage = false;
    }
    T->IsInitialized = false;
    T->ThreadsToUse = Threads;
    T->SetProgressDlg(ProgressDlg);
    T->IsReplicateSearch = IsReplicate;
    if (SubTaskCheckCancel) T->SubTaskCheckCancel = SubTaskCheckCancel;
    if (Progress) T->SetProgressDlg(Progress);
    T->FreeOnTerminate = false;
    T->Start();
    T->WaitFor();
    const bool Result = !T->Canceled();
    if (!T->IsSuccess) throw EZovaError(T->GetLogText());
    return Result;
  } catch (const std::bad_alloc&) {
    throw EZovaError(
        "'ZOVA has run out of addressable memory.  This means that the analysis was not able to be completed.  The "
        "analysis may be able to run by adjusting the analysis preferences to consume less memory.'");
  }
}

}  // namespace zova
