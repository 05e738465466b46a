// The conditional-likelihood kernels (see cond_likelihood_kernels.h for the
// layout and the scaling). No include guard and no includes: a kernel build
// includes this inside its own namespace, after <cmath>, <cstdint>,
// <cstring> and cond_likelihood_kernels.h, so that each build keeps its own
// copies of every function. No std templates here for the same reason (an
// instantiation shared between builds would run one build's instructions in
// the other).
//
// Every kernel is instantiated for the state count S and, for the common
// category counts 1 and 4, for a compile-time count RC (0: read R at run
// time), so that a row's categories unroll and stay in registers; whether a
// child side has matrices is a template flag too, so no test remains in the
// row loop. The arithmetic is the same in every instantiation (the same sums
// in the same order), so the choice never changes a result.

// Rows of the log-likelihood sums handled at once: the site likelihoods of a
// block are computed first, then their logarithms in one vectorised pass.
inline constexpr int32_t SumBlock = LnLBlock;

// Four doubles (one AVX register; two SSE registers in the portable build)
// and four 64-bit integers of the same size, for the state vectors (S is 4
// or 20, a multiple of 4) and the logarithm pass. Loads and stores go
// through memcpy: rows are aligned, tip partials and scratch need not be.
typedef double TV4 __attribute__((vector_size(32)));
typedef uint64_t TU4 __attribute__((vector_size(32)));
typedef int64_t TI4 __attribute__((vector_size(32)));

inline TV4 Load4(const double* p) {
  TV4 v;
  __builtin_memcpy(&v, p, sizeof v);
  return v;
}
inline void Store4(double* p, TV4 v) { __builtin_memcpy(p, &v, sizeof v); }
inline TV4 Splat4(double x) { return TV4{x, x, x, x}; }
inline TV4 Max4(TV4 a, TV4 b) { return a > b ? a : b; }
inline double HorizontalMax(TV4 v) {
  const double a = v[0] > v[1] ? v[0] : v[1], b = v[2] > v[3] ? v[2] : v[3];
  return a > b ? a : b;
}

template <int RC>
inline int32_t Cats(int32_t R) {
  return RC > 0 ? RC : R;
}

// y[k] = sum_l P[k][l] v[l] for one category, from its transposed block
// PTc[l][k] = P[k][l]: columns of P scaled by v[l] and added in the order
// l = 0, 1, ... (every build and instantiation adds in this order).
template <int S>
inline void PartialCat(const double* __restrict PTc, const double* __restrict v, TV4* __restrict y) {
  constexpr int Q = S / 4;
  TV4 Acc[Q] = {};
  for (int l = 0; l < S; ++l) {
    const TV4 d = Splat4(v[l]);
    for (int q = 0; q < Q; ++q) Acc[q] += Load4(PTc + l * S + 4 * q) * d;
  }
  for (int q = 0; q < Q; ++q) y[q] = Acc[q];
}

// One category of a child side as vectors: its partial when the side has
// matrices, else its row as it is.
template <int S, bool HasP>
inline void SideCat(const double* PT, const double* Row, int32_t c, TV4* y) {
  if constexpr (HasP) {
    PartialCat<S>(PT + c * S * S, Row + c * S, y);
  } else {
    for (int q = 0; q < S / 4; ++q) y[q] = Load4(Row + c * S + 4 * q);
  }
}

// The largest of n >= 0 values (n a multiple of 4).
inline double RowMax(const double* Row, int32_t n) {
  TV4 M = {};
  for (int32_t i = 0; i < n; i += 4) M = Max4(Load4(Row + i), M);
  return HorizontalMax(M);
}

// A row of n values whose largest, Max, is below the threshold: multiplied
// by 2^256 until it is not. False when the row is 0 everywhere.
inline bool Rescale(double* Row, int32_t n, double Max, int32_t& Scale) {
  if (!(Max > 0.0)) return false;
  while (Max < ScaleThreshold) {
    for (int32_t i = 0; i < n; ++i) Row[i] *= ScaleFactor;
    Max *= ScaleFactor;
    ++Scale;
  }
  return true;
}

// Rescales a row of n values (a multiple of 4); false when it is 0 everywhere.
inline bool ScaleRow(double* Row, int32_t n, int32_t& Scale) {
  const double Max = RowMax(Row, n);
  return Max >= ScaleThreshold || Rescale(Row, n, Max, Scale);
}

// ---- Partials ----

