/*
 * Runs the lookup of private files against a made-up installation: a shipped resource folder and a
 * user-data folder under one scratch root, with environment variables pointing at both. Writable
 * paths resolve into the user's folder, where the shipped file is copied on request; other paths
 * resolve to the shipped folder, or to an extracted copy if just an embedded resource exists.
 * Environment variables and embedded resources belong to the whole process, so the fixture sets
 * them up and clears or restores them around each test. Tests that need other folders override the
 * variables again in their own scope.
 */
#include "common/private_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "common/common_test_support.h"
#include "common/errors.h"
#include "common/private_folder.h"
#include "common/version.h"
#include "common/zova_thread.h"
#include "scratch_dir.h"

namespace fs = std::filesystem;

namespace zova {
namespace {

using test::ReadFileText;

void WriteFile(const fs::path& Path, const std::string& Text) {
  fs::create_directories(Path.parent_path());
  // The temporary stream is destroyed at the end of the statement, so the text is flushed and the
  // file closed before the function returns.
  std::ofstream(Path, std::ios::binary) << Text;
}

// Sets an environment variable for the lifetime of the object.
class TScopedEnv {
 public:
  // A null Value removes the variable, which differs from setting it to an empty text. Value is
  // read just here and need not outlive the call.
  TScopedEnv(const char* Name, const std::string* Value) : FName(Name) {
    // The old text is copied before the variable is changed, since setenv or unsetenv may
    // invalidate the pointer from getenv.
    if (const char* old = std::getenv(Name)) FOld = old, FHadOld = true;
    if (Value)
      setenv(Name, Value->c_str(), 1);
    else
      unsetenv(Name);
  }
  // Puts back the value found at construction. Objects for the same variable must therefore be
  // destroyed in reverse order of creation, as nested scopes do.
  ~TScopedEnv() {
    if (FHadOld)
      setenv(FName.c_str(), FOld.c_str(), 1);
    else
      unsetenv(FName.c_str());
  }

 private:
  std::string FName, FOld;
  // Tells a variable that was set to an empty text from one that was not set at all.
  bool FHadOld = false;
};

// A shipped resource folder and a user-data folder, both scratch.
class PrivateFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running at the same time out of each other's folders;
    // leftovers under the same name are removed next.
    FRoot = test::ScratchDir() / Concat("zova_private_files_test_", getpid());
    fs::remove_all(FRoot);
    FBundle = FRoot / "install" / "Private";
    FUserData = FRoot / "userdata";
    const std::string bundle = FBundle.string(), user = FUserData.string();
    FPrivateEnv = std::make_unique<TScopedEnv>(PrivateDirEnvVar, &bundle);
    FUserEnv = std::make_unique<TScopedEnv>(UserDataDirEnvVar, &user);
    WriteFile(FBundle / "Ini" / "Settings.ini", "shipped settings\n");
    WriteFile(FBundle / "json" / "clustal_dna.json", "{}\n");
    WriteFile(FBundle / "json" / "AnalysisSettings.json", "{\"shipped\":1}\n");
    WriteFile(FBundle / "OptionsDialogs" / "zova_web_dialogs.zip", "PK");
    WriteFile(FBundle / "Citations" / "ZTemplateConstants.ini", "x=1\n");
    WriteFile(FBundle / "MUSCLE" / MuscleExe, "#!/bin/sh\n");
    WriteFile(FBundle / "Tumivar" / "nnls_x86_64_darwin", "binary");
    // Both programs start without execute permission, so a later test can tell which lookup adds
    // it and which leaves the mode alone.
    fs::permissions(FBundle / "MUSCLE" / MuscleExe, fs::perms::owner_read | fs::perms::owner_write);
    fs::permissions(FBundle / "Tumivar" / "nnls_x86_64_darwin", fs::perms::owner_read | fs::perms::owner_write);
    // Entries registered elsewhere in the process would otherwise stand in for files that a test
    // expects to be missing.
    ClearEmbeddedResources();
  }
  void TearDown() override {
    ClearEmbeddedResources();
    // Each reset destroys a TScopedEnv and so restores its variable before the folders it pointed
    // at are deleted.
    FUserEnv.reset();
    FPrivateEnv.reset();
    fs::remove_all(FRoot);
  }
  template <class T>
  static std::string Concat(const char* a, T b) {
    std::ostringstream s;
    s << a << b;
    return s.str();
  }
  // Callers append relative paths such as "Private/Ini" directly, without a separator of their
  // own.
  std::string UserDir() const { return FUserData.string() + "/" + ZOVA_USER_DIR(); }
  std::string BundleFile(const std::string& Rel) const { return FBundle.string() + "/" + Rel; }

