#pragma once
// The state shared between the mutation explorer and its service workers,
// and the work those workers do: one gene search, and the upload of a
// query's chunk files one after another with each reply queued in upload
// order. Each lock guards only its own lists and flag and is never held
// across a request or a file access; the explorer drains the reply queue
// holding the results lock first and the upload lock second, never the other
// way round.

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "mutation/mutation_records.h"
#include "mutation/mutation_service.h"

namespace zova {

class TMutationServiceState {
 public:
  // ---- Upload ----
  // A new upload of Files, not cancelled.
  void BeginUpload(std::vector<std::string> Files);
  void CancelUpload();
  bool UploadCancelled() const;
  // The next chunk to post, or none when the list is empty or the upload was cancelled.
  std::optional<std::string> TakeNextFile();
  void PushReply(std::vector<std::string> Lines);
  // The queued replies, oldest first; the queue is emptied.
  std::vector<std::vector<std::string>> TakeReplies();
  // ---- Gene search ----
  void BeginGeneSearch();
  void CancelGeneSearch();
  bool GeneSearchCancelled() const;
  // Lists the reply unless the search was cancelled (then it is dropped).
  void OfferGeneResult(std::unique_ptr<TTarselSearchResult> Result);
  // The first waiting reply (the rest are dropped), or none.
  std::unique_ptr<TTarselSearchResult> TakeGeneResult();

 private:
  mutable std::mutex FQuenbyCS;
  std::deque<std::string> FQueryFiles;
  bool FThreadsCancelled = false;
  mutable std::mutex FResultsCS;
  std::deque<std::vector<std::string>> FResultsQueue;
  mutable std::mutex FGeneSearchCS;
  std::vector<std::unique_ptr<TTarselSearchResult>> FGeneQueryResult;
  bool FGeneSearchCancelled = false;
};

// One gene search: gets Url, parses the reply and offers it to State. A
// failure calls OnError with the reason (unless the search was cancelled);
// the request is abandoned as soon as the search is cancelled.
void RunGeneSearch(TMutationServiceState& State, const TMutationServiceSettings& Settings, const std::string& Url,
                   const std::function<void(const std::string&)>& OnError);
// Posts one chunk file and queues its reply's lines (an empty reply when the
// request failed); the chunk file is deleted. Answers whether the file held
// text. A missing file or a failed request calls OnError; a cancelled upload
// posts nothing, and a request abandoned by the cancel queues nothing.
bool PushToQueue(TMutationServiceState& State, const TMutationServiceSettings& Settings, const std::string& FileName,
                 const std::function<void(const std::string&)>& OnError);
// The upload loop: PushToQueue for each chunk until the list is empty or the
// upload is cancelled.
void RunUpload(TMutationServiceState& State, const TMutationServiceSettings& Settings,
               const std::function<void(const std::string&)>& OnError);

// The species alignment of a variant's transcript, as fetched for the
// detail view.
struct TAlignmentFetch {
  enum class TOutcome : uint8_t { Fetched, NoGene, Cancelled, Failed };
  TOutcome Outcome = TOutcome::Failed;
  std::string Nmid;     // the accession the alignment is of
  std::string File;     // the alignment, alone in a private folder (the caller removes the folder)
  std::string Message;  // why it failed
};
// Fetches a transcript's species alignment: with Search the service's gene
// search for Transcript names the accession (its first gene; none: NoGene,
// a search that gets no answer: Failed, each with Message naming the
// service's address), else Transcript is the accession; then the
// alignment is downloaded into a new private folder under TempFolder.
// Cancel is asked while each request runs (true: Cancelled, nothing left
// behind); Status is told each step before it starts. Never raises: the
// reason of a failed download or a bad accession is in Message.
TAlignmentFetch FetchSpeciesAlignment(const TMutationServiceSettings& Settings, const std::string& Transcript,
                                      bool Search, const std::string& TempFolder, const TCancelCheck& Cancel,
                                      const std::function<void(const std::string&)>& Status = {});

// A worker thread that is joined, never left running, when it is destroyed.
class TWorkerThread {
 public:
  TWorkerThread() = default;
  ~TWorkerThread() { Join(); }
  TWorkerThread(const TWorkerThread&) = delete;
  TWorkerThread& operator=(const TWorkerThread&) = delete;
  // Runs Body on a new thread, then OnEnd on that thread (set OnEnd to hand
  // over to the main thread). Joins a previous run first.
  void Start(std::function<void()> Body, std::function<void()> OnEnd = {});
  bool Running() const { return FRunning.load(); }
  void Join();

 private:
  std::thread FThread;
  std::atomic<bool> FRunning{false};
};

}  // namespace zova
