/*
 * Checks how TMPTree encodes an alignment and counts the length of a given tree. Encoding splits
 * the steps into those that depend on the tree and a fixed number that does not; LengthOf adds the
 * two, and the totals are compared with hand-counted sites and stored phangorn lengths.
 */
#include "parsimony/mp_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "common/errors.h"
#include "parsim_test_data.h"
#include "trees/splits.h"

namespace zova {
namespace {

using test::ParsimFixture;
using test::ReadFasta;
using test::ReadNewick;

// CountTreeLength leaves out the steps that are the same on every tree, so NoOfSingletons is
// added; T holds Tree afterwards.
int32_t LengthOf(TMPTree& T, const TTreeData& Tree) {
  T.LoadTopology(Tree);
  return T.CountTreeLength() + T.NoOfSingletons();
}

// ---- site encoding ----

struct TEncodingCase {
  // Also the test's name suffix, so it must be unique and hold only letters, digits and
  // underscores.
  const char* Name;
  std::vector<std::string> Seqs;
  int32_t Bits;
  int32_t InfoSites;
  int32_t Singletons;
  // A lone state at an informative site counts here too, so the sum can exceed Singletons: AACCG
  // has 0 fixed steps but a 1 for G.
  std::vector<int32_t> SingletonCounts;
};

class EncodingTest : public ::testing::TestWithParam<TEncodingCase> {};

TEST_P(EncodingTest, CountsInformativeSitesAndFixedSteps) {
  const auto& C = GetParam();
  TMPTree T(C.Seqs, C.Bits);
  EXPECT_EQ(T.NoOfInfoSites(), C.InfoSites);
  EXPECT_EQ(T.NoOfSingletons(), C.Singletons);
  for (size_t t = 0; t < C.SingletonCounts.size(); ++t)
    EXPECT_EQ(T.Node(static_cast<int32_t>(t))->SingletonCount, C.SingletonCounts[t]) << "taxon " << t;
}

INSTANTIATE_TEST_SUITE_P(
    Sites, EncodingTest,
    ::testing::Values(
        // Every taxon but one missing or ambiguous (N): constant.
        TEncodingCase{"AllButOneMissing", {"A", "N", "-", "?"}, 8, 0, 0, {0, 0, 0, 0}},
        TEncodingCase{"AACG", {"A", "A", "C", "G"}, 8, 0, 2, {0, 0, 1, 1}},
        TEncodingCase{"AACC", {"A", "A", "C", "C"}, 8, 1, 0, {0, 0, 0, 0}},
        TEncodingCase{"AACCG", {"A", "A", "C", "C", "G"}, 8, 1, 0, {0, 0, 0, 0, 1}},
        TEncodingCase{"AandU", {"A", "U", "C", "T"}, 8, 0, 2, {1, 0, 1, 0}},
        // R holds the repeated A: one step on every tree, never informative.
        TEncodingCase{"AAGR", {"A", "A", "G", "R"}, 8, 0, 1, {0, 0, 1, 0}},
        // Y can join C at no cost or not: the site's cost depends on the tree.
        TEncodingCase{"AACY", {"A", "A", "C", "Y", "A"}, 8, 1, 0, {0, 0, 1, 0, 0}},
        TEncodingCase{"AminoAAXX", {"A", "A", "X", "X"}, 32, 0, 0, {0, 0, 0, 0}},
        TEncodingCase{"AminoInformative", {"AW", "AW", "KL", "KY", "--"}, 32, 1, 2, {0, 0, 1, 1, 0}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST(TMPTreeEncoding, RefusesBadInput) {
  EXPECT_THROW((TMPTree({"AC", "AC"}, 8)), EZovaError);
  EXPECT_THROW((TMPTree({"AC", "ACG", "AC"}, 8)), EZovaError);
}

TEST(TMPTreeEncoding, WeightsSumAndZeroWeightSitesCostNothing) {
  // Sites 1 and 2 informative, site 3 (A A C G) adds 2 on every tree.
  TMPTree T({"AAA", "ACA", "CAC", "CCG"}, 8);
  ASSERT_EQ(T.NoOfInfoSites(), 2);
  TTreeData Tree(4, false, false, false);  // ((0,1),(2,3))
  Tree.SetNode(0, 0, 1);
  Tree.SetNode(1, 2, 3);
  Tree.SetNode(2, 4, 5);
  // Site 1 (A A C C) takes one step, site 2 (A C A C) two.
  EXPECT_EQ(LengthOf(T, Tree), 1 + 2 + 2);
  const int32_t W[] = {0, 3, 0, 7};  // from site 1
  T.SetFreqTable(W);
  // The sum of the weights of the informative sites, 3 + 0; NoOfInfoSites counted 2 columns.
  EXPECT_EQ(T.GetNoOfInfoSites(), 3);
  // The 7 of site 3 changes nothing, as its 2 steps are fixed and stay unweighted: 3 + 0 + 2 = 5.
  EXPECT_EQ(LengthOf(T, Tree), 3 * 1 + 0 * 2 + 2);
  T.SetFreqTable(nullptr);
  EXPECT_EQ(T.GetNoOfInfoSites(), 2);
}

// ---- lengths against phangorn ----

TEST(TMPTreeLength, EqualsPhangornFitchOnPublicData) {
  std::map<std::string, test::TAlignment> Data{{"laurasiatherian", ReadFasta(ParsimFixture("laurasiatherian.fasta"))},
                                              {"chloroplast", ReadFasta(ParsimFixture("chloroplast.fasta"))}};
  std::map<std::string, std::unique_ptr<TMPTree>> Engines;
  for (auto& [Tag, A] : Data) Engines[Tag] = std::make_unique<TMPTree>(A.Seqs, Tag == "chloroplast" ? 32 : 8);
  std::ifstream F(ParsimFixture("fitch_lengths.txt"));
  std::string Line;
  int32_t Checked = 0;
  while (std::getline(F, Line)) {
    std::istringstream S(Line);
    std::string Tag, Name, Newick;
    int32_t Len;
    double CI, RI;
    S >> Tag >> Name >> Len >> CI >> RI >> Newick;
    // Each tag in the file needs an entry in both maps: [] would add an unknown one with no names
    // and a null engine.
    auto Tree = ReadNewick(Newick, Data[Tag].Names);
    EXPECT_EQ(LengthOf(*Engines[Tag], *Tree), Len) << Tag << " " << Name;
    ++Checked;
  }
  EXPECT_EQ(Checked, 6);
}

}  // namespace
}  // namespace zova
