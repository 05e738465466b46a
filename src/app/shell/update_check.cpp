/*
 * Fetches the release list, picks a release to offer and words the result for the user.
 * RunUpdateCheck passes through the off switch, the address, the request and the reply, and
 * returns at the first step that settles the outcome; HandleReleaseList judges the reply.
 * UpdateCheckNotice then decides from the result and from who asked whether there is something to
 * show. The ignore file is read anew at each question, so a changed flag counts at the next check.
 */
#include "app/shell/update_check.h"

#include <fmt/format.h>

#include <filesystem>

#include "common/error_handling.h"
#include "common/main_menu_preferences.h"
#include "common/string_utils.h"
#include "common/version.h"
#include "common/version_info.h"
#include "common/zova_ini_file.h"

namespace zova {

namespace {
constexpr char IgnoreSettingsSection[] = "settings";
constexpr char IgnoreBuildsSection[] = "builds_to_ignore";

// A missing file, an empty path or a read error gives false, which lets the check go on. The
// error_code form of is_regular_file reports trouble as false instead of throwing.
bool ReadFlag(const std::string& IgnoreFile, const std::string& Section, const std::string& Key) {
  try {
    std::error_code ec;
    if (IgnoreFile.empty() || !std::filesystem::is_regular_file(IgnoreFile, ec)) return false;
    TZovaIniFile ini(IgnoreFile, false);
    return ini.ReadBool(Section, Key, false);
  } catch (const std::exception&) {
    return false;
  }
}
}  // namespace

std::string ReleaseListUrl(const std::string& Website) { return Website + "/current_release/"; }

bool CheckIfUpdatesAreDisabled(const std::string& IgnoreFile) {
  return ReadFlag(IgnoreFile, IgnoreSettingsSection, "ignore_all_updates");
}

bool CheckIfThisUpdateIgnored(const std::string& IgnoreFile, int32_t BuildCode) {
  // The key is the build code in decimal, and must stay written the same way as in
  // SetIgnoreThisUpdate.
  return ReadFlag(IgnoreFile, IgnoreBuildsSection, std::to_string(BuildCode));
}

bool SetIgnoreThisUpdate(const std::string& IgnoreFile, int32_t BuildCode) {
  try {
    TZovaIniFile ini(IgnoreFile, false);
    ini.WriteString(IgnoreBuildsSection, std::to_string(BuildCode), "1");
    ini.UpdateFile();
    // Reads the flag back through the file, so true means a later check will find it, not merely
    // that writing raised no error.
    return CheckIfThisUpdateIgnored(IgnoreFile, BuildCode);
  } catch (const std::exception&) {
    return false;
  }
}

TUpdateCheckResult HandleReleaseList(const std::string& Reply, const std::string& Website) {
  TUpdateCheckResult r;
  TZovaReleases releases(Reply);
  if (!releases.IsValid()) {
    r.Outcome = TUpdateOutcome::Malformed;
    r.Detail = releases.GetLogText().empty() ? "no release records" : Trim(releases.GetLogText());
    return r;
  }
  // The newest release this build may take: a newer beta must not hide an
  // older stable release from a stable build.
  const TZovaVersionInfo running;
  // Points into releases, so the fields wanted are copied to r before that list goes out of scope.
  const TZovaVersionInfo* newest = nullptr;
  for (int32_t i = 0; i < releases.GetCount(); ++i) {
    const TZovaVersionInfo& v = releases.GetItem(i);
    if (v.GetCpuArchitecture() != ZovaProcessorArchitecture || !running.IsCompatibleUpgrade(v)) continue;
    // With builds 100, 130 (not compatible) and 120, 130 is skipped above and 120 wins. On equal
    // codes the earlier record stays.
    if (!newest || v.GetBuildCode() > newest->GetBuildCode()) newest = &v;
  }
  r.Outcome = TUpdateOutcome::Latest;
  // No suitable release and a best one equal to or older than the running build both end as
  // Latest; for build 120 running, 120 is no offer.
  if (!newest || newest->GetBuildCode() <= BUILD_CODE()) return r;
  r.Outcome = TUpdateOutcome::Offer;
  r.Major = newest->GetMajor();
  r.Minor = newest->GetMinor();
  r.Release = newest->GetRelease();
  r.BuildCode = newest->GetBuildCode();
  r.ReleaseType = newest->ReleaseType();
  r.Message = newest->Message();
  // The offer links to the site itself, not to an address taken from the list.
  r.DownloadUrl = Website;
  return r;
}

TUpdateCheckResult RunUpdateCheck(const std::string& Website, const std::string& IgnoreFile, const THttpGetter& Get) {
  TUpdateCheckResult r;
  // Comes before the address test, so a switched-off check reports Disabled even when no address
  // is set.
  if (CheckIfUpdatesAreDisabled(IgnoreFile)) {
    r.Outcome = TUpdateOutcome::Disabled;
    return r;
  }
  if (Website.empty()) {
    r.Outcome = TUpdateOutcome::NotConfigured;
    return r;
  }
  THttpOptions options;
  options.ConnectTimeoutSeconds = UpdateConnectTimeoutSeconds;
  options.TotalTimeoutSeconds = UpdateTotalTimeoutSeconds;
  options.MaxReplyBytes = 1024 * 1024;
  THttpReply reply;
  try {
    reply = Get(ReleaseListUrl(Website), options);
  } catch (const std::exception& e) {
    r.Outcome = TUpdateOutcome::RequestFailed;
    r.Detail = UserErrorText(e);
    return r;
  }
  // Just 200 counts as success; another status, even a 204, is a failed request.
  if (reply.Status != 200) {
    r.Outcome = TUpdateOutcome::RequestFailed;
    r.Detail = fmt::format("the server answered with HTTP status {}", reply.Status);
    return r;
  }
  // Caught before parsing so that the message names the empty reply instead of a parse result.
  if (Trim(reply.Body).empty()) {
    r.Outcome = TUpdateOutcome::Malformed;
    r.Detail = "the reply was empty";
    return r;
  }
  r = HandleReleaseList(reply.Body, Website);
  // Must follow the line above, which replaces the whole result. HandleReleaseList knows nothing
  // of the ignore file, so the flag is added here, and the offer's details are kept even when it
  // is ignored.
  if (r.Outcome == TUpdateOutcome::Offer) r.Ignored = CheckIfThisUpdateIgnored(IgnoreFile, r.BuildCode);
  return r;
}

TUpdateNotice UpdateCheckNotice(const TUpdateCheckResult& Result, bool UserAsked) {
  TUpdateNotice n;
  switch (Result.Outcome) {
    case TUpdateOutcome::Offer:
      // An ignored build is silent in the automatic check, but a user who asks still sees the
      // offer.
      if (Result.Ignored && !UserAsked) return n;
      n.Kind = TUpdateNotice::Offer;
      n.Header = fmt::format("Update {}.{}.{} ({}) is now available", Result.Major, Result.Minor, Result.Release,
                             Result.ReleaseType);
      n.Lines = {"   It can be downloaded at: ",
                 "   \t" + Result.DownloadUrl,
                 "   using your web browser or by clicking the button below.",
                 " ",
                 "   Notes:",
                 "   \t" + Result.Message};
      // Returns past the UserAsked test below, which would otherwise drop the offer of an
      // automatic check.
      return n;
    case TUpdateOutcome::Latest:
      n.Text = fmt::format("You are using the latest available version of ZOVA: {}.{}.{} build - {}", ZovaMajorVersion,
                           ZovaMinorVersion, ZovaRelease, BUILD_CODE());
      break;
    case TUpdateOutcome::Disabled:
      n.Text = "No updates are available at this time (update checks are switched off in ignore_updates.ini)";
      break;
    case TUpdateOutcome::NotConfigured:
      n.Text =
          "ZOVA could not check for updates: the web-site address is not set for this installation "
          "(Website= in the [Web Addresses] section of " +
          PreferencesFileForMessages() + ").";
      break;
    case TUpdateOutcome::RequestFailed:
      n.Text = "ZOVA could not check for updates: the update service could not be reached (" + Result.Detail +
               "). Please try again later.";
      break;
    case TUpdateOutcome::Malformed:
      n.Text = "ZOVA could not check for updates: the update service sent a release list that could not be read (" +
               Result.Detail + ").";
      break;
  }
  // The outcomes that break out of the switch have set Text but not Kind. An automatic check
  // discards that text and returns a notice of kind None.
  if (!UserAsked) return {};
  n.Kind = TUpdateNotice::Message;
  return n;
}

}  // namespace zova
