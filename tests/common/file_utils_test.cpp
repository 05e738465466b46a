/*
 * Tests file and folder helpers against real files in a scratch folder: name and extension checks,
 * the search for free names, whole-file reads and writes, folder listings, and the home and
 * current folders. Tests of pure text functions need no disk and stand apart from those using the
 * fixture, which gives each test an empty folder and deletes it afterwards. Two tests change state
 * of the whole process, the HOME variable and the current directory, and put it back at their end.
 * Listing results are compared in exact order, so the order is part of what is tested.
 */
#include "common/file_utils.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "common/errors.h"
#include "common/string_list.h"
#include "platform/recording_dialogs.h"
#include "scratch_dir.h"

namespace fs = std::filesystem;

namespace zova {
namespace {

// Gives each test its own empty folder, with helpers that take paths relative to it.
class FileUtils : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's folder;
    // leftovers under a reused id are deleted before the folder is made.
    FDir = (test::ScratchDir() / ("zova_file_utils_test_" + std::to_string(getpid()))).string();
    fs::remove_all(FDir);
    fs::create_directories(FDir);
  }
  void TearDown() override { fs::remove_all(FDir); }
  std::string P(const std::string& Rel) const { return FDir + "/" + Rel; }
  // Creates missing parent folders first, so one call can set up a nested tree. An existing file
  // is overwritten.
  void Touch(const std::string& Rel, const std::string& Text = "x") const {
    fs::create_directories(fs::path(P(Rel)).parent_path());
    std::ofstream(P(Rel), std::ios::binary) << Text;
  }
  void SetMTime(const std::string& Rel, time_t T) const {
    utimbuf times{T, T};
    ASSERT_EQ(utime(P(Rel).c_str(), &times), 0);
  }
  std::string FDir;
};

TEST(FileUtilsPure, Filters) {
  EXPECT_STREQ(NewickAndTreeSessionFilesFilter,
               (std::string(TreeSessionFilesFilter) + "|" + NewickFilesFilter).c_str());
}

TEST(FileUtilsPure, ExtensionTests) {
  // The test is case sensitive and looks at the last path component, so the .fas of a folder does
  // not make x a FASTA file.
  struct Case {
    const char* name;
    bool fasta;
  } cases[] = {
      {"x.fas", true},  {"x.fa", true},     {"dir.fas/x.fs", true}, {"x.f", true},        {"x.fasta", true},
      {"x.FAS", false}, {"x.FASTA", false}, {"x", false},           {"dir.fas/x", false}, {"x.txt", false},
  };
  for (const Case& c : cases) EXPECT_EQ(HasFastaFileExtension(c.name), c.fasta) << c.name;

  // Unlike the check above, this one ignores case, wants the extension with its dot, and does not
  // accept .fa.
  for (const char* e : {".fas", ".FASTA", ".zov", ".ZDSX", ".zova", ".zas", ".fsa"})
    EXPECT_TRUE(FileExtValidForAnalysis(e)) << e;
  for (const char* e : {"fas", ".nwk", ".fa", ""}) EXPECT_FALSE(FileExtValidForAnalysis(e)) << e;
  for (const char* e : {".NWK", ".tre", ".dnd", ".ph", ".phb", ".newick", ".treefile"}) EXPECT_TRUE(FileExtValidForTree(e)) << e;
  for (const char* e : {".phy", ".fas", "nwk"}) EXPECT_FALSE(FileExtValidForTree(e)) << e;
}

