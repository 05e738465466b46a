/*
 * Checks the lengths, indices, ancestral states and reconstructions that TComputeParsimInfo gives
 * for a fixed tree, some against stored phangorn results and some against small alignments that
 * can be worked by hand. TInfo turns text sequences into byte maps and passes them with a tree to
 * its member C, which the tests then query. Taxa are nodes 0 to n-1 and internal node i is n+i, in
 * the trees and in the state vectors alike.
 */
#include "parsimony/compute_parsim_info.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "common/char_codes.h"

#include "parsim_test_data.h"
#include "parsimony/parsim_info_services.h"
#include "common/errors.h"
#include "platform/recording_dialogs.h"

namespace zova {
namespace {

using namespace test;

// Nucleotide maps as the data subsets make them (255 for gaps and missing data).
struct TInfo {
  TInfo(const std::vector<std::string>& Seqs, const TTreeData& Tree) {
    std::vector<const uint8_t*> Ptrs;
    for (const auto& S : Seqs) {
      auto& R = Rows.emplace_back();
      for (char c : S) R.push_back(NucToParsimMap(c));
    }
    // Pointers are taken in a second loop because push_back may move a row's bytes while the row
    // is still growing.
    for (const auto& R : Rows) Ptrs.push_back(R.data());
    Maps = TParsimMapRows::FromBytes(Ptrs, static_cast<int32_t>(Seqs.front().size()));
    C.SetNucData(true);
    C.NoOfSites = static_cast<int32_t>(Seqs.front().size());
    C.SetSeqs(Maps);
    C.SetTreeData(Tree);
  }
  std::vector<std::vector<uint8_t>> Rows;
  TParsimMapRows Maps;
  TComputeParsimInfo C;
};

TEST(ComputeParsimInfo, LengthAndIndicesEqualPhangorn) {
  const TAlignment A = ReadFasta(ParsimFixture("laurasiatherian.fasta"));
  std::ifstream F(ParsimFixture("fitch_lengths.txt"));
  std::string Line;
  int32_t Checked = 0;
  while (std::getline(F, Line)) {
    std::istringstream S(Line);
    std::string Tag, Name, Newick;
    int32_t Len;
    double CI, RI;
    S >> Tag >> Name >> Len >> CI >> RI >> Newick;
    if (Tag != "laurasiatherian") continue;
    auto Tree = ReadNewick(Newick, A.Names);
    TInfo I(A.Seqs, *Tree);
    EXPECT_EQ(I.C.ComputeTreeLen(), Len) << Name;
    double ci, ri, rc, ici, iri, irc;
    I.C.ComputeTreeIndices(ci, ri, rc, ici, iri, irc);
    EXPECT_NEAR(ci, CI, 1e-9) << Name;
    EXPECT_NEAR(ri, RI, 1e-9) << Name;
    EXPECT_NEAR(rc, CI * RI, 1e-9) << Name;
    ++Checked;
  }
  // An unopened file or a renamed tag would skip the checks in the loop without failing, so the
  // number of trees compared is checked too.
  EXPECT_EQ(Checked, 3);
}

TEST(ComputeParsimInfo, FinalSetsEqualPhangornMPR) {
  const TAlignment A = ReadFasta(ParsimFixture("mpr_small.fasta"));
  std::ifstream F(ParsimFixture("mpr_sets.txt"));
  std::string Newick;
  std::getline(F, Newick);
  auto Tree = ReadNewick(Newick, A.Names);
  TInfo I(A.Seqs, *Tree);
  const int32_t n = Tree->NoOfOTUs();
  // Node of each clade (sorted tip names joined by commas).
  std::vector<std::vector<std::string>> Tips(static_cast<size_t>(2 * n - 1));
  for (int32_t t = 0; t < n; ++t) Tips[static_cast<size_t>(t)] = {A.Names[static_cast<size_t>(t)]};
  // A child may have a higher number than its parent, so one pass may read lists not yet built.
  // Each pass settles at least one more level, and n passes cover the deepest tree; a list is
  // replaced, not extended, so repeats add no duplicates.
  for (int32_t pass = 0; pass < n; ++pass)
    for (int32_t i = 0; i < n - 1; ++i) {
      const auto d = Tree->GetNode(i);
      auto& T = Tips[static_cast<size_t>(n + i)];
      T = Tips[static_cast<size_t>(d.des1)];
      T.insert(T.end(), Tips[static_cast<size_t>(d.des2)].begin(), Tips[static_cast<size_t>(d.des2)].end());
      std::sort(T.begin(), T.end());
    }
  std::map<std::string, int32_t> NodeOf;
  for (int32_t v = 0; v < 2 * n - 1; ++v) {
    std::string K;
    for (const auto& s : Tips[static_cast<size_t>(v)]) K += (K.empty() ? "" : ",") + s;
    NodeOf[K] = v;
  }
  std::string Line;
  int32_t Checked = 0;
  std::vector<int32_t> States;
  int32_t LastSite = -1;
  while (std::getline(F, Line)) {
    std::istringstream S(Line);
    std::string Clade, Set;
    int32_t Site;
    S >> Clade >> Site >> Set;
    // Must precede NodeOf[Clade] below, which would insert an unknown clade as node 0 and compare
    // taxon 0 instead.
    ASSERT_TRUE(NodeOf.count(Clade)) << Clade;
    if (Site != LastSite) {
      I.C.ComputeSiteMPAncStates(Site, States);
      LastSite = Site;
    }
    std::string Ours;
    for (char c : std::string("ACGT"))
      if (States[static_cast<size_t>(NodeOf[Clade])] & NucToParsimMap(c)) Ours += c;
    EXPECT_EQ(Ours, Set) << Clade << " site " << Site;
    ++Checked;
  }
  EXPECT_GT(Checked, 1000);
}

std::unique_ptr<TTreeData> FourTaxa() {  // ((0,1),(2,3))
  auto T = std::make_unique<TTreeData>(4, false, false, false);
  T->SetNode(0, 0, 1);
  T->SetNode(1, 2, 3);
  T->SetNode(2, 4, 5);
  return T;
}

TEST(ComputeParsimInfo, SitesAndEdgeCases) {
  // Sites: all missing; constant; A A G G with R; one of each state.
  TTreeData T(5, false, false, false);  // (((0,1),(2,3)),4)
  T.SetNode(0, 0, 1);
  T.SetNode(1, 2, 3);
  T.SetNode(2, 5, 6);
  T.SetNode(3, 7, 4);
  TInfo I({"?CAA", "-CAC", "?CGG", "NCGT", "?CRA"}, T);
  EXPECT_EQ(I.C.GetStepsAt(0), -1);
  EXPECT_EQ(I.C.GetStepsAt(1), 0);
  EXPECT_EQ(I.C.GetStepsAt(2), 1);  // R joins A or G
  int32_t Steps, Min, Max;
  ASSERT_TRUE(I.C.GetBasicInfoForIndices(3, Steps, Min, Max));
  // The column is A C G T A: four states need at least 3 changes, and at most 5 - 2 = 3 are
  // needed, as A is held by two of the five taxa.
  EXPECT_EQ(Min, 3);
  EXPECT_EQ(Max, 3);
  double CI, RI, RC;
  ASSERT_TRUE(I.C.ComputeIndicesAtSite(3, Steps, CI, RI, RC));
  // With Min equal to Max the ratio (Max - Steps) / (Max - Min) is 0/0; the expected answer is 0,
  // not NaN.
  EXPECT_EQ(RI, 0.0);
  std::vector<int32_t> S;
  I.C.ComputeSiteMPAncStates(1, S);
  for (int32_t v : S) EXPECT_EQ(v, NucToParsimMap('C'));
}

TEST(ComputeParsimInfo, IndicesWithoutStepsAreZero) {
  auto T = FourTaxa();
  TInfo I({"AC", "AC", "AC", "AC"}, *T);
  // Starting at -1 shows that each output is really written, even when its result is 0.
  double CI = -1, RI = -1, RC = -1, ICI = -1, IRI = -1, IRC = -1;
  I.C.ComputeTreeIndices(CI, RI, RC, ICI, IRI, IRC);
  for (double x : {CI, RI, RC, ICI, IRI, IRC}) EXPECT_EQ(x, 0.0);
}

TEST(ComputeParsimInfo, ReconstructionsVaryEveryNodeIncludingTaxonZero) {
  // Taxon 0 is R (A or G). On ((R,A),(G,G)) both of its states give one
  // change, so both must appear among the reconstructions.
  auto T = FourTaxa();
  TInfo I({"R", "A", "G", "G"}, *T);
  std::vector<std::vector<int32_t>> Paths;
  int32_t MinChanges = 0;
  I.C.ComputeMPRPathways(0, Paths, MinChanges);
  // With R as A the change lies between the two pairs; with R as G it lies on the branch of taxon
  // 1.
  EXPECT_EQ(MinChanges, 1);
  std::set<int32_t> Taxon0;
  for (const auto& P : Paths) Taxon0.insert(P[0]);
  EXPECT_EQ(Taxon0, (std::set<int32_t>{NucToParsimMap('A'), NucToParsimMap('G')}));
  // On ((R,G),(A,G)) only G keeps one change.
  TTreeData U(4, false, false, false);
  U.SetNode(0, 0, 3);
  U.SetNode(1, 1, 2);
  U.SetNode(2, 4, 5);
  TInfo J({"R", "A", "G", "G"}, U);
  Paths.clear();
  J.C.ComputeMPRPathways(0, Paths, MinChanges);
  Taxon0.clear();
  for (const auto& P : Paths) Taxon0.insert(P[0]);
  // R as A would need two changes, one in each pair, since both pairs also hold a G.
  EXPECT_EQ(Taxon0, (std::set<int32_t>{NucToParsimMap('G')}));
}

TEST(ComputeParsimInfo, AverageBranchLengthsSumToTheSteps) {
  const TAlignment A = ReadFasta(ParsimFixture("mpr_small.fasta"));
  std::ifstream F(ParsimFixture("mpr_sets.txt"));
  std::string Newick;
  std::getline(F, Newick);
  auto Tree = ReadNewick(Newick, A.Names);
  TInfo I(A.Seqs, *Tree);
  std::vector<double> BLens;
  I.C.ComputeAvgMPBLens(BLens);
  double Sum = 0;
  for (double b : BLens) Sum += b;
  // Every reconstruction spreads the same number of steps over the branches, so the averages add
  // up to the tree length.
  EXPECT_NEAR(Sum, I.C.ComputeTreeLen(), 1e-9);
  // Tests for a finite value: NaN or infinity times 0 is NaN, which equals nothing.
  EXPECT_EQ(BLens[static_cast<size_t>(I.C.NoOfOTUs() * 2 - 3)] * 0, 0.0);
  std::vector<double> Freqs;
  std::vector<std::vector<double>> M;
  I.C.ComputeChangeMatrix(&Freqs, &M);
  double FSum = 0;
  for (double f : Freqs) FSum += f;
  EXPECT_NEAR(FSum, 1.0, 1e-12);
  EXPECT_EQ(M[0][1], M[1][0]);
}

TEST(ComputeParsimInfo, NumPathsCheck) {
  int32_t N = 7;
  EXPECT_TRUE(ParseNumPaths("1000", N));
  EXPECT_EQ(N, 1000);
  // Empty text, trailing letters, a sign, zero and a number beyond int32_t are refused, and a
  // refusal leaves N at 1000.
  for (const char* Bad : {"", "12a", "-5", "0", "99999999999"}) EXPECT_FALSE(ParseNumPaths(Bad, N)) << Bad;
  EXPECT_EQ(N, 1000);
}

TEST(ComputeParsimInfo, SkipAtThePromptKeepsThePathsFound) {
  struct TSkip : IEvoPathsDialog {
    TEvoPathsAnswer ShowModal(int32_t N) override { return {mrAbort, N, true}; }
  };
  auto Prev = SetEvoPathsDialogFactory([] { return std::make_unique<TSkip>(); });
  auto T = FourTaxa();
  TInfo I({"A", "C", "G", "T"}, *T);  // many equally parsimonious reconstructions
  I.C.MaxPathsToExplore = 2;
  std::vector<std::vector<int32_t>> Paths;
  int32_t MinChanges;
  I.C.ComputeMPRPathways(0, Paths, MinChanges);
  EXPECT_GE(Paths.size(), 1u);
  EXPECT_LE(Paths.size(), 2u);
  // Reached even when an EXPECT above fails, as these do not leave the test, so later tests get
  // the previous factory back.
  SetEvoPathsDialogFactory(Prev);
}

}  // namespace
}  // namespace zova
