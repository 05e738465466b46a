// The HKY model: closed-form transition probabilities against R's expm of the
// same rate matrix (make_expm.R), the starting kappa, kappa steps on a
// two-sequence tree, the model-fit record and the binary blocks.

#include "likelihood/hky_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "common/string_list.h"
#include "likelihood/block_bytes.h"
#include "likelihood/distance_fixtures.h"
#include "likelihood/expm_cases.h"
#include "likelihood/model_info.h"
#include "likelihood/pair_tree.h"

namespace zova {
namespace {

struct TExpmModel {
  const char* Case;
  long double A, T, C, G, Kappa;
};
constexpr TExpmModel ExpmModels[] = {{"hky", 0.1L, 0.2L, 0.3L, 0.4L, 4.0L},
                                     {"k2", 0.25L, 0.25L, 0.25L, 0.25L, 2.5L},
                                     {"f81", 0.35L, 0.15L, 0.2L, 0.3L, 1.0L}};

TEST(HKYModel, TransitionProbabilitiesEqualExpm) {
  const auto Cases = test::ReadExpmCases();
  for (const TExpmModel& e : ExpmModels) {
    const test::TExpmCase& c = Cases.at(e.Case);
    THKYModel m(0.0L, false, 1);
    m.SetFreqs(e.A, e.T, e.C, e.G);
    m.SetParams(e.Kappa);
    PMatrixOfExtended P(4);
    std::vector<double> Flat(16);
    for (const auto& [t, Want] : c.P) {
      m.ComputeProb(P, t);
      m.ComputeProbFlat(Flat.data(), t);
      for (int32_t i = 0; i < 4; ++i) {
        long double Row = 0;
        for (int32_t j = 0; j < 4; ++j) {
          EXPECT_NEAR(static_cast<double>(P[i][j]), static_cast<double>(Want[static_cast<size_t>(i * 4 + j)]), 1e-12)
              << e.Case << " t " << t << " " << i << "," << j;
          EXPECT_EQ(Flat[static_cast<size_t>(i * 4 + j)], static_cast<double>(P[i][j]));
          Row += P[i][j];
        }
        EXPECT_NEAR(static_cast<double>(Row), 1.0, 1e-18);
      }
    }
    for (const auto& [At, Want] : c.GammaP) {
      m.SetGamma(0.0L);  // one category: SetGamma does nothing; set the shape through a gamma model instead
      THKYModel g(At.first, false, 4);
      g.SetFreqs(e.A, e.T, e.C, e.G);
      g.SetParams(e.Kappa);
      g.ComputeProbWithGamma(P, At.second);
      for (int32_t k = 0; k < 16; ++k)
        EXPECT_NEAR(static_cast<double>(P[k / 4][k % 4]), static_cast<double>(Want[static_cast<size_t>(k)]), 1e-12)
            << e.Case << " gamma " << At.first << " t " << At.second;
    }
  }
}

TEST(HKYModel, FreshModelIsJukesCantor) {
  THKYModel m(0.0L, false, 1);
  PMatrixOfExtended P(4);
  m.ComputeProb(P, 0.0L);
  for (int32_t i = 0; i < 4; ++i)
    for (int32_t j = 0; j < 4; ++j) EXPECT_EQ(P[i][j], i == j ? 1.0L : 0.0L);
  m.ComputeProb(P, 0.3L);
  const long double Off = 0.25L * (1.0L - std::exp(-4.0L * 0.3L / 3.0L));
  for (int32_t i = 0; i < 4; ++i)
    for (int32_t j = 0; j < 4; ++j)
      if (i != j) {
        EXPECT_NEAR(static_cast<double>(P[i][j]), static_cast<double>(Off), 1e-18);
      }
}

TEST(HKYModel, ModelRecord) {
  THKYModel m(0.5L, true, 4);
  m.SetGamma(0.5L);
  m.SetInvar(0.1L);
  m.SetFreqs(0.1L, 0.2L, 0.3L, 0.4L);
  m.SetParams(4.0L);
  TModelInfo Info;
  m.GetInfo(&Info);
  EXPECT_EQ(Info.ModelName, "HKY+G+I");
  EXPECT_EQ(Info.FullName, "Hasegawa-Kishino-Yano (1985) model (+G+I)");
  EXPECT_EQ(Info.DataType, "DNA");
  EXPECT_EQ(Info.NoOfParams, 4);
  EXPECT_EQ(Info.Freq[2], static_cast<double>(0.3L));
  // Row A: T pi_T, C pi_C, G kappa pi_G; row G: A kappa pi_A.
  EXPECT_NEAR(Info.Matrix[0][1], 0.2, 1e-15);
  EXPECT_NEAR(Info.Matrix[0][3], 1.6, 1e-15);
  EXPECT_NEAR(Info.Matrix[3][0], 0.4, 1e-15);
  EXPECT_NEAR(Info.Matrix[2][1], 0.8, 1e-15);  // C -> T transition
  EXPECT_EQ(Info.Matrix[1][1], 0.0);
  // Ts/Tv = kappa (piA piG + piC piT) / (piT piA + piC piA + piG piT + piG piC).
  EXPECT_NEAR(Info.R, 4.0 * (0.04 + 0.06) / (0.02 + 0.03 + 0.08 + 0.12), 1e-15);
  EXPECT_EQ(m.GetName(), "HKY");
  EXPECT_EQ(m.GetDescription(), "HKY + G + I");
}

TEST(HKYModel, StartingKappa) {
  // Data simulated with purine and pyrimidine transition ratios 4 and 7.
  const test::TMCLFixture f = test::ReadMCLFixture();
  THKYModel m(0.0L, false, 4);
  m.SetParamsFromSeqs(f.Seqs);
  EXPECT_TRUE(m.ParamsInitialized());
  EXPECT_GT(m.GetKappa(), 3.0L);
  EXPECT_LT(m.GetKappa(), 9.0L);
  EXPECT_EQ(m.GetFreqA(), m.GetFreq(0));
  EXPECT_EQ(m.GetFreqG(), m.GetFreq(3));
  EXPECT_GT(m.Gamma(), 0.04L);

  // No difference at all: no transversions to scale by, kappa starts at 1.
  THKYModel Same(0.0L, false, 1);
  Same.SetParamsFromSeqs(TStringList{"ACGTACGTAC", "ACGTACGTAC", "ACGTACGTAC"});
  EXPECT_EQ(Same.GetKappa(), 1.0L);
  // Transversions only: no positive transition estimate, kappa starts at 0.
  const std::string s0 = "ACGTACGTACGTACGTACGT";
  std::string s1 = s0;
  for (size_t k : {1u, 6u, 12u, 19u}) s1[k] = "CATG"[std::string("ACGT").find(s0[k])];
  THKYModel Tv(0.0L, false, 1);
  Tv.SetParamsFromSeqs(TStringList{s0, s1, s0});
  EXPECT_EQ(Tv.GetKappa(), 0.0L);
}

// Counted over every site, low coverage included (the fourth column has a
// residue in two sequences of three), U as T, other letters nothing; with
// site weights each column counts its weight times.
TEST(HKYModel, FrequenciesCountedOverEverySite) {
  const TStringList Seqs{"AC-Tg", "AuN-G", "R?-AG"};
  THKYModel m(0.0L, false, 1);
  m.SetFreqsFromSeqs(Seqs);
  // A: 3, T/U: 2, C: 1, G: 3 of 9 residues.
  EXPECT_NEAR(static_cast<double>(m.GetFreqA()), 3.0 / 9, 1e-15);
  EXPECT_NEAR(static_cast<double>(m.GetFreqT()), 2.0 / 9, 1e-15);
  EXPECT_NEAR(static_cast<double>(m.GetFreqC()), 1.0 / 9, 1e-15);
  EXPECT_NEAR(static_cast<double>(m.GetFreqG()), 3.0 / 9, 1e-15);
  EXPECT_EQ(m.GetFreq(3), m.GetFreqG());
  PArrayOfInt W{0, 2, 0, 1, 1, 0};  // entry 0 is not a site
  m.SetBootTable(&W);
  m.SetFreqsFromSeqs(Seqs);
  // Column 1 twice (A, A), column 4 once (T, A), columns 2 and 5 left out.
  EXPECT_NEAR(static_cast<double>(m.GetFreqA()), 5.0 / 6, 1e-15);
  EXPECT_NEAR(static_cast<double>(m.GetFreqT()), 1.0 / 6, 1e-15);
  EXPECT_EQ(m.GetFreqG(), 0.0L);
  m.SetBootTable(nullptr);
}

TEST(HKYModel, KappaStepsReachTheMaximum) {
  const test::TPairFixture f = test::ReadPairFixture();
  PMatrixOfExtended N1(4);
  for (size_t k = 0; k < f.Seq1.size(); ++k)
    N1[SeqCharCode(TSeqDataType::DNA, f.Seq1[k])][SeqCharCode(TSeqDataType::DNA, f.Seq2[k])] += 1;
  // A start near the estimate from the sequences, and a start far off on
  // counts a thousand times larger: there the curvature makes the distance
  // to the maximum hundreds of standard errors, and the ratio must still move.
  for (const auto& [Scale, Start] : {std::pair{1.0L, 2.2L}, std::pair{1000.0L, 1.0L}}) {
    PMatrixOfExtended N(4);
    for (int32_t i = 0; i < 4; ++i)
      for (int32_t j = 0; j < 4; ++j) N[i][j] = N1[i][j] * Scale;
    THKYModel m(0.6L, false, 4);  // shape fixed: the scan runs over kappa only
    m.SetGamma(0.6L);
    m.SetFreqs(0.3L, 0.25L, 0.2L, 0.25L);
    m.SetParams(Start);
    test::TPairTree Tree(m, N, 0.35L);
    int32_t Last = -1;
    m.OptimizeParameters(Tree, [&](int32_t p, const std::string& Status) {
      if (Status == "Optimizing parameters") Last = p;
      return false;
    });
    EXPECT_EQ(Last, 100);
    long double Best = -1e300L;
    THKYModel Scan(0.6L, false, 4);
    Scan.Assign(m);
    test::TPairTree ScanTree(Scan, N, 0.35L);
    for (int32_t k = 0; k <= 2000; ++k) {
      Scan.SetParams(0.5L + 9.5L * k / 2000);
      ScanTree.ResetProb();
      Best = std::max(Best, ScanTree.ResetL1());
    }
    EXPECT_GE(static_cast<double>(Tree.LogLikelihood()), static_cast<double>(Best) - 1e-4 * Scale) << Scale;
    EXPECT_EQ(m.Gamma(), 0.6L);
  }

  // Kappa of 0 is left alone; only the rate parameters are optimised.
  THKYModel Zero(0.6L, false, 4);
  Zero.SetGamma(0.6L);
  Zero.SetParams(0.0L);
  test::TPairTree ZeroTree(Zero, N1, 0.35L);
  Zero.OptimizeParameters(ZeroTree, nullptr);
  EXPECT_EQ(Zero.GetKappa(), 0.0L);
}

// ---- Binary blocks ----

// Gamma block version 2 and HKY block version 1 with exact extended values:
// DeltaL 0.25, MaxIter 20, DNA, rates 0.5 and 1.5, frequencies 0.25, +I with
// 0.125, fixed shape 0.75, 123 constant sites, 5e9 samples, 77 common sites,
// kappa 3.
test::TBlockBytes Version2Block() {
  test::TBlockBytes b;
  b.I32(2).Ext(test::ExtOne, 0x3FFD).I32(20).Byte(0).I32(2);
  b.Ext(test::ExtOne, 0x3FFE).Ext(test::ExtOneHalf, 0x3FFF);
  b.I32(4);
  for (int i = 0; i < 4; ++i) b.Ext(test::ExtOne, 0x3FFD);
  b.Byte(1).Ext(test::ExtOne, 0x3FFC).Byte(1).Ext(test::ExtOneHalf, 0x3FFE);
  b.I32(123).I64(5000000000).I64(77);
  b.I32(1).Ext(test::ExtOneHalf, 0x4000);
  return b;
}

void ExpectBlockValues(const THKYModel& m) {
  EXPECT_EQ(m.DeltaL(), 0.25L);
  EXPECT_EQ(m.MaxIter(), 20);
  EXPECT_EQ(m.SeqDataType(), TSeqDataType::DNA);
  EXPECT_EQ(m.Rates(), (PArrayOfExtended{0.5L, 1.5L}));
  EXPECT_EQ(m.Freqs(), (PArrayOfExtended{0.25L, 0.25L, 0.25L, 0.25L}));
  EXPECT_TRUE(m.UseInvar());
  EXPECT_EQ(m.Invar(), 0.125L);
  EXPECT_TRUE(m.FixedGamma());
  EXPECT_EQ(m.Gamma(), 0.75L);
  EXPECT_EQ(m.NoOfConstSites(), 123);
  EXPECT_EQ(m.NoOfSamples(), 5000000000);
  EXPECT_EQ(m.NoOfCommonSites(), 77);
  EXPECT_EQ(m.GetKappa(), 3.0L);
  EXPECT_EQ(m.GetFreqA(), 0.25L);
}

TEST(HKYModel, BlockFollowsTheLayoutAndReadsBack) {
  const test::TBlockBytes Want = Version2Block();
  THKYModel m(0.0L, false, 1);
  std::istringstream In(Want.Bytes());
  ASSERT_TRUE(m.ReadFromFile(In, true));
  ExpectBlockValues(m);
  EXPECT_EQ(In.peek(), std::char_traits<char>::eof());
  std::ostringstream Out;
  m.WriteToFile(Out);
  EXPECT_EQ(Out.str(), Want.Bytes());

  // A round trip of awkward values.
  THKYModel a(0.0L, true, 4);
  a.SetParamsFromSeqs(TStringList{"ACGTACGTAACC", "ACGTTCGTAACG", "ACCTACGAAACC", "TCGTACGTAAGC"});
  a.SetParams(2.0L / 3.0L);
  std::ostringstream Out2;
  a.WriteToFile(Out2);
  THKYModel b(0.0L, false, 1);
  std::istringstream In2(Out2.str());
  ASSERT_TRUE(b.ReadFromFile(In2, true));
  EXPECT_EQ(b.GetKappa(), a.GetKappa());
  EXPECT_EQ(b.Rates(), a.Rates());
  EXPECT_EQ(b.Freqs(), a.Freqs());
  EXPECT_EQ(b.Gamma(), a.Gamma());
  EXPECT_EQ(b.Invar(), a.Invar());
}

TEST(HKYModel, Version1BlockWithDoubles) {
  // Blocks before version 2 keep the two counts in 4 bytes; files from
  // platforms where the extended type has 8 bytes store doubles.
  test::TBlockBytes b;
  b.I32(1).F64(0.25).I32(20).Byte(0).I32(2).F64(0.5).F64(1.5).I32(4);
  for (int i = 0; i < 4; ++i) b.F64(0.25);
  b.Byte(1).F64(0.125).Byte(1).F64(0.75).I32(123).I32(705032704).I32(77);
  b.I32(1).F64(3.0);
  THKYModel m(0.0L, false, 1);
  std::istringstream In(b.Bytes());
  ASSERT_TRUE(m.ReadFromFile(In, false));
  EXPECT_EQ(m.NoOfSamples(), 705032704);
  EXPECT_EQ(m.GetKappa(), 3.0L);
  EXPECT_EQ(m.Gamma(), 0.75L);
  EXPECT_EQ(In.peek(), std::char_traits<char>::eof());
}

TEST(HKYModel, DamagedBlocksLeaveTheModelUnchanged) {
  const std::string Good = Version2Block().Bytes();
  const size_t RatesAt = 4 + 10 + 4 + 1;  // the category count
  const size_t StatesAt = RatesAt + 4 + 20;
  auto WithInt = [&](size_t At, int32_t v) {
    std::string s = Good;
    for (int i = 0; i < 4; ++i) s[At + i] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
    return s;
  };
  for (const std::string& Bad :
       {Good.substr(0, Good.size() - 1), Good.substr(0, 30), WithInt(RatesAt, 0), WithInt(RatesAt, 101),
        WithInt(RatesAt, 1000000000), WithInt(StatesAt, 20), WithInt(StatesAt, -4)}) {
    THKYModel m(0.0L, false, 4);
    m.SetGamma(0.9L);
    m.SetParams(2.0L);
    const PArrayOfExtended Rates = m.Rates();
    std::istringstream In(Bad);
    EXPECT_FALSE(m.ReadFromFile(In, true));
    EXPECT_EQ(m.Gamma(), 0.9L);
    EXPECT_EQ(m.GetKappa(), 2.0L);
    EXPECT_EQ(m.Rates(), Rates);
    EXPECT_FALSE(m.UseInvar());
  }
}

}  // namespace
}  // namespace zova
