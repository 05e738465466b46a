#include "parsimony/branch_bound.h"

#include <algorithm>
#include <climits>


#include "common/errors.h"
#include "parsimony/cni_search.h"
#include "trees/tree_list.h"

namespace zova {

namespace {

// Trees of six taxa below a partial tree of Taxa taxa (3 to 6): the unit of
// the progress display.
int64_t SixTaxonTreesBelow(int32_t Taxa) {
  int64_t k = 1;
  for (int32_t i = Taxa; i < 6; ++i) k *= 2 * i - 3;
  return k;
}

}  // namespace

bool TBranchBoundSearch::Search() {
  if (NoOfInfoSites() == 0) throw EZovaError("There are no parsimony informative sites");
  NoOfTreesExamined = 0;
  FStopped = false;
  TreeList().DeleteAll();
  SelectFurthestSequence();
  InitTree();
  FMinTreeLength = MakeInitialTree();
  SaveParsimonyTree();
  ReportProgress(0);
  // The exhaustive search meets every shortest tree again (ties are
  // explored), so the starting tree is kept aside and only comes back when the
  // search stops before it stored anything.
  std::unique_ptr<TTreeData> Fallback = TreeList().Remove(0);
  FMinTreeLength = ImprovedBound(FMinTreeLength, Fallback);
  InitTree();
  StepwiseAddition(true, nullptr);
  SetSCD(&FNoNew);
  InitTree();
  PrepareScratch();
  FDepth5 = 0;
  if (!IsTerminated()) SearchBranchBound(2, CountTreeLength());
  if (TreeList().NoOfTrees() == 0 && Fallback) TreeList().AddParsimonyTree(std::move(Fallback));
  ReportProgress(100);
  return !IsTerminated();
}

int32_t TBranchBoundSearch::ImprovedBound(int32_t StepwiseLength, std::unique_ptr<TTreeData>& BestTree) {
  if (!BestTree || IsTerminated()) return StepwiseLength;
  TTreeList Trees;
  TCNISearch Improve(Rows(), &Trees, 3);
  Improve.SetSiteWeights(SiteWeights());
  Improve.MaxNoOfTrees = 1;
  Improve.Terminated = [this] { return IsTerminated(); };
  Trees.AddParsimonyTree(BestTree->Clone());
  Improve.Search();
  if (Improve.MinTreeLength() >= StepwiseLength || Trees.NoOfTrees() == 0) return StepwiseLength;
  BestTree = Trees.Remove(0);
  BestTree->Value = Improve.MinTreeLength() + NoOfSingletons();
  return Improve.MinTreeLength();
}

void TBranchBoundSearch::PrepareScratch() {
  const auto n = static_cast<size_t>(FNoOfOTUs);
  const auto NB = static_cast<size_t>(NoOfBlocks());
  FWords = static_cast<size_t>(SetWords());
  FUp.assign((2 * n - 1) * FWords, 0);
  FEdge.assign((2 * n - 1) * FWords, 0);
  FAvail.assign(NB, 0);
  FHits.assign(NB, 0);
  FBest.assign(NB, 0);
  FCost.assign(n * 2 * n, 0);
  FOrder.assign(n * 2 * n, 0);
}

void TBranchBoundSearch::UpPass(TParsNode* v, const uint64_t* Up) {
  const TWeightPlanes& W = WeightPlanes();
  const int32_t NB = NoOfBlocks();
  Kernels().Fitch(EdgeSets(v), v->States, Up, NB, W.Planes(), W.NoOfPlanes());
  if (v->Index < FNoOfOTUs) return;
  TParsNode* c1 = v->Des1;
  TParsNode* c2 = v->Des2;
  Kernels().Fitch(UpSets(c1), c2->States, Up, NB, W.Planes(), W.NoOfPlanes());
  UpPass(c1, UpSets(c1));
  Kernels().Fitch(UpSets(c2), c1->States, Up, NB, W.Planes(), W.NoOfPlanes());
  UpPass(c2, UpSets(c2));
}

int64_t TBranchBoundSearch::PlacementBound(int32_t d, int64_t Limit) {
  const int32_t n = FNoOfOTUs;
  const auto NB = static_cast<size_t>(NoOfBlocks());
  const int32_t K = NoOfBranches(d + 1);
  const TWeightPlanes& W = WeightPlanes();
  const TFitchKernels& F = Kernels();
  std::copy_n(FNoNew.begin() + static_cast<std::ptrdiff_t>(d) * static_cast<std::ptrdiff_t>(NB), NB, FAvail.begin());
  int64_t Sum = 0;
  for (int32_t t = d + 1; t < n; ++t) {
    const uint64_t* X = Pos(t)->States;
    // Over the sites where some branch costs a step, the cheapest branch.
    std::fill(FHits.begin(), FHits.end(), 0);
    int64_t Min = INT64_MAX;
    for (int32_t k = 0; k < K; ++k)
      Min = std::min(Min, F.CountIn(X, EdgeSets(Branch(d + 1, k)), FAvail.data(), FHits.data(),
                                    static_cast<int32_t>(NB), W.Planes(), W.NoOfPlanes()));
    if (Min <= 0) continue;
    Sum += Min;
    if (Sum > Limit) return Sum;
    for (size_t b = 0; b < NB; ++b) FAvail[b] &= ~FHits[b];
  }
  return Sum;
}

void TBranchBoundSearch::SearchBranchBound(int32_t d, int32_t L) {
  const int32_t n = FNoOfOTUs;
  const int32_t Next = d + 1;
  const int32_t K = NoOfBranches(Next);
  const auto n2 = static_cast<size_t>(2 * n);
  const auto NB = static_cast<int32_t>(NoOfBlocks());
  if (++NoOfVisits % 10000 == 0) ReportProgress(static_cast<int32_t>(FDepth5 * 100 / 105));
  // Only the branches whose lower side changed since the last count are counted again.
  CountTreeLength();
  UpPass(Root()->Des2, Pos(0)->States);
  const TWeightPlanes& W = WeightPlanes();
  TParsNode* X = Pos(Next);
  TParsNode* Q = Node(n + Next - 2);
  int32_t* Cost = FCost.data() + static_cast<size_t>(d) * n2;
  auto CountCosts = [&] {
    for (int32_t k = 0; k < K; ++k)
      Cost[k] = static_cast<int32_t>(
          Kernels().Count(X->States, EdgeSets(Branch(Next, k)), NB, W.Planes(), W.NoOfPlanes()));
  };
  if (Next == n - 1) {
    CountCosts();
    // The complete trees: their lengths are known without building them.
    for (int32_t k = 0; k < K; ++k) {
      const int32_t T = L + Cost[k];
      ++NoOfTreesExamined;
      if (T <= FMinTreeLength) {
        InsertNode(Q, X, Branch(Next, k));
        if (T < FMinTreeLength)
          RenewParsimonyTree(T);
        else
          SaveParsimonyTree();
        RemoveNode(X);
      }
      if (IsTerminated()) return;
    }
    return;
  }
  const int32_t Scd = SCD()[static_cast<size_t>(d)];
  if (L + Scd + PlacementBound(d, static_cast<int64_t>(FMinTreeLength) - L - Scd) > FMinTreeLength) return;
  CountCosts();
  // Cheapest branches first: short trees come early and lower the bound.
  int32_t* Order = FOrder.data() + static_cast<size_t>(d) * n2;
  for (int32_t k = 0; k < K; ++k) {
    int32_t j = k;
    for (; j > 0 && Cost[Order[j - 1]] > Cost[k]; --j) Order[j] = Order[j - 1];
    Order[j] = k;
  }
  const int32_t ScdNext = SCD()[static_cast<size_t>(Next)];
  for (int32_t j = 0; j < K; ++j) {
    const int32_t k = Order[j];
    const int64_t Mark = FDepth5;
    if (L + Cost[k] + ScdNext <= FMinTreeLength) {
      InsertNode(Q, X, Branch(Next, k));
      SearchBranchBound(Next, L + Cost[k]);
      RemoveNode(X);
    }
    if (Next <= 5) {
      FDepth5 = Mark + SixTaxonTreesBelow(Next + 1);
      Progress = static_cast<int32_t>(FDepth5 * 100 / 105);
    }
    if (IsTerminated()) return;
  }
}

}  // namespace zova
