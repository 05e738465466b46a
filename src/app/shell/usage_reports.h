#pragma once
// The data-collection choice, the questionnaire and the usage reports.
//
// Consent comes first: a usage record or a questionnaire goes out only when
// the user allowed collection (the preference is read when the report is
// queued); the choice report itself says "optin" or "optout" once per change
// of the choice. Every report goes to the maker's web site, an address of
// the installation (service_settings.h); with no address nothing is sent.
// Query values are percent-encoded, so an id or version text cannot add
// parameters of its own.
//
// The files live in the folder shared by all builds (GetZovaGlobalFile):
// "ZovaDataCollectPrefs.txt", "userType.txt", "demographics.json",
// "optedIn.txt", "optedOut.txt" and "prefsSaved.txt". The functions here take
// that folder as an argument so tests use a scratch folder.
//
// Reports run on one worker of TReportQueue, one after another, each with
// short time limits; errors are dropped. The queue's destructor abandons
// what is left and waits for the worker, so the program never hangs on the
// network at exit.

#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "platform/http_client.h"

namespace zova {

inline constexpr char UsageUploadPath[] = "/current_release/upload_usage_statistics.php";
inline constexpr char ChoiceReportPath[] = "/current_release/updateDataCollectPrefs.php";
inline constexpr char DemographicsFileName[] = "demographics.json";
inline constexpr char OptedInFileName[] = "optedIn.txt";
inline constexpr char OptedOutFileName[] = "optedOut.txt";
inline constexpr char PrefsSavedFileName[] = "prefsSaved.txt";
inline constexpr long ReportConnectTimeoutSeconds = 10;
inline constexpr long ReportTotalTimeoutSeconds = 20;

// ---- The questionnaire ----
inline constexpr int32_t DemographicsCount = 16;
// Member names in the order of the JSON object (after "guid").
extern const std::array<const char*, DemographicsCount> DemographicsMembers;
// Check-box captions, same order.
extern const std::array<const char*, DemographicsCount> DemographicsCaptions;

struct TDemographics {
  std::array<bool, DemographicsCount> Ticked{};
  bool SelectionIsMade() const;
};
// One line: {"guid":"{...}","researcher_academia":false,...}.
std::string GetFeedbackJSON(const std::string& Guid, const TDemographics& Answers);
// Sets the boxes member by member; a missing or non-Boolean member stops
// the load (false, Error set) and the boxes set before it keep their states.
bool LoadFeedbackFromJSON(const std::string& Text, TDemographics& Answers, std::string& Error);
// "OTHER_UNDEFINED" when not allowed; else "Researcher", "Student",
// "Instructor" or "OTHER_UNDEFINED" by the ticked boxes.
std::string UserTypeString(bool Allowed, const TDemographics& Answers);

// ---- The choice report ----
// "<Website>/current_release/updateDataCollectPrefs.php?pref=optin&version=...
// &major=...&minor=...&guid=...&rt=...&os=..." with every value encoded.
std::string ChoiceReportUrl(const std::string& Website, bool OptIn, const std::string& Guid);
// After a Save: deletes the stale marker and "prefsSaved.txt" when the
// choice changed (or no marker exists); true when a choice report is due.
bool UpdateServerWithPrefs(const std::string& GlobalFolder, bool Allowed);
// Whether a choice report is due ("prefsSaved.txt" missing).
bool ChoiceReportDue(const std::string& GlobalFolder);
// The choice to report, writing the marker when none exists yet.
bool ChoiceReportOptIn(const std::string& GlobalFolder, bool Allowed);

// ---- Sending (worker thread) ----
using THttpPoster = std::function<THttpReply(const std::string& Url, const std::string& Body,
                                             const std::string& ContentType, const THttpOptions& Options)>;
using THttpGetter2 = std::function<THttpReply(const std::string& Url, const THttpOptions& Options)>;
struct TReportTransport {
  THttpPoster Post = HttpPostBody;
  THttpGetter2 Get = HttpGet;
};
THttpOptions ReportHttpOptions(std::function<bool()> Cancel = {});
// Posts a usage record or questionnaire; nothing without a site or text.
// Returns whether a request was answered with status 200.
bool PostReport(const std::string& Website, const std::string& Json, const TReportTransport& Transport,
                const std::function<bool()>& Cancel = {});
// Sends the choice report and, on status 200, writes "prefsSaved.txt".
bool SendChoiceReport(const std::string& Website, const std::string& GlobalFolder, bool Allowed,
                      const std::string& Guid, const TReportTransport& Transport,
                      const std::function<bool()>& Cancel = {});

// One worker that sends the reports in order.
class TReportQueue {
 public:
  using TJob = std::function<void(const std::function<bool()>& Cancel)>;
  TReportQueue();
  ~TReportQueue();
  TReportQueue(const TReportQueue&) = delete;
  TReportQueue& operator=(const TReportQueue&) = delete;
  void Add(TJob Job);
  // Waits until every queued job has run (tests).
  void Drain();

 private:
  void Run();
  std::mutex FLock;
  std::condition_variable FWake;
  std::deque<TJob> FJobs;
  bool FStop = false;
  bool FBusy = false;
  std::thread FWorker;
};

// The program's queue (created on first use, ended at exit).
TReportQueue& ReportQueue();

// The usage-record upload with consent: queues the record when the site is
// set and collection is allowed now; returns whether it was queued.
bool QueueUsageRecord(const std::string& Json, bool Allowed, const std::string& Website,
                      TReportQueue& Queue = ReportQueue(), TReportTransport Transport = {});

}  // namespace zova
