#pragma once
// What a Quorvel run leaves and how the link reads it: the result kinds (by
// file name, first match wins, case-sensitive), the collection of an output
// folder (files in Quorvel's per-part working folders are no results), the
// argument list of a run, the name a result is saved under, and the
// messages of the run's result codes. Plain functions over the file system.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "links/app_link.h"

namespace zova {

struct TQvlResultFile {
  int32_t Kind = 0;  // 1..6, the order of the results menu
  std::string Path;
  std::string DisplayName;
  std::string BaseName;  // the file name without extension
  std::string RunLabel;  // the target node
};

// The kind of a result file by its name (1..6), 0 for a file that is no result.
int32_t QvlResultKind(const std::string& FileName);
// "" for kind 0.
std::string QvlResultDisplayName(int32_t Kind);
// Every result under OutputDir (subfolders included, "_partN" folders left
// out), sorted by kind. Raises EZovaError naming the folder when it is missing.
std::vector<TQvlResultFile> CollectQvlResults(const std::string& OutputDir, const std::string& TargetNodeName);

// The "name=value" lines of a run's arguments: "--tree" and the tree file
// first, the options as given, then "--output", "--clade_list" and the
// alignment list file alone. Split by AppendOptionLineArgs they are the
// program's words (a value of one blank gives a bare name).
std::vector<std::string> QvlCommandLines(const std::vector<std::pair<std::string, std::string>>& Options,
                                         const std::string& TreeFile, const std::string& OutputDir,
                                         const std::string& CladeListFile, const std::string& AlignmentListFile);

// The name a result is saved under: its file name less the first "_qvl_output".
std::string QvlSavedFileName(const std::string& Path);

std::string QvlErrorCodeMessage(AppError Code);

}  // namespace zova
