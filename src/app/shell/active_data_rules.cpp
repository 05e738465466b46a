/*
 * Answers questions about the active data, and words the related dialogs, from plain arguments
 * without any stored state. Question lists are read by position: caption, message, then button
 * texts. Apart from CleanUpTempResultFiles, which deletes files, the functions only test flags and
 * build strings.
 */
#include "app/shell/active_data_rules.h"

#include <fmt/format.h>

#include <filesystem>

#include "common/file_utils.h"
#include "common/string_utils.h"

namespace zova {

bool HasNucleotideData(const TActiveDataFacts& F) { return F.HasSequenceData && F.IsNucleotide; }
bool HasAminoAcidData(const TActiveDataFacts& F) { return F.HasSequenceData && (F.IsAmino || F.IsCoding); }
bool HasCodonData(const TActiveDataFacts& F) { return F.HasSequenceData && F.IsCoding; }

std::string DataTypeString(const TActiveDataFacts& F) {
  // The first match wins. Coding data also satisfy HasAminoAcidData, and with IsNucleotide set
  // HasNucleotideData as well, so the coding test has to come before both.
  if (F.HasDistanceData) return "distances";
  if (HasCodonData(F)) return "coding";
  if (HasNucleotideData(F)) return "nucleotide";
  if (HasAminoAcidData(F)) return "protein";
  return {};
}

std::vector<std::string> SaveSessionQuestion(bool SubsetChanged, bool ViewChanged, const std::string& DataFileName,
                                             bool IsSessionTest) {
  if (!SubsetChanged && !ViewChanged) return {};
  if (ExtractFileExt(DataFileName) == ".zdsx")
    return {"Save Data Changes?", "Would you like to save your changes back to the open ZDSX session file?",
            "Save Changes", "Discard Changes"};
  if (SubsetChanged)
    return {"Save Data Session?",
            "Your data subset selection can be preserved by creating a session file. Would you like to create one?",
            "Save Session...", "Close Without Saving", "Cancel"};
  // Stands after the subset question on purpose of order: a session test still gets that one, and
  // only a changed view alone goes unasked.
  if (IsSessionTest) return {};
  return {"Save Data Session?",
          "You can preserve your data view by creating a session file. Would you like to create one?",
          "Save Session...", "Close Without Saving", "Cancel"};
}

// Four entries make a question with two buttons, five add the cancel button. An empty list,
// meaning no question, gets the message too, so check for it first.
std::string SaveQuestionSizeError(size_t Count) {
  if (Count == 4 || Count == 5) return {};
  return fmt::format("expected 4 or 5 parameters in \"CheckSaveDataSession\" but got {}", Count);
}

std::string ActiveDataHeading(const std::string& Title, const std::string& DataFileName) {
  const std::string name = ExtractFileName(DataFileName);
  return name.empty() ? Title : name;
}

bool ShowsDataTitle(const std::string& Title) {
  const std::string t = Trim(Title);
  return !t.empty() && t != "fasta file" && t != "NEXUS file";
}

std::string ReuseActiveDataQuestion(const std::string& DataFileName) {
  return "Would you like to use the currently active data (" + ExtractFileName(DataFileName) + ")?";
}

// The order here fixes the numbers DataFileFilterIndex returns; a filter moved or inserted needs
// the same change there and in DataFileAllFilesIndex.
std::string DataFileOpenFilter() {
  return std::string(ZovaFilesFilter) + "|" + ZovaSessionFilesFilter + "|" + FastaFilesFilter + "|" + NexusFilesFilter +
         "|" + PhylipFilesFilter + "|" + AllFilesFilter;
}

int32_t DataFileFilterIndex(const std::string& FileName) {
  const std::string ext = LowerCase(ExtractFileExt(FileName));
  if (ext == ".zov") return 1;
  if (ext == ".zdsx") return 2;
  if (ext == ".fas" || ext == ".fasta") return 3;
  if (ext == ".nex" || ext == ".nexus") return 4;
  if (ext == ".phy" || ext == ".phylip" || ext == ".phylip2") return 5;
  return DataFileAllFilesIndex;
}

int32_t CleanUpTempResultFiles(const std::string& Folder) {
  namespace fs = std::filesystem;
  int32_t deleted = 0;
  for (const char* ext : {".xls", ".xlsx"}) {
    // Stops at the first gap: with results 0, 1 and 3 present, 0 and 1 are deleted and 3 stays. A
    // file that cannot be removed is not counted, and the loop goes on.
    for (int32_t n = 0;; ++n) {
      std::error_code ec;
      const fs::path p = fs::path(Folder) / fmt::format("ZOVA-result{}{}", n, ext);
      if (!fs::exists(p, ec)) break;
      if (fs::remove(p, ec)) ++deleted;
    }
  }
  return deleted;
}

}  // namespace zova
