/*
 * Carries the requests of the mutation explorer on worker threads and hands the results back
 * through TMutationServiceState. For an upload, BeginUpload fills the file list, RunUpload takes
 * one file at a time and PushToQueue posts it and queues the reply, which TakeReplies collects. A
 * gene search runs from BeginGeneSearch through RunGeneSearch to TakeGeneResult. Cancelling sets a
 * flag that running requests poll through a callback. FetchSpeciesAlignment works without the
 * shared state and answers with a TAlignmentFetch, and TWorkerThread supplies the thread for such
 * work.
 */
#include "mutation/service_workers.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/error_handling.h"
#include "common/errors.h"
#include "mutation/prediction_reply.h"

namespace zova {

// Replaces what was left of an earlier upload and lifts its cancel. Replies already queued are
// under the other lock and stay until TakeReplies.
void TMutationServiceState::BeginUpload(std::vector<std::string> Files) {
  std::lock_guard<std::mutex> g(FQuenbyCS);
  FThreadsCancelled = false;
  FQueryFiles.assign(Files.begin(), Files.end());
}

void TMutationServiceState::CancelUpload() {
  std::lock_guard<std::mutex> g(FQuenbyCS);
  FThreadsCancelled = true;
}

bool TMutationServiceState::UploadCancelled() const {
  std::lock_guard<std::mutex> g(FQuenbyCS);
  return FThreadsCancelled;
}

std::optional<std::string> TMutationServiceState::TakeNextFile() {
  std::lock_guard<std::mutex> g(FQuenbyCS);
  // The flag and the list are read under one lock, so no file is handed out once CancelUpload has
  // returned.
  if (FThreadsCancelled || FQueryFiles.empty()) return std::nullopt;
  std::string f = std::move(FQueryFiles.front());
  FQueryFiles.pop_front();
  return f;
}

void TMutationServiceState::PushReply(std::vector<std::string> Lines) {
  std::lock_guard<std::mutex> g(FResultsCS);
  FResultsQueue.push_back(std::move(Lines));
}

std::vector<std::vector<std::string>> TMutationServiceState::TakeReplies() {
  std::lock_guard<std::mutex> g(FResultsCS);
  // Moves the line lists out instead of copying them; the clear then removes the emptied entries.
  std::vector<std::vector<std::string>> r(std::make_move_iterator(FResultsQueue.begin()),
                                          std::make_move_iterator(FResultsQueue.end()));
  FResultsQueue.clear();
  return r;
}

void TMutationServiceState::BeginGeneSearch() {
  std::lock_guard<std::mutex> g(FGeneSearchCS);
  FGeneSearchCancelled = false;
  FGeneQueryResult.clear();
}

void TMutationServiceState::CancelGeneSearch() {
  std::lock_guard<std::mutex> g(FGeneSearchCS);
  FGeneSearchCancelled = true;
}

bool TMutationServiceState::GeneSearchCancelled() const {
  std::lock_guard<std::mutex> g(FGeneSearchCS);
  return FGeneSearchCancelled;
}

void TMutationServiceState::OfferGeneResult(std::unique_ptr<TTarselSearchResult> Result) {
  std::lock_guard<std::mutex> g(FGeneSearchCS);
  // Tested under the lock that CancelGeneSearch takes, so a reply cannot slip in after the cancel.
  // A dropped result is freed when this method returns.
  if (!FGeneSearchCancelled) FGeneQueryResult.push_back(std::move(Result));
}

// Taking a reply also lifts the cancel flag; when nothing waits, the flag stays as it is.
std::unique_ptr<TTarselSearchResult> TMutationServiceState::TakeGeneResult() {
  std::lock_guard<std::mutex> g(FGeneSearchCS);
  if (FGeneQueryResult.empty()) return nullptr;
  std::unique_ptr<TTarselSearchResult> r = std::move(FGeneQueryResult.front());
  FGeneQueryResult.clear();
  FGeneSearchCancelled = false;
  return r;
}

void RunGeneSearch(TMutationServiceState& State, const TMutationServiceSettings& Settings, const std::string& Url,
                   const std::function<void(const std::string&)>& OnError) {
  try {
    const std::string body =
        ServiceGet(Settings, Url, GeneSearchTimeoutSeconds, [&State] { return State.GeneSearchCancelled(); });
    // An empty body is raised as an error so that it reaches OnError like a failed request.
    if (body.empty()) throw EZovaError("The server did not return a result");
    auto result = std::make_unique<TTarselSearchResult>();
    result->ParseXmlText(body);
    State.OfferGeneResult(std::move(result));
  } catch (const EAbort&) {
    // Cancelled: nobody waits for this search any more.
  } catch (const std::exception& e) {
    // The search may be cancelled while a failure is on its way, so the flag is asked again before
    // the user is told.
    if (!State.GeneSearchCancelled() && OnError) OnError(UserErrorText(e));
  }
}

bool PushToQueue(TMutationServiceState& State, const TMutationServiceSettings& Settings, const std::string& FileName,
                 const std::function<void(const std::string&)>& OnError) {
  // This return comes before the removal at the end, so the chunk file stays on disk.
  if (State.UploadCancelled()) return false;
  bool hadText = false;
  try {
    std::string data;
    {
      // The inner block closes the file before the request starts and before the file is removed.
      std::ifstream in(FileName, std::ios::binary);
      if (!in) throw EFileError("Cache file missing: " + FileName);
      std::ostringstream s;
      s << in.rdbuf();
      data = s.str();
    }
    hadText = !data.empty();
    std::string reply;
    std::string failure;
    // A failed request is caught here, apart from the outer handlers, so that a chunk that was
    // read still queues one reply and the replies stay in step with the chunks. A cancel is passed
    // on and queues nothing; so does a missing file, which goes straight to the outer handler.
    try {
      reply = ServicePostChunk(Settings, data, [&State] { return State.UploadCancelled(); });
    } catch (const EAbort&) {
      throw;
    } catch (const std::exception& e) {
      failure = UserErrorText(e);
    }
    // A failed request queues an empty reply, which the explorer reports as missing results.
    State.PushReply(SplitReplyLines(reply));
    // Called after the reply is queued, so a handler that looks at the queue finds it there.
    if (!failure.empty() && OnError) OnError(failure);
  } catch (const EAbort&) {
    // The user's cancel abandoned the request: nothing to queue or report.
  } catch (const std::exception& e) {
    if (OnError) OnError(UserErrorText(e));
  }
  std::error_code ec;
  std::filesystem::remove(FileName, ec);
  return hadText;
}

// Posts one file after another, which keeps the replies in upload order. A failed chunk does not
// end the loop; TakeNextFile ends it when the list is empty or the upload is cancelled.
void RunUpload(TMutationServiceState& State, const TMutationServiceSettings& Settings,
               const std::function<void(const std::string&)>& OnError) {
  while (std::optional<std::string> file = State.TakeNextFile()) PushToQueue(State, Settings, *file, OnError);
}

namespace {

// A new private folder under Parent; raises EFileError when none can be made.
std::string MakeFetchFolder(const std::string& Parent) {
  std::string folder = Parent + (Parent.empty() || Parent.back() == '/' ? "" : "/") + "zova-md-XXXXXX";
  // mkdtemp needs the six X at the end and overwrites them in place, so folder then holds the real
  // name. It creates the folder with access for its owner alone.
  if (!mkdtemp(folder.data())) throw EFileError("Cannot make a temporary folder in " + Parent);
  return folder;
}

}  // namespace

TAlignmentFetch FetchSpeciesAlignment(const TMutationServiceSettings& Settings, const std::string& Transcript,
                                      bool Search, const std::string& TempFolder, const TCancelCheck& Cancel,
                                      const std::function<void(const std::string&)>& Status) {
  using TOutcome = TAlignmentFetch::TOutcome;
  TAlignmentFetch fetch;
  const auto Cancelled = [&] { return Cancel && Cancel(); };
  // Declared outside the try block so that the cleanup at the end can see it; it stays empty until
  // a folder exists.
  std::string folder;
  try {
    const std::string base = CheckedBaseUrl(Settings);
    fetch.Nmid = Transcript;
    if (Search) {
      if (Status) Status("Searching for the transcript " + Transcript);
      TSearchRequest search;
      search.Key = "nmid=";
      search.Value = Transcript;
      TTarselSearchResult found;
      try {
        found.ParseXmlText(ServiceGet(Settings, GeneSearchUrl(base, search), GeneSearchTimeoutSeconds, Cancel));
      } catch (const EAbort&) {
        throw;
      } catch (const std::exception& e) {
        // No answer is no "no gene": the user needs the address that was asked and why it failed.
        throw EZovaError("The variant-diagnosis service at " + base +
                         " gave no answer to the search for the transcript " + Transcript + " (" + UserErrorText(e) +
                         ")");
      }
      if (found.GetNumResults() == 0) {
        // A cancel that came in during the search wins over the empty result, so the caller does
        // not take it for a missing gene.
        fetch.Outcome = Cancelled() ? TOutcome::Cancelled : TOutcome::NoGene;
        fetch.Message = "the variant-diagnosis service at " + base + " found no gene for the transcript " + Transcript;
        return fetch;
      }
      fetch.Nmid = found.GetResult(0)->NMID;
    }
    // The accession is checked before it names a file or an address.
    const std::string url = AlignmentUrl(base, fetch.Nmid);
    if (Status) Status("Downloading the species alignment of " + fetch.Nmid);
    folder = MakeFetchFolder(TempFolder);
    const std::string file = folder + "/" + fetch.Nmid + ".zov";
    try {
      ServiceGetToFile(Settings, url, file, UploadTimeoutSeconds, Cancel);
    } catch (const EAbort&) {
      throw;
    } catch (const std::exception& e) {
      throw EZovaError("Alignment download failed. nmid=" + fetch.Nmid + " (" + UserErrorText(e) + ")");
    }
    fetch.File = file;
    fetch.Outcome = TOutcome::Fetched;
    // Success leaves before the cleanup below, which hands the folder over to the caller.
    return fetch;
  } catch (const EAbort&) {
    fetch.Outcome = TOutcome::Cancelled;
  } catch (const std::exception& e) {
    // A request may fail with another error because it was cancelled, so the cancel is asked for
    // before the outcome is called Failed.
    fetch.Outcome = Cancelled() ? TOutcome::Cancelled : TOutcome::Failed;
    fetch.Message = UserErrorText(e);
  }
  if (!folder.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  return fetch;
}

// Must not be called from Body or OnEnd: Join skips its own thread, and assigning over a thread
// that is still joinable ends the program.
void TWorkerThread::Start(std::function<void()> Body, std::function<void()> OnEnd) {
  Join();
  // Set before the thread exists; set afterwards, it could overwrite the false of a Body that has
  // already finished.
  FRunning.store(true);
  FThread = std::thread([this, Body = std::move(Body), OnEnd = std::move(OnEnd)] {
    try {
      Body();
    } catch (...) {
      // Bodies report their own failures; nothing may escape a thread.
    }
    // Cleared before OnEnd, so that OnEnd sees Running() as false. OnEnd runs outside the try
    // block and must not raise, since an exception leaving a thread ends the program.
    FRunning.store(false);
    if (OnEnd) OnEnd();
  });
}

void TWorkerThread::Join() {
  // A thread cannot join itself, so a call from the worker returns at once; an idle or already
  // joined thread is skipped as well.
  if (FThread.joinable() && FThread.get_id() != std::this_thread::get_id()) FThread.join();
}

}  // namespace zova
