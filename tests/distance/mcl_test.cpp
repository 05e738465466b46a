// The joint (maximum composite likelihood) Tamura-Nei estimate: against an
// independent maximisation in R (tests/fixtures/distance/make_mcl_fixtures.R),
// against ape's pairwise Tamura-Nei distance for two sequences (where the
// composite likelihood is the pair's own), and its edge cases.

#include <gtest/gtest.h>

#include <cmath>

#include "distance/nuc_dist.h"
#include "distance_test_support.h"

namespace zova::test_distance {
namespace {

TEST(MclEstimate, JointDistancesEqualAnIndependentMaximisation) {
  std::vector<std::string> texts;
  for (const auto& r : ReadFasta("mcl_seqs.fasta")) texts.push_back(r.second);
  const TCodedSeqs seqs = CodeNucleotides(texts);
  const auto rows = ReadTsv("mcl_distances.tsv");
  ASSERT_EQ(rows.size(), 60u);
  const struct {
    const char* Rates;
    const char* Pattern;
    bool Gamma, Hetero;
  } cases[] = {{"uniform", "homo", false, false},
               {"uniform", "hetero", false, true},
               {"gamma0.5", "homo", true, false},
               {"gamma0.5", "hetero", true, true}};
  for (const auto& c : cases) {
    TDistPack pack = MakePack({gdOneNuc, gdPairwise, gdMCL}, 0.5);
    if (c.Gamma) pack.AddType(gdGamma);
    if (c.Hetero) pack.AddType(gdHetero);
    TNucDist computer;
    TPairwiseRun run;
    run.Run(computer, pack, seqs, 3);
    for (const auto& row : rows) {
      if (row.at("rates") != c.Rates || row.at("pattern") != c.Pattern) continue;
      const int i = std::stoi(row.at("first")), j = std::stoi(row.at("second"));
      const double want = std::stod(row.at("distance"));
      EXPECT_NEAR(run.D[i][j], want, 2e-6 * want) << c.Rates << " " << c.Pattern << " " << i << "," << j;
    }
  }
}

TEST(MclEstimate, TwoSequencesGiveThePairwiseTamuraNeiDistance) {
  const auto records = ReadFasta("ape_pairs.fasta");
  const auto rows = ReadTsv("ape_pair_distances.tsv");
  for (const auto& row : rows) {
    if (row.at("model") != "TN93" || (row.at("gamma") != "NA" && row.at("gamma") != "0.5")) continue;
    const int pair = std::stoi(row.at("pair"));
    const bool gamma = row.at("gamma") != "NA";
    TDistPack pack = MakePack({gdOneNuc, gdPairwise, gdMCL}, 0.5);
    if (gamma) pack.AddType(gdGamma);
    TNucDist computer;
    TPairwiseRun run;
    run.Run(computer, pack, CodeNucleotides({records[2 * (pair - 1)].second, records[2 * (pair - 1) + 1].second}));
    const double want = std::stod(row.at("distance"));
    EXPECT_NEAR(run.D[1][0], want, 1e-6 * want) << "pair " << pair << (gamma ? " gamma" : "");
  }
}

TEST(MclEstimate, BootstrapVariancesAndParameters) {
  std::vector<std::string> texts;
  for (const auto& r : ReadFasta("mcl_seqs.fasta")) texts.push_back(r.second);
  const TCodedSeqs seqs = CodeNucleotides(texts);
  TDistPack pack = MakePack({gdOneNuc, gdPairwise, gdMCL, gdBootstrapVar});
  pack.BootReps = 30;
  pack.RandSeed = 5;
  TNucDist a, b, plain;
  TPairwiseRun ra, rb, rplain;
  ra.Run(a, pack, seqs, 1);
  rb.Run(b, pack, seqs, 4);
  rplain.Run(plain, MakePack({gdOneNuc, gdPairwise, gdMCL}), seqs, 1);
  for (int i = 1; i < 6; ++i)
    for (int j = 0; j < i; ++j) {
      EXPECT_EQ(ra.D[i][j], rplain.D[i][j]);  // the estimate of the data as given
      EXPECT_EQ(ra.V[i][j], rb.V[i][j]);
      // A standard error well below the distance.
      EXPECT_GT(ra.V[i][j], 0);
      EXPECT_LT(std::sqrt(ra.V[i][j]), 0.2 * ra.D[i][j]);
    }
  // The replicates' mean rate ratios lie near the data's.
  EXPECT_NEAR(a.FSimParamMean[0], plain.FK1, 0.5);
  EXPECT_NEAR(a.FSimParamMean[1], plain.FK2, 0.5);
  EXPECT_GT(a.FSimParamVar[0], 0);
  EXPECT_NEAR(a.FSimParamMean[2], plain.FGA, 0.01);
}

TEST(MclEstimate, EdgeCases) {
  // Identical sequences with purines and pyrimidines: every distance 0.
  {
    TNucDist computer;
    TPairwiseRun run;
    run.Run(computer, MakePack({gdOneNuc, gdPairwise, gdMCL}), CodeNucleotides({"ACGTACGTTA", "ACGTACGTTA", "ACGTACGTTA"}));
    for (int i = 1; i < 3; ++i)
      for (int j = 0; j < i; ++j) EXPECT_EQ(run.D[i][j], 0.0);
    EXPECT_EQ(computer.FK1, 1.0);
    EXPECT_EQ(computer.FK2, 1.0);
  }
  // The number of compared sites instead of estimates.
  {
    TNucDist computer;
    TPairwiseRun run;
    run.Run(computer, MakePack({gdOneNuc, gdPairwise, gdMCL, gdCommonSites}),
            CodeNucleotides({"ACGT-CGTTA", "ACGTACG?TA", "AC--ACGTTA"}));
    EXPECT_EQ(run.D[1][0], 8.0);
    EXPECT_EQ(run.D[2][0], 7.0);
    EXPECT_EQ(run.D[2][1], 7.0);
  }
  // A pair without a compared site stops the estimate with 4511.
  {
    TNucDist computer;
    TPairwiseRun run;
    try {
      run.Run(computer, MakePack({gdOneNuc, gdPairwise, gdMCL}), CodeNucleotides({"ACGTA", "ACGTT", "-----"}));
      FAIL() << "no error";
    } catch (const EDistComputationError& e) {
      EXPECT_EQ(e.ErrorCode(), HC_NoCommonSites);
      EXPECT_EQ(std::string(e.what()).rfind("No common sites found for the sequence pair (3,1).", 0), 0u) << e.what();
    }
  }
  // Without transversions the ratios start at 1 and the distances stay finite.
  {
    TNucDist computer;
    TPairwiseRun run;
    run.Run(computer, MakePack({gdOneNuc, gdPairwise, gdMCL}),
            CodeNucleotides({"AAGGCCTTAGCTAGCTAGCT", "GAGGCTTTAGCTAGCTAGCT", "AAAGCCTCAGCTAGCTGGCT"}));
    for (int i = 1; i < 3; ++i)
      for (int j = 0; j < i; ++j) {
        EXPECT_GT(run.D[i][j], 0.0);
        EXPECT_TRUE(std::isfinite(run.D[i][j]));
      }
  }
}

}  // namespace
}  // namespace zova::test_distance
