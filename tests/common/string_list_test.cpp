/*
 * Pins down how TStringList edits, sorts, splits, joins, stores and loads its lines. The sorted
 * flag, the case rule and the duplicates rule act together: they decide where Add puts a line and
 * whether it is taken at all. A line can also carry an object, either owned by the list or merely
 * linked, and Counted makes ownership visible through a static count that its tests reset first.
 * The file tests check that a failed load or save leaves the earlier content in place.
 */
#include "common/string_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "common/common_test_support.h"
#include "common/errors.h"
#include "file_size_limit.h"
#include "scratch_dir.h"

namespace zova {
namespace {

using test::Lines;

using V = std::vector<std::string>;

TEST(StringList, AddInsertDeleteMoveExchange) {
  TStringList l{"a", "b", "c", "d"};
  l.Insert(1, "x");
  EXPECT_EQ(Lines(l), (V{"a", "x", "b", "c", "d"}));
  // The target is the position after the line has been taken out: without "x" four lines remain,
  // so 4 puts it at the end.
  l.Move(1, 4);
  EXPECT_EQ(Lines(l), (V{"a", "b", "c", "d", "x"}));
  l.Move(3, 0);
  EXPECT_EQ(Lines(l), (V{"d", "a", "b", "c", "x"}));
  l.Exchange(0, 4);
  EXPECT_EQ(Lines(l), (V{"x", "a", "b", "c", "d"}));
  l.Delete(0);
  l.Put(0, "A");
  EXPECT_EQ(Lines(l), (V{"A", "b", "c", "d"}));
  EXPECT_THROW(l.Get(4), EZovaError);
  EXPECT_THROW(l.Delete(-1), EZovaError);
  EXPECT_THROW(l.Insert(6, "z"), EZovaError);
  l.Insert(4, "e");  // at the end is allowed
  EXPECT_EQ(l[4], "e");
  std::string joined;
  for (const std::string& s : l) joined += s;
  EXPECT_EQ(joined, "Abcde");
}

TEST(StringList, IndexOfIgnoresCaseOfAtoZOnlyByDefault) {
  TStringList l{"Alpha", "beta", "\xC9t\xE9"};
  EXPECT_EQ(l.IndexOf("ALPHA"), 0);
  EXPECT_EQ(l.IndexOf("Beta"), 1);
  EXPECT_EQ(l.IndexOf("\xE9t\xE9"), -1);  // bytes above 127 are not folded
  EXPECT_EQ(l.IndexOf("gamma"), -1);
  l.SetCaseSensitive(true);
  EXPECT_EQ(l.IndexOf("ALPHA"), -1);
  EXPECT_EQ(l.IndexOf("Alpha"), 0);
}

TEST(StringList, SortedListsObeyDuplicatesRule) {
  TStringList l;
  l.SetSorted(true);
  EXPECT_EQ(l.Add("pear"), 0);
  // Add returns the position the line took in sorted order, not the last one: "apple" goes ahead
  // of "pear" and gets 0.
  EXPECT_EQ(l.Add("apple"), 0);
  EXPECT_EQ(l.Add("Orange"), 1);
  EXPECT_EQ(Lines(l), (V{"apple", "Orange", "pear"}));
  // dupIgnore (default): the existing index comes back and nothing is added.
  EXPECT_EQ(l.Add("PEAR"), 2);
  EXPECT_EQ(l.Count(), 3);
  l.SetDuplicates(dupError);
  EXPECT_THROW(l.Add("apple"), EZovaError);
  EXPECT_EQ(l.Count(), 3);
  l.SetDuplicates(dupAccept);
  l.Add("apple");
  EXPECT_EQ(Lines(l), (V{"apple", "apple", "Orange", "pear"}));
  int32_t index = -1;
  EXPECT_TRUE(l.Find("ORANGE", index));
  EXPECT_EQ(index, 2);
  EXPECT_FALSE(l.Find("banana", index));
  // A failed Find still sets index, to the place where the text would go: after the two "apple"
  // lines and before "Orange".
  EXPECT_EQ(index, 2);
  // A sorted list refuses edits at a position chosen by the caller, since they could break its
  // order.
  EXPECT_THROW(l.Insert(0, "z"), EZovaError);
  EXPECT_THROW(l.Put(0, "z"), EZovaError);
  // Case-sensitive order is byte order.
  l.SetCaseSensitive(true);
  // Changing the case rule sorts the existing lines again: "O" (79) now comes before "a" (97).
  EXPECT_EQ(Lines(l), (V{"Orange", "apple", "apple", "pear"}));
}

TEST(StringList, SettingSortedSortsExistingLines) {
  TStringList l{"c", "a", "b", "a"};
  l.SetSorted(true);
  // The duplicates rule applies to lines being added, not to those already there, so both "a"
  // lines survive although dupIgnore is the default.
  EXPECT_EQ(Lines(l), (V{"a", "a", "b", "c"}));
  EXPECT_EQ(l.IndexOf("b"), 2);
}

TEST(StringList, CustomSortSeesUnchangedListAndClearsSorted) {
  TStringList l{"b=2", "a=3", "c=1"};
  l.SetSorted(true);
  // The comparer gets two positions and reads the lines through them, so no line may move until
  // the whole order is known. Values 1, 2, 3 give c, b, a.
  l.CustomSort([](const TStringList& list, int32_t i, int32_t j) {
    return list.ValueFromIndex(i).compare(list.ValueFromIndex(j));
  });
  // The new order is not alphabetical, so the sorted flag has to go.
  EXPECT_FALSE(l.Sorted());
  EXPECT_EQ(Lines(l), (V{"c=1", "b=2", "a=3"}));
}

TEST(StringList, NameValueAccess) {
  TStringList l{"Name=Value", "key=a=b", "plain", "=empty"};
  // The first "=" splits a line, so a value may contain more of them. An empty name is ambiguous:
  // "plain" has no separator, while "=empty" has one with nothing before it.
  EXPECT_EQ(l.Names(0), "Name");
  EXPECT_EQ(l.Names(1), "key");
  EXPECT_EQ(l.Names(2), "");
  EXPECT_EQ(l.Names(3), "");
  EXPECT_EQ(l.ValueFromIndex(1), "a=b");
  EXPECT_EQ(l.ValueFromIndex(2), "");  // a line without "=" has no value
  EXPECT_EQ(l.Values("NAME"), "Value");
  EXPECT_EQ(l.Values("missing"), "");
  EXPECT_EQ(l.IndexOfName("KEY"), 1);
  EXPECT_EQ(l.IndexOfName("plain"), -1);
  l.SetValue("key", "c");
  EXPECT_EQ(l[1], "key=c");
  // An unknown name is appended as a new line, here the fifth.
  l.SetValue("new", "n");
  EXPECT_EQ(l[4], "new=n");
  l.SetValue("Name", "");  // empty value deletes the line
  EXPECT_EQ(l.IndexOfName("Name"), -1);
  EXPECT_EQ(l.Count(), 4);
  l.SetValueFromIndex(0, "d");
  EXPECT_EQ(l[0], "key=d");
  l.AddPair("p", "q");
  EXPECT_EQ(l.Values("p"), "q");
  l.SetNameValueSeparator(':');
  l.Add("x:y");
  EXPECT_EQ(l.Values("x"), "y");
}

TEST(StringList, TextJoinsWithLineBreakAndSplitsAnyLineEnd) {
  TStringList l{"a", "", "b"};
  EXPECT_EQ(l.Text(), "a\n\nb\n");
  l.SetText("one\r\ntwo\rthree\nfour");
  EXPECT_EQ(Lines(l), (V{"one", "two", "three", "four"}));
  // A line break closes a line and does not open another, so "x\n" is one line. This matches
  // Text(), which writes a break after the last line too.
  l.SetText("x\n");
  EXPECT_EQ(Lines(l), (V{"x"}));
  l.SetText("\n\n");
  EXPECT_EQ(Lines(l), (V{"", ""}));
  l.SetText("");
  EXPECT_EQ(l.Count(), 0);
}

TEST(StringList, CommaTextQuotesWhatNeedsIt) {
  struct Case {
    V items;
    std::string text;
  };
  // Each row is checked in both directions. Blanks, commas, quotes and tabs force quoting, and
  // inner quotes are doubled. A single empty line is written as a pair of quotes, because an empty
  // text already means a list without lines.
  const Case cases[] = {
      {{"a", "b", "c"}, "a,b,c"},
      {{"a b", "c"}, "\"a b\",c"},
      {{"say \"hi\"", "x,y"}, "\"say \"\"hi\"\"\",\"x,y\""},
      {{"a", "", "c"}, "a,,c"},
      {{""}, "\"\""},
      {{}, ""},
      {{"tab\there"}, "\"tab\there\""},
  };
  for (const auto& c : cases) {
    TStringList l(c.items);
    EXPECT_EQ(l.CommaText(), c.text);
    TStringList back;
    back.SetCommaText(c.text);
    EXPECT_EQ(Lines(back), c.items) << c.text;
  }
}

TEST(StringList, SetCommaTextParsesLooseInput) {
  TStringList l;
  // Without the strict setting a blank separates as well, so "a b" gives two lines, while blanks
  // around a comma add none. The closing comma yields a last, empty line.
  l.SetCommaText("  a b , \"c, d\" ,e,");
  EXPECT_EQ(Lines(l), (V{"a", "b", "c, d", "e", ""}));
  l.SetCommaText("\"unclosed, rest");
  EXPECT_EQ(Lines(l), (V{"unclosed, rest"}));
  // A zero character (a damaged file) ends the text instead of stalling the split.
  l.SetCommaText(std::string("a,b\0c,d", 7));
  EXPECT_EQ(Lines(l), (V{"a", "b"}));
  l.SetCommaText(std::string("\0x", 2));
  EXPECT_EQ(Lines(l), V{});
}

TEST(StringList, DelimitedTextWithStrictTabDelimiter) {
  TStringList l;
  l.SetDelimiter('\t');
  // In strict mode only the tab separates: blanks belong to the lines, as in " d", and "a b" is
  // written back without quotes.
  l.SetStrictDelimiter(true);
  l.SetDelimitedText("a b\tc\t\t d");
  EXPECT_EQ(Lines(l), (V{"a b", "c", "", " d"}));
  EXPECT_EQ(l.DelimitedText(), "a b\tc\t\t d");
}

// Alive goes up in the constructor and down in the destructor. The implicit copy constructor would
// not count, so create instances with make_unique and never copy them.
struct Counted {
  static int Alive;
  int Value;
  explicit Counted(int v) : Value(v) { ++Alive; }
  ~Counted() { --Alive; }
};
int Counted::Alive = 0;

TEST(StringList, OwnedObjectsAreFreedWithTheirLine) {
  Counted::Alive = 0;
  {
    TStringList l;
    l.AddObject("one", std::make_unique<Counted>(1));
    l.AddObject("two", std::make_unique<Counted>(2));
    l.InsertObject(0, "zero", std::make_unique<Counted>(0));
    EXPECT_EQ(Counted::Alive, 3);
    EXPECT_EQ(l.Objects<Counted>(0)->Value, 0);
    EXPECT_TRUE(l.OwnsObject(1));
    l.Delete(0);
    EXPECT_EQ(Counted::Alive, 2);
    l.Move(1, 0);
    EXPECT_EQ(l.Objects<Counted>(0)->Value, 2);
    // Extracting hands the object to the caller: the line stays with a null object, and Alive
    // stays at 2 because taken now keeps it.
    std::unique_ptr<Counted> taken = l.ExtractObject<Counted>(0);
    EXPECT_EQ(taken->Value, 2);
    EXPECT_EQ(l.ObjectPtr(0), nullptr);
    EXPECT_EQ(Counted::Alive, 2);
    // Replacing an owned object frees the old one.
    l.SetObject(1, std::make_unique<Counted>(5));
    // The two left are the 2 held by taken and the new 5; the replaced object 1 is gone.
    EXPECT_EQ(Counted::Alive, 2);
    // A copy only links to the objects.
    TStringList copy(l);
    EXPECT_FALSE(copy.OwnsObject(1));
    EXPECT_EQ(copy.Objects<Counted>(1), l.Objects<Counted>(1));
    copy.Clear();
    EXPECT_EQ(Counted::Alive, 2);
  }
  EXPECT_EQ(Counted::Alive, 0);
}

TEST(StringList, SortedDuplicateIgnoredFreesHandedOverObject) {
  Counted::Alive = 0;
  TStringList l;
  l.SetSorted(true);
  l.AddObject("a", std::make_unique<Counted>(1));
  // The call takes ownership even when the line is ignored, so it must free object 2 itself;
  // otherwise Alive would be 2. The returned 0 is the existing line, still with object 1.
  EXPECT_EQ(l.AddObject("A", std::make_unique<Counted>(2)), 0);
  EXPECT_EQ(Counted::Alive, 1);
  EXPECT_EQ(l.Objects<Counted>(0)->Value, 1);
}

TEST(StringList, LinksAreNotOwnedAndTypesAreChecked) {
  int x = 7;
  TStringList l;
  l.AddObject("x", &x);
  l.Add("none");
  EXPECT_FALSE(l.OwnsObject(0));
  EXPECT_EQ(*l.Objects<int>(0), 7);
  EXPECT_EQ(l.Objects<int>(1), nullptr);
  EXPECT_EQ(l.IndexOfObject(&x), 0);
  // The requested type must be the one the object was stored with; a line without an object gives
  // null instead.
  EXPECT_THROW(l.Objects<double>(0), EZovaError);
  EXPECT_THROW(l.ExtractObject<int>(0), EZovaError);  // a link cannot be handed over
}

TEST(StringList, FileRoundTripAndMissingFileKeepsContent) {
  const auto path = test::ScratchDir() / "zova_string_list_test.txt";
  TStringList l{"first", "", "last line"};
  l.SaveToFile(path.string());
  TStringList back;
  back.LoadFromFile(path.string());
  EXPECT_EQ(Lines(back), Lines(l));
  {
    // The block closes the stream, so that all bytes are in the file before it is loaded.
    std::ofstream out(path, std::ios::binary);
    out << "\xEF\xBB\xBFwith bom\r\nnext";
  }
  back.LoadFromFile(path.string());
  EXPECT_EQ(Lines(back), (V{"with bom", "next"}));
  std::filesystem::remove(path);
  EXPECT_THROW(back.LoadFromFile(path.string()), EFileError);
  EXPECT_EQ(Lines(back), (V{"with bom", "next"}));
  EXPECT_THROW(l.SaveToFile("/nonexistent-dir/x.txt"), EFileError);
}

TEST(StringList, SavingOnAFullDiskKeepsTheOldFileAndSaysWhy) {
  test::TTempDir dir;
  const std::string file = dir / "list.txt";
  TStringList{"kept"}.SaveToFile(file);
  TStringList big;
  // 5000 lines of 100 characters are at least 500,000 bytes, far beyond the limit of 4096.
  for (int i = 0; i < 5000; ++i) big.Add(std::string(100, 'x'));
  try {
    // The limit is a local of the try block, so it is destroyed before the catch body and the
    // later load run.
    test::TFileSizeLimit disk(4096);
    big.SaveToFile(file);
    ADD_FAILURE() << "a save past the disk's end passed";
  } catch (const EFileError& e) {
    EXPECT_NE(std::string(e.what()).find("\"" + file + "\": File too large"), std::string::npos) << e.what();
  }
  TStringList back;
  back.LoadFromFile(file);
  EXPECT_EQ(Lines(back), V{"kept"});
  // The failed save must not leave a partial file next to the old one.
  EXPECT_EQ(dir.Entries(), V{"list.txt"});
}

TEST(StringList, AssignAndAddStringsToSelf) {
  TStringList a{"x", "y"};
  // Only the two lines present at the start are appended, although the source grows during the
  // call.
  a.AddStrings(a);
  EXPECT_EQ(Lines(a), (V{"x", "y", "x", "y"}));
  TStringList b;
  b.SetSorted(true);
  b.Assign(a);
  EXPECT_EQ(Lines(b), (V{"x", "y"}));  // dupIgnore drops the repeats
  b.SetDuplicates(dupAccept);
  b.Assign(a);
  EXPECT_EQ(Lines(b), (V{"x", "x", "y", "y"}));
  EXPECT_TRUE(TStringList({"p"}).Equals(TStringList({"p"})));
  // Equals respects case, unlike IndexOf with its default setting.
  EXPECT_FALSE(TStringList({"p"}).Equals(TStringList({"P"})));
}

}  // namespace
}  // namespace zova
