/*
 * Checks the rules behind a matrix window through plain state objects, with no window opened. A
 * typical test builds a small matrix, hands it to TWindow, drives the state through its methods
 * and then reads the effect from the returned value, the row order in the data, or the recorded
 * dialogs and text pages. Rows and columns given to the state count from 1, with 0 for the header
 * row and the names column. CurSet and SearchResultIndex count from 0, so a hit at index 2 is
 * shown on row 3.
 */
#include "results/matrix/matrix_window_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "common/errors.h"
#include "platform/recording_dialogs.h"
#include "results/result_recorders.h"
#include "results_matrix/matrix_test_support.h"

namespace zova {
namespace {

using test::PairwiseMatrix;

// A matrix with its view state and window state.
struct TWindow {
  // State is built on the matrix and on VS and goes on reading both, so a test may change
  // VS.FPrecision afterwards and see it in the next cell text.
  explicit TWindow(std::unique_ptr<TD_DisplayMatrix> M) : Data(std::move(M)), State(*Data, VS) {
    // A matrix that already has a row order is left alone; one without any order has to be
    // initialized before the state can work on its rows.
    if (Data->CurSet().empty()) Data->Initialize();
    // This sets VS.FPrecision from the data, so a test that wants its own precision must assign it
    // after construction.
    State.ApplyBestPrecision();
  }
  // Members are initialized in declaration order: the matrix and the view settings must stand
  // before State, whose constructor receives both.
  std::unique_ptr<TD_DisplayMatrix> Data;
  TVS_DisplayMatrix VS;
  TMatrixWindowState State;
};

TEST(MatrixWindowRules, StartingDecimalPlacesFollowTheSmallestValue) {
  // Smaller values get more decimals up to a ceiling of 10. 2e-8 already reaches it, and 5e-9,
  // 1e-12, zero, a negative number and NaN stay there.
  const struct {
    double MinD;
    int32_t Decimals;
  } cases[] = {
      {2.5, 2},    {1.0, 2},   {0.5, 3},   {0.1, 4},
      {0.05, 4},   {0.002, 5}, {2e-4, 6},  {2e-5, 7},
      {2e-6, 8},   {2e-7, 9},  {2e-8, 10}, {5e-9, 10},
      {1e-12, 10}, {0.0, 10},  {-1, 10},   {std::numeric_limits<double>::quiet_NaN(), 10},
  };
  for (const auto& c : cases) EXPECT_EQ(BestPrecisionFor(c.MinD), c.Decimals) << c.MinD;
  // The window starts within the range it can show, so both buttons work from the start.
  TWindow w(PairwiseMatrix({"a", "b", "c"}, [](int, int) { return 5e-9; }));
  // 5e-9 lands on the ceiling of 10, so there is nothing left to increase; one step down to 9
  // opens the way up again.
  EXPECT_EQ(w.VS.FPrecision, 10);
  EXPECT_FALSE(w.State.CanIncPrecision());
  w.State.DecPrecision();
  EXPECT_EQ(w.VS.FPrecision, 9);
  EXPECT_TRUE(w.State.CanIncPrecision());
}

// The window's first size: shrunk to a table that fits, the default where it
// does not, and room for the scroll bar the other dimension then shows.
TEST(MatrixWindowRules, TheWindowFitsItsTableAndLeavesRoomForAScrollBar) {
  const struct {
    const char* What;
    int32_t TableWidth, TableHeight;
    TMatrixFitSize Expected;
  } cases[] = {
      {"small: shrunk, never narrower than the tool bar", 200, 100, {300, 220}},
      {"too wide: a scroll bar below the last row", 700, 230, {656, 365}},
      {"too tall: a scroll bar right of the last column", 300, 400, {335, 376}},
      {"neither fits", 900, 700, {656, 376}},
      {"the last row fits only without the scroll bar", 700, 250, {656, 376}},
      {"exactly the default", 636, 256, {656, 376}},
  };
  // The chrome takes 20 by 120 of the default 656 by 376, leaving 636 by 256 for the table. A
  // table of 700 by 230 is cut to the default width and needs 230 + 120 + 15 = 365 in height. With
  // a height of 250 the sum is 385, above 376, so the default height is used. A table of 200 by
  // 100 would give 220 in width, which the minimum raises to 300.
  for (const auto& c : cases) {
    TMatrixFitInput in;
    in.TableWidth = c.TableWidth;
    in.TableHeight = c.TableHeight;
    in.ChromeWidth = 20;
    in.ChromeHeight = 120;
    in.DefaultWidth = 656;
    in.DefaultHeight = 376;
    in.MinWidth = 300;
    in.ScrollBar = 15;
    const TMatrixFitSize size = MatrixWindowFit(in);
    EXPECT_EQ(size.Width, c.Expected.Width) << c.What;
    EXPECT_EQ(size.Height, c.Expected.Height) << c.What;
  }
}

TEST(MatrixWindowRules, ValueTexts) {
  // With no decimals, ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Short values are
  // padded (0.0456 with five decimals ends in a zero), 12345.678 loses its fraction but still
  // shows one decimal, and 123456.7 switches to an exponent of three digits.
  const struct {
    double Value;
    int32_t Decimals;
    const char* Text;
  } cases[] = {
      {0.123456, 3, "0.123"},
      {0.0456, 5, "0.04560"},
      {2.5, 0, "2"},
      {3.5, 0, "4"},
      {-2.5, 0, "-2"},
      {12345.678, 1, "12346.0"},
      {1234.5678, 2, "1234.57"},
      {123456.7, 1, "1.2346E+005"},
      {-0.03, 2, "-0.03"},
  };
  // These texts carry no trailing blank; the blank expected from CellLook further down is added
  // for the cell.
  for (const auto& c : cases) EXPECT_EQ(MatrixValueText(c.Value, c.Decimals), c.Text) << c.Value;
}

TEST(MatrixWindowRules, TestResultsMarkSmallProbabilities) {
  // The values stand below the diagonal, and cell (row, column) shows v[row - 1][column - 1]. Cell
  // (2,1) is therefore -0.03 and cell (4,3) the missing value.
  const double v[4][4] = {{0, 0, 0, 0}, {-0.03, 0, 0, 0}, {0.03, 0.06, 0, 0}, {0.05, -0.5, InvalidDistValue, 0}};
  // The last function supplies the other triangle, here a statistic of 0.01 for each pair. It is
  // small enough to be marked if it were taken for a probability.
  auto m = PairwiseMatrix(
      {"a", "b", "c", "d"}, [v](int i, int j) { return v[i][j]; }, {}, [](int, int) { return 0.01; });
  // The flag and both labels are set before the matrix is moved into the window, because m is
  // empty after that move.
  m->FIsTestResult = true;
  m->FValueLabel = "Prob";
  m->FStdErrLabel = "Stat";
  TWindow w(std::move(m));
  w.VS.FPrecision = 2;
  // Marking goes by the size of the number and includes the limit: 0.05 is yellow, 0.06 is white,
  // and -0.03 is silver for its sign. -0.5 stays white, so a negative sign alone does not mark a
  // cell. A missing value is red until selection turns it blue.
  const struct {
    int Row, Col;
    bool Selected;
    uint32_t Colour;
    uint32_t Font;
    const char* Text;
  } cases[] = {
      {2, 1, false, MatrixSilver, MatrixBlack, "-0.03 "},
      {3, 1, false, MatrixYellow, MatrixBlack, "0.03 "},
      {3, 2, false, MatrixWhite, MatrixBlack, "0.06 "},
      {4, 1, false, MatrixYellow, MatrixBlack, "0.05 "},
      {4, 2, false, MatrixWhite, MatrixBlack, "-0.50 "},
      {1, 2, false, MatrixWhite, MatrixNavy, "0.01 "},  // a statistic: never marked
      {4, 3, false, MatrixRed, MatrixWhite, "n/c"},
      {4, 3, true, MatrixBlue, MatrixWhite, "n/c"},
  };
  for (const auto& c : cases) {
    const TMatrixCellLook look = w.State.CellLook(c.Row, c.Col, c.Selected, false);
    EXPECT_EQ(look.Text, c.Text) << c.Row << "," << c.Col;
    EXPECT_EQ(look.Colour, c.Colour) << c.Row << "," << c.Col;
    EXPECT_EQ(look.FontColour, c.Font) << c.Row << "," << c.Col;
  }
  EXPECT_EQ(w.State.CellLook(4, 3, false, false).Align, TMatrixCellLook::TAlign::Center);
  EXPECT_EQ(w.State.CellLook(3, 1, true, false).Background, TMatrixCellLook::TBackground::Highlight);
  // The focused cell (the first one when the window opens) keeps its text
  // colour on its own background; white belongs on the highlight.
  for (const bool selected : {false, true}) {
    // The third argument says whether the cell is selected and the fourth whether it has the
    // focus. HighlightText has to follow the selection alone, or the focused cell would get white
    // text on a white background.
    const TMatrixCellLook focused = w.State.CellLook(3, 2, selected, true);
    EXPECT_EQ(focused.Text, "0.06 ");
    EXPECT_EQ(focused.HighlightText, selected);
    if (!selected) {
      EXPECT_EQ(focused.Colour, MatrixWhite);
      EXPECT_EQ(focused.FontColour, MatrixBlack);
    }
  }
  // Below the diagonal the quantity is the value label, above it the standard error label, and on
  // the diagonal there is nothing to name.
  EXPECT_EQ(w.State.StatusQuantity(3, 1), "Prob");
  EXPECT_EQ(w.State.StatusQuantity(1, 3), "Stat");
  EXPECT_EQ(w.State.StatusQuantity(2, 2), "");
  // Test results offer no averages.
  EXPECT_FALSE(w.State.Offers().AverageMenu);
}

TEST(MatrixWindowRules, WithoutStandardErrorsTheOtherTriangleAndDiagonalAreBlank) {
  // The value encodes its pair: cell (2,1) holds 1 + 0/10 = 1.0, which makes it easy to see which
  // pair a cell took its text from.
  TWindow w(PairwiseMatrix({"a", "b", "c"}, [](int i, int j) { return i + j / 10.0; }));
  w.VS.FPrecision = 1;
  EXPECT_EQ(w.State.CellLook(2, 1, false, false).Text, "1.0 ");
  EXPECT_EQ(w.State.CellLook(1, 2, false, false).Text, "");
  EXPECT_EQ(w.State.CellLook(2, 2, false, false).Text, "");
  // Switching the triangle mirrors the values: the pair shown in cell (2,1) now appears in cell
  // (1,2), and the old place turns blank.
  w.State.SetLowerLeft(false);
  EXPECT_EQ(w.State.CellLook(1, 2, false, false).Text, "1.0 ");
  EXPECT_EQ(w.State.CellLook(2, 1, false, false).Text, "");
  // A search hit colours its row and column in the value triangle only.
  w.State.SearchResultIndex = 1;
  // Index 1 is row and column 2. Cell (2,3) lies in that row and cell (1,2) in that column, both
  // above the diagonal where the values now are; cell (2,1) is in the row too but in the blank
  // triangle, so it stays white.
  EXPECT_EQ(w.State.CellLook(2, 3, false, false).Colour, MatrixAqua);
  EXPECT_EQ(w.State.CellLook(2, 1, false, false).Colour, MatrixWhite);
  EXPECT_EQ(w.State.CellLook(1, 2, false, false).Colour, MatrixAqua);
  // In the names column the hit's own label is coloured while the other labels keep the fixed
  // background.
  EXPECT_EQ(w.State.CellLook(2, 0, false, false).Background, TMatrixCellLook::TBackground::Colour);
  EXPECT_EQ(w.State.CellLook(3, 0, false, false).Background, TMatrixCellLook::TBackground::Fixed);
  EXPECT_EQ(w.State.CellLook(0, 2, false, false).Text, "2");
}

TEST(MatrixWindowRules, RowLabelsAndStatus) {
  // Pan has an empty group name, which must not leave a pair of empty braces behind its label.
  TWindow w(PairwiseMatrix({"Homo", "Pan", "Pongo"}, [](int, int) { return 0.1; }, {"apes", "", "Ponginae"}));
  // The number stays in front whatever is switched off. A group shown without its name loses the
  // braces, and a row with nothing to show is reduced to its number and a blank.
  const struct {
    bool Names, Groups;
    const char* Label1;
    const char* Label2;
  } cases[] = {
      {true, true, "1. Homo {apes}", "2. Pan"},
      {true, false, "1. Homo", "2. Pan"},
      {false, true, "1. apes", "2. "},
      {false, false, "1. ", "2. "},
  };
  for (const auto& c : cases) {
    w.State.ShowNames = c.Names;
    w.State.ShowGroupNames = c.Groups;
    EXPECT_EQ(w.State.RowLabel(1), c.Label1);
    EXPECT_EQ(w.State.RowLabel(2), c.Label2);
  }
  w.State.ShowNames = w.State.ShowGroupNames = true;
  // The second argument drops the number, leaving name and group.
  EXPECT_EQ(w.State.RowLabel(3, false), "Pongo {Ponginae}");
  // The taxon of the row comes first in the pair, then that of the column.
  EXPECT_EQ(w.State.StatusPosition(3, 1), "[3,1] (Pongo-Homo) / p-distance");
  w.State.ShowPairName = false;
  // One call fills both panels: the quantity goes to panel 0 and the position to panel 1, here
  // without the pair because ShowPairName is off.
  w.State.UpdateStatus(3, 1);
  EXPECT_EQ(w.VS.StatusBarText(0), "d");
  EXPECT_EQ(w.VS.StatusBarText(1), "[3,1] / p-distance");
}

TEST(MatrixWindowRules, WhatTheWindowOffersDependsOnKindAndSize) {
  // Two taxa make one distance, so there is nothing to average and the matrix exports are withheld
  // as well.
  TWindow two(PairwiseMatrix({"a", "b"}, [](int, int) { return 0.1; }));
  EXPECT_FALSE(two.State.Offers().OwnFormatExport);
  EXPECT_FALSE(two.State.Offers().AverageMenu);
  EXPECT_FALSE(two.State.Offers().MatrixOutputAllowed);
  // Three taxa in two distinct groups are enough for the offers tested here, including the
  // averages by group.
  TWindow grouped(PairwiseMatrix({"a", "b", "c"}, [](int, int) { return 0.1; }, {"x", "y", "x"}));
  const TMatrixWindowOffers o = grouped.State.Offers();
  EXPECT_TRUE(o.OwnFormatExport);
  EXPECT_TRUE(o.AverageMenu);
  EXPECT_TRUE(o.GroupNameItems);
  EXPECT_TRUE(o.GroupAverageItems);
  EXPECT_TRUE(o.OverallEnabled);
  EXPECT_TRUE(o.PairNameEnabled);
  // This table also has three rows, so its refusals come from its kind, not its size: with a
  // single value column there are no pairs to name.
  TWindow within(test::ColumnMatrix(gdWithinGroupMean, {"x", "y", "z"}, {0.1, 0.2, 0.3}));
  EXPECT_FALSE(within.State.Offers().OwnFormatExport);
  EXPECT_FALSE(within.State.Offers().PairNameEnabled);
  EXPECT_FALSE(within.State.Offers().OverallEnabled);
  EXPECT_FALSE(within.State.Offers().GroupNameItems);
}

TEST(MatrixWindowRules, SearchFindsLabelsByNameOrNumber) {
  // Dialogs are recorded instead of shown while this object lives. A question takes the reply
  // pushed before the call, so replies have to be queued first.
  TScopedRecordingDialogs dialogs;
  std::vector<std::string> names;
  for (int i = 1; i <= 12; ++i) names.push_back("Taxon" + std::string(1, static_cast<char>('A' + i - 1)));
  TWindow w(PairwiseMatrix(names, [](int, int) { return 0.1; }));
  TMatrixSearchUi ui;
  // The query is matched against the label with its number, so "3." finds the row labelled "3.
  // TaxonC".
  ui.Query = "3.";
  w.State.FindFirst(ui);
  EXPECT_EQ(w.State.SearchResultIndex, 2);
  EXPECT_EQ(ui.CurrentRow, 3);
  EXPECT_TRUE(ui.ToolbarVisible);
  EXPECT_TRUE(dialogs.Shown().empty());
  // Case is ignored: the lower-case query finds TaxonK, the eleventh name.
  ui.Query = "taxonk";
  w.State.FindFirst(ui);
  EXPECT_EQ(ui.CurrentRow, 11);
  // From the top: one message, no offer to wrap around.
  ui.Query = "nowhere";
  w.State.FindFirst(ui);
  ASSERT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_EQ(dialogs.Shown()[0].Msg, "Query \"nowhere\" not found");
  // A failed search also drops the earlier hit, so no row stays coloured for a query that was not
  // found.
  EXPECT_EQ(w.State.SearchResultIndex, -1);
  dialogs.Clear();
  // From the middle: an offer to start again at the top.
  ui.Query = "taxonb";
  ui.CurrentRow = 5;
  dialogs.PushReply(mrYes);
  // TaxonB is on row 2, above the current row 5, so the search reaches it after the Yes to
  // starting at the top.
  w.State.FindNext(ui);
  ASSERT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_EQ(dialogs.Shown()[0].Msg, "Query \"taxonb\" not found. Do you want to go to the top and search again?");
  EXPECT_EQ(w.State.SearchResultIndex, 1);
  EXPECT_EQ(ui.CurrentRow, 2);
  dialogs.Clear();
  // Backward from row 5 finds row 2; on the first row it offers the end.
  ui.CurrentRow = 5;
  w.State.FindPrevious(ui);
  EXPECT_EQ(w.State.SearchResultIndex, 1);
  // At the first row the question comes before any searching. Answering No ends the search without
  // a hit, although row 2 would match.
  ui.CurrentRow = 1;
  dialogs.PushReply(mrNo);
  w.State.FindPrevious(ui);
  ASSERT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_EQ(dialogs.Shown()[0].Msg, "Already at the first row. Do you want to search from the end?");
  EXPECT_EQ(w.State.SearchResultIndex, -1);
  dialogs.Clear();
  // The same holds at the other end: from row 12 a Yes restarts at the top and finds row 2.
  ui.CurrentRow = 12;
  dialogs.PushReply(mrYes);
  w.State.FindNext(ui);
  EXPECT_EQ(dialogs.Shown()[0].Msg, "Already at the last row. Do you want to search from the beginning?");
  EXPECT_EQ(ui.CurrentRow, 2);
  dialogs.Clear();
  // Blank and empty queries.
  ui.Query = "  ";
  w.State.FindFirst(ui);
  EXPECT_EQ(dialogs.Shown().back().Msg, "Please enter a query to search for");
  dialogs.Clear();
  // An empty query is a request for the search box, not a mistake: the tool bar appears and the
  // box gets the focus without a message. ToolbarVisible is cleared first so that its return can
  // be seen.
  ui.Query = "";
  ui.ToolbarVisible = false;
  w.State.FindFirst(ui);
  EXPECT_TRUE(dialogs.Shown().empty());
  EXPECT_TRUE(ui.ToolbarVisible);
  EXPECT_TRUE(ui.FocusSearchBox);
  // SearchLabels counts from 0 and tests the starting row itself: with twelve labels 12 lies past
  // the end and -1 before the start, while a backward search from 11 returns 11.
  EXPECT_EQ(w.State.SearchLabels("taxon", 12, true), -1);
  EXPECT_EQ(w.State.SearchLabels("taxon", -1, false), -1);
  EXPECT_EQ(w.State.SearchLabels("taxon", 11, false), 11);
}

TEST(MatrixWindowRules, SortByDistanceToTheFirstRow) {
  // Distances from a: b 0.3, c 0.1, d 0.2; from c: a 0.1, b 0.05, d missing.
  const double v[4][4] = {{0, 0, 0, 0}, {0.3, 0, 0, 0}, {0.1, 0.05, 0, 0}, {0.2, 0.4, InvalidDistValue, 0}};
  TWindow w(PairwiseMatrix({"a", "b", "c", "d"}, [v](int i, int j) { return v[i][j]; }));
  w.State.SearchResultIndex = 1;  // row of b
  // The focus is row a, so the others follow by their distance from it: c 0.1, d 0.2, b 0.3, which
  // are the indices 0, 2, 3, 1.
  w.State.Sort(TMatrixSort::msByDistance);
  EXPECT_EQ(w.Data->CurSet(), (std::vector<int32_t>{0, 2, 3, 1}));
  EXPECT_EQ(w.State.SearchResultIndex, 3);  // the hit followed b
  // Again: c, now second, is not the focus; a stays first.
  w.State.Sort(TMatrixSort::msByDistance);
  EXPECT_EQ(w.Data->CurSet(), (std::vector<int32_t>{0, 2, 3, 1}));
  // With c on top, the missing distance to d sorts first.
  w.Data->MoveRow(2, 1);
  // The first row is not pinned in place here: d with its missing distance goes ahead of c itself,
  // followed by b at 0.05 and a at 0.1.
  w.State.Sort(TMatrixSort::msByDistance);
  EXPECT_EQ(w.Data->CurSet(), (std::vector<int32_t>{3, 2, 1, 0}));
  // Upper-right values give the same order.
  w.Data->SortItem();
  // SortItem has put the rows back in their first order, so row 3 is c again and moves to the top
  // as the focus.
  w.Data->MoveRow(3, 1);
  w.State.SetLowerLeft(false);
  w.State.Sort(TMatrixSort::msByDistance);
  EXPECT_EQ(w.Data->CurSet(), (std::vector<int32_t>{3, 2, 1, 0}));
  w.State.Sort(TMatrixSort::msRestore);
  EXPECT_EQ(w.Data->CurSet(), (std::vector<int32_t>{0, 1, 2, 3}));
}

TEST(MatrixWindowRules, SortByNameOrGroupKeepsEveryRow) {
  TWindow w(PairwiseMatrix({"pan", "Homo", "pan", "gorilla"}, [](int, int) { return 0.1; }, {"b", "a", "A", "c"}));
  // Names compare without regard to case: gorilla, Homo, pan, pan. The two rows named pan must
  // both survive, in their previous order.
  w.State.Sort(TMatrixSort::msByName);
  EXPECT_EQ(w.Data->CurSet(), (std::vector<int32_t>{3, 1, 0, 2}));
  // Groups a and A compare as equal and come first, then b and c, so rows 1 and 2 lead.
  w.State.Sort(TMatrixSort::msByGroup);
  EXPECT_EQ(w.Data->CurSet(), (std::vector<int32_t>{1, 2, 0, 3}));
}

TEST(MatrixWindowRules, GroupTablesSortByGroupName) {
  TScopedRecordingDialogs dialogs;
  TWindow w(test::ColumnMatrix(gdWithinGroupMean, {"south", "North", "east"}, {0.1, 0.2, 0.3}));
  w.State.Sort(TMatrixSort::msByDistance);  // every sort of group tables is by name
  EXPECT_EQ(w.Data->CurSet(), (std::vector<int32_t>{2, 1, 0}));
  // These names differ in case alone, which counts as a duplicate. The sort reports it and leaves
  // the order as it was.
  TWindow twice(test::ColumnMatrix(gdWithinGroupMean, {"x", "X"}, {0.1, 0.2}));
  twice.State.Sort(TMatrixSort::msByName);
  ASSERT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_EQ(dialogs.Shown()[0].Msg, "Application error when sorting items: Two groups are named x");
  EXPECT_EQ(twice.Data->CurSet(), (std::vector<int32_t>{0, 1}));
}

TEST(MatrixWindowRules, MovesFromTheNamesColumn) {
  TWindow w(PairwiseMatrix({"a", "b", "c", "d"}, [](int, int) { return 0.1; }));
  w.State.SearchResultIndex = 0;
  w.State.MoveToBottom(0);  // the header row
  EXPECT_EQ(w.Data->CurSet(), (std::vector<int32_t>{0, 1, 2, 3}));
  // Row a leaves the top for index 3, and the search hit that stood on it moves along.
  w.State.MoveToBottom(1);
  EXPECT_EQ(w.Data->CurSet(), (std::vector<int32_t>{1, 2, 3, 0}));
  EXPECT_EQ(w.State.SearchResultIndex, 3);
  // Row 3 is now d, because the order is b, c, d, a; moving it up gives 3, 1, 2, 0. Moving the
  // first row to the top then changes nothing.
  w.State.MoveToTop(3);
  EXPECT_EQ(w.Data->CurSet(), (std::vector<int32_t>{3, 1, 2, 0}));
  w.State.MoveToTop(1);
  EXPECT_EQ(w.Data->CurSet(), (std::vector<int32_t>{3, 1, 2, 0}));
}

TEST(MatrixWindowRules, GroupAveragesOpenAsNewTables) {
  // The kind is read from the menu caption, with or without the accelerator mark. A caption for a
  // named group counts as between groups, and the overall average is refused because it is not a
  // table of groups.
  EXPECT_EQ(TMatrixWindowState::GroupAverageKind("&Within Groups"), gdWithinGroupMean);
  EXPECT_EQ(TMatrixWindowState::GroupAverageKind("&Net Between Groups"), gdNetGroupMean);
  EXPECT_EQ(TMatrixWindowState::GroupAverageKind("Between Groups"), gdBetweenGroupMean);
  EXPECT_EQ(TMatrixWindowState::GroupAverageKind("Avg. For Vertebrates"), gdBetweenGroupMean);
  EXPECT_THROW(TMatrixWindowState::GroupAverageKind("&Overall"), EZovaError);

  // Groups of one taxon each: every within mean is missing.
  TWindow singles(PairwiseMatrix({"a", "b", "c"}, [](int i, int j) { return i + j; }, {"x", "y", "z"}));
  auto within = singles.State.CreateGroupAverages(gdWithinGroupMean);
  EXPECT_EQ(within->NoOfRows(), 3);
  EXPECT_EQ(within->FTitle, "t");
  TVS_DisplayMatrix vs;
  // The state is built directly on the returned table, with no call to Initialize, so the averages
  // have to come back ready for display.
  TMatrixWindowState state(*within, vs);
  for (int r = 1; r <= 3; ++r) EXPECT_EQ(state.CellLook(r, 1, false, false).Text, "n/c");

  auto between = singles.State.CreateGroupAverages(gdBetweenGroupMean);
  EXPECT_EQ(between->FDisplayKind, gdBetweenGroupMean);
  EXPECT_EQ(between->GetGpName(2), "z");
  bool invalid = false, se = false;
  // With one taxon in each group the between mean is the single distance: z and y are taxa 2 and
  // 1, so the cell holds 2 + 1 = 3.
  EXPECT_DOUBLE_EQ(between->CellContent(3, 2, invalid, se), 3.0);
  EXPECT_EQ(TMatrixWindowState::GroupAverageCaption(gdNetGroupMean),
            ": Net distance between groups (from Pairwise display)");
}

TEST(MatrixWindowRules, CommandsThatShowText) {
  TScopedRecordingDialogs dialogs;
  test::TRecordingResultDisplay display;
  TWindow none(PairwiseMatrix({"a", "b"}, [](int, int) { return InvalidDistValue; }));
  EXPECT_EQ(none.State.OverallAverageMessage(), "The overall average is n/c");
  // The three distances are 0.25, 0.5 and 0.75 with a mean of 0.5, written with the three decimals
  // of the current precision.
  TWindow w(PairwiseMatrix({"a", "b", "c"}, [](int i, int j) { return 0.25 * (i + j); }));
  w.VS.FPrecision = 3;
  EXPECT_EQ(w.State.OverallAverageMessage(), "The overall average is 0.500");

  w.Data->SetDescription(TStringList{"  Estimation Method[fsBold]  ", "plain"});
  // The page shows the description with style tags removed and the outer blanks trimmed.
  w.State.ShowDescription();
  ASSERT_EQ(display.TextPages.size(), 1u);
  EXPECT_EQ(display.TextPages[0].Title, "Analysis options");
  EXPECT_EQ(display.TextPages[0].Lines, (std::vector<std::string>{"Estimation Method", "plain"}));
  // The summary is optional in the data, and asking for it before it is set raises an error
  // instead of opening an empty page.
  EXPECT_THROW(w.State.ShowAnalysisSummary(), EZovaError);
  w.Data->SetAnalysisSummary(std::make_unique<TStringList>(TStringList{"summary"}));
  w.State.ShowAnalysisSummary();
  EXPECT_EQ(display.TextPages.back().Title, "Analysis Summary");

  w.State.ShowInvalidDistances();
  EXPECT_EQ(dialogs.Shown().back().Msg, "No invalid distances detected");
  w.State.ShowTitle();
  EXPECT_EQ(dialogs.Shown().back().Msg, "Title: t");
}

TEST(MatrixWindowRules, InvalidDistancesAskBeforeEachFurtherPage) {
  TScopedRecordingDialogs dialogs;
  test::TRecordingResultDisplay display;
  std::vector<std::string> names;
  // 30 taxa; pairs with an odd second taxon are missing: 210 pairs, rows 1 to 20 hold the first 100.
  for (int i = 0; i < 30; ++i) names.push_back("t" + std::to_string(i));
  TWindow w(PairwiseMatrix(names, [](int, int j) { return j % 2 ? InvalidDistValue : 0.1; }));
  dialogs.PushReply(mrNo);
  w.State.ShowInvalidDistances();
  ASSERT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_EQ(dialogs.Shown()[0].Msg, "Already found 100 pairs. Would you like to see more?");
  ASSERT_EQ(display.TextPages.size(), 1u);
  EXPECT_EQ(display.TextPages[0].Title, "List of Invalid Distances");
  const auto& lines = display.TextPages[0].Lines;
  // The count covers the pairs found before the list stopped. t1 is missing against taxa 2 to 20,
  // which makes 19, not the 28 of the whole matrix.
  EXPECT_EQ(lines[0], "19 invalid distances for [2] t1");
  // Taxa up to index 19 give 90 missing pairs and taxon 20 adds ten more, so the hundredth is row
  // 21 with column 20. The No at that point ends the list but still shows what was found.
  EXPECT_EQ(lines.back(), "21,20");
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "3,2"), 1);
}

}  // namespace
}  // namespace zova
