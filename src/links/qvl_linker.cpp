/*
 * Takes one external analysis from its input folders to results that are saved or discarded.
 * InitializeQvlExecutionDir must succeed first, since it sets the folder paths used by the input
 * preparer, the argument list and the result collection. Execute then wraps PrepareAndRun, which
 * has the data prepared, writes the small input files, launches the program and fills
 * FResultsFiles; exceptions on the way become an error code and log lines. The results commands
 * work from that list, and FResultsUnsaved decides whether clearing has to ask first.
 */
#include "links/qvl_linker.h"

#include <fmt/format.h>

#include <atomic>
#include <filesystem>
#include <fstream>

#include <mutex>
#include <unistd.h>

#include "analysis/analysis_info.h"
#include "analysis/analysis_summary.h"
#include "analysis/process_pack.h"
#include "common/date_time.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/file_utils.h"
#include "common/main_menu_preferences.h"
#include "common/private_files.h"
#include "common/string_list.h"
#include "common/string_utils.h"
#include "common/zova_ini_file.h"

namespace zova {

namespace {

namespace fs = std::filesystem;

// Writes one line; true when the file exists afterwards.
bool WriteLine(const std::string& File, const std::string& Line) {
  std::ofstream out(File, std::ios::binary | std::ios::trunc);
  out << Line << "\n";
  // Closing before the check flushes the buffer, so a full disk shows up in good(); that the file
  // exists would not prove that its contents arrived.
  out.close();
  std::error_code ec;
  return out.good() && fs::is_regular_file(File, ec);
}

}  // namespace

namespace {
std::atomic<uint64_t> NextQvlLinkId{1};

std::mutex QvlProgramLock;
std::string QvlProgramOverridePath;

std::string QvlSettingHint() {
  return std::string("Add ") + QvlProgramKey + "=/path/to/Quorvel to the [" + QvlProgramSection +
         "] section of " + PreferencesFileForMessages() + ".";
}
}  // namespace

std::string GetQvlExePath() {
  {
    std::lock_guard<std::mutex> g(QvlProgramLock);
    if (!QvlProgramOverridePath.empty()) return QvlProgramOverridePath;
  }
  return ReadQvlSetting(QvlProgramKey);
}

// A missing file, a missing key and an exception while reading all give the same empty string, so
// a caller cannot tell them apart; QvlExecutableProblem turns an empty path into advice for the
// user.
std::string ReadQvlSetting(const char* Key) {
  try {
    const std::string ini = GetPrivateFile(PreferencesFileRelativePath, true);
    std::error_code ec;
    if (ini.empty() || !fs::is_regular_file(ini, ec)) return {};
    return Trim(TZovaIniFile(ini, false).ReadString(QvlProgramSection, Key, ""));
  } catch (const std::exception&) {
    return {};
  }
}

void SetQvlExePathOverride(const std::string& Path) {
  std::lock_guard<std::mutex> g(QvlProgramLock);
  QvlProgramOverridePath = Path;
}

// The checks go from unset to missing to not executable, and the message names the first obstacle.
// Trim serves only the emptiness test; the path is otherwise used as given.
std::string QvlExecutableProblem(const std::string& Path) {
  if (Trim(Path).empty()) return "The Quorvel program that runs Ophrix is not set for this installation. " + QvlSettingHint();
  std::error_code ec;
  if (!fs::is_regular_file(Path, ec))
    return "The Quorvel program was not found at " + Path + ". " + QvlSettingHint();
  if (access(Path.c_str(), X_OK) != 0)
    return "The Quorvel program at " + Path + " may not be run: give it execute permission (chmod +x " + Path + ").";
  return {};
}

TQvlLinker::TQvlLinker() : FId(NextQvlLinkId++) {}

TQvlLinker::~TQvlLinker() {
  // A run's output folder lives as long as its link; saved results are copies.
  std::error_code ec;
  if (!FOutputDir.empty()) fs::remove_all(FOutputDir, ec);
  FAnalysisInfo = nullptr;
  FAnalysisInfoOwned.reset();
}

void TQvlLinker::AttachAnalysisInfo(const std::vector<std::string>& SettingsRows) {
  // The old descriptor goes before its process pack is replaced, because it is linked to that
  // pack; for the same reason the new pack is built before the new descriptor.
  FAnalysisInfoOwned.reset();
  FProcessPack = std::make_unique<TProcessPack>();
  FProcessPack->AddProcessType(ppOphrix);
  FAnalysisInfoOwned = std::make_unique<TAnalysisInfo>();
  FAnalysisInfoOwned->SetMyProcessPack(FProcessPack.get());
  FAnalysisInfoOwned->AnalysisSummary = CreateAnalysisSummary();
  IAnalysisSummary& summary = *FAnalysisInfoOwned->AnalysisSummary;
  summary.SetAnalysisName("Ophrix");
  for (const std::string& row : SettingsRows) summary.AddOptionString(row);
  FAnalysisInfo = FAnalysisInfoOwned.get();
}

// Exceptions stay inside: a failed step ends in the handler, which logs the reason and returns
// false. RootDir must already exist, as only the numbered folders beneath it are made here.
bool TQvlLinker::InitializeQvlExecutionDir() {
  try {
    std::error_code ec;
    if (!fs::is_directory(RootDir, ec))
      throw EZovaError(fmt::format(
          "failed to initialize execution environment because the QVL root directory ({}) does not exist", RootDir));
    // create_directory returns false for a folder that already exists, so a name taken by another
    // run after it was picked becomes an error instead of a folder shared by two runs.
    FInputDir = NextAvailableFileName(RootDir + "/qvl_input");
    if (!fs::create_directory(FInputDir, ec)) throw EZovaError("failed to create the QVL input data directory");
    FOutputDir = NextAvailableFileName(RootDir + "/qvl_output");
    if (!fs::create_directory(FOutputDir, ec)) throw EZovaError("failed to create the QVL output directory");
    UpdateStatus("Checking execution environment...");
    if (!fs::is_regular_file(FExecutablePath, ec))
      throw EZovaError("Unexpected error: QVL binaries missing from application bundle");
    SetWorkingDir(FOutputDir);
    return true;
  } catch (const std::exception& e) {
    FLog.Add(UserErrorText(e));
    FSucceeded = false;
    return false;
  }
}

void TQvlLinker::CopyDataToExecEnvironment() {
  if (!NewickText.empty()) {
    FTreeFile = FInputDir + "/" + QvlNewickName;
    if (!WriteLine(FTreeFile, NewickText)) throw EZovaError("failed to copy tree to temp directory");
  }
  FCladeListFile = FInputDir + "/clade_list.txt";
  if (!WriteLine(FCladeListFile, TargetNodeName)) throw EZovaError("failed to copy clade list");
  FAlignmentListFile = FInputDir + "/" + QvlAlignmentsFolderName + ".txt";
}

// The options passed in are ignored. The arguments come from CommandOptions and from paths that
// CopyDataToExecEnvironment stores, so that method has to run before this one.
bool TQvlLinker::ComputeCmdArgs(const TStringList& /*Options*/, TStringList& Args) {
  Args.Clear();
  Args.AddStrings(QvlCommandLines(CommandOptions, FTreeFile, FOutputDir, FCladeListFile, FAlignmentListFile));
  return true;
}

// Failure leaves here in two ways. Unprepared input, a failed file write or an empty result list
// throws, and Execute records FatalException; a program that ran but gave a nonzero exit code sets
// UnknownErr and returns normally, without collecting results.
void TQvlLinker::PrepareAndRun() {
  IAnalysisSummary* summary = FAnalysisInfoOwned ? FAnalysisInfoOwned->AnalysisSummary.get() : nullptr;
  if (summary) summary->SetStartTime(Now());
  if (!InputPreparer || !InputPreparer->PrepareQvlData()) throw EZovaError("failed to prepare input data");
  FNumSequences = InputPreparer->NumSequences();
  CopyDataToExecEnvironment();
  FNumFiles = InputPreparer->NumFiles();
  if (summary) {
    summary->AddCalculatedValue("No. of Alignment Files", std::to_string(FNumFiles));
    summary->AddCalculatedValue("No. of Sequences", std::to_string(FNumSequences));
  }
  RunAppLink();
  FSucceeded = ExitCode() == 0;
  // The log is a result of its own.
  if (FLog.Count() > 0) {
    // Written before the collection below, which picks the file up by its name. The lines about an
    // abnormal exit are added later, so they are in FLog but not in this file.
    std::ofstream out(FOutputDir + "/Ophrix.log", std::ios::binary);
    for (int32_t i = 0; i < FLog.Count(); ++i) out << FLog[i] << "\n";
  }
  if (!FSucceeded) {
    SetErrorCode(UnknownErr);
    FLog.Add(fmt::format("QVL process finished with abnormal exit code {}", ExitCode()));
    FLog.Add("QVL process was launched with the following command line:");
    FLog.Add("\t" + CommandLine());
    CleanupTempFiles();
    return;
  }
  FResultsFiles = CollectQvlResults(FOutputDir, TargetNodeName);
  if (FResultsFiles.empty()) throw EZovaError("failed to retrieve results files");
  FResultsUnsaved = true;
}

// RunTargetApplication resets its stop target right after this call, so a std::exception must not
// get past this point; it becomes an error code and a log line.
void TQvlLinker::Execute() {
  try {
    PrepareAndRun();
  } catch (const std::exception& e) {
    SetErrorCode(FatalException);
    FSucceeded = false;
    FLog.Add(std::string("Error when executing the ZOVA QVL linker: ") + UserErrorText(e));
  }
}

// Drops partial text and image files after an abnormal exit. In both folders a file goes only when
// its name contains the target node's name, ignoring case: for the node Primates,
// PSS_primates_summary.txt is deleted, while Ophrix.log stays because of its extension.
void TQvlLinker::CleanupTempFiles() {
  const std::string node = LowerCase(TargetNodeName);
  std::error_code ec;
  for (const std::string& dir : {FInputDir, FOutputDir})
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
      const std::string name = LowerCase(it->path().filename().string());
      const std::string ext = LowerCase(it->path().extension().string());
      if (it->is_regular_file(ec) && name.find(node) != std::string::npos && (ext == ".txt" || ext == ".png"))
        fs::remove(it->path(), ec);
    }
  if (ec) FLog.Add("error when removing temp files: " + ec.message());
}

