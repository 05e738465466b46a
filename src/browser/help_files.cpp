#include "browser/help_files.h"

#include <fmt/format.h>

#include <filesystem>

#include "browser/help_context.h"
#include "browser/html_options.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/file_utils.h"
#include "common/private_files.h"
#include "platform/zip_archive.h"

namespace zova {

namespace fs = std::filesystem;

std::string THelpFilesManager::GetIndexFileName() const { return GetPrivateOutputFile(HelpStartPagePath); }

std::string THelpFilesManager::GetArchiveFileName() const { return GetPrivateFile(HelpArchivePath, false); }

std::vector<std::string> THelpFilesManager::GetFileListWithoutExtractingFiles(const std::string& Archive) const {
  return ZipEntryNames(Archive);
}

bool THelpFilesManager::CheckHelpFiles() { return CheckHelpFiles(GetArchiveFileName(), GetIndexFileName()); }

bool THelpFilesManager::CheckHelpFiles(const std::string& Archive, const std::string& IndexFile) {
  LastError.clear();
  const std::string folder = ExtractFilePath(IndexFile);
  if (!FileExistsNotDir(Archive)) {
    LastError = fmt::format("missing help archive: {}", Archive);
    return false;
  }
  std::vector<std::string> missing;
  for (const std::string& name : GetFileListWithoutExtractingFiles(Archive)) {
    std::error_code ec;
    if (!fs::exists(fs::path(folder) / name, ec)) missing.push_back(name);
  }
  if (missing.empty()) return FileExistsNotDir(IndexFile);
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (!DirExists(folder))
    throw EZovaError(fmt::format("failed to create directory for extracting help files: {}", folder));
  ExtractZipEntries(Archive, folder, missing);
  if (FileExistsNotDir(IndexFile)) return true;
  LastError = fmt::format("failed to unzip help archive: {}", Archive);
  return false;
}

bool TWebDialogFilesManager::CheckWebDialogFiles() {
  return CheckWebDialogFiles(GetPrivateFile(WebDialogsArchive, false), GetPrivateFile(WebDialogsMarkerTemplate, false));
}

bool TWebDialogFilesManager::CheckWebDialogFiles(const std::string& Archive, const std::string& MarkerFile) {
  LastError.clear();
  if (FileExistsNotDir(MarkerFile)) return true;
  if (!FileExistsNotDir(Archive)) {
    LastError = fmt::format("missing web dialogs files archive: {}", Archive);
    return false;
  }
  ExtractZipArchive(Archive, ExtractFilePath(MarkerFile));
  if (FileExistsNotDir(MarkerFile)) return true;
  LastError = fmt::format("failed to extract web dialog files archive: {}", MarkerFile);
  return false;
}

void TCheckHelpFilesThread::Execute() {
  IsSuccess = false;
  try {
    if (Manager.CheckHelpFiles())
      IsSuccess = true;
    else
      LogText = "An error occurred when extracting the ZOVA help files: " + Manager.LastError;
  } catch (const std::exception& e) {
    LogText = UserErrorText(e);
  }
}

void TWebDialogFilesThread::Execute() {
  IsSuccess = false;
  try {
    if (Manager.CheckWebDialogFiles())
      IsSuccess = true;
    else
      LogText = "An error occurred when extracting the ZOVA web dialog files: " + Manager.LastError;
  } catch (const std::exception& e) {
    LogText = UserErrorText(e);
  }
}

}  // namespace zova