TEST(FileUtilsPure, PathPiecesAndEndsWith) {
  // The folder part keeps its final slash, so path and name can be joined again as they are. An
  // extension starts at the last dot of the file name; a dot in a folder name does not count.
  EXPECT_EQ(ExtractFilePath("/a/b/c.txt"), "/a/b/");
  EXPECT_EQ(ExtractFilePath("c.txt"), "");
  EXPECT_EQ(ExtractFileName("/a/b/c.txt"), "c.txt");
  EXPECT_EQ(ExtractFileExt("/a.d/b"), "");
  EXPECT_EQ(ExtractFileExt("/a/b.tar.gz"), ".gz");

  EXPECT_TRUE(EndsWith("tree.nwk", ".nwk"));
  EXPECT_FALSE(EndsWith("tree.NWK", ".nwk"));
  EXPECT_TRUE(EndsWith("abc", ""));
  EXPECT_TRUE(EndsWith("abc", "abc"));
  EXPECT_FALSE(EndsWith("bc", "abc"));
  EXPECT_TRUE(PathsAreSame("/a/b", "/a/b"));
  EXPECT_FALSE(PathsAreSame("/a/b", "/a/B"));
  EXPECT_EQ(ChangeInitialDirectorySaveDialogForMac("/x/"), "/x/");
}

TEST(FileUtilsPure, CopyNumbers) {
  // A copy number is digits in brackets at the very end, with a name in front. StripNumbers is
  // looser: it also removes (x) and (), but takes off one group at most, so a(b)(3) keeps its (b).
  struct Case {
    const char* name;
    bool ends;
    const char* stripped;
  } cases[] = {
      {"file(3)", true, "file"}, {"file(12)", true, "file"},
      {"a(b)(3)", true, "a(b)"}, {"file(x)", false, "file"},
      {"(3)", false, "(3)"},     {"file()", false, "file"},
      {"file", false, "file"},   {"file(3).txt", false, "file(3).txt"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EndsWithCopyNumber(c.name), c.ends) << c.name;
    std::string s = c.name;
    StripNumbers(s);
    EXPECT_EQ(s, c.stripped) << c.name;
  }
}

TEST_F(FileUtils, NextAvailableFileNameSkipsFilesAndFolders) {
  EXPECT_EQ(NextAvailableFileName(P("out.csv")), P("out.csv"));
  Touch("out.csv");
  Touch("out-0.csv");
  // The plain name and -0 are taken, so the count goes on to 1.
  EXPECT_EQ(NextAvailableFileName(P("out.csv")), P("out-1.csv"));
  fs::create_directory(P("out-1.csv"));  // a folder of that name is taken too
  EXPECT_EQ(NextAvailableFileName(P("out.csv")), P("out-2.csv"));
  fs::create_directory(P("folder"));
  EXPECT_EQ(NextAvailableFileName(P("folder")), P("folder-0"));

  try {
    NextAvailableFileName("out.csv");
    // Reached if nothing was raised, so a missing exception fails the test.
    FAIL();
  } catch (const EZovaError& e) {
    EXPECT_STREQ(e.what(), "Invalid file path provided to NextAvailableFileName().  Filename provided was: out.csv");
  }
  EXPECT_THROW(NextAvailableFileName(P("missing/out.csv")), EZovaError);
}

TEST_F(FileUtils, NextAvailableFileNumber) {
  EXPECT_EQ(NextAvailableFileNumber(P("out.csv")), "");
  Touch("out.csv");
  // This overload returns the number as text, empty when the plain name is free, and puts it
  // straight before the extension: out0.csv, without the dash of NextAvailableFileName.
  EXPECT_EQ(NextAvailableFileNumber(P("out.csv")), "0");
  Touch("out0.csv");
  Touch("out1.csv");
  EXPECT_EQ(NextAvailableFileNumber(P("out.csv")), "2");
  EXPECT_THROW(NextAvailableFileNumber(P("missing/out.csv")), EZovaError);

  TStringList names{"a.txt", "b.txt"};
  EXPECT_EQ(NextAvailableFileNumber(FDir, TStringList()), -1);
  EXPECT_EQ(NextAvailableFileNumber(FDir, names), -1);  // none exists yet
  Touch("a.txt");
  Touch("b-0.txt");
  // One number must be free for the whole list: a-0.txt does not exist, but b-0.txt does, so 0 is
  // ruled out for both names.
  EXPECT_EQ(NextAvailableFileNumber(FDir, names), 1);
  // Fills a-1 to a-1000 while b-0 still blocks 0, so the search has to run on to 1001.
  for (int n = 1; n <= 1000; ++n) Touch("a-" + std::to_string(n) + ".txt", "");
  EXPECT_EQ(NextAvailableFileNumber(FDir, names), 1001);
}

