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
// 4- and the 20-state case. A node's transition matrices are R blocks of
// S x S, row = state at the upper end of the branch being read; the kernels
// take them transposed (one column of a block after another), so that a
// matrix-vector product adds whole columns.
//
// Underflow: a row whose largest entry falls below 2^-256 is multiplied by
// 2^256 (repeatedly if need be) and its scale count raised; a row's count is
// its inputs' counts plus its own. This replaces extended range: the log
// likelihood subtracts 256 ln 2 per count. A row that is 0 everywhere cannot
// be rescued and is reported (the kernels return false).
//
// The kernels themselves are in cond_likelihood_kernels_impl.h, built twice:
// portably (clv_kernels.cpp) and for processors with AVX2 and FMA
// (clv_kernels_avx2.cpp). A tree takes one table of them, BestKernels(),
// when it is built. The two builds round differently (fused multiply-adds),
// so results agree to rounding between processors, and exactly between any
// numbers of threads on one processor.

#include <cmath>
#include <cstdint>
#include <vector>

namespace zova::clv {

inline constexpr int32_t ScaleExponent = 256;
inline const double ScaleThreshold = std::ldexp(1.0, -ScaleExponent);
inline const double ScaleFactor = std::ldexp(1.0, ScaleExponent);
// Root configurations per block of a log-likelihood sum: every sum is taken
// block by block, each block on its own, so that a total does not depend on
// how blocks are shared among threads.
inline constexpr int32_t LnLBlock = 64;
inline const long double LnScaleFactor = ScaleExponent * 0.693147180559945309417232121458176568L;

// One child seen from its parent: per site its lower configuration; for a
// tip, Rows are its precomputed partials per tip code (P x tip vector, Stride
// per code) and P is null; for an internal node, Rows are its L1 rows and P
// its matrices transposed (P[c][l][k] = Prob[c][k][l]; every kernel takes
// matrices so).
struct TChildSide {
  const int32_t* Conf = nullptr;
  const double* Rows = nullptr;
  const int32_t* Scale = nullptr;
  const double* P = nullptr;
};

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
  double ZeroPenalty = 706.0;       // per unit of weight, for a likelihood that is not positive (NaN stays NaN)
};

// A branch step on child v of node a evaluates the log likelihood at a for
// several lengths of v's branch while everything else stays. Per root
// configuration i the factors that do not depend on the branch are taken
// once: A_i[c][k] = f[k] x L0a[c][k] x W_t[c][k] (W_t the sister's partial;
// at the root no L0 factor), v's lower configuration X_i and the scale
// counts of all three. For trial matrices P, v's partials Y_x = P x L1v[x]
// are taken once per lower configuration of v (few near the tips), and the
// site likelihood is A_i . Y_{X_i}: what rebuilding the parent's lower table
// and summing at the parent give, at a fraction of the cost.
struct TBranchTermsInput {
  int32_t R = 1, Stride = 0;
  const int32_t* RootSite = nullptr;
  const double* Freq = nullptr;
  const int32_t* ParentConf0 = nullptr;  // null at the root
  const double* ParentL0 = nullptr;
  const int32_t* ParentScale0 = nullptr;
  TChildSide Sister;                    // rows are the sister's partials
  const int32_t* ChildConf = nullptr;   // v's lower configuration per site
  const int32_t* ChildScale = nullptr;  // null at a tip
  double* A = nullptr;
  int32_t* X = nullptr;
  int32_t* Scale = nullptr;
};

// R blocks of S x S matrices (row = state at the upper end) transposed into
// Out, the form every kernel takes; returns Out's data.
inline void TransposeMatrices(const double* P, int32_t R, int32_t S, double* Out);
inline const double* TransposeMatrices(const double* P, int32_t R, int32_t S, std::vector<double>& Out) {
  Out.resize(static_cast<size_t>(S) * static_cast<size_t>(S) * static_cast<size_t>(R));
  TransposeMatrices(P, R, S, Out.data());
  return Out.data();
}

// The same into Out, which holds R x S x S values.
inline void TransposeMatrices(const double* P, int32_t R, int32_t S, double* Out) {
  if (S == 4) {
    // Unrolled: a pass in parts transposes every branch's matrices in each
    // part (Laurasiatherian's 90 took 6.5-6.9 us a part in the loops of any
    // S, 2.7 us so, of a pass of about 270 us).
    for (int32_t r = 0; r < R; ++r, P += 16, Out += 16)
      for (int32_t l = 0; l < 4; ++l) {
        Out[4 * l] = P[l];
        Out[4 * l + 1] = P[4 + l];
        Out[4 * l + 2] = P[8 + l];
        Out[4 * l + 3] = P[12 + l];
      }
    return;
  }
  const size_t Block = static_cast<size_t>(S) * static_cast<size_t>(S);
  for (int32_t r = 0; r < R; ++r) {
    const double* Pr = P + static_cast<size_t>(r) * Block;
    double* PT = Out + static_cast<size_t>(r) * Block;
    for (int32_t k = 0; k < S; ++k)
      for (int32_t l = 0; l < S; ++l) PT[l * S + k] = Pr[k * S + l];
  }
}

