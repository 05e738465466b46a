/*
 * Writes a sequence list as one text line per sequence, handed over in one append call, and
 * reports success if the file can be found afterwards.
 */
#include "data/sequence_dumps.h"

#include <filesystem>
#include <vector>

#include "common/diagnostic_dumps.h"
#include "data/sequence_list.h"

namespace zova {

bool SequenceListToFile(const TSequenceList& List, const std::string& FileName) {
  try {
    std::vector<std::string> lines;
    lines.reserve(static_cast<size_t>(List.Count()));
    for (const auto& seq : List.Items()) lines.push_back("#" + seq->SeqName + " " + seq->RawData);
    AppendLinesToFile(FileName, lines);
  } catch (const std::exception& E) {
    ShowDumpFailure(E);
    return false;
  }
  // With an error code the lookup does not throw; a failed one gives false.
  std::error_code ec;
  return std::filesystem::exists(FileName, ec);
}

}  // namespace zova
