/*
 * Slides an upper-cased motif over the displayed rows of a data set on a worker thread and hands
 * each full match to the main thread. Execute wraps the scan so that an exception becomes a logged
 * error, then reports the end. The scan reads the sequences directly, while cancel checks, hits
 * and progress go through Synchronize.
 */
#include "data/motif_search_thread.h"

#include <memory>

#include "common/error_handling.h"
#include "common/string_utils.h"
#include "common/zova_consts.h"
#include "data/input_seq_data.h"
#include "data/motif_search.h"
#include "platform/main_thread.h"

namespace zova {

TMotifSearchThread::TMotifSearchThread(TD_InputSeqData& Data, std::string Motif, int32_t StartRow, int32_t StartSite,
                                       bool StopAtFirst, int32_t ThreadIndex, bool FindNext)
    : TZOVAThread(true),
      FData(Data),
      FMotif(UpperCase(Motif)),
      FStartRow(StartRow),
      FStartSite(StartSite),
      FStopAtFirst(StopAtFirst),
      FThreadIndex(ThreadIndex),
      FFindNext(FindNext) {}

void TMotifSearchThread::Execute() {
  try {
    SearchRows();
  } catch (const std::exception& E) {
    Log().Add(UserErrorText(E));
    IsSuccess = false;
  }
  // The end is reported in every case, so the data set knows when all threads are done.
  Synchronize([this] {
    FData.MotifProgressUpdate(FThreadIndex, 100);
    FData.CheckRemainingSearchThreads(FFindNext);
  });
}

void TMotifSearchThread::SearchRows() {
  // The nucleotide table applies only while nucleotides are shown as such; proteins and translated
  // rows use the exact table.
  const TResidueMatchTable& table = FData.GetIsNuc() && !FData.IsShowingTranslation() ? TResidueMatchTable::Nucleotide()
                                                                                      : TResidueMatchTable::Exact();
  const TLongintList* rows = FData.GetDispTaxaList();
  const int32_t nRows = rows ? rows->Count() : 0;
  const int64_t nSites = FData.GetNoOfSites();
  const int64_t length = static_cast<int64_t>(FMotif.size());
  int32_t lastPercent = -1;
  for (int32_t row = std::max(FStartRow, 0); row < nRows && !Terminated(); ++row) {
    const char* seq = FData.GetSeqUsed(row) ? FData.GetSequence(row) : nullptr;
    // The start site holds for the start row alone; later rows begin at site 0. A motif of 3 on 10
    // sites is last tried at j = 7.
    for (int64_t j = row == FStartRow ? std::max(FStartSite, 0) : 0; seq && j + length <= nSites; ++j) {
      int64_t k = 0;
      while (k < length && table.Matches(FMotif[static_cast<size_t>(k)], UpperChar(seq[j + k]))) ++k;
      if (k < length) continue;
      bool cancelled = false;
      // The lambda writes a local that is read right after, so this relies on Synchronize
      // returning only once the lambda has run.
      Synchronize([this, &cancelled] {
        cancelled = FData.GetSearchCanceled();
        if (cancelled) FData.ClearSearchResults();
      });
      if (cancelled) return;
      // The end is exclusive: a motif of 3 found at j = 4 gives 4 and 7.
      auto hit = std::make_unique<TSearchResult>(static_cast<int32_t>(j), rows->Get(row), static_cast<int32_t>(j + length),
                                                 FMotif, FMotif, std::string(seq + j, static_cast<size_t>(length)));
      Synchronize([this, &hit] {
        if (FFindNext)
          FData.ReportNextLoc(std::move(hit));
        else
          FData.AddSearchResult(std::move(hit));
      });
      if (FStopAtFirst) return;
    }
    const int32_t percent = static_cast<int32_t>((static_cast<int64_t>(row) + 1) * 100 / nRows);
    // Only changed values are sent, and 100 is left to Execute: with 3 rows, 33 and 66 go out
    // here.
    if (percent != lastPercent && percent < 100) {
      lastPercent = percent;
      Synchronize([this, percent] { FData.MotifProgressUpdate(FThreadIndex, percent); });
    }
  }
}

}  // namespace zova