// Rescales a row of n values; false when it is 0 everywhere.
bool ScaleRow(double* Row, int32_t n, int32_t& Scale);

// One build of the kernels; entry [0] is for 4 states, [1] for 20.
struct TKernels {
  // Lower rows First..Last of a node: row j = partial(A, conf a) x
  // partial(B, conf b) at the representative site Site1[j]. False when a
  // row is 0 everywhere.
  using TLowerRows = bool (*)(int32_t R, int32_t Stride, const int32_t* Site1, const TChildSide& A, const TChildSide& B,
                              double* Out, int32_t* OutScale, int32_t First, int32_t Last);
  // Upper rows First..Last of a node v with parent p and sister t: row j =
  // sum_l Pv[c][k][l] L0p[a][c][l] w[c][l], w = partial(t, conf b), at the
  // representative site Site0[j] (rows without one are skipped); Pv
  // transposed.
  using TUpperRows = bool (*)(int32_t R, int32_t Stride, const int32_t* Site0, const int32_t* ParentConf0,
                              const double* ParentL0, const int32_t* ParentScale0, const TChildSide& Sister,
                              const double* Pv, double* Out, int32_t* OutScale, int32_t First, int32_t Last);
  // Out row j = P x Rows row j (all categories), j = First..Last; PT is P
  // transposed.
  using TPartialRows = void (*)(int32_t R, int32_t Stride, const double* P, const double* Rows, double* Out,
                                int32_t First, int32_t Last);
  // The log likelihood over root configurations First..Last.
  using TLogLikelihoodSum = double (*)(const TLogLikelihoodInput& In, int32_t First, int32_t Last);
  // The branch terms of root configurations First..Last.
  using TBranchTerms = void (*)(const TBranchTermsInput& In, int32_t First, int32_t Last);
  // The log likelihood over root configurations First..Last from the branch
  // terms and v's partials Y.
  using TBranchLogLikelihoodSum = double (*)(const TBranchTermsInput& T, const TLogLikelihoodInput& In, const double* Y,
                                             int32_t First, int32_t Last);
  // The partials of N <= MaxTrials trial matrices (P: N transposed sets one
  // after another) of rows First..Last: trial k of row j at Out row j N + k.
  using TTrialPartialRows = void (*)(int32_t R, int32_t Stride, int32_t N, const double* P, const double* Rows,
                                     double* Out, int32_t First, int32_t Last);
  // The log likelihoods of N trials over root configurations First..Last
  // from the branch terms and the trials' partials Y (as TrialPartialRows
  // lays them out) into Out[0 .. N-1]; each equals BranchLogLikelihoodSum
  // of that trial's partials.
  using TBranchTrialSums = void (*)(const TBranchTermsInput& T, const TLogLikelihoodInput& In, const double* Y,
                                    int32_t N, int32_t First, int32_t Last, double* Out);
  // The root's lower rows First..Last (root configuration j is row j, its
  // site In.RootSite[j]; R and Stride from In) as LowerRows writes them, and
  // in the same sweep the log likelihood of each block of LnLBlock
  // configurations from First into Sums[0, 1, ...], each what
  // LogLikelihoodSum gives over that block's rows (In without L0; its L1,
  // Scale1 and Conf1 are not read). False when a row is 0 everywhere.
  using TLowerRowsSum = bool (*)(const TLogLikelihoodInput& In, const TChildSide& A, const TChildSide& B, double* Out,
                                 int32_t* OutScale, int32_t First, int32_t Last, double* Sums);
  TLowerRows LowerRows[2];
  TUpperRows UpperRows[2];
  TPartialRows PartialRows[2];
  TLogLikelihoodSum LogLikelihoodSum[2];
  TBranchTerms BranchTerms[2];
  TBranchLogLikelihoodSum BranchLogLikelihoodSum[2];
  TTrialPartialRows TrialPartialRows[2];
  TBranchTrialSums BranchTrialSums[2];
  TLowerRowsSum LowerRowsSum[2];
  // BranchTerms then BranchTrialSums of configurations First..Last in one
  // sweep, each configuration's terms written and at once read by its
  // trials: the same terms and sums.
  TBranchTrialSums BranchTermsTrialSums[2];
  const char* Name;
};

// The most trial lengths one sweep of a branch step scores.
inline constexpr int32_t MaxTrials = 4;

inline int KernelIndex(int32_t NoOfStates) { return NoOfStates == 4 ? 0 : 1; }

const TKernels& PortableKernels();
// Null where the processor lacks AVX2 or FMA.
const TKernels* Avx2Kernels();
// The AVX2 build where the processor has it, else the portable one.
const TKernels& BestKernels();

}  // namespace zova::clv
