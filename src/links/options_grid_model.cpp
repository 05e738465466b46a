/*
 * Turns a JSON definition of option rows into setting objects and answers the grid's questions
 * about them by row and column. Loading fills FSettings, the owning list in file order, and
 * UpdateVisibleSettings derives FVisible from it, raw pointers to the rows shown now, so the two
 * must change together. Cell, EditorFor and the click and file methods reach a setting through
 * SettingAtRow and see shown rows only, while the methods that build arguments, JSON and zao lines
 * walk FSettings and include hidden rows. Edits go straight into the setting objects, so the
 * results need no separate commit step.
 */
#include "links/options_grid_model.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "analysis/analysis_kinds_text.h"
#include "analysis/process_pack.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/export_kinds.h"
#include "common/genetic_codes.h"
#include "common/json_errors.h"
#include "common/string_utils.h"

namespace zova {

namespace {

using TJson = nlohmann::ordered_json;

// Rows are looked up by key, FSettings-0 up to FSettings-(Count - 1), so the numbers set their
// order, not their place in the document. With Count 3 a missing FSettings-1 raises, while an
// FSettings-3 is ignored. Count 0 is valid and gives an empty list.
TSettingsList ParseRows(const std::string& Text) {
  TJson doc;
  try {
    doc = TJson::parse(Text);
  } catch (const nlohmann::json::exception&) {
    throw EZovaError("Failed to parse JSON file");
  }
  if (!doc.is_object()) throw EZovaError("Failed to parse JSON file");
  auto count = doc.find("Count");
  // The type test must come first: get<int64_t> would throw the library's own exception on a
  // string and would cut 2.5 down to 2. Both 0 and 100000 are still accepted.
  if (count == doc.end() || !count->is_number_integer() || count->get<int64_t>() < 0 ||
      count->get<int64_t>() > 100000)
    throw EZovaError("failed to parse JSON settings");
  TSettingsList rows;
  const int64_t n = count->get<int64_t>();
  for (int64_t i = 0; i < n; ++i) {
    auto it = doc.find("FSettings-" + std::to_string(i));
    if (it == doc.end() || !it->is_object()) throw EZovaError("failed to parse JSON settings");
    std::unique_ptr<TAnalysisSetting> s = GetSettingFromJSON(it->dump());
    if (!s) throw EZovaError("Failed to load analysis setting from JSON");
    rows.push_back(std::move(s));
  }
  return rows;
}

// The value part of a pick list's long entry at its index.
std::string LongValue(const TAnalysisSetting& S) {
  // The cast gives null for other kinds of setting, which fall through to their plain string value
  // at the end.
  if (const auto* p = dynamic_cast<const TPickListAnalysisSetting*>(&S)) {
    const std::string value = p->GetLongCmdValue();
    // The aligners' genetic code has no command entries: its item is the
    // value the Alignment Explorer reads (and removes before MUSCLE runs).
    if (value.empty() && p->GetIsApplicable() && p->GetLongCmdFlag() == "Genetic Code Table") return p->GetStringValue();
    return value;
  }
  return S.GetStringValue();
}

// The trim only decides whether there is anything to write; the value itself goes out with its
// spaces. A blank value drops the whole line, so no "name=" without a value is produced.
void AddLine(TStringList& List, const std::string& Name, const std::string& Value) {
  if (!Trim(Value).empty()) List.Add(Name + "=" + Value);
}

bool IsPick(const TAnalysisSetting& S) {
  return S.GetSettingType() == stPicklist || S.GetSettingType() == stMultiPickList;
}

}  // namespace

bool IsSectionHeader(const TAnalysisSetting& S) {
  // The type test guards the static_cast, which is valid only for a string setting; the short
  // circuit keeps other kinds from reaching it.
  return S.GetSettingType() == stString &&
         static_cast<const TStringAnalysisSetting&>(S).StoredValueString() == SectionHeaderValue;
}

std::string GridValueText(const std::string& Value, bool UseNotSelected) {
  std::string text = (UseNotSelected && Value == NotApplicableStr) ? NotSelectedStr : Value;
  if (text.size() > 40) text = Mince(text, 40);
  return text;
}

// ---- Loading ----

bool TOptionsGridModel::LoadJSON(const std::string& FileName, TSnTokenCode DataType, std::string& Msg) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(FileName, ec)) {
    // Rows of an earlier definition must not stay on screen under the new data type, so a missing
    // file empties the grid just as an unreadable document does.
    ClearSettings();
    FDataType = DataType;
    Msg = std::string(MsgLoadJsonFailedPrefix) + "Missing JSON file: " + FileName;
    return false;
  }
  std::ifstream in(FileName, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return LoadJSONText(text.str(), DataType, Msg);
}

