#pragma once
// The remembered choices of the analysis-options dialog and their file,
// "Private/json/AnalysisSettings.json": one JSON object holding "numSettings"
// and one setting object per index under "settings-0", "settings-1", ...
//
// The dialog keeps a TRememberedSettings; it saves it whenever it closes and
// reloads it when it is created and after Cancel. Both file operations hold
// AnalysisPrefsCriticalSection for their whole run and report failures to the
// user instead of raising: a failed save changes nothing, a failed load
// empties the store so that the dialog falls back to its defaults and moves
// the damaged file aside (AnalysisSettings.json.damaged), so the next save
// does not overwrite what the user may want to look at.

#include <memory>
#include <string>
#include <vector>

#include "analysis/analysis_settings.h"

namespace zova {

class TRememberedSettings {
 public:
  // Keeps a copy: assigned into the remembered setting of that name when it
  // is of the same type; otherwise a setting of that name (of another type)
  // is replaced by a clone appended at the end, so a name is held once.
  // True when an entry was removed on the way.
  bool StoreOption(const TAnalysisSetting& Setting);
  // The remembered setting of that name (and type, unless stNone); null when none.
  TAnalysisSetting* Find(const std::string& Name, TSettingType Type = stNone) const;
  // Removes the first setting of that name; false when there is none.
  bool Remove(const std::string& Name);
  void Clear() { FItems.clear(); }
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  const std::vector<std::unique_ptr<TAnalysisSetting>>& Items() const { return FItems; }

  // The file text: the root object on one line and a line break.
  std::string ToJSONText() const;
  // Replaces the store by the settings of Text (unless "numSettings" is 0 or
  // less, which leaves it as it was). Raises on damage, with the store left
  // as it was.
  void LoadJSONText(const std::string& Text);

  // The dialog's operations on the file at Path. SaveSettingsToFile shows
  // "Failed to save state of analysis settings for future use: <cause>" on
  // failure. LoadSettingsFromFile does nothing without a file or with a blank
  // one; on damage it shows "Failed to load saved analysis settings -
  // restoring default settings: <cause>" and empties the store.
  void SaveSettingsToFile(const std::string& Path) const;
  void LoadSettingsFromFile(const std::string& Path);

 private:
  std::vector<std::unique_ptr<TAnalysisSetting>> FItems;
};

// Where the remembered settings live: the per-user copy of
// "Private/json/AnalysisSettings.json".
std::string AnalysisSettingsFileName();

}  // namespace zova
