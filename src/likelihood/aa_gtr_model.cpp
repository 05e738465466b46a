/*
 * Fits a reversible amino-acid model by moving one exchangeability at a time along the tree's
 * likelihood. FExchange is the free state; GetMatrix expands it into a symmetric table, and
 * ComputeEigenVector decomposes the result with the frequencies in use. Whatever changes FExchange
 * or FFreq must therefore decompose again before probabilities are computed.
 */
#include "likelihood/aa_gtr_model.h"

#include <algorithm>
#include <cmath>
#include <istream>
#include <ostream>

#include "common/extended_io.h"
#include "likelihood/model_steps.h"
#include "common/session_io.h"

namespace zova {

TProteinGTRModel::TProteinGTRModel(long double Gamma, bool UseInvar, int32_t NoOfRates)
    : TProteinMatrixModel(Gamma, UseInvar, true, NoOfRates) {
  FDefaultFreq = WAGFreq;
  // The frequencies must be in use before the decomposition below, which reads them.
  SetDefaultFreq();
  long double Largest = 0.0L;
  for (const auto& Row : WAGMatrix)
    for (long double x : Row) Largest = std::max(Largest, x);
  for (int32_t i = 1; i < AAModelNoOfStates; ++i)
    for (int32_t j = 0; j < i; ++j)
      FExchange[PairIndex(i, j)] = WAGMatrix[static_cast<size_t>(i)][static_cast<size_t>(j)] / Largest;
  ComputeEigenVector();
}

void TProteinGTRModel::Assign(const TGammaRateVariationModel& Source) {
  // Copied before the base call because that call ends in a decomposition, which reads FExchange
  // through GetMatrix.
  if (const auto* g = dynamic_cast<const TProteinGTRModel*>(&Source); g && g != this) FExchange = g->FExchange;
  TProteinMatrixModel::Assign(Source);
}

void TProteinGTRModel::SetExchangeabilities(const TExchangeabilities& r) {
  const TExchangeabilities Old = FExchange;
  FExchange = r;
  try {
    ComputeEigenVector();
  } catch (...) {
    FExchange = Old;
    throw;
  }
}

void TProteinGTRModel::GetMatrix(PMatrixOfExtended& Q) const {
  TAAMatrix S{};
  for (int32_t i = 1; i < AAModelNoOfStates; ++i)
    for (int32_t j = 0; j < i; ++j)
      S[static_cast<size_t>(i)][static_cast<size_t>(j)] = S[static_cast<size_t>(j)][static_cast<size_t>(i)] =
          FExchange[PairIndex(i, j)];
  RateMatrixFrom(S, Q);
}

void TProteinGTRModel::SweepExchangeabilities(ILikelihoodTree& Tree) {
  if (FDelta.size() != FExchange.size()) {
    FDelta.resize(FExchange.size());
    for (size_t k = 0; k < FDelta.size(); ++k) FDelta[k] = FExchange[k] / 1000.0L;
  }
  for (size_t k = 0; k < FExchange.size(); ++k) {
    CheckAbort();
    // Taken afresh for each pair, since the previous pair's step may have changed the likelihood.
    const long double Lc = Tree.LogLikelihood();
    const long double x = FExchange[k];
    const TNewtonDerivatives D = ProbeNewton(Tree, Lc, x, FDelta[k], [&](long double v) {
      FExchange[k] = v;
      ComputeEigenVector();
    });
    long double s = D.Step();
    // Stops a step from passing zero: with x = 0.5 and s = 0.8, s becomes 0.5 and the floor stores
    // 1e-12. A negative s raises the value and is not limited here.
    if (s > x) s = x;
    FExchange[k] = std::max(x - s, 1e-12L);
    ComputeEigenVector();
    bool Kept = true;
    // Undoing needs both the old value and its decomposition; Kept then stops a rejected step from
    // shrinking the probe.
    KeepUnlessWorse(Tree, Lc, [&] {
      FExchange[k] = x;
      ComputeEigenVector();
      Kept = false;
    });
    // The probe only shrinks: x = 0.5 starts it at 0.0005, and a kept step of 0.0004 cuts it to
    // 0.0002.
    if (Kept && std::fabs(s) > 0.0L && FDelta[k] > std::fabs(s) / 2.0L) FDelta[k] = std::fabs(s) / 2.0L;
  }
}

void TProteinGTRModel::OptimizeParameters(ILikelihoodTree& Tree, const TCheckCancelFunc& CheckCancel) {
  static const std::string Status = "Optimizing parameters";
  // Forces the first sweep to size its probes from the current exchangeabilities.
  FDelta.clear();
  int32_t It = 0;
  long double L0;
  do {
    ++It;
    L0 = Tree.LogLikelihood();
    SweepExchangeabilities(Tree);
    if (CheckCancel) CheckCancel(static_cast<int32_t>(std::lround(100.0L * It / std::max(FMaxIter, 1))), Status);
  } while (!(std::fabs(Tree.LogLikelihood() - L0) < FDeltaL || It >= FMaxIter));
  if (CheckCancel) CheckCancel(100, Status);
  TGammaRateVariationModel::OptimizeParameters(Tree, CheckCancel);
}

void TProteinGTRModel::FitParametersRound(ILikelihoodTree& Tree) {
  // FDelta is not cleared here, so successive rounds go on with the probes already narrowed.
  SweepExchangeabilities(Tree);
  TGammaRateVariationModel::FitParametersRound(Tree);
}

void TProteinGTRModel::WriteToFile(std::ostream& F) const {
  TProteinMatrixModel::WriteToFile(F);
  session_io::WriteInt32(F, ProteinGTRModelBlockVersion);
  for (long double r : FExchange) WriteExtended(F, r);
}

bool TProteinGTRModel::ReadFromFile(std::istream& F, bool IsExtended) {
  try {
    // Everything is parsed into locals, in the order WriteToFile wrote it, so a short or damaged
    // block throws before any member changes.
    TGammaBlock G;
    ReadGammaBlock(F, IsExtended, G);
    TProteinBlock P;
    ReadProteinBlock(F, IsExtended, P);
    session_io::ReadInt32(F);  // block version; only version 1 exists
    TExchangeabilities r{};
    for (long double& x : r) BlockReadExtendedType(F, x, IsExtended);
    // Decompose the stored model first; a failure changes nothing.
    const PArrayOfExtended OldFreq = FFreq;
    const TExchangeabilities OldExchange = FExchange;
    FFreq = G.Freqs;
    FExchange = r;
    try {
      ComputeEigenVector();
    } catch (...) {
      FFreq = OldFreq;
      FExchange = OldExchange;
      throw;
    }
    ApplyGammaBlock(std::move(G));
    ApplyProteinBlock(P);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace zova
