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

}  // namespace
}  // namespace zova