bool TOptionsGridModel::LoadJSONText(const std::string& Text, TSnTokenCode DataType, std::string& Msg) {
  // Set before parsing, so the new data type stays in place even when the load fails.
  FDataType = DataType;
  ClearSettings();
  try {
    TSettingsList rows = ParseRows(Text);
    for (auto& s : rows) {
      // Both file names go in before the host's callback runs, so the callback sees them and may
      // still replace them.
      if (s->GetLongCmdFlag() == "input.infile_") s->SetValueFromStr(InputFileName);
      if (s->GetLongCmdFlag() == "input.starting_tree_") s->SetValueFromStr(StartingTreeFileName);
    }
    // The host works on the local list. FSettings is still empty at this point, so GetSetting on
    // the model finds nothing from inside the callback.
    if (OnSettingsLoaded) OnSettingsLoaded(rows);
    FSettings = std::move(rows);
  } catch (const std::exception& e) {
    // Nothing half loaded: the grid is either the whole file or empty.
    ClearSettings();
    Msg = std::string(MsgLoadJsonFailedPrefix) + UserErrorText(e);
    return false;
  }
  // Computed after the callback, so rows the host added, removed or changed there are taken into
  // account here and in the visible list.
  FHasAdvanced = std::any_of(FSettings.begin(), FSettings.end(),
                             [](const auto& s) { return s->GetIsAdvancedSetting(); });
  UpdateVisibleSettings();
  return true;
}

// FVisible points into FSettings, so both are emptied together. FShowAdvanced is kept: a later
// load opens with the advanced rows shown or hidden as the user left them.
void TOptionsGridModel::ClearSettings() {
  FVisible.clear();
  FSettings.clear();
  FHasAdvanced = false;
}

// Hidden rows are searched too, and with duplicate names the first in file order wins. The model
// keeps ownership, so the pointer is invalid after the next load or clear.
TAnalysisSetting* TOptionsGridModel::GetSetting(const std::string& Name) const {
  for (const auto& s : FSettings)
    if (s->GetName() == Name) return s.get();
  return nullptr;
}

// ---- Rows ----

void TOptionsGridModel::UpdateVisibleSettings() {
  // Has to run after FSettings or FShowAdvanced changes. A setting whose own visibility is changed
  // later keeps its old place in the grid until the list is rebuilt.
  FVisible.clear();
  for (const auto& s : FSettings)
    if (s->GetIsVisible() && (!s->GetIsAdvancedSetting() || FShowAdvanced)) FVisible.push_back(s.get());
}

void TOptionsGridModel::ToggleAdvancedOptions(bool Show) {
  FShowAdvanced = Show;
  UpdateVisibleSettings();
}

// With 5 visible settings and an advanced one in the file this is 7: row 0 the header, rows 1 to 5
// the settings, row 6 the advanced switch. The last row exists even while the advanced settings
// are hidden, or they could not be brought back.
int32_t TOptionsGridModel::RowCount() const { return VisibleCount() + 1 + (FHasAdvanced ? 1 : 0); }

TAnalysisSetting* TOptionsGridModel::SettingAtRow(int32_t Row) const {
  // The header shifts the settings by one, so row 1 is FVisible[0]. Negative rows and rows past
  // the end give null as well, which callers use as their range check.
  if (Row < 1 || Row > VisibleCount()) return nullptr;
  return FVisible[static_cast<size_t>(Row - 1)];
}

// ---- Cells ----

TGridColor TOptionsGridModel::GetCellColor(int32_t Row) const {
  if (IsShowAdvancedRow(Row)) return MyDefaultBgColor;
  const TAnalysisSetting* s = SettingAtRow(Row);
  if (!s) return MyDefaultBgColor;
  // Tested before read-only, so a read-only section header still gets the highlight.
  if (IsSectionHeader(*s)) return MyHighlightBgColor;
  if (s->GetIsReadOnly()) return MyDefaultBgColor;
  return MyEditableCellColor;
}