template <int S, int RC>
void PartialRowsOf(int32_t R, int32_t Stride, const double* P, const double* Rows, double* Out, int32_t First,
                   int32_t Last) {
  const int32_t n = Cats<RC>(R);
  const size_t St = static_cast<size_t>(Stride);
  for (int32_t j = First; j <= Last; ++j) {
    const double* v = Rows + static_cast<size_t>(j) * St;
    double* x = Out + static_cast<size_t>(j) * St;
    for (int32_t c = 0; c < n; ++c) {
      TV4 y[S / 4];
      PartialCat<S>(P + c * S * S, v + c * S, y);
      for (int q = 0; q < S / 4; ++q) Store4(x + c * S + 4 * q, y[q]);
    }
  }
}

template <int S>
void PartialRows(int32_t R, int32_t Stride, const double* P, const double* Rows, double* Out, int32_t First,
                 int32_t Last) {
  if (R == 4) return PartialRowsOf<S, 4>(R, Stride, P, Rows, Out, First, Last);
  if (R == 1) return PartialRowsOf<S, 1>(R, Stride, P, Rows, Out, First, Last);
  PartialRowsOf<S, 0>(R, Stride, P, Rows, Out, First, Last);
}

// ---- Lower and upper rows ----

// Lower row Row of a node from its representative site r: partial(A, conf a)
// x partial(B, conf b), rescaled; Scale receives its count. False when the
// row is 0 everywhere.
template <int S, int RC, bool PA, bool PB>
inline bool LowerRow(int32_t R, size_t St, int32_t r, const TChildSide& A, const TChildSide& B, double* Row,
                     int32_t& Scale) {
  const int32_t n = Cats<RC>(R);
  const int32_t a = A.Conf[r], b = B.Conf[r];
  const double* x = A.Rows + static_cast<size_t>(a) * St;
  const double* y = B.Rows + static_cast<size_t>(b) * St;
  TV4 M = {};
  for (int32_t c = 0; c < n; ++c) {
    TV4 xs[S / 4], ys[S / 4];
    SideCat<S, PA>(A.P, x, c, xs);
    SideCat<S, PB>(B.P, y, c, ys);
    for (int q = 0; q < S / 4; ++q) {
      const TV4 z = xs[q] * ys[q];
      Store4(Row + c * S + 4 * q, z);
      M = Max4(z, M);
    }
  }
  Scale = (A.Scale ? A.Scale[a] : 0) + (B.Scale ? B.Scale[b] : 0);
  const double Max = HorizontalMax(M);
  return Max >= ScaleThreshold || Rescale(Row, n * S, Max, Scale);
}

template <int S, int RC, bool PA, bool PB>
bool LowerRowsOf(int32_t R, int32_t Stride, const int32_t* Site1, const TChildSide& A, const TChildSide& B, double* Out,
                 int32_t* OutScale, int32_t First, int32_t Last) {
  const size_t St = static_cast<size_t>(Stride);
  bool Ok = true;
  for (int32_t j = First; j <= Last; ++j)
    if (!LowerRow<S, RC, PA, PB>(R, St, Site1[j], A, B, Out + static_cast<size_t>(j) * St, OutScale[j])) Ok = false;
  return Ok;
}

template <int S, int RC>
bool LowerRowsR(int32_t R, int32_t Stride, const int32_t* Site1, const TChildSide& A, const TChildSide& B, double* Out,
                int32_t* OutScale, int32_t First, int32_t Last) {
  if (A.P)
    return B.P ? LowerRowsOf<S, RC, true, true>(R, Stride, Site1, A, B, Out, OutScale, First, Last)
               : LowerRowsOf<S, RC, true, false>(R, Stride, Site1, A, B, Out, OutScale, First, Last);
  return B.P ? LowerRowsOf<S, RC, false, true>(R, Stride, Site1, A, B, Out, OutScale, First, Last)
             : LowerRowsOf<S, RC, false, false>(R, Stride, Site1, A, B, Out, OutScale, First, Last);
}

// Lower rows First..Last of a node: row j = partial(A, conf a) x partial(B,
// conf b) at the representative site Site1[j].
template <int S>
bool LowerRows(int32_t R, int32_t Stride, const int32_t* Site1, const TChildSide& A, const TChildSide& B, double* Out,
               int32_t* OutScale, int32_t First, int32_t Last) {
  if (R == 4) return LowerRowsR<S, 4>(R, Stride, Site1, A, B, Out, OutScale, First, Last);
  if (R == 1) return LowerRowsR<S, 1>(R, Stride, Site1, A, B, Out, OutScale, First, Last);
  return LowerRowsR<S, 0>(R, Stride, Site1, A, B, Out, OutScale, First, Last);
}

