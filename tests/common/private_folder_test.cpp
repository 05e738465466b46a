// TPrivateFolder: a fresh folder closed to others, gone with everything in
// it when its owner goes, handed over by a move, and a clear error when it
// cannot be made.

#include "common/private_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "common/errors.h"
#include "scratch_dir.h"

namespace zova {
namespace {

namespace fs = std::filesystem;

// The mask is cleared before the folders are made, so the 0700 checked below can only come from
// the class itself; under a mask of 077 a folder requested as 0777 would show the same bits. The
// paths are copied out because the objects are gone when the removal is checked.
TEST(PrivateFolder, IsFreshClosedToOthersAndGoesWithItsContents) {
  test::TTempDir scratch;
  const mode_t oldMask = ::umask(0);
  std::string first, second;
  {
    TPrivateFolder a(scratch.Path().string(), "run-");
    TPrivateFolder b(scratch.Path().string(), "run-");
    ::umask(oldMask);
    first = a.Path();
    second = b.Path();
    EXPECT_NE(first, second);
    EXPECT_EQ(first.back(), '/');
    // The path ends in a slash, so the first parent_path only drops the empty last component and
    // the second one reaches the scratch folder.
    EXPECT_EQ(fs::path(first).parent_path().parent_path(), scratch.Path());
    EXPECT_EQ(fs::path(first).parent_path().filename().string().rfind("run-", 0), 0u);
    struct stat st {};
    ASSERT_EQ(::stat(first.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    fs::create_directories(a.File("sub"));
    std::ofstream(a.File("sub/data.nex")) << "#NEXUS\n";
    std::ofstream(a.File("s.ztsx.saving")) << "x";
  }
  EXPECT_FALSE(fs::exists(first));
  EXPECT_FALSE(fs::exists(second));
  EXPECT_TRUE(scratch.Entries().empty());
}

TEST(PrivateFolder, AMoveHandsTheFolderOverAndRemoveIsFinal) {
  test::TTempDir scratch;
  TPrivateFolder kept;
  EXPECT_TRUE(kept.Path().empty());
  std::string path;
  {
    TPrivateFolder made(scratch.Path().string(), "x-");
    path = made.Path();
    // The emptied source is destroyed at the end of this block and must not take the folder with
    // it.
    kept = std::move(made);
  }
  EXPECT_EQ(kept.Path(), path);
  EXPECT_TRUE(fs::is_directory(path));
  TPrivateFolder other(std::move(kept));
  EXPECT_TRUE(kept.Path().empty());
  other.Remove();
  EXPECT_FALSE(fs::exists(path));
  EXPECT_TRUE(other.Path().empty());
  // Removing again with an empty path has to do nothing.
  other.Remove();
}

TEST(PrivateFolder, AParentThatCannotHoldOneIsNamed) {
  test::TTempDir scratch;
  const std::string file = scratch / "a-file";
  std::ofstream(file) << "x";
  try {
    TPrivateFolder f(file, "run-");
    ADD_FAILURE() << "made " << f.Path();
  } catch (const EFileError& e) {
    EXPECT_NE(std::string(e.what()).find(file), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace zova
