// Data of two bases with ambiguity letters (A/G, C/T, A/C and G/T with R, Y
// or N, and the codes that name the absent bases), the reports' shapes (four
// taxa of purines with a Y, 18 x 5 of A/C with an R, 24 x 3 of C/T with three
// Y) and a taxon of three known letters, under every nucleotide model, plain,
// +I, +G4 and +I+G4. A model under which a letter allows only bases of
// frequency 0 is refused, naming the letters and the bases, before any
// likelihood; every other fit is a true log likelihood (the plain pruning of
// reference_pruning.h at the fitted lengths and parameters, no penalty in
// it), keeps its branches within the bound, is the same on 1 to 8 threads,
// and reaches IQ-TREE 2's optimum (ambiguity_iqtree.txt, made by
// tests/fixtures/likelihood/ambiguity/make_ambiguity_fixtures.py with the
// same frequencies).

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/errors.h"
#include "common/string_list.h"
#include "likelihood/gtr_model.h"
#include "likelihood/hky_model.h"
#include "likelihood/jc_model.h"
#include "likelihood/k2_model.h"
#include "likelihood/likelihood_tree.h"
#include "likelihood/reference_pruning.h"
#include "likelihood/substitution_model.h"
#include "likelihood/t92_model.h"
#include "likelihood/tn93_model.h"
#include "likelihood/tree_fixtures.h"
#include "trees/tree_data.h"

