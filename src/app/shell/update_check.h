#pragma once
// The update check: asks the maker's web site for the release list
// ("<site>/current_release/"), picks the newest release this build may
// upgrade to and says what the user should be told. The request runs on a
// worker thread with short time limits, so a check never hangs; the main
// window only shows the notice.
//
// Outcomes are kept apart so that no failure reads as "nothing new": a site
// that is not set, a request that fails, a reply that is not a release list
// and "you have the latest" each have their own message. Only a check the
// user asked for reports failures or "latest"; the automatic check is silent
// unless it has an offer that is not on the ignore list.
//
// Ignore file ("Private/Ini/ignore_updates.ini"): [settings]
// ignore_all_updates=1 switches the check off (no request at all);
// [builds_to_ignore] <build code>=1 silences the automatic check for that
// build. Read errors count as "not ignored".

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/http_client.h"

namespace zova {

inline constexpr char IgnoreUpdatesFile[] = "Private/Ini/ignore_updates.ini";
inline constexpr long UpdateConnectTimeoutSeconds = 10;
inline constexpr long UpdateTotalTimeoutSeconds = 20;

enum class TUpdateOutcome : uint8_t {
  Disabled,       // ignore_all_updates=1: nothing was asked
  NotConfigured,  // no web-site address is set
  RequestFailed,  // no reply, or a status other than 200
  Malformed,      // the reply is not a list of complete release records
  Latest,         // no compatible release with a higher build code
  Offer,          // a newer compatible release
};

struct TUpdateCheckResult {
  TUpdateOutcome Outcome = TUpdateOutcome::RequestFailed;
  std::string Detail;    // the error or parse message
  bool Ignored = false;  // the offered build is on the ignore list
  int32_t Major = -1, Minor = -1, Release = -1, BuildCode = -1;
  std::string ReleaseType;
  std::string Message;  // the release notes
  std::string DownloadUrl;
};

using THttpGetter = std::function<THttpReply(const std::string& Url, const THttpOptions& Options)>;

// "<Website>/current_release/".
std::string ReleaseListUrl(const std::string& Website);
// Runs the check (worker thread). Website empty: NotConfigured.
TUpdateCheckResult RunUpdateCheck(const std::string& Website, const std::string& IgnoreFile,
                                  const THttpGetter& Get = HttpGet);
// Picks the offer from a reply text (exposed for tests of the choice).
TUpdateCheckResult HandleReleaseList(const std::string& Reply, const std::string& Website);

bool CheckIfUpdatesAreDisabled(const std::string& IgnoreFile);
bool CheckIfThisUpdateIgnored(const std::string& IgnoreFile, int32_t BuildCode);
// Writes [builds_to_ignore] <code>=1; false on any error.
bool SetIgnoreThisUpdate(const std::string& IgnoreFile, int32_t BuildCode);

// What the main window shows.
struct TUpdateNotice {
  enum TKind : uint8_t { None, Offer, Message } Kind = None;
  std::string Header;              // Offer: "Update 12.2.0 (stable) is now available"
  std::vector<std::string> Lines;  // Offer: the memo lines
  std::string Text;                // Message: the message box text
};
TUpdateNotice UpdateCheckNotice(const TUpdateCheckResult& Result, bool UserAsked);

}  // namespace zova
