/*
 * Checks query lines and cuts a query file into upper-cased chunk files. FirstInvalidQueryLine
 * stops at the first bad line, while ChunkQueryFile gathers bad lines as it copies the good ones;
 * both judge a line with IsValidQueryLine, which rests on SplitQueryFields. ChunkQueryFile hands
 * failures back in a TChunkResult, which BadQueryLinesMessage turns into text. Files are read in
 * binary mode, so the carriage return of a line ending stays in the line and has to be trimmed
 * here.
 */
#include "mutation/query_file.h"

#include <fmt/format.h>

#include <filesystem>
#include <fstream>

#include "common/error_handling.h"
#include "common/errors.h"

namespace zova {

namespace {

// The cast matters where char is signed: bytes from 0x80 up, as in UTF-8 text, would be negative
// and so be trimmed as blanks.
inline bool AtOrBelowBlank(char C) { return static_cast<unsigned char>(C) <= ' '; }
inline bool IsFieldBreak(char C) { return C == ',' || C == ' ' || C == '\t' || C == '\r' || C == '\n'; }

std::string_view TrimBlank(std::string_view S) {
  size_t b = 0, e = S.size();
  while (b < e && AtOrBelowBlank(S[b])) ++b;
  while (e > b && AtOrBelowBlank(S[e - 1])) --e;
  return S.substr(b, e - b);
}

// Splits as the bulk splitter does (a field per comma or white-space run, the
// last character never a break) into at most four views; answers the count.
int32_t SplitQueryFields(std::string_view Line, std::string_view (&Fields)[4]) {
  const std::string_view text = TrimBlank(Line);
  const size_t n = text.size();
  int32_t count = 0;
  size_t start = 0, i = 0;
  // Stopping before the last character keeps a trailing comma inside the last field: "NP_1,76,K,"
  // ends in the field "K,", which fails the one-letter test. A run of breaks counts once, so
  // "NP_1,,76,K" still has three fields.
  while (i + 1 < n) {
    if (IsFieldBreak(text[i])) {
      // Five stands for "more than four" and is returned before anything is written past the
      // array.
      if (count == 4) return 5;
      Fields[count++] = TrimBlank(text.substr(start, i - start));
      while (i + 1 < n && IsFieldBreak(text[i])) ++i;
      start = i;
    } else {
      ++i;
    }
  }
  if (start < n) {
    if (count == 4) return 5;
    Fields[count++] = TrimBlank(text.substr(start));
  }
  return count;
}

}  // namespace

bool IsValidQueryLine(std::string_view Line) {
  std::string_view f[4];
  if (SplitQueryFields(Line, f) != 3) return false;
  // Field 1: "NP_" and digits at its end.
  const std::string_view acc = f[0];
  // Walks back over the closing digits: for "NP_000252" d stops at 3, with "NP_" before it. In
  // "NP_000252.1" the closing digits are just the 1 and "52." stands before them, so a version
  // suffix is refused.
  size_t d = acc.size();
  while (d > 0 && acc[d - 1] >= '0' && acc[d - 1] <= '9') --d;
  if (d == acc.size() || d < 3) return false;
  const std::string_view np = acc.substr(d - 3, 3);
  if ((np[0] != 'N' && np[0] != 'n') || (np[1] != 'P' && np[1] != 'p') || np[2] != '_') return false;
  if (!AllDigits(f[1])) return false;
  static constexpr std::string_view AminoAcids = "ACDEFGHIKLMNPQRSTVWY";
  return f[2].size() == 1 && AminoAcids.find(f[2][0]) != std::string_view::npos;
}

std::optional<TBadQueryLine> FirstInvalidQueryLine(const std::string& FileName) {
  std::ifstream in(FileName, std::ios::binary);
  if (!in) throw EFileError("Cannot open the query file " + FileName);
  std::string line;
  int64_t lineNo = 1;
  while (std::getline(in, line)) {
    // A blank line has no fields and is reported like other bad lines.
    if (!IsValidQueryLine(line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return TBadQueryLine{lineNo, line};
    }
    ++lineNo;
  }
  // getline also stops on a read error; without this test a file read in part would pass as valid.
  if (in.bad()) throw EFileError("Cannot read the query file " + FileName);
  return std::nullopt;
}

std::string InvalidQueryLineMessage(const TBadQueryLine& Bad) {
  return "Oh no! A failure occurred when validating the mutation data input file:\nInvalid data at line: " +
         std::to_string(Bad.LineNo) + "\n \n" + Bad.Text;
}

std::string ChunkFileName(const std::string& Folder, const std::string& QueryFile, int32_t N) {
  return Folder + std::filesystem::path(QueryFile).stem().string() + "_" + std::to_string(N) + ".txt";
}

// 2,500 bytes give 3. An empty file or an unknown size (-1) gives 1, so the caller can divide by
// the result.
int64_t EstimatedChunkCount(int64_t FileBytes) {
  if (FileBytes <= 0) return 1;
  return std::max<int64_t>(1, FileBytes / 1000 + (FileBytes % 1000 ? 1 : 0));
}

void DeleteFiles(const std::vector<std::string>& Files) {
  for (const std::string& f : Files) {
    // With an error_code, remove does not raise on a file system failure, so one stubborn file
    // does not keep the rest from being tried.
    std::error_code ec;
    std::filesystem::remove(f, ec);
  }
}

TChunkResult ChunkQueryFile(const std::string& QueryFile, const std::string& Folder, const TChunkProgress& Progress) {
  TChunkResult r;
  try {
    std::error_code ec;
    const auto size = std::filesystem::file_size(QueryFile, ec);
    const int64_t estimate = EstimatedChunkCount(ec ? -1 : static_cast<int64_t>(size));
    std::ifstream in(QueryFile, std::ios::binary);
    if (!in) throw EFileError("Cannot open the query file " + QueryFile);
    std::string line, upper;
    int64_t lineNo = 1;
    int32_t chunk = 0;
    bool atEnd = false;
    while (true) {
      const std::string name = ChunkFileName(Folder, QueryFile, chunk);
      // Listed before it is opened, so that a chunk that fails half-way is among the files deleted
      // below.
      r.CacheFiles.push_back(name);
      std::ofstream out(name, std::ios::binary | std::ios::trunc);
      if (!out) throw EFileError("Cannot write the chunk file " + name);
      for (int32_t k = 0; k < ChunkLines; ++k) {
        if (!std::getline(in, line)) {
          atEnd = true;
          break;
        }
        if (IsValidQueryLine(line)) {
          const std::string_view t = TrimBlank(line);
          upper.assign(t);
          // The third field of a valid line is already upper case, so this changes letters of the
          // accession: "np_000252,76,K" becomes "NP_000252,76,K".
          for (char& c : upper)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
          upper += '\n';
          out.write(upper.data(), static_cast<std::streamsize>(upper.size()));
        } else {
          if (!line.empty() && line.back() == '\r') line.pop_back();
          r.BadLines.push_back({lineNo, line});
        }
        ++lineNo;
      }
      // Looks ahead so that a file of exactly 1,000 lines ends here instead of opening an empty
      // second chunk. An empty file still gives one empty chunk.
      if (in.peek() == std::char_traits<char>::eof()) atEnd = true;
      out.close();
      // Buffered output may fail as late as the close, so the stream is tested after it.
      if (!out) throw EFileError("Cannot write the chunk file " + name);
      ++chunk;
      // With an unknown size the estimate is 1 and the second chunk would give 200, hence the cap.
      const int32_t percent = static_cast<int32_t>(std::min<int64_t>(100, chunk * 100 / estimate));
      // Tested after a whole chunk, not after a line, so BadLines can grow past MaxBadLines;
      // BadQueryLinesMessage cuts the list when it prints it.
      if (atEnd || static_cast<int32_t>(r.BadLines.size()) >= MaxBadLines) break;
      if (Progress && !Progress(percent)) {
        r.Cancelled = true;
        return r;
      }
    }
    if (in.bad()) throw EFileError("Cannot read the query file " + QueryFile);
    if (Progress) Progress(100);
  } catch (const std::exception& e) {
    // An error replaces the bad lines found so far. HasBadLines also answers true for an error
    // text, which brings about the deletion below.
    r.BadLines.clear();
    r.Error = UserErrorText(e);
  }
  if (r.HasBadLines()) {
    DeleteFiles(r.CacheFiles);
    r.CacheFiles.clear();
  }
  return r;
}

std::string BadQueryLinesMessage(const TChunkResult& Result) {
  if (!Result.Error.empty()) return "An error occurred when validating the input file:\n" + Result.Error;
  std::string s = "Validation of the input file failed.\n";
  const size_t n = std::min<size_t>(Result.BadLines.size(), MaxBadLines);
  if (Result.BadLines.size() >= static_cast<size_t>(MaxBadLines))
    s += "The following lines are not formatted correctly (only first " + std::to_string(MaxBadLines) + " shown)\n";
  else
    s += "The following lines are not formatted correctly:\n";
  for (size_t i = 0; i < n; ++i)
    s += fmt::format("Line: {:<10}  Value: {}\n", Result.BadLines[i].LineNo, Result.BadLines[i].Text);
  return s;
}

bool AllDigits(std::string_view S) {
  if (S.empty()) return false;
  for (char c : S)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace zova
