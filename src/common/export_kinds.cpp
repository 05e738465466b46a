#include "common/export_kinds.h"

#include <fmt/format.h>

#include <array>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>

#include "common/environment_info.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/string_utils.h"
#include "common/text_input.h"
#include "common/token_codes.h"
#include "common/version.h"
#include "platform/dialogs.h"

namespace zova {

// ---- Output kinds and file types ----

TOutputFileType ExcelExportToFileType(TExportType ExportType) {
  switch (ExportType) {
    case EXtext:
    case EXtextSave:
      return ExportText;
    case EXcsvDisp:
    case EXcsvSave:
      return ExportCSV;
    case EXexcelDisp:
    case EXexcelSave:
      return ExportExcel;
    case EXexcelXmlDisp:
    case EXexcelXmlSave:
      return ExportExelXML;
    case EXfasta:
      return ExportFasta;
    case EXodsDisp:
    case EXodsSave:
      return ExportODS;
    case EXInvalid:
      return ExportInvalid;
    case EXnone:
    case EXFastaSave:
    case EXzova:
      return ExportNone;
  }
  return ExportInvalid;
}

std::string FileExtensionForExportType(TExportType ExportType) {
  // The zova and FASTA-save kinds have no file type here, so no extension.
  return FileExtensionForOutputFileType(ExcelExportToFileType(ExportType));
}

bool ExportIsText(TExportType ExportType) { return ExportType == EXtext || ExportType == EXtextSave; }
bool ExportIsTextEditorDisplay(TExportType ExportType) { return ExportIsText(ExportType); }
bool ExportIsCSV(TExportType ExportType) { return ExportType == EXcsvDisp || ExportType == EXcsvSave; }
bool ExportIsExcel8(TExportType ExportType) { return ExportType == EXexcelDisp || ExportType == EXexcelSave; }
bool ExportIsExcelXML(TExportType ExportType) { return ExportType == EXexcelXmlDisp || ExportType == EXexcelXmlSave; }
bool ExportIsODS(TExportType ExportType) { return ExportType == EXodsDisp || ExportType == EXodsSave; }
bool ExportIsWorkbookDisplay(TExportType ExportType) {
  return ExportType == EXcsvDisp || ExportType == EXexcelDisp || ExportType == EXexcelXmlDisp ||
         ExportType == EXodsDisp;
}
bool ExportIsWorkbookSave(TExportType ExportType) {
  return ExportType == EXcsvSave || ExportType == EXexcelSave || ExportType == EXexcelXmlSave ||
         ExportType == EXodsSave;
}

std::string FileExtensionForOutputFileType(TOutputFileType FileType) {
  switch (FileType) {
    case ExportExelXML:
      return ".xlsx";
    case ExportExcel:
      return ".xls";
    case ExportODS:
      return ".ods";
    case ExportCSV:
      return ".csv";
    case ExportText:
      return ".txt";
    case ExportZova:
      return ".zov";
    case ExportFasta:
      return ".fas";
    case ExportNone:
    case ExportInvalid:
      return {};
  }
  return {};
}

TExportType OutputFileTypeToExportType(TOutputFileType FileType) {
  switch (FileType) {
    case ExportExcel:
      return EXexcelSave;
    case ExportCSV:
      return EXcsvSave;
    case ExportText:
      return EXtext;
    case ExportFasta:
      return EXfasta;
    default:
      return EXnone;
  }
}

bool IsWorkbookFormat(TOutputFileType FileType) {
  return FileType == ExportExelXML || FileType == ExportExcel || FileType == ExportODS || FileType == ExportCSV;
}

TOutputFileType StringToOutputFileType(const std::string& S) {
  if (S == "ZOVA") return ExportZova;
  if (S == "Fasta") return ExportFasta;
  if (S == "Excel Workbook (.xlsx 2007+)") return ExportExelXML;
  if (S == "Excel Workbook (.xls all versions)") return ExportExcel;
  if (S == "Open/Libre Office Workbook (.ods)") return ExportODS;
  if (S == "CSV (Comma Separated Values)") return ExportCSV;
  if (S == "Text") return ExportText;
  return ExportInvalid;
}

// ---- Analysis kinds ----

bool IsVelocronMLAnalysis(TDistTreeDlgOption Option) {
  return Option == dtdoVelocronML || Option == dtdoRatelinkML || Option == dtdoVcdtML || Option == dtdoLbsTiming;
}

bool IsVelocronNonMLAnalysis(TDistTreeDlgOption Option) {
  return Option == dtdoVelocronBLens || Option == dtdoVelocronLS || Option == dtdoRatelinkBlens ||
         Option == dtdoVcdtLS || Option == dtdoVcdtBlens;
}

bool IsVelocronBLensAnalysis(TDistTreeDlgOption Option) {
  return Option == dtdoVelocronBLens || Option == dtdoRatelinkBlens || Option == dtdoVcdtBlens;
}

bool IsRatelinkAnalysis(TDistTreeDlgOption Option) { return Option == dtdoRatelinkBlens || Option == dtdoRatelinkML; }

bool IsVelocronAnalysis(TDistTreeDlgOption Option) {
  return IsVelocronMLAnalysis(Option) || IsVelocronNonMLAnalysis(Option);
}

bool IsVelocronAnalysis(const TProcessTypesSet& ProcessTypes) {
  for (TProcessType t : {ppVelocronML, ppVelocronBLens, ppVelocronLS, ppVcdtMl, ppVcdtBlens, ppVcdtLs, ppLbsTiming,
                         ppRatelinkML, ppRatelinkBlens})
    if (ProcessTypes.Contains(t)) return true;
  return false;
}

bool IsBootstrapTreeSearchClass(const std::string& ClassName) {
  static constexpr const char* Names[] = {"TBootstrapMLThread",
                                          "TBootstrapUPGMAThread",
                                          "TBootstrapNJThread",
                                          "TBootstrapMEThread",
                                          "TBootstrapBranchBoundSearchThread",
                                          "TBootstrapMiniMini_CNISearchThread",
                                          "TBootstrapRBA_CNISearchThread",
                                          "TBootstrapMPTreeSearchThread"};
  for (const char* name : Names)
    if (SameText(ClassName, name)) return true;
  return false;
}

std::string MLInitTreeTypeToString(int32_t TreeType) {
  static constexpr const char* Names[] = {
      "Neighbor-Joining", "BIONJ",     "Minimum Evolution",           "Maximum Parsimony",
      "Default (NJ/MP)",  "User Tree", "Maximum Parsimony (multiple)"};
  if (TreeType < 0 || TreeType >= static_cast<int32_t>(std::size(Names))) return "Undefined";
  return Names[TreeType];
}

TCalibrationCategory DensityDistributToCalibrationCategory(TCalibrationDensityDistribution D) {
  switch (D) {
    case cddNormal:
      return ccDensityNormal;
    case cddExponential:
      return ccDensityExponential;
    case cddUniform:
      return ccDensityUniform;
    case cddLognormal:
      return ccDensityLogNormal;
    default:
      return ccNone;
  }
}

// ---- Data-subset options as text ----

namespace {
// Member names in ordinal order.
constexpr std::array<const char*, EnumMemberCount<dsoDataSubsetOption>> DataSubsetOptionNames = {
    "dsoUseNuc",
    "dsoUseAmino",
    "dsoUseCodon",
    "dsoCompleteDeletion",
    "dsoPairwiseDeletion",
    "dsoPartialDeletion",
    "dsoUseOnlyLabelledSites",
    "dsoUseOnlyUnlabelledSites",
    "dsoUseNonCod",
    "dsoUse1stPos",
    "dsoUse2ndPos",
    "dsoUse3rdPos",
    "dsoParsimMap",
    "dsoNucToTvParsim",
    "dsoDistMap",
    "dsoNoMap",
    "dsoRemoveInvar",
    "dsoRemoveUninfoVar",
    "dsoRecodeBases",
};
}  // namespace

std::string DataSubsetOptionName(dsoDataSubsetOption Option) {
  const auto index = static_cast<std::size_t>(Option);
  return index < DataSubsetOptionNames.size() ? DataSubsetOptionNames[index] : std::string();
}

TStringList SubsetOptionsToStringList(const TDataSubsetOptions& Options) {
  TStringList list;
  for (dsoDataSubsetOption option : Options.Members()) list.Add(DataSubsetOptionName(option));
  return list;
}

std::string SubsetOptionsToString(const TDataSubsetOptions& Options) {
  std::string text;
  for (dsoDataSubsetOption option : Options.Members()) {
    text += DataSubsetOptionName(option);
    text += '\n';
  }
  return text;
}

// ---- Data-type captions and tokens ----

namespace {
constexpr char NucleotideNonCodingCaption[] = "Nucleotide (Non-coding)";
constexpr char NucleotideCodingCaption[] = "Nucleotide(Coding)";
constexpr char AminoAcidCaption[] = "Amino Acid";
constexpr char DistanceCaption[] = "Distance Matrix (Zova format)";
}  // namespace

std::string MapTokenCodeToDataTypeString(TSnTokenCode Code) {
  switch (Code) {
    case snNucleotide:
      return NucleotideNonCodingCaption;
    case snCoding:
      return NucleotideCodingCaption;
    case snProtein:
      return AminoAcidCaption;
    case snDistance:
      return DistanceCaption;
    default:
      return {};
  }
}

TSnTokenCode MapDataTypeStringToTokenCode(const std::string& S) {
  if (S == NucleotideNonCodingCaption || S == NucleotideCodingCaption) return snNucleotide;
  if (S == AminoAcidCaption) return snProtein;
  if (S == DistanceCaption) return snDistance;
  const std::string lower = LowerCase(S);
  if (lower == "dna" || lower == "rna" || lower == "nucleotide" || lower == "snnucleotide") return snNucleotide;
  if (lower == "protein" || lower == "snprotein") return snProtein;
  if (lower == "distance" || lower == "sndistance") return snDistance;
  return snNoToken;
}

TSnTokenCode MapTsnTokenCodeStringToTokenCode(const std::string& S) {
  if (S == "snNucleotide") return snNucleotide;
  if (S == "snCoding") return snCoding;
  if (S == "snProtein") return snProtein;
  if (S == "snDistance") return snDistance;
  return snNoToken;
}

// ---- Analysis-options files ----

void AddZAOFileHeader(TStringList& Lines, const std::string& PairFormat) {
  std::string versionLine;
  try {
    versionLine = fmt::format(fmt::runtime(PairFormat), "ver", VER_ZOVA_BUILD() + " " + GetOperatingSystem());
  } catch (const fmt::format_error& e) {
    throw EZovaError("Application Error: invalid key-value layout \"" + PairFormat + "\": " + UserErrorText(e));
  }
  Lines.Insert(0, "; Please do not edit this file! If this file is modified, results are unpredictable.");
  Lines.Insert(1, "; Instead of modifying this file, simply create a new ZOVA Analysis Options file by using ZOVA.");
  Lines.Insert(2, "[ ZOVAinfo ]");
  Lines.Insert(3, versionLine);
}

// ---- Newick well-formedness ----

bool NewickTextIsWellFormed(const std::string& Text) {
  int64_t opens = 0, closes = 0, commas = 0;
  bool outsideComment = true;
  // The last character is never examined.
  const std::size_t last = Text.empty() ? 0 : Text.size() - 1;
  std::size_t i = 0;
  while (i < last) {
    const char ch = Text[i];
    if (!outsideComment) {
      if (ch == ']') outsideComment = true;
      ++i;
      continue;
    }
    switch (ch) {
      case '[':
        outsideComment = false;
        break;
      case '\'': {
        // Skip the quoted label ('' stands for one quote inside it); the
        // character after the closing quote is examined next.
        std::size_t j = i + 1;
        while (j < Text.size()) {
          if (Text[j] == '\'') {
            if (j + 1 < Text.size() && Text[j + 1] == '\'') {
              j += 2;
              continue;
            }
            break;
          }
          ++j;
        }
        i = j;  // the closing quote (or the end of an unterminated label)
        break;
      }
      case ';':
        if (opens == 0 || closes != opens) return false;
        opens = 0;
        closes = 0;
        break;
      case '(':
        commas = 0;
        ++opens;
        break;
      case ')':
        if (commas == 0) return false;
        ++closes;
        break;
      case ',':
        ++commas;
        break;
      default:
        break;
    }
    ++i;
  }
  return closes == opens;
}

namespace {

// The Newick text of Source: the file's lines joined without separators when
// Source names a file, else Source itself. False when the file cannot be read.
bool NewickSourceText(const std::string& Source, std::string& Text) {
  std::error_code ec;
  if (!Source.empty() && std::filesystem::is_regular_file(Source, ec)) {
    std::ifstream in(Source, std::ios::binary);
    if (!in) return false;
    SkipUtf8Bom(in);
    Text.clear();
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      Text += line;
    }
    return !in.bad();
  }
  Text = Source;
  return true;
}

}  // namespace

