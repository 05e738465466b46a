// The model base: site coverage, the neighbour chain, starting values from
// sequences (worked by hand below), p-distances, branch matrices and the
// invariant-proportion step.

#include "likelihood/substitution_model.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>

#include "common/errors.h"
#include "common/string_list.h"
#include "likelihood/aa_empirical_model.h"
#include "likelihood/gtr_model.h"
#include "likelihood/hky_model.h"
#include "likelihood/test_models.h"
#include "likelihood/tn93_model.h"

namespace zova {
namespace {

// Chain order 0, 1, 2, 3. Cover: sites 1-4 by all four, site 5 by three (N),
// site 6 by one; the threshold is 4, so sites 5 and 6 are not used (but
// for the frequencies).
// Site 1 AAAA is constant (4 pairs, no difference); sites 2 (CCTT), 3 (GGGC)
// and 4 (TAAA) each have 4 neighbour pairs of which 2 differ:
// p' = 2/4 * 4/3 = 2/3, d = ln 3, X = 4 ln 3, exp(-X) = 1/81.
const TStringList HandAlignment{"ACGTA-", "ACGAA-", "ATGAN-", "ATCAAG"};

TEST(SubstitutionModel, StartingValuesByHand) {
  THKYModel m(0.0L, true, 4);
  long double Sum1 = 0, Sum2 = 0;
  int64_t N1 = 0, N2 = 0;
  PArrayOfLongint3D Pairs;
  CreateArrayOfLongint3D(Pairs, 4, 4);
  m.GetParamsFromSeqs(HandAlignment, &Pairs, Sum1, Sum2, N1, N2);
  EXPECT_EQ(m.SiteCoverage(), 4);
  EXPECT_EQ(m.NoOfSites(), 6);
  EXPECT_EQ(m.NoOfSamples(), 16);
  EXPECT_EQ(m.NoOfConstSites(), 1);
  EXPECT_EQ(m.NoOfCommonSites(), 4);
  EXPECT_EQ(m.NoOfGapSites(), 0);
  EXPECT_EQ(m.SiteState(), (std::vector<int32_t>{SiteCodeOther, 0, -1, -1, -1, SiteCodeOther, SiteCodeOther}));
  // The frequencies count every residue, also those of sites 5 and 6 (the
  // likelihood takes those sites too): A 10, T 3, C 3, G 4 of 20, in the
  // order A T C G.
  EXPECT_NEAR(static_cast<double>(m.GetFreq(0)), 10.0 / 20, 1e-18);
  EXPECT_NEAR(static_cast<double>(m.GetFreq(1)), 3.0 / 20, 1e-18);
  EXPECT_NEAR(static_cast<double>(m.GetFreq(2)), 3.0 / 20, 1e-18);
  EXPECT_NEAR(static_cast<double>(m.GetFreq(3)), 4.0 / 20, 1e-18);
  EXPECT_EQ(N1, 4);
  EXPECT_EQ(N2, 1);
  const long double X = 4.0L * std::log(3.0L);
  EXPECT_NEAR(static_cast<double>(Sum1), static_cast<double>(3 * X), 1e-15);
  EXPECT_NEAR(static_cast<double>(Sum2), static_cast<double>(3 * X * X), 1e-14);
  // Invariant start: 1/6 constant fraction (of all 6 sites) - (3/81) / (4 - 1).
  EXPECT_NEAR(static_cast<double>(m.Invar()), 1.0 / 6 - (3.0 / 81) / 3, 1e-15);
  // Neighbour pairs by chain position: position 3 pairs with position 0.
  EXPECT_EQ(Pairs[0][0][0], 1);  // site 1: A then A
  EXPECT_EQ(Pairs[1][2][1], 1);  // site 2: C (position 1) then T (position 2)
  EXPECT_EQ(Pairs[3][1][2], 1);  // site 2: T (position 3) then C (position 0)
  EXPECT_EQ(Pairs[3][0][1], 1);  // site 4: A (position 3) then T (position 0)

  THKYModel NoInvar(0.0L, false, 1);
  NoInvar.GetParamsFromSeqs(HandAlignment, nullptr, Sum1, Sum2, N1, N2);
  EXPECT_EQ(NoInvar.Invar(), 0.0L);
}

TEST(SubstitutionModel, SiteWeightsCountEverywhere) {
  // Weight 3 on site 2 and 0 on site 4 equals an alignment with site 2
  // written three times and site 4 left out.
  const PArrayOfInt Weights{0, 1, 3, 1, 0, 1, 1};
  THKYModel w(0.0L, false, 1);
  w.SetBootTable(&Weights);
  long double S1 = 0, S2 = 0;
  int64_t N1 = 0, N2 = 0;
  w.GetParamsFromSeqs(HandAlignment, nullptr, S1, S2, N1, N2);
  const TStringList Expanded{"ACCCGA-", "ACCCGA-", "ATTTGN-", "ATTTCAG"};
  THKYModel e(0.0L, false, 1);
  long double E1 = 0, E2 = 0;
  int64_t M1 = 0, M2 = 0;
  e.GetParamsFromSeqs(Expanded, nullptr, E1, E2, M1, M2);
  EXPECT_EQ(w.NoOfSamples(), e.NoOfSamples());
  EXPECT_EQ(w.NoOfConstSites(), e.NoOfConstSites());
  EXPECT_EQ(w.NoOfCommonSites(), e.NoOfCommonSites());
  EXPECT_EQ(N1, M1);
  EXPECT_NEAR(static_cast<double>(S1), static_cast<double>(E1), 1e-15);
  for (int32_t i = 0; i < 4; ++i)
    EXPECT_NEAR(static_cast<double>(w.GetFreq(i)), static_cast<double>(e.GetFreq(i)), 1e-18);

  PDistanceMatrix D(4, true);
  w.ComputePDistanceMatrix(HandAlignment, D);
  // Sequences 0 and 1 differ at site 4 only, which weighs 0.
  EXPECT_EQ(D[1][0], 0.0);

  const PArrayOfInt Short{0, 1, 1};
  THKYModel s(0.0L, false, 1);
  s.SetBootTable(&Short);
  EXPECT_THROW(s.GetParamsFromSeqs(HandAlignment, nullptr, S1, S2, N1, N2), EZovaError);
}

TEST(SubstitutionModel, CoverageThreshold) {
  // Cover 4, 0, 0, 2: levels 1 and 2 are reached by 2 of 4 sites (2 x 2 >= 4;
  // the tie goes to 2), level 3 by one site only, so the threshold is 2 and
  // sites 2 and 3 are not used. Site 4 (A, -, A, -) is constant.
  THKYModel m(0.0L, false, 1);
  long double S1, S2;
  int64_t N1, N2;
  m.GetParamsFromSeqs(TStringList{"AN-A", "C-N-", "GN-A", "T-N-"}, nullptr, S1, S2, N1, N2);
  EXPECT_EQ(m.SiteCoverage(), 2);
  EXPECT_EQ(m.SiteState()[1], SiteCodeVariable);
  EXPECT_EQ(m.SiteState()[4], 0);
  EXPECT_EQ(m.NoOfConstSites(), 1);
  EXPECT_EQ(m.NoOfSamples(), 6);

  THKYModel Full(0.0L, false, 1);
  EXPECT_EQ(Full.OptimumSiteCoverage(TStringList{"ACGT", "ACGA", "TTGA"}), 3);  // no gaps: every sequence
  EXPECT_EQ(Full.EffectiveNoOfSites(TStringList{"ACGT", "ACGA", "TTGA"}), 4);   // threshold 0 before any estimate
  EXPECT_NEAR(Full.SeqCoverageRate(TStringList{"AC-T", "AC-A", "TTGA"}), (3 + 3 + 1 + 3) / 4.0 / 3.0, 1e-15);
  EXPECT_EQ(Full.OptimumSiteCoverage(TStringList{"A---", "A---"}), 0);  // fewer than half of the sites hold residues
}

TEST(SubstitutionModel, GapSitesFollowTheLastCharacterInChainOrder) {
  // Only site 1 holds residues, so the threshold is 0 and every site is used.
  // Chain order 0, 1, 2, 3. Site 2 (N, N, -, -) ends on a gap: a gap site;
  // site 3 (-, -, ?, N) ends on N: not; site 4 (all gaps) is a gap site.
  const TStringList Seqs{"AN--?", "AN--?", "A-?-?", "A-N-?"};
  THKYModel m(0.0L, false, 1);
  long double S1, S2;
  int64_t N1, N2;
  m.GetParamsFromSeqs(Seqs, nullptr, S1, S2, N1, N2);
  ASSERT_EQ(m.SiteCoverage(), 0);
  EXPECT_EQ(m.SiteState(),
            (std::vector<int32_t>{SiteCodeOther, 0, SiteCodeGap, SiteCodeOther, SiteCodeGap, SiteCodeOther}));
  EXPECT_EQ(m.NoOfGapSites(), 2);
  EXPECT_EQ(m.NoOfConstSites(), 1);
  EXPECT_EQ(m.NoOfCommonSites(), 2);  // sites 1 and 4 hold no N or ?
  EXPECT_EQ(N1, 1);
  EXPECT_EQ(N2, 1);
}

TEST(SubstitutionModel, ChainOrder) {
  THKYModel m(0.0L, false, 1);
  std::vector<int32_t> Order;
  m.SortSeqs(TStringList{"AAAAAA", "CCCCCC", "AAAAAC", "CCCCCA"}, Order);
  EXPECT_EQ(Order, (std::vector<int32_t>{0, 2, 1, 3}));
  // Gaps and "?" are skipped and case is ignored ("a-?t" is 0 from "ACGT");
  // then "TTTT" and "acgA" are both 1 from "a-?t", and the tie keeps the first.
  m.SortSeqs(TStringList{"ACGT", "TTTT", "a-?t", "acgA"}, Order);
  EXPECT_EQ(Order, (std::vector<int32_t>{0, 2, 1, 3}));
  // Long enough for whole 16-site steps, two blocks and a tail: from the
  // first, the second is 31 apart and the third 30 (its 100 gaps and its
  // lower case count nothing; counted, they would put it last); from the
  // third, the second is at most 61 apart and the fourth at least 170.
  // Then 32 sites more, two of them where the third differs (in a step of
  // 32 that the vector count takes on its own after its steps of 64): the
  // third is 32 from the first, the second nearer.
  struct TCase {
    size_t L;
    std::vector<size_t> More;  // where the third also differs
    std::vector<int32_t> Order;
  };
  for (const TCase& c : {TCase{2071, {}, {0, 2, 1, 3}}, TCase{2103, {2050, 2060}, {0, 1, 2, 3}}}) {
    std::string s0(c.L, 'A'), s1 = s0, s2(c.L, 'a'), s3 = s0;
    for (size_t k = 0; k < 31; ++k) s1[65 * k + 3] = 'C';
    for (size_t k = 0; k < 100; ++k) s2[20 * k + 5] = '-';
    for (size_t k = 0; k < 30; ++k) s2[67 * k + 10] = 'T';
    for (const size_t k : c.More) s2[k] = 'T';
    for (size_t k = 0; k < 200; ++k) s3[10 * k + 7] = 'G';
    m.SortSeqs(TStringList{s0, s1, s2, s3}, Order);
    EXPECT_EQ(Order, c.Order) << c.L;
  }
}

// Enough residues for four threads: 64 sequences from 4 ancestors, with
// copies (distance 0), gaps, N and lower case, and sites few sequences cover.
TStringList ManyResidues() {
  uint64_t x = 12345;
  auto Next = [&x] {
    x = x * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>(x >> 33);
  };
  const size_t L = 66000;
  const char* Bases = "ACGT";
  std::vector<std::string> Roots(4, std::string(L, 'A'));
  for (std::string& r : Roots)
    for (char& c : r) c = Bases[Next() % 4];
  TStringList Seqs;
  for (int32_t i = 0; i < 64; ++i) {
    std::string s = Roots[static_cast<size_t>(i % 4)];
    if (i % 9 != 5)  // every ninth from 5 on is its ancestor's copy
      for (size_t k = 0; k < L; ++k) {
        const uint32_t r = Next() % 1000;
        if (r < 60)
          s[k] = Bases[Next() % 4];
        else if (r < 64)
          s[k] = '-';
        else if (r < 66)
          s[k] = 'N';
        else if (r < 70)
          s[k] = static_cast<char>(s[k] - 'A' + 'a');
      }
    for (size_t k = 0; k < L; k += 97) s[k] = i < 60 ? '-' : s[k];  // covered by four only
    Seqs.Add(s);
  }
  return Seqs;
}

// The greedy chain by its definition: from the last in the chain, the
// nearest of the rest (the first of equals), differences counted in full
// over sites where neither has "-" or "?", case ignored.
std::vector<int32_t> ChainByDefinition(const TStringList& Seqs, const PArrayOfInt* Weights) {
  const int32_t n = Seqs.Count();
  std::vector<std::string> Norm;
  for (int32_t i = 0; i < n; ++i) {
    std::string a = Seqs[i];
    for (char& c : a) c = c == '-' || c == '?' ? '\0' : static_cast<char>(std::toupper(c));
    Norm.push_back(a);
  }
  std::vector<int64_t> D(static_cast<size_t>(n) * static_cast<size_t>(n), 0);
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = i + 1; j < n; ++j) {
      const std::string &a = Norm[static_cast<size_t>(i)], &b = Norm[static_cast<size_t>(j)];
      int64_t d = 0;
      for (size_t k = 0; k < a.size(); ++k)
        if (a[k] && b[k] && a[k] != b[k]) d += Weights ? (*Weights)[k + 1] : 1;
      D[static_cast<size_t>(i * n + j)] = D[static_cast<size_t>(j * n + i)] = d;
    }
  std::vector<int32_t> Order(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) Order[static_cast<size_t>(i)] = i;
  for (int32_t p = 0; p + 1 < n; ++p) {
    const int64_t* Row = D.data() + static_cast<size_t>(Order[static_cast<size_t>(p)]) * static_cast<size_t>(n);
    int32_t Best = p + 1;
    for (int32_t q = p + 2; q < n; ++q)
      if (Row[Order[static_cast<size_t>(q)]] < Row[Order[static_cast<size_t>(Best)]]) Best = q;
    std::swap(Order[static_cast<size_t>(p + 1)], Order[static_cast<size_t>(Best)]);
  }
  return Order;
}

TEST(SubstitutionModel, ThreadsGiveTheSameEstimate) {
  const TStringList Seqs = ManyResidues();
  PArrayOfInt Weights(Seqs[0].size() + 1, 1);
  for (size_t k = 0; k < Weights.size(); ++k) Weights[k] = static_cast<int32_t>(k % 5);  // 0 leaves a site out
  for (const bool Weighted : {false, true}) {
    struct TEstimate {
      std::vector<int32_t> Order;
      long double Sum1 = 0, Sum2 = 0, Invar = 0, Gamma = 0, Kappa = 0;
      int64_t N1 = 0, N2 = 0;
      PArrayOfLongint3D Pairs;
      std::vector<long double> Freqs;
      std::vector<int32_t> States;
      std::vector<int64_t> Counts;
      std::vector<int32_t> Cover;  // the sequences covering each site
      int32_t Coverage = 0;
    };
    auto Estimate = [&](int32_t Threads) {
      THKYModel m(0.0L, true, 4);
      if (Weighted) m.SetBootTable(&Weights);
      m.SetSetupThreads(Threads);
      TEstimate e;
      m.SortSeqs(Seqs, e.Order);
      CreateArrayOfLongint3D(e.Pairs, Seqs.Count(), 4);
      m.GetParamsFromSeqs(Seqs, &e.Pairs, e.Sum1, e.Sum2, e.N1, e.N2);
      e.Invar = m.Invar();
      e.Freqs = {m.GetFreq(0), m.GetFreq(1), m.GetFreq(2), m.GetFreq(3)};
      e.States = m.SiteState();
      e.Counts = {m.NoOfSamples(), m.NoOfCommonSites(), m.NoOfConstSites(), m.NoOfGapSites()};
      e.Cover = m.SiteCover();
      e.Coverage = m.SiteCoverage();
      if (!Weighted) {
        // The whole estimate: its gamma shape and kappa from the sums.
        THKYModel Full(0.0L, true, 4);
        Full.SetSetupThreads(Threads);
        Full.SetParamsFromSeqs(Seqs);
        e.Gamma = Full.Gamma();
        e.Kappa = Full.GetKappa();
      }
      return e;
    };
    const TEstimate One = Estimate(1);
    ASSERT_GT(One.N1, One.N2);
    EXPECT_EQ(One.Cover[1], 4);  // site 1 is a gap in all but the last four
    EXPECT_EQ(One.Cover[98], 4);
    EXPECT_EQ(One.Order, ChainByDefinition(Seqs, Weighted ? &Weights : nullptr));
    for (const int32_t Threads : Weighted ? std::vector<int32_t>{4} : std::vector<int32_t>{2, 3, 4}) {
      SCOPED_TRACE(::testing::Message() << Threads << " threads, weighted " << Weighted);
      const TEstimate Many = Estimate(Threads);
      EXPECT_EQ(Many.Order, One.Order);
      EXPECT_EQ(Many.Sum1, One.Sum1);
      EXPECT_EQ(Many.Sum2, One.Sum2);
      EXPECT_EQ(Many.N1, One.N1);
      EXPECT_EQ(Many.N2, One.N2);
      EXPECT_EQ(Many.Pairs, One.Pairs);
      EXPECT_EQ(Many.Freqs, One.Freqs);
      EXPECT_EQ(Many.States, One.States);
      EXPECT_EQ(Many.Counts, One.Counts);
      EXPECT_EQ(Many.Cover, One.Cover);
      EXPECT_EQ(Many.Coverage, One.Coverage);
      EXPECT_EQ(Many.Invar, One.Invar);
      EXPECT_EQ(Many.Gamma, One.Gamma);
      EXPECT_EQ(Many.Kappa, One.Kappa);
    }
  }
  // Amino acids: twenty states counted per thread and added up.
  TStringList Amino;
  const char* Letters = "ARNDCQEGHILKMFPSTWYV";
  for (int32_t i = 0; i < 32; ++i) {
    std::string a = Seqs[i];
    for (size_t k = 0; k < a.size(); ++k)
      if (a[k] != '-' && a[k] != 'N')
        a[k] = Letters[(static_cast<size_t>(a[k]) * 7 + k % 3 + static_cast<size_t>(i % 2)) % 20];
    Amino.Add(a);
  }
  auto AminoEstimate = [&Amino](int32_t Threads) {
    TWAGModel m(0.0L, true, true, 4);
    m.SetSetupThreads(Threads);
    long double S1 = 0, S2 = 0;
    int64_t N1 = 0, N2 = 0;
    m.GetParamsFromSeqs(Amino, nullptr, S1, S2, N1, N2);
    std::vector<long double> v{S1,
                               S2,
                               static_cast<long double>(N1),
                               static_cast<long double>(N2),
                               m.Invar(),
                               static_cast<long double>(m.NoOfSamples()),
                               static_cast<long double>(m.NoOfConstSites())};
    for (int32_t k = 0; k < 20; ++k) v.push_back(m.GetFreq(k));
    return std::make_pair(v, m.SiteState());
  };
  EXPECT_EQ(AminoEstimate(4), AminoEstimate(1));
  // A stop asked before the estimate is raised once the threads have left.
  THKYModel Stopped(0.0L, false, 1);
  Stopped.SetSetupThreads(4);
  Stopped.SetCancelled(true);
  long double S1, S2;
  int64_t N1, N2;
  EXPECT_THROW(Stopped.GetParamsFromSeqs(Seqs, nullptr, S1, S2, N1, N2), EAbort);
}

TEST(SubstitutionModel, DataWithoutAnEstimateRaise) {
  long double S1, S2;
  int64_t N1, N2;
  THKYModel NoResidue(0.0L, false, 1);
  EXPECT_THROW(NoResidue.GetParamsFromSeqs(TStringList{"NN-", "N-?", "RYN"}, nullptr, S1, S2, N1, N2), EZovaError);
  THKYModel NoSites(0.0L, false, 1);
  EXPECT_THROW(NoSites.GetParamsFromSeqs(TStringList{"", ""}, nullptr, S1, S2, N1, N2), EZovaError);
  // +I needs a site where three or more compared sequences differ (N1 > N2).
  THKYModel Invar(0.0L, true, 1);
  try {
    Invar.GetParamsFromSeqs(TStringList{"ACGT", "ACGT", "ACGT"}, nullptr, S1, S2, N1, N2);
    FAIL() << "identical sequences give no invariant estimate";
  } catch (const EZovaError& e) {
    EXPECT_NE(std::string(e.what()).find("invariant"), std::string::npos) << e.what();
  }
}

TEST(SubstitutionModel, CancelStopsTheParameterPass) {
  THKYModel m(0.0L, false, 1);
  m.SetCancelled(true);
  long double S1, S2;
  int64_t N1, N2;
  EXPECT_THROW(m.GetParamsFromSeqs(HandAlignment, nullptr, S1, S2, N1, N2), EAbort);
}

TEST(SubstitutionModel, PDistances) {
  THKYModel m(0.0L, false, 1);
  // 12 sites; U counts as T; "-" and N are not comparable.
  const TStringList Seqs{"ACGTACGTACGT", "ACGUACGAACGA", "------------", "acgtacgtNNNN"};
  PDistanceMatrix D(4, true);
  EXPECT_FALSE(m.ComputePDistanceMatrix(Seqs, D));  // sequence 2 compares nowhere, 3 at 8 sites only
  EXPECT_NEAR(D[1][0], 2.0 / 12, 1e-15);
  EXPECT_EQ(D[0][1], D[1][0]);
  EXPECT_EQ(D[2][0], -1.0);
  EXPECT_EQ(D[0][2], -1.0);
  EXPECT_EQ(D[3][0], 0.0);
  EXPECT_NEAR(D[3][1], 1.0 / 8, 1e-15);
  EXPECT_TRUE(m.ComputePDistanceMatrix(TStringList{"ACGTACGTACGT", "ACGTACGTACGA"}, D));
  PDistanceMatrix Small(1, true);
  EXPECT_THROW(m.ComputePDistanceMatrix(Seqs, Small), EZovaError);
}

TEST(SubstitutionModel, ProteinStatesFollowTheEngineOrder) {
  test::TEqualRatesProteinModel m(0.0L, false, 1);
  EXPECT_EQ(SeqCharCode(TSeqDataType::Protein, 'A'), 0);
  EXPECT_EQ(SeqCharCode(TSeqDataType::Protein, 'r'), 1);
  EXPECT_EQ(SeqCharCode(TSeqDataType::Protein, 'V'), 19);
  EXPECT_EQ(SeqCharCode(TSeqDataType::Protein, 'B'), SiteCodeOther);
  EXPECT_EQ(SeqCharCode(TSeqDataType::Protein, 'U'), SiteCodeOther);
  EXPECT_EQ(SeqCharCode(TSeqDataType::DNA, 'u'), 1);
  EXPECT_EQ(SeqCharCode(TSeqDataType::DNA, '-'), SiteCodeGap);
  long double S1, S2;
  int64_t N1, N2;
  m.GetParamsFromSeqs(TStringList{"ARNDV", "ARNDV", "RRNDY"}, nullptr, S1, S2, N1, N2);
  EXPECT_NEAR(static_cast<double>(m.GetFreq(1)), 4.0 / 15, 1e-18);   // R
  EXPECT_NEAR(static_cast<double>(m.GetFreq(18)), 1.0 / 15, 1e-18);  // Y
  EXPECT_NEAR(static_cast<double>(m.GetFreq(19)), 2.0 / 15, 1e-18);  // V
}

// The likelihood tree's matrices (in double, from each model's own route)
// are the model's extended matrices for the category's distance, to double
// rounding (entries near GTR's floor of 1.4e-14 may be cut in one and not
// the other), for counts of categories that fill the vector kernels' steps
// of four and that leave a short last step.
TEST(SubstitutionModel, BranchMatricesPerCategory) {
  struct TCase {
    const char* Name;
    std::unique_ptr<TGammaRateVariationModel> M;
  };
  for (const int32_t R : {1, 3, 4, 6}) {
    auto Hky = std::make_unique<THKYModel>(0.5L, true, R);
    Hky->SetFreqs(0.1L, 0.2L, 0.3L, 0.4L);
    Hky->SetParams(3.0L);
    auto Tn = std::make_unique<TTN93Model>(0.5L, true, R);
    Tn->SetFreqs(0.1L, 0.2L, 0.3L, 0.4L);
    Tn->SetParams(3.0L, 6.0L);
    auto Gtr = std::make_unique<TGTRModel>(0.5L, true, R);
    Gtr->SetFreqs(0.1L, 0.2L, 0.3L, 0.4L);
    Gtr->SetParams({1.5L, 4.0L, 0.5L, 0.7L, 3.0L, 1.0L});
    auto Wag = std::make_unique<TWAGModel>(0.5L, true, false, R);
    TCase Cases[] = {
        {"HKY", std::move(Hky)}, {"TN93", std::move(Tn)}, {"GTR", std::move(Gtr)}, {"WAG", std::move(Wag)}};
    for (TCase& c : Cases) {
      SCOPED_TRACE(fmt::format("{}, {} categories", c.Name, R));
      TGammaRateVariationModel& m = *c.M;
      m.SetGamma(0.5L);
      m.SetInvar(0.2L);
      const int32_t S = m.NoOfStates();
      std::vector<double> Prob(static_cast<size_t>(R * S * S));
      for (long double b : {1e-6L, 0.3L, 4.0L}) {
        m.ComputeProbOfNode(Prob, b);
        PMatrixOfExtended P(S);
        for (int32_t k = 0; k < R; ++k) {
          m.ComputeProb(P, b * m.GetRate(k) / (1.0L - 0.2L));
          for (int32_t i = 0; i < S; ++i)
            for (int32_t j = 0; j < S; ++j)
              EXPECT_NEAR(Prob[static_cast<size_t>((k * S + i) * S + j)], static_cast<double>(P[i][j]), 2e-14)
                  << b << " " << k << " " << i << " " << j;
        }
      }
      EXPECT_EQ(m.GetRate(-1), 0.0L);
      EXPECT_EQ(m.GetRate(R), 0.0L);
      std::vector<double> TooSmall(static_cast<size_t>(R * S * S - 1));
      EXPECT_THROW(m.ComputeProbOfNode(TooSmall, 0.1L), EZovaError);
    }
  }
}

}  // namespace
}  // namespace zova
