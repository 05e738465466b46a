// Nucleotide distances of two-sequence alignments against R's ape::dist.dna
// (fixtures made by tests/fixtures/distance/make_ape_nucleotide_fixtures.R).

#include <gtest/gtest.h>

#include <cmath>

#include "distance/nuc_dist.h"
#include "distance_test_support.h"

namespace zova::test_distance {
namespace {

// One model as the fixture labels it, with only the flags that set it apart; the flags shared by
// all models are added in the test.
struct TApeModel {
  const char* Name;
  std::vector<TDistType> Flags;
};

const std::vector<TApeModel>& ApeModels() {
  // The static vector gives every call the same object, which the search below needs because it
  // takes begin() and end() from two separate calls.
  static const std::vector<TApeModel> models = {
      {"raw", {gdPropDist}},
      {"N", {gdNoOfDiff}},
      {"TS", {gdNoOfDiff, gdNucTsOnly}},
      {"TV", {gdNoOfDiff, gdNucTvOnly}},
      {"JC69", {gdJukesCantor}},
      {"K80", {gdKimura2para}},
      {"T92", {gdTamura}},
      {"TN93", {gdTamuraNei}},
  };
  return models;
}

TEST(NucDistApe, DistancesAndVariancesEqualApe) {
  const auto records = ReadFasta("ape_pairs.fasta");
  const auto rows = ReadTsv("ape_pair_distances.tsv");
  // ASSERT rather than EXPECT, because the loop indexes records without a check: 16 records are 8
  // pairs, so pair 8 reads records 14 and 15.
  ASSERT_EQ(records.size(), 16u);
  ASSERT_EQ(rows.size(), 112u);
  int32_t compared = 0;
  for (const auto& row : rows) {
    const int pair = std::stoi(row.at("pair"));
    const std::string model = row.at("model");
    const bool gamma = row.at("gamma") != "NA";
    // The search result is dereferenced directly, so each model name in the fixture must have an
    // entry in ApeModels().
    const auto& m =
        *std::find_if(ApeModels().begin(), ApeModels().end(), [&](const TApeModel& x) { return model == x.Name; });
    std::vector<TDistType> flags = {gdOneNuc, gdPairwise, gdAnalyticalVar};
    flags.insert(flags.end(), m.Flags.begin(), m.Flags.end());
    if (gamma) flags.push_back(gdGamma);
    TDistPack pack;
    for (TDistType t : flags) pack.AddType(t);
    pack.GammaParameter = gamma ? std::stod(row.at("gamma")) : 0;
    const TCodedSeqs seqs = CodeNucleotides({records[2 * (pair - 1)].second, records[2 * (pair - 1) + 1].second});
    TNucDist computer;
    TPairwiseRun run;
    run.Run(computer, pack, seqs);
    const std::string what = model + (gamma ? " gamma " + row.at("gamma") : "") + " pair " + row.at("pair");
    // The distance is held to an absolute tolerance, the variance below to a relative one, since a
    // variance divided by the site count can be very small: p = 0.1 over 1000 sites gives 9e-5.
    EXPECT_NEAR(run.D[1][0], std::stod(row.at("distance")), 1e-8) << what;
    // ape's variance of the gamma Jukes-Cantor distance uses the exponent
    // -2/(a + 1) where the delta method gives -2(1/a + 1); that case is
    // checked against the delta method below.
    if (row.at("variance") != "NA" && !(gamma && model == "JC69")) {
      const double want = std::stod(row.at("variance"));
      EXPECT_NEAR(run.V[1][0], want, 1e-8 * want) << what << " variance";
    }
    ++compared;
  }
  EXPECT_EQ(compared, 112);
}

// Variances of the gamma distances against the delta method with numerical
// derivatives of the distance formulas (independent of the code's own
// derivatives).
TEST(NucDistApe, GammaVariancesFollowTheDeltaMethod) {
  const long double a = 0.5L, L = 1000;
  const long double P = 0.12L, Q = 0.08L, p = P + Q;
  // At p = 0.2 the base is 1 - 0.2 / 0.75 = 0.7333, its power -2 is 1.8595, and the distance is
  // 0.375 * 0.8595 = 0.3223.
  const auto jc = [&](long double x) { return 0.75L * a * (std::pow(1 - x / 0.75L, -1 / a) - 1); };
  const auto k2 = [&](long double P_, long double Q_) {
    return a / 2 * (std::pow(1 - 2 * P_ - Q_, -1 / a) + std::pow(1 - 2 * Q_, -1 / a) / 2 - 1.5L);
  };
  // The central differences are off by the order of h squared, far below the relative tolerance of
  // 1e-7 used at the end.
  const long double h = 1e-6L;
  const long double djc = (jc(p + h) - jc(p - h)) / (2 * h);
  const long double jcVar = djc * djc * p * (1 - p) / L;
  const long double dP = (k2(P + h, Q) - k2(P - h, Q)) / (2 * h);
  const long double dQ = (k2(P, Q + h) - k2(P, Q - h)) / (2 * h);
  // P and Q are shares of the same L sites, so their covariance is -PQ / L; the subtracted square
  // carries it. Here dP is about 3.18 and dQ about 2.43, which gives a variance of about 0.00136.
  const long double k2Var = (dP * dP * P + dQ * dQ * Q - (dP * P + dQ * Q) * (dP * P + dQ * Q)) / L;

  // 1000 sites: 120 transitions (A<->G), 80 transversions (A<->T), the rest identical.
  std::string s1, s2;
  // The counts must stay P * L = 120 and Q * L = 80, because the expected variances come from
  // those constants and not from the strings.
  for (int k = 0; k < 1000; ++k) {
    const char b = "ACGT"[k % 4];
    s1 += b;
    s2 += k < 120   ? (b == 'A'   ? 'G'
                       : b == 'G' ? 'A'
                       : b == 'C' ? 'T'
                                  : 'C')
          : k < 200 ? (b == 'A'   ? 'T'
                       : b == 'T' ? 'A'
                       : b == 'C' ? 'G'
                                  : 'C')
                    : b;
  }
  const TCodedSeqs seqs = CodeNucleotides({s1, s2});
  TNucDist jcComputer, k2Computer;
  TPairwiseRun jcRun, k2Run;
  // The gamma shape passed to both packs must equal a above.
  jcRun.Run(jcComputer, MakePack({gdOneNuc, gdPairwise, gdJukesCantor, gdGamma, gdAnalyticalVar}, 0.5), seqs);
  k2Run.Run(k2Computer, MakePack({gdOneNuc, gdPairwise, gdKimura2para, gdGamma, gdAnalyticalVar}, 0.5), seqs);
  EXPECT_NEAR(jcRun.V[1][0], static_cast<double>(jcVar), 1e-7 * static_cast<double>(jcVar));
  EXPECT_NEAR(k2Run.V[1][0], static_cast<double>(k2Var), 1e-7 * static_cast<double>(k2Var));
}

}  // namespace
}  // namespace zova::test_distance

