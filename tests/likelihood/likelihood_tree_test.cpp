// The likelihood tree: log likelihoods against phangorn on public data, the
// configurations and kernels against per-site pruning, threads, and the
// guarded corner cases of the log likelihood.

#include "likelihood/likelihood_tree.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "common/errors.h"
#include "likelihood/cond_likelihood_kernels.h"
#include "likelihood/conf_pair_table.h"
#include "likelihood/hky_model.h"
#include "likelihood/ml_worker_pool.h"
#include "likelihood/naive_pruning.h"
#include "likelihood/tree_fixtures.h"
#include "trees/tree_data.h"

namespace zova::test {

// A random rooted tree over n taxa with lengths in [Lo, Hi].
std::unique_ptr<TTreeData> RandomTree(int32_t n, uint32_t Seed, double Lo = 0.02, double Hi = 0.3) {
  std::mt19937 Rng(Seed);
  auto t = std::make_unique<TTreeData>(n, true, false, false);
  std::vector<int32_t> Active(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) Active[static_cast<size_t>(i)] = i;
  std::uniform_real_distribution<double> Len(Lo, Hi);
  for (int32_t i = 0; i < n - 1; ++i) {
    std::uniform_int_distribution<size_t> Pick(0, Active.size() - 1);
    const size_t a = Pick(Rng);
    const int32_t x = Active[a];
    Active.erase(Active.begin() + static_cast<std::ptrdiff_t>(a));
    std::uniform_int_distribution<size_t> Pick2(0, Active.size() - 1);
    const size_t b = Pick2(Rng);
    const int32_t y = Active[b];
    Active[b] = n + i;
    t->SetNode(i, x, y);
    t->SetBLen(x, Len(Rng));
    t->SetBLen(y, Len(Rng));
  }
  return t;
}

TStringList RandomSeqs(int32_t n, int32_t L, uint32_t Seed, const std::string& Alphabet, double Ambiguous = 0.0) {
  std::mt19937 Rng(Seed);
  std::uniform_int_distribution<size_t> Pick(0, Alphabet.size() - 1);
  std::uniform_real_distribution<double> U(0, 1);
  std::string Root(static_cast<size_t>(L), 'A');
  for (char& c : Root) c = Alphabet[Pick(Rng)];
  TStringList Seqs;
  for (int32_t i = 0; i < n; ++i) {
    std::string s = Root;
    for (char& c : s) {
      if (U(Rng) < 0.3) c = Alphabet[Pick(Rng)];
      if (U(Rng) < Ambiguous) c = "-N?RY"[Pick(Rng) % 5];
    }
    Seqs.Add(s);
  }
  return Seqs;
}

// What the tips of v's clade show at the tree's site s (the alignment's
// AlignmentSite(s)), tips in the order of a walk that takes the first
// child first.
std::string CladeColumn(const TMLTree& T, const TStringList& Seqs, const TMLTreeNode* v, int32_t s) {
  std::vector<const TMLTreeNode*> Stack{v};
  std::string Column;
  while (!Stack.empty()) {
    const TMLTreeNode* w = Stack.back();
    Stack.pop_back();
    if (w->OTU())
      Column += Seqs[w->index][static_cast<size_t>(T.AlignmentSite(s) - 1)];
    else
      Stack.insert(Stack.end(), {w->des2, w->des1});
  }
  return Column;
}

// L sites whose column at site s (from 0) is Short's column (s x Step) mod
// its length: few distinct columns, each recurring along the sites.
TStringList RecurringColumns(const TStringList& Short, int32_t L, int32_t Step) {
  TStringList Seqs;
  for (int32_t t = 0; t < Short.Count(); ++t) {
    const std::string& Row = Short[t];
    std::string Long;
    for (int32_t s = 0; s < L; ++s)
      Long += Row[static_cast<size_t>(static_cast<int64_t>(s) * Step % static_cast<int64_t>(Row.size()))];
    Seqs.Add(Long);
  }
  return Seqs;
}

// ---- Agreement with phangorn on public data ----

std::unique_ptr<TGammaRateVariationModel> DnaModel(const TDnaCase& c, const TStringList& Seqs) {
  const bool Hky = c.Model == "JC" || c.Model == "K80" || c.Model == "HKY";
  std::vector<std::vector<double>> Exch;
  std::vector<double> Freq;
  DnaProcess(c, Exch, Freq);
  std::unique_ptr<TGammaRateVariationModel> M;
  const long double Shape = c.k > 1 ? c.Shape : 0.0;
  if (Hky) {
    auto h = std::make_unique<THKYModel>(Shape, c.Inv > 0, c.k);
    h->SetParamsFromSeqs(Seqs);
    h->SetFreqs(Freq[0], Freq[1], Freq[2], Freq[3]);
    h->SetParams(c.q[1] / c.q[0]);
    M = std::move(h);
  } else {
    auto r = std::make_unique<TReversibleTestModel>(4, Shape, c.Inv > 0, c.k);
    r->SetParamsFromSeqs(Seqs);
    r->SetProcess(Exch, Freq);
    M = std::move(r);
  }
  if (c.k > 1) M->SetGamma(c.Shape);
  M->SetInvar(c.Inv);
  return M;
}

TEST(LikelihoodTreePhangorn, NucleotideModelsOnFixedTrees) {
  for (const std::string Dataset : {"woodmouse", "laurasiatherian"}) {
    const TAlignment a = ReadFasta(Dataset + ".fasta");
    const auto Tree = ReadTree(Dataset + ".nwk", a.Names);
    int32_t Count = 0;
    for (const TDnaCase& c : ReadDnaCases()) {
      if (c.Dataset != Dataset) continue;
      ++Count;
      auto M = DnaModel(c, a.Seqs);
      TMLTree T(a.Seqs, *Tree, *M);
      T.NoOfThreads = Count % 2 ? 1 : 3;
      T.Initialize(false, true);
      EXPECT_NEAR(static_cast<double>(T.LogLikelihood()), c.LnL, 1e-6 * std::fabs(c.LnL))
          << Dataset << " " << c.Model << " " << c.Rates;
    }
    EXPECT_EQ(Count, 20);
  }
}

TEST(LikelihoodTreePhangorn, AminoAcidModelsOnFixedTree) {
  const TAlignment a = ReadFasta("chloroplast.fasta");
  const auto Tree = ReadTree("chloroplast.nwk", a.Names);
  const auto Cases = ReadAminoCases();
  ASSERT_EQ(Cases.size(), 16u);
  for (const TAminoCase& c : Cases) {
    std::vector<std::vector<double>> Exch;
    AminoProcess(c, Exch);
    TReversibleTestModel M(20, c.k > 1 ? c.Shape : 0.0, false, c.k);
    M.SetParamsFromSeqs(a.Seqs);
    M.SetProcess(Exch, c.bf);
    if (c.k > 1) M.SetGamma(c.Shape);
    TMLTree T(a.Seqs, *Tree, M);
    T.Initialize(false, true);
    EXPECT_NEAR(static_cast<double>(T.LogLikelihood()), c.LnL, 1e-6 * std::fabs(c.LnL))
        << c.Model << (c.PlusF ? "+F" : "") << " k=" << c.k;
  }
}

// ---- Configurations and kernels against per-site pruning ----

// HKY (kappa 2.7) or, for 20 states, a reversible process of random
// exchangeabilities at the data's frequencies (the node-level likelihoods
// rely on reversibility); gamma shape 0.5 (HKY 0.7), invariant proportion
// 0.2 with Invar.
std::unique_ptr<TGammaRateVariationModel> KernelTestModel(int32_t States, int32_t Rates, bool Invar,
                                                          const TStringList& Seqs, uint32_t Seed) {
  std::unique_ptr<TGammaRateVariationModel> M;
  if (States == 4) {
    auto h = std::make_unique<THKYModel>(0.7, Invar, Rates);
    h->SetParamsFromSeqs(Seqs);
    h->SetParams(2.7);
    M = std::move(h);
  } else {
    auto r = std::make_unique<TReversibleTestModel>(20, 0.5, Invar, Rates);
    r->SetParamsFromSeqs(Seqs);
    std::mt19937 Rng(Seed);
    std::uniform_real_distribution<double> U(0.2, 3.0);
    std::vector<std::vector<double>> Exch(20, std::vector<double>(20, 0.0));
    for (int i = 0; i < 20; ++i)
      for (int j = 0; j < i; ++j) Exch[i][j] = Exch[j][i] = U(Rng);
    std::vector<double> Freq(20);
    for (int k = 0; k < 20; ++k) Freq[k] = static_cast<double>(r->GetFreq(k));
    r->SetProcess(Exch, Freq);
    r->SetGamma(0.5);
    M = std::move(r);
  }
  if (Invar) M->SetInvar(0.2);
  return M;
}

TEST(LikelihoodTreeKernels, CompressedTablesEqualPerSitePruning) {
  struct TCase {
    int32_t n, L, States, Rates;
    bool Invar;
    double Ambiguous;
  };
  const TCase Cases[] = {{9, 120, 4, 4, true, 0.1}, {12, 60, 20, 3, false, 0.05}, {2, 30, 4, 1, false, 0.0}};
  uint32_t Seed = 7;
  for (const TCase& c : Cases) {
    const auto Tree = RandomTree(c.n, ++Seed);
    const TStringList Seqs = RandomSeqs(c.n, c.L, ++Seed, c.States == 4 ? "ACGT" : "ARNDCQEGHILKMFPSTWYV", c.Ambiguous);
    const auto M = KernelTestModel(c.States, c.Rates, c.Invar, Seqs, Seed);
    for (int32_t Threads : {1, 4}) {
      TMLTree T(Seqs, *Tree, *M);
      T.NoOfThreads = Threads;
      T.Initialize(false, true);
      const long double Naive = NaiveLogLikelihood(T);
      EXPECT_NEAR(static_cast<double>(T.LogLikelihood()), static_cast<double>(Naive), 1e-9 * std::fabs(Naive))
          << "n=" << c.n << " states=" << c.States << " threads=" << Threads;
      // The log likelihood at any node (from its upper and lower tables)
      // equals the one at the root.
      T.ResetL0();
      for (int32_t i = c.n; i < 2 * c.n - 1; ++i) {
        TMLTreeNode* v = T.Node[static_cast<size_t>(i)].get();
        if (v == T.Root) continue;
        EXPECT_NEAR(static_cast<double>(T.ComputeLogLikelihoodOfNode(v)), static_cast<double>(Naive),
                    1e-9 * std::fabs(Naive));
      }
      // A branch step scores its trial lengths from terms taken once: the
      // likelihood it returns is the whole tree's at the length it keeps.
      T.SetLogLikelihood(T.ResetL1());
      for (int32_t i = 0; i < 2 * c.n - 1; ++i) {
        TMLTreeNode* v = T.Node[static_cast<size_t>(i)].get();
        if (v == T.Root) continue;
        const long double Step = T.IterateBLenOfNode(v, T.LogLikelihood(), 0.001L);
        T.ResetProb();
        const long double Whole = T.ResetL1();
        EXPECT_NEAR(static_cast<double>(Step), static_cast<double>(Whole), 1e-9 * std::fabs(Whole))
            << "n=" << c.n << " states=" << c.States << " node=" << i;
        T.SetLogLikelihood(Whole);
        T.ResetL0();
      }
    }
  }
}

// The AVX2 build of the kernels computes what the portable one does (to
// rounding: it fuses multiply-adds), rows and scale counts alike; the
// portable lower rows are the children's partials multiplied, and the log
// likelihood is the weighted sum of the sites' logarithms, scale counts and
// invariant terms included. One and four categories have builds of their
// own; three takes the general one.
TEST(LikelihoodTreeKernels, BothBuildsAgree) {
  const clv::TKernels* Fast = clv::Avx2Kernels();
  if (!Fast) GTEST_SKIP() << "no AVX2 and FMA on this processor";
  const clv::TKernels& Ref = clv::PortableKernels();
  std::mt19937 Rng(41);
  std::uniform_real_distribution<double> U(0.0, 1.0);
  for (int32_t S : {4, 20})
    for (int32_t R : {1, 3, 4}) {
      SCOPED_TRACE(testing::Message() << S << " states, " << R << " categories");
      const int32_t Stride = ClvStride(R, S), C = 43, x = clv::KernelIndex(S);  // 43: a last partial vector of sums
      auto Random = [&](size_t n, double Scale) {
        std::vector<double> v(n);
        for (double& d : v) d = U(Rng) * Scale;
        return v;
      };
      // Children rows (some tiny, so that rows get rescaled), matrices, and
      // the identity between sites and configurations with shuffled children.
      const std::vector<double> RowsA = Random(static_cast<size_t>((C + 1) * Stride), 1.0);
      std::vector<double> RowsB = Random(static_cast<size_t>((C + 1) * Stride), 1.0);
      for (int32_t j = 1; j <= C; j += 3)
        for (int32_t i = 0; i < R * S; ++i) RowsB[static_cast<size_t>(j * Stride + i)] *= 1e-160;
      const std::vector<double> PA = Random(static_cast<size_t>(R * S * S), 1.0 / S), PB = Random(PA.size(), 1.0 / S);
      std::vector<int32_t> Site(static_cast<size_t>(C) + 1), ConfA(Site.size()), ConfB(Site.size()), Zero(Site.size());
      for (int32_t j = 1; j <= C; ++j) {
        Site[static_cast<size_t>(j)] = j;
        ConfA[static_cast<size_t>(j)] = 1 + static_cast<int32_t>(Rng() % C);
        ConfB[static_cast<size_t>(j)] = 1 + static_cast<int32_t>(Rng() % C);
      }
      const clv::TChildSide A{ConfA.data(), RowsA.data(), Zero.data(), PA.data()};
      const clv::TChildSide B{ConfB.data(), RowsB.data(), Zero.data(), PB.data()};
      std::vector<double> Out1(RowsA.size()), Out2(RowsA.size());
      std::vector<int32_t> Sc1(Site.size()), Sc2(Site.size());
      EXPECT_TRUE(Ref.LowerRows[x](R, Stride, Site.data(), A, B, Out1.data(), Sc1.data(), 1, C));
      EXPECT_TRUE(Fast->LowerRows[x](R, Stride, Site.data(), A, B, Out2.data(), Sc2.data(), 1, C));
      for (int32_t j = 1; j <= C; ++j) {
        EXPECT_EQ(Sc1[static_cast<size_t>(j)], Sc2[static_cast<size_t>(j)]);
        for (int32_t c = 0; c < R; ++c)
          for (int32_t k = 0; k < S; ++k) {
            const size_t At = static_cast<size_t>(j * Stride + c * S + k);
            long double Xa = 0.0L, Xb = 0.0L;  // PT[c][l][k] is P[c][k][l]
            for (int32_t l = 0; l < S; ++l) {
              Xa += PA[static_cast<size_t>((c * S + l) * S + k)] *
                    RowsA[static_cast<size_t>(ConfA[j] * Stride + c * S + l)];
              Xb += PB[static_cast<size_t>((c * S + l) * S + k)] *
                    RowsB[static_cast<size_t>(ConfB[j] * Stride + c * S + l)];
            }
            const double Want =
                static_cast<double>(std::ldexp(Xa * Xb, clv::ScaleExponent * Sc1[static_cast<size_t>(j)]));
            EXPECT_NEAR(Out1[At], Want, 1e-13 * Want);
            EXPECT_NEAR(Out2[At], Out1[At], 1e-13 * Out1[At]);
          }
      }
      // Upper rows from a parent's upper rows (RowsA) and the sister (B).
      EXPECT_TRUE(Ref.UpperRows[x](R, Stride, Site.data(), ConfA.data(), RowsA.data(), Zero.data(), B, PA.data(),
                                   Out1.data(), Sc1.data(), 1, C));
      EXPECT_TRUE(Fast->UpperRows[x](R, Stride, Site.data(), ConfA.data(), RowsA.data(), Zero.data(), B, PA.data(),
                                     Out2.data(), Sc2.data(), 1, C));
      for (int32_t j = 1; j <= C; ++j) {
        EXPECT_EQ(Sc1[static_cast<size_t>(j)], Sc2[static_cast<size_t>(j)]);
        for (int32_t i = 0; i < R * S; ++i) {
          const size_t At = static_cast<size_t>(j * Stride + i);
          EXPECT_NEAR(Out2[At], Out1[At], 1e-13 * Out1[At]);
        }
      }
      // Sums at a node, and from branch terms with the child's partials.
      const std::vector<double> Freq = Random(static_cast<size_t>(S), 1.0), Inv = Random(Site.size(), 1e-3);
      std::vector<int32_t> Weight(Site.size());
      for (int32_t& w : Weight) w = 1 + static_cast<int32_t>(Rng() % 3);
      clv::TLogLikelihoodInput In;
      In.R = R, In.Stride = Stride, In.C = C, In.RootSite = Site.data(), In.Conf0 = ConfA.data(),
      In.Conf1 = ConfB.data();
      In.L0 = RowsA.data(), In.Scale0 = Zero.data(), In.L1 = Out1.data(), In.Scale1 = Sc1.data();
      In.Freq = Freq.data(), In.Weight = Weight.data(), In.VarFactor = 0.25;
      for (const double* InvTerm : {static_cast<const double*>(nullptr), Inv.data()}) {
        In.InvTerm = InvTerm;
        long double Want = 0.0L;
        for (int32_t i = 1; i <= C; ++i) {
          const size_t u = static_cast<size_t>(ConfA[static_cast<size_t>(i)]),
                       l = static_cast<size_t>(ConfB[static_cast<size_t>(i)]);
          long double p = 0.0L;
          for (int32_t c = 0; c < R; ++c)
            for (int32_t k = 0; k < S; ++k)
              p += static_cast<long double>(Freq[static_cast<size_t>(k)]) * RowsA[u * Stride + c * S + k] *
                   Out1[l * Stride + c * S + k];
          p *= In.VarFactor;
          const int32_t Sc = Sc1[l];
          Want +=
              Weight[static_cast<size_t>(i)] * (InvTerm ? std::log(std::ldexp(p, -clv::ScaleExponent * Sc) + InvTerm[i])
                                                        : std::log(p) - Sc * clv::LnScaleFactor);
        }
        const double L = Ref.LogLikelihoodSum[x](In, 1, C);
        EXPECT_NEAR(L, static_cast<double>(Want), 1e-12 * std::fabs(L));
        EXPECT_NEAR(Fast->LogLikelihoodSum[x](In, 1, C), L, 1e-12 * std::fabs(L));
        TAlignedDoubles TermA1(RowsA.size()), TermA2(RowsA.size());
        std::vector<int32_t> X1(Site.size()), X2(Site.size()), TS1(Site.size()), TS2(Site.size());
        clv::TBranchTermsInput T;
        T.R = R, T.Stride = Stride, T.RootSite = Site.data(), T.Freq = Freq.data(), T.ParentConf0 = ConfA.data();
        T.ParentL0 = RowsA.data(), T.ParentScale0 = Zero.data(), T.Sister = B, T.ChildConf = ConfA.data();
        T.ChildScale = Zero.data();
        T.Sister.P = nullptr;  // the sister's rows stand for its partials
        T.A = TermA1.data(), T.X = X1.data(), T.Scale = TS1.data();
        Ref.BranchTerms[x](T, 1, C);
        const double LB = Ref.BranchLogLikelihoodSum[x](T, In, RowsA.data(), 1, C);
        T.A = TermA2.data(), T.X = X2.data(), T.Scale = TS2.data();
        Fast->BranchTerms[x](T, 1, C);
        EXPECT_NEAR(Fast->BranchLogLikelihoodSum[x](T, In, RowsA.data(), 1, C), LB, 1e-12 * std::fabs(LB));
      }
    }
}

// A branch step's trials in one sweep give, bit for bit, what one trial at a
// time gives: each trial's partials as PartialRows computes them (laid out
// row by row, a row's trials side by side) and each trial's sum as
// BranchLogLikelihoodSum, with rescaled terms and invariant sites; and the
// terms taken in the same sweep as the trials' sums are the terms and sums
// of the kernels run apart; in both builds, for every trial count a sweep
// takes, at 4 and 20 states.
TEST(LikelihoodTreeKernels, TrialSweepsEqualOneTrialAtATime) {
  std::vector<const clv::TKernels*> Builds{&clv::PortableKernels()};
  if (clv::Avx2Kernels()) Builds.push_back(clv::Avx2Kernels());
  std::mt19937 Rng(43);
  std::uniform_real_distribution<double> U(0.0, 1.0);
  for (const clv::TKernels* K : Builds)
    for (int32_t S : {4, 20})
      for (int32_t R : {1, 3, 4})
        for (int32_t N = 1; N <= clv::MaxTrials; ++N) {
          SCOPED_TRACE(testing::Message() << K->Name << ", " << S << " states, " << R << " categories, " << N);
          const int32_t Stride = ClvStride(R, S), C = 70, V = 9, x = clv::KernelIndex(S);
          const size_t Block = static_cast<size_t>(R * S * S);
          auto Random = [&](size_t n, double Scale) {
            std::vector<double> v(n);
            for (double& d : v) d = U(Rng) * Scale;
            return v;
          };
          // v's lower rows (some tiny), N sets of matrices, the terms' inputs.
          std::vector<double> L1 = Random(static_cast<size_t>((V + 1) * Stride), 1.0);
          for (int32_t i = 0; i < R * S; ++i) L1[static_cast<size_t>(2 * Stride + i)] *= 1e-200;
          const std::vector<double> P = Random(static_cast<size_t>(N) * Block, 1.0 / S);
          const std::vector<double> Parent = Random(static_cast<size_t>((C + 1) * Stride), 1.0);
          std::vector<double> Sister = Random(Parent.size(), 1.0);
          for (int32_t j = 1; j <= C; j += 5)
            for (int32_t i = 0; i < R * S; ++i) Sister[static_cast<size_t>(j * Stride + i)] *= 1e-170;
          std::vector<int32_t> Site(static_cast<size_t>(C) + 1), Conf(Site.size()), ChildConf(Site.size()),
              Scale(Site.size());
          for (int32_t j = 1; j <= C; ++j) {
            Site[static_cast<size_t>(j)] = j;
            Conf[static_cast<size_t>(j)] = 1 + static_cast<int32_t>(Rng() % C);
            ChildConf[static_cast<size_t>(j)] = 1 + static_cast<int32_t>(Rng() % V);
            Scale[static_cast<size_t>(j)] = static_cast<int32_t>(Rng() % 2);
          }
          std::vector<double> Trials(static_cast<size_t>(N) * L1.size()), One(L1.size());
          K->TrialPartialRows[x](R, Stride, N, P.data(), L1.data(), Trials.data(), 1, V);
          for (int32_t k = 0; k < N; ++k) {
            K->PartialRows[x](R, Stride, P.data() + static_cast<size_t>(k) * Block, L1.data(), One.data(), 1, V);
            for (int32_t j = 1; j <= V; ++j)
              for (int32_t i = 0; i < R * S; ++i)
                ASSERT_EQ(Trials[static_cast<size_t>((j * N + k) * Stride + i)],
                          One[static_cast<size_t>(j * Stride + i)]);
          }
          const std::vector<double> Freq = Random(static_cast<size_t>(S), 1.0), Inv = Random(Site.size(), 1e-3);
          std::vector<int32_t> Weight(Site.size());
          for (int32_t& w : Weight) w = 1 + static_cast<int32_t>(Rng() % 3);
          TAlignedDoubles A(Parent.size());
          std::vector<int32_t> X(Site.size()), TermScale(Site.size());
          clv::TBranchTermsInput T;
          T.R = R, T.Stride = Stride, T.RootSite = Site.data(), T.Freq = Freq.data(), T.ParentConf0 = Conf.data();
          T.ParentL0 = Parent.data(), T.ParentScale0 = Scale.data();
          T.Sister = {Conf.data(), Sister.data(), Scale.data(), nullptr};
          T.ChildConf = ChildConf.data(), T.ChildScale = Scale.data();
          T.A = A.data(), T.X = X.data(), T.Scale = TermScale.data();
          K->BranchTerms[x](T, 1, C);
          clv::TLogLikelihoodInput In;
          In.R = R, In.Stride = Stride, In.C = C, In.RootSite = Site.data(), In.Freq = Freq.data();
          In.Weight = Weight.data(), In.VarFactor = 0.25;
          for (const double* InvTerm : {static_cast<const double*>(nullptr), Inv.data()}) {
            In.InvTerm = InvTerm;
            double Sums[clv::MaxTrials];
            // Two ranges, as the blocks of a job split them.
            K->BranchTrialSums[x](T, In, Trials.data(), N, 1, 37, Sums);
            double Rest[clv::MaxTrials];
            K->BranchTrialSums[x](T, In, Trials.data(), N, 38, C, Rest);
            for (int32_t k = 0; k < N; ++k) {
              K->PartialRows[x](R, Stride, P.data() + static_cast<size_t>(k) * Block, L1.data(), One.data(), 1, V);
              EXPECT_EQ(Sums[k], K->BranchLogLikelihoodSum[x](T, In, One.data(), 1, 37)) << "trial " << k;
              EXPECT_EQ(Rest[k], K->BranchLogLikelihoodSum[x](T, In, One.data(), 38, C)) << "trial " << k;
            }
            // The terms and the trials' sums in one sweep: the same terms and
            // sums as the two kernels one after the other, below a parent
            // and at the root (no upper rows).
            for (const bool AtRoot : {false, true}) {
              SCOPED_TRACE(AtRoot ? "at the root" : "below a parent");
              clv::TBranchTermsInput Apart = T, Together = T;
              if (AtRoot) Apart.ParentConf0 = nullptr, Apart.ParentL0 = nullptr, Apart.ParentScale0 = nullptr;
              Together.ParentConf0 = Apart.ParentConf0, Together.ParentL0 = Apart.ParentL0;
              Together.ParentScale0 = Apart.ParentScale0;
              TAlignedDoubles A2(Parent.size());
              std::vector<int32_t> X2(Site.size()), TermScale2(Site.size());
              Together.A = A2.data(), Together.X = X2.data(), Together.Scale = TermScale2.data();
              double Want[2][clv::MaxTrials], Got[2][clv::MaxTrials];
              const int32_t Cut[3] = {1, 38, C + 1};
              for (int32_t h = 0; h < 2; ++h) {
                K->BranchTerms[x](Apart, Cut[h], Cut[h + 1] - 1);
                K->BranchTrialSums[x](Apart, In, Trials.data(), N, Cut[h], Cut[h + 1] - 1, Want[h]);
                K->BranchTermsTrialSums[x](Together, In, Trials.data(), N, Cut[h], Cut[h + 1] - 1, Got[h]);
              }
              for (int32_t h = 0; h < 2; ++h)
                for (int32_t k = 0; k < N; ++k) EXPECT_EQ(Got[h][k], Want[h][k]) << "range " << h << ", trial " << k;
              for (int32_t j = 1; j <= C; ++j) {
                ASSERT_EQ(X2[static_cast<size_t>(j)], X[static_cast<size_t>(j)]);
                ASSERT_EQ(TermScale2[static_cast<size_t>(j)], TermScale[static_cast<size_t>(j)]) << "row " << j;
                for (int32_t i = 0; i < R * S; ++i)
                  ASSERT_EQ(A2[static_cast<size_t>(j * Stride + i)], A[static_cast<size_t>(j * Stride + i)]) << "row " << j;
              }
            }
          }
        }
}

// The root's rows with their sums in one sweep give, bit for bit, the rows
// LowerRows writes and per block of configurations the sum LogLikelihoodSum
// takes over them: sides with and without matrices, rows rescaled once and
// twice, child scale counts, invariant sites, a row that is 0 everywhere, and
// ranges of whole blocks as a pass hands them out; in both builds, at 4 and
// 20 states.
TEST(LikelihoodTreeKernels, RootRowsWithTheirSumsEqualRowsThenSums) {
  std::vector<const clv::TKernels*> Builds{&clv::PortableKernels()};
  if (clv::Avx2Kernels()) Builds.push_back(clv::Avx2Kernels());
  constexpr int32_t B = clv::LnLBlock;
  struct TRootSumCase {
    bool PA, PB;  // the sides have matrices (else tip partials as they are)
    bool Invar, ZeroRow;
  };
  const TRootSumCase Cases[] = {
      {true, true, false, false}, {true, false, true, false}, {false, false, false, false}, {true, true, true, true}};
  std::mt19937 Rng(47);
  std::uniform_real_distribution<double> U(0.0, 1.0);
  for (const clv::TKernels* K : Builds)
    for (int32_t S : {4, 20})
      for (int32_t R : {1, 3, 4})
        for (const TRootSumCase& c : Cases) {
          SCOPED_TRACE(testing::Message() << K->Name << ", " << S << " states, " << R << " categories, sides "
                                          << c.PA << c.PB << ", invariant " << c.Invar << ", zero row " << c.ZeroRow);
          // 2 whole blocks and a part; the sites a shuffle of more sites.
          const int32_t Stride = ClvStride(R, S), C = 2 * B + 22, Sites = C + 30, x = clv::KernelIndex(S);
          auto Random = [&](size_t n, double Scale) {
            std::vector<double> v(n);
            for (double& d : v) d = U(Rng) * Scale;
            return v;
          };
          std::vector<double> RowsA = Random(static_cast<size_t>((C + 1) * Stride), 1.0),
                              RowsB = Random(RowsA.size(), 1.0);
          for (int32_t j = 1; j <= C; j += 4)
            for (int32_t i = 0; i < R * S; ++i) {
              RowsA[static_cast<size_t>(j * Stride + i)] *= 1e-150;
              if (j % 8 == 1) RowsB[static_cast<size_t>(j * Stride + i)] *= 1e-170;  // twice
            }
          if (c.ZeroRow)
            for (int32_t i = 0; i < R * S; ++i) RowsB[static_cast<size_t>(5 * Stride + i)] = 0.0;
          const std::vector<double> PA = Random(static_cast<size_t>(R * S * S), 1.0 / S), PB = Random(PA.size(), 1.0 / S);
          std::vector<int32_t> Site(static_cast<size_t>(C) + 1), Conf1(static_cast<size_t>(Sites) + 1),
              ConfA(Conf1.size()), ConfB(Conf1.size()), ScA(static_cast<size_t>(C) + 1), ScB(ScA.size());
          std::vector<int32_t> Order(static_cast<size_t>(Sites));
          for (int32_t s = 0; s < Sites; ++s) Order[static_cast<size_t>(s)] = s + 1;
          std::shuffle(Order.begin(), Order.end(), Rng);
          for (int32_t j = 1; j <= C; ++j) {
            const int32_t s = Order[static_cast<size_t>(j - 1)];
            Site[static_cast<size_t>(j)] = s;
            Conf1[static_cast<size_t>(s)] = j;
            ConfA[static_cast<size_t>(s)] = 1 + static_cast<int32_t>(Rng() % C);
            ConfB[static_cast<size_t>(s)] = 1 + static_cast<int32_t>(Rng() % C);
            ScA[static_cast<size_t>(j)] = static_cast<int32_t>(Rng() % 2);
            ScB[static_cast<size_t>(j)] = static_cast<int32_t>(Rng() % 3);
          }
          ConfB[static_cast<size_t>(Site[9])] = 5;  // the zero row, if any, at configuration 9
          const clv::TChildSide A{ConfA.data(), RowsA.data(), ScA.data(), c.PA ? PA.data() : nullptr};
          const clv::TChildSide Bs{ConfB.data(), RowsB.data(), ScB.data(), c.PB ? PB.data() : nullptr};
          const std::vector<double> Freq = Random(static_cast<size_t>(S), 1.0), Inv = Random(Site.size(), 1e-3);
          std::vector<int32_t> Weight(Site.size());
          for (int32_t& w : Weight) w = 1 + static_cast<int32_t>(Rng() % 3);
          // Separately: the rows, then each block's sum over them.
          TAlignedDoubles Rows1(RowsA.size()), Rows2(RowsA.size());
          std::vector<int32_t> Sc1(Site.size()), Sc2(Site.size());
          const bool Ok1 = K->LowerRows[x](R, Stride, Site.data(), A, Bs, Rows1.data(), Sc1.data(), 1, C);
          EXPECT_EQ(Ok1, !c.ZeroRow);
          clv::TLogLikelihoodInput In;
          In.R = R, In.Stride = Stride, In.C = C, In.RootSite = Site.data(), In.Conf1 = Conf1.data();
          In.L1 = Rows1.data(), In.Scale1 = Sc1.data(), In.Freq = Freq.data(), In.Weight = Weight.data();
          In.VarFactor = 0.25, In.InvTerm = c.Invar ? Inv.data() : nullptr;
          const int32_t Blocks = (C + B - 1) / B;
          std::vector<double> Want(static_cast<size_t>(Blocks));
          for (int32_t b = 0; b < Blocks; ++b)
            Want[static_cast<size_t>(b)] = K->LogLikelihoodSum[x](In, b * B + 1, std::min((b + 1) * B, C));
          // Together, over all rows at once and in ranges of whole blocks.
          for (const std::vector<int32_t>& Cuts : {std::vector<int32_t>{1, C + 1}, std::vector<int32_t>{1, B + 1, C + 1},
                                                  std::vector<int32_t>{1, 2 * B + 1, C + 1}}) {
            std::fill(Rows2.begin(), Rows2.end(), 0.0);
            std::vector<double> Sums(static_cast<size_t>(Blocks), 0.0);
            bool Ok2 = true;
            for (size_t k = 0; k + 1 < Cuts.size(); ++k)
              Ok2 = K->LowerRowsSum[x](In, A, Bs, Rows2.data(), Sc2.data(), Cuts[k], Cuts[k + 1] - 1,
                                       Sums.data() + (Cuts[k] - 1) / B) &&
                    Ok2;
            EXPECT_EQ(Ok2, Ok1);
            for (int32_t j = 1; j <= C; ++j) {
              ASSERT_EQ(Sc2[static_cast<size_t>(j)], Sc1[static_cast<size_t>(j)]) << "row " << j;
              for (int32_t i = 0; i < R * S; ++i)
                ASSERT_EQ(Rows2[static_cast<size_t>(j * Stride + i)], Rows1[static_cast<size_t>(j * Stride + i)])
                    << "row " << j;
            }
            for (int32_t b = 0; b < Blocks; ++b)
              EXPECT_EQ(Sums[static_cast<size_t>(b)], Want[static_cast<size_t>(b)]) << "block " << b;
          }
        }
}

// A pass over all lower tables sums the root's rows as it computes them: the
// same log likelihood, to the bit, as the sum over the finished root table,
// on any number of threads (the root's rows then come in chunks of whole
// blocks).
TEST(LikelihoodTreeKernels, PassSumsEqualTheSumOverTheRootTable) {
  struct TPassSumCase {
    int32_t n, L, States, Rates;
    bool Invar;
  };
  const TPassSumCase Cases[] = {{60, 700, 4, 4, true}, {5, 40, 4, 4, false}, {14, 300, 20, 4, false}};
  uint32_t Seed = 70;
  for (const TPassSumCase& c : Cases) {
    SCOPED_TRACE(testing::Message() << c.n << " taxa, " << c.States << " states");
    const auto Tree = RandomTree(c.n, ++Seed);
    const TStringList Seqs = RandomSeqs(c.n, c.L, ++Seed, c.States == 4 ? "ACGT" : "ARNDCQEGHILKMFPSTWYV", 0.05);
    const auto M = KernelTestModel(c.States, c.Rates, c.Invar, Seqs, Seed);
    long double One = 0.0L;
    for (int32_t Threads : {1, 2, 4}) {
      TMLTree T(Seqs, *Tree, *M);
      T.NoOfThreads = Threads;
      T.Initialize(false, true);
      const long double Pass = T.ResetL1();
      EXPECT_EQ(Pass, T.ComputeLogLikelihood()) << Threads << " threads";
      if (Threads == 1) One = Pass;
      EXPECT_EQ(Pass, One) << Threads << " threads";
    }
  }
}

// The sums take their own logarithms (four at a time, without calls): each
// within two units in the last place of the library's, from the largest
// site likelihood down to values below double's normal range, and a
// likelihood that is not positive costs the penalty per unit of weight.
TEST(LikelihoodTreeKernels, SumsTakeExactLogarithms) {
  std::vector<const clv::TKernels*> Builds{&clv::PortableKernels()};
  if (clv::Avx2Kernels()) Builds.push_back(clv::Avx2Kernels());
  std::mt19937 Rng(7);
  std::uniform_real_distribution<double> Mantissa(1.0, 2.0);
  // One category of four states: the site likelihood is the row's first entry.
  std::vector<double> Rows(16 * 8, 0.0);
  std::vector<int32_t> Site(8), Conf(8), Weight(8, 1), Zero(8, 0);
  const std::vector<double> Freq{1.0, 0.0, 0.0, 0.0};
  clv::TLogLikelihoodInput In;
  In.R = 1, In.Stride = 8, In.C = 1, In.RootSite = Site.data(), In.Conf1 = Conf.data(), In.L1 = Rows.data();
  In.Freq = Freq.data(), In.Weight = Weight.data(), In.VarFactor = 1.0;
  Site[1] = 1, Conf[1] = 1;
  for (const clv::TKernels* K : Builds)
    for (int e = -1070; e <= 0; e += 7) {
      const double p = std::ldexp(Mantissa(Rng), e - 1);
      Rows[8] = p;
      const double Want = std::log(p);
      EXPECT_NEAR(K->LogLikelihoodSum[0](In, 1, 1), Want, 2 * std::numeric_limits<double>::epsilon() * std::fabs(Want))
          << K->Name << " " << p;
    }
  for (const clv::TKernels* K : Builds) {
    Rows[8] = 0.0;
    Weight[1] = 3;
    EXPECT_DOUBLE_EQ(K->LogLikelihoodSum[0](In, 1, 1), -3 * In.ZeroPenalty) << K->Name;
    Weight[1] = 1;
  }
}

// One column over many taxa: its likelihood (below 1e-308) is the
// product of the children's terms, held by rescaling, never their sum.
TEST(LikelihoodTreeKernels, OneColumnThatUnderflowsIsStillMultiplied) {
  const int32_t n = 1500;
  const auto Tree = RandomTree(n, 99, 0.5, 1.5);
  const TStringList Seqs = RandomSeqs(n, 1, 5, "ACGT");
  THKYModel M(0.0, false, 1);
  M.SetParamsFromSeqs(Seqs);
  TMLTree T(Seqs, *Tree, M);
  T.NoOfThreads = 1;
  T.Initialize(false, true);
  const long double Naive = NaiveLogLikelihood(T);
  ASSERT_LT(Naive, -700.0L);  // below double's range as a plain likelihood
  EXPECT_NEAR(static_cast<double>(T.LogLikelihood()), static_cast<double>(Naive), 1e-9 * std::fabs(Naive));
}

// A job takes a second thread only when its work pays for waking one, and
// hands out chunks large enough that a hand-out is a small part of them.
TEST(LikelihoodTreeKernels, JobsTakeTheThreadsTheirSizePays) {
  struct TCase {
    int32_t Items;
    double Work;
    int32_t MaxThreads;
    int32_t Threads, Chunk;
  };
  const TCase Cases[] = {
      {1, 1e6, 8, 1, 1},          // a single item stays with the poster
      {10, 100.0, 8, 1, 10},      // a small node: one thread, one chunk
      {40, 144.0, 8, 1, 40},      // below the work of two threads
      {1600, 144.0, 2, 2, 200},   // the rows of a large node: a quarter share per chunk
      {1600, 144.0, 8, 8, 50},    // eight threads: smaller chunks
      {25, 2560.0, 8, 2, 3},      // blocks of a sum: chunks of at least MinChunkWork
      {100000, 1.0, 4, 4, 6250},  // tiny items never go out one by one
      {3, 1e6, 8, 3, 1},          // never more threads than items
  };
  for (const TCase& c : Cases) {
    const TJobSplit s = SplitJob(c.Items, c.Work, c.MaxThreads);
    EXPECT_EQ(s.Threads, c.Threads) << c.Items << " x " << c.Work;
    EXPECT_EQ(s.Chunk, c.Chunk) << c.Items << " x " << c.Work;
    EXPECT_GE(s.Chunk * c.Work, std::min(MinChunkWork, c.Items * c.Work));
  }
}

// Jobs of every size in quick succession, with a changing number of
// threads taking part: every job finishes and the tables equal those of one
// thread (a late thread must never act on the next job's count).
TEST(LikelihoodTreeKernels, PoolRunsJobsOfEverySize) {
  const auto Tree = RandomTree(40, 17);
  const TStringList Seqs = RandomSeqs(40, 300, 18, "ACGT", 0.05);
  THKYModel M(0.5, false, 4);
  M.SetParamsFromSeqs(Seqs);
  TMLTree T(Seqs, *Tree, M);
  T.NoOfThreads = 16;  // more threads than processors: some are always late
  T.Initialize(false, true);
  const long double L = T.LogLikelihood();
  T.StartL0L1Thread();
  for (int32_t Round = 0; Round < 300; ++Round)
    for (int32_t i = 40; i < 79; ++i) T.ComputeL1OfNode(T.Node[static_cast<size_t>(i)].get());
  // Node by node, and the whole pass in one job, give the same tables and sum.
  EXPECT_EQ(T.ComputeLogLikelihood(), L);
  EXPECT_EQ(T.ResetL1(), L);
  T.StopL0L1Thread();
  TMLTree One(Seqs, *Tree, M);
  One.NoOfThreads = 1;
  One.Initialize(false, true);
  EXPECT_EQ(One.LogLikelihood(), L);
  // The threads' tree numbers its configurations part by part: each site's
  // row, not each number's, is the same.
  for (int32_t i = 40; i < 79; ++i) {
    const TMLTreeNode &a = *T.Node[static_cast<size_t>(i)], &b = *One.Node[static_cast<size_t>(i)];
    for (int32_t s = 1; s <= 300; ++s) {
      const int32_t x = a.conf1[static_cast<size_t>(s)], y = b.conf1[static_cast<size_t>(s)];
      ASSERT_EQ(a.Scale1[static_cast<size_t>(x)], b.Scale1[static_cast<size_t>(y)]) << "node " << i << " site " << s;
      for (int32_t k = 0; k < 16; ++k) ASSERT_EQ(a.L1Row(x)[k], b.L1Row(y)[k]) << "node " << i << " site " << s;
    }
  }
}

// A thread started off a processor runs its body elsewhere (while its
// creator keeps that processor busy) and is not pinned: its mask is the
// creator's, whichever processor it is asked to leave (one it may not run
// on, none, one past the last).
TEST(LikelihoodTreeKernels, AThreadStartsOffAProcessorAndKeepsItsCreatorsMask) {
  cpu_set_t Before;
  ASSERT_EQ(sched_getaffinity(0, sizeof Before, &Before), 0);
  int Outside = -1;
  for (int c = 0; c < CPU_SETSIZE && Outside < 0; ++c)
    if (!CPU_ISSET(c, &Before)) Outside = c;
  for (const int Cpu : {sched_getcpu(), -1, Outside, CPU_SETSIZE}) {
    cpu_set_t After;
    std::atomic<int> Ran{-1};
    {
      TOffProcessorThread t(Cpu, [&] {
        sched_getaffinity(0, sizeof After, &After);
        Ran.store(sched_getcpu());
      });
      // Busy here until the body has run: it cannot have run on this
      // processor in between.
      const auto Until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (Ran.load() < 0 && std::chrono::steady_clock::now() < Until) CpuRelax();
    }
    ASSERT_GE(Ran.load(), 0) << "processor " << Cpu;
    EXPECT_TRUE(CPU_EQUAL(&Before, &After)) << "processor " << Cpu;
    if (Cpu == sched_getcpu() && CPU_COUNT(&Before) >= 2) {
      EXPECT_NE(Ran.load(), Cpu);
    }
  }
}

// A pool spins long at its waits only where its threads fit the processors
// the process may use; with more threads than processors (here one) its
// waits yield soon, so the members of a pass in parts still take turns,
// and the fit is one thread's.
TEST(LikelihoodTreeKernels, APoolWithMoreThreadsThanProcessorsStillFitsAsOneThread) {
  const int32_t n = 12, Sites = 2 * TMLTree::MinSitesPerPart;
  const auto Tree = RandomTree(n, 25);
  const TStringList Seqs = RandomSeqs(n, Sites, 26, "ACGT", 0.05);
  THKYModel M(0.5, false, 4), MOne(0.5, false, 4);
  M.SetParamsFromSeqs(Seqs);
  MOne.SetParamsFromSeqs(Seqs);
  TMLTree T(Seqs, *Tree, M), One(Seqs, *Tree, MOne);
  T.NoOfThreads = 2;
  cpu_set_t All;
  ASSERT_EQ(sched_getaffinity(0, sizeof All, &All), 0);
  if (CPU_COUNT(&All) >= 2) EXPECT_TRUE(TComputeL0L1Thread(T, 2).FitsProcessors());
  int First = 0;
  while (!CPU_ISSET(First, &All)) ++First;
  bool FitsOne = false, FitsTwo = true;
  std::thread([&] {
    cpu_set_t Single;
    CPU_ZERO(&Single);
    CPU_SET(First, &Single);
    ASSERT_EQ(sched_setaffinity(0, sizeof Single, &Single), 0);
    FitsOne = TComputeL0L1Thread(T, 1).FitsProcessors();
    FitsTwo = TComputeL0L1Thread(T, 2).FitsProcessors();
    T.Initialize(false, true);
    ASSERT_EQ(T.ConfPartCount(), 2);
    T.Optimize(nullptr, "", false);
  }).join();
  EXPECT_TRUE(FitsOne);
  EXPECT_FALSE(FitsTwo);
  One.Initialize(false, true);
  One.Optimize(nullptr, "", false);
  EXPECT_EQ(T.LogLikelihood(), One.LogLikelihood());
}

// Pool threads yield for a while after a job and then sleep, or sleep at
// once when the tree numbers its configurations (threads of its own): a
// job that comes after they have gone to sleep wakes them, in parts and in
// chunks, and computes what the tree computed before.
TEST(LikelihoodTreeKernels, PoolThreadsThatHaveGoneToSleepWakeForTheNextJob) {
  const int32_t n = 30, Sites = 4 * TMLTree::MinSitesPerPart;
  const auto Tree = RandomTree(n, 23);
  const TStringList Seqs = RandomSeqs(n, Sites, 24, "ACGT", 0.05);
  THKYModel M(0.5, false, 4);
  M.SetParamsFromSeqs(Seqs);
  TMLTree T(Seqs, *Tree, M), One(Seqs, *Tree, M);
  T.NoOfThreads = 4;
  One.NoOfThreads = 1;
  T.Initialize(false, true);
  One.Initialize(false, true);
  const long double L = One.LogLikelihood();
  ASSERT_EQ(T.LogLikelihood(), L);
  for (int32_t Round = 0; Round < 3; ++Round) {
    std::this_thread::sleep_for(2 * PoolYieldTime);
    EXPECT_EQ(T.ResetL1(), L) << "round " << Round;  // the pass over all tables, one part per thread
    std::this_thread::sleep_for(2 * PoolYieldTime);
    T.ComputeL1OfNode(T.Root);  // the root's rows in chunks
    EXPECT_EQ(T.ComputeLogLikelihood(), L) << "round " << Round;
  }
  for (int32_t Round = 0; Round < 3; ++Round) {
    T.InitSiteConfig();
    EXPECT_EQ(T.ResetL1(), L) << "after a numbering, round " << Round;
    T.InitSiteConfig();
    T.ResetL1();
    T.ComputeL1OfNode(T.Root);
    EXPECT_EQ(T.ComputeLogLikelihood(), L) << "after a numbering, round " << Round;
  }
}

// Tables of rows and their scales from a page up start on a page and keep
// every page they touch to themselves (threads in parts write neighbouring
// tables); smaller ones are 64-byte aligned. Sizes around the page, made
// in turn as a tree makes its nodes' tables, and one grown in place.
TEST(LikelihoodTreeKernels, TablesFromAPageUpHaveTheirPagesToThemselves) {
  constexpr uintptr_t Page = 4096;
  std::vector<TAlignedDoubles> Rows;
  std::vector<TAlignedScales> Scales;
  for (const size_t n : {1, 3, 511, 512, 513, 1000, 1023, 1024, 1025, 4097, 30000}) {
    Rows.emplace_back(n);
    Scales.emplace_back(n, 0);
  }
  Rows.back().resize(70000);
  struct TSpan {
    uintptr_t Begin, End;
  };
  std::vector<TSpan> Spans;
  for (const auto& r : Rows)
    Spans.push_back({reinterpret_cast<uintptr_t>(r.data()), reinterpret_cast<uintptr_t>(r.data() + r.size())});
  for (const auto& s : Scales)
    Spans.push_back({reinterpret_cast<uintptr_t>(s.data()), reinterpret_cast<uintptr_t>(s.data() + s.size())});
  for (size_t i = 0; i < Spans.size(); ++i) {
    const TSpan& a = Spans[i];
    EXPECT_EQ(a.Begin % 64, 0u) << i;
    if (a.End - a.Begin < Page) continue;
    EXPECT_EQ(a.Begin % Page, 0u) << i;
    const uintptr_t LastPage = (a.End - 1) / Page * Page;
    for (size_t j = 0; j < Spans.size(); ++j)
      if (j != i) {
        const TSpan& b = Spans[j];
        EXPECT_TRUE(b.End <= a.Begin || b.Begin >= LastPage + Page) << i << " shares a page with " << j;
      }
  }
}

// On several threads every node but the root numbers the configurations of
// each part of the sites on its own (the thread of a part then reads only
// rows of its part): a number's sites all lie in one part, numbers rise
// with their first sites within a part, the parts' rows lie
// TMLTree::PartGapBytes apart in every table, and within a part two sites share a number
// exactly when the node's clade shows the same at both. The root numbers
// over all sites, as on one thread, so its sums are the same. Parts of
// fewer than TMLTree::MinSitesPerPart sites are not made: more threads than
// that allows make as many parts as it does.
TEST(LikelihoodTreeConfigs, EachPartNumbersItsOwnSitesAndTheRootAllOfThem) {
  const int32_t n = 12, L = 3 * TMLTree::MinSitesPerPart, Parts = 3;
  const auto Tree = RandomTree(n, 41);
  // Few distinct columns, so that patterns recur in every part.
  const TStringList Seqs = RecurringColumns(RandomSeqs(n, 30, 42, "ACGT", 0.05), L, 7);
  THKYModel M(0.5, false, 4);
  M.SetParamsFromSeqs(Seqs);
  TMLTree T(Seqs, *Tree, M), One(Seqs, *Tree, M), Four(Seqs, *Tree, M);
  T.NoOfThreads = Parts;
  One.NoOfThreads = 1;
  Four.NoOfThreads = 4;  // three parts: four would get 750 sites
  T.Initialize(false, true);
  One.Initialize(false, true);
  Four.Initialize(false, true);
  EXPECT_EQ(T.LogLikelihood(), One.LogLikelihood());
  EXPECT_EQ(Four.LogLikelihood(), One.LogLikelihood());
  EXPECT_EQ(T.Root->conf1, One.Root->conf1);
  EXPECT_EQ(T.ConfCount, One.ConfCount);
  ASSERT_EQ(T.ConfPartCount(), Parts);
  auto PartOf = [&](int32_t s) {
    int32_t p = 0;
    while (p + 1 < Parts && T.PartStart(p + 1) <= s) ++p;
    return p;
  };
  int32_t InMoreParts = 0;
  for (int32_t i = n; i < 2 * n - 1; ++i) {
    const TMLTreeNode* v = T.Node[static_cast<size_t>(i)].get();
    const TMLTreeNode* w = Four.Node[static_cast<size_t>(i)].get();
    if (v == T.Root) continue;
    EXPECT_EQ(w->conf1, v->conf1) << "node " << i;
    // A span of rows per part, in the order of their first sites, the
    // parts a gap of numbers apart that no site shows: PartGapBytes of
    // rows, or in a small table as many rows as it has in all.
    ASSERT_EQ(v->Spans1.size(), static_cast<size_t>(Parts)) << "node " << i;
    EXPECT_EQ(v->Spans1.front().First, 1);
    EXPECT_EQ(v->Spans1.back().Last, v->NoOfConfs1);
    const int64_t Rows = v->ShownConfs1(), GapRows = TMLTree::PartGapBytes / (v->Stride() * 8);
    EXPECT_LE(v->NoOfConfs1 - Rows, std::max<int64_t>(Rows, Parts - 1)) << "node " << i;
    for (int32_t p = 0; p < Parts; ++p) {
      const TRowSpan& r = v->Spans1[static_cast<size_t>(p)];
      for (int32_t c = r.First + 1; c <= r.Last; ++c)
        ASSERT_LT(v->site1[static_cast<size_t>(c - 1)], v->site1[static_cast<size_t>(c)]);
      if (p == 0) continue;
      const TRowSpan& q = v->Spans1[static_cast<size_t>(p - 1)];
      EXPECT_GE(r.First - q.Last - 1, std::min(GapRows, std::max<int64_t>(1, Rows / (Parts - 1)))) << "node " << i;
      for (int32_t c = q.Last + 1; c < r.First; ++c) ASSERT_EQ(v->site1[static_cast<size_t>(c)], 0) << i;
    }
    // Per part: a pattern has one number and a number one pattern.
    std::vector<std::map<std::string, int32_t>> NumberOf(Parts);
    std::map<int32_t, std::string> PatternOf;
    std::map<std::string, std::set<int32_t>> PartsOf;
    ASSERT_EQ(v->Spans0.size(), static_cast<size_t>(Parts)) << "node " << i;
    for (int32_t s = 1; s <= L; ++s) {
      const int32_t c = v->conf1[static_cast<size_t>(s)], p = PartOf(s);
      ASSERT_EQ(p, PartOf(v->site1[static_cast<size_t>(c)])) << "node " << i << " site " << s;
      const int32_t u = v->conf0()[static_cast<size_t>(s)];
      const TRowSpan& Upper = v->Spans0[static_cast<size_t>(p)];
      ASSERT_TRUE(u >= Upper.First && u <= Upper.Last) << "node " << i << " site " << s;
      ASSERT_EQ(p, PartOf(v->site0[static_cast<size_t>(u)])) << "node " << i << " site " << s;
      const std::string Pattern = CladeColumn(T, Seqs, v, s);
      ASSERT_EQ(NumberOf[static_cast<size_t>(p)].emplace(Pattern, c).first->second, c) << i << " " << s;
      ASSERT_EQ(PatternOf.emplace(c, Pattern).first->second, Pattern) << i << " " << s;
      PartsOf[Pattern].insert(p);
    }
    for (const auto& [Pattern, In] : PartsOf) InMoreParts += In.size() > 1;
  }
  EXPECT_GT(InMoreParts, 0);  // the fixture has patterns in more than one part
}

// A root between two clades of many taxa: each child's upper table is its
// sister's lower one, numbered in parts with the gaps between the parts, so
// on two threads or more it holds more numbers than there are sites (the
// columns are diverse enough that nearly every site of a large clade shows
// a configuration of its own). Wherever the root lies and on one to four
// threads, the log likelihood is the per-site pruning's (the model is
// reversible, so the root's place changes nothing); where the root's
// children have the largest upper tables, so is the likelihood at every
// node from its upper and lower tables.
TEST(LikelihoodTreeConfigs, EveryRootOnOneToFourThreadsGivesThePruningLikelihood) {
  struct TCase {
    int32_t n, L, Rates;
  };
  const TCase Cases[] = {{40, 4 * TMLTree::MinSitesPerPart, 1}, {30, 2 * TMLTree::MinSitesPerPart, 4}};
  uint32_t Seed = 70;
  for (const TCase& c : Cases) {
    SCOPED_TRACE(::testing::Message() << c.n << " x " << c.L << ", " << c.Rates << " rates");
    const auto Tree = RandomTree(c.n, ++Seed);
    const TStringList Seqs = RandomSeqs(c.n, c.L, ++Seed, "ACGT", 0.02);
    const auto M = KernelTestModel(4, c.Rates, false, Seqs, Seed);
    TMLTree Reference(Seqs, *Tree, *M);
    const long double Naive = NaiveLogLikelihood(Reference);
    const double Tol = 1e-9 * std::fabs(static_cast<double>(Naive));
    for (int32_t Threads = 1; Threads <= 4; ++Threads) {
      TMLTree T(Seqs, *Tree, *M);
      T.NoOfThreads = Threads;
      // The branches of the unrooted tree, by their two ends.
      std::vector<std::pair<TMLTreeNode*, TMLTreeNode*>> Branches{{T.Root->des1, T.Root->des2}};
      for (const auto& p : T.Node)
        if (p && p.get() != T.Root && p->anc != T.Root) Branches.emplace_back(p.get(), p->anc);
      ASSERT_EQ(Branches.size(), static_cast<size_t>(2 * c.n - 3));
      auto RootOn = [&T](const std::pair<TMLTreeNode*, TMLTreeNode*>& b) {
        T.ChangeRoot(b.first->anc == b.second ? b.first : b.second);
        const std::set<TMLTreeNode*> Ends{b.first, b.second}, Children{T.Root->des1, T.Root->des2};
        ASSERT_EQ(Ends, Children);
        T.Initialize(false, true);
      };
      int32_t MostUpperRows = 0;
      size_t Widest = 0;
      for (size_t b = 0; b < Branches.size(); ++b) {
        RootOn(Branches[b]);
        ASSERT_EQ(T.ConfPartCount(), std::min(Threads, c.L / TMLTree::MinSitesPerPart));
        EXPECT_NEAR(static_cast<double>(T.LogLikelihood()), static_cast<double>(Naive), Tol)
            << Threads << " threads, root between nodes " << Branches[b].first->index << " and "
            << Branches[b].second->index;
        for (const TMLTreeNode* d : {T.Root->des1, T.Root->des2})
          if (!d->OTU() && d->NoOfConfs0 > MostUpperRows) {
            MostUpperRows = d->NoOfConfs0;
            Widest = b;
          }
      }
      // The fixture reaches tables past the sites wherever there are parts.
      if (Threads > 1) EXPECT_GT(MostUpperRows, c.L) << Threads << " threads";
      RootOn(Branches[Widest]);
      T.ResetL0();
      for (int32_t i = c.n; i < 2 * c.n - 1; ++i) {
        TMLTreeNode* v = T.Node[static_cast<size_t>(i)].get();
        if (v == T.Root) continue;
        EXPECT_NEAR(static_cast<double>(T.ComputeLogLikelihoodOfNode(v)), static_cast<double>(Naive), Tol)
            << Threads << " threads, node " << i;
      }
    }
  }
}

TEST(LikelihoodTreeConfigs, TipsCodedOnSetupThreadsAsOnOne) {
  // Enough residues for four setup threads; with the model's parameters
  // not yet set, the tips coded beside the model's estimate on half of
  // them each, or, where the residues are too few to share out, on a second
  // setup thread. Lower case, U, ambiguities and gaps among them.
  struct TCase {
    const char* Name;
    int32_t Sites;
    int32_t Threads;
    bool EstimateInTree;
  };
  const TCase Cases[] = {{"shared out, two threads", 60000, 2, false},
                         {"shared out, four threads", 60000, 4, false},
                         {"shared out beside the estimate, two threads", 60000, 2, true},
                         {"shared out beside the estimate, four threads", 60000, 4, true},
                         {"beside the estimate", 3000, 2, true},
                         {"beside the estimate, more threads", 3000, 4, true}};
  const int32_t n = 18;
  const auto Tree = RandomTree(n, 43);
  for (const TCase& c : Cases) {
    SCOPED_TRACE(c.Name);
    const int32_t L = c.Sites;
    const TStringList Seqs = RandomSeqs(n, L, 44, "ACGTacgtuU", 0.05);
    THKYModel M1(0.5, false, 4), MT(0.5, false, 4);
    if (!c.EstimateInTree) {
      M1.SetParamsFromSeqs(Seqs);
      MT.SetParamsFromSeqs(Seqs);
    }
    MT.SetSetupThreads(c.Threads);
    TMLTree One(Seqs, *Tree, M1), Many(Seqs, *Tree, MT);
    EXPECT_EQ(MT.SetupThreads(), c.Threads);  // given back after the estimate
    // The same estimate, to the bit.
    EXPECT_EQ(M1.GetKappa(), MT.GetKappa());
    EXPECT_EQ(M1.Gamma(), MT.Gamma());
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(M1.GetFreq(i), MT.GetFreq(i));
    for (int32_t j = 1; j <= L; ++j) ASSERT_EQ(One.AlignmentSite(j), Many.AlignmentSite(j)) << j;
    for (int32_t t = 0; t < n; ++t) {
      const TMLTreeNode& a = *One.Node[static_cast<size_t>(t)];
      const TMLTreeNode& b = *Many.Node[static_cast<size_t>(t)];
      ASSERT_EQ(a.conf1.size(), static_cast<size_t>(L) + 1);
      EXPECT_EQ(a.conf1, b.conf1) << "tip " << t;
      EXPECT_EQ(a.site1, b.site1) << "tip " << t;
      EXPECT_EQ(a.g1, b.g1) << "tip " << t;
      EXPECT_EQ(a.NoOfConfs1, b.NoOfConfs1);
      for (int32_t k = 1; k <= a.NoOfConfs1; ++k)
        for (int32_t x = 0; x < a.Stride(); ++x) ASSERT_EQ(a.L1Row(k)[x], b.L1Row(k)[x]) << "tip " << t;
    }
    One.Initialize(false, true);
    Many.Initialize(false, true);
    EXPECT_EQ(One.LogLikelihood(), Many.LogLikelihood());
  }
}

TEST(LikelihoodTreeConfigs, InvariantStatesOfEveryConfigurationFromItsColumnOnAnyThreads) {
  // The states a root configuration allows at every tip, and whether all
  // tips have a gap there, against the alignment's column: columns of a
  // base with ambiguities and gaps among them, gaps alone, and random ones;
  // enough of them for the tree's threads to share the configurations out.
  const int32_t n = 18, L = 60000;
  const auto Tree = RandomTree(n, 71);
  const TStringList Random = RandomSeqs(n, L, 72, "ACGT", 0.05);
  std::vector<std::string> Rows(static_cast<size_t>(n));
  for (int32_t t = 0; t < n; ++t) Rows[static_cast<size_t>(t)] = Random[t];
  std::mt19937 Rng(73);
  for (size_t j = 0; j < static_cast<size_t>(L); ++j) {
    if (j % 4 == 3) continue;  // random
    const char Base = "ACGT"[Rng() % 4];
    for (std::string& Row : Rows) Row[j] = j % 4 == 2 ? '-' : (Rng() % 6 == 0 ? "RYN?-"[Rng() % 5] : Base);
  }
  TStringList Seqs;
  for (const std::string& Row : Rows) Seqs.Add(Row);
  // States over A, T, C, G; N, ? and gaps allow all four.
  auto Mask = [](char c) -> uint32_t {
    const std::string Letters = "ATCGRY";
    const uint32_t Sets[] = {1, 2, 4, 8, 1 | 8, 2 | 4};
    const size_t k = Letters.find(c);
    return k == std::string::npos ? 15 : Sets[k];
  };
  double Last = 0.0;
  for (const int32_t Threads : {1, 4}) {
    SCOPED_TRACE(Threads);
    THKYModel M(0.5, true, 4);
    TMLTree T(Seqs, *Tree, M);
    T.NoOfThreads = Threads;
    T.Initialize(true, true);
    const int32_t C = T.GetNoOfConfs();
    ASSERT_GE(static_cast<int64_t>(n) * C, int64_t{2} << 18);  // two threads' worth
    int32_t Constant = 0, Gaps = 0;
    for (int32_t i = 1; i <= C; ++i) {
      const int32_t a = T.AlignmentSite(T.Root->site1[static_cast<size_t>(i)]);
      uint32_t Want = 15;
      bool AllGap = true;
      for (int32_t t = 0; t < n; ++t) {
        const char c = Seqs[t][static_cast<size_t>(a - 1)];
        Want &= Mask(c);
        AllGap = AllGap && c == '-';
      }
      ASSERT_EQ(T.ConfInvMask[static_cast<size_t>(i)], Want) << "configuration " << i;
      ASSERT_EQ(T.ConfAllGap[static_cast<size_t>(i)] != 0, AllGap) << "configuration " << i;
      Constant += Want != 0 && !AllGap;
      Gaps += AllGap;
    }
    EXPECT_GT(Constant, 100);
    EXPECT_EQ(Gaps, 1);  // the gap columns are one configuration
    // One thread's likelihood, invariant sites and all, to the bit.
    const double lnL = static_cast<double>(T.LogLikelihood());
    if (Threads > 1) EXPECT_EQ(lnL, Last);
    Last = lnL;
  }
}

// Where the root's configurations make at least as many blocks as there
// are parts, each part starts on one: the root configurations first seen
// before a part are whole blocks, so a part's blocks of root configurations
// hold only its own. Where they make fewer, the parts keep their shares of
// the sites (their first blocks reach into the parts before). Both give one
// thread's likelihood, and fit, to the bit, also where the columns are
// hashed on the model's setup threads.
TEST(LikelihoodTreeConfigs, PartsStartOnBlocksOfRootConfigurationsWhereTheSitesAllow) {
  struct TCase {
    const char* Name;
    TStringList Seqs;
    std::unique_ptr<TTreeData> Tree;
    int32_t Threads;
    bool OnBlocks;
    int32_t SetupThreads = 1;
  };
  std::vector<TCase> Cases;
  for (const int32_t Threads : {2, 3}) {
    const TAlignment a = ReadFasta("laurasiatherian.fasta");
    Cases.push_back({"laurasiatherian", a.Seqs, ReadTree("laurasiatherian.nwk", a.Names), Threads, true});
  }
  {
    // 60 distinct columns over 2,000 sites: one block of root
    // configurations for two parts.
    const int32_t n = 10;
    Cases.push_back(
        {"few columns", RecurringColumns(RandomSeqs(n, 60, 61, "ACGT"), 2000, 1), RandomTree(n, 62), 2, false});
  }
  {
    // Residues enough for two setup threads to hash the columns: 2,000
    // distinct ones over 70,000 sites.
    const int32_t n = 8;
    Cases.push_back({"repeats hashed on setup threads", RecurringColumns(RandomSeqs(n, 2000, 63, "ACGT"), 70000, 1),
                     RandomTree(n, 64), 2, true, 4});
  }
  for (const TCase& c : Cases) {
    SCOPED_TRACE(testing::Message() << c.Name << ", " << c.Threads << " threads");
    THKYModel M(0.5, false, 4), MOne(0.5, false, 4);
    M.SetParamsFromSeqs(c.Seqs);
    MOne.SetParamsFromSeqs(c.Seqs);
    M.SetSetupThreads(c.SetupThreads);
    TMLTree T(c.Seqs, *c.Tree, M), One(c.Seqs, *c.Tree, MOne);
    T.NoOfThreads = c.Threads;
    T.Initialize(false, true);
    One.Initialize(false, true);
    const int32_t P = T.ConfPartCount();
    ASSERT_EQ(P, std::min(c.Threads, T.NoOfSites / TMLTree::MinSitesPerPart));
    EXPECT_EQ(T.PartsOnRootBlocks(), c.OnBlocks);
    EXPECT_EQ(T.PartStart(0), 1);
    EXPECT_EQ(T.PartStart(P), T.NoOfSites + 1);
    // Tables of many rows: every part PartGapBytes of rows after the one
    // before it, upper tables too.
    int32_t Large = 0;
    for (const auto& v : T.Node) {
      if (!v || v->OTU() || v.get() == T.Root) continue;
      const int64_t GapRows = TMLTree::PartGapBytes / (v->Stride() * 8);
      for (const std::vector<TRowSpan>* Spans : {&v->Spans1, &v->Spans0}) {
        if (RowsInSpans(*Spans, 0) < (P - 1) * GapRows) continue;
        ++Large;
        for (size_t p = 1; p < Spans->size(); ++p)
          EXPECT_GE((*Spans)[p].First - (*Spans)[p - 1].Last - 1, GapRows) << "node " << v->index;
      }
    }
    if (P > 1 && std::string(c.Name) == "laurasiatherian") EXPECT_GT(Large, 0);
    for (int32_t p = 1; p < P; ++p) {
      const int32_t Share = 1 + p * T.NoOfSites / P, Start = T.PartStart(p);
      int32_t Before = 0;  // root configurations first seen before the part
      for (int32_t i = 1; i <= T.Root->NoOfConfs1; ++i) Before += T.Root->site1[static_cast<size_t>(i)] < Start;
      if (c.OnBlocks) {
        EXPECT_EQ(Before % clv::LnLBlock, 0) << "part " << p;
      } else {
        EXPECT_EQ(Start, Share) << "part " << p;
        EXPECT_NE(Before % clv::LnLBlock, 0) << "part " << p;
      }
    }
    EXPECT_EQ(T.LogLikelihood(), One.LogLikelihood());
    T.Optimize(nullptr, "", false);
    One.Optimize(nullptr, "", false);
    EXPECT_EQ(T.LogLikelihood(), One.LogLikelihood());
  }
}

// The distinct columns' first sites whatever the hash: a hash of the
// columns (repeats found by it, then checked), none that tells any two apart
// (every site collides), and one of the first tip's code alone (different
// columns collide, as do repeats).
TEST(LikelihoodTreeConfigs, ColumnFirstSitesAreExactWhateverTheHash) {
  const int32_t n = 6, L = 400;
  std::mt19937 Rng(71);
  std::vector<std::vector<int32_t>> Codes(n, std::vector<int32_t>(L + 1, 0));
  for (int32_t s = 1; s <= L; ++s) {
    // Every third site repeats an earlier one; the others draw from four codes.
    const int32_t From = s > 3 && s % 3 == 0 ? 1 + static_cast<int32_t>(Rng() % static_cast<uint32_t>(s - 1)) : 0;
    for (int32_t t = 0; t < n; ++t) Codes[t][s] = From ? Codes[t][From] : 1 + static_cast<int32_t>(Rng() % 4);
  }
  std::vector<const int32_t*> Tips;
  for (const auto& c : Codes) Tips.push_back(c.data());
  std::vector<int32_t> Expected;
  std::set<std::vector<int32_t>> Seen;
  for (int32_t s = 1; s <= L; ++s) {
    std::vector<int32_t> Column;
    for (int32_t t = 0; t < n; ++t) Column.push_back(Codes[t][s]);
    if (Seen.insert(Column).second) Expected.push_back(s);
  }
  ASSERT_LT(Expected.size(), static_cast<size_t>(L) * 4 / 5);  // repeats present
  struct TCase {
    const char* Name;
    std::function<uint64_t(int32_t)> Hash;
  };
  const TCase Cases[] = {
      {"a hash of the column",
       [&](int32_t s) {
         uint64_t h = 0xcbf29ce484222325ull;
         for (int32_t t = 0; t < n; ++t) h = (h ^ static_cast<uint32_t>(Codes[t][s])) * 0x100000001b3ull;
         return h;
       }},
      {"one hash for all", [](int32_t) { return uint64_t{7}; }},
      {"the first tip's code", [&](int32_t s) { return static_cast<uint64_t>(Codes[0][s]); }},
  };
  for (const TCase& c : Cases) {
    SCOPED_TRACE(c.Name);
    std::vector<uint64_t> Hash(L + 1, 0);
    for (int32_t s = 1; s <= L; ++s) Hash[static_cast<size_t>(s)] = c.Hash(s);
    EXPECT_EQ(TMLTree::ColumnFirstSites(Tips, L, Hash), Expected);
  }
}

// Clades for threads: every internal node lies in exactly one clade or
// above them all; no clade exceeds the share while every node above them
// does (or it would have stayed whole); most work first.
TEST(LikelihoodTreeKernels, CladesCoverTheTreeWithinTheirShare) {
  const auto Tree = RandomTree(30, 21);
  const TStringList Seqs = RandomSeqs(30, 50, 22, "ACGT");
  THKYModel M(0.5, false, 1);
  M.SetParamsFromSeqs(Seqs);
  TMLTree T(Seqs, *Tree, M);
  T.Initialize(false, true);
  std::vector<TMLTreeNode*> Order;
  AppendPostOrder(T.Root, Order);
  ASSERT_EQ(Order.size(), 29u);
  // Work: a node's index, so that clades differ in size.
  auto Work = [](const TMLTreeNode* v) { return static_cast<double>(v->index); };
  auto SubWork = [&](auto&& Self, const TMLTreeNode* v) -> double {
    return v->OTU() ? 0.0 : Work(v) + Self(Self, v->des1) + Self(Self, v->des2);
  };
  for (const double Share : {40.0, 150.0, 400.0, 1e9}) {
    std::vector<TMLTreeNode*> Clades;
    std::vector<char> Above(3, 1);  // resized and cleared by the split
    SplitIntoClades(Order, Work, Share, Clades, Above);
    std::vector<int32_t> Owner(60, 0);
    for (TMLTreeNode* c : Clades) {
      EXPECT_LE(SubWork(SubWork, c), Share);
      EXPECT_FALSE(Above[static_cast<size_t>(c->index)]);
      EXPECT_TRUE(c == T.Root || Above[static_cast<size_t>(c->anc->index)]);
      std::vector<TMLTreeNode*> In;
      AppendPostOrder(c, In);
      for (TMLTreeNode* v : In) ++Owner[static_cast<size_t>(v->index)];
    }
    for (size_t k = 1; k < Clades.size(); ++k) EXPECT_GE(SubWork(SubWork, Clades[k - 1]), SubWork(SubWork, Clades[k]));
    for (TMLTreeNode* v : Order) {
      const bool IsAbove = Above[static_cast<size_t>(v->index)] != 0;
      EXPECT_EQ(Owner[static_cast<size_t>(v->index)] + (IsAbove ? 1 : 0), 1) << "node " << v->index;
      if (IsAbove) EXPECT_GT(SubWork(SubWork, v), Share);
    }
    if (Share == 1e9) {
      ASSERT_EQ(Clades.size(), 1u);  // the whole tree
      EXPECT_EQ(Clades[0], T.Root);
    }
  }
}

// ---- Site configurations ----

TEST(LikelihoodTreeConfigs, SitesShareAConfigurationExactlyWhenTheirCladeMatches) {
  // Tips 0 and 1 form a clade (node 4). Sites 2, 3 and 6 show gaps at both
  // of its tips and share its configuration; above it site 3 differs (G, T)
  // while the all-gap sites 2 and 6 still share one. "u" is T and "n" is N.
  TStringList Seqs{"A--TA-", "A--Au-", "G-GGG-", "T-TTn-"};
  TTreeData Tree(4, true, false, false);
  Tree.SetNode(0, 0, 1);
  Tree.SetNode(1, 4, 2);
  Tree.SetNode(2, 5, 3);
  for (int i = 0; i < 6; ++i) Tree.SetBLen(i, 0.1 + 0.01 * i);
  THKYModel M(0.0, false, 1);
  M.SetParamsFromSeqs(Seqs);
  TMLTree T(Seqs, Tree, M);
  T.NoOfThreads = 1;  // several threads number each part of the sites on its own
  T.Initialize(false, true);
  // Per-site arrays are in the tree's order of the sites: At(s) is where
  // alignment site s lies.
  auto At = [&T](int32_t s) { return static_cast<size_t>(T.TreeSite(s)); };
  const TMLTreeNode& Tip1 = *T.Node[1];
  EXPECT_EQ(Tip1.conf1[At(5)], 2);                       // "u" codes like T
  EXPECT_EQ(T.Node[3]->conf1[At(5)], 16);                // "n" codes like N
  EXPECT_EQ(static_cast<size_t>(Tip1.site1[2]), At(5));  // the only site with the code
  const TMLTreeNode& Clade = *T.Node[4];
  // Sites 2, 3 and 6 share a configuration; 1, 4 and 5 have one each.
  const int32_t Gaps = Clade.conf1[At(2)];
  EXPECT_EQ(Clade.conf1[At(3)], Gaps);
  EXPECT_EQ(Clade.conf1[At(6)], Gaps);
  std::set<int32_t> Numbers{Gaps, Clade.conf1[At(1)], Clade.conf1[At(4)], Clade.conf1[At(5)]};
  EXPECT_EQ(Numbers, (std::set<int32_t>{1, 2, 3, 4}));
  EXPECT_EQ(static_cast<size_t>(Clade.site1[static_cast<size_t>(Gaps)]),
            std::min({At(2), At(3), At(6)}));  // first site
  for (int32_t i = 5; i <= 6; ++i) {
    EXPECT_EQ(T.Node[static_cast<size_t>(i)]->conf1[At(2)], T.Node[static_cast<size_t>(i)]->conf1[At(6)]);
    EXPECT_NE(T.Node[static_cast<size_t>(i)]->conf1[At(2)], T.Node[static_cast<size_t>(i)]->conf1[At(3)]);
  }
  int32_t Sum = 0;
  for (size_t i = 1; i < T.ConfCount.size(); ++i) {
    Sum += T.ConfCount[i];
    EXPECT_EQ(T.ConfWeight[i], 0);
  }
  EXPECT_EQ(Sum, 6);
  EXPECT_EQ(T.GetNoOfConfs(), 5);
}

// The tree's order of the sites: by the code most tips show (the lowest
// of equal counts), then by the other tips' codes with that one as 0, then
// by site. Codes: A 1, T 2, C 3, G 4.
TEST(LikelihoodTreeConfigs, SitesInTreeOrderGroupColumnsByTheirCommonCode) {
  // Sites 1..6 of three tips: AAA, TTA, ACA, AAA, GAA and CGT (one of each:
  // T, the lowest code, counts as the most shown).
  const std::vector<std::vector<int32_t>> Codes{{0, 1, 2, 1, 1, 4, 3}, {0, 1, 2, 3, 1, 1, 4}, {0, 1, 1, 1, 1, 1, 2}};
  std::vector<const int32_t*> Tips;
  for (const auto& c : Codes) Tips.push_back(c.data());
  // A: sites 1 and 4 (rest 000), 3 (030), 5 (400); T: 2 (001), 6 (340).
  const std::vector<int32_t> Expected{0, 1, 4, 3, 5, 2, 6};
  EXPECT_EQ(TMLTree::SitesInTreeOrder(Tips, 6), Expected);
  EXPECT_EQ(TMLTree::SitesInTreeOrder(Tips, 6, 3), Expected);
  EXPECT_EQ(TMLTree::SitesInTreeOrder(Tips, 1), (std::vector<int32_t>{0, 1}));
  // Five tips (a group of four counted side by side, and one more): sites
  // AAAAA, TTTAT, ACAAA, AGGAG and AAAAC. A: 1 (00000), 5 (00003), 3
  // (03000); T: 2 (00010); G (three of five, the first tip not one): 4
  // (10010).
  const std::vector<std::vector<int32_t>> Five{
      {0, 1, 2, 1, 1, 1}, {0, 1, 2, 3, 4, 1}, {0, 1, 2, 1, 4, 1}, {0, 1, 1, 1, 1, 1}, {0, 1, 2, 1, 4, 3}};
  Tips.clear();
  for (const auto& c : Five) Tips.push_back(c.data());
  for (const int32_t Threads : {1, 2})
    EXPECT_EQ(TMLTree::SitesInTreeOrder(Tips, 5, Threads), (std::vector<int32_t>{0, 1, 5, 3, 2, 4}));
  // A code outside the byte range of the rows is a fault, not a column.
  for (const int32_t Bad : {-1, 32}) {
    std::vector<std::vector<int32_t>> Wrong = Five;
    Wrong[3][4] = Bad;
    Tips.clear();
    for (const auto& c : Wrong) Tips.push_back(c.data());
    EXPECT_THROW(TMLTree::SitesInTreeOrder(Tips, 5, 2), EZovaError) << Bad;
  }
}

// Site weights belong to the alignment's sites whatever the tree's order:
// weights of 0 to 3 score as the alignment with each column that many
// times, and the same columns in reverse order with reversed weights score
// the same.
TEST(LikelihoodTreeConfigs, SiteWeightsFollowTheAlignmentsSites) {
  const int32_t n = 9, L = 400;
  const auto Tree = RandomTree(n, 71);
  const TStringList Seqs = RandomSeqs(n, L, 72, "ACGT", 0.05);
  std::mt19937 Rng(73);
  PArrayOfInt W(static_cast<size_t>(L) + 1, 0), Reversed(W.size(), 0);
  std::vector<std::string> Rows(static_cast<size_t>(n));
  for (int32_t s = 1; s <= L; ++s) {
    W[static_cast<size_t>(s)] = static_cast<int32_t>(Rng() % 4);
    Reversed[static_cast<size_t>(L + 1 - s)] = W[static_cast<size_t>(s)];
    for (int32_t t = 0; t < n; ++t)
      Rows[static_cast<size_t>(t)] +=
          std::string(static_cast<size_t>(W[static_cast<size_t>(s)]), Seqs[t][static_cast<size_t>(s - 1)]);
  }
  TStringList Repeated, Backwards;
  for (int32_t t = 0; t < n; ++t) {
    Repeated.Add(Rows[static_cast<size_t>(t)]);
    Backwards.Add(std::string(Seqs[t].rbegin(), Seqs[t].rend()));
  }
  auto LnL = [&Tree](const TStringList& Data, const PArrayOfInt* Weights) {
    THKYModel M(0.7, false, 4);
    M.SetParamsFromSeqs(Data);
    M.SetFreqs(0.3, 0.2, 0.2, 0.3);
    M.SetParams(2.5);
    M.SetGamma(0.7);  // not the data's moment estimate
    M.SetBootTable(Weights);
    TMLTree T(Data, *Tree, M);
    T.NoOfThreads = 1;
    T.Initialize(false, true);
    return static_cast<double>(T.LogLikelihood());
  };
  const double Expected = LnL(Repeated, nullptr);
  EXPECT_NEAR(LnL(Seqs, &W), Expected, 1e-9 * std::abs(Expected));
  EXPECT_NEAR(LnL(Backwards, &Reversed), Expected, 1e-9 * std::abs(Expected));
}

// The parts' starts are the blocks of root configurations whose split
// makes the part of most rows the least: its lower tables' rows and the
// root's, counted here from the clades' columns themselves, against every
// split of two and of three parts.
TEST(LikelihoodTreeConfigs, TheSplitMakesThePartOfMostRowsTheLeast) {
  const TAlignment a = ReadFasta("laurasiatherian.fasta");
  const auto Tree = ReadTree("laurasiatherian.nwk", a.Names);
  for (const int32_t Parts : {2, 3}) {
    SCOPED_TRACE(Parts);
    THKYModel M(0.5, false, 4);
    M.SetParamsFromSeqs(a.Seqs);
    TMLTree T(a.Seqs, *Tree, M);
    T.NoOfThreads = Parts;
    T.Initialize(false, true);
    ASSERT_EQ(T.ConfPartCount(), Parts);
    const int32_t L = T.NoOfSites;
    // A table's pattern numbers at each of the tree's sites.
    auto PatternsOf = [&](const TMLTreeNode* v) {
      std::map<std::string, int32_t> Number;
      std::vector<int32_t> Out(static_cast<size_t>(L) + 1, 0);
      for (int32_t s = 1; s <= L; ++s)
        Out[static_cast<size_t>(s)] =
            Number.emplace(CladeColumn(T, a.Seqs, v, s), static_cast<int32_t>(Number.size())).first->second;
      return Out;
    };
    std::vector<std::vector<int32_t>> Tables{PatternsOf(T.Root)};
    for (const auto& v : T.Node)
      if (v && !v->OTU() && v.get() != T.Root) Tables.push_back(PatternsOf(v.get()));
    // Where a part may start: the first site of each block of root
    // configurations after the first; the intervals between them.
    std::vector<int32_t> Starts{1};
    for (int32_t i = clv::LnLBlock + 1; i <= T.Root->NoOfConfs1; i += clv::LnLBlock)
      Starts.push_back(T.Root->site1[static_cast<size_t>(i)]);
    const auto K = static_cast<int32_t>(Starts.size());
    ASSERT_GT(K, 10);
    Starts.push_back(L + 1);
    // Rows[i][j]: the patterns a part of intervals i..j shows, in all tables.
    std::vector<std::vector<int64_t>> Rows(static_cast<size_t>(K), std::vector<int64_t>(static_cast<size_t>(K), 0));
    for (const std::vector<int32_t>& Table : Tables)
      for (int32_t i = 0; i < K; ++i) {
        std::vector<char> Shown(static_cast<size_t>(L) + 1, 0);
        int64_t n = 0;
        for (int32_t j = i; j < K; ++j) {
          for (int32_t s = Starts[static_cast<size_t>(j)]; s < Starts[static_cast<size_t>(j) + 1]; ++s) {
            char& Seen = Shown[static_cast<size_t>(Table[static_cast<size_t>(s)])];
            n += Seen == 0;
            Seen = 1;
          }
          Rows[static_cast<size_t>(i)][static_cast<size_t>(j)] += n;
        }
      }
    auto IntervalOf = [&](int32_t Site) {
      return static_cast<int32_t>(std::find(Starts.begin(), Starts.end(), Site) - Starts.begin());
    };
    // The largest part of the tree's split, and of every other.
    std::vector<int32_t> First{0};
    for (int32_t p = 1; p < Parts; ++p) {
      First.push_back(IntervalOf(T.PartStart(p)));
      ASSERT_LT(First.back(), K) << "part " << p << " starts off the blocks";
    }
    First.push_back(K);
    auto Largest = [&](const std::vector<int32_t>& f) {
      int64_t Most = 0;
      for (size_t p = 0; p + 1 < f.size(); ++p)
        Most = std::max(Most, Rows[static_cast<size_t>(f[p])][static_cast<size_t>(f[p + 1] - 1)]);
      return Most;
    };
    const int64_t Chosen = Largest(First);
    int64_t Least = std::numeric_limits<int64_t>::max();
    for (int32_t b = 1; b < K; ++b)
      if (Parts == 2)
        Least = std::min(Least, Largest({0, b, K}));
      else
        for (int32_t c = b + 1; c < K; ++c) Least = std::min(Least, Largest({0, b, c, K}));
    EXPECT_EQ(Chosen, Least);
  }
}

// One table numbers node after node: after a node of many pairs, the next
// node's pairs are numbered from 1 again and none of the first node's is
// found (the table empties only the slots it took).
TEST(LikelihoodTreeConfigs, PairTableStartsAfreshAtEachNode) {
  TConfPairTable Pairs;
  bool IsNew = false;
  Pairs.Reset(1000);
  for (uint32_t k = 0; k < 1000; ++k) EXPECT_EQ(Pairs.Find(k, k + 1, IsNew), static_cast<int32_t>(k) + 1);
  EXPECT_EQ(Pairs.Find(999, 1000, IsNew), 1000);
  EXPECT_FALSE(IsNew);
  Pairs.Reset(1000);
  EXPECT_EQ(Pairs.Find(7, 8, IsNew), 1);
  EXPECT_TRUE(IsNew);
  EXPECT_EQ(Pairs.Find(0, 1, IsNew), 2);
  EXPECT_TRUE(IsNew);
  EXPECT_EQ(Pairs.Find(7, 8, IsNew), 1);
  EXPECT_FALSE(IsNew);
}

TEST(LikelihoodTreeConfigs, AFailingPassStopsWithoutWaiting) {
  std::vector<TMLTreeNode> Dummy;
  std::vector<std::unique_ptr<TMLTreeNode>> Nodes;
  std::vector<TMLTreeNode*> List;
  for (int32_t i = 0; i < 20; ++i) {
    Nodes.push_back(std::make_unique<TMLTreeNode>(i, false, 2, 1, 1, 4, 1));
    List.push_back(Nodes.back().get());
  }
  std::vector<char> Done(20, 0);
  std::atomic<int32_t> Ran{0};
  EXPECT_THROW(
      RunNodePass(
          4, List, [&](const TMLTreeNode* v) { return v->index < 3 || Done[static_cast<size_t>(v->index - 3)]; },
          [&](TMLTreeNode* v) {
            ++Ran;
            if (v->index == 5) throw EZovaError("broken node");
          },
          Done),
      EZovaError);
  EXPECT_LT(Ran.load(), 20);
}

// ---- The log likelihood's guarded cases ----

// Two tips that differ, joined by branches of length 0, make their parent's
// table vanish: the pass reports it and the node-by-node repair gives both
// branches the minimal length, on one thread or on parts of the sites.
TEST(LikelihoodTreeLogLikelihood, ConflictingTipsOnZeroBranchesGetTheMinimalLength) {
  const int32_t L = 3 * TMLTree::MinSitesPerPart;
  const TStringList Random = RandomSeqs(4, L, 77, "ACGT");
  TStringList Seqs;
  for (int32_t t = 0; t < 4; ++t) {
    std::string s = Random[t];
    if (t < 2) s[L - 1] = t == 0 ? 'A' : 'C';  // in the last part of the sites
    Seqs.Add(s);
  }
  const auto Tree = FourTaxaTree([](int k) { return k < 2 ? 0.0 : 0.1; });
  long double One = 0.0L;
  for (const int32_t Threads : {1, 3}) {
    THKYModel M(0.5, false, 4);
    M.SetParamsFromSeqs(Seqs);
    TMLTree T(Seqs, *Tree, M);
    T.NoOfThreads = Threads;
    T.Initialize(false, true);
    EXPECT_DOUBLE_EQ(static_cast<double>(T.Node[0]->blen), 0.5 / L) << Threads;
    EXPECT_DOUBLE_EQ(static_cast<double>(T.Node[1]->blen), 0.5 / L) << Threads;
    ASSERT_TRUE(std::isfinite(static_cast<double>(T.LogLikelihood()))) << Threads;
    if (Threads == 1)
      One = T.LogLikelihood();
    else
      EXPECT_EQ(T.LogLikelihood(), One);
  }
}

// A site the model cannot produce (a state of frequency 0 at every tip)
// costs the kernels 706 per site it stands for: its weight under a weight
// table; the tree counts those sites by the same weight. (Such a model is
// refused before any likelihood: the frequencies change here after the tree
// was initialised, below that check.)
TEST(LikelihoodTreeLogLikelihood, ImpossibleSitePenaltyUsesTheSiteWeight) {
  TStringList Seqs{"GACTA", "GATTA", "GACCA", "GTCTA"};
  const auto TreeP = FourTaxaTree([](int) { return 0.1; });
  const TTreeData& Tree = *TreeP;
  auto Score = [&](const PArrayOfInt& Weights, int64_t Impossible) {
    THKYModel M(0.0, false, 1);
    M.SetBootTable(&Weights);
    M.SetParamsFromSeqs(Seqs);
    M.SetParams(2.0);
    TMLTree T(Seqs, Tree, M);
    T.Initialize(false, true);
    M.SetFreqs(0.4, 0.3, 0.3, 0.0);
    T.ResetProb();
    EXPECT_EQ(T.ImpossibleSiteWeight(), Impossible);
    return T.ResetL1();
  };
  const PArrayOfInt With{0, 3, 1, 2, 1, 1};
  const PArrayOfInt Without{0, 0, 1, 2, 1, 1};
  EXPECT_NEAR(static_cast<double>(Score(With, 3) - Score(Without, 0)), -706.0 * 3, 1e-9);
}

TEST(LikelihoodTreeLogLikelihood, PositiveValuesAreRefused) {
  TStringList Seqs{"ACGT", "ACGA"};
  TTreeData Tree(2, true, false, false);
  Tree.SetNode(0, 0, 1);
  Tree.SetBLen(0, 0.1);
  Tree.SetBLen(1, 0.1);
  THKYModel M(0.0, false, 1);
  TMLTree T(Seqs, Tree, M);
  EXPECT_NO_THROW(T.SetLogLikelihood(0.0L));
  try {
    T.SetLogLikelihood(1e-10L);
    FAIL();
  } catch (const EZovaError& e) {
    EXPECT_STREQ(e.what(), "log likelihood cannot be a positive value but got 1.000e-10");
  }
  EXPECT_EQ(T.Root->index, 2);
  EXPECT_TRUE(T.Root->des1->OTU() && T.Root->des2->OTU());
}

TEST(LikelihoodTreeConstruction, BadInputIsRefused) {
  THKYModel M(0.0, false, 1);
  TTreeData Tree(3, true, false, false);
  Tree.SetNode(0, 0, 1);
  Tree.SetNode(1, 3, 2);
  EXPECT_THROW(TMLTree(TStringList{"ACG", "AC", "ACG"}, Tree, M), EZovaError);
  EXPECT_THROW(TMLTree(TStringList{"ACG", "ACG"}, Tree, M), EZovaError);
  TTreeData Loop(3, true, false, false);
  Loop.SetNode(0, 0, 1);
  Loop.SetNode(1, 0, 2);
  EXPECT_THROW(TMLTree(TStringList{"ACG", "ACG", "ACG"}, Loop, M), EZovaError);
}

TEST(LikelihoodTreeConstruction, RecordsRoundTripAndEstimates) {
  const auto Tree = RandomTree(7, 3);
  Tree->SetBLen(4, -0.2);
  Tree->SetIsSE(true);
  for (int i = 0; i < 12; ++i) Tree->SetSE(i, 0.01 * i);
  Tree->SetIsOutgroupMember(2, true);
  Tree->SetDataCoverage(3, 0.75);
  const TStringList Seqs = RandomSeqs(7, 40, 4, "ACGT");
  THKYModel M(0.0, false, 4);
  TMLTree T(Seqs, *Tree, M);
  EXPECT_EQ(T.Node[4]->blen, 0.0L);  // a negative length becomes 0
  TTreeData Out(7, true, true, false);
  ASSERT_TRUE(T.GetTreeData(Out));
  TMLTree Back(Seqs, Out, M);
  for (int32_t i = 0; i < 13; ++i) {
    EXPECT_NEAR(static_cast<double>(Back.Node[static_cast<size_t>(i)]->blen),
                static_cast<double>(T.Node[static_cast<size_t>(i)]->blen), 1e-15);
    EXPECT_NEAR(static_cast<double>(Back.Node[static_cast<size_t>(i)]->GetASE()),
                static_cast<double>(T.Node[static_cast<size_t>(i)]->GetASE()), 1e-12);
  }
  EXPECT_TRUE(Back.Node[2]->outgroup);
  EXPECT_EQ(Back.Node[10]->DataCoverage, 0.75);
  EXPECT_EQ(GetApproximateSizeOfDNAModelInBytes(1000, 4), 20184);
  EXPECT_EQ(GetApproximateSizeOfProteinModelInBytes(1000, 4), 69054);
  EXPECT_GT(T.GetApproximateSizeInBytes(), 0);
}

}  // namespace zova::test
