#pragma once
// The conditional-likelihood kernels of the likelihood tree: free functions
// over flat arrays, with the state count S (4 or 20) as a template parameter
// so that the compiler unrolls and vectorises the state loops. No allocation,
// lock, virtual call or exception inside.
//
// Layout: a table row is one site configuration, R x S doubles (category
// blocks, states fastest) padded to Stride. States run fastest because every
// row is reached through the configurations' representative sites (a gather),
// so a row's whole R x S block is the unit that comes from memory at once;
// the matrix-vector products then run over contiguous S-vectors in both the
// 4- and the 20-state case. A transition matrix is R blocks of S x S, row =
// state at the upper end of the branch being read.
//
// Underflow: a row whose largest entry falls below 2^-256 is multiplied by
// 2^256 (repeatedly if need be) and its scale count raised; a row's count is
// its inputs' counts plus its own. This replaces extended range: the log
// likelihood subtracts 256 ln 2 per count. A row that is 0 everywhere cannot
// be rescued and is reported (the kernels return false).

#include <cmath>
#include <cstdint>

namespace zova::clv {

inline constexpr int32_t ScaleExponent = 256;
inline const double ScaleThreshold = std::ldexp(1.0, -ScaleExponent);
inline const double ScaleFactor = std::ldexp(1.0, ScaleExponent);
inline const long double LnScaleFactor = ScaleExponent * 0.693147180559945309417232121458176568L;

// One child seen from its parent: per site its lower configuration; for a
// tip, Rows are its precomputed partials per tip code (P x tip vector, Stride
// per code) and P is null; for an internal node, Rows are its L1 rows and P
// its matrices.
struct TChildSide {
  const int32_t* Conf = nullptr;
  const double* Rows = nullptr;
  const int32_t* Scale = nullptr;
  const double* P = nullptr;
};

// x[c][k] = sum_l P[c][k][l] v[c][l] for all categories.
template <int S>
inline void Partial(int32_t R, const double* P, const double* v, double* x) {
  for (int32_t c = 0; c < R; ++c) {
    const double* Pc = P + static_cast<size_t>(c) * S * S;
    const double* vc = v + static_cast<size_t>(c) * S;
    double* xc = x + static_cast<size_t>(c) * S;
    for (int k = 0; k < S; ++k) {
      const double* row = Pc + k * S;
      double s = 0.0;
      for (int l = 0; l < S; ++l) s += row[l] * vc[l];
      xc[k] = s;
    }
  }
}

// The partial of one child for configuration a: a pointer into the tip
// partials, or the product computed into Buf.
template <int S>
inline const double* ChildPartial(const TChildSide& C, int32_t Stride, int32_t R, int32_t a, double* Buf) {
  const double* Row = C.Rows + static_cast<size_t>(a) * static_cast<size_t>(Stride);
  if (!C.P) return Row;
  Partial<S>(R, C.P, Row, Buf);
  return Buf;
}

// Rescales a row of n values; false when it is 0 everywhere.
inline bool ScaleRow(double* Row, int32_t n, int32_t& Scale) {
  double Max = 0.0;
  for (int32_t i = 0; i < n; ++i) Max = Row[i] > Max ? Row[i] : Max;
  if (!(Max > 0.0)) return false;
  while (Max < ScaleThreshold) {
    for (int32_t i = 0; i < n; ++i) Row[i] *= ScaleFactor;
    Max *= ScaleFactor;
    ++Scale;
  }
  return true;
}

// Lower rows First..Last of a node: row j = partial(A, conf a) x partial(B,
// conf b) at the representative site Site1[j]. Buf holds 2 x Stride doubles.
template <int S>
bool LowerRows(int32_t R, int32_t Stride, const int32_t* Site1, const TChildSide& A, const TChildSide& B, double* Out,
               int32_t* OutScale, int32_t First, int32_t Last, double* Buf) {
  bool Ok = true;
  const int32_t n = R * S;
  for (int32_t j = First; j <= Last; ++j) {
    const int32_t r = Site1[j];
    const int32_t a = A.Conf[r], b = B.Conf[r];
    const double* x = ChildPartial<S>(A, Stride, R, a, Buf);
    const double* y = ChildPartial<S>(B, Stride, R, b, Buf + Stride);
    double* Row = Out + static_cast<size_t>(j) * static_cast<size_t>(Stride);
    for (int32_t i = 0; i < n; ++i) Row[i] = x[i] * y[i];
    int32_t Scale = (A.Scale ? A.Scale[a] : 0) + (B.Scale ? B.Scale[b] : 0);
    if (!ScaleRow(Row, n, Scale)) Ok = false;
    OutScale[j] = Scale;
  }
  return Ok;
}

// Upper rows First..Last of a node v with parent p and sister t: row j =
// sum_l Pv[c][k][l] L0p[a][c][l] w[c][l], w = partial(t, conf b), at the
// representative site Site0[j] (rows without one are skipped). Buf holds
// 2 x Stride doubles.
template <int S>
bool UpperRows(int32_t R, int32_t Stride, const int32_t* Site0, const int32_t* ParentConf0, const double* ParentL0,
               const int32_t* ParentScale0, const TChildSide& Sister, const double* Pv, double* Out,
               int32_t* OutScale, int32_t First, int32_t Last, double* Buf) {
  bool Ok = true;
  const int32_t n = R * S;
  double* u = Buf + Stride;
  for (int32_t j = First; j <= Last; ++j) {
    const int32_t r = Site0[j];
    if (r == 0) continue;
    const int32_t a = ParentConf0[r], b = Sister.Conf[r];
    const double* w = ChildPartial<S>(Sister, Stride, R, b, Buf);
    const double* Up = ParentL0 + static_cast<size_t>(a) * static_cast<size_t>(Stride);
    for (int32_t i = 0; i < n; ++i) u[i] = Up[i] * w[i];
    double* Row = Out + static_cast<size_t>(j) * static_cast<size_t>(Stride);
    Partial<S>(R, Pv, u, Row);
    int32_t Scale = ParentScale0[a] + (Sister.Scale ? Sister.Scale[b] : 0);
    if (!ScaleRow(Row, n, Scale)) Ok = false;
    OutScale[j] = Scale;
  }
  return Ok;
}

// sum over categories and states of f[k] x U[c][k] x D[c][k] (U null: 1).
template <int S>
inline double WeightedRowSum(int32_t R, const double* f, const double* U, const double* D) {
  double Sum = 0.0;
  for (int32_t c = 0; c < R; ++c) {
    const double* Dc = D + static_cast<size_t>(c) * S;
    const double* Uc = U ? U + static_cast<size_t>(c) * S : nullptr;
    for (int k = 0; k < S; ++k) Sum += f[k] * (Uc ? Uc[k] : 1.0) * Dc[k];
  }
  return Sum;
}

}  // namespace zova::clv

