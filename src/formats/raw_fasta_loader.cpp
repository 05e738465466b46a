/*
 * Reads a FASTA file in a single forward pass, character by character, and turns its records into
 * a sequence list that a worker thread hands on together with a conservation header. Parse
 * alternates between reading a title line and reading residues; both work on the same line
 * counter, record count and three parallel slot vectors. Names are filtered only after parsing,
 * and sequences are moved out after that. The thread wraps these steps, sends the loader's
 * callbacks through Synchronize, and then computes the header with whichever function is installed
 * at that moment.
 */
#include "formats/raw_fasta_loader.h"

#include <fmt/format.h>

#include <mutex>

#include "common/char_scanner.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/file_utils.h"
#include "common/number_format.h"
#include "common/string_utils.h"
#include "common/taxon_names.h"
#include "data/sequence_name_filter.h"
#include "platform/main_thread.h"

namespace zova {

namespace {

using TClock = std::chrono::steady_clock;

// Names, descriptions and residues grow by this many slots together, so one record index fits all
// three vectors.
constexpr int32_t SlotBlock = 4096;
constexpr size_t ResidueBlock = 10000;
constexpr int32_t MaxNameLength = 1024;

// True when more than Ms milliseconds have passed (always for Ms <= 0).
bool Elapsed(TClock::time_point Since, int32_t Ms) {
  // The cast drops fractions and the test is strict: with Ms = 200, an elapsed 200.9 ms counts as
  // 200 and is still false; 201 ms is true.
  return Ms <= 0 || std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now() - Since).count() > Ms;
}

// Guards the function behind HeaderFunc(), which hands out a bare reference; take the lock before
// calling it.
std::mutex HeaderFuncLock;
TSiteHeaderFunc& HeaderFunc() {
  static TSiteHeaderFunc Func = ComputeConservedSitesHeader;
  return Func;
}

}  // namespace

// ---- TRawFastaLoader ----

TRawFastaLoader::TRawFastaLoader(const std::string& FileName, char GapSym, char IdenticalSym, char MissingSym)
    : FFileName(FileName), FGapSym(GapSym), FIdenticalSym(IdenticalSym), FMissingSym(MissingSym) {}

// Defined here because the header only forward-declares TCharScanner, and unique_ptr needs the
// complete type to destroy it.
TRawFastaLoader::~TRawFastaLoader() = default;

std::string TRawFastaLoader::GetLogText() const {
  std::string text;
  for (int32_t i = 0; i < FLog.Count(); ++i) {
    if (i > 0) text += "\n";
    text += FLog[i];
  }
  return text;
}

// Serves the pushed-back character before the scanner. There is room for one, filled only by
// ReadName after a lone CR.
bool TRawFastaLoader::ReadChar(char& Ch) {
  if (FHasPushBack) {
    FHasPushBack = false;
    Ch = FPushBack;
    return true;
  }
  return FScanner->Read(Ch);
}

// Runs once per record, so the interval is a minimum: a long record delays the next poll. Last is
// set after the callbacks, so their own time does not count towards the next interval.
void TRawFastaLoader::ReportProgress(TClock::time_point& Last) {
  if (!Elapsed(Last, FReportIntervalMs)) return;
  if (FCheckCancel && FCheckCancel()) throw EAbort("user cancelled");
  if (FUpdateStatus) FUpdateStatus("Status", fmt::format("Found {} sequences", FormatFloatN(FCount, 0)));
  Last = TClock::now();
}

