// Gene duplications against ete3's species overlap and reconciliation, on
// the given rooting and over every rooting.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <set>

#include "genedups/gene_dup_search.h"
#include "trees/tree_list.h"
#include "genedups_test_support.h"
#include "zova_test_paths.h"

namespace zova {
namespace {

using TLeafSets = std::vector<std::vector<std::string>>;

struct TParsed {
  TTreeList List;
  std::vector<std::string> Names;
};

void Parse(const std::string& Newick, TParsed& P) {
  ASSERT_TRUE(P.List.ImportFromNewick(Newick)) << Newick;
  for (int32_t I = 0; I < P.List.NoOfOTUs(); ++I) P.Names.push_back(P.List.GetOTUName(I));
}

using test::SpeciesOf;

using test::Leaves;

TLeafSets Marked(const TTreeData& T, const std::vector<std::string>& Names, bool Duplications) {
  const auto L = Leaves(T, Names);
  TLeafSets Out;
  for (int32_t V = T.NoOfOTUs(); V < 2 * T.NoOfOTUs() - 1; ++V)
    if (Duplications ? T.IsGeneDupEvent(V) : T.IsSpeciationEvent(V)) Out.push_back(L[V]);
  std::sort(Out.begin(), Out.end());
  return Out;
}

// The root's side that holds the smallest leaf name.
std::vector<std::string> RootSplit(const TTreeData& T, const std::vector<std::string>& Names) {
  const auto L = Leaves(T, Names);
  const std::string Smallest = *std::min_element(Names.begin(), Names.end());
  const int32_t N = T.NoOfOTUs();
  int32_t Root = -1;
  std::vector<bool> Child(2 * N - 1, false);
  for (int32_t I = 0; I < N - 1; ++I) Child[T.NodeArray()[I].des1] = Child[T.NodeArray()[I].des2] = true;
  for (int32_t V = N; V < 2 * N - 1; ++V)
    if (!Child[V]) Root = V;
  const TNodeData& R = T.NodeArray()[Root - N];
  const auto& A = L[R.des1];
  return std::find(A.begin(), A.end(), Smallest) != A.end() ? A : L[R.des2];
}

TEST(GeneDupSearch, AgreesWithEte3OnTheGivenRootingAndOverEveryRooting) {
  const auto Cases = test::GeneDupFixtures();
  ASSERT_GE(Cases.size(), 12u);
  for (const auto& C : Cases) {
    const std::string GeneNewick = C["gene"];
    SCOPED_TRACE(GeneNewick);
    TParsed Gene;
    Parse(GeneNewick, Gene);
    std::vector<std::string> GeneSpecies;
    for (const auto& Name : Gene.Names) GeneSpecies.push_back(SpeciesOf(Name));
    TParsed Species;
    TSpeciesTreeInput SpeciesInput;
    const bool WithSpecies = !C["species"].is_null();
    if (WithSpecies) {
      Parse(C["species"], Species);
      SpeciesInput = {Species.List[0], Species.Names};
    }
    const TGeneDupSearch Search(*Gene.List[0], GeneSpecies, WithSpecies ? &SpeciesInput : nullptr);

    TTreeData& Tree = *Gene.List[0];
    TGeneDupSearch::WriteFlags(Search.ClassifyRooted(), Tree);
    EXPECT_EQ(Marked(Tree, Gene.Names, true), C["dups"].get<TLeafSets>());
    if (WithSpecies) {
      EXPECT_EQ(Marked(Tree, Gene.Names, false), C["specs"].get<TLeafSets>());
    }

    const auto Best = Search.BestRootings();
    TLeafSets Splits;
    for (const auto& R : Best) {
      EXPECT_EQ(R.Tree->NumGeneDups(), C["min"].get<int32_t>());
      Splits.push_back(RootSplit(*R.Tree, Gene.Names));
    }
    std::sort(Splits.begin(), Splits.end());
    // Every rooting once (ete3's list is of distinct rootings too).
    EXPECT_EQ(Splits, C["roots"].get<TLeafSets>());
    for (size_t K = 1; K < Best.size(); ++K) EXPECT_LT(Best[K - 1].FirstNode, Best[K].FirstNode);
  }
}

TEST(GeneDupSearch, LetterCaseDoesNotMakeASpecies) {
  TParsed Gene;
  Parse("((g1,g2),g3);", Gene);
  const TGeneDupSearch Search(*Gene.List[0], {"Human", "HUMAN", "mouse"}, nullptr);
  const auto Flags = Search.ClassifyRooted();
  EXPECT_EQ(Flags.NumDuplications, 1);
}

TEST(GeneDupSearch, RefusesAGeneWhoseSpeciesIsNotInTheSpeciesTree) {
  TParsed Gene, Species;
  Parse("((a1,a2),z1);", Gene);
  Parse("(a,b);", Species);
  const TSpeciesTreeInput In{Species.List[0], Species.Names};
  try {
    TGeneDupSearch Search(*Gene.List[0], {"a", "a", "z"}, &In);
    FAIL() << "no error";
  } catch (const EZovaError& E) {
    EXPECT_STREQ(E.what(), "The species \"z\" of gene 3 is not in the species tree");
  }
  TTreeData Broken(3, false, false, false);
  Broken.SetNode(0, 0, 1);
  Broken.SetNode(1, 0, 2);  // taxon 0 twice
  EXPECT_THROW(TGeneDupSearch(Broken, {"a", "b", "c"}, nullptr), EZovaError);
  EXPECT_THROW(TGeneDupSearch(*Gene.List[0], {"a", "b"}, nullptr), EZovaError);
}

TEST(GeneDupSearch, AStopEndsTheSearchOfEveryRooting) {
  TParsed Gene;
  Parse("(((a1,b1),(a2,c1)),(b2,c2));", Gene);
  const TGeneDupSearch Search(*Gene.List[0], {"a", "b", "a", "c", "b", "c"}, nullptr);
  EXPECT_THROW(Search.BestRootings([](int32_t P) { return P < 50; }), TGeneDupCancelled);
}

// The tree (A:1,B:2)X:3 and (C:4,(D:5,E:6)Z:7)Y:8 below the root, supports
// X 90, Z 80 and none on Y (the root's two branches are one branch of the
// unrooted tree, whose support sits on one side), rooted again on the branch
// Z-Y: the values by hand, branch by branch of the unrooted tree.
TEST(GeneDupSearch, ARootingKeepsEachBranchsLengthAndSupport) {
  // Tips A..E are 0..4; X 5, Z 6, Y 7, the root 8. The rooting is
  // ((D,E)Z,(C,(A,B)X)Y): every node keeps its number.
  const auto Shape = [](TTreeData& T, bool Rooted) {
    T.SetNode(0, 0, 1);
    T.SetNode(1, 3, 4);
    T.SetNode(2, 2, Rooted ? 5 : 6);
    T.SetNode(3, Rooted ? 6 : 5, 7);
  };
  TTreeData Source(5, true, false, true);
  Shape(Source, false);
  const double Lengths[] = {1, 2, 4, 5, 6, 3, 7, 8};
  for (int32_t V = 0; V < 8; ++V) Source.SetBLen(V, Lengths[V]);
  Source.SetStats(5, 90);
  Source.SetStats(6, 80);
  TTreeData Rooting(5, false, false, false);
  Shape(Rooting, true);

  CopyBranchValuesToRooting(Source, Rooting);
  ASSERT_TRUE(Rooting.isBLen());
  ASSERT_TRUE(Rooting.isStats());
  // X-Y joins what were the root's two branches: 3 + 8, with X's support;
  // the root now lies on Z-Y (7), in two halves that both carry 80.
  const double WantLengths[] = {1, 2, 4, 5, 6, 11, 3.5, 3.5};
  const double WantStats[] = {0, 0, 0, 0, 0, 90, 80, 80};
  for (int32_t V = 0; V < 8; ++V) {
    EXPECT_DOUBLE_EQ(Rooting.GetBLen(V), WantLengths[V]) << V;
    EXPECT_DOUBLE_EQ(Rooting.GetStats(V), WantStats[V]) << V;
  }
  EXPECT_DOUBLE_EQ(Rooting.GetSBL(), Source.GetSBL());

  // A tree without lengths or supports gives none.
  TTreeData Bare(5, false, false, false), Again(5, false, false, false);
  Shape(Bare, false);
  Shape(Again, true);
  CopyBranchValuesToRooting(Bare, Again);
  EXPECT_FALSE(Again.isBLen());
  EXPECT_FALSE(Again.isStats());
}

}  // namespace
}  // namespace zova
