/*
 * Keeps one process-wide set of service addresses behind a mutex and reads such a set from a
 * settings file. ReadServiceSettings only builds a value; it takes effect once passed to
 * SetServiceSettings. Both strip trailing slashes from every field but NewsStory.
 */
#include "app/shell/service_settings.h"

#include <filesystem>
#include <mutex>

#include "common/main_menu_preferences.h"
#include "common/zova_ini_file.h"

namespace zova {

namespace {
std::mutex gServiceLock;
TServiceSettings gServiceSettings;

// Strips all of them: "x//" becomes "x", and a lone "/" becomes empty, which means not set.
std::string WithoutTrailingSlash(std::string S) {
  while (!S.empty() && S.back() == '/') S.pop_back();
  return S;
}
}  // namespace

TServiceSettings ServiceSettings() {
  std::lock_guard<std::mutex> g(gServiceLock);
  return gServiceSettings;
}

void SetServiceSettings(const TServiceSettings& Value) {
  // Filled by position, so the order must follow the fields of TServiceSettings; as all are
  // strings, a swap would still compile.
  TServiceSettings v{WithoutTrailingSlash(Value.Website), WithoutTrailingSlash(Value.Datamonkey),
                     WithoutTrailingSlash(Value.Chronora), WithoutTrailingSlash(Value.Assistant),
                     WithoutTrailingSlash(Value.ChronoraApi), Value.NewsStory};
  std::lock_guard<std::mutex> g(gServiceLock);
  gServiceSettings = std::move(v);
}

TServiceSettings ReadServiceSettings(const std::string& IniFile) {
  TServiceSettings s;
  std::error_code ec;
  // The error_code form does not throw, so a missing file or a folder gives empty addresses.
  if (IniFile.empty() || !std::filesystem::is_regular_file(IniFile, ec)) return s;
  TZovaIniFile ini(IniFile, false);
  s.Website = WithoutTrailingSlash(ini.ReadString(WebAddressesSection, "Website", ""));
  s.Datamonkey = WithoutTrailingSlash(ini.ReadString(WebAddressesSection, "Datamonkey", ""));
  s.Chronora = WithoutTrailingSlash(ini.ReadString(WebAddressesSection, "Chronora", ""));
  s.Assistant = WithoutTrailingSlash(ini.ReadString(WebAddressesSection, "Assistant", ""));
  s.ChronoraApi = WithoutTrailingSlash(ini.ReadString(WebAddressesSection, "ChronoraApi", ""));
  s.NewsStory = ini.ReadString(WebAddressesSection, "NewsStory", "");
  return s;
}

std::string ServiceNotSetMessage(const std::string& What, const std::string& Key) {
  return "The " + What + " address is not set for this installation. Add " + Key +
         "=https://... to the [Web Addresses] section of " + PreferencesFileForMessages() + ".";
}

}  // namespace zova