bool TRawFastaLoader::Parse() {
  if (!RegularFileExists(FFileName)) {
    FLog.Add("input fasta file not found");
    return false;
  }
  bool result = false;
  try {
    FScanner = std::make_unique<TCharScanner>(FFileName);
    FNames.assign(SlotBlock, {});
    FDescriptions.assign(SlotBlock, {});
    FSeqData.assign(SlotBlock, {});
    FCount = 0;
    FLine = 1;
    FFaultLine = 0;
    char c = 0;
    bool got = ReadChar(c);
    // Blank lines before the first record are skipped.
    int32_t lastLine = 1;  // the line of the last character, where the file ends
    for (; got && (c == '\n' || c == '\r' || c == ' ' || c == '\t'); got = ReadChar(c)) {
      lastLine = FLine;
      if (c == '\n') ++FLine;
    }
    // FLine may already point past the last line: for a file of two line feeds it is 3, while
    // lastLine is 2, the line to report.
    if (!got) FFaultLine = lastLine;
    if (!got || c != '>')
      throw EZovaError(
          fmt::format("Fasta parse error.  Expected '>', but found {}. Please make sure that your FASTA file is "
                      "formatted correctly.",
                      got ? ReadableChar(c) : std::string("the end of the file")));
    auto last = TClock::now();
    // The '>' is already consumed on each entry: the first by the check above, later ones by
    // ReadSeqData, which sets FEndOfSeq when it meets one. At the end of the file the flag stays
    // false and the loop ends.
    do {
      ReportProgress(last);
      ReadName();
      ReadSeqData();
    } while (FEndOfSeq);

    // Drops the unused slots; three records leave 3 of the 4,096.
    FNames.resize(static_cast<size_t>(FCount));
    FDescriptions.resize(static_cast<size_t>(FCount));
    FSeqData.resize(static_cast<size_t>(FCount));
    // Created only once the whole file has been read, so after a failed first parse FSeqs is still
    // null; the methods that use it test for that.
    FSeqs = std::make_unique<TSequenceList>();
    for (int32_t i = 0; i < FCount; ++i) {
      auto seq = std::make_unique<TSequence>();
      seq->SeqName = std::move(FNames[static_cast<size_t>(i)]);
      seq->RawData = std::move(FSeqData[static_cast<size_t>(i)]);
      seq->SeqInfo = std::move(FDescriptions[static_cast<size_t>(i)]);
      FSeqs->Add(std::move(seq));
    }
    FNames.clear();
    FDescriptions.clear();
    FSeqData.clear();
    CheckIfLooksLikeDNA();
    result = FSeqs->Count() > 0;
  } catch (const EAbort& E) {
    // A cancel is logged with its bare text; only real faults get a line number.
    FLog.Add(E.what());
    result = false;
  } catch (const std::exception& E) {
    // FFaultLine wins when set, because by then FLine may have moved beyond the line at fault.
    FLog.Add(fmt::format("{} On line: {}", UserErrorText(E), FFaultLine > 0 ? FFaultLine : FLine));
    result = false;
  }
  FScanner.reset();
  return result;
}

void TRawFastaLoader::ReadName() {
  std::string line;
  char c = 0;
  while (ReadChar(c)) {
    if (c == '\r') {
      // The LF of a CR LF pair goes with it; a lone CR ends the line by itself.
      char next = 0;
      // For a title ended by a lone CR and followed by "ACG", the 'A' read here is the first
      // residue and must be given back. At the end of the file nothing is pushed back.
      if (ReadChar(next) && next != '\n') {
        FPushBack = next;
        FHasPushBack = true;
      }
      break;
    }
    if (c == '\n') break;
    line += c;
  }
  // The whole title line names the sequence, as when the file is opened as
  // the active data: "ce macaque" is not cut to "ce".
  std::string name = std::move(line);
  std::string description;
  TrimTaxaName(name);
  // Thrown before FLine and FCount advance, so the message names the title's own line and the
  // record is not counted.
  if (name.empty()) throw EZovaError("Fasta parse error.  Expected a aName to follow '>', but none found");
  ++FLine;  // the header line is complete
  ++FCount;
  // Record 4,097 finds 4,096 slots and grows all three vectors to 8,192.
  if (static_cast<size_t>(FCount) > FNames.size()) {
    const size_t size = FNames.size() + SlotBlock;
    FNames.resize(size);
    FDescriptions.resize(size);
    FSeqData.resize(size);
  }
  FNames[static_cast<size_t>(FCount - 1)] = std::move(name);
  FDescriptions[static_cast<size_t>(FCount - 1)] = std::move(description);
}

