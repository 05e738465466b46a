#pragma once
// What a worker thread reads of the sequence data, and whom it answers.
//
// 1. A sequence data set's lifetime is shared (std::shared_ptr). The active
//    slot (D_InputSeqData, data/input_seq_data.h) holds one share; a worker
//    that reads a set holds another, a TSeqDataReader, which its launcher
//    takes on the main thread before the worker starts and hands it (or the
//    worker gets a copy of what it reads, made at launch, and no set at all).
//    Opening another file or closing the data drops the slot's share only:
//    what a worker reads lives until the worker lets it go, and the last
//    share frees the set on the main thread. Neither waits for a worker.
// 2. The active set is reached on the main thread only. D_InputSeqData
//    stops a test program when another thread reaches it, so a worker that
//    reads the active set instead of its share fails every test that runs
//    it; in a user's build it fails that run with a program error.
// 3. Readers may run side by side; edits of a set do not run while it has
//    readers. An edit asked for meanwhile is put off (WhenNoReaders) and
//    runs, checked again, on the main thread once the last reader has ended:
//    nothing waits in a loop, the windows keep painting and every reader's
//    Stop stays within reach. A worker whose result changes the set (the
//    grouping by identity) computes it as its own, and its completion
//    installs it, as an edit. The one worker that narrows the set's own
//    choices while it runs (the FASTA files by gene or domain) starts only
//    when no other reads the set, and holds the user interface until it
//    ends. A worker sees the explorer's view state as it was when the first
//    of the set's readers was launched (TD_InputSeqData::ViewState).
// 4. Progress and cancel hooks belong to the worker: it passes its own check
//    to what it calls on the set, never installs one in the set.
// 5. A completion that calls back a window holds a guard that outlives the
//    window (a QPointer, a weak pointer, or the window owns and stops the
//    thread) and does nothing once the window has gone.

#include <cstdint>
#include <memory>

namespace zova {

class TD_InputSeqData;

// A worker's share of a sequence data set, registered as its reader while
// held. Made and handed over on the main thread; moved to the worker with
// the thread object. Release (or the destructor) ends the reading, from any
// thread; the set is freed, when this was its last share, on the main thread.
class TSeqDataReader {
 public:
  TSeqDataReader() = default;
  // A share of Data (may be null: reads nothing).
  explicit TSeqDataReader(std::shared_ptr<TD_InputSeqData> Data);
  // The active set's (none while no set is active).
  static TSeqDataReader OfActiveSet();
  ~TSeqDataReader() { Release(); }
  TSeqDataReader(TSeqDataReader&& Other) noexcept : FData(std::move(Other.FData)) {}
  TSeqDataReader& operator=(TSeqDataReader&& Other) noexcept;
  TSeqDataReader(const TSeqDataReader&) = delete;
  TSeqDataReader& operator=(const TSeqDataReader&) = delete;

  TD_InputSeqData* get() const { return FData.get(); }
  TD_InputSeqData* operator->() const { return FData.get(); }
  TD_InputSeqData& operator*() const { return *FData; }
  explicit operator bool() const { return FData != nullptr; }
  // Whether this reads Data (compares without reaching it).
  bool Reads(const TD_InputSeqData* Data) const { return Data && FData.get() == Data; }
  // The share, for telling later whether the set is still there.
  const std::shared_ptr<TD_InputSeqData>& Share() const { return FData; }
  // Ends the reading; nothing when it has ended.
  void Release();

 private:
  std::shared_ptr<TD_InputSeqData> FData;
};

// The readers of every set now; any thread.
int32_t RunningSeqDataWorkers();

}  // namespace zova
