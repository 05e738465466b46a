// The likelihood tree's fit: optimised branch lengths and parameters against
// IQ-TREE 2 on fixed topologies, threads, cancellation and the guarded steps.

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "common/errors.h"
#include "likelihood/aa_empirical_model.h"
#include "likelihood/gtr_model.h"
#include "likelihood/hky_model.h"
#include "likelihood/jc_model.h"
#include "likelihood/k2_model.h"
#include "likelihood/likelihood_tree.h"
#include "likelihood/tn93_model.h"
#include "likelihood/tree_fixtures.h"

namespace zova::test {

namespace {

struct TFitCase {
  std::string Dataset, Model;
  double LnL;
};

std::vector<TFitCase> ReadFitCases() {
  std::ifstream In(TreeFixturePath("iqtree_fits.txt"));
  std::vector<TFitCase> Cases;
  std::string Line;
  while (std::getline(In, Line)) {
    if (Line.empty() || Line[0] == '#') continue;
    std::istringstream s(Line);
    TFitCase c;
    s >> c.Dataset >> c.Model >> c.LnL;
    Cases.push_back(c);
  }
  return Cases;
}

struct TFitted {
  TAlignment Data;
  std::unique_ptr<TTreeData> Tree;
  std::unique_ptr<TGammaRateVariationModel> Model;
  std::unique_ptr<TMLTree> T;
};

// Base counts over every site, as IQ-TREE takes its empirical frequencies
// (the models' estimate leaves out sites of low coverage; HKY counts them
// all in SetFreqsFromSeqs).
// Returned in the classes' order A T C G.
std::array<double, 4> CountedFreqs(const TStringList& Seqs) {
  double n[4] = {0, 0, 0, 0};
  for (const std::string& s : Seqs)
    for (char c : s) {
      const size_t k = std::string("ATCG").find(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
      if (k != std::string::npos) ++n[k];
    }
  const double t = n[0] + n[1] + n[2] + n[3];
  return {n[0] / t, n[1] / t, n[2] / t, n[3] / t};
}

// The program's class for an IQ-TREE model name, started from the data: the
// nucleotide classes with IQ-TREE's counted frequencies, the protein classes
// with their own table's frequencies or (+F) the data's.
std::unique_ptr<TGammaRateVariationModel> FitModel(const std::string& Name, const TStringList& Seqs) {
  const bool Invar = Name.find("+I") != std::string::npos;
  const int32_t k = Name.find("+G4") != std::string::npos ? 4 : 1;
  const std::string Base = Name.substr(0, Name.find('+'));
  const bool PlusF = Name.find("+F") != std::string::npos;
  std::unique_ptr<TGammaRateVariationModel> M;
  if (Base == "WAG") M = std::make_unique<TWAGModel>(0.0, Invar, PlusF, k);
  if (Base == "LG") M = std::make_unique<TLGModel>(0.0, Invar, PlusF, k);
  if (M) {
    M->SetParamsFromSeqs(Seqs);
    return M;
  }
  if (Base == "JC" || Base == "K2P") {
    // Equal frequencies: nothing to count.
    if (Base == "JC")
      M = std::make_unique<TJCModel>(0.0, Invar, k);
    else
      M = std::make_unique<TK2Model>(0.0, Invar, k);
    M->SetParamsFromSeqs(Seqs);
    return M;
  }
  const std::array<double, 4> f = CountedFreqs(Seqs);
  if (Base == "HKY") {
    auto m = std::make_unique<THKYModel>(0.0, Invar, k);
    m->SetParamsFromSeqs(Seqs);
    m->SetFreqsFromSeqs(Seqs);
    M = std::move(m);
  } else if (Base == "TN") {
    auto m = std::make_unique<TTN93Model>(0.0, Invar, k);
    m->SetParamsFromSeqs(Seqs);
    m->SetFreqs(f[0], f[1], f[2], f[3]);
    M = std::move(m);
  } else if (Base == "GTR") {
    auto m = std::make_unique<TGTRModel>(0.0, Invar, k);
    m->SetParamsFromSeqs(Seqs);
    m->SetFreqs(f[0], f[1], f[2], f[3]);
    M = std::move(m);
  }
  return M;
}

TFitted Build(const std::string& Dataset, const std::string& ModelName, int32_t Threads) {
  TFitted f;
  f.Data = ReadFasta(Dataset + ".fasta");
  f.Tree = ReadTree(Dataset + ".nwk", f.Data.Names);
  f.Model = FitModel(ModelName, f.Data.Seqs);
  if (!f.Model) throw std::runtime_error("no class for " + ModelName);
  f.T = std::make_unique<TMLTree>(f.Data.Seqs, *f.Tree, *f.Model);
  f.T->NoOfThreads = Threads;
  f.T->Initialize(true, true);
  return f;
}

TFitted Build(const std::string& Dataset, bool Gamma, bool Invar, int32_t Threads) {
  return Build(Dataset, std::string("HKY") + (Invar ? "+I" : "") + (Gamma ? "+G4" : ""), Threads);
}

}  // namespace

// JC, K2, HKY, TN93 and GTR (with gamma and invariant sites where named),
// and the empirical protein classes with gamma, fitted on the fixed
// topologies reach IQ-TREE's optimum. (Woodmouse's HKY+G4 optimum lies at a gamma shape of 0.02, below
// the program's shape range, so it is compared with +I+G4 only.)
TEST(LikelihoodTreeFit, ReachesIqTreeOnFixedTopologies) {
  for (const TFitCase& c : ReadFitCases()) {
    if (c.Dataset == "woodmouse" && c.Model == "HKY+G4") continue;
    TFitted f = Build(c.Dataset, c.Model, 4);
    EXPECT_TRUE(f.T->Optimize(nullptr, "", true));
    // Woodmouse under +I+G4 has many branches near 0 and a ridge of shape
    // against invariant proportion: the branch steps where the likelihood
    // curves upwards and the joint shape/invariant step get there.
    EXPECT_GT(static_cast<double>(f.T->LogLikelihood()), c.LnL - 0.05) << c.Dataset << " " << c.Model;
    // The stored value is the likelihood of the tree as it stands.
    f.T->ResetProb();
    EXPECT_NEAR(static_cast<double>(f.T->ResetL1()), static_cast<double>(f.T->LogLikelihood()), 1e-6);
  }
}

TEST(LikelihoodTreeFit, ThreadsGiveTheSameFit) {
  TFitted One = Build("woodmouse", true, true, 1);
  TFitted Six = Build("woodmouse", true, true, 6);
  One.T->Optimize(nullptr, "", false);
  Six.T->Optimize(nullptr, "", false);
  EXPECT_EQ(One.T->LogLikelihood(), Six.T->LogLikelihood());
  for (int32_t i = 0; i < 29; ++i)
    EXPECT_EQ(One.T->Node[static_cast<size_t>(i)]->blen, Six.T->Node[static_cast<size_t>(i)]->blen);
}

TEST(LikelihoodTreeFit, CancelStopsEveryThreadAndReportsTheStop) {
  TFitted f = Build("laurasiatherian", true, false, 4);
  std::atomic<int32_t> Calls{0};
  f.T->SubTaskCheckCancel = [&](int32_t, const std::string&) { return ++Calls > 3; };
  EXPECT_THROW(f.T->Optimize(nullptr, "", false), EAbort);
  EXPECT_TRUE(f.T->Cancelled());

  // A stop asked by the caller's callback ends the fit quietly.
  TFitted g = Build("woodmouse", false, false, 2);
  const long double Before = g.T->LogLikelihood();
  const long double B0 = g.T->Node[3]->blen;
  EXPECT_FALSE(g.T->Optimize([](int32_t p, const std::string&) { return p == 0; }, "", false));
  EXPECT_EQ(g.T->LogLikelihood(), Before);
  EXPECT_EQ(g.T->Node[3]->blen, B0);
}

TEST(LikelihoodTreeFit, BranchStepsKeepFixedBranchesAndNeverLoseLikelihood) {
  TFitted f = Build("woodmouse", false, false, 1);
  TMLTree& T = *f.T;
  T.ResetL0();
  TMLTreeNode* v = T.Node[5].get();
  v->FixBLen = true;
  const long double b = v->blen;
  EXPECT_EQ(T.IterateBLenOfNode(v, -123.0L, 0.001L), -123.0L);
  EXPECT_EQ(v->blen, b);
  v->FixBLen = false;
  // A zero branch steps by at least 1e-8 and never ends below its start.
  v->blen = 0.0L;
  T.ResetProb();
  T.SetLogLikelihood(T.ResetL1());
  T.ResetL0();
  const long double L0 = T.ComputeLogLikelihoodOfNode(v->anc);
  const long double L = T.IterateBLenOfNode(v, T.LogLikelihood(), 0.001L);
  EXPECT_GE(L, L0 - 1e-9L);
  EXPECT_GE(v->blen, 0.0L);
}

// The simultaneous updates try offsets of 0.001 of each branch: a few
// iterations from uniform lengths recover most of the fit.
TEST(LikelihoodTreeFit, SimultaneousBranchUpdatesImproveTheFit) {
  TFitted f = Build("woodmouse", false, false, 2);
  TMLTree& T = *f.T;
  for (int32_t i = 0; i < 29; ++i)
    if (T.Node[static_cast<size_t>(i)].get() != T.Root) T.Node[static_cast<size_t>(i)]->blen = 0.05L;
  T.ResetProb();
  T.SetLogLikelihood(T.ResetL1());
  const long double Start = T.LogLikelihood();
  T.deltaL = 1e-4L;
  T.MaxIter = 20;
  T.IterateAllBLens();
  const long double After = T.LogLikelihood();
  T.OptimizeAllBLens(nullptr, 0, "");
  const long double Best = T.LogLikelihood();
  EXPECT_GT(After, Start);
  EXPECT_GT(After - Start, 0.5L * (Best - Start));
}

TEST(LikelihoodTreeFit, TreeSizeAndExtrapolation) {
  TFitted f = Build("woodmouse", false, false, 1);
  TMLTree& T = *f.T;
  std::vector<long double> Before;
  for (int32_t i = 0; i < 29; ++i) Before.push_back(T.Node[static_cast<size_t>(i)]->blen);
  T.deltaL = 0.0L;
  T.OptimizeTreeSize();
  for (int32_t i = 0; i < 29; ++i) EXPECT_EQ(T.Node[static_cast<size_t>(i)]->blen, Before[static_cast<size_t>(i)]);
  // Lengths 10% too long shrink back towards the fitted size.
  for (int32_t i = 0; i < 29; ++i) T.Node[static_cast<size_t>(i)]->blen *= 1.1L;
  T.ResetProb();
  T.SetLogLikelihood(T.ResetL1());
  const long double Doubled = T.LogLikelihood();
  T.deltaL = 1e-3L;
  T.OptimizeTreeSize();
  EXPECT_GT(T.LogLikelihood(), Doubled);

  EXPECT_EQ(ExtrapolatedIterationLimit(10, 0.8L, 0.4L), 11);  // 0.4 / 0.4 = 1 more
  EXPECT_EQ(ExtrapolatedIterationLimit(10, 1.0L, 0.1L), 11);
  EXPECT_EQ(ExtrapolatedIterationLimit(10, 0.3L, 0.3L), 10);  // equal gains: stop, no division by zero
  EXPECT_EQ(ExtrapolatedIterationLimit(10, 0.1L, 0.3L), 10);  // growing gains: stop
}

}  // namespace zova::test
