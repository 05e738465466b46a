#pragma once
// Small rules shared by the source files of TLittleBootstrapMLThread
// (little_bootstrap_thread.cpp and the lbs_thread_*.cpp files).

#include <cstdint>
#include <vector>

#include "common/zova_consts.h"
#include "likelihood/model_info.h"

namespace zova {

// Two values this close count as equal in the rules of a run.
inline constexpr double LbsThreadEps = 1e-12;
// Replicates of the final subsample whose spread gives fixed-tree branch
// lengths their standard errors (unless the user fixed a count).
inline constexpr int32_t LbsBLenErrorReplicates = 10;

// The subsample size has reached the whole alignment (compared in single
// precision, as the size is chosen).
inline bool LbsReachedFull(double Percent) { return static_cast<float>(Percent) >= 100.0f - LbsThreadEps; }

// The kinds that analyse one given tree on growing subsamples.
inline bool IsLbsFixedTreeKind(TDistTreeDlgOption Kind) {
  return Kind == dtdoLbsAnalyzeTree || Kind == dtdoLbsGamma || Kind == dtdoLbsTsTvBias;
}

// The mean of V; 0 for none.
inline double LbsThreadMean(const std::vector<double>& V) {
  if (V.empty()) return 0.0;
  long double Sum = 0;
  for (double x : V) Sum += x;
  return static_cast<double>(Sum / V.size());
}

// The mean of the Ts/Tv ratios of V that have a value (TModelInfo::R); a
// replicate under whose frequencies no transversion can occur adds nothing.
// TsTvNotApplicable when none has a value.
inline double LbsTsTvMean(const std::vector<double>& V) {
  long double Sum = 0;
  size_t n = 0;
  for (double x : V)
    if (HasTsTvRatio(x)) {
      Sum += x;
      ++n;
    }
  return n == 0 ? TsTvNotApplicable : static_cast<double>(Sum / n);
}

}  // namespace zova
