/*
 * Checks the editor's rules as plain functions, without opening a window. Facts about the current
 * page go in and the set of enabled commands comes out; typed answers, file names and counts
 * become lines, captions and messages. Only the file test touches the disk, in a temporary folder,
 * and the update throttle is given its times by the test, so nothing has to sleep.
 */
#include "editor/editor_rules.h"

#include <gtest/gtest.h>

#include <fstream>

#include "common/errors.h"
#include "common/string_list.h"
#include "scratch_dir.h"

namespace zova {
namespace {

TEST(EditorRules, EnablingFollowsThePage) {
  const TEditorEnabling none = EditorEnabling({});
  EXPECT_FALSE(none.PageControlVisible);
  // Joined with ||, the expectation holds only if all the listed flags are off; the && form below
  // needs all of them on.
  EXPECT_FALSE(none.SaveAs || none.Print || none.Find || none.SetFont || none.CloseButton || none.SelectAll);

  TEditorPageFacts facts;
  facts.HasPage = true;
  TEditorEnabling e = EditorEnabling(facts);
  EXPECT_TRUE(e.SaveAs && e.Print && e.CloseFile && e.Find && e.Replace && e.GoToLine && e.SelectAll);
  // Save waits for a change; the selection commands for a selection.
  EXPECT_FALSE(e.Save || e.Copy || e.Cut || e.Delete || e.FormatSequence || e.ReverseComplement);
  // Only undo is reported as possible, so Redo and Paste are still expected off below. The hidden
  // gutter clears the line number check mark.
  facts.Modified = facts.HasSelection = facts.CanUndo = true;
  facts.GutterVisible = false;
  e = EditorEnabling(facts);
  EXPECT_TRUE(e.Save && e.Copy && e.Cut && e.Delete && e.FormatSequence && e.ReverseComplement && e.Undo);
  EXPECT_FALSE(e.Redo || e.Paste || e.ShowLineNumbersChecked);
  EXPECT_FALSE(TabMenuCloseManyEnabled(1));
  EXPECT_TRUE(TabMenuCloseManyEnabled(2));
}

TEST(EditorRules, UpdatesAtMostTwiceASecond) {
  using namespace std::chrono;
  const auto t0 = TActionUpdateThrottle::TClock::time_point{} + hours(1);
  TActionUpdateThrottle throttle(t0);
  EXPECT_FALSE(throttle.ShouldRun(t0 + milliseconds(499)));
  EXPECT_TRUE(throttle.ShouldRun(t0 + milliseconds(500)));
  // 900 is only 400 ms after the run at 500. The refused call must not restart the interval, or
  // 1000 would be refused as well.
  EXPECT_FALSE(throttle.ShouldRun(t0 + milliseconds(900)));
  EXPECT_TRUE(throttle.ShouldRun(t0 + milliseconds(1000)));
}

TEST(EditorRules, NamesAndAnswers) {
  // The leading asterisk marks a changed page and is no part of the name. The extension is added
  // only where there is none.
  EXPECT_EQ(SuggestedSaveName("*Untitled"), "Untitled.txt");
  EXPECT_EQ(SuggestedSaveName("Newick Export.nwk"), "Newick Export.nwk");
  EXPECT_EQ(StringListTitle("*Model Selection Data"), "Model Selection Data");
  // Only a leading asterisk is dropped.
  EXPECT_EQ(StringListTitle("Data*"), "Data*");
  EXPECT_EQ(StringListTitle(""), "");
  EXPECT_EQ(TabCaption("a.txt", true), "*a.txt");

  struct TCase {
    const char* Answer;
    TGoToLineAnswer::TKind Kind;
    int32_t Line;
  };
  using K = TGoToLineAnswer::TKind;
  // The text has 10 lines. Blanks around a number are ignored, and numbers out of range are
  // clamped: -4 gives 1 and 99 gives 10. 99999999999 does not fit in 32 bits, yet it counts as a
  // number too large and not as invalid.
  const TCase cases[] = {{"", K::Nothing, 0},         {"  ", K::Nothing, 0},  {"5", K::Line, 5},
                         {" 7 ", K::Line, 7},         {"0", K::Line, 1},      {"-4", K::Line, 1},
                         {"99", K::Line, 10},         {"abc", K::Invalid, 0}, {"2.5", K::Invalid, 0},
                         {"99999999999", K::Line, 10}};
  for (const TCase& c : cases) {
    const TGoToLineAnswer a = ParseGoToLine(c.Answer, 10);
    EXPECT_EQ(a.Kind, c.Kind) << c.Answer;
    if (c.Kind == K::Line) {
      EXPECT_EQ(a.Line, c.Line) << c.Answer;
    }
  }
  EXPECT_EQ(ParseGoToLine("abc", 10).Message, "Invalid value: abc");
  EXPECT_EQ(ClampCaretLine(2147483647, 12), 12);
  EXPECT_EQ(ClampCaretLine(0, 12), 1);
  EXPECT_EQ(ClampCaretLine(5, 0), 1);
}

TEST(EditorRules, TextFilesKeepTheirBytesAndBadFilesSayWhy) {
  test::TTempDir dir;
  const std::string text = "line 1\r\nline 2\nno break";
  const std::string path = dir / "a.txt";
  WriteEditorTextFile(path, text);
  EXPECT_EQ(ReadEditorTextFile(path), text);
  TStringList lines;
  SplitEditorLines(text, lines);
  EXPECT_EQ(lines.ToVector(), (std::vector<std::string>{"line 1", "line 2", "no break"}));
  // Joining ends every line with a bare line feed, so the CR LF and the missing final break
  // survive only in the unsplit text.
  EXPECT_EQ(JoinEditorLines(lines), "line 1\nline 2\nno break\n");
  // A UTF-8 byte-order mark is not shown as part of the first line.
  WriteEditorTextFile(path, "\xEF\xBB\xBF" + text);
  EXPECT_EQ(ReadEditorTextFile(path), text);

  const std::string binary = dir / "b.bin";
  // The explicit length keeps the zero byte and what follows it; the literal alone would end after
  // AB.
  std::ofstream(binary, std::ios::binary) << std::string("AB\0CD", 5);
  try {
    ReadEditorTextFile(binary);
    FAIL() << "binary data read as text";
  } catch (const EFileError& e) {
    EXPECT_NE(std::string(e.what()).find("binary data"), std::string::npos) << e.what();
  }
  EXPECT_THROW(ReadEditorTextFile(dir / "missing.txt"), EFileError);
  EXPECT_THROW(ReadEditorTextFile(dir.Path().string()), EFileError);
  EXPECT_THROW(WriteEditorTextFile("", "x"), EFileError);
  // Writing does not create missing folders.
  EXPECT_THROW(WriteEditorTextFile(dir / "no/such/folder.txt", "x"), EFileError);
}

TEST(EditorRules, DeveloperConsoleLines) {
  // The count is right-aligned in eight characters, thousands comma included: two blanks and
  // 12,345.
  EXPECT_EQ(DevConsoleLine(0, "start", true), "       0 start");
  EXPECT_EQ(DevConsoleLine(12345, "x", true), "  12,345 x");
  EXPECT_EQ(DevConsoleLine(3, "x", false), "x");
  // A lone line break passes without a number even when numbering is on.
  EXPECT_EQ(DevConsoleLine(3, "\n", true), "\n");
}

TEST(EditorRules, ConversionMessages) {
  // Zero means that no line is known, which selects the general message.
  EXPECT_EQ(ConversionFailedMessage(0), "Sorry.  The file conversion failed!");
  EXPECT_EQ(ConversionFailedMessage(7), "Error: Conversion failed at line (7)");
  EXPECT_EQ(SaveChangesQuestion("a.txt"), "Save changes to 'a.txt'?");
}

}  // namespace
}  // namespace zova
