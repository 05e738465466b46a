// TSeqDistBase: the pairwise path (fast and with working storage), the
// bootstrap phase and the simultaneous path.

#include <cmath>
#include <string>

#include "analysis/dist_pack.h"
#include "distance/dist_worker_pool.h"
#include "distance/seq_dist_base.h"

namespace zova {

namespace {
// Releases the worker copies when a computation ends, also by an exception.
class TWorkerRelease {
 public:
  explicit TWorkerRelease(std::function<void()> Release) : FRelease(std::move(Release)) {}
  ~TWorkerRelease() { FRelease(); }
  TWorkerRelease(const TWorkerRelease&) = delete;
  TWorkerRelease& operator=(const TWorkerRelease&) = delete;

 private:
  std::function<void()> FRelease;
};
}  // namespace

bool TSeqDistBase::ComputeDistances() {
  FStartTime = Now();
  FIsAborted = false;
  RunChecks(false);
  TWorkerRelease release([this] { ReleaseWorkers(); });
  if (FCompType == gdPairwise && FVarType != gdBootstrapVar) {
    ComputeFastExclusivePairwiseDistances();
    FEndTime = Now();
    return true;
  }
  AllocateMatrices();
  if (FVarType == gdBootstrapVar) RunBootstrapPhase();

  // The main pass, on the data as given; after the replicates the gauge
  // stays where they left it.
  FProgressCounter = 0;
  InitializeUserD();
  ComputeAllPairs([this](int32_t i, int32_t j, double D, double) { FPairDistMat[i][j] = D; },
                  FVarType != gdBootstrapVar);
  FillDxMatrixFromPairD();
  CopyCurDToProxyD(false);
  FEndTime = Now();
  return true;
}

bool TSeqDistBase::ComputeFastExclusivePairwiseDistances() {
  RunChecks(false);
  FProgressCounter = 0;
  if (FShowProgress) UpdateProgress(0, "Status", "Computing distances");
  const bool withVar = FVarType == gdAnalyticalVar || FVarType == gdMonteCarloTest;
  PDistanceMatrix& dist = *FDistMat;
  PDistanceMatrix* var = withVar ? FVarMat : nullptr;
  ComputeAllPairs(
      [&](int32_t i, int32_t j, double D, double V) {
        dist[i][j] = D;
        if (var) (*var)[i][j] = V;
      },
      true);
  return true;
}

void TSeqDistBase::ResampleSites(int32_t Replicate) {
  // Each replicate has its own generator, derived from the stored seed and
  // the replicate number, so the draws do not depend on the threads.
  TZovaRandom rng = DerivedGenerator(FDistPack->GetRandSeed(), static_cast<uint64_t>(Replicate));
  FFreqTable.assign(static_cast<size_t>(FNoOfSites), 0);
  for (int32_t k = 0; k < FNoOfSites; ++k) ++FFreqTable[static_cast<size_t>(rng.URan(FNoOfSites))];
}

void TSeqDistBase::BeginBootstrap() {
  FNoOfBootReps = FDistPack->BootReps;
  InitializeUserD();
  InitializeUserV();
  InitializeDReps();
  FProgressIncrement = FNoOfBootReps / 100.0;
  FProgressCounter = 0;
  FCurProgress = 0;
  // The gauge starts again with the replicates, not at what an earlier step
  // (the data's preparation) left.
  UpdateProgress(0);
}

void TSeqDistBase::RunBootstrapPhase() {
  BeginBootstrap();
  const int32_t B = FNoOfBootReps;
  for (int32_t r = 1; r <= B; ++r) {
    ResampleSites(r);
    ComputeAllPairs([this](int32_t i, int32_t j, double D, double) { FPairDistMat[i][j] = D; }, false);
    FillDxMatrixFromPairD();
    CopyCurDToProxyD(true);
    AddProgressIncrement();
    UpdateRunStatus("Bootstrap Rep #", std::to_string(r) + "/" + std::to_string(B));
  }
  SummarizeBootstrapVar();
  FFreqTable.clear();
}

bool TSeqDistBase::ComputeDistancesSE() {
  FIsAborted = false;
  RunChecks(true);
  TWorkerRelease release([this] { ReleaseWorkers(); });
  if (FCompType == gdPairwise && FVarType != gdBootstrapVar) return ComputeFastExclusivePairwiseDistancesSE();
  AllocateMatrices();
  FProgressIncrement = 1;
  FStartTime = Now();
  if (FVarType == gdBootstrapVar) RunSimultaneousBootstrap();
  InitializeUserD();
  DoSimultaneousAnalysis(FPairDistMat, true);
  FillDxMatrixFromPairD();
  CopyCurDToProxyD(false);
  FEndTime = Now();
  return true;
}

bool TSeqDistBase::ComputeFastExclusivePairwiseDistancesSE() {
  RunChecks(true);
  if (FCompType != gdPairwise || FVarType == gdBootstrapVar)
    SetErrorStatus(HC_Unexpected_Error, "Invalid function call.");
  FProgressIncrement = 1;
  FProgressCounter = 0;
  DoSimultaneousAnalysis(*FDistMat, true);
  return true;
}

void TSeqDistBase::RunSimultaneousBootstrap() {
  BeginBootstrap();
  const int32_t B = FNoOfBootReps;
  std::array<long double, 6> sum{}, sumSq{};
  for (int32_t r = 1; r <= B; ++r) {
    ResampleSites(r);
    DoSimultaneousAnalysis(FPairDistMat, false);
    const std::array<double, 6> p{FK1, FK2, FGA, FGT, FGC, FGG};
    for (size_t k = 0; k < 6; ++k) {
      sum[k] += p[k];
      sumSq[k] += static_cast<long double>(p[k]) * p[k];
    }
    FillDxMatrixFromPairD();
    CopyCurDToProxyD(true);
    UpdateRunStatus("Bootstrap Rep #", std::to_string(r) + "/" + std::to_string(B));
    AddProgressIncrement();
  }
  for (size_t k = 0; k < 6; ++k) {
    const long double mean = B > 0 ? sum[k] / B : 0;
    FSimParamMean[k] = static_cast<double>(mean);
    FSimParamVar[k] = static_cast<double>(B > 0 ? sumSq[k] / B - mean * mean : 0);
  }
  SummarizeBootstrapVar();
  FFreqTable.clear();
}

}  // namespace zova
