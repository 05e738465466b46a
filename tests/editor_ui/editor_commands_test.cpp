/*
 * Runs the editor window's commands as a user would, by triggering its actions and then reading
 * the memo, the tabs, the status panels or the files on disk. Prompts are answered in advance
 * through Files, while hooks on the form replace the font and print dialogs. Because a disabled
 * QAction ignores trigger, tests refresh the enabled states with UpdateActionList or set them by
 * hand first.
 */
#include <Qsci/qsciprinter.h>

#include <QAction>
#include <QMenu>
#include <QProcess>
#include <QTabWidget>

#include "common/string_list.h"
#include "editor/format_sequence_text.h"
#include "editor/ui/text_search_dialog.h"
#include "editor_test_support.h"

namespace zova {
namespace {

using test::EditorTest;

TEST_F(EditorTest, GoToLineReadsTheAnswer) {
  // There is no newline after 10, so the text has exactly ten lines and the last one has index 9.
  const std::string path = Write(Dir, "ten.txt", "1\n2\n3\n4\n5\n6\n7\n8\n9\n10");
  OpenFileAndFocus(path, 1, 0);
  TEditorMemo* memo = EditorForm->GetActiveMemo();
  struct TCase {
    const char* Answer;
    bool Accept;
    int Line;  // 0-based caret line afterwards
    const char* Message;
  };
  // Answers count from 1 and are clamped to the text: 7 gives index 6, 0 and -3 give 0, and 99
  // gives 9. The rows share one memo, so their order matters: -3 leaves the caret at 0, and the
  // cancelled, blank and invalid answers after it must not move it.
  const TCase cases[] = {{"7", true, 6, ""},
                         {"0", true, 0, ""},
                         {"99", true, 9, ""},
                         {"-3", true, 0, ""},
                         {"4", false, 0, ""},
                         {"  ", true, 0, ""},
                         {"x7", true, 0, "Invalid value: x7"}};
  for (const TCase& c : cases) {
    Dialogs.Clear();
    Files.PushAnswer(c.Answer, c.Accept);
    EditorForm->GoToLineActionExecute();
    int line = -1, index = -1;
    memo->getCursorPosition(&line, &index);
    EXPECT_EQ(line, c.Line) << c.Answer;
    if (*c.Message) {
      ASSERT_EQ(Dialogs.Shown().size(), 1u);
      EXPECT_EQ(Dialogs.Shown()[0].Msg, c.Message);
    }
  }
  // Files is not cleared between rows, so the front entry is the prompt from the first one.
  const auto calls = Files.Calls();
  EXPECT_EQ(calls.front().Caption, "Go To Line");
  EXPECT_EQ(calls.front().Prompt, "Please enter a new line number");
}

TEST_F(EditorTest, SequenceCommandsReplaceTheSelection) {
  // This page only provides an active memo; its text is replaced before each case.
  const TStringList lines{"ACGT", "ACGT"};
  OpenStringList(&lines, "seq", false);
  TEditorMemo* memo = EditorForm->GetActiveMemo();
  struct TCase {
    QAction* Action;
    const char* Expected;
  };
  // The groups of three run on across the line break: after ACG and T, the next two letters AC
  // complete the second group. ACGT is its own reverse complement, so the last row checks that the
  // line break stays in place.
  const TCase cases[] = {{EditorForm->Spaces3Action, "ACG T\nAC GT\n"},
                         {EditorForm->MergeLinesAction, "ACGTACGT\n"},
                         {EditorForm->ReverseComplementAction, "ACGT\nACGT\n"}};
  for (const TCase& c : cases) {
    memo->LoadTextBytes("ACGT\nACGT\n");
    // The text has 10 bytes and the selection takes 9, so the final newline is left out of it.
    // That is why each expected text still ends in one.
    memo->SelectBytes(0, 9);
    EditorForm->UpdateActionList(true);
    ASSERT_TRUE(c.Action->isEnabled());
    c.Action->trigger();
    EXPECT_EQ(std::string(memo->TextView()), c.Expected) << c.Action->text().toStdString();
    // One undo step brings the text back.
    memo->undo();
    EXPECT_EQ(std::string(memo->TextView()), "ACGT\nACGT\n");
  }
  // An empty selection leaves these commands nothing to work on, so they must be disabled.
  memo->SelectBytes(0, 0);
  EditorForm->UpdateActionList(true);
  EXPECT_FALSE(EditorForm->ReverseComplementAction->isEnabled());
  EXPECT_FALSE(EditorForm->CopyAction->isEnabled());
}

TEST_F(EditorTest, EnablingFollowsTheActivePageAndTheTabMenu) {
  // False asks for the window without a page, so commands that need a page are off and the tab
  // area is hidden, while Open still works.
  FindTextEditorWindow(false);
  EditorForm->UpdateActionList(true);
  EXPECT_FALSE(EditorForm->SaveAsAction->isEnabled());
  EXPECT_FALSE(EditorForm->FindAction->isEnabled());
  EXPECT_TRUE(EditorForm->OpenAction->isEnabled());
  EXPECT_FALSE(EditorForm->PageControl1->isVisible());
  const std::string path = Write(Dir, "x.txt", "x\n");
  OpenFileAndFocus(path, 1, 0);
  EditorForm->UpdateActionList(true);
  EXPECT_TRUE(EditorForm->PageControl1->isVisible());
  EXPECT_FALSE(EditorForm->SaveAction->isEnabled());  // nothing changed yet
  EXPECT_TRUE(EditorForm->SaveAsAction->isEnabled());
  // Typing makes the page modified; the states are refreshed again before the actions, the status
  // panels and the star on the tab are read.
  EditorForm->GetActiveMemo()->insert(QStringLiteral("y"));
  EditorForm->UpdateActionList(true);
  EXPECT_TRUE(EditorForm->SaveAction->isEnabled());
  EXPECT_TRUE(EditorForm->UndoAction->isEnabled());
  EXPECT_EQ(EditorForm->StatusPanel2->text().toStdString(), "modified");
  EXPECT_EQ(EditorForm->StatusPanel3->text().toStdString(), "Insert");
  EXPECT_EQ(EditorForm->PageControl1->tabText(0).toStdString(), "*x.txt");
  // The line-number command hides the whole gutter of the page.
  EditorForm->ShowLineNumAction->trigger();
  EXPECT_FALSE(EditorForm->GetActiveMemo()->GutterVisible());
  EXPECT_EQ(EditorForm->GetActiveMemo()->marginWidth(TEditorMemo::MarginNumbers), 0);
}

TEST_F(EditorTest, ChangedLinesAreMarkedAndTurnGreenOnSave) {
  const std::string path = Write(Dir, "marks.txt", "a\nb\nc\n");
  OpenFileAndFocus(path, 2, 0);
  TEditorMemo* memo = EditorForm->GetActiveMemo();
  EXPECT_TRUE(memo->LinesWithMarker(TEditorMemo::MarkerModifiedLine).empty());
  memo->insert(QStringLiteral("B"));
  EXPECT_EQ(memo->LinesWithMarker(TEditorMemo::MarkerModifiedLine), std::vector<int>{1});
  EditorForm->SaveActionExecute();
  // Saving moves the line from one marker to the other, so it must never carry both.
  EXPECT_TRUE(memo->LinesWithMarker(TEditorMemo::MarkerModifiedLine).empty());
  EXPECT_EQ(memo->LinesWithMarker(TEditorMemo::MarkerSavedLine), std::vector<int>{1});
  EXPECT_EQ(Read(path), "a\nBb\nc\n");
}

TEST_F(EditorTest, DroppedFilesOpenInPages) {
  const std::string a = Write(Dir, "a.txt", "A\n"), b = Write(Dir, "b.txt", "B\n"), c = Write(Dir, "c.txt", "C\n");
  const QStringList files{QString::fromStdString(a), QString::fromStdString(b)};
  // On a page's memo: new pages, unmodified, listed as recent files.
  FindTextEditorWindow(true);
  EditorForm->Page(0)->OnFileDrop(files);
  // The window started with one blank page, which is kept; the two dropped files become pages 1
  // and 2.
  ASSERT_EQ(EditorForm->PageCount(), 3);
  EXPECT_EQ(EditorForm->Page(2)->FileName(), b);
  EXPECT_FALSE(EditorForm->Page(2)->GetNeedsSaved());
  EXPECT_TRUE(EditorForm->RecentFiles().HasFile(a));
  // On the window: pages made from the files' lines, shown modified.
  EditorForm->FormDropFiles({QString::fromStdString(c)});
  ASSERT_EQ(EditorForm->PageCount(), 4);
  EXPECT_EQ(EditorForm->Page(3)->FileName(), c);
  EXPECT_TRUE(EditorForm->Page(3)->GetNeedsSaved());
  // A page without a handler loads the files in turn, keeping the last.
  TInnerForm loose;
  loose.SynMemo1->LoadTextBytes("old");
  // Without a handler the form loads the files itself, each one replacing the text before it, so
  // old, A and B all give way to C.
  loose.OnFileDrop = nullptr;
  emit loose.SynMemo1->FilesDropped({QString::fromStdString(a), QString::fromStdString(b), QString::fromStdString(c)});
  EXPECT_EQ(std::string(loose.SynMemo1->TextView()), "C\n");
}

TEST_F(EditorTest, SetFontChangesOnlyTheActivePage) {
  const TStringList lines{"x"};
  OpenStringList(&lines, "one", false);
  OpenStringList(&lines, "two", false);
  // The hook takes the place of the font dialog: it edits the font passed in, and returning true
  // counts as pressing OK.
  EditorForm->ChooseFontHook = [](QFont& Font) {
    Font.setPointSize(17);
    return true;
  };
  // UpdateActionList was not called here, so the action is enabled by hand to make sure trigger
  // has an effect.
  EditorForm->SetFontAction->setEnabled(true);
  EditorForm->SetFontAction->trigger();
  // The page opened last is the active one, so page 1 changes and page 0 keeps its size.
  EXPECT_EQ(EditorForm->Page(1)->SynMemo1->font().pointSize(), 17);
  EXPECT_NE(EditorForm->Page(0)->SynMemo1->font().pointSize(), 17);
}

// Printing goes through Qt's printer; a PDF read back with pdftotext holds the page's text.
TEST_F(EditorTest, PrintsThePageToPdf) {
  TStringList lines;
  for (int i = 1; i <= 120; ++i) lines.Add("line " + std::to_string(i) + " ACGTACGTAC");
  OpenStringList(&lines, "print me", false);
  const std::string pdf = Dir / "page.pdf";
  // The hook runs in place of the print dialog, before anything is printed, so the output can
  // still be sent to a PDF file.
  EditorForm->PrintDialogHook = [&](QsciPrinter& Printer) {
    Printer.setOutputFormat(QPrinter::PdfFormat);
    Printer.setOutputFileName(QString::fromStdString(pdf));
    return true;
  };
  EditorForm->PrintAction->trigger();
  ASSERT_TRUE(std::filesystem::exists(pdf));
  QProcess pdftotext;
  // The dash as output name makes pdftotext write to standard output, where the test reads it.
  pdftotext.start(QStringLiteral("pdftotext"), {QString::fromStdString(pdf), QStringLiteral("-")});
  // Waiting also fails when the program could not be started, so a machine without the tool skips
  // the text checks. The PDF itself has already been checked to exist by then.
  if (!pdftotext.waitForFinished(20000) || pdftotext.exitStatus() != QProcess::NormalExit)
    GTEST_SKIP() << "pdftotext (poppler-utils) is not available";
  const std::string text = pdftotext.readAllStandardOutput().toStdString();
  EXPECT_NE(text.find("line 1 ACGTACGTAC"), std::string::npos);
  EXPECT_NE(text.find("line 120 ACGTACGTAC"), std::string::npos);
  EXPECT_NE(text.find("\f"), std::string::npos) << "120 lines take more than one page";
}

}  // namespace
}  // namespace zova

