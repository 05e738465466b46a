// Maximum-likelihood amino-acid distances of two-sequence alignments against
// phangorn::dist.ml (fixtures made by
// tests/fixtures/distance/make_phangorn_amino_fixtures.R).

#include <gtest/gtest.h>

#include <cmath>

#include "distance/amino_dist.h"
#include "distance_test_support.h"

namespace zova::test_distance {
namespace {

struct TAminoModelCase {
  const char* PhangornName;
  TDistType Model, WithDataFreqs;
  // Relative agreement the tables allow (see the comment at each).
  double Tolerance;
};

// WAG, LG, rtREV and cpREV are the same published tables in both programs:
// they agree to the precision of phangorn's optimiser (about 2e-6). Our
// Dayhoff and JTT tables are the published accepted-mutation counts with
// 4-decimal frequencies; phangorn's DCMut versions are the same counts with
// 6-decimal frequencies, and agree to 2e-5 (Dayhoff) and 7e-5 (JTT). Its plain
// Dayhoff and JTT are other estimates (the fixture keeps them for reference).
// Our mtREV24 integers are 10 x the source rates rounded, phangorn's the
// source rates (agreement 4e-5).
const TAminoModelCase Cases[] = {
    {"Dayhoff_DCMut", gdDayhoff, gdDayhoffPi, 5e-5}, {"JTT_DCMut", gdJones, gdJonesPi, 1e-4},
    {"WAG", gdWAG, gdWAGPi, 5e-6},                   {"LG", gdLG, gdLGPi, 5e-6},
    {"RtREV", gdRtRev, gdRtRevPi, 5e-6},             {"mtREV24", gdMtRev24, gdMtRev24Pi, 1e-4},
    {"cpREV", gdCpRev, gdCpRevPi, 5e-6},
};

TEST(AminoDistPhangorn, EmpiricalModelDistancesEqualPhangorn) {
  const auto records = ReadFasta("phangorn_aa_pairs.fasta");
  const auto rows = ReadTsv("phangorn_aa_distances.tsv");
  ASSERT_EQ(records.size(), 10u);
  int32_t compared = 0;
  for (const auto& row : rows) {
    const auto it = std::find_if(std::begin(Cases), std::end(Cases),
                                 [&](const TAminoModelCase& c) { return row.at("model") == c.PhangornName; });
    if (it == std::end(Cases)) continue;
    const bool dataFreqs = row.at("freqs") == "data";
    const int pair = std::stoi(row.at("pair"));
    const TCodedSeqs seqs = CodeAminoAcids({records[2 * (pair - 1)].second, records[2 * (pair - 1) + 1].second});
    TAminoDist computer;
    TPairwiseRun run;
    run.Run(computer, MakePack({gdAmino, gdPairwise, dataFreqs ? it->WithDataFreqs : it->Model}), seqs);
    const double want = std::stod(row.at("distance"));
    EXPECT_NEAR(run.D[1][0], want, it->Tolerance * want)
        << row.at("model") << " " << row.at("freqs") << " pair " << pair;
    ++compared;
  }
  EXPECT_EQ(compared, 5 * 7 * 2);
}

}  // namespace
}  // namespace zova::test_distance
