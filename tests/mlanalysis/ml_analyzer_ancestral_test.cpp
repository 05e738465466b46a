// The analyzer's per-site queries: marginal ancestral states against
// phangorn, the most probable rate class against IQ-TREE, and the answers,
// orders and names the displays and exporters rely on.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <numeric>
#include <sstream>

#include "common/errors.h"
#include "likelihood/aa_empirical_model.h"
#include "likelihood/phangorn_nodes.h"
#include "mlanalysis/ml_analyzer_fixtures.h"

namespace zova::test {
namespace {

// phangorn's ancestral.pml(type = "marginal") with HKY+G4 on woodmouse: the
// alphabetical records equal its columns A C G T to 1e-6, and the most
// probable sequences carry its most probable states.
TEST(MLAnalyzerAncestral, MarginalStatesAndSequencesEqualPhangorn) {
  auto a = WoodmouseAnalyzer();
  const TAlignment Data = ReadFasta("woodmouse.fasta");
  const TAncestralSeqArray Seqs = a->GetAllAncSeqs();
  int32_t Matched = 0, CharsChecked = 0;
  const std::vector<TPhangornAncRow> Rows = ReadPhangornAncestralStates(*a->MLTree, Data.Names, Matched);
  TAncStateRecArray Alpha(4), Sorted(4);
  for (const TPhangornAncRow& r : Rows) {
    ASSERT_TRUE(a->GetAncStateProbAlphabetical(r.Node, r.Site, Alpha));
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(Alpha[static_cast<size_t>(k)].Name, std::string(1, "ACGT"[k]));
      EXPECT_NEAR(Alpha[static_cast<size_t>(k)].Prob, r.p[k], 1e-6) << "node " << r.Node << " site " << r.Site;
    }
    ASSERT_TRUE(a->GetAncStateProb(int64_t{r.Node}, int64_t{r.Site}, Sorted));
    const int Best = static_cast<int>(std::max_element(r.p, r.p + 4) - r.p);
    EXPECT_EQ(Sorted[0].Name, std::string(1, "ACGT"[Best]));
    EXPECT_NEAR(Sorted[0].Prob, r.p[Best], 1e-6);
    if (r.p[Best] > 0.5) {
      EXPECT_EQ(Seqs[static_cast<size_t>(r.Node - a->GetNoOfSeqs())].Seq[static_cast<size_t>(r.Site - 1)],
                "ACGT"[Best]);
      ++CharsChecked;
    }
  }
  EXPECT_EQ(Matched, 12);
  EXPECT_EQ(Rows.size(), 12u * 81);
  EXPECT_GT(CharsChecked, 12 * 70);
  EXPECT_TRUE(a->AncStateSortList.empty());
}

// IQ-TREE 2's --rate with its fitted HKY+G4 on Laurasiatherian: the same
// most probable category at every site, and that category's mean rate.
TEST(MLAnalyzerAncestral, MostProbableRateClassEqualsIqTree) {
  const TAlignment Data = ReadFasta("laurasiatherian.fasta");
  const auto Tree = ReadTree("laurasiatherian_hky_g4.treefile", Data.Names);
  auto M = std::make_unique<THKYModel>(0.3446, false, 4);
  M->SetParamsFromSeqs(Data.Seqs);
  M->SetFreqs(0.3322, 0.2647, 0.1991, 0.2041);
  M->SetParams(7.0364);
  M->SetGamma(0.3446);
  auto a = FixedAnalyzer(Data.Seqs, *Tree, std::move(M));
  std::ifstream In(TreeFixturePath("laurasiatherian_hky_g4.rate"));
  std::string Line;
  std::getline(In, Line);
  int32_t Sites = 0, Same = 0, SameRate = 0;
  while (std::getline(In, Line)) {
    std::istringstream s(Line);
    int32_t Site, Cat;
    double Rate, CatRate;
    s >> Site >> Rate >> Cat >> CatRate;
    ++Sites;
    if (a->GetMLRateCategoryAtSite(Site) + 1 == Cat) ++Same;
    if (std::fabs(static_cast<double>(a->GetMLRateAtSite(Site)) - CatRate) < 1e-4) ++SameRate;
  }
  EXPECT_EQ(Sites, 3179);
  EXPECT_EQ(Same, Sites);
  EXPECT_EQ(SameRate, Sites);
  std::vector<long double> Probs;
  ASSERT_TRUE(a->GetProbOfRateCategoryAtSite(1, Probs));
  ASSERT_EQ(Probs.size(), 5u);
  EXPECT_NEAR(static_cast<double>(std::accumulate(Probs.begin(), Probs.end(), 0.0L)), 1.0, 1e-12);
  EXPECT_EQ(a->GetRate(4), 0.0L);
}

TEST(MLAnalyzerAncestral, TipsRootAndUndefinedAnswers) {
  auto a = SmallAnalyzer();
  const int32_t Root = a->MLTree->Root->index;
  TStringList List;

  // A known tip: probability 1 for its own base.
  EXPECT_TRUE(a->GetAncStateProb(2, 2, List));
  EXPECT_EQ(List[0], "G=1.000000");
  // An unknown tip: no answer, every state at 0 (the tie order C, G, A, T).
  EXPECT_FALSE(a->GetAncStateProb(4, 2, List));
  EXPECT_EQ(List.ToVector(), (std::vector<std::string>{"C=0.000000", "G=0.000000", "A=0.000000", "T=0.000000"}));
  // An ambiguous tip (R): the frequencies of A and G, normalised.
  TAncStateRecArray Alpha(4);
  EXPECT_TRUE(a->GetAncStateProbAlphabetical(4, 3, Alpha));
  EXPECT_NEAR(Alpha[0].Prob, 0.5, 1e-12);
  EXPECT_NEAR(Alpha[2].Prob, 0.5, 1e-12);
  EXPECT_EQ(Alpha[1].Prob + Alpha[3].Prob, 0.0);
  // The root and indices outside the tree have no answer.
  EXPECT_FALSE(a->GetAncStateProb(Root, 1, List));
  for (auto [Node, Site] : {std::pair{9, 1}, std::pair{-1, 1}, std::pair{5, 0}, std::pair{5, 7}}) {
    EXPECT_FALSE(a->GetAncStateProbAlphabetical(Node, Site, Alpha)) << Node << " " << Site;
    EXPECT_EQ(Alpha[0].Name + Alpha[1].Name + Alpha[2].Name + Alpha[3].Name, "ACGT");
    EXPECT_EQ(Alpha[0].Prob + Alpha[1].Prob + Alpha[2].Prob + Alpha[3].Prob, 0.0);
  }

  // Expected states of the unknown tip: what the rest of the tree predicts,
  // the same whatever the tip itself shows.
  const TAncStateRecArray Unknown = a->GetExpectedStateProb(4, 2);
  ASSERT_EQ(Unknown.size(), 4u);
  EXPECT_EQ(Unknown[0].Name + Unknown[1].Name + Unknown[2].Name + Unknown[3].Name, "ACGT");
  double Sum = 0;
  for (const TAncStateRec& r : Unknown) Sum += r.Prob;
  EXPECT_NEAR(Sum, 1.0, 1e-12);
  EXPECT_GT(Unknown[1].Prob, 0.5);  // every other taxon has C
  TStringList Seqs = SmallSeqs();
  Seqs.Put(4, "TAGAAG");
  auto b = FixedAnalyzer(Seqs, *SmallTree(), std::make_unique<TJCModel>(0.0L, false, 1));
  const TAncStateRecArray Known = b->GetExpectedStateProb(4, 2);
  for (int k = 0; k < 4; ++k)
    EXPECT_NEAR(Known[static_cast<size_t>(k)].Prob, Unknown[static_cast<size_t>(k)].Prob, 1e-12);

  EXPECT_TRUE(a->GetExpectedStateProbAlphabetical(4, 2, List));
  ASSERT_EQ(List.Count(), 4);
  EXPECT_EQ(List.Names(0) + List.Names(1) + List.Names(2) + List.Names(3), "ACGT");
  EXPECT_EQ(List[1].size(), std::string("C=0.0000000000").size());
  EXPECT_FALSE(a->GetExpectedStateProb(Root, 2, List));
  EXPECT_TRUE(a->GetExpectedStateProbAlphabetical(Root, 2, List));  // lines, though no answer
  // The root's records have no answer: probabilities 0.
  for (const TAncStateRec& r : a->GetExpectedStateProb(Root, 2)) EXPECT_EQ(r.Prob, 0.0);
  EXPECT_TRUE(a->AncStateSortList.empty());
}

TEST(MLAnalyzerAncestral, SortedRecordsTakeTheLowFourBytesOfEachIndex) {
  auto a = SmallAnalyzer();
  const int32_t Node = a->MLTree->Root->index == 5 ? 6 : 5;
  TStringList List;
  ASSERT_TRUE(a->GetAncStateProb(Node, 3, List));
  TAncStateRecArray Recs(6, TAncStateRec{"x", 9.0});
  ASSERT_TRUE(a->GetAncStateProb((int64_t{1} << 32) + Node, (int64_t{3} << 32) + 3, Recs));
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(AncStateLine(Recs[static_cast<size_t>(i)], 6), List[i]);
  EXPECT_EQ(Recs[4].Name, "x");  // beyond the states: left as given
}

TEST(MLAnalyzerAncestral, SequencesArraysAndNames) {
  auto a = SmallAnalyzer();
  const int32_t Root = a->MLTree->Root->index;

  const TAncestralSeqArray Seqs = a->GetAllAncSeqs();
  ASSERT_EQ(Seqs.size(), 5u);
  for (int32_t k = 0; k < 4; ++k) {
    EXPECT_EQ(Seqs[static_cast<size_t>(k)].NodeIndex, 5 + k);
    EXPECT_EQ(Seqs[static_cast<size_t>(k)].Seq.size(), 6u);
  }
  EXPECT_EQ(Seqs[4].NodeIndex, -1);
  EXPECT_TRUE(Seqs[4].Seq.empty());
  EXPECT_EQ(Seqs[static_cast<size_t>(Root - 5)].Seq, "------");
  // The node joining taxa 0 and 1, where the other taxa mostly agree.
  const int32_t Pair = a->MLTree->Node[0]->anc->index;
  EXPECT_EQ(Seqs[static_cast<size_t>(Pair - 5)].Seq.substr(0, 3), "ACG");

  const TAncStateRecArrayArray Rows = a->GetExpectedStateProbArray(Pair);
  ASSERT_EQ(Rows.size(), 6u);
  EXPECT_EQ(Rows[5][0].Name, "A");
  EXPECT_EQ(Rows[5][3].Name, "T");

  const struct { int32_t Node, TreeData; } Map[] = {{0, 4}, {4, 8}, {5, 0}, {8, 3}};
  for (const auto& m : Map) EXPECT_EQ(a->MapNodeIndexToTreeDataIndex(m.Node), m.TreeData);

  const TMLTreeNode* v = a->MLTree->Node[static_cast<size_t>(Pair)].get();
  EXPECT_EQ(a->CoordsName(Pair),
            "parent_of_" + std::to_string(v->des1->index + 1) + "_and_" + std::to_string(v->des2->index + 1));
  EXPECT_EQ(a->CoordsName(3), "");
}

// Node numbers need only the sequences; the queries need the likelihood
// tree and say so rather than reading through a missing one.
TEST(MLAnalyzerAncestral, WithoutALikelihoodTree) {
  TMLTreeAnalyzer a(std::make_unique<TStringList>(SmallSeqs()), nullptr, nullptr);
  EXPECT_EQ(a.MapNodeIndexToTreeDataIndex(5), 0);
  EXPECT_EQ(a.MapNodeIndexToTreeDataIndex(0), 4);
  TStringList List;
  TAncStateRecArray Recs(4);
  EXPECT_THROW(a.GetAncStateProb(5, 1, List), EZovaError);
  EXPECT_THROW(a.GetAncStateProb(int64_t{5}, int64_t{1}, Recs), EZovaError);
  EXPECT_THROW(a.GetAllAncSeqs(), EZovaError);
  EXPECT_THROW(a.GetMLRateCategoryAtSite(1), EZovaError);
  EXPECT_EQ(a.GetRate(0), 0.0L);
  TMLTreeAnalyzer NoSites(nullptr, nullptr, nullptr);
  EXPECT_TRUE(NoSites.GetExpectedStateProbArray(0).empty());
}

TEST(MLAnalyzerAncestral, LivingSequencesNucleotidesOnly) {
  auto a = SmallAnalyzer();
  int32_t Calls = 0;
  a->GetLivingSeqsExpectProbs([&](int32_t Tip, int32_t Site, const TAncStateRecArray& Probs) {
    ++Calls;
    ASSERT_EQ(Probs.size(), 4u);
    EXPECT_EQ(Probs[2].Name, "G");
    if (Tip == 4 && Site == 2) {
      EXPECT_GT(Probs[1].Prob, 0.5);
    }
  });
  EXPECT_EQ(Calls, 5 * 6);

  TStringList Protein{"ARND", "ARNE", "ARQD", "AKND"};
  auto Tree = std::make_unique<TTreeData>(4, true, false, false);
  Tree->SetNode(0, 0, 1);
  Tree->SetNode(1, 2, 3);
  Tree->SetNode(2, 4, 5);
  for (int i = 0; i < 6; ++i) Tree->SetBLen(i, 0.1 + 0.01 * i);
  auto M = std::make_unique<TJTTModel>(0.0L, false, false, 1);
  M->SetParamsFromSeqs(Protein);
  auto p = FixedAnalyzer(Protein, *Tree, std::move(M));
  try {
    p->GetLivingSeqsExpectProbs([](int32_t, int32_t, const TAncStateRecArray&) {});
    ADD_FAILURE() << "protein data accepted";
  } catch (const EZovaError& e) {
    EXPECT_STREQ(e.what(), "Application Error: invalid data type specified for GetAllAncStates");
  }
  // Amino-acid records come alphabetically, 20 of them.
  const TAncStateRecArray Aa = p->GetExpectedStateProb(0, 1);
  std::string Names;
  for (const TAncStateRec& r : Aa) Names += r.Name;
  EXPECT_EQ(Names, "ACDEFGHIKLMNPQRSTVWY");
}

}  // namespace
}  // namespace zova::test
