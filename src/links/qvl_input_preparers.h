#pragma once
// The inputs of a Quorvel run: the gene alignments as FASTA files in the
// folder "alignment_files" of the run's input folder, and the list
// "alignment_files.txt" beside it naming them ("alignment_files/<file>").
// Three preparers, one per data source: a folder of FASTA files chosen by
// the user (copied), or the active alignment cut into segments or split by
// its genes/domains (written by an exporter the caller hands in, since the
// exporters belong to the data explorers above this module).
//
// Each counts the files and the distinct sequence names (ignoring case) of
// what it listed. Failures raise EZovaError naming the folder or file.
// Runs on the run's worker; the line procedure receives progress lines.

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "platform/callbacks.h"

namespace zova {

inline constexpr char QvlAlignmentsFolderName[] = "alignment_files";

class IPrepareQvlInputData {
 public:
  virtual ~IPrepareQvlInputData() = default;
  // Writes the FASTA files and their list; true when the list file exists.
  virtual bool PrepareQvlData() = 0;
  void SetNewLineProc(TNewLineProc Proc) { FNewLineProc = std::move(Proc); }
  std::string ErrorMsg() const { return {}; }
  int32_t NumFiles() const { return FNumFiles; }
  int32_t NumSequences() const { return static_cast<int32_t>(FSeqNames.size()); }
  // Adds the names of File's FASTA header lines (trimmed, after ">").
  void UpdateSeqNames(const std::string& File);

 protected:
  // Lists the files directly in Folder (sorted), adds their names to the
  // count and writes the list file ListFile; true when it exists.
  bool WriteList(const std::string& Folder, const std::string& ListFile);
  TNewLineProc FNewLineProc;
  int32_t FNumFiles = 0;

 private:
  struct TCaseless {
    bool operator()(const std::string& A, const std::string& B) const;
  };
  std::set<std::string, TCaseless> FSeqNames;
};

// "FASTA_FILES": copies the FASTA files found directly in SourceDir (not in
// its subfolders) into TargetDir/alignment_files.
class TCopyFastaFiles : public IPrepareQvlInputData {
 public:
  TCopyFastaFiles(std::string SourceDir, std::string TargetDir);
  bool PrepareQvlData() override;

 private:
  std::string FSourceDir, FTargetDir;
};

// Writes the FASTA files of the active alignment into a folder; false when
// it cannot (the exporter has told the user why).
using TQvlFastaExporter = std::function<bool(const std::string& Folder, const TNewLineProc& NewLine)>;

// "ALIGNMENT_SEGMENTS" and "ALIGNMENT_DOMAINS": Export writes the files into
// TargetDir (the folder "alignment_files" of the input folder); Failure is
// the message raised when it cannot, followed by the folder.
class TExportedFastaFiles : public IPrepareQvlInputData {
 public:
  TExportedFastaFiles(TQvlFastaExporter Export, std::string TargetDir, std::string Failure);
  bool PrepareQvlData() override;

 private:
  TQvlFastaExporter FExport;
  std::string FTargetDir, FFailure;
};

// The active sequence data an Ophrix run exports from: a share of the set,
// taken at the launch on the main thread and read by the export on the
// run's worker (data/seq_data_workers.h), so closing or replacing the data
// meanwhile frees nothing the exporter reads. Data that are no longer the
// active set when the run is launched are refused (the settings window may
// outlive them).
class TD_InputSeqData;
using TQvlSeqDataExport =
    std::function<bool(TD_InputSeqData& Data, const std::string& Folder, const TNewLineProc& NewLine)>;
inline constexpr char MsgQvlDataClosed[] =
    "The active data used by this Ophrix analysis have been closed. Please open them again and relaunch Ophrix.";
// Main thread. Raises EZovaError MsgQvlDataClosed when Data (the set the
// settings window was opened for) is gone or is not the active set; the
// share is let go when the returned exporter has run or is destroyed.
TQvlFastaExporter HoldSeqDataForQvlExport(const std::weak_ptr<TD_InputSeqData>& Data, TQvlSeqDataExport Export);

inline constexpr char MsgQvlSegmentsFailed[] = "failed to copy segments to target directory for Ophrix: ";
inline constexpr char MsgQvlDomainsFailed[] = "failed to copy domains to target directory for Ophrix: ";

}  // namespace zova