namespace zova::test_distance {
namespace {

// The shipped example matrix (Private/Examples/Distance_Data.zov, written by
// ape's dist.dna through scripts/examples/make_derived_examples.R) holds the
// Kimura 2-parameter distances of the shipped woodmice (mtCDNA.zov), each
// pair over the sites both sequences have: the same numbers ours give.
TEST(NucDistApe, TheShippedDistanceExampleIsTheWoodmiceKimuraDistances) {
  const std::string examples = std::string(ZOVA_TEST_DATA_DIR) + "/../../Private/Examples/";
  std::vector<std::string> names, seqs;
  {
    std::ifstream in(examples + "mtCDNA.zov");
    std::string line;
    while (std::getline(in, line)) {
      // The file's header also begins with '#', so it is excluded by name; the remaining '#' lines
      // each hold a name and its whole sequence.
      if (line.empty() || line[0] != '#' || line.rfind("#ZOVA", 0) == 0) continue;
      std::istringstream row(line.substr(1));
      std::string name, seq;
      row >> name >> seq;
      names.push_back(name);
      seqs.push_back(seq);
    }
  }
  ASSERT_EQ(names.size(), 15u);
  std::vector<std::vector<double>> lower;
  {
    std::ifstream in(examples + "Distance_Data.zov");
    std::string line;
    bool inDistances = false;
    size_t taxon = 0;
    while (std::getline(in, line)) {
      // The taxa must come in the same order in both files, since the matrix is later compared by
      // index. EXPECT_EQ evaluates its arguments once, so taxon advances by one per name.
      if (line.rfind("#", 0) == 0 && line.rfind("#ZOVA", 0) != 0) EXPECT_EQ(line.substr(1), names[taxon++]);
      if (line == "[ distances ]") {
        inDistances = true;
        continue;
      }
      // Blank lines add no row, so lower[0] belongs to the second taxon and 15 taxa give 14 rows.
      if (!inDistances || line.empty()) continue;
      std::istringstream row(line);
      std::vector<double> values;
      for (double v; row >> v;) values.push_back(v);
      lower.push_back(values);
    }
  }
  ASSERT_EQ(lower.size(), 14u);
  TNucDist computer;
  TPairwiseRun run;
  run.Run(computer, MakePack({gdOneNuc, gdPairwise, gdKimura2para}), CodeNucleotides(seqs));
  for (size_t i = 1; i < 15; ++i) {
    // Row i - 1 holds taxon i against all earlier ones: for i = 3, lower[2] has the distances to
    // taxa 0, 1 and 2.
    ASSERT_EQ(lower[i - 1].size(), i);
    for (size_t j = 0; j < i; ++j)
      EXPECT_NEAR(run.D[static_cast<int32_t>(i)][j], lower[i - 1][j], 6e-9) << names[i] << " - " << names[j];
  }
}

}  // namespace
}  // namespace zova::test_distance
