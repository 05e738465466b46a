/*
 * Recognises foreign alignment formats by file extension, splits and folds sequence text, and
 * drives one conversion from loaded lines to own-format lines. Input reaches FInStrings from a
 * file or from the caller; Convert then writes the header into FOutStrings and hands over to the
 * routine that FFileType selects, so FFileType must be set first. Those routines append to
 * FOutStrings and gather sequences through AddToMap or AddNewMapEntry. CommitMap moves the
 * gathered entries into FSeqMap at the end, after a caught failure too.
 */
#include "formats/format_convert_to_zova.h"

#include <fmt/format.h>

#include "common/error_handling.h"
#include "common/errors.h"
#include "common/file_utils.h"
#include "common/string_utils.h"
#include "platform/dialogs.h"

namespace zova {

// The position is the TImportFormatType value, since the lookups cast the index straight to the
// enum: a new format takes the same place here, in LookupFormat and in the enum. GetInFileType
// matches the start of these texts, so changing a label's first word changes which files are
// recognised.
const std::array<const char*, ImportFormatCount> FormatNames = {
    "NONE",
    ".aln      (CLUSTAL)",
    ".nexus    (PAUP, MacClade)",
    ".phylip   (PHYLIP)",
    ".gcg      (GCG format)",
    ".fasta    (FASTA format)",
    ".pir      (PIR format)",
    ".nbrf     (NBRF format)",
    ".msf      (MSF format)",
    ".ig       (IG format)",
    ".xml      (Internet XML format)",
};

const std::array<const char*, ImportFormatCount> LookupFormat = {
    "NONE",
    ".aln",
    ".nexus,.nex",
    ".phylip   (PHYLIP)",
    ".gcg      (GCG format)",
    ".fasta,.fas,.fst,.fsta,.fsa,.fta,.fa",
    ".pir",
    ".nbrf",
    ".msf",
    ".ig",
    ".xml",
};

namespace {

std::string LowerExtension(const std::string& FileName) { return LowerCase(ExtractFileExt(FileName)); }

bool ExtPrefixOf(std::string_view Text, std::string_view Prefix) {
  return !Prefix.empty() && Text.size() >= Prefix.size() && Text.compare(0, Prefix.size(), Prefix) == 0;
}

}  // namespace

TImportFormatType GetInFileType(const std::string& FileName) {
  const std::string ext = LowerExtension(FileName);
  if (ext.empty()) return gm_NONE;
  // Shortened extensions match too, and the first hit wins: ".fas" finds ".fasta", while ".p" fits
  // both ".phylip" and ".pir" and gives gm_PHYLIP.
  for (int32_t i = 0; i < ImportFormatCount; ++i)
    if (ExtPrefixOf(FormatNames[static_cast<size_t>(i)], ext)) return static_cast<TImportFormatType>(i);
  return gm_NONE;
}

TImportFormatType GetInFileTypeExtended(const std::string& FileName) {
  const std::string ext = LowerExtension(FileName);
  if (ext.empty()) return gm_NONE;
  for (int32_t i = 0; i < ImportFormatCount; ++i) {
    const std::string lookup = LookupFormat[static_cast<size_t>(i)];
    // An entry with commas needs a whole piece to match, so ".nex" is NEXUS but ".ne" is not; an
    // entry without commas still matches by prefix, so ".phy" gives gm_PHYLIP.
    if (lookup.find(',') != std::string::npos) {
      TStringList pieces;
      SplitString(lookup, ',', pieces);
      for (const auto& p : pieces)
        if (SameText(p, ext)) return static_cast<TImportFormatType>(i);
    } else if (ExtPrefixOf(lookup, ext)) {
      return static_cast<TImportFormatType>(i);
    }
  }
  return gm_NONE;
}

int32_t SplitString(const std::string& Text, char Separator, TStringList& List) {
  int32_t added = 0;
  std::string piece;
  for (char c : Text) {
    if (c == Separator) {
      List.Add(piece);
      ++added;
      piece.clear();
    } else {
      piece += c;
    }
  }
  // A separator at the end counts as opening one more, empty piece: "a,b" gives 2 pieces, "a,"
  // gives "a" and "" and so also 2, and an empty Text gives 0.
  if (!piece.empty()) {
    List.Add(piece);
    ++added;
  } else if (!Text.empty() && Text.back() == Separator) {
    List.Add("");
    ++added;
  }
  return added;
}

bool IsNotSequence(std::string_view Text) {
  for (char c : Text) {
    switch (UpperChar(c)) {
      case ' ':
      case '-':
      case '.':
      case '?':
      case 'A':
      case 'C':
      case 'G':
      case 'T':
      case 'U':
        break;
      default:
        return true;
    }
  }
  return false;
}

void FormatSequence(std::string_view Sequence, TStringList& List) {
  List.Clear();
  std::string line;
  line.reserve(88);
  for (size_t i = 0; i < Sequence.size(); ++i) {
    line += Sequence[i];
    // Both tests count sequence characters, not the blanks put in: a full line is 80 characters
    // plus 8 blanks, hence the 88 reserved, and 25 characters make groups of 10, 10 and 5.
    if ((i + 1) % 10 == 0) line += ' ';
    if ((i + 1) % 80 == 0) {
      List.Add(line);
      line.clear();
    }
  }
  if (!line.empty()) List.Add(line);
}

// ---- TFormatConvertToZova ----

TFormatConvertToZova::TFormatConvertToZova(const std::string& FileName) : FFileName(FileName) {}

TFormatConvertToZova::TFormatConvertToZova(const TStringList& Lines, TImportFormatType Format) : FFileType(Format) {
  FInStrings.AddStrings(Lines);
}

void TFormatConvertToZova::LoadFile() {
  // The list's loader drops a UTF-8 byte-order mark.
  FInStrings.LoadFromFile(FFileName);
}

void TFormatConvertToZova::UpdateFileType(bool Reload) {
  FFileType = GetInFileTypeExtended(FFileName);
  if (FInStrings.IsEmpty() && Reload) LoadFile();
}

void TFormatConvertToZova::DoLoadInputData() {
  if (FInStrings.IsEmpty()) LoadFile();
}

void TFormatConvertToZova::SetInFile(const std::string& FileName) {
  if (!RegularFileExists(FileName)) return;
  FFileName.clear();
  FFileType = GetInFileType(FileName);
  if (FFileType != gm_NONE) {
    FFileName = FileName;
    FInStrings.Clear();
    LoadFile();
  }
}

TStringList* TFormatConvertToZova::Convert(const TStringList& Lines, TImportFormatType Format) {
  FInStrings.Assign(Lines);
  FFileType = Format;
  return Convert(Format);
}

TStringList* TFormatConvertToZova::Convert(TImportFormatType /*Format*/) {
  if (FInStrings.IsEmpty()) return nullptr;
  FOutStrings.Clear();
  FOutStrings.Add("#Zova");
  FOutStrings.Add("!Title " + ExtractFileName(FFileName) + ";");
  FOutStrings.Add("");
  try {
    switch (FFileType) {
      case gm_IG:
        Convert_From_IG();
        break;
      case gm_NBRF:
        Convert_From_NBRF();
        break;
      case gm_XML:
        Convert_From_XML();
        break;
      case gm_PIR:
        Convert_From_PIR();
        break;
      case gm_GCG:
        Convert_From_GCG();
        break;
      case gm_MSF:
        Convert_From_MSF();
        break;
      case gm_NEXUS:
        ConvertFromNexus();
        break;
      case gm_FASTA:
        Convert_From_Fasta();
        break;
      case gm_PHYLIP:
        Convert_From_PHYLIP();
        break;
      case gm_ALN:
        Convert_From_ALN();
        break;
      default:
        throw EZovaError(
            "Unknown data file format. Please use one of the prespecified filename extensions so that ZOVA can infer "
            "the file format.");
    }
  } catch (const std::exception& E) {
    CommitMap();
    Dialogs().ShowMessage(std::string("Conversion failed: ") + UserErrorText(E));
    return nullptr;
  }
  CommitMap();
  return &FOutStrings;
}

namespace {

std::string MapKey(const std::string& Name) {
  std::string key = Name;
  // FSeqMap entries are written as "name=text", so an equals sign inside the name would blur where
  // the name ends; "a=b" is filed under "a_b".
  for (char& c : key)
    if (c == '=') c = '_';
  return key;
}

void AppendWithoutBlanks(std::string& Target, std::string_view Text) {
  for (char c : Text)
    if (c != ' ' && c != '\t') Target += c;
}

}  // namespace

void TFormatConvertToZova::AddToMap(const std::string& Name, std::string_view Text) {
  const std::string key = MapKey(Name);
  auto it = FMapIndex.find(key);
  if (it == FMapIndex.end()) {
    // FMapIndex holds positions in FPendingMap, not pointers, so they stay right when the vector
    // grows; the vector keeps the order in which names were first seen.
    it = FMapIndex.emplace(key, static_cast<int32_t>(FPendingMap.size())).first;
    FPendingMap.emplace_back(key, std::string());
  }
  AppendWithoutBlanks(FPendingMap[static_cast<size_t>(it->second)].second, Text);
}

void TFormatConvertToZova::AddNewMapEntry(const std::string& Name, std::string_view Text) {
  const std::string key = MapKey(Name);
  // try_emplace leaves the index on the first entry of a repeated name, so a later AddToMap with
  // that name extends the first entry and not the one added here.
  FMapIndex.try_emplace(key, static_cast<int32_t>(FPendingMap.size()));
  FPendingMap.emplace_back(key, std::string());
  AppendWithoutBlanks(FPendingMap.back().second, Text);
}

void TFormatConvertToZova::CommitMap() {
  for (auto& [name, text] : FPendingMap) FSeqMap.Add(name + "=" + text);
  FPendingMap.clear();
  FMapIndex.clear();
}

bool TFormatConvertToZova::AskIfInterleaved() {
  // The question is put once per object and the answer kept for later calls; any answer but Yes
  // counts as not interleaved.
  if (!FAskedInterleaved) {
    FAskedInterleaved = true;
    FIsInterleaved =
        Dialogs().MessageDlg("Is this file interleaved?", TMsgDlgType::mtConfirmation, {mbYes, mbNo}, 0) == mrYes;
  }
  return FIsInterleaved;
}

}  // namespace zova