TGridCell TOptionsGridModel::Cell(int32_t Row, int32_t Col) const {
  TGridCell c;
  if (Row == 0) {
    c.Background = GridHeaderColor;
    c.Centred = true;
    c.Text = Col == 0 ? "Option" : Col == 2 ? "Setting" : "";
    return c;
  }
  if (IsShowAdvancedRow(Row)) {
    c.Background = GetCellColor(Row);
    if (Col == 0) {
      c.Text = ShowAdvancedCaption;
      c.TextColor = {0, 0, 255};
      c.RightAligned = true;
    } else if (Col == 1) {
      c.Mark = FShowAdvanced ? gmChecked : gmEmpty;
    }
    return c;
  }
  const TAnalysisSetting* s = SettingAtRow(Row);
  // A row beyond the grid yields a blank cell with the default colours.
  if (!s) return c;
  const bool header = IsSectionHeader(*s);
  const std::string value = GridValueText(s->GetStringValue(), FUseNotSelected);
  if (Col == 0) {
    // Compares the shown value, not the name: a row whose value is "Analysis" is styled like a
    // section title, though its background still comes from GetCellColor.
    if (value == "Analysis" || header) {
      c.TextColor = MyActiveColor;
      c.Bold = true;
      c.Background = GetCellColor(Row);
    } else {
      c.Background = MyDefaultBgColor;
    }
    c.Italic = s->GetIsAdvancedSetting() || s->GetIndentLevel() == 2;
    // The text is right-aligned, so the two trailing spaces keep the name off the cell's right
    // edge.
    c.Text = (header ? UpperCase(s->GetDisplayName()) : s->GetDisplayName()) + "  ";
    c.RightAligned = true;
    return c;
  }
  c.Background = GetCellColor(Row);
  // A row that does not apply is greyed, an applicable one is italic. This covers columns 1 to 3,
  // since the name column has returned above.
  if (!s->GetIsApplicable())
    c.TextColor = MyNotApplicableColor;
  else
    c.Italic = true;
  // A header's value is only its marker of equals signs, so it is left out of the cell.
  if (Col == 2 && !header) c.Text = value;
  // Top-level rows (indent 0) get no mark. From indent 1 on, a mandatory setting shows the arrow
  // and an optional one shows a box with its check state.
  if (Col == 1 && s->GetIndentLevel() >= 1)
    c.Mark = !s->GetIsOptional() ? gmArrow : s->GetIsChecked() ? gmChecked : gmEmpty;
  return c;
}

std::string TOptionsGridModel::CellHint(int32_t Row) const {
  const TAnalysisSetting* s = SettingAtRow(Row);
  return s ? s->GetHint() : std::string();
}

TGridEditor TOptionsGridModel::EditorFor(int32_t Row, int32_t Col) const {
  if (Col != 2) return TGridEditor::None;
  const TAnalysisSetting* s = SettingAtRow(Row);
  // An optional setting must be checked before its value can be edited.
  if (!s || s->GetIsReadOnly() || (s->GetIsOptional() && !s->GetIsChecked()) || IsSectionHeader(*s))
    return TGridEditor::None;
  switch (s->GetSettingType()) {
    case stInteger:
      return TGridEditor::Integer;
    case stFloat:
      return TGridEditor::Float;
    case stString:
      return (s->GetName() == "Partition File" || s->GetName() == "Cluster File") ? TGridEditor::FileName
                                                                                   : TGridEditor::Text;
    case stPicklist:
      return TGridEditor::PickList;
    case stMultiPickList:
      return TGridEditor::MultiPickList;
    default:
      return TGridEditor::None;
  }
}

// The button and the position matter only on the advanced row; on a setting row a click with
// either button anywhere in the column toggles the check.
bool TOptionsGridModel::ClickMarkColumn(int32_t Row, bool LeftButton, bool NearRightEdge) {
  if (IsShowAdvancedRow(Row)) {
    if (!LeftButton || !NearRightEdge) return false;
    // This rebuilds FVisible, so row numbers the caller took before the click may now mean other
    // settings.
    ToggleAdvancedOptions(!FShowAdvanced);
    return true;
  }
  TAnalysisSetting* s = SettingAtRow(Row);
  if (!s || !s->GetIsOptional()) return false;
  s->SetIsChecked(!s->GetIsChecked());
  return true;
}

