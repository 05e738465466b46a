/*
 * Runs one distance computer repeatedly, once per set of site weights. Construction takes the
 * computer over, strips the variance option from its pack and detaches it from earlier outputs and
 * callbacks. Compute then lends it the caller's matrix for a single call, and Clone gives another
 * worker its own computer with the same pack.
 */
#include "distance/trees/seq_dist_replicates.h"

#include <stdexcept>
#include <utility>

#include "analysis/dist_pack.h"
#include "common/distance_matrix.h"
#include "common/errors.h"
#include "distance/seq_dist_base.h"

namespace zova {

namespace {

// The computer's pack without its variance option.
std::shared_ptr<const TDistPack> PackWithoutVariance(const TDistPack& Source) {
  auto pack = std::make_shared<TDistPack>(Source);
  const TDistType var = Source.GetVarType();
  if (var == gdNone) return pack;
  pack->Clear();  // also resets the numbers, which are put back
  pack->GammaParameter = Source.GammaParameter;
  pack->BootReps = Source.BootReps;
  // GetNext advances a position held in the pack, so the walk runs on a copy and Source stays as
  // it was.
  TDistPack walk = Source;
  walk.Unwind();
  for (TDistType t = walk.GetNext(); t != gdNone; t = walk.GetNext())
    if (t != var) pack->AddType(t);
  return pack;
}

}  // namespace

TSeqDistReplicates::TSeqDistReplicates(std::unique_ptr<TSeqDistBase> Computer) : FComputer(std::move(Computer)) {
  if (!FComputer || !FComputer->FDistPack)
    throw std::invalid_argument("Replicate distances need a distance computer with its options");
  FPack = PackWithoutVariance(*FComputer->FDistPack);
  Prepare();
}

// For Clone: the pack has already lost its variance option, so it is shared as it is.
TSeqDistReplicates::TSeqDistReplicates(std::unique_ptr<TSeqDistBase> Computer, std::shared_ptr<const TDistPack> Pack)
    : FComputer(std::move(Computer)), FPack(std::move(Pack)) {
  Prepare();
}

TSeqDistReplicates::~TSeqDistReplicates() = default;

// Both constructors call this after FPack is set, since the computer must be given the reduced
// pack.
void TSeqDistReplicates::Prepare() {
  TSeqDistBase& c = *FComputer;
  c.SetDistPack(*FPack);
  c.SetRunTimeProgress(nullptr);
  c.FOnCheckCancel = nullptr;
  c.FOnCheckAbort = nullptr;
  c.FOnRunStatusInfo = nullptr;
  c.FShowProgress = false;
  c.FNoOfThreads = 1;  // the bootstrap's workers are the parallelism
  // With raising off, a pair without a distance does not end the run; Compute scans the matrix for
  // such pairs afterwards.
  c.FRaiseOnInvalidDist = false;
  c.FNoOfGps = 0;
  c.FVarMat = nullptr;
  c.FWithinGpDist = c.FWithinGpVar = nullptr;
  c.FBetweenGpDistMat = c.FBetweenGpVarMat = nullptr;
  c.FOverallMeanDist = c.FOverallMeanVar = nullptr;
}

int32_t TSeqDistReplicates::NoOfSites() const { return FComputer->FNoOfSites; }

bool TSeqDistReplicates::Compute(const std::vector<int32_t>& Weights, PDistanceMatrix& D,
                                 const std::function<bool()>& Stopped) {
  TSeqDistBase& c = *FComputer;
  if (static_cast<int32_t>(Weights.size()) != c.FNoOfSites) return false;
  c.FFreqTable.assign(Weights.begin(), Weights.end());
  c.FDistMat = &D;
  // The computer polls this at every row of pairs.
  c.FOnCheckAbort = Stopped;
  // Detaches the matrix and the stop function on every way out, exceptions included, so the
  // computer holds no pointer to the caller's matrix between calls.
  struct TDone {
    TSeqDistBase& C;
    ~TDone() {
      C.FDistMat = nullptr;
      C.FOnCheckAbort = nullptr;
    }
  } Done{c};
  try {
    if (FPack->DoesContain(gdMCL))
      c.ComputeDistancesSE();
    else
      c.ComputeDistances();
  } catch (const EDistComputationError&) {
    return false;
  } catch (const EAbort&) {
    // A stopped run returns false just as a failed one does; the result alone does not tell them
    // apart.
    return false;
  }
  for (int32_t i = 1; i < c.FNoOfSeqs; ++i)
    for (int32_t j = 0; j < i; ++j)
      if (IsInvalidDist(D[i][j])) return false;
  return true;
}

std::unique_ptr<IReplicateDistances> TSeqDistReplicates::Clone() const {
  return std::unique_ptr<IReplicateDistances>(new TSeqDistReplicates(FComputer->CreateWorkerCopy(), FPack));
}

}  // namespace zova
