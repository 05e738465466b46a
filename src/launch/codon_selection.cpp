/*
 * Sends the active codon data to a web service for selection analysis and hands the resulting job
 * to the browser. ProcessCodonOmegaCommand collects the options and gives the run to
 * ExecuteCodonOmegaCommand, which filters the sites, checks the genetic code, writes the request
 * file and posts it through PostWithPleaseWait. Only that post leaves the calling thread. The job
 * path returned must pass IsPlainJobPath before it reaches the queue file or a URL. Failures
 * travel as exceptions until one of the two command functions shows them, while EAbort marks a
 * cancel and ends the command silently.
 */
#include "launch/codon_selection.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <thread>

#include "analysis/analysis_info.h"
#include "analysis/analysis_summary.h"
#include "analysis/process_pack.h"
#include "analysis/progress/runtime_progress.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/file_utils.h"
#include "common/private_files.h"
#include "common/string_utils.h"
#include "common/zova_ini_file.h"
#include "common/zova_thread.h"
#include "data/data_subsets.h"
#include "data/input_seq_data.h"
#include "launch/launch_data.h"
#include "launch/launch_support.h"
#include "platform/dialogs.h"
#include "platform/document_opener.h"
#include "platform/http_client.h"

namespace zova {

namespace {

constexpr char JobQueueFile[] = "Private/Ini/JobQueueIDs.ini";

// The codes of the service (HyPhy's list) by NCBI translation table.
struct TServiceCode {
  const char* Table;
  int32_t Id;
};
// The lookup returns the Id field and not the row's position, so rows may be reordered, but each
// table must stay paired with its number.
constexpr TServiceCode ServiceCodes[] = {
    {"FFLLSSSSYY**CC*WLLLLPPPPHHQQRRRRIIIMTTTTNNKKSSRRVVVVAAAADDEEGGGG", 0},   // standard
    {"FFLLSSSSYY**CCWWLLLLPPPPHHQQRRRRIIMMTTTTNNKKSS**VVVVAAAADDEEGGGG", 1},   // vertebrate mitochondrial
    {"FFLLSSSSYY**CCWWTTTTPPPPHHQQRRRRIIMMTTTTNNKKSSRRVVVVAAAADDEEGGGG", 2},   // yeast mitochondrial
    {"FFLLSSSSYY**CCWWLLLLPPPPHHQQRRRRIIIMTTTTNNKKSSRRVVVVAAAADDEEGGGG", 3},   // mould, protozoan, coelenterate
    {"FFLLSSSSYY**CCWWLLLLPPPPHHQQRRRRIIMMTTTTNNKKSSSSVVVVAAAADDEEGGGG", 4},   // invertebrate mitochondrial
    {"FFLLSSSSYYQQCC*WLLLLPPPPHHQQRRRRIIIMTTTTNNKKSSRRVVVVAAAADDEEGGGG", 5},   // ciliate nuclear
    {"FFLLSSSSYY**CCWWLLLLPPPPHHQQRRRRIIIMTTTTNNNKSSSSVVVVAAAADDEEGGGG", 6},   // echinoderm mitochondrial
    {"FFLLSSSSYY**CCCWLLLLPPPPHHQQRRRRIIIMTTTTNNKKSSRRVVVVAAAADDEEGGGG", 7},   // euplotid nuclear
    {"FFLLSSSSYY**CC*WLLLSPPPPHHQQRRRRIIIMTTTTNNKKSSRRVVVVAAAADDEEGGGG", 8},   // alternative yeast nuclear
    {"FFLLSSSSYY**CCWWLLLLPPPPHHQQRRRRIIMMTTTTNNKKSSGGVVVVAAAADDEEGGGG", 9},   // ascidian mitochondrial
    {"FFLLSSSSYYY*CCWWLLLLPPPPHHQQRRRRIIIMTTTTNNNKSSSSVVVVAAAADDEEGGGG", 10},  // flatworm mitochondrial
    {"FFLLSSSSYY*QCC*WLLLLPPPPHHQQRRRRIIIMTTTTNNKKSSRRVVVVAAAADDEEGGGG", 11},  // blepharisma nuclear
};

// Accepts 2 to 256 characters starting with a slash, with letters, digits and "/_-." only.
// "/ab-12" passes; "/", "/a//b", "/a/../b" and "/a?x=1" fail. The limited alphabet matters because
// the path is later appended to a URL unescaped.
bool IsPlainJobPath(const std::string& Path) {
  if (Path.size() < 2 || Path.size() > 256 || Path[0] != '/') return false;
  if (Path.find("..") != std::string::npos || Path.find("//") != std::string::npos) return false;
  for (char c : Path)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '/' || c == '_' || c == '-' || c == '.')) return false;
  return true;
}

