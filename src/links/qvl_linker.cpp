#include "links/qvl_linker.h"

#include <fmt/format.h>

#include <atomic>
#include <filesystem>
#include <fstream>

#include "common/errors.h"
#include "common/file_utils.h"
#include "common/string_utils.h"

namespace zova {

namespace {

namespace fs = std::filesystem;

// Writes one line; true when the file exists afterwards.
bool WriteLine(const std::string& File, const std::string& Line) {
  std::ofstream out(File, std::ios::binary | std::ios::trunc);
  out << Line << "\n";
  out.close();
  std::error_code ec;
  return out.good() && fs::is_regular_file(File, ec);
}

}  // namespace

namespace {
std::atomic<uint64_t> NextQvlLinkId{1};
}  // namespace

TQvlLinker::TQvlLinker() : FId(NextQvlLinkId++) {}

TQvlLinker::~TQvlLinker() = default;

bool TQvlLinker::InitializeQvlExecutionDir() {
  try {
    std::error_code ec;
    if (!fs::is_directory(RootDir, ec))
      throw EZovaError(fmt::format(
          "failed to initialize execution environment because the QVL root directory ({}) does not exist", RootDir));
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
    FLog.Add(e.what());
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

bool TQvlLinker::ComputeCmdArgs(const TStringList& /*Options*/, TStringList& Args) {
  Args.Clear();
  Args.AddStrings(QvlCommandLines(CommandOptions, FTreeFile, FOutputDir, FCladeListFile, FAlignmentListFile));
  return true;
}

void TQvlLinker::PrepareAndRun() {
  if (!InputPreparer || !InputPreparer->PrepareQvlData()) throw EZovaError("failed to prepare input data");
  FNumSequences = InputPreparer->NumSequences();
  CopyDataToExecEnvironment();
  FNumFiles = InputPreparer->NumFiles();
  RunAppLink();
  FSucceeded = ExitCode() == 0;
  // The log is a result of its own.
  if (FLog.Count() > 0) {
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

void TQvlLinker::Execute() {
  try {
    PrepareAndRun();
  } catch (const std::exception& e) {
    SetErrorCode(FatalException);
    FSucceeded = false;
    FLog.Add(std::string("Error when executing the ZOVA QVL linker: ") + e.what());
  }
}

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
  if (n >= 0) answer = AskOverwrite ? AskOverwrite() : TOverwrite::Cancel;
  if (answer == TOverwrite::Cancel) return false;
  for (const TQvlResultFile& r : FResultsFiles) {
    fs::path target = fs::path(Folder) / QvlSavedFileName(r.Path);
    if (answer == TOverwrite::No)
      target = target.parent_path() / (target.stem().string() + "-" + std::to_string(n) + target.extension().string());
    fs::copy_file(r.Path, target, fs::copy_options::overwrite_existing, ec);
    if (ec) throw EZovaError("Error when saving Ophrix results files: cannot write " + target.string());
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

std::vector<TResultsMenuItem> QvlResultsMenuItems(const TQvlLinker& Link) {
  std::vector<TResultsMenuItem> items;
  for (const TQvlResultFile& r : Link.ResultsFiles()) items.push_back({r.DisplayName, r.BaseName, true});
  items.push_back({QvlSaveResultsCommand, "", true});
  items.push_back({QvlClearResultsCommand, "Close the results display for this analysis", true});
  return items;
}

}  // namespace zova
