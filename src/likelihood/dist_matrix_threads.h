#pragma once
// The maximum-likelihood distances of all sequence pairs under a model,
// split over worker threads. The pairs (1,0), (2,0), (2,1), (3,0), ... are
// numbered from 0 and cut into T consecutive ranges differing by at most one
// pair; the coordinator computes range 0 on the caller's thread with the
// caller's model and starts T - 1 workers, each with its own copy of the
// model (CopyModel), for the others. Every pair is written (both triangles)
// by exactly one thread; the sequences are only read.
//
// The coordinator waits on a condition variable. A worker that throws hands
// its exception to the coordinator, which cancels the other workers' models
// (they stop before their next pair), waits for them all and rethrows it. A
// cancel of the caller's model reaches the workers' copies within 50 ms; the
// computation then ends with EAbort("user cancelled").

#include <atomic>
#include <cstdint>
#include <exception>
#include <vector>

#include "common/distance_matrix.h"
#include "likelihood/gamma_model.h"

namespace zova {

class TStringList;

// The range From..To of thread t among T threads over P pairs; To < From
// when the range is empty (more threads than pairs).
void DistMatrixPairRange(int32_t P, int32_t T, int32_t t, int32_t& From, int32_t& To);

class TComputeDistMatrixThread {
 public:
  // Over the caller's model (not copied, not owned); Seqs and D must outlive
  // Execute. NoOfThreads starts at the processor count.
  TComputeDistMatrixThread(const TStringList& Seqs, TGammaRateVariationModel& Model, PDistanceMatrix& D, bool UseGamma);

  int32_t NoOfThreads;

  // Computes every pair; 0, or -1 when some pair had fewer than 10 sites.
  // Raises the first worker's exception, or EAbort("user cancelled").
  int32_t Execute();
  // Per thread after Execute: 1 when every pair of its range had enough
  // sites, -1 when one had too few, -2 when it ended by an exception.
  std::vector<int32_t> ThreadStatus() const;

 private:
  void RunRange(int32_t t, TGammaRateVariationModel& Model);

  const TStringList& FSeqs;
  TGammaRateVariationModel& FModel;
  PDistanceMatrix& FD;
  bool FUseGamma;
  std::unique_ptr<std::atomic<int32_t>[]> FStatus;
  std::vector<std::exception_ptr> FErrors;
};

// All pairs of Seqs into D (square, at least one row per sequence) with the
// model's NoOfThreads threads; false when some pair had fewer than 10 sites.
// Raises EAbort("user cancelled") when cancelled, and a worker's error.
bool ComputeDistanceMatrix(TGammaRateVariationModel& Model, const TStringList& Seqs, PDistanceMatrix& D, bool UseGamma);

}  // namespace zova
