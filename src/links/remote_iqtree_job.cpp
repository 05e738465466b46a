/*
 * Submits a job to a remote REST service as a form post, asks for its status and downloads its
 * result files. Submit stores the job handle and the address of the results; IsFinished needs the
 * first and FetchResults the second, so Submit has to come before both. The requests take their
 * settings from Options, which decides by address whether the key and the password go along. XML
 * replies pass through ParseReply, and result names through SafeResultFileName before they become
 * paths. Problems are raised as exceptions, which PollRemoteJob turns into an outcome and a text.
 */
#include "links/remote_iqtree_job.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <pugixml.hpp>

#include "common/error_handling.h"
#include "common/errors.h"
#include "common/private_files.h"
#include "common/private_folder.h"
#include "common/string_utils.h"
#include "common/zova_ini_file.h"
#include "platform/http_client.h"
#include "platform/replace_file.h"

namespace zova {

namespace fs = std::filesystem;

namespace {

// Reads a reply as XML from a private file, as the reply came.
pugi::xml_document ParseReply(const std::string& Body, const std::string& What) {
  // The document is loaded into memory, so it stays usable after this function's folder object is
  // gone. What completes the error messages, as in "list of results".
  TPrivateFolder folder(std::string(), "zova-reply-");
  const std::string file = folder.File("reply.xml");
  std::string error;
  if (!ReplaceFileText(file, Body, error)) throw EZovaError("The job service's " + What + " could not be kept. " + error);
  pugi::xml_document doc;
  const pugi::xml_parse_result r = doc.load_file(file.c_str());
  if (!r) throw EZovaError("The job service's " + What + " could not be read: " + r.description());
  return doc;
}

// Finds the first such element at any depth. An absent element and one without text both give "",
// so callers cannot tell them apart.
std::string FirstText(const pugi::xml_document& Doc, const char* Element) {
  const pugi::xpath_node n = Doc.select_node((std::string("//") + Element).c_str());
  return n ? Trim(n.node().child_value()) : std::string();
}

void CheckStatus(const THttpReply& R, const std::string& What) {
  // Tested before the general range, so that a wrong login gets its own message; a 404 falls
  // through to the next one.
  if (R.Status == 401 || R.Status == 403)
    throw EZovaError("The job service refused the user name or password (" + std::to_string(R.Status) + ")");
  if (R.Status < 200 || R.Status >= 300)
    throw EZovaError("The job service answered the " + What + " with status " + std::to_string(R.Status));
}

}  // namespace

// Fields that cannot be read stay empty, and the constructor of TRemoteIQTreeJob then names the
// setting to fill. The limits and timeouts keep their defaults.
TRemoteJobSettings RemoteJobSettingsFromIni() {
  TRemoteJobSettings s;
  try {
    const std::string file = GetPrivateFile("Private/Ini/Settings.ini", false);
    if (!file.empty() && fs::exists(file)) {
      TZovaIniFile ini(file, false);
      s.ServiceAddress = Trim(ini.ReadString("Web services", "Remote job service", ""));
      s.AppKey = Trim(ini.ReadString("Web services", "Remote job key", ""));
    }
  } catch (const std::exception&) {
    // An unreadable settings file leaves the job service unconfigured.
  }
  return s;
}

std::string SafeResultFileName(const std::string& Name) {
  const std::string name = Trim(Name);
  if (name.empty() || name == "." || name == "..") return {};
  // The cast matters where char is signed: bytes of UTF-8 letters would be negative, fall below
  // 0x20 and get the name refused. "out.treefile" passes, "../out" gives "".
  for (char c : name)
    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return {};
  return name;
}

TRemoteIQTreeJob::TRemoteIQTreeJob(TRemoteJobSettings Settings, std::string User, std::string Password)
    : FSettings(std::move(Settings)), FUser(std::move(User)), FPassword(std::move(Password)) {
  // Checked at construction, before a request could carry the key or the password.
  if (FSettings.ServiceAddress.rfind("https://", 0) != 0)
    throw EZovaError("The job service address must be an https address (setting \"Remote job service\")");
  if (FSettings.AppKey.empty()) throw EZovaError("The job service key is not set (setting \"Remote job key\")");
}

THttpOptionsPtr TRemoteIQTreeJob::Options(const std::string& Url) const {
  // Held by pointer because the header only declares THttpOptions; its full type is known in this
  // file.
  auto o = std::make_unique<THttpOptions>();
  o->CaFile = FSettings.CaFile;
  o->TotalTimeoutSeconds = FSettings.TotalTimeoutSeconds;
  // Connecting may not take longer than the whole request: a total of 300 gives 20 seconds, a
  // total of 10 gives 10.
  o->ConnectTimeoutSeconds = std::min(20L, FSettings.TotalTimeoutSeconds);
  o->Cancel = Cancel;
  // The key and the credentials belong to the service: an address that a
  // reply names elsewhere gets neither.
  const std::string origin = HttpOriginOf(Url);
  // An address without a recognizable origin counts as foreign. Without the empty test, two
  // unreadable addresses would compare equal and the credentials would be added.
  if (origin.empty() || origin != HttpOriginOf(FSettings.ServiceAddress)) return o;
  o->Headers = {{"cipres-appkey", FSettings.AppKey}};
  o->BasicUser = FUser;
  o->BasicPassword = FPassword;
  o->AuthAddress = FSettings.ServiceAddress;
  return o;
}

std::string TRemoteIQTreeJob::Get(const std::string& Url) {
  const THttpOptionsPtr opts = Options(Url);
  const THttpOptions& o = *opts;
  try {
    const THttpReply r = HttpGet(Url, o);
    CheckStatus(r, "request");
    return r.Body;
  } catch (const THttpError& e) {
    // Only a failed connection and a timeout are reworded as an unreachable service; other
    // transport errors go on unchanged.
    if (e.Kind == THttpError::hkCannotConnect || e.Kind == THttpError::hkTimeout)
      throw EZovaError(std::string(MsgJobServiceUnreachable) + " (" + e.what() + ")");
    throw;
  }
}

void TRemoteIQTreeJob::Submit(const std::string& InputFile, const TStringList& RemoteParameters) {
  std::vector<THttpFormPart> parts = {{"tool", "IQTREE_XSEDE", "", ""}, {"vparam.specify_runtype_", "1", "", ""}};
  for (int32_t i = 0; i < RemoteParameters.Count(); ++i) {
    const std::string& line = RemoteParameters.Get(i);
    const size_t eq = line.find('=');
    // Skips lines without "=", lines with an empty name, and "input." lines, since the input file
    // is added below as a part of its own.
    if (eq == std::string::npos || eq == 0 || line.rfind("input.", 0) == 0) continue;
    // Only the first "=" separates, so "a=b=c" sends the value "b=c" under the name "a".
    parts.push_back({line.substr(0, eq), line.substr(eq + 1), "", ""});
  }
  parts.push_back({"input.infile_", "", InputFile, fs::path(InputFile).filename().string()});
  const std::string url = FSettings.ServiceAddress + "/job/" + FUser;
  const THttpOptionsPtr opts = Options(url);
  const THttpOptions& o = *opts;
  THttpReply r;
  try {
    r = HttpPostForm(url, parts, o);
  } catch (const THttpError& e) {
    if (e.Kind == THttpError::hkCannotConnect || e.Kind == THttpError::hkTimeout)
      throw EZovaError(std::string(MsgJobServiceUnreachable) + " (" + e.what() + ")");
    throw;
  }
  CheckStatus(r, "submission");
  const pugi::xml_document doc = ParseReply(r.Body, "reply to the submission");
  FJobHandle = FirstText(doc, "jobHandle");
  // Without a handle no status could be asked for, so a reply that parses but names no job is a
  // failure.
  if (FJobHandle.empty()) throw EZovaError("The job service's reply names no job");
  // With several addresses the last one stays. On a new object, a reply without one leaves the
  // address empty, which FetchResults reports.
  for (const pugi::xpath_node& n : doc.select_nodes("//resultsUri/url")) FResultsUrl = Trim(n.node().child_value());
}

// Only the exact text "true" counts as finished; another text or an absent element reads as still
// running. The address is built from the handle that Submit stored.
bool TRemoteIQTreeJob::IsFinished() {
  const pugi::xml_document doc = ParseReply(Get(FSettings.ServiceAddress + "/job/" + FUser + "/" + FJobHandle), "status");
  return FirstText(doc, "terminalStage") == "true";
}

namespace {

// The (name, address) of every file the results list names, checked whole:
// plain names, each once, https addresses, within the count.
std::vector<std::pair<std::string, std::string>> ListedResultFiles(const pugi::xml_document& Doc,
                                                                   int32_t MaxFiles) {
  std::vector<std::pair<std::string, std::string>> files;
  std::set<std::string> seen;
  const pugi::xpath_node_set entries = Doc.select_nodes("//jobfile");
  // The count is tested before any entry is looked at: with the default limit 200 entries pass and
  // 201 raise.
  if (static_cast<int64_t>(entries.size()) > MaxFiles)
    throw EZovaError(fmt::format("The job service lists {} result files; at most {} are fetched. Nothing was saved.",
                                 entries.size(), MaxFiles));
  for (const pugi::xpath_node& n : entries) {
    // The name is kept as listed for the message, since the checked name is empty when it is
    // refused.
    const std::string listed = n.node().child_value("filename");
    const pugi::xpath_node url = n.node().select_node(".//url");
    const std::string address = url ? Trim(url.node().child_value()) : std::string();
    const std::string name = SafeResultFileName(listed);
    if (name.empty())
      throw EZovaError("The job service names a result file \"" + listed +
                       "\" that is not a plain file name. Nothing was saved.");
    // Compares the trimmed names, so "a.txt" and " a.txt" collide. Let through, the second
    // download would replace the first in the job's folder.
    if (!seen.insert(name).second)
      throw EZovaError("The job service lists two result files named \"" + name + "\". Nothing was saved.");
    // An entry without an address has an empty one here and is refused by the same test.
    if (address.rfind("https://", 0) != 0)
      throw EZovaError("The job service gives the result file \"" + name +
                       "\" an address that is not https. Nothing was saved.");
    files.emplace_back(name, address);
  }
  return files;
}

}  // namespace

std::vector<std::string> TRemoteIQTreeJob::FetchResults(const std::string& OutputRoot) {
  if (FResultsUrl.empty()) throw EZovaError("The job service named no results for the job");
  const pugi::xml_document doc = ParseReply(Get(FResultsUrl), "list of results");
  // The whole list is checked before a folder is made, so a bad entry at its end costs no download
  // and leaves nothing to remove.
  const auto files = ListedResultFiles(doc, FSettings.MaxResultFiles);
  // A folder of this job's own: an earlier job's files are never overwritten.
  std::string jobName = SafeResultFileName(FJobHandle);
  // The handle comes from a reply, so it is checked like a file name; an unusable one falls back
  // to "job".
  if (jobName.empty()) jobName = "job";
  fs::create_directories(OutputRoot);
  std::string folder = (fs::path(OutputRoot) / jobName).string();
  // Looks for the first free name: for the handle "H" it tries "H", then "H-2", "H-3" and so on.
  for (int n = 2; fs::exists(folder); ++n) folder = (fs::path(OutputRoot) / (jobName + "-" + std::to_string(n))).string();
  fs::create_directories(folder);
  std::vector<std::string> written;
  try {
    FetchInto(folder, files, written);
  } catch (...) {
    // No half set of results, and no error page, is left to be taken for the job's.
    std::error_code ignored;
    // The error code keeps a failed removal from hiding the error that is raised again below.
    fs::remove_all(folder, ignored);
    throw;
  }
  // Set only after the last file is written, so a failed fetch does not change the folder reported
  // by OutputFolder.
  FOutputFolder = folder;
  return written;
}

void TRemoteIQTreeJob::FetchInto(const std::string& Folder,
                                 const std::vector<std::pair<std::string, std::string>>& Files,
                                 std::vector<std::string>& Written) {
  // The bytes still allowed, shared by all files: with a limit of 10 MB and a first file of 4 MB,
  // the second may hold 6 MB.
  int64_t left = FSettings.MaxResultBytes;
  constexpr int64_t MiB = 1024 * 1024;
  const int64_t cap = FSettings.MaxResultBytes;
  // Whole megabytes are shown as such: 268435456 gives "256 MB", while 1000 gives "1000 bytes".
  const std::string limit = cap % MiB == 0 ? fmt::format("{} MB", cap / MiB) : fmt::format("{} bytes", cap);
  for (const auto& [name, url] : Files) {
    const THttpOptionsPtr opts = Options(url);
    // A negative remainder would turn into a huge size_t and lift the limit, so it is held at 0.
    opts->MaxReplyBytes = static_cast<size_t>(std::max<int64_t>(left, 0));
    THttpReply r;
    try {
      r = HttpGet(url, *opts);
    } catch (const THttpError& e) {
      if (e.Kind == THttpError::hkTooLarge)
        throw EZovaError("The job's result files are larger than " + limit + " together (at \"" + name +
                         "\"). Nothing was saved.");
      if (e.Kind == THttpError::hkCannotConnect || e.Kind == THttpError::hkTimeout)
        throw EZovaError(std::string(MsgJobServiceUnreachable) + " (" + e.what() + ")");
      throw;
    }
    // Tested here and not by CheckStatus, so that the message names the file. An error page is
    // refused before it is counted or saved.
    if (r.Status < 200 || r.Status >= 300)
      throw EZovaError(fmt::format("The job service answered the download of \"{}\" with status {}. Nothing was saved.",
                                   name, r.Status));
    left -= static_cast<int64_t>(r.Body.size());
    const std::string target = (fs::path(Folder) / name).string();
    // A file kept from an earlier download stays whole when this one cannot be written.
    std::string error;
    if (!ReplaceFileText(target, r.Body, error)) throw EZovaError("Cannot save the job's result. " + error);
    Written.push_back(target);
  }
}

// Error is set only together with Failed; for the other outcomes it keeps what the caller had in
// it.
TPollOutcome PollRemoteJob(TRemoteIQTreeJob& Job, std::string& Error) {
  try {
    return Job.IsFinished() ? TPollOutcome::Finished : TPollOutcome::Running;
  } catch (const std::exception& e) {
    Error = UserErrorText(e);
    return TPollOutcome::Failed;
  }
}

}  // namespace zova
