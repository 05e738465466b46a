/*
 * Carries requests to the variant-diagnosis service, from typed term to reply body.
 * ClassifySearchTerm settles the query key, the Url functions append paths to a base address
 * without a trailing slash, as CheckedBaseUrl returns it, and the Service functions send the
 * request. Settings come from a mutex-guarded override or, without one, from the settings file on
 * each call. Transport errors and statuses other than 200 become EZovaError, and a cancelled
 * request becomes EAbort.
 */
#include "mutation/mutation_service.h"

#include <filesystem>
#include <mutex>

#include "common/errors.h"
#include "common/main_menu_preferences.h"
#include "common/private_files.h"
#include "common/string_utils.h"
#include "common/zova_ini_file.h"
#include "mutation/query_file.h"
#include "platform/http_client.h"

namespace zova {

namespace {

// Hold this lock for each use of Override(), whose strings another thread may be replacing.
std::mutex& OverrideLock() {
  static std::mutex m;
  return m;
}
TMutationServiceSettings& Override() {
  static TMutationServiceSettings s;
  return s;
}

// "<Prefix>" followed by at least one digit, anywhere in Term.
bool HoldsPrefixAndDigit(std::string_view Term, std::string_view Prefix) {
  // The search resumes one character on, so a prefix without a digit does not hide a later one:
  // "NM_X NM_12" matches.
  for (size_t at = Term.find(Prefix); at != std::string_view::npos; at = Term.find(Prefix, at + 1)) {
    const size_t d = at + Prefix.size();
    if (d < Term.size() && Term[d] >= '0' && Term[d] <= '9') return true;
  }
  return false;
}

THttpOptions Options(const TMutationServiceSettings& Settings, long TimeoutSeconds, const TCancelCheck& Cancel) {
  THttpOptions o;
  // Connecting gets no longer than the whole request: 20 seconds overall allows 10 for it, 5
  // allows 5.
  o.ConnectTimeoutSeconds = std::min<long>(10, TimeoutSeconds);
  o.TotalTimeoutSeconds = TimeoutSeconds;
  o.CaFile = Settings.CaFile;
  if (Cancel) o.Cancel = Cancel;
  return o;
}

void CheckStatus(const THttpReply& Reply) {
  if (Reply.Status != 200)
    throw EZovaError("The variant-diagnosis service answered with HTTP status " + std::to_string(Reply.Status));
}

// Raises the message the user sees for a request that got no reply.
[[noreturn]] void Fail(const THttpError& E) {
  if (E.Kind == THttpError::hkCancelled) throw EAbort("The request was cancelled");
  throw EZovaError(std::string("The variant-diagnosis service could not be reached: ") + E.what());
}

}  // namespace

TMutationServiceSettings MutationServiceSettings() {
  {
    std::lock_guard<std::mutex> g(OverrideLock());
    // The copy is made while the lock is held. An override with an empty BaseUrl is passed over,
    // even if its CaFile is set.
    if (!Override().BaseUrl.empty()) return Override();
  }
  TMutationServiceSettings s;
  try {
    const std::string file = GetPrivateFile(PreferencesFileRelativePath, false);
    // Stored before the existence test, so the unset-address message can name a file that is not
    // there yet.
    s.SettingsFile = file;
    if (!file.empty() && std::filesystem::exists(file)) {
      TZovaIniFile ini(file, false);
      s.BaseUrl = Trim(ini.ReadString(MutationServiceSection, MutationServiceKey, ""));
    }
  } catch (const std::exception&) {
    // An unreadable settings file leaves the service unset.
  }
  return s;
}

void SetMutationServiceOverride(const TMutationServiceSettings& Settings) {
  std::lock_guard<std::mutex> g(OverrideLock());
  Override() = Settings;
}

std::string CheckedBaseUrl(const TMutationServiceSettings& Settings) {
  std::string base = Trim(Settings.BaseUrl);
  if (base.empty())
    throw EZovaError(std::string("The variant-diagnosis service address is not set for this installation. Add ") +
                     MutationServiceKey + "=https://... to the [" + MutationServiceSection + "] section of " +
                     (Settings.SettingsFile.empty() ? PreferencesFileForMessages() : Settings.SettingsFile) +
                     ".");
  if (!BeginsWith(LowerCase(base), "https://") || base.size() <= 8)
    throw EZovaError("The variant-diagnosis service address must be an https address: " + base);
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base;
}

TSearchRequest ClassifySearchTerm(std::string_view Typed) {
  TSearchRequest r;
  r.Value = UpperCase(Trim(Typed));
  const std::string& t = r.Value;
  if (t.empty()) {
    r.Error = "Please enter a valid search term";
    return r;
  }
  // The order decides: "RS123" becomes "rsid=" with value "123", while "RSPO1" falls through to a
  // gene search. The length minimum applies to that last branch only, so "RS1" is accepted.
  if (t.size() > 2 && t.compare(0, 2, "RS") == 0 && AllDigits(std::string_view(t).substr(2))) {
    r.Kind = TSearchKind::RsID;
    r.Key = "rsid=";
    // t refers to r.Value, so it changes here too and no longer holds the full term.
    r.Value = t.substr(2);
  } else if (HoldsPrefixAndDigit(t, "NM_")) {
    r.Kind = TSearchKind::MRNA;
    r.Key = "nmid=";
  } else if (HoldsPrefixAndDigit(t, "NP_")) {
    r.Kind = TSearchKind::Peptide;
    r.Key = "npid=";
  } else if (t.size() >= MinSearchTermLength) {
    r.Kind = TSearchKind::GeneOrFunction;
    r.Key = "geneorfunc=";
  } else {
    r.Error = "Search term must have at least 4 characters";
  }
  return r;
}

// Request.Key already ends in "=", so only the value is encoded: "HEAT SHOCK" gives
// "geneorfunc=HEAT%20SHOCK".
std::string GeneSearchUrl(const std::string& BaseUrl, const TSearchRequest& Request) {
  return BaseUrl + "/ZOVA-MD/searchForSeq.php?" + Request.Key + UrlEncodeComponent(Request.Value);
}

std::string UploadUrl(const std::string& BaseUrl) { return BaseUrl + "/ZOVA-MD/uploader.php"; }

bool IsValidNmid(std::string_view Nmid) {
  if (Nmid.size() < 4 || Nmid.substr(0, 3) != "NM_") return false;
  const std::string_view rest = Nmid.substr(3);
  const size_t dot = rest.find('.');
  if (dot == std::string_view::npos) return AllDigits(rest);
  // Only the first dot splits, so "NM_000546.5" passes and "NM_1.2.3" fails on the dot left in the
  // second part.
  return AllDigits(rest.substr(0, dot)) && AllDigits(rest.substr(dot + 1));
}

std::string AlignmentUrl(const std::string& BaseUrl, const std::string& Nmid) {
  if (!IsValidNmid(Nmid)) throw EZovaError("The service named an invalid mRNA accession: \"" + Nmid + "\"");
  return BaseUrl + "/ZOVA-MD/46SpeciesAlignments/" + UrlEncodeComponent(Nmid) + ".zov";
}

std::string ServiceGet(const TMutationServiceSettings& Settings, const std::string& Url, long TimeoutSeconds,
                       const TCancelCheck& Cancel) {
  try {
    const THttpReply reply = HttpGet(Url, Options(Settings, TimeoutSeconds, Cancel));
    CheckStatus(reply);
    return reply.Body;
  } catch (const THttpError& e) {
    Fail(e);
  }
}

void ServiceGetToFile(const TMutationServiceSettings& Settings, const std::string& Url, const std::string& File,
                      long TimeoutSeconds, const TCancelCheck& Cancel) {
  try {
    // The body goes to a side file first and is renamed only after a 200, so an error page does
    // not end up in File.
    const std::string tmp = File + ".part";
    const THttpReply reply = HttpGetToFile(Url, tmp, Options(Settings, TimeoutSeconds, Cancel));
    if (reply.Status != 200) {
      std::error_code ec;
      // With ec a failed removal does not throw, which would hide the status CheckStatus is about
      // to report.
      std::filesystem::remove(tmp, ec);
      CheckStatus(reply);
    }
    std::filesystem::rename(tmp, File);
  } catch (const THttpError& e) {
    Fail(e);
  }
}

std::string ServicePostChunk(const TMutationServiceSettings& Settings, const std::string& Body,
                             const TCancelCheck& Cancel) {
  try {
    // The base address is checked on each call, before anything is sent.
    const THttpReply reply = HttpPostBody(UploadUrl(CheckedBaseUrl(Settings)), Body,
                                          "application/x-www-form-urlencoded",
                                          Options(Settings, UploadTimeoutSeconds, Cancel));
    CheckStatus(reply);
    return reply.Body;
  } catch (const THttpError& e) {
    Fail(e);
  }
}

}  // namespace zova