std::string JobQueuePath() { return GetPrivateOutputFile(JobQueueFile); }

// Removes the request file however the job ends.
struct TRemoveFile {
  std::string Path;
  ~TRemoveFile() {
    if (Path.empty()) return;
    // The error_code overload reports a failed removal without throwing, which matters in a
    // destructor that may run while another exception unwinds.
    std::error_code ec;
    std::filesystem::remove(Path, ec);
  }
};

// Runs the post on a worker thread while the please-wait window, with its
// Cancel, stays responsive.
std::string PostWithPleaseWait(const std::string& Base, const std::string& File, int32_t Code) {
  std::unique_ptr<IPleaseWait> wait = CreatePleaseWait(false);
  wait->SetCaption("Codon-by-codon selection");
  wait->SetAction("Sending the data to the selection service...");
  wait->SetShowCancel(true);
  wait->SetToMarqueeMode();
  wait->Show();
  // The two atomics are the only data both threads touch while the worker runs. The plain job and
  // failure are written by the worker and read here after join().
  std::atomic<bool> cancel{false};
  std::atomic<bool> done{false};
  std::string job;
  std::exception_ptr failure;
  std::thread worker([&] {
    try {
      job = PostSelectionJob(Base, File, Code, [&] { return cancel.load(); });
    } catch (...) {
      // An exception leaving a thread's function would terminate the program, so it is stored and
      // rethrown on the calling thread after the window is hidden.
      failure = std::current_exception();
    }
    done.store(true);
  });
  while (!done.load()) {
    ProcessPendingEvents();
    // The flag is never reset, so one Cancel holds until the worker next asks. A Cancel that comes
    // after the reply has arrived no longer stops the job, which is then returned as usual.
    if (wait->GetIsCancel()) cancel.store(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  worker.join();
  wait->Hide();
  if (failure) std::rethrow_exception(failure);
  return job;
}

}  // namespace

std::string& SelectionServiceAddressOverride() {
  static std::string address;
  return address;
}

std::string SelectionServiceAddress() {
  if (!SelectionServiceAddressOverride().empty()) return SelectionServiceAddressOverride();
  try {
    const std::string file = GetPrivateFile("Private/Ini/Settings.ini", false);
    if (!file.empty() && std::filesystem::exists(file)) {
      TZovaIniFile ini(file, false);
      // Only surrounding blanks are trimmed; a blank setting falls through to the default. Callers
      // append "/slac" directly to the result.
      const std::string value = Trim(ini.ReadString("Web services", "Selection service", ""));
      if (!value.empty()) return value;
    }
  } catch (const std::exception&) {
    // An unreadable settings file leaves the default.
  }
  return DefaultSelectionService;
}

// The match is exact over the whole string, so a table that differs in a single letter yields -1.
int32_t SelectionServiceGeneticCode(const std::string& CodeTable) {
  for (const TServiceCode& c : ServiceCodes)
    if (CodeTable == c.Table) return c.Id;
  return -1;
}

std::string CreateRequestFile(const std::string& Folder, const TStringList& Lines) {
  std::filesystem::create_directories(Folder);
  const std::string text = Lines.Text();
  // The first pass, n = -1, stands for the name without a number. With "HyPhyNexus.nex" and
  // "HyPhyNexus0.nex" taken, the third pass creates "HyPhyNexus1.nex".
  for (int32_t n = -1; n < 10000; ++n) {
    const std::string path =
        (std::filesystem::path(Folder) / ("HyPhyNexus" + (n < 0 ? std::string() : std::to_string(n)) + ".nex"))
            .string();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      // Only a name already taken moves on to the next number; another error, such as a folder
      // without write permission, would recur for every name and ends the search at once.
      if (errno == EEXIST) continue;
      throw EZovaError("Cache file could not be made: " + path);
    }
    size_t written = 0;
    while (written < text.size()) {
      // write() may accept fewer bytes than asked, so the loop resumes after those already
      // written. A short total is detected below, and the partial file is removed before the error
      // is raised.
      const ssize_t k = ::write(fd, text.data() + written, text.size() - written);
      if (k <= 0) break;
      written += static_cast<size_t>(k);
    }
    ::close(fd);
    if (written != text.size()) {
      std::filesystem::remove(path);
      throw EZovaError("Cache file could not be written: " + path);
    }
    return path;
  }
  throw EZovaError("Cache file could not be made in " + Folder);
}