void TRawFastaLoader::ReadSeqData() {
  FEndOfSeq = false;
  std::string text;
  // Later records reserve the first one's length, so in an alignment of equal lengths each needs a
  // single allocation.
  text.reserve(FFirstSeqLength > 0 ? static_cast<size_t>(FFirstSeqLength) : ResidueBlock);
  // Points into FSeqData, which must not be resized while this is in use; ReadName has already
  // done any growing for this record.
  const std::string* first = FCount > 1 ? &FSeqData[0] : nullptr;
  const int32_t nameLine = FLine - 1;
  bool prevCR = false;
  char c = 0;
  while (ReadChar(c)) {
    // Any '>' ends the record, also one in the middle of a line.
    if (c == '>') {
      FEndOfSeq = true;
      break;
    }
    // A CR counts the line and the LF right after it does not, so CR LF is one line, while two LFs
    // in a row are two.
    if (c == '\r' || (c == '\n' && !prevCR)) ++FLine;
    prevCR = c == '\r';
    if (c == '\r' || c == '\n' || c == ' ' || c == '\t') continue;
    // Replaced by the first sequence's residue at the same site, counted without blanks and line
    // ends. With '.' as the symbol and "ACGT" first, "..T." becomes "ACTT".
    if (c == FIdenticalSym) {
      if (!first) throw EZovaError("Fasta parse error.  An identical symbol was found in the first sequence.");
      // Keeps the lookup below in range: with a first sequence of 4 residues, an identical symbol
      // at site 5 raises.
      if (text.size() >= first->size())
        throw EZovaError(fmt::format(
            "Identical base symbol found at site {}  for sequence {} but that sequence is longer than the first "
            "sequence",
            text.size() + 1, FCount));
      c = (*first)[text.size()];
    }
    if (text.size() == text.capacity()) text.reserve(text.size() + ResidueBlock);
    text += c;
  }
  if (TrimView(text).empty()) {
    FFaultLine = nameLine;  // the record without a sequence
    throw EZovaError("Fasta data parsing error.  Expected a sequence, but none found.");
  }
  // Gives back the unused reserve, which would otherwise cost up to 10,000 characters for every
  // short sequence.
  text.shrink_to_fit();
  if (FCount == 1) FFirstSeqLength = static_cast<int64_t>(text.size());
  FSeqData[static_cast<size_t>(FCount - 1)] = std::move(text);
}

void TRawFastaLoader::CheckIfLooksLikeDNA() { FIsDNA = FSeqs && FSeqs->LooksLikeDNA(); }

void TRawFastaLoader::GetSequences(TSequenceList& List) {
  if (!FSeqs) return;
  for (auto& s : FSeqs->RelinquishSequences()) List.Add(std::move(s));
}

// Unlike Parse, this logs the failure and also passes it on, so that LoadData can tell a cancel
// from a fault.
void TRawFastaLoader::FilterSequenceNames() {
  if (!FSeqs) return;
  try {
    auto last = TClock::now();
    TSequenceNameFilter(*FSeqs, MaxNameLength).FilterAll([&](int32_t Row) {
      if (FUpdateStatus && Elapsed(last, 500)) {
        FUpdateStatus("Status", fmt::format("checking sequence names {}", FormatFloatN(Row, 0)));
        last = TClock::now();
        if (FCheckCancel && FCheckCancel()) throw EAbort("user cancelled");
      }
    });
  } catch (const std::exception& E) {
    FLog.Add(UserErrorText(E));
    throw;
  }
}

// ---- Site-conservation header ----

void SetSiteHeaderFunc(TSiteHeaderFunc Func) {
  std::lock_guard<std::mutex> lock(HeaderFuncLock);
  // An empty Func restores the default, so the stored function is always callable.
  HeaderFunc() = Func ? std::move(Func) : TSiteHeaderFunc(ComputeConservedSitesHeader);
}

// Compares each row with the first, character by character, at sites both rows have. For "ACG",
// "AC" and "ATG" the result is '*', '\0', '*': the short second row does not break site 3. An
// empty list leaves Header as it came.
void ComputeConservedSitesHeader(const TSequenceList& Sequences, std::string& Header, const TRunStatusProc& Status,
                                 const TCheckAbortFunc& CheckAbort) {
  const int32_t n = Sequences.Count();
  if (n == 0) return;
  const std::string& row0 = Sequences.GetItems(0)->GetSeqData();
  auto last = TClock::now();
  for (size_t s = 0; s < Header.size(); ++s) {
    bool conserved = true;
    for (int32_t i = 1; i < n && conserved; ++i) {
      const std::string& row = Sequences.GetItems(i)->GetSeqData();
      if (s < row0.size() && s < row.size() && row[s] != row0[s]) conserved = false;
    }
    Header[s] = conserved ? '*' : '\0';
    // Polls for a cancel before reporting. The percentage is rounded to the nearest whole: site 50
    // of 300 is 16.67 and shows 17.
    if (Elapsed(last, 200)) {
      if (CheckAbort && CheckAbort()) throw EAbort("thread aborted");
      if (Status)
        Status("Status",
               fmt::format("computing site conservation {}",
                           static_cast<int64_t>(
                               100.0 * static_cast<double>(s + 1) / static_cast<double>(Header.size()) + 0.5)));
      last = TClock::now();
    }
  }
}

// ---- TRawFastaLoaderThread ----

