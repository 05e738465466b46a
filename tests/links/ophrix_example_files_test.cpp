// The Ophrix examples unpacked into the example-files folder: once, from a
// sound archive only.

#include "links/ophrix_example_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/zip_archive.h"
#include "scratch_dir.h"

namespace zova {
namespace {

namespace fs = std::filesystem;

struct TUnpacked {
  bool Success;
  std::string Message;
};

// Runs the unpacking thread to its end and copies its outcome. WaitFor has to come before the two
// fields are read, since the thread sets them while it works.
TUnpacked Unpack(const std::string& Folder, const std::string& Archive) {
  TOphrixExampleFiles T(Folder, Archive);
  T.Start();
  T.WaitFor();
  return {T.IsSuccess, T.Message};
}

TEST(OphrixExampleFiles, UnpacksOnceAndSaysWhatWentWrong) {
  test::TTempDir Dir;
  { std::ofstream(Dir / "tree.nwk") << "(a,b);\n"; }
  { std::ofstream(Dir / "gene.fas") << ">a\nAC\n>b\nAG\n"; }
  const std::string Good = Dir / "good.zip", Partial = Dir / "partial.zip";
  WriteZipArchive(Good, {{"Ophrix/Fungi_example_slow/Rooted_Fungi_Tree.nwk", Dir / "tree.nwk"},
                         {"Ophrix/Fungi_example_slow/gene1.fas", Dir / "gene.fas"}});
  // This archive can be read but lacks the Fungi_example_slow folder.
  WriteZipArchive(Partial, {{"Ophrix/other/gene1.fas", Dir / "gene.fas"}});
  const std::string Examples = Dir / "Examples";

  // Extracting without an error is not enough: the run fails because the expected examples are not
  // there afterwards. What was extracted stays in place.
  const TUnpacked Lacking = Unpack(Examples, Partial);
  EXPECT_FALSE(Lacking.Success);
  EXPECT_EQ(Lacking.Message, "failed to extract Ophrix example files to destination: " + Examples);
  EXPECT_TRUE(fs::exists(Examples + "/Ophrix/other/gene1.fas"));

  // The same folder again: the leftovers of the failed attempt must not be mistaken for a finished
  // one.
  const TUnpacked First = Unpack(Examples, Good);
  EXPECT_TRUE(First.Success) << First.Message;
  EXPECT_TRUE(fs::exists(Examples + "/Ophrix/Fungi_example_slow/gene1.fas"));
  // With the marker in place the archive is not even looked for.
  const TUnpacked Again = Unpack(Examples, Dir / "no-such.zip");
  EXPECT_TRUE(Again.Success);

  // The same missing archive with a new folder fails, so the success just before came from the
  // folder's contents.
  const TUnpacked Missing = Unpack(Dir / "Other", Dir / "no-such.zip");
  EXPECT_FALSE(Missing.Success);
  EXPECT_EQ(Missing.Message, "missing Ophrix example files sourceArchive: " + (Dir / "no-such.zip"));
}

TEST(OphrixExampleFiles, AnArchiveReachingOutsideTheFolderWritesNothing) {
  for (const char* Name : {"unsafe_parent.zip", "unsafe_absolute.zip"}) {
    // A new folder for each archive, so one cannot pass or fail on files left by the other.
    test::TTempDir Dir;
    const TUnpacked R = Unpack(Dir / "Examples", std::string(ZOVA_TEST_DATA_DIR) + "/platform/" + Name);
    EXPECT_FALSE(R.Success) << Name;
    EXPECT_FALSE(R.Message.empty()) << Name;
    // Not even the target folder is created, so the archive is refused before anything is
    // extracted. The next check looks one level above it.
    EXPECT_FALSE(fs::exists(Dir.Path() / "Examples")) << Name;
    EXPECT_FALSE(fs::exists(Dir.Path() / "escaped.htm")) << Name;
  }
}

}  // namespace
}  // namespace zova
