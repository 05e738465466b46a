// The likelihood tree against the plain pruning of reference_pruning.h on
// random cases: trees of random shape (caterpillars, balanced, random
// joins) and lengths (some 0, some long), data simulated under HKY, GTR, JTT
// or WAG with and without +G and +I (among them data without pyrimidines,
// without purines or of one base, with and without unknown bases), the
// engine's model fitted to the data and then given random parameters, on 1
// to 8 threads and several rootings; at the root and at inner nodes, the
// log likelihood is the reference's to 1e-6 relative.
//
// CI runs a fixed seed and a small budget of small cases. By hand,
// ZOVA_DIFFERENTIAL_SECONDS=N runs cases of up to 200 taxa and 50,000 sites
// for N seconds from a fresh seed (ZOVA_TEST_SEED=S repeats one); the seed
// and the count are printed. A failure names its case and stops the run.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "common/errors.h"
#include "common/string_list.h"
#include "likelihood/aa_empirical_model.h"
#include "likelihood/gtr_model.h"
#include "likelihood/hky_model.h"
#include "likelihood/likelihood_tree.h"
#include "likelihood/reference_pruning.h"
#include "sanitizer_build.h"
#include "test_seed.h"
#include "trees/tree_data.h"

namespace zova::test::differential {
namespace {

enum class TDataKind { Plain, PurinesOnly, PyrimidinesOnly, OneBase };
const char* KindName(TDataKind k) {
  static const char* Names[] = {"plain", "A and G only", "C and T only", "one base"};
  return Names[static_cast<int>(k)];
}

struct TLimits {
  int32_t MaxTaxa, MaxSites;
  double MaxWork;  // taxa x sites x categories x states^2 of the reference
};

struct TCase {
  std::string Model;  // HKY, GTR, JTT, WAG
  int32_t n = 4, Sites = 100, Rates = 1;
  bool Invar = false, PlusF = false, Unknowns = false;  // Unknowns: 2 % of the characters
  TDataKind Kind = TDataKind::Plain;
  int32_t Shape = 0;  // 0 caterpillar, 1 balanced, 2 random joins
  // Every branch long: on many taxa the partials underflow and are scaled,
  // also at sites that every tip could share (the invariant class's).
  bool Long = false;
  uint64_t Seed = 0;
  std::string Text() const {
    return fmt::format("case seed {}: {}{}{}{}, {} taxa x {} sites, {}{}, {} tree", Seed, Model,
                       Rates > 1 ? "+G" + std::to_string(Rates) : "", Invar ? "+I" : "", PlusF ? "+F" : "", n, Sites,
                       KindName(Kind), Unknowns ? " with unknowns" : "",
                       Shape == 0   ? "caterpillar"
                       : Shape == 1 ? "balanced"
                                    : "random") +
           (Long ? ", long branches" : "");
  }
};

class TCaseMaker {
 public:
  explicit TCaseMaker(uint64_t Seed) : FRng(Seed) {}
  double Uniform() { return std::uniform_real_distribution<double>(0.0, 1.0)(FRng); }
  int32_t Between(int32_t a, int32_t b) { return std::uniform_int_distribution<int32_t>(a, b)(FRng); }
  uint64_t Next() { return FRng(); }

  TCase Draw(const TLimits& Lim) {
    TCase c;
    c.Seed = FRng();
    static const char* Models[] = {"HKY", "GTR", "JTT", "WAG"};
    c.Model = Models[Between(0, 3)];
    const bool Dna = c.Model == "HKY" || c.Model == "GTR";
    c.Rates = Uniform() < 0.5 ? 1 : Between(2, 8);
    c.Invar = Uniform() < 0.4;
    c.PlusF = !Dna && Uniform() < 0.5;
    c.Kind = Dna ? static_cast<TDataKind>(Between(0, 3)) : TDataKind::Plain;
    c.Unknowns = Uniform() < 0.5;
    c.Shape = Between(0, 2);
    c.Long = Uniform() < 0.1;
    // Sizes log-uniform within the limits and the reference's work.
    c.n = static_cast<int32_t>(std::lround(std::exp(std::log(4.0) + Uniform() * std::log(Lim.MaxTaxa / 4.0))));
    c.Sites = static_cast<int32_t>(std::lround(std::exp(std::log(100.0) + Uniform() * std::log(Lim.MaxSites / 100.0))));
    const double S = Dna ? 4 : 20;
    const double PerSite = static_cast<double>(c.n) * c.Rates * S * S;
    c.Sites = std::max(100, std::min(c.Sites, static_cast<int32_t>(Lim.MaxWork / PerSite)));
    return c;
  }