  fs::path FRoot, FBundle, FUserData;
  std::unique_ptr<TScopedEnv> FPrivateEnv, FUserEnv;
};

TEST_F(PrivateFiles, FoldersComeFromTheEnvironment) {
  EXPECT_EQ(GetPrivateFilesDir(), FBundle.string() + "/");
  // The resources folder is the parent of the "Private" folder, not that folder itself.
  EXPECT_EQ(GetResourcesDir(), (FRoot / "install").string() + "/");
  EXPECT_EQ(GetAppSupportDir(""), FUserData.string() + "/");
  EXPECT_EQ(GetAppSupportDir(ZOVA_USER_DIR()), UserDir());
  // Asking for the user's folder also creates it.
  EXPECT_TRUE(fs::is_directory(UserDir()));
  EXPECT_EQ(GetAppSupportDir("sub/"), FUserData.string() + "/sub/");
}

// Results of a shipped example, of the program's own files, or of a tree
// handed over in one of its scratch folders go to the user's folder; every
// other file keeps its own folder: a user's file in the system's temporary
// folder, a folder merely named like the shipped one, a scratch folder that
// is gone.
TEST_F(PrivateFiles, OnlyTheProgramsOwnFilesAreProposedInTheUsersFolder) {
  const fs::path home = FRoot / "home", tmp = FRoot / "tmp";
  fs::create_directories(home);
  fs::create_directories(tmp);
  const std::string h = home.string(), t = tmp.string();
  TScopedEnv homeEnv("HOME", &h);
  // Must be in place before the TPrivateFolder objects below are made, since their folders are
  // expected inside this TMPDIR.
  TScopedEnv tmpEnv("TMPDIR", &t);
  WriteFile(FBundle / "Examples" / "mtCDNA.nwk", "(a,b);\n");
  const std::string own = (FRoot / "work" / "tree-divizezo").string();
  // "Private2" begins with the same characters as "Private", so comparing path texts without
  // regard to folder boundaries would wrongly match it.
  const std::string lookalike = (FRoot / "install" / "Private2" / "tree-divizezo").string();
  const std::string usersTemp = (tmp / "my data" / "tree-divizezo").string();
  const std::string looseInTemp = (tmp / "tree-divizezo").string();
  // Stays alive until the end of the test, so its folder still exists when the cases run.
  TPrivateFolder handedOver({}, "zova-wizard-tree-");
  // rfind with position 0 is a prefix test: the path has to start with the scratch TMPDIR.
  ASSERT_EQ(handedOver.Path().rfind(t, 0), 0u) << handedOver.Path();
  std::string gone;
  {
    // Destroyed at the end of this block; just the path text in gone outlives it.
    TPrivateFolder removed({}, "zova-tree-");
    gone = removed.File("old-divizezo");
  }
  const std::string prunedCopy = (tmp / "zova_user_tree_abc123.nwk").string();
  WriteFile(prunedCopy, "(a,b);\n");
  // Marks a single file in the temporary folder as the program's own. The loose file beside it is
  // not marked and keeps its path.
  NoteScratchPlace(prunedCopy);
  // A moved path keeps its file name alone and loses its subfolders. Paths written with "." or
  // ".." must be recognised too: Examples/../Examples/x.txt becomes x.txt in the home folder. An
  // empty path stays empty.
  struct TCase {
    std::string Path, Want;
  } cases[] = {
      {BundleFile("Examples/mtCDNA-divizezo"), h + "/mtCDNA-divizezo"},
      {(FBundle / "Examples" / ".." / "Examples" / "x.txt").string(), h + "/x.txt"},
      {(FUserData / "ZOVA12_x" / "Private" / "IQTree" / "run.treefile").string(), h + "/run.treefile"},
      {handedOver.File("mtCDNA-divizezo"), h + "/mtCDNA-divizezo"},
      {(tmp / "." / fs::path(handedOver.Path()).parent_path().filename() / "t-divizezo").string(), h + "/t-divizezo"},
      {prunedCopy, h + "/zova_user_tree_abc123.nwk"},
      {usersTemp, usersTemp},
      {looseInTemp, looseInTemp},
      {gone, gone},
      {own, own},
      {lookalike, lookalike},
      {"", ""},
  };
  for (const TCase& c : cases) EXPECT_EQ(OutsideProgramFolders(c.Path), c.Want) << c.Path;
  // Once the mark is gone, the same path is returned unchanged, although the file still exists.
  ForgetScratchPlace(prunedCopy);
  EXPECT_EQ(OutsideProgramFolders(prunedCopy), prunedCopy);
}

