#pragma once
// The rules of the roads by which files reach the alignment explorer, for
// the window to follow: which reader a file takes on the open road and on
// the insert road (by extension), the dialog filters, the messages, and the
// reading itself for every road that finishes at once (alignment session,
// own format, foreign formats, BLAST pages). FASTA files load on a worker
// thread (TRawFastaLoaderThread); FastaLoadOutcome turns its end into the
// same kind of outcome.
//
// Reading never touches the grid: ReadAlignmentFileForExplorer hands back an
// outcome, and the window replaces or inserts rows only when Loaded is true.
// The session name, the recently used files and the caption follow only a
// successful load (RecordsOpenedFile), so a failed session or foreign load
// leaves the explorer as it was. Main thread (questions are asked).

#include <cstdint>
#include <memory>
#include <string>

#include "alignment/alignment_session.h"

namespace zova {

class TRawFastaLoaderThread;
class TSequenceList;

// ---- Dialog filters ("|" between caption and pattern) ----
extern const char* const AlignOpenFilter;     // 11 entries, "All (*.*)" last
extern const char* const AlignSessionFilter;  // 1 entry
std::string AlignOpenFilterWithSessions();    // 12 entries
std::string AlignInsertFilter();              // 15 entries, "All (*.*)" last
inline constexpr int32_t AlignOpenFilterAllIndex = 11;
inline constexpr int32_t AlignInsertFilterAllIndex = 15;

// ---- Messages ----
inline constexpr char MsgAlignInProgressOpen[] =
    "A sequence alignment is currently in progress. You must cancel that alignment or wait for it to complete "
    "before opening another alignment file";
inline constexpr char MsgAlignInProgressOpenAction[] =
    "A sequence alignment is currently in progress. To open another file, you must cancel that alignment or wait "
    "for it to finish";
inline constexpr char MsgAlignInProgressNew[] =
    "A sequence alignment is currently in progress. You must cancel that alignment before creating a new file";
inline constexpr char MsgZdsxInExplorer[] =
    "Opening .zdsx files for the Alignment Explorer is not supported. Please open it from the main form "
    "(Data->Open a File/Session)";
inline constexpr char MsgFailedToLoadSequenceFile[] =
    "Failed to load sequence data file. Please check that the file format is correct";
inline constexpr char MsgFastaLoadCancelled[] = "Loading of FASTA file was cancelled";
inline constexpr char MsgNoSequencesInFasta[] = "no sequences found in FASTA file";
inline constexpr char MsgDroppedFileNotFound[] = "file not found";
inline constexpr char MsgDroppedFileNotRetrieved[] = "The file could not be retrieved in Alignment Explorer.";

// ---- Roads by extension ----
enum class TAlignOpenRoad : uint8_t { Session, OwnFormat, DataSession, BlastPage, Fasta, Foreign };
enum class TAlignInsertRoad : uint8_t { OwnFormat, GridFile, Session, Foreign };

// ".zas"/".zasx" sessions; ".zov", ".zdsx", ".blast" (any case); FASTA as
// the format converter infers it; everything else foreign.
TAlignOpenRoad AlignOpenRoadOf(const std::string& FileName);
// The lower-cased extension looked up in "*.zov;*.zdsx;*.zova" (own format),
// then "*.abi;*.ab1", "*.scf;", "*.txt;*.seq" (the grid inserts the file),
// then the session extensions; else foreign.
TAlignInsertRoad AlignInsertRoadOf(const std::string& FileName);

// FileName with its extension (from the last dot of the file name) replaced by NewExt.
std::string ChangeAlignFileExt(const std::string& FileName, const std::string& NewExt);
// The session name the explorer proposes after opening FileName.
inline std::string AlignSessionNameFor(const std::string& FileName) { return ChangeAlignFileExt(FileName, ".zas"); }
// The name an export proposes: Proposed, unless it names InputFile, the file
// the explorer read its rows from (one Enter would write over the user's
// input; the same file under another spelling counts too). Then the first of
// "<name>-1<ext>", "<name>-2<ext>", ... that names no existing file.
std::string AlignExportProposal(const std::string& Proposed, const std::string& InputFile);

// ---- Reading ----
struct TAlignFileOutcome {
  TAlignOpenRoad Road = TAlignOpenRoad::Foreign;
  // The file was read and its rows (or session) are ready for the grid.
  bool Loaded = false;
  // Rows read (own format, foreign formats); null otherwise.
  std::unique_ptr<TSequenceList> Sequences;
  // For a session: everything it holds (Sequences may be empty).
  std::unique_ptr<TAlignSessionContent> Session;
  // Show the group-name column (own-format rows with group names).
  bool ShowGroupNames = false;
  // What happened was shown to the user (or needs no word); false when the
  // window still has to act: the grid reads the file itself (insert road),
  // or a foreign file on the insert road yielded no rows.
  bool Reported = true;
};

// Reads FileName on the open (replace) road or, with Insert, the insert
// road, except FASTA (the loading thread's) and the grid's own insertions
// (trace and text files): their outcome has Loaded false and the road set.
// Own-format data that are nucleotides ask "Protein-coding nucleotide
// sequence data?" unless AskProteinCoding is false. Errors are shown here;
// the outcome says what happened. Session reading errors (damaged file)
// raise EFileError for the caller to show.
TAlignFileOutcome ReadAlignmentFileForExplorer(const std::string& FileName, bool Insert, bool AskProteinCoding = true);

// Rows of a foreign-format file through the format converter: one per
// converted "name=sequence" entry, blanks removed; IsDNA from the rows'
// look. Null when nothing was converted (the converter reported why).
std::unique_ptr<TSequenceList> LoadForeignAlignment(const std::string& FileName);

// A BLAST results page: true when it has at least one line (nothing is taken).
bool ParseBlastHtmlFile(const std::string& FileName);

// The end of a FASTA loading thread: Loaded with its rows (moved out of the
// thread) and the header; the cancel message or the error shown otherwise.
TAlignFileOutcome FastaLoadOutcome(TRawFastaLoaderThread& Thread, std::string& HeaderString);

// ---- Mixing data types on the insert road ----
enum class TAlignInsertKind : uint8_t { OwnFormat, Foreign, Fasta };
// The question asked before inserting rows of the other data type; Ignore
// (true) inserts, Cancel keeps the grid as it was.
bool ConfirmInsertOfOtherDataType(TAlignInsertKind Kind, bool GridIsDNA, bool RowsAreDNA);

// Whether the explorer records FileName as opened (session name, recently
// used files, caption): only after a successful load.
inline bool RecordsOpenedFile(const TAlignFileOutcome& Outcome) { return Outcome.Loaded; }

}  // namespace zova
