#pragma once
// What the alignment explorer hands to the rest of the program:
//
// - Phylogenetic Analysis: the rows are written in the own format (rows
//   padded to one length) into a folder of the user's own, made fresh for
//   each hand-off inside the per-user private folder, and that file is
//   opened as the active data set. No file is written under a guessable name
//   in a shared folder, and the folder goes when the hand-off ends.
// - BLAST: the query is the row's residues without gaps, percent-encoded
//   into the address (it cannot add parameters of its own).
// - GenBank: the record address of an accession, the accession
//   percent-encoded as one path segment (it cannot leave the record path).
//
// Main thread (the analysis hand-off opens data). Failures raise with the
// reason; the explorer's data are never changed here.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "alignment/alignment_format_export.h"
#include "common/private_folder.h"

namespace zova {

inline constexpr char MsgEmptyAnalysisData[] = "Cannot perform phylogenetic analysis on an empty data set";
inline constexpr char MsgProteinCodingQuestion[] = "Protein-coding nucleotide sequence data?";
inline constexpr char AnalysisHandoffFileName[] = "PhyloAnalysis.zov";

// The file of one analysis hand-off: <private folder>/PhyloAnalysis-XXXXXX/
// PhyloAnalysis.zov, removed with its folder when the object goes.
class TAnalysisHandoffFile {
 public:
  // Makes the folder; raises EFileError naming it when it cannot be made.
  TAnalysisHandoffFile();
  const std::string& FileName() const { return FFileName; }

 private:
  TPrivateFolder FFolder;
  std::string FFileName;
};

// The steps of the analysis hand-off that belong to windows.
struct TAnalysisHandoffSteps {
  // "Protein-coding nucleotide sequence data?" (asked for nucleotide data only).
  std::function<bool()> AskProteinCoding;
  // Offers to close the active data set; true when none is active afterwards.
  std::function<bool()> CloseActiveData;
  // Opens the written file as the active data set; true on success.
  std::function<bool(const std::string& FileName)> OpenData;
};

enum class TAnalysisHandoffResult : uint8_t { Opened, Empty, KeptActiveData, OpenFailed };

// The Phylogenetic Analysis hand-off of Data (the grid's rows and flags;
// ForceAlignment is set for the write). Empty (no row with a site): the
// message MsgEmptyAnalysisData is shown and nothing written. IsProteinCoding
// of nucleotide data comes from the question and is returned in
// ProteinCoding so the grid can keep it. Write errors raise EFileError.
TAnalysisHandoffResult RunAnalysisHandoff(TAlignExportRows Data, const TAnalysisHandoffSteps& Steps,
                                          bool& ProteinCoding);

// ---- Sequencer traces ----
// The program installs the trace viewer's window at start-up; a run that
// reaches the default has skipped that set-up.
inline constexpr char MsgTraceViewerNotInstalled[] =
    "Developer error: no sequencer trace viewer window is installed for the Alignment Explorer";

// The sequencer trace viewer's window. The default shows
// MsgTraceViewerNotInstalled and opens nothing.
class ITraceEditorOpener {
 public:
  virtual ~ITraceEditorOpener() = default;
  // Opens FileName (an empty editor for "") in a new trace editor window and
  // shows it; the name of the trace it shows, or nullopt when nothing could
  // be opened (the viewer has said why).
  virtual std::optional<std::string> OpenFileInNewTraceEditorWindow(const std::string& FileName);
};
ITraceEditorOpener& TraceEditorOpener();
// Installs Impl (not owned; null restores the default); returns the previous one.
ITraceEditorOpener* SetTraceEditorOpener(ITraceEditorOpener* Impl);

// Edit Sequencer File: Selected is the one whole row selected (null for
// none or several). Its trace file opens (else an empty editor), and the row
// takes the name of the trace the editor shows.
void RunTraceEditHandoff(TSequence* Selected);

// The BLAST query of a row: its characters without gaps ('-') and blanks.
std::string BlastQueryText(std::string_view Row, char GapSym = '-');
// The BLAST search address for Row (gaps dropped, the query encoded).
std::string BlastSearchAddress(std::string_view Row, bool IsDNA);
// The NCBI record address of an accession: NCBI site + "/nuccore/" or
// "/protein/" + the encoded accession; empty when the accession is empty or
// all dots (no record can be named so).
std::string GenBankRecordAddress(const std::string& Accession, bool IsDNA);

}  // namespace zova
