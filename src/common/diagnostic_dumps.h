#pragma once
// Developer dumps: free functions that write arrays, lists and internal state
// to text files or string lists while a problem is being investigated. They
// keep no state and most have no caller in normal operation.
//
// File writers create (or replace) their file unless they say they append,
// and return whether the file exists afterwards. List builders return a new
// list owned by the caller. A failure is shown to the user in a plain message
// box (the writer's message followed by the exception's) and the writer then
// returns false, or the list built so far. Numbers use C-like width and
// precision and never the locale. Positions and row numbers written are 1-based.
// The dump of a sequence list lives with the list (data/sequence_dumps.h).

#include <cstdint>
#include <exception>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "common/zova_consts.h"

namespace zova {

class TStringList;

// Positions 1..n as "%12d" on one line, the values as "%12.8f" on the next;
// one empty line for an empty array.
bool DebugArrayOfExtToFile(std::span<const long double> Values, const std::string& FileName);
// Title, then one "%8.4f" value per line; nothing for an empty array.
bool OneDArrayOfExtendedToFile(std::span<const long double> Values, const std::string& FileName,
                               const std::string& Title);
// One line of "%.4f," values ("1.0000,2.5000,"), then a line break.
bool ArrayOfDoubleToFile(std::span<const double> Values, const std::string& FileName);
// Title, then per row its 1-based number ("%4d"), a tab and each value as
// "%8.8f" followed by a tab, the line trimmed. Empty list for no rows.
std::unique_ptr<TStringList> TwoDArrayOfExtendedToList(const TArrayOfArrayOfExt& Rows, const std::string& Title);
bool TwoDArrayOfExtendedToFile(const TArrayOfArrayOfExt& Rows, const std::string& FileName, const std::string& Title);
// As above with every value as "%4d".
std::unique_ptr<TStringList> TwoDArrayOfIntToList(const T2DArrayOfInteger& Rows, const std::string& Title);
bool TwoDArrayOfIntToFile(const T2DArrayOfInteger& Rows, const std::string& FileName, const std::string& Title);
// One plain decimal value per line.
std::unique_ptr<TStringList> ArrayOfIntToList(std::span<const int32_t> Values);
bool ArrayOfIntToFile(std::span<const int32_t> Values, const std::string& FileName);
// The first Count values of a raw array, one per line.
std::unique_ptr<TStringList> PArrayOfIntToList(const int32_t* Values, int32_t Count);
bool PArrayOfIntToFile(const int32_t* Values, const std::string& FileName, int32_t Count);
bool DumpIntArrayToFile(std::span<const int32_t> Values, const std::string& FileName);
bool DumpPIntArrayToFile(const int32_t* Values, int32_t Count, const std::string& FileName);
// "    Des1     Des2", then "%8d %8d" per node.
bool DumpPArrayOfNodeData(const TNodeData* Nodes, int32_t Count, const std::string& FileName);
// Appends Text as one line (creating the file when missing).
bool WriteDebugStringToFile(const std::string& Text, const std::string& FileName);
// Appends (or, with Overwrite or a new file, rewrites) the header when it is
// not blank and one line per Name=Value pair: the name padded to the longest
// name plus 3 (at most 40 characters), then the value.
bool DumpStateToFile(const TStringList& State, const std::string& FileName, bool Overwrite,
                     const std::string& Header);
// Per site of the first sequence, the counts of A, T/U, C, G, R, Y, M, K, S,
// W, H, B, V, D, "-", "?"/N and any other character (upper-cased) as CSV;
// false (no message) for no sequences, an empty first sequence or a failure.
bool DebugNucSiteCompositionToFile(const TStringList& AlignedSeqs, const std::string& FileName);
// FASTA of the sites whose coverage is at least MinCoverage. Raises
// "dimension mismatch" when the lists differ in length and "no data
// available" when they are empty; other failures are shown.
bool DebugRemoveLowCoverageSitesAndWriteToFasta(const TStringList& Seqs, const TStringList& Names,
                                                std::span<const int32_t> Coverage, int32_t MinCoverage,
                                                const std::string& FileName);

// Shared by the dumps in other modules: the plain message box of a failed
// dump, and appending lines to a text file (created when missing).
void ShowDumpFailure(const std::string& Msg);
// The message of the appending dumps: what failed and why, in plain words.
void ShowDumpFailure(const std::exception& E);
void AppendLinesToFile(const std::string& FileName, const std::vector<std::string>& Lines);

}  // namespace zova