bool TQvlLinker::RemoveTempExecutionDir() {
  std::error_code ec;
  if (FInputDir.empty() || !fs::exists(FInputDir, ec)) return false;
  fs::remove_all(FInputDir, ec);
  if (ec) FLog.Add("Failed to remove temp files: " + ec.message());
  return !ec;
}

bool TQvlLinker::SaveResultsFiles(const std::string& Folder, const std::function<TOverwrite()>& AskOverwrite) {
  std::error_code ec;
  fs::create_directories(Folder, ec);
  if (!fs::is_directory(Folder, ec))
    throw EZovaError("Application Error: unable to create target directory for saving Ophrix results files");
  // The names the files are saved under are the ones checked for.
  TStringList names;
  for (const TQvlResultFile& r : FResultsFiles)
    if (fs::is_regular_file(r.Path, ec)) names.Add(QvlSavedFileName(r.Path));
  const int32_t n = NextAvailableFileNumber(Folder, names);
  TOverwrite answer = TOverwrite::Yes;
  // A negative number means that no name is taken, and then nobody is asked. Without a callback a
  // clash counts as Cancel, so existing files are not overwritten unasked.
  if (n >= 0) answer = AskOverwrite ? AskOverwrite() : TOverwrite::Cancel;
  if (answer == TOverwrite::Cancel) return false;
  for (const TQvlResultFile& r : FResultsFiles) {
    fs::path target = fs::path(Folder) / QvlSavedFileName(r.Path);
    // With n = 2, PSS_summary.txt is saved as PSS_summary-2.txt. Files whose own name was free get
    // the number too, which keeps the set recognisable.
    if (answer == TOverwrite::No)
      target = target.parent_path() / (target.stem().string() + "-" + std::to_string(n) + target.extension().string());
    fs::copy_file(r.Path, target, fs::copy_options::overwrite_existing, ec);
    // A failed copy ends the loop at once: files copied earlier stay in the folder, and
    // FResultsUnsaved keeps its value, so a later clear still asks.
    if (ec) throw EZovaError("cannot write " + target.string() + ": " + ec.message());
  }
  FResultsUnsaved = false;
  return true;
}

