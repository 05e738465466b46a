/*
 * Handles the demographic answers, the report of the user's opt-in or opt-out, and the sending of
 * usage records. The choice lives in marker files in the global folder: UpdateServerWithPrefs
 * removes those that no longer fit, then SendChoiceReport settles the choice, sends it and marks
 * it as saved. QueueUsageRecord wraps PostReport in a job for TReportQueue, whose single worker
 * thread runs jobs in the order added. One lock guards the job list, the busy flag and the stop
 * flag. Failed sends come back as false or are dropped, without a message.
 */
#include "app/shell/usage_reports.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "common/string_utils.h"
#include "common/version.h"
#include "platform/replace_file.h"

namespace zova {

// The position is the index into TDemographics::Ticked, DemographicsCaptions and the groups in
// UserTypeString, so a new member in the middle would shift them all. The names are also the JSON
// keys: after a rename, LoadFeedbackFromJSON refuses text saved before.
const std::array<const char*, DemographicsCount> DemographicsMembers = {
    "researcher_academia", "researcher_industry", "researcher_government", "researcher_postdoc",
    "instructor_1_12",     "instructor_college",  "student_doctoral",      "student_masters",
    "student_bachelors",   "student_1_12",        "located_in_us",         "under_represented_minority",
    "first_gen_student",   "has_disability",      "low_income_background", "declined"};

// Caption i describes member i: index 4 is "instructor_1_12" and "Teacher (Grades 1-12)".
const std::array<const char*, DemographicsCount> DemographicsCaptions = {"Researcher (University/Institute)",
                                                                         "Researcher (Industry/For-profit)",
                                                                         "Researcher (Government)",
                                                                         "Postdoctoral (Postgraduate)",
                                                                         "Teacher (Grades 1-12)",
                                                                         "Teacher (College/University)",
                                                                         "Doctoral (PHD/MD) Student",
                                                                         "Master's Student",
                                                                         "Bachelor's Student",
                                                                         "School Student (Grades 1-12)",
                                                                         "Located in the United States",
                                                                         "Identify as Under-represented Minority",
                                                                         "First-generation Student/Researcher",
                                                                         "Identify as a Person With a Disability",
                                                                         "Come From a Low-income Background",
                                                                         "None Apply or Prefer to Not Answer"};

namespace {

bool ReportFileExists(const std::string& File) {
  std::error_code ec;
  return std::filesystem::is_regular_file(File, ec);
}
void RemoveReportFile(const std::string& File) {
  std::error_code ec;
  std::filesystem::remove(File, ec);
}
void WriteLines(const std::string& File, const std::vector<std::string>& Lines) {
  std::string text;
  for (const std::string& l : Lines) text += l + '\n';
  std::string error;
  ReplaceFileText(File, text, error);  // markers only: a failed write is not worth a message
}
// Adds a slash unless the folder is empty or ends in one: "/a" and "/a/" both give "/a/name", and
// "" gives the bare name.
std::string InFolder(const std::string& Folder, const char* Name) {
  return Folder + (Folder.empty() || Folder.back() == '/' ? "" : "/") + Name;
}

}  // namespace

// The last answer, "declined", counts too, so declining is also a selection.
bool TDemographics::SelectionIsMade() const {
  for (bool t : Ticked)
    if (t) return true;
  return false;
}

std::string GetFeedbackJSON(const std::string& Guid, const TDemographics& Answers) {
  // The ordered form keeps insertion order, with guid first and the answers in table order; plain
  // nlohmann::json would sort the keys.
  nlohmann::ordered_json j;
  j["guid"] = Guid;
  for (size_t i = 0; i < DemographicsMembers.size(); ++i) j[DemographicsMembers[i]] = Answers.Ticked[i];
  return j.dump();
}

bool LoadFeedbackFromJSON(const std::string& Text, TDemographics& Answers, std::string& Error) {
  // The false turns parse exceptions off; bad text yields a discarded value, tested next.
  const nlohmann::json j = nlohmann::json::parse(Text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    Error = "corrupt demographics json";
    return false;
  }
  // Each member must be present and a real true/false; 1 or "true" is refused. Answers is filled
  // along the way, so after a false return its earlier ticks may already be new: use it only on
  // success.
  for (size_t i = 0; i < DemographicsMembers.size(); ++i) {
    const auto it = j.find(DemographicsMembers[i]);
    if (it == j.end() || !it->is_boolean()) {
      Error = std::string("demographics json: \"") + DemographicsMembers[i] + "\" is missing or not true/false";
      return false;
    }
    Answers.Ticked[i] = it->get<bool>();
  }
  return true;
}

std::string UserTypeString(bool Allowed, const TDemographics& Answers) {
  if (!Allowed) return "OTHER_UNDEFINED";
  const auto& t = Answers.Ticked;
  // The first matching group wins: Postdoctoral (3) with Doctoral (6) gives "Researcher". Indexes
  // 10 to 15 say nothing about the type, so ticking just those gives "OTHER_UNDEFINED".
  if (t[0] || t[1] || t[2] || t[3]) return "Researcher";
  if (t[6] || t[7] || t[8] || t[9]) return "Student";
  if (t[4] || t[5]) return "Instructor";
  return "OTHER_UNDEFINED";
}

std::string ChoiceReportUrl(const std::string& Website, bool OptIn, const std::string& Guid) {
  // The release type is "Stable" for developer builds too: the service knows three.
  const std::string rt = ZovaReleaseType == zrtAlpha ? "Alpha" : ZovaReleaseType == zrtBeta ? "Beta" : "Stable";
  // Website and path are joined as they are, with no slash added. The values from elsewhere are
  // encoded so that an "&" or a space in one cannot break up the query.
  return Website + ChoiceReportPath + "?pref=" + (OptIn ? "optin" : "optout") +
         "&version=" + UrlEncodeComponent(VER_ZOVA_BUILD()) + "&major=" + UrlEncodeComponent(VER_ZOVA_MAJOR_CHAR()) +
         "&minor=" + UrlEncodeComponent(VER_ZOVA_MINOR_STR()) + "&guid=" + UrlEncodeComponent(Guid) +
         "&rt=" + UrlEncodeComponent(rt) + "&os=" + UrlEncodeComponent(OPERATING_SYSTEM());
}

// Removes the marker that contradicts Allowed, and returns true when the choice has to be reported
// again. It writes no new marker; ChoiceReportOptIn does that when the report is sent.
bool UpdateServerWithPrefs(const std::string& GlobalFolder, bool Allowed) {
  const std::string in = InFolder(GlobalFolder, OptedInFileName);
  const std::string out = InFolder(GlobalFolder, OptedOutFileName);
  bool changed = false;
  if (Allowed && ReportFileExists(out)) {
    RemoveReportFile(out);
    changed = true;
  }
  if (!Allowed && ReportFileExists(in)) {
    RemoveReportFile(in);
    changed = true;
  }
  // True on a first run, and also after a removal above left no marker.
  if (!ReportFileExists(in) && !ReportFileExists(out)) changed = true;
  // Removing this marker is what makes ChoiceReportDue answer true.
  if (changed) RemoveReportFile(InFolder(GlobalFolder, PrefsSavedFileName));
  return changed;
}

bool ChoiceReportDue(const std::string& GlobalFolder) {
  return !ReportFileExists(InFolder(GlobalFolder, PrefsSavedFileName));
}

bool ChoiceReportOptIn(const std::string& GlobalFolder, bool Allowed) {
  // A marker on disk outranks Allowed, and opted-out is looked at first, so it wins if both exist.
  // After the user changes the setting, UpdateServerWithPrefs must therefore run first, or the old
  // choice is sent.
  if (ReportFileExists(InFolder(GlobalFolder, OptedOutFileName))) return false;
  if (ReportFileExists(InFolder(GlobalFolder, OptedInFileName))) return true;
  if (Allowed)
    WriteLines(InFolder(GlobalFolder, OptedInFileName), {"ok to collect anonymous usage data"});
  else
    WriteLines(InFolder(GlobalFolder, OptedOutFileName), {"not ok to collect anonymous usage data"});
  return Allowed;
}

THttpOptions ReportHttpOptions(std::function<bool()> Cancel) {
  THttpOptions o;
  o.ConnectTimeoutSeconds = ReportConnectTimeoutSeconds;
  o.TotalTimeoutSeconds = ReportTotalTimeoutSeconds;
  o.MaxReplyBytes = 64 * 1024;
  o.Cancel = std::move(Cancel);
  return o;
}

bool PostReport(const std::string& Website, const std::string& Json, const TReportTransport& Transport,
                const std::function<bool()>& Cancel) {
  if (Website.empty() || Json.empty()) return false;
  try {
    // Sent once with no retry; a status other than 200 and an exception both give false.
    return Transport.Post(Website + UsageUploadPath, Json, "application/json", ReportHttpOptions(Cancel)).Status == 200;
  } catch (const std::exception&) {
    return false;
  }
}

bool SendChoiceReport(const std::string& Website, const std::string& GlobalFolder, bool Allowed,
                      const std::string& Guid, const TReportTransport& Transport, const std::function<bool()>& Cancel) {
  if (Website.empty() || !ChoiceReportDue(GlobalFolder)) return false;
  try {
    // Writes the choice marker if there is none yet, before the request, so the choice is on disk
    // even if sending fails.
    const bool optIn = ChoiceReportOptIn(GlobalFolder, Allowed);
    const THttpReply reply = Transport.Get(ChoiceReportUrl(Website, optIn, Guid), ReportHttpOptions(Cancel));
    if (reply.Status != 200) return false;
    // Written after a 200 and not before: until then the report stays due and a later call tries
    // again.
    WriteLines(InFolder(GlobalFolder, PrefsSavedFileName),
               {optIn ? "ok to collect anonymous usage data" : "not ok to collect anonymous usage data",
                "user preference uploaded to server"});
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// ---- The queue ----

TReportQueue::TReportQueue() : FWorker([this] { Run(); }) {}

// Waiting jobs are dropped, not sent. A running one sees its cancel function turn true, and join
// waits for it to return, so a job that ignores cancel holds up the shutdown.
TReportQueue::~TReportQueue() {
  {
    std::lock_guard<std::mutex> g(FLock);
    FStop = true;
    FJobs.clear();
  }
  FWake.notify_all();
  FWorker.join();
}

void TReportQueue::Add(TJob Job) {
  {
    std::lock_guard<std::mutex> g(FLock);
    if (FStop) return;
    FJobs.push_back(std::move(Job));
  }
  // The worker and Drain wait on the same condition, so notify_one could wake a drainer and leave
  // the worker asleep.
  FWake.notify_all();
}

void TReportQueue::Drain() {
  std::unique_lock<std::mutex> g(FLock);
  // An empty list is not enough, since the last job leaves it before it runs. A job must not call
  // Drain: FBusy stays true until that job returns, so it would wait for itself.
  FWake.wait(g, [this] { return FJobs.empty() && !FBusy; });
}

void TReportQueue::Run() {
  // Takes FLock, which is not recursive, so the job has to run with the lock released, as below.
  const std::function<bool()> cancel = [this] {
    std::lock_guard<std::mutex> g(FLock);
    return FStop;
  };
  for (;;) {
    // Made anew in each round, so what a job captured is freed before the next wait.
    TJob job;
    {
      std::unique_lock<std::mutex> g(FLock);
      FWake.wait(g, [this] { return FStop || !FJobs.empty(); });
      if (FStop) return;
      job = std::move(FJobs.front());
      FJobs.pop_front();
      // Set under the same lock as the pop, so Drain cannot find the list empty and the worker
      // idle in between.
      FBusy = true;
    }
    try {
      job(cancel);
    } catch (...) {
      // A report never disturbs the user.
    }
    {
      std::lock_guard<std::mutex> g(FLock);
      FBusy = false;
    }
    // Wakes a Drain that waits for FBusy to clear.
    FWake.notify_all();
  }
}

TReportQueue& ReportQueue() {
  // Made, with its thread, at the first call, and destroyed at program exit, where the destructor
  // stops and joins the worker.
  static TReportQueue queue;
  return queue;
}

bool QueueUsageRecord(const std::string& Json, bool Allowed, const std::string& Website, TReportQueue& Queue,
                      TReportTransport Transport) {
  // False means nothing was queued; true means queued, not delivered, as the result of PostReport
  // is dropped.
  if (!Allowed || Website.empty() || Json.empty()) return false;
  // Captures copies, because the job runs after this call has returned and its reference
  // parameters may be gone.
  Queue.Add([Json, Website, Transport = std::move(Transport)](const std::function<bool()>& Cancel) {
    PostReport(Website, Json, Transport, Cancel);
  });
  return true;
}

}  // namespace zova
