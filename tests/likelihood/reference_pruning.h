#pragma once
// A plain likelihood to check the engine against, sharing nothing with it
// but the tree it reads: rate matrices built here from a model's
// parameters, transition matrices by Eigen's matrix exponential in long
// double, and Felsenstein's pruning over every distinct column (no
// configurations, no scaling, no threads, no kernels). States in the
// engine's order (A T C G; A R N D C Q E G H I L K M F P S T W Y V).

#include <Eigen/Dense>
#include <array>
#include <cctype>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <unsupported/Eigen/MatrixFunctions>
#include <vector>

#include "common/string_list.h"
#include "trees/tree_data.h"

namespace zova::test {

using TRefMatrix = Eigen::Matrix<long double, Eigen::Dynamic, Eigen::Dynamic>;

// A reversible process: exchangeabilities Exch (symmetric, diagonal unused)
// and frequencies Pi, scaled to one expected substitution per unit time,
// over R equally likely rate categories (Rates, mean 1) and a proportion
// Invar of invariant sites. Branch lengths count the invariant sites: the
// variable ones change at rate r / (1 - Invar) in category r.
struct TRefModel {
  int32_t S = 4;
  std::vector<std::vector<long double>> Exch;
  std::vector<long double> Pi;
  std::vector<long double> Rates{1.0L};
  long double Invar = 0.0L;