template <int S, int RC, bool PT>
bool UpperRowsOf(int32_t R, int32_t Stride, const int32_t* Site0, const int32_t* ParentConf0, const double* ParentL0,
                 const int32_t* ParentScale0, const TChildSide& Sister, const double* Pv, double* Out,
                 int32_t* OutScale, int32_t First, int32_t Last) {
  const int32_t n = Cats<RC>(R);
  const size_t St = static_cast<size_t>(Stride);
  bool Ok = true;
  for (int32_t j = First; j <= Last; ++j) {
    const int32_t r = Site0[j];
    if (r == 0) continue;
    const int32_t a = ParentConf0[r], b = Sister.Conf[r];
    const double* Up = ParentL0 + static_cast<size_t>(a) * St;
    const double* w = Sister.Rows + static_cast<size_t>(b) * St;
    double* Row = Out + static_cast<size_t>(j) * St;
    TV4 M = {};
    for (int32_t c = 0; c < n; ++c) {
      TV4 ws[S / 4];
      SideCat<S, PT>(Sister.P, w, c, ws);
      alignas(32) double u[S];
      for (int q = 0; q < S / 4; ++q) Store4(u + 4 * q, Load4(Up + c * S + 4 * q) * ws[q]);
      TV4 o[S / 4];
      PartialCat<S>(Pv + c * S * S, u, o);
      for (int q = 0; q < S / 4; ++q) {
        Store4(Row + c * S + 4 * q, o[q]);
        M = Max4(o[q], M);
      }
    }
    int32_t Scale = ParentScale0[a] + (Sister.Scale ? Sister.Scale[b] : 0);
    const double Max = HorizontalMax(M);
    if (!(Max >= ScaleThreshold) && !Rescale(Row, n * S, Max, Scale)) Ok = false;
    OutScale[j] = Scale;
  }
  return Ok;
}

template <int S, int RC>
bool UpperRowsR(int32_t R, int32_t Stride, const int32_t* Site0, const int32_t* ParentConf0, const double* ParentL0,
                const int32_t* ParentScale0, const TChildSide& Sister, const double* Pv, double* Out, int32_t* OutScale,
                int32_t First, int32_t Last) {
  return Sister.P ? UpperRowsOf<S, RC, true>(R, Stride, Site0, ParentConf0, ParentL0, ParentScale0, Sister, Pv, Out,
                                             OutScale, First, Last)
                  : UpperRowsOf<S, RC, false>(R, Stride, Site0, ParentConf0, ParentL0, ParentScale0, Sister, Pv, Out,
                                              OutScale, First, Last);
}

// Upper rows First..Last of a node v with parent p and sister t: row j =
// sum_l Pv[c][k][l] L0p[a][c][l] w[c][l], w = partial(t, conf b), at the
// representative site Site0[j] (rows without one are skipped).
template <int S>
bool UpperRows(int32_t R, int32_t Stride, const int32_t* Site0, const int32_t* ParentConf0, const double* ParentL0,
               const int32_t* ParentScale0, const TChildSide& Sister, const double* Pv, double* Out, int32_t* OutScale,
               int32_t First, int32_t Last) {
  if (R == 4)
    return UpperRowsR<S, 4>(R, Stride, Site0, ParentConf0, ParentL0, ParentScale0, Sister, Pv, Out, OutScale, First,
                            Last);
  if (R == 1)
    return UpperRowsR<S, 1>(R, Stride, Site0, ParentConf0, ParentL0, ParentScale0, Sister, Pv, Out, OutScale, First,
                            Last);
  return UpperRowsR<S, 0>(R, Stride, Site0, ParentConf0, ParentL0, ParentScale0, Sister, Pv, Out, OutScale, First,
                          Last);
}

// ---- Log-likelihood sums ----

// ln x for positive normal x, to within an ulp, four at a time in plain
// arithmetic (no call, no branch): x = 2^k z with z in [sqrt(1/2),
// sqrt(2)), and ln z from s = (z - 1) / (z + 1) by the minimax series of
// fdlibm's log.
inline TV4 LogOf4(TV4 x) {
  constexpr uint64_t Off = 0x3fe6a09e667f3bcdull;  // sqrt(1/2)
  constexpr uint64_t Bias = 1024ull << 52;         // keeps the difference positive
  const TU4 ix = (TU4)x;
  const TU4 Top = (ix - Off + Bias) >> 52;         // k + 1024
  const TV4 z = (TV4)(ix - ((Top << 52) - Bias));  // x / 2^k
  const TV4 k = (TV4)(Top | 0x4330000000000000ull) - (4503599627370496.0 + 1024.0);
  constexpr double Ln2Hi = 6.93147180369123816490e-01, Ln2Lo = 1.90821492927058770002e-10;
  constexpr double Lg1 = 6.666666666666735130e-01, Lg2 = 3.999999999940941908e-01, Lg3 = 2.857142874366239149e-01,
                   Lg4 = 2.222219843214978396e-01, Lg5 = 1.818357216161805012e-01, Lg6 = 1.531383769920937332e-01,
                   Lg7 = 1.479819860511658591e-01;
  const TV4 f = z - 1.0;
  const TV4 s = f / (2.0 + f);
  const TV4 s2 = s * s, s4 = s2 * s2;
  const TV4 t1 = s4 * (Lg2 + s4 * (Lg4 + s4 * Lg6));
  const TV4 t2 = s2 * (Lg1 + s4 * (Lg3 + s4 * (Lg5 + s4 * Lg7)));
  const TV4 Rs = t2 + t1;
  const TV4 hfsq = 0.5 * f * f;
  return k * Ln2Hi - ((hfsq - (s * (hfsq + Rs) + k * Ln2Lo)) - f);
}

