#include "explorers/minor_allele_grouping.h"

#include <fmt/format.h>

#include "common/error_handling.h"
#include "common/string_list.h"
#include "data/data_services.h"
#include "data/input_seq_data.h"
#include "data/seq_data_workers.h"

namespace zova {

std::string GroupingRefusal(const TD_InputSeqData& Data, bool FirstSequenceIsReference) {
  const TAllOtuInfo* taxa = Data.GetOtuInfos();
  if (!taxa || taxa->GetNoOfSelOtus() < 2) return MsgGroupingNeedsTwoSequences;
  if (FirstSequenceIsReference && !taxa->GetOtuInfo(0)->IsUsed) return MsgReferenceMustBeSelected;
  return {};
}

std::string GroupingReportQuestion(int32_t NumGroups) {
  return NumGroups < 1 ? "No sequences were found to be identical. Open a text file report of sites with major and "
                         "minor allele frequencies?"
                       : "Open a text file report of sites with minor alleles used to group identical sequences?";
}

TAlleleFreqsThread::TAlleleFreqsThread(TD_InputSeqData* SeqData, IRuntimeProgress* ProgressWindow,
                                       bool AFirstSeqIsReference, bool AUseRefSeqInFrequency, double AMinFrequency,
                                       double AMaxFrequency)
    : TZOVAThread(true),
      UseRefSeqInFrequency(AUseRefSeqInFrequency),
      FirstSeqIsReference(AFirstSeqIsReference),
      MinFrequency(AMinFrequency),
      MaxFrequency(AMaxFrequency),
      FSeqData(SeqData),
      FProgressWindow(ProgressWindow) {
  IsSuccess = false;
}

TAlleleFreqsThread::~TAlleleFreqsThread() = default;

bool TAlleleFreqsThread::ProgressCheckCancel(int32_t Percent, const std::string& Status) {
  ProgressPercent = Percent;
  ProgressStatus = Status;
  if (FProgressWindow) {
    bool stop = false;
    Synchronize([this, &stop] {
      stop = FProgressWindow->ProgressAndStatusCheckCancel(ProgressPercent, "Status", ProgressStatus);
    });
    Cancelled = stop;
  }
  return Cancelled;
}

void TAlleleFreqsThread::Execute() {
  RegisterSeqDataWorker();
  struct TEnd {
    TD_InputSeqData* Data;
    ~TEnd() {
      Data->SetCheckCancel({});
      UnregisterSeqDataWorker();
    }
  } end{FSeqData};
  try {
    FSeqData->SetCheckCancel(
        [this](int32_t Percent, const std::string& Status) { return ProgressCheckCancel(Percent, Status); });
    Report = FSeqData->GetAlleleFrequenciesAsStringList(FirstSeqIsReference, UseRefSeqInFrequency, MinFrequency,
                                                        MaxFrequency);
    IsSuccess = FSeqData->NumAlleleComparisonSitesUsed() > 0;
    if (IsSuccess)
      NumGroups = FSeqData->GroupIdenticalSeqs(MinFrequency, MaxFrequency);
    else
      Log().Add(fmt::format("No sites with minor allele frequency in the range ({:.2f}% - {:.2f}%) were found",
                            MinFrequency * 100, MaxFrequency * 100));
  } catch (const std::exception& E) {
    Log().Add(UserErrorText(E));
    IsSuccess = false;
  }
}

}  // namespace zova