std::string PostSelectionJob(const std::string& BaseAddress, const std::string& RequestFile, int32_t GeneticCode,
                             const std::function<bool()>& Cancel) {
  if (!std::filesystem::exists(RequestFile)) throw EZovaError("Cache file missing: " + RequestFile);
  THttpOptions options;
  options.Cancel = Cancel;
  options.TotalTimeoutSeconds = 600;
  THttpReply reply;
  try {
    reply = HttpPostForm(BaseAddress + "/slac",
                         {{"gencodeid", std::to_string(GeneticCode), "", ""}, {"files", "", RequestFile, ""}}, options);
  } catch (const THttpError& e) {
    // A cancel becomes EAbort so that the caller can tell it from a failure and show no message.
    if (e.Kind == THttpError::hkCancelled) throw EAbort("The job was not sent: cancelled");
    if (e.Kind == THttpError::hkCannotConnect || e.Kind == THttpError::hkTimeout)
      throw EZovaError(std::string(MsgSelectionServiceUnreachable) + " (" + e.what() + ")");
    throw EZovaError(e.what());
  }
  if (reply.Status < 200 || reply.Status >= 300)
    throw EZovaError("The selection service refused the job (HTTP status " + std::to_string(reply.Status) + ")");
  nlohmann::json answer;
  try {
    answer = nlohmann::json::parse(reply.Body);
  } catch (const nlohmann::json::exception&) {
    throw EZovaError("The selection service answered with something other than a job");
  }
  if (!answer.is_object() || !answer.contains("upload_redirect_path") || !answer["upload_redirect_path"].is_string())
    throw EZovaError("The selection service answered without a job");
  const std::string redirect = answer["upload_redirect_path"].get<std::string>();
  const std::string prefix = "/slac";
  // rfind from position 0 tests the beginning only. "/slac/ab12" gives "/ab12"; "/other/ab12"
  // gives an empty string and "/slacx/1" gives "x/1", both of which the path check rejects.
  const std::string job = redirect.rfind(prefix, 0) == 0 ? redirect.substr(prefix.size()) : std::string();
  if (!IsPlainJobPath(job)) throw EZovaError("The selection service answered with an unusable job: " + redirect);
  return job;
}

TStringList ReadJobQueue() {
  TStringList jobs;
  const std::string path = JobQueuePath();
  if (std::filesystem::exists(path)) jobs.LoadFromFile(path);
  // Runs backwards so that a deletion does not shift the entries still to be visited.
  for (int32_t i = jobs.Count() - 1; i >= 0; --i)
    if (Trim(jobs.Get(i)).empty()) jobs.Delete(i);
  return jobs;
}

// Rewrites the whole file from the list just read, so blank lines disappear with the next new job;
// a path already present leaves the file untouched.
void AddToJobQueue(const std::string& JobPath) {
  TStringList jobs = ReadJobQueue();
  if (jobs.IndexOf(JobPath) >= 0) return;
  jobs.Add(JobPath);
  jobs.SaveToFile(JobQueuePath());
}