TEST_F(PrivateFiles, XdgDataHomeWhenNotOverridden) {
  // The fixture's override has to be removed first, because it takes precedence over the XDG
  // folder.
  TScopedEnv noOverride(UserDataDirEnvVar, nullptr);
  const std::string xdg = (FRoot / "xdg").string();
  TScopedEnv xdgEnv("XDG_DATA_HOME", &xdg);
  EXPECT_EQ(GetAppSupportDir(""), xdg + "/ZOVA12/");
  const std::string home = (FRoot / "home").string();
  fs::create_directories(home);
  TScopedEnv homeEnv("HOME", &home);
  // Hides the value set by xdgEnv above, so the lookup falls back to .local/share in the home
  // folder. It is destroyed before xdgEnv, which keeps the restoring in order.
  TScopedEnv noXdg("XDG_DATA_HOME", nullptr);
  EXPECT_EQ(GetAppSupportDir(""), home + "/.local/share/ZOVA12/");
}

TEST_F(PrivateFiles, WritableFileIsCopiedOnFirstUseAndNeverOverwritten) {
  // The second argument asks for a copy of the shipped file if the user has none yet.
  const std::string path = GetPrivateFile("Private/Ini/Settings.ini", true);
  EXPECT_EQ(path, UserDir() + "Private/Ini/Settings.ini");
  EXPECT_EQ(ReadFileText(path), "shipped settings\n");

  std::ofstream(path, std::ios::trunc) << "user's settings\n";
  // The user's edits must survive: an existing file is returned as it is, even with copying
  // requested.
  EXPECT_EQ(GetPrivateFile("Private/Ini/Settings.ini", true), path);
  EXPECT_EQ(ReadFileText(path), "user's settings\n");

  fs::remove(path);  // deleted by the user: copied again at next use
  GetPrivateFile("Private/Ini/Settings.ini", true);
  EXPECT_EQ(ReadFileText(path), "shipped settings\n");
  // No temporary files are left beside it.
  size_t entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(UserDir() + "Private/Ini")) ++entries;
  EXPECT_EQ(entries, 1u);
}

TEST_F(PrivateFiles, WritableFileWithoutCopyIsNotCreated) {
  // With copying off, just the path and its folder are prepared. That holds for a file that is not
  // shipped and, further down, for Settings.ini, which is.
  const std::string path = GetPrivateFile("Private/Ini/sfTreeViewForm.ini", false);
  EXPECT_EQ(path, UserDir() + "Private/Ini/sfTreeViewForm.ini");
  EXPECT_FALSE(fs::exists(path));
  EXPECT_TRUE(fs::is_directory(UserDir() + "Private/Ini"));
  const std::string settings = GetPrivateFile("Private/Ini/Settings.ini", false);
  EXPECT_FALSE(fs::exists(settings));
}

