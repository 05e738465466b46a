/*
 * Packs the inputs of a sparse-learning job into a zip archive, posts it with an e-mail address
 * and turns the answer into a TQvlReply. GenerateQvlArchive collects entry names and source paths
 * first and writes the archive as its last real step. The parameter lines name files without their
 * folders, so those names have to match the archive's entries. The endpoint comes from the
 * preferences or from an override kept behind a mutex. TQvlThread posts a finished archive and
 * leaves the answer to ParseQvlReply, which reports a bad answer in the reply's Log instead of
 * raising.
 */
#include "links/qvl_upload.h"

#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>

#include "common/error_handling.h"
#include "common/errors.h"
#include "common/main_menu_preferences.h"
#include "links/qvl_linker.h"
#include "common/string_utils.h"
#include "platform/http_client.h"
#include "platform/replace_file.h"
#include "platform/zip_archive.h"

namespace zova {

namespace {

namespace fs = std::filesystem;

// An empty name, a folder and a path that cannot be examined all count as absent; the error code
// keeps the test from throwing.
bool Exists(const std::string& File) {
  std::error_code ec;
  return !File.empty() && fs::is_regular_file(File, ec);
}

std::string NameOf(const std::string& File) { return fs::path(File).filename().string(); }

// Eight decimals each: 0.1, 1 and 0.05 give "0.10000000,1.00000000,0.05000000". This format
// ignores the locale, so a decimal comma cannot mix with the separating ones.
std::string Grid(double Min, double Max, double Step) { return fmt::format("{:.8f},{:.8f},{:.8f}", Min, Max, Step); }

// A scratch folder of one archive, removed with what it holds.
struct TScratch {
  fs::path Dir;
  TScratch() {
    // mkdtemp overwrites the six X's in place with a unique ending, so it needs a writable buffer
    // and not a constant.
    std::string pattern = (fs::temp_directory_path() / "zova_qvl_XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw EZovaError("unable to create temp file");
    Dir = pattern;
  }
  // The error code overload keeps a failed removal from throwing out of the destructor, which
  // would end the program.
  ~TScratch() {
    std::error_code ec;
    fs::remove_all(Dir, ec);
  }
  // The returned path is valid only as long as this object lives.
  std::string Write(const std::string& Name, const std::vector<std::string>& Lines) const {
    const std::string file = (Dir / Name).string();
    std::string error;
    if (!ReplaceFileSafely(file, [&](std::ostream& Out) { for (const std::string& l : Lines) Out << l << "\n"; }, error))
      throw EZovaError("Cannot prepare the files to upload. " + error);
    return file;
  }
};

}  // namespace

std::vector<std::string> QvlTreeBasedParamStrings(const TQvlSettings& S, const std::string& TreeFile) {
  std::vector<std::string> lines;
  // An empty path stands for a Newick text and gives the fixed name that GenerateQvlArchive also
  // uses for the entry.
  lines.push_back(std::string("tree\t") + (TreeFile.empty() ? QvlNewickName : NameOf(TreeFile)));
  if (Exists(S.NodeListFile)) lines.push_back("nodelist\t" + NameOf(S.NodeListFile));
  return lines;
}

std::vector<std::string> QvlResponseBasedParamStrings(const std::string& ResponseFile) {
  return {"response\t" + NameOf(ResponseFile)};
}

std::vector<std::string> QvlGlobalParamStrings(const TQvlSettings& S) {
  std::vector<std::string> lines;
  // Either two fixed values or two grids are written, not both; a fixed 0.1 becomes "0.10".
  if (S.FixedSparsity) {
    lines.push_back(fmt::format("lambda1\t{:.2f}", S.Lambda1));
    lines.push_back(fmt::format("lambda2\t{:.2f}", S.Lambda2));
  } else {
    lines.push_back("grid_z " + Grid(S.Lambda1Min, S.Lambda1Max, S.Lambda1Step));
    lines.push_back("grid_y " + Grid(S.Lambda2Min, S.Lambda2Max, S.Lambda2Step));
  }
  lines.push_back(std::string("aln_list\t") + QvlAlignmentListName);
  if (Exists(S.GenePenaltiesFile)) lines.push_back("gene_penalties\t" + NameOf(S.GenePenaltiesFile));
  if (Exists(S.SlepOptionsFile)) lines.push_back("slep_opts\t" + NameOf(S.SlepOptionsFile));
  lines.push_back("method\t" + LowerCase(S.Method));
  if (S.SmartSampling) lines.push_back("smart_sampling\t" + std::to_string(S.SmartSamplingValue));
  lines.push_back("gene_display_limit\t" + std::to_string(S.GeneDisplayLimit));
  // The default cutoff of 0 writes no line; the small bound treats rounding remains near zero as
  // 0.
  if (S.GeneDisplayCutoff > 1e-12) lines.push_back(fmt::format("gene_display_cutoff\t{:.8f}", S.GeneDisplayCutoff));
  return lines;
}

std::string QvlArchiveEntryName(const std::string& File) { return QvlArchiveFolder + NameOf(File); }

void GenerateQvlArchive(const TQvlArchiveInput& In, const std::string& Archive, std::vector<std::string>& Log) {
  if (In.AlignmentFiles.empty()) throw EZovaError("no alignment files were found");
  // The entries hold paths into this folder, so it has to outlive WriteZipArchive below.
  const TScratch scratch;
  std::vector<TZipSource> entries;
  std::vector<std::string> listed;
  for (const std::string& f : In.AlignmentFiles) {
    entries.push_back({QvlArchiveEntryName(f), f});
    listed.push_back(NameOf(f));
  }
  // A Newick text passes an empty path here, so that the tree line does not name the temporary
  // file, whose own name differs from the entry's.
  std::vector<std::string> params =
      In.TreeBased ? QvlTreeBasedParamStrings(In.Settings, In.TreeIsNewickText ? std::string() : In.TreeOrResponseFile)
                   : QvlResponseBasedParamStrings(In.TreeOrResponseFile);
  for (std::string& l : QvlGlobalParamStrings(In.Settings)) params.push_back(std::move(l));
  entries.push_back({std::string(QvlArchiveFolder) + QvlParametersName, scratch.Write(QvlParametersName, params)});
  std::string shown = "generated parameters file with the following settings: ";
  for (const std::string& l : params) shown += "\t" + l + "\t";
  Log.push_back(shown);
  // The same existence tests as in the parameter lines, so an optional file is packed when a line
  // names it. The node list is told apart by its address, because response runs write no nodelist
  // line.
  for (const std::string* f : {&In.Settings.NodeListFile, &In.Settings.GenePenaltiesFile, &In.Settings.SlepOptionsFile})
    if ((f != &In.Settings.NodeListFile || In.TreeBased) && Exists(*f))
      entries.push_back({QvlArchiveEntryName(*f), *f});
  entries.push_back(
      {std::string(QvlArchiveFolder) + QvlAlignmentListName, scratch.Write(QvlAlignmentListName, listed)});
  Log.push_back(fmt::format("found {} alignment files for submission", listed.size()));
  // Nothing has been written to Archive yet, so raising here leaves no partial archive.
  if (In.TreeOrResponseFile.empty())
    throw EZovaError(In.TreeBased ? "Application error - newick tree file not resolved"
                                  : "Please specify a response file");
  // The parameter line names the Newick text's tree; the entry carries that name too.
  entries.push_back({In.TreeBased && In.TreeIsNewickText ? std::string(QvlArchiveFolder) + QvlNewickName
                                                         : QvlArchiveEntryName(In.TreeOrResponseFile),
                     In.TreeOrResponseFile});
  Log.push_back("generating zip archive (Please Wait...)");
  WriteZipArchive(Archive, entries);
  Log.push_back("zip archive generated");
}

namespace {
// Guards the override, which one thread may set while another asks for the endpoint.
std::mutex QvlEndpointLock;
std::string QvlEndpointOverride;
}  // namespace

void SetQvlUploadEndpointOverride(const std::string& Url) {
  std::lock_guard<std::mutex> g(QvlEndpointLock);
  QvlEndpointOverride = Url;
}

std::string GetQvlDocumentationAddress(std::string& Problem) {
  Problem.clear();
  const std::string page = ReadQvlSetting(QvlDocumentationKey);
  if (page.rfind("https://", 0) != 0 || page.size() <= 8) {
    Problem = std::string("No Ophrix documentation address is set. Add ") + QvlDocumentationKey +
              "=https://<page> to the [Outside Programs] section of " + PreferencesFileForMessages() + ".";
    return {};
  }
  return page;
}

std::string GetQvlUploadEndpoint(std::string& Problem) {
  Problem.clear();
  {
    std::lock_guard<std::mutex> g(QvlEndpointLock);
    // An override is returned as given, so it has to be the whole upload address, path included.
    if (!QvlEndpointOverride.empty()) return QvlEndpointOverride;
  }
  std::string host = ReadQvlSetting(QvlServerKey);
  while (!host.empty() && host.back() == '/') host.pop_back();
  // The e-mail address and the data travel encrypted, to a verified host only.
  if (host.rfind("https://", 0) != 0 || host.size() <= 8) {
    Problem = std::string("No Quorvel server is set. Add ") + QvlServerKey + "=https://<host> to the [Outside Programs] "
              "section of " + PreferencesFileForMessages() + ".";
    return {};
  }
  return host + "/qvl_upload.php";
}

std::string ExtractQvlJobId(const std::string& Text) {
  // "Your job id is 4711." is cut at its last blank and then loses the dot, giving "4711". A text
  // without separators is taken whole.
  const size_t cut = Text.find_last_of("\t\"' ");
  std::string id = cut == std::string::npos ? Text : Text.substr(cut + 1);
  while (!id.empty() && id.back() == '.') id.pop_back();
  return id;
}

// Each failed check raises to the one handler at the end, so callers get a reply and the reason
// stands last in its Log.
TQvlReply ParseQvlReply(long HttpStatus, const std::string& Body) {
  TQvlReply r;
  r.Log.push_back("received server response: " + Body);
  try {
    if (Trim(Body).empty()) throw EZovaError("the QVL server did not provide a response");
    nlohmann::json j;
    try {
      j = nlohmann::json::parse(Body);
    } catch (const nlohmann::json::exception&) {
      // Replaces the parser's own message with one that shows what the server sent.
      throw EZovaError("invalid server response: " + Body);
    }
    if (!j.is_object()) throw EZovaError("invalid server response: " + Body);
    const auto success = j.find("success");
    if (success == j.end() || !success->is_boolean()) {
      r.ServerMessage = Body;
      throw EZovaError("invalid server response (" + Body + ") - missing \"success\" field");
    }
    const auto message = j.find("message");
    if (message == j.end() || !message->is_string()) {
      r.ServerMessage = Body;
      throw EZovaError("invalid server response (" + Body + ") - missing \"message\" field");
    }
    // Stored before the status is tested, so the server's explanation survives a refusal with,
    // say, status 500.
    r.ServerMessage = message->get<std::string>();
    // A refusal's text is no job id, and neither is an error page's.
    if (HttpStatus < 200 || HttpStatus > 299)
      throw EZovaError(fmt::format("the QVL server answered with HTTP status {}", HttpStatus));
    // A well-formed "success": false with a 2xx status is no parse failure: the reply has no job
    // id, and ServerMessage tells why.
    r.Success = success->get<bool>();
    if (r.Success) {
      r.JobId = ExtractQvlJobId(r.ServerMessage);
      r.Log.push_back("Quorvel job submitted successfully");
    }
  } catch (const std::exception& e) {
    r.Success = false;
    r.JobId.clear();
    r.Log.push_back(std::string("failed to parse server response: ") + UserErrorText(e));
  }
  return r;
}

TQvlThread::TQvlThread(std::string Endpoint, std::string ArchiveFile, std::string EmailAddress)
    : TZOVAThread(true),
      FEndpoint(std::move(Endpoint)),
      FArchiveFile(std::move(ArchiveFile)),
      FEmailAddress(std::move(EmailAddress)) {
  IsSuccess = false;
}

TQvlThread::~TQvlThread() = default;

// Exceptions are caught here and logged, so that a failed upload ends as an unsuccessful Reply and
// does not escape the worker.
void TQvlThread::Execute() {
  try {
    if (!Exists(FArchiveFile)) throw EZovaError("Archive file missing: " + FArchiveFile);
    Reply.Log.push_back("sending request to " + FEndpoint);
    THttpOptions options;
    options.Cancel = [this] { return Terminated(); };
    const THttpReply http = HttpPostForm(
        FEndpoint, {{"email", FEmailAddress, "", ""}, {"file", "", FArchiveFile, NameOf(FArchiveFile)}}, options);
    // The assignment below replaces the whole Reply, its Log included. The earlier lines are kept
    // aside and put back in front, so the log reads in the order of events.
    std::vector<std::string> sent = std::move(Reply.Log);
    Reply = ParseQvlReply(http.Status, http.Body);
    Reply.Log.insert(Reply.Log.begin(), sent.begin(), sent.end());
  } catch (const std::exception& e) {
    Reply.Success = false;
    Reply.Log.push_back(UserErrorText(e));
  }
  // Set last, after both the normal and the failed path have settled Reply.Success.
  IsSuccess = Reply.Success;
}

}  // namespace zova
