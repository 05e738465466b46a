#pragma once
// Exports of the active sequence data set on worker threads.
//
// TExportSeqDataThread writes one export (WriteExportDataToFile) away from
// the user interface, of the share of the data set its launcher gave it and
// with the explorer's choices taken at the launch. The writer reports to the
// thread's own check: each report crosses to the user-interface thread (at
// most every 100 ms, and at 0 and 100 percent) to ask its check-cancel
// callback, and Cancel() stops the writer at its next report from any
// thread. Spreadsheets are filled into the thread's workbook and saved
// afterwards by the completion handler (FinishSeqDataExport), on the
// user-interface thread.
//
// TExportActiveDomainsToFastaThread writes one FASTA file per used gene or
// domain record of the data set (and independent.fas for the sites outside
// them); TExportDataSeqmentsToFastaThread one per run of a fixed number of
// sites. Each file is one TExportSeqDataThread run with the data set's
// selection narrowed to the record; the selection (and for segments the
// site marks) is restored afterwards, on success and on failure. File names
// come from the record names made safe for a file system (no folder
// separators, no leading dot, never "." or ".."); two records that would
// share a name get distinct files ("_2", "_3", ...), and a domain of a gene
// with several domains is named "<gene>_<domain>".
//
// Workers and the data (data/seq_data_workers.h): each holds a share of the
// set it reads, registered as its reader from the launch; the explorer's
// edits are put off until the readers have ended. The FASTA files by record
// narrow the set's own selection while they run, with the user interface
// held in the wait of the call that starts them.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/zova_thread.h"
#include "data/data_export.h"
#include "data/seq_data_workers.h"

namespace zova {

class TD_InputSeqData;
class TDomainInfo;
class TExcelWrite;
class TStringList;

// ---- One export ----

class TExportSeqDataThread : public TZOVAThread {
 public:
  // Main thread: the export of Data (an empty share exports nothing); the
  // explorer's choices are taken now. Results: filled by the writer (not
  // owned; may be null).
  TExportSeqDataThread(TSeqDataReader Data, std::unique_ptr<TSeqExportOptions> Options, std::string FileName,
                       TStringList* Results);
  // The same with the explorer's view as the command that asked for the
  // export took it (the explorer may have gone since).
  TExportSeqDataThread(TSeqDataReader Data, const TSeqExplorerView& View, std::unique_ptr<TSeqExportOptions> Options,
                       std::string FileName, TStringList* Results);
  // For a worker that reads SeqData itself (the FASTA files by record), with its choices.
  TExportSeqDataThread(TD_InputSeqData& SeqData, const TSeqExplorerView& View,
                       std::unique_ptr<TSeqExportOptions> Options, std::string FileName, TStringList* Results);
  ~TExportSeqDataThread() override;

  // The writer's run (Execute calls it): true when the writer was called.
  bool ProcessData();
  // The writer's progress callback: true to stop.
  bool ExportProgress(int32_t Progress, const std::string& Status);
  // Stops the writer at its next report (any thread).
  void Cancel() { FCancel.store(true); }
  bool Cancelled() const { return FCancel.load(); }

  // Asked on the user-interface thread with the progress: true to stop.
  std::function<bool(int32_t Progress)> CheckCancel;

  bool Success() const { return FSuccess; }
  const TStringList& Messages() const { return *FMessages; }
  TExcelWrite* Workbook() const { return FWorkbook.get(); }
  const TSeqExportOptions& Options() const { return *FOptions; }
  // Hands the options over (the thread keeps none afterwards).
  std::unique_ptr<TSeqExportOptions> DetachOptions() { return std::move(FOptions); }
  const std::string& FileName() const { return FFileName; }
  TD_InputSeqData* SeqData() const { return FSeqData; }
  int32_t LastProgress() const { return FLastProgress.load(); }
  std::string LastStatus() const;

 protected:
  void Execute() override;

 private:
  // Reads SeqData when given, else the share of Reader; View, else the explorer's now.
  TExportSeqDataThread(TSeqDataReader Reader, TD_InputSeqData* SeqData, const TSeqExplorerView* View,
                       std::unique_ptr<TSeqExportOptions> Options, std::string FileName, TStringList* Results);