bool IsPerfectTreeFile(const std::string& Source) {
  std::string text;
  if (!NewickSourceText(Source, text)) return false;
  if (text.find(';') == std::string::npos) {
    const TModalResult answer = Dialogs().MessageDlg(
        "While reading in your newick tree file we noticed it did not terminate with a semicolon as the newick "
        "standard requires.\nThis could indicate a corrupted file, would you like to continue?",
        TMsgDlgType::mtWarning, {mbYes, mbNo}, 0, "Semicolon Missing");
    if (answer != mrYes) return false;
    text += ';';
  }
  return NewickTextIsWellFormed(text);
}

bool IsPerfectTreeFileWithInternalLabels(const std::string& Source) {
  std::string text;
  if (!NewickSourceText(Source, text)) return false;
  if (text.find(';') == std::string::npos) text += ';';
  return NewickTextIsWellFormed(text);
}

// ---- Small helpers ----

std::string Base64Decode(const std::string& Text) {
  static const std::array<int8_t, 256> Values = [] {
    std::array<int8_t, 256> v{};
    v.fill(-1);
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i) v[static_cast<unsigned char>(alphabet[i])] = static_cast<int8_t>(i);
    return v;
  }();
  std::string out;
  out.reserve(Text.size() * 3 / 4);
  uint32_t buffer = 0;
  int bits = 0;
  for (char ch : Text) {
    const int8_t value = Values[static_cast<unsigned char>(ch)];
    if (value < 0) continue;
    buffer = (buffer << 6) | static_cast<uint32_t>(value);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((buffer >> bits) & 0xFF);
    }
  }
  return out;
}

bool Base64ToStream(const std::string& Text, std::iostream& Stream) {
  if (Trim(Text).empty()) return false;
  const std::string bytes = Base64Decode(Text);
  Stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  Stream.clear();
  Stream.seekg(0);
  Stream.seekp(0);
  return true;
}

bool ValidEmail(const std::string& S) {
  static const std::regex pattern(".+@.+\\..+");
  return std::regex_search(S, pattern);
}

std::string UpperFileExtension(const std::string& FileName) {
  const std::size_t slash = FileName.find_last_of('/');
  const std::size_t dot = FileName.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string ext = FileName.substr(dot + 1);
  std::erase(ext, '.');
  return UpperCase(ext);
}

bool GroupsFileHasOutgroup(const std::string& FileName) {
  TStringList lines;
  try {
    lines.LoadFromFile(FileName);
  } catch (const std::exception&) {
    return false;
  }
  for (int32_t i = 0; i < lines.Count(); ++i) {
    const std::string& line = lines[i];
    const std::size_t eq = line.find('=');
    if (eq != std::string::npos && SameText(Trim(std::string_view(line).substr(eq + 1)), "outgroup")) return true;
  }
  return false;
}

}  // namespace zova