namespace zova {
namespace {

// The editor as a user sees it; pictures are kept when ZOVA_SCREENSHOT_DIR names a folder.
TEST_F(EditorTest, WindowOpensWholeOnTheScreen) {
  TStringList lines;
  lines.Add(">Homo_sapiens");
  for (int i = 0; i < 40; ++i) lines.Add("ACGTTGCAAGCTTGACCGTAGGCTAGCTAGGCTTAACGGATCCGATCG line " + std::to_string(i));
  OpenStringList(&lines, "woodmouse.fas", true);
  const std::string path = Write(Dir, "notes.txt", "first\nsecond\n");
  OpenFileAndFocus(path, 2, 0);
  EditorForm->GetActiveMemo()->insert(QStringLiteral("changed "));
  EditorForm->resize(900, 600);
  EditorForm->UpdateActionList(true);
  // Pending layout and paint events have to run before visibility is checked and the window is
  // grabbed.
  QApplication::processEvents();
  EXPECT_TRUE(EditorForm->PageControl1->isVisible());
  TTextSearchDialog* find = EditorForm->ShowSearchReplaceDialog(true);
  QApplication::processEvents();
  // Without the variable no picture is written, and the test still covers opening the window and
  // the replace dialog.
  if (const char* dir = std::getenv("ZOVA_SCREENSHOT_DIR")) {
    EditorForm->grab().save(QString::fromStdString(std::string(dir) + "/editor.png"));
    find->grab().save(QString::fromStdString(std::string(dir) + "/replace_dialog.png"));
  }
  find->close();
}

}  // namespace
}  // namespace zova
