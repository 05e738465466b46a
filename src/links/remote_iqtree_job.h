#pragma once
// An IQ-TREE job on a remote job service that speaks the CIPRES REST API:
// submit (the prepared NEXUS and the grid's remote parameters), ask for the
// status, fetch the result files into a folder of the job's own. Every
// request goes over HTTPS with the certificate verified; the application
// key and the user's credentials go only to the service's own origin (its
// scheme, host and port), never to another address a reply names. The
// service address and the key are settings; the password lives in this
// object only. Replies are read with an XML parser from private files.
//
// The results list is checked whole before anything is fetched: every name
// must be a plain file name (no path), no name may come twice, and the list
// holds at most MaxResultFiles files. Each download must answer with a 2xx
// status, and all of them together stay within MaxResultBytes. A list or a
// download that breaks a rule raises a message naming it, and the job's
// folder is removed again: no error page or half set is left as results.
//
// Requests block: callers run them on a worker (Cancel ends a request).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/string_list.h"

namespace zova {

struct THttpOptions;
using THttpOptionsPtr = std::unique_ptr<THttpOptions>;

inline constexpr char MsgJobServiceUnreachable[] = "The job service cannot be reached";

struct TRemoteJobSettings {
  std::string ServiceAddress;  // the REST root, "https://.../cipresrest/v1"
  std::string AppKey;
  std::string CaFile;          // tests: a certificate authority of their own
  long TotalTimeoutSeconds = 300;
  // The most result files a job may list, and the most bytes they may hold
  // together.
  int32_t MaxResultFiles = 200;
  int64_t MaxResultBytes = int64_t{256} * 1024 * 1024;
};
// The settings "Remote job service" and "Remote job key" of the section
// "Web services" in Settings.ini; empty when not configured.
TRemoteJobSettings RemoteJobSettingsFromIni();

class TRemoteIQTreeJob {
 public:
  TRemoteIQTreeJob(TRemoteJobSettings Settings, std::string User, std::string Password);

  // Submits the job: the tool, the run type, the grid's remote parameters
  // ("name=value" lines) and the input file. Raises with a message naming
  // the problem (MsgJobServiceUnreachable when the service cannot be
  // reached).
  void Submit(const std::string& InputFile, const TStringList& RemoteParameters);
  // Asks once whether the job has reached its terminal stage.
  bool IsFinished();
  // Fetches the result files into a new folder for this job under
  // OutputRoot; returns the files written. Raises (and leaves no folder)
  // for a list or a download that breaks the rules above.
  std::vector<std::string> FetchResults(const std::string& OutputRoot);

  const std::string& JobHandle() const { return FJobHandle; }
  const std::string& ResultsUrl() const { return FResultsUrl; }
  const std::string& OutputFolder() const { return FOutputFolder; }
  // Asked while a request runs; true abandons it.
  std::function<bool()> Cancel;

 private:
  std::string Get(const std::string& Url);
  // The request options for Url: the key and the credentials only when Url
  // is on the service's own origin.
  THttpOptionsPtr Options(const std::string& Url) const;
  void FetchInto(const std::string& Folder, const std::vector<std::pair<std::string, std::string>>& Files,
                 std::vector<std::string>& Written);
  TRemoteJobSettings FSettings;
  std::string FUser;
  std::string FPassword;
  std::string FJobHandle;
  std::string FResultsUrl;
  std::string FOutputFolder;
};

// A name from a reply as a file name in the job's folder: the name with
// blanks trimmed; "" (refused) for a name that is a path (holds "/" or "\"),
// is "." or "..", holds a control character, or is empty.
std::string SafeResultFileName(const std::string& Name);

// Polling with one message for a failure: a failed status request ends the
// polling (the caller shows the error once) instead of repeating it.
enum class TPollOutcome : uint8_t { Running, Finished, Failed };
TPollOutcome PollRemoteJob(TRemoteIQTreeJob& Job, std::string& Error);

}  // namespace zova
