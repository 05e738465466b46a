// Nucleotide distances beyond ape: Tajima-Nei, LogDet and the heterogeneous
// variants against their published formulas (computed in R by
// tests/fixtures/distance/make_formula_fixtures.R), and hand-computed edge
// cases of every measure.

#include "distance/nuc_dist.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>

#include "distance_test_support.h"

namespace zova::test_distance {
namespace {

TPairOutcome NucPair(const std::string& A, const std::string& B, std::initializer_list<TDistType> Flags,
                     double Gamma = 0, const std::vector<int32_t>& Weights = {}) {
  TDistPack pack = MakePack({gdOneNuc, gdPairwise}, Gamma);
  for (TDistType t : Flags) pack.AddType(t);
  TNucDist computer;
  computer.FFreqTable = Weights;
  return ComputePair(computer, pack, CodeNucleotides({A, B}));
}

// Texts of Sites sites with Diffs[k] sites of substitution k (x -> y) and
// the rest from a balanced base pattern.
std::pair<std::string, std::string> PairWith(int Sites, std::initializer_list<std::pair<std::string, int>> Diffs) {
  std::string a, b;
  for (const auto& [change, count] : Diffs)
    for (int k = 0; k < count; ++k) {
      a += change[0];
      b += change[1];
    }
  for (int k = static_cast<int>(a.size()); k < Sites; ++k) {
    a += "ACGT"[k % 4];
    b += "ACGT"[k % 4];
  }
  return {a, b};
}

TEST(NucDist, PublishedFormulasOfModelsApeLacks) {
  const auto records = ReadFasta("ape_pairs.fasta");
  const struct {
    const char* Name;
    std::vector<TDistType> Flags;
  } models[] = {{"TajimaNei", {gdTajimaNei}},
                {"TajimaNeiGamma", {gdTajimaNei, gdGamma}},
                {"LogDet", {gdLogDet}},
                {"TamuraHetero", {gdTamura, gdHetero}},
                {"TamNeiHetero", {gdTamuraNei, gdHetero}}};
  int32_t compared = 0;
  for (const auto& row : ReadTsv("formula_distances.tsv")) {
    const bool gamma = row.at("gamma") != "NA";
    const auto* m =
        std::find_if(std::begin(models), std::end(models), [&](const auto& x) { return row.at("model") == x.Name; });
    ASSERT_NE(m, std::end(models)) << row.at("model");
    TDistPack pack = MakePack({gdOneNuc, gdPairwise}, gamma ? std::stod(row.at("gamma")) : 0);
    for (TDistType t : m->Flags) pack.AddType(t);
    if (gamma) pack.AddType(gdGamma);
    const int k = std::stoi(row.at("pair"));
    TNucDist computer;
    TPairwiseRun run;
    run.Run(computer, pack, CodeNucleotides({records[2 * (k - 1)].second, records[2 * (k - 1) + 1].second}));
    EXPECT_NEAR(run.D[1][0], std::stod(row.at("distance")), 1e-10)
        << row.at("model") << " " << row.at("gamma") << " pair " << k;
    ++compared;
  }
  EXPECT_EQ(compared, 48);
}

// Identical sequences are at distance +0 by every model: a -0 (from -¾ ln 1
// and the like) would print as "-0.0".
TEST(NucDist, IdenticalSequences) {
  const std::string s = "ACGTTGCAACGTAGCT";
  const std::vector<std::vector<TDistType>> cases = {
      {gdNoOfDiff},
      {gdPropDist},
      {gdJukesCantor},
      {gdJukesCantor, gdGamma},
      {gdTajimaNei},
      {gdTajimaNei, gdGamma},
      {gdTajimaNei, gdHetero},
      {gdKimura2para},
      {gdKimura2para, gdGamma},
      {gdKimura2para, gdNucTsOnly},
      {gdKimura2para, gdNucTvOnly},
      {gdTamura},
      {gdTamura, gdGamma},
      {gdTamura, gdHetero},
      {gdTamura, gdNucTsOnly},
      {gdTamuraNei},
      {gdTamuraNei, gdGamma},
      {gdTamuraNei, gdHetero},
      {gdTamuraNei, gdGamma, gdHetero},
      {gdTamuraNei, gdNucTvOnly},
      {gdLogDet},
      {gdMCL},
      {gdMCL, gdGamma},
      {gdNoOfDiff, gdCompositionDistance},
  };
  for (const auto& flags : cases) {
    TDistPack pack = MakePack({gdOneNuc, gdPairwise, gdAnalyticalVar}, 1.0);
    for (TDistType t : flags) pack.AddType(t);
    TNucDist computer;
    computer.FRaiseOnInvalidDist = false;
    TPairwiseRun run;
    run.Run(computer, pack, CodeNucleotides({s, s, s}));
    for (const auto& [i, j] : {std::pair{1, 0}, std::pair{2, 0}, std::pair{2, 1}}) {
      EXPECT_EQ(fmt::format("{:.1f}", run.D[i][j]), "0.0") << pack.GetName();
      EXPECT_FALSE(std::signbit(run.D[i][j])) << pack.GetName();
      // Where the model has a variance it is 0 as well.
      if (run.V[i][j] != InvalidDistValue) EXPECT_EQ(fmt::format("{}", run.V[i][j]), "0") << pack.GetName();
    }
  }
  EXPECT_EQ(NucPair(s, s, {gdNoOfDiff, gdDisparityIndexTest}).D, 1.0);
}

// A choice the computer has no formula for ends the computation with its
// name, also when failed pairs would only be marked missing: no "successful"
// run without distances.
// The gamma Tamura-Nei distance and its delta-method variance to 1e-12 of
// the published formulas in long double (Tamura and Nei 1993 with gamma
// rates), down to a single change in 20,000 sites where the whole distance
// is a small difference of powers near 1, and for shapes from 0.2 to 5.
TEST(NucDist, TamuraNeiGammaKeepsItsDigitsForCloseAndDistantPairs) {
  struct TCase {
    int Sites, AG, TC, Tv;
  };
  const TCase Cases[] = {{20000, 1, 0, 0},   {20000, 0, 0, 1},   {20000, 1, 1, 1},     {5000, 3, 2, 1},
                         {3000, 40, 30, 20}, {1000, 90, 80, 60}, {1000, 150, 140, 120}};
  for (const TCase& c : Cases)
    for (const double Shape : {0.2, 0.5, 1.0, 5.0}) {
      const long double a = Shape;
      const auto [A, B] = PairWith(c.Sites, {{"AG", c.AG}, {"TC", c.TC}, {"AC", (c.Tv + 1) / 2}, {"GT", c.Tv / 2}});
      long double g[4] = {};  // A T C G over both sequences
      for (const std::string* t : {&A, &B})
        for (char x : *t) g[std::string("ATCG").find(x)] += 1.0L / (2.0L * c.Sites);
      const long double gA = g[0], gT = g[1], gC = g[2], gG = g[3], gR = gA + gG, gY = gT + gC;
      const long double P1 = static_cast<long double>(c.AG) / c.Sites, P2 = static_cast<long double>(c.TC) / c.Sites,
                        Q = static_cast<long double>(c.Tv) / c.Sites;
      auto Term = [a](long double w) { return std::pow(w, -1 / a) - 1; };
      const long double Want = 2 * a *
                               (gA * gG / gR * Term(1 - gR * P1 / (2 * gA * gG) - Q / (2 * gR)) +
                                gT * gC / gY * Term(1 - gY * P2 / (2 * gT * gC) - Q / (2 * gY)) +
                                (gR * gY - gA * gG * gY / gR - gT * gC * gR / gY) * Term(1 - Q / (2 * gR * gY)));
      // The delta method's variance: w^(-1/a - 1) per class, the
      // transversions' coefficient through all three.
      auto Slope = [a](long double w) { return std::pow(w, -1 / a - 1); };
      const long double c1 = Slope(1 - gR * P1 / (2 * gA * gG) - Q / (2 * gR)),
                        c2 = Slope(1 - gY * P2 / (2 * gT * gC) - Q / (2 * gY)),
                        c3 = gA * gG / (gR * gR) * c1 + gT * gC / (gY * gY) * c2 +
                             (gR * gY - gA * gG * gY / gR - gT * gC * gR / gY) / (gR * gY) *
                                 Slope(1 - Q / (2 * gR * gY));
      const long double m = c1 * P1 + c2 * P2 + c3 * Q;
      const long double Var = (c1 * c1 * P1 + c2 * c2 * P2 + c3 * c3 * Q - m * m) / c.Sites;
      const TPairOutcome r = NucPair(A, B, {gdTamuraNei, gdGamma, gdAnalyticalVar}, Shape);
      EXPECT_NEAR(r.D, static_cast<double>(Want), 1e-12 * static_cast<double>(Want))
          << c.Sites << " sites " << c.AG << " " << c.TC << " " << c.Tv << " shape " << Shape;
      EXPECT_NEAR(r.V, static_cast<double>(Var), 1e-12 * static_cast<double>(Var))
          << c.Sites << " sites " << c.AG << " " << c.TC << " " << c.Tv << " shape " << Shape;
    }
}

TEST(NucDist, OptionsWithoutAFormulaAreRefused) {
  const struct {
    std::vector<TDistType> Flags;
    bool Joint;
    const char* Named;
  } cases[] = {
      {{gdREV}, false, "with the option \"General Time Reversible model\""},
      {{gdHKY, gdGamma}, false, "with the option \"Hasegawa-Kishino-Yano model\""},
      {{gdHKY, gdOverallMean}, false, "with the option \"Hasegawa-Kishino-Yano model\""},
      {{gdREV, gdBootstrapVar}, false, "with the option \"General Time Reversible model\""},
      // The joint estimate pair by pair, and a pairwise model jointly.
      {{gdMCL}, false, "with the option \"Maximum Composite Likelihood\""},
      {{gdKimura2para}, true, "with the option \"Kimura 2-parameter model\""},
      {{gdKimura2para, gdNucSeparateTsTv},
       false,
       "with the option \"Use s and v separately\" together with \"Kimura 2-parameter model\""},
      {{gdPropDist, gdNucSeparateTsTv},
       false,
       "with the option \"Use s and v separately\" together with \"p-distance\""},
      {{gdMCL, gdNucSeparateTsTv}, true, "\"Use s and v separately\""},
      {{}, false, "Distances between nucleotide sequences cannot be computed: no distance model or method was chosen."},
  };
  const TCodedSeqs seqs = CodeNucleotides({"ACGTTGCAAC", "ACGTTGCATC", "ACCTTGCAAC"});
  for (const auto& c : cases) {
    TDistPack pack = MakePack({gdOneNuc, gdPairwise}, 1.0);
    for (TDistType t : c.Flags) pack.AddType(t);
    TNucDist computer;
    const TRunError e = ComputationError(computer, pack, seqs, c.Joint);
    EXPECT_EQ(e.Code, HC_Unexpected_Error) << c.Named;
    EXPECT_NE(e.Message.find(c.Named), std::string::npos) << e.Message;
    EXPECT_EQ(computer.FErrorMessage, e.Message);
  }
  // What the computer has a formula for still runs: the component that the
  // model ignores, and the compared sites with any model.
  for (const auto& flags :
       {std::vector<TDistType>{gdJukesCantor, gdNucSeparateTsTv}, std::vector<TDistType>{gdREV, gdCommonSites}}) {
    TDistPack pack = MakePack({gdOneNuc, gdPairwise});
    for (TDistType t : flags) pack.AddType(t);
    TNucDist computer;
    EXPECT_EQ(ComputationError(computer, pack, seqs).Code, 0) << pack.GetName();
  }
}

TEST(NucDist, NoComparableSite) {
  const TPairOutcome r = NucPair("ACGT", "-N?R", {gdPropDist});
  EXPECT_EQ(r.D, InvalidDistValue);
  EXPECT_EQ(r.Code, HC_NoCommonSites);
  EXPECT_EQ(r.Message,
            std::string("No common sites were found for the sequence pair (2,1).") + NoCommonSitesExplanation);
  EXPECT_EQ(NucPair("ACGT", "-N?R", {gdPropDist, gdCommonSites}).D, 0.0);
  EXPECT_EQ(NucPair("ACGTA", "-N?RT", {gdPropDist, gdCommonSites}).D, 1.0);
}

TEST(NucDist, IncalculableDistancesGiveTheirCodes) {
  const auto [a74, b74] = PairWith(100, {{"AC", 74}});
  const auto [a75, b75] = PairWith(100, {{"AC", 75}});
  EXPECT_NEAR(NucPair(a74, b74, {gdJukesCantor}).D, -0.75 * std::log(1 - 0.74 / 0.75), 1e-12);
  const TPairOutcome jc = NucPair(a75, b75, {gdJukesCantor});
  EXPECT_EQ(jc.D, InvalidDistValue);
  EXPECT_EQ(jc.Code, HC_JukesCantorFailed);
  EXPECT_EQ(jc.Message, "Jukes-Cantor distance incalculable.");

  // Kimura: 1 - 2P - Q = 0.01 is computed, below it fails.
  const auto [ak, bk] = PairWith(100, {{"AG", 48}, {"AC", 3}});
  EXPECT_NEAR(NucPair(ak, bk, {gdKimura2para}).D, -0.5 * std::log(0.01) - 0.25 * std::log(0.94), 1e-10);
  const auto [ak2, bk2] = PairWith(1000, {{"AG", 480}, {"AC", 31}});
  const TPairOutcome k2 = NucPair(ak2, bk2, {gdKimura2para});
  EXPECT_EQ(k2.Code, HC_Kimura2ParaFailed);
  EXPECT_EQ(k2.Message, "Kimura (1980) distance incalculable.");

  const TPairOutcome t92 = NucPair("AATTATAT", "ATTAATTT", {gdTamura});
  EXPECT_EQ(t92.Code, HC_Tamura3ParaFailed);
  EXPECT_EQ(t92.Message, "G+C content is 0% or 100% for a given pair.");

  const TPairOutcome logDet = NucPair("AACCGGTT", "AACCGGAA", {gdLogDet});
  EXPECT_EQ(logDet.Code, HC_LogDetFailed);
  EXPECT_EQ(logDet.Message, "LogDet distance could not be computed");

  // Tajima-Nei without G: h is taken as -1 and b = (1 - Σ g²)/2. Three A-C
  // differences in 24 sites; A 11, C 17, T 20 of 48 bases.
  const long double p = 3.0L / 24, b = (1 - (11.0L * 11 + 17.0L * 17 + 20.0L * 20) / (48.0L * 48)) / 2;
  EXPECT_NEAR(NucPair("AAAAAAACCCCCCCTTTTTTTTTT", "AAAACCCCCCCCCCTTTTTTTTTT", {gdTajimaNei}).D,
              static_cast<double>(-b * std::log(1 - p / b)), 1e-15);
}

// Denominators of 0 give a missing distance with the model's code, never a
// division by zero.
TEST(NucDist, ZeroDenominatorsGiveMissingDistances) {
  const auto [aTs, bTs] = PairWith(40, {{"AG", 4}, {"CT", 3}});  // transitions only
  const struct {
    std::vector<TDistType> Flags;
    int32_t Code;
  } cases[] = {
      {{gdPropDist, gdNucRatioTsTv}, HC_Unexpected_Error},
      {{gdNoOfDiff, gdNucRatioTsTv}, HC_Unexpected_Error},
      {{gdKimura2para, gdNucRatioTsTv}, HC_Kimura2ParaFailed},
      {{gdKimura2para, gdGamma, gdNucRatioTsTv}, HC_Kimura2ParaFailed},
      {{gdTamura, gdNucRatioTsTv}, HC_Tamura3ParaFailed},
      {{gdTamuraNei, gdNucRatioTsTv}, HC_TamuraNeiFailed},
      {{gdTamuraNei, gdGamma, gdNucRatioTsTv}, HC_TamuraNeiFailed},
      {{gdTamuraNei, gdHetero, gdNucRatioTsTv}, HC_TamuraNeiFailed},
  };
  for (const auto& c : cases) {
    TDistPack pack = MakePack({gdOneNuc, gdPairwise}, 1.0);
    for (TDistType t : c.Flags) pack.AddType(t);
    TNucDist computer;
    computer.FRaiseOnInvalidDist = false;
    TPairwiseRun run;
    run.Run(computer, pack, CodeNucleotides({aTs, bTs}));
    EXPECT_EQ(run.D[1][0], InvalidDistValue) << DistTypeName(c.Flags[0]);
    EXPECT_EQ(computer.FErrorCode, c.Code) << DistTypeName(c.Flags[0]);
  }
  // A pair without any G: Tamura-Nei's purine factor is 0.
  for (bool hetero : {false, true}) {
    const TPairOutcome r = hetero ? NucPair("AACCTTAACCTT", "AACCTTACCCTA", {gdTamuraNei, gdHetero})
                                  : NucPair("AACCTTAACCTT", "AACCTTACCCTA", {gdTamuraNei});
    EXPECT_EQ(r.D, InvalidDistValue);
    EXPECT_EQ(r.Code, HC_TamuraNeiFailed);
  }
}

TEST(NucDist, KimuraAndTamuraAgreeWhereTheModelsMeet) {
  // G+C content 1/2: Tamura's distances, components and variances are Kimura's.
  const auto [a, b] = PairWith(200, {{"AG", 20}, {"CT", 10}, {"AC", 8}, {"GT", 6}});
  for (TDistType component : {gdNone, gdNucTsOnly, gdNucTvOnly, gdNucRatioTsTv})
    for (bool gamma : {false, true}) {
      std::initializer_list<TDistType> k = {gdKimura2para, component, gdAnalyticalVar};
      std::initializer_list<TDistType> t = {gdTamura, component, gdAnalyticalVar};
      std::initializer_list<TDistType> kg = {gdKimura2para, component, gdAnalyticalVar, gdGamma};
      std::initializer_list<TDistType> tg = {gdTamura, component, gdAnalyticalVar, gdGamma};
      const TPairOutcome kr = NucPair(a, b, gamma ? kg : k, 0.7), tr = NucPair(a, b, gamma ? tg : t, 0.7);
      EXPECT_NEAR(kr.D, tr.D, 1e-12) << DistTypeName(component) << gamma;
      EXPECT_NEAR(kr.V, tr.V, 1e-14) << DistTypeName(component) << gamma;
    }
  // Whatever the G+C content, the transversion parts agree.
  const auto [c, d] = PairWith(200, {{"AG", 20}, {"CT", 10}, {"AC", 8}, {"GT", 6}, {"AT", 5}});
  const std::string gcRich = "GGCC" + c.substr(4), gcRich2 = "GGCC" + d.substr(4);
  EXPECT_NEAR(NucPair(gcRich, gcRich2, {gdKimura2para, gdNucTvOnly, gdAnalyticalVar}).V,
              NucPair(gcRich, gcRich2, {gdTamura, gdNucTvOnly, gdAnalyticalVar}).V, 1e-15);
}

TEST(NucDist, HeterogeneousVariantsOfEqualCompositionsAreTheHomogeneousOnes) {
  // Both sequences hold the same bases in other places.
  const std::string a = "AACCGGTTAGCTAGCTTTGGCCAA", b = "CAACGGTTAGCTAGCTTTGGCCAA";
  for (TDistType model : {gdTamura, gdTamuraNei})
    for (bool gamma : {false, true}) {
      const TPairOutcome homo = gamma ? NucPair(a, b, {model, gdGamma}, 2) : NucPair(a, b, {model});
      const TPairOutcome het = gamma ? NucPair(a, b, {model, gdHetero, gdGamma}, 2) : NucPair(a, b, {model, gdHetero});
      EXPECT_NEAR(homo.D, het.D, 1e-12) << DistTypeName(model) << gamma;
    }
  // The heterogeneous variants define no variance.
  EXPECT_EQ(NucPair(a, b, {gdTamuraNei, gdHetero, gdAnalyticalVar}).V, InvalidDistValue);
  EXPECT_EQ(NucPair(a, b, {gdLogDet, gdAnalyticalVar}).V, InvalidDistValue);
}

TEST(NucDist, CountsComponentsAndWeights) {
  const auto [a, b] = PairWith(50, {{"AG", 6}, {"CT", 4}, {"AC", 3}, {"GT", 2}});
  EXPECT_EQ(NucPair(a, b, {gdNoOfDiff}).D, 15.0);
  EXPECT_EQ(NucPair(a, b, {gdNoOfDiff, gdNucTsOnly}).D, 10.0);
  EXPECT_EQ(NucPair(a, b, {gdNoOfDiff, gdNucTvOnly}).D, 5.0);
  EXPECT_NEAR(NucPair(a, b, {gdPropDist, gdNucRatioTsTv}).D, 2.0, 1e-15);
  // p-distance variance of the ratio by the delta method: P = 0.2, Q = 0.1, L = 50.
  const double P = 0.2, Q = 0.1, c1 = 1 / Q, c2 = -P / (Q * Q);
  EXPECT_NEAR(NucPair(a, b, {gdPropDist, gdNucRatioTsTv, gdAnalyticalVar}).V,
              (c1 * c1 * P + c2 * c2 * Q - (c1 * P + c2 * Q) * (c1 * P + c2 * Q)) / 50, 1e-14);
  EXPECT_NEAR(NucPair(a, b, {gdNoOfDiff, gdAnalyticalVar}).V, 0.3 * 0.7 * 50, 1e-12);
  // A site of weight 3 counts three times, a site of weight 0 not at all.
  std::vector<int32_t> w(50, 1);
  w[0] = 3;   // an A-G site
  w[49] = 0;  // an identical site
  EXPECT_NEAR(NucPair(a, b, {gdPropDist}, 0, w).D, 17.0 / 51.0, 1e-15);
  // A code outside 0..4 spoils the pair without stopping the computation.
  TDistPack pack = MakePack({gdOneNuc, gdPairwise, gdPropDist});
  TCodedSeqs seqs = CodeNucleotides({"ACGT", "ACGA", "ACGG"});
  seqs.Rows[2][1] = 9;
  TNucDist computer;
  TPairwiseRun run;
  run.Run(computer, pack, seqs);
  EXPECT_EQ(run.D[1][0], 0.25);
  EXPECT_EQ(run.D[2][0], InvalidDistValue);
  EXPECT_EQ(run.D[2][1], InvalidDistValue);
}

TEST(NucDist, EmbryoMeasuresAndTestOfRandomness) {
  // AA 4, TT 2, AT 1, TA 1, then C and G: s = 2 A<->T sites;
  // whole = 2 / (2 + 4 + 2), expression = 2 / (10 - 2).
  const std::string a = "AAAATTTACG", b = "AAATTTAACG";
  EXPECT_NEAR(NucPair(a, b, {gdEmbryoWhole}).D, 0.25, 1e-15);
  EXPECT_NEAR(NucPair(a, b, {gdEmbryoExpression}).D, 0.25, 1e-15);
  const std::string c = "AAAATTTTTT", d = "AAATTTTTTT";
  EXPECT_NEAR(NucPair(c, d, {gdEmbryoWhole}).D, 1.0 / 10.0, 1e-15);
  EXPECT_NEAR(NucPair(c, d, {gdEmbryoExpression}).D, 1.0 / (10 - 6), 1e-15);
  EXPECT_NEAR(NucPair(c, d, {gdEmbryoWtd}).D, (0.1 + 0.25) / 2, 1e-15);
  // Identical 9 of 10; base counts over both: A 7, T 13 -> 0.9 - (0.35^2 + 0.65^2).
  EXPECT_NEAR(NucPair(c, d, {gdTestRandom}).D, 0.9 - (0.35 * 0.35 + 0.65 * 0.65), 1e-15);
}

TEST(NucDist, CompositionMeasures) {
  // A8 C2 against A5 C5, three differences: ½ Σ (n1 - n2)² = 9.
  const std::string a = "AAAAAAAACC", b = "AAAAACCCCC";
  EXPECT_NEAR(NucPair(a, b, {gdNoOfDiff, gdCompositionDistance}).D, 0.9, 1e-15);
  EXPECT_NEAR(NucPair(a, b, {gdNoOfDiff, gdDisparityIndex}).D, 0.6, 1e-15);
  // The same composition: the index is negative and reported as 0.
  EXPECT_EQ(NucPair("AACC", "CCAA", {gdNoOfDiff, gdDisparityIndex}).D, 0.0);
  EXPECT_EQ(NucPair("AACC", "CCAA", {gdNoOfDiff, gdCompositionDistance}).D, 0.0);
  // Allele-frequency forms on A3 C1 against A2 C2 (divided by the 4 sites).
  const struct {
    TDistType Component;
    double Value;
  } forms[] = {{gdRogersDist, 0.25},
               {gdManhattanDist, 0.25},
               {gdProvostiDist, 0.25},
               {gdBhattacharyaDist, 0.5 * (0.25 / 1.25 + 0.25 / 0.75)},
               {gdNei1983Dist, 1 - (std::sqrt(0.75 * 0.5) + std::sqrt(0.25 * 0.5))},
               {gdKumarGadagkarDist, 1.0},
               {gdKumarGadagkarDisparityDist, 0.0}};
  for (const auto& f : forms)
    EXPECT_NEAR(NucPair("AAAC", "AACC", {gdAlleleFreqDist, f.Component}).D, f.Value / 4, 1e-15)
        << DistTypeName(f.Component);
}

TEST(NucDist, DisparityIndexTest) {
  TDistPack pack = MakePack({gdOneNuc, gdPairwise, gdNoOfDiff, gdDisparityIndexTest, gdMonteCarloTest});
  pack.BootReps = 100;
  pack.RandSeed = 17;
  // Different compositions: A-rich against C-rich with few differences.
  const TCodedSeqs seqs = CodeNucleotides({"AAAAAAAAAAAAAAAAAAAAAAAAAACCCC", "AAAAAAAAAAAAAAAAAAAACCCCCCCCCC",
                                           "AAAAAAAAAAAAAAAAAAAAAAAAAACCCC", "CCAAAAAAAAAAAAAAAAAAAAAAAAAACC"});
  TPairwiseRun one, four;
  TNucDist c1, c4;
  one.Run(c1, pack, seqs, 1);
  four.Run(c4, pack, seqs, 4);
  for (int i = 1; i < 4; ++i)
    for (int j = 0; j < i; ++j) {
      // P-values come in steps of 1/100, the same for any number of threads.
      EXPECT_NEAR(one.D[i][j] * 100, std::round(one.D[i][j] * 100), 1e-9);
      EXPECT_EQ(one.D[i][j], four.D[i][j]);
      EXPECT_EQ(one.V[i][j], four.V[i][j]);
    }
  // Identical sequences: P 1, index 0. Same composition, other places: no
  // excess, P 1 without simulation.
  EXPECT_EQ(one.D[2][0], 1.0);
  EXPECT_EQ(one.V[2][0], 0.0);
  EXPECT_EQ(one.D[3][0], 1.0);
  // Observed index (½ (6² + 6²) - 6 = 30) per site in the variance.
  EXPECT_NEAR(one.V[1][0], 30.0 / 30.0, 1e-15);
  EXPECT_LT(one.D[1][0], 0.5);
  // The test has no meaning on resampled sites.
  const TPairOutcome r =
      NucPair("AAAAAAAACC", "AAAAACCCCC", {gdNoOfDiff, gdDisparityIndexTest}, 0, std::vector<int32_t>(10, 1));
  EXPECT_EQ(r.Code, HC_Unexpected_Error);
  EXPECT_EQ(r.Message, "Disparity Index Test cannot have FreqTable non-nil.");
}

}  // namespace
}  // namespace zova::test_distance
