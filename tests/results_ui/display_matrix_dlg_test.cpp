/*
 * Drives a live distance matrix window through its actions and checks what the user would see:
 * cells, row labels, menus, status panes, exports, captions, group averages and the notice a
 * workflow step gets. A test builds its data, gives it to TShownWindow, triggers actions and reads
 * the outcome back from the window's model, view state or grid. Message boxes, opened documents
 * and displayed pages land in recorders, which are declared before the window so that they outlive
 * it. The group-name setting behind LastShowGroupNames() is shared by the windows, so the helper
 * sets it for each one it opens.
 */
#include "results/ui/display_matrix_dlg.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <filesystem>

#include "data/input_dist_data.h"
#include "recording_form_observer.h"
#include "platform/recording_dialogs.h"
#include "results/caption_engine/legend_generator.h"
#include "results/result_recorders.h"
#include "results/scratch_private_dir.h"
#include "results/tables/output_choice.h"
#include "results/ui/display_matrix_model.h"
#include "results/ui/output_matrix_dlg.h"
#include "results_matrix/matrix_test_support.h"

namespace zova {
namespace {

using test::PairwiseMatrix;

// A shown window over Data; closed (and freed) at the end of the test.
struct TShownWindow {
  // The shared group-name setting is written first, so that a window's start does not depend on an
  // earlier test. Initialize() must run before the data is moved away, because Data is empty after
  // the move. The visual status object is linked before the data, and the window is shown last.
  explicit TShownWindow(std::unique_ptr<TD_DisplayMatrix> Data, bool GroupNames = false) : W(new TDisplayMatrixDlg) {
    LastShowGroupNames() = GroupNames;
    Data->Initialize();
    W->LinkVisualStatusClass(std::make_unique<TVS_DisplayMatrix>());
    W->LinkDataClass(std::move(Data));
    W->show();
  }
  // A test may close or delete the window itself. The QPointer turns null once the window is
  // deleted, so the destructor then has nothing to close.
  ~TShownWindow() {
    if (W) W->close();
  }
  TDisplayMatrixDlg* operator->() const { return W; }
  TDisplayMatrixDlg& operator*() const { return *W; }
  QPointer<TDisplayMatrixDlg> W;
};

// Distances stand below the diagonal, so v[2][0] = 0.0234 is Gorilla against Homo sapiens. Three
// taxa share Homininae and Pongo is alone in Ponginae, which gives the group averages one group
// with pairs and one without. The lambda copies the array, so it does not depend on the local v
// staying alive.
std::unique_ptr<TD_DisplayMatrix> Apes() {
  const double v[4][4] = {{0, 0, 0, 0}, {0.0123, 0, 0, 0}, {0.0234, 0.0211, 0, 0}, {0.0456, 0.0445, 0.0432, 0}};
  return PairwiseMatrix({"Homo sapiens", "Pan", "Gorilla", "Pongo"}, [v](int i, int j) { return v[i][j]; },
                        {"Homininae", "Homininae", "Homininae", "Ponginae"});
}

// Row and Col count from 1, like the [3,1] in the status pane, while the model counts from 0. The
// text keeps the trailing blank that the model puts after a number, so expected values need it
// too.
std::string CellText(TDisplayMatrixDlg& W, int Row, int Col) {
  return W.Model()->data(W.Model()->index(Row - 1, Col - 1), Qt::DisplayRole).toString().toStdString();
}

// Section counts from 0, unlike the arguments of CellText: section 3 is the row labelled "4.".
std::string RowLabel(TDisplayMatrixDlg& W, int Section) {
  return W.Model()->headerData(Section, Qt::Vertical, Qt::DisplayRole).toString().toStdString();
}

TEST(DisplayMatrixDlg, FirstActivationLaysOutTheData) {
  TShownWindow w(Apes());
  EXPECT_EQ(w->windowTitle().toStdString(), "Z12: Distance Explorer");
  EXPECT_TRUE(w->IsActivated());
  EXPECT_EQ(w->Model()->rowCount(), 4);
  // The smallest value 0.0123 starts the window with 4 decimals.
  EXPECT_EQ(w->ViewState()->FPrecision, 4);
  // Row 2, column 1 is Pan against Homo sapiens. Its mirror cell is empty because only the
  // lower-left triangle is shown at first.
  EXPECT_EQ(CellText(*w, 2, 1), "0.0123 ");
  EXPECT_EQ(CellText(*w, 1, 2), "");
  // Group names start as the last window with groups left them (off at first).
  EXPECT_FALSE(w->ShowGroupNamesItem->isChecked());
  EXPECT_EQ(RowLabel(*w, 3), "4. Pongo");
  w->ShowGroupNamesItem->trigger();
  EXPECT_EQ(RowLabel(*w, 3), "4. Pongo {Ponginae}");
  EXPECT_TRUE(w->AverageMenu->menuAction()->isVisible());
  EXPECT_TRUE(w->WithinGroupsItem->isVisible());
  EXPECT_TRUE(w->ShowGroupNamesItem->isVisible());
  EXPECT_TRUE(w->ExportToZovaAction->isVisible());
  EXPECT_FALSE(w->AskAssistantItem->isVisible());
  EXPECT_FALSE(w->VertebratesItem->isVisible());
  EXPECT_TRUE(w->LowerLeftAction->isChecked());
  // With no cell selected yet, this pane holds the method alone. A selected pair is later put in
  // front of it.
  EXPECT_EQ(w->StatusText(1).toStdString(), "p-distance");
  EXPECT_EQ(w->TrayFacts().ClassName, "TDisplayMatrixDlg");
  EXPECT_EQ(w->TrayFacts().Count1, 4);
  EXPECT_EQ(w->PublishedClassName(), "TDisplayMatrixDlg");
  EXPECT_EQ(w->GetPublishedValue("NumTaxa")->AsInteger(), 4);
  EXPECT_EQ(w->GetPublishedValue("NumGroups")->AsInteger(), 2);
  // Selecting a cell names the pair.
  w->Grid()->setCurrentIndex(w->Model()->index(2, 0));
  EXPECT_EQ(w->StatusText(0).toStdString(), "d");
  EXPECT_EQ(w->StatusText(1).toStdString(), "[3,1] (Gorilla-Homo sapiens) / p-distance");
  // Turning the names off keeps the numbers of the pair, and the matching menu item follows the
  // action.
  w->ShowPairNamesAction->trigger();
  EXPECT_FALSE(w->ShowPairNameItem->isChecked());
  EXPECT_EQ(w->StatusText(1).toStdString(), "[3,1] / p-distance");
  // The next window with groups starts as this one is closed.
  w->close();
  // The helper overwrites the shared setting, so its current value is passed back in to keep what
  // the closed window left there.
  TShownWindow next(Apes(), LastShowGroupNames());
  EXPECT_TRUE(next->ShowGroupNamesItem->isChecked());
  EXPECT_EQ(RowLabel(*next, 3), "4. Pongo {Ponginae}");
}

// A 9 x 9 matrix, its last row and column in full view: the window fits the
// table and no scroll bar covers a row.
TEST(DisplayMatrixDlg, TheWholeTableOfNineTaxaIsInView) {
  std::vector<std::string> names;
  for (int i = 1; i <= 9; ++i) names.push_back("Taxon_with_a_long_name_" + std::to_string(i));
  // Every pair gets a value of several digits, so the columns need real width.
  TShownWindow w(PairwiseMatrix(names, [](int i, int j) { return 0.123456 * (i + 1) + 0.01 * j; }));
  // Positions and sizes are read only after the window is exposed, when its layout has been
  // applied.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&*w));
  QTableView* grid = w->Grid();
  // Rows count from 0, so 8 is the ninth. Its top within the viewport plus its height gives the
  // bottom edge, which must not lie below the viewport.
  const int lastRowBottom = grid->rowViewportPosition(8) + grid->rowHeight(8);
  EXPECT_LE(lastRowBottom, grid->viewport()->height()) << "the last row is cut";
  const int lastColRight = grid->columnViewportPosition(8) + grid->columnWidth(8);
  // A visible horizontal scroll bar means the columns are allowed to run past the edge. The check
  // of the rows has no such exception.
  if (!grid->horizontalScrollBar()->isVisible()) {
    EXPECT_LE(lastColRight, grid->viewport()->width()) << "the last column is cut";
  }
  EXPECT_FALSE(grid->verticalScrollBar()->isVisible());
}

TEST(DisplayMatrixDlg, SmallTablesOfferNoOwnFormatAndNoAverages) {
  // Two taxa without groups: neither the ZOVA export nor the averages are offered, while the four
  // grouped taxa of Apes() get both.
  TShownWindow two(PairwiseMatrix({"a", "b"}, [](int, int) { return 0.5; }));
  EXPECT_FALSE(two->ExportToZovaAction->isVisible());
  EXPECT_FALSE(two->AverageMenu->menuAction()->isVisible());
  EXPECT_FALSE(two->ShowGroupNamesItem->isVisible());
  // A list of within-group means has one value per group rather than pairs, so the pair names and
  // the choice of a triangle are disabled and the table has a single column.
  TShownWindow within(test::ColumnMatrix(gdWithinGroupMean, {"x", "y", "z"}, {0.1, 0.2, 0.3}));
  EXPECT_FALSE(within->ExportToZovaAction->isVisible());
  EXPECT_FALSE(within->ShowPairNamesAction->isEnabled());
  EXPECT_FALSE(within->LowerLeftAction->isEnabled());
  EXPECT_EQ(within->Model()->columnCount(), 1);
  EXPECT_EQ(within->Model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "Avg.");
}

TEST(DisplayMatrixDlg, ColumnsLeaveRoomForTheSignOfNegativeValues) {
  // Only the pair in row 3, column 1 is negative (i = 2, j = 0); the others are 0.44. The widest
  // text in the first column is thus the one with the minus sign.
  auto m = PairwiseMatrix({"a", "b", "c"}, [](int i, int j) { return i == 2 && j == 0 ? -0.006 : 0.44; });
  // Set before the data moves into the window, which chooses the starting decimals when it is laid
  // out.
  m->FIsTestResult = true;
  TShownWindow w(std::move(m));
  EXPECT_EQ(w->ViewState()->FPrecision, 5);
  const std::string text = CellText(*w, 3, 1);
  EXPECT_EQ(text, "-0.00600 ");
  // The delegate keeps 2 pixels free on either side.
  const QFontMetrics fm(w->Grid()->font());
  // The 4 is the delegate's 2 pixels on the left plus 2 on the right. Without them the sign or the
  // last digit would not fit.
  EXPECT_GE(w->Grid()->columnWidth(0), fm.horizontalAdvance(QString::fromStdString(text)) + 4);
}

TEST(DisplayMatrixDlg, DecimalPlacesAndTrianglesChangeTheCells) {
  TShownWindow w(Apes());
  // The window starts with 4 decimals, so one step down shows 0.0123 as 0.012.
  w->DecPrecisionAction->trigger();
  EXPECT_EQ(CellText(*w, 2, 1), "0.012 ");
  // From 3 decimals seven steps reach 10. The eighth changes nothing, since 10 is the upper limit
  // and the action is disabled there.
  for (int i = 0; i < 8; ++i) w->IncPrecisionAction->trigger();
  EXPECT_EQ(w->ViewState()->FPrecision, 10);
  EXPECT_FALSE(w->IncPrecisionAction->isEnabled());
  // Selects Gorilla against Homo sapiens in the lower triangle, so that the switch of triangles
  // has a focused cell to move.
  w->Grid()->setCurrentIndex(w->Model()->index(2, 0));
  w->UpperRightAction->trigger();
  EXPECT_FALSE(w->LowerLeftAction->isChecked());
  EXPECT_TRUE(w->UpperRightAction->isChecked());
  // The value of row 3, column 1 is now at row 1, column 3, written with 10 decimals, and its old
  // place is blank.
  EXPECT_EQ(CellText(*w, 1, 3), "0.0234000000 ");
  EXPECT_EQ(CellText(*w, 3, 1), "");
  // The focused cell moved to its mirror.
  EXPECT_EQ(w->Grid()->currentIndex().row(), 0);
  EXPECT_EQ(w->Grid()->currentIndex().column(), 2);
}

TEST(DisplayMatrixDlg, SearchShowsTheToolbarAndMarksTheRow) {
  TScopedRecordingDialogs dialogs;
  TShownWindow w(Apes());
  EXPECT_FALSE(w->SearchPanel->isVisible());
  // The lower-case text finds "Gorilla", so the search ignores case. Its row index is 2, counted
  // from 0.
  w->SearchEdit->setText("gor");
  w->FindFirstAction->trigger();
  EXPECT_TRUE(w->SearchPanel->isVisible());
  EXPECT_TRUE(w->ActionToggleSearchTools->isChecked());
  EXPECT_EQ(w->State()->SearchResultIndex, 2);
  EXPECT_EQ(w->Grid()->currentIndex().row(), 2);
  // Typing clears the mark.
  QTest::keyClick(w->SearchEdit, Qt::Key_X);
  EXPECT_EQ(w->State()->SearchResultIndex, -1);
  w->HideSearchToolsAction->trigger();
  EXPECT_FALSE(w->SearchPanel->isVisible());
  EXPECT_TRUE(dialogs.Shown().empty());
}

TEST(DisplayMatrixDlg, DraggingARowHeaderMovesTheRow) {
  TShownWindow w(Apes());
  QHeaderView* rows = w->Grid()->verticalHeader();
  // Stands in for the drag: the row at position 3 (Pongo) goes to the top. CurSet() then lists,
  // for each shown row, the index of its taxon in the original data, hence 3, 0, 1, 2.
  rows->moveSection(3, 0);
  EXPECT_EQ(w->Data()->CurSet(), (std::vector<int32_t>{3, 0, 1, 2}));
  // The header keeps its own order; the data says what each row shows.
  EXPECT_EQ(rows->visualIndex(3), 3);
  EXPECT_EQ(RowLabel(*w, 0), "1. Pongo");
  // Sorting replaces the dragged order. The number in a label belongs to the position, so Gorilla,
  // first by name, becomes "1.".
  w->SortBy(TMatrixSort::msByName);
  EXPECT_EQ(RowLabel(*w, 0), "1. Gorilla");
}

TEST(DisplayMatrixDlg, ExportsGoToTheEditorOrTheDefaultApplication) {
  TScopedRecordingDialogs dialogs;
  test::TRecordingDocumentOpener opener;
  test::TRecordingResultDisplay display;
  TShownWindow w(Apes());
  // Pointers to members let one loop trigger each export action and compare the format it
  // preselects in the dialog.
  const struct {
    QAction* TDisplayMatrixDlg::*Action;
    TOutputFileType Format;
  } cases[] = {
      {&TDisplayMatrixDlg::ExportTextAction, ExportText},
      {&TDisplayMatrixDlg::ExportToZovaAction, ExportZova},
      {&TDisplayMatrixDlg::ExportToCsvAction, ExportCSV},
      {&TDisplayMatrixDlg::ExportExcelAction, ExportExelXML},
  };
  for (const auto& c : cases) {
    // Both start with values that no case expects, so a callback that is not run makes the checks
    // below fail.
    TOutputFileType preselected = ExportInvalid;
    int32_t precision = -1;
    // Takes the place of running the dialog modally, which would block the test. Activate()
    // prepares the choices, which are read before the dialog is accepted.
    w->ExecExportDialog = [&](TOutputMatrixDlg& Dlg) {
      Dlg.Activate();
      preselected = Dlg.Choices.SelectedFormat();
      precision = Dlg.Choices.DecimalPlaces;
      return static_cast<int>(QDialog::Accepted);
    };
    ((*w).*(c.Action))->trigger();
    EXPECT_EQ(preselected, c.Format);
    EXPECT_EQ(precision, 4);
  }
  // Text and ZOVA output are displayed as pages, in the order of the cases; CSV and Excel are
  // written to files and handed to the opener.
  ASSERT_EQ(display.TextPages.size(), 2u);
  EXPECT_EQ(display.TextPages[0].Title, "Distance Data");
  EXPECT_EQ(display.TextPages[0].Lines[0], "Title: t");
  EXPECT_EQ(display.TextPages[1].Lines[0], "#zova");
  ASSERT_EQ(opener.Opened.size(), 2u);
  EXPECT_EQ(opener.Opened[0].substr(opener.Opened[0].size() - 4), ".csv");
  EXPECT_EQ(opener.Opened[1].substr(opener.Opened[1].size() - 5), ".xlsx");
  // file_size throws if the file is missing, so this also shows that the export was written before
  // the opener was called.
  for (const std::string& f : opener.Opened) EXPECT_GT(std::filesystem::file_size(f), 0u) << f;
  EXPECT_TRUE(dialogs.Shown().empty());

  // Comes last, since the checks above still read the exported files.
  RemoveResultsTempFolder();
}

TEST(DisplayMatrixDlg, CaptionBindsTheDataAndTheWindowAndOpensAPage) {
  test::TScratchPrivateDir priv;
  // Names in braces are looked up by class and published value, from the window for the counts and
  // from the data for the triangle. The two blanks after {endif} come out as one in the expected
  // page.
  priv.Write("Templates/matrix.htm",
             "<p>{TDisplayMatrixDlg.NumTaxa} taxa in {TDisplayMatrixDlg.NumGroups} groups, "
             "{if TD_DisplayMatrix.isDataLowerLeft = True}below{else}above{endif}  the diagonal.</p>\n");
  TScopedRecordingDialogs dialogs;
  test::TRecordingResultDisplay display;
  TShownWindow w(Apes());
  w->CaptionMenuItem->trigger();  // no template loaded: nothing to show
  ASSERT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_EQ(dialogs.Shown()[0].Msg, "Sorry. A caption has not been generated for this analysis :(");
  EXPECT_TRUE(display.CaptionPages.empty());

  // Drops the message of the first attempt, so that the check at the end covers only the captions
  // made from the template.
  dialogs.Clear();
  ASSERT_TRUE(w->Data()->LegendGenerator().LoadTemplateFromFile("matrix.htm"));
  // Three triggers follow but two pages are expected: one for the lower-left state and one for the
  // upper-right state.
  w->ShowCaptionAction->trigger();
  w->UpperRightAction->trigger();  // the data changed: the caption follows
  w->CaptionMenuItem->trigger();
  ASSERT_EQ(display.CaptionPages.size(), 2u);
  EXPECT_EQ(display.CaptionPages[0].Width, 800);
  EXPECT_EQ(display.CaptionPages[0].Height, 400);
  // rfind with position 0 can match only at the start, so this tests how the page begins and
  // leaves the rest open.
  EXPECT_EQ(display.CaptionPages[0].Html.rfind("<p>4 taxa in 2 groups, below the diagonal.</p>", 0), 0u)
      << display.CaptionPages[0].Html;
  EXPECT_EQ(display.CaptionPages[1].Html.rfind("<p>4 taxa in 2 groups, above the diagonal.</p>", 0), 0u)
      << display.CaptionPages[1].Html;
  EXPECT_TRUE(dialogs.Shown().empty());
}

TEST(DisplayMatrixDlg, AFailedSaveIsReportedOnceAndOpensNothing) {
  TScopedRecordingDialogs dialogs;
  test::TRecordingDocumentOpener opener;
  // The pairs of 363 taxa are more rows than an xls worksheet holds.
  std::vector<std::string> names;
  // 363 taxa give 363 * 362 / 2 = 65,703 pairs, above the 65,536 rows of an xls sheet. With 362
  // taxa the 65,341 pairs would still be below that number.
  for (int i = 0; i < 363; ++i) names.push_back("t" + std::to_string(i));
  TShownWindow w(PairwiseMatrix(names, [](int i, int j) { return (i + j) / 1000.0; }));
  w->ExecExportDialog = [&](TOutputMatrixDlg& Dlg) {
    Dlg.Activate();
    // The choices are changed after Activate(), so that whatever it preselects, an xls file with
    // one row per pair is what gets accepted.
    Dlg.Choices.FormatIndex = 1;  // xls
    Dlg.Choices.TypeIndex = TMatrixExportChoices::TypeColumn;
    return static_cast<int>(QDialog::Accepted);
  };
  w->ExportExcelAction->trigger();
  EXPECT_TRUE(opener.Opened.empty());
  ASSERT_EQ(dialogs.Shown().size(), 1u);
  // The message goes on after this text, so only its beginning is compared.
  EXPECT_EQ(dialogs.Shown()[0].Msg.rfind("Unable to save the distances to ", 0), 0u) << dialogs.Shown()[0].Msg;
  RemoveResultsTempFolder();
}

TEST(DisplayMatrixDlg, GroupAveragesOpenANewWindowWithoutFurtherAverages) {
  TShownWindow w(Apes());
  std::vector<QPointer<TDisplayMatrixDlg>> opened;
  // Collects the new windows as they open. They are separate from w, so the test closes them
  // itself; the QPointers guard against one that is already gone.
  w->OnGroupAverageWindow = [&](TDisplayMatrixDlg* W) { opened.emplace_back(W); };
  // Within-group means form one column, while the averages between the two groups form a 2 x 2
  // table.
  const struct {
    QAction* TDisplayMatrixDlg::*Item;
    const char* Title;
    int Cols;
  } cases[] = {
      {&TDisplayMatrixDlg::WithinGroupsItem, "Z12: Avg. within groups", 1},
      {&TDisplayMatrixDlg::BetweenGroupsItem, "Z12: Avg. Between groups", 2},
      {&TDisplayMatrixDlg::NetBetweenGroupsItem, "Z12: Net distance between groups (from Pairwise display)", 2},
  };
  for (const auto& c : cases) {
    ((*w).*(c.Item))->trigger();
    // Each trigger appends its window, so the last entry belongs to the current case; the title
    // check would expose a leftover from the case before.
    ASSERT_FALSE(opened.empty());
    TDisplayMatrixDlg* a = opened.back();
    EXPECT_EQ(a->windowTitle().toStdString(), c.Title);
    EXPECT_EQ(a->Model()->columnCount(), c.Cols);
    EXPECT_FALSE(a->AverageMenu->menuAction()->isVisible());
    EXPECT_FALSE(a->ShowCaptionAction->isVisible());
    EXPECT_FALSE(a->CaptionMenuItem->isVisible());
  }
  // Ponginae has one taxon: no within mean; Homininae's is the mean of its
  // three pairs, 0.018933, shown with 4 decimals as the smallest value asks.
  TDisplayMatrixDlg* within = opened[0];
  EXPECT_EQ(CellText(*within, 1, 1), "0.0189 ");
  EXPECT_EQ(CellText(*within, 2, 1), "n/c");
  // Between the groups: (0.0456 + 0.0445 + 0.0432) / 3 = 0.044433.
  TDisplayMatrixDlg* between = opened[1];
  EXPECT_EQ(CellText(*between, 2, 1), "0.0444 ");
  // The net distance needs both within means.
  EXPECT_EQ(CellText(*opened[2], 2, 1), "n/c");
  for (auto& a : opened)
    if (a) a->close();
}

// A workflow step keeps the matrix window it showed: the window tells the
// step once that it goes, whether the user closes it or it is freed, and
// tells a step that left it nothing.
TEST(DisplayMatrixDlg, AWorkflowStepHearsOnceThatItsWindowGoes) {
  enum class TMatrixWindowEnd { ClosedByUser, FreedOpen, StepLeftFirst };
  for (const TMatrixWindowEnd End :
       {TMatrixWindowEnd::ClosedByUser, TMatrixWindowEnd::FreedOpen, TMatrixWindowEnd::StepLeftFirst}) {
    SCOPED_TRACE(static_cast<int>(End));
    // Declared before the window so that it is still alive when the window tells it that it goes.
    test::TRecordingFormObserver Step;
    TShownWindow w(Apes());
    // Kept as a plain address. After the window is gone it is only compared with what the step
    // recorded, not followed.
    IResultForm* Form = w.W.data();
    Step.AddResultForm(Form);
    Step.AddResultForm(Form);  // a second registration adds no second tell
    EXPECT_TRUE(Form->IsStillOpen());
    // A hidden window counts as one the step can still use: BringUp() has to show it again.
    w->hide();
    Form->BringUp();
    EXPECT_TRUE(w->isVisible());
    if (End == TMatrixWindowEnd::StepLeftFirst) w->RemoveFormObserver(&Step);
    if (End == TMatrixWindowEnd::ClosedByUser) {
      w->close();
    } else {
      // Also the path for StepLeftFirst, where the step has already been removed and must hear
      // nothing.
      delete w.W.data();
    }
    // Closing leaves the deletion to a posted event, and no event loop runs here to deliver it.
    // After a direct delete nothing is pending for the window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.W.isNull());
    // One entry is expected although the form was registered twice; a second tell would make the
    // vectors differ.
    EXPECT_EQ(Step.Gone, End == TMatrixWindowEnd::StepLeftFirst ? std::vector<IResultForm*>{}
                                                                : std::vector<IResultForm*>{Form});
  }
}

}  // namespace
}  // namespace zova
