#pragma once
// One export of sequence data to a file, standing on its own once the user
// has named the file: it holds its share of the data set, the explorer's
// view as the command took it, its progress window ("Exporting Sequence
// Data...") and its worker, and lives until its completion has run. The
// explorer may close, the data may be closed or another file handed over
// meanwhile: the export goes on with its share and writes the file the user
// named (through the writer that replaces a file only once it is whole), or
// says why it did not ("The export was stopped: ... No file was written.").
// A Stop of the progress window (or closing it) stops the writer.
//
// The run owns itself: it is freed on the user-interface thread, after its
// worker has ended and its completion (FinishSeqDataExport) has been shown.
// Several may run at once, each on its own file. User-interface thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "common/string_list.h"
#include "data/data_export.h"
#include "data/seq_data_workers.h"

namespace zova {

class IRuntimeProgress;
class TD_InputSeqData;
class TExportSeqDataThread;

class TSeqDataExportRun {
 public:
  // Starts the export of Data (brought up to date for it) as View shows it.
  static void Start(TSeqDataReader Data, const TSeqExplorerView& View, std::unique_ptr<TSeqExportOptions> Options,
                    const std::string& FileName);
  // The exports whose completion has not run yet.
  static int32_t Running();
  // Waits for every running export and runs its completion (tests).
  static void WaitForAll();
  // The progress window of running export Index (0 the first started); null past the end.
  static IRuntimeProgress* ProgressOf(int32_t Index);

  TSeqDataExportRun(const TSeqDataExportRun&) = delete;
  TSeqDataExportRun& operator=(const TSeqDataExportRun&) = delete;
  ~TSeqDataExportRun();

 private:
  TSeqDataExportRun() = default;
  // The completion of the run numbered Number; nothing when it has run.
  static void DataExportThreadDone(uint64_t Number);

  uint64_t FNumber = 0;
  // The set, for hiding its wait window at the end (the worker lets its own share go when it ends).
  std::shared_ptr<TD_InputSeqData> FData;
  TStringList FResults;
  std::unique_ptr<IRuntimeProgress> FProgress;
  // Last: it goes first, before what it reports to.
  std::unique_ptr<TExportSeqDataThread> FThread;
};

}  // namespace zova
