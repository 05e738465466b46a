// Data without pyrimidines, without purines or of one base: the Tamura-Nei
// closed form (HKY, TN93) and GTR's general route give the limit of their
// matrices as the empty class's frequency goes to 0 (checked by hand, against
// Eigen's exponential of the rate matrix and against a tiny positive
// frequency), the likelihood tree a finite, right log likelihood, one base
// alone a refusal that names the missing bases; and a site likelihood that
// is not a number fails the computation while one of 0 stays the penalty.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "common/distance_matrix.h"
#include "common/errors.h"
#include "common/string_list.h"
#include "likelihood/dist_matrix_threads.h"
#include "likelihood/gtr_model.h"
#include "likelihood/hky_model.h"
#include "likelihood/likelihood_tree.h"
#include "likelihood/mcl_distances.h"
#include "likelihood/model_info.h"
#include "likelihood/reference_pruning.h"
#include "likelihood/tn93_model.h"
#include "likelihood/transition_kernels.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova::test::degenerate {
namespace {

using TFreqs = std::array<long double, 4>;  // A T C G
using TMatrix4 = std::array<std::array<long double, 4>, 4>;

constexpr int32_t BA = 0, BT = 1, BC = 2, BG = 3;

// The limit of the HKY / TN93 matrix by hand for frequencies with one class
// empty. The present pair (i, j), pi_i + pi_j = 1, is a two-state process:
// P_ii = pi_i + pi_j e, P_ij = pi_j (1 - e), e = Decay(t / (2 pi_i pi_j)).
// An absent state k leaves by transversions alone, at 1 / (2 X) with
// X = pi_i pi_j kappa of the pair's class, into the pair at its
// frequencies (already stationary there): P_kk = e1 = Decay(t / (2 X)),
// P_ki = pi_i (1 - e1), and never to the other absent state.
TMatrix4 HandLimit(const TFreqs& Pi, long double KR, long double KY, long double t,
                   const std::function<long double(long double)>& Decay) {
  const bool Purines = Pi[BA] + Pi[BG] > 0.0L;
  const int32_t i = Purines ? BA : BT, j = Purines ? BG : BC;
  const int32_t k1 = Purines ? BT : BA, k2 = Purines ? BC : BG;
  const long double pi = Pi[static_cast<size_t>(i)], pj = Pi[static_cast<size_t>(j)];
  const long double X = pi * pj * (Purines ? KR : KY);
  const long double e = Decay(t / (2.0L * pi * pj)), e1 = Decay(t / (2.0L * X));
  TMatrix4 P{};
  P[i][i] = pi + pj * e;
  P[i][j] = pj * (1.0L - e);
  P[j][j] = pj + pi * e;
  P[j][i] = pi * (1.0L - e);
  for (const int32_t k : {k1, k2}) {
    P[k][k] = e1;
    P[k][i] = pi * (1.0L - e1);
    P[k][j] = pj * (1.0L - e1);
  }
  return P;
}

long double Exp(long double y) { return std::exp(-y); }

struct TEmptyClassCase {
  const char* Name;
  TFreqs Pi;
  TFreqs Nearby;  // the same with a tiny positive frequency in the empty class
};

const std::vector<TEmptyClassCase>& EmptyClassCases() {
  constexpr long double e = 1e-10L;
  static const std::vector<TEmptyClassCase> Cases = {
      {"A and G only", {0.525L, 0.0L, 0.0L, 0.475L}, {0.525L * (1 - 2 * e), e, e, 0.475L * (1 - 2 * e)}},
      {"C and T only", {0.0L, 0.3L, 0.7L, 0.0L}, {e, 0.3L * (1 - 2 * e), 0.7L * (1 - 2 * e), e}},
  };
  return Cases;
}

constexpr long double Lengths[] = {0.0L, 1e-6L, 0.05L, 0.3L, 2.5L};

template <class TP>
TMatrix4 ToMatrix4(const TP& P) {
  TMatrix4 Out{};
  for (int32_t a = 0; a < 4; ++a)
    for (int32_t b = 0; b < 4; ++b) Out[a][b] = static_cast<long double>(P(a, b));
  return Out;
}

void ExpectNear(const TMatrix4& Got, const TMatrix4& Want, long double Tol, const std::string& What) {
  for (int32_t a = 0; a < 4; ++a)
    for (int32_t b = 0; b < 4; ++b)
      EXPECT_NEAR(static_cast<double>(Got[a][b]), static_cast<double>(Want[a][b]), static_cast<double>(Tol))
          << What << " P[" << a << "][" << b << "]";
}

TMatrix4 LongDoubleProb(TGammaRateVariationModel& M, long double t, bool Gamma) {
  PMatrixOfExtended P(4);
  if (Gamma)
    M.ComputeProbWithGamma(P, t);
  else
    M.ComputeProb(P, t);
  return ToMatrix4([&](int32_t a, int32_t b) { return P[a][b]; });
}

template <class TModel>
TMatrix4 BlockProb(TModel& M, long double t) {
  std::array<double, 16> P{};
  EXPECT_TRUE(M.ComputeProbBlocks(P.data(), &t, 1));
  return ToMatrix4([&](int32_t a, int32_t b) { return P[static_cast<size_t>(a * 4 + b)]; });
}

// Both builds of the closed-form kernel (the AVX2 one where the processor has it).
std::vector<std::pair<const char*, const tk::TTransitionKernels*>> TransitionKernelBuilds() {
  std::vector<std::pair<const char*, const tk::TTransitionKernels*>> Out = {
      {"portable", &tk::PortableTransitionKernels()}};
  if (const tk::TTransitionKernels* k = tk::Avx2TransitionKernels()) Out.emplace_back("AVX2", k);
  return Out;
}

// HKY and TN93 with a class of zero frequency: every route to the matrices
// (long double, the double kernels of both builds, the gamma average) is the
// hand limit, Eigen's exponential of the rate matrix, and the matrix of a
// tiny positive frequency there; nothing is NaN.
TEST(DegenerateFrequencies, TamuraNeiMatricesAreTheEmptyClassLimit) {
  for (const TEmptyClassCase& c : EmptyClassCases())
    for (const auto& [KR, KY] : {std::pair{4.0L, 4.0L}, std::pair{6.5L, 1.7L}}) {
      TTN93Model M(0.0L, false, 1), Nearby(0.0L, false, 1), Gamma(0.6L, false, 4);
      for (TTN93Model* m : {&M, &Gamma}) {
        m->SetFreqs(c.Pi[0], c.Pi[1], c.Pi[2], c.Pi[3]);
        m->SetParams(KR, KY);
      }
      Nearby.SetFreqs(c.Nearby[0], c.Nearby[1], c.Nearby[2], c.Nearby[3]);
      Nearby.SetParams(KR, KY);
      const TRefModel Ref = RefTamuraNei(c.Pi, KR, KY);
      for (const long double t : Lengths) {
        const std::string What = std::string(c.Name) + ", kappas " + std::to_string(static_cast<double>(KR)) + " " +
                                 std::to_string(static_cast<double>(KY)) + ", t " +
                                 std::to_string(static_cast<double>(t));
        const TMatrix4 Hand = HandLimit(c.Pi, KR, KY, t, Exp);
        ExpectNear(Hand, ToMatrix4(Ref.Transition(t)), 1e-15L, What + ": hand against Eigen");
        ExpectNear(LongDoubleProb(M, t, false), Hand, 1e-15L, What + ": long double");
        ExpectNear(BlockProb(M, t), Hand, 1e-14L, What + ": blocks");
        ExpectNear(LongDoubleProb(Nearby, t, false), Hand, 1e-8L, What + ": tiny frequency");
        for (const auto& [Build, K] : TransitionKernelBuilds()) {
          std::array<double, 16> P{};
          const double td = static_cast<double>(t);
          K->TamuraNei(&td, 1,
                       {static_cast<double>(c.Pi[0]), static_cast<double>(c.Pi[1]), static_cast<double>(c.Pi[2]),
                        static_cast<double>(c.Pi[3])},
                       static_cast<double>(KR), static_cast<double>(KY), P.data());
          ExpectNear(ToMatrix4([&](int32_t a, int32_t b) { return P[static_cast<size_t>(a * 4 + b)]; }), Hand, 1e-14L,
                     What + ": " + Build + " kernel");
        }
        // A continuous gamma of shape a averages each decay: (a / (a + y))^a.
        const auto GammaDecay = [](long double y) { return std::pow(0.6L / (0.6L + y), 0.6L); };
        ExpectNear(LongDoubleProb(Gamma, t, true), HandLimit(c.Pi, KR, KY, t, GammaDecay), 1e-15L, What + ": gamma");
      }
    }
}

// GTR on the same frequencies (its general route, the frequencies not all
// positive): Eigen's exponential of its rate matrix, the tiny positive
// frequency, and on the present pair the two-state process by hand.
TEST(DegenerateFrequencies, GTRMatricesAreTheEmptyClassLimit) {
  const TGTRModel::TRateParams r = {0.9L, 0.35L, 0.12L, 0.2L, 0.07L, 0.15L};
  for (const TEmptyClassCase& c : EmptyClassCases()) {
    TGTRModel M(0.0L, false, 1), Nearby(0.0L, false, 1);
    M.SetFreqs(c.Pi[0], c.Pi[1], c.Pi[2], c.Pi[3]);
    M.SetParams(r);
    Nearby.SetFreqs(c.Nearby[0], c.Nearby[1], c.Nearby[2], c.Nearby[3]);
    Nearby.SetParams(r);
    ASSERT_FALSE(M.GetFreqsPositive());
    const TRefModel Ref = RefGTR(c.Pi, M.GetParams());
    for (const long double t : Lengths) {
      const std::string What = std::string(c.Name) + ", t " + std::to_string(static_cast<double>(t));
      const TMatrix4 Eig = ToMatrix4(Ref.Transition(t));
      ExpectNear(LongDoubleProb(M, t, false), Eig, 1e-12L, What + ": long double");
      ExpectNear(BlockProb(M, t), Eig, 1e-12L, What + ": blocks");
      ExpectNear(LongDoubleProb(Nearby, t, false), Eig, 1e-8L, What + ": tiny frequency");
      const TMatrix4 Hand = HandLimit(c.Pi, 1.0L, 1.0L, t, Exp);
      const bool Purines = c.Pi[BA] > 0.0L;
      for (const int32_t a : Purines ? std::array{BA, BG} : std::array{BT, BC})
        for (const int32_t b : Purines ? std::array{BA, BG} : std::array{BT, BC})
          EXPECT_NEAR(static_cast<double>(Eig[a][b]), static_cast<double>(Hand[a][b]), 1e-15) << What;
    }
  }
}

// The fit record's transition/transversion ratio: under frequencies without
// pyrimidines or without purines no transversion can occur, so the ratio has
// no value (never a division by zero shown as "inf"); with both classes
// present but no transition possible (A and C only) it is 0. By hand:
// R = (piA piG kR + piC piT kY) / ((piA + piG)(piC + piT)) for HKY and TN93,
// the same sum with GTR's rates on each pair.
TEST(DegenerateFrequencies, TheTsTvRatioHasNoValueWithoutTransversions) {
  const TGTRModel::TRateParams r = {0.9L, 0.35L, 0.12L, 0.2L, 0.07L, 0.15L};
  struct TCase {
    const char* Name;
    TFreqs Pi;
    bool HasRatio;
  };
  for (const TCase& c : {TCase{EmptyClassCases()[0].Name, EmptyClassCases()[0].Pi, false},
                         TCase{EmptyClassCases()[1].Name, EmptyClassCases()[1].Pi, false},
                         TCase{"A and C only", {0.6L, 0.0L, 0.4L, 0.0L}, true},
                         TCase{"G and T only", {0.0L, 0.45L, 0.0L, 0.55L}, true}}) {
    THKYModel Hky(0.0L, false, 1);
    TTN93Model Tn(0.5L, true, 4);
    TGTRModel Gtr(0.0L, false, 1);
    Hky.SetFreqs(c.Pi[0], c.Pi[1], c.Pi[2], c.Pi[3]);
    Hky.SetParams(4.0L);
    Tn.SetFreqs(c.Pi[0], c.Pi[1], c.Pi[2], c.Pi[3]);
    Tn.SetParams(6.5L, 1.7L);
    Gtr.SetFreqs(c.Pi[0], c.Pi[1], c.Pi[2], c.Pi[3]);
    Gtr.SetParams(r);
    for (const auto& [Model, M] : {std::pair<const char*, TGammaRateVariationModel*>{"HKY", &Hky},
                                   std::pair<const char*, TGammaRateVariationModel*>{"TN93", &Tn},
                                   std::pair<const char*, TGammaRateVariationModel*>{"GTR", &Gtr}}) {
      TModelInfo Info;
      M->GetInfo(&Info);
      const bool Has = HasTsTvRatio(Info.R);
      EXPECT_EQ(Has, c.HasRatio) << c.Name << ", " << Model << ": R = " << Info.R;
      if (c.HasRatio) {
        EXPECT_EQ(Info.R, 0.0) << c.Name << ", " << Model;
      } else {
        EXPECT_TRUE(std::isnan(Info.R)) << c.Name << ", " << Model << ": the record's mark, not " << Info.R;
      }
      const std::string Text = TsTvText(Info.R, 2);
      EXPECT_EQ(Text, c.HasRatio ? "0.00" : "n/a") << c.Name << ", " << Model;
    }
  }
}

// One base alone has no substitution to scale: for every model the rows of
// the frequencies at any length (the limit of unbounded rates), the identity
// at 0; never NaN.
TEST(DegenerateFrequencies, OneBaseGivesFiniteMatrices) {
  THKYModel Hky(0.0L, false, 1);
  Hky.SetFreqs(1.0L, 0.0L, 0.0L, 0.0L);
  Hky.SetParams(3.0L);
  for (const long double t : Lengths) {
    TMatrix4 Want{};
    for (int32_t a = 0; a < 4; ++a)
      for (int32_t b = 0; b < 4; ++b) Want[a][b] = t > 0.0L ? (b == BA ? 1.0L : 0.0L) : (a == b ? 1.0L : 0.0L);
    const std::string What = "t " + std::to_string(static_cast<double>(t));
    ExpectNear(LongDoubleProb(Hky, t, false), Want, 0.0L, What + ": long double");
    ExpectNear(BlockProb(Hky, t), Want, 0.0L, What + ": blocks");
    for (const auto& [Build, K] : TransitionKernelBuilds()) {
      std::array<double, 16> P{};
      const double td = static_cast<double>(t);
      K->TamuraNei(&td, 1, {1.0, 0.0, 0.0, 0.0}, 3.0, 3.0, P.data());
      ExpectNear(ToMatrix4([&](int32_t a, int32_t b) { return P[static_cast<size_t>(a * 4 + b)]; }), Want, 0.0L,
                 What + ": " + Build + " kernel");
    }
  }
}

// ---- The likelihood tree on the smallest case ----

// Four taxa of ten sites, A and G only (21 A, 19 G), on
// ((a:0.1,b:0.1):0.05,c:0.1,d:0.1). With no pyrimidine HKY, TN93 and GTR
// are all the two-state process of HandLimit (their ratios drop out):
// pruned by hand (a plain script over that process) the log likelihood is
// -23.241915836322985.
constexpr double FourTaxaLnL = -23.241915836322985;

struct TFourTaxa {
  TStringList Names, Seqs;
  std::unique_ptr<TTreeData> Tree;
};

// The example with each base renamed by Rename (A, T, C, G to Rename[0..3]) and
// Unknown, where given, at site 4 of taxon c.
TFourTaxa FourTaxa(const std::string& Rename = "ATCG", char Unknown = 0) {
  TFourTaxa D;
  const char* Seqs[] = {"AAGGAAGAGA", "AAGGAGGAGA", "AGGAAAGAGG", "AGGGAAGAAG"};
  for (int32_t t = 0; t < 4; ++t) {
    std::string s = Seqs[t];
    for (char& ch : s) ch = Rename[std::string("ATCG").find(ch)];
    if (Unknown && t == 2) s[3] = Unknown;
    D.Names.Add(std::string(1, static_cast<char>('a' + t)));
    D.Seqs.Add(s);
  }
  TTreeList List;
  EXPECT_TRUE(List.ImportFromNewick("((a:0.1,b:0.1):0.05,c:0.1,d:0.1);", &D.Names));
  D.Tree = List[0]->Clone();
  return D;
}

// The two-state pruning of HandLimit's process by hand over the columns of
// D (bases x and y, an unknown base allowing both), with category rates and
// an invariant proportion.
long double HandFourTaxaLnL(const TFourTaxa& D, char x, char y, const std::vector<long double>& Rates,
                            long double Invar) {
  long double nx = 0, ny = 0;
  for (int32_t t = 0; t < 4; ++t)
    for (const char ch : D.Seqs[t]) {
      nx += ch == x;
      ny += ch == y;
    }
  const long double Pi[2] = {nx / (nx + ny), ny / (nx + ny)};
  long double LnL = 0.0L;
  for (size_t s = 0; s < D.Seqs[0].size(); ++s) {
    std::array<std::array<long double, 2>, 4> Tip{};
    for (int32_t t = 0; t < 4; ++t) {
      const char ch = D.Seqs[t][s];
      Tip[static_cast<size_t>(t)] = {ch == y ? 0.0L : 1.0L, ch == x ? 0.0L : 1.0L};
    }
    long double Site = 0.0L;
    for (const long double r : Rates) {
      // Branch lengths count the invariant sites too.
      auto P = [&](int32_t a, int32_t b, long double t) {
        const long double e = std::exp(-t * r / (1.0L - Invar) / (2.0L * Pi[0] * Pi[1]));
        return Pi[b] + ((a == b ? 1.0L : 0.0L) - Pi[b]) * e;
      };
      for (int32_t u = 0; u < 2; ++u) {  // the centre, joining (a, b), c and d
        long double Inner = 0.0L;
        for (int32_t v = 0; v < 2; ++v) {
          long double Ab = P(u, v, 0.05L);
          for (const size_t t : {0u, 1u}) Ab *= P(v, 0, 0.1L) * Tip[t][0] + P(v, 1, 0.1L) * Tip[t][1];
          Inner += Ab;
        }
        for (const size_t t : {2u, 3u}) Inner *= P(u, 0, 0.1L) * Tip[t][0] + P(u, 1, 0.1L) * Tip[t][1];
        Site += Pi[u] * Inner;
      }
    }
    Site *= (1.0L - Invar) / static_cast<long double>(Rates.size());
    for (int32_t u = 0; u < 2; ++u) {
      long double Everywhere = Pi[u] * Invar;
      for (size_t t = 0; t < 4; ++t) Everywhere *= Tip[t][static_cast<size_t>(u)];
      Site += Everywhere;
    }
    LnL += std::log(Site);
  }
  return LnL;
}

struct TFamilyCase {
  const char* Name;
  std::function<std::unique_ptr<TGammaRateVariationModel>(long double Gamma, bool Invar, int32_t Rates)> Make;
};

const std::vector<TFamilyCase>& FamilyCases() {
  static const std::vector<TFamilyCase> Cases = {
      {"HKY", [](long double g, bool i, int32_t k) { return std::make_unique<THKYModel>(g, i, k); }},
      {"TN93", [](long double g, bool i, int32_t k) { return std::make_unique<TTN93Model>(g, i, k); }},
      {"GTR", [](long double g, bool i, int32_t k) { return std::make_unique<TGTRModel>(g, i, k); }},
  };
  return Cases;
}

struct TDataKind {
  const char* Name;
  std::string Rename;
  char Unknown;
  char x, y;  // the two bases present
};

const std::vector<TDataKind>& FourTaxaKinds() {
  static const std::vector<TDataKind> Kinds = {
      {"A and G only", "ATCG", 0, 'A', 'G'},
      {"C and T only", "CAGT", 0, 'C', 'T'},
      {"A and G with an N", "ATCG", 'N', 'A', 'G'},
      {"C and T with a gap", "CAGT", '-', 'C', 'T'},
  };
  return Kinds;
}

// Every model of the family, with and without +G4 and +I, on every kind of
// the example: the log likelihood at the given lengths is the hand pruning,
// on one thread and on three; the A/G example is the stated value.
TEST(DegenerateFrequencies, FourTaxaExampleHasTheHandLogLikelihood) {
  for (const TDataKind& k : FourTaxaKinds()) {
    const TFourTaxa D = FourTaxa(k.Rename, k.Unknown);
    for (const TFamilyCase& m : FamilyCases())
      for (const auto& [Gamma, Invar] :
           {std::pair{false, false}, std::pair{true, false}, std::pair{false, true}, std::pair{true, true}}) {
        const std::string What = std::string(k.Name) + ", " + m.Name + (Gamma ? "+G4" : "") + (Invar ? "+I" : "");
        auto M = m.Make(Gamma ? 0.5L : 0.0L, Invar, Gamma ? 4 : 1);
        M->SetParamsFromSeqs(D.Seqs);
        if (Gamma) M->SetGamma(0.5L);
        if (Invar) M->SetInvar(0.2L);
        std::vector<long double> Rates;
        for (int32_t c = 0; c < M->NoOfRates(); ++c) Rates.push_back(M->GetRate(c));
        const long double Want = HandFourTaxaLnL(D, k.x, k.y, Rates, Invar ? 0.2L : 0.0L);
        for (const int32_t Threads : {1, 3}) {
          TMLTree T(D.Seqs, *D.Tree, *M);
          T.NoOfThreads = Threads;
          T.Initialize(false, true);
          EXPECT_NEAR(static_cast<double>(T.LogLikelihood()), static_cast<double>(Want), 1e-10)
              << What << ", " << Threads << " threads";
        }
        if (!Gamma && !Invar && k.Unknown == 0) {
          EXPECT_NEAR(static_cast<double>(Want), FourTaxaLnL, 1e-12) << What;
        }
      }
  }
}

// Fitted (lengths and the models' own parameters) the A/G example reaches
// the two-state optimum: -21.06149450499754, from a plain script's golden
// sections on each of the five branches in turn until a round gains
// nothing (lengths 0, 0.11196, 0.12651, 0.12651 and 0.33007).
TEST(DegenerateFrequencies, FourTaxaExampleFitsAtTheTwoStateOptimum) {
  const TFourTaxa D = FourTaxa();
  for (const TFamilyCase& m : FamilyCases()) {
    auto M = m.Make(0.0L, false, 1);
    M->SetParamsFromSeqs(D.Seqs);
    TMLTree T(D.Seqs, *D.Tree, *M);
    T.Initialize(false, true);
    T.Optimize(nullptr, "", false);
    EXPECT_NEAR(static_cast<double>(T.LogLikelihood()), -21.06149450499754, 1e-5) << m.Name;
  }
}

// Pairwise distances where they rest on these models: the two-state
// process's by hand, with the frequencies pooled, e = exp(-d / c),
// c = 2 pi_x pi_y. The family's own and the composite-likelihood distances
// pool the identical pairs: p = c (1 - e) solved for d, p the proportion of
// differing sites. GTR's keeps the two kinds of identical pair apart: the
// d that maximises n_xx ln(pi_x + pi_y e) + n_yy ln(pi_y + pi_x e)
// + n_d ln(1 - e), found here by golden sections on e.
TEST(DegenerateFrequencies, PairDistancesAreTheTwoStateDistance) {
  for (const TDataKind& k : FourTaxaKinds()) {
    if (k.Unknown) continue;  // a pair needs ten comparable sites
    const TFourTaxa D = FourTaxa(k.Rename);
    long double nx = 0, Total = 0;
    for (int32_t t = 0; t < 4; ++t)
      for (const char ch : D.Seqs[t]) {
        nx += ch == k.x;
        ++Total;
      }
    const long double c = 2.0L * nx / Total * (1.0L - nx / Total);
    const long double px = nx / Total, py = 1.0L - px;
    auto Pooled = [&](int32_t i, int32_t j) {
      long double p = 0;
      for (size_t s = 0; s < 10; ++s) p += D.Seqs[i][s] != D.Seqs[j][s];
      return static_cast<double>(-c * std::log(1.0L - p / 10.0L / c));
    };
    // Under gamma rates of shape a the decay is (1 + d / (c a))^-a.
    constexpr long double Shape = 0.5L;
    auto PooledGamma = [&](int32_t i, int32_t j) {
      long double p = 0;
      for (size_t s = 0; s < 10; ++s) p += D.Seqs[i][s] != D.Seqs[j][s];
      return static_cast<double>(c * Shape * (std::pow(1.0L - p / 10.0L / c, -1.0L / Shape) - 1.0L));
    };
    auto Apart = [&](int32_t i, int32_t j) {
      long double nxx = 0, nyy = 0, nd = 0;
      for (size_t s = 0; s < 10; ++s) {
        const char a = D.Seqs[i][s], b = D.Seqs[j][s];
        nxx += a == b && a == k.x;
        nyy += a == b && a == k.y;
        nd += a != b;
      }
      auto L = [&](long double e) {
        return nxx * std::log(px + py * e) + nyy * std::log(py + px * e) + nd * std::log(1.0L - e);
      };
      long double lo = 0.0L, hi = 1.0L;
      const long double g = (std::sqrt(5.0L) - 1.0L) / 2.0L;
      for (int32_t It = 0; It < 200; ++It) {
        const long double m1 = hi - g * (hi - lo), m2 = lo + g * (hi - lo);
        (L(m1) < L(m2) ? lo : hi) = L(m1) < L(m2) ? m1 : m2;
      }
      return static_cast<double>(-c * std::log((lo + hi) / 2.0L));
    };
    auto Check = [&](const PDistanceMatrix& M, auto Want, const std::string& What) {
      for (int32_t i = 1; i < 4; ++i)
        for (int32_t j = 0; j < i; ++j) EXPECT_NEAR(M.Value(i, j), Want(i, j), 1e-5) << What << " " << i << "," << j;
    };
    for (const TFamilyCase& m : FamilyCases()) {
      auto M = m.Make(0.0L, false, 1);
      M->SetParamsFromSeqs(D.Seqs);
      PDistanceMatrix Dist(4, true);
      EXPECT_TRUE(ComputeDistanceMatrix(*M, D.Seqs, Dist, false)) << k.Name << ", " << m.Name;
      const std::string What = std::string(k.Name) + ", " + m.Name;
      if (std::string(m.Name) == "GTR")
        Check(Dist, Apart, What);
      else
        Check(Dist, Pooled, What);
    }
    PDistanceMatrix Tn(4, true), Hky(4, true);
    EXPECT_TRUE(TN93MCLDistance(D.Seqs, Tn, 3.0L, 2.0L, nullptr));
    Check(Tn, Pooled, std::string(k.Name) + ", TN93 composite");
    EXPECT_TRUE(HKYMCLDistance(D.Seqs, Hky, 3.0L, nullptr));
    Check(Hky, Pooled, std::string(k.Name) + ", HKY composite");
    PDistanceMatrix TnGamma(4, true), HkyGamma(4, true);
    EXPECT_TRUE(TN93GammaMCLDistance(D.Seqs, TnGamma, 3.0L, 2.0L, Shape, nullptr));
    Check(TnGamma, PooledGamma, std::string(k.Name) + ", TN93+G composite");
    EXPECT_TRUE(HKYGammaMCLDistance(D.Seqs, HkyGamma, 3.0L, Shape, nullptr));
    Check(HkyGamma, PooledGamma, std::string(k.Name) + ", HKY+G composite");
  }
}

// One base alone (here with an unknown base too) leaves nothing to fit: the
// models whose frequencies come from the data refuse, naming what is
// missing. The composite-likelihood distances, which fit no frequencies of
// their own, find the sequences identical: every distance 0.
TEST(DegenerateFrequencies, OneBaseIsRefusedNamingTheMissingBases) {
  TStringList Seqs;
  for (const char* s : {"AAAAAAAAAA", "AAAANAAAAA", "AAAAAAAAAA", "AAAAAAAAA-"}) Seqs.Add(s);
  for (const TFamilyCase& m : FamilyCases()) {
    auto M = m.Make(0.0L, false, 1);
    try {
      M->SetParamsFromSeqs(Seqs);
      ADD_FAILURE() << m.Name << " took data of one base";
    } catch (const EZovaError& e) {
      EXPECT_NE(std::string(e.what()).find("only A at the sites used (no C, G or T)"), std::string::npos)
          << m.Name << ": " << e.what();
    }
  }
  using TMCL = std::function<bool(PDistanceMatrix&)>;
  const std::vector<std::pair<const char*, TMCL>> Composite = {
      {"TN93", [&](PDistanceMatrix& D) { return TN93MCLDistance(Seqs, D, 3.0L, 2.0L, nullptr); }},
      {"TN93+G", [&](PDistanceMatrix& D) { return TN93GammaMCLDistance(Seqs, D, 3.0L, 2.0L, 0.5L, nullptr); }},
      {"HKY", [&](PDistanceMatrix& D) { return HKYMCLDistance(Seqs, D, 3.0L, nullptr); }},
      {"HKY+G", [&](PDistanceMatrix& D) { return HKYGammaMCLDistance(Seqs, D, 3.0L, 0.5L, nullptr); }},
  };
  for (const auto& [Name, Compute] : Composite) {
    PDistanceMatrix D(4, true);
    EXPECT_TRUE(Compute(D)) << Name;
    for (int32_t i = 1; i < 4; ++i)
      for (int32_t j = 0; j < i; ++j) EXPECT_EQ(D.Value(i, j), 0.0) << Name << " " << i << "," << j;
  }
}

// ---- A parameter that is not a number ----

// A Tamura-Nei ratio that is not a number (or infinite) is a fault, never
// the one-base limit (a rate term of exactly 0): the matrices carry NaN on
// every route (all of them for a NaN, the rows it reaches for an infinite
// ratio), at length 0 too, and the likelihood tree fails with its program
// error instead of telling the likelihood of unbounded rates.
TEST(DegenerateFrequencies, ARatioThatIsNotANumberFailsTheRun) {
  const double NaN = std::numeric_limits<double>::quiet_NaN(), Inf = std::numeric_limits<double>::infinity();
  const std::array<double, 4> Pi = {0.3, 0.2, 0.25, 0.25};
  for (const auto& [KR, KY] : {std::pair{NaN, 2.0}, std::pair{2.0, NaN}, std::pair{Inf, 2.0}})
    for (const double t : {0.0, 0.1}) {
      const std::string What = "ratios " + std::to_string(KR) + " " + std::to_string(KY) + ", t " + std::to_string(t);
      const bool All = std::isnan(KR) || std::isnan(KY);
      auto Expect = [&](auto At, const std::string& Route) {
        int32_t NaNs = 0;
        for (int32_t a = 0; a < 4; ++a)
          for (int32_t b = 0; b < 4; ++b) NaNs += std::isnan(static_cast<double>(At(a, b)));
        if (All) {
          EXPECT_EQ(NaNs, 16) << What << ", " << Route;
        } else {
          EXPECT_GE(NaNs, 4) << What << ", " << Route;
        }
      };
      for (const auto& [Build, K] : TransitionKernelBuilds()) {
        std::array<double, 16> P{};
        K->TamuraNei(&t, 1, Pi, KR, KY, P.data());
        Expect([&](int32_t a, int32_t b) { return P[static_cast<size_t>(a * 4 + b)]; }, std::string(Build) + " kernel");
      }
      TTN93Model M(0.0L, false, 1);
      M.SetFreqs(Pi[0], Pi[1], Pi[2], Pi[3]);
      M.SetParams(KR, KY);
      PMatrixOfExtended P(4);
      M.ComputeProb(P, t);
      Expect([&](int32_t a, int32_t b) { return P[a][b]; }, "extended");
    }
  TStringList Names, Seqs;
  const char* Rows[] = {"ACGTACGTAAGG", "ACGTACGTAAGA", "ACGAACTTCAGG", "ATGTACGTCAGC", "GCGTACCTAAGG"};
  for (int32_t t = 0; t < 5; ++t) {
    Names.Add(std::string(1, static_cast<char>('a' + t)));
    Seqs.Add(Rows[t]);
  }
  TTreeList List;
  ASSERT_TRUE(List.ImportFromNewick("((a:0.1,b:0.1):0.05,c:0.1,(d:0.1,e:0.2):0.1);", &Names));
  for (const bool Gamma : {false, true}) {
    THKYModel M(Gamma ? 0.5L : 0.0L, false, Gamma ? 4 : 1);
    M.SetParamsFromSeqs(Seqs);
    M.SetParams(std::numeric_limits<long double>::quiet_NaN());
    TMLTree T(Seqs, *List[0], M);
    try {
      T.Initialize(false, true);
      ADD_FAILURE() << "a kappa that is not a number gave " << static_cast<double>(T.LogLikelihood());
    } catch (const EZovaError& e) {
      EXPECT_NE(std::string(e.what()).find("not a number"), std::string::npos) << e.what();
    }
  }
}

// ---- NaN against the zero penalty ----

// The Tamura-Nei process with one thing wrong on request: matrices of NaN
// (a fault), or the identity at every length (so that differing tips are
// impossible: likelihood 0, the penalty).
class TFaultyModel : public THKYModel {
 public:
  enum class TFault { NotANumber, Frozen };
  TFaultyModel(TFault Fault) : THKYModel(0.0L, false, 1), FFault(Fault) {}
  void ComputeProb(PMatrixOfExtended& P, long double) override {
    for (int32_t a = 0; a < 4; ++a)
      for (int32_t b = 0; b < 4; ++b)
        P[a][b] = FFault == TFault::NotANumber ? std::numeric_limits<long double>::quiet_NaN() : a == b ? 1.0L : 0.0L;
  }
  bool ComputeProbBlocks(double*, const long double*, int32_t) override { return false; }

