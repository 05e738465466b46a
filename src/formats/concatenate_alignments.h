#pragma once
// Concatenating the alignments of a folder into one data set with one domain
// per file. TAlignConcatThread reads every alignment file of the folder (own
// format, FASTA, NEXUS) with the program's readers, joins the sequences by
// taxon name (a taxon missing from a file gets the missing symbol over that
// file's sites) and records one domain "Data-N" per file.
// SetupConcatenatedSequencesInformation then installs the joined sequences
// as the active data set through the common installation step.
//
// The files are those of a folder (optionally with its sub-folders) or a
// list the caller gives; either way they are joined in the order of their
// full names, ignoring case. Every file must use the first file's gap,
// identical and missing symbols: a file that differs stops the join (no
// file is converted to the others' symbols behind the user's back).
//
// The files and the join are in concatenate_alignments.cpp; the
// installation and the two ways in, in concatenated_data_install.cpp.
//
// Two ways in: LaunchConcatenateAlignmentsThread runs the join on a worker
// thread and installs the result in the completion handler (the main
// window's command), and OpenConcatenatedAlignments does both in one call
// behind a progress window (DoOpenDataFile, given a folder). Bad input (files
// of different data types or symbols, a file that does not parse, no
// alignment file) is reported with the file's name and, where the reader
// knows it, the line; the active data set is replaced only by a complete new
// one.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/token_codes.h"
#include "common/zova_thread.h"
#include "platform/callbacks.h"

namespace zova {

class IRuntimeProgress;
class TAllDomainInfo;
class TDataFileInfo;
class TSequenceList;
class TStringList;

inline constexpr char MsgConcatenationNeedsSequences[] =
    "alignment concatenation utility is only available for sequence alignment data";
inline constexpr char MsgFailedToConcatenate[] = "Failed to concatenate alignments: ";
inline constexpr char MsgConcatenationFailed[] = "Concatenation of alignment files failed: ";
inline constexpr char MsgCouldNotResolveAlignment[] = "Could not resolve alignment to previously loaded alignments";
inline constexpr char MsgConcatenationSymbolsDiffer[] =
    "All files must use the same special symbols for indels, identicals, and missing data";
inline constexpr char MsgNoFilesInSourceDirectory[] = "No alignment type files found in the source directory";
inline constexpr char MsgNoFilesInFileList[] = "No alignment type files found in the supplied files list";
inline constexpr char MsgUnsupportedConcatenationFile[] = "Only ZOVA and FASTA alignment files are currently supported";
// What the installed data set and the main window are called.
inline constexpr char ConcatenatedDataFileName[] = "Concatenated Sequences";
inline constexpr char ConcatenatedMainWindowFileName[] = "Concatenated alignments";
inline constexpr char ConcatenatedExplorerName[] = "Concatenated Alignments";

// The files of Folder (and, when Recursive, of its sub-folders, not
// following links to folders) that the concatenation reads: own format
// (.zov), FASTA (.fas .fasta .fst .fsta) and NEXUS (.nex .nexus), extensions
// in any case; sorted by full name, ignoring case. Empty for a missing folder.
std::unique_ptr<TStringList> ListAlignmentFiles(const std::string& Folder, bool Recursive = false);

// The data type and symbols of the folder: from its first own-format or
// FASTA file as DeriveDataDirectoryInfo gives them (the user may be asked;
// a cancel raises EAbort "user cancelled operation"); a folder of NEXUS
// files only takes them from its first file, which states them. Raises
// MsgConcatenationNeedsSequences for anything but nucleotide or protein data.
std::unique_ptr<TDataFileInfo> DeriveConcatenationInfo(const std::string& Folder);
// The same for a list of files: from the first own-format or FASTA file of
// the list in joining order, else from its first NEXUS file. Raises
// MsgNoFilesInFileList for a list without alignment files.
std::unique_ptr<TDataFileInfo> DeriveConcatenationInfo(const TStringList& Files);

class TAlignConcatThread : public TZOVAThread {
 public:
  // A suspended thread over Folder; Info (kept) gives the data type and the
  // gap, missing and identical symbols of the joined data.
  TAlignConcatThread(const std::string& Folder, std::unique_ptr<TDataFileInfo> Info);
  // A suspended thread over the given files (copied; no folder is searched).
  TAlignConcatThread(const TStringList& Files, std::unique_ptr<TDataFileInfo> Info);
  ~TAlignConcatThread() override;

  // The folder search also looks into sub-folders (off at creation; a list
  // of files is used as it is).
  void SetDoRecursiveSearch(bool Value) { FDoRecursiveSearch = Value; }
  // From now on the join reads Files (copied) instead of a folder.
  void UseFileList(const TStringList& Files);

