/*
 * Works the search and replace dialogs as a user would, against texts opened in the editor window:
 * a test sets the widgets, clicks OK, and then compares the memo's selection or text, the dialog's
 * status line and any recorded message. Choices pass between dialogs through the shared
 * EditorSearchState, which a closing dialog writes and a new one reads, so SetUp clears it before
 * each test. The last test also calls the memo's ReplaceRanges directly to see how line marks
 * move.
 */
#include "editor/ui/text_search_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>

#include "common/string_list.h"
#include "editor/text_search.h"
#include "editor_test_support.h"

namespace zova {
namespace {

// Opens one page with a single line for each test. Memo is borrowed from the editor, so it is
// valid only while that page is open.
class SearchTest : public test::EditorTest {
 protected:
  void SetUp() override {
    EditorSearchState() = {};
    // Byte offsets the tests rely on: "Cat" 0, "cat" 4, "CAT" 8, and the "cat" inside "concat" 21.
    const TStringList lines{"Cat cat CAT and a concat"};
    OpenStringList(&lines, "cats", false);
    Memo = EditorForm->GetActiveMemo();
  }
  TEditorMemo* Memo = nullptr;
};

TEST_F(SearchTest, CaseSensitiveSearchFindsTheLowerCaseWordAndCountsByTheSameRules) {
  TTextSearchDialog* dlg = EditorForm->ShowSearchReplaceDialog(false);
  ASSERT_NE(dlg, nullptr);
  EXPECT_EQ(dlg->windowTitle().toStdString(), "Search Text");
  dlg->cbSearchText->setEditText(QStringLiteral("cat"));
  dlg->cbSearchFromStart->setChecked(true);
  dlg->cbSearchCaseSensitive->setChecked(true);
  dlg->btnOK->click();
  EXPECT_EQ(Memo->SelectionStartByte(), 4u);
  // Two lower-case "cat": the word and the end of "concat".
  EXPECT_EQ(dlg->StatusText(), "Found 1 of 2");
  // Whole words rule out the end of "concat", leaving one match. The search still runs from the
  // start, so the click finds byte 4 again instead of moving on.
  dlg->cbSearchWholeWords->setChecked(true);
  dlg->btnOK->click();
  EXPECT_EQ(dlg->StatusText(), "Found 1 of 1");
  // Without case all three words match, at 0, 4 and 8; the selection at 4 makes the one at 8 next,
  // hence 3 of 3.
  dlg->cbSearchCaseSensitive->setChecked(false);
  dlg->cbSearchFromStart->setChecked(false);
  dlg->btnOK->click();  // on from the caret: "CAT"
  EXPECT_EQ(Memo->SelectionStartByte(), 8u);
  EXPECT_EQ(dlg->StatusText(), "Found 3 of 3");
  // Going backward from 8 reaches 4. The number counts from the top of the text whatever the
  // direction, so it reads 2 of 3.
  dlg->rbBackward->setChecked(true);
  dlg->btnOK->click();
  EXPECT_EQ(Memo->SelectionStartByte(), 4u);
  EXPECT_EQ(dlg->StatusText(), "Found 2 of 3");
  dlg->cbSearchText->setEditText(QStringLiteral("dog"));
  dlg->btnOK->click();
  ASSERT_FALSE(Dialogs.Shown().empty());
  EXPECT_EQ(Dialogs.Shown().back().Msg, "Search term \"dog\" not found.");
  EXPECT_EQ(dlg->StatusText(), "");
  dlg->close();
}

TEST_F(SearchTest, ReplaceOneThenAllWithCounts) {
  auto* dlg = static_cast<TTextReplaceDialog*>(EditorForm->ShowSearchReplaceDialog(true));
  ASSERT_NE(dlg, nullptr);
  EXPECT_EQ(dlg->btnOK->text().toStdString(), "Replace");
  dlg->cbSearchText->setEditText(QStringLiteral("cat"));
  dlg->cbReplaceText->setEditText(QStringLiteral("dog"));
  dlg->cbSearchWholeWords->setChecked(true);
  // Case is not asked for, so the match replaced first is "Cat" at byte 0.
  dlg->btnOK->click();
  EXPECT_EQ(std::string(Memo->TextView()), "dog cat CAT and a concat\n");
  EXPECT_EQ(dlg->StatusText(), "1 instance of \"cat\" replaced with \"dog\"");
  dlg->cbReplaceAll->setChecked(true);
  dlg->btnOK->click();
  EXPECT_EQ(std::string(Memo->TextView()), "dog dog dog and a concat\n");
  EXPECT_EQ(dlg->StatusText(), "2 instances of \"cat\" replaced with \"dog\"");
  // All of it is one undo step per click.
  Memo->undo();
  EXPECT_EQ(std::string(Memo->TextView()), "dog cat CAT and a concat\n");
  dlg->cbSearchText->setEditText(QStringLiteral("cow"));
  dlg->btnOK->click();
  EXPECT_EQ(Dialogs.Shown().back().Msg, "Search term \"cow\" not found");
  dlg->close();
}

TEST_F(SearchTest, ChoicesCarryOverToTheNextDialog) {
  TTextSearchDialog* first = EditorForm->ShowSearchReplaceDialog(false);
  TTextSearchDialog* second = EditorForm->ShowSearchReplaceDialog(false);
  ASSERT_NE(first, second);
  // Of twelve terms the newest ten stay, newest first: item 0 is 12, item 9 is 3, and 1 and 2 have
  // dropped out.
  for (int i = 1; i <= 12; ++i) {
    second->cbSearchText->setEditText(QString::number(i));
    second->SearchHistoryAdd();
  }
  second->cbSearchWholeWords->setChecked(true);
  // Set in the dialog that closes first; the second closes after it with forward search and whole
  // words, and overwrites this.
  first->rbBackward->setChecked(true);
  first->close();
  second->close();
  // The dialog closed last wins.
  EXPECT_FALSE(EditorSearchState().SearchBackwards);
  EXPECT_TRUE(EditorSearchState().SearchWholeWords);
  TTextSearchDialog* next = EditorForm->ShowSearchReplaceDialog(false);
  ASSERT_EQ(next->cbSearchText->count(), 10);
  EXPECT_EQ(next->cbSearchText->itemText(0).toStdString(), "12");
  EXPECT_EQ(next->cbSearchText->itemText(9).toStdString(), "3");
  EXPECT_TRUE(next->cbSearchWholeWords->isChecked());
  // A dialog closes with its page.
  QPointer<TTextSearchDialog> guard(next);
  EditorForm->Page(0)->SetModified(false);
  EditorForm->CloseActiveSheet();
  QApplication::processEvents();
  EXPECT_TRUE(!guard || !guard->isVisible());
}

// Replace All is one edit of the editing surface however many matches there
// are (the surface works over the text for every edit, so an edit per match
// took minutes for 624 matches in 50 MB). Bookmarks stay on their lines and
// only the lines that took a replacement are marked changed.
TEST_F(SearchTest, ReplaceAllIsOneEditThatKeepsTheMarks) {
  const TStringList lines{"cat", "dog", "cat", "bird", "cat"};
  // This opens a second page, so the fixture's Memo still refers to the first one and the active
  // memo has to be fetched anew.
  OpenStringList(&lines, "pets", false);
  TEditorMemo* memo = EditorForm->GetActiveMemo();
  memo->markerAdd(1, TEditorMemo::MarkerBookmark);
  memo->markerAdd(3, TEditorMemo::MarkerBookmark);
  int edits = 0;
  QObject::connect(memo, &QsciScintillaBase::SCN_MODIFIED, memo,
                   [&edits](int, int Type, const char*, int, int, int, int, int, int, int) {
                     // Counts text changes only; the same signal also reports style and marker
                     // changes, which would spoil the total.
                     if (Type & (QsciScintillaBase::SC_MOD_INSERTTEXT | QsciScintillaBase::SC_MOD_DELETETEXT)) ++edits;
                   });
  auto* dlg = static_cast<TTextReplaceDialog*>(EditorForm->ShowSearchReplaceDialog(true));
  dlg->cbSearchText->setEditText(QStringLiteral("cat"));
  dlg->cbReplaceText->setEditText(QStringLiteral("lion"));
  dlg->cbReplaceAll->setChecked(true);
  dlg->btnOK->click();
  EXPECT_EQ(std::string(memo->TextView()), "lion\ndog\nlion\nbird\nlion\n");
  EXPECT_EQ(dlg->StatusText(), "3 instances of \"cat\" replaced with \"lion\"");
  EXPECT_LE(edits, 2);  // one removal and one insertion
  EXPECT_EQ(memo->LinesWithMarker(TEditorMemo::MarkerBookmark), (std::vector<int>{1, 3}));
  EXPECT_EQ(memo->LinesWithMarker(TEditorMemo::MarkerModifiedLine), (std::vector<int>{0, 2, 4}));
  memo->undo();
  EXPECT_EQ(std::string(memo->TextView()), "cat\ndog\ncat\nbird\ncat\n");
  dlg->close();

  // A replacement with a line break moves the later marks down with their lines.
  memo->markerDeleteAll(TEditorMemo::MarkerBookmark);
  memo->markerAdd(1, TEditorMemo::MarkerBookmark);
  memo->markerAdd(3, TEditorMemo::MarkerBookmark);
  memo->ReplaceRanges({0, 8}, 3, "big\ncat");
  EXPECT_EQ(std::string(memo->TextView()), "big\ncat\ndog\nbig\ncat\nbird\ncat\n");
  EXPECT_EQ(memo->LinesWithMarker(TEditorMemo::MarkerBookmark), (std::vector<int>{2, 5}));
}

}  // namespace
}  // namespace zova
