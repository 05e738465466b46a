/*
 * Turns option lines into an IQ-TREE 2 command line, runs the program and serves what it wrote.
 * The file names of a run come from FPrefix plus FIncrement, which InitFiles settles while the
 * link is being made. BuildArgs makes the arguments, output lines pass through AppNewLine into
 * FRunLog, and Execute loads the report last, so the report getters have nothing to read before it
 * is done. The results commands work on the run's files on disk and need them to be still there.
 * TIQTreeLinkThread owns the link during a run and gives it up through ReleaseLink.
 */
#include "links/iqtree_link.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "analysis/analysis_settings.h"
#include "common/date_time.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/file_utils.h"
#include "common/number_format.h"
#include "common/string_utils.h"
#include "platform/child_process.h"
#include "platform/dialogs.h"

namespace zova {

namespace fs = std::filesystem;

namespace {

// Atomic, so links made on different threads at the same moment still get different numbers.
std::atomic<uint64_t> NextLinkId{1};


// A line without '=' is all name, because substr then takes the whole text.
std::string NameOf(const std::string& Line) { return Line.substr(0, Line.find('=')); }
// Cuts at the first '=', so a value may hold more of them: "-a=b=c" gives "b=c".
std::string ValueOf(const std::string& Line) {
  const size_t eq = Line.find('=');
  return eq == std::string::npos ? std::string() : Line.substr(eq + 1);
}

}  // namespace

// Returned by reference so that it can be assigned. A link reads it in its constructor, so a new
// value has to be set before the link is made.
std::string& IQTreeProgram() {
  static std::string program = "iqtree2";
  return program;
}

bool ExtractIQTreeFiles(std::string& Msg) {
  if (!FindExecutable(IQTreeProgram()).empty()) return true;
  Msg = MsgIQTreeMissing;
  return false;
}

// '=' is turned into a blank first, so "-a=1" and "-a 1" end up the same. A piece that starts with
// '-' always opens a new line and is never taken as a value.
TStringList ParseCustomFlags(const std::string& Text) {
  TStringList pieces;
  std::string spaced = Trim(Text);
  for (char& c : spaced)
    if (c == '=') c = ' ';
  if (!SplitOnSingleCharFaster(spaced, ' ', pieces, true)) throw EZovaError("unable to parse additional command flags");
  TStringList lines;
  for (int32_t i = 0; i < pieces.Count(); ++i) {
    std::string line = pieces.Get(i) + "=";
    // The extra step of i consumes the value, which would otherwise become a flag of its own in
    // the next round.
    if (i + 1 < pieces.Count() && !pieces.Get(i + 1).empty() && pieces.Get(i + 1)[0] != '-') line += pieces.Get(++i);
    lines.Add(line);
  }
  return lines;
}

// ---- The link ----

TIQTreeLink::TIQTreeLink() : FId(NextLinkId++) { SetExecutablePath(IQTreeProgram()); }

TIQTreeLink::TIQTreeLink(const std::string& ParentFolder) : TIQTreeLink() {
  // The order matters: the prefix is a path inside the new folder, and InitFiles tests for files
  // under that prefix.
  FFolder = TPrivateFolder(ParentFolder, "iqtree-");
  SetWorkingDir(FFolder.Path());
  FPrefix = FFolder.File(IQTreeResultPrefix);
  InitFiles();
}

std::unique_ptr<TIQTreeLink> TIQTreeLink::CreateArgsValidator() {
  // The constructor is private, which std::make_unique cannot reach, hence the plain new.
  std::unique_ptr<TIQTreeLink> link(new TIQTreeLink());
  link->FCleanupOnDestroy = false;
  link->FPrefix = IQTreeResultPrefix;
  link->InitFiles();
  return link;
}

std::unique_ptr<TIQTreeLink> TIQTreeLink::CreateInFolder(const std::string& Folder) {
  std::unique_ptr<TIQTreeLink> link(new TIQTreeLink());
  link->FCleanupOnDestroy = false;
  link->SetWorkingDir(Folder);
  link->FPrefix = (fs::path(Folder) / IQTreeResultPrefix).string();
  link->InitFiles();
  return link;
}

// An exception that left a destructor would end the program, so a failing clean-up is swallowed.
TIQTreeLink::~TIQTreeLink() {
  if (!FCleanupOnDestroy) return;
  try {
    CleanupFiles();
  } catch (...) {
  }
}

void TIQTreeLink::InitFiles() {
  // A second run beside the first one's files gets "-1", "-2", ...
  FIncrement.clear();
  // The ".nex" input alone decides whether a name is taken. With "IQTree-2-result.nex" and
  // "IQTree-2-result-1.nex" present, n stops at 2 and the run's files start with
  // "IQTree-2-result-2".
  if (RegularFileExists(FPrefix + ".nex")) {
    int32_t n = 1;
    while (n <= 9999 && RegularFileExists(FPrefix + "-" + std::to_string(n) + ".nex")) ++n;
    if (n > 9999) throw EZovaError("All IQ-TREE2 suffix digits have been exhausted");
    FIncrement = "-" + std::to_string(n);
  }
  // Has to follow the choice of FIncrement, which PrefixPath reads. Unlike the other names this
  // one is stored, since SetTreeFile may replace it.
  FTreeFile = PrefixPath() + ".treefile";
}

int32_t TIQTreeLink::NumTreeFiles() const { return (RegularFileExists(FTreeFile) ? 1 : 0) + (RegularFileExists(ConsensusTreeFile()) ? 1 : 0); }

bool TIQTreeLink::ValidateCmdArgs(const TStringList& Options, std::string& Msg) {
  TStringList args;
  // Marks the end of the log, so that Msg gets only the lines this call adds and not those of
  // earlier runs or checks.
  const size_t logStart = static_cast<size_t>(FRunLog.Count());
  const bool ok = BuildArgs(Options, args);
  if (!ok) {
    Msg.clear();
    for (int32_t i = static_cast<int32_t>(logStart); i < FRunLog.Count(); ++i) Msg += FRunLog.Get(i) + "\n";
  }
  return ok;
}

bool TIQTreeLink::ComputeCmdArgs(const TStringList& Options, TStringList& Args) { return BuildArgs(Options, Args); }

bool TIQTreeLink::BuildProgramArgs(std::vector<std::string>& Args) {
  // An empty list means that no explicit arguments were set, and the base class then builds them.
  if (FExplicitArgs.empty()) return TAppLink::BuildProgramArgs(Args);
  Args = FExplicitArgs;
  return true;
}

// Collects the arguments in a local list and copies them to Result only after the last check, so a
// failure leaves Result as it was and puts the reason into FRunLog. The model, bootstrap and
// partition arguments are pieced together from several options and added after the loop. For
// example "-m=GTR", "-freqtype=+F" and "-ratetype=+G4" become the single line "-m=GTR+F+G4".
bool TIQTreeLink::BuildArgs(const TStringList& Options, TStringList& Result) {
  try {
    std::vector<std::string> lines;
    std::set<std::string> seen;
    auto add = [&](const std::string& Line) {
      // Whole lines are compared, not flag names: "-x=1" given twice raises, "-x=1" with "-x=2"
      // does not.
      if (!seen.insert(Line).second) throw EZovaError("duplicate command args?: " + Line);
      lines.push_back(Line);
    };
    std::string model, bootstrap, partitionFile, partitionFlag = "-spp";
    bool threadsGiven = false, treeGiven = false;
    add("-s=" + InputNexusFile());
    if (!FUserTreeFile.empty() && FUserTreeFile != NotApplicableStr) {
      add("-t=" + FUserTreeFile);
      // Makes the loop below skip a "-t" among the options, so the link's own tree file takes
      // precedence.
      treeGiven = true;
    }
    add("-pre=" + PrefixPath());
    // Looked up in a pass of its own because "-st" may stand before "-code-table" in the list, and
    // its value has to be replaced by the table's.
    std::string codeTable;
    for (int32_t i = 0; i < Options.Count(); ++i)
      if (NameOf(Options.Get(i)) == "-code-table") codeTable = ValueOf(Options.Get(i));
    if (!codeTable.empty()) add("-spp=" + PartitionsFile());
    for (int32_t i = 0; i < Options.Count(); ++i) {
      const std::string& line = Options.Get(i);
      const std::string name = NameOf(line), value = ValueOf(line);
      // "-s" was already added with the run's own input file, and "-code-table" is not passed on
      // under that name.
      if (name == "-s" || name == "-code-table") continue;
      if (name == "-st" && !codeTable.empty()) {
        add("-st=" + codeTable);
      } else if (name == "-partition-file") {
        partitionFile = value;
      } else if (name == "-partition-type") {
        // The value is itself a flag: "-partition-type=-p" with the partition file "parts.nex"
        // gives "-p=parts.nex" after the loop.
        partitionFlag = value;
      } else if (name == "-gmedian") {
        add("-gmedian=");
      } else if (name == "-mtree") {
        if (value == "Enabled") add("-mtree=");
      } else if (name == "-m") {
        // Decides what ModelTestCitation returns: with "TEST" in the value FFixedModel is false
        // and the citation is given, with "GTR" it is true and the citation is empty.
        FFixedModel = value.find("TEST") == std::string::npos;
        model += value;
      } else if (name == "-nt") {
        add(line);
        threadsGiven = true;
      } else if (name == "-freqtype" || name == "-ratetype") {
        // Relies on the "-m" line coming earlier in the list; while model is empty the suffix is
        // not used.
        if (!model.empty()) model += value;
      } else if (name == "+ASC") {
        if (model.empty()) throw EZovaError("the use of ascertainment bias correction requires that a model be specified");
        model += value;
      } else if (name == "-bsflag") {
        // The flag has to come before the count: "-bsflag=-bb" and then "-bsrep=1000" build
        // "-bb=1000".
        bootstrap += value + "=";
      } else if (name == "-bsrep") {
        bootstrap += value;
      } else if (name == "-t" && treeGiven) {
        continue;
      } else if (name == "-n") {
        // The grid's "No. of stop iterations": IQ-TREE's -n would fix the
        // number of iterations instead.
        add("--nstop=" + value);
      } else if (name == "-custom-flags") {
        if (!Trim(value).empty()) {
          const TStringList custom = ParseCustomFlags(value);
          for (int32_t k = 0; k < custom.Count(); ++k) add(custom.Get(k));
        }
      } else {
        add(line);
      }
    }
    if (RegularFileExists(partitionFile)) add(partitionFlag + "=" + partitionFile);
    if (!model.empty()) add("-m=" + model);
    if (!bootstrap.empty()) add(bootstrap);
    if (!threadsGiven) add("-nt=AUTO");
    const bool lmap = std::any_of(lines.begin(), lines.end(), [](const std::string& l) { return NameOf(l) == "-lmap"; });
    // Done after the loop because "-o" and "-lmap" may come in either order, and the custom flags
    // can bring in either one.
    if (lmap) std::erase_if(lines, [](const std::string& l) { return NameOf(l) == "-o"; });
    // A '=' at the end means that a bootstrap flag came without a count, as in "-bb=".
    if (!bootstrap.empty() && bootstrap.back() == '=') throw EZovaError("missing number of bootstrap replicates");
    for (const std::string& l : lines) Result.Add(l);
    return true;
  } catch (const std::logic_error& e) {
    FRunLog.Add(UserErrorText(e));
    return false;
  } catch (const std::exception& e) {
    FRunLog.Add(UserErrorText(e));
    return false;
  }
}

void TIQTreeLink::AppNewLine(const std::string& NewLine) {
  FLastOutput = NewLine;
  FRunLog.Add(NewLine);
  // The callback sees the line after it was logged. A line on which it cancels therefore stays in
  // the log but does not reach UpdateStatus.
  if (FOnNewLineCheckCancel && FOnNewLineCheckCancel(NewLine)) {
    SetAborted();
    StopAppLink();
    return;
  }
  UpdateStatus(NewLine);
}

void TIQTreeLink::UpdateStatus(const std::string& Status) {
  if (!FOnNewLine) return;
  TStringList lines;
  // A status text may span several lines; the callback gets them one at a time.
  SplitOnSingleCharFaster(Trim(Status), '\n', lines, false);
  for (int32_t i = 0; i < lines.Count(); ++i) FOnNewLine(lines.Get(i));
}

void TIQTreeLink::Execute() {
  FStartTime = Now();
  if (FOnShowAnalysisOptions) {
    TStringList list;
    list.Add("Analysis=IQ-TREE2[fsBold]");
    list.Add("Parameters=[fsBold]");
    // Drops the leading '-' for display, so "-nt=4" is listed as "nt=4". An empty line starts at
    // 0, since substr(1) on it would throw.
    for (int32_t i = 0; i < FOptions.Count(); ++i) list.Add(FOptions.Get(i).substr(FOptions.Get(i).empty() ? 0 : 1));
    FOnShowAnalysisOptions(list, false);
  }
  if (FOnUpdateStatus) FOnUpdateStatus("Status", "Initializing IQ-TREE2 (may take a while)");
  RunAppLink();
  // Emptied even when no report was written, so the getters give empty values rather than those of
  // an earlier run.
  FReport.Clear();
  if (RegularFileExists(ReportFile())) FReport.LoadFromFile(ReportFile());
}

// Takes the first report line that contains Key and returns the trimmed text after that line's
// first colon. ToEnd keeps later colons, otherwise the text stops at the next one: "Key: a: b"
// gives "a: b" or "a". Without a matching line the result is empty.
std::string TIQTreeLink::ReportValue(const std::string& Key, bool ToEnd) const {
  for (int32_t i = 0; i < FReport.Count(); ++i) {
    const std::string& line = FReport.Get(i);
    if (line.find(Key) == std::string::npos) continue;
    const size_t colon = line.find(':');
    std::string rest = line.substr(colon + 1);
    if (!ToEnd) rest = rest.substr(0, rest.find(':'));
    return Trim(rest);
  }
  return {};
}

// Reads the count from the analysis type. "ultrafast bootstrap (1000 replicates)" becomes
// "ultrafast bootstrap  1000 replicates)" once '(' is a blank, and the last piece but one is
// "1000". An absent or unreadable count gives 0.
int32_t TIQTreeLink::NumBootReps() const {
  const std::string type = AnalysisTypeStr();
  if (type.find("replicates") == std::string::npos) return 0;
  std::string spaced = type;
  for (char& c : spaced)
    if (c == '(') c = ' ';
  const TStringList pieces = SplitOnWhiteSpace(spaced);
  if (pieces.Count() <= 2) return 0;
  int32_t n = 0;
  return TryStrToInt(pieces.Get(pieces.Count() - 2), n) ? n : 0;
}

namespace {

const TPublishedPropertyTable<TIQTreeLink>& IQTreeLinkProperties() {
  using V = TPublishedValue;
  // Built once, on first use. Lookup, existence test and name list all read this table, so a new
  // published value needs just a row here.
  static const TPublishedPropertyTable<TIQTreeLink> Table{
      {"AnalysisTypeStr", [](const TIQTreeLink& L) { return V::String(L.AnalysisTypeStr()); }},
      {"CommandLine", [](const TIQTreeLink& L) { return V::String(L.CommandLine()); }},
      {"LogLikelihoodStr", [](const TIQTreeLink& L) { return V::String(L.LogLikelihoodStr()); }},
      {"ConsensusLogLikelihoodStr", [](const TIQTreeLink& L) { return V::String(L.ConsensusLogLikelihoodStr()); }},
      {"NumBootReps", [](const TIQTreeLink& L) { return V::Integer(L.NumBootReps()); }},
      {"IQTreeCitation", [](const TIQTreeLink& L) { return V::String(L.IQTreeCitation()); }},
      {"ModelTestCitation", [](const TIQTreeLink& L) { return V::String(L.ModelTestCitation()); }},
      {"BootstrapTestCitation", [](const TIQTreeLink& L) { return V::String(L.BootstrapTestCitation()); }},
      {"ResultsPrefix", [](const TIQTreeLink& L) { return V::String(L.ResultsPrefix()); }},
  };
  return Table;
}

}  // namespace

std::optional<TPublishedValue> TIQTreeLink::GetPublishedValue(std::string_view Name) const {
  return IQTreeLinkProperties().Get(*this, Name);
}

bool TIQTreeLink::PublishesProperty(std::string_view Name) const { return IQTreeLinkProperties().Has(Name); }

std::vector<std::string> TIQTreeLink::PublishedPropertyNames() const { return IQTreeLinkProperties().Names(); }

std::string TIQTreeLink::BootstrapTestCitation() const {
  // Depends on the loaded report: the trimmed line has to equal this sentence exactly, so a change
  // in the program's wording would give an empty result.
  for (int32_t i = 0; i < FReport.Count(); ++i)
    if (Trim(FReport.Get(i)) == "Since you used ultrafast bootstrap (UFBoot) please also cite:") return "UFBoot2Citation";
  return {};
}

// ---- Results ----

bool TIQTreeLink::DoResultsCommand(const std::string& Caption, IIQTreeResultsHost& Host, bool& Cleared) {
  // Reset here, so RunCommand sets it on one path alone, once "Clear Results" has gone through.
  Cleared = false;
  return RunCommand(Caption, Host, Cleared);
}

bool TIQTreeLink::RunCommand(const std::string& Caption, IIQTreeResultsHost& Host, bool& Cleared) {
  if (Caption == InferredTreeCommand || Caption == ConsensusTreeCommand) {
    Host.ShowTreeTab(*this, Caption == ConsensusTreeCommand);
  } else if (Caption == BranchLikelihoodCommand) {
    Host.OpenTextFile(BranchLikelihoodsFile());
  } else if (Caption == SplitsCommand) {
    Host.OpenTextFile(SplitsFile());
  } else if (Caption == LogFileCommand) {
    Host.OpenTextFile(RunLogFile());
  } else if (Caption == SummaryCommand) {
    Host.OpenTextFile(ReportFile());
  } else if (Caption == QuartetsCommand) {
    Host.ShowPicture(LikelihoodMapFile(), "Likelihood Map (Quartets)");
  } else if (Caption == SaveResultsCommand) {
    SaveResultsFiles(Host);
  } else if (Caption == CloseCommand) {
    if (FHasUnsavedResults) {
      const TModalResult answer = Dialogs().QuestionDlg(
          "Save IQ-TREE2 Results Files?",
          "IQ-TREE2 analysis results have not been saved. Save results files to store information for the future?",
          TMsgDlgType::mtConfirmation,
          {{"Save IQ-TREE2 results files?", mrYes}, {"Discard Results", mrNo}, {"Cancel", mrCancel}}, 0);
      if (answer == mrYes) {
        // True says that the caption was known. Cleared is still false, so after a cancelled or
        // failed save the caller has to keep the link.
        if (!SaveResultsFiles(Host)) return true;
      } else if (answer == mrNo) {
        FHasUnsavedResults = false;
      } else {
        return true;
      }
    }
    // A viewer that closes reports back through TreeViewerClosed by itself; without one the call
    // is made here, so the flag ends up false either way.
    if (!Host.CloseTreeViewer(*this)) TreeViewerClosed();
    Cleared = true;
  } else {
    return false;
  }
  return true;
}

bool TIQTreeLink::SaveResultsFiles(IIQTreeResultsHost& Host) {
  try {
    const std::string folder = Host.ChooseFolder(fs::current_path().string());
    if (folder.empty()) return false;
    std::error_code ec;
    // The directory test comes first because create_directories also returns false for a folder
    // that already exists.
    if (!fs::is_directory(folder, ec) && !fs::create_directories(folder, ec))
      throw EZovaError("Application Error: unable to create target directory for saving IQ-TREE2 results files");
    const std::pair<std::string, const char*> files[] = {
        {FTreeFile, "inferred-tree.nwk"},        {ConsensusTreeFile(), "consensus-tree.nwk"},
        {ReportFile(), "iqtree-report.txt"},     {RunLogFile(), "iqtree-log.txt"},
        {BranchLikelihoodsFile(), "branch-likelihoods.txt"}, {SplitsFile(), "iqtree-splits.txt"},
        {LikelihoodMapFile(), "likelihood-map.svg"}};
    std::vector<std::pair<std::string, std::string>> copies;
    // Which files a run leaves depends on its options, so those that are absent are passed over.
    for (const auto& [from, to] : files)
      if (RegularFileExists(from)) copies.emplace_back(from, to);
    bool clash = false;
    for (const auto& c : copies) clash = clash || fs::exists(fs::path(folder) / c.second, ec);
    if (clash) {
      const TModalResult answer = Dialogs().MessageDlg(
          "One or more of the files already exist in the target directory. Overwrite file(s)?",
          TMsgDlgType::mtConfirmation, {mbYes, mbNo, mbCancel}, 0, "Overwrite Existing File(s)?");
      // Cancel copies nothing, and nothing counts as saved.
      if (answer != mrYes && answer != mrNo) return false;
      if (answer == mrNo) {
        int n = 0;
        auto numbered = [&](const std::string& Name, int K) {
          const fs::path p(Name);
          return p.stem().string() + "-" + std::to_string(K) + p.extension().string();
        };
        // Looks for one number that is free for the whole set, so files saved together share a
        // suffix. If "iqtree-log.txt" and "iqtree-log-0.txt" exist, 0 is refused and all copies
        // get "-1", such as "inferred-tree-1.nwk".
        for (;; ++n) {
          bool free = true;
          for (const auto& c : copies) free = free && !fs::exists(fs::path(folder) / numbered(c.second, n), ec);
          if (free) break;
        }
        for (auto& c : copies) c.second = numbered(c.second, n);
      }
    }
    for (const auto& c : copies)
      fs::copy_file(c.first, fs::path(folder) / c.second, fs::copy_options::overwrite_existing);
    // Reached only when no copy threw; after a failure the results still count as unsaved and
    // "Clear Results" asks again.
    FHasUnsavedResults = false;
    return true;
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(std::string("Error when saving IQ-TREE2 results files: ") + UserErrorText(e));
    return false;
  }
}

void TIQTreeLink::CleanupFiles() {
  // Without a prefix or a private folder there is nothing here that the link may delete.
  if (FPrefix.empty() || Folder().empty()) return;
  // Removal goes by this list together with the run's own suffix, so files of a neighbouring run
  // stay. A new kind of output file has to be added here to be removed.
  static const char* endings[] = {".iqtree",   ".bionj",     ".ckp.gz",  ".model.gz", ".nwk",
                                  ".log",      ".mldist",    ".nex",     ".contree",  ".splits.nex",
                                  ".treefile", ".lmap.svg",  ".lmap.eps", "_partitions.nex"};
  for (const char* e : endings) {
    std::error_code ec;
    const std::string f = PrefixPath() + e;
    // The error code keeps remove from throwing, so one file that cannot be deleted is logged and
    // the rest are still tried.
    if (RegularFileExists(f) && !fs::remove(f, ec)) FRunLog.Add("Error when cleaning up files: " + ec.message());
  }
}

// ---- The thread ----

TIQTreeLinkThread::TIQTreeLinkThread(std::unique_ptr<TIQTreeLink> Link) : FLink(std::move(Link)) {
  IsSuccess = false;
  SetStopTarget(FLink.get());
}

TIQTreeLinkThread::~TIQTreeLinkThread() = default;

std::unique_ptr<TIQTreeLink> TIQTreeLinkThread::ReleaseLink() {
  // The stop target is a plain pointer to the link, so it is cleared before ownership leaves the
  // thread. Afterwards Link() is null and Execute would end without a run.
  SetStopTarget(nullptr);
  return std::move(FLink);
}

// Success means exit code 0. An exception becomes a log line and false, so Execute still gets to
// EndExecute.
bool TIQTreeLinkThread::RunTargetApplication() {
  try {
    AttachCallbacks(*FLink);
    FLink->Execute();
    return FLink->ExitCode() == 0;
  } catch (const std::exception& e) {
    FThreadLog.Add(std::string("Failed to run application: ") + UserErrorText(e));
    return false;
  }
}

void TIQTreeLinkThread::Execute() {
  StartExecute();
  // The early return calls EndExecute too, so StartExecute is matched on both paths.
  if (!FLink) {
    IsSuccess = false;
    EndExecute();
    return;
  }
  IsSuccess = RunTargetApplication();
  // Adds the link's own messages to the thread's log, so MessagesLogText can tell why the run
  // failed.
  if (!IsSuccess) FThreadLog.AddStrings(FLink->Messages());
  // The pause comes before EndExecute, so it delays the end of the thread's work; 0 turns it off.
  if (PauseAfterRunMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(PauseAfterRunMs));
  EndExecute();
}

}  // namespace zova
