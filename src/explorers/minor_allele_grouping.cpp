/*
 * Checks that a grouping can start, runs the frequency and grouping search on a worker thread, and
 * later copies the names found into the taxa. Execute leaves its findings in the thread's own
 * plain fields, which are to be read once the run has ended; the cancel flag is atomic because it
 * may be set during the run.
 */
#include "explorers/minor_allele_grouping.h"

#include <fmt/format.h>

#include "common/error_handling.h"
#include "common/errors.h"
#include "common/string_list.h"
#include "data/data_services.h"
#include "data/input_seq_data.h"
#include "data/otu_info.h"

namespace zova {

std::string GroupingRefusal(const TD_InputSeqData& Data, bool FirstSequenceIsReference) {
  const TAllOtuInfo* taxa = Data.GetOtuInfos();
  // Taxon 0 is read on the next line only after this test has shown that there are selected taxa.
  if (!taxa || taxa->GetNoOfSelOtus() < 2) return MsgGroupingNeedsTwoSequences;
  if (FirstSequenceIsReference && !taxa->GetOtuInfo(0)->IsUsed) return MsgReferenceMustBeSelected;
  return {};
}

std::string GroupingReportQuestion(int32_t NumGroups) {
  return NumGroups < 1 ? "No sequences were found to be identical. Open a text file report of sites with major and "
                         "minor allele frequencies?"
                       : "Open a text file report of sites with minor alleles used to group identical sequences?";
}

TAlleleFreqsThread::TAlleleFreqsThread(TSeqDataReader SeqData, IRuntimeProgress* ProgressWindow,
                                       bool AFirstSeqIsReference, bool AUseRefSeqInFrequency, double AMinFrequency,
                                       double AMaxFrequency)
    : TZOVAThread(true),
      UseRefSeqInFrequency(AUseRefSeqInFrequency),
      FirstSeqIsReference(AFirstSeqIsReference),
      MinFrequency(AMinFrequency),
      MaxFrequency(AMaxFrequency),
      FSeqData(std::move(SeqData)),
      FReadSet(FSeqData.Share()),
      FProgressWindow(ProgressWindow) {
  IsSuccess = false;
}

TAlleleFreqsThread::~TAlleleFreqsThread() = default;

bool TAlleleFreqsThread::ProgressCheckCancel(int32_t Percent, const std::string& Status) {
  ProgressPercent = Percent;
  ProgressStatus = Status;
  if (FProgressWindow && !FCancel.load()) {
    bool stop = false;
    // The lambda writes the local stop by reference, so this depends on Synchronize returning only
    // after the lambda has run.
    Synchronize([this, &stop] {
      stop = FProgressWindow->ProgressAndStatusCheckCancel(ProgressPercent, "Status", ProgressStatus);
    });
    if (stop) FCancel.store(true);
  }
  Cancelled = FCancel.load();
  return Cancelled;
}

void TAlleleFreqsThread::Execute() {
  const TCheckCancelFunc check = [this](int32_t Percent, const std::string& Status) {
    return ProgressCheckCancel(Percent, Status);
  };
  try {
    if (!FSeqData) throw EZovaError("No sequence data to group");
    Report = FSeqData->GetAlleleFrequenciesAsStringList(FirstSeqIsReference, UseRefSeqInFrequency, MinFrequency,
                                                        MaxFrequency, check);
    // The count is read after the frequency call above, and without any site the grouping is
    // skipped. The bounds are fractions, so 0.01 is logged as 1.00%.
    IsSuccess = FSeqData->NumAlleleComparisonSitesUsed() > 0;
    if (IsSuccess)
      NumGroups = FSeqData->GroupIdenticalSeqs(MinFrequency, MaxFrequency, check, &GroupNames);
    else
      Log().Add(fmt::format("No sites with minor allele frequency in the range ({:.2f}% - {:.2f}%) were found",
                            MinFrequency * 100, MaxFrequency * 100));
  } catch (const std::exception& E) {
    Log().Add(UserErrorText(E));
    IsSuccess = false;
  }
  // Reached after a caught failure too, so waiting edits are not held up by a failed run.
  FSeqData.Release();
}

void TAlleleFreqsThread::InstallGroupNames(TD_InputSeqData& Data) const {
  // FReadSet is weak: once the set read is gone, lock() gives null, so a new set at the same
  // address is not mistaken for it.
  if (!IsSuccess || FReadSet.lock().get() != &Data || !Data.GetOtuInfos()) return;
  TAllOtuInfo& taxa = *Data.GetOtuInfos();
  for (size_t t = 0; t < GroupNames.size() && static_cast<int32_t>(t) < taxa.GetNoOfOtus(); ++t)
    taxa.GetOtuInfo(static_cast<int32_t>(t))->SetGpName(GroupNames[t]);
}

}  // namespace zova
