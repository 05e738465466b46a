// The conditional-likelihood kernels (see cond_likelihood_kernels.h for the
// layout and the scaling). No include guard and no includes: a kernel build
// includes this inside its own namespace, after <cmath>, <cstdint>,
// <cstring> and cond_likelihood_kernels.h, so that each build keeps its own
// copies of every function. No std templates here for the same reason.

// x[c][k] = sum_l P[c][k][l] v[c][l] for all categories, from the
// transposed matrices PT[c][l][k] = P[c][k][l] (the state loop then runs
// over contiguous values).
template <int S>
inline void Partial(int32_t R, const double* PT, const double* v, double* x) {
  for (int32_t c = 0; c < R; ++c) {
    const double* Pc = PT + static_cast<size_t>(c) * S * S;
    const double* vc = v + static_cast<size_t>(c) * S;
    double y[S] = {};
    for (int l = 0; l < S; ++l) {
      const double d = vc[l];
      const double* col = Pc + l * S;
      for (int k = 0; k < S; ++k) y[k] += col[k] * d;
    }
    double* xc = x + static_cast<size_t>(c) * S;
    for (int k = 0; k < S; ++k) xc[k] = y[k];
  }
}

template <int S>
void PartialRows(int32_t R, int32_t Stride, const double* P, const double* Rows, double* Out, int32_t First,
                 int32_t Last) {
  for (int32_t j = First; j <= Last; ++j)
    Partial<S>(R, P, Rows + static_cast<size_t>(j) * static_cast<size_t>(Stride),
               Out + static_cast<size_t>(j) * static_cast<size_t>(Stride));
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
  // Nearly every row has an entry above the threshold: that test is a
  // comparison per entry that vectorises; the maximum only when it fails.
  int Large = 0;
  for (int32_t i = 0; i < n; ++i) Large |= Row[i] >= ScaleThreshold;
  if (Large) return true;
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
               const int32_t* ParentScale0, const TChildSide& Sister, const double* Pv, double* Out, int32_t* OutScale,
               int32_t First, int32_t Last, double* Buf) {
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

// sum over categories and states of f[k] x U[c][k] x D[c][k] (without U:
// f[k] x D[c][k]).
template <int S, bool HasU>
inline double WeightedRowSum(int32_t R, const double* f, const double* U, const double* D) {
  double Acc[S] = {};
  for (int32_t c = 0; c < R; ++c) {
    const double* Dc = D + static_cast<size_t>(c) * S;
    const double* Uc = HasU ? U + static_cast<size_t>(c) * S : nullptr;
    for (int k = 0; k < S; ++k) Acc[k] += (HasU ? Uc[k] * Dc[k] : Dc[k]);
  }
  double Sum = 0.0;
  for (int k = 0; k < S; ++k) Sum += f[k] * Acc[k];
  return Sum;
}

// Sums w x ln(p) over many site likelihoods with few logarithms: the
// mantissas of single-weight terms are multiplied together and their binary
// exponents added; one logarithm per renormalisation replaces one per term.
// Terms of other weights, and values outside the normal range, take their
// own logarithm. Exact to rounding (a product of 256 mantissas in [1, 2)
// stays finite).
class TLogSum {
 public:
  __attribute__((always_inline)) void Add(double p, double w, double Penalty) {
    if (!(p > 0.0)) {
      FLogs -= Penalty * w;
      return;
    }
    uint64_t Bits;
    std::memcpy(&Bits, &p, sizeof Bits);
    const int64_t Field = static_cast<int64_t>((Bits >> 52) & 0x7ff);
    if (w != 1.0 || Field == 0 || Field == 0x7ff) {
      FLogs += w * std::log(p);
      return;
    }
    FExp += Field - 1023;
    Bits = (Bits & ~(0x7ffull << 52)) | (1023ull << 52);
    double m;
    std::memcpy(&m, &Bits, sizeof m);
    FProd *= m;
    if (++FCount == 256) Flush();
  }
  // Subtracts n x ScaleExponent x ln 2 (n scale counts of weight 1).
  void AddScales(int64_t n) { FScales += n; }
  double Total() {
    Flush();
    constexpr double Ln2 = 0.693147180559945309417232121458176568;
    return FLogs + static_cast<double>(FExp) * Ln2 - static_cast<double>(FScales * ScaleExponent) * Ln2;
  }

 private:
  void Flush() {
    FLogs += std::log(FProd);
    FProd = 1.0;
    FCount = 0;
  }
  double FProd = 1.0, FLogs = 0.0;
  int64_t FExp = 0, FScales = 0;
  int32_t FCount = 0;
};

// Adds configuration i, of variable-site likelihood p (scaled down Scale
// times) to the sum: with the invariant class, or the penalty when the
// likelihood is not positive.
inline void AddSite(TLogSum& Sum, const TLogLikelihoodInput& In, int32_t i, double p, int32_t Scale) {
  const double w = In.Weight[i];
  if (In.InvTerm) {
    Sum.Add(std::ldexp(p, -ScaleExponent * Scale) + In.InvTerm[i], w, In.ZeroPenalty);
  } else {
    Sum.Add(p, w, In.ZeroPenalty);
    if (p > 0.0) Sum.AddScales(static_cast<int64_t>(Scale) * In.Weight[i]);
  }
}

// The sum over configurations First..Last.
template <int S, bool HasU>
double LogLikelihoodSumOf(const TLogLikelihoodInput& In, int32_t First, int32_t Last) {
  TLogSum Sum;
  const size_t Stride = static_cast<size_t>(In.Stride);
  for (int32_t i = First; i <= Last; ++i) {
    const int32_t s = In.RootSite[i];
    const int32_t l = In.Conf1[s];
    const double* D = In.L1 + static_cast<size_t>(l) * Stride;
    int32_t Scale = In.Scale1 ? In.Scale1[l] : 0;
    const double* U = nullptr;
    if (HasU) {
      const int32_t u = In.Conf0[s];
      U = In.L0 + static_cast<size_t>(u) * Stride;
      Scale += In.Scale0[u];
    }
    const double p = WeightedRowSum<S, HasU>(In.R, In.Freq, U, D) * In.VarFactor;
    AddSite(Sum, In, i, p, Scale);
  }
  return Sum.Total();
}

template <int S>
double LogLikelihoodSum(const TLogLikelihoodInput& In, int32_t First, int32_t Last) {
  return In.L0 ? LogLikelihoodSumOf<S, true>(In, First, Last) : LogLikelihoodSumOf<S, false>(In, First, Last);
}

// Terms of root configurations First..Last; A rows are rescaled against
// underflow like table rows.
template <int S>
void BranchTermsRange(const TBranchTermsInput& In, int32_t First, int32_t Last) {
  const int32_t n = In.R * S;
  const size_t Stride = static_cast<size_t>(In.Stride);
  for (int32_t i = First; i <= Last; ++i) {
    const int32_t s = In.RootSite[i];
    const int32_t b = In.Sister.Conf[s], x = In.ChildConf[s];
    const double* W = In.Sister.Rows + static_cast<size_t>(b) * Stride;
    double* A = In.A + static_cast<size_t>(i) * Stride;
    int32_t Scale = (In.Sister.Scale ? In.Sister.Scale[b] : 0) + (In.ChildScale ? In.ChildScale[x] : 0);
    if (In.ParentL0) {
      const int32_t u = In.ParentConf0[s];
      const double* U = In.ParentL0 + static_cast<size_t>(u) * Stride;
      for (int32_t c = 0; c < In.R; ++c)
        for (int k = 0; k < S; ++k) A[c * S + k] = In.Freq[k] * U[c * S + k] * W[c * S + k];
      Scale += In.ParentScale0[u];
    } else {
      for (int32_t c = 0; c < In.R; ++c)
        for (int k = 0; k < S; ++k) A[c * S + k] = In.Freq[k] * W[c * S + k];
    }
    if (!ScaleRow(A, n, Scale)) Scale = 0;  // a row of zeros: the site likelihood is 0
    In.X[i] = x;
    In.Scale[i] = Scale;
  }
}

// The log likelihood over configurations First..Last from the branch terms
// and v's partials Y (a row per lower configuration of v).
template <int S>
double BranchLogLikelihoodSum(const TBranchTermsInput& T, const TLogLikelihoodInput& In, const double* Y, int32_t First,
                              int32_t Last) {
  TLogSum Sum;
  const size_t Stride = static_cast<size_t>(T.Stride);
  const int32_t n = T.R * S;
  for (int32_t i = First; i <= Last; ++i) {
    const double* A = T.A + static_cast<size_t>(i) * Stride;
    const double* y = Y + static_cast<size_t>(T.X[i]) * Stride;
    double Acc[S] = {};
    for (int32_t j = 0; j < n; j += S)
      for (int k = 0; k < S; ++k) Acc[k] += A[j + k] * y[j + k];
    double p = 0.0;
    for (int k = 0; k < S; ++k) p += Acc[k];
    p *= In.VarFactor;
    const int32_t Scale = T.Scale[i];
    AddSite(Sum, In, i, p, Scale);
  }
  return Sum.Total();
}

inline const TKernels Table = {
    {LowerRows<4>, LowerRows<20>},
    {UpperRows<4>, UpperRows<20>},
    {PartialRows<4>, PartialRows<20>},
    {LogLikelihoodSum<4>, LogLikelihoodSum<20>},
    {BranchTermsRange<4>, BranchTermsRange<20>},
    {BranchLogLikelihoodSum<4>, BranchLogLikelihoodSum<20>},
    ZOVA_CLV_BUILD_NAME,
};
