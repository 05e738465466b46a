// Order and text of state distributions: the ties of the quicksort (which
// state is reported as most probable), the alphabetical permutations and
// the "Name=Prob" lines.

#include "mlanalysis/ml_ancestral_states.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/string_list.h"

namespace zova::test {
namespace {

// The arguments and the records both run A, T, C, G. That starting order matters, because it
// decides how equal probabilities come out of the sort.
std::vector<TAncStateRec> NucStateRecs(double A, double T, double C, double G) {
  return {{"A", A}, {"T", T}, {"C", C}, {"G", G}};
}

// Recs is taken by value, so the pointers refer to this local copy and the caller's records keep
// their order. The result is the names joined in sorted order.
std::string SortedStateNames(std::vector<TAncStateRec> Recs, TAncStateRecCompare Compare) {
  std::vector<TAncStateRec*> p;
  for (TAncStateRec& r : Recs) p.push_back(&r);
  SortAncStateRecs(p, Compare);
  std::string s;
  for (const TAncStateRec* r : p) s += r->Name;
  return s;
}

TEST(AncestralStateOrder, TiesComeOutAsTheQuicksortLeavesThem) {
  const double NaN = std::nan("");
  const struct {
    std::vector<TAncStateRec> Recs;
    const char* Order;
  } Cases[] = {
      {NucStateRecs(0, 0, 0, 0), "CGAT"},
      {NucStateRecs(0.25, 0.25, 0.25, 0.25), "CGAT"},
      {NucStateRecs(0.4, 0.4, 0.1, 0.1), "TAGC"},
      {NucStateRecs(0.1, 0.4, 0.4, 0.1), "CTGA"},
      {NucStateRecs(0.1, 0.4, 0.3, 0.2), "TCGA"},
      {NucStateRecs(0.7, 0.1, 0.05, 0.15), "AGTC"},
      // A NaN compares equal to everything and must not derail the sort.
      {NucStateRecs(NaN, 0.5, 0.2, 0.3), "TGCA"},
  };
  // The sort is not stable: 0.4, 0.4, 0.1, 0.1 for A, T, C, G gives TAGC, while a stable sort
  // would give ATCG. Replacing the algorithm therefore changes which of two tied states is
  // reported first.
  for (const auto& c : Cases) EXPECT_EQ(SortedStateNames(c.Recs, CompareAncStateRecsByProb), c.Order);

  // All twenty probabilities are equal, so only the names can produce the expected order.
  std::vector<TAncStateRec> Amino;
  for (char c : std::string("ARNDCQEGHILKMFPSTWYV")) Amino.push_back({std::string(1, c), 0.05});
  EXPECT_EQ(SortedStateNames(Amino, CompareAncStateRecsByName), "ACDEFGHIKLMNPQRSTVWY");
}

TEST(AncestralStateOrder, AlphabeticalPermutationsOfTheTreeOrder) {
  const struct {
    const char* TreeOrder;
    const char* Alphabetical;
  } Cases[] = {{"ATCG", "ACGT"}, {"ARNDCQEGHILKMFPSTWYV", "ACDEFGHIKLMNPQRSTVWY"}};
  for (const auto& c : Cases) {
    const std::string Tree = c.TreeOrder;
    std::string s;
    // Only the number of states is passed, and it selects the permutation. Entry i is the
    // tree-order index of the i-th letter alphabetically: for ATCG that is 0, 2, 3, 1.
    for (int32_t k : AlphabeticalStateOrder(static_cast<int32_t>(Tree.size()))) s += Tree[static_cast<size_t>(k)];
    EXPECT_EQ(s, c.Alphabetical);
  }
}

TEST(AncestralStateOrder, LinesMostProbableFirstWithFixedDecimals) {
  // The old entry must be gone after the call: the lines replace the list's content rather than
  // extend it.
  TStringList List{"stale"};
  auto Recs = NucStateRecs(0, 0, 0, 0);
  AddAncStateLinesByProb(Recs, AncStateDecimals, List);
  EXPECT_EQ(List.ToVector(), (std::vector<std::string>{"C=0.000000", "G=0.000000", "A=0.000000", "T=0.000000"}));

  Recs = NucStateRecs(0.125, 0.5, 0.3, 0.075);
  AddAncStateLinesByProb(Recs, ExpectedStateDecimals, List);
  EXPECT_EQ(List.ToVector(),
            (std::vector<std::string>{"T=0.5000000000", "C=0.3000000000", "A=0.1250000000", "G=0.0750000000"}));

  // Sorting the lines by name ignores case and what follows "=".
  TStringList Mixed{"g=0.1", "T=0.9", "a=0.5", "C=0.2"};
  // A plain byte comparison would put C and T before a and g.
  Mixed.CustomSort(SortAlpha);
  EXPECT_EQ(Mixed.ToVector(), (std::vector<std::string>{"a=0.5", "C=0.2", "g=0.1", "T=0.9"}));
}

}  // namespace
}  // namespace zova::test
