#pragma once
// An IQ-TREE job on a remote job service that speaks the CIPRES REST API:
// submit (the prepared NEXUS and the grid's remote parameters), ask for the
// status, fetch the result files into a folder of the job's own. Every
// request goes over HTTPS with the certificate verified, carries the
// application key, and sends the user's credentials only to the service's
// own host. The service address and the key are settings; the password
// lives in this object only. Replies are read with an XML parser from
// private files; result names become plain base names.
//
// Requests block: callers run them on a worker (Cancel ends a request).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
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
  // OutputRoot; returns the files written.
  std::vector<std::string> FetchResults(const std::string& OutputRoot);

  const std::string& JobHandle() const { return FJobHandle; }
  const std::string& ResultsUrl() const { return FResultsUrl; }
  const std::string& OutputFolder() const { return FOutputFolder; }
  // Asked while a request runs; true abandons it.
  std::function<bool()> Cancel;

 private:
  std::string Get(const std::string& Url);
  THttpOptionsPtr Options() const;
  TRemoteJobSettings FSettings;
  std::string FUser;
  std::string FPassword;
  std::string FJobHandle;
  std::string FResultsUrl;
  std::string FOutputFolder;
};

// A name from a reply as a plain file name: its last path part, without
// "..", separators or control characters; "" when nothing usable is left.
std::string SafeResultFileName(const std::string& Name);

// Polling with one message for a failure: a failed status request ends the
// polling (the caller shows the error once) instead of repeating it.
enum class TPollOutcome : uint8_t { Running, Finished, Failed };
TPollOutcome PollRemoteJob(TRemoteIQTreeJob& Job, std::string& Error);

}  // namespace zova