TEST_F(PrivateFiles, WhereEachPathResolves) {
  // Writability depends on the whole path: a page inside zova_web_dialogs is writable, but the
  // archive and the bare folder name are not. In browser, the named log and cache are writable
  // while other.log is not.
  struct Case {
    const char* path;
    bool writable;
  } cases[] = {
      {"Private/Ini/Settings.ini", true},
      {"Private/Ini/JobQueueIDs.ini", true},
      {"Private/json/clustal_dna.json", false},
      {"Private/json/AnalysisSettings.json", true},
      {"Private/browser/cef4_browser.log", true},
      {"Private/browser/cef4_browser_cache", true},
      {"Private/browser/other.log", false},
      {"Private/OptionsDialogs/zova_web_dialogs/seqdata_export.html", true},
      {"Private/OptionsDialogs/zova_web_dialogs.zip", false},
      {"Private/OptionsDialogs/zova_web_dialogs", false},
      {"Private/Citations/ZTemplateConstants.ini", false},  // "ini" only in lower case
      {"Private/Templates/MyIniNotes.txt", true},           // "Ini" inside a name counts
      {"Private/MUSCLE/SelectedDataFromZOVA12.fas", true},
      {"Private/MUSCLE/MuscleResultForSelectedData12.fas", true},
      {"Private/MUSCLE/MuscleRunLog12.log", true},
      {"Private/MUSCLE/muscle", false},
      {"Private/Help/zova_web_help.zip", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsWritablePrivatePath(c.path), c.writable) << c.path;
    // No copying is requested, and the file need not exist: nothing puts Help/zova_web_help.zip in
    // the shipped folder, yet its path there is expected.
    const std::string resolved = GetPrivateFile(c.path, false);
    // substr(8) drops the leading "Private/", since the shipped folder's path already ends in that
    // name.
    const std::string expected = c.writable ? UserDir() + c.path : BundleFile(std::string(c.path).substr(8));
    EXPECT_EQ(resolved, expected) << c.path;
  }
}

TEST_F(PrivateFiles, FolderPathsGiveTheResourcesFolder) {
  // A path that is empty or ends in a slash names no file. The answer is the resources folder, and
  // nothing is created.
  EXPECT_EQ(GetPrivateFile("Private/Examples/", true), (FRoot / "install").string() + "/");
  EXPECT_EQ(GetPrivateFile("", true), (FRoot / "install").string() + "/");
  EXPECT_FALSE(fs::exists(FBundle / "Examples"));
  EXPECT_EQ(GetAppData(), BundleFile("temp/"));
}

TEST_F(PrivateFiles, OlderLowerCasePrefixNamesTheSameFile) {
  // Both spellings must lead to one user file; otherwise settings saved under one would be missed
  // under the other.
  EXPECT_EQ(GetPrivateFile("private/Ini/Settings.ini", true), GetPrivateFile("Private/Ini/Settings.ini", true));
  EXPECT_EQ(GetPrivateFile("private/json/clustal_dna.json", false), BundleFile("json/clustal_dna.json"));
}

TEST_F(PrivateFiles, PathsLeavingTheirFolderAreRejected) {
  // A ".." component is refused in first, middle or last place and between backslashes, and so is
  // an absolute path. Input and output lookups must both refuse, as either could otherwise lead
  // out of the folder.
  for (const char* bad : {"Private/Ini/../../../etc/passwd", "../Private/Ini/x.ini", "/etc/Ini/passwd",
                          "Private/json/..", "Private\\..\\Ini\\x.ini"}) {
    EXPECT_THROW(GetPrivateFile(bad, true), EZovaError) << bad;
    EXPECT_THROW(GetPrivateOutputFile(bad), EZovaError) << bad;
  }
  // Two dots inside a name are no parent reference, so a search for ".." anywhere in the text
  // would be too strict.
  EXPECT_NO_THROW(GetPrivateFile("Private/Ini/a..b.ini", false));
}

TEST_F(PrivateFiles, OutputFilesLiveInTheUserFolder) {
  // The folder is created so the caller can write at once, but the file itself is left to the
  // caller. With a trailing slash, as in "Private/temp/", the last part is a folder and is created
  // too.
  const std::string path = GetPrivateOutputFile("Private/TreeEditor/recoveryFile.nwk");
  EXPECT_EQ(path, UserDir() + "Private/TreeEditor/recoveryFile.nwk");
  EXPECT_TRUE(fs::is_directory(UserDir() + "Private/TreeEditor"));
  EXPECT_FALSE(fs::exists(path));
  EXPECT_EQ(GetPrivateOutputFile("Private/temp/"), UserDir() + "Private/temp/");
  EXPECT_TRUE(fs::is_directory(UserDir() + "Private/temp"));
}

