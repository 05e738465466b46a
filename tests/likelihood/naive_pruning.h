#pragma once
// An independent per-site likelihood for the tree tests: Felsenstein's
// pruning on every site column in long double (no configurations, no
// scaling, no threads), from the tree's links and branch lengths and the
// model's transition matrices. Gives per-site and per-category likelihoods.

#include <cmath>
#include <string>
#include <vector>

#include "common/string_list.h"
#include "likelihood/likelihood_tree.h"

namespace zova::test {

inline std::vector<long double> NaiveTipVector(int32_t S, char ch) {
  std::vector<long double> v(static_cast<size_t>(S), 0.0L);
  ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  if (S == 4) {
    const std::string Sets[] = {"A", "TU", "C", "G"};
    const std::string Amb = "RYMKWSBVDH";
    const char* Masks[] = {"AG", "CT", "AC", "GT", "AT", "CG", "CGT", "ACG", "AGT", "ACT"};
    auto Idx = [](char c) { return c == 'A' ? 0 : c == 'T' ? 1 : c == 'C' ? 2 : 3; };
    bool Known = false;
    for (int k = 0; k < 4; ++k)
      if (Sets[k].find(ch) != std::string::npos) {
        v[static_cast<size_t>(k)] = 1;
        Known = true;
      }
    const size_t p = Amb.find(ch);
    if (p != std::string::npos) {
      for (const char* m = Masks[p]; *m; ++m) v[static_cast<size_t>(Idx(*m))] = 1;
      Known = true;
    }
    if (!Known) std::fill(v.begin(), v.end(), 1.0L);
  } else {
    const std::string Order = "ARNDCQEGHILKMFPSTWYV";
    const size_t p = Order.find(ch);
    if (p == std::string::npos)
      std::fill(v.begin(), v.end(), 1.0L);
    else
      v[p] = 1;
  }
  return v;
}

// Every node's transition matrices from its branch length (the model's
// own computation), by node index; the root's are not used.
using TNaiveMatrices = std::vector<std::vector<double>>;
inline TNaiveMatrices NaiveBranchMatrices(TMLTree& T) {
  TGammaRateVariationModel& M = T.Model();
  const size_t Size = static_cast<size_t>(M.NoOfRates() * M.NoOfStates() * M.NoOfStates());
  TNaiveMatrices P(T.Node.size(), std::vector<double>(Size));
  for (const auto& v : T.Node)
    if (v && v.get() != T.Root) M.ComputeProbOfNode(P[static_cast<size_t>(v->index)], v->blen);
  return P;
}

// Per category c (0 .. R-1): the likelihood of the site given category c
// (Probs: the matrices of NaiveBranchMatrices, else made here).
inline std::vector<long double> NaiveCategoryLikelihoods(TMLTree& T, int32_t Site,
                                                         const TNaiveMatrices* Probs = nullptr) {
  TGammaRateVariationModel& M = T.Model();
  const int32_t S = M.NoOfStates(), R = M.NoOfRates();
  std::vector<long double> Out(static_cast<size_t>(R), 0.0L);
  const TNaiveMatrices Own = Probs ? TNaiveMatrices() : NaiveBranchMatrices(T);
  const TNaiveMatrices& Matrices = Probs ? *Probs : Own;
  for (int32_t c = 0; c < R; ++c) {
    auto Lower = [&](auto&& Self, const TMLTreeNode* v) -> std::vector<long double> {
      if (v->OTU()) return NaiveTipVector(S, T.Seqs()[v->index][static_cast<size_t>(Site - 1)]);
      std::vector<long double> Out1(static_cast<size_t>(S), 1.0L);
      for (const TMLTreeNode* d : {v->des1, v->des2}) {
        const std::vector<long double> x = Self(Self, d);
        const std::vector<double>& P = Matrices[static_cast<size_t>(d->index)];
        for (int32_t k = 0; k < S; ++k) {
          long double s = 0.0L;
          for (int32_t l = 0; l < S; ++l) s += P[static_cast<size_t>((c * S + k) * S + l)] * x[static_cast<size_t>(l)];
          Out1[static_cast<size_t>(k)] *= s;
        }
      }
      return Out1;
    };
    const std::vector<long double> r = Lower(Lower, T.Root);
    for (int32_t k = 0; k < S; ++k) Out[static_cast<size_t>(c)] += M.GetFreq(k) * r[static_cast<size_t>(k)];
  }
  return Out;
}

// The site's likelihood with the +I term of the model.
inline long double NaiveSiteLikelihood(TMLTree& T, int32_t Site, const TNaiveMatrices* Probs = nullptr) {
  TGammaRateVariationModel& M = T.Model();
  const std::vector<long double> L = NaiveCategoryLikelihoods(T, Site, Probs);
  long double p = 0.0L;
  for (long double x : L) p += x;
  p = p / M.NoOfRates() * (1.0L - M.Invar());
  // Invariant: any state that every tip allows.
  const int32_t S = M.NoOfStates();
  std::vector<long double> Allowed(static_cast<size_t>(S), 1.0L);
  for (int32_t t = 0; t < T.NoOfSeqs; ++t) {
    const std::vector<long double> v = NaiveTipVector(S, T.Seqs()[t][static_cast<size_t>(Site - 1)]);
    for (int32_t k = 0; k < S; ++k) Allowed[static_cast<size_t>(k)] *= v[static_cast<size_t>(k)];
  }
  if (M.UseInvar())
    for (int32_t k = 0; k < S; ++k) p += Allowed[static_cast<size_t>(k)] * M.GetFreq(k) * M.Invar();
  return p;
}

inline long double NaiveLogLikelihood(TMLTree& T) {
  const TNaiveMatrices Probs = NaiveBranchMatrices(T);
  long double Sum = 0.0L;
  for (int32_t s = 1; s <= T.NoOfSites; ++s) Sum += std::log(NaiveSiteLikelihood(T, s, &Probs));
  return Sum;
}

}  // namespace zova::test
