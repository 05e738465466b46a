#pragma once
// The decisions around the active data that need no window: the data type
// word, the save question asked before data with unsaved changes are
// released, the filter chosen for a preset file name, and the clean-up of
// temporary spreadsheet results.

#include <cstdint>
#include <string>
#include <vector>

namespace zova {

// What the main window knows about the active data.
struct TActiveDataFacts {
  bool HasSequenceData = false;
  bool HasDistanceData = false;  // a distance matrix that is the active data type
  bool IsNucleotide = false;
  bool IsAmino = false;
  bool IsCoding = false;
};
bool HasNucleotideData(const TActiveDataFacts& F);
// Amino acids, or protein-coding nucleotides (they can be translated).
bool HasAminoAcidData(const TActiveDataFacts& F);
bool HasCodonData(const TActiveDataFacts& F);
// "distances", "coding", "nucleotide", "protein" or "".
std::string DataTypeString(const TActiveDataFacts& F);

// The save question: caption, message and the button texts (yes, no and,
// for five entries, cancel). Empty when nothing is to be asked.
std::vector<std::string> SaveSessionQuestion(bool SubsetChanged, bool ViewChanged, const std::string& DataFileName,
                                             bool IsSessionTest);
// The message for a question list of the wrong size; "" when the size is right.
std::string SaveQuestionSizeError(size_t Count);

// The main window's heading for the active data: the data file's name
// without its folder ("woodmouse.zdsx"), or the title when there is no file.
std::string ActiveDataHeading(const std::string& Title, const std::string& DataFileName);
// Whether the title says more than the kind of file the data came from
// ("fasta file" and "NEXUS file" name only the reader): only such a title is
// shown beside the heading.
bool ShowsDataTitle(const std::string& Title);

// The question before active data are reused for an analysis.
std::string ReuseActiveDataQuestion(const std::string& DataFileName);

// The data-file filter of the "Choose a Data File to Analyze" dialog and the
// 1-based filter index for a preset file name (".zov" 1, ".zdsx" 2, FASTA 3,
// NEXUS 4, PHYLIP 5, else all files, 6; extensions in any case).
std::string DataFileOpenFilter();
int32_t DataFileFilterIndex(const std::string& FileName);
inline constexpr int32_t DataFileAllFilesIndex = 6;

// Deletes Folder/ZOVA-result0.xls, ...1.xls and so on up to the first
// missing number, then the same for ".xlsx"; returns how many were deleted.
// Never fails.
int32_t CleanUpTempResultFiles(const std::string& Folder);

}  // namespace zova
