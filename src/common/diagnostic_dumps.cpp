/*
 * Turns arrays, name/value state and sequences into text and saves it for inspection. Most writers
 * build their text inside a guard that catches exceptions, shows them in a message box and then
 * reports whether the file exists, while the list builders use a second guard that keeps the lines
 * made before a failure. Integer lists and row tables pass through shared formatters, so a file
 * dump and its list counterpart have the same content. No state is kept between calls.
 */
#include "common/diagnostic_dumps.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>

#include "common/error_handling.h"
#include "common/errors.h"
#include "common/string_list.h"
#include "common/string_utils.h"
#include "common/taxon_names.h"
#include "platform/dialogs.h"

namespace zova {
namespace {

// The error_code overload reports a failed lookup as false instead of throwing. That matters
// because GuardedFileDump calls this after its try block has ended.
bool FileExists(const std::string& FileName) {
  std::error_code ec;
  return std::filesystem::exists(FileName, ec);
}

// Writes Text as the whole file.
void WriteTextFile(const std::string& FileName, const std::string& Text, bool Append = false) {
  // Binary mode keeps each '\n' as a single byte on Windows too. Both open modes create a missing
  // file.
  std::ofstream out(FileName, std::ios::binary | (Append ? std::ios::app : std::ios::trunc));
  if (!out) throw EFileError(fmt::format("Cannot create file \"{}\"", FileName));
  out << Text;
  // Buffered output may reach the disk only here. Without the flush a full disk would first show
  // up in the destructor, which swallows the error, and the check below would pass.
  out.flush();
  if (!out) throw EFileError(fmt::format("Error writing file \"{}\"", FileName));
}

// Runs Write; a failure shows Msg followed by the exception's message.
template <class F>
bool GuardedFileDump(const std::string& FileName, const std::string& Msg, F&& Write) {
  try {
    Write();
  } catch (const std::exception& E) {
    ShowDumpFailure(Msg + UserErrorText(E));
    return false;
  }
  // The result speaks of the file's existence, not of its content: a Write that does nothing still
  // gives true when an older file is present.
  return FileExists(FileName);
}

// Runs Build into List; a failure shows Msg followed by the message and
// leaves the lines built so far.
template <class F>
std::unique_ptr<TStringList> GuardedListDump(const std::string& Msg, F&& Build) {
  // Created outside the try block so that lines added before an exception survive it and reach the
  // caller.
  auto list = std::make_unique<TStringList>();
  try {
    Build(*list);
  } catch (const std::exception& E) {
    ShowDumpFailure(Msg + UserErrorText(E));
  }
  return list;
}

// Shared by the floating-point and integer tables; FormatValue turns one cell into text and
// decides its width. Trim removes the blanks that pad the row number, so a first row of integers 7
// and 12 starts with "1", a tab and "   7".
template <class Row, class Fmt>
void RowsToList(const std::vector<Row>& Rows, const std::string& Title, TStringList& List, Fmt&& FormatValue) {
  // Without rows not even the title is added, so the list stays empty.
  if (Rows.empty()) return;
  List.Add(Title);
  std::string line;
  for (size_t r = 0; r < Rows.size(); ++r) {
    line = fmt::format("{:4d}\t", r + 1);
    for (const auto& v : Rows[r]) {
      line += FormatValue(v);
      line += '\t';
    }
    List.Add(Trim(line));
  }
}

const char* const DoubleArrayFailure = "Failed to export 2D array of double: ";
const char* const IntArrayFailure = "Failed to export array of integer: ";

// The span and raw-pointer builders both end here, which keeps their line format identical.
std::unique_ptr<TStringList> IntsToList(std::span<const int32_t> Values) {
  auto list = std::make_unique<TStringList>();
  list->Reserve(static_cast<int32_t>(Values.size()));
  for (int32_t v : Values) list->Add(std::to_string(v));
  return list;
}

}  // namespace

void ShowDumpFailure(const std::string& Msg) { Dialogs().ShowMessage(Msg); }

// Used where an exception is caught outside the guards; the fixed sentence takes the place of the
// caller's own prefix.
void ShowDumpFailure(const std::exception& E) {
  ShowDumpFailure("The diagnostic file could not be written: " + UserErrorText(E));
}

// Joins the lines first so that the file is opened and written once. Failures are raised as
// EFileError for the caller to handle, not shown here. An empty Lines still creates a missing
// file.
void AppendLinesToFile(const std::string& FileName, const std::vector<std::string>& Lines) {
  std::string text;
  for (const std::string& line : Lines) {
    text += line;
    text += '\n';
  }
  WriteTextFile(FileName, text, true);
}

// Both rows use a width of 12 so that each position stands above its value. The width is a
// minimum: 1234.5 becomes "1234.50000000", 13 characters, and pushes the later values out of line.
bool DebugArrayOfExtToFile(std::span<const long double> Values, const std::string& FileName) {
  return GuardedFileDump(FileName, "", [&] {
    std::string positions, values;
    for (size_t i = 0; i < Values.size(); ++i) {
      positions += fmt::format("{:12d}", i + 1);
      values += fmt::format("{:12.8f}", Values[i]);
    }
    WriteTextFile(FileName, Values.empty() ? std::string("\n") : positions + "\n" + values + "\n");
  });
}

bool OneDArrayOfExtendedToFile(std::span<const long double> Values, const std::string& FileName,
                               const std::string& Title) {
  // An empty array leaves an existing file untouched, and the result then tells whether there was
  // one.
  if (Values.empty()) return FileExists(FileName);
  return GuardedFileDump(FileName, "Failed to export array of double", [&] {
    std::string text = Title + "\n";
    for (long double v : Values) text += fmt::format("{:8.4f}\n", v);
    WriteTextFile(FileName, text);
  });
}

bool ArrayOfDoubleToFile(std::span<const double> Values, const std::string& FileName) {
  return GuardedFileDump(FileName, "", [&] {
    std::string text;
    for (double v : Values) text += fmt::format("{:.4f},", v);
    WriteTextFile(FileName, text + "\n");
  });
}

std::unique_ptr<TStringList> TwoDArrayOfExtendedToList(const TArrayOfArrayOfExt& Rows, const std::string& Title) {
  return GuardedListDump(DoubleArrayFailure, [&](TStringList& List) {
    RowsToList(Rows, Title, List, [](long double v) { return fmt::format("{:8.8f}", v); });
  });
}

// Two guards are nested here. A failure while formatting is shown by the list builder, which hands
// back the rows done so far, and these are still saved; the outer guard catches errors from
// saving.
bool TwoDArrayOfExtendedToFile(const TArrayOfArrayOfExt& Rows, const std::string& FileName, const std::string& Title) {
  if (Rows.empty()) return FileExists(FileName);
  return GuardedFileDump(FileName, DoubleArrayFailure,
                         [&] { TwoDArrayOfExtendedToList(Rows, Title)->SaveToFile(FileName); });
}

std::unique_ptr<TStringList> TwoDArrayOfIntToList(const T2DArrayOfInteger& Rows, const std::string& Title) {
  return GuardedListDump(DoubleArrayFailure, [&](TStringList& List) {
    RowsToList(Rows, Title, List, [](int32_t v) { return fmt::format("{:4d}", v); });
  });
}

// No early return here, unlike the floating-point version: without rows an empty list is saved.
bool TwoDArrayOfIntToFile(const T2DArrayOfInteger& Rows, const std::string& FileName, const std::string& Title) {
  return GuardedFileDump(FileName, DoubleArrayFailure, [&] { TwoDArrayOfIntToList(Rows, Title)->SaveToFile(FileName); });
}

std::unique_ptr<TStringList> ArrayOfIntToList(std::span<const int32_t> Values) { return IntsToList(Values); }

bool ArrayOfIntToFile(std::span<const int32_t> Values, const std::string& FileName) {
  return GuardedFileDump(FileName, IntArrayFailure, [&] { IntsToList(Values)->SaveToFile(FileName); });
}

std::unique_ptr<TStringList> PArrayOfIntToList(const int32_t* Values, int32_t Count) {
  // Count has to be checked before the cast below, since -1 as size_t would become a huge length.
  // The caller must ensure that Values holds at least Count elements.
  if (!Values || Count <= 0) return std::make_unique<TStringList>();
  return IntsToList(std::span<const int32_t>(Values, static_cast<size_t>(Count)));
}

// Count comes last here but before FileName in DumpPIntArrayToFile; the two also differ in the
// prefix of their failure message.
bool PArrayOfIntToFile(const int32_t* Values, const std::string& FileName, int32_t Count) {
  return GuardedFileDump(FileName, IntArrayFailure, [&] { PArrayOfIntToList(Values, Count)->SaveToFile(FileName); });
}

bool DumpIntArrayToFile(std::span<const int32_t> Values, const std::string& FileName) {
  return GuardedFileDump(FileName, "", [&] { IntsToList(Values)->SaveToFile(FileName); });
}

bool DumpPIntArrayToFile(const int32_t* Values, int32_t Count, const std::string& FileName) {
  return GuardedFileDump(FileName, "", [&] { PArrayOfIntToList(Values, Count)->SaveToFile(FileName); });
}

bool DumpPArrayOfNodeData(const TNodeData* Nodes, int32_t Count, const std::string& FileName) {
  return GuardedFileDump(FileName, "", [&] {
    std::string text = fmt::format("{:>8} {:>8}\n", "Des1", "Des2");
    // A null Nodes ends the loop before any access, leaving a file with just the heading.
    for (int32_t i = 0; Nodes && i < Count; ++i) text += fmt::format("{:8d} {:8d}\n", Nodes[i].des1, Nodes[i].des2);
    WriteTextFile(FileName, text);
  });
}

bool WriteDebugStringToFile(const std::string& Text, const std::string& FileName) {
  try {
    AppendLinesToFile(FileName, {Text});
  } catch (const std::exception& E) {
    ShowDumpFailure(E);
    return false;
  }
  return FileExists(FileName);
}

bool DumpStateToFile(const TStringList& State, const std::string& FileName, bool Overwrite,
                     const std::string& Header) {
  return GuardedFileDump(FileName, "", [&] {
    // The first pass finds the widest name so that the second can line up the values. With names
    // of 1 and 5 characters both are padded to 8, and the values start at the ninth.
    int32_t longest = 0;
    for (int32_t i = 0; i < State.Count(); ++i)
      longest = std::max(longest, static_cast<int32_t>(State.Names(i).size()));
    std::string text;
    if (!Trim(Header).empty()) text += Header + "\n";
    for (int32_t i = 0; i < State.Count(); ++i)
      text += MakePrettyString(State.Names(i), longest + 3) + State.ValueFromIndex(i) + "\n";
    WriteTextFile(FileName, text, !Overwrite && FileExists(FileName));
  });
}

bool DebugNucSiteCompositionToFile(const TStringList& AlignedSeqs, const std::string& FileName) {
  // The first sequence fixes the number of sites; characters beyond its length in longer sequences
  // are not counted.
  if (AlignedSeqs.IsEmpty() || AlignedSeqs[0].empty()) return false;
  try {
    // Column of each character: A T C G R Y M K S W H B V D - ? other.
    std::array<uint8_t, 256> column;
    // Every byte value gets a column, with 16 as the default, so the lookup below cannot leave the
    // 17 counters.
    column.fill(16);
    const std::string_view letters = "ATCGRYMKSWHBVD-";
    // The cast to unsigned char keeps characters above 127 from becoming negative indexes.
    for (size_t k = 0; k < letters.size(); ++k) column[static_cast<unsigned char>(letters[k])] = static_cast<uint8_t>(k);
    column[static_cast<unsigned char>('U')] = 1;
    column[static_cast<unsigned char>('?')] = 15;
    column[static_cast<unsigned char>('N')] = 15;
    std::string text = ",site: ,A,T,C,G,R,Y,M,K,S,W,H,B,V,D,-,?,other\n";
    const size_t nSites = AlignedSeqs[0].size();
    std::array<int32_t, 17> counts{};
    for (size_t s = 0; s < nSites; ++s) {
      counts.fill(0);
      for (int32_t i = 0; i < AlignedSeqs.Count(); ++i) {
        const std::string& seq = AlignedSeqs[i];
        // A shorter sequence counts as holding an unknown character.
        const char c = s < seq.size() ? UpperChar(seq[s]) : '\0';
        // For sequences "AC", "aU" and "G", site 1 counts two A and one G; site 2 counts one C,
        // one T (from U) and one other, because the third sequence has ended.
        ++counts[column[static_cast<unsigned char>(c)]];
      }
      text += fmt::format("{}: ", s + 1);
      for (int32_t c : counts) text += fmt::format(",{}", c);
      text += '\n';
    }
    WriteTextFile(FileName, text);
  } catch (const std::exception&) {
    return false;
  }
  return FileExists(FileName);
}

bool DebugRemoveLowCoverageSitesAndWriteToFasta(const TStringList& Seqs, const TStringList& Names,
                                                std::span<const int32_t> Coverage, int32_t MinCoverage,
                                                const std::string& FileName) {
  // These checks stand outside the guard so that their exceptions reach the caller instead of a
  // message box.
  if (Seqs.Count() != Names.Count()) throw EZovaError("dimension mismatch");
  if (Seqs.IsEmpty()) throw EZovaError("no data available");
  return GuardedFileDump(FileName, "", [&] {
    std::string text;
    for (int32_t i = 0; i < Seqs.Count(); ++i) {
      text += ">" + Names[i] + "\n";
      const std::string& seq = Seqs[i];
      // Sites beyond the end of Coverage are dropped. With coverage 5, 1, 3 and a minimum of 3,
      // "ACG" is written as "AG".
      for (size_t s = 0; s < seq.size() && s < Coverage.size(); ++s)
        if (Coverage[s] >= MinCoverage) text += seq[s];
      text += '\n';
    }
    // The file is opened only after the whole text is built, so a failure before this point leaves
    // an existing file as it was.
    WriteTextFile(FileName, text);
  });
}

}  // namespace zova
