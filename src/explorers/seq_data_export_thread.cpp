/*
 * Writes the data set to files on worker threads, either as one export or as a series of FASTA
 * files. The single export passes the writer's reports through ExportProgress and leaves its
 * outcome in FSuccess and the messages, which FinishSeqDataExport turns into dialogs and, for
 * spreadsheets, a saved workbook. The series saves the set's selection, narrows it to one record
 * or segment at a time, runs a single export to its end for each, and restores the selection
 * through a local guard object. Since that selection is shared state, the files must be written
 * one after the other.
 */
#include "explorers/seq_data_export_thread.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <thread>

#include "common/date_time.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/number_format.h"
#include "common/string_list.h"
#include "common/string_utils.h"
#include "data/domain_info.h"
#include "data/input_seq_data.h"
#include "platform/dialogs.h"
#include "platform/main_thread.h"
#include "table_writer/excel_write.h"

namespace zova {

// ---- TExportSeqDataThread ----

TExportSeqDataThread::TExportSeqDataThread(TSeqDataReader Data, std::unique_ptr<TSeqExportOptions> Options,
                                           std::string FileName, TStringList* Results)
    : TExportSeqDataThread(std::move(Data), nullptr, nullptr, std::move(Options), std::move(FileName), Results) {}

TExportSeqDataThread::TExportSeqDataThread(TSeqDataReader Data, const TSeqExplorerView& View,
                                           std::unique_ptr<TSeqExportOptions> Options, std::string FileName,
                                           TStringList* Results)
    : TExportSeqDataThread(std::move(Data), nullptr, &View, std::move(Options), std::move(FileName), Results) {}

// The reader passed on is empty, so this thread holds no share of its own: the caller must keep
// SeqData alive until the run has ended.
TExportSeqDataThread::TExportSeqDataThread(TD_InputSeqData& SeqData, const TSeqExplorerView& View,
                                           std::unique_ptr<TSeqExportOptions> Options, std::string FileName,
                                           TStringList* Results)
    : TExportSeqDataThread(TSeqDataReader(), &SeqData, &View, std::move(Options), std::move(FileName), Results) {}

// FSeqData may be taken from FReader, so FReader has to stay declared before it in the class.
TExportSeqDataThread::TExportSeqDataThread(TSeqDataReader Reader, TD_InputSeqData* SeqData,
                                           const TSeqExplorerView* View, std::unique_ptr<TSeqExportOptions> Options,
                                           std::string FileName, TStringList* Results)
    : TZOVAThread(true),
      FReader(std::move(Reader)),
      FSeqData(SeqData ? SeqData : FReader.get()),
      FOptions(std::move(Options)),
      FFileName(std::move(FileName)),
      FResults(Results),
      FMessages(std::make_unique<TStringList>()) {
  // Null options are replaced by defaults first, because the next line and ProcessData dereference
  // them.
  if (!FOptions) FOptions = std::make_unique<TSeqExportOptions>();
  if (FOptions->IsSpreadsheetFormat()) FWorkbook = std::make_unique<TExcelWrite>(nullptr, "Sequence Data");
  // Taken at the launch: the explorer may close while the worker writes.
  if (View)
    FView = *View;
  else if (FSeqData)
    FView = CurrentSeqExplorerView(*FSeqData);
}

TExportSeqDataThread::~TExportSeqDataThread() = default;

// Returns a copy made under the lock, as the worker may be assigning a new status at the same
// moment.
std::string TExportSeqDataThread::LastStatus() const {
  std::lock_guard lock(FStatusLock);
  return FLastStatus;
}

void TExportSeqDataThread::Execute() {
  // FSeqData keeps its raw pointer after the release that follows, so it may be used afterwards
  // only while something else owns the set.
  ProcessData();
  // The set is let go as soon as the file is written.
  FReader.Release();
}

// The result tells only that the writer was called. A write that fails or throws still returns
// true here, and FSuccess holds the outcome.
bool TExportSeqDataThread::ProcessData() {
  if (!FSeqData) {
    FMessages->Add("No sequence data to export");
    return false;
  }
  try {
    // The writer only fills the workbook; FinishSeqDataExport saves it later. For text formats the
    // workbook pointer passed below is null.
    FOptions->SaveSpreadsheetFile = false;
    FSuccess = WriteExportDataToFile(
        *FSeqData, *FOptions, FFileName, FResults, FWorkbook.get(), &FView,
        [this](int32_t Progress, const std::string& Status) { return ExportProgress(Progress, Status); });
  } catch (const std::exception& E) {
    FMessages->Add(UserErrorText(E));
    FSuccess = false;
  }
  return true;
}

bool TExportSeqDataThread::ExportProgress(int32_t Progress, const std::string& Status) {
  FLastProgress.store(Progress);
  {
    // The lock is dropped before Synchronize below, so a CheckCancel callback that calls
    // LastStatus on the user-interface thread does not deadlock.
    std::lock_guard lock(FStatusLock);
    FLastStatus = Status;
  }
  if (FCancel.load()) return true;
  // The user interface is asked at the ends and at most every 100 ms.
  const auto now = std::chrono::steady_clock::now();
  // For example, after a question at 0 ms, reports of 40% at 30 ms and 45% at 90 ms go unasked,
  // and one at 100 ms asks again. Reports in between still return a stop set by Cancel.
  if (CheckCancel && (Progress <= 0 || Progress >= 100 || now - FLastAsked >= std::chrono::milliseconds(100))) {
    FLastAsked = now;
    bool stop = false;
    Synchronize([this, Progress, &stop] { stop = CheckCancel(Progress); });
    if (stop) FCancel.store(true);
  }
  return FCancel.load();
}

std::string ExportStoppedMessage(const std::string& Why, const std::string& FileName) {
  std::string text = "The export was stopped: " + Why + ". No file was written.";
  // The overload with an error code is used so that an unreadable path counts as no file instead
  // of throwing while the message is being built.
  std::error_code ignored;
  if (std::filesystem::exists(FileName, ignored)) text += " The file \"" + FileName + "\" on disk was left as it was.";
  return text;
}

bool FinishSeqDataExport(TExportSeqDataThread& Thread,
                         const std::function<void(const std::string& File, bool Workbook)>& View) {
  const std::string& file = Thread.FileName();
  try {
    // Tested before Success, so that a stop is told as a stop and not as an export error.
    if (Thread.Cancelled()) {
      // The writer replaces a file only once it is whole: nothing to remove.
      Dialogs().ShowMessage(ExportStoppedMessage(ExportCancelledReason, file));
      return false;
    }
    if (!Thread.Success()) {
      // The writer can return false without leaving a message, hence the fallback text.
      std::string text = Trim(Thread.Messages().Text());
      throw EZovaError(text.empty() ? std::string("The export did not complete") : text);
    }
    const TZovaExportFormat format = Thread.Options().ExportFormat;
    // SaveFile runs only for a spreadsheet format with a workbook; text formats were already
    // written by the worker and go straight to the existence test.
    if (Thread.Options().IsSpreadsheetFormat() && Thread.Workbook() &&
        !Thread.Workbook()->SaveFile(file, SheetFileType(format), false))
      throw EZovaError(Thread.Workbook()->LastSaveError());
    if (!std::filesystem::exists(file)) throw EZovaError("Failed to generate sequence data export file");
    // The question comes before the test of View, so it is asked even when no viewer was given.
    // Answering No still counts as a successful export.
    if (Dialogs().MessageDlg("Do you want to view the result?", TMsgDlgType::mtConfirmation, {mbYes, mbNo}, 0,
                             "Data Exported Successfully") == mrYes &&
        View)
      View(file, format == zefExcel || format == zefExcelXml || format == zefOds);
    return true;
  } catch (const std::exception& E) {
    // This also catches what View throws: a result that cannot be opened is reported with the
    // export message and returns false.
    Dialogs().ShowMessage(std::string("An application error occurred when exporting sequence data: ") +
                          UserErrorText(E));
    return false;
  }
}

// ---- FASTA files by gene/domain ----

std::string SafeFileNamePart(const std::string& Name) {
  std::string safe;
  for (char c : Trim(Name)) {
    // The unsigned value keeps bytes from 128 up out of the control range, so the bytes of UTF-8
    // letters pass unchanged. "a/b:c" becomes "a_b_c".
    const unsigned char u = static_cast<unsigned char>(c);
    const bool bad = u < 32 || u == 127 || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' ||
                     c == '<' || c == '>' || c == '|';
    safe += bad ? '_' : c;
  }
  // Must precede front(), which is undefined on an empty string. Further down, ".." becomes "_.".
  if (safe.empty()) return "nameless_domain";
  // No hidden files and no "." or "..".
  if (safe.front() == '.') safe.front() = '_';
  return safe;
}

TExportActiveDomainsToFastaThread::TExportActiveDomainsToFastaThread(TSeqDataReader Data, std::string Folder)
    : TZOVAThread(true),
      FReader(std::move(Data)),
      FSeqData(FReader.get()),
      FView(FSeqData ? CurrentSeqExplorerView(*FSeqData) : TSeqExplorerView()),
      FFolder(std::move(Folder)),
      FLog(std::make_unique<TStringList>()),
      FResults(std::make_unique<TStringList>()) {
  InitOptions();
  // The sites outside every record keep their own file name.
  FUsedNames.push_back("independent");
}

TExportActiveDomainsToFastaThread::~TExportActiveDomainsToFastaThread() = default;

void TExportActiveDomainsToFastaThread::InitOptions() {
  FOptions = std::make_unique<TSeqExportOptions>();
  FOptions->SetExportFormat(zefFasta);
  FOptions->SaveSpreadsheetFile = false;
  // Nucleotide data shown as its translation is exported as non-nucleotide data.
  FOptions->isNucData = FSeqData && FSeqData->GetIsNuc() && !FSeqData->IsShowingTranslation();
  FOptions->SitesPerLine = 80;
  FOptions->IsFastaFormat = true;
  FOptions->IsInterleaved = false;
}

void TExportActiveDomainsToFastaThread::LogMessage(const std::string& Text) {
  FLog->Add(FormatDateTime("yyyy-mm-dd hh:nn:ss", Now()) + " " + Text);
}

void TExportActiveDomainsToFastaThread::WriteLogToFile(const std::string& FileName) const {
  FLog->SaveToFile(FileName);
}

std::string TExportActiveDomainsToFastaThread::RawNameForDomainInfo(const TDomainInfo* Record) const {
  const std::string gene = Trim(Record->GeneName);
  const std::string name = Trim(Record->Name);
  if (gene.empty()) return name.empty() ? std::string("nameless_domain") : name;
  // A domain of a gene that has other domains is told apart by its own name.
  if (Record->GetIsDomain() && !name.empty() && FSeqData && FSeqData->GetAllDomainInfo()) {
    // The count includes the record itself, hence the test for more than one, and it includes
    // unused records, so a name does not depend on the selection. Gene "cytb" with domains "exon1"
    // and "exon2" gives "cytb_exon1"; with "exon1" alone it gives "cytb".
    int32_t siblings = 0;
    for (const auto& other : FSeqData->GetAllDomainInfo()->DomainInfos())
      if (other && other->GetIsDomain() && Trim(other->GeneName) == gene) ++siblings;
    if (siblings > 1) return gene + "_" + name;
  }
  return gene;
}

// Each call reserves the name it returns, so call it once per file: a second call for the same
// record gives a numbered name.
std::string TExportActiveDomainsToFastaThread::FileNameForDomainInfo(const TDomainInfo* Record) {
  const std::string base = SafeFileNamePart(RawNameForDomainInfo(Record));
  std::string name = base;
  auto taken = [this](const std::string& Candidate) {
    return std::any_of(FUsedNames.begin(), FUsedNames.end(),
                       [&Candidate](const std::string& Used) { return SameText(Used, Candidate); });
  };
  // Numbered candidates are tested as well. With "cytb" and "cytb_2" in use, another "cytb"
  // becomes "cytb_3".
  for (int32_t n = 2; taken(name); ++n) name = base + "_" + std::to_string(n);
  FUsedNames.push_back(name);
  return fmt::format("{}{}{}.fas", FFolder, "/", name);
}

void TExportActiveDomainsToFastaThread::SaveDomainInfoState() {
  FDomainInfos.clear();
  FSavedUsed.clear();
  if (TAllDomainInfo* list = FSeqData->GetAllDomainInfo())
    for (const auto& info : list->DomainInfos()) {
      // Null entries are stored too, which keeps both vectors parallel and the logged numbers
      // equal to list positions. The pointers are not owned, so the saved records must stay in the
      // list until the restore.
      FDomainInfos.push_back(info.get());
      FSavedUsed.push_back(info && info->IsUsed);
    }
  FSavedIndependentUsed = !FSeqData->GetDomainMarks() || FSeqData->GetDomainMarks()->UseIndependentSites;
}

void TExportActiveDomainsToFastaThread::RestoreDomainInfoState() {
  for (size_t i = 0; i < FDomainInfos.size(); ++i)
    if (FDomainInfos[i]) FDomainInfos[i]->IsUsed = FSavedUsed[i] != 0;
  if (TAllSiteDomainMark* marks = FSeqData->GetDomainMarks()) marks->UseIndependentSites = FSavedIndependentUsed;
  // Told last, when the record flags and the independent-sites choice both have their saved values
  // again.
  FSeqData->SiteChoiceChanged();
}

void TExportActiveDomainsToFastaThread::Execute() {
  try {
    IsSuccess = ProcessData();
  } catch (const std::exception& E) {
    // By now the guard in ProcessData has already restored the selection, as its destructor runs
    // while the exception leaves that method.
    LogMessage(UserErrorText(E));
    IsSuccess = false;
  }
}

void TExportActiveDomainsToFastaThread::DoNewLine() {
  if (!NewLineProc) return;
  const std::string line = fmt::format("{}% generating domain data {}", FPercent, FCurrentName);
  Synchronize([this, &line] { NewLineProc(line); });
}

void TExportActiveDomainsToFastaThread::LaunchExportThread(const std::string& FileName) {
  LogMessage("Processing file - " + FileName);
  FResults->Clear();
  // The callers have just changed the selection flags directly, so the set is told before the
  // writer reads it.
  FSeqData->SiteChoiceChanged();
  // The export thread owns its options, so each file gets a copy and FOptions stays as the pattern
  // for the next one.
  std::unique_ptr<TExportSeqDataThread> thread(new TExportSeqDataThread(
      *FSeqData, FView, std::make_unique<TSeqExportOptions>(*FOptions), FileName, FResults.get()));
  thread->Start();
  // The wait is what allows the borrowed set and FResults to be lent to the thread, and the caller
  // to change the selection as soon as this method returns.
  thread->WaitFor();
  // A file that failed is noted; the next files follow.
  if (thread->Success())
    FFilesWritten.push_back(FileName);
  else
    FFileErrors.push_back(FileName + ": " + Trim(thread->Messages().Text()));
}

bool TExportActiveDomainsToFastaThread::ProcessData() {
  // Saving comes before the guard is created, so the guard never restores from a half-filled
  // state.
  SaveDomainInfoState();
  struct TRestore {
    TExportActiveDomainsToFastaThread* Self;
    ~TRestore() { Self->RestoreDomainInfoState(); }
  } restore{this};
  TAllDomainInfo* list = FSeqData->GetAllDomainInfo();
  TAllSiteDomainMark* marks = FSeqData->GetDomainMarks();
  const int32_t n = static_cast<int32_t>(FDomainInfos.size());
  LogMessage(fmt::format("preparing to process {} domain infos", n));
  // Otherwise the sites outside the records would be included in every record's file.
  if (marks) marks->UseIndependentSites = false;
  bool started = false;
  for (int32_t i = 0; i < n; ++i) {
    if (list) list->UnselectAll();
    TDomainInfo* record = FDomainInfos[static_cast<size_t>(i)];
    if (!record) {
      LogMessage(fmt::format("skipping nil domain info {}", i + 1));
      continue;
    }
    // The saved flag is read because UnselectAll has just cleared the one in the record.
    if (!FSavedUsed[static_cast<size_t>(i)]) {
      LogMessage(fmt::format("skipping unused domain info {} {} {}", i + 1, record->GeneName, record->Name));
      continue;
    }
    record->IsUsed = true;
    // With 3 records this gives 33, 67 and 100; with 500 the first would round to 0 and is raised
    // to 1. It is sent before the file is written, so 100 does not mean finished.
    FPercent = std::max(1, static_cast<int32_t>(std::nearbyint(100.0 * (i + 1) / n)));
    FCurrentName = record->GeneName.empty() ? record->Name : record->GeneName;
    DoNewLine();
    LaunchExportThread(FileNameForDomainInfo(record));
    started = true;
  }
  if (FSavedIndependentUsed && marks && marks->GetIndependentCount() > 0) {
    if (list) list->UnselectAll();
    marks->UseIndependentSites = true;
    // The name is built directly because the constructor reserved "independent";
    // FileNameForDomainInfo would return "independent_2".
    LaunchExportThread(FFolder + "/independent.fas");
    started = true;
  }
  return started;
}

// ---- FASTA files by segment ----

TExportDataSeqmentsToFastaThread::TExportDataSeqmentsToFastaThread(TSeqDataReader Data, std::string Folder,
                                                                   int32_t SegmentLength)
    : TExportActiveDomainsToFastaThread(std::move(Data), std::move(Folder)), FSegmentLength(SegmentLength) {}

TExportDataSeqmentsToFastaThread::~TExportDataSeqmentsToFastaThread() = default;

void TExportDataSeqmentsToFastaThread::DoNewLine() {
  if (!NewLineProc) return;
  const std::string line = fmt::format("{}% generating segment data {}", FPercent, FCurrentName);
  Synchronize([this, &line] { NewLineProc(line); });
}

// Keeps one pointer per site, null for a site without a record, because the segments overwrite the
// marks of the whole sequence.
void TExportDataSeqmentsToFastaThread::SaveDomainMarksState() {
  FSavedMarks.clear();
  if (TAllSiteDomainMark* marks = FSeqData->GetDomainMarks())
    for (int32_t s = 0; s < marks->GetNoOfSites(); ++s) FSavedMarks.push_back(marks->GetDomainMark(s));
}

void TExportDataSeqmentsToFastaThread::RestoreDomainMarksState() {
  if (TAllSiteDomainMark* marks = FSeqData->GetDomainMarks())
    for (int32_t s = 0; s < static_cast<int32_t>(FSavedMarks.size()) && s < marks->GetNoOfSites(); ++s)
      marks->SetDomainMark(s, FSavedMarks[static_cast<size_t>(s)]);
}

bool TExportDataSeqmentsToFastaThread::ProcessData() {
  TAllSiteDomainMark* marks = FSeqData->GetDomainMarks();
  if (!marks) throw EZovaError("The data have no site marks");
  // The temporary record needs a list to live in. A list created here stays with the data set
  // after the run.
  if (!FSeqData->GetAllDomainInfo()) FSeqData->SetAllDomainInfo(std::make_unique<TAllDomainInfo>());
  TAllDomainInfo* list = FSeqData->GetAllDomainInfo();
  SaveDomainInfoState();
  SaveDomainMarksState();
  // Read before any mark is changed and written back as the guard's last step, so that the
  // temporary marks do not alter the flag.
  const bool savedDirty = marks->IsDirty;
  struct TRestore {
    TExportDataSeqmentsToFastaThread* Self;
    TAllDomainInfo* List;
    TAllSiteDomainMark* Marks;
    bool Dirty;
    ~TRestore() {
      // Still null when the run failed before the record was added, and then there is nothing to
      // remove.
      if (Self->FSegment) {
        std::unique_ptr<TDomainInfo> removed;
        List->Remove(Self->FSegment, removed);
        Self->FSegment = nullptr;
      }
      Self->RestoreDomainInfoState();
      Self->RestoreDomainMarksState();
      Marks->IsDirty = Dirty;
    }
  } restore{this, list, marks, savedDirty};

  const int32_t sites = marks->GetNoOfSites();
  const int32_t length = FSegmentLength;
  LogMessage(fmt::format("preparing to data into segments of {} sites", FormatFloatN(length, 0)));
  marks->UseIndependentSites = false;
  // Used only for the percentage. It relies on a length above zero, which
  // ExportDataInSegmentsToFastaFiles checks before the thread is made.
  const int32_t segments = sites / length + 1;
  list->UnselectAll();
  auto segment = std::make_unique<TDomainInfo>();
  segment->IsUsed = true;
  // The list takes ownership; FSegment is a plain pointer to the one selected record, which is
  // reused for each segment.
  FSegment = list->Add(std::move(segment));
  bool started = false;
  int32_t written = 0;
  for (int32_t first = 0; first < sites; first += length) {
    // Both ends are zero-based and inclusive, while the name counts from 1. With 1000 sites and a
    // length of 300 the files are sites_1_to_300, 301_to_600, 601_to_900 and 901_to_1000,
    // announced at 1, 25, 50 and 75%.
    const int32_t last = std::min(first + length - 1, sites - 1);
    FSegment->FromSite = first;
    FSegment->ToSite = last;
    FSegment->Name = fmt::format("sites_{}_to_{}", first + 1, last + 1);
    marks->SetDomainMarks(first, last, FSegment);
    FPercent = std::max(1, static_cast<int32_t>(std::nearbyint(100.0 * written / segments)));
    FCurrentName = FSegment->Name;
    DoNewLine();
    LaunchExportThread(FileNameForDomainInfo(FSegment));
    // Cleared sites count as independent, which is switched off, so they stay out of the next
    // file. Sites further on still carry their old marks, but those records are unselected.
    marks->SetDomainMarks(first, last, nullptr);
    started = true;
    ++written;
  }
  return started;
}

// ---- The calling functions ----

namespace {
// Takes ownership of Thread and destroys it on return, with its log and file errors. True means
// the thread was started and waited for; errors inside Execute are caught and logged there and do
// not reach this catch.
bool RunFastaExport(TExportActiveDomainsToFastaThread* Thread, TNewLineProc NewLineProc, const char* Prefix) {
  try {
    std::unique_ptr<TExportActiveDomainsToFastaThread> thread(Thread);
    thread->NewLineProc = std::move(NewLineProc);
    thread->Start();
    // The worker sends its progress lines through Synchronize while the calling thread waits here,
    // so WaitFor has to serve those calls or both would block.
    thread->WaitFor();
    return true;
  } catch (const std::exception& E) {
    Dialogs().ShowMessage(Prefix + std::string(UserErrorText(E)));
    return false;
  }
}
}  // namespace

bool ExportActiveDomainsToFastaFiles(std::shared_ptr<TD_InputSeqData> SeqData, const std::string& Folder,
                                     TNewLineProc NewLineProc) {
  if (!SeqData || !SeqData->GetAllDomainInfo() || SeqData->GetAllDomainInfo()->GetNoOfDomains() == 0) return false;
  return RunFastaExport(new TExportActiveDomainsToFastaThread(TSeqDataReader(std::move(SeqData)), Folder),
                        std::move(NewLineProc), MsgErrorExportingDomains);
}

bool ExportDataInSegmentsToFastaFiles(std::shared_ptr<TD_InputSeqData> SeqData, const std::string& Folder,
                                      int32_t SegmentLength, TNewLineProc NewLineProc) {
  // A length equal to the site count is refused because it would give one file with everything.
  // For 1000 sites, 999 is accepted and gives two files, the second with one site.
  if (!SeqData || SegmentLength <= 0 || SegmentLength >= SeqData->GetNoOfSites()) return false;
  return RunFastaExport(new TExportDataSeqmentsToFastaThread(TSeqDataReader(std::move(SeqData)), Folder, SegmentLength),
                        std::move(NewLineProc), MsgErrorExportingSegments);
}

}  // namespace zova
