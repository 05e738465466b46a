#pragma once
// Which window a file goes to, decided by its extension: the rules of the
// main window's two dispatchers (ProcessFile for the command line, a second
// launch and the self tests; OpenFile for the open commands and drops) and
// the forms of the command line.
//
// An extension is taken with its dot (".nwk"). A list matches when the
// extension occurs anywhere in the list's text, so ".zds" matches the own
// data list through "*.zdsx" and ".phy" the Newick list; an empty extension
// matches nothing. ProcessFile's callers lower-case the extension; OpenFile
// ignores case for the lists marked so below.
//
// Pure functions (those of a file read its first line); the main window
// carries out what they decide.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/date_time.h"

namespace zova {

// ".treefile" is IQ-TREE's name for its trees.
inline constexpr char NewickExtList[] = "*.nwk;*.tre;*.dnd;*.ph;*.phy;*.phb;*.newick;*.treefile";
inline constexpr char FastaExtList[] = "*.fas;*.fst;*.fta;*.fsa;*.fasta;*.fsta;*.faa";  // case ignored in OpenFile
inline constexpr char OwnDataExtList[] = "*.zov;*.zdsx;*.zova";                         // case ignored in OpenFile
inline constexpr char TreeSessionExtList[] = "*.zts;*.ztsx";
inline constexpr char AlignmentSessionExtList[] = "*.zas;*.zasx";
inline constexpr char NexusExtList[] = "*.nexus;*.nex;*.nexorg";  // case ignored
// The entries run together where separators are missing; the search is by
// text, so they still match.
inline constexpr char OtherAlignmentExtList[] =
    "*.nexus;*.nex;*.nexorg*.aln*.phylip;*.phylip2*.gcg*.pir*.nbrf;*.nbr*.msf*.ig*.txt;*.seq";  // case ignored
inline constexpr char TraceExtList[] = "*.abi;*.ab1";                                           // case ignored

// The filters of the two open commands ("Name|*.a;*.b|..."): File > Open
// offers every kind the program opens, the data command the data files.
// ".phy" is offered as PHYLIP only: the file's first line decides whether it
// is an alignment or a tree (OpenFileRouteOf).
inline constexpr char OpenFileFilter[] =
    "All Files|*.*|ZOVA Files|*.zov;*.zdsx;*.ztsx;*.zasx;*.zds;*.zts;*.zas"
    "|FASTA Files|*.fas;*.fst;*.fta;*.fsa;*.fasta;*.fsta;*.faa|NEXUS Files|*.nex;*.nexus;*.nexorg"
    "|PHYLIP Files|*.phy;*.phylip;*.phylip2|Newick Files|*.nwk;*.newick;*.tre;*.dnd;*.ph;*.phb;*.treefile";
inline constexpr char DataOpenFileFilter[] =
    "All Files|*.*|ZOVA Files|*.zov;*.zdsx|FASTA Files|*.fas;*.fst;*.fta;*.fsa;*.fasta;*.fsta;*.faa"
    "|NEXUS Files|*.nex;*.nexus;*.nexorg|PHYLIP Files|*.phy;*.phylip;*.phylip2";

// The extension occurs in List (exactly, or ignoring the case of A to Z).
bool ExtInList(std::string_view Ext, std::string_view List, bool IgnoreCase = false);

// How OpenFile treats a file.
enum class TOpenFrom : uint8_t { OActivate, OAlign, OOther };

// What ProcessFile does with a lower-cased extension.
enum class TProcessFileRoute : uint8_t {
  Newick,            // load on a thread, show the trees; result false
  Fasta,             // OpenFile(..., OOther)
  OwnData,           // ask to close the active data, then read as data
  Nexus,             // as OwnData: a NEXUS file is read as data
  Phylip,            // as OwnData: a PHYLIP alignment (ProcessFileRouteOf only)
  TreeSession,       // a Tree Explorer (no question about the active data)
  AlignmentSession,  // ask to close the active data, then the alignment explorer
  Other,             // OpenFile(..., OOther): opened where it can be, or the user is told
};
TProcessFileRoute ProcessFileRoute(std::string_view LowerExt);

// What OpenFile does with an extension.
enum class TOpenFileRoute : uint8_t {
  Data,              // own data, NEXUS or PHYLIP: ask to close twice, then read as data
  Newick,            // load on a thread
  TreeSession,       // a Tree Explorer
  AlignmentSession,  // ask "Align" or "Analyze"
  Fasta,             // by TOpenFrom
  TextEditor,        // other alignment text formats: the text editor
  Trace,             // the trace viewer
  AskTextEditor,     // ask whether to view it in the text editor
};
TOpenFileRoute OpenFileRoute(std::string_view Ext);
// OpenFile asks to close the active data before anything else (own data and FASTA).
bool OpenFileAsksToCloseFirst(std::string_view Ext);

// The routes of an existing file: a PHYLIP alignment is read as data (as a
// NEXUS file is), whatever list its extension is in. That is every
// ".phylip" and ".phylip2" file, and a ".phy" file (of any case) whose first
// line is the PHYLIP header of two positive numbers; a ".phy" file without
// it stays a Newick tree. Other files take the route of their extension.
TProcessFileRoute ProcessFileRouteOf(const std::string& FileName, std::string_view LowerExt);
TOpenFileRoute OpenFileRouteOf(const std::string& FileName, std::string_view Ext);

// ---- Command line ----
enum class TCommandLineKind : uint8_t {
  None,               // no arguments
  VersionInfo,        // "get_version_info" [file]: write the version record, exit 0
  SessionTests,       // "session_test" ...: the self tests of the session formats
  OpenFile,           // file: ProcessFile(file)
  LegacySessionTest,  // file "session_test": check that an old session opens, log, exit 0
};
struct TCommandLine {
  TCommandLineKind Kind = TCommandLineKind::None;
  std::string File;
};
// Only the first two arguments count (the program name not included).
TCommandLine ParseCommandLine(const std::vector<std::string>& Args);
// The session-test run: "session_test" as the first or second argument.
bool IsSessionTestCommandLine(const std::vector<std::string>& Args);

// "2026/10/22 - 13:05:09 : Successful test for old session file: f.zdsx"
// (or "FAILED test for old session file").
std::string LegacySessionTestLogLine(TDateTime When, const std::string& FileName, bool Success);
// "... : FAILED session test for file f: message".
std::string SessionTestFailureLogLine(TDateTime When, const std::string& FileName, const std::string& Message);

}  // namespace zova
