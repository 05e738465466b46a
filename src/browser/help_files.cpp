/*
 * Compares what lies unpacked on disk with the shipped archives and unpacks what is absent or
 * outdated. For the manual, the archive's digest is held against the stamp and its entries are
 * looked up on disk: a matching digest leads to filling gaps, a differing one to unpacking into a
 * staging folder and moving the pages over one by one. Either way the stamp is rewritten
 * afterwards and the start page decides the result. The dialog templates need just the marker
 * test. The threads run the managers and turn a false result or an exception into LogText.
 */
#include "browser/help_files.h"

#include <fmt/format.h>

#include <filesystem>
#include <map>
#include <sstream>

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

namespace {

// Lets a suffix join the folder's own name: "/u/help/" plus "_kept" would lie inside the manual,
// "/u/help" plus "_kept" lies beside it. A lone "/" is left as it is.
std::string ExcludeTrailingSlash(std::string Folder) {
  while (Folder.size() > 1 && Folder.back() == '/') Folder.pop_back();
  return Folder;
}

// 64-bit FNV-1a as sixteen hex digits with leading zeros; empty input gives "cbf29ce484222325".
// Digests are compared with those in stamps already on disk, so a change here makes the whole
// manual unpack again.
std::string Fnv1aHex(const std::string& Bytes) {
  uint64_t h = 0xCBF29CE484222325ULL;
  for (const unsigned char c : Bytes) h = (h ^ c) * 0x100000001B3ULL;
  return fmt::format("{:016x}", h);
}

// The stamp: "manual <digest of the archive>", then "<digest> <name>" for each
// page as it was unpacked, so that a later manual can tell a user's own edit
// of a page from the page it shipped.
struct THelpStamp {
  // Empty when the stamp has no manual line; that never equals a sixteen-digit digest, so the
  // manual is then unpacked in full.
  std::string ArchiveDigest;
  std::map<std::string, std::string> PageDigests;
};

THelpStamp ReadHelpStamp(const std::string& File) {
  THelpStamp stamp;
  std::istringstream in(ReadDataFromFile(File));
  std::string line;
  while (std::getline(in, line)) {
    // Splitting at the first blank keeps later blanks in the page name: "<digest> Tree Help.htm"
    // yields "Tree Help.htm".
    const size_t blank = line.find(' ');
    if (blank == std::string::npos) continue;
    if (line.compare(0, blank, "manual") == 0)
      stamp.ArchiveDigest = line.substr(blank + 1);
    else
      stamp.PageDigests[line.substr(blank + 1)] = line.substr(0, blank);
  }
  return stamp;
}

// Where a page the user changed goes before the newer manual's page takes
// its place: beside the manual, never over an earlier kept copy.
std::string KeptCopyPath(const std::string& Folder, const std::string& Name) {
  const fs::path kept = fs::path(ExcludeTrailingSlash(Folder) + "_kept") / Name;
  fs::path path = kept;
  // Tries "Page.htm", then "Page.htm.1", "Page.htm.2" and so on until a name is free.
  for (int n = 1; fs::exists(path); ++n) path = kept.string() + "." + std::to_string(n);
  return path.string();
}

}  // namespace

bool THelpFilesManager::CheckHelpFiles(const std::string& Archive, const std::string& IndexFile) {
  LastError.clear();
  const std::string folder = ExtractFilePath(IndexFile);
  if (!FileExistsNotDir(Archive)) {
    LastError = fmt::format("missing help archive: {}", Archive);
    return false;
  }
  const std::vector<std::string> names = GetFileListWithoutExtractingFiles(Archive);
  const std::string stampFile = (fs::path(folder) / HelpStampFileName).string();
  const THelpStamp stamp = ReadHelpStamp(stampFile);
  const std::string digest = Fnv1aHex(FileToString(Archive));
  std::vector<std::string> missing;
  for (const std::string& name : names) {
    std::error_code ec;
    if (!fs::exists(fs::path(folder) / name, ec)) missing.push_back(name);
  }
  if (stamp.ArchiveDigest == digest && missing.empty()) return FileExistsNotDir(IndexFile);
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (!DirExists(folder))
    throw EZovaError(fmt::format("failed to create directory for extracting help files: {}", folder));
  if (stamp.ArchiveDigest == digest) {
    // Same manual: pages already on disk, edited or not, are not touched.
    ExtractZipEntries(Archive, folder, missing);
  } else {
    // Another build's manual (or one from before the stamp): its pages are
    // replaced. Files the archive does not hold are left alone, and a page
    // the user changed since it was unpacked is kept aside first.
    const fs::path staging = ExcludeTrailingSlash(folder) + ".unpacking";
    // Clears what an interrupted run left behind. The staging folder sits beside the manual
    // because the rename below cannot cross file systems, and it is filled completely first, so an
    // archive that fails to unpack raises before any page is replaced.
    fs::remove_all(staging, ec);
    ExtractZipArchive(Archive, staging.string());
    for (const std::string& name : names) {
      if (name.empty() || name.back() == '/') continue;
      const fs::path target = fs::path(folder) / name;
      const std::string old = FileToString(target.string());
      const std::string fresh = FileToString((staging / name).string());
      if (fs::is_regular_file(target, ec) && old != fresh) {
        const auto shipped = stamp.PageDigests.find(name);
        // A page without a recorded digest counts as edited. With "A" recorded, a disk digest of
        // "A" means the page is as shipped and is replaced without a copy; "B" means the user
        // changed it.
        if (shipped == stamp.PageDigests.end() || shipped->second != Fnv1aHex(old)) {
          const fs::path keep = KeptCopyPath(folder, name);
          fs::create_directories(keep.parent_path());
          // The copy comes before the rename: if it raises, the user's page is still in place.
          fs::copy_file(target, keep);
        }
      }
      fs::create_directories(target.parent_path());
      fs::rename(staging / name, target);
    }
    fs::remove_all(staging, ec);
  }
  // Written after the pages: if unpacking raises, the old stamp stays, its digest still differs
  // and the next check starts over.
  std::string text = "manual " + digest + "\n";
  for (const std::string& name : names)
    if (!name.empty() && name.back() != '/')
      text += Fnv1aHex(FileToString((fs::path(folder) / name).string())) + " " + name + "\n";
  SaveFileReplacing(stampFile, text);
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
  // Entries land in the marker's own folder, so the archive must hold the marker at its top level
  // for the next test to succeed.
  ExtractZipArchive(Archive, ExtractFilePath(MarkerFile));
  if (FileExistsNotDir(MarkerFile)) return true;
  LastError = fmt::format("failed to extract web dialog files archive: {}", MarkerFile);
  return false;
}

// Failures arrive in two ways, as false with LastError or as an exception; both end as LogText,
// and IsSuccess stays false.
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