TEST_F(FileUtils, WholeFiles) {
  Touch("lines.txt", "one\r\ntwo\nthree");
  // Line ends become a plain newline, and the last line gains one. FileToString, below, returns
  // the same file byte for byte.
  EXPECT_EQ(LoadFileContents(P("lines.txt")), "one\ntwo\nthree\n");
  EXPECT_EQ(ReadDataFromFile(P("lines.txt")), "one\ntwo\nthree\n");
  EXPECT_THROW(LoadFileContents(P("missing.txt")), EFileError);
  EXPECT_THROW(LoadFileContents(FDir), EFileError);
  // Where LoadFileContents raises for a missing file, this one returns an empty string.
  EXPECT_EQ(ReadDataFromFile(P("missing.txt")), "");

  std::string big;
  // The pattern repeats every 251 bytes, an odd length, so losing or doubling a block whose size
  // is a power of two would shift the text and break the comparison.
  for (int i = 0; i < 600000; ++i) big += static_cast<char>(i % 251);  // crosses two block boundaries
  Touch("big.bin", big);
  EXPECT_EQ(FileToString(P("big.bin"), true), big);
  EXPECT_EQ(FileToString(P("lines.txt")), "one\r\ntwo\nthree");
  EXPECT_EQ(FileToString(P("missing.bin")), "");
}

// A file saved while another thread reads it is found whole, the old text
// or the new, never a part (a settings file written in place was read half
// written by a second program and set aside as damaged); nothing is left
// beside it; a write that cannot be made leaves the file as it was.
TEST_F(FileUtils, SaveFileReplacingIsNeverSeenHalfWritten) {
  // The two texts differ in letter and in length, so a cut or mixed read equals neither.
  const std::string A(400000, 'a'), B(300000, 'b');
  // The first save comes before the thread starts, so the reader finds a file from its first pass.
  SaveFileReplacing(P("settings.json"), A);
  std::atomic<bool> Done{false};
  std::thread Writer([&] {
    // The last round, i = 59, is odd and writes A, which is the content expected after the join.
    for (int i = 0; i < 60; ++i) SaveFileReplacing(P("settings.json"), i % 2 ? A : B);
    Done = true;
  });
  int32_t Reads = 0;
  while (!Done) {
    const std::string Seen = FileToString(P("settings.json"));
    ASSERT_TRUE(Seen == A || Seen == B) << "a read of " << Seen.size() << " bytes";
    ++Reads;
  }
  Writer.join();
  EXPECT_GT(Reads, 0);
  EXPECT_EQ(FileToString(P("settings.json")), A);
  // A temporary file left behind would raise this count above 1.
  int32_t Files = 0;
  for (const auto& e : fs::directory_iterator(FDir)) Files += e.is_regular_file();
  EXPECT_EQ(Files, 1);
  fs::create_directories(P("taken"));
  EXPECT_THROW(SaveFileReplacing(P("taken"), "x"), EFileError);  // a folder of that name stays
  EXPECT_TRUE(fs::is_directory(P("taken")));
  EXPECT_THROW(SaveFileReplacing(P("no/such/folder/f.json"), "x"), EFileError);
}

