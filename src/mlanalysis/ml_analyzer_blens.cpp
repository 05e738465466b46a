// TMLTreeAnalyzer: first branch lengths of a given topology, by approximate
// parsimony or by least squares on the model's p-distances.

#include <memory>

#include "common/distance_matrix.h"
#include "common/string_list.h"
#include "distance/trees/tree_est_func.h"
#include "mlanalysis/ml_tree_analyzer.h"
#include "mlanalysis/packed_pdistances.h"
#include "parsimony/mp_tree.h"
#include "trees/tree_data.h"

namespace zova {

// Method 1 is parsimony and 2 is least squares; any other value changes nothing. The method is
// recorded only after it has finished, so that InitializeBLens(0) can repeat it.
void TMLTreeAnalyzer::ApplyInitialBLens(TTreeData& Tree, int32_t Method) {
  if (Method == 1) {
    Tree.SetIsBLen(true);
    // Twenty amino-acid states do not fit into 8 bits at one bit per state.
    const int32_t bits = Model && Model->NoOfStates() > 4 ? 32 : 8;
    TMPTree engine(WeightedParsimonyRows(), bits);
    engine.ComputeApproxBLens(Tree);
    InitBLenMethod = 1;
  } else if (Method == 2) {
    // The distances depend on the model's parameters, so these must be set first; parameters
    // already set are kept.
    if (!Model->ParamsInitialized()) Model->SetParamsFromSeqs(*Seqs);
    const int32_t n = Seqs->Count();
    PDistanceMatrix D = CreateDistanceMatrix(n);
    if (!ComputePackedPDistanceMatrix(*Model, *Seqs, D, GetNoOfThreadsToUse())) CorrectDistanceMatrix(D, n);
    CheckAbort();
    FastOLSBranchLength(Tree, D);
    // Least squares can yield negative lengths, which are raised to 0.
    for (int32_t i = 0; i < Tree.NumBranches(); ++i)
      if (Tree.GetBLen(i) < 0.0) Tree.SetBLen(i, 0.0);
    InitBLenMethod = 2;
  }
}

void TMLTreeAnalyzer::ComputeInitialBLens(int32_t Method) {
  if (!InitTree) return;
  ApplyInitialBLens(*InitTree, Method);
  CheckAbort();
  if (MLTree) {
    MLTree->InitNodeData(*InitTree);
  } else {
    MLTree = NewMLTree();
  }
  // Set for a reused tree as well as for a new one.
  MLTree->SubTaskCheckCancel = SubTaskCheckCancel;
  MLTree->NoOfThreads = GetNoOfThreadsToUse();
}

void TMLTreeAnalyzer::InitializeBLens(int32_t Method) {
  if (!MLTree) return;
  if (Method == 0) Method = InitBLenMethod;
  if (Method == 0) return;
  // The lengths are worked out on a scratch copy, so an abort leaves the likelihood tree's own
  // lengths unchanged.
  TTreeData scratch(GetNoOfSeqs(), true, false, false);
  MLTree->GetTreeData(scratch);
  ApplyInitialBLens(scratch, Method);
  CheckAbort();
  MLTree->SetBLens(scratch);
}

}  // namespace zova
