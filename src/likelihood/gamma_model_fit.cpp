// The model fit on a likelihood tree: the model's own parameters, the gamma
// shape and the invariant proportion maximised by line searches.

#include <algorithm>
#include <cmath>

#include "gamma/discrete_gamma.h"
#include "likelihood/gamma_model.h"
#include "likelihood/likelihood_tree_link.h"
#include "likelihood/line_maximize.h"

namespace zova {

namespace {

// Precision of a line maximum: on a log scale (ratios, shape) and for the
// invariant proportion. Both put the value well within 1e-3 log units of
// the maximum on alignments of tens of thousands of sites.
constexpr long double LogScaleTol = 1e-4L;
constexpr long double InvarTol = 1e-5L;
// First trial distances of a line search away from the current value.
constexpr long double LogScaleStep = 0.05L;
constexpr long double InvarStep = 0.01L;

long double Rescore(ILikelihoodTree& Tree) {
  Tree.ResetProb();
  return Tree.ResetL1();
}

}  // namespace

void TGammaRateVariationModel::FitOwnParam(ILikelihoodTree& Tree, const TFitParam& P) {
  const long double x0 = P.Get();
  if (!(x0 > 0.0L)) return;
  const long double Lo = std::log(P.Lo), Hi = std::log(P.Hi);
  const long double u0 = std::clamp(std::log(x0), Lo, Hi);
  const TLineMaximum M = LineMaximize(
      [&](long double u) {
        CheckAbort();
        P.Set(std::exp(u));
        return Rescore(Tree);
      },
      Lo, Hi, u0, Tree.LogLikelihood(), LogScaleStep, LogScaleTol);
  P.Set(M.X == u0 ? x0 : std::exp(M.X));
  Tree.SetLogLikelihood(M.F);
}

void TGammaRateVariationModel::FitShape(ILikelihoodTree& Tree) {
  const long double g0 = std::clamp(FGamma, MinTreeFitShape, MaxGammaShape);
  const long double Lo = std::log(MinTreeFitShape), Hi = std::log(MaxGammaShape);
  const TLineMaximum M = LineMaximize(
      [&](long double u) {
        CheckAbort();
        RatesFor(std::exp(u));
        return Rescore(Tree);
      },
      Lo, Hi, std::log(g0), Tree.LogLikelihood(), LogScaleStep, LogScaleTol);
  FGamma = M.X == std::log(g0) ? g0 : std::exp(M.X);
  RatesFor(FGamma);
  Tree.SetLogLikelihood(M.F);
}

void TGammaRateVariationModel::FitInvar(ILikelihoodTree& Tree) {
  const long double MaxInvar = static_cast<long double>(FNoOfConstSites) / FNoOfWeightedSites;
  const long double p0 = std::clamp(FInvar, 0.0L, MaxInvar);
  const TLineMaximum M = LineMaximize(
      [&](long double p) {
        CheckAbort();
        FInvar = p;
        return Rescore(Tree);
      },
      0.0L, MaxInvar, p0, Tree.LogLikelihood(), InvarStep * MaxInvar, InvarTol);
  FInvar = M.X;
  Tree.SetLogLikelihood(M.F);
}

void TGammaRateVariationModel::FitShapeAndInvar(ILikelihoodTree& Tree) {
  const long double MaxInvar = static_cast<long double>(FNoOfConstSites) / FNoOfWeightedSites;
  const long double Lo = std::log(MinTreeFitShape), Hi = std::log(MaxGammaShape);
  // The profile: the best shape for a proportion p, from the shape kept for
  // the nearest proportion tried so far (the best shape moves smoothly with p).
  long double Shape = std::clamp(FGamma, MinTreeFitShape, MaxGammaShape);
  long double BestShape = Shape, BestInvar = std::clamp(FInvar, 0.0L, MaxInvar);
  long double BestL = Tree.LogLikelihood();
  auto Profile = [&](long double p) {
    CheckAbort();
    FInvar = p;
    RatesFor(Shape);
    const long double u0 = std::log(Shape);
    const TLineMaximum M = LineMaximize(
        [&](long double u) {
          CheckAbort();
          RatesFor(std::exp(u));
          return Rescore(Tree);
        },
        Lo, Hi, u0, Rescore(Tree), LogScaleStep, LogScaleTol);
    Shape = std::exp(M.X);
    if (M.F > BestL) {
      BestL = M.F;
      BestShape = Shape;
      BestInvar = p;
    }
    return M.F;
  };
  long double Step = InvarStep * MaxInvar;
  if (FScanInvar) {
    // A coarse grid of both first: the profile may have a second, higher
    // maximum far from the start (most often at a large proportion with a
    // moderate shape), and a profile point refitted from a far shape can stop
    // on a lesser maximum of its own. The grid finds the basin.
    FScanInvar = false;
    constexpr int32_t Points = 5;
    constexpr long double Shapes[] = {0.05L, 0.1L, 0.25L, 0.5L, 1.0L, 2.0L, 5.0L, 20.0L};
    for (int32_t i = 0; i <= Points; ++i) {
      const long double p = MaxInvar * std::min(static_cast<long double>(i) / Points, 0.95L);
      for (long double g : Shapes) {
        CheckAbort();
        FInvar = p;
        RatesFor(g);
        const long double L = Rescore(Tree);
        if (L > BestL) {
          BestL = L;
          BestShape = g;
          BestInvar = p;
        }
      }
    }
    Shape = BestShape;
    Step = MaxInvar / Points / 2.0L;
  }
  const long double p0 = BestInvar;
  const long double L0 = Profile(p0);
  LineMaximize(Profile, 0.0L, MaxInvar, p0, L0, Step, InvarTol);
  FGamma = BestShape;
  RatesFor(FGamma);
  FInvar = BestInvar;
  Tree.SetLogLikelihood(BestL);
}

void TGammaRateVariationModel::FitRound(ILikelihoodTree& Tree, bool WithOwn, bool RebuildTables) {
  std::vector<TFitParam> Own;
  if (WithOwn) AddFitParams(Own);
  const bool FitGamma = FNoOfRates > 1 && !FFixedGamma;
  const bool FitInvariant = FUseInvar && FNoOfConstSites > 0 && FNoOfWeightedSites > 0;
  if (!FitInvariant && FUseInvar) FInvar = 0.0L;
  for (const TFitParam& P : Own) FitOwnParam(Tree, P);
  if (FitGamma && FitInvariant)
    FitShapeAndInvar(Tree);
  else if (FitGamma)
    FitShape(Tree);
  else if (FitInvariant)
    FitInvar(Tree);
  // Every score of a line search rebuilds the tree's matrices and tables
  // from the parameters, so those of the values kept are rebuilt once, here,
  // for what reads them after the round (the branch lengths' steps).
  if (RebuildTables && (!Own.empty() || FitGamma || FitInvariant)) Tree.SetLogLikelihood(Rescore(Tree));
  FScanInvar = false;
  FParamsInitialized = true;
}

void TGammaRateVariationModel::FitRounds(ILikelihoodTree& Tree, bool WithOwn, const TCheckCancelFunc& CheckCancel,
                                         const std::string& Status) {
  int32_t It = 0;
  long double L0;
  do {
    L0 = Tree.LogLikelihood();
    FitRound(Tree, WithOwn);
    ++It;
    if (CheckCancel) CheckCancel(static_cast<int32_t>(It * 100 / std::max(FMaxIter, 1)), Status);
  } while (!(std::fabs(Tree.LogLikelihood() - L0) < FDeltaL || It >= FMaxIter));
  FParamsInitialized = true;
  if (CheckCancel) CheckCancel(100, Status);
}

void TGammaRateVariationModel::FitParametersRound(ILikelihoodTree& Tree) { FitRound(Tree, true); }

void TGammaRateVariationModel::OptimizeParameters(ILikelihoodTree& Tree, const TCheckCancelFunc& CheckCancel) {
  FitRounds(Tree, false, CheckCancel, "Optimizing rate parameters");
}

void TGammaRateVariationModel::OptimizeAllParameters(ILikelihoodTree& Tree, const TCheckCancelFunc& CheckCancel) {
  FitRounds(Tree, true, CheckCancel, FitStatus());
}

}  // namespace zova
