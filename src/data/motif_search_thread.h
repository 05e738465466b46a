#pragma once
// TMotifSearchThread searches one motif in the used sequences of a sequence
// data set, from a start row (display row) and site on, and reports progress,
// hits and its end on the main thread (TD_InputSeqData::MotifProgressUpdate,
// AddSearchResult or ReportNextLoc, CheckRemainingSearchThreads). It only
// reads the data set; its matcher and texts are its own, so any number of
// these threads may run side by side. Before each hit it asks whether the
// search was cancelled; if so it empties the hit list and ends.

#include <cstdint>
#include <string>

#include "common/zova_thread.h"

namespace zova {

class TD_InputSeqData;

class TMotifSearchThread : public TZOVAThread {
 public:
  TMotifSearchThread(TD_InputSeqData& Data, std::string Motif, int32_t StartRow, int32_t StartSite, bool StopAtFirst,
                     int32_t ThreadIndex, bool FindNext);

 protected:
  void Execute() override;

 private:
  // Searches the rows from the start row on; returns early when cancelled or at a first hit wanted alone.
  void SearchRows();

  TD_InputSeqData& FData;
  std::string FMotif;
  int32_t FStartRow;
  int32_t FStartSite;
  bool FStopAtFirst;
  int32_t FThreadIndex;
  bool FFindNext;
};

}  // namespace zova
