// Files of names, groups and pictures: group option files stay inside the
// private folder whatever the group is called, and taxon pictures from a
// folder start each node from its own options, not the previous node's.

#include "treeexplorer/tree_view_names_files.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "common/private_files.h"
#include "scratch_dir.h"
#include "treedraw/node_attrib.h"
#include "treeexplorer/treeexplorer_test_support.h"

namespace zova {
namespace {

// The private folder of the user moved to a fresh folder for one test.
class TScopedUserData {
 public:
  TScopedUserData() {
    const char* old = getenv(UserDataDirEnvVar);
    if (old) FOld = old;
    FHadOld = old != nullptr;
    setenv(UserDataDirEnvVar, FDir.Path().c_str(), 1);
  }
  ~TScopedUserData() {
    if (FHadOld)
      setenv(UserDataDirEnvVar, FOld.c_str(), 1);
    else
      unsetenv(UserDataDirEnvVar);
  }
  const test::TTempDir& Dir() const { return FDir; }

 private:
  test::TTempDir FDir;
  std::string FOld;
  bool FHadOld = false;
};

TEST(GroupOptionFiles, GroupNamesNeverLeaveTheGroupFolder) {
  struct TCase {
    const char* Group;
    const char* File;
  };
  const TCase cases[] = {
      {"Mus musculus", "Mus musculus"},
      {"clade-1_a.b", "clade-1_a.b"},
      {"../../etc/passwd", ".._.._etc_passwd"},
      {"a/b\\c:d*e?f", "a_b_c_d_e_f"},
      {"..", "__"},
      {".", "_"},
      {"", "_"},
      {"Rhinolophus \xC3\xA9l\xC3\xA9gant", "Rhinolophus \xC3\xA9l\xC3\xA9gant"},
  };
  for (const TCase& c : cases) EXPECT_EQ(SafeGroupFileName(c.Group), c.File) << c.Group;

  TScopedUserData user;
  const std::filesystem::path groupDir = std::filesystem::path(GetPrivateDir()) / "Group";
  TNodeAttrib saved;
  saved.Name = "../../escape";
  saved.Caption = "outside?";
  SaveGroupOption(saved);
  const std::filesystem::path file = GroupOptionFileName(saved.Name);
  EXPECT_EQ(file.parent_path(), groupDir);
  EXPECT_TRUE(std::filesystem::exists(file));
  EXPECT_FALSE(std::filesystem::exists(groupDir.parent_path().parent_path() / "escape.dat"));
  TNodeAttrib loaded;
  loaded.Name = saved.Name;
  ASSERT_TRUE(LoadGroupOption(loaded));
  EXPECT_EQ(loaded.Caption, "outside?");
  TNodeAttrib none;
  none.Name = "never saved";
  EXPECT_FALSE(LoadGroupOption(none));
}

TEST(TaxonPictures, EachNodeStartsFromItsOwnOptions) {
  // Any file reads as a 2 x 1 picture: the test is about the options around it.
  const auto previous = SetTreeImageDecoder([](const std::vector<uint8_t>&, TTreeImage& Image, std::string&) {
    Image.Width = 2;
    Image.Height = 1;
    Image.Pixels = {0xFF0000FFu, 0xFF00FF00u};
    return true;
  });
  test::TTempDir dir;
  for (const char* f : {"A.jpg", "B_b.jpg", "C.bmp"}) std::ofstream(dir / f) << "picture";
  TTreeBoxDrawing box(tttOriTree);
  ASSERT_TRUE(box.SetTreeList(test::ListOf("((A:1,'B b':1):1,(C:1,D:1):1);"), false));
  // B has options of its own; A, C and D have none.
  int32_t b = 0;
  for (int32_t i = 1; i <= 4; ++i)
    if (box.GetOTUName(i) == "B b") b = i;
  ASSERT_GT(b, 0);
  TNodeAttrib own;
  own.Caption = "B's caption";
  own.ShowCaption = true;
  box.SetSubtreeAttrib(own, b);

  LoadTaxonImagesFromFolder(box, dir.Path().string());
  for (int32_t i = 1; i <= 4; ++i) {
    const std::string name = box.GetOTUName(i);
    SCOPED_TRACE(name);
    TNodeAttrib a;
    const bool has = box.GetSubtreeAttrib(a, i);
    if (name == "D") {
      EXPECT_FALSE(has && a.IsImage()) << "no picture for D";
      continue;
    }
    ASSERT_TRUE(has);
    EXPECT_TRUE(a.IsImage());
    EXPECT_EQ(a.Caption, name == "B b" ? "B's caption" : "") << "a caption carried over from another node";
    EXPECT_EQ(a.ShowCaption, name == "B b");
  }
  LoadTaxonImagesFromFolder(box, (dir / "missing").c_str());
  SetTreeImageDecoder(previous);
}

}  // namespace
}  // namespace zova