TRawFastaLoaderThread::TRawFastaLoaderThread(const std::string& FileName, TCheckAbortFunc CheckCancel,
                                             TRunStatusProc UpdateStatus, bool ReplaceExisting, char GapSym,
                                             char IdenticalSym, char MissingSym)
    : TZOVAThread(true),
      FGapSym(GapSym),
      FIdenticalSym(IdenticalSym),
      FMissingSym(MissingSym),
      FReplaceExisting(ReplaceExisting),
      FFileName(FileName),
      FCheckCancel(std::move(CheckCancel)),
      FUpdateStatus(std::move(UpdateStatus)) {
  FreeOnTerminate = true;
}

TRawFastaLoaderThread::~TRawFastaLoaderThread() = default;

// Returning FIsCancelled directly relies on Synchronize having run the query by then. Each query
// overwrites the flag; without a callback it keeps its value.
bool TRawFastaLoaderThread::CheckAbort() {
  Synchronize([this] {
    if (FCheckCancel) FIsCancelled = FCheckCancel();
  });
  return FIsCancelled;
}

void TRawFastaLoaderThread::UpdateStatus(const std::string& Name, const std::string& Value) {
  if (!FUpdateStatus) return;
  // The lambda holds references to the arguments, so Synchronize must not return before it has
  // run.
  Synchronize([&] { FUpdateStatus(Name, Value); });
}

void TRawFastaLoaderThread::ClearSequences() {
  if (FSequences) FSequences->Clear();
}

void TRawFastaLoaderThread::Execute() {
  try {
    FIsSuccess = LoadData();
  } catch (const EAbort& E) {
    FIsCancelled = true;
    FIsSuccess = false;
    Log().Add(E.what());
  } catch (const std::exception& E) {
    FIsSuccess = false;
    Log().Add(UserErrorText(E));
  }
  Terminate();
}

bool TRawFastaLoaderThread::LoadData() {
  FSequences = std::make_unique<TSequenceList>();
  FLoader = std::make_unique<TRawFastaLoader>(FFileName, FGapSym, FIdenticalSym, FMissingSym);
  // Resets FLoader on every way out, exceptions included; the loader's callbacks hold this
  // thread's pointer.
  struct TFreeLoader {
    std::unique_ptr<TRawFastaLoader>& L;
    ~TFreeLoader() { L.reset(); }
  } freeLoader{FLoader};
  FLoader->FCheckCancel = [this] { return CheckAbort(); };
  FLoader->FUpdateStatus = [this](const std::string& Name, const std::string& Value) { UpdateStatus(Name, Value); };
  bool parsed = FLoader->Parse();
  if (parsed) {
    try {
      // The loader has already logged the failure, so the handlers only set flags; its log is
      // copied to the thread's below.
      FLoader->FilterSequenceNames();
    } catch (const EAbort&) {
      FIsCancelled = true;
      parsed = false;
    } catch (const std::exception&) {
      parsed = false;
    }
  }
  if (!parsed && FIsCancelled) FIsCancelled = true;
  UpdateStatus("Status", "Initializing Alignment Explorer...");
  const std::string logText = FLoader->GetLogText();
  if (!logText.empty()) Log().Add(logText);
  if (parsed) FLoader->GetSequences(*FSequences);
  // Still valid after the sequences have moved out, because Parse stored the guess in the loader.
  FIsLikelyDNA = FLoader->FIsDNA;
  FSequences->IsDNA = FIsLikelyDNA;
  // The header is computed only for parsed data; after a failure FSequences is an empty list.
  return parsed && UpdateHeaderString();
}

bool TRawFastaLoaderThread::UpdateHeaderString() {
  const size_t length = static_cast<size_t>(FSequences->GetMaxNoOfSites());
  std::string header(length, ' ');
  TSiteHeaderFunc func;
  {
    // Copied under the lock and called without it. The computation reports through the main
    // thread, which could itself be waiting for this lock in SetSiteHeaderFunc, and neither would
    // then get on.
    std::lock_guard<std::mutex> lock(HeaderFuncLock);
    func = HeaderFunc();
  }
  try {
    func(
        *FSequences, header, [this](const std::string& N, const std::string& V) { UpdateStatus(N, V); },
        [this] { return CheckAbort(); });
  } catch (const EAbort& E) {
    FIsCancelled = true;
    Log().Add(E.what());
    return false;
  } catch (const std::exception& E) {
    Log().Add(UserErrorText(E));
    return false;
  }
  FHeaderString = std::move(header);
  // An installed function gets the string by reference and could resize it; a header that no
  // longer has one character per site makes the load fail.
  return FHeaderString.size() == length;
}

}  // namespace zova
