/*
 * Checks the ini store from parsing to the text it writes back, over files and streams and in its
 * caching form. A plain store reads its source when built, answers lookups from memory and
 * rewrites the whole source on a write, unless updates are cached. The caching store holds its
 * changes back until it is destroyed. Many tests therefore compare both the value read back and
 * the bytes on disk. The fixture gives each test an empty folder of its own.
 */
#include "common/zova_ini_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/common_test_support.h"
#include "common/date_time.h"
#include "common/errors.h"
#include "scratch_dir.h"

namespace fs = std::filesystem;

namespace zova {
namespace {

using test::Lines;
using test::ReadFileText;

// A scratch folder per test, removed afterwards.
class IniFile : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The test name is part of the folder name, so tests that use the same default file name do
    // not meet.
    FDir = test::ScratchDir() / (std::string("zova_ini_") + info->name());
    // Clears what an interrupted run may have left behind; a folder that does not exist is no
    // error.
    fs::remove_all(FDir);
    fs::create_directories(FDir);
  }
  void TearDown() override { fs::remove_all(FDir); }

  // An existing file of that name is overwritten, so a test that needs two inputs at once must
  // pass a second name.
  std::string Write(const std::string& Text, const std::string& Name = "store.ini") {
    const std::string path = (FDir / Name).string();
    std::ofstream(path, std::ios::binary) << Text;
    return path;
  }
  std::string Path(const std::string& Name = "store.ini") const { return (FDir / Name).string(); }

  fs::path FDir;
};

TEST_F(IniFile, ParsesTrimmedSectionsKeysAndOddLines) {
  TZovaIniFile ini(Write("stray before any section\n"
                         "  [ Main ]  \n"
                         "  key   =   two words  \n"
                         "a=b=c\n"
                         "no equals here\n"
                         "\t\n"
                         "; a comment\n"),
                   false);
  EXPECT_EQ(ini.ReadString("Main", "key", "?"), "two words");
  // The first "=" splits the entry and later ones belong to the value.
  EXPECT_EQ(ini.ReadString("Main", "a", "?"), "b=c");
  TStringList raw;
  ini.ReadSectionRaw("Main", raw);
  // The raw list leaves out the blank line and the comment but keeps the entry without "=" as it
  // was written.
  EXPECT_EQ(Lines(raw), (std::vector<std::string>{"key=two words", "a=b=c", "no equals here"}));
  TStringList names;
  ini.ReadSections(names);
  EXPECT_EQ(Lines(names), std::vector<std::string>{"Main"});
  // The stray line is lost and the entry without "=" comes back with a leading "=".
  ini.UpdateFile();
  EXPECT_EQ(ReadFileText(Path()), "[Main]\nkey=two words\na=b=c\n=no equals here\n; a comment\n");
}

TEST_F(IniFile, LeadingCommentBlockIsKeptWithoutBlankLine) {
  const std::string path = Write("; first\n;second\n\n[A]\nx=1\n[B]\ny=2\n");
  TZovaIniFile ini(path, false);
  TStringList names;
  ini.ReadSections(names);
  EXPECT_EQ(Lines(names), (std::vector<std::string>{"A", "B"}));
  // A write puts out the whole store again, not just the changed line: the blank line below the
  // comment block goes, and one appears between the two sections, which had none.
  ini.WriteString("B", "z", "3");
  EXPECT_EQ(ReadFileText(path), "; first\n;second\n[A]\nx=1\n\n[B]\ny=2\nz=3\n");

  // The caching store's text has the blank line after the comment block too.
  TZovaMemIniFile mem(path, false);
  TStringList text{"kept"};
  // GetStrings appends, so the entry already in the list stays in front.
  mem.GetStrings(text);
  EXPECT_EQ(Lines(text),
            (std::vector<std::string>{"kept", "; first", ";second", "", "[A]", "x=1", "", "[B]", "y=2", "z=3"}));
}

