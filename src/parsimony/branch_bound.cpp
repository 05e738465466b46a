#include "parsimony/branch_bound.h"

#include "common/errors.h"
#include "trees/tree_list.h"

namespace zova {

bool TBranchBoundSearch::Search() {
  if (NoOfInfoSites() == 0) throw EZovaError("There are no parsimony informative sites");
  const int32_t n = FNoOfOTUs;
  NoOfTreesExamined = 0;
  FStopped = false;
  TreeList().DeleteAll();
  SelectFurthestSequence();
  InitTree();
  FMinTreeLength = MakeInitialTree();
  SaveParsimonyTree();
  ReportProgress(0);
  InitTree();
  StepwiseAddition(true, nullptr);
  SetSCD();
  InitTree();
  FDepth5 = 0;
  // The exhaustive search meets the stepwise tree again at the same length
  // (ties are explored), so it is kept aside and only comes back when the
  // search stops before it stored anything.
  std::unique_ptr<TTreeData> Stepwise = TreeList().Remove(0);
  if (n > 3) SearchBranchBound(3);
  if (TreeList().NoOfTrees() == 0 && Stepwise) TreeList().AddParsimonyTree(std::move(Stepwise));
  ReportProgress(100);
  return !IsTerminated();
}

void TBranchBoundSearch::SearchBranchBound(int32_t d) {
  const int32_t n = FNoOfOTUs;
  if (++NoOfVisits % 10000 == 0) ReportProgress(static_cast<int32_t>(FDepth5 * 100 / 105));
  TParsNode* X = Pos(d);
  TParsNode* Q = Node(n + d - 2);
  for (int32_t k = 0; k < NoOfBranches(d); ++k) {
    InsertNode(Q, X, Branch(d, k));
    const int32_t L = CountTreeLength();
    if (d == n - 1) {
      if (L < FMinTreeLength)
        RenewParsimonyTree();
      else if (L == FMinTreeLength)
        SaveParsimonyTree();
      ++NoOfTreesExamined;
    } else if (L + SCD()[static_cast<size_t>(d)] <= FMinTreeLength) {
      SearchBranchBound(d + 1);
    }
    RemoveNode(X);
    if (d == 5) Progress = static_cast<int32_t>(++FDepth5 * 100 / 105);
    if (IsTerminated()) return;
  }
}

}  // namespace zova
