#pragma once
// The addresses of the outside web services the main window talks to: the
// maker's web site (release list, usage and choice reports), the codon
// selection service (job results), the divergence-time service's site and
// the assistant. They are settings of the installation, read from the
// "[Web Addresses]" section of the settings file (Website=, Datamonkey=,
// Chronora=, Assistant=, ChronoraApi=,
// NewsStory=). An address that is not set is empty, and every
// command that needs it says so instead of sending anything: a test or an
// offline installation never waits on the network.
//
// Values are kept without a trailing "/". Thread safe (a copy is handed out).

#include <string>

namespace zova {

struct TServiceSettings {
  std::string Website;      // release list, update and usage reports
  std::string Datamonkey;   // codon-selection job results
  std::string Chronora;     // the divergence-time service's web site
  std::string Assistant;    // the assistant on a chat service
  std::string ChronoraApi;  // the divergence-time service's JSON requests (https://...)
  std::string NewsStory;    // the maker's news story on this version (a PDF)
};

inline constexpr char WebAddressesSection[] = "Web Addresses";

// The current settings (all empty until LoadServiceSettings or SetServiceSettings).
TServiceSettings ServiceSettings();
void SetServiceSettings(const TServiceSettings& Value);
// Reads the section from IniFile; a missing file or key leaves that address
// empty. A file that cannot be read raises.
TServiceSettings ReadServiceSettings(const std::string& IniFile);

// "The <What> address is not set for this installation. Add <Key>=https://...
// to the [Web Addresses] section of <settings file>."
std::string ServiceNotSetMessage(const std::string& What, const std::string& Key);

}  // namespace zova
