/*
 * Drives the font dialogs, the image viewer, the developer console and the table column resizer
 * through their real widgets. The fixture stands in for the user: answers pushed to Files reply to
 * file prompts and Dialogs keeps the messages shown. An answer must be pushed before the action
 * that asks for it is triggered.
 */
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTableView>

#include "common/string_list.h"
#include "common/zova_switches.h"
#include "editor/ui/common_windows.h"
#include "editor/ui/font_dialogs.h"
#include "editor_test_support.h"

namespace zova {
namespace {

using test::EditorTest;

TEST_F(EditorTest, FontNameDialogFindsFontsByTheirFirstLetters) {
  TZovaFontNameDialog dlg;
  dlg.SetFonts({"DejaVu Sans", "Liberation Mono", "Liberation Serif"});
  EXPECT_EQ(dlg.windowTitle().toStdString(), "Z12: Tree Explorer Font");
  QLabel tree;
  QFont f = tree.font();
  // A plain label plays the tree here; its font family decides which list row is selected first.
  f.setFamily(QStringLiteral("Liberation Serif"));
  tree.setFont(f);
  dlg.SetTree(&tree);
  EXPECT_EQ(dlg.SelectedFontName(), "Liberation Serif");
  // The typed text is compared from the start of each name without regard to case, so the m rules
  // out Liberation Serif. The preview follows the selection.
  dlg.SearchEdit->setText(QStringLiteral("LIBERATION m"));
  EXPECT_EQ(dlg.SelectedFontName(), "Liberation Mono");
  EXPECT_EQ(dlg.PreviewPanel->font().family().toStdString(), "Liberation Mono");
  // Clearing the search selects the first row, not the font the tree had.
  dlg.SearchEdit->clear();
  EXPECT_EQ(dlg.SelectedFontName(), "DejaVu Sans");
  dlg.OverwriteGroupFontsCheckbox->setChecked(true);
  EXPECT_TRUE(dlg.GetOverwriteGroupSpecificFonts());
  EXPECT_FALSE(dlg.GetOverwriteNodeSpecificFonts());
}

TEST_F(EditorTest, FontDialogFiltersAndHandsBackTheSample) {
  TZovaFontDialog dlg;
  dlg.SetScreenFonts({"Liberation Mono", "DejaVu Sans"});
  EXPECT_EQ(dlg.lbFonts->item(0)->text().toStdString(), "default");
  // Sizes are matched from their first digit: 1 leaves the ten sizes 10 to 19 and 7 leaves three.
  // The counts agree with a list running from 8 to 72, which is 65 sizes.
  dlg.edtSize->setText(QStringLiteral("1"));
  EXPECT_EQ(dlg.lbSizes->count(), 10);
  EXPECT_EQ(dlg.lbSizes->item(0)->text().toStdString(), "10");
  dlg.edtSize->setText(QStringLiteral("7"));
  EXPECT_EQ(dlg.lbSizes->count(), 3);
  // Text that is not a number lifts the filter and brings back all 65 sizes.
  dlg.edtSize->setText(QStringLiteral("x"));
  EXPECT_EQ(dlg.lbSizes->count(), 65);
  // Font names match anywhere, unlike sizes: sans is found at the end of DejaVu Sans, and even the
  // default row is filtered out.
  dlg.edtFont->setText(QStringLiteral("sans"));
  ASSERT_EQ(dlg.lbFonts->count(), 1);
  dlg.edtFont->clear();
  // A font with only underline set: "Regular" with Underline checked.
  QFont font(QStringLiteral("Liberation Mono"));
  font.setPointSize(14);
  font.setUnderline(true);
  dlg.Initialize(font, QColor(0, 0, 255));
  EXPECT_EQ(dlg.lbStyles->currentItem()->text().toStdString(), "Regular");
  EXPECT_TRUE(dlg.UnderlineCheckbox->isChecked());
  EXPECT_EQ(dlg.ColorLabel->text().toStdString(), "Blue");
  EXPECT_EQ(dlg.GetSelectedFont().pointSize(), 14);
  dlg.lbStyles->setCurrentRow(3);  // Bold Italic
  EXPECT_TRUE(dlg.GetSelectedFont().bold());
  EXPECT_TRUE(dlg.GetSelectedFont().italic());
  // Underline is held by its checkbox, not by the style row, so choosing Bold Italic must not
  // clear it.
  EXPECT_TRUE(dlg.GetSelectedFont().underline());
}

TEST_F(EditorTest, ImageViewerLoadsSizesAndSaves) {
  QImage picture(120, 80, QImage::Format_RGB32);
  picture.fill(Qt::darkCyan);
  const std::string png = Dir / "tree.png";
  ASSERT_TRUE(picture.save(QString::fromStdString(png)));
  auto* viewer = new TZovaImageViewer();
  EXPECT_EQ(viewer->windowTitle().toStdString(), "ZOVA 12: Evolutionary Genetics Workbench: Image Viewer");
  viewer->LoadImageFromFile(png);
  EXPECT_EQ(viewer->Image1->size(), QSize(120, 80));
  EXPECT_EQ(viewer->StatusLabel->text().toStdString(), png);
  viewer->SetCaption("Tree image");
  EXPECT_EQ(viewer->windowTitle().toStdString(), "Z12: Tree image");
  const std::string copy = Dir / "copy.png";
  Files.PushAnswer(copy);
  viewer->SaveToFileAction->trigger();
  EXPECT_EQ(QImage(QString::fromStdString(copy)).size(), QSize(120, 80));
  // A file that is no picture: reported, the window stays.
  const std::string bad = Write(Dir, "bad.png", "not a picture");
  Files.PushAnswer(bad);
  viewer->LoadFromFileAction->trigger();
  // Searching backward from position 0 can only match at the start, so this tests the prefix and
  // leaves the rest of the message open.
  EXPECT_EQ(Dialogs.Shown().back().Msg.rfind("Application error: ", 0), 0u);
  // The failed load keeps the earlier picture, so the size is still 120 by 80.
  EXPECT_EQ(viewer->Image1->size(), QSize(120, 80));
  bool closed = false;
  viewer->OnClose = [&] { closed = true; };
  viewer->close();
  EXPECT_TRUE(closed);
}

TEST_F(EditorTest, DeveloperConsoleOnlyInDeveloperMode) {
  // IsDeveloper is shared by the whole program, so the test turns it off again once the lines are
  // written.
  IsDeveloper = false;
  WriteToDevConsole("hidden", true);
  EXPECT_FALSE(DeveloperConsole);
  IsDeveloper = true;
  WriteToDevConsole("first", true);
  WriteToDevConsole("second", true);
  WriteToDevConsole("plain", false);
  IsDeveloper = false;
  ASSERT_TRUE(DeveloperConsole);
  EXPECT_TRUE(DeveloperConsole->isVisible());
  // The first numbered line is 0, so the hidden message used up no number. Numbers are
  // right-aligned to eight characters, and a false second argument writes the text without one.
  EXPECT_EQ(DeveloperConsole->Memo->toPlainText().toStdString(), "       0 first\n       1 second\nplain");
  DeveloperConsole->ClearButton->click();
  EXPECT_EQ(DeveloperConsole->LineCount(), 0);
  DeveloperConsole->CloseButton->click();
  EXPECT_FALSE(DeveloperConsole->isVisible());
  // The close button only hides the console, so it is deleted here to keep it out of later tests.
  delete DeveloperConsole.data();
}

TEST_F(EditorTest, ColumnResizerOnATableView) {
  QStandardItemModel model(2, 3);
  QTableView view;
  view.setModel(&model);
  view.resize(600, 200);
  view.show();
  TTableViewColumns columns(view);
  TGridColumnResizer resizer;
  const std::string text = "Homo sapiens neanderthalensis";
  resizer.ResizeGridColumns(columns, TStringList{"", text, "x"});
  // An empty text plus the 16 pixels of padding would give 16, so 24 is a lower limit for the
  // column width.
  EXPECT_EQ(view.columnWidth(0), 24);
  EXPECT_EQ(view.columnWidth(1), view.fontMetrics().horizontalAdvance(QString::fromStdString(text)) + 16);
  // The last column takes the room that is left.
  EXPECT_EQ(resizer.SumColumnWidths(columns), view.viewport()->width());
}

}  // namespace
}  // namespace zova
