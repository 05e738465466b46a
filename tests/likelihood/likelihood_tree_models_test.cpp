// The likelihood tree under the program's own model classes against
// phangorn's log likelihoods on fixed trees (tests/fixtures/likelihood/tree):
// every nucleotide case is scored by each class that can express its process
// (JC within K2 within T92 and HKY, HKY within TN93 within GTR), every
// amino-acid case by its empirical class and by the protein GTR class fed the
// same exchangeabilities, and each model also through CopyModel.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "likelihood/aa_empirical_model.h"
#include "likelihood/aa_gtr_model.h"
#include "likelihood/gtr_model.h"
#include "likelihood/hky_model.h"
#include "likelihood/jc_model.h"
#include "likelihood/k2_model.h"
#include "likelihood/likelihood_tree.h"
#include "likelihood/model_factory.h"
#include "likelihood/t92_model.h"
#include "likelihood/tn93_model.h"
#include "likelihood/tree_fixtures.h"

namespace zova::test {

namespace {

// The log likelihood of the alignment on the tree under M, and under the
// copy CopyModel makes of M (same class, same parameters).
void ExpectPhangornLnL(const TStringList& Seqs, const TTreeData& Tree, TGammaRateVariationModel& M, double Expected,
                       int32_t Threads, const std::string& What) {
  {
    TMLTree T(Seqs, Tree, M);
    T.NoOfThreads = Threads;
    T.Initialize(false, true);
    EXPECT_NEAR(static_cast<double>(T.LogLikelihood()), Expected, 1e-6 * std::fabs(Expected)) << What;
  }
  const auto Copy = CopyModel(&M);
  ASSERT_TRUE(Copy) << What;
  EXPECT_EQ(Copy->GetName(), M.GetName()) << What;
  TMLTree T(Seqs, Tree, *Copy);
  T.NoOfThreads = Threads;
  T.Initialize(false, true);
  EXPECT_NEAR(static_cast<double>(T.LogLikelihood()), Expected, 1e-6 * std::fabs(Expected)) << What << " (copy)";
}

// Gamma shape and invariant proportion as the fixture gives them, after the
// class's own start from the data.
void SetFixtureRates(TGammaRateVariationModel& M, int k, double Shape, double Inv) {
  if (k > 1) M.SetGamma(Shape);
  M.SetInvar(Inv);
}

using TRealDnaBuilder = std::function<std::unique_ptr<TGammaRateVariationModel>(const TDnaCase&, const TStringList&)>;

struct TRealDnaClass {
  const char* Name;
  std::vector<std::string> Cases;  // the fixture models the class can express
  TRealDnaBuilder Build;
};

// Fixture rates are AC AG AT CG CT GT and frequencies A C G T; the classes
// take frequencies A T C G, kappas relative to the transversion rate, and
// GTR's rates in the order AG TC AT AC TG CG.
const std::vector<TRealDnaClass>& RealDnaClasses() {
  static const std::vector<TRealDnaClass> Classes = {
      {"JC", {"JC"},
       [](const TDnaCase& c, const TStringList& Seqs) -> std::unique_ptr<TGammaRateVariationModel> {
         auto m = std::make_unique<TJCModel>(c.k > 1 ? c.Shape : 0.0, c.Inv > 0, c.k);
         m->SetParamsFromSeqs(Seqs);  // equal frequencies, kappa 1
         return m;
       }},
      {"K2", {"JC", "K80"},
       [](const TDnaCase& c, const TStringList& Seqs) -> std::unique_ptr<TGammaRateVariationModel> {
         auto m = std::make_unique<TK2Model>(c.k > 1 ? c.Shape : 0.0, c.Inv > 0, c.k);
         m->SetParamsFromSeqs(Seqs);  // equal frequencies
         m->SetParams(c.q[1] / c.q[0]);
         return m;
       }},
      {"T92", {"JC", "K80"},
       [](const TDnaCase& c, const TStringList& Seqs) -> std::unique_ptr<TGammaRateVariationModel> {
         auto m = std::make_unique<TT3Model>(c.k > 1 ? c.Shape : 0.0, c.Inv > 0, c.k);
         m->SetParamsFromSeqs(Seqs);
         m->SetFreqs(static_cast<long double>(c.bf[1] + c.bf[2]));
         m->SetParams(c.q[1] / c.q[0]);
         return m;
       }},
      {"HKY", {"JC", "K80", "HKY"},
       [](const TDnaCase& c, const TStringList& Seqs) -> std::unique_ptr<TGammaRateVariationModel> {
         auto m = std::make_unique<THKYModel>(c.k > 1 ? c.Shape : 0.0, c.Inv > 0, c.k);
         m->SetParamsFromSeqs(Seqs);
         m->SetFreqs(c.bf[0], c.bf[3], c.bf[1], c.bf[2]);
         m->SetParams(c.q[1] / c.q[0]);
         return m;
       }},
      {"TN93", {"JC", "K80", "HKY", "TrN"},
       [](const TDnaCase& c, const TStringList& Seqs) -> std::unique_ptr<TGammaRateVariationModel> {
         auto m = std::make_unique<TTN93Model>(c.k > 1 ? c.Shape : 0.0, c.Inv > 0, c.k);
         m->SetParamsFromSeqs(Seqs);
         m->SetFreqs(c.bf[0], c.bf[3], c.bf[1], c.bf[2]);
         m->SetParams(c.q[1] / c.q[0], c.q[4] / c.q[0]);
         return m;
       }},
      {"GTR", {"JC", "K80", "HKY", "TrN", "GTR"},
       [](const TDnaCase& c, const TStringList& Seqs) -> std::unique_ptr<TGammaRateVariationModel> {
         auto m = std::make_unique<TGTRModel>(c.k > 1 ? c.Shape : 0.0, c.Inv > 0, c.k);
         m->SetParamsFromSeqs(Seqs);
         m->SetFreqs(c.bf[0], c.bf[3], c.bf[1], c.bf[2]);
         m->SetParams({c.q[1], c.q[4], c.q[2], c.q[0], c.q[5], c.q[3]});
         return m;
       }},
  };
  return Classes;
}

// The cases of aa_published_lnl.txt (made by make_published_aa_fixtures.R):
// the published JTT and Dayhoff tables scored by phangorn.
std::vector<TAminoCase> ReadPublishedAminoCases() {
  std::ifstream In(TreeFixturePath("aa_published_lnl.txt"));
  std::vector<TAminoCase> Cases;
  std::string Line;
  while (std::getline(In, Line)) {
    if (Line.empty() || Line[0] == '#') continue;
    TAminoCase c;
    int F;
    std::istringstream s(Line);
    s >> c.Model >> F >> c.k >> c.Shape >> c.Inv >> c.LnL;
    c.PlusF = F != 0;
    std::getline(In, Line);
    std::istringstream b(Line);
    double x;
    while (b >> x) c.bf.push_back(x);
    Cases.push_back(c);
  }
  return Cases;
}

std::unique_ptr<TProteinMatrixModel> RealEmpiricalAminoModel(const TAminoCase& c) {
  const long double Shape = c.k > 1 ? c.Shape : 0.0;
  if (c.Model == "WAG") return std::make_unique<TWAGModel>(Shape, false, c.PlusF, c.k);
  if (c.Model == "LG") return std::make_unique<TLGModel>(Shape, false, c.PlusF, c.k);
  if (c.Model == "JTT") return std::make_unique<TJTTModel>(Shape, false, c.PlusF, c.k);
  if (c.Model == "Dayhoff") return std::make_unique<TDayhoffModel>(Shape, false, c.PlusF, c.k);
  return nullptr;
}

// An empirical class's case: +F takes the data's frequencies, which for
// chloroplast (no ambiguous residues) are phangorn's baseFreq.
void CheckRealEmpiricalAminoCase(const TAminoCase& c, const TAlignment& a, const TTreeData& Tree, int32_t Threads) {
  const std::string What = c.Model + (c.PlusF ? "+F" : "") + " k=" + std::to_string(c.k);
  auto M = RealEmpiricalAminoModel(c);
  ASSERT_TRUE(M) << What;
  M->SetParamsFromSeqs(a.Seqs);
  if (c.PlusF) {
    for (int32_t i = 0; i < 20; ++i)
      EXPECT_NEAR(static_cast<double>(M->GetFreq(i)), c.bf[static_cast<size_t>(i)], 1e-11) << What << " state " << i;
  }
  SetFixtureRates(*M, c.k, c.Shape, c.Inv);
  ExpectPhangornLnL(a.Seqs, Tree, *M, c.LnL, Threads, What);
}

}  // namespace

TEST(LikelihoodTreeRealModels, NucleotideClassesMatchPhangorn) {
  const auto Cases = ReadDnaCases();
  ASSERT_EQ(Cases.size(), 40u);
  for (const std::string Dataset : {"woodmouse", "laurasiatherian"}) {
    const TAlignment a = ReadFasta(Dataset + ".fasta");
    const auto Tree = ReadTree(Dataset + ".nwk", a.Names);
    int32_t Count = 0;
    for (const TDnaCase& c : Cases) {
      if (c.Dataset != Dataset) continue;
      for (const TRealDnaClass& Class : RealDnaClasses()) {
        bool Fits = false;
        for (const std::string& m : Class.Cases) Fits = Fits || m == c.Model;
        if (!Fits) continue;
        auto M = Class.Build(c, a.Seqs);
        SetFixtureRates(*M, c.k, c.Shape, c.Inv);
        ++Count;
        ExpectPhangornLnL(a.Seqs, *Tree, *M, c.LnL, Count % 2 ? 1 : 3,
                          Dataset + " " + c.Model + " " + c.Rates + " by " + Class.Name);
      }
    }
    // JC by 6 classes, K80 by 5, HKY by 3, TrN by 2, GTR by 1; four rate forms each.
    EXPECT_EQ(Count, 4 * (6 + 5 + 3 + 2 + 1)) << Dataset;
  }
}

// WAG and LG: phangorn's tables are the published ones, so the fixture of
// aa_lnl.txt holds. JTT and Dayhoff: phangorn's are other versions (its JTT
// is the SwissProt update, its Dayhoff differs by up to 13%), so these are
// checked against phangorn fed the published tables (aa_published_lnl.txt).
TEST(LikelihoodTreeRealModels, EmpiricalAminoAcidClassesMatchPhangorn) {
  const TAlignment a = ReadFasta("chloroplast.fasta");
  const auto Tree = ReadTree("chloroplast.nwk", a.Names);
  int32_t Threads = 0;
  int32_t Count = 0;
  for (const TAminoCase& c : ReadAminoCases()) {
    if (c.Model != "WAG" && c.Model != "LG") continue;
    ++Count;
    CheckRealEmpiricalAminoCase(c, a, *Tree, ++Threads % 2 ? 1 : 4);
  }
  for (const TAminoCase& c : ReadPublishedAminoCases()) {
    ++Count;
    CheckRealEmpiricalAminoCase(c, a, *Tree, ++Threads % 2 ? 1 : 4);
  }
  EXPECT_EQ(Count, 16);
}

// The protein GTR class given phangorn's exchangeabilities and frequencies
// of every amino-acid case.
TEST(LikelihoodTreeRealModels, ProteinGTRClassMatchesPhangorn) {
  const TAlignment a = ReadFasta("chloroplast.fasta");
  const auto Tree = ReadTree("chloroplast.nwk", a.Names);
  const auto Cases = ReadAminoCases();
  ASSERT_EQ(Cases.size(), 16u);
  int32_t Threads = 0;
  for (const TAminoCase& c : Cases) {
    TProteinGTRModel M(c.k > 1 ? c.Shape : 0.0, false, c.k);
    M.SetParamsFromSeqs(a.Seqs);
    PArrayOfExtended Freq(c.bf.begin(), c.bf.end());
    M.SetFreqs(Freq);
    // The fixture lists the pairs column by column below the diagonal.
    TProteinGTRModel::TExchangeabilities r{};
    size_t p = 0;
    for (int32_t j = 0; j < 20; ++j)
      for (int32_t i = j + 1; i < 20; ++i) r[TProteinGTRModel::PairIndex(i, j)] = c.Q[p++];
    M.SetExchangeabilities(r);
    SetFixtureRates(M, c.k, c.Shape, c.Inv);
    ExpectPhangornLnL(a.Seqs, *Tree, M, c.LnL, ++Threads % 2 ? 1 : 4,
                      "protein GTR as " + c.Model + (c.PlusF ? "+F" : "") + " k=" + std::to_string(c.k));
  }
}

}  // namespace zova::test
