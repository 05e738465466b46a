#pragma once
// The count of every occurrence of a motif in the active sequence data set,
// and TCountMotifsThread, the worker that runs it away from the user
// interface after a successful motif search.
//
// An occurrence starts at a site whose character is not a gap, in a row of
// a selected taxon, and is tested by the data set's k-mer test without
// mismatches (ambiguity letters of the motif match their bases, gaps inside
// the sequence are skipped, sites excluded by the gene/domain choices end
// the test). Overlapping occurrences all count.
//
// The worker only reads its share of the data set (data/seq_data_workers.h);
// nothing may change the display order, the selection, the translated view
// or the site choices while it runs (the explorer waits for it before such
// edits). It stops early when asked to (Terminate), and lets the set go when
// it ends.

#include <cstdint>
#include <functional>
#include <string>

#include "common/zova_thread.h"
#include "data/seq_data_workers.h"

namespace zova {

class TD_InputSeqData;

// The count over Data; Stop (may be null) is polled once per row and ends
// the count early (the result is then incomplete).
int64_t CountMotifOccurrences(TD_InputSeqData& Data, const std::string& Motif, const std::function<bool()>& Stop = {});

class TCountMotifsThread : public TZOVAThread {
 public:
  // Suspended; Motif is stored upper-cased. The caller sets OnTerminate and
  // starts it. An empty share counts nothing.
  TCountMotifsThread(TSeqDataReader Data, const std::string& Motif);

  int64_t Count = 0;
  std::string Motif;
  // IsSuccess (the base's) is false after an exception, whose message is in the log.

 protected:
  void Execute() override;

 private:
  TSeqDataReader FData;
};

}  // namespace zova
