#pragma once
// What a divergence-time run leaves in its descriptor beside the tree list
// and the time-tree table (VelocronExportLines): the Velocron engine that
// computed the time tree (runs on given or least-squares branch lengths;
// a likelihood run keeps its engine in the analyzer's likelihood tree) and
// the NEXUS text of the time tree. Kept in the descriptor's
// MyVelocronComputer slot, which owns it.
//
// Written by the run's worker thread, read on the user-interface thread once
// the run has ended.

#include <memory>

#include "analysis/analysis_info.h"
#include "common/string_list.h"
#include "divtime/velocron_computer.h"

namespace zova {

class TVelocronRunResults final : public IAnalysisEngine {
 public:
  // Null for likelihood runs.
  std::unique_ptr<TVelocronComputer> Computer;
  TStringList NexusExport;
  // A dated-tips run whose dates show no clock signal: what the message
  // after the run and the caption say (TipDateSignalWarning); else empty.
  std::string ClockSignalWarning;
};

// The descriptor's results, made on first use.
inline TVelocronRunResults& VelocronResultsOf(TAnalysisInfo& Info) {
  if (auto* R = dynamic_cast<TVelocronRunResults*>(Info.MyVelocronComputer.get())) return *R;
  auto R = std::make_unique<TVelocronRunResults>();
  TVelocronRunResults& Ref = *R;
  Info.MyVelocronComputer = std::move(R);
  return Ref;
}

// Null when the run left none.
inline const TVelocronRunResults* FindVelocronResults(const TAnalysisInfo& Info) {
  return dynamic_cast<const TVelocronRunResults*>(Info.MyVelocronComputer.get());
}

}  // namespace zova