// Sums w x ln(p) over the site likelihoods of blocks: the logarithms four at
// a time, the scale counts as an integer sum (ln of 2^-256s is -256 s ln 2,
// taken once at the end). A likelihood of 0 adds the penalty per unit of
// weight instead; one that is not a number makes the sum not a number (a
// fault, which the callers raise, never an impossible site). The lanes
// follow the configurations' numbers within a block and blocks are fixed by
// the caller, so a sum does not depend on how its blocks are shared among
// threads.
class TLogAcc {
 public:
  // m configurations from i0 (m <= SumBlock): p their variable-site
  // likelihoods (times the variable factor), sc their scale counts.
  void AddBlock(const TLogLikelihoodInput& In, int32_t i0, int32_t m, double* p, int32_t* sc) {
    const int32_t* W = In.Weight + i0;
    if (In.InvTerm) {
      // The invariant class's likelihood is unscaled: the variable part is
      // brought back to its size first (2^-256 s, 0 beyond double's range).
      // Without an invariant term the scaled likelihood keeps its count.
      static constexpr double Unscale[5] = {1.0, 0x1p-256, 0x1p-512, 0x1p-768, 0.0};
      const double* Inv = In.InvTerm + i0;
      for (int32_t t = 0; t < m; ++t) {
        if (!(Inv[t] > 0.0)) continue;
        p[t] = p[t] * Unscale[sc[t] < 4 ? sc[t] : 4] + Inv[t];
        sc[t] = 0;
      }
    }
    // Four configurations at a time, weights and scale counts read as
    // vectors; a last partial vector is padded with likelihood 1 and weight 0.
    const int32_t m4 = m & ~3;
    const TV4 Penalty = Splat4(-In.ZeroPenalty);
    // The sums in locals: as members they would go through memory at
    // every step (p, W and sc might alias them).
    TV4 Lanes = FLanes, Scales = {};
    for (int32_t t = 0; t < m4; t += 4) Add4(Load4(p + t), LoadInt4(W + t), LoadInt4(sc + t), Penalty, Lanes, Scales);
    if (m4 < m) {
      alignas(32) double x[4] = {1.0, 1.0, 1.0, 1.0};
      int32_t w[4] = {0, 0, 0, 0}, s[4] = {0, 0, 0, 0};
      for (int32_t t = m4; t < m; ++t) x[t - m4] = p[t], w[t - m4] = W[t], s[t - m4] = sc[t];
      Add4(Load4(x), LoadInt4(w), LoadInt4(s), Penalty, Lanes, Scales);
    }
    FLanes = Lanes;
    // Whole numbers below 2^53 (a weight below 2^31 times a count below
    // 2^22), so exact in any order.
    FScales += static_cast<int64_t>((Scales[0] + Scales[1]) + (Scales[2] + Scales[3]));
  }
  double Total() const {
    constexpr double Ln2 = 0.693147180559945309417232121458176568;
    return ((FLanes[0] + FLanes[1]) + (FLanes[2] + FLanes[3])) - static_cast<double>(FScales * ScaleExponent) * Ln2;
  }

 private:
  typedef int32_t TInt4 __attribute__((vector_size(16)));
  static TInt4 LoadInt4(const int32_t* p) {
    TInt4 v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
  }
  // Four likelihoods x with their weights and scale counts: w x ln(x) into
  // Lanes (the penalty per unit of weight where x is 0, x itself where it
  // is not a number), and the weighted counts of positive ones into Scales.
  static void Add4(TV4 x, TInt4 w32, TInt4 s32, TV4 Penalty, TV4& Lanes, TV4& Scales) {
    const TV4 w = __builtin_convertvector(w32, TV4);
    const auto Positive = x > 0.0;
    Scales += Positive ? w * __builtin_convertvector(s32, TV4) : TV4{};
    // Values below 2^-1000 (never reached by scaled rows) are lifted into
    // the normal range first, so that the logarithm never sees a subnormal.
    const auto Tiny = x < 0x1p-1000;
    const TV4 q = Tiny ? x * 0x1p200 : x;
    const TV4 l = LogOf4(q) - (Tiny ? Splat4(200.0 * 0.693147180559945309417232121458176568) : TV4{});
    const auto Number = x == x;
    Lanes += w * (Positive ? l : (Number ? Penalty : x));
  }

