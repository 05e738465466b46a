// The amino-acid models: probabilities from the published tables against R's
// expm (default and data frequencies), pair distances against a direct
// maximisation in R, +F counting, names and records, the blocks, and the
// protein GTR model (WAG start, exchangeability steps, its block and copy).

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "common/string_list.h"
#include "likelihood/aa_empirical_model.h"
#include "likelihood/aa_gtr_model.h"
#include "likelihood/block_bytes.h"
#include "likelihood/model_checks.h"
#include "likelihood/model_distance_fixtures.h"
#include "likelihood/model_info.h"
#include "likelihood/pair_tree.h"

namespace zova {
namespace {

// Checks the amino-acid models through their common interface: probabilities, rate matrices,
// distances, frequencies, names and binary blocks. Expected values come from fixture files, closed
// forms or counts done by hand, so the tests do not lean on the code they check. A model starts
// with its default frequencies; SetFreqs or, with +F on, SetParamsFromSeqs replaces them, and the
// matrices follow from whatever is set at the time. The protein GTR model adds exchangeabilities
// of its own, which the last two tests change, copy, store and optimise.
template <class TModel>
std::unique_ptr<TGammaRateVariationModel> MakeAA(long double Alpha, const PArrayOfExtended* Freqs = nullptr) {
  auto m = std::make_unique<TModel>(Alpha, false, Freqs != nullptr, Alpha > 0 ? 4 : 1);
  if (Freqs) m->SetFreqs(*Freqs);
  return m;
}

// These sum to 1, which the mean-rate check below relies on, and none is zero. The order is the
// models' own: index 0 is A, 1 is R, 17 is W and 19 is V.
const PArrayOfExtended DataFreqs = {0.1L,  0.02L, 0.05L, 0.06L, 0.01L, 0.04L, 0.07L, 0.08L, 0.02L, 0.05L,
                                    0.11L, 0.06L, 0.02L, 0.04L, 0.05L, 0.07L, 0.05L, 0.01L, 0.03L, 0.06L};

TEST(AminoAcidModels, TransitionProbabilitiesEqualExpm) {
  const auto Cases = test::ReadExpmCases("model_expm_cases.txt");
  // Each entry holds a factory rather than a model, so that the comparison can build a fresh one
  // for the gamma shape it needs.
  struct {
    const char* Case;
    test::TMakeModel Make;
  } const Table[] = {
      {"aa_Dayhoff", [](long double a) { return MakeAA<TDayhoffModel>(a); }},
      {"aa_JTT", [](long double a) { return MakeAA<TJTTModel>(a); }},
      {"aa_mtREV24", [](long double a) { return MakeAA<TmtREV24Model>(a); }},
      {"aa_cpREV", [](long double a) { return MakeAA<TcpREVModel>(a); }},
      {"aa_rtREV", [](long double a) { return MakeAA<TrtREVModel>(a); }},
      {"aa_WAG", [](long double a) { return MakeAA<TWAGModel>(a); }},
      {"aa_LG", [](long double a) { return MakeAA<TLGModel>(a); }},
      {"aa_Poisson", [](long double a) { return MakeAA<TPoissonModel>(a); }},
      // +F: counts still divided by the published frequencies.
      {"aaF_JTT", [](long double a) { return MakeAA<TJTTModel>(a, &DataFreqs); }},
      {"aaF_LG", [](long double a) { return MakeAA<TLGModel>(a, &DataFreqs); }},
      // A new protein GTR model is the WAG model.
      {"aa_WAG", [](long double a) { return std::make_unique<TProteinGTRModel>(a, false, a > 0 ? 4 : 1); }},
  };
  for (const auto& e : Table) test::ExpectProbabilitiesEqualExpm(Cases.at(e.Case), e.Make);
}

TEST(AminoAcidModels, PoissonClosedFormAndRateMatrices) {
  TPoissonModel p(0.0L, false, false, 1);
  PMatrixOfExtended P(20), Q(20);
  p.ComputeProb(P, 0.3L);
  // With every off-diagonal rate 1/19 the decay rate is 20/19, so at length 0.3 the value is (1 -
  // exp(-0.3158)) / 20, about 0.01354.
  EXPECT_NEAR(static_cast<double>(P[0][1]), static_cast<double>((1 - std::exp(-20 * 0.3L / 19)) / 20), 1e-16);
  p.GetMatrix(Q);
  EXPECT_NEAR(static_cast<double>(Q[3][7]), 1.0 / 19, 1e-17);
  EXPECT_NEAR(static_cast<double>(Q[3][3]), -1.0, 1e-17);
  // Rows sum to 0 and the mean rate is 1 for every model at any frequencies.
  std::vector<std::unique_ptr<TProteinMatrixModel>> Models;
  Models.push_back(std::make_unique<TDayhoffModel>(0.0L, false, true, 1));
  Models.push_back(std::make_unique<TcpREVModel>(0.0L, false, false, 1));
  Models.push_back(std::make_unique<TProteinGTRModel>(0.0L, false, 1));
  for (auto& m : Models)
    for (bool Data : {false, true}) {
      // The second pass changes the frequencies of the same object, so Q has to be fetched again
      // after it.
      if (Data) m->SetFreqs(DataFreqs);
      m->GetMatrix(Q);
      long double Mean = 0;
      for (int32_t i = 0; i < 20; ++i) {
        long double Row = 0;
        for (int32_t j = 0; j < 20; ++j) Row += Q[i][j];
        EXPECT_NEAR(static_cast<double>(Row), 0.0, 1e-16);
        // The diagonal holds minus the total rate of leaving a state, hence the subtraction: 20
        // equal states with -1 on the diagonal would give 20 x 0.05 x 1 = 1.
        Mean -= m->GetFreq(i) * Q[i][i];
      }
      EXPECT_NEAR(static_cast<double>(Mean), 1.0, 1e-16) << m->GetName();
    }
}

TEST(AminoAcidModels, PairDistancesEqualDirectMaximisation) {
  const test::TModelDistanceFixture f = test::ReadModelDistanceFixture();
  const PMatrixOfExtended N = test::TModelDistanceFixture::Pairs(TSeqDataType::Protein, f.Protein[0], f.Protein[1]);
  for (const char* Name : {"wag", "wag_gamma", "jtt_gamma_invar", "lg", "poisson"}) {
    const auto& c = f.Case(Name);
    // Starts null and is dereferenced below, so a case added to the list needs its model name
    // among these four.
    std::unique_ptr<TGammaRateVariationModel> m;
    if (c.Model == "WAG") m = MakeAA<TWAGModel>(c.Alpha);
    if (c.Model == "JTT") m = MakeAA<TJTTModel>(c.Alpha);
    if (c.Model == "LG") m = MakeAA<TLGModel>(c.Alpha);
    if (c.Model == "Poisson") m = MakeAA<TPoissonModel>(c.Alpha);
    // MakeAA builds without +I, so the share of invariant sites comes in through this call.
    m->SetInvar(c.Invar);
    EXPECT_NEAR(static_cast<double>(m->ComputeDistance(N, c.Alpha > 0)), static_cast<double>(c.Distance), 1e-6) << Name;
  }
}

TEST(AminoAcidModels, FrequenciesFromTheData) {
  // No W anywhere; B, X and gaps do not count.
  const TStringList Seqs{"ARNDCQEGHILKMFPSTVYA", "ARNDCQEGHILKMFPSTVYA", "ARNDCQEGHILKMFPSTVYB",
                         "ARNDCQEGHILKMFPST-YX"};
  TWAGModel m(0.0L, false, true, 1);
  m.SetParamsFromSeqs(Seqs);
  // 77 residues: A 6, V 3; W gets the share of one, then all are renormalised.
  const long double Sum = 78;
  EXPECT_NEAR(static_cast<double>(m.GetFreq(17)), static_cast<double>(1 / Sum), 1e-17);  // W
  EXPECT_NEAR(static_cast<double>(m.GetFreq(0)), static_cast<double>(6 / Sum), 1e-16);
  EXPECT_NEAR(static_cast<double>(m.GetFreq(19)), static_cast<double>(3 / Sum), 1e-17);
  EXPECT_NEAR(static_cast<double>(std::accumulate(m.Freqs().begin(), m.Freqs().end(), 0.0L)), 1.0, 1e-17);
  // Weights: the last site counts three times, the first not at all.
  PArrayOfInt W(21, 1);
  // The table is indexed by site from 1, hence 21 entries for 20 sites: W[1] is the first column
  // and W[20] the last.
  W[1] = 0;
  W[20] = 3;
  TWAGModel w(0.0L, false, true, 1);
  // The weights have to be in place before SetParamsFromSeqs, which does the counting.
  w.SetBootTable(&W);
  w.SetParamsFromSeqs(Seqs);
  // A: 2 x 3 at site 20 only (B and X do not count); R: 4 at site 2.
  long double Total = 0;
  for (int32_t i = 0; i < 20; ++i) Total += w.GetFreq(i);
  EXPECT_NEAR(static_cast<double>(Total), 1.0, 1e-17);
  // A ratio is compared because the common divisor, W's share included, cancels out of it.
  EXPECT_NEAR(static_cast<double>(w.GetFreq(0) / w.GetFreq(1)), 6.0 / 4.0, 1e-15);  // A 6, R 4
  // Without +F the published frequencies divided by their sum: the rounded
  // lists do not sum to 1 (WAG's 0.9999999, Dayhoff's 1.0001).
  TWAGModel d(0.0L, false, false, 1);
  // The sequences are passed although +F is off, to show that they then leave the frequencies
  // alone.
  d.SetParamsFromSeqs(Seqs);
  EXPECT_EQ(d.GetFreq(0), WAGFreq[0]);
  TDayhoffModel h(0.0L, false, false, 1);
  h.SetParamsFromSeqs(Seqs);
  // 0.0871 / 1.0001 is about 0.0870913, which differs from the printed 0.0871 by far more than the
  // tolerance.
  EXPECT_NEAR(static_cast<double>(h.GetFreq(0)), 0.0871 / 1.0001, 1e-17);
}

// Every model that reads a published list has a stationary distribution
// that sums to 1, whatever the rounding of the list.
TEST(AminoAcidModels, DefaultFrequenciesOfEveryModelSumToOne) {
  // Between them the two sequences hold all twenty amino acids, V in the first and W in the
  // second, so a model that counts from the data meets no absent letter.
  const TStringList Seqs{"ARNDCQEGHILKMFPSTVYA", "ARNDCQEGHILKMFPSTWYA"};
  std::vector<std::unique_ptr<TProteinMatrixModel>> Models;
  Models.push_back(std::make_unique<TDayhoffModel>(0.0L, false, false, 1));
  Models.push_back(std::make_unique<TJTTModel>(0.0L, false, false, 1));
  Models.push_back(std::make_unique<TmtREV24Model>(0.0L, false, false, 1));
  Models.push_back(std::make_unique<TcpREVModel>(0.0L, false, false, 1));
  Models.push_back(std::make_unique<TrtREVModel>(0.0L, false, false, 1));
  Models.push_back(std::make_unique<TWAGModel>(0.0L, false, false, 1));
  Models.push_back(std::make_unique<TLGModel>(0.0L, false, false, 1));
  Models.push_back(std::make_unique<TPoissonModel>(0.0L, false, false, 1));
  Models.push_back(std::make_unique<TProteinGTRModel>(0.0L, false, 1));
  for (auto& m : Models) {
    m->SetParamsFromSeqs(Seqs);
    long double Sum = 0.0L;
    for (int32_t i = 0; i < 20; ++i) Sum += m->GetFreq(i);
    EXPECT_NEAR(static_cast<double>(Sum), 1.0, 1e-15) << m->GetName();
  }
}

TEST(AminoAcidModels, NamesAndRecords) {
  TModelInfo Info;
  TLGModel lg(0.0L, true, true, 1);
  lg.GetInfo(&Info);
  EXPECT_EQ(Info.ModelName, "LG+I+F");
  EXPECT_EQ(Info.FullName, "Le-Gascuel (2008) LG model (+Invar +Freq)");
  EXPECT_EQ(Info.DataType, "Protein");
  EXPECT_EQ(Info.NoOfParams, 0);
  EXPECT_EQ(Info.Freq[0], static_cast<double>(LGFreq[0]));  // as published
  TWAGModel wag(0.5L, false, false, 4);
  wag.GetInfo(&Info);
  EXPECT_EQ(Info.ModelName, "WAG+G");
  EXPECT_EQ(Info.FullName, "Whelan-Goldman (2001) WAG model (+G)");
  PMatrixOfExtended Q(20);
  wag.GetMatrix(Q);
  // The record stores doubles, so the long double entry is narrowed before the exact comparison.
  EXPECT_EQ(Info.Matrix[5][5], static_cast<double>(Q[5][5]));
  TJTTModel jtt(0.5L, true, true, 4);
  // The description has its own form: G comes before I, and F is joined to its plus sign, unlike
  // the short "+I+F" of the record.
  EXPECT_EQ(jtt.GetDescription(), "JTT + G + I +F");
  TProteinGTRModel gtr(0.5L, false, 4);
  gtr.GetInfo(&Info);
  // This model adds no base name to the record, so ModelName starts with the plus sign and
  // FullName with a space; GetName is where "Protein GTR" appears.
  EXPECT_EQ(Info.ModelName, "+G+F");
  EXPECT_EQ(Info.FullName, " (+Gamma +Freq)");
  EXPECT_EQ(gtr.GetName(), "Protein GTR");
  const std::pair<std::unique_ptr<TProteinMatrixModel>, const char*> Names[] = {
      {std::make_unique<TDayhoffModel>(0.0L, false, false, 1), "Dayhoff"},
      {std::make_unique<TmtREV24Model>(0.0L, false, false, 1), "mtREV24"},
      {std::make_unique<TcpREVModel>(0.0L, false, false, 1), "cpREV"},
      {std::make_unique<TrtREVModel>(0.0L, false, false, 1), "rtREV"},
      {std::make_unique<TPoissonModel>(0.0L, false, false, 1), "Poisson"}};
  for (const auto& [m, Name] : Names) EXPECT_EQ(m->GetName(), Name);
}

TEST(AminoAcidModels, BlocksRoundTripAndDamage) {
  const TStringList Seqs{"ARNDCQEGHILKMFPSTVYA", "ARNDCQEGHILKMFPSTWYA", "ARNDCQEGHILKMFPSTVYW"};
  TJTTModel a(0.0L, true, true, 4);
  a.SetParamsFromSeqs(Seqs);
  // Built with other flags and another number of rates than a, so that the round trip passes only
  // if these come from the block and not from the constructor.
  TJTTModel b(0.0L, false, false, 1);
  test::ExpectBlockRoundTrip(a, b);
  EXPECT_TRUE(b.UseFreq());
  TJTTModel c(0.9L, false, false, 4);
  test::ExpectTruncatedBlocksRefused(a, c);

  // Default frequencies as 8-byte doubles.
  TPoissonModel p(0.0L, false, false, 1);
  test::TBlockBytes d;
  // The byte turns +F on: p is built without it, and UseFreq() is expected to be true after
  // reading.
  d.I32(1).Byte(1);
  for (int i = 0; i < 20; ++i) d.F64(0.05);
  std::string Block;
  {
    // The gamma part written with doubles by hand: version 2, DeltaL, MaxIter,
    // protein, one rate, 20 frequencies, no +I, no fixed shape, counts.
    test::TBlockBytes g;
    g.I32(2).F64(1e-5).I32(20).Byte(1).I32(1).F64(1.0).I32(20);
    for (int i = 0; i < 20; ++i) g.F64(0.05);
    g.Byte(0).F64(0).Byte(0).F64(0).I32(0).I64(0).I64(0);
    // The gamma part comes first and the amino-acid part after it, the order in which the reader
    // takes them.
    Block = g.Bytes() + d.Bytes();
  }
  std::istringstream In(Block);
  ASSERT_TRUE(p.ReadFromFile(In, false));
  EXPECT_TRUE(p.UseFreq());
  // The expected value is the double 0.05 widened, not 0.05L: where long double is wider the two
  // differ, and the block holds just the double's digits.
  EXPECT_EQ(p.DefaultFreq()[7], static_cast<long double>(0.05));
}

TEST(ProteinGTRModel, KeepsItsExchangeabilitiesThroughCopyAndBlock) {
  TProteinGTRModel a(0.0L, false, 1);
  TProteinGTRModel::TExchangeabilities r = a.Exchangeabilities();
  // The order of the pair does not matter: the value set here for (17, 3) is read back below as
  // (3, 17). Both values written to r are exact in binary, so they can be compared with EXPECT_EQ
  // after a copy or a block.
  r[TProteinGTRModel::PairIndex(17, 3)] = 2.5L;
  r[0] = 0.125L;
  // r is a copy of the array, so the changes reach the model only through this call.
  a.SetExchangeabilities(r);
  TProteinGTRModel b(0.0L, false, 1);
  b.Assign(a);
  EXPECT_EQ(b.Exchangeabilities(), r);
  TProteinGTRModel c(0.0L, false, 1);
  test::ExpectBlockRoundTrip(a, c);
  EXPECT_EQ(c.Exchangeability(3, 17), 2.5L);
  TProteinGTRModel d(0.0L, false, 1);
  test::ExpectTruncatedBlocksRefused(a, d);

  // Without +F the frequencies are WAG's as printed, never zero.
  TWAGModel NoF(0.0L, false, false, 1);
  TProteinGTRModel e(0.0L, false, 1);
  // Assign takes over the source's +F setting too, so the count from sequences below leaves WAG's
  // frequencies in place even though V is rare and W occurs in just two of the three.
  e.Assign(NoF);
  EXPECT_FALSE(e.UseFreq());
  e.SetParamsFromSeqs(TStringList{"ARNDCQEGHILKMFPSTVYA", "ARNDCQEGHILKMFPSTWYA", "ARNDCQEGHILKMFPSTVYW"});
  for (int32_t i = 0; i < 20; ++i) EXPECT_EQ(e.GetFreq(i), WAGFreq[static_cast<size_t>(i)]);
  PMatrixOfExtended P(20);
  e.ComputeProb(P, 0.2L);
  EXPECT_TRUE(std::isfinite(static_cast<double>(P[0][0])));
}

TEST(ProteinGTRModel, ExchangeabilityStepsImproveTheLikelihood) {
  const test::TModelDistanceFixture f = test::ReadModelDistanceFixture();
  const PMatrixOfExtended N = test::TModelDistanceFixture::Pairs(TSeqDataType::Protein, f.Protein[0], f.Protein[1]);
  TProteinGTRModel m(0.0L, false, 1);
  m.SetMaxIter(2);
  test::TPairTree Tree(m, N, 0.32L);
  const long double Start = Tree.LogLikelihood();
  std::vector<int32_t> Reports;
  m.OptimizeParameters(Tree, [&](int32_t p, const std::string& Status) {
    // Other status texts may arrive through the same callback; only the progress of the parameter
    // steps is kept.
    if (Status == "Optimizing parameters") Reports.push_back(p);
    return false;
  });
  EXPECT_GT(Tree.LogLikelihood(), Start + 1.0L);
  // With SetMaxIter(2) the two rounds report 50 and 100, and one more 100 follows them.
  EXPECT_EQ(Reports, (std::vector<int32_t>{50, 100, 100}));
  // The steps must keep each exchangeability positive, with 1e-12 as the floor.
  for (long double r : m.Exchangeabilities()) EXPECT_GE(r, 1e-12L);
  // A new tree at the same length of 0.32 gives the same likelihood from the fitted model alone,
  // so the gain lies in the model's parameters and Tree holds no values left over from before the
  // last step.
  test::TPairTree Again(m, N, 0.32L);
  EXPECT_NEAR(static_cast<double>(Again.LogLikelihood()), static_cast<double>(Tree.LogLikelihood()), 1e-9);
}

}  // namespace
}  // namespace zova