  // Q scaled so that sum_i pi_i sum_{j != i} Q_ij = 1.
  TRefMatrix RateMatrix() const {
    TRefMatrix Q = TRefMatrix::Zero(S, S);
    long double Mean = 0.0L;
    for (int32_t i = 0; i < S; ++i)
      for (int32_t j = 0; j < S; ++j)
        if (i != j) {
          Q(i, j) = Exch[static_cast<size_t>(i)][static_cast<size_t>(j)] * Pi[static_cast<size_t>(j)];
          Q(i, i) -= Q(i, j);
          Mean += Pi[static_cast<size_t>(i)] * Q(i, j);
        }
    return Q / Mean;
  }
  // One state alone has no rate to scale: the limit of rates without bound,
  // every row the frequencies (the identity at t = 0).
  TRefMatrix Transition(long double t) const {
    int32_t Present = 0;
    for (const long double p : Pi) Present += p > 0.0L;
    if (Present > 1) return (RateMatrix() * t).exp();
    if (t == 0.0L) return TRefMatrix::Identity(S, S);
    TRefMatrix P(S, S);
    for (int32_t i = 0; i < S; ++i)
      for (int32_t j = 0; j < S; ++j) P(i, j) = Pi[static_cast<size_t>(j)];
    return P;
  }
};

// HKY (KY = KR) and TN93: ratio KR for A<->G, KY for C<->T, 1 otherwise.
inline TRefModel RefTamuraNei(const std::array<long double, 4>& Pi, long double KR, long double KY) {
  TRefModel M;
  M.Pi.assign(Pi.begin(), Pi.end());
  M.Exch.assign(4, std::vector<long double>(4, 1.0L));
  M.Exch[0][3] = M.Exch[3][0] = KR;  // A G
  M.Exch[1][2] = M.Exch[2][1] = KY;  // T C
  return M;
}

// GTR's six rates in the engine's order: A<->G, T<->C, A<->T, A<->C, T<->G, C<->G.
inline TRefModel RefGTR(const std::array<long double, 4>& Pi, const std::array<long double, 6>& r) {
  static constexpr int32_t Pair[6][2] = {{0, 3}, {1, 2}, {0, 1}, {0, 2}, {1, 3}, {2, 3}};
  TRefModel M;
  M.Pi.assign(Pi.begin(), Pi.end());
  M.Exch.assign(4, std::vector<long double>(4, 0.0L));
  for (size_t k = 0; k < 6; ++k) M.Exch[Pair[k][0]][Pair[k][1]] = M.Exch[Pair[k][1]][Pair[k][0]] = r[k];
  return M;
}

// The states a character allows: a base, an IUPAC ambiguity or anything
// else (all states); an amino acid or anything else.
inline std::vector<long double> RefTipVector(int32_t S, char ch) {
  const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  std::vector<long double> v(static_cast<size_t>(S), 0.0L);
  const std::string Allowed = [&]() -> std::string {
    if (S == 20) return std::string("ARNDCQEGHILKMFPSTWYV").find(c) == std::string::npos ? "" : std::string(1, c);
    static const std::map<char, std::string> Iupac = {
        {'A', "A"},  {'C', "C"},  {'G', "G"},  {'T', "T"},   {'U', "T"},   {'R', "AG"},  {'Y', "CT"}, {'M', "AC"},
        {'K', "GT"}, {'W', "AT"}, {'S', "CG"}, {'B', "CGT"}, {'V', "ACG"}, {'D', "AGT"}, {'H', "ACT"}};
    const auto f = Iupac.find(c);
    return f == Iupac.end() ? "" : f->second;
  }();
  if (Allowed.empty()) return std::vector<long double>(static_cast<size_t>(S), 1.0L);
  const std::string Order = S == 20 ? "ARNDCQEGHILKMFPSTWYV" : "ATCG";
  for (const char a : Allowed) v[Order.find(a)] = 1.0L;
  return v;
}

// The log likelihood of Seqs on Tree (taxa in the same order; any rooting,
// the model being reversible) under M.
inline long double RefLogLikelihood(const TStringList& Seqs, const TTreeData& Tree, const TRefModel& M) {
  const int32_t n = Tree.NoOfOTUs(), S = M.S, R = static_cast<int32_t>(M.Rates.size());
  const size_t L = Seqs[0].size();
  // Every branch's matrices, per category.
  std::vector<std::vector<TRefMatrix>> P(static_cast<size_t>(2 * n - 2));
  for (int32_t v = 0; v < 2 * n - 2; ++v)
    for (const long double r : M.Rates)
      P[static_cast<size_t>(v)].push_back(M.Transition(Tree.GetBLen(v) * r / (1.0L - M.Invar)));
  std::map<std::string, int64_t> Columns;
  for (size_t s = 0; s < L; ++s) {
    std::string Col;
    for (int32_t t = 0; t < n; ++t) Col += Seqs[t][s];
    ++Columns[Col];
  }
  // Internal node n + k joins node k's two children; the last is the root.
  // Children before parents, whatever the numbering.
  std::vector<int32_t> Order;
  const std::function<void(int32_t)> Visit = [&](int32_t v) {
    if (v < n) return;
    Visit(Tree.GetNode(v - n).des1);
    Visit(Tree.GetNode(v - n).des2);
    Order.push_back(v - n);
  };
  Visit(2 * n - 2);
  long double LnL = 0.0L;
  for (const auto& [Col, Count] : Columns) {
    std::vector<std::vector<long double>> Tip(static_cast<size_t>(n));
    for (int32_t t = 0; t < n; ++t) Tip[static_cast<size_t>(t)] = RefTipVector(S, Col[static_cast<size_t>(t)]);
    long double Site = 0.0L;
    for (int32_t c = 0; c < R; ++c) {
      std::vector<std::vector<long double>> Lower(static_cast<size_t>(2 * n - 1));
      for (int32_t t = 0; t < n; ++t) Lower[static_cast<size_t>(t)] = Tip[static_cast<size_t>(t)];
      for (const int32_t k : Order) {
        std::vector<long double> Out(static_cast<size_t>(S), 1.0L);
        for (const int32_t d : {Tree.GetNode(k).des1, Tree.GetNode(k).des2}) {
          const TRefMatrix& Pd = P[static_cast<size_t>(d)][static_cast<size_t>(c)];
          for (int32_t i = 0; i < S; ++i) {
            long double x = 0.0L;
            for (int32_t j = 0; j < S; ++j) x += Pd(i, j) * Lower[static_cast<size_t>(d)][static_cast<size_t>(j)];
            Out[static_cast<size_t>(i)] *= x;
          }
        }
        Lower[static_cast<size_t>(n + k)] = Out;
      }
      for (int32_t i = 0; i < S; ++i)
        Site += M.Pi[static_cast<size_t>(i)] * Lower[static_cast<size_t>(2 * n - 2)][static_cast<size_t>(i)];
    }
    Site *= (1.0L - M.Invar) / R;
    for (int32_t i = 0; i < S; ++i) {
      long double Everywhere = M.Pi[static_cast<size_t>(i)] * M.Invar;
      for (int32_t t = 0; t < n; ++t) Everywhere *= Tip[static_cast<size_t>(t)][static_cast<size_t>(i)];
      Site += Everywhere;
    }
    LnL += static_cast<long double>(Count) * std::log(Site);
  }
  return LnL;
}

}  // namespace zova::test
