// Codon distances and the codon-based Fisher test against reference values
// (fixtures made by tests/fixtures/distance/make_codon_fixtures.py,
// make_yn00_degeneracy_fixtures.py and make_fisher_fixtures.R): PAML's yn00
// for the Li-Wu-Luo and Pamilo-Bianchi-Li methods, its counts per degeneracy
// class, the Nei-Gojobori definitions with changes to stop codons left out
// (yn00 and Biopython count sites otherwise) and R's fisher.test.

#include <gtest/gtest.h>

#include <map>

#include "common/genetic_codes.h"
#include "distance/syn_nonsyn_dist.h"
#include "distance_test_support.h"

namespace zova::test_distance {
namespace {

PDistanceMatrix CodonMatrix(const TCodedSeqs& Seqs, std::initializer_list<TDistType> Flags) {
  TDistPack pack = MakePack({gdSynNonSyn, gdPairwise});
  for (TDistType t : Flags) pack.AddType(t);
  TSynNonsynDist computer;
  computer.SetCodeTable(GetStandardGeneticCode());
  computer.FRaiseOnInvalidDist = false;
  TPairwiseRun run;
  run.Run(computer, pack, Seqs, 2);
  return std::move(run.D);
}

TCodedSeqs CodonFixture(const std::string& Name) {
  std::vector<std::string> texts;
  for (const auto& r : ReadFasta(Name)) texts.push_back(r.second);
  return CodeCodons(texts);
}

TEST(SynNonsynReference, DegeneracyMethodsEqualYn00) {
  const auto records = ReadFasta("codon_yn00_pairs.fasta");
  ASSERT_EQ(records.size(), 20u);
  const auto rows = ReadTsv("codon_yn00.tsv");
  const struct {
    const char* Name;
    TDistType Method;
  } methods[] = {{"LWL85", gdLWL}, {"LPB93", gdPBL}};
  int32_t compared = 0;
  for (const auto& m : methods)
    for (const auto& row : rows) {
      if (row.at("method") != m.Name) continue;
      const int k = std::stoi(row.at("pair"));
      const TCodedSeqs seqs = CodeCodons({records[2 * (k - 1)].second, records[2 * (k - 1) + 1].second});
      const PDistanceMatrix dS = CodonMatrix(seqs, {m.Method, gdSynOnly});
      const PDistanceMatrix dN = CodonMatrix(seqs, {m.Method, gdNonsynOnly});
      // Half a unit of yn00's fourth decimal.
      EXPECT_NEAR(dS[1][0], std::stod(row.at("dS")), 5.01e-5) << m.Name << " dS pair " << k;
      EXPECT_NEAR(dN[1][0], std::stod(row.at("dN")), 5.01e-5) << m.Name << " dN pair " << k;
      ++compared;
    }
  EXPECT_EQ(compared, 20);
}

// Every pair of PAML's two examples, and 30 pairs that hold every pair of
// different sense codons once, against yn00's counts per degeneracy class
// (codon_yn00_degeneracy.tsv, made by make_yn00_degeneracy_fixtures.py). The
// 0- and 4-fold sites and distances are yn00's; so are dS and dN wherever no
// codon differs at a position of complex degeneracy (first position of Arg
// CGN/AGR, third of Ile), at any number of differing positions. At complex
// positions we file changes by their effect, synonymous with the twofold
// transitions and nonsynonymous with the transversions, where yn00 files them
// by transition and transversion: there the fixture holds yn00's counts with
// its twofold class so re-filed.
TEST(SynNonsynReference, DegeneracyClassesEqualYn00) {
  std::map<std::string, std::vector<std::string>> texts;
  for (const auto& [set, file] :
       {std::pair{"abglobin", "codon_abglobin.fasta"}, std::pair{"lysozyme", "codon_lysozyme.fasta"},
        std::pair{"allpairs", "codon_yn00_allpairs.fasta"}})
    for (const auto& r : ReadFasta(file)) texts[set].push_back(r.second);
  const auto rows = ReadTsv("codon_yn00_degeneracy.tsv");
  ASSERT_EQ(rows.size(), 10u + 21u + 30u);
  int32_t withoutComplex = 0;
  for (const auto& row : rows) {
    const auto& set = texts.at(row.at("dataset"));
    const TCodedSeqs seqs = CodeCodons({set.at(std::stoul(row.at("first"))), set.at(std::stoul(row.at("second")))});
    const std::string where = row.at("dataset") + " " + row.at("first") + "," + row.at("second");
    const auto value = [&](std::initializer_list<TDistType> Flags) { return CodonMatrix(seqs, Flags)[1][0]; };
    const auto num = [&](const char* Column) { return std::stod(row.at(Column)); };
    EXPECT_EQ(value({gdLWL, gdNoOf0FoldSites}), num("L0")) << where;
    EXPECT_EQ(value({gdPBL, gdNoOf4FoldSites}), num("L4")) << where;
    EXPECT_NEAR(value({gdLWL, gdNonsyn0Fold}), num("K0"), 1e-12) << where;
    EXPECT_NEAR(value({gdPBL, gdSyn4Fold}), num("K4"), 1e-12) << where;
    const double lwlS = value({gdLWL, gdSynOnly}), lwlN = value({gdLWL, gdNonsynOnly});
    const double pblS = value({gdPBL, gdSynOnly}), pblN = value({gdPBL, gdNonsynOnly});
    EXPECT_NEAR(lwlS, num("LWL_dS"), 1e-12) << where;
    EXPECT_NEAR(lwlN, num("LWL_dN"), 1e-12) << where;
    EXPECT_NEAR(pblS, num("PBL_dS"), 1e-12) << where;
    EXPECT_NEAR(pblN, num("PBL_dN"), 1e-12) << where;
    if (row.at("complex") != "0") continue;
    // Half a unit of yn00's fourth decimal.
    EXPECT_NEAR(lwlS, num("LWL85_dS"), 5.01e-5) << where;
    EXPECT_NEAR(lwlN, num("LWL85_dN"), 5.01e-5) << where;
    EXPECT_NEAR(pblS, num("LPB93_dS"), 5.01e-5) << where;
    EXPECT_NEAR(pblN, num("LPB93_dN"), 5.01e-5) << where;
    ++withoutComplex;
  }
  EXPECT_EQ(withoutComplex, 3 + 5 + 4);
}

TEST(SynNonsynReference, NeiGojoboriSitesDifferencesAndDistancesEqualTheDefinitions) {
  const auto rows = ReadTsv("codon_ng86.tsv");
  ASSERT_EQ(rows.size(), 31u);
  for (const char* dataset : {"abglobin", "lysozyme"}) {
    const TCodedSeqs seqs = CodonFixture(std::string("codon_") + dataset + ".fasta");
    const PDistanceMatrix S = CodonMatrix(seqs, {gdNeiGojobori, gdJukesCantor, gdNoOfSynSites});
    const PDistanceMatrix N = CodonMatrix(seqs, {gdNeiGojobori, gdJukesCantor, gdNoOfNonsynSites});
    const PDistanceMatrix Sd = CodonMatrix(seqs, {gdNeiGojobori, gdNoOfDiff, gdSynOnly});
    const PDistanceMatrix Nd = CodonMatrix(seqs, {gdNeiGojobori, gdNoOfDiff, gdNonsynOnly});
    const PDistanceMatrix dS = CodonMatrix(seqs, {gdNeiGojobori, gdJukesCantor, gdSynOnly});
    const PDistanceMatrix dN = CodonMatrix(seqs, {gdNeiGojobori, gdJukesCantor, gdNonsynOnly});
    for (const auto& row : rows) {
      if (row.at("dataset") != dataset) continue;
      const int i = std::stoi(row.at("first")), j = std::stoi(row.at("second"));
      const std::string where = std::string(dataset) + " " + row.at("first") + "," + row.at("second");
      EXPECT_NEAR(S[i][j], std::stod(row.at("S")), 1e-9) << where;
      EXPECT_NEAR(N[i][j], std::stod(row.at("N")), 1e-9) << where;
      EXPECT_NEAR(Sd[i][j], std::stod(row.at("Sd")), 1e-9) << where;
      EXPECT_NEAR(Nd[i][j], std::stod(row.at("Nd")), 1e-9) << where;
      EXPECT_NEAR(dS[i][j], std::stod(row.at("dS")), 1e-12) << where;
      EXPECT_NEAR(dN[i][j], std::stod(row.at("dN")), 1e-12) << where;
    }
  }
}

TEST(SynNonsynReference, FisherExactTestEqualsR) {
  const TCodedSeqs seqs = CodonFixture("codon_lysozyme.fasta");
  const PDistanceMatrix p = CodonMatrix(seqs, {gdNeiGojobori, gdPropDist, gdExactTest});
  const auto rows = ReadTsv("codon_fisher.tsv");
  ASSERT_EQ(rows.size(), 7u);
  std::vector<std::pair<int, int>> tested;
  for (const auto& row : rows) {
    const int i = std::stoi(row.at("first")), j = std::stoi(row.at("second"));
    EXPECT_NEAR(p[i][j], std::stod(row.at("p")), 1e-10) << i << "," << j;
    tested.emplace_back(i, j);
  }
  // Pairs whose synonymous proportion is the larger get probability 1.
  const auto ng = ReadTsv("codon_ng86.tsv");
  for (const auto& row : ng) {
    if (row.at("dataset") != "lysozyme") continue;
    const int i = std::stoi(row.at("first")), j = std::stoi(row.at("second"));
    if (std::find(tested.begin(), tested.end(), std::make_pair(i, j)) == tested.end()) {
      EXPECT_EQ(p[i][j], 1.0) << i << "," << j;
    }
  }
}

}  // namespace
}  // namespace zova::test_distance
