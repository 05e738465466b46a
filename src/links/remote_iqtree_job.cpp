#include "links/remote_iqtree_job.h"

#include <filesystem>
#include <fstream>
#include <pugixml.hpp>

#include "common/errors.h"
#include "common/private_files.h"
#include "common/private_folder.h"
#include "common/string_utils.h"
#include "common/zova_ini_file.h"
#include "platform/http_client.h"

namespace zova {

namespace fs = std::filesystem;

namespace {

// Reads a reply as XML from a private file, as the reply came.
pugi::xml_document ParseReply(const std::string& Body, const std::string& What) {
  TPrivateFolder folder(std::string(), "zova-reply-");
  const std::string file = folder.File("reply.xml");
  {
    std::ofstream out(file, std::ios::binary);
    out << Body;
  }
  pugi::xml_document doc;
  const pugi::xml_parse_result r = doc.load_file(file.c_str());
  if (!r) throw EZovaError("The job service's " + What + " could not be read: " + r.description());
  return doc;
}

std::string FirstText(const pugi::xml_document& Doc, const char* Element) {
  const pugi::xpath_node n = Doc.select_node((std::string("//") + Element).c_str());
  return n ? Trim(n.node().child_value()) : std::string();
}

void CheckStatus(const THttpReply& R, const std::string& What) {
  if (R.Status == 401 || R.Status == 403)
    throw EZovaError("The job service refused the user name or password (" + std::to_string(R.Status) + ")");
  if (R.Status < 200 || R.Status >= 300)
    throw EZovaError("The job service answered the " + What + " with status " + std::to_string(R.Status));
}

}  // namespace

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
  std::string base = Name;
  const size_t cut = base.find_last_of("/\\");
  if (cut != std::string::npos) base = base.substr(cut + 1);
  std::string clean;
  for (char c : base)
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f && c != ':') clean += c;
  clean = Trim(clean);
  if (clean.empty() || clean == "." || clean == "..") return {};
  return clean;
}

TRemoteIQTreeJob::TRemoteIQTreeJob(TRemoteJobSettings Settings, std::string User, std::string Password)
    : FSettings(std::move(Settings)), FUser(std::move(User)), FPassword(std::move(Password)) {
  if (FSettings.ServiceAddress.rfind("https://", 0) != 0)
    throw EZovaError("The job service address must be an https address (setting \"Remote job service\")");
  if (FSettings.AppKey.empty()) throw EZovaError("The job service key is not set (setting \"Remote job key\")");
}

THttpOptionsPtr TRemoteIQTreeJob::Options() const {
  auto o = std::make_unique<THttpOptions>();
  o->CaFile = FSettings.CaFile;
  o->TotalTimeoutSeconds = FSettings.TotalTimeoutSeconds;
  o->ConnectTimeoutSeconds = std::min(20L, FSettings.TotalTimeoutSeconds);
  o->Cancel = Cancel;
  o->Headers = {{"cipres-appkey", FSettings.AppKey}};
  // The credentials belong to the service: no other host gets them.
  o->BasicUser = FUser;
  o->BasicPassword = FPassword;
  o->AuthHost = HttpHostOf(FSettings.ServiceAddress);
  return o;
}

std::string TRemoteIQTreeJob::Get(const std::string& Url) {
  const THttpOptionsPtr opts = Options();
  const THttpOptions& o = *opts;
  try {
    const THttpReply r = HttpGet(Url, o);
    CheckStatus(r, "request");
    return r.Body;
  } catch (const THttpError& e) {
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
    if (eq == std::string::npos || eq == 0 || line.rfind("input.", 0) == 0) continue;
    parts.push_back({line.substr(0, eq), line.substr(eq + 1), "", ""});
  }
  parts.push_back({"input.infile_", "", InputFile, fs::path(InputFile).filename().string()});
  const THttpOptionsPtr opts = Options();
  const THttpOptions& o = *opts;
  THttpReply r;
  try {
    r = HttpPostForm(FSettings.ServiceAddress + "/job/" + FUser, parts, o);
  } catch (const THttpError& e) {
    if (e.Kind == THttpError::hkCannotConnect || e.Kind == THttpError::hkTimeout)
      throw EZovaError(std::string(MsgJobServiceUnreachable) + " (" + e.what() + ")");
    throw;
  }
  CheckStatus(r, "submission");
  const pugi::xml_document doc = ParseReply(r.Body, "reply to the submission");
  FJobHandle = FirstText(doc, "jobHandle");
  if (FJobHandle.empty()) throw EZovaError("The job service's reply names no job");
  for (const pugi::xpath_node& n : doc.select_nodes("//resultsUri/url")) FResultsUrl = Trim(n.node().child_value());
}

bool TRemoteIQTreeJob::IsFinished() {
  const pugi::xml_document doc = ParseReply(Get(FSettings.ServiceAddress + "/job/" + FUser + "/" + FJobHandle), "status");
  return FirstText(doc, "terminalStage") == "true";
}

std::vector<std::string> TRemoteIQTreeJob::FetchResults(const std::string& OutputRoot) {
  if (FResultsUrl.empty()) throw EZovaError("The job service named no results for the job");
  const pugi::xml_document doc = ParseReply(Get(FResultsUrl), "list of results");
  std::vector<std::string> urls, names;
  for (const pugi::xpath_node& n : doc.select_nodes("//url")) urls.push_back(Trim(n.node().child_value()));
  for (const pugi::xpath_node& n : doc.select_nodes("//filename")) names.push_back(n.node().child_value());
  // A folder of this job's own: an earlier job's files are never overwritten.
  std::string jobName = SafeResultFileName(FJobHandle);
  if (jobName.empty()) jobName = "job";
  fs::create_directories(OutputRoot);
  std::string folder = (fs::path(OutputRoot) / jobName).string();
  for (int n = 2; fs::exists(folder); ++n) folder = (fs::path(OutputRoot) / (jobName + "-" + std::to_string(n))).string();
  fs::create_directories(folder);
  FOutputFolder = folder;
  std::vector<std::string> written;
  const THttpOptionsPtr opts = Options();
  const THttpOptions& o = *opts;
  for (size_t j = 0; j < urls.size() && j < names.size(); ++j) {
    const std::string name = SafeResultFileName(names[j]);
    if (name.empty() || urls[j].rfind("https://", 0) != 0) continue;
    const std::string target = (fs::path(folder) / name).string();
    HttpGetToFile(urls[j], target, o);
    written.push_back(target);
  }
  return written;
}

TPollOutcome PollRemoteJob(TRemoteIQTreeJob& Job, std::string& Error) {
  try {
    return Job.IsFinished() ? TPollOutcome::Finished : TPollOutcome::Running;
  } catch (const std::exception& e) {
    Error = e.what();
    return TPollOutcome::Failed;
  }
}

}  // namespace zova