  TSeqDataReader FReader;
  TD_InputSeqData* FSeqData = nullptr;
  TSeqExplorerView FView;
  std::unique_ptr<TSeqExportOptions> FOptions;
  std::string FFileName;
  TStringList* FResults;
  std::unique_ptr<TStringList> FMessages;
  std::unique_ptr<TExcelWrite> FWorkbook;
  bool FSuccess = false;
  std::atomic<bool> FCancel{false};
  std::atomic<int32_t> FLastProgress{-1};
  mutable std::mutex FStatusLock;
  std::string FLastStatus;
  std::chrono::steady_clock::time_point FLastAsked{};
};

// The end of an export on the user-interface thread: a stopped export says
// so (ExportStoppedMessage); a failed write raises its messages; a
// spreadsheet is saved from the thread's workbook (a failed save is a
// failure with its reason); a missing file is a failure; then "Do you want to
// view the result?" and, on Yes, View(file, is a workbook). Failures are
// shown as "An application error occurred when exporting sequence data: " +
// the message. Files are only ever replaced whole (platform/replace_file.h):
// a stopped or failed export leaves a file of that name as it was. True
// when the export succeeded.
bool FinishSeqDataExport(TExportSeqDataThread& Thread,
                         const std::function<void(const std::string& File, bool Workbook)>& View);

// What the user is told when an export to FileName ended before its file was
// written, Why saying what stopped it: "The export was stopped: " + Why +
// ". No file was written.", and that a file of that name is as it was.
std::string ExportStoppedMessage(const std::string& Why, const std::string& FileName);
inline constexpr char ExportCancelledReason[] = "it was cancelled before the file was complete";
inline constexpr char ExportWindowGoneReason[] = "its window was closed before its options were chosen";

// ---- FASTA files by gene/domain and by segment ----

// Receives the progress lines ("%d%% generating domain data %s").
using TNewLineProc = std::function<void(const std::string& Line)>;

class TExportActiveDomainsToFastaThread : public TZOVAThread {
 public:
  // Main thread. Folder: an existing folder; Data must not be empty.
  TExportActiveDomainsToFastaThread(TSeqDataReader Data, std::string Folder);
  ~TExportActiveDomainsToFastaThread() override;

  // The options of every file: FASTA, not interleaved, 80 sites per line.
  void InitOptions();
  // True when at least one file was started.
  virtual bool ProcessData();
  // The file of a record: Folder/<safe name>.fas, distinct within this export.
  std::string FileNameForDomainInfo(const TDomainInfo* Record);
  void LogMessage(const std::string& Text);
  void WriteLogToFile(const std::string& FileName) const;
  const TStringList& LogLines() const { return *FLog; }
  // Files written, and the messages of files that failed (each "file: message").
  const std::vector<std::string>& FilesWritten() const { return FFilesWritten; }
  const std::vector<std::string>& FileErrors() const { return FFileErrors; }

  TNewLineProc NewLineProc;

 protected:
  void Execute() override;
  // Sends the progress line on the user-interface thread.
  virtual void DoNewLine();
  // Writes one file with the current selection.
  void LaunchExportThread(const std::string& FileName);
  void SaveDomainInfoState();
  void RestoreDomainInfoState();
  // The name part of a record's file ("nameless_domain" when it has none).
  std::string RawNameForDomainInfo(const TDomainInfo* Record) const;

  TSeqDataReader FReader;
  TD_InputSeqData* FSeqData;
  TSeqExplorerView FView;
  std::string FFolder;
  std::unique_ptr<TSeqExportOptions> FOptions;
  std::unique_ptr<TStringList> FLog;
  std::unique_ptr<TStringList> FResults;
  std::vector<uint8_t> FSavedUsed;
  std::vector<TDomainInfo*> FDomainInfos;
  bool FSavedIndependentUsed = true;
  int32_t FPercent = 0;
  std::string FCurrentName;
  std::vector<std::string> FUsedNames;
  std::vector<std::string> FFilesWritten;
  std::vector<std::string> FFileErrors;
};

class TExportDataSeqmentsToFastaThread : public TExportActiveDomainsToFastaThread {
 public:
  TExportDataSeqmentsToFastaThread(TSeqDataReader Data, std::string Folder, int32_t SegmentLength);
  ~TExportDataSeqmentsToFastaThread() override;
  bool ProcessData() override;

 protected:
  void DoNewLine() override;
  void SaveDomainMarksState();
  void RestoreDomainMarksState();

 private:
  int32_t FSegmentLength;
  std::vector<TDomainInfo*> FSavedMarks;
  // The temporary record of the segment being written; the data set's list owns it meanwhile.
  TDomainInfo* FSegment = nullptr;
};

inline constexpr char MsgErrorExportingDomains[] = "Error exporting active domains: ";
inline constexpr char MsgErrorExportingSegments[] = "Error exporting data segments: ";

// Main thread: writes the FASTA files of SeqData and waits for them. False
// at once (nothing written) without gene/domain records, or when the segment
// length is not below the number of sites; failures of the start are shown
// with their prefix.
bool ExportActiveDomainsToFastaFiles(std::shared_ptr<TD_InputSeqData> SeqData, const std::string& Folder,
                                     TNewLineProc NewLineProc);
bool ExportDataInSegmentsToFastaFiles(std::shared_ptr<TD_InputSeqData> SeqData, const std::string& Folder,
                                      int32_t SegmentLength, TNewLineProc NewLineProc);

// A name made safe as a file name: folder separators, control characters
// and characters that shells or other systems refuse become "_", a leading
// dot becomes "_", and an empty name becomes "nameless_domain".
std::string SafeFileNamePart(const std::string& Name);

}  // namespace zova
