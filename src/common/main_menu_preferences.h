#pragma once
// Main-menu preferences: the remembered answers of questions that carry a
// "do not ask again" box. Each preference is an item of the preferences
// menu (TPreferencesMenu, the list the main window shows as check items);
// the answers live in "Private/Ini/Settings.ini" in two sections keyed by
// the item's caption: "settings" (the remembered value) and "checked" (the
// check state, from which the next run creates its items). An update writes
// both at once; the save at shutdown writes every item's check state and,
// for an item that has no remembered value, that state as its value.
//
// The store is open from LoadMainMenuPreferencesOnCreate to
// SaveMainMenuPreferencesOnDestroy; while it is closed, updates change only
// the menu and lookups answer false. Every write reads the file again first,
// so what the user or another program added to it meanwhile (a section of
// web addresses) stays; a file that became unreadable is not written. A preferences file that cannot be read
// (unreadable, binary or not UTF-8) is renamed aside with a warning and the
// program starts with no preferences; it never keeps the program from
// starting or closing. Write errors are shown as "Application Error when
// saving preferences: " plus the error.
//
// Also here: the two one-line files of the usage-statistics choice in the
// folder shared by all builds ("ZovaDataCollectPrefs.txt", "userType.txt").
//
// User-interface thread only; no locking.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zova {

class TZovaIniFile;

inline constexpr char PrefExitWithoutConfirmation[] = "Main Form: Don't ask for confirmation that I want to exit.";
inline constexpr char PrefNoPrototyperNotification[] = "Protoyper: Do not display a Protoyper mode notification again.";
inline constexpr char PrefReuseActiveData[] = "Main Form: Remember to reuse currently active data.";
inline constexpr char PrefCollectUsageData[] = "Global: Allow ZOVA to collect anonymous usage data.";
inline constexpr char PrefNoMPBranchLengthPrompt[] = "Tree Explorer: Do not prompt to compute MP branch lengths.";
inline constexpr char PrefCloseEditorWithoutWarning[] = "Always close Text Editor without warning.";
inline constexpr char PrefUseSelectedGeneticCode[] =
    "Alignment Explorer: Do not prompt to use currently selected genetic code.";

inline constexpr char PreferencesFileRelativePath[] = "Private/Ini/Settings.ini";
// The settings file as messages name it: the absolute path the program reads
// ($XDG_DATA_HOME/ZOVA12/<build>/Private/Ini/Settings.ini), since a relative
// one leaves the user guessing where to look; the relative path only when
// the user folder cannot be found.
std::string PreferencesFileForMessages();
inline constexpr char PreferencesSettingsSection[] = "settings";
inline constexpr char PreferencesCheckedSection[] = "checked";
inline constexpr char DataCollectPrefsFileName[] = "ZovaDataCollectPrefs.txt";
inline constexpr char UserTypeFileName[] = "userType.txt";

// What clicking an item does besides toggling its check mark.
enum class TPreferenceClick : uint8_t {
  None,
  // Enables every item of the menu (items loaded from the file).
  EnableAll,
  // The data-collection preference: the main window updates the choice.
  DataCollection,
};

struct TPreferenceItem {
  std::string Caption;
  bool Checked = false;
  bool Enabled = true;
  bool AutoCheck = true;
  TPreferenceClick Click = TPreferenceClick::None;
};

// The preferences pop-up menu as a list of items, in menu order. The window
// that shows it renders Items and calls Toggle when one is clicked; OnChange
// tells it to render again.
class TPreferencesMenu {
 public:
  std::vector<TPreferenceItem> Items;
  std::function<void()> OnChange;
  // Called after a click on a TPreferenceClick::DataCollection item.
  std::function<void(const TPreferenceItem&)> OnDataCollectionClicked;

  // The first item with exactly this caption; nullptr when none.
  TPreferenceItem* Find(const std::string& Caption);
  // A click: inverts an auto-check item and runs its click action.
  void Toggle(int32_t Index);
  void Changed() const {
    if (OnChange) OnChange();
  }
};

// The menu the preferences use; the main window sets it before loading.
extern TPreferencesMenu* PrefMenu;

// Opens the store over FileName and, when both sections exist, adds one item
// per entry of "checked" (checked state read as a Boolean text).
void LoadMainMenuPreferencesOnCreate(const std::string& FileName);
// Writes every item's check state as "True"/"False" under its caption (first
// "&" removed) into "checked", and into "settings" where no value is stored
// yet, then closes the store.
void SaveMainMenuPreferencesOnDestroy();
// Sets the item's check state, creating the item when missing, and stores
// Value under Caption in "settings" and the check state in "checked" when
// the store is open.
void UpdatePreferencesMainMenu(const std::string& Caption, bool Checked, const std::string& Value);
// False (Checked and Value untouched) when no item has that caption or the
// store is closed; else Checked is the item's state and Value the stored
// value (unchanged when none is stored). Any error gives false and Value "".
bool TryToGetPreferencesMainMenu(const std::string& Caption, bool& Checked, std::string& Value);
bool PreferencesStoreIsOpen();
// The check state of the prototyper-notification item (enabling it); false without it.
bool CloseProtoTyperPopup();
// The check state of the usage-data item; false without it.
bool CollectUsageDataIsAllowed();

// "True" and "False" as the preferences write them.
inline std::string PrefBoolToStr(bool Value) { return Value ? "True" : "False"; }
// "true"/"false" in any case, or a number (non-zero is true); anything else
// gives Default.
bool PrefStrToBool(const std::string& Text, bool Default);

// ---- The usage-statistics files in the shared folder ----
// Writes "allowed" or "disallowed"; errors are ignored.
void SaveDataCollectPrefs(bool Allowed);
// True when the file's first line is exactly "allowed" or "disallowed". A
// missing file is written with "not specified" when its folder had to be
// created (true when that failed). Errors give false.
bool CheckIfDataCollectPrefSpecified();
void SaveUserType(const std::string& Text);
// The user type from "userType.txt" ("Other" when missing; "Other=words"
// gives the words); also stored as USER_TYPE. Errors give "".
std::string GetUserType();

}  // namespace zova