TEST_F(FileUtils, FindAllFilesNotFoldersListsDottedFoldersAsFiles) {
  Touch("b.txt");
  Touch(".hidden");
  Touch("Data.app/inner.txt");
  Touch("sub/c.txt");
  Touch("sub/deeper/d.txt");
  TStringList list;
  FindAllFilesNotFolders(FDir, faAnyFile, list, false);
  // Names are in byte order, so D sorts before b. The folder Data.app is listed like a file while
  // sub, without a dot, is not; nor is inner.txt in the recursive listing below.
  EXPECT_EQ(list.ToVector(), (std::vector<std::string>{P(".hidden"), P("Data.app"), P("b.txt")}));

  list.Clear();
  FindAllFilesNotFolders(FDir + "/", faAnyFile, list, true);
  EXPECT_EQ(list.ToVector(),
            (std::vector<std::string>{P(".hidden"), P("Data.app"), P("b.txt"), P("sub/c.txt"), P("sub/deeper/d.txt")}));
  list.Clear();
  // Without the hidden and directory bits, .hidden and Data.app drop out, and sub is not entered
  // either.
  FindAllFilesNotFolders(FDir, faAnyFile & ~faHidden & ~faDirectory, list, true);
  EXPECT_EQ(list.ToVector(), (std::vector<std::string>{P("b.txt")}));
}

TEST_F(FileUtils, FindAllFilesInDirByExtension) {
  Touch("a.fas");
  Touch("b.FAS");
  Touch("c.nwk");
  Touch("d.txt");
  fs::create_directory(P("e.fas"));
  std::unique_ptr<TStringList> list;
  // Entries may carry a leading * or other text before the dot, and case is ignored. The folder
  // e.fas matches by name but is left out.
  TStringList exts{"*.fas", ".NWK"};
  ASSERT_TRUE(FindAllFilesInDir(FDir, list, exts));
  ASSERT_TRUE(list);
  EXPECT_EQ(list->ToVector(), (std::vector<std::string>{P("a.fas"), P("b.FAS"), P("c.nwk")}));

  TStringList twice{"x.fas", ".fas"};
  ASSERT_TRUE(FindAllFilesInDir(FDir, list, twice));
  // The list held three names from the call before and now holds two files twice, 4 and not 7, so
  // a successful call starts it afresh. The failing calls below leave it alone.
  EXPECT_EQ(list->Count(), 4);  // once per matching entry of the extension list

  list->Clear();
  list->Add("kept");
  EXPECT_FALSE(FindAllFilesInDir(P("missing"), list, exts));
  EXPECT_FALSE(FindAllFilesInDir(FDir, list, TStringList()));
  EXPECT_EQ(list->ToVector(), (std::vector<std::string>{"kept"}));
}

TEST_F(FileUtils, FolderListings) {
  Touch("a/x.txt");
  Touch("a/a1/y.txt");
  Touch("b/b1/b2/z.txt");
  Touch("top.txt");

  std::unique_ptr<TStringList> all;
  ASSERT_TRUE(FindAllDirs(FDir, all, false));
  // Despite the name, this overload lists files too. With recursion it goes level by level, each
  // depth being complete before the next one starts.
  EXPECT_EQ(all->ToVector(), (std::vector<std::string>{P("a"), P("b"), P("top.txt")}));
  all.reset();
  ASSERT_TRUE(FindAllDirs(FDir, all, true));
  EXPECT_EQ(all->ToVector(), (std::vector<std::string>{P("a"), P("b"), P("top.txt"), P("a/a1"), P("a/x.txt"), P("b/b1"),
                                                       P("a/a1/y.txt"), P("b/b1/b2"), P("b/b1/b2/z.txt")}));
  EXPECT_FALSE(FindAllDirs(P("missing"), all, true));

  // The overload that returns its list names folders alone, and for a missing folder it yields an
  // empty list that can be used without a null check.
  std::unique_ptr<TStringList> dirs = FindAllDirs(FDir);
  EXPECT_EQ(dirs->ToVector(), (std::vector<std::string>{P("a"), P("b"), P("a/a1"), P("b/b1"), P("b/b1/b2")}));
  EXPECT_EQ(FindAllDirs(P("missing"))->Count(), 0);

  TStringList files;
  ASSERT_TRUE(GetFileList(FDir, files, true));
  EXPECT_EQ(files.ToVector(),
            (std::vector<std::string>{P("top.txt"), P("a/x.txt"), P("a/a1/y.txt"), P("b/b1/b2/z.txt")}));
  TStringList none;
  EXPECT_FALSE(GetFileList(P("missing"), none, false));

  // Four files and five folders; the starting folder is not counted.
  EXPECT_EQ(CountFilesAndDirs(FDir), 9);
  EXPECT_EQ(CountFilesAndDirs(P("missing")), 0);
}

