#pragma once
// Concatenating the alignments of a folder into one data set with one domain
// per file. TAlignConcatThread reads every alignment file of the folder (own
// format, FASTA, NEXUS) with the program's readers, joins the sequences by
// taxon name (a taxon missing from a file gets the missing symbol over that
// file's sites) and records one domain "Data-N" per file.
// SetupConcatenatedSequencesInformation then installs the joined sequences
// as the active data set through the common installation step.
//
// Two ways in: LaunchConcatenateAlignmentsThread runs the join on a worker
// thread and installs the result in the completion handler (the main
// window's command), and OpenConcatenatedAlignments does both in one call
// behind a progress window (DoOpenDataFile, given a folder). Bad input (files
// of different data types, a file that does not parse, no alignment file)
// is reported with the file's name and, where the reader knows it, the line;
// the active data set is replaced only by a complete new one.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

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
// What the installed data set and the main window are called.
inline constexpr char ConcatenatedDataFileName[] = "Concatenated Sequences";
inline constexpr char ConcatenatedMainWindowFileName[] = "Concatenated alignments";
inline constexpr char ConcatenatedExplorerName[] = "Concatenated Alignments";

// The files of Folder (not of its sub-folders) that the concatenation reads,
// sorted by name: own format (.zov), FASTA (.fas .fasta .fst .fsta) and
// NEXUS (.nex .nexus), extensions in any case.
std::unique_ptr<TStringList> ListAlignmentFiles(const std::string& Folder);

// The data type and symbols of the folder: from its first own-format or
// FASTA file as DeriveDataDirectoryInfo gives them (the user may be asked;
// a cancel raises EAbort "user cancelled operation"); a folder of NEXUS
// files only takes them from its first file, which states them. Raises
// MsgConcatenationNeedsSequences for anything but nucleotide or protein data.
std::unique_ptr<TDataFileInfo> DeriveConcatenationInfo(const std::string& Folder);

class TAlignConcatThread : public TZOVAThread {
 public:
  // A suspended thread over Folder; Info (kept) gives the data type and the
  // gap, missing and identical symbols that every joined file ends up with.
  TAlignConcatThread(const std::string& Folder, std::unique_ptr<TDataFileInfo> Info);
  ~TAlignConcatThread() override;

  // Asked between files and while a long file is read; true stops the work.
  // Called on the main thread.
  void SetCheckCancel(TCheckCancelFunc Func) { FCheckCancel = std::move(Func); }
  // Receives (row, text) status rows, on the main thread.
  void SetUpdateRunStatusInfoProc(TRunStatusProc Proc) { FUpdateStatus = std::move(Proc); }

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

  std::string FFolder;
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
