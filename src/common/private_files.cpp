/*
 * Turns relative private paths into absolute ones, creating folders and filling in missing files
 * on the way. GetPrivateFile normalizes and checks a path, then picks the per-build user folder,
 * the shipped folder, an extracted embedded copy or a temp folder beside the executable. User
 * paths are built by GetFileFromAppSupport on top of GetAppSupportDir, and CopyFileFromRes
 * supplies the missing contents. The registry of embedded resources is shared by all threads
 * behind one mutex, and an entry must be registered before a lookup that needs it.
 */
#include "common/private_files.h"

#include <fmt/format.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <system_error>

#include "common/errors.h"
#include "common/file_utils.h"
#include "common/private_folder.h"
#include "common/version.h"
#include "common/zova_consts.h"
#include "common/zova_thread.h"
#include "platform/replace_file.h"

namespace fs = std::filesystem;

namespace zova {

namespace {

// A lone "/" is kept, so the root folder never becomes an empty path.
std::string WithoutSlash(std::string Path) {
  while (Path.size() > 1 && Path.back() == '/') Path.pop_back();
  return Path;
}

// The folder part of a path, up to and including its last "/".
std::string FolderOf(const std::string& Path) {
  const size_t p = Path.rfind('/');
  return p == std::string::npos ? std::string() : Path.substr(0, p + 1);
}

// An unset variable and an empty one look the same to the callers, which test only for an empty
// string.
std::string EnvValue(const char* Name) {
  const char* v = std::getenv(Name);
  return v ? std::string(v) : std::string();
}

// Makes the missing folders of Path readable by the user only: they hold
// the settings, the job list and copies of the user's data.
bool ForceDirectories(const std::string& Path) {
  if (Path.empty()) return false;
  const std::string target = WithoutSlash(Path);
  // Visits each prefix in turn: for "/a/b/c" it is "/a", "/a/b" and, when no further "/" is found,
  // the whole path. The search starts at 1 to step over the leading "/".
  for (size_t at = target.find('/', 1);; at = target.find('/', at + 1)) {
    const std::string folder = target.substr(0, at);
    // EEXIST is no failure, since another process may create the folder between the test and
    // mkdir. Any other error ends the walk, and the final DirExists gives the answer.
    if (!DirExists(folder) && ::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) break;
    if (at == std::string::npos) break;
  }
  return DirExists(Path);
}

// Older callers write "private/"; the folder is "Private/" on every root.
std::string NormalizeRelativePath(const std::string& RelativePath) {
  if (RelativePath.compare(0, 8, "private/") == 0) return "Private/" + RelativePath.substr(8);
  return RelativePath;
}

// A private path is relative and stays inside its root.
void CheckRelativePath(const std::string& RelativePath) {
  // A backslash counts as a separator here and in the loop below.
  bool bad = !RelativePath.empty() && (RelativePath[0] == '/' || RelativePath[0] == '\\');
  size_t start = 0;
  // Whole segments are compared, so "Private/../x" is rejected while "Private/a..b" passes. The
  // condition includes the size itself so that the last segment, even an empty one, is handled
  // like the others.
  while (!bad && start <= RelativePath.size()) {
    size_t end = RelativePath.find_first_of("/\\", start);
    if (end == std::string::npos) end = RelativePath.size();
    if (RelativePath.compare(start, end - start, "..") == 0) bad = true;
    start = end + 1;
  }
  if (bad) throw EZovaError("invalid private file path: " + RelativePath);
}

std::string HomeFolder() {
  std::string home = EnvValue("HOME");
  if (home.empty()) {
    // The user database is asked only when HOME is unset or empty. The entry belongs to the C
    // library and later calls may overwrite it, so the folder is copied into a string at once.
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) home = pw->pw_dir;
  }
  return home;
}

// <user data>/ZOVA12/ (not created).
std::string AppSupportRoot() {
  // The override is the complete root: the application title is not added to it.
  std::string root = EnvValue(UserDataDirEnvVar);
  if (!root.empty()) return WithSlash(root);
  std::string base = EnvValue("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME is ignored, as it would make the folder depend on the current
  // directory.
  if (base.empty() || base[0] != '/') {
    const std::string home = HomeFolder();
    // An empty root means that no place for user data is known; GetAppSupportDir passes it on
    // without raising.
    if (home.empty()) return {};
    base = WithSlash(home) + ".local/share";
  }
  return WithSlash(base) + ZovaApplicationTitle() + "/";
}

// Earlier versions made <user data>/ZOVA12/ with the umask's rights; the
// user's own folder of that name is closed to others again.
void CloseOwnRootToOthers(const std::string& Root) {
  // A folder chosen through the override variable keeps the rights its owner gave it.
  if (!EnvValue(UserDataDirEnvVar).empty()) return;
  struct stat st {};
  if (::stat(WithoutSlash(Root).c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return;
  // Only the rights of group and others are removed: 0755 becomes 0700. A folder that is already
  // closed is not touched, and a failing chmod is ignored.
  if ((st.st_mode & 077) != 0) ::chmod(WithoutSlash(Root).c_str(), st.st_mode & 0700);
}

// The shipped copy of a private path.
std::string BundlePathOf(const std::string& RelativePath) {
  // The prefix is cut off because the shipped folder may have another name. With the private
  // folder set to "/opt/p", "Private/Ini/a.ini" becomes "/opt/p/Ini/a.ini".
  if (RelativePath.compare(0, 8, "Private/") == 0) return GetPrivateFilesDir() + RelativePath.substr(8);
  return GetResourcesDir() + RelativePath;
}

// Copies Source to Destination through a temporary file renamed into place,
// so a concurrent reader or copier never sees half a file.
bool CopyAtomically(const std::string& Source, const std::string& Destination) {
  std::string error;
  return ReplaceFileFromPath(
      Destination,
      [&](const std::string& Temp, std::string&) {
        // Errors become a false result here, so no exception passes through ReplaceFileFromPath.
        std::error_code ec;
        return fs::copy_file(Source, Temp, fs::copy_options::overwrite_existing, ec);
      },
      error);
}

bool WriteAtomically(const std::string& Bytes, const std::string& Destination) {
  std::string error;
  return ReplaceFileText(Destination, Bytes, error);
}

std::mutex& RegistryLock() {
  // Created on first use, so a registration that runs during static initialization finds the mutex
  // and the map ready whatever the order of the source files.
  static std::mutex lock;
  return lock;
}

// Callers must hold RegistryLock for as long as they use the returned map or an iterator into it.
std::map<std::string, std::string>& Registry() {
  static std::map<std::string, std::string> registry;
  return registry;
}

bool FindEmbedded(const std::string& RelativePath, std::string& Bytes) {
  std::lock_guard<std::mutex> guard(RegistryLock());
  auto it = Registry().find(NormalizeRelativePath(RelativePath));
  if (it == Registry().end()) return false;
  // Copied while the lock is held, so the caller's bytes outlast a later ClearEmbeddedResources.
  Bytes = it->second;
  return true;
}

std::string FallbackDir() { return GetExecutableDir() + "temp/"; }

std::string ResolveGlobalFile(const std::string& Name) {
  std::string folder;
  // GetAppSupportDir raises when it cannot create the folder and gives an empty string when no
  // root is known. Both must lead to the temp folder, so the exception is turned into an empty
  // name.
  try {
    folder = GetAppSupportDir("") + "ZOVA_Global/";
  } catch (const std::exception&) {
    folder.clear();
  }
  if (folder.empty() || !ForceDirectories(folder)) {
    folder = FallbackDir();
    if (!ForceDirectories(folder)) return {};
  }
  return folder + Name;
}

void ResolvePrivateFolder(const std::string& Folder, bool CopyIfMissing, int Depth) {
  // A list file that names its own folder would otherwise never end.
  if (Depth > 32) return;
  const std::string folder = WithSlash(Folder);
  // The list file is itself a private file and is looked up by the same rules as the files it
  // names.
  const std::string listFile = GetPrivateFile(folder + "ResMakerFileList", true);
  std::ifstream in(listFile);
  if (!in) return;
  std::string line;
  while (std::getline(in, line)) {
    // std::getline leaves the carriage return of a CRLF line, which would otherwise become part of
    // the file name.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    // Entries are complete private paths, not names relative to the folder whose list holds them.
    if (line.back() == '/')
      ResolvePrivateFolder(line, CopyIfMissing, Depth + 1);
    else
      GetPrivateFile(line, true);
  }
}

}  // namespace

std::string ZovaApplicationTitle() { return "ZOVA" + VER_ZOVA_MAJOR_CHAR(); }

std::string GetPrivateFilesDir() {
  // The override is taken without a test for existence, so a wrong value shows up only when a file
  // is looked for.
  std::string dir = EnvValue(PrivateDirEnvVar);
  if (!dir.empty()) return WithSlash(dir);
  // An installation keeps the resources in <prefix>/share/zova/Private.
  const std::string exeDir = GetExecutableDir();
  if (!exeDir.empty()) {
    const std::string installed = exeDir + "../share/zova/Private";
    if (DirExists(installed)) {
      std::error_code ec;
      // Removes the "..", so "/opt/bin/../share/zova/Private" becomes "/opt/share/zova/Private".
      // When that fails, the uncleaned path still names the same folder.
      const fs::path canonical = fs::weakly_canonical(installed, ec);
      return WithSlash(ec ? installed : canonical.string());
    }
  }
#ifdef ZOVA_PRIVATE_DIR
  return WithSlash(ZOVA_PRIVATE_DIR);
#else
  return exeDir + "Private/";
#endif
}

std::string GetResourcesDir() {
  // The final "/" has to go first, or FolderOf would return the Private folder itself:
  // "/opt/zova/Private" gives "/opt/zova/".
  const std::string privateDir = WithoutSlash(GetPrivateFilesDir());
  return FolderOf(privateDir);
}

std::string GetExecutableDir() {
  std::error_code ec;
  // The kernel's link names the running program whatever the current directory or the command line
  // was. Without it the result is empty.
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return WithSlash(exe.parent_path().string());
}

std::string GetAppSupportDir(const std::string& SubFolder) {
  const std::string root = AppSupportRoot();
  std::string result = root;
  if (result.empty()) return result;
  // Dropping and adding the delimiter gives "x" and "x/" the same result.
  if (!SubFolder.empty()) result = WithoutSlash(result + SubFolder) + "/";
  if (!ForceDirectories(result))
    throw EZovaError(fmt::format("failed to create application support directory: {}", result));
  // The root is closed, not just the sub-folder: without search rights on it, other users cannot
  // reach anything below. This runs after the creation because the folder must exist.
  CloseOwnRootToOthers(root);
  return result;
}

std::string GetFileFromAppSupport(const std::string& RelativePath) {
  const std::string userDir = GetAppSupportDir(ZOVA_USER_DIR());
  // GetAppSupportDir can return an empty string without raising, so the folder is tested once more
  // before a path is built on it.
  if (!DirExists(userDir)) throw EZovaError(fmt::format("failed to find application support directory: {}", userDir));
  const std::string path = userDir + RelativePath;
  const std::string folder = FolderOf(path);
  // RelativePath may bring folders of its own; for "Private/Ini/a.ini" this makes Private/Ini/
  // inside the user folder.
  if (!DirExists(folder) && !ForceDirectories(folder))
    throw EZovaError(fmt::format("failed to create application support sub-directory: {}", folder));
  return path;
}

bool IsWritablePrivatePath(const std::string& RelativePath) {
  const std::string& p = RelativePath;
  // The test is case-sensitive and matches anywhere in the path, in folder and file names alike.
  if (p.find("Ini") != std::string::npos) return true;
  if (p == "Private/Ini/JobQueueIDs.ini" || p == "Private/browser/cef4_browser_cache" ||
      p == "Private/browser/cef4_browser.log" || p == "Private/json/AnalysisSettings.json")
    return true;
  // Searched as parts of the path, since the run files carry a process id and an extension after
  // these names.
  if (p.find(MuscleRunLog) != std::string::npos || p.find(MuscleInput) != std::string::npos ||
      p.find(MuscleOutput) != std::string::npos)
    return true;
  return p.find("OptionsDialogs/zova_web_dialogs/") != std::string::npos;
}

std::string GetPrivateFile(const std::string& RelativePath, bool CopyIfMissing) {
  const std::string relPath = NormalizeRelativePath(RelativePath);
  // Checked before the path is joined to any folder, so no folder is created for a rejected path.
  CheckRelativePath(relPath);
  const std::string resourcesDir = GetResourcesDir();
  if (relPath.empty() || relPath.back() == '/') return resourcesDir;

  if (IsWritablePrivatePath(relPath)) {
    const std::string userPath = GetFileFromAppSupport(relPath);
    // An existing file is left alone, which keeps the user's changes. With CopyIfMissing false the
    // returned path may name no file yet.
    if (!FileExistsNotDir(userPath)) CopyFileFromRes(relPath, userPath, CopyIfMissing);
    return userPath;
  }

  const std::string bundlePath = BundlePathOf(relPath);
  if (DirExists(resourcesDir) || ForceDirectories(resourcesDir)) {
    // A shipped file wins over an embedded one. When there is neither, the shipped path is
    // returned all the same, and the caller learns of the missing file on opening it.
    if (FileExistsNotDir(bundlePath) || !HasEmbeddedResource(relPath)) return bundlePath;
    // Not shipped in the folder: the copy compiled into the executable is
    // extracted once into the per-build user folder (read-only paths never
    // share a name with writable ones there).
    const std::string extracted = GetFileFromAppSupport(relPath);
    // Copies whatever CopyIfMissing says, as the embedded bytes are the only source at this point.
    if (!FileExistsNotDir(extracted)) CopyFileFromRes(relPath, extracted, true);
    return FileExistsNotDir(extracted) ? extracted : bundlePath;
  }

  // Reached only when the resource folder neither exists nor can be created.
  const std::string fallback = FallbackDir() + relPath;
  if (!ForceDirectories(FolderOf(fallback)))
    throw EZovaError("Unable to extract necessary file " + relPath +
                     " from RES file, creation of %appdata% folders, and temp folders failed");
  if (!FileExistsNotDir(fallback)) CopyFileFromRes(relPath, fallback, CopyIfMissing);
  return fallback;
}

// Leaves out the test for writable paths, so every valid private path lands in the user folder,
// even one that GetPrivateFile would read from the shipped folder.
std::string GetPrivateOutputFile(const std::string& RelativePath) {
  const std::string relPath = NormalizeRelativePath(RelativePath);
  CheckRelativePath(relPath);
  return GetFileFromAppSupport(relPath);
}

void CopyFileFromRes(const std::string& RelativePath, const std::string& Destination, bool DoCopy) {
  if (!DoCopy) return;
  try {
    const std::string relPath = NormalizeRelativePath(RelativePath);
    const std::string source = BundlePathOf(relPath);
    std::error_code ec;
    if (FileExistsNotDir(source)) {
      // Destination can be the source itself, for instance through a link, and then there is
      // nothing to copy. If Destination does not exist yet, the test is false and the copy goes
      // ahead.
      if (fs::equivalent(source, Destination, ec)) return;  // the same file
      CopyAtomically(source, Destination);
      return;
    }
    std::string bytes;
    // Unlike a shipped file, which replaces Destination, the embedded bytes are written only where
    // no file exists.
    if (FindEmbedded(relPath, bytes) && !FileExistsNotDir(Destination)) WriteAtomically(bytes, Destination);
  } catch (const std::exception&) {
    // A failed copy is silent: the caller finds no file and reports that itself.
  }
}

bool IsFileExecutable(const std::string& Path) { return !Path.empty() && access(Path.c_str(), X_OK) == 0; }

std::string GetPrivateExecutableFile(const std::string& RelativePath, bool MakeExecutable) {
  // MakeExecutable also serves as CopyIfMissing, so a caller that wants only the path triggers no
  // copy of a writable file.
  const std::string path = GetPrivateFile(RelativePath, MakeExecutable);
  // A file that can already be run is not changed, so an installation the user may not modify
  // raises no error here.
  if (MakeExecutable && !IsFileExecutable(path)) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) throw EZovaError("Unable to retrieve file permissions for " + path);
    // The other permission bits are kept: 0644 becomes 0755.
    if (chmod(path.c_str(), (st.st_mode & 07777) | S_IXUSR | S_IXGRP | S_IXOTH) != 0)
      throw EZovaError("Unable to set executable file permissions for " + path);
  }
  return path;
}

std::string GetMuscleExe() { return GetPrivateExecutableFile(std::string("Private/MUSCLE/") + MuscleExe, true); }

std::string GetNNLSExe() { return GetPrivateExecutableFile(NNLSExeRelativePath, false); }

std::string GetMuscleInputFile() {
  return GetPrivateOutputFile(fmt::format("Private/MUSCLE/{}{}.fas", MuscleInput, GetCurrentProcessId()));
}

std::string GetMuscleOutputFile() {
  return GetPrivateOutputFile(fmt::format("Private/MUSCLE/{}{}.fas", MuscleOutput, GetCurrentProcessId()));
}

std::string GetMuscleRunLog() {
  return GetPrivateOutputFile(fmt::format("Private/MUSCLE/{}{}.log", MuscleRunLog, GetCurrentProcessId()));
}

std::string GetIQTreePrefixPath() {
  return GetPrivateOutputFile(fmt::format("Private/IQTree/{}-{}", IQTreeOutputPrefix, GetCurrentProcessId()));
}

std::string GetZovaGlobalFile(const std::string& Name, bool /*CopyIfMissing*/) {
  try {
    // Stricter than CheckRelativePath, as ".." is refused even inside a name such as "a..b", and
    // the answer is an empty string instead of an exception.
    if (Name.find("..") != std::string::npos || (!Name.empty() && Name[0] == '/')) return {};
    return ResolveGlobalFile(Name);
  } catch (...) {
    return {};
  }
}

// The "/" is added afterwards because GetPrivateFile answers a path that ends with "/" with the
// resources folder.
std::string GetAppData() { return GetPrivateFile("Private/temp", false) + "/"; }

std::string GetTemp() {
  std::error_code ec;
  // This fails when the folder named by the environment is not a directory; "/tmp" then takes its
  // place.
  const fs::path tmp = fs::temp_directory_path(ec);
  return WithSlash(ec ? std::string("/tmp") : tmp.string());
}

std::string GetHomeDirectory() {
  const std::string home = WithSlash(HomeFolder());
  if (DirExists(home + "Documents")) return home + "Documents/";
  return home;
}

namespace {

// Compared by whole folder names: "Private2/x" is not inside "Private".
bool IsInside(const fs::path& File, const std::string& Folder) {
  std::error_code ec;
  // Links in Folder are resolved, so File must be in canonical form as well or equal folders would
  // not match.
  const fs::path folder = fs::weakly_canonical(fs::path(Folder), ec);
  if (ec || folder.empty()) return false;
  auto f = File.begin();
  for (const fs::path& part : folder) {
    // A final "/" in Folder yields an empty last part, which matches nothing in File and has to be
    // skipped.
    if (part.empty()) continue;
    if (f == File.end() || *f != part) return false;
    ++f;
  }
  // Something must remain after the common parts: "/a/b" is inside "/a", but "/a" is not inside
  // itself.
  return f != File.end();
}

}  // namespace

std::string OutsideProgramFolders(const std::string& Path) {
  if (Path.empty()) return Path;
  std::error_code ec;
  const fs::path file = fs::weakly_canonical(fs::path(Path), ec);
  if (ec) return Path;
  // The system's temporary folder itself is not the program's: a user may
  // keep data there, and a clone may even live there.
  const std::string userData = AppSupportRoot();
  // An unknown user-data root is left out of the comparison. The scratch test gets the canonical
  // path, like the two folder tests.
  const bool ours = IsInside(file, GetPrivateFilesDir()) || (!userData.empty() && IsInside(file, userData)) ||
                    IsInScratchPlace(file.string());
  if (!ours) return Path;
  // Only the file name is kept; the folders below the program's own folder are dropped.
  return GetHomeDirectory() + file.filename().string();
}

std::string GetPrivateDir() {
  // Lower-case "private/" is used literally and does not pass through NormalizeRelativePath, so on
  // a case-sensitive file system it is a different folder from "Private/".
  const std::string dir = GetAppSupportDir(ZOVA_USER_DIR()) + "private/";
  ForceDirectories(dir);
  return dir;
}

std::string GetPrivateDir(const std::string& Folder, bool CopyIfMissing) {
  ResolvePrivateFolder(Folder, CopyIfMissing, 0);
  return {};
}

void RegisterEmbeddedResource(const std::string& RelativePath, std::string_view Bytes) {
  std::lock_guard<std::mutex> guard(RegistryLock());
  // The key is normalized as in the lookups, so "private/x" and "Private/x" are one entry. The
  // bytes are copied, and the caller's buffer need not outlive the call.
  Registry()[NormalizeRelativePath(RelativePath)] = std::string(Bytes);
}

bool HasEmbeddedResource(const std::string& RelativePath) {
  std::lock_guard<std::mutex> guard(RegistryLock());
  return Registry().count(NormalizeRelativePath(RelativePath)) > 0;
}

void ClearEmbeddedResources() {
  std::lock_guard<std::mutex> guard(RegistryLock());
  Registry().clear();
}

void CopyFileFromEmbedded(const std::string& RelativePath, const std::string& Destination, bool DoCopy) {
  std::string bytes;
  // Looked up before DoCopy is considered, so a call with DoCopy false still raises when the
  // resource is missing.
  if (!FindEmbedded(RelativePath, bytes))
    throw EZovaError("A needed application resource is missing (" + RelativePath + ")");
  if (DoCopy && !WriteAtomically(bytes, Destination)) throw EFileError("Unable to write file \"" + Destination + "\"");
}

std::string ResourceType(const std::string& RelativePath) {
  // Without a "/" rfind gives npos, and adding 1 wraps it to 0, which takes the whole string.
  // Cutting the folder off first keeps a dot in a folder name from being taken for the extension.
  const std::string name = RelativePath.substr(RelativePath.rfind('/') + 1);
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) return {};
  std::string ext = name.substr(dot + 1);
  // Only a to z are changed, so the result does not depend on the locale.
  for (char& c : ext)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return ext;
}

std::string ExtractFileBaseName(const std::string& Path) {
  const std::string name = Path.substr(Path.rfind('/') + 1);
  // A name without a dot is returned whole, and one that begins with a dot gives an empty string.
  return name.substr(0, name.find('.'));
}

}  // namespace zova
