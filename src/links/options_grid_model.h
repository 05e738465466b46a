#pragma once
// The rules of the options grid of outside programs, without the widget:
// loading the option rows of a definition file, which rows are shown, what
// each cell shows and how it is coloured, which editor a cell opens, and the
// rows turned into program arguments (local short flags, remote-job or
// MUSCLE long flags), human-readable lines, JSON and analysis-options (zao)
// lines. The grid window (links/ui) draws and edits through this model.
//
// Grid rows: 0 the header, 1..n the visible settings, and when any setting
// is advanced one last "Show Advanced Settings " row. Columns: 0 the name,
// 1 the check mark, 2 the value, 3 a spacer.

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "analysis/analysis_settings.h"
#include "common/string_list.h"
#include "common/token_codes.h"

namespace zova {

class TProcessPack;

inline constexpr char SectionHeaderValue[] = "====================";
inline constexpr char ShowAdvancedCaption[] = "Show Advanced Settings ";
inline constexpr char NotSelectedStr[] = "Not Selected";
inline constexpr char MsgLoadJsonFailedPrefix[] = "Oh no! Loading settings from JSON failed with the following message: ";
inline constexpr char MsgInputFileNotFound[] = "The specified input file was not found";

using TSettingsList = std::vector<std::unique_ptr<TAnalysisSetting>>;
// The settings have been loaded; the host may adjust rows here (a raise fails the load).
using TAppSettingsLoadedProc = std::function<void(TSettingsList& Settings)>;
// Checks the short-flag arguments; false with Msg set refuses them.
using TValidateSettingsFunc = std::function<bool(const TStringList& Args, std::string& Msg)>;

struct TGridColor {
  uint8_t R, G, B;
  bool operator==(const TGridColor&) const = default;
};
inline constexpr TGridColor MyDefaultBgColor{248, 248, 247};
inline constexpr TGridColor MyActiveColor{31, 157, 156};
inline constexpr TGridColor MyHighlightBgColor{231, 231, 231};
inline constexpr TGridColor MyNotApplicableColor{192, 192, 192};
inline constexpr TGridColor MyEditableCellColor{255, 255, 255};
inline constexpr TGridColor GridHeaderColor{170, 170, 170};
inline constexpr TGridColor GridLineColor{197, 197, 197};

enum class TGridEditor : uint8_t { None, Integer, Float, Text, FileName, PickList, MultiPickList };
// Column 1 pictures: 0 empty box, 1 checked box, 3 arrow; -1 none.
enum TGridMark : int8_t { gmNone = -1, gmEmpty = 0, gmChecked = 1, gmArrow = 3 };

// How one cell looks.
struct TGridCell {
  std::string Text;
  TGridColor Background = MyDefaultBgColor;
  TGridColor TextColor{0, 0, 0};
  bool Bold = false;
  bool Italic = false;
  bool RightAligned = false;
  bool Centred = false;
  TGridMark Mark = gmNone;
};

// A section header row: its value is twenty equals signs.
bool IsSectionHeader(const TAnalysisSetting& S);
// The value text shortened to 40 characters with "..." when longer.
std::string GridValueText(const std::string& Value, bool UseNotSelected);

class TOptionsGridModel {
 public:
  // Filled into the rows whose long flags are "input.infile_" and
  // "input.starting_tree_" on loading.
  std::string InputFileName;
  std::string StartingTreeFileName;
  TAppSettingsLoadedProc OnSettingsLoaded;
  TValidateSettingsFunc OnValidateSettings;

  // Loads the rows of a definition file. All or nothing: on failure the
  // model keeps no rows and Msg is the message shown to the user.
  bool LoadJSON(const std::string& FileName, TSnTokenCode DataType, std::string& Msg);
  // The same from a document's text (the file name is only for messages).
  bool LoadJSONText(const std::string& Text, TSnTokenCode DataType, std::string& Msg);
  void ClearSettings();
  void SetDataType(TSnTokenCode Value) { FDataType = Value; }
  TSnTokenCode DataType() const { return FDataType; }

  const TSettingsList& Settings() const { return FSettings; }
  bool HasSetting(const std::string& Name) const { return GetSetting(Name) != nullptr; }
  TAnalysisSetting* GetSetting(const std::string& Name) const;

  // ---- Rows ----
  bool HasAdvancedSettings() const { return FHasAdvanced; }
  bool ShowAdvanced() const { return FShowAdvanced; }
  void ToggleAdvancedOptions(bool Show);
  int32_t RowCount() const;
  bool IsShowAdvancedRow(int32_t Row) const { return FHasAdvanced && Row == RowCount() - 1; }
  // The setting of a grid row; null for the header and the advanced row.
  TAnalysisSetting* SettingAtRow(int32_t Row) const;
  int32_t VisibleCount() const { return static_cast<int32_t>(FVisible.size()); }
  void SetUseNotSelectedString(bool Value) { FUseNotSelected = Value; }
  bool UseNotSelectedString() const { return FUseNotSelected; }

  // ---- Cells ----
  TGridCell Cell(int32_t Row, int32_t Col) const;
  TGridColor GetCellColor(int32_t Row) const;
  std::string CellHint(int32_t Row) const;
  TGridEditor EditorFor(int32_t Row, int32_t Col) const;
  // A click in column 1: toggles an optional row's check, or the advanced
  // rows (NearRightEdge: the click was on the row's check mark). True when
  // anything changed.
  bool ClickMarkColumn(int32_t Row, bool LeftButton, bool NearRightEdge);
  // A file chosen in the file editor: an existing file becomes the read-only
  // value; false (with the not-found message) otherwise.
  bool AcceptFileName(int32_t Row, const std::string& FileName, std::string& Msg);

  // ---- Results ----
  void GetCmdArgs(TStringList& List) const;
  void GetShortCmdArgs(TStringList& List) const;
  void GetHumanReadableArgs(TStringList& List) const;
  bool ValidateSettings(std::string& Msg) const;
  nlohmann::ordered_json GetJSON() const;
  // Resolves "Genetic Code Table" values to 64-letter tables; the default
  // knows IQ-TREE's genetic-code names.
  std::function<std::string(const std::string& Name)> GeneticCodeResolver;
  std::string SelectedGeneticCode() const;
  bool GetZaoStrings(TStringList& List, const TProcessPack& Pack) const;

 private:
  void UpdateVisibleSettings();

  TSettingsList FSettings;
  std::vector<TAnalysisSetting*> FVisible;
  TSnTokenCode FDataType = snNoToken;
  bool FHasAdvanced = false;
  bool FShowAdvanced = false;
  bool FUseNotSelected = false;
};

// The 64-letter table of one of IQ-TREE's genetic-code names ("The Standard
// Code"); raises "Code Table : <name> was not found." for another name.
std::string IQTreeGeneticCodeTable(const std::string& Name);

}  // namespace zova
