/*
 * Runs MUSCLE on a list of sequences and turns its output back into the caller's rows. The
 * thread's RunTargetApplication calls the link's Execute, which has OptionsFinalize write the
 * FASTA input and then starts the program through RunAppLink. UpdateStatus parses progress lines
 * during the run, and CheckUnhandledError judges the result from the output file and the log.
 * ReadResult comes last, while the link still holds its sequences and its private folder. FXSites
 * ties both ends together: OptionsFinalize records replaced characters in row order, and
 * ReadMuscleAlignment puts them back in that order.
 */
#include "links/muscle_link.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "common/date_time.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/file_utils.h"
#include "common/number_format.h"
#include "common/string_utils.h"
#include "data/sequence.h"
#include "data/sequence_list.h"
#include "platform/child_process.h"

namespace zova {

namespace fs = std::filesystem;

namespace {

constexpr char DnaLetters[] = "ABCDGHKMRSTUVWY";
constexpr char AminoLetters[] = "ACDEFGHIKLMNPQRSTVWY";

bool ReadNumber(const std::string& Text, double& Value) { return TryStrToFloat(Trim(Text), Value); }

bool ReadInt(const std::string& Text, int32_t& Value) { return TryStrToInt(Trim(Text), Value); }

// The pieces of one output chunk: MUSCLE 5 redraws its progress line with
// carriage returns, so both line ends split.
std::vector<std::string> OutputLines(const std::string& Piece) {
  // Text after the last line end counts as a line too: "a\rb" gives "a" and "b", and an empty
  // piece gives one empty string. "\r\n" adds an empty line, which both progress parsers reject.
  std::vector<std::string> lines;
  std::string cur;
  for (char c : Piece) {
    if (c == '\r' || c == '\n') {
      lines.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  lines.push_back(cur);
  return lines;
}

// A file that cannot be opened reads as "", the same as an empty one. CheckUnhandledError then
// reports a missing log, and ReadMuscleAlignment raises because it finds no record.
std::string ReadWholeFile(const std::string& Path) {
  std::ifstream in(Path, std::ios::binary);
  if (!in) return {};
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

// The setting is changed by assigning through the reference. A link reads it in its constructor,
// so a change reaches links made afterwards and not those that exist already.
std::string& MuscleProgram() {
  static std::string program = "muscle";
  return program;
}

std::string FindMuscleProgram(std::string& Msg) {
  std::string path = FindExecutable(MuscleProgram());
  if (path.empty()) Msg = MsgMuscleMissing;
  return path;
}

TMuscleDialect MuscleDialectOf(const std::string& Program) {
  // The folder plays no part: "/usr/bin/muscle3" is Muscle38, but "/opt/muscle3/muscle" is
  // Muscle5, as is every other name.
  const std::string name = fs::path(Program).filename().string();
  return name.rfind("muscle3", 0) == 0 ? TMuscleDialect::Muscle38 : TMuscleDialect::Muscle5;
}

bool IsAlignerLetter(char C, bool IsDNA) {
  const char u = (C >= 'a' && C <= 'z') ? static_cast<char>(C - 32) : C;
  if (u < 'A' || u > 'Z') return false;
  for (const char* p = IsDNA ? DnaLetters : AminoLetters; *p; ++p)
    if (*p == u) return true;
  return false;
}

// Changes the list in place; the returned string is then the record of what stood there. With
// IsDNA, "ACNT?" becomes "ACNTN" and "N?" is returned, the N being recorded although its text does
// not change.
std::string ReplaceUnusualCharacters(TSequenceList& Sequences, bool IsDNA) {
  std::string xSites;
  const char stand = IsDNA ? 'N' : 'X';
  for (const auto& seq : Sequences.Items()) {
    std::string text = seq->GetSeqData();
    bool changed = false;
    for (char& c : text) {
      if (c == '-' || IsAlignerLetter(c, IsDNA)) continue;
      xSites += c;
      c = stand;
      changed = true;
    }
    if (changed) seq->SetSeqData(text);
  }
  return xSites;
}

void RestoreUnusualCharacters(std::vector<std::string>& Texts, const std::string& XSites, bool IsDNA) {
  const char stand = IsDNA ? 'N' : 'X';
  size_t next = 0;
  for (std::string& text : Texts)
    for (char& c : text) {
      if (next >= XSites.size()) return;
      if (c == stand) c = XSites[next++];
    }
}

// The title carries the row's index instead of its name, so duplicate names or names with blanks
// cannot mix up rows when the output is read back.
std::string MuscleInputFasta(const TSequenceList& Sequences) {
  std::string out;
  for (int32_t i = 0; i < Sequences.Count(); ++i) {
    out += ">TX" + std::to_string(i) + "\n";
    out += Sequences[i]->GetSeqData();
    out += "\n";
  }
  return out;
}

bool ParseMuscleFeedback(const std::string& Line, TMuscleProgress& Out) {
  // Elapsed time, memory in MB with its percentage in parentheses, "Iter" and
  // the iteration, the percentage done, then the stage.
  const std::string L = Trim(Line);
  // Values are gathered in a local and copied to Out at the end, so a line that fails halfway
  // leaves the caller's value as it was.
  TMuscleProgress p;
  // In "00:00:01   6 MB(2%)  Iter   1  25.00%  K-mer dist pass 1" the first blank is at 8, "MB("
  // at 13 and "%)" at 17. The text between the first two gives 6 MB, the one character from 16
  // gives 2 percent, and the stream below reads from 19 on.
  const size_t blank = L.find(' '), mb = L.find("MB("), close = L.find("%)");
  if (blank == std::string::npos || mb == std::string::npos || mb < blank || close == std::string::npos ||
      close < mb || !ReadInt(L.substr(blank, mb - blank), p.MemoryMB) ||
      !ReadInt(L.substr(mb + 3, close - mb - 3), p.MemoryPercent))
    return false;
  std::istringstream rest(L.substr(close + 2));
  std::string iter, percent;
  if (!(rest >> iter >> p.Iteration >> percent) || iter != "Iter" || percent.size() < 2 || percent.back() != '%' ||
      !ReadNumber(percent.substr(0, percent.size() - 1), p.Percent))
    return false;
  std::getline(rest, p.Stage);
  p.Stage = Trim(p.Stage);
  Out = p;
  return true;
}

bool ParseMuscle5Feedback(const std::string& Line, TMuscleProgress& Out) {
  std::istringstream in(Trim(Line));
  std::string time, memory, percent;
  if (!(in >> time >> memory >> percent)) return false;
  // The first word must consist of digits and colons with at least one colon. This keeps ordinary
  // messages that happen to have a percentage as their third word from passing as progress.
  if (time.find(':') == std::string::npos || time.find_first_not_of("0123456789:") != std::string::npos) return false;
  if (percent.size() < 2 || percent.back() != '%') return false;
  TMuscleProgress p;
  if (!ReadNumber(percent.substr(0, percent.size() - 1), p.Percent)) return false;
  if (memory.size() < 3) return false;
  const std::string unit = memory.substr(memory.size() - 2);
  // Memory is brought to megabytes and then cut to a whole number: "1.2Gb" is 1228.8 and gives
  // 1228, and "512kb" gives 0. The factor -1 marks an unknown unit and rejects the line.
  const double factor = unit == "Gb" ? 1024.0 : unit == "Mb" ? 1.0 : unit == "kb" ? 1.0 / 1024 : -1;
  double amount = 0;
  if (factor < 0 || !ReadNumber(memory.substr(0, memory.size() - 2), amount)) return false;
  p.MemoryMB = static_cast<int32_t>(amount * factor);
  std::getline(in, p.Stage);
  p.Stage = Trim(p.Stage);
  Out = p;
  return true;
}

TMuscleAlignment ReadMuscleAlignment(const std::string& FastaText, const TSequenceList& Given, const std::string& XSites,
                                     bool IsDNA) {
  const int32_t n = Given.Count();
  std::vector<std::string> texts(static_cast<size_t>(n));
  std::vector<bool> found(static_cast<size_t>(n), false);
  size_t pos = FastaText.find('>');
  if (pos == std::string::npos) throw EZovaError("MUSCLE returned no aligned sequences");
  while (pos != std::string::npos) {
    const size_t eol = FastaText.find('\n', pos);
    std::string title = Trim(FastaText.substr(pos + 1, eol == std::string::npos ? std::string::npos : eol - pos - 1));
    // The search for the next record starts at the end of the title line, so a '>' inside a title
    // does not begin a new one. A title without a line end is the last record and has an empty
    // text.
    const size_t next = eol == std::string::npos ? std::string::npos : FastaText.find('>', eol);
    std::string text;
    if (eol != std::string::npos)
      for (size_t i = eol + 1; i < (next == std::string::npos ? FastaText.size() : next); ++i)
        if (FastaText[i] != '\n' && FastaText[i] != '\r' && FastaText[i] != ' ') text += FastaText[i];
    int32_t index = -1;
    // The size test ensures that a digit part follows "TX". An index seen before is refused, so
    // the first of two records with the same title is kept. MUSCLE may return rows in another
    // order, since the index decides where the text goes.
    if (title.size() > 2 && title.compare(0, 2, "TX") == 0 && TryStrToInt(title.substr(2), index) && index >= 0 &&
        index < n && !found[static_cast<size_t>(index)]) {
      texts[static_cast<size_t>(index)] = std::move(text);
      found[static_cast<size_t>(index)] = true;
    }
    pos = next;
  }
  TMuscleAlignment result;
  for (int32_t i = 0; i < n; ++i) {
    result.Names.push_back(Given[i]->SeqName);
    if (found[static_cast<size_t>(i)]) continue;
    // The general warning is added once, ahead of the first line about a missing row.
    if (result.Warnings.IsEmpty())
      result.Warnings.Add(
          "Warning: The number of taxa which MUSCLE returned differs from the number of selected taxa in ZOVA.\n\r"
          "This can be happen if for example one sequence was completely empty, or MUSCLE eliminated it for some "
          "reason.");
    result.Warnings.Add("The selection for sequence named '" + Given[i]->SeqName +
                        "' was removed from the final MUSCLE alignment, because it was empty or contained only gaps.  "
                        "ZOVA added the sequence back in for you, but you may want to remove it if it's not necessary.");
    texts[static_cast<size_t>(i)].assign(Given[i]->GetSeqData().size(), '-');
  }
  // This has to wait until the texts stand in the given order, because XSites was collected in
  // that order and not in the order of MUSCLE's output.
  RestoreUnusualCharacters(texts, XSites, IsDNA);
  result.Texts = std::move(texts);
  return result;
}

// ---- The link ----

TMuscleLink::TMuscleLink(const std::string& ParentFolder) : FFolder(ParentFolder, "muscle-") {
  SetExecutablePath(MuscleProgram());
  // The dialect follows from the same setting as the executable path. It governs the arguments,
  // the progress parser and the log test, so SetDialect has to agree with the program that is run.
  FDialect = MuscleDialectOf(MuscleProgram());
  SetWorkingDir(FFolder.Path());
  App_HC = 2027;
  FInputFile = FFolder.File("SelectedDataFromZOVA.fas");
  FOutputFile = FFolder.File("MuscleResultForSelectedData.fas");
  FLogFile = FFolder.File("MuscleRunLog.log");
}

// Defined here because the header only declares TSequenceList, and unique_ptr needs the full type
// to delete the list.
TMuscleLink::~TMuscleLink() = default;

void TMuscleLink::SetSequenceData(std::unique_ptr<TSequenceList> List) { FSequences = std::move(List); }

// Leaves the link without sequences, after which ReadResult raises. Read the result before taking
// the list away.
std::unique_ptr<TSequenceList> TMuscleLink::ReleaseSequences() { return std::move(FSequences); }

void TMuscleLink::OptionsFinalize() {
  if (!FSequences || FSequences->Count() < 2)
    throw EZovaError("Error: No sequences were found for muscle alignment.  Please check your input data file.");
  if (IscDNA && TranslateCodons) FSequences->Translate();
  if (IscDNA || IsProtein) {
    int32_t seqNo = -1, site = -1;
    // Looks at the rows after translation but before unusual characters are replaced, since the
    // replacement overwrites whatever is outside the letter set. A hit adds a warning and does not
    // stop the run.
    if (CheckStopCodons(*FSequences, seqNo, site))
      AddWarning(IscDNA ? "Stop Codon(s) are found in the translated sequences. Is the correct genetic code selected?"
                        : "Stop Codon(s) are found in the sequences. Is the correct genetic code selected.");
  }
  FXSites = ReplaceUnusualCharacters(*FSequences, IsDNA && !IscDNA);
  std::ofstream out(FInputFile, std::ios::binary);
  out << MuscleInputFasta(*FSequences);
  // Testing after the flush covers a failed open as well as a failed write, because a stream that
  // did not open stays in its failed state.
  if (!out.flush())
    throw EZovaError("Error while attempting to save the selected data to a Fasta File: " + FInputFile +
                     ".  Please ensure another program is not currently using this file.");
}

bool TMuscleLink::ComputeCmdArgs(const TStringList& Options, TStringList& Args) {
  if (FDialect == TMuscleDialect::Muscle5) {
    // MUSCLE 5 knows none of the grid's options.
    const bool large = FSequences && FSequences->Count() >= MuscleSuper5Threshold;
    Args.Add((large ? "-super5=" : "-align=") + FInputFile);
    Args.Add("-output=" + FOutputFile);
    Args.Add("-log=" + FLogFile);
    Args.Add("-threads=" + std::to_string(Threads < 1 ? 1 : Threads));
    return true;
  }
  for (int32_t i = 0; i < Options.Count(); ++i) {
    const std::string name = Trim(Options.Names(i));
    // These four are set by the link below. Dropping them from the grid keeps a user's value from
    // competing with the link's own files and sequence type.
    if (name == "-in" || name == "-out" || name == "-log" || name == "-seqtype") continue;
    Args.Add(Options.Get(i));
  }
  Args.Add(std::string("-seqtype=") + ((!IsDNA || IscDNA) ? "Protein" : "DNA"));
  Args.Add("-in=" + FInputFile);
  Args.Add("-out=" + FOutputFile);
  Args.Add("-log=" + FLogFile);
  return true;
}

bool TMuscleLink::BuildProgramArgs(std::vector<std::string>& Args) {
  TStringList lines;
  if (!ComputeCmdArgs(GetOptions(), lines)) return false;
  for (int32_t i = 0; i < lines.Count(); ++i) {
    const std::string& line = lines.Get(i);
    // A whole option without a name ("=-cluster1 upgma") is several words.
    if (!line.empty() && line[0] == '=') {
      // The leading '=' is cut off and the rest is split at white space, so "=-cluster1 upgma"
      // gives "-cluster1" and "upgma".
      std::istringstream words(line.substr(1));
      for (std::string w; words >> w;) Args.push_back(w);
      continue;
    }
    AppendOptionLineArgs(line, Args);
  }
  return true;
}

// The -1 defaults of a MUSCLE 5 line fall through here: they do not pass the 80 percent test and
// show no iteration. A MemoryPercent of 85 warns that 15% is left. The percentage is cut, not
// rounded, so 45.9 shows as 45.
void TMuscleLink::ReportProgress(const TMuscleProgress& P) {
  if (FOnUpdateProgress) FOnUpdateProgress(static_cast<int32_t>(P.Percent));
  if (!FOnUpdateStatus) return;
  if (P.MemoryPercent > 80)
    FOnUpdateStatus("Warning", "Memory low, only " + std::to_string(100 - P.MemoryPercent) + "% left");
  FOnUpdateStatus("Memory Used (MB)", std::to_string(P.MemoryMB));
  if (!P.Stage.empty()) FOnUpdateStatus("Status", P.Stage);
  if (P.Iteration >= 0) FOnUpdateStatus("Iteration:", std::to_string(P.Iteration));
}

void TMuscleLink::UpdateStatus(const std::string& Status) {
  const std::vector<std::string> lines = OutputLines(Trim(Status));
  // One piece may hold several redraws of the progress line, and the newest is the one worth
  // showing. Going backwards, the first line that parses is reported and the rest are skipped; a
  // cut-off last line that does not parse gives way to the one before it.
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    TMuscleProgress p;
    const bool ok = FDialect == TMuscleDialect::Muscle5 ? ParseMuscle5Feedback(*it, p) : ParseMuscleFeedback(*it, p);
    if (!ok) continue;
    if (FOnNewLine) FOnNewLine(Trim(*it));
    ReportProgress(p);
    return;
  }
}

void TMuscleLink::Execute() {
  FStartTime = Now();
  std::error_code ec;
  // CheckUnhandledError takes the presence of this file as a sign of output, so one left by an
  // earlier run must be gone first. The error code form does not throw when there is no file.
  fs::remove(FOutputFile, ec);
  try {
    OptionsFinalize();
  } catch (const std::exception& e) {
    Messages().Add(UserErrorText(e));
    SetErrorCode(noOutput);
    // RunAppLink is not reached on this path, so the completion hook is called here.
    if (FOnFinished) FOnFinished(*this);
    return;
  }
  if (FOnShowAnalysisOptions) {
    TStringList listing;
    listing.Add("Analysis=MUSCLE Multiple Sequence Alignment[fsBold]");
    listing.Add("Parameters=[fsBold]");
    if (FDialect == TMuscleDialect::Muscle38)
      for (int32_t i = 0; i < FOptions.Count(); ++i) {
        const std::string name = FOptions.Names(i);
        // Cuts the first character, the dash of an option, so "-maxiters" is listed as "maxiters".
        // The empty name is tested because substr(1) on an empty string throws.
        listing.Add((name.empty() ? name : name.substr(1)) + "=" + FOptions.ValueFromIndex(i));
      }
    else
      listing.Add("Threads=" + std::to_string(Threads < 1 ? 1 : Threads));
    FOnShowAnalysisOptions(listing, false);
  }
  if (FOnUpdateStatus) FOnUpdateStatus("Status", "Initializing MUSCLE (may take a while)");
  RunAppLink();
}

void TMuscleLink::CheckUnhandledError() {
  AppError code = RegularFileExists(FOutputFile) ? noError : noOutput;
  const auto start = std::chrono::steady_clock::now();
  while (!RegularFileExists(FLogFile)) {
    // The wait ends when the log exists, not when it is complete, so the program should have ended
    // before this call.
    if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(LogWaitMs)) {
      SetErrorCode(noLogFile);
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  TStringList log;
  log.SetText(ReadWholeFile(FLogFile));
  while (!log.IsEmpty() && Trim(log.Get(log.Count() - 1)).empty()) log.Delete(log.Count() - 1);
  // Trailing blank lines are gone by now, so a log of nothing but blank lines counts as no log,
  // and the last line read below has text in it.
  if (log.IsEmpty()) {
    SetErrorCode(noLogFile);
    return;
  }
  const std::string text = log.Text();
  const std::string last = Trim(log.Get(log.Count() - 1));
  // MUSCLE 3.8 ends its log with "Finished ..."; MUSCLE 5 writes that line
  // before its time and memory figures.
  bool finished = last.rfind("Finished", 0) == 0;
  if (FDialect == TMuscleDialect::Muscle5)
    for (int32_t i = 0; i < log.Count() && !finished; ++i) finished = log.Get(i).rfind("Finished", 0) == 0;
  // From here on a later match replaces an earlier one, so the order of the tests is their rank. A
  // log without "Finished" that contains "*** OUT OF MEMORY ***" passes through notFinished and
  // ends as notEnoughMemory. An unfinished log outweighs an existing output file.
  if (!finished) code = notFinished;
  if (last.rfind("Alignment not completed", 0) == 0) code = notAbleToSave;
  if (text.find("Fatal error") != std::string::npos) code = FatalException;
  if (text.find("*** OUT OF MEMORY ***") != std::string::npos) code = notEnoughMemory;
  if (text.find("*** Max MEMORY SPECIFIED EXCEEDED***") != std::string::npos) code = notEnoughMemorySpecified;
  SetErrorCode(code);
}

std::string TMuscleLink::ErrorCodeMessage() const {
  // Several codes share one text, so callers that need to tell them apart must use ErrorCode.
  switch (ErrorCode()) {
    case noError:
      return "no error";
    case noOutput:
      return "The MUSCLE application did not produce any output.";
    case notAbleToSave:
    case UnknownErr:
    case UnknownOption:
      return "MUSCLE alignment failed with an unknown error.";
    case notFinished:
      return "The MUSCLE log file did not end properly, suggesting an unhandled exception.";
    case notEnoughMemory:
    case notEnoughMemorySpecified:
      return "MUSCLE alignment failed with an \"OUT OF MEMORY\" error.";
    case noLogFile:
      return "No MUSCLE alignment log file was found which indicates that MUSCLE crashed.";
    case FatalException:
      return "The MUSCLE application reported a \"Fatal Exception\".";
  }
  return "MUSCLE produced an unknown error code";
}

std::string TMuscleLink::RunLogText() const { return ReadWholeFile(FLogFile); }

TMuscleAlignment TMuscleLink::ReadResult() const {
  if (!FSequences) throw EZovaError("MUSCLE returned no aligned sequences");
  return ReadMuscleAlignment(ReadWholeFile(FOutputFile), *FSequences, FXSites, IsDNA && !IscDNA);
}

// ---- The thread ----

TMuscleLinkThread::TMuscleLinkThread(std::unique_ptr<TMuscleLink> Link) : FLink(std::move(Link)) {
  IsSuccess = false;
  // The stop target is a plain pointer to a link this thread owns. ReleaseLink therefore clears it
  // before it gives the link away.
  SetStopTarget(FLink.get());
}

TMuscleLinkThread::~TMuscleLinkThread() = default;

std::unique_ptr<TMuscleLink> TMuscleLinkThread::ReleaseLink() {
  SetStopTarget(nullptr);
  return std::move(FLink);
}

// Also valid after ReleaseLink, when FLink is null and the thread's own cancel flag alone decides.
bool TMuscleLinkThread::UserAborted() const { return Cancelled() || (FLink && FLink->Aborted()); }

bool TMuscleLinkThread::RunTargetApplication() {
  try {
    AttachCallbacks(*FLink);
    FLink->Execute();
    // A stopped run returns false without a message, so the caller has to ask UserAborted to tell
    // it from a failure.
    if (FLink->Aborted()) return false;
    const int32_t exitCode = FLink->ExitCode();
    // The program never started (or could not be started).
    if (FLink->CommandLine().empty() || (exitCode == -1 && !FLink->Messages().IsEmpty())) {
      FThreadLog.AddStrings(FLink->Messages());
      return false;
    }
    // Saved here because CheckUnhandledError overwrites the code with its own verdict.
    const AppError byExit = FLink->ErrorCode();
    // An ended program has written whatever log it will write.
    if (exitCode != 0) FLink->LogWaitMs = 0;
    FLink->CheckUnhandledError();
    // A clean log does not outweigh a failing exit code: with exit code 2 and a finished log, the
    // code saved above is put back, or UnknownErr if that was noError. If the log names a reason
    // of its own, that reason stays.
    if (FLink->ErrorCode() == noError && exitCode != 0) FLink->ForceErrorCode(byExit == noError ? UnknownErr : byExit);
    if (FLink->ErrorCode() == noError) return true;
    FThreadLog.Add(FLink->ErrorCodeMessage());
    FThreadLog.AddStrings(FLink->Messages());
    return false;
  } catch (const std::exception& e) {
    FThreadLog.Add(std::string("Failed to run MUSCLE: ") + UserErrorText(e));
    return false;
  }
}

// Both paths reach EndExecute, since RunTargetApplication turns standard exceptions into log lines
// and a false result.
void TMuscleLinkThread::Execute() {
  StartExecute();
  if (!FLink) {
    FThreadLog.Add("MUSCLE application linker not initialized");
    IsSuccess = false;
    EndExecute();
    return;
  }
  IsSuccess = RunTargetApplication();
  EndExecute();
}

}  // namespace zova