 private:
  std::mt19937_64 FRng;
};

// A random rooted tree of n tips of the case's shape; lengths exponential
// of mean 0.15, one in twenty 0 and one in twenty up to 2 (long: every
// length 0.5 to 2).
std::unique_ptr<TTreeData> RandomTree(const TCase& c, std::mt19937_64& Rng) {
  auto U = [&] { return std::uniform_real_distribution<double>(0.0, 1.0)(Rng); };
  auto T = std::make_unique<TTreeData>(c.n, true, false, false);
  std::vector<int32_t> Open;
  for (int32_t t = 0; t < c.n; ++t) Open.push_back(t);
  std::shuffle(Open.begin(), Open.end(), Rng);
  for (int32_t k = 0; k < c.n - 1; ++k) {
    size_t a = 0, b = 1;
    if (c.Shape == 2) {
      a = static_cast<size_t>(U() * static_cast<double>(Open.size())) % Open.size();
      do b = static_cast<size_t>(U() * static_cast<double>(Open.size())) % Open.size();
      while (b == a);
    }
    const int32_t x = Open[a], y = Open[b];
    Open.erase(Open.begin() + static_cast<std::ptrdiff_t>(std::max(a, b)));
    Open.erase(Open.begin() + static_cast<std::ptrdiff_t>(std::min(a, b)));
    T->SetNode(k, x, y);
    // A caterpillar grows on its newest node; a balanced tree joins in turn.
    if (c.Shape == 0)
      Open.insert(Open.begin(), c.n + k);
    else
      Open.push_back(c.n + k);
  }
  for (int32_t v = 0; v < 2 * c.n - 2; ++v) {
    const double r = U();
    if (c.Long)
      T->SetBLen(v, 0.5 + 1.5 * U());
    else
      T->SetBLen(v, r < 0.05 ? 0.0 : r > 0.95 ? 2.0 * U() : -0.15 * std::log(1.0 - U()));
  }
  return T;
}

// The frequencies the data are simulated with: random, the empty class or
// all but A at 0 for the degenerate kinds.
std::vector<long double> SimulationFreqs(const TCase& c, int32_t S, std::mt19937_64& Rng) {
  std::vector<long double> Pi(static_cast<size_t>(S));
  long double Sum = 0.0L;
  for (long double& p : Pi) Sum += p = 0.2L + std::uniform_real_distribution<double>(0.0, 1.0)(Rng);
  for (long double& p : Pi) p /= Sum;
  if (c.Kind == TDataKind::PurinesOnly) Pi[1] = Pi[2] = 0.0L;
  if (c.Kind == TDataKind::PyrimidinesOnly) Pi[0] = Pi[3] = 0.0L;
  if (c.Kind == TDataKind::OneBase) Pi = {1.0L, 0.0L, 0.0L, 0.0L};
  Sum = 0.0L;
  for (long double p : Pi) Sum += p;
  for (long double& p : Pi) p /= Sum;
  return Pi;
}

// Sequences evolved down the tree under M (categories and invariant sites
// drawn per site), with unknown characters sprinkled for the kinds that
// ask.
TStringList Simulate(const TCase& c, const TTreeData& Tree, const TRefModel& M, std::mt19937_64& Rng) {
  const int32_t n = c.n, S = M.S;
  const std::string Letters = S == 4 ? "ATCG" : "ARNDCQEGHILKMFPSTWYV";
  auto U = [&] { return std::uniform_real_distribution<double>(0.0, 1.0)(Rng); };
  auto Draw = [&](auto Row) {
    double x = U(), Acc = 0.0;
    for (int32_t j = 0; j < S; ++j)
      if ((Acc += static_cast<double>(Row(j))) > x) return j;
    for (int32_t j = S - 1; j > 0; --j)
      if (Row(j) > 0) return j;
    return 0;
  };
  const int32_t R = static_cast<int32_t>(M.Rates.size());
  std::vector<std::vector<TRefMatrix>> P(static_cast<size_t>(2 * n - 2));
  for (int32_t v = 0; v < 2 * n - 2; ++v)
    for (const long double r : M.Rates)
      P[static_cast<size_t>(v)].push_back(M.Transition(Tree.GetBLen(v) * r / (1.0L - M.Invar)));
  std::vector<std::string> Seqs(static_cast<size_t>(n), std::string(static_cast<size_t>(c.Sites), 'A'));
  std::vector<int32_t> State(static_cast<size_t>(2 * n - 1));
  for (int32_t s = 0; s < c.Sites; ++s) {
    const bool Invariant = U() < static_cast<double>(M.Invar);
    const int32_t Cat = std::min(R - 1, static_cast<int32_t>(U() * R));
    State[static_cast<size_t>(2 * n - 2)] = Draw([&](int32_t j) { return M.Pi[static_cast<size_t>(j)]; });
    for (int32_t k = n - 2; k >= 0; --k)
      for (const int32_t d : {Tree.GetNode(k).des1, Tree.GetNode(k).des2}) {
        const int32_t From = State[static_cast<size_t>(n + k)];
        State[static_cast<size_t>(d)] =
            Invariant ? From
                      : Draw([&](int32_t j) { return P[static_cast<size_t>(d)][static_cast<size_t>(Cat)](From, j); });
      }
    for (int32_t t = 0; t < n; ++t) {
      char ch = Letters[static_cast<size_t>(State[static_cast<size_t>(t)])];
      const double r = c.Unknowns ? U() : 1.0;
      if (r < 0.01)
        ch = '-';
      else if (r < 0.02)
        ch = S == 20 ? 'X' : c.Kind == TDataKind::PurinesOnly ? 'R' : c.Kind == TDataKind::PyrimidinesOnly ? 'Y' : 'N';
      Seqs[static_cast<size_t>(t)][static_cast<size_t>(s)] = ch;
    }
  }
  TStringList Out;
  for (const std::string& q : Seqs) Out.Add(q);
  return Out;
}

// The engine's model of the case fitted to the data, then given random
// parameters (frequencies stay the data's; one base alone, which the
// nucleotide models refuse, gets them by hand where the class allows).
class TSetUpHKYModel : public THKYModel {
 public:
  using THKYModel::THKYModel;
  void MarkSetUp() { FParamsInitialized = true; }
};

struct TEngineModel {
  std::unique_ptr<TGammaRateVariationModel> M;
  TRefModel Ref;
};

TEngineModel MakeModel(const TCase& c, const TStringList& Seqs, std::mt19937_64& Rng) {
  auto U = [&] { return std::uniform_real_distribution<double>(0.0, 1.0)(Rng); };
  const long double Shape = 0.15L + 3.0L * static_cast<long double>(U());
  TEngineModel E;
  if (c.Model == "HKY" || c.Model == "GTR") {
    std::unique_ptr<TGammaRateVariationModel> M;
    if (c.Model == "HKY")
      M = std::make_unique<TSetUpHKYModel>(c.Rates > 1 ? Shape : 0.0L, c.Invar, c.Rates);
    else
      M = std::make_unique<TGTRModel>(c.Rates > 1 ? Shape : 0.0L, c.Invar, c.Rates);
    try {
      M->SetParamsFromSeqs(Seqs);
      EXPECT_NE(c.Kind, TDataKind::OneBase) << "one base taken";
    } catch (const EZovaError& e) {
      EXPECT_EQ(c.Kind, TDataKind::OneBase) << e.what();
      EXPECT_NE(std::string(e.what()).find("only A at the sites used"), std::string::npos) << e.what();
      if (c.Model != "HKY") return E;  // GTR's eigen route has no rate to scale
      auto& Hky = dynamic_cast<TSetUpHKYModel&>(*M);
      Hky.SetFreqs(1.0L, 0.0L, 0.0L, 0.0L);
      Hky.MarkSetUp();
    }
    std::array<long double, 4> Pi{};
    for (int32_t k = 0; k < 4; ++k) Pi[static_cast<size_t>(k)] = M->GetFreq(k);
    if (auto* Hky = dynamic_cast<THKYModel*>(M.get())) {
      Hky->SetParams(1.0L + 9.0L * static_cast<long double>(U()));
      E.Ref = RefTamuraNei(Pi, Hky->GetKappa(), Hky->GetKappa());
    } else {
      auto& Gtr = dynamic_cast<TGTRModel&>(*M);
      TGTRModel::TRateParams r{};
      for (long double& x : r) x = 0.05L + 2.0L * static_cast<long double>(U());
      Gtr.SetParams(r);
      E.Ref = RefGTR(Pi, Gtr.GetParams());
    }
    E.M = std::move(M);
  } else {
    std::unique_ptr<TProteinMatrixModel> M;
    if (c.Model == "JTT")
      M = std::make_unique<TJTTModel>(c.Rates > 1 ? Shape : 0.0L, c.Invar, c.PlusF, c.Rates);
    else
      M = std::make_unique<TWAGModel>(c.Rates > 1 ? Shape : 0.0L, c.Invar, c.PlusF, c.Rates);
    M->SetParamsFromSeqs(Seqs);
    PMatrixOfExtended Q(20);
    M->GetMatrix(Q);
    E.Ref.S = 20;
    E.Ref.Pi.resize(20);
    E.Ref.Exch.assign(20, std::vector<long double>(20, 0.0L));
    for (int32_t i = 0; i < 20; ++i) {
      E.Ref.Pi[static_cast<size_t>(i)] = M->GetFreq(i);
      for (int32_t j = 0; j < 20; ++j)
        if (i != j) E.Ref.Exch[static_cast<size_t>(i)][static_cast<size_t>(j)] = Q[i][j] / M->GetFreq(j);
    }
    E.M = std::move(M);
  }
  if (c.Rates > 1) E.M->SetGamma(Shape);
  if (c.Invar) E.M->SetInvar(0.6L * static_cast<long double>(U()));
  E.Ref.Rates.clear();
  for (int32_t k = 0; k < E.M->NoOfRates(); ++k) E.Ref.Rates.push_back(E.M->GetRate(k));
  E.Ref.Invar = E.M->UseInvar() ? E.M->Invar() : 0.0L;
  return E;
}

// The simulation's own process: the case's model with random parameters.
TRefModel SimulationModel(const TCase& c, std::mt19937_64& Rng) {
  auto U = [&] { return std::uniform_real_distribution<double>(0.0, 1.0)(Rng); };
  TRefModel M;
  if (c.Model == "HKY" || c.Model == "GTR") {
    const std::vector<long double> F = SimulationFreqs(c, 4, Rng);
    const std::array<long double, 4> Pi = {F[0], F[1], F[2], F[3]};
    std::array<long double, 6> r{};
    for (long double& x : r) x = 0.1L + 2.0L * static_cast<long double>(U());
    M = c.Model == "HKY" ? RefTamuraNei(Pi, r[0] * 3, r[0] * 3) : RefGTR(Pi, r);
  } else {
    // The Poisson process over random frequencies, some amino acids rare.
    M.S = 20;
    M.Pi = SimulationFreqs(c, 20, Rng);
    long double Sum = 0.0L;
    for (long double& p : M.Pi) Sum += p *= U() < 0.2 ? 0.01L : 1.0L;
    for (long double& p : M.Pi) p /= Sum;
    M.Exch.assign(20, std::vector<long double>(20, 1.0L));
  }
  M.Rates.clear();
  const int32_t R = c.Rates;
  for (int32_t k = 0; k < R; ++k) M.Rates.push_back(R == 1 ? 1.0L : 0.1L + 1.8L * (k + 0.5L) / R);
  M.Invar = c.Invar ? 0.3L * static_cast<long double>(U()) : 0.0L;
  return M;
}

// One case: the log likelihood at the tree's root and at inner nodes on a
// thread count, then again after rootings elsewhere on other counts.
void RunCase(const TCase& c) {
  SCOPED_TRACE(c.Text());
  std::mt19937_64 Rng(c.Seed);
  const auto Tree = RandomTree(c, Rng);
  const TRefModel Sim = SimulationModel(c, Rng);
  const TStringList Seqs = Simulate(c, *Tree, Sim, Rng);
  TEngineModel E = MakeModel(c, Seqs, Rng);
  if (!E.M || ::testing::Test::HasFailure()) return;
  const long double Want = RefLogLikelihood(Seqs, *Tree, E.Ref);
  ASSERT_TRUE(std::isfinite(static_cast<double>(Want)));
  const double Tol = std::max(1e-6 * std::fabs(static_cast<double>(Want)), 1e-9);
  TMLTree T(Seqs, *Tree, *E.M);
  auto Threads = [&] { return std::uniform_int_distribution<int32_t>(1, 8)(Rng); };
  for (int32_t Rooting = 0; Rooting < 3; ++Rooting) {
    T.NoOfThreads = Threads();
    if (Rooting > 0) {
      TMLTreeNode* X = T.Node[static_cast<size_t>(std::uniform_int_distribution<int32_t>(0, 2 * c.n - 2)(Rng))].get();
      if (Rooting == 1)
        T.ChangeRoot(X);
      else if (X != T.Root)
        T.ChangeRootWithBalancedBLens(X);
    }
    T.Initialize(false, true);
    EXPECT_NEAR(static_cast<double>(T.LogLikelihood()), static_cast<double>(Want), Tol)
        << "rooting " << Rooting << ", " << T.NoOfThreads << " threads";
    // At a few inner nodes, from their upper and lower tables.
    T.ResetL0();
    for (int32_t k = 0; k < 3 && c.n > 2; ++k) {
      TMLTreeNode* v = T.Node[static_cast<size_t>(std::uniform_int_distribution<int32_t>(c.n, 2 * c.n - 2)(Rng))].get();
      if (v == T.Root) continue;
      EXPECT_NEAR(static_cast<double>(T.ComputeLogLikelihoodOfNode(v)), static_cast<double>(Want), Tol)
          << "at node " << v->index << ", rooting " << Rooting;
    }
    if (::testing::Test::HasFailure()) return;
  }
}

TEST(LikelihoodDifferential, RandomCasesMatchThePlainPruning) {
  const char* Given = std::getenv("ZOVA_DIFFERENTIAL_SECONDS");
  const long Seconds = Given && *Given ? std::strtol(Given, nullptr, 10) : 0;
  const bool ByHand = Seconds > 0;
  // CI: a fixed seed and set of small cases (fewer under the sanitizers);
  // by hand: a fresh seed (test_seed.h) and the full sizes for the time
  // given. ZOVA_TEST_SEED replays either.
  const char* Replay = std::getenv("ZOVA_TEST_SEED");
  const uint64_t Seed = ByHand || (Replay && *Replay) ? TestSeed() : 20261231u;
  const TLimits Lim = ByHand ? TLimits{200, 50000, 4e9} : TLimits{40, 1500, 2e7};
  const int32_t CICases = SanitizerBuild ? 40 : 150;
  TCaseMaker Maker(Seed);
  // CI's random cases are too small to underflow: two cases of many taxa
  // and long branches, with invariant sites, scale their partials.
  if (!ByHand) {
    TCase Wag{"WAG", 60, 150, 4, true};
    TCase Hky{"HKY", 130, 150, 1, true};
    Wag.Long = Hky.Long = true;
    Wag.Shape = 2;
    Wag.Seed = Seed + 1;
    Hky.Seed = Seed + 2;
    for (const TCase& c : {Wag, Hky}) {
      RunCase(c);
      if (HasFailure()) return;
    }
  }
  const auto Start = std::chrono::steady_clock::now();
  int32_t Done = 0;
  for (;; ++Done) {
    if (!ByHand && Done == CICases) break;
    if (ByHand && std::chrono::steady_clock::now() - Start > std::chrono::seconds(Seconds)) break;
    RunCase(Maker.Draw(Lim));
    if (HasFailure()) break;
  }
  std::printf("differential: seed %llu, %d cases%s\n", static_cast<unsigned long long>(Seed), Done,
              HasFailure() ? " (stopped at the first failure)" : "");
}

}  // namespace
}  // namespace zova::test::differential
