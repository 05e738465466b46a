// Display settings as a flat JSON object and as a one-line JSON file, and
// the diagnostic dumps of nodes and fonts for developers.

#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>

#include "common/error_handling.h"
#include "common/errors.h"
#include "common/file_utils.h"
#include "common/number_format.h"
#include "common/private_files.h"
#include "common/string_utils.h"
#include "common/zova_switches.h"
#include "platform/dialogs.h"
#include "platform/replace_file.h"
#include "treedraw/tree_drawing.h"

namespace zova {

namespace {

// Serves only the diagnostic dumps. The JSON object stores real booleans, which
// SetSessionProperties tests for by type.
const char* SettingsBoolText(bool Value) { return Value ? "True" : "False"; }

// Applies Key when Obj holds it with the JSON type Check accepts.
template <class Check, class Apply>
void ApplyMember(const nlohmann::json& Obj, const char* Key, Check&& Is, Apply&& Set) {
  const auto it = Obj.find(Key);
  // A missing key or a value of the wrong type leaves the current setting as it was. With
  // "Radius": "12", the text fails the number check and Radius keeps its value.
  if (it == Obj.end() || !Is(*it)) return;
  Set(*it);
}

bool JsonIsNumber(const nlohmann::json& V) { return V.is_number(); }
bool JsonIsBool(const nlohmann::json& V) { return V.is_boolean(); }
bool JsonIsString(const nlohmann::json& V) { return V.is_string(); }

// Reads through double, so a fraction is cut towards zero (7.9 gives 7) and a value beyond the
// 32-bit range gives 0. The range must be tested before the cast, because casting an out-of-range
// double to int32_t is undefined. The negated form of the test also sends NaN to 0.
int32_t JsonToInt(const nlohmann::json& V) {
  const double d = V.get<double>();
  if (!(d > -2147483648.0 && d < 2147483648.0)) return 0;
  return static_cast<int32_t>(d);
}

// Adds or removes one style and leaves the others in the set alone, so the four font flags can be
// applied independently.
void SetFontStyle(TTreeFont& Font, TFontStyle Style, bool On) {
  if (On)
    Font.Style.Include(Style);
  else
    Font.Style.Exclude(Style);
}

}  // namespace

// Adds to Obj in place: a member with the same key is overwritten and others stay. Styles and
// positions go out as words, not enum numbers. Each key must be spelled as in
// SetSessionProperties, since a key not found there is skipped without any message.
void TTreeDrawing::GetSessionProperties(nlohmann::json& Obj) const {
  Obj["DivTimeDecimals"] = DivTimeDecimals;
  Obj["DataCoverageDecimals"] = FDataCoverageDecimals;
  Obj["ShowGeneDupMarkers"] = ShowGeneDupMarkers;
  Obj["ShowSpeciationMarkers"] = ShowSpeciationMarkers;
  Obj["Radius"] = Radius;
  Obj["StartAngle"] = StartAngle;
  Obj["CenterMargin"] = FDisplay.CenterMargin;
  Obj["TreeStyle"] = TreeStyleString(FTreeStyle);
  Obj["BranchStyle"] = BranchStyleString(FDisplay.BranchStyle);
  Obj["FillSubtreeDelta"] = FillSubtreeDelta;
  Obj["StatsPosition"] = BranchInfoPositionString(StatsPosition);
  Obj["TimesPosition"] = BranchInfoPositionString(TimesPosition);
  Obj["BLenPosition"] = BranchInfoPositionString(BLenPosition);
  Obj["BLenDecimals"] = BLenDecimals;
  Obj["ShowOTUName"] = GetShowOTUName();
  Obj["ShowSpeciesName"] = GetShowSpeciesName();
  Obj["ShowOTUMarker"] = GetShowOTUMarker();
  Obj["ShowStats"] = FDisplay.ShowStats;
  Obj["ShowStatsRange"] = FDisplay.ShowStatsRange;
  Obj["ShowDataCoverage"] = FDisplay.ShowDataCoverage;
  Obj["ShowDivergenceTimes"] = ShowDivergenceTimes;
  Obj["ShowNodeIds"] = FDisplay.ShowNodeIds;
  Obj["ShowBLen"] = GetShowBLen();
  Obj["ShowScale"] = ShowScale;
  Obj["ShowTimeScale"] = ShowTimeScale;
  Obj["ShowSamplingTimeScale"] = ShowSamplingTimeScale;
  Obj["ShowCharState"] = GetShowCharState();
  Obj["ShowCompressedClusterSize"] = ShowCompressedClusterSize;
  Obj["ShowHeightErrBar"] = ShowHeightErrBar;
  Obj["ShowTopologyOnly"] = GetTopologyOnly();
  Obj["HorzTaxonName"] = HorzTaxonName;
  Obj["AlignCaption"] = AlignCaption;
  // Only ControlFont is stored. On loading, its name is also copied to the node label and caption
  // fonts, while size and style go back to ControlFont alone.
  Obj["FontName"] = ControlFont.Name;
  Obj["FontSize"] = ControlFont.Size;
  Obj["FontBold"] = ControlFont.Style.Contains(fsBold);
  Obj["FontItalic"] = ControlFont.Style.Contains(fsItalic);
  Obj["FontUnderline"] = ControlFont.Style.Contains(fsUnderline);
  Obj["FontStrikeOut"] = ControlFont.Style.Contains(fsStrikeOut);
}

// Applies members in the order of the calls below, not in the order of the JSON text. Each one
// stands alone, so an object holding only "ShowScale" changes that setting and nothing else.
void TTreeDrawing::SetSessionProperties(const nlohmann::json& Obj) {
  if (!Obj.is_object()) return;
  // A number outside the 32-bit range is not skipped but arrives as 0: "Radius": 1e12 sets Radius
  // to 0.
  auto number = [&](const char* Key, auto Set) {
    ApplyMember(Obj, Key, JsonIsNumber, [&](auto& V) { Set(JsonToInt(V)); });
  };
  auto flag = [&](const char* Key, auto Set) {
    ApplyMember(Obj, Key, JsonIsBool, [&](auto& V) { Set(V.template get<bool>()); });
  };
  // A word that names no style is skipped; the members after it still apply.
  auto word = [&](const char* Key, auto Set) {
    ApplyMember(Obj, Key, JsonIsString, [&](auto& V) {
      // The text is converted before the setter or assignment runs, so a conversion that throws
      // leaves the old value in place. Exceptions other than EZovaError pass on to the caller.
      try {
        Set(V.template get<std::string>());
      } catch (const EZovaError&) {
      }
    });
  };
  number("DivTimeDecimals", [this](int32_t v) { DivTimeDecimals = v; });
  number("DataCoverageDecimals", [this](int32_t v) { FDataCoverageDecimals = v; });
  flag("ShowGeneDupMarkers", [this](bool v) { ShowGeneDupMarkers = v; });
  flag("ShowSpeciationMarkers", [this](bool v) { ShowSpeciationMarkers = v; });
  number("Radius", [this](int32_t v) { Radius = v; });
  number("StartAngle", [this](int32_t v) { StartAngle = v; });
  // Through the setter, so a value outside 20..80 is not taken.
  number("CenterMargin", [this](int32_t v) { SetCenterMargin(v); });
  word("TreeStyle", [this](const std::string& s) { SetTreeStyle(StringToTreeStyle(s)); });
  word("BranchStyle", [this](const std::string& s) { SetBranchStyle(StringToBranchStyle(s)); });
  flag("FillSubtreeDelta", [this](bool v) { FillSubtreeDelta = v; });
  word("StatsPosition", [this](const std::string& s) { StatsPosition = StringToBranchInfoPosition(s); });
  word("TimesPosition", [this](const std::string& s) { TimesPosition = StringToBranchInfoPosition(s); });
  word("BLenPosition", [this](const std::string& s) { BLenPosition = StringToBranchInfoPosition(s); });
  number("BLenDecimals", [this](int32_t v) { BLenDecimals = v; });
  flag("ShowOTUName", [this](bool v) { SetShowOTUName(v); });
  flag("ShowSpeciesName", [this](bool v) { SetShowSpeciesName(v); });
  flag("ShowOTUMarker", [this](bool v) { SetShowOTUMarker(v); });
  flag("ShowStats", [this](bool v) { SetShowStats(v); });
  flag("ShowStatsRange", [this](bool v) { SetShowStatsRange(v); });
  flag("ShowDataCoverage", [this](bool v) { SetShowDataCoverage(v); });
  flag("ShowDivergenceTimes", [this](bool v) { ShowDivergenceTimes = v; });
  flag("ShowNodeIds", [this](bool v) { SetShowNodeIds(v); });
  flag("ShowBLen", [this](bool v) { SetShowBLen(v); });
  flag("ShowScale", [this](bool v) { ShowScale = v; });
  flag("ShowTimeScale", [this](bool v) { ShowTimeScale = v; });
  flag("ShowSamplingTimeScale", [this](bool v) { ShowSamplingTimeScale = v; });
  flag("ShowCharState", [this](bool v) { SetShowCharState(v); });
  flag("ShowCompressedClusterSize", [this](bool v) { ShowCompressedClusterSize = v; });
  flag("ShowHeightErrBar", [this](bool v) { ShowHeightErrBar = v; });
  flag("ShowTopologyOnly", [this](bool v) { SetTopologyOnly(v); });
  flag("HorzTaxonName", [this](bool v) { HorzTaxonName = v; });
  flag("AlignCaption", [this](bool v) { AlignCaption = v; });
  // One name is spread over several fonts so that they change together. An empty name is assigned
  // like any other.
  ApplyMember(Obj, "FontName", JsonIsString, [this](auto& V) {
    const std::string name = V.template get<std::string>();
    ControlFont.Name = name;
    NodeLabelFont().Name = name;
    CaptionFont().Name = name;
    // Entry 0 can be indexed only when the list has one. Attributes after the first keep their own
    // font names.
    if (!AttribList.Empty()) {
      AttribList[0]->Font.Name = name;
      AttribList[0]->CaptionFont.Name = name;
    }
  });
  // The limit holds on both sides of zero, so a negative size within it is accepted too.
  number("FontSize", [this](int32_t v) {
    if (v >= -MaxTreeFontSize && v <= MaxTreeFontSize) ControlFont.Size = v;  // a damaged size is skipped
  });
  flag("FontBold", [this](bool v) { SetFontStyle(ControlFont, fsBold, v); });
  flag("FontItalic", [this](bool v) { SetFontStyle(ControlFont, fsItalic, v); });
  flag("FontUnderline", [this](bool v) { SetFontStyle(ControlFont, fsUnderline, v); });
  flag("FontStrikeOut", [this](bool v) { SetFontStyle(ControlFont, fsStrikeOut, v); });
}

// Gives each kind of tree box its own file, so saving one does not overwrite the settings of
// another. An empty result means that the kind has no settings file, and callers must test for it.
std::string TreeBoxSettingsRelativePath(TTreeboxType Kind) {
  switch (Kind) {
    case tttOriTree:
      return "Private/Ini/sfOriTreeBox.json";
    case tttBootTree:
      return "Private/Ini/sfBootTreeBox.json";
    case tttVelocronTree:
      return "Private/Ini/sfVelocronTreeBox.json";
    case tttCustomDivizezoBox:
      return "Private/Ini/sfCustomChronoraBox.json";
    case tttEditBox:
      // With no default label, a compiler that checks switches over enums can warn when a new kind
      // is not handled here.
      break;
  }
  return {};
}

std::string TreeBoxSettingsFile(TTreeboxType Kind) {
  const std::string path = TreeBoxSettingsRelativePath(Kind);
  // Nothing is shipped for these: the file exists once the user's settings were saved.
  return path.empty() ? std::string() : GetPrivateFile(path, false);
}

// Reports failure only through the result and FLastSettingsError; unlike LoadSessionProperties it
// shows no dialog. Both take the same lock, so a save and a load do not work on the file at the
// same time.
bool TTreeDrawing::SaveSessionProperties(const std::string& FileName) const {
  std::lock_guard guard(TreeBoxSessionPropsCI);
  nlohmann::json obj = nlohmann::json::object();
  GetSessionProperties(obj);
  std::string error;
  // dump() without an indent puts the whole object on one line, and the added newline ends it.
  if (!ReplaceFileText(FileName, obj.dump() + '\n', error)) {
    FLastSettingsError = "Unable to write the display settings file: " + error;
    return false;
  }
  FLastSettingsError.clear();
  return true;
}

// Returns true when settings were applied and also when there was nothing to apply, because the
// file is missing or blank. False means the file could not be used and the user has been told.
bool TTreeDrawing::LoadSessionProperties(const std::string& FileName) {
  std::error_code ec;
  // The error_code overload keeps a failed lookup from throwing. Such a path counts as having no
  // settings file, and the current settings stay.
  if (!std::filesystem::is_regular_file(FileName, ec)) return true;
  std::lock_guard guard(TreeBoxSessionPropsCI);
  std::string problem;
  try {
    std::ifstream in(FileName, std::ios::binary);
    // Thrown to reach the catch below, so an unreadable file is reported and moved aside in the
    // same way as one that does not parse.
    if (!in) throw EFileError("cannot read " + FileName);
    std::stringstream text;
    text << in.rdbuf();
    // parse() throws on empty text, so without this test a blank file would be treated as damaged.
    if (Trim(text.str()).empty()) return true;
    const nlohmann::json obj = nlohmann::json::parse(text.str());
    // Checked here because SetSessionProperties returns silently on a non-object; a file holding
    // [1, 2] would otherwise pass as loaded.
    if (!obj.is_object()) throw EZovaError("the file holds no JSON object");
    // Members take effect one by one with no rollback: if one throws, those before it stay
    // applied.
    SetSessionProperties(obj);
    FLastSettingsError.clear();
    return true;
  } catch (const std::exception& e) {
    // The text is copied out because the exception ends with this handler. The stream is already
    // closed by then too, which matters on Windows, where an open file often cannot be renamed.
    problem = UserErrorText(e);
  }
  // A damaged file is kept for inspection, out of the way of the next save.
  std::string error;
  const std::string aside = MoveFileAside(FileName, error);
  FLastSettingsError =
      "Failed to load the tree display settings (" + problem + ")" +
      (aside.empty() ? "; the file could not be moved aside: " + error : "; the damaged file was moved to " + aside);
  Dialogs().MessageDlg(FLastSettingsError, TMsgDlgType::mtWarning, {mbOK}, 0);
  return false;
}

// ---- diagnostic dumps ----

std::string TTreeDrawing::StatsDebugString(int32_t Index) const {
  // Fixed widths keep the columns aligned from node to node: Index 7 is padded to four characters,
  // and Stats 0.95 prints as 0.9500 with two spaces before it. Only a tip gets its name at the
  // end.
  TpNode n = GetNode(Index);
  if (!n) return {};
  if (n->IsOTU) return fmt::format("{:<4} {:8.4f} {:4} {}", n->Index, n->Branch.Stats, n->Branch.Stats2, n->Name);
  return fmt::format("{:<4} {:8.4f} {:4}", n->Index, n->Branch.Stats, n->Branch.Stats2);
}

// Nodes are numbered from 1. An index without a node adds an empty string, so entry i - 1 still
// belongs to node i.
TStringList TTreeDrawing::DebugStrings() const {
  TStringList list;
  for (int32_t i = 1; i <= GetNoOfNodes(); ++i) list.Add(StatsDebugString(i));
  return list;
}

std::string TTreeDrawing::DebugString(int32_t Index) const {
  TpNode n = GetNode(Index);
  if (!n) return {};
  // Prints -1 for a null link instead of following it, so a node without an ancestor shows Anc=-1.
  auto id = [](TpNode p) { return p ? p->Index : -1; };
  // The arguments must stay in the order of the labels. The format check covers their number and
  // types, not which label a value lands under.
  return fmt::format(
      "IsOTU={} Stats={:.4f} Stats2={} Outgroup={} Index={} AttrIndex={} GroupAttrIndex={} CompressedAttrIndex={} "
      "Compressed={} AutoCompressed={} Anc={} Des1={} Des2={} Name={}",
      SettingsBoolText(n->IsOTU), n->Branch.Stats, n->Branch.Stats2, SettingsBoolText(n->Outgroup), n->Index,
      n->AttrIndex, n->GroupAttrIndex, n->CompressedAttrIndex, SettingsBoolText(n->Compressed),
      SettingsBoolText(n->AutoCompressed), id(n->Anc), id(n->Des1), id(n->Des2), n->Name);
}

std::string TTreeDrawing::DebugPositionString(int32_t Index) const {
  TpNode n = GetNode(Index);
  if (!n) return {};
  return fmt::format("x={} y={} hidden={}", FormatFloatN(n->Position.X, 0), FormatFloatN(n->Position.Y, 0),
                     SettingsBoolText(n->Hidden));
}

TStringList TTreeDrawing::DebugPositionStrings() const {
  TStringList list;
  for (int32_t i = 1; i <= GetNoOfNodes(); ++i) list.Add(DebugPositionString(i));
  return list;
}

// Helps to check a loaded FontName: right after it is applied, the Font, NodeLabel and Caption
// lines name the same font, while the others may differ.
TStringList TTreeDrawing::DebugFontStrings() const {
  TStringList list;
  list.Add("Font           = " + ControlFont.Name);
  list.Add("FOtuFont       = " + OTU_Font().Name);
  list.Add("FFonts.NodeLabel = " + NodeLabelFont().Name);
  list.Add("FFonts.Caption   = " + CaptionFont().Name);
  list.Add("FFonts.Private   = " + PrivateFont().Name);
  list.Add("StatsFont      = " + StatsFont().Name);
  list.Add("BLensFont      = " + BLensFont().Name);
  list.Add("TimesFont      = " + TimesFont().Name);
  list.Add("ScaleFont      = " + ScaleFont().Name);
  list.Add("CharStateFont  = " + CharStateFont().Name);
  return list;
}

std::string TTreeDrawing::DebugFontStr() const { return DebugFontStrings().Text(); }

}  // namespace zova
