/*
 * Counts motif hits row by row in a plain function and wraps it in a worker thread, which
 * upper-cases the motif, passes its own termination flag as the stop test and releases the data
 * set once the count ends or fails.
 */
#include "explorers/sequence/motif_count.h"

#include <exception>

#include "common/error_handling.h"
#include "common/string_list.h"
#include "common/string_utils.h"
#include "data/input_seq_data.h"

namespace zova {

int64_t CountMotifOccurrences(TD_InputSeqData& Data, const std::string& Motif, const std::function<bool()>& Stop) {
  const TLongintList* order = Data.GetDispTaxaList();
  const int32_t rows = order ? order->Count() : 0;
  // The last start that leaves room for the motif: 10 sites and 3 letters give 7, while a motif
  // longer than the data gives a negative number and no tests.
  const int32_t last = Data.GetNoOfSites() - static_cast<int32_t>(Motif.size());
  TKmerScratch scratch;
  int64_t count = 0;
  for (int32_t r = 0; r < rows; ++r) {
    if (Stop && Stop()) break;
    if (!Data.GetSeqUsed(r)) continue;
    const char* seq = Data.GetSequence(r);
    if (!seq) continue;
    for (int32_t s = 0; s <= last; ++s)
      if (seq[s] != '-' && Data.CheckKmer(Motif, r, s, 0, false, scratch)) ++count;
  }
  return count;
}

TCountMotifsThread::TCountMotifsThread(TSeqDataReader Data, const std::string& AMotif)
    : TZOVAThread(true), Motif(UpperCase(AMotif)), FData(std::move(Data)) {}

void TCountMotifsThread::Execute() {
  try {
    if (FData) Count = CountMotifOccurrences(*FData, Motif, [this] { return Terminated(); });
    IsSuccess = FData && !Terminated();
  } catch (const std::exception& e) {
    IsSuccess = false;
    Log().Add(UserErrorText(e));
  }
  FData.Release();
}

}  // namespace zova
