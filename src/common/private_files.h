#pragma once
// Private files: every file the program ships or keeps for the user is named
// by a relative path that begins "Private/" ("Private/Ini/ZCodetables.ini").
// These functions turn such a path into an absolute one.
//
// - Read-only resources are read in place from the shipped resource folder:
//   the folder named by the environment variable ZOVA_PRIVATE_DIR, else the
//   installation's <prefix>/share/zova/Private beside the executable, else the
//   Private/ folder of the source tree the program was built from.
// - Writable files (ini files, settings, logs, run files of outside programs,
//   unpacked dialog templates) live in the per-build user folder
//   <user data>/ZOVA12/<ZOVA_USER_DIR>, where <user data> is $XDG_DATA_HOME or
//   ~/.local/share; the environment variable ZOVA_USER_DATA_DIR replaces
//   <user data>/ZOVA12/ (tests point it at a scratch folder). A writable file
//   starts as a copy of the shipped default, made on first use.
// - A private file missing from the resource folder is extracted from the
//   resources compiled into the executable (RegisterEmbeddedResource), when
//   one of that name was registered at start-up.
//
// Paths use "/" and folder results end with "/". Nothing here keeps state
// except the registry of embedded resources; every call looks at the file
// system again.

#include <string>
#include <string_view>

namespace zova {

// Environment variables that relocate the folders.
inline constexpr char PrivateDirEnvVar[] = "ZOVA_PRIVATE_DIR";
inline constexpr char UserDataDirEnvVar[] = "ZOVA_USER_DATA_DIR";

// The shipped NNLS solver of the tumour clone analysis.
inline constexpr char NNLSExeRelativePath[] = "Private/Tumivar/nnls_x86_64_darwin";

// ---- Folders ----

// The application's title as the user-data folder names it: "ZOVA12".
std::string ZovaApplicationTitle();
// The shipped Private folder, ending with "/" (it need not exist).
std::string GetPrivateFilesDir();
// The folder that holds the shipped Private folder, ending with "/".
std::string GetResourcesDir();
// The folder of the running executable, ending with "/".
std::string GetExecutableDir();
// <user data>/ZOVA12/ and, when SubFolder is not empty, SubFolder (a final
// delimiter of it dropped) and "/". The folder is created with its parents;
// raises "failed to create application support directory: %s" when it
// cannot be.
std::string GetAppSupportDir(const std::string& SubFolder);
// The per-build user folder (GetAppSupportDir(ZOVA_USER_DIR())) followed by
// RelativePath, whose own folder is created. Raises "failed to find
// application support directory: %s" or "failed to create application
// support sub-directory: %s". Never copies a file.
std::string GetFileFromAppSupport(const std::string& RelativePath);

// ---- Private paths ----

// Whether RelativePath names a file the program writes (kept in the per-build
// user folder). Looks at the text only.
bool IsWritablePrivatePath(const std::string& RelativePath);
// The central resolver. A path that names no file (empty, or ending with "/")
// gives GetResourcesDir(). A writable path gives its place in the per-build
// user folder (created), where the shipped default is copied first when no
// file is there yet and CopyIfMissing is true; later calls never overwrite
// the user's file. A read-only path gives the shipped file. Paths with ".."
// segments or absolute paths are rejected with EZovaError.
std::string GetPrivateFile(const std::string& RelativePath, bool CopyIfMissing);
// The place of RelativePath in the per-build user folder, writable or not; its
// folder is created; nothing is copied.
std::string GetPrivateOutputFile(const std::string& RelativePath);
// When DoCopy is true, copies the shipped file at RelativePath (or, when the
// resource folder lacks it, the embedded resource of that name) to
// Destination. A missing source or a failed copy is silent.
void CopyFileFromRes(const std::string& RelativePath, const std::string& Destination, bool DoCopy);
// GetPrivateFile(RelativePath, MakeExecutable); then, when MakeExecutable is
// true and the file is not executable, adds execute permission for owner,
// group and others. Raises "Unable to retrieve file permissions for " + path
// or "Unable to set executable file permissions for " + path.
std::string GetPrivateExecutableFile(const std::string& RelativePath, bool MakeExecutable);
bool IsFileExecutable(const std::string& Path);

// ---- Outside programs ----

std::string GetMuscleExe();
// The path only: the permission mode is left as shipped.
std::string GetNNLSExe();
// Run files of MUSCLE and IQ-TREE 2 carry the process id, so two running
// copies of the program never share them: .../Private/MUSCLE/SelectedDataFromZOVA4711.fas
std::string GetMuscleInputFile();
std::string GetMuscleOutputFile();
std::string GetMuscleRunLog();
// .../Private/IQTree/IQTree-2-result-4711; IQ-TREE adds its own suffixes.
std::string GetIQTreePrefixPath();

// ---- Other folders ----

// The folder shared by all builds, <user data>/ZOVA12/ZOVA_Global/, followed
// by Name. Never raises: any failure gives "". When the folder cannot be
// created, the executable's temp/ folder is used instead.
std::string GetZovaGlobalFile(const std::string& Name, bool CopyIfMissing);
// The shipped Private/temp/ folder.
std::string GetAppData();
// The operating system's temporary folder, ending with "/".
std::string GetTemp();
// The user's Documents/ folder when it exists, else the home folder ("/" at the end).
std::string GetHomeDirectory();
// Where a file made from Path is proposed: Path itself, unless it lies in
// the shipped resource folder (an example opened in place), in the writable
// user-data folder, or in one of the program's scratch places (a tree handed
// over from a window, see NoteScratchPlace), which are the program's, not
// the user's; then the same name in GetHomeDirectory(). A user's own file
// keeps its folder wherever it is, also in the system's temporary folder.
std::string OutsideProgramFolders(const std::string& Path);
// The folder of saved Tree Explorer group options: "private/" inside the
// per-build user folder (created), since the executable's own folder is not
// writable in an installation.
std::string GetPrivateDir();
// Resolves every file listed in Folder's list file "ResMakerFileList" (lines
// ending with "/" are sub-folders, resolved the same way) with
// GetPrivateFile(..., true), so each writable file gets its shipped default.
// Returns "".
std::string GetPrivateDir(const std::string& Folder, bool CopyIfMissing);

// ---- Embedded resources ----

// Registers the bytes of a private file compiled into the executable, under
// its relative private path ("Private/Ini/Settings.ini"). A later
// registration of the same path replaces the earlier one. Thread-safe.
void RegisterEmbeddedResource(const std::string& RelativePath, std::string_view Bytes);
bool HasEmbeddedResource(const std::string& RelativePath);
void ClearEmbeddedResources();
// Writes the embedded resource to Destination when DoCopy is true; raises
// "A needed application resource is missing (" + RelativePath + ")" when none
// is registered under RelativePath.
void CopyFileFromEmbedded(const std::string& RelativePath, const std::string& Destination, bool DoCopy);
// The extension upper-cased without its dot: x.ini gives INI, x.tar.gz GZ.
std::string ResourceType(const std::string& RelativePath);
// The file name cut at its first ".": a.b.ini gives a.
std::string ExtractFileBaseName(const std::string& Path);

}  // namespace zova
