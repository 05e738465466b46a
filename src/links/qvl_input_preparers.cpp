/*
 * Fills a folder with FASTA files, either copied from a source folder or written by an exporter,
 * then lists them in a text file beside it. Both PrepareQvlData versions end in WriteList, which
 * sets the file count and gathers the sequence names, so the counts mean something only after a
 * successful run. HoldSeqDataForQvlExport builds an exporter that owns a share of the active data
 * and can be used once.
 */
#include "links/qvl_input_preparers.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <vector>

#include "common/errors.h"
#include "common/string_utils.h"
#include "data/input_seq_data.h"
#include "data/seq_data_workers.h"

namespace zova {

namespace {

namespace fs = std::filesystem;

// Sorted because a directory iterator gives no fixed order. A folder that cannot be opened gives
// an empty list, not an exception.
std::vector<fs::path> FilesIn(const std::string& Folder) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(Folder, ec))
    if (e.is_regular_file(ec)) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

TQvlFastaExporter HoldSeqDataForQvlExport(const std::weak_ptr<TD_InputSeqData>& Data, TQvlSeqDataExport Export) {
  std::shared_ptr<TD_InputSeqData> data = Data.lock();
  // The lock comes first, so the set cannot be freed between this comparison and its use.
  if (!data || data != D_InputSeqData.Share()) throw EZovaError(MsgQvlDataClosed);
  // Shared by the copies of the exporter; the first run lets it go.
  auto reader = std::make_shared<TSeqDataReader>(std::move(data));
  auto lock = std::make_shared<std::mutex>();
  return [reader, lock, Export = std::move(Export)](const std::string& Folder, const TNewLineProc& NewLine) {
    TSeqDataReader held;
    {
      // Only the handover is locked, not the export itself. If two copies of the exporter run, one
      // gets the reader and the other finds it empty and returns false. The share is released when
      // held goes out of scope, also when Export fails or throws.
      std::lock_guard<std::mutex> guard(*lock);
      held = std::move(*reader);
    }
    // Once run, the exporter holds nothing: a second export gets nothing.
    return held && Export && Export(*held, Folder, NewLine);
  };
}

// Names differing only in case are one key: "Human" and "HUMAN" count once.
bool IPrepareQvlInputData::TCaseless::operator()(const std::string& A, const std::string& B) const {
  return LowerCase(A) < LowerCase(B);
}

void IPrepareQvlInputData::UpdateSeqNames(const std::string& File) {
  std::ifstream in(File);
  std::string line;
  while (std::getline(in, line)) {
    const std::string t = Trim(line);
    // The whole header text after ">" is the name, description included. A bare ">" is skipped.
    if (t.size() > 1 && t[0] == '>') FSeqNames.insert(t.substr(1));
  }
}

bool IPrepareQvlInputData::WriteList(const std::string& Folder, const std::string& ListFile) {
  // Folder must not end in a slash, since filename() would then be empty and the entries would
  // lack their folder.
  const std::string name = fs::path(Folder).filename().string();
  // The list is created before the folder is read, so ListFile must lie outside Folder or it would
  // list itself.
  std::ofstream list(ListFile, std::ios::binary);
  FNumFiles = 0;
  for (const fs::path& f : FilesIn(Folder)) {
    UpdateSeqNames(f.string());
    list << name << "/" << f.filename().string() << "\n";
    ++FNumFiles;
  }
  list.close();
  std::error_code ec;
  return fs::is_regular_file(ListFile, ec);
}

TCopyFastaFiles::TCopyFastaFiles(std::string SourceDir, std::string TargetDir)
    : FSourceDir(std::move(SourceDir)), FTargetDir(std::move(TargetDir)) {}

bool TCopyFastaFiles::PrepareQvlData() {
  const std::string alignments = FTargetDir + "/" + QvlAlignmentsFolderName;
  std::error_code ec;
  // An existing folder is refused because WriteList lists whatever it finds there, and leftovers
  // would join the run.
  if (fs::exists(alignments, ec)) throw EZovaError("bad environment: FAlignmentsDir already exists - " + alignments);
  if (!fs::create_directories(alignments, ec) || ec)
    throw EZovaError("bad environment: unable to create FAlignmentsDir - " + alignments);
  const std::vector<fs::path> files = FilesIn(FSourceDir);
  if (files.empty()) throw EZovaError("zero input alignment files found");
  const size_t n = files.size();
  // Counting from 1 makes the last file report 100%. With 8 files the first is 12.5, shown as 12,
  // and the third 37.5, shown as 38; with 300 files the first rounds to 0 and is raised to 1.
  for (size_t i = 1; i <= n; ++i) {
    const fs::path& f = files[i - 1];
    // Halves go to the even neighbour, as the progress lines always did.
    const int32_t percent = std::max(1, static_cast<int32_t>(std::nearbyint(100.0 * i / n)));
    if (FNewLineProc) FNewLineProc(fmt::format("{}% preparing file {}", percent, f.filename().string()));
    const fs::path target = fs::path(alignments) / f.filename();
    fs::copy_file(f, target, fs::copy_options::overwrite_existing, ec);
    if (ec)
      throw EZovaError(
          fmt::format("failed to copy input file {} to alignments directory {}", f.string(), target.string()));
  }
  return WriteList(alignments, FTargetDir + "/" + QvlAlignmentsFolderName + ".txt");
}

TExportedFastaFiles::TExportedFastaFiles(TQvlFastaExporter Export, std::string TargetDir, std::string Failure)
    : FExport(std::move(Export)), FTargetDir(std::move(TargetDir)), FFailure(std::move(Failure)) {}

bool TExportedFastaFiles::PrepareQvlData() {
  std::error_code ec;
  fs::create_directories(FTargetDir, ec);
  // Checks the outcome, not the return value of create_directories, which is false for a folder
  // that already exists. Such a folder is accepted here, and files already in it are listed too.
  if (!fs::is_directory(FTargetDir, ec))
    throw EZovaError("failed to create target directory needed for Ophrix: " + FTargetDir);
  // An exporter that was already used returns false and ends in this same error.
  if (!FExport || !FExport(FTargetDir, FNewLineProc)) throw EZovaError(FFailure + FTargetDir);
  const fs::path target(FTargetDir);
  return WriteList(FTargetDir, (target.parent_path() / (std::string(QvlAlignmentsFolderName) + ".txt")).string());
}

}  // namespace zova