TEST_F(FileUtils, DirInfoCountsAndNewestTime) {
  Touch("a.txt");
  Touch(".hidden");
  Touch("sub/b.txt");
  const time_t older = 1500000000, newer = 1600000000, newest = 1700000000;
  // The times are set after all files exist, since writing a file would renew its time.
  SetMTime("a.txt", older);
  SetMTime(".hidden", newer);
  SetMTime("sub/b.txt", newest);

  TDateTime t = 0;
  int32_t files = -1, dirs = -1;
  // With both flags off the hidden file is left out of the count and sub is not entered: one file,
  // one folder.
  ASSERT_TRUE(GetDirInfo(FDir, t, files, dirs, false, false));
  EXPECT_EQ(files, 1);
  EXPECT_EQ(dirs, 1);
  TDateTime expectNewer = 0;
  std::tm local{};
  // The expected value is built from local time, because that is what the result holds.
  localtime_r(&newer, &local);
  expectNewer = ComposeDateTime(EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday),
                                EncodeTime(local.tm_hour, local.tm_min, local.tm_sec, 0));
  // A TDateTime counts days, so 1e-6 is under a tenth of a second. The folder sub was changed just
  // now, so a match with the older time also shows that folder times are ignored.
  EXPECT_NEAR(t, expectNewer, 1e-6);  // the hidden file's time counts

  ASSERT_TRUE(GetDirInfo(FDir, t, files, dirs, true, true));
  EXPECT_EQ(files, 3);
  EXPECT_EQ(dirs, 1);
  EXPECT_GT(t, expectNewer);

  // Failure still resets the outputs, so values of an earlier call do not linger. An empty folder
  // also gives MinDateTime, but returns true.
  EXPECT_FALSE(GetDirInfo(P("missing"), t, files, dirs, true, true));
  EXPECT_EQ(t, MinDateTime);
  EXPECT_EQ(files, 0);
  fs::create_directory(P("empty"));
  ASSERT_TRUE(GetDirInfo(P("empty"), t, files, dirs, true, true));
  EXPECT_EQ(t, MinDateTime);

  TDateTime folderTime = 0;
  ASSERT_TRUE(GetDirModifiedTime(P("sub"), folderTime));
  EXPECT_GT(folderTime, 40000.0);                               // a date of this century
  ASSERT_TRUE(GetDirModifiedTime(P("sub") + "/", folderTime));  // not listed under that text
  EXPECT_EQ(folderTime, MinDateTime);
  EXPECT_FALSE(GetDirModifiedTime(P("missing"), folderTime));
}

