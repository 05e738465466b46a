#include <sys/stat.h>

#include <QAction>
#include <QTabWidget>
#include <filesystem>
#include <functional>

#include "common/errors.h"
#include "common/string_list.h"
#include "editor_test_support.h"

namespace zova {
namespace {

using test::EditorTest;

TEST_F(EditorTest, StringListsOpenInNewPagesFoundByTitle) {
  EXPECT_FALSE(StringListIsOpen("Model Selection Data"));  // makes an empty window
  ASSERT_TRUE(EditorForm);
  EXPECT_EQ(EditorForm->PageCount(), 0);
  EXPECT_EQ(EditorForm->windowTitle().toStdString(), "Z12: Text File Editor and Format Converter");
  const TStringList lines{"first", "second"};
  OpenStringList(&lines, "*Model Selection Data", false);
  OpenStringList(&lines, "*Model Selection Data", false);
  ASSERT_EQ(EditorForm->PageCount(), 2);
  // String-list pages start modified; the mark plays no part in look-ups.
  EXPECT_EQ(EditorForm->PageControl1->tabText(0).toStdString(), "*Model Selection Data");
  EXPECT_EQ(EditorForm->Page(0)->Title(), "Model Selection Data");
  EXPECT_TRUE(StringListIsOpen(" Model Selection Data "));
  EXPECT_EQ(EditorForm->Page(1)->GetLines()->ToVector(), lines.ToVector());
  // Closing one asks about it (it is modified) and closes only the first.
  Dialogs.PushReply(mrNo);
  EXPECT_TRUE(CloseStringListTab("Model Selection Data"));
  EXPECT_EQ(Messages(Dialogs), std::vector<std::string>{"Save changes to 'Model Selection Data'?"});
  EXPECT_EQ(EditorForm->PageCount(), 1);
  EXPECT_THROW(OpenStringList(nullptr, "x", false), EZovaError);
}

TEST_F(EditorTest, OpenFileAndFocusPlacesTheCaretOnTheLine) {
  const std::string path = Write(Dir, "data.zov", "#zova\n!Format DataType=DNA;\n#a ACGT\n#b AC!T\n");
  struct TCase {
    int32_t Line;
    int Expected;  // 0-based caret line
  };
  for (const TCase c : {TCase{4, 3}, TCase{0, 0}, TCase{1, 0}, TCase{-7, 0}, TCase{2147483647, 4}}) {
    OpenFileAndFocus(path, c.Line, 0);
    ASSERT_EQ(EditorForm->PageCount(), 1);
    int line = -1, index = -1;
    EditorForm->GetActiveMemo()->getCursorPosition(&line, &index);
    EXPECT_EQ(line, c.Expected) << c.Line;
    EXPECT_EQ(EditorForm->Page(0)->Title(), "data.zov");
    EXPECT_FALSE(EditorForm->Page(0)->GetNeedsSaved());
    delete EditorForm.data();
  }
  // A file already open only activates its page.
  OpenFileAndFocus(path, 2, 0);
  EditorForm->CreateNewPage();
  OpenFileAndFocus(path, 4, 0);
  EXPECT_EQ(EditorForm->PageCount(), 2);
  EXPECT_EQ(EditorForm->PageControl1->currentIndex(), 0);
  EXPECT_TRUE(IsFileOpen(path));
  EXPECT_EQ(FindOpenFilePage(path + " "), 0);
  // A missing file opens nothing.
  OpenFileAndFocus(Dir / "missing.txt", 1, 0);
  EXPECT_EQ(EditorForm->PageCount(), 2);
  EXPECT_TRUE(Dialogs.Shown().empty());
}

// A file the editor cannot read opens no page, whichever way it comes, so
// no page is ever bound to it and no save can write an empty text over it.
TEST_F(EditorTest, ARefusedFileOpensNoPageAndIsNeverOverwritten) {
  const std::string bytes("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
  const std::string binary = Write(Dir, "picture.png", bytes);
  const std::string expected = "There was a problem opening the text file.\n\nDetails: " + binary +
                               " holds binary data (a zero byte at offset 8), not text";
  const std::vector<std::pair<const char*, std::function<void()>>> ways = {
      {"OpenFileAndFocus", [&] { OpenFileAndFocus(binary, 1, 0); }},
      {"Open command",
       [&] {
         Files.PushAnswer(binary);
         EditorForm->OpenActionExecute();
       }},
      {"drop on a page", [&] { EditorForm->FileDropNotify({QString::fromStdString(binary)}); }},
  };
  for (const auto& [way, open] : ways) {
    SCOPED_TRACE(way);
    Dialogs.Clear();
    FindTextEditorWindow(false);
    open();
    EXPECT_EQ(Messages(Dialogs), std::vector<std::string>{expected});
    EXPECT_EQ(EditorForm->PageCount(), 0);
    EXPECT_FALSE(IsFileOpen(binary));
    // Save has no page to write from.
    EditorForm->SaveAction->setEnabled(true);
    EditorForm->SaveAction->trigger();
    EXPECT_EQ(Read(binary), bytes);
  }
  EXPECT_FALSE(EditorForm->RecentFiles().HasFile(binary));
}

// One file gives one page, however its path is spelled and however it is opened.
TEST_F(EditorTest, AFileOpenedTwiceKeepsItsOnePage) {
  const std::string path = Write(Dir, "notes.txt", "first\n");
  const std::string other = Dir / "./notes.txt";
  OpenFileAndFocus(path, 1, 0);
  Files.PushAnswer(other);
  EditorForm->OpenActionExecute();
  EditorForm->FileDropNotify({QString::fromStdString(path)});
  EditorForm->FormDropFiles({QString::fromStdString(other)});
  EXPECT_EQ(EditorForm->PageCount(), 1);
  EXPECT_EQ(FindOpenFilePage(other), 0);
  EXPECT_TRUE(Dialogs.Shown().empty());
}

// A modified page without a file asks for a place once and writes there;
// the old design asked again and then wrote to an empty path.
TEST_F(EditorTest, ClosingAnUntitledPageAsksForAPlaceOnce) {
  const TStringList lines{"tree text"};
  OpenStringList(&lines, "Newick Export.nwk", false);
  const std::string target = Dir / "saved.nwk";
  Dialogs.PushReply(mrYes);
  Files.PushAnswer(target);
  EXPECT_TRUE(EditorForm->CloseActiveSheet());
  EXPECT_EQ(EditorForm->PageCount(), 0);
  EXPECT_EQ(Messages(Dialogs), std::vector<std::string>{"Save changes to 'Newick Export.nwk'?"});
  ASSERT_EQ(Files.Calls().size(), 1u);
  EXPECT_EQ(Files.Calls()[0].Options.Title, "Please specify a file to save to");
  EXPECT_EQ(Files.Calls()[0].Options.FileName, "Newick Export.nwk");
  EXPECT_EQ(Read(target), "tree text\n");

  // Giving no place, or a place that cannot be written, keeps the page.
  OpenStringList(&lines, "Untitled", false);
  Dialogs.Clear();
  Dialogs.PushReply(mrYes);
  Files.PushAnswer("");
  EXPECT_FALSE(EditorForm->CloseActiveSheet());
  EXPECT_EQ(EditorForm->PageCount(), 1);
  Dialogs.PushReply(mrYes);
  Files.PushAnswer(Dir / "no/such/folder/x.txt");
  EXPECT_FALSE(EditorForm->CloseActiveSheet());
  EXPECT_EQ(EditorForm->PageCount(), 1);
  EXPECT_TRUE(EditorForm->Page(0)->GetNeedsSaved());
  Dialogs.PushReply(mrCancel);
  EXPECT_FALSE(EditorForm->CloseActiveSheet());
  EXPECT_EQ(EditorForm->PageCount(), 1);
}

TEST_F(EditorTest, ClosingAPageBoundToAFileSavesItOnYes) {
  const std::string path = Write(Dir, "notes.txt", "old\n");
  OpenFileAndFocus(path, 1, 0);
  EditorForm->GetActiveMemo()->insert(QStringLiteral("new "));
  ASSERT_TRUE(EditorForm->Page(0)->GetNeedsSaved());
  Dialogs.PushReply(mrYes);
  EXPECT_TRUE(EditorForm->CloseActiveSheet());
  EXPECT_EQ(Read(path), "new old\n");
  EXPECT_EQ(Dialogs.Shown().size(), 1u);
  EXPECT_TRUE(Files.Calls().empty());
}

TEST_F(EditorTest, SaveSuggestsTheTabCaptionAndAFailedSaveAsKeepsTheName) {
  FindTextEditorWindow(true);
  ASSERT_EQ(EditorForm->PageCount(), 1);
  EditorForm->SaveAction->setEnabled(true);
  Files.PushAnswer("");
  EditorForm->SaveActionExecute();
  ASSERT_EQ(Files.Calls().size(), 1u);
  EXPECT_EQ(Files.Calls()[0].Options.FileName, "Untitled.txt");

  const std::string path = Write(Dir, "kept.txt", "text\n");
  OpenFileAndFocus(path, 1, 0);
  EditorForm->GetActiveMemo()->insert(QStringLiteral("more "));
  Files.PushAnswer(Dir / "no/such/folder/other.txt");
  EditorForm->SaveAsActionExecute();
  TInnerForm* page = EditorForm->GetActiveInnerForm();
  EXPECT_EQ(page->FileName(), path);
  EXPECT_EQ(page->Title(), "kept.txt");
  EXPECT_TRUE(page->GetNeedsSaved());
  ASSERT_FALSE(Dialogs.Shown().empty());
  EXPECT_EQ(Dialogs.Shown().back().Msg.rfind("Oh no! An error occurred when saving the file: ", 0), 0u);
  // A good Save As moves the page to the new file.
  const std::string other = Dir / "other.txt";
  Files.PushAnswer(other);
  EditorForm->SaveAsActionExecute();
  EXPECT_EQ(page->FileName(), other);
  EXPECT_EQ(Read(other), "more text\n");
  EXPECT_FALSE(page->GetNeedsSaved());
  EXPECT_EQ(EditorForm->PageControl1->tabText(EditorForm->PageControl1->currentIndex()).toStdString(), "other.txt");
}

TEST_F(EditorTest, ClosingTheWindow) {
  // No modified page: the window goes at once, without a question.
  const std::string path = Write(Dir, "a.txt", "a\n");
  OpenFileAndFocus(path, 1, 0);
  EditorForm->close();
  QApplication::processEvents();
  EXPECT_FALSE(EditorForm);
  EXPECT_TRUE(Dialogs.Shown().empty());

  // One modified page that is not active: only the active page closes.
  const TStringList lines{"x"};
  OpenStringList(&lines, "results", false);
  OpenFileAndFocus(path, 1, 0);
  EditorForm->close();
  QApplication::processEvents();
  ASSERT_TRUE(EditorForm);
  EXPECT_EQ(EditorForm->PageCount(), 1);
  EXPECT_EQ(EditorForm->Page(0)->Title(), "results");

  // Two modified pages: the window asks first; Cancel keeps all.
  OpenStringList(&lines, "more results", false);
  Dialogs.PushReply(mrAbort);
  EditorForm->close();
  ASSERT_TRUE(EditorForm);
  EXPECT_EQ(EditorForm->PageCount(), 2);
  ASSERT_EQ(Dialogs.Shown().size(), 1u);
  EXPECT_EQ(Dialogs.Shown()[0].CheckRequest.Caption, "Closing Editor");
  EXPECT_EQ(Dialogs.Shown()[0].CheckRequest.CheckText, "Always close Text Editor without warning.");
  // OK, then a page's own Cancel keeps that page and the window.
  Dialogs.Clear();
  Dialogs.PushReply(mrOk);
  Dialogs.PushReply(mrNo);      // the last page: discard
  Dialogs.PushReply(mrCancel);  // the first page: keep
  EditorForm->close();
  QApplication::processEvents();
  ASSERT_TRUE(EditorForm);
  EXPECT_EQ(EditorForm->PageCount(), 1);
  EXPECT_EQ(EditorForm->Page(0)->Title(), "results");
}

TEST_F(EditorTest, ExitAsksAboutEveryPageOnce) {
  const TStringList lines{"x"};
  OpenStringList(&lines, "one", false);
  OpenStringList(&lines, "two", false);
  Dialogs.PushReply(mrCancel);  // two (active)
  Dialogs.PushReply(mrNo);      // one
  Dialogs.PushReply(mrCancel);  // the window's own close: two again
  EditorForm->ExitAction->trigger();
  QApplication::processEvents();
  EXPECT_EQ(Messages(Dialogs),
            (std::vector<std::string>{"Save changes to 'two'?", "Save changes to 'one'?", "Save changes to 'two'?"}));
  ASSERT_TRUE(EditorForm);
  EXPECT_EQ(EditorForm->PageCount(), 1);
}

TEST_F(EditorTest, CloseFileOfAFileThatNoLongerExistsClosesNothing) {
  const std::string path = Write(Dir, "gone.txt", "x\n");
  OpenFileAndFocus(path, 1, 0);
  std::filesystem::remove(path);
  EXPECT_FALSE(CloseTextEditorFile(path));
  EXPECT_EQ(EditorForm->PageCount(), 1);
  // A modified page whose file went is not written back.
  EditorForm->GetActiveMemo()->insert(QStringLiteral("y"));
  EditorForm->Page(0)->CloseFile();
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace zova
