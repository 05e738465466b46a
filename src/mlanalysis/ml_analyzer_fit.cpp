// TMLTreeAnalyzer: building and fitting the likelihood tree, and the fit
// record with its criteria.

#include <cmath>
#include <limits>

#include "common/errors.h"
#include "data/data_services.h"
#include "likelihood/aa_empirical_model.h"
#include "mlanalysis/ml_tree_analyzer.h"
#include "mlanalysis/model_fit_record.h"

namespace zova {

// Computes the information criteria of a fit and takes the likelihood tree from its start lengths
// to fitted values. The optimizing methods return at once without a start tree and call Initialize
// when the likelihood tree is missing, with CheckAbort placed around the long steps. GetModelInfo
// then fills the fit record from the model and the current log likelihood. A criterion that cannot
// be computed is NaN rather than an error.
double ModelAICc(long double LnL, int64_t k, int64_t N) {
  const int64_t denominator = N - k - 1;
  // With k = 10 and N = 11 the denominator is 0, so there is no value.
  if (denominator <= 0) return std::numeric_limits<double>::quiet_NaN();
  const double aic = static_cast<double>(2 * k) - 2.0 * static_cast<double>(LnL);
  // With k = 10 and N = 100 the correction is 220 / 89, about 2.47.
  return aic + static_cast<double>(2 * k * (k + 1)) / static_cast<double>(denominator);
}

double ModelBIC(long double LnL, int64_t k, int64_t N) {
  if (N < 1) return std::numeric_limits<double>::quiet_NaN();
  return static_cast<double>(static_cast<long double>(k) * std::log(static_cast<long double>(N)) - 2.0L * LnL);
}

bool AICcIsDefined(const TModelInfo& Info) { return !std::isnan(Info.AICc); }

void TMLTreeAnalyzer::Initialize() {
  if (!InitTree) return;
  if (ProgressDlg && Model) ProgressDlg->RegisterCancellable(Model.get());
  // Every call starts the likelihood tree again from least-squares lengths;
  // this also builds the tree when there is none yet.
  ComputeInitialBLens(2);
  // Stopping here can leave MLTree null, which is why callers test it again after Initialize.
  if (IsCancelled.load()) return;
  if (!MLTree) {
    MLTree = NewMLTree();
    MLTree->NoOfThreads = FNoOfThreadsToUse;
  }
  MLTree->Initialize(true, true);
  CheckAbort();
  if (MLTree->Cancelled()) IsCancelled.store(true);
}

void TMLTreeAnalyzer::Optimize() {
  if (!InitTree) return;
  if (!MLTree) Initialize();
  if (!MLTree) {
    CheckAbort();
    return;
  }
  // Set on every run, because the tree may have been built earlier under other settings.
  MLTree->NoOfThreads = FNoOfThreadsToUse;
  MLTree->SubTaskCheckCancel = SubTaskCheckCancel;
  CheckAbort();
  MLTree->Optimize(CheckCancel, OptimizeMessage, NeedsRootByOutgroup || RootOptimizedTree);
  CheckAbort();
}

void TMLTreeAnalyzer::OptimizeBLens() {
  if (!InitTree) return;
  if (!MLTree) Initialize();
  CheckAbort();
  if (!MLTree) return;
  MLTree->OptimizeAllBLens(TCheckCancelFunc{}, 0, "");
  CheckAbort();
  // A clock tree made before no longer matches the new branch lengths.
  NonClockTree.reset();
  NonClockModel.reset();
}

void TMLTreeAnalyzer::OptimizeParams() {
  if (!InitTree) return;
  if (!MLTree) Initialize();
  CheckAbort();
  if (!MLTree) return;
  MLTree->OptimizeParameters();
  CheckAbort();
}

long double TMLTreeAnalyzer::GetLogLikelihood() const {
  // Here 0 means that there is no tree to score, not a perfect likelihood.
  if (!InitTree || !MLTree) return 0.0L;
  return MLTree->LogLikelihood();
}

void TMLTreeAnalyzer::GetModelInfo(TModelInfo& Info) const {
  if (!Model) throw EZovaError("The analysis has no substitution model");
  FillModelFitRecord(Info, *Model, GetLogLikelihood(), GetNoOfSeqs());
}

}  // namespace zova