void TQvlLinker::CloseResultsFiles() {
  std::error_code ec;
  for (const TQvlResultFile& r : FResultsFiles) fs::remove(r.Path, ec);
  FResultsFiles.clear();
  if (!FOutputDir.empty()) fs::remove_all(FOutputDir, ec);
  FResultsUnsaved = false;
}

// Two results of the same kind share a display name; the first one in the list wins.
std::string TQvlLinker::GetFilePath(const std::string& DisplayName) const {
  for (const TQvlResultFile& r : FResultsFiles)
    if (r.DisplayName == DisplayName) return r.Path;
  return {};
}

std::string TQvlLinker::GetGridImageFile() const {
  std::string grid;
  for (const TQvlResultFile& r : FResultsFiles)
    if (fs::path(r.Path).extension() == ".png") grid = r.Path;
  return grid;
}

TOphrixCaptionFacts TQvlLinker::CaptionFacts() const {
  TOphrixCaptionFacts f;
  f.NumRows = FNumSequences;
  f.NumColumns = FNumFiles;
  f.CladeSize = CladeSize;
  f.NumSpeciesDisplayed = NumGridRows;
  f.MaxGenesDisplayed = NumGridColumns;
  f.DataSource = DataSource;
  return f;
}

bool TQvlLinker::SaveResultsThrough(IQvlResultsHost& Host) {
  const std::string folder = Host.ChooseFolder();
  if (folder.empty()) return false;
  try {
    return SaveResultsFiles(folder, [&Host] {
      switch (Host.AskOverwrite()) {
        case IQvlResultsHost::TAnswer::Yes:
          return TOverwrite::Yes;
        case IQvlResultsHost::TAnswer::No:
          return TOverwrite::No;
        default:
          return TOverwrite::Cancel;
      }
    });
  } catch (const std::exception& e) {
    Host.ShowError(std::string("Error when saving Ophrix results files: ") + UserErrorText(e));
    return false;
  }
}