bool TOptionsGridModel::AcceptFileName(int32_t Row, const std::string& FileName, std::string& Msg) {
  TAnalysisSetting* s = SettingAtRow(Row);
  std::error_code ec;
  if (!s || !std::filesystem::is_regular_file(FileName, ec)) {
    Msg = MsgInputFileNotFound;
    return false;
  }
  // Becoming read-only has wider effects: EditorFor then offers no editor for the row, and
  // GetCmdArgs and GetHumanReadableArgs skip it. GetShortCmdArgs still passes the file on.
  s->SetValueFromStr(FileName);
  s->SetIsApplicable(true);
  s->SetIsReadOnly(true);
  return true;
}

// ---- Results ----

void TOptionsGridModel::GetCmdArgs(TStringList& List) const {
  for (const auto& sp : FSettings) {
    const TAnalysisSetting& s = *sp;
    if (!s.GetIsApplicable() || s.GetIsReadOnly()) continue;
    // Multiple pick lists go out under their short flag even here; the other kinds use the long
    // one.
    if (s.GetSettingType() == stMultiPickList)
      AddLine(List, s.GetShortCmdFlag(), LongValue(s));
    else if (s.GetSettingType() == stPicklist)
      AddLine(List, s.GetLongCmdFlag(), LongValue(s));
    else
      AddLine(List, s.GetLongCmdFlag(), s.GetStringValue());
  }
}

void TOptionsGridModel::GetShortCmdArgs(TStringList& List) const {
  for (const auto& sp : FSettings) {
    const TAnalysisSetting& s = *sp;
    // Read-only rows are kept, unlike in GetCmdArgs, so a file taken by AcceptFileName reaches the
    // program. Section headers have to be excluded by name of their marker value.
    if (!s.GetIsApplicable() || IsSectionHeader(s)) continue;
    AddLine(List, s.GetShortCmdFlag(), IsPick(s) ? LongValue(s) : s.GetStringValue());
  }
}

void TOptionsGridModel::GetHumanReadableArgs(TStringList& List) const {
  for (const auto& sp : FSettings) {
    const TAnalysisSetting& s = *sp;
    if (!s.GetIsApplicable() || s.GetIsReadOnly()) continue;
    AddLine(List, Trim(s.GetDisplayName()), s.GetStringValue());
  }
}

// Without a callback the settings are accepted and Msg is left untouched. The callback sees the
// short-flag lines, so blank and inapplicable settings are absent from what it checks.
bool TOptionsGridModel::ValidateSettings(std::string& Msg) const {
  if (!OnValidateSettings) return true;
  TStringList args;
  GetShortCmdArgs(args);
  return OnValidateSettings(args, Msg);
}

nlohmann::ordered_json TOptionsGridModel::GetJSON() const {
  TJson doc;
  doc["Count"] = FSettings.size();
  // Uses the same keys ParseRows looks up: two rows give Count 2, FSettings-0 and FSettings-1,
  // hidden rows included.
  for (size_t i = 0; i < FSettings.size(); ++i) doc["FSettings-" + std::to_string(i)] = FSettings[i]->GetJSON();
  return doc;
}

// "Genetic Code" takes precedence over "Genetic Code Table". No such row gives an empty string, an
// inapplicable one the not-applicable text; otherwise a name unknown to the default resolver
// raises.
std::string TOptionsGridModel::SelectedGeneticCode() const {
  const TAnalysisSetting* s = GetSetting("Genetic Code");
  if (!s) s = GetSetting("Genetic Code Table");
  if (!s) return {};
  if (!s->GetIsApplicable()) return NotApplicableStr;
  return GeneticCodeResolver ? GeneticCodeResolver(s->GetStringValue()) : IQTreeGeneticCodeTable(s->GetStringValue());
}