void ExecuteCodonOmegaCommand(std::unique_ptr<TAnalysisInfo> Info) {
  // Declared first and therefore destroyed last: the run outlives the request file's guard and the
  // info reference used throughout.
  struct TReleaseAtEnd {
    std::unique_ptr<TAnalysisInfo>& Run;
    ~TReleaseAtEnd() { ReleaseRun(std::move(Run)); }
  } releaseAtEnd{Info};
  TAnalysisInfo& info = *Info;
  IRuntimeProgress* progress = info.GetARP();
  if (progress) {
    progress->WriteAnalysisOptionsToStdOut();
    progress->AddRunStatusInfo("Status", "Preparing data");
    progress->Show();
  }
  TSeqRowList rows;
  {
    TDataPreparation preparation(info, progress);
    // Fills rows and updates the run's sequence and site counts, which the checks below and the
    // NEXUS writer rely on.
    PrepareDataForCodonOmegaAnalysis(preparation.Data(), info.SubsetOptions, rows, info.MyUsedOtuInfos, info.NoOfSeqs,
                                     info.NoOfSites, info.MyLabelsUsed, info.SiteCoverage());
  }
  if (info.AnalysisSummary) info.AnalysisSummary->SetNumTaxa(info.NoOfSeqs);
  if (progress) progress->Hide();
  if (info.NoOfSites <= 0) {
    Dialogs().ShowMessage("All Sites were removed, try partial deletion rather than complete.");
    return;
  }
  if (info.NoOfSeqs <= 2) {
    Dialogs().ShowMessage("At least three sequences are needed for calculating codon-by-codon selection.");
    return;
  }
  const int32_t code = SelectionServiceGeneticCode(D_InputSeqData->GetCodeTable());
  // Checked before the request file exists, so an unsupported code leaves nothing to remove; the
  // exception is shown by ProcessCodonOmegaCommand.
  if (code < 0) throw EZovaError("The genetic code of the data is not one the selection service offers");
  TStringList lines;
  D_InputSeqData->WriteCodonMapsToNexus(lines, rows, info.NoOfSites, "DNA", info.MyUsedOtuInfos);
  // "request" is only a placeholder name; its parent folder is what is wanted.
  const std::string folder = std::filesystem::path(GetPrivateOutputFile("Private/Temp/request")).parent_path().string();
  TRemoveFile request{CreateRequestFile(folder, lines)};
  // Read once, so the page opened at the end is on the same address the job was posted to.
  const std::string base = SelectionServiceAddress();
  std::string job;
  try {
    job = PostWithPleaseWait(base, request.Path, code);
  } catch (const EAbort&) {
    return;  // the user's Cancel: nothing sent, nothing recorded
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(std::string("Oh no! An error has occurred: ") + UserErrorText(e));
    return;
  }
  // Recorded before the browser is asked to open it, so the job stays in the queue even if opening
  // fails.
  AddToJobQueue(job);
  DocumentOpener().OpenUrl(base + "/slac" + job);
}

void ProcessCodonOmegaCommand(TDistTreeDlgOption Kind, const std::string& /*Text*/, TProcessPack& Pack) {
  TLaunchGuard Run(NewLaunchDescriptor(Kind, &Pack));
  try {
    TAnalysisInfo& Info = Run.Info();
    if (Info.AnalysisSummary) Info.AnalysisSummary->SetAnalysisName("Codon-by-codon selection");
    if (!Run.GetAnalysisOptions(Kind, Pack)) return;
    // Release() passes ownership on, so from here the run is released by ExecuteCodonOmegaCommand;
    // on the earlier return it is still with the guard.
    ExecuteCodonOmegaCommand(Run.Release());
  } catch (const std::exception& E) {
    ShowErrorMessage(E, TMsgDlgType::mtError);
  }
}

}  // namespace zova
