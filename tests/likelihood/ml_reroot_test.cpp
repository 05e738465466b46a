// Rerooting the likelihood tree: branch bookkeeping, tip-to-tip path lengths
// and the log likelihood are kept; outgroup and clade-size roots.

#include <gtest/gtest.h>

#include "common/string_list.h"
#include "likelihood/hky_model.h"
#include "likelihood/likelihood_tree.h"
#include "trees/tree_data.h"

namespace zova::test {

namespace {

// ((((0,1),2),(3,4)),5) with tip 5's branch the longest.
std::unique_ptr<TTreeData> SixTaxa() {
  auto t = std::make_unique<TTreeData>(6, true, false, true);
  t->SetNode(0, 0, 1);  // 6
  t->SetNode(1, 6, 2);  // 7
  t->SetNode(2, 3, 4);  // 8
  t->SetNode(3, 7, 8);  // 9
  t->SetNode(4, 9, 5);  // 10, root
  const double B[10] = {0.1, 0.2, 0.3, 0.15, 0.25, 0.9, 0.05, 0.07, 0.12, 0.2};
  for (int i = 0; i < 10; ++i) t->SetBLen(i, B[i]);
  for (int i = 0; i < 10; ++i) t->SetStats(i, 10.0 * i);
  return t;
}

const TStringList& SixSeqs() {
  static const TStringList s{"ACGTACGTAAGT", "ACGTACGAAAGT", "ACTTACGTAAGA", "GCTTACCTAAGA", "GCTTTCCTATGA",
                             "GCATTCCTCTGA"};
  return s;
}

// Path length between two tips (root branches count as one branch).
long double PathLength(const TMLTree& T, int32_t a, int32_t b) {
  std::vector<long double> Up(static_cast<size_t>(2 * T.NoOfSeqs), -1.0L);
  long double d = 0.0L;
  for (const TMLTreeNode* v = T.Node[static_cast<size_t>(a)].get(); v; v = v->anc) {
    Up[static_cast<size_t>(v->index)] = d;
    d += v->blen;
  }
  d = 0.0L;
  for (const TMLTreeNode* v = T.Node[static_cast<size_t>(b)].get(); v; v = v->anc) {
    if (Up[static_cast<size_t>(v->index)] >= 0.0L) return d + Up[static_cast<size_t>(v->index)];
    d += v->blen;
  }
  return -1.0L;
}

void ExpectSamePaths(const TMLTree& T, const std::vector<long double>& Paths) {
  size_t p = 0;
  for (int32_t a = 0; a < T.NoOfSeqs; ++a)
    for (int32_t b = a + 1; b < T.NoOfSeqs; ++b) EXPECT_NEAR(static_cast<double>(PathLength(T, a, b)), static_cast<double>(Paths[p++]), 1e-15);
}

std::vector<long double> Paths(const TMLTree& T) {
  std::vector<long double> P;
  for (int32_t a = 0; a < T.NoOfSeqs; ++a)
    for (int32_t b = a + 1; b < T.NoOfSeqs; ++b) P.push_back(PathLength(T, a, b));
  return P;
}

}  // namespace

TEST(LikelihoodTreeReroot, ConstructionRootsOnTheLongestTipBranch) {
  THKYModel M(0.0, false, 1);
  TMLTree T(SixSeqs(), *SixTaxa(), M);
  EXPECT_EQ(T.Root->index, 10);
  EXPECT_EQ(T.Root->des1->index, 5);  // the flagged tip keeps the whole root branch
  EXPECT_NEAR(static_cast<double>(T.Root->des1->blen), 0.9 + 0.2, 1e-15);
  EXPECT_EQ(T.Root->des2->blen, 0.0L);
  EXPECT_TRUE(T.Root->des2->FixBLen);
  EXPECT_EQ(T.OrigRootDes1, 9);
  EXPECT_EQ(T.OrigRootDes2, 5);
}

TEST(LikelihoodTreeReroot, MovingTheRootKeepsPathsStatisticsAndLikelihood) {
  THKYModel M(0.0, false, 4);
  TMLTree T(SixSeqs(), *SixTaxa(), M);
  T.NoOfThreads = 1;
  T.Initialize(true, true);
  const long double L = T.LogLikelihood();
  const std::vector<long double> P = Paths(T);

  T.ChangeRoot(T.Root);  // nothing moves
  ExpectSamePaths(T, P);

  TMLTreeNode* X = T.Node[3].get();  // tip 3, below node 8, unmarked
  const long double Old = X->blen;
  T.Node[9]->FixBLen = true;
  T.ChangeRoot(X);
  EXPECT_EQ(T.Root->des1, X);
  EXPECT_EQ(X->blen, 0.0L);
  EXPECT_TRUE(X->FixBLen);
  EXPECT_NEAR(static_cast<double>(T.Root->des2->blen), static_cast<double>(Old), 1e-15);
  EXPECT_FALSE(T.Initialized);
  // The old root's two branches (above 9 and above 5) are now one, on node 5
  // or node 9 below the other, with the larger statistic; fixed only when
  // both were (tip 5's branch was not).
  const TMLTreeNode* Merged = T.Node[5]->anc == T.Node[9].get() ? T.Node[5].get() : T.Node[9].get();
  EXPECT_NEAR(static_cast<double>(Merged->blen), 1.1, 1e-15);
  EXPECT_EQ(Merged->stats, 30.0);  // node 9 took the input's entry 3, tip 5 none
  EXPECT_FALSE(Merged->FixBLen);
  ExpectSamePaths(T, P);
  EXPECT_EQ(T.Root->size, 6);
  T.Initialize(false, true);
  EXPECT_NEAR(static_cast<double>(T.LogLikelihood()), static_cast<double>(L), 1e-9);

  // Balanced lengths on a child of the root leave the configurations alone.
  T.Initialized = true;
  T.ChangeRootWithBalancedBLens(T.Root->des2);
  EXPECT_TRUE(T.Initialized);
  ExpectSamePaths(T, P);
  T.ChangeRootWithBalancedBLens(T.Node[7].get());
  ExpectSamePaths(T, P);
  T.Initialize(false, true);
  EXPECT_NEAR(static_cast<double>(T.LogLikelihood()), static_cast<double>(L), 1e-9);
}

TEST(LikelihoodTreeReroot, OutgroupAndCladeSizeRoots) {
  THKYModel M(0.0, false, 1);
  {
    TMLTree T(SixSeqs(), *SixTaxa(), M);
    TMLTreeNode* Before = T.Root->des1;
    T.ChangeRootByOutgroup();  // no outgroup: nothing moves
    EXPECT_EQ(T.Root->des1, Before);
    EXPECT_EQ(T.FlagOutgroupNodes(), 0);
  }
  {
    auto Tree = SixTaxa();
    Tree->SetIsOutgroupMember(2, true);
    TMLTree T(SixSeqs(), *Tree, M);
    const std::vector<long double> P = Paths(T);
    T.ChangeRootByOutgroup();
    EXPECT_EQ(T.Root->des1->index, 2);  // the outgroup taxon keeps the whole root branch
    EXPECT_EQ(T.Root->des2->blen, 0.0L);
    EXPECT_TRUE(T.HasOutgroupInClade(T.Root->des1));
    EXPECT_FALSE(T.HasOutgroupInClade(T.Root->des2));
    ExpectSamePaths(T, P);
  }
  {
    // Outgroup taxa 0 and 5 on both sides of the root: the root goes above
    // the largest clade without them, (3,4), which takes length 0.
    auto Tree = SixTaxa();
    Tree->SetIsOutgroupMember(0, true);
    Tree->SetIsOutgroupMember(5, true);
    TMLTree T(SixSeqs(), *Tree, M);
    T.ChangeRootByOutgroup();
    EXPECT_EQ(T.Root->des1->index, 8);
    EXPECT_EQ(T.Root->des1->blen, 0.0L);
    EXPECT_FALSE(T.HasOutgroupInClade(T.Root->des1));
  }
  {
    TMLTree T(SixSeqs(), *SixTaxa(), M);
    T.ChangeRootOnMidPoint();  // node 7, ((0,1),2), has half the taxa
    EXPECT_EQ(T.Root->des1->index, 7);
    EXPECT_EQ(T.Root->des1->size, 3);
  }
}

}  // namespace zova::test