TEST_F(IniFile, LookupsIgnoreCaseAndFindTheFirst) {
  const std::string path = Write("[Dup]\nKey=first\nkey=second\n[dup]\nother=x\n");
  TZovaIniFile ini(path, false);
  EXPECT_EQ(ini.ReadString("DUP", "KEY", "?"), "first");
  // The search ends at [Dup], the first name that matches, and does not go on to [dup], which
  // holds this key.
  EXPECT_FALSE(ini.ValueExists("Dup", "other"));
  TStringList names;
  ini.ReadSections(names);
  EXPECT_EQ(Lines(names), (std::vector<std::string>{"Dup", "dup"}));
  // A write finds its target as a read does: it lands in [Dup] on the first matching entry, whose
  // spelling "Key" is kept.
  ini.WriteString("dup", "KEY", "changed");
  EXPECT_EQ(ReadFileText(path), "[Dup]\nKey=changed\nkey=second\n\n[dup]\nother=x\n");
  ini.SetCaseSensitive(true);
  // With case now significant, "key" no longer matches "Key" and finds the second entry, and [dup]
  // can be reached.
  EXPECT_EQ(ini.ReadString("Dup", "key", "?"), "second");
  EXPECT_EQ(ini.ReadString("dup", "other", "?"), "x");
}