namespace zova::clv {

// The inputs of a log likelihood summed over the root configurations
// i = 1 .. C, evaluated at one node: site RootSite[i] has upper row
// Conf0[site] (L0 null: no upper factor) and lower row Conf1[site].
struct TLogLikelihoodInput {
  int32_t R = 1, Stride = 0, C = 0;
  const int32_t* RootSite = nullptr;
  const int32_t* Conf0 = nullptr;
  const int32_t* Conf1 = nullptr;
  const double* L0 = nullptr;
  const int32_t* Scale0 = nullptr;
  const double* L1 = nullptr;
  const int32_t* Scale1 = nullptr;  // null: no scaling (tip rows)
  const double* Freq = nullptr;
  const int32_t* Weight = nullptr;  // per configuration
  const double* InvTerm = nullptr;  // per configuration: the invariant class's likelihood; null without +I
  double VarFactor = 1.0;           // (1 - invariant proportion) / R
  double ZeroPenalty = 706.0;       // per unit of weight, for a likelihood that is not positive
};

// The sum over configurations First..Last.
template <int S>
double LogLikelihoodSum(const TLogLikelihoodInput& In, int32_t First, int32_t Last) {
  double Sum = 0.0;
  const size_t Stride = static_cast<size_t>(In.Stride);
  for (int32_t i = First; i <= Last; ++i) {
    const int32_t s = In.RootSite[i];
    const int32_t l = In.Conf1[s];
    const double* D = In.L1 + static_cast<size_t>(l) * Stride;
    int32_t Scale = In.Scale1 ? In.Scale1[l] : 0;
    const double* U = nullptr;
    if (In.L0) {
      const int32_t u = In.Conf0[s];
      U = In.L0 + static_cast<size_t>(u) * Stride;
      Scale += In.Scale0[u];
    }
    const double p = WeightedRowSum<S>(In.R, In.Freq, U, D) * In.VarFactor;
    const double w = In.Weight[i];
    if (In.InvTerm) {
      const double q = std::ldexp(p, -ScaleExponent * Scale) + In.InvTerm[i];
      Sum += q > 0.0 ? w * std::log(q) : -In.ZeroPenalty * w;
    } else if (p > 0.0) {
      Sum += w * (std::log(p) - Scale * static_cast<double>(LnScaleFactor));
    } else {
      Sum -= In.ZeroPenalty * w;
    }
  }
  return Sum;
}

}  // namespace zova::clv
