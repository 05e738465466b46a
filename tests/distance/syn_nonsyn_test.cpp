// Codon distances: hand-computed cases of Ina's method and of the degeneracy
// methods at complex sites, the Z-test inputs, and the failure cases.

#include <gtest/gtest.h>

#include <cmath>

#include "common/genetic_codes.h"
#include "distance/syn_nonsyn_dist.h"
#include "distance_test_support.h"

namespace zova::test_distance {
namespace {

std::string Repeat(const std::string& Codon, int n) {
  std::string s;
  for (int k = 0; k < n; ++k) s += Codon;
  return s;
}

TPairOutcome CodonPair(const std::string& A, const std::string& B, std::initializer_list<TDistType> Flags,
                       double InaR = -1) {
  TDistPack pack = MakePack({gdSynNonSyn, gdPairwise});
  for (TDistType t : Flags) pack.AddType(t);
  pack.InaRValue = InaR;
  TSynNonsynDist computer;
  computer.SetCodeTable(GetStandardGeneticCode());
  return ComputePair(computer, pack, CodeCodons({A, B}));
}

// ATT (Ile) against ATC at two of eight codons: one synonymous transition.
// With transitions weighing 2R = 2, ATT and ATC have 3/4 synonymous site
// (third position: ATC by transition 2, ATA 1, against ATG 1), so S = 6 and N = 18.
const std::string Ile8 = Repeat("ATT", 8), Ile8Ts = Repeat("ATC", 2) + Repeat("ATT", 6);

TEST(SynNonsyn, InaWeighsTransitionsWhenCountingSites) {
  EXPECT_NEAR(CodonPair(Ile8, Ile8Ts, {gdIna, gdPropDist, gdNoOfSynSites}, 1).D, 6.0, 1e-12);
  EXPECT_NEAR(CodonPair(Ile8, Ile8Ts, {gdIna, gdPropDist, gdNoOfNonsynSites}, 1).D, 18.0, 1e-12);
  // Plain Nei-Gojobori counts 2/3 synonymous site per codon.
  EXPECT_NEAR(CodonPair(Ile8, Ile8Ts, {gdNeiGojobori, gdPropDist, gdNoOfSynSites}).D, 16.0 / 3, 1e-12);
  EXPECT_NEAR(CodonPair(Ile8, Ile8Ts, {gdIna, gdPropDist, gdSynOnly}, 1).D, 1.0 / 3, 1e-15);
  EXPECT_NEAR(CodonPair(Ile8, Ile8Ts, {gdIna, gdJukesCantor, gdSynOnly}, 1).D, -0.75 * std::log(5.0 / 9), 1e-14);
  EXPECT_NEAR(CodonPair(Ile8, Ile8Ts, {gdIna, gdKimura2para, gdSynOnly}, 1).D, -0.5 * std::log(1.0 / 3), 1e-14);
  // Kimura's variance: c1 = 3, c3 = (3 + 1)/2, P = 1/3, Q = 0, L = 6.
  EXPECT_NEAR(CodonPair(Ile8, Ile8Ts, {gdIna, gdKimura2para, gdSynOnly, gdAnalyticalVar}, 1).V, (9.0 / 3 - 1.0) / 6,
              1e-14);
  EXPECT_EQ(CodonPair(Ile8, Ile8Ts, {gdIna, gdJukesCantor, gdNonsynOnly}, 1).D, 0.0);
}

// ATT against ATA at two of ten codons: a synonymous transversion at the
// threefold (complex) third position of isoleucine. Classes: 20 nondegenerate
// positions, 10 complex, no 2- or 4-fold ones.
const std::string Ile10 = Repeat("ATT", 10), Ile10Tv = Repeat("ATA", 2) + Repeat("ATT", 8);

TEST(SynNonsyn, DegeneracyMethodsAtComplexSites) {
  EXPECT_EQ(CodonPair(Ile10, Ile10Tv, {gdComeronKumar, gdNoOf0FoldSites}).D, 20.0);
  EXPECT_EQ(CodonPair(Ile10, Ile10Tv, {gdComeronKumar, gdNoOf4FoldSites}).D, 0.0);
  // Kumar: the complex transversions join the fourfold class: Q4 = 4/(2 x 10);
  // Ks = B4 = -½ ln(1 - 2 Q4); no nonsynonymous change.
  EXPECT_NEAR(CodonPair(Ile10, Ile10Tv, {gdComeronKumar, gdSynOnly}).D, -0.5 * std::log(0.6), 1e-14);
  EXPECT_NEAR(CodonPair(Ile10, Ile10Tv, {gdComeronKumar, gdNonsynOnly}).D, 0.0, 1e-15);
  EXPECT_NEAR(CodonPair(Ile10, Ile10Tv, {gdComeronKumar, gdSyn4Fold}).D,
              0.5 * std::log(1 / 0.8) - 0.25 * std::log(1 / 0.6) + 0.5 * std::log(1 / 0.6), 1e-14);
  // Li-Wu-Luo and Pamilo-Bianchi-Li: complex sites join the twofold ones,
  // synonymous changes counted as its transitions: P2 = 4/(2 x 10), A2 = ½ ln(1/(1 - 2 P2)).
  const double A2 = 0.5 * std::log(1 / 0.6);
  EXPECT_NEAR(CodonPair(Ile10, Ile10Tv, {gdLWL, gdSynOnly}).D, 3 * A2, 1e-14);
  EXPECT_NEAR(CodonPair(Ile10, Ile10Tv, {gdPBL, gdSynOnly}).D, A2, 1e-14);
  EXPECT_NEAR(CodonPair(Ile10, Ile10Tv, {gdLWL, gdNonsynOnly}).D, 0.0, 1e-15);
}

TEST(SynNonsyn, ZTestInputsAreTheDifferenceAndSumOfVariances) {
  std::vector<std::string> texts;
  for (const auto& r : ReadFasta("codon_abglobin.fasta")) texts.push_back(r.second);
  const auto ng = ReadTsv("codon_ng86.tsv");
  const auto& row = ng.front();  // abglobin 1, 0
  const double S = std::stod(row.at("S")), N = std::stod(row.at("N"));
  const double pS = std::stod(row.at("Sd")) / S, pN = std::stod(row.at("Nd")) / N;
  const auto jcVar = [](double p, double n) { return p * (1 - p) / ((1 - 4 * p / 3) * (1 - 4 * p / 3) * n); };
  const double dS = std::stod(row.at("dS")), dN = std::stod(row.at("dN"));
  const TPairOutcome pos =
      CodonPair(texts[1], texts[0], {gdNeiGojobori, gdJukesCantor, gdZSelectionTest, gdPosSelTest, gdAnalyticalVar});
  EXPECT_NEAR(pos.D, dN - dS, 1e-12);
  EXPECT_NEAR(pos.V, jcVar(pS, S) + jcVar(pN, N), 1e-14);
  const TPairOutcome purifying =
      CodonPair(texts[1], texts[0], {gdNeiGojobori, gdJukesCantor, gdZSelectionTest, gdPurifySelTest, gdAnalyticalVar});
  EXPECT_NEAR(purifying.D, dS - dN, 1e-12);
  // The Fisher test gives 1 when the synonymous proportion is the larger.
  EXPECT_EQ(CodonPair(texts[1], texts[0], {gdNeiGojobori, gdPropDist, gdExactTest}).D, 1.0);
}

// Identical coding sequences are at distance +0 by every method (a -0 from
// -¾ ln 1 would print as "-0.0").
TEST(SynNonsyn, IdenticalSequencesAreAtPlusZero) {
  const std::string s = "ATGAAACGTCTGTTAGGCTCAATTGCGACCCCGTAT";
  const std::vector<std::vector<TDistType>> cases = {
      {gdNeiGojobori, gdJukesCantor, gdSynOnly},
      {gdNeiGojobori, gdJukesCantor, gdDiffNonsynSyn},
      {gdIna, gdJukesCantor, gdNonsynOnly},
      {gdIna, gdKimura2para, gdSynOnly},
      {gdLWL, gdSynOnly},
      {gdLWL, gdNonsynOnly},
      {gdPBL, gdSynOnly},
      {gdPBL, gdDiffSynNonsyn},
      {gdComeronKumar, gdNonsynOnly},
      {gdComeronKumar, gdSyn4Fold},
  };
  for (const auto& flags : cases) {
    TDistPack pack = MakePack({gdSynNonSyn, gdPairwise, gdAnalyticalVar});
    for (TDistType t : flags) pack.AddType(t);
    pack.InaRValue = 2;
    TSynNonsynDist computer;
    computer.SetCodeTable(GetStandardGeneticCode());
    const TPairOutcome r = ComputePair(computer, pack, CodeCodons({s, s}));
    EXPECT_EQ(r.D, 0.0) << pack.GetName();
    EXPECT_FALSE(std::signbit(r.D)) << pack.GetName();
  }
}

// A choice the codon computer has no formula for ends the computation with
// its name instead of a matrix without distances.
TEST(SynNonsyn, OptionsWithoutAFormulaAreRefused) {
  const struct {
    std::vector<TDistType> Flags;
    bool Joint;
    const char* Named;
  } cases[] = {
      {{gdTamuraNei, gdSynOnly}, false, "with the option \"Tamura-Nei model\""},
      {{gdNeiGojobori, gdKimura2para, gdSynOnly},
       false,
       "with the option \"Kimura 2-parameter model\" together with \"Nei-Gojobori\""},
      {{gdNeiGojobori, gdPropDist, gdSyn4Fold},
       false,
       "with the option \"At 4-fold degenerate sites only\" together with \"Nei-Gojobori\""},
      {{gdLWL, gdNoOfSynSites},
       false,
       "with the option \"S: No. of synonymous sites\" together with \"Li-Wu-Luo method (Kimura 2-para)\""},
      {{gdPBL, gdExactTest}, false, "together with \"Pamilo-Bianchi-Li method (Kimura 2-para)\""},
      {{gdIna, gdPropDist}, false, "with the option \"Modified Nei-Gojobori\": nothing to compute was chosen."},
      {{gdNeiGojobori, gdPropDist, gdSynOnly}, true, "with the option \"Maximum Composite Likelihood\""},
  };
  for (const auto& c : cases) {
    TDistPack pack = MakePack({gdSynNonSyn, gdPairwise});
    for (TDistType t : c.Flags) pack.AddType(t);
    TSynNonsynDist computer;
    computer.SetCodeTable(GetStandardGeneticCode());
    const TRunError e = ComputationError(computer, pack, CodeCodons({Ile8, Ile8Ts}), c.Joint);
    EXPECT_EQ(e.Code, HC_Unexpected_Error) << c.Named;
    EXPECT_EQ(e.Message.rfind("Distances between coding sequences cannot be computed", 0), 0u) << e.Message;
    EXPECT_NE(e.Message.find(c.Named), std::string::npos) << e.Message;
  }
}

TEST(SynNonsyn, FailuresAndZeroDenominators) {
  // Identical sequences: no differences.
  EXPECT_EQ(CodonPair(Ile8, Ile8, {gdNeiGojobori, gdJukesCantor, gdSynOnly}).D, 0.0);
  // Only ambiguous codons on one side: no sites.
  const TPairOutcome none = CodonPair(Ile8, Repeat("NNN", 8), {gdNeiGojobori, gdJukesCantor, gdSynOnly});
  EXPECT_EQ(none.Code, HC_NoCommonSites);
  EXPECT_EQ(none.Message, "Less than 1 total synonymous sites");
  // Methionine and tryptophan have no degenerate position: the synonymous
  // combinations have no sites to divide by.
  for (TDistType method : {gdLWL, gdPBL, gdComeronKumar}) {
    const TPairOutcome r = CodonPair("ATGTGGATGTGG", "ATGTGGATGTGG", {method, gdSynOnly});
    EXPECT_EQ(r.D, InvalidDistValue) << DistTypeName(method);
    EXPECT_EQ(r.Code, HC_NoCommonSites) << DistTypeName(method);
  }
  // A ratio over a distance of 0.
  const TPairOutcome ratio = CodonPair(Ile8, Ile8Ts, {gdNeiGojobori, gdPropDist, gdRatioSynNonsyn});
  EXPECT_EQ(ratio.D, InvalidDistValue);
  EXPECT_EQ(ratio.Code, HC_Unexpected_Error);
  EXPECT_EQ(CodonPair(Ile8, Ile8Ts, {gdNeiGojobori, gdPropDist, gdRatioNonsynSyn}).D, 0.0);
  // Jukes-Cantor beyond 0.74 and Kimura at its bound.
  const TPairOutcome jc =
      CodonPair(Repeat("CTT", 4), Repeat("CTC", 3) + "CTT", {gdNeiGojobori, gdJukesCantor, gdSynOnly});
  EXPECT_EQ(jc.Code, HC_JukesCantorFailed);
  EXPECT_EQ(jc.Message, "Jukes-Cantor (1969) correction failed.");
  // A bad code table.
  TSynNonsynDist computer;
  try {
    computer.SetCodeTable("FFLL");
    ADD_FAILURE();
  } catch (const EZovaError& e) {
    EXPECT_EQ(std::string(e.what()).rfind(
                  "An error has occured when attempting to set the Code Table (SetCodeTable(FFLL)).\n\r", 0),
              0u);
  }
  // No code table at all.
  TPairwiseRun run;
  EXPECT_THROW(run.Run(computer, MakePack({gdSynNonSyn, gdPairwise, gdNeiGojobori, gdPropDist, gdSynOnly}),
                       CodeCodons({Ile8, Ile8Ts})),
               EDistComputationError);
}

}  // namespace
}  // namespace zova::test_distance