  // Asked between files and while a long file is read; true stops the work.
  // Called on the main thread.
  void SetCheckCancel(TCheckCancelFunc Func) { FCheckCancel = std::move(Func); }
  // Receives (row, text) status rows, on the main thread: the status of the
  // run, and after the first file and every fifth after it "No. of files
  // read", "No. of taxa found" and "No. of sites read".
  void SetUpdateRunStatusInfoProc(TRunStatusProc Proc) { FUpdateStatus = std::move(Proc); }

  // The files the join reads, in joining order: the given list, else the
  // folder's. Raises EZovaError for a missing folder ("Source directory not
  // found(<folder>)") or no files (MsgNoFilesInSourceDirectory,
  // MsgNoFilesInFileList).
  std::vector<std::string> FindAlignmentFiles() const;

  // The work itself, on the calling thread: reads and joins every file.
  // Raises EZovaError naming the faulty file (and its line where known),
  // EAbort when stopped. Execute runs it and keeps the outcome instead.
  void ConcatenateFiles();

  // ---- After the run ----
  bool IsCancelled() const { return FCancelled; }
  // The joined sequences (all of one length) and one domain per file; null
  // before a successful run or once taken.
  TSequenceList* GetSequences() const { return FSequences.get(); }
  TAllDomainInfo* GetAllDomainInfo() const { return FDomains.get(); }
  std::unique_ptr<TSequenceList> TakeSequences();
  std::unique_ptr<TAllDomainInfo> TakeAllDomainInfo();
  // What went wrong (one line per message); empty after success.
  std::string GetLogMessages() const { return GetLogText(); }
  // The number of files joined.
  int32_t GetNumFiles() const { return FNumFiles; }
  const TDataFileInfo& GetDataFileInfo() const { return *FInfo; }
  std::string AnalysisDescription() const override { return "Concatenate alignments"; }

 protected:
  void Execute() override;

 private:
  bool CancelRequested(int32_t Percent, const std::string& Status);
  void Status(const std::string& Text);
  void StatusRow(const std::string& Name, const std::string& Value);

  std::string FFolder;
  std::vector<std::string> FFileList;
  bool FUseFileList = false;
  bool FDoRecursiveSearch = false;
  std::unique_ptr<TDataFileInfo> FInfo;
  TCheckCancelFunc FCheckCancel;
  TRunStatusProc FUpdateStatus;
  std::unique_ptr<TSequenceList> FSequences;
  std::unique_ptr<TAllDomainInfo> FDomains;
  int32_t FNumFiles = 0;
  bool FCancelled = false;
};

// Installs joined sequences as the active data set (data file name
// "Concatenated Sequences"): every domain of Domains marks its sites; for
// nucleotide data the user is asked whether they are protein-coding (Yes
// makes every domain coding, then the genetic code is asked). Symbols, when
// given, supplies the gap, missing and identical symbols (else the data
// set's defaults). Shows any error and returns false with the previous
// active data set in place.
bool SetupConcatenatedSequencesInformation(TSequenceList& Sequences, std::unique_ptr<TAllDomainInfo> Domains,
                                           IRuntimeProgress* Progress, bool CreateExplorers,
                                           const TDataFileInfo* Symbols = nullptr);

// The main window's completion handler of a concatenation thread: a failed
// run shows MsgConcatenationFailed with the first 200 characters of the
// thread's log (a cancelled one shows nothing); a successful one installs
// the sequences with the thread's symbols. True when the data set was installed.
bool ConcatenateFilesDone(TAlignConcatThread& Thread, IRuntimeProgress* Progress, bool CreateExplorers = true);

// Called on the main thread when the concatenation thread has ended (before
// it frees itself).
using TConcatDoneHandler = std::function<void(TAlignConcatThread& Thread)>;

// Derives the folder's data type and symbols, then starts a concatenation
// thread that reports to Progress (owned by the caller, who keeps it until
// OnDone has run) and frees itself when done. OnDone defaults to
// ConcatenateFilesDone. Errors before the start are shown (an abort with
// its own message, others after MsgFailedToConcatenate) and give null; the
// returned thread must not be touched after OnDone.
TAlignConcatThread* LaunchConcatenateAlignmentsThread(const std::string& Folder, TCheckCancelFunc CheckCancel,
                                                      IRuntimeProgress* Progress, TConcatDoneHandler OnDone = {});

// Joins the alignments of Folder and installs them, all in this call, behind
// a progress window; errors are shown as the launcher shows them. True when
// the joined data became the active data set.
bool OpenConcatenatedAlignments(const std::string& Folder, bool CreateExplorers = true);

}  // namespace zova
