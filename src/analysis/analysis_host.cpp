#include "analysis/analysis_host.h"

#include <atomic>

#include "data/input_dist_data.h"
#include "data/input_seq_data.h"

namespace zova {

namespace {
std::atomic<IAnalysisHost*> InstalledHost{nullptr};
}  // namespace

TSnTokenCode TDefaultAnalysisHost::GetDataType() const {
  // Sequence data win when both kinds are open.
  if (D_InputSeqData) return D_InputSeqData->GetIsNuc() ? snNucleotide : snProtein;
  if (D_InputDistData) return snDistance;
  return snNoToken;
}

bool TDefaultAnalysisHost::GetIsCodingData() const {
  return D_InputSeqData && D_InputSeqData->GetIsNuc() && D_InputSeqData->GetIsCoding();
}

std::string TDefaultAnalysisHost::GetCodeTableName() const {
  if (D_InputSeqData && !D_InputSeqData->GetCodeName().empty()) return D_InputSeqData->GetCodeName();
  return "Standard";
}

IAnalysisHost& AnalysisHost() {
  static TDefaultAnalysisHost StandIn;
  IAnalysisHost* h = InstalledHost.load();
  return h ? *h : StandIn;
}

// The exchange is atomic, so the caller gets exactly the host it replaced.
IAnalysisHost* SetAnalysisHost(IAnalysisHost* Impl) { return InstalledHost.exchange(Impl); }

std::string HostDataTypeString() {
  const IAnalysisHost& Host = AnalysisHost();
  switch (Host.GetDataType()) {
    case snNucleotide:
      return Host.GetIsCodingData() ? "coding" : "nucleotide";
    case snProtein:
      return "protein";
    case snDistance:
      return "distances";
    default:
      return {};
  }
}

}  // namespace zova
