/*
 * Checks a capped, newest-first list of recent files together with the text file it is stored in.
 * Touch makes real files, because Load drops paths that are gone from disk, while FileLines reads
 * the stored file line by line and Names reads the list row by row. The two orders are opposite:
 * the last line of the stored file is row 0 of the list.
 */
#include "editor/recently_used_files.h"

#include <gtest/gtest.h>

#include <fstream>

#include "scratch_dir.h"

namespace zova {
namespace {

using test::TTempDir;

std::string Touch(const TTempDir& Dir, const std::string& Name) {
  const std::string path = Dir / Name;
  // The stream is a temporary that closes at the end of this statement, so the file is complete
  // before its path is handed out.
  std::ofstream(path) << "x\n";
  return path;
}

std::vector<std::string> FileLines(const std::string& Path) {
  std::ifstream in(Path);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

std::vector<std::string> Names(const TRecentlyUsedFilesList& List) {
  std::vector<std::string> names;
  for (int32_t i = 0; i < List.GetCount(); ++i) names.push_back(List.GetItem(i)->FileName);
  return names;
}

TEST(RecentlyUsedFiles, NewestOnTopOldestDropped) {
  TTempDir dir;
  TRecentlyUsedFilesList list(dir / "mru.txt");
  // With a limit of 20, adding 22 files pushes out f1 and f2, which leaves f22 at row 0 and f3 at
  // row 19.
  for (int i = 1; i <= 22; ++i) list.Add(Touch(dir, "f" + std::to_string(i) + ".txt"));
  ASSERT_EQ(list.GetCount(), 20);
  EXPECT_EQ(list.GetItem(0)->FileName, "f22.txt");
  EXPECT_EQ(list.GetItem(19)->FileName, "f3.txt");
  EXPECT_FALSE(list.HasFile(dir / "f1.txt"));
  // Opening a listed file again moves it up instead of listing it twice.
  EXPECT_TRUE(list.Add(dir / "f10.txt"));
  EXPECT_EQ(list.GetCount(), 20);
  EXPECT_EQ(list.GetItem(0)->FileName, "f10.txt");
  EXPECT_EQ(list.GetItem(0)->FullName, dir / "f10.txt");
  // Add returns false when the file is already on top; the call above returned true because f10
  // moved up from row 12.
  EXPECT_FALSE(list.Add(dir / "f10.txt"));
  EXPECT_EQ(list.GetItem(20), nullptr);
  EXPECT_EQ(list.GetItem(-1), nullptr);
}

TEST(RecentlyUsedFiles, FileIsOldestFirstAndMissingFilesDropOnLoad) {
  TTempDir dir;
  const std::string store = dir / "mru.txt";
  const std::string a = Touch(dir, "a.fas"), b = Touch(dir, "b.fas"), c = Touch(dir, "c.fas");
  {
    TRecentlyUsedFilesList list(store);
    list.Add(a);
    list.Add(b);
    list.Add(c);
    ASSERT_TRUE(list.Save());
  }
  EXPECT_EQ(FileLines(store), (std::vector<std::string>{a, b, c}));
  std::filesystem::remove(b);
  TRecentlyUsedFilesList again(store);
  EXPECT_TRUE(again.Load());
  EXPECT_EQ(Names(again), (std::vector<std::string>{"c.fas", "a.fas"}));
  // Names differing only in case are different files.
  const std::string upper = Touch(dir, "A.fas");
  again.Add(upper);
  EXPECT_EQ(again.GetCount(), 3);
  // Remove returns the row it freed: the rows are A.fas, c.fas, a.fas, so a was at 2. A path that
  // is not listed gives -1.
  EXPECT_EQ(again.Remove(a), 2);
  EXPECT_EQ(again.Remove(a), -1);
}

TEST(RecentlyUsedFiles, EmptyListLeavesTheFileAndLongFilesKeepTheNewest) {
  TTempDir dir;
  const std::string store = dir / "mru.txt";
  {
    std::ofstream out(store);
    // The last 20 of the 25 lines are the newest, so g6 to g25 survive loading.
    for (int i = 1; i <= 25; ++i) out << Touch(dir, "g" + std::to_string(i)) << "\n";
  }
  TRecentlyUsedFilesList list(store);
  list.Load();
  ASSERT_EQ(list.GetCount(), 20);
  EXPECT_EQ(list.GetItem(0)->FileName, "g25");
  EXPECT_EQ(list.GetItem(19)->FileName, "g6");
  list.Clear();
  // Saving an empty list reports false and writes nothing, so the 25 lines stay, even those beyond
  // the limit.
  EXPECT_FALSE(list.Save());
  EXPECT_EQ(FileLines(store).size(), 25u);
  TRecentlyUsedFilesList missing(dir / "none.txt");
  EXPECT_FALSE(missing.Load());
  EXPECT_EQ(missing.GetCount(), 0);
}

}  // namespace
}  // namespace zova
