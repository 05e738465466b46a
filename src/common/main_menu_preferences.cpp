#include "common/main_menu_preferences.h"

#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/error_handling.h"
#include "common/errors.h"
#include "common/file_utils.h"
#include "common/number_format.h"
#include "common/private_files.h"
#include "common/string_list.h"
#include "common/string_utils.h"
#include "common/zova_ini_file.h"
#include "common/zova_switches.h"
#include "platform/dialogs.h"
#include "platform/replace_file.h"

namespace zova {

TPreferencesMenu* PrefMenu = nullptr;

namespace {

std::unique_ptr<TZovaIniFile> gStore;
std::string gFileName;

void ShowSavingError(const std::string& Msg) {
  Dialogs().MessageDlg("Application Error when saving preferences: " + Msg, TMsgDlgType::mtError, {mbOK}, 0);
}

std::string WithoutFirstAmpersand(std::string S) {
  const size_t p = S.find('&');
  if (p != std::string::npos) S.erase(p, 1);
  return S;
}

bool IsValidUtf8(const std::string& S) {
  size_t i = 0;
  while (i < S.size()) {
    const auto c = static_cast<unsigned char>(S[i]);
    size_t extra = 0;
    if (c < 0x80)
      extra = 0;
    else if ((c & 0xE0) == 0xC0 && c >= 0xC2)
      extra = 1;
    else if ((c & 0xF0) == 0xE0)
      extra = 2;
    else if ((c & 0xF8) == 0xF0 && c <= 0xF4)
      extra = 3;
    else
      return false;
    if (extra > 0 && i + extra >= S.size()) return false;
    for (size_t k = 1; k <= extra; ++k)
      if ((static_cast<unsigned char>(S[i + k]) & 0xC0) != 0x80) return false;
    i += extra + 1;
  }
  return true;
}

// Why the preferences file cannot serve as text; empty when it can.
std::string DamageOf(const std::string& FileName) {
  std::ifstream in(FileName, std::ios::binary);
  if (!in) return "it cannot be read";
  std::stringstream s;
  s << in.rdbuf();
  if (in.bad()) return "it cannot be read";
  const std::string text = s.str();
  if (text.find('\0') != std::string::npos) return "it holds binary data";
  if (!IsValidUtf8(text)) return "it is not UTF-8 text";
  return {};
}

// The file as it is now, before a write: the user (or another copy of the
// program) may have added to it since it was read, say a section of web
// addresses, and a write of the copy read at start would drop that. False,
// and nothing to write, when the file cannot serve as text any more (it is
// then left as the user made it).
bool RefreshStore() {
  if (!gStore) return false;
  std::error_code ec;
  if (std::filesystem::exists(gFileName, ec) && !DamageOf(gFileName).empty()) return false;
  try {
    gStore = std::make_unique<TZovaIniFile>(gFileName, false);
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

// Moves a damaged preferences file out of the way; false when it stays.
bool SetAside(const std::string& FileName, const std::string& Why) {
  std::string error;
  const std::string aside = MoveFileAside(FileName, error);
  if (aside.empty()) {
    Dialogs().MessageDlg(fmt::format("The preferences file \"{}\" cannot be used because {}, and it could not be "
                                     "moved aside: {}. Preferences will not be saved in this session.",
                                     FileName, Why, error),
                         TMsgDlgType::mtWarning, {mbOK}, 0);
    return false;
  }
  Dialogs().MessageDlg(fmt::format("The preferences file \"{}\" cannot be used because {}. It was moved to \"{}\" "
                                   "and ZOVA starts with its default preferences.",
                                   FileName, Why, aside),
                       TMsgDlgType::mtWarning, {mbOK}, 0);
  return true;
}

// The first line of a file; false when it cannot be read.
bool ReadFirstLine(const std::string& FileName, std::string& Line, bool& HasLine) {
  std::ifstream in(FileName, std::ios::binary);
  if (!in) return false;
  HasLine = static_cast<bool>(std::getline(in, Line));
  if (HasLine && !Line.empty() && Line.back() == '\r') Line.pop_back();
  return !in.bad();
}

void WriteOneLine(const std::string& FileName, const std::string& Line) {
  try {
    if (FileName.empty()) return;
    std::string error;
    ReplaceFileText(FileName, Line + '\n', error);
  } catch (...) {
    // Nobody is told: the choice is asked again next time.
  }
}

}  // namespace

std::string PreferencesFileForMessages() {
  try {
    return GetPrivateFile(PreferencesFileRelativePath, false);
  } catch (const std::exception&) {
    return PreferencesFileRelativePath;
  }
}

// ---- The menu ----

TPreferenceItem* TPreferencesMenu::Find(const std::string& Caption) {
  for (auto& item : Items)
    if (item.Caption == Caption) return &item;
  return nullptr;
}

void TPreferencesMenu::Toggle(int32_t Index) {
  if (Index < 0 || Index >= static_cast<int32_t>(Items.size())) return;
  TPreferenceItem& item = Items[static_cast<size_t>(Index)];
  if (item.AutoCheck) item.Checked = !item.Checked;
  switch (item.Click) {
    case TPreferenceClick::EnableAll:
      for (auto& i : Items) i.Enabled = true;
      break;
    case TPreferenceClick::DataCollection:
      if (OnDataCollectionClicked) OnDataCollectionClicked(item);
      break;
    case TPreferenceClick::None:
      break;
  }
  Changed();
}

// ---- The store ----

bool PrefStrToBool(const std::string& Text, bool Default) {
  const std::string t = Trim(Text);
  if (SameText(t, "true")) return true;
  if (SameText(t, "false")) return false;
  long double v = 0;
  if (TryStrToFloat(t, v)) return v != 0;
  return Default;
}

void LoadMainMenuPreferencesOnCreate(const std::string& FileName) {
  gStore.reset();
  gFileName = FileName;
  std::error_code ec;
  if (std::filesystem::exists(FileName, ec)) {
    const std::string damage = DamageOf(FileName);
    if (!damage.empty() && !SetAside(FileName, damage)) return;
  }
  try {
    gStore = std::make_unique<TZovaIniFile>(FileName, false);
  } catch (const std::exception& e) {
    // Read only a moment ago, so this is a race with another program; start without.
    Dialogs().MessageDlg(fmt::format("The preferences file \"{}\" could not be read: {}", FileName, UserErrorText(e)),
                         TMsgDlgType::mtWarning, {mbOK}, 0);
    return;
  }
  if (!PrefMenu || !gStore->SectionExists(PreferencesSettingsSection) ||
      !gStore->SectionExists(PreferencesCheckedSection))
    return;
  TStringList lines;
  gStore->ReadSection(PreferencesCheckedSection, lines);
  for (int32_t i = 0; i < lines.Count(); ++i) {
    TPreferenceItem item;
    item.Caption = lines.Names(i);
    if (item.Caption.empty()) continue;
    item.Checked = PrefStrToBool(lines.ValueFromIndex(i), false);
    item.Click = item.Caption == PrefCollectUsageData ? TPreferenceClick::DataCollection : TPreferenceClick::EnableAll;
    PrefMenu->Items.push_back(std::move(item));
  }
  PrefMenu->Changed();
}

void SaveMainMenuPreferencesOnDestroy() {
  if (!RefreshStore()) {
    gStore.reset();
    return;
  }
  try {
    if (PrefMenu) {
      // A remembered answer stays the one the user gave ("False" is an
      // answer too); only an item without one stores its check state.
      std::vector<bool> answered;
      for (const TPreferenceItem& item : PrefMenu->Items)
        answered.push_back(gStore->ValueExists(PreferencesSettingsSection, WithoutFirstAmpersand(item.Caption)));
      for (size_t i = 0; i < PrefMenu->Items.size(); ++i) {
        const TPreferenceItem& item = PrefMenu->Items[i];
        const std::string key = WithoutFirstAmpersand(item.Caption);
        gStore->WriteString(PreferencesCheckedSection, key, PrefBoolToStr(item.Checked));
        if (!answered[i]) gStore->WriteString(PreferencesSettingsSection, key, PrefBoolToStr(item.Checked));
      }
    }
  } catch (const std::exception& e) {
    ShowSavingError(UserErrorText(e));
  }
  gStore.reset();
}

void UpdatePreferencesMainMenu(const std::string& Caption, bool Checked, const std::string& Value) {
  if (PrefMenu) {
    if (TPreferenceItem* item = PrefMenu->Find(Caption)) {
      item->Checked = Checked;
    } else {
      TPreferenceItem added;
      added.Caption = Caption;
      added.Checked = Checked;
      PrefMenu->Items.push_back(std::move(added));
    }
    PrefMenu->Changed();
  }
  if (!RefreshStore()) return;
  try {
    gStore->WriteString(PreferencesSettingsSection, Caption, Value);
    // The next run creates its items from the check states: written now, a
    // remembered answer survives a run that never reaches the save at exit.
    gStore->WriteString(PreferencesCheckedSection, WithoutFirstAmpersand(Caption), PrefBoolToStr(Checked));
  } catch (const std::exception& e) {
    ShowSavingError(UserErrorText(e));
  }
}

bool TryToGetPreferencesMainMenu(const std::string& Caption, bool& Checked, std::string& Value) {
  try {
    TPreferenceItem* item = PrefMenu ? PrefMenu->Find(Caption) : nullptr;
    if (!item || !gStore) return false;
    Checked = item->Checked;
    Value = gStore->ReadString(PreferencesSettingsSection, Caption, Value);
    return true;
  } catch (...) {
    Value.clear();
    return false;
  }
}

bool PreferencesStoreIsOpen() { return gStore != nullptr; }

bool CloseProtoTyperPopup() {
  TPreferenceItem* item = PrefMenu ? PrefMenu->Find(PrefNoPrototyperNotification) : nullptr;
  if (!item) return false;
  item->Enabled = true;
  return item->Checked;
}

bool CollectUsageDataIsAllowed() {
  const TPreferenceItem* item = PrefMenu ? PrefMenu->Find(PrefCollectUsageData) : nullptr;
  return item && item->Checked;
}

// ---- Usage-statistics files ----

void SaveDataCollectPrefs(bool Allowed) {
  WriteOneLine(GetZovaGlobalFile(DataCollectPrefsFileName, false), Allowed ? "allowed" : "disallowed");
}

bool CheckIfDataCollectPrefSpecified() {
  try {
    const std::string path = GetZovaGlobalFile(DataCollectPrefsFileName, false);
    // No shared folder at all: do not ask the user on every start.
    if (path.empty()) return true;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
      WriteOneLine(path, "not specified");
      return false;
    }
    std::string line;
    bool hasLine = false;
    if (!ReadFirstLine(path, line, hasLine) || !hasLine) return false;
    return line == "allowed" || line == "disallowed";
  } catch (...) {
    return false;
  }
}

void SaveUserType(const std::string& Text) { WriteOneLine(GetZovaGlobalFile(UserTypeFileName, false), Text); }

std::string GetUserType() {
  try {
    const std::string path = GetZovaGlobalFile(UserTypeFileName, false);
    std::string type = "Other";
    std::error_code ec;
    if (!path.empty() && std::filesystem::exists(path, ec)) {
      std::string line;
      bool hasLine = false;
      if (!ReadFirstLine(path, line, hasLine)) return {};
      type = line;
      if (line.rfind("Other", 0) == 0) {
        const TStringList parts = SplitOnSingleChar(line, '=', false);
        type = parts.Count() == 2 ? Trim(parts[1]) : "Other";
      }
    }
    SetUserType(type);
    return type;
  } catch (...) {
    return {};
  }
}

}  // namespace zova
