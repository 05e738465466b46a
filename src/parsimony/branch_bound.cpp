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
  const int32_t StartLength = MakeInitialTree();
  // Stopped while the starting tree was built: no tree is complete, so no length is stated.
  if (StartLength == NoTree) return false;
  FMinTreeLength = StartLength;
  SaveParsimonyTree();
  // A stop that comes once the starting tree is whole keeps that tree.
  if (IsTerminated()) return false;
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
  NoOfTreesExamined += Improve.NoOfTreesExamined;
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
  FEdge.assign(2 * n * FWords, 0);
  FOps.resize(4 * n);
  FAvail.assign(NB, 0);
  FHits.assign(NB, 0);
  FCost.assign(n * 2 * n, 0);
  FMiss.assign(n * 2 * n * NB, 0);
  FBound.assign(n * 2 * n, 0);
  FAllSites.assign(NB, 0);
  for (size_t b = 0; b < NB; ++b) {
    const int64_t Tail = NoOfInfoSites() - 64 * static_cast<int64_t>(b);
    FAllSites[b] = Tail >= 64 ? ~uint64_t{0} : (uint64_t{1} << Tail) - 1;
  }
  FOrder.assign(n * 2 * n, 0);
  // The taxon order is fixed from here on.
  FPosOf.assign(n, 0);
  for (int32_t p = 0; p < FNoOfOTUs; ++p) FPosOf[static_cast<size_t>(Pos(p)->Index)] = p;
}

void TBranchBoundSearch::EmitUpPass(TParsNode* v, const uint64_t* Up, int32_t d) {
  // Branch k of the tree of positions 0..d: above position k+1 for k < d,
  // else above internal node n+k-d (the trial order of Branch()).
  const int32_t n = FNoOfOTUs;
  const int32_t k = v->Index < n ? FPosOf[static_cast<size_t>(v->Index)] - 1 : d + v->Index - n;
  FOps[FNoOfOps++] = {FEdge.data() + static_cast<size_t>(k) * FWords, v->States, Up};
  if (v->Index < n) return;
  TParsNode* c1 = v->Des1;
  TParsNode* c2 = v->Des2;
  FOps[FNoOfOps++] = {UpSets(c1), c2->States, Up};
  EmitUpPass(c1, UpSets(c1), d);
  FOps[FNoOfOps++] = {UpSets(c2), c1->States, Up};
  EmitUpPass(c2, UpSets(c2), d);
}

int64_t TBranchBoundSearch::ExtensionBound(int32_t d, int32_t k, int64_t Limit) {
  // Position d+1 on branch k costs its steps at the sites of its miss mask;
  // the taxa after it are placed on this tree over other sites where they
  // bring no new state: there the extended tree counts as this one, and a
  // taxon added later never lowers the length over a set of sites.
  const int32_t n = FNoOfOTUs;
  const int32_t Next = d + 1;
  const auto NB = static_cast<size_t>(NoOfBlocks());
  const int32_t K = NoOfBranches(Next);
  const TWeightPlanes& W = WeightPlanes();
  const uint64_t* NoNew = FNoNew.data() + static_cast<size_t>(Next) * NB;
  const uint64_t* MissX = FMiss.data() + static_cast<size_t>(k) * NB;
  for (size_t b = 0; b < NB; ++b) FAvail[b] = NoNew[b] & ~MissX[b];
  int64_t Sum = 0;
  for (int32_t t = Next + 1; t < n; ++t) {
    std::fill(FHits.begin(), FHits.end(), 0);
    const uint64_t* Miss = FMiss.data() + static_cast<size_t>(t - Next) * static_cast<size_t>(K) * NB;
    const int64_t Min = Kernels().MinMaskedCount(Miss, K, FAvail.data(), FHits.data(), static_cast<int32_t>(NB),
                                                 W.Planes(), W.NoOfPlanes());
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
  // Each extension by the next taxon is examined: the complete ones by their
  // length, the partial ones by their bound.
  NoOfTreesExamined += K;
  // Only the branches whose lower side changed since the last count are counted again.
  CountTreeLength();
  FNoOfOps = 0;
  EmitUpPass(Root()->Des2, Pos(0)->States, d);
  Kernels().SetsList(FOps.data(), FNoOfOps, NB);
  const TWeightPlanes& W = WeightPlanes();
  TParsNode* X = Pos(Next);
  TParsNode* Q = Node(n + Next - 2);
  int32_t* Cost = FCost.data() + static_cast<size_t>(d) * n2;
  // Where each taxon to come shares no state with each branch (the next
  // taxon's masks first); a step of the next taxon at every such site.
  for (int32_t t = Next; t < n; ++t)
    Kernels().MissMasks(Pos(t)->States, FEdge.data(), K,
                        FMiss.data() + static_cast<size_t>(t - Next) * static_cast<size_t>(K) * NB, NB);
  for (int32_t k = 0; k < K; ++k)
    Cost[k] = static_cast<int32_t>(Kernels().MinMaskedCount(
        FMiss.data() + static_cast<size_t>(k) * NB, 1, FAllSites.data(), FHits.data(), NB, W.Planes(), W.NoOfPlanes()));
  if (Next == n - 1) {
    // The complete trees: their lengths are known without building them.
    for (int32_t k = 0; k < K; ++k) {
      const int32_t T = L + Cost[k];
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
  // The bound of each extended tree, from this tree's branch sets (they are
  // overwritten once the first extension is searched).
  const int32_t ScdNext = SCD()[static_cast<size_t>(Next)];
  int32_t* Bound = FBound.data() + static_cast<size_t>(d) * n2;
  for (int32_t k = 0; k < K; ++k) {
    const int64_t Base = static_cast<int64_t>(L) + Cost[k] + ScdNext;
    Bound[k] =
        Base > FMinTreeLength ? INT32_MAX : static_cast<int32_t>(Base + ExtensionBound(d, k, FMinTreeLength - Base));
  }
  // Cheapest first: short trees come early and lower the upper bound.
  int32_t* Order = FOrder.data() + static_cast<size_t>(d) * n2;
  for (int32_t k = 0; k < K; ++k) {
    int32_t j = k;
    for (; j > 0 && Bound[Order[j - 1]] > Bound[k]; --j) Order[j] = Order[j - 1];
    Order[j] = k;
  }
  for (int32_t j = 0; j < K; ++j) {
    const int32_t k = Order[j];
    const int64_t Mark = FDepth5;
    if (Bound[k] <= FMinTreeLength) {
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