  TV4 FLanes = {};
  int64_t FScales = 0;
};

// sum over categories and states of f[k] x U[c][k] x D[c][k] (without U:
// f[k] x D[c][k]); the categories added in order, then the states.
template <int S, int RC, bool HasU>
inline double WeightedRowSum(int32_t R, const TV4* f, const double* U, const double* D) {
  const int32_t n = Cats<RC>(R);
  constexpr int Q = S / 4;
  TV4 Acc[Q] = {};
  for (int32_t c = 0; c < n; ++c)
    for (int q = 0; q < Q; ++q) {
      const TV4 d = Load4(D + c * S + 4 * q);
      Acc[q] += HasU ? Load4(U + c * S + 4 * q) * d : d;
    }
  TV4 Sum = f[0] * Acc[0];
  for (int q = 1; q < Q; ++q) Sum += f[q] * Acc[q];
  return (Sum[0] + Sum[1]) + (Sum[2] + Sum[3]);
}

template <int S>
inline void LoadFreqs(const double* Freq, TV4* f) {
  for (int q = 0; q < S / 4; ++q) f[q] = Load4(Freq + 4 * q);
}

// The sum over configurations First..Last.
template <int S, int RC, bool HasU>
double LogLikelihoodSumOf(const TLogLikelihoodInput& In, int32_t First, int32_t Last) {
  TLogAcc Sum;
  TV4 f[S / 4];
  LoadFreqs<S>(In.Freq, f);
  const size_t Stride = static_cast<size_t>(In.Stride);
  alignas(32) double p[SumBlock];
  int32_t sc[SumBlock];
  for (int32_t i0 = First; i0 <= Last; i0 += SumBlock) {
    const int32_t m = Last - i0 + 1 < SumBlock ? Last - i0 + 1 : SumBlock;
    for (int32_t t = 0; t < m; ++t) {
      const int32_t s = In.RootSite[i0 + t];
      const int32_t l = In.Conf1[s];
      const double* D = In.L1 + static_cast<size_t>(l) * Stride;
      int32_t Scale = In.Scale1 ? In.Scale1[l] : 0;
      const double* U = nullptr;
      if (HasU) {
        const int32_t u = In.Conf0[s];
        U = In.L0 + static_cast<size_t>(u) * Stride;
        Scale += In.Scale0[u];
      }
      p[t] = WeightedRowSum<S, RC, HasU>(In.R, f, U, D) * In.VarFactor;
      sc[t] = Scale;
    }
    Sum.AddBlock(In, i0, m, p, sc);
  }
  return Sum.Total();
}

template <int S>
double LogLikelihoodSum(const TLogLikelihoodInput& In, int32_t First, int32_t Last) {
  if (In.L0) {
    if (In.R == 4) return LogLikelihoodSumOf<S, 4, true>(In, First, Last);
    if (In.R == 1) return LogLikelihoodSumOf<S, 1, true>(In, First, Last);
    return LogLikelihoodSumOf<S, 0, true>(In, First, Last);
  }
  if (In.R == 4) return LogLikelihoodSumOf<S, 4, false>(In, First, Last);
  if (In.R == 1) return LogLikelihoodSumOf<S, 1, false>(In, First, Last);
  return LogLikelihoodSumOf<S, 0, false>(In, First, Last);
}

// ---- The root's lower rows with their sum ----

// The root's lower rows First..Last (root configuration j is row j, its
// site In.RootSite[j]) as LowerRows writes them, and in the same sweep the
// log likelihood of each block of SumBlock configurations from First into
// Sums[0, 1, ...]: each row's weighted sum is taken the moment the row is
// written (from the first level of cache), so the rows never come back from
// memory for the sum. A block's sum is the one LogLikelihoodSum gives over it
// (the same operations in the same order). False when a row is 0 everywhere.
template <int S, int RC, bool PA, bool PB>
bool LowerRowsSumOf(const TLogLikelihoodInput& In, const TChildSide& A, const TChildSide& B, double* Out,
                    int32_t* OutScale, int32_t First, int32_t Last, double* Sums) {
  TV4 f[S / 4];
  LoadFreqs<S>(In.Freq, f);
  const size_t St = static_cast<size_t>(In.Stride);
  alignas(32) double p[SumBlock];
  int32_t sc[SumBlock];
  bool Ok = true;
  for (int32_t i0 = First; i0 <= Last; i0 += SumBlock) {
    const int32_t m = Last - i0 + 1 < SumBlock ? Last - i0 + 1 : SumBlock;
    for (int32_t t = 0; t < m; ++t) {
      const int32_t j = i0 + t;
      double* Row = Out + static_cast<size_t>(j) * St;
      if (!LowerRow<S, RC, PA, PB>(In.R, St, In.RootSite[j], A, B, Row, OutScale[j])) Ok = false;
      p[t] = WeightedRowSum<S, RC, false>(In.R, f, nullptr, Row) * In.VarFactor;
      sc[t] = OutScale[j];
    }
    TLogAcc Sum;
    Sum.AddBlock(In, i0, m, p, sc);
    *Sums++ = Sum.Total();
  }
  return Ok;
}

