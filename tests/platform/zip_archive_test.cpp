/*
 * Reads, unpacks and writes zip archives and checks that no entry can land outside the chosen
 * folder. Fixture archives supply the good and the unsafe input, and an archive written by a test
 * is read back through the same listing and unpacking calls. Refusals are expected as
 * std::runtime_error, followed by a look at the disk for anything left behind.
 */
#include "platform/zip_archive.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "scratch_dir.h"

namespace zova {
namespace {

namespace fs = std::filesystem;

std::string ZipFixture(const std::string& Name) { return std::string(ZOVA_TEST_DATA_DIR) + "/platform/" + Name; }

// A missing file reads as an empty string, so the comparisons with non-empty text fail for it too.
std::string ReadAll(const fs::path& P) {
  std::ifstream in(P, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(ZipArchive, EntryNameSafety) {
  struct TCase {
    const char* Name;
    bool Safe;
  };
  // A trailing slash is fine because it marks a folder entry, while an empty part inside the name,
  // as in "a//b", is not. The drive and backslash forms are refused on every platform, though they
  // are ordinary characters in a POSIX file name.
  const TCase cases[] = {{"index.htm", true},    {"Part_I/Basics.htm", true}, {"Part_I/", true},    {"", false},
                         {"/etc/passwd", false}, {"../x.htm", false},         {"a/../../x", false}, {"a/./b", false},
                         {"C:x.htm", false},     {"a\\..\\b", false},         {"a//b", false},      {"..", false}};
  for (const TCase& c : cases) EXPECT_EQ(IsSafeZipEntryName(c.Name), c.Safe) << c.Name;
}

TEST(ZipArchive, ListsAndUnpacksEntriesWithTheirPaths) {
  EXPECT_EQ(ZipEntryNames(ZipFixture("pages.zip")),
            (std::vector<std::string>{"index.htm", "Part_I/", "Part_I/Basics.htm"}));
  test::TTempDir dir;
  ExtractZipArchive(ZipFixture("pages.zip"), dir / "manual");
  EXPECT_EQ(ReadAll(dir.Path() / "manual/index.htm"), "<html><body>start</body></html>");
  EXPECT_EQ(ReadAll(dir.Path() / "manual/Part_I/Basics.htm"), "<html><body>basics</body></html>");
}

TEST(ZipArchive, UnpacksOnlyTheNamedEntries) {
  test::TTempDir dir;
  // A wanted name that the archive does not hold is passed over without an exception, and the
  // other one is still unpacked.
  ExtractZipEntries(ZipFixture("pages.zip"), dir / "m", {"Part_I/Basics.htm", "not/there.htm"});
  EXPECT_TRUE(fs::exists(dir.Path() / "m/Part_I/Basics.htm"));
  EXPECT_FALSE(fs::exists(dir.Path() / "m/index.htm"));
}

// An archive that names a place outside the folder is refused whole: not even
// its harmless first entry is written, and nothing lands outside.
TEST(ZipArchive, RefusesArchivesWithEntriesOutsideTheFolder) {
  for (const char* name : {"unsafe_parent.zip", "unsafe_absolute.zip"}) {
    test::TTempDir dir;
    EXPECT_THROW(ExtractZipArchive(ZipFixture(name), dir / "inner"), std::runtime_error) << name;
    EXPECT_FALSE(fs::exists(dir.Path() / "inner/index.htm")) << name;
    // A parent step out of "inner" would land here, still inside the scratch folder.
    EXPECT_FALSE(fs::exists(dir.Path() / "escaped.htm")) << name;
  }
  // This path is outside the scratch folder, so a file left there by anything else also fails the
  // test.
  EXPECT_FALSE(fs::exists("/tmp/zova_escaped.htm"));
}

TEST(ZipArchive, MissingOrDamagedArchiveRaisesWithItsName) {
  test::TTempDir dir;
  { std::ofstream(dir / "broken.zip") << "not a zip archive"; }
  for (const std::string& path : {dir / "none.zip", dir / "broken.zip"}) {
    // The exception is caught by hand because its text is checked: it has to hold the path of the
    // archive, whether that is absent or unreadable as a zip.
    try {
      ZipEntryNames(path);
      ADD_FAILURE() << path;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
  }
}

TEST(ZipArchive, WrittenArchivesReadBackAndUnsafeOrMissingInputsLeaveNone) {
  test::TTempDir dir;
  { std::ofstream(dir / "a.txt") << "alpha"; }
  { std::ofstream(dir / "b.txt") << "beta\n"; }
  const std::string archive = dir / "out.zip";
  WriteZipArchive(archive, {{"top/a.txt", dir / "a.txt"}, {"b.txt", dir / "b.txt"}});
  EXPECT_EQ(ZipEntryNames(archive), (std::vector<std::string>{"top/a.txt", "b.txt"}));
  ExtractZipArchive(archive, dir / "x");
  EXPECT_EQ(ReadAll(dir.Path() / "x/top/a.txt"), "alpha");
  EXPECT_EQ(ReadAll(dir.Path() / "x/b.txt"), "beta\n");
  // The first two have a good source and an unsafe entry name, the third a good name and no
  // source, so each refusal has a single cause.
  for (const TZipSource& bad : {TZipSource{"../a.txt", dir / "a.txt"}, TZipSource{"/abs.txt", dir / "a.txt"},
                                TZipSource{"c.txt", dir / "missing.txt"}}) {
    EXPECT_THROW(WriteZipArchive(dir / "bad.zip", {bad}), std::runtime_error) << bad.EntryName;
    EXPECT_FALSE(fs::exists(dir / "bad.zip"));
  }
}

}  // namespace
}  // namespace zova