// The user's folders hold the settings, the job list and copies of the
// user's data: closed to others whatever the umask; the default root made
// open by an earlier version is closed again.
TEST_F(PrivateFiles, TheUsersFoldersAreClosedToOthers) {
  // Under this mask a folder made with default permissions would get 0755, so 0700 shows that the
  // mode is set on purpose. The mask applies to the whole process and is put back at the end.
  const mode_t oldMask = ::umask(022);
  const auto mode = [](const std::string& Path) {
    struct stat st {};
    EXPECT_EQ(::stat(Path.c_str(), &st), 0) << Path;
    // Keeps the permission bits and drops the file type that st_mode also holds.
    return st.st_mode & 0777;
  };
  GetPrivateOutputFile("Private/Ini/Settings.ini");
  for (const std::string& folder : {FUserData.string(), UserDir(), UserDir() + "Private", UserDir() + "Private/Ini"})
    EXPECT_EQ(mode(folder), 0700u) << folder;
  TScopedEnv noOverride(UserDataDirEnvVar, nullptr);
  const std::string xdg = (FRoot / "xdg").string();
  TScopedEnv xdgEnv("XDG_DATA_HOME", &xdg);
  // The default root is made beforehand with mode 0755, so the lookup has to tighten an existing
  // folder, not just create a new one.
  fs::create_directories(xdg + "/ZOVA12");
  fs::permissions(xdg + "/ZOVA12", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                       fs::perms::others_read | fs::perms::others_exec);
  GetAppSupportDir(ZOVA_USER_DIR());
  EXPECT_EQ(mode(xdg + "/ZOVA12"), 0700u);
  ::umask(oldMask);
}

TEST_F(PrivateFiles, RunFilesOfOutsideProgramsCarryTheProcessId) {
  // The id in the name keeps two running copies of the program from writing to the same files.
  const std::string pid = std::to_string(GetCurrentProcessId());
  EXPECT_EQ(GetMuscleInputFile(), UserDir() + "Private/MUSCLE/SelectedDataFromZOVA" + pid + ".fas");
  EXPECT_EQ(GetMuscleOutputFile(), UserDir() + "Private/MUSCLE/MuscleResultForSelectedData" + pid + ".fas");
  EXPECT_EQ(GetMuscleRunLog(), UserDir() + "Private/MUSCLE/MuscleRunLog" + pid + ".log");
  // A prefix rather than a file: it has no extension, but its folder must already exist.
  EXPECT_EQ(GetIQTreePrefixPath(), UserDir() + "Private/IQTree/IQTree-2-result-" + pid);
  EXPECT_TRUE(fs::is_directory(UserDir() + "Private/IQTree"));
}

TEST_F(PrivateFiles, MuscleGetsExecutePermissionAndNNLSKeepsItsMode) {
  const std::string nnls = GetNNLSExe();
  EXPECT_EQ(nnls, BundleFile("Tumivar/nnls_x86_64_darwin"));
  EXPECT_EQ(fs::status(nnls).permissions() & fs::perms::owner_exec, fs::perms::none);

  // Looking up the path adds execute permission for owner, group and others on the shipped file
  // itself.
  const std::string muscle = GetMuscleExe();
  EXPECT_EQ(muscle, BundleFile(std::string("MUSCLE/") + MuscleExe));
  const fs::perms p = fs::status(muscle).permissions();
  EXPECT_NE(p & fs::perms::owner_exec, fs::perms::none);
  EXPECT_NE(p & fs::perms::group_exec, fs::perms::none);
  EXPECT_NE(p & fs::perms::others_exec, fs::perms::none);
  EXPECT_TRUE(IsFileExecutable(muscle));
  EXPECT_EQ(GetMuscleExe(), muscle);  // already executable: untouched

  try {
    // With true the lookup must read the file's permissions, so a missing file raises an error
    // naming the full path. With false, further down, just the path is built and a missing file
    // goes unnoticed.
    GetPrivateExecutableFile("Private/IQTREE/missing", true);
    FAIL();
  } catch (const EZovaError& e) {
    EXPECT_EQ(std::string(e.what()), "Unable to retrieve file permissions for " + BundleFile("IQTREE/missing"));
  }
  EXPECT_EQ(GetPrivateExecutableFile("Private/IQTREE/missing", false), BundleFile("IQTREE/missing"));
}

