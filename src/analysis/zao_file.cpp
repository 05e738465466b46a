/*
 * Writes analysis settings as the sectioned name and value text of .zao files and reads such text
 * back into a TProcessPack. GenerateZaoFile lays out the dialog's content in padded columns, while
 * a pack writes its own settings as plain lines. Reading from strings or from a file ends in
 * ParseIni, which makes its checks before it changes the pack. Settings are merged by name with
 * later values winning, so the order of the sections matters. Readers report failure by exception;
 * ParseVersionInfo instead returns false with a message.
 */
#include "analysis/zao_file.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "analysis/analysis_host.h"
#include "analysis/analysis_kinds_text.h"
#include "analysis/analysis_settings.h"
#include "analysis/process_pack.h"
#include "common/errors.h"
#include "common/export_kinds.h"
#include "common/number_format.h"
#include "common/string_utils.h"
#include "common/zova_ini_file.h"

namespace zova {

// ---- Writers ----

int32_t GetZaoFormatLen(const std::vector<const TAnalysisSetting*>& CurrentOptions) {
  // The longest name plus 5, but at least 10: a longest name of 22 characters gives 27, one of 3
  // gives 10.
  return std::max(LengthOfLongestNameString(CurrentOptions) + 5, 10);
}

namespace {

// One entry of the dialog writer: key and value padded to Width.
std::string Entry(int32_t Width, const std::string& Key, const std::string& Value) {
  // The width is a minimum: "datatype" gets two blanks at width 10, while longer text is written
  // whole and pushes the rest of the line right. The value is padded too, so lines can end in
  // blanks.
  return fmt::format("{:<{}} = {:<{}}", Key, Width, Value, Width);
}

}  // namespace

TStringList GenerateZaoFile(const TZaoDialogContent& Dialog) {
  const int32_t Width = GetZaoFormatLen(Dialog.CurrentOptions);
  // Doubled braces survive this first formatting: a width of 27 gives "{:<27} = {:<27}". The
  // header and ZaoString take this pattern and so line up with the lines made by Entry.
  const std::string Format = fmt::format("{{:<{0}}} = {{:<{0}}}", Width);
  // Stands in when the dialog has no pack; it is a named local because Pack refers to it until the
  // function ends.
  TProcessPack EmptyPack;
  const TProcessPack& Pack = Dialog.ProcessPack ? *Dialog.ProcessPack : EmptyPack;

  TStringList Lines;
  AddZAOFileHeader(Lines, Format);
  Lines.Add("[ DataSettings ]");
  Lines.Add(Entry(Width, "datatype", TokenCodeToString(Dialog.DataType)));
  if (Dialog.DataType == snNucleotide)
    Lines.Add(Entry(Width, "containsCodingNuc", Dialog.ContainsCodingNuc ? "True" : "False"));
  // Tree input has no sequences, so the symbols and site labels are left out for it.
  if (Dialog.DataType != snTree) {
    Lines.Add(Entry(Width, "MissingBaseSymbol", Dialog.MissingBaseSymbol));
    Lines.Add(Entry(Width, "IdenticalBaseSymbol", Dialog.IdenticalBaseSymbol));
    Lines.Add(Entry(Width, "GapSymbol", Dialog.GapSymbol));
    Lines.Add(Entry(Width, "Labelled Sites", Dialog.LabelledSites));
    Lines.Add(Entry(Width, "Labels to Include", Trim(Dialog.LabelsToInclude)));
  }
  Lines.Add("[ ProcessTypes ]");
  for (int32_t i = 0; i < Pack.Count(); ++i)
    Lines.Add(Entry(Width, ProcessTypeName(Pack.ProcessType[static_cast<size_t>(i)]), "true"));
  Lines.Add("[ AnalysisSettings ]");
  Lines.Add(Entry(Width, "Analysis", OperationTypeString(Dialog.Kind)));
  for (const TAnalysisSetting* Row : Dialog.CurrentEnabledOptions) {
    if (!Row || !Row->GetIsVisible()) continue;
    const std::string& Name = Row->GetName();
    // These rows are written elsewhere: the analysis just above, the other two after the loop.
    // Without the skip their names would appear twice.
    if (Name == "Maximum Execution Time" || Name == "Genetic Code Table" || Name == "Analysis") continue;
    if (Name == "Select Codon Positions") {
      // With all four chosen the value reads "1st, 2nd, 3rd, Non-Coding"; with none it is empty.
      std::string Positions;
      if (Dialog.IncludeCodonPos.Contains(zov1stSite)) Positions += "1st, ";
      if (Dialog.IncludeCodonPos.Contains(zov2ndSite)) Positions += "2nd, ";
      if (Dialog.IncludeCodonPos.Contains(zov3rdSite)) Positions += "3rd, ";
      if (Dialog.IncludeCodonPos.Contains(zovNoncoding)) Positions += "Non-Coding";
      Lines.Add(Entry(Width, Name, Positions));
    } else if ((Name == "Subsamples" && Dialog.AdaptiveNumSamples) ||
               (Name == "Replicates/subsample" && Dialog.AdaptiveNumReplicates) ||
               (Name == "Subsample size (%)" && Dialog.AdaptivePercentSites)) {
      // The word takes the place of the row's own number, which does not apply while the size is
      // chosen adaptively.
      Lines.Add(Entry(Width, Name, "Adaptive"));
    } else if (Name == "Number of Threads") {
      int32_t Threads = 0;
      // The row can hold a sentence instead of a number; one thread is written then, so that the
      // file carries a usable count.
      Lines.Add(TryStrToInt(Row->GetStringValue(), Threads) ? Row->ZaoString(Format) : Entry(Width, Name, "1"));
    } else {
      Lines.Add(Row->ZaoString(Format));
    }
  }
  // Searched among all current options, not just the enabled ones, so the genetic code is written
  // even when its row is disabled. The table and the chosen code's name go out together, once.
  for (const TAnalysisSetting* Row : Dialog.CurrentOptions) {
    if (Row && Row->GetName() == "Genetic Code Table") {
      Lines.Add(Entry(Width, "Genetic Code Table", Row->GetStringValue()));
      Lines.Add(Entry(Width, "Genetic Code", Dialog.SelectedGeneticCode));
      break;
    }
  }
  Lines.Add(Entry(Width, "Has Time Limit", Dialog.HasTimeLimit ? "True" : "False"));
  // Without a limit the hours are written as -1, whatever text the dialog still holds.
  Lines.Add(Entry(Width, "Maximum Execution Time", Dialog.HasTimeLimit ? Trim(Dialog.MaxExecutionTimeText) : "-1"));
  return Lines;
}

TStringList TProcessPack::ToStringList() const {
  TStringList Lines;
  Lines.Add("[ ZOVAinfo ]");
  Lines.Add("ver=0");
  Lines.Add("[ DataSettings ]");
  // The data type comes from the host's present data, as the pack does not supply it here. The
  // three symbols below are fixed in this writer, unlike in the dialog's.
  const TSnTokenCode DataType = AnalysisHost().GetDataType();
  Lines.Add("datatype=" + TokenCodeToString(DataType));
  if (DataType == snNucleotide) Lines.Add(std::string("containsCodingNuc=") + (ContainsCodingNuc ? "True" : "False"));
  Lines.Add("missingBaseSymbol=?");
  Lines.Add("identicalBaseSymbol=.");
  Lines.Add("gapSymbol=-");
  Lines.Add("[ ProcessTypes ]");
  for (int32_t i = 0; i < Count(); ++i) Lines.Add(ProcessTypeName(ProcessType[static_cast<size_t>(i)]) + "=true");
  Lines.Add("[ AnalysisSettings ]");
  for (int32_t i = 0; i < Settings.Count(); ++i) {
    const std::string Name = Settings.Names(i);
    // Lines with a blank name cannot be read back as settings, and "Alignment Info" is kept out of
    // the file on purpose of this test; both are matched after trimming.
    if (Trim(Name).empty() || Trim(Name) == "Alignment Info") continue;
    Lines.Add(Name + "=" + Settings.ValueFromIndex(i));
  }
  return Lines;
}

void TProcessPack::SaveToFile(const std::string& FileName) const { ToStringList().SaveToFile(FileName); }

// ---- Reader ----

namespace {

struct TZaoEntry {
  std::string Name;
  std::string Value;
};

// The entries of a section in file order, comments left out; empty when the
// section is missing.
std::vector<TZaoEntry> SectionEntries(const TZovaIniFile& Ini, const std::string& Section) {
  std::vector<TZaoEntry> Entries;
  const TZovaIniFileSection* s = Ini.Sections().SectionByName(Section, false);
  // A missing section and one holding nothing but comments look the same to the callers: no
  // entries.
  if (!s) return Entries;
  for (int32_t i = 0; i < s->KeyList().Count(); ++i) {
    const TZovaIniFileKey* k = s->KeyList().GetItem(i);
    if (k && !k->IsComment()) Entries.push_back({k->Ident, k->Value});
  }
  return Entries;
}

// Sets Name=Value in Settings: a name already there (any case) takes the
// value, also an empty one; else the line is added.
void SetSetting(TStringList& Settings, const std::string& Name, const std::string& Value) {
  // The line keeps its place but takes the new spelling of the name: "gapSymbol=-" followed by
  // "GapSymbol=." leaves "GapSymbol=." at the same index.
  for (int32_t i = 0; i < Settings.Count(); ++i) {
    if (SameText(Settings.Names(i), Name)) {
      Settings.Put(i, Name + "=" + Value);
      return;
    }
  }
  Settings.Add(Name + "=" + Value);
}

// The settings a pack takes from a file: analysis settings, then data
// settings, which win over analysis settings of the same name.
void SetSettings(const std::vector<TZaoEntry>& Analysis, const std::vector<TZaoEntry>& Data, TStringList& Settings) {
  for (const TZaoEntry& e : Analysis) SetSetting(Settings, e.Name, e.Value);
  for (const TZaoEntry& e : Data) SetSetting(Settings, e.Name, e.Value);
}

// Each check that throws stands before the first change to Pack, so a refused source leaves it as
// it was; new checks belong above that point. Source is the end of the error messages. The result
// is true whenever the function returns.
bool ParseIni(const TZovaIniFile& Ini, TProcessPack& Pack, bool& ContainsCodingNuc, const std::string& Source) {
  // ZOVAinfo carries only the writer's build; nothing in it is checked.
  std::vector<TProcessType> Types;
  const std::vector<TZaoEntry> TypeEntries = SectionEntries(Ini, "ProcessTypes");
  if (TypeEntries.empty())
    throw EZovaError("Could not find the entry [ProcessTypes] in the ZOVA Analysis Options " + Source);
  for (const TZaoEntry& e : TypeEntries) {
    // Only "false" switches a type off; another value, even an empty one, counts as on.
    if (SameText(e.Value, "false")) continue;
    TProcessType t;
    if (!TryProcessTypeFromName(e.Name, t, true))
      throw EZovaError("Unknown process type \"" + e.Name + "\" in the ZOVA Analysis Options " + Source);
    Types.push_back(t);
  }
  // Counted before the types are added and without looking for repeats, so a type named twice, or
  // one the pack already holds, counts again.
  if (Pack.NumProcessTypes + static_cast<int32_t>(Types.size()) > TProcessPack::MaxProcessTypes)
    throw EZovaError(fmt::format("The ZOVA Analysis Options {} name {} process types; an analysis takes at most {}",
                                 Source, Pack.NumProcessTypes + static_cast<int32_t>(Types.size()),
                                 TProcessPack::MaxProcessTypes));
  // The new types are not in the pack yet, so both places have to be searched.
  const auto Holds = [&](TProcessType t) {
    return Pack.HasProcessType(t) || std::find(Types.begin(), Types.end(), t) != Types.end();
  };
  const std::vector<TZaoEntry> Analysis = SectionEntries(Ini, "AnalysisSettings");
  // These two process types can do without analysis settings. Data settings are required for every
  // source.
  if (Analysis.empty() && !Holds(ppVelocronBLens) && !Holds(ppRatelinkBlens))
    throw EZovaError("Could not find the entry [AnalysisSettings] in the ZOVA Analysis Options " + Source);
  const std::vector<TZaoEntry> Data = SectionEntries(Ini, "DataSettings");
  if (Data.empty()) throw EZovaError("Could not find entry [DataSettings] in the ZOVA Analysis Options " + Source);

  // Everything is known to be usable: change the pack.
  for (TProcessType t : Types) Pack.AddProcessType(t);
  SetSettings(Analysis, Data, Pack.Settings);
  // Looked up in the merged settings, so an entry the pack held before still counts if this source
  // has none. With no entry, or a value other than "True", the result is false.
  ContainsCodingNuc = false;
  for (int32_t i = 0; i < Pack.Settings.Count(); ++i)
    if (SameText(Pack.Settings.Names(i), "containsCodingNuc"))
      ContainsCodingNuc = SameText(Pack.Settings.ValueFromIndex(i), "True");
  return true;
}

std::string UnableToOpen(const std::string& FileName) {
  return "Unable to open the specified zao file (" + FileName + ")";
}

std::unique_ptr<TZovaIniFile> OpenZao(const std::string& FileName, std::ifstream& In) {
  std::error_code Ignored;
  // Checked before opening, because on some systems a directory opens as a stream without an
  // error. The error_code form keeps the check itself from throwing, so the caller gets
  // EFileError.
  if (!std::filesystem::is_regular_file(FileName, Ignored)) throw EFileError(UnableToOpen(FileName));
  In.open(FileName, std::ios::binary);
  if (!In) throw EFileError(UnableToOpen(FileName));
  // The stream belongs to the caller, who declares it before the returned object so that it is
  // destroyed after it.
  return std::make_unique<TZovaIniFile>(In, false);
}

}  // namespace

bool ParseAnalysisPreferencesStrings(const TStringList& Strings, TProcessPack& Pack, bool& ContainsCodingNuc) {
  const std::string Text = Strings.Text();
  // Blank text gets its own message here instead of the one about a missing ProcessTypes section.
  if (Trim(Text).empty()) throw EZovaError("analysis settings strings are empty");
  std::istringstream In(Text);
  TZovaIniFile Ini(In, false);
  return ParseIni(Ini, Pack, ContainsCodingNuc, "strings");
}

TStringList ZaoSettingsOf(const TStringList& Strings) {
  std::istringstream In(Strings.Text());
  TZovaIniFile Ini(In, false);
  TStringList Settings;
  // Uses the same merge as ParseIni but none of its checks: missing sections just add nothing.
  SetSettings(SectionEntries(Ini, "AnalysisSettings"), SectionEntries(Ini, "DataSettings"), Settings);
  return Settings;
}

bool ParseAnalysisPreferencesFile(const std::string& FileName, TProcessPack& Pack, bool& ContainsCodingNuc) {
  std::ifstream In;
  auto Ini = OpenZao(FileName, In);
  return ParseIni(*Ini, Pack, ContainsCodingNuc, "(.zao) file provided");
}

TStringList ParseSectionFromAnalyisPreferencesFile(const std::string& FileName, const std::string& Section) {
  std::ifstream In;
  auto Ini = OpenZao(FileName, In);
  const std::vector<TZaoEntry> Entries = SectionEntries(*Ini, Section);
  // A section that is missing and one without entries raise the same error.
  if (Entries.empty())
    throw EZovaError(
        fmt::format("Could not find the entry {} in the ZOVA Analysis Options (.zao) file provided", Section));
  TStringList Lines;
  // Names repeated in the section are merged, and the last value stays.
  for (const TZaoEntry& e : Entries) SetSetting(Lines, e.Name, e.Value);
  return Lines;
}

// Expects two characters of major version, then up to six of build number: "12123456-x86_64-linux"
// gives 12, 123456, "x86_64" and "Linux". A shorter build followed by more text fails, as
// "121234-x86_64" yields "1234-x". When the build fails, Major may already be set, while the
// architecture and system are untouched.
bool ParseVersionInfo(const std::string& Version, int32_t& Major, int32_t& Build, std::string& Architecture,
                      std::string& OperatingSystem, std::string& ErrorMsg) {
  const std::string Text = Trim(Version);
  const std::string MajorText = Text.substr(0, 2);
  if (!TryStrToInt(MajorText, Major)) {
    ErrorMsg = fmt::format("could not parse major version from first 2 characters ({})", MajorText);
    return false;
  }
  // The length test matters because substr throws when its start lies past the end of the text.
  const std::string BuildText = Text.size() > 2 ? Text.substr(2, 6) : std::string();
  if (!TryStrToInt(BuildText, Build)) {
    ErrorMsg = fmt::format("could not parse build number from {}", BuildText);
    return false;
  }
  const std::string Lower = LowerCase(Text);
  if (Lower.find("-x86_64") != std::string::npos)
    Architecture = "x86_64";
  else if (Lower.find("i386") != std::string::npos)
    Architecture = "i386";
  else if (Lower.find("arm64") != std::string::npos)
    Architecture = "arm64";
  else
    Architecture = "unknown";
  // The full word "windows" is searched, so "darwin", which contains "win", still reaches the
  // macOS branch. An unknown system or architecture is no failure.
  if (Lower.find("windows") != std::string::npos)
    OperatingSystem = "MS Windows";
  else if (Lower.find("linux") != std::string::npos)
    OperatingSystem = "Linux";
  else if (Lower.find("macos") != std::string::npos || Lower.find("darwin") != std::string::npos)
    OperatingSystem = "macOS";
  else
    OperatingSystem = "unknown";
  return true;
}

}  // namespace zova