template <int S, int RC>
bool LowerRowsSumR(const TLogLikelihoodInput& In, const TChildSide& A, const TChildSide& B, double* Out,
                   int32_t* OutScale, int32_t First, int32_t Last, double* Sums) {
  if (A.P)
    return B.P ? LowerRowsSumOf<S, RC, true, true>(In, A, B, Out, OutScale, First, Last, Sums)
               : LowerRowsSumOf<S, RC, true, false>(In, A, B, Out, OutScale, First, Last, Sums);
  return B.P ? LowerRowsSumOf<S, RC, false, true>(In, A, B, Out, OutScale, First, Last, Sums)
             : LowerRowsSumOf<S, RC, false, false>(In, A, B, Out, OutScale, First, Last, Sums);
}

template <int S>
bool LowerRowsSum(const TLogLikelihoodInput& In, const TChildSide& A, const TChildSide& B, double* Out,
                  int32_t* OutScale, int32_t First, int32_t Last, double* Sums) {
  if (In.R == 4) return LowerRowsSumR<S, 4>(In, A, B, Out, OutScale, First, Last, Sums);
  if (In.R == 1) return LowerRowsSumR<S, 1>(In, A, B, Out, OutScale, First, Last, Sums);
  return LowerRowsSumR<S, 0>(In, A, B, Out, OutScale, First, Last, Sums);
}

// ---- Branch steps ----

// The branch term of root configuration i: A row i, its scale count and v's
// lower configuration.
template <int S, int RC, bool HasL0>
inline void BranchTermRow(const TBranchTermsInput& In, const TV4* f, int32_t i) {
  const int32_t n = Cats<RC>(In.R);
  constexpr int Q = S / 4;
  const size_t Stride = static_cast<size_t>(In.Stride);
  const int32_t s = In.RootSite[i];
  const int32_t b = In.Sister.Conf[s], x = In.ChildConf[s];
  const double* W = In.Sister.Rows + static_cast<size_t>(b) * Stride;
  double* A = In.A + static_cast<size_t>(i) * Stride;
  int32_t Scale = (In.Sister.Scale ? In.Sister.Scale[b] : 0) + (In.ChildScale ? In.ChildScale[x] : 0);
  const double* U = nullptr;
  if constexpr (HasL0) {
    const int32_t u = In.ParentConf0[s];
    U = In.ParentL0 + static_cast<size_t>(u) * Stride;
    Scale += In.ParentScale0[u];
  }
  TV4 M = {};
  for (int32_t c = 0; c < n; ++c)
    for (int q = 0; q < Q; ++q) {
      const int32_t o = c * S + 4 * q;
      const TV4 z = HasL0 ? f[q] * Load4(U + o) * Load4(W + o) : f[q] * Load4(W + o);
      Store4(A + o, z);
      M = Max4(z, M);
    }
  const double Max = HorizontalMax(M);
  // A row of zeros: the site likelihood is 0.
  if (!(Max >= ScaleThreshold) && !Rescale(A, n * S, Max, Scale)) Scale = 0;
  In.X[i] = x;
  In.Scale[i] = Scale;
}

template <int S, int RC, bool HasL0>
void BranchTermsOf(const TBranchTermsInput& In, int32_t First, int32_t Last) {
  TV4 f[S / 4];
  LoadFreqs<S>(In.Freq, f);
  for (int32_t i = First; i <= Last; ++i) BranchTermRow<S, RC, HasL0>(In, f, i);
}

// Terms of root configurations First..Last; A rows are rescaled against
// underflow like table rows.
template <int S>
void BranchTermsRange(const TBranchTermsInput& In, int32_t First, int32_t Last) {
  if (In.ParentL0) {
    if (In.R == 4) return BranchTermsOf<S, 4, true>(In, First, Last);
    if (In.R == 1) return BranchTermsOf<S, 1, true>(In, First, Last);
    return BranchTermsOf<S, 0, true>(In, First, Last);
  }
  if (In.R == 4) return BranchTermsOf<S, 4, false>(In, First, Last);
  if (In.R == 1) return BranchTermsOf<S, 1, false>(In, First, Last);
  BranchTermsOf<S, 0, false>(In, First, Last);
}

