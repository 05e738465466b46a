#pragma once
// The run log of a little-bootstraps run: fixed-width text rows, a header
// then one row per event (a round of replicates, a computed result, a
// decision of a stopping rule, a larger subsample). Runs that infer trees use
// the inference layout (support statistics); runs on a fixed tree use the
// layout of their kind (gamma, Ts/Tv or branch-length statistics). The log is
// a diagnostic record, shown when ShowLogFiles is on.
//
// The clock and the memory reading are replaceable so that rows can be
// checked exactly.

#include <cstdint>
#include <functional>
#include <string>

#include "common/analysis_kinds.h"
#include "common/string_list.h"

namespace zova {

enum class TLbsLogLayout : uint8_t { Inference, Gamma, TsTv, BLens, Timing, None };

// Inference when trees are inferred; otherwise by the kind (None for a kind
// without a layout).
TLbsLogLayout LbsLogLayoutFor(bool InferTree, TDistTreeDlgOption Kind);

// The support statistics of an inference row; absent values print "NA".
struct TLbsLogStats {
  double AvgBcl = 0, Delta = 0, PercentBcl95 = 0, AvgPrecision = 0, AvgPrecisionBcl95 = 0;
  // A temporary result: no change and no precision yet.
  bool Temporary = false;
  bool HasPrecision = false;
};

// The value columns of a fixed-tree row, already formatted; empty strings
// print "-" (no statistics yet).
struct TLbsUserTreeColumns {
  std::string Fifth, Sixth, Seventh;
};

class TLbsRunLog {
 public:
  explicit TLbsRunLog(TLbsLogLayout Layout) : FLayout(Layout) {}

  TLbsLogLayout Layout() const { return FLayout; }
  std::string Header() const;

  // An inference row. Rep: "-" for a message, else the replicate counter.
  // Stats null: every statistics column "NA".
  void AddInferenceRow(const std::string& Rep, const std::string& Info, int32_t Subsamples, int32_t RepsPerSample,
                       int64_t SubsampleSites, const TLbsLogStats* Stats);
  // A fixed-tree row; an empty (or blank) message writes nothing. Sites <= 0
  // shows "-" for the sample size and the replicates.
  void AddUserTreeRow(const std::string& Message, int64_t Sites, int64_t Reps, const TLbsUserTreeColumns* Columns);

  const TStringList& Lines() const { return FLines; }
  TStringList& Lines() { return FLines; }

  // Local time "YYYY-MM-DD hh:mm:ss" by default.
  std::function<std::string()> Clock;
  // The process's memory in MB by default.
  std::function<double()> MemoryMB;

 private:
  void AddHeaderOnce();
  std::string Stamp() const;
  std::string Memory() const;

  TLbsLogLayout FLayout;
  TStringList FLines;
};

}  // namespace zova
