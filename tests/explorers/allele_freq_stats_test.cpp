// The allele-frequency explorer's data, grid, statistics and reports. The
// statistics are checked against tests/fixtures/explorers/allele_freq_stats.tsv,
// made by make_allele_freq_stats.R beside it (genetics::HWE.chisq,
// adegenet::Hs and the published estimators of Nei and Chesser).

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "data/otu_info.h"
#include "explorers/allelefreq/allele_freq_explorer.h"

namespace zova {
namespace {

// Empty fields between tabs are kept, so column numbers hold, but an empty field at the end of a
// line is dropped: "a\t\tb" gives three fields and "a\t" one. An empty line gives none, which
// ReadFixture skips.
std::vector<std::string> SplitTabs(const std::string& Line) {
  std::vector<std::string> out;
  std::stringstream s(Line);
  for (std::string item; std::getline(s, item, '\t');) out.push_back(item);
  return out;
}

// The fixture's lines by kind ("geno", "hw", ...), each split at tabs.
std::multimap<std::string, std::vector<std::string>> ReadFixture() {
  std::ifstream in(std::string(ZOVA_TEST_DATA_DIR) + "/explorers/allele_freq_stats.tsv");
  // EXPECT rather than ASSERT, because ASSERT needs a function that returns void. Without the file
  // the map comes back empty.
  EXPECT_TRUE(in.good()) << "missing fixture allele_freq_stats.tsv";
  std::multimap<std::string, std::vector<std::string>> lines;
  for (std::string line; std::getline(in, line);) {
    auto fields = SplitTabs(line);
    // The kind stays in as field 0, so data columns count from 1. Lines of one kind keep their
    // file order in the multimap, which FixtureExplorer needs to group them by locus.
    if (!fields.empty()) lines.emplace(fields[0], fields);
  }
  return lines;
}

// NA becomes NaN, which EXPECT_NEAR never accepts; other text that is no number makes std::stod
// throw.
double Num(const std::string& Text) { return Text == "NA" ? NAN : std::stod(Text); }

// Populations and loci built in code; the populations outlive the explorer.
struct TAlleleData {
  std::vector<std::unique_ptr<TOtuInfo>> Pops;
  std::vector<std::unique_ptr<TLocusInfo>> Loci;
  // Runs parallel to Loci: Records[l][p] is locus l in population p. The order of calls fills it:
  // AddPops, then for each locus AddLocus followed by one AddFreqs or AddGenotypeCounts per
  // population, in the order of the names.
  std::vector<TAlleleFreqPopRecords> Records;

