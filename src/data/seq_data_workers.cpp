/*
 * Pairs each share of a data set with a reader registration, counted in the set and in one atomic
 * total, from construction until Release.
 */
#include "data/seq_data_workers.h"

#include <atomic>

#include "data/input_seq_data.h"

namespace zova {

namespace {
std::atomic<int32_t> AllSeqDataReaders{0};
}  // namespace

TSeqDataReader::TSeqDataReader(std::shared_ptr<TD_InputSeqData> Data) : FData(std::move(Data)) {
  if (!FData) return;
  FData->AddReader();
  AllSeqDataReaders.fetch_add(1);
}

TSeqDataReader TSeqDataReader::OfActiveSet() { return TSeqDataReader(D_InputSeqData.Share()); }

TSeqDataReader& TSeqDataReader::operator=(TSeqDataReader&& Other) noexcept {
  if (this != &Other) {
    Release();
    FData = std::move(Other.FData);
  }
  return *this;
}

// Emptying FData first makes a second call do nothing, and the local share keeps the set alive
// through RemoveReader.
void TSeqDataReader::Release() {
  if (!FData) return;
  std::shared_ptr<TD_InputSeqData> data = std::move(FData);
  data->RemoveReader();
  AllSeqDataReaders.fetch_sub(1);
}

int32_t RunningSeqDataWorkers() { return AllSeqDataReaders.load(); }

}  // namespace zova
