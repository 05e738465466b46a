#pragma once
// Reading one new row for the alignment grid from a file that is not an
// alignment: a plain text file holding one sequence, an ABIF sequencer trace
// (Applied Biosystems; big-endian) or an SCF trace of version 3 (Staden;
// big-endian). DetectInsertFileKind tells the kinds apart by content.
//
// - Text: every line trimmed, blanks removed, joined; the row is named after
//   the file (no folder, no extension).
// - ABIF: the calls of the entry PBAS number 1; the row's name is the
//   characters of the SMPL entry (a length-prefixed string). A 128-byte
//   MacBinary header before "ABIF" is skipped.
// - SCF: files whose version text begins with a digit above 2; the calls at
//   128 + 4 x samples x sample size + 8 x bases, kept between the clip
//   points; the row is named after the file. Older versions give no row.
//
// Trace files are untrusted: every offset and size is checked against the
// file before it is used, and a damaged file raises EZovaError naming the
// problem (nothing is half-read into the grid). Files are read whole into
// one buffer. No state; any thread.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zova {

enum class TInsertFileKind : uint8_t { Abif, Scf, Fasta, Text };

// From the first 256 bytes: "ABIF" at 0 or 128, else ".scf" at 0 or 128,
// else a '>' anywhere makes FASTA; anything else is text. EFileError when
// the file cannot be read.
TInsertFileKind DetectInsertFileKind(const std::string& FileName);
TInsertFileKind DetectInsertFileKind(std::string_view FirstBytes);

struct TImportedRow {
  std::string Name;
  std::string Text;
};

// The row of an ABIF trace held in Bytes; nullopt when Bytes is no ABIF file.
std::optional<TImportedRow> ReadAbifRow(std::string_view Bytes);
// The row of an SCF trace held in Bytes, named Name; nullopt for files of
// version 2 or older and for files that are no SCF file. A version text that
// does not begin with a digit raises EZovaError.
std::optional<TImportedRow> ReadScfRow(std::string_view Bytes, const std::string& Name);

// The file read whole (EFileError naming the reason when it cannot be).
std::string ReadWholeFile(const std::string& FileName);
// The file name without folder and extension.
std::string RowNameFromFileName(const std::string& FileName);

// The row of a plain text file. Every character but '-' that IsValid refuses
// (given it in upper case) is put to AskContinue; false from it ends the
// import: nullopt with Empty false. A file without lines gives nullopt with
// Empty true (nothing to insert, nothing refused).
std::optional<TImportedRow> ReadTextFileRow(const std::string& FileName, const std::function<bool(char)>& IsValid,
                                            const std::function<bool(char)>& AskContinue, bool& Empty);

// The question of a text file's invalid character, Cancel and Ignore;
// true (Ignore) goes on.
bool AskInvalidCharacterContinue();
// The warning before a trace is inserted into protein data; true (Ignore) goes on.
bool ConfirmTraceIntoProteinData();

}  // namespace zova