TEST_F(PrivateFiles, EmbeddedResourcesFillWhatTheFolderLacks) {
  RegisterEmbeddedResource("Private/Ini/Embedded.ini", "embedded=1\n");
  RegisterEmbeddedResource("Private/Templates/caption.htm", "<p>caption</p>");
  RegisterEmbeddedResource("Private/json/clustal_dna.json", "embedded json");
  // The lower-case prefix finds the entry registered under "Private", as it does for files.
  EXPECT_TRUE(HasEmbeddedResource("private/Ini/Embedded.ini"));

  const std::string ini = GetPrivateFile("Private/Ini/Embedded.ini", true);
  EXPECT_EQ(ini, UserDir() + "Private/Ini/Embedded.ini");
  EXPECT_EQ(ReadFileText(ini), "embedded=1\n");
  // Neither shipped nor embedded: a path is still returned, but no file appears there.
  EXPECT_FALSE(fs::exists(GetPrivateFile("Private/Ini/Other.ini", true)));

  // A read-only file missing from the resource folder is extracted once into the user folder.
  const std::string caption = GetPrivateFile("Private/Templates/caption.htm", false);
  EXPECT_EQ(caption, UserDir() + "Private/Templates/caption.htm");
  EXPECT_EQ(ReadFileText(caption), "<p>caption</p>");

  // The shipped folder wins over the embedded copy.
  EXPECT_EQ(GetPrivateFile("Private/json/clustal_dna.json", true), BundleFile("json/clustal_dna.json"));

  const std::string target = (FRoot / "out.bin").string();
  CopyFileFromEmbedded("Private/Templates/caption.htm", target, true);
  EXPECT_EQ(ReadFileText(target), "<p>caption</p>");
  try {
    // An unknown resource raises here and the message gives its name, whereas CopyFileFromRes
    // stays silent.
    CopyFileFromEmbedded("Private/none.txt", target, true);
    FAIL();
  } catch (const EZovaError& e) {
    EXPECT_STREQ(e.what(), "A needed application resource is missing (Private/none.txt)");
  }
}

TEST_F(PrivateFiles, CopyFileFromResIsSilentAndRespectsItsFlag) {
  const std::string target = (FRoot / "copy.ini").string();
  // With the flag false a missing target is not created, even though the source exists.
  CopyFileFromRes("Private/Ini/Settings.ini", target, false);
  EXPECT_FALSE(fs::exists(target));
  CopyFileFromRes("Private/Ini/Settings.ini", target, true);
  EXPECT_EQ(ReadFileText(target), "shipped settings\n");
  EXPECT_NO_THROW(CopyFileFromRes("Private/Ini/Missing.ini", (FRoot / "m.ini").string(), true));
  // The target's parent folders do not exist, so nothing can be written; this failure is kept from
  // the caller as well.
  EXPECT_NO_THROW(CopyFileFromRes("Private/Ini/Settings.ini", (FRoot / "no" / "such" / "dir").string(), true));
  EXPECT_FALSE(fs::exists(FRoot / "m.ini"));
}

TEST_F(PrivateFiles, WholeFolderFromItsListFile) {
  // The list holds one path per line, and a trailing slash marks a subfolder that has its own
  // list.
  WriteFile(FBundle / "Ini" / "ResMakerFileList", "Private/Ini/a.ini\nPrivate/Ini/Sub/\n");
  WriteFile(FBundle / "Ini" / "a.ini", "a\n");
  // This list names its own folder, so following each entry blindly would recurse without end. It
  // also mixes line endings: a carriage return left on the first line would become part of the
  // file name.
  WriteFile(FBundle / "Ini" / "Sub" / "ResMakerFileList", "Private/Ini/Sub/b.ini\r\nPrivate/Ini/Sub/\n");
  WriteFile(FBundle / "Ini" / "Sub" / "b.ini", "b\n");
  EXPECT_EQ(GetPrivateDir("Private/Ini", true), "");
  EXPECT_EQ(ReadFileText(UserDir() + "Private/Ini/a.ini"), "a\n");
  EXPECT_EQ(ReadFileText(UserDir() + "Private/Ini/Sub/b.ini"), "b\n");
}