namespace zova::test::ambiguity {
namespace {

// The longest branch IQ-TREE 2 gives by default, the fit's bound too.
constexpr double PeersLongestBranch = 10.0;

struct TRow {
  std::string Set, Model;
  std::string Outcome;  // "refused", "n/a" or IQ-TREE's log likelihood
  double Longest = 0;   // IQ-TREE's longest branch
};

std::vector<TRow> Rows() {
  std::vector<TRow> Out;
  ForEachFixtureRow("../ambiguity/ambiguity_iqtree.txt", [&](std::istringstream& s) {
    TRow r;
    s >> r.Set >> r.Model >> r.Outcome >> r.Longest;
    Out.push_back(r);
  });
  return Out;
}

// "HKY+I+G4" into the model's class name and its rate options.
std::unique_ptr<TGammaRateVariationModel> MakeModel(const std::string& Name) {
  const bool Invar = Name.find("+I") != std::string::npos;
  const int32_t Rates = Name.find("+G4") != std::string::npos ? 4 : 1;
  const std::string Base = Name.substr(0, Name.find('+'));
  if (Base == "JC") return std::make_unique<TJCModel>(0.0L, Invar, Rates);
  if (Base == "K2") return std::make_unique<TK2Model>(0.0L, Invar, Rates);
  if (Base == "T92") return std::make_unique<TT3Model>(0.0L, Invar, Rates);
  if (Base == "HKY") return std::make_unique<THKYModel>(0.0L, Invar, Rates);
  if (Base == "TN93") return std::make_unique<TTN93Model>(0.0L, Invar, Rates);
  return std::make_unique<TGTRModel>(0.0L, Invar, Rates);
}

// The plain pruning's model from the engine's parameters as fitted.
TRefModel RefOf(const TGammaRateVariationModel& M) {
  std::array<long double, 4> Pi{};
  for (int32_t k = 0; k < 4; ++k) Pi[static_cast<size_t>(k)] = M.GetFreq(k);
  TRefModel R;
  if (const auto* Gtr = dynamic_cast<const TGTRModel*>(&M))
    R = RefGTR(Pi, Gtr->GetParams());
  else if (const auto* Tn = dynamic_cast<const TTN93Model*>(&M))
    R = RefTamuraNei(Pi, Tn->GetKappaR(), Tn->GetKappaY());
  else
    R = RefTamuraNei(Pi, dynamic_cast<const THKYModel&>(M).GetKappa(), dynamic_cast<const THKYModel&>(M).GetKappa());
  R.Rates.clear();
  for (int32_t c = 0; c < M.NoOfRates(); ++c) R.Rates.push_back(M.GetRate(c));
  R.Invar = M.UseInvar() ? M.Invar() : 0.0L;
  return R;
}

struct TFit {
  bool Refused = false;
  std::string Message;
  long double LnL = 0;
  std::unique_ptr<TTreeData> Tree;
  std::unique_ptr<TGammaRateVariationModel> Model;
};

TFit Fit(const TAlignment& Data, const TTreeData& Start, const std::string& Model, int32_t Threads) {
  TFit F;
  F.Model = MakeModel(Model);
  try {
    TMLTree T(Data.Seqs, Start, *F.Model);
    T.NoOfThreads = Threads;
    T.Initialize(true, true);
    T.Optimize(nullptr, "", false);
    F.LnL = T.LogLikelihood();
    F.Tree = std::make_unique<TTreeData>(T.NoOfSeqs, true, true, false);
    T.GetTreeData(*F.Tree);
  } catch (const EModelNotApplicable& e) {
    F.Refused = true;
    F.Message = e.what();
  }
  return F;
}

// The letters a refusal names on each set of two bases: a Y where there is
// no C or T, an R where there is no A or G.
std::string RefusedLetter(const std::string& Set) {
  return Set.find("ag") != std::string::npos ? "Y (C or T) at" : "R (A or G) at";
}
std::string RefusedBases(const std::string& Set) {
  return Set.find("ag") != std::string::npos ? "gives C and T the frequency 0" : "gives A and G the frequency 0";
}

TEST(AmbiguityFits, RefuseImpossibleSitesAndFitTheRestTruly) {
  const std::vector<TRow> Table = Rows();
  ASSERT_EQ(Table.size(), 16u * 24u);
  std::string Loaded;
  TAlignment Data;
  std::unique_ptr<TTreeData> Start;
  int32_t Case = 0;
  for (const TRow& r : Table) {
    SCOPED_TRACE(r.Set + " " + r.Model);
    if (r.Set != Loaded) {
      Data = ReadFasta("../ambiguity/" + r.Set + ".fasta");
      Start = ReadTree("../ambiguity/" + r.Set + ".nwk", Data.Names);
      Loaded = r.Set;
    }
    // Every case on one thread and on one of 2 to 8, in turn.
    const int32_t Threads = 2 + Case++ % 7;
    const TFit One = Fit(Data, *Start, r.Model, 1);
    if (r.Outcome == "refused") {
      ASSERT_TRUE(One.Refused) << "fitted at " << static_cast<double>(One.LnL);
      EXPECT_NE(One.Message.find(RefusedLetter(r.Set)), std::string::npos) << One.Message;
      EXPECT_NE(One.Message.find(RefusedBases(r.Set)), std::string::npos) << One.Message;
      continue;
    }
    ASSERT_FALSE(One.Refused) << One.Message;
    const double LnL = static_cast<double>(One.LnL);
    ASSERT_TRUE(std::isfinite(LnL) && LnL < 0) << LnL;
    double Longest = 0;
    for (int32_t v = 0; v < 2 * One.Tree->NoOfOTUs() - 2; ++v) Longest = std::max(Longest, One.Tree->GetBLen(v));
    EXPECT_LE(Longest, PeersLongestBranch);
    // The number told is the likelihood of the data at what was fitted.
    const long double Ref = RefLogLikelihood(Data.Seqs, *One.Tree, RefOf(*One.Model));
    EXPECT_NEAR(LnL, static_cast<double>(Ref), 1e-8 * std::fabs(LnL));
    const TFit Many = Fit(Data, *Start, r.Model, Threads);
    ASSERT_FALSE(Many.Refused) << Many.Message;
    EXPECT_NEAR(static_cast<double>(Many.LnL), LnL, 1e-9 * std::fabs(LnL)) << Threads << " threads";
    if (r.Outcome == "n/a") continue;
    // At least IQ-TREE's optimum with the same frequencies (printed to 4
    // decimals). Above it where IQ-TREE's bounds stop it first (a ratio of
    // rates at 100, where the data show no transversion): the pruning above
    // says the number is still the data's likelihood.
    const double Peer = std::stod(r.Outcome);
    EXPECT_GE(LnL, Peer - 1e-3);
    // A branch the likelihood would lengthen without end stops at the bound, as IQ-TREE's does.
    if (r.Longest >= 9.999) {
      EXPECT_NEAR(Longest, r.Longest, 1e-3);
    }
  }
}

}  // namespace
}  // namespace zova::test::ambiguity