template <int S, int RC>
double BranchLogLikelihoodSumOf(const TBranchTermsInput& T, const TLogLikelihoodInput& In, const double* Y,
                                int32_t First, int32_t Last) {
  TLogAcc Sum;
  const size_t Stride = static_cast<size_t>(T.Stride);
  const int32_t n = Cats<RC>(T.R);
  alignas(32) double p[SumBlock];
  int32_t sc[SumBlock];
  for (int32_t i0 = First; i0 <= Last; i0 += SumBlock) {
    const int32_t m = Last - i0 + 1 < SumBlock ? Last - i0 + 1 : SumBlock;
    for (int32_t t = 0; t < m; ++t) {
      const int32_t i = i0 + t;
      const double* A = T.A + static_cast<size_t>(i) * Stride;
      const double* y = Y + static_cast<size_t>(T.X[i]) * Stride;
      TV4 Acc = {};
      for (int32_t j = 0; j < n * S; j += 4) Acc += Load4(A + j) * Load4(y + j);
      p[t] = ((Acc[0] + Acc[1]) + (Acc[2] + Acc[3])) * In.VarFactor;
      sc[t] = T.Scale[i];
    }
    Sum.AddBlock(In, i0, m, p, sc);
  }
  return Sum.Total();
}

// The log likelihood over configurations First..Last from the branch terms
// and v's partials Y (a row per lower configuration of v).
template <int S>
double BranchLogLikelihoodSum(const TBranchTermsInput& T, const TLogLikelihoodInput& In, const double* Y, int32_t First,
                              int32_t Last) {
  if (T.R == 4) return BranchLogLikelihoodSumOf<S, 4>(T, In, Y, First, Last);
  if (T.R == 1) return BranchLogLikelihoodSumOf<S, 1>(T, In, Y, First, Last);
  return BranchLogLikelihoodSumOf<S, 0>(T, In, Y, First, Last);
}

// ---- Branch steps at several trial lengths ----

// The partials of N trial matrices at once (P: the N trials' transposed
// matrices one after another), each row of v read once: trial k of row j
// goes to row j N + k of Out, so that the sums below stream a configuration's
// N rows together. Each partial is computed as PartialRows computes it.
template <int S, int RC, int N>
void TrialPartialRowsOf(int32_t R, int32_t Stride, const double* P, const double* Rows, double* Out, int32_t First,
                        int32_t Last) {
  const int32_t n = Cats<RC>(R);
  const size_t St = static_cast<size_t>(Stride), Block = static_cast<size_t>(R) * S * S;
  for (int32_t j = First; j <= Last; ++j) {
    const double* v = Rows + static_cast<size_t>(j) * St;
    double* x = Out + static_cast<size_t>(j) * N * St;
    for (int32_t c = 0; c < n; ++c)
      for (int k = 0; k < N; ++k) {
        TV4 y[S / 4];
        PartialCat<S>(P + k * Block + c * S * S, v + c * S, y);
        for (int q = 0; q < S / 4; ++q) Store4(x + k * St + c * S + 4 * q, y[q]);
      }
  }
}

template <int S, int N>
void TrialPartialRowsN(int32_t R, int32_t Stride, const double* P, const double* Rows, double* Out, int32_t First,
                       int32_t Last) {
  if (R == 4) return TrialPartialRowsOf<S, 4, N>(R, Stride, P, Rows, Out, First, Last);
  if (R == 1) return TrialPartialRowsOf<S, 1, N>(R, Stride, P, Rows, Out, First, Last);
  TrialPartialRowsOf<S, 0, N>(R, Stride, P, Rows, Out, First, Last);
}

template <int S>
void TrialPartialRows(int32_t R, int32_t Stride, int32_t N, const double* P, const double* Rows, double* Out,
                      int32_t First, int32_t Last) {
  switch (N) {
    case 1:
      return TrialPartialRowsN<S, 1>(R, Stride, P, Rows, Out, First, Last);
    case 2:
      return TrialPartialRowsN<S, 2>(R, Stride, P, Rows, Out, First, Last);
    case 3:
      return TrialPartialRowsN<S, 3>(R, Stride, P, Rows, Out, First, Last);
    default:
      return TrialPartialRowsN<S, 4>(R, Stride, P, Rows, Out, First, Last);
  }
}

// The N trials' site likelihoods of root configuration i (its terms times
// each trial's partial of v) into p[k][t], their scale count into sc[k][t].
template <int S, int RC, int N>
inline void TrialSiteLikelihoods(const TBranchTermsInput& T, const TLogLikelihoodInput& In, const double* Y, int32_t i,
                                 int32_t t, double (*p)[SumBlock], int32_t (*sc)[SumBlock]) {
  const size_t Stride = static_cast<size_t>(T.Stride);
  const int32_t n = Cats<RC>(T.R);
  const double* A = T.A + static_cast<size_t>(i) * Stride;
  const double* y = Y + static_cast<size_t>(T.X[i]) * N * Stride;
  TV4 Acc[N] = {};
  for (int32_t j = 0; j < n * S; j += 4) {
    const TV4 a = Load4(A + j);
    for (int k = 0; k < N; ++k) Acc[k] += a * Load4(y + k * Stride + j);
  }
  for (int k = 0; k < N; ++k) {
    p[k][t] = ((Acc[k][0] + Acc[k][1]) + (Acc[k][2] + Acc[k][3])) * In.VarFactor;
    sc[k][t] = T.Scale[i];
  }
}