bool TQvlLinker::ClearResultsThrough(IQvlResultsHost& Host) {
  if (FResultsUnsaved) {
    const IQvlResultsHost::TAnswer answer = Host.AskSaveBeforeClear();
    if (answer == IQvlResultsHost::TAnswer::Cancel) return false;
    // Results are never let go after a save that did not complete.
    if (answer == IQvlResultsHost::TAnswer::Yes && !SaveResultsThrough(Host)) return false;
    FResultsUnsaved = false;
  }
  // The pages are closed while the list still exists, since their titles are rebuilt from it. They
  // must match the titles DoResultsCommand gave, such as "PSS (Position Sparsity Score)-Primates".
  for (const TQvlResultFile& r : FResultsFiles) {
    const std::string ext = fs::path(r.Path).extension().string();
    if (ext == ".txt" || ext == ".log") Host.CloseTextPage(r.DisplayName + "-" + r.RunLabel);
  }
  Host.CloseGridImage(*this);
  CloseResultsFiles();
  return true;
}

// The return value says only whether the caption was handled: saving gives true even when the user
// backs out, and whether a clear went through is told by Cleared alone.
bool TQvlLinker::DoResultsCommand(const std::string& Caption, IQvlResultsHost& Host, bool& Cleared) {
  Cleared = false;
  if (Caption == QvlClearResultsCommand) {
    Cleared = ClearResultsThrough(Host);
    return true;
  }
  if (Caption == QvlSaveResultsCommand) {
    SaveResultsThrough(Host);
    return true;
  }
  const std::string path = GetFilePath(Caption);
  std::error_code ec;
  if (path.empty() || !fs::is_regular_file(path, ec)) return false;
  const std::string ext = fs::path(path).extension().string();
  if (ext == ".txt" || ext == ".log") {
    TStringList lines;
    lines.LoadFromFile(path);
    Host.ShowTextPage(lines.ToVector(), Caption + "-" + TargetNodeName);
  } else if (ext == ".png") {
    Host.ShowGridImage(*this, fmt::format("Gene Contribution Weights for {}", TargetNodeName));
  }
  return true;
}

TQvlLinkList& QvlAppLinksList() {
  static TQvlLinkList list;
  return list;
}

// The captions are the exact strings that DoResultsCommand compares, so a caption changed on one
// side only would no longer find its command.
std::vector<TResultsMenuItem> QvlResultsMenuItems(const TQvlLinker& Link) {
  std::vector<TResultsMenuItem> items;
  for (const TQvlResultFile& r : Link.ResultsFiles()) items.push_back({r.DisplayName, r.BaseName, true});
  items.push_back({QvlSaveResultsCommand, "", true});
  items.push_back({QvlClearResultsCommand, "Close the results display for this analysis", true});
  return items;
}

}  // namespace zova