 private:
  TFault FFault;
};

// A NaN site likelihood fails the computation (never the penalty); a site
// whose likelihood is exactly 0 still counts the penalty of 706 per site.
TEST(DegenerateFrequencies, NotANumberFailsWhileZeroIsThePenalty) {
  const TFourTaxa D = FourTaxa();
  {
    TFaultyModel M(TFaultyModel::TFault::NotANumber);
    M.SetParamsFromSeqs(D.Seqs);
    TMLTree T(D.Seqs, *D.Tree, M);
    try {
      T.Initialize(false, true);
      ADD_FAILURE() << "a NaN likelihood gave " << static_cast<double>(T.LogLikelihood());
    } catch (const EZovaError& e) {
      EXPECT_NE(std::string(e.what()).find("not a number"), std::string::npos) << e.what();
    }
  }
  TFaultyModel M(TFaultyModel::TFault::Frozen);
  M.SetParamsFromSeqs(D.Seqs);
  TMLTree T(D.Seqs, *D.Tree, M);
  T.Initialize(false, true);
  // Without change a site is likely only where every tip shows one base:
  // sites 1, 5 and 8 (A) and 3 and 7 (G), each pi_x; the other five are
  // impossible.
  const double Want = 3 * std::log(0.525) + 2 * std::log(0.475) - 5 * 706.0;
  EXPECT_NEAR(static_cast<double>(T.LogLikelihood()), Want, 1e-9);
  // Such a sum is counted, and never told as a fit.
  EXPECT_EQ(T.ImpossibleSiteWeight(), 5);
  try {
    T.Optimize(nullptr, "", false);
    ADD_FAILURE() << "a fit with 5 impossible sites was told as " << static_cast<double>(T.LogLikelihood());
  } catch (const EZovaError& e) {
    EXPECT_NE(std::string(e.what()).find("5 sites of the sequences have no likelihood on this tree"), std::string::npos)
        << e.what();
  }
  THKYModel Plain(0.0L, false, 1);
  Plain.SetParamsFromSeqs(D.Seqs);
  TMLTree Possible(D.Seqs, *D.Tree, Plain);
  Possible.Initialize(false, true);
  EXPECT_EQ(Possible.ImpossibleSiteWeight(), 0);
}

}  // namespace
}  // namespace zova::test::degenerate