// The trials' sums over configurations First..Last; with Terms, each
// configuration's terms are computed (as BranchTerms does) the moment before
// its trials read them, in one sweep.
template <int S, int RC, int N, bool Terms, bool HasL0>
void TrialSumsSweep(const TBranchTermsInput& T, const TLogLikelihoodInput& In, const double* Y, int32_t First,
                    int32_t Last, double* Out) {
  TLogAcc Sum[N];
  TV4 f[S / 4];
  if constexpr (Terms) LoadFreqs<S>(T.Freq, f);
  alignas(32) double p[N][SumBlock];
  int32_t sc[N][SumBlock];
  for (int32_t i0 = First; i0 <= Last; i0 += SumBlock) {
    const int32_t m = Last - i0 + 1 < SumBlock ? Last - i0 + 1 : SumBlock;
    for (int32_t t = 0; t < m; ++t) {
      if constexpr (Terms) BranchTermRow<S, RC, HasL0>(T, f, i0 + t);
      TrialSiteLikelihoods<S, RC, N>(T, In, Y, i0 + t, t, p, sc);
    }
    for (int k = 0; k < N; ++k) Sum[k].AddBlock(In, i0, m, p[k], sc[k]);
  }
  for (int k = 0; k < N; ++k) Out[k] = Sum[k].Total();
}

// The log likelihoods of N trials over configurations First..Last from the
// branch terms and the trials' partials Y (laid out as TrialPartialRows
// writes them) into Out[0 .. N-1]: one sweep reads each configuration's terms
// once for all trials. Each trial's sum is the one BranchLogLikelihoodSum
// gives for its partials alone (the same operations in the same order). With
// Terms (BranchTermsTrialSums) the terms are taken in the same sweep, as
// BranchTerms takes them; without (BranchTrialSums) they are read.
template <int S, int RC, int N, bool Terms>
void TrialSumsOf(const TBranchTermsInput& T, const TLogLikelihoodInput& In, const double* Y, int32_t First,
                 int32_t Last, double* Out) {
  if constexpr (Terms) {
    if (T.ParentL0) return TrialSumsSweep<S, RC, N, true, true>(T, In, Y, First, Last, Out);
  }
  TrialSumsSweep<S, RC, N, Terms, false>(T, In, Y, First, Last, Out);
}

template <int S, int N, bool Terms>
void TrialSumsN(const TBranchTermsInput& T, const TLogLikelihoodInput& In, const double* Y, int32_t First, int32_t Last,
                double* Out) {
  if (T.R == 4) return TrialSumsOf<S, 4, N, Terms>(T, In, Y, First, Last, Out);
  if (T.R == 1) return TrialSumsOf<S, 1, N, Terms>(T, In, Y, First, Last, Out);
  TrialSumsOf<S, 0, N, Terms>(T, In, Y, First, Last, Out);
}

template <int S, bool Terms>
void TrialSums(const TBranchTermsInput& T, const TLogLikelihoodInput& In, const double* Y, int32_t N, int32_t First,
               int32_t Last, double* Out) {
  switch (N) {
    case 1:
      return TrialSumsN<S, 1, Terms>(T, In, Y, First, Last, Out);
    case 2:
      return TrialSumsN<S, 2, Terms>(T, In, Y, First, Last, Out);
    case 3:
      return TrialSumsN<S, 3, Terms>(T, In, Y, First, Last, Out);
    default:
      return TrialSumsN<S, 4, Terms>(T, In, Y, First, Last, Out);
  }
}

inline const TKernels Table = {
    {LowerRows<4>, LowerRows<20>},
    {UpperRows<4>, UpperRows<20>},
    {PartialRows<4>, PartialRows<20>},
    {LogLikelihoodSum<4>, LogLikelihoodSum<20>},
    {BranchTermsRange<4>, BranchTermsRange<20>},
    {BranchLogLikelihoodSum<4>, BranchLogLikelihoodSum<20>},
    {TrialPartialRows<4>, TrialPartialRows<20>},
    {TrialSums<4, false>, TrialSums<20, false>},
    {LowerRowsSum<4>, LowerRowsSum<20>},
    {TrialSums<4, true>, TrialSums<20, true>},
    ZOVA_CLV_BUILD_NAME,
};