bool TOptionsGridModel::GetZaoStrings(TStringList& List, const TProcessPack& Pack) const {
  int32_t n = LengthOfLongestNameString(FSettings);
  n = std::max(n, 1);
  // The doubled braces survive this first pass: n = 12 gives "{:<12} = {:<12}", which pads both
  // columns. The minimum of 1 matters because fmt reads a 0 in that place as the zero-padding
  // flag, not as a width.
  const std::string format = fmt::format("{{:<{0}}} = {{:<{0}}}", n);
  auto line = [&](const std::string& k, const std::string& v) { List.Add(fmt::format(fmt::runtime(format), k, v)); };
  List.Clear();
  AddZAOFileHeader(List, format);
  List.Add("[ DataSettings ]");
  // Coding data are written as snNucleotide with containsCodingNuc True, plain nucleotides with
  // False. Other data types get no such line.
  const bool coding = FDataType == snCoding || FDataType == snCodingDna;
  line("datatype", coding ? std::string("snNucleotide") : TokenCodeToString(FDataType));
  if (FDataType == snNucleotide || coding) line("containsCodingNuc", coding ? "True" : "False");
  line("missingBaseSymbol", "?");
  line("identicalBaseSymbol", ".");
  line("gapSymbol", "-");
  List.Add("[ ProcessTypes ]");
  for (int32_t i = 0; i < Pack.Count(); ++i) line(ProcessTypeName(Pack.ProcessType[static_cast<size_t>(i)]), "true");
  List.Add("[ AnalysisSettings ]");
  for (const auto& s : FSettings) line(s->GetName(), s->GetStringValue());
  // The line depends on a "Genetic Code" row; a file with only "Genetic Code Table" gets none. An
  // unknown code raises here, when List already holds the lines above.
  if (HasSetting("Genetic Code")) line("GeneticCodeTable", SelectedGeneticCode());
  return true;
}

// ---- Genetic codes by IQ-TREE's names ----

std::string IQTreeGeneticCodeTable(const std::string& Name) {
  struct TCode {
    const char* IQTreeName;
    const char* TableName;
  };
  static const TCode codes[] = {
      {"The Standard Code", "Standard"},
      {"The Vertebrate Mitochondrial Code", "Vertebrate_Mitochondrial"},
      {"The Yeast Mitochondrial Code", "Yeast_Mitochondrial"},
      {"The Mold/Protozoan/Coelenterate Mitochondrial Code and the Mycoplasma/Spiroplasma Code", "Mold_Mitochondrial"},
      {"The Invertebrate Mitochondrial Code", "Invertebrate_Mitochondrial"},
      {"The Ciliate/Dasycladacean/Hexamita Nuclear Code", "Ciliate_Nuclear"},
      {"The Echinoderm and Flatworm Mitochondrial Code", "Echinoderm_Mitochondrial"},
      {"The Euplotid Nuclear Code", "Euplotid_Nuclear"},
      {"The Bacterial/Archaeal/Plant Plastid Code", "Bacterial"},
      {"The Alternative Yeast Nuclear Code", "Alternative_Yeast_Nuclear"},
      {"The Ascidian Mitochondrial Code", "Ascidian_Mitochondrial"},
      {"The Alternative Flatworm Mitochondrial Code", "Alternative_Flatworm_Mitochondrial"},
      {"Chlorophycean Mitochondrial Code", "Chlorophycean_Mitochondrial"},
      {"Trematode Mitochondrial Code", "Trematode_Mitochondrial"},
      {"Scenedesmus obliquus Mitochondrial Code", "Scenedesmus_obliquus_Mitochondrial"},
      {"Thraustochytrium Mitochondrial Code", "Thraustochytrium_Mitochondrial"},
      {"Pterobranchia Mitochondrial Code", "Pterobranchia_Mitochondrial"},
      {"Candidate Division SR1 and Gracilibacteria Code", "Candidate_Division_SR1"},
  };
  const std::string wanted = Trim(Name);
  for (const TCode& c : codes) {
    // This first comparison is exact, including case. " The Standard Code " is trimmed, matches
    // the first entry and returns the built-in table called "Standard".
    if (wanted != c.IQTreeName) continue;
    for (int32_t i = 0; i < GetNoOfDefaultCodeTables(); ++i)
      if (SameText(GetDefaultCodeTableName(i), c.TableName)) return GetDefaultCodeTable(i);
  }
  // Other programs' files name the tables as the code-table list does.
  std::string underscored = wanted;
  // "Vertebrate Mitochondrial" becomes "Vertebrate_Mitochondrial" and so finds the built-in table
  // directly. An entry above whose table is not in the built-in list also ends up here.
  std::replace(underscored.begin(), underscored.end(), ' ', '_');
  for (int32_t i = 0; i < GetNoOfDefaultCodeTables(); ++i)
    if (!underscored.empty() && SameText(GetDefaultCodeTableName(i), underscored)) return GetDefaultCodeTable(i);
  throw EZovaError("Code Table : " + Name + " was not found.");
}

}  // namespace zova