TEST_F(FileUtils, AvailableAndUniqueFileNames) {
  EXPECT_EQ(GetAvailableFileName(FDir, "r.txt"), P("r.txt"));
  Touch("r.txt");
  EXPECT_EQ(GetAvailableFileName(FDir, "r.txt"), P("r(0).txt"));
  Touch("r(0).txt");
  EXPECT_EQ(GetAvailableFileName(FDir + "/", "r.txt"), P("r(1).txt"));
  EXPECT_EQ(GetAvailableFileName(FDir, "r(0).txt"), P("r(1).txt"));  // the copy number is replaced

  std::string name;
  ASSERT_TRUE(GetUniqueFileName(name, P("new/folder"), "n.txt", 3));
  EXPECT_EQ(name, P("new/folder/n.txt"));
  EXPECT_TRUE(fs::is_directory(P("new/folder")));
  Touch("new/folder/n.txt");
  Touch("new/folder/(2)n.txt");
  // Numbering starts at (2), in front of the name: n.txt and (2)n.txt are taken, so (3) is next.
  // Once (3) and (4) exist too, a limit of 3 is used up and the call fails.
  ASSERT_TRUE(GetUniqueFileName(name, P("new/folder"), "n.txt", 3));
  EXPECT_EQ(name, P("new/folder/(3)n.txt"));
  Touch("new/folder/(3)n.txt");
  Touch("new/folder/(4)n.txt");
  EXPECT_FALSE(GetUniqueFileName(name, P("new/folder"), "n.txt", 3));
  Touch("plain");
  // A plain file stands where a folder is needed, so the path cannot be created.
  EXPECT_FALSE(GetUniqueFileName(name, P("plain/sub"), "n.txt", 3));
}

TEST_F(FileUtils, HomeFolderFunctions) {
  const char* old = std::getenv("HOME");
  // The text is copied because setenv may invalidate the pointer that getenv returned.
  const std::string oldHome = old ? old : "";
  setenv("HOME", P("home").c_str(), 1);
  std::string folder;
  EXPECT_TRUE(GetHomeDir(folder));
  // Asking for the home folder also creates it: nothing made P("home") before this call.
  EXPECT_EQ(folder, P("home"));
  EXPECT_TRUE(fs::is_directory(P("home")));
  EXPECT_TRUE(GetAppDataDir(folder));
  std::string file = "f.txt";
  EXPECT_TRUE(GetAvailableAppDirFileName(file));
  EXPECT_EQ(file, P("home/f.txt"));
  unsetenv("HOME");
  EXPECT_FALSE(GetHomeDir(folder));
  // Later tests in this process share the environment. If HOME was not set at the start, it stays
  // unset.
  if (old) setenv("HOME", oldHome.c_str(), 1);
}

TEST_F(FileUtils, DirectoryExistsCreateMakesTheChainOrWarns) {
  // Records the message boxes, so the test can check that success shows none and failure warns
  // with the full path.
  TScopedRecordingDialogs dialogs;
  EXPECT_TRUE(DirectoryExistsCreate(P("x/y/z")));
  EXPECT_TRUE(fs::is_directory(P("x/y/z")));
  EXPECT_TRUE(DirectoryExistsCreate(P("x/y/z")));
  EXPECT_TRUE(DirectoryExistsCreate(P("trailing/slash/")));
  EXPECT_TRUE(dialogs.Shown().empty());

  Touch("blocker");
  EXPECT_FALSE(DirectoryExistsCreate(P("blocker/sub")));
  const auto shown = dialogs.Shown();
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back().Msg, "Unable to create directory: " + P("blocker/sub"));
  EXPECT_EQ(shown.back().DlgType, TMsgDlgType::mtWarning);
  EXPECT_TRUE(shown.back().Buttons.Contains(mbOK));
}

TEST_F(FileUtils, SwitchDirectoryUsesTheFolderPart) {
  // Kept for the last line, since the current directory belongs to the whole process and would
  // otherwise stay inside a folder that TearDown deletes.
  const fs::path old = fs::current_path();
  Touch("w/file.txt");
  // Blanks around the path are trimmed and the file name is dropped before the switch. A bare file
  // name has no folder part, so the call below returns false.
  EXPECT_TRUE(SwitchDirectory("  " + P("w/file.txt") + " "));
  EXPECT_EQ(fs::current_path(), fs::path(P("w")));
  EXPECT_FALSE(SwitchDirectory(P("missing/file.txt")));
  EXPECT_FALSE(SwitchDirectory("file.txt"));
  fs::current_path(old);
}

}  // namespace
}  // namespace zova