TEST_F(PrivateFiles, SharedFolderAndOtherFolders) {
  const std::string global = GetZovaGlobalFile("", false);
  EXPECT_EQ(global, FUserData.string() + "/ZOVA_Global/");
  EXPECT_TRUE(fs::is_directory(global));
  EXPECT_EQ(GetZovaGlobalFile("guid.txt", false), global + "guid.txt");
  // A path that leaves the folder gives an empty text here, where GetPrivateFile raises.
  EXPECT_EQ(GetZovaGlobalFile("../x", false), "");

  // Without arguments the folder is "private" in lower case, which a case-sensitive file system
  // keeps apart from the "Private" used elsewhere.
  EXPECT_EQ(GetPrivateDir(), UserDir() + "private/");
  EXPECT_TRUE(fs::is_directory(UserDir() + "private"));
  EXPECT_EQ(GetTemp().back(), '/');
  EXPECT_EQ(GetExecutableDir().back(), '/');

  const std::string home = (FRoot / "home").string();
  fs::create_directories(home);
  TScopedEnv homeEnv("HOME", &home);
  EXPECT_EQ(GetHomeDirectory(), home + "/");
  fs::create_directories(home + "/Documents");
  // The Documents folder is preferred as soon as it exists; before that the home folder itself was
  // returned.
  EXPECT_EQ(GetHomeDirectory(), home + "/Documents/");
}

TEST_F(PrivateFiles, UnusableUserFolderRaisesNamingIt) {
  // A plain file stands where a folder is needed, so creating anything below it fails whatever
  // rights the test runs with.
  WriteFile(FRoot / "plainfile", "x");
  const std::string bad = (FRoot / "plainfile" / "data").string();
  TScopedEnv badEnv(UserDataDirEnvVar, &bad);
  try {
    GetPrivateFile("Private/Ini/Settings.ini", true);
    FAIL();
  } catch (const EZovaError& e) {
    EXPECT_EQ(std::string(e.what()), "failed to create application support directory: " + bad + "/" + ZOVA_USER_DIR());
  }
  // The shared folder may fall back to one beside the test program, outside the scratch root. It
  // is removed at the end just when this test did not find it there already.
  const std::string fallback = GetExecutableDir() + "temp/";
  const bool hadFallback = fs::exists(fallback);
  const std::string global = GetZovaGlobalFile("", false);  // never raises
  EXPECT_TRUE(global.empty() || global == fallback) << global;
  if (!hadFallback) fs::remove_all(fallback);
}

TEST_F(PrivateFiles, ConcurrentFirstUseCopiesOneWholeFile) {
  std::string big(1 << 20, 'x');
  WriteFile(FBundle / "Ini" / "Big.ini", big);
  std::vector<std::thread> threads;
  std::vector<std::string> results(8);
  // The results are sized beforehand and each thread writes its own slot, so no lock is needed.
  // The index is captured by value because the loop goes on changing it.
  for (size_t i = 0; i < results.size(); ++i)
    threads.emplace_back([&results, i] { results[i] = GetPrivateFile("Private/Ini/Big.ini", true); });
  for (auto& t : threads) t.join();
  for (const auto& r : results) EXPECT_EQ(r, results[0]);
  // A thread that saw a half-written copy, or wrote over another's, could leave a file that
  // differs from the shipped megabyte.
  EXPECT_EQ(ReadFileText(results[0]), big);
}

// The type is the upper-case text after the last dot, while the base name ends at the first one:
// "x.tar.gz" gives GZ and x. Dots in folder names do not count, so "dir.d/file" has no type.
TEST(PrivateFileNames, ResourceTypeAndBaseName) {
  struct Case {
    const char* path;
    const char* type;
    const char* base;
  } cases[] = {
      {"Private/Ini/x.ini", "INI", "x"},       {"x.tar.gz", "GZ", "x"},    {"Private/Ini/a.b.ini", "INI", "a"},
      {"Private/MUSCLE/muscle", "", "muscle"}, {"dir.d/file", "", "file"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ResourceType(c.path), c.type) << c.path;
    EXPECT_EQ(ExtractFileBaseName(c.path), c.base) << c.path;
  }
}

}  // namespace
}  // namespace zova
