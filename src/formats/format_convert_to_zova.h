#pragma once
// TFormatConvertToZova turns a text file in a foreign alignment format
// (Clustal ALN, NEXUS, PHYLIP, GCG, FASTA, PIR, NBRF, MSF, IG, an XML
// sequence format) into two results at once: the lines of a file in the own
// sequence format, and a sequence map with one "name=sequence" entry per
// sequence (the sequence text gathered from all its lines, blanks removed).
//
// Conversions are made once per object: create, load, Convert, read the
// results, free. The output list belongs to the converter.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/string_list.h"

namespace zova {

enum TImportFormatType : uint8_t {
  gm_NONE,
  gm_ALN,
  gm_NEXUS,
  gm_PHYLIP,
  gm_GCG,
  gm_FASTA,
  gm_PIR,
  gm_NBRF,
  gm_MSF,
  gm_IG,
  gm_XML
};

inline constexpr int32_t ImportFormatCount = 11;

// Display names (the conversion dialog's list).
extern const std::array<const char*, ImportFormatCount> FormatNames;
// Extension texts used by GetInFileTypeExtended.
extern const std::array<const char*, ImportFormatCount> LookupFormat;

// The first format whose display name begins with the file's extension
// (lower-cased, dot included); gm_NONE when none.
TImportFormatType GetInFileType(const std::string& FileName);
// The same against the extension lists: a list with commas must hold the
// extension as one of its pieces.
TImportFormatType GetInFileTypeExtended(const std::string& FileName);
// Appends the pieces of Text between Separators to List; returns how many.
int32_t SplitString(const std::string& Text, char Separator, TStringList& List);
// True when some character, upper-cased, is not one of blank - . ? A C G T U.
bool IsNotSequence(std::string_view Text);
// Lines of at most 80 characters, a blank after every 10th character.
void FormatSequence(std::string_view Sequence, TStringList& List);

class TFormatConvertToZova {
 public:
  explicit TFormatConvertToZova(const std::string& FileName = {});
  TFormatConvertToZova(const TStringList& Lines, TImportFormatType Format);

  // FFileType from the file name's extension; loads the file when nothing is
  // loaded yet and Reload is set.
  void UpdateFileType(bool Reload);
  // Loads FFileName when nothing is loaded yet (EFileError when it cannot).
  void DoLoadInputData();
  // Takes a file by its extension; a missing file or unknown extension
  // changes nothing.
  void SetInFile(const std::string& FileName);

  // Converts from FFileType (callers pass the same value). Returns the
  // own-format lines, or null when there was no input or the conversion
  // failed (a message box says why).
  TStringList* Convert(TImportFormatType Format);
  TStringList* Convert(const TStringList& Lines, TImportFormatType Format);

  TImportFormatType FFileType = gm_NONE;
  TStringList FInStrings;
  TStringList FOutStrings;
  std::string FFileName;
  TStringList FSeqMap;
  // Input lines visited by the FASTA pass (the line where it stopped).
  int32_t FCurrentLine = 0;

 private:
  void LoadFile();
  void Convert_From_Fasta();
  void Convert_From_PIR();
  void Convert_From_NBRF();
  void Convert_From_MSF();
  void Convert_From_ALN();
  void Convert_From_PHYLIP();
  void Convert_From_GCG();
  void Convert_From_IG();
  void Convert_From_XML();
  void ConvertFromNexus();

  // Appends Text (blanks removed) to the map entry of Name, creating it.
  void AddToMap(const std::string& Name, std::string_view Text);
  // A new map entry even when Name is present already.
  void AddNewMapEntry(const std::string& Name, std::string_view Text);
  // Moves the gathered entries into FSeqMap.
  void CommitMap();
  bool AskIfInterleaved();

  // Map entries gathered during a conversion, and the index of each name.
  std::vector<std::pair<std::string, std::string>> FPendingMap;
  std::unordered_map<std::string, int32_t> FMapIndex;
  bool FAskedInterleaved = false;
  bool FIsInterleaved = false;
};

}  // namespace zova