  void AddPops(const std::vector<std::string>& Names) {
    for (const std::string& name : Names) {
      Pops.push_back(std::make_unique<TOtuInfo>());
      Pops.back()->SetName(name);
      Pops.back()->IsUsed = true;
    }
  }
  TLocusInfo& AddLocus(const std::string& Name, int32_t Alleles) {
    Loci.push_back(std::make_unique<TLocusInfo>());
    Loci.back()->Name = Name;
    for (int32_t a = 0; a < Alleles; ++a) Loci.back()->AddAlleleName("a" + std::to_string(a + 1));
    // Added together with the locus, so Records.back() in the two methods below belongs to the
    // newest locus; without a locus there is no back() to use.
    Records.emplace_back();
    return *Loci.back();
  }
  // Allele frequencies of the next population at the last locus.
  void AddFreqs(double N, std::vector<double> Freqs) {
    auto r = std::make_unique<TLocusPopFreqInfo>();
    r->NoOfAlleles = static_cast<int32_t>(Freqs.size());
    r->NChr = N;
    r->Freqs = std::move(Freqs);
    Records.back().push_back(std::move(r));
  }
  // Genotype counts (lower triangle by rows) as the reader leaves them:
  // frequencies, with the number of individuals as the sample size.
  void AddGenotypeCounts(int32_t K, const std::vector<double>& Counts) {
    auto r = std::make_unique<TLocusPopFreqInfo>();
    r->NoOfAlleles = K;
    r->FreqMatrix = TDistanceMatrix(K, false);
    double n = 0;
    // The total divides each count and becomes the sample size, so it has to be above zero.
    for (double c : Counts) n += c;
    size_t i = 0;
    // Walks the cells (0,0), (1,0), (1,1), (2,0) and so on. Counts 25, 50, 25 for two alleles
    // become 0.25, 0.5 and 0.25; too few counts make at() throw. Only the lower triangle is
    // written.
    for (int32_t j = 0; j < K; ++j)
      for (int32_t l = 0; l <= j; ++l) r->FreqMatrix[j][l] = Counts.at(i++) / n;
    r->NChr = n;
    Records.back().push_back(std::move(r));
  }
  std::unique_ptr<TAlleleFreqExplorerState> Explorer(bool Genotypes) {
    auto e = std::make_unique<TAlleleFreqExplorerState>();
    std::vector<TOtuInfo*> pops;
    for (auto& p : Pops) pops.push_back(p.get());
    // Loci and records are moved out, so build an explorer only once from one TAlleleData and
    // change them before this call. The populations go in as plain pointers and stay owned here.
    e->SetData(Genotypes, '?', pops, std::move(Loci), std::move(Records));
    e->Initialize();
    return e;
  }
};

int32_t IndexOf(const std::vector<std::string>& Names, const std::string& Name) {
  for (size_t i = 0; i < Names.size(); ++i)
    if (Names[i] == Name) return static_cast<int32_t>(i);
  return -1;
}

// The fixture's genotype data (Genotypes) or allele-frequency data.
std::unique_ptr<TAlleleFreqExplorerState> FixtureExplorer(const std::multimap<std::string, std::vector<std::string>>& F,
                                                          bool Genotypes, TAlleleData& Data) {
  Data.AddPops({"P1", "P2", "P3"});
  std::string current;
  const std::string kind = Genotypes ? "geno" : "freq";
  auto [from, to] = F.equal_range(kind);
  // Records are matched to populations by position alone: the population named in a line is not
  // read, so the lines of a locus must stand together and in the order P1, P2, P3.
  for (auto it = from; it != to; ++it) {
    const auto& f = it->second;
    if (f[1] != current) {
      current = f[1];
      int32_t k = 0;
      if (Genotypes) {
        // Three leading fields come before the cells. The loop looks for the smallest k whose
        // triangle k(k+1)/2 holds them: 3 cells give k = 2, 6 cells give k = 3.
        const size_t cells = f.size() - 3;
        while (static_cast<size_t>(k * (k + 1) / 2) < cells) ++k;
      } else {
        // These lines have a fourth leading field, the sample size, before one frequency per
        // allele.
        k = static_cast<int32_t>(f.size()) - 4;
      }
      Data.AddLocus(current, k);
    }
    const int32_t k = Data.Loci.back()->GetNoOfAlleles();
    if (Genotypes) {
      std::vector<double> counts;
      for (size_t i = 3; i < f.size(); ++i) counts.push_back(Num(f[i]));
      Data.AddGenotypeCounts(k, counts);
    } else {
      std::vector<double> freqs;
      for (size_t i = 4; i < f.size(); ++i) freqs.push_back(Num(f[i]));
      Data.AddFreqs(Num(f[3]), freqs);
    }
  }
  return Data.Explorer(Genotypes);
}

// An unknown name fails the test but still returns an index, so that the caller can go on; the
// result then describes locus 0.
int32_t LocusIndex(const TAlleleFreqExplorerState& E, const std::string& Name) {
  for (int32_t l = 0; l < E.NoOfLoci(); ++l)
    if (E.Locus(l).Name == Name) return l;
  ADD_FAILURE() << "no locus " << Name;
  return 0;
}

// An absolute bound for values reached by plain arithmetic, near rounding error; the chi-square
// and the p-value get wider ones of their own.
constexpr double Tol = 1e-12;

TEST(AlleleFreqStats, WithinPopulationsEqualGeneticsAndAdegenet) {
  const auto fixture = ReadFixture();
  TAlleleData data;
  auto e = FixtureExplorer(fixture, true, data);
  const std::vector<std::string> pops{"P1", "P2", "P3"};
  int32_t checked = 0;
  auto [from, to] = fixture.equal_range("hw");
  for (auto it = from; it != to; ++it) {
    const auto& f = it->second;
    SCOPED_TRACE(f[1] + " " + f[2]);
    const int32_t locus = LocusIndex(*e, f[1]);
    const int32_t pop = IndexOf(pops, f[2]);
    EXPECT_NEAR(e->GetSampleSize(locus, pop), Num(f[3]), Tol);
    // The allele frequencies come from the genotypes alone.
    const TOneLocusOnePopAttr a = e->GetOneLocusOnePopAttr(locus, pop, true);
    EXPECT_NEAR(a.Ho, Num(f[4]), Tol);
    EXPECT_NEAR(a.He, Num(f[5]), Tol);
    // F is not compared with a fixture column but with the explorer's own He and Ho, which the two
    // lines before have tied to the fixture.
    EXPECT_NEAR(a.F, (a.He - a.Ho) / a.He, Tol);
    EXPECT_NEAR(a.ChiSquare, Num(f[6]), 1e-10);
    EXPECT_EQ(a.Df, static_cast<int32_t>(Num(f[7])));
    // The program's incomplete gamma function converges to 3e-7 (relative);
    // a p-value of 1 is shown as 0.999999999.
    EXPECT_NEAR(a.P, std::min(Num(f[8]), 0.999999999), 1e-6 * Num(f[8]));
    ++checked;
  }
  // Without this count a fixture with no "hw" lines would pass, since the loop would have nothing
  // to compare.
  EXPECT_EQ(checked, 12);
}

TEST(AlleleFreqStats, AmongPopulationsEqualNeiAndChesser) {
  const auto fixture = ReadFixture();
  for (bool genotypes : {true, false}) {
    SCOPED_TRACE(genotypes ? "genotype data" : "allele-frequency data");
    TAlleleData data;
    auto e = FixtureExplorer(fixture, genotypes, data);
    int32_t checked = 0;
    auto [from, to] = fixture.equal_range(genotypes ? "nc" : "ncA");
    for (auto it = from; it != to; ++it) {
      const auto& f = it->second;
      SCOPED_TRACE(f[1]);
      const TOneLocusMultiPopAttr a = e->GetOneLocusMultiPopAttr(LocusIndex(*e, f[1]));
      EXPECT_NEAR(a.NBar, Num(f[2]), Tol);
      if (genotypes) {
        EXPECT_NEAR(a.Ho, Num(f[3]), Tol);
        EXPECT_NEAR(a.Fis, Num(f[6]), Tol);
        EXPECT_NEAR(a.Fit, Num(f[7]), Tol);
      } else {
        // Allele frequencies say nothing about how often heterozygotes were seen, so Ho and the
        // two indices that rest on it are reported as -1.
        EXPECT_EQ(a.Ho, -1);
        EXPECT_EQ(a.Fis, -1);
        EXPECT_EQ(a.Fit, -1);
      }
      EXPECT_NEAR(a.Hs, Num(f[4]), Tol);
      EXPECT_NEAR(a.Ht, Num(f[5]), Tol);
      EXPECT_NEAR(a.Fst, Num(f[8]), Tol);
      EXPECT_NEAR(a.Dst, Num(f[9]), Tol);
      ++checked;
    }
    // L4 of the allele-frequency data has a missing population: complete deletion drops it.
    EXPECT_EQ(checked, genotypes ? 4 : 3);
    EXPECT_EQ(e->NoOfCompDelLoci(), checked);

    const auto& ml = fixture.find(genotypes ? "ml" : "mlA")->second;
    const TMultiLocusMultiPopAttr m = e->GetMultiLocusMultiPopAttr();
    EXPECT_EQ(m.NoOfLoci, checked);
    EXPECT_NEAR(m.Hs, Num(ml[1]), Tol);
    EXPECT_NEAR(m.Ht, Num(ml[2]), Tol);
    EXPECT_NEAR(m.Dst, Num(ml[3]), Tol);
    EXPECT_NEAR(m.Gst, Num(ml[4]), Tol);
    EXPECT_NEAR(m.Dm, Num(ml[5]), Tol);
  }
}

TEST(AlleleFreqStats, ExpectedHeterozygosityOfAlleleFrequenciesEqualsAdegenet) {
  const auto fixture = ReadFixture();
  TAlleleData data;
  auto e = FixtureExplorer(fixture, false, data);
  const std::vector<std::string> pops{"P1", "P2", "P3"};
  auto [from, to] = fixture.equal_range("he");
  int32_t checked = 0;
  for (auto it = from; it != to; ++it, ++checked)
    EXPECT_NEAR(e->GetOneLocusOnePopAttr(LocusIndex(*e, it->second[1]), IndexOf(pops, it->second[2]), true).He,
                Num(it->second[3]), Tol);
  EXPECT_EQ(checked, 11);
  // The record with missing data has -1 everywhere.
  const TOneLocusOnePopAttr missing = e->GetOneLocusOnePopAttr(LocusIndex(*e, "L4"), 1, true);
  EXPECT_EQ(missing.Ho, -1);
  EXPECT_EQ(missing.He, -1);
  EXPECT_EQ(missing.F, -1);
  EXPECT_EQ(missing.P, -1);
}

// Two alleles at p = 0.5 in Hardy-Weinberg proportions, 100 sampled: Ho = He
// = 0.5, F = 0, X2 = 0 with one degree of freedom, Q(0.5, 0) = 1 shown as 1.0000.
TEST(AlleleFreqStats, TheWithinPopulationReportOfAPopulationInEquilibrium) {
  TAlleleData data;
  data.AddPops({"Pop"});
  data.AddLocus("Loc", 2);
  data.AddGenotypeCounts(2, {25, 50, 25});
  data.Records.back().back()->NChr = 100;
  auto e = data.Explorer(true);
  const TOneLocusOnePopAttr a = e->GetOneLocusOnePopAttr(0, 0, true);
  EXPECT_DOUBLE_EQ(a.Ho, 0.5);
  EXPECT_DOUBLE_EQ(a.He, 0.5);
  EXPECT_DOUBLE_EQ(a.F, 0);
  EXPECT_DOUBLE_EQ(a.ChiSquare, 0);
  // With k alleles the test has k(k-1)/2 degrees of freedom, so two alleles leave one.
  EXPECT_EQ(a.Df, 1);
  EXPECT_DOUBLE_EQ(a.P, 0.999999999);
  TOneLocusOnePopChoices all;
  all.AlleleFreq = true;
  EXPECT_EQ(e->OneLocusOnePopReport(all),
            (std::vector<std::string>{"Locus: Loc NAlleles = 2", "Pop ho      he      F       ChiSqrP a1      a2      ",
                                      " Pop  0.5000  0.5000  0.0000  1.0000   0.500  0.500 "}));
}

// Two populations fixed for different alleles, one sampled gene each: no
// correction applies (n = 1), JS = 1, JT = 0.5, Hs = 0, Ht = 0.5, Fst = D'st = 1.
TEST(AlleleFreqStats, TwoPopulationsFixedForDifferentAlleles) {
  TAlleleData data;
  data.AddPops({"A", "B"});
  data.AddLocus("Loc", 2);
  data.AddFreqs(1, {1, 0});
  data.AddFreqs(1, {0, 1});
  auto e = data.Explorer(false);
  const TOneLocusMultiPopAttr a = e->GetOneLocusMultiPopAttr(0);
  EXPECT_DOUBLE_EQ(a.NBar, 1);
  EXPECT_DOUBLE_EQ(a.Hs, 0);
  EXPECT_DOUBLE_EQ(a.Ht, 0.5);
  EXPECT_DOUBLE_EQ(a.Fst, 1);
  // The difference Ht - Hs is scaled by s/(s-1) for s populations: 0.5 * 2 / 1 = 1.
  EXPECT_DOUBLE_EQ(a.Dst, 1);
  EXPECT_EQ(a.Fis, -1);
}

// The reports' layout with the cases that have no number: a record with
// missing data, a population with one allele left (no test), no sample size.
TEST(AlleleFreqStats, ReportsShowMissingValuesAndWhatCannotBeComputed) {
  TAlleleData data;
  data.AddPops({"North", "South"});
  data.AddLocus("Adh", 2);
  data.AddGenotypeCounts(2, {9, 6, 1});   // p = (0.75, 0.25), 16 individuals
  data.AddGenotypeCounts(2, {10, 0, 0});  // a2 absent: no test
  data.AddLocus("Pgm", 2);
  // North has p = (2*4 + 4) / 20 = 0.6, so He = 0.48 against Ho = 0.4 and F = 0.08 / 0.48 =
  // 0.1667. The chi-square is 10 * F^2 = 0.278, which gives the 0.5982 in the report.
  data.AddGenotypeCounts(2, {4, 4, 2});
  data.AddGenotypeCounts(2, {3, 5, 2});
  // One negative cell makes the whole record missing: South shows -1 throughout, and the locus
  // drops out of the comparison among populations.
  data.Records.back().back()->FreqMatrix[1][0] = -1;  // a missing genotype frequency
  auto e = data.Explorer(true);
  EXPECT_EQ(e->NoOfCompDelLoci(), 1);

  TOneLocusOnePopChoices choices;
  // Adds the Avg lines, which average the populations that have data: (0.75 + 1) / 2 = 0.875 for
  // a1 of Adh, but 0.600 for Pgm, from North alone.
  choices.MeanAlleleFreq = true;
  const auto within = e->OneLocusOnePopReport(choices);
  const std::vector<std::string> expected{"Locus: Adh NAlleles = 2",
                                          "Pop   ho      he      F       ChiSqrP a1      a2      ",
                                          " North  0.3750  0.3750  0.0000  1.0000   0.750  0.250 ",
                                          " South  0.0000  0.0000  -1.0000     n/a   1.000  0.000 ",
                                          " Avg                                     0.875  0.125 ",
                                          "Locus: Pgm NAlleles = 2",
                                          "Pop   ho      he      F       ChiSqrP a1      a2      ",
                                          " North  0.4000  0.4800  0.1667  0.5982   0.600  0.400 ",
                                          " South  -1.0000  -1.0000  -1.0000  -1.0000  -1.000 -1.000 ",
                                          " Avg                                     0.600  0.400 "};
  EXPECT_EQ(within, expected);

  // Among populations: Adh only (Pgm has missing data). Hs and Ht by hand:
  // n = 2 / (1/16 + 1/10) = 12.3077, JS = (0.75^2 + 1 + 0.25^2) / 2 = 0.8125,
  // JT = 0.875^2 + 0.125^2 = 0.78125, Ho = 1 - (0.625 + 1) / 2 = 0.1875.
  const double n = 2 / (1.0 / 16 + 1.0 / 10);
  // Both corrected values come out slightly above the raw 0.1875 and 0.21875: hs = 0.1958 and ht =
  // 0.2229.
  const double hs = (1 - 0.8125 - 0.1875 / (2 * n)) * n / (n - 1);
  const double ht = 1 - 0.78125 + (hs - 0.1875 / 2) / (n * 2);
  const TOneLocusMultiPopAttr a = e->GetOneLocusMultiPopAttr(0);
  EXPECT_NEAR(a.Hs, hs, 1e-15);
  EXPECT_NEAR(a.Ht, ht, 1e-15);
  const auto among = e->OneLocusMultiPopReport(TOneLocusMultiPopChoices{});
  ASSERT_EQ(among.size(), 2u);
  EXPECT_EQ(among[0], "Locus Alleles   Ho     Hs     Ht     Fis    Fit    Fst   d'st Mean N");
  // The expected numbers are formatted with StatToStrWidth, so this line tests which value stands
  // in which column and how wide it is, not the rounding.
  EXPECT_EQ(among[1], "Adh         2 " + StatToStrWidth(0.1875, 6, 4) + " " + StatToStrWidth(hs, 6, 4) + " " +
                          StatToStrWidth(ht, 6, 4) + " " + StatToStrWidth(1 - 0.1875 / hs, 6, 4) + " " +
                          StatToStrWidth(1 - 0.1875 / ht, 6, 4) + " " + StatToStrWidth(1 - hs / ht, 6, 4) + " " +
                          StatToStrWidth((ht - hs) * 2, 6, 4) + " 12.3");
  // Only Adh is complete in both populations, and one locus is too few for the multi-locus
  // statistics.
  EXPECT_EQ(e->MultiLocusMultiPopRefusal(), MsgTooFewLociAfterCompleteDeletion);
}

TEST(AlleleFreqStats, TheSummaryReportNamesWhatItUsedAndSaysNaForDivisionsByZero) {
  TAlleleData data;
  data.AddPops({"A", "B", "C"});
  for (const char* name : {"L1", "L2", "L3"}) {
    data.AddLocus(name, 2);
    data.AddFreqs(1, {1, 0});
    data.AddFreqs(1, {1, 0});
    data.AddFreqs(1, {0.5, 0.5});
  }
  // Unticked before Explorer is called, as the loci move away there. L2 and C then leave the
  // counts at 2 out of 3; C would also have made Ht positive with its two alleles.
  data.Loci[1]->IsUsed = false;
  data.Pops[2]->IsUsed = false;
  auto e = data.Explorer(false);
  // Both used populations are fixed for a1: Ht = 0, so Gst is 0 / 0.
  const auto report = e->MultiLocusMultiPopReport(TMultiLocusMultiPopChoices{});
  EXPECT_EQ(report, (std::vector<std::string>{"No. of Loci: 2 out of 3", "Loci used", "1.  L1", "2.  L3",
                                              "No. of Pops: 2 out of 3", "Populations used", "1.  A", "2.  B", "",
                                              "Results", " Hs  : 0.00000", " Ht  : 0.00000", " Dst : 0.00000",
                                              " Gst :     n/a", " Dm  : 0.00000"}));
  // Rows 2 and 3 show A and B; with B unticked, A is the last used population.
  std::string message;
  EXPECT_TRUE(e->TogglePopulation(3, message));
  EXPECT_FALSE(e->TogglePopulation(2, message));
  EXPECT_EQ(message, MsgCannotUnselectAllPops);
  // With A alone, the number of populations less one is zero, and Dm divides by it.
  EXPECT_EQ(e->MultiLocusMultiPopReport(TMultiLocusMultiPopChoices{}).back(), " Dm  :     n/a");
}

TEST(AlleleFreqStats, TheGridShowsFrequenciesPValuesAndUsedPopulations) {
  TAlleleData data;
  data.AddPops({"Alpha", "Beta", "Gamma"});
  data.AddLocus("Clones", 3);
  data.AddFreqs(1, {0.125, 0, -1});
  data.AddFreqs(1, {12.5, 0.5, 0.25});
  data.AddFreqs(1, {0.3, 0.3, 0.4});
  data.Records[0][0]->PValues = {"0.99", "0.50", "na"};
  data.Records[0][1]->PValues = {"0.96"};  // shorter than the alleles
  data.AddLocus("Single", 1);
  for (int i = 0; i < 3; ++i) data.AddFreqs(1, {1});
  auto e = data.Explorer(false);

  // Two heading rows plus three populations, and one name column plus 3 + 1 alleles. CellLook
  // takes the column first, then the row.
  EXPECT_EQ(e->RowCount(), 5);
  EXPECT_EQ(e->ColCount(), 5);
  EXPECT_EQ(e->CellLook(0, 0).Text, "Locus->  ");
  EXPECT_EQ(e->CellLook(0, 1).Text, "Allele->  ");
  EXPECT_EQ(e->CellLook(0, 3).Text, "Beta");
  EXPECT_TRUE(e->CellLook(0, 3).Checked);
  EXPECT_EQ(e->CellLook(2, 0).Text, "Clones");
  EXPECT_EQ(e->CellLook(4, 0).Text, "Single");
  EXPECT_EQ(e->CellLook(2, 1).Text, "a2");

  struct TFreqCase {
    int32_t Col, Row;
    std::string Lead, Text;
    bool Red, Grey;
  };
  // A zero frequency is greyed, and a negative one shows the '?' given to SetData in red. 12.5
  // does not fit the five characters of the other cells, so its first digit goes into Lead and
  // "2.500" stays as the text.
  for (const TFreqCase& c : std::vector<TFreqCase>{{1, 2, "", "0.125", false, false},
                                                   {2, 2, "", "0.000", false, true},
                                                   {3, 2, "", "?", true, false},
                                                   {1, 3, "1", "2.500", false, false}}) {
    const TAlleleFreqCell cell = e->CellLook(c.Col, c.Row);
    EXPECT_EQ(cell.Lead, c.Lead) << c.Col << "," << c.Row;
    EXPECT_EQ(cell.Text, c.Text) << c.Col << "," << c.Row;
    EXPECT_EQ(cell.Red, c.Red);
    EXPECT_EQ(cell.GreyText, c.Grey);
  }

  e->SetDisplayPValues(true);
  // 0.99 and 0.96 turn green and 0.50 does not, so the limit lies between 0.50 and 0.96; "na" is
  // greyed.
  EXPECT_TRUE(e->CellLook(1, 2).GreenBackground);
  EXPECT_FALSE(e->CellLook(2, 2).GreenBackground);
  EXPECT_TRUE(e->CellLook(3, 2).GreyText);
  EXPECT_TRUE(e->CellLook(1, 3).GreenBackground);
  // Beyond the record's p-values, and for records without any, the cell is empty.
  EXPECT_EQ(e->CellLook(2, 3).Text, "");
  EXPECT_EQ(e->CellLook(1, 4).Text, "");

  // Unticking a population; with only the used ones shown its row goes at once.
  std::string message;
  ASSERT_TRUE(e->TogglePopulation(3, message));
  EXPECT_EQ(e->NoOfUsedPops(), 2);
  e->SetShowSelectedPopsOnly(true);
  EXPECT_EQ(e->RowCount(), 4);
  // Row numbers refer to the rows on show: with Beta hidden, row 3 is Gamma, so the next
  // TogglePopulation(3) unticks Gamma and not Beta.
  EXPECT_EQ(e->CellLook(0, 3).Text, "Gamma");
  ASSERT_TRUE(e->TogglePopulation(3, message));
  EXPECT_EQ(e->RowCount(), 3);
  EXPECT_FALSE(e->TogglePopulation(2, message));
  EXPECT_EQ(message, MsgCannotUnselectAllPops);
  EXPECT_EQ(e->NoOfUsedPops(), 1);
  EXPECT_EQ(e->OneLocusMultiPopRefusal(), MsgTooFewPopulations);
}

TEST(AlleleFreqStats, EnablingFollowsThePopulationsAndLoci) {
  struct TCase {
    int32_t Pops, Loci;
    bool ShowSelected, OneLocusMulti, MultiLocus;
  };
  // Comparing populations takes at least two of them, and the multi-locus statistics also take two
  // loci. The report within populations works from one of each.
  for (const TCase& c : std::vector<TCase>{{1, 1, false, false, false},
                                           {2, 1, true, true, false},
                                           {1, 2, false, false, false},
                                           {3, 2, true, true, true}}) {
    TAlleleData data;
    std::vector<std::string> names;
    for (int32_t p = 0; p < c.Pops; ++p) names.push_back("P" + std::to_string(p));
    data.AddPops(names);
    for (int32_t l = 0; l < c.Loci; ++l) {
      data.AddLocus("L" + std::to_string(l), 2);
      for (int32_t p = 0; p < c.Pops; ++p) data.AddFreqs(10, {0.5, 0.5});
    }
    auto e = data.Explorer(false);
    const TAlleleFreqEnabling en = e->Enabling();
    EXPECT_EQ(en.ShowSelectedPops, c.ShowSelected) << c.Pops << " pops, " << c.Loci << " loci";
    EXPECT_EQ(en.OneLocusMultiPop, c.OneLocusMulti);
    EXPECT_EQ(en.MultiLocusMultiPop, c.MultiLocus);
    EXPECT_TRUE(en.OneLocusOnePop);
  }
}

TEST(AlleleFreqStats, MismatchedDataAreRefusedWhole) {
  struct TCase {
    const char* Name;
    std::function<void(TAlleleData&)> Spoil;
    const char* Message;
  };
  const std::vector<TCase> cases{
      {"record count", [](TAlleleData& d) { d.Records[0].pop_back(); },
       "Locus L has records of 1 populations instead of 2"},
      {"allele count", [](TAlleleData& d) { d.Records[0][1]->Freqs.push_back(0); },
       "The record of locus L in population Q does not hold 2 alleles"},
      {"no record", [](TAlleleData& d) { d.Records[0][0].reset(); }, "Locus L has no record for population P"},
      {"loci and records", [](TAlleleData& d) { d.Records.emplace_back(); },
       "The allele-frequency data name 1 loci but hold frequencies of 2"}};
  for (const TCase& c : cases) {
    TAlleleData data;
    data.AddPops({"P", "Q"});
    data.AddLocus("L", 2);
    data.AddFreqs(4, {0.5, 0.5});
    data.AddFreqs(4, {0.25, 0.75});
    // Spoils one thing in data that would otherwise be accepted, so each message can only come
    // from that change. It has to happen before Explorer moves the data.
    c.Spoil(data);
    std::string message;
    try {
      // When nothing is thrown, message stays empty and the comparison below fails.
      data.Explorer(false);
    } catch (const std::exception& e) {
      message = e.what();
    }
    EXPECT_EQ(message, c.Message) << c.Name;
  }
}

}  // namespace
}  // namespace zova
