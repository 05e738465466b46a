#pragma once
// The FASTA loading of the alignment explorer, for files of any size:
// TRawFastaLoader reads a file in one pass into plain buffers (no check of
// residues, no length check between sequences), turns the records into
// sequences, makes the names usable (cleaned, shortened, unique) and guesses
// whether the data are nucleotides. TRawFastaLoaderThread runs it on a worker
// thread and computes the alignment grid's site-conservation header.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/string_list.h"
#include "common/zova_thread.h"
#include "data/sequence_list.h"
#include "platform/callbacks.h"

namespace zova {

class TCharScanner;

class TRawFastaLoader {
 public:
  TRawFastaLoader(const std::string& FileName, char GapSym, char IdenticalSym, char MissingSym);
  ~TRawFastaLoader();
  TRawFastaLoader(const TRawFastaLoader&) = delete;
  TRawFastaLoader& operator=(const TRawFastaLoader&) = delete;

  // Reads the file; true when at least one sequence was read. Faults (their
  // message followed by " On line: " and the line) and cancellation end in
  // FLog and a false result.
  bool Parse();
  // Cleans every name by the sequence-name filter's rule: characters the own
  // format does not allow go, names longer than 1,024 characters are
  // shortened, empty names are numbered and repeated names get "(2)", "(3)", ...
  void FilterSequenceNames();
  // Moves every sequence into List (whose owner now owns them).
  void GetSequences(TSequenceList& List);
  std::string GetLogText() const;
  void CheckIfLooksLikeDNA();
  int32_t Count() const { return FCount; }

  bool FIsDNA = false;
  TStringList FLog;
  int64_t FFirstSeqLength = 0;
  std::unique_ptr<TSequenceList> FSeqs;
  std::string FFileName;
  char FGapSym;
  char FIdenticalSym;
  char FMissingSym;
  // Optional; answers true to stop.
  TCheckAbortFunc FCheckCancel;
  // Optional; receives (name, value) status rows.
  TRunStatusProc FUpdateStatus;
  // Time between cancel polls and status reports while reading.
  int32_t FReportIntervalMs = 200;

 private:
  bool ReadChar(char& Ch);
  void ReadName();
  void ReadSeqData();
  void ReportProgress(std::chrono::steady_clock::time_point& Last);

  std::unique_ptr<TCharScanner> FScanner;
  bool FHasPushBack = false;
  char FPushBack = 0;
  std::vector<std::string> FNames;
  std::vector<std::string> FDescriptions;
  std::vector<std::string> FSeqData;
  int32_t FCount = 0;
  int32_t FLine = 1;  // for messages
  int32_t FFaultLine = 0;  // the line told when not the one being read (an empty record, the file's end)
  bool FEndOfSeq = false;
};

// Computes the site-conservation header of Sequences into Header (already
// sized to the longest sequence): "*" for a conserved site, "\0" otherwise.
// Status and CheckAbort may be empty; cancelling raises EAbort. The alignment
// module may install its own computation.
using TSiteHeaderFunc = std::function<void(const TSequenceList& Sequences, std::string& Header,
                                           const TRunStatusProc& Status, const TCheckAbortFunc& CheckAbort)>;
void SetSiteHeaderFunc(TSiteHeaderFunc Func);
void ComputeConservedSitesHeader(const TSequenceList& Sequences, std::string& Header, const TRunStatusProc& Status,
                                 const TCheckAbortFunc& CheckAbort);

class TRawFastaLoaderThread : public TZOVAThread {
 public:
  // Created suspended; frees itself when it ends unless the creator clears
  // FreeOnTerminate. CheckCancel and UpdateStatus stand for the progress
  // window and are called on the main thread.
  TRawFastaLoaderThread(const std::string& FileName, TCheckAbortFunc CheckCancel, TRunStatusProc UpdateStatus,
                        bool ReplaceExisting, char GapSym, char IdenticalSym, char MissingSym);
  ~TRawFastaLoaderThread() override;

  // Runs the cancel query on the main thread; true when the user stopped.
  bool CheckAbort();
  void UpdateStatus(const std::string& Name, const std::string& Value);
  void ClearSequences();

  std::string FHeaderString;
  char FGapSym;
  char FIdenticalSym;
  bool FIsLikelyDNA = false;
  bool FIsSuccess = false;
  char FMissingSym;
  bool FReplaceExisting;
  bool FIsCancelled = false;
  std::string FFileName;
  // The loaded sequences, for the completion handler to take.
  std::unique_ptr<TSequenceList> FSequences;

 protected:
  void Execute() override;

 private:
  bool LoadData();
  bool UpdateHeaderString();

  TCheckAbortFunc FCheckCancel;
  TRunStatusProc FUpdateStatus;
  std::unique_ptr<TRawFastaLoader> FLoader;
};

}  // namespace zova
