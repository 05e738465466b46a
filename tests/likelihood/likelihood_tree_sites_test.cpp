// Per-site questions: marginal ancestral states against phangorn, the most
// probable rate category against IQ-TREE, category posteriors against
// per-site pruning, and the undefined answers.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "likelihood/hky_model.h"
#include "likelihood/likelihood_tree.h"
#include "likelihood/naive_pruning.h"
#include "likelihood/phangorn_nodes.h"
#include "likelihood/tree_fixtures.h"

namespace zova::test {

// phangorn's marginal reconstruction (HKY+G4, shape 0.64) on woodmouse.
TEST(LikelihoodTreeSites, MarginalAncestralStatesEqualPhangorn) {
  const TAlignment a = ReadFasta("woodmouse.fasta");
  const auto Tree = ReadTree("woodmouse.nwk", a.Names);
  THKYModel M(0.64, false, 4);
  M.SetParamsFromSeqs(a.Seqs);
  M.SetFreqs(0.3, 0.35, 0.2, 0.15);  // A T C G
  M.SetParams(4.0);
  M.SetGamma(0.64);
  TMLTree T(a.Seqs, *Tree, M);
  T.Initialize(false, true);

  int32_t Matched = 0;
  const std::vector<TPhangornAncRow> Rows = ReadPhangornAncestralStates(T, a.Names, Matched);
  TAncStateRecArray States(4);
  for (const TPhangornAncRow& r : Rows) {
    ASSERT_TRUE(T.GetAncStateProb(r.Node, r.Site, States));
    const double Ours[4] = {States[0].Prob, States[2].Prob, States[3].Prob, States[1].Prob};
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(Ours[k], r.p[k], 1e-6) << "node " << r.Node << " site " << r.Site;
  }
  EXPECT_EQ(Matched, 12);  // 13 vertices, phangorn's root aside
  EXPECT_EQ(Rows.size(), 12u * 81);
  EXPECT_EQ(States[0].Name, "A");
  EXPECT_EQ(States[1].Name, "T");
}

// IQ-TREE's most probable category per site (--rate) with its fitted
// HKY+G4 parameters and branch lengths on Laurasiatherian.
TEST(LikelihoodTreeSites, MostProbableRateCategoryEqualsIqTree) {
  const TAlignment a = ReadFasta("laurasiatherian.fasta");
  const auto Tree = ReadTree("laurasiatherian_hky_g4.treefile", a.Names);
  THKYModel M(0.3446, false, 4);
  M.SetParamsFromSeqs(a.Seqs);
  M.SetFreqs(0.3322, 0.2647, 0.1991, 0.2041);
  M.SetParams(7.0364);
  M.SetGamma(0.3446);
  TMLTree T(a.Seqs, *Tree, M);
  T.Initialize(false, true);
  std::ifstream In(TreeFixturePath("laurasiatherian_hky_g4.rate"));
  std::string Line;
  std::getline(In, Line);
  int32_t Sites = 0, Same = 0;
  while (std::getline(In, Line)) {
    std::istringstream s(Line);
    int32_t Site, Cat;
    double Rate;
    s >> Site >> Rate >> Cat;
    ++Sites;
    if (T.GetMLRateCategoryAtSite(Site) + 1 == Cat) ++Same;
  }
  EXPECT_EQ(Sites, 3179);
  EXPECT_EQ(Same, Sites);
}

// Category posteriors are the site's likelihoods per category (state
// frequencies included), and the invariant class competes with them.
TEST(LikelihoodTreeSites, CategoryPosteriorsFollowTheSiteLikelihoods) {
  TStringList Seqs{"ACGTTAGCAAA-", "ACGATAGCAAA-", "ATGTTCGCAAA-", "GCGTTAGGAAA-", "GCGTCAGGAAN-"};
  TTreeData Tree(5, true, false, false);
  Tree.SetNode(0, 0, 1);
  Tree.SetNode(1, 2, 3);
  Tree.SetNode(2, 5, 6);
  Tree.SetNode(3, 7, 4);
  const double B[8] = {0.1, 0.2, 0.05, 0.3, 0.4, 0.08, 0.11, 0.2};
  for (int i = 0; i < 8; ++i) Tree.SetBLen(i, B[i]);
  for (bool Invar : {false, true}) {
    THKYModel M(0.5, Invar, 4);
    M.SetParamsFromSeqs(Seqs);
    M.SetFreqs(0.1, 0.2, 0.3, 0.4);
    M.SetParams(3.0);
    M.SetGamma(0.5);
    if (Invar) M.SetInvar(0.3);
    TMLTree T(Seqs, Tree, M);
    T.Initialize(false, true);
    for (int32_t Site = 1; Site <= 11; ++Site) {
      std::vector<long double> Prob(5, 0.0L);
      ASSERT_TRUE(T.GetProbOfRateCategoryAtSite(Site, Prob));
      const std::vector<long double> L = NaiveCategoryLikelihoods(T, Site);
      long double Sum = 0.0L;
      for (long double x : L) Sum += x;
      const long double Site_ = NaiveSiteLikelihood(T, Site);
      const long double PInv = Invar ? 1.0L - Sum / 4 * 0.7L / Site_ : 0.0L;
      EXPECT_NEAR(static_cast<double>(Prob[4]), static_cast<double>(PInv), 1e-12) << Site;
      for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(static_cast<double>(Prob[static_cast<size_t>(c)]),
                    static_cast<double>((1 - PInv) * L[static_cast<size_t>(c)] / Sum), 1e-12)
            << "site " << Site << " category " << c;
    }
    // The gap-only column has no answer.
    std::vector<long double> Prob(5, 0.5L);
    EXPECT_FALSE(T.GetProbOfRateCategoryAtSite(12, Prob));
    EXPECT_EQ(Prob[0], 0.0L);
  }
}

TEST(LikelihoodTreeSites, UndefinedAndObservedStates) {
  TStringList Seqs{"AC-", "AG-", "TGN", "TG-"};
  const auto TreeP = FourTaxaTree([](int i) { return 0.1 + 0.02 * i; });
  const TTreeData& Tree = *TreeP;
  THKYModel M(0.0, false, 1);
  M.SetParamsFromSeqs(Seqs);
  TMLTree T(Seqs, Tree, M);
  T.Initialize(false, true);
  TAncStateRecArray States(4, TAncStateRec{"x", 0.7});
  EXPECT_FALSE(T.GetAncStateProb(T.Root->index, 1, States));  // the root: records untouched
  EXPECT_EQ(States[0].Prob, 0.7);
  EXPECT_TRUE(T.GetAncStateProb(0, 1, States));  // an observed A
  EXPECT_NEAR(States[0].Prob, 1.0, 1e-15);
  EXPECT_EQ(States[0].Name, "A");
  EXPECT_FALSE(T.GetAncStateProb(4, 3, States));  // gaps all around node 4
  // A tip without data at the site is predicted from the rest of the tree.
  EXPECT_TRUE(T.GetExpectedStateProb(2, 3, States));
  double Sum = 0;
  for (const TAncStateRec& r : States) Sum += r.Prob;
  EXPECT_NEAR(Sum, 1.0, 1e-12);
  EXPECT_EQ(AncStatesStr({{"A", 0.25}, {"T", 0.755}}), "A=0.25 T=0.76 ");
  // Ties go to the lower category.
  EXPECT_EQ(T.GetMLRateCategoryAtSite(1), 0);
}

}  // namespace zova::test
