#pragma once
// Query files of the variant-diagnosis service: one variant a line, a protein
// accession, an amino-acid position and a mutant amino acid, separated by
// commas or blanks ("NP_000252,76,K"). The whole-file check names the first
// invalid line; chunking copies the valid lines, upper-cased, into numbered
// chunk files of at most ChunkLines input lines each, streaming the file.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zova {

inline constexpr int32_t ChunkLines = 1000;
inline constexpr int32_t MaxBadLines = 50;

// The query-line rule: exactly three fields; the first ends with "NP_" and
// digits (letter case ignored, anything before "NP_"); the second is digits
// only; the third is one upper-case amino-acid letter.
bool IsValidQueryLine(std::string_view Line);

struct TBadQueryLine {
  int64_t LineNo = 0;  // from 1
  std::string Text;
};

// The first invalid line of the file, or none. Raises EFileError when the
// file cannot be read.
std::optional<TBadQueryLine> FirstInvalidQueryLine(const std::string& FileName);
// The message of the whole-file check: four lines.
std::string InvalidQueryLineMessage(const TBadQueryLine& Bad);

// The name of chunk N of QueryFile in Folder (which ends with a separator):
// the query file's name without folder and extension, "_", N, ".txt".
std::string ChunkFileName(const std::string& Folder, const std::string& QueryFile, int32_t N);

struct TChunkResult {
  std::vector<std::string> CacheFiles;   // the chunk files, in order
  std::vector<TBadQueryLine> BadLines;   // at most MaxBadLines... see Error
  std::string Error;                     // an unexpected failure (chunks deleted)
  bool Cancelled = false;
  bool HasBadLines() const { return !BadLines.empty() || !Error.empty(); }
};

// Percent done (0 to 100); answers false to stop after the current chunk.
using TChunkProgress = std::function<bool(int32_t Percent)>;

// Splits QueryFile into chunk files in Folder. Stops reading once MaxBadLines
// invalid lines are known. After bad lines or an error every chunk written is
// deleted; after a cancel the chunks are left to the caller (listed).
TChunkResult ChunkQueryFile(const std::string& QueryFile, const std::string& Folder, const TChunkProgress& Progress);
// The estimated number of chunks, for the percent: the file's size in bytes
// divided by 1,000, rounded up, at least 1.
int64_t EstimatedChunkCount(int64_t FileBytes);
// The message listing bad lines (the first MaxBadLines) or the error.
std::string BadQueryLinesMessage(const TChunkResult& Result);
// Deletes the files that exist, ignoring failures.
void DeleteFiles(const std::vector<std::string>& Files);

// At least one character, every one a decimal digit.
bool AllDigits(std::string_view S);

}  // namespace zova
