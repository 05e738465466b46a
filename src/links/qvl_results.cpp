/*
 * Recognises the program's result files by name, lists them for display and saving, and builds its
 * argument list. CollectQvlResults walks the output folder and asks QvlResultKind for a number
 * from 1 to 6, or 0 for a file to skip; that number then gives both the display name and the place
 * in the list.
 */
#include "links/qvl_results.h"

#include <algorithm>
#include <filesystem>
#include <regex>

#include "common/errors.h"
#include "common/file_utils.h"
#include "common/string_utils.h"

namespace zova {

namespace {

namespace fs = std::filesystem;

bool StartsWith(const std::string& S, const char* P) { return S.rfind(P, 0) == 0; }

}  // namespace

// The M-Grid test comes first and uses the extension only to tell the image from the text, so
// M-Grid_a.png is 1 and M-Grid_a.txt is 2. PSS_a_summary.txt is 3. The comparisons are
// case-sensitive.
int32_t QvlResultKind(const std::string& FileName) {
  const fs::path p(FileName);
  const std::string base = p.stem().string(), ext = p.extension().string();
  if (StartsWith(base, "M-Grid")) return ext == ".png" ? 1 : 2;
  if (EndsWith(base, "_summary")) {
    if (StartsWith(base, "PSS")) return 3;
    if (StartsWith(base, "SPS")) return 4;
    if (StartsWith(base, "GSS")) return 5;
  }
  if (EndsWith(base, "Ophrix") && ext == ".log") return 6;
  return 0;
}

std::string QvlResultDisplayName(int32_t Kind) {
  // The index is the kind, so the order of this table must follow the numbers QvlResultKind
  // returns.
  static const char* const names[] = {"",
                                      "Model Grid (Gene Contribution Weights - Graphical)",
                                      "Model Grid (Gene Contribution Weights - Textual)",
                                      "PSS (Position Sparsity Score)",
                                      "SPS-SPP (Species Prediction Score and Probability)",
                                      "GSS (Group Sparsity Score)",
                                      "Ophrix Run Log"};
  return Kind >= 1 && Kind <= 6 ? names[Kind] : "";
}

std::vector<TQvlResultFile> CollectQvlResults(const std::string& OutputDir, const std::string& TargetNodeName) {
  std::error_code ec;
  if (!fs::is_directory(OutputDir, ec)) throw EZovaError("Results directory (" + OutputDir + ") not found");
  static const std::regex part("_part\\d+$");
  std::vector<TQvlResultFile> results;
  for (auto it = fs::recursive_directory_iterator(OutputDir, ec); it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (ec) break;
    // Quorvel's per-part working folders hold no results.
    if (it->is_directory(ec) && std::regex_search(it->path().string(), part)) {
      // The continue alone would still let the next increment descend; this call makes the walk
      // skip the folder's contents. A folder named run_part12 matches the pattern, run_part12_old
      // does not.
      it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file(ec)) continue;
    const int32_t kind = QvlResultKind(it->path().filename().string());
    if (kind == 0) continue;
    results.push_back(
        {kind, it->path().string(), QvlResultDisplayName(kind), it->path().stem().string(), TargetNodeName});
  }
  // Stable sorting keeps files of one kind in the order they were found, which decides the one
  // GetFilePath returns.
  std::stable_sort(results.begin(), results.end(),
                   [](const TQvlResultFile& A, const TQvlResultFile& B) { return A.Kind < B.Kind; });
  return results;
}

std::vector<std::string> QvlCommandLines(const std::vector<std::pair<std::string, std::string>>& Options,
                                         const std::string& TreeFile, const std::string& OutputDir,
                                         const std::string& CladeListFile, const std::string& AlignmentListFile) {
  std::vector<std::string> lines{"--tree=" + TreeFile};
  for (const auto& [name, value] : Options) lines.push_back(name + "=" + value);
  lines.push_back("--output=" + OutputDir);
  lines.push_back("--clade_list=" + CladeListFile);
  // A value of one blank: the list file is a bare argument.
  lines.push_back(AlignmentListFile + "= ");
  return lines;
}

std::string QvlSavedFileName(const std::string& Path) {
  std::string name = fs::path(Path).filename().string();
  // The marker is 11 characters long, so PSS_qvl_output_summary.txt is saved as PSS_summary.txt.
  // Only its first occurrence goes, and a name without it stays unchanged.
  if (const size_t at = name.find("_qvl_output"); at != std::string::npos) name.erase(at, 11);
  return name;
}

std::string QvlErrorCodeMessage(AppError Code) {
  switch (Code) {
    case noError:
      return "no error";
    case noOutput:
      return "QVL binary did not produce any output!";
    case notAbleToSave:
      return "QVL not able to write results files.";
    case notFinished:
      return "QVL did not complete.";
    case notEnoughMemory:
      return "Computer reported lack of enough memory (RAM).";
    case noLogFile:
      return "QVL log missing.";
    case FatalException:
      return "QVL has encountered a Fatal Exception.";
    // UnknownErr, which PrepareAndRun sets after a nonzero exit code, has no case of its own and
    // ends here.
    default:
      return "unknown error code";
  }
}

}  // namespace zova