TEST_F(IniFile, QuotesAreStrippedOnlyByStoresOverFiles) {
  const std::string text = "[Q]\nsingle='a b'\ndouble=\"c\"\none=\"\nmixed='d\"\ntwice=''e''\n";
  TZovaIniFile file(Write(text), false);
  std::istringstream in(text);
  TZovaIniFile stream(in, false);
  // The caching store reads a file too but keeps the quotes, so its results are compared with the
  // stream column below.
  TZovaMemIniFile mem(Write(text, "mem.ini"), false);
  // At most one matching pair is taken off: ''e'' becomes 'e'. A single quote character and a pair
  // of different quotes stay as they are.
  const struct {
    const char* Ident;
    const char* FromFile;
    const char* FromStream;
  } cases[] = {
      {"single", "a b", "'a b'"}, {"double", "c", "\"c\""},  {"one", "\"", "\""},
      {"mixed", "'d\"", "'d\""},  {"twice", "'e'", "''e''"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(file.ReadString("Q", c.Ident, "?"), c.FromFile) << c.Ident;
    EXPECT_EQ(stream.ReadString("Q", c.Ident, "?"), c.FromStream) << c.Ident;
    EXPECT_EQ(mem.ReadString("Q", c.Ident, "?"), c.FromStream) << c.Ident;
  }
  TStringList values;
  file.ReadSectionValues("Q", values);
  EXPECT_EQ(values[0], "single=a b");
  TStringList section;
  file.ReadSection("Q", section);
  // ReadSection gives the entry as stored, quotes included, whereas ReadSectionValues above gives
  // the value without them.
  EXPECT_EQ(section[0], "single='a b'");
}

TEST_F(IniFile, TypedValuesReadBackOrFallBackToDefault) {
  const std::string path = Write(
      "[T]\nint=-42\nnotint=4x\nbool1=1\nbool10=10\nbooltrue=true\nempty=\n"
      "float=0.125\nbadfloat=1,5\n");
  TZovaIniFile ini(path, false);
  EXPECT_EQ(ini.ReadInteger("T", "int", 7), -42);
  // The whole text must be a number: "4x" is not read as 4 but gives the default.
  EXPECT_EQ(ini.ReadInteger("T", "notint", 7), 7);
  EXPECT_EQ(ini.ReadInteger("T", "missing", 7), 7);
  EXPECT_TRUE(ini.ReadBool("T", "bool1", false));
  // The first character decides: "10" is true because it begins with 1, and "true" is false
  // because it does not. An empty or missing value gives the default.
  EXPECT_TRUE(ini.ReadBool("T", "bool10", false));
  EXPECT_FALSE(ini.ReadBool("T", "booltrue", true));
  EXPECT_TRUE(ini.ReadBool("T", "empty", true));
  EXPECT_TRUE(ini.ReadBool("T", "missing", true));
  EXPECT_DOUBLE_EQ(ini.ReadFloat("T", "float", 9), 0.125);
  // A comma is not taken as the decimal point, so the default 9 comes back.
  EXPECT_DOUBLE_EQ(ini.ReadFloat("T", "badfloat", 9), 9);

  ini.WriteBool("W", "b", true);
  ini.WriteInteger("W", "i", 2147483647);
  ini.WriteFloat("W", "f", 1.0 / 3.0);
  // The value is a day number plus a fraction of a day. WriteDate keeps the day, WriteTime the
  // fraction and WriteDateTime both.
  const TDateTime when = EncodeDate(2024, 2, 29) + EncodeTime(13, 5, 9, 0);
  ini.WriteDate("W", "d", when);
  ini.WriteTime("W", "t", when);
  ini.WriteDateTime("W", "dt", when);
  // A second store over the same file makes the values come from the written text and not from the
  // first store's memory.
  TZovaIniFile back(path, false);
  EXPECT_EQ(back.ReadString("W", "b", ""), "1");
  EXPECT_EQ(back.ReadInteger("W", "i", 0), 2147483647);
  EXPECT_NEAR(back.ReadFloat("W", "f", 0), 1.0 / 3.0, 1e-14);
  EXPECT_DOUBLE_EQ(back.ReadDate("W", "d", 0), EncodeDate(2024, 2, 29));
  // The unit is a day, so 1e-9 is less than 0.0001 second, and a text that lost one second would
  // fail.
  EXPECT_NEAR(back.ReadTime("W", "t", 0), EncodeTime(13, 5, 9, 0), 1e-9);
  EXPECT_NEAR(back.ReadDateTime("W", "dt", 0), when, 1e-8);
  // A date-time read from a date alone is that day at midnight; a time is not a date.
  EXPECT_DOUBLE_EQ(back.ReadDateTime("W", "d", 0), EncodeDate(2024, 2, 29));
  EXPECT_DOUBLE_EQ(back.ReadDate("W", "t", -1), -1);
  EXPECT_DOUBLE_EQ(back.ReadDate("W", "b", -1), -1);
}

TEST_F(IniFile, BinaryValuesAreUpperCaseHex) {
  const std::string path = Path();
  TZovaIniFile ini(path, false);
  std::istringstream src(std::string("\x00\xAB", 2));
  src.get();  // the whole stream is written whatever its position
  ini.WriteBinaryStream("Bin", "v", src);
  EXPECT_EQ(ini.ReadString("Bin", "v", ""), "00AB");
  // Two digits make a byte, in either case: "0a" gives 0x0A, "G1" is not hex and gives 0x00, and
  // the single "f" left over is dropped. That makes 2 bytes.
  ini.WriteString("Bin", "odd", "0aG1f");
  std::ostringstream out;
  EXPECT_EQ(ini.ReadBinaryStream("Bin", "odd", out), 2);
  EXPECT_EQ(out.str(), std::string("\x0A\x00", 2));
  EXPECT_EQ(ini.ReadBinaryStream("Bin", "missing", out), 0);
}

TEST_F(IniFile, CommentsAreNeitherValuesNorSectionContent) {
  TZovaIniFile ini(Write("[OnlyComments]\n;one\n;two\n[S]\na=1\n;note\nb=2\n"), false);
  // A section that holds nothing but comments counts as not existing, although its heading is in
  // the file.
  EXPECT_FALSE(ini.SectionExists("OnlyComments"));
  EXPECT_TRUE(ini.SectionExists("s"));
  EXPECT_FALSE(ini.ValueExists("S", ";note"));
  EXPECT_FALSE(ini.SectionExists(""));
  TStringList section;
  ini.ReadSection("S", section);
  EXPECT_EQ(Lines(section), (std::vector<std::string>{"a=1", "b=2"}));
  TStringList values;
  ini.ReadSectionValues("S", values);
  // Unlike ReadSection, this lists the comment as well, with "=" added as if it were a key without
  // a value.
  EXPECT_EQ(Lines(values), (std::vector<std::string>{"a=1", ";note=", "b=2"}));
  values.Add("stale");
  // The list is emptied even if the section is missing, so no old entries can pass for its values.
  ini.ReadSectionValues("Missing", values);
  EXPECT_TRUE(values.IsEmpty());
}

TEST_F(IniFile, WritesRewriteTheFileUnlessCached) {
  const std::string path = Write("[S]\na=1\n");
  TZovaIniFile ini(path, false);
  // An ignored write still rewrites the file.
  std::ofstream(path, std::ios::binary) << "replaced outside";
  ini.WriteString("", "x", "y");
  ini.WriteString("S", "", "y");
  // The text put there from outside is lost: the store writes what it holds in memory and does not
  // read the file again first.
  EXPECT_EQ(ReadFileText(path), "[S]\na=1\n");
  // Values come back trimmed once written.
  ini.WriteString("S", "b", "  padded  ");
  // The write puts the value into the file with its blanks, while the copy in memory is trimmed.
  // The next rewrite therefore gives "b=padded", as the last check of the cached part shows.
  EXPECT_EQ(ini.ReadString("S", "b", ""), "padded");

  ini.SetCacheUpdates(true);
  ini.WriteString("S", "c", "3");
  ini.DeleteKey("S", "a");
  EXPECT_TRUE(ini.Dirty());
  EXPECT_EQ(ReadFileText(path), "[S]\na=1\nb=  padded  \n");
  // Turning caching off writes the pending changes at once and clears the dirty mark.
  ini.SetCacheUpdates(false);
  EXPECT_FALSE(ini.Dirty());
  EXPECT_EQ(ReadFileText(path), "[S]\nb=padded\nc=3\n");

  // Missing section or key: nothing happens, not even a write.
  std::ofstream(path, std::ios::binary) << "untouched";
  ini.EraseSection("Missing");
  ini.DeleteKey("S", "missing");
  ini.DeleteKey("Missing", "b");
  EXPECT_EQ(ReadFileText(path), "untouched");
  ini.EraseSection("s");
  EXPECT_EQ(ReadFileText(path), "");
}

TEST_F(IniFile, CachingStoreWritesAtDestruction) {
  const std::string path = Path();
  {
    // The inner block ends the life of the store, and its destructor is what writes the file.
    TZovaMemIniFile mem(path, false);
    mem.WriteString("S", "k", "v");
    EXPECT_FALSE(fs::exists(path));
  }
  EXPECT_EQ(ReadFileText(path), "[S]\nk=v\n");
  // A final write that fails is swallowed.
  const std::string unwritable = (FDir / "no_such_folder" / "x.ini").string();
  // The write fails in the destructor at the closing bracket, where an escaping exception would
  // normally end the program. The change is lost without a message.
  EXPECT_NO_THROW({
    TZovaMemIniFile mem(unwritable, false);
    mem.WriteString("S", "k", "v");
  });
}

TEST_F(IniFile, FailedWriteRaisesAndKeepsTheChange) {
  const std::string path = (FDir / "no_such_folder" / "x.ini").string();
  TZovaIniFile ini(path, false);
  EXPECT_THROW(ini.WriteString("S", "k", "v"), EFileError);
  // The change is made in memory before the file is written, so it is still there after the error.
  EXPECT_EQ(ini.ReadString("S", "k", ""), "v");
  ini.SetCacheUpdates(true);
  ini.WriteString("S", "k2", "v2");
  EXPECT_THROW(ini.UpdateFile(), EFileError);
  // After a failed write the store stays dirty, and caching stays on if turning it off was what
  // failed. Pending changes are thus not forgotten, and the write can be tried again.
  EXPECT_TRUE(ini.Dirty());
  EXPECT_THROW(ini.SetCacheUpdates(false), EFileError);
  EXPECT_TRUE(ini.CacheUpdates());
}

TEST_F(IniFile, EscapedLineFeedsJoinChains) {
  // In this literal three backslashes and an n stand for one backslash and a line feed. The
  // backslash after "x" has two blanks behind it, so it does not end its line and joins nothing.
  const std::string text = "[S]\nlong=one \\\ntwo \\\nthree\nplain=x\\  \nnext=y\n";
  std::istringstream joined(text);
  TZovaIniFile ini(joined, true);
  // Backslash and line feed both go and the next line follows directly, so the blanks before the
  // backslashes are what separates the words.
  EXPECT_EQ(ini.ReadString("S", "long", ""), "one two three");
  EXPECT_EQ(ini.ReadString("S", "plain", ""), "x\\");
  EXPECT_EQ(ini.ReadString("S", "next", ""), "y");
  std::istringstream kept(text);
  TZovaIniFile off(kept, false);
  EXPECT_EQ(off.ReadString("S", "long", ""), "one \\");
}

TEST_F(IniFile, StreamStoreReadsFromPositionAndWritesBack) {
  std::stringstream io;
  // The text mixes three line ends, CR LF, CR alone and LF alone, and each must end a line.
  io << "ignored line\n[S]\r\na=1\r[T]\nb=2";
  // "ignored line" and its line feed are 13 characters, so reading starts at [S].
  io.seekg(13);
  TZovaIniFile ini(io, false);
  EXPECT_TRUE(ini.FileName().empty());
  EXPECT_EQ(ini.ReadString("S", "a", ""), "1");
  EXPECT_EQ(ini.ReadString("T", "b", ""), "2");

  std::stringstream out;
  TZovaIniFile writer(out, false);
  writer.WriteString("New", "k", "v");
  EXPECT_EQ(out.str(), "[New]\nk=v\n");
  // A read-only stream is simply not written.
  std::istringstream ro("[R]\nx=1\n");
  TZovaIniFile reader(ro, false);
  EXPECT_NO_THROW(reader.WriteString("R", "x", "2"));
  EXPECT_EQ(reader.ReadString("R", "x", ""), "2");
}

TEST_F(IniFile, MissingFileIsEmptyUntilWritten) {
  const std::string path = Path("new.ini");
  TZovaIniFile ini(path, false);
  // The old entry shows that the list is emptied even when there are no sections to put in it.
  TStringList names{"stale"};
  ini.ReadSections(names);
  EXPECT_TRUE(names.IsEmpty());
  ini.WriteString("A", "b", "c");
  EXPECT_EQ(ReadFileText(path), "[A]\nb=c\n");
}

TEST_F(IniFile, MemStoreClearSetStringsAndRename) {
  TZovaMemIniFile mem(Path(), false);
  mem.SetStrings(TStringList{"[A]", "x=1"});
  EXPECT_EQ(mem.ReadString("A", "x", ""), "1");
  mem.Clear();
  EXPECT_FALSE(mem.SectionExists("A"));
  const std::string other = Write("[B]\ny=2\n", "other.ini");
  // With true the new file is read at once, so [B] can be found. A missing file then raises an
  // error, while building a store over a missing file just gives an empty one.
  mem.Rename(other, true);
  EXPECT_EQ(mem.FileName(), other);
  EXPECT_EQ(mem.ReadString("B", "y", ""), "2");
  EXPECT_THROW(mem.Rename(Path("absent.ini"), true), EFileError);
}

TEST_F(IniFile, EmptyAndMaybeDeleteSection) {
  TZovaIniFile ini(Write("[C]\n;only\n[D]\nk=v\n"), false);
  // [D] has an entry and stays; [C], with nothing but a comment, is removed.
  ini.MaybeDeleteSection(ini.Sections().SectionByName("D", false));
  ini.MaybeDeleteSection(ini.Sections().SectionByName("C", false));
  TStringList names;
  ini.ReadSections(names);
  EXPECT_EQ(Lines(names), std::vector<std::string>{"D"});
  // An index outside the list, above or below, gives null and no exception, so a caller must test
  // the result.
  EXPECT_EQ(ini.Sections().GetItem(5), nullptr);
  EXPECT_EQ(ini.Sections().GetItem(-1), nullptr);
}

TEST(IniHelpers, CommentAndBoolCharacters) {
  EXPECT_TRUE(IsIniComment(";x"));
  EXPECT_FALSE(IsIniComment(""));
  // The very first character decides, so a line with leading blanks must be trimmed before it is
  // tested.
  EXPECT_FALSE(IsIniComment(" ;x"));
  EXPECT_TRUE(IniCharToBool('1'));
  EXPECT_FALSE(IniCharToBool('T'));
  EXPECT_EQ(IniBoolToChar(false), '0');
}

}  // namespace
}  // namespace zova
