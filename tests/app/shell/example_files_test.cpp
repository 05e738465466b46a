/*
 * Checks that the example files are copied from the installation's Private folder into a user's
 * folder, that the user's edits survive a second copy, and that the list of names agrees with what
 * ships. The fixture points an environment variable at the source tree's Private folder, and the
 * copier reads from there; one test redirects it to a nearly empty folder to provoke missing
 * files. Copies go to temporary folders, so no test writes into the real user folder.
 */
#include "app/shell/example_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "common/private_files.h"
#include "scratch_dir.h"
#include "zova_test_paths.h"

namespace zova {
namespace {

std::string SourcePrivate() { return std::string(ZOVA_SOURCE_DIR) + "/Private"; }

std::string ReadExample(const std::string& File) {
  // Binary mode keeps line ends as they are, so two files compare byte for byte. A file that
  // cannot be opened reads as empty text, which is why callers check separately that a copy
  // exists.
  std::ifstream in(File, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The copier reads the shipped Private folder of the source tree.
class ExampleFiles : public ::testing::Test {
 protected:
  void SetUp() override { ::setenv(PrivateDirEnvVar, SourcePrivate().c_str(), 1); }
  void TearDown() override { ::unsetenv(PrivateDirEnvVar); }
};

TEST_F(ExampleFiles, FirstUseCopiesEveryShippedFileAndKeepsTheUsersEdits) {
  test::TTempDir dir;
  // The nested target is not created here, so the copier has to make the whole path itself.
  const TExampleFiles examples(dir / "Docs/ZOVA_12/Examples");
  TExampleCopyResult r = examples.CheckExampleFiles();
  EXPECT_TRUE(r.Ok) << ExampleCopyWarning(r);
  for (const std::string& name : ExampleFileNames()) {
    const std::string copy = examples.SystemExampleFileName(name);
    ASSERT_TRUE(std::filesystem::is_regular_file(copy)) << name;
    EXPECT_EQ(ReadExample(copy), ReadExample(SourcePrivate() + "/Examples/" + name)) << name;
  }
  const std::string edited = examples.SystemExampleFileName("mtCDNA.zov");
  // The temporary stream closes at the end of this statement, so the edit is on disk before the
  // second copy runs.
  std::ofstream(edited, std::ios::trunc) << "my own edit";
  r = examples.CheckExampleFiles();
  EXPECT_TRUE(r.Ok);
  EXPECT_EQ(ReadExample(edited), "my own edit");
}

// What the Examples folder offers is what ships: no listed file is missing
// from Private/Examples, and no shipped file is left out of the list.
TEST_F(ExampleFiles, TheListNamesExactlyTheShippedFiles) {
  std::set<std::string> shipped;
  for (const auto& e : std::filesystem::directory_iterator(SourcePrivate() + "/Examples"))
    if (e.is_regular_file()) shipped.insert(e.path().filename().string());
  // Both iterators must belong to one container, so this relies on the two calls handing back the
  // same list.
  const std::set<std::string> listed(ExampleFileNames().begin(), ExampleFileNames().end());
  // The set drops repeated names, so a smaller size than the list's reveals a duplicate that the
  // comparison below could not see.
  EXPECT_EQ(listed.size(), ExampleFileNames().size()) << "a name is listed twice";
  EXPECT_EQ(listed, shipped);
  // Every shipped example is named in the folder's README with its source.
  const std::string readme = ReadExample(SourcePrivate() + "/Examples/README.txt");
  for (const std::string& name : ExampleFileNames()) {
    if (name == "README.txt") continue;
    // The dated-tip files are named as "..._tree.nwk" after the first.
    const std::string prefix = "velocron_with_dated_tips_VCDT";
    // A name counts if the README holds it in full, or if it starts with the prefix and its
    // shortened form is there: the prefix followed by "_tree.nwk" is looked up as "..._tree.nwk".
    const bool named =
        readme.find(name) != std::string::npos ||
        (name.rfind(prefix, 0) == 0 && readme.find("..." + name.substr(prefix.size())) != std::string::npos);
    EXPECT_TRUE(named) << name;
  }
}

TEST_F(ExampleFiles, AFileMissingFromTheInstallationIsNamedAndTheRestIsCopied) {
  test::TTempDir bundle;
  std::filesystem::create_directories(bundle / "Examples");
  std::ofstream(bundle / "Examples/README.txt") << "readme";
  ::setenv(PrivateDirEnvVar, bundle.Path().c_str(), 1);
  // Embedded resources are dropped before the copy, so the one-file folder above is the source
  // this test works with.
  ClearEmbeddedResources();
  test::TTempDir dir;
  const TExampleFiles examples(dir / "Examples");
  const TExampleCopyResult r = examples.CheckExampleFiles();
  EXPECT_FALSE(r.Ok);
  EXPECT_TRUE(std::filesystem::is_regular_file(examples.SystemExampleFileName("README.txt")));
  // All names but README.txt are missing, and the copier went on past each of them instead of
  // stopping at the first.
  EXPECT_EQ(r.Missing.size(), ExampleFileNames().size() - 1);
  const std::string warning = ExampleCopyWarning(r);
  EXPECT_NE(warning.find("Some or all example files may be missing"), std::string::npos);
  EXPECT_NE(warning.find("mtCDNA.zov"), std::string::npos);
}

TEST_F(ExampleFiles, CopierAndOpenDialogShareOneFolderName) {
  test::TTempDir home;
  const char* oldHome = std::getenv("HOME");
  // Copied into a string at once, because the pointer from getenv may no longer be valid after
  // HOME is set again.
  const std::string saved = oldHome ? oldHome : "";
  ::setenv("HOME", home.Path().c_str(), 1);
  // The parts are joined without a slash, so the check counts on GetHomeDirectory ending in one.
  EXPECT_EQ(GetExampleFilesFolderName(), GetHomeDirectory() + "ZOVA_12/Examples");
  EXPECT_EQ(TExampleFiles().ExampleFilesFolderName(), GetExampleFilesFolderName());
  ::setenv("HOME", saved.c_str(), 1);
}

}  // namespace
}  // namespace zova
